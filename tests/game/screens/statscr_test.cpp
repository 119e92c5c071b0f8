/*
 * Tests the team statistics screen at two levels. The first group calls the table builder and its
 * helpers directly, with the page and sort column placed in the screen's global state beforehand.
 * The second runs the whole screen: a test queues clicks and checks in the driver, and they play
 * in order once run() starts the screen. Checks on named elements therefore belong inside queued
 * steps, while the screen's layout is up.
 */
#include "game/screens/statscr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/frontend/feelem.h"
#include "game/frontend/felayout.h"
#include "game/screens/playoff.h"
#include "tests/game/screens/leaders_fixture.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/screendriver.h"

namespace {

// Indexes into a row's text and raw arrays, not into the grid. The pitching page starts at column
// 31, so column 35 is the fifth shown and lands in grid column 6, after two leading columns.
constexpr int32_t kEraColumn = 35, kWinsColumn = 36, kHomeRunColumn = 5;

// Builds tables without running the screen. The builder reads its page and sort column from one
// global state, so that state is copied after the base set-up and put back before the base
// tear-down.
struct TeamTable : SeasonStats {
    std::unique_ptr<StatsTable> table = std::make_unique<StatsTable>();
    StatsScreenState saved{};
    void SetUp() override {
        SeasonStats::SetUp();
        saved = *STATSCR_State();
        *STATSCR_State() = StatsScreenState{1, 0, 0, 0, 0, 0, 0, 0};
    }
    void TearDown() override {
        *STATSCR_State() = saved;
        SeasonStats::TearDown();
    }
    // Searches by roster slot because sorting moves players between rows. Gives null when the slot
    // has no row, so callers assert on the result before reading it.
    const StatsRow* row_of_slot(int32_t slot) const {
        for (const StatsRow& r : table->rows)
            if (r.slot == slot) return &r;
        return nullptr;
    }
};

TEST_F(TeamTable, ANonPitchersPitchingColumnsShowTheEmptyForm) {
    const Spot batter = players(3, 3, false).front();
    // 27 outs are nine innings, so 3 earned runs give 3 * 27 / 27 = 3.00.
    pitch(players(3, 3, true).front(), 27, 3);
    STATSCR_State()->page = 2;
    STATSCR_BuildPlayerTable(table.get(), 3, 0, 0);
    EXPECT_EQ(table->count, STATSCR_ROWS);
    const StatsRow* r = row_of_slot(batter.second);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->text[kEraColumn], "-");
    EXPECT_EQ(r->raw[kEraColumn], 0);
    EXPECT_STREQ(r->text[kWinsColumn], "0");
    const StatsRow* p = row_of_slot(players(3, 3, true).front().second);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->text[kEraColumn], "3.00");
}

// A perfect 0.00 is kept as raw 1, since raw 0 already means that there is no average. That lets
// the order be 0.00, 1.00, 4.50 and then everyone without outs, although the lowest raw value is
// theirs.
TEST_F(TeamTable, EarnedRunAverageSortsLowestFirstAndPitchersWithoutOutsLast) {
    const auto pitchers = players(5, 5, true);
    ASSERT_GE(pitchers.size(), 4u);
    pitch(pitchers[0], 54, 9);  // 4.50
    pitch(pitchers[1], 0, 0);   // no outs
    pitch(pitchers[2], 27, 1);  // 1.00
    pitch(pitchers[3], 27, 0);  // 0.00 counts as raw 1
    STATSCR_State()->page = 2;
    STATSCR_State()->sortColumn = kEraColumn;
    STATSCR_BuildPlayerTable(table.get(), 5, 0, 1);
    EXPECT_EQ(table->rows[0].slot, pitchers[3].second);
    EXPECT_EQ(table->rows[1].slot, pitchers[2].second);
    EXPECT_EQ(table->rows[2].slot, pitchers[0].second);
    // The rest, pitchers without outs and everybody else, keep roster order.
    for (int32_t r = 4; r < STATSCR_ROWS; ++r) {
        // Row 3 is the first one without an average, so comparisons start with rows 3 and 4. A
        // negative slot marks a row without a player, and such pairs are passed over.
        if (table->rows[r].slot >= 0 && table->rows[r - 1].slot >= 0) {
            EXPECT_LT(table->rows[r - 1].slot, table->rows[r].slot);
        }
    }
}

TEST_F(TeamTable, TheSourceChoosesSeasonOrBaseStatistics) {
    STATSCR_BuildPlayerTable(table.get(), 7, 0, 0);
    for (const StatsRow& r : table->rows) {
        if (r.slot >= 0) {
            EXPECT_STREQ(r.text[kHomeRunColumn], "0");
        }
    }
    // The third argument is the source: 0 reads the season, where nothing has been recorded yet,
    // and 1 the base statistics.
    STATSCR_BuildPlayerTable(table.get(), 7, 1, 0);
    int32_t homeRuns = 0;
    for (const StatsRow& r : table->rows) homeRuns += r.raw[kHomeRunColumn];
    EXPECT_GT(homeRuns, 0);
}

TEST(TeamStatsSituations, EachSituationReadsItsSplit) {
    struct Case {
        int32_t situation, pitching;
        uint32_t split;
    };
    // Situation 2 reuses the split of situation 1 with the except flag added: 1 for batting, 16
    // for pitching.
    const Case cases[] = {{0, 0, 0}, {1, 0, 1},  {2, 0, 1 | STATS_SPLIT_EXCEPT},  {3, 0, 2},
                          {0, 1, 9}, {1, 1, 16}, {2, 1, 16 | STATS_SPLIT_EXCEPT}, {3, 1, 17}};
    for (const Case& c : cases)
        EXPECT_EQ(STATSCR_SituationSplit(c.situation, c.pitching), c.split) << c.situation;
}

TEST_F(TeamTable, PlayoffTeamsAreTheEightSeeds) {
    PlayoffState* s = PLAYOFF_State(PLAYOFF_Record());
    // Seeds become the odd teams 1, 3, ... 15, so an even team or an odd one from 17 up must be
    // turned down.
    for (int32_t i = 0; i < PLAYOFF_SEEDS; ++i) s->seeds[i] = static_cast<int8_t>(2 * i + 1);
    for (int32_t team = 0; team < 30; ++team)
        EXPECT_EQ(STATSCR_IsPlayoffTeam(team), team % 2 == 1 && team <= 15 ? 1 : 0) << team;
}

}  // namespace

namespace {

FeElement* named(const std::string& name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name.c_str()); }
std::string grid_cell(int row, int column) {
    FeElement* g = named("DG1");
    return g != nullptr && g->grid != nullptr ? g->grid->columns[column]->cells[row]->text : "";
}

class TeamStatsScreen : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        // A fatal assertion in the base set-up returns from that function alone, so this one has
        // to stop by itself before touching the league block.
        if (HasFatalFailure()) return;
        std::memset(LEAGUE_GetBlock()->batting, 0, sizeof LEAGUE_GetBlock()->batting);
        std::memset(LEAGUE_GetBlock()->pitching, 0, sizeof LEAGUE_GetBlock()->pitching);
        SCREEN_runner.lastScreen = SCREEN_SEASONHUB;
        back = SCREEN_SEASONHUB;
    }
    // Call this last: it queues the closing FORWARD and then plays the script. The next screen is
    // worth checking only once the driver has finished its steps.
    void run() {
        driver.click("FORWARD");
        driver.run(STATSCR_Screen);
        ASSERT_TRUE(driver.done());
        EXPECT_EQ(driver.nextScreen(), back);
    }
    screendriver::Driver driver;
    int32_t back = 0;
};

TEST_F(TeamStatsScreen, OutsideASeasonTheBaseStatisticsShowAndTheColumnsStopAtThePagesEnd) {
    SETTINGS_block.statMode = 0;
    SETTINGS_block.gameMode = 0;
    driver.then([] {
        EXPECT_EQ(STATSCR_State()->source, 1);
        EXPECT_FALSE(FEELEM_IsVisible(named("SEASONLEFT")));
        EXPECT_FALSE(FEELEM_IsVisible(named("SEASONTEXT")));
        EXPECT_EQ(std::string(named("TYPENAME")->text), "Batting Stats");
        EXPECT_EQ(grid_cell(0, 0), "1");
        EXPECT_EQ(grid_cell(12, 0), "13");
    });
    for (int i = 0; i < 30; ++i) driver.click("INFORIGHT");
    driver.then([] { EXPECT_EQ(STATSCR_State()->firstColumn, 26); });
    driver.click("TYPELEFT");  // page 4
    driver.then([] {
        EXPECT_EQ(STATSCR_State()->page, 4);
        EXPECT_EQ(std::string(named("TYPENAME")->text), "Pitching Attributes");
        EXPECT_EQ(STATSCR_State()->firstColumn, STATSCR_FIRST_ATTRIBUTE + 9);
    });
    // The first column is already 9 past the first attribute; ten presses move it just 3 further,
    // to the page's stop.
    for (int i = 0; i < 10; ++i) driver.click("INFORIGHT");
    driver.then([] { EXPECT_EQ(STATSCR_State()->firstColumn, STATSCR_FIRST_ATTRIBUTE + 12); });
    driver.click("SITUATIONRIGHT");
    driver.then([] { EXPECT_EQ(STATSCR_State()->situation, 0); });
    run();
}

TEST_F(TeamStatsScreen, APitchingPageShowsANonPitchersEmptyFormAndTheSituationsWrap) {
    SETTINGS_block.statMode = 1;
    SETTINGS_block.gameMode = 1;
    // 0xFF marks a user entry without a team. With none owned, the screen opens on the team in
    // sideTeam[0].
    std::memset(LEAGUE_GetSeasonRecord() + SEASON_USER_TEAMS, 0xFF, 30);
    SETTINGS_block.sideTeam[0] = 4;
    driver.then([] {
        EXPECT_EQ(STATSCR_State()->team, 4);
        EXPECT_EQ(STATSCR_State()->source, 0);
        EXPECT_TRUE(FEELEM_IsVisible(named("SEASONLEFT")));
    });
    driver.click("TYPERIGHT");
    driver.then([] {
        EXPECT_EQ(STATSCR_State()->page, 2);
        EXPECT_EQ(STATSCR_State()->firstColumn, 31);
        EXPECT_EQ(std::string(named("SITUATIONNAME")->text), "Overall");
        // Earned-run average is the fifth shown column: every player's form is empty.
        for (int row = 0; row < 13; ++row) EXPECT_EQ(grid_cell(row, 6), "-") << row;
    });
    driver.click("SITUATIONLEFT");
    driver.then([] {
        EXPECT_EQ(STATSCR_State()->situation, 3);
        EXPECT_EQ(std::string(named("SITUATIONNAME")->text), "Runners in Sc. Pos.");
    });
    // From situation 3 the first press wraps to 0 and the second reaches 1.
    driver.click("SITUATIONRIGHT");
    driver.click("SITUATIONRIGHT");
    driver.then([] { EXPECT_EQ(std::string(named("SITUATIONNAME")->text), "VS. LHB"); });
    run();
}

TEST_F(TeamStatsScreen, InThePlayoffsTheTeamArrowsStepThroughTheSeedsOnly) {
    SETTINGS_block.statMode = 2;
    SETTINGS_block.gameMode = 2;
    PlayoffState* s = PLAYOFF_State(PLAYOFF_Record());
    const int8_t seeds[PLAYOFF_SEEDS] = {3, 9, 12, 14, 20, 22, 25, 28};
    for (int32_t i = 0; i < PLAYOFF_SEEDS; ++i) s->seeds[i] = seeds[i];
    std::memset(s->userFlags, 0, sizeof s->userFlags);
    driver.then([] { EXPECT_EQ(STATSCR_State()->team, 3); });
    driver.click("TEAMRIGHT");
    driver.then([] { EXPECT_EQ(STATSCR_State()->team, 9); });
    // From seed 9 the first press returns to 3, and the second wraps from the first seed to the
    // last, 28.
    driver.click("TEAMLEFT");
    driver.click("TEAMLEFT");
    driver.then([] { EXPECT_EQ(STATSCR_State()->team, 28); });
    run();
}

}  // namespace
