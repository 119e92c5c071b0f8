/*
 * Runs the broadcast director's scripts, which choose cameras, automatic replays, slow motion,
 * sound and waits during a match. Starting a script only marks it as started; the next
 * DIRECTOR_ServiceWaits() or DIRECTOR_RunScript() steps it, and execute() carries out commands
 * until one yields. A yield leaves a register wait, an effects countdown or a tick wait for
 * DIRECTOR_ServiceWaits() to finish, or a replay in progress. Reaching the end goes through
 * neutral(), which gives back what scripts hold. Script state lives in the replay buffer when
 * there is one, the remaining state in `local`. DIRECTOR_Init() has to come first.
 */
#include "game/broadcast/director.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "game/broadcast/banner.h"
#include "game/broadcast/camera.h"
#include "game/broadcast/cine.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/pbptrigger.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/replay.h"
#include "game/broadcast/sfx.h"
#include "game/broadcast/speech.h"
#include "game/ingame/aim.h"
#include "game/ingame/ctrlhelp.h"
#include "game/ingame/hud.h"
#include "game/ingame/menu.h"
#include "game/match/derby.h"
#include "game/match/matchstate.h"
#include "game/render/balldraw.h"
#include "game/render/modelmesh.h"
#include "game/shell/debug.h"

// Both are defined in dirbank.cpp and declared here by hand, so a change of signature has to be
// made in both places.
const uint16_t* DIRECTOR_BankWords(uint32_t* count);
const uint8_t* DIRECTOR_OperandCounts();

namespace {

// Slots 0 to 9 hold registers -20 to -11, indexed by n + 20: register -16 is slot 4.
constexpr int REGISTERS = 10;
// Zero cannot mark an unset register, because it is a valid recording clock.
constexpr int32_t EMPTY = -1;
// A script that loops without yielding would hang the match: the run stops after this many.
constexpr int STATEMENT_LIMIT = 4096;

// Apart from `detached`, this state does not move with the replay buffer. `detached` must stay the
// first member, since DIRECTOR_StoreCarried() and DIRECTOR_TakeCarried() copy the bytes that
// follow it as one block.
struct DirectorLocal {
    DirectorState detached;  // stands in while no zone exists
    int32_t registers[REGISTERS];
    int32_t lastCamera;
    int32_t savedMode;  // camera mode before an automatic replay, -1 none
    uint8_t idleShow;
    uint8_t keep;
    uint8_t autoRun, autoRunPrev;
    uint8_t sayOnce[4];
    uint8_t fillerSaid;
    uint8_t sceneLatched;
    uint8_t suspension;  // 0 none, 1 suspended, 2 during its automatic replay
    int32_t suspendedClock;
    int32_t lastLabel;
    int32_t steadyPoint[3];
    int32_t steadyCount;
    int32_t cursor[2];  // the mouse cursor when the idle show began
};
DirectorLocal local{};
ScriptBank bank{};
bool bankLoaded = false;
DIRECTOR_MatchHooks hooks{};

// Looked up on each call, because the state changes address when a replay buffer appears or goes
// away. Don't keep the reference across such a change.
DirectorState& D() { return *DIRECTOR_Current(); }
MatchState& M() { return MATCH_state; }

// The timer thread reads the running flag and the slow motion while the script changes them.
std::atomic_ref<uint8_t> flagsWord() { return std::atomic_ref<uint8_t>(D().flags); }
// A single atomic step, so a bit changed at the same moment through these helpers isn't lost.
void setFlags(uint8_t bits) { flagsWord().fetch_or(bits); }
void clearFlags(uint8_t bits) { flagsWord().fetch_and(static_cast<uint8_t>(~bits)); }
bool hasFlag(uint8_t bit) { return (flagsWord().load() & bit) != 0; }
void setSlowMotion(int32_t v) { std::atomic_ref<uint8_t>(D().slowMotion).store(static_cast<uint8_t>(v)); }

int32_t recordingClock() {
    const ReplayBuffer* b = REPLAY_Buffer();
    return b ? b->clock : 0;
}

// Scripts write -1 for "no camera": `2, N1` arrives here as 0xFFFF and becomes id 0, which
// releases the named camera.
int32_t camId(uint16_t w) { return static_cast<int16_t>(w) == -1 ? 0 : static_cast<int16_t>(w); }
int32_t regPlus(uint16_t r, uint16_t o) {
    return DIRECTOR_GetRegister(static_cast<int16_t>(r)) + static_cast<int16_t>(o);
}
// Compares the low words as signed but returns the full value. An unset register is -1, so with
// offset -80 it gives -81 and loses to a register stamped at 500.
int32_t later(int32_t a, int32_t b) { return static_cast<int16_t>(a) > static_cast<int16_t>(b) ? a : b; }

void freeze() { CAMERA_SetFlag(); }
void unfreeze() { CAMERA_ClearFlag(); }

// Words of the operand expression at pos (operators nest).
uint32_t operandWords(uint32_t pos, int depth = 0) {
    // Running past the bank or nesting too deep counts as one word, which ends the recursion.
    // Otherwise `RND, 300, 400` measures 3 words and `REG, R16` measures 2.
    if (pos >= bank.wordCount || depth > 32) return 1;
    switch (bank.words[pos]) {
    case SCRIPT_DIRECTORREG: return 1 + operandWords(pos + 1, depth + 1);
    case SCRIPT_ADD:
    case SCRIPT_SUB:
    case SCRIPT_RANDOM: {
        const uint32_t x = operandWords(pos + 1, depth + 1);
        return 1 + x + operandWords(pos + 1 + x, depth + 1);
    }
    default: return 1;
    }
}

// Points the script back at the command it just returned, so that it runs again.
void repeatCommand(uint16_t cmd) {
    // Only the position after the command is known, and operands vary in length. So this steps
    // backwards to a word equal to cmd, measures its operands forwards, and accepts it only if
    // they end exactly at the old position. For `17, LOOSE` the first try, two words back, already
    // fits. Running the command again evaluates its operand afresh, which is what lets command 17
    // poll a condition.
    ScriptState& s = D().script;
    const uint32_t after = s.pos;
    const uint32_t operands = cmd < DIRECTOR_COMMANDS ? DIRECTOR_OperandCounts()[cmd] : 0;
    for (uint32_t back = 1 + operands; back <= after && back <= 1 + operands * 33; ++back) {
        const uint32_t at = after - back;
        if (bank.words[at] != cmd) continue;
        uint32_t end = at + 1;
        for (uint32_t i = 0; i < operands; ++i) end += operandWords(end);
        if (end == after) {
            s.pos = at;
            return;
        }
    }
}

// The value must be positive: DIRECTOR_ServiceWaits() resumes a script only from a wait above 0.
// It must also fit 16 signed bits, as the 30000 of command 16 does.
void waitTicks(int32_t n) { D().wait = static_cast<int16_t>(n); }

bool startAuto(int32_t end) {
    // Only the first replay of a script saves the mode. Script 19 plays several in a row, and
    // neutral() must restore the mode from before the first, not one set for a replay.
    if (local.savedMode == -1) local.savedMode = CAMERA_State.mode;
    return REPLAY_StartAuto(end);
}

void neutral() {
    DirectorState& d = D();
    // Undoes whatever a script may have left behind, since a script can end at any point: the
    // effects mute, held speech, the HUD filter, the hidden ball trail, slow motion and the camera
    // path. A new command that holds something needs its release here too.
    local.keep = 0;
    CAMERA_Path(CAMPATH_CLEAR, 0, 0, nullptr, nullptr);
    clearFlags(DIRECTOR_FRUNNING);
    setSlowMotion(0);
    d.awaitedRegister = 0;
    d.effectsCountdown = 0;
    d.wait = 0;
    DIRECTOR_SetSceneFlag(3);
    local.autoRun = 1;
    GAMEAUDIO_AllowEffects();
    SCRIPT_SetIdle(&d.script);
    DIRECTOR_SetCameraMode(0);
    HUD_EndKindFilter();
    SPEECH_ReleaseQueue();
    if (local.savedMode != -1) {
        const int32_t mode = local.savedMode;
        local.savedMode = -1;
        REPLAY_Exit();
        CAMERA_SetMode(mode);
    }
}

// One command; true when the script yields.
bool execute(uint16_t cmd, const uint16_t* op) {
    DirectorState& d = D();
    switch (cmd) {
    case 0:
        unfreeze();
        waitTicks(static_cast<int16_t>(op[0]));
        return true;
    case 1:
        freeze();
        waitTicks(static_cast<int16_t>(op[0]));
        return true;
    case 2: DIRECTOR_SetCamera(camId(op[0])); return false;
    case 3: DIRECTOR_SetCameraMode(camId(op[0])); return false;
    case 4: unfreeze(); return false;
    case 5: freeze(); return false;
    case 6: d.startTime = static_cast<uint16_t>(regPlus(op[0], op[1])); return false;
    case 7:
        d.startTime = static_cast<uint16_t>(later(regPlus(op[0], op[1]), regPlus(op[2], op[3])));
        return false;
    case 8: return startAuto(regPlus(op[0], op[1]));
    case 9: return startAuto(later(regPlus(op[0], op[1]), regPlus(op[2], op[3])));
    case 10: {
        const int32_t n = static_cast<int16_t>(op[0]);
        // Slow motion is stored in one byte. Without the clamp 300 would wrap to 44; with it, 300
        // becomes 255.
        setSlowMotion(n < 0 ? 0 : (n > 255 ? 255 : n));
        return false;
    }
    case 11: DIRECTOR_SetCameraMode(M().batterSide == 1 ? 35 : 31); return false;
    case 12:
        CAMERA_FaceFielder(static_cast<int16_t>(op[0]));
        DIRECTOR_SetCameraMode(36);
        return false;
    case 13: DIRECTOR_SayOnce(1, 0); return false;
    case 14:
        if (M().inning >= 4) DIRECTOR_SayOnce(1, 1);
        return false;
    case 15: d.flags &= static_cast<uint8_t>(~(DIRECTOR_FSTEADYLOCK | DIRECTOR_FSTEADY)); return false;
    case 16:
        // Waits and then repeats itself, so the script never moves past this by itself. Starting
        // another script ends the hold.
        freeze();
        waitTicks(30000);
        repeatCommand(cmd);
        return true;
    case 17:
        // Holds while the operand is nonzero, testing it again after each one-tick wait. `17,
        // LOOSE` therefore keeps the script here until the ball has a holder.
        if (op[0] == 0) return false;
        freeze();
        waitTicks(1);
        repeatCommand(cmd);
        return true;
    case 18: HUD_BeginKindFilter(); return false;
    case 19: HUD_EndKindFilter(); return false;
    case 20: HUD_AllowKind(static_cast<int16_t>(op[0])); return false;
    case 23: PBP_BetweenPitchChatter(); return false;
    case 24: DIRECTOR_SayFillerOnce(); return false;
    case 25: DIRECTOR_SetSceneFlag(3); return false;
    case 26: DIRECTOR_SetSceneFlag(2); return false;
    case 27: GAMEAUDIO_SuppressEffects(); return false;
    case 28: GAMEAUDIO_AllowEffects(); return false;
    case 29: {
        const int32_t r = static_cast<int16_t>(op[0]);
        // A register that is already stamped costs no wait. Otherwise the script yields, and
        // DIRECTOR_ServiceWaits() resumes it once the register is set or falls back to script 1
        // when the timeout runs out.
        if (DIRECTOR_IsRegisterSet(r)) return false;
        d.awaitedRegister = static_cast<int16_t>(r);
        d.timeout = DIRECTOR_WAIT_TIMEOUT;
        return true;
    }
    case 30: SPEECH_HoldQueue(); return false;
    case 31: SPEECH_ReleaseQueue(); return false;
    case 32:
        freeze();
        GAMEAUDIO_SuppressEffects();
        d.effectsCountdown = static_cast<int16_t>(op[0]);
        return true;
    case 33: local.autoRun = 0; return false;
    case 34:
        CAMERA_Path(CAMPATH_ADD, static_cast<int16_t>(op[0]), static_cast<int16_t>(op[1]), nullptr, nullptr);
        return false;
    case 35: CAMERA_Path(CAMPATH_CLEAR, 0, 0, nullptr, nullptr); return false;
    case 36: CAMERA_SetDefRates(static_cast<int16_t>(op[0]), static_cast<int16_t>(op[1])); return false;
    case 37: local.keep = 1; return false;
    case 38: local.lastCamera = 0; return false;
    case 39: BANNER_Show(static_cast<int16_t>(op[0])); return false;
    case 40: {
        const auto& h = CAMERA_GetMatchHooks();
        if (CAMERA_State.reverseCamera == 137 && h.setReverseCameraUsed) h.setReverseCameraUsed(0);
        return false;
    }
    default: return false;
    }
}

// The interpreter's tests that belong to the match and the director.
int isContest() { return M().contest == 1; }
int isTargetContest() { return M().contest == 1 && DERBY_IsTargetContest(); }
int ballLoose() { return M().holder == 0; }
int batterLeft() { return M().batterSide == 1; }
int stadiumKind() {
    const uint8_t team = M().teams[0];
    return team == 1 || team == 2 || team == 4 || team == 10;
}
int lastCamera() { return DIRECTOR_GetLastCamera(); }
int directorRegister(int n) { return DIRECTOR_GetRegister(n); }

void installScriptHooks() {
    // The order must match the fields of SCRIPT_Hooks. Most of these functions share one
    // signature, so two swapped entries would still compile and merely answer the wrong test.
    static const SCRIPT_Hooks h = {isContest,  stadiumKind,      ballLoose,      batterLeft,
                                   lastCamera, directorRegister, isTargetContest};
    SCRIPT_SetHooks(&h);
}

bool padActivity() {
    if (hooks.padActivity) return hooks.padActivity() != 0;
    // A direction outside 0 to 1023 counts as centred: -1 or 1024 with no button held is no
    // activity.
    for (const PadSlot& p : M().pads)
        if (p.held != 0 || (p.direction >= 0 && p.direction < 1024)) return true;
    return false;
}

void rememberCursor() {
    // This hook and cursorMoved belong together. If only this one is installed, local.cursor is
    // never filled and the built-in comparison below works on old values.
    if (hooks.rememberCursor) return hooks.rememberCursor();
    local.cursor[0] = AIM_GetCursorX();
    local.cursor[1] = AIM_GetCursorY();
}

bool cursorMoved() {
    if (hooks.cursorMoved) return hooks.cursorMoved() != 0;
    return AIM_GetCursorX() != local.cursor[0] || AIM_GetCursorY() != local.cursor[1];
}

bool pitchingHuman() {
    if (hooks.pitchingHuman) return hooks.pitchingHuman() != 0;
    // Sides are 0 and 1, so the xor yields the side that isn't batting.
    const uint8_t side = static_cast<uint8_t>(M().battingSide ^ 1);
    for (uint8_t s : M().padSides)
        if (s == side) return true;
    return false;
}

}  // namespace

// The table is copied, so the caller's need not outlive the call; null brings back the built-in
// behaviour.
void DIRECTOR_SetMatchHooks(const DIRECTOR_MatchHooks* h) { hooks = h ? *h : DIRECTOR_MatchHooks{}; }

DirectorState* DIRECTOR_Current() {
    ReplayBuffer* b = REPLAY_Buffer();
    return b ? &b->director : &local.detached;
}

void DIRECTOR_Reset() {
    DirectorState& d = D();
    d = DirectorState{};
    SCRIPT_SetIdle(&d.script);
    // Taken after the reset above, because without a replay buffer `d` is local.detached itself
    // and its idle script state must survive the wipe.
    const DirectorState detached = local.detached;
    local = DirectorLocal{};
    local.detached = detached;
    // The wipe leaves zeros, which would read as registers stamped at clock 0 and as a saved
    // camera mode 0.
    for (int32_t& r : local.registers) r = EMPTY;
    local.savedMode = -1;
    local.autoRun = local.autoRunPrev = 1;
}

void DIRECTOR_LoadScripts() {
    if (!bankLoaded) {
        uint32_t count = 0;
        const uint16_t* words = DIRECTOR_BankWords(&count);
        SCRIPT_InitBank(&bank, words, count, "AUTOREPLAY", DIRECTOR_OperandCounts(), DIRECTOR_COMMANDS);
        bankLoaded = true;
    }
    installScriptHooks();
}

const ScriptBank* DIRECTOR_Bank() { return bankLoaded ? &bank : nullptr; }

void DIRECTOR_Init() {
    DIRECTOR_Reset();
    DIRECTOR_LoadScripts();
    SCRIPT_Reset(&D().script, &bank);
    DIRECTOR_StartScript(1);
    DIRECTOR_RunScript();
}

void DIRECTOR_StartScript(int32_t label) {
    local.lastLabel = label;
    // The state lives in the replay zone: without one no script runs (and none waits).
    if (!REPLAY_Buffer()) return;
    if (!bankLoaded) DIRECTOR_LoadScripts();
    // Closes the running script through script 1, whose end calls neutral(), so the new one
    // doesn't inherit its camera, replay or muted sound. The test for label 1 stops the recursion,
    // since DIRECTOR_Restart() comes back here with that label.
    if (hasFlag(DIRECTOR_FRUNNING) && label != 1) DIRECTOR_Restart();
    DirectorState& d = D();
    setFlags(DIRECTOR_FRUNNING);
    d.effectsCountdown = 0;
    clearFlags(DIRECTOR_FHOLD1 | DIRECTOR_FHOLD2);
    SCRIPT_Start(&d.script, &bank, label);
    setFlags(DIRECTOR_FSTARTED);
}

void DIRECTOR_StartScriptWithArgs(int32_t label, int32_t a, int32_t b) {
    // Set before the start so that the script finds them: script 33 jumps to label A, and script
    // 34 uses B as slow motion. With b = 64, label 34 begins at slow motion 64. Script 1 may run
    // in between, so it must set neither register.
    SCRIPT_SetRegsAB(&D().script, a, b);
    DIRECTOR_StartScript(label);
}

void DIRECTOR_Restart() {
    DIRECTOR_StartScript(1);
    DIRECTOR_RunScript();
}

void DIRECTOR_RunScript() {
    if (!bankLoaded || !REPLAY_Buffer()) return;
    // Cleared before stepping, otherwise the next DIRECTOR_ServiceWaits() would run the script
    // again without regard to its wait.
    clearFlags(DIRECTOR_FSTARTED);
    uint16_t op[4] = {};
    for (int i = 0; i < STATEMENT_LIMIT; ++i) {
        const uint16_t cmd = SCRIPT_Step(&D().script, &bank, op);
        if (cmd == SCRIPT_END || cmd == SCRIPT_SEPARATOR) {
            neutral();
            return;
        }
        if (execute(cmd, op)) return;
    }
}

void DIRECTOR_ServiceWaits(int32_t ticks) {
    DirectorState& d = D();
    if (!hasFlag(DIRECTOR_FRUNNING)) return;
    if (hasFlag(DIRECTOR_FSTARTED)) DIRECTOR_RunScript();
    // At most one wait is served per call: the awaited register first, then the effects countdown,
    // then plain ticks. Overshoot isn't carried over: a wait of 5 served with 3 ticks drops to 2,
    // then to -1, which is set to 0 and resumes the script.
    if (d.awaitedRegister) {
        if (DIRECTOR_IsRegisterSet(d.awaitedRegister)) {
            d.awaitedRegister = 0;
            DIRECTOR_RunScript();
            return;
        }
        d.timeout = static_cast<int16_t>(d.timeout - ticks);
        if (d.timeout <= 0) {
            APP_DebugPrintf("done wait\n");
            DIRECTOR_StartScript(1);
        }
    } else if (d.effectsCountdown) {
        d.effectsCountdown = static_cast<int16_t>(d.effectsCountdown - ticks);
        if (d.effectsCountdown <= 0) {
            GAMEAUDIO_AllowEffects();
            d.effectsCountdown = 0;
            DIRECTOR_RunScript();
        }
    } else if (d.wait > 0) {
        d.wait = static_cast<int16_t>(d.wait - ticks);
        if (d.wait <= 0) {
            d.wait = 0;
            DIRECTOR_RunScript();
        }
    }
}

void DIRECTOR_Update() {
    MatchState& m = M();
    // The idle show neither starts nor ends while a menu, the controls help or a cinematic is up.
    if (!REPLAY_Buffer() || MENU_IsOpen() || CTRLHELP_OverlayShown == OVERLAY_CONTROLSHELP || m.cinematic)
        return;
    if (m.flowState == 6 && D().awaitedRegister) DIRECTOR_Restart();
    if (!local.idleShow && !local.keep) {
        if (hasFlag(DIRECTOR_FRUNNING) || m.replayShown || m.flowState != 6 || !pitchingHuman()) return;
        // Must come before the show begins, as later updates compare the cursor with this position
        // to detect the player's return.
        rememberCursor();
        // A network game enters the idle state without a script, and below it ignores the cursor
        // and watches only the pads.
        if (!m.networkGame) DIRECTOR_StartScript(2);
        local.idleShow = 1;
        return;
    }
    if (padActivity() || (!m.networkGame && cursorMoved())) {
        DIRECTOR_EndIdleShow();
        return;
    }
    // Once command 37 has set `keep`, a change of flow state no longer ends the show; only player
    // activity does.
    if (local.keep) return;
    if (m.flowState != 6 || !pitchingHuman()) DIRECTOR_EndIdleShow();
}

// The detached state stands in for a missing zone and stays this run's own.
static_assert(offsetof(DirectorLocal, detached) == 0 && sizeof(DirectorLocal) <= DIRECTOR_CARRIED_SIZE);

void DIRECTOR_StoreCarried(uint8_t* out) {
    // The caller must provide DIRECTOR_CARRIED_SIZE bytes. The layout is the active DirectorState,
    // then the rest of `local`, then zeros, so equal states give equal tails.
    std::memset(out, 0, DIRECTOR_CARRIED_SIZE);
    std::memcpy(out, &D(), sizeof(DirectorState));
    DirectorLocal carried = local;
    carried.detached = DirectorState{};
    std::memcpy(out + sizeof(DirectorState),
                reinterpret_cast<const uint8_t*>(&carried) + sizeof(DirectorState),
                sizeof(DirectorLocal) - sizeof(DirectorState));
}

int DIRECTOR_TakeCarried(const uint8_t* in) {
    DirectorState state;
    std::memcpy(&state, in, sizeof state);
    if (!bankLoaded) DIRECTOR_LoadScripts();
    // A position must lie inside the bank or be one of the idle marks from SCRIPT_IDLEPOS upwards.
    // On refusal 0 is returned before any director state is changed.
    if (state.script.pos >= bank.wordCount && state.script.pos < SCRIPT_IDLEPOS) return 0;
    const DirectorState detached = local.detached;
    std::memcpy(reinterpret_cast<uint8_t*>(&local) + sizeof(DirectorState), in + sizeof(DirectorState),
                sizeof(DirectorLocal) - sizeof(DirectorState));
    local.detached = detached;
    D() = state;
    return 1;
}

int32_t DIRECTOR_LastLabel() { return local.lastLabel; }

int DIRECTOR_IsRunning() { return hasFlag(DIRECTOR_FRUNNING) ? 1 : 0; }
int32_t DIRECTOR_SlowMotion() { return std::atomic_ref<uint8_t>(D().slowMotion).load(); }
int DIRECTOR_CameraSetPending() { return hasFlag(DIRECTOR_FCAMERASET) ? 1 : 0; }
void DIRECTOR_ClearCameraSet() { clearFlags(DIRECTOR_FCAMERASET); }

// ---- registers ---------------------------------------------------------------

void DIRECTOR_SetRegister(int32_t n, int32_t op) {
    // An op of 0 clears the whole set and ignores n. Other ops stamp register n, overwriting an
    // earlier stamp.
    if (op == 0) {
        for (int32_t& r : local.registers) r = EMPTY;
    } else if (n >= -20 && n <= -11) {
        local.registers[n + 20] = recordingClock();
    }
}

int32_t DIRECTOR_GetRegister(int32_t n) {
    // An unset register reads as -1, not 0. Register -2 isn't stored but reads the live recording
    // clock, and other numbers give 0.
    if (n >= -20 && n <= -11) return local.registers[n + 20];
    return n == -2 ? recordingClock() : 0;
}

int DIRECTOR_IsRegisterSet(int32_t n) {
    return n >= -20 && n <= -11 && local.registers[n + 20] != EMPTY ? 1 : 0;
}

void DIRECTOR_MarkRegister(int32_t n) {
    // Keeps the first stamp: marking at 500 and again at 520 leaves 500, unlike
    // DIRECTOR_SetRegister().
    if (n >= -20 && n <= -11 && local.registers[n + 20] == EMPTY) local.registers[n + 20] = recordingClock();
}

// ---- cameras -------------------------------------------------------------------

void DIRECTOR_SetCamera(int32_t id) {
    // Raised for id 0 as well, so a release is also reported as a pending change until
    // DIRECTOR_ClearCameraSet().
    setFlags(DIRECTOR_FCAMERASET);
    unfreeze();
    if (id != 0) {
        // A release leaves this value alone, which lets script 46 choose by the camera shown
        // before it.
        local.lastCamera = id;
        CAMERA_Request(id, 0);
        freeze();
    } else if (CAMERA_IsNamedCameraActive()) {
        CAMERA_Request(0, 0);
    }
}

void DIRECTOR_SetCameraMode(int32_t id) {
    if (id != 0)
        setFlags(DIRECTOR_FSTEADYLOCK | DIRECTOR_FSTEADY);
    else
        clearFlags(DIRECTOR_FSTEADYLOCK | DIRECTOR_FSTEADY);
    DIRECTOR_SetCamera(id);
}

int32_t DIRECTOR_GetLastCamera() { return local.lastCamera; }

void DIRECTOR_SteadyFigure(int32_t* p) {
    // Keeps small jitter out of the picture by holding the figure at a stored point. While locked,
    // a largest axis difference under 5 snaps back: with 100 stored, 104 becomes 100, but 105 is
    // kept, stored and drops the lock. While unlocked, differences under 2 are counted, and from a
    // count of 0 the seventh locks again. With no script running, the point simply follows the
    // figure.
    int32_t* q = local.steadyPoint;
    if (!hasFlag(DIRECTOR_FRUNNING)) {
        q[0] = p[0], q[1] = p[1], q[2] = p[2];
        return;
    }
    if (!hasFlag(DIRECTOR_FSTEADY)) return;
    int32_t diff = 0;
    for (int i = 0; i < 3; ++i) {
        const int32_t dd = std::abs(p[i] - q[i]);
        if (dd > diff) diff = dd;
    }
    if (hasFlag(DIRECTOR_FSTEADYLOCK)) {
        if (diff < 5) {
            p[0] = q[0], p[1] = q[1], p[2] = q[2];
        } else {
            q[0] = p[0], q[1] = p[1], q[2] = p[2];
            clearFlags(DIRECTOR_FSTEADYLOCK);
        }
        return;
    }
    if (diff >= 2) {
        local.steadyCount = 0;
    } else if (++local.steadyCount > 6) {
        setFlags(DIRECTOR_FSTEADYLOCK);
    }
}

// ---- auto-run, speech, hold flags --------------------------------------------------

void DIRECTOR_SetAutoRun(int v) { local.autoRun = v ? 1 : 0; }

int DIRECTOR_AutoRunHeld() {
    // Needs auto-run on now and at the previous call, so each call moves the history on. Values 1,
    // 0, 1, 1 after a reset return 1, 0, 0, 1.
    const bool held = local.autoRun && local.autoRunPrev;
    local.autoRunPrev = local.autoRun;
    return held ? 1 : 0;
}

void DIRECTOR_SayOnce(int op, int slot) {
    // Op 0 arms a slot and op 1 uses it up, so a cue is spoken once per arming. Slots 2 and 3 are
    // only disarmed, and a slot above 3 is treated as 3.
    if (slot < 0) return;
    if (slot > 3) slot = 3;
    if (op == 0) {
        local.sayOnce[slot] = 1;
        return;
    }
    if (op != 1 || !local.sayOnce[slot]) return;
    local.sayOnce[slot] = 0;
    if (slot > 1) return;
    SPEECH_SetPriority(32);
    if (slot == 0) {
        const int word = hooks.batterRecordWord ? hooks.batterRecordWord() : 0;
        // Passes on bit 15 alone: a word of 0x8000 gives 1, and a missing hook gives 0.
        PBP_SayDirectorCueBatter((word >> 15) & 1);
    } else {
        PBP_SayDirectorCue();
    }
}

void DIRECTOR_SayFillerOnce() {
    // While music is still playing nothing is marked as said, so a later call can try again.
    if (local.fillerSaid || !SFX_IsMusicDone()) return;
    PBP_SayDirectorFiller();
    local.fillerSaid = 1;
}

void DIRECTOR_SetHoldFlags(int op) {
    switch (op) {
    case 0: setFlags(DIRECTOR_FHOLD1); break;
    case 1: setFlags(DIRECTOR_FHOLD2); break;
    case 2: setFlags(DIRECTOR_FHOLD1 | DIRECTOR_FHOLD2); break;
    case 3: clearFlags(DIRECTOR_FHOLD1 | DIRECTOR_FHOLD2); break;
    default: break;
    }
}

int32_t DIRECTOR_GetState(int op) {
    if (op == 1) return hasFlag(DIRECTOR_FHOLD2) ? 255 : 0;
    return 0;
}

void DIRECTOR_EndIdleShow() {
    // Lowered before the restart, so the show is already over when script 1 runs.
    if (!local.idleShow) return;
    local.idleShow = 0;
    local.keep = 0;
    DIRECTOR_Restart();
}

int DIRECTOR_IsIdleShow() { return local.idleShow; }

void DIRECTOR_SetRegC(int32_t c) { SCRIPT_SetRegC(&D().script, c); }

void DIRECTOR_Suspend(int op) {
    if (op == 0) {
        // Clearing the running flag stops the wait countdowns but keeps the script position and
        // the remaining wait, so a resume carries on where it stopped. A second suspend is
        // ignored, which protects the saved camera and clock.
        if (!hasFlag(DIRECTOR_FRUNNING) || local.suspension) return;
        if (M().replayShown) {
            const ReplayBuffer* b = REPLAY_Buffer();
            local.suspendedClock = b ? b->current.clock : 0;
            REPLAY_Exit();
            local.suspension = 2;
        } else {
            local.suspension = 1;
        }
        CAMERA_SaveState(0);
        clearFlags(DIRECTOR_FRUNNING);
        return;
    }
    if (op != 1 || !local.suspension) return;
    const uint8_t state = local.suspension;
    local.suspension = 0;
    CAMERA_SaveState(1);
    setFlags(DIRECTOR_FRUNNING);
    // State 2 means a replay was cut off; it is started again from the clock remembered at that
    // moment.
    if (state == 2) REPLAY_SetAutoStart(1, 0, local.suspendedClock);
}

void DIRECTOR_SetSceneFlag(int op) {
    switch (op) {
    case 0: SCENE_HideBallTrail(); break;
    case 1:
        if (!local.sceneLatched) SCENE_ShowBallTrail();
        break;
    case 2:
        // While latched, op 1 can't bring the ball trail back; only op 3 releases it, and
        // neutral() issues that when a script ends.
        local.sceneLatched = 1;
        SCENE_HideBallTrail();
        break;
    case 3:
        local.sceneLatched = 0;
        SCENE_ShowBallTrail();
        break;
    case 4:
        SCENE_ResetBallTrail();
        MODEL_ResetBatEffect();
        break;
    default: break;
    }
}

int DIRECTOR_SceneFlagLatched() { return local.sceneLatched; }
