#pragma once
// The league leaders: the thresholds the broadcast captions compare a batter with.
#include <cstdint>

// Leaves the thresholds as they are until the ranking of the leaders screen exists.
void LEADERS_Compute(int32_t period);
