/*
 * Connects the screens to the code that runs them by handing out function pointers in one pass.
 * Screen numbers get their routines in the front end's table, and the card module gets a hook tied
 * to the layouts. The league's hooks and the mode books are then fetched into locals, partly
 * overwritten and stored back, so that code reaches the playoff, line-up, news and contest
 * functions through pointers. The contest's setup record is also bound to the save code as raw
 * bytes, together with its checking function.
 */
#include "game/screens/screenhooks.h"

#include "game/frontend/ferunner.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/ingame/chartfiles.h"
#include "game/league/league.h"
#include "game/league/savefiles.h"
#include "game/netplay/netchatscr.h"
#include "game/netplay/derbynet.h"
#include "game/netplay/netpregame.h"
#include "game/netplay/netsetupscr.h"
#include "game/screens/draft.h"
#include "game/screens/draftord.h"
#include "game/screens/hrdbracket.h"
#include "game/screens/hrdresult.h"
#include "game/screens/hrdscreen.h"
#include "game/screens/hrdtourn.h"
#include "game/screens/hrdsetup.h"
#include "game/screens/leaders.h"
#include "game/screens/news.h"
#include "game/screens/freeagentscr.h"
#include "game/screens/pcard.h"
#include "game/screens/picktm.h"
#include "game/screens/playoff.h"
#include "game/screens/playhub.h"
#include "game/screens/playteam.h"
#include "game/screens/playtree.h"
#include "game/screens/pregame.h"
#include "game/screens/resultscr.h"
#include "game/screens/rewardscr.h"
#include "game/screens/rosters.h"
#include "game/screens/stadpick.h"
#include "game/screens/awards.h"
#include "game/screens/calendar.h"
// created players
#include "game/screens/createscr.h"
#include "game/screens/seasonscr.h"
#include "game/screens/standings.h"
#include "game/screens/statscr.h"
#include "game/screens/storescr.h"
#include "game/screens/statrank.h"
#include "game/screens/teamselect.h"
#include "game/screens/tradescr.h"
// the face editor and the taunt recorder
#include "game/screens/faceedit.h"
#include "game/screens/taunt.h"

// A screen number that gets no routine here keeps whatever the table already holds, so a new
// screen needs its own line. Several numbers can share one module, as the season hub, team select,
// standings and calendar do with SEASONSCR.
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
    SCREEN_SetRoutine(SCREEN_BOXSCORE, RESULTSCR_Screen);
    SCREEN_SetRoutine(SCREEN_CONTESTSETUP, HRD_SetupScreen);
    SCREEN_SetRoutine(SCREEN_NEWS, NEWS_Screen);
    SCREEN_SetRoutine(SCREEN_LEADERS, LEADERS_Screen);
    SCREEN_SetRoutine(SCREEN_TEAMSTATS, STATSCR_Screen);
    SCREEN_SetRoutine(SCREEN_TRADES, TRADE_Screen);
    SCREEN_SetRoutine(SCREEN_FREEAGENTS, FREEAGENT_Screen);
    SCREEN_SetRoutine(SCREEN_NETSETUP, NETSETUP_Screen);
    SCREEN_SetRoutine(SCREEN_NETCHAT, NETCHAT_Screen);
    // network pre-game
    SCREEN_SetRoutine(SCREEN_NETPREGAME, NETPREGAME_Screen);
    SCREEN_SetRoutine(SCREEN_DERBYNET, DERBYNET_Screen);
    // The rosters, awards, rewards and stadium pick screens.
    SCREEN_SetRoutine(SCREEN_REWARDS, REWARDSCR_Screen);
    SCREEN_SetRoutine(SCREEN_STADPICK, STADPICK_Screen);
    SCREEN_SetRoutine(SCREEN_AWARDS, AWARDS_Screen);
    SCREEN_SetRoutine(SCREEN_ROSTERS, ROSTERS_Screen);
    // The store and the play-off hub and tree.
    SCREEN_SetRoutine(SCREEN_STORE, STORE_Screen);
    SCREEN_SetRoutine(SCREEN_PLAYOFFHUB, PLAYOFF_HubScreen);
    SCREEN_SetRoutine(SCREEN_PLAYOFFTREE, PLAYOFF_TreeScreen);
    // created players
    SCREEN_SetRoutine(SCREEN_CREATEENTRY, CREATE_EditEntry);
    SCREEN_SetRoutine(SCREEN_CREATE, CREATE_Screen);
    // the face editor and the taunt recorder
    SCREEN_SetRoutine(SCREEN_FACEEDIT, FACEEDIT_Screen);
    SCREEN_SetRoutine(SCREEN_TAUNT, TAUNT_Screen);
    // The home-run tournament, the contest results and the top ten.
    SCREEN_SetRoutine(SCREEN_TOURNAMENT, HRD_TournamentScreen);
    SCREEN_SetRoutine(SCREEN_CONTESTRESULTS, HRD_ResultsScreen);
    SCREEN_SetRoutine(SCREEN_TOPTEN, HRD_TopTenScreen);
    // Every screen load binds the card's panels, and every unload makes the card forget them.
    SCREEN_SetLayoutHook(PCARD_BindElements);
    // Starting from the current hooks keeps the entries this function doesn't name; starting from
    // an empty struct would wipe them. The edits stay in the local until LEAGUE_SetHooks hands it
    // over.
    LEAGUE_Hooks hooks = LEAGUE_GetHooks();
    hooks.legendIndex = PCARD_LegendIndex;
    hooks.recordPlayoffGame = PLAYOFF_RecordPlayedGame;
    hooks.recordPlayoffSimGame = PLAYOFF_RecordSimGame;
    hooks.checkPlayoffState = PLAYOFF_CheckState;
    hooks.pickAllStarRoster = STATSCR_PickAllStarRoster;
    // A simulated season day's computer line-ups: built as the rosters screen builds its view
    // (a batter who left is replaced, the next starter pitches) and committed from it.
    hooks.buildCpuLineup = ROSTERS_BuildLineupView;
    hooks.commitLineup = ROSTERS_CommitLineup;
    hooks.newsChanged = NEWS_MarkDirty;
    // The hook takes a 32-bit player number but the chart call is given 16 bits, so a small lambda
    // does the narrowing: 0 to 65535 pass unchanged, while 65536 would become 0.
    hooks.appendHitRecord = [](int32_t player) { CHART_AppendHitRecord(uint16_t(player)); };
    hooks.resolveContestEntrants = HRD_ResolveDefaultEntrants;
    LEAGUE_SetHooks(&hooks);
    // The save code receives the address of HRD_setup as plain bytes and no size, so the layout of
    // that struct matters beyond the contest screens. HRD_CheckRecord goes along as the check for
    // the record.
    SAVE_BindTournamentRecord(reinterpret_cast<uint8_t*>(&HRD_setup), HRD_CheckRecord);
    // Same fetch, change and store as for the league hooks, so unnamed entries survive.
    // PLAYOFF_RecordPlayedGame sits in both tables, and a change to it reaches both callers.
    APP_ModeBooks books = APP_GetModeBooks();
    books.applySeriesLengths = PLAYOFF_ApplySeriesLengths;
    books.recordPlayoffGame = PLAYOFF_RecordPlayedGame;
    books.recordContest = HRD_RecordContest;
    APP_SetModeBooks(&books);
}
