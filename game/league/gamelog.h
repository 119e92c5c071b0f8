#pragma once
// The play log of a match: a byte log of events inside the match state block (so it is saved
// and restored with the match), a cursor that walks it event by event, and two ratings read
// back from it. The event code decides an event's length.
#include <cstdint>

enum : int32_t {
    GAMELOG_BATTER_UP = 0x00,  // data: side x 128 + roster slot
    GAMELOG_START = 0xA0,      // the match loop appends it first
    GAMELOG_HALF_INNING =
        0xA1,            // data: 2 x (inning - 1) + (1 when the home team bats), visitors' runs, home runs
    GAMELOG_END = 0xFF,  // searching for it finds the end of the log
};

int32_t GAMELOG_EventLength(int32_t code);

void GAMELOG_Reset();
void GAMELOG_Append(int32_t byte);
int32_t GAMELOG_Length();

// Walks; data (when given) receives the address of the byte after the event's code.
int32_t GAMELOG_First(const uint8_t** data);
int32_t GAMELOG_Next(const uint8_t** data);
int32_t GAMELOG_Last(const uint8_t** data);
int GAMELOG_FindFirst(int32_t code, const uint8_t** data);
int GAMELOG_FindNext(int32_t code, const uint8_t** data);
int GAMELOG_FindPrevious(int32_t code, const uint8_t** data);
int32_t GAMELOG_GetCursor();  // -1 when unset
int32_t GAMELOG_GetCursorInning();
int GAMELOG_SeekInning(int32_t inning);
int32_t GAMELOG_TrimLimit();

// The last plate appearance of the match figure `actor` (an actor of the bound match block).
int GAMELOG_FindPlayerEvent(const void* actor, int32_t* code, int32_t* inning);
int32_t GAMELOG_GetPlayerLastEvent(const void* actor);  // 0 when none

int32_t GAMELOG_RatePitcherRecent(int32_t innings, int32_t pitcher);
int32_t GAMELOG_RateRecentInnings(int32_t innings);
