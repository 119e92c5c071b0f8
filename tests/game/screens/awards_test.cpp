// The awards screen's rules: the title arrows, the final series' figures and where FORWARD
// leads after a season and after the play-offs.
#include "game/screens/awards.h"

#include <gtest/gtest.h>

#include <string>

#include "game/frontend/fetable.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "tests/game/league/league_fixture.h"

namespace {

// With season 1 the arrows cycle through titles 2 to 5, so 5 plus 1 gives 2 and 2 minus 1 gives 5.
// With season 0 only 0 and 1 take part, and either direction swaps them.
TEST(AwardsTitles, ArrowsWrapWithinTheModesTitles) {
    struct Case {
        int32_t title, step, season, want;
    };
    const Case cases[] = {
        {2, -1, 1, 5}, {5, 1, 1, 2}, {3, 1, 1, 4},  {4, -1, 1, 3},
        {0, 1, 0, 1},  {1, 1, 0, 0}, {0, -1, 0, 1}, {1, -1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AWARDS_StepTitle(c.title, c.step, c.season), c.want) << c.title << " " << c.step;
    // Titles 4 and 5 share frame 2, so the frame can't be turned back into a title.
    const int32_t frames[6] = {0, 1, 3, 4, 2, 2};
    for (int32_t t = 0; t < 6; ++t) EXPECT_EQ(AWARDS_TrophyFrame(t), frames[t]);
}

// Packs the counts into the words at the bit positions the figures are read from. Nothing is
// masked, so a count too wide for its field would spill into the next one: at-bats have 8 bits,
// hits 7, home runs 6 and runs batted in 8, which fills bits 0 to 28 of word 1. The bits above
// them are set on purpose.
PlayoffPlayerLine line(uint32_t atBats, uint32_t hits, uint32_t homeRuns, uint32_t rbi, uint32_t steals,
                       uint32_t outs, uint32_t wins, uint32_t losses, uint32_t strikeouts, uint32_t earned) {
    PlayoffPlayerLine l{};
    l.w[1] = atBats | hits << 8 | homeRuns << 15 | rbi << 21 | 7u << 29;  // kept bits must not leak in
    l.w[2] = steals | outs << 6 | wins << 13 | losses << 16 | strikeouts << 22 | 5u << 29;
    l.w[3] = earned | 0xFFu << 7;
    return l;
}

TEST(AwardsFigures, SeriesLinesOfPitchersAndBatters) {
    struct Case {
        PlayoffPlayerLine l;
        int32_t pitcher;
        std::string want[6];
    };
    // Pitchers show wins, losses, earned run average, innings, strikeouts and earned runs; batters
    // show average, home runs, runs batted in, hits, steals and at-bats. The earned run average is
    // earned runs times 27 over outs, so 1 run in 2 outs gives 13.50. With no outs the divisor
    // acts as 1: 2 runs give 54.00. Innings carry leftover outs after the point, so 127 outs are
    // 42.1. A perfect batter reads 1.00, with two decimals instead of three, and no at-bats give
    // .000 without a division by zero.
    const Case cases[] = {
        {line(0, 0, 0, 0, 0, 27, 2, 1, 12, 3), 1, {"2", "1", "3.00", "9.0", "12", "3"}},
        {line(0, 0, 0, 0, 0, 0, 0, 1, 0, 2), 1, {"0", "1", "54.00", "0.0", "0", "2"}},
        {line(0, 0, 0, 0, 0, 2, 0, 0, 1, 1), 1, {"0", "0", "13.50", "0.2", "1", "1"}},
        {line(0, 0, 0, 0, 0, 127, 7, 7, 127, 127), 1, {"7", "7", "27.00", "42.1", "127", "127"}},
        {line(12, 4, 2, 5, 1, 0, 0, 0, 0, 0), 0, {".333", "2", "5", "4", "1", "12"}},
        {line(3, 3, 1, 1, 0, 0, 0, 0, 0, 0), 0, {"1.00", "1", "1", "3", "0", "3"}},
        {line(0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0, {".000", "0", "0", "0", "0", "0"}},
        {line(255, 127, 63, 255, 63, 0, 0, 0, 0, 0), 0, {".498", "63", "255", "127", "63", "255"}},
    };
    for (const Case& c : cases) {
        AwardsFigures f{};
        AWARDS_SeriesFigures(c.l, c.pitcher, &f);
        for (int32_t k = 0; k < AWARDS_FIGURES; ++k) EXPECT_EQ(f.values[k], c.want[k]) << "figure " << k;
        // The first label tells which of the two figure sets was chosen, even where the values
        // would look alike.
        EXPECT_EQ(f.labels[0], c.pitcher ? 69 : 43);
    }
}

// Forwarding rewrites the global runner and settings, so both are copied after the base set-up and
// put back before the base tear-down. Tests can then change them freely without affecting one
// another.
struct AwardsForward : SampleLeague {
    ScreenRunnerState runner{};
    GameSettings settings{};
    void SetUp() override {
        SampleLeague::SetUp();
        runner = SCREEN_runner;
        settings = *SETTINGS_Get();
        // Side 2 means the pad plays for neither team, so each test starts with nobody at the
        // controls.
        for (int32_t pad = 0; pad < 8; ++pad) FE_SetPadSide(pad, 2);
    }
    void TearDown() override {
        SCREEN_runner = runner;
        *SETTINGS_Get() = settings;
        SampleLeague::TearDown();
    }
    static PlayoffState* state() { return PLAYOFF_State(PLAYOFF_Record()); }
    // A finished play-off: the champion, who plays it, how the final was played.
    static void finished(int32_t champion, bool afterSeason, bool userChampion, bool otherUser, bool cpuFinal,
                         int32_t padSide) {
        PlayoffState* s = state();
        s->champion = static_cast<int8_t>(champion);
        s->control = afterSeason ? PLAYOFF_CTRL_AFTER_SEASON : 0;
        // One test calls this several times on the same record, so flags from the previous case
        // must go before the new ones are set.
        for (int8_t& flag : s->userFlags) flag = 0;
        s->userFlags[champion] = userChampion ? 1 : 0;
        // The other user club is the champion's neighbour, wrapping from 29 to 0; for champion 12
        // it is club 13.
        if (otherUser) s->userFlags[(champion + 1) % 30] = 1;
        s->cpuOnlyFinal = cpuFinal ? 1 : 0;
        // The champion sits on side 0, so a pad on side 0 plays for the champion.
        FE_SetSideTeam(0, champion);
        FE_SetSideTeam(1, (champion + 7) % 30);
        for (int32_t pad = 0; pad < 8; ++pad) FE_SetPadSide(pad, pad == 0 ? padSide : 2);
    }
};

// Forwarding with argument 1 turns a finished season into play-offs: the mode goes from 1 to 2 and
// the flow moves to position 3 of the season's end.
TEST_F(AwardsForward, AfterTheSeasonThePlayoffsStart) {
    SETTINGS_Get()->statMode = 1;
    SCREEN_SetFlow(FLOW_SEASON);
    EXPECT_EQ(AWARDS_IsSeasonMode(), 1);
    EXPECT_EQ(AWARDS_Forward(1), AWARDS_TO_PLAYOFFS);
    EXPECT_EQ(SCREEN_runner.flow, FLOW_SEASONEND);
    EXPECT_EQ(SCREEN_runner.position, 3);
    EXPECT_EQ(SCREEN_runner.nextScreen, SCREEN_PLAYOFFHUB);
    EXPECT_EQ(SETTINGS_Get()->statMode, 2);
    EXPECT_EQ(SETTINGS_Get()->gameMode, 2);
    // This bit matters later: when the play-offs end, it separates a return to season play from a
    // return to the main menu.
    EXPECT_NE(state()->control & PLAYOFF_CTRL_AFTER_SEASON, 0u);
}

// The challenge needs everything at once: play-offs after a season, a user champion, a final not
// left to the computer and a pad on the champion's side. If one of the last three fails, a new
// season starts as long as some club has a user. Without a user club, or without a season before,
// the way leads to the main menu.
TEST_F(AwardsForward, AfterThePlayoffsByWhoWonAndHowTheFinalWasPlayed) {
    struct Case {
        const char* what;
        bool afterSeason, userChampion, otherUser, cpuFinal;
        int32_t padSide, want;
    };
    const Case cases[] = {
        {"a user champion after a season", true, true, false, false, 0, AWARDS_TO_CHALLENGE},
        {"his final left to the computer", true, true, false, true, 0, AWARDS_TO_NEW_SEASON},
        {"his side played by nobody", true, true, false, false, 2, AWARDS_TO_NEW_SEASON},
        {"a computer champion, user clubs", true, false, true, false, 0, AWARDS_TO_NEW_SEASON},
        {"a computer champion, no user club", true, false, false, false, 0, AWARDS_TO_MAIN_MENU},
        {"play-offs on their own", false, true, false, false, 0, AWARDS_TO_MAIN_MENU},
    };
    for (const Case& c : cases) {
        // Forwarding changes the flow, so each case has to enter it again.
        SCREEN_SetFlow(FLOW_PLAYOFFSRESUMED);
        finished(12, c.afterSeason, c.userChampion, c.otherUser, c.cpuFinal, c.padSide);
        EXPECT_EQ(AWARDS_IsSeasonMode(), 0);
        // A wrong destination ends the test here, because the checks below are picked by the
        // expected destination and would only add noise.
        ASSERT_EQ(AWARDS_Forward(0), c.want) << c.what;
        const GameSettings& s = *SETTINGS_Get();
        switch (c.want) {
        case AWARDS_TO_CHALLENGE:
            EXPECT_EQ(s.statMode, 4);
            EXPECT_EQ(s.gameMode, 8);
            EXPECT_EQ(FE_GetSideTeam(0), 32);
            // The champion moves from side 0 to side 1, and team 32 takes side 0.
            EXPECT_EQ(FE_GetSideTeam(1), 12);
            EXPECT_EQ(SCREEN_runner.flow, FLOW_STATISTICS);
            EXPECT_EQ(SCREEN_runner.position, 1);
            EXPECT_EQ(SCREEN_runner.nextScreen, SCREEN_PICKTEAM);
            break;
        case AWARDS_TO_NEW_SEASON:
            EXPECT_EQ(s.statMode, 1) << c.what;
            EXPECT_EQ(s.gameMode, 1);
            // Both sides get the champion, 12, even in the case where the user's club is 13.
            EXPECT_EQ(FE_GetSideTeam(0), 12);
            EXPECT_EQ(FE_GetSideTeam(1), 12);
            EXPECT_EQ(SCREEN_runner.flow, FLOW_SEASON);
            EXPECT_EQ(SCREEN_runner.position, 0);
            EXPECT_EQ(SCREEN_runner.nextScreen, SCREEN_TRADES);
            break;
        default:
            EXPECT_EQ(s.statMode, 0) << c.what;
            EXPECT_EQ(s.gameMode, 0);
            // The main menu gets the fixed pair 25 and 11, whoever won.
            EXPECT_EQ(FE_GetSideTeam(0), 25);
            EXPECT_EQ(FE_GetSideTeam(1), 11);
            EXPECT_EQ(SCREEN_runner.flow, FLOW_EXHIBITION);
            EXPECT_EQ(SCREEN_runner.nextScreen, SCREEN_MAINMENU);
        }
    }
}

TEST_F(AwardsForward, TheChampionsPageClosesThePlayoffs) {
    // Round 2 and day 5 are packed beside the after-season bit, so a write of the whole word
    // instead of the round alone would show up below.
    state()->control = PLAYOFF_CTRL_AFTER_SEASON | 2u << 11 | 5u << 3;
    AWARDS_MarkPlayoffsOver();
    EXPECT_EQ(PLAYOFF_Round(PLAYOFF_Record()), 3);
    EXPECT_EQ(PLAYOFF_Day(PLAYOFF_Record()), 5) << "the other fields stay";
    EXPECT_NE(state()->control & PLAYOFF_CTRL_AFTER_SEASON, 0u);
}

TEST_F(AwardsForward, SeasonWinnersAreTheLeaguesBestPlayers) {
    for (int32_t title = 2; title <= 5; ++title) {
        // Starting at -1 makes an output that was never filled in fail the checks.
        int32_t team = -1, slot = -1;
        AWARDS_SeasonWinner(title, &team, &slot);
        // Even titles belong to the first league, clubs 0 to 13, and odd ones to the second, clubs
        // 14 to 29.
        const int32_t league = title == 2 || title == 4 ? 0 : 1;
        EXPECT_GE(team, league == 0 ? 0 : 14) << title;
        EXPECT_LE(team, league == 0 ? 13 : 29) << title;
        EXPECT_GE(PLAYER_GetIdAt(team, slot), 0);
    }
}

}  // namespace
