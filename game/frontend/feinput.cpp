/*
 * Turns pad polls, mouse polls and text keys into navigation codes and applies them to the front
 * end's elements. FE_UpdateInputRepeat polls pads and mouse into an FeInputState and sets a code
 * limited by delay and repeat; FE_ReadInput handles text keys, hover and clicks and returns a code
 * of its own; FE_Navigate applies a code to the focus and runs the callbacks. FE_focus holds where
 * input goes, FE_input the pointer, click and timing. FE_ReadInput works on the pointer and click
 * that the last poll stored, so a poll has to come first.
 */
#include "game/frontend/feinput.h"

#include <cstring>

#include "game/frontend/feelem.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fewidget.h"
#include "game/ingame/padquery.h"
#include "game/match/matchstate.h"
#include "game/shell/joycfg.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/mouse.h"

// Its pointers aim at elements of the loaded layout, so FELAYOUT_FreeLayout resets the whole
// struct when it frees them.
FeFocusState FE_focus;
FeInputState FE_input;

namespace {

constexpr int32_t kStartX = 160;
constexpr int32_t kStartY = 120;
constexpr int32_t kPadSlots = 8;
constexpr int32_t kHumanSlots = 5;
constexpr int32_t kBarChildren = 100;
constexpr int16_t kPressed = 1;
constexpr int16_t kHighlighted = 2;
constexpr int16_t kDisabled = 3;
// A repeat counter above 6 lets a direction act at once, so 7 makes a direction that follows a
// once-only code act without the delay.
constexpr uint32_t kOnceAgain = 7;

// Subtrees searched after the input layer, in this order; null entries are free.
FeElement* inputRoots[FE_INPUTROOTS];

bool visible(const FeElement* e) { return (e->flags & FEFLAG_VISIBLE) != 0; }
bool enabled(const FeElement* e) { return (e->flags & FEFLAG_ENABLED) != 0; }
bool is_button(const FeElement* e) { return e->type == FETYPE_BU || e->type == FETYPE_TB; }
bool is_bar(const FeElement* e) { return e->type == FETYPE_VS || e->type == FETYPE_HS; }
bool disabled_button(const FeElement* e) { return is_button(e) && e->state == kDisabled; }
bool pressed_radio(const FeElement* e) { return is_button(e) && e->radio != 0 && e->state == kPressed; }

// The left and top edges count as inside, the right and bottom ones do not: x = 10 with width 5
// covers 10 to 14. FE_PointInRect is stricter.
bool contains(const FeElement* e, int32_t x, int32_t y) {
    return x >= e->x && x < e->x + e->width && y >= e->y && y < e->y + e->height;
}

// The second child is the pressed face, so the order of a button's children matters here.
bool pressed_face_visible(const FeElement* e) {
    const FeElement* face = e->child != nullptr ? e->child->next : nullptr;
    return face != nullptr && visible(face);
}

// A direction combined with any once-only bit is treated as the once-only code, not as a
// direction.
bool is_direction(uint32_t raw) { return (raw & FENAV_DIRECTIONS) != 0 && (raw & FENAV_ONCEMASK) == 0; }

// The scroll bar's child under the point: the hovered part.
FeElement* bar_part_at(FeElement* bar, int32_t x, int32_t y) {
    int32_t n = 0;
    // The first match in child order wins, and the count bounds the search to the first 100
    // children.
    for (FeElement* c = bar->child; c != nullptr && n < kBarChildren; c = c->next, ++n)
        if (visible(c) && enabled(c) && contains(c, x, y)) return c;
    return nullptr;
}

FeElement* child_named(FeElement* parent, const char* name) {
    for (FeElement* c = parent->child; c != nullptr; c = c->next)
        if (std::strcmp(c->name, name) == 0) return c;
    return nullptr;
}

// The track gives the direction towards the point from the thumb.
uint32_t track_code(FeElement* bar, int32_t x, int32_t y) {
    const FeElement* thumb = child_named(bar, "SS");
    if (thumb == nullptr) return 0;
    const bool vertical = bar->type == FETYPE_VS;
    const int32_t p = vertical ? y : x;
    // A thumb at 40 with length 10 covers 40 to 49: 39 gives the backward code, 50 the forward
    // one, and a point on the thumb gives 0.
    const int32_t start = vertical ? thumb->y : thumb->x;
    const int32_t end = start + (vertical ? thumb->height : thumb->width);
    if (p < start) return vertical ? FENAV_UP : FENAV_LEFT;
    if (p >= end) return vertical ? FENAV_DOWN : FENAV_RIGHT;
    return 0;
}

FeElement* focus_hit(FeElement* e, int32_t x, int32_t y, uint32_t* code, int32_t* buttonFound) {
    // Focus moves before the checks below, so a bar hit between its parts or a disabled button
    // still becomes the focus although null is returned.
    FEELEM_SetFocus(e);
    FeElement* part = e;
    if (is_bar(e)) {
        part = bar_part_at(e, x, y);
        if (part == nullptr) return nullptr;
        // FEELEM_SetFocus sets the hovered part only when the focus itself changes. Moving between
        // parts of one bar needs this update, or the old part would keep its highlight.
        if (part != FE_focus.hovered) {
            FE_focus.previousFocus = FE_focus.focus;
            FE_focus.previousHovered = FE_focus.hovered;
            FE_focus.focusChanged = 1;
            FE_focus.hovered = part;
        }
        if (std::strcmp(part->name, "SB") == 0) {
            *code = track_code(e, x, y);
            return FE_focus.focus;
        }
    }
    if (part->type == FETYPE_BU || part->type == FETYPE_TB) {
        if (part->state == kDisabled) {
            // Tells FE_ReadInput that the pointer is on a disabled button, so the null result does
            // not clear the help text.
            if (buttonFound != nullptr) *buttonFound = 1;
            return nullptr;
        }
    }
    *code = part->navCode;
    return FE_focus.focus;
}

void reset_face(FeElement* e) {
    if (e != nullptr && is_button(e) && visible(e)) FE_ResetButtonFace(e);
}

void reset_hover_faces() {
    // The previous elements are included because the pointer may have just left them with a
    // highlighted face.
    reset_face(FE_focus.previousFocus);
    reset_face(FE_focus.previousHovered);
    reset_face(FE_focus.focus);
    reset_face(FE_focus.hovered);
}

void highlight_hover(uint32_t code) {
    FeElement* focus = FE_focus.focus;
    FeElement* part = FE_focus.hovered;
    // On a bar the highlight belongs to the arrow under the pointer; the code tells
    // FE_HighlightArrow which one.
    if (is_bar(focus) && part != nullptr && part->type == FETYPE_BU) {
        FE_HighlightArrow(focus, code);
    } else if (is_button(focus) && focus->state != kDisabled) {
        FEELEM_SetButtonState(focus, kHighlighted, 0);
    }
}

// Positions the bar one step short of the clicked place; the step of FE_Navigate lands on it.
uint32_t click_track(FeElement* bar, const FeElement* track, int32_t x, int32_t y, uint32_t code) {
    const bool vertical = bar->type == FETYPE_VS;
    const int32_t length = vertical ? track->height : track->width;
    const int32_t offset = (vertical ? y : x) - (vertical ? track->y : track->x);
    if (length <= 0 || bar->count == 0) return code;
    // Scales the offset to the range 0 to count - 1, rounded to nearest. With length 100 and count
    // 11, offset 42 gives (100 + 840) / 200 = 4 and offset 46 gives 1020 / 200 = 5.
    const int32_t p = (length + offset * (bar->count - 1) * 2) / (2 * length);
    // The thumb already stands there, and a code would make FE_Navigate step away from it.
    if (p == bar->state) return 0;
    // For a click that scales to 4, state becomes 5 here and the backward step of navigate_step
    // brings it to 4.
    if (code == FENAV_UP || code == FENAV_LEFT) bar->state = static_cast<int16_t>(p + 1);
    if (code == FENAV_DOWN || code == FENAV_RIGHT) bar->state = static_cast<int16_t>(p - 1);
    return code;
}

void end_edit_on_click(int32_t x, int32_t y) {
    uint32_t code = 0;
    int32_t found = 0;
    // Only looks, without taking focus, so the edit can still be kept open below.
    FeElement* hit = FE_ElementAtPoint(x, y, &code, 0, &found);
    if (hit == FE_focus.editing) return;
    if (FE_focus.focus != nullptr && disabled_button(FE_focus.focus)) return;
    FE_EndTextEdit(0);
    if (FE_focus.focus != nullptr) FE_focus.focus->flags &= ~FEFLAG_PRESSED;
}

FeElement* next_focusable(FeElement* focus) {
    // Looks at later siblings only, not at children. After the last one it starts again from the
    // root, where FE_FocusFirst takes the focus itself.
    for (FeElement* e = focus->next; e != nullptr; e = e->next)
        if (visible(e) && enabled(e)) return e;
    return FE_FocusFirst(FELAYOUT_Root());
}

void navigate_step(FeElement* focus, uint32_t code) {
    if (code == FENAV_NEXT) {
        // After a wrap the element already has the focus, and this call just refreshes its help
        // and button repeat.
        if (FeElement* next = next_focusable(focus)) FEELEM_SetFocus(next);
        return;
    }
    const bool back = code == FENAV_UP || code == FENAV_LEFT;
    const bool vertical = code == FENAV_UP || code == FENAV_DOWN;
    const bool horizontal = code == FENAV_LEFT || code == FENAV_RIGHT;
    // A direction across the bar's axis does nothing, so up and down leave a horizontal bar alone.
    if ((vertical && focus->type == FETYPE_VS) || (horizontal && focus->type == FETYPE_HS)) {
        FEELEM_SetScrollValue(focus, focus->state + (back ? -1 : 1), 1);
        // Makes FE_Navigate run the change callback once the step is done.
        focus->changed = 1;
    }
}

FeElement* slot_element(int32_t slot) { return FE_GetElement(slot); }

}  // namespace

void FE_TakeFocus(FeElement* element) {
    // The old values have to be saved before they are overwritten; FE_ReadInput resets the old
    // faces when it sees focusChanged.
    FE_focus.previousFocus = FE_focus.focus;
    FE_focus.previousHovered = FE_focus.hovered;
    FE_focus.focus = element;
    FE_focus.hovered = element;
    FE_focus.focusChanged = 1;
}

void FE_InitInput(FeInputState* state) {
    *state = FeInputState{};
    state->mousePresent = static_cast<uint32_t>(MOUSE_init());
    KEY_init();
    // Current and previous place start equal, so FE_PointerMoved reports no movement before the
    // first poll.
    state->pointerX = state->previousX = kStartX;
    state->pointerY = state->previousY = kStartY;
    state->pressX = state->pressY = -1;
    state->padSlot = -1;
    state->fireOnce = 1;
}

void FE_ResetInputTiming(FeInputState* state) {
    state->runTicks = 0;
    state->deltaTicks = 0;
    // The next elapsed time counts from here, so time spent before the reset is not added to the
    // counters.
    state->baseTicks = TIMER_ticks();
    state->code = 0;
    KEY_flush();
}

void FE_SetInputCode(FeInputState* state, uint32_t code) { state->code = code; }

void FE_ClearInput(FeInputState* state) {
    // Unlike FE_ClearCode, this also drops a click that has not been taken yet.
    state->code = 0;
    state->pressX = state->pressY = -1;
    state->clickPending = 0;
    KEY_flush();
}

void FE_ClearCode(FeInputState* state) {
    state->code = 0;
    KEY_flush();
}

uint32_t FE_PollPadSlot(FeInputState*, int32_t slot) { return JOYCFG_PollSlot(slot, 0); }

uint32_t FE_PollInput(FeInputState* state) {
    uint32_t raw = 0;
    // The lowest slot with input wins and the slots after it are not polled. When no slot has
    // input, padSlot keeps its value, which is why FE_UpdateInputRepeat sets it to -1 first.
    for (int32_t slot = 0; slot < kPadSlots && raw == 0; ++slot) {
        raw = FE_PollPadSlot(state, slot);
        if (raw != 0) state->padSlot = slot;
    }
    MOUSE_read();
    state->previousX = state->pointerX;
    state->previousY = state->pointerY;
    state->pointerX = MOUSE_State.x.load();
    state->pointerY = MOUSE_State.y.load();

    // A click is registered one poll after the button was seen down, so a press that
    // comes and goes between two polls is no click.
    const int32_t buttons = MOUSE_State.buttons.load();
    const uint32_t now = TIMER_ticks();
    // First poll of a press: it is only noted. The next poll takes the branch below and registers
    // the click with the pointer's place at that time.
    if ((buttons & 1) != 0 && state->buttonDown == 0) {
        state->pressSeen = 0;
        state->buttonDown = 1;
    } else if (state->buttonDown == 1 && state->pressSeen == 0) {
        state->pressSeen = 1;
        state->repeatDeadline = now + FE_REPEATTICKS;
        state->pressX = state->pointerX;
        state->pressY = state->pointerY;
        state->clickPending = 1;
    } else {
        // The signed difference keeps the test right when the tick counter wraps: a deadline of
        // 0xFFFFFFFE and now = 5 give 7, which is due.
        const bool repeatDue = (buttons & 1) != 0 && static_cast<int32_t>(now - state->repeatDeadline) >= 0 &&
                               state->buttonRepeat != 0;
        // Clearing buttonDown while the button is held makes the next poll see a new press, and
        // the one after it registers another click.
        if (buttons == 0 || repeatDue) state->buttonDown = 0;
        // A click lives until the next poll; if FE_TakeClick has not fetched it by then, it is
        // lost.
        state->clickPending = 0;
    }
    return raw;
}

uint32_t FE_TranslateCode(uint32_t raw) {
    static constexpr uint32_t kCodes[] = {1,    8,    16,   32,    64,     128,     256,     512,     1024,
                                          2048, 4096, 8192, 16384, 0x8000, 0x10000, 0x20000, 0x200000};
    // Just exact single codes pass. Two inputs at once, such as 8 | 16 = 24, match no entry and
    // give 0.
    for (uint32_t c : kCodes)
        if (raw == c) return raw;
    return 0;
}

void FE_UpdateInputRepeat(FeInputState* state) {
    // The code is rebuilt by each call, so a caller has to use it before the next one.
    state->code = 0;
    state->padSlot = -1;
    state->previousRaw = state->lastRaw;
    const uint32_t raw = FE_PollInput(state);
    state->lastRaw = raw;
    const uint32_t now = TIMER_ticks();
    const uint32_t elapsed = now - state->baseTicks;
    bool direction = false;
    if ((raw & FENAV_ONCEMASK) != 0) {
        // Fires on the change from no once-only bit to one; holding the input gives no further
        // codes.
        if ((state->previousRaw & FENAV_ONCEMASK) == 0) state->code = FE_TranslateCode(raw);
        state->repeatCounter = kOnceAgain;
    } else if (is_direction(raw)) {
        // A direction acts at once after a poll without input. While held it first waits until
        // delayCounter exceeds FE_REPEATTICKS, then repeats each time repeatCounter exceeds 6.
        if (state->repeatCounter > 6 || state->previousRaw == 0) {
            state->code = FE_TranslateCode(raw);
            state->repeatCounter = 0;
            direction = true;
        } else if (state->delayCounter <= FE_REPEATTICKS) {
            state->delayCounter += elapsed;
        } else {
            // With the delay over and 2 ticks a poll, the counter goes 4, 6, 8 after a repeat and
            // the fourth poll fires again. The first step is 4 because the firing poll left
            // baseTicks alone.
            state->repeatCounter += elapsed;
        }
    }
    // Letting go of the direction brings back the full delay for the next press.
    if (!is_direction(raw)) state->delayCounter = 0;
    // Codes that fire once a press are not produced again while they are held.
    if (state->fireOnce != 0 && (raw & FENAV_ONCEMASK) != 0 && state->code != 0 &&
        state->code == state->previousRaw)
        state->code = 0;
    // Returning before baseTicks moves on loses no time: the next call's elapsed ticks include
    // these.
    if (direction) return;
    state->deltaTicks = elapsed;
    state->baseTicks = now;
    state->runTicks += elapsed;
}

int32_t FE_TakeClick(FeInputState* state, int32_t* x, int32_t* y) {
    // Without a click both coordinates become -1. A click is handed out once, since taking it
    // clears the pending mark.
    if (state->clickPending == 0) {
        if (x != nullptr) *x = -1;
        if (y != nullptr) *y = -1;
        return 0;
    }
    if (x != nullptr) *x = state->pressX;
    if (y != nullptr) *y = state->pressY;
    state->clickPending = 0;
    state->pressX = state->pressY = -1;
    return 1;
}

int32_t FE_PointerMoved(const FeInputState* state) {
    return state->pointerX != state->previousX || state->pointerY != state->previousY;
}

int32_t FE_PointInRect(int32_t px, int32_t py, int32_t x, int32_t y, int32_t width, int32_t height) {
    // Points on any of the four edges are outside: x = 10 with width 5 accepts 11 to 14.
    return x < px && px < x + width && y < py && py < y + height;
}

namespace {
bool pointer_in(const FeInputState* s, const FeElement* r) {
    return r != nullptr && FE_PointInRect(s->pointerX, s->pointerY, r->x, r->y, r->width, r->height);
}
}  // namespace

int32_t FE_ButtonDownIn(const FeInputState* state, const FeElement* rect) {
    return state->buttonDown != 0 && pointer_in(state, rect);
}

int32_t FE_ButtonHeldIn(const FeInputState* state, const FeElement* rect) {
    // Reads the second button bit directly, while FE_ButtonDownIn relies on the first button's
    // state as the last poll tracked it.
    return (MOUSE_State.buttons.load() & 2) != 0 && pointer_in(state, rect);
}

int32_t FE_PointerIn(const FeInputState* state, const FeElement* rect) {
    return state->mousePresent != 0 && pointer_in(state, rect);
}

FeElement* FEELEM_ElementAtPoint(FeElement* start, int32_t x, int32_t y, uint32_t* code, int32_t takeFocus,
                                 int32_t siblings, int32_t* buttonFound) {
    // Searches depth first, and an enabled element under the point is taken before its own
    // children are looked at. Children of a disabled or missed element are still searched, so they
    // may lie outside their parent.
    for (FeElement* e = start; e != nullptr; e = e->next) {
        // A pressed radio member cannot be clicked again.
        const bool passed = pressed_radio(e) && (e->radio & 2) == 0;
        if (!passed && visible(e)) {
            if (enabled(e) && contains(e, x, y)) {
                // A plain lookup leaves focus and code untouched.
                if (!takeFocus) return e;
                return focus_hit(e, x, y, code, buttonFound);
            }
            if (FeElement* found = FEELEM_ElementAtPoint(e->child, x, y, code, takeFocus, 1, buttonFound))
                return found;
        }
        // Without siblings the search stays in the start element's subtree, unless that element is
        // a pressed radio member: then it moves on to the next one.
        if (!siblings && !passed) break;
    }
    return nullptr;
}

FeElement* FE_ElementAtPoint(int32_t x, int32_t y, uint32_t* code, int32_t takeFocus, int32_t* buttonFound) {
    FeElement* found = FEELEM_ElementAtPoint(FE_GetInputLayer(), x, y, code, takeFocus, 1, buttonFound);
    // An extra root is tried only while nothing was found, so the input layer takes precedence
    // where they overlap.
    for (int32_t i = 0; i < FE_INPUTROOTS && found == nullptr; ++i)
        if (inputRoots[i] != nullptr)
            found = FEELEM_ElementAtPoint(inputRoots[i], x, y, code, takeFocus, 1, buttonFound);
    return found;
}

void FEELEM_SetFocus(FeElement* element) {
    if (element == nullptr) return;
    if (element != FE_focus.focus) FE_TakeFocus(element);
    FEELEM_ShowHelp(element);
    // A held mouse button repeats its click only while the focused element's value is not 0; the
    // layout loader sets it to 1 for scroll bars.
    FE_input.buttonRepeat = static_cast<uint32_t>(element->value);
}

void FE_SetFocus(int32_t slot) { FEELEM_SetFocus(slot_element(slot)); }

void FE_FocusFirstOfType(int32_t type) { FEELEM_SetFocus(FELAYOUT_FindNthByType(FELAYOUT_Root(), type, 0)); }

FeElement* FE_SetInputLayer(int32_t slot) {
    const char* name = FE_GetSlotName(slot);
    // An unknown slot or name keeps the present layer, which is then returned.
    if (FeElement* e = name != nullptr ? FELAYOUT_FindByName(FELAYOUT_Root(), name) : nullptr)
        FE_focus.inputLayer = e;
    return FE_focus.inputLayer;
}

void FEELEM_SetInputLayer(FeElement* element) {
    if (element != nullptr) FE_focus.inputLayer = element;
}

FeElement* FE_GetInputLayer() {
    return FE_focus.inputLayer != nullptr ? FE_focus.inputLayer : FELAYOUT_Root();
}
void FE_ResetInputLayer() { FE_focus.inputLayer = FELAYOUT_Root(); }

void FE_AddInputRootByName(int32_t slot) {
    const char* name = FE_GetSlotName(slot);
    if (name != nullptr) FEELEM_AddInputRoot(FELAYOUT_FindByName(FELAYOUT_Root(), name));
}

void FEELEM_AddInputRoot(FeElement* element) {
    if (element == nullptr) return;
    // Takes the first free entry. When all are used the element is ignored, and adding one twice
    // uses two entries.
    for (FeElement*& r : inputRoots) {
        if (r == nullptr) {
            r = element;
            return;
        }
    }
}

void FE_ClearInputRoots() {
    for (FeElement*& r : inputRoots) r = nullptr;
}

uint32_t FE_ReadInput() {
    FE_ExpireHeldFaces(FELAYOUT_Root());
    // A code from text entry ends the call here, so a click is not looked at this time.
    if (const uint32_t keyCode = FE_HandleTextKey(&FE_input)) return keyCode;

    int32_t x = 0, y = 0;
    const bool click = FE_TakeClick(&FE_input, &x, &y) != 0;
    if (!click) {
        x = FE_input.pointerX;
        y = FE_input.pointerY;
    }
    if (FE_focus.editing != nullptr && click) {
        uint32_t ignored = 0;
        int32_t found = 0;
        // A click inside the edited field keeps the edit going and must not press the field again.
        if (FE_ElementAtPoint(x, y, &ignored, 0, &found) == FE_focus.editing) return 0;
        end_edit_on_click(x, y);
    }

    uint32_t code = 0;
    int32_t buttonFound = 0;
    FeElement* before = FE_focus.focus;
    FeElement* hit = FE_ElementAtPoint(x, y, &code, 1, &buttonFound);
    // Help goes away only when the pointer is on nothing: no hit, no disabled button, and no focus
    // change during this search.
    if (hit == nullptr && buttonFound == 0 && FE_focus.focus == before) FEELEM_ShowHelp(nullptr);
    if (FE_focus.focusChanged != 0 && FE_focus.previousFocus != nullptr) {
        FE_ResetAllButtonFaces(FELAYOUT_Root());
        FE_focus.focusChanged = 0;
    }
    if (!click || hit == nullptr) {
        if (code != 0 && FE_focus.focus != nullptr) {
            // Hovering just changes faces; a code is returned for a click alone.
            highlight_hover(code);
        } else {
            reset_hover_faces();
        }
        return 0;
    }

    FeElement* focus = FE_focus.focus;
    if (is_button(focus) && focus->state != kDisabled) FEELEM_SetButtonState(focus, kPressed, 0);
    FeElement* part = FE_focus.hovered;
    // The track's code gives only a direction, so the click's distance is turned into a position
    // here.
    if (is_bar(focus) && part != nullptr && std::strcmp(part->name, "SB") == 0)
        code = click_track(focus, part, x, y, code);
    if (!disabled_button(focus)) {
        // FE_Navigate runs the activation callback for an element with this flag, so it has to be
        // set before the code is returned.
        focus->flags |= FEFLAG_PRESSED;
        SCREEN_Frame();
        FE_focus.pressed = focus;
        FEELEM_BeginTextEdit(focus);
    }
    return code;
}

void FE_Navigate(uint32_t code) {
    FeElement* focus = FE_focus.focus;
    if (focus == nullptr) return;
    // While a text is edited, these codes do not move the focus or a bar. The range test needs
    // them to have consecutive values.
    if (FE_focus.editing == nullptr && code >= FENAV_NEXT && code <= FENAV_RIGHT) navigate_step(focus, code);
    // Read again because the step may have moved the focus.
    focus = FE_focus.focus;
    FeElement* part = FE_focus.hovered;
    if ((focus->flags & FEFLAG_PRESSED) != 0) {
        // The focus's own callback comes first; the hovered part's is used only if the focus has
        // none. The pressed flag stays set here.
        if (focus->onActivate != nullptr) {
            focus->onActivate(focus);
        } else if (part != nullptr && part->onActivate != nullptr) {
            part->onActivate(part);
        }
    }
    if (is_bar(focus) && focus->changed != 0) {
        // Cleared before the callback, so a change made inside it is kept for the next call.
        focus->changed = 0;
        if (focus->onChange != nullptr) {
            focus->onChange(focus);
        } else if (part != nullptr && part->onChange != nullptr) {
            part->onChange(part);
        }
    }
}

int32_t FE_HasFocus(int32_t slot) {
    const FeElement* e = slot_element(slot);
    return e != nullptr && e == FE_focus.focus;
}

int32_t FE_MouseInside(int32_t slot) {
    const FeElement* e = slot_element(slot);
    // Uses the inclusive edges and needs neither a mouse nor a focus, unlike FE_MouseOver.
    return e != nullptr && contains(e, FE_input.pointerX, FE_input.pointerY);
}

int32_t FE_MouseOver(int32_t slot) {
    return FE_focus.focus != nullptr && FE_PointerIn(&FE_input, slot_element(slot));
}

int32_t FE_ClickedOn(int32_t slot) {
    const FeElement* e = slot_element(slot);
    return e != nullptr && e == FE_focus.focus && e->state >= 0 && FE_ButtonDownIn(&FE_input, e);
}

int32_t FEELEM_HeldOn(const FeElement* element) {
    return element != nullptr && element == FE_focus.focus && element->state >= 0 &&
           FE_ButtonHeldIn(&FE_input, element);
}

int32_t FE_HeldOn(int32_t slot) { return FEELEM_HeldOn(slot_element(slot)); }

int32_t FEELEM_WasPressed(const FeElement* element) {
    return element != nullptr && (element->flags & FEFLAG_PRESSED) != 0;
}

int32_t FE_WasPressed(int32_t slot) { return FEELEM_WasPressed(slot_element(slot)); }

int32_t FEELEM_WasPressedByName(FeElement* start, const char* name) {
    return FEELEM_WasPressed(FELAYOUT_FindByName(start, name));
}

int32_t FEELEM_IsPressedNow(const FeElement* element) {
    if (element == nullptr || element != FE_focus.focus) return 0;
    // Each type shows its press differently: a TB by its state, a BU by its visible pressed face,
    // and a bar by the face of the hovered arrow.
    if (element->type == FETYPE_TB) return element->state == kPressed;
    if (element->type == FETYPE_BU) return element->state >= 0 && pressed_face_visible(element);
    if (is_bar(element)) {
        const FeElement* part = FE_focus.hovered;
        return part != nullptr && part->type == FETYPE_BU && pressed_face_visible(part);
    }
    return 0;
}

int32_t FE_IsPressedNow(int32_t slot) { return FEELEM_IsPressedNow(slot_element(slot)); }

int32_t FE_IsPressedNowByName(const char* name) {
    return FEELEM_IsPressedNow(FELAYOUT_FindByName(FELAYOUT_Root(), name));
}

FeElement* FE_GetEditedElement() { return FE_focus.editing; }

int32_t FE_HumanSide() {
    bool visitors = false;
    for (int32_t slot = 0; slot < kHumanSlots; ++slot) {
        if (!PAD_IsSlotInUse(slot)) continue;
        const uint8_t side = MATCH_state.padSides[slot];
        // Side 0 wins at once, whatever the other slots say. The result is 1 when side 1 is found
        // without side 0, and 2 when neither is.
        if (side == 0) return 0;
        if (side == 1) visitors = true;
    }
    return visitors ? 1 : 2;
}
