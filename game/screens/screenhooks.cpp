#include "game/screens/screenhooks.h"

#include "game/frontend/ferunner.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/league/league.h"
#include "game/netplay/netchatscr.h"
#include "game/netplay/netsetupscr.h"
#include "game/screens/draft.h"
#include "game/screens/draftord.h"
#include "game/screens/pcard.h"
#include "game/screens/picktm.h"
#include "game/screens/playoff.h"
#include "game/screens/playteam.h"
#include "game/screens/pregame.h"
#include "game/screens/calendar.h"
#include "game/screens/seasonscr.h"
#include "game/screens/standings.h"
#include "game/screens/teamselect.h"

void SCREENS_Install() {
    SCREEN_SetRoutine(SCREEN_PICKTEAM, PICKTEAM_Screen);
    SCREEN_SetRoutine(SCREEN_PLAYOFFTEAMPICK, PLAYOFF_TeamPickScreen);
    SCREEN_SetRoutine(SCREEN_PREGAME, PREGAME_Screen);
    SCREEN_SetRoutine(SCREEN_SEASONHUB, SEASONSCR_HubScreen);
    SCREEN_SetRoutine(SCREEN_SEASONTEAMSELECT, SEASONSCR_TeamSelectScreen);
    SCREEN_SetRoutine(SCREEN_STANDINGS, SEASONSCR_StandingsScreen);
    SCREEN_SetRoutine(SCREEN_CALENDAR, SEASONSCR_CalendarScreen);
    SCREEN_SetRoutine(SCREEN_DRAFTORDER, DRAFTORDER_Screen);
    SCREEN_SetRoutine(SCREEN_DRAFT, DRAFT_Screen);
    SCREEN_SetRoutine(SCREEN_NETSETUP, NETSETUP_Screen);
    SCREEN_SetRoutine(SCREEN_NETCHAT, NETCHAT_Screen);
    // Every screen load binds the card's panels, and every unload makes the card forget them.
    SCREEN_SetLayoutHook(PCARD_BindElements);
    LEAGUE_Hooks hooks = LEAGUE_GetHooks();
    hooks.legendIndex = PCARD_LegendIndex;
    hooks.recordPlayoffGame = PLAYOFF_RecordPlayedGame;
    hooks.recordPlayoffSimGame = PLAYOFF_RecordSimGame;
    hooks.checkPlayoffState = PLAYOFF_CheckState;
    LEAGUE_SetHooks(&hooks);
    APP_ModeBooks books = APP_GetModeBooks();
    books.applySeriesLengths = PLAYOFF_ApplySeriesLengths;
    books.recordPlayoffGame = PLAYOFF_RecordPlayedGame;
    APP_SetModeBooks(&books);
}
