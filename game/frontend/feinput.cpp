#include "game/frontend/feinput.h"

FeFocusState FE_focus;

void FE_TakeFocus(FeElement* element) {
    FE_focus.previousFocus = FE_focus.focus;
    FE_focus.previousHovered = FE_focus.hovered;
    FE_focus.focus = element;
    FE_focus.hovered = element;
    FE_focus.focusChanged = 1;
}

void FE_InitInput() {}
