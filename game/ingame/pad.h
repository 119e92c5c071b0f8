#pragma once
// The match's eight controller slots: reading them each tick, the sides they play for,
// the two-way links between a slot and the player it drives, and fielder switching.
#include <cstdint>

#include "game/ingame/padmap.h"
#include "game/ingame/padnet.h"

struct PadSlot;
struct PlayerActor;

// The OR of every slot's held and newly pressed buttons of the current tick.
extern uint16_t PadAnyHeld;
extern uint16_t PadAnyPressed;

void PAD_ResetSlots();
void PAD_ApplyDeviceTypes();
int32_t PAD_GetConfigNibble(int32_t slot);
// Reads every slot; the network play frame step.
int32_t PAD_ReadAll();
uint16_t PAD_ReadSlot(PadSlot* slot);
uint16_t PAD_SampleSlot(PadSlot* slot);
uint16_t PAD_GetHeldButtons(int32_t slot);
int32_t PAD_GetDirection(int32_t slot);
int32_t PAD_GetMouseValue(int32_t slot);
int32_t PAD_TakeMouseValue(int32_t slot);
void PAD_CheckButtonCodes();

// Non-zero when a controller slot plays for the figure's team.
int PAD_IsPlayerSideHuman(const void* player);
int PAD_PlayerSideHasPad(const PlayerActor* actor);
void PAD_LinkPlayer(PlayerActor* actor, PadSlot* slot);
int PAD_AssignPlayer(PlayerActor* actor, PadSlot* slot);
void PAD_ReleasePlayer(PlayerActor* actor);
void PAD_ReleaseSlotPlayer(int32_t slot);
PlayerActor* PAD_PickFielderForSlot(int32_t slot);
void PAD_SwitchFielders();
void PAD_AssignBatterAndFielders();
void PAD_AssignToFieldingPad(PlayerActor* actor);
void PAD_AssignToBattingPad(PlayerActor* actor);
