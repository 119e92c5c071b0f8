#include "modules/glide3/module/glide3module.h"
#include "tolm/pc/vexhalexports.h"

namespace {

// The idle poll and the flush are one empty entry.
int32_t idle() { return VEXHAL_flushwindow(); }

const VEXHAL_EXPORT exports[] = VEXHAL_EXPORTTABLE(idle);
static_assert(sizeof exports / sizeof exports[0] == VEXHAL_EXPORTROWS);

}  // namespace

extern "C" __attribute__((visibility("default"))) const VEXHAL_EXPORT* VEXHAL_exports() {
    return exports;
}
