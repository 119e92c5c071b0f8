// Leads, steals, pick-off reactions, slides and dives back, and the human running controls
// read from the batting side's pad.
#include <algorithm>
#include <cstdint>

#include "game/ingame/padmap.h"
#include "game/league/difficulty.h"
#include "game/league/settings.h"
#include "game/match/field.h"
#include "game/match/fixed16.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/runnerai.h"
#include "game/match/runnerutil.h"
#include "game/match/runspeed.h"
#include "game/render/anim.h"
#include "game/shell/debug.h"

using namespace runner_util;

namespace {

// Decides how runners leave, leave again or hold their bases before and during a pitch, and how
// they slide. Pad orders go through the shared runner plan: RUNNER_ReadOrders rebuilds them from
// the batting side's pad, and RUNNER_ApplyOrders then turns them into lead changes or a decision
// for one runner, so it has to run after the read. Computer runners take their leads from tick
// margins in the same plan and their steals from a dice roll. The lead step count sits in the
// runner's flag word, and steal orders sit in the match state by slot.
constexpr int32_t kLeadStep = 39;
constexpr int32_t kShuffleOut = 57;
constexpr int32_t kShuffleBack = 55;
constexpr int32_t kStance = 56;
constexpr int32_t kHeadSlide = 53;
constexpr int32_t kFeetSlide = 52;
constexpr int32_t kMaxLeadSteps = 4;
constexpr int32_t kStanding = 512;
constexpr uint32_t kAnimQueuedBit = 4;
constexpr int32_t kQueueRate = 65536000;
constexpr int32_t kNextBaseHeading[4] = {256, 512, 768, 0};
constexpr int32_t kSlideJoints[2][2] = {{12, 8}, {18, 15}};
constexpr int32_t kContactReach = 20;
// Margins in ticks, indexed by lead aggression 0 to 2. RUNNER_CpuLeadOff tests grow first, then
// maybe, then shrink, so within a column the values must fall in that order.
constexpr int32_t kLeadGrow[3] = {-40, -24, 15};
constexpr int32_t kLeadMaybe[3] = {-50, -33, -12};
constexpr int32_t kLeadShrink[3] = {-55, -42, -22};
// Steal chances in 32,768ths by speed band: first base from 65 in steps of five, second from 85.
constexpr int32_t kFirstBands[8] = {1638, 3276, 4915, 6553, 8191, 9830, 11468, 13106};
constexpr int32_t kSecondBands[3] = {819, 1638, 2457};

PlayerActor* actor(uint32_t h) { return MATCH_Actor(M(), h); }

int32_t field_of(const PlayerActor* r, int32_t field) {
    const PlayerRecord* rec = MATCH_Record(M(), r->record);
    return rec ? PLAYER_GetRecordField(rec, field) : 0;
}
int32_t jump_of(const PlayerActor* r) { return field_of(r, 26); }

// A runner heading home has target 4, while the field table keeps home at index 0, so 4 and above
// fold back to it.
void base_point(int32_t base, int32_t out[3]) {
    const FieldPoint& p = M().basePoint[base >= 4 ? 0 : base];
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
}

// The shift binds tighter than the mask, so a count too large for the field is cut off and can't
// spill into neighbouring flags.
void set_steps(PlayerActor* r, int32_t n) {
    r->flags =
        (r->flags & ~RUNNER_LEAD_MASK) | (static_cast<uint32_t>(n) << RUNNER_LEAD_SHIFT & RUNNER_LEAD_MASK);
}

// Headings run 1024 to a full turn. Bases above 3 use the entry for third.
int32_t heading_next(const PlayerActor* r) { return kNextBaseHeading[std::min<int32_t>(r->base, 3)]; }

bool stance(const PlayerActor* r) { return r->figure.id == kStance; }

// Two draws of 0 to 7 are added, so middle values come up more often than the ends. A jump of 0
// gives 50 to 64; a jump of 99 takes off 17 and gives 33 to 47.
int32_t draw_reaction(const PlayerActor* rated) {
    const int32_t r1 = MATCH_Rand15(), r2 = MATCH_Rand15();
    return 50 + (r1 & 7) + (r2 & 7) - jump_of(rated) * 255 / 1485;
}

// The delay is worked out from the jump of the rated runner, who need not be the one in the slot:
// a runner dragged along by a steal behind him gets the stealer's jump. An empty slot gets no
// order. The clamp keeps the value inside the byte it is stored in.
void give_steal(int32_t slot, const PlayerActor* rated) {
    MatchState& m = M();
    PlayerActor* r = slot_runner(slot);
    if (!r) return;
    m.stealOrder[slot] = 1;
    const int32_t reaction = std::clamp(draw_reaction(rated), 0, 255);
    r->reaction = static_cast<uint8_t>(reaction);
    APP_DebugPrintf(" reaction %d\n", reaction);
}

bool side_has_pad(int32_t side) {
    const MatchState& m = M();
    return !m.noHuman[side & 1];
}

PadSlot* batting_pad() {
    MatchState& m = M();
    for (int32_t s = 0; s < MATCH_PADS; ++s)
        if (m.padSides[s] == (m.battingSide & 1) && m.pads[s].actor) return &m.pads[s];
    return nullptr;
}

// The runner on a base 1..3 (a pointed base 0 is home plate: nobody stands there).
PlayerActor* on_base(int32_t base) {
    // Slot 0 is left out, so the batter is never returned, and a runner already called out no
    // longer counts as holding the base.
    for (int32_t slot = 1; slot < 4; ++slot) {
        PlayerActor* r = slot_runner(slot);
        if (r && !out(r) && r->base == base) return r;
    }
    return nullptr;
}

// Starts the slide if the distance left after it would fall strictly between lo and hi; otherwise
// nothing changes and a later call can try again. With a reach of 100 at scale 1.0 and limits -16
// and 2, the slide starts from 85 to 101 units out. The route is stopped first because the
// animation carries the runner the rest of the way.
void slide(PlayerActor* r, int32_t anim, int32_t reach, int32_t scale, int32_t rate, int32_t lo, int32_t hi,
           uint32_t flag) {
    int32_t at[3];
    base_point(r->target, at);
    const int32_t left =
        PLAYER_GroundDistance(r->pos, at) - static_cast<int32_t>((int64_t{reach} * scale) >> 16);
    if (left <= lo || left >= hi) return;
    ROUTE_Stop(r);
    ANIM_Start(&r->figure, anim, 1024, 0, rate, FIX_mul(r->figure.heightScale, scale));
    r->flags |= flag;
}

// The batter on his way to first never slides here, and neither does a runner who is overrunning a
// base or already in a slide. Targets from 5 up are not bases.
bool may_slide(const PlayerActor* r) {
    const MatchState& m = M();
    if (r->base == 0 && r->target == 1 && actor(m.batter) == r) return false;
    return !has(r, RUNNER_OVERRUN) && !has(r, RUNNER_SLIDING) && r->target < 5;
}

// f = how far the runner's speed lies between the slowest and the fastest, 16.16.
int32_t speed_fraction(const PlayerActor* r) {
    // An empty speed range gives 0, which also keeps the division below from dividing by zero.
    const int32_t lo = RUNNER_SpeedValue(0), hi = RUNNER_SpeedValue(255);
    if (hi <= lo) return 0;
    return static_cast<int32_t>((static_cast<int64_t>(r->speed - lo) << 16) / (hi - lo));
}

int32_t lerp16(int32_t base, int32_t span, int32_t f) {
    return base + static_cast<int32_t>((int64_t{span} * f) >> 16);
}

}  // namespace

int32_t RUNNER_LeadSteps(const PlayerActor* r) {
    return static_cast<int32_t>((r->flags & RUNNER_LEAD_MASK) >> RUNNER_LEAD_SHIFT);
}

// The computer stays put when the score differs by more than three runs, and from third base it
// never steals.
bool RUNNER_CpuStealChoice(PlayerActor* r) {
    const MatchState& m = M();
    if (!r) return false;
    const int32_t diff = static_cast<int32_t>(m.totals[0].runs) - m.totals[1].runs;
    if (diff > 3 || diff < -3 || r->base == 3) return false;
    const int32_t b = m.balls, s = m.strikes;
    // No steal on the counts 0-1, 0-2, 1-2 and 3-0.
    if ((b == 0 && s >= 1) || (b == 1 && s == 2) || (b == 3 && s == 0)) return false;
    const int32_t roll = MATCH_Rand15();
    const int32_t speed = field_of(r, 25);
    if (r->base == 1) {
        if (speed < 65) return false;
        // Speed 82 gives band 3, so 6553 in 32,768 or about 20 percent. Band 6 covers 95 to 98,
        // and 99 has the last entry, about 40 percent, to itself.
        return roll < kFirstBands[speed >= 99 ? 7 : std::min((speed - 65) / 5, 6)];
    }
    if (r->base == 2) {
        if (speed < 85) return false;
        // Top speed has its own chance of about 10 percent, above the best band in the table.
        if (speed == 99) return roll < 3276;
        return roll < kSecondBands[std::min((speed - 85) / 5, 2)];
    }
    return false;
}

void RUNNER_PlanSteals() {
    MatchState& m = M();
    const int32_t side = m.battingSide & 1;
    // Slots go from 3 down, because whether a trailing runner may go depends on what was just
    // settled for the runner ahead.
    for (int32_t slot = 3; slot >= 1; --slot) {
        PlayerActor* r = slot_runner(slot);
        if (!r || out(r)) continue;
        bool order = false;
        if (!side_has_pad(side)) {
            // A computer runner is asked only if the slot ahead is empty or already ordered to
            // steal. With slots 1 and 2 filled and slot 2 staying, slot 1 is never rolled for, so
            // he can't run into an occupied base.
            const bool above = slot == 3 || !m.runnerSlot[slot + 1] || m.stealOrder[slot + 1];
            if (above) order = RUNNER_CpuStealChoice(r);
        }
        // An order set earlier, for instance from the pad, counts even if the roll said no or was
        // never made.
        if (m.stealOrder[slot]) order = true;
        if (!order) continue;
        give_steal(slot, r);
        // A steal from first pushes the runner on second, and a full second and third push the
        // runner on third too. A pushed runner who already had an order gets his reaction drawn
        // again from this runner's jump.
        if (r->base == 1 && slot + 1 < 4 && slot_runner(slot + 1) && slot_runner(slot + 1)->base == 2)
            give_steal(slot + 1, r);
        if ((r->base == 1 || r->base == 2) && on_base(2) && on_base(3)) {
            const int32_t third = RUNNER_SlotOf(on_base(3));
            if (third < 4) give_steal(third, r);
        }
    }
}

// Gives runners without a steal order a fresh delay before they react to the throw. On second
// base, a draw of 4 and a jump of 99 give 4 - 15 + 28 = 17. Which hand the pitcher throws with
// shifts the delay at first and third by two.
void RUNNER_ReactToPickoff() {
    MatchState& m = M();
    const PlayerActor* pitcher = actor(m.pitcher);
    const int32_t left = pitcher ? field_of(pitcher, 14) & 1 : 0;
    for (int32_t slot = 1; slot < 4; ++slot) {
        PlayerActor* r = slot_runner(slot);
        if (!r || !active(r) || r->target == ROUTE_DUGOUT || m.stealOrder[slot]) continue;
        int32_t t = MATCH_Rand15() % 10 - jump_of(r) * 255 / 1584;
        if (r->base == 1)
            t += (!pitcher || left) ? 36 : 38;
        else if (r->base == 2)
            t += 28;
        else if (r->base == 3)
            t += (!pitcher || !left) ? 35 : 37;
        r->reaction = static_cast<uint8_t>(std::clamp(t, 0, 255));
        r->flags &= ~RUNNER_JUDGED;
        const int32_t id = r->figure.id;
        // The lead animations are unlocked so that a runner caught in the middle of a step can
        // break off and go back.
        if (id == kShuffleBack || id == kShuffleOut || id == kStance || id == kLeadStep)
            r->figure.flags &= ~ANIMF_LOCKED;
    }
}

void RUNNER_ReactToContact() {
    for (int32_t slot = 0; slot < 4; ++slot) {
        PlayerActor* r = slot_runner(slot);
        if (!r || !active(r) || r->target == ROUTE_DUGOUT) continue;
        // Much shorter than the pick-off delay and without a random part: 12 for a jump of 0, 5
        // for a jump of 99.
        r->reaction = static_cast<uint8_t>(std::max(0, 12 - jump_of(r) * 255 / 3168));
        // A runner caught shuffling is released from the animation and given running speed at
        // once.
        if (r->figure.id == kShuffleBack || r->figure.id == kShuffleOut) {
            r->figure.flags &= ~ANIMF_LOCKED;
            r->speed = PLAYER_RunSpeed(r, 0);
        }
    }
}

// Base is the one to be stolen, so 2 starts with slot 1. The order spreads to the slots ahead
// until the first empty one: with slots 1 and 2 filled and 3 empty, those two go. First base and
// values outside 2 to 4 are ignored.
void RUNNER_OrderSteal(int32_t base) {
    MatchState& m = M();
    if (base < 2 || base > 4) return;
    for (int32_t slot = base - 1; slot < 4 && m.runnerSlot[slot]; ++slot) m.stealOrder[slot] = 1;
}

void RUNNER_ResetStealOrders() {
    // Entries with a value other than 1 are left as they are.
    for (uint8_t& o : M().stealOrder)
        if (o == 1) o = 0;
}

void RUNNER_LatchAdvanceButton() { RUNNER_Plan().advanceLatch = 1; }

// The ended flag matters afterwards: while it is set, RUNNER_TakeLead and the hold routines turn
// the runner away.
void RUNNER_EndOverrun(PlayerActor* r) {
    r->flags &= ~RUNNER_OVERRUN;
    r->flags |= RUNNER_OVERRUN_ENDED;
}

void RUNNER_PlayLeadAnim(PlayerActor* r, int32_t anim, int32_t heading) {
    // A mirrored figure moves the other way, so the two shuffles are swapped and the heading is
    // turned by half a circle.
    if (r->figure.flags & ANIMF_MIRRORED) {
        if (heading != 1024) heading -= 512;
        anim = anim == kShuffleOut ? kShuffleBack : kShuffleOut;
    }
    // A shuffle that is already playing is not restarted unless the queued bit is set. The stance
    // is queued either way, and RUNNER_ExtendLead waits for that stance before it adds another
    // step.
    if (r->figure.id != anim || (r->figure.flags & kAnimQueuedBit))
        ANIM_Play(&r->figure, anim, heading & 1023, 0);
    r->action = kStanding;
    ROUTE_SetRunnerWord(r, 2);
    ANIM_QueueNext(&r->figure, kStance, heading & 1023, kQueueRate);
}

// The first step off the base is a routed walk to the lead point, unlike the later shuffles. It
// needs a runner standing still on first, second or third with no steps yet, and it returns
// silently otherwise.
void RUNNER_TakeLead(PlayerActor* r) {
    const MatchState& m = M();
    if (RUNNER_LeadSteps(r) || !ROUTE_Done(r) || r->base < 1 || r->base > 3 || has(r, RUNNER_OVERRUN_ENDED))
        return;
    if (has(r, RUNNER_OVERRUN)) RUNNER_EndOverrun(r);
    set_steps(r, 1);
    r->flags |= ACTOR_RUN_KIND_27;
    const FieldPoint& p = m.leadPoint[r->base - 1];
    const int32_t to[3] = {p.x, p.y, p.z};
    PLAYER_RouteTo(r, r->pos, to, RUNNER_TARGET_LEAD);
    ANIM_Play(&r->figure, kLeadStep, heading_next(r), 0);
    PITCH_SetReadyTimers(0);
}

void RUNNER_ExtendLead(PlayerActor* r) {
    if (has(r, RUNNER_OVERRUN)) RUNNER_EndOverrun(r);
    const int32_t steps = RUNNER_LeadSteps(r);
    if (steps == 0) return RUNNER_TakeLead(r);
    // Requiring the stance lets one shuffle finish before the next begins, so an advance button
    // held down gives one step at a time, up to four.
    if (steps >= kMaxLeadSteps || !stance(r)) return;
    RUNNER_PlayLeadAnim(r, kShuffleOut, heading_next(r));
    PITCH_SetReadyTimers(0);
    set_steps(r, steps + 1);
}

void RUNNER_ShortenLead(PlayerActor* r) {
    if (has(r, RUNNER_OVERRUN)) RUNNER_EndOverrun(r);
    const int32_t steps = RUNNER_LeadSteps(r);
    if (steps == 0) return;
    // From the first step the way back is a run to the base; from further out it is a shuffle that
    // takes off one step.
    if (steps == 1) {
        RUNNER_SendToBase(r, r->base, 0);
        set_steps(r, 0);
        return;
    }
    RUNNER_PlayLeadAnim(r, kShuffleBack, heading_next(r));
    set_steps(r, steps - 1);
}

void RUNNER_CpuLeadOff(int32_t slot, PlayerActor* r) {
    const MatchState& m = M();
    const RunnerPlan& p = RUNNER_Plan();
    const int32_t L = std::min<int32_t>(m.leadAggression[slot], 2);
    const int32_t base = std::min<int32_t>(r->base, 4);
    // The margin is the ball's time to the base, less half a reaction time, less the runner's time
    // back. With 40 ball ticks, a jump of 0 and 45 ticks back it is 40 - 30 - 45 = -35. At
    // aggression 1 that misses -24 and -33 but beats -50, so he mostly stands and now and then
    // shortens.
    const int32_t margin = p.BallTotalTicks[base] - (60 - jump_of(r) * 255 / 1584) / 2 - p.TicksBack[slot];
    if (margin > kLeadGrow[L]) return RUNNER_ExtendLead(r);
    if (margin > kLeadMaybe[L]) {
        // The odds are per call: about 2 percent for the likelier move, and about half a percent
        // for the other one if the first roll fails.
        if (MATCH_Rand15() < 700)
            RUNNER_ExtendLead(r);
        else if (MATCH_Rand15() < 150)
            RUNNER_ShortenLead(r);
        return;
    }
    if (margin > kLeadShrink[L] - 8) {
        if (MATCH_Rand15() < 500)
            RUNNER_ShortenLead(r);
        else if (MATCH_Rand15() < 150)
            RUNNER_ExtendLead(r);
        return;
    }
    // Too far off, he shuffles back without a roll, but this rule leaves him the first step and
    // does not send him to the base.
    if (RUNNER_LeadSteps(r) > 1) RUNNER_ShortenLead(r);
}

// A moving runner is only stopped by this call. The shuffle into a stance comes on a later call,
// once his route is done.
static void hold(PlayerActor* r, int32_t anim) {
    if (!ROUTE_Done(r)) {
        RUNNER_Stop(r);
        return;
    }
    if (r->base < 1 || r->base > 3 || has(r, RUNNER_OVERRUN_ENDED)) return;
    RUNNER_PlayLeadAnim(r, anim, heading_next(r));
    ROUTE_Stop(r);
}

void RUNNER_HoldIfOffBase(PlayerActor* r) { hold(r, kShuffleOut); }

// One axis per base is enough to tell that he is beyond it: toward second x falls, toward third z
// falls, and toward home x rises. On the near side nothing happens.
void RUNNER_HoldPastBase(PlayerActor* r) {
    int32_t at[3];
    base_point(r->base, at);
    bool past = false;
    if (r->base == 1)
        past = r->pos[0] < at[0];
    else if (r->base == 2)
        past = r->pos[2] < at[2];
    else if (r->base == 3)
        past = r->pos[0] > at[0];
    if (past) hold(r, kShuffleBack);
}

// Nothing is chosen while the ball is more than 40 ticks from the target. With margins 5 and 15
// and a ball 30 ticks away, a runner needing 28 goes head first (25 < 28), one needing 20 goes
// feet first (15 < 20), and one needing 12 stays on his feet.
void RUNNER_ChooseSlide(int32_t slot, PlayerActor* r, int32_t nearMargin, int32_t farMargin) {
    const RunnerPlan& p = RUNNER_Plan();
    const int32_t target = std::min<int32_t>(r->target, 4);
    if (p.BallTotalTicks[target] > 40 || slot < 0 || slot > 3) return;
    const int32_t next = std::min<int32_t>(r->base + 1, 4);
    // A close race at home is run out with a burst instead of a slide. With the ball 30 ticks
    // away, this holds for a runner who needs more than 5.
    if (target == 4 && p.TicksNext[slot] > p.BallTotalTicks[4] - 25)
        PLAYER_Burst(r, 15);
    else if (p.BallTotalTicks[next] - nearMargin < p.TicksNext[slot])
        RUNNER_SlideHeadFirst(r);
    else if (p.BallTotalTicks[next] - farMargin < p.TicksNext[slot])
        RUNNER_SlideFeetFirst(r);
}

void RUNNER_SlideHeadFirst(PlayerActor* r) {
    if (!may_slide(r)) return;
    const int32_t f = speed_fraction(r);
    // From slowest to fastest, the slide stretches from 1.0 to about 1.6 of its length and its
    // playing rate rises from 0.65 to 0.82.
    slide(r, kHeadSlide, M().slideLength[0], lerp16(0x10000, 0x9999, f), lerp16(0xa666, 0x2b85, f), -16, 2,
          RUNNER_SLIDE_HEAD);
}

void RUNNER_SlideFeetFirst(PlayerActor* r) {
    if (!may_slide(r)) return;
    const int32_t f = speed_fraction(r);
    // The feet-first slide scales from 0.9 to 1.5 and plays at 0.8 to 1.1. Its window of -46 to 12
    // is much wider, so it can start from more distances than the head-first one.
    slide(r, kFeetSlide, M().slideLength[1], lerp16(0xe666, 0x999a, f), lerp16(0xcccc, 0x4ccd, f), -16 - 30,
          10 + 2, RUNNER_SLIDE_FEET);
}

void RUNNER_DiveBack(PlayerActor* r) {
    MatchState& m = M();
    if (has(r, RUNNER_SLIDING) || has(r, RUNNER_OVERRUN)) return;
    int32_t at[3];
    base_point(std::min<int32_t>(r->target, 4), at);
    const int32_t d = PLAYER_GroundDistance(r->pos, at) + 8;
    // The scale is the stretch the head slide needs to cover the distance plus 8 units. With a
    // length of 200, a runner 192 away gets exactly 1.0.
    const int32_t t =
        static_cast<int32_t>((static_cast<int64_t>(d) << 16) / std::max<int32_t>(m.slideLength[0], 1));
    // Refused if the slide would have to stretch to about 1.6 or more, or if the base is within
    // 128 units.
    if (t >= 0x19999 || d <= 136) return;
    const int32_t rate = t < 0xd1ec ? 0x10000 : 0x10000 - std::max((t - 0xd1eb) / 3, 0x4ccc);
    ROUTE_Stop(r);
    ANIM_Start(&r->figure, kHeadSlide, 1024, 0, rate, FIX_mul(r->figure.heightScale, t));
    r->flags |= RUNNER_SLIDE_HEAD;
    // Counts the dives back to this base and stops at 255 so that the byte can't wrap to zero.
    if (r->target >= 1 && r->target <= 3 && m.baseFlags[r->target] < 255) ++m.baseFlags[r->target];
}

// A sliding body reaches the base before the runner's own position does, so besides the position
// two joints are tested, a different pair for head and feet slides. A joint counts within 20 units
// on both x and z; height is ignored.
void RUNNER_CheckSlideContact() {
    for (int32_t slot = 0; slot < 4; ++slot) {
        PlayerActor* r = slot_runner(slot);
        if (!r || !has(r, RUNNER_SLIDING) || r->target > 4) continue;
        int32_t at[3];
        base_point(r->target, at);
        bool arrived = FIELD_AtBase(r->pos, r->target == 4 ? 0 : r->target) != 0;
        const int32_t* joints = kSlideJoints[has(r, RUNNER_SLIDE_HEAD) ? 0 : 1];
        for (int j = 0; j < 2 && !arrived; ++j) {
            int32_t p[3];
            ANIM_GetJointPosition(&r->figure, joints[j], p);
            arrived = std::abs(p[0] - at[0]) < kContactReach && std::abs(p[2] - at[2]) < kContactReach;
        }
        if (!arrived) continue;
        // The arrival is handled while the sliding flags are still set; they are cleared after it.
        RUNNER_ArriveAtBase(r);
        r->flags &= ~RUNNER_SLIDING;
    }
}

void RUNNER_ReadOrders() {
    MatchState& m = M();
    RunnerPlan& p = RUNNER_Plan();
    // Orders last for one read. They are cleared before the pad is looked up, so a side without a
    // pad leaves none behind.
    p.groupOrder = p.holdAll = p.slideFeetOrder = p.slideHeadOrder = 0;
    for (int32_t& o : p.baseOrder) o = 0;
    const PadSlot* pad = batting_pad();
    if (!pad) return;
    const int32_t phase = m.playPhase;
    const int32_t base = PAD_GetBaseTarget(pad);
    if (phase != 1) {
        if (PAD_TestCondition(pad, PAD_RUNNING, 57)) {
            // The latch blocks a button still held from before, except in phase 0, and it drops
            // once the button is seen up outside phase 1.
            if (!(p.advanceLatch && phase != 0)) {
                // The pad points at the base to run to, but orders are kept by the base the runner
                // stands on: home gives 3 and second gives 1. Pointing at first gives 0 and is
                // ignored.
                const int32_t from = base == 0 ? 3 : base - 1;
                if (base != PAD_NO_BASE && from >= 1 && from <= 3) p.baseOrder[from] = 1;
            }
        } else {
            p.advanceLatch = 0;
        }
    }
    if (phase >= 1 && phase <= 4) {
        if (PAD_TestCondition(pad, PAD_RUNNING, 58) && base >= 1 && base <= 3) p.baseOrder[base] = 2;
        if (phase != 1 && PAD_TestCondition(pad, PAD_RUNNING, 55))
            p.groupOrder = 1;
        else if (PAD_TestCondition(pad, PAD_RUNNING, 56))
            p.groupOrder = 2;
        p.slideHeadOrder = PAD_TestCondition(pad, PAD_RUNNING, 41);
        p.slideFeetOrder = PAD_TestCondition(pad, PAD_RUNNING, 40);
    }
    for (int32_t c = 35; c <= 38; ++c)
        if (PAD_TestCondition(pad, PAD_FIELDING, c)) p.holdAll = 1;
    if (phase >= 2 && phase <= 4) {
        for (int32_t b = 3; b >= 1; --b)
            if (p.baseOrder[b] == 1 && b < 3 && on_base(b + 1)) p.baseOrder[b + 1] = 1;
        for (int32_t b = 1; b <= 3; ++b)
            if (p.baseOrder[b] == 2 && b > 1 && on_base(b - 1)) p.baseOrder[b - 1] = 2;
    }
    if (phase <= 1) {
        if (PAD_TestCondition(pad, PAD_BATTING, 56) &&
            !DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_BASE_RUNNING))
            p.groupOrder = 2;
        // Home is passed as 4, because RUNNER_OrderSteal takes the base to be stolen and ignores
        // 0.
        if (PAD_TestCondition(pad, PAD_BATTING, 61) && base != PAD_NO_BASE)
            RUNNER_OrderSteal(base == 0 ? 4 : base);
        for (int32_t& u : p.undecided) u = 0;
    }
}

int32_t RUNNER_ApplyOrders(int32_t slot, PlayerActor* r) {
    MatchState& m = M();
    RunnerPlan& p = RUNNER_Plan();
    const int32_t base = r->base;
    const bool flyInAir = m.ball.onTheFly && !m.holder;
    const bool adv = p.groupOrder == 1 || p.baseOrder[base] == 1;
    // With a fly ball in the air and nobody holding it, a return order for the base behind also
    // brings this runner back, since he may just have passed the base it was meant for.
    const bool ret =
        p.groupOrder == 2 || p.baseOrder[base] == 2 || (flyInAir && base > 1 && p.baseOrder[base - 1] == 2);
    const bool pickoff = m.playPhase == 2;
    // Advance is tested first and wins if both orders are present. In phase 0 either order only
    // changes the lead and gives no decision.
    if (adv) {
        if (m.playPhase == 0) {
            RUNNER_ExtendLead(r);
            return 0;
        }
        const PlayerActor* lead = RUNNER_LeadRunnerOnSameBase(r);
        // With two runners on one base, a base order moves the leading one alone; a group order
        // moves both.
        if (p.groupOrder != 1 && lead && lead != r) return 0;
        if (pickoff && r->reaction) return 0;  // the order waits for the reaction
        r->flags |= RUNNER_ORDERED;
        // During phase 1 an advance is also recorded as a steal, and a return below cancels it.
        if (m.playPhase == 1) m.stealOrder[slot] = 1;
        return RUNNER_DECIDE_ADVANCE;
    }
    if (ret) {
        if (m.playPhase == 0) {
            RUNNER_ShortenLead(r);
            return 0;
        }
        // A runner standing on a base he gained in this play is put down as belonging to the
        // previous one, so that the return has somewhere to go. Started on first and now on
        // second, he gets base 1.
        if (ROUTE_Done(r) && r->base > r->startBase && FIELD_AtBase(r->pos, r->base) && r->base > 1)
            r->base -= 1;
        r->flags |= RUNNER_ORDERED;
        if (m.playPhase == 1) m.stealOrder[slot] = 0;
        // The base order is used up here under the base he had on entry, so the same order can't
        // turn back a second runner.
        p.baseOrder[base] = 0;
        return RUNNER_DECIDE_RETURN;
    }
    return 0;
}
