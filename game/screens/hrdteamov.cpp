/*
 * Runs the team chooser and returns the team picked. HRD_BindTeamOverlay attaches the scroll
 * handler, and HRD_RunTeamOverlay then fills the rows and blocks until a row or the close button
 * ends the overlay. The handler and the frame hook share the one `running` state, so two overlays
 * cannot be open at once.
 */
#include "game/screens/hrdteamov.h"

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fewidget.h"
#include "game/shell/lang.h"

namespace {

constexpr int32_t kSoundChosen = 1007, kSoundRefused = 1008;
constexpr int32_t kRows = 16, kTeamTable = 32;
constexpr int32_t kClickFrame = 8, kChosenWait = 30;
// The team chooser's order of teams 0..31.
constexpr int32_t kTeamOrder[kTeamTable] = {0, 14, 25, 9,  10, 19, 4,  20, 5,  15, 6,  26, 21, 7,  16, 22,
                                            8, 27, 28, 11, 1,  29, 23, 17, 18, 2,  24, 12, 3,  13, 30, 31};

struct Running {
    HrdTeamOverlay slots;
    int32_t top, frames, choice;
};
Running running;

int32_t table_position(int32_t team) {
    for (int32_t i = 0; i < kTeamTable; ++i)
        if (kTeamOrder[i] == team) return i;
    return 0;
}

void fill_rows() {
    for (int32_t r = 0; r < kRows; ++r)
        FE_SetTextId(running.slots.firstRow + r, LANG_TeamTextId8(kTeamOrder[running.top + r]));
}

void scrolled(FeElement*) {
    const int32_t value = FE_GetValue(running.slots.bar);
    // The bound keeps top + 15 inside the 32-team table, as fill_rows and the click test index it
    // unchecked.
    if (value < 0 || value > kTeamTable - kRows) return;
    running.top = value;
    fill_rows();
}

int32_t overlay_frame(void*, uint32_t) {
    if (++running.frames < kClickFrame) return 0;
    for (int32_t r = 0; r < kRows; ++r) {
        if (!FE_IsPressedNow(running.slots.firstRow + r)) continue;
        running.choice = kTeamOrder[running.top + r];
        return 1;
    }
    return 0;
}

}  // namespace

void HRD_BindTeamOverlay(const HrdTeamOverlay& slots) { FE_SetActivateHandler(slots.bar, scrolled); }

// Places 13, 14, 19 and 20 give tops 0, 6, 11 and 16. A team outside the table, such as 36, counts
// as place 0.
int32_t HRD_TeamOverlayTop(int32_t team) {
    const int32_t position = table_position(team);
    return position < 14 ? 0 : position < 20 ? position - 8 : kTeamTable - kRows;
}

int32_t HRD_RunTeamOverlay(const HrdTeamOverlay& slots, int32_t team) {
    running = {slots, HRD_TeamOverlayTop(team), 0, team};
    FE_SetScrollBar(slots.bar, kTeamTable - kRows + 1, running.top);
    fill_rows();
    void* argument = nullptr;
    const FeOverlayFrameHook before = FE_GetOverlayFrameHook(&argument);
    // The earlier hook is put back right after the overlay, so clicks during the closing wait
    // cannot change the choice.
    FE_SetOverlayFrameHook(overlay_frame, nullptr);
    const int32_t result = SCREEN_RunOverlay(slots.overlay, slots.close, -1, -1);
    FE_SetOverlayFrameHook(before, argument);
    if (result != -1) {
        SFX_Command(kSoundRefused);
        return team;
    }
    SFX_Command(kSoundChosen);
    for (int32_t t = 0; t < kChosenWait; ++t) SCREEN_Frame();
    return running.choice;
}
