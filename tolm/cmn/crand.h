#pragma once
// The process's "C library" generator: one shared 15-bit sequence of the classic
// linear congruential form, so presentation draws (APP_Rand, the speech vocoder's
// noise) come out the same on every build.
#include <cstdint>

void CRAND_seed(uint32_t seed);
// The sequence's whole state: CRAND_seed(CRAND_state()) leaves the sequence where it was.
uint32_t CRAND_state();
int32_t CRAND_next();  // 0..32767
