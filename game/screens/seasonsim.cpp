// The hub's simulation of games and days, and the computer's trade offers between days.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fewidget.h"
#include "game/ingame/chartfiles.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/league/simblock.h"
#include "game/league/simgame.h"
#include "game/screens/seasonhub.h"
#include "game/screens/trade.h"
#include "game/screens/tradegen.h"
#include "game/shell/lang.h"
#include "tolm/cmn/maths.h"

namespace {

using namespace seasonhub;

constexpr int32_t kPadSlots = 8, kNoSide = 2;

SeasonHubState& hub() { return SEASONSCR_hub; }
SeasonDayView& view() { return SEASONSCR_hub.view; }
uint8_t* rec() { return LEAGUE_GetSeasonRecord(); }

bool cpu_trades_on() { return SETTINGS_Get()->seasonSetup290 != 0; }

void merge_hit_files() {
    CHART_MergeSeasonHits();
    CHART_DeleteGameFiles();
}

// The visible slot of game g of the shown day, or null.
FeElement* visible_slot(int32_t day, int32_t g) {
    const int32_t v = g - view().topRow;
    if (day != view().shownDay || v < 0 || v >= SEASONSCR_VISIBLE_SLOTS) return nullptr;
    return game_slot(v);
}

void show_named(FeElement* s, const char* name, bool on) {
    if (FeElement* e = s ? FEELEM_ChildNamed(s, name) : nullptr) {
        if (on)
            FEELEM_Show(e);
        else
            FEELEM_Hide(e);
    }
}
void face_named(FeElement* s, const char* name, int32_t face) {
    if (FeElement* e = s ? FEELEM_ChildNamed(s, name) : nullptr) FEELEM_ShowButtonFace(e, face);
}

void show_result(FeElement* s) {
    if (!s) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d-%d", SIM_Block.lineScore[1].runs, SIM_Block.lineScore[0].runs);
    if (FeElement* score = FEELEM_ChildNamed(s, "SCORETXT")) {
        FEELEM_SetText(score, text);
        FEELEM_Show(score);
    }
    show_named(s, "ATSHP", false);
    face_named(s, "SIMBUTTON", kFaceDisabled);
    face_named(s, "PLAYBUTTON", kFaceDisabled);
    for (const char* name : {"CPUBUT", "CPUTXT"}) show_named(s, name, true);
    for (const char* name : {"USERBUT", "USERTXT"}) show_named(s, name, false);
}

void show_unplayed(FeElement* s) {
    show_named(s, "SCORETXT", false);
    show_named(s, "ATSHP", true);
    face_named(s, "SIMBUTTON", kFaceNormal);
    face_named(s, "PLAYBUTTON", kFaceNormal);
}

bool simulable(uint32_t word) { return (word & 0x40) == 0 && (word & SEASON_GAME_PLAYED) == 0; }

// One game of a day through the simulation; false when the user stopped it.
bool simulate_one(int32_t day, int32_t g) {
    // This wipes abort and progressHook along with the rest, so a stop left from an earlier game
    // is forgotten and the hook has to be set again below, after the wipe.
    std::memset(&SIM_Block, 0, sizeof SIM_Block);
    SEASON_SetupScheduledGame(day, g, 1);
    hub().simulating = 1;
    hub().pauseHeard = 0;
    SIM_SetProgressRoutine(SEASONSCR_PROGRESS_ID, SEASONSCR_SimProgress);
    SIM_Block.progressHook = SEASONSCR_PROGRESS_ID;
    SEASONSCR_SimProgress(0);
    for (int32_t pad = 0; pad < kPadSlots; ++pad) FE_SetPadSide(pad, kNoSide);
    SIM_PlayGame();
    // The score is drawn before the abort test, so a stopped game briefly shows its partial
    // result; both callers put the slot back with show_unplayed.
    show_result(visible_slot(day, g));
    if (SIM_Block.abort == SIM_ABORT) {
        LEAGUE_StoreSettings();
        hub().simulating = 0;
        return false;
    }
    // The computer bit is merged into a freshly read word so the game's other bits survive.
    SEASON_SetGameWord(rec(), day, g, SEASON_GameWord(rec(), day, g) | SEASON_GAME_COMPUTER);
    SEASON_RecordSimGameResult();
    hub().simulating = 0;
    SIM_Block.progressHook = 0;
    // The view holds its own copy of the day, so it is brought in line here; otherwise a redraw
    // from it would still show the game as unplayed.
    if (day == view().shownDay) {
        view().games[g].played = 1;
        view().games[g].cpu = 1;
    }
    SEASONSCR_SimProgress(0);
    return true;
}

// The day after a finished one: season over, or the next day with games shown and an offer
// perhaps made. True when the trade popup opened.
bool next_day(int32_t advanced) {
    // Of the codes from SEASON_AdvanceDay, 3 ends the season and 0 moves the hub on; with any
    // other value the view stays where it is and no offer is tried.
    if (advanced == 3) {
        set_season_over();
        return false;
    }
    if (advanced != 0) return false;
    move_to_current_day();
    store_front_end_club();
    return SEASONSCR_CheckTradeOffer() != 0;
}

// Asks only when the shown day lies after the current one, since the days between would be
// simulated too. A result of 1 from the overlay cancels; without a root or an OVERLAY2 in the
// layout the answer counts as yes.
bool ask_before_later_day() {
    if (view().shownDay <= SEASON_GetCurrentDay()) return true;
    FeElement* root = FELAYOUT_Root();
    if (!root || !FELAYOUT_FindByName(root, "OVERLAY2")) return true;
    SFX_Command(kSoundButton);
    return SCREEN_RunOverlayByName("OVERLAY2", "NOBUTTON", "YESBUTTON", nullptr) != 1;
}

}  // namespace

namespace seasonhub {
bool stopped() { return SIM_Block.abort == SIM_ABORT; }
}  // namespace seasonhub

// Runs as the simulation's hook and is also called directly before and after each game. Each call
// reads input and draws a frame, which keeps the pause button working; pauseHeard limits its sound
// to once per game, though the abort flag is set on every press seen.
void SEASONSCR_SimProgress(int32_t) {
    const uint32_t code = FE_ReadInput();
    FE_Navigate(code);
    if (FE_IsPressedNowByName("PAUSEBUTTON")) {
        if (!hub().pauseHeard) SFX_Command(kSoundWeb);
        hub().pauseHeard = 1;
        SIM_Block.abort = SIM_ABORT;
    }
    SCREEN_Frame();
}

// Works on the current day, whichever day is shown, and does not advance it; SEASONSCR_FinishDay
// does that. The result is 0 for a bad index, an empty or played game, and a game the user
// stopped.
int32_t SEASONSCR_SimulateGame(int32_t g) {
    const int32_t day = SEASON_GetCurrentDay();
    if (g < 0 || g >= SEASON_GAMES_PER_DAY || day < 0 || day >= SEASON_MAX_DAYS) return 0;
    if (!simulable(SEASON_GameWord(rec(), day, g))) return 0;
    CHART_DeleteGameFiles();
    const bool recorded = simulate_one(day, g);
    merge_hit_files();
    if (!recorded) show_unplayed(visible_slot(day, g));
    return recorded ? 1 : 0;
}

namespace {

// Reached means the run met its end game with the day still open, so the caller must not advance
// the day as it does after Complete.
enum class DayRun { Complete, Stopped, Reached };

// The day's games in order up to (not including) game `end`: played ones are skipped, empty
// ones draw a frame, the others are simulated, user games too.
DayRun run_games(int32_t day, int32_t end) {
    for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
        // An end of -1 matches no game, so the whole day runs. An end equal to
        // SEASON_GAMES_PER_DAY is not met either, and the day then counts as Complete.
        if (g == end) return DayRun::Reached;
        const uint32_t word = SEASON_GameWord(rec(), day, g);
        if (word & SEASON_GAME_PLAYED) continue;
        if (!(word & 0x40) && !simulate_one(day, g)) {
            if (FeElement* s = visible_slot(day, g)) {
                show_unplayed(s);
                FEELEM_HideByName(s, "HILITE");
            }
            return DayRun::Stopped;
        }
        SCREEN_Frame();
    }
    return DayRun::Complete;
}

}  // namespace

int32_t SEASONSCR_SimulateDay() {
    if (!ask_before_later_day()) return 0;
    const int32_t day = SEASON_GetCurrentDay();
    if (view().shownDay < day) SEASONSCR_BuildDayView(day);
    // Cleared here as well as in simulate_one, because a day with nothing left to simulate does
    // not get that far and stopped() would still report the earlier stop.
    SIM_Block.abort = 0;
    CHART_DeleteGameFiles();
    const DayRun run = day < SEASON_MAX_DAYS ? run_games(day, -1) : DayRun::Complete;
    merge_hit_files();
    if (run == DayRun::Stopped) return 0;
    next_day(SEASON_AdvanceDay());
    return 1;
}

void SEASONSCR_SimulateUntil(int32_t lastGame) {
    if (!ask_before_later_day()) return;
    // Taken before the view is moved to the current day. With current day 10, shown day 12 and
    // lastGame 4, days 10 and 11 run in full, then games 0 to 4 of day 12, and the season stays on
    // day 12.
    const int32_t target = view().shownDay;
    SIM_Block.abort = 0;
    move_to_current_day();
    CHART_DeleteGameFiles();
    for (;;) {
        const int32_t day = SEASON_GetCurrentDay();
        if (day > target || day >= SEASON_MAX_DAYS) break;
        if (run_games(day, day == target ? lastGame + 1 : -1) != DayRun::Complete) break;
        const int32_t advanced = SEASON_AdvanceDay();
        if (next_day(advanced)) {
            SIM_Block.abort = SIM_ABORT;  // the offer comes first: no game starts
            break;
        }
        if (advanced != 0) break;
    }
    merge_hit_files();
}

void SEASONSCR_FinishDay() {
    const int32_t day = SEASON_GetCurrentDay();
    if (!day_complete(day)) {
        if (FeElement* s = game_slot(hub().lastPressedSlot)) FEELEM_ShowByName(s, "HILITE");
        return;
    }
    next_day(SEASON_AdvanceDay());
}

int32_t SEASONSCR_CheckTradeOffer() {
    // Drawn before the settings test, so each call uses up one random number even with computer
    // trades off.
    const uint32_t r = RAND_next();
    if (!cpu_trades_on()) return 0;
    const int32_t phase = TRADEGEN_SeasonPhase();
    if (phase != hub().lastTradePhase) {
        LEAGUE_ClearTradeOfferMarks();
        hub().lastTradePhase = phase;
    }
    // Phase 1 goes on for one value in four, other phases below 4 for odd values, and phase 4
    // upward every time. A draw of 5 passes in both cases; 7 fails in phase 1 but passes in phase
    // 2.
    if (phase < 4 && (phase == 1 ? (r & 3) != 1 : (r & 1) == 0)) return 0;
    const TradeRecord* offer = TRADEGEN_GenerateOffer();
    if (offer->words[0] == -1) return 0;
    const int32_t a = offer->words[0], b = offer->words[4];
    const bool userA = SEASONSCR_IsUserTeam(a) != 0, userB = SEASONSCR_IsUserTeam(b) != 0;
    // Two computer teams trade at once, logged if the trade succeeds, and two user teams get no
    // offer. Only a mixed pair opens the popup, with the computer's team as the one offering.
    if (userA == userB) {
        if (!userA && TRADEGEN_ExecuteTrade(offer)) TRADEGEN_LogTrade(offer);
        return 0;
    }
    SEASONSCR_ShowTradeOffer(userA ? b : a);
    return 1;
}

namespace {

void player_text(FeElement* ov, const char* name, int32_t id) {
    FeElement* e = FEELEM_ChildNamed(ov, name);
    if (!e) return;
    int32_t team = 0, slot = 0;
    char text[32] = "";
    // A negative id leaves the text empty, and the element is still shown, blank.
    LEAGUE_FindPlayer(id, &team, &slot);
    if (id >= 0) TEAM_GetPlayerName(team, slot, text);
    FEELEM_SetText(e, text);
    FEELEM_Show(e);
}

void hide_child(FeElement* ov, const char* name) {
    if (FeElement* e = FEELEM_ChildNamed(ov, name)) FEELEM_Hide(e);
}

}  // namespace

void SEASONSCR_ShowTradeOffer(int32_t c) {
    const TradeRecord* r = TRADEGEN_Record();
    if (c != r->words[0] && c != r->words[4]) return;
    const bool cIsA = c == r->words[0];
    const int32_t u = cIsA ? r->words[4] : r->words[0];
    // Each side of the record is a team word followed by its players: words 0 to 2 and words 4 to
    // 6. If the offering team is in word 4, it gives words 5 and 6 and takes 1 and 2.
    const int16_t* gives = cIsA ? &r->words[1] : &r->words[5];
    const int16_t* takes = cIsA ? &r->words[5] : &r->words[1];
    hub().popupOpen = 1;
    FeElement* ov = popup();
    if (!ov) return;
    FEELEM_Show(ov);
    FEELEM_SetInputLayer(ov);
    if (FeElement* e = FEELEM_ChildNamed(ov, "OFFERTEAMTEXT"))
        FEELEM_SetText(e, front_end_text(LANG_TeamTextId948(c)));
    if (FeElement* e = FEELEM_ChildNamed(ov, "DECISIONTEAM"))
        FEELEM_SetText(e, front_end_text(LANG_TeamTextId948(u)));
    // A negative second player marks a one-for-one trade. The names of the other layout are hidden
    // in both branches, since an earlier offer may have left them on show.
    if (gives[1] >= 0) {
        player_text(ov, "TWOFORTWOTEXT1", gives[0]);
        player_text(ov, "TWOFORTWOTEXT2", gives[1]);
        player_text(ov, "TWOFORTWOTEXT3", takes[0]);
        player_text(ov, "TWOFORTWOTEXT4", takes[1]);
        hide_child(ov, "ONEFORONETEXT1");
        hide_child(ov, "ONEFORONETEXT2");
    } else {
        player_text(ov, "ONEFORONETEXT1", gives[0]);
        player_text(ov, "ONEFORONETEXT2", takes[0]);
        for (const char* name : {"TWOFORTWOTEXT1", "TWOFORTWOTEXT2", "TWOFORTWOTEXT3", "TWOFORTWOTEXT4"})
            hide_child(ov, name);
    }
    FEELEM_Invalidate(ov);
    SCREEN_Frame();
    SFX_Command(kSoundButton);
}
