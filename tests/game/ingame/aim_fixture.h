#pragma once
// The mouse interface driven by hand: a cleared match, the mouse on controller slot 1 in a
// window (the cursor follows the pointer), pointer moves and buttons written where the
// mouse driver leaves them, and ticks run one at a time.
#include <gtest/gtest.h>

#include "game/ingame/aim.h"
#include "game/ingame/aimstate.h"
#include "game/ingame/padquery.h"
#include "game/shell/cmdline.h"
#include "tests/game/ingame/pad_fixture.h"
#include "tolm/pc/mouse.h"
#include "tolm/pc/set3d.h"

namespace aimtest {

constexpr int32_t kLeft = 1, kRight = 2, kBoth = 3;
constexpr int32_t kMouse = 4;

struct AimWorld : padtest::PadWorld {
    void SetUp() override {
        PadWorld::SetUp();
        GRAPH_MODESETTINGS.width = 640;
        GRAPH_MODESETTINGS.height = 480;
        APP_FullScreenSetting = 0;
        // The test writes the mouse's public state itself.
        savedHook = MOUSE_readhook;
        MOUSE_readhook = SYS_nullhook;
        MOUSE_setlimits(0, 0, 640, 480);
        MOUSE_State.x = 0;
        MOUSE_State.y = 0;
        MOUSE_State.buttons = 0;
        MATCH_state.pads[1].deviceType = kMouse;
        MATCH_state.battingSide = 1;  // the visitors bat
        AIM_Init();
    }
    void TearDown() override {
        MOUSE_State.buttons = 0;
        APP_FullScreenSetting = 1;
        GRAPH_MODESETTINGS.width = 0;
        GRAPH_MODESETTINGS.height = 0;
        AIM_Init();
        MOUSE_readhook = savedHook;
        PadWorld::TearDown();
    }
    MOUSE_Hook savedHook = nullptr;

    // The mouse's slot plays for the fielding (home) or the batting (visitors) side.
    static void fielding() { MATCH_state.padSides[1] = 0; }
    static void batting() { MATCH_state.padSides[1] = 1; }
    static void pointer(int32_t x, int32_t y) {
        MOUSE_State.x = x;
        MOUSE_State.y = y;
    }
    static void buttons(int32_t b) { MOUSE_State.buttons = b; }
    static void tick() { AIM_ReadInput(); }
    static void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    static uint16_t out() { return AIM_GetButtons(); }
    static int32_t dir() { return AIM_GetDirection(); }
};

}  // namespace aimtest
