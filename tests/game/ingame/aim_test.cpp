/*
 * Drives the mouse interface through its public calls and checks the button word, direction, state
 * and hot spot list that come back. The usual path is to add hot spots, place the pointer, set the
 * button bits and run a tick, after which out() and dir() hold the result. Two tests go through
 * PAD_ReadAll instead, to see what controller slot 1 receives. Order matters, because a tick works
 * on the hot spots listed when it runs. Interface, mouse and screen size are shared globals, so
 * loops that reuse them start a case with AIM_Init.
 */
#include "game/ingame/aim.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/ingame/pad.h"
#include "tests/game/ingame/aim_fixture.h"

namespace {

using aimtest::kBoth;
using aimtest::kLeft;
using aimtest::kRight;

struct Aim : aimtest::AimWorld {};

TEST_F(Aim, MouseSlotReadsTheInterfaceOnlyWhileItPlaysForASide) {
    struct Case {
        uint8_t side;
        bool active;
        uint16_t held;
        int32_t direction;
    };
    // A click on a hot spot with a direction, read through the mouse's slot.
    const Case cases[] = {
        {2, false, 0, 1024},     // no side: buttons 0, no direction
        {0, true, 0x4020, 256},  // fielding
        {1, true, 0x4020, 256},  // batting
    };
    PAD_ResetSlots();
    // The cases rest on slot 1 still being the mouse after the reset; with another device there
    // the reads below would say nothing about the interface.
    ASSERT_EQ(PAD_GetDeviceType(1), aimtest::kMouse);
    for (const Case& c : cases) {
        MATCH_state.padSides[1] = c.side;
        AIM_Init();
        pointer(100, 100);
        buttons(kLeft);
        // The spot spans 90 to 110 both ways, so the pointer is on it. Its button 0x4000 and the
        // bit for direction 256, 0x20, make the 0x4020 expected in held.
        AIM_AddHotspot(0x4000, 256, 90, 90, 20, 20, kLeft, AIM_SPOT_PRESS);
        PAD_ReadAll();
        EXPECT_EQ(AIM_IsActive() != 0, c.active) << int(c.side);
        EXPECT_EQ(slot(1).held, c.held) << int(c.side);
        EXPECT_EQ(slot(1).direction, c.direction) << int(c.side);
        EXPECT_EQ(slot(1).mouseValue, -1) << int(c.side);
    }
}

TEST_F(Aim, HeldPressSpotKeepsFiringUntilTheCursorLeavesIt) {
    fielding();
    struct Case {
        int32_t buttons;  // the hot spot's: both buttons capture it
        int32_t flags;
    };
    for (const Case& c : {Case{kLeft, AIM_SPOT_PRESS}, Case{kBoth, AIM_SPOT_PRESS}}) {
        AIM_Init();
        pointer(50, 50);
        buttons(c.buttons);
        for (int t = 0; t < 6; ++t) {
            // The list is rebuilt before the tick, so the firing has to carry over from one list
            // to the next. A spot added once before the loop would not test that.
            AIM_ClearHotspots();
            AIM_AddHotspot(0x0400, 1024, 40, 40, 20, 20, c.buttons, c.flags);
            tick();
            EXPECT_EQ(out(), 0x0400) << "tick " << t << " buttons " << c.buttons;
        }
        pointer(200, 200);  // off the hot spot, buttons still down
        AIM_ClearHotspots();
        AIM_AddHotspot(0x0400, 1024, 40, 40, 20, 20, c.buttons, c.flags);
        ticks(2);
        EXPECT_EQ(out(), 0) << c.buttons;
        // -1 stands for no captured spot: leaving the spot ends the capture although the buttons
        // are still down.
        EXPECT_EQ(AIM_state.captured, -1) << c.buttons;
    }
}

// A spot with flags 0 waits until the button is up. The press may begin elsewhere: here it starts
// at (100, 100), outside the spot's 300 to 340, and letting go on the spot still fires it.
TEST_F(Aim, RestSpotFiresAfterAPressDragAndRelease) {
    fielding();
    auto frame = [] {
        AIM_ClearHotspots();
        AIM_AddHotspot(0x8000, 512, 300, 300, 40, 40, kLeft, 0);
    };
    pointer(100, 100);
    buttons(kLeft);
    frame();
    tick();
    EXPECT_EQ(out(), 0) << "pressed away from it";
    pointer(310, 310);
    frame();
    tick();
    EXPECT_EQ(out(), 0) << "dragged onto it, still pressed";
    buttons(0);
    frame();
    tick();
    EXPECT_EQ(out(), 0x8000);
    EXPECT_EQ(dir(), 512);
}

// The whole-screen click is listed with button 0x4000, but with the score panel flag set the same
// click gives 0x0008 and 1024, no direction.
TEST_F(Aim, ClickOnTheScorePanelIsThePauseButton) {
    fielding();
    AIM_state.activity |= AIMA_SCORE_PANEL;
    pointer(10, 470);
    buttons(kLeft);
    AIM_AddScreenClick();
    tick();
    EXPECT_EQ(out(), 0x0008);
    EXPECT_EQ(dir(), 1024);
    EXPECT_EQ(AIM_state.releaseMask, 1u);
}

// Before each pitch the cursor goes from wherever it was (the score panel's corner at first) to
// the pitch card: a click there picks from the card.
TEST_F(Aim, TheCursorPutOnThePitchCardLeavesTheScorePanel) {
    fielding();
    MATCH_state.flowState = 5;
    AIM_UpdateActivity();
    // Set by hand so that a click would still count as the panel's, giving 0x0008, unless entering
    // the pitch state clears the way for the card's own spot.
    AIM_state.activity |= AIMA_SCORE_PANEL;
    AIM_EnterPitchState();
    ASSERT_EQ(AIM_GetState(), AIM_PITCH_CARD);
    const int32_t x = AIM_GetCursorX(), y = AIM_GetCursorY();
    // Built around wherever the cursor was put, 10 to either side and 4 above and below, so the
    // test does not depend on the card's exact place.
    AIM_AddHotspot(0x2000, 1024, x - 10, y - 4, 20, 8, kLeft, AIM_SPOT_PRESS);
    pointer(x, y);
    buttons(kLeft);
    tick();
    EXPECT_EQ(out(), 0x2000);
}

TEST_F(Aim, ResizeKeepsTheCursorsRelativePlace) {
    struct Case {
        int32_t w, h, x, y;
    };
    // The cursor starts at (320, 120) in 640 by 480, half across and a quarter down. At 800 by 600
    // that is (400, 150).
    const Case cases[] = {{1280, 960, 640, 240}, {320, 240, 160, 60}, {800, 600, 400, 150}};
    for (const Case& c : cases) {
        GRAPH_MODESETTINGS.width = 640;
        GRAPH_MODESETTINGS.height = 480;
        // Limits wider than the largest size tried, 1280 by 960, leave room for the rescaled
        // cursor.
        MOUSE_setlimits(0, 0, 2000, 2000);
        AIM_Init();
        AIM_SetCursor(320, 120);
        AIM_AddHotspot(1, 1024, 0, 0, 10, 10, kLeft, AIM_SPOT_PRESS);
        GRAPH_MODESETTINGS.width = c.w;
        GRAPH_MODESETTINGS.height = c.h;
        // The first call sees the new size, moves the cursor and returns 1; the second finds
        // nothing changed and returns 0.
        EXPECT_EQ(AIM_BeginFrame(), 1);
        EXPECT_EQ(AIM_GetCursorX(), c.x) << c.w;
        EXPECT_EQ(AIM_GetCursorY(), c.y) << c.w;
        EXPECT_EQ(AIM_HotspotCount(), 0) << "the list is emptied";
        EXPECT_EQ(AIM_state.limitRight, c.w - 5);
        EXPECT_EQ(AIM_BeginFrame(), 0) << "same size again";
    }
}

TEST_F(Aim, FullScreenCursorMovesByThePointersScaledMotion) {
    APP_FullScreenSetting = 1;
    GRAPH_MODESETTINGS.width = 1280;
    GRAPH_MODESETTINGS.height = 960;
    MOUSE_setlimits(0, 0, 640, 480);
    AIM_Init();
    AIM_SetCursor(600, 500);
    EXPECT_EQ(MOUSE_State.x.load(), 320) << "the system pointer waits at the centre";
    // Motion counts from the centre (320, 240), so this is +10 and -5. The screen is twice the
    // mouse's 640 by 480 range, which makes it +20 and -10: (600, 500) becomes (620, 490).
    pointer(330, 235);
    AIM_UpdateCursor();
    EXPECT_EQ(AIM_GetCursorX(), 620);
    EXPECT_EQ(AIM_GetCursorY(), 490);
    // Doubled, this is -800 and +800, which would put the cursor at (-180, 1290); it is clamped to
    // the screen's edges instead.
    pointer(320 - 400, 240 + 400);  // far past the limits
    AIM_UpdateCursor();
    EXPECT_EQ(AIM_GetCursorX(), 0);
    EXPECT_EQ(AIM_GetCursorY(), 959) << "the last row inside the limits";
}

TEST_F(Aim, WholeScreenSpotsNeverShadowSmallerOnes) {
    fielding();
    AIM_AddScreenClick();
    AIM_AddScreenRightClick();
    // Though added last, the small spot takes index 0 and moves the left and right screen clicks
    // to 1 and 2. The click at (65, 65) lies in both the small spot and the screen's, and the
    // small one wins.
    const int32_t small = AIM_AddHotspot(0x0200, 128, 60, 60, 10, 10, kLeft, AIM_SPOT_PRESS);
    EXPECT_EQ(small, 0);
    ASSERT_EQ(AIM_HotspotCount(), 3);
    EXPECT_EQ(AIM_Hotspot(1)->value, 0x4000);
    EXPECT_EQ(AIM_Hotspot(2)->value, 0x0001);
    pointer(65, 65);
    buttons(kLeft);
    tick();
    EXPECT_EQ(out(), 0x0200);
    EXPECT_EQ(dir(), 128);
}

TEST_F(Aim, TheFortyFirstHotspotIsRefused) {
    for (int32_t i = 0; i < AIM_MAX_HOTSPOTS; ++i)
        ASSERT_GE(AIM_AddHotspot(i, 1024, i, 0, 1, 1, kLeft, 1), 0);
    EXPECT_EQ(AIM_AddHotspot(99, 1024, 0, 0, 1, 1, kLeft, 1), -1);
    const int32_t corners[8] = {0, 0, 5, 0, 5, 5, 0, 5};
    EXPECT_EQ(AIM_AddHotspotQuad(99, 1024, corners, kLeft, 1), -1);
    AIM_AddScreenClick();
    EXPECT_EQ(AIM_HotspotCount(), AIM_MAX_HOTSPOTS);
    // Values equal their indices, so this shows that none of the three refused additions replaced
    // the last entry.
    EXPECT_EQ(AIM_Hotspot(AIM_MAX_HOTSPOTS - 1)->value, AIM_MAX_HOTSPOTS - 1);
}

TEST_F(Aim, QuadSpotsAnswerOnlyInsideTheirCorners) {
    fielding();
    const int32_t diamond[8] = {100, 50, 150, 100, 100, 150, 50, 100};
    const int32_t spot = AIM_AddHotspotQuad(0x2000, 0, diamond, kLeft, AIM_SPOT_PRESS);
    struct Case {
        int32_t x, y;
        bool inside;
    };
    // All four points lie in the diamond's bounding box, 50 to 150 both ways. (60, 60) and (145,
    // 140) are outside its slanted edges, so a plain rectangle test would fail here.
    for (const Case& c :
         {Case{100, 100, true}, Case{60, 60, false}, Case{140, 100, true}, Case{145, 140, false}}) {
        AIM_SetCursor(c.x, c.y);
        EXPECT_EQ(AIM_HotspotUnderCursor(spot) != 0, c.inside) << c.x << "," << c.y;
    }
}

TEST_F(Aim, ButtonsWithDirectionCarryTheDirectionBits) {
    fielding();
    // A full turn is 1024, clockwise from up. Up, right, down and left are 0x10, 0x20, 0x40 and
    // 0x80, and a diagonal joins two: 128 gives 0x10 | 0x20 = 0x30. 1024 means no direction, and
    // 100, not a multiple of 128, gives no bits either.
    const std::pair<int32_t, uint16_t> cases[] = {{0, 0x10},   {128, 0x30}, {256, 0x20}, {384, 0x60},
                                                  {512, 0x40}, {640, 0xC0}, {768, 0x80}, {896, 0x90},
                                                  {1024, 0},   {100, 0}};
    for (auto [direction, bits] : cases) {
        AIM_Init();
        AIM_AddHotspot(0x4000, direction, 0, 0, 50, 50, kLeft, AIM_SPOT_PRESS);
        pointer(10, 10);
        buttons(kLeft);
        tick();
        EXPECT_EQ(AIM_GetButtonsWithDirection(), 0x4000 | bits) << direction;
    }
}

TEST_F(Aim, BackValueReturnsToTheRememberedState) {
    fielding();
    AIMS_SetReturn(AIM_FIELD_BALL);
    AIM_SetState(AIM_THROW_LEFT);
    MATCH_state.flowState = 9;
    AIM_AddHotspot(AIM_VALUE_BACK, 1024, 0, 0, 100, 100, kLeft, 0);
    pointer(10, 10);
    // No button is down or was pressed: with flags 0, resting on the spot is enough to go back.
    tick();
    EXPECT_EQ(AIM_GetState(), AIM_FIELD_BALL);
    EXPECT_EQ(AIM_HotspotCount(), 0);
}

TEST_F(Aim, MouseDirectionsReadLikeTheArrowKeys) {
    using padtest::key;
    struct Case {
        int32_t direction;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {0, {padtest::kUp}},
        {128, {padtest::kUp, padtest::kRight}},
        {256, {padtest::kRight}},
        {512, {padtest::kDown}},
        {640, {padtest::kDown, padtest::kLeft}},
        {896, {padtest::kUp, padtest::kLeft}},
    };
    PAD_ResetSlots();
    fielding();
    for (const Case& c : cases) {
        AIM_Init();
        AIM_AddHotspot(0x4000, c.direction, 0, 0, 50, 50, kLeft, AIM_SPOT_PRESS);
        pointer(10, 10);
        buttons(kLeft);
        padtest::releaseKeys();
        for (int k : c.keys) key(k, true);
        PAD_ReadAll();
        // Slot 0 reads the keys and slot 1 the mouse in the same PAD_ReadAll, so the two can be
        // compared directly; 0x00F0 covers the four direction bits.
        EXPECT_EQ(slot(1).direction, slot(0).direction) << c.direction;
        EXPECT_EQ(slot(1).direction, c.direction);
        EXPECT_EQ(slot(1).held & 0x00F0, slot(0).held & 0x00F0) << c.direction;
        EXPECT_EQ(slot(1).held & 0x4000, 0x4000) << c.direction;
        buttons(0);
    }
    padtest::releaseKeys();
}

}  // namespace
