#pragma once
// The season team select (screen 22): the clubs the user controls in a new season, and the
// set-up of the season it starts.
#include <cstdint>

#include "game/screens/teamrank.h"

// Bytes 0 (schedule days) and 1 (games a club) of the first calendar word for a season length
// index 0..3; 0 outside.
uint16_t SEASONSCR_SeasonLengthWord(int32_t index);

// Closes the gaps in each rank column of the 30 league clubs: a value nobody holds lowers the
// first holder of every higher value by one.
void SEASONSCR_CompactRanks(TeamRankTable* table);

constexpr int32_t SEASONSCR_CHOSEN_ROWS = 6, SEASONSCR_OVERLAY_ROWS = 16;

struct TeamSelectState {
    int32_t shownTeam;
    int8_t chosen[30];  // in the order chosen, -1 unused
    int32_t count;
    int32_t first;  // the first entry the six rows show
    uint8_t chosenFlag[30];
    int32_t overlayTop;  // 0..14
    int32_t overlayOpen;
    bool pointerDown;  // on the club list last frame
    TeamRankTable ranks;
};
TeamSelectState* SEASONSCR_TeamSelect();

// The calendar, options and length words of a new season from the season set-up choices, and
// both league winners undecided; answers the length index.
int32_t SEASONSCR_WriteSeasonWords();

// The season set-up of FORWARD: user clubs, calendar, schedule, budgets and the cleared
// season purchases. The schedule files must be loaded.
void SEASONSCR_StartSeason();

int32_t SEASONSCR_TeamSelectScreen();
const char* SEASONSCR_TeamSelectSlotName(int32_t slot);  // null past the table
