#pragma once
// The game-flow state machine's entry points the match loop calls.
#include <cstdint>

void PLAY_Reset();
// Runs the current state routine once (nothing while no state routine is set).
void PLAY_RunState();
