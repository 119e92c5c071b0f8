/*
 * Pairs the Glide 2 names with the library's entries by position, appends the call log and a null
 * pair as terminator, and hands out the table, which a static constructor fills at load.
 */
#include "platform/glide2/standin/glide2x.h"
#include "platform/glide3/standin/standin.h"

namespace {

struct Table {
    GLIDE2_EXPORT rows[GLIDE2_ENTRYCOUNT + 2];
    Table() {
        void* const* entry = reinterpret_cast<void* const*>(GLIDE2_standin_entries());
        for (int i = 0; i < GLIDE2_ENTRYCOUNT; ++i) rows[i] = {GLIDE2_NAMES[i], entry[i]};
        rows[GLIDE2_ENTRYCOUNT] = {GLIDE2_CALLLOGNAME, reinterpret_cast<void*>(&glide3x::calllog)};
        rows[GLIDE2_ENTRYCOUNT + 1] = {nullptr, nullptr};
    }
} table;

}  // namespace

extern "C" __attribute__((visibility("default"))) const GLIDE2_EXPORT* GLIDE2_exports() { return table.rows; }
