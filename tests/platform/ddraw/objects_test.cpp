/*
 * Checks the reference-counted display objects: palettes, and surfaces whose behaviour comes from
 * a table of operations. Both start with one reference, and each release returns the count left.
 * The palette test writes and reads back entry ranges; the surface test follows calls through the
 * table down to destruction.
 */
#include "platform/ddraw/objects.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(DisplayPalette, DesktopKeepsItsColoursInAWindow) {
    std::array<PaletteEntry, 256> start{};
    DisplayPalette* windowed = palette_create(start.data(), true);
    DisplayPalette* full = palette_create(start.data(), false);
    std::array<PaletteEntry, 256> red;
    red.fill({255, 0, 0, 0});
    for (DisplayPalette* p : {windowed, full}) ASSERT_EQ(palette_set_entries(p, 0, 256, red.data()), 0);
    std::array<PaletteEntry, 256> back{};
    ASSERT_EQ(palette_get_entries(windowed, 0, 256, back.data()), 0);
    // A windowed palette keeps its first and last ten entries, 0 to 9 and 246 to 255; a
    // full-screen one takes all 256.
    EXPECT_EQ(back[9].red, 0);
    EXPECT_EQ(back[10].red, 255);
    EXPECT_EQ(back[245].red, 255);
    EXPECT_EQ(back[246].red, 0);
    ASSERT_EQ(palette_get_entries(full, 0, 256, back.data()), 0);
    EXPECT_EQ(back[0].red, 255);
    EXPECT_EQ(palette_set_calls(full), 1u);
    // 200 + 57 is 257, one past the end. A refused range is not counted as a set call, as the
    // repeated check below shows.
    EXPECT_EQ(palette_set_entries(full, 200, 57, red.data()), -1);
    EXPECT_EQ(palette_get_entries(full, -1, 2, back.data()), -1);
    EXPECT_EQ(palette_set_calls(full), 1u);
    EXPECT_EQ(palette_release(windowed), 0u);
    EXPECT_EQ(palette_addref(full), 2u);
    EXPECT_EQ(palette_release(full), 1u);
    EXPECT_EQ(palette_release(full), 0u);
}

TEST(DisplayObject, ReleaseDestroysAtZeroThroughItsMaker) {
    static int destroyed = 0, unlocked = 0;
    static void* unlocked_at = nullptr;
    destroyed = unlocked = 0;  // a repeated run starts again
    unlocked_at = nullptr;
    // Lambdas without captures convert to plain function pointers, so the counters they change
    // have to be static.
    static const DisplayObjectOps ops = {
        [](DisplayObject*) { ++destroyed; },
        [](DisplayObject*, void* at) { ++unlocked, unlocked_at = at; },
        nullptr,
    };
    DisplayObject surface;
    display_object_init(&surface, &ops, nullptr);
    EXPECT_EQ(display_addref(&surface), 2u);
    int pixel = 0;
    display_unlock(&surface, &pixel);
    EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(unlocked_at, &pixel);
    display_flip_to_desktop(&surface);  // no such operation: nothing happens
    EXPECT_EQ(display_release(&surface), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(display_release(&surface), 0u);
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
