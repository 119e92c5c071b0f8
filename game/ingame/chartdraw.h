#pragma once
// The pitch chart's marker shapes, which other panels draw with too.
#include <cstdint>

// The round dot: seven short horizontal lines around (x, y).
void CHART_DrawDot(int32_t x, int32_t y, uint32_t colour);
