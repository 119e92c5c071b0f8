/*
 * Checks how players are ranked by a statistic and how the all-star rosters are filled from those
 * ranks. A rank array runs parallel to the value list and holds each entry's place counted from 0;
 * equal values keep list order. The roster tests write pitching lines or empty roster slots in the
 * league data, then have a team picked and compare the ids by their place in the roster. Team 30
 * draws on the first league and team 31 on the second.
 */
#include "game/screens/statrank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "tests/game/screens/leaders_fixture.h"

namespace {

TEST(StatRankValues, DescendingWithEqualValuesInListOrderAndTheCapByTeam) {
    // The two nines, at 1 and 4, take places 0 and 1, the three fours take 2 to 4 in list order,
    // and the zero comes last.
    const int32_t values[6] = {4, 9, 4, 0, 9, 4};
    int32_t ranks[6] = {-1, -1, -1, -1, -1, -1};
    STATSCR_RankValues(6, values, ranks, 30);
    EXPECT_EQ(std::vector<int32_t>(ranks, ranks + 6), (std::vector<int32_t>{2, 0, 3, 5, 1, 4}));

    // All values are equal, so each entry's rank is its own index. Entries past the limit must
    // keep the -7; a team of the first league has a lower limit than one of the second.
    std::vector<int32_t> many(STATSCR_MAX_LIST + 20, 1), out(STATSCR_MAX_LIST + 20, -7);
    STATSCR_RankValues(static_cast<int32_t>(many.size()), many.data(), out.data(), 3);
    EXPECT_EQ(out[STATSCR_FIRST_LEAGUE_LIST - 1], STATSCR_FIRST_LEAGUE_LIST - 1);
    EXPECT_EQ(out[STATSCR_FIRST_LEAGUE_LIST], -7);
    STATSCR_RankValues(static_cast<int32_t>(many.size()), many.data(), out.data(), 20);
    EXPECT_EQ(out[STATSCR_MAX_LIST - 1], STATSCR_MAX_LIST - 1);
    EXPECT_EQ(out[STATSCR_MAX_LIST], -7);
}

struct AllStars : SeasonStats {
    static int16_t id(Spot p) { return PLAYER_GetIdAt(p.first, p.second); }
    // The earliest players of a position in team and slot order.
    static std::vector<int16_t> earliest(int32_t allStarTeam, int32_t position, size_t n) {
        const int32_t first = STATSCR_LeagueFirstTeam(allStarTeam);
        const int32_t last = first + STATSCR_LeagueListSize(allStarTeam) / LEAGUE_ROSTER - 1;
        std::vector<int16_t> out;
        for (int32_t team = first; team <= last && out.size() < n; ++team)
            for (int32_t slot = 0; slot < LEAGUE_ROSTER && out.size() < n; ++slot)
                if (PLAYER_GetIdAt(team, slot) >= 0 && field(team, slot, 10) == position)
                    out.push_back(PLAYER_GetIdAt(team, slot));
        return out;
    }
    static std::vector<int16_t> roster(int32_t allStarTeam) {
        // Filled with -2, so an entry the picker never writes differs both from a player id and
        // from the -1 of an empty slot.
        std::vector<int16_t> ids(STATSCR_ALLSTAR_ROSTER, -2);
        STATSCR_PickAllStarRoster(ids.data(), allStarTeam);
        return ids;
    }
    static std::vector<int16_t> part(const std::vector<int16_t>& ids, size_t at, size_t n) {
        return {ids.begin() + static_cast<long>(at), ids.begin() + static_cast<long>(at + n)};
    }
};

TEST_F(AllStars, BeforeTheFirstGameTheEarliestPlayersOfEachPositionArePicked) {
    struct Place {
        size_t at, n;
        int32_t position;
    };
    // The roster has fixed places: nine pitchers, then two players for each of eight positions, 25
    // in all.
    const Place places[] = {{0, 9, POS_P},   {9, 2, POS_C},   {11, 2, POS_1B},
                            {13, 2, POS_2B}, {15, 2, POS_SS}, {17, 2, POS_3B},
                            {19, 2, POS_LF}, {21, 2, POS_CF}, {23, 2, POS_RF}};
    for (int32_t team : {30, 31}) {
        const auto ids = roster(team);
        for (const Place& p : places) {
            const auto expected = earliest(team, p.position, p.n);
            ASSERT_EQ(expected.size(), p.n) << team << " " << p.position;
            EXPECT_EQ(part(ids, p.at, p.n), expected) << team << " " << p.position;
        }
    }
}

TEST_F(AllStars, SavesLeadersAmongTheStrikeoutLeadersGiveNinePitchersByStrikeouts) {
    const auto pitchers = players(14, 29, true);
    ASSERT_GE(pitchers.size(), 12u);
    // Strikeouts 100, 99, ... for the first twelve, so the top nine are known; two of them
    // also lead in saves.
    struct Case {
        size_t closerA, closerB;
        bool redone;
    };
    // With closers 11 and 10, both outside the top seven, the last two pitching places go to them
    // in order of saves. If a closer is already among the first seven, all nine places go by
    // strikeouts instead, so nobody is picked twice.
    const Case cases[] = {{11, 10, false}, {11, 3, true}, {0, 1, true}};
    for (const Case& c : cases) {
        // All twelve lines are written again for each case, and the closers' saves go in
        // afterwards, so that this loop does not overwrite them.
        for (size_t i = 0; i < 12; ++i) pitch(pitchers[i], 30, 5, 100 - static_cast<int32_t>(i));
        pitch(pitchers[c.closerA], 30, 5, 100 - static_cast<int32_t>(c.closerA), 20);
        pitch(pitchers[c.closerB], 30, 5, 100 - static_cast<int32_t>(c.closerB), 10);
        const auto ids = roster(31);
        std::vector<int16_t> starters;
        for (size_t i = 0; i < 7; ++i) starters.push_back(id(pitchers[i]));
        EXPECT_EQ(part(ids, 0, 7), starters) << c.closerA << " " << c.closerB;
        if (c.redone) {
            EXPECT_EQ(part(ids, 7, 2), (std::vector<int16_t>{id(pitchers[7]), id(pitchers[8])}));
        } else {
            EXPECT_EQ(part(ids, 7, 2),
                      (std::vector<int16_t>{id(pitchers[c.closerA]), id(pitchers[c.closerB])}));
        }
    }
}

TEST_F(AllStars, APitcherWithoutOutsRanksLastInEarnedRunAverage) {
    const auto pitchers = players(0, 13, true);
    ASSERT_GE(pitchers.size(), 3u);
    pitch(pitchers[0], 0, 0);
    pitch(pitchers[1], 27, 9);
    pitch(pitchers[2], 27, 1);
    std::vector<int32_t> ranks(STATSCR_MAX_LIST, -1);
    STATSCR_RankLeague(ranks.data(), 33, 30);
    // The list starts at team 0, so a player's index is team times roster size plus slot.
    const auto rank = [&](Spot p) { return ranks[static_cast<size_t>(p.first * LEAGUE_ROSTER + p.second)]; };
    // A low average ranks first here: 1 x 27 / 27 = 1.00 comes before 9.00.
    EXPECT_EQ(rank(pitchers[2]), 0);
    EXPECT_EQ(rank(pitchers[1]), 1);
    for (const Spot& p : pitchers) {
        if (p != pitchers[1] && p != pitchers[2]) {
            EXPECT_GT(rank(p), rank(pitchers[1]));
        }
    }
    // Every pitcher without outs stands behind all who have them, the one of the list first.
    EXPECT_LT(rank(pitchers[0]), rank(pitchers.back()));
}

TEST_F(AllStars, APositionShortOfPlayersNeverRepeatsAnId) {
    // Leave the first league a single shortstop.
    const auto shortstops = earliest(30, POS_SS, 100);
    ASSERT_GE(shortstops.size(), 2u);
    for (size_t i = 1; i < shortstops.size(); ++i) {
        int32_t team = -1, slot = -1;
        LEAGUE_FindPlayer(shortstops[i], &team, &slot);
        // Stops the test before a failed lookup could be used as an index into the rosters.
        ASSERT_GE(team, 0);
        db().rosters[team][slot] = -1;
    }
    const auto ids = roster(30);
    // Place 15 is the first of the two shortstop places. The second must go to some other player,
    // neither a repeated id nor -1.
    EXPECT_EQ(ids[15], shortstops[0]);
    const std::set<int16_t> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), int16_t{-1}), 0);
}

}  // namespace
