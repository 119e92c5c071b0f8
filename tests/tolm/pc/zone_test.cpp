/*
 * Drives the zone manager on a 64 x 48 back buffer and compares the display page with it pixel by
 * pixel. Painting fills a rectangle of the buffer and records it as a zone; ZONE_flip then copies
 * zones to the page and clears them in the buffer. The fixture opens the display and makes the
 * buffer current, while the tests call ZONE_init themselves with the clear routine and capacity
 * they need. Results are read from the page, from ZONE_manager, from the clips seen while clearing
 * and from the recorded abort text.
 */
#include "tolm/pc/zone.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/abortrecorder.h"
#include "tests/tolm/pc/recdisplay.h"
#include "tests/tolm/pc/testshape.h"
#include "tolm/cmn/createw.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/pixel.h"

namespace {

constexpr int W = 64, H = 48;

// Holds one entry per call of the clear routine, in call order. It outlives a test, so SetUp
// empties it.
std::vector<ZONE> clears;
// Reads the clip in force when ZONE_flip calls it, then clears as usual so that the buffer ends up
// as it would without the recording.
void recordclear() {
    const WINDOW* w = WINDOW_current();
    clears.push_back({w->clipx0, w->clipy0, w->clipx1, w->clipy1});
    ZONE_defaultclear();
}

// A back buffer on a 640 x 480 recording display; the page's top-left 64 x 48 is compared.
class ZoneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(display.open());
        back = WINDOW_create(W, H, 16, 0, 1);
        ASSERT_NE(back, nullptr);
        clears.clear();
        // The page starts at 0, so a pixel that no flip copied reads back as 0.
        clearpage();
        WINDOW_set(back);
    }
    void TearDown() override {
        ZONE_shutdown();
        // The current window is a copy holding back's pixel pointer, so it is dropped before the
        // block is freed.
        WINDOW_unset();
        WINDOW_destroy(back);
    }
    void clearpage() {
        std::vector<uint16_t> zero(W * H, 0);
        VEXHAL_procs.writerect(0, 0, W, H, zero.data());
    }
    std::vector<uint16_t> page() {
        std::vector<uint16_t> out(W * H);
        VEXHAL_procs.readrect(0, 0, W, H, out.data());
        return out;
    }
    std::vector<uint16_t> buffer() {
        std::vector<uint16_t> out;
        // Reads through the current window, so back must be current; the row order matches page(),
        // which lets the two vectors be compared directly.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) out.push_back(static_cast<uint16_t>(GRAPH_getpixel(x, y)));
        return out;
    }
    // Paints a rectangle of the back buffer and records it as a zone.
    void paint(int x, int y, int w, int h, uint16_t colour) {
        // The right and bottom clip edges are exclusive: x = 4 with w = 2 fills columns 4 and 5.
        GRAPH_setclip(x, y, x + w, y + h);
        GRAPH_clearclip(colour);
        GRAPH_resetclip();
        ZONE_addrect(x, y, w, h);
    }
    // Adds no zone, so these pixels reach the page only through a full copy.
    void paintall(uint16_t colour) { GRAPH_clearclip(colour); }
    // Random rectangles over several frames: after each flip the page shows what a full
    // copy would, and merged zones share at most a line.
    void randomframes(int32_t capacity, int perframe, uint32_t seed) {
        ZONE_init(nullptr, capacity);
        uint32_t state = seed;
        auto next = [&state](int range) {
            // The low 8 bits are dropped below because the low bits of such a generator repeat
            // after short periods.
            state = state * 1664525u + 1013904223u;
            return static_cast<int>((state >> 8) % static_cast<uint32_t>(range));
        };
        for (int frame = 0; frame < 12; ++frame) {
            for (int i = 0; i < perframe; ++i) {
                // x runs from -8 to 63 and y from -8 to 47, so rectangles also hang over the edges
                // of the buffer. Colours are never 0, the value of a cleared pixel.
                int x = next(W + 8) - 8, y = next(H + 8) - 8;
                paint(x, y, 1 + next(24), 1 + next(20), static_cast<uint16_t>(1 + next(0xFFFE)));
            }
            // Taken before the flip, which clears the zones in the buffer.
            const auto expected = buffer();
            ZONE_flip();
            ASSERT_EQ(page(), expected) << "frame " << frame;
            ASSERT_LE(ZONE_manager.mergedcount, capacity);
            if (capacity < 1000) continue;  // past capacity pieces collapse and may overlap
            for (int i = 0; i < ZONE_manager.mergedcount; ++i)
                for (int j = i + 1; j < ZONE_manager.mergedcount; ++j) {
                    const ZONE& a = ZONE_manager.merged[i];
                    const ZONE& b = ZONE_manager.merged[j];
                    // Merged edges are inclusive, so zones 0..4 and 4..8 share column 4 and still
                    // pass, as 4 > 4 is false; sharing two columns and two rows fails.
                    bool wide = std::min(a.x1, b.x1) > std::max(a.x0, b.x0) &&
                                std::min(a.y1, b.y1) > std::max(a.y0, b.y0);
                    EXPECT_FALSE(wide) << "frame " << frame << " zones " << i << ", " << j;
                }
        }
    }
    recdisplay::Display display;
    WINDOW* back = nullptr;
    abortrecorder::Scope recorder;
};

TEST_F(ZoneTest, TheFirstFlipCopiesEverythingAndTheFirstTwoClearEverything) {
    ZONE_init(recordclear, 16);
    paintall(0x1234);
    ZONE_flip();
    EXPECT_EQ(page(), std::vector<uint16_t>(W * H, 0x1234));
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].x1, W);
    EXPECT_EQ(clears[0].y1, H);
    EXPECT_EQ(buffer(), std::vector<uint16_t>(W * H, 0));
    // The pixel pointers are compared because WINDOW_current returns the module's own copy, never
    // back itself.
    EXPECT_EQ(WINDOW_current()->pixels, back->pixels) << "the back buffer is current again";

    paint(4, 4, 2, 2, 0x00FF);
    ZONE_flip();
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[1].x0, 0) << "the second flip clears the whole buffer too";
    EXPECT_EQ(clears[1].x1, W);

    paint(5, 6, 3, 1, 0x0F0F);
    ZONE_flip();
    ASSERT_EQ(clears.size(), 3u);
    // From the third flip only the frame's own zone is cleared: 5 + 3 = 8 and 6 + 1 = 7 are the
    // exclusive edges.
    EXPECT_EQ(clears[2].x0, 5);
    EXPECT_EQ(clears[2].y0, 6);
    EXPECT_EQ(clears[2].x1, 8);
    EXPECT_EQ(clears[2].y1, 7);
    EXPECT_EQ(page()[6 * W + 7], 0x0F0F);
    EXPECT_EQ(page()[6 * W + 8], 0);
}

TEST_F(ZoneTest, IdenticalRectanglesAreCopiedOnceAndOverlapsAreSplit) {
    ZONE_init(nullptr, 16);
    // Two flips get past the frames that treat the whole buffer as changed.
    ZONE_flip();
    ZONE_flip();
    paint(10, 10, 8, 8, 1);
    paint(10, 10, 8, 8, 1);
    ZONE_flip();
    EXPECT_EQ(ZONE_manager.mergedcount, 1);

    // The previous frame's rectangle again, and one overlapping it down and right.
    paint(10, 10, 8, 8, 1);
    paint(14, 14, 8, 8, 2);
    ZONE_flip();
    // The square at 10 stays whole, and the L-shaped rest of the square at 14 takes two pieces.
    ASSERT_EQ(ZONE_manager.mergedcount, 3);
    int area = 0;
    for (int i = 0; i < ZONE_manager.mergedcount; ++i) {
        const ZONE& m = ZONE_manager.merged[i];
        area += (m.x1 - m.x0 + 1) * (m.y1 - m.y0 + 1);
    }
    // The squares share columns and rows 14 to 17, 16 pixels, so the pieces must cover 112.
    EXPECT_EQ(area, 64 + 64 - 16) << "no pixel in two pieces";
}

TEST_F(ZoneTest, AOnePixelRectangleCoversOnePixelAndAnUnextendedZoneNone) {
    ZONE_init(recordclear, 16);
    ZONE_flip();
    ZONE_flip();
    clears.clear();
    // Opens a zone that nothing extends; the clear routine is still called for it, with an empty
    // clip.
    ZONE_new();
    paint(3, 3, 1, 1, 0x7777);
    ZONE_flip();
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_LE(clears[0].x1, clears[0].x0) << "the empty zone clears nothing";
    EXPECT_EQ(clears[1].x1 - clears[1].x0, 1);
    EXPECT_EQ(clears[1].y1 - clears[1].y0, 1);
    EXPECT_EQ(page()[3 * W + 3], 0x7777);
    EXPECT_EQ(page()[3 * W + 4], 0);
}

TEST_F(ZoneTest, RandomRectanglesRepaintLikeAFullCopy) { randomframes(1000, 6, 7); }

// Nine rectangles a frame overflow four zones, so pieces must collapse without losing a changed
// pixel.
TEST_F(ZoneTest, PastCapacityEveryChangedPixelIsStillRepainted) {
    randomframes(4, 9, 99);
    EXPECT_LE(ZONE_manager.currentcount, 4);
}

TEST_F(ZoneTest, CallsOutsideTheManagersLifeReport) {
    ZONE_shutdown();
    const char* expected[] = {"ZONE_new - ZONE MANAGER NOT INITIALIZED.  MUST CALL ZONE_init().\n",
                              "ZONE_add - ZONE MANAGER NOT INITIALIZED.  MUST CALL ZONE_init().\n",
                              "ZONE_flip - ZONE MANAGER NOT INITIALIZED.  MUST CALL ZONE_init().\n"};
    for (int round = 0; round < 2; ++round) {
        // Emptied before each call, so the comparison covers that call's message alone.
        abortrecorder::text.clear();
        ZONE_new();
        EXPECT_EQ(abortrecorder::text, expected[0]);
        abortrecorder::text.clear();
        ZONE_add(1, 1);
        EXPECT_EQ(abortrecorder::text, expected[1]);
        abortrecorder::text.clear();
        ZONE_flip();
        EXPECT_EQ(abortrecorder::text, expected[2]);
        // Once more after a life: init, then shut down.
        ZONE_init(nullptr, 8);
        ZONE_shutdown();
    }
}

TEST_F(ZoneTest, AWindowDrawingIntoAShapeMovesTheVideoWindowInstead) {
    TestShape s(0x78, 32, 32);
    WINDOW* intoshape = WINDOW_fromshape(s.shape(), 0);
    ASSERT_NE(intoshape, nullptr);
    // The number is changed on a copy; 255 lies outside the 1 to 254 that WINDOW_set locks as
    // pages, so the window is taken as memory.
    WINDOW numbered = *intoshape;
    numbered.vexhalid = 255;
    WINDOW_set(&numbered);
    ZONE_init(nullptr, 8);
    ZONE_flip();
    // One report per merged zone: the empty zone ZONE_init opens and the plane.
    const std::string report = "movevideowindow - STUBBED.  REQUIRES LIBRARY WORK.\n";
    EXPECT_EQ(abortrecorder::text, report + report);
    EXPECT_EQ(WINDOW_displayrecord()->clipx1, 640) << "the plane clamped to the page";
    ZONE_shutdown();
    // Makes back current again, so nothing current points into the shape, which ends with the
    // test.
    WINDOW_set(back);
    WINDOW_destroy(intoshape);
}

}  // namespace
