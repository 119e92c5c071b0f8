#pragma once
// The load/save overlay: the main menu's load list of every save and roster file, and the
// save overlays the league screens open for their own kind of save. A screen binds the
// overlay's 32 elements at consecutive slots and passes the first one ("base").
#include <cstdint>

#include "game/frontend/felayout.h"
#include "game/league/savefiles.h"

// Slots of the overlay's elements, as offsets from the base.
enum : int32_t {
    SAVEUI_OVERLAY = 0,
    SAVEUI_ERRORGROUP,
    SAVEUI_ERROROK,
    SAVEUI_ERRORTITLE,
    SAVEUI_ERRORTEXT,
    SAVEUI_ERRORTEXT1,
    SAVEUI_ERRORCAPTION,
    SAVEUI_SAVEGROUP,
    SAVEUI_GAMENAME,
    SAVEUI_FILENAME,
    SAVEUI_LOADGROUP,
    SAVEUI_MODETYPE,
    SAVEUI_MODELEFT,
    SAVEUI_MODERIGHT,
    SAVEUI_LIST,
    SAVEUI_LISTBAR,
    SAVEUI_RENAME,
    SAVEUI_DELETE,
    SAVEUI_SAVE,
    SAVEUI_LOAD,
    SAVEUI_TITLE,
    SAVEUI_CANCEL,
    SAVEUI_RENAMEBAR,
    SAVEUI_DELETEBAR,
    SAVEUI_SAVEBAR,
    SAVEUI_LOADBAR,
    SAVEUI_PROMPTGROUP,
    SAVEUI_PROMPTOK,
    SAVEUI_PROMPTCANCEL,
    SAVEUI_PROMPTCAPTION,
    SAVEUI_PROMPTTEXT,
    SAVEUI_PROMPTTEXT1,
    SAVEUI_ELEMENTS,
    SAVEUI_LOADEDNOTICE = SAVEUI_ELEMENTS,  // the main menu's "OVLOADED"
};

// The names of the overlay's elements from SAVEUI_ERRORGROUP on, in slot order, for the element
// tables of the screens that show the overlay.
#define SAVEUI_ELEMENT_NAMES                                                                          \
    "OVLSERRORGRP", "OVLSERROROK", "OVLSERRORTITLE", "OVLSERRORTEXT", "OVLSERRORTEXT1", "OVLSERROR",  \
        "OVLSSAVEGRP", "OVLSGAMENAME", "OVLSFILENAME", "OVLSLOADGRP", "OVLSMODETYPE", "OVLSMODELEFT", \
        "OVLSMODERIGHT", "OVLSFILELISTDG", "OVLSFILELISTSB", "OVLSRENAME", "OVLSDELETE", "OVLSSAVE",  \
        "OVLSLOAD", "OVLSTITLE", "OVLSCANCEL", "OVLSRENAMEBAR", "OVLSDELETEBAR", "OVLSSAVEBAR",       \
        "OVLSLOADBAR", "OVLSPRMTGRP", "OVLSPRMTOK", "OVLSPRMTCANCEL", "OVLSPRMT", "OVLSPRMTTEXT",     \
        "OVLSPRMTTEXT1"

// One list of a single kind, and the main menu's combined list (every kind's 40 entries).
constexpr int32_t SAVEUI_KINDLIST = SAVE_SLOTS;
constexpr int32_t SAVEUI_COMBINEDLIST = 5 * SAVE_SLOTS;
constexpr int32_t SAVEUI_NAMELENGTH = 30;

// The selection's state for the buttons.
enum : int32_t { SAVEUI_NOSELECTION = 0, SAVEUI_JUSTSELECTED = 1, SAVEUI_BUTTONSENABLED = 2 };

// One opening's record, zeroed by the opener.
struct SAVEUI_State {
    int32_t base;
    int32_t kind;
    int32_t saved;
    int32_t loaded;
    int32_t nameChanged;
    int32_t firstRow;
    int32_t selected;  // -1 none
    int32_t inUse;     // entries up to the last named one
    int32_t selectState;
    int32_t deletable;
    int32_t rows, columns;
    int32_t listMode;  // the main menu's load list
    uint32_t deadline;
    int32_t listSize;
    SaveIndexEntry* contents;
    char lastName[FE_TEXTSLOT];
};

// The main menu's load list; 1 when something was loaded (the screen runner then names the
// screen the loaded kind continues on).
int32_t SAVEUI_OpenMainMenuLoad(int32_t base);
// The save overlays of one kind: 1 when something was saved. The exhibition overlay, which
// only offers to keep a game left unfinished, always answers 0.
int32_t SAVEUI_OpenExhibition(int32_t base);
int32_t SAVEUI_OpenSeason(int32_t base);
int32_t SAVEUI_OpenPlayoffs(int32_t base);
int32_t SAVEUI_OpenContest(int32_t base);
int32_t SAVEUI_OpenRosters(int32_t base);
int32_t SAVEUI_OpenKind6(int32_t base);

void SAVEUI_RunListOverlay(SAVEUI_State* state);
void SAVEUI_RunOverlay(SAVEUI_State* state, int32_t kind);
// The two runs' frame hooks: non-zero closes the overlay.
int32_t SAVEUI_HandleListInput(SAVEUI_State* state, uint32_t code);
int32_t SAVEUI_HandleInput(SAVEUI_State* state, uint32_t code);

void SAVEUI_SetKind(SAVEUI_State* state, int32_t kind);
void SAVEUI_SetListSize(SAVEUI_State* state);
void SAVEUI_ShowElements(SAVEUI_State* state);
void SAVEUI_RefreshList(SAVEUI_State* state);
void SAVEUI_FillGrid(SAVEUI_State* state);
void SAVEUI_UpdateButtons(SAVEUI_State* state);
// The first entry whose name equals `name` exactly; -1 none.
int32_t SAVEUI_FindEntryByName(const SAVEUI_State* state, const char* name);
// The slot a new save of the kind goes to; -1 when every slot holds a file.
int32_t SAVEUI_FindFreeSlot(const SAVEUI_State* state);
// The actions: the save routine's code, or 0 when nothing was tried (no selection, a prompt
// answered no, no free slot).
int32_t SAVEUI_LoadSelected(SAVEUI_State* state);
int32_t SAVEUI_SaveEntry(SAVEUI_State* state);
int32_t SAVEUI_DeleteSelected(SAVEUI_State* state);
int32_t SAVEUI_RenameSelected(SAVEUI_State* state);
// The prompts: true when their OK button was chosen.
bool SAVEUI_AskOverwrite(SAVEUI_State* state);
bool SAVEUI_AskDelete(SAVEUI_State* state);
bool SAVEUI_AskLeave(SAVEUI_State* state);
void SAVEUI_ShowError(SAVEUI_State* state, int32_t code);

// The combined list's short name of a save kind ("BAD" for none of them).
const char* SAVEUI_KindName(int32_t kind);

// The error overlay's texts for a save routine's failure code: the front-end text id of its
// first line, and its second line (a text of the bank, or for -12 the overlay's own words).
struct SAVEUI_ErrorTexts {
    int32_t firstId;
    int32_t secondId;  // -1 when `secondText` is the line
    const char* secondText;
};
SAVEUI_ErrorTexts SAVEUI_ErrorTextsFor(int32_t code);

// The load list shows one kind at a time, stepped through a fixed order; the position is
// kept from one opening to the next.
int32_t SAVEUI_ListKind();
// step -1 or +1, wrapping at both ends; answers the kind now shown.
int32_t SAVEUI_StepListKind(int32_t step);
