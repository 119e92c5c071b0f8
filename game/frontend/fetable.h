#pragma once
// The screen table (ids 1..47 to the routines that run them), the screen flows that modes
// walk through, and the small navigation services the screens use to leave.
#include <cstddef>
#include <cstdint>

// A screen routine runs its screen to the end and names the next one before returning.
using ScreenRoutine = int32_t (*)();

enum : int32_t {
    SCREEN_MAINMENU = 1,
    SCREEN_PICKTEAM = 2,
    SCREEN_STADPICK = 3,
    SCREEN_NETSETUP = 11,
    SCREEN_NETPREGAME = 12,
    SCREEN_NETCHAT = 13,
    SCREEN_DERBYNET = 14,
    SCREEN_TRUE = 15,
    SCREEN_TAUNT = 16,
    SCREEN_PLAYOFFTEAMPICK = 17,
    SCREEN_ROSTERS = 18,
    SCREEN_TOURNAMENT = 19,
    SCREEN_CONTESTSETUP = 20,
    SCREEN_SEASONTEAMSELECT = 22,
    SCREEN_SEASONHUB = 23,
    SCREEN_PLAYOFFHUB = 24,
    SCREEN_STANDINGS = 25,
    SCREEN_CONTESTRESULTS = 26,
    SCREEN_TOPTEN = 27,
    SCREEN_LEADERS = 28,
    SCREEN_FREEAGENTS = 29,
    SCREEN_STORE = 30,
    SCREEN_CREATEENTRY = 31,
    SCREEN_TEAMSTATS = 32,
    SCREEN_DRAFT = 33,
    SCREEN_AWARDS = 34,
    SCREEN_DRAFTORDER = 35,
    SCREEN_CREATE = 36,
    SCREEN_CREDITS = 38,
    SCREEN_BOXSCORE = 39,
    SCREEN_REWARDS = 40,
    SCREEN_PREGAME = 42,
    SCREEN_PLAYOFFTREE = 43,
    SCREEN_TRADES = 44,
    SCREEN_NEWS = 45,
    SCREEN_CALENDAR = 46,
    SCREEN_FACEEDIT = 47,
    SCREEN_FIRST = 1,
    SCREEN_LAST = 47,
};

// Flows by id; each is a list of screen ids ended by -1.
enum : int32_t {
    FLOW_EXHIBITION = 0,
    FLOW_NETSETUP,
    FLOW_NETCHAT,
    FLOW_NETCONTEST,
    FLOW_NETCONTESTCHAT,
    FLOW_PLAYOFFS,
    FLOW_PLAYOFFSRESUMED,
    FLOW_SEASON,
    FLOW_SEASONRESUMED,
    FLOW_SEASONEND,
    FLOW_STATISTICS,
    FLOW_STATISTICSAFTERMATCH,
    FLOW_FRONTENDENTRY,
    FLOW_FRONTENDRETURN,
    FLOW_CONTESTENTRY,
    FLOW_CONTESTRETURN,
    FLOW_CONTEST,
    FLOW_CONTESTRESULTS,
    FLOW_TOURNAMENT,
    FLOW_TOURNAMENTRESULTS,
    FLOW_DRAFTEXIT,
    FLOW_COUNT,
};

// Navigation targets besides screen ids.
constexpr int32_t SCREEN_NAVNEXT = 1000000;
constexpr int32_t SCREEN_NAVSTAY = 2000000;
constexpr uint32_t FE_MODELEFT = 0x200000;

// The screen runner's state: screen ids and a flow id only, so that a save can copy it
// whole (the routines are found again through the table).
struct ScreenRunnerState {
    int32_t lastRoutine;  // the id whose routine ran last
    int32_t lastScreen;
    int32_t nextRoutine;  // 0 none
    int32_t nextScreen;
    int32_t currentScreen;
    int32_t flow;  // -1 none
    int32_t position;
    int32_t flowEnded;
    int32_t reserved[3];
    // The season set-up's choices the league screens and the ratings read; a save carries
    // them with the rest of the state.
    int32_t seasonOption1;  // word 11
    int32_t seasonOption2;  // word 12
    int32_t seasonInnings;  // word 13: the innings index chosen
    int32_t seasonOption7;  // word 14: ratings blend in the stored rating while it is 0
    int32_t reservedLeague[16];
};
static_assert(sizeof(ScreenRunnerState) == 124);
static_assert(offsetof(ScreenRunnerState, seasonOption1) == 44 &&
              offsetof(ScreenRunnerState, seasonOption7) == 56);
extern ScreenRunnerState SCREEN_runner;

// 48 entries by id (0 empty) and the end word.
extern ScreenRoutine ScreenTable[49];
// The owners of the league, team-building and network screens put their routines in as they
// land; null restores the stand-in that names the missing screen and goes to the main menu.
void SCREEN_SetRoutine(int32_t id, ScreenRoutine routine);
// The routine's name as the table lists it ("" outside 1..47).
const char* SCREEN_RoutineName(int32_t id);

const int32_t* SCREEN_FlowList(int32_t flow);

// Sets the next screen; an id outside 1..47 ends the program with a message.
void SCREEN_SetNext(int32_t id);
void SCREEN_GoTo(int32_t id);
int32_t SCREEN_GetLastScreen();
// Starts a flow at position 0 without naming a screen (mode starters name their first one).
void SCREEN_SetFlow(int32_t flow);
// Starts a flow at `position` and names the screen there.
void SCREEN_StartFlowAt(int32_t flow, int32_t position);
int32_t SCREEN_NextInFlow();
int32_t SCREEN_PrevInFlow();
// Ends the current flow directly, as screens that start a match do.
void SCREEN_EndFlow();

struct ScreenNavButton {
    const char* name;
    int32_t target;
};
int32_t SCREEN_HandleNavButtons(const ScreenNavButton* list);
int32_t FE_AskQuitMode();
