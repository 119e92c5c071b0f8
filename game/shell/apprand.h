#pragma once
// The presentation's own 15-bit generator (the "C library" generator of the game):
// commentary, crowd sounds and figure action scripts draw from it, never the match.
#include <cstdint>

int APP_Rand();
void APP_Srand(uint32_t seed);
// Where the sequence stands; APP_Srand of it takes the sequence up there again.
uint32_t APP_RandState();
