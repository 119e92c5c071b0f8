// Nearest-neighbour scaling: a column map built once per draw, then one span call per
// destination row.
#include "tolm/pc/scale.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tolm/cmn/createw.h"
#include "tolm/cmn/depthconv.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/cpu.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/palette.h"

// Colours for the 8-to-16-bit spans, indexed by source pixel. drawscaled refills it for each such
// draw; a direct caller of GRAPH_span8to16 must fill it first.
uint16_t GRAPH_span16palette[256];

namespace {

// Both are borrowed pointers set by GRAPH_setspan; what they point to must stay alive until the
// last span call.
const uint8_t* spanbase;
const int32_t* spanmap;
// Holds a source column for each visible destination column, so the clip rectangle may be at most
// WINDOW_MAXWIDTH wide.
int32_t columnmap[WINDOW_MAXWIDTH];

uint8_t* destination(intptr_t offset) { return static_cast<uint8_t*>(WINDOW_current()->pixels) + offset; }

// dest is a byte offset from the window's first pixel and source one from spanbase, while the map
// counts in pixels and is scaled by BYTES here. With KEY, 0xFF is skipped at one byte a pixel, and
// 0 at the wider sizes.
template <int32_t BYTES, bool KEY>
void spanof(intptr_t dest, intptr_t source, int32_t count) {
    uint8_t* d = destination(dest);
    const uint8_t* s = spanbase + source;
    for (int32_t i = 0; i < count; ++i, d += BYTES) {
        const uint8_t* p = s + static_cast<intptr_t>(spanmap[i]) * BYTES;
        if constexpr (BYTES == 1) {
            if (!KEY || *p != 0xFF) *d = *p;
        } else if constexpr (BYTES == 2) {
            uint32_t v = PIXEL_load16(p);
            if (!KEY || v != 0) PIXEL_store16(d, v);
        } else if constexpr (BYTES == 3) {
            if (!KEY || (p[0] | p[1] | p[2])) std::memcpy(d, p, 3);
        } else {
            uint32_t v = PIXEL_load32(p);
            if (!KEY || v != 0) PIXEL_store32(d, v);
        }
    }
}

template <bool KEY>
void spanbydepth(intptr_t dest, intptr_t source, int32_t count) {
    const int32_t bits = WINDOW_current()->bits;
    if (bits <= 8)
        spanof<1, KEY>(dest, source, count);
    else if (bits <= 16)
        spanof<2, KEY>(dest, source, count);
    else if (bits == 24)
        spanof<3, KEY>(dest, source, count);
    else
        spanof<4, KEY>(dest, source, count);
}

// 8-bit pixels gathered into one store of UNIT bytes.
template <typename UNIT>
void gathered(intptr_t dest, intptr_t source, int32_t count) {
    // Gathering suits one byte per pixel, so deeper windows take the plain copy; choosespan can
    // therefore pick this routine without looking at the depth.
    if (WINDOW_current()->bits > 8) {
        spanbydepth<false>(dest, source, count);
        return;
    }
    uint8_t* d = destination(dest);
    const uint8_t* s = spanbase + source;
    int32_t i = 0;
    // Whole units first: with 8-byte units a count of 11 makes one store and leaves 3 pixels to
    // the loop below.
    for (; i + static_cast<int32_t>(sizeof(UNIT)) <= count; i += sizeof(UNIT)) {
        UNIT unit = 0;
        // Cast before the shift, as a byte promoted to int could not be shifted by 32 or more. The
        // first pixel lands in the lowest byte, which is first in memory on a little-endian
        // processor.
        for (size_t k = 0; k < sizeof(UNIT); ++k) unit |= static_cast<UNIT>(s[spanmap[i + k]]) << (8 * k);
        std::memcpy(d + i, &unit, sizeof unit);
    }
    for (; i < count; ++i) d[i] = s[spanmap[i]];
}

template <bool KEY>
void span8to16(intptr_t dest, intptr_t source, int32_t count) {
    uint8_t* d = destination(dest);
    const uint8_t* s = spanbase + source;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t index = s[spanmap[i]];
        // The key is tested on the index, not on the colour it maps to, so an entry whose colour
        // is 0 is still drawn.
        if (!KEY || index != 0xFF) PIXEL_store16(d + 2 * i, GRAPH_span16palette[index]);
    }
}

// The palette of an 8-bit shape drawn into a 15 or 16-bit window.
void setspanpalette(const SHAPE* shape, const WINDOW* w) {
    if (w->type == 0x6D) {
        uint32_t buffer[256];
        const uint32_t* argb = getclutptr(shape, buffer);
        for (int32_t i = 0; i < 256; ++i)
            GRAPH_span16palette[i] = static_cast<uint16_t>(GRAPH_argbto4444(argb[i]));
        return;
    }
    uint16_t buffer[256];
    const uint16_t* table = getclut16ptr(shape, buffer);
    for (int32_t i = 0; i < 256; ++i)
        GRAPH_span16palette[i] = w->bits == 15 ? PIXEL_565to1555(table[i], true) : table[i];
}

// Samples at the centre of each destination pixel. Source 100 onto size 200 gives step 0.5 and
// start 0.25, reading 0, 0, 1, 1; size -200 starts at 99.75 and steps back, reading 99, 99, 98.
// size must not be 0, as it divides.
bool axis(int32_t at, int32_t size, int32_t source, int32_t clip0, int32_t clip1, GRAPH_AXIS* a) {
    a->step = (static_cast<int64_t>(source) << 16) / size;
    a->start = size < 0 ? (static_cast<int64_t>(source) << 16) + a->step / 2 : a->step / 2;
    a->at = at;
    a->count = std::abs(size);
    return GRAPH_clipaxis(a, clip0, clip1);
}

// A sample position held inside the source (steps finer than 1/32768 could leave it).
int32_t inside(int64_t position, int32_t size) {
    return static_cast<int32_t>(std::clamp<int64_t>(position >> 16, 0, size - 1));
}

GRAPH_SPAN choosespan(bool key, bool via16) {
    if (key) return via16 ? GRAPH_span8to16key : GRAPH_spankey;
    if (via16) return GRAPH_span8to16;
    if (CPU_info.family >= 6) return CPU_info.mmx ? GRAPH_spancopy8 : GRAPH_spancopy4;
    return GRAPH_spancopy;
}

void drawscaled(const SHAPE* shape, int32_t x, int32_t y, int32_t width, int32_t height, bool key) {
    const WINDOW* w = WINDOW_current();
    if (width == 0 || height == 0 || w->pixels == nullptr || shape->width == 0 || shape->height == 0) return;
    GRAPH_AXIS ax, ay;
    if (!axis(x, width, shape->width, w->clipx0, w->clipx1, &ax) ||
        !axis(y, height, shape->height, w->clipy0, w->clipy1, &ay))
        return;
    const bool via16 = shape->type == 0x7B && (w->bits == 15 || w->bits == 16);
    SHAPE* copy = nullptr;
    if (via16) {
        setspanpalette(shape, w);
    } else if (shape->type != w->type) {
        // shape is pointed at the copy, so what follows reads converted pixels; the copy is freed
        // at the end.
        copy = SHAPE_converttype(shape, w->type, 0, key ? 1 : 0);
        if (copy == nullptr) return;
        shape = copy;
    }
    const int32_t sw = shape->width, sh = shape->height;
    for (int32_t i = 0; i < ax.count; ++i) columnmap[i] = inside(ax.start + ax.step * i, sw);
    // Pixels start directly after the SHAPE header. Set after any conversion, as the address must
    // be that of the copy.
    GRAPH_setspan(reinterpret_cast<const uint8_t*>(shape + 1), columnmap);
    const GRAPH_SPAN span = choosespan(key, via16);
    const int32_t pitch = SHAPE_pitch(shape->type, sw);
    // Rows are sampled like columns, but one at a time: the row number held inside the source
    // times pitch gives the span's byte offset.
    int64_t v = ay.start;
    for (int32_t r = 0; r < ay.count; ++r, v += ay.step)
        span(GRAPH_pixeloffset(ax.at, ay.at + r), static_cast<intptr_t>(inside(v, sh)) * pitch, ax.count);
    // MMX shares registers with x87 floating point, so the state is cleared before other code
    // computes with floats.
    if (CPU_info.mmx) GRAPH_emms();
    if (copy != nullptr) MEM_free(copy);
}

// Where the top-left goes for the scaled centre to land on (x, y).
int32_t centred(int32_t at, int32_t centre, int32_t size, int32_t source) {
    if (source == 0) return at;
    const int64_t from = size < 0 ? source - centre : centre;
    // Adding source before dividing by 2 * source rounds to the nearest pixel. Centre 10 of 100 at
    // size 50 gives 1100 / 200 = 5, so the corner goes 5 before at; at size -50 the mirrored
    // centre is 90 and gives 45.
    const int64_t scaled = (2 * from * std::abs(size) + source) / (2 * source);
    return static_cast<int32_t>(at - scaled);
}

}  // namespace

bool GRAPH_clipaxis(GRAPH_AXIS* a, int32_t clip0, int32_t clip1) {
    if (a->at >= clip1 || int64_t{a->at} + a->count <= clip0) return false;
    // Skipped pixels still advance the sample, so clipping does not shift the picture. at -10 with
    // count 50 against 0..30 moves start by 10 steps, leaves 40, and is then cut to 30.
    if (a->at < clip0) {
        a->start += a->step * (clip0 - a->at);
        a->count -= clip0 - a->at;
        a->at = clip0;
    }
    a->count = static_cast<int32_t>(std::min<int64_t>(a->count, int64_t{clip1} - a->at));
    return a->count > 0;
}

void GRAPH_setspan(const uint8_t* rowbase, const int32_t* map) {
    spanbase = rowbase;
    spanmap = map;
}

// Each entry is a pixel offset, row * stride + column. With stride 256, u 3.5 and v 2 give 515,
// found by shift since 256 is a power of two.
void GRAPH_buildspanmap(int32_t* map, int32_t u, int32_t v, int32_t du, int32_t dv, int32_t stride,
                        int32_t count) {
    const bool power = stride > 0 && (stride & (stride - 1)) == 0;
    const int32_t shift = power ? __builtin_ctz(static_cast<uint32_t>(stride)) : 0;
    auto entry = [&](int32_t uu, int32_t vv) {
        return power ? ((vv >> 16) << shift) + (uu >> 16) : (vv >> 16) * stride + (uu >> 16);
    };
    int32_t i = 0;
    for (; i + 1 < count; i += 2) {
        map[i] = entry(u, v);
        map[i + 1] = entry(u + du, v + dv);
        u += 2 * du;
        v += 2 * dv;
    }
    if (i < count) map[i] = entry(u, v);
}

void GRAPH_spancopy(intptr_t dest, intptr_t source, int32_t count) {
    spanbydepth<false>(dest, source, count);
}
void GRAPH_spankey(intptr_t dest, intptr_t source, int32_t count) { spanbydepth<true>(dest, source, count); }
void GRAPH_span8to16(intptr_t dest, intptr_t source, int32_t count) { span8to16<false>(dest, source, count); }
void GRAPH_span8to16key(intptr_t dest, intptr_t source, int32_t count) {
    span8to16<true>(dest, source, count);
}
void GRAPH_spancopy4(intptr_t dest, intptr_t source, int32_t count) {
    gathered<uint32_t>(dest, source, count);
}
void GRAPH_spancopy8(intptr_t dest, intptr_t source, int32_t count) {
    gathered<uint64_t>(dest, source, count);
}

void SHAPE_drawscaled(const SHAPE* s, int32_t x, int32_t y, int32_t width, int32_t height) {
    drawscaled(s, x, y, width, height, false);
}
void SHAPE_drawscaledkey(const SHAPE* s, int32_t x, int32_t y, int32_t width, int32_t height) {
    drawscaled(s, x, y, width, height, true);
}
// width and height pass on with their sign, so centred and drawscaled mirror alike.
void SHAPE_drawscaledcentred(const SHAPE* s, int32_t x, int32_t y, int32_t width, int32_t height) {
    drawscaled(s, centred(x, s->centrex, width, s->width), centred(y, s->centrey, height, s->height), width,
               height, false);
}
void SHAPE_drawscaledkeycentred(const SHAPE* s, int32_t x, int32_t y, int32_t width, int32_t height) {
    drawscaled(s, centred(x, s->centrex, width, s->width), centred(y, s->centrey, height, s->height), width,
               height, true);
}
void SHAPE_drawscaledat(const SHAPE* s, int32_t width, int32_t height) {
    drawscaled(s, SHAPE_positionx(s), SHAPE_positiony(s), width, height, false);
}
void SHAPE_drawscaledkeyat(const SHAPE* s, int32_t width, int32_t height) {
    drawscaled(s, SHAPE_positionx(s), SHAPE_positiony(s), width, height, true);
}

// From here on the size comes first; each of these reorders its arguments for the matching
// drawscaled form.
void SHAPE_drawsized(int32_t width, int32_t height, const SHAPE* s, int32_t x, int32_t y) {
    SHAPE_drawscaled(s, x, y, width, height);
}
void SHAPE_drawsizedkey(int32_t width, int32_t height, const SHAPE* s, int32_t x, int32_t y) {
    SHAPE_drawscaledkey(s, x, y, width, height);
}
void SHAPE_drawsizedcentred(int32_t width, int32_t height, const SHAPE* s, int32_t x, int32_t y) {
    SHAPE_drawscaledcentred(s, x, y, width, height);
}
void SHAPE_drawsizedkeycentred(int32_t width, int32_t height, const SHAPE* s, int32_t x, int32_t y) {
    SHAPE_drawscaledkeycentred(s, x, y, width, height);
}
void SHAPE_drawsizedat(int32_t width, int32_t height, const SHAPE* s) {
    SHAPE_drawscaledat(s, width, height);
}
void SHAPE_drawsizedkeyat(int32_t width, int32_t height, const SHAPE* s) {
    SHAPE_drawscaledkeyat(s, width, height);
}
