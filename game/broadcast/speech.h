#pragma once
// The commentary's holds on the play: while one runs the match clock and tick loop wait.
#include <cstdint>

void SPEECH_Open();
void SPEECH_Close();
void SPEECH_Update(int32_t ticks);
int SPEECH_IsHolding();
// Timer thread: true while a hold timer runs, which this call counts down by n ticks.
int SPEECH_TickHold(int32_t n);
// Set by the play-by-play engine when a line holds the play; tests set them directly.
void SPEECH_SetHolding(int on);
void SPEECH_SetHoldTimer(int32_t ticks);
