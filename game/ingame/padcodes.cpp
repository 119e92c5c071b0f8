/*
 * Recognises button sequences entered while the four layer buttons are held, and carries out the
 * actions they stand for. On each check, every pad's held buttons are matched against all codes in
 * parallel, with one progress word per code and one timer per pad. A finished code puts its id in
 * MATCH_state.forcedOutcome, which carryOut then acts on and clears, or leaves set for ids it does
 * not handle.
 */
#include "game/ingame/padcodes.h"

#include "game/broadcast/camera.h"
#include "game/broadcast/pbpquery.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/sfx.h"
#include "game/broadcast/speech.h"
#include "game/ingame/pad.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/render/scenedetail.h"
#include "game/render/stadium.h"

// Steps use the buttons outside the layer; 76 and the last steps of 78 and 79 are chords.
const ButtonCodeEntry PAD_ButtonCodeTable[PAD_CODE_COUNT + 1] = {
    {2, {0x0001, 0x0002, 0x0001, 0x0002, 0x0004, 0x0008, 0x0004, 0x0008, PAD_CODE_END, 0}},
    {3, {0x0002, 0x0001, 0x0002, 0x0001, 0x0008, 0x0004, 0x0008, 0x0004, PAD_CODE_END, 0}},
    {23, {0x0010, 0x0010, 0x0020, 0x0001, PAD_CODE_END, 0, 0, 0, 0, 0}},
    {24, {0x0010, 0x0010, 0x0020, 0x0002, PAD_CODE_END, 0, 0, 0, 0, 0}},
    {25, {0x0010, 0x0010, 0x0020, 0x0004, PAD_CODE_END, 0, 0, 0, 0, 0}},
    {26, {0x0010, 0x0010, 0x0020, 0x0008, PAD_CODE_END, 0, 0, 0, 0, 0}},
    {27, {0x0020, 0x0020, 0x0010, 0x0001, PAD_CODE_END, 0, 0, 0, 0, 0}},
    {32, {0x0040, 0x0080, 0x0040, 0x0080, PAD_CODE_END, 0, 0, 0, 0, 0}},
    {76, {0x0003, 0x000C, 0x0003, 0x000C, 0x0030, 0x0030, PAD_CODE_END, 0, 0, 0}},
    {78, {0x1000, 0x2000, 0x4000, 0x8000, 0x1000, 0x0005, PAD_CODE_END, 0, 0, 0}},
    {79, {0x8000, 0x4000, 0x2000, 0x1000, 0x0009, 0x0006, 0x0009, 0x0006, PAD_CODE_END, 0}},
    {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

uint32_t PAD_WideScreenWord = 0;

namespace {

constexpr int32_t kPads = 8;
// The top bit of a progress word means the step was pressed and its release is awaited; the low
// bits are the step index. 0x80000002 is the third step still held down, and letting go makes it
// 3.
constexpr uint32_t kWaiting = 0x80000000u;

// Twelve words a pad: one per code and a spare. Kept from match to match.
uint32_t progress[kPads][PAD_CODE_COUNT + 1];
// Zero means no code of the pad is under way; a running timer is shared by all its codes, so a
// step matched in any of them renews it for the rest.
uint32_t stepTimer[kPads];

void forget(int32_t pad) {
    stepTimer[pad] = 0;
    for (uint32_t& p : progress[pad]) p = 0;
}

// False when the lock word ended the whole check for this tick.
bool advance(int32_t pad, int32_t code, uint16_t rest) {
    uint32_t& p = progress[pad][code];
    if (!(p & kWaiting)) {
        // Keeps the table lookup inside the ten masks whatever the progress word holds.
        const uint32_t step = p < uint32_t(PAD_CODE_MASKS) ? p : uint32_t(PAD_CODE_MASKS - 1);
        const uint16_t m = PAD_ButtonCodeTable[code].masks[step];
        // The end marker is met on the check after the last release, so the layer must stay held
        // for one more tick.
        if (m == PAD_CODE_END) {
            p = 0;
            // Progress is already cleared, so the code must be entered again. The false return
            // also skips the remaining pads and carryOut for this tick.
            if (SETTINGS_block.buttonCodeState) return false;
            int32_t& pending = MATCH_state.forcedOutcome;
            const int32_t id = int32_t(PAD_ButtonCodeTable[code].action);
            // Entering a code whose id is still pending cancels it. This matters for 2, 3, 32 and
            // 76, which carryOut does not clear.
            pending = pending == id ? 0 : id;
            SFX_Command(100, -1, -1);
        } else if (m == rest) {
            stepTimer[pad] = PAD_CODE_STEP_TICKS;
            p |= kWaiting;
        } else if (rest & ~m) {
            p = 0;
        }
        return true;
    }
    // All non-layer buttons must be up before the next step counts, which is how 0x0010 twice in a
    // row is told from one long press.
    if (rest == 0) {
        stepTimer[pad] = PAD_CODE_STEP_TICKS;
        p = (p & ~kWaiting) + 1;
    }
    return true;
}

void sayTimeOfDay() {
    const StadiumRecord* s = STADIUM_Current;
    if (s && (s->packed & (3u << 26))) return;
    SPEECH_SetPriority(24);
    // Only whether the wind speed passes the limit is handed on, as 1 or 0.
    PBP_SayTimeOfDayLine(MATCH_state.windSpeed > 1225627 ? 1 : 0, SETTINGS_block.lightingCode);
}

void sayStadiumLine() {
    const int32_t stadium = MATCH_state.stadium;
    const int32_t n = PBP_PickStadiumLine(stadium);
    if (n < 0) return;
    SPEECH_SetPriority(25);
    PBP_SayStadiumLine(int16_t(stadium), int16_t(n));
}

void flipWideScreen() {
    PAD_WideScreenWord ^= 1;
    if (PAD_WideScreenWord)
        CAMERA_SetWideProjection();
    else
        CAMERA_SetNormalProjection();
}

// Ids 2 and 3 wait for the match logic; 32 and 76 only sound; others are not codes.
void carryOut() {
    int32_t& pending = MATCH_state.forcedOutcome;
    switch (pending) {
    case 23:
        SPEECH_SetPriority(24);
        PBP_SayStadiumConditions(int16_t(MATCH_state.stadium), int16_t(SETTINGS_block.weatherChoice));
        break;
    case 24: sayTimeOfDay(); break;
    case 25: SPEECH_SetPriority(24); break;
    case 26:
        SPEECH_SetPriority(24);
        PBP_SayFillerLine();
        break;
    case 27: sayStadiumLine(); break;
    case 78: SCENE_Detail.chaseArrow = SCENE_Detail.chaseArrow ? 0 : 1; break;
    case 79: flipWideScreen(); break;
    // Returns without clearing, so an id not listed here stays pending.
    default: return;
    }
    pending = 0;
}

}  // namespace

int32_t PAD_ButtonCodeSteps(int32_t i) {
    if (i < 0 || i >= PAD_CODE_COUNT) return 0;
    int32_t n = 0;
    while (n < PAD_CODE_MASKS && PAD_ButtonCodeTable[i].masks[n] != PAD_CODE_END) ++n;
    return n;
}

uint32_t PAD_ButtonCodeProgress(int32_t pad, int32_t i) {
    // Accepts an index equal to PAD_CODE_COUNT as well, which is the spare word.
    return pad >= 0 && pad < kPads && i >= 0 && i <= PAD_CODE_COUNT ? progress[pad][i] : 0;
}

uint32_t PAD_ButtonCodeTimer(int32_t pad) { return pad >= 0 && pad < kPads ? stepTimer[pad] : 0; }

void PAD_CheckButtonCodes() {
    if (MATCH_state.networkGame) return;
    for (int32_t pad = 0; pad < kPads; ++pad) {
        const uint16_t held = MATCH_state.pads[pad].held;
        // A timer of 1 counts as expired and falls through to forget, so it never counts down to 0
        // here. Set to 60 by a step, it wipes the pad's progress on the 60th check after that
        // unless renewed. Letting go of any layer button wipes it at once.
        if ((held & PAD_CODE_LAYER) == PAD_CODE_LAYER && stepTimer[pad] != 1) {
            if (stepTimer[pad] > 0) --stepTimer[pad];
            const uint16_t rest = uint16_t(held & ~PAD_CODE_LAYER);
            for (int32_t code = 0; code < PAD_CODE_COUNT; ++code)
                if (!advance(pad, code, rest)) return;
        } else if (stepTimer[pad] != 0) {
            forget(pad);
        }
    }
    if (MATCH_state.forcedOutcome != 0) carryOut();
}
