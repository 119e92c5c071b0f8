#pragma once
// The calendar of the season record as match preparation reads it.
#include <cstdint>

#include "game/league/player.h"

int SEASON_DayHasTeam(const uint8_t* season, int32_t day, int32_t team);
int32_t SEASON_DaysSinceTeamPlayed(int32_t team);
int32_t SEASON_GetCurrentDay();
int32_t SEASON_GetWeekday();
// [0] the calendar word (days, games per team, current day, furthest day), [1] the options
// word without bit 31, [2] the current game's index with bits 7 and 8 of its word at 4 and 5.
void SEASON_GetCalendarState(uint32_t out[3]);
// The stored stamina into a pitcher record, except in exhibition and all-star games.
void SEASON_LoadStamina(int32_t team, int32_t slot, PitcherRecord* record);
// A signed field of a season-record word.
int32_t SEASON_SignedField(int32_t offset, int32_t shift, int32_t width);
