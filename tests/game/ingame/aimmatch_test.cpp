// A started match played with the mouse on its controller slot: the pointer and buttons are
// written where the mouse driver leaves them, the frames run on a clock called by hand, and
// after each frame the HUD and the mouse overlay register the frame's click targets as the
// scene's drawing does, seen from behind home plate. Nothing is drawn anywhere.
#include <gtest/gtest.h>

#include <functional>

#include "game/ingame/aim.h"
#include "game/ingame/aimstate.h"
#include "game/ingame/hud.h"
#include "game/ingame/hudboard.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/padmap.h"
#include "game/league/heldgame.h"
#include "game/match/bat.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/render/view.h"
#include "game/shell/cmdline.h"
#include "tests/game/ingame/hud_fixture.h"
#include "tests/game/match/flow_fixture.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/mouse.h"
#include "tolm/pc/set3d.h"

namespace {

constexpr int32_t kMouseSlot = 1;
constexpr int32_t kLeft = 1;
constexpr int32_t kTimerRate = 60;
constexpr int32_t kClockCallsPerFrame = 10;  // about ten ticks a frame
constexpr int kFrameLimit = 400;
constexpr uint32_t kMaySwing = BAT_IN_STANCE | BAT_STEPPED_OUT | BAT_REACTING;

struct Point {
    int32_t x, y;
};

struct MouseMatch : flowtest::MatchFlow {
    void SetUp() override {
        MatchFlow::SetUp();
        GRAPH_MODESETTINGS.width = 640;
        GRAPH_MODESETTINGS.height = 480;
        APP_FullScreenSetting = 0;  // in a window the cursor follows the pointer
        savedHook = MOUSE_readhook;
        MOUSE_readhook = SYS_nullhook;
        pointer(0, 0);
        buttons(0);
        // The pitch card's names are click targets as wide as their text.
        ASSERT_TRUE(hudtest::writeFonts(dir_));
        savedDriver = FONT_driver;
        HUD_LoadFonts();
        FONT_setdriver(&hudtest::recordingDriver);
        HUD_SetScreenSize(640, 480);
        rate = TIMERHZ.exchange(kTimerRate);
        const float ex = 0, ey = 40, ez = -400;
        VIEW_Build(&view, 0, 0, 0, ex, ey, ez, 640, 480, 0, 0, 0.6f, 0.5f);
        VIEW_BuildInverse(&view, &inverse, 0, 0, 0, ex, ey, ez, 640, 480, 0, 0, 0.6f, 0.5f);
    }
    void TearDown() override {
        TIMERHZ.store(rate);
        MATCH_Exit();
        SAVE_SetHeldGame(nullptr);
        HUD_FreeFonts();
        FONT_setdriver(savedDriver);
        buttons(0);
        MOUSE_readhook = savedHook;
        APP_FullScreenSetting = 1;
        GRAPH_MODESETTINGS.width = 0;
        GRAPH_MODESETTINGS.height = 0;
        AIM_Init();
        MatchFlow::TearDown();
    }

    // Only the mouse's slot plays, for `side` (0 home, 1 visitors); the visitors bat first.
    static void start(uint8_t side) {
        MATCH_state.padSides[kMouseSlot] = side;
        AbortCapture aborts;
        MATCH_Start(0);
    }
    void frame() {
        for (int32_t i = 0; i < kClockCallsPerFrame; ++i) MATCH_ClockTick();
        MATCH_Frame();
        AIM_SetViewMatrices(&view, &inverse);
        HUD_DrawWidgets();
        AIM_DrawOverlay();
    }
    bool runUntil(const std::function<bool()>& done) {
        for (int f = 0; f < kFrameLimit; ++f) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    // The pointer goes there for a frame, as a hand moves it, then the left button is
    // pressed for a frame and let go.
    void click(Point at) {
        pointer(at.x, at.y);
        frame();
        buttons(kLeft);
        frame();
        buttons(0);
    }
    static void pointer(int32_t x, int32_t y) {
        MOUSE_State.x = x;
        MOUSE_State.y = y;
    }
    static void buttons(int32_t b) { MOUSE_State.buttons = b; }

    // The middle of this frame's small click target with that value and direction.
    static bool target(int32_t value, int32_t direction, Point* at) {
        for (int32_t i = 0; i < AIM_HotspotCount(); ++i) {
            const AimHotspot* h = AIM_Hotspot(i);
            if (h->value != value || h->direction != direction || h->width >= 640) continue;
            *at = {h->x + h->width / 2, h->y + h->height / 2};
            if (h->quad) {
                *at = {0, 0};
                for (int k = 0; k < 4; ++k) {
                    at->x += h->corners[2 * k] / 4;
                    at->y += h->corners[2 * k + 1] / 4;
                }
            }
            return true;
        }
        return false;
    }
    static PlayerActor* actor(uint32_t handle) { return MATCH_Actor(MATCH_state, handle); }

    MOUSE_Hook savedHook = nullptr;
    const FONT_DRIVER* savedDriver = nullptr;
    uint32_t rate = 0;
    ViewRecord view{}, inverse{};
};

// The pitcher is the mouse's: the second name on the pitch card picks that pitch, and a click
// in the strike zone's top-right cell throws it there.
TEST_F(MouseMatch, TheFieldingSidePicksOnThePitchCardAndThrowsAtTheClickedCell) {
    MatchState& m = MATCH_state;
    start(0);
    ASSERT_TRUE(runUntil([] { return AIM_GetState() == AIM_PITCH_CARD; }));
    ASSERT_EQ(m.pads[kMouseSlot].actor, m.pitcher) << "the pitcher is the mouse's player";
    int32_t pitches[4];
    ASSERT_GE(PITCH_ListUsablePitches(pitches), 2);
    Point name{};
    ASSERT_TRUE(target(PAD_PitchButtonMask(1), AIM_NO_DIRECTION, &name));
    click(name);
    EXPECT_EQ(m.pitchType, pitches[1]);

    PlayerActor* pitcher = actor(m.pitcher);
    ASSERT_TRUE(runUntil([&] { return (pitcher->action & PITCH_ACTION_READY) && AIM_InPitchAimStates(); }))
        << "the pitcher sets and the grid is up";
    constexpr int32_t kTopRight = 128;
    Point cell{};
    ASSERT_TRUE(target(0x4000, kTopRight, &cell));
    click(cell);
    EXPECT_TRUE(pitcher->action & PITCH_ACTION_DELIVERING);
    EXPECT_EQ(m.pitchType, pitches[1]);
    EXPECT_EQ(m.pitchZone, PAD_DirToOctantIndex(kTopRight)) << "in the zone, up and away";
}

// The batter is the mouse's: a left click in the middle band while the pitch comes swings.
TEST_F(MouseMatch, TheBattingSideSwingsWithAClickInABattingCell) {
    MatchState& m = MATCH_state;
    start(1);
    ASSERT_TRUE(runUntil([] { return AIM_GetState() == AIM_BAT_READY; }));
    ASSERT_EQ(m.pads[kMouseSlot].actor, m.batter) << "the batter is the mouse's player";
    Point band{};
    ASSERT_TRUE(target(0x4000, AIM_NO_DIRECTION, &band));
    pointer(band.x, band.y);
    // The first pitch may come while the batter still walks up; the next finds him ready.
    ASSERT_TRUE(
        runUntil([&] { return AIM_GetState() == AIM_BAT_PITCHED && (actor(m.batter)->action & kMaySwing); }));
    ASSERT_EQ(m.swingKind, 0);
    buttons(kLeft);
    frame();
    buttons(0);
    EXPECT_EQ(m.swingKind, BAT_NORMAL);
}

}  // namespace
