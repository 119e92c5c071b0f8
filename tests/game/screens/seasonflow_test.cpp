// A short season from the main menu's start to its last game: the set-up screen writes the
// season, the simulation plays it, and the calendar and the standings read it back.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/frontend/mainmenu.h"
#include "game/league/league.h"
#include "game/league/saveflags.h"
#include "game/league/season.h"
#include "game/screens/calendar.h"
#include "game/screens/seasonscr.h"
#include "game/screens/standings.h"
#include "game/screens/teamselect.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/schedulewriter.h"
#include "tests/support/screendriver.h"
#include "tests/support/simseason.h"
#include "tolm/cmn/maths.h"

namespace {

// Clicking ATEAMNAME8 in the set-up picks this club: the element names count from 1 and the clubs
// from 0, so the two must change together.
constexpr int kUserClub = 7;

struct Tally {
    int wins = 0, losses = 0, scored = 0, allowed = 0;
};

class SeasonFlow : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so this check keeps
        // the rest from running on a half-built fixture.
        if (HasFatalFailure()) return;
        for (auto& [name, bytes] : schedule_files::all_files()) files.put(name, bytes);
        SAVE_MarkSaved();
        // A fixed seed gives the simulation the same draws on each run, so a failing season can be
        // repeated.
        RAND_seed(2024);
    }
    void TearDown() override {
        SAVE_MarkSaved();
        LeagueScreens::TearDown();
    }
    // Every club's record from the played game words.
    static std::map<int, Tally> tally() {
        // Only clubs with at least one counted game get an entry, so callers test count before
        // they use at, which throws on an absent key.
        std::map<int, Tally> out;
        const uint8_t* r = LEAGUE_GetSeasonRecord();
        for (int day = 0; day < SEASON_GetDayCount(); ++day)
            for (int g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
                const uint32_t w = SEASON_GameWord(r, day, g);
                // A word with bit 0x40 set is left out even when it is marked as played.
                if ((w & 0x40) || !(w & SEASON_GAME_PLAYED)) continue;
                const int a = SEASON_TeamA(w), b = SEASON_TeamB(w), ra = SEASON_RunsA(w),
                          rb = SEASON_RunsB(w);
                // One game feeds both clubs: at 5-3, a gets 5 scored and 3 allowed, b the reverse.
                // Equal runs would add to these sums but give neither a win nor a loss.
                out[a].scored += ra, out[a].allowed += rb, out[b].scored += rb, out[b].allowed += ra;
                if (ra > rb) ++out[a].wins, ++out[b].losses;
                if (rb > ra) ++out[b].wins, ++out[a].losses;
            }
        return out;
    }
    screendriver::Driver driver;
};

TEST_F(SeasonFlow, FifteenGameSeasonFromTheMenuToItsEnd) {
    const int32_t options[7] = {0, 0, 0, 1, 0, 0, 0};  // 15 games, no budgets, no draft
    MENU_StartSeason(options);
    SCREEN_NextInFlow();
    ASSERT_EQ(SCREEN_runner.nextScreen, SCREEN_SEASONTEAMSELECT);
    // The clicks are only queued here; they act in this order once run calls the screen.
    driver.click("AWAYNAMEGROUP");
    driver.click("ATEAMNAME8");
    driver.click("XBUTTONOV1");
    driver.click("FORWARD");
    driver.run(SEASONSCR_TeamSelectScreen);
    ASSERT_TRUE(driver.done());
    ASSERT_EQ(driver.nextScreen(), SCREEN_SEASONHUB);
    ASSERT_TRUE(SEASON_IsUserTeam(LEAGUE_GetSeasonRecord(), kUserClub));

    const int days = SEASON_GetDayCount();
    ASSERT_GT(days, 0);
    EXPECT_GT(sim_season::play(), 0);
    // The shift binds tighter than the &, so this tests bit 8 of the word.
    EXPECT_NE(SEASON_RecordWord(SEASON_CURRENT_GAME) & 1u << 8, 0u) << "the regular season is over";
    const std::map<int, Tally> expected = tally();

    // The standings carry the record of the played games.
    SEASONSCR_PrepareStandings();
    int clubs = 0;
    for (int group = 0; group < SEASONSCR_STANDINGS_GROUPS; ++group)
        for (const StandingsRow* row = SEASONSCR_Standings()->groups[group]; row->team >= 0; ++row, ++clubs) {
            // A club without a counted game is compared with zeros.
            const Tally t = expected.count(row->team) ? expected.at(row->team) : Tally{};
            EXPECT_EQ(row->standing.wins, t.wins) << row->team;
            EXPECT_EQ(row->standing.losses, t.losses) << row->team;
            EXPECT_EQ(row->standing.runsScored, t.scored) << row->team;
            EXPECT_EQ(row->standing.runsAllowed, t.allowed) << row->team;
        }
    // Guards the loop above, which would pass without comparing anything if the groups were empty.
    EXPECT_EQ(clubs, 30);

    // The calendar opens on the user club in the month of the last day and shows every game
    // of the club once, with the standings' wins.
    SEASONSCR_CalendarFromToday();
    CalendarState* cal = SEASONSCR_Calendar();
    EXPECT_EQ(cal->team, kUserClub);
    int month = 0, dayOfMonth = 0;
    // Adding 87 turns a season day into the day number this call takes: a season of 10 days ends
    // on 96.
    SEASONSCR_DayOfYearToDate(87 + days - 1, &month, &dayOfMonth);
    EXPECT_EQ(cal->month, month);
    std::set<int> seen;
    int wins = 0, games = 0;
    for (int m = 3; m <= 9; ++m) {
        SEASONSCR_CalendarSetMonth(m);
        SEASONSCR_CalendarFillCells();
        for (int i = 0; i < SEASONSCR_CALENDAR_CELLS; ++i) {
            const CalendarCell& c = cal->cells[i];
            if (c.opponent < 0) continue;
            // The season day of cell i: firstDay less weekday is the day in cell 0. With firstDay
            // 90, weekday 2 and i 5 it is 90 - 2 + 5 - 87 = 6.
            const int day = cal->firstDay - cal->weekday + i - 87;
            // The set lives across the months, so a game repeated in a neighbouring month's cells
            // fails here.
            EXPECT_TRUE(seen.insert(day).second) << "day " << day << " shown twice";
            EXPECT_TRUE(c.played) << day;
            ++games;
            wins += c.ownScore > c.opponentScore;
        }
    }
    // Counted from the schedule itself, so a game missing from the calendar shows up as a
    // difference.
    int playingDays = 0;
    for (int day = 0; day < days; ++day)
        playingDays += SEASON_DayHasTeam(LEAGUE_GetSeasonRecord(), day, kUserClub);
    EXPECT_EQ(games, playingDays);
    EXPECT_EQ(wins, expected.count(kUserClub) ? expected.at(kUserClub).wins : 0);
}

}  // namespace
