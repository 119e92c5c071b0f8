#pragma once
// Screen 2, pick team: the two all-star teams, the controller of each side and the
// difficulty; forward prepares the match and ends the flow.
//
// The pattern the league, team-building and network screens follow: a binding table of
// element names (a slot is a name's position), a navigation table, one load and start, a
// loop of input, forward/back, buttons, navigation and SCREEN_Frame, and an end that names
// the next screen or steps the flow, then finish and unload.
#include <cstdint>

// The element names in slot order, ended by a null name (the layout writer checks its
// layout against it).
const char* PICKTEAM_SlotName(int32_t slot);
int32_t PICKTEAM_Screen();

// The front end's word the rosters screen reads to know it came from here (77).
int32_t FE_GetRostersEntryMarker();
void FE_SetRostersEntryMarker(int32_t marker);
