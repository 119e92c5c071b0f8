// What the announcer says in the contest: the welcome, each batter up, each hit, the swing's
// result, the end of a turn and the winner. The words are the recordings'; these routines
// choose the line and hand it what it names.
#include "game/broadcast/phrases.h"
#include "game/broadcast/pbptrigger.h"
#include "game/broadcast/speech.h"
#include "game/league/stats.h"
#include "game/match/derby.h"
#include "game/match/derbywork.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/shell/apprand.h"

namespace {

// Most of these ranks are set immediately before the PBP call that speaks the line, so the two
// calls belong together. The welcome to a contest without targets sets no rank of its own.
constexpr int32_t kParticipantsPriority = 31, kBatterUpPriority = 18, kHitPriority = 12;
constexpr int32_t kTargetBonusPriority = 8, kFeetPriority = 10, kStreakPriority = 21;
constexpr int32_t kMatchupPriority = 4, kWinnerPriority = 30;
constexpr int32_t kHomeRunZone = 10;
constexpr int32_t kBunt = 5;
// Equal to kBunt by value alone: this is a statistic index, while kBunt is a hitType.
constexpr int32_t kHomeRunsField = 5;
constexpr uint32_t kHomeStadium = 33;
constexpr int32_t kLastInningLine = 26;

MatchState& M() { return MATCH_state; }
DerbyWork& W() { return DERBY_work; }

// Folds the participant to entry 0 or 1, so an index other than 1 reads the first entry and cannot
// run past the pair.
int16_t id_of(int32_t participant) { return static_cast<int16_t>(M().photoIds[0][participant == 1 ? 1 : 0]); }

int16_t home_runs_on_record(int32_t participant) {
    return static_cast<int16_t>(STATS_GetMatchStat(0, participant == 1 ? 1 : 0, 0, kHomeRunsField, 0));
}

int16_t score_of(int32_t participant) { return static_cast<int16_t>(DERBY_GetParticipantScore(participant)); }

}  // namespace

void DERBY_SayWelcome() {
    if (W().target) {
        SPEECH_SetPriority(kParticipantsPriority);
        PBP_SayDerbyParticipants(id_of(0), id_of(1));
        return;
    }
    PBP_SayDerbyWelcome(id_of(0), id_of(1), M().stadium == kHomeStadium ? 1 : 0, home_runs_on_record(0),
                        home_runs_on_record(1));
}

void DERBY_SayBatterUp(int32_t participant) {
    // The last participant has nobody after him, so 0 goes out as the next id. With a count of 2,
    // participant 0 is followed by the id of participant 1, and participant 1 by 0.
    const bool last = participant + 1 >= DERBY_Count();
    SPEECH_SetPriority(kBatterUpPriority);
    PBP_SayDerbyBatterUp(id_of(participant), last ? 0 : id_of(participant + 1),
                         static_cast<int16_t>(M().inning));
}

void DERBY_AnnounceHit(int32_t feet) {
    const MatchState& m = M();
    // The zone comes from the ball's landing point, not from where it is now, because
    // follow_flight calls this while the ball is still in the air. Zone 10 is tested first and so
    // overrides the bunt and shot lines.
    const int32_t zone = PBP_ClassifyHitZone(m.ball.landingPoint[0], m.ball.landingPoint[2], 0);
    SPEECH_SetPriority(kHitPriority);
    if (zone == kHomeRunZone) {
        PBP_SayDerbyHitDistance(static_cast<int16_t>(zone), static_cast<int16_t>(feet), 1);
        return;
    }
    if (m.hitType == kBunt) {
        PBP_SayDerbyOut();
        return;
    }
    // Maps hitType 1 to 0, 2 to 1 and the rest to 2. The ambience line is a fallback, tried when
    // the shot line returns 0 outside stadium 33.
    const int16_t kind = static_cast<int16_t>(m.hitType == 1 ? 0 : m.hitType == 2 ? 1 : 2);
    if (PBP_SayDerbyShotResult(kind) == 0 && m.stadium != kHomeStadium)
        PBP_SayDerbyAmbience(static_cast<int16_t>(zone), static_cast<int16_t>(feet), score_of(0), score_of(1),
                             static_cast<int16_t>(DERBY_GetCurrentBatter()), static_cast<int16_t>(m.inning));
}

void DERBY_SayDistance(int32_t feet) {
    const MatchState& m = M();
    // A pole hit in the target contest replaces the distance line altogether.
    if (W().target && DERBY_PoleHit()) {
        SPEECH_SetPriority(kTargetBonusPriority);
        PBP_SayDerbyTargetBonus();
        return;
    }
    const int32_t zone = PBP_ClassifyHitZone(m.ball.landingPoint[0], m.ball.landingPoint[2], 1);
    SPEECH_SetPriority(kHitPriority);
    PBP_SayDerbyHitDistance(static_cast<int16_t>(zone), static_cast<int16_t>(feet), 0);
}

void DERBY_SayHomeRun(int32_t participant, int32_t feet) {
    const MatchState& m = M();
    // Roughly one home run in four gets an inning line: a draw of 8 passes (8 & 3 is 0), a draw of
    // 5 does not. The draw comes before the inning test, so one number is used up whatever the
    // inning.
    const bool inningLine = (MATCH_Rand15() & 3) == 0 && m.inning < kLastInningLine;
    if (inningLine && (!W().target || W().inningTargets == 0)) {
        SPEECH_SetPriority(kStreakPriority);
        PBP_SayDerbyRound(static_cast<int16_t>(W().inningHomeRuns));
    } else if (inningLine) {
        SPEECH_SetPriority(kStreakPriority);
        PBP_SayDerbyStreak(static_cast<int16_t>(DERBY_GetStreak()), static_cast<int16_t>(W().inningTargets));
    } else {
        SPEECH_SetPriority(kFeetPriority);
        // score_home_run calls this after DERBY_CountHomeRun and DERBY_NoteHomeRun, so the total
        // read here is the one they leave behind.
        PBP_SayDerbyFeet(static_cast<int16_t>(feet),
                         static_cast<int16_t>(DERBY_ReadOf(DERBY_HOME_RUNS, 2, participant)));
    }
}

void DERBY_SayTurnEnd() {
    SPEECH_SetPriority(kMatchupPriority);
    if (!W().target) {
        PBP_SayDerbyMatchup(id_of(0), id_of(1), score_of(0), score_of(1), static_cast<int16_t>(M().inning),
                            static_cast<int16_t>(M().inningsToPlay));
        return;
    }
    // Which participant the line names is the presentation's own choice.
    const int32_t named = APP_Rand() & 1;
    // The lead class and the first score are seen from the named participant; named ^ 1 turns 0
    // into 1 and 1 into 0 for the other score.
    PBP_SayDerbyTurnEnd(id_of(named), static_cast<int16_t>(DERBY_LeadClass(named)), score_of(named),
                        score_of(named ^ 1), static_cast<int16_t>(M().inning));
}

void DERBY_SayWinner() {
    // The comparison is strict, so a level score such as 12 to 12 names participant 0.
    const int32_t winner = score_of(1) > score_of(0) ? 1 : 0;
    SPEECH_SetPriority(kWinnerPriority);
    if (!W().target) {
        PBP_SayDerbyStandings(id_of(winner), score_of(winner));
        return;
    }
    PBP_SayDerbyWinner(id_of(winner), static_cast<int16_t>(DERBY_LeadClass(winner)), score_of(winner));
}
