#include "game/screens/leaders.h"

void LEADERS_Compute(int32_t) {}
