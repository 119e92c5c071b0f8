#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/match/ball.h"
#include "game/match/ballground.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/render/scenedetail.h"
#include "tolm/cmn/maths.h"

namespace {

constexpr int32_t kDegree = 182;  // 16-bit angle units, about one degree

struct Flight : ::testing::Test {
    int32_t savedGround[6];

    void SetUp() override {
        std::memcpy(savedGround, BALL_Ground, sizeof savedGround);
        std::memset(&MATCH_state, 0, sizeof MATCH_state);
        MATCH_state.frameTicks = 1;
        MATCH_state.infieldFlyDone = 1;
    }
    void TearDown() override { BALL_SetGround(savedGround); }

    static void setDrag(int32_t drag) {
        int32_t row[6];
        std::memcpy(row, BALL_Ground, sizeof row);
        row[BALL_GROUND_DRAG] = drag;
        BALL_SetGround(row);
    }

    static void launch(int32_t speed, int32_t direction, int32_t angle, int32_t height = 40) {
        const int32_t at[3] = {0, height, 0};
        BALL_LaunchBatted(at, speed, direction, angle);
    }

    // Ticks until the first ground contact (the ball stops being on the fly).
    static int ticksToLanding(int limit = 2000) {
        for (int t = 1; t <= limit; ++t) {
            BALL_UpdateTick();
            if (!MATCH_state.ball.onTheFly) return t;
        }
        return -1;
    }

    static int64_t groundSq(const int32_t p[3]) { return int64_t(p[0]) * p[0] + int64_t(p[2]) * p[2]; }
};

TEST_F(Flight, StraightUpReturnsAfterTwiceTheRiseTimeAndDragBringsItBackSoonerAndSlower) {
    setDrag(0);
    launch(20, 0, 16384, 0);
    EXPECT_EQ(MATCH_state.ball.vel[0], 0);
    EXPECT_EQ(MATCH_state.ball.vel[2], 0);
    const int plain = ticksToLanding();
    // 2 x 20 / 0.1422 = 281 ticks.
    EXPECT_NEAR(plain, 281, 2);

    SetUp();
    setDrag(194);
    launch(20, 0, 16384, 0);
    int32_t lastDown = 0;
    int dragged = 0;
    for (int t = 1; t <= 2000 && !dragged; ++t) {
        lastDown = MATCH_state.ball.vel[1];
        BALL_UpdateTick();
        if (!MATCH_state.ball.onTheFly) dragged = t;
    }
    EXPECT_GT(dragged, 0);
    EXPECT_LT(dragged, plain);
    EXPECT_GT(lastDown, -20 * 65536);  // it comes down slower than it went up
}

// The ball's own steps from the launch state, one position per tick.
std::vector<std::array<int32_t, 3>> bruteForce(int ticks) {
    const BallState& b = MATCH_state.ball;
    int32_t p[3], v[3], s[3];
    std::memcpy(p, b.pos16, sizeof p);
    std::memcpy(v, b.vel, sizeof v);
    std::memcpy(s, b.spin, sizeof s);
    std::vector<std::array<int32_t, 3>> out;
    out.push_back({p[0], p[1], p[2]});
    for (int t = 0; t < ticks; ++t) {
        const int32_t flags = BALL_Integrate(p, v, s, 1, 0, nullptr);
        BALL_StepAfterIntegrate(v, s, flags);
        out.push_back({p[0], p[1], p[2]});
    }
    return out;
}

TEST_F(Flight, PredictionBufferMatchesABruteForceRunAlsoAfterTheUpkeepShiftsIt) {
    struct Case {
        const char* name;
        int32_t speed, direction, angle;
    } cases[] = {
        {"ground ball", 35, 40 * kDegree, -10 * kDegree},
        {"line drive", 45, 20 * kDegree, 12 * kDegree},
        {"high fly", 50, 60 * kDegree, 40 * kDegree},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        launch(c.speed, c.direction, c.angle);
        MATCH_state.ball.spin[0] = 300 << 16;
        MATCH_state.ball.spin[1] = -200 << 16;
        BALL_PredictBattedFlight();
        const auto truth = bruteForce(1000);
        int shifts = 0;
        int32_t lastBase = MATCH_state.sampleBase;
        for (int t = 1; t <= 700; ++t) {
            BALL_UpdateTick();
            const MatchState& m = MATCH_state;
            ASSERT_EQ(m.ball.pos16[0], truth[t][0]) << "tick " << t;
            ASSERT_EQ(m.ball.pos16[1], truth[t][1]) << "tick " << t;
            ASSERT_EQ(m.ball.pos16[2], truth[t][2]) << "tick " << t;
            if (m.sampleBase != lastBase) ++shifts;
            lastBase = m.sampleBase;
            const int32_t known = BALL_PredictorTick() - m.sampleBase;
            for (int32_t k = 0; k <= known && k < BALL_SAMPLES; ++k) {
                const size_t at = static_cast<size_t>(m.sampleBase + k);
                ASSERT_EQ(m.ball.samples[k][0], truth[at][0]) << "tick " << t << " sample " << k;
                ASSERT_EQ(m.ball.samples[k][1], truth[at][1]) << "tick " << t << " sample " << k;
                ASSERT_EQ(m.ball.samples[k][2], truth[at][2]) << "tick " << t << " sample " << k;
            }
        }
        EXPECT_GT(shifts, 3);
    }
}

// A predictor left behind the sample window (it is not part of the saved state, so a resumed
// flight starts with a fresh one) fills the window from its first sample and writes nothing
// before it: the ball's own words stay what the step makes them.
TEST_F(Flight, APredictorBehindTheSampleWindowLeavesTheBallWhole) {
    launch(45, 20 * kDegree, 12 * kDegree);
    BALL_PredictBattedFlight();
    BallState& b = MATCH_state.ball;
    b.ticksSinceLaunch += 400;
    const BallState before = b;
    BALL_UpdateTick();
    EXPECT_EQ(b.moving, before.moving);
    EXPECT_EQ(b.kind, before.kind);
    EXPECT_EQ(b.onTheFly, before.onTheFly);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.pos16[i], before.pos16[i] + before.vel[i]) << i;
    for (int32_t k = 1; k < BALL_SAMPLES; ++k)
        for (int i = 0; i < 3; ++i) ASSERT_EQ(b.samples[k][i], b.samples[0][i]) << k;
}

TEST_F(Flight, PredictedPointsReadTheBufferAndThePlainStepAgrees) {
    launch(40, 30 * kDegree, 3 * kDegree);  // a low ball: sampled from its launch
    const auto truth = bruteForce(40);
    for (int t = 1; t <= 20; ++t) BALL_UpdateTick();
    int32_t point[3], ahead[3];
    BALL_GetPredictedPoint(0, point);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(point[i], truth[20][i] >> 16) << i;
    BALL_GetPredictedPoint(10, point);
    BALL_PredictPosition(ahead, 10);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(point[i], truth[30][i] >> 16) << i;
        EXPECT_EQ(ahead[i], truth[30][i] >> 16) << i;
    }
    BALL_GetPredictedPoint(100000, point);  // clamped to the last sample
    for (int i = 0; i < 3; ++i) EXPECT_EQ(point[i], MATCH_state.ball.samples[BALL_SAMPLES - 1][i] >> 16) << i;
}

TEST_F(Flight, HighBallSamplesStartWhereItComesDownThroughTheLine) {
    launch(50, 45 * kDegree, 50 * kDegree);
    const BallState& b = MATCH_state.ball;
    EXPECT_EQ(b.highBall, 1);
    EXPECT_GT(MATCH_state.sampleBase, 0);
    EXPECT_EQ(b.landingTicks, MATCH_state.sampleBase);
    EXPECT_LE(b.landingPoint[1], 128);
    EXPECT_GT(b.landingPoint[1], 60);
    EXPECT_EQ(b.samples[0][1] >> 16, b.landingPoint[1]);
    EXPECT_EQ(BALL_FieldHighBall(), 1);

    SetUp();
    launch(30, 45 * kDegree, 5 * kDegree);
    EXPECT_EQ(MATCH_state.ball.highBall, 0);
    EXPECT_EQ(MATCH_state.sampleBase, 0);
    EXPECT_EQ(MATCH_state.ball.landingPoint[1], 0);
}

// Where a batted ball first meets the ground is known from its launch for every kind of
// flight, never left over from the ball before: the fielders judge a catch on the fly by it.
TEST_F(Flight, EveryBattedBallKnowsWhereItFirstMeetsTheGround) {
    struct Case {
        const char* what;
        int32_t speed, direction, angle;
    };
    const Case cases[] = {{"deep fly", 50, 45 * kDegree, 50 * kDegree},
                          {"line drive", 45, 30 * kDegree, 8 * kDegree},
                          {"grounder", 30, 60 * kDegree, -10 * kDegree},
                          {"second deep fly", 48, 20 * kDegree, 40 * kDegree}};
    for (const Case& c : cases) {
        launch(c.speed, c.direction, c.angle);
        const BallState& b = MATCH_state.ball;
        const int32_t predicted[3] = {b.descentPoint[0], b.descentPoint[1], b.descentPoint[2]};
        ASSERT_GT(ticksToLanding(), 0) << c.what;
        EXPECT_EQ(predicted[1], 0) << c.what;
        EXPECT_NEAR(predicted[0], b.pos[0], 2) << c.what;
        EXPECT_NEAR(predicted[2], b.pos[2], 2) << c.what;
    }
}

TEST_F(Flight, GroundBallPastTheBaseLineStaysFairAndOneRollingFoulBeforeIsFoul) {
    struct Case {
        const char* name;
        int32_t foulAt;  // ground distance at which the ball is moved across the line
        bool fair, foul;
    } cases[] = {
        {"rolls foul past 1,440", 1600, true, false},
        {"rolls foul before 1,440", 1000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        launch(45, 3 * kDegree, -2 * kDegree, 10);
        bool moved = false;
        for (int t = 0; t < 400 && MATCH_state.ball.moving; ++t) {
            BallState& b = MATCH_state.ball;
            if (!moved && !b.onTheFly && groundSq(b.pos) >= int64_t(c.foulAt) * c.foulAt) {
                // Across the first-base line: x turns positive.
                b.pos16[0] = 40 << 16;
                b.vel[0] = 2 << 16;
                moved = true;
            }
            BALL_UpdateTick();
        }
        ASSERT_TRUE(moved);
        EXPECT_EQ(MATCH_state.ball.fair, c.fair ? 1 : 0);
        EXPECT_EQ(MATCH_state.ball.foul, c.foul ? 1 : 0);
    }
}

TEST_F(Flight, FirstLandingRulesAFlyBall) {
    struct Case {
        const char* name;
        int32_t speed, direction;
        int fair, foul;
    } cases[] = {
        {"lands foul", 45, -8 * kDegree, 0, 1},
        {"lands fair short of the bases: not ruled yet", 12, 45 * kDegree, 0, 0},
        {"lands fair past the bases", 40, 45 * kDegree, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        setDrag(0);
        launch(c.speed, c.direction, 30 * kDegree);
        ASSERT_GT(ticksToLanding(), 0);
        EXPECT_EQ(MATCH_state.ball.fair, c.fair);
        EXPECT_EQ(MATCH_state.ball.foul, c.foul);
    }
}

TEST_F(Flight, InfieldFlyIsPossibleOnlyForFliesAndPopUpsWithTwoRunnersAndFewerThanTwoOuts) {
    struct Case {
        uint8_t hitType, outs;
        bool first, second;
        int expectDone;
    } cases[] = {
        {4, 0, true, true, 0}, {1, 1, true, true, 0},  {2, 0, true, true, 1},  {3, 0, true, true, 1},
        {4, 2, true, true, 1}, {4, 0, true, false, 1}, {4, 0, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.hitType) << " outs " << int(c.outs));
        SetUp();
        MatchState& m = MATCH_state;
        m.hitType = c.hitType;
        m.outs = c.outs;
        m.runnerSlot[1] = c.first ? 1 : 0;
        m.runnerSlot[2] = c.second ? 2 : 0;
        launch(20, 45 * kDegree, 75 * kDegree);
        EXPECT_EQ(m.infieldFlyDone, c.expectDone);
    }
}

TEST_F(Flight, InfieldFlyIsCalledHalfwayToTheFenceLimitedLandingNotAtTheCatch) {
    MatchState& m = MATCH_state;
    m.hitType = 4;
    m.runnerSlot[1] = 1;
    m.runnerSlot[2] = 2;
    launch(20, 45 * kDegree, 75 * kDegree);
    ASSERT_EQ(m.infieldFlyDone, 0);
    int calledAt = -1;
    int64_t before = 0;
    for (int t = 1; t < 400 && calledAt < 0; ++t) {
        before = groundSq(m.ball.pos);
        BALL_UpdateTick();
        if (m.infieldFlyDone) calledAt = t;
    }
    ASSERT_GT(calledAt, 0);
    EXPECT_EQ(m.ball.onTheFly, 1);
    EXPECT_GE(4 * groundSq(m.ball.pos), groundSq(m.ball.fenceLanding));
    EXPECT_LT(4 * before, groundSq(m.ball.fenceLanding));
    EXPECT_LT(calledAt, m.ball.flightTicks);
}

// The scene watches whether the chaser can still make the catch only while a ball that can be
// caught on the fly is in the air, with the landing-marker option, outside a networked contest.
TEST_F(Flight, CatchWatchFollowsTheBallInTheAirAndTheOption) {
    MatchState& m = MATCH_state;
    const GameSettings saved = SETTINGS_block;
    struct Case {
        uint8_t hitType, onTheFly, option, contest, network;
        int32_t watch;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 0, 1},  // a fly ball in the air
        {2, 1, 1, 0, 0, 1},  // a line drive
        {4, 1, 1, 1, 0, 1},  // a pop-up in a contest played at one machine
        {3, 1, 1, 0, 0, 0},  // a ground ball
        {1, 0, 1, 0, 0, 0},  // down already
        {1, 1, 0, 0, 0, 0},  // the option off
        {1, 1, 1, 1, 1, 0},  // a networked contest
        {1, 1, 1, 0, 1, 1},  // a networked game
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.hitType) << int(c.onTheFly) << int(c.option)
                                        << int(c.contest) << int(c.network));
        m.frameTicks = 0;  // the frame's watch alone
        m.hitType = c.hitType;
        m.ball.onTheFly = c.onTheFly;
        m.contest = c.contest;
        m.networkGame = c.network;
        SETTINGS_block.landingMarker = c.option;
        SCENE_Detail.catchWatch = 1 - c.watch;
        BALL_Update();
        EXPECT_EQ(SCENE_Detail.catchWatch, c.watch);
    }
    // At contact: a ball in the air whose path stays inside the walls starts the watch.
    struct Start {
        uint8_t hitType, walled;
        int32_t watch;
    };
    for (const Start& c : {Start{1, 0, 1}, Start{2, 0, 1}, Start{4, 1, 0}, Start{3, 0, 0}}) {
        m.hitType = c.hitType;
        m.ball.fenceLimited = c.walled;
        SCENE_Detail.catchWatch = 0;
        BALL_StartCatchWatch();
        EXPECT_EQ(SCENE_Detail.catchWatch, c.watch) << int(c.hitType) << int(c.walled);
    }
    SETTINGS_block = saved;
    SCENE_Detail.catchWatch = 0;
}

// A catch by the fielder the ball was going to ends the wait for it; a ball picked up by
// anybody else leaves the receiver waiting.
TEST_F(Flight, TheReceiverWhoGetsTheBallIsNoLongerWaitingForIt) {
    MatchState& m = MATCH_state;
    PlayerActor* receiver = &m.actors[3];
    PlayerActor* other = &m.actors[4];
    const uint32_t handle = MATCH_ActorHandle(m, receiver);
    ASSERT_NE(handle, 0u);
    struct Case {
        PlayerActor* taker;
        uint32_t chaserAfter;
    };
    for (const Case& c : {Case{receiver, 0}, Case{other, handle}}) {
        m.chaser = handle;
        BALL_GiveTo(c.taker);
        EXPECT_EQ(m.holder, MATCH_ActorHandle(m, c.taker));
        EXPECT_EQ(m.chaser, c.chaserAfter);
    }
}

TEST_F(Flight, SpeedInMilesPerHour) {
    MatchState& m = MATCH_state;
    m.ball.kind = 1;
    m.ball.vel[2] = 40 << 16;
    EXPECT_EQ(BALL_GetSpeedMph(), 102);  // 40 x 2.5568
    m.ball.vel[0] = 30 << 16;
    m.ball.vel[2] = 40 << 16;
    EXPECT_EQ(BALL_GetSpeedMph(), 127);
}

// ---- throws ---------------------------------------------------------------------------

TEST_F(Flight, SolveThrowAgainstHandComputedCases) {
    struct Case {
        int32_t d, h, s, kind;
        double vh, vv;
        int32_t ticks;
    } cases[] = {
        // q = 30^4 - (0.1422 x 1000)^2; vh = sqrt((900 + sqrt q) / 2), vv = sqrt((900 - sqrt q) / 2).
        {1000, 0, 30, 0, 29.906, 2.377, 33},
        // Rising 50 over 33 ticks: vv = 50 / 33 + 33 x 0.1422 / 2.
        {1000, 50, 30, 0, 29.906, 3.862, 33},
        // Too far for any arc: 12 degrees at full speed, -2 vv / g ticks.
        {10000, 200, 30, 0, 29.344, 6.237, -87},
        // Kind 3 may rise to 60 degrees.
        {10000, 300, 30, 3, 15.0, 25.98, -365},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d << " " << c.h << " " << c.kind);
        int32_t vh = 0, vv = 0;
        EXPECT_EQ(BALL_SolveThrow(c.d, c.h, c.s, &vh, &vv, c.kind), c.ticks);
        EXPECT_NEAR(vh / 65536.0, c.vh, 0.02);
        EXPECT_NEAR(vv / 65536.0, c.vv, 0.02);
    }
}

TEST_F(Flight, OutOfReachThrowFliesTheSteepestArcAndReportsTheReach) {
    struct Case {
        int32_t kind, degrees;
    } cases[] = {{0, 12}, {3, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SetUp();
        const int32_t from[3] = {0, 80, 0}, to[3] = {0, 80, 12000};
        BALL_LaunchThrow(from, to, 30, c.kind);
        const BallState& b = MATCH_state.ball;
        const double angle = std::atan2(b.vel[1], b.vel[2]) * 180.0 / M_PI;
        EXPECT_NEAR(angle, c.degrees, 0.2);
        EXPECT_EQ(BALL_ThrowResult(), 3);  // stopped short
        EXPECT_GT(b.arrivalTicks, 0);
        EXPECT_EQ(b.kind, c.kind);
        EXPECT_EQ(b.landingPoint[2], 12000);
    }
}

TEST_F(Flight, ThrowReachByTheSimulation) {
    struct Case {
        const char* name;
        int32_t vy, vz, target;
        int32_t result;
    } cases[] = {
        {"caught high in the air", 10, 20, 400, 3},
        {"after a bounce", 2, 20, 1200, 1},
        {"stops short", 2, 5, 20000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const int32_t at[3] = {0, 80, 0};
        BALL_PlaceAt(at, 1);
        MATCH_state.ball.vel[1] = c.vy << 16;
        MATCH_state.ball.vel[2] = c.vz << 16;
        const int32_t target[3] = {0, 0, c.target};
        int32_t ticks = 0;
        EXPECT_EQ(BALL_ThrowReachTicks(target, 120, &ticks), c.result);
        EXPECT_GT(ticks, 0);
    }
}

TEST_F(Flight, ThrowSubstitutesForNoDistanceAndNoSpeed) {
    const int32_t from[3] = {100, 80, 100};
    BALL_LaunchThrow(from, from, 30, 0);
    EXPECT_EQ(MATCH_state.ball.arrivalTicks, 1);
    EXPECT_EQ(MATCH_state.ball.speed, 1);

    SetUp();
    const int32_t to[3] = {100, 80, 600};
    BALL_LaunchThrow(from, to, 0, 0);
    EXPECT_EQ(MATCH_state.ball.speed, 5);
    EXPECT_GT(MATCH_state.ball.arrivalTicks, 0);
    EXPECT_EQ(MATCH_state.ball.live, 1);
}

TEST_F(Flight, FlatThrowRangeIsTheTwelveDegreeRange) {
    // 2 x 30 sin 12 x 30 cos 12 / 0.1422.
    EXPECT_NEAR(BALL_FlatThrowRange(30), 2574, 4);
}

TEST_F(Flight, ScheduledRelaunchWaitsItsDelayThenThrowsKindThree) {
    const int32_t from[3] = {-3000, 0, 3000}, to[3] = {-2000, 0, 2000};
    MATCH_state.ball.throwDistance = 777;
    BALL_ScheduleRelaunch(from, to, 15, 3);
    BALL_UpdateTick();
    BALL_UpdateTick();
    EXPECT_EQ(MATCH_state.ball.moving, 0);
    BALL_UpdateTick();
    EXPECT_EQ(MATCH_state.ball.moving, 1);
    EXPECT_EQ(MATCH_state.ball.kind, 3);
    EXPECT_EQ(MATCH_state.ball.live, 0);
    EXPECT_EQ(MATCH_state.ball.throwDistance, 777);
}

}  // namespace

// The landing marks the presentation reads: a batted ball's landing is known and it is in
// flight from the bat until it comes down; a throw flies toward a target, not a landing; a
// catch or a ball put down ends both.
TEST_F(Flight, LandingMarksLastFromTheBatUntilTheBallComesDownOrIsCaught) {
    const BallState& b = MATCH_state.ball;
    launch(60, 0, 30 * kDegree);
    EXPECT_EQ(b.landingKnown, 1);
    EXPECT_EQ(b.inFlight, 1);
    ASSERT_GT(ticksToLanding(), 0);
    EXPECT_EQ(b.inFlight, 0) << "down on the ground";

    launch(60, 0, 30 * kDegree);
    BALL_UpdateTick();
    BALL_GiveTo(&MATCH_state.actors[3]);
    EXPECT_EQ(b.landingKnown, 0) << "caught";
    EXPECT_EQ(b.inFlight, 0) << "caught";

    const int32_t from[3] = {0, 48, 0}, to[3] = {-1000, 48, 1000};
    BALL_LaunchThrow(from, to, 90, 0);
    EXPECT_EQ(b.landingKnown, 0);
    EXPECT_EQ(b.inFlight, 1);
    BALL_ClearFlight();
    EXPECT_EQ(b.inFlight, 0);

    launch(60, 0, 30 * kDegree);
    BALL_PlaceAt(from, 0);
    EXPECT_EQ(b.landingKnown, 0);
    EXPECT_EQ(b.inFlight, 0);
}
