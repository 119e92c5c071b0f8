#pragma once
// A bound, cleared match with the menu engine reset, pad 0 on side 0 and the other slots in
// the computer column; keys are injected as the slots' held buttons, one update per frame.
#include <gtest/gtest.h>

#include "game/broadcast/camera.h"
#include "game/ingame/hud.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/menu.h"
#include "game/ingame/menupause.h"
#include "game/ingame/pad.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/shell/joycfg.h"
#include "game/shell/vmode.h"
#include "tests/tolm/cmn/testheap.h"

namespace menutest {

inline void resetMatch() {
    test_heap_up();
    MATCH_state = MatchState{};
    MATCH_BindState();
    SETTINGS_block.netGame = 0;
    JOYCFG_Shutdown();
    CAMERA_State = CameraState{};
    MATCH_state.runByte = 1;
    MATCH_state.pitchType = 12;
    for (uint8_t& s : MATCH_state.padSides) s = 2;
    MATCH_state.padSides[0] = 0;
    for (PadSlot& p : MATCH_state.pads) p.direction = 1024, p.mouseValue = -1;
    MENU_InitForMatch();
}

struct MenuWorld : ::testing::Test {
    void SetUp() override { resetMatch(); }
    void TearDown() override {
        MENU_State = InGameMenuState{};
        MATCH_state = MatchState{};
    }

    // One game tick with pad `pad` holding `keys`.
    static void frame(uint32_t keys, int pad = 0) {
        MATCH_state.pads[pad].held = static_cast<uint16_t>(keys);
        MENU_Update();
    }
    // A press: the keys go down for one update and come up on the next.
    static void press(uint32_t keys, int pad = 0) {
        frame(keys, pad);
        frame(0, pad);
    }
};

}  // namespace menutest
