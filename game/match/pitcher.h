#pragma once
// The pitcher between pitches: back to the rubber, into the set and receiving the ball.
#include <cstdint>

void PITCH_ResetPitcher(int32_t intoSet);
void PITCH_StartSetPosition();
// 1 when the pitcher has the ball and stands idle.
int PITCH_ReceiveBall();
void PITCH_ReturnToRubber();
void PITCH_PlayStretchSet(int32_t atEnd);
void PITCH_PlayWindupSet(int32_t atEnd);
void PITCH_StartSetFromStretch();
void PITCH_StartSetFromWindup();
void PITCH_IdleAnimations();
