#pragma once
// The twenty players of a match: their roles at the start and their movement.
struct PlayerActor;

// Role references of the fielding side and the first batter; the fielders become active.
void MATCH_InitActors();
// One tick of movement toward the actor's goal.
void ACTOR_Locomote(PlayerActor* actor);
