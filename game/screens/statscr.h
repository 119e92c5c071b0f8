#pragma once
// The team statistics screen (screen 32): one team's 25 players on four pages (batting and
// pitching statistics, batting and pitching attributes), in four situations, from the
// season's statistics or the base statistics, sorted by any column.
#include <cstdint>

enum : int32_t {
    STATSCR_STAT_COLUMNS = 58,       // pages 1 (0..30) and 2 (31..57)
    STATSCR_ATTRIBUTE_COLUMNS = 17,  // pages 3 (0..8) and 4 (9..16) of the attribute list
    STATSCR_ALL_COLUMNS = STATSCR_STAT_COLUMNS + STATSCR_ATTRIBUTE_COLUMNS,
    STATSCR_ROWS = 25,
    STATSCR_CELL = 11,
    STATSCR_FIRST_ATTRIBUTE = STATSCR_STAT_COLUMNS,  // a sort index of attribute k is this + k
};

struct StatsRow {
    char name[32];
    char jersey[12];
    int32_t slot;  // -1 for an empty roster slot
    char text[STATSCR_ALL_COLUMNS][STATSCR_CELL];
    int32_t raw[STATSCR_ALL_COLUMNS];
};

struct StatsTable {
    int32_t teamText;
    StatsRow rows[STATSCR_ROWS];
    int32_t count;
};

struct StatsScreenState {
    int32_t page;       // 1..4
    int32_t situation;  // 0..3
    int32_t source;     // 0 the season's statistics, 1 the base statistics
    int32_t team;
    int32_t firstColumn;  // page column index (attribute list index on pages 3 and 4)
    int32_t firstRow;     // 0..12
    int32_t sortColumn;   // index into all pages' columns
    int32_t lastScreen;
};

StatsScreenState* STATSCR_State();
// The formatter id of a column index of all pages (attribute columns: their rating id).
int32_t STATSCR_ColumnId(int32_t index);
int32_t STATSCR_ColumnHeader(int32_t index);
// The split a situation reads on a batting (pitching 0) or pitching page.
uint32_t STATSCR_SituationSplit(int32_t situation, int32_t pitching);
// Fills the table in the state's page and situation; with sort set ordered by the sort column.
void STATSCR_BuildPlayerTable(StatsTable* table, int32_t team, int32_t source, int32_t sort);
// 1 when the team is one of the 8 play-off seeds.
int32_t STATSCR_IsPlayoffTeam(int32_t team);
int32_t STATSCR_Screen();
const char* STATSCR_SlotName(int32_t slot);
