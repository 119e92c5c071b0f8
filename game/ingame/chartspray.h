#pragma once
// The spray chart: the current batter's hits of the season and this game over a picture of
// the field, opened while a pad holds the spray-chart control.
#include <cstdint>

#include "game/ingame/chartoverlay.h"

extern ChartOverlay CHART_SprayChart;

enum class SprayGlyph : uint8_t { Cross, Box, HomeRun, Dash };
struct SprayMarker {
    SprayGlyph glyph;
    uint32_t colour;
};
// How a hit kind is drawn; kinds outside the table are crosses in the dash colour.
SprayMarker CHART_SprayMarker(uint8_t kind);
// The screen point of a hit around home plate on the picture at (x0, y0).
void CHART_SprayPoint(int8_t angle, uint8_t distance, float x0, float y0, float xs, float ys, int32_t* x,
                      int32_t* y);

void CHART_UpdateSprayChartToggle();
void CHART_OpenSprayChart();
void CHART_CloseSprayChart();
void CHART_DimScreen();
void CHART_DrawSprayChart();
