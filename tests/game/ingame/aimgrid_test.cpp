#include <gtest/gtest.h>

#include "game/ingame/aim.h"
#include "game/ingame/chartpitch.h"
#include "game/ingame/chartspray.h"
#include "game/league/difficulty.h"
#include "game/league/settings.h"
#include "game/render/view.h"
#include "tests/game/ingame/aim_fixture.h"

namespace {

using aimtest::kLeft;
using aimtest::kRight;

// A view from behind home plate; the strike zone 40 units wide, from 20 to 50 high.
struct AimGrid : aimtest::AimWorld {
    void SetUp() override {
        AimWorld::SetUp();
        const float a = 0.0f, b = 0.0f, g = 0.0f, ex = 0, ey = 40, ez = -400;
        VIEW_Build(&view, a, b, g, ex, ey, ez, 640, 480, 0.0f, 0.0f, 0.6f, 0.5f);
        VIEW_BuildInverse(&view, &inverse, a, b, g, ex, ey, ez, 640, 480, 0.0f, 0.0f, 0.6f, 0.5f);
        AIM_SetViewMatrices(&view, &inverse);
        const int16_t zone[4] = {50, 20, -20, 20};
        for (int i = 0; i < 4; ++i) MATCH_state.zoneWords[i] = zone[i];
    }
    // Where a point of the zone's plane shows: across the plate u, height h.
    void at(float u, float h, int32_t* x, int32_t* y) const {
        const float p[3] = {u * 0.70710678f, h, u * 0.70710678f};
        int32_t xy[2];
        float depth;
        VIEW_ProjectPoints(1, p, &view, xy, &depth);
        *x = xy[0];
        *y = xy[1];
    }
    ViewRecord view{}, inverse{};
};

TEST_F(AimGrid, PitchGridCellsGiveTheirDirectionAndButton) {
    fielding();
    MATCH_state.flowState = 6;
    struct Case {
        float u, h;
        uint16_t out;
        int32_t direction;
    };
    const Case cases[] = {
        {0, 35, 0x4000, 1024},   // the centre cell
        {-13, 45, 0x4000, 896},  // inside, top-left third
        {13, 25, 0x4000, 384},   // inside, bottom-right third
        {0, 55, 0x2000, 0},      // above the zone
        {25, 35, 0x2000, 256},   // right of it
        {-25, 15, 0x2000, 640},  // the bottom-left corner outside
    };
    int32_t cx = 0, cy = 0;
    at(0, 35, &cx, &cy);
    ASSERT_TRUE(cx > 0 && cx < 640 && cy > 0 && cy < 480) << cx << "," << cy;
    for (const Case& c : cases) {
        AIM_Init();
        AIM_SetViewMatrices(&view, &inverse);
        AIM_UpdateActivity();
        AIM_SetState(AIM_PITCH_AIM);
        AIM_DrawPitchGrid();
        ASSERT_EQ(AIM_HotspotCount(), 17);
        int32_t x = 0, y = 0;
        at(c.u, c.h, &x, &y);
        pointer(x, y);
        buttons(kLeft);
        tick();
        EXPECT_EQ(out(), c.out) << c.u << "," << c.h;
        EXPECT_EQ(dir(), c.direction) << c.u << "," << c.h;
    }
}

TEST_F(AimGrid, MirroredViewSwapsTheGridsSides) {
    fielding();
    MATCH_state.flowState = 6;
    SETTINGS_block.cameraView[0] = 3;
    AIM_UpdateActivity();
    AIM_SetState(AIM_PITCH_AIM);
    AIM_DrawPitchGrid();
    int32_t x = 0, y = 0;
    at(-25, 35, &x, &y);  // outside the left edge: mirrored, the right-hand cell
    pointer(x, y);
    buttons(kLeft);
    tick();
    SETTINGS_block.cameraView[0] = 0;
    EXPECT_EQ(out(), 0x2000);
    EXPECT_EQ(dir(), 256);
}

TEST_F(AimGrid, ClickInABattingCellSwings) {
    batting();
    SETTINGS_block.option245 = 1;  // the batting zone: nine cells
    MATCH_state.flowState = 6;
    MATCH_state.batter = handle(12);
    actor(12).pad = 2;  // driven by the mouse's slot
    MATCH_state.pads[1].actor = handle(12);
    struct Case {
        int32_t buttons;
        uint16_t out;
    };
    for (const Case& c : {Case{kLeft, 0x4000}, Case{kRight, 0x8000}}) {
        AIM_Init();
        AIM_SetViewMatrices(&view, &inverse);
        AIM_UpdateActivity();
        AIM_SetState(AIM_BAT_READY);
        AIM_DrawBattingGrid();
        int32_t x = 0, y = 0;
        at(13, 45, &x, &y);
        pointer(x, y);
        tick();
        EXPECT_EQ(out(), 0) << "hovering aims";
        EXPECT_EQ(dir(), 128);
        buttons(c.buttons);
        AIM_ClearHotspots();
        AIM_DrawBattingGrid();
        tick();
        EXPECT_EQ(out(), c.out) << c.buttons;
        EXPECT_EQ(dir(), 128) << c.buttons;
        buttons(0);
    }
    SETTINGS_block.option245 = 0;
}

// The batting-zone option of the settings chooses between nine aimed cells and three bands;
// hovering aims by the cell or band under the cursor.
TEST_F(AimGrid, TheBattingZoneOptionGivesNineCellsOrThreeBands) {
    batting();
    MATCH_state.flowState = 6;
    MATCH_state.batter = handle(12);
    actor(12).pad = 2;
    MATCH_state.pads[1].actor = handle(12);
    struct Case {
        uint8_t zone;
        float u, h;
        int32_t direction;
    };
    const Case cases[] = {
        {1, 13, 45, 128}, {1, -13, 25, 640}, {1, 0, 35, 1024},  // cells by position
        {0, 13, 45, 0},   {0, -13, 25, 512}, {0, 0, 35, 1024},  // top, bottom and middle bands
    };
    for (const Case& c : cases) {
        SETTINGS_block.option245 = c.zone;
        AIM_Init();
        AIM_SetViewMatrices(&view, &inverse);
        AIM_UpdateActivity();
        AIM_SetState(AIM_BAT_READY);
        AIM_DrawBattingGrid();
        // Nine or three cells for each button, and the three bunt cells below the zone.
        EXPECT_EQ(AIM_HotspotCount(), (c.zone ? 18 : 6) + 3) << int(c.zone);
        int32_t x = 0, y = 0;
        at(c.u, c.h, &x, &y);
        pointer(x, y);
        tick();
        EXPECT_EQ(dir(), c.direction) << int(c.zone) << " at " << c.u << "," << c.h;
    }
    SETTINGS_block.option245 = 0;
}

// The strategy button (id 2) beside the batting panel comes with the difficulty's strategy
// menus.
TEST_F(AimGrid, TheStrategyButtonFollowsTheStrategyMenusSetting) {
    batting();
    MATCH_state.flowState = 6;
    for (int32_t on : {1, 0}) {
        SETTINGS_block.difficultyWord = DIFF_SetField(0, DIFF_BASE_RUNNING, on);
        AIM_Init();
        AIM_UpdateActivity();
        AIM_DrawStrategyButton();
        EXPECT_EQ(AIM_HotspotCount(), on) << on;
    }
    SETTINGS_block.difficultyWord = 0;
}

}  // namespace
