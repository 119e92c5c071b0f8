#include "game/frontend/saveui.h"

#include "game/shell/debug.h"

// The overlay's file list and writer are not there yet: nothing is written, so nothing
// counts as saved.
int32_t SAVEUI_OpenKind6(int32_t overlaySlot) {
    APP_DebugPrintf("SAVEUI_OpenKind6 - the load/save overlay (slot %d) is not there yet; nothing saved\n",
                    overlaySlot);
    return 0;
}
