#pragma once
// Action sequences of the players: routines run when a route leg or a whole route ends.
#include <cstdint>

struct PlayerActor;
struct FigureAnim;

enum : int32_t { ACTION_CODES = 9 };  // codes 1..8; 0 none

void ACTION_ClearFlags();
// Runs the routine of a leg's or a route's action code; 0 and unknown codes do nothing.
void ACTION_Run(PlayerActor* actor, int32_t code);
// Code 5: back on first base after overrunning it.
void ACTION_StandOnFirst(PlayerActor* actor);

// Where a figure looks: 0..8 a fielder by role, 9 the batter, 11 off, 12 the ball, 13..16 the
// bases first to home, 17 keep. The point is taken now; it does not follow the target.
void ANIM_SetLookTarget(FigureAnim* fig, int32_t code);
