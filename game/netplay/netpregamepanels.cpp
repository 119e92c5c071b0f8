// The panels of the network pre-game screen: the teams with their arrows, lists and rating
// overlay, the controller choice, the game length, difficulty and communication spinners and
// the difficulty and communication overlays. The host edits the options and its own team, the
// joiner only its own team; each machine's view of the other side follows the set-up record.
#include <cstdio>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/feutil.h"
#include "game/frontend/fewidget.h"
#include "game/ingame/pad.h"
#include "game/ingame/padnet.h"
#include "game/ingame/padquery.h"
#include "game/league/difficulty.h"
#include "game/league/matchsetup.h"
#include "game/league/reward.h"
#include "game/league/roster.h"
#include "game/netplay/netplay.h"
#include "game/netplay/netpregame.h"
#include "game/netplay/netscreen.h"
#include "game/netplay/online.h"
#include "game/screens/levelspin.h"
#include "game/screens/padchoose.h"
#include "game/screens/teamrank.h"
#include "game/shell/joycfg.h"
#include "game/shell/lang.h"

namespace {

// Each frame, NETPREGAME_Update turns presses on this machine's arrows, name group and controls
// into writes to the shared set-up record, then redraws what depends on that record. The static
// panels object holds the screen's state and is rebuilt by NETPREGAME_OpenPanels, which has to run
// before the first update because the updates call function pointers stored there. The host is the
// home side and the other machine the away side, so most helpers choose element names through
// host() or own_side(). Overlays run modally inside the update, and their frame hooks keep the
// set-up exchange served until they close.
constexpr int32_t kSoundSpinner = 1005, kSoundController = 1006, kSoundOpen = 1007, kSoundCancel = 1008;
// kLobbyTeams and kNamedTeams are both 30 but serve different rules: the first limits the lists in
// a lobby match, the second decides which text lookup a team uses.
constexpr int32_t kTeams = 37, kLobbyTeams = 30, kFirstSpecialTeam = 32, kNamedTeams = 30;
constexpr int32_t kListRows = 10;
constexpr int32_t kStateHighlighted = 2, kFaceDisabled = 3, kFaceNormal = 0;
// The first three of the four controller slots have a side entry in the set-up. A side entry of 2
// means no side, next to 0 for home and 1 for away.
constexpr int32_t kPadSlots = 4, kSideSlots = 3, kNoSide = 2;
constexpr int32_t kMouseDevice = 4, kMouselessView = 3;
constexpr int32_t kHome = 0, kAway = 1;
constexpr int32_t kCommOptions = 3;
constexpr uint32_t kCommHighBits = 1u << 1 | 1u << 2, kCommClearedBits = 1u << 0 | 1u << 3 | 1u << 4;
constexpr uint32_t kCommLowClearedBit = 1u << 4;

// A spinner kept in step with a value of the set-up record: the host's arrows write it, and a
// change that arrives (or an overlay's OK) is shown.
struct BoundSpinner {
    FeSpinner spinner;
    // The value last seen in both places. Comparing the spinner and the record against it tells
    // which of the two has moved.
    int32_t shown;
    int32_t (*get)();
    void (*set)(int32_t);
};

// State for one opening of the screen. Rating choices stay here until the overlay is accepted,
// while the teams, options and side assignments themselves live in the set-up record.
struct Panels {
    BoundSpinner length, level, comm;
    FeSpinner* difficulty;  // the difficulty overlay's level and fields (12, the screen's)
    int32_t pads[kPadSlots];
    int32_t padCount;
    int32_t controller;  // index into pads
    int32_t rating[2];   // the rating overlay's teams, home and away
    int32_t listTop[2];  // the first team each list shows
    uint32_t commWord;   // the difficulty word the communication option started from
    int32_t commLevel;
    TeamRankTable ranks;
};
Panels panels;

// Yields -1 for a name that is not in the screen's binding table.
int32_t slot(const char* name) { return NETPREGAME_Slot(name); }
bool host() { return PAD_IsNetHost() != 0; }
int32_t own_side() { return host() ? kHome : kAway; }
int32_t side_team(int32_t side) { return side == kHome ? SETUP_GetHostTeam() : SETUP_GetClientTeam(); }
// The range test comes first, so the availability lookup only sees teams 32 to 36. Teams 0 to 31
// can always be chosen.
bool selectable(int32_t team) {
    return team >= 0 && team < kTeams && (team < kFirstSpecialTeam || REWARD_IsTeamAvailable(team));
}

// An overlay run modally while the set-up exchange goes on; `frame` answers non-zero to close.
int32_t run_overlay(const char* overlay, const char* ok, const char* cancel, FeOverlayFrameHook frame) {
    // A null button name is passed on as -1, as the team list does because it has no OK button.
    return NETSCREEN_RunOverlay(slot(overlay), ok ? slot(ok) : -1, cancel ? slot(cancel) : -1, frame);
}

// ---- spinners bound to the set-up ---------------------------------------------------------

void show_shadow(const char* shadow, const FeSpinner& s) {
    // The text index counts from the spinner's minimum: with a minimum of 3, a value of 5 picks
    // text 2. An index outside the array or a null text leaves the shadow as it was.
    const int32_t i = s.value - s.minimum;
    if (i >= 0 && i < FE_SPINNERTEXTS && s.texts[i]) FE_SetText(slot(shadow), s.texts[i]);
}

// Starts the spinner and shown at the record's current value. If they differed here, the host's
// first follow() would take the difference for an arrow press and overwrite the record.
void bind(BoundSpinner* b, FeSpinner spinner, int32_t (*get)(), void (*set)(int32_t)) {
    *b = BoundSpinner{spinner, get(), get, set};
    // This must be set on the stored copy before it is initialised, since follow() later reads and
    // updates that copy and not the argument.
    b->spinner.value = b->shown;
    FE_InitSpinners(&b->spinner, 1);
}

// True when the host's arrows changed the value this frame (it is then written).
bool follow(BoundSpinner* b) {
    // Only the host's spinner may write the record. On the other machine a moved spinner falls
    // through to the resync below and is put back to the record's value.
    if (host() && b->spinner.value != b->shown) {
        b->shown = b->spinner.value;
        b->set(b->shown);
        SFX_Command(kSoundSpinner);
        return true;
    }
    // Catches both a record changed elsewhere, such as by an overlay, and a spinner that moved
    // without the right to write.
    if (b->get() != b->shown || b->spinner.value != b->shown) {
        b->shown = b->get();
        FE_SetSpinnerValue(&b->spinner, b->shown);
    }
    return false;
}

// ---- the communication option -------------------------------------------------------------

void show_comm_texts() {
    const int32_t option = SETUP_GetCommOption();
    char name[] = "MODE0TEXT";
    for (int32_t i = 0; i < kCommOptions; ++i) {
        // Index 4 is the digit in MODE0TEXT, so the loop visits MODE0TEXT, MODE1TEXT and MODE2TEXT
        // and leaves only the current option's text showing.
        name[4] = static_cast<char>('0' + i);
        if (i == option)
            FE_Show(slot(name));
        else
            FE_Hide(slot(name));
    }
}

// Every option's word is worked out from the word held when option 0 was last left, not from the
// word already altered. Going 0, 2, 1, 0 therefore does not accumulate bit changes and ends with
// the starting word and level.
void set_comm(int32_t option) {
    // The starting word is taken only while option 0 is still in force. Taking it under option 1
    // or 2 would save an altered word as the one to return to.
    if (SETUP_GetCommOption() == 0) {
        SETUP_GetDifficultyWord(&panels.commWord);
        panels.commLevel = SETUP_GetDifficultyLevel();
    }
    SETUP_SetCommOption(option);
    const uint32_t word = NETPREGAME_CommDifficultyWord(panels.commWord, option);
    SETUP_SetDifficultyWord(&word);
    // Option 0 puts the saved level back with its word; for the other options the level has to be
    // derived again because the word's bits may have changed.
    if (option == 0)
        SETUP_SetDifficultyLevel(panels.commLevel);
    else
        SETUP_DeriveDifficultyLevel();
}

// The difficulty level: a preset's word comes with it.
void set_level(int32_t level) {
    SETUP_SetDifficultyLevel(level);
    // Levels 0 to 2 index the presets. A higher level has none here, so the word stays as it is.
    if (level >= 0 && level < 3) SETUP_SetDifficultyWord(&DIFF_Presets[level]);
}

int32_t get_comm() { return SETUP_GetCommOption(); }

void bind_spinners() {
    bind(&panels.length,
         SCREENS_InningsSpinner(slot("GAMELENLEFT"), slot("GAMELENRIGHT"), slot("GAMELENTEXT"), 0),
         SETUP_GetInnings, SETUP_SetInnings);
    bind(&panels.level, SCREENS_LevelSpinner(slot("DIFFLEFT"), slot("DIFFRIGHT"), slot("DIFFTEXT"), 0),
         SETUP_GetDifficultyLevel, set_level);
    // This spinner has no text element of its own (-1); show_comm_texts shows the option instead.
    bind(&panels.comm,
         FeSpinner{slot("COMMMODELEFT"), slot("COMMMODERIGHT"), -1, 0, 0, kCommOptions - 1, nullptr, {}},
         get_comm, set_comm);
    show_shadow("SHGAMELENTEXT", panels.length.spinner);
    show_comm_texts();
}

// ---- teams ---------------------------------------------------------------------------------

void show_team(int32_t side) {
    const bool home = side == kHome;
    const int32_t team = side_team(side);
    FE_SetTeamCityAndName(slot(home ? "HOMECITYNAME" : "AWAYCITYNAME"),
                          slot(home ? "HOMETEAMNAME" : "AWAYTEAMNAME"), team);
    // The SH elements are the shadow copies of the same two texts and must change together with
    // them.
    FE_SetTeamCityAndName(slot(home ? "SHHOMECITYNAME" : "SHAWAYCITYNAME"),
                          slot(home ? "SHHOMETEAMNAME" : "SHAWAYTEAMNAME"), team);
    FE_SetShapeFrame(slot(home ? "HOMELOGO" : "AWAYLOGO"), team);
}

// Common end of the arrows, the list and the rating overlay. The stadium follows the host's team
// because that team plays at home; the other machine's choice leaves it alone.
void take_own_team(int32_t team) {
    SETUP_SetOwnTeam(team);
    if (host()) {
        SETUP_SetStadium(TEAM_GetHomeStadium(team));
        FE_SetMatchStadium(TEAM_GetHomeStadium(team));
    }
    show_team(own_side());
}

void team_arrows() {
    const char* left = host() ? "HOMELEFT" : "AWAYLEFT";
    const char* right = host() ? "HOMERIGHT" : "AWAYRIGHT";
    // One step a frame, with the right arrow winning if both are pressed.
    const int32_t step = FE_IsPressedNow(slot(right)) ? 1 : FE_IsPressedNow(slot(left)) ? -1 : 0;
    if (!step) return;
    SFX_Command(kSoundSpinner);
    take_own_team(NETPREGAME_StepTeam(SETUP_GetOwnTeam(), step));
}

// ---- the team lists ------------------------------------------------------------------------

const char* list_overlay(int32_t side) { return side == kHome ? "HOMETEAMOVER" : "AWAYTEAMOVER"; }
const char* list_close(int32_t side) { return side == kHome ? "XBUTTONOV1" : "XBUTTONOV2"; }
const char* list_bar(int32_t side) { return side == kHome ? "SCROLLBARHOME" : "SCROLLBARAWAY"; }
// Rows count from 1, giving names from HTEAMNAME1 to HTEAMNAME10 (or with A for away), which fit
// the 16 bytes.
int32_t list_row(int32_t side, int32_t row) {
    char name[16];
    std::snprintf(name, sizeof name, "%cTEAMNAME%d", side == kHome ? 'H' : 'A', int(row));
    return slot(name);
}
int32_t list_teams() { return ONLINE_IsLobbyMatch() ? kLobbyTeams : kTeams; }

int32_t team_text(int32_t team) {
    return team < kNamedTeams ? LANG_TeamNameTextId(team) : LANG_TeamTextId8(team);
}

// Row 1 shows listTop, so with a top of 27 row 10 shows team 36. Rows past the last team are
// hidden, and teams that cannot be chosen stay visible with the disabled face.
void fill_list(int32_t side) {
    for (int32_t row = 1; row <= kListRows; ++row) {
        const int32_t team = panels.listTop[side] + row - 1;
        const int32_t element = list_row(side, row);
        if (team >= list_teams()) {
            FE_Hide(element);
            continue;
        }
        FE_Show(element);
        FE_SetTextId(element, team_text(team));
        FE_ShowButtonFace(element, selectable(team) ? kFaceNormal : kFaceDisabled);
    }
}

// The number of valid top rows: 37 - 10 + 1 = 28 gives tops 0 to 27, and a lobby match's 30 teams
// give tops 0 to 20.
int32_t list_positions() { return list_teams() - kListRows + 1; }

void list_scrolled(FeElement*) {
    const int32_t side = own_side();
    const int32_t value = FE_GetValue(slot(list_bar(side)));
    // A value outside the valid tops is ignored, which keeps the previous top and so the
    // row-to-team arithmetic in range.
    if (value >= 0 && value < list_positions()) panels.listTop[side] = value;
    fill_list(side);
}

int32_t list_frame(void*, uint32_t) {
    // The overlay is modal, so the screen's own update does not run meanwhile; the exchange has to
    // be served from here. A failed network game closes the overlay.
    NETSCREEN_ServeExchange();
    if (NETPLAY_HasFailed()) return 1;
    const int32_t side = own_side();
    for (int32_t row = 1; row <= kListRows; ++row) {
        if (!FE_IsPressedNow(list_row(side, row))) continue;
        const int32_t team = panels.listTop[side] + row - 1;
        // Pressing an unavailable team does nothing and keeps the list open.
        if (!selectable(team)) return 0;
        SFX_Command(kSoundOpen);
        take_own_team(team);
        return 1;
    }
    return 0;
}

void run_team_list() {
    const int32_t side = own_side();
    SFX_Command(kSoundOpen);
    const int32_t team = SETUP_GetOwnTeam();
    // Opens with the own team in the top row where possible. Near the end the top is held back so
    // that all rows are filled: team 35 gives top 27, showing teams 27 to 36.
    panels.listTop[side] = team < list_positions() ? team : list_positions() - 1;
    FE_SetChangeHandler(slot(list_bar(side)), list_scrolled);
    FE_SetScrollBar(slot(list_bar(side)), list_positions(), panels.listTop[side]);
    fill_list(side);
    if (run_overlay(list_overlay(side), nullptr, list_close(side), list_frame) == 1)
        SFX_Command(kSoundCancel);
}

// ---- the rating overlay --------------------------------------------------------------------

void show_rating(int32_t side) {
    // The home team takes the right-hand column and the away team the left.
    const bool home = side == kHome;
    const int32_t team = panels.rating[side];
    FE_SetTextId(slot(home ? "TEAMNAMERIGHT" : "TEAMNAMELEFT"), team_text(team));
    if (home)
        FE_SetRatingBars(&panels.ranks.rank[0][0], RANK_ALL_TEAMS, team, slot("OVERALLRANKR"),
                         slot("POWERRANKR"), slot("FIELDINGRANKR"), slot("RUNNINGRANKR"),
                         slot("BATTINGRANKR"), slot("PITCHINGRANKR"));
    else
        FE_SetRatingBars(&panels.ranks.rank[0][0], RANK_ALL_TEAMS, team, slot("OVERALLRANKL"),
                         slot("POWERRANKL"), slot("FIELDINGRANKL"), slot("RUNNINGRANKL"),
                         slot("BATTINGRANKL"), slot("PITCHINGRANKL"));
}

int32_t rating_frame(void*, uint32_t) {
    NETSCREEN_ServeExchange();
    if (NETPLAY_HasFailed()) return 1;
    // Relies on home and away being 0 and 1.
    const int32_t own = own_side(), other = 1 - own;
    // The other side's column tracks the record, so a team changed on the other machine while the
    // overlay is open is redrawn here.
    if (panels.rating[other] != side_team(other)) {
        panels.rating[other] = side_team(other);
        show_rating(other);
    }
    const char* left = own == kHome ? "HOMELEFTBUT" : "AWAYLEFTBUT";
    const char* right = own == kHome ? "HOMERIGHTBUT" : "AWAYRIGHTBUT";
    const int32_t step = FE_IsPressedNow(slot(right)) ? 1 : FE_IsPressedNow(slot(left)) ? -1 : 0;
    if (step) {
        SFX_Command(kSoundSpinner);
        // Adding the team count keeps the sum from going negative: from team 0, a step of -1 gives
        // (0 - 1 + 37) % 37 = 36. Unlike the main arrows this does not skip unavailable teams, so
        // they can be looked at.
        panels.rating[own] = (panels.rating[own] + step + list_teams()) % list_teams();
        show_rating(own);
    }
    return 0;
}

void run_rating() {
    SFX_Command(kSoundOpen);
    // The ranks must be filled before show_rating, which draws its bars from this table.
    FE_RankTeams(&panels.ranks, 1);
    for (int32_t side : {kHome, kAway}) {
        panels.rating[side] = side_team(side);
        show_rating(side);
    }
    const int32_t answer = run_overlay("RANKOVERLAY", "CKBUTTOVRATE", "XBUTTONOVRATE", rating_frame);
    const int32_t chosen = panels.rating[own_side()];
    // Browsing changed only panels.rating. The record is written on OK alone, and only for a
    // different team that can be chosen.
    if (answer == 1 && chosen != SETUP_GetOwnTeam() && selectable(chosen)) take_own_team(chosen);
    FE_ResetInputLayer();
}

// A press on the team name opens the list and a hold opens the ratings. With the mouse over the
// group, city and team name are highlighted together.
void name_group() {
    const char* group = host() ? "HOMENAMEGROUP" : "AWAYNAMEGROUP";
    if (FE_IsPressedNow(slot(group)))
        run_team_list();
    else if (FE_HeldOn(slot(group)))
        run_rating();
    if (!FE_MouseOver(slot(group))) return;
    const bool home = host();
    for (const char* name : {home ? "HOMECITYNAME" : "AWAYCITYNAME", home ? "HOMETEAMNAME" : "AWAYTEAMNAME"})
        FE_SetButtonState(slot(name), kStateHighlighted, 0);
}

// ---- controllers ---------------------------------------------------------------------------

const char* controller_text() { return host() ? "HOMECONTTEXT" : "AWAYCONTTEXT"; }

void show_controller() {
    // With no controller available the name is asked for with -1.
    const int32_t pad = panels.controller < panels.padCount ? panels.pads[panels.controller] : -1;
    FE_SetText(slot(controller_text()), PADCHOOSE_ControllerName(pad));
}

// Packs the available slots into pads, so panels.controller is a position in that list and not a
// slot number: with slots 0 and 2 available, position 1 means slot 2.
void read_controllers() {
    panels.padCount = 0;
    for (int32_t pad = 0; pad < kPadSlots; ++pad)
        if (JOYCFG_IsSlotAvailable(pad)) panels.pads[panels.padCount++] = pad;
    panels.controller = 0;
    // Finds the controller that already holds a side, so that reopening the screen keeps the
    // earlier choice. The test against kSideSlots comes first because slot 3 has no side entry to
    // read.
    for (int32_t i = 0; i < panels.padCount; ++i)
        if (panels.pads[i] < kSideSlots && SETUP_GetSideController(panels.pads[i]) != kNoSide) {
            panels.controller = i;
            break;
        }
    // When no slot holds a side, the search above found nothing and position 0, the first
    // available controller, is assigned to this machine's side.
    if (NETPREGAME_AllSidesFree() && panels.padCount > 0) {
        PAD_ApplyDeviceTypes();
        PAD_ResetNetPads();
        SETUP_AssignController(panels.pads[panels.controller], own_side());
    }
    show_controller();
}

// The mouse is not offered under field view option 3.
bool offered(int32_t index) {
    return !(SETUP_GetFieldViewOption() == kMouselessView &&
             JOYCFG_DeviceTypeOfSlot(panels.pads[index]) == kMouseDevice);
}

void controller_arrows() {
    const char* left = host() ? "HOMECONTLEFT" : "AWAYCONTLEFT";
    const char* right = host() ? "HOMECONTRIGHT" : "AWAYCONTRIGHT";
    const int32_t step = FE_IsPressedNow(slot(right)) ? 1 : FE_IsPressedNow(slot(left)) ? -1 : 0;
    if (!step || panels.padCount == 0) return;
    SFX_Command(kSoundController);
    int32_t index = panels.controller;
    // At most one full round, so the loop ends even when no controller is offered; the index is
    // then back where it began. With three controllers, stepping left from 0 gives (0 - 1 + 3) % 3
    // = 2.
    for (int32_t k = 0; k < panels.padCount; ++k) {
        index = (index + step + panels.padCount) % panels.padCount;
        if (offered(index)) break;
    }
    panels.controller = index;
    SETUP_AssignController(panels.pads[index], own_side());
    show_controller();
}

// ---- the difficulty and communication overlays ---------------------------------------------

// The overlay's fields by spinner (spinner 6, the speed, is not on this screen).
struct DifficultyField {
    // Index into panels.difficulty. Index 0, the level, is left out of the table because
    // load_difficulty and store_difficulty treat it separately.
    int32_t spinner;
    int32_t (*get)();
    void (*set)(int32_t);
};
constexpr DifficultyField kDifficultyFields[] = {
    {1, SETUP_GetFielding, SETUP_SetFielding},
    {2, SETUP_GetThrowing, SETUP_SetThrowing},
    {3, SETUP_GetBaseRunning, SETUP_SetBaseRunning},
    {4, SETUP_GetPitching, SETUP_SetPitching},
    {5, SETUP_GetFieldingAidsOption, SETUP_SetFieldingAidsOption},
    {7, SETUP_GetControl, SETUP_SetControl},
    {8, SETUP_GetSkill, SETUP_SetSkill},
    {9, SETUP_GetCpuPlay, SETUP_SetCpuPlay},
    {10, SETUP_GetErrorsOption, SETUP_SetErrorsOption},
    {11, SETUP_GetPitchMeter, SETUP_SetPitchMeter},
};

void load_difficulty() {
    FE_SetSpinnerValue(&panels.difficulty[0], SETUP_GetDifficultyLevel());
    for (const DifficultyField& f : kDifficultyFields)
        FE_SetSpinnerValue(&panels.difficulty[f.spinner], f.get());
}

// A level chosen in the overlay brings its preset; otherwise the fields make the word and the
// level follows from it.
void store_difficulty() {
    const int32_t level = panels.difficulty[0].value;
    // A newly chosen preset level wins over any field edited in the same visit. If the level is
    // unchanged, or is 3 or more, the fields are stored instead.
    if (level != SETUP_GetDifficultyLevel() && level < 3) {
        set_level(level);
        return;
    }
    for (const DifficultyField& f : kDifficultyFields) f.set(panels.difficulty[f.spinner].value);
    SETUP_DeriveDifficultyLevel();
}

void difficulty_overlay() {
    if (!FE_IsPressedNow(slot("TBDIFFOPT"))) return;
    SFX_Command(kSoundOpen);
    // Saved before the overlay opens so that the host's cancel can restore it.
    SETUP_SaveDifficulty();
    load_difficulty();
    const int32_t answer =
        run_overlay("DIFFICULTYOVER", "CHECKBUTTONOV5", "XBUTTONOV5", NETSCREEN_ServeFrame);
    // The joiner can only look: its spinner changes are dropped. It skips the restore too, which
    // would put back an older state over changes received while the overlay was open.
    if (!host()) return;
    if (answer == 1)
        store_difficulty();
    else
        SETUP_RestoreDifficulty();
}

// The overlay explains the options; its cancel puts back the option it opened with.
void comm_overlay() {
    if (!FE_IsPressedNow(slot("TBCOMMMODE"))) return;
    SFX_Command(kSoundOpen);
    const int32_t before = SETUP_GetCommOption();
    const int32_t answer = run_overlay("OVCOMMMODE", "OVCOMMMODECHECK", "OVCOMMMODEX", NETSCREEN_ServeFrame);
    // Going back through set_comm also recomputes the difficulty word and level that belong to the
    // earlier option.
    if (host() && answer != 1 && SETUP_GetCommOption() != before) set_comm(before);
}

void show_overlay_backgrounds() {
    FE_Hide(slot(host() ? "OVCOMMMODEBG1" : "OVCOMMMODEBG"));
    // Without the OK button the joiner can leave the difficulty overlay only by its cancel button.
    if (!host()) FE_Hide(slot("CHECKBUTTONOV5"));
}

}  // namespace

// For example, a word of 0x1F becomes 0x06 under option 2 and 0x0F under option 1. Bits 5 and up
// pass through unchanged.
uint32_t NETPREGAME_CommDifficultyWord(uint32_t word, int32_t option) {
    if (option == 2) return (word | kCommHighBits) & ~kCommClearedBits;
    if (option == 1) return word & ~kCommLowClearedBit;
    return word;
}

int NETPREGAME_AllSidesFree() {
    for (int32_t pad = 0; pad < kSideSlots; ++pad)
        if (SETUP_GetSideController(pad) != kNoSide) return 0;
    return 1;
}

void NETPREGAME_OpenPanels(FeSpinner* difficulty) {
    // Clears everything, so the difficulty pointer and the saved communication values must be set
    // after it. The pointer is kept, so the caller's twelve spinners must outlive the use of the
    // panels.
    panels = Panels{};
    panels.difficulty = difficulty;
    SETUP_GetDifficultyWord(&panels.commWord);
    panels.commLevel = SETUP_GetDifficultyLevel();
    bind_spinners();
    show_overlay_backgrounds();
    NETPREGAME_ShowTeams();
    read_controllers();
}

void NETPREGAME_ShowTeams() {
    show_team(kHome);
    show_team(kAway);
}

void NETPREGAME_Update() {
    team_arrows();
    name_group();
    controller_arrows();
    // The length is followed before its shadow is drawn, so both show the same value in a frame.
    // The level comes before the communication option, so a level changed by that option reaches
    // its spinner on the next frame.
    follow(&panels.length);
    show_shadow("SHGAMELENTEXT", panels.length.spinner);
    follow(&panels.level);
    follow(&panels.comm);
    show_comm_texts();
    // The overlays come last because each holds this call until it is closed; what they change is
    // shown by the next update.
    difficulty_overlay();
    comm_overlay();
}
