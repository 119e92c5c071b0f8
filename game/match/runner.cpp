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

void RUNNER_HalfInningReset() { RUNNER_Reset(); }

// No runner has a lead or an order yet: the slots are all the at-bat resets.
void RUNNER_ResetForAtBat() {}
void RUNNER_ResetPerPitch() {}
void RUNNER_ResetLeads()
{
    for (uint8_t& a : MATCH_state.leadAggression) a = 0;
}

void RUNNER_PrePitchStep() {}

// Steals and dives back come with the runner AI; until then nobody runs on a pitch.
int RUNNER_StealInProgress() { return 0; }
int32_t RUNNER_DivesBack(const PlayerActor*) { return 0; }

int RUNNER_AnyOnBase()
{
    MatchState& m = MATCH_state;
    for (uint32_t r : m.runnerSlot) {
        const PlayerActor* a = MATCH_Actor(m, r);
        if (a && (a->flags & ACTOR_ACTIVE) && a->base != 0) return 1;
    }
    return 0;
}

void RUNNER_PutOut(PlayerActor* runner)
{
    if (!runner) return;
    runner->flags |= ACTOR_OUT;
    runner->flags &= ~ACTOR_ACTIVE;
}

// Forces are judged from the runner slots, which stay empty until runners take bases.
void RUNNER_TestForce(int32_t) {}
