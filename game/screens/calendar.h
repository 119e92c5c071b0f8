#pragma once
// The season calendar (screen 46): one month of one club's games as 35 day cells, and the
// choice of who plays each unplayed game.
#include <cstdint>

constexpr int32_t SEASONSCR_CALENDAR_CELLS = 35;

struct CalendarCell {
    int32_t opponent;                 // -1 no game
    int32_t cpu;                      // bit 14 of the game word
    int32_t played;                   // bit 15
    int32_t ownScore, opponentScore;  // played games only
    int32_t allStar;
    int32_t home;  // the shown club is at home
};

struct CalendarState {
    int32_t month;  // 0..11
    int32_t team;
    int32_t weekday;     // of the month's first day
    int32_t firstDay;    // day of the year of the month's first day
    int32_t dayOfMonth;  // 0-based: the season's current day at entry, 0 after a month change
    CalendarCell cells[SEASONSCR_CALENDAR_CELLS];
};
CalendarState* SEASONSCR_Calendar();

// Month, day and club of the season's current day (the last day once the regular season is
// over) and the first user club (else 25), with the cells filled.
void SEASONSCR_CalendarFromToday();
// The month's first day and weekday, from the day of the month 0.
void SEASONSCR_CalendarSetMonth(int32_t month);
void SEASONSCR_CalendarFillCells();
// Writes the cell's computer flag into bit 14 of the shown club's game word of that day.
void SEASONSCR_ToggleCellControl(int32_t cell);

int32_t SEASONSCR_CalendarScreen();
const char* SEASONSCR_CalendarSlotName(int32_t slot);  // null past the table
