// Where the holder throws: a force, a tag play, the double-play pivot, the cut-off man or
// nowhere, from the ball's and the runners' times to each base.
#include <cstdint>

#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/fielderutil.h"
#include "game/match/matchstate.h"
#include "game/match/runner.h"
#include "game/match/runnerai.h"
#include "game/match/runspeed.h"

using namespace fielder_util;

namespace {

constexpr int32_t kNone = 19;
constexpr int32_t kCutoff = 10;

// Base -1 marks an empty candidate. Margin sets the runner's ticks against the ball's, and final
// makes a force beat a tag that is not certain.
struct Candidate {
    int32_t base = -1, margin = 0, time = 0;
    bool final = false;
};

PlayerActor* actor(uint32_t h) { return MATCH_Actor(M(), h); }
int32_t ball_time(int32_t b) { return RUNNER_BallThrowTicks(b); }
bool alive(const PlayerActor* r) { return r && (r->flags & ACTOR_ACTIVE) && !(r->flags & ACTOR_OUT); }
bool forced(const PlayerActor* r) { return (r->flags & RUNNER_FORCED) != 0; }
bool owes_return(const PlayerActor* r) { return (r->flags & RUNNER_MUST_RETURN) != 0; }

int32_t ball_from_spot() {
    int32_t spot[3];
    point_of(M().fieldSpot[1], spot);
    return PLAYER_GroundDistance(M().ball.pos, spot);
}

// Succeeds when the ball beats the runner to second and the relay still beats the batter. With the
// batter 110 ticks from first, 40 for the throw to second and 35 for the covering man, 110 - 40 -
// 35 - 25 leaves 10, which is enough; 0 is not. On success force_scan is skipped.
bool double_play(Candidate& force) {
    MatchState& m = M();
    PlayerActor* r1 = actor(m.runnerSlot[1]);
    PlayerActor* batter = actor(m.runnerSlot[0]);
    PlayerActor* second = actor(m.coverer[2]);
    if (!alive(r1) || owes_return(r1) || !batter || (batter->flags & ACTOR_OUT) || batter->target != 1 ||
        !forced(batter) || m.outs >= 2 || !second)
        return false;
    const int32_t m2 = RUNNER_TicksTo(r1, 2) - ball_time(2);
    int32_t at[3];
    point_of(m.basePoint[2], at);
    const int32_t relay =
        RUNNER_TicksTo(batter, 1) - ball_time(2) - FIELDER_TimeToBase(second, at, 1, 1) - 25;
    if (relay <= 0 || RUNNER_TicksTo(r1, 2) == 0 || m2 < 1) return false;
    force = {2, m2, ball_time(2), m.outs == 1};
    return true;
}

void force_scan(Candidate& force, int32_t q, bool far) {
    MatchState& m = M();
    for (int32_t slot = 0; slot < 4; ++slot) {
        PlayerActor* r = actor(m.runnerSlot[slot]);
        if (!alive(r) || !forced(r)) continue;
        // A runner who owes a return is played at the base of his slot, the others at the next
        // one.
        const int32_t f = owes_return(r) ? slot : slot + 1;
        int32_t t = ball_time(f);
        // The allowance makes first base, and otherwise the base the ball reaches soonest, look
        // closer than it is.
        if (f == 1)
            t -= 15;
        else if (f == q)
            t -= 10;
        const int32_t rt = RUNNER_TicksTo(r, f);
        const int32_t margin = rt - t;
        if (rt == 0 || margin < 1 || (far && f == 1 && !owes_return(r))) continue;
        if (m.outs == 2 && margin > 40) {
            force = {f, margin, t, true};
            return;
        }
        // The new candidate wins with either the better margin or the quicker throw: margin 25
        // with time 15 displaces margin 30 with time 20.
        if (force.base < 0 || !(margin <= force.margin && t >= force.time)) force = {f, margin, t, false};
    }
}

// Goes from the highest slot down. The result is true when a runner who is not safe faces a ball
// time of 0; no force overrides the tag then.
bool tag_scan(Candidate& tag) {
    MatchState& m = M();
    bool certain = false;
    int32_t lastTime = 1000;
    for (int32_t slot = 3; slot >= 0; --slot) {
        PlayerActor* r = actor(m.runnerSlot[slot]);
        if (!alive(r) || (r->base >= 4 && !owes_return(r))) continue;
        int32_t p;
        if (r->target >= 1 && r->target <= 4)
            p = r->base > r->target ? r->base : r->target;
        else if (r->target == RUNNER_TARGET_LEAD)
            p = r->base;
        else
            continue;
        const int32_t rt = RUNNER_TicksTo(r, p);
        int32_t t = ball_time(p);
        // A catcher holding the ball in phase 1 is credited with 60 ticks, so a runner can qualify
        // although the plain throw time would be too long.
        if (is(actor(m.holder), m.catcher) && m.playPhase == 1) t -= 60;
        lastTime = t;
        const int32_t margin = rt - t;
        bool given = false;
        if (!forced(r)) {
            int32_t at[3];
            point_of(m.basePoint[p == 4 ? 0 : p], at);
            const bool onIt = FIELD_AtBase(r->pos, p == 4 ? 0 : p) && rt == 0 && !RUNNER_IsSafeOnBase(r) &&
                              !(r->flags & RUNNER_OVERRUN);
            const bool sure = t == 0 && !RUNNER_IsSafeOnBase(r);
            if (onIt || sure || (rt != 0 && margin >= 1)) {
                tag = {p, margin, t, false};
                certain = certain || sure;
                given = true;
            }
        }
        if (!given && p <= 3) {
            const int32_t t2 = ball_time(p + 1), r2 = RUNNER_TicksTo(r, p + 1);
            if (rt - t2 + r2 < -30) tag = {p + 1, t2, t2, false};
        }
        // Lower slots can overwrite the candidate until it has a positive margin or the last throw
        // time is under 31.
        if (tag.base >= 0 && (tag.margin > 0 || lastTime < 31)) break;
    }
    return certain;
}

}  // namespace

void FIELDER_ChooseThrowTarget() {
    MatchState& m = M();
    PlayerActor* holder = actor(m.holder);
    if (!holder) {
        m.throwTarget = kNone;
        return;
    }
    int32_t q = 0;
    for (int32_t b = 1; b < 4; ++b)
        if (ball_time(b) < ball_time(q)) q = b;
    const bool far = ball_from_spot() > 1920;
    Candidate force, tag;
    if (!double_play(force)) force_scan(force, q, far);
    const bool certain = tag_scan(tag);
    Candidate pick;
    if (tag.base >= 0) {
        pick = tag;
        // The force takes over when it is final or has the smaller margin, but a certain tag
        // stands.
        if (!certain && force.base >= 0 && (force.final || tag.margin > force.margin)) pick = force;
    } else if (force.base >= 0 && force.margin >= -30) {
        pick = force;
    } else {
        if (ball_from_spot() > 2400) {
            FIELDER_HardThrow() = 1;
            m.throwTarget = kCutoff;
        } else {
            m.throwTarget = kNone;
        }
        return;
    }
    // Close plays, with margins from -59 to 119, and plays during a chase ask for a hard throw;
    // otherwise the flag is left as it was.
    if ((pick.margin > -60 && pick.margin < 120) || (holder->flags2 & ACTOR2_CHASING_RUNNER))
        FIELDER_HardThrow() = 1;
    m.throwTarget = static_cast<uint8_t>(pick.base);
}
