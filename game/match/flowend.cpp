// The end of the half-inning and of the game (states 24 to 28).
#include "game/broadcast/cine.h"
#include "game/broadcast/director.h"
#include "game/broadcast/gameaudio.h"
#include "game/ingame/finalscore.h"
#include "game/ingame/hud.h"
#include "game/ingame/hudboard.h"
#include "game/ingame/pad.h"
#include "game/league/gamelog.h"
#include "game/match/bullpen.h"
#include "game/match/fielder.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/playtalk.h"
#include "game/match/route.h"
#include "game/netplay/results.h"

namespace {

constexpr int32_t kGameOverScript = 49;
constexpr int32_t kBothTeams = 2;
constexpr int32_t kLogEndOfGame = 0xA2;
constexpr int32_t kMomentumLimit = 50, kMomentumReset = 25;

MatchState& M() { return MATCH_state; }
bool is_active(const PlayerActor* a) { return (a->flags & ACTOR_ACTIVE) != 0; }

// Logs the marker, the half's number, then the visitors' and the home runs. The number counts
// halves from 0: in the third inning it is 4 while the visitors bat and 5 for the home half.
void log_half_inning() {
    const MatchState& m = M();
    GAMELOG_Append(GAMELOG_HALF_INNING);
    GAMELOG_Append((m.inning - 1) * 2 + (m.battingSide == 0 ? 1 : 0));
    GAMELOG_Append(m.totals[1].runs);
    GAMELOG_Append(m.totals[0].runs);
}

// A sum beyond the limit drops back to half of it, not to the limit: 51 becomes 25 and -51 becomes
// -25, while 50 stays.
void clamp_momentum() {
    const int32_t sum = PLAY_MomentumSum();
    if (sum > kMomentumLimit)
        PLAY_SetMomentumSum(kMomentumReset);
    else if (sum < -kMomentumLimit)
        PLAY_SetMomentumSum(-kMomentumReset);
}

// Called again each time the state runs, until the teams have reached the dugouts and an active
// batter has finished his route. Only then do the sides change.
void half_over() {
    MatchState& m = M();
    m.hudState = 1;
    if (!TEAM_WalkToDugouts(kBothTeams)) return;
    HUD_ShowLineScore();
    m.halfInningChange = 1;
    const PlayerActor* batter = MATCH_Actor(m, m.batter);
    if (batter && is_active(batter) && !ROUTE_Done(batter)) return;
    // The inning advances only after the home half, so this test must come before battingSide is
    // flipped.
    if (m.battingSide == 0) ++m.inning;
    m.battingSide = m.battingSide ? 0 : 1;
    PLAY_SetState(1);
}

void game_over() {
    MatchState& m = M();
    for (UmpireFigure& u : m.umpires) u.figure.id = 0;
    for (PlayerActor& a : m.actors) a.flags &= ~ACTOR_ACTIVE;
    FINALSCORE_Show();
    PLAY_Byte(PLAY_BYTE_CATCHER_PLAY) = 0;
    PAD_ResetSlots();
    // A game may end level only where a tie rule ends it (the tie inning); it has no winner.
    const bool tied = m.totals[0].runs == m.totals[1].runs;
    MANAGER_CreditGameEnd(tied ? MANAGER_TIED_GAME : MATCH_IsHomeNotAhead());
    PLAY_SetState(26);
}

int32_t winning_side() { return M().totals[0].runs > M().totals[1].runs ? 0 : 1; }

// The winner's pads may skip the celebration. If no human plays the winning side, a pad of either
// side will do.
bool skip_to_final() {
    const int32_t winner = winning_side();
    if (PAD_AnyPadCondition(winner, PAD_GENERAL, PLAY_SKIP_CONTROL)) return true;
    return !MATCH_IsSideHuman(winner) && PAD_AnyPadCondition(-1, PAD_GENERAL, PLAY_SKIP_CONTROL);
}

}  // namespace

// The tests run in order and the first match decides. A 7-3 win with few hits passes the first two
// and gives 4; 7-5 with 9 hits for the loser reaches the last line, where the margin of 2 gives 1.
int32_t PLAY_FinalScoreClass(int32_t w, int32_t l, int32_t h) {
    if (w < 4) return 2;
    if (w >= 8 || (w >= 5 && h >= 12)) return 3;
    if (l < 5 || h < 9) return 4;
    return w - l < 3 ? 1 : 0;
}

void PLAY_StateEndHalf() {
    MatchState& m = M();
    for (PlayerActor& a : m.actors)
        if (is_active(&a)) PAD_ReleasePlayer(&a);
    m.further[0].active = 0;
    HUD_ClearWidgets();
    if (!PLAY_IsGameOver()) {
        GAMEAUDIO_OnHalfInningEnd();
        // The HUD shows the line score of the half that ended and counts its own time down.
        m.endOfHalf = 1;
    }
    // Must precede state 25, which changes the inning and the batting side this record is built
    // from.
    log_half_inning();
    clamp_momentum();
    // The end-of-game code follows the last half's record in the log.
    if (PLAY_IsGameOver()) {
        DIRECTOR_StartScript(kGameOverScript);
        GAMELOG_Append(kLogEndOfGame);
    }
    PLAY_SayEndOfHalf();
    m.scoreLine = 1;
    m.halfCounters[0] = m.halfCounters[1] = 0;
    PLAY_SetState(25);
}

void PLAY_StateHalfOver() {
    if (PLAY_IsGameOver())
        game_over();
    else
        half_over();
}

void PLAY_StateGameOverShow() {
    MatchState& m = M();
    CINE_StartGameEndCelebration();
    CINE_QueueEndingBanner();
    // Zero makes state 27 ask CINE_Update for a duration on its first run.
    m.cineCountdown = 0;
    PLAY_SetState(27);
}

void PLAY_StateGameOverWait() {
    MatchState& m = M();
    // A spent countdown is refilled from CINE_Update; if that gives nothing positive, the state
    // moves on at once. A value of 10 with 4 ticks a frame runs 6, 2, -2 and then asks again.
    if (m.cineCountdown <= 0) m.cineCountdown = static_cast<int16_t>(CINE_Update());
    PLAY_CrowdPadReactions(winning_side());
    if (m.cineCountdown > 0 && !skip_to_final()) {
        m.cineCountdown = static_cast<int16_t>(m.cineCountdown - m.frameTicks);
        return;
    }
    PLAY_SetState(28);
}

void PLAY_StateFinal() {
    MatchState& m = M();
    FINALSCORE_Update();
    // The result is reported only after the final score screen has cleared this flag.
    if (m.finalScore) return;
    RESULTS_ReportFinal();
    if (m.cinematic) CINE_Stop();
    m.runByte = 5;
}
