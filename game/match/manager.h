#pragma once
// Substitutions on the match's field slots and the save-chance bookkeeping of pitchers who
// come in and go out, for the computer manager and the in-game menus alike.
#include <cstdint>

struct PlayerActor;

// Puts the roster player into the side's field slot; 0 when he already holds it.
int32_t MANAGER_SetSlotPlayer(int32_t side, int32_t slot, int32_t rosterSlot);
// A new pitcher took slot 1: the save chances of the one leaving and the one coming in.
void MANAGER_PitcherChanged(PlayerActor* actor);
// The leaving pitcher's ratio value; keeps him as the save candidate while his chance holds.
int32_t MANAGER_CloseSaveChance(int32_t side, int32_t rosterSlot);
void MANAGER_OpenSaveChance(int32_t side, int32_t rosterSlot);
PlayerActor* MANAGER_RunnerStandingOn(int32_t base);
uint32_t MANAGER_SaveWord(int32_t side, int32_t rosterSlot);  // 0 for a player without a pitcher record
void MANAGER_SetSaveWord(int32_t side, int32_t rosterSlot, uint32_t word);

// A computer side changes the slot at once, a person's side leaves it pending for the menus;
// a new pitcher for the pitcher in the field waits for the reliever's entrance. False when
// the player already holds the slot.
bool MANAGER_ReplaceSlotPlayer(int32_t team, int32_t slot, int32_t rosterSlot);
void MANAGER_MakeSubstitution(int32_t team, int32_t slot, int32_t rosterSlot, int32_t now);
// Refreshes a slot after its player changed: his model, the batter's set-up when he is at
// the plate, and a pitcher who came in through the menus.
void MANAGER_PutInSubstitute(int32_t team, int32_t slot, int32_t previousIndex = -1);
// Two players exchange field slots and keep their places in the batting order.
void MANAGER_SwapFieldSlots(int32_t team, int32_t slotA, int32_t slotB);
// Exchanges the batting-order entries of two field slots alone.
void MANAGER_SwapBattingOrder(int32_t team, int32_t slotA, int32_t slotB);
// The actor's new pitcher takes over: counters, save chances, the current pitcher.
void MANAGER_EnterNewPitcher(PlayerActor* actor);

// The computer's substitutions; each does nothing for a side a person plays.
void MANAGER_CpuPinchHitter();
void MANAGER_CpuDefensiveSubs();
void MANAGER_CpuPinchRunner();
void MANAGER_CpuPitchingChange();
// The reliever of that role (0 any) who has not appeared with the most stamina left; -1 none.
int32_t MANAGER_BestReliever(int32_t team, int32_t role);
