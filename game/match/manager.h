#pragma once
// The manager's line-up routines the menus call once a substitution is made.
#include <cstdint>

// Refreshes a team slot after its player changed: his model, and the batter's set-up when
// he is the batter at the plate.
void MANAGER_PutInSubstitute(int32_t side, int32_t slot, int32_t previousIndex);
