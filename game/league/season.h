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
uint32_t SEASON_RecordWord(int32_t offset);
void SEASON_SetRecordWord(int32_t offset, uint32_t value);

// ---- Schedule, standings and results ----
// Game word of a schedule slot: bits 0-6 team A (home; bit 6 set = an empty slot), 7-13
// team B, 14 computer game, 15 played, 16 second league, 17 all-star game, 18-24 and 25-31
// the runs of A and B.
enum : uint32_t {
    SEASON_GAME_COMPUTER = 1u << 14,
    SEASON_GAME_PLAYED = 1u << 15,
    SEASON_GAME_SECOND_LEAGUE = 1u << 16,
    SEASON_GAME_ALL_STAR = 1u << 17,
    SEASON_EMPTY_GAME = 127u | 127u << 7,
};
enum : int32_t {
    SEASON_MAX_DAYS = 188,
    SEASON_GAMES_PER_DAY = 15,
    SEASON_LEAGUE_TEAMS = 30,
    SEASON_FULL_SCHEDULE = 0xA2,  // games-per-team byte of the 162-game file
    SEASON_SCHEDULE_ENTRY = 36,
};
uint32_t SEASON_GameWord(const uint8_t* season, int32_t day, int32_t game);
void SEASON_SetGameWord(uint8_t* season, int32_t day, int32_t game, uint32_t word);
inline int32_t SEASON_TeamA(uint32_t word) { return static_cast<int32_t>(word & 0x7F); }
inline int32_t SEASON_TeamB(uint32_t word) { return static_cast<int32_t>((word >> 7) & 0x7F); }
inline int32_t SEASON_RunsA(uint32_t word) { return static_cast<int32_t>((word >> 18) & 0x7F); }
inline int32_t SEASON_RunsB(uint32_t word) { return static_cast<int32_t>((word >> 25) & 0x7F); }

// length 0..2: the two leagues' 15-, 30- or 60-game files; 3 the 162-game file for both.
void SEASON_LoadScheduleFiles(int32_t length);
// Frees the loaded files without building (a set-up left before its end).
void SEASON_FreeScheduleFiles();
void SEASON_BuildSchedule();
void SEASON_ShuffleRange(int32_t first, int32_t last, int32_t* order);

// The calendar bytes a loaded season may hold: at most 188 days, a current and a furthest day
// no later than that, a current game index 0..14.
bool SEASON_CalendarValid(const uint8_t* season);

void SEASON_GetTeamStanding(int32_t team, uint32_t out[2]);
int32_t SEASON_GetDayCount();
int32_t SEASON_AdvanceDay();  // 0 the day advanced, 3 the regular season is over
int32_t SEASON_FindLeagueLeader(const uint8_t* season, int32_t league);
int32_t SEASON_FindClinchedTeam(int32_t league);  // -1 none
void SEASON_SetupScheduledGame(int32_t day, int32_t game, int32_t simulate);
// 0, or 3 / 4 when the first / second league has just been decided.
int32_t SEASON_RecordGameResult();
int32_t SEASON_AddMakeupGame(uint8_t* season, int32_t teamA, int32_t teamB);  // 1 a day was found
void SEASON_StoreMatchStats(const uint8_t* season);
// The simulated twins: the teams, scores and statistics of the SimulationBlock.
int32_t SEASON_RecordSimGameResult();
void SEASON_StoreSimMatchStats();
void SEASON_GetTeamSummary(int32_t team, int32_t out[17]);

// ---- Award scores ----
int32_t SEASON_BatterAwardScore(int32_t slot, int32_t team);   // -1 below the minimum
int32_t SEASON_PitcherAwardScore(int32_t slot, int32_t team);  // -1 for others
void SEASON_FindBestBatter(int32_t league, int32_t* team, int32_t* slot);
void SEASON_FindBestPitcher(int32_t league, int32_t* team, int32_t* slot);
