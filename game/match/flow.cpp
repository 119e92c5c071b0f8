#include "game/match/flow.h"

#include "game/match/matchstate.h"

void PLAY_Reset()
{
    MATCH_state.stateRoutine = 0;
    MATCH_state.flowState = 0;
}

// The state table comes with the game flow; until then no routine id names an entry.
void PLAY_RunState() {}
