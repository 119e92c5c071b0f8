#include "game/frontend/fetable.h"

#include <cstring>

#include "game/broadcast/sfx.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/credits.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/mainmenu.h"
#include "game/league/settings.h"
#include "game/shell/debug.h"
#include "game/shell/winhooks.h"
#include "tolm/cmn/abort.h"

ScreenRunnerState SCREEN_runner = {0, 0, 0, 0, 0, -1, 0, 0, {0, 0, 0}, 0, 0, 0, 0, {}};

namespace {

constexpr int32_t kSoundButton = 1007;

// Indexed by screen id. The text is more than a label: stand_in compares it with APP_NoOp and
// APP_True to choose a routine.
constexpr const char* kNames[49] = {
    "",
    "SCREEN_MainMenu",
    "PICKTEAM_Screen",
    "STADPICK_Screen",
    "APP_NoOp",
    "APP_NoOp",
    "APP_NoOp",
    "APP_NoOp",
    "APP_NoOp",
    "APP_NoOp",
    "APP_NoOp",
    "NETSETUP_Screen",
    "NETPREGAME_Screen",
    "NETCHAT_Screen",
    "DERBYNET_Screen",
    "APP_True",
    "TAUNT_Screen",
    "PLAYOFF_TeamPickScreen",
    "ROSTERS_Screen",
    "HRD_TournamentScreen",
    "HRD_ContestSetupScreen",
    "APP_NoOp",
    "SEASONSCR_TeamSelectScreen",
    "SEASONSCR_HubScreen",
    "PLAYOFF_HubScreen",
    "SEASONSCR_StandingsScreen",
    "HRD_ResultsScreen",
    "HRD_TopTenScreen",
    "LEADERS_Screen",
    "FREEAGENT_Screen",
    "SEASONSCR_StoreScreen",
    "CREATE_EditEntry",
    "STATSCR_Screen",
    "DRAFT_Screen",
    "AWARDS_Screen",
    "DRAFTORDER_Screen",
    "CREATE_Screen",
    "APP_NoOp",
    "SCREEN_Credits",
    "STATSCR_BoxScoreScreen",
    "REWARDSCR_Screen",
    "APP_NoOp",
    "PREGAME_Screen",
    "PLAYOFF_TreeScreen",
    "TRADE_Screen",
    "NEWS_Screen",
    "SEASONSCR_CalendarScreen",
    "FACEEDIT_Screen",
    "",
};

// Rows stand in the order of the FLOW_ ids. A row needs its -1 within the eight entries, because
// unused entries are 0 and SCREEN_SetNext aborts on 0.
constexpr int32_t kFlows[FLOW_COUNT][8] = {
    {1, 2, -1},                   // exhibition
    {1, 11, 12, -1},              // network set-up
    {11, 13, 12, -1},             // network chat
    {1, 11, 14, -1},              // network contest
    {1, 11, 13, 14, -1},          // network contest with chat
    {1, 17, 24, 42, -1},          // play-offs
    {1, 39, 24, 42, -1},          // play-offs resumed
    {1, 22, 35, 33, 23, 42, -1},  // season
    {1, 39, 23, 42, -1},          // season resumed
    {1, 25, 34, 24, 42, -1},      // season end
    {1, 2, -1},                   // statistics
    {1, 39, 2, -1},               // statistics after a match
    {1, 2, -1},                   // front-end entry
    {39, 1, 2, -1},               // front-end return
    {1, 20, -1},                  // contest entry
    {26, 1, 20, -1},              // contest return
    {1, 20, 27, -1},              // contest
    {1, 20, 26, 27, -1},          // contest results
    {1, 19, 20, -1},              // tournament
    {1, 19, 20, 26, 27, -1},      // tournament results
    {1, -1},                      // draft exit
};

int32_t no_screen() {
    APP_NoOp();
    return 0;
}

int32_t true_screen() { return APP_True(); }

// Stands for a screen whose owner has not put its routine in yet: it says so and goes back
// to the main menu.
int32_t missing_screen() {
    // One routine serves many ids, so the id has to come from the runner's current screen.
    const int32_t id = SCREEN_runner.currentScreen;
    APP_DebugPrintf("%s - screen %d is not there yet; back to the main menu\n", SCREEN_RoutineName(id), id);
    SCREEN_GoTo(SCREEN_MAINMENU);
    return 0;
}

// The range test comes first because id indexes kNames. Id 5 gives no_screen, 15 true_screen, 23
// missing_screen, and 0 or 48 null.
ScreenRoutine stand_in(int32_t id) {
    if (id < SCREEN_FIRST || id > SCREEN_LAST) return nullptr;
    if (id == SCREEN_MAINMENU) return SCREEN_MainMenu;
    if (id == SCREEN_CREDITS) return SCREEN_Credits;
    if (std::strcmp(kNames[id], "APP_NoOp") == 0) return no_screen;
    if (std::strcmp(kNames[id], "APP_True") == 0) return true_screen;
    return missing_screen;
}

struct TableFiller {
    TableFiller() {
        for (int32_t id = 0; id < 49; ++id) ScreenTable[id] = stand_in(id);
        // stand_in gave null for 48, so the end word goes in after the loop. It is a marker and
        // must not be called.
        ScreenTable[48] = reinterpret_cast<ScreenRoutine>(static_cast<intptr_t>(-1));
    }
};

bool in_range(int32_t id) { return id >= SCREEN_FIRST && id <= SCREEN_LAST; }

// Gives -1 both at the end of a list and when no flow is set. The position is not checked here, so
// callers must keep it within the row.
int32_t flow_at(int32_t position) {
    const int32_t* list = SCREEN_FlowList(SCREEN_runner.flow);
    return list != nullptr ? list[position] : -1;
}

bool child_face_visible(const FeElement* e) {
    const FeElement* face = e->child != nullptr ? e->child->next : nullptr;
    return face != nullptr && (face->flags & FEFLAG_VISIBLE) != 0;
}

bool has_faces(const FeElement* e) { return e->child != nullptr && e->child->next != nullptr; }

// A TB element keeps its press in state; other elements show it by making their second child
// visible.
bool nav_pressed(const FeElement* e) {
    if (e->type == FETYPE_TB) return e->state == 1;
    return child_face_visible(e);
}

}  // namespace

ScreenRoutine ScreenTable[49];
// The constructor overwrites the whole table, so routines have to be put in after this has run.
static TableFiller fillTable;

void SCREEN_SetRoutine(int32_t id, ScreenRoutine routine) {
    if (!in_range(id)) return;
    ScreenTable[id] = routine != nullptr ? routine : stand_in(id);
}

const char* SCREEN_RoutineName(int32_t id) { return in_range(id) ? kNames[id] : ""; }

const int32_t* SCREEN_FlowList(int32_t flow) {
    return flow >= 0 && flow < FLOW_COUNT ? kFlows[flow] : nullptr;
}

void SCREEN_SetNext(int32_t id) {
    if (!in_range(id)) {
        // Ending with status 0 here would pass a broken screen off as a normal quit.
        SYS_ABORT("SCREEN_SetNext - screen id %d is not a screen (1..47)\n", id);
        return;
    }
    SCREEN_runner.nextScreen = id;
    SCREEN_runner.nextRoutine = id;
}

void SCREEN_GoTo(int32_t id) { SCREEN_SetNext(id); }

int32_t SCREEN_GetLastScreen() { return SCREEN_runner.lastScreen; }

void SCREEN_SetFlow(int32_t flow) {
    SCREEN_runner.flow = SCREEN_FlowList(flow) != nullptr ? flow : -1;
    SCREEN_runner.position = 0;
    SCREEN_runner.flowEnded = 0;
}

void SCREEN_StartFlowAt(int32_t flow, int32_t position) {
    SCREEN_SetFlow(flow);
    // SCREEN_SetFlow has just put the position back to 0, so this must follow it. FLOW_SEASON at
    // position 4 names screen 23.
    SCREEN_runner.position = position;
    const int32_t id = flow_at(position);
    if (id != -1) SCREEN_SetNext(id);
}

// Returns 1 when a screen was named and 0 at the end. In {1, 2, -1} the first call after position
// 0 names screen 2; the second reaches the -1 and sets flowEnded, and later calls stay there.
int32_t SCREEN_NextInFlow() {
    // Past the end stays on the -1: the list is never read beyond it.
    if (flow_at(SCREEN_runner.position) != -1) ++SCREEN_runner.position;
    const int32_t id = flow_at(SCREEN_runner.position);
    if (id == -1) {
        SCREEN_runner.flowEnded = 1;
        return 0;
    }
    SCREEN_SetNext(id);
    return 1;
}

int32_t SCREEN_PrevInFlow() {
    // The first screen has nothing before it, so the next screen is left alone.
    if (SCREEN_runner.position <= 0) return 0;
    --SCREEN_runner.position;
    SCREEN_SetNext(flow_at(SCREEN_runner.position));
    return 1;
}

void SCREEN_EndFlow() { SCREEN_runner.flowEnded = 1; }

int32_t SCREEN_HandleNavButtons(const ScreenNavButton* list) {
    FeElement* focus = FE_focus.focus;
    if (focus == nullptr || list == nullptr || list[0].name == nullptr) return 0;
    if (focus->type != FETYPE_TB && !has_faces(focus)) return 0;
    if (std::strcmp(focus->name, "SETUP") == 0 && child_face_visible(focus) && SCREEN_GetQuitQuestion()) {
        SFX_Command(kSoundButton);
        // The flag is off while the question is up, so a SETUP press handled in the meantime does
        // not ask again. It goes back on before either way out; if the player stays, the press is
        // still looked up in the list.
        SCREEN_SetQuitQuestion(0);
        const int32_t left = FE_AskQuitMode();
        SCREEN_SetQuitQuestion(1);
        if (left) return static_cast<int32_t>(FE_MODELEFT);
    }
    for (const ScreenNavButton* b = list; b->name != nullptr; ++b) {
        // An entry with target 0 is skipped, as if it were not in the list.
        if (b->target == 0 || std::strcmp(b->name, focus->name) != 0 || !nav_pressed(focus)) continue;
        if (b->target == SCREEN_NAVNEXT) {
            // The result is dropped: the press counts as handled even when the flow has run out,
            // and flowEnded tells the difference.
            SCREEN_NextInFlow();
        } else if (b->target != SCREEN_NAVSTAY) {
            SCREEN_GoTo(b->target);
        }
        return 1;
    }
    return 0;
}

int32_t FE_AskQuitMode() {
    if (SCREEN_RunOverlayByName("QUITMODE", "QUITMODENO", "QUITMODEYES", nullptr) != 2) return 0;
    GameSettings* settings = SETTINGS_Get();
    settings->statMode = 0;
    settings->gameMode = 0;
    // Setting the flow names no screen, so the main menu is named separately; it is also position
    // 0 of this flow, which keeps position and screen in step.
    SCREEN_SetFlow(FLOW_EXHIBITION);
    SCREEN_GoTo(SCREEN_MAINMENU);
    return 1;
}
