#include "game/ingame/ctrlhelp.h"

uint8_t CTRLHELP_OverlayShown = 0;

// Pads hold no button yet, so neither the help nor a chart is ever toggled on.
void CTRLHELP_Update() {}
void CHART_UpdateToggles() {}
// The help never opens yet (see CTRLHELP_Update), so there is no page to draw.
void CTRLHELP_Draw() {}
