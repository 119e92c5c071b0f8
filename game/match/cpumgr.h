#pragma once
// The CPU manager's calls from the match start and the game flow. Each does nothing for a
// side a controller plays for.
#include <cstdint>

void CPUMGR_PreparePitching(int32_t side);
void CPUMGR_ResetAlignment();
void CPUMGR_SetOutfieldAlignment(int32_t left, int32_t centre, int32_t right);
void CPUMGR_PitchingChange(int32_t side);
void CPUMGR_ConsiderPitchingChange(int32_t side);
void CPUMGR_ConsiderPinchHitter(int32_t side);
void CPUMGR_ConsiderDefensiveSub(int32_t side);
void CPUMGR_ConsiderLateChange(int32_t side);
void CPUMGR_ResetSetups();
void CPUMGR_PrePitch();
// The momentum of the play that just ended, positive for the home team.
int32_t MANAGER_PlayMomentum();
// The catch-up aid (reward 26 for either team): role 0 for the fielding side, role 1 for the
// batting side; true when that side has no controller and trails.
bool MANAGER_CatchUpActive(int32_t role);
// After a run, with the roster slot of the pitcher charged with it; 63 clears the pitchers of
// record and every open save chance.
void MANAGER_UpdatePitcherOfRecord(int32_t pitcherSlot);
