/*
 * Checks the batter's side of a pitch: swing timing, the computer's decisions, contact, and the
 * speed and direction of the batted ball. The fixture brings the match to the state before a pitch
 * and fixes the inputs that would vary the result. Tests then either run a pitch tick by tick
 * until BAT_Step reports an outcome, or set the contact measures by hand and call the batted-ball
 * maths directly. Both ways share MATCH_state and the random generator, so tests that compare two
 * results save and restore the generator state between them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/ingame/chartpitch.h"
#include "game/ingame/padmap.h"
#include "game/league/difficulty.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/bat.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/random.h"
#include "tests/game/match/flow_fixture.h"

namespace {

// 1.0 in 16.16 fixed point, the scale of the measures, timings and fractions used here. Taken as
// an angle, the same 65536 is a full circle.
constexpr int32_t kOne = 65536;
constexpr int32_t kRelease[3] = {-640, 80, 640};

struct Batting : flowtest::MatchFlow {
    void SetUp() override {
        MatchFlow::SetUp();
        // Stops the setup if the flow does not get there, since the assignments below assume a
        // match that is waiting for a pitch.
        ASSERT_TRUE(runTo(6));
        MatchState& m = MATCH_state;
        m.pitchSpeed = 90;
        // Worked out for 90: (450 - 80) * 5 = 1850, and shifting right by 6 gives 28.
        m.pitchVelocity = ((5 * 90 - 80) * 5) >> 6;
        // Wind, a forced outcome, momentum and the difficulty level are neutralised, so a result
        // depends on the values that a test sets itself.
        m.windSpeed = 0;
        m.frameTicks = 1;
        m.contest = 0;
        m.forcedOutcome = 0;
        m.cpuBatStrategy = 0;
        m.cpuSwingKind = BAT_NORMAL;
        m.aimRow = 2;
        m.aimColumn = 4;
        m.swingKind = 0;
        m.swingActive = 0;
        m.swingTicks = 0;
        m.batterSide = 0;
        m.stanceAngle = 0;
        PLAY_SetMomentumSum(0);
        SETTINGS_block.option245 = 0;
        setWord(DIFF_PITCHING, 0);
        // A swing leaves the batter in another action, so tests that throw several pitches put him
        // back in his stance before each one.
        batter()->action = BAT_IN_STANCE;
    }

    static PlayerActor* batter() { return MATCH_Actor(MATCH_state, MATCH_state.batter); }
    // The difficulty settings are packed into one word. One field is replaced and the others keep
    // their values.
    static void setWord(DIFF_FieldBits field, int32_t value) {
        SETTINGS_block.difficultyWord = DIFF_SetField(SETTINGS_block.difficultyWord, field, value);
    }

    // Throws at the middle of the plate, with the height as the one thing a caller varies. Pitch
    // control runs with no live ball before the launch, and the catcher is then named as the man
    // going after it.
    static void pitch(int32_t height = 50) {
        MatchState& m = MATCH_state;
        m.pitchType = 0;
        m.ball.live = 0;
        BALL_StepPitchControl();
        int32_t target[3] = {0, height, 0};
        BALL_LaunchPitch(kRelease, target);
        m.chaser = m.catcher;
    }

    // One tick of the pitch as the game flow runs it: figures, ball, then the batter.
    static int32_t pitchTick() {
        MatchState& m = MATCH_state;
        ++m.tickCounter;
        MATCH_StepFigures();
        BALL_StepPitch();
        return BAT_Step();
    }

    // Gives the batter controller slot 0 on the batting side.
    static void giveController() {
        MatchState& m = MATCH_state;
        PlayerActor* b = batter();
        // The actor's pad number is one-based: 1 refers to pads[0]. Pad slot, actor and side must
        // agree, so all three are set together.
        b->pad = 1;
        // Replacing the whole slot also releases every button, which is how the checked-swing test
        // gets a batter who has let go.
        m.pads[0] = PadSlot{};
        m.pads[0].actor = m.batter;
        m.pads[0].direction = 1024;
        m.padSides[0] = static_cast<uint8_t>(m.battingSide & 1);
    }

    static void setRatings(int32_t contact, int32_t eye, int32_t power) {
        PlayerRecord* r = MATCH_Record(MATCH_state, batter()->record);
        PLAYER_SetRecordField(r, 18, contact);
        PLAYER_SetRecordField(r, 19, eye);
        PLAYER_SetRecordField(r, 20, power);
    }

    // Half of 1.0 is the middle of each measure's range, so this describes a ball met squarely and
    // exactly on time. Tests then push one measure away from it.
    static void cleanMeasures() {
        MatchState& m = MATCH_state;
        m.measureAcross = m.measureHeight = m.measureTiming = kOne / 2;
        m.contactTiming = 0;
        m.insideOutside = 0;
    }
};

TEST_F(Batting, SwingTimersAreReadFromTheSwingAnimations) {
    // The test bank's swings carry events 6, 7, 8, 9, 11 on frames 2, 4, 5, 6, 8 at 600 a second.
    const SwingTimer* t = BAT_GetSwingTimer(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->startTicks, 2);
    EXPECT_EQ(t->checkTicks, 6);
    EXPECT_EQ(t->leadTicks, 5);
    EXPECT_EQ(t->endTicks, 4);
    EXPECT_EQ(t->midTicks, 3);
    const uint16_t frames[5] = {2, 4, 5, 6, 8};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(t->frames[i], frames[i]) << i;
    // Entries 0 to 2 are the normal swings, 3 to 5 the power swings, and 6 and 7 the two bunt
    // animations. Index 8 is past the end and gives a null pointer.
    const int32_t anims[8] = {6, 7, 8, 1, 2, 3, 9, 11};
    for (int e = 0; e < 8; ++e) EXPECT_EQ(BAT_GetSwingTimer(e)->anim, anims[e]) << e;
    EXPECT_EQ(BAT_GetSwingTimer(6)->startTicks, 0);  // the bunt's stance has no events: it reads 0
    EXPECT_EQ(BAT_GetSwingTimer(8), nullptr);

    // The entry is the height added to the first entry of the swing's group. Kind 5 uses the
    // normal group and kind 4 the power group. A bunt gives entry 6 whatever the height.
    struct Case {
        int32_t kind, height, entry;
    } cases[] = {{BAT_NORMAL, 0, 0}, {BAT_NORMAL, 2, 2}, {5, 1, 1},        {BAT_POWER, 0, 3},
                 {BAT_POWER, 2, 5},  {4, 1, 4},          {BAT_BUNT, 0, 6}, {BAT_BUNT, 2, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(BAT_SwingTimerEntry(c.kind, c.height), c.entry) << c.kind << " " << c.height;
}

TEST_F(Batting, PitchNeverSwungAtReturnsMinusOneWhenItArrives) {
    MatchState& m = MATCH_state;
    // With strategy 10 the computer leaves the pitch alone, so the result comes from the arrival
    // and not from a swing.
    m.cpuBatStrategy = 10;
    pitch();
    int32_t result = 0;
    int ticks = 0;
    // The limit of 300 ticks makes a pitch that never finishes fail the checks below and not hang
    // the test.
    while (result == 0 && ticks < 300) {
        result = pitchTick();
        ++ticks;
    }
    EXPECT_EQ(result, -1);
    EXPECT_LT(m.ball.arrivalTicks, 1);
    EXPECT_EQ(m.ball.live, 0);
    EXPECT_EQ(m.swingActive, 0);
}

TEST_F(Batting, SwingStartedTooLateForItsWindowGetsTimingMinusOne) {
    MatchState& m = MATCH_state;
    m.cpuBatStrategy = 10;
    pitch();
    while (m.ball.arrivalTicks > 1) ASSERT_EQ(pitchTick(), 0);
    // A marker value, so that the check at the end proves the timing was written and not merely
    // left over.
    m.contactTiming = 12345;
    // The swing is started by hand with at most one tick left. Its window opens on frame 2, so the
    // ball is past before the bat can meet it.
    m.swingKind = BAT_NORMAL;
    m.swingActive = 1;
    m.swingTicks = 0;
    batter()->action = BAT_SWINGING;
    // The swing timer is stored one-based, so 1 selects entry 0.
    batter()->swingTimer = 1;
    int32_t result = 0;
    for (int i = 0; i < 3 && result == 0; ++i) result = pitchTick();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(m.contactTiming, -kOne);
}

// The limit is the timer's 6 ticks and includes the tick that the step itself adds. A count of 5
// becomes 6 and is still checked, while 6 becomes 7 and the swing goes on. A power swing is not
// checked even when released early.
TEST_F(Batting, NormalSwingReleasedBeforeItsCheckLimitIsChecked) {
    struct Case {
        const char* name;
        int32_t kind, ticks;
        int32_t expectKind;
    } cases[] = {
        {"normal, released early", BAT_NORMAL, 3, BAT_CHECKED},
        {"normal, at the limit", BAT_NORMAL, 5, BAT_CHECKED},
        {"normal, past the limit", BAT_NORMAL, 6, BAT_NORMAL},
        {"power, released early", BAT_POWER, 2, BAT_POWER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchState& m = MATCH_state;
        giveController();
        PlayerActor* b = batter();
        b->action = BAT_SWINGING;
        b->swingTimer = static_cast<uint32_t>(BAT_SwingTimerEntry(c.kind, 1) + 1);
        m.swingKind = static_cast<uint8_t>(c.kind);
        m.swingActive = 1;
        m.swingTicks = static_cast<uint8_t>(c.ticks);  // one more is counted by the step
        // No ball is in flight, so the step deals with the swing alone and returns 0.
        m.ball.live = 0;
        EXPECT_EQ(BAT_Step(), 0);
        EXPECT_EQ(m.swingKind, c.expectKind);
        if (c.expectKind == BAT_CHECKED) {
            EXPECT_EQ(b->action, BAT_SWING_DONE);
            EXPECT_EQ(b->figure.id, 4);
        }
    }
}

// Three pitch heights, 40, 50 and 60, show that the result does not come from one pitch that
// happens to be hard to reach.
TEST_F(Batting, SwingThroughOrderAlwaysSwingsAndNeverConnects) {
    MatchState& m = MATCH_state;
    m.cpuBatStrategy = 9;
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        batter()->action = BAT_IN_STANCE;
        m.swingKind = 0;
        m.swingActive = 0;
        pitch(40 + 10 * n);
        int32_t result = 0;
        bool swung = false;
        for (int t = 0; t < 300 && result == 0; ++t) {
            result = pitchTick();
            // Collected on every tick, so the check does not depend on the swing still being
            // active when the pitch ends.
            swung = swung || m.swingActive;
        }
        EXPECT_TRUE(swung);
        EXPECT_EQ(result, -1);
    }
}

TEST_F(Batting, ComputerConnectsWithAWellTimedSwing) {
    MatchState& m = MATCH_state;
    // Top ratings make contact likely but not certain, so up to twelve pitches are thrown. The
    // loop stops at the first contact, which leaves MATCH_state as that contact made it for the
    // checks that follow.
    setRatings(99, 99, 99);
    int contacts = 0;
    for (int n = 0; n < 12 && contacts == 0; ++n) {
        batter()->action = BAT_IN_STANCE;
        m.swingKind = 0;
        m.swingActive = 0;
        pitch(45);
        int32_t result = 0;
        for (int t = 0; t < 300 && result == 0; ++t) result = pitchTick();
        if (result == 1) ++contacts;
    }
    ASSERT_GT(contacts, 0);
    EXPECT_GE(m.measureTiming, 0);
    EXPECT_LE(m.measureTiming, kOne);
    EXPECT_GE(m.contactTiming, -kOne);
    EXPECT_LE(m.contactTiming, kOne);

    // The game flow's contact handling launches the batted ball from the contact point.
    const int32_t at[3] = {m.ball.pos[0], m.ball.pos[1], m.ball.pos[2]};
    const uint8_t strikes = m.strikes;
    const int32_t team = m.battingSide & 1;
    // Emptied so that the count of one further down can come from this contact alone.
    CHART_ClearPitchLog(team);
    CHART_ClearPendingPitch();
    PLAY_BallContact();
    EXPECT_EQ(m.strikes, strikes + 1);
    // The pitch chart logs the ball put in play once, as a strike where the bat met it.
    uint8_t strike = 0;
    ASSERT_EQ(CHART_PitchCount(team), 1);
    EXPECT_FALSE(CHART_ReadPitchStrike(team, 0, &strike));
    EXPECT_EQ(strike, 1);
    // A further request to record must add nothing, since the contact has already logged this
    // pitch.
    CHART_RecordPitch(0);
    EXPECT_EQ(CHART_PitchCount(team), 1);
    EXPECT_EQ(m.ball.kind, 1);
    EXPECT_EQ(m.ball.moving, 1);
    EXPECT_EQ(m.ball.live, 1);
    EXPECT_EQ(m.ball.onTheFly, 1);
    EXPECT_NE(m.hitType, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.ball.launchPos[i], at[i]) << i;
    EXPECT_TRUE(batter()->action & BAT_CONTACT);
}

// The computer judges the ticks the pitch still needs to the middle of the hitting zone, so
// his swings start, on average, while the pitch is still in front of it, and his bat meets it
// near there.
TEST_F(Batting, ComputerStartsHisSwingWhileThePitchIsStillInFrontOfTheZone) {
    MatchState& m = MATCH_state;
    setRatings(60, 60, 60);
    int swings = 0, contacts = 0, fair = 0;
    int64_t timing = 0, startDepth = 0;  // depth before the zone's middle when the swing starts
    for (int n = 0; n < 10; ++n) {
        SCOPED_TRACE(n);
        batter()->action = BAT_IN_STANCE;
        m.swingKind = 0;
        m.swingActive = 0;
        pitch(40 + 2 * n);
        int32_t result = 0;
        for (int t = 0; t < 300 && result == 0; ++t) {
            // Comparing the flag before and after the tick finds the single tick on which the
            // swing begins, so each swing adds one depth to the sum.
            const bool before = m.swingActive != 0;
            result = pitchTick();
            if (before || !m.swingActive) continue;
            ++swings;
            // 46340 / 65536 is about 0.707, so this projects the ball onto the diagonal line from
            // the release point to the plate. At release it is 1280 * 0.707, about 905, and at the
            // plate 0. Subtracting the middle of the zone leaves a positive value while the pitch
            // is still in front of it.
            startDepth +=
                (m.ball.pos[2] - m.ball.pos[0]) * 46340 / kOne - (m.hittingZone[4] + m.hittingZone[5]) / 2;
        }
        if (result != 1) continue;
        ++contacts;
        timing += m.contactTiming;
        const int32_t direction = BAT_ComputeDirection();
        // A quarter of the circle, 0 to 90 degrees, is the ground between the two foul lines.
        if (direction >= 0 && direction <= kOne / 4) ++fair;
    }
    // Guards the division below and makes sure that the average rests on more than one or two
    // swings.
    ASSERT_GE(swings, 5);
    EXPECT_GT(startDepth / swings, 0);
    ASSERT_GE(contacts, 3);
    // On average neither early nor late by half the zone, and most balls go between the lines.
    EXPECT_LT(std::abs(timing / contacts), kOne / 2);
    // At least half of the contacts must be fair. With three contacts that means two.
    EXPECT_GE(2 * fair, contacts);
}

// The phase is measured between the frames of events 6 and 7, which are 2 and 4 for this swing.
// Frame 3 lies inside the window and frame 9 past it.
TEST_F(Batting, SwingPhaseNeedsASpanBetweenTheWindowEvents) {
    MatchState& m = MATCH_state;
    PlayerActor* b = batter();
    b->swingTimer = 1;
    ANIM_Play(&b->figure, 6, 128, 0);
    ANIM_SetFrame(&b->figure, 3);
    EXPECT_NE(BAT_GetSwingPhase(), BAT_NO_PHASE);
    ANIM_SetFrame(&b->figure, 9);
    EXPECT_EQ(BAT_GetSwingPhase(), BAT_NO_PHASE);  // past the window
    // Events 6 and 7 on one frame leave nothing to divide by.
    auto* t = const_cast<SwingTimer*>(BAT_GetSwingTimer(0));
    const uint16_t saved = t->frames[1];
    t->frames[1] = t->frames[0];
    ANIM_SetFrame(&b->figure, 3);
    uint32_t before[6], after[6];
    MATCH_RandomGetState(before);
    EXPECT_EQ(BAT_GetSwingPhase(), BAT_NO_PHASE);
    MATCH_RandomGetState(after);
    // The generator has to advance even when there is no phase. Otherwise the random sequence
    // after it would depend on whether a swing was inside its window.
    EXPECT_NE(std::memcmp(before, after, sizeof before), 0);  // the draw is made all the same
    t->frames[1] = saved;
    (void)m;
}

TEST_F(Batting, CleanContactKeepsFullQualityAndTheSmallestMissCostsATenth) {
    MatchState& m = MATCH_state;
    setRatings(50, 50, 50);
    m.swingKind = BAT_NORMAL;
    uint32_t seed[6];
    // Every ball here is computed from this same generator state, so a change in speed can come
    // from the timing measure alone.
    MATCH_RandomGetState(seed);
    cleanMeasures();
    const BattedBall clean = BAT_ComputeBattedBall();
    EXPECT_EQ(m.hitType, 2);

    MATCH_RandomSetState(seed);
    cleanMeasures();
    // Just past the timing window's upper edge (width at level s and a computer's factor).
    int32_t low = 0, high = kOne;
    // Walks the timing measure up from the middle in steps of 8 until the speed first changes.
    // That finds the edge of the window without repeating its width in the test.
    for (int32_t v = kOne / 2; v <= kOne; v += 8) {
        m.measureTiming = v;
        MATCH_RandomSetState(seed);
        // The low-contact counts are put back after each probe, so that a long search does not
        // build up a history that affects the next ball.
        const uint8_t lc[2] = {m.lowContacts[0], m.lowContacts[1]};
        const BattedBall b = BAT_ComputeBattedBall();
        m.lowContacts[0] = lc[0];
        m.lowContacts[1] = lc[1];
        if (b.speed != clean.speed) {
            high = v;
            break;
        }
        low = v;
    }
    // If no step changed the speed, high is still 1.0 and there is no edge to test.
    ASSERT_LT(high, kOne);
    (void)low;
    m.measureTiming = high;
    MATCH_RandomSetState(seed);
    const BattedBall missed = BAT_ComputeBattedBall();
    EXPECT_EQ(m.hitType, 2);
    EXPECT_EQ(missed.angle, clean.angle);
    // The angle must stay the same while the speed loses a tenth. The tolerance of 1 allows for
    // rounding to a whole speed.
    EXPECT_NEAR(missed.speed, clean.speed * 0.9, 1.0);
}

// The aim row chooses the type for rows 1 to 4, a bunt gives 5, and a topped power swing by a user
// gives 6. Sixty mixes of ratings and pitch speeds then try to push the speed past that type's
// limits.
TEST_F(Batting, SpeedIsClampedByHitType) {
    MatchState& m = MATCH_state;
    struct Case {
        const char* name;
        uint8_t row, swing;
        int32_t height;  // measure in height
        bool human;
        uint8_t type;
        int32_t lo, hi;
    } cases[] = {
        {"fly ball", 1, BAT_POWER, kOne / 2, false, 1, 25, 55},
        {"line drive", 2, BAT_NORMAL, kOne / 2, false, 2, 20, 50},
        {"ground ball", 3, BAT_NORMAL, kOne / 2, false, 3, 15, 45},
        {"pop-up", 4, BAT_NORMAL, kOne / 2, false, 4, 15, 45},
        {"chopper", 1, BAT_POWER, 0, true, 6, 15, 35},
        {"bunt", 3, BAT_BUNT, kOne / 2, false, 5, 3, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.human) giveController();
        for (int n = 0; n < 60; ++n) {
            // The multipliers 7 and 13 move the three ratings at different rates, so strong and
            // weak values meet in many combinations. At n = 59 they are 59, 13 and 67.
            setRatings(n % 100, (n * 7) % 100, (n * 13) % 100);
            m.pitchSpeed = 60 + n % 40;
            m.aimRow = c.row;
            m.swingKind = c.swing;
            cleanMeasures();
            m.measureHeight = c.height;
            const BattedBall b = BAT_ComputeBattedBall();
            // Stops at a wrong type, because the speed limits below belong to the expected one.
            ASSERT_EQ(m.hitType, c.type);
            EXPECT_GE(b.speed, c.lo);
            EXPECT_LE(b.speed, c.hi);
        }
    }
}

TEST_F(Batting, DirectionFollowsTimingHandAndStance) {
    MatchState& m = MATCH_state;
    setRatings(50, 0, 50);  // field 19 level 0: a spread of 546
    struct Case {
        const char* name;
        uint8_t side;
        int32_t timing;
        int16_t stance;
        int32_t expected;
    } cases[] = {
        {"right-handed on time: 55 degrees", 0, 0, 0, 10012},
        {"right-handed, +0.3: the third-base line", 0, 19661, 0, 16292},
        {"left-handed on time: 35 degrees", 1, 0, 0, 6371},
        {"left-handed, +0.3", 1, 19661, 0, 91},
        {"fully open stance", 0, 0, 100, 16383},
        {"fully closed stance", 0, 0, -100, 3641},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.batterSide = c.side;
        m.contactTiming = c.timing;
        m.stanceAngle = c.stance;
        // Half of the spread of 546 is 273, and one more unit allows for rounding. Repeated draws
        // test the spread as well as its centre.
        for (int n = 0; n < 20; ++n) EXPECT_NEAR(BAT_ComputeDirection(), c.expected, 274);
    }
}

TEST_F(Batting, LevelsNeverPassSeven) {
    MatchState& m = MATCH_state;
    EXPECT_EQ(BAT_RatingLevel(99), 7);
    EXPECT_EQ(BAT_RatingLevel(0), 0);
    EXPECT_EQ(BAT_RatingLevel(50), 4);
    setWord(DIFF_CPU_PLAY, 2);
    struct Case {
        int32_t momentum;
        uint8_t side;
        // A sum of 30 lifts side 0 by one level and -30 lifts side 1. The other side is unchanged,
        // a sum of 10 is too small to count, and level 7 stays at 7.
        int32_t level, expected;
    } cases[] = {
        {30, 0, 6, 7}, {30, 0, 7, 7}, {-30, 1, 7, 7}, {-30, 1, 3, 4}, {30, 1, 3, 3}, {10, 0, 3, 3},
    };
    for (const Case& c : cases) {
        PLAY_SetMomentumSum(c.momentum);
        m.battingSide = c.side;
        EXPECT_EQ(BAT_MomentumAdjust(c.level), c.expected)
            << c.momentum << " " << int(c.side) << " " << c.level;
    }
}

TEST_F(Batting, BuntSpreadNeverFallsToNothing) {
    struct Case {
        // The spread shrinks by 728, about 4 degrees, for each step of e, as in (14 - e) * 728. At
        // 14 that would reach zero, so one step of 728 is kept as the floor.
        int32_t e, spread;
    } cases[] = {{1, 13 * 728}, {13, 728}, {14, 728}, {20, 728}};
    for (const Case& c : cases) EXPECT_EQ(BAT_BuntSpread(c.e), c.spread) << c.e;
}

TEST_F(Batting, RandomAngleStaysWithinItsRangeAndPeaksInTheMiddle) {
    int middle = 0;
    for (int n = 0; n < 300; ++n) {
        const int32_t a = BAT_RandomBetween(4004, 10012);
        EXPECT_GE(a, 4004);
        EXPECT_LE(a, 10012);
        // The middle of the range is 7008, and 1502 is a quarter of its width of 6008, so this
        // counts the middle half.
        if (std::abs(a - 7008) < 1502) ++middle;
    }
    // An even spread would put about 150 of the 300 draws there, so a higher count shows the peak.
    EXPECT_GT(middle, 150);  // a peaked draw: most fall in the middle half
}

TEST_F(Batting, InterpolationHelpers) {
    EXPECT_EQ(MATCH_LerpFixed(kOne / 2, 10, 20), 15);
    // Fractions below 0 or above 1.0 are held at the ends, so the result stays between the two
    // bounds.
    EXPECT_EQ(MATCH_LerpFixed(-kOne, 10, 20), 10);
    EXPECT_EQ(MATCH_LerpFixed(2 * kOne, 10, 20), 20);
    EXPECT_EQ(MATCH_FractionFixed(15, 10, 20), kOne / 2);
    EXPECT_EQ(MATCH_FractionFixed(5, 10, 20), 0);
    EXPECT_EQ(MATCH_FractionFixed(25, 10, 20), kOne);
    // The bounds may run downwards: 15 is still halfway between 20 and 10.
    EXPECT_EQ(MATCH_FractionFixed(15, 20, 10), kOne / 2);
    EXPECT_EQ(MATCH_FractionFixed(3, 2 * kOne, 2 * kOne), kOne);  // a = b: clamp(b)
    EXPECT_EQ(MATCH_FractionFixed(3, kOne / 4, kOne / 4), kOne / 4);
    EXPECT_EQ(MATCH_FractionFixed(3, -7, -7), 0);
    EXPECT_NEAR(MATCH_FractionFixed(kOne * 3 / 4, kOne / 2, kOne), kOne / 2, 2);  // halved to fit
    // The sign of the fraction picks the side. Positive values go from the middle value towards
    // the second bound, negative ones towards the first.
    EXPECT_EQ(MATCH_InterpSigned(kOne / 2, -100, 100, 0), 50);
    EXPECT_EQ(MATCH_InterpSigned(-kOne / 2, -100, 100, 0), -50);
    EXPECT_EQ(MATCH_InterpSigned(kOne / 2, 100, -100, 0), -50);  // swapped bounds, t negated
    // The reverse step: 15 is (15 - 10) / (20 - 10) = 0.5 above the middle, and 5 is as far below
    // it. A range without width gives 0 and no division by zero.
    EXPECT_EQ(MATCH_PositionInRange(15, 0, 20, 10), kOne / 2);
    EXPECT_EQ(MATCH_PositionInRange(5, 0, 20, 10), -kOne / 2);
    EXPECT_EQ(MATCH_PositionInRange(10, 0, 20, 10), 0);
    EXPECT_EQ(MATCH_PositionInRange(15, 10, 10, 10), 0);
}

TEST_F(Batting, SameSeededPitchesAndSwingsGiveTheSameBattedBalls) {
    MatchState& m = MATCH_state;
    setRatings(99, 99, 99);
    // A full copy of the match state. Both this and the generator state have to be restored before
    // the second run, since either one alone would let the two runs drift apart.
    const MatchState start = m;
    uint32_t seed[6];
    MATCH_RandomGetState(seed);
    // Pitches at eight heights from 40 to 61, launches the ball on each contact and lets it fly
    // for 60 ticks, so that differences in spin or speed have time to show in the position.
    auto play = [&]() {
        std::vector<BallState> balls;
        for (int n = 0; n < 8; ++n) {
            batter()->action = BAT_IN_STANCE;
            m.swingKind = 0;
            m.swingActive = 0;
            pitch(40 + 3 * n);
            int32_t result = 0;
            for (int t = 0; t < 300 && result == 0; ++t) result = pitchTick();
            if (result != 1) continue;
            const int32_t contact[3] = {m.ball.pos[0], m.ball.pos[1], m.ball.pos[2]};
            BAT_LaunchBattedBall(contact);
            for (int t = 0; t < 60; ++t) BALL_UpdateTick();
            balls.push_back(m.ball);
        }
        return balls;
    };
    const auto first = play();
    // Two empty lists would compare as equal and prove nothing.
    ASSERT_FALSE(first.empty());
    // m is a reference, so this writes the saved copy back into MATCH_state itself.
    m = start;
    MATCH_RandomSetState(seed);
    const auto second = play();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(std::memcmp(&first[i], &second[i], sizeof(BallState)), 0) << "ball " << i;
}

}  // namespace

namespace {

TEST_F(Batting, UserBuntSquaresMeetsThePitchInTheZoneAndDropsASlowBall) {
    MatchState& m = MATCH_state;
    giveController();
    m.pads[0].buttonMap = 0;
    // Has to come after giveController(), which clears the slot. The button stays held for the
    // whole pitch because nothing here releases it.
    m.pads[0].held = static_cast<uint16_t>(PAD_ButtonMapById(0)->mask[26]);
    pitch(50);
    int32_t result = 0;
    for (int t = 0; t < 300 && result == 0; ++t) result = pitchTick();
    ASSERT_EQ(result, 1);
    EXPECT_EQ(m.swingKind, BAT_BUNT);
    // A bunt met in the zone counts as exactly on time, so its direction does not depend on how
    // early the batter squared.
    EXPECT_EQ(m.contactTiming, 0);
    EXPECT_GT(m.swingTicks, 10);
    // Squared (animation 9), then holding the bunt (11) once squaring has ended.
    EXPECT_TRUE(batter()->action == BAT_SQUARED || batter()->action == BAT_HOLDING_BUNT) << batter()->action;
    EXPECT_EQ(batter()->figure.id, batter()->action == BAT_SQUARED ? 9 : 11);
    // With a normal swing, row 3 gives a ground ball of type 3. Getting type 5 below shows that
    // the bunt takes priority over the row.
    m.aimRow = 3;
    const int32_t at[3] = {m.ball.pos[0], m.ball.pos[1], m.ball.pos[2]};
    BAT_LaunchBattedBall(at);
    EXPECT_EQ(m.hitType, 5);
    EXPECT_EQ(m.ball.spin[0] | m.ball.spin[1] | m.ball.spin[2], 0);  // a bunt has no spin
    // Ball speed is stored in 16.16 fixed point, so the limits are 3 and 8. The lower one is the
    // same minimum that the speed test expects for a bunt.
    EXPECT_GE(m.ball.speed, 3 << 16);
    EXPECT_LT(m.ball.speed, 8 << 16);
}

}  // namespace
