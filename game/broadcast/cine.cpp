#include "game/broadcast/cine.h"

#include "game/match/matchstate.h"

// No sequence bank is loaded yet: a cinematic starts and is over at once.
void CINE_SetupPrePlay() { MATCH_state.cinematic = 1; }
void CINE_Start() { MATCH_state.cinematic = 1; }
int32_t CINE_Update() { return 0; }
void CINE_Stop() { MATCH_state.cinematic = 0; }
