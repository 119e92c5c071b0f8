/*
 * Serialises a Font into an FNTF image and builds simple fonts to feed it. The image is a 32-byte
 * header, a table of 11-byte glyph records and a sheet with its own 16-byte header, with numbers
 * stored low byte first. letters builds on cells, and either result can be changed before write
 * turns it into bytes.
 */
#include "tests/support/fontwriter.h"

namespace fontwriter {

namespace {

void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    // put16 keeps the low 16 bits of what it gets, so v needs no mask.
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}

}  // namespace

Bytes write(const Font& font) {
    const size_t table = 32;
    // Rounds the end of the glyph table up to a multiple of 4: three glyphs end at 65, so the
    // sheet starts at 68.
    const size_t sheet = (table + font.glyphs.size() * 11 + 3) & ~size_t{3};
    const int bits = font.sheettype == 0x79 ? 1 : 4;
    // Rows are padded to whole bytes: five 4-bit pixels take 3 bytes.
    const size_t pitch = (static_cast<size_t>(bits) * font.sheetwidth + 7) / 8;
    // The buffer starts zeroed, so header fields not set below stay 0.
    Bytes b(sheet + 16 + pitch * font.sheetheight);
    b[0] = 'F';
    b[1] = 'N';
    b[2] = 'T';
    b[3] = 'F';
    put32(b, 4, static_cast<uint32_t>(b.size()));
    put16(b, 8, 100);
    put16(b, 10, static_cast<uint32_t>(font.glyphs.size()));
    put32(b, 12, font.flags);
    b[16] = static_cast<uint8_t>(font.xorigin);
    b[17] = static_cast<uint8_t>(font.origin2);
    b[18] = static_cast<uint8_t>(font.ascent);
    b[19] = static_cast<uint8_t>(font.descent);
    put32(b, 20, static_cast<uint32_t>(table));
    put32(b, 28, static_cast<uint32_t>(sheet));
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        const Glyph& g = font.glyphs[i];
        size_t at = table + 11 * i;
        put16(b, at, g.code);
        b[at + 2] = g.width;
        b[at + 3] = g.height;
        put16(b, at + 4, g.cellx);
        put16(b, at + 6, g.celly);
        b[at + 8] = static_cast<uint8_t>(g.advance);
        b[at + 9] = static_cast<uint8_t>(g.xoffset);
        b[at + 10] = static_cast<uint8_t>(g.yoffset);
    }
    b[sheet] = font.sheettype;
    put16(b, sheet + 4, font.sheetwidth);
    put16(b, sheet + 6, font.sheetheight);
    // A short sheet leaves the remaining pixels zero, and bytes beyond the sheet's size are
    // dropped.
    for (size_t i = 0; i < font.sheet.size() && i < pitch * font.sheetheight; ++i)
        b[sheet + 16 + i] = font.sheet[i];
    return b;
}

Font cells(const std::vector<uint16_t>& codes, uint8_t width, uint8_t height, uint8_t shade) {
    Font font;
    // The total width must fit in 16 bits, and a cell width above 127 would not fit the signed
    // advance.
    font.sheetwidth = static_cast<uint16_t>(width * codes.size());
    font.sheetheight = height;
    // Must equal the 4-bit pitch that write computes, or rows would shift.
    const size_t pitch = (font.sheetwidth + 1) / 2;
    font.sheet.assign(pitch * height, 0);
    for (size_t i = 0; i < codes.size(); ++i) {
        Glyph g;
        g.code = codes[i];
        g.width = width;
        g.height = height;
        g.cellx = static_cast<uint16_t>(width * i);
        g.advance = static_cast<int8_t>(width);
        font.glyphs.push_back(g);
    }
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < font.sheetwidth; ++x)
            font.sheet[y * pitch + x / 2] |= static_cast<uint8_t>(x & 1 ? shade : shade << 4);
    return font;
}

Font letters(uint8_t width, uint8_t height) {
    std::vector<uint16_t> codes;
    for (uint16_t c = ' '; c <= 'z'; ++c) codes.push_back(c);
    Font font = cells(codes, width, height);
    font.ascent = static_cast<int8_t>(height);
    font.descent = 0;
    return font;
}

}  // namespace fontwriter
