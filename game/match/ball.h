#pragma once
// The ball: reset, wind, the per-frame step, who holds it, its motion and its launches.
#include <cstdint>

struct PlayerActor;
struct BallFlutter;

// Gravity per tick squared, 16.16: -512 units/s² over 60² ticks.
constexpr int32_t BALL_GRAVITY = -33554432 / 3600;

// What a trace met: polygon flags, unit normal, contact point, spare words, the polygon.
struct BallContact {
    int32_t flags;
    int32_t normal[3];
    int32_t point[3];
    int32_t spare[3];
    int32_t polygon;
};
static_assert(sizeof(BallContact) == 44);

void BALL_Init();
void BALL_InitWind();
void BALL_Step();
// True while the ball flies on its own (thrown, pitched or batted).
bool BALL_InFlight();

void BALL_PlaceAt(const int32_t point[3], int32_t live);
void BALL_GiveTo(PlayerActor* actor);  // null: nobody holds it
void BALL_ClearFlight();
void BALL_EndFlight(int32_t withSound);
// The ball bounces back off the fielder (or batter) it struck.
void BALL_ReboundOffFielder();
bool BALL_Changed();
void BALL_ClearChanged();

// One tick of motion; the contact flags (64 ground, 32 rolling ...).
int32_t BALL_Integrate(int32_t pos16[3], int32_t vel[3], int32_t spin[3], int32_t collide, int32_t live,
                       BallContact* contact);
// k: restitution factor, retention, roll friction, spin factor. 32 rolling, 0 a bounce.
int32_t BALL_Bounce(int32_t vel[3], const int32_t normal[3], int32_t spin[3], const int32_t k[4]);
void BALL_Reflect(int32_t vel[3], const int32_t normal[3], int32_t loss, int32_t drag);
// Mode 0 gravity only, mode 2 the pitch's step.
void BALL_StepVelocity(int32_t vel[3], int32_t spin[3], BallFlutter* flutter, int32_t mode);

// The pitch: launch from the release point at a field target (overwritten with the corrected
// aim), or at a box across the plate in plate co-ordinates.
void BALL_LaunchPitch(const int32_t release[3], int32_t target[3]);
void BALL_LaunchPitch(const int32_t from[3], const int32_t boxLow[3], const int32_t boxHigh[3]);
void BALL_SetPitchSpin(int32_t type);
int32_t BALL_SimulateToPlate(const int32_t stop[3], int32_t arrival[3]);
int32_t BALL_PlateCrossing(int32_t point[3]);
void BALL_StepPitchVelocity(int32_t vel[3], int32_t spin[3], BallFlutter* flutter);
void BALL_StepPitchControl();
void BALL_StepPitch();
// The difficulty's skill level (0..2) and the tables read by the pitch.
int32_t BALL_PitchSpeedFactor();

void BALL_LaunchThrow(const int32_t from[3], const int32_t to[3], int32_t speed);
int32_t BALL_GetSpeedMph();
// Whether the straight line between two points meets a wall of the stadium.
int BALL_LineHitsWall(const int32_t from[3], const int32_t to[3]);
int32_t BALL_GroundHeight(int32_t x, int32_t z);
