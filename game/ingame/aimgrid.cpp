// The mouse interface's batting and pitching aids: the strike-zone grids and the batter's box.
#include <algorithm>
#include <cmath>

#include "game/ingame/aim.h"
#include "game/ingame/aimstate.h"
#include "game/ingame/chartpitch.h"
#include "game/ingame/chartspray.h"
#include "game/ingame/hud.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/padquery.h"
#include "game/league/settings.h"
#include "game/match/bat.h"
#include "game/match/field.h"
#include "game/match/matchstate.h"
#include "tolm/pc/screensize.h"

namespace {

// The width of the ring outside the zone, in field units.
constexpr int32_t kOuterMargin = 10;
// Six lines bound five cells: the ring, three thirds and the ring again.
constexpr int32_t kLattice = 6;
// One over the square root of two. Using it for both x and z lays the zone's width along a field
// diagonal without changing its length.
constexpr float kDiagonal = 0.70710678f;
constexpr uint32_t kHotFill = 0xA0C0C000, kOuterFill = 0x80C0C0C0, kOutline = 0xFFC0C0C0;
// Directions of the zone's cells by row and column, the centre without one.
constexpr int32_t kCellDirections[3][3] = {{896, 0, 128}, {768, AIM_NO_DIRECTION, 256}, {640, 512, 384}};
// The eight cells around the centre, clockwise from the top-left, then the centre.
constexpr int32_t kInnerOrder[9][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2},
                                       {2, 1}, {2, 0}, {1, 0}, {1, 1}};
// The outer ring by the same positions: lattice columns and rows it spans.
struct Span {
    // The numbers are lattice lines, not cells: 1 to 2 is a single cell and 1 to 4 the whole zone.
    int32_t c0, r0, c1, r1;
};
// The corner pieces span two cells each way and so also take in the zone's own corner cell; the
// side pieces are one cell.
constexpr Span kOuterCells[8] = {{0, 0, 2, 2}, {2, 0, 3, 1}, {3, 0, 5, 2}, {4, 2, 5, 3},
                                 {3, 3, 5, 5}, {2, 4, 3, 5}, {0, 3, 2, 5}, {0, 2, 1, 3}};
// About 11 field units, the distance at which the batter counts as having arrived.
constexpr int64_t kBatterReachSquared = 128;

AimState& S() { return AIM_state; }
MatchState& M() { return MATCH_state; }

struct Lattice {
    int32_t x[kLattice][kLattice], y[kLattice][kLattice];
};

// The zone's edges in thirds with a ring outside, projected; false without a view.
bool projectZone(Lattice* out) {
    if (!(S().state & AIMS_VIEW_SET)) return false;
    const int16_t* z = M().zoneWords;  // top, bottom, left, right
    const float top = z[0], bottom = z[1], left = z[2], right = z[3];
    // Edges of -30 and 30 give lines at -40, -30, -10, 10, 30 and 40.
    const float us[kLattice] = {left - kOuterMargin,           left,  left + (right - left) / 3,
                                left + 2 * (right - left) / 3, right, right + kOuterMargin};
    // Heights run downward, so row 0 is the top: 90 and 30 give 100, 90, 70, 50, 30 and 20.
    const float hs[kLattice] = {top + kOuterMargin,           top,    top - (top - bottom) / 3,
                                top - 2 * (top - bottom) / 3, bottom, bottom - kOuterMargin};
    const GRAPH_SCREENSIZE scr = GRAPH_screensize();
    const bool mirror = SETTINGS_block.cameraView[0] == 3;
    for (int32_t r = 0; r < kLattice; ++r)
        for (int32_t c = 0; c < kLattice; ++c) {
            // In camera view 3 the columns are filled in reverse, so a cell's column, and the
            // direction tied to it, names the opposite side of the zone.
            const float u = mirror ? us[kLattice - 1 - c] : us[c];
            const float p[3] = {u * kDiagonal, hs[r], u * kDiagonal};
            int32_t x = 0, y = 0;
            AIMS_ProjectPoint(p, &x, &y);
            // Clamping keeps rectangles and hot spots on the screen when the ring or zone reaches
            // past its edge.
            out->x[r][c] = std::clamp(x, 0, scr.width - 1);
            out->y[r][c] = std::clamp(y, 0, scr.height - 1);
        }
    return true;
}

void spanCorners(const Lattice& l, const Span& s, int32_t corners[8]) {
    // The corners go round the cell in order, as row and column pairs, so the quad's sides do not
    // cross.
    const int32_t cs[4][2] = {{s.r0, s.c0}, {s.r0, s.c1}, {s.r1, s.c1}, {s.r1, s.c0}};
    for (int32_t i = 0; i < 4; ++i) {
        corners[2 * i] = l.x[cs[i][0]][cs[i][1]];
        corners[2 * i + 1] = l.y[cs[i][0]][cs[i][1]];
    }
}

void spanRect(const Lattice& l, const Span& s, int32_t rect[4]) {
    int32_t corners[8];
    spanCorners(l, s, corners);
    // Perspective slants the cells and the mirrored view swaps their sides, so the box is taken
    // from the extremes: x values 100, 140, 142 and 98 give x 98 and width 44.
    const int32_t x0 = std::min({corners[0], corners[2], corners[4], corners[6]});
    const int32_t x1 = std::max({corners[0], corners[2], corners[4], corners[6]});
    const int32_t y0 = std::min({corners[1], corners[3], corners[5], corners[7]});
    const int32_t y1 = std::max({corners[1], corners[3], corners[5], corners[7]});
    rect[0] = x0;
    rect[1] = y0;
    rect[2] = x1 - x0;
    rect[3] = y1 - y0;
}

void drawCell(const int32_t* rect, uint32_t colour, bool fill) {
    if (fill) {
        HUD_FillRect(rect[0], rect[1], rect[2], rect[3], colour);
        return;
    }
    // The far lines lie at x + width and y + height, on the lattice line itself, so neighbouring
    // outlines meet.
    HUD_FillRect(rect[0], rect[1], rect[2], 1, colour);
    HUD_FillRect(rect[0], rect[1] + rect[3], rect[2], 1, colour);
    HUD_FillRect(rect[0], rect[1], 1, rect[3], colour);
    HUD_FillRect(rect[0] + rect[2], rect[1], 1, rect[3], colour);
}

int32_t addCell(const Lattice& l, const Span& s, int32_t value, int32_t direction, int32_t buttons,
                int32_t flags) {
    int32_t corners[8];
    spanCorners(l, s, corners);
    return AIM_AddHotspotQuad(value, direction, corners, buttons, flags);
}

// The batting cells follow the cursor: hovering aims, a press swings, a release lets go.
int battingCell(AimHotspot* spot, int pressed, int mode) {
    // Hovering sets the aim with no button and no pause, so it can change again on the next tick.
    if (mode == 0) {
        S().direction = spot->direction;
        S().buttons = 0;
        return 1;
    }
    if (pressed) {
        AIMS_SetOutputs(static_cast<uint32_t>(spot->value), spot->direction);
        // Bits 4 and 5 of the flags lengthen the pause: flags of 0x20 add 2 and give 3 ticks. The
        // range is 1 to 4.
        AIMS_SetPause(1 + ((spot->flags >> 4) & 3));
    } else {
        // The release keeps the cell's direction, so the aim does not drop out as the button comes
        // up.
        AIMS_SetOutputs(0, spot->direction);
        AIMS_SetPause(1);
    }
    AIMS_MarkEvent();
    return 1;
}

void addBattingCell(const Lattice& l, const Span& s, int32_t value, int32_t direction, int32_t buttons) {
    const int32_t spot = addCell(l, s, value, direction, buttons, AIM_SPOT_PRESS | AIM_SPOT_NO_OUTLINE);
    AIM_SetHotspotCallback(spot, battingCell);
}

bool batterPadLocal() {
    const PlayerActor* batter = MATCH_Actor(M(), M().batter);
    // Pads are counted from 1 on the actor, with 0 for none, so pad 1 is asked for as number 0.
    return batter != nullptr && batter->pad != 0 && PAD_IsLocal(static_cast<int32_t>(batter->pad) - 1);
}

}  // namespace

int AIM_BattingGridShown() {
    return CHART_PitchChart.state == CHART_CLOSED && CHART_SprayChart.state == CHART_CLOSED &&
           AIM_OnBattingSide() && !HUD_IsWidgetShown(7);
}

void AIM_DrawPitchGrid() {
    AimState& s = S();
    Lattice l;
    // The flag set at the end stays off while this returns early, which is what holds the pitching
    // states back.
    if (!AIM_OnFieldingSide() || HUD_IsWidgetShown(5) || !projectZone(&l)) return;
    for (const auto& rc : kInnerOrder) {
        // The table holds row, then column, and the span column first; adding 1 skips the ring.
        // Entry {0, 2} becomes columns 3 to 4 and rows 1 to 2.
        const Span span{rc[1] + 1, rc[0] + 1, rc[1] + 2, rc[0] + 2};
        const int32_t spot = addCell(l, span, 0x4000, kCellDirections[rc[0]][rc[1]], 1, AIM_SPOT_PRESS);
        int32_t rect[4];
        spanRect(l, span, rect);
        // Hovering is tested on the slanted quad, while the drawn cell is its bounding box.
        const bool hot = AIM_HotspotUnderCursor(spot);
        drawCell(rect, hot ? kHotFill : kOutline, hot);
    }
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t* rc = kInnerOrder[i];
        // The ring uses the same directions as the inner cell at that position, but sends 0x2000
        // in place of 0x4000.
        const int32_t spot =
            addCell(l, kOuterCells[i], 0x2000, kCellDirections[rc[0]][rc[1]], 1, AIM_SPOT_PRESS);
        int32_t rect[4];
        spanRect(l, kOuterCells[i], rect);
        drawCell(rect, AIM_HotspotUnderCursor(spot) ? kHotFill : kOuterFill, true);
    }
    // These rectangles are what AIMS_PitchStep centres the pointer on and tests it against, so
    // they are written before the flag that announces them.
    spanRect(l, {1, 1, 4, 4}, s.gridInner);
    spanRect(l, {0, 0, 5, 5}, s.gridOuter);
    s.activity |= AIMA_GRID_DRAWN;
}

void AIM_LayoutBattingPanel() {
    AimState& s = S();
    Lattice l;
    // Without a view the panel keeps its last position.
    if (!projectZone(&l)) return;
    spanRect(l, {1, 1, 4, 4}, s.battingGrid);
    s.panelX = s.battingGrid[0];
    s.panelY = s.battingGrid[1];
    s.panelW = s.battingGrid[2];
    s.panelH = s.battingGrid[3];
}

int AIM_BattingZoneOption() { return SETTINGS_block.option245 != 0 ? 1 : 0; }

void AIM_DrawBattingGrid() {
    Lattice l;
    if (!AIM_BattingGridShown() || !batterPadLocal() || !projectZone(&l)) return;
    const bool contest = M().contest != 0;
    // The cells are added twice over the same area, once for each mouse button with its own value.
    for (int32_t button = 1; button <= 2; ++button) {
        const int32_t value = button == 1 ? 0x4000 : 0x8000;
        if (contest) {
            // In a contest the whole zone is one cell without a direction.
            addBattingCell(l, {1, 1, 4, 4}, value, AIM_NO_DIRECTION, button);
        } else if (AIM_BattingZoneOption()) {
            for (const auto& rc : kInnerOrder)
                addBattingCell(l, {rc[1] + 1, rc[0] + 1, rc[1] + 2, rc[0] + 2}, value,
                               kCellDirections[rc[0]][rc[1]], button);
        } else {
            // With the option off, three bands across the full width choose only high, none or
            // low.
            const int32_t bands[3] = {0, AIM_NO_DIRECTION, 512};
            for (int32_t r = 0; r < 3; ++r) addBattingCell(l, {1, r + 1, 4, r + 2}, value, bands[r], button);
        }
    }
    // The bunt cells use the ring below the zone and are left out once the ball is live. They have
    // no callback of their own.
    if (!contest && !M().ball.live) {
        const int32_t bunts[3] = {768, AIM_NO_DIRECTION, 256};
        for (int32_t c = 0; c < 3; ++c) addCell(l, {c + 1, 4, c + 2, 5}, 0x2000, bunts[c], 1, AIM_SPOT_PRESS);
    }
    int32_t rect[4];
    spanRect(l, {1, 1, 4, 4}, rect);
    drawCell(rect, kOutline, false);
}

void AIM_BatterBoxStep() {
    AimState& s = S();
    PlayerActor* batter = MATCH_Actor(M(), M().batter);
    float p[3];
    // Someone else's batter, or a cursor off the field, also ends a drag, so the next one starts
    // with a new row.
    if (batter == nullptr || batter != AIMS_PadPlayer() || !AIMS_CursorToField(p)) {
        s.activity &= ~AIMA_DRAG;
        return;
    }
    const int32_t point[3] = {static_cast<int32_t>(p[0]), 0, static_cast<int32_t>(p[2])};
    const int64_t dx = point[0] - batter->pos[0], dz = point[2] - batter->pos[2];
    // The batter is moved only toward a point in one of the boxes, and stops once he is within
    // reach, which keeps him from jittering around the cursor.
    if (BAT_WhichBox(point) == 0 || dx * dx + dz * dz <= kBatterReachSquared) {
        s.activity &= ~AIMA_DRAG;
        return;
    }
    if (s.mouseButtons & 1) {
        // The mask wraps a heading below 128: 64 - 128 = -64 becomes 960.
        AIMS_SetOutputs(0x0200, AIMS_RoundDirection((FIELDER_HeadingTo(batter->pos, point) - 128) & 1023));
    } else if (s.mouseButtons & 2) {
        // The row is recorded when the drag begins, so later movement is measured from the press
        // and not from the tick before.
        if (!(s.activity & AIMA_DRAG)) {
            s.activity |= AIMA_DRAG;
            s.dragRow = s.cursorY;
        }
        // Above the starting row sends 0x0400; on it or below sends 0x0800, which is therefore
        // also what the first tick sends.
        AIMS_SetOutputs(s.cursorY < s.dragRow ? 0x0400 : 0x0800, AIM_NO_DIRECTION);
    } else {
        s.activity &= ~AIMA_DRAG;
    }
}
