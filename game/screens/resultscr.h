#pragma once
// Screen 39, the results of the match just played: line score, player of the game, both
// sides' batting and pitching boxes and, in a season with budgets, the points the user teams
// earned. Entering it settles what the match earns; FORWARD carries a challenge chain on.
#include <cstdint>

struct TeamTotals;

// The element names in slot order, ended by a null name (the layout writer builds from it).
const char* RESULTSCR_SlotName(int32_t slot);
int32_t RESULTSCR_Screen();

enum : int32_t {
    RESULTSCR_PAGE_PLAYER = 0,
    RESULTSCR_PAGE_BATTING = 1,
    RESULTSCR_PAGE_PITCHING = 2,
    RESULTSCR_PAGE_POINTS = 3,
    RESULTSCR_LIST_BYTES = 208,
};

// The page after the current one for "STATRIGHT" (step 1) or "STATLEFT" (-1).
int32_t RESULTSCR_StepPage(int32_t page, int32_t step, bool pointsPage);
// The first inning the line score shows, less one: the last nine of a longer game.
int32_t RESULTSCR_FirstShownInning(int32_t innings);
// A side's game points from its tallies.
int32_t RESULTSCR_GamePoints(const TeamTotals& totals, bool won);
int32_t RESULTSCR_AwardGamePoints(int32_t side);
// A player's player-of-the-game score; 0 for one who did not appear.
int32_t RESULTSCR_PlayerScore(int32_t side, int32_t slot);
void RESULTSCR_PickPlayerOfGame(int32_t* side, int32_t* slot, int32_t* position);
// The batting order's nine slots, then the rest by surname, whole name and slot.
void RESULTSCR_OrderBoxList(int32_t list[25], int32_t side);
// The rows a box lists for a side, in display order: batters who appeared (no pitcher under
// the designated-hitter rule), or pitchers who pitched. Returns the count.
int32_t RESULTSCR_BattingRows(const int32_t order[25], int32_t side, int32_t rows[25]);
int32_t RESULTSCR_PitchingRows(const int32_t order[25], int32_t side, int32_t rows[25]);
// Scroll-bar positions of a box listing `count` players: count - 8 from ten on, else 0.
int32_t RESULTSCR_ScrollPositions(int32_t count);
// The special team after this one in a challenge (33..37), -1 after 37 and for other teams.
int32_t RESULTSCR_NextChallengeTeam(int32_t team);
// "FORWARD" outside network games: the end of the flow, or the challenge chain and the flow's
// next screen.
void RESULTSCR_Forward();
