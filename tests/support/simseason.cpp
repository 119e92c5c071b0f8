/*
 * Plays a season through the simulation on the shared season record: reset_record prepares the
 * record, play walks its schedule slot by slot and standings copies out the result.
 */
#include "tests/support/simseason.h"

#include <cstring>

#include "game/league/league.h"
#include "game/league/season.h"
#include "game/league/simblock.h"
#include "game/league/simgame.h"

namespace sim_season {

void reset_record() {
    uint8_t* r = LEAGUE_GetSeasonRecord();
    std::memset(r, 0, LEAGUE_SEASON_RECORD_SIZE);
    // These bytes must be set after the clearing above, which would wipe them.
    std::memset(r + SEASON_USER_TEAMS, 255, 30);
    std::memset(r + SEASON_WINNERS, 0xFF, 2);
    r[SEASON_CALENDAR] = 163;
    r[SEASON_CALENDAR + 1] = SEASON_FULL_SCHEDULE;
    SEASON_LoadScheduleFiles(3);
    SEASON_BuildSchedule();
}

int32_t play(GameStep prepared, GameStep played, void* context) {
    const uint8_t* r = LEAGUE_GetSeasonRecord();
    int32_t games = 0;
    const int32_t days = SEASON_GetDayCount();
    for (int32_t day = 0; day < days; ++day) {
        for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
            const uint32_t word = SEASON_GameWord(r, day, g);
            // Slots with bit 0x40 set or holding the all-star game are passed over and not
            // counted.
            if ((word & 0x40) || (word & SEASON_GAME_ALL_STAR)) continue;
            SEASON_SetupScheduledGame(day, g, 1);
            if (prepared) prepared(context);
            SIM_PlayGame();
            if (played) played(context);
            SEASON_RecordSimGameResult();
            ++games;
        }
        // An answer of 3 ends the season, even if the day count is not reached.
        if (SEASON_AdvanceDay() == 3) break;
    }
    return games;
}

std::vector<uint8_t> standings() {
    const uint8_t* r = LEAGUE_GetSeasonRecord() + SEASON_STANDINGS;
    // A copy of 8 bytes per team, so later games do not change it.
    return std::vector<uint8_t>(r, r + 8 * SEASON_LEAGUE_TEAMS);
}

}  // namespace sim_season
