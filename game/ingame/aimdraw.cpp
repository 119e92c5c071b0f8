// The mouse interface on screen: the overlay with its cursor, the base panel and the
// strategy button of the batting side, and the target marker on the field.
#include <algorithm>
#include <cstdint>

#include "game/broadcast/camera.h"
#include "game/ingame/aim.h"
#include "game/ingame/aimstate.h"
#include "game/ingame/hud.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/menu.h"
#include "game/ingame/menupause.h"
#include "game/ingame/padquery.h"
#include "game/league/difficulty.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/render/draw2d.h"
#include "game/render/mound.h"
#include "game/render/shadow.h"
#include "game/render/uniform.h"
#include "tolm/pc/screensize.h"

namespace {

constexpr int32_t kCursorShape = 393, kGridInnerShape = 394, kGridOuterShape = 396;
constexpr int32_t kBaseShape = 397, kHomeShape = 398, kStrategyShape = 399;
constexpr uint32_t kOutlineColour = 0xFFFF5050, kMarkerColour = 0xCCFFFFFF;
constexpr uint32_t kButtonColour = 0xFFFFFFFF, kButtonHot = 0xFFFFFF00;

AimState& S() { return AIM_state; }
MatchState& M() { return MATCH_state; }
int32_t ux(int32_t units) { return static_cast<int32_t>(static_cast<float>(units) * HUD_Metrics.xScale); }
int32_t uy(int32_t units) { return static_cast<int32_t>(static_cast<float>(units) * HUD_Metrics.yScale); }

// ---- the base panel ----------------------------------------------------------------------
enum Icon : int32_t { kSecond, kThird, kFirst, kHome, kButtonLeft, kButtonRight, kScreen };
// One row is one hot spot, so an icon may have several rows that differ by button. An id of -1
// leaves the spot's id unset, and 1024 as direction is AIM_NO_DIRECTION.
struct PanelRow {
    Icon icon;
    int32_t buttons, value, direction, id;
};
// Icons relative to the panel's centre (640 x 480 units): second, third, first, home, the two buttons.
constexpr AimPoint kIconAt[6] = {{-18, -45}, {-46, -18}, {9, -18}, {-14, 16}, {-42, -44}, {20, -44}};
// Left and right clicks on a base differ here. The two kScreen rows cover the whole screen, so a
// click beside the icons still has a value: 0xC000 for left, 0x6000 for right.
constexpr PanelRow kAfterHit[] = {
    {kSecond, 1, 0, 0, -1},
    {kThird, 1, 0, 768, -1},
    {kFirst, 1, 0, 0, -1},
    {kHome, 1, 0, 512, -1},
    {kThird, 2, 0x1000, 768, -1},
    {kHome, 2, 0, 1024, -1},
    {kSecond, 2, 0x1000, 0, -1},
    {kFirst, 2, 0x1000, 256, -1},
    {kButtonLeft, 1, 0x0400, 1024, -1},
    {kButtonRight, 1, 0x0800, 1024, -1},
    {kScreen, 1, 0xC000, 1024, -1},
    {kScreen, 2, 0x6000, 1024, -1},
};
// Each base has three rows: one for both buttons, which alone has an id, one for left and one for
// right. No row covers the whole screen.
constexpr PanelRow kBeforePlay[] = {
    {kThird, 3, 0x1000, 768, 3}, {kHome, 3, 0x1000, 512, 4}, {kSecond, 3, 0x1000, 0, 5},
    {kFirst, 3, 0x1000, 512, 6}, {kSecond, 1, 0, 768, -1},   {kThird, 1, 0, 512, -1},
    {kFirst, 1, 0, 0, -1},       {kHome, 1, 0, 512, -1},     {kSecond, 2, 0, 256, -1},
    {kThird, 2, 0, 256, -1},     {kFirst, 2, 0, 256, -1},    {kHome, 2, 0, 256, -1},
};

struct Rect {
    int32_t x, y, w, h;
};

// On a 1280 x 960 screen with the centre at 1000, 800 first base starts at 1018, 764 and measures
// 68 x 60. The whole-screen case has to return first, because kIconAt has six entries and kScreen
// would index past them.
Rect iconRect(Icon icon, int32_t cx, int32_t cy) {
    const GRAPH_SCREENSIZE z = GRAPH_screensize();
    if (icon == kScreen) return {0, 0, z.width, z.height};
    const int32_t w = icon == kHome ? 28 : icon >= kButtonLeft ? 22 : 34;
    return {cx + kIconAt[icon].x * z.width / 640, cy + kIconAt[icon].y * z.height / 480, w * z.width / 640,
            30 * z.height / 480};
}

// The two text buttons are drawn in either colour, but a base gets a shape only while the cursor
// is on it; otherwise nothing is drawn here.
void drawIcon(Icon icon, const Rect& r, bool hot) {
    if (icon == kScreen) return;
    if (icon >= kButtonLeft) {
        HUD_SetTextColourExact(hot ? kButtonHot : kButtonColour);
        HUD_DrawText(icon == kButtonLeft ? "ALL" : "BACK", r.x, r.y);
        return;
    }
    if (hot) HUD_DrawShape(icon == kHome ? kHomeShape : kBaseShape, r.x, r.y);
}

// The spot is registered before its icon is drawn, because the highlight asks
// AIM_HotspotUnderCursor about the new index. An icon with several rows is handled once for each.
template <size_t N>
void addPanel(const PanelRow (&rows)[N], int32_t cx, int32_t cy) {
    for (const PanelRow& row : rows) {
        const Rect r = iconRect(row.icon, cx, cy);
        const int32_t spot = AIM_AddHotspot(row.value, row.direction, r.x, r.y, r.w, r.h, row.buttons,
                                            AIM_SPOT_PRESS | AIM_SPOT_NO_OUTLINE);
        if (row.id >= 0) AIM_SetHotspotId(spot, row.id);
        drawIcon(row.icon, r, AIM_HotspotUnderCursor(spot) != 0);
    }
}

// ---- the overlay --------------------------------------------------------------------------
bool overlayAllowed() {
    if (M().demoMatch || MENU_IsTextEntryActive() || MENU_State.chatOpen) return false;
    return !CAMERA_IsNamedCameraActive() || AIM_IsActive();
}

void outlineUnderCursor() {
    const AimState& s = S();
    const AimHotspot* h = AIM_Hotspot(s.underCursor);
    const GRAPH_SCREENSIZE z = GRAPH_screensize();
    if (h == nullptr || (h->flags & AIM_SPOT_NO_OUTLINE)) return;
    // A spot that fills the screen gets no frame. Smaller ones get four strips one pixel thick
    // inside their edges: y 10 and height 20 puts the lower strip at 29.
    if (h->x <= 0 && h->y <= 0 && h->width >= z.width && h->height >= z.height) return;
    HUD_FillRect(h->x, h->y, h->width, 1, kOutlineColour);
    HUD_FillRect(h->x, h->y + h->height - 1, h->width, 1, kOutlineColour);
    HUD_FillRect(h->x, h->y, 1, h->height, kOutlineColour);
    HUD_FillRect(h->x + h->width - 1, h->y, 1, h->height, kOutlineColour);
}

// The score panel's corner: the left fifth of the screen below the panel's top edge.
void scorePanelTest() {
    AimState& s = S();
    const GRAPH_SCREENSIZE z = GRAPH_screensize();
    const int32_t top = z.height - 3 * HUD_Metrics.lineHeight - HUD_Padding();
    if (s.cursorX < z.width / 5 && s.cursorY >= top) {
        s.activity |= AIMA_SCORE_PANEL;
        const int32_t caption = ux(40);
        // The stored cursor itself moves right to 40 HUD units, not only its picture; in a window
        // the next AIM_UpdateCursor overwrites that.
        if (s.cursorX < caption) s.cursorX = caption;
    } else {
        s.activity &= ~AIMA_SCORE_PANEL;
    }
}

bool insideRect(const int32_t* r) {
    return S().cursorX >= r[0] && S().cursorX < r[0] + r[2] && S().cursorY >= r[1] &&
           S().cursorY < r[1] + r[3];
}

void drawCursorOrGridShape() {
    const int32_t st = AIM_GetState();
    // The range starts one state later than AIM_InPitchAimStates, so AIM_PITCH_WAIT shows the grid
    // with the plain cursor. The inner rectangle is tested first and wins where the two overlap.
    if (st >= AIM_PITCH_AIM && st <= AIM_PITCH_ON_GRID && AIM_PitchMenuByMouse()) {
        if (insideRect(S().gridInner)) {
            AIM_DrawCursorShape(kGridInnerShape);
            return;
        }
        if (insideRect(S().gridOuter)) {
            AIM_DrawCursorShape(kGridOuterShape);
            return;
        }
    }
    AIM_DrawCursor();
}

// The aids and their hot spots come first, outline and cursor last, so that the cursor lies on
// top. The score panel test stands before the cursor because it can move it.
void activeOverlay() {
    AimState& s = S();
    const int32_t st = AIM_GetState();
    const uint8_t f = M().flowState;
    if (f != 26 && f != 27) AIM_AddScreenClick();
    if (st == AIM_THROW_LEFT || st == AIM_THROW_RIGHT) AIM_DrawThrowMenu();
    if (st == AIM_PICKOFF) AIM_DrawPickoffMenu();
    if (AIM_InPitchAimStates()) AIM_DrawPitchGrid();
    if (st == AIM_BAT_READY || st == AIM_BAT_PITCHED || st == AIM_BAT_SWUNG || st == AIM_CONTEST_SWING) {
        AIM_DrawBattingGrid();
        if (st != AIM_BAT_PITCHED) AIM_DrawStrategyButton();
    }
    if (st != AIM_PITCH_CARD) scorePanelTest();
    (void)s;
    outlineUnderCursor();
    drawCursorOrGridShape();
}

}  // namespace

// The hit panel belongs to AIM_BAT_PANEL. In the other states the second layout appears only while
// the ball is not live, so a live ball there gives no panel.
void AIM_DrawBasePanel(int32_t centreX, int32_t centreY) {
    if (!AIM_BasePanelClickable() || AIMS_InReplay()) return;
    if (AIM_GetState() == AIM_BAT_PANEL && !HUD_IsWidgetShown(7))
        addPanel(kAfterHit, centreX, centreY);
    else if (AIM_BasePanelBeforePlay())
        addPanel(kBeforePlay, centreX, centreY);
}

int AIM_StrategyButtonOption() {
    return DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_BASE_RUNNING) != 0 ? 1 : 0;
}

void AIM_DrawStrategyButton() {
    const AimState& s = S();
    if (!AIM_BattingMenusByMouse() || AIMS_InReplay() || !AIM_StrategyButtonOption()) return;
    const int32_t w = std::max(HUD_ShapeWidth(kStrategyShape), ux(60)), h = uy(26);
    const int32_t x = s.panelX + s.panelW + ux(15), y = s.panelY;
    const int32_t spot = AIM_AddHotspot(0x0100, AIM_NO_DIRECTION, x, y, w, h, 1, AIM_SPOT_PRESS);
    AIM_SetHotspotId(spot, 2);
    const bool hot = AIM_HotspotUnderCursor(spot) != 0;
    HUD_DrawBox(x, y, w, h, 1);
    HUD_SetTextColourExact(hot ? kButtonHot : kButtonColour);
    HUD_DrawText("STRATEGY", x + ux(4), y + HUD_Metrics.centringOffset);
}

void AIM_PickFieldPoint() {
    AimState& s = S();
    const uint8_t f = M().flowState;
    // A named camera allows the marker only in flow states 8 to 20.
    if ((CAMERA_IsNamedCameraActive() && (f < 8 || f > 20)) || AIMS_InReplay() || MENU_State.chatOpen) return;
    // The marker needs AIMS_CURSOR_HIDDEN, the same bit that stops AIM_DrawCursorShape, so marker
    // and cursor take turns.
    if (!(s.state & AIMS_CURSOR_HIDDEN) || !(s.state & AIMS_VIEW_SET) || !(s.activity & AIMA_ACTIVE)) return;
    if (AIM_OnFieldingSide() && AIMS_ActiveFielder() == nullptr &&
        DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_FIELDING) == 2)
        return;
    s.activity &= ~AIMA_SCORE_PANEL;
    float p[3];
    if (!AIMS_CursorToField(p)) return;
    const int32_t ground[3] = {static_cast<int32_t>(p[0]), 0, static_cast<int32_t>(p[2])};
    // The picked height is replaced by the one MOUND_Height gives for that spot, so the marker
    // follows the ground there.
    p[1] = static_cast<float>(MOUND_Height(ground));
    const int32_t st = AIM_GetState();
    const float size = st == AIM_FIELD_WAIT || st == AIM_FIELD_BALL ? 2.0f : 1.0f;
    const float r = 16.0f * size;
    const GRAPH_SCREENSIZE z = GRAPH_screensize();
    int32_t x0 = z.width, x1 = -1, y0 = z.height, y1 = -1;
    for (int32_t c = 0; c < 4; ++c) {
        const float corner[3] = {p[0] + ((c & 1) ? r : -r), p[1], p[2] + ((c & 2) ? r : -r)};
        int32_t x = 0, y = 0;
        AIMS_ProjectPoint(corner, &x, &y);
        x = std::clamp(x, 0, z.width - 1);
        y = std::clamp(y, 0, z.height - 1);
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    // Corners off the screen are clamped to its edge; if all four land on one pixel there is no
    // area to draw.
    if (x0 == x1 && y0 == y1) return;
    SCENE_DrawAimMarker(&s.view, p[0], p[1], p[2], r, kMarkerColour);
    // Five pixels of margin on each side: x from 100 to 140 marks 95 with width 50.
    HUD_MarkDirtyRect(x0 - 5, y0 - 5, x1 - x0 + 10, y1 - y0 + 10);
}

// This looks at match and pitch state and not at AIMS_CURSOR_HIDDEN, which is what
// AIM_DrawCursorShape obeys.
int AIM_CursorHidden() { return M().networkGame || M().padSides[1] == 2 || !AIM_InPitchAimStates(); }

void AIM_DrawOverlay() {
    if (!overlayAllowed()) return;
    AimState& s = S();
    // An open menu comes before a replay and a replay before play; each case returns, so at most
    // one of them draws.
    if (MENU_IsOpen()) {
        if (MENU_IsOwnerLocal() || MENU_GetCurrent() == MENU_ControllerPage()) {
            outlineUnderCursor();
            AIM_DrawCursor();
        }
        return;
    }
    if (AIMS_InReplay()) {
        if (!M().networkGame || MENU_IsOwnerLocal()) {
            outlineUnderCursor();
            AIM_DrawCursor();
        }
        return;
    }
    if (!(s.activity & AIMA_ACTIVE)) return;
    const int32_t st = AIM_GetState();
    // Outside the throw and pickoff menus the item returns to 4, the cut-off, so an earlier choice
    // does not carry over.
    if (st != AIM_THROW_LEFT && st != AIM_THROW_RIGHT && st != AIM_PICKOFF) s.popupItem = 4;
    activeOverlay();
}

int AIM_CursorQuad(int32_t x, int32_t y, int32_t width, int32_t height, int32_t screenWidth,
                   int32_t screenHeight, AimCursorQuad* out) {
    if (width <= 0 || height <= 0 || x >= screenWidth || y >= screenHeight) return 0;
    // Only right and bottom are cut: a 32 pixel cursor at x 630 on a 640 wide screen keeps 10
    // pixels, and u1 is 0.3125.
    const int32_t w = std::min(width, screenWidth - x), h = std::min(height, screenHeight - y);
    *out = {x,
            y,
            w,
            h,
            0.0f,
            0.0f,
            static_cast<float>(w) / static_cast<float>(width),
            static_cast<float>(h) / static_cast<float>(height)};
    return 1;
}

void AIM_DrawCursorShape(int32_t shape) {
    const AimState& s = S();
    if (s.state & AIMS_CURSOR_HIDDEN) return;
    int32_t x = s.cursorX, y = s.cursorY;
    const int32_t st = AIM_GetState();
    // While a throw or pickoff menu is up the cursor is drawn on the chosen item, not at the mouse
    // position.
    if (st == AIM_THROW_LEFT || st == AIM_THROW_RIGHT || st == AIM_PICKOFF)
        AIM_PopupItemCentre(s.popupItem, &x, &y);
    const PartTexture* t = UNIFORM_PartTexture(shape);
    if (t == nullptr || t->texture == nullptr) return;
    const GRAPH_SCREENSIZE z = GRAPH_screensize();
    AimCursorQuad q;
    if (!AIM_CursorQuad(x, y, HUD_ShapeWidth(shape), HUD_ShapeHeight(shape), z.width, z.height, &q)) return;
    const float* c = t->corners;
    // The cut fraction is applied within the shape's own texture window: one from 0.25 to 0.75
    // with q.u1 at 0.5 ends at 0.5. Index 2 is the right u, index 7 the bottom v.
    const float u0 = c[0], v0 = c[1], u1 = c[0] + (c[2] - c[0]) * q.u1, v1 = c[1] + (c[7] - c[1]) * q.v1;
    const float fx = static_cast<float>(q.x), fy = static_cast<float>(q.y);
    const float fw = static_cast<float>(q.width), fh = static_cast<float>(q.height);
    VEXHAL_VERTEX v[4] = {{fx, fy, 0, 0, 0, 0, u0, v0},
                          {fx + fw, fy, 0, 0, 0, 0, u1, v0},
                          {fx + fw, fy + fh, 0, 0, 0, 0, u1, v1},
                          {fx, fy + fh, 0, 0, 0, 0, u0, v1}};
    DTEX_settexture(reinterpret_cast<intptr_t>(t->texture));
    DRAW_Quad(v, 4, 0xFFFFFFFF);
    HUD_MarkDirtyRect(q.x, q.y, q.width, q.height);
}

void AIM_DrawCursor() { AIM_DrawCursorShape(kCursorShape); }
