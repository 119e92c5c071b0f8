// Primitive setup and scan conversion. Edges are stepped in exact integer arithmetic
// on vertices snapped to 1/16 pixel, so the pixels an edge gives a row depend only on
// the edge's two ends: the triangles on both sides of it split the row exactly.
#include "platform/raster/internal.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns triangles, lines and points into horizontal runs of pixels and hands each run to
// raster_span. A draw first rejects what cannot be drawn, then fills a RasterSetup on its stack
// with one plane per attribute and the stages to run, and only then walks the pixels. Triangles
// walk two integer edges at a time, while lines and points work from unsnapped floating-point
// positions. Edge smoothing is built from ordinary triangle draws with a changed copy of the
// state. Nothing is kept between draws.
constexpr int SUB = 16;  // subpixel steps per pixel
// With 2^20 pixels and 16 steps, snapped coordinates stay within 2^24, so the products of two
// differences in the area and edge sums fit easily in 64 bits.
constexpr float COORD_LIMIT = 1048576.0f;

int64_t floor_div(int64_t n, int64_t d) {  // d > 0
    // C++ division truncates towards 0, so negative quotients with a remainder need one less: −7 /
    // 16 gives 0, the floor is −1.
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}
int64_t ceil_div(int64_t n, int64_t d) { return -floor_div(-n, d); }

// Must pass before snapping, since rounding a NaN or a huge value to an integer has no usable
// result. A zero or negative oow is let through and raised later.
bool finite_vertex(const RasterVertex* v) {
    return std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z) && std::isfinite(v->oow) &&
           std::isfinite(v->u) && std::isfinite(v->v) && std::fabs(v->x) <= COORD_LIMIT &&
           std::fabs(v->y) <= COORD_LIMIT;
}

// The drawable rectangle: the clip rectangle within the target.
struct Bounds {
    int32_t x0, y0, x1, y1;
};
Bounds bounds(const RasterTarget* t, const RasterState* s) {
    // The result may be empty (x0 >= x1 or y0 >= y1); each draw checks for that itself.
    Bounds b{std::max(0, s->clip_x0), std::max(0, s->clip_y0), std::min(t->width, s->clip_x1),
             std::min(t->height, s->clip_y1)};
    return b;
}

// How attribute values at the vertices become planes: a triangle's three vertices, a
// line's two along its major axis, or a point's one.
struct Basis {
    int count;
    bool x_major;  // lines
    // Distances from the first vertex in pixels. Triangles fill these from the snapped positions,
    // so the planes fit the edges that are really walked.
    double x0, y0, dx1, dy1, dx2, dy2, inv_det;
};

// Solves for the two slopes by Cramer's rule. For vertices (0,0), (4,0), (0,2) with values 0, 8,
// 6, inv_det is 1/8, ddx is 8·2/8 = 2 and ddy is 6·4/8 = 3.
RasterPlane plane(const Basis& b, double a0, double a1, double a2) {
    RasterPlane p{a0, 0.0, 0.0};
    if (b.count == 3) {
        double d1 = a1 - a0, d2 = a2 - a0;
        p.ddx = (d1 * b.dy2 - d2 * b.dy1) * b.inv_det;
        p.ddy = (d2 * b.dx1 - d1 * b.dx2) * b.inv_det;
    } else if (b.count == 2) {
        // Only the major axis carries a slope, so the pixels across a thick line share one value.
        // That axis has a nonzero length, as zero-length lines are refused earlier.
        if (b.x_major)
            p.ddx = (a1 - a0) / b.dx1;
        else
            p.ddy = (a1 - a0) / b.dy1;
    }
    return p;
}

double ch(uint32_t c, int shift) { return double((c >> shift) & 0xFF); }

// The fogged fraction a table gives depth w, linear between the entries around it.
double fog_table_at(const uint8_t* table, double w) {
    if (table == nullptr) return 0.0;
    // Written as a negation so that a NaN depth also takes the first entry and does not enter the
    // search.
    if (!(w > raster_fog_depth(0))) return table[0] / 255.0;
    for (int i = 1; i < RASTER_FOG_TABLE; ++i) {
        double hi = raster_fog_depth(i);
        if (w <= hi) {
            // Entries 3 and 4 stand for depths 1.6 and 2. A w of 1.8 gives k = 0.5, so table
            // values 40 and 60 yield 50/255.
            double lo = raster_fog_depth(i - 1), k = (w - lo) / (hi - lo);
            return (table[i - 1] + (table[i] - table[i - 1]) * k) / 255.0;
        }
    }
    return table[RASTER_FOG_TABLE - 1] / 255.0;
}

// Runs once per vertex; the result is then interpolated as a plane, so the fog curve is exact at
// the vertices and linear between them.
double fog_clear(const RasterState* s, const RasterVertex* v) {
    double f = 1.0;
    switch (s->fog) {
    case RasterFog::off: break;
    case RasterFog::linear: {
        double range = double(s->fog_end) - double(s->fog_start);
        // With start equal to end there is no ramp to divide by, so the fog becomes a hard step at
        // that z.
        f = range != 0.0 ? (double(s->fog_end) - v->z) / range : (v->z < s->fog_start ? 1.0 : 0.0);
        break;
    }
    case RasterFog::table: f = 1.0 - fog_table_at(s->fog_table, 1.0 / std::max(double(v->oow), 1e-30)); break;
    case RasterFog::exp:
    case RasterFog::exp2: {
        double w = 1.0 / std::max(double(v->oow), 1e-30);
        double d = double(s->fog_density) * w;
        // The second form is −(d·d): for d = 0.5 the clear fraction is about 0.61 with exp and
        // 0.78 with exp2.
        f = std::exp(s->fog == RasterFog::exp ? -d : -d * d);
        break;
    }
    }
    return std::clamp(f, 0.0, 1.0) * 255.0;
}

// The level a nearest mip-map choice takes: where one pixel step covers about one texel.
int choose_level(const RasterSetup& s, const RasterTexture* tex, double cx, double cy) {
    if (tex->levels == 0 || s.state->mipmap == RasterMipmap::off) return 0;
    // Without perspective the planes hold plain texels, so their slopes already are the texel
    // steps per pixel.
    double sx = s.s.ddx, sy = s.s.ddy, tx = s.t.ddx, ty = s.t.ddy;
    if (s.perspective) {
        double oow = s.oow.at + s.oow.ddx * (cx - s.ref_x) + s.oow.ddy * (cy - s.ref_y);
        oow = std::max(oow, 1e-30);
        double u = (s.s.at + s.s.ddx * (cx - s.ref_x) + s.s.ddy * (cy - s.ref_y)) / oow;
        double v = (s.t.at + s.t.ddx * (cx - s.ref_x) + s.t.ddy * (cy - s.ref_y)) / oow;
        // The planes hold texel/w, so the true step comes from the quotient rule at (cx, cy): the
        // slope of the quotient is (s' − u·oow') / oow.
        sx = (s.s.ddx - u * s.oow.ddx) / oow;
        sy = (s.s.ddy - u * s.oow.ddy) / oow;
        tx = (s.t.ddx - v * s.oow.ddx) / oow;
        ty = (s.t.ddy - v * s.oow.ddy) / oow;
    }
    // The larger squared step of the two screen directions. Halving its logarithm replaces a
    // square root, and adding 0.5 before the floor rounds to the nearest level: 3 texels per pixel
    // give 1.58 + 0.5, so level 2.
    double rho2 = std::max(sx * sx + tx * tx, sy * sy + ty * ty);
    // May be infinite either way, or not a number: all of them below 1 give level 0.
    double level = std::floor(0.5 * std::log2(rho2) + 0.5 + double(s.state->lod_bias));
    if (!(level > 0.0)) return 0;
    // Compared as a double first, so an infinite level is capped before the conversion to int. The
    // cap is a valid index because levels does not count the full-size one.
    return level >= tex->levels ? tex->levels : int(level);
}

void scale_plane(RasterPlane& p, double k) {
    p.at *= k;
    p.ddx *= k;
    p.ddy *= k;
}

// Builds every plane and chooses the stages. cx, cy: a point inside the primitive for
// the mip-map choice.
void prepare(RasterSetup& s, const RasterTarget* target, const RasterState* st, const RasterVertex* const* v,
             const Basis& b, double cx, double cy, const float (*uv2)[2] = nullptr) {
    s.target = target;
    s.state = st;
    // Planes are relative to the first vertex; raster_plane_at subtracts the same point.
    s.ref_x = b.x0;
    s.ref_y = b.y0;
    const RasterVertex* v0 = v[0];
    // Missing vertices repeat the last real one, so the comparisons and minima below work
    // unchanged for lines and points.
    const RasterVertex* v1 = b.count > 1 ? v[1] : v0;
    const RasterVertex* v2 = b.count > 2 ? v[2] : v1;
    auto make = [&](double a0, double a1, double a2) { return plane(b, a0, a1, a2); };

    s.z = make(v0->z, v1->z, v2->z);
    // Raised to a tiny positive value so that later divisions by 1/w never meet zero or a negative
    // number.
    double o0 = std::max(double(v0->oow), 1e-30), o1 = std::max(double(v1->oow), 1e-30),
           o2 = std::max(double(v2->oow), 1e-30);
    s.oow = make(o0, o1, o2);

    // Equal vertex colours count as flat even with Gouraud on. Specular differences matter only
    // when specular is added.
    s.flat =
        !st->gouraud || (v0->argb == v1->argb && v0->argb == v2->argb &&
                         (!st->specular || (v0->specular == v1->specular && v0->specular == v2->specular)));
    s.flat_argb = v0->argb;
    s.flat_specular = v0->specular;
    // In the flat case the first vertex supplies all three values, which makes the colour slopes
    // zero.
    const RasterVertex* c1 = s.flat ? v0 : v1;
    const RasterVertex* c2 = s.flat ? v0 : v2;
    s.r = make(ch(v0->argb, 16), ch(c1->argb, 16), ch(c2->argb, 16));
    s.g = make(ch(v0->argb, 8), ch(c1->argb, 8), ch(c2->argb, 8));
    s.b = make(ch(v0->argb, 0), ch(c1->argb, 0), ch(c2->argb, 0));
    s.a = make(ch(v0->argb, 24), ch(c1->argb, 24), ch(c2->argb, 24));
    s.sr = make(ch(v0->specular, 16), ch(c1->specular, 16), ch(c2->specular, 16));
    s.sg = make(ch(v0->specular, 8), ch(c1->specular, 8), ch(c2->specular, 8));
    s.sb = make(ch(v0->specular, 0), ch(c1->specular, 0), ch(c2->specular, 0));
    // Stays unset with fog off, so nothing may read this plane then.
    if (st->fog != RasterFog::off) s.fog = make(fog_clear(st, v0), fog_clear(st, v1), fog_clear(st, v2));

    s.perspective = false;
    s.dual = false;
    s.fog_colour = st->fog_colour;
    if (const RasterTexture* tex = st->texture) {
        // Equal 1/w at the vertices makes texel coordinates linear on screen, so the per-pixel
        // divide can be left out. Untextured primitives keep this false.
        s.perspective = !(v0->oow == v1->oow && v0->oow == v2->oow);
        // Repeating textures are shifted by whole periods towards 0 so that texel
        // coordinates stay small.
        double us = 0.0, vs = 0.0;
        if (st->address != RasterAddress::clamp) {
            double period = st->address == RasterAddress::mirror ? 2.0 : 1.0;
            // Wrapped u from 5.25 to 6.5 shifts by 5, to 0.25..1.5. Mirroring must shift by an
            // even number, here 4, or the image would come out reversed.
            us = std::floor(std::min({v0->u, v1->u, v2->u}) / period) * period;
            vs = std::floor(std::min({v0->v, v1->v, v2->v}) / period) * period;
        }
        double w = tex->width, h = tex->height;
        auto coord = [&](double c, double shift, double size, double oow) {
            // Multiplying by 1/w makes the value linear across the screen; the divide by the
            // interpolated 1/w undoes it at each pixel.
            return (c - shift) * size * (s.perspective ? oow : 1.0);
        };
        s.s = make(coord(v0->u, us, w, o0), coord(v1->u, us, w, o1), coord(v2->u, us, w, o2));
        s.t = make(coord(v0->v, vs, h, o0), coord(v1->v, vs, h, o1), coord(v2->v, vs, h, o2));
        // Needs the oow, s and t planes and the perspective flag, all set above, and must come
        // before the planes are scaled to the chosen level.
        unsigned level = unsigned(choose_level(s, tex, cx, cy));
        s.level = tex->level[level < unsigned(RASTER_MAXLEVELS) ? level : 0];
        if (level > 0) {
            // The planes were built in full-size texels: going from width 256 to a level 64 wide
            // multiplies them by 0.25.
            scale_plane(s.s, double(s.level.width) / w);
            scale_plane(s.t, double(s.level.height) / h);
        }
        s.st_offset = st->filter == RasterFilter::bilinear ? -0.5f : 0.0f;
        auto mask = [&](int32_t size) {
            int32_t span = st->address == RasterAddress::mirror ? 2 * size : size;
            // A single set bit means a power of two, so wrapping can be a bitwise and. Size 64
            // gives 63, or 127 mirrored; size 48 gives −1.
            return (span & (span - 1)) == 0 ? span - 1 : -1;
        };
        s.wrap_mask_s = mask(s.level.width);
        s.wrap_mask_t = mask(s.level.height);
        int bits[3];
        raster_texture_keybits(tex, bits);
        uint32_t key = 0;
        for (int c = 0; c < 3; ++c) {
            uint32_t x = (st->key_colour >> (16 - 8 * c)) & 0xFF;
            // Drops the bits the texture format cannot hold, then refills them from the high ones
            // as a decoded texel has them. At 5 bits, 0x83 becomes 0x80 and then 0x84.
            x >>= 8 - bits[c];
            x <<= 8 - bits[c];
            for (int have = bits[c]; have < 8; have += bits[c]) x |= x >> have;
            key |= x << (16 - 8 * c);
        }
        s.key_colour = key;
        // A second texture counts only alongside a first one, as this whole block is skipped when
        // texture is null.
        s.dual = st->units != RasterUnits::one && st->texture2 != nullptr;
        if (s.dual) {
            const RasterTexture* t2 = st->texture2;
            const RasterVertex* v1 = b.count > 1 ? v[1] : v0;
            const RasterVertex* v2 = b.count > 2 ? v[2] : v1;
            const float own[3][2] = {{v0->u, v0->v}, {v1->u, v1->v}, {v2->u, v2->v}};
            const float(*c2)[2] = uv2 != nullptr ? uv2 : own;
            auto second = [&](int k, int axis, double size, double oow) {
                return double(c2[k][axis]) * size * (s.perspective ? oow : 1.0);
            };
            s.s2 =
                make(second(0, 0, t2->width, o0), second(1, 0, t2->width, o1), second(2, 0, t2->width, o2));
            s.t2 = make(second(0, 1, t2->height, o0), second(1, 1, t2->height, o1),
                        second(2, 1, t2->height, o2));
            // The second texture has no mip-map choice, so its planes stay in full-size texels.
            s.level2 = t2->level[0];
            auto mask2 = [&](int32_t size) {
                int32_t span = st->address2 == RasterAddress::mirror ? 2 * size : size;
                return (span & (span - 1)) == 0 ? span - 1 : -1;
            };
            s.wrap2_s = mask2(s.level2.width);
            s.wrap2_t = mask2(s.level2.height);
        }
    }
    // Comes last because the choice reads the planes and flags set above.
    raster_choose_stages(s);
}

// One edge between snapped vertices (x0, y0) above (x1, y1): for row py it gives the
// first pixel whose centre is at or right of the edge, exactly.
struct Edge {
    // q is the pixel and r the remainder, kept in −d < r <= 0; a and b are the whole and
    // fractional pixels per row, with 0 <= b < d; d is the common denominator.
    int64_t q, r, a, b, d;

    // Needs y1 > y0. Edge (0,0) to (32,64) in snapped units at row 0 gives d = 1024, n = −256, q =
    // 0, r = −256, a = 0 and b = 512. One step makes r 256, so q becomes 1 and r −768.
    void start(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int32_t py) {
        int64_t dy = y1 - y0, dx = x1 - x0;
        d = SUB * dy;
        int64_t n = (x0 - SUB / 2) * dy + dx * (int64_t(py) * SUB + SUB / 2 - y0);
        q = ceil_div(n, d);
        r = n - q * d;
        a = floor_div(SUB * dx, d);
        b = SUB * dx - a * d;
    }
    void step() {
        q += a;
        r += b;
        // One correction is enough: r was at most 0 and b is below d, so the sum stays below d.
        if (r > 0) {
            ++q;
            r -= d;
        }
    }
};

struct Snapped {
    int64_t x, y;
};

Snapped snap(const RasterVertex* v) {
    return {std::llround(double(v->x) * SUB), std::llround(double(v->y) * SUB)};
}

// First row whose centre is at or below snapped y.
int32_t row_at(int64_t y) { return int32_t(ceil_div(y - SUB / 2, SUB)); }

}  // namespace

// Four entries per doubling, rising throughout: entry 3 is 8/5 = 1.6, entry 4 is 16/8 = 2 and
// entry 63 is 262144/5 = 52428.8.
double raster_fog_depth(int i) { return double(1 << (3 + i / 4)) / double(8 - i % 4); }

int64_t raster_draw_triangle(const RasterTarget* target, const RasterState* state, const RasterVertex* a,
                             const RasterVertex* b, const RasterVertex* c) {
    return raster_draw_triangle2(target, state, a, b, c, nullptr);
}

int64_t raster_draw_triangle2(const RasterTarget* target, const RasterState* state, const RasterVertex* a,
                              const RasterVertex* b, const RasterVertex* c, const float (*uv2)[2]) {
    if (!finite_vertex(a) || !finite_vertex(b) || !finite_vertex(c)) return 0;
    Snapped p[3] = {snap(a), snap(b), snap(c)};
    // Twice the signed area in snapped units. With y pointing down, (0,0), (1,0), (0,1) is
    // positive.
    int64_t area2 = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    // A sliver whose corners snap onto one line has area 0 and stops here, which also keeps
    // inv_det finite.
    if (area2 == 0 || (state->cull == RasterCull::negative && area2 < 0) ||
        (state->cull == RasterCull::positive && area2 > 0))
        return 0;
    Bounds bb = bounds(target, state);
    if (bb.x0 >= bb.x1 || bb.y0 >= bb.y1) return 0;

    // Sort by y; the order is only for stepping, the planes use the vertices as given.
    int i0 = 0, i1 = 1, i2 = 2;
    if (p[i1].y < p[i0].y) std::swap(i0, i1);
    if (p[i2].y < p[i0].y) std::swap(i0, i2);
    if (p[i2].y < p[i1].y) std::swap(i1, i2);
    const Snapped &top = p[i0], &mid = p[i1], &bot = p[i2];

    // A row belongs to the triangle when its centre is at or below the top and above the bottom. A
    // vertex at y = 2.5 starts row 2 for the triangle below it and leaves that row out of the one
    // above.
    int32_t y_first = std::max(row_at(top.y), bb.y0);
    int32_t y_mid = std::clamp(row_at(mid.y), bb.y0, bb.y1);
    int32_t y_end = std::min(row_at(bot.y), bb.y1);
    if (y_first >= y_end) return 0;
    int64_t minx = std::min({p[0].x, p[1].x, p[2].x}), maxx = std::max({p[0].x, p[1].x, p[2].x});
    // Leaves before the costly setup when no pixel centre can fall between the clip sides.
    if (ceil_div(maxx - SUB / 2, SUB) <= bb.x0 || ceil_div(minx - SUB / 2, SUB) >= bb.x1) return 0;

    RasterSetup s;
    const RasterVertex* v[3] = {a, b, c};
    // The area is in 1/16 pixel steps on both axes, hence SUB·SUB in the inverse determinant.
    Basis basis{3,
                false,
                double(p[0].x) / SUB,
                double(p[0].y) / SUB,
                double(p[1].x - p[0].x) / SUB,
                double(p[1].y - p[0].y) / SUB,
                double(p[2].x - p[0].x) / SUB,
                double(p[2].y - p[0].y) / SUB,
                double(SUB * SUB) / double(area2)};
    prepare(s, target, state, v, basis, double(p[0].x + p[1].x + p[2].x) / (3.0 * SUB),
            double(p[0].y + p[1].y + p[2].y) / (3.0 * SUB), uv2);

    // The long edge (top to bottom) is on the left when the middle vertex lies right of it.
    int64_t cross = (mid.x - top.x) * (bot.y - top.y) - (bot.x - top.x) * (mid.y - top.y);
    bool long_left = cross > 0;

    Edge longe;
    // Started once and stepped through both halves, so it already stands on the right row when the
    // lower half begins.
    longe.start(top.x, top.y, bot.x, bot.y, y_first);
    int64_t covered = 0;
    auto run = [&](Edge& shorte, int32_t from, int32_t to) {
        for (int32_t y = from; y < to; ++y) {
            Edge& l = long_left ? longe : shorte;
            Edge& r = long_left ? shorte : longe;
            // Only the run is clipped; q itself stays exact for the following rows.
            int64_t x0 = std::max<int64_t>(l.q, bb.x0), x1 = std::min<int64_t>(r.q, bb.x1);
            if (x0 < x1) {
                // The right edge's q is the first pixel not drawn. A neighbour using that edge on
                // its left starts at the same q, so the pixel is drawn once.
                raster_span(s, int32_t(x0), y, int32_t(x1 - x0));
                covered += x1 - x0;
            }
            // Both edges must step on each row, even when the run is empty or clipped away.
            longe.step();
            shorte.step();
        }
    };
    if (y_first < y_mid) {
        Edge upper;
        upper.start(top.x, top.y, mid.x, mid.y, y_first);
        run(upper, y_first, std::min(y_mid, y_end));
    }
    int32_t from = std::max(y_first, y_mid);
    // Also covers a flat top and an upper half above the clip rectangle: the short edge then
    // starts directly at this row.
    if (from < y_end) {
        Edge lower;
        lower.start(mid.x, mid.y, bot.x, bot.y, from);
        run(lower, from, y_end);
    }
    return covered;
}

int64_t raster_draw_line(const RasterTarget* target, const RasterState* state, const RasterVertex* a,
                         const RasterVertex* b) {
    if (!finite_vertex(a) || !finite_vertex(b)) return 0;
    Bounds bb = bounds(target, state);
    double dx = double(b->x) - a->x, dy = double(b->y) - a->y;
    if ((dx == 0 && dy == 0) || bb.x0 >= bb.x1 || bb.y0 >= bb.y1) return 0;
    bool x_major = std::fabs(dx) >= std::fabs(dy);
    int32_t width = std::max(1, int32_t(std::lround(std::max(1.0f, state->line_width))));

    RasterSetup s;
    const RasterVertex* v[2] = {a, b};
    Basis basis{2, x_major, a->x, a->y, dx, dy, 0, 0, 0};
    prepare(s, target, state, v, basis, (a->x + b->x) * 0.5, (a->y + b->y) * 0.5);

    // Pixels whose centres lie from the start (inclusive) to the end (exclusive) along
    // the major axis, in the line's own direction.
    double m0 = x_major ? a->x : a->y, m1 = x_major ? b->x : b->y;
    double n0 = x_major ? a->y : a->x, slope = x_major ? dy / dx : dx / dy;
    int32_t step = m1 > m0 ? 1 : -1;
    // From x = 0.5 to 3.5 the pixels are 0, 1, 2; drawn backwards they are 3, 2, 1. The end pixel
    // is left for the next line of a strip.
    int64_t first = step > 0 ? int64_t(std::ceil(m0 - 0.5)) : int64_t(std::floor(m0 - 0.5));
    int64_t last = step > 0 ? int64_t(std::ceil(m1 - 0.5)) : int64_t(std::floor(m1 - 0.5));
    int32_t lo_major = x_major ? bb.x0 : bb.y0, hi_major = x_major ? bb.x1 : bb.y1;
    int32_t lo_minor = x_major ? bb.y0 : bb.x0, hi_minor = x_major ? bb.y1 : bb.x1;
    // Only the stretch inside the clip rectangle is walked.
    if (step > 0) {
        first = std::max<int64_t>(first, lo_major);
        // Keeps last from falling behind first; the loop stops only on equality and would
        // otherwise run past it.
        last = std::max(first, std::min<int64_t>(last, hi_major));
    } else {
        first = std::min<int64_t>(first, hi_major - 1);
        last = std::min(first, std::max<int64_t>(last, lo_major - 1));
    }
    int64_t covered = 0;
    for (int64_t m = first; m != last; m += step) {
        // Computed afresh from m, so clipping the start does not move the line and no rounding
        // error builds up.
        double n = n0 + (double(m) + 0.5 - m0) * slope;
        // Centres the width on the line: at n = 5.5 a width of 3 covers 4, 5 and 6, and a width of
        // 1 covers 5.
        int64_t n_first = int64_t(std::floor(n - width * 0.5 + 0.5));
        int64_t lo = std::max<int64_t>(n_first, lo_minor);
        int64_t hi = std::min<int64_t>(n_first + width, hi_minor);
        if (lo >= hi) continue;
        if (x_major) {
            for (int64_t y = lo; y < hi; ++y) raster_span(s, int32_t(m), int32_t(y), 1);
        } else {
            raster_span(s, int32_t(lo), int32_t(m), int32_t(hi - lo));
        }
        covered += hi - lo;
    }
    return covered;
}

int64_t raster_draw_point(const RasterTarget* target, const RasterState* state, const RasterVertex* a) {
    if (!finite_vertex(a)) return 0;
    Bounds bb = bounds(target, state);
    int32_t width = std::max(1, int32_t(std::lround(std::max(1.0f, state->line_width))));
    int64_t x0 = int64_t(std::floor(a->x - width * 0.5 + 0.5));
    int64_t y0 = int64_t(std::floor(a->y - width * 0.5 + 0.5));
    int64_t xl = std::max<int64_t>(x0, bb.x0), xr = std::min<int64_t>(x0 + width, bb.x1);
    int64_t yt = std::max<int64_t>(y0, bb.y0), yb = std::min<int64_t>(y0 + width, bb.y1);
    if (xl >= xr || yt >= yb) return 0;
    RasterSetup s;
    const RasterVertex* v[1] = {a};
    // A count of 1 leaves all slopes at zero, so the whole square takes the vertex's values.
    Basis basis{1, false, a->x, a->y, 0, 0, 0, 0, 0};
    prepare(s, target, state, v, basis, a->x, a->y);
    for (int64_t y = yt; y < yb; ++y) raster_span(s, int32_t(xl), int32_t(y), int32_t(xr - xl));
    return (xr - xl) * (yb - yt);
}

int64_t raster_smooth_edges(const RasterTarget* target, const RasterState* state, const RasterVertex* a,
                            const RasterVertex* b, const RasterVertex* c, uint32_t edges) {
    const RasterVertex* corner[3] = {a, b, c};
    for (const RasterVertex* v : corner)
        if (!finite_vertex(v)) return 0;
    // Uses unsnapped positions; past the zero check, only the sign is needed, to tell the winding.
    const double area2 =
        (double(b->x) - a->x) * (double(c->y) - a->y) - (double(c->x) - a->x) * (double(b->y) - a->y);
    if (area2 == 0) return 0;
    // The fringe fades over the page and leaves the depth buffer to the triangle.
    RasterState fringe = *state;
    // The fade lives in the vertex alpha, so it needs both alpha blending and Gouraud; flat
    // colouring would give the whole strip the first corner's alpha.
    fringe.blend = RasterBlend::alpha;
    fringe.depth_write = false;
    fringe.cull = RasterCull::none;
    fringe.gouraud = true;
    int64_t covered = 0;
    for (int edge = 0; edge < 3; ++edge) {
        if ((edges & (1u << edge)) == 0) continue;
        const RasterVertex& p = *corner[edge];
        const RasterVertex& q = *corner[(edge + 1) % 3];
        double dx = double(q.x) - p.x, dy = double(q.y) - p.y, length = std::hypot(dx, dy);
        if (length == 0) continue;
        // Outward: away from the third corner, whichever way the triangle winds.
        double nx = dy / length, ny = -dx / length;
        if (area2 < 0) {
            nx = -nx;
            ny = -ny;
        }
        // Copies keep depth, texture coordinates and colour; only the position moves out by one
        // pixel and the alpha drops to 0.
        RasterVertex po = p, qo = q;
        po.x = float(p.x + nx);
        po.y = float(p.y + ny);
        qo.x = float(q.x + nx);
        qo.y = float(q.y + ny);
        po.argb &= 0x00FFFFFFu;
        qo.argb &= 0x00FFFFFFu;
        // The strip is split along the diagonal from p to qo. Both halves snap that edge alike, so
        // no pixel on it is blended twice.
        covered += raster_draw_triangle(target, &fringe, &p, &q, &qo);
        covered += raster_draw_triangle(target, &fringe, &qo, &po, &p);
    }
    return covered;
}
