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
// One tick of the pitch: 1 contact, -1 the pitch reached the catcher, 0 nothing yet.
int32_t BAT_Step();
void BAT_ResetSwing();
void BAT_ClearBoxOffset();
// The batter lets his bat go.
void BAT_Release();
// The batter watches a pitch go by.
void BAT_ReactToPitch();
// 1 when the batter has settled after a pitch.
int BAT_AfterPitch();
// (x - mid) / (max(a, b) - mid) above mid, (mid - x) / (min(a, b) - mid) below it, 16.16; 0 at
// mid or when the bound is mid.
int32_t MATCH_PositionInRange(int32_t x, int32_t a, int32_t b, int32_t mid);
