#pragma once
// The pitch chart's marker shapes, which other panels draw with too, and the striped header
// of the full-screen overlays.
#include <cstdint>

// The round dot: seven short horizontal lines around (x, y).
void CHART_DrawDot(int32_t x, int32_t y, uint32_t colour);
void CHART_DrawCross(int32_t x, int32_t y, uint32_t colour);
// Black bands and red and grey stripes across the top from base y b; the stripes on the
// right start at rightFrom.
void CHART_DrawHeaderBands(int32_t b, int32_t rightFrom);
// The whole screen covered with colour, marked dirty in the software render mode.
void CHART_CoverScreen(uint32_t colour);
