#include "game/match/fielder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "game/broadcast/director.h"
#include "game/ingame/padquery.h"
#include "game/league/difficulty.h"
#include "game/match/ball.h"
#include "game/match/catching.h"
#include "game/match/field.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/pitch.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/runspeed.h"
#include "game/match/umpire.h"
#include "game/render/anim.h"
#include "tests/game/match/locomotion_fixture.h"

namespace {

constexpr int32_t kReachFactor[3] = {72089, 65536, 52428};

struct Fielding : locomotion::Field {
    void SetUp() override {
        Field::SetUp();
        MatchState& m = MATCH_state;
        for (PlayerActor& a : m.actors) {
            a.reaction = 0;
            a.figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
            a.flags2 &= ~ACTOR2_CHASING_RUNNER;
            ROUTE_Reset(&a);
        }
        for (uint32_t h = m.battingTeam; h < m.battingTeam + 10; ++h)
            MATCH_Actor(m, h)->flags &= ~(ACTOR_ACTIVE | ACTOR_OUT);
        m.hitType = 3;
        m.holder = 0;
        m.cutoffMan = m.chaser = m.thrower = 0;
        m.throwTarget = 19;
        BallState& b = m.ball;
        b.kind = 1;
        b.live = 1;
        b.onTheFly = b.highBall = b.outOfPlay = 0;
        b.bounces = 0;
        b.throwDistance = 0;
        for (int32_t& w : b.wallPoint) w = 0;
        b.vel[0] = 65536, b.vel[1] = b.vel[2] = 0;
        b.ticksSinceLaunch = 0;
        m.sampleBase = 0;
        // Everybody starts well away from the ball, spread along a far line.
        for (int p = 0; p < 9; ++p) put(p, 3000 + 300 * p, -3000);
    }

    static PlayerActor* at(int32_t position) {
        return MATCH_Actor(MATCH_state, MATCH_state.fieldingTeam + position);
    }
    static uint32_t handle(int32_t position) { return MATCH_state.fieldingTeam + position; }

    static void put(int32_t position, int32_t x, int32_t z) {
        const int32_t p[3] = {x, 0, z};
        PLAYER_PlaceAt(at(position), p, -1, 0);
    }

    // The ball waits at one point for its whole predicted path, at height y.
    static void waitingBall(int32_t x, int32_t z, int32_t y = 0) {
        BallState& b = MATCH_state.ball;
        for (auto& s : b.samples) s[0] = x << 16, s[1] = y << 16, s[2] = z << 16;
        b.pos[0] = x, b.pos[1] = y + 40, b.pos[2] = z;
        FIELDER_ResetPick();
        FIELDER_RequestPick();
    }

    // Ground distance a fielder covers in n ticks counting his reach, by the search's own rule.
    static int32_t reachIn(int32_t position, int32_t n) {
        PlayerActor* a = at(position);
        const int64_t s = PLAYER_RunSpeed(a, 1);
        const int64_t reach16 = int64_t{64} * kReachFactor[DIFF_GetSideSkill(a)];
        const int64_t t = reach16 / s;
        return static_cast<int32_t>((s * (t + n)) >> 16);
    }

    struct Pick {
        int32_t first, second;
        bool settled;
    };
    static Pick pick() {
        int32_t idx[2];
        FieldPoint points[2];
        const bool settled = FIELDER_PickChaser(idx, points);
        return {idx[0], idx[1], settled};
    }

    // Runners standing on the given bases, slotted by them; the batter is not a runner.
    static void onBases(std::initializer_list<int32_t> bases) {
        MatchState& m = MATCH_state;
        int32_t k = 0;
        for (uint32_t h = m.battingTeam; h < m.battingTeam + 10 && k < static_cast<int32_t>(bases.size());
             ++h) {
            if (h == m.batter) continue;
            PlayerActor* r = MATCH_Actor(m, h);
            const int32_t base = bases.begin()[k++];
            const FieldPoint& p = m.basePoint[base];
            const int32_t on[3] = {p.x, p.y, p.z};
            PLAYER_PlaceAt(r, on, -1, 0);
            r->base = r->target = static_cast<uint8_t>(base);
        }
        RUNNER_FillSlots();
        m.runnerSlot[0] = 0;
    }

    static bool goingTo(const PlayerActor* a, const FieldPoint& p) {
        return !ROUTE_Done(a) && a->goal[0] == p.x && a->goal[2] == p.z;
    }
};

// ---- the chaser pick ---------------------------------------------------------------------

TEST_F(Fielding, AtTheSameTickTheNearerFielderChasesAndAtTheSameDistanceTheLowerPosition) {
    MATCH_state.hitType = 1;  // a fly: no infield bonus
    const int32_t bx = -3000, bz = 3000;
    const int32_t d = reachIn(6, 20);
    ASSERT_EQ(reachIn(8, 20), d);  // both outfielders run alike
    ASSERT_GT(d - 2, reachIn(8, 19));
    struct Case {
        const char* what;
        int32_t left, right;  // distance of the left and the right fielder
        int32_t first, second;
    } cases[] = {
        {"the right fielder nearer by two units", d, d - 2, 8, 6},
        {"both as far", d, d, 6, 8},
        {"the left fielder nearer", d - 2, d, 6, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(6, bx - c.left, bz);
        put(8, bx, bz + c.right);
        waitingBall(bx, bz);
        const Pick p = pick();
        EXPECT_EQ(p.first, c.first);
        EXPECT_EQ(p.second, c.second);
        EXPECT_TRUE(p.settled);
    }
}

TEST_F(Fielding, AnInfielderPickedWithHisBonusLosesToAnEarlierOutfielderOnceHisTickHasPassed) {
    const int32_t bx = -1900, bz = 2300;
    // With his 15-tick bonus the shortstop gets there at tick 10, without it at 25; the centre
    // fielder at 17.
    put(4, bx - reachIn(4, 10 + 15), bz);
    put(7, bx, bz + reachIn(7, 17));
    waitingBall(bx, bz);
    Pick p = pick();
    EXPECT_EQ(p.first, 4);
    EXPECT_EQ(p.second, 7);
    EXPECT_FALSE(p.settled);

    // Nothing new is searched until the play AI asks again.
    MATCH_state.ball.ticksSinceLaunch = 12;
    p = pick();
    EXPECT_EQ(p.first, 4);

    FIELDER_RequestPick();
    p = pick();
    EXPECT_EQ(p.first, 7);
    EXPECT_EQ(p.second, 4);
    EXPECT_TRUE(p.settled);
}

TEST_F(Fielding, TheBonusDoesNotHelpOnAFly) {
    MATCH_state.hitType = 1;
    const int32_t bx = -1900, bz = 2300;
    put(4, bx - reachIn(4, 10 + 15), bz);
    put(7, bx, bz + reachIn(7, 17));
    waitingBall(bx, bz);
    const Pick p = pick();
    EXPECT_EQ(p.first, 7);
    EXPECT_EQ(p.second, 4);
}

TEST_F(Fielding, ABallNobodyReachesGoesToTheFieldersNearestWhereItStops) {
    // Above every glove for the whole path; it comes to rest by the third baseman.
    MatchState& m = MATCH_state;
    waitingBall(-2000, 600, 200);
    m.ball.samples[BALL_SAMPLES - 1][0] = -1500 << 16;
    m.ball.samples[BALL_SAMPLES - 1][2] = 300 << 16;
    put(5, -1400, 300);
    put(4, -1700, 500);
    const Pick p = pick();
    EXPECT_EQ(p.first, 5);
    EXPECT_EQ(p.second, 4);
}

// The path said the ball would be taken by the right fielder, but it stopped on the foul
// side past first (after the ground has stopped it, gravity leaves it one tick of downward
// speed): the fielders nearest where it lies go for it; a ball still rolling does not count.
TEST_F(Fielding, ABallThatCameToRestIsPlayedByTheTwoNearestIt) {
    MatchState& m = MATCH_state;
    struct Case {
        int32_t vel[3];
        bool still;
    };
    const Case cases[] = {{{0, BALL_GRAVITY, 0}, true}, {{0, 0, 0}, true}, {{3000, BALL_GRAVITY, 0}, false}};
    for (const Case& c : cases) {
        waitingBall(-2000, 2000);
        put(6, -2000, 2100);
        put(3, 500, 3500);
        put(8, -200, 3300);
        BallState& b = m.ball;
        b.pos[0] = 307, b.pos[1] = 0, b.pos[2] = 3642;
        for (int k = 0; k < 3; ++k) b.vel[k] = c.vel[k];
        const Pick p = pick();
        if (c.still) {
            EXPECT_EQ(p.first, 3) << c.vel[0] << "," << c.vel[1];
            EXPECT_EQ(p.second, 8) << c.vel[0] << "," << c.vel[1];
        } else {
            EXPECT_EQ(p.first, 6) << "the path decides while the ball still rolls";
        }
    }
}

TEST_F(Fielding, ABallReachingAWallIsPlayedByTheTwoNearestItsWallPoint) {
    MatchState& m = MATCH_state;
    waitingBall(-2000, 2000);
    put(6, -2000, 2100);  // would take the ball on its way
    put(7, -3500, 3600);
    put(8, -3400, 3300);
    m.ball.wallPoint[0] = -3450, m.ball.wallPoint[1] = 300, m.ball.wallPoint[2] = 3500;
    const Pick p = pick();
    EXPECT_EQ(p.first, 7);
    EXPECT_EQ(p.second, 8);
}

TEST_F(Fielding, NearestThreeFollowTheLandingPointOfAFly) {
    MatchState& m = MATCH_state;
    for (int p = 0; p < 9; ++p) put(p, m.fieldSpot[p].x, m.fieldSpot[p].z);
    m.ball.onTheFly = 1;
    m.ball.landingPoint[0] = -1000, m.ball.landingPoint[2] = 4300;  // shallow right field
    m.ball.pos[0] = 0, m.ball.pos[2] = 0;
    FIELDER_NearestThree();
    EXPECT_EQ(m.nearest[0], handle(8));
    m.ball.onTheFly = 0;
    m.ball.vel[0] = m.ball.vel[2] = 0;
    m.ball.pos[0] = -1550, m.ball.pos[2] = 250;
    FIELDER_NearestThree();
    EXPECT_EQ(m.nearest[0], handle(5));
}

// ---- jobs ------------------------------------------------------------------------------

TEST_F(Fielding, WithARunnerOnFirstTheMiddleInfielderAwayFromTheBallCoversSecond) {
    MatchState& m = MATCH_state;
    struct Case {
        const char* what;
        int32_t x, z;
        int32_t chaser, coverer;
    } cases[] = {
        {"to right field", -1100, 4200, 8, 4},
        {"to left field", -4200, 1100, 6, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int p = 0; p < 9; ++p) put(p, m.fieldSpot[p].x, m.fieldSpot[p].z);
        for (uint32_t& h : m.coverer) h = 0;
        onBases({1});
        m.flowState = 12;
        waitingBall(c.x, c.z);
        FIELDER_RunJobs();
        EXPECT_EQ(m.pickedChaser, handle(c.chaser));
        EXPECT_EQ(m.coverer[2], handle(c.coverer));
        EXPECT_TRUE(goingTo(at(c.coverer), m.basePoint[2]));
        EXPECT_TRUE(goingTo(at(c.chaser), FieldPoint{c.x, 0, c.z}));
    }
}

TEST_F(Fielding, WithNobodyOnOutfieldersWithoutAJobWatchTheBall) {
    MatchState& m = MATCH_state;
    struct Case {
        const char* what;
        bool runner;
    } cases[] = {{"nobody on", false}, {"a runner on first", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int p = 0; p < 9; ++p) put(p, m.fieldSpot[p].x + 300, m.fieldSpot[p].z + 300);
        for (uint32_t& h : m.runnerSlot) h = 0;
        if (c.runner) onBases({1});
        m.flowState = 19;
        waitingBall(-1500, 1500);
        FIELDER_RunJobs();
        for (int p = 6; p <= 8; ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(goingTo(at(p), m.fieldSpot[p]), c.runner);
            if (!c.runner) {
                EXPECT_EQ(at(p)->figure.heading, FIELDER_HeadingTo(at(p)->pos, m.ball.pos));
            }
        }
        if (!c.runner) {
            EXPECT_TRUE(goingTo(at(4), m.fieldSpot[4]));  // infielders return to their spots
        }
    }
}

TEST_F(Fielding, PrioritiesRankCoveringByWhereTheRunnersAre) {
    MatchState& m = MATCH_state;
    m.flowState = 12;
    const int32_t shallow[3] = {-800, 0, 900}, deep[3] = {-3000, 0, 3000};
    int32_t prio[12], order[12];
    onBases({1});
    EXPECT_EQ(FIELDER_JobPriorities(prio, order, shallow), 0);
    EXPECT_EQ(prio[0], 100);
    EXPECT_EQ(prio[1], 90);
    EXPECT_EQ(prio[5], 80);  // second: the runner from first is coming
    EXPECT_EQ(prio[4], 56);  // first: he still stands there
    EXPECT_EQ(prio[6], 10);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(order[1], 1);
    EXPECT_EQ(order[2], 5);
    FIELDER_JobPriorities(prio, order, deep);
    EXPECT_EQ(prio[5], 10);
    EXPECT_EQ(prio[11], 0);
    const int32_t farther[3] = {-4000, 0, 4000};
    FIELDER_JobPriorities(prio, order, farther);
    EXPECT_EQ(prio[11], 20);
    m.homeRun = 1;
    EXPECT_EQ(FIELDER_JobPriorities(prio, order, shallow), 1);
    for (int j = 3; j <= 10; ++j) EXPECT_EQ(prio[j], 0) << j;
}

// ---- stations ---------------------------------------------------------------------------

TEST_F(Fielding, StationsHoldTheRunnersBeforeThePitchAndCoverTheBasesOnTheBallInPlay) {
    MatchState& m = MATCH_state;
    // The second baseman plays close to the bag, nearer it than the shading would bring him
    // (the batter's alignment may have put him deeper).
    m.fieldSpot[3].x = m.basePoint[2].x + 200;
    m.fieldSpot[3].z = m.basePoint[2].z - 100;
    for (int p = 0; p < 9; ++p) put(p, m.fieldSpot[p].x, m.fieldSpot[p].z);
    onBases({1});
    m.flowState = 6;
    FIELDER_SendToStations(1);
    EXPECT_TRUE(goingTo(at(2), m.basePoint[1]));  // holds the runner
    EXPECT_EQ(at(2)->target, 9);
    // Shading toward a base stops 400 from it; a spot already nearer stays where it is.
    int32_t shaded[3];
    FIELDER_PointToward(m.fieldSpot[4], 2, shaded);
    const int32_t second[3] = {m.basePoint[2].x, 0, m.basePoint[2].z};
    EXPECT_NEAR(PLAYER_GroundDistance(shaded, second), 400, 1);
    FIELDER_PointToward(m.fieldSpot[3], 2, shaded);
    EXPECT_EQ(shaded[0], m.fieldSpot[3].x);
    EXPECT_EQ(shaded[2], m.fieldSpot[3].z);
    EXPECT_TRUE(ROUTE_Done(at(3)));  // the second baseman's spot is nearer second: he shades there
    EXPECT_TRUE(ROUTE_Done(at(5)));

    for (int p = 0; p < 9; ++p) put(p, m.fieldSpot[p].x, m.fieldSpot[p].z);
    FIELDER_SendToStations(2);
    EXPECT_TRUE(goingTo(at(2), m.basePoint[1]));
    EXPECT_TRUE(goingTo(at(3), m.basePoint[2]));
    EXPECT_TRUE(goingTo(at(5), m.basePoint[3]));
    EXPECT_TRUE(ROUTE_Done(at(0)));  // nobody on third: the catcher stays
    EXPECT_TRUE(ROUTE_Done(at(6)));
}

TEST_F(Fielding, DefaultCoverersFollowTheRunners) {
    MatchState& m = MATCH_state;
    struct Case {
        std::initializer_list<int32_t> bases;
        int32_t home, second, third;
    } cases[] = {{{}, 0, 0, 0}, {{1}, 0, 3, 0}, {{2}, 0, 3, 5}, {{3}, 1, 0, 5}};
    for (const Case& c : cases) {
        for (uint32_t& h : m.runnerSlot) h = 0;
        for (PlayerActor& a : m.actors)
            if (PLAYER_Bats(&a)) a.flags &= ~ACTOR_ACTIVE;
        if (c.bases.size()) onBases(c.bases);
        FIELDER_ResetCoverers();
        EXPECT_EQ(m.coverer[1], handle(2));
        EXPECT_EQ(m.coverer[2], c.second ? handle(c.second) : 0u);
        EXPECT_EQ(m.coverer[3], c.third ? handle(c.third) : 0u);
        EXPECT_EQ(m.coverer[0], c.home ? handle(0) : 0u);
    }
}

TEST_F(Fielding, ACatcherAboutToCrouchIsNotSentAway) {
    MatchState& m = MATCH_state;
    put(0, m.fieldSpot[0].x, m.fieldSpot[0].z);
    const int32_t away[3] = {-500, 0, 500};
    FIELDER_CatcherCrouchPending() = 1;
    PLAYER_RouteTo(at(0), at(0)->pos, away, 7);
    EXPECT_TRUE(ROUTE_Done(at(0)));
    EXPECT_EQ(FIELDER_CatcherCrouchPending(), 0);
    PLAYER_RouteTo(at(0), at(0)->pos, away, 7);
    EXPECT_FALSE(ROUTE_Done(at(0)));
}

// ---- tags and collisions ------------------------------------------------------------------

TEST_F(Fielding, ARunnerCanBeTaggedOnlyWithinReachAndBetweenBases) {
    MatchState& m = MATCH_state;
    onBases({1});
    PlayerActor* r = MATCH_Actor(m, m.runnerSlot[1]);
    PlayerActor* f = at(3);
    struct Case {
        const char* what;
        int32_t dx;
        uint32_t flags;
        uint8_t target;
        int expected;
    } cases[] = {
        {"within reach", 300, 0, 2, 1},       {"too far", 340, 0, 2, 0},
        {"forced", 100, RUNNER_FORCED, 2, 0}, {"overran first", 100, RUNNER_OVERRUN, 2, 0},
        {"out", 100, ACTOR_OUT, 2, 0},        {"heading home", 100, 0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r->flags &= ~(uint32_t{RUNNER_FORCED} | RUNNER_OVERRUN | ACTOR_OUT);
        r->flags |= c.flags;
        r->target = c.target;
        put(3, r->pos[0] + c.dx, r->pos[2]);
        EXPECT_EQ(FIELDER_CanTagRunner(f, r), c.expected);
    }
}

// Before the pitch the stick aims and the out-of-zone button shares the run-to-base one: the
// set pitcher stays on the rubber; once the pitch is over the stick moves the holder again.
TEST_F(Fielding, TheStickLeavesThePitcherOnTheRubberUntilThePitchIsOver) {
    struct Case {
        int32_t state;
        uint32_t action;
        uint16_t held;
        bool moves;
    };
    const Case cases[] = {
        {6, PITCH_ACTION_SET, 0x0000, false},  // the stick alone: aiming
        {6, PITCH_ACTION_SET, 0x2000, false},  // the stick with the out-of-zone button
        {6, PITCH_ACTION_ON_RUBBER, 0x0000, false},
        {5, PITCH_ACTION_ON_RUBBER, 0x0000, false},  // the batter getting ready
        {11, PITCH_ACTION_ON_RUBBER, 0x0000, true},
        {11, PITCH_ACTION_ON_RUBBER, 0x2000, true},
    };
    MatchState& m = MATCH_state;
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    ASSERT_NE(pitcher, nullptr);
    giveController(pitcher);
    PAD_SetDeviceType(0, 0);
    PadSlot& pad = m.pads[0];
    pad.actor = m.pitcher;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ROUTE_Reset(pitcher);
        pitcher->action = c.action;
        m.holder = m.pitcher;
        m.flowState = static_cast<uint8_t>(c.state);
        pad.held = c.held;
        pad.pressed = 0;
        pad.direction = 256;
        FIELDER_HumanControl();
        EXPECT_EQ(!ROUTE_Done(pitcher), c.moves) << std::hex << c.held;
    }
}

TEST_F(Fielding, TwoFieldersRunningTogetherBothGoDown) {
    MatchState& m = MATCH_state;
    put(6, -3000, 3000);
    put(7, -3010, 3020);
    m.nearest[0] = handle(6), m.nearest[1] = handle(7);
    FIELDER_ClearPlayBytes();
    FIELDER_Collide();
    EXPECT_EQ(FIELDER_CollisionByte(), 1);
    EXPECT_EQ(at(6)->action, 32768u);
    EXPECT_EQ(at(7)->action, 32768u);
    EXPECT_EQ(at(6)->figure.id, 112);
    EXPECT_TRUE(at(7)->figure.id == 112 || at(7)->figure.id == 60) << at(7)->figure.id;

    // Into the catcher, or running a marked route, the second man takes the hard fall.
    struct Case {
        const char* what;
        int32_t first;
        uint32_t kind;
    };
    for (const Case& c : {Case{"into the catcher", 0, 0}, Case{"on a marked route", 6, ACTOR_RUN_KIND_26}}) {
        SCOPED_TRACE(c.what);
        for (int32_t draw = 0; draw < 4; ++draw) {
            put(c.first, -3000, 3000);
            put(7, -3010, 3020);
            at(c.first)->action = at(7)->action = 0;
            at(7)->flags = (at(7)->flags & ~(ACTOR_RUN_KIND_26 | ACTOR_RUN_KIND_27)) | c.kind;
            m.nearest[0] = handle(c.first), m.nearest[1] = handle(7);
            FIELDER_ClearPlayBytes();
            FIELDER_Collide();
            ASSERT_EQ(FIELDER_CollisionByte(), 1);
            EXPECT_EQ(at(7)->figure.id, 112);
        }
    }
    at(7)->flags &= ~(ACTOR_RUN_KIND_26 | ACTOR_RUN_KIND_27);
    m.nearest[0] = handle(6), m.nearest[1] = handle(7);
    put(6, -3000, 3000);

    // Apart by 32 units they pass each other.
    FIELDER_ClearPlayBytes();
    at(6)->action = at(7)->action = 0;
    put(7, -3032, 3000);
    FIELDER_Collide();
    EXPECT_EQ(FIELDER_CollisionByte(), 0);
    EXPECT_EQ(at(6)->action, 0u);
}

TEST_F(Fielding, TheChaserClimbsTheWallOnlyWhenTheBallComesDownThereInTime) {
    MatchState& m = MATCH_state;
    m.flowState = 12;
    BallState& b = m.ball;
    b.wallPoint[0] = -3000, b.wallPoint[1] = 200, b.wallPoint[2] = 3000;
    b.landingPoint[0] = -2960, b.landingPoint[1] = 0, b.landingPoint[2] = 2960;
    b.ticksSinceLaunch = 10;
    struct Case {
        int16_t predictEnd;
        bool climbs;
    };
    // He climbs when the flight ends between 28 and 91 ticks from now (30 ticks of slack
    // counted), else he waits for the rebound in front of the wall.
    for (const Case& c : {Case{40, true}, Case{9, true}, Case{8, false}, Case{70, true}, Case{71, false}}) {
        SCOPED_TRACE(c.predictEnd);
        b.predictEnd = c.predictEnd;
        put(7, -2850, 2900);
        at(7)->action = 0;
        at(7)->flags2 &= ~(uint32_t{ACTOR2_MOVE_MASK} | uint32_t{ACTOR2_CHASING_RUNNER});
        FIELDER_ResetPick();
        FIELDER_RequestPick();
        FIELDER_RunJobs();
        if (c.climbs) {
            EXPECT_EQ(at(7)->action, uint32_t{FIELDER_ACTION_CLIMB});
            EXPECT_EQ(at(7)->figure.id, 71);
            // The next job pass leaves the climb alone.
            at(7)->figure.frame = 5;
            FIELDER_RequestPick();
            FIELDER_RunJobs();
            EXPECT_EQ(at(7)->figure.id, 71);
            EXPECT_EQ(at(7)->figure.frame, 5);
        } else {
            EXPECT_NE(at(7)->action, uint32_t{FIELDER_ACTION_CLIMB});
            EXPECT_EQ(at(7)->target, 11);
        }
    }
}

TEST_F(Fielding, TeamsWalkToTheirDugoutsUntilEveryoneIsOff) {
    MatchState& m = MATCH_state;
    const int32_t home = 0, visitors = 1;
    // Nobody of the visitors is on the field in this fixture: nothing to wait for.
    EXPECT_EQ(TEAM_WalkToDugouts(visitors), 1);
    EXPECT_EQ(TEAM_WalkToDugouts(home), 0);
    int32_t moving = 0;
    for (PlayerActor& a : m.actors) {
        if ((a.flags & ACTOR_SIDE) || !(a.flags & ACTOR_ACTIVE)) continue;
        ++moving;
        EXPECT_EQ(a.target, ROUTE_DUGOUT) << "position " << a.position;
    }
    EXPECT_GE(moving, 9);
    int ticks = 0;
    while (!TEAM_WalkToDugouts(home) && ticks < 4000) {
        for (PlayerActor& a : m.actors) PLAYER_StepLocomotion(&a);
        ++ticks;
    }
    EXPECT_LT(ticks, 4000);
    for (const PlayerActor& a : m.actors) EXPECT_FALSE(a.flags & ACTOR_ACTIVE);
}

TEST_F(Fielding, AnOutIsSignalledOnce) {
    MatchState& m = MATCH_state;
    onBases({1});
    PlayerActor* r = MATCH_Actor(m, m.runnerSlot[1]);
    m.outs = 0;
    DIRECTOR_Reset();
    RUNNER_PutOut(r);
    EXPECT_TRUE(r->flags2 & UMPIRE_CALL_MADE);
    EXPECT_EQ(m.outs, 1);
    EXPECT_TRUE(DIRECTOR_IsRegisterSet(-12));
}

// ---- live play -----------------------------------------------------------------------------

// A ball at rest in the park, nobody holding it: in the ball-in-play state any fielder beside
// it takes it, in live play only the chaser may.
TEST_F(Fielding, ALooseBallIsTakenByTheFielderBesideItAndInLivePlayOnlyByTheChaser) {
    struct Case {
        const char* what;
        int32_t state;
        int32_t chaser;  // position
        bool taken;
    };
    static constexpr Case cases[] = {{"ball in play, the catcher chasing", 12, 0, true},
                                     {"live play, the right fielder chasing", 19, 8, true},
                                     {"live play, the catcher chasing", 19, 0, false}};
    MatchState& m = MATCH_state;
    const auto fresh = std::make_unique<MatchState>(m);
    const int32_t x = -213, z = 3566;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m = *fresh;
        BallState& b = m.ball;
        b.pos[0] = x, b.pos[1] = 0, b.pos[2] = z;
        b.vel[0] = b.vel[1] = b.vel[2] = 0;
        b.foul = 0, b.fair = 1;
        put(8, x + 24, z);
        m.chaser = handle(c.chaser);
        PLAY_SetState(c.state);
        m.frameTicks = 1;
        PLAY_RunState();
        EXPECT_EQ(m.holder, c.taken ? handle(8) : 0u);
        if (c.state == 12) {
            EXPECT_EQ(m.flowState, 19);
        }
    }
}

// The job pass of the ball in play waits until the ball has been out 15 ticks, whatever
// flight length was predicted at the launch.
TEST_F(Fielding, TheBallInPlaySendsItsChaserAfter15TicksOut) {
    struct Case {
        int32_t out, predicted;
        bool sent;
    };
    static constexpr Case cases[] = {{10, 100, false}, {15, 100, false}, {16, 5, true}};
    MatchState& m = MATCH_state;
    const auto fresh = std::make_unique<MatchState>(m);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        m = *fresh;
        waitingBall(-600, 1800);
        put(4, -700, 1500);
        m.ball.ticksSinceLaunch = c.out;
        m.ball.flightTicks = static_cast<int16_t>(c.predicted);
        PLAY_SetState(12);
        m.frameTicks = 1;
        MATCH_StepPlayAI();
        EXPECT_EQ(!ROUTE_Done(at(4)), c.sent);
    }
}

}  // namespace
