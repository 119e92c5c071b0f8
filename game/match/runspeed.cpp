/*
 * Turns an actor's state into a running speed in 16.16 field units a tick, and turns distances
 * into tick counts by dividing by that speed. PLAYER_RunSpeed picks a base speed and a factor from
 * the kind of run, the home-run state and whether the actor's team bats, then applies the upgrade,
 * reward and catch-up rules. The time estimates go through it unless a laid route already holds
 * the answer. It clears the run mode bits in flags2 after reading them, so asking for an estimate
 * can also change the actor.
 */
#include "game/match/runspeed.h"

#include "game/league/difficulty.h"
#include "game/league/player.h"
#include "game/league/reward.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/match/cpumgr.h"
#include "game/match/fixed16.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/render/anim.h"

namespace {

constexpr int32_t kOne = 65536;
constexpr int32_t kRunnerFactor = 32768;  // 0.5
constexpr int32_t kRunnerBase = 384477;
constexpr int32_t kHumanRunnerBase = 435740;
constexpr int32_t kRunnerBurst[3] = {102527, 102527, 51263};
constexpr int32_t kFielderBurst[3] = {153791, 153791, 76895};
constexpr int32_t kBuntCharge = 43574;
constexpr int32_t kOutfieldFactor = 62259;  // 0.95
constexpr int32_t kTenthUnit = 6554;        // 0.1 unit a tick
constexpr int32_t kBuntHit = 5;
constexpr int32_t kMinLockedTicks = 5;

MatchState& M() { return MATCH_state; }

int32_t side_of(const PlayerActor* a) { return (a->flags & ACTOR_SIDE) ? 1 : 0; }
uint32_t word() { return SETTINGS_block.difficultyWord; }

// Clamped to 0..2 because the result indexes the three-entry burst tables.
int32_t skill_index(const PlayerActor* a) {
    const int32_t s = DIFF_GetSideSkill(a);
    return s < 0 ? 0 : (s > 2 ? 2 : s);
}

// Rescales a 0..99 record field to 0..255, truncating: 50 becomes 128. An actor without a record
// rates 0 and still gets the minimum speed.
int32_t running_rating(const PlayerActor* a) {
    const PlayerRecord* r = MATCH_Record(M(), a->record);
    return r ? PLAYER_GetRecordField(r, 25) * 255 / 99 : 0;
}

// A runner who shares his base with another active runner runs on that runner's ratings.
const PlayerActor* rated_runner(const PlayerActor* a) {
    MatchState& m = M();
    for (int s = 3; s >= 0; --s) {
        const PlayerActor* o = MATCH_Actor(m, m.runnerSlot[s]);
        if (!o || o == a || !(o->flags & ACTOR_ACTIVE) || (o->flags & ACTOR_OUT)) continue;
        if (o->base == a->base) return o;
    }
    return a;
}

bool any_steal_order() {
    for (uint8_t s : M().stealOrder)
        if (s) return true;
    return false;
}

// Burst ticks count only while no steal order stands. Once any order is set, an actor without a
// pad gets half the burst, 102527 / 2 = 51263, and one with a pad gets none. The caller halves the
// sum.
int32_t runner_base(const PlayerActor* a) {
    const int32_t burst = kRunnerBurst[skill_index(a)];
    int32_t amount = kRunnerBase;
    if (!any_steal_order()) {
        if (a->burstTicks)
            amount += burst;
        else if (a->pad && DIFF_GetField(word(), DIFF_SKILL) == 0)
            amount = kHumanRunnerBase;
    } else if (!a->pad) {
        amount += burst / 2;
    }
    return RUNNER_SpeedValue(running_rating(rated_runner(a))) + amount;
}

// Human sides run at 1.1, 1.05 or 1.0 as the skill setting rises, CPU sides at 0.85, 0.9 or 1.0.
int32_t fielder_factor(const PlayerActor* a) {
    if (MATCH_IsSideHuman(side_of(a))) {
        const int32_t skill = DIFF_GetField(word(), DIFF_SKILL);
        return skill == 0 ? 72090 : skill == 1 ? 68813 : kOne;
    }
    const int32_t cpu = DIFF_GetField(word(), DIFF_CPU_PLAY);
    return cpu <= 1 ? 55706 : cpu == 2 ? 58982 : kOne;
}

int32_t fielder_base(PlayerActor* a, int32_t estimate, int32_t* factor) {
    MatchState& m = M();
    const uint32_t handle = MATCH_ActorHandle(m, a);
    *factor = fielder_factor(a);
    int32_t bonus = 0;
    // The burst is added once however many of these conditions hold.
    if (a->burstTicks || estimate || (!a->pad && m.pickedChaser == handle))
        bonus = kFielderBurst[skill_index(a)];
    // Positions 6 to 8 take the 0.95 factor and, through the else, never the bunt charge.
    if (a->position >= 6 && a->position <= 8)
        *factor = FIX_mul(*factor, kOutfieldFactor);
    else if (m.hitType == kBuntHit)
        bonus += kBuntCharge;
    // The player covering base 1 from position 1 runs as if rated 255, and in play phase 1 his
    // factor is at least 1.1.
    if (a->position == 1 && !a->pad && m.coverer[1] == handle) {
        if (m.playPhase == 1 && *factor < 72090) *factor = 72090;
        return RUNNER_SpeedValue(255) + bonus;
    }
    return RUNNER_SpeedValue(running_rating(a)) + bonus;
}

bool same_point(const int32_t a[3], const int32_t b[3]) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// A locked animation has to play out before the run starts, so its remaining ticks are added,
// except to moves shorter than five ticks.
int32_t locked_remainder(PlayerActor* a, int32_t ticks) {
    if (ticks < kMinLockedTicks || !(a->figure.flags & ANIMF_LOCKED)) return ticks;
    return ticks + ANIM_TicksRemaining(&a->figure);
}

int32_t ticks_for(int32_t distance, int32_t speed) {
    // Keeps the division defined for a zero or negative speed.
    if (speed < 1) speed = 1;
    return static_cast<int32_t>(static_cast<int64_t>(distance) * kOne / speed);
}

}  // namespace

bool PLAYER_Bats(const PlayerActor* a) { return side_of(a) == (M().battingSide & 1); }

// Linear in the rating: 0 gives 333214, 255 gives 487097. The product passes ten billion, hence
// the 64-bit arithmetic.
int32_t RUNNER_SpeedValue(int32_t r) {
    return static_cast<int32_t>((static_cast<int64_t>(r) * 1543 * 25631 + 32768) / 65536) + 333214;
}

int32_t PLAYER_RunSpeed(PlayerActor* a, int32_t estimate) {
    MatchState& m = M();
    const uint32_t kind = a->flags & (ACTOR_RUN_KIND_26 | ACTOR_RUN_KIND_27);
    const uint32_t mode = a->flags2 & ACTOR2_RUN_MODE_MASK;
    int32_t base;
    int32_t factor = kOne;
    if (kind & ACTOR_RUN_KIND_27) {
        base = (kind & ACTOR_RUN_KIND_26) ? RUN_SLOW_JOG_SPEED : RUN_JOG_SPEED;
    } else if ((m.homeRun && PLAYER_Bats(a)) || mode == 12 || mode == 16) {
        base = RUN_TROT_SPEED;
    } else if (PLAYER_Bats(a)) {
        factor = kRunnerFactor;
        base = runner_base(a);
    } else {
        base = fielder_base(a, estimate, &factor);
    }
    a->flags2 &= ~ACTOR2_RUN_MODE_MASK;
    // Added after the factor, so a bonus of 3 is worth 0.3 unit to runners and fielders alike.
    int32_t speed = FIX_mul(base, factor) + PLAYER_GetUpgradeBonus(4) * kTenthUnit;
    // Returns ahead of the catch-up test, so the reward speed wins when both apply.
    if (REWARD_IsActiveForTeam(3, m.teams[side_of(a)])) return RUN_REWARD_SPEED;
    if ((MANAGER_CatchUpActive(0) || MANAGER_CatchUpActive(1)) && !MATCH_IsSideHuman(side_of(a)))
        speed = RUN_CATCH_UP_SPEED;
    return speed;
}

int32_t PLAYER_GroundDistance(const int32_t a[3], const int32_t b[3]) {
    const int64_t dx = static_cast<int64_t>(a[0]) - b[0];
    const int64_t dz = static_cast<int64_t>(a[2]) - b[2];
    return static_cast<int32_t>(FIX_isqrt64(static_cast<uint64_t>(dx * dx + dz * dz)));
}

int32_t PLAYER_TicksToPoint(PlayerActor* a, const int32_t from[3], const int32_t point[3], int32_t estimate) {
    const bool fromHere = !from || same_point(from, a->pos);
    if (!from) from = a->pos;
    // A route already laid to exactly this goal keeps its own tick count, and the flags stay
    // untouched.
    if (fromHere && (a->routeFlags & 1u) && same_point(a->goal, point)) return a->routeTicks;
    const int32_t ticks = ticks_for(PLAYER_GroundDistance(from, point), PLAYER_RunSpeed(a, estimate));
    return fromHere ? locked_remainder(a, ticks) : ticks;
}

int32_t RUNNER_TimeToPoint(PlayerActor* a, const int32_t point[3], int32_t estimate) {
    return PLAYER_TicksToPoint(a, nullptr, point, estimate);
}

int32_t PLAYER_TicksForDistance(PlayerActor* a, int32_t distance) {
    // Passing 1 gives a fielder his burst; a runner's speed ignores the argument.
    return locked_remainder(a, ticks_for(distance, PLAYER_RunSpeed(a, 1)));
}
