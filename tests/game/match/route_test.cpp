/*
 * Sends fielders and runners along routes and checks when a route starts, how long it takes and
 * what happens at its end. A test places an actor, asks for a route, then advances him a tick at a
 * time, directly or through the match loop, until ROUTE_Done answers. The actors live in the
 * shared MATCH_state, so the fixture first brings them all to the same idle condition.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/league/player.h"
#include "game/match/match.h"
#include "game/match/fielder.h"
#include "game/match/matchstate.h"
#include "game/match/route.h"
#include "game/match/runspeed.h"
#include "tests/game/match/locomotion_fixture.h"

namespace {

struct Route : locomotion::Field {
    void SetUp() override {
        Field::SetUp();
        setWord(DIFF_CPU_PLAY, 3);
        // A locked figure or certain action bits make a route request fail, so both are cleared
        // before any test asks for one.
        for (PlayerActor& a : MATCH_state.actors) {
            a.figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
            a.flags |= ACTOR_ACTIVE;
            a.action = 0;
            ROUTE_Reset(&a);
        }
    }

    static void place(PlayerActor* a, int32_t x, int32_t z) {
        const int32_t at[3] = {x, 0, z};
        PLAYER_PlaceAt(a, at, -1, 0);
    }

    // Steps until the route is done; the ticks it took, or -1 past the limit.
    static int32_t walk(PlayerActor* a, int32_t limit = 2000) {
        // The step comes before the check, so a route that ends on its first step gives 1.
        for (int32_t t = 1; t <= limit; ++t) {
            PLAYER_StepLocomotion(a);
            if (ROUTE_Done(a)) return t;
        }
        return -1;
    }
};

TEST_F(Route, TooLongARouteIsRefusedAndLeavesTheActorAsHeWas) {
    PlayerActor* f = fielder(5);
    place(f, 0, 0);
    const int32_t far[3] = {6000, 0, 5400};  // 8,072 units
    ROUTE_To(f, f->pos, far, 7);
    EXPECT_TRUE(ROUTE_Done(f));
    EXPECT_EQ(f->goal[0], 0);
    EXPECT_EQ(f->goal[2], 0);
    EXPECT_EQ(ROUTE_Check(f, f->pos, far, 7), 1);

    // Exactly 8,000 units is still accepted, which puts the limit between this and the 8,072
    // refused above.
    const int32_t edge[3] = {8000, 0, 0};
    ROUTE_To(f, f->pos, edge, 7);
    EXPECT_FALSE(ROUTE_Done(f));
    EXPECT_EQ(f->goal[0], 8000);
}

TEST_F(Route, RouteToWhereHeStandsFinishesAFielderAndRefusesARunner) {
    PlayerActor* f = fielder(5);
    place(f, 300, 900);
    // Cleared so that the 7s expected below can only come from this call.
    f->target = 0;
    f->base = 0;
    ROUTE_ToChecked(f, f->pos, f->pos, 7);
    EXPECT_TRUE(ROUTE_Done(f));
    EXPECT_EQ(f->target, 7);
    EXPECT_EQ(f->base, 7);  // the arrival ran

    PlayerActor* r = runner();
    place(r, 10, 20);
    r->target = 1;
    // A runner gets 1, the refusal, and his target stays 1 instead of becoming 2.
    EXPECT_EQ(ROUTE_Check(r, r->pos, r->pos, 2), 1);
    EXPECT_EQ(r->target, 1);
}

TEST_F(Route, ARunningRouteTowardTheSameGoalIsNotRestarted) {
    PlayerActor* f = fielder(5);
    place(f, 0, 0);
    const int32_t to[3] = {0, 0, 1000};
    ROUTE_ToChecked(f, f->pos, to, 7);
    ASSERT_FALSE(ROUTE_Done(f));
    PLAYER_StepLocomotion(f);
    // Read after a step, so that a restart with a fresh count would show.
    const int16_t left = f->routeTicks;
    EXPECT_EQ(ROUTE_Check(f, f->pos, to, 7), 1);
    // With the figure locked, even a different goal is refused.
    f->figure.flags |= ANIMF_LOCKED;
    const int32_t other[3] = {500, 0, 0};
    EXPECT_EQ(ROUTE_Check(f, f->pos, other, 7), 1);
    EXPECT_EQ(f->routeTicks, left);
}

TEST_F(Route, AFielderWalksTheLegInTheTicksTheRouteForetold) {
    PlayerActor* f = fielder(5);
    place(f, -200, 100);
    const int32_t to[3] = {400, 0, 900};  // 1,000 units
    ROUTE_To(f, f->pos, to, 7);
    const int32_t foretold = f->routeTicks;
    EXPECT_EQ(foretold, PLAYER_TicksToPoint(f, nullptr, to, 0));
    // Speed is in 1/65536 units per tick: 333214 is about 5.08 units, so 1,000 units take 196
    // whole ticks.
    EXPECT_NEAR(foretold, 1000LL * 65536 / 333214, 1);
    const int32_t took = walk(f);
    // The last 40 units count as arrived.
    EXPECT_GE(took, foretold - 9);
    // At 5.08 units a tick, the 40 units are worth nearly 8 ticks, hence the 9 allowed on the
    // early side. The position still ends exactly on the goal.
    EXPECT_LE(took, foretold + 1);
    EXPECT_EQ(f->pos[0], 400);
    EXPECT_EQ(f->pos[2], 900);
    EXPECT_EQ(f->base, 7);
    // Each step moved him along the straight line toward the goal.
    EXPECT_EQ(f->runClass, 7);
}

TEST_F(Route, ALegPointWithin40UnitsInXAndZIsReached) {
    // Each axis is tested by itself. From 43, 43 the step leaves about 39.4 on both, which counts
    // as reached although the straight distance is still about 56. From 20, 60 about 55 remain in
    // z, too many however small x is.
    struct Case {
        int32_t dx, dz;
        bool reached;
    } cases[] = {{43, 43, true}, {0, 45, true}, {60, 0, false}, {20, 60, false}};
    for (const Case& c : cases) {
        PlayerActor* f = fielder(5);
        place(f, 0, 0);
        const int32_t to[3] = {0, 0, 2000};
        ROUTE_To(f, f->pos, to, 7);
        // Near the end of the leg: one step of about 5 units toward it comes first.
        f->pos[0] = c.dx;
        f->pos[2] = 2000 - c.dz;
        // The fine position holds the same place in 1/65536 units and has to move together with
        // pos.
        f->fine[0] = f->pos[0] * 65536;
        f->fine[2] = f->pos[2] * 65536;
        PLAYER_StepLocomotion(f);
        EXPECT_EQ(ROUTE_Done(f) != 0, c.reached) << c.dx << "," << c.dz;
        if (c.reached) {
            EXPECT_EQ(f->pos[0], 0);
            EXPECT_EQ(f->pos[2], 2000);
        }
    }
}

TEST_F(Route, ABurstRestartsTheRunAtTheBurstClassAndSpeed) {
    PlayerActor* f = fielder(5);
    place(f, 0, 0);
    PLAYER_Burst(f, 20);
    EXPECT_EQ(f->burstTicks, 0);  // standing: no burst
    const int32_t to[3] = {0, 0, 3000};
    ROUTE_To(f, f->pos, to, 7);
    const int16_t before = f->routeTicks;
    PLAYER_Burst(f, 20);
    EXPECT_EQ(f->burstTicks, 20);
    EXPECT_EQ(f->runClass, 8);
    PLAYER_StepLocomotion(f);
    EXPECT_EQ(f->speed, 333214 + 153791);
    // A plain countdown takes off one tick; a larger drop shows the remaining time was worked out
    // again at the higher speed.
    EXPECT_LT(f->routeTicks, before - 1);
    PLAYER_Burst(f, 5);  // a running burst only has its ticks replaced
    EXPECT_EQ(f->burstTicks, 5);
    for (int i = 0; i < 5; ++i) PLAYER_StepLocomotion(f);
    EXPECT_EQ(f->burstTicks, 0);
    EXPECT_EQ(f->runClass, 7);
}

TEST_F(Route, ReactionsFollowTheRatingAndTheSide) {
    struct Case {
        bool fielding;
        int32_t rating;
        bool steal;
        int32_t hitType;
        int32_t reaction;
    } cases[] = {
        {true, 0, false, 0, 50},  {true, 99, false, 0, 21}, {true, 40, false, 0, 38},
        {false, 0, false, 0, 14}, {false, 99, false, 0, 7}, {false, 0, true, 0, 0},
        {true, 0, false, 5, 3},   {false, 0, false, 5, 0},
    };
    // A better rating shortens the delay: the fielder's 50, 38 and 21 fit 50 - rating * 3 / 10 in
    // whole numbers, as 40 takes off 12 and 99 takes off 29. A steal order removes the runner's
    // delay, and hit type 5 cuts the fielder's 50 to 3.
    for (const Case& c : cases) {
        // Nothing below takes a steal order back, so each case starts from a reset.
        reset();
        PlayerActor* a = c.fielding ? fielder(5) : runner();
        PLAYER_SetRecordField(MATCH_Record(MATCH_state, a->record), 26, c.rating);
        MATCH_state.hitType = static_cast<uint8_t>(c.hitType);
        if (c.steal && a->slot < 4) MATCH_state.stealOrder[a->slot] = 1;
        PLAYER_SetReaction(a);
        EXPECT_EQ(a->reaction, c.reaction) << c.fielding << " " << c.rating << " " << c.hitType;
    }
    // The reaction counts down in the step, also for a standing player.
    PlayerActor* f = fielder(5);
    f->reaction = 3;
    PLAYER_StepLocomotion(f);
    EXPECT_EQ(f->reaction, 2);
}

TEST_F(Route, TheMatchLoopWalksActivePlayersAlongTheirRoutes) {
    MatchState& m = MATCH_state;
    PlayerActor* f = fielder(6);
    place(f, -1500, 2500);
    const int32_t to[3] = {-1500, 0, 3300};
    PLAYER_RouteTo(f, f->pos, to, 7);
    const int32_t foretold = f->routeTicks;
    ASSERT_GT(foretold, 100);
    int32_t ticks = 0;
    while (!ROUTE_Done(f) && ticks < 1000) {
        MATCH_StepFigures();
        ++ticks;
    }
    EXPECT_LE(ticks, foretold + 1);
    EXPECT_GE(ticks, foretold - 9);
    EXPECT_EQ(f->pos[2], 3300);

    // A walk to the dugout ends off the field.
    PlayerActor* d = fielder(3);
    FIELDER_WalkToDugout(d);
    ASSERT_FALSE(ROUTE_Done(d));
    // The loop below runs on this flag, so it must be set at the start for the walk to be stepped
    // at all.
    ASSERT_TRUE(d->flags & ACTOR_ACTIVE);
    for (int i = 0; i < 3000 && (d->flags & ACTOR_ACTIVE); ++i) MATCH_StepFigures();
    EXPECT_FALSE(d->flags & ACTOR_ACTIVE);
    const FieldPoint& dugout = m.dugoutPoint[(d->flags & ACTOR_SIDE) ? 1 : 0];
    EXPECT_EQ(d->pos[0], dugout.x);
    EXPECT_EQ(d->pos[2], dugout.z);
}

TEST_F(Route, BattingAndPitchingActionsKeepAPlayerWhereHeIs) {
    // The same bits that the pitcher's tests call kSetting, kWalkingBack and kCelebrating.
    for (uint32_t bit : {1u << 18, 1u << 23, 1u << 24}) {
        PlayerActor* f = fielder(1);
        place(f, 0, 600);
        f->action = bit;
        const int32_t to[3] = {300, 0, 600};
        PLAYER_RouteTo(f, f->pos, to, 7);
        EXPECT_TRUE(ROUTE_Done(f)) << bit;
        // The same request succeeds once the action is cleared, so the bit alone held him back.
        f->action = 0;
        PLAYER_RouteTo(f, f->pos, to, 7);
        EXPECT_FALSE(ROUTE_Done(f)) << bit;
    }
}

TEST_F(Route, LegActionsRunAtTheirLegAndTheArrivalRoutineOnceAtTheEnd) {
    constexpr uint32_t kOverrun = 1u << 0;
    PlayerActor* r = runner();
    place(r, 0, 0);
    r->base = 1;
    const int32_t to[3] = {0, 0, 1200};
    ROUTE_To(r, r->pos, to, 2);
    ASSERT_FALSE(ROUTE_Done(r));
    // Two legs: the first, with the stand-on-first action, ends halfway.
    r->legs[1] = r->legs[0];
    // The original leg was copied to the second slot first, since this overwrites it. Action 5
    // clears the overrun flag, which makes the flag a probe for whether the action has run.
    r->legs[0] = RouteLeg{5, 0, 0, 600, 2, 0};
    r->legCount = 2;
    r->flags |= kOverrun;
    for (int i = 0; i < 2000 && (r->flags & kOverrun); ++i) PLAYER_StepLocomotion(r);
    EXPECT_FALSE(r->flags & kOverrun);
    // The leg may end up to 40 units short of its point, so he need not stand exactly at 600.
    EXPECT_NEAR(r->pos[2], 600, 45);
    EXPECT_EQ(r->legIndex, 1);
    EXPECT_FALSE(ROUTE_Done(r));

    // The route's own arrival routine runs when it ends, once.
    r->flags |= kOverrun;
    r->arrivalCallback = 5;
    EXPECT_GT(walk(r), 0);
    EXPECT_FALSE(r->flags & kOverrun);
    EXPECT_EQ(r->arrivalCallback, 0u);
    // Raised once more after the end: it stays up because the routine's number was zeroed when it
    // ran.
    r->flags |= kOverrun;
    PLAYER_StepLocomotion(r);
    EXPECT_TRUE(r->flags & kOverrun);
}

}  // namespace
