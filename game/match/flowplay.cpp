// Ball in play, the end of the play, bookkeeping and the end of the half-inning and of the
// game (states 12 to 28). They follow a pitch put in play or called, which the flow does not
// reach before pitching and batting are in place.
#include "game/match/flow.h"

void PLAY_StateBallInPlay() {}
void PLAY_StateHomeRun() {}
void PLAY_StateHomeRunTrot() {}
void PLAY_StateGroundRuleDouble() {}
void PLAY_StateDeadBallAdvance() {}
void PLAY_StateWalk() {}
void PLAY_StateAwardFirst() {}
void PLAY_StateLivePlay() {}
void PLAY_StateEndPlay() {}
void PLAY_StateAfterPlay() {}
void PLAY_StateBookkeeping() {}
void PLAY_StateNextBatter() {}
void PLAY_StateEndHalf() {}
void PLAY_StateHalfOver() {}
void PLAY_StateGameOverShow() {}
void PLAY_StateGameOverWait() {}
void PLAY_StateFinal() {}
