#pragma once
// The calendar of the season record as match preparation reads it.
#include <cstdint>

#include "game/league/player.h"

int SEASON_DayHasTeam(const uint8_t* season, int32_t day, int32_t team);
int32_t SEASON_DaysSinceTeamPlayed(int32_t team);
int32_t SEASON_GetCurrentDay();
int32_t SEASON_GetWeekday();
// The stored stamina into a pitcher record, except in exhibition and all-star games.
void SEASON_LoadStamina(int32_t team, int32_t slot, PitcherRecord* record);
// A signed field of a season-record word.
int32_t SEASON_SignedField(int32_t offset, int32_t shift, int32_t width);
