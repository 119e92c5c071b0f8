/*
 * Lays out, draws and makes clickable the replay control strip, with its focus box, buttons,
 * progress bar, optional list of camera targets and key hints. HUD_DrawReplayControls computes one
 * ReplayLayout and passes it to the drawing and hotspot steps, so pictures and click areas agree.
 * The drawn rectangles are also copied into MENU_ReplayButtons. The chosen target is held by the
 * camera code; the list changes it through HUD_PickReplayTarget and the strip reads it back.
 */
#include "game/ingame/hudreplay.h"

#include <algorithm>
#include <cmath>

#include "game/broadcast/camera.h"
#include "game/broadcast/replay.h"
#include "game/ingame/aim.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/hudpanels.h"
#include "game/ingame/menu.h"
#include "game/ingame/menupause.h"
#include "game/match/matchstate.h"
#include "game/shell/lang.h"
#include "tolm/pc/screensize.h"

// The index is shared with ReplayLayout::buttons and MENU_ReplayButtons.buttons, so reordering
// entries here would attach pictures and click codes to the wrong buttons. Screen order is set
// separately by the order tables below.
const ReplayButtonPicture HUD_ReplayButtonPictures[HUD_REPLAY_BUTTONS] = {
    {379, 378, 0x4000}, {369, 368, 0x080C}, {376, 377, 0x004C}, {367, 366, 0x2000},
    {371, 370, 0x8000}, {364, 365, 0x001C}, {374, 375, 0x002C}, {357, 357, 0},
    {373, 372, 0x1000}, {359, 358, 0x0001}, {360, 361, 0x0008},
};

// The position is the camera target number and also the row in the focus list, so the order must
// match what CAMERA_GetReplayTarget returns.
const char* const HUD_ReplayFocusNames[HUD_REPLAY_FOCUS_NAMES] = {
    "Game Play",       "Batter",          "Ball",        "1st Base",
    "2nd Base",        "3rd Base",        "Home Plate",  "1st Base Runner",
    "2nd Base Runner", "3rd Base Runner", "Pitcher",     "1st Baseman",
    "2nd Baseman",     "Shortstop",       "3rd Baseman", "Left Fielder",
    "Center Fielder",  "Right Fielder",   "Catcher",     "Strike",
    "Manual"};

namespace {

constexpr int32_t kRightButton = 2, kLeftButton = 1;
constexpr int32_t kNoOutline = 9;
constexpr int32_t kNoDirection = 1024;
constexpr uint32_t kPanelBlue = 0xFF0000AA, kProgressYellow = 0xFFEBE200, kDarkGrey = 0xFF505050;
// Left to right after the camera button: the seven play buttons, then save, help and cancel.
constexpr int32_t kPlayOrder[7] = {6, 4, 2, 0, 1, 3, 5};
constexpr int32_t kLastOrder[3] = {7, 8, 10};

int32_t trunc(float v) { return int32_t(v); }
float xs() { return HUD_Metrics.xScale; }
float ys() { return HUD_Metrics.yScale; }
// At least 1, because HUD_ReplayFocusRow divides by it.
int32_t lineHeight() { return std::max(HUD_Metrics.lineHeight, 1); }
int32_t padding() { return trunc(3 * ys()) + trunc(2 * xs()); }

// Measured from one fixed name, so the box and the buttons after it do not shift when the target
// changes.
int32_t focusBoxWidth() {
    const float s = xs();
    return trunc(float(HUD_TextWidth("2nd Base Runner") + 2 * trunc(8 * s)) + 14 * s);
}

MenuHelpLine normalHints[8], freeHints[15];
const MenuHelpPanel normalPanel{8, normalHints}, freePanel{15, freeHints};

const char* text(int32_t n) { return n >= 0 && n < LANG_GAME_TEXTS ? LANG_GameTexts[n] : ""; }

void fillHints() {
    static const char kEsc[] = "\x84", kDel[] = "\x85", kTab[] = "\x80", kUpDown[] = "\x89\x88",
                      kSides[] = "\x86\x87", kHold2UpDown[] = "Hold 2 \x89\x88",
                      kHold2Sides[] = "Hold 2 \x86\x87", kHold4UpDown[] = "Hold 4 \x89\x88",
                      kHold4Sides[] = "Hold 4 \x86\x87";
    const struct {
        const char* key;
        int32_t pad;
        int32_t action;
    } normal[8] = {{kEsc, 233, 377}, {kDel, 232, 378},    {"Tap A", 385, 379}, {"A", 256, 380},
                   {"S", 331, 381},  {"Tap D", 386, 382}, {"D", 237, 383},     {kTab, 234, 384}};
    for (int32_t i = 0; i < 8; ++i)
        normalHints[i] = {normal[i].key, normal[i].key, text(normal[i].pad), text(normal[i].action)};
    const struct {
        const char* key;
        const char* pad;
        int32_t action;
    } free[7] = {{kEsc, "Start", 377}, {kDel, "Select", 378}, {"Tap A", "Tap Red", 379},
                 {"A", "Red", 380},    {"S", "Yellow", 381},  {"Tap D", "Tap Green", 382},
                 {"D", "Green", 383}};
    for (int32_t i = 0; i < 7; ++i)
        freeHints[i] = {free[i].key, free[i].key, free[i].pad, text(free[i].action)};
    freeHints[7] = {kUpDown, kUpDown, kUpDown, "Move Forward/Back"};
    freeHints[8] = {kSides, kSides, kSides, "Move Left/Right"};
    freeHints[9] = {kHold2Sides, kHold2Sides, "Hold R1 \x86\x87", "Rotate Left/Right"};
    freeHints[10] = {kHold2UpDown, kHold2UpDown, "Hold R1 \x89\x88", "Rotate Up/Down"};
    freeHints[11] = {kHold4UpDown, kHold4UpDown, "Hold R2 \x89\x88", "Zoom In/Out"};
    freeHints[12] = {kHold4Sides, kHold4Sides, "Hold R2 \x86\x87", "Move In/Out"};
    freeHints[13] = {"Hold 1", "Hold 1", "Hold L1", "Move/Rotate Slowly"};
    freeHints[14] = {kTab, kTab, "Blue", text(384)};
}

void drawPanel(const ReplayLayout& l, int32_t bh) {
    const float s = xs();
    HUD_FillRectMarked(trunc(l.x0 - 2 * s), trunc(10 * s), trunc(float(l.total) + 4 * s),
                       trunc(float(l.height) + 4 * s), HUD_ApplyTranslucency(HUD_BLACK));
    HUD_FillRect(trunc(l.x0), trunc(12 * s), l.total, l.height, HUD_ApplyTranslucency(kPanelBlue));
    // The clamp keeps a target outside the name table from indexing past it.
    const int32_t target = std::clamp(CAMERA_GetReplayTarget(), 0, HUD_REPLAY_FOCUS_NAMES - 1);
    const float boxY = 12 * s + (float(bh) + 8 * s - float(lineHeight() + 2 * padding())) / 2;
    HUD_DrawTextBox(trunc(l.x0 + 5 * s), trunc(boxY), HUD_ReplayFocusNames[target], 0, 2, l.lb, 0);
}

void drawProgress(const ReplayLayout& l) {
    const float s = xs();
    const int32_t bar = trunc(7 * ys());
    // The black strip covers the full width and is drawn first; what the yellow part leaves
    // uncovered shows the remaining replay.
    HUD_FillRectMarked(trunc(l.x0 - 2 * s), trunc(float(l.barY) - 2 * s), trunc(float(l.total) + 4 * s),
                       trunc(float(bar) + 4 * s), HUD_BLACK);
    HUD_FillRect(trunc(l.x0), l.barY,
                 HUD_ReplayProgressWidth(l, REPLAY_GetPosition(), REPLAY_GetFrameCount()), bar,
                 kProgressYellow);
}

void drawButtons(const ReplayLayout& l) {
    for (int32_t i = 0; i < HUD_REPLAY_BUTTONS; ++i) {
        MenuReplayButton& record = MENU_ReplayButtons.buttons[i];
        const HudRect& r = l.buttons[i];
        // Records the place of the button as drawn in this pass, so the menu's copy follows
        // changes of screen size or scale.
        record.extra[0] = r.x, record.extra[1] = r.y, record.extra[2] = r.w, record.extra[3] = r.h;
        const ReplayButtonPicture& p = HUD_ReplayButtonPictures[i];
        HUD_DrawShape(record.state == 2 ? p.lit : p.normal, r.x, r.y);
    }
    MenuReplayButton& panel = MENU_ReplayButtons.buttons[HUD_REPLAY_PANEL];
    panel.state = -1;
    panel.extra[0] = l.panel.x, panel.extra[1] = l.panel.y, panel.extra[2] = l.panel.w,
    panel.extra[3] = l.panel.h;
}

void drawFocusList() {
    const float s = xs(), t = ys();
    const int32_t L = lineHeight(), P = padding();
    const int32_t x = trunc(20 * s), y = trunc(80 * t), w = trunc(200 * s);
    HUD_FillRect(x, y, w, 21 * L + 1, 0x80000000);
    HUD_DrawBoxUnlessHidden(trunc(20 * s - float(P)), trunc(80 * t - float(P)), trunc(200 * s + float(2 * P)),
                            21 * L + 2 * P + 1);
    // Merely holding the cursor over a row picks it, without a click. In a network game neither
    // the hotspot nor this picking takes place.
    if (!MATCH_state.networkGame) {
        AIM_AddHotspot(0x4000, kNoDirection, x, y, w, 21 * L, kLeftButton, kNoOutline);
        const int32_t cx = AIM_GetCursorX();
        if (cx >= x && cx < x + w) HUD_PickReplayTarget(AIM_GetCursorY());
    }
    // Read after the pick above, so a new choice can be highlighted in the same pass.
    const int32_t target = CAMERA_GetReplayTarget();
    if (target >= 0 && target < HUD_REPLAY_FOCUS_NAMES)
        HUD_FillRect(x, trunc(80 * t + float(target * L)), w, L + 1, HUD_BLACK);
    for (int32_t i = 0; i < HUD_REPLAY_FOCUS_NAMES; ++i) {
        const uint32_t colour = i == target                    ? HUD_PALE_YELLOW
                                : REPLAY_IsTargetSelectable(i) ? HUD_WHITE
                                                               : kDarkGrey;
        HUD_SetTextColourExact(colour);
        HUD_DrawText(HUD_ReplayFocusNames[i], trunc(20 * s + 2), trunc(float(i * L) + 80 * t - 1));
    }
}

}  // namespace

// Places 11 buttons of equal size in three groups, 5 scaled pixels apart, after the focus box.
// With scale 1, screen width 1024, lb 150, bw 40 and bh 30, total is 614 and x0 is 202.5. Button 9
// then starts at 362, the play group at 407 and the last group at 692.
ReplayLayout HUD_ReplayLayout(int32_t screenWidth, int32_t lb, int32_t bw, int32_t bh) {
    const float s = xs();
    ReplayLayout l{};
    l.lb = lb;
    l.row = trunc(20 * s + float(11 * bw));
    l.total = trunc(float(lb + l.row) + 4 * s);
    l.height = trunc(std::max(float(bh) + 8 * s, float(lineHeight() + 2 * padding())));
    l.x0 = (float(screenWidth) - 5 * s - float(l.total)) / 2;
    l.panel = {trunc(l.x0), trunc(12 * s), l.total, l.height};
    l.barY = trunc(float(bh) + 22 * s);
    const int32_t y = trunc(16 * s);
    const int32_t x9 = trunc(l.x0 + 10 * s + float(lb));
    l.buttons[9] = {x9, y, bw, bh};
    int32_t x = trunc(float(x9 + bw) + 5 * s);
    for (const int32_t b : kPlayOrder) {
        l.buttons[b] = {x, y, bw, bh};
        x += bw;
    }
    // Button 5 ends kPlayOrder and so marks the right end of the group; changing that table's last
    // entry means changing this line.
    x = trunc(float(l.buttons[5].x + bw) + 5 * s);
    for (const int32_t b : kLastOrder) {
        l.buttons[b] = {x, y, bw, bh};
        x += bw;
    }
    return l;
}

// The position is capped at the frame count, and an empty replay gives 0 instead of a division by
// zero. With a span of 614, frame 30 of 120 gives 153.
int32_t HUD_ReplayProgressWidth(const ReplayLayout& l, int32_t position, int32_t frames) {
    if (frames <= 0 || position <= 0) return 0;
    const float span = float(l.lb + l.row) + 4 * xs();
    return trunc(float(std::min(position, frames)) * span / float(frames));
}

void HUD_AddReplayHotspots(const ReplayLayout& l, bool menuHidden) {
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    AIM_AddHotspot(8, kNoDirection, 0, 0, s.width, s.height, kRightButton, 1);
    for (int32_t i = 0; i < HUD_REPLAY_BUTTONS; ++i) {
        // The save button gets no click area, and while the menu is hidden only the help button
        // keeps one.
        if (i == HUD_REPLAY_SAVE_BUTTON || (menuHidden && i != HUD_REPLAY_HELP_BUTTON)) continue;
        const HudRect& r = l.buttons[i];
        AIM_AddHotspot(HUD_ReplayButtonPictures[i].click, kNoDirection, r.x, r.y, r.w, r.h, kLeftButton, 1);
    }
}

int32_t HUD_ReplayFocusRow(int32_t cursorY) {
    const float offset = float(cursorY) - 80 * ys();
    // Tested before truncation, which goes toward zero and would turn a cursor just above the list
    // into row 0.
    if (offset < 0) return -1;
    const int32_t row = trunc(offset / float(lineHeight()));
    return row < HUD_REPLAY_FOCUS_NAMES ? row : -1;
}

void HUD_PickReplayTarget(int32_t cursorY) {
    const int32_t row = HUD_ReplayFocusRow(cursorY);
    if (row >= 0 && REPLAY_IsTargetSelectable(row)) CAMERA_SetReplayTarget(row);
}

void HUD_DrawReplayControls() {
    // Two pictures supply the cell size for the whole row, one its width and the other its height.
    const int32_t bw = HUD_ShapeWidth(373), bh = HUD_ShapeHeight(374);
    const ReplayLayout l = HUD_ReplayLayout(GRAPH_screensize().width, focusBoxWidth(), bw, bh);
    drawPanel(l, bh);
    drawProgress(l);
    drawButtons(l);
    HUD_AddReplayHotspots(l, MENU_IsHidden() != 0);
    if (REPLAY_IsCameraControl()) drawFocusList();
    // The hint tables must be filled before the bar reads them on the next line.
    fillHints();
    MENU_DrawHintBar(CAMERA_GetReplayTarget() == HUD_REPLAY_FREE_CAMERA ? &freePanel : &normalPanel);
}
