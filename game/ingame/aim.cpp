#include "game/ingame/aim.h"

#include <algorithm>

#include "game/ingame/hud.h"
#include "game/ingame/menu.h"
#include "game/ingame/padquery.h"
#include "game/match/matchstate.h"
#include "tolm/pc/screensize.h"

namespace {
constexpr uint32_t kActive = 1u << 8;
constexpr uint32_t kFielding = 1u << 9;
constexpr uint32_t kBatting = 1u << 10;
constexpr int32_t kMouseDevice = 4;
constexpr int32_t kNoSide = 2;

AimHotspot hotspots[AIM_MAX_HOTSPOTS];
int32_t hotspotCount = 0;
int32_t cursorX = 0, cursorY = 0;
uint32_t activity = 0;
int32_t aimState = 0;

bool contest() { return MATCH_state.contest != 0; }
bool stateAllowsFieldingMenus() { return aimState != 22 && aimState != 25; }
}  // namespace

// The pointer is never captured yet.
void AIM_Init() {
    hotspotCount = 0;
    activity = 0;
    aimState = 0;
}
void AIM_ClearHotspots() { hotspotCount = 0; }

int32_t AIM_AddHotspot(int32_t value, int32_t direction, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t buttons, int32_t flags) {
    if (hotspotCount >= AIM_MAX_HOTSPOTS) return -1;
    // Rectangles go before the whole-screen targets so that they are tried first.
    int32_t at = hotspotCount;
    while (at > 0 && hotspots[at - 1].wholeScreen) --at;
    std::move_backward(hotspots + at, hotspots + hotspotCount, hotspots + hotspotCount + 1);
    hotspots[at] = {value, direction, x, y, width, height, buttons, flags, 0};
    ++hotspotCount;
    return at;
}

void AIM_AddScreenClick() {
    if (hotspotCount >= AIM_MAX_HOTSPOTS || MATCH_state.demoMatch) return;
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    hotspots[hotspotCount++] = {AIM_SCREEN_CLICK, 1024, 0, 0, s.width, s.height, 1, 1, 1};
}

int AIM_HotspotUnderCursor(int32_t index) {
    if (index < 0 || index >= hotspotCount) return 0;
    const AimHotspot& h = hotspots[index];
    return cursorX >= h.x && cursorX < h.x + h.width && cursorY >= h.y && cursorY < h.y + h.height;
}
int32_t AIM_HotspotCount() { return hotspotCount; }
const AimHotspot* AIM_Hotspot(int32_t index) {
    return index >= 0 && index < hotspotCount ? &hotspots[index] : nullptr;
}
void AIM_SetCursor(int32_t x, int32_t y) {
    cursorX = x;
    cursorY = y;
}
int32_t AIM_GetCursorX() { return cursorX; }
int32_t AIM_GetCursorY() { return cursorY; }

void AIM_UpdateActivity() {
    const MatchState& m = MATCH_state;
    activity &= ~(kActive | kFielding | kBatting);
    for (int32_t slot = 0; slot < MATCH_PADS; ++slot) {
        if (m.pads[slot].deviceType != kMouseDevice || m.padSides[slot] >= kNoSide) continue;
        activity |= kActive;
        activity |= m.padSides[slot] == m.battingSide ? kBatting : kFielding;
    }
}
int AIM_OnFieldingSide() { return (activity & kFielding) ? 1 : 0; }
int AIM_OnBattingSide() { return (activity & kBatting) ? 1 : 0; }
void AIM_SetState(int32_t state) { aimState = state; }
int AIM_PitchMenuByMouse() {
    return AIM_OnFieldingSide() && !HUD_IsWidgetShown(6) && stateAllowsFieldingMenus();
}
int AIM_BattingMenusByMouse() { return AIM_OnBattingSide() && !contest() && !MATCH_state.ball.live; }
int AIM_FieldingMenusByMouse() { return AIM_OnFieldingSide() && !contest() && stateAllowsFieldingMenus(); }
int AIM_FieldingOutsideContest() { return AIM_OnFieldingSide() && !contest(); }
void AIM_ReleaseMouse() {}
// No hot spot can fire yet, so a tick changes none of the outputs.
void AIM_ReadInput() { AIM_UpdateActivity(); }
// The base panel's click targets come with the fielding hot spots.
void AIM_DrawBasePanel() {}
// Nothing is placed on the screen yet, so a new size changes nothing.
void AIM_BeginFrame() {}
namespace {
const ViewRecord* frameView = nullptr;
const ViewRecord* frameInverse = nullptr;
}  // namespace
void AIM_SetViewMatrices(const ViewRecord* view, const ViewRecord* inverse) {
    frameView = view;
    frameInverse = inverse;
}
const ViewRecord* AIM_View() { return frameView; }
const ViewRecord* AIM_InverseView() { return frameInverse; }

namespace {
int32_t trackedItem = -1;
}  // namespace
// Menus start from cleared outputs: no direction, no buttons, no picked item.
void AIM_MenuOpened() {
    AIM_SetOutputs({0, 0, 0, 1024, -1});
    trackedItem = -1;
    AIM_PlaceOnMenuItem(0);
}
void AIM_MenuClosed() {
    AIM_SetOutputs({0, 0, 0, 1024, -1});
    trackedItem = -1;
}
void AIM_PlaceOnMenuItem(int pick) {
    const InGameMenu* menu = MENU_GetCurrent();
    trackedItem = menu != nullptr ? menu->current : -1;
    if (pick && trackedItem >= 0) AIM_SetOutputs({0, 0, 0, 1024, trackedItem});
}
