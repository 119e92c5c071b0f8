#pragma once
// The whole-game simulation of a prepared SimulationBlock: half-inning by half-inning and plate
// appearance by plate appearance, on 15-bit draws of the runtime's generator.
#include <cstdint>

void SIM_ResetGameState();
void SIM_PlayGame();
void SIM_PlayHalfInning();
void SIM_PlayPlateAppearance();  // the ball in play
void SIM_ClassifySaveSituation(int32_t side);

// The steps of a plate appearance. The start books the at-bat, the appearance and the pitcher's
// tiring; the outcomes book their statistics, move the runners and make the outs.
void SIM_StartPlateAppearance();
void SIM_Strikeout();
void SIM_Walk();
void SIM_HitByPitch();
void SIM_Hit(int32_t bases);  // 1..4
void SIM_FieldedBall();
bool SIM_GroundBallOut();  // true when the fielder erred and the batter is on
void SIM_DoublePlayBall();
