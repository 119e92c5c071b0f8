#include "modules/cif/module/rage.h"

namespace {

int32_t idle() { return 1; }  // the board draws as it is told: nothing waits

void refuseblits(int32_t count) { ddraw_refuseblits(RAGE.ddraw, count); }
int32_t shown() { return ddraw_shown(RAGE.ddraw); }

int32_t levelsize(int32_t id, int32_t level) {
    const RAGE_Texture* t = RAGE_texture(id);
    if (t == nullptr || level < 0 || level > t->levels) return 0;
    DDRAW_Surface* s = t->surfaces[static_cast<size_t>(level)];
    DDRAW_LockDesc desc{};
    if (ddraw_lock(s, &desc) != DDRAW_OK) return 0;
    ddraw_unlock(s, desc.pixels);
    return desc.width | desc.height << 16;
}

#define ENTRY(name, fn) {name, reinterpret_cast<void*>(&fn)}
// The older set's 34 names, in its order, and the test rows.
const VEXHAL_EXPORT exports[] = {
    ENTRY("_VEXHAL_about@0", VEXHAL_about),
    ENTRY("_VEXHAL_is@0", VEXHAL_is),
    ENTRY("_VEXHAL_init@0", VEXHAL_init),
    ENTRY("_VEXHAL_restore@0", VEXHAL_restore),
    ENTRY("_VEXHAL_selectdisplay@4", VEXHAL_selectdisplay),
    ENTRY("_VEXHAL_setvideomode@12", VEXHAL_setvideomode),
    ENTRY("_VEXHAL_talloc@20", VEXHAL_talloc),
    ENTRY("_VEXHAL_tupdate@12", VEXHAL_tupdate),
    ENTRY("_VEXHAL_treset@0", VEXHAL_treset),
    ENTRY("_VEXHAL_window@4", VEXHAL_window),
    ENTRY("_VEXHAL_clearwindow@0", VEXHAL_clearwindow),
    ENTRY("_VEXHAL_flushwindow@0", VEXHAL_flushwindow),
    ENTRY("_VEXHAL_pageflip@0", VEXHAL_pageflip),
    ENTRY("_VEXHAL_sync@4", VEXHAL_sync),
    ENTRY("_VEXHAL_clip@16", VEXHAL_clip),
    ENTRY("_VEXHAL_setstate@8", VEXHAL_setstate),
    ENTRY("_VEXHAL_settexture@4", VEXHAL_settexture),
    ENTRY("_VEXHAL_lockwindow@0", VEXHAL_lockwindow),
    ENTRY("_VEXHAL_unlockwindow@4", VEXHAL_unlockwindow),
    ENTRY("_VEXHAL_readrect@20", VEXHAL_readrect),
    ENTRY("_VEXHAL_writerect@20", VEXHAL_writerect),
    ENTRY("_VEXHAL_drawquad@16", VEXHAL_drawquad),
    ENTRY("_VEXHAL_drawquadmesh@12", VEXHAL_drawquadmesh),
    ENTRY("_VEXHAL_drawtri@12", VEXHAL_drawtri),
    ENTRY("_VEXHAL_drawtrimesh@12", VEXHAL_drawtrimesh),
    ENTRY("_VEXHAL_drawline@8", VEXHAL_drawline),
    ENTRY("_VEXHAL_drawlinemesh@12", VEXHAL_drawlinemesh),
    ENTRY("_VEXHAL_drawpoint@4", VEXHAL_drawpoint),
    ENTRY("_VEXHAL_drawpointmesh@12", VEXHAL_drawpointmesh),
    ENTRY("_VEXHAL_idle@0", idle),
    ENTRY("_VEXHAL_drawpointstrip@8", VEXHAL_drawpointstrip),
    ENTRY("_VEXHAL_drawtristrip@8", VEXHAL_drawtristrip8),
    ENTRY("_VEXHAL_drawtrifan@8", VEXHAL_drawtrifan8),
    ENTRY("_VEXHAL_drawlinestrip@8", VEXHAL_drawlinestrip8),
    ENTRY(RAGE_REFUSEBLITSNAME, refuseblits),
    ENTRY(RAGE_SHOWNNAME, shown),
    ENTRY(RAGE_LEVELSIZENAME, levelsize),
    {nullptr, nullptr},
};
#undef ENTRY
static_assert(sizeof exports / sizeof exports[0] == VEXHAL_OLDCOUNT + 4);

}  // namespace

extern "C" __attribute__((visibility("default"))) const VEXHAL_EXPORT* VEXHAL_exports() { return exports; }
