/*
 * Tests textured polygon drawing, from the routine that fills one span up to whole shapes, by
 * drawing into a small memory window and reading single pixels back. Each test builds a texture
 * whose texel values reveal their position, makes a window with a known background, draws, and
 * compares pixels. Remaking the window between draws clears earlier results. Reports from the code
 * under test are caught as text, so rejected input can be checked without ending the run.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/abortrecorder.h"
#include "tests/tolm/pc/memwindow.h"
#include "tests/tolm/pc/testshape.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/palette.h"
#include "tolm/pc/pixel.h"
#include "tolm/pc/poly.h"

namespace {

// Shared set-up for the texture tests. The heap is process-wide and is made only when there is
// none, so the first test creates it and later ones reuse it, while the window and the report
// recorder are new for each test.
class TexturedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
    }
    // A checker of 1 and 2 with four distinct corners (16-bit or 8-bit texels).
    static TestShape checker(uint8_t type, int w, int h) {
        // Values 10 to 13 go clockwise from the top left, the same order as the points of the
        // squares drawn below, so a flipped or turned texture shows at the corners.
        TestShape s(type, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) put(s, x, y, 1 + ((x + y) & 1));
        put(s, 0, 0, 10);
        put(s, w - 1, 0, 11);
        put(s, w - 1, h - 1, 12);
        put(s, 0, h - 1, 13);
        return s;
    }
    static void put(TestShape& s, int x, int y, int v) {
        // Type 0x7B has 8-bit texels and everything else is written as 16-bit, so 32-bit shapes
        // must not come through here.
        if (s.shape()->type == 0x7B)
            s.set8(x, y, static_cast<uint8_t>(v));
        else
            s.set16(x, y, static_cast<uint16_t>(v));
    }
    MemoryWindows memory;
    abortrecorder::Scope recorder;
};

TEST_F(TexturedTest, AShapeOnASquareLandsItsCornersExactly) {
    struct Case {
        uint8_t type;
        int w, h, depth;
    };
    // Row lengths with a prepared row table (4, 8) and without (6, and 2 with 12 rows).
    const Case cases[] = {
        {0x78, 8, 8, 16}, {0x78, 6, 5, 16}, {0x7B, 4, 8, 8}, {0x7B, 6, 5, 16}, {0x78, 2, 12, 16}};
    for (const Case& c : cases) {
        TestShape s = checker(c.type, c.w, c.h);
        memory.make(40, 40, c.depth, 0);
        // The right and bottom edges are not drawn: the square covers pixels 10 to 25, and 26 must
        // keep the background.
        const POLY_POINT square[4] = {{10, 10}, {26, 10}, {26, 26}, {10, 26}};
        ASSERT_EQ(POLY_drawshape(s.shape(), square, 0, POLY_PLAIN), 1);
        uint16_t table[256];
        const uint16_t* clut = getclut16ptr(s.shape(), table);
        // Only an 8-bit shape in a 16-bit window goes through the colour table. An 8-bit window
        // stores the index itself, and 16-bit texels are copied as they are.
        auto colour = [&](uint32_t v) { return c.type == 0x7B && c.depth == 16 ? clut[v] : v; };
        EXPECT_EQ(GRAPH_getpixel(10, 10), colour(10)) << c.w;
        EXPECT_EQ(GRAPH_getpixel(25, 10), colour(11)) << c.w;
        EXPECT_EQ(GRAPH_getpixel(25, 25), colour(12)) << c.w;
        EXPECT_EQ(GRAPH_getpixel(10, 25), colour(13)) << c.w;
        EXPECT_EQ(GRAPH_getpixel(26, 10), 0u);
        EXPECT_EQ(GRAPH_getpixel(10, 26), 0u);
        EXPECT_EQ(GRAPH_getpixel(9, 10), 0u);
    }
}

TEST_F(TexturedTest, ClippedSpansKeepTheirTexturePosition) {
    TestShape s = checker(0x78, 8, 8);
    memory.make(40, 40, 16, 0);
    const POLY_POINT square[4] = {{10, 10}, {26, 10}, {26, 26}, {10, 26}};
    POLY_drawshape(s.shape(), square, 0, POLY_PLAIN);
    std::vector<uint32_t> whole;
    for (int y = 10; y < 26; ++y)
        for (int x = 10; x < 26; ++x) whole.push_back(GRAPH_getpixel(x, y));
    memory.make(40, 40, 16, 0);
    // Cuts 3 pixels off the left of each span. At 8 texels over 16 pixels that is 1.5 texels,
    // which the span must skip; starting again at texel 0 would shift the picture.
    GRAPH_setclip(13, 0, 40, 40);
    POLY_drawshape(s.shape(), square, 0, POLY_PLAIN);
    GRAPH_resetclip();
    for (int y = 10; y < 26; ++y)
        for (int x = 13; x < 26; ++x)
            ASSERT_EQ(GRAPH_getpixel(x, y), whole[(y - 10) * 16 + (x - 10)]) << x << "," << y;
    EXPECT_EQ(GRAPH_getpixel(12, 12), 0u);
}

TEST_F(TexturedTest, KeyedAndFilteredModes) {
    TestShape s(0x78, 2, 1);
    s.set16(0, 0, 0);
    s.set16(1, 0, 0xFFFF);
    memory.make(40, 8, 16, 0x1234);
    // Two texels over 20 pixels give 10 pixels each, so x = 2 lies in the black texel and x = 18
    // in the white one.
    const POLY_POINT strip[4] = {{0, 0}, {20, 0}, {20, 2}, {0, 2}};
    POLY_drawshape(s.shape(), strip, 0, POLY_KEYED);
    EXPECT_EQ(GRAPH_getpixel(2, 0), 0x1234u) << "texel 0 is the key";
    EXPECT_EQ(GRAPH_getpixel(18, 0), 0xFFFFu);

    memory.make(40, 8, 16, 0x1234);
    POLY_drawshape(s.shape(), strip, 0, POLY_FILTERED);
    const uint32_t middle = GRAPH_getpixel(10, 0);
    EXPECT_NE(middle, 0u);
    EXPECT_NE(middle, 0xFFFFu);
    // The low five bits hold a single colour channel, so the comparison is of brightness and not
    // of packed words.
    EXPECT_LT(GRAPH_getpixel(8, 0) & 0x1F, GRAPH_getpixel(12, 0) & 0x1F) << "rising towards the white texel";
}

TEST_F(TexturedTest, SpansOutsideOneTo8192AreReportedAndNotDrawn) {
    uint8_t texels[4] = {1, 1, 1, 1};
    const int32_t rows[2] = {0, 2};
    uint16_t clut[256] = {};
    // Every texel is index 1, so any correctly drawn pixel is 0xABCD wherever the span samples,
    // and 0 means not drawn.
    clut[1] = 0xABCD;
    const LINMAP_SPAN span{texels, rows, 2, 2, clut, nullptr};
    uint16_t out[4] = {};
    auto* dest = reinterpret_cast<uint8_t*>(out);
    // 0 and 8193 are the first lengths outside the range on either side. The report prints the
    // start position and the destination in hexadecimal but the length in decimal.
    for (int32_t length : {0, -3, 8193}) {
        abortrecorder::text.clear();
        linmapuv8_16(&span, 0x18000, 0x2000, 0, 0, dest, length);
        char expected[128];
        std::snprintf(expected, sizeof expected, "linmapuv8_16 - BAD PARMS (18000 2000 %lx %d)\n",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(dest)), length);
        EXPECT_EQ(abortrecorder::text, expected);
        EXPECT_EQ(out[0], 0);
    }
    abortrecorder::text.clear();
    // A valid length of 2 must draw without a report; checking the second pixel shows that the
    // span ran to its end.
    linmapuv8_16(&span, 0, 0, 0x10000, 0, dest, 2);
    EXPECT_EQ(abortrecorder::text, "");
    EXPECT_EQ(out[1], 0xABCD);
}

TEST_F(TexturedTest, PolygonCountsAndWindowsItCannotDrawInto) {
    TestShape s = checker(0x78, 4, 4);
    memory.make(16, 16, 16, 0);
    POLY_POINT many[61] = {};
    EXPECT_EQ(POLY_drawtextured(s.shape(), 61, many, many, 0, 0), 0);
    const POLY_POINT tri[3] = {{0, 0}, {8, 0}, {0, 8}};
    const POLY_POINT* list[3] = {&tri[0], &tri[1], &tri[2]};
    // Texture positions here are 16.16 fixed point: 0x30000 is 3.0, the last texel of a 4-wide
    // shape.
    const POLY_POINT tex[3] = {{0, 0}, {0x30000, 0}, {0, 0x30000}};
    EXPECT_EQ(POLY_drawtexturedlist(s.shape(), 3, tex, list, 0, 0), 1);
    EXPECT_EQ(GRAPH_getpixel(0, 0), 10u);
    memory.make(16, 16, 32, 0);
    EXPECT_EQ(POLY_drawtexturedlist(s.shape(), 3, tex, list, 0, 0), 0) << "the filler has no 32-bit spans";
}

TEST_F(TexturedTest, TrianglesTakeUAndVFromTheirPlane) {
    for (int depth : {16, 32}) {
        TestShape s(static_cast<uint8_t>(SHAPE_typefordepth(depth)), 8, 8);
        // Each texel encodes its place as 0x100 * y + x + 1, so pixel (2, 3) must read 0x303. The
        // 1 added keeps texel (0, 0) apart from the empty background.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                if (depth == 16)
                    s.set16(x, y, static_cast<uint16_t>(0x100 * y + x + 1));
                else
                    s.set32(x, y, 0xFF000000u | static_cast<uint32_t>(0x100 * y + x + 1));
            }
        memory.make(16, 16, depth, 0);
        // The same points on screen and in the texture: each covered pixel shows its texel.
        const POLY_POINT points[3] = {{0, 0}, {7, 0}, {0, 7}};
        // Unlike the 16.16 positions of POLY_drawtexturedlist, texture points are whole texels
        // here, which is why one array can serve as both screen and texture points.
        EXPECT_EQ(POLY_drawtexturedtriint(s.shape(), points, points), 1);
        const uint32_t alpha = depth == 32 ? 0xFF000000u : 0;
        EXPECT_EQ(GRAPH_getpixel(0, 0), alpha | 0x001u);
        EXPECT_EQ(GRAPH_getpixel(6, 0), alpha | 0x007u);
        EXPECT_EQ(GRAPH_getpixel(2, 3), alpha | 0x303u);
        EXPECT_EQ(GRAPH_getpixel(7, 7), 0u);
        // Reversed winding draws the same.
        memory.make(16, 16, depth, 0);
        // Screen and texture points are reversed together, so each corner keeps its texel and only
        // the winding changes.
        const POLY_POINT reversed[3] = {{0, 7}, {7, 0}, {0, 0}};
        EXPECT_EQ(POLY_drawtexturedtriint(s.shape(), reversed, reversed), 1);
        EXPECT_EQ(GRAPH_getpixel(2, 3), alpha | 0x303u);
    }
    TestShape s8(0x7B, 4, 4);
    memory.make(16, 16, 8, 0);
    const POLY_POINT p[3] = {{0, 0}, {3, 0}, {0, 3}};
    EXPECT_EQ(POLY_drawtexturedtriint(s8.shape(), p, p), 0) << "8-bit windows are not offered";
}

}  // namespace
