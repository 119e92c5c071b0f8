#pragma once
// The board's texel order: texel (x, y) of a square level sits at the position whose
// bit 2i is bit i of y and bit 2i + 1 bit i of x, so each 2 x 2 block is four
// consecutive texels.
#include <cstdint>

constexpr uint32_t POWERVR_twiddle(uint32_t x, uint32_t y) {
    uint32_t position = 0;
    for (uint32_t bit = 0; bit < 16; ++bit)
        position |= ((y >> bit) & 1u) << (2 * bit) | ((x >> bit) & 1u) << (2 * bit + 1);
    return position;
}
