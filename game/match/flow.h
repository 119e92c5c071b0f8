#pragma once
// The game-flow state machine: the table of state routines, the helpers the states share
// (teams, batting order, skip requests, game over) and the start of each pitch.
#include <cstdint>

struct PlayerActor;

enum : int32_t {
    PLAY_STATES = 29,              // 0..28; the contest's own states follow
    PLAY_NO_DELIVERY_BANK = 25,
    PLAY_SKIP_BATTING = 0,
    PLAY_SKIP_FIELDING = 1,
    PLAY_SKIP_EITHER = 2,
    PLAY_SKIP_NO_FALLBACK = 4,
    PLAY_SKIP_CONTROL = 29,        // the pad condition that asks to skip
};

// Presentation bytes of the match block.
enum : int32_t {
    PLAY_SHOW_OUTS = 0,
    PLAY_SHOW_RUN_DIFFERENCE = 1,
    PLAY_SHOW_MOMENTUM = 2,
    PLAY_SHOW_MOMENTUM_SUM = 3,    // 16-bit, little-endian
    PLAY_SHOW_DELIVERY_BANK = 5,
    PLAY_SHOW_GAME_START = 6,      // 0 none, 1 first batter of the game, 2 skipped
};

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
int PLAY_SkipRequested(int32_t which);
void PLAY_ClearSkipRequests();
int PLAY_IsGameOver();
int MATCH_IsHomeNotAhead();
void PLAY_PostPitchSpeed();
void PLAY_PlaceTeamsForBatter();
void PLAY_PlaceFieldersForPitch();
void PLAY_ResetPitchFlags();
void PLAY_ChoosePitchApproach();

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
void PLAY_StartRelieverCine();
int32_t PLAY_PickRelieverSequence(int32_t first, int32_t second);
void PLAY_EndRelieverCine();
void PLAY_CalledPitchCommentary();
void PLAY_ShowHitByPitch();
// The play log's bytes of a pitch.
int32_t PLAY_PitchSpeedByte();
int32_t PLAY_PitchLocationByte();
