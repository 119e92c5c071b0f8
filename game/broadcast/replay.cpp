#include "game/broadcast/replay.h"

ReplayView REPLAY_View = {0, 0, -1, {0, 0, 0}};

int32_t REPLAY_FrameCameraDef() { return REPLAY_View.frameCameraDef; }

uint32_t REPLAY_FrameRunner(int base) { return base >= 1 && base <= 3 ? REPLAY_View.runners[base - 1] : 0; }

namespace {
int32_t offered = 0;
}  // namespace

void REPLAY_Init() { offered = 0; }
void REPLAY_Free() {}
// The frame store comes with the replay buffer; until then the offers are only counted.
void REPLAY_RecordTick(int32_t) { ++offered; }
void REPLAY_Update() {}
int REPLAY_IsLoaded() { return 0; }
int32_t REPLAY_GetControlMode() { return 0; }
int32_t REPLAY_TicksOffered() { return offered; }
