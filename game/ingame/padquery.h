#pragma once
// What the controller devices ask of the in-game interface: which controller slots belong to
// this machine, their devices and sides, the mouse's buttons and direction, and the open
// in-game menu's owner.
#include <cstdint>

#include "game/ingame/menu.h"

constexpr int32_t PAD_SLOTS = 8;

// Network set-up of the pads.
int PAD_IsNetHost();
void PAD_SetNetHost(int host);
// Outside a network game every slot; inside only slots 0..2.
int PAD_IsLocalSlot(int32_t slot);
// On the joining machine of a network game slots 3..7 are this machine's.
int PAD_IsLocal(int32_t slot);
int32_t PAD_GetLocalPad(int32_t n);
void PAD_ClearLocalPad();
// When the slot has a side and no local pad is set yet it becomes the local pad; a slot
// without a side that was the local pad stops being it.
void PAD_NetRegisterPad(int32_t slot);
// The slot's device: 0 keyboard, 4 mouse, other values joystick models; -1 none.
int32_t PAD_GetDeviceType(int32_t slot);
void PAD_SetDeviceType(int32_t slot, int32_t type);
// Outside a network match whether the slot's device can be used; in one its in-use flag.
int PAD_IsSlotInUse(int32_t slot);
void PAD_ApplyNetSlotConfig(const uint32_t inUse[PAD_SLOTS]);
// The slot's side in the match: 0 home, 1 visitors, 2 none.
int PAD_HasSide(int32_t slot);

// The mouse interface's outputs; the per-tick input step stores them.
struct AimOutputs {
    int active;
    int replay;  // buttons still count during a replay
    uint16_t buttons;
    int32_t direction;   // 0..1023, 1024 none
    int32_t value = -1;  // the menu item picked, -1 none
};
void AIM_SetOutputs(const AimOutputs& outputs);
int32_t AIM_GetDirection();
uint16_t AIM_GetButtons();
uint16_t AIM_GetButtonsWithDirection();
int32_t AIM_GetMouseValue();
int AIM_IsActive();
