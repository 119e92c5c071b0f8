#include "game/broadcast/sfx.h"

namespace {
int32_t last = 0;
}  // namespace

// No bank is loaded by the match yet: commands are taken and have nothing to act on.
int32_t SFX_Command(int32_t command, int32_t, int32_t, int32_t)
{
    last = command;
    return 0;
}

int32_t SFX_LastCommand() { return last; }
