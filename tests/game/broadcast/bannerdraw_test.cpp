/*
 * Checks the depths, offsets, spins and colours that the big and fly-in renderers give their
 * letters at chosen ticks. start or BANNER_Show puts a banner in BANNER_State, then one renderer
 * call draws a frame at a set clock and the observer records it in drawing order. A renderer
 * returns 0 while the banner runs and 1 on its last frame. The fly-in's rush-out keeps its depth
 * in BANNER_State.flyDepth between calls, so those ticks are played in turn.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/broadcast/banner.h"
#include "game/render/scene.h"
#include "tests/game/broadcast/banner_fixture.h"

namespace {

using bannertest::Banners;
using bannertest::drawnLetters;

// Shows banner id with the style forced, on "AB|C".
void start(int32_t id, uint8_t style, uint8_t exitVariant, uint8_t echo) {
    // Order matters: the reset lets BANNER_Show start, and the layout and style are set after it
    // because BANNER_Show chooses its own.
    SCENE_ResetBannerState();
    BANNER_Show(id);
    BANNER_Layout("AB|C", 0);
    BANNER_State.renderer = BANNER_RenderBig;
    BANNER_State.style = style;
    BANNER_State.exitVariant = exitVariant;
    BANNER_State.echo = echo;
}

TEST_F(Banners, TheBigStylesTakeTheirDepthFromTheTableTickByTick) {
    struct Case {
        uint8_t style, exitVariant;
        int32_t t, depth;
    };
    // Scatter and spin read the table at entry t, for example 245760 at 24 and 950272 at 32, and
    // spin settles at tick 33. After tick 62 the banner leaves: slide recedes to 158720 at 68,
    // while ghost with exit variant 1 comes nearer, to 3520.
    for (const Case c : {Case{BANNER_SCATTER, 0, 0, 11878400},
                         {BANNER_SCATTER, 0, 24, 245760},
                         {BANNER_SPIN, 0, 5, 127488},
                         {BANNER_SPIN, 0, 32, 950272},
                         {BANNER_SPIN, 0, 33, BANNER_REST},
                         {BANNER_GHOST, 1, 20, 17088},
                         {BANNER_GHOST, 1, 21, BANNER_REST},
                         {BANNER_SLIDE, 0, 3, BANNER_REST},
                         {BANNER_SLIDE, 0, 62, BANNER_REST},
                         {BANNER_SLIDE, 0, 63, 14720},
                         {BANNER_SLIDE, 0, 68, 158720},
                         {BANNER_GHOST, 1, 64, 13760},
                         {BANNER_GHOST, 1, 68, 3520}}) {
        start(5, c.style, c.exitVariant, 0);
        int32_t result = -1;
        const auto d = coloured(c.t, BANNER_RenderBig, &result);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(d.size(), 3u) << int(c.style) << " t " << c.t;
        for (const BannerLetterDraw& l : d) EXPECT_EQ(l.depth, c.depth) << int(c.style) << " t " << c.t;
    }
    start(5, BANNER_SLIDE, 0, 0);
    int32_t result = 0;
    coloured(69, BANNER_RenderBig, &result);
    EXPECT_EQ(result, 1);
}

TEST_F(Banners, TheSlideMovesTheLinesApartAndTheEchoTrailFollows) {
    struct Case {
        int32_t t, offset;
    };
    // Entry 24 - t, or 25 - t past the far entries, below 0x2E400.
    for (const Case c : {Case{0, (0x2E400 - 6400) / 64},
                         {1, (0x2E400 - 6528) / 64},
                         {24, (0x2E400 - 173120) / 64},
                         {25, 0}}) {
        // 0x2E400 is 189440, so the offset is (189440 - 6400) / 64 = 2860 at tick 0, 255 at tick
        // 24 and 0 at 25: the lines close in from opposite sides.
        start(1, BANNER_SLIDE, 0, 1);
        const auto d = coloured(c.t, BANNER_RenderBig);
        // Six echoes, the black copy and the letters: the letters are the last three.
        const auto& all = drawnLetters();
        // Eight passes of three letters, so pass n starts at all[3 * n]: 15 is the nearest echo,
        // 18 the black copy and 21 the letters.
        ASSERT_EQ(all.size(), 8u * 3);
        ASSERT_EQ(d.size(), 3u);
        EXPECT_EQ(d[0].yOffset, c.offset) << c.t;
        EXPECT_EQ(d[1].yOffset, c.offset) << c.t;
        EXPECT_EQ(d[2].yOffset, -c.offset) << c.t;
        // The farthest echo first, sitting in place; the black copy just behind the letters.
        EXPECT_EQ(all[0].depth, BANNER_REST + 28800);
        EXPECT_TRUE(all[0].translucent);
        EXPECT_EQ(all[0].yOffset, 0);
        EXPECT_EQ(all[15].depth, BANNER_REST + 3200);
        EXPECT_EQ(all[18].depth, BANNER_REST + 0x500);
        EXPECT_EQ(all[18].colour, 0u);
    }
}

TEST_F(Banners, TheSpinTurnsTwiceOverTheFlightAndTheScatterGathers) {
    start(6, BANNER_SPIN, 0, 0);
    struct Case {
        int32_t t, spin;
    };
    // At tick 21 the spin is in proportion to the distance from the resting depth, and at rest in
    // tick 33 it is 0.
    for (const Case c : {Case{1, 1200}, {21, (int64_t{BANNER_REST} - 13120) * 0x3FFE / 0x29B00}, {33, 0}}) {
        const auto d = coloured(c.t, BANNER_RenderBig);
        ASSERT_FALSE(d.empty());
        EXPECT_EQ(d[0].spin, c.spin) << c.t;
        EXPECT_GE(d[0].spin, 0);
        EXPECT_LE(d[0].spin, 0x2000);
    }
    start(0, BANNER_SCATTER, 0, 0);
    const auto first = coloured(0, BANNER_RenderBig);
    ASSERT_EQ(first.size(), 3u);
    bool moved = false;
    for (const BannerLetterDraw& l : first) {
        const int32_t o = BANNER_State.scatter[l.letter][0];
        // At tick 0 the quotient is about -68.5, so a letter starts some 69 times its scatter
        // value out; it would reach 0 at depth 0x2D500 - 0x29B00 = 14848. The product is 64-bit
        // because 11692800 times a scatter value above 183 overflows 32 bits.
        EXPECT_EQ(l.xOffset, o - static_cast<int32_t>(int64_t{o} * (0x2D500 - 11878400) / 0x29B00));
        moved = moved || l.xOffset != 0;
    }
    // Scatter values of 0 would pass the check above, so at least one letter has to be off its
    // place.
    EXPECT_TRUE(moved);
    for (const BannerLetterDraw& l : coloured(40, BANNER_RenderBig)) EXPECT_EQ(l.xOffset, 0);
}

TEST_F(Banners, TheGhostLeavesTowardTheViewer) {
    start(5, BANNER_GHOST, 1, 0);
    struct Case {
        int32_t t;
        int32_t ghost;  // -1 none
    };
    // Once the letters have settled at tick 21 the ghost is (t - 20) x 0x500 nearer: 2 steps at
    // 22, 10 at 30, and at 31 it is gone.
    for (const Case c : {Case{10, 80000},
                         {22, BANNER_REST - 2 * 0x500},
                         {30, BANNER_REST - 10 * 0x500},
                         {31, -1},
                         {63, -1}}) {
        drawnLetters().clear();
        SCENE_BannerClock = c.t;
        BANNER_RenderBig();
        std::vector<int32_t> ghosts;
        for (const BannerLetterDraw& l : drawnLetters())
            if (l.translucent) ghosts.push_back(l.depth);
        if (c.ghost < 0) {
            EXPECT_TRUE(ghosts.empty()) << c.t;
        } else {
            ASSERT_EQ(ghosts.size(), 3u) << c.t;
            EXPECT_EQ(ghosts[0], c.ghost) << c.t;
        }
    }
}

TEST_F(Banners, FlyInLettersArriveInTurnHoldAndRushOut) {
    SCENE_ResetBannerState();
    BANNER_Show(14);  // "INSIDE THE PARK|HOME RUN!": 13 and 8 letters
    BANNER_Layout("ABC|DEFGH", 0);
    const int32_t hold = 4 * 7 / 3 + 26;  // the larger of 8 / 2 and the split 3
    // Orders: first line 0, 1, 2 raised by 2; second line right to left.
    const int32_t order[8] = {2, 3, 4, 4, 3, 2, 1, 0};
    for (int32_t t : {0, 1, 2, 3, 5, 10}) {
        const auto d = coloured(t, BANNER_RenderFlyIn);
        std::vector<int32_t> depth(8, -1);
        for (const BannerLetterDraw& l : d) depth[size_t(l.letter)] = l.depth;
        for (int32_t i = 0; i < 8; ++i) {
            // At t = 5 the steps are 15 for letter 7, 8 for letter 6 and 1 for letters 5 and 0;
            // the others are still negative and not drawn.
            const int32_t step = 3 * t - 7 * order[i];
            const int32_t expected = step < 0 ? -1 : step < 17 ? BANNER_DepthTable[step] : BANNER_FLYINREST;
            EXPECT_EQ(depth[size_t(i)], expected) << "t " << t << " letter " << i;
        }
    }
    // Every letter has a black copy just behind it.
    const auto& all = drawnLetters();
    ASSERT_EQ(all.size(), 16u);
    EXPECT_EQ(all[0].colour, 0u);
    EXPECT_EQ(all[0].depth, all[8].depth + 0x500);
    int32_t result = 0;
    coloured(hold - 1, BANNER_RenderFlyIn, &result);
    EXPECT_EQ(BANNER_State.flyDepth, BANNER_FLYINREST);
    coloured(hold, BANNER_RenderFlyIn, &result);
    EXPECT_EQ(BANNER_State.flyDepth, BANNER_FLYINREST - 2 * 512);
    // The loop leaves t one past the tick that returned 1. The drops 2 to 10 add up to 54 and
    // leave a depth of 3200; adding 11 makes 65 and takes it below the limit.
    int32_t t = hold + 1;
    while (result == 0 && t < hold + 40) coloured(t++, BANNER_RenderFlyIn, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(BANNER_State.flyDepth, BANNER_FLYINREST);
    // 30848 - 512 x (2 + 3 + ... + (j + 2)) first drops below 0x600 at j = 9.
    EXPECT_EQ(t - 1, hold + 9);
}

TEST_F(Banners, AOneLineFlyInComesRightToLeftAtTheNearDepth) {
    SCENE_ResetBannerState();
    BANNER_Show(14);
    BANNER_Layout("ABCD", 0);
    BANNER_State.near = 1;
    const auto d = coloured(3, BANNER_RenderFlyIn);  // steps 9 - 7k: only the last two letters
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].letter, 2);
    EXPECT_EQ(d[0].depth, BANNER_DepthTable[2]);
    EXPECT_EQ(d[1].letter, 3);
    EXPECT_EQ(d[1].depth, BANNER_DepthTable[9]);
    const auto rest = coloured(29, BANNER_RenderFlyIn);  // the hold lasts 2 x 7 / 3 + 26 ticks
    ASSERT_EQ(rest.size(), 4u);
    // near = 1 makes the letters rest at BANNER_REST rather than BANNER_FLYINREST; tick 29 is the
    // last before the hold of 30 ends.
    for (const BannerLetterDraw& l : rest) EXPECT_EQ(l.depth, BANNER_REST);
}

TEST_F(Banners, TheDepthTableKeepsItsThreeFarEntries) {
    // Entries 0, 24 and 32 are the far ones; the checked entries between them go from 173120 at 1
    // to 6528 at 23 and 6400 at 25, then up to 14464 at 31.
    EXPECT_EQ(BANNER_DepthTable[0], 11878400);
    EXPECT_EQ(BANNER_DepthTable[1], 173120);
    EXPECT_EQ(BANNER_DepthTable[23], 6528);
    EXPECT_EQ(BANNER_DepthTable[24], 245760);
    EXPECT_EQ(BANNER_DepthTable[25], 6400);
    EXPECT_EQ(BANNER_DepthTable[31], 14464);
    EXPECT_EQ(BANNER_DepthTable[32], 950272);
}

}  // namespace
