/*
 * Drives an opened screen through the callback it is given, running one last frame after that
 * returns true.
 */
#include "game/screens/screenloop.h"

#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"

void SCREENS_RunLoop(bool (*act)(uint32_t code)) {
    for (;;) {
        const uint32_t code = FE_ReadInput();
        FE_Navigate(code);
        const bool ends = act(code);
        SCREEN_Frame();
        if (ends) break;
    }
    SCREEN_Finish();
    SCREEN_Unload();
}
