#pragma once
// The ball's match calls: reset, wind and the per-tick step.
void BALL_Init();
void BALL_InitWind();
void BALL_Step();
// True while the ball flies on its own (thrown, pitched or batted).
bool BALL_InFlight();
