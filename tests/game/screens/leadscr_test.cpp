/*
 * Drives the leaders screen with scripted clicks and reads its grid, captions and state between
 * them. The clicks and the checks are queued in the driver and nothing happens until run(), which
 * adds the FORWARD click and starts the screen, so each check sees the effect of the steps queued
 * before it. Player lines have to be written before run().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/feelem.h"
#include "game/frontend/felayout.h"
#include "game/league/league.h"
#include "game/screens/leaders.h"
#include "game/shell/lang.h"
#include "tests/game/screens/leaders_fixture.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/screendriver.h"

namespace {

constexpr int kChange = 1006, kButton = 1007;

FeElement* named(const std::string& name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name.c_str()); }
// A missing element or text gives an empty string, so a wrong name shows up as a failed comparison
// and not as a crash.
std::string text_of(FeElement* e) { return e != nullptr && e->text != nullptr ? e->text : ""; }
// The grid is stored by column first, the reverse of the argument order here.
std::string cell(int row, int column) {
    FeElement* g = named("DG1");
    return g != nullptr && g->grid != nullptr ? g->grid->columns[column]->cells[row]->text : "";
}
std::string front_end(int id) { return LANG_FrontEndTexts[id]; }

class LeadersScreen : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        // A fatal assertion in the base class only leaves its own SetUp, so this one has to stop
        // by itself before it touches the league block.
        if (HasFatalFailure()) return;
        // With the figures cleared, only the lines a test writes can take a rank.
        std::memset(LEAGUE_GetBlock()->batting, 0, sizeof LEAGUE_GetBlock()->batting);
        std::memset(LEAGUE_GetBlock()->pitching, 0, sizeof LEAGUE_GetBlock()->pitching);
        SETTINGS_block.statMode = 1;
        SETTINGS_block.innings = 4;
        SCREEN_runner.lastScreen = SCREEN_SEASONHUB;
        back = SCREEN_SEASONHUB;
    }
    void run() {
        driver.click("FORWARD");
        driver.run(LEADERS_Screen);
        ASSERT_TRUE(driver.done());
        EXPECT_EQ(driver.nextScreen(), back);
    }
    // A click on a statistic cell (0..2) of the first grid row.
    void click_stat(int k) { driver.clickAt(4 + 35 + 110 + 83 + 85 + 70 * k + 20, 200 + 6); }
    screendriver::Driver driver;
    int32_t back = 0;
};

TEST_F(LeadersScreen, WithoutFiguresEveryRankIsADash) {
    driver.then([] {
        for (int row = 0; row < 15; ++row)
            for (int column = 0; column < 7; ++column)
                EXPECT_EQ(cell(row, column), "-") << row << " " << column;
        EXPECT_EQ(text_of(named("SEASONTEXT")), front_end(728));
        EXPECT_EQ(text_of(named("TEAMTEXT")), front_end(1149));
        EXPECT_EQ(LEADERS_State()->league, 2);
    });
    run();
}

TEST_F(LeadersScreen, AClickedColumnSortsAndTheViewAndColumnsStep) {
    const auto batters = SeasonStats::players(0, 29, false);
    // Averages .400, .300, .200; home runs 1, 9, 5.
    SeasonStats::bat(batters[4], 100, 1, 39);
    SeasonStats::bat(batters[40], 100, 9, 21);
    SeasonStats::bat(batters[80], 100, 5, 15);
    driver.then([&] {
        EXPECT_EQ(cell(0, 0), "1");
        EXPECT_EQ(cell(2, 0), "3");
        // Only three batters qualify, so the fourth row is still a dash.
        EXPECT_EQ(cell(3, 1), "-");
        EXPECT_EQ(cell(0, 2), front_end(LANG_TeamTextId103(batters[4].first)));
        EXPECT_EQ(cell(0, 4), ".400");
        EXPECT_EQ(cell(1, 4), ".300");
        EXPECT_EQ(cell(0, 5), "1");
        EXPECT_NE(cell(0, 1), "-");
    });
    // Sorting moves whole rows: the batter with 9 home runs comes to the top and brings his .300
    // along.
    click_stat(1);  // home runs
    driver.then([&] {
        EXPECT_EQ(LEADERS_State()->sortColumn, 1);
        EXPECT_EQ(cell(0, 5), "9");
        EXPECT_EQ(cell(1, 5), "5");
        EXPECT_EQ(cell(2, 5), "1");
        EXPECT_EQ(cell(0, 4), ".300");
    });
    // The first column is 0 already, so a step to the left must not go below it.
    driver.click("INFOLEFT");
    driver.then([] { EXPECT_EQ(LEADERS_State()->firstColumn, 0); });
    // Twelve clicks are more than there are steps. The view stops at 9, and scrolling leaves the
    // sort column alone.
    for (int i = 0; i < 12; ++i) driver.click("INFORIGHT");
    driver.then([] {
        EXPECT_EQ(LEADERS_State()->firstColumn, 9);
        EXPECT_EQ(LEADERS_State()->sortColumn, 1);
    });
    // The second view has its own range of columns, 12 to 18 as first column, and changing to it
    // moves the sort column to 12 as well.
    driver.click("TEAMPLAYERRIGHT");
    driver.then([] {
        EXPECT_EQ(LEADERS_State()->view, 1);
        EXPECT_EQ(LEADERS_State()->firstColumn, 12);
        EXPECT_EQ(LEADERS_State()->sortColumn, 12);
        EXPECT_EQ(text_of(named("TEAMTEXT")), front_end(1150));
        EXPECT_EQ(cell(0, 0), "-");
    });
    for (int i = 0; i < 12; ++i) driver.click("INFORIGHT");
    driver.then([] { EXPECT_EQ(LEADERS_State()->firstColumn, 18); });
    driver.click("SEASONLEFT");
    driver.then([] {
        EXPECT_EQ(LEADERS_State()->period, 1);
        EXPECT_EQ(text_of(named("SEASONTEXT")), front_end(727));
    });
    driver.click("NLTOGGLE");
    driver.then([] { EXPECT_EQ(LEADERS_State()->league, 1); });
    run();
    EXPECT_TRUE(driver.heard(kButton));
    EXPECT_TRUE(driver.heard(kChange));
}

}  // namespace
