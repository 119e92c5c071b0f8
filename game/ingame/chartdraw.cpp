#include "game/ingame/chartdraw.h"

#include "game/render/draw2d.h"

void CHART_DrawDot(int32_t x, int32_t y, uint32_t colour) {
    static constexpr int32_t kHalfWidths[7] = {1, 2, 3, 3, 3, 2, 1};
    for (int32_t i = 0; i < 7; ++i) DRAW2D_Line(x - kHalfWidths[i], y - 3 + i, x + kHalfWidths[i], y - 3 + i, colour);
}
