/*
 * Poses the umpire figures and plays their calls. A reset puts each on his spot facing
 * fieldSpot[1]; the plate umpire then goes into and out of the pitch stance, with signal at 1
 * while he holds it. UMPIRE_Signal remembers safe calls by base and marks a runner signalled out,
 * and UMPIRE_ShowOut reads that mark so the notice is not added to the signal.
 */
#include "game/match/umpire.h"

#include <algorithm>

#include "game/ingame/hud.h"
#include "game/match/field.h"
#include "game/match/matchstate.h"
#include "game/match/runspeed.h"
#include "game/render/anim.h"

namespace {
constexpr int32_t kUmpireStance = 160;
constexpr int32_t kSignalSafe = 164;
constexpr int32_t kSignalOut = 163;
constexpr int32_t kKeepFacing = 1024;
constexpr int32_t kPlayOver = 4;
constexpr int32_t kPredictTicks = 60;
constexpr int32_t kBallAtBase = 32;     // the predicted ball this close makes a close play
constexpr int32_t kBallNearBase = 320;  // and the ball now this close

// Where the ball will be when the runner gets there; a held ball stays with its holder.
void predicted_ball(const MatchState& m, int32_t out[3]) {
    const BallState& b = m.ball;
    const int64_t t =
        m.holder ? 0 : std::min<int32_t>(b.arrivalTicks > 0 ? b.arrivalTicks : 0, kPredictTicks);
    // Velocity is 16.16 per tick: 2.5 (163840) over 30 ticks moves the ball 75 units. The 64-bit t
    // keeps the product from overflowing.
    for (int i = 0; i < 3; ++i) out[i] = b.pos[i] + static_cast<int32_t>((b.vel[i] * t) >> 16);
}

UmpireFigure* umpire_of(MatchState& m, int32_t base) {
    return base == 4 ? MATCH_Umpire(m, m.plateUmpire) : &m.umpires[base];
}
}  // namespace

void UMPIRE_ResetAll() {
    MatchState& m = MATCH_state;
    const FieldPoint& rubber = m.fieldSpot[1];
    const int32_t toward[3] = {rubber.x, rubber.y, rubber.z};
    for (int i = 0; i < MATCH_UMPIRES; ++i) {
        UmpireFigure& u = m.umpires[i];
        const FieldPoint& spot = m.umpireSpot[i];
        u.figure.flags = 0;
        u.word = 1;
        u.pos[0] = spot.x;
        u.pos[1] = spot.y;
        u.pos[2] = spot.z;
        ANIM_Play(&u.figure, kUmpireStance, FIELDER_HeadingTo(u.pos, toward), 0);
        u.signal = 0;
    }
}

namespace {
constexpr int32_t kPitchStance = 165, kLeaveStance = 166;

void plate_umpire_plays(UmpireFigure* u, int32_t anim, uint16_t signal) {
    const FieldPoint& rubber = MATCH_state.fieldSpot[1];
    const int32_t toward[3] = {rubber.x, rubber.y, rubber.z};
    ANIM_Play(&u->figure, anim, FIELDER_HeadingTo(u->pos, toward), 0);
    u->signal = signal;
}
}  // namespace

void UMPIRE_TakePitchStance() {
    UmpireFigure* u = MATCH_Umpire(MATCH_state, MATCH_state.plateUmpire);
    // Signal 1 means the stance is already held, so repeated calls do not restart the animation.
    if (u && u->signal != 1) plate_umpire_plays(u, kPitchStance, 1);
}

void UMPIRE_LeavePitchStance() {
    UmpireFigure* u = MATCH_Umpire(MATCH_state, MATCH_state.plateUmpire);
    if (u && u->signal == 1 && !(u->figure.flags & ANIMF_LOCKED)) plate_umpire_plays(u, kLeaveStance, 0);
}

void UMPIRE_Signal(PlayerActor* runner, int32_t base, int32_t safe) {
    MatchState& m = MATCH_state;
    if (!runner || (runner->flags & ACTOR_OUT) || base < 0 || base > 4 || m.outs >= 3 ||
        m.playPhase == kPlayOver)
        return;
    const uint32_t handle = MATCH_ActorHandle(m, runner);
    if (safe) {
        if (m.safeCallMemory[base] == handle) return;
        // Stored before the distance test, so a safe call dropped as not close is not tried again
        // for this runner until the entry changes.
        m.safeCallMemory[base] = handle;
    }
    int32_t ball[3];
    predicted_ball(m, ball);
    const FieldPoint& p = m.basePoint[base];
    const int32_t at[3] = {p.x, p.y, p.z};
    // The call is dropped only when both distances are too large: a predicted 50 with a present
    // 300 still gets a signal.
    if (PLAYER_GroundDistance(ball, at) >= kBallAtBase &&
        PLAYER_GroundDistance(m.ball.pos, at) >= kBallNearBase)
        return;
    m.lastCalledBase = static_cast<uint8_t>(base);
    UmpireFigure* u = umpire_of(m, base);
    if (!u) return;
    u->signal = 0;
    ANIM_Play(&u->figure, safe ? kSignalSafe : kSignalOut, kKeepFacing, 0);
    // The mark depends on the out animation having really started; otherwise UMPIRE_ShowOut can
    // still give the notice.
    if (!safe && u->figure.id == kSignalOut) runner->flags2 |= UMPIRE_CALL_MADE;
}

void UMPIRE_ShowOut(PlayerActor* runner) {
    if (!runner || (runner->flags2 & UMPIRE_CALL_MADE)) return;
    runner->flags2 |= UMPIRE_CALL_MADE;
    HUD_ShowCall(HUD_CALL_OUT);
}

void UMPIRE_ClearSafeCalls() {
    for (uint32_t& r : MATCH_state.safeCallMemory) r = 0;
}
