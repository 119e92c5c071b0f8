/*
 * Runs the season store screen: it binds the layout's elements to slot numbers, shows one of three
 * sections and handles input frame by frame until forward is pressed. The single `store` object
 * carries the state between the functions, and its section field decides whether `selected` and
 * `first` refer to the team list or the legend list. STORE_Screen calls open() and then hands
 * act() to the screen loop, where presses become section changes, steps and purchases. A purchase
 * checks the budget, asks for confirmation, and only then changes the budget and what was bought.
 */
#include "game/screens/storescr.h"

#include <cstdio>
#include <iterator>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fegrid.h"
#include "game/frontend/feutil.h"
#include "game/frontend/fewidget.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/saveflags.h"
#include "game/screens/draftrules.h"
#include "game/screens/screenloop.h"
#include "game/screens/store.h"
#include "game/screens/tradeview.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"

namespace {

// Adjacent string literals join, so STORE_MARKS("RM") gives "RM1" to "RM16" in a row. show_marks
// relies on the 16 slots being consecutive.
#define STORE_MARKS(p)                                                                                     \
    p "1", p "2", p "3", p "4", p "5", p "6", p "7", p "8", p "9", p "10", p "11", p "12", p "13", p "14", \
        p "15", p "16"

// A name's position here is its slot number, which is used for the bindings and in each FE call.
// Inserting or moving a name renumbers those after it, and the assertions below catch the shifts
// they cover.
constexpr const char* kNames[] = {
    "CLUB500GROUP", "CLUBPURCHASE",    "CLUBCOSTGRID",   "CLUBBAR",       "CLUBGRID",        "PLAYERGROUP",
    "PLAYCOSTGRID", "TEAMBAR",         "RUNUPGRADE",     "RMUPBUT",       STORE_MARKS("RM"), "PITCHUPGRADE",
    "PMUPBUT",      STORE_MARKS("PM"), "BATUPGRADE",     "BMUPBUT",       STORE_MARKS("BM"), "TEAMGRID",
    "STADGROUP",    "STADPURCHASE",    "STADIUMLEFT",    "STADIUMRIGHT",  "STADIUMNAME",     "STADCOSTGRID",
    "STADIUMPHOTO", "TEAMGROUP",       "TEAMLOGO",       "TEAMNAME",      "TEAMNAMESHAD",    "CITYNAME",
    "CITYNAMESHAD", "TEAMRIGHT",       "TEAMLEFT",       "OPTIONSGROUP",  "PLAYERTXT",       "CLUB500TXT",
    "STADIUMTXT",   "PLAYERSKILL",     "CLUB500",        "STADIUM",       "BACKGROUP",       "HELPTEXT1",
    "POINTSGRID",   "FORWARD",         "OVSTAD",         "OVSTADOK",      "OVSTADNO",        "OVSTADNAMETXT",
    "OVCLUB",       "OVCLUBOK",        "OVCLUBNO",       "OVCLUBNAMETXT", "OVPLAY",          "OVPLAYOK",
    "OVSTADNOTXT",  "OVPLAYCHECK",     "OVPLAYCHECKTXT", "OVPLAYCHECKOK", "OVPLAYCHECKNO",
};
#undef STORE_MARKS
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
static_assert(kSlots == 104);
// Turns a name into its position in kNames; being constexpr, it can also fill the tables and
// assertions below.
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }
static_assert(slot("RM1") == 10 && slot("PITCHUPGRADE") == 26 && slot("BM16") == 61);
static_assert(slot("TEAMGRID") == 62 && slot("OVPLAYCHECKNO") == 103);

constexpr int32_t kSoundScroll = 1005, kSoundChange = 1006, kSoundButton = 1007, kSoundWeb = 1014;
constexpr uint32_t kCodeForward = 4096;
constexpr int32_t kFaceDisabled = 3;
constexpr uint32_t kWhite = 0xFFFFFF, kYellow = 0xFFFF00, kShadow = 0x080808;
constexpr int32_t kPositionTexts = 93, kPhotoFrame = 30, kNameWidth = 135;
// In the order of the kinds: running, pitching, batting.
constexpr int32_t kConfirmTexts[STORE_KINDS] = {1340, 1338, 1339};
constexpr int32_t kPlayers = 0, kStadiums = 1, kLegends = 2;
// Indexed by kPlayers, kStadiums and kLegends, so the order must follow those values.
constexpr const char* kGroups[3] = {"PLAYERGROUP", "STADGROUP", "CLUB500GROUP"};

// Slots of one upgrade kind: the area that shows its price under the mouse, its buy button and the
// first of its 16 marks.
struct Kind {
    int32_t area, button, firstMark;
};
constexpr Kind kKinds[STORE_KINDS] = {{slot("RUNUPGRADE"), slot("RMUPBUT"), slot("RM1")},
                                      {slot("PITCHUPGRADE"), slot("PMUPBUT"), slot("PM1")},
                                      {slot("BATUPGRADE"), slot("BMUPBUT"), slot("BM1")}};

struct Store {
    FeBinding binding[kSlots + 1];
    int32_t section;
    // Team numbers the user may spend for. Only the first ownedCount entries count, and ownedIndex
    // picks the one shown and charged.
    int32_t owned[41];
    int32_t ownedCount, ownedIndex;
    int32_t rosterCount;
    // Index of the highlighted entry and of the entry in the top row, shared by both lists.
    // Opening the player or legend section sets them back to 0.
    int32_t selected, first;
    // Maps a position in the legend list to a legend number, since unlocked legends drop out and
    // the positions close up.
    int32_t locked[STORE_LEGENDS];
    int32_t lockedCount;
    int32_t stadium;
    int32_t returnScreen;
};
Store store;

// The team shown and charged, or -1 when the user owns none; callers that touch the budget test
// for that.
int32_t team() { return store.ownedCount > 0 ? store.owned[store.ownedIndex] : -1; }
const char* front_end_text(int32_t id) {
    return id >= 0 && id < LANG_FRONTEND_TEXTS ? LANG_FrontEndTexts[id] : "";
}

// Each price or budget box is a grid with one cell, so the number goes into row 0, column 0.
void set_number(int32_t gridSlot, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    FE_SetCellText(gridSlot, 0, 0, text);
    FE_Invalidate(gridSlot);
}

void set_face(std::initializer_list<const char*> names, int32_t face) {
    for (const char* name : names) FE_SetButtonState(slot(name), face, 0);
}

void show_budget() { set_number(slot("POINTSGRID"), team() >= 0 ? TEAM_GetBudget(team()) : 0); }

void show_team() {
    if (team() < 0) return;
    FE_SetShapeFrame(slot("TEAMLOGO"), team());
    FE_SetTeamCityAndName(slot("CITYNAME"), slot("TEAMNAME"), team());
    FE_SetTeamCityAndName(slot("CITYNAMESHAD"), slot("TEAMNAMESHAD"), team());
    show_budget();
}

// The section is stored before the groups are switched, and just one group ends up visible.
// Filling the section's contents is left to the caller.
void show_section(int32_t section) {
    store.section = section;
    for (int32_t k = 0; k < 3; ++k) k == section ? FE_Show(slot(kGroups[k])) : FE_Hide(slot(kGroups[k]));
}

// ---- the lists ------------------------------------------------------------------------------

void fill_row(int32_t gridSlot, int32_t row, int32_t listTeam, int32_t rosterSlot, bool selected) {
    char name[32] = "", fitted[64] = "";
    TEAM_GetPlayerName(listTeam, rosterSlot, name);
    FE_FitPlayerName(fitted, name, kNameWidth);
    FE_SetCellText(gridSlot, row, 0,
                   front_end_text(kPositionTexts + DRAFT_PlayerPosition(listTeam, rosterSlot)));
    // The name was fitted to kNameWidth first, so a long one stays within its column.
    FE_SetCellText(gridSlot, row, 1, fitted);
    const uint32_t colour = selected ? kYellow : kWhite;
    FE_SetRowTextColour(gridSlot, row, colour, kShadow);
}

// Rows past the end of a list are overwritten, as they may still hold names from a longer list or
// another scroll position.
void fill_blank(int32_t gridSlot, int32_t row) {
    FE_SetCellText(gridSlot, row, 0, "     ");
    FE_SetCellText(gridSlot, row, 1, "     ");
    FE_SetRowTextColour(gridSlot, row, kWhite, kShadow);
}

void show_marks() {
    for (int32_t kind = 0; kind < STORE_KINDS; ++kind) {
        const int32_t level = store.rosterCount > 0 ? STORE_ShownLevel(team(), store.selected, kind) : 0;
        // Sixteen marks stand for levels 0 to 15, so the first one shows even at level 0, and
        // level 3 shows four. An empty roster, or a kind the player can't take, counts as level 0.
        for (int32_t mark = 0; mark < 16; ++mark)
            mark <= level ? FE_Show(kKinds[kind].firstMark + mark) : FE_Hide(kKinds[kind].firstMark + mark);
    }
}

// Redraws all rows and then the marks, because the marks belong to the selected player and go
// stale when the selection moves.
void draw_team_list() {
    for (int32_t row = 0; row < STORE_LIST_ROWS; ++row) {
        const int32_t index = store.first + row;
        if (index < store.rosterCount)
            fill_row(slot("TEAMGRID"), row, team(), index, index == store.selected);
        else
            fill_blank(slot("TEAMGRID"), row);
    }
    FE_Invalidate(slot("TEAMGRID"));
    show_marks();
}

void draw_legend_list() {
    for (int32_t row = 0; row < STORE_LIST_ROWS; ++row) {
        const int32_t index = store.first + row;
        if (index < store.lockedCount)
            fill_row(slot("CLUBGRID"), row, STORE_LEGEND_TEAM, store.locked[index], index == store.selected);
        else
            fill_blank(slot("CLUBGRID"), row);
    }
    FE_Invalidate(slot("CLUBGRID"));
    // With no locked legend left, selected 0 is not below lockedCount 0, and the price table is
    // not read.
    if (store.selected < store.lockedCount)
        set_number(slot("CLUBCOSTGRID"), STORE_LegendPrices[store.locked[store.selected]]);
}

// Common end of scrolling and clicking: moves the selection, shifts the window only as far as
// needed to keep it visible, and redraws the list of the open section.
void select_row(int32_t index) {
    store.selected = index;
    store.first = STORE_FirstShownRow(store.first, index);
    store.section == kLegends ? draw_legend_list() : draw_team_list();
}

void list_scrolled(FeElement* bar) {
    SFX_Command(kSoundScroll);
    // The bar's state is taken as the index of the selected entry, not of the top row.
    select_row(bar->state);
}

void STORE_TeamListScrolled(FeElement* bar) { list_scrolled(bar); }
void STORE_LegendListScrolled(FeElement* bar) { list_scrolled(bar); }

// Starts the current team's list from the top. The roster count is read before drawing, since
// draw_team_list uses it to tell players from blank rows.
void reset_team_list() {
    store.selected = store.first = 0;
    store.rosterCount = TEAM_GetRosterCount(team());
    FE_SetScrollBar(slot("TEAMBAR"), store.rosterCount, 0);
    FE_SetChangeHandler(slot("TEAMBAR"), STORE_TeamListScrolled);
    draw_team_list();
}

// Reads the locked legends afresh, so a legend just bought disappears and the bar gets the shorter
// length.
void reset_legend_list() {
    store.lockedCount = STORE_LockedLegends(store.locked);
    store.selected = store.first = 0;
    FE_SetScrollBar(slot("CLUBBAR"), store.lockedCount, 0);
    FE_SetChangeHandler(slot("CLUBBAR"), STORE_LegendListScrolled);
    draw_legend_list();
}

// Selects the clicked row of a list with count entries. The row on screen is turned into a list
// index by adding the first shown one: row 2 with first 5 is entry 7.
void grid_click(const char* grid, int32_t count) {
    const int32_t row = tradeview::clicked_row(grid);
    if (row < 0) return;
    const int32_t index = store.first + row;
    // Blank rows below the list and the row already selected are ignored, without a sound.
    if (index >= count || index == store.selected) return;
    SFX_Command(kSoundChange);
    // The bar is moved along with the selection, or the two would disagree at the next scroll.
    FE_SetScrollBar(store.section == kLegends ? slot("CLUBBAR") : slot("TEAMBAR"), -1, index);
    select_row(index);
}

// ---- sections ------------------------------------------------------------------------------

void open_players() {
    show_section(kPlayers);
    // Going back to the players also goes back to the first owned team. open_legends and
    // open_stadiums leave the team alone, so their purchases are charged to the team last shown.
    store.ownedIndex = 0;
    show_team();
    // The running price stands here until the mouse passes over one of the upgrade areas.
    set_number(slot("PLAYCOSTGRID"), STORE_UpgradePrices[STORE_RUNNING]);
    reset_team_list();
}

void open_legends() {
    show_section(kLegends);
    reset_legend_list();
}

void show_stadium() {
    const StoreStadium& s = STORE_Stadiums[store.stadium];
    FE_SetShapeFrame(slot("STADIUMPHOTO"), kPhotoFrame + store.stadium);
    FE_SetTextId(slot("STADIUMNAME"), s.nameText);
    // These five text elements are not among the bound names, so they are looked up by name from
    // the layout's root, and one that isn't found is skipped.
    auto set = [](const char* name, const char* text) {
        if (FeElement* e = FELAYOUT_FindByName(FELAYOUT_Root(), name)) FEELEM_SetText(e, text);
    };
    // Room for two texts, the space between them and the terminator.
    char surface[2 * LANG_TEXTSIZE + 2];
    std::snprintf(surface, sizeof surface, "%s %s", front_end_text(s.surfaceText[0]),
                  front_end_text(s.surfaceText[1]));
    set("STADCITYNAME", front_end_text(s.cityText));
    set("CLUBNAME", front_end_text(s.clubText));
    set("BUILTNAME", s.yearBuilt);
    set("SURFACENAME", surface);
    set("CAPACITYNAME", s.capacity);
    set_number(slot("STADCOSTGRID"), static_cast<int32_t>(s.price));
}

void open_stadiums() {
    // Stepping forward from -1 finds the first locked stadium. If there is none, the section on
    // show stays.
    const int32_t first = STORE_StepStadium(-1, 1);
    if (first < 0) return;
    show_section(kStadiums);
    store.stadium = first;
    show_stadium();
}

void step_stadium(int32_t direction) {
    SFX_Command(kSoundChange);
    // With one locked stadium left this gives the same one back, and it is simply shown again.
    const int32_t next = STORE_StepStadium(store.stadium, direction);
    if (next < 0) return;
    store.stadium = next;
    show_stadium();
}

void step_team(int32_t direction) {
    SFX_Command(kSoundChange);
    if (store.ownedCount == 0) return;
    // Adding ownedCount keeps the index in range going left: from 0 of 3 teams, direction -1 gives
    // 2.
    store.ownedIndex = (store.ownedIndex + direction + store.ownedCount) % store.ownedCount;
    show_team();
    // Legends are the same for any team, so that list just returns to its top. In the stadium
    // section the hidden player list is refreshed for the new team.
    if (store.section == kLegends)
        reset_legend_list();
    else
        reset_team_list();
}

// ---- purchases ----------------------------------------------------------------------------

// Points that don't reach: the user is told and nothing changes.
void too_dear() {
    // The text has to be visible before the overlay starts, because SCREEN_RunOverlay returns only
    // with the answer.
    FE_Show(slot("OVSTADNOTXT"));
    SCREEN_RunOverlay(slot("OVPLAY"), slot("OVPLAYOK"), -1, -1);
    SFX_Command(kSoundButton);
}

// The wide parameter holds both the int32_t prices and the stadiums' uint32_t ones. Without a team
// nothing is affordable, which also keeps pay() from being called with team -1.
bool affordable(int64_t price) { return team() >= 0 && TEAM_GetBudget(team()) >= price; }

// Call only after affordable() has agreed, as the subtraction has no check of its own. The season
// is marked unsaved along with the new budget.
void pay(int32_t price) {
    TEAM_SetBudget(team(), TEAM_GetBudget(team()) - price);
    SAVE_MarkUnsaved();
    show_budget();
}

bool confirm(const char* overlay, const char* ok, const char* no) {
    // Only 1 counts as yes; another result leaves the purchase undone.
    const bool yes = SCREEN_RunOverlay(slot(overlay), slot(ok), slot(no), -1) == 1;
    SFX_Command(kSoundButton);
    return yes;
}

// Order matters: fit and level are checked before the price, so a player who can't take the
// upgrade never brings up the message about points. The new byte is worked out early but written
// only after the confirmation.
void buy_upgrade(int32_t kind) {
    if (store.rosterCount <= 0 || !STORE_UpgradeFits(team(), store.selected, kind)) return;
    SFX_Command(kSoundChange);
    const int32_t upgrades = TEAM_GetPlayerUpgrades(team(), store.selected);
    const int32_t raised = STORE_RaiseUpgrade(upgrades, kind);
    // Already at level 15.
    if (raised < 0) return;
    const int32_t price = STORE_UpgradePrices[kind];
    if (!affordable(price)) return too_dear();
    FE_SetTextId(slot("OVPLAYCHECKTXT"), kConfirmTexts[kind]);
    if (!confirm("OVPLAYCHECK", "OVPLAYCHECKOK", "OVPLAYCHECKNO")) return;
    TEAM_SetPlayerUpgrades(team(), store.selected, raised);
    show_marks();
    pay(price);
}

void buy_legend() {
    SFX_Command(kSoundButton);
    if (store.lockedCount == 0 || store.selected >= store.lockedCount) {
        // Pulls the selection back onto the last entry, or 0 for an empty list, and buys nothing
        // in this press.
        store.selected = store.lockedCount > 0 ? store.lockedCount - 1 : 0;
        return;
    }
    const int32_t legend = store.locked[store.selected];
    const int32_t price = STORE_LegendPrices[legend];
    if (!affordable(price)) return too_dear();
    char name[32] = "";
    // A legend's number is also his roster slot in STORE_LEGEND_TEAM.
    TEAM_GetPlayerName(STORE_LEGEND_TEAM, legend, name);
    FE_SetText(slot("OVCLUBNAMETXT"), name);
    if (!confirm("OVCLUB", "OVCLUBOK", "OVCLUBNO")) return;
    pay(price);
    STORE_UnlockLegend(legend);
    // Read again after the unlock. When nothing is left to sell the section's button is disabled
    // and the players are shown instead of an empty list.
    if (STORE_LockedLegends(store.locked) == 0) {
        set_face({"CLUB500", "CLUB500TXT"}, kFaceDisabled);
        open_players();
        return;
    }
    reset_legend_list();
}

void buy_stadium() {
    SFX_Command(kSoundButton);
    const StoreStadium& s = STORE_Stadiums[store.stadium];
    if (!affordable(s.price)) return too_dear();
    FE_SetTextId(slot("OVSTADNAMETXT"), s.nameText);
    if (!confirm("OVSTAD", "OVSTADOK", "OVSTADNO")) return;
    pay(static_cast<int32_t>(s.price));
    STORE_UnlockStadium(store.stadium);
    // The current stadium is tried last, so getting it back means no other is locked; that is
    // treated like -1, and the section closes.
    const int32_t next = STORE_StepStadium(store.stadium, 1);
    if (next < 0 || next == store.stadium) {
        set_face({"STADIUM", "STADIUMTXT"}, kFaceDisabled);
        open_players();
        return;
    }
    store.stadium = next;
    show_stadium();
}

// ---- opening and each frame ----------------------------------------------------------------

void setup_grids() {
    for (const char* grid : {"POINTSGRID", "STADCOSTGRID", "PLAYCOSTGRID", "CLUBCOSTGRID"})
        FE_SetColumnWidth(slot(grid), 0, 114);
    for (const char* grid : {"TEAMGRID", "CLUBGRID"}) {
        FE_SetColumnWidth(slot(grid), 0, 20);
        FE_SetColumnWidth(slot(grid), 1, 170);
    }
    for (const char* grid :
         {"POINTSGRID", "STADCOSTGRID", "PLAYCOSTGRID", "CLUBCOSTGRID", "TEAMGRID", "CLUBGRID"})
        FE_SetGridTextColour(slot(grid), kWhite, kShadow);
}

void open() {
    // Filled in the order of kNames, which makes slot numbers and bindings agree. The extra entry
    // with a null name ends the list.
    for (int32_t i = 0; i < kSlots; ++i) store.binding[i] = {kNames[i], nullptr};
    store.binding[kSlots] = {nullptr, nullptr};
    SCREEN_Load(store.binding, "zseastor.big", "SeaStore.fel");
    SCREEN_Start();
    setup_grids();
    // Must come before open_players, which shows the first owned team and reads its roster.
    store.ownedCount = STORE_OwnedTeams(store.owned);
    store.stadium = 0;
    open_players();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    store.returnScreen = SCREEN_GetLastScreen();
    if (STORE_StepStadium(-1, 1) < 0) set_face({"STADIUM", "STADIUMTXT"}, kFaceDisabled);
    // Only the count is of interest here; lockedCount is set when the legend section opens.
    if (STORE_LockedLegends(store.locked) == 0) set_face({"CLUB500", "CLUB500TXT"}, kFaceDisabled);
    // With one team or none there is nothing to step to.
    if (store.ownedCount <= 1)
        for (const char* arrow : {"TEAMLEFT", "TEAMRIGHT"}) FE_Hide(slot(arrow));
}

// The price box keeps the last price shown when the mouse leaves an area, as nothing is written
// unless it is over one.
void hover_prices() {
    if (store.section != kPlayers) return;
    for (int32_t kind = 0; kind < STORE_KINDS; ++kind)
        if (FE_MouseOver(kKinds[kind].area)) set_number(slot("PLAYCOSTGRID"), STORE_UpgradePrices[kind]);
}

// Handles one frame's input. Returning true ends the screen loop, which happens only for the
// forward code.
bool act(uint32_t code) {
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    if (FE_IsPressedNow(slot("CLUB500"))) {
        SFX_Command(kSoundButton);
        open_legends();
    } else if (FE_IsPressedNow(slot("PLAYERSKILL"))) {
        SFX_Command(kSoundButton);
        open_players();
    } else if (FE_IsPressedNow(slot("STADIUM"))) {
        SFX_Command(kSoundButton);
        open_stadiums();
    }
    hover_prices();
    if (FE_IsPressedNow(slot("STADIUMLEFT"))) step_stadium(-1);
    if (FE_IsPressedNow(slot("STADIUMRIGHT"))) step_stadium(1);
    if (FE_IsPressedNow(slot("TEAMRIGHT"))) step_team(1);
    if (FE_IsPressedNow(slot("TEAMLEFT"))) step_team(-1);
    if (store.section == kPlayers)
        for (int32_t kind = 0; kind < STORE_KINDS; ++kind)
            if (FE_IsPressedNow(kKinds[kind].button)) buy_upgrade(kind);
    // Clicks in the lists are handled before the legend purchase below, so a row picked in the
    // same frame is the one bought.
    if (store.section == kPlayers) grid_click("TEAMGRID", store.rosterCount);
    if (store.section == kLegends) grid_click("CLUBGRID", store.lockedCount);
    if (store.section == kLegends && FE_IsPressedNow(slot("CLUBPURCHASE"))) buy_legend();
    if (store.section == kStadiums && FE_IsPressedNow(slot("STADPURCHASE"))) buy_stadium();
    if (code != kCodeForward) return false;
    SFX_Command(kSoundWeb);
    SCREEN_GoTo(store.returnScreen);
    return true;
}

}  // namespace

// Moves the window by the least that shows the selection: up to it when it lies above, down until
// it is the last row when it lies below.
int32_t STORE_FirstShownRow(int32_t first, int32_t selected) {
    if (selected < first) return selected;
    // With 11 rows, first 0 and selected 11 give 1, so rows 1 to 11 are shown.
    if (selected >= first + STORE_LIST_ROWS) return selected - (STORE_LIST_ROWS - 1);
    return first;
}

const char* STORE_SlotName(int32_t s) { return s >= 0 && s < kSlots ? kNames[s] : nullptr; }

int32_t STORE_Screen() {
    open();
    SCREENS_RunLoop(act);
    // Afterwards team() gives -1 until the screen is opened again.
    store.ownedCount = 0;
    return 0;
}
