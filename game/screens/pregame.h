#pragma once
// Screen 42, the pre-game options of the play-off and season flows: both teams, the stadium,
// the round or the date, the controllers, the level and the innings; forward ends the flow so
// that the prepared match is played, back puts every choice back as it was.
#include <cstdint>

const char* PREGAME_SlotName(int32_t slot);  // null past the last
int32_t PREGAME_Screen();
