/*
 * Runs the overlay in which saves are listed, loaded, written, renamed and deleted, as a load list
 * or as a save dialog for one kind. An opener zeroes a state record, and a run function allocates
 * its entries, prepares the elements and hands control to the screen runner. Each frame a hook
 * reads the buttons and calls an action, which uses the save routines, rereads the index and
 * redraws the grid. Grid and scroll-bar handlers find the record through a file-level pointer that
 * is valid only during the run. The results stay in the record for the opener to read.
 */
#include "game/frontend/saveui.h"

#include <cstdio>
#include <cstring>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/fegrid.h"
#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/league/heldgame.h"
#include "game/league/roster.h"
#include "game/league/saveflags.h"
#include "game/league/season.h"
#include "game/league/setup.h"
#include "game/netplay/netplay.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/inittmr.h"

namespace {

constexpr int32_t kSoundListMove = 1005;
constexpr int32_t kSoundClick = 1007;
constexpr int32_t kSoundCancel = 1008;

constexpr int32_t kListTitle = 299;
constexpr int32_t kSaveTitle = 364;
// Indexed by save kind, not by position in the load list's order.
constexpr int32_t kKindCaptions[SAVE_KINDS] = {699, 700, 504, 1229, 355, 707, 1299};
constexpr int32_t kErrorCaption = 763;
constexpr int32_t kNoFreeSlotCaption = 784, kNoFreeRosterCaption = 785, kNoFreeText = 761, kNoFreeText1 = 762;
constexpr int32_t kOverwriteCaption = 765, kOverwriteText = 759;
constexpr int32_t kDeleteCaption = 764, kDeleteText = 760;
constexpr int32_t kLeaveText = 716, kLeaveText1 = 717;
constexpr int32_t kSecondLine = 772;
constexpr int32_t kNameColumnWidth = 185, kKindColumnWidth = 40;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kShadow = 0xFF000000u;
constexpr int32_t kButtonNormal = 0, kButtonDisabled = 3;
constexpr uint32_t kNoticeSeconds = 2;

// Position to kind: positions 4 and 5 are swapped, so position 4 shows kind 5 and position 5 shows
// kind 4.
constexpr int32_t kListOrder[7] = {0, 1, 2, 3, 5, 4, 6};
// An index into kListOrder, kept within 0..6 by the modulo in SAVEUI_StepListKind.
int32_t listPosition = 0;

// The opening whose grid and scroll-bar handlers run: one overlay is up at a time.
SAVEUI_State* active = nullptr;

int32_t slot(const SAVEUI_State* s, int32_t offset) { return s->base + offset; }
FeElement* element(const SAVEUI_State* s, int32_t offset) { return FE_GetElement(s->base + offset); }
// The load list at the rosters kind also holds the other kinds' saves, so there an entry's own
// kind and number identify the file, not its row.
bool combined(const SAVEUI_State* s) { return s->listMode != 0 && s->kind == SAVE_KIND_ROSTERS; }

// The array reference accepts only a buffer of exactly FE_TEXTSLOT characters, so a shorter one
// does not compile.
void typed_name(const SAVEUI_State* s, char (&out)[FE_TEXTSLOT]) {
    FE_GetText(slot(s, SAVEUI_FILENAME), out, FE_TEXTSLOT);
}

// Sets the text SAVEUI_HandleInput compares the field with. Code that changes the field itself
// must call this too, or the next frame takes the change for typing and sets nameChanged.
void remember_name(SAVEUI_State* s, const char* name) {
    std::snprintf(s->lastName, sizeof s->lastName, "%s", name);
}

// Puts a name into the field; an edit in progress ends first so that its caret does not stay.
void set_name(SAVEUI_State* s, const char* name) {
    FeElement* field = element(s, SAVEUI_FILENAME);
    if (field != nullptr && FE_GetEditedElement() == field) FE_EndTextEdit(0);
    FE_SetText(slot(s, SAVEUI_FILENAME), name);
}

// The load list takes no typed name, so this does nothing there.
void begin_edit(const SAVEUI_State* s) {
    if (!s->listMode) FE_BeginTextEdit(slot(s, SAVEUI_FILENAME));
}

// Buttons are only switched between normal and disabled; a highlighted or pressed face stays.
void set_enabled(const SAVEUI_State* s, int32_t offset, bool on) {
    FeElement* e = element(s, offset);
    if (e == nullptr || !FEELEM_IsButton(e)) return;
    const bool disabled = e->state == kButtonDisabled;
    if (on && disabled) FEELEM_SetButtonState(e, kButtonNormal, 0);
    if (!on && !disabled) FEELEM_SetButtonState(e, kButtonDisabled, 0);
}

void show(const SAVEUI_State* s, int32_t offset, bool on) {
    if (on)
        FE_Show(slot(s, offset));
    else
        FE_Hide(slot(s, offset));
}

int32_t grid_header_rows(const SAVEUI_State* s) {
    const FeElement* grid = element(s, SAVEUI_LIST);
    return grid != nullptr ? grid->headerRows : 0;
}

// A message or prompt inside the overlay; the overlay's own frame hook stays out of it.
int32_t run_inner(const SAVEUI_State* s, int32_t group, int32_t ok, int32_t cancel) {
    void* argument = nullptr;
    const FeOverlayFrameHook hook = FE_GetOverlayFrameHook(&argument);
    FE_SetOverlayFrameHook(nullptr, nullptr);
    // A message has no cancel button and passes -1. SAVEUI_HandleInput checks the input layer
    // itself but SAVEUI_HandleListInput does not, so the list run depends on the hook being out
    // during this call.
    const int32_t result =
        SCREEN_RunOverlay(slot(s, group), slot(s, ok), cancel >= 0 ? slot(s, cancel) : -1, -1);
    FE_SetOverlayFrameHook(hook, argument);
    return result;
}

// The second line is a text id when secondId is 0 or more, otherwise the string in second. A full
// slot list passes ids 761 and 762; a cleared in-game save passes -1 and a literal.
void show_message(const SAVEUI_State* s, int32_t caption, int32_t firstId, int32_t secondId,
                  const char* second) {
    FE_SetTextId(slot(s, SAVEUI_ERRORCAPTION), caption);
    FE_SetTextId(slot(s, SAVEUI_ERRORTITLE), s->listMode ? kListTitle : kSaveTitle);
    FE_SetTextId(slot(s, SAVEUI_ERRORTEXT), firstId);
    if (secondId >= 0)
        FE_SetTextId(slot(s, SAVEUI_ERRORTEXT1), secondId);
    else
        FE_SetTextRef(slot(s, SAVEUI_ERRORTEXT1), second);
    run_inner(s, SAVEUI_ERRORGROUP, SAVEUI_ERROROK, -1);
}

bool ask(const SAVEUI_State* s, int32_t caption, int32_t text, int32_t text1) {
    FE_SetTextId(slot(s, SAVEUI_PROMPTCAPTION), caption);
    FE_SetTextId(slot(s, SAVEUI_PROMPTTEXT), text);
    FE_SetTextId(slot(s, SAVEUI_PROMPTTEXT1), text1);
    // Only 1, the OK button, is a yes; every other result counts as no.
    return run_inner(s, SAVEUI_PROMPTGROUP, SAVEUI_PROMPTOK, SAVEUI_PROMPTCANCEL) == 1;
}

// Moves the first visible row so that entry `index` shows.
void scroll_to(SAVEUI_State* s, int32_t index) {
    if (index < 0) return;
    if (index < s->firstRow) s->firstRow = index;
    // With 10 rows and firstRow 0, index 12 gives 12 - 10 + 1 = 3, so entries 3 to 12 show. The
    // rows count comes from the last SAVEUI_FillGrid, and another call is needed to draw the new
    // position.
    if (s->rows > 0 && index >= s->firstRow + s->rows) s->firstRow = index - s->rows + 1;
}

// The two fields change together: SAVEUI_FillGrid decides deletable, and SAVEUI_UpdateButtons
// enables the buttons, only for a selection that starts from SAVEUI_NOSELECTION.
void clear_selection(SAVEUI_State* s) {
    s->selected = -1;
    s->selectState = SAVEUI_NOSELECTION;
}

void click_row(SAVEUI_State* s, int32_t index) {
    // Blank entries can lie below inUse, which only marks the last named one, so the name is
    // tested as well as the range.
    if (index < 0 || index >= s->inUse || s->contents[index].name[0] == '\0') return;
    SFX_Command(kSoundClick);
    // A click on the selected row takes the selection back and empties the field.
    if (index == s->selected) {
        clear_selection(s);
        s->nameChanged = 0;
        set_name(s, "");
        remember_name(s, "");
    } else {
        // A new selection has its buttons decided afresh (the combined list deletes rosters only).
        clear_selection(s);
        s->selected = index;
        set_name(s, s->contents[index].name);
        remember_name(s, s->contents[index].name);
    }
    SAVEUI_FillGrid(s);
    // set_name ended any edit in progress, so the save dialog's field is opened for typing again.
    begin_edit(s);
}

void grid_clicked(FeElement* grid) {
    SAVEUI_State* s = active;
    int32_t row = -1;
    if (s == nullptr || !FEELEM_CellAtMouse(grid, &row, nullptr)) return;
    // The mouse row counts the header: with one header row, row 4 is shown row 3, and with
    // firstRow 10 that is entry 13. A click on the header gives a negative row and is ignored.
    const int32_t shown = row - grid->headerRows;
    if (shown >= 0) click_row(s, s->firstRow + shown);
}

void bar_moved(FeElement* bar) {
    SAVEUI_State* s = active;
    if (s == nullptr) return;
    // The bar's state is its position, used directly as the first visible entry; SAVEUI_FillGrid
    // limits it and writes it back to the bar.
    s->firstRow = bar->state;
    SFX_Command(kSoundListMove);
    SAVEUI_FillGrid(s);
}

// The hook argument is the state run_overlay registered together with the hook.
int32_t list_hook(void* argument, uint32_t code) {
    return SAVEUI_HandleListInput(static_cast<SAVEUI_State*>(argument), code);
}

int32_t save_hook(void* argument, uint32_t code) {
    return SAVEUI_HandleInput(static_cast<SAVEUI_State*>(argument), code);
}

// Runs the overlay with the caller's frame hook and handlers put back afterwards.
void run_overlay(SAVEUI_State* s, int32_t button, FeOverlayFrameHook hook) {
    void* outerArgument = nullptr;
    const FeOverlayFrameHook outerHook = FE_GetOverlayFrameHook(&outerArgument);
    SAVEUI_State* outer = active;
    active = s;
    FE_SetActivateHandler(slot(s, SAVEUI_LIST), grid_clicked);
    FE_SetChangeHandler(slot(s, SAVEUI_LISTBAR), bar_moved);
    FE_SetOverlayFrameHook(hook, s);
    // The load list names its cancel button, so the runner closes on it. The save dialog passes -1
    // because its hook must first decide whether leaving needs a prompt. The result is not used;
    // the state's loaded and saved fields tell what happened.
    SCREEN_RunOverlay(slot(s, SAVEUI_OVERLAY), button >= 0 ? slot(s, button) : -1, -1, -1);
    FE_SetOverlayFrameHook(outerHook, outerArgument);
    // With no outer opening this is null again, and grid_clicked and bar_moved then return before
    // touching a state that is about to go out of scope.
    active = outer;
}

// The count must cover the largest listSize the run can reach. Zeroed entries have empty names,
// which is what marks them unused. On failure the runs return before anything is shown.
bool allocate_contents(SAVEUI_State* s, int32_t count) {
    s->contents =
        static_cast<SaveIndexEntry*>(MEM_alloc("savecontents", count * int32_t(sizeof(SaveIndexEntry)), 0));
    if (s->contents == nullptr) return false;
    std::memset(s->contents, 0, sizeof(SaveIndexEntry) * size_t(count));
    return true;
}

void free_contents(SAVEUI_State* s) {
    MEM_free(s->contents);
    // The state outlives the run, as its opener still reads it, so the pointer is not left
    // dangling.
    s->contents = nullptr;
}

// The opening's start common to both runs; the overlay shows before the first refill so that
// a failure's message can be answered.
void prepare(SAVEUI_State* s, int32_t kind, int32_t title) {
    clear_selection(s);
    set_name(s, "");
    remember_name(s, "");
    FE_SetTextId(slot(s, SAVEUI_TITLE), title);
    // The order matters: the list size depends on the kind and on listMode, which the caller has
    // already set, and the refill reads as many entries as the list size says.
    SAVEUI_SetKind(s, kind);
    SAVEUI_SetListSize(s);
    SAVEUI_ShowElements(s);
    FE_Show(slot(s, SAVEUI_OVERLAY));
    SAVEUI_RefreshList(s);
}

// "OVLOADED" for two seconds of timer ticks (a frame at least).
void show_loaded_notice(SAVEUI_State* s) {
    const int32_t notice = slot(s, SAVEUI_LOADEDNOTICE);
    if (FE_GetElement(notice) == nullptr) return;
    FE_Show(notice);
    s->deadline = TIMER_ticks() + kNoticeSeconds * TIMERHZ.load();
    // The signed difference stays right when the tick counter wraps: at tick 0xFFFFFFF0 with
    // deadline 0x10 it is -32, so the wait goes on, while a plain comparison would end it at once.
    do SCREEN_Frame();
    while (static_cast<int32_t>(TIMER_ticks() - s->deadline) < 0);
    FE_Hide(notice);
}

// Kinds 0 and 5 continue on the pick-team screen, and straight into the match when it has
// something to resume: the held game of an exhibition save, a loaded replay.
void continue_loaded_kind(int32_t kind) {
    switch (kind) {
    case SAVE_KIND_EXHIBITION:
    case SAVE_KIND_REPLAY: {
        SCREEN_StartFlowAt(FLOW_EXHIBITION, 1);
        const bool resumes =
            kind == SAVE_KIND_REPLAY ? SAVE_GetLoadedReplay() != nullptr : SAVE_HasHeldGame();
        if (resumes) SCREEN_NextInFlow();
        break;
    }
    case SAVE_KIND_SEASON:
        SCREEN_StartFlowAt(FLOW_SEASONRESUMED, 1);
        SCREEN_NextInFlow();
        break;
    case SAVE_KIND_PLAYOFFS:
        // The cast tests the top bit of the flag word: clear gives 0 or more and the playoffs
        // flow, set gives a negative number and the season-end flow.
        if (static_cast<int32_t>(SEASON_RecordWord(SEASON_FLAGS)) >= 0)
            SCREEN_StartFlowAt(FLOW_PLAYOFFS, 1);
        else
            SCREEN_StartFlowAt(FLOW_SEASONEND, 2);
        SCREEN_NextInFlow();
        break;
    case SAVE_KIND_TOURNAMENT:
        SCREEN_StartFlowAt(FLOW_TOURNAMENTRESULTS, 0);
        SCREEN_NextInFlow();
        break;
    case SAVE_KIND_ROSTERS: SCREEN_GoTo(SCREEN_MAINMENU); break;
    // Of the save kinds named here, SAVE_KIND_SELECTION is the one that arrives at this case. A
    // held game moves it one screen further.
    default:
        SCREEN_StartFlowAt(FLOW_EXHIBITION, 0);
        SCREEN_NextInFlow();
        if (SAVE_HasHeldGame()) SCREEN_NextInFlow();
        break;
    }
}

int32_t open_save(int32_t base, int32_t kind) {
    // The runs set only some of the fields, so the zeroing is needed. If the run returns early for
    // a bad kind or lack of memory, saved is still 0.
    SAVEUI_State s{};
    s.base = base;
    SAVEUI_RunOverlay(&s, kind);
    return s.saved;
}

}  // namespace

// ---- openers ------------------------------------------------------------------------------

int32_t SAVEUI_OpenMainMenuLoad(int32_t base) {
    SAVEUI_State s{};
    s.base = base;
    SAVEUI_RunListOverlay(&s);
    if (!s.loaded) return 0;
    // The kind is still the one that was loaded, because a successful load closes the overlay in
    // the same frame, before the list can be stepped again.
    continue_loaded_kind(s.kind);
    return 1;
}

int32_t SAVEUI_OpenExhibition(int32_t base) {
    open_save(base, SAVE_KIND_EXHIBITION);
    return 0;
}

int32_t SAVEUI_OpenSeason(int32_t base) { return open_save(base, SAVE_KIND_SEASON); }
int32_t SAVEUI_OpenPlayoffs(int32_t base) { return open_save(base, SAVE_KIND_PLAYOFFS); }
int32_t SAVEUI_OpenContest(int32_t base) { return open_save(base, SAVE_KIND_TOURNAMENT); }
int32_t SAVEUI_OpenRosters(int32_t base) { return open_save(base, SAVE_KIND_ROSTERS); }
int32_t SAVEUI_OpenKind6(int32_t base) { return open_save(base, SAVE_KIND_SELECTION); }

// ---- the two runs -------------------------------------------------------------------------

void SAVEUI_RunListOverlay(SAVEUI_State* s) {
    // Room for the combined list is taken at once, since stepping to the rosters kind enlarges the
    // list without allocating again.
    if (!allocate_contents(s, SAVEUI_COMBINEDLIST)) return;
    s->listMode = 1;
    FE_SetColumnWidth(slot(s, SAVEUI_LIST), 0, kNameColumnWidth);
    FE_SetColumnWidth(slot(s, SAVEUI_LIST), 1, kKindColumnWidth);
    prepare(s, SAVEUI_ListKind(), kListTitle);
    run_overlay(s, SAVEUI_CANCEL, list_hook);
    // These two calls are made however the list was closed, also after a cancel.
    SAVE_MarkSaved();
    SAVE_SetNoResume(true);
    // Rosters lead back to the main menu, whereas the other kinds start a flow of screens.
    if (s->kind == SAVE_KIND_ROSTERS && s->loaded) show_loaded_notice(s);
    free_contents(s);
}

void SAVEUI_RunOverlay(SAVEUI_State* s, int32_t kind) {
    // The kind is checked first, so a bad one allocates nothing.
    if (kind < 0 || kind >= SAVE_KINDS || !allocate_contents(s, SAVEUI_KINDLIST)) return;
    s->listMode = 0;
    prepare(s, kind, kSaveTitle);
    // The length limit is shared by all text fields, so the former value is kept and put back. The
    // new one is set before the edit begins.
    const int32_t limit = FE_GetTextMaxLength();
    FE_SetTextMaxLength(SAVEUI_NAMELENGTH);
    // Must come after prepare, whose set_name would end the edit.
    begin_edit(s);
    run_overlay(s, -1, save_hook);
    // The overlay can close with the caret still in the field; an edit of some other element is
    // left alone.
    if (FE_GetEditedElement() == element(s, SAVEUI_FILENAME)) FE_EndTextEdit(0);
    FE_SetTextMaxLength(limit);
    free_contents(s);
}

int32_t SAVEUI_HandleListInput(SAVEUI_State* s, uint32_t) {
    const bool left = FE_IsPressedNow(slot(s, SAVEUI_MODELEFT)) != 0;
    if (left || FE_IsPressedNow(slot(s, SAVEUI_MODERIGHT))) {
        SFX_Command(kSoundClick);
        SAVEUI_SetKind(s, SAVEUI_StepListKind(left ? -1 : 1));
        // The selected index belongs to the old kind's list and would point at an unrelated entry
        // in the new one.
        clear_selection(s);
        s->firstRow = 0;
        set_name(s, "");
        remember_name(s, "");
        SAVEUI_SetListSize(s);
        SAVEUI_RefreshList(s);
    } else if (FE_IsPressedNow(slot(s, SAVEUI_DELETE))) {
        SAVEUI_DeleteSelected(s);
    } else if (FE_IsPressedNow(slot(s, SAVEUI_LOAD)) && SAVEUI_LoadSelected(s) == SAVE_OK) {
        return 1;
    }
    SAVEUI_UpdateButtons(s);
    return 0;
}

int32_t SAVEUI_HandleInput(SAVEUI_State* s, uint32_t) {
    // Called ahead of the layer test, so it also runs on frames in which another layer has the
    // input.
    CHAT_Update();
    if (FE_GetInputLayer() != element(s, SAVEUI_OVERLAY)) return 0;
    char name[FE_TEXTSLOT];
    typed_name(s, name);
    // Typing is found by polling: names put in by code are also in lastName, so a difference means
    // the user edited the field.
    if (std::strcmp(name, s->lastName) != 0) {
        s->nameChanged = 1;
        remember_name(s, name);
    }
    if (FE_IsPressedNow(slot(s, SAVEUI_SAVE))) {
        SAVEUI_SaveEntry(s);
    } else if (FE_IsPressedNow(slot(s, SAVEUI_DELETE))) {
        SAVEUI_DeleteSelected(s);
    } else if (FE_IsPressedNow(slot(s, SAVEUI_RENAME))) {
        SAVEUI_RenameSelected(s);
    } else if (FE_IsPressedNow(slot(s, SAVEUI_CANCEL))) {
        // Leaving loses nothing when no name was typed; the unfinished game's offer asks
        // until it has been saved.
        const bool nothingTyped = name[0] == '\0' || !s->nameChanged;
        // A season name typed but not saved brings up the prompt. After a successful save
        // nameChanged is 0, and cancel closes at once.
        const bool leaveNow = s->kind != SAVE_KIND_EXHIBITION ? nothingTyped : s->saved != 0;
        if (leaveNow || SAVEUI_AskLeave(s)) {
            SFX_Command(kSoundCancel);
            return 1;
        }
    }
    SAVEUI_UpdateButtons(s);
    return 0;
}

// ---- list and grid ------------------------------------------------------------------------

void SAVEUI_SetKind(SAVEUI_State* s, int32_t kind) {
    s->kind = kind;
    // An unknown kind is still stored, but the captions keep their former text.
    if (kind < 0 || kind >= SAVE_KINDS) return;
    FE_SetTextId(slot(s, SAVEUI_MODETYPE), kKindCaptions[kind]);
    FE_SetTextId(slot(s, SAVEUI_GAMENAME), kKindCaptions[kind]);
}

void SAVEUI_SetListSize(SAVEUI_State* s) {
    s->listSize = combined(s) ? SAVEUI_COMBINEDLIST : SAVEUI_KINDLIST;
}

void SAVEUI_ShowElements(SAVEUI_State* s) {
    // The list, its bar, the delete button and cancel serve both modes and are not switched here.
    const bool list = s->listMode != 0;
    show(s, SAVEUI_LOADGROUP, list);
    show(s, SAVEUI_SAVEGROUP, !list);
    for (int32_t offset : {SAVEUI_SAVE, SAVEUI_SAVEBAR, SAVEUI_RENAME, SAVEUI_RENAMEBAR})
        show(s, offset, !list);
    for (int32_t offset : {SAVEUI_LOAD, SAVEUI_LOADBAR}) show(s, offset, list);
    show(s, SAVEUI_ERRORGROUP, false);
    show(s, SAVEUI_PROMPTGROUP, false);
}

void SAVEUI_RefreshList(SAVEUI_State* s) {
    int32_t code = SAVE_OK;
    if (s->kind == SAVE_KIND_ROSTERS)
        code = s->listMode ? SAVE_ListAllSaves(s->contents, s->listSize)
                           : SAVE_ReadRosterIndex(s->contents, s->listSize);
    else
        code = SAVE_ReadIndex(s->kind, s->contents, s->listSize);
    // Only blank entries at the end are cut off. With names in entries 0, 1 and 4, inUse is 5 and
    // rows 2 and 3 stay blank, which keeps a single kind's row index equal to its slot number.
    s->inUse = s->listSize;
    while (s->inUse > 0 && s->contents[s->inUse - 1].name[0] == '\0') --s->inUse;
    SAVEUI_FillGrid(s);
    // The grid is filled first, so the message appears over the current list.
    if (code != SAVE_OK) SAVEUI_ShowError(s, code);
}

void SAVEUI_FillGrid(SAVEUI_State* s) {
    const int32_t grid = slot(s, SAVEUI_LIST);
    const int32_t header = grid_header_rows(s);
    s->rows = FE_GetGridRows(grid) - header;
    s->columns = FE_GetGridColumns(grid);
    if (s->rows < 0) s->rows = 0;
    for (int32_t r = 0; r < s->rows; ++r)
        for (int32_t c = 0; c < s->columns; ++c) FE_SetCellText(grid, header + r, c, "");
    FE_ResetGridBackground(grid);
    FE_SetGridTextColour(grid, kWhite, kShadow);

    // After the last entry has gone, the selection moves to the new last one; an empty list gives
    // -1, no selection.
    if (s->selected >= s->inUse) s->selected = s->inUse - 1;
    // With 50 entries and 12 rows, firstRow can be at most 38, and the bar gets 50 - 12 + 1 = 39
    // positions, 0 to 38. A list that fits starts at 0 and gets an empty bar.
    const bool fits = s->inUse <= s->rows;
    if (fits)
        s->firstRow = 0;
    else if (s->firstRow > s->inUse - s->rows)
        s->firstRow = s->inUse - s->rows;
    if (s->firstRow < 0) s->firstRow = 0;

    for (int32_t r = 0; r < s->rows && s->firstRow + r < s->inUse; ++r) {
        const int32_t index = s->firstRow + r;
        const SaveIndexEntry& entry = s->contents[index];
        FE_SetCellText(grid, header + r, 0, entry.name);
        if (index == s->selected) FE_SetRowTextColour(grid, header + r, FE_GetHighlightColour(grid), kShadow);
        if (combined(s) && entry.name[0] != '\0')
            FE_SetCellText(grid, header + r, 1, SAVEUI_KindName(int32_t(entry.kind)));
    }
    if (fits)
        FE_SetScrollBar(slot(s, SAVEUI_LISTBAR), 0, 0);
    else
        FE_SetScrollBar(slot(s, SAVEUI_LISTBAR), s->inUse - s->rows + 1, s->firstRow);

    // The step to SAVEUI_JUSTSELECTED happens once per selection. Later refills leave the state
    // alone, so deletable is not decided again.
    if (s->selected < 0) {
        s->selectState = SAVEUI_NOSELECTION;
    } else if (s->selectState == SAVEUI_NOSELECTION) {
        s->selectState = SAVEUI_JUSTSELECTED;
        s->deletable = !combined(s) || s->contents[s->selected].kind == uint32_t(SAVE_KIND_ROSTERS);
    }
}

// Runs at the end of a hook's frame, after the actions. Save and rename follow the typed name on
// each call, while delete and load are enabled once per selection and disabled whenever nothing is
// selected.
void SAVEUI_UpdateButtons(SAVEUI_State* s) {
    char name[FE_TEXTSLOT];
    typed_name(s, name);
    const bool named = name[0] != '\0';
    set_enabled(s, SAVEUI_SAVE, named);
    const bool renamable =
        named && !s->listMode && s->selected >= 0 &&
        SAVEUI_FindEntryByName(s, name) < 0;  // no entry, the selected one included, has it
    set_enabled(s, SAVEUI_RENAME, renamable);
    if (s->selected < 0) {
        for (int32_t offset : {SAVEUI_DELETE, SAVEUI_RENAME, SAVEUI_LOAD}) set_enabled(s, offset, false);
    } else if (s->selectState == SAVEUI_JUSTSELECTED) {
        set_enabled(s, SAVEUI_DELETE, s->deletable != 0);
        set_enabled(s, SAVEUI_LOAD, true);
        s->selectState = SAVEUI_BUTTONSENABLED;
    }
}

int32_t SAVEUI_FindEntryByName(const SAVEUI_State* s, const char* name) {
    // Blank entries below inUse would match an empty name, so the callers rule that out first. The
    // comparison stops at the size of the entry's name field.
    for (int32_t i = 0; i < s->inUse; ++i)
        if (std::strncmp(s->contents[i].name, name, sizeof s->contents[i].name) == 0) return i;
    return -1;
}

// Asks the save files rather than the list in memory, and takes the lowest slot not in use.
int32_t SAVEUI_FindFreeSlot(const SAVEUI_State* s) {
    for (int32_t i = 0; i < SAVE_SLOTS; ++i) {
        const bool taken =
            s->kind == SAVE_KIND_ROSTERS ? SAVE_RosterSlotValid(i) : SAVE_SlotExists(s->kind, i) == 1;
        if (!taken) return i;
    }
    return -1;
}

// ---- actions ------------------------------------------------------------------------------

int32_t SAVEUI_LoadSelected(SAVEUI_State* s) {
    if (s->selected < 0 || s->selected >= s->inUse) return 0;
    const SaveIndexEntry entry = s->contents[s->selected];
    int32_t code = SAVE_OK;
    // The combined list's row is not a slot number, so the entry's own kind and number choose the
    // file. The other lists pass the row as the slot.
    if (s->kind == SAVE_KIND_ROSTERS) {
        code = SAVE_LoadRosters(int32_t(entry.kind), entry.number);
        if (code == SAVE_OK) SETUP_PrepareMatchTeams(FE_GetSideTeam(0), FE_GetSideTeam(1));
    } else if (s->kind == SAVE_KIND_REPLAY) {
        code = SAVE_LoadReplaySlot(s->selected);
    } else {
        // Released before the load, so that a held game found afterwards by continue_loaded_kind
        // is the one this save brought. It is gone even when the load fails.
        SAVE_FreeHeldGame();
        code = SAVE_LoadSlot(s->kind, s->selected);
        // The league came in even when the game in progress was cleared.
        if (code == SAVE_OK || code == SAVE_BAD_MARKER) SAVE_SetNoResume(true);
    }
    // SAVE_BAD_MARKER counts as a failure here: the message is shown, loaded stays 0 and the list
    // stays open, although the league data was replaced.
    if (code != SAVE_OK) {
        SAVEUI_ShowError(s, code);
        return code;
    }
    s->loaded = 1;
    SAVEUI_RefreshList(s);
    return code;
}

int32_t SAVEUI_SaveEntry(SAVEUI_State* s) {
    char name[FE_TEXTSLOT];
    typed_name(s, name);
    if (name[0] == '\0') return 0;
    // A name already in the list writes to that entry's slot after a yes, and a new name goes to a
    // free slot, so saving does not create a second entry of the same name.
    int32_t target = SAVEUI_FindEntryByName(s, name);
    if (target >= 0 && !SAVEUI_AskOverwrite(s)) return 0;
    if (target < 0) target = SAVEUI_FindFreeSlot(s);
    if (target < 0) {
        show_message(s, s->kind == SAVE_KIND_ROSTERS ? kNoFreeRosterCaption : kNoFreeSlotCaption, kNoFreeText,
                     kNoFreeText1, nullptr);
        return 0;
    }
    int32_t code = SAVE_OK;
    if (s->kind == SAVE_KIND_ROSTERS) {
        code = SAVE_WriteRosterSlot(target, name);
    } else {
        code = SAVE_WriteSlot(s->kind, target, name);
        SAVE_SetNoResume(true);
    }
    if (code != SAVE_OK) {
        SAVEUI_ShowError(s, code);
        return code;
    }
    remember_name(s, name);
    clear_selection(s);
    // The reread list shows where the new entry stands. The scroll needs that index, and the
    // second fill draws the scrolled position. If the entry is not found, the index is -1 and both
    // the scroll and the chart file are skipped.
    SAVEUI_RefreshList(s);
    const int32_t index = SAVEUI_FindEntryByName(s, name);
    scroll_to(s, index);
    SAVEUI_FillGrid(s);
    s->saved = 1;
    s->nameChanged = 0;
    if (index >= 0) SAVE_StoreChartFile(s->kind, s->contents[index].number);
    return code;
}

int32_t SAVEUI_DeleteSelected(SAVEUI_State* s) {
    if (s->selected < 0 || !s->deletable || !SAVEUI_AskDelete(s)) return 0;
    const int32_t code = s->kind == SAVE_KIND_ROSTERS ? SAVE_DeleteRosterSlot(s->selected)
                                                      : SAVE_DeleteSlot(s->kind, s->selected);
    if (code != SAVE_OK) {
        SAVEUI_ShowError(s, code);
        return code;
    }
    if (!s->listMode && FE_GetEditedElement() == element(s, SAVEUI_FILENAME)) FE_EndTextEdit(0);
    SAVEUI_RefreshList(s);
    // The refill may have moved the selection: deleting entry 4 of a list of five leaves 3
    // selected. Scrolling uses that index, so the selection is cleared only afterwards.
    scroll_to(s, s->selected);
    clear_selection(s);
    set_name(s, "");
    remember_name(s, "");
    SAVEUI_FillGrid(s);
    return code;
}

int32_t SAVEUI_RenameSelected(SAVEUI_State* s) {
    if (s->selected < 0) return 0;
    // The slot is checked in the save files again, as the list in memory may be out of date.
    const bool exists = s->kind == SAVE_KIND_ROSTERS ? SAVE_RosterSlotValid(s->selected)
                                                     : SAVE_SlotExists(s->kind, s->selected) == 1;
    if (!exists) return 0;
    char name[FE_TEXTSLOT];
    typed_name(s, name);
    const int32_t code = s->kind == SAVE_KIND_ROSTERS ? SAVE_RenameRosterSlot(s->selected, name)
                                                      : SAVE_RenameSlot(s->kind, s->selected, name);
    if (code != SAVE_OK) {
        SAVEUI_ShowError(s, code);
        return code;
    }
    remember_name(s, name);
    // The selection is kept. The typed name now belongs to an entry, so SAVEUI_UpdateButtons
    // disables rename until the name is changed.
    SAVEUI_RefreshList(s);
    return code;
}

bool SAVEUI_AskOverwrite(SAVEUI_State* s) { return ask(s, kOverwriteCaption, kOverwriteText, kSecondLine); }
bool SAVEUI_AskDelete(SAVEUI_State* s) { return ask(s, kDeleteCaption, kDeleteText, kSecondLine); }
bool SAVEUI_AskLeave(SAVEUI_State* s) { return ask(s, kSaveTitle, kLeaveText, kLeaveText1); }

void SAVEUI_ShowError(SAVEUI_State* s, int32_t code) {
    const SAVEUI_ErrorTexts texts = SAVEUI_ErrorTextsFor(code);
    show_message(s, kErrorCaption, texts.firstId, texts.secondId, texts.secondText);
}

// ---- texts and the kind order -------------------------------------------------------------

const char* SAVEUI_KindName(int32_t kind) {
    static constexpr const char* kNames[5] = {"EXH", "SEA", "PLY", "ZHT", "ROS"};
    // Kinds 5 and 6 have a place in the load order but no short name, so they also give "BAD".
    return kind >= 0 && kind < 5 ? kNames[kind] : "BAD";
}

SAVEUI_ErrorTexts SAVEUI_ErrorTextsFor(int32_t code) {
    switch (code) {
    // The one case with a literal second line; the others use text 772.
    case SAVE_BAD_MARKER: return {723, -1, "Ingame save has been cleared."};
    case SAVE_BAD_VERSION: return {723, 772, nullptr};
    case SAVE_DELETE_FAILED: return {722, 772, nullptr};
    case SAVE_BAD_FILE:
    case SAVE_MISSING:
    case SAVE_READ_FAILED: return {718, 772, nullptr};
    case SAVE_NO_MEMORY: return {721, 772, nullptr};
    case SAVE_DISK_FULL: return {720, 772, nullptr};
    case SAVE_WRITE_FAILED: return {719, 772, nullptr};
    case -2: return {725, 772, nullptr};
    default: return {724, 772, nullptr};
    }
}

int32_t SAVEUI_ListKind() { return kListOrder[listPosition]; }

int32_t SAVEUI_StepListKind(int32_t step) {
    // Adding 6 modulo 7 goes back one without a negative remainder: from position 0 it gives 6.
    // Only the sign of step counts, and 0 moves forward.
    listPosition = (listPosition + (step < 0 ? 6 : 1)) % 7;
    return SAVEUI_ListKind();
}
