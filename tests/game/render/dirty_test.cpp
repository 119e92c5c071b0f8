#include "game/render/dirty.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/render/draw2d.h"
#include "game/render/scene.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/set3d.h"
#include "tests/tolm/pc/recdisplay.h"

namespace {

constexpr int32_t W = 640, H = 480;
constexpr uint16_t MARK = 0xF81F;  // a colour the background never has

uint16_t background(int32_t x, int32_t y) { return static_cast<uint16_t>((x * 7 + y * 13) & 0x7FFF); }

// The software render module in a one-page 640 x 480 x 16 mode, with the two windows the
// software mode keeps: a background memory window holding a pattern and a page window.
class SoftwareMode : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string module = std::string("!") + HWSOFT_MODULEDIR + "/hwsoft.so";
        ASSERT_TRUE(display.open(module.c_str(), 1));
        VEXHAL_procs.setstate(STATE_DITHER, 0);
        VEXHAL_procs.setstate(STATE_CULL, 0);
        VEXHAL_procs.setstate(STATE_TRANSPARENCY, 0);
        VEXHAL_procs.window(2);

        scene = WINDOW_createdefault(W, H, 16, 0);
        ASSERT_NE(scene, nullptr);
        auto* pixels = static_cast<uint8_t*>(scene->pixels);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                reinterpret_cast<uint16_t*>(pixels + static_cast<size_t>(y) * scene->pitch)[x] =
                    background(x, y);
        page = *WINDOW_hiddenrecord();
        SoftwareModeWindows = {scene, &page};
        RenderClass = RENDERCLASS_SOFTWARE;
        DIRTY_Alloc(16);
    }
    void TearDown() override {
        DIRTY_Free();
        RenderClass = RENDERCLASS_NONE;
        SCENE_HalfHeight = 0;
        SoftwareModeWindows = {nullptr, nullptr};
        if (scene != nullptr) WINDOW_destroy(scene);
    }

    std::vector<uint16_t> readpage() {
        std::vector<uint16_t> out(static_cast<size_t>(W) * H);
        VEXHAL_procs.window(2);
        EXPECT_EQ(VEXHAL_procs.readrect(0, 0, W, H, out.data()), 1);
        return out;
    }
    void fillpage(uint16_t value) {
        std::vector<uint16_t> fill(static_cast<size_t>(W) * H, value);
        VEXHAL_procs.window(2);
        ASSERT_EQ(VEXHAL_procs.writerect(0, 0, W, H, fill.data()), 1);
    }
    // The whole background into the page, as the renderer keeps it when the view stops.
    void paintbackground() {
        WINDOW_set(&page);
        GRAPH_setclip(0, 0, W, H);
        SHAPE_draw(scene->shape, 0, 0);
        WINDOW_unset();
        VEXHAL_procs.window(2);
    }
    // Pixels of the page that differ from `expected` inside or outside a rectangle.
    static int32_t differences(const std::vector<uint16_t>& page, int32_t x0, int32_t y0, int32_t x1,
                               int32_t y1, bool inside, uint16_t expected) {
        int32_t n = 0;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                if (in != inside) continue;
                const uint16_t want = expected == 0 ? background(x, y) : expected;
                if (page[static_cast<size_t>(y) * W + x] != want) ++n;
            }
        return n;
    }

    recdisplay::Display display;
    WINDOW* scene = nullptr;
    WINDOW page{};
};

// Moving sprites of one frame: rectangles (one off the left edge) and a triangle.
void drawsprites(int frame, bool record) {
    for (int i = 0; i < 4; ++i) {
        const int32_t x = -20 + 90 * i + 23 * frame, y = 40 + 31 * i + 17 * frame * (i % 2 ? 1 : -1) + 100;
        const int32_t w = 30 + 5 * i, h = 20 + 3 * frame;
        DRAW2D_FillRect(x, y, w, h, 0xFF000000u | (0x203040u * (i + 1)));
        if (record) DIRTY_AddRect(x, y, w, h);
    }
    const int32_t tx[3] = {300 + 9 * frame, 360 + 9 * frame, 320 + 9 * frame};
    const int32_t ty[3] = {300, 310, 380 - 4 * frame};
    DRAW2D_FillTriangle(tx[0], ty[0], tx[1], ty[1], tx[2], ty[2], 0xFFFFFF00);
    if (record) {
        DIRTY_NewRect();
        for (int k = 0; k < 3; ++k) DIRTY_GrowRect(tx[k], ty[k]);
    }
}

TEST_F(SoftwareMode, RestoringDirtyRectanglesMatchesRedrawingWhole) {
    std::vector<std::vector<uint16_t>> whole;
    for (int frame = 0; frame < 5; ++frame) {
        paintbackground();
        drawsprites(frame, false);
        whole.push_back(readpage());
        // The frames differ, or the comparison below proves little.
        if (frame > 0) {
            ASSERT_NE(whole[frame], whole[frame - 1]);
        }
    }
    paintbackground();
    DIRTY_Reset();
    for (int frame = 0; frame < 5; ++frame) {
        drawsprites(frame, true);
        EXPECT_EQ(DIRTY_CurrentCount(), 5);
        EXPECT_TRUE(readpage() == whole[frame]) << "frame " << frame;
        DIRTY_Flush();
        EXPECT_EQ(DIRTY_PreviousCount(), 5);
        EXPECT_EQ(DIRTY_CurrentCount(), 0);
    }
    // The last flush left the clean background.
    EXPECT_EQ(differences(readpage(), 0, 0, -1, -1, false, 0), 0);
}

TEST_F(SoftwareMode, RectanglesRestoreExactlyTheirPixels) {
    struct Case {
        const char* what;
        int32_t halfHeight;
        int32_t x, y, w, h;      // DIRTY_AddRect, or w < 0: an empty rectangle
        int32_t x0, y0, x1, y1;  // restored, inclusive
    } cases[] = {
        {"one pixel", 0, 100, 200, 1, 1, 100, 200, 100, 200},
        {"a block", 0, 630, 470, 10, 10, 630, 470, 639, 479},
        {"off the page", 0, -5, -8, 10, 10, 0, 0, 4, 1},
        {"line-doubled", 1, 10, 5, 4, 3, 10, 10, 13, 15},
        {"empty", 0, 0, 0, -1, -1, 0, 0, -1, -1},
        {"empty, line-doubled", 1, 0, 0, -1, -1, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        // An empty frame first: a flush also restores the last frame's rectangles.
        DIRTY_Flush();
        fillpage(MARK);
        SCENE_HalfHeight = c.halfHeight;
        if (c.w < 0)
            DIRTY_NewRect();
        else
            DIRTY_AddRect(c.x, c.y, c.w, c.h);
        ASSERT_EQ(DIRTY_CurrentCount(), 1);
        EXPECT_EQ(DIRTY_Current(0)->doubled, c.halfHeight);
        DIRTY_Flush();
        const std::vector<uint16_t> p = readpage();
        EXPECT_EQ(differences(p, c.x0, c.y0, c.x1, c.y1, true, 0), 0) << c.what;
        EXPECT_EQ(differences(p, c.x0, c.y0, c.x1, c.y1, false, MARK), 0) << c.what;
    }
}

TEST_F(SoftwareMode, AnOpenedRectangleStartsEmpty) {
    DIRTY_NewRect();
    const DirtyRect* r = DIRTY_Current(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->left, INT32_MAX);
    EXPECT_EQ(r->top, INT32_MAX);
    EXPECT_EQ(r->right, INT32_MIN);
    EXPECT_EQ(r->bottom, INT32_MIN);
    DIRTY_GrowRect(5, 9);
    DIRTY_GrowRect(-2, 12);
    EXPECT_EQ(r->left, -2);
    EXPECT_EQ(r->top, 9);
    EXPECT_EQ(r->right, 5);
    EXPECT_EQ(r->bottom, 12);
    // The block holds three lists.
    EXPECT_EQ(MEM_size(r), 16 * 60);
    EXPECT_EQ(DIRTY_Capacity(), 16);
}

TEST_F(SoftwareMode, NothingIsRecordedOutsideTheSoftwareClass) {
    RenderClass = 1;
    DIRTY_NewRect();
    DIRTY_AddRect(1, 2, 3, 4);
    DIRTY_GrowRect(7, 7);
    DIRTY_Alloc(8);
    EXPECT_EQ(DIRTY_CurrentCount(), 0);
    EXPECT_EQ(DIRTY_Capacity(), 16);
    RenderClass = RENDERCLASS_SOFTWARE;
    DIRTY_NewRect();
    RenderClass = RENDERCLASS_NONE;
    DIRTY_GrowRect(7, 7);
    EXPECT_EQ(DIRTY_Current(0)->right, INT32_MIN);
    DIRTY_Free();
    DIRTY_Alloc(8);
    EXPECT_EQ(DIRTY_Capacity(), 0);
    RenderClass = RENDERCLASS_SOFTWARE;
    DIRTY_AddRect(1, 2, 3, 4);  // no block: nothing
    EXPECT_EQ(DIRTY_CurrentCount(), 0);
}

TEST_F(SoftwareMode, AFrameBeyondTheListsRoomIsRestoredWhole) {
    fillpage(MARK);
    for (int i = 0; i < 16; ++i) DIRTY_AddRect(i, i, 1, 1);
    EXPECT_EQ(DIRTY_CurrentCount(), 16);
    DIRTY_AddRect(100, 100, 2, 2);
    ASSERT_EQ(DIRTY_CurrentCount(), 1);
    const DirtyRect whole = *DIRTY_Current(0);
    EXPECT_EQ(whole.left, 0);
    EXPECT_EQ(whole.top, 0);
    EXPECT_EQ(whole.right, W - 1);
    EXPECT_EQ(whole.bottom, H - 1);
    for (int i = 0; i < 40; ++i) DIRTY_AddRect(3 * i, 2 * i, 5, 5);
    EXPECT_EQ(DIRTY_CurrentCount(), 1);
    DIRTY_GrowRect(-50, 9000);
    DIRTY_Flush();
    EXPECT_EQ(differences(readpage(), 0, 0, -1, -1, false, 0), 0);
    // The next frame records again.
    DIRTY_AddRect(4, 4, 2, 2);
    EXPECT_EQ(DIRTY_CurrentCount(), 1);
    EXPECT_EQ(DIRTY_Current(0)->right, 5);
}

TEST_F(SoftwareMode, ResetEmptiesBothLists) {
    DIRTY_AddRect(1, 1, 2, 2);
    DIRTY_Flush();
    DIRTY_AddRect(3, 3, 2, 2);
    EXPECT_EQ(DIRTY_PreviousCount(), 1);
    EXPECT_EQ(DIRTY_Previous(0)->left, 1);
    DIRTY_Reset();
    EXPECT_EQ(DIRTY_CurrentCount(), 0);
    EXPECT_EQ(DIRTY_PreviousCount(), 0);
    EXPECT_EQ(DIRTY_Current(0), nullptr);
}

}  // namespace

// With two pages the page drawn next was drawn two frames back: each flush restores the
// last frame's rectangles with this frame's, and the whole screen when the last frame was
// drawn whole (its drawing on no list).
TEST_F(SoftwareMode, AFlushRestoresTheLastFramesRectanglesToo) {
    struct Case {
        const char* what;
        bool lastRecorded;  // else the last frame was drawn whole (a reset)
        bool cleanFirst;    // DIRTY_CleanPage before the frame draws
    } cases[] = {
        {"recorded", true, false},
        {"recorded, clean page asked", true, true},
        {"after a whole frame", false, false},
        {"after a whole frame, clean page", false, true},
    };
    for (const Case& c : cases) {
        DIRTY_Reset();
        if (c.lastRecorded) {
            DIRTY_AddRect(10, 10, 20, 20);
            DIRTY_Flush();
        }
        fillpage(MARK);
        if (c.cleanFirst) {
            DIRTY_CleanPage();
            EXPECT_EQ(differences(readpage(), 0, 0, -1, -1, false, 0), c.lastRecorded ? W * H : 0) << c.what;
            fillpage(MARK);
        }
        DIRTY_AddRect(300, 200, 5, 5);
        DIRTY_Flush();
        const std::vector<uint16_t> p = readpage();
        EXPECT_EQ(differences(p, 300, 200, 304, 204, true, 0), 0) << c.what;
        if (c.lastRecorded) {
            EXPECT_EQ(differences(p, 10, 10, 29, 29, true, 0), 0) << c.what;
            // Outside both rectangles the page keeps what was drawn.
            int32_t kept = 0;
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x) kept += p[size_t(y) * W + x] == MARK;
            EXPECT_EQ(kept, W * H - 25 - 400) << c.what;
        } else {
            EXPECT_EQ(differences(p, 0, 0, -1, -1, false, 0), 0) << c.what;
        }
    }
}
