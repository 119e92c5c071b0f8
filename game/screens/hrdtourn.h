#pragma once
// Screen 19, the home-run tournament: the bracket round by round, each pairing simulated at
// once or played through the contest set-up, the first round's entrants editable, and the
// bracket saved and loaded with the contest set-up record.
#include <cstdint>

// The element names in slot order, ended by a null name (the layout writer builds from it).
const char* HRD_TournamentSlotName(int32_t slot);
// The names inside each round group's pairs ("PAIR%i"), in the order the layout holds them.
const char* HRD_PairElementName(int32_t n);
int32_t HRD_TournamentScreen();
void HRD_ShowRound();
// The pairing's two entrants become participants 1 and 0 and the flow goes on to the set-up.
void HRD_PlayPair(int32_t pair);
