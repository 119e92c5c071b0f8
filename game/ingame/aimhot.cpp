// The mouse interface's hot spots: the frame's list of click targets and the step that
// turns the cursor and the buttons into their outputs.
#include <algorithm>

#include "game/ingame/aim.h"
#include "game/ingame/aimstate.h"
#include "game/match/matchstate.h"
#include "tolm/pc/screensize.h"

namespace {

// The functions here work on the one shared record, so the cursor, buttons and release mask they
// read are the ones the menu step sets too.
AimState& S() { return AIM_state; }

// Entries without an id of their own are known by their place in the frame's order of
// registration, which the panels repeat every frame, so a capture survives the refill.
constexpr int32_t kSequenceIds = 1000;
// Entries made since AIM_ClearHotspots. Emptying the list by hotspotCount alone, as goBack does,
// leaves this running, so ids go on rising until the next clear.
int32_t added = 0;

// Touching the screen's edges is enough to count as covering it. insertAt uses the answer to keep
// such entries behind the others.
bool coversScreen(const AimHotspot& h) {
    const GRAPH_SCREENSIZE z = GRAPH_screensize();
    return h.x <= 0 && h.y <= 0 && h.x + h.width >= z.width && h.y + h.height >= z.height;
}

// The side of point p against the edge a -> b (positive on the left).
int64_t side(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t px, int32_t py) {
    // The products are taken in 64 bits, so large coordinates cannot overflow them.
    return static_cast<int64_t>(bx - ax) * (py - ay) - static_cast<int64_t>(by - ay) * (px - ax);
}

// Inside a convex quadrilateral given in either winding.
bool insideQuad(const int32_t* c, int32_t px, int32_t py) {
    // A point inside lies on the same side of all four edges; mixed signs mean outside, and a
    // zero, on an edge line, counts for neither. For the square (0,0) (10,0) (10,10) (0,10), the
    // point (15,5) gives 50 on the first edge and -50 on the second, so it is outside.
    bool negative = false, positive = false;
    for (int32_t i = 0; i < 4; ++i) {
        // The mask joins the last corner back to corner 0.
        const int32_t j = (i + 1) & 3;
        const int64_t s = side(c[2 * i], c[2 * i + 1], c[2 * j], c[2 * j + 1], px, py);
        if (s < 0) negative = true;
        if (s > 0) positive = true;
    }
    return !(negative && positive);
}

bool under(const AimHotspot& h, int32_t px, int32_t py) {
    // The right and bottom bounds are exclusive: x 0 with width 100 takes 0 to 99. The rectangle
    // is also the cheap first test for a quad.
    if (px < h.x || px >= h.x + h.width || py < h.y || py >= h.y + h.height) return false;
    return !h.quad || insideQuad(h.corners, px, py);
}

int32_t insertAt(const AimHotspot& spot) {
    AimState& s = S();
    // A full list refuses the entry rather than write past its end.
    if (s.hotspotCount >= AIM_MAX_HOTSPOTS) return -1;
    // Ordinary entries go in front of the whole-screen ones at the tail, since the first match in
    // the list wins a click. With A and a screen entry listed, B lands at index 1 and the screen
    // entry moves to 2, so an index returned earlier for a whole-screen entry no longer holds.
    int32_t at = s.hotspotCount;
    if (!coversScreen(spot))
        while (at > 0 && coversScreen(s.hotspots[at - 1])) --at;
    std::move_backward(s.hotspots + at, s.hotspots + s.hotspotCount, s.hotspots + s.hotspotCount + 1);
    s.hotspots[at] = spot;
    ++s.hotspotCount;
    return at;
}

AimHotspot makeSpot(int32_t value, int32_t direction, int32_t buttons, int32_t flags) {
    AimHotspot h{};
    // The number is used up even when insertAt then refuses the entry, which keeps later ids tied
    // to their place in the order.
    h.id = kSequenceIds + added++;
    h.value = value;
    h.direction = direction;
    h.buttons = buttons;
    h.flags = flags;
    h.inUse = 1;
    return h;
}

int32_t findById(int32_t id) {
    // Negative ids stand for "none" in captured and selected, so they must not match an entry.
    if (id < 0) return -1;
    for (int32_t i = 0; i < S().hotspotCount; ++i)
        if (S().hotspots[i].id == id) return i;
    return -1;
}

// Each bit asked for must be down: with only bit 1 held, a request for 3 fails here and in
// noneDown too.
bool allDown(int32_t buttons) { return (S().mouseButtons & buttons) == buttons; }
bool noneDown(int32_t buttons) { return (S().mouseButtons & buttons) == 0; }

void fireOutputs(const AimHotspot& h, int32_t pause) {
    AIMS_SetOutputs(static_cast<uint32_t>(h.value), h.direction);
    AIMS_SetPause(pause);
    AIMS_MarkEvent();
}

void goBack() {
    AimState& s = S();
    s.hotspotCount = 0;
    AIM_SetState(AIMS_Return());
    s.direction = AIM_NO_DIRECTION;
}

// Carries out a press: the special values first, then the callback, and the plain outputs only for
// a spot that has no callback. The 2 it returns tells the caller that a spot fired and the step is
// over.
int32_t firePress(AimHotspot& h) {
    AimState& s = S();
    // A spot that needs both buttons is captured, so it repeats through stepCapture while both
    // stay down.
    if (h.buttons == 3) {
        s.captured = h.id;
        s.releaseMask = 3;
    }
    if (h.value == AIM_VALUE_BACK) {
        goBack();
    } else if (h.value == AIM_VALUE_CAPTURE) {
        // The list is emptied but the id is kept, so the capture goes on only if the next refill
        // registers a spot with the same id.
        s.hotspotCount = 0;
        s.direction = AIM_NO_DIRECTION;
        s.selected = -1;
        s.captured = h.id;
        s.releaseMask = static_cast<uint32_t>(h.buttons);
    } else if (h.callback == nullptr || !h.callback(&h, 1, 1)) {
        if (h.callback == nullptr) fireOutputs(h, 1);
    }
    if (h.flags & AIM_SPOT_TOGGLE) {
        // While captured, the held button repeats the outputs through stepCapture and does not
        // come back here to flip the selection each tick.
        s.captured = h.id;
        s.releaseMask = static_cast<uint32_t>(h.buttons);
        s.selected = s.selected == h.id ? -1 : h.id;
    }
    if (h.flags & AIM_SPOT_DESELECT) s.selected = -1;
    return 2;
}

// Fires a spot that wants no press, once the cursor is on it with its buttons up. The callback
// gets 2 as its last argument where a press gives 1, and the pause is 2 instead of 1.
int32_t fireRest(AimHotspot& h) {
    AimState& s = S();
    if (h.value == AIM_VALUE_BACK) {
        goBack();
    } else if (h.callback != nullptr) {
        h.callback(&h, 1, 2);
    } else {
        fireOutputs(h, 2);
        // In the throw and pickoff states the chosen outputs are also kept in the popup fields.
        const int32_t st = AIM_GetState();
        if (st == AIM_THROW_LEFT || st == AIM_THROW_RIGHT || st == AIM_PICKOFF) {
            s.popupButtons = h.value;
            s.popupDirection = h.direction;
        }
    }
    s.captured = -1;
    s.selected = -1;
    return 2;
}

// A captured hot spot fires again while it stays under the cursor with its buttons down.
int32_t stepCapture() {
    AimState& s = S();
    const int32_t at = findById(s.captured);
    if (at >= 0) {
        const AimHotspot& h = s.hotspots[at];
        // Letting go of one button of a two-button spot is enough to end the capture, as is
        // leaving its area.
        if (under(h, s.cursorX, s.cursorY) && allDown(h.buttons) && (h.flags & AIM_SPOT_PRESS)) {
            fireOutputs(h, 1);
            return 2;
        }
    }
    // The selection goes with the capture if it belonged to the captured spot or that spot is no
    // longer listed; another spot's selection stays.
    if (at < 0 || s.selected == s.captured) s.selected = -1;
    s.captured = -1;
    return -1;
}

}  // namespace

void AIM_ClearHotspots() {
    S().hotspotCount = 0;
    // Restarting the count gives the third spot id 1002 in each frame that registers in the same
    // order.
    added = 0;
}

int32_t AIM_AddHotspot(int32_t value, int32_t direction, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t buttons, int32_t flags) {
    AimHotspot h = makeSpot(value, direction, buttons, flags);
    h.x = x;
    h.y = y;
    h.width = width;
    h.height = height;
    return insertAt(h);
}

int32_t AIM_AddHotspotQuad(int32_t value, int32_t direction, const int32_t corners[8], int32_t buttons,
                           int32_t flags) {
    AimHotspot h = makeSpot(value, direction, buttons, flags);
    h.quad = 1;
    std::copy(corners, corners + 8, h.corners);
    int32_t left = corners[0], right = corners[0], top = corners[1], bottom = corners[1];
    for (int32_t i = 1; i < 4; ++i) {
        left = std::min(left, corners[2 * i]);
        right = std::max(right, corners[2 * i]);
        top = std::min(top, corners[2 * i + 1]);
        bottom = std::max(bottom, corners[2 * i + 1]);
    }
    h.x = left;
    h.y = top;
    // The added 1 makes up for the exclusive bound in under: corners from x 10 to 20 give width
    // 11, so a point at 20 still passes the rectangle test.
    h.width = right - left + 1;
    h.height = bottom - top + 1;
    return insertAt(h);
}

void AIM_SetHotspotId(int32_t index, int32_t id) {
    // The range test also absorbs the -1 of a refused entry, so a caller may pass the result of
    // AIM_AddHotspot straight on.
    if (index >= 0 && index < S().hotspotCount) S().hotspots[index].id = id;
}
void AIM_SetHotspotCallback(int32_t index, AimHotspotCallback callback) {
    if (index >= 0 && index < S().hotspotCount) S().hotspots[index].callback = callback;
}
void AIM_SetHotspotData(int32_t index, int32_t data) {
    if (index >= 0 && index < S().hotspotCount) S().hotspots[index].data = data;
}

void AIM_AddScreenClick() {
    if (MATCH_state.demoMatch) return;
    const GRAPH_SCREENSIZE z = GRAPH_screensize();
    // The size is read at each registration, and insertAt compares it with the same screen size,
    // so the entry sorts behind the panels.
    AIM_AddHotspot(AIM_SCREEN_CLICK, AIM_NO_DIRECTION, 0, 0, z.width, z.height, 1, AIM_SPOT_PRESS);
}

void AIM_AddScreenRightClick() {
    if (MATCH_state.demoMatch) return;
    const GRAPH_SCREENSIZE z = GRAPH_screensize();
    AIM_AddHotspot(0x0001, AIM_NO_DIRECTION, 0, 0, z.width, z.height, 2, AIM_SPOT_PRESS);
}

int AIM_HotspotUnderCursor(int32_t index) {
    if (index < 0 || index >= S().hotspotCount) return 0;
    const AimHotspot& h = S().hotspots[index];
    return under(h, S().cursorX, S().cursorY) ? 1 : 0;
}
int32_t AIM_HotspotCount() { return S().hotspotCount; }
const AimHotspot* AIM_Hotspot(int32_t index) {
    return index >= 0 && index < S().hotspotCount ? &S().hotspots[index] : nullptr;
}

// Returns 2 when a spot fired, 1 when the cursor is over one without firing, and 0 when it is over
// none or input is held back. A running capture comes first, then the score panel, then the list
// in order.
int32_t AIM_ProcessHotspots() {
    AimState& s = S();
    AIMS_SetPause(0);
    s.underCursor = -1;
    if (s.captured < 0) {
        // With a mask of 3, either button still held stops the step, so one press is not taken
        // twice.
        if (s.mouseButtons & static_cast<int32_t>(s.releaseMask)) return 0;
        s.releaseMask = 0;
    } else if (stepCapture() == 2) {
        return 2;
    }
    if (s.activity & AIMA_SCORE_PANEL) {
        // The panel takes the left button wherever the cursor is. The mask then stops the
        // following ticks until the button is up.
        if (s.mouseButtons & 1) {
            AIMS_SetOutputs(0x0008, AIM_NO_DIRECTION);
            AIMS_SetPause(1);
            s.releaseMask = 1;
        } else {
            AIMS_SetOutputs(0, AIM_NO_DIRECTION);
        }
        return 0;
    }
    for (int32_t i = 0; i < s.hotspotCount; ++i) {
        AimHotspot& h = s.hotspots[i];
        if (!under(h, s.cursorX, s.cursorY)) continue;
        // Only the first spot under the cursor is recorded, but the search goes on: a spot whose
        // buttons do not fit does not block those behind it.
        if (s.underCursor < 0) s.underCursor = i;
        if ((h.flags & AIM_SPOT_PRESS) && allDown(h.buttons)) return firePress(h);
        if (!(h.flags & AIM_SPOT_PRESS) && noneDown(h.buttons)) return fireRest(h);
    }
    for (int32_t i = 0; i < s.hotspotCount; ++i) {
        AimHotspot& h = s.hotspots[i];
        if (h.callback == nullptr || !under(h, s.cursorX, s.cursorY)) continue;
        // Nothing fired, so the first spot under the cursor that has a callback is told of the
        // hover with zeros. A non-zero answer leaves the outputs as they are.
        if (h.callback(&h, 0, 0)) return s.underCursor >= 0 ? 1 : 0;
        break;
    }
    // A selected spot that is still listed keeps the outputs of earlier ticks; otherwise they are
    // cleared here.
    if (s.selected < 0 || s.hotspotCount == 0 || findById(s.selected) < 0) {
        s.selected = -1;
        AIMS_SetOutputs(0, AIM_NO_DIRECTION);
    }
    return s.underCursor >= 0 ? 1 : 0;
}
