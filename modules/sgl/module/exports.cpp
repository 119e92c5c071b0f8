#include "modules/sgl/module/powervr.h"

namespace {

int32_t idle() {
    POWERVR_idlestep();
    return 1;
}

// Surfaces lost as when another program takes the screen; for hosts that test their
// recovery.
void losesurfaces() { ddraw_losesurfaces(POWERVR.ddraw); }

#define ENTRY(name, fn) \
    { name, reinterpret_cast<void*>(&fn) }
// The older set's 34 names, in its order, and the test row.
const VEXHAL_EXPORT exports[] = {
    VEXHAL_OLDEXPORTROWS(idle),
    ENTRY(POWERVR_LOSESURFACESNAME, losesurfaces),
    {nullptr, nullptr},
};
#undef ENTRY
static_assert(sizeof exports / sizeof exports[0] == VEXHAL_OLDCOUNT + 2);

}  // namespace

extern "C" __attribute__((visibility("default"))) const VEXHAL_EXPORT* VEXHAL_exports() { return exports; }
