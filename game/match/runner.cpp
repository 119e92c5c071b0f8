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

bool RUNNER_AnyOnBase()
{
    MatchState& m = MATCH_state;
    for (int i = 1; i < 4; ++i) {
        const PlayerActor* a = MATCH_Actor(m, m.runnerSlot[i]);
        if (a && (a->flags & ACTOR_ACTIVE) && !(a->flags & ACTOR_OUT)) return true;
    }
    return false;
}
