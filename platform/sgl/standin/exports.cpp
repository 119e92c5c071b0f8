/*
 * Pairs each library entry with its exported name in one static table, filled during static
 * initialisation and handed out by pointer. The two test entries follow the 18 library ones, and a
 * null pair ends the list.
 */
#include "platform/sgl/standin/standin.h"

namespace {

// Initialised in the order of SGL_Entries, so the compiler checks every entry's type.
const SGL_Entries entries = {
    sgl_get_win_versions,
    sgl_use_address_mode,
    sgl_create_screen_device,
    sgl_delete_device,
    sgl_get_free_texture_mem,
    sgl_get_free_texture_mem_info,
    sgl_create_texture,
    sgl_set_texture,
    sgl_direct_set_texture,
    sgl_delete_texture,
    sgltri_startofframe,
    sgltri_render,
    sgltri_isrendercomplete,
    sgltri_triangles,
    sgltri_quads,
    sgltri_points,
    sgltri_lines,
    sgltri_shadow,
};

struct Table {
    SGL_EXPORT rows[SGL_ENTRYCOUNT + 3];
    Table() {
        // The struct of entries is walked as an array of pointers, so SGL_NAMES must keep the
        // member order of SGL_Entries: two swapped names would still compile and hand out the
        // wrong routines.
        void* const* entry = reinterpret_cast<void* const*>(&entries);
        for (int i = 0; i < SGL_ENTRYCOUNT; ++i) rows[i] = {SGL_NAMES[i], entry[i]};
        rows[SGL_ENTRYCOUNT] = {SGL_CALLLOGNAME, reinterpret_cast<void*>(&sglx::calllog)};
        rows[SGL_ENTRYCOUNT + 1] = {SGL_PENDINGNAME, reinterpret_cast<void*>(&sglx::setpendingpolls)};
        rows[SGL_ENTRYCOUNT + 2] = {nullptr, nullptr};
    }
} table;

}  // namespace

extern "C" __attribute__((visibility("default"))) const SGL_EXPORT* SGL_exports() { return table.rows; }
