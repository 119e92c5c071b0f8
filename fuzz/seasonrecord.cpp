// Arbitrary season-record bytes as a loaded season save brings them: records the save check
// accepts give day views and head-to-head counts within the schedule.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/league/league.h"
#include "game/league/season.h"
#include "game/screens/seasonscr.h"
#include "tests/support/seasonlayout.h"

namespace {

void trap_unless(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    std::vector<uint8_t> record(LEAGUE_SEASON_RECORD_SIZE);
    seasonlayout::SeasonFixture f;
    for (int day = 0; day < 12; ++day) {
        std::vector<seasonlayout::Game> games;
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
    std::memset(rec, 0, LEAGUE_SEASON_RECORD_SIZE);
    std::memcpy(rec, data, std::min<size_t>(size, LEAGUE_SEASON_RECORD_SIZE));
    if (!SEASON_CalendarValid(rec)) return 0;
    for (int32_t day : {0, static_cast<int32_t>(rec[SEASON_CALENDAR + 2]), SEASON_GetDayCount() - 1}) {
        SEASONSCR_DecodeDay(day);
        const SeasonDayView* v = SEASONSCR_View();
        trap_unless(v->shownDay >= 0 && v->shownDay < SEASON_MAX_DAYS);
        trap_unless(v->gameCount >= 0 && v->gameCount <= SEASON_GAMES_PER_DAY);
    }
    const int32_t a = size > 0 ? data[0] % 32 : 0, b = size > 1 ? data[1] % 32 : 1;
    int32_t winsA = 0, winsB = 0;
    SEASONSCR_HeadToHead(a, b, &winsA, &winsB);
    trap_unless(winsA >= 0 && winsB >= 0 && winsA + winsB <= SEASON_MAX_DAYS * SEASON_GAMES_PER_DAY);
    return 0;
}
