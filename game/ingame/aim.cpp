/*
 * Holds the mouse interface's shared state and turns cursor, screen size and match state into what
 * the other modules ask for. The state lives in AIM_state: one word packs the interface state with
 * small tick counts, a return state and a view flag, while the activity bits say which side the
 * mouse plays for. AIM_Init sets it up; AIM_BeginFrame adapts positions to a new screen size,
 * AIM_UpdateCursor follows the mouse, and AIM_UpdateActivity sets the bits that the queries at the
 * end read. AIMS_Publish hands changed outputs on.
 */
#include "game/ingame/aim.h"

#include <algorithm>
#include <cstring>

#include "game/broadcast/camera.h"
#include "game/ingame/aimstate.h"
#include "game/ingame/hud.h"
#include "game/ingame/menu.h"
#include "game/ingame/padquery.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/shell/cmdline.h"
#include "tolm/cmn/maths.h"
#include "tolm/pc/mouse.h"
#include "tolm/pc/screensize.h"

AimState AIM_state;

namespace {

constexpr int32_t kMouseDevice = 4;
constexpr uint8_t kNoSide = 2;
constexpr int32_t kEdge = 5;

AimState& S() { return AIM_state; }
bool fullScreen() { return APP_FullScreenSetting != 0; }
GRAPH_SCREENSIZE screen() { return GRAPH_screensize(); }

// Right and bottom are exclusive: limits 0 to 635 allow 0 to 634. The inner max keeps the upper
// bound from falling below the lower one, which std::clamp does not permit.
void clampToLimits() {
    AimState& s = S();
    s.cursorX = std::clamp(s.cursorX, s.limitLeft, std::max(s.limitLeft, s.limitRight - 1));
    s.cursorY = std::clamp(s.cursorY, s.limitTop, std::max(s.limitTop, s.limitBottom - 1));
}

void resetLimits(int32_t width, int32_t height) {
    AimState& s = S();
    s.limitLeft = 0;
    s.limitTop = 0;
    s.limitRight = width - kEdge;
    s.limitBottom = height - kEdge;
}

// Multiplying in 64 bits before dividing avoids overflow and keeps precision: 320 on a 640 wide
// screen becomes 400 on 800. With no earlier size the value stays as it is.
int32_t rescale(int32_t v, int32_t from, int32_t to) {
    return from > 0 ? static_cast<int32_t>(static_cast<int64_t>(v) * to / from) : v;
}

bool networkGame() { return MATCH_state.networkGame != 0; }

}  // namespace

// ---- helpers shared by the interface's modules ---------------------------------------------
uint32_t AIMS_State() { return S().state & AIMS_STATE_MASK; }
void AIMS_SetOutputs(uint32_t buttons, int32_t direction) {
    S().buttons = buttons;
    S().direction = direction;
}
// Only four bits of the count are kept, so 15 is stored as 15 but 16 as 0.
void AIMS_SetPause(int32_t ticks) {
    S().state = (S().state & ~AIMS_PAUSE_MASK) | (static_cast<uint32_t>(ticks & 15) << AIMS_PAUSE_SHIFT);
}
int32_t AIMS_Pause() { return static_cast<int32_t>((S().state & AIMS_PAUSE_MASK) >> AIMS_PAUSE_SHIFT); }
void AIMS_SetReturn(int32_t state) {
    S().state = (S().state & ~(0xFFu << AIMS_RETURN_SHIFT)) |
                (static_cast<uint32_t>(state & 0xFF) << AIMS_RETURN_SHIFT);
}
int32_t AIMS_Return() { return static_cast<int32_t>((S().state >> AIMS_RETURN_SHIFT) & 0xFF); }
void AIMS_SetIgnore(int32_t ticks) {
    S().state = (S().state & ~AIMS_IGNORE_MASK) | (static_cast<uint32_t>(ticks & 15) << AIMS_IGNORE_SHIFT);
}
int32_t AIMS_Ignore() { return static_cast<int32_t>((S().state & AIMS_IGNORE_MASK) >> AIMS_IGNORE_SHIFT); }
void AIMS_MarkEvent() { S().eventPending = 1; }
int AIMS_InReplay() { return MATCH_state.replayShown != 0; }
int32_t AIMS_TicksPerSecond() { return 60; }

namespace {
AimOutputs published = {0, 0, 0, AIM_NO_DIRECTION, -1};
bool same(const AimOutputs& a, const AimOutputs& b) {
    return a.active == b.active && a.replay == b.replay && a.buttons == b.buttons &&
           a.direction == b.direction && a.value == b.value;
}
}  // namespace

// Only a change is stored: between changes the slots read what was stored last.
void AIMS_Publish() {
    const AimState& s = S();
    const AimOutputs now = {(s.activity & AIMA_ACTIVE) ? 1 : 0, AIMS_InReplay(),
                            static_cast<uint16_t>(s.buttons), s.direction, s.value};
    if (same(now, published)) return;
    published = now;
    AIM_SetOutputs(now);
}

// Outside network games the slot is 1 whatever device it has. In a network game it is the first
// local slot with a mouse, or -1, which callers must check before indexing the pads.
int32_t AIMS_MouseSlot() {
    if (!networkGame()) return 1;
    for (int32_t slot = 0; slot < MATCH_PADS; ++slot)
        if (PAD_IsLocal(slot) && MATCH_state.pads[slot].deviceType == kMouseDevice) return slot;
    return -1;
}

PlayerActor* AIMS_PadPlayer() {
    const int32_t slot = AIMS_MouseSlot();
    if (slot < 0) return nullptr;
    return MATCH_Actor(MATCH_state, MATCH_state.pads[slot].actor);
}

// The holder counts only if his team is not batting: with side 0 at bat, a holder with ACTOR_SIDE
// set is team 1 and is returned.
PlayerActor* AIMS_ActiveFielder() {
    MatchState& m = MATCH_state;
    PlayerActor* holder = MATCH_Actor(m, m.holder);
    if (holder == nullptr) return nullptr;
    const int32_t team = (holder->flags & ACTOR_SIDE) ? 1 : 0;
    return team != (m.battingSide & 1) ? holder : nullptr;
}

int AIMS_CursorToField(float point[3]) {
    if (!(S().state & AIMS_VIEW_SET)) return 0;
    return VIEW_ScreenToField(&S().inverse, S().cursorX, S().cursorY, point) > 0 ? 1 : 0;
}

int AIMS_ProjectPoint(const float point[3], int32_t* x, int32_t* y) {
    if (!(S().state & AIMS_VIEW_SET)) return 0;
    int32_t xy[2];
    float depth = 0;
    VIEW_ProjectPoints(1, point, &S().view, xy, &depth);
    *x = xy[0];
    *y = xy[1];
    return 1;
}

// Adding half a step before masking rounds to the nearest eighth of the 1024-unit turn: 100 gives
// 128, and 1000 wraps to 0.
int32_t AIMS_RoundDirection(int32_t angle) { return ((angle + 64) & 1023) & ~127; }

// The factor 256 keeps fractions of small distances through the integer conversion; the mask
// brings negative angles into 0 to 1023.
int32_t AIMS_Angle(float dx, float dy) {
    return FIXED_atan2(static_cast<int32_t>(dy * 256.0f), static_cast<int32_t>(dx * 256.0f)) & 1023;
}

// ---- state and cursor ------------------------------------------------------------------------
void AIM_Init() {
    AimState& s = S();
    // Zero is a valid index or direction, so the fields whose empty value is -1 or
    // AIM_NO_DIRECTION are set after the clearing.
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    for (AimHotspot& h : s.hotspots) h.id = -1;
    s.underCursor = s.captured = s.selected = -1;
    s.menuItem = -1;
    s.menuId = -1;
    s.trackedItem = -1;
    s.value = -1;
    s.direction = AIM_NO_DIRECTION;
    s.popupDirection = AIM_NO_DIRECTION;
    s.popupItem = 4;
    const GRAPH_SCREENSIZE z = screen();
    s.screenW = z.width;
    s.screenH = z.height;
    resetLimits(z.width, z.height);
    AIM_SetCursorLimits(0, 0, z.width, z.height);
    AIM_RecentreSystemMouse();
    AIM_SetCursor(32, z.height - 10);
    // Sent directly instead of through AIMS_Publish, which would skip the call if the values
    // matched those of an earlier run.
    published = {(s.activity & AIMA_ACTIVE) ? 1 : 0, AIMS_InReplay(), 0, AIM_NO_DIRECTION, -1};
    AIM_SetOutputs(published);
}

void AIM_ReleaseMouse() {
    const GRAPH_SCREENSIZE z = screen();
    MOUSE_setlimits(0, 0, z.width, z.height);
}

int32_t AIM_GetState() { return static_cast<int32_t>(AIMS_State()); }

void AIM_SetState(int32_t state) {
    AimState& s = S();
    const int32_t now = AIM_GetState();
    if (state == now) return;
    // Buttons still set on leaving the wait move to the release mask and are cleared, so they are
    // not carried into the new state's output.
    if (state == AIM_FIELD_BALL && now == AIM_FIELD_WAIT) {
        s.releaseMask = s.buttons;
        s.buttons = 0;
    }
    if (state == AIM_FIELD_WAIT) s.activity &= ~AIMA_PULSE;
    s.state = (s.state & ~AIMS_STATE_MASK) | (static_cast<uint32_t>(state) & AIMS_STATE_MASK);
}

void AIM_SetCursor(int32_t x, int32_t y) {
    AimState& s = S();
    // Where the interface puts the cursor is not the score panel until the overlay finds it
    // there again: the pitch card's first click is a pick, not the pause button.
    s.activity &= ~AIMA_SCORE_PANEL;
    // In a window the system pointer is the cursor and has to move along, or the next
    // AIM_UpdateCursor would put the cursor back. In full screen the two are separate, so the
    // cursor is clamped here and the system mouse returns to its centre.
    if (!fullScreen()) {
        s.cursorX = x;
        s.cursorY = y;
        MOUSE_setpos(x, y);
        return;
    }
    s.cursorX = x;
    s.cursorY = y;
    clampToLimits();
    AIM_RecentreSystemMouse();
}
int32_t AIM_GetCursorX() { return S().cursorX; }
int32_t AIM_GetCursorY() { return S().cursorY; }

void AIM_RecentreSystemMouse() {
    AimState& s = S();
    const GRAPH_SCREENSIZE z = screen();
    s.centreX = z.width >= 640 ? 320 : z.width / 2;
    s.centreY = z.width >= 640 ? 240 : z.height / 2;
    if (fullScreen()) MOUSE_setpos(s.centreX, s.centreY);
}

void AIM_SetCursorLimits(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // An empty or inverted rectangle is ignored and the old limits stay in force.
    if (right <= left || bottom <= top) return;
    AimState& s = S();
    s.limitLeft = left;
    s.limitTop = top;
    s.limitRight = right;
    s.limitBottom = bottom;
    if (!fullScreen()) MOUSE_setlimits(left, top, right, bottom);
}

void AIM_UpdateCursor() {
    AimState& s = S();
    MOUSE_readhook();
    const int32_t px = MOUSE_State.x.load(), py = MOUSE_State.y.load();
    s.mouseButtons = MOUSE_State.buttons.load() & 3;
    if (!fullScreen()) {
        s.cursorX = px;
        s.cursorY = py;
        return;
    }
    const GRAPH_SCREENSIZE z = screen();
    // Movement is the distance from the centre set last time, scaled from 640 x 480: 10 pixels
    // right on a 1280 wide screen moves the cursor by 20. It must be taken before the recentring
    // below, which starts the next measurement.
    s.cursorX += (px - s.centreX) * z.width / 640;
    s.cursorY += (py - s.centreY) * z.height / 480;
    AIM_RecentreSystemMouse();
    clampToLimits();
}

int AIM_BeginFrame() {
    AimState& s = S();
    const GRAPH_SCREENSIZE z = screen();
    if (z.width == s.screenW && z.height == s.screenH) return 0;
    // The scaling reads the old size from the state, so screenW and screenH may change only after
    // all points are converted.
    auto scale = [&](AimPoint& p) {
        p.x = rescale(p.x, s.screenW, z.width);
        p.y = rescale(p.y, s.screenH, z.height);
    };
    s.cursorX = rescale(s.cursorX, s.screenW, z.width);
    s.cursorY = rescale(s.cursorY, s.screenH, z.height);
    scale(s.anchor);
    scale(s.holdOrigin);
    scale(s.pointer);
    s.screenW = z.width;
    s.screenH = z.height;
    // Limits come before AIM_SetCursor, which clamps against them in full screen.
    resetLimits(z.width, z.height);
    AIM_RecentreSystemMouse();
    AIM_SetCursor(s.cursorX, s.cursorY);
    s.menuItem = -1;
    s.value = -1;
    s.captured = -1;
    s.selected = -1;
    s.hotspotCount = 0;
    return 1;
}

void AIM_SetPointer(int32_t x, int32_t y) {
    const GRAPH_SCREENSIZE z = screen();
    S().pointer.x = std::clamp(x, 0, std::max(0, z.width - kEdge));
    S().pointer.y = std::clamp(y, 0, std::max(0, z.height - kEdge));
}
int32_t AIM_GetPointerX() { return S().pointer.x; }
int32_t AIM_GetPointerY() { return S().pointer.y; }
void AIM_SetReleaseMask(uint32_t mask) { S().releaseMask = mask; }
int32_t AIM_MouseButtons() { return S().mouseButtons; }

void AIM_SetViewMatrices(const ViewRecord* view, const ViewRecord* inverse) {
    // If either is null the last pair stays, so view and inverse come from the same call.
    if (view == nullptr || inverse == nullptr) return;
    AimState& s = S();
    s.view = *view;
    s.inverse = *inverse;
    s.state |= AIMS_VIEW_SET;
    s.heading = CAMERA_GetHeading();
}
const ViewRecord* AIM_View() { return (S().state & AIMS_VIEW_SET) ? &S().view : nullptr; }
const ViewRecord* AIM_InverseView() { return (S().state & AIMS_VIEW_SET) ? &S().inverse : nullptr; }

// ---- activity and queries --------------------------------------------------------------------
void AIM_UpdateActivity() {
    const MatchState& m = MATCH_state;
    AimState& s = S();
    // Only these three bits are rebuilt; the others survive. An open menu makes the mouse active
    // even without a slot.
    s.activity &= ~(AIMA_ACTIVE | AIMA_FIELDING | AIMA_BATTING);
    if (MENU_IsOpen()) s.activity |= AIMA_ACTIVE;
    const int32_t slot = AIMS_MouseSlot();
    if (slot < 0) return;
    // A contest sets no fielding bit: batting is set when slot 1 controls the batter or the
    // batting side is human.
    if (m.contest) {
        const bool batter = m.pads[1].actor != 0 && m.pads[1].actor == m.batter;
        if (batter || MATCH_IsSideHuman(m.battingSide & 1)) s.activity |= AIMA_ACTIVE | AIMA_BATTING;
        return;
    }
    const uint8_t side = m.padSides[slot];
    if (side >= kNoSide) return;
    s.activity |= AIMA_ACTIVE;
    s.activity |= side == (m.battingSide & 1) ? AIMA_BATTING : AIMA_FIELDING;
}

int AIM_OnFieldingSide() { return (S().activity & AIMA_FIELDING) ? 1 : 0; }
int AIM_OnBattingSide() { return (S().activity & AIMA_BATTING) ? 1 : 0; }

namespace {
bool contest() { return MATCH_state.contest != 0; }
bool stateAllowsFieldingMenus() {
    const int32_t st = AIM_GetState();
    return st != AIM_PICKOFF && st != AIM_AFTER_PITCH;
}
}  // namespace

// Unlike AIM_FieldingByMouse this can also hold in a contest, and unlike AIM_FieldingMenusByMouse
// it needs widget 6 to be off.
int AIM_PitchMenuByMouse() {
    return AIM_OnFieldingSide() && !HUD_IsWidgetShown(6) && stateAllowsFieldingMenus();
}
int AIM_FieldingByMouse() { return AIM_OnFieldingSide() && !HUD_IsWidgetShown(6) && !contest(); }
int AIM_BasePanelClickable() { return AIM_OnBattingSide() && !HUD_IsWidgetShown(7); }
int AIM_BasePanelBeforePlay() { return AIM_OnBattingSide() && !MATCH_state.ball.live; }
int AIM_BattingMenusByMouse() { return AIM_OnBattingSide() && !contest() && !MATCH_state.ball.live; }
int AIM_FieldingMenusByMouse() { return AIM_OnFieldingSide() && !contest() && stateAllowsFieldingMenus(); }
int AIM_FieldingOutsideContest() { return AIM_OnFieldingSide() && !contest(); }
int AIM_InPitchAimStates() { return AIM_GetState() >= AIM_PITCH_WAIT && AIM_GetState() <= AIM_PITCH_ON_GRID; }
