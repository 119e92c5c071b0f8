#pragma once
// A home-run contest decided from the batters' ratings instead of played: each participant's
// turn is a run of draws from the match generator, and the same tallies a played contest
// leaves are written into the match state's contest block.
#include <cstdint>

// Where the simulation takes its 15-bit draws; null puts back the match generator.
using HrdRandomSource = int (*)();
void HRD_SetRandomSource(HrdRandomSource source);
int HRD_Random15();

// a + x (b - a) / 65536, rounded half up, with x held to 0..65536.
int32_t HRD_Lerp16(int32_t x, int32_t a, int32_t b);
// The batter's strength 0..65536 from ratings 18, 19 and 20 (each 0..99).
int32_t HRD_SimStrength(int32_t rating18, int32_t rating19, int32_t rating20);
// The draw below which a swing is a home run.
int32_t HRD_SimThreshold(int32_t strength, bool legendsHard);

// How many feet past 330 a home run can carry for the scaled power p (the draw's modulus).
int32_t HRD_SimHomeRunSpread(int32_t power);
// One turn for every participant of the prepared contest, in order.
void HRD_SimulateContest();
// The participant's home-run tally, and in the home-run variant his side's runs and the runs
// of the current inning.
void HRD_CountSimHomeRun(int32_t participant);
