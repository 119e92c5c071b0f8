#pragma once
// Action sequences of the players: routines run when a route leg or a whole route ends.
#include <cstdint>

struct PlayerActor;

enum : int32_t { ACTION_CODES = 9 };  // codes 1..8; 0 none

void ACTION_ClearFlags();
// Runs the routine of a leg's or a route's action code; 0 and unknown codes do nothing.
void ACTION_Run(PlayerActor* actor, int32_t code);
// Code 5: back on first base after overrunning it.
void ACTION_StandOnFirst(PlayerActor* actor);
