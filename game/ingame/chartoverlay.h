#pragma once
// What the pitch chart and the spray chart share: the open-and-close state a pad drives
// while it holds the chart's control and the steps that pause the match around a chart.
#include <cstdint>

constexpr uint8_t CHART_NO_OWNER = 255;
enum : uint8_t { CHART_CLOSED = 0, CHART_OPENING = 1, CHART_FRAMES = 2, CHART_SHOWN = 3, CHART_CLOSING = 4 };
enum : uint8_t { CHART_DRAW_NOTHING = 0, CHART_DRAW_OPENING = 1, CHART_DRAW_CHART = 2 };
constexpr uint32_t CHART_BACKDROP = 0x7F00236B;

struct ChartOverlay {
    uint8_t state;
    uint8_t owner;
    uint8_t drawMode;
    int16_t frame;
    uint8_t savedView;  // the batting side's view setting while the chart is up
};

// Stops a play-by-play line that has been playing for a while before an overlay covers it.
void CHART_StopLongSpeech();
// One pass over the pad slots: the owner letting go closes, a press opens a closed chart
// when mayOpen. The first slot that changes the state ends the pass.
void CHART_ScanPads(ChartOverlay& c, int32_t condition, uint8_t overlayValue, bool mayOpen);
// Pauses the match under the chart and switches the batting view to its plain setting.
void CHART_PauseForChart(ChartOverlay& c);
void CHART_ResumeFromChart(ChartOverlay& c);
// Opening frames, then the chart; closing ends in CHART_CLOSED with no owner.
void CHART_StepStates(ChartOverlay& c, void (*open)(), void (*close)());
// The camera allows a chart: the batting camera with a view setting 0..3.
bool CHART_BattingView();
