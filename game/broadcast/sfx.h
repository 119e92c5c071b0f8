#pragma once
// The game's numbered sound commands (unused arguments are -1).
#include <cstdint>

enum : int32_t {
    SFX_RESET = 1,
    SFX_STOP_STREAMS = 2,
    SFX_FREE_BANKS = 4,
    SFX_APPLY_ANNOUNCER = 1020,
};

int32_t SFX_Command(int32_t command, int32_t a = -1, int32_t b = -1, int32_t c = -1);
int32_t SFX_LastCommand();  // 0 none
