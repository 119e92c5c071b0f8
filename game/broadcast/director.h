#pragma once
// The director: runs the "AUTOREPLAY" script bank that stages cameras, automatic replays and
// commentary gates around the plays. Its state block lies in the replay zone's header (a
// saved replay stores it), so it is laid out byte for byte.
#include <cstddef>
#include <cstdint>

#include "game/broadcast/script.h"

struct DirectorState {
    uint16_t startTime;   // recording clock where the automatic replay starts
    uint16_t framesLeft;  // of the automatic replay being played
    ScriptState script;
    uint8_t slowMotion;       // the clock runs at (256 - s) / 256 while the script runs
    uint8_t flags;            // DIRECTOR_F*
    int16_t awaitedRegister;  // 0 none
    int16_t timeout;
    int16_t wait;
    int16_t effectsCountdown;
    uint8_t spare[2];
};
static_assert(sizeof(DirectorState) == 28);
static_assert(offsetof(DirectorState, script) == 4 && offsetof(DirectorState, slowMotion) == 16);
static_assert(offsetof(DirectorState, flags) == 17 && offsetof(DirectorState, awaitedRegister) == 18);
static_assert(offsetof(DirectorState, timeout) == 20 && offsetof(DirectorState, wait) == 22);
static_assert(offsetof(DirectorState, effectsCountdown) == 24);

enum : uint8_t {
    DIRECTOR_FRUNNING = 1,
    DIRECTOR_FSTARTED = 2,
    DIRECTOR_FCAMERASET = 4,  // a camera the director set is not shown yet
    DIRECTOR_FSTEADYLOCK = 8,
    DIRECTOR_FSTEADY = 16,
    DIRECTOR_FHOLD1 = 32,
    DIRECTOR_FHOLD2 = 64,
};

constexpr int DIRECTOR_COMMANDS = 41;
constexpr int32_t DIRECTOR_WAIT_TIMEOUT = 2000;

// The state in the current zone; without a zone a detached block stands in, so the
// cameras and the clock always read a neutral director.
DirectorState* DIRECTOR_Current();
// Neutral state and data without running a script (tests, a zone made current).
void DIRECTOR_Reset();

void DIRECTOR_Init();
void DIRECTOR_LoadScripts();
const ScriptBank* DIRECTOR_Bank();
void DIRECTOR_StartScript(int32_t label);
void DIRECTOR_StartScriptWithArgs(int32_t label, int32_t a, int32_t b);
void DIRECTOR_Restart();
void DIRECTOR_RunScript();
void DIRECTOR_Update();
// The match loop's service of the waits, once a tick with the tick's game ticks.
void DIRECTOR_ServiceWaits(int32_t ticks);
int32_t DIRECTOR_LastLabel();  // label of the last start, 0 none

// The running script and the director's own state (registers, holds, once-only lines), as a
// held match carries them into another run: DIRECTOR_CARRIED_SIZE bytes. Taking refuses (0,
// nothing changed) a script position outside the bank.
constexpr int32_t DIRECTOR_CARRIED_SIZE = 120;
void DIRECTOR_StoreCarried(uint8_t* out);
int DIRECTOR_TakeCarried(const uint8_t* in);

// Flags the timer thread and the cameras read.
int DIRECTOR_IsRunning();
int32_t DIRECTOR_SlowMotion();
int DIRECTOR_CameraSetPending();
void DIRECTOR_ClearCameraSet();

// Registers -20..-11 hold recording-clock values (-1 empty); -2 reads the clock.
void DIRECTOR_SetRegister(int32_t n, int32_t op);  // op 0 empties all, 1 marks n
int32_t DIRECTOR_GetRegister(int32_t n);
int DIRECTOR_IsRegisterSet(int32_t n);
void DIRECTOR_MarkRegister(int32_t n);

void DIRECTOR_SetCamera(int32_t id);
void DIRECTOR_SetCameraMode(int32_t id);
int32_t DIRECTOR_GetLastCamera();
void DIRECTOR_SetAutoRun(int v);
int DIRECTOR_AutoRunHeld();
void DIRECTOR_SayOnce(int op, int slot);
void DIRECTOR_SayFillerOnce();
void DIRECTOR_SetHoldFlags(int op);
int32_t DIRECTOR_GetState(int op);
void DIRECTOR_EndIdleShow();
int DIRECTOR_IsIdleShow();
void DIRECTOR_SetRegC(int32_t c);
void DIRECTOR_Suspend(int op);
void DIRECTOR_SetSceneFlag(int op);
int DIRECTOR_SceneFlagLatched();
// Steadies a tracked figure's position while the script asks for it.
void DIRECTOR_SteadyFigure(int32_t* position);

// What the director asks of the match; unset entries answer 0.
struct DIRECTOR_MatchHooks {
    int (*pitchingHuman)();  // the pitching side has a human player
    int (*padActivity)();    // any held button or direction on the pads
    int (*cursorMoved)();    // since the idle show began
    void (*rememberCursor)();
    int (*batterLeft)();
    int (*batterRecordWord)();  // bit 15 picks the batter line
    void (*resetReverseCameraUsed)();
};
void DIRECTOR_SetMatchHooks(const DIRECTOR_MatchHooks* hooks);
