#include "platform/hwsoft/module/hwsoft.h"
#include "tolm/pc/vexhalexports.h"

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

const VEXHAL_EXPORT exports[] = VEXHAL_EXPORTTABLE(idle);
static_assert(sizeof exports / sizeof exports[0] == VEXHAL_EXPORTROWS);

}  // namespace

extern "C" __attribute__((visibility("default"))) const VEXHAL_EXPORT* VEXHAL_exports() {
    return exports;
}
