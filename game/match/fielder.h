#pragma once
// The fielding AI's entry points the match loop calls.
#include <cstdint>

void FIELDER_Reset();
void FIELDER_RequestPick();
int32_t FIELDER_PickRequests();  // since FIELDER_Reset
void FIELDER_NearestThree();
void FIELDER_ChooseThrowTarget();
void FIELDER_RunJobs();
// The fielder who goes for the loose ball and a second choice: indices into the fielding
// team's actors, with the point each goes to. True when the first pick is settled.
struct FieldPoint;
bool FIELDER_PickChaser(int32_t pick[2], FieldPoint points[2]);
