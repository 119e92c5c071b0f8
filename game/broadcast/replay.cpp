#include "game/broadcast/replay.h"

ReplayView REPLAY_View = {0, 0, -1, {0, 0, 0}};

int32_t REPLAY_FrameCameraDef() { return REPLAY_View.frameCameraDef; }

uint32_t REPLAY_FrameRunner(int base) { return base >= 1 && base <= 3 ? REPLAY_View.runners[base - 1] : 0; }
