#pragma once
// Frame rate over the last 8 seconds, measured on TIMER_syncticks.
#include <cstdint>

using FRATE_Output = int (*)(int32_t column, int32_t row, const char* format, ...);

float framerate(int32_t column, int32_t row, FRATE_Output output, int32_t interval);
void FRATE_reset();
float FRATE_get();
