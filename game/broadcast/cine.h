#pragma once
// Cinematics between plays. One started sets the match's cinematic byte until stopped.
#include <cstdint>

void CINE_SetupPrePlay();
void CINE_Start();
int32_t CINE_Update();  // countdown left, 0 or less when finished
void CINE_Stop();
