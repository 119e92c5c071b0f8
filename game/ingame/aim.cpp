#include "game/ingame/aim.h"

// No hot spot is placed and the pointer is never captured yet.
void AIM_Init() {}
void AIM_ClearHotspots() {}
void AIM_ReleaseMouse() {}
// No hot spot can fire yet, so a tick changes none of the outputs.
void AIM_ReadInput() {}
// Nothing is placed on the screen yet, so a new size changes nothing.
void AIM_BeginFrame() {}
namespace {
const ViewRecord* fullView = nullptr;
const ViewRecord* drawingView = nullptr;
}  // namespace
void AIM_SetViewMatrices(const ViewRecord* full, const ViewRecord* drawing)
{
    fullView = full;
    drawingView = drawing;
}
const ViewRecord* AIM_FullView() { return fullView; }
const ViewRecord* AIM_DrawingView() { return drawingView; }
