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

#define ENTRY(name, fn) \
    { name, reinterpret_cast<void*>(&fn) }
// The older set's 34 names, in its order, and the test rows.
const VEXHAL_EXPORT exports[] = {
    VEXHAL_OLDEXPORTROWS(idle),   ENTRY(RAGE_REFUSEBLITSNAME, refuseblits),
    ENTRY(RAGE_SHOWNNAME, shown), ENTRY(RAGE_LEVELSIZENAME, levelsize),
    {nullptr, nullptr},
};
#undef ENTRY
static_assert(sizeof exports / sizeof exports[0] == VEXHAL_OLDCOUNT + 4);

}  // namespace

extern "C" __attribute__((visibility("default"))) const VEXHAL_EXPORT* VEXHAL_exports() { return exports; }
