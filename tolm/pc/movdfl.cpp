// Shape blits and 2D primitives: software rows for windows with pixels, the render
// module for pages that are only selected.
#include "tolm/pc/movdfl.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/depthconv.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/cmn/creates.h"
#include "tolm/pc/cpu.h"
#include "tolm/pc/palette.h"
#include "tolm/pc/pixel.h"
#include "tolm/pc/set3d.h"

namespace {

// Rows converted on the fly go through this buffer; wider rows are converted whole.
constexpr int32_t ROWBUFFER = 6400;

inline uint32_t channel(uint32_t c, int shift) { return c >> shift & 0xFF; }
inline uint32_t cap(uint32_t v) { return v > 255 ? 255 : v; }

// Destination channel d under source alpha a, plus the premultiplied source s.
inline uint32_t over(uint32_t d, uint32_t s, uint32_t a) { return cap(((d * (255 - a)) >> 8) + s); }

// Works on red, green and blue only and returns a zero top byte, so callers that need alpha add
// it. With d 200, s 100 and a 128 a channel becomes (200 * 127 >> 8) + 100 = 199.
uint32_t overrgb(uint32_t d, uint32_t s, uint32_t a) {
    return over(channel(d, 16), channel(s, 16), a) << 16 | over(channel(d, 8), channel(s, 8), a) << 8 |
           over(channel(d, 0), channel(s, 0), a);
}

// The low bits are left zero rather than filled, so full red 31 widens to 248 and full green 63 to
// 252. The top byte is zero too.
uint32_t widen565(uint32_t p) { return (p & 0xF800) << 8 | (p & 0x07E0) << 5 | (p & 0x1F) << 3; }
uint32_t widen1555(uint32_t p) { return (p & 0x7C00) << 9 | (p & 0x03E0) << 6 | (p & 0x1F) << 3; }

// ---- Fade table -------------------------------------------------------------------------

std::array<uint8_t, 256> fadetable;
// Starts at -1, which the clamped fade of SHAPE_drawalpha can't equal, so the first call always
// fills the table.
int32_t fadevalue = -1;

// Rebuilds the table only when the fade changes. Fade 128 takes 200 to 100; fade 255 is not quite
// neutral, as 255 becomes 255 * 255 >> 8 = 254.
void setfade(int32_t fade) {
    if (fade == fadevalue) return;
    fadevalue = fade;
    for (int32_t i = 0; i < 256; ++i) fadetable[i] = static_cast<uint8_t>((i * fade) >> 8);
}

// Alpha is scaled along with the colours, because the source is premultiplied and the two must
// stay in proportion.
uint32_t faded(uint32_t c) {
    return uint32_t{fadetable[c >> 24]} << 24 | uint32_t{fadetable[channel(c, 16)]} << 16 |
           uint32_t{fadetable[channel(c, 8)]} << 8 | fadetable[channel(c, 0)];
}

// ---- Row routines -----------------------------------------------------------------------

#define ROW(name) void name(void* dest, const void* src, int32_t n)
#define BYTES                              \
    auto* d = static_cast<uint8_t*>(dest); \
    const auto* s = static_cast<const uint8_t*>(src)

// n counts pixels and may span several rows, since movdfl joins rows that lie back to back in both
// shape and window.
template <MEM_CopyKernel K, int32_t BYTESPER>
ROW(copyrow) {
    K(dest, src, static_cast<size_t>(n) * BYTESPER);
}

// Blend and alpha rows share their shape: source ARGB (premultiplied) over the window.
// The source pixel, faded for the alpha rows; blend rows skip alpha 0.
template <bool FADE>
bool source(const uint8_t* s, int32_t i, uint32_t* c) {
    *c = PIXEL_load32(s + 4 * i);
    // Alpha rows keep every pixel, while blend rows tell the caller to skip those with alpha 0.
    if (FADE) *c = faded(*c);
    return FADE || (*c >> 24) != 0;
}

// An index can't be blended itself, so the window pixel is looked up in PALETTE_main, mixed as RGB
// and turned back into an index by GRAPH_pixelfromargb.
template <bool FADE>
ROW(blend8) {
    BYTES;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t c;
        if (!source<FADE>(s, i, &c)) continue;
        const uint32_t a = c >> 24;
        uint32_t dc = PALETTE_main[d[i]];
        if (FADE || (dc >> 24) != 0) dc = overrgb(dc, c, a);
        d[i] = static_cast<uint8_t>(GRAPH_pixelfromargb(dc));
    }
}

template <bool FADE>
ROW(blend24) {
    BYTES;
    // The window pointer moves in the loop header, so a pixel skipped by continue still advances
    // it by three bytes. The bytes run blue, green, red.
    for (int32_t i = 0; i < n; ++i, d += 3) {
        uint32_t c;
        if (!source<FADE>(s, i, &c)) continue;
        const uint32_t a = c >> 24;
        d[0] = static_cast<uint8_t>(over(d[0], channel(c, 0), a));
        d[1] = static_cast<uint8_t>(over(d[1], channel(c, 8), a));
        d[2] = static_cast<uint8_t>(over(d[2], channel(c, 16), a));
    }
}

template <bool FADE>
ROW(blend32) {
    BYTES;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t c;
        if (!source<FADE>(s, i, &c)) continue;
        const uint32_t a = c >> 24;
        uint32_t dc = PIXEL_load32(d + 4 * i);
        uint32_t da = dc >> 24;
        // A blend row finds nothing to mix with in a window pixel of alpha 0, so the source goes
        // in whole with its own alpha.
        if (!FADE && da == 0) {
            PIXEL_store32(d + 4 * i, c);
            continue;
        }
        // Alpha rows leave the window opaque; blend rows combine both coverages. With da and a
        // both 128 this gives 255 - (127 * 127 >> 8) = 192.
        uint32_t alpha = FADE ? 255 : 255 - (((255 - da) * (255 - a)) >> 8);
        PIXEL_store32(d + 4 * i, alpha << 24 | overrgb(dc, c, a));
    }
}

// Each pixel is blended in a local copy, and the pointer BLEND returns is not needed. Skipping of
// faint pixels is left to BLEND, so there is no alpha test here.
template <bool FADE, uint16_t* (*BLEND)(uint16_t*, uint32_t)>
ROW(blend16) {
    BYTES;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t c = PIXEL_load32(s + 4 * i);
        if (FADE) c = faded(c);
        uint16_t p = static_cast<uint16_t>(PIXEL_load16(d + 2 * i));
        BLEND(&p, c);
        PIXEL_store16(d + 2 * i, p);
    }
}

// Key rows: everything but the key value of the depth.
ROW(key8) {
    BYTES;
    for (int32_t i = 0; i < n; ++i)
        if (s[i] != 0xFF) d[i] = s[i];
}
// Serves 15-bit and 16-bit windows alike, with pixel value 0 as the key.
ROW(key16) {
    BYTES;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t p = PIXEL_load16(s + 2 * i);
        if (p != 0) PIXEL_store16(d + 2 * i, p);
    }
}
ROW(key24) {
    BYTES;
    for (int32_t i = 0; i < n; ++i)
        if (s[3 * i] | s[3 * i + 1] | s[3 * i + 2]) std::memcpy(d + 3 * i, s + 3 * i, 3);
}
// Tests alpha alone, so black with a nonzero alpha is still drawn.
ROW(key32) {
    BYTES;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t c = PIXEL_load32(s + 4 * i);
        if (c >> 24) PIXEL_store32(d + 4 * i, c);
    }
}

// Overrides for 8-bit shapes into 16-bit windows, through a table set before the blit.
uint32_t overridetable[256];

// The table entries must be in the form BLEND takes: a ready 565 pixel under the alpha for
// GRAPH_blend565a, full ARGB for GRAPH_blend565. The draw call fills the table before movdfl runs.
template <uint16_t* (*BLEND)(uint16_t*, uint32_t)>
ROW(blendindex) {
    BYTES;
    for (int32_t i = 0; i < n; ++i) {
        uint16_t p = static_cast<uint16_t>(PIXEL_load16(d + 2 * i));
        BLEND(&p, overridetable[s[i]]);
        PIXEL_store16(d + 2 * i, p);
    }
}
ROW(keyindex565) {
    BYTES;
    for (int32_t i = 0; i < n; ++i)
        if (s[i] != 0xFF) PIXEL_store16(d + 2 * i, overridetable[s[i]]);
}

#undef BYTES
#undef ROW

// Conversion 2 tells movdfl that a row converter's output is the final pixels, so it may write
// straight into the window. Target 0 stands for the window's own type.
template <MEM_CopyKernel K>
constexpr GRAPH_BLITMODE copymode() {
    return {{copyrow<K, 1>, copyrow<K, 2>, copyrow<K, 2>, copyrow<K, 3>, copyrow<K, 4>}, nullptr, 2, 0};
}

// An override makes movdfl skip both conversion and the choice by window depth, so these three
// modes may only be used once indexinto16 has accepted the shape and window.
const GRAPH_BLITMODE blendindexmode = {{}, blendindex<GRAPH_blend565a>, 0, 0};
const GRAPH_BLITMODE alphaindexmode = {{}, blendindex<GRAPH_blend565>, 0, 0};
const GRAPH_BLITMODE keyindexmode = {{}, keyindex565, 0, 0};

// Gives the position in GRAPH_BLITMODE rows, so the order here and in the mode tables must agree.
// On -1 movdfl draws nothing.
int32_t rowindex(int32_t bits) {
    switch (bits) {
    case 8: return 0;
    case 15: return 1;
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return -1;
    }
}

// Stays -1 until choosevariant makes its choice on the first software SHAPE_draw.
int32_t copyvariant = -1;

}  // namespace

// The order is fixed by choosevariant, which picks entries 0, 3 and 4 by number.
const GRAPH_BLITMODE GRAPH_copymodes[5] = {copymode<MEM_copyint>(), copymode<MEM_copyfld>(),
                                           copymode<MEM_copyfild>(), copymode<MEM_copymmx>(),
                                           copymode<MEM_copysse>()};
// The fixed target makes movdfl bring every other shape type to 0x7D first, because these rows
// read the source as four-byte premultiplied ARGB whatever the window depth.
const GRAPH_BLITMODE GRAPH_blendmode = {{blend8<false>, blend16<false, GRAPH_blend1555>,
                                         blend16<false, GRAPH_blend565>, blend24<false>, blend32<false>},
                                        nullptr,
                                        3,
                                        0x7D};
const GRAPH_BLITMODE GRAPH_alphamode = {{blend8<true>, blend16<true, GRAPH_blend1555>,
                                         blend16<true, GRAPH_blend565>, blend24<true>, blend32<true>},
                                        nullptr,
                                        3,
                                        0x7D};
// With target 0 the shape is converted to the window's type before the key test, so each row
// compares against the key value of its own depth.
const GRAPH_BLITMODE GRAPH_keymode = {{key8, key16, key16, key24, key32}, nullptr, 0, 0};

// ---- Pixel helpers ----------------------------------------------------------------------------

uint16_t* GRAPH_blend565(uint16_t* dest, uint32_t c) {
    // Alpha below 16 leaves the window pixel alone and 252 or more replaces it, so only the range
    // between pays for reading and mixing. The next pixel's address is returned in each case.
    uint32_t a = c >> 24;
    if (a < 16) return dest + 1;
    if (a >= 252) {
        PIXEL_store16(dest, GRAPH_argbto565(c));
        return dest + 1;
    }
    PIXEL_store16(dest, GRAPH_argbto565(overrgb(widen565(PIXEL_load16(dest)), c, a)));
    return dest + 1;
}

uint16_t* GRAPH_blend1555(uint16_t* dest, uint32_t c) {
    uint32_t a = c >> 24;
    if (a < 16) return dest + 1;
    if (a >= 252) {
        PIXEL_store16(dest, GRAPH_argbto1555(c));
        return dest + 1;
    }
    // overrgb leaves the top byte zero, so full alpha is put in before the conversion to 1555.
    PIXEL_store16(dest, GRAPH_argbto1555(0xFF000000u | overrgb(widen1555(PIXEL_load16(dest)), c, a)));
    return dest + 1;
}

// Takes a 565 pixel in the low 16 bits with its alpha in the top byte, so an opaque value is
// stored without conversion. Only the mixed case widens both pixels to RGB.
uint16_t* GRAPH_blend565a(uint16_t* dest, uint32_t value) {
    uint32_t a = value >> 24;
    if (a < 16) return dest + 1;
    if (a >= 252) {
        PIXEL_store16(dest, value & 0xFFFF);
        return dest + 1;
    }
    PIXEL_store16(dest, GRAPH_argbto565(overrgb(widen565(PIXEL_load16(dest)), widen565(value & 0xFFFF), a)));
    return dest + 1;
}

// Nothing of the MMX state is used on this machine.
void GRAPH_emms() {}
void GRAPH_femms() {}

// ---- Clip -----------------------------------------------------------------------------------

void WINDOW_setclip(WINDOW* w, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // A window with no size of its own is clipped against the current display mode. x1 and y1 are
    // exclusive, so they may equal the width and height. Crossed edges are kept as they are and
    // make an empty clip, which movdfl tests for.
    int32_t width = w->width, height = w->height;
    if (width == 0) width = GRAPH_MODESETTINGS.width;
    if (height == 0) height = GRAPH_MODESETTINGS.height;
    auto clampto = [](int32_t v, int32_t limit) { return std::min(std::max(v, 0), limit); };
    w->clipx0 = clampto(x0, width);
    w->clipx1 = clampto(x1, width);
    w->clipy0 = clampto(y0, height);
    w->clipy1 = clampto(y1, height);
}

void GRAPH_setclip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The current state is a plain static of the window module.
    WINDOW_setclip(const_cast<WINDOW*>(WINDOW_current()), x0, y0, x1, y1);
}

void GRAPH_resetclip() {
    const WINDOW* w = WINDOW_current();
    GRAPH_setclip(0, 0, w->width ? w->width : GRAPH_MODESETTINGS.width,
                  w->height ? w->height : GRAPH_MODESETTINGS.height);
}

// True for a window that is selected by a module id from 1 to 254 and has no pixels in memory. The
// draw calls use this to choose between the render module and the software rows.
bool GRAPH_isdisplaywindow() {
    const WINDOW* w = WINDOW_current();
    return w->vexhalid >= 1 && w->vexhalid <= 254 && w->pixels == nullptr;
}

// ---- The software blit ---------------------------------------------------------------------

int32_t SHAPE_positionx(const SHAPE* s) { return static_cast<int32_t>(s->position << 20) >> 20; }
// The y position is a signed 12-bit field starting at bit 16. Shifting left by 20 drops the bits
// above it, and the arithmetic shift back spreads the sign: a field of 0xFFF gives -1, and the
// range is -2048 to 2047.
int32_t SHAPE_positiony(const SHAPE* s) { return static_cast<int32_t>((s->position >> 16) << 20) >> 20; }

// Clips the shape to the current window, then takes one of three routes. Rows needing no
// conversion go straight to the row routine, rows converted on the fly pass through a stack buffer
// or directly into the window, and shapes with no converter or with rows too wide are converted
// whole and drawn by a second call.
void movdfl(const SHAPE* shape, int32_t x, int32_t y, const GRAPH_BLITMODE* mode) {
    if (SHAPE_depth(shape->type) == 0) {
        SYS_ABORT("movdfl - INVALID SHAPE TYPE ($%02x)\n", shape->type);
        return;
    }
    const WINDOW* w = WINDOW_current();
    if (w->pixels == nullptr) return;
    GRAPH_ROWROUTINE routine = mode->override;
    const int32_t target = mode->target ? mode->target : w->type;
    SHAPE_ROWCONVERT convert = nullptr;
    const int32_t width = shape->width, height = shape->height;
    int32_t srcbits = SHAPE_storagebits(shape->type);
    if (routine == nullptr && shape->type != target) {
        convert = SHAPE_rowconverter(shape, target, mode->conversion != 2);
        // The eight spare pixels leave room for the lead pixels converted ahead of a clipped
        // sub-byte source. The full width counts, not the clipped one: at four bytes a pixel a
        // width of 1592 just fits, as 1600 * 4 = 6400, and 1593 does not.
        int32_t rowbytes = (width + 8) * ((SHAPE_storagebits(target) + 7) / 8);
        if (convert == nullptr || rowbytes > ROWBUFFER) {
            SHAPE* copy = SHAPE_converttype(shape, target, mode->conversion == 1, mode->conversion != 2);
            if (copy == nullptr) return;
            // The second call relies on the copy having the target type, so that it passes over
            // this branch instead of converting again. The copy belongs to this call and is freed
            // once drawn.
            movdfl(copy, x, y, mode);
            MEM_free(copy);
            return;
        }
    }
    if (routine == nullptr) {
        int32_t index = rowindex(w->bits);
        if (index < 0) return;
        routine = mode->rows[index];
    }
    // The drawn part is the overlap of shape and clip, with exclusive right and bottom edges. A 64
    // pixel wide shape at x = -10 in a clip of 0 to 640 gives x0 = 0, x1 = 54, n = 54 and skip =
    // 10.
    const int32_t x0 = std::max(x, w->clipx0), x1 = std::min(x + width, w->clipx1);
    const int32_t y0 = std::max(y, w->clipy0), y1 = std::min(y + height, w->clipy1);
    if (x0 >= x1 || y0 >= y1) return;
    const int32_t n = x1 - x0, skip = x0 - x;
    const int32_t spitch = SHAPE_pitch(shape->type, width);
    // The pixel data follows the SHAPE header directly in memory.
    const auto* source = reinterpret_cast<const uint8_t*>(shape + 1);
    const int32_t dstbytes = w->storagebits / 8;
    // A converter writing straight into the window (copy modes) needs no buffer unless
    // the source packs several pixels into a byte and the first one is not a byte's first.
    const bool straight =
        convert != nullptr && mode->conversion == 2 && (srcbits >= 8 || skip * srcbits % 8 == 0);
    if (convert == nullptr || straight) {
        GRAPH_ROWROUTINE row = convert != nullptr ? convert : routine;
        // When no column is clipped and neither side has padding between rows, the whole block is
        // one run of pixels and a single call covers it. Padding on either side would shift each
        // later row.
        if (n == width && static_cast<int64_t>(spitch) * 8 == static_cast<int64_t>(width) * srcbits &&
            w->pitch == width * dstbytes) {
            row(GRAPH_pixeladdress(x0, y0), source + static_cast<intptr_t>(spitch) * (y0 - y), n * (y1 - y0));
            return;
        }
        for (int32_t r = y0; r < y1; ++r)
            row(GRAPH_pixeladdress(x0, r),
                source + static_cast<intptr_t>(spitch) * (r - y) + (skip * srcbits >> 3), n);
        return;
    }
    alignas(16) uint8_t buffer[ROWBUFFER];
    // Sub-byte sources convert from the byte holding the first pixel.
    const int32_t lead = srcbits < 8 ? skip % (8 / srcbits) : 0;
    const int32_t tbytes = (SHAPE_storagebits(target) + 7) / 8;
    for (int32_t r = y0; r < y1; ++r) {
        // For a 4-bit source with skip 3, lead is 1: conversion starts at byte (3 - 1) * 4 >> 3 =
        // 1 and makes n + 1 pixels, the first of which is passed over when the buffer is read.
        convert(buffer, source + static_cast<intptr_t>(spitch) * (r - y) + ((skip - lead) * srcbits >> 3),
                n + lead);
        // Copy modes get here only when a sub-byte source starts inside a byte. The buffer already
        // holds window pixels, so a plain copy finishes the row.
        if (mode->conversion == 2)
            std::memcpy(GRAPH_pixeladdress(x0, r), buffer + lead * tbytes, static_cast<size_t>(n) * tbytes);
        else
            routine(GRAPH_pixeladdress(x0, r), buffer + lead * tbytes, n);
    }
}

// ---- Display-window path --------------------------------------------------------------------

namespace {

// Built by needchop at the first tiled draw and shared by all of them until GRAPH_dropchop.
TEXTURE_CHOP* chop;
// The vertex colour TEXTURE_drawchop gives its quads. SHAPE_drawalpha changes it for one draw and
// puts it back.
uint32_t modulate = 0xFFFFFFFF;

struct FloatClip {
    float x0, y0, x1, y1;
};

FloatClip floatclip() {
    const WINDOW* w = WINDOW_current();
    return {static_cast<float>(w->clipx0), static_cast<float>(w->clipy0), static_cast<float>(w->clipx1),
            static_cast<float>(w->clipy1)};
}

VEXHAL_VERTEX vertex(float x, float y, uint32_t colour, float u, float v) {
    return {x, y, 0.0f, 1.0f, colour, 0, u, v};
}

// A quad from (x0, y0) to (x1, y1) with texture coordinates u0..u1, v0..v1, clipped to
// the current clip rectangle with the coordinates moved in proportion.
void drawquad(float x0, float y0, float x1, float y1, uint32_t colour, float u0, float v0, float u1,
              float v1) {
    if (x1 <= x0 || y1 <= y0 || VEXHAL_procs.drawquad == nullptr) return;
    FloatClip c = floatclip();
    float cx0 = std::max(x0, c.x0), cx1 = std::min(x1, c.x1);
    float cy0 = std::max(y0, c.y0), cy1 = std::min(y1, c.y1);
    if (cx1 <= cx0 || cy1 <= cy0) return;
    // The slopes come from the unclipped quad, whose sides the first test has shown to be above
    // zero. A quad from x 0 to 100 with u 0 to 1, clipped at x = 25, starts at u = 0.25, so the
    // picture is cut and not squeezed.
    float du = (u1 - u0) / (x1 - x0), dv = (v1 - v0) / (y1 - y0);
    float nu0 = u0 + (cx0 - x0) * du, nu1 = u0 + (cx1 - x0) * du;
    float nv0 = v0 + (cy0 - y0) * dv, nv1 = v0 + (cy1 - y0) * dv;
    VEXHAL_VERTEX a = vertex(cx0, cy0, colour, nu0, nv0), b = vertex(cx1, cy0, colour, nu1, nv0);
    VEXHAL_VERTEX cc = vertex(cx1, cy1, colour, nu1, nv1), d = vertex(cx0, cy1, colour, nu0, nv1);
    VEXHAL_procs.drawquad(&a, &b, &cc, &d);
}

intptr_t getstate(int32_t state) { return VEXHAL_procs.getstate ? VEXHAL_procs.getstate(state) : 0; }
void setstate(int32_t state, intptr_t value) {
    if (VEXHAL_procs.setstate) VEXHAL_procs.setstate(state, value);
}
void settexture(intptr_t handle) {
    if (VEXHAL_procs.settexture) VEXHAL_procs.settexture(static_cast<int32_t>(handle));
}

// The tiled texture in ARGB 8888 when the module keeps it natively, else 4444.
TEXTURE_CHOP* needchop() {
    // Without an about entry no texture is made and null is returned, so a later call can try
    // again once a module is in place.
    if (chop != nullptr || VEXHAL_procs.about == nullptr) return chop;
    const VEXHAL_ABOUT* about = VEXHAL_procs.about();
    int32_t format = TEXTURE_ARGB_4444;
    if (about != nullptr && about->formatlist != nullptr && about->formatcount >= TEXTURE_ARGB_8888 &&
        (about->formatlist[TEXTURE_ARGB_8888] & 3) == 1)
        format = TEXTURE_ARGB_8888;
    chop = TEXTURE_createchop(64, 64, format, 0);
    return chop;
}

// A shape drawn as tiles with the given transparency; the texture and transparency
// states are put back afterwards.
void drawtiles(const SHAPE* shape, int32_t x, int32_t y, int32_t transparency) {
    // Both states are read before anything is drawn, because TEXTURE_drawchop leaves its last tile
    // selected. They are put back even when there is no tile texture and nothing was drawn.
    intptr_t oldtransparency = getstate(STATE_TRANSPARENCY);
    intptr_t oldtexture = getstate(STATE_TEXTURE);
    if (needchop() != nullptr) {
        setstate(STATE_TRANSPARENCY, transparency);
        TEXTURE_drawchop(chop, shape, x, y, shape->width, shape->height);
    }
    setstate(STATE_TRANSPARENCY, oldtransparency);
    settexture(oldtexture);
}

// Prefers SSE, then MMX, then the integer copy, and keeps the answer. The numbers are positions in
// GRAPH_copymodes.
int32_t choosevariant() {
    if (copyvariant < 0) copyvariant = CPU_info.sse ? 4 : CPU_info.mmx ? 3 : 0;
    return copyvariant;
}

}  // namespace

TEXTURE_CHOP* GRAPH_chop() { return chop; }

// Clearing the pointer matters as much as freeing: the next tiled draw sees null and builds a new
// texture.
void GRAPH_dropchop() {
    if (chop != nullptr) TEXTURE_freechop(chop);
    chop = nullptr;
}

// Makes one tile-sized shape as a staging area and two module textures of the same size. Any
// failure returns null, with the shape and record already freed.
TEXTURE_CHOP* TEXTURE_createchop(int32_t width, int32_t height, int32_t format, uint32_t flags) {
    if (VEXHAL_procs.talloc == nullptr) return nullptr;
    int32_t type = SHAPE_typeforformat(format);
    SHAPE* shape =
        type ? SHAPE_create(width, height, type == 0x6D ? 4444 : SHAPE_depth(type), flags) : nullptr;
    if (shape == nullptr) return nullptr;
    // SHAPE_create was given only a depth, so the exact type for the texture format is set
    // afterwards; TEXTURE_drawchop picks its converter by it.
    shape->type = static_cast<uint8_t>(type);
    auto* record = static_cast<TEXTURE_CHOP*>(MEM_alloc("CHOP texes", sizeof(TEXTURE_CHOP), flags));
    if (record == nullptr) {
        MEM_free(shape);
        return nullptr;
    }
    record->shape = shape;
    record->next = 0;
    for (int32_t& h : record->handles) h = VEXHAL_procs.talloc(width, height, format, 0, 0);
    // A zero handle counts as failure, and one working texture is not enough since drawing
    // alternates between the two.
    if (record->handles[0] == 0 || record->handles[1] == 0) {
        TEXTURE_freechop(record);
        return nullptr;
    }
    return record;
}

void TEXTURE_freechop(TEXTURE_CHOP* record) {
    if (record == nullptr) return;
    if (record->shape != nullptr) MEM_free(record->shape);
    MEM_free(record);
}

// Cuts the shape into pieces no larger than the tile, converts each into the tile shape, uploads
// it and draws it as a quad, stretched so the whole shape covers width by height. Returns 0
// without drawing when the shape is empty or has no converter.
int32_t TEXTURE_drawchop(TEXTURE_CHOP* record, const SHAPE* shape, int32_t x, int32_t y, int32_t width,
                         int32_t height) {
    SHAPE* tile = record->shape;
    SHAPE_ROWCONVERT convert = SHAPE_rowconverter(shape, tile->type, 1);
    if (convert == nullptr || shape->width == 0 || shape->height == 0) return 0;
    const int32_t tw = tile->width, th = tile->height;
    const int32_t sw = shape->width, sh = shape->height;
    const int32_t spitch = SHAPE_pitch(shape->type, sw), tpitch = SHAPE_pitch(tile->type, tw);
    const int32_t srcbits = SHAPE_storagebits(shape->type);
    const auto* source = reinterpret_cast<const uint8_t*>(shape + 1);
    auto* pixels = reinterpret_cast<uint8_t*>(tile + 1);
    const float fx = static_cast<float>(width) / static_cast<float>(sw);
    const float fy = static_cast<float>(height) / static_cast<float>(sh);
    for (int32_t top = 0; top < sh; top += th) {
        int32_t rows = std::min(th, sh - top);
        for (int32_t left = 0; left < sw; left += tw) {
            // The last column may be narrower: a shape 100 wide with 64 wide tiles gives 64 and
            // then 36, and the second quad ends at u = 36 / 64 = 0.5625, so old pixels in the rest
            // of the tile aren't shown.
            int32_t cols = std::min(tw, sw - left);
            for (int32_t r = 0; r < rows; ++r)
                convert(pixels + static_cast<intptr_t>(tpitch) * r,
                        source + static_cast<intptr_t>(spitch) * (top + r) +
                            (static_cast<int64_t>(left) * srcbits >> 3),
                        cols);
            int32_t handle = record->handles[record->next];
            VEXHAL_procs.tupdate(handle, pixels, nullptr);
            VEXHAL_procs.settexture(handle);
            // The right edge is worked out from left + cols, the very value the next tile uses as
            // its left, so scaled neighbours meet without gaps from rounding.
            drawquad(static_cast<float>(x) + static_cast<float>(left) * fx,
                     static_cast<float>(y) + static_cast<float>(top) * fy,
                     static_cast<float>(x) + static_cast<float>(left + cols) * fx,
                     static_cast<float>(y) + static_cast<float>(top + rows) * fy, modulate, 0.0f, 0.0f,
                     static_cast<float>(cols) / static_cast<float>(tw),
                     static_cast<float>(rows) / static_cast<float>(th));
            // Switches to the other texture, so the next upload doesn't overwrite the one just
            // handed to the module for drawing.
            record->next ^= 1;
        }
    }
    return 1;
}

// ---- Shape draws ---------------------------------------------------------------------------

int32_t SHAPE_copyvariant() { return copyvariant; }

void SHAPE_draw(const SHAPE* shape, int32_t x, int32_t y) {
    if (GRAPH_isdisplaywindow()) {
        drawtiles(shape, x, y, 0);
        return;
    }
    int32_t variant = choosevariant();
    movdfl(shape, x, y, &GRAPH_copymodes[variant]);
    if (variant == 3) GRAPH_emms();
}

void SHAPE_drawat(const SHAPE* s) { SHAPE_draw(s, SHAPE_positionx(s), SHAPE_positiony(s)); }
void SHAPE_drawcentred(const SHAPE* s, int32_t x, int32_t y) {
    SHAPE_draw(s, x - s->centrex, y - s->centrey);
}
void SHAPE_drawxy(const SHAPE* s, int32_t x, int32_t y) { SHAPE_draw(s, x, y); }

namespace {

// An 8-bit shape going into a 16-bit window can map each index through a 256-entry table, which
// spares converting every pixel to ARGB. Type 0x6D is kept out because the table rows write 565
// pixels.
bool indexinto16(const SHAPE* shape) {
    return SHAPE_depth(shape->type) == 8 && WINDOW_current()->bits == 16 && WINDOW_current()->type != 0x6D;
}

}  // namespace

void SHAPE_drawblend(const SHAPE* shape, int32_t x, int32_t y) {
    if (GRAPH_isdisplaywindow()) {
        drawtiles(shape, x, y, 2);
        return;
    }
    if (indexinto16(shape)) {
        uint32_t buffer[256];
        // The table is read through the returned pointer, not assumed to be in buffer. It goes
        // into the shared overridetable, so it has to be filled before each blit and two such
        // draws must not overlap.
        std::memcpy(overridetable, getclut16aptr(shape, buffer), sizeof overridetable);
        movdfl(shape, x, y, &blendindexmode);
        return;
    }
    movdfl(shape, x, y, &GRAPH_blendmode);
}

void SHAPE_drawblendat(const SHAPE* s) { SHAPE_drawblend(s, SHAPE_positionx(s), SHAPE_positiony(s)); }
void SHAPE_drawblendcentred(const SHAPE* s, int32_t x, int32_t y) {
    SHAPE_drawblend(s, x - s->centrex, y - s->centrey);
}

void SHAPE_drawalpha(const SHAPE* shape, int32_t x, int32_t y, int32_t fade) {
    fade = std::min(std::max(fade, 0), 255);
    if (GRAPH_isdisplaywindow()) {
        uint32_t saved = modulate;
        // The module path fades through the vertex alpha with white as colour, so the software
        // fade table isn't touched.
        modulate = static_cast<uint32_t>(fade) << 24 | 0xFFFFFF;
        drawtiles(shape, x, y, 2);
        modulate = saved;
        return;
    }
    setfade(fade);
    if (indexinto16(shape)) {
        uint32_t buffer[256];
        const uint32_t* palette = getclutptr(shape, buffer);
        // At fade 255 the palette is used as it is, because the fade table would lower each
        // nonzero channel by one.
        for (int32_t i = 0; i < 256; ++i) overridetable[i] = fade < 255 ? faded(palette[i]) : palette[i];
        movdfl(shape, x, y, &alphaindexmode);
        return;
    }
    movdfl(shape, x, y, &GRAPH_alphamode);
}

void SHAPE_drawalphaat(const SHAPE* s, int32_t fade) {
    SHAPE_drawalpha(s, SHAPE_positionx(s), SHAPE_positiony(s), fade);
}
void SHAPE_drawalphacentred(const SHAPE* s, int32_t x, int32_t y, int32_t fade) {
    SHAPE_drawalpha(s, x - s->centrex, y - s->centrey, fade);
}

// The key is index 0 for 4-bit shapes and 255 for the rest. Its palette entry is set to 0 for the
// length of the draw, so that conversions using PALETTE_main see the key as transparent, and is
// restored on each path.
void SHAPE_drawkey(const SHAPE* shape, int32_t x, int32_t y) {
    const int32_t key = SHAPE_depth(shape->type) == 4 ? 0 : 255;
    const uint32_t saved = PALETTE_main[key];
    if (GRAPH_isdisplaywindow()) {
        intptr_t chroma = getstate(STATE_CHROMACOLOUR);
        // The chroma colour takes the entry's original value, which is why it was saved before the
        // entry is cleared.
        setstate(STATE_CHROMACOLOUR, saved);
        PALETTE_main[key] = 0;
        drawtiles(shape, x, y, 1);
        setstate(STATE_CHROMACOLOUR, chroma);
    } else if (indexinto16(shape)) {
        PALETTE_main[key] = 0;
        uint32_t buffer[256];
        std::memcpy(overridetable, getclut16aptr(shape, buffer), sizeof overridetable);
        movdfl(shape, x, y, &keyindexmode);
    } else {
        PALETTE_main[key] = 0;
        movdfl(shape, x, y, &GRAPH_keymode);
    }
    PALETTE_main[key] = saved;
}

void SHAPE_drawkeyat(const SHAPE* s) { SHAPE_drawkey(s, SHAPE_positionx(s), SHAPE_positiony(s)); }
void SHAPE_drawkeycentred(const SHAPE* s, int32_t x, int32_t y) {
    SHAPE_drawkey(s, x - s->centrex, y - s->centrey);
}
void SHAPE_drawkeyxy(const SHAPE* s, int32_t x, int32_t y) { SHAPE_drawkey(s, x, y); }

// ---- Primitives ---------------------------------------------------------------------------

namespace {

enum : int32_t { LEFT = 1, RIGHT = 2, TOP = 4, BOTTOM = 8 };

// All four edges are inclusive here, so callers with an exclusive clip pass its right and bottom
// less one. A result of 0 means the point is inside.
int32_t outcode(int32_t x, int32_t y, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return (x < x0 ? LEFT : 0) | (x > x1 ? RIGHT : 0) | (y < y0 ? TOP : 0) | (y > y1 ? BOTTOM : 0);
}

}  // namespace

// Moves each outside end to a clip edge, one edge per pass, until both are inside. The caller's
// values change only when 1 is returned.
int32_t GRAPH_clipline(int32_t* px0, int32_t* py0, int32_t* px1, int32_t* py1) {
    const WINDOW* w = WINDOW_current();
    const int32_t cx0 = w->clipx0, cy0 = w->clipy0, cx1 = w->clipx1 - 1, cy1 = w->clipy1 - 1;
    // Kept in 64 bits because the slope formulas multiply two differences, which can pass the
    // 32-bit range.
    int64_t x0 = *px0, y0 = *py0, x1 = *px1, y1 = *py1;
    for (int pass = 0; pass < 4; ++pass) {
        int32_t c0 = outcode(static_cast<int32_t>(x0), static_cast<int32_t>(y0), cx0, cy0, cx1, cy1);
        int32_t c1 = outcode(static_cast<int32_t>(x1), static_cast<int32_t>(y1), cx0, cy0, cx1, cy1);
        if ((c0 | c1) == 0) break;
        // Both ends lie beyond the same edge, so no part can show. Past this test the two ends
        // differ in the axis being cut, which keeps the divisions below from dividing by zero.
        if (c0 & c1) return 0;
        bool first = c0 != 0;
        int32_t c = first ? c0 : c1;
        int64_t x, y;
        // A line from (-10, 0) to (10, 20) cut at x = 0 gets y = 0 + 20 * 10 / 20 = 10.
        if (c & LEFT) {
            x = cx0;
            y = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        } else if (c & RIGHT) {
            x = cx1;
            y = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        } else if (c & TOP) {
            y = cy0;
            x = x0 + (x1 - x0) * (y - y0) / (y1 - y0);
        } else {
            y = cy1;
            x = x0 + (x1 - x0) * (y - y0) / (y1 - y0);
        }
        if (first) {
            x0 = x;
            y0 = y;
        } else {
            x1 = x;
            y1 = y;
        }
    }
    // Integer rounding can leave an end just outside after the last pass; such a line is treated
    // as a miss, so GRAPH_line never plots outside the clip.
    if (outcode(static_cast<int32_t>(x0), static_cast<int32_t>(y0), cx0, cy0, cx1, cy1) ||
        outcode(static_cast<int32_t>(x1), static_cast<int32_t>(y1), cx0, cy0, cx1, cy1))
        return 0;
    *px0 = static_cast<int32_t>(x0);
    *py0 = static_cast<int32_t>(y0);
    *px1 = static_cast<int32_t>(x1);
    *py1 = static_cast<int32_t>(y1);
    return 1;
}

void GRAPH_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    if (GRAPH_isdisplaywindow()) {
        intptr_t texture = getstate(STATE_TEXTURE), cull = getstate(STATE_CULL);
        // Lines are drawn with texture and culling off, and both states are put back so later
        // draws see what they had set.
        settexture(0);
        setstate(STATE_CULL, 0);
        GRAPH_drawlinef(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                        static_cast<float>(y1), colour);
        setstate(STATE_CULL, cull);
        settexture(texture);
        return;
    }
    if (!GRAPH_clipline(&x0, &y0, &x1, &y1)) return;
    int32_t dx = x1 - x0, dy = y1 - y0;
    int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    int32_t x = x0, y = y0;
    // Steps along the longer axis and moves the other when the error turns positive. The end point
    // is left out: (0, 0) to (4, 2) plots (0, 0), (1, 0), (2, 1) and (3, 1), and a line of no
    // length plots nothing.
    if (dx >= dy) {
        int32_t error = 2 * dy - dx;
        for (; x != x1; x += sx) {
            GRAPH_putpixel(x, y, colour);
            if (error > 0) {
                y += sy;
                error -= 2 * dx;
            }
            error += 2 * dy;
        }
    } else {
        int32_t error = 2 * dx - dy;
        for (; y != y1; y += sy) {
            GRAPH_putpixel(x, y, colour);
            if (error > 0) {
                x += sx;
                error -= 2 * dy;
            }
            error += 2 * dx;
        }
    }
}

void GRAPH_plotargb(int32_t x, int32_t y, uint32_t c) {
    const WINDOW* w = WINDOW_current();
    if (x < w->clipx0 || x >= w->clipx1 || y < w->clipy0 || y >= w->clipy1) return;
    // This type has a direct 565 blend, with its own cutoffs for faint and nearly opaque colours;
    // the other types go through the general path below.
    if (w->type == 0x78 && w->pixels != nullptr) {
        GRAPH_blend565(reinterpret_cast<uint16_t*>(GRAPH_pixeladdress(x, y)), c);
        return;
    }
    uint32_t a = c >> 24;
    if (a == 255) {
        GRAPH_putpixel(x, y, GRAPH_pixelfromargb(c));
        return;
    }
    if (a == 0) return;
    uint32_t d = GRAPH_argbfrompixel(GRAPH_getpixel(x, y));
    uint32_t da = d >> 24;
    uint32_t out = c;
    if (da != 0) {
        // The colour is premultiplied, so only the window's share is scaled, with 32768 added to
        // round it. With a 128, a source channel of 100 and a window channel of 200, keep is 32768
        // and the result is 100 + 100 = 200. A window pixel of alpha 0 takes the colour unchanged.
        uint32_t keep = 65536 - a * 256;
        out = 0;
        for (int shift = 0; shift < 24; shift += 8)
            out |= cap(channel(c, shift) + (channel(d, shift) * keep + 32768) / 65536) << shift;
        out |= (255 - (255 - da) * (255 - a) / 255) << 24;
    }
    GRAPH_putpixel(x, y, GRAPH_pixelfromargb(out));
}

void GRAPH_plotargbx(int32_t x, int32_t y, uint32_t argb) { GRAPH_plotargb(x, y, argb); }

void GRAPH_drawrectf(float x, float y, float width, float height, uint32_t colour) {
    if (width <= 0.0f || height <= 0.0f) return;
    drawquad(x, y, x + width, y + height, colour, 0.0f, 0.0f, 1.0f, 1.0f);
}

// x1 and y1 are part of the box. The sides start below the top row and stop above the bottom one,
// so no corner is blended twice: a box from (0, 0) to (9, 9) has rows 10 wide and sides 8 high. At
// two rows high the sides have no height and GRAPH_drawrectf drops them.
void GRAPH_drawboxf(float x0, float y0, float x1, float y1, uint32_t colour) {
    GRAPH_drawrectf(x0, y0, x1 - x0 + 1.0f, 1.0f, colour);
    GRAPH_drawrectf(x0, y1, x1 - x0 + 1.0f, 1.0f, colour);
    GRAPH_drawrectf(x0, y0 + 1.0f, 1.0f, y1 - y0 - 1.0f, colour);
    GRAPH_drawrectf(x1, y0 + 1.0f, 1.0f, y1 - y0 - 1.0f, colour);
}

void GRAPH_drawpointf(float x, float y, uint32_t colour) { GRAPH_drawrectf(x, y, 1.0f, 1.0f, colour); }

namespace {

// Moves (x0, y0) along the line to the clip edges; false when the line misses them.
bool clipend(float& x0, float& y0, float x1, float y1, const FloatClip& c) {
    // Each pass corrects one edge, and the move may carry the point over another, hence the
    // repeats. Returning when the far end is beyond the same edge also keeps the divisor from
    // being zero.
    for (int pass = 0; pass < 4; ++pass) {
        if (x0 < c.x0) {
            if (x1 < c.x0) return false;
            y0 += (y1 - y0) * (c.x0 - x0) / (x1 - x0);
            x0 = c.x0;
        } else if (x0 > c.x1) {
            if (x1 > c.x1) return false;
            y0 += (y1 - y0) * (c.x1 - x0) / (x1 - x0);
            x0 = c.x1;
        } else if (y0 < c.y0) {
            if (y1 < c.y0) return false;
            x0 += (x1 - x0) * (c.y0 - y0) / (y1 - y0);
            y0 = c.y0;
        } else if (y0 > c.y1) {
            if (y1 > c.y1) return false;
            x0 += (x1 - x0) * (c.y1 - y0) / (y1 - y0);
            y0 = c.y1;
        } else {
            return true;
        }
    }
    // Reached when the last pass still moved the point, so its place is tested once more, as
    // rounding may have left it outside.
    return x0 >= c.x0 && x0 <= c.x1 && y0 >= c.y0 && y0 <= c.y1;
}

}  // namespace

void GRAPH_drawlinef(float x0, float y0, float x1, float y1, uint32_t colour) {
    FloatClip c = floatclip();
    // The second call swaps the ends and works from the already moved first end. If the first
    // misses, the second isn't tried.
    if (!clipend(x0, y0, x1, y1, c) || !clipend(x1, y1, x0, y0, c)) return;
    // A line that only touches a corner of the clip can shrink to one point, and nothing is drawn
    // for it.
    if (x0 == x1 && y0 == y1) return;
    if (VEXHAL_procs.drawline == nullptr) return;
    VEXHAL_VERTEX a = vertex(x0, y0, colour, 0.0f, 0.0f), b = vertex(x1, y1, colour, 0.0f, 0.0f);
    VEXHAL_procs.drawline(&a, &b);
}
