#include "game/screens/seasonscr.h"

#include <algorithm>

#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/season.h"

void SEASONSCR_HeadToHead(int32_t a, int32_t b, int32_t* winsA, int32_t* winsB) {
    *winsA = *winsB = 0;
    const uint8_t* season = LEAGUE_GetSeasonRecord();
    const int32_t last = std::min<int32_t>(season[SEASON_CALENDAR + 2], SEASON_MAX_DAYS - 1);
    for (int32_t day = 0; day <= last; ++day)
        for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
            const uint32_t w = SEASON_GameWord(season, day, g);
            if (w & 0x40) break;
            if (!(w & SEASON_GAME_PLAYED)) continue;
            const int32_t home = SEASON_TeamA(w), away = SEASON_TeamB(w);
            const int32_t runsHome = SEASON_RunsA(w), runsAway = SEASON_RunsB(w);
            if (runsHome == runsAway) continue;
            const int32_t winner = runsHome > runsAway ? home : away;
            const int32_t loser = runsHome > runsAway ? away : home;
            if (winner == a && loser == b) ++*winsA;
            if (winner == b && loser == a) ++*winsB;
        }
}

int32_t SEASONSCR_IsUserTeam(int32_t team) { return SEASON_IsUserTeam(LEAGUE_GetSeasonRecord(), team) ? 1 : 0; }
