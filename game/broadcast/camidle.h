#pragma once
// The per-tick and end-of-match camera calls of the match loop.
#include <cstdint>

void CAMERA_TickViewHold();
void CAMERA_UpdateViewMode();
void CAMERA_Update(int32_t ticks);
void CAMERA_Shutdown();
