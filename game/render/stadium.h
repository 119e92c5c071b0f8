#pragma once
// The stadium's match calls: wind at the start, moving objects and the reverberation.
#include <cstdint>

void STADIUM_RollWind();
int STADIUM_HasMovingObjects();
void STADIUM_MoveObjects(int32_t tickCounter, int32_t ticks);
void STADIUM_ApplyReverb();
void MODEL_ResolvePartUVs();
