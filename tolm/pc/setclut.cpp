/*
 * Loads a shape's colour table into the palette, with the first index from centrey and the count
 * from centrex, and picks the palette routine by the layout of the entries.
 */
#include "tolm/cmn/abort.h"
#include "tolm/pc/palette.h"

void setclut(const SHAPE* clut) {
    int32_t first = static_cast<uint16_t>(clut->centrey);
    int32_t count = static_cast<uint16_t>(clut->centrex);
    // A table loads no more entries than it stores, and none past the palette's end.
    int32_t stored = CLUT_count(clut);
    if (count > stored) count = stored;
    if (first >= 256) return;
    // For example, first 250 with count 16 leaves 6 entries, for indices 250 to 255.
    if (count > 256 - first) count = 256 - first;
    const auto* entries = reinterpret_cast<const uint8_t*>(clut + 1);
    switch (clut->type) {
    case 0x22: PALETTE_setrgb(first, count, entries); break;
    case 0x24: PALETTE_setargb(first, count, entries); break;
    case 0x23:
    case 0x29:
    case 0x2A:
    case 0x2C:
    case 0x2D:
    case 0x2E: {
        uint32_t buffer[256] = {};
        PALETTE_setconverted(first, count, CLUT_toargb(clut, buffer));
        break;
    }
    default: SYS_ABORT("setclut - INVALID CLUT TYPE ($%02x)\n", clut->type); break;
    }
}
