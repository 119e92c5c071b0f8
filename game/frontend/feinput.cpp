#include "game/frontend/feinput.h"

void FE_InitInput() {}
