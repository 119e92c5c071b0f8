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

// The one input state of the program: pointer, the two-step press detector, and this
// frame's navigation code from the pads with its repeat timing (in timer ticks).
struct FeInputState {
    uint32_t mousePresent;
    uint32_t fireOnce;  // a code equal to the previous raw code is not produced again
    int32_t pointerX, pointerY;
    int32_t previousX, previousY;
    uint32_t buttonRepeat;  // the focus's value: a held button clicks again
    uint32_t repeatDeadline;
    int32_t pressX, pressY;
    uint32_t pressSeen, buttonDown;
    uint32_t clickPending;
    int32_t padSlot;
    uint32_t code;
    uint32_t previousRaw;
    uint32_t deltaTicks, runTicks, baseTicks;
    uint32_t lastRaw;
    uint32_t delayCounter, repeatCounter;
};

extern FeInputState FE_input;

enum : uint32_t {
    FENAV_NEXT = 8,
    FENAV_TEXTACCEPTED = 0x8000,
    FENAV_TEXTCANCELLED = 0x10000,
    FENAV_TEXTTAB = 0x20000,
    FENAV_ONCEMASK = 0xF009,  // codes that fire once a press; directions repeat
    FENAV_DIRECTIONS = 16 | 32 | 64 | 128,
};
constexpr uint32_t FE_REPEATTICKS = 15;
constexpr int32_t FE_INPUTROOTS = 10;

void FE_InitInput(FeInputState* state);
void FE_ResetInputTiming(FeInputState* state);
void FE_SetInputCode(FeInputState* state, uint32_t code);
void FE_ClearInput(FeInputState* state);
void FE_ClearCode(FeInputState* state);
uint32_t FE_PollInput(FeInputState* state);
uint32_t FE_PollPadSlot(FeInputState* state, int32_t slot);
void FE_UpdateInputRepeat(FeInputState* state);
uint32_t FE_TranslateCode(uint32_t raw);
int32_t FE_TakeClick(FeInputState* state, int32_t* x, int32_t* y);
int32_t FE_PointerMoved(const FeInputState* state);

// x < px < x + width and y < py < y + height: the left and top edges do not count.
int32_t FE_PointInRect(int32_t px, int32_t py, int32_t x, int32_t y, int32_t width, int32_t height);
int32_t FE_ButtonDownIn(const FeInputState* state, const FeElement* rect);
int32_t FE_ButtonHeldIn(const FeInputState* state, const FeElement* rect);
int32_t FE_PointerIn(const FeInputState* state, const FeElement* rect);

uint32_t FE_ReadInput();
void FE_Navigate(uint32_t code);

FeElement* FEELEM_ElementAtPoint(FeElement* start, int32_t x, int32_t y, uint32_t* code, int32_t takeFocus,
                                 int32_t siblings, int32_t* buttonFound);
FeElement* FE_ElementAtPoint(int32_t x, int32_t y, uint32_t* code, int32_t takeFocus, int32_t* buttonFound);

void FEELEM_SetFocus(FeElement* element);
void FE_SetFocus(int32_t slot);
void FE_FocusFirstOfType(int32_t type);

FeElement* FE_SetInputLayer(int32_t slot);
void FEELEM_SetInputLayer(FeElement* element);
FeElement* FE_GetInputLayer();
void FE_ResetInputLayer();
void FE_AddInputRootByName(int32_t slot);
void FEELEM_AddInputRoot(FeElement* element);
void FE_ClearInputRoots();

int32_t FE_HasFocus(int32_t slot);
int32_t FE_MouseInside(int32_t slot);
int32_t FE_MouseOver(int32_t slot);
int32_t FE_ClickedOn(int32_t slot);
int32_t FE_HeldOn(int32_t slot);
int32_t FEELEM_HeldOn(const FeElement* element);
int32_t FE_WasPressed(int32_t slot);
int32_t FEELEM_WasPressed(const FeElement* element);
int32_t FEELEM_WasPressedByName(FeElement* start, const char* name);
int32_t FEELEM_IsPressedNow(const FeElement* element);
int32_t FE_IsPressedNow(int32_t slot);
int32_t FE_IsPressedNowByName(const char* name);
FeElement* FE_GetEditedElement();

// 0 when a pad in use is on the home side, else 1 when one is on the visitors' side, else 2.
int32_t FE_HumanSide();
