#include "game/match/runner.h"

#include "game/match/matchstate.h"

void RUNNER_Reset()
{
    MatchState& m = MATCH_state;
    for (uint32_t& r : m.runnerSlot) r = 0;
    for (int i = 0; i < 4; ++i) m.leadAggression[i] = m.runAggression[i] = m.stealOrder[i] = 0;
}

// Nobody is on base until the game flow puts a batter-runner there.
int32_t RUNNER_Update(int32_t) { return 0; }
