/*
 * Draws small shapes at various sizes into windows held in memory and reads single pixels back to
 * check where each one came from. The fixture numbers the source pixels, so a colour found on
 * screen names its source column and row. The later tests cover the filtered side the same way:
 * sampling kernels, stretching, blending, quads and the row tables that bound a quad. The current
 * window, the clip rectangle, PALETTE_main and the recorded abort text are shared state, so a test
 * makes its window before it draws and puts back the palette entries it changes.
 */
#include "tolm/pc/scale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/abortrecorder.h"
#include "tests/tolm/pc/memwindow.h"
#include "tests/tolm/pc/testshape.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/bldtbl.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/palette.h"
#include "tolm/pc/pixel.h"

namespace {

class ScaleTest : public ::testing::Test {
  protected:
    // The heap is made by the first test that finds none and stays for the later ones, hence the
    // null check.
    void SetUp() override {
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
    }
    // A shape of the depth whose pixel (x, y) is value(x, y).
    static TestShape numbered(int depth, int w, int h) {
        TestShape s(static_cast<uint8_t>(SHAPE_typefordepth(depth)), w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (depth == 8)
                    s.set8(x, y, static_cast<uint8_t>(value(x, y)));
                else if (depth == 16)
                    s.set16(x, y, static_cast<uint16_t>(value(x, y)));
                else
                    s.set32(x, y, 0xFF000000u | value(x, y));
            }
        return s;
    }
    // The 1 added keeps a numbered pixel from being 0, which serves both as the usual background
    // and as the 16-bit key. Numbers are unique only up to 16 columns: value(16, 0) and value(0,
    // 1) are both 17.
    static uint32_t value(int x, int y) { return static_cast<uint32_t>(16 * y + x + 1); }
    // At 32 bits numbered() also sets the alpha byte to 0xFF, so the expected colour carries it
    // too.
    static uint32_t expected(int depth, int x, int y) {
        return depth == 32 ? 0xFF000000u | value(x, y) : value(x, y);
    }
    MemoryWindows memory;
    abortrecorder::Scope recorder;
};

TEST_F(ScaleTest, OwnSizeCopiesEveryPixelAndNegativeSizesMirrorInPlace) {
    for (int depth : {8, 16, 32}) {
        TestShape s = numbered(depth, 5, 3);
        memory.make(12, 8, depth, 0);
        SHAPE_drawscaled(s.shape(), 2, 1, 5, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(GRAPH_getpixel(2 + x, 1 + y), expected(depth, x, y)) << depth;
        EXPECT_EQ(GRAPH_getpixel(7, 1), 0u);
        EXPECT_EQ(GRAPH_getpixel(1, 1), 0u);

        // Drawn over the first copy without clearing, so a mirror that moved would show at column
        // 7, still 0 from before. Pixel (2, 1) now takes source (4, 2), which is 16 x 2 + 4 + 1 =
        // 37.
        SHAPE_drawscaled(s.shape(), 2, 1, -5, -3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(GRAPH_getpixel(2 + x, 1 + y), expected(depth, 4 - x, 2 - y)) << depth;
        EXPECT_EQ(GRAPH_getpixel(7, 1), 0u) << "the mirror stays in the same place";
    }
}

TEST_F(ScaleTest, StepsSampleAtHalfPixelsAndClippingSkipsWholeSteps) {
    TestShape s = numbered(16, 4, 4);
    memory.make(16, 16, 16, 0);
    // A screen pixel i samples source (i + 0.5) x source size / drawn size, rounded down. Across,
    // the factor is 0.5: pixel 1 gives 0.75, column 0, and pixel 7 gives 3.75, column 3. Down, it
    // is 2: rows 0 and 1 give 1 and 3.
    SHAPE_drawscaled(s.shape(), 0, 0, 8, 2);
    // Doubled across, halved down: rows sample source rows 1 and 3.
    EXPECT_EQ(GRAPH_getpixel(0, 0), value(0, 1));
    EXPECT_EQ(GRAPH_getpixel(1, 0), value(0, 1));
    EXPECT_EQ(GRAPH_getpixel(7, 1), value(3, 3));
    EXPECT_EQ(GRAPH_getpixel(0, 2), 0u);

    memory.make(16, 16, 16, 0);
    GRAPH_setclip(3, 2, 6, 16);
    SHAPE_drawscaled(s.shape(), 1, 0, 8, 8);
    // Clipping must not restart the sampling at the clip edge. The draw starts at x 1, so screen
    // pixel 3 is its column 2: 2.5 x 0.5 = 1.25, source column 1. Pixel 5 is column 4: 2.25,
    // source column 2. The clip's right edge, 6, is itself outside.
    EXPECT_EQ(GRAPH_getpixel(3, 2), value(1, 1));
    EXPECT_EQ(GRAPH_getpixel(5, 2), value(2, 1));
    EXPECT_EQ(GRAPH_getpixel(6, 2), 0u);
    SHAPE_drawscaled(s.shape(), 6, 0, 8, 8);  // wholly right of the clip rectangle
    // A width of 0 draws nothing.
    SHAPE_drawscaled(s.shape(), 3, 2, 0, 8);
    GRAPH_resetclip();
    EXPECT_EQ(GRAPH_getpixel(6, 2), 0u);
    EXPECT_EQ(GRAPH_getpixel(2, 2), 0u);
}

TEST_F(ScaleTest, KeyedDrawsLeaveKeyPixelsAndIndexShapesGoThroughTheSixteenBitPalette) {
    // The key of each depth (8-bit 0xFF, 16-bit 0) at pixel 1 is left out.
    for (int depth : {8, 16}) {
        TestShape s = numbered(depth, 3, 1);
        if (depth == 8)
            s.set8(1, 0, 0xFF);
        else
            s.set16(1, 0, 0);
        // The background is neither 0 nor a number used in the shape, so a key pixel that was
        // wrongly drawn can't pass for one left out.
        memory.make(8, 4, depth, 0x44);
        SHAPE_drawscaledkey(s.shape(), 0, 0, 3, 1);
        EXPECT_EQ(GRAPH_getpixel(0, 0), value(0, 0)) << depth;
        EXPECT_EQ(GRAPH_getpixel(1, 0), 0x44u) << depth;
        EXPECT_EQ(GRAPH_getpixel(2, 0), value(2, 0)) << depth;
    }
    TestShape s8 = numbered(8, 3, 1);
    s8.set8(1, 0, 0xFF);

    uint32_t saved[256];
    // The palette outlives the test, so it is copied here and put back at the end. The checks in
    // between are EXPECTs, which carry on after a failure and so still reach the restore.
    std::memcpy(saved, PALETTE_main, sizeof saved);
    PALETTE_main[1] = 0xFFFF0000;
    PALETTE_main[2] = 0xFF00FF00;
    uint16_t table[256];
    const uint16_t* clut = getclut16ptr(s8.shape(), table);
    memory.make(8, 4, 16, 0x4444);
    // Doubled across, screen pixel 2 samples 2.5 x 0.5 = 1.25, the source pixel holding index 255.
    SHAPE_drawscaledkey(s8.shape(), 0, 0, 6, 1);
    EXPECT_EQ(GRAPH_getpixel(0, 0), clut[1]);
    EXPECT_EQ(GRAPH_getpixel(2, 0), 0x4444u) << "index 255 is the key";
    // Without the key, index 255 is an ordinary colour and is looked up like the others.
    SHAPE_drawscaled(s8.shape(), 0, 1, 3, 1);
    EXPECT_EQ(GRAPH_getpixel(1, 1), clut[0xFF]);
    memory.make(8, 4, 15, 0);
    SHAPE_drawscaled(s8.shape(), 0, 0, 3, 1);
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0xFC00u) << "red in 1555 with the alpha bit";
    std::memcpy(PALETTE_main, saved, sizeof saved);
}

TEST_F(ScaleTest, CentredAndPositionedVariantsPlaceTheScaledShape) {
    TestShape s = numbered(16, 4, 4);
    s.shape()->centrex = 1;
    s.shape()->centrey = 3;
    // The low half holds x, 5, and the high half y, 6, where the two "at" variants below put the
    // shape.
    s.shape()->position = 5 | 6u << 16;
    struct Case {
        void (*draw)(const SHAPE*);
        int x, y;  // where the top-left pixel lands
        uint32_t topleft;
    };
    // The centre (1, 3) doubles to (2, 6), so drawing it at (10, 10) puts the top-left pixel at
    // (8, 4). The lambdas capture nothing, which lets them convert to the plain function pointer.
    const Case cases[] = {
        {[](const SHAPE* sh) { SHAPE_drawscaledcentred(sh, 10, 10, 8, 8); }, 8, 4, value(0, 0)},
        // Mirrored across: the centre lies 3 pixels from the far edge, 6 when doubled.
        {[](const SHAPE* sh) { SHAPE_drawscaledcentred(sh, 10, 10, -8, 8); }, 4, 4, value(3, 0)},
        {[](const SHAPE* sh) { SHAPE_drawsizedkeycentred(8, 8, sh, 10, 10); }, 8, 4, value(0, 0)},
        {[](const SHAPE* sh) { SHAPE_drawscaledat(sh, 4, 4); }, 5, 6, value(0, 0)},
        {[](const SHAPE* sh) { SHAPE_drawsizedat(4, 4, sh); }, 5, 6, value(0, 0)},
        {[](const SHAPE* sh) { SHAPE_drawsized(4, 4, sh, 3, 2); }, 3, 2, value(0, 0)},
    };
    for (const Case& c : cases) {
        memory.make(24, 24, 16, 0);
        c.draw(s.shape());
        EXPECT_EQ(GRAPH_getpixel(c.x, c.y), c.topleft) << c.x << "," << c.y;
        // Blank pixels to the left and above show that the shape starts exactly here and not
        // earlier.
        EXPECT_EQ(GRAPH_getpixel(c.x - 1, c.y), 0u) << c.x << "," << c.y;
        EXPECT_EQ(GRAPH_getpixel(c.x, c.y - 1), 0u) << c.x << "," << c.y;
    }
}

TEST_F(ScaleTest, SpanMapsAndGatheringSpansAgree) {
    int32_t map[7];
    // An entry is the whole part of v times the pitch plus the whole part of u, in 16.16 steps.
    // Entry 1 has u 0.5 + 1.25 = 1.75 and v 2.5, giving 2 x 8 + 1 = 17. Entry 6 has u 8 and v 7.5,
    // giving 64.
    GRAPH_buildspanmap(map, 0x8000, 0x18000, 0x14000, 0x10000, 8, 7);
    EXPECT_EQ(map[0], 8);
    EXPECT_EQ(map[1], 8 * 2 + 1);
    EXPECT_EQ(map[6], 8 * 7 + 8);
    GRAPH_buildspanmap(map, 0, 0x10000, 0x10000, 0, 6, 3);
    EXPECT_EQ(map[2], 6 + 2);

    TestShape s = numbered(8, 16, 1);
    const int32_t reverse[11] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    // Eleven pixels is a multiple of neither 4 nor 8, so the variants must also get the leftover
    // pixels right. The reversed map would expose any pixel fetched out of order.
    for (GRAPH_SPAN span : {GRAPH_spancopy, GRAPH_spancopy4, GRAPH_spancopy8}) {
        memory.make(16, 1, 8, 0);
        GRAPH_setspan(s.row(0), reverse);
        span(2, 0, 11);
        for (int i = 0; i < 11; ++i) EXPECT_EQ(GRAPH_getpixel(2 + i, 0), value(10 - i, 0));
        EXPECT_EQ(GRAPH_getpixel(13, 0), 0u);
    }
}

// ---- Filtered ----

TEST_F(ScaleTest, KernelsWeighNeighboursInEighthsTruncatingEachChannel) {
    const uint32_t px[4] = {0x80402010, 0x00FF00FF, 0x08080808, 0xFFFFFFFF};  // 2 x 2
    const auto* p = reinterpret_cast<const uint8_t*>(px);
    // Only the fractions of u and v choose the weights; the whole parts, 3 and 7 here, do not move
    // the pointer, so the caller must already have addressed the pixel.
    EXPECT_EQ(GRAPH_sample32(p, 0x30000, 0x70000, 8), px[0]) << "whole pixels read the pixel itself";
    // u half-way, v 0: 4/4/0/0.
    EXPECT_EQ(GRAPH_sample32(p, 0x8000, 0, 8), 0x40201008u + 0x007F007Fu);
    // u 1/8, v 2/8: 5/1/2/0 (kernel 17).
    uint32_t a = 0x80402010, b = 0x00FF00FF, c = 0x08080808;
    // Five eighths is built as a half plus an eighth. The masks drop bits that a shift carries
    // into the next channel, and each term is truncated before the sum. The top byte comes to 0x40
    // + 0x10 + 0 + 0x02 = 0x52.
    uint32_t expect =
        ((a >> 1) & 0x7F7F7F7F) + ((a >> 3) & 0x1F1F1F1F) + ((b >> 3) & 0x1F1F1F1F) + ((c >> 2) & 0x3F3F3F3F);
    EXPECT_EQ(GRAPH_sample32(p, 0x2000, 0x4000, 8), expect);
    EXPECT_EQ(GRAPH_kernels[17](p, 8), expect);
    // Eight-bit pixels through the sampling palette.
    const uint8_t idx[4] = {1, 2, 3, 4};
    EXPECT_EQ(GRAPH_sample8(idx, 0, 0, 2), GRAPH_samplepalette[1]);
}

TEST_F(ScaleTest, StretchCopiesAtOwnSizeAndKeepsTwoPixelsOfAnyReduction) {
    TestShape s = numbered(32, 64, 4);
    memory.make(80, 8, 32, 0);
    SHAPE_drawstretch(s.shape(), 0, 0, 64, 4);
    for (int x : {0, 31, 63}) EXPECT_EQ(GRAPH_getpixel(x, 3), expected(32, x, 3));
    EXPECT_EQ(GRAPH_getpixel(64, 0), 0u);

    memory.make(80, 8, 32, 0);
    // A width of 1 is widened to 2, so columns 5 and 6 are drawn and their neighbours stay blank.
    SHAPE_drawstretch(s.shape(), 5, 0, 1, 4);
    for (int y = 0; y < 4; ++y) {
        EXPECT_NE(GRAPH_getpixel(5, y), 0u);
        EXPECT_NE(GRAPH_getpixel(6, y), 0u);
        EXPECT_EQ(GRAPH_getpixel(7, y), 0u);
        EXPECT_EQ(GRAPH_getpixel(4, y), 0u);
    }
    // Mirrored at own size.
    memory.make(80, 8, 32, 0);
    SHAPE_drawstretch(s.shape(), 0, 0, -64, 4);
    EXPECT_EQ(GRAPH_getpixel(0, 0), expected(32, 63, 0));
    EXPECT_EQ(GRAPH_getpixel(63, 2), expected(32, 0, 2));
    // Far too small: nothing.
    memory.make(80, 8, 32, 0);
    TestShape wide(0x7D, 200, 1);
    SHAPE_drawstretch(wide.shape(), 0, 0, 1, 1);
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0u);
}

TEST_F(ScaleTest, BlendingIntoSixteenAndEightBitWindows) {
    TestShape s(0x7D, 1, 1);
    s.set32(0, 0, 0x80400000);  // half-transparent red, premultiplied
    memory.make(4, 4, 16, 0x001F);
    SHAPE_drawstretch(s.shape(), 0, 0, 1, 1);  // grows to 2 x 2
    // Over a full blue background, red must appear in the top five bits while blue drops below
    // 0x1F but the exact mix is left open.
    const uint32_t p = GRAPH_getpixel(0, 0);
    EXPECT_GT(p >> 11, 0u);
    EXPECT_LT(p & 0x1F, 0x1Fu);
    EXPECT_EQ(GRAPH_getpixel(1, 1), p);

    uint32_t saved[256];
    std::memcpy(saved, PALETTE_main, sizeof saved);
    // A grey ramp makes index i the grey of level i, so a blended index can be read directly as a
    // brightness.
    for (int i = 0; i < 256; ++i) PALETTE_main[i] = 0xFF000000u | static_cast<uint32_t>(i) * 0x010101u;
    uint8_t pixel = 200;
    // The colour channels are full although alpha is 0, so adding them regardless would change the
    // pixel.
    GRAPH_blend8(&pixel, 0x00FFFFFF);
    EXPECT_EQ(pixel, 200) << "alpha 0 leaves the pixel";
    GRAPH_blend8(&pixel, 0xFF101010);
    EXPECT_EQ(pixel, 0x10);
    pixel = 200;
    GRAPH_blend8(&pixel, 0x80202020);  // 32 + 200 x (65536 - 128 x 257) / 65536 = 131.6
    EXPECT_EQ(pixel, 132);
    std::memcpy(PALETTE_main, saved, sizeof saved);
}

TEST_F(ScaleTest, QuadMapsCornersOntoCorners) {
    TestShape s = numbered(32, 8, 8);
    memory.make(32, 32, 32, 0);
    // Corners are x, y pairs running clockwise from the top left, in 16.16 for the source and
    // whole pixels for the screen. Both name the last pixel itself: 7 for eight source columns,
    // and 19 for a screen edge that is still drawn while 20 is not.
    const int32_t source[8] = {0, 0, 7 << 16, 0, 7 << 16, 7 << 16, 0, 7 << 16};
    const int32_t screen[8] = {4, 4, 19, 4, 19, 19, 4, 19};
    SHAPE_drawquadsoft(s.shape(), source, screen);
    EXPECT_EQ(GRAPH_getpixel(4, 4), expected(32, 0, 0));
    EXPECT_NE(GRAPH_getpixel(19, 19), 0u);
    EXPECT_EQ(GRAPH_getpixel(20, 19), 0u);
    EXPECT_EQ(GRAPH_getpixel(3, 4), 0u);
    EXPECT_EQ(GRAPH_getpixel(4, 3), 0u);
    EXPECT_EQ(GRAPH_getpixel(4, 20), 0u);
}

TEST_F(ScaleTest, TallDrawsStayInsideTheirTables) {
    // More than 1200 visible rows: refused with the builders' report, nothing drawn.
    TestShape s = numbered(32, 4, 4);
    memory.make(8, 1300, 8, 0);
    const int32_t source[8] = {0, 0, 3 << 16, 0, 3 << 16, 3 << 16, 0, 3 << 16};
    // The bottom row counts, so 0 to 1250 makes the 1251 rows named in the report. The window is
    // 1300 rows high to keep clipping from reducing them first.
    const int32_t tall[8] = {0, 0, 7, 0, 7, 1250, 0, 1250};
    SHAPE_drawquadsoft(s.shape(), source, tall);
    EXPECT_EQ(abortrecorder::text, "buildtablemin (linearmapf) - exceeded 1200 max height (1251)\n");
    for (int y : {0, 600, 1250}) EXPECT_EQ(GRAPH_getpixel(2, y), 0u);
    // Rows at or beyond 1200 are refused even when there are fewer of them.
    abortrecorder::text.clear();
    // Only 21 rows, but they run past row 1199. The recorded text was cleared first because the
    // earlier report contains the same phrase and would satisfy the search.
    const int32_t low[8] = {0, 1190, 7, 1190, 7, 1210, 0, 1210};
    SHAPE_drawquadsoft(s.shape(), source, low);
    EXPECT_NE(abortrecorder::text.find("exceeded 1200 max height"), std::string::npos);
    EXPECT_EQ(GRAPH_getpixel(2, 1195), 0u);

    // A 2,000-row shape sampled whole.
    abortrecorder::text.clear();
    TestShape column = numbered(32, 2, 2000);
    memory.make(16, 16, 32, 0);
    SHAPE_drawstretch(column.shape(), 0, 0, 4, 16);
    // The row limit concerns screen rows, not source rows: 2,000 source rows squeezed into 16
    // raise no report.
    const int32_t whole[8] = {0, 0, 1 << 16, 0, 1 << 16, 1999 << 16, 0, 1999 << 16};
    const int32_t box[8] = {0, 0, 15, 0, 15, 15, 0, 15};
    SHAPE_drawquadsoft(column.shape(), whole, box);
    EXPECT_EQ(abortrecorder::text, "");
    EXPECT_NE(GRAPH_getpixel(15, 15), 0u);
}

TEST_F(ScaleTest, TableBuildersClipToTheClipRowsAndStepAsTheirSideWants) {
    memory.make(8, 40, 8, 0);
    GRAPH_setclip(0, 10, 8, 20);
    // Zeroed so that a row the builders leave alone reads as 0.
    int32_t table[LINMAP_ROWS] = {};
    EXPECT_EQ(buildtablemin(table, 0, 5, 0, 10), 0) << "wholly above the clip rows";
    EXPECT_EQ(buildtablemin(table, 20, 5, 0, 10), 0) << "wholly below";
    // From x 0 to 20 over 20 rows starting at row 5: one pixel a row.
    EXPECT_EQ(buildtablemin(table, 5, 20, 0, 20), 0x10000);
    EXPECT_EQ(table[10], 5);
    EXPECT_EQ(table[19], 14);
    EXPECT_EQ(table[20], 0) << "rows past the clip rectangle are cut";
    EXPECT_EQ(table[9], 0);
    // A row spans the x values between its start and the next row's start; the min builder keeps
    // the lesser and the max builder the greater. Rising by 2 from 0, the first row's maximum is
    // 2; falling by 2 from 8, its minimum is 6.
    EXPECT_EQ(buildtablemax(table, 10, 4, 0, 8), 0x20000);
    EXPECT_EQ(table[10], 2) << "the right side starts one step in";
    EXPECT_EQ(buildtablemin(table, 10, 4, 8, 0), -0x20000);
    EXPECT_EQ(table[10], 6) << "a falling left side starts one step in";
    // The same rule in 16.16 values: falling from 4 to 0 over four rows, the first row runs from 4
    // to 3, so min stores 0x30000 and max 0x40000.
    EXPECT_EQ(buildfixedtablemin(table, 10, 4, 0x40000, 0, -1), -0x10000);
    EXPECT_EQ(table[10], 0x30000);
    EXPECT_EQ(buildfixedtablemax(table, 10, 4, 0x40000, 0, -1), -0x10000);
    EXPECT_EQ(table[10], 0x40000);
}

}  // namespace
