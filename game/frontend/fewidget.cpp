#include "game/frontend/fewidget.h"

#include <cstdio>
#include <cstring>

#include "game/broadcast/sfx.h"
#include "game/frontend/feinput.h"
#include "game/league/settings.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/pc/inittmr.h"

#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/feslots.h"

namespace {

constexpr int32_t kLongestText = 78;
int32_t textMaxLength = 39;

}  // namespace

void FEELEM_SetShapeFrame(FeElement* element, int32_t n) {
    if (element == nullptr || n < 0 || n >= element->count) return;
    element->state = static_cast<int16_t>(n);
    element->shape = FE_ShapeSlotPicture(element->shapeSlot, n);
    element->flags |= FEFLAG_DIRTY;
}

void FEELEM_ChangeShapeFrame(FeElement* element, int32_t n) { FEELEM_SetShapeFrame(element, n); }
void FE_SetShapeFrame(int32_t slot, int32_t n) { FEELEM_SetShapeFrame(FE_GetElement(slot), n); }
void FE_SetShapeFrameByName(const char* name, int32_t n) { FEELEM_SetShapeFrameByName(FELAYOUT_Root(), name, n); }

void FEELEM_SetShapeFrameByName(FeElement* start, const char* name, int32_t n) {
    FEELEM_SetShapeFrame(FELAYOUT_FindByName(start, name), n);
}

void FE_SetTextMaxLength(int32_t n) { textMaxLength = n > kLongestText ? kLongestText : n; }
int32_t FE_GetTextMaxLength() { return textMaxLength; }

namespace {

constexpr int16_t kDisabledState = 3;
constexpr int32_t kArrowHold = 20;
constexpr int32_t kSoundScroll = 1004;
constexpr int32_t kSoundButton = 1007;
char cancelCopy[FE_TEXTSLOT];

bool is_button(const FeElement* e) { return e->type == FETYPE_BU || e->type == FETYPE_TB; }
bool visible(const FeElement* e) { return (e->flags & FEFLAG_VISIBLE) != 0; }

FeElement* nth_child(FeElement* e, int32_t n) {
    FeElement* c = e->child;
    for (; c != nullptr && n > 0; --n) c = c->next;
    return c;
}

void show(FeElement* e, bool on) {
    if (e == nullptr) return;
    if (on) {
        e->flags |= FEFLAG_VISIBLE | FEFLAG_DIRTY;
    } else {
        e->flags = (e->flags & ~FEFLAG_VISIBLE) | FEFLAG_DIRTY;
    }
}

bool hold_over(const FeElement* e, uint32_t now) {
    return e->holdTime > 0 && static_cast<int32_t>(now - (e->holdStart + e->holdTime)) >= 0;
}

bool match_running() { return SETTINGS_Get()->matchRunning != 0; }

FeElement* child_named(FeElement* parent, const char* name) {
    for (FeElement* c = parent->child; c != nullptr; c = c->next)
        if (std::strcmp(c->name, name) == 0) return c;
    return nullptr;
}

void place_thumb(FeElement* bar, int32_t v) {
    FeElement* thumb = child_named(bar, "SS");
    const FeElement* track = child_named(bar, "SB");
    if (thumb == nullptr || track == nullptr) return;
    const bool vertical = bar->type == FETYPE_VS;
    const int32_t start = vertical ? track->y : track->x;
    const int32_t length = vertical ? track->height : track->width;
    const int32_t thumbLength = vertical ? thumb->height : thumb->width;
    const int32_t n = bar->count - 1;
    int32_t at = start;
    if (v >= n) {
        at = start + length - thumbLength;
    } else if (v >= 1) {
        const int32_t range = length - thumbLength;
        at = start + (range / n) * v + ((range % n) * v) / (n - 1);
    }
    if (vertical) {
        thumb->y = static_cast<int16_t>(at);
    } else {
        thumb->x = static_cast<int16_t>(at);
    }
    thumb->flags |= FEFLAG_DIRTY;
}

}  // namespace

void FEELEM_SetButtonState(FeElement* element, int32_t state, int32_t hold) {
    if (element == nullptr || !is_button(element)) return;
    if (element->type == FETYPE_BU && element->radio != 0 && element->state == 1) return;
    if (element->state == kDisabledState && state != 0) return;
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
    FeElement* face = state >= 0 ? nth_child(element, state) : nullptr;
    show(face, true);
    if (face != nullptr && hold >= 1) {
        face->holdTime = static_cast<uint32_t>(hold);
        face->holdStart = TIMER_ticks();
    }
}

void FE_SetButtonState(int32_t slot, int32_t state, int32_t hold) {
    FEELEM_SetButtonState(FE_GetElement(slot), state, hold);
}

void FE_ExpireHeldFaces(FeElement* chain) {
    const uint32_t now = TIMER_ticks();
    for (FeElement* e = chain; e != nullptr; e = e->next) {
        if (!visible(e) || e->radio != 0) continue;
        if (e->type == FETYPE_BU) {
            FeElement* face = e->state >= 0 ? nth_child(e, e->state) : nullptr;
            if (face == nullptr) continue;
            if (e->state == kDisabledState) {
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

void FE_ResetButtonFace(FeElement* element) {
    if (element == nullptr || !visible(element)) return;
    if ((element->radio != 0 && element->state == 1) || element->state == kDisabledState) return;
    FEELEM_SetButtonState(element, 0, 0);
}

void FE_ResetAllButtonFaces(FeElement* chain) {
    for (FeElement* e = chain; e != nullptr; e = e->next) {
        if (is_button(e)) {
            if (e->state >= 0) FE_ResetButtonFace(e);
        } else {
            FE_ResetAllButtonFaces(e->child);
        }
    }
}

void FE_HighlightArrow(FeElement* bar, uint32_t code) {
    if (bar == nullptr) return;
    const char* name = code == 16 ? "SU" : code == 32 ? "SD" : code == 64 ? "SL" : code == 128 ? "SR" : nullptr;
    FeElement* arrow = name != nullptr ? child_named(bar, name) : nullptr;
    if (arrow == nullptr) return;
    const FeElement* pressedFace = nth_child(arrow, 1);
    if (pressedFace == nullptr || !visible(pressedFace)) FEELEM_SetButtonState(arrow, 2, 0);
}

void FEELEM_SetScrollValue(FeElement* bar, int32_t value, int32_t withSound) {
    if (bar == nullptr || (bar->type != FETYPE_VS && bar->type != FETYPE_HS)) return;
    if (value < 0 || (value >= bar->count && value != 0)) {
        if (bar->wraps == 0) return;
        value = value < 0 ? bar->count - 1 : 0;
    }
    if (withSound) FEELEM_ScrollBy(bar, value - bar->state);
    place_thumb(bar, value);
    bar->state = static_cast<int16_t>(value);
    bar->flags |= FEFLAG_DIRTY;
}

void FEELEM_ScrollBy(FeElement* bar, int32_t delta) {
    if (bar == nullptr) return;
    if (!match_running()) SFX_Command(kSoundScroll);
    const bool vertical = bar->type == FETYPE_VS;
    const char* name = delta < 0 ? (vertical ? "SU" : "SL") : (vertical ? "SD" : "SR");
    FEELEM_SetButtonState(child_named(bar, name), 1, kArrowHold);
    bar->flags |= FEFLAG_DIRTY;
}

void FEELEM_BeginTextEdit(FeElement* element) {
    if (element == nullptr || element == FE_focus.editing || (element->flags & FEFLAG_EDITABLE) == 0) return;
    if (element->text == nullptr) return;
    FE_focus.editing = element;
    std::snprintf(cancelCopy, sizeof cancelCopy, "%s", element->text);
    KEY_flush();
    const size_t n = std::strlen(element->text);
    if (n + 1 < static_cast<size_t>(FE_TEXTSLOT)) {
        element->text[n] = '_';
        element->text[n + 1] = '\0';
    }
    element->flags |= FEFLAG_DIRTY;
    SFX_Command(kSoundButton);
}

void FE_EndTextEdit(int32_t restore) {
    FeElement* e = FE_focus.editing;
    if (e == nullptr) return;
    if (restore) {
        std::snprintf(e->text, FE_TEXTSLOT, "%s", cancelCopy);
    } else {
        const size_t n = std::strlen(e->text);
        if (n > 0 && e->text[n - 1] == '_') e->text[n - 1] = '\0';
    }
    e->flags |= FEFLAG_DIRTY;
    FE_focus.editing = nullptr;
}

// The small form of the text-key step: the code update and the end of last frame's press;
// typing into a field is the widgets' own.
uint32_t FE_HandleTextKey(FeInputState* state) {
    FE_UpdateInputRepeat(state);
    if (FE_focus.pressed != nullptr) {
        FE_focus.pressed->flags &= ~FEFLAG_PRESSED;
        FE_focus.pressed = nullptr;
    }
    return 0;
}
