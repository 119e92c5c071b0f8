#pragma once
// Action sequences of the players.
void ACTION_ClearFlags();
