#pragma once
// Frame rate over the last 8 seconds, measured on TIMER_syncticks.
#include <cstdint>

using FRATE_Output = int (*)(int32_t column, int32_t row, const char* format, ...);

float framerate(int32_t column, int32_t row, FRATE_Output output, int32_t interval);
void FRATE_reset();
float FRATE_get();
// Counts a frame and shows the measurement: bit 0 on the mono screen (level 3 and up),
// bit 1 at the top-left corner of the current window; then counts one more frame.
void FRATE_show(int32_t mode);
// Draws formatted text (up to 511 characters) with the default font; answers 0.
int32_t FRATE_draw(float x, float y, const char* format, ...) __attribute__((format(printf, 3, 4)));
