/*
 * Draws small markers centred on a point and the backgrounds of overlays, straight through the 2D
 * layer and with no state kept between calls.
 */
#include "game/ingame/chartdraw.h"

#include "game/ingame/huddraw.h"
#include "game/render/draw2d.h"
#include "game/shell/vmode.h"
#include "tolm/pc/screensize.h"

void CHART_DrawDot(int32_t x, int32_t y, uint32_t colour) {
    // Half widths from y - 3 to y + 3; the middle row runs from x - 3 to x + 3.
    static constexpr int32_t kHalfWidths[7] = {1, 2, 3, 3, 3, 2, 1};
    for (int32_t i = 0; i < 7; ++i)
        DRAW2D_Line(x - kHalfWidths[i], y - 3 + i, x + kHalfWidths[i], y - 3 + i, colour);
}

void CHART_DrawCross(int32_t x, int32_t y, uint32_t colour) {
    DRAW2D_Line(x - 4, y - 4, x + 4, y + 4, colour);
    DRAW2D_Line(x - 4, y + 4, x + 4, y - 4, colour);
}

void CHART_DrawHeaderBands(int32_t b, int32_t rightFrom) {
    const int32_t width = GRAPH_screensize().width;
    DRAW2D_FillRect(0, b + 2, width, 18, HUD_BLACK);
    DRAW2D_FillRect(0, b + 9, width, 4, HUD_BLACK);
    static constexpr struct {
        int32_t dy;
        uint32_t colour;
    } kStripes[3] = {{0, 0xFFFF0000}, {4, HUD_FRAME_GREY}, {8, 0xFFFF0000}};
    // The lower two stripes lie on the black band, so they must come after it.
    for (const auto& s : kStripes) {
        DRAW2D_FillRect(0, b + s.dy, 63, 2, s.colour);
        // A rightFrom at or past the screen's width leaves out the right-hand part.
        if (rightFrom < width) DRAW2D_FillRect(rightFrom, b + s.dy, width - rightFrom, 2, s.colour);
    }
}

void CHART_CoverScreen(uint32_t colour) {
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    if (RenderClass == RENDERCLASS_SOFTWARE) HUD_MarkDirtyRect(0, 0, s.width, s.height);
    DRAW2D_FillRect(0, 0, s.width, s.height, colour);
}
