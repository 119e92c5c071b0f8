/*
 * Chooses the camera definition that shapes the broadcast view, from the match state, the replay
 * and requests for named cameras. CAMERA_UpdateViewMode turns the state of the play into a mode,
 * CAMERA_SetMode stores it, and CAMERA_Update advances time through CAMERA_UpdateMode, where a
 * named camera normally takes precedence over the mode's own one. The chosen definition goes to
 * CAMERA_ApplyDef, while the free replay camera builds a view from held keys and passes it to
 * CAMERA_SetLiveView. The functions share CAMERA_State, and match facts arrive through hooks that
 * may be unset. CAMERA_Init must come before the per-frame calls, since it runs the loader and
 * resets the stored indices.
 */
#include "game/broadcast/camera.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/broadcast/director.h"
#include "game/broadcast/replay.h"
#include "game/ingame/menu.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "tolm/cmn/maths.h"

CameraState CAMERA_State = {};

// The position in this table is the camera id, so the order matters: CAMERA_RequestThrowView, for
// one, reaches ids 9 to 11 and 13 to 15 by adding a side to a base number. Entry 0 is the empty
// name because id 0 stands for no named camera.
const char* const CAMERA_Names[CAMERA_NAMED] = {
    "",
    "Pick1st",
    "pickoff1stb",
    "Pick2nd",
    "Pick3rd",
    "Close1st",
    "close1stSS2nd",
    "close1stbunt",
    "Close2nd",
    "outfieldright",
    "outfieldcenter",
    "outfieldleft",
    "Close3rd",
    "throw3left",
    "throw3center",
    "throw3right",
    "closehomeleft",
    "CloseHome",
    "Strikeout B",
    "Strikeout",
    "Homerun",
    "Walk1st",
    "WalkHome",
    "pitchercam",
    "BatterHome",
    "BatterHome2",
    "BatterAway",
    "BatterAway2",
    "DerbyHRLeft",
    "DerbyHRCenter",
    "DerbyHRRight",
    "FaceBatR",
    "FacePit1",
    "FacePit2",
    "FacePit3",
    "FaceBatL",
    "FaceFld1",
    "FaceBat3",
    "BallCam",
    "FirstBlood1",
    "FirstBlood2",
    "FirstBlood3",
    "TrackHRCam1",
    "Foul3rdBase",
    "Foul1stBase",
    "FoulDeepRight",
    "FoulDeepLeft",
    "FoulGrndLeft1",
    "FoulGrndRight1",
    "HRZipPast1L",
    "HRZipPast1R",
    "HRJustShort1R",
    "HRJustShort1L",
    "Home Run02",
    "Home Run03",
    "BlimpCam1",
    "BlimpCam2",
    "BlimpCam3",
    "NewCam77",
    "NewCam78",
    "NewCam79",
    "NewCam80",
    "NewCam81",
    "NewCam85",
    "NewCam86",
    "FielderFocus1",
    "FielderFocus2",
    "FlyingCam",
    "CFLowLookAtWall",
    "CFLowLookAtHome",
    "CFHiLookAtHome",
    "TweenCam1",
    "TweenCam2",
    "FidgetL1",
    "FidgetR1",
    "HomeRun04",
    "PitcherK1",
    "PitcherK2",
    "PitcherK3",
    "BatterKR1",
    "BatterKL1",
    "WSTeamCam",
    "WSTeamCam2",
    "WSPlayerCam",
    "FlyIn31",
    "FlyIn32",
    "FlyIn33",
    "FlyIn41",
    "FlyIn42",
    "FlyIn43",
    "IntroCam2",
    "CatcherPOV",
    "RepBatter",
    "RepBall",
    "Rep1stBase",
    "Rep2ndBase",
    "Rep3rdBase",
    "RepHome",
    "Rep1stRunner",
    "Rep2ndRunner",
    "Rep3rdRunner",
    "RepPitcher",
    "Rep1stBaseman",
    "Rep2ndBaseman",
    "RepShortstop",
    "Rep3rdBaseman",
    "RepLFielder",
    "RepCFielder",
    "RepRFielder",
    "RepCatcher",
    "RepEntireField",
    "RepInfield",
    "RepStrike",
    "NewCam130",
    "NewCam131",
    "NewCam132",
    "IntroCam1",
    "FollowBall",
    "RevLineCam",
    "NewCam136",
    "NewCam137",
    "NewCam138",
    "NewCam139",
    "NewCam140",
    "PlayerCloseUp",
    "RevCatchCam ",
    "RevFldCamCPU",
    "BatterWalkUpR",
    "ArgueFirst",
    "ArgueSecond",
    "ArgueThird",
    "ArgueHome",
    "PitcherCloseUp",
    "BatterWalkUpL",
    "MoundHigh5",
    "MultiHigh5",
    "CasualToss",
    "RevFlyCam",
    "PWalkOff",
    "PWalkOn",
    "RevGndCam",
    "FollowPlyr",
    "FollowBF",
    "PitchSlump",
    "RevFindBall",
    "DogPile2",
    "PitcherP03",
    "WaveToCrowd",
    "StandClap",
    "VictoryPump",
    "OnKnees",
    "Charge",
    "LiftUp",
    "DogPile",
    "FidgetSS",
    "FidgetRF",
    "MiscSS",
    "FirstBaseLine",
    "OnDeck",
    "FollowP",
    "FollowAny",
    "RevBackFly",
    "RevBackLine",
    "RevBackGnd",
    "Home Run01",
    "Home Run02",
    "Home Run03",
};

// Indexed by the result of CAMERA_ClassifyBallZone, 0 to 6, so the two must keep the same order.
const char* const CAMERA_ZoneNames[7] = {"InfieldLocked",    "LeftfieldLocked", "CenterfieldLocked",
                                         "RightfieldLocked", "FoulleftLocked",  "FoulbackLocked",
                                         "FoulrightLocked"};

namespace {

CAMERA_MatchHooks hooks;

// An unset hook reads as 0, so a missing question counts as "no" or as option 0.
int ask(int (*f)()) { return f ? f() : 0; }
void tell(void (*f)(int), int v) {
    if (f) f(v);
}

constexpr int32_t ONE = 65536;
constexpr int32_t FLOW_LIVEPLAY = 19;
// Lowest pitch of the free camera. It lies 19114 below a full turn of 65536, about 105 degrees
// down from level, so the view can tip slightly past straight down.
constexpr int32_t PITCH_FLOOR = 46422;

// The parameters are 64-bit because the squares outgrow 32 bits: a distance of 60000 already
// squares to 3.6 billion. A point exactly at r counts as inside.
bool within(int64_t dx, int64_t dz, int64_t r) { return dx * dx + dz * dz <= r * r; }
int32_t angle16(int32_t y, int32_t x) { return FIXED_atan2_16(y, x) & 0xFFFF; }
int32_t fx(int64_t a, int64_t b) { return static_cast<int32_t>((a * b) >> 16); }

bool inReplay() { return MATCH_state.replayShown != 0; }
int32_t defOrMissing(int32_t n) { return CAMERA_GetDef(n) ? n : -1; }

// A definition that cannot be found leaves the current view untouched for this update.
void applyIfFound(int32_t n, int32_t t) {
    if (CAMERA_GetDef(n)) CAMERA_ApplyDef(n, t);
}

// The ball where the fielding cameras look: its flight target while nobody holds it.
void ballPoint(int32_t* p, bool live) {
    const BallState& b = MATCH_state.ball;
    const int32_t* src = live ? b.pos : b.landingPoint;
    p[0] = src[0], p[1] = src[1], p[2] = src[2];
}

// The previous zone is passed back in so that its borders widen, which stops the camera flickering
// between two zones when the ball runs along a border.
void lockedZoneCamera(int32_t t) {
    CameraState& c = CAMERA_State;
    int32_t p[3];
    ballPoint(p, !(MATCH_state.holder == 0 && MATCH_state.ball.onTheFly));
    c.lockedZone = static_cast<int8_t>(CAMERA_ClassifyBallZone(p[0], p[2], c.lockedZone));
    applyIfFound(CAMERA_FindDef(CAMERA_ZoneNames[c.lockedZone]), t);
}

// Target 20 is the free camera and 0 the camera recorded with the replay frame. Other targets are
// looked up by name: target 1 gives "NewCam109", target 19 gives "NewCam127".
void replayCamera(int32_t t) {
    const int32_t target = CAMERA_State.replayTarget;
    if (target == 20) {
        CAMERA_UpdateUserCam();
        return;
    }
    if (target == 0) {
        applyIfFound(defOrMissing(REPLAY_GetFrameCamera()), t);
        return;
    }
    char name[CAMDEF_NAMESIZE];
    std::snprintf(name, sizeof name, "NewCam%d", static_cast<int>(target + 108));
    applyIfFound(CAMERA_FindDef(name), t);
}

}  // namespace

// The hook table is copied, so the caller's struct need not outlive the call. Null clears the
// hooks, after which ask() answers 0.
void CAMERA_SetMatchHooks(const CAMERA_MatchHooks* h) { hooks = h ? *h : CAMERA_MatchHooks{}; }
const CAMERA_MatchHooks& CAMERA_GetMatchHooks() { return hooks; }

// ---- per match -------------------------------------------------------------------

void CAMERA_InitView(CameraView* view) {
    *view = {};
    // An eighth of a turn, which faces along the diagonal of negative x and positive z, where the
    // field lies. The pitch below is 49152, a quarter turn down, so this view looks straight down
    // from 2400 units.
    view->yaw = 8192;
    view->pitch = 65536 - 16384;
    view->pos[1] = 2400 << 16;
}

void CAMERA_Init() {
    CameraState& c = CAMERA_State;
    c.userView = {};
    c.userView.yaw = 8192;
    c.userView.pitch = 63715;
    c.userView.pos[1] = 1200 << 16;
    c.frozen = 0;
    CAMERA_LoadParams();
    c.blending = 0;
    c.blendFactor = 0;
    c.lockedZone = -1;
    // -1 marks "no definition", because 0 is a valid index.
    c.defInUse = c.blendFrom = c.lastApplied = -1;
    c.workingIndex = -1;
    c.debugRequest = 0;
    c.look[0] = -720, c.look[1] = 0, c.look[2] = 720;
    c.followed = 0;
    c.distance = 1600;
    c.zoom = 60620;
    c.choice = 0;
    // 255 matches neither choice 0 nor choice 1, so the next CAMERA_UpdateViewMode sees a change
    // and sets the mode afresh.
    c.previousChoice = 255;
    c.subPhase = 0;
    c.battingViewFlag = 0;
    c.playPhase = 1;
    c.namedState = c.currentId = c.requestedId = c.delay = 0;
    c.mode = 12;
    c.autoFieldingView = 1;
    // Id 140 is "RevGndCam" in CAMERA_Names. CAMERA_ChooseFieldingDef uses it until
    // CAMERA_SetReverseCamera replaces it.
    c.reverseCamera = 140;
    c.introFlag = 0;
    c.changed = 0;
    // Nothing of the last match's views carries over: its batting-view hold and the actor a
    // cinematic followed.
    c.viewHoldArmed = 0;
    c.viewHoldCount = 0;
    c.cineSubject = 0;
    if (ask(hooks.isDemo)) {
        c.viewSetting[1] = 1;
        c.viewSetting[0] = 0;
    } else {
        // Setting 4 is no view of its own: CAMERA_GetViewSetting replaces it with
        // autoFieldingView, which was set to 1 above.
        c.viewSetting[1] = ask(hooks.isContest) ? 4 : ask(hooks.fieldingViewOption);
        c.viewSetting[0] = ask(hooks.battingViewOption);
    }
    // The projection is given a default only when none was chosen yet, so a wide-screen choice
    // survives from one match to the next. The view built below copies these scales, so this has
    // to come first.
    if (c.aspect[0] == 0) CAMERA_SetNormalProjection();
    CameraView v;
    CAMERA_InitView(&v);
    v.scale[0] = c.aspect[0];
    v.scale[1] = c.aspect[1];
    CAMERA_SetLiveView(&v);
    CAMERA_Path(CAMPATH_CLEAR, 0, 0, nullptr, nullptr);
    c.frozen = 0;
    if (hooks.clearCinematicRequests) hooks.clearCinematicRequests();
}

// A demo goes to mode 0, whose entry starts script 55. A normal game starts script 50 with
// introFlag set, which caps the time steps in CAMERA_Update. A contest goes directly to mode 1.
void CAMERA_StartGameView() {
    CameraState& c = CAMERA_State;
    if (ask(hooks.isDemo)) {
        tell(hooks.setBreakView, 1);
        CAMERA_SetMode(0);
    } else if (!ask(hooks.isContest)) {
        c.introFlag = 1;
        DIRECTOR_StartScript(50);
    } else {
        CAMERA_SetMode(1);
    }
    // One tick, not zero: with zero CAMERA_UpdateSwitch would take over a due request but not
    // apply its camera.
    CAMERA_UpdateSwitch(1);
}

void CAMERA_Shutdown() {
    CameraState& c = CAMERA_State;
    if (c.loaded) CAMERA_FreeDefs();
    c.loaded = 0;
}

// ---- per frame -------------------------------------------------------------------

void CAMERA_Update(int32_t t) {
    // At least one tick, since a step of zero neither counts a request's delay down nor applies a
    // named camera. During the intro the step is also capped at 3, so a long frame of 10 ticks
    // moves the camera by 3.
    t = std::max(t, 1);
    if (CAMERA_State.introFlag) t = std::min(t, 3);
    CAMERA_UpdateMode(t);
}

// Follows the play through the modes. A change to choice 0 gives mode 1, the batting view. A
// change to choice 1 normally gives mode 2, and later calls move on to 3 in live play, 4 after a
// bounce and 5 once the ball is fielded. Modes 6 to 11 are left alone.
void CAMERA_UpdateViewMode() {
    CameraState& c = CAMERA_State;
    if (c.mode >= 7 && c.mode <= 11) {
        // Forgetting the last choice here makes the first call after modes 7 to 11 pick a mode
        // anew, even if the choice itself is the same as before.
        c.previousChoice = 255;
        return;
    }
    if (c.mode == 6) return;
    const MatchState& m = MATCH_state;
    int choice;
    if (inReplay()) {
        choice = 1;
    } else if (ask(hooks.battingViewHold)) {
        choice = 0;
    } else if (ask(hooks.breakView) && !ask(hooks.isContest)) {
        // Recording choice 1 during the break means that a later choice of 0 counts as a change
        // and brings mode 1 back.
        c.choice = c.previousChoice = 1;
        if (c.mode != 0) CAMERA_SetMode(0);
        return;
    } else {
        choice = c.battingViewFlag;
    }
    c.choice = static_cast<uint8_t>(choice);
    if (choice != c.previousChoice) {
        c.previousChoice = static_cast<uint8_t>(choice);
        if (choice == 0) {
            c.subPhase = 0;
            // subPhase was cleared first so that the next play passes through its steps from the
            // beginning.
            CAMERA_SetMode(1);
        } else if (ask(hooks.battingHuman) && !ask(hooks.throwInProgress) &&
                   ask(hooks.fieldingViewOption) == 3) {
            CAMERA_SetMode(1);
        } else {
            int32_t p[3];
            // The zone is classified as the fielding view begins, using the landing point of a
            // ball in flight and otherwise the ball's own position.
            ballPoint(p, m.holder != 0 || !m.ball.onTheFly);
            c.lockedZone = static_cast<int8_t>(CAMERA_ClassifyBallZone(p[0], p[2], c.lockedZone));
            c.subPhase = 1;
            CAMERA_SetMode(ask(hooks.breakView) == 1 ? 0 : 2);
        }
        return;
    }
    if (choice != 1) return;
    if (ask(hooks.ballFielded)) {
        c.subPhase = 4;
        CAMERA_SetMode(5);
    } else if (m.flowState == FLOW_LIVEPLAY) {
        // subPhase keeps the order of the steps: mode 3 comes first even if the ball has already
        // bounced, and mode 4 can follow on a later call at the earliest.
        if (c.subPhase >= 2) {
            if (m.ball.bounces != 0) {
                c.subPhase = 3;
                CAMERA_SetMode(4);
            }
        } else {
            c.subPhase = 2;
            CAMERA_SetMode(3);
        }
    }
}

// Modes above 12 fall back to 1. Setting the current mode again does nothing, so it neither marks
// a change nor restarts script 55.
void CAMERA_SetMode(int32_t m) {
    CameraState& c = CAMERA_State;
    if (m > 12) m = 1;
    if (m == c.mode) return;
    c.mode = m;
    c.changed = 1;
    if (m == 0) DIRECTOR_StartScript(55);
    // An update of zero ticks sets up the new mode's camera at once. CAMERA_UpdateSwitch returns 0
    // for zero ticks, so a named camera does not block it here.
    CAMERA_UpdateMode(0);
}

void CAMERA_UpdateMode(int32_t t) {
    CameraState& c = CAMERA_State;
    // A named camera that was applied ends the update. It is passed over in mode 9, and in a
    // replay whose control mode is not automatic, so that the viewer's own camera stays in charge.
    // Since CAMERA_UpdateSwitch also counts the delay down, a pending request stands still in
    // those cases.
    if (c.mode != 9 && (!inReplay() || REPLAY_GetControlMode() == REPLAY_AUTO) && c.namedState == 3 &&
        CAMERA_UpdateSwitch(t))
        return;
    // This reads the raw setting, because 5 has no single definition for modes 2 to 4: the camera
    // depends on the ball's zone. Mode 5 still goes through the parameter table below.
    if (c.viewSetting[1] == 5 && c.mode >= 2 && c.mode <= 4) {
        lockedZoneCamera(t);
        return;
    }
    // Row 1 belongs to the batting view, and column 1 holds the definition for setting 0, so
    // setting 2 reads column 3. Modes without a branch here leave the view to whoever else sets
    // it.
    if (c.mode == 1)
        applyIfFound(defOrMissing(CAMERA_Param(1, 1 + CAMERA_GetViewSetting(0))), t);
    else if (c.mode >= 2 && c.mode <= 5)
        applyIfFound(CAMERA_ChooseFieldingDef(c.mode, CAMERA_GetViewSetting(1)), t);
    else if (c.mode == 10)
        replayCamera(t);
}

// Gives 0 for the batting view, 2 for other modes from 0 up and 1 for a negative mode.
// CAMERA_SetViewSetting uses it to tell which side's setting is on screen.
int CAMERA_GetModeClass() {
    const int32_t m = CAMERA_State.mode;
    return m == 1 ? 0 : (m < 0 ? 1 : 2);
}

int CAMERA_IsPlainBattingView() { return CAMERA_State.mode == 1 && CAMERA_State.currentId == 0; }

// ---- named cameras -----------------------------------------------------------------

int32_t CAMERA_NamedDef(int32_t id) {
    if (id <= 0 || id >= CAMERA_NAMED) return -1;
    return CAMERA_FindDef(CAMERA_Names[id]);
}

// Asks for a named camera after a delay in ticks; id 0, or one out of range, returns to the mode's
// camera. Nothing happens while the view is frozen. The closing zero-tick switch makes a request
// without delay current at once, though its definition is applied on the next update with time in
// it.
void CAMERA_Request(int32_t id, int32_t delay) {
    CameraState& c = CAMERA_State;
    if (c.frozen) return;
    if (id < 0 || id >= CAMERA_REQUESTABLE) id = 0;
    if (id == c.currentId) return;
    // Repeating the pending id cannot shorten its delay here; CAMERA_RequestIfNew is the way to
    // bring it forward.
    if (c.namedState == 3 && id == c.requestedId && delay < c.delay) return;
    // While a script runs, a named camera already on screen is kept unless the script has a camera
    // set pending or the override hook allows the change.
    if (c.currentId != 0 && DIRECTOR_IsRunning() && !DIRECTOR_CameraSetPending() &&
        !ask(hooks.cameraOverride))
        return;
    c.namedState = 3;
    c.requestedId = id;
    c.delay = delay;
    CAMERA_UpdateSwitch(0);
}

void CAMERA_RequestIfNew(int32_t id, int32_t delay) {
    CameraState& c = CAMERA_State;
    if (id == c.currentId) return;
    if (c.namedState == 3 && id == c.requestedId) {
        if (delay > c.delay) return;
        // The shorter delay is stored before the call because CAMERA_Request turns away a repeat
        // whose delay is below the stored one. With 10 pending, a repeat with 4 stores 4, and the
        // check then compares 4 with 4 and lets it through.
        c.delay = delay;
    }
    CAMERA_Request(id, delay);
}

// Counts the pending delay down, makes a due request current and applies the current named camera.
// Returns 1 when one was applied, which tells CAMERA_UpdateMode to skip its own. With a delay of 5
// and steps of 3, the first call leaves 2 and keeps the old camera, and the second reaches -1 and
// switches.
int CAMERA_UpdateSwitch(int32_t t) {
    CameraState& c = CAMERA_State;
    c.delay -= t;
    if (c.delay <= 0 && c.namedState == 3) {
        if (c.requestedId != c.currentId && ask(hooks.cameraCuts)) c.changed = 1;
        c.currentId = c.requestedId;
        // Clearing namedState lets CAMERA_UpdateMode go straight to the mode's camera until the
        // next request.
        if (c.currentId == 0) c.namedState = 0;
    }
    if (c.currentId < 1 || c.currentId >= CAMERA_REQUESTABLE || t == 0) return 0;
    // A camera set by the script must get through a freeze, so the freeze is lifted for this one
    // application and put back afterwards. The pending state has to be read before it is cleared
    // below.
    const bool refreeze = c.frozen && DIRECTOR_CameraSetPending();
    if (refreeze) c.frozen = 0;
    DIRECTOR_ClearCameraSet();
    const int32_t n = CAMERA_NamedDef(c.currentId);
    if (n < 0) {
        // The freeze must go first, because CAMERA_Request returns at once while it is set.
        c.frozen = 0;
        CAMERA_Request(0, 0);
        return 0;
    }
    CAMERA_ApplyDef(n, t);
    if (refreeze) c.frozen = 1;
    return 1;
}

int CAMERA_IsNamedCameraActive() { return CAMERA_State.currentId != 0; }
int32_t CAMERA_GetCurrentId() { return CAMERA_State.currentId; }

void CAMERA_SetFlag() { CAMERA_State.frozen = 1; }
void CAMERA_ClearFlag() { CAMERA_State.frozen = 0; }
int CAMERA_IsFrozen() { return CAMERA_State.frozen; }

// ---- view settings -----------------------------------------------------------------

void CAMERA_SetViewSetting(int32_t value, int side) {
    CameraState& c = CAMERA_State;
    if (side < 0 || side > 1) return;
    const int cls = CAMERA_GetModeClass();
    // A change is flagged only when the setting belongs to the side now on screen. Altering the
    // batting view during a fielding mode just stores the value.
    if (value != c.viewSetting[side] && ((cls == 0 && side == 0) || (cls == 2 && side == 1))) c.changed = 1;
    c.viewSetting[side] = value;
}

int32_t CAMERA_GetViewSetting(int side) {
    const CameraState& c = CAMERA_State;
    if (side < 0 || side > 1) return 0;
    if (side == 1 && c.viewSetting[1] == 4) return c.autoFieldingView;
    return c.viewSetting[side];
}

int32_t CAMERA_GetRawViewSetting(int side) {
    return side == 0 || side == 1 ? CAMERA_State.viewSetting[side] : 0;
}

int CAMERA_IsReverseAngle() {
    const int32_t m = CAMERA_State.mode;
    if (m == 1) return CAMERA_GetViewSetting(0) == 3;
    return m >= 2 && m <= 5 && CAMERA_GetViewSetting(1) == 3;
}

void CAMERA_SetAutoFieldingView(int32_t v) { CAMERA_State.autoFieldingView = v; }
void CAMERA_SetReverseCamera(int32_t id) { CAMERA_State.reverseCamera = id; }

// ---- fielding cameras --------------------------------------------------------------

int32_t CAMERA_ChooseFieldingDef(int32_t mode, int32_t setting) {
    const MatchState& m = MATCH_state;
    if (setting != 3) {
        int32_t p[3];
        ballPoint(p, m.flowState == FLOW_LIVEPLAY);
        // The offset turns a two-sided range into one comparison: directions from -7168 to 23552
        // land in 0 to 30720, an arc of about 84 degrees either side of 8192. A ball at (-500,
        // 500) has direction 8192 and gives 15360, inside. One at (300, -300) has 40960 and gives
        // 48128, so the camera behind the plate is used.
        const uint32_t dir = static_cast<uint32_t>(FIXED_atan2_16(-p[0], p[2]) + 7168) & 0xFFFF;
        if ((m.hitType == 4 && within(p[0], p[2], 448)) || dir >= 30721) {
            tell(hooks.setReverseCameraUsed, 1);
            return CAMERA_FindDef("BehindPlate");
        }
        return defOrMissing(CAMERA_Param(mode, 1 + setting));
    }
    if (mode != 2) return defOrMissing(CAMERA_Param(mode, 4));
    if (!ask(hooks.battingHuman)) {
        tell(hooks.setReverseCameraUsed, 1);
        return CAMERA_FindDef("RevFldCamCPU");
    }
    if (m.ball.speed < 0x40000 && m.ball.pos[1] < 16) {
        tell(hooks.setReverseCameraUsed, 1);
        return CAMERA_FindDef("RevFindBall");
    }
    return CAMERA_NamedDef(CAMERA_State.reverseCamera);
}

// Returns the zone as an index into CAMERA_ZoneNames: 0 infield, 1 to 3 left, centre and right
// field, 4 to 6 foul left, back and right. The previous zone's borders are moved outwards by the
// switch; -1 applies the plain borders.
int CAMERA_ClassifyBallZone(int32_t x, int32_t z, int previous) {
    int32_t e = 64, zmin = -112, xmax = 112, r = 1176, left = 80, right = 80;
    switch (previous) {
    // For example, the infield radius of 1176 becomes 1208 while the ball is in zone 0 and 1144
    // while it is in the outfield, so a ball must move 64 units past one border before it can
    // cross back over the other.
    case 0: e += 32, xmax += 32, zmin -= 32, r += 32; break;
    case 1: zmin -= 32, r -= 32, left = 85; break;
    case 2: r -= 32, left = right = 75; break;
    case 3: xmax += 32, r -= 32, right = 85; break;
    case 4: e += 32, zmin += 32; break;
    case 5: e -= 32; break;
    case 6: e += 32, xmax -= 32; break;
    default: break;
    }
    // Angles here have 1024 steps to a turn. Adding 128 and masking accepts -128 to 384, half a
    // turn, and e shifts the dividing line back from the origin.
    const bool fair = ((FIXED_atan2(e - x, e + z) + 128) & 1023) < 513;
    if (x <= xmax && z >= zmin) {
        if (!fair) return 5;
        if (within(int64_t(x) + 848, int64_t(z) - 848, r) || within(x, z, 961)) return 0;
        int32_t b = FIXED_atan2(-368 - x, z - 368) & 1023;
        // Angles just below zero arrive as values near 1023. Making them negative puts them with
        // right field instead of beyond left field.
        if (b > 896) b -= 1024;
        // With plain borders, right field lies below 80, centre from 80 to 176 and left above 176.
        // Coming from centre the borders are 75 and 181, so a ball at 78 stays in centre.
        if (b < right) return 3;
        if (b > 256 - left) return 1;
        return 2;
    }
    if (fair) return x > xmax ? 6 : 4;
    return 5;
}

// Chooses a close camera on the base a throw is going to. Options 3 and 5, a missing fielder or no
// throw drop the named camera at once; a throw without a valid base, or whose runner does not need
// the time, drops it after 5 ticks.
void CAMERA_RequestThrowView(uint32_t fielder, uint32_t throwArg) {
    const int option = ask(hooks.fieldingViewOption);
    const PlayerActor* f = MATCH_Actor(MATCH_state, fielder);
    if (option == 3 || option == 5 || !f || throwArg == 0) {
        CAMERA_Request(0, 0);
        return;
    }
    const int base = hooks.throwBase ? hooks.throwBase(throwArg) : 0;
    if (base < 1 || base > 4 || !(hooks.runnerNeedsTime && hooks.runnerNeedsTime(base))) {
        CAMERA_Request(0, 5);
        return;
    }
    const int32_t x = f->pos[0], z = f->pos[2];
    int32_t a = angle16(-x, z);
    // Directions a little past zero on the positive x side wrap to large values and are pulled
    // back to 0, so they fall into the first third.
    if (a > 49152) a = 0;
    const bool deep = x < -1920 || z >= 1921;
    // Thirds of a quarter turn, 16384 / 3 being 5461. A fielder at (-2000, 2000) has angle 8192,
    // so side is 1; he is also deep, so a throw to base 2 asks for id 10 and one to base 3 for id
    // 14.
    const int32_t side = a < 5461 ? 0 : (a < 10922 ? 1 : 2);
    int32_t id;
    switch (base) {
    case 1:
        if (MATCH_state.hitType == 5 || (x >= -719 && z < 720))
            id = 7;
        else
            id = z < 1441 ? 6 : 5;
        break;
    case 2: id = deep ? 9 + side : 8; break;
    case 3: id = deep ? 13 + side : 12; break;
    default: id = (a < 8192 || a >= 49153) ? 17 : 16; break;
    }
    CAMERA_Request(id, 0);
}

void CAMERA_FaceFielder(int32_t n) {
    CameraState& c = CAMERA_State;
    CameraDef* d = CAMERA_SelectDef(CAMERA_FindDef("FaceFld1"));
    if (!d) return;
    MatchState& m = MATCH_state;
    const uint32_t choices[6] = {m.firstBaseman,   m.secondBaseman,  m.thirdBaseman,
                                 m.outfielders[0], m.outfielders[1], m.shortstop};
    // The unsigned conversion keeps the index within 0 to 5 even for a negative n. Entries 0 to 2
    // are the basemen, matching runnerSlot 1 to 3; the other three are accepted without a check,
    // which gives the loop below a way out.
    int k = static_cast<int>(static_cast<uint32_t>(n) % 6);
    // An infielder whose base holds a runner would be hidden behind him.
    while (k < 3 && m.runnerSlot[k + 1] != 0) k = MATCH_Rand15() % 6;
    c.faceFielder = choices[k];
    d->w[CD_SUBJECT] = 23;
    d->w[CD_LOOKA] = 23;
}

// Op 0 puts the working definition, view, path and freeze aside; other values bring them back.
// There is one slot, so a second save before a restore is ignored and the first one stands, and a
// restore without a save does nothing.
void CAMERA_SaveState(int op) {
    CameraState& c = CAMERA_State;
    if (op == 0) {
        if (c.saved) return;
        c.saved = 1;
        c.savedPath = c.pathOn;
        c.pathOn = 0;
        c.savedDef = c.working;
        c.savedIndex = c.workingIndex;
        // The base view is kept, not the live one: CAMERA_SetLiveView expects 16.16 positions and
        // would shift the live view's whole units down a second time.
        c.savedView = c.base;
        c.savedFrozen = c.frozen;
        c.frozen = 0;
        c.forceReload = 1;
        return;
    }
    if (!c.saved) return;
    c.saved = 0;
    if (c.savedFrozen) c.frozen = 1;
    c.working = c.savedDef;
    c.workingIndex = c.savedIndex;
    CAMERA_SetLiveView(&c.savedView);
    c.pathOn = c.savedPath;
    if (!c.savedPath) c.forceReload = 1;
}

void CAMERA_SetCineSubject(uint32_t actor) { CAMERA_State.cineSubject = actor; }

// ---- replay targets ----------------------------------------------------------------

int32_t CAMERA_GetReplayTarget() { return CAMERA_State.replayTarget; }

void CAMERA_SetReplayTarget(int32_t n) {
    CameraState& c = CAMERA_State;
    if (c.mode != 10) CAMERA_SetMode(10);
    c.replayTarget = n;
    if (n == 20) c.changed = 1;
}

void CAMERA_CycleReplayTarget(int op) {
    CameraState& c = CAMERA_State;
    if (c.mode != 10) CAMERA_SetMode(10);
    if (op == 1) {
        // Steps through 0 to 20 and wraps, so 20 is followed by 0.
        c.replayTarget = c.replayTarget >= 20 ? 0 : c.replayTarget + 1;
        if (c.replayTarget == 20) c.changed = 1;
    } else {
        c.replayTarget = op == 2 ? 20 : 0;
    }
}

void CAMERA_ResetReplayTarget() {
    // Starting from -1, the single step below arrives at 0; that call also enters mode 10 if
    // needed.
    CAMERA_State.replayTarget = -1;
    CAMERA_CycleReplayTarget(1);
}

void CAMERA_LeaveReplayMode() {
    // CAMERA_UpdateMode has no camera of its own for mode 12, so the view rests until another mode
    // is set.
    if (CAMERA_State.mode == 10) CAMERA_SetMode(12);
}

// ---- free camera -------------------------------------------------------------------

namespace {

// Returns the actor's number counted from 1, or 0 when nobody is near. The limit starts one above
// 75 squared so that a player exactly 75 units away still counts, the same reach that farFrom
// uses.
uint32_t nearestPlayer(const int32_t* look) {
    uint32_t best = 0;
    int64_t bestD = int64_t(75) * 75 + 1;
    for (int i = 0; i < MATCH_ACTOR_COUNT; ++i) {
        const PlayerActor& a = MATCH_state.actors[i];
        const int64_t dx = int64_t(a.pos[0]) - look[0], dz = int64_t(a.pos[2]) - look[2];
        const int64_t d = dx * dx + dz * dz;
        if (d < bestD) {
            bestD = d;
            best = static_cast<uint32_t>(i + 1);
        }
    }
    return best;
}

bool farFrom(uint32_t actor, const int32_t* look) {
    const PlayerActor* a = MATCH_Actor(MATCH_state, actor);
    return !a || !within(int64_t(a->pos[0]) - look[0], int64_t(a->pos[2]) - look[2], 75);
}

bool crossesWall(const int32_t* from, const int32_t* to) {
    return hooks.wallCrossed && hooks.wallCrossed(from, to);
}

// Moves the look point relative to the yaw. At yaw 8192 a forward step of 80 takes about 56 from x
// and adds about 56 to z. The limits of 80 on x and -80 on z keep it from drifting behind the
// plate.
void moveLook(CameraState& c, uint32_t keys) {
    const int32_t step = keys & CAMKEY_FINE ? 20 : 80;
    const int32_t s = FIXED_sin16(c.userView.yaw & 0xFFFF), co = FIXED_cos16(c.userView.yaw & 0xFFFF);
    int32_t fwd = 0, side = 0;
    if (keys & CAMKEY_FORWARD) fwd += step;
    if (keys & CAMKEY_BACK) fwd -= step;
    if (keys & CAMKEY_LEFT) side += step;
    if (keys & CAMKEY_RIGHT) side -= step;
    if (fwd == 0 && side == 0) return;
    int32_t next[3] = {c.look[0] - fx(s, fwd) - fx(co, side), c.look[1],
                       c.look[2] + fx(co, fwd) - fx(s, side)};
    next[0] = std::min(next[0], 80);
    next[2] = std::max(next[2], -80);
    // A step through the wall is dropped whole, which also leaves the followed player unchanged.
    if (crossesWall(c.look, next)) return;
    std::memcpy(c.look, next, sizeof next);
    c.followed = nearestPlayer(c.look);
}

void turnOrZoom(CameraState& c, uint32_t keys) {
    const bool fine = (keys & CAMKEY_FINE) != 0;
    const int up = (keys & CAMKEY_FORWARD ? 1 : 0) - (keys & CAMKEY_BACK ? 1 : 0);
    const int turn = (keys & CAMKEY_LEFT ? 1 : 0) - (keys & CAMKEY_RIGHT ? 1 : 0);
    if (keys & CAMKEY_ROTATE) {
        const int32_t step = fine ? 128 : 512;
        // Pitch is clamped, not wrapped: 65400 + 512 stops at 65535, just short of level, where
        // wrapping would have to continue from 0. Yaw may go round freely.
        c.userView.pitch = std::clamp((c.userView.pitch & 0xFFFF) + up * step, PITCH_FLOOR, 65535);
        c.userView.yaw = (c.userView.yaw + turn * step) & 0xFFFF;
        return;
    }
    // Up brings the camera closer, between 320 and 2080 units. Zoom is a 16.16 factor from 0.2 to
    // 1.5.
    c.distance = std::clamp(c.distance - up * (fine ? 20 : 80), 320, 2080);
    c.zoom = std::clamp(c.zoom + turn * (fine ? 819 : 3276), 13107, 98304);
}

}  // namespace

// Places the free camera on a sphere around the look point. It runs without keys too, since the
// followed player may have moved. The old view, look point, distance and zoom are kept first so
// that a move into a wall can be undone as a whole.
void CAMERA_UpdateUserCam() {
    CameraState& c = CAMERA_State;
    if (!inReplay() || MENU_IsOpen() || MENU_HiddenInReplayView()) return;
    uint32_t keys = REPLAY_IsCameraControl() ? 0 : MENU_HeldKeys();
    if (keys & (CAMKEY_STOP1 | CAMKEY_STOP2)) keys = 0;
    const CameraView previousView = c.userView;
    int32_t previousLook[3];
    std::memcpy(previousLook, c.look, sizeof previousLook);
    const int32_t previousDistance = c.distance, previousZoom = c.zoom;
    if (const PlayerActor* a = MATCH_Actor(MATCH_state, c.followed)) {
        c.look[0] = a->pos[0];
        c.look[2] = a->pos[2];
    }
    if (!(keys & (CAMKEY_ROTATE | CAMKEY_ZOOM)))
        moveLook(c, keys);
    else
        turnOrZoom(c, keys);
    const int32_t yaw = c.userView.yaw & 0xFFFF, pitch = c.userView.pitch & 0xFFFF;
    const int32_t cp = FIXED_cos16(pitch);
    // The camera sits behind the look point at the chosen distance, raised by 80. With the values
    // from CAMERA_Init, yaw 8192, pitch 63715 (about 10 degrees down), distance 1600 and look
    // point (-720, 0, 720), it stands near (394, 358, -394).
    const int32_t cam[3] = {c.look[0] + fx(fx(FIXED_sin16(yaw), cp), c.distance),
                            fx(FIXED_sin16((65536 - pitch) & 0xFFFF), c.distance) + 80 + c.look[1],
                            c.look[2] - fx(fx(FIXED_cos16(yaw), cp), c.distance)};
    if (crossesWall(c.look, cam) || cam[1] < 80) {
        c.userView = previousView;
        std::memcpy(c.look, previousLook, sizeof previousLook);
        c.distance = previousDistance;
        c.zoom = previousZoom;
        // A followed player who has moved over 75 units from the restored look point is let go,
        // otherwise the next update would jump to him again.
        if (c.followed && farFrom(c.followed, c.look)) c.followed = 0;
    } else {
        // The shift is done unsigned because shifting a negative signed value left is undefined
        // before C++20.
        for (int k = 0; k < 3; ++k)
            c.userView.pos[k] = static_cast<int32_t>(static_cast<uint32_t>(cam[k]) << 16);
    }
    // Taken after the check above, so a rejected move uses the restored zoom.
    c.userView.scale[0] = fx(c.zoom, c.aspect[0]);
    c.userView.scale[1] = fx(c.zoom, c.aspect[1]);
    CAMERA_SetLiveView(&c.userView);
}

// ---- play phases and the view hold -------------------------------------------------

void CAMERA_MarkInPlay() { CAMERA_State.playPhase = 1; }
void CAMERA_MarkPlayOver() { CAMERA_State.playPhase = 2; }

// The count of 1 runs out on the first tick of CAMERA_TickViewHold that finds the hold on and the
// ball in nobody's hands.
void CAMERA_ReleaseViewHoldSoon() {
    CAMERA_State.viewHoldArmed = 1;
    CAMERA_State.viewHoldCount = 1;
}

void CAMERA_TickViewHold() {
    CameraState& c = CAMERA_State;
    if (!c.viewHoldArmed || !ask(hooks.battingViewHold) || MATCH_state.holder != 0) return;
    if (--c.viewHoldCount > 0) return;
    tell(hooks.setBattingViewHold, 0);
    c.viewHoldArmed = 0;
}

// ---- the live view -----------------------------------------------------------------

void CAMERA_SetLiveView(const CameraView* view) {
    CameraState& c = CAMERA_State;
    c.base = *view;
    c.base.yaw &= 0xFFFF;
    c.base.pitch &= 0xFFFF;
    c.live = c.base;
    // The shift rounds towards lower values, so -0.5 becomes -1. The fraction stays in base, which
    // slow moves need.
    for (int k = 0; k < 3; ++k) c.live.pos[k] = c.base.pos[k] >> 16;
}

void CAMERA_ResetLiveView() {
    CameraState& c = CAMERA_State;
    if (ask(hooks.wideScreenOption))
        CAMERA_SetWideProjection();
    else
        CAMERA_SetNormalProjection();
    CameraView v{};
    v.scale[0] = c.aspect[0];
    v.scale[1] = c.aspect[1];
    CAMERA_SetLiveView(&v);
}

// Reduces a 16-bit turn to 1024 steps and measures it from the field's diagonal: yaw 8192 becomes
// 128 - 128 = 0. Results run from -128 to 895.
int32_t CAMERA_YawToHeading(int32_t yaw) { return ((yaw >> 6) & 1023) - 128; }
int32_t CAMERA_GetHeading() { return CAMERA_YawToHeading(CAMERA_State.live.yaw); }
int32_t CAMERA_GetHeadingAndStore() {
    CAMERA_State.heading = CAMERA_GetHeading();
    return CAMERA_State.heading;
}

// Returns 1 and counts a frame when the live view equals the stored one; velocities are not
// compared. A difference, or compare of 0, stores the view and restarts the count.
int CAMERA_CountStillFrames(int compare) {
    CameraState& c = CAMERA_State;
    const CameraView& l = c.live;
    const CameraView& s = c.still;
    const bool same = l.yaw == s.yaw && l.pitch == s.pitch && std::equal(l.pos, l.pos + 3, s.pos) &&
                      l.scale[0] == s.scale[0] && l.scale[1] == s.scale[1];
    if (compare && same) {
        ++c.stillFrames;
        return 1;
    }
    c.still = l;
    c.stillFrames = 0;
    return 0;
}

void CAMERA_UpdateProjectionRatio() {
    CameraState& c = CAMERA_State;
    // Height over width in 16.16; a width of zero yields 1.0 instead of a division by zero.
    c.projectionRatio = c.aspect[0] ? (CAMERA_ASPECT_HEIGHT << 16) / c.aspect[0] : ONE;
}

void CAMERA_SetNormalProjection() {
    CameraState& c = CAMERA_State;
    c.aspect[0] = CAMERA_ASPECT_NORMAL;
    c.aspect[1] = CAMERA_ASPECT_HEIGHT;
    c.wideScreen = 0;
    CAMERA_UpdateProjectionRatio();
}

void CAMERA_SetWideProjection() {
    CameraState& c = CAMERA_State;
    c.aspect[0] = CAMERA_ASPECT_WIDE;
    c.aspect[1] = CAMERA_ASPECT_HEIGHT;
    c.wideScreen = 1;
    CAMERA_UpdateProjectionRatio();
}

void CAMERA_SetWidescreen(int on) {
    if ((on != 0) == (CAMERA_State.wideScreen != 0)) return;
    if (on)
        CAMERA_SetWideProjection();
    else
        CAMERA_SetNormalProjection();
}

const CameraDef* CAMERA_GetCurrentDef() { return CAMERA_GetDef(CAMERA_State.defInUse); }
