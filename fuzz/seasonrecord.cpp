// Arbitrary season-record bytes as a loaded season save brings them: records the save check
// accepts give day views, head-to-head counts, calendar cells and standings within the
// schedule and the league.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/league/league.h"
#include "game/league/season.h"
#include "game/screens/calendar.h"
#include "game/screens/seasonscr.h"
#include "game/screens/standings.h"
#include "tests/support/seasonlayout.h"

namespace {

// Loads arbitrary bytes as the season record and, once the calendar check accepts them, drives the
// day view, head-to-head count, calendar and standings from it. The screen calls leave their
// results in shared state, which is read back through the returned pointers and held to its
// ranges. A value out of range traps at once, so the fuzzer keeps the input that led to it.
void trap_unless(bool ok) {
    if (!ok) __builtin_trap();
}

void check_calendar(int32_t team) {
    SEASONSCR_CalendarFromToday();
    CalendarState* cal = SEASONSCR_Calendar();
    trap_unless(cal->month >= 0 && cal->month < 12 && cal->team >= 0 && cal->team < 30);
    // The month and team picked by SEASONSCR_CalendarFromToday are checked first, since this line
    // overwrites the team.
    cal->team = team;
    for (int32_t month = 3; month <= 9; ++month) {
        SEASONSCR_CalendarSetMonth(month);
        SEASONSCR_CalendarFillCells();
        for (int32_t i = 0; i < SEASONSCR_CALENDAR_CELLS; ++i) {
            trap_unless(cal->cells[i].opponent >= -1 && cal->cells[i].opponent < 128);
            SEASONSCR_ToggleCellControl(i);
        }
    }
}

void check_standings() {
    SEASONSCR_PrepareStandings();
    for (int32_t group = 0; group < SEASONSCR_STANDINGS_GROUPS; ++group) {
        SEASONSCR_RankDivision(group);
        for (const StandingsRow* r = SEASONSCR_Standings()->groups[group]; r->team >= 0; ++r)
            trap_unless(r->rank >= 1 && r->rank <= 6 && r->gamesBehind >= 0);
    }
    for (int32_t league = 0; league < 2; ++league) {
        SEASONSCR_RankWildCard(league);
        // Counted over the league's three divisions together, as the limit of 4 is per league;
        // league 1 covers groups 3 to 5.
        int32_t ranked = 0;
        for (int32_t d = 0; d < 3; ++d)
            for (const StandingsRow* r = SEASONSCR_Standings()->groups[3 * league + d]; r->team >= 0; ++r) {
                ranked += r->wildCardRank > 0;
                if (r->wildCardRank > 0) trap_unless(r->wildCardBehind >= 0);
            }
        trap_unless(ranked <= 4);
    }
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    std::vector<uint8_t> record(LEAGUE_SEASON_RECORD_SIZE);
    seasonlayout::SeasonFixture f;
    for (int day = 0; day < 12; ++day) {
        std::vector<seasonlayout::Game> games;
        // Day 11 gets 12 games, 0 against 29 up to 11 against 18, so no team appears twice in a
        // day.
        for (int g = 0; g < 1 + day % 15; ++g) games.push_back({g, 29 - g, day < 6, true, day % 7, g % 5});
        f.days.push_back(games);
    }
    f.days[3][0].allStar = true;
    f.currentDay = 6;
    f.users = {4};
    seasonlayout::write_season(record.data(), f);
    out.push_back(record);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t* rec = LEAGUE_GetSeasonRecord();
    // The record outlives a single input, so without this a short input would keep bytes from the
    // run before.
    std::memset(rec, 0, LEAGUE_SEASON_RECORD_SIZE);
    std::memcpy(rec, data, std::min<size_t>(size, LEAGUE_SEASON_RECORD_SIZE));
    if (!SEASON_CalendarValid(rec)) return 0;
    for (int32_t day : {0, static_cast<int32_t>(rec[SEASON_CALENDAR + 2]), SEASON_GetDayCount() - 1}) {
        SEASONSCR_DecodeDay(day);
        const SeasonDayView* v = SEASONSCR_View();
        trap_unless(v->shownDay >= 0 && v->shownDay < SEASON_MAX_DAYS);
        trap_unless(v->gameCount >= 0 && v->gameCount <= SEASON_GAMES_PER_DAY);
    }
    // The head-to-head also gets 30 and 31, past the 30 teams, while the calendar gets a % 30:
    // byte 63 gives 31, then 1.
    const int32_t a = size > 0 ? data[0] % 32 : 0, b = size > 1 ? data[1] % 32 : 1;
    int32_t winsA = 0, winsB = 0;
    SEASONSCR_HeadToHead(a, b, &winsA, &winsB);
    trap_unless(winsA >= 0 && winsB >= 0 && winsA + winsB <= SEASON_MAX_DAYS * SEASON_GAMES_PER_DAY);
    check_calendar(a % 30);
    check_standings();
    return 0;
}
