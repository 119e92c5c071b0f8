/*
 * Draws the hits in CHART_SprayHits on a field diagram, with the batter's name and a legend beside
 * it. The toggle uses the shared overlay steps to pause and resume the match, and CHART_DimScreen
 * advances the opening frames those steps count. For the chart itself, CHART_SprayPoint turns the
 * stored angle and distance bytes back into a screen position and CHART_SprayMarker picks glyph
 * and colour from the hit kind. The hit list is only read here, so it has to be filled beforehand.
 */
#include "game/ingame/chartspray.h"

#include <cmath>
#include <cstdio>

#include "game/broadcast/banner.h"
#include "game/ingame/charthits.h"
#include "game/ingame/chartdraw.h"
#include "game/ingame/ctrlhelp.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/menu.h"
#include "game/match/matchstate.h"
#include "game/render/draw2d.h"
#include "game/shell/vmode.h"
#include "tolm/pc/screensize.h"

ChartOverlay CHART_SprayChart = {CHART_CLOSED, CHART_NO_OWNER, CHART_DRAW_NOTHING, 0, 0};

namespace {

constexpr int32_t kSprayControl = 28;
constexpr uint32_t kDashColour = 0xFF999999;
// In the order line drives, flies, pop-ups, grounders; the legend rows repeat the same values, so
// change both together.
constexpr uint32_t kKindColours[4] = {0xFF6464FF, 0xFFFF95FF, 0xFF8CFF8C, 0xFFFFB66C};
constexpr uint32_t kLegendGrey = 0xFFC0C0C0;
constexpr double kPi = 3.14159265358979323846;

// When any of these holds, the toggle returns before scanning or stepping, and the chart keeps its
// state. Another overlay on screen counts as well.
bool blocked() {
    const MatchState& m = MATCH_state;
    const uint8_t shown = CTRLHELP_OverlayShown;
    return m.contest || (shown != 0 && shown != OVERLAY_SPRAYCHART) || BANNER_IsRunning() || m.replayShown ||
           MENU_IsOpen() || m.demoMatch || m.pitchInFlight;
}

void drawLegend(int32_t width, int32_t height) {
    static constexpr struct {
        const char* text;
        uint32_t colour;
    } kRows[9] = {{"LEGEND", kLegendGrey},
                  {"Line Drives", 0xFF6464FF},
                  {"Flies", 0xFFFF95FF},
                  {"Popups", 0xFF8CFF8C},
                  {"Grounders", 0xFFFFB66C},
                  {"", kLegendGrey},
                  {"X Denotes a Hit", kLegendGrey},
                  {"O Denotes an OUT", kLegendGrey},
                  {"H Denotes a Home Run", kLegendGrey}};
    const int32_t x = int32_t(width * 0.7), step = int32_t(height * 0.04);
    // Starts two steps down to leave room for the batter's name, which is drawn at 30% of the
    // height.
    int32_t y = int32_t(height * 0.3) + 2 * step;
    for (const auto& row : kRows) {
        HUD_SetTextColourExact(row.colour);
        // The empty row draws nothing but still takes a step, which leaves a gap between colours
        // and glyphs.
        if (row.text[0]) HUD_DrawText(row.text, x, y);
        y += step;
    }
}

void drawGlyph(const SprayMarker& m, int32_t x, int32_t y) {
    switch (m.glyph) {
    case SprayGlyph::Dash: DRAW2D_Line(x - 1, y, x + 1, y, m.colour); break;
    case SprayGlyph::Box:
        DRAW2D_Line(x - 2, y - 2, x - 2, y + 2, m.colour);
        DRAW2D_Line(x + 2, y - 2, x + 2, y + 2, m.colour);
        DRAW2D_Line(x - 2, y - 2, x + 2, y - 2, m.colour);
        DRAW2D_Line(x - 2, y + 2, x + 3, y + 2, m.colour);
        break;
    case SprayGlyph::HomeRun:
        DRAW2D_Line(x - 2, y - 3, x - 2, y + 4, m.colour);
        DRAW2D_Line(x + 2, y - 3, x + 2, y + 4, m.colour);
        DRAW2D_Line(x - 2, y, x + 2, y, m.colour);
        break;
    case SprayGlyph::Cross:
        DRAW2D_Line(x - 3, y - 3, x + 3, y + 3, m.colour);
        DRAW2D_Line(x - 3, y + 3, x + 3, y - 3, m.colour);
        break;
    }
}

// Without a batter this falls back to side 0, slot 0, so the drawing code has valid indices for
// the name.
void batterPlace(int32_t* side, int32_t* slot) {
    const PlayerActor* batter = MATCH_Actor(MATCH_state, MATCH_state.batter);
    *side = batter && (batter->flags & ACTOR_SIDE) ? 1 : 0;
    *slot = batter ? int32_t((batter->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT) % 25 : 0;
}

}  // namespace

SprayMarker CHART_SprayMarker(uint8_t kind) {
    if (kind == CHART_DASH) return {SprayGlyph::Dash, kDashColour};
    // Kinds the table does not list are read back from old stores: a cross in the dash colour.
    if (kind > CHART_GROUND_OUT) return {SprayGlyph::Cross, kDashColour};
    static constexpr SprayGlyph kGlyphs[10] = {
        SprayGlyph::Cross,   SprayGlyph::Box,   SprayGlyph::HomeRun, SprayGlyph::Cross, SprayGlyph::Box,
        SprayGlyph::HomeRun, SprayGlyph::Cross, SprayGlyph::Box,     SprayGlyph::Cross, SprayGlyph::Box};
    // Both tables are indexed by hit kind and must follow the order of that enum: kind 5, a fly
    // homer, gives the H glyph and family 1, the colour of flies.
    static constexpr uint8_t kFamily[10] = {0, 0, 0, 1, 1, 1, 2, 2, 3, 3};
    return {kGlyphs[kind], kKindColours[kFamily[kind]]};
}

void CHART_SprayPoint(int8_t angle, uint8_t distance, float x0, float y0, float xs, float ys, int32_t* x,
                      int32_t* y) {
    // Undoes the byte steps of CHART_AngleOf and CHART_DistanceOf: 1/132.3 radian and 384/17
    // units. Adding pi / 2 makes angle 0 point straight up the screen, and positive angles lean
    // left.
    const double theta = angle * 0.007558512508636861 + kPi / 2;
    const double r = distance * 22.58823529411765;
    const double dx = r * std::cos(theta) * 0.03513394807453416;
    // The last factor scales field units to the diagram: distance 255 is 5760 units, about 200
    // pixels straight up when ys is 1.
    const double dy = r * std::sin(theta) * 0.034743788819875776;
    *x = int32_t(x0 + xs * dx);
    *y = int32_t(y0 - ys * dy);
}

void CHART_UpdateSprayChartToggle() {
    ChartOverlay& c = CHART_SprayChart;
    if (blocked() || !CHART_BattingView()) return;
    // Opening needs no further condition here, because blocked() has already ruled out an open
    // menu.
    CHART_ScanPads(c, kSprayControl, OVERLAY_SPRAYCHART, true);
    CHART_StepStates(c, CHART_OpenSprayChart, CHART_CloseSprayChart);
}

void CHART_OpenSprayChart() { CHART_PauseForChart(CHART_SprayChart); }
void CHART_CloseSprayChart() { CHART_ResumeFromChart(CHART_SprayChart); }

void CHART_DimScreen() {
    // Without this count CHART_StepStates would never leave the opening frames.
    ++CHART_SprayChart.frame;
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    if (RenderClass == RENDERCLASS_SOFTWARE) HUD_MarkDirtyRect(0, 0, s.width - 1, s.height - 1);
    DRAW2D_FillRect(0, 0, s.width - 1, s.height - 1, CHART_BACKDROP);
}

void CHART_DrawSprayChart() {
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    const float xs = HUD_Metrics.xScale, ys = HUD_Metrics.yScale;
    CHART_CoverScreen(CHART_BACKDROP);
    const int32_t b = xs >= 0.7f ? 25 : 8;
    CHART_DrawHeaderBands(b, 247 + HUD_TextWidth("CHART"));
    DRAW2D_SpriteFlush(469, 78, b);
    DRAW2D_SpriteFlush(468, 161, b);
    HUD_SetTextColourExact(HUD_WHITE);
    HUD_DrawText("CHART", 233, b - 2);
    const int32_t cx = int32_t(s.width * 0.35), cy = int32_t(s.height * 0.5);
    HUD_DrawShape(267, cx - HUD_ShapeWidth(267) / 2, cy - HUD_ShapeHeight(267) / 2);
    int32_t side, slot;
    batterPlace(&side, &slot);
    HUD_SetTextColour(HUD_ApplyTranslucency(HUD_PALE_YELLOW));
    HUD_DrawTextShadowed(MATCH_state.names[side][slot], int32_t(s.width * 0.7), int32_t(s.height * 0.3));
    drawLegend(s.width, s.height);
    HUD_DrawPanelShape(side, int32_t(s.width * 0.7), int32_t(s.height * 0.75));
    // The plate sits right of and below the diagram's centre. At 640 by 480 with both scales 1 it
    // is at 227, 326.5, and a hit with angle 0 and distance 255 lands at row 126.
    const float x0 = float(s.width) * 0.35f + 3 * xs, y0 = float(s.height) * 0.5f + 86.5f * ys;
    const SprayHitList& l = CHART_SprayHits;
    // The second limit keeps the index inside the arrays whatever the count says; later hits are
    // drawn over earlier ones.
    for (int32_t i = 0; i < l.count && i < CHART_HIT_LIST; ++i) {
        int32_t x, y;
        CHART_SprayPoint(l.angle[i], l.distance[i], x0, y0, xs, ys, &x, &y);
        drawGlyph(CHART_SprayMarker(l.kind[i]), x, y);
    }
}
