#pragma once
// Routes of the players: stopping, placing and sending a player somewhere.
#include <cstdint>

struct PlayerActor;

void ROUTE_Stop(PlayerActor* actor);
// Makes the actor active, puts him on the point with his route stopped and, unless anim
// is -1, plays it with that heading.
void PLAYER_PlaceAt(PlayerActor* actor, const int32_t point[3], int32_t anim, int32_t heading);
void PLAYER_RouteTo(PlayerActor* actor, const int32_t from[3], const int32_t to[3], int32_t baseCode);
