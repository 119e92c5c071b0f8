/*
 * Keeps the runners of the batting side: who occupies which slot, where each is sent, what happens
 * when he gets there and whether he is safe. Slots are filled from the bases held before the
 * pitch, slot 0 being the batter, and stay put while a runner's base and target change during the
 * play, so slot against base shows how far he has moved. Orders become routes at once or wait for
 * an animation to end and continue through a callback. The route code reports the arrival, which
 * settles tags, forces and runs. The force and must-return flags tie the orders, arrivals and
 * safety queries together.
 */
#include "game/match/runner.h"

#include <cstdlib>

#include "game/broadcast/gameaudio.h"
#include "game/match/animevent.h"
#include "game/match/ball.h"
#include "game/match/baseplay.h"
#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/runnerai.h"
#include "game/match/runnerutil.h"
#include "game/match/runspeed.h"
#include "game/render/anim.h"

namespace {

using namespace runner_util;

constexpr uint32_t kCelebrating = 1u << 2;  // routeFlags: a celebration owns the player
constexpr int32_t kTurn = 41;
constexpr int32_t kTurnMirrored = 43;
constexpr int32_t kStop = 54;
constexpr int32_t kGetUp = 51;
constexpr int32_t kHeadSlideAnim = 53;
constexpr int32_t kFeetSlideAnim = 52;
constexpr int32_t kFaceAnim = 96;
constexpr int32_t kStopReach = 240;
constexpr int32_t kCatchAtHome = 14;  // ticks: a throw this close to home lets the chaser block the plate
constexpr int32_t kPathCap = 1280;    // an out batter-runner past this z no longer keeps the play live
// Indexed by base, with 0 as home at the start and 4 as home at the end. Entries 0 to 3 point
// along the path to the next base: +z, -x, -z, then +x.
constexpr int32_t kBaseHeading[5] = {0, 256, 512, 768, 896};
// Per-base bytes of the match: the dive-back counts, then the play bytes.
constexpr int32_t kDiveBacks = 0;
constexpr int32_t kPlayBytes = 4;

bool is_batter(const PlayerActor* r) { return M().batter && MATCH_ActorHandle(M(), r) == M().batter; }

void base_point(int32_t base, int32_t out[3]) {
    const FieldPoint& p = M().basePoint[base];
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
}

// A runner missing from the slot table falls back on the slot number stored in the actor.
int32_t slot_index(const PlayerActor* r) {
    const int32_t s = RUNNER_SlotOf(r);
    return s == RUNNER_NO_SLOT ? r->slot : s;
}

// A slide that ended on the base counts as standing on the base he slid into.
bool stands_on(const PlayerActor* r, int32_t base) {
    if (base < 0 || base > 4) return false;
    if ((r->flags2 & RUNNER2_ON_BASE_BY_SLIDE) && base == r->target) return true;
    return FIELD_ActorAtBase(r, r->pos, base) != 0;
}

void route_to_base(PlayerActor* r, int32_t base) {
    int32_t to[3];
    base_point(base, to);
    PLAYER_RouteTo(r, r->pos, to, base);
}

// The route to the target starts when the animation playing now ends.
void route_after_animation(PlayerActor* r, int32_t to) {
    r->target = static_cast<uint8_t>(to);
    // A looping animation would not come to an end, so the loop flag goes before the callback is
    // set.
    r->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOOP);
    ANIM_SetEndCallback(&r->figure, PLAY_RunnerLegDone, 0);
}

bool in_slide(const PlayerActor* r) {
    const int32_t id = r->figure.id;
    return (id == kHeadSlideAnim || id == kFeetSlideAnim) && !(r->figure.flags & ANIMF_ENDED);
}

// The runner whose base is `to` moves up ahead of an awarded or forced runner.
void push_ahead(const PlayerActor* r, int32_t to) {
    // Calls itself through RUNNER_RunToBase and advance, clearing the bases from behind. With
    // runners on first and second, a batter awarded first sends one to second, and that sends the
    // other to third. It stops at an empty base or at home.
    if (to < 1 || to > 3) return;
    PlayerActor* ahead = RUNNER_WithBase(to);
    if (ahead && ahead != r) RUNNER_RunToBase(ahead, to, to + 1, RUNNER_ORDER_AWARDED);
}

void advance(PlayerActor* r, int32_t from, int32_t to, int32_t mode) {
    if (mode == RUNNER_ORDER_AWARDED) {
        r->flags |= RUNNER_FORCED;
        push_ahead(r, to);
    }
    // A slide or dive that ended short of the base (no contact with it) leaves him standing.
    if (has(r, RUNNER_SLIDING) && !in_slide(r)) r->flags &= ~RUNNER_SLIDING;
    const bool moving = !ROUTE_Done(r) || has(r, RUNNER_SLIDING);
    // He is already on his way there, so only the stance for the arrival is queued. An awarded
    // order goes on, because it has to change his run kind.
    if (r->target == to && moving && mode != RUNNER_ORDER_AWARDED) {
        queue_stance(r, to);
        return;
    }
    // Read before the lead bits are cleared, as it decides below whether he first has to turn.
    const bool hadLead = has(r, RUNNER_LEAD_MASK);
    r->base = static_cast<uint8_t>(from);
    r->flags &= ~RUNNER_LEAD_MASK;
    // Bit 27 alone selects run class 6 when the route starts.
    if (mode == RUNNER_ORDER_AWARDED) r->flags = (r->flags | ACTOR_RUN_KIND_27) & ~ACTOR_RUN_KIND_26;
    // A locked animation has to finish first; the target is remembered and the callback sends him
    // on.
    if (locked(r)) {
        r->target = static_cast<uint8_t>(to);
        r->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOOP);
        ANIM_SetEndCallback(&r->figure, RUNNER_ResumeAfterAnimation, 0);
    } else if (to == ROUTE_DUGOUT) {
        if (from != 4) FIELDER_WalkToDugout(r);
        return;
    } else if (hadLead) {
        // A runner with a lead turns before he runs, using the mirrored turn if his figure is
        // mirrored, and the route starts when the turn ends.
        const bool mirrored = (r->figure.flags & ANIMF_MIRRORED) != 0;
        ANIM_Play(&r->figure, mirrored ? kTurnMirrored : kTurn, r->figure.heading, 0);
        route_after_animation(r, to);
    } else {
        route_to_base(r, to);
    }
    queue_stance(r, to);
}

void hold_or_return(PlayerActor* r, int32_t to, int32_t mode) {
    // In this direction it is the normal order, not the awarded one, that selects run class 6.
    if (mode == RUNNER_ORDER_NORMAL) r->flags = (r->flags | ACTOR_RUN_KIND_27) & ~ACTOR_RUN_KIND_26;
    r->flags &= ~RUNNER_LEAD_MASK;
    if (locked(r))
        route_after_animation(r, to);
    else if (to >= 0 && to <= 4)
        route_to_base(r, to);
    queue_stance(r, to);
}

// A slider at second or third may get up at once; anyone else takes the base stance.
void after_slide(PlayerActor* r) {
    // Set so that stands_on accepts him even though the slide may end off the base;
    // RUNNER_EndSlide clears it and puts him on the base.
    r->flags2 |= RUNNER2_ON_BASE_BY_SLIDE;
    ANIM_SetEndCallback(&r->figure, RUNNER_EndSlide, 0);
    const int32_t base = r->target;
    bool getUp = false;
    if (base == 2 || base == 3) {
        // The draw is 0 to 7, so a head-first slider gets up in 6 cases of 8 and a feet-first one
        // in 2 of 8. It comes from the synchronised generator, so drawing at other times would put
        // two network machines out of step.
        const int32_t draw = MATCH_Rand15() & 7;
        getUp = has(r, RUNNER_SLIDE_HEAD) ? draw >= 2 : draw >= 6;
    }
    if (getUp)
        ANIM_QueueNext(&r->figure, kGetUp, kBaseHeading[base], kQueueAtScale);
    else
        queue_stance(r, base);
}

// True for slot 0, which has no slots below it.
bool lower_slots_full(int32_t slot) {
    for (int32_t s = 0; s < slot; ++s) {
        const PlayerActor* r = slot_runner(s);
        if (!r || out(r)) return false;
    }
    return true;
}

// The duty to return ends once his base is no higher than his slot: a runner from second (slot 2)
// with base 3 still owes it, with base 2 he does not. After a hit he is then forced again if every
// slot behind him holds a runner who is not out.
void back_on_base(PlayerActor* r) {
    if (has(r, RUNNER_MUST_RETURN) && !(slot_index(r) < r->base)) r->flags &= ~RUNNER_MUST_RETURN;
    if (has(r, RUNNER_MUST_RETURN)) return;
    r->flags &= ~RUNNER_FORCED;
    const int32_t slot = slot_index(r);
    if (M().hitType != 0 && lower_slots_full(slot) && r->base <= slot) r->flags |= RUNNER_FORCED;
}

void new_base(PlayerActor* r) {
    r->lastTouched = r->base = r->target;
    if (r->base == 4) GAMEAUDIO_OnRunnerEvent();
    if (r->base >= 1 && r->base <= 4 && !is_batter(r)) M().runnerAdvanced = 1;
    // A runner who still has to return keeps his force and does not leave after reaching home.
    if (has(r, RUNNER_MUST_RETURN)) return;
    r->flags &= ~RUNNER_FORCED;
    if (r->base == 4) RUNNER_LeaveAfterScoring(r);
}

// The fielder a runner coming home at speed can crash into: the holder, or with the ball still
// on its way, the chaser about to take it.
PlayerActor* fielder_at_home() {
    MatchState& m = M();
    if (PlayerActor* holder = MATCH_Actor(m, m.holder)) return holder;
    if (!BALL_InFlight() || m.ball.arrivalTicks > kCatchAtHome) return nullptr;
    return MATCH_Actor(m, m.chaser);
}

// One case applies at most, a slide taking precedence over a flagged tag, and that over a sprint
// into home. The last needs the fielder to be at the plate himself.
void play_at_base(PlayerActor* r) {
    if (has(r, RUNNER_SLIDING)) {
        FIELDER_TagOnSlide(r);
    } else if (has(r, RUNNER_TAG_ON_ARRIVAL)) {
        FIELDER_TagCrash(r, MATCH_Actor(M(), M().holder));
    } else if (r->target == 4 && r->burstTicks > 0) {
        PlayerActor* f = fielder_at_home();
        if (f && FIELD_ActorAtBase(f, f->pos, 4)) FIELDER_TagCrash(r, f);
    }
}

}  // namespace

// ---- slots and resets ---------------------------------------------------------------------

void RUNNER_Reset() {
    MatchState& m = M();
    for (uint32_t& r : m.runnerSlot) r = 0;
    for (int i = 0; i < 4; ++i) {
        m.leadAggression[i] = m.runAggression[i] = 1;
        m.stealOrder[i] = 0;
    }
    RUNNER_ResetPlan();
}

// Mode 1 refreshes the estimates (and steers the runners outside live play); mode 0 steers
// them after the fielding update of live play. The controller counts the runs.
int32_t RUNNER_Update(int32_t mode) {
    const int32_t state = M().flowState;
    if (mode && state >= 6 && state <= 19) RUNNER_UpdateTimings(1);
    // The runners are steered before and during the pitch and while the ball is in play;
    // the other states move them themselves (trots, awards, the end of a play).
    const bool steered = state == 5 || state == 6 || state == 8 || state == 12 || state == 19;
    // State 19 steers in mode 0 alone, after the fielders have moved; mode 1 then refreshes the
    // timings and does nothing more. In unsteered states the controller does not run, so runs are
    // counted here directly.
    if (steered && (!mode || state != 19))
        RUNNER_Control();
    else if (!steered)
        RUNNER_CountRuns();
    return 0;
}

void RUNNER_HalfInningReset() {
    MatchState& m = M();
    // Empties the slots, so it has to come before they are filled again.
    RUNNER_Reset();
    for (int i = 0; i < 3; ++i) m.outHolder[i] = 0, m.outBase[i] = 0;
    RUNNER_FillSlots();
}

void RUNNER_ResetForAtBat() {
    RUNNER_ClearPitchFlags();
    RUNNER_FillSlots();
}

void RUNNER_ResetPerPitch() {
    // The per-pitch reset also restarts the count of outs on the play, which the at-bat reset
    // leaves alone.
    M().outsOnPlay = 0;
    RUNNER_ClearPitchFlags();
    RUNNER_FillSlots();
}

void RUNNER_ResetLeads() {
    for (uint8_t& a : M().leadAggression) a = 0;
}

void RUNNER_PrePitchStep() {
    RUNNER_UpdateTimings(0);
    RUNNER_Control();
}

int RUNNER_StealInProgress() { return RUNNER_StealOrdered(nullptr); }
int32_t RUNNER_DivesBack(const PlayerActor* runner) {
    return runner ? RUNNER_DiveBackCount(runner->base) : 0;
}

// Rebuilds the slots from the bases held now, so it belongs between plays: during one it would
// lose where each runner started. The batting team is ten consecutive handles. Inactive players
// and those with base 4 or more are skipped, and if two share a base the later handle takes the
// slot.
void RUNNER_FillSlots() {
    MatchState& m = M();
    for (int s = 1; s < RUNNER_SLOTS; ++s) m.runnerSlot[s] = 0;
    if (m.battingTeam) {
        for (uint32_t h = m.battingTeam; h < m.battingTeam + 10; ++h) {
            PlayerActor* a = MATCH_Actor(m, h);
            if (!a || !active(a) || a->base >= 4) continue;
            m.runnerSlot[a->base] = h;
            a->startBase = a->base;
        }
    }
    // Overwrites whatever the loop put in slot 0, since batting-team players with base 0 land
    // there too.
    m.runnerSlot[0] = m.batter;
    m.onDeckCopy = m.onDeck;
    for (int s = 0; s < RUNNER_SLOTS; ++s)
        if (PlayerActor* r = slot_runner(s)) r->slot = static_cast<uint8_t>(s);
}

void RUNNER_ComputeForces() {
    // The chain starts at the batter and breaks at the first empty slot. With the batter and
    // runners on first and third, the runner on first is forced and the one on third is not.
    bool chain = true;
    for (int s = 0; s < RUNNER_SLOTS; ++s) {
        PlayerActor* r = slot_runner(s);
        if (!r) {
            chain = false;
            continue;
        }
        if (chain)
            r->flags |= RUNNER_FORCED;
        else
            r->flags &= ~RUNNER_FORCED;
        r->flags &= ~(RUNNER_JUDGED | RUNNER_ORDERED);
        r->flags2 &= ~RUNNER2_ON_BASE_BY_SLIDE;
    }
}

// Removes the force from the given runner and those in higher slots, who no longer have to make
// room. Runners who must return keep theirs, because that force pulls them back rather than
// forward.
void RUNNER_LiftForces(PlayerActor* runner) {
    if (!runner) return;
    runner->flags &= ~RUNNER_FORCED;
    for (int s = slot_index(runner) + 1; s < RUNNER_SLOTS; ++s)
        if (PlayerActor* r = slot_runner(s); r && !has(r, RUNNER_MUST_RETURN)) r->flags &= ~RUNNER_FORCED;
}

void RUNNER_OnFlyCaught() {
    if (M().outs >= 3) return;
    for (int s = 1; s < RUNNER_SLOTS; ++s) {
        PlayerActor* r = slot_runner(s);
        // The slot number is the base he held at the pitch, so a runner still standing there owes
        // nothing. The batter in slot 0 is not considered.
        if (!r || out(r) || stands_on(r, s)) continue;
        // The two flags together make a force backwards: RUNNER_IsSafeOnBase then asks for his own
        // base instead of the next one.
        r->flags = (r->flags | RUNNER_MUST_RETURN | RUNNER_FORCED) & ~RUNNER_ORDERED;
        r->flags2 &= ~RUNNER2_ON_BASE_BY_SLIDE;
    }
}

void RUNNER_ClearPitchFlags() {
    constexpr uint32_t flags = RUNNER_FORCED | RUNNER_LEAD_MASK | RUNNER_PITCH_BIT17 | RUNNER_ORDERED |
                               RUNNER_TAG_ON_ARRIVAL | RUNNER_MUST_RETURN | RUNNER_SLIDE_WANTED |
                               RUNNER_SLIDING;
    constexpr uint32_t flags2 =
        RUNNER2_ON_BASE_BY_SLIDE | RUNNER2_PITCH_BIT17 | RUNNER2_RUN_PENDING | RUNNER2_RUN_COUNTED;
    for (int s = 0; s < RUNNER_SLOTS; ++s) {
        if (PlayerActor* r = slot_runner(s)) {
            r->flags &= ~flags;
            r->flags2 &= ~flags2;
        }
    }
    for (uint8_t& o : M().stealOrder) o = 0;
}

int RUNNER_ResetBasesToSlots() {
    const MatchState& m = M();
    // After a foul or the third out the bases are left as they are; the result is 1 either way.
    if (m.foulBall || m.outs >= 3) return 1;
    for (int s = 0; s < RUNNER_SLOTS; ++s)
        if (PlayerActor* r = slot_runner(s); r && active(r) && !out(r)) r->base = static_cast<uint8_t>(s);
    return 1;
}

void RUNNER_DropOutRunners() {
    // The slot keeps its entry, but the next fill skips inactive players on the bases.
    for (int s = 0; s < RUNNER_SLOTS; ++s)
        if (PlayerActor* r = slot_runner(s); r && out(r)) r->flags &= ~ACTOR_ACTIVE;
}

// ---- queries ------------------------------------------------------------------------------

PlayerActor* RUNNER_StandingOn(int32_t base) {
    for (int s = 0; s < RUNNER_SLOTS; ++s) {
        PlayerActor* r = slot_runner(s);
        if (r && active(r) && r->base == base && stands_on(r, base)) return r;
    }
    return nullptr;
}

// Gives 0 for null, for an out runner and for one touching neither his base nor his target. A
// forced runner must stand on the base he owes: one forced from first is not safe while still on
// first, because he owes second.
int RUNNER_IsSafeOnBase(const PlayerActor* runner) {
    if (!runner || out(runner)) return 0;
    if (!stands_on(runner, runner->base) && !stands_on(runner, runner->target)) return 0;
    if (has(runner, RUNNER_FORCED)) {
        const int32_t owed = has(runner, RUNNER_MUST_RETURN) ? runner->base : runner->base + 1;
        if (!stands_on(runner, owed)) return 0;
    }
    const int32_t mine = slot_index(runner);
    for (int s = 0; s < RUNNER_SLOTS; ++s) {
        const PlayerActor* other = slot_runner(s);
        if (!other || other == runner || !active(other) || out(other) || has(other, RUNNER_FORCED)) continue;
        // Two runners on one base: the one from the higher slot keeps it, and the one behind him
        // is not safe.
        if (other->base == runner->base && stands_on(other, other->base) && mine < s) return 0;
    }
    return 1;
}

PlayerActor* RUNNER_WithBase(int32_t base) {
    for (int s = 0; s < RUNNER_SLOTS; ++s)
        if (PlayerActor* r = slot_runner(s); r && active(r) && r->base == base) return r;
    return nullptr;
}

PlayerActor* RUNNER_FindHeadingFor(int32_t base) {
    // Home can be asked for as 0, but runners head for it as 4.
    if (base == 0) base = 4;
    for (int s = 0; s < RUNNER_SLOTS; ++s) {
        PlayerActor* r = slot_runner(s);
        if (r && active(r) && r->target == base && !RUNNER_IsSafeOnBase(r)) return r;
    }
    return nullptr;
}

// With nobody to find it returns null and writes RUNNER_NO_DISTANCE. At equal distances the lower
// slot wins.
PlayerActor* RUNNER_NearestUnsafe(const int32_t point[3], int32_t* distance) {
    PlayerActor* best = nullptr;
    int32_t nearest = RUNNER_NO_DISTANCE;
    for (int s = 0; s < RUNNER_SLOTS; ++s) {
        PlayerActor* r = slot_runner(s);
        if (!r || !active(r) || RUNNER_IsSafeOnBase(r)) continue;
        const int32_t d = PLAYER_GroundDistance(r->pos, point);
        if (d < nearest) nearest = d, best = r;
    }
    if (distance) *distance = nearest;
    return best;
}

int RUNNER_AnyOffHome() {
    for (int s = 0; s < RUNNER_SLOTS; ++s)
        if (const PlayerActor* r = slot_runner(s); r && active(r) && r->base != 0) return 1;
    return 0;
}

// The scan runs from the highest slot down, so its first match is the lead runner of that base. If
// that is the given runner himself the answer is null.
PlayerActor* RUNNER_LeadRunnerOnSameBase(const PlayerActor* runner) {
    if (!runner) return nullptr;
    for (int s = RUNNER_SLOTS - 1; s >= 0; --s) {
        PlayerActor* r = slot_runner(s);
        if (r && active(r) && !out(r) && r->base == runner->base) return r == runner ? nullptr : r;
    }
    return nullptr;
}

int32_t RUNNER_BallHolderBase() {
    const PlayerActor* holder = MATCH_Actor(M(), M().holder);
    return holder ? FIELDER_BaseNear(holder) : FIELD_NO_BASE;
}

int32_t RUNNER_CountForced() {
    int32_t n = 0;
    for (int s = 0; s < RUNNER_SLOTS; ++s)
        if (const PlayerActor* r = slot_runner(s); r && has(r, RUNNER_FORCED) && !out(r)) ++n;
    return n;
}

PlayerActor* RUNNER_ForcedAt(int32_t base) {
    for (int s = 0; s < RUNNER_SLOTS; ++s) {
        PlayerActor* r = slot_runner(s);
        if (!r || !active(r) || !has(r, RUNNER_FORCED)) continue;
        // A forward force is due at the base after the runner's own. A returning one matches at
        // each base from his current one down to his slot: a runner from first with base 2 matches
        // at second and at first.
        if (!has(r, RUNNER_MUST_RETURN) ? r->base == base - 1 : (s <= base && r->base >= base)) return r;
    }
    return nullptr;
}

int RUNNER_PlayStillLive() {
    // The batter on his way to first is judged by himself, since even when out he keeps the play
    // going until he has run far enough.
    if (const PlayerActor* b = slot_runner(0); b && b->base == 0 && b->target == 1) {
        if (!out(b) || b->pos[2] <= kPathCap) return 1;
    }
    for (int s = 0; s < RUNNER_SLOTS; ++s) {
        const PlayerActor* r = slot_runner(s);
        if (!r || out(r) || !active(r)) continue;
        if (has(r, RUNNER_MUST_RETURN | RUNNER_OVERRUN)) return 1;
        if (r->base >= 1 && r->base <= 3 && !RUNNER_IsSafeOnBase(r)) return 1;
        // A target one past his base means he is still advancing, even if he touches a base at
        // this moment.
        if (r->target == r->base + 1) return 1;
    }
    return 0;
}

int RUNNER_AnyOnBase() {
    for (int s = 0; s < RUNNER_SLOTS; ++s) {
        const PlayerActor* r = slot_runner(s);
        if (!r || !active(r) || out(r)) continue;
        if ((r->base >= 1 && r->base <= 3) || (r->target >= 1 && r->target <= 4) ||
            has(r, RUNNER_MUST_RETURN))
            return 1;
    }
    return 0;
}

int RUNNER_BasesLoaded() {
    const MatchState& m = M();
    return m.runnerSlot[1] && m.runnerSlot[2] && m.runnerSlot[3] ? 1 : 0;
}

int32_t RUNNER_SlotOf(const PlayerActor* runner) {
    const uint32_t h = runner ? MATCH_ActorHandle(M(), runner) : 0;
    // Empty slots hold 0, so a zero handle must not be searched for.
    for (int s = 0; h && s < RUNNER_SLOTS; ++s)
        if (M().runnerSlot[s] == h) return s;
    return RUNNER_NO_SLOT;
}

// Distance along the base path from home, 1440 to each side. Each case carries on where the last
// ended: a runner from first is at 1440 when x is 0 and at 2140 when x is -700. Home at the end is
// 5760.
int32_t RUNNER_PathDistance(const PlayerActor* r) {
    if (!r) return RUNNER_NO_DISTANCE;
    switch (r->base) {
    case 0: return r->pos[2];
    case 1: return 1440 - r->pos[0];
    case 2: return 4320 - r->pos[2];
    case 3: return r->pos[0] + 5760;
    default: return RUNNER_NO_DISTANCE;
    }
}

// Reports the runner from the lowest slot with an order, and his goal as the next base. The output
// is left unwritten when there is no steal.
int RUNNER_StealOrdered(int32_t* base) {
    const MatchState& m = M();
    if (m.foulBall) return 0;
    for (int s = 1; s < RUNNER_SLOTS; ++s) {
        if (!m.runnerSlot[s] || !m.stealOrder[s]) continue;
        if (base) *base = s + 1;
        return 1;
    }
    return 0;
}

// ---- running orders -----------------------------------------------------------------------

void RUNNER_RunToBase(PlayerActor* runner, int32_t from, int32_t to, int32_t mode) {
    if (!runner || (runner->routeFlags & kCelebrating)) return;
    runner->figure.lookFlags &= ~7u;
    runner->ranThisPlay = 1;
    if (has(runner, RUNNER_OVERRUN)) runner->flags |= RUNNER_OVERRUN_ENDED;
    // An order to the base he already holds counts as a return, so from 1 to 1 brings a runner
    // with a lead back to first.
    if (from < to)
        advance(runner, from, to, mode);
    else
        hold_or_return(runner, to, mode);
}

void RUNNER_SendToBase(PlayerActor* runner, int32_t base, int32_t mode) {
    if (!runner) return;
    if (ROUTE_Done(runner)) {
        RUNNER_RunToBase(runner, runner->base, base, mode);
    } else {
        // A running player is stopped first and turned toward the new base when the stop animation
        // ends. If RUNNER_Stop refuses, he carries on to his present target.
        if (runner->target != base && base >= 1 && base <= 4 && !has(runner, RUNNER_OVERRUN) &&
            RUNNER_Stop(runner))
            route_after_animation(runner, base);
        if (ROUTE_Done(runner) && has(runner, RUNNER_OVERRUN))
            RUNNER_RunToBase(runner, runner->base, base, mode);
    }
    // An overrun belongs to first base, so the flag goes as soon as he has another target.
    if (has(runner, RUNNER_OVERRUN) && runner->target != 1) runner->flags &= ~RUNNER_OVERRUN;
}

// Returns 1 if the route was ended. A runner within 240 units of his target is let through, as is
// one without a route or with a target beyond home; the overrun flag is cleared even then. A
// runner whose overrun was ended stops without the stop animation.
int RUNNER_Stop(PlayerActor* runner) {
    runner->flags &= ~RUNNER_OVERRUN;
    if (ROUTE_Done(runner) || runner->target > 4) return 0;
    int32_t goal[3];
    base_point(runner->target, goal);
    if (PLAYER_GroundDistance(runner->pos, goal) < kStopReach) return 0;
    ROUTE_Stop(runner);
    if (!has(runner, RUNNER_OVERRUN_ENDED)) ANIM_Play(&runner->figure, kStop, runner->figure.heading, 0);
    return 1;
}

void RUNNER_EndSlide(FigureAnim* fig) {
    PlayerActor* r = fig ? MATCH_Actor(M(), fig->playerOwner) : nullptr;
    fig->callback = 0;
    if (!r) return;
    r->flags2 &= ~RUNNER2_ON_BASE_BY_SLIDE;
    if (r->base > 4) return;
    int32_t at[3];
    base_point(r->base, at);
    // The height is left alone. By now his base is the one he slid into, because the arrival
    // updated it after starting the callback.
    r->pos[0] = at[0], r->pos[2] = at[2];
    fig->heading = kBaseHeading[r->base];
}

void RUNNER_ResumeAfterAnimation(FigureAnim* fig) {
    PlayerActor* r = fig ? MATCH_Actor(M(), fig->playerOwner) : nullptr;
    fig->callback = 0;
    fig->flags &= ~static_cast<uint32_t>(ANIMF_TRAVEL);
    if (!r) return;
    r->flags &= ~RUNNER_SLIDING;
    // Sent as an awarded order, so when he goes forward advance also marks him forced and moves up
    // a runner in his way.
    RUNNER_SendToBase(r, r->target, RUNNER_ORDER_AWARDED);
}

void RUNNER_ArriveAtBase(PlayerActor* runner) {
    MatchState& m = M();
    if (!runner || runner->target == RUNNER_TARGET_LEAD || (runner->routeFlags & kCelebrating)) return;
    // Must come before the flags are cleared, because it reads the slide and tag flags to choose
    // the play.
    play_at_base(runner);
    m.playTimers[0] = 0;
    runner->flags &= ~(RUNNER_TAG_ON_ARRIVAL | RUNNER_SLIDE_WANTED | RUNNER_JUDGED);
    runner->flags2 &= ~(RUNNER2_ON_BASE_BY_SLIDE | RUNNER2_ARRIVAL_BIT6);
    if (m.playPhase != 3) runner->flags &= ~RUNNER_ORDERED;
    const int32_t slot = slot_index(runner);
    // The stored slot can be outside the table when he holds no slot, hence the range check.
    if (m.playPhase != 0 && slot < RUNNER_SLOTS) m.stealOrder[slot] = 0;
    if (runner->target == RUNNER_TARGET_FACE) {
        const PlayerActor* ref = MATCH_Actor(m, m.reference182D4);
        ANIM_Play(&runner->figure, kFaceAnim,
                  ref ? ROUTE_Heading(runner->pos, ref->pos) : runner->figure.heading, 0);
        return;
    }
    // His base is still the one he came from here, so it is the bytes of the base left behind that
    // are cleared.
    if (runner->base >= 1 && runner->base <= 3 && runner->target != runner->base) {
        m.baseFlags[kDiveBacks + runner->base] = 0;
        m.baseFlags[kPlayBytes + runner->base] = 0;
    }
    // An out runner just takes over the base number: no run is marked and no force is settled.
    if (out(runner)) {
        runner->base = runner->target;
        if (runner->base == 4) RUNNER_LeaveAfterScoring(runner);
        return;
    }
    // Called after the on-base flag was cleared above, because after_slide sets it again.
    if (has(runner, RUNNER_SLIDING)) after_slide(runner);
    // The pending and counted flags keep a second arrival at home from marking another run.
    if (m.outs < 3 && runner->target == 4 && !(runner->flags2 & (RUNNER2_RUN_PENDING | RUNNER2_RUN_COUNTED)))
        runner->flags2 |= RUNNER2_RUN_PENDING;
    if (runner->target == runner->base)
        back_on_base(runner);
    else
        new_base(runner);
}
