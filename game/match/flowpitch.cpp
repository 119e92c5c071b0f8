// The pitch, pickoffs and the called pitch (states 6 to 11). The pitch itself comes with
// pitching and batting: until a pitch is thrown the flow waits in state 6 with the batter
// set, and the later states have nothing to act on.
#include "game/match/flow.h"

void PLAY_StatePitch() {}
void PLAY_StateNoPitchPlay() {}
void PLAY_StatePitchResult() {}
void PLAY_StateStrike() {}
void PLAY_StateBall() {}
void PLAY_StateAfterPitch() {}
