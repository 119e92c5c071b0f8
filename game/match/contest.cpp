#include "game/match/contest.h"

#include "game/match/matchstate.h"

// The contest's own rules come with its state routines; a contest match starts like a
// game whose flow has nothing to run yet.
void CONTEST_Setup() {}
void CONTEST_StepBall() {}
int CONTEST_PitchReleased() { return 0; }
void CONTEST_RestoreSettings() {}

// Participant 0 bats as the visitors and participant 1 as the home side, and the line score
// counts their home runs.
int32_t DERBY_GetCurrentBatter() { return MATCH_state.battingSide == 1 ? 0 : 1; }
int32_t DERBY_GetOuts() { return MATCH_state.outs; }
const char* DERBY_GetParticipantName(int32_t) { return ""; }
int32_t DERBY_GetParticipantScore(int32_t participant) { return MATCH_state.totals[participant == 0 ? 1 : 0].runs; }
int DERBY_BallLanded() { return 0; }
