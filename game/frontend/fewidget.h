#pragma once
// Widget operations on bound elements: buttons and their faces, scroll bars, multi-frame
// shapes, editable text fields, the typed codes, spinners and option groups.
#include <cstdint>

struct FeElement;
struct FeInputState;

// Frame n of a multi-frame shape element, for 0 <= n < its frame count; other n are ignored.
void FEELEM_SetShapeFrame(FeElement* element, int32_t n);
void FEELEM_ChangeShapeFrame(FeElement* element, int32_t n);
void FE_SetShapeFrame(int32_t slot, int32_t n);
void FE_SetShapeFrameByName(const char* name, int32_t n);
void FEELEM_SetShapeFrameByName(FeElement* start, const char* name, int32_t n);

// Button states: 0 normal, 1 pressed, 2 highlighted, 3 disabled; a button shows the face
// child of its state. hold >= 1 shows the face for that many ticks only.
void FEELEM_SetButtonState(FeElement* element, int32_t state, int32_t hold);
void FE_SetButtonState(int32_t slot, int32_t state, int32_t hold);
// Shows the face of a state ("BN", "BP", "BH", "BD") directly; -1 hides the element.
void FEELEM_ShowButtonFace(FeElement* element, int32_t state);
void FE_ShowButtonFace(int32_t slot, int32_t state);
void FEELEM_ShowButtonFaceByName(FeElement* start, const char* name, int32_t state);
// 0..3, or -1 when hidden or no face shows.
int32_t FEELEM_GetButtonFace(const FeElement* element);
int32_t FE_GetButtonFace(int32_t slot);
void FE_ExpireHeldFaces(FeElement* chain);
void FE_ResetButtonFace(FeElement* element);
void FE_ResetAllButtonFaces(FeElement* chain);
void FE_HighlightArrow(FeElement* bar, uint32_t code);

// Scroll bars: the position is `state` in 0..count-1, the thumb "SS" follows it on the
// track "SB".
void FEELEM_SetScrollValue(FeElement* bar, int32_t value, int32_t withSound);
void FEELEM_ScrollBy(FeElement* bar, int32_t delta);
// count -1 keeps the bar's count.
void FE_SetScrollBar(int32_t slot, int32_t count, int32_t value);
void FE_SetScrollBarByName(const char* name, int32_t count, int32_t value);
// The position; -1 for an unbound slot.
int32_t FE_GetValue(int32_t slot);
// 0 with the position in *value, -1 when no element has the slot's name.
int32_t FE_GetValueByName(int32_t slot, int32_t* value);

// Text fields: the caret "_" ends the text while it is edited.
void FEELEM_BeginTextEdit(FeElement* element);
void FE_BeginTextEdit(int32_t slot);
// restore != 0 puts back the text the field had when editing began.
void FE_EndTextEdit(int32_t restore);
void FE_TypeChar(FeElement* element, int32_t character);
// The first step of every input read: one key of the keyboard queue to the typed codes and
// the edited field; answers the text codes (Enter, Escape, Tab) or 0.
uint32_t FE_HandleTextKey(FeInputState* state);
// Longest text a field takes while edited; values above 78 give 78.
void FE_SetTextMaxLength(int32_t n);
int32_t FE_GetTextMaxLength();

// The two typed codes: one key at a time (0 changes nothing).
void FE_CheckCheatCode(uint32_t key);
extern const char FE_UNLOCKCODE[];
extern const char FE_LOCKCODE[];

// A value stepped by two arrow buttons and shown as a text (the screen's record).
constexpr int32_t FE_SPINNERTEXTS = 25;
struct FeSpinner {
    int32_t leftSlot, rightSlot, textSlot;
    int32_t value, minimum, maximum;
    FeElement* text;                     // filled in
    const char* texts[FE_SPINNERTEXTS];  // text i shows value minimum + i
};
void FE_InitSpinners(FeSpinner* records, int32_t count);
void FE_SetSpinnerValue(FeSpinner* record, int32_t value);
// The record whose arrow this is (its `userData` is the record's handle), or null.
FeSpinner* FE_SpinnerOf(const FeElement* arrow);

// Radio buttons: one member of the group is current (the screen's record).
constexpr int32_t FE_GROUPMEMBERS = 10;
struct FeOptionGroup {
    int32_t count;
    int32_t value;
    int32_t values[FE_GROUPMEMBERS];
    int16_t slots[FE_GROUPMEMBERS];
    uint16_t disabled[FE_GROUPMEMBERS];
    FeElement* members[FE_GROUPMEMBERS];  // filled in
};
void FE_InitOptionGroups(FeOptionGroup* record);
void FE_RefreshOptionGroups(FeOptionGroup* record);
FeOptionGroup* FE_OptionGroupOf(const FeElement* member);

// Sets `value` of the element that has the slot's name below start.
void FE_SetElementParam(FeElement* start, int32_t slot, int32_t word);
void FE_SetWord(int32_t* pointer, int32_t word);
