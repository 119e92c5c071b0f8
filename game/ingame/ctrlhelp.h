#pragma once
// Controls-help overlay and the two chart toggles, updated each tick.
#include <cstdint>

void CTRLHELP_Update();
void CHART_UpdateToggles();
// Which of the three overlays (controls help, pitch chart, spray chart) is up; 0 none.
extern uint8_t CTRLHELP_OverlayShown;
// Values of CTRLHELP_OverlayShown.
constexpr uint8_t OVERLAY_CONTROLSHELP = 1, OVERLAY_PITCHCHART = 2, OVERLAY_SPRAYCHART = 3;
void CTRLHELP_Draw();
