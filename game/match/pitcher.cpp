#include "game/match/pitcher.h"

#include "game/match/ball.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/render/anim.h"

namespace {

constexpr uint32_t kActionSetting = PITCH_ACTION_SETTING;
constexpr uint32_t kActionOnRubber = PITCH_ACTION_ON_RUBBER;
constexpr uint32_t kActionIdle = 0x20;
constexpr int32_t kAwardFirstState = 18;
constexpr int kStretchSet = 113, kStretchStart = 114, kWindupSet = 127, kWindupStart = 128;
constexpr uint16_t kPitchReleasedEvent = 1u << 3;
constexpr uint32_t kActionWalkingBack = 0x800000, kActionFollowThrough = 0x8000000, kActionCelebrating = 0x1000000;
constexpr int kWalkBack = 145, kFollowThrough = 146, kCelebrations = 0x4000;
constexpr uint16_t kStrikeoutEvents = 3u << 4;

// Set from the first delivery tick that finds a celebration due until it starts.
bool celebration_latch = false;

bool anim_ended(const PlayerActor* a) { return (a->figure.flags & ANIMF_ENDED) != 0; }

int delivering_phase(PlayerActor* pitcher)
{
    if (!celebration_latch) celebration_latch = PITCH_StrikeoutCelebrationDue() != 0;
    if (!anim_ended(pitcher)) return 0;
    if (celebration_latch) {
        PITCH_PlayStrikeoutCelebration();
        celebration_latch = false;
    } else {
        ANIM_Play(&pitcher->figure, kFollowThrough, pitcher->figure.heading, 0);
        pitcher->action = kActionFollowThrough;
    }
    return 0;
}

MatchState& M() { return MATCH_state; }

void play_set(int id, int32_t atEnd)
{
    PlayerActor* pitcher = MATCH_Actor(M(), M().pitcher);
    if (!pitcher) return;
    const int frame = atEnd ? pitcher->figure.frameCount - 1 : 0;
    ANIM_Play(&pitcher->figure, id, 1024, frame);
    pitcher->action = kActionSetting;
}

void play_start(int id)
{
    if (PlayerActor* pitcher = MATCH_Actor(M(), M().pitcher)) ANIM_Play(&pitcher->figure, id, 1024, 0);
}

}  // namespace

void PITCH_ResetPitcher(int32_t)
{
    MatchState& m = M();
    celebration_latch = false;
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    if (!pitcher || (pitcher->action & kActionSetting)) return;
    const FieldPoint& rubber = m.fieldSpot[1];
    const int32_t at[3] = {rubber.x, rubber.y, rubber.z};
    PLAYER_RouteTo(pitcher, pitcher->pos, at, 7);
    BALL_GiveTo(pitcher);
}

void PITCH_ReturnToRubber()
{
    MatchState& m = M();
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    if (!pitcher) return;
    const FieldPoint& rubber = m.fieldSpot[1];
    pitcher->pos[0] = rubber.x;
    pitcher->pos[1] = rubber.y;
    pitcher->pos[2] = rubber.z;
    pitcher->action = kActionOnRubber;
    pitcher->figure.lookFlags &= ~7u;
}

// The pitcher styles pick the set, start and idle animations; until they are read from his
// record every pitcher works in the first style of each kind.
void PITCH_PlayStretchSet(int32_t atEnd) { play_set(kStretchSet, atEnd); }
void PITCH_PlayWindupSet(int32_t atEnd) { play_set(kWindupSet, atEnd); }
void PITCH_StartSetFromStretch() { play_start(kStretchStart); }
void PITCH_StartSetFromWindup() { play_start(kWindupStart); }

void PITCH_StartSetPosition()
{
    MatchState& m = M();
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    if (!pitcher || m.flowState == kAwardFirstState || m.holder != m.pitcher) return;
    if (pitcher->action & (PITCH_ACTION_BLOCKED | PITCH_ACTION_SETTING)) return;
    if (pitcher->figure.flags & ANIMF_LOCKED) return;
    const bool idle = pitcher->action == kActionOnRubber || pitcher->action == kActionIdle;
    if (RUNNER_AnyOnBase()) {
        m.fromStretch = 1;
        if (idle) PITCH_PlayStretchSet(0);
    } else if (idle) {
        PITCH_PlayWindupSet(0);
    }
}

void PITCH_IdleAnimations()
{
    MatchState& m = M();
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    if (!pitcher) return;
    const uint32_t a = pitcher->action;
    const bool ended = (pitcher->figure.flags & ANIMF_ENDED) != 0;
    const bool waiting = m.pitchType == PITCH_NONE || a == 0x80000000u || !ended;
    if (waiting && (!(a & PITCH_ACTION_CHOSEN) || !m.contest)) return;
    if (a == PITCH_ACTION_CHOSEN) pitcher->action = PITCH_ACTION_READY;
}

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

void PITCH_WalkToRubber(int32_t startFrame)
{
    MatchState& m = M();
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    if (!pitcher) return;
    const FieldPoint& rubber = m.fieldSpot[1];
    const int32_t at[3] = {rubber.x, rubber.y, rubber.z};
    ANIM_Play(&pitcher->figure, kWalkBack, ROUTE_Heading(pitcher->pos, at), startFrame);
    pitcher->action = kActionWalkingBack;
}

int PITCH_StrikeoutCelebrationDue()
{
    MatchState& m = M();
    if (m.strikeout) return 1;
    const PlayerActor* batter = MATCH_Actor(m, m.batter);
    if (m.strikes < 3 || !batter || !(batter->animEvents & kStrikeoutEvents)) return 0;
    if (m.outs >= 2) return 1;
    for (int32_t base = 1; base <= 3; ++base)
        if (MATCH_Actor(m, m.runnerSlot[base])) return 0;
    return 1;
}

void PITCH_PlayStrikeoutCelebration()
{
    PlayerActor* pitcher = MATCH_Actor(M(), M().pitcher);
    if (!pitcher) return;
    pitcher->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
    ANIM_Play(&pitcher->figure, kCelebrations + MATCH_Rand15() % 11, pitcher->figure.heading, 0);
    pitcher->action = kActionCelebrating;
}

int PITCH_UpdatePhase()
{
    MatchState& m = M();
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    if (!pitcher) return 1;
    const uint32_t a = pitcher->action;
    if (m.outs >= 3) {
        if ((a & kActionCelebrating) && !anim_ended(pitcher)) return 0;
        pitcher->action = kActionOnRubber;
        return 1;
    }
    switch (a) {
    case kActionCelebrating:
    case kActionFollowThrough:
        if (anim_ended(pitcher)) PITCH_WalkToRubber(0);
        return 0;
    case kActionWalkingBack:
        if (!anim_ended(pitcher)) return 1;
        PITCH_ReturnToRubber();
        if (!m.contest) {
            BALL_GiveTo(pitcher);
            if (m.strikes < 3) PITCH_StartSetPosition();
        }
        return 1;
    case PITCH_ACTION_DELIVERING:
        return delivering_phase(pitcher);
    default:
        pitcher->action = kActionOnRubber;
        return 1;
    }
}
