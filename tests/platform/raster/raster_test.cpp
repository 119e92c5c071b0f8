/*
 * Checks the rasterizer's coverage, culling, clipping, blending, depth, fog, texture units and
 * dithering by drawing small shapes on a Page and reading the pixels back. Most tests follow one
 * path: build a page, take the default state for its target, change the few fields under test,
 * draw, then compare pixels or the returned pixel count. Coverage is checked by additive blending
 * of a colour of 1 per channel, so that a second write shows up as 2. Expected colours are worked
 * out by hand, with a tolerance where rounding may differ.
 */
#include "platform/raster/raster.h"
#include "tests/platform/raster/page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace rastertest;

TEST(Raster, TriangleCoversPixelCentresWithTopLeftRule) {
    Page page(8, 8, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    // The lower-left half of the 4x4 square at the origin; its diagonal is a right edge.
    RasterVertex a = vtx(0, 0, 0xFFFF0000), b = vtx(4, 4, 0xFFFF0000), c = vtx(0, 4, 0xFFFF0000);
    // Rows 0 to 3 hold 0, 1, 2 and 3 pixels, 6 in all. Centres with x equal to y lie exactly on
    // the diagonal, and a right edge does not own them.
    EXPECT_EQ(raster_draw_triangle(&page.target, &st, &a, &b, &c), 6);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(page.at(x, y), (y < 4 && x < y) ? 0xFFFF0000u : 0u) << x << "," << y;
}

TEST(Raster, CullingBySignedArea) {
    Page page(8, 8, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    RasterVertex a = vtx(0, 0), b = vtx(8, 0), c = vtx(0, 8);  // positive area (y down)
    st.cull = RasterCull::positive;
    EXPECT_EQ(raster_draw_triangle(&page.target, &st, &a, &b, &c), 0);
    // Swapping the last two vertices reverses the winding and with it the sign of the area, so the
    // same triangle now passes.
    EXPECT_GT(raster_draw_triangle(&page.target, &st, &a, &c, &b), 0);
    st.cull = RasterCull::negative;
    EXPECT_EQ(raster_draw_triangle(&page.target, &st, &a, &c, &b), 0);
    EXPECT_GT(raster_draw_triangle(&page.target, &st, &a, &b, &c), 0);
}

// Every pixel of a fan of neighbouring triangles is written exactly once: additive
// blending of 1 counts the writes.
TEST(Raster, FanOfNeighboursDrawsEveryPixelOnce) {
    Page page(64, 64, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    // On a zeroed page one write leaves 0xFF010101 and a second would leave 0xFF020202.
    st.blend = RasterBlend::additive;
    const int spokes = 37;
    // A hub off the pixel grid makes the spokes pass between and close to pixel centres at many
    // different slopes.
    const float cx = 31.3f, cy = 30.7f;
    RasterVertex hub = vtx(cx, cy, 0xFF010101);
    std::vector<RasterVertex> rim;
    for (int i = 0; i <= spokes; ++i) {
        double angle = 2 * M_PI * i / spokes;
        // Corners of odd spokes lie off-pixel and outside the page: clipping must keep the rule.
        double radius = (i & 1) ? 45.0 : 27.0;
        rim.push_back(
            vtx(float(cx + radius * std::cos(angle)), float(cy + radius * std::sin(angle)), 0xFF010101));
    }
    // The last point must be the first one exactly. The loop gives index 37, an odd number, radius
    // 45, while index 0 has radius 27, so without this copy the outline would not close.
    rim.back() = rim.front();
    int64_t covered = 0;
    for (int i = 0; i < spokes; ++i)
        covered += raster_draw_triangle(&page.target, &st, &hub, &rim[i], &rim[i + 1]);
    EXPECT_EQ(page.count(0xFF020202), 0);
    // The returned counts must agree with the page as well. A pixel written twice would be counted
    // twice in covered but appear once on the page.
    EXPECT_EQ(page.count(0xFF010101), covered);
    // No gaps: every pixel whose centre lies inside the outline, clear of its border, is drawn.
    int inside_pixels = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            double px = x + 0.5, py = y + 0.5;
            // These checks work on the outline alone and do not use the rasterizer, so a gap along
            // a spoke inside the fan cannot hide.
            bool inside = false, near_border = false;
            for (int i = 0; i < spokes; ++i) {
                double ax = rim[i].x, ay = rim[i].y, bx = rim[i + 1].x, by = rim[i + 1].y;
                // Even-odd test: each outline edge crossed by a ray going right from the centre
                // flips inside. The first condition also rules out horizontal edges, so by - ay is
                // not zero in the division.
                if ((ay > py) != (by > py) && px < ax + (py - ay) * (bx - ax) / (by - ay)) inside = !inside;
                double ex = bx - ax, ey = by - ay;
                // Position of the nearest point along the edge, held to 0..1 so that beyond an end
                // the distance is taken to the corner and not to the endless line.
                double t = std::clamp(((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
                // The margin of 0.1 is wider than a snapping step of 1/16 = 0.0625, so pixels
                // whose coverage could change by snapping are left out.
                near_border |= std::hypot(ax + t * ex - px, ay + t * ey - py) < 0.1;  // vertices snap to 1/16
            }
            if (inside && !near_border) {
                ++inside_pixels;
                EXPECT_EQ(page.at(x, y), 0xFF010101u) << x << "," << y;
            }
        }
    // Guards against a loop that checks next to nothing, for instance if the outline test rejected
    // every pixel.
    EXPECT_GT(inside_pixels, 2000);
}

// A grid of quads with vertices off the pixel grid: shared edges in every direction.
TEST(Raster, MeshOfQuadsLeavesNoGapsAndNoOverlaps) {
    Page page(50, 40, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    st.blend = RasterBlend::additive;
    const int n = 7;
    // The mesh must reach past all four page borders. Its left side is at most -3.3 + 0.74 = -2.56
    // and its right side at least -3.3 + 56.7 = 53.4; its top is at most -1.79 and its bottom at
    // least 42.55, against a page of 50x40.
    RasterVertex grid[n + 1][n + 1];
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            grid[j][i] =
                vtx(-3.3f + i * 8.1f + (j % 3) * 0.37f, -2.6f + j * 6.45f + (i % 2) * 0.81f, 0xFF010101);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Alternate the diagonal so that edges run both ways.
            const RasterVertex &a = grid[j][i], &b = grid[j][i + 1], &c = grid[j + 1][i + 1],
                               &d = grid[j + 1][i];
            if ((i + j) & 1) {
                raster_draw_triangle(&page.target, &st, &a, &b, &c);
                raster_draw_triangle(&page.target, &st, &a, &c, &d);
            } else {
                raster_draw_triangle(&page.target, &st, &b, &c, &d);
                raster_draw_triangle(&page.target, &st, &d, &a, &b);
            }
        }
    // All 2000 pixels hold exactly one write: a gap would leave 0 and an overlap 0xFF020202, and
    // either would lower this count.
    EXPECT_EQ(page.count(0xFF010101), 50 * 40);
}

TEST(Raster, GouraudColourFollowsTheVertices) {
    Page page(32, 32, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    RasterVertex a = vtx(0, 0, 0xFFFF0000), b = vtx(32, 0, 0xFF00FF00), c = vtx(0, 32, 0xFF0000FF);
    raster_draw_triangle(&page.target, &st, &a, &b, &c);
    // The corner pixels are not pure because their centres lie inside the triangle. The centre of
    // (30, 0) is 30.5/32 of the way to b, so green is about 243, which is 12 below full and sets
    // the tolerance.
    EXPECT_TRUE(near_argb(page.at(0, 0), 0xFFFF0000, 12));
    EXPECT_TRUE(near_argb(page.at(30, 0), 0xFF00FF00, 12));
    EXPECT_TRUE(near_argb(page.at(0, 30), 0xFF0000FF, 12));
    // Pixel centre (8.5, 8.5): weights 15/32 red, 8.5/32 green and blue.
    EXPECT_TRUE(near_argb(page.at(8, 8), 0xFF774343, 1));
    // Flat shading takes the first vertex's colour everywhere.
    st.gouraud = false;
    // The vertices are rotated so that b comes first. Its green must then fill the triangle,
    // including the corners that were red and blue before.
    raster_draw_triangle(&page.target, &st, &b, &c, &a);
    EXPECT_EQ(page.at(0, 0), 0xFF00FF00u);
    EXPECT_EQ(page.at(0, 30), 0xFF00FF00u);
}

TEST(Raster, ClipRectangleBoundsEveryPrimitive) {
    Page page(16, 16, RasterFormat::rgb565);
    RasterState st;
    raster_state_default(&st, &page.target);
    // The upper bounds are exclusive: columns 4 to 9 and rows 5 to 8 remain, 6 x 4 = 24 pixels.
    st.clip_x0 = 4, st.clip_y0 = 5, st.clip_x1 = 10, st.clip_y1 = 9;
    EXPECT_EQ(quad(page, st, -100, -100, 100, 100, 0xFFFFFFFF), 6 * 4);
    RasterVertex a = vtx(0, 6.5f), b = vtx(16, 6.5f);
    // The line crosses all 16 columns in row 6, and the clip rectangle keeps columns 4 to 9 of it.
    EXPECT_EQ(raster_draw_line(&page.target, &st, &a, &b), 6);
    RasterVertex p = vtx(2.5f, 6.5f);
    // Column 2 is left of the clip rectangle, so the point is dropped and counts nothing.
    EXPECT_EQ(raster_draw_point(&page.target, &st, &p), 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(page.at(x, y), (x >= 4 && x < 10 && y >= 5 && y < 9) ? 0xFFFFu : 0u);
    // Whole-page clip with a clip rectangle beyond the page.
    raster_state_default(&st, nullptr);
    // The quad reaches past every side, yet the count stops at 16 x 16 = 256: the page itself
    // bounds the drawing when the state was set up without a target.
    EXPECT_EQ(quad(page, st, -5, -5, 30, 30, 0xFF000000), 256);
}

TEST(Raster, DegenerateAndNonFiniteTrianglesDrawNothing) {
    Page page(8, 8, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    // The points a, b and c lie on one line and enclose no area. The x of far, 2e7, is beyond the
    // coordinate limit of 1048576 that the next test draws at.
    RasterVertex a = vtx(0, 0), b = vtx(4, 4), c = vtx(8, 8), far = vtx(2e7f, 0), nan = vtx(NAN, 1);
    EXPECT_EQ(raster_draw_triangle(&page.target, &st, &a, &b, &c), 0);
    RasterVertex d = vtx(0, 8);
    EXPECT_EQ(raster_draw_triangle(&page.target, &st, &a, &far, &d), 0);
    EXPECT_EQ(raster_draw_triangle(&page.target, &st, &a, &nan, &d), 0);
    EXPECT_EQ(raster_draw_line(&page.target, &st, &a, &nan), 0);
    EXPECT_EQ(raster_draw_point(&page.target, &st, &nan), 0);
    // The zero counts above could be wrong while pixels are still written, so the page itself is
    // checked too.
    EXPECT_EQ(page.count(0), 64);
}

// Coordinates at the accepted limit: only the part inside the clip rectangle is walked.
TEST(Raster, PrimitivesAtTheCoordinateLimit) {
    Page page(8, 8, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    RasterVertex a = vtx(-1048576, 3.5f), b = vtx(1048576, 3.5f), c = vtx(0, -1048576);
    // Drawn from right to left. Of a line about two million pixels long only the 8 on the page are
    // counted, all in row 3.
    EXPECT_EQ(raster_draw_line(&page.target, &st, &b, &a), 8);
    // Centres of rows 0 to 2, at y 0.5 to 2.5, are inside. Row 3 has its centre at 3.5, exactly on
    // the bottom edge, which does not own it.
    EXPECT_EQ(raster_draw_triangle(&page.target, &st, &a, &b, &c), 8 * 3);  // rows above y 3.5
    // Row 3 comes from the line and rows 0 to 2 from the triangle, together 32 pixels.
    EXPECT_EQ(page.count(0xFFFFFFFF), 8 * 4);
}

TEST(Raster, LinesLeaveOutTheirLastPixel) {
    Page page(16, 16, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    // As in the fan test, a joint drawn by both of its lines would read 0xFF020202.
    st.blend = RasterBlend::additive;
    // A closed strip: every joint is drawn once.
    RasterVertex p[5] = {vtx(2.5f, 2.5f, 0xFF010101), vtx(12.5f, 3.5f, 0xFF010101),
                         vtx(11.5f, 13.5f, 0xFF010101), vtx(1.5f, 9.5f, 0xFF010101),
                         vtx(2.5f, 2.5f, 0xFF010101)};
    int64_t drawn = 0;
    for (int i = 0; i < 4; ++i) drawn += raster_draw_line(&page.target, &st, &p[i], &p[i + 1]);
    // Each line gives as many pixels as its longer axis is long: 10 across, 10 down, 10 across and
    // 7 up. With the last pixel left out, the next line supplies it as its first.
    EXPECT_EQ(drawn, 10 + 10 + 10 + 7);
    EXPECT_EQ(page.count(0xFF010101), drawn);
    // The start of the strip is also its end. The first line draws this pixel and the fourth stops
    // before it.
    EXPECT_EQ(page.at(2, 2), 0xFF010101u);
    EXPECT_EQ(page.at(12, 3), 0xFF010101u);
    EXPECT_EQ(page.at(11, 13), 0xFF010101u);

    // Colour runs from one end to the other; a wide line covers width rows.
    Page wide(16, 16, RasterFormat::argb8888);
    raster_state_default(&st, &wide.target);
    st.line_width = 3;
    RasterVertex a = vtx(0, 8, 0xFF000000), b = vtx(16, 8, 0xFFFF0000);
    // Width 3 at y 8 covers rows 7, 8 and 9, with 16 pixels in each.
    EXPECT_EQ(raster_draw_line(&wide.target, &st, &a, &b), 16 * 3);
    // Colour is taken at pixel centres: 255 x 0.5/16 is about 8 (0x08) in column 0, and 255 x
    // 15.5/16 is about 247 (0xF7) in column 15.
    EXPECT_TRUE(near_argb(wide.at(0, 7), 0xFF080000, 1));
    EXPECT_TRUE(near_argb(wide.at(15, 9), 0xFFF70000, 1));
    // Rows 6 and 10 lie just outside the three rows and must stay untouched.
    EXPECT_EQ(wide.at(5, 6), 0u);
    EXPECT_EQ(wide.at(5, 10), 0u);
}

TEST(Raster, PointsFillThePixelHoldingThem) {
    Page page(8, 8, RasterFormat::rgb565);
    RasterState st;
    raster_state_default(&st, &page.target);
    RasterVertex p = vtx(3.9f, 5.1f, 0xFFFFFFFF);
    // The coordinates are floored, not rounded: (3.9, 5.1) lies in pixel (3, 5).
    EXPECT_EQ(raster_draw_point(&page.target, &st, &p), 1);
    EXPECT_EQ(page.at(3, 5), 0xFFFFu);
    st.line_width = 2;
    RasterVertex q = vtx(1.0f, 1.0f, 0xFFFF0000);
    // A point of width 2 centred on the corner (1, 1) spans 0 to 2 both ways, so it fills pixels
    // (0, 0) to (1, 1).
    EXPECT_EQ(raster_draw_point(&page.target, &st, &q), 4);
    EXPECT_EQ(page.count(0xF800), 4);
    EXPECT_EQ(page.at(0, 0), 0xF800u);
    EXPECT_EQ(page.at(1, 1), 0xF800u);
}

// The blend modes against a known page colour, on both page formats.
TEST(Raster, BlendModes) {
    // Draws colour over the page colour 0xFF808000 and expects want. For alpha with 0x800000FF the
    // source weighs 128/255, about 0.502: red falls to 128 x 0.498 = 64 (0x40), blue rises to 128
    // (0x80), and alpha mixes the same way to 191 (0xBF).
    struct Case {
        RasterBlend blend;
        uint32_t colour, want;
    } cases[] = {
        {RasterBlend::opaque, 0x400000FF, 0x400000FF},   {RasterBlend::alpha, 0x800000FF, 0xBF404080},
        {RasterBlend::alpha, 0xFF0000FF, 0xFF0000FF},    {RasterBlend::alpha, 0x000000FF, 0xFF808000},
        {RasterBlend::additive, 0x80FF0000, 0xFFFF8000}, {RasterBlend::fade, 0x40FFFFFF, 0xBF606000},
        {RasterBlend::multiply, 0xFF80FF00, 0xFF408000},
    };
    // Fade ignores the source colour and only scales the page by one minus the source alpha: 0x40
    // keeps about 0.749, so 128 becomes 96 (0x60). Multiply takes 128 x 128/255 = 64 (0x40) for
    // red.
    for (const Case& c : cases) {
        for (RasterFormat format : {RasterFormat::argb8888, RasterFormat::rgb565}) {
            Page page(4, 4, format);
            RasterState st;
            raster_state_default(&st, &page.target);
            // Dithering would vary the rgb565 result by pixel position, and only pixel (2, 2) is
            // read.
            st.dither = false;
            raster_clear(&page.target, 0, 0, 4, 4, 0xFF808000);
            st.blend = c.blend;
            quad(page, st, 0, 0, 4, 4, c.colour);
            uint32_t want = c.want;
            int tolerance = 1;
            if (format == RasterFormat::rgb565) {
                // Sending the expected colour through rgb565 and back gives it the same loss of
                // precision as the page. One step of a five-bit channel is about 8, hence the
                // wider tolerance.
                want = raster_unpack(format, raster_pack(format, want));
                tolerance = 8;
            }
            uint32_t got = page.argb(2, 2);
            // An rgb565 page stores no alpha, so it is set to the same value on both sides and
            // drops out of the comparison.
            if (format == RasterFormat::rgb565) got |= 0xFF000000u, want |= 0xFF000000u;
            EXPECT_TRUE(near_argb(got, want, tolerance))
                << "blend " << int(c.blend) << " format " << int(format);
        }
    }
}

TEST(Raster, AlphaTestDiscardsByFragmentAlpha) {
    Page page(4, 1, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    st.alpha_func = RasterCompare::greater_equal;
    st.alpha_ref = 0x40;
    RasterVertex a = vtx(0, 0, 0x3FFFFFFF), b = vtx(4, 0, 0x3FFFFFFF), c = vtx(0, 1, 0x3FFFFFFF);
    raster_draw_triangle(&page.target, &st, &a, &b, &c);
    // Alpha 0x3F is one below the reference, so nothing may be written, even with opaque blending.
    EXPECT_EQ(page.count(0), 4);
    a.argb = b.argb = c.argb = 0x40FFFFFF;
    raster_draw_triangle(&page.target, &st, &a, &b, &c);
    // Alpha equal to the reference passes. The opaque write stores the fragment's alpha too.
    EXPECT_EQ(page.at(0, 0), 0x40FFFFFFu);
}

// Two overlapping quads: the nearer one wins whichever is drawn first, with z and w depth.
TEST(Raster, DepthTestedPair) {
    for (RasterDepth mode : {RasterDepth::z, RasterDepth::w}) {
        for (bool near_first : {true, false}) {
            Page page(16, 16, RasterFormat::rgb565, true);
            RasterState st;
            raster_state_default(&st, &page.target);
            st.depth = mode;
            st.depth_func = RasterCompare::less;
            // Draws an 8x8 square: the near one in columns 2 to 9, the far one in columns 6 to 13.
            // The near square has the smaller z (0.25 against 0.75) and also the smaller w (2
            // against 6), so both depth modes must agree on the order.
            auto draw = [&](bool near) {
                float z = near ? 0.25f : 0.75f, oow = near ? 1.0f / 2 : 1.0f / 6;
                float x0 = near ? 2 : 6;
                uint32_t colour = near ? 0xFFFF0000 : 0xFF0000FF;
                RasterVertex v[4] = {vtx(x0, 2, colour, 0, 0, z, oow), vtx(x0 + 8, 2, colour, 0, 0, z, oow),
                                     vtx(x0 + 8, 10, colour, 0, 0, z, oow),
                                     vtx(x0, 10, colour, 0, 0, z, oow)};
                raster_draw_triangle(&page.target, &st, &v[0], &v[1], &v[2]);
                raster_draw_triangle(&page.target, &st, &v[0], &v[2], &v[3]);
            };
            draw(near_first);
            draw(!near_first);
            EXPECT_EQ(page.at(7, 5), 0xF800u) << int(mode) << near_first;  // overlap: near
            EXPECT_EQ(page.at(3, 5), 0xF800u);
            EXPECT_EQ(page.at(12, 5), 0x001Fu);
            EXPECT_EQ(page.at(0, 0), 0u);
            // The near square keeps all of its 64 pixels. The far one loses the shared columns 6
            // to 9, 4 x 8 = 32 pixels, and keeps 32.
            EXPECT_EQ(page.count(0xF800), 64);
            EXPECT_EQ(page.count(0x001F), 32);
        }
    }
}

TEST(Raster, DepthComparisonsAndWriteEnable) {
    // Page depth at z 0.5; a fragment at z 0.25, 0.5 or 0.75 passes per comparison.
    const RasterCompare funcs[8] = {RasterCompare::never,         RasterCompare::less,
                                    RasterCompare::equal,         RasterCompare::less_equal,
                                    RasterCompare::greater,       RasterCompare::not_equal,
                                    RasterCompare::greater_equal, RasterCompare::always};
    // One string per entry of funcs, in the same order. Character i is 1 if the fragment at z 0.25
    // + 0.25 x i passes, so "110" for less_equal means that 0.25 and 0.5 pass and 0.75 fails.
    const char* expect[8] = {"000", "100", "010", "110", "001", "101", "011", "111"};
    for (int f = 0; f < 8; ++f) {
        Page page(3, 1, RasterFormat::argb8888, true);
        RasterState st;
        raster_state_default(&st, &page.target);
        st.depth = RasterDepth::z;
        st.depth_func = RasterCompare::always;
        // Fills the depth buffer with 0.5 and the page with black. It needs the comparison always
        // and depth writes on, so it has to come before both are changed.
        quad(page, st, 0, 0, 3, 1, 0xFF000000, 0.5f);
        st.depth_func = funcs[f];
        st.depth_write = false;
        for (int i = 0; i < 3; ++i)
            quad(page, st, float(i), 0, float(i + 1), 1, 0xFFFFFFFF, 0.25f + 0.25f * i);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(page.at(i, 0), expect[f][i] == '1' ? 0xFFFFFFFFu : 0xFF000000u) << f << i;
            // Depth is stored on a scale of 0 to 16777215, rounded to nearest: 0.5 becomes
            // 8388608. Fragments that passed must leave that value alone because depth_write is
            // off.
            EXPECT_EQ(page.depth[i], uint32_t(0.5f * 16777215.0f + 0.5f));  // never written
        }
    }
}

TEST(Raster, LinearFogByDepth) {
    Page page(4, 1, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    st.fog = RasterFog::linear;
    st.fog_colour = 0xFF00FF00;
    st.fog_start = 0.2f;
    st.fog_end = 0.6f;
    const float z[4] = {0.1f, 0.3f, 0.5f, 0.9f};
    // The fog share is (z - 0.2) / 0.4. At z 0.3 it is a quarter, leaving red 191 (0xBF) and green
    // 64 (0x40); at z 0.5 it is three quarters. Below the start and beyond the end the share stays
    // at 0 and 1.
    const uint32_t want[4] = {0xFFFF0000, 0xFFBF4000, 0xFF40BF00, 0xFF00FF00};
    for (int i = 0; i < 4; ++i) {
        quad(page, st, float(i), 0, float(i + 1), 1, 0xFFFF0000, z[i]);
        EXPECT_TRUE(near_argb(page.at(i, 0), want[i], 1)) << i;
    }
    // Exponential fog by w: w 0 is clear, far away is fog.
    st.fog = RasterFog::exp;
    st.fog_density = 0.5f;
    // All three have z 0, where fog by z would be clear. Full fog therefore shows that w is used:
    // at w 1000 and density 0.5 the exponent is -500, which leaves nothing of the red.
    RasterVertex v[3] = {vtx(0, 0, 0xFFFF0000, 0, 0, 0, 1.0f / 1000),
                         vtx(4, 0, 0xFFFF0000, 0, 0, 0, 1.0f / 1000),
                         vtx(0, 4, 0xFFFF0000, 0, 0, 0, 1.0f / 1000)};
    raster_draw_triangle(&page.target, &st, &v[0], &v[1], &v[2]);
    EXPECT_EQ(page.at(0, 0), 0xFF00FF00u);
}

TEST(Raster, TableFogByDepthBetweenEntries) {
    Page page(3, 1, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    st.fog = RasterFog::table;
    st.fog_colour = 0xFF00FF00;
    uint8_t table[RASTER_FOG_TABLE];
    // Entry i holds a fog amount of i x 4 out of 255, so neighbours differ by 4 and a value
    // halfway between two entries can be told from either.
    for (int i = 0; i < RASTER_FOG_TABLE; ++i) table[i] = uint8_t(i * 4);
    st.fog_table = table;
    // Entry 8 stands for depth 4, entry 9 for 32/7, entry 63 for 2^18/5.
    const struct {
        float w;
        uint32_t want;
    } cases[] = {{4.0f, 0xFFDF2000}, {(4.0f + 32.0f / 7) / 2, 0xFFDD2200}, {1e6f, 0xFF03FC00}};
    for (int i = 0; i < 3; ++i) {
        // The slanted edge passes exactly through the centre of pixel i + 1, which it does not
        // own, so each case draws its own pixel only.
        RasterVertex v[3] = {vtx(float(i), 0, 0xFFFF0000, 0, 0, 0.5f, 1 / cases[i].w),
                             vtx(float(i + 2), 0, 0xFFFF0000, 0, 0, 0.5f, 1 / cases[i].w),
                             vtx(float(i), 2, 0xFFFF0000, 0, 0, 0.5f, 1 / cases[i].w)};
        raster_draw_triangle(&page.target, &st, &v[0], &v[1], &v[2]);
        EXPECT_TRUE(near_argb(page.at(i, 0), cases[i].want, 1)) << i << " " << std::hex << page.at(i, 0);
    }
    EXPECT_DOUBLE_EQ(raster_fog_depth(63), 262144.0 / 5);
}

TEST(Raster, TextureTimesColourPlusVertexAlpha) {
    Page page(1, 1, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    const uint32_t texel = 0x80804020;
    RasterTexture* t = raster_texture_create(1, 1, RasterTexel::argb8888, RasterPalette::none, 0);
    raster_texture_upload(t, &texel, nullptr);
    st.texture = t;
    st.filter = RasterFilter::point;
    st.combine = RasterCombine::modulate_add_alpha;
    // Green is 64 x 128/255 + 192 = 224 (0xE0) and blue 32 x 128/255 + 192 = 208 (0xD0). Red would
    // be 128 + 192 = 320 and stops at 255.
    quad(page, st, 0, 0, 1, 1, 0xC0FF8080);
    // Colours: texel x vertex + 0xC0, saturating; alpha: the texel's.
    EXPECT_TRUE(near_argb(page.at(0, 0), 0x80FFE0D0, 1)) << std::hex << page.at(0, 0);
    // This test holds a raw pointer, so it must free the texture itself, after the last draw that
    // uses it through st. The EXPECT checks do not return early, so this is reached even when they
    // fail.
    raster_texture_destroy(t);
}

TEST(Raster, SecondTextureSumsOrMultipliesWithItsOwnCoordinates) {
    Page page(2, 1, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    const uint32_t grey = 0xFF808080, halves[2] = {0xFF00FF00, 0xFF0000FF};
    RasterTexture* one = raster_texture_create(1, 1, RasterTexel::argb8888, RasterPalette::none, 0);
    RasterTexture* two = raster_texture_create(2, 1, RasterTexel::argb8888, RasterPalette::none, 0);
    raster_texture_upload(one, &grey, nullptr);
    raster_texture_upload(two, halves, nullptr);
    st.texture = one;
    st.texture2 = two;
    st.filter = RasterFilter::point;
    st.combine = RasterCombine::decal;
    // Pixel (1, 0) lies at u 0.75 of the vertices' own coordinates (the right half) and at
    // 0.375 of the second pair (the left half).
    RasterVertex a = vtx(0, 0, 0xFFFFFFFF, 0, 0), b = vtx(4, 0, 0xFFFFFFFF, 2, 0),
                 c = vtx(0, 4, 0xFFFFFFFF, 0, 2);
    const float left[3][2] = {{0, 0}, {1, 0}, {0, 2}};
    const struct {
        RasterUnits units;
        // One u, v pair per vertex in the order a, b, c. With null the second texture uses the
        // vertices' own coordinates.
        const float (*uv2)[2];
        uint32_t right;
    } cases[] = {{RasterUnits::sum, nullptr, 0xFF8080FF},
                 {RasterUnits::sum, left, 0xFF80FF80},
                 {RasterUnits::product, nullptr, 0xFF000080},
                 {RasterUnits::one, left, 0xFF808080}};
    // Sampling blue, the sum adds 0xFF to the grey's blue and saturates, while the product keeps
    // only the grey's blue, 0x80. With one unit the second texture has no effect, although it is
    // still set.
    for (const auto& k : cases) {
        st.units = k.units;
        raster_draw_triangle2(&page.target, &st, &a, &b, &c, k.uv2);
        EXPECT_TRUE(near_argb(page.at(1, 0), k.right, 1)) << int(k.units) << " " << std::hex << page.at(1, 0);
    }
    raster_texture_destroy(one);
    raster_texture_destroy(two);
}

TEST(Raster, SmoothedEdgesFadeOutsideTheFlaggedEdgesOnly) {
    Page page(16, 16, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    // Square-cornered triangle with its corner at (4, 5): the row above the edge a-b has
    // its centres half a pixel out, half way through the fringe.
    RasterVertex a = vtx(4, 5, 0xFFFFFFFF), b = vtx(12, 5, 0xFFFFFFFF), c = vtx(4, 12, 0xFFFFFFFF);
    raster_draw_triangle(&page.target, &st, &a, &b, &c);
    // The last argument is a bit mask of edges. Bit 0 stands for a-b, so the other two sides must
    // get no fringe.
    EXPECT_GT(raster_smooth_edges(&page.target, &st, &a, &b, &c, 1), 0);
    const uint32_t fringe = page.at(6, 4);                                // above a-b
    // Half coverage gives an alpha of about 127. Over the zeroed page white becomes 127 (0x7F),
    // and alpha blended with itself gives 127 x 127/255 = 63 (0x3F).
    EXPECT_TRUE(near_argb(fringe, 0x3F7F7F7F, 2)) << std::hex << fringe;  // half of white over black
    EXPECT_EQ(page.at(3, 6), 0u) << "left of c-a, not flagged";
    EXPECT_EQ(page.at(10, 10), 0u) << "beyond b-c, not flagged";
    // With no edge flagged nothing is drawn and the count is 0.
    EXPECT_EQ(raster_smooth_edges(&page.target, &st, &a, &b, &c, 0), 0);
}

TEST(Raster, DitherKeepsExactColoursAndSpreadsTheRest) {
    Page page(4, 4, RasterFormat::rgb565);
    RasterState st;
    raster_state_default(&st, &page.target);
    quad(page, st, 0, 0, 4, 4, 0xFF0884F8);  // exactly 565
    EXPECT_EQ(page.count(raster_pack(RasterFormat::rgb565, 0xFF0884F8)), 16);
    quad(page, st, 0, 0, 4, 4, 0xFF0C0C0C);  // red 12 lies between 8 and 16
    int sum = 0, distinct_low = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            int r = channel(page.argb(x, y), 16);
            // Dithering may choose only the two nearest levels of the five-bit channel, never one
            // further away.
            EXPECT_TRUE(r == 8 || r == 16) << r;
            sum += r;
            distinct_low += r == 8;
        }
    EXPECT_GT(distinct_low, 0);
    // With 12 halfway between 8 and 16, an even spread puts 8 of the 16 pixels on each level. The
    // tolerance of 2 accepts from 4 to 12 pixels on the upper one.
    EXPECT_NEAR(sum / 16.0, 12.0, 2.0);
    st.dither = false;
    quad(page, st, 0, 0, 4, 4, 0xFF0C0C0C);
    EXPECT_EQ(page.count(raster_pack(RasterFormat::rgb565, 0xFF0C0C0C)), 16);  // truncated
}

TEST(Raster, ReadAndWriteRectanglesConvertAndClip) {
    Page page(4, 4, RasterFormat::argb8888);
    raster_clear(&page.target, 0, 0, 4, 4, 0xFF102030);
    // The upper corner is exclusive: white covers pixels 1 and 2 in both directions and leaves row
    // and column 3 in the first colour.
    raster_clear(&page.target, 1, 1, 3, 3, 0xFFFFFFFF);
    uint16_t out[3 * 3];
    // A marker value that shows which entries the read leaves alone.
    std::fill(std::begin(out), std::end(out), 0x1234);
    // Rectangle hanging off the right and bottom: only the inside part is copied.
    EXPECT_TRUE(raster_read_rect(&page.target, 2, 2, 3, 3, out, 6, RasterFormat::rgb565));
    // The pitch of 6 bytes is three entries a row. Entries 0 and 1 are page pixels (2, 2) and (3,
    // 2), while entry 2 would be column 4, which is off the page and keeps its marker.
    EXPECT_EQ(out[0], 0xFFFF);
    EXPECT_EQ(out[1], raster_pack(RasterFormat::rgb565, 0xFF102030));
    EXPECT_EQ(out[2], 0x1234);
    EXPECT_EQ(out[8], 0x1234);
    // The rectangle starts at column 4, just past the last one, so no pixel is shared and the
    // result is false.
    EXPECT_FALSE(raster_read_rect(&page.target, 4, 0, 2, 2, out, 6, RasterFormat::rgb565));

    uint16_t in[2] = {0xF800, 0x001F};
    // Column -1 is cut off together with its source pixel 0xF800. The second source pixel, 0x001F,
    // must land at (0, 0), which shows that clipping on the left also moves the start in the
    // source.
    EXPECT_TRUE(raster_write_rect(&page.target, -1, 0, 2, 1, in, 4, RasterFormat::rgb565));
    EXPECT_EQ(page.at(0, 0), 0xFF0000FFu);
}

}  // namespace
