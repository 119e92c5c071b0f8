#pragma once
// Rectangle fills into the current window.
#include <cstdint>

// Fills (x, y, width, height) of the current window, clipped to its clip rectangle,
// with a pixel value of the window's depth (4, 8, 15, 16, 24 or 32 bits; 24 bits take
// the value's low three bytes). A page that is not locked for pixel access and a
// 1-bit window are left as they are.
void GRAPH_fillrect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
