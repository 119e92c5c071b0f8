#include "game/render/stadium.h"

#include "game/match/matchstate.h"

// No stadium file is loaded yet: calm air, nothing moves and the sound stays dry.
void STADIUM_RollWind()
{
    MATCH_state.windDirection = 0;
    MATCH_state.windSpeed = 0;
}

int STADIUM_HasMovingObjects() { return 0; }
void STADIUM_MoveObjects(int32_t, int32_t) {}
void STADIUM_ApplyReverb() {}
void MODEL_ResolvePartUVs() {}
