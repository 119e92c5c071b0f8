#pragma once
// Writer of font images ("FNTF") for tests and fuzz seeds.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fontwriter {

using Bytes = std::vector<uint8_t>;

struct Glyph {
    uint16_t code;
    uint8_t width = 8, height = 8;
    uint16_t cellx = 0, celly = 0;
    int8_t advance = 8, xoffset = 0, yoffset = 0;
};

struct Font {
    uint32_t flags = 0;
    int8_t xorigin = 0, origin2 = 0, ascent = 8, descent = 2;
    std::vector<Glyph> glyphs;  // sorted by code
    uint8_t sheettype = 0x7A;
    uint16_t sheetwidth = 0, sheetheight = 0;
    Bytes sheet;  // rows of the sheet (4-bit: left pixel high); zeros when empty
};

Bytes write(const Font& font);

// Cells of width x height side by side in one row of a 4-bit sheet, each filled with
// the shade given (1..15), for the codes given in order.
Font cells(const std::vector<uint16_t>& codes, uint8_t width, uint8_t height, uint8_t shade = 15);
// The letters ' '..'z' as full cells: a fixed-width font whose lines are the cells' height.
Font letters(uint8_t width, uint8_t height);

}  // namespace fontwriter
