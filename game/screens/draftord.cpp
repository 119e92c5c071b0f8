/*
 * Lines up the clubs for the draft, either one at a time from a club panel or chooser, or by a
 * preset that fills the slots over successive passes. open loads the layout, resets the shared
 * state and may raise a notice. The loop then calls act, which gives each pass to the first of
 * these that applies: the notice, a running fill, the open chooser, or ordinary input. Placing,
 * removing and filling all update one slot table and its placed flags, which the row and chooser
 * drawing read back. A finished order reaches the draft's list through store_order as the screen
 * is left.
 */
#include "game/screens/draftord.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/league/league.h"
#include "game/league/settings.h"
#include "game/screens/draftrules.h"
#include "game/screens/screenloop.h"
#include "game/screens/teamfacts.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"
#include "tolm/cmn/maths.h"

// The slot table and the placed flags are two views of one fact: placed[club] is 1 while some slot
// holds that club. Code that changes one must change the other and then call recount, or the
// arrows and the random picks work from stale data.
DraftOrderState DRAFTORDER_state;

// Club numbers in slot order, so slot 0 gets club 8 and slot 1 gets club 26. Each number from 0 to
// 29 appears once. The season fill copies the entries without checking for duplicates, so an edit
// must keep the list a permutation.
const int32_t DRAFTORDER_Order1998[DRAFTORDER_SLOTS] = {8,  26, 7, 19, 27, 12, 6,  0,  15, 17,
                                                        22, 24, 4, 16, 29, 9,  23, 2,  13, 18,
                                                        1,  10, 3, 20, 28, 21, 5,  11, 14, 25};

namespace {

constexpr int32_t kSoundScroll = 1005, kSoundChange = 1006, kSoundButton = 1007, kSoundRefused = 1008,
                  kSoundPanel = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr int32_t kStateNormal = 0, kStateHighlighted = 2, kStateDisabled = 3;
constexpr int32_t kStadiumTexts = 607;
constexpr int32_t kDraftClubList = 8360;  // in draft mode: the clubs of the draft, ended by 255
constexpr int32_t kNoUserPanelClub = 25;
// Scroll positions of the chooser list, 0 to 14. The position is the club number on the chooser's
// first row.
constexpr int32_t kChooserPositions = 15;

constexpr const char* kNames[] = {
    "OPTIONGROUP",  "RANDOMTXT",    "SEASON98TXT",   "CPUFINISHTXT",  "CLEARLISTTXT", "RANDOM",
    "SEASON98",     "CPUFINISH",    "CLEARLIST",     "HELPTEXT1",     "HELPTEXT1",    "HELPTEXT1",
    "TEAMGROUP",    "LOGOAWAY",     "AWAYNAMEGROUP", "AWAYCITYNAME",  "AWAYTEAMNAME", "SHDCITYNAME",
    "SHDTEAMNAME",  "RANDOM",       "AWAYRIGHT",     "AWAYLEFT",      "RANDOM",       "RANDOM",
    "SCROLLBAR",    "AWAYTEAMOVER", "XBUTTONOV1",    "SCROLLBARAWAY", "FOUNDEDTEXT",  "BESTYEARTEXT",
    "LASTYEARTEXT", "DIVISIONTEXT", "TITLESTEXT",    "PENANTSTEXT",   "STADIUMTEXT",
};
// A name's index here is its slot number. bind copies the names in the same order, so the table
// and the binding must stay in step.
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }
constexpr const char* kButtons[] = {"RANDOMTXT", "SEASON98TXT", "CPUFINISHTXT", "CLEARLISTTXT",
                                    "RANDOM",    "SEASON98",    "CPUFINISH",    "CLEARLIST"};

// One entry longer than the name table, because bind ends the list with a null name.
FeBinding binding[kSlots + 1];
// The five slot rows' elements.
struct Row {
    FeElement *button, *number, *logo, *bar, *teamBar;
};
Row rows[DRAFTORDER_ROWS];
FeElement* chooser[DRAFTORDER_CHOOSER_ROWS];

// Short access to the one shared state; it returns a reference, so assignments through it change
// the global.
DraftOrderState& st() { return DRAFTORDER_state; }
FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
// Row elements are numbered from 1 in the layout, so callers pass the row index plus one: row 0 of
// stem "NUM" is "NUM1".
FeElement* row_element(const char* stem, int32_t n) {
    char name[24];
    std::snprintf(name, sizeof name, "%s%i", stem, n);
    return named(name);
}
// At most one of the three flags is set at a time. While one is, act only steps the fill and takes
// no other input.
bool filling() { return st().randomFill != 0 || st().computerFill != 0 || st().seasonFill != 0; }
bool season_flow() { return SCREEN_runner.flow == FLOW_SEASON; }

// The signed cast matters: a byte of 255 reads as -1, which marks an entry without a user club.
int32_t user_club_count() {
    const uint8_t* season = LEAGUE_GetSeasonRecord();
    int32_t n = 0;
    for (int32_t k = 0; k < DRAFTORDER_SLOTS; ++k)
        n += static_cast<int8_t>(season[SEASON_USER_TEAMS + k]) != -1;
    return n;
}

// Picks the club the panel opens on. In the season flow it is the first valid user club, or club
// 25 if there is none. Otherwise it is the first club of the draft list, or club 0 when that list
// is empty, since its end byte 255 becomes -1 and fails the range test.
int32_t first_panel_club() {
    const uint8_t* season = LEAGUE_GetSeasonRecord();
    if (season_flow()) {
        for (int32_t k = 0; k < DRAFTORDER_SLOTS; ++k) {
            const int32_t club = static_cast<int8_t>(season[SEASON_USER_TEAMS + k]);
            if (club >= 0 && club < DRAFTORDER_SLOTS) return club;
        }
        return kNoUserPanelClub;
    }
    const int32_t club = static_cast<int8_t>(season[kDraftClubList]);
    return club >= 0 && club < DRAFTORDER_SLOTS ? club : 0;
}

void show_panel_club() {
    const int32_t club = st().panelClub;
    FE_SetShapeFrame(slot("LOGOAWAY"), club);
    FE_SetTeamCityAndName(slot("AWAYCITYNAME"), slot("AWAYTEAMNAME"), club);
    FE_SetTeamCityAndName(slot("SHDCITYNAME"), slot("SHDTEAMNAME"), club);
    DRAFTORDER_ShowFacts();
}

void show_panel(bool shown) {
    for (const char* name : {"TEAMGROUP", "LOGOAWAY", "AWAYNAMEGROUP", "AWAYLEFT", "AWAYRIGHT"}) {
        if (shown)
            FE_Show(slot(name));
        else
            FE_Hide(slot(name));
    }
}

int32_t unplaced_count() { return DRAFTORDER_SLOTS - st().placedCount; }

// Summing works as a count only because placed holds nothing but 0 and 1.
void recount() {
    int32_t n = 0;
    for (int32_t club = 0; club < DRAFTORDER_SLOTS; ++club) n += st().placed[club];
    st().placedCount = n;
}

// Keeps a slot among the five rows shown.
void keep_in_view(int32_t s) {
    // Scrolls by the least amount needed. With five rows and slots 0 to 4 shown, slot 7 makes the
    // first row 7 - 5 + 1 = 3, so slots 3 to 7 are shown.
    if (s < st().firstShown) st().firstShown = s;
    if (s >= st().firstShown + DRAFTORDER_ROWS) st().firstShown = s - DRAFTORDER_ROWS + 1;
    FE_SetScrollBar(slot("SCROLLBAR"), DRAFTORDER_SLOTS, st().firstShown);
}

// Hides the club panel along with setting the flag, as no club is left to choose. Removing a club
// undoes both.
void set_complete() {
    st().complete = 1;
    show_panel(false);
}

void empty_all() {
    for (int32_t& s : st().slots) s = DRAFTORDER_EMPTY;
    for (int32_t& p : st().placed) p = 0;
    for (int32_t& u : st().used) u = 0;
    st().placedCount = 0;
    st().complete = 0;
}

// Puts a club into slot s by a fill.
void fill_slot(int32_t s, int32_t club) {
    // Both flag lists are marked because the two random fills draw against different ones: the
    // computer fill against placed, the random order against used. The rows are not redrawn here;
    // DRAFTORDER_Animate does that after each step.
    st().slots[s] = club;
    st().placed[club] = 1;
    st().used[club] = 1;
    st().panelClub = club;
    recount();
    show_panel_club();
    SFX_Command(kSoundChange);
    keep_in_view(s);
}

// Draws again until it hits a club whose flag is 0, so at least one must be free or the loop never
// ends. The fills meet this by calling it only with an empty slot in hand, as each filled slot
// uses up one club.
int32_t random_club(const int32_t* taken) {
    int32_t club = static_cast<int32_t>(RAND_next() % DRAFTORDER_SLOTS);
    while (taken[club] != 0) club = static_cast<int32_t>(RAND_next() % DRAFTORDER_SLOTS);
    return club;
}

// set_complete has to come before the buttons are enabled, because DRAFTORDER_EnableButtons shows
// the club panel again whenever complete is still 0.
void end_fill() {
    st().randomFill = st().computerFill = st().seasonFill = 0;
    set_complete();
    DRAFTORDER_EnableButtons();
}

// On leaving: the order goes to the draft unless the user went back from an unfinished one.
void store_order() {
    int32_t* order = FE_GetDraftOrderList();
    for (int32_t s = 0; s < DRAFTORDER_SLOTS; ++s)
        order[s] = st().slots[s] == DRAFTORDER_EMPTY ? -1 : st().slots[s];
    SETTINGS_Get()->draftState[DRAFT_ORDER_SET] = 1;
}

void open_chooser() {
    SFX_Command(kSoundPanel);
    FeElement* overlay = FE_GetElement(slot("AWAYTEAMOVER"));
    FEELEM_Show(overlay);
    FEELEM_SetInputLayer(overlay);
    FEELEM_ClipMouseToElement(overlay);
    DRAFTORDER_FillChooser();
}

void close_chooser() {
    FE_Hide(slot("AWAYTEAMOVER"));
    FE_ResetInputLayer();
    FE_UnclipMouse();
    SFX_Command(kSoundButton);
}

// There is no separate open flag; the chooser counts as open while its overlay holds the input
// layer. The null test keeps a missing layer from matching a missing overlay element.
bool chooser_open() {
    return FE_GetInputLayer() != nullptr && FE_GetInputLayer() == FE_GetElement(slot("AWAYTEAMOVER"));
}

void chooser_input() {
    if (FE_WasPressed(slot("XBUTTONOV1"))) {
        close_chooser();
        return;
    }
    for (int32_t i = 0; i < DRAFTORDER_CHOOSER_ROWS; ++i) {
        if (FEELEM_WasPressed(chooser[i]) == 0) continue;
        const int32_t club = st().chooserTop + i;
        // DRAFTORDER_PlaceClub makes no checks of its own, so the club must be unplaced and the
        // cursor's slot empty before it is called. Without this test a club could stand in two
        // slots or overwrite another.
        if (club < DRAFTORDER_SLOTS && st().placed[club] == 0 &&
            st().slots[st().cursor] == DRAFTORDER_EMPTY) {
            st().panelClub = club;
            DRAFTORDER_PlaceClub();
            SFX_Command(kSoundButton);
            DRAFTORDER_FillChooser();
        }
        return;
    }
}

void row_clicks() {
    for (int32_t r = 0; r < DRAFTORDER_ROWS; ++r) {
        const int32_t s = st().firstShown + r;
        if (s >= st().slotCount) break;
        const Row& row = rows[r];
        // A filled row answers a press by giving its club back, while an empty one takes the
        // cursor. The loop returns after the first press handled, since the rows have just been
        // redrawn from changed state.
        if (st().slots[s] != DRAFTORDER_EMPTY) {
            if (FEELEM_WasPressed(row.button) || FEELEM_WasPressed(row.teamBar) ||
                FEELEM_WasPressed(row.logo)) {
                DRAFTORDER_RemoveClub(s);
                SFX_Command(kSoundButton);
                return;
            }
        } else if (st().complete == 0 && FEELEM_WasPressed(row.bar)) {
            st().cursor = s;
            SFX_Command(kSoundButton);
            DRAFTORDER_ShowRows();
            return;
        }
    }
}

void panel_input() {
    // The arrows need two unplaced clubs; with one left there is no other club to move to.
    const bool arrowsWork = unplaced_count() >= 2;
    if (FE_WasPressed(slot("AWAYLEFT")) && arrowsWork) {
        DRAFTORDER_PrevClub();
        SFX_Command(kSoundButton);
    } else if (FE_WasPressed(slot("AWAYRIGHT")) && arrowsWork) {
        DRAFTORDER_NextClub();
        SFX_Command(kSoundButton);
    } else if (FE_WasPressed(slot("LOGOAWAY"))) {
        if (st().complete == 0 && st().placed[st().panelClub] == 0 &&
            st().slots[st().cursor] == DRAFTORDER_EMPTY) {
            DRAFTORDER_PlaceClub();
            SFX_Command(kSoundScroll);
        } else {
            SFX_Command(kSoundRefused);
        }
    } else if (FE_WasPressed(slot("AWAYNAMEGROUP")) && st().complete == 0) {
        open_chooser();
    }
}

void preset_buttons() {
    static constexpr struct {
        const char* name;
        int32_t preset;
    } kPresets[] = {{"RANDOM", 1}, {"SEASON98", 0}, {"CPUFINISH", 2}, {"CLEARLIST", 3}};
    // The disabled face doubles as the button's off switch: a press on a button showing it is
    // ignored.
    for (const auto& p : kPresets)
        if (FE_WasPressed(slot(p.name)) && FE_GetButtonFace(slot(p.name)) != kStateDisabled) {
            DRAFTORDER_Preset(p.preset);
            return;
        }
}

// True when the screen ends.
bool leave(uint32_t code) {
    if (code == kCodeForward) {
        // Going forward with gaps does not leave yet. It starts the computer fill and sets
        // leaveAfterFill, and act stores the order and moves on once the last gap is filled.
        if (st().complete == 0 && DRAFTORDER_NextEmptySlot(-1) >= 0) {
            if (DRAFTORDER_Preset(2) != 0) st().leaveAfterFill = 1;
            return false;
        }
        store_order();
        SCREEN_NextInFlow();
        return true;
    }
    if (code == kCodeBack) {
        if (DRAFTORDER_NextEmptySlot(-1) < 0) store_order();
        SCREEN_PrevInFlow();
        return true;
    }
    return false;
}

// The order of the tests sets who owns the input: the notice blocks everything else, then a
// running fill, then the chooser. Only when none of them is active can the user leave, place or
// remove clubs.
bool act(uint32_t code) {
    if (st().notice != 0) {
        if (FEELEM_WasPressedByName(named("OVERLAY2"), "YESBUTT") == 0) return false;
        FE_ResetInputLayer();
        FE_UnclipMouse();
        SCREEN_PrevInFlow();
        return true;
    }
    if (filling()) {
        DRAFTORDER_Animate();
        // DRAFTORDER_Animate may have ended the fill just now, so filling is asked again before
        // the delayed departure is carried out.
        if (!filling() && st().leaveAfterFill != 0) {
            store_order();
            SCREEN_NextInFlow();
            return true;
        }
        return false;
    }
    if (chooser_open()) {
        chooser_input();
        return false;
    }
    if (leave(code)) return true;
    // leave may have just started a computer fill. Stopping here keeps the same pass from also
    // changing slots or starting another preset underneath it.
    if (filling()) return false;
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundPanel);
        APP_OpenWebPage(1);
    }
    panel_input();
    row_clicks();
    preset_buttons();
    return false;
}

void bind() {
    for (int32_t i = 0; i < kSlots; ++i) binding[i] = {kNames[i], nullptr};
    binding[kSlots] = {nullptr, nullptr};
}

void open() {
    bind();
    SCREEN_Load(binding, "zdorder.big", "draftord.fel");
    SCREEN_Start();
    GameSettings* s = SETTINGS_Get();
    // Entering the screen discards an earlier order: both draft flags are cleared and the list is
    // set to -1. The flag for a set order comes back only through store_order.
    s->draftState[DRAFT_ORDER_SET] = s->draftState[DRAFT_DRAFTED] = 0;
    int32_t* order = FE_GetDraftOrderList();
    for (int32_t k = 0; k < DRAFTORDER_SLOTS; ++k) order[k] = -1;
    // The zeroing must precede the lines below, which give the fields that do not start at zero
    // their values. DRAFTORDER_BindRows reads slotCount, so it has to follow as well.
    std::memset(&DRAFTORDER_state, 0, sizeof DRAFTORDER_state);
    st().slotCount = DRAFTORDER_SLOTS;
    st().fillAt = -1;
    empty_all();
    DRAFTORDER_BindRows();
    st().panelClub = first_panel_club();
    show_panel_club();
    // With no user club the screen only offers a notice, whose button leads back to the previous
    // screen.
    if (user_club_count() == 0) {
        st().notice = 1;
        FeElement* notice = named("OVERLAY2");
        FEELEM_Show(notice);
        FEELEM_SetInputLayer(notice);
        FEELEM_ClipMouseToElement(notice);
        FEELEM_SetButtonState(FELAYOUT_FindByName(notice, "YESBUTT"), kStateHighlighted, 0);
        SFX_Command(kSoundButton);
    }
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    FE_SetScrollBar(slot("SCROLLBAR"), DRAFTORDER_SLOTS, 0);
    FE_SetChangeHandler(slot("SCROLLBAR"), DRAFTORDER_Scrolled);
    FE_SetScrollBar(slot("SCROLLBARAWAY"), kChooserPositions, 0);
    FE_SetChangeHandler(slot("SCROLLBARAWAY"), DRAFTORDER_ChooserScrolled);
    DRAFTORDER_ShowRows();
}

}  // namespace

const char* DRAFTORDER_SlotName(int32_t n) { return n >= 0 && n < kSlots ? kNames[n] : nullptr; }

// Tries the clubs after the shown one and wraps past the last. The final step comes back to the
// shown club itself, so a sole unplaced club stays on the panel. If none is free, the order is
// complete.
void DRAFTORDER_NextClub() {
    for (int32_t step = 1; step <= DRAFTORDER_SLOTS; ++step) {
        const int32_t club = (st().panelClub + step) % DRAFTORDER_SLOTS;
        if (st().placed[club] == 0) {
            st().panelClub = club;
            show_panel_club();
            return;
        }
    }
    set_complete();
}

void DRAFTORDER_PrevClub() {
    for (int32_t step = 1; step <= DRAFTORDER_SLOTS; ++step) {
        // Adding the number of clubs keeps the remainder from going negative: from club 0, step 1
        // gives (0 - 1 + 30) % 30 = 29.
        const int32_t club = (st().panelClub - step + DRAFTORDER_SLOTS) % DRAFTORDER_SLOTS;
        if (st().placed[club] == 0) {
            st().panelClub = club;
            show_panel_club();
            return;
        }
    }
    set_complete();
}

void DRAFTORDER_BindRows() {
    for (int32_t r = 0; r < DRAFTORDER_ROWS; ++r) {
        Row& row = rows[r];
        row.button = row_element("TEAMBUTTON", r + 1);
        row.number = row_element("NUM", r + 1);
        row.logo = row_element("LOGO", r + 1);
        row.bar = row_element("BARBUTTON", r + 1);
        row.teamBar = row_element("TEAMBAR", r + 1);
        FEELEM_Hide(row.button);
        FEELEM_Hide(row.teamBar);
        if (r >= st().slotCount) FEELEM_Hide(row.logo);
    }
    FeElement* overlay = named("AWAYTEAMOVER");
    for (int32_t i = 0; i < DRAFTORDER_CHOOSER_ROWS; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "ATEAMNAME%i", i + 1);
        chooser[i] = FELAYOUT_FindByName(overlay, name);
    }
}

void DRAFTORDER_Scrolled(FeElement* bar) {
    const int32_t first = bar->state;
    // Limits the first row so that five slots remain to be shown: 30 - 5 = 25 is the highest.
    st().firstShown = first > DRAFTORDER_SLOTS - DRAFTORDER_ROWS ? DRAFTORDER_SLOTS - DRAFTORDER_ROWS : first;
    DRAFTORDER_ShowRows();
}

void DRAFTORDER_FillChooser() {
    for (int32_t i = 0; i < DRAFTORDER_CHOOSER_ROWS; ++i) {
        const int32_t club = st().chooserTop + i;
        if (club >= DRAFTORDER_SLOTS) {
            FEELEM_Hide(chooser[i]);
            continue;
        }
        char line[64];
        std::snprintf(line, sizeof line, "%s", LANG_FrontEndTexts[LANG_TeamTextId8(club)]);
        FEELEM_SetText(chooser[i], line);
        // Clubs already placed get the disabled face, so the list has to be refilled after each
        // placement.
        FEELEM_ShowButtonFace(chooser[i], st().placed[club] != 0 ? kStateDisabled : kStateNormal);
    }
}

void DRAFTORDER_ChooserScrolled(FeElement* bar) {
    st().chooserTop = bar->state < kChooserPositions ? bar->state : kChooserPositions - 1;
    DRAFTORDER_FillChooser();
}

// Puts the panel's club into the cursor's slot, then moves both on: the cursor to the next empty
// slot and the panel to the next unplaced club. Callers must have checked that the slot is empty
// and the club unplaced.
void DRAFTORDER_PlaceClub() {
    DraftOrderState& s = st();
    s.slots[s.cursor] = s.panelClub;
    s.placed[s.panelClub] = 1;
    // The search wraps round to the cursor's own slot, so that slot must be filled first. A
    // negative result then means the whole order is full.
    const int32_t next = DRAFTORDER_NextEmptySlot(s.cursor);
    recount();
    if (next < 0) {
        set_complete();
    } else {
        s.cursor = next;
        keep_in_view(next);
        DRAFTORDER_NextClub();
    }
    DRAFTORDER_ShowRows();
}

void DRAFTORDER_RemoveClub(int32_t s) {
    if (s < 0 || s >= DRAFTORDER_SLOTS || st().slots[s] == DRAFTORDER_EMPTY) return;
    const int32_t club = st().slots[s];
    st().placed[club] = 0;
    st().slots[s] = DRAFTORDER_EMPTY;
    recount();
    // In a full order the cursor stands on a filled slot, so it moves to the gap just made and the
    // panel returns to the removed club. In an unfinished order the user's cursor and panel club
    // are left alone.
    if (st().complete != 0) {
        st().complete = 0;
        st().cursor = s;
        st().panelClub = club;
        show_panel_club();
        DRAFTORDER_EnableButtons();
    }
    show_panel(true);
    DRAFTORDER_ShowRows();
}

void DRAFTORDER_ShowRows() {
    for (int32_t r = 0; r < DRAFTORDER_ROWS; ++r) {
        const int32_t s = st().firstShown + r;
        const Row& row = rows[r];
        if (s >= st().slotCount) continue;
        char number[16];
        std::snprintf(number, sizeof number, "%i", s + 1);
        FEELEM_SetText(row.number, number);
        const int32_t club = st().slots[s];
        if (club != DRAFTORDER_EMPTY) {
            FEELEM_SetTextId(row.button, LANG_TeamNameTextId(club));
            FEELEM_Show(row.button);
            FEELEM_SetShapeFrame(row.logo, club);
            FEELEM_Show(row.logo);
            FEELEM_Show(row.teamBar);
            FEELEM_Hide(row.bar);
        } else {
            FEELEM_Hide(row.button);
            FEELEM_Hide(row.logo);
            FEELEM_Hide(row.teamBar);
            FEELEM_Show(row.bar);
            // Among the empty rows, the disabled face marks the one under the cursor, where the
            // next club will go.
            FEELEM_ShowButtonFace(row.bar, s == st().cursor ? kStateDisabled : kStateNormal);
        }
    }
}

// Searches from the slot after the given one, wraps, and tests the given slot last. Passing -1
// starts at slot 0, since (-1 + 1 + 30) % 30 = 0. Returns -1 when no slot is empty.
int32_t DRAFTORDER_NextEmptySlot(int32_t after) {
    for (int32_t step = 1; step <= DRAFTORDER_SLOTS; ++step) {
        const int32_t s = (after + step + DRAFTORDER_SLOTS) % DRAFTORDER_SLOTS;
        if (st().slots[s] == DRAFTORDER_EMPTY) return s;
    }
    return -1;
}

// Returns 1 when a fill has been started, which DRAFTORDER_Animate then carries out step by step,
// and 0 when there is nothing to animate. Presets 0 and 1 empty the order first; preset 2 keeps
// the placed clubs and fills only the gaps.
int32_t DRAFTORDER_Preset(int32_t preset) {
    DraftOrderState& s = st();
    switch (preset) {
    case 0:
    case 1:
        empty_all();
        s.seasonFill = preset == 0;
        s.randomFill = preset == 1;
        s.fillAt = -1;
        s.cursor = s.firstShown = 0;
        SFX_Command(kSoundChange);
        DRAFTORDER_DisableButtons();
        DRAFTORDER_ShowRows();
        return 1;
    case 2:
        s.randomFill = s.computerFill = s.seasonFill = 0;
        if (DRAFTORDER_NextEmptySlot(-1) < 0) return 0;
        s.computerFill = 1;
        s.fillAt = -1;
        SFX_Command(kSoundChange);
        DRAFTORDER_DisableButtons();
        return 1;
    default:
        empty_all();
        s.cursor = s.firstShown = 0;
        s.panelClub = 0;
        DRAFTORDER_NextClub();
        show_panel(true);
        FE_ShowButtonFace(slot("CPUFINISH"), kStateNormal);
        FE_ShowButtonFace(slot("CPUFINISHTXT"), kStateNormal);
        SFX_Command(kSoundChange);
        DRAFTORDER_ShowRows();
        return 0;
    }
}

// Fills at most one slot per call, so the clubs appear one after another. The computer fill jumps
// between gaps, while the other two count through the slots from 0, which works because their
// preset emptied the order.
void DRAFTORDER_Animate() {
    DraftOrderState& s = st();
    if (s.computerFill != 0) {
        const int32_t next = DRAFTORDER_NextEmptySlot(s.fillAt);
        // The search wraps, so a result at or before the last filled slot means it has gone past
        // the end.
        if (next < 0 || next <= s.fillAt) {
            end_fill();
        } else {
            s.fillAt = s.cursor = next;
            fill_slot(next, random_club(s.placed));
            if (DRAFTORDER_NextEmptySlot(next) < 0) end_fill();
        }
    } else {
        const int32_t next = ++s.fillAt;
        s.cursor = next;
        fill_slot(next, s.seasonFill != 0 ? DRAFTORDER_Order1998[next] : random_club(s.used));
        if (next == DRAFTORDER_SLOTS - 1) end_fill();
    }
    DRAFTORDER_ShowRows();
}

void DRAFTORDER_ShowFacts() {
    const int32_t club = st().panelClub;
    const SEASONSCR_TeamFactsRecord* facts = SEASONSCR_TeamFacts(club);
    // A club without a record leaves the previous texts standing.
    if (facts == nullptr) return;
    char best[32];
    std::snprintf(best, sizeof best, "%s %s", facts->bestRecord, facts->bestYear);
    FE_SetText(slot("DIVISIONTEXT"), SEASONSCR_DivisionName(club));
    FE_SetText(slot("FOUNDEDTEXT"), facts->founded);
    FE_SetText(slot("BESTYEARTEXT"), best);
    FE_SetText(slot("LASTYEARTEXT"), facts->lastRecord);
    FE_SetText(slot("TITLESTEXT"), facts->titles);
    FE_SetText(slot("PENANTSTEXT"), facts->pennants);
    // Stadium names are consecutive texts in club order, so club 3 uses text 607 + 3 = 610.
    FE_SetTextId(slot("STADIUMTEXT"), kStadiumTexts + club);
}

void DRAFTORDER_DisableButtons() {
    for (const char* name : kButtons) FE_ShowButtonFace(slot(name), kStateDisabled);
}

void DRAFTORDER_EnableButtons() {
    for (const char* name : kButtons) FE_ShowButtonFace(slot(name), kStateNormal);
    // The panel comes back only while the order is unfinished, so complete must be up to date
    // before this is called.
    show_panel(st().complete == 0);
}

int32_t DRAFTORDER_Screen() {
    open();
    SCREENS_RunLoop(act);
    return 0;
}
