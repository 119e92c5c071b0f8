#pragma once
// The load/save overlay as the screens open it.
#include <cstdint>

// Runs the overlay for a save of kind 6 (the challenge game) on the overlay's binding slot;
// non-zero when a save was written.
int32_t SAVEUI_OpenKind6(int32_t overlaySlot);

// The combined list's short name of a save kind ("BAD" for none of them).
const char* SAVEUI_KindName(int32_t kind);

// The error overlay's texts for a save routine's failure code: the front-end text id of its
// first line, and its second line (a text of the bank, or for -12 the overlay's own words).
struct SAVEUI_ErrorTexts {
    int32_t firstId;
    int32_t secondId;      // -1 when `secondText` is the line
    const char* secondText;
};
SAVEUI_ErrorTexts SAVEUI_ErrorTextsFor(int32_t code);

// The load list shows one kind at a time, stepped through a fixed order; the position is
// kept from one opening to the next.
int32_t SAVEUI_ListKind();
// step -1 or +1, wrapping at both ends; answers the kind now shown.
int32_t SAVEUI_StepListKind(int32_t step);

// Runs the overlay for season saves on the overlay's binding slot: 0 when a save was loaded,
// non-zero otherwise.
int32_t SAVEUI_OpenSeason(int32_t overlaySlot);
