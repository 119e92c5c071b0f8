/*
 * Lets the user fill the eight bracket positions of the play-offs and mark each one as user or
 * computer controlled. Opening copies the seeds and user flags from the league's play-off record,
 * or built-in defaults, into one static working copy that every handler edits. Each pass of the
 * screen loop then either leaves the screen or handles input position by position: stepping a
 * team, opening the modal chooser or rating panel, or switching the owner. The record's bracket is
 * rewritten only by a commit, which comes before going forward or following a navigation button;
 * going back skips it.
 */
#include "game/screens/playteam.h"

#include <array>
#include <cstdio>
#include <string>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/feutil.h"
#include "game/frontend/fewidget.h"
#include "game/league/saveflags.h"
#include "game/screens/playoff.h"
#include "game/screens/teamrank.h"
#include "game/screens/screenloop.h"
#include "game/screens/store.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"

// Teams in the order the chooser lists them, one row per league: ids 0 to 13, then 14 to 29. The
// -1 entries pad the shorter row and are never read as teams, because the loops stop at
// PLAYOFF_ChooserCounts.
const int8_t PLAYOFF_ChooserTeams[2][16] = {
    {0, 9, 10, 4, 5, 6, 7, 8, 11, 1, 2, 12, 3, 13, -1, -1},
    {14, 25, 19, 20, 15, 26, 21, 16, 22, 27, 28, 29, 23, 17, 18, 24},
};
const int32_t PLAYOFF_ChooserCounts[2] = {14, 16};

namespace {

constexpr int32_t kSoundChange = 1006, kSoundButton = 1007, kSoundCancel = 1008, kSoundWeb = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr int32_t kStateNormal = 0, kStateDisabled = 3;
constexpr int32_t kPositions = 8;
// Positions 0 to 3 need ids from 0 to 13 and positions 4 to 7 ids from 14 to 29, with no team
// twice; the stepping and chooser code work within those ranges.
constexpr int8_t kDefaultTeams[kPositions] = {10, 5, 3, 11, 21, 25, 28, 14};
// A name held down this many frames opens the rating panel instead of the chooser.
constexpr int32_t kHoldFrames = 20;

// Slots of the binding table.
enum : int32_t {
    // Runs of eight hold one slot per bracket position and are addressed as base + position, so
    // kTeamType + 2 is the third position's name. The order matters: build_names fills the twelve
    // slots from kRankOverlay on by plain offset.
    kHelp = 0,
    kOptionGroup,
    kStats,
    kLogo,
    kTeamType = kLogo + 8,
    kCpuText = kTeamType + 8,
    kUserText = kCpuText + 8,
    kCpuIcon = kUserText + 8,
    kUserIcon = kCpuIcon + 8,
    kLeft = kUserIcon + 8,
    kRight = kLeft + 8,
    kAlTop = kRight + 8,
    kAlBottom,
    kNlTop,
    kNlBottom,
    kChooser,
    kChooserCancel,
    kChooserEntry,
    kRankOverlay = kChooserEntry + 16,
    kRankName,
    kRankCancel,
    kRankOk,
    kRankLeft,
    kRankRight,
    kPitchingBar,
    kBattingBar,
    kRunningBar,
    kFieldingBar,
    kPowerBar,
    kOverallBar,
    kSlotCount,
};

// Element names count from 1 while slots count from 0, so slot kLogo + 0 is bound to "TEAMLOGO1"
// and kChooserEntry + 15 to "ATEAMNAME16".
std::array<std::string, kSlotCount> build_names() {
    std::array<std::string, kSlotCount> n;
    n[kHelp] = "HELPTEXT1";
    n[kOptionGroup] = "OPTIONGROUP";
    n[kStats] = "STATS";
    const std::pair<int32_t, const char*> numbered[] = {
        {kLogo, "TEAMLOGO"},   {kTeamType, "TEAMTYPE"}, {kCpuText, "CPUTXT"}, {kUserText, "USERTXT"},
        {kCpuIcon, "CPUICON"}, {kUserIcon, "USERICON"}, {kLeft, "TEAMLEFT"},  {kRight, "TEAMRIGHT"}};
    for (const auto& [first, stem] : numbered)
        for (int32_t k = 0; k < kPositions; ++k) n[first + k] = stem + std::to_string(k + 1);
    n[kAlTop] = "ALSLOTTOP";
    n[kAlBottom] = "ALSLOTBOTTOM";
    n[kNlTop] = "NLSLOTTOP";
    n[kNlBottom] = "NLSLOTBOTTOM";
    n[kChooser] = "AWAYTEAMOVER";
    n[kChooserCancel] = "XBUTTONOV1";
    for (int32_t k = 0; k < 16; ++k) n[kChooserEntry + k] = "ATEAMNAME" + std::to_string(k + 1);
    const char* rest[] = {"RANKOVERLAY",  "TEAMNAME",      "XBUTTONOVRATE", "CHECKBUTTOVRATE",
                          "RANKTEAMLEFT", "RANKTEAMRIGHT", "PITCHINGRANKL", "BATTINGRANKL",
                          "RUNNINGRANKL", "FIELDINGRANKL", "POWERRANKL",    "OVERALLRANKL"};
    // The list above must follow the enum from kRankOverlay to kOverallBar, or a name would be
    // bound to the wrong slot.
    for (int32_t k = 0; k < 12; ++k) n[kRankOverlay + k] = rest[k];
    return n;
}

// Built once on first use and kept for the life of the program, so the c_str pointers placed in
// the binding table stay valid.
const std::array<std::string, kSlotCount>& names() {
    static const std::array<std::string, kSlotCount> table = build_names();
    return table;
}

// The entry with a null name ends the table; the loop in act stops on it.
constexpr ScreenNavButton kNavigation[] = {{"STATS", SCREEN_TEAMSTATS}, {nullptr, 0}};

struct Screen {
    FeBinding binding[kSlotCount + 1];
    int8_t teams[kPositions];
    int8_t user[kPositions];
    int32_t held[kPositions];  // frames each name has been held down
    int32_t chosen;            // the chooser's pick, -1 none
    int32_t position;          // the position being changed
    TeamRankTable ranks;
};
Screen screen;

int32_t league_of(int32_t position) { return position < 4 ? 0 : 1; }

// Looks only at the four positions of the same league, since the two leagues share no team ids.
// The position itself is skipped, so its own current team counts as free.
bool placed_elsewhere(const int8_t teams[kPositions], int32_t position, int32_t team) {
    const int32_t first = league_of(position) * 4;
    for (int32_t k = first; k < first + 4; ++k)
        if (k != position && teams[k] == team) return true;
    return false;
}

void show_position(int32_t k) {
    FE_SetShapeFrame(kLogo + k, screen.teams[k]);
    FE_SetTextId(kTeamType + k, LANG_TeamNameTextId(screen.teams[k]));
    const bool user = screen.user[k] != 0;
    // The icon and text of one owner are shown and the other pair hidden, which lets act test only
    // the visible pair for a press.
    for (int32_t slot : {kUserIcon + k, kUserText + k}) user ? FE_Show(slot) : FE_Hide(slot);
    for (int32_t slot : {kCpuIcon + k, kCpuText + k}) user ? FE_Hide(slot) : FE_Show(slot);
}

void show_all() {
    for (int32_t k = 0; k < kPositions; ++k) show_position(k);
}

void open() {
    for (int32_t i = 0; i < kSlotCount; ++i) screen.binding[i] = {names()[i].c_str(), nullptr};
    // One entry beyond the last slot is left null as the end mark, which is why the array has
    // kSlotCount + 1 places.
    screen.binding[kSlotCount] = {nullptr, nullptr};
    SCREEN_Load(screen.binding, "zplyteam.big", "playteam.fel");
    SCREEN_Start();
    const PlayoffState* state = PLAYOFF_State(PLAYOFF_Record());
    const bool fresh = SCREEN_GetLastScreen() == SCREEN_MAINMENU;
    for (int32_t k = 0; k < kPositions; ++k) {
        const int8_t team = state->seeds[k];
        // A stored seed is used only if it belongs to the position's league, so 12 is accepted at
        // position 2 but not at position 6. Coming from the main menu, the stored seeds are
        // ignored and the defaults are used.
        const bool known = !fresh && team >= (k < 4 ? 0 : 14) && team < (k < 4 ? 14 : 30);
        screen.teams[k] = known ? team : kDefaultTeams[k];
        // The test of known must come first: it keeps an out-of-range seed from indexing
        // userFlags. A defaulted position starts as computer controlled.
        screen.user[k] = known && state->userFlags[team] == 1 ? 1 : 0;
        screen.held[k] = 0;
    }
    show_all();
    // Purchases the store records are those of these play-offs.
    STORE_ClearSeasonPurchases();
    SCREEN_SetHelpElements(kHelp, -1, -1);
}

// Replaces the whole bracket, not just the seeds: every game slot is emptied and the first-round
// games are written again from the working copy.
void commit() { PLAYOFF_CommitPositions(PLAYOFF_Record(), screen.teams, screen.user); }

// ---- the team chooser ----------------------------------------------------------------------

int32_t chooser_frame(void*, uint32_t) {
    const int32_t league = league_of(screen.position);
    for (int32_t k = 0; k < PLAYOFF_ChooserCounts[league]; ++k) {
        if (!FE_IsPressedNow(kChooserEntry + k)) continue;
        const int32_t team = PLAYOFF_ChooserTeams[league][k];
        if (placed_elsewhere(screen.teams, screen.position, team)) continue;
        screen.chosen = team;
        return 1;
    }
    return 0;
}

void run_chooser(int32_t position) {
    SFX_Command(kSoundWeb);
    screen.position = position;
    screen.chosen = -1;
    const int32_t league = league_of(position);
    for (int32_t k = 0; k < 16; ++k) {
        // The first league has 14 teams, so entries 14 and 15 are hidden for it; the second fills
        // all 16.
        if (k >= PLAYOFF_ChooserCounts[league]) {
            FE_Hide(kChooserEntry + k);
            continue;
        }
        const int32_t team = PLAYOFF_ChooserTeams[league][k];
        FE_SetTextId(kChooserEntry + k, LANG_TeamTextId8(team));
        FE_SetButtonState(kChooserEntry + k,
                          placed_elsewhere(screen.teams, position, team) ? kStateDisabled : kStateNormal, 0);
    }
    // The hook is installed only around the modal run, because it depends on the position and
    // chosen fields set above.
    FE_SetOverlayFrameHook(chooser_frame, nullptr);
    const int32_t result = SCREEN_RunOverlay(kChooser, kChooserCancel, -1, -1);
    FE_SetOverlayFrameHook(nullptr, nullptr);
    // A pick counts only when the overlay ended without one of its own buttons and the hook stored
    // a team; anything else leaves the position as it was.
    if (result == -1 && screen.chosen >= 0) {
        SFX_Command(kSoundButton);
        screen.teams[position] = static_cast<int8_t>(screen.chosen);
    } else {
        SFX_Command(kSoundCancel);
    }
    show_all();
}

// ---- the rating panel ----------------------------------------------------------------------

void show_rating(int32_t team) {
    FE_SetTextId(kRankName, LANG_TeamNameTextId(team));
    FE_SetRatingBars(&screen.ranks.rank[0][0], RANK_ALL_TEAMS, team, kOverallBar, kPowerBar, kFieldingBar,
                     kRunningBar, kBattingBar, kPitchingBar);
}

// Arrow presses change the working team at once, so the panel always rates the team now placed.
// The hook returns 0 each time, leaving it to the panel's buttons to close it.
int32_t rating_frame(void*, uint32_t) {
    for (int32_t direction : {-1, 1}) {
        if (!FE_IsPressedNow(direction < 0 ? kRankLeft : kRankRight)) continue;
        SFX_Command(kSoundChange);
        screen.teams[screen.position] =
            static_cast<int8_t>(PLAYOFF_StepPositionTeam(screen.teams, screen.position, direction));
        show_rating(screen.teams[screen.position]);
    }
    return 0;
}

void run_rating(int32_t position) {
    FE_ClearInput(&FE_input);
    SFX_Command(kSoundWeb);
    screen.position = position;
    // Kept because rating_frame writes straight into the working copy; cancelling has to put this
    // team back.
    const int8_t before = screen.teams[position];
    int32_t x, y;
    PLAYOFF_RatingPanelOrigin(position, &x, &y);
    FE_MoveTo(kRankOverlay, x, y);
    // The ranks must be computed before show_rating, which draws its bars from this table.
    FE_RankTeams(&screen.ranks, 1);
    show_rating(before);
    FE_SetOverlayFrameHook(rating_frame, nullptr);
    const int32_t result = SCREEN_RunOverlay(kRankOverlay, kRankOk, kRankCancel, -1);
    FE_SetOverlayFrameHook(nullptr, nullptr);
    // Result 2 is the second button passed, kRankCancel; any other result keeps the team stepped
    // to.
    if (result == 2) {
        SFX_Command(kSoundCancel);
        screen.teams[position] = before;
    } else {
        SFX_Command(kSoundButton);
    }
    show_all();
}

// ---- each frame ----------------------------------------------------------------------------

bool name_held(int32_t k) {
    const FeElement* name = FE_GetElement(kTeamType + k);
    screen.held[k] = name != nullptr && FE_ButtonHeldIn(&FE_input, name) ? screen.held[k] + 1 : 0;
    return screen.held[k] >= kHoldFrames;
}

void step_position(int32_t k, int32_t direction) {
    SFX_Command(kSoundChange);
    screen.teams[k] = static_cast<int8_t>(PLAYOFF_StepPositionTeam(screen.teams, k, direction));
    show_all();
}

void toggle_owner(int32_t k) {
    SFX_Command(kSoundWeb);
    screen.user[k] = screen.user[k] ? 0 : 1;
    show_position(k);
}

// One pass's action; true when the screen ends.
bool act(uint32_t code) {
    if (code == kCodeForward) {
        SFX_Command(kSoundButton);
        // The bracket is written before the flow moves on and before the league is marked as
        // having unsaved changes.
        commit();
        SCREEN_NextInFlow();
        SAVE_MarkUnsaved();
        return true;
    }
    if (code == kCodeBack) {
        SFX_Command(kSoundButton);
        SCREEN_PrevInFlow();
        return true;
    }
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    // Commits before SCREEN_HandleNavButtons can leave, so the working copy is already in the
    // record when the other screen opens.
    for (const ScreenNavButton* nav = kNavigation; nav->name != nullptr; ++nav)
        if (FE_IsPressedNowByName(nav->name)) commit();
    if (SCREEN_HandleNavButtons(kNavigation)) return true;
    for (int32_t k = 0; k < kPositions; ++k) {
        if (FE_IsPressedNow(kLeft + k)) step_position(k, -1);
        if (FE_IsPressedNow(kRight + k)) step_position(k, 1);
        if (name_held(k)) {
            // Restarting the count means the name must be held for another 20 passes before the
            // panel opens again.
            screen.held[k] = 0;
            run_rating(k);
        } else if (FE_IsPressedNow(kTeamType + k)) {
            run_chooser(k);
        }
        // Read once, so a toggle in this pass cannot make the other pair's test succeed as well
        // and undo it.
        const bool user = screen.user[k] != 0;
        if (FE_IsPressedNow(user ? kUserIcon + k : kCpuIcon + k) ||
            FE_IsPressedNow(user ? kUserText + k : kCpuText + k))
            toggle_owner(k);
    }
    return false;
}

}  // namespace

// Positions 0 to 3 use the left column and 4 to 7 the right, 55 units apart: position 5 gives x =
// 280 and y = 30 + 55 * 1 = 85.
void PLAYOFF_RatingPanelOrigin(int32_t position, int32_t* x, int32_t* y) {
    *x = position < 4 ? 35 : 280;
    *y = 30 + 55 * (position < 4 ? position : position - 4);
}

// Walks the league's ids in the given direction, wrapping at the ends and skipping teams placed at
// its other positions. With the default teams, stepping position 0 up from 10 passes 11, held by
// position 3, and returns 12; stepping position 7 down from 14 wraps to 29.
int32_t PLAYOFF_StepPositionTeam(const int8_t teams[8], int32_t position, int32_t direction) {
    const int32_t first = league_of(position) == 0 ? 0 : 14, last = league_of(position) == 0 ? 13 : 29;
    int32_t team = teams[position];
    // Bounded to one full circle of the league, so the search ends even if no other team is free.
    for (int32_t tries = 0; tries <= last - first; ++tries) {
        team += direction;
        if (team > last) team = first;
        if (team < first) team = last;
        if (!placed_elsewhere(teams, position, team)) return team;
    }
    return teams[position];
}

// Gives null for a slot outside the table; otherwise the pointer stays valid, as the names are
// static.
const char* PLAYOFF_TeamPickSlotName(int32_t slot) {
    return slot >= 0 && slot < kSlotCount ? names()[slot].c_str() : nullptr;
}

// Blocks until act returns true. The result is always 0, so the caller cannot tell from it whether
// the user went forward or back.
int32_t PLAYOFF_TeamPickScreen() {
    open();
    SCREENS_RunLoop(act);
    return 0;
}
