#pragma once
// The bat and the swing timers of a match.
void BAT_Reset();
void BAT_Update();
int BAT_LoadSwingTimers();  // 1 when the block was allocated
void BAT_FreeSwingTimers();
int CATCH_LoadTimers();
void CATCH_FreeTimers();
