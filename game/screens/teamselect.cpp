/*
 * Lets the user browse the clubs, collect the ones to play in a season, and then writes the new
 * season's record. SEASONSCR_TeamSelectScreen opens the layout and hands act to the screen loop,
 * which tries forward and back first and then the controls. The chosen clubs live in one shared
 * state, as an ordered list and as flags, with the flags mirrored in the season record. Two
 * overlays sit on top: the club list, served by the normal frame step, and the ranking panel,
 * which runs inside its own call. Going forward turns the flags into the record's user-team bytes,
 * season words and schedule.
 */
#include "game/screens/teamselect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/feutil.h"
#include "game/frontend/fewidget.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/saveflags.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/screens/screenloop.h"
#include "game/screens/statfmt.h"
#include "game/screens/teamfacts.h"
#include "game/screens/store.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"

namespace {

constexpr int32_t kSoundScroll = 1005, kSoundChange = 1006, kSoundButton = 1007, kSoundCancel = 1008,
                  kSoundWeb = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr int32_t kFaceNormal = 0, kFaceDisabled = 3, kStateHighlighted = 2;
constexpr int32_t kClubs = 30, kBudgetClubs = 30, kCreatedPlayersTeam = 40, kSeasonBudget = 200;
constexpr int32_t kStadiumText = 607;
constexpr int32_t kFirstScheduleDay = 87, kDesignatedHitterByLeague = 2;
constexpr int32_t kClearedBytes = 11612;  // schedule, standings, winners, clubs, flags, calendar
// These flags start right after the 30 user-team bytes, so a write past the end of those would
// spoil them.
constexpr int32_t kChosenFlags = SEASON_USER_TEAMS + 30;

// The position in this list is the element's slot number; open copies it entry by entry into
// binding.
constexpr const char* kNames[] = {
    "OPTIONGROUP",  "STATS",         "STATS",           "LOGOAWAY",     "AWAYNAMEGROUP", "AWAYCITYNAME",
    "AWAYTEAMNAME", "STATS",         "AWAYRIGHT",       "AWAYLEFT",     "FOUNDEDTEXT",   "BESTYEARTEXT",
    "LASTYEARTEXT", "DIVISIONTEXT",  "TITLESTEXT",      "PENANTSTEXT",  "STADIUMTEXT",   "SCROLLBAR",
    "AWAYTEAMOVER", "XBUTTONOV1",    "SCROLLBARAWAY",   "SHDCITYNAME",  "SHDTEAMNAME",   "RANKTEAMNAME",
    "OVERALLRANKL", "POWERRANKL",    "FIELDINGRANKL",   "RUNNINGRANKL", "BATTINGRANKL",  "PITCHINGRANKL",
    "RANKOVERLAY",  "XBUTTONOVRATE", "CHECKBUTTOVRATE", "RANKTEAMLEFT", "RANKTEAMRIGHT", "HELPTEXT1",
};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
// Finds slots by name, so reordering kNames is harmless here. kStatsSlot is a bare index, because
// one name stands at 1, 2 and 7, and has to be kept in step by hand.
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }
constexpr int32_t kStatsSlot = 2;  // the one of the three "STATS" that acts

constexpr uint16_t kLengthWords[4] = {0x0F12, 0x1E23, 0x3C43, 0xA2BB};

FeBinding binding[kSlots + 1];
TeamSelectState state;
// Kept apart from state.ranks, which open compacts to the 30 clubs; the panel's bars are given the
// full 37-team ranks.
TeamRankTable overlayRanks;
int32_t overlayTeam = 0;

uint8_t* rec() { return LEAGUE_GetSeasonRecord(); }

// Row elements are numbered from 1 in the layout, so stem "LOGO" and row 3 give "LOGO3". The
// search covers the whole layout unless a parent is given.
FeElement* row_element(const char* stem, int32_t r, FeElement* within = nullptr) {
    char name[24];
    std::snprintf(name, sizeof name, "%s%d", stem, r);
    return FELAYOUT_FindByName(within != nullptr ? within : FELAYOUT_Root(), name);
}
FeElement* overlay_row(int32_t r) { return row_element("ATEAMNAME", r, FE_GetElement(slot("AWAYTEAMOVER"))); }

// ---- drawing ------------------------------------------------------------------------------

void show_facts(int32_t team) {
    const SEASONSCR_TeamFactsRecord* facts = SEASONSCR_TeamFacts(team);
    if (facts == nullptr) return;
    const SEASONSCR_TeamFactsRecord& f = *facts;
    // Static, so the text stays valid after the return; the next call overwrites it. At most 9 + 1
    // + 9 characters and the zero, 20 bytes, go in.
    static char best[24];
    std::snprintf(best, sizeof best, "%s %s", f.bestRecord, f.bestYear);
    FE_SetTextRef(slot("DIVISIONTEXT"), SEASONSCR_DivisionName(team));
    FE_SetTextRef(slot("FOUNDEDTEXT"), f.founded);
    FE_SetTextRef(slot("BESTYEARTEXT"), best);
    FE_SetTextRef(slot("LASTYEARTEXT"), f.lastRecord);
    FE_SetTextRef(slot("TITLESTEXT"), f.titles);
    FE_SetTextRef(slot("PENANTSTEXT"), f.pennants);
    FE_SetTextId(slot("STADIUMTEXT"), kStadiumText + team);
}

void show_names(int32_t team) {
    FE_SetShapeFrame(slot("LOGOAWAY"), team);
    FE_SetTeamCityAndName(slot("AWAYCITYNAME"), slot("AWAYTEAMNAME"), team);
    FE_SetTeamCityAndName(slot("SHDCITYNAME"), slot("SHDTEAMNAME"), team);
}

void show_team(int32_t team) {
    show_names(team);
    show_facts(team);
}

// Row r shows entry first + r - 1. Rows past the last chosen club are hidden, which relies on
// unused entries holding -1.
void draw_chosen_list() {
    for (int32_t r = 1; r <= SEASONSCR_CHOSEN_ROWS; ++r) {
        const int32_t entry = state.first + r - 1;
        const int32_t team = entry < kClubs ? state.chosen[entry] : -1;
        FeElement* button = row_element("TEAMBUTTON", r);
        FeElement* logo = row_element("LOGO", r);
        FeElement* bar = row_element("TEAMBAR", r);
        if (team < 0) {
            for (FeElement* e : {button, logo, bar}) FEELEM_Hide(e);
            continue;
        }
        FEELEM_SetTextId(button, LANG_TeamTextId8(team));
        FEELEM_SetShapeFrame(logo, team);
        for (FeElement* e : {button, logo, bar}) FEELEM_Show(e);
    }
    const int32_t bar = slot("SCROLLBAR");
    if (state.count > SEASONSCR_CHOSEN_ROWS) {
        FE_Show(bar);
        // With all 30 clubs chosen the range is 25, matching the 0..24 that chosen_list_scrolled
        // accepts.
        FE_SetScrollBar(bar, state.count - 5, state.first);
    } else if (state.first == 0) {
        FE_Hide(bar);
    } else {
        // The list now fits, but it is still scrolled down; the bar stays so that the user can get
        // back to the top entries.
        FE_Show(bar);
        FE_SetScrollBar(bar, state.count, state.first);
    }
}

// Must run again after any change to overlayTop or chosenFlag, since the rows' names and faces are
// set only here.
void fill_overlay() {
    for (int32_t r = 1; r <= SEASONSCR_OVERLAY_ROWS; ++r) {
        const int32_t team = state.overlayTop + r - 1;
        FeElement* row = overlay_row(r);
        FEELEM_SetTextId(row, LANG_TeamTextId8(team));
        FEELEM_ShowButtonFace(row, state.chosenFlag[team] ? kFaceDisabled : kFaceNormal);
    }
}

// ---- the chosen list ----------------------------------------------------------------------

void choose(int32_t team) {
    // Does no checks itself: callers make sure that the club is not yet chosen and that count is
    // below 30, or the list would overflow. The flag goes to the state and the record together.
    state.chosenFlag[team] = 1;
    rec()[kChosenFlags + team] = 1;
    state.chosen[state.count++] = static_cast<int8_t>(team);
    // Scrolls down just far enough to bring the new last entry into the bottom row.
    if (state.count > state.first + SEASONSCR_CHOSEN_ROWS) state.first = state.count - SEASONSCR_CHOSEN_ROWS;
    draw_chosen_list();
    SFX_Command(kSoundButton);
}

// A press on the name button also scrolls the list up by one when it can; a press on the logo does
// so only if the top row would fall past the end. With first 3 and count going from 10 to 9, the
// button gives first 2 and the logo leaves 3.
void remove_entry(int32_t entry, bool byLogo) {
    const int32_t team = state.chosen[entry];
    state.chosenFlag[team] = 0;
    rec()[kChosenFlags + team] = 0;
    // Closes the gap, so the chosen entries stay contiguous and in the order they were picked; the
    // freed last entry becomes -1.
    std::copy(state.chosen + entry + 1, state.chosen + kClubs, state.chosen + entry);
    state.chosen[kClubs - 1] = -1;
    --state.count;
    if (state.first > 0 && (!byLogo || state.count <= state.first)) --state.first;
    draw_chosen_list();
    SFX_Command(kSoundButton);
}

// The club scrolled to the top row also becomes the shown one, unless that entry is empty. A value
// outside 0..24 only redraws.
void chosen_list_scrolled(FeElement*) {
    SFX_Command(kSoundScroll);
    const int32_t value = FE_GetValue(slot("SCROLLBAR"));
    if (value >= 0 && value < 25) {
        state.first = value;
        if (state.chosen[value] >= 0) {
            state.shownTeam = state.chosen[value];
            show_names(state.shownTeam);
        }
    }
    draw_chosen_list();
}

// The overlay has 15 scroll positions, 0..14; other values leave overlayTop as it was.
void team_list_scrolled(FeElement*) {
    SFX_Command(kSoundScroll);
    const int32_t value = FE_GetValue(slot("SCROLLBARAWAY"));
    if (value >= 0 && value < 15) {
        state.overlayTop = value;
        FE_SetScrollBar(slot("SCROLLBARAWAY"), 15, value);
    }
    fill_overlay();
}

// ---- opening ------------------------------------------------------------------------------

// The face state of the element that led here; the main menu's buttons rest at 0.
int32_t arriving_face() {
    // No earlier element, or a negative state, counts as 0.
    const FeElement* e = FE_focus.previousFocus;
    return e != nullptr && e->state > 0 ? e->state : 0;
}

// Starts from an empty selection each time: both the state and the season record's cleared part
// are reset, so earlier choices do not survive a return to this screen.
void open() {
    state = TeamSelectState{};
    std::fill(std::begin(state.chosen), std::end(state.chosen), int8_t{-1});
    // Taken before SCREEN_Load, as it concerns the element of the screen being left.
    const int32_t arriving = arriving_face();
    for (int32_t i = 0; i < kSlots; ++i) binding[i] = {kNames[i], nullptr};
    binding[kSlots] = {nullptr, nullptr};
    SCREEN_Load(binding, "zseateam.big", "seateams.fel");
    SCREEN_Start();
    draw_chosen_list();
    FE_SetChangeHandler(slot("SCROLLBAR"), chosen_list_scrolled);
    FE_Hide(slot("SCROLLBAR"));
    fill_overlay();
    FE_SetChangeHandler(slot("SCROLLBARAWAY"), team_list_scrolled);
    FE_SetScrollBar(slot("SCROLLBARAWAY"), 15, 0);
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    LEAGUE_GetBlock()->tradeLogCount = 0;
    // Ranks all 37 teams, then squeezes the clubs' ranks to 0..29, so that the name rank can be
    // compared with the arriving face below.
    FE_RankTeams(&state.ranks, 1);
    SEASONSCR_CompactRanks(&state.ranks);
    std::memset(rec(), 0, kClearedBytes);
    // If no club has that name rank, shownTeam keeps its initial value.
    for (int32_t team = 0; team < kClubs; ++team)
        if (state.ranks.rank[team][RANK_NAME] == arriving) {
            state.shownTeam = team;
            break;
        }
    show_team(state.shownTeam);
    // Released again by go_back.
    SEASON_LoadScheduleFiles(SCREEN_runner.seasonOption1);
}

// ---- the ranking panel --------------------------------------------------------------------

void show_rating() {
    FE_SetTextId(slot("RANKTEAMNAME"), LANG_TeamNameTextId(overlayTeam));
    FE_SetRatingBars(&overlayRanks.rank[0][0], RANK_ALL_TEAMS, overlayTeam, slot("OVERALLRANKL"),
                     slot("POWERRANKL"), slot("FIELDINGRANKL"), slot("RUNNINGRANKL"), slot("BATTINGRANKL"),
                     slot("PITCHINGRANKL"));
}

// Installed only while the panel is open. Steps through the 30 clubs in a ring: from 0 a step back
// gives (0 - 1 + 30) % 30 = 29.
int32_t rating_frame(void*, uint32_t) {
    for (int32_t direction : {-1, 1}) {
        if (!FE_IsPressedNow(slot(direction < 0 ? "RANKTEAMLEFT" : "RANKTEAMRIGHT"))) continue;
        SFX_Command(kSoundChange);
        overlayTeam = (overlayTeam + direction + kClubs) % kClubs;
        show_rating();
    }
    return 0;
}

// Browses with overlayTeam, a copy, so that cancelling leaves the shown club alone; only result 1
// copies it back. The caller redraws the club afterwards.
void run_rating() {
    overlayTeam = state.shownTeam;
    FE_RankTeams(&overlayRanks, 1);
    show_rating();
    FE_SetOverlayFrameHook(rating_frame, nullptr);
    const int32_t result =
        SCREEN_RunOverlay(slot("RANKOVERLAY"), slot("CHECKBUTTOVRATE"), slot("XBUTTONOVRATE"), -1);
    // The hook must come off here, or rating_frame would stay installed for the next overlay.
    FE_SetOverlayFrameHook(nullptr, nullptr);
    if (result == 1) {
        SFX_Command(kSoundButton);
        state.shownTeam = overlayTeam;
    } else {
        SFX_Command(kSoundCancel);
    }
    FE_ResetInputLayer();
    FE_UnclipMouse();
}

// ---- the club list overlay ----------------------------------------------------------------

void open_team_list() {
    // Input layer and mouse are confined to the list, and pending input is cleared, so the press
    // that opened it is not carried in. close_team_list has to undo both confinements.
    SFX_Command(kSoundWeb);
    FE_Show(slot("AWAYTEAMOVER"));
    FE_SetInputLayer(slot("AWAYTEAMOVER"));
    FE_ClipMouseToElement(slot("AWAYTEAMOVER"));
    FE_ClearInput(&FE_input);
    fill_overlay();
    state.overlayOpen = 1;
}

void close_team_list() {
    FE_Hide(slot("AWAYTEAMOVER"));
    FE_ResetInputLayer();
    FE_UnclipMouse();
    state.overlayOpen = 0;
    SFX_Command(kSoundButton);
}

// A chosen club's row shows the disabled face, which takes no press; the pointer going down on
// it is still answered with a refusal.
bool row_clicked(const FeElement* row, bool wentDown) {
    if (FEELEM_IsPressedNow(row)) return true;
    return wentDown && row != nullptr && row->state == kFaceDisabled && FEELEM_IsVisible(row) &&
           FE_ButtonDownIn(&FE_input, row);
}

// Handles one action a frame, the close button first.
void team_list_controls() {
    if (FE_IsPressedNow(slot("XBUTTONOV1"))) {
        close_team_list();
        return;
    }
    const bool down = FE_ButtonDownIn(&FE_input, FE_GetElement(slot("AWAYTEAMOVER"))) != 0;
    // True only in the frame the pointer goes down, so holding it on a chosen club gives one
    // refusal sound rather than one every frame.
    const bool wentDown = down && !state.pointerDown;
    state.pointerDown = down;
    for (int32_t r = 1; r <= SEASONSCR_OVERLAY_ROWS; ++r) {
        if (!row_clicked(overlay_row(r), wentDown)) continue;
        const int32_t team = state.overlayTop + r - 1;
        // These are the checks that choose relies on.
        if (state.chosenFlag[team] || state.count >= kClubs) {
            SFX_Command(kSoundCancel);
        } else {
            choose(team);
            fill_overlay();
        }
        return;
    }
}

// Uses the same row-to-entry mapping as draw_chosen_list, so a press hits the club that is drawn
// there.
void chosen_list_controls() {
    if (state.count == 0) return;
    for (int32_t r = 1; r <= SEASONSCR_CHOSEN_ROWS; ++r) {
        const int32_t entry = state.first + r - 1;
        if (entry >= kClubs || state.chosen[entry] < 0) continue;
        const bool byButton = FEELEM_IsPressedNow(row_element("TEAMBUTTON", r));
        const bool byLogo = !byButton && FEELEM_IsPressedNow(row_element("LOGO", r));
        if (!byButton && !byLogo) continue;
        remove_entry(entry, byLogo);
        // Stops after one removal, because the later entries have moved and the remaining rows no
        // longer match them.
        return;
    }
}

// ---- each frame ---------------------------------------------------------------------------

bool go_forward() {
    SFX_Command(kSoundButton);
    SEASONSCR_StartSeason();
    // Moves the position before SCREEN_NextInFlow is called, so the step onward starts from behind
    // the skipped screens.
    if (SCREEN_runner.seasonOption7 == 0) SCREEN_runner.position += 2;  // past the draft screens
    SAVE_MarkUnsaved();
    SCREEN_NextInFlow();
    return true;
}

bool go_back() {
    SFX_Command(kSoundWeb);
    SCREEN_PrevInFlow();
    SEASON_FreeScheduleFiles();
    return true;
}

void step_team(int32_t direction) {
    state.shownTeam = (state.shownTeam + direction + kClubs) % kClubs;
    show_team(state.shownTeam);
    SFX_Command(kSoundButton);
}

// The first control that acts; true when the screen ends.
bool controls() {
    if (FE_IsPressedNow(kStatsSlot)) {
        SCREEN_GoTo(SCREEN_TEAMSTATS);
        return true;
    }
    // While the club list is open, the controls below it are not looked at.
    if (state.overlayOpen) {
        team_list_controls();
        return false;
    }
    if (FE_IsPressedNow(slot("AWAYLEFT"))) {
        step_team(-1);
    } else if (FE_IsPressedNow(slot("AWAYRIGHT"))) {
        step_team(1);
    } else if (FE_IsPressedNow(slot("LOGOAWAY"))) {
        // A press on the logo picks the shown club; if it is already chosen, nothing happens.
        if (state.count < kClubs && !state.chosenFlag[state.shownTeam]) choose(state.shownTeam);
    } else if (FE_IsPressedNow(slot("AWAYNAMEGROUP"))) {
        // A press on the club's name opens the list, while holding it opens the ranking panel.
        open_team_list();
    } else if (FE_HeldOn(slot("AWAYNAMEGROUP"))) {
        SFX_Command(kSoundButton);
        run_rating();
        // The panel may have changed the shown club, so logo, names and facts are set again.
        show_team(state.shownTeam);
    } else {
        chosen_list_controls();
    }
    return false;
}

// Returns true to end the screen. Forward and back come before the controls, so they also work
// while the club list is open.
bool act(uint32_t code) {
    if (code == kCodeForward) return go_forward();
    if (code == kCodeBack) return go_back();
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    if (controls()) return true;
    if (FE_MouseOver(slot("AWAYNAMEGROUP"))) {
        FE_SetButtonState(slot("AWAYCITYNAME"), kStateHighlighted, 0);
        FE_SetButtonState(slot("AWAYTEAMNAME"), kStateHighlighted, 0);
    }
    return false;
}

// Calendar word 2: first day, innings, the designated-hitter rule and the play-off series.
uint32_t options_word() {
    // Settings 0..4 become 1, 3, 5, 7 or 9 innings. The day lies below bit 13, innings in bits
    // 13..16, the rule in 17..18 and the series in 19..22. With setting 4 and series 3 the word is
    // 87 + 73728 + 262144 + 1572864 = 1908823.
    const int32_t innings = 2 * std::clamp(SCREEN_runner.seasonInnings, 0, 4) + 1;
    return static_cast<uint32_t>(kFirstScheduleDay) | static_cast<uint32_t>(innings) << 13 |
           static_cast<uint32_t>(kDesignatedHitterByLeague) << 17 |
           (static_cast<uint32_t>(SCREEN_runner.seasonOption2) & 0xF) << 19;
}

}  // namespace

uint16_t SEASONSCR_SeasonLengthWord(int32_t index) {
    return index >= 0 && index < 4 ? kLengthWords[index] : 0;
}

// Closes the gaps that teams 30..36 leave in each column: clubs holding 0, 2 and 5 end with 0, 1
// and 2. Works in place, because a new value is never above the one being scanned and so is not
// met again. Needs distinct ranks in a column, since only the first holder of a value is changed;
// the rows of teams 30..36 stay as they are.
void SEASONSCR_CompactRanks(TeamRankTable* table) {
    for (int32_t column = 0; column < RANK_CATEGORIES; ++column) {
        int32_t missing = 0;
        for (int32_t value = 0; value < 256; ++value) {
            int32_t holder = -1;
            for (int32_t team = 0; team < kClubs && holder < 0; ++team)
                if (table->rank[team][column] == value) holder = team;
            if (holder < 0) {
                ++missing;
                continue;
            }
            table->rank[holder][column] = static_cast<uint8_t>(value - missing);
        }
    }
}

// Hands out the live state, not a copy; the next open resets it.
TeamSelectState* SEASONSCR_TeamSelect() { return &state; }

// Returns the length index after clamping to 0..3. For index 2 the word 0x3C43 is stored as bytes
// 0x43, 0x3C, 0, 0x43, and the current-game word becomes 2 << 4 = 32.
int32_t SEASONSCR_WriteSeasonWords() {
    uint8_t* r = rec();
    const int32_t length = std::clamp(SCREEN_runner.seasonOption1, 0, 3);
    const uint16_t word = SEASONSCR_SeasonLengthWord(length);
    r[SEASON_CALENDAR] = static_cast<uint8_t>(word & 0xFF);
    r[SEASON_CALENDAR + 1] = static_cast<uint8_t>(word >> 8);
    r[SEASON_CALENDAR + 2] = 0;
    r[SEASON_CALENDAR + 3] = static_cast<uint8_t>(word & 0xFF);
    SEASON_SetRecordWord(SEASON_OPTIONS, options_word());
    SEASON_SetRecordWord(SEASON_CURRENT_GAME, static_cast<uint32_t>(length) << 4);
    r[SEASON_WINNERS] = r[SEASON_WINNERS + 1] = 0xFF;
    return length;
}

// User teams are written in club order, not in the order picked: choosing 12 and then 3 stores 3,
// 12 and 0xFF for the rest. They and the season words are in the record before the schedule is
// built.
void SEASONSCR_StartSeason() {
    uint8_t* r = rec();
    int32_t n = 0;
    for (int32_t team = 0; team < kClubs; ++team)
        if (state.chosenFlag[team]) r[SEASON_USER_TEAMS + n++] = static_cast<uint8_t>(team);
    std::fill(r + SEASON_USER_TEAMS + n, r + SEASON_USER_TEAMS + kClubs, uint8_t{0xFF});
    SEASONSCR_WriteSeasonWords();
    SEASON_BuildSchedule();
    if (SETTINGS_Get()->seasonSetup288 != 0) {
        for (int32_t team = 0; team < kBudgetClubs; ++team) TEAM_SetBudget(team, kSeasonBudget);
        TEAM_SetBudget(kCreatedPlayersTeam, kSeasonBudget);
    }
    STORE_ClearSeasonPurchases();
    LEAGUE_ClearUpgrades();
}

const char* SEASONSCR_TeamSelectSlotName(int32_t s) { return s >= 0 && s < kSlots ? kNames[s] : nullptr; }

int32_t SEASONSCR_TeamSelectScreen() {
    open();
    SCREENS_RunLoop(act);
    return 0;
}
