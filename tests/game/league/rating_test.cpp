/*
 * Checks how player ratings are computed, stored and chosen. The first two tests need no league:
 * they feed plain numbers to the sub-rating functions and compare the results with fixed answers.
 * The rest run on the sample league through one fixture, which steers the rating code by writing
 * global state: the running flow, the statistics mode and the day in the season record. That state
 * has to be set before a rating is asked for, because the same player can get a legend's 100, a
 * stored value or a freshly computed one depending on it.
 */
#include "game/league/rating.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/frontend/fetable.h"
#include "game/league/settings.h"
#include "tests/game/league/league_fixture.h"

namespace {

// Every step loop against values worked out by hand.
TEST(SubRatings, StepLoopsGiveTheHandComputedValues) {
    struct Case {
        const char* what;
        int32_t got, want;
    };
    // The calls run while the array is built, so the loop below just compares finished numbers.
    // Neighbouring rows mark where a step ends: in the BR rows 180 still gives 10 and 181 drops to
    // 5.
    const Case cases[] = {
        {"HR none over 1 game", RATING_HomeRuns(0, 1, 9), -5},
        {"HR 30 over 10", RATING_HomeRuns(30, 10, 9), 50},
        {"HR 15 over 10", RATING_HomeRuns(15, 10, 9), 35},
        {"HR 5 over 10, 7 innings", RATING_HomeRuns(5, 10, 7), 20},
        {"AVG no at-bats", RATING_Average(0, 0, 26, 9, 1), 5},
        {"AVG .300", RATING_Average(100, 30, 26, 9, 0), 40},
        {"AVG .100", RATING_Average(10, 1, 26, 9, 0), 5},
        {"AVG .300 scaled", RATING_Average(100, 30, 26, 9, 1), 5},
        {"AVG .350 scaled", RATING_Average(400, 140, 26, 9, 1), 15},
        {"AVG .350 scaled, 7 innings", RATING_Average(400, 140, 26, 7, 1), 50},
        {"SPD none", RATING_Speed(0, 1, 9), -10},
        {"SPD 10 over 4", RATING_Speed(10, 4, 9), 50},
        {"SPD 5 over 4", RATING_Speed(5, 4, 9), 30},
        {"RBI 20 over 5", RATING_RunsBattedIn(20, 5, 9), 40},
        {"RBI none over 26", RATING_RunsBattedIn(0, 26, 9), 0},
        {"EYE no strikeouts", RATING_Eye(100, 0, 26, 9), 5},
        {"EYE 300/30", RATING_Eye(300, 30, 26, 9), 30},
        {"EYE 100/10 small sample", RATING_Eye(100, 10, 26, 9), 15},
        {"BR no innings", RATING_Baserunners(0, 4), 5},
        {"BR 100", RATING_Baserunners(100, 100), 50},
        {"BR 115", RATING_Baserunners(100, 115), 40},
        {"BR 180", RATING_Baserunners(100, 180), 10},
        {"BR 181", RATING_Baserunners(100, 181), 5},
        {"CTL no walks", RATING_Control(50, 0), 5},
        {"CTL 70", RATING_Control(70, 10), 50},
        {"CTL 30", RATING_Control(30, 10), 30},
        {"CTL 1", RATING_Control(1, 10), 10},
        {"K no innings", RATING_Strikeouts(0, 9), 5},
        {"K 126", RATING_Strikeouts(140, 126), 50},
        {"K 100", RATING_Strikeouts(140, 100), 30},
        {"K none", RATING_Strikeouts(140, 0), 5},
        {"W none", RATING_Wins(0, 1), 5},
        {"W 2 over 2", RATING_Wins(2, 2), 50},
        {"W 1 over 2", RATING_Wins(1, 2), 35},
        {"SV none", RATING_Saves(0, 1), 0},
        {"SV 5 over 3", RATING_Saves(5, 3), 50},
        {"SV 4 over 3", RATING_Saves(4, 3), 40},
        {"OUT none", RATING_Outs(0, 1), 0},
        {"OUT 100 over 4", RATING_Outs(100, 4), 40},
        {"batting, nothing, long season", RATING_BattingFrom({0, 0, 0, 0, 0, 0}, 26, 9, 1), -1},
        {"batting, nothing, short season", RATING_BattingFrom({0, 0, 0, 0, 0, 0}, 3, 9, 1), -3},
        {"pitching, nothing, 9 innings", RATING_PitchingFrom({0, 0, 0, 0, 0, 0, 0}, 26, 9, 1), 3},
        {"pitching, nothing, 7 innings", RATING_PitchingFrom({0, 0, 0, 0, 0, 0, 0}, 26, 7, 1), 5},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(SubRatings, SmallSamplesCapThePitchingRatingsAtTwenty) {
    // 30 outs (10 innings) over 26 expected games: BR, CTL and K rate 50 each (W 5, SV 0,
    // OUT 0), three bonuses: (150 + 5) / 6 + 9. Scaled, the three become 20 and lose their
    // bonuses: (60 + 5) / 6.
    const RATING_Pitching p = {30, 0, 5, 1, 20, 0, 0};
    // Integer division drops the fractions: 155 / 6 is 25, plus 9 makes 34, while 65 / 6 is 10.
    // With 26 games 3 ip is 30 against a limit of 156; the 5 games below bring the limit down to
    // exactly 30.
    EXPECT_EQ(RATING_PitchingFrom(p, 26, 9, 0), 34);
    EXPECT_EQ(RATING_PitchingFrom(p, 26, 9, 1), 10);
    // Enough innings (3 ip >= 6 g) keep them.
    EXPECT_EQ(RATING_PitchingFrom(p, 5, 9, 1), RATING_PitchingFrom(p, 5, 9, 0));
}

// Stands in for the legend lookup: one roster place gets an index, here 7, and -1 says that the
// player is no legend.
int32_t legendAtThreeZero(int32_t team, int32_t slot) { return team == 3 && slot == 0 ? 7 : -1; }

// SCREEN_runner and SETTINGS_block are globals that outlive a test, so what is changed in them has
// to be put back before the next one runs.
struct Ratings : SampleLeague {
    void SetUp() override {
        SampleLeague::SetUp();
        savedRunner = SCREEN_runner;
    }
    void TearDown() override {
        SCREEN_runner = savedRunner;
        SETTINGS_block.statMode = 0;
        SampleLeague::TearDown();
    }
    void season_day(int day) { LEAGUE_GetSeasonRecord()[11600 + 2] = static_cast<uint8_t>(day); }
    // Finds the first filled slot that does not hold a pitcher. The id is tested first, so an
    // empty slot is skipped without asking for its position. A team without such a player gives
    // -1, which the callers stop on with ASSERT_GE.
    int32_t batter_slot(int32_t team) {
        for (int32_t slot = 0; slot < 25; ++slot)
            if (PLAYER_GetIdAt(team, slot) >= 0 && PLAYER_GetPositionCode(team, slot) != POS_P) return slot;
        return -1;
    }
    ScreenRunnerState savedRunner{};
};

TEST_F(Ratings, ALegendRatesOneHundredInEveryState) {
    LEAGUE_Hooks h{};
    h.legendIndex = legendAtThreeZero;
    LEAGUE_SetHooks(&h);
    for (int32_t flow : {int32_t{FLOW_EXHIBITION}, int32_t{FLOW_SEASON}, int32_t{-1}})
        for (uint8_t mode : {0, 1}) {
            SCREEN_runner.flow = flow;
            SETTINGS_block.statMode = mode;
            season_day(mode ? 40 : 0);
            // A low stored value makes a wrong path visible: without the legend rule, 12 or a
            // computed rating could come back instead of 100.
            PLAYER_SetStoredRating(3, 0, 12);
            EXPECT_EQ(PLAYER_GetOverallRating(3, 0), 100) << flow << " " << int(mode);
            EXPECT_EQ(PLAYER_ComputeOverallRating(3, 0), 100);
            EXPECT_EQ(LEAGUE_GetHooks().overallRating(3, 0), 100) << "the league's rating hook";
        }
}

TEST_F(Ratings, ExhibitionBatterWithoutStatisticsRatesAttributesPlusFour) {
    const int32_t slot = batter_slot(0);
    ASSERT_GE(slot, 0);
    SCREEN_runner.flow = FLOW_EXHIBITION;
    SETTINGS_block.statMode = 1;
    season_day(20);  // the season's own, empty, statistics apply
    std::memset(db().batting, 0, sizeof db().batting);
    // The bonus of 4 is expected for a batter whose statistics rate nothing, so the cleared table
    // must first be seen to give zero or less.
    ASSERT_LE(PLAYER_RateBattingStats(0, slot), 0);
    // A decoy: the exhibition must rate from the attributes and not return this 90. The expected
    // value is capped, so attributes worth 98 would give 100 and not 102.
    PLAYER_SetStoredRating(0, slot, 90);
    EXPECT_EQ(PLAYER_GetOverallRating(0, slot), std::min(100, PLAYER_RateBatterAttributes(0, slot) + 4));
}

TEST_F(Ratings, StoredRatingHoldsOutsideTheExhibitionUntilSeasonStatisticsApply) {
    const int32_t slot = batter_slot(2);
    ASSERT_GE(slot, 0);
    SCREEN_runner.flow = FLOW_SEASON;
    SCREEN_runner.seasonOption7 = 0;
    SETTINGS_block.statMode = 1;
    season_day(3);
    PLAYER_SetStoredRating(2, slot, 77);
    EXPECT_EQ(PLAYER_GetOverallRating(2, slot), 77);
    // Season option 7 asks for the computed rating instead.
    SCREEN_runner.seasonOption7 = 1;
    // The computed rating depends on the sample player, so it is asked for here and not written
    // out as a number.
    EXPECT_EQ(PLAYER_GetOverallRating(2, slot), PLAYER_ComputeOverallRating(2, slot));
    // The other flow with the same screens is not the exhibition.
    SCREEN_runner.seasonOption7 = 0;
    SCREEN_runner.flow = FLOW_STATISTICS;
    EXPECT_EQ(PLAYER_GetOverallRating(2, slot), 77);
}

TEST_F(Ratings, RecomputeStoresFreshRatingsOfTheLeagueAndSpecialTeams) {
    // Zeroed first, so a slot that the recompute misses keeps 0 and fails against a computed
    // rating other than 0.
    std::memset(db().rating, 0, sizeof db().rating);
    LEAGUE_RecomputeRatings(1);
    // Teams 0 and 29 are the two ends of the league's thirty; 38 and 40 stand for the special
    // teams.
    for (int32_t team : {0, 29, 38, 40})
        for (int32_t slot = 0; slot < 25; ++slot) {
            if (PLAYER_GetIdAt(team, slot) < 0) continue;
            EXPECT_EQ(PLAYER_GetStoredRating(team, slot), PLAYER_ComputeOverallRating(team, slot)) << team;
        }
}

}  // namespace
