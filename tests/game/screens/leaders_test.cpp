/*
 * Checks how the leader tables are filled, who may enter them, and what the leader computation
 * leaves in the settings. The tests write season lines and standings straight into the sample
 * league, call the LEADERS functions without a screen, and read the results from local arrays or
 * from the settings block. A table is an ordered list with the best value first, so the insertion
 * rule tested first also explains the order of ties in the later tests. Qualification depends on
 * games played, so a test of a rate column has to set the standings or the playoff totals before
 * it asks.
 */
#include "game/screens/leaders.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/league/leaderplaces.h"
#include "game/screens/playoff.h"
#include "tests/game/screens/leaders_fixture.h"

namespace {

// These are column numbers, as LEADERS_BuildTable and LEADERS_Qualifies take them.
constexpr int32_t kHomeRuns = 3, kAverage = 0, kEra = 33;
// These are the kinds of SETTINGS_GetLeaderPlace, a separate numbering: home runs are column 3 but
// kind 0, and the earned-run average is column 33 but kind 11.
constexpr int32_t kHomeRunSlot = 0, kRbiSlot = 1, kAverageSlot = 2, kEraSlot = 11;

TEST(LeadersInsert, AValueEntersBeforeTheFirstSmallerOneAndNeverOnATieWithTheLast) {
    const int32_t values[4] = {9, 5, 5, 2};
    struct Case {
        int32_t value, entered, position;
    };
    // A 5 passes both equal fives and lands at 3, in front of the 2. A 2 only ties with the last
    // value, so it is refused and the position keeps the -1 set by the caller.
    const Case cases[] = {{10, 1, 0}, {9, 1, 1}, {6, 1, 1}, {5, 1, 3}, {3, 1, 3}, {2, 0, -1}, {1, 0, -1}};
    for (const Case& c : cases) {
        int32_t position = -1;
        EXPECT_EQ(LEADERS_FindInsertPos(values, c.value, &position, 4), c.entered) << c.value;
        EXPECT_EQ(position, c.position) << c.value;
    }
    // Empty places hold -1, so a -1 ties with them and stays out, while a plain 0 beats them and
    // enters at the front.
    const int32_t empty[3] = {-1, -1, -1};
    int32_t position = -1;
    EXPECT_EQ(LEADERS_FindInsertPos(empty, -1, &position, 3), 0);
    EXPECT_EQ(LEADERS_FindInsertPos(empty, 0, &position, 3), 1);
    EXPECT_EQ(position, 0);
}

using Leaders = SeasonStats;

TEST_F(Leaders, RateColumnsAskForAtBatsByTheSeasonsInnings) {
    const Spot batter = players(0, 13, false).front();
    standing(batter.first, 6, 4);  // ten team games
    struct Case {
        int32_t inningsIndex, atBats, hits, qualifies;
    };
    // With ten games, 24 at-bats are exactly 2.4 a game and fail, while 25 are 2.5 and pass. The
    // last case has plenty of at-bats but no hit, which is refused as well.
    const Case cases[] = {
        {4, 24, 5, 0}, {4, 25, 5, 1},  // 9 innings: more than 2.4 a game
        {0, 9, 5, 0},  {0, 10, 5, 1},  // 1 inning: more than 0.9
        {1, 9, 5, 0},  {1, 10, 5, 1},  // 3 innings
        {2, 19, 5, 0}, {2, 20, 5, 1},  // 5 innings: more than 1.9
        {3, 19, 5, 0}, {3, 20, 5, 1},  // 7 innings
        {4, 99, 0, 0},                 // no hit
    };
    for (const Case& c : cases) {
        SETTINGS_block.innings = static_cast<uint8_t>(c.inningsIndex);
        // bat() starts from a zeroed record and replaces the whole line, so nothing of the
        // previous case is left. The totals have to be fetched again after it, because b is a
        // local record.
        bat(batter, c.atBats, 0, c.hits);
        BattingStats b;
        TEAM_GetBattingTotals(batter.first, batter.second, &b, 0);
        for (int32_t column : {kAverage, 13, 14})
            EXPECT_EQ(LEADERS_Qualifies(batter.first, &b, nullptr, 0, column), c.qualifies)
                << c.inningsIndex << " " << c.atBats << " " << column;
    }
    // The base statistics count a whole season of 162 games: more than 388 at-bats.
    bat(batter, 388, 0, 100);
    // 162 games at 2.4 make 388.8, so 388 fails and 389 passes. The team still has only ten games
    // in the standings, for which 388 would be ample, so this also shows that the standings are
    // not used here. The last case left the innings index at 4.
    BattingStats b;
    TEAM_GetBattingTotals(batter.first, batter.second, &b, 0);
    EXPECT_EQ(LEADERS_Qualifies(batter.first, &b, nullptr, 1, kAverage), 0);
    bat(batter, 389, 0, 100);
    TEAM_GetBattingTotals(batter.first, batter.second, &b, 0);
    EXPECT_EQ(LEADERS_Qualifies(batter.first, &b, nullptr, 1, kAverage), 1);
}

TEST_F(Leaders, NoQualifierLeavesEveryPlaceEmptyAndTheThresholdsAtMinusOne) {
    int32_t teams[LEADERS_SHOWN], slots[LEADERS_SHOWN], values[LEADERS_SHOWN];
    // A count column such as home runs stays empty too: a batter with zero home runs takes no
    // place.
    for (int32_t column : {kHomeRuns, kEra, 36}) {
        LEADERS_BuildTable(teams, slots, column, 2, 0, LEADERS_SHOWN, 0, values);
        for (int32_t i = 0; i < LEADERS_SHOWN; ++i) {
            EXPECT_EQ(teams[i], -1) << column;
            EXPECT_EQ(values[i], LEADERS_NO_VALUE) << column;
        }
    }
    LEADERS_Compute(0);
    for (int32_t league = 0; league < 2; ++league)
        for (int32_t place = 0; place < 3; ++place) {
            for (int32_t kind : {kHomeRunSlot, kRbiSlot, kEraSlot, 12, 14})
                EXPECT_EQ(SETTINGS_GetLeaderPlace(league, kind, place), -1) << kind;
            // The average is the exception among the kinds checked here: its unfilled places read
            // 1000, not -1.
            EXPECT_EQ(SETTINGS_GetLeaderPlace(league, kAverageSlot, place), 1000);
        }
}

TEST_F(Leaders, EqualValuesKeepTeamOrderAndATieWithTheLastPlaceStaysOut) {
    const auto batters = players(0, 29, false);
    ASSERT_GT(batters.size(), 40u);
    // Two equal leaders, the later-discovered one on an earlier team.
    const Spot a = batters[30], b = batters[2];
    bat(a, 100, 20);
    bat(b, 100, 20);
    // Indices 3 to 29 and 31 give 28 batters. With the two leaders they fill the 30 places
    // exactly, so batter 32 meets a full table whose last value equals his own.
    std::vector<Spot> tens(batters.begin() + 3, batters.begin() + 30);
    tens.push_back(batters[31]);
    for (const Spot& p : tens) bat(p, 100, 10);
    bat(batters[32], 100, 10);  // equal to the 30th kept value
    int32_t teams[LEADERS_SHOWN], slots[LEADERS_SHOWN], values[LEADERS_SHOWN];
    LEADERS_BuildTable(teams, slots, kHomeRuns, 2, 0, LEADERS_SHOWN, 0, values);
    EXPECT_EQ(std::make_pair(teams[0], slots[0]), b);
    EXPECT_EQ(std::make_pair(teams[1], slots[1]), a);
    ASSERT_EQ(tens.size(), static_cast<size_t>(LEADERS_SHOWN - 2));
    for (int32_t i = 2; i < LEADERS_SHOWN; ++i) {
        EXPECT_EQ(values[i], 10);
        EXPECT_EQ(std::make_pair(teams[i], slots[i]), tens[static_cast<size_t>(i - 2)]) << i;
    }
    // One league only.
    LEADERS_BuildTable(teams, slots, kHomeRuns, 1, 0, LEADERS_SHOWN, 0, values);
    // League 1 holds the teams from 14 up. Places without a player have team -1 and are skipped.
    for (int32_t i = 0; i < LEADERS_SHOWN; ++i) {
        if (teams[i] >= 0) {
            EXPECT_GE(teams[i], 14);
        }
    }
}

TEST_F(Leaders, AScorelessPitcherRanksFirstInEarnedRunAverage) {
    const auto pitchers = players(0, 29, true);
    ASSERT_GE(pitchers.size(), 4u);
    // Five wins and five losses give each pitcher's team ten games, which the outs are measured
    // against.
    for (const Spot& p : pitchers) standing(p.first, 5, 5);
    // Over nine innings these lines are averages of 4.50, 1.35 and 0.00, written worst first so
    // that the table has to reorder them.
    pitch(pitchers[0], 60, 10);
    pitch(pitchers[1], 60, 3);
    pitch(pitchers[2], 60, 0);
    pitch(pitchers[3], 29, 0);  // 29 outs of nine-inning games: not above ten games
    int32_t teams[LEADERS_SHOWN], slots[LEADERS_SHOWN], values[LEADERS_SHOWN];
    LEADERS_BuildTable(teams, slots, kEra, 2, 0, LEADERS_SHOWN, 0, values);
    EXPECT_EQ(std::make_pair(teams[0], slots[0]), pitchers[2]);
    // A low average is good but the table puts large values first, so the values are inverted, and
    // an average of zero gives the largest one, LEADERS_INVERTED - 1.
    EXPECT_EQ(values[0], LEADERS_INVERTED - 1);
    EXPECT_EQ(std::make_pair(teams[1], slots[1]), pitchers[1]);
    EXPECT_EQ(std::make_pair(teams[2], slots[2]), pitchers[0]);
    // The fourth pitcher is scoreless as well, so only his missing out keeps him from the table.
    EXPECT_EQ(teams[3], -1);
}

TEST_F(Leaders, InThePlayoffsOnlyTheEightClubsQualify) {
    SETTINGS_block.statMode = 2;
    PlayoffState* state = PLAYOFF_State(PLAYOFF_Record());
    state->control &= ~(0xFu << 23);  // innings index 0: one-inning games
    for (int32_t i = 0; i < PLAYOFF_SEEDS; ++i) {
        // The bracket holds teams 10 to 17. The totals word carries the games played in its upper
        // half, three for each club.
        state->seeds[i] = static_cast<int8_t>(i + 10);
        state->totals[i].word1 = 3u << 16;
    }
    const auto inside = players(10, 17, false), outside = players(0, 9, false);
    // Thirty home runs would lead the table, but this batter's club is not in the bracket, so the
    // two home runs of a seeded club come first.
    bat(outside.front(), 50, 30);
    bat(inside.back(), 50, 2);
    int32_t teams[LEADERS_SHOWN], slots[LEADERS_SHOWN];
    LEADERS_BuildTable(teams, slots, kHomeRuns, 2, 0, LEADERS_SHOWN, 0);
    EXPECT_EQ(std::make_pair(teams[0], slots[0]), inside.back());
    EXPECT_EQ(teams[1], -1);
    // Three play-off games of the bracket's one inning (not the settings' nine): more than 0.9
    // at-bats a game.
    SETTINGS_block.innings = 4;
    // Three games at 0.9 ask for more than 2.7 at-bats, so 2 fails and 3 passes. At the nine
    // innings of the settings the bound would be 7.2 and both would fail.
    bat(inside.front(), 2, 0, 1);
    BattingStats b;
    TEAM_GetBattingTotals(inside.front().first, inside.front().second, &b, 0);
    EXPECT_EQ(LEADERS_Qualifies(inside.front().first, &b, nullptr, 0, kAverage), 0);
    bat(inside.front(), 3, 0, 1);
    TEAM_GetBattingTotals(inside.front().first, inside.front().second, &b, 0);
    EXPECT_EQ(LEADERS_Qualifies(inside.front().first, &b, nullptr, 0, kAverage), 1);
}

TEST_F(Leaders, GameCountsAre162WithoutASeasonAndTheStandingsWithOne) {
    // With this option at 0 the three counts are 162 whatever the standings say. With 1 the first
    // comes from the calendar and the other two from the records of the side teams: 7 + 5 = 12 and
    // 2 + 9 = 11.
    SETTINGS_block.leaderOptions[0] = 0;
    SETTINGS_block.sideTeam[0] = 3;
    SETTINGS_block.sideTeam[1] = 20;
    standing(3, 7, 5);
    standing(20, 2, 9);
    LEADERS_Compute(1);
    EXPECT_EQ(SETTINGS_block.leaderScratch[0], 162);
    EXPECT_EQ(SETTINGS_block.leaderScratch[1], 162);
    EXPECT_EQ(SETTINGS_block.leaderScratch[2], 162);
    SETTINGS_block.leaderOptions[0] = 1;
    uint8_t* calendar = db().season + SEASON_CALENDAR;
    calendar[1] = 60;
    LEADERS_Compute(1);
    EXPECT_EQ(SETTINGS_block.leaderScratch[0], 60);
    EXPECT_EQ(SETTINGS_block.leaderScratch[1], 12);
    EXPECT_EQ(SETTINGS_block.leaderScratch[2], 11);
    // A calendar count of zero falls back to 162, even with the option on.
    calendar[1] = 0;
    LEADERS_Compute(1);
    EXPECT_EQ(SETTINGS_block.leaderScratch[0], 162);
}

TEST_F(Leaders, ThresholdsAreTheValuesAtRanksOneTenAndTwenty) {
    const auto first = players(0, 13, false), second = players(14, 29, false);
    // The value at rank r is 41 - r, so ranks 1, 10 and 20 hold 40, 31 and 21. In the second
    // league rank 10 holds 21, and rank 20 does not exist and reads -1.
    for (int32_t i = 0; i < 25; ++i) bat(first[static_cast<size_t>(i)], 200, 40 - i);   // 40 .. 16
    for (int32_t i = 0; i < 12; ++i) bat(second[static_cast<size_t>(i)], 200, 30 - i);  // only 12 ranked
    const auto pitchers = players(0, 13, true);
    for (const Spot& p : pitchers) standing(p.first, 1, 1);
    pitch(pitchers[0], 270, 30);  // 3.00: a 16.16 ratio far beyond 16 bits
    LEADERS_Compute(0);
    EXPECT_EQ(SETTINGS_GetLeaderPlace(0, kHomeRunSlot, 0), 40);
    EXPECT_EQ(SETTINGS_GetLeaderPlace(0, kHomeRunSlot, 1), 31);
    EXPECT_EQ(SETTINGS_GetLeaderPlace(0, kHomeRunSlot, 2), 21);
    EXPECT_EQ(SETTINGS_GetLeaderPlace(1, kHomeRunSlot, 0), 30);
    EXPECT_EQ(SETTINGS_GetLeaderPlace(1, kHomeRunSlot, 1), 21);
    EXPECT_EQ(SETTINGS_GetLeaderPlace(1, kHomeRunSlot, 2), -1);
    // The stored threshold is limited to 32767, the largest signed 16-bit number, so an inverted
    // ratio cannot wrap round to a negative one. One ranked pitcher leaves rank 10 empty.
    EXPECT_EQ(SETTINGS_GetLeaderPlace(0, kEraSlot, 0), 32767);
    EXPECT_EQ(SETTINGS_GetLeaderPlace(0, kEraSlot, 1), -1);
}

}  // namespace
