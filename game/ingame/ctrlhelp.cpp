/*
 * Opens a page of control help while a pad holds the help control, and draws it over a dimmed,
 * paused game. The update records which slots hold the control, picks the page from the lowest
 * such slot's side and the flow state, and closes it when no slot holds the control. Drawing then
 * reads the stored page, device type and slot mask, so it shows what the last update found. The
 * shared overlay byte keeps the help from opening over a chart.
 */
#include "game/ingame/ctrlhelp.h"

#include <cstring>

#include "game/broadcast/banner.h"
#include "game/ingame/chartdraw.h"
#include "game/ingame/chartoverlay.h"
#include "game/ingame/chartpitch.h"
#include "game/ingame/chartspray.h"
#include "game/ingame/ctrlhelptext.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/menu.h"
#include "game/ingame/padmap.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/render/draw2d.h"
#include "game/render/scene.h"
#include "game/shell/joycfg.h"

uint8_t CTRLHELP_OverlayShown = 0;
CtrlHelpState CTRLHELP_State;

namespace {

constexpr int32_t kPads = 8;
constexpr int32_t kHelpControl = 26;
constexpr uint8_t kContestMode = 5;
constexpr uint32_t kBaserunningMenuBit = 1u << 5;
constexpr const char* kKnownPads[4] = {"Microsoft SideWinder game pad", "Microsoft SideWinder Freestyle Pro",
                                       "Logitech WingMan Gamepad Extreme", "Logitech WingMan GamePad"};

bool contest() { return MATCH_state.contest != 0 || SETTINGS_block.gameMode == kContestMode; }

uint32_t heldMask() {
    uint32_t mask = 0;
    for (int32_t slot = 0; slot < kPads; ++slot)
        if (PAD_TestCondition(&MATCH_state.pads[slot], PAD_GENERAL, kHelpControl)) mask |= 1u << slot;
    return mask;
}

int32_t firstSlot(uint32_t mask) {
    for (int32_t slot = 0; slot < kPads; ++slot)
        if (mask & (1u << slot)) return slot;
    return -1;
}

bool runnersOn() {
    const MatchState& m = MATCH_state;
    return m.runnerSlot[1] || m.runnerSlot[2] || m.runnerSlot[3];
}

// While the pitch type is 12, states 6 to 8 stay on page 4, before selection; any other type moves
// them to page 5.
uint32_t fieldingPage(uint8_t state) {
    if (state >= 1 && state <= 8) return MATCH_state.pitchType == 12 || state < 6 ? 4 : 5;
    if (state == 12) return 6;
    if (state == 19) return 7;
    return 0;
}

uint32_t battingPage(uint8_t state) {
    // States 0 to 8 and 20 to 23 fall through to the runner test. Of the rest only 12 and 19 have
    // a page, so state 15 gives 0 and no help opens.
    if (state >= 9 && !(state >= 20 && state <= 23)) return state == 12 || state == 19 ? 3 : 0;
    return runnersOn() ? 2 : 1;
}

// How many labels of the page are shown.
int32_t shownLabels(int32_t group, uint32_t page) {
    // Seven labels cut the two leadoff lines that end each page 2 list.
    if (page == 2 && (SETTINGS_block.difficultyWord & kBaserunningMenuBit)) return 7;
    // Four labels leave out the bunt line that ends the mouse list.
    if (group == CTRLHELP_MOUSE && page == 1 && contest()) return 4;
    return 1 << 30;
}

int32_t titleOffset(uint32_t shape) {
    if (shape == 466 || shape == 470) return 81 + 96;
    if (shape == 467) return 81 + 91;
    return 81 + 83;
}

}  // namespace

int32_t CTRLHELP_GroupOf(uint16_t deviceType, const char* joystickName) {
    if (deviceType == JOYCFG_TYPE_KEYBOARD) return CTRLHELP_KEYBOARD;
    if (deviceType == JOYCFG_TYPE_MOUSE) return CTRLHELP_MOUSE;
    for (const char* known : kKnownPads)
        if (joystickName && std::strcmp(joystickName, known) == 0) return CTRLHELP_NAMED_PAD;
    return CTRLHELP_JOYSTICK;
}

uint32_t CTRLHELP_PageFor(int32_t slot) {
    // Tested before the slot, so a contest gives page 1 to either side.
    if (contest()) return 1;
    const MatchState& m = MATCH_state;
    if (slot < 0 || slot >= kPads) return 0;
    if (m.padSides[slot] == m.battingSide) return battingPage(m.flowState);
    return fieldingPage(m.flowState);
}

void CTRLHELP_Update() {
    CtrlHelpState& h = CTRLHELP_State;
    const MatchState& m = MATCH_state;
    const uint32_t mask = heldMask();
    const uint32_t previous = h.previous;
    // Stored before the early returns, so a control held through a banner or replay does not count
    // as a new press afterwards.
    h.previous = mask;
    if (BANNER_IsRunning() || m.replayShown || MENU_IsOpen() || m.demoMatch) return;
    if (CTRLHELP_OverlayShown != 0 && CTRLHELP_OverlayShown != OVERLAY_CONTROLSHELP) return;
    const int32_t slot = firstSlot(mask);
    if (slot < 0) {
        if (h.page) CTRLHELP_Close();
        return;
    }
    h.deviceType = m.pads[slot].deviceType;
    // An open page keeps its number until closed, and a new one needs a fresh press: holding the
    // control into a state that has a page opens nothing.
    if (h.page || (previous & (1u << slot))) return;
    const uint32_t page = CTRLHELP_PageFor(slot);
    if (!page) return;
    CHART_StopLongSpeech();
    h.page = page;
    CTRLHELP_OverlayShown = OVERLAY_CONTROLSHELP;
    MATCH_state.paused = 1;
    SCENE_HideOverlays();
}

void CTRLHELP_Close() {
    CTRLHELP_OverlayShown = 0;
    CTRLHELP_State.page = 0;
    MATCH_state.paused = 0;
    SCENE_ShowOverlays();
}

void CTRLHELP_Draw() {
    const CtrlHelpState& h = CTRLHELP_State;
    if (h.page < 1 || h.page > uint32_t(CTRLHELP_PAGES)) return;
    DRAW2D_DimScreen();
    const int32_t slot = firstSlot(h.previous);
    // Slots 0 and 1 look up no joystick; slot 2 maps to joystick 0.
    const JoyDevice* joystick = slot >= 2 ? JOYCFG_Device(slot - 2) : nullptr;
    const int32_t group = CTRLHELP_GroupOf(h.deviceType, joystick ? joystick->name : nullptr);
    const HelpPage& page = CTRLHELP_Pages[group][h.page - 1];
    const int32_t shown = shownLabels(group, h.page);
    int32_t n = 0;
    for (const HelpLabel* l = page.labels; l->x != -1 && n < shown; ++l, ++n) {
        HUD_SetTextColour(l->colour);
        HUD_DrawTextIfEnabled(l->text, l->x, l->y);
    }
    const char* title = contest() ? "ZENHART TOURNEY" : page.title;
    const int32_t t = titleOffset(page.titleShape);
    CHART_DrawHeaderBands(25, t + 70 + HUD_TextWidth(title) + 14);
    DRAW2D_SpriteFlush(int32_t(page.titleShape), 78, 25);
    DRAW2D_SpriteFlush(468, t, 25);
    HUD_DrawText(title, t + 70, 23);
}

void CHART_UpdateToggles() {
    CHART_UpdatePitchChartToggle();
    CHART_UpdateSprayChartToggle();
}
