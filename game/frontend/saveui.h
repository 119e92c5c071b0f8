#pragma once
// The load/save overlay as the screens open it.
#include <cstdint>

// Runs the overlay for a save of kind 6 (the challenge game) on the overlay's binding slot;
// non-zero when a save was written.
int32_t SAVEUI_OpenKind6(int32_t overlaySlot);
