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

// The flight model comes with the ball physics; a launched ball waits where it was aimed.
void BALL_Step() {}

bool BALL_InFlight() { return MATCH_state.ball.moving != 0; }

void BALL_GiveTo(PlayerActor* actor)
{
    MATCH_state.holder = MATCH_ActorHandle(MATCH_state, actor);
    MATCH_state.ball.moving = 0;
}

void BALL_ClearFlight()
{
    BallState& b = MATCH_state.ball;
    b.moving = 0;
    b.flightTicks = 0;
    b.arrivalTicks = 0;
}

void BALL_EndFlight(int32_t) { BALL_ClearFlight(); }

void BALL_LaunchPitch(const int32_t from[3], const int32_t boxLow[3], const int32_t boxHigh[3])
{
    const int32_t middle[3] = {(boxLow[0] + boxHigh[0]) / 2, (boxLow[1] + boxHigh[1]) / 2, (boxLow[2] + boxHigh[2]) / 2};
    launch(from, middle, MATCH_state.pitchSpeed);
}

void BALL_LaunchThrow(const int32_t from[3], const int32_t to[3], int32_t speed) { launch(from, to, speed); }

int32_t BALL_GetSpeedMph() { return MATCH_state.ball.speed; }

// The stadium's walls come with its collision data; until it is loaded no line meets one.
int BALL_LineHitsWall(const int32_t[3], const int32_t[3]) { return 0; }
int32_t BALL_GroundHeight(int32_t, int32_t) { return 0; }
