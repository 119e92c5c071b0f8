// Texture-mapped polygons in software: affine u, v along the edges and across each span,
// texels read through row-offset tables. Also the triangle form with u and v taken per
// pixel from the triangle's plane.
#include <algorithm>
#include <array>
#include <vector>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/depthconv.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/palette.h"
#include "tolm/pc/polyscan.h"

namespace {

// ---- Row tables ---------------------------------------------------------------------------
// For row lengths 2^n, n = 0..7: 4 · 2^n + 2 rows (so textures up to four times as tall as
// wide); other textures get a table of their own.
std::array<std::vector<int32_t>, 8> prepared;
// The table of the last texture that no prepared one fits. It is shared and rebuilt in place, so a
// pointer from rowsof must not be kept past the next rowsof call.
std::vector<int32_t> general;
int32_t generallength = -1;

void prepare() {
    // A filled first table stands for all eight, since they are built together.
    if (!prepared[0].empty()) return;
    for (int32_t n = 0; n < 8; ++n) {
        const int32_t length = 1 << n;
        prepared[n].resize(4 * length + 2);
        for (int32_t i = 0; i < 4 * length + 2; ++i) prepared[n][i] = i * length;
    }
}

// The row table of a texture and how many rows it may be indexed with.
const int32_t* rowsof(int32_t length, int32_t height) {
    prepare();
    const bool power = length > 0 && (length & (length - 1)) == 0;
    // A 64 x 256 texture uses prepared[6], which has 258 rows; 64 x 300 and 100 x 50 both fall
    // through to the general table.
    if (power && length < 256 && height <= 4 * length)
        return prepared[__builtin_ctz(static_cast<uint32_t>(length))].data();
    // Offsets depend only on the row length, so a lower texture of equal length reuses the table:
    // 100 x 30 after 100 x 50 costs nothing, while 100 x 80 rebuilds it.
    if (length != generallength || static_cast<int32_t>(general.size()) < height) {
        general.resize(static_cast<size_t>(height));
        for (int32_t i = 0; i < height; ++i) general[i] = i * length;
        generallength = length;
    }
    return general.data();
}

// ---- Spans --------------------------------------------------------------------------------------
// Texel (u, v) held inside the texture: edge rounding may step a fraction past it.
int32_t texel(const LINMAP_SPAN* s, int32_t u, int32_t v) {
    // The shift rounds towards minus infinity, so a u just below zero gives -1 and is clamped to
    // 0; at width 64, u = 64.0 gives 63. Width and height must be at least 1, or the clamp bounds
    // would cross. The result counts texels, not bytes.
    const int32_t x = std::clamp(u >> 16, 0, s->width - 1), y = std::clamp(v >> 16, 0, s->height - 1);
    return s->rows[y] + x;
}

bool spanok(int32_t length) { return length >= 1 && length <= LINMAP_MAXSPAN; }

template <typename T>
T load(const uint8_t* base, int32_t index) {
    // memcpy lets 16 and 32-bit texels be read from a byte buffer without breaking alignment or
    // aliasing rules.
    T v;
    std::memcpy(&v, base + static_cast<intptr_t>(index) * sizeof(T), sizeof(T));
    return v;
}
template <typename T>
void store(uint8_t* dest, int32_t i, T v) {
    std::memcpy(dest + static_cast<intptr_t>(i) * sizeof(T), &v, sizeof(T));
}

// Same-type texels: a plain copy, or keyed (8-bit 0xFF and 16-bit 0 are left out).
template <typename T, bool KEY>
void samespan(const LINMAP_SPAN* s, int32_t u, int32_t v, int32_t du, int32_t dv, uint8_t* dest,
              int32_t length) {
    if (!spanok(length)) return;
    constexpr T key = sizeof(T) == 1 ? T(0xFF) : T(0);
    for (int32_t i = 0; i < length; ++i, u += du, v += dv) {
        const T t = load<T>(s->texels, texel(s, u, v));
        if (!KEY || t != key) store<T>(dest, i, t);
    }
}

// Four neighbouring colours blended by the fractions of u and v, 8 bits a channel.
uint32_t bilinear(const uint32_t c[4], int32_t u, int32_t v) {
    // The top eight bits of each fraction serve as a weight from 0 to 255.
    const uint32_t fu = static_cast<uint32_t>(u) >> 8 & 0xFF, fv = static_cast<uint32_t>(v) >> 8 & 0xFF;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        auto ch = [&](int k) { return c[k] >> shift & 0xFF; };
        // Each pair of weights sums to 256, so the four together sum to 65536 and the final shift
        // by 16 returns to 0..255. Four equal channels of 200 stay 200; 0 and 255 mixed with fu =
        // 128, fv = 0 give 127. The loop stops before bits 24-31, so the top byte of the result is
        // 0.
        const uint32_t top = ch(0) * (256 - fu) + ch(1) * fu, bottom = ch(2) * (256 - fu) + ch(3) * fu;
        out |= ((top * (256 - fv) + bottom * fv) >> 16) << shift;
    }
    return out;
}

// The four texels around (u, v), clamped to the texture, as 8-bit-per-channel colours.
template <typename READ>
void neighbours(const LINMAP_SPAN* s, int32_t u, int32_t v, READ read, uint32_t c[4]) {
    const int32_t x = std::clamp(u >> 16, 0, s->width - 1), y = std::clamp(v >> 16, 0, s->height - 1);
    // On the last column or row the neighbour is the texel itself, so the border is repeated
    // rather than wrapped to the opposite side.
    const int32_t x1 = std::min(x + 1, s->width - 1), y1 = std::min(y + 1, s->height - 1);
    c[0] = read(s->rows[y] + x);
    c[1] = read(s->rows[y] + x1);
    c[2] = read(s->rows[y1] + x);
    c[3] = read(s->rows[y1] + x1);
}

template <bool FIFTEEN>
void filtered16(const LINMAP_SPAN* s, int32_t u, int32_t v, int32_t du, int32_t dv, uint8_t* dest,
                int32_t length) {
    if (!spanok(length)) return;
    auto read = [s](int32_t i) {
        uint16_t p = load<uint16_t>(s->texels, i);
        return FIFTEEN ? PIXEL_1555to8888(p) : PIXEL_565to8888(p);
    };
    for (int32_t i = 0; i < length; ++i, u += du, v += dv) {
        uint32_t c[4];
        neighbours(s, u, v, read, c);
        // bilinear leaves the top byte 0, so full alpha is put back before the conversion; 1555
        // has an alpha bit.
        const uint32_t argb = 0xFF000000u | bilinear(c, u, v);
        store<uint16_t>(dest, i, FIFTEEN ? PIXEL_8888to1555(argb, true) : PIXEL_8888to565(argb, false));
    }
}

// Answers true when the caller must stop. The routines return on it, so nothing is written even if
// SYS_ABORT comes back. A length of 0 counts as bad too, which is why scantextured drops empty
// runs first.
bool badparms(int32_t u, int32_t v, const uint8_t* dest, int32_t length) {
    if (spanok(length)) return false;
    SYS_ABORT("linmapuv8_16 - BAD PARMS (%lx %lx %lx %d)\n",
              static_cast<unsigned long>(static_cast<uint32_t>(u)),
              static_cast<unsigned long>(static_cast<uint32_t>(v)),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(dest)), length);
    return true;
}

void linmapkey8_16(const LINMAP_SPAN* s, int32_t u, int32_t v, int32_t du, int32_t dv, uint8_t* dest,
                   int32_t length) {
    if (badparms(u, v, dest, length)) return;
    for (int32_t i = 0; i < length; ++i, u += du, v += dv) {
        // Bit 31 of the entry decides whether the pixel is drawn and the low 16 bits are what is
        // stored: 0x8000F800 writes 0xF800, while 0x0000F800 leaves the window as it was.
        const uint32_t entry = s->clut32[s->texels[texel(s, u, v)]];
        if (entry & 0x80000000u) store<uint16_t>(dest, i, static_cast<uint16_t>(entry));
    }
}

void linmapfilter8_16(const LINMAP_SPAN* s, int32_t u, int32_t v, int32_t du, int32_t dv, uint8_t* dest,
                      int32_t length) {
    if (badparms(u, v, dest, length)) return;
    // Indices go through the palette before blending, because the average of two indices is not a
    // colour between theirs.
    auto read = [s](int32_t i) { return PIXEL_565to8888(s->clut16[s->texels[i]]); };
    for (int32_t i = 0; i < length; ++i, u += du, v += dv) {
        uint32_t c[4];
        neighbours(s, u, v, read, c);
        store<uint16_t>(dest, i, PIXEL_8888to565(bilinear(c, u, v), false));
    }
}

// By mode (bit 0 keyed, bit 1 filtered; modes 4..7 as 0..3): 8-bit windows (indices are
// not filtered), 15 and 16-bit windows, 8-bit texels into 16-bit windows.
constexpr LINMAP_SPANROUTINE SPANS[3][8] = {
    {samespan<uint8_t, false>, samespan<uint8_t, true>, samespan<uint8_t, false>, samespan<uint8_t, true>,
     samespan<uint8_t, false>, samespan<uint8_t, true>, samespan<uint8_t, false>, samespan<uint8_t, true>},
    {samespan<uint16_t, false>, samespan<uint16_t, true>, filtered16<false>, filtered16<false>,
     samespan<uint16_t, false>, samespan<uint16_t, true>, filtered16<false>, filtered16<false>},
    {linmapuv8_16, linmapkey8_16, linmapfilter8_16, linmapfilter8_16, linmapuv8_16, linmapkey8_16,
     linmapfilter8_16, linmapfilter8_16},
};

// Mode bits above the low three are ignored. Null means the window's depth has no span routine,
// and POLY_drawtextured then draws nothing.
LINMAP_SPANROUTINE spanfor(const WINDOW* w, bool via16, int32_t mode) {
    if (via16) return SPANS[2][mode & 7];
    if (w->bits == 8) return SPANS[0][mode & 7];
    // The 16-bit row of the table filters texels as 565, so a filtered 15-bit window has to be
    // caught here. Plain and keyed copies never split a texel into channels, so both depths share
    // them.
    if (w->bits == 15 && (mode & 2)) return filtered16<true>;
    if (w->bits == 15 || w->bits == 16) return SPANS[1][mode & 7];
    return nullptr;
}

int32_t scantextured(const polyscan::Vertex* in, int32_t count, int32_t wind, const WINDOW* w,
                     LINMAP_SPANROUTINE routine, const LINMAP_SPAN& span) {
    using namespace polyscan;
    int32_t n = 0;
    Edge* e = nullptr;
    // This is polyscan's prepare, told apart by its arguments from the table builder above. It
    // gets wind by address, and scan uses the value left there.
    const Vertex* p = prepare(in, count, w, true, &wind, &n, &e);
    if (p == nullptr) return 0;
    auto* base = static_cast<uint8_t*>(w->pixels);
    return scan<true>(p, n, e, wind, [&](int32_t row, const Edge& l, const Edge& r) {
        // Rows outside the clip rectangle are dropped before a window address is formed for them.
        if (row < w->clipy0 || row >= w->clipy1) return;
        // The edges may arrive crossed, so the left one is picked as the start. The comparison
        // uses the whole pixel of l: with l.x = 10.75 and r.x = 10.25 the difference from 10 is
        // still positive and l stays the start.
        const Edge& from = (r.x - (l.x & ~0xFFFF)) >= 0 ? l : r;
        const Edge& to = &from == &l ? r : l;
        // Measured from the whole pixel of the starting edge: 10.75 to 14.25 gives 4. Edges within
        // one pixel would give 0, and the minimum of 1 keeps the divisions below valid.
        const int32_t width = std::max((to.x - (from.x & ~0xFFFF)) >> 16, 1);
        Run s = run(l.x, r.x, w);
        if (s.count == 0) return;
        // The difference is taken in 64 bits because two 32-bit coordinates can lie further apart
        // than 32 bits hold.
        const int32_t du = static_cast<int32_t>((int64_t{to.u} - from.u) / width);
        const int32_t dv = static_cast<int32_t>((int64_t{to.v} - from.v) / width);
        // run may start the span to the right of the edge when it is clipped. With the edge at
        // pixel 10 and the run at 20, u and v advance ten steps first; otherwise the texture would
        // slide along with the clip border.
        const int32_t skip = s.x - (from.x >> 16);
        uint8_t* at = base + static_cast<intptr_t>(row) * w->pitch + GRAPH_pixeloffset(s.x, 0);
        routine(&span, from.u + du * skip, from.v + dv * skip, du, dv, at, s.count);
    });
}

}  // namespace

void linmapuv8_16(const LINMAP_SPAN* s, int32_t u, int32_t v, int32_t du, int32_t dv, uint8_t* dest,
                  int32_t length) {
    if (badparms(u, v, dest, length)) return;
    for (int32_t i = 0; i < length; ++i, u += du, v += dv)
        store<uint16_t>(dest, i, s->clut16[s->texels[texel(s, u, v)]]);
}

int32_t POLY_drawtextured(const SHAPE* shape, int32_t count, const POLY_POINT* texture,
                          const POLY_POINT* screen, int32_t winding, int32_t mode) {
    if (count < 3 || count > POLY_MAXPOINTS) return 0;
    const WINDOW* w = WINDOW_current();
    if (w->pixels == nullptr || shape->width == 0 || shape->height == 0) return 0;
    const bool via16 = shape->type == 0x7B && w->type == 0x78;
    // Chosen before any conversion, so an unsupported window returns without a copy having been
    // allocated.
    const LINMAP_SPANROUTINE routine = spanfor(w, via16, mode);
    if (routine == nullptr) return 0;
    SHAPE* copy = nullptr;
    if (!via16 && shape->type != w->type) {
        // From here shape is the converted copy, and copy keeps the pointer for MEM_free. A return
        // added before that call has to free it as well.
        copy = SHAPE_converttype(shape, w->type, 0, mode & 1);
        if (copy == nullptr) return 0;
        shape = copy;
    }
    uint16_t clut16[256];
    uint32_t clut32[256];
    // The texels follow the SHAPE header directly, hence shape + 1.
    LINMAP_SPAN span{reinterpret_cast<const uint8_t*>(shape + 1),
                     rowsof(shape->width, shape->height),
                     shape->width,
                     shape->height,
                     nullptr,
                     nullptr};
    // Only the routines that take 8-bit texels to 16-bit pixels read the palettes; the others run
    // with both pointers null. The arrays live on this stack frame, so the span must not outlive
    // the call.
    if (via16) {
        span.clut16 = getclut16ptr(shape, clut16);
        span.clut32 = getclut16aptr(shape, clut32);
    }
    polyscan::Vertex in[POLY_BUFFERPOINTS];
    for (int32_t i = 0; i < count; ++i) in[i] = {screen[i].x, screen[i].y, texture[i].x, texture[i].y};
    const int32_t result = scantextured(in, count, winding, w, routine, span);
    if (copy != nullptr) MEM_free(copy);
    return result;
}

int32_t POLY_drawtexturedlist(const SHAPE* shape, int32_t count, const POLY_POINT* texture,
                              const POLY_POINT* const* screen, int32_t winding, int32_t mode) {
    // Checked here as well, because the points are gathered into local before POLY_drawtextured
    // can test the count.
    if (count < 3 || count > POLY_MAXPOINTS) return 0;
    POLY_POINT local[POLY_BUFFERPOINTS];
    for (int32_t i = 0; i < count; ++i) local[i] = *screen[i];
    return POLY_drawtextured(shape, count, texture, local, winding, mode);
}

int32_t POLY_drawshape(const SHAPE* shape, const POLY_POINT* screen, int32_t winding, int32_t mode) {
    // One fraction short of the full size, so the far corner still falls in the last texel: width
    // 64 gives 0x3FFFFF, whose whole part is 63. The screen points must follow the same order
    // round the shape as corners.
    const int32_t u = (int32_t{shape->width} << 16) - 1, v = (int32_t{shape->height} << 16) - 1;
    const POLY_POINT corners[4] = {{0, 0}, {u, 0}, {u, v}, {0, v}};
    return POLY_drawtextured(shape, 4, corners, screen, winding, mode);
}

// ---- Triangles ----------------------------------------------------------------------------------

namespace {

using wide = __int128;

// Twice the signed area of (a, b, p), all 16.16.
wide edge(const POLY_POINT& a, const POLY_POINT& b, int64_t px, int64_t py) {
    // A difference of two 32-bit values takes 33 bits, so the products can pass the range of
    // int64_t. The sign tells on which side of the line a-b the point lies.
    return static_cast<wide>(int64_t{b.x} - a.x) * (py - a.y) -
           static_cast<wide>(int64_t{b.y} - a.y) * (px - a.x);
}

// Tests the centre of each pixel in the clipped bounding box against the three edges and uses the
// edge values as weights for the texture corners. area must not be 0, since it is the divisor.
template <typename T>
void texturetri(const SHAPE* shape, const POLY_POINT* t, const POLY_POINT* s, const WINDOW* w, wide area) {
    const int32_t sw = shape->width, sh = shape->height, pitch = SHAPE_pitch(shape->type, sw);
    const auto* texels = reinterpret_cast<const uint8_t*>(shape + 1);
    const int32_t top = std::max(std::min({s[0].y, s[1].y, s[2].y}) >> 16, w->clipy0);
    // The limits are inclusive, hence the - 1 on the clip end. A triangle wholly outside leaves
    // bottom below top or right below left, and the loops do not run.
    const int32_t bottom = std::min(std::max({s[0].y, s[1].y, s[2].y}) >> 16, w->clipy1 - 1);
    const int32_t left = std::max(std::min({s[0].x, s[1].x, s[2].x}) >> 16, w->clipx0);
    const int32_t right = std::min(std::max({s[0].x, s[1].x, s[2].x}) >> 16, w->clipx1 - 1);
    const int sign = area > 0 ? 1 : -1;
    for (int32_t row = top; row <= bottom; ++row) {
        const int64_t py = (int64_t{row} << 16) + 0x8000;
        auto* dest = static_cast<uint8_t*>(w->pixels) + static_cast<intptr_t>(row) * w->pitch;
        for (int32_t col = left; col <= right; ++col) {
            const int64_t px = (int64_t{col} << 16) + 0x8000;
            // Multiplying by the sign of the area makes the values non-negative inside for either
            // winding. Each belongs to the corner opposite its edge: e0 to corner 0.
            const wide e0 = edge(s[1], s[2], px, py) * sign, e1 = edge(s[2], s[0], px, py) * sign,
                       e2 = edge(s[0], s[1], px, py) * sign;
            // Zero passes, so a centre exactly on an edge is drawn, and two triangles sharing that
            // edge both draw it.
            if (e0 < 0 || e1 < 0 || e2 < 0) continue;
            const wide total = area * sign;
            // The three weights sum to total, so a centre halfway between corners with u = 0 and u
            // = 64.0 gets 32.0. Dividing last keeps the fraction, and 128 bits hold the products.
            const int64_t u = static_cast<int64_t>((e0 * t[0].x + e1 * t[1].x + e2 * t[2].x) / total);
            const int64_t v = static_cast<int64_t>((e0 * t[0].y + e1 * t[1].y + e2 * t[2].y) / total);
            const int32_t x = static_cast<int32_t>(std::clamp<int64_t>(u >> 16, 0, sw - 1));
            const int32_t y = static_cast<int32_t>(std::clamp<int64_t>(v >> 16, 0, sh - 1));
            store<T>(dest, col, load<T>(texels + static_cast<intptr_t>(y) * pitch, x));
        }
    }
}

}  // namespace

int32_t POLY_drawtexturedtri(const SHAPE* shape, const POLY_POINT* texture, const POLY_POINT* screen) {
    const WINDOW* w = WINDOW_current();
    if (w->pixels == nullptr || (w->bits != 15 && w->bits != 16 && w->bits != 32)) return 0;
    if (shape->width == 0 || shape->height == 0) return 0;
    // Found before any conversion, so a triangle without area costs no copy. Its sign carries the
    // winding, and both windings are drawn.
    const wide area = edge(screen[0], screen[1], screen[2].x, screen[2].y);
    if (area == 0) return 0;
    SHAPE* copy = nullptr;
    if (shape->type != w->type) {
        copy = SHAPE_converttype(shape, w->type, 0, 0);
        if (copy == nullptr) return 0;
        shape = copy;
    }
    if (w->bits == 32)
        texturetri<uint32_t>(shape, texture, screen, w, area);
    else
        texturetri<uint16_t>(shape, texture, screen, w, area);
    if (copy != nullptr) MEM_free(copy);
    return 1;
}

int32_t POLY_drawtexturedtriint(const SHAPE* shape, const POLY_POINT* texture, const POLY_POINT* screen) {
    POLY_POINT t[3], s[3];
    // Moves a whole coordinate to the centre of its pixel or texel: 3 becomes 0x38000, or 3.5, and
    // -1 becomes -0.5. Unsigned arithmetic makes negative input wrap instead of overflowing. The
    // screen corners then lie on the points texturetri samples, so the corner pixels themselves
    // are drawn.
    auto centre = [](int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) * 65536u + 0x8000u); };
    for (int32_t i = 0; i < 3; ++i) {
        t[i] = {centre(texture[i].x), centre(texture[i].y)};
        s[i] = {centre(screen[i].x), centre(screen[i].y)};
    }
    return POLY_drawtexturedtri(shape, t, s);
}
