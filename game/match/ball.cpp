#include "game/match/ball.h"

#include <cstring>

#include "game/match/matchstate.h"

void BALL_Init()
{
    std::memset(&MATCH_state.ball, 0, sizeof MATCH_state.ball);
    MATCH_state.sampleBase = 0;
}

// The flight model reads the wind from the match block; nothing else is derived yet.
void BALL_InitWind() {}

// Nothing launches the ball yet, so there is no flight to advance.
void BALL_Step() {}

bool BALL_InFlight() { return MATCH_state.ball.moving != 0; }
