// Colour-table readers: a shape's table in the form a caller wants.
#include <cstring>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/depthconv.h"
#include "tolm/pc/palette.h"

namespace {

// Table entries may sit at any address in a loaded file.
const uint8_t* entries(const SHAPE* clut) { return reinterpret_cast<const uint8_t*>(clut + 1); }

// memcpy needs no alignment; entry 3 is read from bytes 6 and 7.
uint32_t read16(const SHAPE* clut, int32_t i) {
    uint16_t v;
    std::memcpy(&v, entries(clut) + 2 * i, 2);
    return v;
}

uint32_t read32(const SHAPE* clut, int32_t i) {
    uint32_t v;
    std::memcpy(&v, entries(clut) + 4 * i, 4);
    return v;
}

// Takes an entry with alpha in the top 8 bits and a colour in the low 16: 0x80FF1234 keeps alpha
// 0x80, widens 0x1234 and drops the FF. Whatever alpha widen returns is masked off.
uint32_t widenwithalpha(uint32_t e, uint32_t (*widen)(uint32_t)) {
    return (e & 0xFF000000u) | (widen(e & 0xFFFF) & 0x00FFFFFF);
}

// Alpha stays in the top byte above a 565 colour, the layout 0x2C tables already have.
uint32_t packalpha(uint32_t c) { return GRAPH_argbto565(c) | (c & 0xFF000000u); }

}  // namespace

// Type 0x23 counts as 256 entries whatever its width says; for others a width of 300 gives 256,
// which keeps the loops inside 256-entry buffers.
int32_t CLUT_count(const SHAPE* clut) {
    if (clut->type == 0x23) return 256;
    return clut->width > 256 ? 256 : clut->width;
}

// The buffer must hold 256 entries, since the last is written at once. Use the returned pointer,
// not the buffer: it may be PALETTE_main or the table itself, and then the buffer is not filled.
const uint32_t* getclutptr(const SHAPE* shape, uint32_t* buffer) {
    buffer[255] = 0;
    const SHAPE* clut = SHAPE_clut(shape);
    if (clut == nullptr) return PALETTE_main;
    return CLUT_toargb(clut, buffer);
}

const uint32_t* CLUT_toargb(const SHAPE* clut, uint32_t* buffer) {
    int32_t n = CLUT_count(clut);
    switch (clut->type) {
    case 0x2A:
        // An aligned 0x2A table is already ARGB and is answered in place, so the result lasts only
        // as long as the shape; otherwise it is copied.
        if (reinterpret_cast<uintptr_t>(entries(clut)) % alignof(uint32_t) == 0)
            return reinterpret_cast<const uint32_t*>(entries(clut));
        std::memcpy(buffer, entries(clut), static_cast<size_t>(n) * 4);
        break;
    case 0x24: PALETTE_rgbtoargb(n, entries(clut), buffer); break;
    case 0x22: PALETTE_vgatoargb(n, entries(clut), buffer); break;
    case 0x29:
        for (int32_t i = 0; i < n; ++i) buffer[i] = PIXEL_565to8888(read16(clut, i));
        break;
    case 0x2D:
        for (int32_t i = 0; i < n; ++i) buffer[i] = PIXEL_1555to8888(read16(clut, i));
        break;
    case 0x2C:
        for (int32_t i = 0; i < n; ++i) buffer[i] = widenwithalpha(read32(clut, i), PIXEL_565to8888);
        break;
    case 0x2E:
        for (int32_t i = 0; i < n; ++i) buffer[i] = widenwithalpha(read32(clut, i), PIXEL_1555to8888);
        break;
    case 0x23:
        for (int32_t i = 0; i < n; ++i) buffer[i] = PIXEL_1555to8888(PIXEL_swapredblue(read16(clut, i)));
        break;
    default: SYS_ABORT("getclutptr - UNSUPPORTED CLUT TYPE 0x%x\n", clut->type); break;
    }
    return buffer;
}

// Gives 565 colours. Without a table the main palette is converted afresh on each call, so later
// palette changes do not show in an earlier result.
const uint16_t* getclut16ptr(const SHAPE* shape, uint16_t* buffer) {
    buffer[255] = 0;
    const SHAPE* clut = SHAPE_clut(shape);
    uint32_t argb[256];
    if (clut == nullptr) {
        for (int32_t i = 0; i < 256; ++i) buffer[i] = PIXEL_8888to565(PALETTE_main[i], true);
        return buffer;
    }
    int32_t n = CLUT_count(clut);
    switch (clut->type) {
    case 0x29: return reinterpret_cast<const uint16_t*>(entries(clut));
    case 0x2A:
    case 0x24:
    case 0x22: {
        // The result may point into the table instead of argb, so the loop reads through it.
        const uint32_t* from = CLUT_toargb(clut, argb);
        for (int32_t i = 0; i < n; ++i) buffer[i] = PIXEL_8888to565(from[i], true);
        break;
    }
    case 0x2C:
        // The cast keeps the low 16 bits and drops the alpha above them.
        for (int32_t i = 0; i < n; ++i) buffer[i] = static_cast<uint16_t>(read32(clut, i));
        break;
    case 0x2E:
        for (int32_t i = 0; i < n; ++i) buffer[i] = PIXEL_1555to565(read32(clut, i) & 0xFFFF);
        break;
    case 0x2D:
        for (int32_t i = 0; i < n; ++i) buffer[i] = PIXEL_1555to565(read16(clut, i));
        break;
    case 0x23:
        for (int32_t i = 0; i < n; ++i) buffer[i] = PIXEL_swapredblue(read16(clut, i));
        break;
    default: SYS_ABORT("getclut16ptr - UNSUPPORTED CLUT TYPE 0x%x\n", clut->type); break;
    }
    return buffer;
}

const uint32_t* getclut16aptr(const SHAPE* shape, uint32_t* buffer) {
    buffer[255] = 0;
    const SHAPE* clut = SHAPE_clut(shape);
    if (clut == nullptr) {
        for (int32_t i = 0; i < 256; ++i) buffer[i] = packalpha(PALETTE_main[i]);
        return buffer;
    }
    int32_t n = CLUT_count(clut);
    switch (clut->type) {
    // Already in the packalpha layout, so the table itself is answered and the buffer stays
    // unfilled.
    case 0x2C: return reinterpret_cast<const uint32_t*>(entries(clut));
    case 0x23:
        for (int32_t i = 0; i < n; ++i)
            buffer[i] = packalpha(PIXEL_565to8888(PIXEL_swapredblue(read16(clut, i))));
        break;
    case 0x22:
    case 0x24:
    case 0x29:
    case 0x2A:
    case 0x2D:
    case 0x2E: {
        uint32_t argb[256];
        const uint32_t* from = CLUT_toargb(clut, argb);
        for (int32_t i = 0; i < n; ++i) buffer[i] = packalpha(from[i]);
        break;
    }
    default: SYS_ABORT("getclut16aptr - UNSUPPORTED CLUT TYPE 0x%x\n", clut->type); break;
    }
    return buffer;
}
