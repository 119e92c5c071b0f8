// The batter's animation states and reactions: stance, bunt, swing, take, relax, stepping out,
// the strikeout and the pitches that pass or hit him.
#include "game/ingame/hud.h"
#include "game/match/animevent.h"
#include "game/match/bat.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/render/anim.h"

namespace {

// Each batting style has four animations of the stance bank: stance, after the pitch, relax and
// step out; three look-backs follow the styles.
constexpr int32_t kStanceBank = 0x2000;
constexpr int32_t kStyles = 27;
// Style s owns the ids 0x2000 + 4s to 0x2000 + 4s + 3, so the 27 styles fill 108 ids and the
// look-backs begin at 0x206C.
constexpr int32_t kLookBack = kStanceBank + 4 * kStyles;
enum : int32_t { kStance = 0, kAfterPitch = 1, kRelax = 2, kStepOut = 3 };

constexpr int32_t kBuntSquare = 9, kBuntHold = 11, kBuntPull = 10;
constexpr int32_t kFollowNormal = 5, kFollowPower = 0;
constexpr int32_t kWideReaction = 31, kTakeReaction = 32;
constexpr int32_t kBrushLow = 22, kBrushHigh[2] = {21, 20};
// Actors store a swing timer entry plus one, so the bunt's entry 6 goes into swingTimer as 7.
constexpr int32_t kBuntEntry = 6;
constexpr uint32_t kPitchReleasedBit = 1u << 3;
constexpr uint32_t kSwingEndHold = 0x800;

MatchState& M() { return MATCH_state; }
PlayerActor* batter() { return MATCH_Actor(M(), M().batter); }
// The mask wraps the sum into 0..1023, so a negative or large stance angle still gives a facing in
// range.
int32_t facing() { return (M().stanceAngle + 128) & 1023; }
// The remainder keeps a style past 26 inside the bank: style 30 counts as 3, and its relax
// animation is 0x2000 + 12 + 2 = 0x200E.
int32_t style_anim(int32_t which) { return kStanceBank + 4 * (M().batStyle % kStyles) + which; }

// Starts an animation at the batter's current facing. A caller that needs a follow-up sets its end
// callback after this call, and passes loop = false so that the animation can come to an end.
void play(PlayerActor* a, int32_t id, bool loop = true) {
    ANIM_Play(&a->figure, id, facing(), 0);
    if (!loop) a->figure.flags &= ~ANIMF_LOOP;
}

void reset_swing() {
    MatchState& m = M();
    m.swingKind = 0;
    m.swingTicks = 0;
    m.swingActive = 0;
}

// Three strikes alone are not enough: without the strikeout flag, bit 3 of his animation events
// must be set as well.
bool strikeout_due(const PlayerActor* a) {
    const MatchState& m = M();
    return m.strikeout || (m.strikes >= 3 && (a->animEvents & kPitchReleasedBit));
}

}  // namespace

// End of the swing animation. A strikeout takes precedence; otherwise the follow-through plays
// once and its end leads through BAT_RelaxEnded to the relax state.
void BAT_SwingEnded(FigureAnim* fig) {
    MatchState& m = M();
    PlayerActor* a = MATCH_Actor(m, fig->playerOwner);
    if (!a) return;
    // A batter who hit the ball has left these states, so a late callback must not pull him back
    // into them.
    if (a->action & BAT_CONTACT) return;
    if (strikeout_due(a)) {
        BAT_SetAnimState(16);
        return;
    }
    play(a, m.swingKind == BAT_POWER ? kFollowPower : kFollowNormal, false);
    a->action = BAT_SWING_DONE;
    ANIM_SetEndCallback(fig, BAT_RelaxEnded, 0);
}

void BAT_RelaxEnded(FigureAnim* fig) {
    // BAT_SetAnimState acts on the current batter, not on the figure that ended, so an earlier
    // batter's callback would otherwise move the new one.
    if (MATCH_Actor(M(), fig->playerOwner) == batter()) BAT_SetAnimState(9);
}

void BAT_SquaredEnded(FigureAnim* fig) {
    PlayerActor* a = MATCH_Actor(M(), fig->playerOwner);
    if (!a || (a->action & BAT_CONTACT)) return;
    // With the ball dead in the catcher's hands the bunt is pulled back at once instead of held.
    // The last test keeps two empty handles from matching each other.
    const bool dead = !M().ball.live && M().holder == M().catcher && M().holder;
    BAT_SetAnimState(dead ? 3 : 2);
}

void BAT_PullBackEnded(FigureAnim* fig) {
    PlayerActor* a = MATCH_Actor(M(), fig->playerOwner);
    if (a && !(a->action & BAT_CONTACT)) BAT_SetAnimState(9);
}

void BAT_TakeEnded(FigureAnim* fig) {
    MatchState& m = M();
    PlayerActor* a = MATCH_Actor(m, fig->playerOwner);
    if (!a) return;
    const bool fresh = m.strikes == 0 && m.balls == 0;
    // A look back happens at most once an at-bat and not in a contest: certain at a 0-0 count,
    // otherwise about 40 percent (13107 of 32768). If he does not look back he steps out.
    const bool look = (fresh || MATCH_Rand15() < 13107) && !(a->flags2 & BAT_LOOKED_BACK) && !m.contest;
    if (look) {
        play(a, kLookBack + MATCH_Rand15() % 3, false);
        a->flags2 |= BAT_LOOKED_BACK;
        a->action = BAT_LOOKING_BACK;
    } else {
        BAT_SetAnimState(13);
    }
}

void BAT_SetRelaxCallback(PlayerActor* a) { ANIM_SetEndCallback(&a->figure, BAT_RelaxEnded, 0); }

// Moves the current batter to the state an event asks for; an unlisted event does nothing. The
// action word is assigned, not combined, so a new state drops the bits of the old one, BAT_CONTACT
// included.
void BAT_SetAnimState(int32_t event) {
    MatchState& m = M();
    PlayerActor* a = batter();
    if (!a) return;
    FigureAnim* fig = &a->figure;
    switch (event) {
    case 0:
        if (a->action & (BAT_SQUARED | BAT_HOLDING_BUNT | BAT_PULLING_BACK)) return;
        a->action = BAT_IN_STANCE;
        m.batPose = 1;
        play(a, style_anim(kStance));
        return;
    case 1:
        play(a, kBuntSquare, false);
        // The lock makes event 7 refuse to start the take while he squares; events 2 and 3 lift it
        // before they play their own animation.
        fig->flags |= ANIMF_LOCKED;
        a->action = BAT_SQUARED;
        a->swingTimer = kBuntEntry + 1;
        ANIM_SetEndCallback(fig, BAT_SquaredEnded, 0);
        return;
    case 2:
        fig->flags &= ~ANIMF_LOCKED;
        play(a, kBuntHold, false);
        a->action = BAT_HOLDING_BUNT;
        return;
    case 3:
        // He can pull back only from a finished squaring or from the hold, so a squaring still in
        // motion is not cut short.
        if (!((a->action & BAT_SQUARED) && (fig->flags & ANIMF_ENDED)) && !(a->action & BAT_HOLDING_BUNT))
            return;
        fig->flags &= ~ANIMF_LOCKED;
        play(a, kBuntPull, false);
        a->action = BAT_PULLING_BACK;
        m.swingKind = 0;
        m.swingActive = 0;
        ANIM_SetEndCallback(fig, BAT_PullBackEnded, 0);
        return;
    case 4: {
        // The height comes first because both the timer entry and the fallback animation depend on
        // it. Without a table, power swings use ids 1 to 3 and the others 6 to 8.
        m.swingHeight = static_cast<uint8_t>(BAT_PickSwingHeight());
        const int32_t entry = BAT_SwingTimerEntry(m.swingKind, m.swingHeight);
        const SwingTimer* t = BAT_GetSwingTimer(entry);
        play(a, t ? t->anim : (m.swingKind == BAT_POWER ? 1 + m.swingHeight : 6 + m.swingHeight), false);
        a->swingTimer = static_cast<uint32_t>(entry + 1);
        a->action = BAT_SWINGING;
        fig->flags |= ANIMF_BAT;
        ANIM_SetEndCallback(fig, BAT_SwingEnded, 0);
        return;
    }
    case 5:
        a->action = BAT_SWING_DONE;
        ANIM_SetEndCallback(fig, BAT_SwingEnded, 0);
        return;
    case 7:
        // A take already running is not restarted, and neither a held swing end nor a locked bunt
        // is interrupted.
        if (a->action & (BAT_TAKING | kSwingEndHold) || (fig->flags & ANIMF_LOCKED)) return;
        a->action = BAT_TAKING;
        play(a, style_anim(kAfterPitch), false);
        ANIM_SetEndCallback(fig, BAT_TakeEnded, 0);
        return;
    case 9:
        play(a, style_anim(kRelax), false);
        // The relax state clears the swing but leaves the action bits as they were.
        reset_swing();
        return;
    case 13:
        play(a, style_anim(kStepOut), false);
        a->action = BAT_STEPPED_OUT;
        m.batPose = 1;
        reset_swing();
        return;
    case 16: {
        const bool normal = m.swingKind == BAT_NORMAL;
        // A normal swing draws one of five reactions from 0x9000, anything else one of six from
        // 0x3000.
        const int32_t id = normal ? 0x9000 + MATCH_Rand15() % 5 : 0x3000 + MATCH_Rand15() % 6;
        play(a, id, false);
        a->action = BAT_STRUCK_OUT;
        // The reaction's end is what retires him.
        ANIM_SetEndCallback(fig, PLAY_BatterOutDone, 0);
        return;
    }
    default: return;
    }
}

void BAT_ReactToPitch() {
    MatchState& m = M();
    PlayerActor* a = batter();
    if (!a || m.swingActive || (a->action & (BAT_REACT_WIDE | BAT_REACTING))) return;
    const bool outside = m.pitchZone > 8;
    ANIM_Play(&a->figure, outside ? kWideReaction : kTakeReaction, 1024, 0);
    a->action = outside ? BAT_REACT_WIDE : BAT_REACTING;
}

void BAT_ReactToInsidePitch() {
    MatchState& m = M();
    PlayerActor* a = batter();
    if (!a) return;
    const int32_t h = BAT_BallHeightAtPlate(), top = m.zoneWords[0], bottom = m.zoneWords[1];
    const bool left = m.batterSide == 1;
    if (m.hitByPitch == 2) {
        const int32_t id = h <= top ? kBrushLow : kBrushHigh[MATCH_Rand15() & 1];
        play(a, id, false);
        a->action = BAT_REACTING;
        return;
    }
    // Low, middle and high hits use different reactions. With top 40 and bottom 20 the first limit
    // is 30 - 4 = 26, so height 24 is low, 35 middle and 45 high.
    int32_t id = h <= (top + bottom) / 2 - 4 ? (left ? 15 : 16)
                 : h <= top                  ? (left ? 12 : 13)
                                             : (left ? 18 : 17);
    // About 30 percent of the time (9830 of 32768) one reaction per batting side replaces the
    // choice by height.
    if (MATCH_Rand15() < 9830) id = left ? 14 : 19;
    play(a, id, false);
    a->action = BAT_HIT_BY_PITCH;
    a->target = 1;
    // The walk to first starts when the reaction ends.
    ANIM_SetEndCallback(&a->figure, PLAY_BatterToFirstDone, 0);
}

void BAT_StepOut() { BAT_SetAnimState(13); }

void BAT_StrikeThree() {
    const PlayerActor* a = batter();
    // A second call must not redraw the reaction and arm its end callback again.
    if (!a || (a->action & BAT_STRUCK_OUT)) return;
    // A batter still in his swing reacts when it ends (BAT_SwingEnded).
    if ((a->action & (BAT_SWINGING | kSwingEndHold)) && a->figure.callback) return;
    BAT_SetAnimState(16);
}

// Meant to be polled. A finished swing or reaction first starts the take and still answers 0;
// later calls wait for the take or look-back to end, and stepping out then gives 1.
int BAT_AfterPitch() {
    const PlayerActor* a = batter();
    if (!a) return 1;
    if (a->action & (BAT_REACT_WIDE | BAT_REACTING | BAT_SWINGING | BAT_SWING_DONE)) {
        if (!(a->figure.flags & ANIMF_ENDED)) return 0;
        BAT_SetAnimState(7);
        return 0;
    }
    return (a->action & (BAT_TAKING | BAT_LOOKING_BACK)) && !(a->figure.flags & ANIMF_ENDED) ? 0 : 1;
}
