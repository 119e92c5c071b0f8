// Flat polygons: a triangle fan through the render module on a page that is only
// selected, scan-converted into the window's pixels everywhere else.
#include <array>
#include <cstring>

#include "tolm/cmn/mem.h"
#include "tolm/pc/cpu.h"
#include "tolm/pc/palette.h"
#include "tolm/pc/polyscan.h"
#include "tolm/pc/set3d.h"

namespace {

// ---- Half-bright table of the default palette ----------------------------------------------
// The default palette: a 6 x 6 x 6 colour cube, then a grey ramp.
constexpr uint32_t defaultcolour(int32_t i) {
    // Channels step by 51, so six levels span 0 to 255. Index 37 gives red 51, green 0, blue 51,
    // and index 215 gives white.
    if (i < 216) {
        uint32_t r = static_cast<uint32_t>(i / 36) * 51, g = static_cast<uint32_t>(i / 6 % 6) * 51,
                 b = static_cast<uint32_t>(i % 6) * 51;
        return 0xFF000000u | r << 16 | g << 8 | b;
    }
    // The 40 greys run from 0 at index 216 to 255 at index 255, since 39 * 255 / 39 is 255.
    uint32_t grey = static_cast<uint32_t>(i - 216) * 255 / 39;
    return 0xFF000000u | grey << 16 | grey << 8 | grey;
}

// Index of the usable entry (0..253) nearest the colour; ties keep the lower index.
constexpr uint8_t nearestdefault(uint32_t c) {
    int32_t best = 1 << 30, found = 0;
    for (int32_t i = 0; i < 254; ++i) {
        uint32_t e = defaultcolour(i);
        int32_t dr = static_cast<int32_t>(c >> 16 & 0xFF) - static_cast<int32_t>(e >> 16 & 0xFF);
        int32_t dg = static_cast<int32_t>(c >> 8 & 0xFF) - static_cast<int32_t>(e >> 8 & 0xFF);
        int32_t db = static_cast<int32_t>(c & 0xFF) - static_cast<int32_t>(e & 0xFF);
        int32_t d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return static_cast<uint8_t>(found);
}

constexpr std::array<uint8_t, 256> defaulthalves() {
    std::array<uint8_t, 256> t{};
    // The mask drops the bit each channel passes down to the one below. White halves to 127 per
    // channel; greys 124 (index 235) and 130 (index 236) are equally near, and the lower index 235
    // wins.
    for (int32_t i = 0; i < 256; ++i) t[i] = nearestdefault(defaultcolour(i) >> 1 & 0x7F7F7F);
    return t;
}

// ---- Software spans ---------------------------------------------------------------------------
uint32_t fillcolour;

// Repeats the pixel through 32 bits so that one pattern serves fillspan at each of these depths:
// 0x5A at 8 bits becomes 0x5A5A5A5A.
uint32_t replicate(uint32_t colour, int32_t storagebits) {
    switch (storagebits) {
    case 8: return (colour & 0xFF) * 0x01010101u;
    case 16: return (colour & 0xFFFF) * 0x00010001u;
    case 32: return colour;
    default: return fillcolour;
    }
}

// count is in pixels and the fill length in bytes: 10 pixels at 16 bits fill 20 bytes. fillcolour
// must already hold the pattern for this depth.
void fillspan(uint8_t* at, int32_t count, int32_t storagebits) {
    if (storagebits == 8 || storagebits == 16 || storagebits == 32)
        MEM_fillpattern(at, fillcolour, static_cast<size_t>(count) * (storagebits / 8));
}

// Halves the channels together in one shift; MASK clears the bits that slide from one channel into
// the top of the next. At 16 bits 0xFFFF becomes 0x7FFF, then 0x7BEF: red 15, green 31, blue 15.
template <typename T, uint32_t MASK>
void halverun(uint8_t* at, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        T p;
        std::memcpy(&p, at + i * sizeof(T), sizeof(T));
        p = static_cast<T>((p >> 1) & MASK);
        std::memcpy(at + i * sizeof(T), &p, sizeof(T));
    }
}

void halvespan(uint8_t* at, int32_t count, int32_t bits) {
    switch (bits) {
    case 8:
        // An 8-bit pixel is a palette index, so halving the number itself would not darken it; the
        // table names the replacement index.
        for (int32_t i = 0; i < count; ++i) at[i] = GRAPH_halftable[at[i]];
        break;
    case 15: halverun<uint16_t, 0x3DEF>(at, count); break;
    case 16: halverun<uint16_t, 0x7BEF>(at, count); break;
    case 32: halverun<uint32_t, 0x7F7F7F7F>(at, count); break;
    default: break;
    }
}

int32_t drawsoftware(uint32_t colour, int32_t count, const POLY_POINT* points, int32_t wind, int32_t mode) {
    using namespace polyscan;
    const WINDOW* w = WINDOW_current();
    // Set before the scan, because fillspan reads the pattern from this shared variable rather
    // than taking it as an argument.
    fillcolour = replicate(colour, w->storagebits);
    Vertex in[POLY_BUFFERPOINTS];
    for (int32_t i = 0; i < count; ++i) in[i] = {points[i].x, points[i].y, 0, 0};
    int32_t n = 0;
    Edge* e = nullptr;
    // A wind of 0 comes back as the orientation found, and scan needs that value to tell the left
    // chain from the right.
    const Vertex* p = prepare(in, count, w, false, &wind, &n, &e);
    if (p == nullptr) return 0;
    auto* base = static_cast<uint8_t*>(w->pixels);
    const int32_t shift = w->shift, bits = w->bits, storage = w->storagebits;
    return scan<false>(p, n, e, wind, [&](int32_t row, const Edge& l, const Edge& r) {
        if (row < w->clipy0 || row >= w->clipy1) return;
        Run s = run(l.x, r.x, w);
        if (s.count == 0) return;
        uint8_t* at = base + static_cast<intptr_t>(row) * w->pitch + (static_cast<intptr_t>(s.x) << shift);
        if (mode == 1)
            halvespan(at, s.count, bits);
        else
            fillspan(at, s.count, storage);
    });
}

// ---- Module pages ---------------------------------------------------------------------------------
intptr_t getstate(int32_t state) { return VEXHAL_procs.getstate ? VEXHAL_procs.getstate(state) : 0; }
void setstate(int32_t state, intptr_t value) {
    if (VEXHAL_procs.setstate) VEXHAL_procs.setstate(state, value);
}

// Saves three render states, changes them for the fan and restores them even when an allocation
// fails.
int32_t drawpage(uint32_t colour, int32_t count, const POLY_POINT* points, int32_t mode) {
    const intptr_t cull = getstate(STATE_CULL), transparency = getstate(STATE_TRANSPARENCY),
                   texture = getstate(STATE_TEXTURE);
    setstate(STATE_CULL, 0);
    // Darkening halves the alpha, 0xFF becoming 0x7F, and leaves the caller's transparency state
    // in force; otherwise that state is set to 0 for the draw.
    if (mode == 1)
        colour = (colour & 0x00FFFFFF) | ((colour >> 25) << 24);
    else
        setstate(STATE_TRANSPARENCY, 0);
    setstate(STATE_TEXTURE, 0);
    auto* vertices = static_cast<VEXHAL_VERTEX*>(MEM_alloc(
        "flatpoly VEXHAL buffer", count * static_cast<int32_t>(sizeof(VEXHAL_VERTEX)), MEM_defaultflags));
    auto* indices = static_cast<uint32_t*>(MEM_alloc("flatpoly index buffer", count * 4, MEM_defaultflags));
    int32_t result = 0;
    if (vertices != nullptr && indices != nullptr) {
        for (int32_t i = 0; i < count; ++i) {
            vertices[i] = {static_cast<float>(points[i].x),
                           static_cast<float>(points[i].y),
                           0.0f,
                           1.0f,
                           colour,
                           0,
                           0.0f,
                           0.0f};
            indices[i] = static_cast<uint32_t>(i);
        }
        // A fan of count points has count - 2 triangles: 5 points make 3.
        if (VEXHAL_procs.drawtrifan != nullptr) VEXHAL_procs.drawtrifan(count - 2, vertices, indices);
        result = 1;
    }
    setstate(STATE_CULL, cull);
    setstate(STATE_TRANSPARENCY, transparency);
    setstate(STATE_TEXTURE, texture);
    // Tested one by one, as one allocation can succeed while the other fails.
    if (vertices != nullptr) MEM_free(vertices);
    if (indices != nullptr) MEM_free(indices);
    return result;
}

}  // namespace

std::array<uint8_t, 256> GRAPH_halftable = defaulthalves();

void GRAPH_sethalftable(const uint8_t* table) { std::memcpy(GRAPH_halftable.data(), table, 256); }
void GRAPH_gethalftable(uint8_t* table) { std::memcpy(table, GRAPH_halftable.data(), 256); }

// A negative start is refused outright, while a run past the end is cut: first 250 with count 10
// copies 6 entries.
void GRAPH_sethalfentries(int32_t first, int32_t count, const uint8_t* entries) {
    if (first < 0 || count <= 0 || first >= 256) return;
    count = std::min(count, 256 - first);
    std::memcpy(GRAPH_halftable.data() + first, entries, static_cast<size_t>(count));
}

int32_t POLY_drawflat(uint32_t colour, int32_t count, const POLY_POINT* points, int32_t winding,
                      int32_t mode) {
    if (count < 3 || count > POLY_MAXPOINTS) return 0;
    const WINDOW* w = WINDOW_current();
    // A page with pixels in hand skips this branch and is filled in software like a memory window.
    if (w->vexhalid != 0 && w->vexhalid != 255 && w->pixels == nullptr)
        return drawpage(colour, count, points, mode);
    if (w->pixels == nullptr) return 0;
    return drawsoftware(colour, count, points, winding, mode);
}

int32_t POLY_drawflatlist(uint32_t colour, int32_t count, const POLY_POINT* const* points, int32_t winding,
                          int32_t mode) {
    // Checked here as well as in POLY_drawflat, because the copy into local comes first and a
    // larger count would overrun it.
    if (count < 3 || count > POLY_MAXPOINTS) return 0;
    POLY_POINT local[POLY_BUFFERPOINTS];
    for (int32_t i = 0; i < count; ++i) local[i] = *points[i];
    return POLY_drawflat(colour, count, local, winding, mode);
}
