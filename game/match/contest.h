#pragma once
#include <cstdint>

// The home-run contest's match calls.
void CONTEST_Setup();
void CONTEST_StepBall();
int CONTEST_PitchReleased();
void CONTEST_RestoreSettings();

// The contest's participants: the one now batting (0 or 1), the outs of his turn, and each
// one's name and score.
int32_t DERBY_GetCurrentBatter();
int32_t DERBY_GetOuts();
const char* DERBY_GetParticipantName(int32_t participant);
int32_t DERBY_GetParticipantScore(int32_t participant);
// Whether the contest's batted ball has come down.
int DERBY_BallLanded();
// The contest's pole-hit flag, raised by the stadium's pole test.
void DERBY_FlagPoleHit();
int DERBY_PoleHit();
void DERBY_ClearPoleHit();
