#pragma once
// Which controller slots can be used: 0 the keyboard, 1 the mouse, 2..4 the joysticks.
#include <cstdint>

int JOYCFG_IsSlotAvailable(int32_t slot);
