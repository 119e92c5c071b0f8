/*
 * Checks the tables behind the news screen: the invented all-star votes, the choice of candidates
 * for each position and the award races that follow the all-star game. NEWS_Refresh fills the
 * tables from the league and the calendar, and the tests read them through NEWS_Tables. The tables
 * remember the day they were drawn for and outlive a single test, so the fixture marks them dirty
 * before it sets the calendar.
 */
#include "game/screens/news.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "game/screens/statrank.h"
#include "tests/game/screens/leaders_fixture.h"
#include "tolm/cmn/maths.h"

namespace {

TEST(NewsVotes, CountsLieInTheDaysRangeInDescendingOrder) {
    struct Case {
        int32_t day, allStarDay;
    };
    // A fixed seed makes the random counts the same on each run.
    RAND_seed(7);
    for (const Case& c : {Case{1, 40}, Case{17, 40}, Case{40, 40}, Case{3, 1}, Case{90, 91}}) {
        // Each day has its own band of counts, one step wide. Day 17 of 40 lies from 16 to just
        // under 17 steps, a step being a fortieth of the pool. Days past the all-star day, such as
        // day 3 with all-star day 1, keep climbing by the same rule.
        const int32_t step = NEWS_VOTE_POOL / c.allStarDay, high = step * c.day;
        for (int round = 0; round < 20; ++round) {
            int32_t votes[NEWS_CANDIDATES];
            NEWS_InventVotes(votes, c.day, c.allStarDay);
            EXPECT_TRUE(std::is_sorted(votes, votes + NEWS_CANDIDATES, std::greater<>()));
            for (int32_t v : votes) {
                EXPECT_GE(v, high - step) << c.day;
                EXPECT_LT(v, high) << c.day;
            }
        }
    }
}

struct News : SeasonStats {
    void SetUp() override {
        SeasonStats::SetUp();
        NEWS_MarkDirty();
        SETTINGS_block.allStarGame = 0;
        calendar()[0] = 80;  // the all-star day is 40
        calendar()[1] = 160;
        setDay(10);
    }
    // The pointer leads into the league's own season record, so a write through it is what the
    // next refresh reads.
    uint8_t* calendar() { return db().season + SEASON_CALENDAR; }
    void setDay(int32_t day) { calendar()[2] = static_cast<uint8_t>(day); }
    // Flattens one league's votes over the positions, so that two draws can be compared as a
    // whole.
    static std::vector<int32_t> votes(int32_t league) {
        std::vector<int32_t> out;
        for (const auto& position : NEWS_Tables()->votes[league])
            for (const NewsEntry& e : position) out.push_back(e.votes);
        return out;
    }
    static int64_t total(const std::vector<int32_t>& v) {
        return std::accumulate(v.begin(), v.end(), int64_t{0});
    }
};

TEST_F(News, TheSameDayKeepsItsCountsAndALaterDayDrawsLargerOnes) {
    RAND_seed(99);
    NEWS_Refresh();
    EXPECT_EQ(NEWS_Tables()->day, 10);
    const auto first = votes(0), second = votes(1);
    // A second refresh on the same day must not draw again, or the counts would change each time
    // the screen is opened.
    NEWS_Refresh();
    EXPECT_EQ(votes(0), first);
    EXPECT_EQ(votes(1), second);
    setDay(11);
    NEWS_Refresh();
    const auto later = votes(0);
    EXPECT_NE(later, first);
    // Day 10 draws from 9 to under 10 steps and day 11 from 10 to under 11, so the later total is
    // larger whatever the random numbers are.
    EXPECT_GT(total(later), total(first));
    // A roster change (or a new season) has them drawn again on the same day.
    NEWS_MarkDirty();
    // Day -1 matches no calendar day, so the next refresh has to draw even though the day is still
    // 11.
    EXPECT_EQ(NEWS_Tables()->day, -1);
    NEWS_Refresh();
    EXPECT_NE(votes(0), later);
}

TEST_F(News, EachPositionListsItsLeadersOfItsColumn) {
    const auto batters = players(0, 13, false);
    // The fifth shortstop of the league leads in runs batted in (the shortstops' column).
    std::vector<Spot> ss;
    for (const Spot& p : batters)
        if (field(p.first, p.second, 10) == POS_SS) ss.push_back(p);
    ASSERT_GE(ss.size(), 6u);
    BattingStats b{};
    STATS_SetBattingRecordField(&b, 1, 100, 0);
    STATS_SetBattingRecordField(&b, 2, 30, 0);
    STATS_SetBattingRecordField(&b, 10, 50, 0);
    // The others have no runs batted in, so the fifth shortstop moves to the front and the tied
    // rest keeps team and slot order, which puts ss[0] second.
    TEAM_SetBattingStats(ss[4].first, ss[4].second, &b);
    NEWS_Refresh();
    const NewsEntry* entries = NEWS_Tables()->votes[0][POS_SS];
    EXPECT_EQ(std::make_pair(int32_t{entries[0].team}, int32_t{entries[0].slot}), ss[4]);
    EXPECT_EQ(std::make_pair(int32_t{entries[1].team}, int32_t{entries[1].slot}), ss[0]);
    for (int32_t position = 0; position < NEWS_POSITIONS; ++position)
        for (const NewsEntry& e : NEWS_Tables()->votes[0][position]) {
            ASSERT_GE(e.team, 0);
            EXPECT_LE(e.team, 13);
            EXPECT_EQ(field(e.team, e.slot, 10), position);
        }
}

TEST_F(News, AfterTheAllStarGameTheAwardRacesKeepTheFiveBestScores) {
    SETTINGS_block.allStarGame = 1;
    const auto batters = players(14, 29, false);
    // The three remainders vary the lines and let scores repeat. Batter 8, for example, gets 320
    // at-bats, 8 home runs and 90 singles.
    for (size_t i = 0; i < batters.size(); ++i)
        bat(batters[i], 300 + static_cast<int32_t>(i % 7) * 20, static_cast<int32_t>(i % 11),
            60 + static_cast<int32_t>(i % 5) * 10);
    NEWS_Refresh();
    // The expected race: scores above -1, descending, earlier players first among equals.
    std::vector<std::pair<int32_t, Spot>> scored;
    // The score function takes the slot before the team, the reverse of a Spot. Players whose
    // position is 0 are left out of the expected race.
    for (const Spot& p : players(14, 29, false))
        if (field(p.first, p.second, 10) != 0)
            scored.emplace_back(SEASON_BatterAwardScore(p.second, p.first), p);
    // The sort has to be stable: equal scores stay in team and slot order, and the race is
    // expected to keep them so.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    ASSERT_GE(scored.size(), 5u);
    // Were the fifth score not above -1, the race would have an empty place and the comparison
    // below would not hold.
    ASSERT_GT(scored[4].first, -1);
    const NewsEntry* race = NEWS_Tables()->awards[1][0];
    for (int32_t i = 0; i < NEWS_CANDIDATES; ++i) {
        EXPECT_EQ(std::make_pair(int32_t{race[i].team}, int32_t{race[i].slot}),
                  scored[static_cast<size_t>(i)].second)
            << i;
        if (i > 0) {
            EXPECT_GE(race[i - 1].votes, race[i].votes);
        }
    }
    // No pitcher has the innings for the pitchers' race: its places stay empty.
    for (const NewsEntry& e : NEWS_Tables()->awards[1][1]) {
        EXPECT_EQ(e.team, -1);
        EXPECT_EQ(e.votes, NEWS_NO_VOTES);
    }
}

TEST_F(News, TheAllStarDayIsHalfTheScheduleAndNeverZero) {
    // The half is rounded down, so 81 days give 40. Schedules of 0 and 1 day would give 0 and are
    // raised to 1, which matters because the step of the votes is the pool divided by this day.
    for (auto [days, expected] :
         {std::pair{0, 1}, std::pair{1, 1}, std::pair{2, 1}, std::pair{81, 40}, std::pair{180, 90}}) {
        calendar()[0] = static_cast<uint8_t>(days);
        EXPECT_EQ(NEWS_AllStarDay(), expected) << days;
    }
}

}  // namespace
