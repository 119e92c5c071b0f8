#pragma once
// The CPU manager's match-start calls.
#include <cstdint>

void CPUMGR_PreparePitching(int32_t side);
void CPUMGR_ResetAlignment();
