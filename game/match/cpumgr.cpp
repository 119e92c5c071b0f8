#include "game/match/cpumgr.h"

#include "game/match/matchstate.h"

// The starter is the pitcher the line-up put on the mound; no reliever is warming.
void CPUMGR_PreparePitching(int32_t side)
{
    if (side < 0 || side > 1) return;
    MATCH_state.pitchersOfRecord[side] = MATCH_state.fieldSlots[side][1];
}

void CPUMGR_ResetAlignment()
{
    MATCH_state.cpuManager[0] = 8;
    MATCH_state.cpuManager[1] = 8;
}
