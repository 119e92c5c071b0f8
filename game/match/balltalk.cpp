/*
 * Decides whether the booth speaks about a ball in play. The functions keep no state of their own:
 * they test the shared match state or a classifier, return silently when the test fails, and
 * otherwise set the speech priority just before the call that says the line.
 */
#include "game/match/balltalk.h"

#include "game/broadcast/pbpquery.h"
#include "game/broadcast/pbptrigger.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/speech.h"
#include "game/match/catching.h"
#include "game/match/matchstate.h"

namespace {

MatchState& M() { return MATCH_state; }

// The error state of a fly a fielder could not hold.
constexpr uint8_t kDroppedBall = 1;

}  // namespace

void BALL_SayDroppedFly() {
    const MatchState& m = M();
    if (m.errorOnPlay != kDroppedBall) return;
    // The mask keeps the side at 0 or 1, so side 1 batting gives fielding side 0.
    const int32_t fielding = 1 - (m.battingSide & 1);
    SPEECH_SetPriority(BALL_LINE_PRIORITY);
    PBP_SayFielderPlay(BALL_MISSED_CATCH_CALL,
                       static_cast<int16_t>(PBP_PlayerIdAt(fielding, m.errorFielder)));
}

void BALL_SayWallLine(int16_t kind) {
    if (!FIELDER_WallCall()) return;
    SPEECH_SetPriority(BALL_LINE_PRIORITY);
    PBP_SayBallAtWall(kind);
}

void BALL_SayOutOfPlay(int16_t kind) {
    const int32_t* landing = M().ball.landingPoint;
    // A negative zone keeps the booth quiet; height plays no part.
    if (PBP_ClassifyHitZone(landing[0], landing[2], 0) < 0) return;
    SPEECH_SetPriority(BALL_LINE_PRIORITY);
    PBP_SayBallOutOfPark(kind);
}

void BALL_SayMissedCatch(const PlayerActor* receiver) {
    MatchState& m = M();
    if (m.contest || receiver == nullptr) return;
    SPEECH_SetPriority(BALL_MISSED_CATCH_PRIORITY);
    PBP_SayFielderPlay(BALL_MISSED_CATCH_CALL,
                       static_cast<int16_t>(PBP_ActorPlayerId(MATCH_ActorHandle(m, receiver))));
}
