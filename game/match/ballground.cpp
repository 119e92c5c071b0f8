#include "game/match/ballground.h"

// Until the stadium table is loaded every match plays on the first stadium's ground.
int32_t BALL_Ground[6] = {32768, 58982, 64880, 0, 194, 203};

void BALL_SetGround(const int32_t row[6])
{
    for (int i = 0; i < 6; ++i) BALL_Ground[i] = row[i];
}
