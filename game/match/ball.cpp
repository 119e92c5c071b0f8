/*
 * Clears the shared ball state and sends each step to the pitch code for kind 2 or the general
 * update otherwise; the ground is level at 0.
 */
#include "game/match/ball.h"

#include <cstring>

#include "game/match/matchstate.h"

void BALL_Init() {
    std::memset(&MATCH_state.ball, 0, sizeof MATCH_state.ball);
    MATCH_state.sampleBase = 0;
}

void BALL_Step() {
    if (MATCH_state.ball.kind == 2)
        BALL_StepPitch();
    else
        BALL_Update();
}

bool BALL_InFlight() { return MATCH_state.ball.moving != 0; }

int BALL_LineHitsWall(const int32_t from[3], const int32_t to[3]) { return BALL_TraceWalls(from, to); }
int32_t BALL_GroundHeight(int32_t, int32_t) { return 0; }
