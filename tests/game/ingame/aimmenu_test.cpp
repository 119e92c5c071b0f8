/*
 * Checks how the mouse works an open in-game menu: the row under the pointer becomes the mouse's
 * value, and a click becomes a pad button or a direction. The fixture opens the menu and notes
 * where the cursor lands as the first row; each test then places the pointer, runs ticks and reads
 * the result. The tests write menu.current themselves, in place of the menu taking a pick.
 */
#include <gtest/gtest.h>

#include "game/ingame/aim.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/menu.h"
#include "game/shell/vmode.h"
#include "tests/game/ingame/aim_fixture.h"

namespace {

using aimtest::kLeft;
using aimtest::kRight;

// A four-item menu open for the mouse's pad, one text line 20 pixels high.
struct AimMenu : aimtest::AimWorld {
    void SetUp() override {
        AimWorld::SetUp();
        savedMetrics = HUD_Metrics;
        savedScreen = VMODE_Screen;
        // onRow counts on rows exactly 20 pixels apart, so scale and line height are set before
        // the menu opens.
        HUD_Metrics.xScale = HUD_Metrics.yScale = 1.0f;
        HUD_Metrics.lineHeight = 20;
        VMODE_Screen.width = 640;
        VMODE_Screen.height = 480;
        menu.count = 4;
        menu.current = 0;
        menu.items = items;
        MENU_SetOpen(1, 1, 0);
        MENU_State.current = &menu;
        // Set before opening, because closing must return the cursor to this very point.
        AIM_SetCursor(100, 400);
        AIM_MenuOpened();
        firstRow = AIM_GetCursorY();
        column = AIM_GetCursorX();
        tick();  // the tick a new menu ignores
    }
    void TearDown() override {
        MENU_SetOpen(0, 0, 0);
        HUD_Metrics = savedMetrics;
        VMODE_Screen = savedScreen;
        AimWorld::TearDown();
    }
    void onRow(int32_t row) const { pointer(column, firstRow + 20 * row); }

    MenuNumber number{0, 10, 1, 5, 0, nullptr};
    MenuItem items[4] = {{"FIRST", MENU_ACTION, nullptr, nullptr},
                         {"SECOND", MENU_ACTION, nullptr, nullptr},
                         {"THIRD", MENU_NUMBER, &number, nullptr},
                         {"FOURTH", MENU_ACTION, nullptr, nullptr}};
    InGameMenu menu{};
    HudMetrics savedMetrics{};
    ScreenSize savedScreen{};
    int32_t firstRow = 0, column = 0;
};

TEST_F(AimMenu, APickWaitsUntilTheMenuHasTakenThePreviousOne) {
    onRow(2);
    tick();
    EXPECT_EQ(AIM_GetMouseValue(), 2);
    onRow(3);
    // The pointer is already on row 3, but the value holds at 2 for as long as menu.current
    // differs from it.
    for (int t = 0; t < 3; ++t) {
        tick();
        EXPECT_EQ(AIM_GetMouseValue(), 2) << "not taken yet, tick " << t;
    }
    menu.current = 2;  // the menu takes the pick
    tick();
    EXPECT_EQ(AIM_GetMouseValue(), 3);
}

// On an action item the buttons give 0x4000 and 0x0001; on the number item they give only
// directions, 768 for left and 256 for right. Outside the menu only the right button acts.
TEST_F(AimMenu, ClicksOnTheCurrentItemAndOutsideTheMenu) {
    struct Case {
        int32_t row;  // -1: outside the menu
        int32_t buttons;
        uint16_t out;
        int32_t direction;
    };
    const Case cases[] = {
        {0, kLeft, 0x4000, 1024}, {0, kRight, 0x0001, 1024},  {2, kLeft, 0, 768},
        {2, kRight, 0, 256},      {-1, kRight, 0x0001, 1024}, {-1, kLeft, 0, 1024},
    };
    for (const Case& c : cases) {
        menu.current = static_cast<int8_t>(c.row < 0 ? 0 : c.row);
        AIM_PlaceOnMenuItem(0);
        if (c.row < 0)
            pointer(2, 2);
        else
            onRow(c.row);
        buttons(c.buttons);
        tick();
        EXPECT_EQ(out(), c.out) << c.row << " " << c.buttons;
        EXPECT_EQ(dir(), c.direction) << c.row << " " << c.buttons;
        // Releasing and running two ticks keeps this press out of the next case.
        buttons(0);
        ticks(2);
    }
}

TEST_F(AimMenu, ClosingPutsTheCursorBack) {
    onRow(1);
    tick();
    MENU_SetOpen(0, 0, 0);
    AIM_MenuClosed();
    EXPECT_EQ(AIM_GetCursorX(), 100);
    EXPECT_EQ(AIM_GetCursorY(), 400);
    EXPECT_EQ(AIM_GetMouseValue(), -1);
}

}  // namespace
