#pragma once
// Routes of the players: up to six straight legs walked at the running speed, the per-tick
// step along them, the arrival, speed bursts and reaction delays.
#include <cstdint>

struct PlayerActor;

enum : int32_t {
    ROUTE_MAX_DISTANCE = 8000,
    ROUTE_LEG_REACHED = 40,  // units in x and in z
    ROUTE_SNAP = 32,
    ROUTE_NO_ANIM = 9999,
    ROUTE_DUGOUT = 5,
};

// A player batting or pitching (these action bits) is not routed.
inline constexpr uint32_t ROUTE_BAT_OR_PITCH_ACTIONS = (1u << 18) | (1u << 23) | (1u << 24);

void ROUTE_ResetAll();
void ROUTE_Reset(PlayerActor* actor);
void ROUTE_Stop(PlayerActor* actor);
void ROUTE_StopAndStand(PlayerActor* actor);
int ROUTE_Done(const PlayerActor* actor);
// Refused silently when from and to are more than ROUTE_MAX_DISTANCE apart.
void ROUTE_To(PlayerActor* actor, const int32_t from[3], const int32_t to[3], int32_t baseCode);
// 1: do not start (too far, already there, already heading there, animation locked).
int ROUTE_Check(PlayerActor* actor, const int32_t from[3], const int32_t to[3], int32_t code);
void ROUTE_ToChecked(PlayerActor* actor, const int32_t from[3], const int32_t to[3], int32_t baseCode);
void ROUTE_StartRun(PlayerActor* actor);
void ROUTE_PlayRunAnim(PlayerActor* actor, int32_t heading);
void ROUTE_Step(PlayerActor* actor);
// 1 when an arrival animation was played.
int ROUTE_Finish(PlayerActor* actor);
// Makes the actor active, puts him on the point with his route stopped and, unless anim
// is -1, plays it with that heading.
void PLAYER_PlaceAt(PlayerActor* actor, const int32_t point[3], int32_t anim, int32_t heading);
void PLAYER_RouteTo(PlayerActor* actor, const int32_t from[3], const int32_t to[3], int32_t baseCode);
void PLAYER_StepLocomotion(PlayerActor* actor);
void PLAYER_Burst(PlayerActor* actor, int32_t ticks);
void PLAYER_SetReaction(PlayerActor* actor);
void PLAYER_SetAllReactions();
// At match start: the ground travel of the slides 53 and 52 and the stop 46; the two slide
// lengths also go into the match state.
void ROUTE_InitSlideTravel();
// x, z and length of that travel for 53, 52 or 46; zeros for any other animation.
void ROUTE_GetTravel(int32_t anim, int32_t out[3]);
// The runner code's own word of the route block.
void ROUTE_SetRunnerWord(PlayerActor* actor, int16_t value);
// 10-bit heading from one ground point toward another.
int32_t ROUTE_Heading(const int32_t from[3], const int32_t to[3]);
