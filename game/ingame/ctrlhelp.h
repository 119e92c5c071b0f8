#pragma once
// Controls-help overlay and the two chart toggles, updated each tick.
void CTRLHELP_Update();
void CHART_UpdateToggles();
