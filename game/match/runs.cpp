// Outs, runs and the runners coming to rest at the end of a play.
#include "game/broadcast/director.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/pbptrigger.h"
#include "game/ingame/pad.h"
#include "game/league/gamelog.h"
#include "game/league/stats.h"
#include "game/match/animevent.h"
#include "game/match/bat.h"
#include "game/match/bullpen.h"
#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/runnerutil.h"
#include "game/match/runspeed.h"
#include "game/match/umpire.h"
#include "game/render/anim.h"

namespace {

using namespace runner_util;

// Keeps the count of outs and runs and brings runners to rest, back to their bases or off the
// field. RUNNER_PutOut marks a runner out and starts his exit, while runs stay pending on the
// runner until RUNNER_CountRuns finds that they can no longer be wiped out and passes them to
// RUNNER_ScoreRun. The settling, foul, trot and walk-off routines are meant to be called
// repeatedly: a call gives the orders still needed and reports whether the movement is over. They
// share the runner slots, the out count and the flag words of the runners.
constexpr int32_t kLogRun = 34;
constexpr int32_t kOutMark = -12;          // director register of an out call
constexpr int32_t kFieldRuns = 11;         // batting
constexpr int32_t kFieldRunsAllowed = 49;  // pitching
constexpr int32_t kOutStand = 46;
constexpr int32_t kTagWait = 59;
// In ticks: the pace at which RUNNER_WalkOffOutRunners looks at the runners.
constexpr int32_t kWalkOffPace = 20;
// Innings past this one are left out of the runs by inning, but the total still grows.
constexpr int32_t kLineInnings = 25;
constexpr uint32_t kTagPending = 1u << 25;  // a fielder's tag reach is under way

// A zero handle matches nobody, so an empty slot or an unset batter is never taken for this
// runner.
bool is(const PlayerActor* r, uint32_t handle) { return handle && MATCH_ActorHandle(M(), r) == handle; }
int32_t side_of(const PlayerActor* r) { return has(r, ACTOR_SIDE) ? 1 : 0; }
int32_t roster_slot(const PlayerActor* r) {
    return static_cast<int32_t>((r->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
}

// Height is left out of the comparison.
bool same_point(const int32_t a[3], const FieldPoint& b) { return a[0] == b.x && a[2] == b.z; }

void to_point(PlayerActor* r, const FieldPoint& p, int32_t code) {
    const int32_t to[3] = {p.x, p.y, p.z};
    PLAYER_RouteTo(r, r->pos, to, code);
}

// The batter who struck out, and a batter-runner put out before he reached first, leave by
// their own animations.
bool leaves_by_himself(const PlayerActor* r) {
    if (!is(r, M().runnerSlot[0])) return false;
    return M().strikeout || r->base == 0;
}

// The runner the fielder with a tag under way is tagging.
bool tag_target(const PlayerActor* r) {
    const MatchState& m = M();
    const PlayerActor* holder = MATCH_Actor(MATCH_state, m.holder);
    if (!holder || !(holder->flags & kTagPending)) return false;
    // The bound keeps a holder who is near no base from indexing past the plays by base.
    const int32_t base = FIELDER_BaseNear(holder);
    return base <= 4 && is(r, m.playAtBase[base]);
}

// The walk to the dugout starts from the end of the current animation, so the queued one is
// dropped to keep it from following on. A runner whose base is already the dugout is left alone.
void leave(PlayerActor* r) {
    if (r->base >= ROUTE_DUGOUT) return;
    ROUTE_Stop(r);
    r->figure.queued = ROUTE_NO_ANIM;
    ANIM_SetEndCallback(&r->figure, PLAY_WalkOffDone, 0);
}

void clear_umpire_flags() {
    UmpireFigure* u = MATCH_Umpire(M(), M().plateUmpire);
    if (!u) return;
    // An umpire in the middle of a call finishes it and has his flags cleared by the end callback;
    // otherwise they are cleared at once.
    if (u->figure.callback && !(u->figure.flags & ANIMF_ENDED))
        ANIM_SetEndCallback(&u->figure, PLAY_ClearAnimFlags, 0);
    else
        u->figure.flags = 0;
}

void send_off(PlayerActor* r) {
    // A batter-runner put out on his way to first is left to his own animation.
    if (is(r, M().runnerSlot[0]) && r->base == 0 && r->target == 1) return;
    // A locked runner or one still running gets the out stand first and walks off when it ends.
    // One already standing or bound for the dugout walks straight away.
    if (locked(r))
        RUNNER_LeaveAfterOut(r);
    else if (ROUTE_Done(r) || r->target == ROUTE_DUGOUT)
        FIELDER_WalkToDugout(r);
    else
        RUNNER_LeaveAfterOut(r);
}

// A runner keeps his slot until the slots are refilled after the play. One who crossed the
// plate on this play before it turned foul, and left for the dugout, has a run still pending
// that the foul takes away: he goes back to the base he started from.
bool crossed_on_foul(const PlayerActor* r) {
    const bool left = !active(r) || r->base > 3;
    return left && !out(r) && (r->flags2 & RUNNER2_RUN_PENDING) && !(r->flags2 & RUNNER2_RUN_COUNTED);
}

void take_back(PlayerActor* r, int32_t slot) {
    // A walk-off still waiting for the end of his animation is called off.
    if (r->base == 4) r->figure.callback = 0;
    r->flags2 &= ~RUNNER2_RUN_PENDING;
    r->base = static_cast<uint8_t>(slot);
    r->flags |= ACTOR_ACTIVE;
    // With the old route stopped, RUNNER_ReturnAfterFoul can send him to his base in the same
    // pass.
    ROUTE_Stop(r);
}

bool ball_in_the_air() {
    const BallState& b = M().ball;
    const bool dead = b.outOfPlay || !b.live;
    return (b.onTheFly || b.highBall) && !dead;
}

// A runner still forced can't score yet. The pending and counted flags together let a run through
// once, however often this is asked.
bool may_score(const PlayerActor* r) {
    if (has(r, RUNNER_FORCED) || out(r) || r->base <= 3) return false;
    return (r->flags2 & RUNNER2_RUN_PENDING) && !(r->flags2 & RUNNER2_RUN_COUNTED);
}

}  // namespace

void RUNNER_PutOut(PlayerActor* runner) {
    MatchState& m = M();
    // A runner already out is skipped, so a second call for the same play can't add another out.
    if (!runner || out(runner)) return;
    if (!(runner->flags2 & RUNNER2_CALL_MADE)) {
        UMPIRE_ShowOut(runner);
        UMPIRE_Signal(runner, RUNNER_BallHolderBase(), 0);
    }
    DIRECTOR_MarkRegister(kOutMark);
    runner->flags |= ACTOR_OUT;
    // With no holder at a base, the out is booked at the base he was running to.
    int32_t base = RUNNER_BallHolderBase();
    if (base == FIELD_NO_BASE) base = runner->target;
    if (m.strikeout && is(runner, m.batter)) {
        // A struck-out batter loses any burst left and walks off inactive. He forces nobody, so
        // the forces are lifted only in the other branch.
        runner->burstTicks = 0;
        runner->flags |= ACTOR_RUN_KIND_26 | ACTOR_RUN_KIND_27;
        FIELDER_WalkToDugout(runner);
        runner->flags &= ~ACTOR_ACTIVE;
    } else {
        send_off(runner);
        RUNNER_LiftForces(runner);
    }
    GAMEAUDIO_OnRunnerOut();
    PAD_ReleasePlayer(runner);
    // The count before the increment is the index, so the second out goes into entry 1. Outs
    // beyond the third are counted but not recorded.
    if (m.outs < 3) {
        m.outHolder[m.outs] = m.holder;
        m.outBase[m.outs] = static_cast<uint8_t>(base);
    }
    ++m.outs;
    ++m.outsOnPlay;
    if (m.outs == 3 && !PLAY_IsGameOver()) clear_umpire_flags();
}

void RUNNER_ScoreRun(PlayerActor* runner) {
    MatchState& m = M();
    if (!runner) return;
    const int32_t side = side_of(runner);
    // The pitcher comes from the runner's own flags, so the run is charged to the one noted there
    // even if another is pitching by now.
    const int32_t pitcher =
        static_cast<int32_t>((runner->flags2 & RUNNER2_PITCHER_MASK) >> RUNNER2_PITCHER_SHIFT);
    if (uint8_t* entry = STATS_BatterEntry(side, roster_slot(runner)))
        STATS_AddMatchBatting(nullptr, entry, kFieldRuns);
    ++m.runsOnPlay;
    ++m.halfRuns[0];
    if (uint8_t* entry = STATS_PitcherEntry(1 - side, pitcher))
        STATS_AddMatchPitching(nullptr, entry, kFieldRunsAllowed);
    if (m.inning >= 1 && m.inning <= kLineInnings) ++m.runsByInning[side][m.inning - 1];
    // The total stops at 255 and does not wrap.
    if (m.totals[side].runs < 255) ++m.totals[side].runs;
    GAMELOG_Append(kLogRun);
    // One value holds both facts: roster slot 5 on side 1 is logged as 5 + 128 = 133.
    GAMELOG_Append(roster_slot(runner) | (side << 7));
    // From here on may_score refuses this runner, which makes repeated counting harmless.
    runner->flags2 = (runner->flags2 | RUNNER2_RUN_COUNTED) & ~RUNNER2_RUN_PENDING;
    PBP_OnRunScored();
    m.halfRuns[1] = m.halfRun3 = 1;
    MANAGER_UpdatePitcherOfRecord(pitcher);
}

void RUNNER_CountRuns() {
    MatchState& m = M();
    const PlayerActor* batter = MATCH_Actor(m, m.batter);
    // Outs that may still come are added to those made. With one out and two runners forced the
    // sum is 3, and the runs wait; once a force is gone it is 2 and they count. A struck-out
    // batter not yet put out adds one more.
    int32_t possibleOuts = RUNNER_CountForced() + m.outs;
    if (m.strikeout && batter && !out(batter)) ++possibleOuts;
    // A foul takes back every advance of the play: no run scores on it.
    if (possibleOuts >= 3 || ball_in_the_air() || m.foulBall) return;
    for (int s = 0; s < RUNNER_SLOTS; ++s)
        if (PlayerActor* r = slot_runner(s); r && may_score(r)) RUNNER_ScoreRun(r);
}

// Returns 1 when nobody needs to move any more. Runners between bases are sent back to the last
// base they hold, and the answer stays 0 until their target matches it.
int RUNNER_SettleAfterPlay() {
    const MatchState& m = M();
    if (m.foulBall || m.outs >= 3) return 1;
    bool settled = true;
    for (int s = 0; s < RUNNER_SLOTS; ++s) {
        PlayerActor* r = slot_runner(s);
        if (!r || !active(r) || out(r)) continue;
        // A strikeout keeps the play open until the batter is out or inactive.
        if (s == 0 && m.strikeout) settled = false;
        if (r->target == r->base) continue;
        settled = false;
        if (r->base < 1 || r->base > 3) continue;
        // A runner safely past first is left to finish his overrun, unless he is only on his lead.
        if (r->base == 1 && RUNNER_IsSafeOnBase(r) && r->target != RUNNER_TARGET_LEAD) continue;
        RUNNER_SendToBase(r, r->base, RUNNER_ORDER_DECIDED);
    }
    return settled ? 1 : 0;
}

// Only looks and gives no orders. Runners at home or not yet on first don't hold up the answer.
int RUNNER_AllSettled() {
    if (M().outs >= 3) return 1;
    for (int s = 0; s < RUNNER_SLOTS; ++s) {
        const PlayerActor* r = slot_runner(s);
        if (r && active(r) && !out(r) && r->base >= 1 && r->base <= 3 && r->target != r->base) return 0;
    }
    return 1;
}

void RUNNER_AwardBases() {
    if (M().outs >= 3) return;
    for (int s = 1; s < RUNNER_SLOTS; ++s) {
        PlayerActor* r = slot_runner(s);
        // A runner who has left the base of his slot is skipped. The others go up one base if
        // forced, so slot 1 goes to second, and otherwise return to their own.
        if (!r || out(r) || r->base != s) continue;
        RUNNER_SendToBase(r, has(r, RUNNER_FORCED) ? s + 1 : r->base, RUNNER_ORDER_NORMAL);
    }
}

// Returns 1 once the batter is in his box and the runners still on the field are on the bases of
// their slots.
int RUNNER_ReturnAfterFoul() {
    MatchState& m = M();
    if (m.outs >= 3) return 1;
    bool inPlace = true;
    PlayerActor* batter = slot_runner(0);
    if (const FieldPoint* box = MATCH_FieldPoint(m, m.boxPoint); batter && box) {
        if (same_point(batter->pos, *box)) {
            BAT_SetAnimState(7);
        } else {
            to_point(batter, *box, 0);
            inPlace = false;
        }
    }
    for (int s = 1; s < RUNNER_SLOTS; ++s) {
        PlayerActor* r = slot_runner(s);
        if (r && crossed_on_foul(r)) take_back(r, s);
        // A player no longer on the field (left for the dugout) is never moved again.
        if (!r || !active(r) || FIELD_ActorAtBase(r, r->pos, s)) continue;
        inPlace = false;
        // Already on his way there, so the route is not restarted on every call.
        if (r->target == s && !ROUTE_Done(r)) continue;
        to_point(r, m.basePoint[s], s);
        queue_stance(r, s);
    }
    return inPlace ? 1 : 0;
}

int RUNNER_HomeRunTrot() {
    bool allOff = true;
    for (int s = 0; s < RUNNER_SLOTS; ++s) {
        PlayerActor* r = slot_runner(s);
        if (!r) continue;
        // A locked slide animation keeps its flags until it is over.
        if (!locked(r)) r->flags &= ~RUNNER_SLIDING;
        // The trot goes one leg at a time: each finished leg starts the next, first to second and
        // so on, and from home to the dugout.
        if (ROUTE_Done(r) && r->target != ROUTE_DUGOUT) {
            const int32_t next = r->base >= 4 ? ROUTE_DUGOUT : r->base + 1;
            RUNNER_RunToBase(r, r->base, next, RUNNER_ORDER_TROT);
        }
        if (r->target != ROUTE_DUGOUT) allOff = false;
    }
    // Counting on every call brings the runs in one by one as the runners cross the plate. The
    // result turns 1 when all of them are heading for the dugout, not when they get there.
    RUNNER_CountRuns();
    return allOff ? 1 : 0;
}

// Unlike the settling routines, this one returns 1 while someone is still leaving. Without always
// it also returns 0 on ticks where the pace has not yet run out.
int RUNNER_WalkOffOutRunners(int always) {
    MatchState& m = M();
    if (!always) {
        m.walkOffTicks = static_cast<uint16_t>(m.walkOffTicks + m.frameTicks);
        if (m.walkOffTicks < kWalkOffPace) return 0;
        // The remainder is kept so that the pace stays even: 18 ticks plus 4 make 22, and 2 carry
        // over.
        m.walkOffTicks = static_cast<uint16_t>(m.walkOffTicks - kWalkOffPace);
    }
    bool onTheirWay = false;
    for (int s = 0; s < RUNNER_SLOTS; ++s) {
        PlayerActor* r = slot_runner(s);
        if (!r || !active(r) || !out(r) || leaves_by_himself(r)) continue;
        if (!locked(r)) {
            if (tag_target(r)) {
                // A runner being tagged waits in place until the tag is over; testing the
                // animation first keeps it from restarting.
                if (r->figure.id != kTagWait) ANIM_Play(&r->figure, kTagWait, r->figure.heading, 0);
            } else if (r->target != ROUTE_DUGOUT) {
                FIELDER_WalkToDugout(r);
            }
        }
        if (locked(r) || !ROUTE_Done(r)) onTheirWay = true;
    }
    return onTheirWay ? 1 : 0;
}

void RUNNER_LeaveAfterScoring(PlayerActor* runner) {
    if (runner) leave(runner);
}

void RUNNER_LeaveAfterOut(PlayerActor* runner) {
    // Tested before the animation is played, since leave would refuse too late to keep a player
    // already gone from being animated again.
    if (!runner || runner->base >= ROUTE_DUGOUT) return;
    ANIM_Play(&runner->figure, kOutStand, runner->figure.heading, 0);
    leave(runner);
}
