#include "game/match/contest.h"

// The contest's own rules come with its state routines; a contest match starts like a
// game whose flow has nothing to run yet.
void CONTEST_Setup() {}
void CONTEST_StepBall() {}
int CONTEST_PitchReleased() { return 0; }
void CONTEST_RestoreSettings() {}
