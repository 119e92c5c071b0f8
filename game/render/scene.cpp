#include "game/render/scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/broadcast/banner.h"
#include "game/broadcast/camera.h"
#include "game/broadcast/cine.h"
#include "game/ingame/aim.h"
#include "game/ingame/chartpitch.h"
#include "game/ingame/chartspray.h"
#include "game/ingame/ctrlhelp.h"
#include "game/ingame/hud.h"
#include "game/ingame/hudboard.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/menu.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/matchstate.h"
#include "game/match/reversecam.h"
#include "game/netplay/chat.h"
#include "game/render/anim.h"
#include "game/render/ctrlstars.h"
#include "game/render/dirty.h"
#include "game/render/draw2d.h"
#include "game/render/effects.h"
#include "game/render/face.h"
#include "game/render/figures.h"
#include "game/render/fireworks.h"
#include "game/render/ground.h"
#include "game/render/groundmap.h"
#include "game/render/modelmesh.h"
#include "game/render/mound.h"
#include "game/render/moveobj.h"
#include "game/render/polyfx.h"
#include "game/render/scenedetail.h"
#include "game/render/shadow.h"
#include "game/render/sky.h"
#include "game/render/stadium.h"
#include "game/render/stadraw.h"
#include "game/render/stadtex.h"
#include "game/render/view.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/createw.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/pc/cpu.h"
#include "tolm/pc/graph3d.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/screensize.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/vexhal.h"
#include "tolm/pc/viewport.h"

int32_t SCENE_HalfHeight = 0;
int32_t SCENE_FocusPoint[3] = {0, 0, 0};
float SCENE_FrameRate = 0;
float SCENE_FrameTime = 0;
int32_t SCENE_HorizonRow = 0;
float SCENE_BlendFactor = 0;
int32_t SCENE_BlendFixed = 0;
int32_t SCENE_PresentWhole = 1;
ViewRecord SCENE_View{};
ViewRecord SCENE_DrawView{};
ViewRecord SCENE_InverseView{};
int32_t SCENE_BannerClock = 0;

namespace {

constexpr int32_t KEY_F9 = 0x43, KEY_CTRL = 0x1D;
constexpr float TURN = 6.28318530717958647692f / 65536.0f;
constexpr int32_t CONTEST_MODE = 5;

struct FrameState {
    int64_t lastTimer = -1;
    int32_t frames = 0;
    int32_t overlaysHidden = 0;
    int32_t fullDraw = 0;
    // The banner clock's timer reading; unset until the first call after a reset.
    bool bannerArmed = false;
    uint16_t bannerTimer = 0;
    int32_t queuedBanner = -1;
    int32_t rewardBanner = 0;
};
constexpr int32_t REWARD_BANNER = 12;
FrameState frame;

// Runtime transform of the frame: the view's rotation and the eye turned into it.
float runtimeMatrix[9];
float runtimeTranslation[3];

bool software() { return RenderClass.load() == RENDERCLASS_SOFTWARE; }
bool hardware() {
    const int32_t c = RenderClass.load();
    return c != RENDERCLASS_NONE && c != RENDERCLASS_SOFTWARE;
}
bool replayPlays() { return MATCH_state.replayShown != 0; }
bool paused() { return MATCH_state.paused != 0 || MENU_IsOpen(); }
bool helpShown() { return CTRLHELP_OverlayShown == OVERLAY_CONTROLSHELP; }
bool contest() { return SETTINGS_block.gameMode == CONTEST_MODE; }

void setState(int32_t state, intptr_t value) {
    if (VEXHAL_procs.setstate != nullptr) VEXHAL_procs.setstate(state, value);
}

// 1. Frame rate from the timer, never wall time.
void measureFrame() {
    const uint32_t now = TIMER_ticks();
    int32_t d = 0;
    if (frame.lastTimer >= 0) d = static_cast<int32_t>(now - static_cast<uint32_t>(frame.lastTimer));
    frame.lastTimer = now;
    SCENE_FrameRate = d > 0 ? 100.0f / static_cast<float>(d) : 100.0f;
    SCENE_FrameTime = 60.0f / SCENE_FrameRate;
    POLYFX_FrameFactor = SCENE_FrameTime;
    POLYFX_FrameTicks = MATCH_state.frameTicks;
}

// 3. F9 takes a larger mode back to 640 x 480.
void modeEscape() {
    if (!SCENE_IsKeyDown(KEY_F9) || SCENE_IsKeyDown(KEY_CTRL) || MATCH_state.demoMatch) return;
    if (VMODE_Screen.width == 640 || VMODE_Screen.height == 480) return;
    DTEX_flush();
    VMODE_SwitchTo(VMODE_Find640x480());
    HUD_SetScreenSize(VMODE_Screen.width, VMODE_Screen.height);
    SCENE_ReserveTextureSlots();
    SCENE_FullRepaint = 1;
    AIM_BeginFrame();
}

int32_t drawnHeight(int32_t height) { return SCENE_HalfHeight ? height / 2 : height; }

// 7. The views from the camera.
void buildViews(int32_t width, int32_t height) {
    const CameraView& c = CAMERA_State.live;
    const float pitch = static_cast<float>(c.pitch) * TURN, yaw = static_cast<float>(c.yaw) * TURN;
    const float fovX = static_cast<float>(c.scale[0]) * TURN, fovY = static_cast<float>(c.scale[1]) * TURN;
    const auto x = static_cast<float>(c.pos[0]), y = static_cast<float>(c.pos[1]),
               z = static_cast<float>(c.pos[2]);
    VIEW_Build(&SCENE_View, pitch, yaw, 0, x, y, z, width, height, 0, 0, fovX, fovY);
    VIEW_BuildInverse(&SCENE_View, &SCENE_InverseView, pitch, yaw, 0, x, y, z, width, height, 0, 0, fovX,
                      fovY);
    SCENE_DrawView = SCENE_View;
    if (SCENE_HalfHeight)
        VIEW_Build(&SCENE_DrawView, pitch, yaw, 0, x, y, z, width, height / 2, 0, 0, fovX, fovY);
}

void cameraViewport(int32_t width, int32_t height) {
    const CameraView& c = CAMERA_State.live;
    GRAPH_setviewport(0, 0, width, height, 1.0f, 100000.0f, static_cast<float>(c.scale[0]) / 65536.0f,
                      static_cast<float>(c.scale[1]) / 65536.0f);
}

// 8. The runtime's pipeline: the same camera for the stadium's vertices.
void setPipeline(int32_t width, int32_t height) {
    cameraViewport(width, drawnHeight(height));
    VIEW_RuntimeTransform(&SCENE_DrawView, 1.0f, runtimeMatrix, runtimeTranslation);
    GRAPH_setmatrix(runtimeMatrix);
    GRAPH_settranslation(runtimeTranslation);
    GRAPH_setvertexstride(sizeof(VEXHAL_VERTEX));
}

// 10. Day turns to night over the match (hardware modules).
void blendDayNight() {
    const float f = std::min(1.0f, static_cast<float>(int64_t{MATCH_state.tickCounter} * 2 / 3) / 65536.0f);
    SCENE_BlendFactor = f;
    SCENE_BlendFixed = static_cast<int32_t>(f * 64.0f) << 10;
    SCENE_ShadowAngle = (1 - f) * SCENE_ShadowAngleStart + f * SCENE_ShadowAngleEnd;
}

// 11 and 28: players stand on the mound only while the frame draws them (the figures' gathering
// lifts the umpires too). The heights are the match's own words: the frame gives back the ones
// the match left there, so a drawn frame changes nothing the match reads; two plays of one
// match, or two machines of a network match, draw their frames at different moments.
struct HeldHeights {
    int32_t players[MATCH_ACTOR_COUNT];
    int32_t umpires[MATCH_UMPIRES];
};
HeldHeights heldHeights;

void liftPlayers() {
    MatchState& m = MATCH_state;
    for (int32_t i = 0; i < MATCH_ACTOR_COUNT; ++i) heldHeights.players[i] = m.actors[i].pos[1];
    for (int32_t k = 0; k < MATCH_UMPIRES; ++k) heldHeights.umpires[k] = m.umpires[k].pos[1];
    for (PlayerActor& a : m.actors)
        if (a.flags & ACTOR_ACTIVE) a.pos[1] = MOUND_Height(a.pos);
}

void lowerPlayers() {
    MatchState& m = MATCH_state;
    for (int32_t i = 0; i < MATCH_ACTOR_COUNT; ++i) m.actors[i].pos[1] = heldHeights.players[i];
    for (int32_t k = 0; k < MATCH_UMPIRES; ++k) m.umpires[k].pos[1] = heldHeights.umpires[k];
}

void cullAndTransform() {
    const CameraView& c = CAMERA_State.live;
    SCENE_CullStadiumGroups({c.pos[0], c.pos[2], c.yaw, c.scale[0]});
    SCENE_TransformStadium();
}

// Mip-mapping of the stadium's textures by render class.
void mipState(bool clamp) {
    const int32_t cls = RenderClass.load();
    if (cls == RENDERCLASS_VOODOO) {
        setState(STATE_MIPMAP, 1);
    } else if (cls == RENDERCLASS_VOODOO2 || cls == RENDERCLASS_DX6) {
        const bool trilinear = SCENE_DetailOptions()[4] == 2 && (VEXHAL_procs.setstate == nullptr ||
                                                                 VEXHAL_procs.setstate(STATE_MIPMAP, 3) != 0);
        if (!trilinear) setState(STATE_MIPMAP, 1);
        setState(8, 0);
        if (clamp) setState(STATE_TEXTURECLAMP, 1);
    } else {
        setState(STATE_MIPMAP, 0);
    }
}

// The line from the field's origin to the eye crossing a wall makes the near stands see-through.
int seeThrough() {
    const CameraView& c = CAMERA_State.live;
    const int32_t origin[3] = {0, 0, 0};
    return c.pos[0] < c.pos[2] && BALL_LineHitsWall(origin, c.pos) ? 1 : 0;
}

// Without the sky: the average of its two colours.
void clearBackground() {
    uint32_t c = 0xFF000000u;
    for (int k = 0; k < 3; ++k)
        c |= (static_cast<uint32_t>(static_cast<int32_t>((SCENE_Sky.horizon[k] + SCENE_Sky.zenith[k]) / 2)) &
              0xFF)
             << (16 - 8 * k);
    setState(STATE_BACKGROUNDCOLOUR, static_cast<intptr_t>(c));
    if (VEXHAL_procs.clearwindow != nullptr) VEXHAL_procs.clearwindow();
}

// The software ground straight into the locked back page.
void paintGroundMap() {
    if (SCENE_Ground.infield == nullptr || VEXHAL_procs.lockwindow == nullptr ||
        SoftwareModeWindows.display == nullptr)
        return;
    VEXHAL_LOCK* lock = VEXHAL_procs.lockwindow();
    if (lock == nullptr) return;
    WINDOW_set(SoftwareModeWindows.display);
    SCENE_DrawGroundMap(&SCENE_DrawView, CAMERA_State.live);
    WINDOW_unset();
    VEXHAL_procs.unlockwindow(lock);
    // The release leaves the visible page selected; the rest of the frame goes on the back one.
    VEXHAL_procs.window(2);
}

// 18. Background, stadium groups and layers.
void drawBackground() {
    if (SCENE_Detail.sky)
        SCENE_DrawSky(&SCENE_DrawView);
    else
        clearBackground();
    if (SCENE_Detail.groups) {
        if (software()) {
            paintGroundMap();
            SCENE_DrawStadiumGroups();
        } else {
            mipState(false);
            SCENE_DrawStadiumGroups();
            setState(STATE_MIPMAP, 0);
        }
    }
    if (SCENE_Detail.ground) SCENE_DrawGround(&SCENE_DrawView);
    if (SCENE_Detail.layers) {
        mipState(true);
        SCENE_DrawStadiumLayers(seeThrough());
        setState(STATE_MIPMAP, 0);
        if (STADIUM_Objects.effects != nullptr) POLYFX_Animate(STADIUM_Objects.effects);
    }
}

bool effectsPending() {
    const PolyEffects* e = STADIUM_Objects.effects;
    if (e == nullptr) return false;
    for (const PolyEffectSet* set : {&e->scrolls, &e->hits})
        for (const PolyEffectList& list : set->lists)
            if (list.count > 0) return true;
    return e->blinkerCount > 0;
}

// 19. The still background the dirty rectangles are restored from.
void keepStillBackground() {
    WINDOW* scene = SoftwareModeWindows.scene;
    if (scene == nullptr || scene->pixels == nullptr || VEXHAL_procs.lockwindow == nullptr) return;
    if (VEXHAL_procs.flushwindow != nullptr) VEXHAL_procs.flushwindow();
    VEXHAL_LOCK* lock = VEXHAL_procs.lockwindow();
    if (lock == nullptr) return;
    if (lock->pixels != nullptr) {
        const int32_t rows = std::min(lock->height, scene->height);
        const size_t bytes = size_t(std::min(lock->width, scene->width)) * size_t(scene->storagebits / 8);
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(static_cast<uint8_t*>(scene->pixels) + size_t(y) * size_t(scene->pitch),
                        static_cast<const uint8_t*>(lock->pixels) + size_t(y) * size_t(lock->pitch), bytes);
    }
    VEXHAL_procs.unlockwindow(lock);
}

// 5. One more frame of a running cinematic. Its end never waits for a frame: it runs at the
// stop, so the figures it puts back do not follow where the frames fell.
void handOverCinematic() {
    if (contest()) return;
    if (MATCH_state.cinematic != 0) CINE_FrameDrawn();
}

// 22. The mouse's target marker is placed in the view drawn with.
void pickFieldPoint() {
    AIM_SetViewMatrices(&SCENE_DrawView, &SCENE_InverseView);
    AIM_PickFieldPoint();
    AIM_SetViewMatrices(&SCENE_View, &SCENE_InverseView);
}

// 23. The runtime's MMX-class 2D paths stay off while models are drawn.
void drawModels() {
    const uint32_t mmx = CPU_info.mmx, k3d = CPU_info.k3d;
    CPU_info.mmx = CPU_info.k3d = 0;
    if (SCENE_Detail.models) SCENE_DrawModels(&SCENE_DrawView, 0);
    SCENE_DrawEffects(&SCENE_DrawView);
    // The radar stands in for the ball a reverse view loses, unless a reverse camera that
    // keeps the ball in sight was chosen.
    if (SCENE_ChaseRadarRequested) {
        SCENE_ChaseRadarRequested = 0;
        if (!MATCH_ReverseCameraUsed) SCENE_DrawChaseRadar();
    }
    if (SCENE_StrikeZoneWanted()) SCENE_DrawStrikeZone(&SCENE_DrawView);
    CPU_info.mmx = mmx;
    CPU_info.k3d = k3d;
}

// 24. The half-height drawing ends: the rest of the frame is drawn at full size.
void endHalfHeight(int32_t width, int32_t height) {
    if (!SCENE_HalfHeight) return;
    if (VEXHAL_procs.flushwindow != nullptr) VEXHAL_procs.flushwindow();
    SCENE_HalfHeight = 0;
    setState(STATE_VIEWSPLIT, 0);
    if (VEXHAL_procs.clip != nullptr) VEXHAL_procs.clip(0, 0, width, height);
}

void drawCharts() {
    if (CHART_PitchChart.drawMode == CHART_DRAW_OPENING)
        CHART_DrawPitchChartFrame();
    else if (CHART_PitchChart.drawMode == CHART_DRAW_CHART)
        CHART_DrawPitchChart();
    if (CHART_SprayChart.drawMode == CHART_DRAW_OPENING)
        CHART_DimScreen();
    else if (CHART_SprayChart.drawMode == CHART_DRAW_CHART)
        CHART_DrawSprayChart();
}

}  // namespace

// 25. The banner: a waiting one starts once none runs, a running one draws itself.
void SCENE_RunBanner() {
    if (!BANNER_IsRunning()) {
        if (frame.rewardBanner) {
            frame.rewardBanner = 0;
            BANNER_Show(REWARD_BANNER);
        } else if (frame.queuedBanner != -1) {
            BANNER_Show(frame.queuedBanner);
            frame.queuedBanner = -1;
        }
        return;
    }
    SCENE_TickBannerClock();
    // The banner's letters fly in a view of their own.
    const GRAPH_SCREENSIZE screen = GRAPH_screensize();
    GRAPH_setviewport(0, 0, screen.width, screen.height, 1.0f, 10000.0f, 0.0625f, 0.04791259765625f);
    BANNER_Run();
    cameraViewport(screen.width, screen.height);
}

namespace {

// 26 and 27: the 2D layers.
void drawOverlays() {
    if (!MENU_IsOpen()) {
        if (SCENE_Detail.skyEffect) SCENE_DrawFireworks(&SCENE_View);
        if (!frame.overlaysHidden) HUD_DrawWidgets();
        if (helpShown()) CTRLHELP_Draw();
        drawCharts();
    }
    MENU_Draw();
    CHAT_DrawInGame();
    AIM_DrawOverlay();
}

}  // namespace

void SCENE_ResetFrameCounters() {
    frame.frames = 0;
    frame.lastTimer = -1;
    SCENE_FrameRate = 0;
}

void SCENE_ForgetScreen() {
    frame.lastTimer = -1;
    SCENE_HorizonRow = 0;
    CAMERA_State.still = CameraView{};
    CAMERA_State.stillFrames = 0;
    DIRTY_Reset();
}

void SCENE_PoseFigures() {
    for (UmpireFigure& u : MATCH_state.umpires)
        if (u.word != 0) ANIM_ComputePose(&u.figure, u.pos);
    for (FurtherFigure& f : MATCH_state.further)
        if (f.active) ANIM_ComputePose(&f.figure, f.pos);
    for (PlayerActor& a : MATCH_state.actors)
        if (a.flags & ACTOR_ACTIVE) ANIM_ComputePose(&a.figure, a.pos);
    const float rate = SCENE_FrameRate > 0 ? 1.0f / SCENE_FrameRate : 1.0f;
    ANIM_StepAllScripts(static_cast<int32_t>(rate * 65536.0f), 0);
}

void SCENE_RenderFrame() {
    ++frame.frames;
    measureFrame();
    if (VEXHAL_procs.window == nullptr) return;  // no render module: nothing to draw
    // The camera has moved with the match's ticks; the frame draws the view it left.
    MatchState& m = MATCH_state;
    modeEscape();
    const bool moved = CAMERA_CountStillFrames(1) == 0;
    if (SCENE_FullRepaint) {
        CAMERA_State.stillFrames = 0;
        SCENE_FullRepaint = 0;
    }
    if (moved) handOverCinematic();
    SCENE_SelectWindow();
    FACE_UpdateTextures();
    const GRAPH_SCREENSIZE screen = GRAPH_screensize();
    buildViews(screen.width, screen.height);
    setPipeline(screen.width, screen.height);
    AIM_SetViewMatrices(&SCENE_View, &SCENE_InverseView);
    if (hardware()) blendDayNight();
    liftPlayers();
    MODEL_ClearDrawList();
    if (SCENE_Detail.players) SCENE_DrawPlayers(&SCENE_DrawView);
    SCENE_FindHorizonRow(&SCENE_DrawView);
    // The moving parts step with the match's ticks (the ball strikes their meshes), not here.
    const bool moving = STADIUM_HasMovingObjects() != 0;
    const int32_t still = CAMERA_State.stillFrames;
    if (still == 0 || moving) cullAndTransform();
    if (!replayPlays() && !paused()) SCENE_UpdateEffects();
    VEXHAL_procs.window(2);
    frame.fullDraw =
        software() && (BANNER_IsRunning() || SCENE_Detail.skyEffect || moving || effectsPending());
    if (still < 2 || frame.fullDraw)
        drawBackground();
    else if (software())
        DIRTY_CleanPage();
    if (software() && still == 1) keepStillBackground();
    if (m.cinematic == 0) SCENE_DrawControlStars(&SCENE_DrawView);
    SCENE_DrawShadows(&SCENE_DrawView, 0);
    if (!frame.overlaysHidden) pickFieldPoint();
    drawModels();
    endHalfHeight(screen.width, screen.height);
    SCENE_RunBanner();
    drawOverlays();
    lowerPlayers();
    SCENE_PresentWhole = hardware() || still < 1 || frame.fullDraw ? 1 : 0;
    if (hardware()) CAMERA_State.stillFrames = 0;
    SCENE_EndFrame();
    STADIUM_EventWord = 0;
}

void SCENE_EndFrame() {
    if (!software()) {
        if (VEXHAL_procs.flushwindow != nullptr) VEXHAL_procs.flushwindow();
        if (VEXHAL_procs.pageflip != nullptr) VEXHAL_procs.pageflip();
        return;
    }
    SCENE_SetLowResMode();
    if (VEXHAL_procs.flushwindow != nullptr) VEXHAL_procs.flushwindow();
    if (SCENE_PresentWhole) {
        if (VEXHAL_procs.pageflip != nullptr) VEXHAL_procs.pageflip();
        DIRTY_Reset();
    } else {
        DIRTY_Flush();
    }
    if (VEXHAL_procs.sync != nullptr) VEXHAL_procs.sync(0);
}

void SCENE_SelectWindow() {
    if (!software() && VEXHAL_procs.window != nullptr) VEXHAL_procs.window(2);
}

int32_t SCENE_FramesRendered() { return frame.frames; }

void SCENE_AddEffect(int32_t kind, const int32_t position[3], int32_t angle) {
    SCENE_SpawnEffect(kind, position, angle);
}

void SCENE_ShowOverlays() { frame.overlaysHidden = 0; }
void SCENE_HideOverlays() { frame.overlaysHidden = 1; }
int SCENE_OverlaysShown() { return frame.overlaysHidden ? 0 : 1; }
void SCENE_SetCatchWatch(int32_t on) { SCENE_Detail.catchWatch = on; }
void SCENE_SetSkyEffect(int32_t on) { SCENE_Detail.skyEffect = on; }

int SCENE_IsKeyDown(int32_t scan) {
    if (MENU_IsTextEntryActive() || CHAT_IsInGameVisible()) return 0;
    return KEY_isdown(scan) ? 1 : 0;
}

int32_t SCENE_FindHorizonRow(const ViewRecord* view) {
    static const float corners[12] = {1120, 0, -1120, 1120, 0, 6880, -6880, 0, -1120, -6880, 0, 6880};
    int32_t xy[8];
    float depth[4];
    VIEW_ProjectPoints(4, corners, view, xy, depth);
    int32_t row = GRAPH_screensize().height;
    for (int k = 0; k < 4; ++k)
        if (depth[k] > 0 && xy[2 * k + 1] < row) row = xy[2 * k + 1];
    SCENE_HorizonRow = std::max(row, 0);
    return SCENE_HorizonRow;
}

void SCENE_ResetBannerState() {
    BANNER_Reset();
    frame.queuedBanner = -1;
    frame.rewardBanner = 0;
    SCENE_RestartBannerClock();
}

void SCENE_ResetHelpState() { CTRLHELP_State = CtrlHelpState{}; }

void SCENE_RestartBannerClock() {
    SCENE_BannerClock = 0;
    frame.bannerArmed = false;
}

void SCENE_QueueBanner(int32_t id) { frame.queuedBanner = id; }
int32_t SCENE_QueuedBanner() { return frame.queuedBanner; }
void SCENE_RequestRewardBanner() { frame.rewardBanner = 1; }

void SCENE_TickBannerClock() {
    const auto now = static_cast<uint16_t>(TIMER_ticks());
    if (SCENE_BannerClock == 0 && !frame.bannerArmed) {
        frame.bannerTimer = now;
        frame.bannerArmed = true;
        return;
    }
    const int32_t per = software() && contest() ? 2 : 4;
    const int32_t steps = static_cast<uint16_t>(now - frame.bannerTimer) / per;
    SCENE_BannerClock += steps;
    frame.bannerTimer = static_cast<uint16_t>(frame.bannerTimer + steps * per);
}
