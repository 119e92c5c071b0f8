#pragma once
// The held game: the snapshot of a match left unfinished, kept until it is resumed,
// saved or dropped. The slot owns its block.
#include "game/league/snapshot.h"

// Takes the block over; the block held before is freed (null just drops it).
void SAVE_SetHeldGame(MatchSnapshot* snapshot);
MatchSnapshot* SAVE_GetHeldGame();
bool SAVE_HasHeldGame();
void SAVE_FreeHeldGame();
