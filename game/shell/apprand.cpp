#include "game/shell/apprand.h"

namespace {
uint32_t state = 1;
}

int APP_Rand()
{
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

void APP_Srand(uint32_t seed) { state = seed; }
