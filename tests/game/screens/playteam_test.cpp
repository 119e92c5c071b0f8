/*
 * Drives the play-off team-pick screen as a player would and checks what it shows, what is heard
 * and what it writes into the play-off record. A test queues clicks, holds and checks on the
 * driver, and run() then starts the screen and works through them in order, so a queued check sees
 * the screen as it stands at that point. Checks placed after run() look at the record, the saved
 * mark and the next screen. Two tests call the stepping and panel-position functions directly,
 * without the driver.
 */
#include "game/screens/playteam.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/frontend/felayout.h"
#include "game/frontend/fewidget.h"
#include "game/league/saveflags.h"
#include "game/league/settings.h"
#include "game/frontend/feinput.h"
#include "game/screens/playoff.h"
#include "game/screens/teamrank.h"
#include "game/shell/lang.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/screendriver.h"

namespace {

constexpr int kChange = 1006, kButton = 1007, kCancel = 1008, kPanel = 1014;

FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
// A name that is not in the layout counts as not visible, so the flags are never read through a
// null pointer.
bool visible(const char* name) {
    return named(name) != nullptr && (named(name)->flags & FEFLAG_VISIBLE) != 0;
}

// The rating panel opens for a name held this long with the right button.
constexpr int kRightButton = 3, kLongHold = 25;

// Whether the element shows the team's name.
bool names_team(const char* element, int team) {
    return named(element) != nullptr && named(element)->text == LANG_FrontEndTexts[LANG_TeamNameTextId(team)];
}

// The rating panel shows the team: its name, and each bar a tenth of its rank among the 37.
void expect_panel_shows(int team) {
    EXPECT_TRUE(names_team("TEAMNAME", team)) << team;
    TeamRankTable ranks;
    FE_RankTeams(&ranks, 1);
    // Multiplying before dividing keeps the tenths: rank 20 gives 20 * 10 / 37 = 5, while 20 / 37
    // on its own would already be 0.
    const std::pair<const char*, int> bars[] = {
        {"OVERALLRANKL", RANK_OVERALL}, {"POWERRANKL", RANK_POWER},     {"FIELDINGRANKL", RANK_FIELDING},
        {"RUNNINGRANKL", RANK_RUNNING}, {"BATTINGRANKL", RANK_BATTING}, {"PITCHINGRANKL", RANK_PITCHING}};
    for (const auto& [bar, category] : bars)
        EXPECT_EQ(named(bar)->state, ranks.rank[team][category] * 10 / RANK_ALL_TEAMS) << bar << " " << team;
}

// Each test starts with an empty bracket, nothing left to save and the main menu as the screen
// before. state() and seeds() read the record that the screen writes to.
class TeamPick : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        PLAYOFF_ResetSeasonRecord(PLAYOFF_Record());
        // Comes after the reset and before the screen runs, so an unsaved mark found later was
        // left by the screen.
        SAVE_MarkSaved();
        SCREEN_StartFlowAt(FLOW_PLAYOFFS, 1);
        // The screen behaves by where the player came from: from the main menu it offers the
        // default field, while from SCREEN_TEAMSTATS, as in the last test, it reads the stored
        // bracket back.
        SCREEN_runner.lastScreen = SCREEN_MAINMENU;
    }
    void TearDown() override {
        SAVE_MarkSaved();
        LeagueScreens::TearDown();
    }
    const PlayoffState* state() const { return PLAYOFF_State(PLAYOFF_Record()); }
    std::vector<int> seeds() const { return std::vector<int>(state()->seeds, state()->seeds + 8); }
    screendriver::Driver driver;
};

TEST_F(TeamPick, NewPlayoffsStartFromTheDefaultFieldAndForwardWritesTheBracket) {
    driver.then([] {
        // The list of names ends with a null, and each name before it must have found its element
        // in the layout.
        for (int32_t slot = 0; PLAYOFF_TeamPickSlotName(slot) != nullptr; ++slot)
            EXPECT_NE(FE_GetElement(slot), nullptr) << PLAYOFF_TeamPickSlotName(slot);
        for (const char* name : {"CPUICON1", "CPUTXT8"}) EXPECT_TRUE(visible(name)) << name;
        for (const char* name : {"USERICON1", "USERTXT8"}) EXPECT_FALSE(visible(name)) << name;
    });
    driver.click("CPUICON2");  // team 5 is the user's
    driver.then([] {
        EXPECT_TRUE(visible("USERICON2"));
        EXPECT_FALSE(visible("CPUICON2"));
    });
    driver.click("FORWARD");
    driver.run(PLAYOFF_TeamPickScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_PLAYOFFHUB);
    EXPECT_TRUE(driver.heard(kPanel));
    EXPECT_TRUE(driver.heard(kButton));
    EXPECT_EQ(seeds(), (std::vector<int>{10, 5, 3, 11, 21, 25, 28, 14}));
    // Flags are kept by team number, not by position: 1 for a user, 0 for the computer and -1 for
    // a team outside the field, such as team 0.
    for (int team : {10, 3, 11, 21, 25, 28, 14}) EXPECT_EQ(state()->userFlags[team], 0) << team;
    EXPECT_EQ(state()->userFlags[5], 1);
    EXPECT_EQ(state()->userFlags[0], -1);
    // Preset 3: five slots a series; series 0 (10 at 5) is the user's.
    EXPECT_EQ(PLAYOFF_GameTeamA(state()->games[4].word0), 5);
    EXPECT_EQ(PLAYOFF_GameTeamB(state()->games[4].word0), 10);
    EXPECT_EQ(state()->games[4].word0 & PLAYOFF_GAME_CPU, 0u);
    EXPECT_NE(state()->games[5].word0 & PLAYOFF_GAME_CPU, 0u);
    // Slot 20 is the first of the second round, whose teams are not known yet.
    EXPECT_EQ(PLAYOFF_GameTeamA(state()->games[20].word0), PLAYOFF_UNKNOWN_TEAM);
    EXPECT_FALSE(SAVE_IsSaved());
}

// The first four positions take teams 0 to 13 and the last four take 14 to 29. An arrow passes
// over teams already placed in another position.
TEST_F(TeamPick, ArrowsSkipTeamsOfTheSameHalf) {
    driver.click("TEAMRIGHT1");  // 10 -> 11 is placed at position 4, so 12
    driver.click("TEAMLEFT3");   // 3 -> 2
    driver.click("TEAMRIGHT8");  // 14 -> 15
    driver.click("TEAMLEFT6");   // 25 -> 24
    driver.click("FORWARD");
    driver.run(PLAYOFF_TeamPickScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_TRUE(driver.heard(kChange));
    EXPECT_EQ(seeds(), (std::vector<int>{12, 5, 2, 11, 21, 24, 28, 15}));
}

// Changes stay within the screen until FORWARD. Team 12, which the arrow brought into the first
// position, gets no flag, the seeds stay empty and there is nothing to save.
TEST_F(TeamPick, BackWritesNothing) {
    driver.click("TEAMRIGHT1");
    driver.click("CPUICON1");
    driver.click("BACK");
    driver.run(PLAYOFF_TeamPickScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
    EXPECT_EQ(seeds(), std::vector<int>(8, -1));
    EXPECT_EQ(state()->userFlags[12], -1);
    EXPECT_TRUE(SAVE_IsSaved());
}

TEST_F(TeamPick, EnteringForgetsThePurchasesOfEarlierPlayoffs) {
    SETTINGS_Get()->storeLegendsBought = 0x5;
    SETTINGS_Get()->storeStadiumsBought = 0x3;
    // Checked while the screen is still up, so the purchases must be cleared on entry and not on
    // the way out.
    driver.then([] {
        EXPECT_EQ(SETTINGS_Get()->storeLegendsBought, 0u);
        EXPECT_EQ(SETTINGS_Get()->storeStadiumsBought, 0u);
    });
    driver.click("BACK");
    driver.run(PLAYOFF_TeamPickScreen);
    EXPECT_TRUE(driver.done());
}

TEST_F(TeamPick, StepSkipsPlacedTeamsAndWrapsWithinTheLeague) {
    struct Case {
        int8_t teams[8];
        int32_t position, direction, expected;
    };
    // In the first case 13 is taken, the step after it goes round to 0 because 14 is in the other
    // league, 0 is taken as well, and 1 is free. In the third case 29 goes round to 14, and as 14
    // and 15 are both placed the answer is 16.
    const Case cases[] = {
        {{12, 13, 0, 5, 21, 25, 28, 14}, 0, 1, 1},    // 13 and 0 are taken
        {{12, 13, 0, 5, 21, 25, 28, 14}, 2, -1, 11},  // wraps past 13 and 12
        {{10, 5, 3, 11, 29, 14, 28, 15}, 4, 1, 16},   // second league wraps 29 -> 14
        {{10, 5, 3, 11, 14, 25, 28, 20}, 4, -1, 29},
        {{10, 5, 3, 11, 21, 25, 28, 14}, 7, -1, 29},  // a first-league team never counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(PLAYOFF_StepPositionTeam(c.teams, c.position, c.direction), c.expected);
}

// The positions form two columns of four. Rows are 55 apart from y = 30, so position 6 is in the
// right column at 30 + 2 * 55 = 140.
TEST_F(TeamPick, RatingPanelOpensBesideItsPosition) {
    const int expected[8][2] = {{35, 30},  {35, 85},  {35, 140},  {35, 195},
                                {280, 30}, {280, 85}, {280, 140}, {280, 195}};
    for (int32_t position = 0; position < 8; ++position) {
        int32_t x, y;
        PLAYOFF_RatingPanelOrigin(position, &x, &y);
        EXPECT_EQ(x, expected[position][0]);
        EXPECT_EQ(y, expected[position][1]);
    }
}

TEST_F(TeamPick, HeldNameOpensTheRatingPanelBesideItAndCancelRestoresTheTeam) {
    struct Case {
        const char* name;
        int x, y, team, stepped;  // the default team and the next free one up
    };
    const Case cases[] = {
        {"TEAMTYPE1", 35, 30, 10, 12},  // 11 stands at the fourth position
        {"TEAMTYPE5", 280, 30, 21, 22},
        {"TEAMTYPE8", 280, 195, 14, 15},
    };
    for (const Case& c : cases) {
        driver.hold(c.name, kRightButton, kLongHold);
        // The case is captured by value because the step runs later, inside run(), when the loop
        // variable is gone.
        driver.then([c] {
            ASSERT_TRUE(visible("RANKOVERLAY")) << c.name;
            EXPECT_EQ(named("RANKOVERLAY")->x, c.x) << c.name;
            EXPECT_EQ(named("RANKOVERLAY")->y, c.y) << c.name;
            // The open panel has to be the input layer, so that the clicks that follow reach its
            // buttons.
            EXPECT_EQ(FE_GetInputLayer(), named("RANKOVERLAY"));
            expect_panel_shows(c.team);
        });
        driver.click("RANKTEAMRIGHT");
        driver.then([c] { expect_panel_shows(c.stepped); });
        driver.click("XBUTTONOVRATE");
        driver.then([c] {
            EXPECT_FALSE(visible("RANKOVERLAY"));
            EXPECT_TRUE(names_team(c.name, c.team)) << c.name;
        });
    }
    driver.click("FORWARD");
    driver.run(PLAYOFF_TeamPickScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_TRUE(driver.heard(kPanel));
    EXPECT_TRUE(driver.heard(kChange));
    EXPECT_TRUE(driver.heard(kCancel));
    EXPECT_EQ(seeds(), (std::vector<int>{10, 5, 3, 11, 21, 25, 28, 14}));
}

// The panel steps through the same free teams as the arrows do. Its check button puts the team
// shown into the position, where the cancel button would bring the old one back.
TEST_F(TeamPick, RatingPanelOkKeepsTheTeamItShows) {
    driver.hold("TEAMTYPE2", kRightButton, 5);  // too short: nothing opens
    driver.then([] { EXPECT_FALSE(visible("RANKOVERLAY")); });
    driver.hold("TEAMTYPE1", kRightButton, kLongHold);
    driver.click("RANKTEAMRIGHT");  // 10 -> 12
    driver.click("RANKTEAMRIGHT");  // 13
    driver.click("RANKTEAMRIGHT");  // 14 is no first-league team: 0
    driver.click("RANKTEAMLEFT");   // 13
    driver.then([] { expect_panel_shows(13); });
    driver.click("CHECKBUTTOVRATE");
    driver.then([] {
        EXPECT_FALSE(visible("RANKOVERLAY"));
        EXPECT_TRUE(names_team("TEAMTYPE1", 13));
    });
    driver.click("FORWARD");
    driver.run(PLAYOFF_TeamPickScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_FALSE(driver.heard(kCancel));
    EXPECT_EQ(seeds(), (std::vector<int>{13, 5, 3, 11, 21, 25, 28, 14}));
}

TEST_F(TeamPick, ChooserOffersOnlyFreeTeamsAndCancelKeepsTheTeam) {
    driver.click("TEAMTYPE1");
    driver.then([] {
        EXPECT_TRUE(visible("AWAYTEAMOVER"));
        // First league list: 0, 9, 10, 4, 5, ...: 5 stands at position 2.
        EXPECT_EQ(FEELEM_GetButtonFace(named("ATEAMNAME5")), 3);
        // Face 3 marks a team that is already placed; team 9 is still free.
        EXPECT_NE(FEELEM_GetButtonFace(named("ATEAMNAME2")), 3);
        // The first league has 14 teams, so the fifteenth name stays hidden.
        EXPECT_FALSE(visible("ATEAMNAME15"));
    });
    driver.click("ATEAMNAME5");  // refused: nothing happens
    // This click only works if the refused one before it left the chooser open.
    driver.click("ATEAMNAME2");  // team 9
    // Opening the chooser for the eighth position and cancelling has to leave team 14 there.
    driver.click("TEAMTYPE8");
    driver.click("XBUTTONOV1");
    driver.click("FORWARD");
    driver.run(PLAYOFF_TeamPickScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_TRUE(driver.heard(kCancel));
    EXPECT_EQ(seeds(), (std::vector<int>{9, 5, 3, 11, 21, 25, 28, 14}));
}

TEST_F(TeamPick, EnteredFromAnotherScreenReadsTheBracketBack) {
    const int8_t teams[8] = {0, 1, 2, 3, 14, 15, 16, 17};
    const int8_t users[8] = {0, 0, 1, 0, 0, 0, 0, 1};
    PLAYOFF_CommitPositions(PLAYOFF_Record(), teams, users);
    // Must be set before run(), since the screen looks at it on entry.
    SCREEN_runner.lastScreen = SCREEN_TEAMSTATS;
    driver.then([] {
        EXPECT_TRUE(visible("USERICON3"));
        EXPECT_TRUE(visible("USERICON8"));
        EXPECT_TRUE(visible("CPUICON1"));
    });
    driver.click("FORWARD");
    driver.run(PLAYOFF_TeamPickScreen);
    // FORWARD writes back what was read, so the field and its two users, teams 2 and 17, come
    // through unchanged.
    EXPECT_EQ(seeds(), (std::vector<int>{0, 1, 2, 3, 14, 15, 16, 17}));
    EXPECT_EQ(state()->userFlags[2], 1);
    EXPECT_EQ(state()->userFlags[17], 1);
    EXPECT_EQ(state()->userFlags[0], 0);
}

}  // namespace
