// The season hub's record tabs through the screen runner: each opens its screen, which returns
// to the hub.
#include <gtest/gtest.h>

#include <vector>

#include "game/frontend/ferunner.h"
#include "game/frontend/fetable.h"
#include "game/league/saveflags.h"
#include "game/league/season.h"
#include "game/screens/seasonscr.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/screendriver.h"
#include "tests/support/seasonlayout.h"
#include "tolm/cmn/maths.h"

namespace {

// Shared by the replaced main menu routine and the test, so SetUp empties it before a run.
std::vector<int32_t> visited;

// Where the run ends: the main menu the hub's BACK names.
int32_t main_menu_ends_the_run() {
    visited.push_back(SCREEN_MAINMENU);
    // Ends SCREEN_RunLoop, which would otherwise go on to another screen.
    SCREEN_runner.flowEnded = 1;
    return 0;
}

// Starts the loop at the hub. It takes no arguments so that driver.run can call it like a screen
// routine.
int32_t run_from_hub() {
    SCREEN_runner.nextRoutine = SCREEN_SEASONHUB;
    SCREEN_runner.nextScreen = SCREEN_SEASONHUB;
    return SCREEN_RunLoop();
}

class SeasonTabs : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        if (HasFatalFailure()) return;
        GameSettings* s = SETTINGS_Get();
        s->statMode = 1;
        s->gameMode = 1;
        s->seasonSetup288 = 0;
        s->seasonSetup290 = 0;
        SAVE_MarkSaved();
        SAVE_SetNoResume(true);
        SCREEN_StartFlowAt(FLOW_SEASON, 4);
        RAND_seed(4321);
        // The second day: the leaders' tab is off before the season's first game.
        seasonlayout::SeasonFixture f;
        // Day 0 holds a finished 3-1 game between clubs 0 and 1, day 1 an open one between 2 and
        // 3.
        f.days = {{{0, 1, true, true, 3, 1}}, {{2, 3}}};
        f.currentDay = 1;
        seasonlayout::write_season(LEAGUE_GetSeasonRecord(), f);
        // The routines are saved before the main menu's is replaced, or TearDown would put the
        // replacement back.
        for (int32_t id : kTouched) saved.push_back(ScreenTable[id]);
        SCREEN_SetRoutine(SCREEN_MAINMENU, main_menu_ends_the_run);
        visited.clear();
    }
    void TearDown() override {
        // Runs over saved, not kTouched: if SetUp stopped early nothing was saved, and nothing may
        // be put back. The two lists match by index.
        for (size_t k = 0; k < saved.size(); ++k) SCREEN_SetRoutine(kTouched[k], saved[k]);
        LeagueScreens::TearDown();
    }
    static constexpr int32_t kTouched[4] = {SCREEN_MAINMENU, SCREEN_LEADERS, SCREEN_NEWS, SCREEN_TEAMSTATS};
    std::vector<ScreenRoutine> saved;
    screendriver::Driver driver;
};

TEST_F(SeasonTabs, LeadersNewsAndStatisticsOpenAndReturnToTheHub) {
    // Builds a check that runs when its step is reached. The inner lambda copies screen, since the
    // parameter is gone by then.
    const auto at = [](int32_t screen) {
        return [screen] { EXPECT_EQ(SCREEN_runner.currentScreen, screen); };
    };
    // Gives the loop some frames to bring up the hub before the first check.
    driver.wait(10);
    driver.then(at(SCREEN_SEASONHUB));
    driver.click("LEAGUELEADERS");
    driver.then(at(SCREEN_LEADERS));
    driver.click("FORWARD");
    driver.then(at(SCREEN_SEASONHUB));
    driver.click("PBLNEWS");
    driver.then(at(SCREEN_NEWS));
    driver.click("FORWARD");
    driver.then(at(SCREEN_SEASONHUB));
    driver.click("STATISTICS");
    driver.then(at(SCREEN_TEAMSTATS));
    driver.click("FORWARD");
    driver.then(at(SCREEN_SEASONHUB));
    // Leads to the replaced main menu routine, which ends the run.
    driver.click("BACK");
    driver.run(run_from_hub);
    EXPECT_TRUE(driver.done());
    // One entry shows that the menu was reached once, and not by way of a tab.
    EXPECT_EQ(visited, std::vector<int32_t>{SCREEN_MAINMENU});
}

}  // namespace
