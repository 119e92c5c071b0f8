#pragma once
// The twenty players of a match: their match-start reset and their speed class.
#include <cstdint>

struct PlayerActor;

// Bits of PlayerActor::flags kept by the match-start reset and the speed class.
enum : uint32_t {
    ACTOR_SPEED_SHIFT = 22,
    ACTOR_SPEED_MASK = 7u << 22,
};

// Match-start reset of the twenty actors, the rating boosts of the teams' rewards and the
// four umpires.
void MATCH_InitActors();
// 7 for the slowest runner down to 4 for the fastest, from the running rating.
int32_t ACTOR_SpeedClass(const PlayerActor* actor);
void ACTOR_SetSpeedClass(PlayerActor* actor);
