#pragma once
// Running speeds (16.16 field units a tick) and the time estimates built on them.
#include <cstdint>

struct PlayerActor;

enum : int32_t {
    RUN_JOG_SPEED = 230686,
    RUN_SLOW_JOG_SPEED = 128159,
    RUN_TROT_SPEED = 487005,
    RUN_REWARD_SPEED = 768955,
    RUN_CATCH_UP_SPEED = 640796,
};

// flags bits 26 and 27: the kind of run a route was laid for.
enum : uint32_t {
    ACTOR_RUN_KIND_26 = 1u << 26,
    ACTOR_RUN_KIND_27 = 1u << 27,
};

// flags2 bits of the locomotion.
enum : uint32_t {
    ACTOR2_RUN_MODE_MASK = 7u << 2,  // 12 or 16: an all-out run
    ACTOR2_CHASING_RUNNER = 1u << 5,
    ACTOR2_WALL_STOP = 1u << 8,
};

// Whether the actor's team is batting.
bool PLAYER_Bats(const PlayerActor* actor);
// Speed for a running rating of 0..255.
int32_t RUNNER_SpeedValue(int32_t rating);
// estimate = 1 asks for the speed a fielder would reach when sent after the ball now.
int32_t PLAYER_RunSpeed(PlayerActor* actor, int32_t estimate);
// Straight ground distance (x and z) in field units.
int32_t PLAYER_GroundDistance(const int32_t a[3], const int32_t b[3]);
// Ticks to reach the point; from null means the actor's position.
int32_t PLAYER_TicksToPoint(PlayerActor* actor, const int32_t from[3], const int32_t point[3],
                            int32_t estimate);
int32_t RUNNER_TimeToPoint(PlayerActor* actor, const int32_t point[3], int32_t estimate);
int32_t PLAYER_TicksForDistance(PlayerActor* actor, int32_t distance);
