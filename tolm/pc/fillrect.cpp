/*
 * Fills a rectangle of the current window with one pixel value. The rectangle is first cut to the
 * clip area and the window, then painted row by row through a helper that branches on the storage
 * depth: nibbles are merged for 4 bits, three bytes stored for 24, and a repeated 32-bit pattern
 * used for 8, 16 and 32.
 */
#include "tolm/pc/fillrect.h"

#include <algorithm>

#include "tolm/cmn/createw.h"
#include "tolm/pc/cpu.h"

namespace {

// The value repeated over 32 bits for the whole-byte depths.
uint32_t replicate(uint32_t colour, int32_t storagebits) {
    // At 8 bits 0xAB becomes 0xABABABAB; at 16 bits 0x1234 becomes 0x12341234.
    switch (storagebits) {
    case 8: return (colour & 0xFF) * 0x01010101u;
    case 16: return (colour & 0xFFFF) * 0x00010001u;
    default: return colour;
    }
}

void fillrow(uint8_t* row, int32_t x0, int32_t x1, int32_t storagebits, uint32_t colour) {
    switch (storagebits) {
    case 4:
        // Even pixels in the low nibble, odd ones in the high nibble.
        for (int32_t x = x0; x < x1; ++x) {
            // Pixel 5 is the high nibble of byte 2; its neighbour, pixel 4, is kept.
            uint8_t& b = row[x >> 1];
            b = (x & 1) ? static_cast<uint8_t>((b & 0x0F) | (colour & 0x0F) << 4)
                        : static_cast<uint8_t>((b & 0xF0) | (colour & 0x0F));
        }
        break;
    case 24:
        for (int32_t x = x0; x < x1; ++x) {
            row[3 * x] = static_cast<uint8_t>(colour);
            row[3 * x + 1] = static_cast<uint8_t>(colour >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(colour >> 16);
        }
        break;
    case 8:
    case 16:
    case 32:
        MEM_fillpattern(row + static_cast<ptrdiff_t>(x0) * (storagebits / 8),
                        replicate(colour, storagebits),
                        static_cast<size_t>(x1 - x0) * static_cast<size_t>(storagebits / 8));
        break;
    default:
        break;
    }
}

}  // namespace

void GRAPH_fillrect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    const WINDOW* w = WINDOW_current();
    if (w->pixels == nullptr || width <= 0 || height <= 0) return;
    const int32_t x0 = std::max({x, w->clipx0, 0});
    const int32_t y0 = std::max({y, w->clipy0, 0});
    // The sums are 64-bit because x + width may pass the 32-bit range; the window's width brings
    // the result back into it. The right and bottom edges are exclusive.
    const int32_t x1 = static_cast<int32_t>(
        std::min({int64_t{x} + width, int64_t{w->clipx1}, int64_t{w->width}}));
    const int32_t y1 = static_cast<int32_t>(
        std::min({int64_t{y} + height, int64_t{w->clipy1}, int64_t{w->height}}));
    if (x0 >= x1 || y0 >= y1) return;
    auto* base = static_cast<uint8_t*>(w->pixels);
    for (int32_t row = y0; row < y1; ++row)
        fillrow(base + static_cast<ptrdiff_t>(w->pitch) * row, x0, x1, w->storagebits, colour);
}
