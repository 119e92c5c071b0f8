#pragma once
// Puts the league, team-building and network screens into the front end: their routines into
// the screen table and the hooks through which the front end and the league reach them.

void SCREENS_Install();
