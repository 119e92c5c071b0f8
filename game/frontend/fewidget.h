#pragma once
// Widget operations on bound elements.
#include <cstdint>

struct FeElement;

// Frame n of a multi-frame shape element, for 0 <= n < its frame count; other n are ignored.
void FEELEM_SetShapeFrame(FeElement* element, int32_t n);
void FEELEM_ChangeShapeFrame(FeElement* element, int32_t n);
void FE_SetShapeFrame(int32_t slot, int32_t n);
void FE_SetShapeFrameByName(const char* name, int32_t n);
void FEELEM_SetShapeFrameByName(FeElement* start, const char* name, int32_t n);

// Longest text a field takes while edited; values above 78 give 78.
void FE_SetTextMaxLength(int32_t n);
int32_t FE_GetTextMaxLength();

// Button states: 0 normal, 1 pressed, 2 highlighted, 3 disabled; a button shows the face
// child of its state. hold >= 1 shows the face for that many ticks only.
void FEELEM_SetButtonState(FeElement* element, int32_t state, int32_t hold);
void FE_SetButtonState(int32_t slot, int32_t state, int32_t hold);
void FE_ExpireHeldFaces(FeElement* chain);
void FE_ResetButtonFace(FeElement* element);
void FE_ResetAllButtonFaces(FeElement* chain);
void FE_HighlightArrow(FeElement* bar, uint32_t code);

// Scroll bars: the position is `state` in 0..count-1, the thumb "SS" follows it on the
// track "SB".
void FEELEM_SetScrollValue(FeElement* bar, int32_t value, int32_t withSound);
void FEELEM_ScrollBy(FeElement* bar, int32_t delta);

// Text fields: the caret "_" ends the text while it is edited.
void FEELEM_BeginTextEdit(FeElement* element);
void FE_EndTextEdit(int32_t restore);
struct FeInputState;
uint32_t FE_HandleTextKey(FeInputState* state);
