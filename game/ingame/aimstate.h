#pragma once
// The mouse interface's record, shared by its modules (cursor, hot spots, the per-tick step,
// fielding, menus and drawing). Cleared at every match start; never saved.
#include <cstdint>

#include "game/ingame/aim.h"
#include "game/render/view.h"

// Bits of the state word above the state number.
enum : uint32_t {
    AIMS_STATE_MASK = 0xFF,
    AIMS_RETURN_SHIFT = 8,
    AIMS_CURSOR_HIDDEN = 1u << 16,
    AIMS_VIEW_SET = 1u << 17,
    AIMS_PAUSE_SHIFT = 18,
    AIMS_PAUSE_MASK = 15u << 18,
    AIMS_HOLD = 1u << 22,
    AIMS_RECENTRE = 1u << 23,
    AIMS_RIGHT_MENU = 1u << 27,
    AIMS_IGNORE_SHIFT = 28,
    AIMS_IGNORE_MASK = 15u << 28,
};
// Bits of the activity word.
enum : uint32_t {
    AIMA_DRAG = 1u << 0,
    AIMA_GRID_DRAWN = 1u << 1,
    AIMA_SCORE_PANEL = 1u << 2,
    AIMA_SNAP = 1u << 3,
    AIMA_SNAP_BASE_SHIFT = 4,
    AIMA_SNAP_BASE_MASK = 15u << 4,
    AIMA_ACTIVE = 1u << 8,
    AIMA_FIELDING = 1u << 9,
    AIMA_BATTING = 1u << 10,
    AIMA_PULSE = 1u << 11,
    AIMA_NEAR = 1u << 12,
    AIMA_REACHED = 1u << 13,
};

struct AimPoint {
    int32_t x, y;
};

struct AimState {
    uint32_t state;
    uint32_t activity;
    int32_t snapTime;
    int32_t value;
    uint32_t buttons;
    uint32_t releaseMask;
    int32_t direction;
    ViewRecord view, inverse;
    // The throw menu: rectangle and item centres; the batting panel's rectangle.
    int32_t menuX, menuY, menuW, menuH;
    AimPoint items[5];
    int32_t panelX, panelY, panelW, panelH;
    int32_t popupButtons, popupDirection;
    int32_t menuItem;
    int32_t menuId;
    AimPoint pointer, anchor;
    AimPoint savedCursor, savedPointer, savedAnchor;
    int32_t popupItem;
    // Pitch grid inner and outer rectangles (x, y, w, h), batting grid rectangle.
    int32_t gridInner[4], gridOuter[4], battingGrid[4];
    int32_t screenW, screenH;
    int32_t cursorX, cursorY;
    int32_t limitLeft, limitRight, limitTop, limitBottom;
    int32_t centreX, centreY;
    AimHotspot hotspots[AIM_MAX_HOTSPOTS];
    int32_t hotspotCount;
    int32_t underCursor, captured, selected;
    // Working words of the fielding and batting steps.
    AimPoint holdOrigin, dragOrigin, savedHold;
    int32_t heading;
    int32_t timer;
    int32_t dragRow;
    int32_t trackedItem;
    float fieldPoint[3];
    int32_t mouseButtons;  // the system mouse's buttons read this tick
    int32_t eventPending;
};
extern AimState AIM_state;

// Helpers the modules share.
uint32_t AIMS_State();
void AIMS_SetOutputs(uint32_t buttons, int32_t direction);
void AIMS_SetPause(int32_t ticks);
int32_t AIMS_Pause();
void AIMS_SetReturn(int32_t state);
int32_t AIMS_Return();
void AIMS_SetIgnore(int32_t ticks);
int32_t AIMS_Ignore();
void AIMS_MarkEvent();
// Stores the outputs where the controller devices read them.
void AIMS_Publish();
// The mouse's controller slot (-1 none) and the player it drives.
int32_t AIMS_MouseSlot();
struct PlayerActor;
PlayerActor* AIMS_PadPlayer();
// The fielder who holds the ball, when a fielder does.
PlayerActor* AIMS_ActiveFielder();
// The cursor as a point on the field (y = 0); 0 without a view.
int AIMS_CursorToField(float point[3]);
int AIMS_ProjectPoint(const float point[3], int32_t* x, int32_t* y);
// The nearest of the eight directions to an angle (0..1023).
int32_t AIMS_RoundDirection(int32_t angle);
// The angle (0..1023) of a vector, 0 along +x, 256 along +y.
int32_t AIMS_Angle(float dx, float dy);
int32_t AIMS_TicksPerSecond();
int AIMS_InReplay();
// The fielding side's pitching states; r is the hot-spot step's answer this tick.
void AIMS_PitchStep(int32_t r);
// Counts down the pause, waits for the release mask and the ignored ticks after a menu
// opens; true when that ends the tick.
bool AIMS_SettleButtons();
