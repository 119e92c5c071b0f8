// Bilinear-filtered drawing: 128 table-driven kernels, the stretch and the quadrilateral.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#include "tolm/cmn/createw.h"
#include "tolm/cmn/depthconv.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/bldtbl.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/palette.h"
#include "tolm/pc/scale.h"

namespace {

// Eighths for (pixel, right, below, below-right), by v fraction (rows of eight) and u fraction.
constexpr uint8_t WEIGHTS[64][4] = {
    {8, 0, 0, 0}, {7, 1, 0, 0}, {6, 2, 0, 0}, {5, 3, 0, 0}, {4, 4, 0, 0}, {3, 5, 0, 0}, {2, 6, 0, 0},
    {1, 7, 0, 0}, {7, 0, 1, 0}, {6, 1, 1, 0}, {5, 2, 1, 0}, {4, 3, 1, 0}, {4, 4, 0, 0}, {3, 4, 0, 1},
    {2, 5, 0, 1}, {1, 6, 0, 1}, {6, 0, 2, 0}, {5, 1, 2, 0}, {4, 2, 2, 0}, {4, 2, 1, 1}, {3, 3, 1, 1},
    {2, 4, 1, 1}, {2, 4, 0, 2}, {1, 5, 0, 2}, {5, 0, 3, 0}, {4, 1, 3, 0}, {4, 1, 2, 1}, {3, 2, 2, 1},
    {2, 2, 2, 2}, {2, 3, 1, 2}, {1, 4, 1, 2}, {1, 4, 0, 3}, {4, 0, 4, 0}, {4, 0, 4, 0}, {3, 1, 3, 1},
    {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {1, 3, 1, 3}, {0, 4, 0, 4}, {3, 0, 5, 0}, {3, 0, 4, 1},
    {2, 1, 4, 1}, {2, 1, 3, 2}, {2, 2, 2, 2}, {1, 2, 2, 3}, {1, 2, 1, 4}, {0, 3, 1, 4}, {2, 0, 6, 0},
    {2, 0, 5, 1}, {2, 0, 4, 2}, {1, 1, 4, 2}, {1, 1, 3, 3}, {1, 1, 2, 4}, {0, 2, 2, 4}, {0, 2, 1, 5},
    {1, 0, 7, 0}, {1, 0, 6, 1}, {1, 0, 5, 2}, {1, 0, 4, 3}, {0, 0, 4, 4}, {0, 1, 3, 4}, {0, 1, 2, 5},
    {0, 1, 1, 6},
};

// w/8 of every channel at once, each shifted part masked to its byte.
template <uint8_t W>
uint32_t term(uint32_t c) {
    // Halves, quarters and eighths are added up: weight 5 of a channel of 200 is 100 + 25 = 125.
    // The masks drop bits shifted in from the next channel. Each part rounds down, so weight 7 of
    // 255 gives 127 + 63 + 31 = 221.
    if constexpr (W == 8) return c;
    uint32_t r = 0;
    if constexpr ((W & 4) != 0) r += (c >> 1) & 0x7F7F7F7Fu;
    if constexpr ((W & 2) != 0) r += (c >> 2) & 0x3F3F3F3Fu;
    if constexpr ((W & 1) != 0) r += (c >> 3) & 0x1F1F1F1Fu;
    return r;
}

struct Argb {
    static constexpr int32_t BYTES = 4;
    static uint32_t at(const uint8_t* p) { return PIXEL_load32(p); }
};
// The palette is looked up before weighting, so colours are mixed and not index numbers.
struct Indexed {
    static constexpr int32_t BYTES = 1;
    static uint32_t at(const uint8_t* p) { return GRAPH_samplepalette[*p]; }
};

template <typename SOURCE, int K>
uint32_t kernel(const uint8_t* p, int32_t stride) {
    // A neighbour of weight 0 is not read at all, which lets a sample sit on the last column or
    // row. Each row of weights totals 8, so no channel sum can pass 255 and carry into the next.
    constexpr const uint8_t* w = WEIGHTS[K];
    uint32_t sum = 0;
    if constexpr (w[0] != 0) sum += term<w[0]>(SOURCE::at(p));
    if constexpr (w[1] != 0) sum += term<w[1]>(SOURCE::at(p + SOURCE::BYTES));
    if constexpr (w[2] != 0) sum += term<w[2]>(SOURCE::at(p + stride));
    if constexpr (w[3] != 0) sum += term<w[3]>(SOURCE::at(p + stride + SOURCE::BYTES));
    return sum;
}

template <int... K>
constexpr std::array<GRAPH_KERNEL, 128> kernels(std::integer_sequence<int, K...>) {
    // The ARGB kernels fill 0 to 63 and the indexed ones 64 to 127; Source::kernelbase and
    // GRAPH_sample8 rely on this order.
    return {kernel<Argb, K>..., kernel<Indexed, K>...};
}

// Takes the top three fraction bits of each 16.16 position: u of one half is 4, v of one quarter
// is 2, giving 2 * 8 + 4 = 20.
int32_t kernelindex(int32_t u, int32_t v) { return ((v >> 13) & 7) << 3 | ((u >> 13) & 7); }

// ---- Row table ----------------------------------------------------------------------------
std::vector<int32_t> rowtable;
// The pitch that rowtable was built for; entry r holds r * pitch.
int32_t rowpitch = -1;

uint32_t cap(uint32_t v) { return v > 255 ? 255 : v; }

// Writers of one filtered sample into the current window, by its type.
struct Put565 {
    static void put(uint8_t* at, int32_t, int32_t, uint32_t c) {
        GRAPH_blend565(reinterpret_cast<uint16_t*>(at), c);
    }
};
struct Put1555 {
    static void put(uint8_t* at, int32_t, int32_t, uint32_t c) {
        GRAPH_blend1555(reinterpret_cast<uint16_t*>(at), c);
    }
};
struct Put8 {
    static void put(uint8_t* at, int32_t, int32_t, uint32_t c) { GRAPH_blend8(at, c); }
};
// Goes by coordinates, because the byte step of rowwith is 0 for depths below 8 bits and the
// address then stays put.
struct PutOther {
    static void put(uint8_t*, int32_t x, int32_t y, uint32_t c) { GRAPH_plotargb(x, y, c); }
};

template <typename PUT, typename SAMPLE>
void rowwith(const WINDOW* w, int32_t x, int32_t y, int32_t count, SAMPLE& sample) {
    uint8_t* at = GRAPH_pixeladdress(x, y);
    const int32_t bytes = w->storagebits / 8;
    // Calls sample() exactly once per pixel from left to right, which the callers' lambdas need,
    // as each call advances their source position.
    for (int32_t i = 0; i < count; ++i, at += bytes) PUT::put(at, x + i, y, sample());
}

// count samples written from (x, y) rightwards; sample() answers the next one.
template <typename SAMPLE>
void row(const WINDOW* w, int32_t x, int32_t y, int32_t count, SAMPLE&& sample) {
    if (w->type == 0x78)
        rowwith<Put565>(w, x, y, count, sample);
    else if (w->type == 0x7E)
        rowwith<Put1555>(w, x, y, count, sample);
    else if (w->bits == 8)
        rowwith<Put8>(w, x, y, count, sample);
    else
        rowwith<PutOther>(w, x, y, count, sample);
}

// A 16.16 position held inside the source, so that only neighbours of weight 0 lie beyond it.
int32_t within(int64_t position, int32_t size) {
    // For 10 pixels the limit is 9 << 16, whose fraction is 0, and kernels for a zero fraction
    // give the neighbour on that axis no weight.
    return static_cast<int32_t>(std::clamp<int64_t>(position, 0, static_cast<int64_t>(size - 1) << 16));
}

struct Source {
    const uint8_t* pixels;
    int32_t width, height, pitch, bytes;
    int32_t kernelbase;  // 0 for ARGB, 64 for indexed pixels
};

uint32_t sample(const Source& s, int64_t u, int64_t v) {
    const int32_t uu = within(u, s.width), vv = within(v, s.height);
    const uint8_t* p = s.pixels + rowtable[vv >> 16] + static_cast<intptr_t>(uu >> 16) * s.bytes;
    return GRAPH_kernels[s.kernelbase + kernelindex(uu, vv)](p, s.pitch);
}

// A shape of 32 bits (or, when allowed, 8 bits) to sample; *copy holds a converted one.
const SHAPE* sampled(const SHAPE* shape, bool indexed, SHAPE** copy) {
    *copy = nullptr;
    // Returned as it is, with *copy left null; otherwise the caller must free *copy after drawing.
    if (shape->type == 0x7D || (indexed && shape->type == 0x7B)) return shape;
    *copy = SHAPE_converttotype(shape, 0x7D);
    return *copy;
}

Source sourceof(const SHAPE* shape) {
    // Fills the shared row table for this shape's pitch, so a Source is good only until the table
    // is set for another pitch.
    GRAPH_setrowtable(shape);
    const bool indexed = shape->type == 0x7B;
    return {reinterpret_cast<const uint8_t*>(shape + 1), shape->width,    shape->height,
            SHAPE_pitch(shape->type, shape->width),      indexed ? 1 : 4, indexed ? 64 : 0};
}

// One axis of the stretch: from half a source pixel of the reduction in, across count - 1 steps.
bool stretchaxis(int32_t at, int32_t size, int32_t source, int32_t clip0, int32_t clip1, GRAPH_AXIS* s) {
    // Destination over source in 16.16: 100 pixels drawn 200 wide give 0x20000.
    const int64_t scale = (static_cast<int64_t>(size) << 16) / source;
    // Draws nothing at about a hundredth of the size or less, which also keeps a scale of 0 out of
    // the division below.
    if (std::abs(scale) <= 0x28F) return false;
    // At least 2, since the step divides by count - 1.
    const int32_t count = std::max(std::abs(size), 2);
    // Halving 100 pixels to 50 starts at 0.5 and ends at 98.5, a step of 2. When enlarging, the
    // start would be negative and is held at 0.
    int64_t first = std::max<int64_t>(((int64_t{1} << 32) / std::abs(scale)) / 2 - 0x8000, 0);
    int64_t last = (static_cast<int64_t>(source) << 16) - first - 0x10000;
    // A negative size mirrors the image: the same pixels are written, but the source is walked
    // from its far end.
    if (scale < 0) std::swap(first, last);
    *s = {at, count, first, (last - first) / (count - 1)};
    return GRAPH_clipaxis(s, clip0, clip1);
}

// ---- Quadrilateral ----------------------------------------------------------------------------
enum { LEFTX, RIGHTX, LEFTU, RIGHTU, LEFTV, RIGHTV };
// Indexed by screen row and shared by all quadrilaterals, so only one can be in progress at a
// time.
int32_t edgetables[6][LINMAP_ROWS];

// Builds one side's tables walking from the top corner to the bottom one; stops at the
// first table that refuses.
void side(const int32_t* sx, const int32_t* sy, const int32_t* su, const int32_t* sv, int32_t top,
          int32_t bottom, int32_t dir, bool left) {
    const auto whole = left ? buildtablemin : buildtablemax;
    const auto fixed = left ? buildfixedtablemin : buildfixedtablemax;
    int32_t* const x = edgetables[left ? LEFTX : RIGHTX];
    int32_t* const u = edgetables[left ? LEFTU : RIGHTU];
    int32_t* const v = edgetables[left ? LEFTV : RIGHTV];
    for (int32_t i = top; i != bottom && !LINMAP_refused;) {
        // The mask walks round the four corners both ways: corner 0 with direction -1 goes to 3.
        const int32_t j = (i + dir) & 3;
        // Both end rows count, so an edge from row 10 to 14 has 5 and a level edge 1. An edge
        // running upwards gives 0 or less and is skipped.
        const int32_t rows = sy[j] - sy[i] + 1;
        if (rows > 0) {
            // The x table comes first because its step is handed to both texture tables.
            const int32_t step = whole(x, sy[i], rows, sx[i], sx[j]);
            if (!LINMAP_refused) fixed(u, sy[i], rows, su[i], su[j], step);
            if (!LINMAP_refused) fixed(v, sy[i], rows, sv[i], sv[j], step);
        }
        i = j;
    }
}

// The extra 1 keeps a level edge from dividing by zero; dy is measured from the top corner and so
// is not negative.
int64_t slope(int32_t dx, int32_t dy) { return (static_cast<int64_t>(dx) << 16) / (int64_t{dy} + 1); }

void quadrows(const Source& src, const WINDOW* w, int32_t y0, int32_t y1) {
    for (int32_t y = y0; y <= y1; ++y) {
        int32_t lx = edgetables[LEFTX][y], rx = edgetables[RIGHTX][y];
        const int32_t pixels = rx - lx + 1;
        if (pixels <= 0 || rx < w->clipx0 || lx >= w->clipx1) continue;
        int64_t u = edgetables[LEFTU][y], v = edgetables[LEFTV][y];
        // Taken over the unclipped span, before lx and rx are cut; otherwise clipping would
        // stretch the texture.
        const int64_t du = (edgetables[RIGHTU][y] - u) / pixels, dv = (edgetables[RIGHTV][y] - v) / pixels;
        // Moves the texture along with the cut: a span starting 10 pixels left of the clip edge
        // skips 10 steps.
        if (lx < w->clipx0) {
            u += du * (w->clipx0 - lx);
            v += dv * (w->clipx0 - lx);
            lx = w->clipx0;
        }
        rx = std::min(rx, w->clipx1 - 1);
        row(w, lx, y, rx - lx + 1, [&] {
            const uint32_t c = sample(src, u, v);
            u += du;
            v += dv;
            return c;
        });
    }
}

}  // namespace

const std::array<GRAPH_KERNEL, 128> GRAPH_kernels = kernels(std::make_integer_sequence<int, 64>{});
const uint32_t* GRAPH_samplepalette = PALETTE_main;

// Only the fractions of u and v are used: pixel must already point at the whole position, and
// neighbours with a weight must be readable.
uint32_t GRAPH_sample32(const uint8_t* pixel, int32_t u, int32_t v, int32_t stride) {
    return GRAPH_kernels[kernelindex(u, v)](pixel, stride);
}

uint32_t GRAPH_sample8(const uint8_t* pixel, int32_t u, int32_t v, int32_t stride) {
    return GRAPH_kernels[64 + kernelindex(u, v)](pixel, stride);
}

void GRAPH_setrowtable(const SHAPE* shape) {
    const int32_t pitch = SHAPE_pitch(shape->type, shape->width);
    const size_t rows = shape->height;
    // Offsets depend on the pitch alone, so shapes of equal pitch share the table and a taller one
    // only adds rows.
    if (pitch == rowpitch && rowtable.size() >= rows) return;
    if (pitch != rowpitch) rowtable.clear();
    rowpitch = pitch;
    for (size_t r = rowtable.size(); r < rows; ++r) rowtable.push_back(static_cast<int32_t>(r) * pitch);
}

// The pointer may go stale when GRAPH_setrowtable next adds rows, as the vector can move.
const int32_t* GRAPH_rowtable() { return rowtable.data(); }

void GRAPH_blend8(uint8_t* dest, uint32_t c) {
    const uint32_t a = c >> 24;
    if (a == 0) return;
    if (a == 255) {
        *dest = static_cast<uint8_t>(GRAPH_argbtoindex(c));
        return;
    }
    // The source colour is added unscaled, so its channels must already be multiplied by alpha.
    // With alpha 128, keep is 32640: a destination of 200 contributes 100, and a source of 100
    // makes 200.
    const uint32_t d = PALETTE_main[*dest], keep = 65536 - a * 257;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= cap((c >> shift & 0xFF) + ((d >> shift & 0xFF) * keep + 32768) / 65536) << shift;
    *dest = static_cast<uint8_t>(GRAPH_argbtoindex(out));
}

void SHAPE_drawstretch(const SHAPE* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    const WINDOW* w = WINDOW_current();
    if (w->pixels == nullptr || shape->width == 0 || shape->height == 0) return;
    GRAPH_AXIS sx, sy;
    if (!stretchaxis(x, width, shape->width, w->clipx0, w->clipx1, &sx) ||
        !stretchaxis(y, height, shape->height, w->clipy0, w->clipy1, &sy))
        return;
    SHAPE* copy;
    // Passing false has 8-bit shapes converted to 32 bits first, so this path samples ARGB.
    const SHAPE* s = sampled(shape, false, &copy);
    if (s == nullptr) return;
    const Source src = sourceof(s);
    int64_t v = sy.start;
    for (int32_t r = 0; r < sy.count; ++r, v += sy.step) {
        // v is fixed along the row: its source row and kernel half once.
        const int32_t vv = within(v, src.height);
        const uint8_t* line = src.pixels + rowtable[vv >> 16];
        // With a u fraction of 0 this points at a group of eight kernels, which the u fraction
        // then indexes for each pixel.
        const GRAPH_KERNEL* kernels = &GRAPH_kernels[src.kernelbase + kernelindex(0, vv)];
        int64_t u = sx.start;
        row(w, sx.at, sy.at + r, sx.count, [&] {
            const int32_t uu = within(u, src.width);
            u += sx.step;
            return kernels[(uu >> 13) & 7](line + static_cast<intptr_t>(uu >> 16) * src.bytes, src.pitch);
        });
    }
    if (copy != nullptr) MEM_free(copy);
}

void SHAPE_drawquadsoft(const SHAPE* shape, const int32_t* source, const int32_t* screen) {
    const WINDOW* w = WINDOW_current();
    if (w->pixels == nullptr || shape->width == 0 || shape->height == 0) return;
    int32_t sx[4], sy[4], su[4], sv[4];
    for (int32_t i = 0; i < 4; ++i) {
        sx[i] = screen[2 * i];
        sy[i] = screen[2 * i + 1];
        su[i] = source[2 * i];
        sv[i] = source[2 * i + 1];
    }
    // Starting at opposite corners keeps top and bottom apart even when all four corners share one
    // row.
    int32_t top = 0, bottom = 2;
    for (int32_t i = 1; i < 4; ++i)
        if (sy[i] < sy[top]) top = i;
    for (int32_t i = 0; i < 4; ++i)
        if (sy[i] > sy[bottom]) bottom = i;
    if (top == bottom || sy[top] > w->clipy1 - 1 || sy[bottom] < w->clipy0) return;
    // Corners must be given in order round the outline, since both sides are walked through
    // neighbouring numbers.
    const int32_t next = (top + 1) & 3, prev = (top + 3) & 3;
    // The edge leaving the top corner with the smaller slope belongs to the left side; the right
    // side walks the other way round.
    const int32_t leftdir =
        slope(sx[prev] - sx[top], sy[prev] - sy[top]) < slope(sx[next] - sx[top], sy[next] - sy[top]) ? -1
                                                                                                      : 1;
    LINMAP_refused = 0;
    side(sx, sy, su, sv, top, bottom, leftdir, true);
    if (!LINMAP_refused) side(sx, sy, su, sv, top, bottom, -leftdir, false);
    // Both sides are built before anything is painted, so a refused table leaves the window
    // untouched.
    if (LINMAP_refused) return;
    SHAPE* copy;
    const SHAPE* s = sampled(shape, true, &copy);
    if (s == nullptr) return;
    uint32_t buffer[256];
    if (s->type == 0x7B) GRAPH_samplepalette = getclutptr(s, buffer);
    // The last row is inclusive, hence clipy1 - 1.
    quadrows(sourceof(s), w, std::max(sy[top], w->clipy0), std::min(sy[bottom], w->clipy1 - 1));
    // Restored before returning: the shape's palette may lie in the stack buffer above, and
    // indexed kernels everywhere read this pointer.
    GRAPH_samplepalette = PALETTE_main;
    if (copy != nullptr) MEM_free(copy);
}
