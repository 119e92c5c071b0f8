/*
 * Runs the news screen through the scripted driver and compares its two grids, captions and shapes
 * with the news tables and the front-end texts. A test sets the calendar day and the all-star flag
 * first, then queues clicks and checks, and finally calls run(), which leaves by FORWARD. The flag
 * decides between the voting display and the award races.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/frontend/feelem.h"
#include "game/frontend/felayout.h"
#include "game/league/league.h"
#include "game/league/season.h"
#include "game/screens/news.h"
#include "game/shell/lang.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/screendriver.h"
#include "tests/support/seasonlayout.h"

namespace {

constexpr int kChange = 1006;

FeElement* named(const std::string& name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name.c_str()); }
std::string text_of(FeElement* e) { return e != nullptr && e->text != nullptr ? e->text : ""; }
// The screen has two grids, so this takes the grid's name. A missing grid gives an empty string,
// which matches neither a dash nor a figure.
std::string cell(const char* grid, int row, int column) {
    FeElement* g = named(grid);
    return g != nullptr && g->grid != nullptr ? g->grid->columns[column]->cells[row]->text : "";
}
std::string front_end(int id) { return LANG_FrontEndTexts[id]; }

class NewsScreen : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        if (HasFatalFailure()) return;
        // The flow is started first, and the season record is written before the calendar bytes,
        // because write_season fills the same record the two later lines change.
        SCREEN_StartFlowAt(FLOW_SEASON, 4);
        seasonlayout::SeasonFixture f;
        f.days = {{{0, 1}}};
        seasonlayout::write_season(LEAGUE_GetSeasonRecord(), f);
        SETTINGS_block.statMode = 1;
        SETTINGS_block.allStarGame = 0;
        // A schedule of 80 days puts the all-star day at 40, so day 12 falls in the voting and day
        // 50 after it.
        LEAGUE_GetSeasonRecord()[SEASON_CALENDAR] = 80;
        setDay(0);
        // Tables drawn by an earlier test for the same day would otherwise be taken as current.
        NEWS_MarkDirty();
        SCREEN_runner.lastScreen = SCREEN_SEASONHUB;
        back = SCREEN_SEASONHUB;
    }
    // The day is a single byte of the calendar, so a test can set 0 to 255.
    static void setDay(int day) { LEAGUE_GetSeasonRecord()[SEASON_CALENDAR + 2] = static_cast<uint8_t>(day); }
    void run() {
        driver.click("FORWARD");
        driver.run(NEWS_Screen);
        ASSERT_TRUE(driver.done());
        EXPECT_EQ(driver.nextScreen(), back);
        // Each test steps at least one arrow before it calls run(), so the change sound is
        // expected here for them all.
        EXPECT_TRUE(driver.heard(kChange));
    }
    screendriver::Driver driver;
    int32_t back = 0;
};

TEST_F(NewsScreen, OnTheFirstDayEveryRowIsADashAndThePositionsWrap) {
    driver.then([] {
        for (const char* grid : {"VOTINGGRID", "HRGRID"})
            for (int row = 0; row < 5; ++row)
                for (int column = 0; column < 3; ++column)
                    EXPECT_EQ(cell(grid, row, column), "-") << grid << row;
        EXPECT_EQ(text_of(named("POSITIONTXT")), front_end(93));
        EXPECT_EQ(text_of(named("ALLSTARMODE")), front_end(1220));
        EXPECT_TRUE(FEELEM_IsVisible(named("VOTESSHAPE")));
        EXPECT_FALSE(FEELEM_IsVisible(named("NOVOTESSHAPE")));
    });
    // A step left from position 0 wraps to the last one, 8, whose caption is text 93 + 8 = 101.
    // The step right wraps back to 0.
    driver.click("TYPELEFT");
    driver.then([] {
        EXPECT_EQ(NEWS_ShownPosition(), 8);
        EXPECT_EQ(text_of(named("POSITIONTXT")), front_end(101));
    });
    driver.click("TYPERIGHT");
    driver.then([] { EXPECT_EQ(NEWS_ShownPosition(), 0); });
    run();
}

TEST_F(NewsScreen, VotesShowTheCandidatesAndTheLeagueFlips) {
    setDay(12);
    driver.then([] {
        // The entry is read inside the check, after the screen has started and its tables are up
        // to date. Before run() they might still be the dirty ones.
        const NewsEntry& top = NEWS_Tables()->votes[0][0][0];
        ASSERT_GE(top.team, 0);
        char name[32];
        TEAM_GetPlayerName(top.team, top.slot, name);
        EXPECT_NE(cell("VOTINGGRID", 0, 0), "-");
        EXPECT_EQ(cell("VOTINGGRID", 0, 1), front_end(LANG_TeamTextId103(top.team)));
        EXPECT_EQ(cell("VOTINGGRID", 0, 2), std::to_string(top.votes));
        EXPECT_EQ(text_of(named("LEAGUETXT")), front_end(441));
    });
    driver.click("LEAGUERIGHT");
    driver.then([] {
        // The screen numbers the second league 31, while the tables keep it at index 1, so the two
        // must not be used for each other.
        EXPECT_EQ(NEWS_ShownLeague(), 31);
        EXPECT_EQ(text_of(named("LEAGUETXT")), front_end(442));
        FeElement* logo = named("LEAGUELOGO");
        ASSERT_NE(logo, nullptr);
        // A tag is compared by its four characters, with the length given, so no terminating zero
        // is needed.
        EXPECT_EQ(std::string(logo->tag, 4), "natL");
        const NewsEntry& top = NEWS_Tables()->votes[1][0][0];
        EXPECT_EQ(cell("VOTINGGRID", 0, 1), front_end(LANG_TeamTextId103(top.team)));
    });
    run();
}

TEST_F(NewsScreen, AfterTheAllStarGameTheRacesShowNoVotes) {
    setDay(50);
    // With the flag set the captions change to the races, the other background shape is shown, and
    // the two races take the place of the positions: a step right goes from text 1225 to 1226.
    SETTINGS_block.allStarGame = 1;
    driver.then([] {
        EXPECT_EQ(text_of(named("ALLSTARMODE")), front_end(1221));
        EXPECT_EQ(text_of(named("VOTINGTITLE")), front_end(1224));
        EXPECT_EQ(text_of(named("POSITIONTXT")), front_end(1225));
        EXPECT_FALSE(FEELEM_IsVisible(named("VOTESSHAPE")));
        EXPECT_TRUE(FEELEM_IsVisible(named("NOVOTESSHAPE")));
        // The vote column holds a single space in the races, not the dash of an empty row.
        for (int row = 0; row < 5; ++row) EXPECT_EQ(cell("VOTINGGRID", row, 2), " ") << row;
    });
    driver.click("TYPERIGHT");
    driver.then([] { EXPECT_EQ(text_of(named("POSITIONTXT")), front_end(1226)); });
    run();
}

}  // namespace
