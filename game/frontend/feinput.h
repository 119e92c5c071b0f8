#pragma once
// The front end's input state. Where it goes: the focused and hovered elements, the element pressed
// this frame, the text field being edited and the subtree that takes the pointer.
#include <cstdint>

struct FeElement;

struct FeFocusState {
    FeElement* focus;
    FeElement* hovered;
    FeElement* previousFocus;
    FeElement* previousHovered;
    int32_t focusChanged;
    FeElement* pressed;  // pressed this frame
    FeElement* editing;
    FeElement* inputLayer;
};

extern FeFocusState FE_focus;

// Makes the element the focus and the hovered part; the old focus becomes the previous one.
void FE_TakeFocus(FeElement* element);

// Nothing to start before the screens read input.
void FE_InitInput();
