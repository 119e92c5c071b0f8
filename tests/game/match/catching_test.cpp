// Catching: the catch timers read from the animation set, fielding skill, the catch roll on the
// seeded match generator, fumbles, the receiver's catch types and the dives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/broadcast/director.h"
#include "game/league/difficulty.h"
#include "game/league/player.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/ballwall.h"
#include "game/match/catching.h"
#include "game/match/dive.h"
#include "game/match/fielder.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/runspeed.h"
#include "game/shell/vmode.h"
#include "tests/game/match/flow_fixture.h"
#include "tests/support/wallmodel.h"

namespace {

// Drives the fielding code directly on the global match state: each test poses an actor and the
// ball, calls one or two fielding functions, then reads back the return value, the ball, the
// holder or the result registers. The fixture starts each test from a slow, fully aged batted ball
// that is sure to be caught, so a test only has to change what it studies. Velocities, readiness
// and ball samples are fixed point with 65536 as one unit, while positions and heights are whole
// units.
constexpr int32_t kOne = 65536;

// Shares MATCH_state and SETTINGS_block with the code under test, so the base SetUp has to run
// before these fields are overwritten. Only first and pitcher have their pose cleared here; a test
// using another fielder clears what it depends on itself.
struct Catching : flowtest::MatchFlow {
    void SetUp() override {
        MatchFlow::SetUp();
        PLAY_AssignTeams();
        MatchState& m = MATCH_state;
        SETTINGS_block.errorsOption = 1;
        m.forcedOutcome = 0;
        for (PlayerActor* a : {&first(), &pitcher()}) {
            a->reaction = 0;
            a->routeTicks = 0;
            a->flags2 = 0;
            a->pad = 0;
            a->action = FIELDER_ACTION_STANDING;
        }
        std::memset(&m.ball, 0, sizeof m.ball);
        m.ball.kind = 1;
        m.ball.live = 1;
        // 500 ticks is beyond the longest readiness limit tested below, 170, so the ball's age
        // does not weaken a catch unless a test lowers it.
        m.ball.ticksSinceLaunch = 500;
        // 10 is under the speed of 20 at which catches stop being certain.
        setVelocity(10);
    }

    // The number is added to the fielding team's base handle, so k must give a handle that
    // resolves to an actor: the pointer is dereferenced at once.
    static PlayerActor& fielder(uint32_t k) {
        return *MATCH_Actor(MATCH_state, MATCH_state.fieldingTeam + k);
    }
    static PlayerActor& first() { return fielder(2); }
    static PlayerActor& pitcher() { return fielder(1); }
    // Writes x only. SetUp zeroes y and z, so x alone is then the ball's whole speed; 10 becomes
    // 655360.
    static void setVelocity(int32_t unitsPerTick) { MATCH_state.ball.vel[0] = unitsPerTick << 16; }
    // Computer fielders dive, and a dive carries them far enough for a run of 20 ticks and
    // more to end in it.
    static void useLongDive() {
        SETTINGS_block.difficultyWord = DIFF_SetField(SETTINGS_block.difficultyWord, DIFF_CPU_PLAY, 1);
        std::vector<animwriter::Sequence> seqs = animwriter::matchDefaultSequences();
        seqs[FIELDER_DIVE_ANIM] = animwriter::timedSequence(20, 600, {{6, 1}}, 0, 2560);
        // The changed bank replaces the file the loader reads, so it has to be in place before
        // ANIM_LoadMatchData. The reach is reset after the load, so that it is taken from the new
        // dive and not from the earlier one.
        animtest::files()["yanmdata.mot"] = animwriter::writeDefaultBank(seqs);
        // A fatal assertion in a helper leaves only the helper; the calling test goes on.
        ASSERT_EQ(ANIM_LoadMatchData(), 1) << ANIM_LastError();
        FIELDER_ResetDiveReach();
    }
    // Writes the player's record, not the actor. The position he is playing stays in a.position,
    // so passing a.position as natural means he plays where he belongs and the rating alone
    // counts.
    static void rate(PlayerActor& a, int32_t rating, int32_t natural, int32_t errorProne = 0) {
        PlayerRecord* r = MATCH_Record(MATCH_state, a.record);
        ASSERT_NE(r, nullptr);
        PLAYER_SetRecordField(r, 24, rating);
        PLAYER_SetRecordField(r, 10, natural);
        PLAYER_SetRecordField(r, 28, errorProne);
    }
};

TEST_F(Catching, TimersComeFromTheCatchAnimations) {
    // Every catch of the set closes the glove (event 1) at frame 6 of a 600-rate animation.
    const int32_t ids[FIELDER_CATCH_ANIMS] = {65, 65, 69, 67, 66, 68, 75, 74, 73, 71, 72, 78, 77, 76};
    for (int32_t k = 0; k < FIELDER_CATCH_ANIMS; ++k) {
        const CatchTimer* t = FIELDER_CatchTimer(k);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->anim, ids[k]);
        EXPECT_EQ(t->frame0, 2);
        EXPECT_EQ(t->frame1, 6);
        EXPECT_EQ(t->lead, 6);
        EXPECT_EQ(t->frame5, 12);
        EXPECT_EQ(t->ticks4, 10);
    }
    // One past the last type yields null, not a read beyond the table.
    EXPECT_EQ(FIELDER_CatchTimer(FIELDER_CATCH_ANIMS), nullptr);
}

TEST_F(Catching, SkillAndItsPenalties) {
    struct Case {
        int32_t rating, natural, played, skill;
    };
    // Rating 99 gives the full 255, so a row's loss is 255 minus its skill: 64 for natural 2
    // playing 3, 38 for natural 3 playing 7, 153 for natural 7 playing 0. The loss depends on
    // direction, since natural 0 playing 2 costs only 25. Some moves, such as 4 to 3, cost
    // nothing, and the result bottoms out at 0.
    const Case cases[] = {
        {99, 2, 2, 255}, {99, 0, 2, 230},  // a catcher at first loses 25, not 153
        {99, 5, 2, 255}, {99, 4, 3, 255}, {99, 2, 3, 191}, {99, 6, 8, 255}, {99, 3, 7, 217},
        {99, 6, 1, 217}, {99, 7, 0, 102}, {40, 8, 0, 0},   {0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        PlayerActor& a = first();
        rate(a, c.rating, c.natural);
        a.position = static_cast<uint8_t>(c.played);
        EXPECT_EQ(FIELDER_Skill(&a), c.skill) << c.natural << " playing " << c.played;
    }
}

TEST_F(Catching, CatchTypesByStanceAndHeight) {
    struct Case {
        uint32_t action;
        int32_t routeTicks, height, type;
    };
    // The rows sit on the edges of each band. Standing, heights up to 64 give 3, 65 to 143 give 4,
    // and 144 gives 5. Crouching, the upper edge lies between 111 and 112. A crouching fielder
    // with route ticks left, or one already catching, gets 4 even at height 10.
    const Case cases[] = {{FIELDER_ACTION_STANDING, 0, 64, 3},  {FIELDER_ACTION_STANDING, 0, 65, 4},
                          {FIELDER_ACTION_STANDING, 0, 143, 4}, {FIELDER_ACTION_STANDING, 0, 144, 5},
                          {FIELDER_ACTION_CROUCH, 0, 48, 6},    {FIELDER_ACTION_CROUCH, 0, 111, 7},
                          {FIELDER_ACTION_CROUCH, 0, 112, 8},   {FIELDER_ACTION_CROUCH, 5, 10, 4},
                          {FIELDER_ACTION_CATCHING, 0, 10, 4}};
    for (const Case& c : cases) {
        PlayerActor& a = first();
        a.action = c.action;
        a.routeTicks = static_cast<int16_t>(c.routeTicks);
        EXPECT_EQ(FIELDER_CatchType(&a, c.height), c.type) << c.action << " " << c.height;
    }
}

// Fielder states the roll must hold for: standing, running, diving, a poor fielder, the pitcher.
struct Pose {
    uint32_t flags2, action;
    int32_t routeTicks, rating;
    // Picks pitcher() instead of first(); the pitcher needs a longer ball age to be fully ready.
    bool pitcherFields;
};
// The climbing fielder and the pitcher are rated 0, the worst case for a roll.
constexpr Pose kPoses[] = {
    {0, FIELDER_ACTION_STANDING, 0, 60, false},       {0, FIELDER_ACTION_CATCHING, 20, 60, false},
    {ACTOR2_DIVE, FIELDER_ACTION_DIVE, 0, 60, false}, {ACTOR2_CLIMB, FIELDER_ACTION_CLIMB, 0, 0, false},
    {0, FIELDER_ACTION_STANDING, 0, 0, true},
};

TEST_F(Catching, OnlyABallHeldMarksTheDirectorsCaughtRegister) {
    struct Case {
        int32_t forced;
        int caught;
    };
    for (const Case& c : {Case{0, 1}, Case{12, 0}, Case{13, 0}}) {
        SCOPED_TRACE(c.forced);
        // Clears the register so that a mark from the caught case cannot leak into the two misses.
        DIRECTOR_Reset();
        // Set again for each case because a forced miss changes the ball's velocity.
        setVelocity(5);
        MATCH_state.forcedOutcome = c.forced;
        first().action = FIELDER_ACTION_STANDING;
        EXPECT_EQ(FIELDER_ComputeCatch(&first(), 0), c.caught);
        EXPECT_EQ(DIRECTOR_IsRegisterSet(-16), c.caught);
    }
}

TEST_F(Catching, WithErrorsOffEveryRollCatches) {
    SETTINGS_block.errorsOption = 0;
    for (const Pose& p : kPoses) {
        PlayerActor& a = p.pitcherFields ? pitcher() : first();
        // Natural position equals the one played, so no position penalty mixes with the rating.
        rate(a, p.rating, a.position);
        a.flags2 = p.flags2;
        a.action = p.action;
        a.routeTicks = static_cast<int16_t>(p.routeTicks);
        // The speeds lie on both sides of 20, so the option has to hold for fast balls too, not
        // just for those caught anyway.
        for (int32_t speed : {5, 30, 60})
            for (int i = 0; i < 200; ++i) {
                setVelocity(speed);
                // Ages run from 0 to 119, which includes balls too young for full readiness; the
                // pitcher rated 0 would need 170.
                MATCH_state.ball.ticksSinceLaunch = static_cast<int16_t>(i % 120);
                ASSERT_EQ(FIELDER_RollCatch(&a, i & 1, nullptr), CATCH_HELD)
                    << p.action << " speed " << speed;
            }
    }
}

TEST_F(Catching, ABallSlowerThanTwentyIsAlwaysCaught) {
    for (const Pose& p : kPoses) {
        PlayerActor& a = p.pitcherFields ? pitcher() : first();
        rate(a, p.rating, a.position, 20);
        a.flags2 = p.flags2;
        a.action = p.action;
        a.routeTicks = static_cast<int16_t>(p.routeTicks);
        // One 65536th below 20, the fastest ball that still counts as slow. Exactly 20 is already
        // treated as an ordinary ball in the readiness test.
        MATCH_state.ball.vel[0] = (20 << 16) - 1;
        for (int i = 0; i < 300; ++i) {
            MATCH_state.ball.ticksSinceLaunch = static_cast<int16_t>(i % 40);
            ASSERT_EQ(FIELDER_RollCatch(&a, 0, nullptr), CATCH_HELD) << p.action;
        }
    }
    // Not so for a fielder on the ground: he never catches.
    first().action = FIELDER_ACTION_ON_GROUND;
    // Made the chaser first so that the failed catch can be seen to take the chase away from him.
    MATCH_state.chaser = MATCH_ActorHandle(MATCH_state, &first());
    EXPECT_EQ(FIELDER_ComputeCatch(&first(), 0), 0);
    EXPECT_EQ(MATCH_state.chaser, 0u);
}

TEST_F(Catching, ReadinessScalesCleanAndHoldWithTheBallsAge) {
    struct Case {
        int32_t rating;
        bool pitcherFields;
        int32_t limit;  // ticks
    };
    // A better rating shortens the limit, and the pitcher's is 1.7 times as long: 100 becomes 170,
    // and 45 becomes 76 after truncation.
    const Case cases[] = {{99, false, 45}, {0, false, 100}, {0, true, 170}, {99, true, 76}};
    MATCH_state.ball.vel[0] = 20 << 16;  // neither slow nor scaled by speed
    for (const Case& c : cases) {
        PlayerActor& a = c.pitcherFields ? pitcher() : first();
        rate(a, c.rating, a.position);
        MATCH_state.ball.ticksSinceLaunch = 1000;
        // The baseline at an age far beyond any limit; the younger balls are compared with these
        // values.
        const CatchValues full = FIELDER_CatchValues(&a, 0);
        ASSERT_EQ(full.readiness, kOne);
        // For a limit of 45 the ages are 11, 22 and 44. At 11, readiness should be 11/45 of 65536,
        // about 16020, and clean and hold should shrink by the same fraction.
        for (int32_t age : {c.limit / 4, c.limit / 2, c.limit - 1}) {
            MATCH_state.ball.ticksSinceLaunch = static_cast<int16_t>(age);
            const CatchValues v = FIELDER_CatchValues(&a, 0);
            const double e = static_cast<double>(age) / c.limit;
            EXPECT_NEAR(v.readiness, e * kOne, kOne / 100.0) << c.rating << " age " << age;
            EXPECT_NEAR(v.clean, full.clean * e, 700) << c.rating << " age " << age;
            EXPECT_NEAR(v.hold, full.hold * e, 1400) << c.rating << " age " << age;
        }
        // Past the limit the fraction is capped at one and does not keep growing.
        MATCH_state.ball.ticksSinceLaunch = static_cast<int16_t>(c.limit + 1);
        EXPECT_EQ(FIELDER_CatchValues(&a, 0).readiness, kOne) << c.rating;
    }
    // A throw is caught with full readiness whatever its age.
    MATCH_state.ball.kind = 0;
    // For a batted ball this age would give first, last rated 0 with a limit of 100, only a
    // hundredth of full readiness.
    MATCH_state.ball.ticksSinceLaunch = 1;
    EXPECT_EQ(FIELDER_CatchValues(&first(), 0).readiness, kOne);
}

TEST_F(Catching, ForcedJuggleReboundsAndForcedKnockAwayDeflects) {
    MatchState& m = MATCH_state;
    PlayerActor& a = first();
    rate(a, 99, a.position);
    m.ball.onTheFly = 1;
    m.hitType = 1;
    // The components are multiples of 8, so the rebound comes out exact: x and z turn back at an
    // eighth (16 to -2, 24 to -3), and y keeps its sign at half (-8 to -4).
    m.ball.vel[0] = 16 << 16;
    m.ball.vel[1] = -(8 << 16);
    m.ball.vel[2] = 24 << 16;
    m.forcedOutcome = 12;
    EXPECT_EQ(FIELDER_ComputeCatch(&a, 0), 0);
    // A forced outcome is used up by the catch it decides, so the next ball is rolled normally.
    EXPECT_EQ(m.forcedOutcome, 0);
    EXPECT_EQ(m.ball.vel[0], -(2 << 16));
    EXPECT_EQ(m.ball.vel[1], -(4 << 16));
    EXPECT_EQ(m.ball.vel[2], -(3 << 16));
    EXPECT_EQ(m.ball.kind, 0);
    EXPECT_EQ(FIELDER_FieldingResult(), 1);  // a dropped fly

    // The juggle left the ball with kind 0, so it is made a batted ball again before the second
    // forced outcome.
    m.ball.kind = 1;
    m.ball.ticksSinceLaunch = 500;
    m.ball.onTheFly = 0;
    m.hitType = 3;
    m.ball.vel[0] = 30 << 16;
    m.ball.vel[1] = 4 << 16;
    m.ball.vel[2] = 40 << 16;
    m.forcedOutcome = 13;
    EXPECT_EQ(FIELDER_ComputeCatch(&a, 0), 0);
    EXPECT_EQ(m.forcedOutcome, 0);
    EXPECT_EQ(m.ball.vel[1], 2 << 16);
    // 30 and 40 make a ground speed of exactly 50, so the deflected ball must keep between 4.5 and
    // 37.5. Only the length is checked, not the direction.
    const double ground = std::hypot(m.ball.vel[0] / 65536.0, m.ball.vel[2] / 65536.0);
    EXPECT_GE(ground, 50 * 0.09);
    EXPECT_LE(ground, 50 * 0.75);
    EXPECT_EQ(FIELDER_FieldingResult(), 3);  // knocked away
    // Other forced outcomes are left for their own readers.
    m.forcedOutcome = 7;
    m.ball.kind = 1;
    m.ball.vel[0] = 10 << 16;
    FIELDER_ComputeCatch(&a, 0);
    EXPECT_EQ(m.forcedOutcome, 7);
}

TEST_F(Catching, ThrowCatchTypesWildAndInTheDirt) {
    MatchState& m = MATCH_state;
    PlayerActor& receiver = first();
    PlayerActor& thrower = fielder(4);
    const FieldPoint& b1 = m.basePoint[1];
    // The receiver stands right on the base, so whether he stretches depends on the runner and not
    // on his distance from the bag.
    receiver.pos[0] = b1.x;
    receiver.pos[1] = 0;
    receiver.pos[2] = b1.z;
    thrower.pos[0] = b1.x - 600;
    thrower.pos[2] = b1.z - 600;
    m.thrower = MATCH_ActorHandle(m, &thrower);
    m.chaser = MATCH_ActorHandle(m, &receiver);
    m.ball.kind = 0;
    m.ball.landingPoint[1] = 100;
    m.ball.arrivalTicks = 3;
    m.holder = 0;

    m.wildThrow = 2;
    FIELDER_CatchStep(&receiver);
    EXPECT_EQ(FIELDER_CatchState(), 3);  // in the dirt, no stretch: the low catch
    EXPECT_EQ(receiver.figure.id, 67);

    // A forced runner heading for first: the receiver stretches.
    PlayerActor& runner = *MATCH_Actor(m, m.battingTeam + 3);
    // Base 0 with the forced flag puts this runner on his way to base 1, where the throw is going.
    runner.flags |= uint32_t{ACTOR_ACTIVE} | uint32_t{RUNNER_FORCED};
    runner.base = 0;
    m.runnerSlot[0] = MATCH_ActorHandle(m, &runner);
    // The state has to be back at 0 and the figure unlocked, or the catch already chosen would
    // stand in the way of a new choice.
    FIELDER_CatchState() = 0;
    receiver.figure.flags &= ~ANIMF_LOCKED;
    m.wildThrow = 2;
    FIELDER_CatchStep(&receiver);
    EXPECT_EQ(FIELDER_CatchState(), 1);
    // Same runner, but a true throw: the stretch becomes type 2 instead of type 1.
    m.wildThrow = 0;
    FIELDER_CatchState() = 0;
    FIELDER_CatchStep(&receiver);
    EXPECT_EQ(FIELDER_CatchState(), 2);

    // A wild throw goes by him, tick after tick.
    FIELDER_CatchState() = 0;
    m.wildThrow = 1;
    for (int t = 0; t < 20; ++t) {
        // The step may clear the chaser once the throw is past, so the receiver is stepped
        // directly from then on.
        FIELDER_CatchStep(m.chaser ? MATCH_Actor(m, m.chaser) : &receiver);
        // Arrival counts down through zero to negative values, so the steps cover the ball both
        // before and after it reaches him.
        MATCH_state.ball.arrivalTicks = static_cast<int16_t>(3 - t);
    }
    EXPECT_EQ(m.holder, 0u);
    EXPECT_EQ(FIELDER_FieldingResult(), 4);
}

TEST_F(Catching, NoCatchBeforeFrameThirteenOfADive) {
    MatchState& m = MATCH_state;
    PlayerActor& a = first();
    rate(a, 99, a.position);
    // With errors off any roll would catch, so a ball not held in the early frames was stopped by
    // the frame check.
    SETTINGS_block.errorsOption = 0;
    m.ball.pos[0] = a.pos[0] + 10;
    m.ball.pos[1] = 40;
    m.ball.pos[2] = a.pos[2];
    m.ball.vel[0] = 5 << 16;
    FIELDER_StartDive(&a, 1);
    ASSERT_EQ(a.action, FIELDER_ACTION_DIVE);
    ASSERT_EQ(a.figure.id, FIELDER_DIVE_ANIM);
    uint32_t before[6], after[6];
    for (int frame : {0, 6, 12}) {
        a.figure.frame = frame;
        // The generator's six words are compared around the call; an unchanged state shows that no
        // random number was drawn, not merely that a roll failed.
        MATCH_RandomGetState(before);
        FIELDER_GrabBall(&a);
        MATCH_RandomGetState(after);
        EXPECT_EQ(m.holder, 0u) << frame;
        EXPECT_EQ(std::memcmp(before, after, sizeof before), 0) << frame;  // no roll was made
    }
    a.figure.frame = 13;
    int32_t glove[3];
    // Read after the frame is set, because the joint's position follows from the figure's current
    // frame.
    ANIM_GetJointPosition(&a.figure, 8, glove);
    m.ball.pos[1] = glove[1] - 64;  // 64 over the ground once the glove's height is taken off
    FIELDER_GrabBall(&a);
    EXPECT_EQ(m.holder, MATCH_ActorHandle(m, &a));
    EXPECT_EQ(FIELDER_DivingPlay(), 1);
}

// A ball rolling to a fielder's feet, with the last throw's result still standing: once he
// takes it, its flight is over, so it goes where he goes and raises no end-of-throw code.
TEST_F(Catching, AGrabbedRollingBallEndsItsFlightAndGoesWithItsFielder) {
    MatchState& m = MATCH_state;
    PlayerActor& a = first();
    rate(a, 99, a.position);
    SETTINGS_block.errorsOption = 0;
    m.frameTicks = 1;
    m.ball.moving = 1;
    // Sets the whole-unit position and its fixed-point copy together, 20 to the side of the
    // fielder in x. The next line puts both heights on the ground.
    for (int i = 0; i < 3; ++i) m.ball.pos16[i] = (m.ball.pos[i] = a.pos[i] + (i == 0 ? 20 : 0)) << 16;
    m.ball.pos16[1] = m.ball.pos[1] = 0;
    m.ball.vel[0] = -(2 << 16);
    m.ball.vel[1] = BALL_GRAVITY;  // what a ball resting on the ground carries
    // A stale result from an earlier throw. If the grab left the flight running, stepping the ball
    // could turn it into a play code, which is why the code is cleared here and checked at the
    // end.
    BALL_ThrowResult() = 3;
    BALL_PlayCode() = 0;
    FIELDER_GrabBall(&a);
    ASSERT_EQ(m.holder, MATCH_ActorHandle(m, &a));
    EXPECT_EQ(m.ball.moving, 0);
    // Moving him after the grab tells a ball that follows its holder from one that stays where it
    // was picked up.
    a.pos[0] -= 300;  // he runs off with it
    for (int t = 0; t < 5; ++t) MATCH_StepBall();
    EXPECT_EQ(m.ball.pos[0], a.pos[0]);
    EXPECT_EQ(m.ball.pos[1], 48);
    EXPECT_EQ(m.ball.pos[2], a.pos[2]);
    EXPECT_EQ(BALL_PlayCode(), 0);
}

TEST_F(Catching, DiveWindowIsSeventyToNinetyFivePercentOfTheReach) {
    MatchState& m = MATCH_state;
    useLongDive();
    PlayerActor& a = fielder(4);
    a.pad = 0;
    a.speed = 0;
    const int32_t reach = FIELDER_DiveReach(RUNNER_SpeedValue(0));
    // Confirms that the long dive is really in force; a short reach would make the percentages
    // below meaningless.
    ASSERT_GT(reach, 300);
    // The fielder stands at the pitcher's spot; the ball comes at the point square to his run.
    const FieldPoint& spot = m.fieldSpot[1];
    a.pos[0] = spot.x;
    a.pos[2] = spot.z;
    m.ball.speed = 300000;
    struct Case {
        int32_t percent;
        bool dives;
    };
    for (const Case& c : {Case{69, false}, Case{70, true}, Case{82, true}, Case{95, true}, Case{96, false}}) {
        // Division rounds down, so the 70 percent case gets one unit more to stay inside the
        // window: a reach of 305 gives 213, which is only 69.8 percent, and 214 is inside.
        const int32_t d = static_cast<int32_t>(int64_t{reach} * c.percent / 100) + (c.percent == 70 ? 1 : 0);
        // The point lies straight along -x from him and the ball 2000 away from it along z, so the
        // two paths meet at a right angle.
        const int32_t point[3] = {a.pos[0] - d, 0, a.pos[2]};
        m.ball.pos[0] = point[0];
        m.ball.pos[2] = point[2] + 2000;
        const int32_t run = PLAYER_TicksForDistance(&a, d);
        const int32_t frames = FIELDER_ShouldDive(&a, point, d, run);
        if (c.dives) {
            EXPECT_GE(frames, 22) << c.percent;
            EXPECT_LE(frames, 32) << c.percent;
        } else {
            EXPECT_EQ(frames, 0) << c.percent;
        }
    }
    // The ball gets there first by more than he can run: no dive.
    const int32_t d = reach * 8 / 10;
    const int32_t point[3] = {a.pos[0] - d, 0, a.pos[2]};
    m.ball.pos[0] = point[0];
    m.ball.pos[2] = point[2] + 2000;
    // The last argument may be as large as his running time to the point; a single tick more rules
    // the dive out.
    ASSERT_GT(FIELDER_ShouldDive(&a, point, d, PLAYER_TicksForDistance(&a, d)), 0);
    EXPECT_EQ(FIELDER_ShouldDive(&a, point, d, PLAYER_TicksForDistance(&a, d) + 1), 0);
}

}  // namespace

namespace {

TEST_F(Catching, TheChaserDivesWhenADiveReachesTheBallUnlessTold) {
    MatchState& m = MATCH_state;
    useLongDive();
    PlayerActor& a = fielder(4);
    a.pad = 0;
    a.speed = 0;
    const FieldPoint& spot = m.fieldSpot[1];
    a.pos[0] = spot.x;
    a.pos[2] = spot.z;
    // 82 percent lies in the middle of the dive window, so rounding cannot push the distance out
    // of it.
    const int32_t d = FIELDER_DiveReach(RUNNER_SpeedValue(0)) * 82 / 100;
    const int32_t point[3] = {a.pos[0] - d, 0, a.pos[2]};
    // The ball comes square to his run and reaches the point just as his run would.
    const int32_t run = PLAYER_TicksForDistance(&a, d);
    BallState& b = m.ball;
    b.speed = 300000;
    // At 10 units per tick, a start 10 * run away takes exactly run ticks: a run of 30 puts the
    // ball 300 out.
    b.pos[0] = point[0], b.pos[1] = 0, b.pos[2] = point[2] + 10 * run;
    b.vel[0] = b.vel[1] = 0, b.vel[2] = -(10 << 16);
    for (auto& s : b.samples) s[0] = b.pos[0] << 16, s[1] = 0, s[2] = b.pos[2] << 16;
    ASSERT_EQ(BALL_TicksToPoint(point), run);
    // Confirms that a dive is on offer, so the second case stays on his feet because of noDive
    // alone.
    ASSERT_GT(FIELDER_ShouldDive(&a, point, d, 0), 0);
    struct Case {
        int32_t noDive;
        bool dives;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.noDive);
        // The first case leaves him diving, so flags, action and route are cleared before he is
        // sent again.
        a.flags2 = 0;
        a.action = FIELDER_ACTION_STANDING;
        ROUTE_Stop(&a);
        EXPECT_EQ(FIELDER_GoForBall(&a, c.noDive, point), 0);
        EXPECT_TRUE(a.flags2 & (1u << 9));  // going for the ball
        if (c.dives) {
            EXPECT_EQ(a.flags2 & ACTOR2_MOVE_MASK, uint32_t{ACTOR2_DIVE});
            EXPECT_EQ(a.action, uint32_t{FIELDER_ACTION_DIVE});
            EXPECT_EQ(a.figure.id, FIELDER_DIVE_ANIM);
        } else {
            EXPECT_EQ(a.flags2 & ACTOR2_MOVE_MASK, 0u);
            // Told not to dive, he runs instead: he is given a target and his route is still under
            // way.
            EXPECT_EQ(a.target, 11);
            EXPECT_FALSE(ROUTE_Done(&a));
        }
    }
}

TEST_F(Catching, WallCheckClimbsOnlyWithRoomToTheWall) {
    // The render class is a global, so it is saved here and put back after the walls are freed.
    const int32_t savedClass = RenderClass.load();
    RenderClass = RENDERCLASS_SOFTWARE;
    wallmodel::Object box;
    wallmodel::build(box,
                     wallmodel::walls({{-3000, -1000}, {-3000, 3000}, {1000, 3000}, {1000, -1000}}, 120));
    StadiumObjectHeader* headers[1] = {&box.header};
    STADIUM_BuildWalls(headers, 1);
    ASSERT_EQ(STADIUM_Walls.count, 4);
    struct Case {
        int32_t x;
        int climbs;
    };
    // Facing -x the probe lies 400 ahead and the wall at x = -3000: a climb needs the wall
    // met at least 80 short of the probe.
    for (const Case& c : {Case{-2700, 1}, Case{-2680, 1}, Case{-2679, 0}, Case{-2650, 0}, Case{-2500, 0}}) {
        PlayerActor& a = fielder(7);
        a.pos[0] = c.x;
        a.pos[1] = 0;
        a.pos[2] = 1000;
        a.figure.heading = 256;
        // A climb in the previous case changes his action, so each case starts him standing again.
        a.flags2 = 0;
        a.action = FIELDER_ACTION_STANDING;
        a.routeTicks = 0;
        EXPECT_EQ(FIELDER_WallCheck(&a), c.climbs) << c.x;
        EXPECT_EQ(a.action, c.climbs ? FIELDER_ACTION_CLIMB : FIELDER_ACTION_STANDING) << c.x;
        if (c.climbs) {
            EXPECT_EQ(a.figure.id, 71);
            EXPECT_EQ(a.catchFrom, 29);
            EXPECT_EQ(a.catchTo, 46);
        }
    }
    STADIUM_FreeWalls();
    RenderClass = savedClass;
}

TEST_F(Catching, ReachFlagAndBallInReach) {
    MatchState& m = MATCH_state;
    PlayerActor& a = fielder(7);
    a.pos[0] = -2000;
    a.pos[2] = 2000;
    m.chaser = MATCH_ActorHandle(m, &a);
    // 40 units away with no ticks left: he needs no run, so the ball counts as reachable.
    m.ball.landingPoint[0] = -2000 + 40;
    m.ball.landingPoint[2] = 2000;
    m.ball.arrivalTicks = 0;
    FIELDER_CheckCatchable();
    EXPECT_EQ(FIELDER_ReachFlag(), 1);  // within his reach already
    m.ball.landingPoint[0] = -2000 + 1500;
    FIELDER_CheckCatchable();
    EXPECT_EQ(FIELDER_ReachFlag(), 0);  // 1,500 away with the ball down now
    m.ball.arrivalTicks = 2000;
    FIELDER_CheckCatchable();
    EXPECT_EQ(FIELDER_ReachFlag(), 1);  // time enough to run there
    m.chaser = 0;
    FIELDER_CheckCatchable();
    EXPECT_EQ(FIELDER_ReachFlag(), 0);

    // A high ball two ticks from a controlled fielder's glove.
    for (uint32_t k = 0; k < 9; ++k) fielder(k).pad = 0;
    a.pad = 1;
    m.ball.highBall = 1;
    m.ball.pos[1] = 300;
    m.ball.ticksSinceLaunch = 10;
    m.sampleBase = 0;
    // All samples hold the same point, so the answer does not depend on which one the look-ahead
    // reads.
    for (int k = 0; k < BALL_SAMPLES; ++k) {
        m.ball.samples[k][0] = (a.pos[0] + 100) << 16;
        m.ball.samples[k][1] = 200 << 16;
        m.ball.samples[k][2] = a.pos[2] << 16;
    }
    EXPECT_EQ(FIELDER_BallInReach(), &a);
    for (int k = 0; k < BALL_SAMPLES; ++k) m.ball.samples[k][0] = (a.pos[0] + 200) << 16;
    EXPECT_EQ(FIELDER_BallInReach(), nullptr);  // 200 away: past 192
    for (int k = 0; k < BALL_SAMPLES; ++k) {
        // Back to 100 units away, which was in reach before, so the height alone makes this one
        // fail.
        m.ball.samples[k][0] = (a.pos[0] + 100) << 16;
        m.ball.samples[k][1] = 500 << 16;
    }
    EXPECT_EQ(FIELDER_BallInReach(), nullptr);  // too high
}

}  // namespace
