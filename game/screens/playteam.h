#pragma once
// Screen 17, the play-off team pick: eight bracket positions (four a league), who plays each,
// a team chooser and a rating panel; forward writes the bracket and goes on to the hub.
#include <cstdint>

// The element names in slot order, ended by a null name (the layout writer checks its
// layout against it).
const char* PLAYOFF_TeamPickSlotName(int32_t slot);
int32_t PLAYOFF_TeamPickScreen();

// The first league's and the second league's chooser lists.
extern const int8_t PLAYOFF_ChooserTeams[2][16];
extern const int32_t PLAYOFF_ChooserCounts[2];
// Where the rating panel opens for a position (0..7).
void PLAYOFF_RatingPanelOrigin(int32_t position, int32_t* x, int32_t* y);
// The position's team one step down or up within its league, past teams at the other
// positions of the same half (positions 0..3 and 4..7).
int32_t PLAYOFF_StepPositionTeam(const int8_t teams[8], int32_t position, int32_t direction);
