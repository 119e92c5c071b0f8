// The pause menu's instant replay over the synthetic replay match: entering it from the
// menu and leaving it with the pause key.
#include <gtest/gtest.h>

#include "game/ingame/menupause.h"
#include "game/shell/joycfg.h"
#include "tests/game/broadcast/replay_fixture.h"

namespace {

// Adds idle pads and a freshly initialised menu to the replay match, so that the keys the menu
// sees come from press.
struct InstantReplay : ReplayMatch {
    void SetUp() override {
        ReplayMatch::SetUp();
        MATCH_BindState();
        JOYCFG_Shutdown();
        MATCH_state.pitchType = 12;
        // Direction 1024 is the centred stick and -1 means no mouse pick; a zero direction would
        // read as a stick held up.
        for (PadSlot& p : MATCH_state.pads) p.direction = 1024, p.mouseValue = -1;
        MENU_InitForMatch();
    }
    void TearDown() override {
        MENU_State = InGameMenuState{};
        ReplayMatch::TearDown();
    }
    // The live state with every byte of the record defined, padding included.
    static ReplayFrame captureLive() {
        ReplayFrame f{};
        REPLAY_CaptureFrame(&f);
        return f;
    }
    // Runs one menu update with the keys down and one with them up, so nothing is left held in
    // slot 0 for the next press.
    static void press(uint32_t keys) {
        MATCH_state.pads[0].held = static_cast<uint16_t>(keys);
        MENU_Update();
        MATCH_state.pads[0].held = 0;
        MENU_Update();
    }
};

TEST_F(InstantReplay, ThePauseKeyReturnsToTheExactLiveState) {
    playTicks(240);
    const ReplayFrame live = captureLive();
    const int32_t cameraMode = CAMERA_State.mode;
    MENU_OpenPause(0);
    ASSERT_FALSE(MENU_PauseMenu()->items[PAUSE_INSTANT_REPLAY].kindWord & MENU_ITEM_DISABLED);
    MENU_PauseMenu()->current = PAUSE_INSTANT_REPLAY;
    press(MENU_KEY_ENTER);
    EXPECT_FALSE(MENU_IsOpen()) << "the replay plays with every menu closed";
    EXPECT_EQ(MENU_State.instantReplay, 1);
    EXPECT_NE(MATCH_state.replayShown, 0);
    EXPECT_EQ(MENU_State.repeatMask, 0xA0F0u);
    // Forty updates backwards move the picture away from the live frame, so the comparison below
    // can tell a replay from the live state.
    REPLAY_Buffer()->playMode = REPLAY_BACKWARD;
    for (int i = 0; i < 40; ++i) REPLAY_Update();
    EXPECT_FALSE(sameFrame(captureLive(), live)) << "the replay shows an older frame";

    // Opening the pause menu during a replay ends the replay, so flags, camera mode and match
    // state must all be back when the call returns.
    MENU_OpenPause(0);
    EXPECT_EQ(MENU_State.instantReplay, 0);
    EXPECT_EQ(MATCH_state.replayShown, 0);
    EXPECT_EQ(MENU_GetCurrent(), MENU_PauseMenu());
    EXPECT_EQ(CAMERA_State.mode, cameraMode);
    EXPECT_TRUE(sameFrame(captureLive(), live));
}

}  // namespace
