/*
 * Pins the exact running speeds of runners and fielders, and the travel times worked out from
 * them. Speeds are 16.16 fixed-point units per tick, so small changes in a factor or its rounding
 * show up in the expected numbers. Each test sets difficulty words, flags, rewards or roles in the
 * shared match and then asks PLAYER_RunSpeed() for a runner or fielder. Looped cases call reset()
 * first, because those settings would otherwise carry over.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/league/difficulty.h"
#include "game/league/player.h"
#include "game/league/reward.h"
#include "game/league/settings.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/runspeed.h"
#include "tests/game/match/locomotion_fixture.h"

namespace {

using RunSpeed = locomotion::Field;

// The two ends of the rating range: about 5.08 units per tick at 0 and about 7.43 at 255.
TEST_F(RunSpeed, RatingScale) {
    EXPECT_EQ(RUNNER_SpeedValue(0), 333214);
    EXPECT_EQ(RUNNER_SpeedValue(255), 487097);
}

// The results move in steps of about 25631 from the plain 358846. A computer burst adds two steps
// with CPU play at 2 but one with it at 0, and a steal order alone adds one. For a human at skill
// 0 the steal order takes a step away, from 384477 down to 358846.
TEST_F(RunSpeed, RunnerFactorsByBurstStealAndController) {
    struct Case {
        const char* what;
        bool human;
        int32_t skill, cpuPlay;
        int16_t burst;
        bool steal;
        int32_t speed;
    } cases[] = {
        {"computer, plain", false, 0, 0, 0, false, 358846},
        {"computer burst, side skill 0", false, 0, 2, 30, false, 410109},
        {"computer burst, side skill 2", false, 0, 0, 30, false, 384477},
        {"human, skill 0", true, 0, 0, 0, false, 384477},
        {"human, skill 1", true, 1, 0, 0, false, 358846},
        {"computer with a steal order: half the burst", false, 0, 2, 0, true, 384477},
        {"human with a steal order", true, 0, 0, 0, true, 358846},
    };
    for (const Case& c : cases) {
        reset();
        setWord(DIFF_SKILL, c.skill);
        setWord(DIFF_CPU_PLAY, c.cpuPlay);
        PlayerActor* r = runner();
        if (c.human) giveController(r);
        r->burstTicks = c.burst;
        MATCH_state.stealOrder[2] = c.steal ? 1 : 0;
        EXPECT_EQ(PLAYER_RunSpeed(r, 0), c.speed) << c.what;
    }
}

TEST_F(RunSpeed, RunnerSharingABaseRunsOnTheOtherRatings) {
    MatchState& m = MATCH_state;
    PlayerActor* r = runner();
    PlayerActor* other = nullptr;
    for (PlayerActor& a : m.actors)
        if (&a != r && ((a.flags & ACTOR_SIDE) ? 1 : 0) == battingSide()) other = &a;
    ASSERT_NE(other, nullptr);
    other->flags = (other->flags | ACTOR_ACTIVE) & ~ACTOR_OUT;
    other->base = r->base;
    PLAYER_SetRecordField(MATCH_Record(m, other->record), 25, 99);
    m.runnerSlot[1] = MATCH_ActorHandle(m, other);
    EXPECT_EQ(PLAYER_RunSpeed(r, 0), 435787);
    // An out runner no longer counts as sharing the base, so r returns to the speed of his own
    // rating.
    other->flags |= ACTOR_OUT;
    EXPECT_EQ(PLAYER_RunSpeed(r, 0), 358846);
}

// The computer factors act on 333214: CPU play 0 gives 0.85 of it, or 283234, play 2 gives 0.9, or
// 299891, and play 3 leaves it whole. The estimate argument adds a bonus, which is halved for a
// human at skill 2: 333214 + 76895 = 410109.
TEST_F(RunSpeed, FielderFactorsByDifficultyAndRole) {
    struct Case {
        const char* what;
        bool human;
        int32_t skill, cpuPlay, position, estimate, hitType;
        int32_t speed;
    } cases[] = {
        {"computer, CPU play 0", false, 0, 0, 5, 0, 0, 283234},
        {"computer, CPU play 2", false, 0, 2, 5, 0, 0, 299891},
        {"computer, CPU play 3", false, 0, 3, 5, 0, 0, 333214},
        {"human skill 0, estimate", true, 0, 0, 5, 1, 0, 535708},
        {"human skill 1, estimate", true, 1, 0, 5, 1, 0, 511357},
        {"human skill 2, estimate: smaller bonus", true, 2, 0, 5, 1, 0, 410109},
        {"outfielder x 0.95", false, 0, 3, 7, 0, 0, 316552},
        {"infielder on a bunt", false, 0, 3, 5, 0, 5, 376788},
        {"outfielder on a bunt: no charge", false, 0, 3, 7, 0, 5, 316552},
    };
    for (const Case& c : cases) {
        reset();
        setWord(DIFF_SKILL, c.skill);
        setWord(DIFF_CPU_PLAY, c.cpuPlay);
        MATCH_state.hitType = static_cast<uint8_t>(c.hitType);
        PlayerActor* f = fielder(c.position);
        ASSERT_NE(f, nullptr) << c.what;
        if (c.human) giveController(f);
        EXPECT_EQ(PLAYER_RunSpeed(f, c.estimate), c.speed) << c.what;
    }
}

TEST_F(RunSpeed, PickedChaserAndCoveringPitcher) {
    MatchState& m = MATCH_state;
    setWord(DIFF_CPU_PLAY, 3);
    PlayerActor* ss = fielder(5);
    m.pickedChaser = MATCH_ActorHandle(m, ss);
    // 153791 is the chaser's bonus on top of the unscaled speed at CPU play 3.
    EXPECT_EQ(PLAYER_RunSpeed(ss, 0), 333214 + 153791);
    ss->pad = 1;  // a controller steers him: no chaser bonus
    EXPECT_EQ(PLAYER_RunSpeed(ss, 0), 333214);
    ss->pad = 0;
    // The pitcher covering first runs on the best rating; during the pitch at least x 1.1.
    setWord(DIFF_CPU_PLAY, 0);
    PlayerActor* p = fielder(1);
    m.coverer[1] = MATCH_ActorHandle(m, p);
    // 55706 is 0.85 in 16.16, and adding 32768 before the shift rounds to nearest. The top speed
    // 487097 therefore comes out as 414035.
    EXPECT_EQ(PLAYER_RunSpeed(p, 0), (487097 * 55706LL + 32768) >> 16);
    m.playPhase = 1;
    EXPECT_EQ(PLAYER_RunSpeed(p, 0), 535810);
}

TEST_F(RunSpeed, JogTrotAndOverrides) {
    MatchState& m = MATCH_state;
    PlayerActor* r = runner();
    PlayerActor* f = fielder(5);
    setWord(DIFF_CPU_PLAY, 0);
    r->flags |= ACTOR_RUN_KIND_27;
    EXPECT_EQ(PLAYER_RunSpeed(r, 0), 230686);
    // A fielder with both kinds set gets the slowest speed here, and passing 1 for the estimate
    // brings no bonus.
    f->flags |= ACTOR_RUN_KIND_27 | ACTOR_RUN_KIND_26;
    EXPECT_EQ(PLAYER_RunSpeed(f, 1), 128159);
    f->flags &= ~(ACTOR_RUN_KIND_27 | ACTOR_RUN_KIND_26);

    // An all-out run mode acts once.
    f->flags2 |= 12u;
    // The first call uses up the mode and clears its bits, so the speed must be read once before
    // the flags are checked.
    EXPECT_EQ(PLAYER_RunSpeed(f, 0), 487005);
    EXPECT_EQ(f->flags2 & ACTOR2_RUN_MODE_MASK, 0u);
    EXPECT_NE(PLAYER_RunSpeed(f, 0), 487005);

    m.homeRun = 1;
    r->flags &= ~ACTOR_RUN_KIND_27;
    EXPECT_EQ(PLAYER_RunSpeed(r, 0), 487005);
    EXPECT_NE(PLAYER_RunSpeed(f, 0), 487005);  // the trot is the batting team's
    m.homeRun = 0;

    // Reward 3 beats even a jog.
    r->flags |= ACTOR_RUN_KIND_27;
    // The jog flag is set again just before this, to show that the reward wins over it. The
    // fielder, on the other team, keeps his usual 283234.
    REWARD_ActivateForTeam(3, m.teams[battingSide()]);
    EXPECT_EQ(PLAYER_RunSpeed(r, 0), 768955);
    EXPECT_EQ(PLAYER_RunSpeed(f, 0), 283234);
}

// The aid is switched on for one team, yet it speeds up both sides as long as neither has a
// controller and the score is uneven.
TEST_F(RunSpeed, CatchUpAidSpeedsTheSidesWithoutController) {
    MatchState& m = MATCH_state;
    PlayerActor* r = runner();
    PlayerActor* f = fielder(5);
    REWARD_ActivateForTeam(26, m.teams[0]);
    m.totals[battingSide()].runs = 0;
    m.totals[1 - battingSide()].runs = 3;
    EXPECT_EQ(PLAYER_RunSpeed(r, 0), 640796);
    EXPECT_EQ(PLAYER_RunSpeed(f, 0), 640796);
    giveController(f);  // the fielding side now has a controller: only the other side runs faster
    EXPECT_NE(PLAYER_RunSpeed(f, 0), 640796);
    EXPECT_EQ(PLAYER_RunSpeed(r, 0), 640796);
    m.totals[battingSide()].runs = 3;  // nobody trails
    EXPECT_EQ(PLAYER_RunSpeed(r, 0), 358846);
}

TEST_F(RunSpeed, TicksToPoint) {
    PlayerActor* f = fielder(5);
    setWord(DIFF_CPU_PLAY, 3);
    const int32_t from[3] = {100, 0, 100};
    const int32_t to[3] = {400, 0, 500};  // 500 units on the ground
    // 500 units at 333214 take 98 ticks, the fraction being dropped.
    EXPECT_EQ(PLAYER_TicksToPoint(f, from, to, 0), static_cast<int32_t>(500LL * 65536 / 333214));
    // With the estimate bonus the same 500 units take 67 ticks, and PLAYER_TicksForDistance()
    // counts that bonus in by itself.
    EXPECT_EQ(PLAYER_TicksToPoint(f, from, to, 1), static_cast<int32_t>(500LL * 65536 / (333214 + 153791)));
    EXPECT_EQ(PLAYER_TicksForDistance(f, 500), static_cast<int32_t>(500LL * 65536 / (333214 + 153791)));
    // A running route toward the same point answers its own ticks.
    std::memcpy(f->goal, to, sizeof to);
    f->routeFlags |= 1;
    f->routeTicks = 77;
    EXPECT_EQ(PLAYER_TicksToPoint(f, nullptr, to, 0), 77);
    EXPECT_EQ(RUNNER_TimeToPoint(f, to, 0), 77);
    // The route's 77 ticks are used only when no starting point is given; with one, the time is
    // computed afresh.
    EXPECT_NE(PLAYER_TicksToPoint(f, from, to, 0), 77);
}

}  // namespace
