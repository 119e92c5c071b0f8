#include "game/match/pitcher.h"

#include "game/match/ball.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/route.h"
#include "game/render/anim.h"

namespace {

constexpr uint32_t kActionSetting = 0x40000;
constexpr uint32_t kActionOnRubber = 0x200;
constexpr uint16_t kPitchReleasedEvent = 1u << 3;

MatchState& M() { return MATCH_state; }

}  // namespace

void PITCH_ResetPitcher(int32_t)
{
    MatchState& m = M();
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    if (!pitcher || (pitcher->action & kActionSetting)) return;
    const FieldPoint& rubber = m.fieldSpot[1];
    const int32_t at[3] = {rubber.x, rubber.y, rubber.z};
    PLAYER_RouteTo(pitcher, pitcher->pos, at, 7);
    BALL_GiveTo(pitcher);
}

// The set and wind-up animations come with the pitcher's delivery.
void PITCH_StartSetPosition() {}

int PITCH_ReceiveBall()
{
    MatchState& m = M();
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    if (!pitcher) return 0;
    if (m.holder != m.pitcher) {
        // A ball still on its way back keeps the pitcher waiting.
        if (m.thrower && m.ball.arrivalTicks) return 0;
        BALL_ClearFlight();
        BALL_GiveTo(pitcher);
        pitcher->action = kActionOnRubber;
        return 1;
    }
    m.pitchType = PITCH_NONE;
    if (PlayerActor* batter = MATCH_Actor(m, m.batter)) batter->animEvents &= static_cast<uint16_t>(~kPitchReleasedEvent);
    const FieldPoint& rubber = m.fieldSpot[1];
    if (pitcher->pos[0] == rubber.x && pitcher->pos[2] == rubber.z) pitcher->figure.heading = 640;
    pitcher->figure.queued = ANIM_NOANIM;
    return 1;
}
