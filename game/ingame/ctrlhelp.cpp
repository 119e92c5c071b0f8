#include "game/ingame/ctrlhelp.h"

// Pads hold no button yet, so neither the help nor a chart is ever toggled on.
void CTRLHELP_Update() {}
void CHART_UpdateToggles() {}
