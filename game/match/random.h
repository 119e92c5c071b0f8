#pragma once
// The match's synchronised generator: every game-play draw of a match comes from it,
// so both machines of a network match must step it in the same order.
#include <cstdint>

uint32_t MATCH_RandomNext();
int MATCH_Rand15();
// The six state words s0..s5, as the start exchange sends and takes them.
void MATCH_RandomGetState(uint32_t out[6]);
void MATCH_RandomSetState(const uint32_t in[6]);
