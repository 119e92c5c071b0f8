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
// A new flight leaves the hand or the bat; `landingKnown` says whether its landing point is
// the predicted landing (batted balls) rather than a target.
void BALL_StartFlightMarks(int32_t landingKnown);
void BALL_EndFlight(int32_t withSound);
// The ball bounces back off the fielder (or batter) it struck.
void BALL_ReboundOffFielder();
bool BALL_Changed();
void BALL_ClearChanged();
void BALL_MarkChanged();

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
// Where the bat met the pitch becomes the pitch chart's crossing point.
void BALL_ChartContact();
// The difficulty's skill level (0..2) and the tables read by the pitch.
int32_t BALL_PitchSpeedFactor();

// Speed in whole miles per hour; a pitch's is read as the plate shows it.
int32_t BALL_GetSpeedMph();
// Whether the straight line between two points meets a wall of the stadium.
int BALL_LineHitsWall(const int32_t from[3], const int32_t to[3]);
int32_t BALL_GroundHeight(int32_t x, int32_t z);
// The stadium's traces: contact flags of a step between two whole-unit points (contact may be
// null), and whether a line meets a wall.
int32_t BALL_TraceStadium(const int32_t from[3], const int32_t to[3], BallContact* contact);
int BALL_TraceWalls(const int32_t from[3], const int32_t to[3]);

// Bytes of the play the fielders share with the ball: the throw's result (1..3), the play
// code (4 the throw is over) and the fielders' high-ball flag.
uint8_t& BALL_ThrowResult();
uint8_t& BALL_PlayCode();
uint8_t& BALL_FieldHighBall();

// The batted ball: its velocity step (drag, spin, gravity), the spin's push alone, and the step
// after a tick of motion (batted in the air, or gravity only).
void BALL_StepBattedVelocity(int32_t vel[3], int32_t spin[3]);
void BALL_SpinPush(int32_t vel[3], const int32_t spin[3]);
void BALL_StepAfterIntegrate(int32_t vel[3], int32_t spin[3], int32_t flags);
// Speed in whole units a tick, angles 16-bit (direction 0 down the first-base line).
void BALL_LaunchBatted(const int32_t point[3], int32_t speed, int32_t direction, int32_t angle);
void BALL_UpdateWallLanding(int32_t initial);

// The prediction the fielders read: BALL_SAMPLES positions, sample k at tick sampleBase + k.
constexpr int32_t BALL_SAMPLES = 180;
int32_t BALL_PredictBattedFlight();  // the flight's ticks
void BALL_ExtendPrediction();
void BALL_StartPrediction();
int BALL_PredictionFull();
// The tick since launch the predictor has simulated up to.
int32_t BALL_PredictorTick();
// The predictor's own flight, which a held match carries (44 bytes, stored byte for byte):
// stored, checked (flags 0 or 1, a tick within a flight's reach) and taken up.
constexpr int32_t BALL_PREDICTOR_CARRIED = 44;
void BALL_StorePredictor(uint8_t* out);
int BALL_PredictorValid(const uint8_t* in);
int BALL_TakePredictor(const uint8_t* in);
// The flight stepped n ticks on from now (batted step, no stadium), whole units.
void BALL_PredictPosition(int32_t out[3], int32_t n);
// The ground's (1 - retention, 1 - restitution factor, roll friction) for roll estimates.
void BALL_GetWind(int32_t* a, int32_t* b, int32_t* c);
// Sample n ticks ahead of now, clamped to the buffer, in whole units.
void BALL_GetPredictedPoint(int32_t n, int32_t out[3]);

// Throws: the ticks of a throw over distance d rising h (negative: out of reach, flown on the
// steepest arc allowed), its launch, its reach by simulation (1 reached low or after a bounce,
// 2 stopped short, 3 reached high) and the range of a flat throw in whole units.
int32_t BALL_SolveThrow(int32_t d, int32_t h, int32_t speed, int32_t* vh, int32_t* vv, int32_t kind);
void BALL_LaunchThrow(const int32_t from[3], const int32_t to[3], int32_t speed, int32_t kind);
int32_t BALL_ThrowReachTicks(const int32_t target[3], int32_t limit, int32_t* ticks);
int32_t BALL_FlatThrowRange(int32_t speed);
// Whole ticks for a ball leaving height h (whole units) at vh, vv (16.16 a tick) to cover the
// ground distance d (16.16): its flight, its bounces on the stadium's ground, then its roll;
// the roll alone: ticks to cover r at vh slowed by k2 each tick, or until it stops.
int32_t BALL_FlightTicks(int32_t d, int32_t vh, int32_t vv, int32_t h);
int32_t BALL_RollTicks(int32_t r, int32_t vh, int32_t k2);

// Deflections: out of a glove toward a 10-bit heading, off a glove at random, and a throw
// started after a delay (the crowd returning a ball).
void BALL_PopOut(const int32_t point[3], int32_t speed, int32_t heading);
void BALL_DeflectOffGlove();
void BALL_ScheduleRelaunch(const int32_t from[3], const int32_t to[3], int32_t speed, int32_t delay);
// The common end of a deflection: a fresh flight of kind 0 and its prediction.
void BALL_SettleAfterDeflection();

// The ball in play: one tick, and the frame's ticks.
void BALL_UpdateTick();
// The frame's ticks, then the scene's watch on whether the chaser can still make the catch:
// on while a fly, line drive or pop-up is on the fly, with the landing-marker option, outside
// a networked contest.
void BALL_Update();
// A batted ball in the air whose path stays inside the walls starts the watch at once.
void BALL_StartCatchWatch();
