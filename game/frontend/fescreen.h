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
