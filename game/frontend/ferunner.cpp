/*
 * Runs the front end around matches. APP_RunFrontEnd chooses a flow by the state it gets,
 * SCREEN_StartFlow sets it up through SCREEN_StartFlowAt, and SCREEN_RunLoop calls routines from
 * ScreenTable until one leaves flowEnded set. The runner and the screens talk through
 * SCREEN_runner: its next fields are cleared before each call, so a screen has to name its
 * successor anew. After a finished match APP_ModeStep must book the result before the return flow
 * starts.
 */
#include "game/frontend/ferunner.h"

#include "game/broadcast/sfx.h"
#include "game/frontend/fetable.h"
#include "game/league/league.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/shell/appexit.h"
#include "game/shell/debug.h"
#include "tolm/cmn/abort.h"

namespace {

constexpr int32_t kContestMode = 5;
constexpr int32_t kSeasonStats = 1;
constexpr int32_t kPlayoffStats = 2;
constexpr int32_t kMenuMusic = 1015;

APP_ModeBooks books = {};

// These three screens leave lastScreen and lastRoutine alone, so after one of them both still tell
// of the screen before it.
bool remembered(int32_t id) {
    return id != SCREEN_CREATEENTRY && id != SCREEN_CREATE && id != SCREEN_FACEEDIT;
}

void missing_book(const char* name) {
    APP_DebugPrintf("APP_ModeStep - %s is not there yet; nothing booked\n", name);
}

// A screen that neither names the next one nor ends its flow leaves the runner nowhere to
// go; that is a fault of the screen, not a normal quit.
void no_next_screen(int32_t id) {
    SYS_ABORT("SCREEN_RunLoop - screen %d (%s) named no next screen\n", id, SCREEN_RoutineName(id));
}

}  // namespace

// The table is copied, so the caller's may go away afterwards; null clears all the routines.
void APP_SetModeBooks(const APP_ModeBooks* books_) { books = books_ != nullptr ? *books_ : APP_ModeBooks{}; }
const APP_ModeBooks& APP_GetModeBooks() { return books; }

void SCREEN_StartFlow(int32_t first) {
    SCREEN_runner.lastRoutine = 0;
    SCREEN_runner.lastScreen = 0;
    SCREEN_runner.currentScreen = 0;
    const bool contest = SETTINGS_Get()->gameMode == kContestMode;
    int32_t flow = contest ? FLOW_CONTESTRETURN : FLOW_FRONTENDRETURN;
    if (first) flow = contest ? FLOW_CONTESTENTRY : FLOW_FRONTENDENTRY;
    SCREEN_StartFlowAt(flow, 0);
    // A season or play-off match comes back into its mode: the results, then the mode's hub
    // (the return flow would lead to the main menu and leave the mode).
    if (first || contest) return;
    const int32_t stats = SETTINGS_Get()->statMode;
    if (stats == kSeasonStats) SCREEN_StartFlowAt(FLOW_SEASONRESUMED, 1);
    if (stats == kPlayoffStats) SCREEN_StartFlowAt(FLOW_PLAYOFFSRESUMED, 1);
}

int32_t SCREEN_RunLoop() {
    GameSettings* settings = SETTINGS_Get();
    MATCH_state.teams[0] = settings->sideTeam[0];
    MATCH_state.teams[1] = settings->sideTeam[1];
    int32_t routine = SCREEN_runner.nextRoutine;
    for (;;) {
        // Cleared before the call, so a non-zero value afterwards was set while this screen ran.
        SCREEN_runner.nextRoutine = 0;
        SCREEN_runner.currentScreen = SCREEN_runner.nextScreen;
        SCREEN_runner.nextScreen = 0;
        const int32_t id = SCREEN_runner.currentScreen;
        if (routine < SCREEN_FIRST || routine > SCREEN_LAST) {
            no_next_screen(SCREEN_runner.lastScreen);
            return 0;
        }
        ScreenTable[routine]();
        if (remembered(id)) {
            SCREEN_runner.lastScreen = id;
            SCREEN_runner.lastRoutine = routine;
        }
        // Tested before nextRoutine, so the screen that ends a flow need not name a successor.
        if (SCREEN_runner.flowEnded) break;
        routine = SCREEN_runner.nextRoutine;
        if (routine == 0) {
            no_next_screen(id);
            return 0;
        }
    }
    // The teams go back to the settings only when the flow ended; the error returns above skip
    // this.
    settings->sideTeam[1] = MATCH_state.teams[1];
    settings->sideTeam[0] = MATCH_state.teams[0];
    MATCH_state.reserved4 = 0;
    settings->option26 = settings->innings;
    return 1;
}

int32_t APP_ModeStep() {
    const GameSettings* settings = SETTINGS_Get();
    // The contest is tested first, so statMode has no say in a contest.
    if (settings->gameMode == kContestMode) {
        if (books.recordContest != nullptr) {
            books.recordContest();
        } else {
            missing_book("the contest top ten");
        }
    } else if (settings->statMode == kSeasonStats) {
        if (books.recordSeasonGame != nullptr) {
            books.recordSeasonGame();
        } else {
            missing_book("SEASON_RecordGameResult");
        }
    } else if (settings->statMode == kPlayoffStats) {
        // Both routines are required, because the series lengths are applied to the same season
        // record just before the game is booked in it.
        if (books.applySeriesLengths != nullptr && books.recordPlayoffGame != nullptr) {
            uint8_t* season = LEAGUE_GetSeasonRecord();
            books.applySeriesLengths(season);
            books.recordPlayoffGame(season);
        } else {
            missing_book("PLAYOFF_RecordPlayedGame");
        }
    }
    return 0;
}

int32_t APP_RunFrontEnd(int32_t state) {
    // Only a first entry clears the modes; after a match APP_ModeStep and SCREEN_StartFlow still
    // read them.
    if (state == 0) {
        SETTINGS_Get()->statMode = 0;
        SETTINGS_Get()->gameMode = 0;
    }
    int32_t result = 0;
    while (result == 0) {
        if (state == 0) {
            SCREEN_StartFlow(1);
            SFX_Command(kMenuMusic, -1, -1, -1);
            result = SCREEN_RunLoop();
        } else if (state == 1) {
            APP_ModeStep();
            // Any value but 0, 1 and 2 leads to the return flow. With state 1 the first pass books
            // the match and leaves result 0, the second runs SCREEN_StartFlow(0), and no later
            // pass books it again.
            state = 5;
        } else if (state == 2) {
            SCREEN_StartFlow(1);
            result = SCREEN_RunLoop();
        } else {
            SCREEN_StartFlow(0);
            result = SCREEN_RunLoop();
        }
    }
    return result;
}
