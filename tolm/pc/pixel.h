#pragma once
// Single pixels of the current window: a memory window, a shape-backed window, a
// locked page, or a page that is only selected (locked for the one access).
#include <cstdint>

void GRAPH_putpixel(int32_t x, int32_t y, uint32_t value);
// 0 outside the clip rectangle.
uint32_t GRAPH_getpixel(int32_t x, int32_t y);
