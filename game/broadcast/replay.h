#pragma once
// Replay recording and playback of the match.
#include <cstdint>

void REPLAY_Init();
void REPLAY_Free();
// Offers one tick to the recorder (a frame is kept every second call).
void REPLAY_RecordTick(int32_t ticks);
void REPLAY_Update();
int REPLAY_IsLoaded();        // a saved replay is being viewed
int32_t REPLAY_TicksOffered(); // since REPLAY_Init
