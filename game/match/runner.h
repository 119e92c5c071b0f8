#pragma once
// The base runners' entry points the match loop and the game flow call.
#include <cstdint>

struct PlayerActor;

void RUNNER_Reset();
// Per-tick controller: mode 1 the ordinary pass, mode 0 the pass after a fielding update.
int32_t RUNNER_Update(int32_t mode);  // the base-running result byte
void RUNNER_HalfInningReset();
void RUNNER_ResetForAtBat();
void RUNNER_ResetPerPitch();
void RUNNER_ResetLeads();
int RUNNER_AnyOnBase();
// The runner controller before a pitch: leads and their looks come with the runner AI.
void RUNNER_PrePitchStep();
// Whether a runner is stealing on this pitch, and how often a runner dived back into his base.
int RUNNER_StealInProgress();
int32_t RUNNER_DivesBack(const PlayerActor* runner);
void RUNNER_PutOut(PlayerActor* runner);
// Whether the ball at the base puts a forced runner out.
void RUNNER_TestForce(int32_t base);
