/*
 * Runs the season hub, where the user browses the schedule, simulates or starts games and moves on
 * to the other league screens. Opening loads the layout, settles which day is shown and picks
 * between the day's grid and the panel of a held game. Each frame then reads input and passes it
 * to act, which tries the controls in a fixed order and returns true when the hub ends.
 * SEASONSCR_hub carries the view, the hovered slot and the popup and season-over flags, and the
 * day view and simulation code work on the same state. Two schedule queries, head-to-head wins and
 * user clubs, are also served here.
 */
#include "game/screens/seasonscr.h"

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
#include "game/frontend/fewidget.h"
#include "game/frontend/saveui.h"
#include "game/league/heldgame.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/savefiles.h"
#include "game/league/saveflags.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/screens/screenloop.h"
#include "game/screens/seasonhub.h"
#include "game/screens/store.h"
#include "game/screens/trade.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"

SeasonHubState SEASONSCR_hub{{}, 0, 1, 0, 0, 0, 0, -1};

namespace {

using namespace seasonhub;

// The position of a name is its slot number, and some code uses the numbers directly: 1 to 8 are
// the option buttons, 9 to 16 their texts in the same order, 17 the help text. Inserting or moving
// a name in that part means changing those numbers too.
constexpr const char* kNames[] = {
    "OPTIONGROUP",
    "SIMALL",
    "STANDINGS",
    "ROSTERS",
    "PBLNEWS",
    "SEASONSTORE",
    "LEAGUELEADERS",
    "STATISTICS",
    "SAVELOAD",
    "SIMALLTXT",
    "STANDINGSTXT",
    "ROSTERSTXT",
    "PBLNEWSTXT",
    "SEASONSTORETXT",
    "LEAGUELEADERSTX",
    "STATISTICSTXT",
    "SAVELOADTXT",
    "HELPTEXT1",
    "HELPTEXT1",
    "HELPTEXT1",
    "SEAMONTH",
    "SEADATE",
    "HOMELOGO",
    "AWAYLOGO",
    "PLAYBUTTON",
    "SIMBUTTON",
    "TEAMSCROLLBAR",
    "DATEBUTTONRIGHT",
    "DATEBUTTONLEFT",
    "MONTHBUTTONRGHT",
    "MONTHBUTTONLEFT",
    "PAUSEBUTTON",
    "BACK",
    "FORWARD",
    "GRID",
    "PARTIALGROUP",
    "PGROUND",
    "PGINNING",
    "PGSHINNING",
    "PGHOMESCORE",
    "PGSHHOMESCORE",
    "PGAWAYSCORE",
    "PGSHAWAYSCORE",
    "PGPLAY",
    "PGCLEAR",
    "PGHOMETEAM",
    "PGSHHOMETEAM",
    "PGHOMECITY",
    "PGSHHOMECITY",
    "PGHOMELOGO",
    "PGAWAYTEAM",
    "PGSHAWAYTEAM",
    "PGAWAYCITY",
    "PGSHAWAYCITY",
    "PGAWAYLOGO",
    "OVSAVECHECK",
    "OVSAVECHECKOK",
    "OVSAVECHECKCAN",
    "OVLOADSAVE",
    // the load/save overlay
    SAVEUI_ELEMENT_NAMES,
    "SIMWARNING",
    "YESBUTT",
    "NOBUTT",
    "MONTHTEXTOV",
    "TEAMSLOT1",
    "TEAMSLOT2",
    "TEAMSLOT3",
    "TEAMSLOT4",
    "TEAMSLOT5",
    "TEAMSLOT6",
    "TEAMSLOT7",
};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
// The seven team slots must stay last, starting at SEASONSCR_FIRST_GAME_SLOT, because game_slot
// finds them by adding to that number. A name added above them fails here until the constant is
// raised.
static_assert(kSlots == SEASONSCR_FIRST_GAME_SLOT + SEASONSCR_VISIBLE_SLOTS);

// A repeated name gives its first slot, so HELPTEXT1 is 17. An unknown name gives -1, which stops
// the build just where a constant is required.
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }

constexpr ScreenNavButton kNavigation[] = {
    {"STANDINGS", SCREEN_STANDINGS},   {"CALENDAR", SCREEN_CALENDAR},
    {"LEAGUELEADERS", SCREEN_LEADERS}, {"PBLNEWS", SCREEN_NEWS},
    {"ROSTERS", SCREEN_ROSTERS},       {"TRADE", SCREEN_TRADES},
    {"STATISTICS", SCREEN_TEAMSTATS},  {"CREATEPLAYER", SCREEN_CREATEENTRY},
    {"FREEAGENTS", SCREEN_FREEAGENTS}, {nullptr, 0},
};

// These tabs are reached by name through the layout root, so they have to be switched apart from
// the numbered slots.
constexpr const char* kNamedTabs[] = {"CALENDAR",    "TRADE",    "CREATEPLAYER",    "FREEAGENTS",
                                      "CALENDARTXT", "TRADETXT", "CREATEPLAYERTXT", "FREEAGENTSTXT"};
constexpr int32_t kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;

// The extra entry is the null terminator that open writes after the last name.
FeBinding binding[kSlots + 1];
bool ending = false;
// Set when the hub leaves for the store or reloads after a resume, so the ROSTERS button's face
// isn't reset on the way out.
bool skipRostersFace = false;
// Remembers the state last applied by update_leaders_tab, which then touches the faces only on a
// change.
bool leadersDisabled = false;

SeasonHubState& hub() { return SEASONSCR_hub; }
SeasonDayView& view() { return SEASONSCR_hub.view; }
uint8_t* rec() { return LEAGUE_GetSeasonRecord(); }
bool held() { return SAVE_HasHeldGame(); }
bool budgets_on() { return SETTINGS_Get()->seasonSetup288 != 0; }

void set_faces(std::initializer_list<int32_t> slots, int32_t face) {
    for (int32_t s : slots) FE_ShowButtonFace(s, face);
}
void set_named_faces(int32_t face) {
    for (const char* name : kNamedTabs) FEELEM_ShowButtonFaceByName(FELAYOUT_Root(), name, face);
}

// ---- options --------------------------------------------------------------------------------

void disable_options(bool withBack) {
    for (int32_t s = 1; s <= 16; ++s) FE_ShowButtonFace(s, kFaceDisabled);
    set_named_faces(kFaceDisabled);
    if (withBack) FE_ShowButtonFace(slot("BACK"), kFaceDisabled);
}

bool user_team_in_list() {
    // Entries are unsigned bytes and values above 40 don't count as a team, so a list of nothing
    // but such values gives false.
    for (int32_t k = 0; k < 30; ++k)
        if (rec()[SEASON_USER_TEAMS + k] <= 40) return true;
    return false;
}

void enable_options(bool withBack) {
    // Slots 5 and 13, the store, are left out here because they depend on the budget setting. With
    // budgets off they aren't touched and keep the disabled face that open gave them; with budgets
    // on they also need a user team in the list.
    set_faces({1, 2, 3, 4, 9, 10, 11, 12, 8, 16}, kFaceNormal);
    set_named_faces(kFaceNormal);
    if (budgets_on()) {
        set_faces({slot("SEASONSTORE"), slot("SEASONSTORETXT")}, kFaceDisabled);
        if (user_team_in_list()) set_faces({slot("SEASONSTORE"), slot("SEASONSTORETXT")}, kFaceNormal);
    }
    set_faces({6, 7, 14, 15}, kFaceNormal);
    if (withBack) FE_ShowButtonFace(slot("BACK"), kFaceNormal);
}

// ---- opening --------------------------------------------------------------------------------

void find_held_game_slot() {
    const int32_t home = FE_GetSideTeam(0);
    // The held game is recognised by its home club. If the day has no such game, the hovered slot
    // stays as it was.
    for (int32_t g = 0; g < view().gameCount; ++g)
        if (view().games[g].home == home) {
            hub().hoverSlot = std::min(g, SEASONSCR_VISIBLE_SLOTS - 1);
            return;
        }
}

void set_pair(const char* a, const char* b, const char* text) {
    FE_SetText(slot(a), text);
    FE_SetText(slot(b), text);
}

void show_held_game_panel() {
    // The grid and the held-game panel exclude each other. Without a held game the hovered slot is
    // set to 1 and the panel's texts are left alone.
    if (!held()) {
        FE_Show(slot("GRID"));
        FE_Hide(slot("PARTIALGROUP"));
        hub().hoverSlot = 1;
        return;
    }
    FE_Hide(slot("GRID"));
    FE_Show(slot("PARTIALGROUP"));
    char text[96];
    std::snprintf(text, sizeof text, "%s %s", month_name(view().month),
                  FE_OrdinalText(view().dayOfMonth + 1));
    FE_SetText(slot("PGROUND"), text);
    const int32_t home = FE_GetSideTeam(0), visitor = FE_GetSideTeam(1);
    FE_SetShapeFrame(slot("PGAWAYLOGO"), visitor);
    FE_SetShapeFrame(slot("PGHOMELOGO"), home);
    FE_SetTeamCityAndName(slot("PGAWAYCITY"), slot("PGAWAYTEAM"), visitor);
    FE_SetTeamCityAndName(slot("PGSHAWAYCITY"), slot("PGSHAWAYTEAM"), visitor);
    FE_SetTeamCityAndName(slot("PGHOMECITY"), slot("PGHOMETEAM"), home);
    FE_SetTeamCityAndName(slot("PGSHHOMECITY"), slot("PGSHHOMETEAM"), home);
    // Side 1 is the visitor and side 0 the home club, the same order as for FE_GetSideTeam above.
    std::snprintf(text, sizeof text, "%d", held_runs(1));
    set_pair("PGAWAYSCORE", "PGSHAWAYSCORE", text);
    std::snprintf(text, sizeof text, "%d", held_runs(0));
    set_pair("PGHOMESCORE", "PGSHHOMESCORE", text);
    std::snprintf(text, sizeof text, "%s %s", FE_OrdinalText(held_inning()), front_end_text(kInningWordText));
    set_pair("PGINNING", "PGSHINNING", text);
}

void open_shown_day() {
    const bool over = (SEASON_RecordWord(SEASON_CURRENT_GAME) & kSeasonOverBit) != 0;
    hub().seasonOver = 0;
    int32_t shown = SEASON_GetCurrentDay();
    if (over) {
        hub().seasonOver = 1;
        shown = last_day();
        // The season-over bit is taken out of the record while the hub opens and lives on in
        // hub().seasonOver. The end of open puts it back, so a return between the two would lose
        // it.
        SEASON_SetRecordWord(SEASON_CURRENT_GAME, SEASON_RecordWord(SEASON_CURRENT_GAME) & ~kSeasonOverBit);
    }
    SEASONSCR_BuildDayView(shown);
}

void settle_day_at_entry() {
    // With a held game the day must stay where it is: no settings are changed and no day is
    // skipped or finished.
    if (held()) {
        find_held_game_slot();
        return;
    }
    GameSettings* s = SETTINGS_Get();
    s->errorsOption = 0;
    const int32_t innings = static_cast<int32_t>((SEASON_RecordWord(SEASON_OPTIONS) >> 13) & 0xF);
    // The season's inning count is stored in the settings as a halved step: 9 innings give (9 - 1)
    // / 2 = 4, and 7 give 3.
    s->innings = static_cast<uint8_t>((innings - 1) / 2);
    SEASONSCR_SkipEmptyDays();
    if (!day_complete(view().shownDay)) return;
    // A completed last day has no day after it, so the season is marked over; an earlier completed
    // day is finished normally.
    if (view().shownDay >= last_day()) {
        hub().seasonOver = 1;
        set_faces({slot("SIMALL"), slot("SIMALLTXT")}, kFaceDisabled);
    } else {
        SEASONSCR_FinishDay();
    }
}

void offer_resume() {
    if (SAVE_IsNoResume() || !held()) return;
    // A result of 0 resumes the held game. The hub then goes to itself so that it opens again on
    // the restored state, and ending keeps the frame loop from running even once.
    if (SAVEUI_OpenSeason(slot("OVLOADSAVE")) == 0) {
        SAVE_RestoreHeldReplay();
        SAVE_SetNoResume(true);
        SCREEN_GoTo(SCREEN_SEASONHUB);
        ending = true;
        skipRostersFace = true;
    } else {
        SAVE_MarkSaved();
    }
}

void open() {
    for (int32_t i = 0; i < kSlots; ++i) binding[i] = {kNames[i], nullptr};
    binding[kSlots] = {nullptr, nullptr};
    // The flags are file-level and outlive a visit, so they are cleared before anything below can
    // set them.
    ending = skipRostersFace = false;
    hub().popupOpen = 0;
    hub().simulating = 0;
    hub().lastPressedSlot = -1;
    SCREEN_Load(binding, "zseadays.big", "schedule.fel");
    SCREEN_Start();
    if (!budgets_on()) set_faces({slot("SEASONSTORE"), slot("SEASONSTORETXT")}, kFaceDisabled);
    open_shown_day();
    settle_day_at_entry();
    // The date has to be stored before the held-game panel is filled, since its heading reads
    // month and day from the view.
    SEASONSCR_StoreShownDate();
    show_held_game_panel();
    find_popup();
    SCREEN_SetHelpElements(17, -1, -1);
    if (!held()) SEASONSCR_DrawDay();
    // The faces are about to be set to normal or disabled as a group, so the remembered state
    // starts at false and the first frame applies the leaders rule.
    leadersDisabled = false;
    offer_resume();
    if (held())
        disable_options(false);
    else
        enable_options(false);
    // This must follow enable_options, which turns SIMALL back on. It also restores the bit that
    // open_shown_day cleared.
    if (hub().seasonOver) {
        SEASON_SetRecordWord(SEASON_CURRENT_GAME, SEASON_RecordWord(SEASON_CURRENT_GAME) | kSeasonOverBit);
        FE_ShowButtonFace(slot("FORWARD"), kFaceNormal);
        set_faces({slot("SIMALL"), slot("SIMALLTXT")}, kFaceDisabled);
    } else {
        FE_ShowButtonFace(slot("FORWARD"), kFaceDisabled);
    }
    // Set after offer_resume, which reads this flag; set earlier, it would suppress the offer.
    SAVE_SetNoResume(true);
    draw_logos();
}

// ---- each frame -----------------------------------------------------------------------------

void update_leaders_tab() {
    // The leaders tab is off while the season is on day 0 and the low four bits of the
    // current-game word are zero.
    const bool disable = SEASON_GetCurrentDay() == 0 && (SEASON_RecordWord(SEASON_CURRENT_GAME) & 0xF) == 0;
    if (disable == leadersDisabled) return;
    leadersDisabled = disable;
    set_faces({slot("LEAGUELEADERS"), slot("LEAGUELEADERSTX")}, disable ? kFaceDisabled : kFaceNormal);
}

uint32_t read_input() {
    FeElement* panel = FE_GetElement(slot("PARTIALGROUP"));
    const bool onPanel = panel != nullptr && FE_GetInputLayer() == panel;
    // A held game confines input to its panel, with FORWARD and BACK added as extra roots so the
    // user can still leave. An open popup keeps its own layer. The check runs each frame, so the
    // layer follows when a game is held or cleared.
    if (held() && !onPanel && !hub().popupOpen) {
        FE_SetInputLayer(slot("PARTIALGROUP"));
        FE_AddInputRootByName(slot("FORWARD"));
        FE_AddInputRootByName(slot("BACK"));
    } else if (!held() && onPanel) {
        FE_ResetInputLayer();
    }
    const uint32_t code = FE_ReadInput();
    FE_Navigate(code);
    return code;
}

bool go_forward() {
    SFX_Command(kSoundButton);
    SCREEN_StartFlowAt(FLOW_SEASON, 4);
    SCREEN_GoTo(SCREEN_AWARDS);
    return true;
}

bool go_back() {
    SFX_Command(kSoundButton);
    if (!SAVE_IsSaved()) {
        // Just the result 2 goes on without saving; any other answer returns false and the hub
        // stays open.
        if (SCREEN_RunOverlay(slot("OVSAVECHECK"), slot("OVSAVECHECKCAN"), slot("OVSAVECHECKOK"), -1) != 2)
            return false;
        SAVE_MarkSaved();
    }
    STORE_RevertSeasonPurchases();
    STORE_ClearSeasonPurchases();
    // Both modes are reset before the exhibition flow starts, so the main menu doesn't open with
    // season settings.
    SETTINGS_Get()->statMode = 0;
    SETTINGS_Get()->gameMode = 0;
    SCREEN_StartFlowAt(FLOW_EXHIBITION, 0);
    SCREEN_GoTo(SCREEN_MAINMENU);
    return true;
}

bool confirm_later_day(int32_t text) {
    FE_SetTextId(slot("MONTHTEXTOV"), text);
    return SCREEN_RunOverlay(slot("SIMWARNING"), slot("NOBUTT"), slot("YESBUTT"), -1) == 2;
}

void after_slot_simulation() {
    // After a pause the view is left alone; otherwise the day is decoded again so the new results
    // show.
    if (!stopped()) SEASONSCR_DecodeDay(view().shownDay);
    SAVE_MarkUnsaved();
    enable_options(true);
    // enable_options has just switched SIMALL on, so a finished season has to switch it off again.
    if (hub().seasonOver) set_faces({slot("SIMALL"), slot("SIMALLTXT")}, kFaceDisabled);
}

void simulate_pressed(int32_t g) {
    const int32_t current = SEASON_GetCurrentDay();
    if (view().shownDay == current) {
        disable_options(true);
        SFX_Command(kSoundWeb);
        // The day is closed only when SEASONSCR_SimulateGame returns true.
        if (SEASONSCR_SimulateGame(g)) SEASONSCR_FinishDay();
    } else if (view().shownDay > current) {
        // A game on a later day means playing through the days before it, so the user is asked
        // first. Refusing returns before anything is disabled or marked unsaved.
        if (!confirm_later_day(kTextSimUntil)) return;
        disable_options(true);
        SEASONSCR_SimulateUntil(g);
    } else {
        return;
    }
    after_slot_simulation();
}

bool start_game(int32_t g) {
    // Clearing cpu marks the game in the view as a user's game. The match is set up before the
    // flow moves on, and the true result ends the hub.
    view().games[g].cpu = 0;
    SEASON_SetupScheduledGame(view().shownDay, g, 0);
    SAVE_MarkUnsaved();
    SCREEN_NextInFlow();
    return true;
}

bool play_pressed(int32_t g) {
    const int32_t current = SEASON_GetCurrentDay();
    // On the current day a played game is refused; an unplayed one starts straight away.
    if (view().shownDay == current) return !view().games[g].played && start_game(g);
    if (view().shownDay < current || !confirm_later_day(kTextSimUntil)) return false;
    disable_options(true);
    // The run stops one game short so that the chosen one is left to play: for game 3 the argument
    // is 2. The SIMBUTTON path passes g itself, because there the chosen game is simulated too.
    SEASONSCR_SimulateUntil(g - 1);
    enable_options(true);
    SAVE_MarkUnsaved();
    // If the user paused the run, the chosen game hasn't been reached, so it isn't started.
    if (stopped()) return false;
    SEASONSCR_DecodeDay(view().shownDay);
    return start_game(g);
}

// The slot buttons act on the game under the pointer.
bool slot_buttons() {
    const int32_t v = hub().hoverSlot;
    const int32_t g = view().topRow + v;
    // The hovered slot can outlast a change of day or scroll position, so it is checked against
    // the current game count before its buttons are read.
    if (v < 0 || v >= SEASONSCR_VISIBLE_SLOTS || g >= view().gameCount) return false;
    if (FEELEM_IsPressedNow(game_slot_child(v, "SIMBUTTON"))) {
        hub().lastPressedSlot = v;
        simulate_pressed(g);
        return false;
    }
    if (FEELEM_IsPressedNow(game_slot_child(v, "PLAYBUTTON"))) {
        hub().lastPressedSlot = v;
        return play_pressed(g);
    }
    return false;
}

void simulate_all() {
    SFX_Command(kSoundWeb);
    SAVE_MarkUnsaved();
    disable_options(true);
    const int32_t current = SEASON_GetCurrentDay();
    // The current day, or an earlier one on show, simulates a day at once. A later day needs a
    // confirmation, and SEASON_GAMES_PER_DAY as the limit covers all its games.
    if (view().shownDay <= current) {
        if (SEASONSCR_SimulateDay() == 1) FEELEM_ClearPressed(FE_GetElement(slot("SIMALL")));
        SEASONSCR_BuildDayView(view().shownDay);
    } else if (confirm_later_day(kTextSimDay)) {
        SEASONSCR_SimulateUntil(SEASON_GAMES_PER_DAY);
        SEASONSCR_BuildDayView(view().shownDay);
    }
    SEASONSCR_DrawDay();
    enable_options(true);
    if (hub().seasonOver) set_faces({slot("SIMALL"), slot("SIMALLTXT")}, kFaceDisabled);
}

void close_popup() {
    // The input layer is reset along with the overlay; otherwise input would stay bound to a
    // hidden popup.
    hide_popup();
    FE_ResetInputLayer();
    hub().popupOpen = 0;
}

bool review_offer() {
    close_popup();
    // The review record starts with the marker 99, followed by three words for each side of the
    // offer; words[3] is not passed on.
    const TradeRecord* r = TRADEGEN_Record();
    *TRADE_Review() = {kReviewMarker, r->words[0], r->words[1], r->words[2],
                       r->words[4],   r->words[5], r->words[6]};
    SCREEN_GoTo(SCREEN_TRADES);
    SFX_Command(kSoundButton);
    return true;
}

bool play_held_game() {
    const int32_t g = view().topRow + hub().hoverSlot;
    // The entry is written only when the index lies within the day's 15 games.
    if (g >= 0 && g < SEASON_GAMES_PER_DAY) view().games[g].cpu = 0;
    SEASON_SetupScheduledGame(view().shownDay, hub().hoverSlot, 0);
    SAVE_MarkUnsaved();
    // The flow advances twice, one step further than start_game does, so a held game passes over
    // the next screen in the flow.
    SCREEN_NextInFlow();
    SCREEN_NextInFlow();
    return true;
}

void step_day(int32_t direction) {
    SeasonDayView& v = view();
    // Stepping stops at both ends of the season. It changes the shown day and stored date but
    // never advances the season's current day.
    if (direction < 0 ? v.shownDay <= 0 : v.shownDay >= last_day()) return;
    SFX_Command(kSoundChange);
    int32_t day = v.shownDay + direction;
    while (day_empty(day) && (direction < 0 ? day > 0 : day < last_day())) day += direction;
    SEASONSCR_BuildDayView(day);
    SEASONSCR_StoreShownDate();
    SEASONSCR_DrawDay();
}

void step_month(int32_t direction) {
    SeasonDayView& v = view();
    if (direction < 0 ? (v.month <= 0 || v.shownDay <= 0) : (v.month >= 11 || v.shownDay >= last_day()))
        return;
    SFX_Command(kSoundChange);
    const int32_t month = v.month + direction;
    // The day is cut to the new month's length: from 31 January (index 30) to February gives
    // min(30, 27) = 27, the 28th.
    const int32_t dayOfMonth = std::min(v.dayOfMonth, kMonthLengths[month] - 1);
    // Turns the date into a season day. If the season starts on day 90, index 20 of month 4 is 120
    // + 20 - 90 = 50. The clamp then keeps dates outside the season on its first or last day.
    int32_t day = SEASONSCR_DateToDayOfYear(dayOfMonth, month) - first_day_of_year();
    day = std::clamp(day, 0, last_day());
    while (day_empty(day) && (direction < 0 ? day > 0 : day < last_day())) day += direction;
    SEASONSCR_BuildDayView(day);
    SEASONSCR_StoreShownDate();
    SEASONSCR_DrawDay();
}

void scroll_day() {
    SeasonDayView& v = view();
    int32_t top = FE_GetValue(slot("TEAMSCROLLBAR"));
    if (top + SEASONSCR_VISIBLE_SLOTS > v.gameCount) top = v.gameCount - 6;
    // A short day makes the limit negative, for example 4 - 6 = -2, so the top row is held at 0.
    v.topRow = std::max(top, 0);
    SFX_Command(kSoundScroll);
    // Writing the corrected row back to the bar makes it equal topRow again; otherwise
    // scroll_moved would report a move each frame.
    FE_SetScrollBar(slot("TEAMSCROLLBAR"), v.gameCount - 6, v.topRow);
    SEASONSCR_DrawDay();
}

// A click on the track or a drag of the thumb moves the bar without pressing an arrow.
bool scroll_moved() {
    const int32_t value = FE_GetValue(slot("TEAMSCROLLBAR"));
    return value >= 0 && value != view().topRow;
}

// The first pressed of the screen's other controls; true when the hub ends.
bool other_controls() {
    if (FE_IsPressedNow(slot("TEAMSCROLLBAR")) || scroll_moved())
        scroll_day();
    else if (FE_IsPressedNow(slot("SIMALL")))
        simulate_all();
    else if (hub().popupOpen && FEELEM_IsPressedNow(popup_element(kPopupAccept))) {
        // The popup is closed before the trade runs, which releases the input layer whether or not
        // the trade goes through. The trade is logged only if it was executed.
        close_popup();
        if (TRADEGEN_ExecuteTrade(TRADEGEN_Record())) TRADEGEN_LogTrade(TRADEGEN_Record());
        SFX_Command(kSoundButton);
    } else if (hub().popupOpen && FEELEM_IsPressedNow(popup_element(kPopupDecline))) {
        close_popup();
        SFX_Command(kSoundButton);
    } else if (hub().popupOpen && FEELEM_IsPressedNow(popup_element(kPopupReview))) {
        return review_offer();
    } else if (held() && FE_IsPressedNow(slot("PGPLAY"))) {
        return play_held_game();
    } else if (FE_IsPressedNow(slot("SEASONSTORE"))) {
        SCREEN_GoTo(SCREEN_STORE);
        skipRostersFace = true;
        return true;
    } else if (FE_IsPressedNow(slot("DATEBUTTONLEFT")))
        step_day(-1);
    else if (FE_IsPressedNow(slot("DATEBUTTONRIGHT")))
        step_day(1);
    else if (FE_IsPressedNow(slot("MONTHBUTTONLEFT")))
        step_month(-1);
    else if (FE_IsPressedNow(slot("MONTHBUTTONRGHT")))
        step_month(1);
    return false;
}

bool save_and_clear() {
    if (FE_IsPressedNow(slot("SAVELOAD"))) {
        SFX_Command(kSoundButton);
        // A nonzero result counts as saved, so leaving the hub won't ask again.
        if (SAVEUI_OpenSeason(slot("OVLOADSAVE")) != 0) SAVE_MarkSaved();
    }
    if (held() && FE_IsPressedNow(slot("PGCLEAR"))) {
        SAVE_MarkUnsaved();
        // Clearing drops both the snapshot area and the held game. The hub then opens again from
        // the start, since panel, grid and options were all chosen for a held game.
        SAVE_ZeroSnapshotArea();
        SFX_Command(kSoundButton);
        SAVE_FreeHeldGame();
        FE_ResetInputLayer();
        SCREEN_GoTo(SCREEN_SEASONHUB);
        return true;
    }
    return false;
}

bool act(uint32_t code) {
    update_leaders_tab();
    // Forward works only once the season is over. Back ends the hub only if go_back agrees; a
    // cancelled save check falls through to the other controls.
    if (code == kCodeForward && !hub().popupOpen && hub().seasonOver) return go_forward();
    if (code == kCodeBack && !hub().popupOpen && go_back()) return true;
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    // The pointer's slot is taken before its buttons: a click that lands with the pointer acts
    // on the game under it, not on the one the pointer rested on before.
    if (!held()) SEASONSCR_UpdateSlotHover();
    if (!held() && !hub().popupOpen && slot_buttons()) return true;
    if (!hub().popupOpen && SCREEN_HandleNavButtons(kNavigation)) return true;
    // These come after the slot and navigation buttons, so of several controls pressed in one
    // frame the earlier group wins.
    if (other_controls()) return true;
    return save_and_clear();
}

}  // namespace

// An index outside the table gives null, so callers can probe any number.
const char* SEASONSCR_SlotName(int32_t s) { return s >= 0 && s < kSlots ? kNames[s] : nullptr; }

int32_t SEASONSCR_HubScreen() {
    open();
    while (!ending) {
        const uint32_t code = read_input();
        // The frame below still runs when act returns true, so the last change is processed before
        // the screen finishes.
        ending = act(code);
        SCREEN_Frame();
    }
    if (!skipRostersFace) FE_ShowButtonFace(slot("ROSTERS"), kFaceNormal);
    SCREEN_Finish();
    SCREEN_Unload();
    // The popup pointers refer to elements of the layout just unloaded and must not reach the next
    // visit.
    forget_popup();
    return 0;
}

void SEASONSCR_HeadToHead(int32_t a, int32_t b, int32_t* winsA, int32_t* winsB) {
    *winsA = *winsB = 0;
    const uint8_t* season = LEAGUE_GetSeasonRecord();
    // The last day comes from the calendar bytes and is included in the loop; the cap keeps it
    // inside the schedule.
    const int32_t last = std::min<int32_t>(season[SEASON_CALENDAR + 2], SEASON_MAX_DAYS - 1);
    for (int32_t day = 0; day <= last; ++day)
        for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
            const uint32_t w = SEASON_GameWord(season, day, g);
            // Games fill a day from the front, so the first empty slot ends that day's search.
            if (w & 0x40) break;
            if (!(w & SEASON_GAME_PLAYED)) continue;
            const int32_t home = SEASON_TeamA(w), away = SEASON_TeamB(w);
            const int32_t runsHome = SEASON_RunsA(w), runsAway = SEASON_RunsB(w);
            // Equal runs count for neither club.
            if (runsHome == runsAway) continue;
            const int32_t winner = runsHome > runsAway ? home : away;
            const int32_t loser = runsHome > runsAway ? away : home;
            // Both clubs must match, so games against others are ignored, and home or away makes
            // no difference.
            if (winner == a && loser == b) ++*winsA;
            if (winner == b && loser == a) ++*winsB;
        }
}

int32_t SEASONSCR_IsUserTeam(int32_t team) {
    return SEASON_IsUserTeam(LEAGUE_GetSeasonRecord(), team) ? 1 : 0;
}
