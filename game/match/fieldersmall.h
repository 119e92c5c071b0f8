#pragma once
// The pursuit's byte the catching code reads and clears.
#include <cstdint>

// The ball is on the fly and a fielder can take it before it lands.
uint8_t& FIELDER_CatchableOnFly();
