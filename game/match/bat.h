#pragma once
// The batter at the plate, the bat and the swing timers of a match.
#include <cstdint>

struct FigureAnim;
struct PlayerActor;

void BAT_Reset();
void BAT_Update();
int BAT_LoadSwingTimers();  // 1 when the block was allocated
void BAT_FreeSwingTimers();

// A new batter walks up to his box point.
void BAT_SetupBatter();
// His walk-up is over: route done and standing in, or his animation has ended.
int BAT_IsBatterSet();
// Route done and standing in, or his animation has ended.
int BAT_IsReadyForPitch();
void BAT_EndSwingHold();
// One tick of the pitch: 1 contact, -1 the pitch reached the catcher, 0 nothing yet.
int32_t BAT_Step();
void BAT_ResetSwing();
void BAT_ClearBoxOffset();
// The batter lets his bat go.
void BAT_Release();
// The batter watches a pitch go by.
void BAT_ReactToPitch();
// 1 when the batter has settled after a pitch.
int BAT_AfterPitch();
void BAT_ReactToInsidePitch();
void BAT_StepOut();
// Strike three is called: the batter starts his strikeout reaction, whose end puts him out
// (one still swinging starts it when his swing ends).
void BAT_StrikeThree();
// The batter's box a plate point stands in: 0 neither, 1 or 2.
int32_t BAT_WhichBox(const int32_t point[3]);

// One swing's timing read from its animation: ticks to events 6, 9, 8 and 7, their middle,
// the frames of events 6, 7, 8, 9 and 11, and the animation id.
struct SwingTimer {
    uint16_t startTicks;
    uint16_t checkTicks;
    uint16_t leadTicks;
    uint16_t endTicks;
    uint16_t midTicks;
    uint16_t frames[5];
    uint16_t anim;
};
static_assert(sizeof(SwingTimer) == 22);
constexpr int32_t BAT_SWING_TIMERS = 8;
// Entry n of the match's table (null before the table is loaded or out of range).
const SwingTimer* BAT_GetSwingTimer(int32_t entry);
// The entry of a swing kind at a height class 0..2.
int32_t BAT_SwingTimerEntry(int32_t kind, int32_t height);

// Swing kinds and the batter's action bits.
enum : int32_t { BAT_NORMAL = 1, BAT_POWER = 2, BAT_BUNT = 3, BAT_CHECKED = 6 };
enum : uint32_t {
    BAT_IN_STANCE = 1,
    BAT_SQUARED = 2,
    BAT_HOLDING_BUNT = 4,
    BAT_PULLING_BACK = 8,
    BAT_SWINGING = 16,
    BAT_SWING_DONE = 32,
    BAT_REACT_WIDE = 64,
    BAT_TAKING = 128,
    BAT_HIT_BY_PITCH = 1024,
    BAT_WALKING_UP = 2048,
    BAT_STEPPED_OUT = 8192,
    BAT_LOOKING_BACK = 16384,
    BAT_REACTING = 32768,
    BAT_STRUCK_OUT = 0x10000,
    BAT_CONTACT = 0x40000,
};
// The batter's flags2 bit: he has looked back at the catcher this at-bat.
constexpr uint32_t BAT_LOOKED_BACK = 1u << 24;

// The swing: the hitting zone, the decision, the phase of the bat, contact and its measures.
void BAT_SetHittingZone();
int BAT_DecideSwing();
int32_t BAT_PickSwingHeight();
int32_t BAT_BallHeightAtPlate();
constexpr int32_t BAT_NO_PHASE = 999 << 16;
int32_t BAT_GetSwingPhase();
int32_t BAT_GetContactTiming();
int BAT_CaptureContact();
int32_t BAT_HorizontalMeasure();
int32_t BAT_VerticalMeasure();
int32_t BAT_InsideOutsideMeasure();
void BAT_MoveInBox();
// The CPU manager's signed lead of the swing start for the coming pitch.
void BAT_SetSwingStart(int32_t ticks);

// The batted ball: rating levels, the ball's speed, direction and launch angle, its spin and
// its launch from the contact point.
int32_t BAT_RatingLevel(int32_t rating);
int32_t BAT_MomentumAdjust(int32_t level);
struct BattedBall {
    int32_t speed;      // whole units a tick
    int32_t direction;  // 16-bit angle, 0 down the first-base line
    int32_t angle;      // 16-bit launch angle
};
BattedBall BAT_ComputeBattedBall();
int32_t BAT_RandomBetween(int32_t lo, int32_t hi);
// The spread of a bunt's direction for the eye rating E (never below one step).
int32_t BAT_BuntSpread(int32_t e);
int32_t BAT_ComputeDirection();
void BAT_SetBattedSpin(int32_t speed, int32_t direction, int32_t angle);
void BAT_LaunchBattedBall(const int32_t contactPoint[3]);

// The batter's animation states (stance, bunt, swing, take, relax, step out, strikeout) and
// the ends of his animations.
void BAT_SetAnimState(int32_t event);
void BAT_SetRelaxCallback(PlayerActor* batter);
void BAT_SwingEnded(FigureAnim* fig);
void BAT_RelaxEnded(FigureAnim* fig);
void BAT_SquaredEnded(FigureAnim* fig);
void BAT_PullBackEnded(FigureAnim* fig);
void BAT_TakeEnded(FigureAnim* fig);

// 16.16 helpers of batting and fielding.
// a + clamp(t, 0, 1) x (b - a).
int32_t MATCH_LerpFixed(int32_t t, int32_t a, int32_t b);
// clamp((x - a) / (b - a), 0, 1); clamp(b) when a = b.
int32_t MATCH_FractionFixed(int32_t x, int32_t a, int32_t b);
// mid + t (b - mid) for t > 0, mid + |t| (a - mid) for t < 0.
int32_t MATCH_InterpSigned(int32_t t, int32_t a, int32_t b, int32_t mid);
// (x - mid) / (max(a, b) - mid) above mid, (mid - x) / (min(a, b) - mid) below it, 16.16; 0 at
// mid or when the bound is mid.
int32_t MATCH_PositionInRange(int32_t x, int32_t a, int32_t b, int32_t mid);
