#pragma once
// The whole-game simulation of a prepared SimulationBlock: half-inning by half-inning and plate
// appearance by plate appearance, on 15-bit draws of the runtime's generator.
#include <cstdint>

void SIM_ResetGameState();
void SIM_PlayGame();
void SIM_PlayHalfInning();
void SIM_PlayPlateAppearance();  // the ball in play
void SIM_ClassifySaveSituation(int32_t side);
