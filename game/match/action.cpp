#include "game/match/action.h"

// Action sequences start from the fielding and running code; none has set a flag yet.
void ACTION_ClearFlags() {}
