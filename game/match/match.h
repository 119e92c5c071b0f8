#pragma once
// One match from start to end: the frame loop, the game ticks run inside each frame and
// the clock that turns timer ticks into game ticks on the timer thread.
#include <atomic>
#include <cstdint>

// Plays one match; a non-zero contest starts the home-run contest.
void MATCH_Run(int32_t contest);
// The three stages MATCH_Run strings together: start, one frame (run while the run byte
// is 1) and the exit that keeps or drops the held game.
void MATCH_Start(int32_t contest);
void MATCH_Frame();
void MATCH_Exit();

void MATCH_Init();
void MATCH_Shutdown();

// Timer hook; never called by game code. The busy word keeps two runs from overlapping.
void MATCH_ClockTick();
extern std::atomic<int32_t> MATCH_clockBusy;
// Game ticks since the previous frame (10 at most outside network games); the ticks
// word is set to 1 for the tick loop.
int32_t MATCH_TakeFrameTicks();
// The same difference without the cap, taking nothing.
int32_t MATCH_CountTicks();

void MATCH_StepBall();
void MATCH_StepFigures();
void MATCH_StepPlayAI();
int MATCH_OverlaysAllowed();
void MATCH_AddReplayTicks();
void MATCH_ClearExtraFigures();
int MATCH_IsSideHuman(int32_t side);  // a controller slot plays for the side
// Either team has the Super Difficulty reward switched on.
bool MATCH_SuperDifficulty();
uint32_t MATCH_FrameCounter();

// Ground distance of two 16.16 points: x and z shifted right by 4, y ignored.
int32_t MATCH_GroundDistance(const int32_t a[3], const int32_t b[3]);
