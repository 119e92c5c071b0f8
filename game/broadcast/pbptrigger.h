#pragma once
// What the commentator says when something happens on the field: the match calls one
// trigger at each fixed point of a play; each weighs the situation, sets a priority and
// speaks through the phrase library.
#include <cstdint>

// The triggers' memory between calls.
struct PBP_TriggerState {
    int8_t countSaid[2] = {-1, -1};  // balls, strikes spoken last
    uint8_t playOutsDone = 0;        // once per play
    uint8_t playStyle = 0;           // rolled for every play
    int32_t lastZone = 256;
    uint8_t callPending = 0;  // a hit-location call waits for the ball
    int32_t pendingKind = 0;
    uint32_t previousBatter = 0;  // actor handle
    uint32_t dealingPitcher = 0;  // the pitcher last noted as dealing
};
extern PBP_TriggerState PBP_triggers;

// 0 early, 1 late, 2 the last scheduled inning, 3 extra innings, for the inning + k.
int32_t PBP_GetLateInningClass(int32_t k);
int PBP_IsGameEndingOut(int countStrike);
// -3..3 by the ratio of the side's runs to the other's; 0 tied.
int32_t PBP_ClassifyScoreRatio(int32_t side);
void PBP_ForgetSpokenCount();
// A match's start: the once-per-play latch re-armed and what belongs to the last match's plays
// and people dropped (the deferred hit-location call, the previous batter, the dealing
// pitcher). The spoken count and the last hit zone run on through the run.
void PBP_StartMatch();

void PBP_OnPitchOutcome(int32_t outcome);
void PBP_OnCatch(int32_t codeA, int32_t codeB, uint32_t fielder);
void PBP_OnLineDriveCaught(int32_t infield, uint32_t fielder);
void PBP_OnTagPlay(int32_t code);
void PBP_OnTagPlayAtBase(int32_t base, uint32_t runner);
void PBP_OnPlayOuts();
void PBP_ResetPlayOutsLatch();
void PBP_OnSingleOut();
void PBP_OnDoubleOut();
void PBP_OnDoublePlayCall(int32_t fielderA, int32_t fielderB, int32_t code);
void PBP_OnThreeOutPlay();
void PBP_OnPlaySummary(int32_t afterMultiOut);
// Zones of the field by landing point (field units); recall answers the last one found.
enum : int32_t { PBP_NO_ZONE = 256 };
int32_t PBP_ClassifyHitZone(int32_t x, int32_t z, int32_t recall);
void PBP_OnBallInPlay();
void PBP_CallBattedBall(int32_t zone, int32_t kind);
void PBP_OnBallInPlayResult();
void PBP_OnRunScored();
void PBP_BetweenPitchChatter();
void PBP_OnNewBatter();
