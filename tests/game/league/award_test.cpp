/*
 * Checks the award scores of batters and pitchers and the search for the best of each in a league.
 * The fixture clears the season record and sets a season of 30 games and 9 innings, from which the
 * playing minimums follow. A test then writes a player's stats into a roster slot and asks for
 * that slot's score, where -1 means not eligible. Season and stats must both be in place before a
 * score is asked for.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/league/season.h"
#include "tests/game/league/league_fixture.h"

namespace {

struct Awards : SampleLeague {
    void SetUp() override {
        SampleLeague::SetUp();
        std::memset(LEAGUE_GetSeasonRecord(), 0, LEAGUE_SEASON_RECORD_SIZE);
        season(30, 9);
    }
    // The game count is stored in one byte, so it must stay below 256. The innings go in from bit
    // 13 up, and the rest of the options word is written as zero.
    void season(int32_t games, int32_t innings) {
        LEAGUE_GetSeasonRecord()[SEASON_CALENDAR + 1] = static_cast<uint8_t>(games);
        SEASON_SetRecordWord(SEASON_OPTIONS, static_cast<uint32_t>(innings) << 13);
    }
    // Starts from a zeroed record and replaces the slot's stats whole, so fields not listed are 0
    // and nothing carries over from an earlier case.
    void batting(int32_t team, int32_t slot, std::initializer_list<std::pair<int32_t, int32_t>> fields) {
        BattingStats b{};
        for (auto [f, v] : fields) STATS_SetBattingRecordField(&b, f, static_cast<uint32_t>(v), 0);
        TEAM_SetBattingStats(team, slot, &b);
    }
    void pitching(int32_t team, int32_t slot,
                  std::initializer_list<std::tuple<int32_t, int32_t, uint32_t>> fields) {
        PitchingStats p{};
        for (auto [f, v, split] : fields)
            STATS_SetPitchingRecordField(&p, f, static_cast<uint32_t>(v), split);
        TEAM_SetPitchingStats(team, slot, &p);
    }
    int32_t pitcher_slot(int32_t team) {
        for (int32_t s = 0; s < 25; ++s)
            if (field(team, s, 10) == 1) return s;
        return -1;
    }
    // Empty roster places have a negative id and are passed over. Like pitcher_slot, it gives the
    // first match, or -1 if there is none.
    int32_t batter_slot(int32_t team) {
        for (int32_t s = 0; s < 25; ++s)
            if (PLAYER_GetIdAt(team, s) >= 0 && field(team, s, 10) != 1) return s;
        return -1;
    }
};

TEST_F(Awards, BatterNeedsTheMinimumAtBats) {
    const int32_t slot = batter_slot(3);
    struct Case {
        int32_t games, innings, minimum;
    };
    // 31, 10 or 20 tenths of an at-bat a scheduled game; 7 innings need 2.0.
    for (const Case c : {Case{30, 9, 93}, Case{30, 1, 30}, Case{30, 3, 30}, Case{30, 7, 60}, Case{15, 5, 30},
                         Case{162, 9, 502}}) {
        season(c.games, c.innings);
        batting(3, slot, {{1, c.minimum}});
        // Exactly the minimum is enough and scores 0, since at-bats alone earn no points; one
        // fewer gives -1. The fraction is dropped: 162 games x 3.1 is 502.2, so 502 will do.
        EXPECT_EQ(SEASON_BatterAwardScore(slot, 3), 0) << c.innings;
        batting(3, slot, {{1, c.minimum - 1}});
        EXPECT_EQ(SEASON_BatterAwardScore(slot, 3), -1) << c.innings;
    }
}

TEST_F(Awards, BatterPointsFollowTheirSteps) {
    const int32_t slot = batter_slot(3);
    struct Case {
        int32_t homeRuns, runsBattedIn, hits, atBats, runs, stolen;
        int32_t points;
    };
    // With 1000 at-bats the hits are the average in thousandths: 300 hits earn 50 points and 325
    // earn 87. The rows sit on both sides of a change of rate, as with 99 and 100 runs batted in.
    const Case cases[] = {
        {40, 0, 0, 1000, 0, 0, 10},   {41, 0, 0, 1000, 0, 0, 11},   {61, 0, 0, 1000, 0, 0, 50},
        {30, 0, 0, 1000, 0, 0, 0},    {55, 0, 0, 1000, 0, 0, 35},   {0, 99, 0, 1000, 0, 0, 99},
        {0, 100, 0, 1000, 0, 0, 100}, {0, 139, 0, 1000, 0, 0, 159}, {0, 140, 0, 1000, 0, 0, 161},
        {0, 0, 250, 1000, 0, 0, 0},   {0, 0, 300, 1000, 0, 0, 50},  {0, 0, 325, 1000, 0, 0, 87},
        {0, 0, 400, 1000, 7, 9, 254},
    };
    for (const Case& c : cases) {
        // Hits are singles here; home runs count as hits too, so they come out of the singles.
        batting(3, slot,
                {{1, c.atBats},
                 {2, c.hits},
                 {5, c.homeRuns},
                 {10, c.runsBattedIn},
                 {11, c.runs},
                 {12, c.stolen}});
        const int32_t homeRunAverage = c.homeRuns * 1000 / c.atBats;
        // Home runs raise the average as well. Up to 250 thousandths it earns nothing, so the home
        // run rows measure home run points alone.
        ASSERT_LE(homeRunAverage, 250);
        EXPECT_EQ(SEASON_BatterAwardScore(slot, 3), c.points)
            << c.homeRuns << " " << c.runsBattedIn << " " << c.hits;
    }
}

TEST_F(Awards, PitcherScore) {
    const int32_t slot = pitcher_slot(2);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(SEASON_PitcherAwardScore(batter_slot(2), 2), -1) << "not a pitcher";
    // 30 games of 9 innings need 90 outs.
    pitching(2, slot, {{48, 89, 9}});
    EXPECT_EQ(SEASON_PitcherAwardScore(slot, 2), -1);
    pitching(2, slot, {{48, 90, 9}});
    EXPECT_EQ(SEASON_PitcherAwardScore(slot, 2), 3500 + 30) << "no decisions: no winning points";
    season(30, 7);  // 7 innings: outs x 9 / 21
    // The minimum scales with the game length: 70 x 9 / 21 is 30, one for each scheduled game. The
    // points use the plain outs, and 70 / 3 gives 23.
    pitching(2, slot, {{48, 70, 9}});
    EXPECT_EQ(SEASON_PitcherAwardScore(slot, 2), 3500 + 23);
    season(30, 0);  // 0 counts as 9
    pitching(2, slot, {{48, 89, 9}});
    EXPECT_EQ(SEASON_PitcherAwardScore(slot, 2), -1);

    struct Case {
        int32_t wins, losses, saves, strikeouts, earnedRuns, shutouts, complete;
        int32_t points;  // with 270 outs
    };
    // The sums list wins or saves or strikeouts, then the winning share in thousandths, the run
    // points and a third of the outs. For 17-3 that is 18, 17 / 20 = 850, 3500 and 270 / 3 = 90.
    const Case cases[] = {
        {3, 1, 0, 0, 0, 0, 0, 3 + 750 + 3500 + 90},   {20, 0, 0, 0, 0, 0, 0, 31 + 1000 + 3500 + 90},
        {17, 3, 0, 0, 0, 0, 0, 18 + 850 + 3500 + 90}, {0, 0, 25, 0, 0, 0, 0, 26 + 3500 + 90},
        {0, 0, 45, 0, 0, 0, 0, 80 + 3500 + 90},       {0, 0, 0, 220, 0, 0, 0, 265 + 3500 + 90},
        {0, 0, 0, 301, 0, 2, 3, 480 + 5 + 3500 + 90},
    };
    season(30, 9);
    for (const Case& c : cases) {
        pitching(2, slot,
                 {{48, 270, 9},
                  {41, c.wins, 9},
                  {42, c.losses, 9},
                  {43, c.saves, 9},
                  {14, c.strikeouts, 15},
                  {49, c.earnedRuns, 9},
                  {47, c.shutouts, 9},
                  {46, c.complete, 9}});
        EXPECT_EQ(SEASON_PitcherAwardScore(slot, 2), c.points)
            << c.wins << " " << c.saves << " " << c.strikeouts << " " << c.earnedRuns;
    }
    // Run points from earned runs a hundred outs, with the 90 outs of the minimum.
    const int32_t runs[][2] = {{0, 3500}, {179, 1520}, {225, 350}, {360, 100}, {500, 0}};
    for (const auto& r : runs) {
        pitching(2, slot, {{48, 90, 9}, {49, r[0], 9}});
        EXPECT_EQ(SEASON_PitcherAwardScore(slot, 2), r[1] + 30) << r[0];
    }
}

TEST_F(Awards, BestOfALeague) {
    // Clears the batting of every slot first, so that stats from the sample league cannot beat the
    // ones set below.
    for (int32_t t = 0; t < 30; ++t)
        for (int32_t s = 0; s < 25; ++s) batting(t, s, {});
    const int32_t a = batter_slot(5), b = batter_slot(20);
    batting(5, a, {{1, 500}, {5, 41}});
    batting(9, batter_slot(9), {{1, 500}, {5, 41}});  // tied later: the first found keeps it
    batting(20, b, {{1, 500}, {11, 3}});
    int32_t team = -1, slot = -1;
    SEASON_FindBestBatter(0, &team, &slot);
    EXPECT_EQ(team, 5);
    EXPECT_EQ(slot, a);
    SEASON_FindBestBatter(1, &team, &slot);
    EXPECT_EQ(team, 20);
    EXPECT_EQ(slot, b);
    // With no winner for 2, the search writes 0 and 0 over the values left by the call before.
    SEASON_FindBestBatter(2, &team, &slot);
    EXPECT_EQ(team, 0);
    EXPECT_EQ(slot, 0);
    const int32_t p = pitcher_slot(16);
    pitching(16, p, {{48, 300, 9}});
    SEASON_FindBestPitcher(1, &team, &slot);
    EXPECT_EQ(team, 16);
    EXPECT_EQ(slot, p);
}

}  // namespace
