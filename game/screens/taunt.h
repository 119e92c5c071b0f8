#pragma once
// The taunt recording screen (16): short voice taunts are recorded into wave files of the
// data folder, played back, and up to four of them put into the taunt slots; leaving
// writes the taunt list and builds the taunt bank the match plays from.
#include <cstdint>

constexpr int32_t TAUNT_LIMITMS = 3000, TAUNT_STEPMS = 250, TAUNT_METERBARS = 17;

int32_t TAUNT_Screen();
// The wave's length in ms when it is 1..3499; -6, -7, -9 or -10 as the wave check gives
// them; else -8.
int32_t TAUNT_CheckWave(const char* folder, const char* name);
// Shows the first trunc(amount / full * 17) meter bars.
void TAUNT_ShowMeter(int32_t amount, int32_t full);
// True for a plain wave name of the taunt folder: no folder parts, ending in ".wav".
bool TAUNT_SafeName(const char* name);
// One step of the recording timer (250 ms): below the limit it signals the screen; at the
// limit it stops counting, marks the limit and signals. Safe on the timer thread.
void TAUNT_TimerStep();
// The recorder state: 0 closed, 1 idle, 2 playing, 3 recording, 4 paused.
int32_t TAUNT_RecorderState();
