#pragma once
// The season hub's layout ("schedule.fel" in "zseadays.big"): every element the hub binds or
// finds by name, the seven game slots with their inner elements, the trade-offer popup and
// the overlays; and a season fixture writer (game words, standings, user clubs, calendar).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/layoutwriter.h"

namespace seasonlayout {

std::string hub();
layoutwriter::Bytes hub_archive();
std::vector<std::pair<std::string, std::string>> layouts();

// A season record: `days` days of `games` each (played games carry their scores), the user
// clubs, the current day and the first day of the year.
struct Game {
    int32_t home, visitor;
    bool played = false, cpu = true;
    int32_t homeRuns = 0, visitorRuns = 0;
    bool allStar = false;
};
struct SeasonFixture {
    std::vector<std::vector<Game>> days;
    std::vector<int32_t> users;
    int32_t currentDay = 0;
    int32_t firstDayOfYear = 90;
    int32_t innings = 9;
    int32_t lengthCode = 3;
};
void write_season(uint8_t* record, const SeasonFixture& fixture);

}  // namespace seasonlayout
