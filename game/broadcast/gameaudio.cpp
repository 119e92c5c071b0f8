#include "game/broadcast/gameaudio.h"

#include "game/broadcast/sfx.h"

GAMEAUDIO_State GAMEAUDIO_state = {{0, 0}, -1};

void GAMEAUDIO_CancelStream() {
    if (!GAMEAUDIO_state.startPending[0] && !GAMEAUDIO_state.startPending[1]) return;
    GAMEAUDIO_state.startPending[0] = 0;
    GAMEAUDIO_state.startPending[1] = 0;
    SFX_CancelBankLoad();
}
