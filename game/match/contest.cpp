#include "game/match/contest.h"

#include "game/match/ball.h"
#include "game/match/derby.h"
#include "game/match/matchstate.h"

// The contest's ball moves as any batted ball; its contacts with the stadium's quads are
// recorded by the ball's own step.
void CONTEST_Setup() { DERBY_Setup(); }
void CONTEST_StepBall() { BALL_Step(); }
int CONTEST_PitchReleased() { return MATCH_state.pitchReleased; }
void CONTEST_RestoreSettings() { DERBY_Restore(); }
