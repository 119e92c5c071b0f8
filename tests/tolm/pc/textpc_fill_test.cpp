/*
 * Checks GRAPH_fillrect and GRAPH_clearclip pixel by pixel on 10 x 6 windows. The fixture makes
 * each window, paints it with 0xEE bytes and makes it current; a test then fills and compares
 * every pixel, read straight from the window's memory, with either the fill colour or the
 * untouched pattern. Windows made during a test are listed and destroyed together at its end.
 */
#include "tolm/pc/textpc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"

namespace {

class FillTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // TearDown leaves the heap in place, so later tests find it and make no second one.
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
    }
    void TearDown() override {
        // Unset first, so that the current window is never one already destroyed.
        WINDOW_unset();
        for (WINDOW* w : made) WINDOW_destroy(w);
    }
    // A window of the depth, its pixels set to 0xEE, made current with a clip rectangle.
    WINDOW* window(int32_t depth, int32_t cx0, int32_t cy0, int32_t cx1, int32_t cy1) {
        WINDOW* w = WINDOW_createquiet(10, 6, depth, 0);
        EXPECT_NE(w, nullptr);
        made.push_back(w);
        std::memset(w->pixels, 0xEE, static_cast<size_t>(w->pitch) * 6);
        w->clipx0 = cx0;
        w->clipy0 = cy0;
        w->clipx1 = cx1;
        w->clipy1 = cy1;
        WINDOW_set(w);
        return w;
    }
    // The pixel at (x, y) as a number of the window's storage bits.
    static uint32_t pixel(const WINDOW* w, int32_t x, int32_t y) {
        const auto* row = static_cast<const uint8_t*>(w->pixels) + w->pitch * y;
        switch (w->storagebits) {
        // Two pixels share a byte, the even x in the low half: x = 3 is the high half of byte 1.
        case 4: return (x & 1) ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
        case 8: return row[x];
        case 16: return row[2 * x] | row[2 * x + 1] << 8;
        case 24: return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
        default:
            return row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 | uint32_t{row[4 * x + 3]} << 24;
        }
    }
    std::vector<WINDOW*> made;
};

TEST_F(FillTest, FillsInsideTheRectangleAndTheClipOnly) {
    struct Case {
        int32_t depth;
        uint32_t colour, expect, untouched;
    };
    for (Case c : {Case{4, 0x3, 0x3, 0xE},
                   {8, 0x5A, 0x5A, 0xEE},
                   {16, 0x1234, 0x1234, 0xEEEE},
                   {15, 0x7C1F, 0x7C1F, 0xEEEE},
                   {24, 0xAABBCC, 0xAABBCC, 0xEEEEEE},
                   {32, 0x80112233, 0x80112233, 0xEEEEEEEE}}) {
        SCOPED_TRACE(c.depth);
        const WINDOW* w = window(c.depth, 1, 1, 9, 5);
        // Partly outside the clip on the left and bottom.
        GRAPH_fillrect(-3, 2, 7, 10, c.colour);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 10; ++x) {
                // The rectangle is x, y, width, height: columns -3 to 3 are cut to 1 to 3, and
                // rows 2 to 11 to 2 to 4.
                bool inside = x >= 1 && x < 4 && y >= 2 && y < 5;
                EXPECT_EQ(pixel(w, x, y), inside ? c.expect : c.untouched) << x << "," << y;
            }
    }
}

TEST_F(FillTest, ClearClipCoversTheClipRectangle) {
    const WINDOW* w = window(16, 2, 1, 7, 4);
    GRAPH_clearclip(0);
    int filled = 0;
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            bool inside = x >= 2 && x < 7 && y >= 1 && y < 4;
            EXPECT_EQ(pixel(w, x, y), inside ? 0u : 0xEEEEu) << x << "," << y;
            filled += inside;
        }
    // 5 columns by 3 rows.
    EXPECT_EQ(filled, 15);
    // Nothing to fill: empty rectangles and no current window.
    GRAPH_fillrect(3, 3, 0, 5, 1);
    GRAPH_fillrect(3, 3, 5, -1, 1);
    WINDOW_unset();
    GRAPH_clearclip(1);
    EXPECT_EQ(pixel(w, 3, 3), 0u);  // still the earlier clear
}

}  // namespace
