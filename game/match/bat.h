#pragma once
// The batter at the plate, the bat and the swing timers of a match.
#include <cstdint>

void BAT_Reset();
void BAT_Update();
int BAT_LoadSwingTimers();  // 1 when the block was allocated
void BAT_FreeSwingTimers();
int CATCH_LoadTimers();
void CATCH_FreeTimers();

// A new batter walks up to his box point.
void BAT_SetupBatter();
// His walk-up is over: route done and standing in, or his animation has ended.
int BAT_IsBatterSet();
// Route done and standing in, or his animation has ended.
int BAT_IsReadyForPitch();
void BAT_EndSwingHold();
void BAT_Step();
void BAT_ResetSwing();
void BAT_ClearBoxOffset();
// The batter lets his bat go.
void BAT_Release();
