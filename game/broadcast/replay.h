#pragma once
// What the shown replay frame holds for the cameras. Recording and playback join this
// module; until then nothing is shown and the fields keep their empty values.
#include <cstdint>

struct ReplayView {
    uint8_t automatic;        // the shown replay is the automatic one
    uint8_t choosingTarget;   // the user is picking the replay camera target
    int32_t frameCameraDef;   // camera definition stored in the shown frame, -1 none
    uint32_t runners[3];      // actor handles of the runners on first, second, third
};
extern ReplayView REPLAY_View;

int32_t REPLAY_FrameCameraDef();
uint32_t REPLAY_FrameRunner(int base);  // base 1..3, 0 none

// Recording and playback.

void REPLAY_Init();
void REPLAY_Free();
// Offers one tick to the recorder (a frame is kept every second call).
void REPLAY_RecordTick(int32_t ticks);
void REPLAY_Update();
int REPLAY_IsLoaded();        // a saved replay is being viewed
// How the shown replay is driven; in mode 7 the HUD draws over it as over live play.
int32_t REPLAY_GetControlMode();
int32_t REPLAY_TicksOffered(); // since REPLAY_Init
