#include "game/ingame/finalscore.h"

#include "game/ingame/padmap.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"

namespace {

constexpr int32_t kSkipControl = 29;

int32_t shown_ticks = 0;

}  // namespace

void FINALSCORE_Show() {
    MATCH_state.finalScore = 1;
    shown_ticks = 0;
}

void FINALSCORE_Update() {
    MatchState& m = MATCH_state;
    if (!m.finalScore) {
        shown_ticks = 0;
        return;
    }
    if (PAD_AnyPadCondition(-1, PAD_GENERAL, kSkipControl)) {
        m.finalScore = 0;
        return;
    }
    // With somebody at a controller the score stays up until he dismisses it.
    if (MATCH_IsSideHuman(0) || MATCH_IsSideHuman(1)) return;
    shown_ticks += m.frameTicks;
    if (shown_ticks >= FINALSCORE_TICKS) m.finalScore = 0;
}
