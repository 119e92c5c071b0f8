/*
 * Checks how clubs are ranked within the categories of a TeamRankTable, where the best club gets
 * the highest number and the worst gets 0. One test ranks a bare array of values; the others fill
 * the table from the sample league with FE_RankTeams and compare it with the numbers from
 * FE_TeamCategoryValues. Club names are ranked too and live in the global front-end texts, so the
 * fixture saves them before a test and puts them back afterwards.
 */
#include "game/screens/teamrank.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/league/league.h"
#include "game/shell/lang.h"
#include "tests/game/league/league_fixture.h"

namespace {

TEST(TeamRankCategory, BestValueGetsCountMinusOneAndTiesShareTheirPlaces) {
    TeamRankTable table;
    // Filling with 0xFF first lets the last check show that ranking one category leaves another
    // column alone.
    std::memset(&table, 0xFF, sizeof table);
    int32_t values[5] = {5, 9, 1, 9, -3};
    int32_t indices[5] = {0, 1, 2, 3, 4};
    // In ascending order the values are -3, 1, 5, 9, 9, so club 4 gets 0, club 2 gets 1, club 0
    // gets 2 and the two nines split 3 and 4.
    FE_RankCategory(&table, RANK_POWER, 5, values, indices);
    EXPECT_EQ(table.rank[0][RANK_POWER], 2);
    EXPECT_EQ(table.rank[2][RANK_POWER], 1);
    EXPECT_EQ(table.rank[4][RANK_POWER], 0);
    // Equal values keep no order among themselves.
    EXPECT_EQ((std::set<int>{table.rank[1][RANK_POWER], table.rank[3][RANK_POWER]}), (std::set<int>{3, 4}));
    EXPECT_EQ(table.rank[0][RANK_BATTING], 0xFF);
}

struct TeamRanking : SampleLeague {
    TeamRankTable table{};
    std::vector<std::string> savedNames;

    void SetUp() override {
        SampleLeague::SetUp();
        for (int32_t team = 0; team < RANK_ALL_TEAMS; ++team)
            savedNames.emplace_back(LANG_FrontEndTexts[LANG_TeamNameTextId(team)]);
    }
    void TearDown() override {
        for (int32_t team = 0; team < RANK_ALL_TEAMS; ++team)
            std::strcpy(LANG_FrontEndTexts[LANG_TeamNameTextId(team)], savedNames[team].c_str());
        SampleLeague::TearDown();
    }

    // Each category's bytes are n - 1 down to 0, in the order of the category's values (ties
    // as sets of places).
    void expect_consistent(int32_t n) {
        std::vector<std::array<int32_t, RANK_CATEGORIES>> values(n);
        for (int32_t team = 0; team < n; ++team) FE_TeamCategoryValues(team, values[team].data());
        for (int32_t team = 0; team < n; ++team) {
            const uint8_t* r = table.rank[team];
            // The overall score is built from places in the table, not from raw values, and
            // replaces what FE_TeamCategoryValues left there. Among 30 clubs, one that leads all
            // five categories scores 3 * 29 + 2 * 87 + 29 = 290.
            values[team][RANK_OVERALL] = 3 * r[RANK_PITCHING] +
                                         2 * (r[RANK_BATTING] + r[RANK_POWER] + r[RANK_FIELDING]) +
                                         r[RANK_RUNNING];
        }
        for (int32_t category = 0; category < RANK_CATEGORIES; ++category) {
            // Distinct places numbering n, with lowest 0 and highest n - 1, can only be 0 to n - 1
            // used once each, so tied clubs still need separate places.
            std::set<int32_t> places;
            for (int32_t team = 0; team < n; ++team) places.insert(table.rank[team][category]);
            EXPECT_EQ(places.size(), static_cast<size_t>(n)) << category;
            EXPECT_EQ(*places.begin(), 0) << category;
            EXPECT_EQ(*places.rbegin(), n - 1) << category;
            for (int32_t a = 0; a < n; ++a)
                for (int32_t b = 0; b < n; ++b) {
                    // Equal pairs are skipped, because tied clubs may come out in either order.
                    if (values[a][category] > values[b][category]) {
                        EXPECT_GT(table.rank[a][category], table.rank[b][category])
                            << category << " " << a << " " << b;
                    }
                }
        }
    }
};

TEST_F(TeamRanking, LeagueTeamsOrAllThirtySevenWithTheAllFlag) {
    // The table starts zeroed, so the 0xFF found in the later rows must have been written by this
    // call.
    FE_RankTeams(&table, 0);
    expect_consistent(RANK_LEAGUE_TEAMS);
    for (int32_t team = RANK_LEAGUE_TEAMS; team < RANK_ALL_TEAMS; ++team)
        EXPECT_EQ(table.rank[team][0], 0xFF);
    FE_RankTeams(&table, 1);
    expect_consistent(RANK_ALL_TEAMS);
}

TEST_F(TeamRanking, TeamWithoutPitcherInningsRanksLastInPitching) {
    // Team 6 keeps only its position players.
    std::vector<int16_t> kept;
    for (int32_t slot = 0; slot < LEAGUE_ROSTER; ++slot) {
        if (PLAYER_GetIdAt(6, slot) < 0) continue;
        PlayerRecord r;
        TEAM_GetPlayerRecord(6, slot, &r);
        if (PLAYER_GetRecordField(&r, 10) != 1) kept.push_back(PLAYER_GetIdAt(6, slot));
    }
    ASSERT_FALSE(kept.empty());
    for (int32_t slot = 0; slot < LEAGUE_ROSTER; ++slot)
        db().rosters[6][slot] = slot < static_cast<int32_t>(kept.size()) ? kept[slot] : -1;
    int32_t values[RANK_CATEGORIES];
    FE_TeamCategoryValues(6, values);
    ASSERT_EQ(values[RANK_PITCHING], 0);
    FE_RankTeams(&table, 0);
    std::set<int32_t> zeroTeams;
    for (int32_t team = 0; team < RANK_LEAGUE_TEAMS; ++team) {
        FE_TeamCategoryValues(team, values);
        if (values[RANK_PITCHING] == 0) zeroTeams.insert(team);
    }
    // Every team scoring nothing holds the lowest places, team 6 among them.
    EXPECT_LT(table.rank[6][RANK_PITCHING], static_cast<int32_t>(zeroTeams.size()));
    // If three clubs score 0 they share places 0, 1 and 2, so each of their places is below 3.
    for (int32_t team : zeroTeams)
        EXPECT_LT(table.rank[team][RANK_PITCHING], static_cast<int32_t>(zeroTeams.size()));
}

TEST_F(TeamRanking, NamesEarlierInTheAlphabetRankHigher) {
    const char* names[3] = {"Bears", "Anchors", "Comets"};
    // The filler name sorts after the three real ones and must be written first, or it would erase
    // them.
    for (int32_t team = 0; team < RANK_LEAGUE_TEAMS; ++team)
        std::strcpy(LANG_FrontEndTexts[LANG_TeamNameTextId(team)], "Zz");
    for (int32_t k = 0; k < 3; ++k) std::strcpy(LANG_FrontEndTexts[LANG_TeamNameTextId(k)], names[k]);
    FE_RankTeams(&table, 0);
    EXPECT_EQ(table.rank[1][RANK_NAME], RANK_LEAGUE_TEAMS - 1);
    EXPECT_EQ(table.rank[0][RANK_NAME], RANK_LEAGUE_TEAMS - 2);
    EXPECT_EQ(table.rank[2][RANK_NAME], RANK_LEAGUE_TEAMS - 3);
}

}  // namespace
