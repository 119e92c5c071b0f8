#pragma once
// A cleared, bound match block with released keys, an idle mouse interface, no menu or
// overlay, no joysticks and the camera in its plain view: the state every pad test
// starts from and leaves behind.
#include <gtest/gtest.h>

#include "game/broadcast/camera.h"
#include "game/ingame/ctrlhelp.h"
#include "game/ingame/menu.h"
#include "game/ingame/pad.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/shell/joycfg.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/mouse.h"
#include "tolm/pc/startup.h"

namespace padtest {

enum Key : int {
    kEsc = 0x01,
    kUp = 0xC8,
    kRight = 0xCD,
    kDown = 0xD0,
    kLeft = 0xCB,
    kS = 0x1F,
    kA = 0x1E,
    kTab = 0x0F
};

inline void key(int code, bool down) { GRAPH_keydown[code & 127] = down ? 1 : 0; }
inline void releaseKeys() {
    for (auto& k : GRAPH_keydown) k = 0;
}

inline void resetWorld() {
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
    MATCH_state = MatchState{};
    MATCH_BindState();
    SETTINGS_block.netGame = 0;
    SETTINGS_block.difficultyWord = 0;
    releaseKeys();
    AIM_SetOutputs({0, 0, 0, 1024});
    MENU_SetOpen(0, 0, 0);
    CTRLHELP_OverlayShown = 0;
    MOUSE_State.buttons = 0;
    CAMERA_State = CameraState{};
    JOYCFG_Shutdown();
    PAD_SetNetRecord(nullptr);
    PAD_ResetNetPads();
    PAD_SetNetHost(0);
    PAD_NetReset();
}

struct PadWorld : ::testing::Test {
    void SetUp() override {
        resetWorld();
        for (uint8_t& s : MATCH_state.padSides) s = 2;
    }
    void TearDown() override { resetWorld(); }

    static PadSlot& slot(int n) { return MATCH_state.pads[n]; }
    static PlayerActor& actor(int index) { return MATCH_state.actors[index]; }
    static uint32_t handle(int index) { return static_cast<uint32_t>(index + 1); }
};

}  // namespace padtest
