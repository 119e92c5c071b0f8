#pragma once
// The bullpen (relievers warming up, cooling down and tiring) and the pitchers' credits of
// the match: pitchers of record, holds and blown saves, complete games, the win and the loss.
#include <cstdint>

// Counts one in the pitcher's game record (nothing for a roster slot without one).
void MANAGER_AddPitching(int32_t team, int32_t rosterSlot, int32_t field);

// Mode 1 starts, 0 stops, 2 toggles; false for the pitcher in the game, or when two
// relievers who have not appeared already warm up.
bool MANAGER_ToggleWarmup(int32_t mode, int32_t team, int32_t rosterSlot);
void MANAGER_PrepareMatchPitching();
void MANAGER_BullpenStep();
void MANAGER_ResetWarmup(int32_t team, int32_t rosterSlot);
// Warm-up level (0..31) and whether he is warming, from the bullpen word of his record.
int32_t MANAGER_WarmupLevel(int32_t team, int32_t rosterSlot);
bool MANAGER_IsWarming(int32_t team, int32_t rosterSlot);

// After a run with the pitcher charged with it; 63 clears the pitchers of record and every
// open save chance.
void MANAGER_UpdatePitcherOfRecord(int32_t pitcherSlot);
// A hold (save situation held) or a blown save (lost) for the team's current pitcher when
// `slot` names another pitcher; -1 counts only the blown save.
void MANAGER_CreditHoldOrBlownSave(int32_t team, int32_t slot);
int32_t MANAGER_PickWinningReliever(int32_t team, int32_t starter);
// The credits of the finished game: complete games and shutouts, then the win, the loss and
// the save for winningTeam (0 home, 1 visitors). MANAGER_TIED_GAME ends a game still tied:
// nobody wins or loses, nobody saves it, and the result names no side and no pitcher.
constexpr int32_t MANAGER_TIED_GAME = 2;
void MANAGER_CreditGameEnd(int32_t winningTeam);
