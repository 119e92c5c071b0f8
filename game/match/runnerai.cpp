// The runner AI's estimates and the controller that turns margins into one decision per
// runner each tick: stop, advance, return, or hold off the base.
#include "game/match/runnerai.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "game/league/difficulty.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/matchstate.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/runnerutil.h"
#include "game/match/runspeed.h"
#include "game/render/anim.h"

using namespace runner_util;

namespace {

// Tables by aggressiveness 0 (aggressive), 1, 2 (cautious).
constexpr int32_t TurnPenalty[3] = {70, 75, 80};
// Compared in tag_up with the throw time to the next base minus the time for the whole leg. At
// level 1, a throw of 190 ticks against a leg of 195 gives -5, which is above -8.
constexpr int32_t TagUpNextMargin[3] = {-18, -8, 0};
constexpr int32_t TagUpGo[3] = {45, 60, 70};
constexpr int32_t TagUpHold[3] = {30, 40, 55};
constexpr int32_t TagUpBack[3] = {22, 25, 35};
// The surplus of ball ticks over runner ticks that advance_rules wants before it sends a runner
// on. With the ball due in 100 ticks and the runner in 98 the surplus is 2, enough for level 0
// (-3) but not for level 1 (5).
constexpr int32_t AdvanceMargin[3] = {-3, 5, 13};
constexpr int32_t ForwardBackMargin[3] = {40, 55, 60};
constexpr int32_t HoldOffMargin[3] = {10, 20, 45};
constexpr int32_t StayBackMargin[3] = {13, 25, 38};
constexpr int32_t DangerMargin[3] = {20, 20, 20};
constexpr int32_t SafeStay[3] = {5, 5, 5};
constexpr int32_t MinLeg[3] = {40, 40, 40};
constexpr int32_t SlideNear[3] = {35, 35, 35};
constexpr int32_t SlideBack[3] = {35, 35, 35};
constexpr int32_t SlideFar[3] = {100, 100, 100};
// Widens the hold threshold into a band in which the runner only stops, so that small changes in
// the estimates don't flip him between holding off and going back each tick.
constexpr int32_t Hysteresis[3] = {6, 8, 14};
// Indexed by the base he is heading for, not the one he left. The cut comes off AdvanceMargin when
// he has fewer than 40 ticks to go; the table below serves 40 to 79 ticks. First base and home get
// no cut.
constexpr int32_t NearCut40[5] = {0, 0, 10, 30, 0};
constexpr int32_t NearCut80[5] = {0, 0, 5, 12, 0};

constexpr int32_t kStallLimit = 600;
constexpr int32_t kNearSpot = 1120;
constexpr int32_t kStallReach = 1120;
constexpr int32_t kHeadSlide = 53;
constexpr int32_t kLeadAnims[3] = {55, 56, 57};
constexpr int32_t kTurnAnims[2] = {41, 43};
// Headings run 0 to 1023 for a full circle, so 256 is a quarter turn. The index is the base the
// runner holds; past_base rejects base 0, so the first entry is not read.
constexpr int32_t kPathHeading[4] = {0, 256, 512, 768};
constexpr int32_t kPastWithin = 64;
constexpr int32_t kNearBase = 240;
constexpr int32_t kTagUpTouch = 7;
// This bit lives in the byte that FIELDER_CatchableOnFly returns. The tests here ask only whether
// that byte is nonzero, so setting the bit also keeps the tag-up rules in force.
constexpr uint8_t kTaggedUp = 0x80;

// State shared by the whole controller: RUNNER_UpdateTimings fills the tick estimates, decide_slot
// writes one decision per slot from them, and act carries the decisions out.
RunnerPlan plan;

PlayerActor* actor(uint32_t h) { return MATCH_Actor(M(), h); }
bool is(const PlayerActor* a, uint32_t h) { return a && h && actor(h) == a; }
bool is_batter(const PlayerActor* r) { return M().batter && actor(M().batter) == r; }
// The cap at 2 keeps a larger stored setting inside the three-entry tables.
int32_t level(const uint8_t* table, int32_t slot) { return std::min<int32_t>(table[slot], 2); }
int32_t run_level(int32_t slot) { return level(M().runAggression, slot); }

// Base 4 and above mean home plate, which is stored at index 0, so a runner whose base has become
// 5 still gets a valid point.
void base_point(int32_t base, int32_t out[3]) {
    const FieldPoint& p = M().basePoint[base >= 4 ? 0 : base];
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
}

int32_t jump_of(PlayerActor* r) {
    const PlayerRecord* rec = MATCH_Record(M(), r->record);
    return rec ? PLAYER_GetRecordField(rec, 26) : 0;
}

bool in_anim(const PlayerActor* r, int32_t id) { return r->figure.id == id; }
bool in_lead_anim(const PlayerActor* r) {
    return std::any_of(std::begin(kLeadAnims), std::end(kLeadAnims),
                       [r](int32_t a) { return in_anim(r, a); });
}

bool to_dugout(const PlayerActor* r) { return r->target == ROUTE_DUGOUT; }
// The upper limit of 4 matters because targets above it are special values such as the lead-off
// point, which would otherwise pass as a base ahead.
bool running_forward(const PlayerActor* r) { return !ROUTE_Done(r) && r->target > r->base && r->target <= 4; }
bool ball_fly_in_air() {
    const BallState& b = M().ball;
    return b.onTheFly && !M().holder;
}
// True also for a human side when the base-running difficulty field is nonzero. It decides whose
// runners get automatic leads, ordinary live decisions and slide choices.
bool cpu_runs() {
    const MatchState& m = M();
    return DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_BASE_RUNNING) != 0 ||
           m.noHuman[m.battingSide & 1] != 0;
}

// The mode only matters to carry_out: 0 asks for no slide, 1 slides if the timing calls for it, 2
// slides head first on a return and adds a burst both ways, and 3 dives back if the ball is close.
void decide(int32_t slot, int32_t d, int32_t mode) {
    plan.decision[slot] = d;
    plan.slideMode[slot] = mode;
}

int32_t ball_total(int32_t base) { return plan.BallTotalTicks[std::clamp(base, 0, 4)]; }
int32_t ball_throw(int32_t base) { return plan.BallThrowTicks[std::clamp(base, 0, 4)]; }

// ---- estimate update --------------------------------------------------------------------

void fill_ticks(int32_t slot, PlayerActor* r) {
    MatchState& m = M();
    const int32_t base = std::min<int32_t>(r->base, 4);
    // Ten ticks are taken off each estimate and the result stops at 0, so 95 becomes 85. The clamp
    // also turns the -1 that RUNNER_TicksToDiveBack can return into 0. A runner on base 4 gets
    // home as his next base too.
    plan.TicksNext[slot] = std::max(0, RUNNER_TicksToBase(r, base + 1 > 4 ? 4 : base + 1) - 10);
    plan.TicksBack[slot] = std::max(0, RUNNER_TicksToBase(r, base) - 10);
    // A moving runner must turn round before he can use the other base, so only the direction he
    // isn't running in is charged. At level 1, a forward runner 60 ticks from his old base is
    // rated at 135.
    if (m.ball.live && !ROUTE_Done(r)) {
        const bool forward = running_forward(r);
        if (forward)
            plan.TicksBack[slot] += TurnPenalty[run_level(slot)];
        else
            plan.TicksNext[slot] += TurnPenalty[run_level(slot)];
    }
    // Times the full distance between the two bases, not the runner's present distance, because a
    // runner who tags up starts from the bag. Outside this condition the slot keeps its earlier
    // leg time.
    if (m.flowState == 12 && m.ball.arrivalTicks > 0 && base < 4) {
        int32_t a[3], b[3];
        base_point(base, a);
        base_point(base + 1, b);
        const int32_t speed = std::max(PLAYER_RunSpeed(r, 1), 1);
        plan.TicksLeg[slot] =
            static_cast<int32_t>((static_cast<int64_t>(PLAYER_GroundDistance(a, b)) << 16) / speed);
    }
}

// Rebuilds the table of which runner the play at each base concerns. Forced runners are entered
// first, and the second loop fills only empty entries, so an unforced runner can't displace one.
void enter_plays() {
    MatchState& m = M();
    for (uint32_t& p : m.playAtBase) p = 0;
    const bool caught = FIELDER_CatchableOnFly() != 0;
    for (int32_t slot = 0; slot < 4; ++slot) {
        PlayerActor* r = slot_runner(slot);
        if (!r || out(r) || !has(r, RUNNER_FORCED) || r->base >= 4) continue;
        int32_t at = r->base + 1;
        // With fewer than two outs a catch removes the force and sends the runner back, so the
        // play on him is at the base he holds. The batter has no base to return to and stays
        // entered at the next one.
        if (m.outs < 2 && !is_batter(r) && caught) at = r->base;
        m.playAtBase[at] = m.runnerSlot[slot];
    }
    // Goes from the lead runner backwards, so he has first claim on a base. An unforced batter in
    // slot 0 is not entered.
    for (int32_t slot = 3; slot >= 1; --slot) {
        PlayerActor* r = slot_runner(slot);
        if (!r || out(r) || has(r, RUNNER_FORCED) || r->base >= 4) continue;
        const int32_t next = r->base + 1;
        // With TicksNext 90, a throw of 88 and level 1, 90 is below 93 and the runner is entered
        // at the next base. Otherwise, or if that base is taken, he is entered at his own if it is
        // still empty.
        if (plan.TicksNext[slot] < ball_throw(next) + AdvanceMargin[run_level(slot)] && !m.playAtBase[next])
            m.playAtBase[next] = m.runnerSlot[slot];
        else if (!m.playAtBase[r->base])
            m.playAtBase[r->base] = m.runnerSlot[slot];
    }
}

bool near_spot_ball() {
    MatchState& m = M();
    // A holder settles the answer alone. The chaser is looked at only when nobody has the ball,
    // and then the ball must be down at height 0.
    if (const PlayerActor* h = actor(m.holder)) return RUNNER_NearPitcherSpot(h->pos);
    const PlayerActor* c = actor(m.chaser);
    return c && !m.ball.onTheFly && m.ball.pos[1] == 0 && RUNNER_NearPitcherSpot(c->pos);
}

// holdSafe 1 means staying by the base is the sensible choice. It is cleared for all slots while a
// fly is in the air, and for one runner when he has a good chance to advance or a poor one to get
// back.
void fill_hold_safe() {
    MatchState& m = M();
    const bool none = (ball_fly_in_air()) || m.flowState == 8 || m.flowState == 12;
    for (int32_t slot = 0; slot < 4; ++slot) {
        plan.holdSafe[slot] = none ? 0 : 1;
        PlayerActor* r = slot_runner(slot);
        if (none || !r || out(r) || to_dugout(r) || !active(r)) continue;
        const PlayerActor* holder = actor(m.holder);
        // While the catcher holds a ball of kind 0 and this runner has no steal order, the margins
        // aren't tested and holdSafe stays 1.
        const bool counts = m.ball.kind != 0 || !holder || !is(holder, m.catcher) || m.stealOrder[slot];
        if (!counts || r->base >= 4) continue;
        const int32_t base = r->base;
        bool danger;
        // Near the pitcher's spot, only a ball that would beat him back clears the flag. Elsewhere
        // 5 ticks decide: a surplus of 10 at the next base clears it, and so does a surplus of 3
        // at his own.
        if (near_spot_ball())
            danger = ball_total(base) < plan.TicksBack[slot];
        else
            danger = ball_total(base + 1) - plan.TicksNext[slot] > SafeStay[run_level(slot)] ||
                     ball_total(base) - plan.TicksBack[slot] < SafeStay[run_level(slot)];
        if (danger) plan.holdSafe[slot] = 0;
    }
}

// ---- phase decisions ---------------------------------------------------------------------

bool trailing_steal(int32_t slot, const PlayerActor* r) {
    // A runner behind who is stealing this runner's base leaves him nowhere to stay, so
    // phase_pitch makes him go as well.
    for (int32_t s = 0; s < slot; ++s) {
        const PlayerActor* t = slot_runner(s);
        if (t && M().stealOrder[s] && t->target == r->base) return true;
    }
    return false;
}

void phase_pitch(int32_t slot, PlayerActor* r) {
    MatchState& m = M();
    if (m.stealOrder[slot] || trailing_steal(slot, r)) {
        decide(slot, RUNNER_DECIDE_ADVANCE, 2);
        plan.stallCount = 0;
        return;
    }
    // Positive when he would be back before the ball. The limits below are negative, so a lead is
    // kept even when the ball would win by some ticks.
    const int32_t margin = ball_total(r->base) - plan.TicksBack[slot];
    const int32_t L = level(m.leadAggression, slot);
    static constexpr int32_t LeadMaybe[3] = {-50, -33, -12};
    static constexpr int32_t LeadShrink[3] = {-55, -42, -22};
    const PlayerActor* holder = actor(m.holder);
    if (!plan.holdSafe[slot] && (plan.TicksBack[slot] > 14 || !is(holder, m.catcher))) {
        // At level 1, a margin of -30 keeps the lead, -40 gives the step-off decision, and -45
        // falls through to the return.
        if (margin > LeadMaybe[L]) return decide(slot, RUNNER_DECIDE_HOLD_OFF, 1);
        if (margin > LeadShrink[L]) return decide(slot, RUNNER_DECIDE_STEP_OFF, 1);
    }
    decide(slot, RUNNER_DECIDE_RETURN, 1);
}

void phase_pickoff(int32_t slot, PlayerActor* r) {
    MatchState& m = M();
    plan.stallCount = 0;
    if (m.stealOrder[slot]) {
        r->reaction = 0;
        return decide(slot, RUNNER_DECIDE_ADVANCE, 2);
    }
    // Only the runner at the base being thrown to may dive. Mode 3 is not tied to computer control
    // in carry_out, so a human side's runner dives back too.
    decide(slot, RUNNER_DECIDE_RETURN, m.pickoffBase == r->base ? 3 : 1);
}

void tag_up(int32_t slot, PlayerActor* r) {
    MatchState& m = M();
    const int32_t L = run_level(slot);
    const int32_t base = r->base;
    const int32_t d = ball_throw(base) - plan.TicksBack[slot];
    plan.stallCount = 0;
    if (m.ball.predictEnd > 320) return decide(slot, RUNNER_DECIDE_ADVANCE, 1);
    // Another runner is already entered for the play at the batter's base, so he must not settle
    // there or go on past him.
    if (is_batter(r) && m.playAtBase[base] && actor(m.playAtBase[base]) != r)
        return decide(slot, RUNNER_DECIDE_RETURN, 1);
    // Runners in slots 2 and 3, and others whose leg time compares well with the throw, wait by
    // the base to leave after the catch. They may stand off it only while the ball is under 200
    // ticks from arriving.
    if (slot >= 2 || (!is_batter(r) && ball_throw(base + 1) - plan.TicksLeg[slot] > TagUpNextMargin[L]))
        return decide(slot, m.ball.arrivalTicks < 200 ? RUNNER_DECIDE_STEP_OFF : RUNNER_DECIDE_RETURN, 1);
    if (ball_throw(base) < 40) return decide(slot, RUNNER_DECIDE_RETURN, 1);
    // Only the advance threshold carries the turn cost, because a runner already going forward has
    // no turn to make.
    const int32_t p = running_forward(r) ? 0 : TurnPenalty[L];
    int32_t dec = RUNNER_DECIDE_STEP_OFF;
    // Level 1, standing, with more than 40 ticks to the next base: above 135 he advances, above 48
    // he holds off, above 32 he stops, 26 to 32 steps off, and 25 or less returns. With 40 ticks
    // or fewer, the first two are skipped and he stops instead.
    if (d > TagUpGo[L] + p && plan.TicksNext[slot] > MinLeg[L])
        dec = RUNNER_DECIDE_ADVANCE;
    else if (d > TagUpHold[L] + Hysteresis[L] && plan.TicksNext[slot] > MinLeg[L])
        dec = RUNNER_DECIDE_HOLD_OFF;
    else if (d > TagUpHold[L] - Hysteresis[L])
        dec = RUNNER_DECIDE_STOP;
    else if (d <= TagUpBack[L])
        dec = RUNNER_DECIDE_RETURN;
    decide(slot, dec, 1);
}

bool past_base(const PlayerActor* r) {
    if (r->base < 1 || r->base > 3) return false;
    int32_t at[3];
    base_point(r->base, at);
    const int32_t h = ROUTE_Heading(at, r->pos);
    // Adding 512 before the mask and taking it off afterwards gives the shorter signed angle
    // across the wrap at 1024. At base 3, heading 10 differs from 768 by 266 and fails, while 800
    // differs by 32 and passes.
    const int32_t diff = (h - kPathHeading[r->base] + 512) & 1023;
    return std::abs(diff - 512) <= kPastWithin;
}

bool way_free(int32_t slot, const PlayerActor* r) {
    const MatchState& m = M();
    const int32_t next = std::min(r->base + 1, 4);
    const PlayerActor* there = actor(m.playAtBase[next]);
    if (!there || there == r) return true;
    // A runner entered at the next base blocks the way unless he is under a running order himself.
    // That exception does not apply to slot 3, who has no slot ahead of him.
    return has(there, RUNNER_ORDERED) && slot < 3;
}

void advance_rules(int32_t slot, PlayerActor* r) {
    MatchState& m = M();
    const int32_t L = run_level(slot);
    const int32_t base = r->base;
    // m0 is the time to spare in going back and n the time to spare in going on; both are positive
    // when the runner beats the ball. The tests below run in priority order, and the first match
    // decides.
    const int32_t m0 = ball_total(base) - plan.TicksBack[slot];
    const int32_t n = ball_total(base + 1) - plan.TicksNext[slot];
    int32_t a = AdvanceMargin[L];
    // Nearly there, he accepts more risk. At level 1 with 35 ticks left to third, the needed
    // surplus falls from 5 to -25; with 70 ticks left it is -7.
    if (plan.TicksNext[slot] < 40)
        a -= NearCut40[std::min(base + 1, 4)];
    else if (plan.TicksNext[slot] < 80)
        a -= NearCut80[std::min(base + 1, 4)];
    // During a turn animation his target may already lie ahead, but he has not picked up his run,
    // so the turn cost still applies.
    const bool turning = in_anim(r, kTurnAnims[0]) || in_anim(r, kTurnAnims[1]);
    const int32_t p = running_forward(r) && !turning ? 0 : TurnPenalty[L];
    const bool free = way_free(slot, r);
    // Leaves without deciding, so whatever decision the slot already has stands, such as the stall
    // return from computer_decides.
    if (has(r, RUNNER_OVERRUN) && ball_total(base) < 30) return;
    int32_t at[3];
    base_point(base, at);
    const bool ballNear = std::abs(m.ball.pos[0] - at[0]) < 160 && std::abs(m.ball.pos[2] - at[2]) < 160;
    // Catches the runner who is almost back while the ball is close. At level 1 that is a ball
    // within 95 ticks and under 30 ticks to the base, or under 10 ticks with the ball inside the
    // box around the base.
    if ((ball_total(base) <= TurnPenalty[L] + HoldOffMargin[L] && plan.TicksBack[slot] < 30) ||
        (plan.TicksBack[slot] < 10 && ballNear)) {
        plan.undecided[slot] = 0;
        return decide(slot, RUNNER_DECIDE_RETURN, 2);
    }
    if (n > a && free) {
        plan.undecided[slot] = 0;
        return decide(slot, RUNNER_DECIDE_ADVANCE, 1);
    }
    if (plan.holdSafe[slot] && n < -100) {
        plan.undecided[slot] = 0;
        return decide(slot, RUNNER_DECIDE_RETURN, 1);
    }
    // There is time to get back, so he can wait. Level 1, not running forward, p is 75: m0 above
    // 130 advances if the way is free, above 95 holds off, above 87 stops, and a lower value goes
    // back or steps off.
    if (m0 > StayBackMargin[L]) {
        // Counts ticks spent in this zone, even when the result is an advance. stalled_rundown
        // reads it, and the other deciding branches set it back to 0.
        ++plan.undecided[slot];
        if (m0 > ForwardBackMargin[L] + p && free) return decide(slot, RUNNER_DECIDE_ADVANCE, 1);
        if (m0 > HoldOffMargin[L] + p) return decide(slot, RUNNER_DECIDE_HOLD_OFF, 1);
        if (m0 > HoldOffMargin[L] - Hysteresis[L] + p) return decide(slot, RUNNER_DECIDE_STOP, 1);
        return decide(slot, past_base(r) ? RUNNER_DECIDE_STEP_OFF : RUNNER_DECIDE_RETURN, 1);
    }
    plan.undecided[slot] = 0;
    if (m0 > -DangerMargin[L]) return decide(slot, RUNNER_DECIDE_RETURN, 2);
    // m0 is -20 or less here, so the ball wins at his own base, and he goes back only if the next
    // base is worse still. With m0 -30, n of -45 returns him, while n of -10 falls through to the
    // last test.
    if (n < 0 && (m0 >= 0 || n < m0)) return decide(slot, RUNNER_DECIDE_RETURN, 2);
    const PlayerActor* nextRunner = slot < 3 ? slot_runner(slot + 1) : nullptr;
    // The runner ahead is on his way back towards this one. If the next base is free, this runner
    // goes on instead of being squeezed; otherwise no decision is made here.
    if (nextRunner && !running_forward(nextRunner) && !ROUTE_Done(nextRunner) && free)
        decide(slot, RUNNER_DECIDE_ADVANCE, 2);
}

// A runner who turned back close to the next base goes on instead.
void keep_going_near_base(int32_t slot, PlayerActor* r) {
    if (plan.decision[slot] != RUNNER_DECIDE_RETURN || !running_forward(r) || r->target < 2 || r->target > 4)
        return;
    int32_t at[3];
    base_point(r->target, at);
    if (PLAYER_GroundDistance(r->pos, at) < kNearBase) plan.decision[slot] = RUNNER_DECIDE_ADVANCE;
}

bool must_advance(int32_t slot, PlayerActor* r) {
    MatchState& m = M();
    bool adv = has(r, RUNNER_FORCED);
    const bool tagUp = plan.tagUpMode || FIELDER_CatchableOnFly();
    // A ball that can be caught cancels the force, but the loop below can still set adv again when
    // two runners share a base.
    if (tagUp) adv = false;
    const BallState& b = m.ball;
    if (!r->pad && b.onTheFly && (b.landingPoint[0] > 80 || b.landingPoint[2] < -80)) adv = false;
    // Two runners can't keep one base, so either is told to go when the other shares it. The
    // batter doesn't push during a tag-up, since the catch would put him out. Only the first such
    // runner found is considered.
    for (int32_t s = 0; s < 4; ++s) {
        const PlayerActor* o = slot_runner(s);
        if (!o || o == r || out(o) || o->base != r->base) continue;
        if (!(tagUp && is_batter(o))) adv = true;
        break;
    }
    const PlayerActor* batter = slot_runner(0);
    // With two outs, a runner still on his starting base goes if his margin at the next base beats
    // the batter's at first. A batter's margin of 5 against the runner's 12 sends him.
    if (m.outs == 2 && batter && batter != r && !out(batter) && batter->target == 1 && r->base == slot &&
        ball_total(1) - plan.TicksNext[0] < ball_total(r->base + 1) - plan.TicksNext[slot])
        adv = true;
    return adv;
}

void phase_live(int32_t slot, PlayerActor* r) {
    if (M().stealOrder[slot]) return;
    if ((plan.tagUpMode || FIELDER_CatchableOnFly()) && running_forward(r))
        decide(slot, RUNNER_DECIDE_RETURN, 2);
    if (must_advance(slot, r)) return decide(slot, RUNNER_DECIDE_GO, 0);
    RUNNER_DecideLive(slot, r);
}

void computer_decides(int32_t slot, PlayerActor* r, bool cpuRuns) {
    MatchState& m = M();
    // A fallback placed before the switch, so a phase that reaches its own decision overwrites it
    // and one that doesn't leaves the runner returning.
    if (cpuRuns && plan.stallCount > kStallLimit) decide(slot, RUNNER_DECIDE_RETURN, 1);
    switch (m.playPhase) {
    case 0:
        if (cpuRuns) RUNNER_CpuLeadOff(slot, r);
        break;
    case 1:
        if (cpuRuns || m.stealOrder[slot]) phase_pitch(slot, r);
        break;
    case 2: phase_pickoff(slot, r); break;
    case 3:
        // Forced runners are driven even for a human side, so the human need not order a move the
        // rules require.
        if (cpuRuns || has(r, RUNNER_FORCED)) phase_live(slot, r);
        break;
    case 4:
        if (cpuRuns) decide(slot, RUNNER_DECIDE_RETURN, 0);
        break;
    default: break;
    }
}

void return_to_tag_up(PlayerActor* r) {
    r->flags |= ACTOR_ACTIVE;
    const int32_t slot = RUNNER_SlotOf(r);
    if (!ROUTE_Done(r) && r->target == slot) return;
    if (!has(r, RUNNER_SLIDING)) {
        if (r->target > 4) ROUTE_Stop(r);
        int32_t at[3];
        base_point(r->base, at);
        // The slot number is the base he started from. If he stands on a later base, his base
        // drops by one per call, so he retraces the bases in turn: from third, a slot 1 runner is
        // sent to second and then to first.
        if (slot < r->base && ROUTE_Done(r) && FIELD_AtBase(r->pos, r->base)) {
            const int32_t b = r->base == 5 ? 4 : r->base;
            r->base = static_cast<uint8_t>(std::min(b - 1, 4));
        }
    }
    RUNNER_SendToBase(r, r->base, 1);
}

void decide_slot(int32_t slot, PlayerActor* r, bool cpuRuns) {
    MatchState& m = M();
    plan.decision[slot] = RUNNER_DECIDE_NONE;
    if (!r || out(r) || locked(r)) return;
    if (has(r, RUNNER_MUST_RETURN)) return return_to_tag_up(r);
    // The update stops while a fly is in the air, so startBase keeps the base held before the ball
    // went up.
    if (!ball_fly_in_air()) r->startBase = is_batter(r) ? 1 : r->base;
    if (r->base < 1 || r->base > 3) return;
    // An order outranks the computer's choice and needs no valid plan, so this must stay ahead of
    // the planValid test. Phase 4 takes no orders.
    if (m.playPhase != 4) {
        const int32_t order = RUNNER_ApplyOrders(slot, r);
        if (order) return decide(slot, order, 1);
    }
    if (has(r, RUNNER_ORDERED) || r->reaction || !plan.planValid) return;
    computer_decides(slot, r, cpuRuns);
}

void stalled_rundown() {
    MatchState& m = M();
    if (m.playPhase != 3 || !m.holder) return;
    bool any = false;
    for (int32_t slot = 1; slot < 4; ++slot) {
        const PlayerActor* r = slot_runner(slot);
        if (!r || out(r) || r->base < 1 || r->base > 3) continue;
        any = true;
        // One runner below the limit ends the check, so the stalemate is broken only when every
        // runner between first and third has been undecided for 600 ticks. The batter's slot is
        // left out.
        if (plan.undecided[slot] < kStallLimit) return;
    }
    if (!any) return;
    for (int32_t slot = 1; slot < 4; ++slot) {
        const PlayerActor* r = slot_runner(slot);
        if (r && !out(r) && r->base >= 1 && r->base <= 3) decide(slot, RUNNER_DECIDE_RETURN, 1);
    }
}

void slide_buttons(PlayerActor* r, int32_t slot) {
    if (plan.slideHeadOrder)
        RUNNER_SlideHeadFirst(r);
    else if (plan.slideFeetOrder)
        RUNNER_SlideFeetFirst(r);
    else if (M().stealOrder[slot])
        RUNNER_SlideHeadFirst(r);
}

void carry_out(int32_t slot, PlayerActor* r, bool cpuRuns) {
    MatchState& m = M();
    const int32_t L = run_level(slot);
    const int32_t base = std::min<int32_t>(r->base, 4);
    switch (plan.decision[slot]) {
    case RUNNER_DECIDE_STOP: RUNNER_Stop(r); break;
    case RUNNER_DECIDE_ADVANCE:
    case RUNNER_DECIDE_GO:
        RUNNER_SendToBase(r, std::min(base + 1, 4), 1);
        // Slides below are chosen only for a computer-run side; a human's come from slide_buttons.
        if (!cpuRuns) break;
        if (plan.slideMode[slot] == 1)
            RUNNER_ChooseSlide(slot, r, SlideNear[L], SlideFar[L]);
        else if (plan.slideMode[slot] == 2) {
            RUNNER_ChooseSlide(slot, r, SlideFar[L], 10000);
            r->flags |= RUNNER_SLIDE_WANTED;
            PLAYER_Burst(r, 15);
        }
        break;
    case RUNNER_DECIDE_RETURN:
        // A runner who ran through first counts as standing on it, so sending him back would undo
        // that. One still reacting to a pickoff is left alone until his reaction ends.
        if (has(r, RUNNER_OVERRUN) || (r->reaction && m.pickoffBase >= 1 && m.pickoffBase <= 3)) break;
        RUNNER_SendToBase(r, base, 1);
        if (plan.slideMode[slot] == 1 && cpuRuns) {
            // At level 1, a ball due in 80 ticks counts as 45, so a runner 50 ticks away slides
            // and one 40 ticks away stays on his feet.
            if (ball_total(base) - SlideBack[L] < plan.TicksBack[slot]) RUNNER_SlideHeadFirst(r);
        } else if (plan.slideMode[slot] == 2 && cpuRuns) {
            RUNNER_SlideHeadFirst(r);
            r->flags |= RUNNER_SLIDE_WANTED;
            PLAYER_Burst(r, 15);
        } else if (plan.slideMode[slot] == 3 && ball_total(base) - 35 < plan.TicksBack[slot]) {
            RUNNER_DiveBack(r);
        }
        break;
    case RUNNER_DECIDE_HOLD_OFF: RUNNER_HoldIfOffBase(r); break;
    case RUNNER_DECIDE_STEP_OFF: RUNNER_HoldPastBase(r); break;
    default: break;
    }
}

bool pickoff_pull_back(int32_t slot, const PlayerActor* r) {
    const MatchState& m = M();
    if (slot < 1 || m.stealOrder[slot] || has(r, RUNNER_ORDERED)) return false;
    const bool pickoff = m.pickoffBase >= 1 && m.pickoffBase <= 3;
    const bool inFlight = m.thrower && !m.holder;
    return pickoff && !inFlight && m.ball.pos[0] > -1600 && m.ball.pos[2] < 1600;
}

void act(bool cpuRuns) {
    for (int32_t slot = 0; slot < 4; ++slot) {
        PlayerActor* r = slot_runner(slot);
        if (!r || out(r)) continue;
        // Without valid estimates no decision is carried out; only the burst and slide buttons
        // act. The target check keeps slides to second, third and home, since first is run
        // through.
        if (!plan.planValid) {
            if (locked(r)) continue;
            if (plan.holdAll) PLAYER_Burst(r, 15);
            if (r->target >= 2 && r->target <= 4) {
                if (plan.slideFeetOrder)
                    RUNNER_SlideFeetFirst(r);
                else if (plan.slideHeadOrder)
                    RUNNER_SlideHeadFirst(r);
            }
            if (has(r, RUNNER_SLIDING)) r->flags &= ~RUNNER_SLIDE_WANTED;
            continue;
        }
        // Both wishes last one tick. They are cleared before carry_out, which sets the slide wish
        // again if this tick's decision still wants it.
        r->flags &= ~(RUNNER_TAG_ON_ARRIVAL | RUNNER_SLIDE_WANTED);
        // Replaces the decision but keeps the slide mode already set, so a dive chosen by
        // phase_pickoff still happens.
        if (pickoff_pull_back(slot, r)) plan.decision[slot] = RUNNER_DECIDE_RETURN;
        if (locked(r)) continue;
        slide_buttons(r, slot);
        if (plan.holdAll && !has(r, RUNNER_OVERRUN)) PLAYER_Burst(r, 15);
        carry_out(slot, r, cpuRuns);
        if (slot > 0 || plan.decision[slot]) keep_going_near_base(slot, r);
    }
}

void note_tag_up() {
    MatchState& m = M();
    uint8_t& catchByte = FIELDER_CatchableOnFly();
    // A ball still marked as on the fly but with a holder is a catch. The mark is made once per
    // catch byte, and not after the third out.
    if (!m.ball.onTheFly || !m.holder || m.outs >= 3 || (catchByte & kTaggedUp)) return;
    for (int32_t slot = 0; slot < 4; ++slot) {
        const PlayerActor* r = slot_runner(slot);
        if (!r || out(r) || r->lastTouched > 4 || !running_forward(r)) continue;
        int32_t at[3];
        base_point(r->lastTouched, at);
        // Running forward within 7 units of the base he last touched means he is only now leaving
        // it, which shows that he tagged up.
        if (PLAYER_GroundDistance(r->pos, at) < kTagUpTouch) {
            catchByte |= kTaggedUp;
            return;
        }
    }
}

}  // namespace

RunnerPlan& RUNNER_Plan() { return plan; }

void RUNNER_ResetPlan() {
    // The latch is the only field that outlives the reset. planValid becomes 0, so the next
    // RUNNER_UpdateTimings recomputes everything even without its always argument.
    const int32_t latch = plan.advanceLatch;
    std::memset(&plan, 0, sizeof plan);
    plan.advanceLatch = latch;
}

// Speed is in 16.16 fixed point per tick: 1600 units at 0x80000, or 8 units a tick, take 200
// ticks. The 64-bit product keeps the shift from overflowing, and the floor of 1 avoids dividing
// by zero for a runner at rest.
int32_t RUNNER_TicksForDistance(PlayerActor* r, int32_t distance) {
    const int32_t speed = std::max(r->speed, 1);
    return static_cast<int32_t>((static_cast<int64_t>(distance) << 16) / speed);
}

int32_t RUNNER_TicksToDiveBack(PlayerActor* r) {
    MatchState& m = M();
    int32_t at[3];
    base_point(r->base, at);
    const int32_t d = PLAYER_GroundDistance(r->pos, at) + 8;
    const int32_t reach = std::max<int32_t>(m.slideLength[0], 1);
    const int32_t t = static_cast<int32_t>((static_cast<int64_t>(d) << 16) / reach);
    // Gives -1 if the distance is about 1.6 slide lengths or more, or if he is within 128 units,
    // as 8 were added above. fill_ticks turns that into 0.
    if (t >= 0x19999 || d <= 136) return -1;
    const int32_t rate = t < 0xd1ec ? 0x10000 : 0x10000 - std::max((t - 0xd1eb) / 3, 0x4ccc);
    if (in_anim(r, kHeadSlide))
        return r->figure.frame >= 14 ? 0 : ANIM_FramesToTicks(kHeadSlide, rate, 14 - r->figure.frame);
    // Before the dive starts, a reaction delay of 60 ticks is added, less a share for field 26 of
    // his record: a value of 100 takes off 16 and leaves 44. A dive already under way counts only
    // its remaining frames.
    return ANIM_FramesToTicks(kHeadSlide, rate, 14) + 60 - jump_of(r) * 255 / 1584;
}

int32_t RUNNER_TicksToBase(PlayerActor* r, int32_t base) {
    if (!r) return 0;
    if (has(r, RUNNER_OVERRUN) && base == 1) return 0;
    if (M().playPhase == 0 && base == r->base) return RUNNER_TicksToDiveBack(r);
    int32_t at[3];
    base_point(base, at);
    int32_t t = RUNNER_TicksForDistance(r, PLAYER_GroundDistance(r->pos, at));
    if (in_lead_anim(r)) t += 20;
    return t;
}

int32_t RUNNER_TicksTo(PlayerActor* r, int32_t base) {
    if (!r) return 0;
    const int32_t slot = RUNNER_SlotOf(r);
    if (slot >= RUNNER_SLOTS) return 300;
    // These come from the last RUNNER_UpdateTimings, not from his position now. Bases behind his
    // own or more than two ahead get the flat 300.
    if (base == r->base) return plan.TicksBack[slot];
    if (base == r->base + 1) return plan.TicksNext[slot];
    if (base == r->base + 2 && r->base + 2 <= 4) {
        int32_t a[3], b[3];
        base_point(r->base + 1, a);
        base_point(r->base + 2, b);
        return RUNNER_TicksForDistance(r, PLAYER_GroundDistance(a, b)) + plan.TicksNext[slot];
    }
    return 300;
}

int32_t RUNNER_MarginAtTarget(PlayerActor* r, int32_t slot) {
    if (!r || slot < 0 || slot >= 4) return 0;
    const int32_t target = std::min<int32_t>(r->target, 4);
    // Positive when the runner beats the ball. Any target other than his own base is timed with
    // TicksNext, so the answer fits only the base he holds and the one after it.
    return ball_total(target) - (target == r->base ? plan.TicksBack[slot] : plan.TicksNext[slot]);
}

int32_t RUNNER_BallThrowTicks(int32_t base) { return ball_throw(base); }
int32_t RUNNER_DiveBackCount(int32_t base) { return base >= 1 && base <= 3 ? M().baseFlags[base] : 0; }

int RUNNER_NearPitcherSpot(const int32_t point[3]) {
    const FieldPoint& p = M().fieldSpot[1];
    const int64_t dx = int64_t{point[0]} - p.x, dz = int64_t{point[2]} - p.z;
    // Compares squares to avoid a root, in 64 bits so that large field distances can't overflow.
    // Height is ignored.
    return dx * dx + dz * dz <= int64_t{kNearSpot} * kNearSpot;
}

void RUNNER_NoteChasedRunner(const PlayerActor* runner) {
    MatchState& m = M();
    uint8_t& noted = FIELDER_ChasedRunnerByte();
    // The first runner noted stays until the byte is cleared, so later calls can't switch the
    // chase. It holds slot + 1 because 0 means nobody, and RUNNER_ChasedRunner takes the 1 off
    // again.
    if (!runner || !m.holder || noted) return;
    if (actor(m.holder) == actor(m.catcher) && runner->base != 3) return;
    const int32_t slot = RUNNER_SlotOf(runner);
    if (slot < RUNNER_SLOTS) noted = static_cast<uint8_t>(slot + 1);
}

PlayerActor* RUNNER_ChasedRunner() {
    const uint8_t noted = FIELDER_ChasedRunnerByte();
    return noted >= 1 && noted <= 4 ? slot_runner(noted - 1) : nullptr;
}

void RUNNER_UpdateTimings(int32_t always) {
    MatchState& m = M();
    if (!always && plan.planValid) return;
    ++plan.stallCount;
    plan.planValid = 1;
    for (int32_t& h : plan.holdSafe) h = 0;
    const PlayerActor* batter = actor(m.batter);
    const bool batterOut = batter && out(batter);
    // With two outs and the batter not yet out, a catch ends the half-inning, so nobody needs to
    // go back and the tag-up rules stay off.
    plan.tagUpMode = FIELDER_CatchableOnFly() && !(m.outs == 2 && !batterOut) ? 1 : 0;
    FIELDER_BallTimesToBases(plan.BallThrowTicks, plan.BallTotalTicks);
    for (int32_t slot = 0; slot < 4; ++slot) {
        PlayerActor* r = slot_runner(slot);
        if (r && active(r) && !out(r) && !to_dugout(r)) fill_ticks(slot, r);
    }
    // Both calls read the ball times and runner ticks just computed, so they must follow the loop.
    // Slots the loop skipped keep their older ticks.
    enter_plays();
    fill_hold_safe();
    // A ball more than 1120 units from (-720, 720) restarts the stall count, so the count only
    // grows while play stays around that point.
    const int32_t dx = m.ball.pos[0] + 720, dz = m.ball.pos[2] - 720;
    if (int64_t{dx} * dx + int64_t{dz} * dz > int64_t{kStallReach} * kStallReach) plan.stallCount = 0;
}

void RUNNER_DecideLive(int32_t slot, PlayerActor* r) {
    if (plan.tagUpMode || FIELDER_CatchableOnFly())
        tag_up(slot, r);
    else
        advance_rules(slot, r);
    keep_going_near_base(slot, r);
}

void RUNNER_Control() {
    const bool cpuRuns = cpu_runs();
    // Orders are read before any slot decides. The rundown check comes after all of them so that
    // its returns replace their choices, and act then carries out the final set. Estimates must
    // already be valid for the computer to decide.
    RUNNER_CheckSlideContact();
    RUNNER_ReadOrders();
    for (int32_t slot = 0; slot < 4; ++slot) decide_slot(slot, slot_runner(slot), cpuRuns);
    stalled_rundown();
    act(cpuRuns);
    note_tag_up();
    RUNNER_CountRuns();
}
