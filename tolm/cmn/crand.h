#pragma once
// The process's "C library" generator: one shared 15-bit sequence of the classic
// linear congruential form, so presentation draws (APP_Rand, the speech vocoder's
// noise) come out the same on every build.
#include <cstdint>

void CRAND_seed(uint32_t seed);
int32_t CRAND_next();  // 0..32767
