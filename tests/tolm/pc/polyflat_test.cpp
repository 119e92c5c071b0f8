/*
 * Draws flat polygons with POLY_drawflat and checks the result pixel by pixel, or by the calls
 * that reach the render module. The parameterised tests run on memory windows of four depths and
 * on a locked display page: reset prepares a known background and clip rectangle, draw fills a
 * polygon, and picture or painted reads the area back. Separate tests cover darkening, very tall
 * edges, and a page that is selected but not locked, where the polygon goes out as one triangle
 * fan. Rows and columns on the right and bottom edges are never part of a polygon.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/abortrecorder.h"
#include "tests/tolm/pc/memwindow.h"
#include "tests/tolm/pc/recdisplay.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/pixel.h"
#include "tolm/pc/poly.h"

namespace {

struct Target {
    const char* name;
    int depth;        // 0: the visible page of the recording module, locked
    uint32_t fill;    // background
    uint32_t colour;  // polygon colour
};
// gtest finds this by name and prints the target's name in failure messages instead of its raw
// bytes.
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

class PolyFlatTest : public ::testing::TestWithParam<Target> {
  protected:
    void SetUp() override {
        // The heap is made once and shared by the tests that follow; a second one is not created
        // if it already exists.
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
        reset();
    }
    // A fresh 64 x 48 area of the background colour, clip rectangle (8, 4)-(40, 36).
    void reset() {
        const Target& t = GetParam();
        if (t.depth == 0) {
            // A test may call reset several times, but the display is opened just once. Locking
            // and filling are repeated each time.
            if (!opened) {
                ASSERT_TRUE(display.open());
                opened = true;
            }
            ASSERT_EQ(WINDOW_display(), 1);
            ASSERT_NE(WINDOW_current()->pixels, nullptr);
            // An earlier round leaves the small clip rectangle set, which would keep the fill
            // below from reaching the whole area.
            GRAPH_resetclip();
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x) GRAPH_putpixel(x, y, t.fill);
        } else {
            memory.make(64, 48, t.depth, t.fill);
        }
        GRAPH_setclip(8, 4, 40, 36);
    }
    // Returns the 64 x 48 area row by row, so pixel (x, y) is at y * 64 + x. The clip is opened
    // first so that stray pixels outside the clip rectangle are seen as well, and is then put back
    // for further drawing.
    std::vector<uint32_t> picture() {
        GRAPH_setclip(0, 0, 64, 48);
        std::vector<uint32_t> out;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) out.push_back(GRAPH_getpixel(x, y));
        GRAPH_setclip(8, 4, 40, 36);
        return out;
    }
    // Relies on each target's colour being different from its background.
    int painted() {
        int n = 0;
        for (uint32_t p : picture()) n += p != GetParam().fill;
        return n;
    }
    // Passes on the result of POLY_drawflat: 1 when the polygon was drawn, 0 when nothing was, -1
    // when its outline turns back up.
    int32_t draw(std::vector<POLY_POINT> points, int32_t winding = 0, int32_t mode = 0) {
        return POLY_drawflat(GetParam().colour, static_cast<int32_t>(points.size()), points.data(), winding,
                             mode);
    }
    // Members are destroyed in reverse order, so the memory windows go before the display is
    // closed.
    recdisplay::Display display;
    bool opened = false;
    MemoryWindows memory;
    abortrecorder::Scope recorder;
};

TEST_P(PolyFlatTest, FillRuleLeavesRightAndBottomEdgesOut) {
    // A right triangle: row r holds 10 - r pixels.
    EXPECT_EQ(draw({{10, 10}, {20, 10}, {10, 20}}), 1);
    // 10 + 9 + ... + 1 = 55. The last row, 19, holds the single pixel at x 10, and row 20 stays
    // empty.
    EXPECT_EQ(painted(), 55);
    const auto p = picture();
    EXPECT_EQ(p[10 * 64 + 19], GetParam().colour);
    EXPECT_EQ(p[10 * 64 + 20], GetParam().fill);
    EXPECT_EQ(p[19 * 64 + 10], GetParam().colour);
    EXPECT_EQ(p[20 * 64 + 10], GetParam().fill);

    // A square reaching exactly to the clip rectangle's right edge stops before it.
    reset();
    EXPECT_EQ(draw({{30, 10}, {40, 10}, {40, 20}, {30, 20}}), 1);
    EXPECT_EQ(painted(), 100);
    EXPECT_EQ(picture()[10 * 64 + 40], GetParam().fill);
}

TEST_P(PolyFlatTest, OffTheClipRectangleDrawsNothing) {
    const std::vector<std::vector<POLY_POINT>> off = {
        {{0, 10}, {7, 10}, {3, 20}},     // wholly left of x0 = 8
        {{40, 10}, {50, 10}, {45, 20}},  // from the exclusive right edge on
        {{10, 0}, {20, 0}, {15, 3}},     // above
        {{10, 36}, {20, 36}, {15, 45}},  // from the exclusive bottom edge on
    };
    for (const auto& points : off) EXPECT_EQ(draw(points), 0);
    EXPECT_EQ(painted(), 0);
}

TEST_P(PolyFlatTest, WindingZeroMatchesTheTrueWinding) {
    // Clockwise as seen on the screen, where y grows downwards. Winding -1 states that direction,
    // while 0 leaves it to be worked out from the points.
    const std::vector<POLY_POINT> clockwise = {{12, 6}, {30, 9}, {26, 30}, {10, 22}};
    EXPECT_EQ(draw(clockwise, -1), 1);
    const auto expected = picture();
    reset();
    EXPECT_EQ(draw(clockwise, 0), 1);
    EXPECT_EQ(picture(), expected);
    // The same outline the other way round, with its own winding.
    reset();
    EXPECT_EQ(draw({{10, 22}, {26, 30}, {30, 9}, {12, 6}}, 0), 1);
    EXPECT_EQ(picture(), expected);
}

TEST_P(PolyFlatTest, ClippingAgainstAllFourEdgesFillsTheClipRectangleOnly) {
    // A 60-point circle around the clip rectangle: every pass cuts it.
    std::vector<POLY_POINT> circle;
    for (int i = 0; i < POLY_MAXPOINTS; ++i) {
        double a = 2 * M_PI * i / POLY_MAXPOINTS;
        circle.push_back({24 + static_cast<int32_t>(std::lround(30 * std::cos(a))),
                          20 + static_cast<int32_t>(std::lround(30 * std::sin(a)))});
    }
    EXPECT_EQ(draw(circle), 1);
    // The corners of the clip rectangle lie about 22.6 from the centre (24, 20), well inside the
    // radius of 30, so all 32 x 32 pixels must be filled.
    EXPECT_EQ(painted(), 32 * 32);
    // A diamond whose corners stick out of every edge.
    reset();
    EXPECT_EQ(draw({{24, -4}, {48, 20}, {24, 44}, {0, 20}}), 1);
    const auto p = picture();
    EXPECT_EQ(p[4 * 64 + 24], GetParam().colour);
    EXPECT_EQ(p[20 * 64 + 8], GetParam().colour);
    EXPECT_EQ(p[20 * 64 + 39], GetParam().colour);
    // The diamond holds the points whose x and y distances from (24, 20) add up to at most 24; for
    // this corner they make 16 + 16 = 32.
    EXPECT_EQ(p[4 * 64 + 8], GetParam().fill) << "the corner lies outside the diamond";
    EXPECT_EQ(p[20 * 64 + 40], GetParam().fill);
}

TEST_P(PolyFlatTest, CountsOutsideThreeToSixtyDrawNothing) {
    // The first three points form a real triangle and the other 67 repeat its first corner.
    // Drawing the same list with a count of 3 then paints 55 pixels, so it was the count of 70
    // that stopped it before.
    std::vector<POLY_POINT> many(70, POLY_POINT{20, 20});
    many[1] = {30, 20};
    many[2] = {30, 30};
    EXPECT_EQ(draw(many), 0);
    EXPECT_EQ(draw({{10, 10}, {30, 30}}), 0);
    std::vector<const POLY_POINT*> list;
    // The pointers lead into many, which must not grow while the list is in use.
    for (const auto& p : many) list.push_back(&p);
    EXPECT_EQ(POLY_drawflatlist(GetParam().colour, 70, list.data(), 0, 0), 0);
    EXPECT_EQ(painted(), 0);
    EXPECT_EQ(POLY_drawflatlist(GetParam().colour, 3, list.data(), 0, 0), 1);
    EXPECT_EQ(painted(), 55);
}

TEST_P(PolyFlatTest, AnOutlineThatTurnsBackUpReportsMinusOne) {
    // Two tops: the forward chain climbs back to row 0 from row 10.
    EXPECT_EQ(draw({{10, 4}, {20, 14}, {30, 4}, {30, 24}, {10, 24}}), -1);
    EXPECT_GT(painted(), 0) << "the rows reached are drawn";
}

INSTANTIATE_TEST_SUITE_P(Depths, PolyFlatTest,
                         ::testing::Values(Target{"8", 8, 0x11, 0xC3}, Target{"15", 15, 0x0421, 0x7C00},
                                           Target{"16", 16, 0x0841, 0xF81F},
                                           Target{"32", 32, 0xFF102030, 0xFFFFFF00},
                                           Target{"lockedpage", 0, 0x0841, 0x07E0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Darkening -------------------------------------------------------------------------------

TEST(PolyFlatHalve, ModeOneHalvesWhatIsUnderThePolygon) {
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
    struct Case {
        int depth;
        uint32_t before, after;
    };
    // Each channel is halved separately, rounding down: 0xFFFF holds 31, 63, 31 and becomes 15,
    // 31, 15, which is 0x7BEF. At depth 32 the alpha is halved too, and at depth 8 the new index
    // comes from the half table.
    const Case cases[] = {
        {16, 0xFFFF, 0x7BEF}, {15, 0x7FFF, 0x3DEF}, {32, 0xFFFFFFFF, 0x7F7F7F7F}, {8, 5, GRAPH_halftable[5]}};
    for (const Case& c : cases) {
        MemoryWindows memory;
        memory.make(16, 16, c.depth, c.before);
        const POLY_POINT square[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
        // The colour 0x1234 must not show up, since mode 1 works only from what is already there.
        EXPECT_EQ(POLY_drawflat(0x1234, 4, square, 0, 1), 1);
        EXPECT_EQ(GRAPH_getpixel(2, 2), c.after) << c.depth;
        EXPECT_EQ(GRAPH_getpixel(6, 2), c.before) << c.depth;
    }
}

TEST(PolyFlatHalve, TheDefaultHalfTableDarkensTowardsBlack) {
    // Entry 0 of the default palette is black, its own half; white halves to a grey.
    EXPECT_EQ(GRAPH_halftable[0], 0);
    EXPECT_NE(GRAPH_halftable[215], 215);
    uint8_t saved[256], table[256];
    // The half table is global, so it is kept here and put back at the end.
    GRAPH_gethalftable(saved);
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
    GRAPH_sethalftable(table);
    EXPECT_EQ(GRAPH_halftable[3], 252);
    const uint8_t two[] = {7, 8};
    // Five entries are asked for, but the count has to be cut to two before reading, as the source
    // holds two bytes.
    GRAPH_sethalfentries(254, 5, two);  // only entries 254 and 255 exist
    EXPECT_EQ(GRAPH_halftable[254], 7);
    EXPECT_EQ(GRAPH_halftable[255], 8);
    GRAPH_sethalftable(saved);
}

TEST(PolyFlatTall, EdgesTallerThanTheReciprocalTableFillEveryRow) {
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
    MemoryWindows memory;
    memory.make(16, 2100, 8, 0);
    // 2,000-row edges, one straight and one leaning four pixels.
    const POLY_POINT slab[] = {{2, 50}, {6, 50}, {10, 2050}, {2, 2050}};
    EXPECT_EQ(POLY_drawflat(9, 4, slab, 0, 0), 1);
    int painted = 0;
    for (int y = 0; y < 2100; ++y)
        for (int x = 0; x < 16; ++x) painted += GRAPH_getpixel(x, y) == 9;
    // Row r spans from x 2 to 6 + 4r / 2000: 4 + 0, 1, 2, 3 pixels over four quarters.
    EXPECT_NEAR(painted, 2000 * 4 + 500 * (0 + 1 + 2 + 3), 4);
    EXPECT_EQ(GRAPH_getpixel(2, 49), 0u);
    EXPECT_EQ(GRAPH_getpixel(2, 2049), 9u);
    EXPECT_EQ(GRAPH_getpixel(8, 2049), 9u);
    EXPECT_EQ(GRAPH_getpixel(10, 2049), 0u);
    EXPECT_EQ(GRAPH_getpixel(2, 2050), 0u);
}

// ---- A page that is only selected -----------------------------------------------------------

TEST(PolyFlatPage, ASelectedPageGetsOneFanAndKeepsItsStates) {
    recdisplay::Display display;
    abortrecorder::Scope recorder;
    ASSERT_TRUE(display.open());
    ASSERT_TRUE(GRAPH_isdisplaywindow());
    // These values differ from what the fill needs, so a state that is not restored afterwards
    // shows up in the checks below.
    VEXHAL_procs.setstate(STATE_CULL, 1);
    VEXHAL_procs.setstate(STATE_TRANSPARENCY, 2);
    VEXHAL_procs.setstate(STATE_TEXTURE, 17);
    // Starts the log afresh, so the setup calls above are not counted with the drawing.
    display.mark();
    const POLY_POINT quad[] = {{10, 10}, {50, 12}, {48, 40}, {8, 30}};
    EXPECT_EQ(POLY_drawflat(0x80FF8040, 4, quad, 0, 1), 1);
    auto fans = display.named("_VEXHAL_drawtrifan@12");
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_EQ(fans[0].args[0], 2);
    ASSERT_EQ(fans[0].vertices.size(), 4u);
    EXPECT_FLOAT_EQ(fans[0].vertices[2].x, 48.0f);
    EXPECT_FLOAT_EQ(fans[0].vertices[2].y, 40.0f);
    EXPECT_FLOAT_EQ(fans[0].vertices[0].oow, 1.0f);
    // Alpha 0x80 becomes 0x40 while red, green and blue pass unchanged.
    EXPECT_EQ(fans[0].vertices[0].colour, 0x40FF8040u) << "darkening halves the alpha";
    EXPECT_EQ(display.state(STATE_CULL), 1);
    EXPECT_EQ(display.state(STATE_TRANSPARENCY), 2);
    EXPECT_EQ(display.state(STATE_TEXTURE), 17);
    // The states are put back in the order cull, transparency, texture.
    std::vector<intptr_t> restored;
    auto sets = display.named("_VEXHAL_setstate@8");
    for (size_t i = sets.size() - 3; i < sets.size(); ++i) restored.push_back(sets[i].args[0]);
    EXPECT_EQ(restored, (std::vector<intptr_t>{STATE_CULL, STATE_TRANSPARENCY, STATE_TEXTURE}));

    display.mark();
    EXPECT_EQ(POLY_drawflat(0x80FF8040, 4, quad, 0, 0), 1);
    fans = display.named("_VEXHAL_drawtrifan@12");
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_EQ(fans[0].vertices[0].colour, 0x80FF8040u);
    // The state is back at 2 once the call returns, so the opaque setting can only be found in the
    // log of calls.
    bool cleared = false;
    for (const auto& c : display.named("_VEXHAL_setstate@8"))
        if (c.args[0] == STATE_TRANSPARENCY && c.args[1] == 0) cleared = true;
    EXPECT_TRUE(cleared) << "a plain fill draws opaque";
    EXPECT_EQ(display.state(STATE_TRANSPARENCY), 2);
}

}  // namespace
