#pragma once
// The loop every league screen runs once it is open: input, navigation, the screen's own
// action and a frame, until the action says the screen ends; then finish and unload.
#include <cstdint>

void SCREENS_RunLoop(bool (*act)(uint32_t code));
