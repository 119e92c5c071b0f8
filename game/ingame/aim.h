#pragma once
#include <cstdint>
// The mouse interface of batting, pitching and fielding. It turns the cursor and the two
// mouse buttons into the three outputs a pad gives (button mask, direction, menu item);
// the mouse's controller slot reads them through the controller devices.

struct ViewRecord;

// Click targets the HUD panels, grids and menus register for the current frame.
struct AimHotspot;
// Called with the hot spot, whether its buttons are down and the mode (1 press, 2 rest,
// 0 hover without firing); non-zero means handled.
using AimHotspotCallback = int (*)(AimHotspot* spot, int pressed, int mode);
struct AimHotspot {
    int32_t id;  // -1 until set
    int32_t value;
    int32_t direction;
    int32_t quad;  // 1: the four corners below bound it
    int32_t x, y, width, height;
    int32_t corners[8];
    int32_t buttons;  // 1 left, 2 right, 3 both
    int32_t flags;
    int32_t data;
    AimHotspotCallback callback;
    int32_t inUse;
};
// Flags of a hot spot.
enum : int32_t {
    AIM_SPOT_PRESS = 1,     // fires while its buttons are down (else when they are up)
    AIM_SPOT_TOGGLE = 2,    // toggles the selection and captures
    AIM_SPOT_DESELECT = 4,  // ends the selection
    AIM_SPOT_NO_OUTLINE = 8,
};
// Button values with a meaning of their own.
constexpr int32_t AIM_VALUE_BACK = 0x1111;
constexpr int32_t AIM_VALUE_CAPTURE = 0x2222;
constexpr int32_t AIM_MAX_HOTSPOTS = 40;
constexpr int32_t AIM_SCREEN_CLICK = 0x4000;
constexpr int32_t AIM_NO_DIRECTION = 1024;

// Interface states.
enum : int32_t {
    AIM_IDLE = 0,
    AIM_FIELD_WAIT = 7,
    AIM_FIELD_BALL = 8,
    AIM_THROW_LEFT = 9,
    AIM_THROW_RIGHT = 10,
    AIM_THROWING_LEFT = 11,
    AIM_THROWING_RIGHT = 12,
    AIM_PITCH_CARD = 16,
    AIM_PITCH_WAIT = 17,
    AIM_PITCH_AIM = 18,
    AIM_PITCH_ON_GRID = 20,
    AIM_HIT_DRAG = 21,
    AIM_PICKOFF = 22,
    AIM_PICKOFF_LEAVE = 23,
    AIM_PICKOFF_LEAVE2 = 24,
    AIM_AFTER_PITCH = 25,
    AIM_PICKOFF_THROWING = 26,
    AIM_BAT_READY = 51,
    AIM_BAT_PITCHED = 52,
    AIM_BAT_SWUNG = 53,
    AIM_BAT_OUTCOME = 54,
    AIM_BAT_WAIT = 55,
    AIM_BAT_PANEL = 56,
    AIM_CONTEST_SWING = 60,
    AIM_CONTEST_RESULT = 61,
};

// ---- state, cursor and pointer ----------------------------------------------------------
void AIM_Init();
void AIM_ReleaseMouse();  // the pointer may leave the window again
int32_t AIM_GetState();
void AIM_SetState(int32_t state);
void AIM_SetCursor(int32_t x, int32_t y);
int32_t AIM_GetCursorX();
int32_t AIM_GetCursorY();
void AIM_RecentreSystemMouse();
void AIM_SetCursorLimits(int32_t left, int32_t top, int32_t right, int32_t bottom);
// Reads the system mouse: relative movement in full screen, the pointer itself in a window.
void AIM_UpdateCursor();
// When the HUD screen size changed: rescales the cursor, resets the limits and empties the
// hot spots; 1 when it rescaled.
int AIM_BeginFrame();
void AIM_SetPointer(int32_t x, int32_t y);
int32_t AIM_GetPointerX();
int32_t AIM_GetPointerY();
void AIM_SetReleaseMask(uint32_t mask);
// The frame's view and its inverse, which the interface projects and picks with.
void AIM_SetViewMatrices(const ViewRecord* view, const ViewRecord* inverse);
const ViewRecord* AIM_View();
const ViewRecord* AIM_InverseView();
// The mouse buttons now (bit 0 left, bit 1 right).
int32_t AIM_MouseButtons();

// ---- hot spots ----------------------------------------------------------------------------
void AIM_ClearHotspots();
// Whole-screen targets stay after every smaller one. -1 when the list is full.
int32_t AIM_AddHotspot(int32_t value, int32_t direction, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t buttons, int32_t flags);
int32_t AIM_AddHotspotQuad(int32_t value, int32_t direction, const int32_t corners[8], int32_t buttons,
                           int32_t flags);
void AIM_SetHotspotId(int32_t index, int32_t id);
void AIM_SetHotspotCallback(int32_t index, AimHotspotCallback callback);
void AIM_SetHotspotData(int32_t index, int32_t data);
void AIM_AddScreenClick();
void AIM_AddScreenRightClick();
int AIM_HotspotUnderCursor(int32_t index);
int32_t AIM_HotspotCount();
const AimHotspot* AIM_Hotspot(int32_t index);
// 2 a hot spot fired, 1 the cursor is over one, 0 nothing.
int32_t AIM_ProcessHotspots();

// ---- the per-tick step and the game flow ------------------------------------------------
void AIM_ReadInput();
// Which sides the mouse plays for, recomputed from the controller slots.
void AIM_UpdateActivity();
void AIM_UpdateForPlayState(int restart);
void AIM_EnterPitchState();
void AIM_PitchAimLocked();
void AIM_AfterPitchAim();
void AIM_PitchResultState();
void AIM_EnterContestState();

// ---- batting and pitching aids ----------------------------------------------------------
void AIM_DrawPitchGrid();
void AIM_DrawBattingGrid();
void AIM_LayoutBattingPanel();
void AIM_BatterBoxStep();
int AIM_PitcherMayThrow();

// ---- fielding -----------------------------------------------------------------------------
void AIM_EnterFieldingWait();
void AIM_EnterFieldingControl();
void AIM_ResetFieldingState();
void AIM_ThrowStarted();
void AIM_RequestRecentre();
void AIM_FieldingStep();
void AIM_SteerFielder();
void AIM_SnapToBase();
void AIM_CheckHold();
void AIM_HoldCursor();
void AIM_ReleaseHold();
void AIM_ReleaseSnap();
void AIM_TrackFielderOnScreen();
void AIM_OpenThrowMenu(int right);
void AIM_MoveInThrowMenu();
void AIM_DrawThrowMenu();
void AIM_DrawPickoffMenu();
// The throw menus' item centres (0 second, 1 third, 2 first, 3 home, 4 cut-off).
int32_t AIM_PopupItem();
void AIM_PopupItemCentre(int32_t item, int32_t* x, int32_t* y);

// ---- on-screen controls and drawing -------------------------------------------------------
// The on-screen base buttons beside the HUD's base diamond.
void AIM_DrawBasePanel(int32_t centreX, int32_t centreY);
void AIM_DrawStrategyButton();
void AIM_PickFieldPoint();
void AIM_DrawOverlay();
void AIM_DrawCursor();
void AIM_DrawCursorShape(int32_t shape);
int AIM_CursorHidden();
// The cursor's screen rectangle and texture window once cut at the screen's right and
// bottom edges; 0 when nothing of it is on the screen.
struct AimCursorQuad {
    int32_t x, y, width, height;
    float u0, v0, u1, v1;
};
int AIM_CursorQuad(int32_t x, int32_t y, int32_t width, int32_t height, int32_t screenWidth,
                   int32_t screenHeight, AimCursorQuad* out);

// ---- in-game menus and replays ------------------------------------------------------------
// The in-game menus: opened (the cursor goes onto the current item), all closed, and the
// cursor placed on the current item (with pick the item also becomes the mouse value).
void AIM_MenuOpened();
void AIM_MenuClosed();
void AIM_MenuStep();
void AIM_PlaceOnMenuItem(int pick);
void AIM_ReplayStep();

// ---- queries ------------------------------------------------------------------------------
int AIM_OnFieldingSide();
int AIM_OnBattingSide();
int AIM_PitchMenuByMouse();
int AIM_FieldingByMouse();
int AIM_BattingGridShown();
int AIM_BasePanelClickable();
int AIM_BasePanelBeforePlay();
int AIM_BattingMenusByMouse();
int AIM_FieldingMenusByMouse();
int AIM_FieldingOutsideContest();
int AIM_InPitchAimStates();

// The batting-zone option of the game settings: nine cells for each button (on) or three
// bands (off).
int AIM_BattingZoneOption();
// The strategy menus are on (the difficulty's base-running field): the batting side gets
// its strategy button.
int AIM_StrategyButtonOption();
