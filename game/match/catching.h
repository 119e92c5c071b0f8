#pragma once
// Catching: the catch animations' timings, the catch types, a fielder's reach and skill, the
// touch test of every tick, the catch roll and the receiver's catch of a throw.
#include <cstdint>

struct FigureAnim;
struct PlayerActor;

constexpr int32_t FIELDER_CATCH_ANIMS = 14;

struct CatchTimer {
    uint16_t ticks0, lead;  // ticks to events 0 and 1 (the glove closes)
    uint16_t frame0, frame1;
    uint16_t ticks2, frame2, ticks4, frame4, ticks5, frame5;
    uint16_t spare[2];
    int32_t anim;
};
static_assert(sizeof(CatchTimer) == 28 && FIELDER_CATCH_ANIMS * sizeof(CatchTimer) == 392);

// flags2 bits 15..16: the fielding move under way.
enum : uint32_t {
    ACTOR2_MOVE_SHIFT = 15,
    ACTOR2_MOVE_MASK = 3u << 15,
    ACTOR2_DIVE = 1u << 15,
    ACTOR2_LEAP = 2u << 15,
    ACTOR2_CLIMB = 3u << 15,
    ACTOR2_GOING_FOR_BALL = 1u << 9,
};

// PlayerActor::action values of the fielding moves.
enum : uint32_t {
    FIELDER_ACTION_CLIMB = 8,
    FIELDER_ACTION_CATCHING = 32,
    FIELDER_ACTION_LOW_ON_MOVE = 64,
    FIELDER_ACTION_DIVE = 128,
    FIELDER_ACTION_LEAP = 256,
    FIELDER_ACTION_STANDING = 512,
    FIELDER_ACTION_CROUCH = 2048,
    FIELDER_ACTION_ON_GROUND = 32768,
};

// Results of the catch roll before the rules that follow it.
enum : int32_t { CATCH_HELD = 0, CATCH_JUGGLED = 1, CATCH_KNOCKED = 2, CATCH_MISSED = 3 };

int FIELDER_InitCatchTimers();
void FIELDER_FreeCatchTimers();
const CatchTimer* FIELDER_CatchTimer(int32_t type);  // null before the match start or out of range

int32_t FIELDER_CatchType(const PlayerActor* actor, int32_t height);
int32_t FIELDER_Reach(const PlayerActor* actor);
int32_t FIELDER_Skill(const PlayerActor* actor);
// The roll's factors, 16.16: readiness (1.0 full), the clean-catch and the hold values.
struct CatchValues {
    int32_t readiness, clean, hold;
};
CatchValues FIELDER_CatchValues(PlayerActor* actor, int32_t mode);
// The roll's outcome (CATCH_...) before the forced outcome; the readiness e comes back too.
int32_t FIELDER_RollCatch(PlayerActor* actor, int32_t mode, int32_t* readiness);
int FIELDER_ComputeCatch(PlayerActor* actor, int32_t mode);
void FIELDER_GrabAll();
void FIELDER_CatchDone(FigureAnim* figure);

// Bytes of the play the catching code keeps (cleared before each pitch).
uint8_t& FIELDER_CatchState();  // 0 none, a catch type, 14 catch on contact
uint8_t& FIELDER_FieldingResult();
uint8_t& FIELDER_DivingPlay();  // 1 a diving stop, 2 a diving catch
uint8_t& FIELDER_DiverSlot();
uint8_t& FIELDER_FlyOut();
uint8_t& FIELDER_WallCall();  // a ball at the wall is waiting for its line
uint8_t& FIELDER_DiveHintFlag();
uint8_t& FIELDER_ReachFlag();  // the landing marker's: the chaser can reach the ball
// Per team a two-bit count of great catches, saturating at 3.
int32_t FIELDER_GreatCatches(int32_t side);
void FIELDER_AddGreatCatch(int32_t side);
