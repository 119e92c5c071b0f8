/*
 * Checks windows that own their pixels, windows laid over another window's shape, and the display
 * page whose pixels come from a video module. Most checks create or select a window and read the
 * fields of its record or of WINDOW_current. The abort recorder collects refusal messages in place
 * of ending the process. The fixture supplies a heap before each test and afterwards drops the
 * current window, the display record and the driver, which the tests share.
 */
#include "tolm/cmn/createw.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "tests/tolm/modules/vexrec.h"
#include "tests/support/abortrecorder.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/set3d.h"

namespace {

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The heap is made once and kept for later tests, as TearDown does not free it.
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
    }
    void TearDown() override {
        // The current window is dropped first, while the display record and the driver it may have
        // locked through are still in place.
        WINDOW_unset();
        *WINDOW_displayrecord() = {};
        VEXHAL_setdriver(nullptr);
    }
    abortrecorder::Scope recorder;
};

TEST_F(WindowTest, MemoryWindowLayout) {
    struct Case {
        int32_t width, height, depth, pitch, bits, storage, shift, type;
    };
    // Pitch is the row's bits rounded up to bytes: 3 pixels of 4 bits are 12 bits, so 2 bytes.
    // Depth 0 gives a 16-bit window of type 0x78, while depth 15 gives 0x7E with 15 colour bits in
    // 16 stored ones. Depth 24 has the same shift as 16, so the shift alone does not tell the
    // pixel size.
    for (Case c : {Case{3, 1, 4, 2, 4, 4, -1, 0x7A},
                   {9, 1, 1, 2, 1, 1, -3, 0x79},
                   {5, 2, 24, 15, 24, 24, 1, 0x7F},
                   {5, 2, 15, 10, 15, 16, 1, 0x7E},
                   {4, 4, 32, 16, 32, 32, 2, 0x7D},
                   {7, 3, 8, 7, 8, 8, 0, 0x7B},
                   {2, 2, 0, 4, 16, 16, 1, 0x78}}) {
        WINDOW* w = WINDOW_create(c.width, c.height, c.depth, 0, 1);
        ASSERT_NE(w, nullptr) << c.depth;
        EXPECT_EQ(w->magic, WINDOW_MAGIC);
        EXPECT_EQ(w->pitch, c.pitch) << c.depth;
        EXPECT_EQ(w->bits, c.bits) << c.depth;
        EXPECT_EQ(w->storagebits, c.storage) << c.depth;
        EXPECT_EQ(w->shift, c.shift) << c.depth;
        EXPECT_EQ(w->type, c.type) << c.depth;
        EXPECT_EQ(w->clipx1, c.width);
        EXPECT_EQ(w->clipy1, c.height);
        ASSERT_NE(w->shape, nullptr);
        EXPECT_EQ(w->shape->type, c.type);
        EXPECT_EQ(w->shape->width, c.width);
        // Header and pixels share one heap block, so destroying the window releases both.
        EXPECT_EQ(w->pixels, reinterpret_cast<uint8_t*>(w) + WINDOW_HEADERSIZE);
        EXPECT_GE(MEM_size(w), c.pitch * c.height + WINDOW_HEADERSIZE);
        WINDOW_destroy(w);
    }
    EXPECT_EQ(abortrecorder::text, "");
}

TEST_F(WindowTest, DimensionAndDepthRefusals) {
    // The largest size allowed is tried at 1 bit, where it needs 2048 * 8192 bytes, or 16 MiB, and
    // fits the 48 MiB heap.
    WINDOW* big = WINDOW_create(16384, 8192, 1, 0, 1);
    EXPECT_NE(big, nullptr);
    WINDOW_destroy(big);
    // One pixel over the width limit is enough for a refusal, however small the height.
    EXPECT_EQ(WINDOW_create(16385, 1, 8, 0, 1), nullptr);
    EXPECT_EQ(abortrecorder::text,
              "WINDOW_create - INVALID WINDOW DIMENSIONS\nrequested: 16385x1x8 maximum: 16384x8192\n");
    abortrecorder::text.clear();
    EXPECT_EQ(WINDOW_create(-1, 1, 8, 0, 1), nullptr);
    EXPECT_NE(abortrecorder::text.find("INVALID WINDOW DIMENSIONS"), std::string::npos);
    abortrecorder::text.clear();
    EXPECT_EQ(WINDOW_create(4, 4, 12, 0, 1), nullptr);
    EXPECT_EQ(abortrecorder::text,
              "WINDOW_create - INVALID DEPTH\nrequested: 4x4x12 BPP MUST BE 1,4,8,15,16,24,OR 32\n");
    abortrecorder::text.clear();
    // The quiet form refuses the same depth with null but leaves no report.
    EXPECT_EQ(WINDOW_createquiet(4, 4, 12, 0), nullptr);
    EXPECT_EQ(abortrecorder::text, "");
}

TEST_F(WindowTest, SetPixelAddressAndDestroyingTheCurrentWindow) {
    WINDOW* w = WINDOW_create(10, 4, 24, 0, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(WINDOW_set(w), 1);
    EXPECT_EQ(WINDOW_current()->pixels, w->pixels);
    // Three pixels of 3 bytes give the 9; with a pitch of 30 the offset is 69.
    EXPECT_EQ(GRAPH_pixeloffset(3, 2), 2 * w->pitch + 9);
    EXPECT_EQ(GRAPH_pixeladdress(3, 2), static_cast<uint8_t*>(w->pixels) + 2 * w->pitch + 9);
    EXPECT_EQ(WINDOW_vexhalid(), 0);
    WINDOW_destroy(w);
    // Destroying the selected window also clears the current record, so no later drawing reaches
    // the freed pixels.
    EXPECT_EQ(WINDOW_current()->pixels, nullptr);
    EXPECT_EQ(WINDOW_current()->shape, nullptr);
}

TEST_F(WindowTest, WindowFromAShapeDrawsIntoIt) {
    WINDOW* owner = WINDOW_create(6, 3, 16, 0, 1);
    ASSERT_NE(owner, nullptr);
    WINDOW* w = WINDOW_fromshape(owner->shape, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pixels, owner->pixels);
    EXPECT_EQ(w->shape, owner->shape);
    EXPECT_EQ(w->pitch, owner->pitch);
    // The block holds the record alone, since the pixels stay with the owner.
    EXPECT_EQ(MEM_size(w), static_cast<int32_t>(sizeof(WINDOW)));
    ASSERT_EQ(WINDOW_set(w), 1);
    *reinterpret_cast<uint16_t*>(GRAPH_pixeladdress(5, 2)) = 0xBEEF;
    // Counted in 16-bit units: a row is 6 pixels, so (5, 2) is element 17.
    EXPECT_EQ(reinterpret_cast<uint16_t*>(owner->pixels)[2 * 6 + 5], 0xBEEF);
    WINDOW_destroy(w);
    // The owner has to survive the borrowed window, and is destroyed after it.
    EXPECT_EQ(owner->magic, WINDOW_MAGIC);
    WINDOW_destroy(owner);
}

TEST_F(WindowTest, PageLocksThroughTheModuleAndUnlocks) {
    // The driver, its init and a video mode come before WINDOW_display, which needs a page to
    // lock.
    ASSERT_EQ(VEXHAL_setdriver(VEXREC_MODULE), 1);
    ASSERT_EQ(VEXHAL_procs.init(), 1);
    ASSERT_EQ(VEXHAL_procs.setvideomode(1, 2, 1), 1);
    WINDOW* page = WINDOW_displayrecord();
    page->vexhalid = 1;
    EXPECT_EQ(WINDOW_display(), 1);
    const WINDOW* cur = WINDOW_current();
    EXPECT_NE(cur->pixels, nullptr);
    EXPECT_EQ(cur->width, 640);
    EXPECT_EQ(cur->height, 480);
    EXPECT_EQ(cur->type, 0x78);
    EXPECT_EQ(cur->pitch, 1280);
    EXPECT_EQ(cur->vexhalid, 1);
    // The lock's address is stored in the page record as well as in the current window.
    EXPECT_EQ(page->pixels, cur->pixels);

    // Saving, dropping and restoring takes the lock again.
    WINDOW_SAVE save;
    WINDOW_savestate(&save);
    // Unsetting gives up the pixels in both records but keeps the description, such as the type.
    WINDOW_unset();
    EXPECT_EQ(WINDOW_current()->pixels, nullptr);
    EXPECT_EQ(page->pixels, nullptr);
    EXPECT_EQ(WINDOW_current()->type, 0x78);
    WINDOW_restorestate(&save);
    EXPECT_NE(WINDOW_current()->pixels, nullptr);
    EXPECT_EQ(WINDOW_refresh(), 1);
    EXPECT_NE(WINDOW_current()->pixels, nullptr);
    WINDOW_flip();
    // A flip also leaves the current window without pixels, so it has to be selected again before
    // drawing.
    EXPECT_EQ(WINDOW_current()->pixels, nullptr);
    WINDOW_unset();
    WINDOW_unset();  // twice is harmless

    // A page the module cannot lock leaves the 8 x 8 stand-in current.
    VEXHAL_procs.restore();
    // The call reports failure with 0, yet the current window still has pixels to draw into.
    EXPECT_EQ(WINDOW_display(), 0);
    EXPECT_EQ(WINDOW_current()->width, 8);
    EXPECT_NE(WINDOW_current()->pixels, nullptr);
    EXPECT_EQ(abortrecorder::text, "");
}

}  // namespace
