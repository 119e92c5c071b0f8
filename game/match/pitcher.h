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
void PITCH_PlayStretchIdle();
void PITCH_PlayWindupIdle();
// Per tick between pitches: the pitcher's idles and fidgets and the fielders' fidgets.
void PITCH_IdleAnimations();
// Delivery styles from the pitcher record's flags; the wind-up style of a stretch-only
// pitcher also sets the match's fromStretch.
int PITCH_StretchStyle();
int PITCH_WindupStyle();

// After the pitch, each tick: 1 once the pitcher is back in his idle state on the rubber.
int PITCH_UpdatePhase();
void PITCH_WalkToRubber(int32_t startFrame);
int PITCH_StrikeoutCelebrationDue();
void PITCH_PlayStrikeoutCelebration();
