#pragma once
// The camera state: which definition drives the view each frame (camera modes, view
// settings, named cameras, throw and zone cameras, replay targets, the free camera) and
// the live view the renderers read.
#include <cstdint>

#include "game/broadcast/camdef.h"

struct CameraPathEntry {
    int32_t def;
    int32_t duration;
};

struct CameraState {
    int32_t stillFrames;  // frames in which the live view did not change
    uint8_t changed;      // the next evaluation treats its definition as newly switched
    uint8_t loaded;
    uint8_t frozen;
    uint8_t forceReload;
    int32_t blendSpeed;
    int32_t debugRequest;
    // Free camera.
    uint32_t followed;  // actor handle, 0 none
    int32_t look[3];
    int32_t distance;
    int32_t zoom;
    int32_t mode;
    int32_t viewSetting[2];  // side 0 batting, side 1 fielding
    int32_t autoFieldingView;
    int32_t reverseCamera;
    int32_t replayTarget;
    int32_t battingViewFlag;
    int32_t playPhase;
    int32_t namedState;  // 0 none, 3 requested or shown
    int32_t currentId, requestedId, delay;
    int32_t defInUse, blendFrom, lastApplied;
    uint8_t blending;
    int8_t lockedZone;               // -1 (255) none
    uint8_t choice, previousChoice;  // 0 batting, 1 fielding, 255 none
    uint8_t subPhase;
    uint8_t introFlag;
    uint8_t pathOn;
    uint8_t pathEvaluating;
    int32_t blendFactor;  // 16.16
    // Working definition and its index.
    CameraDef working;
    int32_t workingIndex;
    // Camera path.
    CameraPathEntry path[CAMDEF_PATHMAX + 1];
    int32_t pathCount, pathElapsed, pathSteps;
    CameraView pathView;
    // Views. base is the camera's own copy of the last view handed out (16.16 positions,
    // what the next evaluation starts from); live is the same view with whole field-unit
    // positions, the one everything outside the camera reads.
    CameraView live, base, userView;
    CameraView still;  // what the still-frame count compares with
    int32_t aspect[2];
    int32_t projectionRatio;  // 16.16
    uint8_t wideScreen;
    uint8_t viewHoldArmed;
    int8_t viewHoldCount;
    int32_t heading;       // stored by CAMERA_GetHeadingAndStore
    uint32_t faceFielder;  // tracked object 23, actor handle
    uint32_t cineSubject;  // tracked object 36, actor handle
    int32_t ownPoint[3];   // tracked object 28
    // Saved aside by CAMERA_SaveState.
    uint8_t saved, savedPath, savedFrozen;
    CameraDef savedDef;
    int32_t savedIndex;
    CameraView savedView;
};
extern CameraState CAMERA_State;

constexpr int CAMERA_NAMED = 167;
constexpr int CAMERA_REQUESTABLE = 164;  // ids 164..166 only serve paths
extern const char* const CAMERA_Names[CAMERA_NAMED];
extern const char* const CAMERA_ZoneNames[7];

constexpr int32_t CAMERA_ASPECT_NORMAL = 5461;
constexpr int32_t CAMERA_ASPECT_WIDE = 6842;
constexpr int32_t CAMERA_ASPECT_HEIGHT = 4262;

// Answers the camera needs from the match and the options; unset entries answer 0 (set
// ones get nothing).
struct CAMERA_MatchHooks {
    int (*isDemo)();
    int (*isContest)();  // home-run contest
    int (*battingViewOption)();
    int (*fieldingViewOption)();
    int (*cameraCuts)();
    int (*wideScreenOption)();
    int (*battingHuman)();
    int (*throwInProgress)();
    int (*ballFielded)();
    int (*breakView)();
    void (*setBreakView)(int value);
    int (*battingViewHold)();
    void (*setBattingViewHold)(int value);
    int (*cameraOverride)();
    void (*setReverseCameraUsed)(int value);
    int (*wallCrossed)(const int32_t* from, const int32_t* to);
    // Base 1..4 at a throw's target, 0 none; whether a runner must still get there.
    int (*throwBase)(uint32_t throwArg);
    int (*runnerNeedsTime)(int base);
    void (*clearCinematicRequests)();
};
void CAMERA_SetMatchHooks(const CAMERA_MatchHooks* hooks);
const CAMERA_MatchHooks& CAMERA_GetMatchHooks();

// Per match.
void CAMERA_Init();
void CAMERA_StartGameView();
void CAMERA_Shutdown();
// Per frame.
void CAMERA_UpdateViewMode();
void CAMERA_Update(int32_t t);
void CAMERA_TickViewHold();

void CAMERA_SetMode(int32_t m);
void CAMERA_UpdateMode(int32_t t);
int CAMERA_GetModeClass();
int CAMERA_IsPlainBattingView();

void CAMERA_Request(int32_t id, int32_t delay);
void CAMERA_RequestIfNew(int32_t id, int32_t delay);
int CAMERA_UpdateSwitch(int32_t t);
int CAMERA_IsNamedCameraActive();
int32_t CAMERA_GetCurrentId();
int32_t CAMERA_NamedDef(int32_t id);  // definition of a named camera, -1 none

void CAMERA_SetFlag();
void CAMERA_ClearFlag();
int CAMERA_IsFrozen();

void CAMERA_SetViewSetting(int32_t value, int side);
int32_t CAMERA_GetViewSetting(int side);
int32_t CAMERA_GetRawViewSetting(int side);
int CAMERA_IsReverseAngle();
void CAMERA_SetAutoFieldingView(int32_t v);
void CAMERA_SetReverseCamera(int32_t id);

void CAMERA_RequestThrowView(uint32_t fielder, uint32_t throwArg);
int32_t CAMERA_ChooseFieldingDef(int32_t mode, int32_t setting);
int CAMERA_ClassifyBallZone(int32_t x, int32_t z, int previous);
void CAMERA_FaceFielder(int32_t n);
void CAMERA_SaveState(int op);
void CAMERA_SetCineSubject(uint32_t actor);

int32_t CAMERA_GetReplayTarget();
void CAMERA_SetReplayTarget(int32_t n);
void CAMERA_CycleReplayTarget(int op);
void CAMERA_ResetReplayTarget();
void CAMERA_LeaveReplayMode();
void CAMERA_UpdateUserCam();

void CAMERA_MarkInPlay();
void CAMERA_MarkPlayOver();
void CAMERA_ReleaseViewHoldSoon();

// Takes one of the camera's own views (16.16 positions) as the base view and hands it
// out as the live view in whole field units.
void CAMERA_SetLiveView(const CameraView* view);
void CAMERA_ResetLiveView();
void CAMERA_InitView(CameraView* view);
int32_t CAMERA_GetHeading();
int32_t CAMERA_GetHeadingAndStore();
int32_t CAMERA_YawToHeading(int32_t yaw);
int CAMERA_CountStillFrames(int compare);
void CAMERA_SetNormalProjection();
void CAMERA_SetWideProjection();
void CAMERA_SetWidescreen(int on);
void CAMERA_UpdateProjectionRatio();
const CameraDef* CAMERA_GetCurrentDef();

// Free-camera keys.
enum : uint32_t {
    CAMKEY_STOP1 = 0x0004,
    CAMKEY_STOP2 = 0x0008,
    CAMKEY_FORWARD = 0x0010,
    CAMKEY_RIGHT = 0x0020,
    CAMKEY_BACK = 0x0040,
    CAMKEY_LEFT = 0x0080,
    CAMKEY_ZOOM = 0x0200,
    CAMKEY_FINE = 0x0400,
    CAMKEY_ROTATE = 0x0800,
};
