#pragma once
// The fielding AI's entry points the match loop calls.
#include <cstdint>

void FIELDER_Reset();
void FIELDER_RequestPick();
int32_t FIELDER_PickRequests();  // since FIELDER_Reset
void FIELDER_NearestThree();
void FIELDER_ChooseThrowTarget();
void FIELDER_RunJobs();
