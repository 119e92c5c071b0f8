// The mouse interface's per-tick input step, its states along the game flow and the
// pitching states of the fielding side.
#include "game/ingame/aim.h"
#include "game/ingame/aimstate.h"
#include "game/ingame/hud.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/menu.h"
#include "game/match/bat.h"
#include "game/match/fielder.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "tolm/pc/screensize.h"

namespace {

constexpr int32_t kPitcherCard = 5, kFieldingStrategy = 6;
constexpr uint8_t kNoPitchChosen = 12;

AimState& S() { return AIM_state; }
MatchState& M() { return MATCH_state; }
bool left() { return (S().mouseButtons & 1) != 0; }
bool right() { return (S().mouseButtons & 2) != 0; }
bool overScorePanel() { return (S().activity & AIMA_SCORE_PANEL) != 0; }
// The game flow's calls below pass through this gate, so they change nothing during a replay, a
// contest or while the mouse is inactive.
bool usable() { return (S().activity & AIMA_ACTIVE) && !AIMS_InReplay() && !M().contest; }

// The argument is the state stored for the way back, so the same menu serves the pitcher card and
// the aiming states.
void openPickoff(int32_t back) {
    AIMS_SetReturn(back);
    AIM_SetState(AIM_PICKOFF);
    AIM_OpenThrowMenu(1);
}

// A pitcher of 0 is ruled out first, or an empty holder would match an empty pitcher.
bool pitcherHoldsBall() { return M().pitcher != 0 && M().holder == M().pitcher; }

// The rectangle is x, y, width, height, with the far edges outside: x 10 and width 20 cover 10 to
// 29.
bool insideRect(const int32_t* r) {
    return S().cursorX >= r[0] && S().cursorX < r[0] + r[2] && S().cursorY >= r[1] &&
           S().cursorY < r[1] + r[3];
}

}  // namespace

// Pause count, release mask and the count of ignored ticks after a menu opens: true when
// the tick is over.
bool AIMS_SettleButtons() {
    AimState& s = S();
    // A pause comes before everything else, so the outputs that asked for it are not replaced by a
    // new step during those ticks.
    if (AIMS_Pause() > 0) {
        AIMS_SetPause(AIMS_Pause() - 1);
        return true;
    }
    // The cursor is shown again by default; the fielding states hide it later in the same tick.
    s.state &= ~AIMS_CURSOR_HIDDEN;
    // Hot spots still run while a masked button stays down, but the side's own step does not, and
    // the ignore count goes on falling.
    if (s.mouseButtons & static_cast<int32_t>(s.releaseMask)) {
        if (AIMS_Ignore() > 0) AIMS_SetIgnore(AIMS_Ignore() - 1);
        AIM_ProcessHotspots();
        return true;
    }
    // Reached once the masked buttons are up; from here a new press counts.
    s.releaseMask = 0;
    // Ticks still to be ignored send neutral outputs, so nothing from before the menu opened
    // carries on.
    if (AIMS_Ignore() > 0) {
        AIMS_SetIgnore(AIMS_Ignore() - 1);
        AIMS_SetOutputs(0, AIM_NO_DIRECTION);
        return true;
    }
    return false;
}

namespace {

void contestStep() {
    AimState& s = S();
    s.anchor = {s.cursorX, s.cursorY};
    // The state is derived afresh from the flow on each tick before it is used.
    AIM_EnterContestState();
    if (AIM_GetState() == AIM_CONTEST_SWING) {
        // An answer of 2 from the hot spots suppresses the box movement for this tick.
        if (AIM_ProcessHotspots() != 2) AIM_BatterBoxStep();
    } else if (AIM_GetState() == AIM_CONTEST_RESULT) {
        // The full-screen click has to be added before the hot spots are processed, so that this
        // tick can already answer it.
        AIM_AddScreenClick();
        AIM_ProcessHotspots();
    } else {
        AIM_ProcessHotspots();
    }
}

void battingStep() {
    AimState& s = S();
    s.anchor = {s.cursorX, s.cursorY};
    const int32_t r = AIM_ProcessHotspots();
    // This overrides the states below, so nothing more happens in them once the flow is at 5 or
    // less, or at 20.
    if (M().flowState <= 5 || M().flowState == 20) AIM_SetState(AIM_IDLE);
    switch (AIM_GetState()) {
    case AIM_BAT_READY:
        if (r == 0) AIM_BatterBoxStep();
        break;
    case AIM_BAT_PITCHED:
        if (r == 2) AIM_SetState(AIM_BAT_SWUNG);
        break;
    case AIM_BAT_OUTCOME:
        // The half-second wait starts only when the buttons are up, so a button still down from
        // the swing cannot run on into the panel.
        if (s.mouseButtons == 0) {
            AIM_SetState(AIM_BAT_WAIT);
            s.timer = M().tickCounter + AIMS_TicksPerSecond() / 2;
        }
        break;
    case AIM_BAT_WAIT:
        // The comparison is with a tick number, so a timer set to the present opens the panel on
        // the next pass.
        if (M().tickCounter >= s.timer) {
            AIM_SetState(AIM_BAT_PANEL);
            AIM_LayoutBattingPanel();
        }
        break;
    default: break;
    }
}

}  // namespace

void AIM_ReadInput() {
    AimState& s = S();
    // Cursor and activity flags are refreshed before the branches, which depend on them.
    AIM_BeginFrame();
    AIM_UpdateCursor();
    AIM_UpdateActivity();
    s.eventPending = 0;
    // The order is a priority: an open menu beats a replay, and both beat the inactive case. The
    // pause and ignore counts stand still during them, because AIMS_SettleButtons counts down only
    // when it is reached.
    if (MENU_IsOpen()) {
        AIM_MenuStep();
    } else if (AIMS_InReplay()) {
        AIM_ReplayStep();
    } else if (!(s.activity & AIMA_ACTIVE)) {
        AIMS_SetOutputs(0, AIM_NO_DIRECTION);
    } else if (!AIMS_SettleButtons()) {
        if (M().contest)
            contestStep();
        else if (AIM_OnBattingSide())
            battingStep();
        else
            AIM_FieldingStep();
    }
    // The outputs are published on each path, including ticks that ended early.
    AIMS_Publish();
}

void AIM_UpdateForPlayState(int) {
    AimState& s = S();
    const MatchState& m = M();
    // With the mouse inactive the stored throw, snap and flags are wiped, so none of them acts
    // when it becomes active again.
    if (!(s.activity & AIMA_ACTIVE)) {
        AIM_SetState(AIM_IDLE);
        s.popupButtons = 0;
        s.popupDirection = AIM_NO_DIRECTION;
        s.popupItem = -1;
        AIM_ReleaseSnap();
        s.activity &= ~(AIMA_NEAR | AIMA_REACHED);
        return;
    }
    const int32_t st = AIM_GetState();
    if (AIM_OnBattingSide()) {
        // Batting states are numbered from 50, fielding ones from 1 to 49. A state that already
        // fits the side is kept, so this call cannot interrupt it.
        if (st >= 50) return;
        if (m.flowState == 6) {
            AIM_LayoutBattingPanel();
            AIM_SetState(AIM_BAT_READY);
        } else if (m.flowState == 8 || m.flowState == 19) {
            AIM_SetState(AIM_BAT_WAIT);
            // A timer equal to the current tick skips the wait that follows an outcome.
            s.timer = m.tickCounter;
        } else {
            AIM_SetState(AIM_IDLE);
        }
        return;
    }
    if (!AIM_OnFieldingSide() || (st >= 1 && st <= 49)) return;
    // A recentring request from before would park the pointer in the new state.
    s.state &= ~AIMS_RECENTRE;
    s.popupItem = -1;
    if (m.flowState != 6) {
        AIM_SetState(AIMS_ActiveFielder() ? AIM_FIELD_BALL : AIM_FIELD_WAIT);
        return;
    }
    // Clearing the flag makes AIM_PITCH_WAIT wait for a newly drawn grid and not use old
    // rectangles.
    s.activity &= ~AIMA_GRID_DRAWN;
    const bool chosen = HUD_IsWidgetShown(kPitcherCard) && m.pitchType != kNoPitchChosen;
    AIM_SetState(chosen ? AIM_PITCH_CARD : AIM_PITCH_WAIT);
}

void AIM_EnterPitchState() {
    if (!usable()) return;
    if (AIM_OnBattingSide()) {
        AIM_SetState(AIM_BAT_READY);
        AIM_LayoutBattingPanel();
    } else if (AIM_OnFieldingSide()) {
        AIM_SetState(AIM_PITCH_CARD);
        // Releasing the hold moves the pointer to the anchor, so the new position must be set
        // after it.
        AIM_ReleaseHold();
        AIM_ReleaseSnap();
        // The pointer goes to the middle of the top edge, one and a half text lines plus a scaled
        // margin down: with a line height of 20 and a scale of 1 that is 30 + 8 = 38.
        const GRAPH_SCREENSIZE z = GRAPH_screensize();
        AIM_SetCursor(z.width / 2,
                      3 * HUD_Metrics.lineHeight / 2 + static_cast<int32_t>(8.0f * HUD_Metrics.yScale));
    }
}

void AIM_PitchAimLocked() {
    if (usable() && AIM_OnBattingSide()) AIM_SetState(AIM_BAT_PITCHED);
}

void AIM_AfterPitchAim() {
    if (!usable()) return;
    if (AIM_OnBattingSide()) AIM_SetState(AIM_IDLE);
    // This state lasts one pass: AIMS_PitchStep turns it into idle.
    if (AIM_OnFieldingSide()) AIM_SetState(AIM_AFTER_PITCH);
}

void AIM_PitchResultState() {
    if (usable() && AIM_OnBattingSide()) AIM_SetState(AIM_BAT_OUTCOME);
}

void AIM_EnterContestState() {
    const uint8_t f = M().flowState;
    // Flow states 33 to 35 swing, 41 shows the result, and the rest are idle.
    AIM_SetState(f >= 33 && f <= 35 ? AIM_CONTEST_SWING : f == 41 ? AIM_CONTEST_RESULT : AIM_IDLE);
}

// While one of the three fails, AIM_PITCH_AIM stays put and opens neither the grid nor the
// pick-off menu.
int AIM_PitcherMayThrow() { return BAT_IsBatterSet() && PITCH_ReadyTimeReached() && FIELDER_AllInPosition(); }

// The fielding side's pitching states (game-flow state 6); r is the hot-spot step's answer.
void AIMS_PitchStep(int32_t r) {
    AimState& s = S();
    switch (AIM_GetState()) {
    case AIM_PITCH_CARD:
        s.activity &= ~AIMA_GRID_DRAWN;
        // The card has closed with a pitch chosen, so aiming can begin; a card closed without one
        // keeps this state.
        if (!HUD_IsWidgetShown(kPitcherCard) && M().pitchType != kNoPitchChosen) {
            AIM_SetState(AIM_PITCH_WAIT);
        } else if (!overScorePanel() && r != 2 && !HUD_IsWidgetShown(kFieldingStrategy) &&
                   pitcherHoldsBall() && right()) {
            openPickoff(AIM_PITCH_CARD);
        }
        break;
    case AIM_PITCH_WAIT:
        // The left button that picked the pitch must be up, and the grid drawn, because
        // AIM_DrawPitchGrid fills in the rectangle used on the next line.
        if (!left() && !overScorePanel() && (s.activity & AIMA_GRID_DRAWN)) {
            AIM_SetCursor(s.gridInner[0] + s.gridInner[2] / 2, s.gridInner[1] + s.gridInner[3] / 2);
            AIM_SetState(AIM_PITCH_AIM);
        }
        break;
    case AIM_PITCH_AIM:
        if (HUD_IsWidgetShown(kFieldingStrategy) || !AIM_PitcherMayThrow()) break;
        if (right())
            openPickoff(AIM_PICKOFF_LEAVE);
        else if (insideRect(s.gridOuter))
            AIM_SetState(AIM_PITCH_ON_GRID);
        break;
    case AIM_PITCH_ON_GRID:
        if (!overScorePanel() && right()) openPickoff(AIM_PICKOFF_LEAVE);
        break;
    // Two states split a press of 0x2000 and its release over separate steps; in one step the zero
    // would overwrite the press.
    case AIM_PICKOFF_LEAVE:
        AIMS_SetOutputs(0x2000, AIM_NO_DIRECTION);
        AIM_SetState(AIM_PICKOFF_LEAVE2);
        break;
    case AIM_PICKOFF_LEAVE2:
        AIMS_SetOutputs(0, AIM_NO_DIRECTION);
        AIM_SetState(AIM_PITCH_CARD);
        break;
    case AIM_AFTER_PITCH: AIM_SetState(AIM_IDLE); break;
    default: break;
    }
}
