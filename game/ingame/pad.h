#pragma once
// The match's controller slots: reading them each tick, the network input clock and the
// questions about which side a controller plays for.
#include <cstdint>

void PAD_ResetSlots();
void PAD_ReadAll();
void PAD_CheckButtonCodes();
void PAD_SwitchFielders();
// Non-zero when a controller slot plays for the figure's team (side bit 8 of its flags).
int PAD_IsPlayerSideHuman(const void* player);

// Network input: the timer thread's tick and the frame gate (always ready outside
// network games), the peers' handshakes and the end of network input.
void PAD_NetTick();
int PAD_NetFrameReady();
void PAD_NetSyncPeers(int32_t closing);
void PAD_NetInputOff();
void PAD_RestoreNetSides();
