#pragma once
// Render-module states as the scene's drawing steps set and restore them; with no module
// bound, setting does nothing and reading answers 0.
#include <cstdint>

#include "tolm/pc/set3d.h"
#include "tolm/pc/vexhal.h"

inline void RSTATE_Set(int32_t state, intptr_t value) {
    if (VEXHAL_procs.setstate != nullptr) VEXHAL_procs.setstate(state, value);
}

inline intptr_t RSTATE_Get(int32_t state) {
    return VEXHAL_procs.getstate != nullptr ? VEXHAL_procs.getstate(state) : 0;
}
