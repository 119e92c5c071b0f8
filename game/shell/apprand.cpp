#include "game/shell/apprand.h"

#include "tolm/cmn/crand.h"

// The game's presentation draws share the process's "C library" sequence.
int APP_Rand() { return static_cast<int>(CRAND_next()); }

void APP_Srand(uint32_t seed) { CRAND_seed(seed); }

uint32_t APP_RandState() { return CRAND_state(); }
