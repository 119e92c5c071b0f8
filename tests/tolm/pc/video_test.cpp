/*
 * Checks VIDEO_blitframe against a floating-point colour reference written here, then checks the
 * overlay against the blit. In the blit tests a synthetic frame is drawn into a memory window
 * filled with a known value, and GRAPH_getpixel reads it back, which shows both wrong colours and
 * pixels that should have stayed untouched. The overlay test shows a frame through an opened
 * display and compares the page with the same blit in a memory window.
 */
#include "tolm/pc/video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "tests/tolm/pc/memwindow.h"
#include "tests/tolm/pc/recdisplay.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/pixel.h"
#include "tolm/pc/set3d.h"

namespace {

constexpr uint32_t SENTINEL = 0xA5A5;

// Packs two neighbouring pixels that share one chroma sample: left luma in the top byte, then
// right luma, u and v. For example, (10, 21, 40, 90) gives 0x0A15285A.
uint32_t pairword(uint32_t y0, uint32_t y1, uint32_t u, uint32_t v) {
    return y0 << 24 | y1 << 16 | u << 8 | v;
}

// A frame of varied pairs.
std::vector<VIDEO_FRAME> pattern(int32_t w, int32_t h) {
    // One word holds two pixels, so a row takes w / 2 words and w must be even. The 0x7F masks
    // below keep each sample within 7 bits.
    std::vector<VIDEO_FRAME> f(static_cast<size_t>(w / 2) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t p = 0; p < w / 2; ++p)
            f[static_cast<size_t>(y) * (w / 2) + p] =
                pairword((p * 9 + y * 5) & 0x7F, (p * 13 + y * 3 + 40) & 0x7F, (p * 7 + y) & 0x7F,
                         (p + y * 11) & 0x7F);
    return f;
}

// The 8-bit components of a sample triple.
struct Rgb8 {
    int32_t r, g, b;
};
// Luma 0..127 becomes 1..255 through 2y + 1. Each chroma term is rounded to an integer before it
// is doubled, and green rounds its two terms separately; rounding the sum instead would change
// some results. Example: y 50, u 64, v 64 gives a base of 101, red and blue terms of 1 and green
// terms of 0, so (103, 101, 103).
Rgb8 rgb8(int32_t y, int32_t u, int32_t v) {
    auto term = [](float k, int32_t s) {
        return static_cast<int32_t>(std::lrint(k * (static_cast<float>(s) - 63.5f)));
    };
    auto c = [](int32_t v) { return std::clamp(v, 0, 255); };
    return {c(2 * y + 1 + 2 * term(1.402f, v)), c(2 * y + 1 + 2 * (term(-0.3441f, u) + term(-0.7141f, v))),
            c(2 * y + 1 + 2 * term(1.772f, u))};
}
// The rounded form adds half of the step that the shift drops. Without the cap, 255 would give
// (255 + 4) >> 3 = 32, which overflows a 5-bit field.
uint32_t to565(Rgb8 c, bool rounded) {
    if (!rounded) return static_cast<uint32_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
    return static_cast<uint32_t>(std::min((c.r + 4) >> 3, 31) << 11 | std::min((c.g + 2) >> 2, 63) << 5 |
                                 std::min((c.b + 4) >> 3, 31));
}
// Green loses three bits here, not two, so it takes the same half step and cap as red and blue.
uint32_t to555(Rgb8 c, bool rounded) {
    if (!rounded) return static_cast<uint32_t>((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
    return static_cast<uint32_t>(std::min((c.r + 4) >> 3, 31) << 10 | std::min((c.g + 4) >> 3, 31) << 5 |
                                 std::min((c.b + 4) >> 3, 31));
}

class VideoBlit : public ::testing::Test {
  protected:
    void SetUp() override {
        // The heap outlives a single test, so it is created only when none exists yet.
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
    }
    // The window's pixels after a blit.
    std::vector<uint32_t> pixels(int32_t w, int32_t h) {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) out.push_back(GRAPH_getpixel(x, y));
        return out;
    }
    MemoryWindows windows;
};

TEST_F(VideoBlit, RefusesModesAndDepths) {
    const std::vector<VIDEO_FRAME> frame = pattern(16, 16);
    struct Case {
        int32_t depth, mode, result;
    };
    // A mode outside 0..3 yields -1 and an unsupported depth yields -2. Depth 32 works in mode 0
    // alone, and a refused blit must leave the window as it was.
    for (const Case& c : {Case{16, 4, -1}, Case{16, -1, -1}, Case{24, 0, -2}, Case{8, 0, -2}, Case{32, 1, -2},
                          Case{32, 2, -2}, Case{32, 3, -2}, Case{32, 0, 0}, Case{15, 3, 0}, Case{16, 1, 0}}) {
        windows.make(64, 64, c.depth, SENTINEL);
        const std::vector<uint32_t> before = pixels(64, 64);
        EXPECT_EQ(VIDEO_blitframe(8, 8, frame.data(), 16, 16, c.mode), c.result) << c.depth << " " << c.mode;
        if (c.result != 0) {
            EXPECT_EQ(pixels(64, 64), before);
        }
    }
}

TEST_F(VideoBlit, SingleSizeConvertsEveryPixel) {
    const std::vector<VIDEO_FRAME> frame = pattern(16, 8);
    for (int32_t depth : {15, 16, 32}) {
        windows.make(32, 16, depth, SENTINEL);
        const std::vector<uint32_t> before = pixels(32, 16);
        ASSERT_EQ(VIDEO_blitframe(4, 2, frame.data(), 16, 8, 0), 0);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                const uint32_t got = GRAPH_getpixel(x, y);
                // The frame covers columns 4 to 19 and rows 2 to 9; everything around it must keep
                // its earlier value.
                if (x < 4 || x >= 20 || y < 2 || y >= 10) {
                    ASSERT_EQ(got, before[static_cast<size_t>(y) * 32 + x]);
                    continue;
                }
                const uint32_t pair = frame[static_cast<size_t>(y - 2) * 8 + (x - 4) / 2];
                const bool left = (x - 4) % 2 == 0;
                const Rgb8 c = rgb8(static_cast<int32_t>(pair >> (left ? 24 : 16) & 0x7F), pair >> 8 & 0x7F,
                                    pair & 0x7F);
                // At 15 and 16 bits the left pixel of a pair is rounded and the right one
                // truncated; at 32 bits the components are stored whole.
                const uint32_t want = depth == 32   ? static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b)
                                      : depth == 16 ? to565(c, left)
                                                    : to555(c, left);
                // The masks drop the bits that carry no colour: the top bit at depth 15 and the
                // top byte at depth 32.
                ASSERT_EQ(got & (depth == 15 ? 0x7FFF : 0xFFFFFF), want) << depth << " at " << x << "," << y;
            }
    }
}

TEST_F(VideoBlit, GreyPairComesOutRoundedThenTruncated) {
    std::vector<VIDEO_FRAME> frame(8 * 2, pairword(50, 50, 64, 64));
    windows.make(16, 2, 16, 0);
    ASSERT_EQ(VIDEO_blitframe(0, 0, frame.data(), 16, 2, 0), 0);
    // This grey is (103, 101, 103): rounding gives 13, 25, 13 and truncation 12, 25, 12, so equal
    // samples still produce two different pixels, 0x6B2D and 0x632C.
    const Rgb8 c = rgb8(50, 64, 64);
    EXPECT_EQ(GRAPH_getpixel(0, 0), to565(c, true));
    EXPECT_EQ(GRAPH_getpixel(1, 0), to565(c, false));
    EXPECT_NE(GRAPH_getpixel(0, 0), GRAPH_getpixel(1, 0));
}

TEST_F(VideoBlit, DoubledModesLeaveTheirRows) {
    const std::vector<VIDEO_FRAME> frame = pattern(8, 4);  // 4 pairs, 4 rows
    for (int32_t mode : {1, 2, 3}) {
        windows.make(20, 10, 16, SENTINEL);
        ASSERT_EQ(VIDEO_blitframe(2, 1, frame.data(), 8, 4, mode), 0);
        for (int32_t row = 1; row < 9; ++row) {
            const int32_t i = (row - 1) / 2;
            const bool between = (row - 1) % 2 == 1;
            for (int32_t x = 0; x < 20; ++x) {
                const uint32_t got = GRAPH_getpixel(x, row);
                const int32_t drawnwidth = mode == 3 ? 12 : 16;  // mode 3 drops the last pair
                const bool inside = x >= 2 && x < 2 + drawnwidth;
                // Mode 1 leaves the rows between source rows alone, while modes 2 and 3 fill them.
                // Row 8 follows the last source row and has no next row to average with, so it
                // stays untouched in every mode; this also keeps i + 1 below within the frame.
                const bool drawn = inside && (!between || (mode >= 2 && row != 8));
                if (!drawn) {
                    ASSERT_EQ(got, SENTINEL) << mode << " at " << x << "," << row;
                    continue;
                }
                // The source pair and sample this pixel comes from.
                uint32_t pair = frame[static_cast<size_t>(i) * 4 + (x - 2) / 4];
                if (between) {
                    const uint32_t next = frame[static_cast<size_t>(i + 1) * 4 + (x - 2) / 4];
                    // Averages all four samples at once. Two 7-bit samples sum to at most 254, so
                    // no byte carries into the next; the mask then removes the low bit that the
                    // shift moves into the byte below.
                    pair = ((pair + next) >> 1) & 0x7F7F7F7F;
                }
                if (mode == 3) continue;  // widened rows: checked below
                // Each sample fills two columns: offsets 0 and 1 take the left luma, 2 and 3 the
                // right. Rounding now alternates between the two copies, not between the samples.
                const bool leftsample = (x - 2) % 4 < 2, leftcopy = (x - 2) % 2 == 0;
                const Rgb8 c = rgb8(static_cast<int32_t>(pair >> (leftsample ? 24 : 16) & 0x7F),
                                    pair >> 8 & 0x7F, pair & 0x7F);
                ASSERT_EQ(got, to565(c, leftcopy)) << mode << " at " << x << "," << row;
            }
        }
    }
}

TEST_F(VideoBlit, WideningInterpolatesBetweenPairs) {
    // Two pairs widen to two: (Y0, avg(Y0, Y1)) then (Y1, avg(Y1, Y0')) with averaged chroma.
    const std::vector<VIDEO_FRAME> frame = {pairword(10, 21, 40, 90), pairword(100, 0, 61, 30),
                                            pairword(10, 21, 40, 90), pairword(100, 0, 61, 30)};
    windows.make(8, 4, 16, SENTINEL);
    ASSERT_EQ(VIDEO_blitframe(0, 0, frame.data(), 4, 2, 3), 0);
    // Averages round down: (10 + 21) >> 1 = 15 and (21 + 100) >> 1 = 60, with chroma (40 + 61) >>
    // 1 = 50 and (90 + 30) >> 1 = 60. The first output pair keeps the chroma of its source pair.
    const uint32_t want[4] = {to565(rgb8(10, 40, 90), true), to565(rgb8(15, 40, 90), false),
                              to565(rgb8(21, 50, 60), true), to565(rgb8(60, 50, 60), false)};
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(GRAPH_getpixel(x, 0), want[x]) << x;
    // The last source pair has no right neighbour to interpolate with, so its four columns stay
    // untouched.
    for (int32_t x = 4; x < 8; ++x) EXPECT_EQ(GRAPH_getpixel(x, 0), SENTINEL) << x;
}

TEST_F(VideoBlit, ClipsToTheWindowAndSkipsNarrowSpans) {
    const std::vector<VIDEO_FRAME> frame = pattern(16, 8);
    windows.make(24, 12, 16, SENTINEL);
    // Off the top left: the first visible pixel is pair 3's left sample of row 2.
    ASSERT_EQ(VIDEO_blitframe(-6, -2, frame.data(), 16, 8, 0), 0);
    const uint32_t pair = frame[2 * 8 + 3];
    EXPECT_EQ(GRAPH_getpixel(0, 0), to565(rgb8(pair >> 24, pair >> 8 & 0x7F, pair & 0x7F), true));
    // The frame's right edge falls at -6 + 16 = 10, so this is the first column past it.
    EXPECT_EQ(GRAPH_getpixel(10, 5), SENTINEL);

    // Fewer than two pairs left inside: nothing drawn, yet no failure.
    windows.make(24, 12, 16, SENTINEL);
    const std::vector<uint32_t> before = pixels(24, 12);
    // In order: 2 columns left at the right edge, 3 at the left edge, 6 columns where a doubled
    // pair takes 4, a start below the last row, and 2 columns left of a doubled frame 32 wide.
    for (auto [x, y, mode] : {std::tuple{22, 0, 0}, std::tuple{-13, 0, 0}, std::tuple{18, 0, 1},
                              std::tuple{0, 12, 0}, std::tuple{-30, 0, 2}}) {
        EXPECT_EQ(VIDEO_blitframe(x, y, frame.data(), 16, 8, mode), 0) << x;
        EXPECT_EQ(pixels(24, 12), before) << x << "," << y << " mode " << mode;
    }
    // Odd x lands on the even column before it.
    ASSERT_EQ(VIDEO_blitframe(5, 0, frame.data(), 16, 8, 0), 0);
    // The blits above changed nothing, so the window still holds the sentinel and column 3 can
    // show that drawing began at 4.
    EXPECT_NE(GRAPH_getpixel(4, 0), SENTINEL);
    EXPECT_EQ(GRAPH_getpixel(3, 0), SENTINEL);
}

TEST(VideoOverlay, OpensOnTheSoftwarePathAndDrawsIntoTheVisiblePage) {
    recdisplay::Display display;
    const std::string module = std::string("!") + HWSOFT_MODULEDIR + "/hwsoft.so";
    ASSERT_TRUE(display.open(module.c_str(), 2));
    const std::vector<VIDEO_FRAME> frame = pattern(32, 16);

    // Both settings end on the software path with this module. The overlay from the second call is
    // the one that shows the frame below.
    for (int32_t softwareonly : {1, 0}) {
        VIDEO_openoverlay(100, 50, 32, 16, 1, softwareonly);
        EXPECT_EQ(VIDEO_overlaystate(), VIDEO_STATE_SOFTWARE);
    }
    // Mode 1 doubles the 32 x 16 frame to 64 x 32. Filling that area first gives the rows it skips
    // a known value, the same one the memory window gets later.
    std::vector<uint16_t> blank(64 * 32, 0x1234);
    VEXHAL_procs.window(1);
    ASSERT_EQ(VEXHAL_procs.writerect(100, 50, 64, 32, blank.data()), 1);
    VIDEO_showframe(frame.data());
    VIDEO_closeoverlay();
    EXPECT_EQ(VIDEO_overlaystate(), VIDEO_STATE_SOFTWARE);

    // The page holds what the same blit gives in a memory window.
    std::vector<uint16_t> page(64 * 32);
    VEXHAL_procs.window(1);
    ASSERT_EQ(VEXHAL_procs.readrect(100, 50, 64, 32, page.data()), 1);
    MemoryWindows windows;
    windows.make(64, 32, 16, 0x1234);
    ASSERT_EQ(VIDEO_blitframe(0, 0, frame.data(), 32, 16, 1), 0);
    int32_t drawn = 0;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            ASSERT_EQ(page[static_cast<size_t>(y) * 64 + x], GRAPH_getpixel(x, y)) << x << "," << y;
            drawn += GRAPH_getpixel(x, y) != 0x1234;
        }
    // Equal contents alone would also pass if neither side had drawn anything. Mode 1 fills every
    // other row, 64 * 16 = 1024 pixels, and more than half of them must differ from the fill.
    EXPECT_GT(drawn, 64 * 16 / 2);
}

}  // namespace
