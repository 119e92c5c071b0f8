/*
 * Checks how a GRAPH_DISPLAY record hands its pending palette range to a palette, and how it gives
 * up the display objects it holds. Display objects are built with callbacks that only count, so a
 * test can read from its Counts which calls the code under test made on them. The palette tests
 * fill the mirror, mark a first-to-last range and call setwinpalette, then look at the palette and
 * at the range left behind. The last test passes null and so works on the global record.
 */
#include "tolm/pc/ddraw.h"

#include "tests/support/abortrecorder.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/thread.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Counts {
    int destroyed = 0, unlocked = 0, flipped = 0;
};

// Each callback finds its counter through the object's owner, so the third argument of
// display_object_init must point to a Counts that outlives the object.
const DisplayObjectOps kOps = {
    [](DisplayObject* o) { ++static_cast<Counts*>(o->owner)->destroyed; },
    [](DisplayObject* o, void*) { ++static_cast<Counts*>(o->owner)->unlocked; },
    [](DisplayObject* o) { ++static_cast<Counts*>(o->owner)->flipped; },
};

class DisplayRecord : public ::testing::Test {
  protected:
    void SetUp() override {
        // First above last is the empty range. The zeroed record alone would read as 0 to 0, which
        // is one pending entry.
        d_.dirtyfirst = 256;
        d_.dirtylast = -1;
    }
    AbortCapture abort_;
    GRAPH_DISPLAY d_{};
};

TEST_F(DisplayRecord, PaletteRangeGoesToThePaletteOnce) {
    d_.palette = palette_create(nullptr, false);
    d_.fullscreen = 1;
    setwinpalette(&d_);  // clean range: nothing to set
    EXPECT_EQ(palette_set_calls(d_.palette), 0u);
    EXPECT_EQ(d_.dirtyfirst, 256);
    EXPECT_EQ(d_.dirtylast, -1);
    d_.mirror[5] = {1, 2, 3, 0};
    d_.mirror[6] = {4, 5, 6, 0};
    d_.dirtyfirst = 5;
    d_.dirtylast = 6;
    setwinpalette(&d_);
    EXPECT_EQ(palette_set_calls(d_.palette), 1u);
    PaletteEntry back[2];
    palette_get_entries(d_.palette, 5, 2, back);
    // The read starts at entry 5, so back[1] is entry 6.
    EXPECT_EQ(back[1].green, 5);
    EXPECT_EQ(d_.dirtyfirst, 256);
    EXPECT_EQ(d_.dirtylast, -1);
    palette_release(d_.palette);
}

TEST_F(DisplayRecord, WindowedPaletteReadsBackWhatTheDesktopKept) {
    d_.palette = palette_create(nullptr, true);
    for (auto& e : d_.mirror) e = {9, 9, 9, 0};
    d_.dirtyfirst = 0;
    d_.dirtylast = 255;
    setwinpalette(&d_);
    // After the upload the mirror takes what the palette really holds: entry 0 comes back as 0
    // instead of 9, entry 100 as sent.
    EXPECT_EQ(d_.mirror[0].red, 0);  // kept by the desktop
    EXPECT_EQ(d_.mirror[100].red, 9);
    palette_release(d_.palette);
}

TEST_F(DisplayRecord, NoPaletteOrDeepDisplayKeepsTheRange) {
    d_.dirtyfirst = 3;
    d_.dirtylast = 4;
    setwinpalette(&d_);
    EXPECT_EQ(d_.dirtyfirst, 3);
    d_.palette = palette_create(nullptr, false);
    d_.depth = 16;
    setwinpalette(&d_);
    EXPECT_EQ(palette_set_calls(d_.palette), 0u);
    EXPECT_EQ(d_.dirtylast, 4);
    palette_release(d_.palette);
}

TEST_F(DisplayRecord, LockedSurfaceRefusesThePalette) {
    Counts counts;
    DisplayObject surface;
    display_object_init(&surface, &kOps, &counts);
    d_.palette = palette_create(nullptr, false);
    d_.lockedsurface = &surface;
    d_.dirtyfirst = 0;
    d_.dirtylast = 0;
    setwinpalette(&d_);
    // The capture lets the call return after its report, so the test can go on to see that the
    // palette was not touched.
    EXPECT_EQ(AbortCapture::last(), "setwinpalette - SURFACE MAY NOT BE LOCKED DURING SETPALETTE.\n");
    EXPECT_EQ(palette_set_calls(d_.palette), 0u);
    palette_release(d_.palette);
}

TEST_F(DisplayRecord, ReleaseUnlocksReleasesAndIsHarmlessTwice) {
    Counts dd, primary, back;
    DisplayObject odd, oprimary, oback;
    display_object_init(&odd, &kOps, &dd);
    display_object_init(&oprimary, &kOps, &primary);
    display_object_init(&oback, &kOps, &back);
    GRAPH_setdirectdraw(&d_, &odd);
    display_release(&odd);  // the record holds its own reference
    EXPECT_EQ(d_.ddcount, 1);
    // The surfaces are handed over with the reference they were born with, and the release of the
    // record drops that one.
    d_.primary = &oprimary;
    d_.back = &oback;
    // A locked page holds the display lock until it is unlocked.
    if (!SYS_applock) THREAD_init(0);
    LOCK_enter(SYS_applock);
    d_.lockedsurface = &oback;
    d_.locked = 1;
    GRAPH_releasedisplay(&d_);
    EXPECT_EQ(back.unlocked, 1);
    EXPECT_EQ(back.destroyed, 1);
    EXPECT_EQ(primary.destroyed, 1);
    EXPECT_EQ(dd.flipped, 1);
    EXPECT_EQ(dd.destroyed, 1);
    EXPECT_EQ(d_.directdraw, nullptr);
    EXPECT_EQ(d_.primary, nullptr);
    EXPECT_EQ(d_.lockedsurface, nullptr);
    EXPECT_EQ(d_.locked, 0);
    // The pointers are null by now, so the second call finds nothing to release and the count
    // stays at 1.
    GRAPH_releasedisplay(&d_);
    EXPECT_EQ(dd.destroyed, 1);
    GRAPH_setdirectdraw(&d_, nullptr);
    // The count rises with each GRAPH_setdirectdraw, even with null, and releasing the display
    // does not reset it.
    EXPECT_EQ(d_.ddcount, 2);
    // The lock taken above was left once by the unlock: this thread no longer holds it.
    EXPECT_EQ(AbortCapture::last(), "");
}

TEST(DisplayRecordDefault, NullMeansTheProgramsRecord) {
    GRAPH_display.dirtyfirst = 256;
    GRAPH_display.dirtylast = -1;
    setwinpalette(nullptr);
    GRAPH_releasedisplay(nullptr);
    EXPECT_EQ(GRAPH_releasesurfaces(nullptr), 1);
    GRAPH_unlocksurface(nullptr);
}

}  // namespace
