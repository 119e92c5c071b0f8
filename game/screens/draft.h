#pragma once
// Screen 33, the fantasy draft: the current club's 25 places beside the pool players that fit
// the selected place, the user's picks, the computer's picks with their log, a round-by-round
// review, a reset and a computer completion; left finished it commits the new rosters.
#include <cstdint>

#include "game/screens/draftrules.h"

struct FeElement;

// The screen's overlay states.
enum : int32_t {
    DRAFT_OV_NONE = 0,
    DRAFT_OV_ASK_CPU = 1,  // "OVERLAY1": does the user draft?
    DRAFT_OV_ABANDON = 7,  // "OVERLAY5"
    DRAFT_OV_LOG = 9,      // "OVERLAY3", the computer's picks
    DRAFT_OV_LOG_UP = 10,
    DRAFT_OV_TAKEN = 11,  // "OVERLAY4"
    DRAFT_OV_LOG_CLOSE = 13,
    DRAFT_OV_LOG_PAUSE = 14,
    DRAFT_OV_NOT_OPEN = 15,  // "OVERLAY6"
    DRAFT_OV_OVER_CAP = 17,  // "OVERLAY7"
    DRAFT_OV_FINISHED = 19,  // "OVERLAY8"
    DRAFT_OV_REVIEW = 21,    // "DRAFTREVIEW"
    DRAFT_LOG_ROWS = 20,
    DRAFT_REVIEW_ROWS = 17,
    DRAFT_LOG_PAUSE_TICKS = 150,
};

// What the screen keeps besides the draft itself.
struct DraftScreenState {
    int32_t overlay;
    int32_t pickPending;
    int32_t pickByComputer;  // the pending pick was a computer's turn-mode-1 pick
    int32_t cpuPicksShown;   // computer picks shown since the last user turn
    int32_t shownPlace;      // the place the subset was last built for (-1 none)
    int32_t abandonPending;
    int32_t leftBack;  // the abandon question came from the back code
    int32_t ends;
    int32_t abandoned;
    int32_t logLines;
    int32_t reviewRound, reviewScroll;
    char logText[DRAFT_LOG_ROWS][64];
    char pendingLine[64];
    int32_t linePending;
};
extern DraftScreenState DRAFT_screen;

// The element names in slot order (null past the table), for the layout writer.
const char* DRAFT_SlotName(int32_t slot);
int32_t DRAFT_Screen();

// The draft's view: every operation ignores elements the layout lacks.
void DRAFT_ShowPlaceName(int32_t kind);
void DRAFT_ShowSubsetBar(int32_t count);
void DRAFT_ShowPlacesBar(int32_t top);
void DRAFT_ShowSpendable(int32_t amount);
void DRAFT_ResetView();  // the review grid empty, the six buttons normal

void DRAFT_CpuTurn();
void DRAFT_CpuFinishTurn();
void DRAFT_UserTurn();
void DRAFT_HandleInput(uint32_t code);
void DRAFT_PickSelected(DraftList* pool, DraftList* subset);
void DRAFT_Command(int32_t command, DraftList* pool);  // 1 the computer finishes, 2 reset
void DRAFT_UpdateOverlays();
void DRAFT_RefreshGrids();
void DRAFT_AddLogLine(const char* text);
void DRAFT_ShowReviewRound();
int32_t DRAFT_CountRoundPicks();
void DRAFT_PrevPlace();
void DRAFT_NextPlace();
void DRAFT_SetupElements();
void DRAFT_PlacesScrolled(FeElement* bar);
void DRAFT_PoolScrolled(FeElement* bar);
void DRAFT_ReviewScrolled(FeElement* bar);
// The pool and its subset while the screen runs (null otherwise).
DraftList* DRAFT_Pool();
DraftList* DRAFT_Subset();
