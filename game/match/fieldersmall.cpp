/*
 * Gives callers a writable reference to one byte of play state.
 */
#include "game/match/fieldersmall.h"

#include "game/match/matchstate.h"

uint8_t& FIELDER_CatchableOnFly() { return MATCH_state.playBytes183E9[1]; }
