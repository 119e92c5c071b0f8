#pragma once
// The state of whole-game simulation, kept in one block that save games store whole.
#include <cstdint>

struct SimulationBlock {
    uint8_t bytes[90760];
};
static_assert(sizeof(SimulationBlock) == 90760);

extern SimulationBlock SIM_Block;
