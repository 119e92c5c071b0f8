/*
 * Fills season records byte by byte for play-off tests. finished_season wipes the whole record
 * before it writes the calendar, the options and thirty standings, so games and changed standings
 * have to be added after it. add_game relies on the empty-game mark that finished_season puts in
 * the first slot of days 0 to 9.
 */
#include "tests/support/playoffseason.h"

#include <cstring>

#include "game/league/league.h"
#include "game/league/season.h"

namespace playoffseason {

void set_standing(uint8_t* season, int32_t team, int32_t wins, int32_t losses, int32_t scored,
                  int32_t allowed) {
    // Both run totals are 16-bit, low byte first: 700 is 0x02BC, stored as BC 02.
    uint8_t* p = season + SEASON_STANDINGS + 8 * team;
    p[0] = static_cast<uint8_t>(wins);
    p[1] = static_cast<uint8_t>(losses);
    p[2] = static_cast<uint8_t>(scored);
    p[3] = static_cast<uint8_t>(scored >> 8);
    p[4] = static_cast<uint8_t>(allowed);
    p[5] = static_cast<uint8_t>(allowed >> 8);
    p[6] = static_cast<uint8_t>(wins + losses);
    p[7] = 0;
}

void add_game(uint8_t* season, int32_t day, int32_t home, int32_t visitors, int32_t runsHome,
              int32_t runsVisitors) {
    for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
        // Bit 0x40 marks the end of the day's list; without a marked slot nothing is written. A
        // home id of 64 or more would set that bit in the new word itself.
        if (!(SEASON_GameWord(season, day, g) & 0x40)) continue;
        const uint32_t word = static_cast<uint32_t>(home) | static_cast<uint32_t>(visitors) << 7 |
                              SEASON_GAME_PLAYED | static_cast<uint32_t>(runsHome) << 18 |
                              static_cast<uint32_t>(runsVisitors) << 25;
        SEASON_SetGameWord(season, day, g, word);
        if (g + 1 < SEASON_GAMES_PER_DAY) SEASON_SetGameWord(season, day, g + 1, SEASON_EMPTY_GAME);
        return;
    }
}

void finished_season(uint8_t* season, int32_t innings, int32_t preset) {
    std::memset(season, 0, LEAGUE_SEASON_RECORD_SIZE);
    constexpr int32_t kDays = 10;
    for (int32_t day = 0; day < kDays; ++day) SEASON_SetGameWord(season, day, 0, SEASON_EMPTY_GAME);
    season[SEASON_CALENDAR] = kDays;
    season[SEASON_CALENDAR + 1] = 15;
    season[SEASON_CALENDAR + 2] = kDays - 1;
    season[SEASON_CALENDAR + 3] = kDays - 1;
    std::memset(season + SEASON_USER_TEAMS, 0xFF, 30);
    const uint32_t options = static_cast<uint32_t>(innings) << 13 | static_cast<uint32_t>(preset) << 19;
    std::memcpy(season + SEASON_OPTIONS, &options, 4);
    static constexpr int32_t kFirst[6] = {0, 4, 9, 14, 19, 25};
    static constexpr int32_t kEnd[6] = {4, 9, 14, 19, 25, 30};
    for (int32_t d = 0; d < 6; ++d)
        for (int32_t team = kFirst[d]; team < kEnd[d]; ++team) {
            // Team 6 is third in the division that starts at 4, so 100 - 10 - 1 gives 89 wins and
            // 73 losses.
            const int32_t wins = 100 - 5 * (team - kFirst[d]) - d;
            set_standing(season, team, wins, 162 - wins, 700, 650);
        }
}

}  // namespace playoffseason
