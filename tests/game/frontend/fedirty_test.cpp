/*
 * Checks how changed screen areas travel from the menu's memory window to the display. A rectangle
 * added in one frame is merged with those it overlaps, redrawn under a clip and copied to the page
 * in that frame and again in the next, since a double-buffered display has two pages to bring up
 * to date. The tests read the result from three places: the manager's merged list, the clips noted
 * by the redraw callback and the calls or pixels of the recording display. The fixture starts a
 * manager and lets its opening whole-screen redraws run out, so a test begins with nothing
 * pending.
 */
#include "game/frontend/fedirty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/frontend/fescreen.h"
#include "game/league/settings.h"
#include "game/render/dirty.h"
#include "game/shell/vmode.h"
#include "tests/support/abortrecorder.h"
#include "tests/tolm/pc/recdisplay.h"
#include "tolm/cmn/createw.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/pixel.h"

// Found by the vector comparisons through the record's own namespace.
bool operator==(const ZONE& a, const ZONE& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

namespace {

// The name under which the recording display lists a page flip.
constexpr const char* kFlip = "_VEXHAL_pageflip@0";

std::vector<ZONE> redraws;
// Draws nothing and just notes the clip in force, so pixels seen on the page come from what a test
// drew itself. The clip's far edges are exclusive while a zone's are inclusive: a zone ending at
// 110 is redrawn with a clip ending at 111.
void counting_redraw() {
    const WINDOW* w = WINDOW_current();
    redraws.push_back({w->clipx0, w->clipy0, w->clipx1, w->clipy1});
}

std::vector<ZONE> merged() { return {ZONE_manager.merged, ZONE_manager.merged + ZONE_manager.mergedcount}; }

// A 640 x 480 memory window drawn into, presented on the recording module's display.
class Presenting : public ::testing::Test {
  protected:
    void SetUp() override {
        savedClass = VMODE_GetDriverClass();
        ASSERT_TRUE(display.open());
        window = WINDOW_create(640, 480, 16, 0, 1);
        ASSERT_NE(window, nullptr);
        SCREEN_SetOffscreen(window);
        start(2);
    }
    // The manager ends while its window still exists, and the window is made non-current before it
    // is destroyed, so nothing is left pointing at freed memory. The driver class is global and
    // goes back to its saved value.
    void TearDown() override {
        FE_EndDirtyRects();
        WINDOW_unset();
        WINDOW_destroy(window);
        SCREEN_SetOffscreen(nullptr);
        VMODE_SetDriverClass(savedClass);
    }
    // A started manager after its two whole redraws have reached both pages.
    void start(int32_t driverClass) {
        VMODE_SetDriverClass(driverClass);
        FE_SelectDrawWindow();
        FE_StartDirtyRects(counting_redraw, 1000);
        // Three frames are needed for two whole redraws, because the second one is still copied in
        // the frame after it.
        for (int i = 0; i < 3; ++i) frame();
        redraws.clear();
    }
    void frame() {
        FE_SelectDrawWindow();
        FE_PresentFrame();
    }
    // Reads from the display rather than the memory window, so it shows what was really presented.
    uint16_t page_pixel(int x, int y) {
        uint16_t v = 0;
        VEXHAL_procs.readrect(x, y, 1, 1, &v);
        return v;
    }
    recdisplay::Display display;
    WINDOW* window = nullptr;
    int32_t savedClass = 0;
};

TEST_F(Presenting, ARectangleIsCopiedInItsFrameAndTheNextOnly) {
    FE_SelectDrawWindow();
    GRAPH_setclip(100, 100, 111, 111);
    GRAPH_clearclip(0x1234);
    GRAPH_resetclip();
    FE_AddDirtyRect(100, 100, 10, 10);
    const ZONE rect = {100, 100, 110, 110};
    FE_PresentFrame();
    EXPECT_EQ(merged(), std::vector<ZONE>{rect});
    EXPECT_EQ(page_pixel(105, 105), 0x1234);
    // This frame's area is redrawn once, clipped to it.
    EXPECT_EQ(redraws, (std::vector<ZONE>{{100, 100, 111, 111}}));

    // The second frame copies the rectangle again for the other page but does not redraw it, so
    // the count stays at 1. By the third frame it is gone.
    frame();
    EXPECT_EQ(merged(), std::vector<ZONE>{rect});
    EXPECT_EQ(redraws.size(), 1u);
    frame();
    EXPECT_TRUE(merged().empty());
}

// The first frame copies the window before anything is drawn into it; the whole picture
// drawn after each of the first two copies goes to the next page, so both pages of a
// double-buffered display hold it and a page with the last screen's picture is never shown.
TEST_F(Presenting, AStartedManagerCopiesTheWholeRedrawToBothPages) {
    // The fixture's manager has already used up its whole redraws, so a fresh one is started here
    // with the class that flips pages.
    FE_EndDirtyRects();
    VMODE_SetDriverClass(4);
    FE_SelectDrawWindow();
    FE_StartDirtyRects(counting_redraw, 1000);
    redraws.clear();
    // Ending one short of the largest value leaves room for the +1 of an exclusive clip edge
    // without overflow.
    const ZONE whole = {0, 0, INT32_MAX - 1, INT32_MAX - 1};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        FE_AddDirtyRect(10, 10, 4, 4);
        frame();
        const std::vector<ZONE> copied = merged();
        EXPECT_NE(std::find(copied.begin(), copied.end(), whole), copied.end());
    }
    // Two whole redraws, then the third frame's own area.
    EXPECT_EQ(redraws, (std::vector<ZONE>{{0, 0, 640, 480}, {0, 0, 640, 480}, {10, 10, 15, 15}}));
    frame();
    EXPECT_EQ(merged(), (std::vector<ZONE>{{10, 10, 14, 14}})) << "then only what changed";
    frame();
    EXPECT_TRUE(merged().empty());
}

TEST_F(Presenting, MergeIsOnePassFirstOverlapWins) {
    struct Case {
        const char* what;
        std::vector<ZONE> added;
        std::vector<ZONE> expected;
    };
    // In the bridge case the third rectangle overlaps both others but joins the first, giving {0,
    // 0, 25, 25}. That now overlaps {20, 20, 30, 30}, yet the two stay apart because the list is
    // not gone through again.
    const Case cases[] = {
        {"touching at one pixel", {{0, 0, 10, 10}, {10, 10, 20, 20}}, {{0, 0, 20, 20}}},
        {"disjoint", {{0, 0, 5, 5}, {7, 7, 9, 9}}, {{0, 0, 5, 5}, {7, 7, 9, 9}}},
        {"a bridge merges into the first only",
         {{0, 0, 10, 10}, {20, 20, 30, 30}, {5, 5, 25, 25}},
         {{0, 0, 25, 25}, {20, 20, 30, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZONE_manager.mergedcount = 0;
        for (const ZONE& r : c.added) FE_MergeRect(&r);
        EXPECT_EQ(merged(), c.expected);
    }
    // The two share column 10 but miss each other by one row, 10 against 11, and overlap is needed
    // in both directions.
    ZONE a{0, 0, 10, 10}, b{10, 11, 20, 20}, out{};
    EXPECT_FALSE(FE_IntersectRects(&out, &a, &b));
}

TEST_F(Presenting, TheSoftwareModuleFlipsAndHardwareOnesCopyToTheVisiblePage) {
    for (int32_t driverClass : {4, 2}) {
        SCOPED_TRACE(driverClass);
        FE_EndDirtyRects();
        start(driverClass);
        FE_AddDirtyRect(0, 0, 4, 4);
        // Marking after the start keeps the flips of its three frames out of the count.
        display.mark();
        frame();
        EXPECT_EQ(display.named(kFlip).size(), driverClass == 4 ? 1u : 0u);
    }
}

TEST_F(Presenting, DuringAMatchRectanglesGoToTheMatchRenderersBlock) {
    FE_EndDirtyRects();
    VMODE_SetDriverClass(4);
    SETTINGS_Get()->matchRunning = 1;
    FE_AddDirtyRect(1, 2, 3, 4);  // no block yet: nothing happens
    FE_StartDirtyRects(counting_redraw, 50);
    EXPECT_EQ(DIRTY_Capacity(), 50);
    FE_AddDirtyRect(1, 2, 3, 4);
    ASSERT_EQ(DIRTY_CurrentCount(), 1);
    EXPECT_EQ(DIRTY_Current(0)->left, 1);
    EXPECT_EQ(DIRTY_Current(0)->bottom, 5);
    // The menu's own manager must stay unused while a match is running.
    EXPECT_EQ(ZONE_manager.zone, nullptr);
    // The block and the flag are global, so both are put back for the tests that follow.
    DIRTY_Free();
    SETTINGS_Get()->matchRunning = 0;
}

TEST_F(Presenting, FlippingWithoutAManagerIsReported) {
    // The fixture has started a manager, which must go first for the call to find none.
    FE_EndDirtyRects();
    AbortCapture capture;
    zoneflip();
    ASSERT_EQ(AbortCapture::reports().size(), 1u);
    EXPECT_EQ(AbortCapture::reports()[0],
              "zoneflip - ZONE MANAGER NOT INITIALIZED.  MUST CALL zoneinit().\n");
}

}  // namespace
