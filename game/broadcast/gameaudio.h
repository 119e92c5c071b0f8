#pragma once
// The presentation's game-stream state: the clips it plays from the asynchronously
// loaded sound bank.
#include <cstdint>

struct GAMEAUDIO_State {
    uint8_t startPending[2];   // a clip waits for its bank to finish loading
    int32_t soundHandle;       // the sound started from the loaded bank, -1 none
};
extern GAMEAUDIO_State GAMEAUDIO_state;

// Drops a clip that waits for its bank, cancelling the load.
void GAMEAUDIO_CancelStream();
