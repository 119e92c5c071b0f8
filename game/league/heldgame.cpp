/*
 * Owns one heap-allocated match snapshot in a single slot; replacing or clearing it frees the old
 * one.
 */
#include "game/league/heldgame.h"

#include "tolm/cmn/mem.h"

namespace {
MatchSnapshot* held = nullptr;
}  // namespace

void SAVE_SetHeldGame(MatchSnapshot* snapshot) {
    // Setting the block already held again must not free it.
    if (held && held != snapshot) MEM_free(held);
    held = snapshot;
}

MatchSnapshot* SAVE_GetHeldGame() { return held; }

bool SAVE_HasHeldGame() { return held != nullptr; }
void SAVE_FreeHeldGame() { SAVE_SetHeldGame(nullptr); }
