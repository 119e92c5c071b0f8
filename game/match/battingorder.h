#pragma once
// The live batting order of a match side, as the rosters screen and the manager change it.
#include <cstdint>

// In the side's batting order the entries holding a and b change places; the designated
// hitter's tenth entry is searched only when the rule is on. Other values are left alone.
void MATCH_SwapBattingOrder(int32_t side, int32_t a, int32_t b);
