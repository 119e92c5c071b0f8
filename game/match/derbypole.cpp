#include "game/match/contest.h"

namespace {

int poleHit = 0;

}  // namespace

// Kept outside the match block: the contest clears it at each batter's set-up.
void DERBY_FlagPoleHit() { poleHit = 1; }
int DERBY_PoleHit() { return poleHit; }
void DERBY_ClearPoleHit() { poleHit = 0; }
