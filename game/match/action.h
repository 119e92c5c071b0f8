#pragma once
// Action sequences of the players: routines run when a route leg or a whole route ends, and
// where a figure looks.
#include <cstdint>

struct PlayerActor;
struct FigureAnim;

enum : int32_t { ACTION_CODES = 9 };  // codes 1..8; 0 none

// Bits of PlayerActor::routeFlags the sequences own.
enum : uint32_t {
    ACTION_TAKE_TURN = 1u << 1,    // the batter-runner stops on first instead of running through
    ACTION_CELEBRATING = 1u << 2,  // a celebration owns the player
};

// All twenty players: the overrun and the second word's bit 2 cleared.
void ACTION_ClearFlags();
void ACTION_ClearOverrun(PlayerActor* actor);
// Runs the routine of a leg's or a route's action code; 0 and unknown codes do nothing.
void ACTION_Run(PlayerActor* actor, int32_t code);

void ACTION_ReachFirst(PlayerActor* actor);    // 1
void ACTION_DecideTurn(PlayerActor* actor);    // 2 and 6
void ACTION_OutCheck(PlayerActor* actor);      // 3
void ACTION_WalkOff(PlayerActor* actor);       // 4
void ACTION_StandOnFirst(PlayerActor* actor);  // 5
void ACTION_StopAtFirst(PlayerActor* actor);   // 7
void ACTION_Celebrate(PlayerActor* actor);     // 8

// End callbacks of the sequences' animations (entries of the match's callback table).
void ACTION_BackToFirst(FigureAnim* fig);
void ACTION_PlaceOnFirst(FigureAnim* fig);
void ACTION_StartCelebration(FigureAnim* fig);
void ACTION_EndCelebration(FigureAnim* fig);

// Where a figure looks: 0..8 a fielder by role, 9 the batter, 11 off, 12 the ball, 13..16 the
// bases first to home, 17 keep. The point is taken now; it does not follow the target.
void ANIM_SetLookTarget(FigureAnim* fig, int32_t code);
// Turns the head toward the point within the neck's arc, once per game tick.
void ANIM_TurnTowardTarget(FigureAnim* fig, const int32_t point[3]);
// A bone's place from the pose's packed coordinates (quarter units).
void LOOK_BonePosition(FigureAnim* fig, int32_t bone, int32_t out[3]);
// 13-bit angles: (b - a) and a, each brought into 0..8191.
int32_t LOOK_AngleDiff(int32_t a, int32_t b);
int32_t LOOK_Wrap(int32_t a);

enum : int32_t {
    LOOK_ARC = 4096,  // the head turns within a half turn around the chest
    LOOK_STEP = 182,  // per tick, about eight degrees
    LOOK_DEAD_ZONE = 113,
    LOOK_PITCH_MIN = 5347,
    LOOK_PITCH_MAX = 7054,
};
