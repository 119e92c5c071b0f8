#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/broadcast/camera.h"
#include "game/broadcast/cine.h"
#include "game/ingame/aim.h"
#include "game/ingame/chartpitch.h"
#include "game/ingame/chartspray.h"
#include "game/ingame/ctrlhelp.h"
#include "game/ingame/menu.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/match/reversecam.h"
#include "game/match/strikezone.h"
#include "game/netplay/chat.h"
#include "game/netplay/chatstate.h"
#include "game/render/mound.h"
#include "game/render/balldraw.h"
#include "game/render/effects.h"
#include "game/render/scene.h"
#include "game/render/scenedetail.h"
#include "game/render/shadow.h"
#include "game/render/sky.h"
#include "tests/game/render/stadium_draw_fixture.h"
#include "tests/support/scenebuilder.h"
#include "tolm/pc/startup.h"
#include "tolm/pc/inittmr.h"

using namespace stadiumwriter;

namespace {

// The states the frame sets that tell its steps apart.
bool traced(int32_t state) {
    return state == STATE_BACKGROUNDCOLOUR || state == 8 || state == STATE_MIPMAP ||
           state == STATE_TEXTURECLAMP || state == STATE_ALPHA || state == STATE_VIEWSPLIT;
}

std::string shortName(const std::string& entry) {
    const size_t at = entry.find('@');
    return entry.substr(8, at - 8);  // "_VEXHAL_" ... "@n"
}

}  // namespace

struct SceneFrame : StadiumDraw {
    std::unique_ptr<MatchState> savedMatch = std::make_unique<MatchState>();
    GameSettings savedSettings{};
    CameraState savedCamera{};
    ScreenSize savedScreen{};
    VideoModeList savedModes{};

    void SetUp() override {
        StadiumDraw::SetUp();
        *savedMatch = MATCH_state;
        savedSettings = SETTINGS_block;
        savedCamera = CAMERA_State;
        savedScreen = VMODE_Screen;
        savedModes = VMODE_List;
        MATCH_state = MatchState{};
        VMODE_Screen = {640, 480, 16};
        // A camera of its own: mode 6 is left alone by the camera update.
        CAMERA_State.mode = 6;
        CAMERA_State.namedState = 0;
        CAMERA_State.live = CameraView{};
        CAMERA_State.live.pos[1] = 50;
        CAMERA_State.live.pos[2] = -1000;
        CAMERA_State.live.scale[0] = CAMERA_ASPECT_NORMAL;
        CAMERA_State.live.scale[1] = CAMERA_ASPECT_HEIGHT;
        CAMERA_State.still = CameraView{};
        CAMERA_State.stillFrames = 0;
        SCENE_FullRepaint = 0;
        // No chart, help or effect left over by earlier tests.
        CHART_PitchChart.drawMode = CHART_DRAW_NOTHING;
        CHART_SprayChart.drawMode = CHART_DRAW_NOTHING;
        CTRLHELP_OverlayShown = 0;
        SCENE_ClearEffects();
        // No banner running and no cinematic's end waiting: either would draw frames whole.
        SCENE_ResetBannerState();
        CINE_Reset();
        MATCH_ReverseCameraUsed = 0;
        SCENE_DetailOptions()[5] = 0;  // no ball trail
        TIMER_setticks(1000);
    }
    void TearDown() override {
        GRAPH_keydown[0x43] = 0;
        GRAPH_keydown[0x1D] = 0;
        SCENE_BallHidden = 0;
        MATCH_state = *savedMatch;
        SETTINGS_block = savedSettings;
        CAMERA_State = savedCamera;
        VMODE_Screen = savedScreen;
        VMODE_List = savedModes;
        SCENE_HalfHeight = 0;
        SCENE_LowResMode = 0;
        SCENE_ResetBannerState();
        CINE_Reset();
        StadiumDraw::TearDown();
    }
    // Ground (group 0), stands (2), a wall (3) and the near ground (13), one layer each.
    void loadScene() {
        // All inside the view, so nothing is clipped.
        Object ground = quad(0x4, -100, 0, 100, 2000, 0);
        Object stands = quad(0x2, -100, 2000, 100, 2400, 100);
        stands.faces[0].layer = 2;
        Object wall = quad(0x100, -100, 1500, 100, 1500, 0);
        wall.vertices = {{-100, 0, 1500}, {-100, 200, 1500}, {100, 200, 1500}, {100, 0, 1500}};
        Object nearGround = quad(0x20000, -100, -500, 100, 0, 0);
        load({ground, stands, wall, nearGround});
    }
    void start(int32_t cls) {
        // The sky as the scene load sets it up, past its first (skyless) frame.
        SCENE_SetupSky(2, 0);
        SCENE_Sky.firstFrameDone = 1;
        RenderClass = cls;
        CAMERA_State.still = CameraView{};  // the camera has just moved
        SCENE_SetDetailWords();
        SCENE_ResetFrameCounters();
    }
    // One frame's module calls, runs of the same call counted.
    std::vector<std::string> frame() {
        display.mark();
        SCENE_RenderFrame();
        std::vector<std::string> out;
        for (const auto& c : display.calls(true)) {
            std::string name = shortName(c.entry);
            if (name == "setstate") {
                if (!traced(static_cast<int32_t>(c.args[0]))) continue;
                name = std::to_string(c.args[0]) + "=" + std::to_string(c.args[1]);
                if (c.args[0] == STATE_BACKGROUNDCOLOUR) name = "background";
            } else if (name != "drawtri" && name != "drawquad" && name != "clearwindow" &&
                       name != "flushwindow" && name != "pageflip" && name != "sync") {
                continue;
            }
            // Of a run of clamp states only the last one before a drawing counts.
            if (name.rfind("13=", 0) == 0 && !out.empty() && out.back().rfind("13=", 0) == 0) {
                out.back() = name;
            } else if (!out.empty() && out.back().rfind(name, 0) == 0 &&
                       (name == "drawtri" || name == "drawquad")) {
                const size_t x = out.back().find(" x");
                const int n = x == std::string::npos ? 1 : std::stoi(out.back().substr(x + 2));
                out.back() = name + " x" + std::to_string(n + 1);
            } else {
                out.push_back(name);
            }
        }
        return out;
    }
};

TEST_F(SceneFrame, CallStreamFollowsTheStepsForEachRenderClass) {
    loadScene();
    using V = std::vector<std::string>;
    const auto join = [](std::initializer_list<V> parts) {
        V out;
        for (const V& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // The sky's bands (hardware only); the field markings with blending on (plate, boxes,
    // lane and coach's boxes, then the two foul lines); the ball's blob shadow, blended, and the ball,
    // a few pixels across, as a filled rectangle.
    const V sky = {"drawquad x4"};
    const V markings = {"56=1", "drawquad", "drawtri", "drawquad x27", "drawtri x2", "drawquad x72", "56=0"};
    const V ball = {"56=1", "drawtri x6", "56=0", "drawquad"};
    // Hardware group lists: mip-mapping on, groups 0, 1, 13, 2 in each layer back to front
    // (two triangles a quad), mip-mapping off; then the layers: the wall's quad.
    const V clampedClass = join({sky,
                                 {"11=1", "8=0", "13=0", "drawtri x2",  // layer 2: the stands (group 2)
                                  "13=1", "drawtri x2",                 // layer 0: the ground (group 0)
                                  "13=1", "drawtri x2", "13=0",         // the near ground (group 13)
                                  "11=0"},
                                 markings,
                                 {"11=1", "8=0", "13=1", "56=0", "drawquad", "11=0"},
                                 ball,
                                 {"flushwindow", "pageflip"}});
    struct Case {
        int32_t cls;
        V expected;
    };
    const Case cases[] = {
        {RENDERCLASS_VOODOO, join({sky,
                                   {"11=1", "drawtri x6", "11=0"},
                                   markings,
                                   {"11=1", "56=0", "drawquad", "11=0"},
                                   ball,
                                   {"flushwindow", "pageflip"}})},
        {RENDERCLASS_VOODOO2, clampedClass},
        {RENDERCLASS_DX6, clampedClass},
        // Software: no sky, no ground group, no mip-maps; the frame ends with the
        // low-resolution state, a flip and a wait for the module.
        {RENDERCLASS_SOFTWARE, join({{"background", "clearwindow", "drawtri x4"},
                                     markings,
                                     {"11=0", "56=0", "drawquad", "11=0"},
                                     ball,
                                     {"708=0", "flushwindow", "pageflip", "sync"}})},
    };
    for (const Case& c : cases) {
        start(c.cls);
        EXPECT_EQ(frame(), c.expected) << c.cls;
        EXPECT_EQ(SCENE_PresentWhole, 1);
    }
}

TEST_F(SceneFrame, SoftwareStillCameraDrawsTheBackgroundTwiceThenOnlyPresents) {
    loadScene();
    start(RENDERCLASS_SOFTWARE);
    SCENE_BallHidden = 1;  // nothing moves over the kept background
    const std::vector<std::string> whole = {
        "background",   "clearwindow", "drawtri x4",   "56=1",        "drawquad", "drawtri",
        "drawquad x27", "drawtri x2",  "drawquad x72", "56=0",        "11=0",     "56=0",
        "drawquad",     "11=0",        "708=0",        "flushwindow", "pageflip", "sync"};
    EXPECT_EQ(frame(), whole);
    EXPECT_EQ(CAMERA_State.stillFrames, 0);
    EXPECT_EQ(frame(), whole) << "the first still frame is drawn again and kept";
    EXPECT_EQ(CAMERA_State.stillFrames, 1);
    EXPECT_EQ(SCENE_PresentWhole, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(frame(), (std::vector<std::string>{"708=0", "flushwindow", "pageflip", "sync"}));
        EXPECT_EQ(SCENE_PresentWhole, 0);
    }
    // A full repaint request (a detail change) draws whole again.
    SCENE_FullRepaint = 1;
    EXPECT_EQ(frame(), whole);
    EXPECT_EQ(SCENE_PresentWhole, 1);
    // On hardware the count never gets past 0.
    start(RENDERCLASS_VOODOO);
    frame();
    frame();
    EXPECT_EQ(CAMERA_State.stillFrames, 0);
}

TEST_F(SceneFrame, FrameRateComesFromTheTimer) {
    start(RENDERCLASS_VOODOO);
    frame();
    EXPECT_FLOAT_EQ(SCENE_FrameRate, 100.0f);
    EXPECT_FLOAT_EQ(SCENE_FrameTime, 0.6f);
    TIMER_setticks(1004);
    frame();
    EXPECT_FLOAT_EQ(SCENE_FrameRate, 25.0f);
    EXPECT_FLOAT_EQ(SCENE_FrameTime, 2.4f);
    frame();  // no tick since
    EXPECT_FLOAT_EQ(SCENE_FrameRate, 100.0f);
    TIMER_setticks(0xFFFFFFFEu);
    frame();
    TIMER_setticks(1);  // the counter wrapped: 3 ticks
    frame();
    EXPECT_FLOAT_EQ(SCENE_FrameRate, 100.0f / 3.0f);
    // A new load measures afresh.
    SCENE_ResetFrameCounters();
    TIMER_setticks(5000);
    frame();
    EXPECT_FLOAT_EQ(SCENE_FrameRate, 100.0f);
    EXPECT_EQ(SCENE_FramesRendered(), 1);
}

TEST_F(SceneFrame, F9SwitchesOnlyALargerModeBackTo640x480) {
    const int32_t mode = static_cast<int32_t>(display.state(STATE_DISPLAYMODE));
    VMODE_List.count = 3;
    VMODE_List.entries[0] = {uint32_t(mode), 800, 600, 16, 0, 1, 2, 2, 0};
    VMODE_List.entries[1] = {uint32_t(mode), 640, 480, 16, 0, 1, 2, 2, 0};
    VMODE_List.entries[2] = {uint32_t(mode), 640, 600, 16, 0, 1, 2, 2, 0};
    // While a line is typed (a replay's name, the chat line) or the chat box is open, the
    // keys are the text's.
    enum Typing { NONE, TEXT_ENTRY, CHAT_BOX, CHAT_LINE };
    struct Case {
        int32_t width, height;
        int ctrl;
        Typing typing;
        int switches;
    };
    for (const Case c : {Case{800, 600, 0, NONE, 1}, Case{640, 480, 0, NONE, 0}, Case{640, 600, 0, NONE, 0},
                         Case{800, 600, 1, NONE, 0}, Case{800, 600, 0, TEXT_ENTRY, 0},
                         Case{800, 600, 0, CHAT_BOX, 0}, Case{800, 600, 0, CHAT_LINE, 0}}) {
        start(RENDERCLASS_VOODOO);
        VMODE_Screen = {c.width, c.height, 16};
        VMODE_List.chosen = -1;
        GRAPH_keydown[0x43] = 0x80;
        GRAPH_keydown[0x1D] = c.ctrl ? 0x80 : 0;
        MENU_State.textEntry = c.typing == TEXT_ENTRY ? 1 : 0;
        MENU_State.chatOpen = c.typing == CHAT_BOX ? 1 : 0;
        const uint32_t chatFlags = CHAT_state.flags;
        if (c.typing == CHAT_LINE) CHAT_state.flags |= CHAT_TYPING;
        display.mark();
        SCENE_RenderFrame();
        SCENE_RenderFrame();  // still held
        GRAPH_keydown[0x43] = 0;
        GRAPH_keydown[0x1D] = 0;
        MENU_State.textEntry = MENU_State.chatOpen = 0;
        CHAT_state.flags = chatFlags;
        EXPECT_EQ(static_cast<int>(display.named("_VEXHAL_setvideomode@12").size()), c.switches)
            << c.width << "x" << c.height << " ctrl " << c.ctrl << " typing " << c.typing;
        if (c.switches) {
            EXPECT_EQ(VMODE_List.chosen, 1);
            EXPECT_EQ(VMODE_Screen.width, 640);
            EXPECT_EQ(VMODE_Screen.height, 480);
        } else {
            EXPECT_EQ(VMODE_List.chosen, -1);
        }
    }
}

TEST_F(SceneFrame, PlayersStandOnTheMoundOnlyWhileDrawn) {
    start(RENDERCLASS_VOODOO);
    ASSERT_EQ(scenebuilder::loadFigures(), 1);
    struct Unload {
        ~Unload() { scenebuilder::freeFigures(); }
    } unload;
    SCENE_Detail.players = 1;
    // The top of the mound, in front of the camera.
    const int32_t rubber[3] = {-685, 0, 685};
    const int32_t top = MOUND_Height(rubber);
    ASSERT_GT(top, 0);
    CAMERA_State.live.pos[0] = rubber[0];
    PlayerActor& active = MATCH_state.actors[0];
    PlayerActor& idle = MATCH_state.actors[1];
    active.flags = ACTOR_ACTIVE;
    idle.flags = 0;
    for (PlayerActor* a : {&active, &idle}) {
        a->record = MATCH_RecordHandle(0, a == &active ? 0 : 1);
        a->pos[0] = rubber[0];
        a->pos[2] = rubber[2];
        a->pos[1] = 77;
    }
    // The umpire beside him, on the mound's slope.
    UmpireFigure& umpire = MATCH_state.umpires[1];
    umpire.word = 1;
    umpire.pos[0] = rubber[0] + 40;
    umpire.pos[1] = 0;
    umpire.pos[2] = rubber[2];
    const int32_t slope = MOUND_Height(umpire.pos);
    ASSERT_GT(slope, 0);
    umpire.pos[1] = 55;
    frame();
    // The pose the frame drew each figure in stands on the mound's top: the pitcher's, and
    // the umpire's (the drawn figures' gathering lifts umpires too).
    EXPECT_EQ(active.figure.lastPosition[1], top) << "the pitcher is drawn on the mound";
    EXPECT_EQ(umpire.figure.lastPosition[1], slope);
    EXPECT_NE(idle.figure.lastPosition[1], top) << "an inactive player is not drawn";
    // The height is the match's own word: the frame gives it back as it found it, so the
    // match never reads what a drawn frame left.
    EXPECT_EQ(active.pos[1], 77);
    EXPECT_EQ(idle.pos[1], 77);
    EXPECT_EQ(umpire.pos[1], 55);
}

namespace {
int cinematicEnds = 0;
void countCinematicEnd() { ++cinematicEnds; }
}  // namespace

// A running cinematic notes only frames whose view moved; no frame runs a cinematic's end,
// which runs at its stop.
TEST_F(SceneFrame, ACinematicNotesOnlyFramesWhoseViewMoved) {
    start(RENDERCLASS_VOODOO);
    CINE_Reset();
    CINE_Request.onEnd = countCinematicEnd;
    cinematicEnds = 0;
    frame();
    CAMERA_State.live.pos[0] += 10;
    frame();
    EXPECT_EQ(cinematicEnds, 0);

    MATCH_state.cinematic = 1;
    CINE_State.drawn = 0;
    frame();  // still
    EXPECT_EQ(CINE_State.drawn, 0);
    CAMERA_State.live.pos[0] += 10;
    frame();
    EXPECT_EQ(CINE_State.drawn, 1);
    EXPECT_EQ(cinematicEnds, 0);
    CINE_Reset();
}

// The outline is ten lines over the frame: only while a human side awaits the pitch with
// nothing over the field.
TEST_F(SceneFrame, StrikeZoneOutlineOnlyWhileAHumanSideAwaitsThePitch) {
    struct Case {
        const char* what;
        void (*change)();
        int lines;
    } cases[] = {
        {"waiting for the pitch", [] {}, 10},
        {"state 8", [] { MATCH_state.flowState = 8; }, 10},
        {"state 34", [] { MATCH_state.flowState = 34; }, 10},
        {"state 35", [] { MATCH_state.flowState = 35; }, 10},
        {"state 7", [] { MATCH_state.flowState = 7; }, 0},
        {"switched off", [] { MATCH_StrikeZoneMark.shown = 0; }, 0},
        {"the computer bats", [] { MATCH_state.battingSide = 1; }, 0},
        {"a named camera", [] { CAMERA_State.currentId = 3; }, 0},
        {"a replay", [] { MATCH_state.replayShown = 1; }, 0},
        {"the controls help", [] { CTRLHELP_OverlayShown = OVERLAY_CONTROLSHELP; }, 0},
        {"the mouse aims the pitch", [] { AIM_SetState(AIM_PITCH_AIM); }, 0},
    };
    for (const Case& c : cases) {
        start(RENDERCLASS_VOODOO);
        MATCH_StrikeZoneMark = {1, {0, 0, 0}};
        MATCH_state.battingSide = 0;
        for (uint8_t& side : MATCH_state.padSides) side = 0;  // every pad plays for the home side
        MATCH_state.flowState = 6;
        c.change();
        display.mark();
        SCENE_RenderFrame();
        EXPECT_EQ(static_cast<int>(display.named(recording::LINE).size()), c.lines) << c.what;
        CAMERA_State.currentId = 0;
        CTRLHELP_OverlayShown = 0;
        AIM_SetState(AIM_IDLE);
    }
    MATCH_StrikeZoneMark = {};
}

// The shadow pass asks for the chase radar; the frame draws its four chevrons over the scene
// unless the fielding camera has turned to a reverse view that keeps the ball in sight. The
// request is used up either way.
TEST_F(SceneFrame, TheChaseRadarIsLeftOutWhileAReverseCameraIsUsed) {
    struct Case {
        uint8_t reverseUsed;
        size_t chevrons;
    };
    for (const Case& c : {Case{0, 4}, Case{1, 0}}) {
        start(RENDERCLASS_VOODOO);
        MatchState& m = MATCH_state;
        m.flowState = 12;  // the ball in play
        m.chaser = 1;
        m.actors[0].pos[0] = 300;
        m.actors[0].pos[2] = 900;
        m.ball.landingPoint[0] = 400;
        m.ball.landingPoint[2] = 1000;
        MATCH_ReverseCameraUsed = c.reverseUsed;
        SCENE_ChaseRadarRequested = 1;
        display.mark();
        SCENE_RenderFrame();
        size_t chevrons = 0;
        for (const recdisplay::Call& t : display.named(recording::TRI))
            if (!t.vertices.empty() && t.vertices[0].z == -32000.0f) ++chevrons;
        EXPECT_EQ(chevrons, c.chevrons) << int(c.reverseUsed);
        EXPECT_EQ(SCENE_ChaseRadarRequested, 0) << int(c.reverseUsed);
    }
    MATCH_ReverseCameraUsed = 0;
}
