/*
 * Keeps a 256-entry ARGB palette, passes changes on to a display of 8 bits or less, and turns
 * colours into pixel values and back. The setters clamp their range, write PALETTE_main and then
 * call PALETTE_update, which copies the range into the display's mirror and hands it to
 * setwinpalette. The inverse table is built on request from the main palette or a caller's
 * triples. The setters do not rebuild it, so after a palette change GRAPH_argbtoindex goes on
 * answering from the old table until one of the builders runs again or the table is freed.
 */
#include "tolm/pc/palette.h"

#include <cstring>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/ddraw.h"
#include "tolm/pc/set3d.h"

uint32_t PALETTE_main[256];
// Owned here: buildfrom allocates it and PALETTE_freeinverse releases it. Null is a valid state,
// in which GRAPH_argbtoindex searches the palette instead.
uint8_t* PALETTE_inverse = nullptr;

// The last two entries belong to the system (cursor and transparency).
const uint8_t PALETTE_usable[256] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0,
};

namespace {

// The part of [first, first + count) that lies inside the palette; false when empty.
bool clamprange(int32_t& first, int32_t& count) {
    // A negative start shortens the count by the entries cut off: first -3 with count 10 becomes 0
    // and 7. At the other end, 250 with 10 becomes 250 and 6.
    if (first < 0) {
        count += first;
        first = 0;
    }
    if (first >= 256 || count <= 0) return false;
    if (count > 256 - first) count = 256 - first;
    return true;
}

uint32_t argb(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha = 0xFF) {
    return alpha << 24 | red << 16 | green << 8 | blue;
}

// Repeats the top two bits at the bottom, so 63 gives 255 and 0 stays 0. It can differ by one from
// round6to8: 15 gives 60 here and 61 there.
uint8_t widen6(uint8_t v) { return static_cast<uint8_t>(((v >> 4) | (v << 2)) & 0xFF); }
uint8_t round6to8(uint8_t v) { return static_cast<uint8_t>((v * 255 + 32) / 63); }
uint8_t round8to6(uint8_t v) { return static_cast<uint8_t>((v * 63 + 128) / 255); }

// The old table goes first, so a failed allocation answers 0 and leaves no table rather than a
// stale one. The work buffer holds a 32-bit distance for each cell, hence four times the table's
// size, and is needed only during the build.
int32_t buildfrom(const uint32_t* argbpalette) {
    PALETTE_freeinverse();
    auto* table = static_cast<uint8_t*>(MEM_alloc("inversetbl", PALETTE_INVERSESIZE, MEM_defaultflags));
    if (table == nullptr) return 0;
    auto* work = static_cast<uint32_t*>(MEM_alloc("inversetmp", PALETTE_INVERSESIZE * 4, MEM_defaultflags));
    if (work == nullptr) {
        MEM_free(table);
        return 0;
    }
    PALETTE_buildinverse(table, work, argbpalette);
    MEM_free(work);
    PALETTE_inverse = table;
    return 1;
}

}  // namespace

void PALETTE_update(GRAPH_DISPLAY* display, int32_t first, int32_t count) {
    if (display == nullptr) display = &GRAPH_display;
    // With no mode set or a deeper display nothing is sent, but the setters have already stored
    // their entries in PALETTE_main.
    if (GRAPH_getmode() == 0 || display->depth > 8 || !clamprange(first, count)) return;
    for (int32_t i = first; i < first + count; ++i) {
        uint32_t c = PALETTE_main[i];
        display->mirror[i] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                              static_cast<uint8_t>(c), 0};
    }
    // The dirty range only widens here, so earlier changes still marked stay covered: 10..20
    // followed by an update of 40..49 becomes 10..49.
    if (display->dirtyfirst > first) display->dirtyfirst = static_cast<int16_t>(first);
    if (display->dirtylast < first + count - 1) display->dirtylast = static_cast<int16_t>(first + count - 1);
    WINDOW_SAVE save;
    bool saved = display->locked != 0;
    // A locked display has its current window saved and unset around setwinpalette. The flag is
    // remembered so that the restore runs only when the save was filled.
    if (saved) {
        WINDOW_savestate(&save);
        WINDOW_unset();
    }
    setwinpalette(display);
    // The desktop may have kept some entries of a windowed display for itself.
    if (!display->fullscreen) {
        for (int32_t i = first; i < first + count; ++i) {
            const PaletteEntry& e = display->mirror[i];
            // The mirror carries no alpha (its fourth byte was written as 0), so the alpha comes
            // from the existing entry and only the colour is taken back.
            PALETTE_main[i] = argb(e.red, e.green, e.blue, PALETTE_main[i] >> 24);
        }
    }
    if (saved) WINDOW_restorestate(&save);
}

void PALETTE_setargb(int32_t first, int32_t count, const uint8_t* rgb) {
    // Must be worked out before clamprange, which overwrites first. It keeps source and palette in
    // step: a start of -2 drops the first two triples, so the third lands in entry 0.
    int32_t skip = first < 0 ? -first : 0;
    if (!clamprange(first, count)) return;
    rgb += 3 * skip;
    for (int32_t i = 0; i < count; ++i, rgb += 3) PALETTE_main[first + i] = argb(rgb[0], rgb[1], rgb[2]);
    PALETTE_update(nullptr, first, count);
}

void PALETTE_setrgb(int32_t first, int32_t count, const uint8_t* vga) {
    int32_t skip = first < 0 ? -first : 0;
    if (!clamprange(first, count)) return;
    vga += 3 * skip;
    for (int32_t i = 0; i < count; ++i, vga += 3)
        PALETTE_main[first + i] = argb(widen6(vga[0]), widen6(vga[1]), widen6(vga[2]));
    PALETTE_update(nullptr, first, count);
}

// Entries are copied whole, so the caller's alpha is kept, where the two triple setters make every
// entry opaque.
void PALETTE_setconverted(int32_t first, int32_t count, const uint32_t* source) {
    int32_t skip = first < 0 ? -first : 0;
    if (!clamprange(first, count)) return;
    std::memcpy(&PALETTE_main[first], source + skip, count * sizeof(uint32_t));
    PALETTE_update(nullptr, first, count);
}

void PALETTE_getargb(int32_t first, int32_t count, uint32_t* dest) {
    int32_t skip = first < 0 ? -first : 0;
    if (!clamprange(first, count)) return;
    // Each entry keeps its place relative to the requested start, so buffer slots that fall
    // outside the palette are left unwritten.
    std::memcpy(dest + skip, &PALETTE_main[first], count * sizeof(uint32_t));
}

void PALETTE_getrgb(int32_t first, int32_t count, uint8_t* dest) {
    int32_t skip = first < 0 ? -first : 0;
    if (!clamprange(first, count)) return;
    PALETTE_argbtorgb(count, &PALETTE_main[first], dest + 3 * skip);
}

void getvgapalette() {
    SYS_ABORT("getvgapalette - STOP USING VGA PALETTES, THEY`VE BEEN OBSOLETE FOR 5 YEARS!\n");
}

// Compares squared red, green and blue differences with equal weight and ignores alpha. The strict
// comparison lets the lowest index win a tie. The palette passed in must have 256 entries.
int32_t PALETTE_nearest(const uint32_t* palette, uint32_t colour) {
    if (palette == nullptr) palette = PALETTE_main;
    int32_t red = colour >> 16 & 0xFF, green = colour >> 8 & 0xFF, blue = colour & 0xFF;
    int32_t best = 99999, found = 0;
    for (int32_t i = 0; i < 256; ++i) {
        if (!PALETTE_usable[i]) continue;
        int32_t dr = red - static_cast<int32_t>(palette[i] >> 16 & 0xFF);
        int32_t dg = green - static_cast<int32_t>(palette[i] >> 8 & 0xFF);
        int32_t db = blue - static_cast<int32_t>(palette[i] & 0xFF);
        int32_t d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

int32_t PALETTE_makeinverse() {
    uint32_t entries[256];
    PALETTE_getargb(0, 256, entries);
    return buildfrom(entries);
}

// The table answers indices into the palette given here, which need not match PALETTE_main, yet
// GRAPH_argbtoindex uses it all the same.
int32_t PALETTE_makeinversevga(const uint8_t* vga) {
    uint32_t entries[256];
    PALETTE_vgatoargb(256, vga, entries);
    return buildfrom(entries);
}

int32_t PALETTE_makeinversergb(const uint8_t* rgb) {
    uint32_t entries[256];
    PALETTE_rgbtoargb(256, rgb, entries);
    return buildfrom(entries);
}

void PALETTE_freeinverse() {
    if (PALETTE_inverse != nullptr) MEM_free(PALETTE_inverse);
    PALETTE_inverse = nullptr;
}

// ---- Entry converters ----

void PALETTE_vgatorgb(int32_t count, const uint8_t* vga, uint8_t* rgb) {
    for (int32_t i = 0; i < 3 * count; ++i) rgb[i] = round6to8(vga[i]);
}

// Entry 255 of the run gets alpha 0 and the others 0xFF. The test is on the position in the run,
// so a run shorter than 256 comes out fully opaque.
void PALETTE_vgatoargb(int32_t count, const uint8_t* vga, uint32_t* out) {
    for (int32_t i = 0; i < count; ++i, vga += 3)
        out[i] = argb(round6to8(vga[0]), round6to8(vga[1]), round6to8(vga[2]), i == 255 ? 0 : 0xFF);
}

void PALETTE_rgbtovga(int32_t count, const uint8_t* rgb, uint8_t* vga) {
    for (int32_t i = 0; i < 3 * count; ++i) vga[i] = round8to6(rgb[i]);
}

void PALETTE_rgbtoargb(int32_t count, const uint8_t* rgb, uint32_t* out) {
    for (int32_t i = 0; i < count; ++i, rgb += 3) out[i] = argb(rgb[0], rgb[1], rgb[2], i == 255 ? 0 : 0xFF);
}

void PALETTE_argbtovga(int32_t count, const uint32_t* in, uint8_t* vga) {
    for (int32_t i = 0; i < count; ++i, vga += 3) {
        vga[0] = round8to6(static_cast<uint8_t>(in[i] >> 16));
        vga[1] = round8to6(static_cast<uint8_t>(in[i] >> 8));
        vga[2] = round8to6(static_cast<uint8_t>(in[i]));
    }
}

void PALETTE_argbtorgb(int32_t count, const uint32_t* in, uint8_t* rgb) {
    for (int32_t i = 0; i < count; ++i, rgb += 3) {
        rgb[0] = static_cast<uint8_t>(in[i] >> 16);
        rgb[1] = static_cast<uint8_t>(in[i] >> 8);
        rgb[2] = static_cast<uint8_t>(in[i]);
    }
}

// ---- Colour values ----

uint32_t GRAPH_argbto565(uint32_t c) {
    // Low bits are cut off, not rounded, and the fields do not overlap, so adding equals OR:
    // 0xFFFF8000 gives 0xF800 + 0x0400 = 0xFC00.
    return ((c & 0xF80000) >> 8) + ((c & 0xFC00) >> 5) + ((c >> 3) & 0x1F);
}

uint32_t GRAPH_argbto1555(uint32_t c) {
    // Only an all-zero colour becomes the transparent pixel. Any other value gets the top bit
    // whatever its alpha, so opaque black is 0x8000.
    if (c == 0) return 0;
    return 0x8000 + ((c & 0xF80000) >> 9) + ((c & 0xF800) >> 6) + ((c >> 3) & 0x1F);
}

uint32_t GRAPH_argbto4444(uint32_t c) {
    // Keeps the top four bits of each channel, alpha included: 0x80FF4020 becomes 0x8F42.
    return (c >> 16 & 0xF000) | (c >> 12 & 0x0F00) | (c >> 8 & 0x00F0) | (c >> 4 & 0x000F);
}

uint32_t GRAPH_argbtoindex(uint32_t c) {
    // The table is indexed by the top five bits of each channel, so white reads the last cell,
    // 32767, and colours differing only in their low three bits share an index. The search
    // compares all eight bits.
    if (PALETTE_inverse != nullptr)
        return PALETTE_inverse[(c >> 19 & 0x1F) << 10 | (c >> 11 & 0x1F) << 5 | (c >> 3 & 0x1F)];
    return static_cast<uint32_t>(PALETTE_nearest(nullptr, c));
}

// Swaps red and blue and leaves alpha and green, so applying it twice gives the colour back.
uint32_t GRAPH_argbtoabgr(uint32_t c) { return (c & 0xFF00FF00) | (c >> 16 & 0xFF) | (c & 0xFF) << 16; }

uint32_t GRAPH_argbidentity(uint32_t c) { return c; }

uint32_t GRAPH_pixelfromargb(uint32_t c) {
    const WINDOW* w = WINDOW_current();
    switch (w->bits) {
    case 15: return GRAPH_argbto1555(c);
    // Two layouts share 16 bits, and the window type tells them apart; GRAPH_argbfrompixel makes
    // the same test.
    case 16: return w->type == 0x6D ? GRAPH_argbto4444(c) : GRAPH_argbto565(c);
    case 24:
    case 32: return c;
    default: return w->bits <= 8 ? GRAPH_argbtoindex(c) : 0;
    }
}

uint32_t GRAPH_argbfrompixel(uint32_t p) {
    const WINDOW* w = WINDOW_current();
    switch (w->bits) {
    case 15: return (p & 0x8000 ? 0xFF000000u : 0) | (p & 0x7C00) << 9 | (p & 0x03E0) << 6 | (p & 0x1F) << 3;
    case 16:
        if (w->type == 0x6D)
            return (p & 0xF000) << 16 | (p & 0x0F00) << 12 | (p & 0x00F0) << 8 | (p & 0x000F) << 4;
        // 565 has no alpha, so pixel 0 reads as fully transparent and the rest as opaque; opaque
        // black therefore does not survive a round trip. Low bits come back as zeros: 0xFFFF gives
        // 0xFFF8FCF8.
        return (p ? 0xFF000000u : 0) | (p & 0xF800) << 8 | (p & 0x07E0) << 5 | (p & 0x1F) << 3;
    case 24:
    case 32: return p;
    default: return PALETTE_main[p & 0xFF];
    }
}
