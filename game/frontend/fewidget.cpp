/*
 * Gives front-end elements their behaviour: button faces, shape frames, scroll bars, spinners and
 * option groups. Changes are made by setting state and flags on the elements and marking them
 * dirty. Spinners and option groups keep their values in records owned by the screen; the init
 * functions put a click handler and a handle on each element, and the handler uses that handle to
 * find the record. Timed presses end only when FE_ExpireHeldFaces is called, and it must be given
 * the chain that holds them.
 */
#include "game/frontend/fewidget.h"

#include <cstring>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/feslots.h"
#include "tolm/pc/inittmr.h"

namespace {

constexpr int16_t kPressedState = 1;
constexpr int16_t kDisabledState = 3;
// Counted in the ticks of TIMER_ticks.
constexpr int32_t kArrowHold = 20;
constexpr int32_t kSoundScroll = 1004;
constexpr int32_t kSoundSpinner = 1006;
constexpr int32_t kSoundButton = 1007;
// Indexed by button state, so BP is state 1 and BD is state 3. FEELEM_SetButtonState finds faces
// by their position among the children instead, so the children must stand in this order too.
constexpr const char* kFaceNames[4] = {"BN", "BP", "BH", "BD"};

bool visible(const FeElement* e) { return (e->flags & FEFLAG_VISIBLE) != 0; }

// Gives null when there are too few children. A negative n would give the first child, which is
// why callers test the state before asking.
FeElement* nth_child(FeElement* e, int32_t n) {
    FeElement* c = e->child;
    for (; c != nullptr && n > 0; --n) c = c->next;
    return c;
}

// Accepts null so that callers can pass a face that was not found. Hiding marks the element dirty
// as well, or the old picture would have no reason to be redrawn.
void show(FeElement* e, bool on) {
    if (e == nullptr) return;
    if (on) {
        e->flags |= FEFLAG_VISIBLE | FEFLAG_DIRTY;
    } else {
        e->flags = (e->flags & ~FEFLAG_VISIBLE) | FEFLAG_DIRTY;
    }
}

bool hold_over(const FeElement* e, uint32_t now) {
    // A hold time of 0 means no hold. The signed difference keeps working when the counter wraps:
    // a hold of 20 begun at 0xFFFFFFF0 ends at 4, and at 0xFFFFFFF8 the difference is -12, so it
    // still runs.
    return e->holdTime > 0 && static_cast<int32_t>(now - (e->holdStart + e->holdTime)) >= 0;
}

void place_thumb(FeElement* bar, int32_t v) {
    FeElement* thumb = FEELEM_ChildNamed(bar, "SS");
    const FeElement* track = FEELEM_ChildNamed(bar, "SB");
    if (thumb == nullptr || track == nullptr) return;
    const bool vertical = bar->type == FETYPE_VS;
    const int32_t start = vertical ? track->y : track->x;
    const int32_t length = vertical ? track->height : track->width;
    const int32_t thumbLength = vertical ? thumb->height : thumb->width;
    // The highest value the bar can take, at which the thumb touches the far end of the track.
    const int32_t n = bar->count - 1;
    int32_t at = start;
    if (v >= n) {
        at = start + length - thumbLength;
    } else if (v >= 1) {
        // v >= 1 and v < n leave n >= 2, so n - 1 is never 0 here.
        const int32_t range = length - thumbLength;
        // Whole steps come first, then the remainder is spread over the inner values. With a range
        // of 101 and n = 5 a step is 20 and 1 is left over: value 3 lies at 60, value 4 at 80 + 1
        // = 81, and value 5 takes the branch above to reach 101.
        at = start + (range / n) * v + ((range % n) * v) / (n - 1);
    }
    if (vertical) {
        thumb->y = static_cast<int16_t>(at);
    } else {
        thumb->x = static_cast<int16_t>(at);
    }
    thumb->flags |= FEFLAG_DIRTY;
}

// Element words are 32 bits, so a handler finds its screen's record through a handle:
// the index + 1 of the record in a small table that reuses its oldest entry when full.
template <typename Record>
struct Handles {
    static constexpr uint32_t kSize = 64;
    // Pointers only: a record has to stay alive and in place while an element carries its handle.
    Record* records[kSize] = {};
    uint32_t next = 0;

    uint32_t handle(Record* r) {
        // A known record gets its old handle back, so initialising the same screen again uses no
        // further entries.
        for (uint32_t i = 0; i < kSize; ++i)
            if (records[i] == r) return i + 1;
        const uint32_t i = next;
        next = (next + 1) % kSize;
        records[i] = r;
        return i + 1;
    }
    Record* record(uint32_t handle) const {
        // Handle 0 belongs to no record and gives null.
        return handle >= 1 && handle <= kSize ? records[handle - 1] : nullptr;
    }
};

Handles<FeSpinner> spinners;
Handles<FeOptionGroup> groups;

void show_spinner_text(FeSpinner* s) {
    FeElement* text = s->text;
    if (text == nullptr) return;
    // Texts are stored from the minimum up: with a minimum of 3, value 5 shows texts[2]. If there
    // is no text for a value, the caption stays as it was.
    const int32_t i = s->value - s->minimum;
    if (i < 0 || i >= FE_SPINNERTEXTS || s->texts[i] == nullptr) return;
    // The element keeps this pointer, so the string must live as long as it is shown.
    text->text = const_cast<char*>(s->texts[i]);  // shown, never written
    text->flags |= FEFLAG_DIRTY;
}

void step_spinner(FeElement* arrow, int32_t delta) {
    FeSpinner* s = FE_SpinnerOf(arrow);
    if (s == nullptr) return;
    int32_t v = s->value + delta;
    // Wraps at both ends: in a range of 1 to 3, one step up from 3 gives 1 and one step down from
    // 1 gives 3.
    if (v < s->minimum) v = s->maximum;
    if (v > s->maximum) v = s->minimum;
    // A spinner with a single choice wraps back onto itself and stays silent.
    if (v == s->value) return;
    s->value = v;
    SFX_Command(kSoundSpinner);
    show_spinner_text(s);
}

void spinner_down(FeElement* arrow) { step_spinner(arrow, -1); }
void spinner_up(FeElement* arrow) { step_spinner(arrow, 1); }

// Keeps loops inside the record's arrays whatever count says.
int32_t member_count(const FeOptionGroup* g) {
    return g->count < 0 ? 0 : g->count > FE_GROUPMEMBERS ? FE_GROUPMEMBERS : g->count;
}

// Makes the clicked member the group's value and redraws the others as normal or disabled. It sets
// faces through FEELEM_ShowButtonFace because FEELEM_SetButtonState refuses to take a pressed
// radio button out of its state.
void group_click(FeElement* clicked) {
    FeOptionGroup* g = FE_OptionGroupOf(clicked);
    if (g == nullptr) return;
    for (int32_t i = 0; i < member_count(g); ++i) {
        FeElement* m = g->members[i];
        if (m == nullptr) continue;
        m->flags |= FEFLAG_DIRTY;
        if (m == clicked) {
            g->value = g->values[i];
            SFX_Command(kSoundButton);
            FEELEM_ShowButtonFace(m, kPressedState);
        } else {
            FEELEM_ShowButtonFace(m, g->disabled[i] != 0 ? kDisabledState : 0);
        }
    }
}

}  // namespace

void FEELEM_SetShapeFrame(FeElement* element, int32_t n) {
    // A frame outside the shape is ignored and the present picture stays, so callers may pass
    // unchecked values.
    if (element == nullptr || n < 0 || n >= element->count) return;
    element->state = static_cast<int16_t>(n);
    element->shape = FE_ShapeSlotPicture(element->shapeSlot, n);
    element->flags |= FEFLAG_DIRTY;
}

void FEELEM_ChangeShapeFrame(FeElement* element, int32_t n) { FEELEM_SetShapeFrame(element, n); }
void FE_SetShapeFrame(int32_t slot, int32_t n) { FEELEM_SetShapeFrame(FE_GetElement(slot), n); }
void FE_SetShapeFrameByName(const char* name, int32_t n) {
    FEELEM_SetShapeFrameByName(FELAYOUT_Root(), name, n);
}

void FEELEM_SetShapeFrameByName(FeElement* start, const char* name, int32_t n) {
    FEELEM_SetShapeFrame(FELAYOUT_FindByName(start, name), n);
}

// Moves a button to a state under the rules of normal input, optionally for a limited time.
// FEELEM_ShowButtonFace is the way round these rules for code that has to force a face.
void FEELEM_SetButtonState(FeElement* element, int32_t state, int32_t hold) {
    if (element == nullptr || !FEELEM_IsButton(element)) return;
    // The chosen member of an option group stays pressed until the group itself changes it.
    if (element->type == FETYPE_BU && element->radio != 0 && element->state == kPressedState) return;
    // A disabled button can only go back to state 0, so a highlight or a press cannot wake it.
    if (element->state == kDisabledState && state != 0) return;
    // TB elements have no faces to swap here; the number alone changes and hold is not used.
    if (element->type == FETYPE_TB) {
        if (state < 0 || state == element->state) return;
        element->flags |= FEFLAG_DIRTY;
        element->state = static_cast<int16_t>(state);
        return;
    }
    if (state != element->state) {
        element->flags |= FEFLAG_DIRTY;
        FeElement* old = element->state >= 0 ? nth_child(element, element->state) : nullptr;
        if (old != nullptr) {
            show(old, false);
            element->state = static_cast<int16_t>(state);
        }
    }
    // This also runs when the state is unchanged, so pressing a held button again starts its time
    // afresh.
    FeElement* face = state >= 0 ? nth_child(element, state) : nullptr;
    show(face, true);
    if (face != nullptr && hold >= 1) {
        // The time is kept on the face, not on the button, and FE_ExpireHeldFaces looks for it
        // there. A hold of 0 starts no timer.
        face->holdTime = static_cast<uint32_t>(hold);
        face->holdStart = TIMER_ticks();
    }
}

void FE_SetButtonState(int32_t slot, int32_t state, int32_t hold) {
    FEELEM_SetButtonState(FE_GetElement(slot), state, hold);
}

void FEELEM_ShowButtonFace(FeElement* element, int32_t state) {
    if (element == nullptr) return;
    // State -1 hides the whole element, and below no face matches it, so the faces go too. Other
    // states show a face but do not make the element itself visible again.
    if (state == -1) element->flags = (element->flags & ~FEFLAG_VISIBLE) | FEFLAG_DIRTY;
    element->holdTime = 0;
    if (element->type == FETYPE_BU) {
        for (int32_t i = 0; i < 4; ++i) {
            FeElement* face = FELAYOUT_FindByName(element->child, kFaceNames[i]);
            if (face == nullptr) continue;
            face->holdTime = 0;  // a face shown directly stays
            show(face, i == state);
        }
    }
    element->state = static_cast<int16_t>(state);
    element->flags |= FEFLAG_DIRTY;
}

void FE_ShowButtonFace(int32_t slot, int32_t state) { FEELEM_ShowButtonFace(FE_GetElement(slot), state); }

void FEELEM_ShowButtonFaceByName(FeElement* start, const char* name, int32_t state) {
    FEELEM_ShowButtonFace(FELAYOUT_FindByName(start, name), state);
}

// For a BU element the answer comes from the face that is visible, not from the stored state.
// Null, hidden and faceless buttons give -1.
int32_t FEELEM_GetButtonFace(const FeElement* element) {
    if (element == nullptr || !visible(element)) return -1;
    if (element->type != FETYPE_BU) return element->state;
    for (int32_t i = 0; i < 4; ++i) {
        const FeElement* face = FELAYOUT_FindByName(element->child, kFaceNames[i]);
        if (face != nullptr && visible(face)) return i;
    }
    return -1;
}

int32_t FE_GetButtonFace(int32_t slot) { return FEELEM_GetButtonFace(FE_GetElement(slot)); }

// Puts buttons whose hold time has run out back to their normal face, going down through
// containers. A hidden element is passed over together with its children.
void FE_ExpireHeldFaces(FeElement* chain) {
    const uint32_t now = TIMER_ticks();
    for (FeElement* e = chain; e != nullptr; e = e->next) {
        if (!visible(e) || e->radio != 0) continue;
        if (e->type == FETYPE_BU) {
            FeElement* face = e->state >= 0 ? nth_child(e, e->state) : nullptr;
            if (face == nullptr) continue;
            if (e->state == kDisabledState) {
                // Dropping the hold keeps a button that was disabled while held from turning
                // normal later.
                face->holdTime = 0;
            } else if (hold_over(face, now)) {
                face->holdTime = 0;
                show(face, false);
                show(e->child, true);
                e->state = 0;
                e->flags |= FEFLAG_DIRTY;
            }
        } else if (e->type == FETYPE_TB) {
            if (hold_over(e, now)) {
                e->holdTime = 0;
                e->state = 0;
                e->flags |= FEFLAG_DIRTY;
            }
        } else {
            FE_ExpireHeldFaces(e->child);
        }
    }
}

// Clears highlights and presses, but a chosen radio button and a disabled button keep their faces
// because those stand for lasting conditions.
void FE_ResetButtonFace(FeElement* element) {
    if (element == nullptr || !visible(element)) return;
    if ((element->radio != 0 && element->state == kPressedState) || element->state == kDisabledState) return;
    FEELEM_SetButtonState(element, 0, 0);
}

void FE_ResetAllButtonFaces(FeElement* chain) {
    for (FeElement* e = chain; e != nullptr; e = e->next) {
        if (FEELEM_IsButton(e)) {
            // A negative state marks a button hidden by FEELEM_ShowButtonFace, and it is left so.
            if (e->state >= 0) FE_ResetButtonFace(e);
        } else {
            FE_ResetAllButtonFaces(e->child);
        }
    }
}

// Codes other than these four match no arrow and do nothing.
void FE_HighlightArrow(FeElement* bar, uint32_t code) {
    if (bar == nullptr) return;
    const char* name = code == 16    ? "SU"
                       : code == 32  ? "SD"
                       : code == 64  ? "SL"
                       : code == 128 ? "SR"
                                     : nullptr;
    FeElement* arrow = name != nullptr ? FEELEM_ChildNamed(bar, name) : nullptr;
    if (arrow == nullptr) return;
    const FeElement* pressedFace = nth_child(arrow, 1);
    // An arrow still showing its press is left alone, so the highlight does not cut the press
    // short.
    if (pressedFace == nullptr || !visible(pressedFace)) FEELEM_SetButtonState(arrow, 2, 0);
}

void FEELEM_SetScrollValue(FeElement* bar, int32_t value, int32_t withSound) {
    if (bar == nullptr || (bar->type != FETYPE_VS && bar->type != FETYPE_HS)) return;
    // Value 0 is let through even when count is 0, so an empty bar can still be set. With count 5
    // and wrapping on, 5 becomes 0 and -1 becomes 4; without wrapping both are ignored.
    if (value < 0 || (value >= bar->count && value != 0)) {
        if (bar->wraps == 0) return;
        value = value < 0 ? bar->count - 1 : 0;
    }
    // Must come before state is updated, since the old value decides which arrow is pressed.
    if (withSound) FEELEM_ScrollBy(bar, value - bar->state);
    place_thumb(bar, value);
    bar->state = static_cast<int16_t>(value);
    bar->flags |= FEFLAG_DIRTY;
}

// Does not move the bar: it plays the sound, except during a match, and presses the arrow for the
// direction of delta. FEELEM_SetScrollValue does the moving.
void FEELEM_ScrollBy(FeElement* bar, int32_t delta) {
    if (bar == nullptr) return;
    if (!FE_MatchRunning()) SFX_Command(kSoundScroll);
    const bool vertical = bar->type == FETYPE_VS;
    const char* name = delta < 0 ? (vertical ? "SU" : "SL") : (vertical ? "SD" : "SR");
    FEELEM_SetButtonState(FEELEM_ChildNamed(bar, name), 1, kArrowHold);
    bar->flags |= FEFLAG_DIRTY;
}

namespace {
void set_scroll_bar(FeElement* bar, int32_t count, int32_t value) {
    if (bar == nullptr) return;
    // The count has to be in place first because the value is checked against it. -1 keeps the old
    // count, and the field is one byte, so 255 is the most it holds.
    if (count != -1) bar->count = static_cast<uint8_t>(count);
    FEELEM_SetScrollValue(bar, value, 0);
    bar->flags |= FEFLAG_DIRTY;
}
}  // namespace

void FE_SetScrollBar(int32_t slot, int32_t count, int32_t value) {
    set_scroll_bar(FE_GetElement(slot), count, value);
}

void FE_SetScrollBarByName(const char* name, int32_t count, int32_t value) {
    set_scroll_bar(FELAYOUT_FindByName(FELAYOUT_Root(), name), count, value);
}

// A missing element and one whose state is -1 both give -1; FE_GetValueByName reports the two
// separately.
int32_t FE_GetValue(int32_t slot) {
    const FeElement* e = FE_GetElement(slot);
    return e != nullptr ? e->state : -1;
}

int32_t FE_GetValueByName(int32_t slot, int32_t* value) {
    const FeElement* e = FELAYOUT_FindBySlotName(FELAYOUT_Root(), slot);
    if (e == nullptr) return -1;
    if (value != nullptr) *value = e->state;
    return 0;
}

// Binds each record to the elements now in its slots. The text element is looked up here and then
// remembered, so this has to run again when the slots are bound to new elements. A missing arrow
// or text is skipped.
void FE_InitSpinners(FeSpinner* records, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        FeSpinner* s = &records[i];
        const uint32_t handle = spinners.handle(s);
        s->text = FE_GetElement(s->textSlot);
        if (FeElement* left = FE_GetElement(s->leftSlot)) {
            left->onActivate = spinner_down;
            left->userData = handle;
        }
        if (FeElement* right = FE_GetElement(s->rightSlot)) {
            right->onActivate = spinner_up;
            right->userData = handle;
        }
        show_spinner_text(s);
    }
}

void FE_SetSpinnerValue(FeSpinner* record, int32_t value) {
    // A value out of range is ignored, not wrapped as a click would be, and no sound is played.
    if (record == nullptr || value < record->minimum || value > record->maximum) return;
    record->value = value;
    show_spinner_text(record);
}

FeSpinner* FE_SpinnerOf(const FeElement* arrow) {
    // The word in userData is read as a spinner handle only when the element carries one of the
    // spinner handlers, since other elements may use it for something else.
    if (arrow == nullptr || (arrow->onActivate != spinner_down && arrow->onActivate != spinner_up))
        return nullptr;
    return spinners.record(arrow->userData);
}

void FE_InitOptionGroups(FeOptionGroup* record) {
    if (record == nullptr) return;
    const uint32_t handle = groups.handle(record);
    for (int32_t i = 0; i < member_count(record); ++i) {
        FeElement* m = FE_GetElement(record->slots[i]);
        record->members[i] = m;
        if (m == nullptr) continue;
        m->onActivate = group_click;
        m->userData = handle;
        // This flag makes the press last: state changes, resets and the expiry of holds all leave
        // a pressed radio button alone.
        m->radio = 1;
    }
    FE_RefreshOptionGroups(record);
}

// Call this after changing value or disabled in the record, since the faces do not follow by
// themselves.
void FE_RefreshOptionGroups(FeOptionGroup* record) {
    if (record == nullptr) return;
    for (int32_t i = 0; i < member_count(record); ++i) {
        FeElement* m = record->members[i];
        if (m == nullptr) continue;
        m->flags |= FEFLAG_DIRTY;
        // The chosen value wins over disabled, so a disabled choice still shows as pressed.
        // Members that share the chosen value all show pressed.
        const int32_t face = record->values[i] == record->value ? kPressedState
                             : record->disabled[i] != 0         ? kDisabledState
                                                                : 0;
        FEELEM_ShowButtonFace(m, face);
    }
}

FeOptionGroup* FE_OptionGroupOf(const FeElement* member) {
    if (member == nullptr || member->onActivate != group_click) return nullptr;
    return groups.record(member->userData);
}

// Only the value word changes; the element is not marked dirty.
void FE_SetElementParam(FeElement* start, int32_t slot, int32_t word) {
    if (FeElement* e = FELAYOUT_FindBySlotName(start, slot)) e->value = word;
}

void FE_SetWord(int32_t* pointer, int32_t word) {
    if (pointer != nullptr) *pointer = word;
}
