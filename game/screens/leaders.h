#pragma once
// The league leaders: the ranking of one statistic column over one league or both, the
// playing-time rule, the thresholds the broadcast captions compare a batter with, and the
// leaders screen.
#include <cstdint>

#include "game/league/player.h"
#include "game/league/stats.h"

enum : int32_t {
    LEADERS_SHOWN = 30,  // places of the screen's table
    LEADERS_THRESHOLD_PLACES = 20,
    LEADERS_NO_VALUE = -1,       // an empty place of a table
    LEADERS_INVERTED = 1000000,  // lower-is-better columns rank as this minus the raw value
    LEADERS_MAX_PLACES = 400,
};

// League filter: 0 teams 0..13, 1 teams 14..29, 2 both. Period 0 the season or play-off
// records, 1 the base statistics. Record kind 0 the totals, 1 the split statistics.
// Empty places get team and slot -1. n is capped at LEADERS_MAX_PLACES; values (optional)
// receives the ranking values.
void LEADERS_BuildTable(int32_t* teams, int32_t* slots, int32_t column, int32_t league, int32_t period,
                        int32_t n, int32_t kind, int32_t* values = nullptr);
// The minimum-playing-time rule of a column; pitching is null for a non-pitcher.
int32_t LEADERS_Qualifies(int32_t team, const BattingStats* batting, const PitchingStats* pitching,
                          int32_t period, int32_t column);
// The place a value takes in a descending table of n: 1 and *position when it enters.
int32_t LEADERS_FindInsertPos(const int32_t* values, int32_t value, int32_t* position, int32_t n);
// The value a player ranks with in a column (LEADERS_NO_VALUE when the column has none).
int32_t LEADERS_PlayerValue(int32_t column, const PlayerRecord* record, const BattingStats* batting,
                            const PitchingStats* pitching);
// The games-played rule's team games and innings a game for a team in a period; false when
// the team takes no part (a club outside the play-off eight).
bool LEADERS_PlayingTime(int32_t team, int32_t period, int32_t* games, int32_t* innings);

// The thresholds and game counts of the settings block.
void LEADERS_Compute(int32_t period);

// ---- Screen 28 ----
enum : int32_t { LEADERS_COLUMNS = 21 };  // 0..11 batting, 12..20 pitching

struct LeadersScreenState {
    int32_t league;       // 0, 1 or 2 (both)
    int32_t view;         // 0 batters, 1 pitchers
    int32_t firstColumn;  // column list index of the first shown statistic
    int32_t sortColumn;
    int32_t scrollTop;  // 0..15
    int32_t period;
    int32_t lastScreen;
};

struct LeadersRow {
    int32_t team, slot;  // -1: an empty place
    char name[32];
    char teamText[32];
    char stats[3][11];
};

int32_t LEADERS_Screen();
// The rows of the table for three columns from the first shown one; with rebuild the table is
// ranked again on the sort column.
void LEADERS_FillRows(LeadersRow* rows, int32_t firstColumn, int32_t sortColumn, int32_t league,
                      int32_t period, int32_t rebuild, int32_t n);
void LEADERS_DrawGrid(const LeadersRow* rows, int32_t scrollTop, int32_t sortColumn);
void LEADERS_Scrolled();
const LeadersScreenState* LEADERS_State();
const char* LEADERS_SlotName(int32_t slot);
int32_t LEADERS_ColumnId(int32_t index);
