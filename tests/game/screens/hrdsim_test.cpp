/*
 * Checks the simulated contest by feeding it a fixed list of random draws. HRD_SimulateContest
 * compares a draw with a threshold made from the batter's ratings; a home run takes one more draw
 * for its distance, and so does an out while the batter has no home run yet. Results are read back
 * from the contest area inside MATCH_state, and in the plain variant from the line score too. The
 * number of draws used is therefore part of what is tested, and a changed draw order breaks the
 * scripts.
 */
#include "game/screens/hrdsim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/league/player.h"
#include "game/league/settings.h"
#include "game/match/derby.h"
#include "game/match/derbywork.h"
#include "game/match/matchstate.h"

namespace {

// Draws played into the simulation in order; running out fails the test and answers 0.
std::vector<int> played;
// Index of the next draw to hand out; tests that replace played for a second run have to set it
// back to 0.
size_t drawn = 0;
int next_draw() {
    if (drawn >= played.size()) {
        ADD_FAILURE() << "the simulation drew more than the test played";
        return 0;
    }
    return played[drawn++];
}

class ContestSimulation : public testing::Test {
  protected:
    void SetUp() override {
        saved = MATCH_state;
        savedSettings = SETTINGS_block;
        // The contest area is part of MATCH_state, so this must come before the DERBY_Write calls
        // or it would wipe them.
        std::memset(&MATCH_state, 0, sizeof MATCH_state);
        MATCH_state.inning = 1;
        SETTINGS_block.difficultyLevel = 0;
        DERBY_Write(DERBY_COUNT, 1, 1);
        DERBY_Write(DERBY_OUTS_PER_TURN, 1, 3);
        DERBY_Write(DERBY_DIFFICULTY, 1, 3);
        rate(0, 50);
        rate(1, 50);
        played.clear();
        drawn = 0;
        HRD_SetRandomSource(next_draw);
    }
    void TearDown() override {
        // Takes next_draw out again, so that later tests don't draw from this file's list.
        HRD_SetRandomSource(nullptr);
        MATCH_state = saved;
        SETTINGS_block = savedSettings;
    }
    // Gives all three rating fields the same value, so one number fixes the batter's strength and
    // threshold.
    static void rate(int32_t participant, int32_t rating) {
        PlayerRecord* r = DERBY_ParticipantRecord(participant);
        for (int32_t field : {18, 19, 20}) PLAYER_SetRecordField(r, field, rating);
    }
    static int32_t of(int32_t offset, int32_t bytes, int32_t p = 0) { return DERBY_ReadOf(offset, bytes, p); }
    MatchState saved;
    GameSettings savedSettings;
};

// The threshold runs from -6553 at strength 0 to 29490 at 65536, or to 28507 with the legends'
// top. Rating 50: 22178 / 65536 x 36043 is about 12197, and less 6553 that gives 5644.
TEST_F(ContestSimulation, RatingsGiveStrengthAndThreshold) {
    const struct {
        int32_t rating, strength, threshold, legendsThreshold;
    } cases[] = {
        {99, 65536, 29490, 28507},
        {50, 22178, 5644, 5312},
        {0, 0, -6553, -6553},
        {1, 0, -6553, -6553},  // scaled up to the floor of 5, still far below zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rating);
        const int32_t s = HRD_SimStrength(c.rating, c.rating, c.rating);
        EXPECT_EQ(s, c.strength);
        EXPECT_EQ(HRD_SimThreshold(s, false), c.threshold);
        EXPECT_EQ(HRD_SimThreshold(s, true), c.legendsThreshold);
    }
}

TEST_F(ContestSimulation, LerpRoundsHalfUpAndHoldsItsFraction) {
    // Each row is fraction, start, end, result, with 65536 as the whole. Fractions of -5 and 70000
    // are held to 0 and 65536 and so give the ends themselves.
    const int32_t cases[][4] = {
        {32768, 0, 1, 1},   // one half rounds up
        {32767, 0, 1, 0},   // just below a half rounds down
        {32768, 0, -1, 0},  // minus a half rounds up to zero
        {-5, -6553, 29490, -6553}, {70000, -6553, 29490, 29490}, {65536, 10, 20, 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HRD_Lerp16(c[0], c[1], c[2]), c[3]) << c[0] << " " << c[1] << " " << c[2];
}

TEST_F(ContestSimulation, LegendsTopOnlyForTheLegendsContestOnTheEasiestLevel) {
    const struct {
        int32_t kind, level;
        bool homeRun;
    } cases[] = {{2, 0, false}, {2, 1, true}, {3, 0, true}, {0, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " level " << c.level);
        // Clearing the area resets the previous case's results but also its settings, which is why
        // count, outs and kind are written again.
        std::memset(MATCH_state.contestArea, 0, DERBY_BLOCK_SIZE);
        DERBY_Write(DERBY_COUNT, 1, 1);
        DERBY_Write(DERBY_OUTS_PER_TURN, 1, 1);
        DERBY_Write(DERBY_DIFFICULTY, 1, c.kind);
        SETTINGS_block.difficultyLevel = static_cast<uint8_t>(c.level);
        rate(0, 99);
        // 29000 lies between the legends' top of 28507 and the usual 29490.
        played = {29000, 0, 30000};
        drawn = 0;
        // If 29000 is an out, the 0 is its distance and the turn is over, leaving 30000 unused. If
        // it is a home run, the 0 gives 330 feet.
        HRD_SimulateContest();
        EXPECT_EQ(of(DERBY_HOME_RUNS, 2), c.homeRun ? 1 : 0);
    }
}

TEST_F(ContestSimulation, HomeRunsAndOutsDrawTheirDistances) {
    // With the threshold at 5644, 100 is a home run whose 7 gives 337 feet, 30000 an out, and 5000
    // a home run whose 200 gives 330 + 200 % 96 = 338. Three events end the turn: without
    // DERBY_OPTION_OUTS home runs use it up as well.
    played = {100, 7, 30000, 5000, 200};
    HRD_SimulateContest();
    EXPECT_EQ(drawn, 5u);
    EXPECT_EQ(of(DERBY_HOME_RUNS, 2), 2);
    EXPECT_EQ(of(DERBY_LONGEST, 2), 338);
    EXPECT_EQ(of(DERBY_STREAK_MAX, 2), 1);
    EXPECT_EQ(of(DERBY_TOTAL_DISTANCE, 4), 675);
    // Participant 0 bats as the visitors: their runs and first inning.
    EXPECT_EQ(MATCH_state.totals[1].runs, 2);
    EXPECT_EQ(MATCH_state.runsByInning[1][0], 2);
    EXPECT_EQ(MATCH_state.totals[0].runs, 0);
}

TEST_F(ContestSimulation, AnOutHeldAsLongestOnlyUntilTheFirstHomeRun) {
    rate(0, 0);
    // At rating 0 the threshold is negative, so 7, 9 and 100 are all outs. With no home run each
    // also draws a distance, making six draws.
    played = {7, 3, 9, 30, 100, 5};
    HRD_SimulateContest();
    EXPECT_EQ(drawn, 6u);
    EXPECT_EQ(of(DERBY_HOME_RUNS, 2), 0);
    EXPECT_EQ(of(DERBY_LONGEST, 2), 18);

    // A home run clears the out distance; outs after it draw nothing.
    std::memset(MATCH_state.contestArea, 0, DERBY_BLOCK_SIZE);
    DERBY_Write(DERBY_COUNT, 1, 1);
    DERBY_Write(DERBY_OUTS_PER_TURN, 1, 3);
    rate(0, 50);
    // The first out takes 21 for its distance, the home run takes 0 and sets 330, and the last
    // 20000 is an out that draws nothing more.
    played = {20000, 21, 0, 0, 20000};
    drawn = 0;
    HRD_SimulateContest();
    EXPECT_EQ(drawn, 5u);
    EXPECT_EQ(of(DERBY_LONGEST, 2), 330);
    EXPECT_EQ(of(DERBY_STREAK_MAX, 2), 1);
}

TEST_F(ContestSimulation, OnlyOutsEndATurnWithBitTwoAndTheStreakRunsOn) {
    DERBY_Write(DERBY_OPTIONS, 1, DERBY_OPTION_OUTS | DERBY_OPTION_TARGETS);
    rate(0, 99);
    // Five home runs with distances 1 to 5 use ten draws, then three outs use one each: 30000 is
    // above even the top threshold of 29490. The streak may pass the turn's length of 3 because
    // home runs don't count towards it.
    played = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 30000, 30000, 30000};
    HRD_SimulateContest();
    EXPECT_EQ(drawn, played.size());
    EXPECT_EQ(of(DERBY_HOME_RUNS, 2), 5);
    EXPECT_EQ(of(DERBY_STREAK_MAX, 2), 5);
    EXPECT_EQ(of(DERBY_TOTAL_DISTANCE, 4), 5 * 330 + 15);
    EXPECT_EQ(MATCH_state.totals[1].runs, 0) << "the target variant leaves the line score alone";
}

TEST_F(ContestSimulation, HomeRunDistancesStartAt330AndSpreadWithPower) {
    // The spread is p x 49344 / 65536 rounded half up: 5 gives 4 (0..3 feet added).
    const int32_t spreads[][2] = {{5, 4}, {128, 96}, {255, 192}, {6, 5}};
    for (const auto& c : spreads) EXPECT_EQ(HRD_SimHomeRunSpread(c[0]), c[1]) << c[0];
    // The batter here has a spread of 96, so the added feet are the draw modulo 96: 95 gives 425,
    // 96 wraps to 330, and 32767 leaves 31.
    const struct {
        int32_t draw, feet;
    } cases[] = {{0, 330}, {95, 425}, {96, 330}, {32767, 330 + 32767 % 96}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draw);
        std::memset(MATCH_state.contestArea, 0, DERBY_BLOCK_SIZE);
        DERBY_Write(DERBY_COUNT, 1, 1);
        DERBY_Write(DERBY_OUTS_PER_TURN, 1, 1);
        // With one event per turn the home run is the whole turn, so two draws are enough.
        played = {0, c.draw};
        drawn = 0;
        HRD_SimulateContest();
        EXPECT_EQ(of(DERBY_LONGEST, 2), c.feet);
        EXPECT_GE(of(DERBY_LONGEST, 2), 330);
    }
}

TEST_F(ContestSimulation, EveryParticipantBatsInTurnOnHisOwnSide) {
    DERBY_Write(DERBY_COUNT, 1, 2);
    DERBY_Write(DERBY_OUTS_PER_TURN, 1, 1);
    MATCH_state.inning = 3;
    played = {0, 0, 0, 5, 30000};
    HRD_SimulateContest();
    EXPECT_EQ(of(DERBY_HOME_RUNS, 2, 0), 1);
    EXPECT_EQ(of(DERBY_HOME_RUNS, 2, 1), 1);
    // Inning 3 is index 2. Participant 0 scores for side 1 and participant 1 for side 0.
    EXPECT_EQ(MATCH_state.runsByInning[1][2], 1);
    EXPECT_EQ(MATCH_state.runsByInning[0][2], 1);
    EXPECT_EQ(of(DERBY_LONGEST, 2, 1), 335);
    EXPECT_EQ(drawn, 4u) << "the last draw is not taken: participant 1's one event was his home run";
}

}  // namespace
