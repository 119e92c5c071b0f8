#pragma once
// The home-run contest's match calls.
void CONTEST_Setup();
void CONTEST_StepBall();
int CONTEST_PitchReleased();
void CONTEST_RestoreSettings();
