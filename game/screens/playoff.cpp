#include "game/screens/playoff.h"

#include <cstring>

#include "game/league/league.h"

void PLAYOFF_ResetSeasonRecord(uint8_t* record) { std::memset(record, 0, LEAGUE_SEASON_RECORD_SIZE); }
