/*
 * Turns a polygon's points into a clipped outline and the edge records that scan walks downwards.
 * prepare runs the steps in order: inbox rejects outlines wholly off the clip rectangle and notes
 * which clip lines are crossed, winding settles the orientation, clip cuts the outline at the
 * noted lines, and setup derives an edge per point. Clipped points and edges live in static
 * arrays, so a result holds only until the next polygon is prepared, and two threads must not
 * prepare or scan at once.
 */
#include "tolm/pc/polyscan.h"

#include <cstring>

#include "tolm/cmn/maths.h"

namespace polyscan {

namespace {

constexpr uint32_t LEFT = 1, RIGHT = 2, TOP = 4, BOTTOM = 8;

// One buffer per clip pass, so a pass reads the previous pass's points while writing its own.
Vertex buffers[4][POLY_BUFFERPOINTS];
Edge edges[POLY_BUFFERPOINTS];

// 1/h for the edge slopes; taller edges take the same float reciprocal computed on the spot.
constexpr int32_t RECIPROCALS = 1024;
float reciprocals[RECIPROCALS];
bool built;

void build() {
    reciprocals[0] = 1.0f;
    for (int32_t i = 1; i < RECIPROCALS; ++i) reciprocals[i] = 1.0f / static_cast<float>(i);
    built = true;
}

float reciprocal(int32_t h) {
    if (!built) build();
    return h < RECIPROCALS ? reciprocals[h] : 1.0f / static_cast<float>(h);
}

// (d · 65536) / h to the nearest integer through the 1.5 · 2^52 trick: the sum's low
// mantissa word is the rounded value.
int32_t slope(int32_t d, int32_t h) {
    // For d 1 and h 3 the sum's low word is 21845, a third of 65536 rounded. Just 32 bits are
    // kept, so the slope must stay below 32768 pixels a row.
    double value = static_cast<double>(d) * 65536.0 * static_cast<double>(reciprocal(h)) + 6755399441055744.0;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

// Which side of the clip line a point lies on, and where an edge crosses it.
struct Pass {
    uint32_t edge;
    int32_t c;
    bool inside(const Vertex& p) const {
        switch (edge) {
        case LEFT: return p.x >= c;
        case RIGHT: return p.x < c;
        case TOP: return p.y >= c;
        default: return p.y < c;
        }
    }
    Vertex crossing(const Vertex& p, const Vertex& q, bool textured) const {
        const bool vertical = edge == LEFT || edge == RIGHT;
        const int32_t along = vertical ? p.x : p.y, span = vertical ? q.x - p.x : q.y - p.y;
        // span is not zero, because clippass asks for a crossing only when p and q lie on
        // different sides. From x -10 to 30 with c 0, t is a quarter (16384), so y going from 0 to
        // 100 crosses at 25.
        const int64_t t = FIXED_div(c - along, span);
        Vertex r{};
        if (vertical) {
            r.x = c;
            r.y = p.y + roundshift(static_cast<int64_t>(q.y - p.y) * t);
        } else {
            r.y = c;
            r.x = p.x + roundshift(static_cast<int64_t>(q.x - p.x) * t);
        }
        if (textured) {
            r.u = p.u + roundshift(static_cast<int64_t>(q.u - p.u) * t);
            r.v = p.v + roundshift(static_cast<int64_t>(q.v - p.v) * t);
        }
        return r;
    }
};

bool same(const Vertex& a, const Vertex& b) { return a.x == b.x && a.y == b.y; }

// One pass; -1 when the outline would outgrow the buffer (only concave outlines can).
int32_t clippass(const Pass& pass, const Vertex* in, int32_t n, Vertex* out, bool textured) {
    int32_t m = 0;
    auto emit = [&](const Vertex& v) {
        if (m == POLY_BUFFERPOINTS) return false;
        out[m++] = v;
        return true;
    };
    for (int32_t i = 0; i < n; ++i) {
        const Vertex& p = in[i];
        const Vertex& q = in[(i + 1) % n];
        const bool pin = pass.inside(p), qin = pass.inside(q);
        if (pin && !emit(p)) return -1;
        if (pin != qin) {
            Vertex x = pass.crossing(p, q, textured);
            if (!same(x, p) && !emit(x)) return -1;
        }
    }
    return m;
}

}  // namespace

int32_t inbox(const Vertex* p, int32_t n, const WINDOW* w, uint32_t* crossed) {
    int32_t x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int32_t i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    // clipx1 and clipy1 are exclusive, so a box that starts there is off, while one that ends
    // exactly there needs no clipping.
    if (x0 >= w->clipx1 || y0 >= w->clipy1 || x1 < w->clipx0 || y1 < w->clipy0) return 0;
    *crossed = (x0 < w->clipx0 ? LEFT : 0) | (x1 > w->clipx1 ? RIGHT : 0) | (y0 < w->clipy0 ? TOP : 0) |
               (y1 > w->clipy1 ? BOTTOM : 0);
    return 1;
}

int32_t winding(const Vertex* p, int32_t n) {
    for (int32_t i = 0; i + 2 < n; i += 3) {
        // Negative for points running clockwise on screen: (0,0), (10,0), (10,10) gives -100,
        // hence -1.
        int64_t cross = static_cast<int64_t>(p[i + 2].y - p[i + 1].y) * (p[i].x - p[i + 1].x) -
                        static_cast<int64_t>(p[i].y - p[i + 1].y) * (p[i + 2].x - p[i + 1].x);
        if (cross != 0) return cross > 0 ? 1 : -1;
    }
    return 0;
}

// With no line crossed, the caller's own array is returned uncopied.
const Vertex* clip(const Vertex* p, int32_t n, const WINDOW* w, uint32_t crossed, bool textured,
                   int32_t* out) {
    const Pass passes[4] = {{LEFT, w->clipx0}, {RIGHT, w->clipx1}, {TOP, w->clipy0}, {BOTTOM, w->clipy1}};
    for (int32_t k = 0; k < 4; ++k) {
        if (!(crossed & passes[k].edge)) continue;
        n = clippass(passes[k], p, n, buffers[k], textured);
        p = buffers[k];
        // Also catches the -1 of an overfull buffer.
        if (n < 3) {
            *out = 0;
            return p;
        }
    }
    *out = n;
    return p;
}

const Vertex* prepare(const Vertex* in, int32_t count, const WINDOW* w, bool textured, int32_t* wind,
                      int32_t* out, Edge** e) {
    uint32_t crossed = 0;
    if (!inbox(in, count, w, &crossed)) return nullptr;
    // Taken from the points as passed in, before clipping changes them.
    if (*wind == 0) *wind = winding(in, count);
    const Vertex* p = clip(in, count, w, crossed, textured, out);
    if (*out < 3) return nullptr;
    *e = setup(p, *out, textured);
    return p;
}

int32_t topmost(const Vertex* p, int32_t n) {
    int32_t t = 0;
    for (int32_t i = 1; i < n; ++i)
        if (p[i].y < p[t].y) t = i;
    return t;
}

Edge* setup(const Vertex* p, int32_t n, bool textured) {
    for (int32_t i = 0; i < n; ++i) {
        const Vertex& a = p[(i + n - 1) % n];
        const Vertex& b = p[i];
        const Vertex& top = a.y <= b.y ? a : b;
        const Vertex& bottom = a.y <= b.y ? b : a;
        Edge& e = edges[i];
        e.top = top.y;
        e.height = bottom.y - top.y;
        // Horizontal edges keep old x and step values; scan passes over records with height 0
        // without using those.
        if (e.height == 0) continue;
        e.x = static_cast<int32_t>(static_cast<uint32_t>(top.x) << 16);
        e.step = slope(bottom.x - top.x, e.height);
        if (textured) {
            e.u = top.u;
            e.v = top.v;
            e.ustep = static_cast<int32_t>((static_cast<int64_t>(bottom.u) - top.u) / e.height);
            e.vstep = static_cast<int32_t>((static_cast<int64_t>(bottom.v) - top.v) / e.height);
        }
    }
    return edges;
}

}  // namespace polyscan
