/*
 * Tests the rules behind the results screen without running the screen itself: page order, points,
 * player scores, the rows of the boxes and where going forward leads. Pure functions are checked
 * against tables of input and expected output. The others read a finished match, so their tests
 * build a plain game, change a few tallies and write it into the match state before the call. Some
 * tests also change settings and the screen runner, which the fixture puts back afterwards.
 */
#include "game/screens/resultscr.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/frontend/fetable.h"
#include "game/league/reward.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/screens/playoff.h"
#include "tests/game/league/league_fixture.h"
#include "tests/support/finishedmatch.h"

namespace {

namespace fm = finishedmatch;

struct Results : SampleLeague {
    // Both copies are taken while the fixture is being built, before SetUp runs, so TearDown also
    // undoes what set-up changed in these two blocks.
    GameSettings savedSettings = SETTINGS_block;
    ScreenRunnerState savedRunner = SCREEN_runner;
    void SetUp() override {
        SampleLeague::SetUp();
        MATCH_BindState();
    }
    void TearDown() override {
        SETTINGS_block = savedSettings;
        SCREEN_runner = savedRunner;
        SampleLeague::TearDown();
    }
    // A plain game of `innings` between teams 3 (home) and 7, nobody scoring.
    static fm::Match plain(int32_t innings = 9, int32_t players = 12) {
        fm::Match m;
        m.innings = innings;
        m.home = fm::plain_side(3, players, innings);
        m.visitors = fm::plain_side(7, players, innings);
        return m;
    }
};

TEST(ResultsPages, ArrowsStepThroughThePagesOnOffer) {
    // Page 3 is on offer only with points. Going right from 2 then gives 3, and from 3 back to 0,
    // but going left from 0 gives 2 even then, so page 3 is entered only by stepping right.
    const struct {
        int32_t page, step;
        bool points;
        int32_t next;
    } cases[] = {
        {0, 1, false, 1},  {1, 1, false, 2}, {2, 1, false, 0},                    // exhibition: 0-1-2-0
        {0, 1, true, 1},   {2, 1, true, 3},  {3, 1, true, 0},                     // season with budgets
        {3, -1, true, 2},  {2, -1, true, 1}, {1, -1, true, 0}, {0, -1, true, 2},  // left
        {0, -1, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << " by " << c.step << (c.points ? " with points" : ""));
        EXPECT_EQ(RESULTSCR_StepPage(c.page, c.step, c.points), c.next);
    }
}

TEST(ResultsLineScore, LongGamesShowTheirLastNineInnings) {
    // The result is an index from 0: 12 innings give 12 - 9 = 3, so the fourth inning comes first.
    // It stops growing at 25 innings, which is why 30 still gives 16.
    const int32_t cases[][2] = {{1, 0}, {9, 0}, {10, 1}, {12, 3}, {25, 16}, {30, 16}};
    for (const auto& c : cases) EXPECT_EQ(RESULTSCR_FirstShownInning(c[0]), c[1]) << c[0] << " innings";
}

TEST(ResultsPoints, TalliesEarnTheirPoints) {
    // Up to three home runs earn 300 each, and four or more earn 1000 together. A grand slam earns
    // 400 and is first taken out of the home runs: 5 with one slam leave 4, so 1000 + 400 = 1400.
    // In the row with one of every other event the leading 5, 9 and 2 add nothing; seven events
    // and the win make up the 1900.
    const struct {
        const char* what;
        TeamTotals t;
        bool won;
        int32_t points;
    } cases[] = {
        {"nothing", {}, false, 0},
        {"a win", {}, true, 100},
        {"three home runs", {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}, false, 900},
        {"four home runs earn the flat sum", {0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}, false, 1000},
        {"six home runs too", {0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0}, false, 1000},
        {"a grand slam is not a home run again", {0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}, false, 400},
        {"grand slam and three others", {0, 0, 0, 4, 0, 0, 1, 0, 0, 0, 0, 0}, false, 1300},
        {"grand slam and four others", {0, 0, 0, 5, 0, 0, 1, 0, 0, 0, 0, 0}, false, 1400},
        {"one of every other event",
         {5, 9, 2, 0, 1, 1, 0, 1, 1, 1, 1, 1},
         true,
         500 + 300 + 300 + 200 + 200 + 200 + 100 + 100},
        {"counts multiply", {0, 0, 0, 0, 0, 2, 0, 0, 3, 0, 4, 5}, false, 600 + 600 + 800 + 500},
    };
    for (const auto& c : cases) EXPECT_EQ(RESULTSCR_GamePoints(c.t, c.won), c.points) << c.what;
}

TEST_F(Results, PlayerOfTheGameScoresAndTies) {
    struct Case {
        const char* what;
        void (*shape)(fm::Match&);
        int32_t side, slot;
    };
    const Case cases[] = {
        {"nobody scoring names the visitor's first slot", [](fm::Match&) {}, 1, 0},
        {"a tie goes to the first found, visitors first",
         [](fm::Match& m) {
             m.home.players[2].singles = 1;
             m.visitors.players[5].singles = 1;
             m.visitors.players[8].singles = 1;
         },
         1, 5},
        {"the winners' five count",
         [](fm::Match& m) {
             m.home.players[2].singles = 1;  // 3 + 1 + 5
             m.home.players[2].runs = 1;
             // This run makes the home side the winner. Its slot 2 gets 3 + 1 + 5 = 9 and passes
             // the visitor's 8; without the five it would stay at 4.
             m.home.inningRuns[0] = 1;
             m.visitors.players[4].doubles = 1;  // 4 + 2 + 2 = 8
             m.visitors.players[4].rbi = 1;
             m.visitors.players[4].stolen = 1;
         },
         0, 2},
        {"a batter who did not appear scores nothing",
         [](fm::Match& m) {
             m.visitors.players[6].homeRuns = 1;
             // The home run would beat the home player's single, so only this flag lets slot 7
             // win.
             m.visitors.players[6].appeared = false;
             m.home.players[7].singles = 1;
         },
         0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fm::Match m = plain();
        c.shape(m);
        fm::write(m);
        int32_t side = -1, slot = -1, position = -1;
        RESULTSCR_PickPlayerOfGame(&side, &slot, &position);
        EXPECT_EQ(side, c.side);
        EXPECT_EQ(slot, c.slot);
        // Slot 0 of a plain side holds the pitcher, at position 1; the other slots picked in these
        // cases are expected at position 2.
        EXPECT_EQ(position, c.side == 1 && c.slot == 0 ? 1 : 2);
    }
}

TEST_F(Results, CompleteGamesCountFromFiveInningsAndNoHittersMore) {
    // A complete game counts 10 from five innings on, and one without hits counts 30. Four innings
    // give nothing, and neither do 0 hits without a complete game. In the last row a win, a save
    // and 7 strikeouts make 17 together.
    const struct {
        int32_t innings, complete, hits, wins, saves, strikeouts, score;
    } cases[] = {
        {5, 1, 0, 0, 0, 0, 30}, {5, 1, 2, 0, 0, 0, 10}, {4, 1, 0, 0, 0, 0, 0},
        {9, 0, 0, 0, 0, 0, 0},  {9, 0, 3, 1, 1, 7, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.innings << " innings, complete " << c.complete << ", hits " << c.hits);
        fm::Match m = plain(c.innings);
        fm::Player& p = m.visitors.players[0];
        p.completeGames = c.complete;
        p.hitsAllowed = c.hits;
        p.wins = c.wins;
        p.saves = c.saves;
        p.strikeouts = c.strikeouts;
        fm::write(m);
        EXPECT_EQ(RESULTSCR_PlayerScore(1, 0), c.score);
    }
}

TEST_F(Results, BoxOrderIsBattingOrderThenSurnameWholeNameAndSlot) {
    fm::Match m = plain(9, 14);
    const char* names[14] = {"Al Zed",  "Bo Ash",   "Cy Moss", "Di Ash",  "Ed Roe",  "Flo Kay", "Gus Lee",
                             "Hal May", "Ivy Nash", "Jo Moss", "Kim Ash", "Al Moss", "Lou",     "Jo Moss"};
    for (int32_t k = 0; k < 14; ++k) m.home.players[k].name = names[k];
    // A reversed order, so the first nine entries can come only from it and not from slot numbers
    // or surnames.
    m.home.order = {8, 7, 6, 5, 4, 3, 2, 1, 0};
    fm::write(m);
    int32_t list[25];
    RESULTSCR_OrderBoxList(list, 0);
    // After the order the empty slots' names sort first, then Ash (Kim), Lou, Moss (Al, Jo in
    // slot 9, Jo in slot 13).
    const std::vector<int32_t> expected = {8,  7,  6,  5,  4,  3,  2,  1,  0,  14, 15, 16, 17,
                                           18, 19, 20, 21, 22, 23, 24, 10, 12, 11, 9,  13};
    EXPECT_EQ(std::vector<int32_t>(list, list + 25), expected);
}

TEST_F(Results, BattingBoxDropsPitchersUnderTheDesignatedHitterAndPitchingBoxListsWhoPitched) {
    fm::Match m = plain(9, 14);
    m.home.players[10].position = 1;  // a reliever who pitched
    m.home.players[10].pitched = 1;
    m.home.players[11].position = 1;  // one who did not
    m.home.players[12].appeared = false;
    fm::write(m);
    int32_t order[25], rows[25];
    RESULTSCR_OrderBoxList(order, 0);
    SETTINGS_block.dhRule[2] = 0;
    // Fourteen players less the one who did not appear make 13. With the rule on, the pitchers in
    // slots 0, 10 and 11 go too, which leaves 10.
    EXPECT_EQ(RESULTSCR_BattingRows(order, 0, rows), 13);
    SETTINGS_block.dhRule[2] = 1;
    EXPECT_EQ(RESULTSCR_BattingRows(order, 0, rows), 10);
    for (int32_t i = 0; i < 10; ++i) EXPECT_FALSE(rows[i] == 0 || rows[i] == 10 || rows[i] == 11) << rows[i];
    ASSERT_EQ(RESULTSCR_PitchingRows(order, 0, rows), 2);
    EXPECT_EQ(rows[0], 0);
    EXPECT_EQ(rows[1], 10);
}

TEST(ResultsBoxes, TenListedGiveTwoScrollPositions) {
    // Up to nine rows fit without scrolling and give 0. From ten on the result is rows - 8, so 10
    // gives 2 and 25 gives 17.
    const int32_t cases[][2] = {{0, 0}, {9, 0}, {10, 2}, {11, 3}, {25, 17}};
    for (const auto& c : cases) EXPECT_EQ(RESULTSCR_ScrollPositions(c[0]), c[1]) << c[0];
}

TEST_F(Results, TenPitchersUsedNeedTheScrollBar) {
    fm::Match m = plain(9, 14);
    for (int32_t k = 1; k < 10; ++k) {
        m.visitors.players[k].position = 1;
        m.visitors.players[k].pitched = 1;
    }
    fm::write(m);
    int32_t order[25], rows[25];
    RESULTSCR_OrderBoxList(order, 1);
    const int32_t n = RESULTSCR_PitchingRows(order, 1, rows);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(RESULTSCR_ScrollPositions(n), 2);
}

TEST(ResultsChallenge, NextTeamFollowsTheSpecialTeams) {
    const int32_t cases[][2] = {{31, -1}, {32, 33}, {35, 36}, {36, 37}, {37, -1}, {3, -1}};
    for (const auto& c : cases) EXPECT_EQ(RESULTSCR_NextChallengeTeam(c[0]), c[1]) << c[0];
}

TEST_F(Results, ForwardCarriesTheChallengeOnOrEndsIt) {
    struct Case {
        const char* what;
        int32_t home;
        int32_t homeRuns, visitorRuns;
        bool goesOn;
        int32_t unlocked;  // -1 none
    };
    // The visitors, team 5, are the challengers. Equal runs count as their win, as the 2 to 2 case
    // shows; the home side needs more runs to stop them.
    const Case cases[] = {
        {"a loss ends the chain", 36, 3, 2, false, -1},
        {"a win against 36 unlocks it and prepares 37", 36, 2, 2, true, 36},
        {"a win against 37 ends the chain", 37, 1, 4, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, or a team unlocked by an earlier one would still be available in
        // the loop at the end.
        SETTINGS_block.extraTeams = 0;
        fm::Match m = plain();
        m.home.team = c.home;
        m.visitors.team = 5;
        m.home.inningRuns[0] = c.homeRuns;
        m.visitors.inningRuns[0] = c.visitorRuns;
        fm::write(m);
        PlayoffState* state = PLAYOFF_State(PLAYOFF_Record());
        // The top bit stays set while the challenge goes on. The 5 below it must survive, so
        // ending the chain has to drop that one bit and nothing else.
        state->control = 1u << 31 | 5u;
        SETTINGS_block.statMode = 4;
        SETTINGS_block.gameMode = 8;
        SCREEN_StartFlowAt(FLOW_STATISTICSAFTERMATCH, 1);
        SCREEN_runner.nextScreen = 0;
        FE_SetSideTeam(0, c.home);
        RESULTSCR_Forward();
        if (c.goesOn) {
            EXPECT_EQ(SCREEN_runner.nextScreen, 2);
            EXPECT_EQ(FE_GetSideTeam(0), c.home + 1);
            EXPECT_EQ(SETTINGS_block.statMode, 4);
            EXPECT_NE(state->control & (1u << 31), 0u);
        } else {
            EXPECT_EQ(SCREEN_runner.nextScreen, SCREEN_MAINMENU);
            EXPECT_EQ(SETTINGS_block.statMode, 0);
            EXPECT_EQ(SETTINGS_block.gameMode, 0);
            EXPECT_EQ(SCREEN_runner.flow, FLOW_EXHIBITION);
            EXPECT_EQ(SCREEN_runner.position, 0);
            EXPECT_EQ(state->control, 5u);
        }
        for (int32_t team = 32; team <= 37; ++team)
            EXPECT_EQ(REWARD_IsTeamAvailable(team) != 0, team == c.unlocked) << team;
    }
}

TEST_F(Results, ForwardAtTheFlowsEndReturnsToTheMainMenu) {
    fm::write(plain());
    // Both modes start above 0 so that their return to 0 can be seen.
    SETTINGS_block.statMode = 1;
    SETTINGS_block.gameMode = 1;
    SCREEN_StartFlowAt(FLOW_EXHIBITION, 1);
    RESULTSCR_Forward();
    EXPECT_EQ(SCREEN_runner.nextScreen, SCREEN_MAINMENU);
    EXPECT_EQ(SETTINGS_block.statMode, 0);
    EXPECT_EQ(SETTINGS_block.gameMode, 0);
    EXPECT_EQ(SCREEN_runner.flow, FLOW_EXHIBITION);
    EXPECT_EQ(SCREEN_runner.position, 0);
}

}  // namespace
