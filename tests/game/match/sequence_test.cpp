// The sequence routes: the batter-runner's run to first base and the scoring runner's
// celebration, walked tick by tick with the match's animations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/broadcast/gameaudio.h"
#include "game/match/action.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/runnerai.h"
#include "game/match/sequence.h"
#include "game/render/anim.h"
#include "tests/game/match/locomotion_fixture.h"

namespace {

constexpr int32_t kStanceOnBase = 106;
// Bounds the tick loops, so a run that never finishes fails its checks and does not hang the test.
constexpr int32_t kLimit = 3000;

// Walks real routes one tick at a time, so the order and effect of the route actions can be seen.
// SetUp() clears routes, flags and the plan on the whole field and starts with no time to spare,
// which means no turn at first unless a test calls margin().
struct Sequence : locomotion::Field {
    void SetUp() override {
        Field::SetUp();
        MatchState& m = MATCH_state;
        m.balls = 0;
        m.hitByPitch = 0;
        m.holder = 0;
        m.ball.pos[0] = 0, m.ball.pos[1] = 0, m.ball.pos[2] = 4000;  // far from first base
        for (PlayerActor& a : m.actors) {
            a.figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
            a.action = 0;
            a.flags &= ~(uint32_t{ACTOR_OUT} | RUNNER_OVERRUN);
            a.routeFlags = 0;
            ROUTE_Reset(&a);
        }
        RUNNER_ResetPlan();
        margin(0);
    }

    // Ticks to spare when the batter-runner reaches first base.
    static void margin(int32_t ticks) {
        RunnerPlan& p = RUNNER_Plan();
        // The time to spare is the ball's ticks to first less the runner's. His are set to 0, so
        // the ball's ticks are the margin itself; they are stored in 16 bits.
        p.BallTotalTicks[1] = static_cast<int16_t>(ticks);
        p.TicksNext[0] = 0;
    }

    static FieldPoint base(int32_t b) { return MATCH_state.basePoint[b]; }

    static PlayerActor* batterAtHome() {
        PlayerActor* b = runner();
        const FieldPoint h = base(0);
        const int32_t at[3] = {h.x, 0, h.z};
        PLAYER_PlaceAt(b, at, 107, 0);
        // The route to first gets its six legs only when he starts from base 0.
        b->base = 0;
        b->target = 0;
        return b;
    }

    static void runToFirst(PlayerActor* b) {
        const FieldPoint f = base(1);
        const int32_t to[3] = {f.x, 0, f.z};
        ROUTE_To(b, b->pos, to, 1);
    }

    // One tick in the order the tests rely on: the clock, then the movement, then the animation
    // frame.
    static void tick(PlayerActor* a) {
        ++MATCH_state.tickCounter;
        PLAYER_StepLocomotion(a);
        ANIM_Step(&a->figure);
    }

    // The match is exact, not within a tolerance, so a runner who stops one unit off the bag has
    // not arrived.
    static bool onFirst(const PlayerActor* a) {
        const FieldPoint f = base(1);
        return a->pos[0] == f.x && a->pos[2] == f.z;
    }

    // What a run to first base went through.
    struct Run {
        bool overran = false;
        int32_t farthest = 0;
        bool settled = false;
    };

    // Steps until he stands on first with his route done, the stance playing and the overrun over.
    // All four are needed, because he also crosses the bag while still running. If the limit is
    // reached first, settled stays false and the caller has to check it.
    static Run runUntilSettled(PlayerActor* b) {
        Run r;
        for (int t = 0; t < kLimit && !r.settled; ++t) {
            tick(b);
            r.overran |= (b->flags & RUNNER_OVERRUN) != 0;
            // First base lies in the +z direction from home, so the largest z shows how far past
            // the bag he went.
            if (b->pos[2] > r.farthest) r.farthest = b->pos[2];
            r.settled =
                ROUTE_Done(b) && b->figure.id == kStanceOnBase && !(b->flags & RUNNER_OVERRUN) && onFirst(b);
        }
        return r;
    }
};

// A y of 999 marks the last leg, here the second of the table, so two legs are copied and the rest
// ignored. The route's end comes from that leg's x and z, 3 and 4, and the base passed in replaces
// the table's own.
TEST_F(Sequence, CopyingLegsStopsAtTheLastLegAndTakesItsPoint) {
    PlayerActor* a = runner();
    const RouteLeg table[6] = {{3, 1, 0, 2, 9, 9}, {0, 3, 999, 4, 9, 9}, {5, 7, 0, 8, 9, 9},
                               {5, 7, 0, 8, 9, 9}, {5, 7, 0, 8, 9, 9},   {5, 7, 0, 8, 9, 9}};
    ROUTE_CopyLegs(a, a->legs, table, 4);
    EXPECT_EQ(a->legCount, 2);
    EXPECT_EQ(a->legs[0].action, 3u);
    EXPECT_EQ(a->legs[0].base, 4);
    EXPECT_EQ(a->legs[1].base, 4);
    EXPECT_EQ(a->routeEnd[0], 3);
    EXPECT_EQ(a->routeEnd[2], 4);
    EXPECT_EQ(a->legs[2].action, 0u);  // reset legs stay as they were

    // A table without an end is not read past six legs.
    RouteLeg open[6];
    // No leg here has y 999, so only the limit of six ends the copy.
    for (RouteLeg& l : open) l = RouteLeg{2, 10, 0, 20, 0, 0};
    ROUTE_CopyLegs(a, a->legs, open, 1);
    EXPECT_EQ(a->legCount, 6);
}

TEST_F(Sequence, TheBatterLeavingHomeRunsTheSixLegsWithTheTurnPointMoved) {
    PlayerActor* b = batterAtHome();
    runToFirst(b);
    ASSERT_EQ(b->legCount, 6);
    const uint32_t codes[6] = {3, 6, 7, 1, 0, 4};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(b->legs[i].action, codes[i]) << i;
        EXPECT_EQ(b->legs[i].base, 1) << i;
    }
    EXPECT_EQ(b->legs[1].x, -15);
    EXPECT_EQ(b->legs[1].z, 1259);
    EXPECT_EQ(b->legs[5].y, 999);
    // The goal is the end of the run beyond the bag, not the bag itself.
    EXPECT_EQ(b->goal[0], 50);
    EXPECT_EQ(b->goal[2], 1740);

    // From any other base the same call is one straight leg.
    ROUTE_Reset(b);
    // Base 2 is enough to lose the six legs, although he still stands at home and runs to the same
    // point.
    b->base = 2;
    runToFirst(b);
    EXPECT_EQ(b->legCount, 1);
    EXPECT_EQ(b->legs[0].action, 0u);
}

// The margin is still 0 from SetUp(), so he goes straight on, and the overrun flag must rise and
// then clear before he can settle.
TEST_F(Sequence, WithoutTheTurnHeRunsThroughFirstAndIsWalkedBackToTheBag) {
    PlayerActor* b = batterAtHome();
    runToFirst(b);
    const Run r = runUntilSettled(b);
    EXPECT_TRUE(r.overran);
    EXPECT_GT(r.farthest, 1700);  // past the bag to the end of the run
    ASSERT_TRUE(r.settled);
    EXPECT_EQ(b->base, 1);
    // 512 looks along -z, the way he walks back from the far end of the run.
    EXPECT_EQ(b->figure.heading, 512);
}

TEST_F(Sequence, WithTimeToSpareHeTakesTheTurnAndStopsOnFirst) {
    // 200 ticks are well above the 60 that the turn needs.
    margin(200);
    PlayerActor* b = batterAtHome();
    runToFirst(b);
    const Run r = runUntilSettled(b);
    EXPECT_FALSE(r.overran);
    EXPECT_LT(r.farthest, 1460);
    ASSERT_TRUE(r.settled);
    EXPECT_EQ(b->base, 1);
    EXPECT_EQ(b->figure.heading, SEQUENCE_FirstBaseFacing());
}

// The stop needs four balls or a hitByPitch of exactly 1; the value 2 does not count. The margin
// stays 0, so the other cases run through first and overrun it.
TEST_F(Sequence, TheStopOnTheBagIsOnlyForAWalkOrAHitBatter) {
    struct Case {
        uint8_t balls, hitByPitch;
        bool stops;
    };
    const Case cases[] = {{4, 0, true}, {0, 1, true}, {3, 0, false}, {0, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.balls) + " balls, hit-by-pitch " + std::to_string(c.hitByPitch));
        MATCH_state.balls = c.balls;
        MATCH_state.hitByPitch = c.hitByPitch;
        PlayerActor* b = batterAtHome();
        // The same actor is used in each case, so the flag is cleared to make an overrun seen here
        // belong to this run.
        b->flags &= ~RUNNER_OVERRUN;
        runToFirst(b);
        const Run r = runUntilSettled(b);
        ASSERT_TRUE(r.settled);
        EXPECT_EQ(r.overran, !c.stops);
        EXPECT_EQ(r.farthest < 1460, c.stops);
        if (c.stops) {
            EXPECT_EQ(b->figure.heading, SEQUENCE_FirstBaseFacing());
            EXPECT_EQ(b->base, 1);
        }
    }
    // The stance faces the pitcher's spot: toward -x and -z from first base.
    EXPECT_GT(SEQUENCE_FirstBaseFacing(), 256);
    EXPECT_LT(SEQUENCE_FirstBaseFacing(), 512);
}

// Being out is noticed when a leg ends, not at once: he runs the first leg, then gets the dugout
// as his target.
TEST_F(Sequence, AnOutBatterRunnerStopsAtTheFirstLegAndLeavesTheField) {
    PlayerActor* b = batterAtHome();
    runToFirst(b);
    b->flags |= ACTOR_OUT;
    for (int t = 0; t < kLimit && b->target != ROUTE_DUGOUT; ++t) tick(b);
    EXPECT_EQ(b->target, ROUTE_DUGOUT);
    EXPECT_LT(b->pos[2], 900);  // never got near first base
}

// Four cases for the check that action 6, the second leg's code, makes: 60 ticks are enough and 59
// are not, and neither four balls nor an out allows the turn, even with 500 to spare.
TEST_F(Sequence, TheTurnDecisionNeedsTimeAndAnOpenCount) {
    struct Case {
        int32_t margin;
        uint8_t balls;
        bool out;
        bool turns;
    };
    const Case cases[] = {
        {60, 0, false, true}, {59, 0, false, false}, {500, 4, false, false}, {500, 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.margin);
        margin(c.margin);
        MATCH_state.balls = c.balls;
        PlayerActor* b = batterAtHome();
        runToFirst(b);
        if (c.out) b->flags |= ACTOR_OUT;
        // Set by hand beforehand, so a refusal shows as the action clearing it.
        b->routeFlags |= ACTION_TAKE_TURN;
        ACTION_Run(b, 6);
        EXPECT_EQ((b->routeFlags & ACTION_TAKE_TURN) != 0, c.turns);
        // The actor is used again in the next case, which must not start with him out.
        b->flags &= ~ACTOR_OUT;
    }
    // Short of time with the ball close to first base he bursts.
    margin(0);
    MATCH_state.balls = 0;
    PlayerActor* b = batterAtHome();
    runToFirst(b);
    b->burstTicks = 0;
    MATCH_state.ball.pos[0] = 300, MATCH_state.ball.pos[2] = 1200;
    ACTION_Run(b, 2);
    EXPECT_EQ(b->burstTicks, 30);
}

// Adds a runner on third and a home run in progress to the field, for the trot to the plate.
struct Scoring : Sequence {
    static PlayerActor* runnerOnThird(int32_t identifier, PlayerActor* r = runner()) {
        const FieldPoint t = base(3);
        const int32_t at[3] = {t.x, 0, t.z};
        PLAYER_PlaceAt(r, at, 107, 768);
        r->base = 3;
        r->target = 3;
        const int32_t side = (r->flags & ACTOR_SIDE) ? 1 : 0;
        // The celebration is chosen by this identifier, which is filed by side and by the player's
        // slot, both taken from his flags.
        MATCH_state.photoIds[side][(r->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT] =
            static_cast<uint16_t>(identifier);
        // The celebration legs need a home run. A test that wants none has to clear this after
        // calling here.
        MATCH_state.homeRun = 1;
        return r;
    }

    static void runHome(PlayerActor* r) {
        const FieldPoint h = base(4);
        const int32_t to[3] = {h.x, 0, h.z};
        ROUTE_To(r, r->pos, to, 4);
    }
};

TEST_F(Scoring, TheTrotHomeStartsTheCelebrationShortOfThePlate) {
    PlayerActor* r = runnerOnThird(123);
    // The route prints the chosen sequence to stderr, so the capture has to start before
    // runHome().
    testing::internal::CaptureStderr();
    runHome(r);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("SEQUENCE: 58\r\n"), std::string::npos) << said;
    ASSERT_EQ(r->legCount, 2);
    EXPECT_EQ(r->legs[0].action, 8u);
    EXPECT_EQ(r->legs[1].y, 999);
    // Heading east toward the plate: 58 travels 40 units at his size, so it starts that far
    // short; the last leg runs 160 past.
    const int32_t travel = 40 * r->figure.heightScale / 65536;
    // At full height scale, 65536, the travel is 40 units, so the first leg ends near x -50 and
    // the last near -10 + 160 = 150.
    EXPECT_NEAR(r->legs[0].x, -10 - travel, 2);
    EXPECT_NEAR(r->legs[0].z, 10, 3);
    EXPECT_NEAR(r->legs[1].x, 150, 2);
    EXPECT_NEAR(r->legs[1].z, 10, 3);
    EXPECT_EQ(r->routeEnd[0], r->legs[0].x);
    // The goal is the spot where the celebration begins, not the end of the last leg.
    EXPECT_EQ(r->goal[0], r->legs[0].x);

    // Without a home run the same run is one leg.
    MATCH_state.homeRun = 0;
    r = runnerOnThird(7);
    // Cleared again because runnerOnThird() has just set it to 1.
    MATCH_state.homeRun = 0;
    runHome(r);
    EXPECT_EQ(r->legCount, 1);
}

TEST_F(Scoring, Identifier123CelebratesWith58AndOthersWithOneOfFour) {
    for (int i = 0; i < 8; ++i) {
        // Odd rounds use 123 and even ones 40, 42, 44 and 46, so the special identifier and
        // ordinary ones take turns on the same actor.
        PlayerActor* r = runnerOnThird(i % 2 ? 123 : 40 + i);
        testing::internal::CaptureStderr();
        runHome(r);
        testing::internal::GetCapturedStderr();
        const int32_t anim = SEQUENCE_Celebration(r);
        if (i % 2)
            EXPECT_EQ(anim, 58);
        else
            EXPECT_TRUE(anim >= 0x8000 && anim <= 0x8003) << anim;
    }
}

TEST_F(Scoring, TheCelebrationOwnsTheRunnerUntilItEndsThenHeScoresAndWalksOff) {
    PlayerActor* r = runnerOnThird(123);
    testing::internal::CaptureStderr();
    runHome(r);
    testing::internal::GetCapturedStderr();
    bool celebrated = false;
    int t = 0;
    // The loop further down carries on with the same t, so both share one limit of ticks.
    for (; t < kLimit && !celebrated; ++t) {
        tick(r);
        celebrated = r->figure.id == 58;
    }
    ASSERT_TRUE(celebrated);
    EXPECT_TRUE(r->routeFlags & ACTION_CELEBRATING);
    EXPECT_TRUE(ROUTE_Done(r));
    // Running orders do not take him away while he celebrates.
    RUNNER_RunToBase(r, 3, 4, RUNNER_ORDER_NORMAL);
    EXPECT_TRUE(ROUTE_Done(r));
    for (; t < kLimit && (r->routeFlags & ACTION_CELEBRATING); ++t) tick(r);
    EXPECT_FALSE(r->routeFlags & ACTION_CELEBRATING);
    EXPECT_EQ(r->lastTouched, 4);        // he scored ...
    EXPECT_EQ(r->target, ROUTE_DUGOUT);  // ... and walks off
    // A new route is running, so he is really on his way to the dugout and not merely aimed at it.
    EXPECT_FALSE(ROUTE_Done(r));
}

// An ordinary identifier is cheered at home and not away, while 123 is cheered away too.
TEST_F(Scoring, TheCrowdCheersForTheHomeTeamAndAlwaysFor123) {
    struct Case {
        bool home;
        int32_t identifier;
        bool cheer;
    };
    const Case cases[] = {{true, 9, true}, {false, 9, false}, {false, 123, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.home) + " " + std::to_string(c.identifier));
        MATCH_state.battingSide = c.home ? 0 : 1;
        // Actor 3 belongs to side 0 and actor 13 to side 1; the assertion below checks this, as
        // the case means nothing with the wrong side.
        PlayerActor* r = &MATCH_state.actors[c.home ? 3 : 13];
        ASSERT_EQ((r->flags & ACTOR_SIDE) == 0, c.home);
        r = runnerOnThird(c.identifier, r);
        testing::internal::CaptureStderr();
        runHome(r);
        testing::internal::GetCapturedStderr();
        // Emptied after the run home is set up, so that what is found in the slots comes from the
        // celebration alone.
        GAMEAUDIO_ClearEvents();
        ACTION_StartCelebration(&r->figure);
        // The crowd's celebration schedules what follows it (a burst at home, a chant away).
        bool scheduled = false;
        for (const AudioEvent& e : GAMEAUDIO_events.slots) scheduled = scheduled || e.state != 0;
        EXPECT_EQ(scheduled, c.cheer);
        // The last two cases use the same actor, and the celebration must not carry over from one
        // to the next.
        r->routeFlags = 0;
    }
}

}  // namespace
