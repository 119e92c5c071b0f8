#include "game/frontend/saveui.h"

#include "game/league/savefiles.h"
#include "game/shell/debug.h"

namespace {

constexpr int32_t kListOrder[7] = {0, 1, 2, 3, 5, 4, 6};
int32_t listPosition = 0;

}  // namespace

// The overlay's file list and writer are not there yet: nothing is written, so nothing
// counts as saved.
int32_t SAVEUI_OpenKind6(int32_t overlaySlot) {
    APP_DebugPrintf("SAVEUI_OpenKind6 - the load/save overlay (slot %d) is not there yet; nothing saved\n",
                    overlaySlot);
    return 0;
}

int32_t SAVEUI_OpenSeason(int32_t overlaySlot) {
    APP_DebugPrintf("SAVEUI_OpenSeason - the load/save overlay (slot %d) is not there yet; nothing loaded\n",
                    overlaySlot);
    return 1;
}

const char* SAVEUI_KindName(int32_t kind) {
    static constexpr const char* kNames[5] = {"EXH", "SEA", "PLY", "ZHT", "ROS"};
    return kind >= 0 && kind < 5 ? kNames[kind] : "BAD";
}

SAVEUI_ErrorTexts SAVEUI_ErrorTextsFor(int32_t code) {
    switch (code) {
    case SAVE_BAD_MARKER: return {723, -1, "Ingame save has been cleared."};
    case SAVE_BAD_VERSION: return {723, 772, nullptr};
    case SAVE_DELETE_FAILED: return {722, 772, nullptr};
    case SAVE_BAD_FILE:
    case SAVE_MISSING:
    case SAVE_READ_FAILED: return {718, 772, nullptr};
    case SAVE_NO_MEMORY: return {721, 772, nullptr};
    case SAVE_DISK_FULL: return {720, 772, nullptr};
    case SAVE_WRITE_FAILED: return {719, 772, nullptr};
    case -2: return {725, 772, nullptr};
    default: return {724, 772, nullptr};
    }
}

int32_t SAVEUI_ListKind() { return kListOrder[listPosition]; }

int32_t SAVEUI_StepListKind(int32_t step) {
    listPosition = (listPosition + (step < 0 ? 6 : 1)) % 7;
    return SAVEUI_ListKind();
}
