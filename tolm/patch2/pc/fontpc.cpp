// The font drivers: the software driver copies glyph texels into the current window
// with their shade colours; the render-module driver draws quads with the sheet as a
// dynamic texture.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/cmn/font.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/palette.h"
#include "tolm/pc/set3d.h"

namespace {

struct SoftTexture {
    int32_t width, height;
    int32_t depth;  // window depth at the last update
    // Borrowed from the caller, so it must stay valid as long as the font is drawn. Two texels
    // share a byte.
    const uint8_t* sheet;
    uint8_t* table;  // 16 x 256 palette indices for windows of 8 bits or less
    uint32_t shades[16];
    uint32_t premultiplied[16];
    uint32_t shade565[16];  // 565 of the premultiplied colour, alpha on top
};

// Set by FONT_swselect and read by FONT_drawtext.
SoftTexture* current;

uint32_t premultiply(uint32_t c) {
    uint32_t a = c >> 24, out = a << 24;
    // Adding 127 rounds to the nearest value. 0x80FF4000 has alpha 128, so red 255 becomes 128 and
    // green 64 becomes 32, giving 0x80802000.
    for (int shift = 0; shift < 24; shift += 8) out |= ((c >> shift & 0xFF) * a + 127) / 255 << shift;
    return out;
}

// A premultiplied colour over an opaque one, per channel.
uint32_t composite(uint32_t premultiplied, uint32_t d) {
    uint32_t a = premultiplied >> 24, out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // Half-covering red 0x80800000 over white gives red 127 + 128 = 255 and green and blue
        // 127. The limit of 255 keeps a channel from spilling into the next.
        uint32_t v = (d >> shift & 0xFF) * (255 - a) / 255 + (premultiplied >> shift & 0xFF);
        out |= std::min(v, 255u) << shift;
    }
    return out | 0xFF000000u;
}

void buildtable(SoftTexture* t) {
    // The memory is kept for later updates. If it cannot be had, FONT_drawtext reports the missing
    // table.
    if (t->table == nullptr) t->table = static_cast<uint8_t*>(MEM_alloc("SOFTFONT", 4096, MEM_defaultflags));
    if (t->table != nullptr) FONT_filltable(t->table, t->premultiplied);
}

// Halves go up for negative values too: 2.5 becomes 3 and -0.5 becomes 0. A cast alone would cut
// toward zero.
int32_t round(float f) { return static_cast<int32_t>(std::floor(f + 0.5f)); }

// The caller sets inside only if the whole quad lies within the clip rectangle, because the direct
// writes below test no bounds.
void plot(const SoftTexture* t, const WINDOW* w, int32_t x, int32_t y, uint32_t shade, bool inside) {
    if (!inside) {
        GRAPH_plotargb(x, y, t->premultiplied[shade]);
        return;
    }
    uint8_t* p = GRAPH_pixeladdress(x, y);
    switch (w->bits) {
    // One lookup replaces the blend: the row is the shade, the column the index already in the
    // window.
    case 8: *p = t->table[shade * 256 + *p]; break;
    case 15: GRAPH_blend1555(reinterpret_cast<uint16_t*>(p), t->premultiplied[shade]); break;
    case 16: GRAPH_blend565a(reinterpret_cast<uint16_t*>(p), t->shade565[shade]); break;
    case 32: {
        uint32_t d, c = t->premultiplied[shade], a = c >> 24;
        std::memcpy(&d, p, 4);
        // Coverage builds up in the window's alpha: shade alpha 128 over 0 gives 128, and over 128
        // gives 255 - 127 * 127 / 255 = 192.
        uint32_t out = (255 - (255 - (d >> 24)) * (255 - a) / 255) << 24;
        for (int shift = 0; shift < 24; shift += 8)
            out |= std::min((d >> shift & 0xFF) * (255 - a) / 256 + (c >> shift & 0xFF), 255u) << shift;
        std::memcpy(p, &out, 4);
        break;
    }
    default: GRAPH_plotargb(x, y, t->premultiplied[shade]); break;
    }
}

}  // namespace

// A fully transparent shade maps each index to itself, so no colour search can change the
// background. Entries depend on PALETTE_main as it is now, so a palette change calls for a new
// table.
void FONT_filltable(uint8_t* table, const uint32_t* premultiplied) {
    for (int32_t s = 0; s < 16; ++s)
        for (int32_t d = 0; d < 256; ++d)
            table[s * 256 + d] =
                (premultiplied[s] >> 24) == 0
                    ? static_cast<uint8_t>(d)
                    : static_cast<uint8_t>(GRAPH_pixelfromargb(composite(premultiplied[s], PALETTE_main[d])));
}

void* FONT_swalloc(int32_t bytes) { return MEM_alloc("SOFTFONT", bytes, MEM_defaultflags); }
void FONT_swfree(void* pointer) {
    if (pointer != nullptr) MEM_free(pointer);
}

void* FONT_swtalloc(int32_t width, int32_t height) {
    auto* t = static_cast<SoftTexture*>(FONT_swalloc(sizeof(SoftTexture)));
    if (t == nullptr) return nullptr;
    // A null sheet marks a texture that was never updated, and FONT_drawtext skips it.
    std::memset(t, 0, sizeof *t);
    t->width = width;
    t->height = height;
    return t;
}

int32_t FONT_swtupdate(void* texture, const uint8_t* sheet, const uint32_t* palette) {
    auto* t = static_cast<SoftTexture*>(texture);
    t->sheet = sheet;
    // A window must be set before this call. Its depth decides whether the table is built, so a
    // later change to 8 bits needs another update.
    t->depth = WINDOW_current()->bits;
    for (int32_t i = 0; i < 16; ++i) {
        t->shades[i] = palette[i];
        t->premultiplied[i] = premultiply(palette[i]);
        // The 565 colour sits in the low half and the alpha in the top byte, as GRAPH_blend565a
        // takes both in one word.
        t->shade565[i] = GRAPH_argbto565(t->premultiplied[i]) | (palette[i] & 0xFF000000u);
    }
    if (t->depth <= 8) buildtable(t);
    return 1;
}

void FONT_swtfree(void* texture) {
    auto* t = static_cast<SoftTexture*>(texture);
    if (t == nullptr) return;
    // A freed texture must not stay selected, or the next draw would read it.
    if (current == t) current = nullptr;
    if (t->table != nullptr) MEM_free(t->table);
    FONT_swfree(t);
}

void FONT_swselect(void* texture) { current = static_cast<SoftTexture*>(texture); }

void FONT_drawtext(int32_t quads, const VEXHAL_VERTEX* vertices, const uint32_t*) {
    const WINDOW* w = WINDOW_current();
    if (w->pixels == nullptr) {
        SYS_ABORT(
            "FONT_drawtext - Using software font driver to draw into a VEXHAL window.\n"
            "Either call WINDOW_set, WINDOW_hidden, WINDOW_display, or install a VEXHAL font driver\n");
        return;
    }
    const SoftTexture* t = current;
    if (t == nullptr || t->sheet == nullptr) return;
    if (w->bits <= 8 && t->table == nullptr) {
        SYS_ABORT(
            "FONT_drawtext - 8bit draws not initialized, Must call FONT_tupdate while 8bit WINDOW_set is "
            "active");
        return;
    }
    // An odd width still fills whole bytes: 13 texels take 7.
    const int32_t pitch = (t->width + 1) / 2;
    for (int32_t q = 0; q < quads; ++q) {
        const VEXHAL_VERTEX& a = vertices[4 * q];
        const VEXHAL_VERTEX& c = vertices[4 * q + 2];
        // Corners 0 and 2 span the quad. Its size comes from the texture coordinates, so glyphs
        // are copied one texel per pixel, and the screen position of corner 2 is not used.
        const int32_t u0 = round(a.u), v0 = round(a.v), width = round(c.u - a.u), height = round(c.v - a.v);
        const int32_t x = round(a.x), y = round(a.y);
        if (width <= 0 || height <= 0) continue;
        // Testing the quad once spares a test per pixel; the right and bottom clip limits are
        // exclusive.
        const bool inside =
            x >= w->clipx0 && y >= w->clipy0 && x + width <= w->clipx1 && y + height <= w->clipy1;
        for (int32_t j = 0; j < height; ++j) {
            const int32_t sv = v0 + j;
            // Rows, and below columns, that lie outside the sheet are skipped so that nothing
            // beyond its memory is read.
            if (sv < 0 || sv >= t->height) continue;
            for (int32_t i = 0; i < width; ++i) {
                const int32_t su = u0 + i;
                if (su < 0 || su >= t->width) continue;
                const uint8_t byte = t->sheet[static_cast<intptr_t>(sv) * pitch + su / 2];
                // The left texel is in the high half: byte 0x3A gives shade 3 at an even column
                // and 10 at an odd one.
                const uint32_t shade = su & 1 ? byte & 0xF : byte >> 4;
                // Shade 0 is the background and is not drawn, whatever its colour.
                if (shade != 0) plot(t, w, x + i, y + j, shade, inside);
            }
        }
    }
}

const FONT_DRIVER FONT_softdriver = {FONT_swtalloc, FONT_swtupdate, FONT_swtfree, FONT_swselect,
                                     FONT_drawtext, FONT_swalloc,   FONT_swfree};

// ---- The render-module driver: the sheet as a dynamic texture, quads as a mesh ----------

namespace {

struct HardTexture {
    int32_t width, height;  // of the sheet
    int32_t format;
    int32_t size;  // the texture's side
    DTEX* texture;
    // The manager's generation when the texture was made. If it differs now, the pointer refers to
    // a pool that is gone.
    int32_t generation;
    // For displays of 8 bits or less: 16 x 256 palette indices, then a row pointer per shade.
    uint8_t* table;
};

// With 8-byte pointers this is 4096 + 128 = 4224.
constexpr int32_t TABLEBYTES = 16 * 256 + 16 * static_cast<int32_t>(sizeof(uint8_t*));

bool maketexture(HardTexture* t) {
    t->texture = DTEX_create(t->size, t->size, TEXTURE_INDEX_4, 4, 0, "FONT");
    // Stamped even if creation failed, so renew tries again only after the next reset.
    t->generation = DTEX_generation();
    return t->texture != nullptr;
}

void renew(HardTexture* t) {
    // The old pointer is simply replaced, since the reset already freed its record. The new
    // texture is blank until FONT_hwtupdate fills it.
    if (t->generation != DTEX_generation()) maketexture(t);
}

// A depth of 0 counts as 16 bits.
int32_t displaydepth() { return GRAPH_MODESETTINGS.depth ? GRAPH_MODESETTINGS.depth : 16; }

// Whether the module takes the text state on this display; its old value is put back.
bool moduletext() {
    if (displaydepth() > 8 || VEXHAL_procs.setstate == nullptr) return false;
    intptr_t old = VEXHAL_procs.getstate(STATE_TEXTMODE);
    if (!VEXHAL_procs.setstate(STATE_TEXTMODE, 4)) return false;
    VEXHAL_procs.setstate(STATE_TEXTMODE, old);
    return true;
}

void buildhardtable(HardTexture* t, const uint32_t* palette) {
    if (t->table == nullptr) t->table = static_cast<uint8_t*>(FONT_hwalloc(TABLEBYTES));
    if (t->table == nullptr) return;
    uint32_t premultiplied[16];
    for (int32_t s = 0; s < 16; ++s) premultiplied[s] = premultiply(palette[s]);
    FONT_filltable(t->table, premultiplied);
    for (int32_t s = 0; s < 16; ++s) {
        uint8_t* row = t->table + s * 256;
        // The row addresses follow the 4096 indices, row 3 pointing 768 bytes in. They are
        // absolute, so the table must stay where it was allocated.
        std::memcpy(t->table + 4096 + s * sizeof(uint8_t*), &row, sizeof row);
    }
}

HardTexture* currenthard;

}  // namespace

void* FONT_hwalloc(int32_t bytes) { return MEM_alloc("FONT_dtexfalloc", bytes, MEM_defaultflags); }
void FONT_hwfree(void* pointer) {
    if (pointer != nullptr) MEM_free(pointer);
}

void* FONT_hwtalloc(int32_t width, int32_t height) {
    auto* t = static_cast<HardTexture*>(FONT_hwalloc(sizeof(HardTexture)));
    if (t == nullptr) return nullptr;
    std::memset(t, 0, sizeof *t);
    t->width = width;
    t->height = height;
    t->format = TEXTURE_INDEX_4;
    // The side doubles from 32 until it covers the sheet, up to 256: a sheet of 100 by 60 gets
    // 128.
    t->size = 32;
    while (t->size < 256 && t->size < std::max(width, height)) t->size *= 2;
    if (!maketexture(t)) {
        FONT_hwfree(t);
        return nullptr;
    }
    return t;
}

int32_t FONT_hwtupdate(void* texture, const uint8_t* sheet, const uint32_t* palette) {
    auto* t = static_cast<HardTexture*>(texture);
    // Comes first, so that the texels go to a live texture after a reset.
    renew(t);
    if (t->texture == nullptr) return 0;
    const int32_t half = t->size / 2;
    auto* buffer = static_cast<uint8_t*>(FONT_hwalloc(half * t->size));
    if (buffer == nullptr) return 0;
    // The area beyond the sheet becomes index 0.
    std::memset(buffer, 0, static_cast<size_t>(half) * t->size);
    // The texture takes the left pixel in the low nibble.
    const int32_t pitch = (t->width + 1) / 2;
    // A sheet larger than the texture is cut at the right and bottom.
    const int32_t rows = std::min(t->height, t->size), bytes = std::min(pitch, half);
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < bytes; ++x) {
            const uint8_t b = sheet[static_cast<intptr_t>(y) * pitch + x];
            // Swaps the two halves, 0x3A becoming 0xA3; the cast drops the bits shifted out at the
            // top.
            buffer[y * half + x] = static_cast<uint8_t>(b << 4 | b >> 4);
        }
    DTEX_update(t->texture, buffer, palette);
    FONT_hwfree(buffer);
    // Lack of memory for the table is no failure, as FONT_hwdraw then draws an ordinary mesh.
    if (moduletext()) buildhardtable(t, palette);
    return 1;
}

void FONT_hwtfree(void* texture) {
    auto* t = static_cast<HardTexture*>(texture);
    if (t == nullptr) return;
    if (currenthard == t) currenthard = nullptr;
    // After a reset the manager has already freed the texture, so it is destroyed only if the
    // generation still matches.
    if (t->texture != nullptr && t->generation == DTEX_generation()) DTEX_destroy(t->texture);
    if (t->table != nullptr) FONT_hwfree(t->table);
    FONT_hwfree(t);
}

void FONT_hwselect(void* texture) {
    auto* t = static_cast<HardTexture*>(texture);
    renew(t);
    currenthard = t;
    // The texture is selected in the module right here. FONT_hwdraw does not select again and
    // relies on this staying in force.
    if (t->texture != nullptr) DTEX_settexture(reinterpret_cast<intptr_t>(t->texture));
}

void FONT_hwdraw(int32_t quads, const VEXHAL_VERTEX* vertices, const uint32_t* indices) {
    const HardTexture* t = currenthard;
    if (t == nullptr || VEXHAL_procs.drawquadmesh == nullptr || quads <= 0) return;
    // The caller's vertices are constant and measured in texels, so a copy is scaled.
    std::vector<VEXHAL_VERTEX> scaled(vertices, vertices + 4 * quads);
    const float size = static_cast<float>(t->size);
    for (VEXHAL_VERTEX& v : scaled) {
        // Divided by the side of the texture, not of the sheet: column 64 of a 128 texture becomes
        // 0.5.
        v.u /= size;
        v.v /= size;
    }
    if (displaydepth() <= 8 && t->table != nullptr) {
        // Both states are read before they change and put back after the draw, so other drawing is
        // not affected by the text mode.
        const intptr_t mode = VEXHAL_procs.getstate(STATE_TEXTMODE),
                       font = VEXHAL_procs.getstate(STATE_TEXTFONT);
        VEXHAL_procs.setstate(STATE_TEXTMODE, 4);
        // The module gets the list of 16 row pointers, which starts behind the indices.
        VEXHAL_procs.setstate(STATE_TEXTFONT, reinterpret_cast<intptr_t>(t->table + 4096));
        VEXHAL_procs.drawquadmesh(quads, scaled.data(), indices);
        VEXHAL_procs.setstate(STATE_TEXTMODE, mode);
        VEXHAL_procs.setstate(STATE_TEXTFONT, font);
        return;
    }
    VEXHAL_procs.drawquadmesh(quads, scaled.data(), indices);
}

const FONT_DRIVER FONT_hwdriver = {FONT_hwtalloc, FONT_hwtupdate, FONT_hwtfree, FONT_hwselect,
                                   FONT_hwdraw,   FONT_hwalloc,   FONT_hwfree};
