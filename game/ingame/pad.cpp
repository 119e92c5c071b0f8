#include "game/ingame/pad.h"

#include "game/match/match.h"
#include "game/match/matchstate.h"

void PAD_ResetSlots()
{
    for (PadSlot& p : MATCH_state.pads) p.player = 0;
}

// No device is read yet: every pad holds no button and no direction.
void PAD_ReadAll() {}
void PAD_CheckButtonCodes() {}
void PAD_SwitchFielders() {}

int PAD_IsPlayerSideHuman(const void* player)
{
    if (!player) return 0;
    const auto* actor = static_cast<const PlayerActor*>(player);
    return MATCH_IsSideHuman((actor->flags & ACTOR_SIDE) ? 1 : 0);
}

void PAD_NetTick() {}
int PAD_NetFrameReady() { return 1; }
void PAD_NetSyncPeers(int32_t) {}
void PAD_NetInputOff() {}
void PAD_RestoreNetSides() {}
