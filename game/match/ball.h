#pragma once
// The ball's match calls: reset, wind, the per-tick step, who holds it and its launches.
#include <cstdint>

struct PlayerActor;

void BALL_Init();
void BALL_InitWind();
void BALL_Step();
// True while the ball flies on its own (thrown, pitched or batted).
bool BALL_InFlight();
void BALL_GiveTo(PlayerActor* actor);  // null: nobody holds it
void BALL_ClearFlight();
void BALL_EndFlight(int32_t settle);
// Flights from a release point; the pitch aims at a box across the plate.
void BALL_LaunchPitch(const int32_t from[3], const int32_t boxLow[3], const int32_t boxHigh[3]);
void BALL_LaunchThrow(const int32_t from[3], const int32_t to[3], int32_t speed);
int32_t BALL_GetSpeedMph();
// Whether the straight line between two points meets a wall of the stadium.
int BALL_LineHitsWall(const int32_t from[3], const int32_t to[3]);
int32_t BALL_GroundHeight(int32_t x, int32_t z);
