#include "game/frontend/options.h"

void MENU_LoadOptions() {}
void MENU_SaveOptions() {}
