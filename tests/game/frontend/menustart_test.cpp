/*
 * Calls the functions that start a mode from the menu directly, with arrays of option values in
 * place of the set-up overlays. Each test first puts stale or opposite values into the shared
 * settings, runner, season record or contest state, then makes the call and checks what was
 * overwritten and what was left alone. The results lie in globals, so the order matters: prepare,
 * start, then read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>

#include "game/frontend/fetable.h"
#include "game/frontend/mainmenu.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/screens/hrdsetup.h"
#include "game/shell/appmain.h"
#include "tests/game/league/league_fixture.h"
#include "tolm/cmn/maths.h"

namespace {

// The start functions write to the runner and to APP_FirstExhibition, so both are saved after the
// base set-up and put back before the base takes its league down.
struct MenuStart : SampleLeague {
    void SetUp() override {
        SampleLeague::SetUp();
        savedRunner = SCREEN_runner;
        savedFirst = APP_FirstExhibition;
    }
    void TearDown() override {
        SCREEN_runner = savedRunner;
        APP_FirstExhibition = savedFirst;
        SampleLeague::TearDown();
    }
    ScreenRunnerState savedRunner{};
    int32_t savedFirst = 0;
};

// Runs 300 seeds because a clash of two drawn teams would show up only now and then. Both teams
// must lie in 0..29 and the match must be in the home team's stadium.
TEST_F(MenuStart, QuickStartNeverGivesBothSidesOneTeam) {
    std::set<int32_t> homes;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        RAND_seed(seed);
        // Both values are set to the opposite of what is expected on every pass, so each call has
        // to write them again.
        SETTINGS_Get()->statMode = 1;
        SCREEN_runner.flowEnded = 0;
        MENU_QuickStart();
        const int32_t home = FE_GetSideTeam(0), away = FE_GetSideTeam(1);
        ASSERT_NE(home, away) << "seed " << seed;
        ASSERT_GE(home, 0);
        ASSERT_LT(home, 30);
        ASSERT_GE(away, 0);
        ASSERT_LT(away, 30);
        ASSERT_EQ(FE_GetMatchStadium(), home);
        ASSERT_EQ(SCREEN_runner.flowEnded, 1);
        ASSERT_EQ(SETTINGS_Get()->statMode, 0);
        homes.insert(home);
    }
    // A set keeps each team once, so a size above 1 means that at least two different home teams
    // came up.
    EXPECT_GT(homes.size(), 1u) << "the home team is drawn, not fixed";
}

TEST_F(MenuStart, QuickStartPutsOnePadOnTheHomeSide) {
    RAND_seed(7);
    // Side 1 is not an accepted result, so a pad that the quick start passes over fails the check
    // below. One pad must end on side 0 and the other seven on side 2.
    for (int32_t pad = 0; pad < 8; ++pad) FE_SetPadSide(pad, 1);
    MENU_QuickStart();
    int32_t home = 0;
    for (int32_t pad = 0; pad < 8; ++pad) {
        EXPECT_TRUE(FE_GetPadSide(pad) == 0 || FE_GetPadSide(pad) == 2) << pad;
        home += FE_GetPadSide(pad) == 0;
    }
    EXPECT_EQ(home, 1);
}

// On the first start the innings go from 2 to 4 and the wind from 0 to 1. On a later start both
// keep the values set here. The flag itself ends at 0 in both cases.
TEST_F(MenuStart, ExhibitionTakesTheMenuTeamsAndFirstStartValues) {
    struct Case {
        int32_t first;
        uint8_t innings;  // what the settings hold afterwards
        uint8_t wind;
    };
    const Case cases[] = {{1, 4, 1}, {0, 2, 0}};
    for (const Case& c : cases) {
        GameSettings* s = SETTINGS_Get();
        s->innings = 2;
        s->windOption = 0;
        // These three are non-zero beforehand because the exhibition must clear what another mode
        // left in them.
        s->statMode = 1;
        s->gameMode = 1;
        s->seasonSetup288 = 1;
        APP_FirstExhibition = c.first;
        MENU_StartExhibition();
        EXPECT_EQ(FE_GetSideTeam(0), 25) << c.first;
        EXPECT_EQ(FE_GetSideTeam(1), 11) << c.first;
        EXPECT_EQ(FE_GetMatchStadium(), 25) << c.first;
        EXPECT_EQ(s->statMode, 0);
        EXPECT_EQ(s->gameMode, 0);
        EXPECT_EQ(s->seasonSetup288, 0);
        EXPECT_EQ(SCREEN_runner.flow, FLOW_EXHIBITION);
        EXPECT_EQ(SCREEN_runner.position, 0);
        EXPECT_EQ(s->innings, c.innings) << c.first;
        EXPECT_EQ(s->windOption, c.wind) << c.first;
        EXPECT_EQ(APP_FirstExhibition, 0);
    }
}

TEST_F(MenuStart, SeasonKeepsItsChoicesWhereSavesAndScreensFindThem) {
    GameSettings* s = SETTINGS_Get();
    // Stale values: the record's day, the draft state and the errors option must go to 0, and the
    // wind option must go from 0 to 1.
    LEAGUE_GetSeasonRecord()[11600 + 2] = 9;
    s->draftState[0] = 3;
    s->windOption = 0;
    s->errorsOption = 1;
    // The checks below read the values back in this order. 3, 2, 4 and 7 occur once each, so a
    // mix-up between those places shows; the innings value 4 has to arrive in both the settings
    // and the runner.
    const int32_t options[7] = {3, 2, 1, 4, 1, 7, 1};
    MENU_StartSeason(options);
    EXPECT_EQ(LEAGUE_GetSeasonRecord()[11600 + 2], 0) << "the season starts on day 0";
    EXPECT_EQ(s->statMode, 1);
    EXPECT_EQ(s->gameMode, 1);
    EXPECT_EQ(SCREEN_runner.flow, FLOW_SEASON);
    EXPECT_EQ(SCREEN_runner.position, 0);
    EXPECT_EQ(SCREEN_runner.seasonOption1, 3);
    EXPECT_EQ(SCREEN_runner.seasonOption2, 2);
    EXPECT_EQ(s->difficultyLevel, 1);
    EXPECT_EQ(s->innings, 4);
    EXPECT_EQ(SCREEN_runner.seasonInnings, 4);
    EXPECT_EQ(s->seasonSetup288, 1);
    EXPECT_EQ(s->seasonSetup290, 7);
    EXPECT_EQ(SCREEN_runner.seasonOption7, 1);
    // The runner's words 11..14, as a save copies them.
    uint32_t words[31];
    // Copies the first 124 bytes of the runner, so this part depends on the layout of its fields.
    // Word 11 begins at byte 44. Moving one of these fields would change what a save holds even
    // though the named checks above still pass.
    std::memcpy(words, &SCREEN_runner, sizeof words);
    EXPECT_EQ(words[11], 3u);
    EXPECT_EQ(words[12], 2u);
    EXPECT_EQ(words[13], 4u);
    EXPECT_EQ(words[14], 1u);
    EXPECT_EQ(s->gameOptions[1], 1);
    EXPECT_EQ(s->windOption, 1);
    EXPECT_EQ(s->weatherChoice, 2);
    EXPECT_EQ(s->timeOfDayChoice, 0);
    EXPECT_EQ(s->gameOptions[0], 1);
    EXPECT_EQ(s->errorsOption, 0);
    EXPECT_EQ(s->draftState[0], 0);
}

TEST_F(MenuStart, PlayoffsFillTheFlagsWordAndClearTheSeasonStatistics) {
    // All bits are set first, so a start that merely added its fields to the old word would fail
    // the exact comparison below.
    SEASON_SetRecordWord(SEASON_FLAGS, 0xFFFFFFFFu);
    LEAGUE_GetBlock()->batting[3].w[0] = 7;
    GameSettings* s = SETTINGS_Get();
    s->gameOptions[0] = 0;
    s->errorsOption = 1;
    const int32_t options[3] = {2, 1, 3};
    MENU_StartPlayoffs(options);
    const uint32_t flags = SEASON_RecordWord(SEASON_FLAGS);
    // The record starts afresh: only the fields the start sets are non-zero.
    EXPECT_EQ(flags, (7u << 27) | (2u << 17) | (3u << 23));
    EXPECT_EQ(s->innings, 3);
    EXPECT_EQ(s->difficultyLevel, 1);
    EXPECT_EQ(s->gameMode, 2);
    EXPECT_EQ(s->statMode, 2);
    EXPECT_EQ(s->gameOptions[0], 1);
    EXPECT_EQ(s->errorsOption, 0);
    EXPECT_EQ(FE_GetSideTeam(0), 5);
    EXPECT_EQ(FE_GetSideTeam(1), 26);
    EXPECT_EQ(FE_GetMatchStadium(), 5);
    EXPECT_EQ(SCREEN_runner.flow, FLOW_PLAYOFFS);
    EXPECT_EQ(LEAGUE_GetBlock()->batting[3].w[0], 0);
}

// With kind 0, c1 picks the flow. For c1 = 0 it is the tournament, c4 becomes the kind and the
// state is 5. For c1 = 1 or 2 it is the contest, with kind 3 and state 4 or 6, and c4 does not
// show in the result. With kind 2, neither c1 nor c4 changes anything.
TEST_F(MenuStart, ContestKindAndTypeChooseTheFlow) {
    struct Case {
        uint8_t kind;
        int32_t c1, c4;
        int32_t flow, kindAfter, state;
    };
    const Case cases[] = {
        {0, 0, 0, FLOW_TOURNAMENT, 0, 5},
        {0, 0, 1, FLOW_TOURNAMENT, 1, 5},
        {0, 1, 0, FLOW_CONTEST, 3, 4},
        {0, 2, 1, FLOW_CONTEST, 3, 6},
        // The club button plays the tournament whatever the type says.
        {2, 1, 0, FLOW_TOURNAMENT, 2, 5},
        {2, 2, 1, FLOW_TOURNAMENT, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " c1 " << c.c1 << " c4 " << c.c4);
        GameSettings* s = SETTINGS_Get();
        s->contestState[0] = c.kind;
        s->gameOptions[0] = 0;
        s->pauseMenuState = 4;
        s->difficultyLevel = 2;
        // Stadium 1 is the mark for the last check: the contest flow leaves it alone and the
        // tournament replaces it with 33.
        FE_SetMatchStadium(1);
        // Leftovers of an earlier contest. The empty values differ by field: 0 for a team, -1 for
        // a score and 255 for a pad.
        HRD_setup.entrantTeams[5] = 7;
        HRD_setup.scores[5] = 12;
        HRD_setup.pads[1] = 2;
        // The second value ends up as the difficulty. The third, 3, is used twice, as the innings
        // and as the length.
        const int32_t options[4] = {c.c1, 1, 3, c.c4};
        MENU_StartContest(options);
        EXPECT_EQ(SCREEN_runner.flow, c.flow);
        EXPECT_EQ(SCREEN_runner.position, 0);
        EXPECT_EQ(s->contestState[0], c.kindAfter);
        EXPECT_EQ(s->contestState[1], c.state);
        EXPECT_EQ(HRD_state, c.state);
        EXPECT_EQ(HRD_setup.kind, c.kindAfter);
        EXPECT_EQ(HRD_setup.length, 3);
        EXPECT_EQ(HRD_setup.entrantTeams[5], 0);
        EXPECT_EQ(HRD_setup.scores[5], -1);
        EXPECT_EQ(HRD_setup.pads[1], 255);
        EXPECT_EQ(s->gameMode, 5);
        EXPECT_EQ(s->innings, 3);
        EXPECT_EQ(s->difficultyLevel, 1);
        EXPECT_EQ(s->pauseMenuState, 0);
        // Byte 230 is not the contest's to set (byte 31 follows the difficulty).
        EXPECT_EQ(s->gameOptions[0], 0);
        EXPECT_EQ(s->gameOptions[1], 1);
        EXPECT_EQ(s->weatherChoice, 2);
        EXPECT_EQ(FE_GetMatchStadium(), c.flow == FLOW_TOURNAMENT ? 33 : 1);
    }
}

// Damages one roster place, two entries of the free agent list and two statistics rows, then
// expects a single call to repair all of them and to clear the draft state.
TEST_F(MenuStart, ClearingFreeAgentsRestoresRostersAndEmptiesTheSeason) {
    LeagueBlock& b = db();
    b.freeAgentIds[0] = 12;
    b.freeAgentIds[749] = 500;
    // The id is kept before the place is emptied, because the reset must bring back this very
    // player and not just fill the gap.
    const int16_t first = b.rosters[3][0];
    b.rosters[3][0] = -1;
    b.batting[400].w[0] = 9;
    b.pitching[10].w[0] = 9;
    SETTINGS_Get()->draftState[0] = 1;
    SETTINGS_Get()->draftState[1] = 2;
    // Two created players: the reset lists them on the created players' team again.
    std::fill(std::begin(b.createdIds), std::end(b.createdIds), int16_t{-1});
    // The ids go down, 826 before 825, so the roster shows whether it follows the order of this
    // list or sorts the players.
    b.createdIds[0] = 826;
    b.createdIds[1] = 825;
    std::fill(std::begin(b.rosters[LEAGUE_CREATED_TEAM]), std::end(b.rosters[LEAGUE_CREATED_TEAM]),
              int16_t{-1});
    FE_ClearFreeAgents();
    EXPECT_EQ(b.rosters[LEAGUE_CREATED_TEAM][0], 826);
    EXPECT_EQ(b.rosters[LEAGUE_CREATED_TEAM][1], 825);
    EXPECT_EQ(b.rosters[LEAGUE_CREATED_TEAM][2], -1);
    // Goes through the whole list, not just the two entries filled above, and stops at the first
    // one that is not -1.
    for (int16_t id : b.freeAgentIds) ASSERT_EQ(id, -1);
    EXPECT_EQ(b.rosters[3][0], first);
    EXPECT_EQ(b.batting[400].w[0], 0);
    EXPECT_EQ(b.pitching[10].w[0], 0);
    EXPECT_EQ(SETTINGS_Get()->draftState[0], 0);
    EXPECT_EQ(SETTINGS_Get()->draftState[1], 0);
}

}  // namespace
