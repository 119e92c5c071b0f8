#include "modules/glide2/module/glide2module.h"

namespace {

// The idle poll and the flush are one empty entry.
int32_t idle() { return VEXHAL_flushwindow(); }

}  // namespace

VEXHAL_DEFINEEXPORTS(idle)
