#pragma once
// Element properties for the screens: show and hide, flags, rectangles, texts and colours,
// moves and the help texts. Slot forms look the element up in the binding table; an
// unbound slot changes nothing and reads as 0 (or "").
#include <cstdint>

#include "game/frontend/felayout.h"

// The direct child of that name, or null.
FeElement* FEELEM_ChildNamed(FeElement* parent, const char* name);
// Whether a match is running (the front end then plays no sounds and keeps the match's font).
bool FE_MatchRunning();
// Buttons and text buttons take states.
bool FEELEM_IsButton(const FeElement* element);

void FE_SetAlpha(int32_t slot, int32_t alpha);
int32_t FE_IsVisible(int32_t slot);
int32_t FEELEM_IsVisible(const FeElement* element);
void FE_Hide(int32_t slot);
void FEELEM_Hide(FeElement* element);
void FEELEM_HideByName(FeElement* start, const char* name);
void FE_Show(int32_t slot);
void FEELEM_Show(FeElement* element);
void FEELEM_ShowByName(FeElement* start, const char* name);
void FE_Invalidate(int32_t slot);
void FEELEM_Invalidate(FeElement* element);

void FEELEM_SetPressed(FeElement* element);
void FEELEM_ClearPressed(FeElement* element);
int32_t FEELEM_IsPressed(const FeElement* element);
int32_t FE_TestPressedFlag(int32_t slot);
void FEELEM_Enable(FeElement* element);
void FEELEM_Disable(FeElement* element);
int32_t FEELEM_IsEnabled(const FeElement* element);
void FEELEM_SetEditable(FeElement* element);
void FEELEM_ClearEditable(FeElement* element);
int32_t FEELEM_IsEditable(const FeElement* element);
int32_t FEELEM_IsAlphaPicture(const FeElement* element);
int32_t FEELEM_IsStretched(const FeElement* element);
int32_t FEELEM_IsFilled(const FeElement* element);
int32_t FEELEM_IsBordered(const FeElement* element);
int32_t FE_IsBordered(int32_t slot);

int32_t FE_GetX(int32_t slot);
int32_t FE_GetY(int32_t slot);
int32_t FE_GetWidth(int32_t slot);
int32_t FE_GetHeight(int32_t slot);
int32_t FEELEM_GetX(const FeElement* element);
int32_t FEELEM_GetY(const FeElement* element);
int32_t FEELEM_GetWidth(const FeElement* element);
int32_t FEELEM_GetHeight(const FeElement* element);

// Texts: a front-end text id, the caller's string (kept, not copied), or a copy into the
// element's own text-pool slot (elements whose layout text is a text id or that show a
// caller's string have none, and keep their text).
void FE_SetTextId(int32_t slot, int32_t id);
void FEELEM_SetTextId(FeElement* element, int32_t id);
void FE_SetTextRef(int32_t slot, const char* text);
void FEELEM_SetTextRef(FeElement* element, const char* text);
void FE_SetText(int32_t slot, const char* text);
void FEELEM_SetText(FeElement* element, const char* text);
// The text (the edited field's without its caret) into size bytes; "" for an unbound slot.
void FE_GetText(int32_t slot, char* buffer, int32_t size = FE_TEXTSLOT);
void FE_SetTeamCityAndName(int32_t citySlot, int32_t nameSlot, int32_t team);
void FE_SetTextColour(int32_t slot, uint32_t argb);
void FEELEM_SetTextColour(FeElement* element, uint32_t argb);
// Text buttons: the state 0 and state 2 colours; grids: the even-row and header colours.
void FE_SetStateColour0(int32_t slot, uint32_t argb);
void FE_SetStateColour2(int32_t slot, uint32_t argb);
void FE_SetHelpId(int32_t slot, int32_t id);
uint32_t FE_GetHighlightColour(int32_t slot);
int32_t FE_GetGridRows(int32_t slot);
int32_t FE_GetGridColumns(int32_t slot);

// Moves carry the element's descendants along.
void FEELEM_MoveBy(FeElement* element, int32_t dx, int32_t dy);
void FE_MoveBy(int32_t slot, int32_t dx, int32_t dy);
void FEELEM_MoveTo(FeElement* element, int32_t x, int32_t y);
void FE_MoveTo(int32_t slot, int32_t x, int32_t y);
void FEELEM_MoveChildren(FeElement* chain, int32_t dx, int32_t dy);

// Shows the element's help text in the screen's help elements (null resets them).
void FEELEM_ShowHelp(FeElement* element);
