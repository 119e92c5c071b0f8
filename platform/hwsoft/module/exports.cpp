#include "platform/hwsoft/module/hwsoft.h"

HwModule HW;

namespace {

// Right after HW in this file, so it runs after HW is built.
struct Start {
    Start() {
        hw_resetabout();
        hw_defaultstates();
    }
} start;

int32_t idle() { return VEXHAL_flushwindow(); }

}  // namespace

VEXHAL_DEFINEEXPORTS(idle)
