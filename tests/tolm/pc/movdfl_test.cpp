/*
 * Checks shape, line, rectangle and pixel drawing by two routes. In memory windows the tests draw
 * and read the result back pixel by pixel. In a display window they mark the recorder, draw, and
 * then inspect the render module calls made since the mark. Expected colours are written as the
 * integer steps that produce them, because truncation decides the last bit.
 */
#include "tolm/pc/movdfl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/abortrecorder.h"
#include "tests/tolm/pc/memwindow.h"
#include "tests/tolm/pc/recdisplay.h"
#include "tests/tolm/pc/testshape.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/palette.h"
#include "tolm/pc/pixel.h"

namespace {

class MovdflTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The heap is process-wide, so it is made only if no earlier test has done so.
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
        // Tests overwrite entries of the global palette; TearDown copies the whole table back so
        // that no test sees another's colours.
        std::memcpy(savedpalette, PALETTE_main, sizeof savedpalette);
    }
    void TearDown() override { std::memcpy(PALETTE_main, savedpalette, sizeof savedpalette); }
    WINDOW* window(int w, int h, int depth, uint32_t fill = 0) { return memory.make(w, h, depth, fill); }
    // Holds each window made by a test until the fixture is destroyed. A test may make several,
    // and the latest is the current one.
    MemoryWindows memory;
    uint32_t savedpalette[256];
    abortrecorder::Scope recorder;
};

TEST_F(MovdflTest, CopyIsClippedToTheClipRectangle) {
    window(8, 6, 16, 0x1111);
    TestShape s(0x78, 4, 3);
    // Each pixel names its origin, with the row in the high byte and the column plus one in the
    // low byte: row 2, column 3 holds 0x0204.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) s.set16(x, y, static_cast<uint16_t>(0x100 * y + x + 1));
    SHAPE_draw(s.shape(), 2, 1);
    EXPECT_EQ(GRAPH_getpixel(2, 1), 0x0001u);
    EXPECT_EQ(GRAPH_getpixel(5, 3), 0x0204u);
    EXPECT_EQ(GRAPH_getpixel(6, 3), 0x1111u);
    EXPECT_EQ(GRAPH_getpixel(1, 1), 0x1111u);
    EXPECT_GE(SHAPE_copyvariant(), 0);

    // Off the left and top edges, then inside a narrower clip rectangle.
    SHAPE_draw(s.shape(), -1, -2);
    // Drawn at (-1, -2), the shape shows its pixel (1, 2) in the window's corner, hence 0x0202.
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0x0202u);
    EXPECT_EQ(GRAPH_getpixel(2, 0), 0x0204u);
    EXPECT_EQ(GRAPH_getpixel(3, 0), 0x1111u);
    window(8, 6, 16, 0x1111);
    // Right and bottom limits are exclusive and the bottom is cut to the window height, 6. Of the
    // shape at (2, 1) only columns 3 and 4 of rows 2 and 3 remain.
    GRAPH_setclip(3, 2, 5, 100);
    EXPECT_EQ(WINDOW_current()->clipy1, 6);
    SHAPE_draw(s.shape(), 2, 1);
    EXPECT_EQ(GRAPH_getpixel(2, 1), 0u) << "outside the clip rectangle reads as 0";
    // Reading obeys the clip rectangle too, so it is widened again before looking at the pixels
    // around it.
    GRAPH_resetclip();
    EXPECT_EQ(GRAPH_getpixel(2, 1), 0x1111u);
    EXPECT_EQ(GRAPH_getpixel(3, 2), 0x0102u);
    EXPECT_EQ(GRAPH_getpixel(4, 3), 0x0203u);
    EXPECT_EQ(GRAPH_getpixel(5, 3), 0x1111u);
    // Nothing visible: nothing drawn.
    SHAPE_draw(s.shape(), 8, 0);
    // The shape is 4 wide: at x = -4 it ends just left of the window, and at x = 8 it starts just
    // right of it.
    SHAPE_draw(s.shape(), -4, 0);
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0x1111u);
}

TEST_F(MovdflTest, ContiguousRowsGoInOneCall) {
    // Static, because a lambda that is passed as a plain function pointer cannot capture a local
    // variable.
    static std::vector<int32_t> counts;
    GRAPH_BLITMODE counting = {{},
                               [](void* d, const void* s, int32_t n) {
                                   counts.push_back(n);
                                   // The count is in pixels, and these are two bytes each.
                                   std::memcpy(d, s, static_cast<size_t>(n) * 2);
                               },
                               2,
                               0};
    window(4, 5, 16);
    TestShape s(0x78, 4, 3);
    movdfl(s.shape(), 0, 1, &counting);
    // Shape and window are both 4 wide, so the three rows follow each other without gaps and 4 x 3
    // = 12 pixels go at once.
    EXPECT_EQ(counts, std::vector<int32_t>({12}));
    counts.clear();
    movdfl(s.shape(), -1, 1, &counting);
    // Shifted left by one, each row shows 3 of its 4 pixels. The hidden pixel separates the rows,
    // so each needs its own call.
    EXPECT_EQ(counts, std::vector<int32_t>({3, 3, 3}));
}

TEST_F(MovdflTest, IndexShapesTakeTheirPaletteIntoDirectWindows) {
    PALETTE_main[1] = 0xFFFF0000;
    PALETTE_main[2] = 0xFF00FF00;
    window(4, 2, 16);
    TestShape s(0x7B, 3, 1);
    s.row(0)[0] = 1;
    s.row(0)[1] = 2;
    s.row(0)[2] = 1;
    SHAPE_draw(s.shape(), 1, 0);
    EXPECT_EQ(GRAPH_getpixel(1, 0), 0xF800u);
    EXPECT_EQ(GRAPH_getpixel(2, 0), 0x07E0u);
    EXPECT_EQ(GRAPH_getpixel(3, 0), 0xF800u);

    // A 4-bit shape whose first visible pixel is the second of its byte.
    TestShape f(0x7A, 4, 1);
    f.row(0)[0] = 0x21;  // first pixel in the low nibble
    // The four pixels are thus 1, 2, 2, 1. Drawn at x = -1 the first is lost, leaving green,
    // green, red and an untouched last column.
    f.row(0)[1] = 0x12;
    window(4, 1, 32, 0);
    SHAPE_draw(f.shape(), -1, 0);
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(GRAPH_getpixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(GRAPH_getpixel(2, 0), 0xFFFF0000u);
    EXPECT_EQ(GRAPH_getpixel(3, 0), 0u);
}

TEST_F(MovdflTest, BlendIn16BitWindowsHasThresholds) {
    window(4, 1, 16, 0x1234);
    TestShape s(0x7D, 4, 1);
    s.set32(0, 0, 0x0AFFFFFF);  // alpha 10: left alone
    s.set32(1, 0, 0xFC00FF00);  // alpha 252: replaced
    s.set32(2, 0, 0x80400000);  // half over the destination
    // Alpha 0 leaves the destination alone even though the colour bytes are white.
    s.set32(3, 0, 0x00FFFFFF);
    SHAPE_drawblend(s.shape(), 0, 0);
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0x1234u);
    EXPECT_EQ(GRAPH_getpixel(1, 0), 0x07E0u);
    // 0x1234 widens to (16, 68, 160); under alpha 128 each keeps d x 127 / 256.
    uint32_t expect =
        GRAPH_argbto565(((16 * 127 >> 8) + 0x40) << 16 | (68 * 127 >> 8) << 8 | (160 * 127 >> 8));
    // Worked out, red is 7 + 64 = 71, green 33 and blue 79. The source colour is added without
    // scaling, so it counts as already multiplied by its alpha.
    EXPECT_EQ(GRAPH_getpixel(2, 0), expect);
    EXPECT_EQ(GRAPH_getpixel(3, 0), 0x1234u);
}

TEST_F(MovdflTest, BlendIn32And24BitWindows) {
    window(3, 1, 32, 0);
    GRAPH_putpixel(1, 0, 0xFF102030);
    GRAPH_putpixel(2, 0, 0x80102030);
    TestShape s(0x7D, 3, 1);
    // The same source, alpha 128, goes over destination alphas of 0, 255 and 128.
    for (int x = 0; x < 3; ++x) s.set32(x, 0, 0x80402010);
    SHAPE_drawblend(s.shape(), 0, 0);
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0x80402010u) << "over alpha 0 the source is taken unchanged";
    // Red is 16 x 127 >> 8 = 7, plus 64 = 71; green is 15 + 32 = 47 and blue 23 + 16 = 39.
    EXPECT_EQ(GRAPH_getpixel(1, 0), 0xFF000000u | ((0x10 * 127 >> 8) + 0x40) << 16 |
                                        ((0x20 * 127 >> 8) + 0x20) << 8 | ((0x30 * 127 >> 8) + 0x10));
    // The parts that let light through are multiplied: 127 x 127 >> 8 = 63, so the new alpha is
    // 255 - 63 = 192.
    EXPECT_EQ(GRAPH_getpixel(2, 0) >> 24, 255u - ((127u * 127u) >> 8));

    window(2, 1, 24, 0x808080);
    SHAPE_drawblend(s.shape(), 0, 0);
    // A 24-bit window stores no alpha: the result is just 63 + 64, 63 + 32 and 63 + 16.
    EXPECT_EQ(GRAPH_getpixel(0, 0), ((0x80 * 127 >> 8) + 0x40) << 16 | ((0x80 * 127 >> 8) + 0x20) << 8 |
                                        ((0x80 * 127 >> 8) + 0x10));
}

TEST_F(MovdflTest, AlphaMapsEverySourceByteThroughTheFade) {
    TestShape s(0x7D, 2, 1);
    s.set32(0, 0, 0x00000000);
    s.set32(1, 0, 0xFFFFFFFF);
    window(2, 1, 32, 0x40C8C8C8);
    SHAPE_drawalpha(s.shape(), 0, 0, 255);
    // Alpha 0 is not skipped: each colour byte keeps d x 255 >> 8, alpha becomes 255.
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0xFF000000u | (200 * 255 >> 8) * 0x010101u);
    // 255 maps to 254: the destination keeps one 256th.
    EXPECT_EQ(GRAPH_getpixel(1, 0), 0xFF000000u | (254 + (200 >> 8)) * 0x010101u);

    window(2, 1, 16, 0x1234);
    SHAPE_drawalpha(s.shape(), 0, 0, 255);
    // In 16-bit windows the thresholds apply to the faded alpha: 0 is skipped, while 254 replaces
    // the pixel.
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0x1234u);
    EXPECT_EQ(GRAPH_getpixel(1, 0), GRAPH_argbto565(0xFEFEFEFE));

    // Fade 0 leaves a 16-bit window alone: every alpha falls below 16.
    window(1, 1, 16, 0x1234);
    // At x = -1 the one visible pixel is the opaque white one, so only the fade can keep it from
    // showing.
    SHAPE_drawalpha(s.shape(), -1, 0, 0);
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0x1234u);
}

TEST_F(MovdflTest, KeyedCopySkipsTheKeyOfEachDepth) {
    window(3, 1, 8, 7);
    TestShape s8(0x7B, 3, 1);
    // For 8-bit shapes the key is index 255.
    s8.row(0)[0] = 0xFF;
    s8.row(0)[1] = 5;
    s8.row(0)[2] = 0xFF;
    SHAPE_drawkey(s8.shape(), 0, 0);
    EXPECT_EQ(GRAPH_getpixel(0, 0), 7u);
    EXPECT_EQ(GRAPH_getpixel(1, 0), 5u);

    PALETTE_main[5] = 0xFF0000FF;
    // The key's entry is opaque white, so key pixels would show up if they were converted like the
    // others.
    PALETTE_main[255] = 0xFFFFFFFF;
    window(3, 1, 16, 0x1111);
    SHAPE_drawkey(s8.shape(), 0, 0);
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0x1111u);
    EXPECT_EQ(GRAPH_getpixel(1, 0), 0x001Fu);
    EXPECT_EQ(PALETTE_main[255], 0xFFFFFFFFu) << "the key entry is put back";

    TestShape s16(0x78, 3, 1);
    // For 16-bit shapes the key is 0, so of the checked pixels only this one is copied.
    s16.set16(1, 0, 0x0F0F);
    SHAPE_drawkey(s16.shape(), 0, 0);
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0x1111u);
    EXPECT_EQ(GRAPH_getpixel(1, 0), 0x0F0Fu);

    // A 565 source into a 32-bit window converts the key 0 to alpha 0.
    window(3, 1, 32, 0x11223344);
    SHAPE_drawkey(s16.shape(), 0, 0);
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0x11223344u);
    EXPECT_EQ(GRAPH_getpixel(1, 0) >> 24, 0xFFu);
}

TEST_F(MovdflTest, EightBitShapesBlendInto16BitWindowsThroughTheirTable) {
    PALETTE_main[3] = 0xFFFF0000;
    // Alpha 8 in the palette entry is below the 16-bit blend threshold, so index 4 draws nothing,
    // while index 3 with alpha 255 replaces the pixel.
    PALETTE_main[4] = 0x08FFFFFF;
    window(2, 1, 16, 0x1234);
    TestShape s(0x7B, 2, 1);
    s.row(0)[0] = 3;
    s.row(0)[1] = 4;
    SHAPE_drawblend(s.shape(), 0, 0);
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0xF800u);
    EXPECT_EQ(GRAPH_getpixel(1, 0), 0x1234u);
}

TEST_F(MovdflTest, AnInvalidShapeTypeIsReported) {
    window(2, 2, 16);
    TestShape s(0x7B, 1, 1);
    // The type is spoiled after construction, so window, size and pixel data are all valid and
    // only the type can cause the report.
    s.shape()->type = 0x30;
    SHAPE_draw(s.shape(), 0, 0);
    EXPECT_EQ(abortrecorder::text, "movdfl - INVALID SHAPE TYPE ($30)\n");
}

TEST_F(MovdflTest, LinesStopBeforeTheirLastPoint) {
    window(6, 6, 8, 0);
    GRAPH_line(0, 0, 3, 0, 9);
    EXPECT_EQ(GRAPH_getpixel(0, 0), 9u);
    EXPECT_EQ(GRAPH_getpixel(2, 0), 9u);
    EXPECT_EQ(GRAPH_getpixel(3, 0), 0u);
    GRAPH_line(5, 5, 1, 1, 4);
    // The point left out is the one given as the end, whatever the direction: going from (5, 5) to
    // (1, 1), it is (1, 1).
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(GRAPH_getpixel(i, i), 4u) << i;
    EXPECT_EQ(GRAPH_getpixel(1, 1), 0u);
    GRAPH_line(0, 1, 0, 4, 2);
    EXPECT_EQ(GRAPH_getpixel(0, 3), 2u);
    EXPECT_EQ(GRAPH_getpixel(0, 4), 0u);
    // Clipped: the far end moves to the last column and is itself left out.
    GRAPH_line(3, 5, 20, 5, 6);
    EXPECT_EQ(GRAPH_getpixel(4, 5), 6u);
    EXPECT_EQ(GRAPH_getpixel(5, 5), 4u) << "the diagonal's pixel stays";
}

TEST_F(MovdflTest, ClipLineAnswersWhetherTheLineIsInside) {
    window(10, 10, 8);
    GRAPH_setclip(2, 2, 8, 8);
    struct Case {
        int32_t in[4];
        int32_t result;
        int32_t out[4];
    };
    // With limits 2 to 8 exclusive, the last inside coordinate is 7. The final case overlaps the
    // rectangle's corner with its bounding box, yet at x = 2 the line is already at y = 8.3, so it
    // misses.
    for (const Case& c :
         {Case{{3, 3, 6, 6}, 1, {3, 3, 6, 6}}, Case{{0, 4, 9, 4}, 1, {2, 4, 7, 4}}, Case{{0, 0, 1, 9}, 0, {}},
          Case{{4, 0, 4, 1}, 0, {}}, Case{{0, 0, 9, 9}, 1, {2, 2, 7, 7}}, Case{{0, 7, 3, 9}, 0, {}}}) {
        // The end points are changed in place, so each case works on a copy.
        int32_t p[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        EXPECT_EQ(GRAPH_clipline(&p[0], &p[1], &p[2], &p[3]), c.result) << c.in[0] << "," << c.in[1];
        // For a rejected line the coordinates are left unchecked.
        if (c.result) {
            EXPECT_EQ(std::vector<int32_t>(p, p + 4), std::vector<int32_t>(c.out, c.out + 4));
        }
    }
}

TEST_F(MovdflTest, PlotArgbBlendsByTheColoursAlpha) {
    window(4, 1, 32, 0);
    GRAPH_putpixel(2, 0, 0xFF000000);
    GRAPH_putpixel(3, 0, 0x7F646464);
    GRAPH_plotargb(0, 0, 0xFF123456);
    GRAPH_plotargb(1, 0, 0x00123456);
    GRAPH_plotargb(2, 0, 0x80400000);
    // Alpha 64 over alpha 127: the colour becomes 75 + 16 = 91, which is 0x5B, and the alpha 255 -
    // 95 = 160.
    GRAPH_plotargb(3, 0, 0x40101010);
    GRAPH_plotargb(4, 0, 0xFFFFFFFF);  // outside: nothing
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0xFF123456u);
    EXPECT_EQ(GRAPH_getpixel(1, 0), 0u);
    EXPECT_EQ(GRAPH_getpixel(2, 0), 0xFF400000u);
    // 0x64 x (65536 - 64 x 256) / 65536 = 75 (rounded), + 0x10; alpha 255 - 128 x 191 / 255.
    EXPECT_EQ(GRAPH_getpixel(3, 0), static_cast<uint32_t>(255 - 128 * 191 / 255) << 24 | 0x5B5B5Bu);

    window(2, 1, 16, 0x1234);
    // Alpha 10 is ignored in a 16-bit window, as it is when shapes are blended.
    GRAPH_plotargb(0, 0, 0x0AFFFFFF);
    GRAPH_plotargb(1, 0, 0xFF00FF00);
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0x1234u);
    EXPECT_EQ(GRAPH_getpixel(1, 0), 0x07E0u);
}

TEST_F(MovdflTest, SetClipClampsToTheWindow) {
    WINDOW* w = window(10, 8, 16);
    GRAPH_setclip(-3, 2, 40, 5);
    const WINDOW* c = WINDOW_current();
    EXPECT_EQ(c->clipx0, 0);
    EXPECT_EQ(c->clipy0, 2);
    EXPECT_EQ(c->clipx1, 10);
    EXPECT_EQ(c->clipy1, 5);
    // The same clamping applies when the window is named: the top goes from -1 to 0 and the bottom
    // from 9 to the height, 8.
    WINDOW_setclip(w, 1, -1, 4, 9);
    EXPECT_EQ(w->clipx0, 1);
    EXPECT_EQ(w->clipy0, 0);
    EXPECT_EQ(w->clipy1, 8);
}

// ---- Through the render module ----

class MovdflDisplayTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(display.open()); }
    // Runs while the display member still exists, as members are destroyed only after TearDown.
    void TearDown() override { GRAPH_dropchop(); }
    recdisplay::Display display;
    abortrecorder::Scope recorder;
};

TEST_F(MovdflDisplayTest, ShapesGoUpAsTilesDrawnAsQuads) {
    ASSERT_TRUE(GRAPH_isdisplaywindow());
    // Known values other than those the draw sets, so the checks at the end can tell that both
    // states were put back.
    VEXHAL_procs.setstate(STATE_TRANSPARENCY, 2);
    VEXHAL_procs.settexture(0);
    display.mark();
    // With tiles of at most 64 x 64, a 100 x 70 shape needs two columns and two rows.
    TestShape s(0x78, 100, 70);
    s.set16(0, 0, 0xFFFF);
    SHAPE_draw(s.shape(), 10, 20);
    auto allocs = display.named("_VEXHAL_talloc@20");
    ASSERT_EQ(allocs.size(), 2u);
    EXPECT_EQ(allocs[0].args[0], 64);
    EXPECT_EQ(allocs[0].args[2], TEXTURE_ARGB_4444) << "the module keeps 8888 only by conversion";
    auto updates = display.named("_VEXHAL_tupdate@12");
    auto quads = display.named("_VEXHAL_drawquad@16");
    ASSERT_EQ(updates.size(), 4u);
    ASSERT_EQ(quads.size(), 4u);
    // Tiles alternate between the two textures.
    EXPECT_NE(updates[0].args[0], updates[1].args[0]);
    EXPECT_EQ(updates[0].args[0], updates[2].args[0]);
    // Row by row: (0,0) 64x64, (64,0) 36x64, (0,64) 64x6, (64,64) 36x6.
    const VEXHAL_VERTEX* q = quads[1].vertices.data();
    // The second tile starts 64 pixels into the shape: 10 + 64 = 74. Vertex 2 is the opposite
    // corner, at 74 + 36 = 110 and 20 + 64 = 84, and its u stops where the 36 used texels end.
    EXPECT_FLOAT_EQ(q[0].x, 74.0f);
    EXPECT_FLOAT_EQ(q[0].y, 20.0f);
    EXPECT_FLOAT_EQ(q[2].x, 110.0f);
    EXPECT_FLOAT_EQ(q[2].y, 84.0f);
    EXPECT_FLOAT_EQ(q[2].u, 36.0f / 64.0f);
    EXPECT_FLOAT_EQ(q[2].v, 1.0f);
    // White at full alpha leaves the texture's colours as they are.
    EXPECT_EQ(q[0].colour, 0xFFFFFFFFu);
    // The bottom tiles hold only the remaining 70 - 64 = 6 rows.
    EXPECT_FLOAT_EQ(quads[3].vertices[2].v, 6.0f / 64.0f);
    // The transparency was 0 while drawing and is back afterwards, as is the texture.
    auto states = display.named("_VEXHAL_setstate@8");
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states.front().args[0], STATE_TRANSPARENCY);
    EXPECT_EQ(states.front().args[1], 0);
    EXPECT_EQ(display.state(STATE_TRANSPARENCY), 2);
    EXPECT_EQ(display.state(STATE_TEXTURE), 0);

    // The alpha form modulates by the fade; the tiled texture is made only once.
    display.mark();
    SHAPE_drawalpha(s.shape(), 0, 0, 0x40);
    EXPECT_EQ(display.named("_VEXHAL_talloc@20").size(), 0u);
    // The fade goes into the alpha of the vertex colour, while the colour bytes stay white.
    EXPECT_EQ(display.named("_VEXHAL_drawquad@16")[0].vertices[0].colour, 0x40FFFFFFu);
    display.mark();
    // A plain draw after a faded one must go back to full alpha.
    SHAPE_draw(s.shape(), 0, 0);
    EXPECT_EQ(display.named("_VEXHAL_drawquad@16")[0].vertices[0].colour, 0xFFFFFFFFu);
}

TEST_F(MovdflDisplayTest, KeyedShapesSetTheChromaColourForTheDraw) {
    PALETTE_main[255] = 0xFF00FF00;
    // An arbitrary earlier value, which has to be back after the draw.
    VEXHAL_procs.setstate(STATE_CHROMACOLOUR, 0x123);
    display.mark();
    TestShape s(0x7B, 8, 8);
    SHAPE_drawkey(s.shape(), 0, 0);
    bool chroma = false;
    // Other states are set during the draw too, so the whole record is searched for the key
    // entry's colour.
    for (const auto& c : display.named("_VEXHAL_setstate@8"))
        if (c.args[0] == STATE_CHROMACOLOUR && c.args[1] == 0xFF00FF00) chroma = true;
    EXPECT_TRUE(chroma);
    EXPECT_EQ(display.state(STATE_CHROMACOLOUR), 0x123);
    EXPECT_EQ(PALETTE_main[255], 0xFF00FF00u);
}

TEST_F(MovdflDisplayTest, PrimitivesAreClippedQuadsAndLines) {
    GRAPH_setclip(10, 10, 100, 100);
    display.mark();
    GRAPH_drawrectf(0.0f, 0.0f, 20.0f, 40.0f, 0xFF112233);
    // No quad comes from this rectangle of zero width, nor from the next one, which lies wholly to
    // the right of the clip rectangle.
    GRAPH_drawrectf(5.0f, 5.0f, 0.0f, 3.0f, 0xFF112233);
    GRAPH_drawrectf(200.0f, 5.0f, 3.0f, 3.0f, 0xFF112233);
    auto quads = display.named("_VEXHAL_drawquad@16");
    ASSERT_EQ(quads.size(), 1u);
    const VEXHAL_VERTEX* v = quads[0].vertices.data();
    EXPECT_FLOAT_EQ(v[0].x, 10.0f);
    EXPECT_FLOAT_EQ(v[0].y, 10.0f);
    // Cutting 10 of the 20 columns and 10 of the 40 rows moves the texture start along with the
    // corner: 10 / 20 = 0.5 and 10 / 40 = 0.25.
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[0].v, 0.25f);
    EXPECT_FLOAT_EQ(v[2].x, 20.0f);
    EXPECT_FLOAT_EQ(v[2].y, 40.0f);
    EXPECT_FLOAT_EQ(v[2].oow, 1.0f);
    EXPECT_EQ(v[3].colour, 0xFF112233u);

    display.mark();
    GRAPH_drawboxf(20.0f, 20.0f, 30.0f, 25.0f, 1);
    quads = display.named("_VEXHAL_drawquad@16");
    ASSERT_EQ(quads.size(), 4u);
    // The third and fourth arguments are the far corner, not a size, and that corner is drawn: the
    // edge reaches 30 + 1 = 31.
    EXPECT_FLOAT_EQ(quads[0].vertices[2].x, 31.0f);
    // The sides run from 21 to 25, between the top and bottom edges, so corner pixels are not
    // drawn twice.
    EXPECT_FLOAT_EQ(quads[2].vertices[0].y, 21.0f);
    EXPECT_FLOAT_EQ(quads[2].vertices[2].y, 25.0f);

    VEXHAL_procs.settexture(0);
    VEXHAL_procs.setstate(STATE_CULL, 1);
    display.mark();
    GRAPH_line(0, 50, 50, 50, 0xFFFFFFFF);
    // A line without length is not sent to the module, leaving one recorded line.
    GRAPH_drawlinef(30.0f, 30.0f, 30.0f, 30.0f, 1);
    auto lines = display.named("_VEXHAL_drawline@8");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0].vertices[0].x, 10.0f);
    EXPECT_FLOAT_EQ(lines[0].vertices[1].x, 50.0f);
    EXPECT_EQ(display.state(STATE_CULL), 1);
    bool culled = false;
    // Culling has to be off at some point during the draw, although its final state is again the 1
    // set before.
    for (const auto& c : display.named("_VEXHAL_setstate@8"))
        if (c.args[0] == STATE_CULL && c.args[1] == 0) culled = true;
    EXPECT_TRUE(culled);
}

TEST_F(MovdflDisplayTest, PixelsOfAnUnlockedPageGoThroughALock) {
    GRAPH_putpixel(3, 2, 0xF81F);
    EXPECT_EQ(GRAPH_getpixel(3, 2), 0xF81Fu);
    // The window has no pixel pointer before or after access, so nothing may keep one across these
    // calls.
    EXPECT_EQ(WINDOW_current()->pixels, nullptr);
    uint16_t pixel = 0;
    // Reading through the module confirms that the value reached the page itself.
    ASSERT_EQ(VEXHAL_procs.readrect(3, 2, 1, 1, &pixel), 1);
    EXPECT_EQ(pixel, 0xF81F);
    GRAPH_putpixel(640, 2, 1);  // outside the page
}

}  // namespace
