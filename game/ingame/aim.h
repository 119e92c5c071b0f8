#pragma once
#include <cstdint>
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

// Click targets the HUD panels and menus register for the current frame; whole-screen
// targets stay after every rectangle.
struct AimHotspot {
    int32_t value;
    int32_t direction;
    int32_t x, y, width, height;
    int32_t buttons;
    int32_t flags;
    int32_t wholeScreen;
};
constexpr int32_t AIM_MAX_HOTSPOTS = 64;
constexpr int32_t AIM_SCREEN_CLICK = 0x4000;
int32_t AIM_AddHotspot(int32_t value, int32_t direction, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t buttons, int32_t flags);
void AIM_AddScreenClick();
int AIM_HotspotUnderCursor(int32_t index);
int32_t AIM_HotspotCount();
const AimHotspot* AIM_Hotspot(int32_t index);
void AIM_SetCursor(int32_t x, int32_t y);
int32_t AIM_GetCursorX();
int32_t AIM_GetCursorY();

// Which sides the mouse plays for, recomputed from the controller slots.
void AIM_UpdateActivity();
int AIM_OnFieldingSide();
int AIM_OnBattingSide();
void AIM_SetState(int32_t state);
int AIM_PitchMenuByMouse();
int AIM_BattingMenusByMouse();
int AIM_FieldingMenusByMouse();
int AIM_FieldingOutsideContest();
