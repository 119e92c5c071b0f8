#include "game/match/ball.h"

#include <cstring>

#include "game/match/matchstate.h"

namespace {

void copy3(int32_t* to, const int32_t* from)
{
    for (int i = 0; i < 3; ++i) to[i] = from[i];
}

void launch(const int32_t from[3], const int32_t to[3], int32_t speed)
{
    BallState& b = MATCH_state.ball;
    copy3(b.launchPos, from);
    copy3(b.pos, from);
    copy3(b.landingPoint, to);
    b.speed = speed;
    b.moving = 1;
    b.ticksSinceLaunch = 0;
    MATCH_state.holder = 0;
}

}  // namespace

void BALL_Init()
{
    std::memset(&MATCH_state.ball, 0, sizeof MATCH_state.ball);
    MATCH_state.sampleBase = 0;
}

// The flight model reads the wind from the match block; nothing else is derived yet.
void BALL_InitWind() {}

// Batted balls and throws move with the ball-in-play update; a pitch steps here.
void BALL_Step()
{
    if (MATCH_state.ball.kind == 2) BALL_StepPitch();
}

bool BALL_InFlight() { return MATCH_state.ball.moving != 0; }




void BALL_LaunchThrow(const int32_t from[3], const int32_t to[3], int32_t speed) { launch(from, to, speed); }

int32_t BALL_GetSpeedMph() { return MATCH_state.ball.speed; }

// The stadium's walls come with its collision data; until it is loaded no line meets one.
int BALL_LineHitsWall(const int32_t[3], const int32_t[3]) { return 0; }
int32_t BALL_GroundHeight(int32_t, int32_t) { return 0; }
