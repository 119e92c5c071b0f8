/*
 * Turns the state of the match into spoken score, outs and end-of-inning lines. Each entry point
 * checks whether its line is due, sets the speech priority and then calls the phrase function, in
 * that order, since a closed line resets the priority. The match is only read here, except for
 * commentaryStyle, which is picked anew when a half ends.
 */
#include "game/match/playtalk.h"

#include <cstdlib>

#include "game/broadcast/pbptrigger.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/speech.h"
#include "game/league/settings.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"

namespace {

constexpr int32_t kPitchScorePriority = 9;
constexpr int32_t kPlayScorePriority = 6;
constexpr int32_t kOutsPriority = 5;
constexpr int32_t kEndOfTopPriority = 29;
constexpr int32_t kBreakPriority = 4;
constexpr int32_t kFinalPriority = 30;
constexpr int32_t kStealPriority = 26;
constexpr int32_t kCloseMargin = 3;
constexpr uint8_t kSeasonMode = 1, kPlayoffMode = 2;

MatchState& M() { return MATCH_state; }
bool fromSecondInning() { return M().inning >= 2; }

// 1 when a runner who is not out stands on the base (1..3).
int16_t occupied(int32_t base) {
    MatchState& m = M();
    // Slots are searched by the runner's own base, not by slot index, and a runner already out
    // doesn't count.
    for (uint32_t handle : m.runnerSlot) {
        const PlayerActor* r = MATCH_Actor(m, handle);
        if (r && !(r->flags & ACTOR_OUT) && r->base == base) return 1;
    }
    return 0;
}

bool playoffs() { return SETTINGS_block.gameMode == kPlayoffMode; }

// After the home half: the late-innings line, which for the last inning to come speaks only
// while the batting side trails or narrowly leads; the inning-break line in its place.
void sayLateOrBreak(int32_t late) {
    const MatchState& m = M();
    const int32_t side = m.battingSide & 1;
    const int32_t ratio = PBP_ClassifyScoreRatio(side);
    // For late class 2 a ratio below 0 or equal to 1 keeps the late line, while 0 or 2 gives the
    // inning break; other classes skip the ratio test.
    if (late != 2 || ratio < 0 || ratio == 1)
        PBP_SayLateInnings(static_cast<int16_t>(side), static_cast<int16_t>(ratio),
                           static_cast<int16_t>(late));
    else
        PBP_SayInningBreak(m.inning);
}

void sayHalfOver() {
    MatchState& m = M();
    if (m.battingSide == 1) {
        SPEECH_SetPriority(kEndOfTopPriority);
        PBP_SayFinalLine(m.inning, m.inningsToPlay);
    }
    // Every line closed resets the priority: the closing style is picked first.
    m.commentaryStyle = static_cast<uint8_t>(PBP_EndUtterancePickStyle());
    if (m.battingSide == 1) return;
    SPEECH_SetPriority(kBreakPriority);
    const int32_t late = PBP_GetLateInningClass(1);
    // A margin of three still counts as close: 5-2 in a late inning takes the late line, 5-1 gets
    // the recap.
    if (std::abs(m.totals[0].runs - m.totals[1].runs) <= kCloseMargin && late > 0) {
        sayLateOrBreak(late);
        return;
    }
    const int16_t finalInning = m.inning == m.inningsToPlay ? 1 : 0;
    PBP_SayInningRecap(SETTINGS_block.gameMode == kSeasonMode, playoffs(), finalInning, 0, 0, 0, 0, 0, 0, 0,
                       0, 0, 0, 0, 0, 0);
}

void sayGameOver() {
    const MatchState& m = M();
    // Side 0 needs strictly more runs, so equal totals would name side 1.
    const int32_t winner = m.totals[0].runs > m.totals[1].runs ? 0 : 1;
    const TeamTotals &w = m.totals[winner], &l = m.totals[1 - winner];
    const int32_t cls = PLAY_FinalScoreClass(w.runs, l.runs, l.hits);
    SPEECH_SetPriority(kFinalPriority);
    PBP_SayInningScore(static_cast<int16_t>(cls), 0, w.runs, l.runs, l.hits, static_cast<int16_t>(winner), 0,
                       0);
    if (playoffs()) return;
    // Set again because the score line before it has used up the first setting.
    SPEECH_SetPriority(kFinalPriority);
    PBP_SayHalfInningEnd();
}

}  // namespace

void PLAY_SayScoreLine(int32_t priority) {
    const MatchState& m = M();
    SPEECH_SetPriority(priority);
    PBP_SayScore(m.totals[0].runs, m.totals[1].runs);
}

// Outcome 0 stays silent, and so does the whole first inning.
void PLAY_SayPitchScore(int32_t outcome) {
    if (outcome != 0 && fromSecondInning()) PLAY_SayScoreLine(kPitchScorePriority);
}

void PLAY_SayPlayEndLines() {
    // The outs are spoken after each play, the score only from the second inning and when
    // scoreLine is set.
    const MatchState& m = M();
    SPEECH_SetPriority(kOutsPriority);
    PBP_SayOutsAfterPlay(m.outs, occupied(1), occupied(2), occupied(3));
    if (fromSecondInning() && m.scoreLine) PLAY_SayScoreLine(kPlayScorePriority);
}

void PLAY_SayEndOfHalf() {
    if (PLAY_IsGameOver())
        sayGameOver();
    else
        sayHalfOver();
}

void PLAY_SayStolenBase(int32_t base) {
    const MatchState& m = M();
    // The lead is read as it stands at the call, so the run from the steal must already be in the
    // totals: 4-3 for side 0 speaks, 5-3 does not.
    const bool homeAheadByOne = (m.battingSide & 1) == 0 && m.totals[0].runs - m.totals[1].runs == 1;
    // Base 4 is home; steals of second and third get no line here.
    if (base != 4 || !homeAheadByOne || PBP_GetLateInningClass(0) < 2) return;
    SPEECH_SetPriority(kStealPriority);
    PBP_SayOneRunGame();
}
