#include "game/ingame/aim.h"

#include "game/ingame/menu.h"
#include "game/ingame/padquery.h"

// No hot spot is placed and the pointer is never captured yet.
void AIM_Init() {}
void AIM_ClearHotspots() {}
void AIM_ReleaseMouse() {}
// No hot spot can fire yet, so a tick changes none of the outputs.
void AIM_ReadInput() {}
// The base panel's click targets come with the fielding hot spots.
void AIM_DrawBasePanel() {}
// Nothing is placed on the screen yet, so a new size changes nothing.
void AIM_BeginFrame() {}
namespace {
const ViewRecord* frameView = nullptr;
const ViewRecord* frameInverse = nullptr;
}  // namespace
void AIM_SetViewMatrices(const ViewRecord* view, const ViewRecord* inverse)
{
    frameView = view;
    frameInverse = inverse;
}
const ViewRecord* AIM_View() { return frameView; }
const ViewRecord* AIM_InverseView() { return frameInverse; }

namespace {
int32_t trackedItem = -1;
}  // namespace
// Menus start from cleared outputs: no direction, no buttons, no picked item.
void AIM_MenuOpened()
{
    AIM_SetOutputs({0, 0, 0, 1024, -1});
    trackedItem = -1;
    AIM_PlaceOnMenuItem(0);
}
void AIM_MenuClosed()
{
    AIM_SetOutputs({0, 0, 0, 1024, -1});
    trackedItem = -1;
}
void AIM_PlaceOnMenuItem(int pick)
{
    const InGameMenu* menu = MENU_GetCurrent();
    trackedItem = menu != nullptr ? menu->current : -1;
    if (pick && trackedItem >= 0) AIM_SetOutputs({0, 0, 0, 1024, trackedItem});
}
