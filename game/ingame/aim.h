#pragma once
// The mouse interface of batting, pitching and fielding.
void AIM_Init();
void AIM_ClearHotspots();
void AIM_ReleaseMouse();  // the pointer may leave the window again
// The per-tick input step; the outputs stay as the interface last set them.
void AIM_ReadInput();
// The on-screen base buttons beside the HUD's base diamond.
void AIM_DrawBasePanel();
struct ViewRecord;
// Prepares the interface for a new screen size.
void AIM_BeginFrame();
// The frame's view and its inverse, which the interface projects and picks with.
void AIM_SetViewMatrices(const ViewRecord* view, const ViewRecord* inverse);
const ViewRecord* AIM_View();
const ViewRecord* AIM_InverseView();
// The in-game menus: opened (the cursor goes onto the current item), all closed, and the
// cursor placed on the current item (with pick the item also becomes the mouse value).
void AIM_MenuOpened();
void AIM_MenuClosed();
void AIM_PlaceOnMenuItem(int pick);
