#pragma once
// The free-agent screen's signing: one of a club's players for one of a pool's, never priced.
#include <cstdint>

#include "game/screens/trade.h"

// The sign button on the current selection (a side's first slot -1 = its list is empty).
TradeCheck FREEAGENT_CheckSigning(const TradeSide& club, const TradeSide& pool);
void FREEAGENT_Execute(int32_t teamA, int32_t a1, int32_t a2, int32_t a3, int32_t poolTeam, int32_t b1,
                       int32_t b2, int32_t b3);
