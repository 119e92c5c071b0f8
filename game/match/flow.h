#pragma once
// The game-flow state machine: the table of state routines, the helpers the states share
// (teams, batting order, skip requests, game over) and the start of each pitch.
#include <cstdint>

struct PlayerActor;

enum : int32_t {
    PLAY_GAME_STATES = 29,  // 0..28; the contest's own states follow
    PLAY_STATES = 44,
    PLAY_NO_DELIVERY_BANK = 25,
    PLAY_SKIP_BATTING = 0,
    PLAY_SKIP_FIELDING = 1,
    PLAY_SKIP_EITHER = 2,
    PLAY_SKIP_NO_FALLBACK = 4,
    PLAY_SKIP_CONTROL = 29,  // the pad condition that asks to skip
};

// Presentation bytes of the match block.
enum : int32_t {
    PLAY_SHOW_OUTS = 0,
    PLAY_SHOW_RUN_DIFFERENCE = 1,
    PLAY_SHOW_MOMENTUM = 2,
    PLAY_SHOW_MOMENTUM_SUM = 3,  // 16-bit, little-endian
    PLAY_SHOW_DELIVERY_BANK = 5,
    PLAY_SHOW_GAME_START = 6,  // 0 none, 1 first batter of the game, 2 skipped
};

// Play timers of the match block (ticks).
enum : int32_t {
    PLAY_TIMER_END_LIVE = 0,
    PLAY_TIMER_AFTER_PLAY = 1,
    PLAY_TIMER_TROT = 2,
    PLAY_TIMER_BIG_HIT = 3,
    PLAY_TIMER_STALLED = 4,
    PLAY_TIMER_FOUL = 7,
};

// Bytes of the play the flow reads at its end (cleared before each pitch).
enum : int32_t {
    PLAY_BYTE_OUTS_ON_PLAY = 0,
    PLAY_BYTE_SACRIFICE = 1,  // a runner advanced on the out
    PLAY_BYTE_FIELDERS_CHOICE = 2,
    PLAY_BYTE_SACRIFICE_FLY = 3,  // the out was caught on the fly: it may be a sacrifice
    PLAY_BYTE_CATCHER_PLAY = 4,   // the catcher may end the play
    PLAY_BYTE_SCORE_CHANGE = 5,
    PLAY_BYTE_DIRECTION_COUNTED = 6,
    PLAY_BYTE_FOUL_WAIT = 8,    // the foul's wait has started
    PLAY_BYTE_SWUNG = 9,        // the batter went after the pitch the catcher took
    PLAY_BYTE_WALK_SHOWN = 10,  // the walk's presentation has started
    PLAY_BYTE_STEAL_SEEN = 11,  // the runners' break during the pitch has been marked
    PLAY_BYTES = 12,
};
uint8_t& PLAY_Byte(int32_t which);
uint16_t& PLAY_Timer(int32_t which);
// The end-of-play safety counter (16-bit in the block).
int32_t PLAY_SafetyCount();
void PLAY_SetSafetyCount(int32_t n);

using PLAY_StateRoutine = void (*)();

void PLAY_Reset();
// Runs the current state routine once (nothing while the routine id names no entry).
void PLAY_RunState();
// Stores the state number and its routine's id.
void PLAY_SetState(int32_t state);
PLAY_StateRoutine PLAY_StateRoutineOf(uint32_t id);  // null for 0 or out of range

void PLAY_AssignTeams();
int PLAY_AdvanceOrder();  // 1 when the order wrapped
PlayerActor* PLAY_BatterInOrder(int32_t side, int32_t k);
void PLAY_NextBatter();
// The current batter's line of the day into the match's caption text (the short form when the
// long one runs past 12 characters).
void PLAY_BuildBatterCaption();
int PLAY_SkipRequested(int32_t which);
void PLAY_ClearSkipRequests();
int PLAY_IsGameOver();
int MATCH_IsHomeNotAhead();
void PLAY_PostPitchSpeed();
void PLAY_PlaceTeamsForBatter();
// A batter still at the plate (not out, not walking off after strike three) walks up again.
void PLAY_SetUpBatterAgain();
void PLAY_PlaceFieldersForPitch();
void PLAY_ResetPitchFlags();
void PLAY_ChoosePitchApproach();

// The current batted ball for the statistics' hit directions (0 when there is none).
struct STATS_BattedBall;
int PLAY_BattedBall(STATS_BattedBall* out);

// The catcher takes the ball and the pad of the thrower.
void PLAY_BallToCatcher();
// The play's momentum into the running sum (no momentum draws the sum toward 0).
void PLAY_UpdateMomentum();

// The ruling on a foul once contact has counted its strike.
void PLAY_FoulCount();
// The side's human pads may set off the crowd (buttons 21..24).
void PLAY_CrowdPadReactions(int32_t side);
// The commentary's class of a final score from the winner's and loser's runs and the loser's hits.
int32_t PLAY_FinalScoreClass(int32_t winnerRuns, int32_t loserRuns, int32_t loserHits);

// The signed running sum of the momentum values (positive favours the home team).
int32_t PLAY_MomentumSum();
void PLAY_SetMomentumSum(int32_t sum);
int32_t PLAY_DeliveryBank();
void PLAY_SetDeliveryBank(int32_t id);

// The state routines by state number.
void PLAY_StateStartGame();
void PLAY_StateStartHalf();
void PLAY_StateNewBatter();
void PLAY_StateWaitScript();
void PLAY_StatePrePitch();
void PLAY_StateBatterReady();
void PLAY_StatePitch();
void PLAY_StateNoPitchPlay();
void PLAY_StatePitchResult();
void PLAY_StateStrike();
void PLAY_StateBall();
void PLAY_StateAfterPitch();
void PLAY_StateBallInPlay();
void PLAY_StateHomeRun();
void PLAY_StateHomeRunTrot();
void PLAY_StateGroundRuleDouble();
void PLAY_StateDeadBallAdvance();
void PLAY_StateWalk();
void PLAY_StateAwardFirst();
void PLAY_StateLivePlay();
void PLAY_StateEndPlay();
void PLAY_StateAfterPlay();
void PLAY_StateBookkeeping();
void PLAY_StateNextBatter();
void PLAY_StateEndHalf();
void PLAY_StateHalfOver();
void PLAY_StateGameOverShow();
void PLAY_StateGameOverWait();
void PLAY_StateFinal();

// The pitch, pickoffs and the called pitch.
void PLAY_ReleasePitch(int32_t style);
void PLAY_CpuChoosePickoff();
int PLAY_ThrowPickoff();  // 1 when a pickoff throw was made
void PLAY_BallContact();
// The director's shots of the ball just put in play, by where and how it goes; 1 when a
// script was started.
int PLAY_StartBattedBallScript();
void PLAY_StartRelieverCine();
int32_t PLAY_PickRelieverSequence(int32_t first, int32_t second);
// The entrance's events: 0x100 brings the reliever in, 0x200 moves the toss to the glove hand.
void PLAY_RelieverCineEvent(int32_t flags);
void PLAY_EndRelieverCine();
void PLAY_CalledPitchCommentary();
void PLAY_ShowHitByPitch();
// The play log's bytes of a pitch.
int32_t PLAY_PitchSpeedByte();
int32_t PLAY_PitchLocationByte();
