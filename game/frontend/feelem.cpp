/*
 * Reads and changes the properties of front-end elements: flags, rectangles, texts, colours,
 * positions and the help lines. Slot functions fetch the element with FE_GetElement and mostly
 * pass it to the pointer function for the same job, where null is handled. Nothing is drawn here;
 * text and colour changes set FEFLAG_DIRTY, while moves, alpha and the pressed, enabled and
 * editable flags leave it alone. An element's text pointer may lead to its own pool slot, a
 * language string or a caller's string, and only the first kind is ever written through.
 */
#include "game/frontend/feelem.h"

#include <cstdio>
#include <cstring>

#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetext.h"
#include "game/league/settings.h"
#include "game/shell/lang.h"

namespace {

// An element of button type in this state gets no help text; FEELEM_ShowHelp leaves its lines
// empty.
constexpr int16_t kDisabledState = 3;
constexpr int32_t kHelpElements = 3;

// Null counts as having no flags, so the queries below need no check of their own. A mask of
// several bits passes if one of them is set.
bool has(const FeElement* e, uint32_t flag) { return e != nullptr && (e->flags & flag) != 0; }

void set(FeElement* e, uint32_t flag, bool on) {
    if (e == nullptr) return;
    e->flags = on ? (e->flags | flag) : (e->flags & ~flag);
}

void mark_dirty(FeElement* e) { set(e, FEFLAG_DIRTY, true); }

// The sum is made in 32 bits and then cut to the 16-bit field, so coordinates must stay within
// int16_t.
void move_one(FeElement* e, int32_t dx, int32_t dy) {
    e->x = static_cast<int16_t>(e->x + dx);
    e->y = static_cast<int16_t>(e->y + dy);
}

// The help elements in use: up to three binding slots, the first -1 ends them.
int32_t help_elements(FeElement** out) {
    // An entry can be null when the slot has no element, yet it still counts in n, so callers must
    // accept null entries.
    int32_t n = 0;
    for (int32_t i = 0; i < kHelpElements; ++i) {
        const int32_t slot = SCREEN_GetHelpSlot(i);
        if (slot == -1) break;
        out[n++] = FE_GetElement(slot);
    }
    return n;
}

bool disabled_button(const FeElement* e) { return FEELEM_IsButton(e) && e->state == kDisabledState; }

}  // namespace

// Looks one level deep only and returns the first match among the siblings; name must not be null.
FeElement* FEELEM_ChildNamed(FeElement* parent, const char* name) {
    if (parent == nullptr) return nullptr;
    for (FeElement* c = parent->child; c != nullptr; c = c->next)
        if (std::strcmp(c->name, name) == 0) return c;
    return nullptr;
}

bool FE_MatchRunning() { return SETTINGS_Get()->matchRunning != 0; }
bool FEELEM_IsButton(const FeElement* e) {
    return e != nullptr && (e->type == FETYPE_BU || e->type == FETYPE_TB);
}

void FE_SetAlpha(int32_t slot, int32_t alpha) {
    if (FeElement* e = FE_GetElement(slot)) e->alpha = static_cast<uint16_t>(alpha);
}

int32_t FEELEM_IsVisible(const FeElement* element) { return has(element, FEFLAG_VISIBLE) ? 1 : 0; }
int32_t FE_IsVisible(int32_t slot) { return FEELEM_IsVisible(FE_GetElement(slot)); }

void FEELEM_Hide(FeElement* element) {
    if (element == nullptr) return;
    // Done before the visibility test, so that even an element hidden already is dropped from the
    // focus state.
    if (FE_focus.previousFocus == element) FE_focus.previousFocus = nullptr;
    if (FE_focus.previousHovered == element) FE_focus.previousHovered = nullptr;
    if (!has(element, FEFLAG_VISIBLE)) return;
    element->flags &= ~FEFLAG_VISIBLE;
    if (element->type == FETYPE_HS || element->type == FETYPE_VS) element->holdTime = 0;
    // The visible flag is off by now, so the invalidation sees the element as hidden.
    FEELEM_InvalidateArea(element);
}

void FE_Hide(int32_t slot) { FEELEM_Hide(FE_GetElement(slot)); }
void FEELEM_HideByName(FeElement* start, const char* name) { FEELEM_Hide(FELAYOUT_FindByName(start, name)); }

void FEELEM_Show(FeElement* element) {
    // Showing a visible element does not mark it dirty; use FEELEM_Invalidate to force that.
    if (element == nullptr || has(element, FEFLAG_VISIBLE)) return;
    element->flags |= FEFLAG_VISIBLE | FEFLAG_DIRTY;
}

void FE_Show(int32_t slot) { FEELEM_Show(FE_GetElement(slot)); }
void FEELEM_ShowByName(FeElement* start, const char* name) { FEELEM_Show(FELAYOUT_FindByName(start, name)); }
void FEELEM_Invalidate(FeElement* element) { mark_dirty(element); }
void FE_Invalidate(int32_t slot) { mark_dirty(FE_GetElement(slot)); }

void FEELEM_SetPressed(FeElement* element) { set(element, FEFLAG_PRESSED, true); }
void FEELEM_ClearPressed(FeElement* element) { set(element, FEFLAG_PRESSED, false); }
int32_t FEELEM_IsPressed(const FeElement* element) { return has(element, FEFLAG_PRESSED) ? 1 : 0; }
int32_t FE_TestPressedFlag(int32_t slot) { return FEELEM_IsPressed(FE_GetElement(slot)); }
void FEELEM_Enable(FeElement* element) { set(element, FEFLAG_ENABLED, true); }
void FEELEM_Disable(FeElement* element) { set(element, FEFLAG_ENABLED, false); }
int32_t FEELEM_IsEnabled(const FeElement* element) { return has(element, FEFLAG_ENABLED) ? 1 : 0; }
void FEELEM_SetEditable(FeElement* element) { set(element, FEFLAG_EDITABLE, true); }
void FEELEM_ClearEditable(FeElement* element) { set(element, FEFLAG_EDITABLE, false); }
int32_t FEELEM_IsEditable(const FeElement* element) { return has(element, FEFLAG_EDITABLE) ? 1 : 0; }
int32_t FEELEM_IsAlphaPicture(const FeElement* element) { return has(element, FEFLAG_ALPHAPICTURE) ? 1 : 0; }
int32_t FEELEM_IsStretched(const FeElement* element) { return has(element, FEFLAG_STRETCHED) ? 1 : 0; }
int32_t FEELEM_IsFilled(const FeElement* element) { return has(element, FEFLAG_FILLED) ? 1 : 0; }
int32_t FEELEM_IsBordered(const FeElement* element) { return has(element, FEFLAG_BORDERED) ? 1 : 0; }
int32_t FE_IsBordered(int32_t slot) { return FEELEM_IsBordered(FE_GetElement(slot)); }

// Null gives 0, which a caller cannot tell from a real coordinate of 0.
int32_t FEELEM_GetX(const FeElement* element) { return element != nullptr ? element->x : 0; }
int32_t FEELEM_GetY(const FeElement* element) { return element != nullptr ? element->y : 0; }
int32_t FEELEM_GetWidth(const FeElement* element) { return element != nullptr ? element->width : 0; }
int32_t FEELEM_GetHeight(const FeElement* element) { return element != nullptr ? element->height : 0; }
int32_t FE_GetX(int32_t slot) { return FEELEM_GetX(FE_GetElement(slot)); }
int32_t FE_GetY(int32_t slot) { return FEELEM_GetY(FE_GetElement(slot)); }
int32_t FE_GetWidth(int32_t slot) { return FEELEM_GetWidth(FE_GetElement(slot)); }
int32_t FE_GetHeight(int32_t slot) { return FEELEM_GetHeight(FE_GetElement(slot)); }

void FEELEM_SetTextId(FeElement* element, int32_t id) {
    // An id outside the table keeps the old text and does not mark the element dirty.
    if (element == nullptr || id < 0 || id >= LANG_FRONTEND_TEXTS) return;
    // Points at the shared language string, so FEELEM_SetText later has to test ownership before
    // it writes.
    element->text = LANG_FrontEndTexts[id];
    mark_dirty(element);
}

void FE_SetTextId(int32_t slot, int32_t id) { FEELEM_SetTextId(FE_GetElement(slot), id); }

// The string must outlive its use by the element. Null is stored as it is, and FE_GetText reads it
// as "".
void FEELEM_SetTextRef(FeElement* e, const char* text) {
    if (e == nullptr) return;
    e->text =
        const_cast<char*>(text);  // shown only: editing and FE_SetText never write a text they do not own
    mark_dirty(e);
}

void FE_SetTextRef(int32_t slot, const char* text) { FEELEM_SetTextRef(FE_GetElement(slot), text); }

void FEELEM_SetText(FeElement* element, const char* text) {
    if (element == nullptr || !FELAYOUT_OwnsText(element->text)) return;
    // Cuts the text to FE_TEXTSLOT - 1 characters; null empties it. The source must not overlap
    // the element's own buffer.
    std::snprintf(element->text, FE_TEXTSLOT, "%s", text != nullptr ? text : "");
    mark_dirty(element);
}

void FE_SetText(int32_t slot, const char* text) { FEELEM_SetText(FE_GetElement(slot), text); }

void FE_GetText(int32_t slot, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) return;
    const FeElement* e = FE_GetElement(slot);
    const char* text = e != nullptr && e->text != nullptr ? e->text : "";
    std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
    const size_t n = std::strlen(buffer);
    // The field being edited carries its caret as a trailing '_': "Bob_" comes back as "Bob".
    // Other elements keep a final underscore.
    if (e != nullptr && e == FE_focus.editing && n > 0 && buffer[n - 1] == '_') buffer[n - 1] = '\0';
}

void FE_SetTeamCityAndName(int32_t citySlot, int32_t nameSlot, int32_t team) {
    FE_SetTextId(citySlot, LANG_TeamCityTextId(team));
    FE_SetTextId(nameSlot, LANG_TeamNameTextId(team));
}

void FEELEM_SetTextColour(FeElement* element, uint32_t argb) {
    if (element == nullptr) return;
    element->colour = argb;
    mark_dirty(element);
}

void FE_SetTextColour(int32_t slot, uint32_t argb) { FEELEM_SetTextColour(FE_GetElement(slot), argb); }

namespace {
// Text buttons keep a colour by state; grids use the same words for even rows and headers.
void set_state_colour(int32_t slot, int32_t state, uint32_t argb) {
    FeElement* e = FE_GetElement(slot);
    if (e == nullptr) return;
    // Grid cells hold their own copies of the colour, so a new even-row or header colour reaches
    // them when a background reset or FEELEM_ApplyGridStyle runs.
    if (e->type == FETYPE_DG) {
        (state == 0 ? e->evenRowColour : e->headerColour) = argb;
    } else {
        e->stateColour[state] = argb;
    }
    mark_dirty(e);
}
}  // namespace

void FE_SetStateColour0(int32_t slot, uint32_t argb) { set_state_colour(slot, 0, argb); }
void FE_SetStateColour2(int32_t slot, uint32_t argb) { set_state_colour(slot, 2, argb); }

void FE_SetHelpId(int32_t slot, int32_t id) {
    // Not checked here: FEELEM_ShowHelp tests the range, and a negative id means no help.
    if (FeElement* e = FE_GetElement(slot)) e->helpId = static_cast<int16_t>(id);
}

uint32_t FE_GetHighlightColour(int32_t slot) {
    const FeElement* e = FE_GetElement(slot);
    return e != nullptr ? e->highlightColour : 0;
}

int32_t FE_GetGridRows(int32_t slot) {
    const FeElement* e = FE_GetElement(slot);
    // The stored count as it is; the grid code clamps it to its array size before walking.
    return e != nullptr && e->grid != nullptr ? e->grid->rowCount : 0;
}

int32_t FE_GetGridColumns(int32_t slot) {
    const FeElement* e = FE_GetElement(slot);
    return e != nullptr && e->grid != nullptr ? e->grid->columnCount : 0;
}

// Moves the whole sibling chain with all descendants, so pass element->child to leave the parent
// in place.
void FEELEM_MoveChildren(FeElement* chain, int32_t dx, int32_t dy) {
    for (FeElement* e = chain; e != nullptr; e = e->next) {
        move_one(e, dx, dy);
        FEELEM_MoveChildren(e->child, dx, dy);
    }
}

void FEELEM_MoveBy(FeElement* element, int32_t dx, int32_t dy) {
    if (element == nullptr) return;
    move_one(element, dx, dy);
    FEELEM_MoveChildren(element->child, dx, dy);
}

void FE_MoveBy(int32_t slot, int32_t dx, int32_t dy) { FEELEM_MoveBy(FE_GetElement(slot), dx, dy); }

void FEELEM_MoveTo(FeElement* element, int32_t x, int32_t y) {
    // Works as a relative move so that children keep their offsets: from (10, 20) to (100, 50) is
    // a move by (90, 30), and a child at (15, 25) lands on (105, 55).
    if (element != nullptr) FEELEM_MoveBy(element, x - element->x, y - element->y);
}

void FE_MoveTo(int32_t slot, int32_t x, int32_t y) { FEELEM_MoveTo(FE_GetElement(slot), x, y); }

void FEELEM_ShowHelp(FeElement* element) {
    // Compares the element, not its help id, so a new id on the element shown appears only after
    // another element or null has been passed.
    if (element == SCREEN_GetHelpShown()) return;  // also null after null: nothing to redraw
    FeElement* help[kHelpElements] = {};
    const int32_t n = help_elements(help);
    // Emptied first, so an element without help, or a disabled button, does not leave the previous
    // text standing.
    for (int32_t i = 0; i < n; ++i) {
        FEELEM_SetText(help[i], "");
        mark_dirty(help[i]);
    }
    if (n > 0 && element != nullptr && element->helpId >= 0 && element->helpId < LANG_HELP_TEXTS &&
        help[0] != nullptr) {
        FEELEM_UseElementFont(help[0]);
        if (!disabled_button(element)) {
            char lines[kHelpElements][FE_WRAPLINE];
            // The width of the first help element decides the breaks for all lines. The array
            // starts uninitialised, so the wrapping must fill all n lines.
            FE_WrapText(lines, n, help[0]->width, LANG_HelpTexts[element->helpId]);
            for (int32_t i = 0; i < n; ++i) FEELEM_SetText(help[i], lines[i]);
        }
        for (int32_t i = 0; i < n; ++i) mark_dirty(help[i]);
    }
    // Recorded even when no text was shown, so that the early return also works for elements
    // without help.
    SCREEN_SetHelpShown(element);
}
