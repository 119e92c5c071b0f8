#pragma once
// The base runners' entry points the match loop calls.
#include <cstdint>

void RUNNER_Reset();
// Per-tick controller: mode 1 the ordinary pass, mode 0 the pass after a fielding update.
int32_t RUNNER_Update(int32_t mode);  // the base-running result byte
// Whether an active runner who is not out stands on first, second or third.
bool RUNNER_AnyOnBase();
