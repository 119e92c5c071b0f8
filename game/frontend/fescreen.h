#pragma once
// The loaded screen's state that the layout, slot and drawing code share: its table of
// named elements, its own archive and its off-screen drawing window.
#include <cstdint>

#include "tolm/cmn/createw.h"

struct FeElement;

// A screen's named elements, ended by an entry with a null name; a binding slot is an
// index into it. The table belongs to the screen and must outlive its use here.
struct FeBinding {
    const char* name;
    FeElement* element;
};

// Remembers the table and binds every name: a name is searched first from the most
// recently bound overlay or group (so two overlays may use the same names), then from
// the layout root.
void SCREEN_BindTable(FeBinding* table);
FeBinding* SCREEN_BindingTable();
// The element of a slot; null for -1, a slot past the table or an unbound name.
FeElement* FE_GetElement(int32_t slot);
const char* FE_GetSlotName(int32_t slot);

// The current screen's own archive block (null when it has none).
void SCREEN_SetArchive(void* block);
void* SCREEN_Archive();
// The off-screen window drawn into when a render module is loaded (null otherwise).
void SCREEN_SetOffscreen(WINDOW* window);
WINDOW* SCREEN_Offscreen();

// Characters the edited text field takes: 0 any, 1 digits and '.', 2 digits, '-', ','
// and blank, 3 digits only.
void FE_SetInputFilter(int32_t filter);
int32_t FE_GetInputFilter();

struct SHAPE;

// The screen pattern: load and bind, start, one SCREEN_Frame a pass of the screen's loop,
// then finish and unload. The layout "name.fel" is the entry "name.qfe" of the layout
// archive; the archive "zname" or "zname.xyz" is "zname.big" of the front-end art folder.
void SCREEN_Load(FeBinding* table, const char* archive, const char* layout);
// Run after SCREEN_Load has bound a layout and after SCREEN_Unload has freed it, so that
// panels many screens share (the player card) find their elements again or forget them.
void SCREEN_SetLayoutHook(void (*hook)());
// Tests only: called at the start of every SCREEN_Frame, so that a test can drive any screen
// and its overlays frame by frame (null: none).
void SCREEN_SetFrameHookForTest(void (*hook)(void*), void* argument);
void SCREEN_Start();
void SCREEN_Frame();
void SCREEN_Finish();
void SCREEN_Unload();
// The entry name a layout name is read from and the file an archive name is loaded from;
// out needs `size` bytes (a name cut to fit is cut, never overrun).
void SCREEN_LayoutEntryName(char* out, int32_t size, const char* layout);
void SCREEN_ArchiveFileName(char* out, int32_t size, const char* archive);

// Modal overlays: 1, 2 or 3 for the button pressed, -1 when the frame hook ended it, 0
// without an overlay. Slot -1, a null element or a null name is no button.
int32_t SCREEN_RunOverlay(int32_t overlay, int32_t button1, int32_t button2, int32_t button3);
int32_t SCREEN_RunOverlayElements(FeElement* overlay, FeElement* button1, FeElement* button2,
                                  FeElement* button3);
int32_t SCREEN_RunOverlayByName(const char* overlay, const char* button1, const char* button2,
                                const char* button3);
using FeOverlayFrameHook = int32_t (*)(void* argument, uint32_t code);
void FE_SetOverlayFrameHook(FeOverlayFrameHook hook, void* argument);
// The hook set now, so that an overlay that sets its own can put the caller's back.
FeOverlayFrameHook FE_GetOverlayFrameHook(void** argument);

// The "SETUP" button asks before leaving the mode while this is on (on after loading).
void SCREEN_SetQuitQuestion(int32_t on);
int32_t SCREEN_GetQuitQuestion();

void SCREEN_SetHelpElements(int32_t a, int32_t b, int32_t c);
int32_t SCREEN_GetHelpSlot(int32_t n);  // n 0..2
void SCREEN_SetHelpShown(FeElement* element);
FeElement* SCREEN_GetHelpShown();

const char* FE_GetTextPtr(int32_t slot);
int32_t FE_ElementWidth(int32_t slot);
void FE_SetActivateHandler(int32_t slot, void (*handler)(FeElement*));
void FE_SetChangeHandler(int32_t slot, void (*handler)(FeElement*));
void FE_SetUserData(int32_t slot, uint32_t word);

// "1st", "12th", "22nd" ...: the number and its suffix text; a negative number alone.
const char* FE_OrdinalText(int32_t n);
FeElement* SCREEN_FindBackground();

// The pointer is held inside the rectangle and put at its centre.
void FE_ClipMouseToRect(int32_t x, int32_t y, int32_t width, int32_t height);
void FE_ClipMouseToElement(int32_t slot);
void FEELEM_ClipMouseToElement(const FeElement* element);
void FE_UnclipMouse();

void FE_SetPointerShape(const SHAPE* shape);
const SHAPE* FE_GetPointerShape();
void FE_ResetCursorMode();
void FE_SetCursorModeNormal();
void FE_SetCursorMode(int32_t mode);  // 0 draws the pointer, anything else hides it
int32_t FE_GetCursorMode();

// While the game window is switched away: the full-screen exit, or wait for it to come
// back and set the display mode again.
void SCREEN_CheckSurfaceLost();
