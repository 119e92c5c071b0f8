/*
 * Gives the load and free calls empty bodies, so neither does anything.
 */
#include "game/frontend/fedata.h"

void FE_LoadFrontEndData() {}
void FE_FreeFrontEndData() {}
