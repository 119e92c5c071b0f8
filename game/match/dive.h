#pragma once
// Dives, leaps and wall climbs: when a computer fielder dives, the moves themselves, and the
// reach tests the ball drawing asks for.
#include <cstdint>

struct PlayerActor;

constexpr int32_t FIELDER_DIVE_ANIM = 72;

int32_t FIELDER_DiveRate(int32_t speed);
int32_t FIELDER_DiveReach(int32_t speed);
// Forgets the reach kept for the last speed (the dive animation was loaded anew).
void FIELDER_ResetDiveReach();
// The dive's frames (22..32) when he should dive at the point now, else 0; d <= 0 and
// ticks <= 0 ask for his distance and the ball's time.
int32_t FIELDER_ShouldDive(PlayerActor* actor, const int32_t point[3], int32_t d, int32_t ticks);
// Ticks until the ball passes the point.
int32_t BALL_TicksToPoint(const int32_t point[3]);
void FIELDER_DiveHint();

void FIELDER_StartDive(PlayerActor* actor, int32_t straight);
void FIELDER_StartLeap(PlayerActor* actor);
void FIELDER_JumpOrDive(PlayerActor* actor);
// 1 when a wall climb started.
int FIELDER_WallCheck(PlayerActor* actor);
// Kind 3 the wall climb (answers 71), kind 15 a fall (answers the animation); others -1.
int32_t FIELDER_SpecialAnim(PlayerActor* actor, int32_t kind);

// The controlled fielder who can reach the high ball two ticks from now, or null.
PlayerActor* FIELDER_BallInReach();
// The landing marker's test: sets the reach flag when the chaser can get to the landing point.
void FIELDER_CheckCatchable();
