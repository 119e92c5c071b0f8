/*
 * Runs the season calendar screen over made-up seasons and checks its state, its layout elements
 * and the season record it edits. A test writes a season first, then queues clicks and check steps
 * on the driver; nothing happens until run() adds the final BACK and plays the queue. The check
 * steps therefore execute while the screen is open, and locals they capture by reference must live
 * until run() returns. Most expected values follow from season day 0 being 29 March and from club
 * 25 playing daily.
 */
#include "game/screens/calendar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/feelem.h"
#include "game/frontend/felayout.h"
#include "game/league/league.h"
#include "game/league/season.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/screendriver.h"
#include "tests/support/seasonlayout.h"

namespace {

using seasonlayout::Game;
using seasonlayout::SeasonFixture;

// The sound expected when a game changes hands between user and computer.
constexpr int kPanel = 1014;
// Days of the year count from 0 without a leap day: 31 + 28 days come before March, and 28 more
// before the 29th, which makes 87.
constexpr int kFirstDay = 87;  // 29 March
constexpr int kShown = 25;

// Parts have the same names in every cell, so the cell is found first and the part is searched
// only below it.
FeElement* cell_part(int i, const char* name) {
    FeElement* cell = FELAYOUT_FindByName(FELAYOUT_Root(), ("DAY" + std::to_string(i)).c_str());
    return cell != nullptr ? FELAYOUT_FindByName(cell->child, name) : nullptr;
}
// A null element counts as hidden here and as empty text in text_of, so the checks needn't test
// for null themselves.
bool is_shown(FeElement* e) { return e != nullptr && (e->flags & FEFLAG_VISIBLE) != 0; }
std::string text_of(FeElement* e) { return e != nullptr && e->text != nullptr ? e->text : ""; }

// A season of `days` days in which club 25 plays club 26 every day, at home on even days.
SeasonFixture daily_season(int days) {
    SeasonFixture f;
    f.firstDayOfYear = kFirstDay;
    // Game 0 of each day is the shown club's and game 1 is between two other clubs, which lets a
    // test see that an edit leaves the second one alone.
    for (int d = 0; d < days; ++d)
        f.days.push_back({d % 2 == 0 ? Game{kShown, 26} : Game{26, kShown}, Game{1, 2}});
    return f;
}

class Calendar : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // tested here before the screen is started.
        if (HasFatalFailure()) return;
        SCREEN_StartFlowAt(FLOW_SEASON, 4);
        SETTINGS_Get()->statMode = SETTINGS_Get()->gameMode = 1;
    }
    void season(const SeasonFixture& f) { seasonlayout::write_season(LEAGUE_GetSeasonRecord(), f); }
    uint32_t word(int day, int g) { return SEASON_GameWord(LEAGUE_GetSeasonRecord(), day, g); }
    // Copies the whole record, so a later comparison catches a change to any byte of it.
    std::vector<uint8_t> record() {
        const uint8_t* r = LEAGUE_GetSeasonRecord();
        return std::vector<uint8_t>(r, r + LEAGUE_SEASON_RECORD_SIZE);
    }
    void run() {
        // BACK is queued last, behind the steps of the test, since it ends the screen; a test must
        // therefore queue everything before calling run().
        driver.click("BACK");
        driver.run(SEASONSCR_CalendarScreen);
        ASSERT_TRUE(driver.done());
        EXPECT_EQ(driver.nextScreen(), SCREEN_SEASONHUB);
    }
    screendriver::Driver driver;
};

TEST_F(Calendar, WithoutAUserClubAprilOpensOnClub25WithTheLastDaysOfMarch) {
    season(daily_season(20));
    driver.then([] {
        const CalendarState* c = SEASONSCR_Calendar();
        EXPECT_EQ(c->team, kShown);
        // Months count from 0, so 3 is April.
        EXPECT_EQ(c->month, 3) << "the season starts in March, shown as April";
        // 1 April falls in column 6, so cells 0 to 5 hold 26 to 31 March. The season begins in
        // cell 3, and the three cells before it have no game.
        EXPECT_EQ(c->weekday, 6);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c->cells[i].opponent, -1) << i;
            EXPECT_TRUE(is_shown(cell_part(i, "GFRAMEBUTTON"))) << i;
            EXPECT_EQ(FEELEM_GetButtonFace(cell_part(i, "GFRAMEBUTTON")), 3) << i;
        }
        const char* dates[7] = {"26", "27", "28", "29", "30", "31", "1"};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(text_of(cell_part(i, "DATE")), dates[i]) << i;
        for (int i = 3; i < 6; ++i) {
            EXPECT_EQ(c->cells[i].opponent, 26) << "29..31 March are days 0..2";
            // Cell 3 is season day 0, a home game, so home games fall in odd cells.
            EXPECT_EQ(c->cells[i].home, i % 2 == 1) << i;
            EXPECT_EQ(text_of(cell_part(i, "SCORE")), "CPU");
        }
        // The frame tells the kind of day: B for a home game, Y for an away game and G for no
        // game. Clicks on a cell must name the frame it shows.
        EXPECT_TRUE(is_shown(cell_part(3, "BFRAMEBUTTON")));
        EXPECT_FALSE(is_shown(cell_part(3, "YFRAMEBUTTON")));
        EXPECT_TRUE(is_shown(cell_part(4, "YFRAMEBUTTON")));
        EXPECT_FALSE(is_shown(cell_part(4, "GFRAMEBUTTON")));
        EXPECT_FALSE(is_shown(FELAYOUT_FindByName(FELAYOUT_Root(), "USERCPUTEXT")));
    });
    run();
}

TEST_F(Calendar, FirstUserClubIsShown) {
    SeasonFixture f = daily_season(20);
    // The users are deliberately not in ascending order: 7 is expected because it comes first, not
    // because of its number.
    f.users = {7, 3};
    season(f);
    driver.then([] {
        EXPECT_EQ(SEASONSCR_Calendar()->team, 7);
        EXPECT_TRUE(is_shown(FELAYOUT_FindByName(FELAYOUT_Root(), "USERCPUTEXT")));
    });
    run();
}

TEST_F(Calendar, AfterTheRegularSeasonTheMonthOfTheLastDay) {
    season(daily_season(40));  // the last day is day 126 of the year, in May
    // This bit puts the record past the regular season; it is ORed in to keep the rest of the
    // word.
    SEASON_SetRecordWord(SEASON_CURRENT_GAME, SEASON_RecordWord(SEASON_CURRENT_GAME) | 1u << 8);
    driver.then([] {
        EXPECT_EQ(SEASONSCR_Calendar()->month, 4);
        // Days of the month count from 0 too: day 126 less 120 for 1 May is 6, the 7th.
        EXPECT_EQ(SEASONSCR_Calendar()->dayOfMonth, 6);
    });
    run();
}

TEST_F(Calendar, PlayedGamesShowTheVisitorsScoreFirst) {
    // A game lists the home club first and its score first, while the screen puts the visitor
    // first. On day 1 the scores 2 and 5 therefore read 5-2, a win for the visiting club 25.
    SeasonFixture f = daily_season(20);
    f.days[0][0] = {kShown, 26, true, true, 3, 3};  // a tie at home
    f.days[1][0] = {26, kShown, true, true, 2, 5};  // won away
    f.days[2][0] = {kShown, 26, true, true, 4, 6};  // lost at home
    season(f);
    driver.then([] {
        struct Case {
            int cell;
            const char* score;
            const char* result;
        };
        // A tie gets the same L as a defeat, so only the away win reads W.
        for (const Case& c : {Case{3, "3-3", "L"}, Case{4, "5-2", "W"}, Case{5, "6-4", "L"}}) {
            EXPECT_EQ(text_of(cell_part(c.cell, "SCORE")), c.score) << c.cell;
            // The score is written to two elements, which must stay equal.
            EXPECT_EQ(text_of(cell_part(c.cell, "SHDSCORE")), c.score) << c.cell;
            EXPECT_EQ(text_of(cell_part(c.cell, "WONLOST")), c.result) << c.cell;
        }
    });
    run();
}

TEST_F(Calendar, MonthLeadingCellsOnlyInAprilAndAugust) {
    season(daily_season(140));  // into August
    // Button n selects month n + 2 counted from 0, so 2 is May and 5 is August.
    driver.click("MONTHBUT2");
    driver.then([] {
        const CalendarState* c = SEASONSCR_Calendar();
        EXPECT_EQ(c->month, 4);
        // April starts in column 6 and has 30 days: 36 modulo 7 puts 1 May in column 1.
        EXPECT_EQ(c->weekday, 1) << "1 May is day 120";
        // Club 25 does play on 30 April, the date before this column, yet May leaves the cell
        // empty.
        EXPECT_EQ(c->cells[0].opponent, -1);
        EXPECT_FALSE(is_shown(cell_part(0, "DATE")));
        EXPECT_EQ(text_of(cell_part(1, "DATE")), "1");
        EXPECT_EQ(c->cells[1].opponent, 26);
    });
    driver.click("MONTHBUT5");
    driver.then([this] {
        const CalendarState* c = SEASONSCR_Calendar();
        EXPECT_EQ(c->month, 7);
        EXPECT_EQ(c->weekday, 2) << "1 August is day 212";
        EXPECT_EQ(text_of(cell_part(0, "DATE")), "30");
        EXPECT_EQ(text_of(cell_part(1, "DATE")), "31");
        EXPECT_EQ(text_of(cell_part(2, "DATE")), "1");
        // 30 July is day 210 of the year, less 87 is season day 123. That is odd, so the game is
        // away and its cell shows the Y frame clicked below.
        EXPECT_EQ(c->cells[0].opponent, 26) << "30 July is day 123";
        EXPECT_EQ(c->cells[0].home, 0);
        EXPECT_EQ(c->cells[1].home, 1);
        EXPECT_NE(word(123, 0) & SEASON_GAME_COMPUTER, 0u);
    });
    // A late-July game from the August view is the user's now.
    driver.click("YFRAMEBUTTON", 3, "DAY0");
    driver.then([this] {
        EXPECT_EQ(word(123, 0) & SEASON_GAME_COMPUTER, 0u);
        EXPECT_NE(word(123, 1) & SEASON_GAME_COMPUTER, 0u) << "only the shown club's game";
        EXPECT_EQ(text_of(cell_part(0, "SCORE")), "User");
        EXPECT_TRUE(driver.heard(kPanel));
    });
    driver.click("YFRAMEBUTTON", 3, "DAY0");
    driver.then([this] { EXPECT_NE(word(123, 0) & SEASON_GAME_COMPUTER, 0u) << "and the computer's again"; });
    run();
}

TEST_F(Calendar, PlayedEmptyAndPastTheEndCellsChangeNothing) {
    SeasonFixture f = daily_season(20);
    f.days[1][0] = {26, kShown, true, true, 2, 5};
    season(f);
    std::vector<uint8_t> before;
    // The copy is taken once the screen is open, so only what the clicks change can make a
    // difference.
    driver.then([&] { before = record(); });
    driver.click("YFRAMEBUTTON", 3, "DAY4");   // played
    driver.click("GFRAMEBUTTON", 3, "DAY0");   // no game
    driver.click("GFRAMEBUTTON", 3, "DAY34");  // past the end of April
    driver.then([&] {
        EXPECT_TRUE(record() == before);
        EXPECT_EQ(text_of(cell_part(4, "SCORE")), "5-2");
    });
    run();
}

TEST_F(Calendar, MonthGridsAreColouredOnceAtEntry) {
    SeasonFixture f = daily_season(60);
    for (int d = 0; d < 40; ++d) f.days[d][0].played = true;
    f.currentDay = 40;  // 9 May
    season(f);
    std::vector<uint32_t> colours;
    // Collects 35 colours for each of seven months in order, so May starts at 35 and June at 70.
    // Day names in these grids count from 1 and repeat in each month, hence the search below the
    // month's own element.
    auto grid_colours = [] {
        std::vector<uint32_t> out;
        for (int m = 1; m <= 7; ++m) {
            FeElement* g = FELAYOUT_FindByName(FELAYOUT_Root(), ("MONTH" + std::to_string(m)).c_str());
            for (int k = 1; k <= 35; ++k)
                out.push_back(FELAYOUT_FindByName(g->child, ("DAY" + std::to_string(k)).c_str())->colour);
        }
        return out;
    };
    driver.then([&] {
        EXPECT_EQ(SEASONSCR_Calendar()->month, 4);
        colours = grid_colours();
        EXPECT_EQ(colours[0], 0xFFFFFFu) << "April is past";
        EXPECT_EQ(colours[2 * 35], 0xFF0000u) << "June is ahead";
        const int may = 35;
        EXPECT_EQ(colours[may + 1], 0xFFFFFFu) << "a played day";
        EXPECT_EQ(colours[may + 9], 0xFF0000u) << "9 May has not been played";
    });
    driver.click("MONTHBUT4");
    driver.then([&] {
        EXPECT_EQ(SEASONSCR_Calendar()->month, 6);
        // Showing another month must leave every grid colour as it was at entry.
        EXPECT_TRUE(grid_colours() == colours);
    });
    run();
}

TEST_F(Calendar, ArrowsStepTheClubWithWrapAround) {
    season(daily_season(20));
    driver.click("STATRIGHT");
    driver.then([] { EXPECT_EQ(SEASONSCR_Calendar()->team, 26); });
    // Setting the club in the live state saves 25 clicks to reach the wrap; the next click must
    // start from this value.
    driver.then([] { SEASONSCR_Calendar()->team = 0; });
    driver.click("STATLEFT");
    driver.then([] {
        EXPECT_EQ(SEASONSCR_Calendar()->team, 29);
        // The empty cell proves that the games were read again for the new club, since club 25 has
        // one on that day.
        EXPECT_EQ(SEASONSCR_Calendar()->cells[3].opponent, -1) << "29 has no games";
    });
    run();
}

}  // namespace
