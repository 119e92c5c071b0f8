#include "game/league/savefiles.h"

void SAVE_Init() {}
