// The home-run contest: scoring, streak boosts, lead classes and the landing list on the bare
// block; whole computer contests, the end of a turn and the tie rule on a prepared match.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "game/broadcast/banner.h"
#include "game/broadcast/replay.h"
#include "game/league/player.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/match/derby.h"
#include "game/match/derbywork.h"
#include "game/match/flow.h"
#include "game/match/ball.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/random.h"
#include "game/match/stadsurface.h"
#include "game/netplay/online.h"
#include "game/render/anim.h"
#include "game/render/stadiumobj.h"
#include "game/shell/appmain.h"
#include "game/shell/cmdline.h"
#include "tests/game/match/flow_fixture.h"
#include "tests/game/match/halfinning.h"
#include "tests/support/abortrecorder.h"

namespace {

// The tests name places in the contest block by absolute address, and this base turns them into
// indexes of contestArea: 0x1854E is byte 0xE2 (226). An address below the base would index before
// the array.
constexpr int32_t kBlock = 0x1846C;
constexpr int32_t kFieldSpeed = 18, kFieldContact = 20;

uint8_t blockByte(int32_t absolute) { return MATCH_state.contestArea[absolute - kBlock]; }

// Puts a little-endian value together from its highest byte down: the bytes 2C 01 give 1, then (1
// << 8) | 0x2C = 300. Only a four-byte read can come out negative; a two-byte one is
// zero-extended.
int32_t blockWord(int32_t absolute, int32_t bytes) {
    uint32_t v = 0;
    for (int32_t i = bytes - 1; i >= 0; --i) v = (v << 8) | blockByte(absolute + i);
    return static_cast<int32_t>(v);
}

// Builds a contact that carries nothing but its surface id. Id 0 stands for a hit that found no
// target, and the ids of targets start at 1.
StadiumContact surface(int32_t id) {
    StadiumContact c{};
    c.flags = static_cast<uint16_t>(id);
    return c;
}

// Runs the scoring calls on a zeroed match state with no match started, so a test can expect exact
// counts. Contest variant, current participant and streaks all begin at zero; a test that needs
// participant 1 or the target variant sets it itself.
struct DerbyBlock : ::testing::Test {
    void SetUp() override {
        std::memset(&MATCH_state, 0, sizeof MATCH_state);
        DERBY_work = DerbyWork{};
        MATCH_state.contestArea[DERBY_COUNT] = 2;
        MATCH_state.inning = 1;
        // The target tests read their point values from surface kind 0 after this selection.
        // TearDown undoes it with -1, so it does not stay for tests that follow.
        STADIUM_SelectSurfaces(0);
    }
    void TearDown() override { STADIUM_SelectSurfaces(-1); }
};

// Scores for participant 1 only, so the zeros at participant 0's places show that the
// per-participant offset is applied: two bytes apart for counts, four bytes apart for points.
TEST_F(DerbyBlock, HomeRunsAndPointsLandAtTheirPlacesForEachParticipant) {
    DERBY_work.target = 1;
    DERBY_CountHomeRun(1);
    DERBY_CountHomeRun(1);
    DERBY_ScoreHit(1, 1, 400, surface(1));
    // Target ids count from 1 and the type table from 0, so id 1 is worth types[0].value * 50. The
    // 200 is half of the home run's distance of 400.
    const int32_t value = STADIUM_SurfaceKind(0).types[0].value * 50 + 200;
    EXPECT_EQ(blockWord(0x1854E, 2), 0);
    EXPECT_EQ(blockWord(0x18550, 2), 2);
    EXPECT_EQ(blockWord(0x18568, 4), 0);
    EXPECT_EQ(blockWord(0x1856C, 4), value);
    EXPECT_EQ(blockWord(0x18574, 4), 1);      // targets hit
    // The running target streak is one value for whoever bats; the maximum checked next is kept
    // per participant.
    EXPECT_EQ(blockWord(0x18588, 2), 1);      // target streak
    EXPECT_EQ(blockWord(0x1855C, 2), 1);      // its maximum
    EXPECT_EQ(blockWord(0x18586, 2), value);  // most points in one inning
    EXPECT_EQ(blockWord(0x1857E, 2), 2);      // most home runs in one inning
    // The target variant keeps its score off the line score.
    EXPECT_EQ(MATCH_state.totals[0].runs, 0);
    // The getters take no participant and answer for the current one, so the current index has to
    // move to 1 before they are asked.
    MATCH_state.contestArea[DERBY_CURRENT] = 1;
    EXPECT_EQ(DERBY_GetPoints(), value);
    EXPECT_EQ(DERBY_GetHomeRuns(), 2);
    EXPECT_EQ(DERBY_GetTargets(), 1);
    EXPECT_EQ(DERBY_GetInningPoints(), value);
}

// A target counts towards the streak whether or not the hit was a home run. The third case, a home
// run of 420 with no target, still earns 210 points but sets the streak back to 0; the maximum
// stays at 2.
TEST_F(DerbyBlock, TargetStreakRunsUntilAHitFindsNoTarget) {
    DERBY_work.target = 1;
    const auto& types = STADIUM_SurfaceKind(0).types;
    // surface id, home run, distance, points after, streak after
    struct Case {
        int32_t id, homeRun, distance, streak;
    };
    const Case cases[] = {{1, 1, 380, 1}, {2, 0, 120, 2}, {0, 1, 420, 0}, {1, 0, 90, 1}};
    int32_t points = 0, targets = 0;
    for (const Case& c : cases) {
        DERBY_ScoreHit(0, c.homeRun, c.distance, surface(c.id));
        // Target points and distance points add up, but distance pays only on a home run. The case
        // {2, 0, 120} therefore earns types[1].value * 50 and nothing for its 120.
        points += (c.id ? types[c.id - 1].value * 50 : 0) + (c.homeRun ? c.distance / 2 : 0);
        targets += c.id ? 1 : 0;
        EXPECT_EQ(DERBY_Read(DERBY_TARGET_STREAK, 2), c.streak) << c.id << " " << c.distance;
        EXPECT_EQ(DERBY_ReadOf(DERBY_POINTS, 4, 0), points);
        EXPECT_EQ(DERBY_ReadOf(DERBY_TARGETS, 4, 0), targets);
    }
    EXPECT_EQ(DERBY_ReadOf(DERBY_TARGET_STREAK_MAX, 2, 0), 2);
}

TEST_F(DerbyBlock, PlainContestPutsHomeRunsOnTheLineScore) {
    MATCH_state.inning = 3;
    DERBY_CountHomeRun(0);  // the visitors' line
    DERBY_CountHomeRun(0);
    DERBY_CountHomeRun(1);  // the home line
    EXPECT_EQ(MATCH_state.totals[1].runs, 2);
    // Innings count from 1 and the columns from 0, so inning 3 lands in column 2.
    EXPECT_EQ(MATCH_state.runsByInning[1][2], 2);
    EXPECT_EQ(MATCH_state.totals[0].runs, 1);
    EXPECT_EQ(MATCH_state.runsByInning[0][2], 1);
    // Inning 26 would be column 25, one past the 25 columns checked below. The home total goes
    // from 1 to 2 while no column rises above the 1 from inning 3.
    MATCH_state.inning = 26;  // past the line score's innings only the total moves
    DERBY_CountHomeRun(1);
    EXPECT_EQ(MATCH_state.totals[0].runs, 2);
    for (int i = 0; i < 25; ++i) EXPECT_LE(MATCH_state.runsByInning[0][i], 1) << i;
}

// The sign tells who leads, seen from participant 0, and equal points give 0. The size does not
// grow steadily with the lead: against 100 points, 116, 120 and 139 give 2 while 115, 140 and 300
// give 3. A score of zero is not symmetric either: 100 to 0 gives 2, but 0 to 100 gives -3.
TEST_F(DerbyBlock, LeadClassesByTheRatioOfPoints) {
    struct Case {
        int32_t mine, theirs, lead;
    };
    const Case cases[] = {{100, 100, 0}, {100, 0, 2},    {120, 100, 2}, {100, 120, -2},
                          {139, 100, 2}, {140, 100, 3},  {115, 100, 3}, {116, 100, 2},
                          {300, 100, 3}, {100, 300, -3}, {0, 100, -3}};
    for (const Case& c : cases) {
        DERBY_WriteOf(DERBY_POINTS, 4, 0, c.mine);
        DERBY_WriteOf(DERBY_POINTS, 4, 1, c.theirs);
        EXPECT_EQ(DERBY_LeadClass(0), c.lead) << c.mine << " against " << c.theirs;
    }
}

// A gain is paid only on reaching the exact streak: 10 pays and 11 pays nothing more. A loss takes
// back everything the ended streak had earned: a streak of 20 loses 10 + 5 = 15, and with the
// small boost flag a streak of 17 loses 6 + 4 = 10. A streak of 9 has nothing to give back.
TEST_F(DerbyBlock, StreakBoostsAtTenAndSeventeenSmallerWithTheSmallBoostFlag) {
    struct Case {
        int small, streak;
        bool gain;
        int32_t change;
    };
    const Case cases[] = {{0, 9, true, 0},     {0, 10, true, 10},  {0, 17, true, 5},   {1, 10, true, 6},
                          {1, 17, true, 4},    {0, 11, true, 0},   {0, 9, false, 0},   {0, 12, false, -10},
                          {0, 20, false, -15}, {1, 12, false, -6}, {1, 17, false, -10}};
    for (const Case& c : cases) {
        PlayerRecord& r = MATCH_state.playerRecords[0][0];
        // Both ratings are put back for each case, so changes do not add up over the table. Their
        // different starting values show that each field moves from its own rating.
        PLAYER_SetRecordField(&r, kFieldSpeed, 50);
        PLAYER_SetRecordField(&r, kFieldContact, 60);
        DERBY_WriteOf(DERBY_SMALL_BOOST, 2, 0, c.small);
        if (c.gain)
            DERBY_GainStreakBoost(0, c.streak);
        else
            DERBY_LoseStreakBoost(0, c.streak);
        EXPECT_EQ(PLAYER_GetRecordField(&r, kFieldSpeed), 50 + c.change) << c.small << " " << c.streak;
        EXPECT_EQ(PLAYER_GetRecordField(&r, kFieldContact), 60 + c.change) << c.small << " " << c.streak;
    }
}

// Stores 250 landings for participant 1. The last 50 find the list full and are dropped, so the
// count stops at the limit and index 199 is the last that can be read. Participant 0's list stays
// empty.
TEST_F(DerbyBlock, LandingListKeepsTwoHundredPointsInFairTerritory) {
    for (int i = 0; i < 250; ++i) DERBY_StoreLanding(1, 400, 135);
    EXPECT_EQ(DERBY_GetLandingCount(1), DERBY_LANDINGS);
    EXPECT_EQ(DERBY_GetLandingCount(0), 0);
    int32_t x = 0, z = 0;
    ASSERT_TRUE(DERBY_GetLandingPoint(1, 199, &x, &z));
    EXPECT_FALSE(DERBY_GetLandingPoint(1, 200, &x, &z));
    EXPECT_LT(x, 0);
    EXPECT_GT(z, 0);
    // The coordinates are in sixteenths, so dividing the squares by 256 gives squared distance
    // units. The tolerance of 400 * 8 on the square allows about 4 units at 400, since 2 * 400 * 4
    // = 3200.
    EXPECT_NEAR(x * x / 256.0 + z * z / 256.0, 400.0 * 400.0, 400.0 * 8);
}

// The longest field holds any hit's distance until a home run is counted. Each home run is counted
// first and its distance noted after, and the same order is kept here.
TEST_F(DerbyBlock, LongestStaysTheLongestHitUntilTheFirstHomeRun) {
    DERBY_WriteOf(DERBY_LONGEST, 2, 0, 180);  // a long out before any home run
    DERBY_CountHomeRun(0);
    DERBY_NoteHomeRun(0, 340);
    int32_t longest = 0;
    EXPECT_EQ(DERBY_GetTotalDistance(&longest), 340);
    EXPECT_EQ(longest, 340);
    DERBY_CountHomeRun(0);
    DERBY_NoteHomeRun(0, 335);
    EXPECT_EQ(DERBY_GetTotalDistance(&longest), 675);
    // The shorter second home run adds to the total, 340 + 335 = 675, but leaves the longest as it
    // was.
    EXPECT_EQ(longest, 340);
    EXPECT_EQ(DERBY_GetStreak(), 2);
    // Ending the streaks clears only the running one; the participant's best of 2 remains.
    DERBY_EndStreaks();
    EXPECT_EQ(DERBY_GetStreak(), 0);
    EXPECT_EQ(DERBY_ReadOf(DERBY_STREAK_MAX, 2, 0), 2);
    // A stored longest of 0 is reported as -1, so a caller can tell that there is no distance to
    // show.
    DERBY_WriteOf(DERBY_LONGEST, 2, 1, 0);
    MATCH_state.contestArea[DERBY_CURRENT] = 1;
    DERBY_GetTotalDistance(&longest);
    EXPECT_EQ(longest, -1);
}

// A contact is kept only if the target option is on, no replay is shown and the contact kind is
// one that counts. The table breaks one condition at a time: kind 64, a replay, and the option
// off.
TEST_F(DerbyBlock, TargetContestKeepsTheBallsContactsOutsideReplays) {
    struct Case {
        uint8_t options, replay;
        int32_t kind;
        bool kept;
    };
    const Case cases[] = {{DERBY_OPTION_TARGETS, 0, 512 + 256, true},
                          {DERBY_OPTION_TARGETS, 0, 128, true},
                          {DERBY_OPTION_TARGETS, 0, 64, false},
                          {DERBY_OPTION_TARGETS, 1, 512, false},
                          {0, 0, 512 + 256, false}};
    for (const Case& c : cases) {
        MatchState& m = MATCH_state;
        // Clears the recorded contact in the block, as the next line does for ContestHit, so that
        // a case which must keep nothing cannot find the values of the case before it.
        std::memset(m.contestArea + DERBY_TARGET, 0, 44);
        ContestHit = StadiumContact{};
        m.contestArea[DERBY_OPTIONS] = c.options;
        m.replayShown = c.replay;
        m.ball.vel[0] = -70000;
        m.ball.vel[1] = 12345;
        m.ball.vel[2] = 90000;
        BallContact contact{};
        contact.flags = 0x201;
        contact.normal[2] = -65536;
        contact.point[0] = -900;
        contact.point[1] = 210;
        contact.point[2] = 4100;
        DERBY_RecordContact(contact, c.kind);
        SCOPED_TRACE(c.kind);
        // The record is a run of four-byte words: flags in word 0, the normal in words 1 to 3, the
        // point in 4 to 6 and the ball's velocity in 7 to 9. The checks here read words 0, 3, 4
        // and 9.
        EXPECT_EQ(blockWord(0x1851C, 4), c.kept ? 0x201 : 0);
        EXPECT_EQ(blockWord(0x1851C + 4 * 3, 4), c.kept ? -65536 : 0);
        EXPECT_EQ(blockWord(0x1851C + 4 * 4, 4), c.kept ? -900 : 0);
        EXPECT_EQ(blockWord(0x1851C + 4 * 9, 4), c.kept ? 90000 : 0);  // the velocity follows the point
        EXPECT_EQ(ContestHit.flags, c.kept ? 0x201 : 0);
        // ContestHit holds the point scaled by 16, while the block keeps it unscaled. Its caller
        // field receives the ball's velocity.
        EXPECT_EQ(ContestHit.point[2], c.kept ? 4100 * 16 : 0);
        EXPECT_EQ(ContestHit.caller[1], c.kept ? 12345 : 0);
        // The target's id is in the low five bits of the flags: 0x201 & 31 = 1.
        EXPECT_EQ(DERBY_Read(DERBY_TARGET, 2) & 31, c.kept ? 1 : 0);
    }
    MATCH_state.replayShown = 0;
}

// ---- contests on a prepared match ---------------------------------------------------

struct Contest : flowtest::MatchFlow {
    // Copied when the fixture is constructed, before a test can change the settings. prepare
    // writes the innings and some tests write contestState, so TearDown puts the whole block back.
    GameSettings kept = SETTINGS_block;

    // Two computer participants of the given ratings (speed, power, contact) and length.
    static void prepare(int32_t participants, int32_t rating0, int32_t rating1, int32_t innings = 0) {
        std::array<uint8_t, MATCH_CONTEST_RECORD_SIZE> record{};
        record[0] = static_cast<uint8_t>(participants);
        record[1] = 3;
        record[3] = record[5] = 3;
        record[4] = record[6] = 17;
        record[7] = 2;
        record[8] = 4;
        record[9] = record[10] = DERBY_CPU;
        record[13] = record[14] = 40;
        record[15] = record[16] = 30;
        // The setting is a choice and not a count: 1 gives a contest of three innings and 2 gives
        // five. It has to be in place before the match is prepared.
        SETTINGS_block.innings = static_cast<uint8_t>(innings);
        SETUP_PrepareContestMatch(record.data());
        const int32_t ratings[2] = {rating0, rating1};
        for (int32_t p = 0; p < 2; ++p)
            for (int32_t field : {18, 19, 20})
                PLAYER_SetRecordField(&MATCH_state.playerRecords[0][p], field, ratings[p]);
        MATCH_state.contest = 1;
        // A fixed seed makes the contest draw the same numbers in every run. It is set before
        // DERBY_Setup, so that draws made there would be covered too.
        const uint32_t seed[6] = {11, 22, 33, 44, 55, 66};
        MATCH_RandomSetState(seed);
        DERBY_Setup();
    }

    struct Run {
        int64_t ticks = 0;
        uint64_t digest = 0;
        bool finished = false;
    };

    // Ticks until the run byte leaves 1, its running value; 5 means the contest came to its end.
    // The limit stops a contest that hangs, and finished is then false. The loop moves the two
    // counters itself before each tick.
    static Run runToEnd(int64_t limit) {
        Run r;
        for (; r.ticks < limit && MATCH_state.runByte == 1; ++r.ticks) {
            ++MATCH_state.processedTicks;
            ++MATCH_state.stateCalls;
            tick();
        }
        r.finished = MATCH_state.runByte == 5;
        r.digest = halfinning::fnv1a(MATCH_state.contestArea, sizeof MATCH_state.contestArea);
        // The first digest is the starting value of the second, so one number covers both the
        // contest block and the line score totals.
        r.digest = halfinning::fnv1a(&MATCH_state.totals, sizeof MATCH_state.totals, r.digest);
        return r;
    }

    // One participant, batting from pad 0.
    static void preparePerson() {
        prepare(1, 60, 60);
        // prepare has already set up two computer controllers. Setup runs again after this change
        // because it is what seats the pads from the controllers.
        MATCH_state.contestArea[DERBY_CONTROLLER] = 0;
        DERBY_Setup();
    }

    // One tick of the contest as the match loop runs it, the ball's step included.
    static void contestTick() {
        MatchState& m = MATCH_state;
        m.frameTicks = 1;
        ++m.tickCounter;
        ++m.processedTicks;
        ++m.stateCalls;
        // The ball and the figures move before the state routine runs, so the state decides on
        // this tick's positions.
        MATCH_StepBall();
        MATCH_StepFigures();
        PLAY_RunState();
    }

    void TearDown() override {
        SETTINGS_block = kept;
        MatchFlow::TearDown();
    }
};

// Plays a whole contest, puts everything back to the starting point and plays it again. Equal tick
// counts and digests show that the outcome depends only on the saved state.
TEST_F(Contest, TwoComputerParticipantsFinishInTheSameTicksTwice) {
    prepare(2, 99, 80, 1);
    // The match state, the contest's work data and the generator are saved separately, and all
    // three must go back before the second run. Leaving one out would let the first run influence
    // the second.
    auto start = std::make_unique<MatchState>(MATCH_state);
    const DerbyWork work = DERBY_work;
    uint32_t seed[6];
    MATCH_RandomGetState(seed);
    const Run first = runToEnd(20000);
    ASSERT_TRUE(first.finished) << "state " << int(MATCH_state.flowState);
    EXPECT_EQ(MATCH_state.flowState, 42);
    // The inning number has already moved past the last one played, so a contest of three innings
    // ends at 4, or higher if a tie added innings.
    EXPECT_GE(MATCH_state.inning, 4);  // three innings played
    const int32_t hr0 = DERBY_ReadOf(DERBY_HOME_RUNS, 2, 0), hr1 = DERBY_ReadOf(DERBY_HOME_RUNS, 2, 1);
    EXPECT_NE(hr0, hr1);
    EXPECT_GT(hr0, 0);
    EXPECT_EQ(MATCH_state.totals[1].runs, hr0 & 0xFF);
    EXPECT_EQ(MATCH_state.totals[0].runs, hr1 & 0xFF);

    MATCH_state = *start;
    DERBY_work = work;
    MATCH_RandomSetState(seed);
    const Run second = runToEnd(20000);
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(second.ticks, first.ticks);
    EXPECT_EQ(second.digest, first.digest);
}

TEST_F(Contest, ComputerTurnIsDecidedInOneTickWithNoBallInFlight) {
    prepare(2, 90, 90);
    // State 31 is the computer's turn, 41 the standings that follow it and 42 the final state.
    ASSERT_TRUE(runTo(31, 3000));
    const int32_t before = DERBY_GetHomeRuns();
    // The first turn waits for the pitcher's walk to the rubber.
    for (int i = 0; i < 3000 && MATCH_state.flowState == 31; ++i) {
        ++MATCH_state.stateCalls;
        tick();
    }
    EXPECT_EQ(MATCH_state.flowState, 41);
    EXPECT_EQ(DERBY_GetOuts(), 3);
    EXPECT_EQ(MATCH_state.pitchInFlight, 0);
    EXPECT_FALSE(MATCH_state.ball.moving);
    EXPECT_GE(DERBY_GetHomeRuns(), before);
    // The second participant's turn goes from its start to the standings in one tick.
    for (int i = 0; i < 1000 && MATCH_state.flowState != 31; ++i) tick();
    ASSERT_EQ(MATCH_state.flowState, 31);
    EXPECT_EQ(DERBY_GetCurrentBatter(), 1);
    // The pitcher is already in place for the second turn, so this one tick must take it all the
    // way from 31 to 41.
    tick();
    EXPECT_EQ(MATCH_state.flowState, 41);
    EXPECT_EQ(DERBY_GetOuts(), 3);
}

// The contest has three innings. 4-2 after inning 2 goes on because innings remain, 4-4 after 3
// and 5-5 after 7 go on because they are level, and 5-4 after 3 or 2-6 after 8 ends it.
TEST_F(Contest, TieAfterTheLastInningAddsWholeInnings) {
    prepare(2, 60, 60, 1);
    MatchState& m = MATCH_state;
    struct Case {
        int32_t hr0, hr1, inning, next;
    };
    // After the second participant's turn in the given inning.
    const Case cases[] = {{4, 2, 2, 30}, {4, 4, 3, 30}, {5, 5, 7, 30}, {5, 4, 3, 42}, {2, 6, 8, 42}};
    for (const Case& c : cases) {
        DERBY_WriteOf(DERBY_HOME_RUNS, 2, 0, c.hr0);
        DERBY_WriteOf(DERBY_HOME_RUNS, 2, 1, c.hr1);
        // Only the second participant's turn closes an inning; the tie rule is applied at that
        // point.
        DERBY_Write(DERBY_CURRENT, 2, 1);
        m.inning = static_cast<uint8_t>(c.inning);
        m.runByte = 1;
        PLAY_SetState(41);
        DERBY_EndTurn();
        for (int i = 0; i < 400 && m.flowState == 41; ++i) tick();
        EXPECT_EQ(m.flowState, c.next) << c.hr0 << "-" << c.hr1 << " inning " << c.inning;
        // The inning advances and the first participant is up again even when the contest ends
        // here.
        EXPECT_EQ(m.inning, c.inning + 1);
        EXPECT_EQ(DERBY_GetCurrentBatter(), 0);
    }
}

// Calls the state routines directly, without ticks in between. From one out and a streak of 4, a
// take leaves both alone, while a miss makes the second out and clears the streak. Either way the
// turn goes on at state 32, before the next pitch.
TEST_F(Contest, TakeIsNoOutAndASwingAndMissIs) {
    prepare(2, 60, 60);
    ASSERT_TRUE(runTo(31, 3000));
    MatchState& m = MATCH_state;
    m.batter = MATCH_ActorHandle(m, DERBY_ParticipantActor(0));
    for (const bool swung : {false, true}) {
        DERBY_Write(DERBY_TURN_OUTS, 2, 1);
        DERBY_Write(DERBY_STREAK, 2, 4);
        m.swingActive = swung ? 1 : 0;
        DERBY_StateNoContact();
        EXPECT_EQ(m.flowState, 37);
        DERBY_StateSwingResult();
        EXPECT_EQ(DERBY_GetOuts(), swung ? 2 : 1) << swung;
        EXPECT_EQ(DERBY_GetStreak(), swung ? 0 : 4) << swung;
        EXPECT_EQ(m.flowState, 32);
    }
    // The swing that makes the turn's last out ends the turn.
    DERBY_Write(DERBY_TURN_OUTS, 2, 2);
    m.swingActive = 1;
    DERBY_StateNoContact();
    DERBY_StateSwingResult();
    // The third out leads to state 43, the end of the turn, where the earlier cases went back to
    // 32.
    EXPECT_EQ(m.flowState, 43);
}

TEST_F(Contest, DirectPlayContestKindsEndWithoutInput) {
    const int32_t kept = APP_DirectPlayKind;
    for (const int32_t kind : {2, 3}) {
        SCOPED_TRACE(kind);
        APP_DirectPlayKind = kind;
        RAND_seed(5);
        APP_DefaultMatch();
        MatchState& m = MATCH_state;
        EXPECT_EQ(m.contestArea[DERBY_COUNT], 1);
        EXPECT_EQ(m.contestArea[DERBY_OUTS_PER_TURN], 3);
        EXPECT_EQ(m.contestArea[DERBY_CONTROLLER], DERBY_CPU);
        {
            // Aborts are captured only around the match start; the contest that follows runs
            // without the capture.
            AbortCapture aborts;
            MATCH_Init();
        }
        m.contest = 1;
        DERBY_Setup();
        // Side 2 marks a pad that nobody uses, so the contest has to finish without any input.
        for (uint8_t side : m.padSides) EXPECT_EQ(side, 2);
        const Run r = runToEnd(40000);
        EXPECT_TRUE(r.finished) << "state " << int(m.flowState) << " inning " << int(m.inning);
        // Each pass starts its own match, so this one is shut down before the next kind begins.
        MATCH_Shutdown();
    }
    APP_DirectPlayKind = kept;
}

TEST_F(Contest, SetupSeatsTheParticipantsAndRestoreGivesBackThePitchSettings) {
    SETTINGS_block.contestState[0] = 1;
    SETTINGS_block.contestState[1] = DERBY_PITCH_RANDOM;
    SETTINGS_block.contestState[2] = DERBY_HAND_RANDOM;
    MatchState& m = MATCH_state;
    prepare(2, 60, 60, 2);
    EXPECT_EQ(m.inning, 1);
    EXPECT_EQ(m.inningsToPlay, 5);
    EXPECT_EQ(m.runByte, 1);
    EXPECT_EQ(m.flowState, DERBY_FIRST_STATE);
    // The match state does not hold the routine's address itself; the stored value has to be
    // translated before it can be compared with a function.
    EXPECT_EQ(PLAY_StateRoutineOf(m.stateRoutine), &DERBY_StateSetup);
    EXPECT_TRUE(DERBY_CountsOuts() & DERBY_OPTION_OUTS);
    EXPECT_EQ(DERBY_Read(DERBY_PITCH_SETTINGS + 4, 4), DERBY_PITCH_RANDOM);
    EXPECT_EQ(DERBY_Read(DERBY_PITCH_SETTINGS + 8, 4), DERBY_HAND_RANDOM);
    EXPECT_FALSE(DERBY_IsCurrentBatterHuman());

    // A participant on pad 3 is seated on side 0, every other pad unused; a batter already
    // rated 100 or more takes the small boosts.
    m.contestArea[DERBY_CONTROLLER + 1] = 3;
    // One rating of 100 or more is enough for the small boosts. Participant 0 stays at 60 in all
    // three and keeps the large ones.
    PLAYER_SetRecordField(&m.playerRecords[0][1], kFieldContact, 104);
    DERBY_Setup();
    for (int pad = 0; pad < 8; ++pad) EXPECT_EQ(m.padSides[pad], pad == 3 ? 0 : 2) << pad;
    EXPECT_EQ(DERBY_ReadOf(DERBY_SMALL_BOOST, 2, 0), 0);
    EXPECT_EQ(DERBY_ReadOf(DERBY_SMALL_BOOST, 2, 1), 1);
    DERBY_Write(DERBY_CURRENT, 2, 1);
    EXPECT_TRUE(DERBY_IsCurrentBatterHuman());

    // The setting and the block are given different values, so the 5 found afterwards can only
    // have come from the block.
    SETTINGS_block.contestState[1] = 0;
    DERBY_Write(DERBY_PITCH_SETTINGS + 4, 4, 5);
    DERBY_Restore();
    EXPECT_EQ(SETTINGS_block.contestState[0], 1);
    EXPECT_EQ(SETTINGS_block.contestState[1], 5);
    EXPECT_EQ(SETTINGS_block.contestState[2], DERBY_HAND_RANDOM);
}

TEST_F(Contest, HumanBatterWhoTakesEveryPitchSeesPitchAfterPitchWithoutAnOut) {
    preparePerson();
    MatchState& m = MATCH_state;
    int pitches = 0, afterPitch = 0;
    uint8_t last = m.flowState;
    for (int i = 0; i < 12000 && pitches < 3; ++i) {
        contestTick();
        // Comparing with the last tick's state counts entries into a state and not the ticks spent
        // in it.
        if (m.flowState != last && m.flowState == 35) ++pitches;
        if (m.flowState != last && m.flowState == 37) ++afterPitch;
        last = m.flowState;
    }
    EXPECT_EQ(pitches, 3) << "state " << int(m.flowState);
    // The loop stops as soon as the third pitch is in flight, so only the first two are certain to
    // have reached state 37.
    EXPECT_GE(afterPitch, 2);
    EXPECT_EQ(DERBY_GetOuts(), 0);
    EXPECT_EQ(DERBY_GetCurrentBatter(), 0);
}

// A human participant's first pitch: the replay starts afresh with it, the lobby's start count
// moves, the pitch is aimed at the middle of the zone at full power, and the swing's result
// ends the recording that the pitch began.
TEST_F(Contest, APitchRestartsTheReplayAndItsResultEndsTheRecording) {
    preparePerson();
    MatchState& m = MATCH_state;
    REPLAY_Init();
    ONLINE_Reset();
    ONLINE_SetRole(ONLINE_ROLE_HOST);
    // Neither value is what the contest throws with, so the 8 and 65536 seen at the release must
    // have been written by the pitch.
    m.pitchZone = 3;
    m.pitchPower = -1;
    bool released = false, backAtPrePitch = false;
    int32_t framesBefore = 0;
    uint8_t last = m.flowState;
    for (int i = 0; i < 12000 && !backAtPrePitch; ++i) {
        contestTick();
        if (!released) REPLAY_RecordTick(1);
        if (m.flowState != last && m.flowState == 35) {
            released = true;
            EXPECT_GT(framesBefore, 0);
            EXPECT_EQ(REPLAY_GetFrameCount(), 0) << "the replay restarts with the pitch";
            EXPECT_EQ(m.pitchZone, 8);
            EXPECT_EQ(m.pitchPower, 65536);
            EXPECT_EQ(m.pitchReleased, 1);
        }
        // Read at the end of each pass, so at the release it still holds the frame count from
        // before the pitch cleared the replay.
        framesBefore = REPLAY_GetFrameCount();
        backAtPrePitch = released && m.flowState == 32;
        last = m.flowState;
    }
    ASSERT_TRUE(backAtPrePitch) << "state " << int(m.flowState);
    EXPECT_EQ(m.pitchReleased, 0) << "the recorder would go on through the turns after the pitch";
    EXPECT_EQ(ONLINE_CountStartRecord(), 2) << "the pitch counted the first start";
    ONLINE_Reset();
    REPLAY_Free();
}

// A person's participant walks up to the plate at the first inning with one of the contest's
// three walk-ups, which the match set holds.
TEST_F(Contest, APersonsParticipantWalksUpWithAContestWalkUp) {
    preparePerson();
    MatchState& m = MATCH_state;
    // The match loads the contest's walk-up bank when it starts as a contest; this one was
    // started as a game.
    ASSERT_TRUE(ANIM_LoadBank(0, "yB_HRCI.mot", 12, 11));
    ASSERT_TRUE(runTo(30, 3000));
    tick();
    ASSERT_EQ(m.flowState, 32);
    const PlayerActor* batter = DERBY_ParticipantActor(0);
    // The three contest walk-ups have the ids 0xC000 to 0xC002, and any of them may be chosen.
    EXPECT_GE(batter->figure.id, 0xC000);
    EXPECT_LE(batter->figure.id, 0xC002);
    EXPECT_GT(ANIM_GetLength(batter->figure.id), 0);
    // The walk-up carries him forward: it starts short of his box point by its ground travel
    // (the test walk-ups travel 80 units), so that it ends with him on the box.
    int32_t travel[3];
    const FigureAnim& f = batter->figure;
    ANIM_ComputeTravel(f.id, f.heading, f.travelRate, travel, (f.flags & ANIMF_MIRRORED) ? 1 : 0);
    // The sum of the two axis distances is never less than the straight distance, so 80 units of
    // travel reach this bound at any heading; 79 leaves room for rounding.
    EXPECT_GE(std::abs(travel[0]) + std::abs(travel[2]), 79);
    const FieldPoint& box = m.boxPoints[m.batterSide];
    EXPECT_EQ(batter->pos[0] + travel[0], box.x);
    EXPECT_EQ(batter->pos[2] + travel[2], box.z);
}

// The distance banner that the home-run box readied shows once, at the swing's result.
TEST_F(Contest, TheDistanceBannerShowsOnceForTheSwingThatReadiedIt) {
    prepare(2, 60, 60);
    ASSERT_TRUE(runTo(31, 3000));
    MatchState& m = MATCH_state;
    m.batter = MATCH_ActorHandle(m, DERBY_ParticipantActor(0));
    struct Case {
        bool readied;
        int32_t banner;
    };
    for (const Case& c : {Case{true, 11}, Case{false, -1}}) {
        BANNER_Reset();
        DERBY_Write(DERBY_TURN_OUTS, 2, 0);
        // The hit is a home run in both cases, so the only difference is whether the banner was
        // readied. An id of -1 means that no banner is showing.
        DERBY_Write(DERBY_IS_HOME_RUN, 1, 1);
        if (c.readied) BANNER_PrepareDerbyTarget();
        DERBY_StateSwingResult();
        EXPECT_EQ(BANNER_State.id, c.banner) << c.readied;
    }
    BANNER_Reset();
}

// The lobby's final record leaves when the contest's music has faded.
TEST_F(Contest, TheFinalStateSendsTheLobbyFinalRecord) {
    prepare(2, 60, 60);
    ONLINE_Reset();
    ONLINE_SetRole(ONLINE_ROLE_HOST);
    PLAY_SetState(42);
    DERBY_StateFinal();
    EXPECT_EQ(MATCH_state.runByte, 5);
    // The role falling back from host to none is the visible sign that the lobby is finished with
    // the contest.
    EXPECT_EQ(ONLINE_GetRole(), ONLINE_ROLE_NONE);
    ONLINE_Reset();
}

TEST_F(Contest, PitcherHandFollowsTheSettingAndOnlyAChangeCounts) {
    prepare(2, 60, 60);
    ASSERT_TRUE(runTo(31, 3000));
    MatchState& m = MATCH_state;
    const PlayerRecord* r = MATCH_Record(m, MATCH_Actor(m, m.pitcher)->record);
    ASSERT_NE(r, nullptr);
    struct Case {
        int32_t setting, left, changed;
    };
    // The order matters, since each case starts from the hand the previous one left. Repeating a
    // setting returns 0, and switching returns 1 in both directions.
    const Case cases[] = {{0, 0, 1}, {0, 0, 0}, {1, 1, 1}, {1, 1, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        DERBY_Write(DERBY_PITCH_SETTINGS + 8, 4, c.setting);
        EXPECT_EQ(DERBY_ChoosePitcherHand(), c.changed) << c.setting;
        EXPECT_EQ(PLAYER_GetRecordField(r, 14), c.left) << c.setting;
    }
    // The random hand draws from the match generator: both hands come up.
    DERBY_Write(DERBY_PITCH_SETTINGS + 8, 4, DERBY_HAND_RANDOM);
    int lefts = 0;
    for (int i = 0; i < 40; ++i) {
        DERBY_ChoosePitcherHand();
        lefts += PLAYER_GetRecordField(r, 14);
    }
    EXPECT_GT(lefts, 0);
    // Field 14 is 1 for a left-hander, so a sum strictly between 0 and 40 means that both hands
    // were drawn.
    EXPECT_LT(lefts, 40);
    // One pitch type makes the whole repertoire.
    DERBY_SetPitcherRepertoire(5);
    const PitcherRecord* pr = PITCH_CurrentRecord();
    ASSERT_NE(pr, nullptr);
    // The mask has one bit for each pitch type, so type 5 alone gives 32.
    EXPECT_EQ(pr->mask, 1u << 5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pr->valueB[i], 'c');
}

// Ties the state numbers to their routines: 29 is setup and 43 the end of a turn. The other tests
// use these numbers directly, so a routine inserted or moved in the table would change what they
// mean.
TEST(DerbyStates, ContestStatesFollowTheGameStatesInTheTable) {
    const PLAY_StateRoutine expected[] = {
        &DERBY_StateSetup,      &DERBY_StateBatterUp, &DERBY_StateCpuTurn,     &DERBY_StatePrePitch,
        &DERBY_StateBatterSet,  &DERBY_StatePitch,    &DERBY_StatePitchFlight, &DERBY_StateNoContact,
        &DERBY_StateAfterPitch, &DERBY_StateContact,  &DERBY_StateBallFlight,  &DERBY_StateSwingResult,
        &DERBY_StateStandings,  &DERBY_StateFinal,    &DERBY_StateTurnOver};
    for (int32_t s = 29; s <= 43; ++s) {
        PLAY_SetState(s);
        EXPECT_EQ(PLAY_StateRoutineOf(MATCH_state.stateRoutine), expected[s - 29]) << s;
    }
    // One past the last contest state there is no routine, and the stored value must be zero.
    PLAY_SetState(44);
    EXPECT_EQ(MATCH_state.stateRoutine, 0u);
}

}  // namespace
