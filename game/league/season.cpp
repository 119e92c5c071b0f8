#include "game/league/roster.h"

int SEASON_IsUserTeam(const uint8_t* season, int32_t team) {
    for (int32_t k = 0; k < 30; ++k)
        if (season[SEASON_USER_TEAMS + k] != 255 && season[SEASON_USER_TEAMS + k] == team) return 1;
    return 0;
}
