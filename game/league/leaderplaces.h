#pragma once
// The league leaders' place values the game settings keep: per league (0, 1) and leader
// statistic kind (0..15) the 16-bit values of the 1st, 10th and 20th place (0..2), stored
// little-endian from byte 300 of the settings block.
#include <cstdint>

constexpr int32_t SETTINGS_LEADER_PLACES_AT = 300;
int16_t SETTINGS_GetLeaderPlace(int32_t league, int32_t kind, int32_t place);
void SETTINGS_SetLeaderPlace(int32_t league, int32_t kind, int32_t place, int16_t value);
