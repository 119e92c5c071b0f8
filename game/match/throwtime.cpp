// When the ball can be at each base: the estimates the throw choice and the runners read,
// the time a fielder needs to get the ball to a base and the direction class of a throw.
#include <algorithm>
#include <cstdint>

#include "game/match/animevent.h"
#include "game/match/ball.h"
#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/fielderutil.h"
#include "game/match/fixed16.h"
#include "game/match/matchstate.h"
#include "game/match/runner.h"
#include "game/match/runnerai.h"
#include "game/match/runspeed.h"

using namespace fielder_util;

namespace {

// 1.15 in 16.16 fixed point: 1.15 * 65536 = 75366.4, with the fraction dropped. The next two are
// 1.10 and 1.20 made the same way.
constexpr int32_t kOneFifteen = 75366;
constexpr int32_t kOneTen = 72089;
constexpr int32_t kOneTwenty = 78643;
constexpr int32_t kThrowHeight = 128;
constexpr int32_t kCornerThrow = 1573;
constexpr int32_t kSecondThrow = 2240;
constexpr int32_t kNearHalf = 2240;
constexpr int32_t kReach = 64;
constexpr int32_t kNoBase = -1;
constexpr int32_t kTrotTicks = 5000;
constexpr int32_t kTimeUnknown = 1000;
constexpr int32_t kActionDive = 128;

PlayerActor* actor(uint32_t h) { return MATCH_Actor(M(), h); }

// Home answers to base 0 and base 4 alike, and its point is read from entry 0.
void base_point(int32_t base, int32_t out[3]) { point_of(M().basePoint[base == 4 ? 0 : base], out); }

int32_t run_ticks(PlayerActor* a, const int32_t to[3]) { return PLAYER_TicksToPoint(a, nullptr, to, 1); }

// Launch speeds for a throw over d units rising 128 at speed s, then its ticks on the ground.
int32_t flight_ticks(int32_t d, int32_t rise, int32_t s) {
    int32_t vh = 0, vv = 0;
    BALL_SolveThrow(d, rise, s, &vh, &vv, 0);
    return BALL_FlightTicks(static_cast<int32_t>(static_cast<uint32_t>(d) << 16), vh, vv, 0);
}

// The two raises together give about 1.15 * 1.10 = 1.265 times the fielder's own throw speed.
int32_t relay_speed(const PlayerActor* a) {
    return FIX_mul(FIX_mul(FIELDER_ThrowSpeed(a), kOneFifteen), kOneTen);
}

void fill(int32_t a[5], int32_t b[5], int32_t v) {
    for (int i = 0; i < 5; ++i) a[i] = b[i] = v;
}

// Entry 4 repeats home, so a caller may index either array with 0 or 4.
void copy_home(int32_t a[5], int32_t b[5]) {
    a[4] = a[0];
    b[4] = b[0];
}

// The return code tells which case applied. A home run is tested first, so its 5000 ticks win over
// a holder or chaser. With a holder, all four bases get a time, whether or not a runner can be
// played there.
int32_t other_states(int32_t a[5], int32_t b[5]) {
    MatchState& m = M();
    if (m.homeRun) {
        fill(a, b, kTrotTicks);
        return 9;
    }
    PlayerActor* holder = actor(m.holder);
    if (!holder) {
        if (!actor(m.chaser)) {
            fill(a, b, 0);
            return 12;
        }
        fill(a, b, m.ball.arrivalTicks);
        return 11;
    }
    const int32_t s = FIX_mul(FIELDER_ThrowSpeed(holder), kOneFifteen);
    for (int32_t base = 0; base < 4; ++base) {
        int32_t to[3], vh, vv;
        base_point(base, to);
        a[base] = b[base] = BALL_SolveThrow(PLAYER_GroundDistance(holder->pos, to), 0, s, &vh, &vv, 0);
    }
    copy_home(a, b);
    return 10;
}

// Home costs the catcher's run to the plate, while the other bases use fixed throw distances that
// ignore where he stands.
int32_t pitch_state(int32_t a[5], int32_t b[5]) {
    MatchState& m = M();
    PlayerActor* catcher = actor(m.catcher);
    int32_t home[3];
    base_point(0, home);
    a[0] = catcher ? run_ticks(catcher, home) : 0;
    const int32_t s = relay_speed(catcher);
    a[1] = a[3] = flight_ticks(kCornerThrow, kThrowHeight, s);
    a[2] = flight_ticks(kSecondThrow, kThrowHeight, s);
    int32_t add = 0, code = 8;
    if (m.ball.live) {
        add = m.ball.arrivalTicks;
        code = 6;
    } else if (is(actor(m.holder), m.pitcher)) {
        // The wait falls from 110 to a floor of 30 ticks: after 50 held ticks it is 80 - 50 + 30 =
        // 60, and from 80 on it stays 30.
        add = std::max(0, 80 - static_cast<int32_t>(m.pitchHeldTicks)) + 30;
        code = 7;
    }
    // The wait is added to a first and the sum copied to b, so both arrays agree in this state.
    for (int base = 0; base < 4; ++base) b[base] = a[base] += add;
    copy_home(a, b);
    return code;
}

// Bases a runner can be played at: the ones the runners stand on and run to.
void bases_in_play(bool inPlay[4]) {
    MatchState& m = M();
    for (int32_t slot = 0; slot < 4; ++slot) {
        const PlayerActor* r = actor(m.runnerSlot[slot]);
        if (!r || (r->flags & ACTOR_OUT)) continue;
        const int32_t base = r->base >= 4 ? 0 : r->base;
        // A runner in slot 0 still at home can only be played at first, so he does not mark home.
        if (slot == 0 && base == 0) {
            inPlay[1] = true;
            continue;
        }
        inPlay[base] = true;
        // The mask wraps third to home: (3 + 1) & 3 = 0.
        inPlay[slot == 3 ? 0 : (base + 1) & 3] = true;
    }
}

// Ticks from now until the thrower's arm lets the ball go.
int32_t release_term(PlayerActor* f, int32_t base) {
    int32_t to[3];
    base_point(base, to);
    // For a throw under way, throwArg is the release frame; the frames left until it become ticks,
    // and a frame already passed counts as 0.
    if (FIELDER_ThrowPending(f))
        return std::max(0, ANIM_TicksFor(&f->figure, static_cast<int32_t>(f->throwArg) - f->figure.frame));
    if (FIELD_AtBase(f->pos, base)) return 0;
    return f->pos[0] <= kNearHalf && f->pos[2] <= kNearHalf ? 16 : 33;
}

// The live states: the ball held, chased or in the air on its way to a fielder.
int32_t live_states(int32_t state, int32_t a[5], int32_t b[5]) {
    // Settles who throws and from where, then times each base in play. State 12 alone sets lead,
    // the wait until the candidate has the ball, and state 19 alone sets ballTicks, so the two are
    // never added together.
    MatchState& m = M();
    PlayerActor* holder = actor(m.holder);
    PlayerActor* chaser = actor(m.chaser);
    PlayerActor* picked = nullptr;
    int32_t pickPoint[3] = {m.ball.pos[0], 0, m.ball.pos[2]};
    int32_t lead = 0;
    if (state == 12) {
        int32_t pick[2] = {-1, -1};
        FieldPoint points[2]{};
        FIELDER_PickChaser(pick, points);
        picked = fielder_at(pick[0]);
        // The candidate is kept in the match state because a state 19 call with neither holder nor
        // chaser reads him back from there.
        m.pickedChaser = picked ? handle_of(pick[0]) : 0;
        if (picked) {
            point_of(points[0], pickPoint);
            const int32_t speed = std::max(PLAYER_RunSpeed(picked, 1), 1);
            // Shifted to 16.16 in 64 bits: 464 units less the reach of 64, at speed 4.0, takes 100
            // ticks. A fielder already within reach gets 0, without his delay.
            const int64_t gap = static_cast<int64_t>(PLAYER_GroundDistance(picked->pos, pickPoint) - kReach)
                                << 16;
            const int32_t q = static_cast<int32_t>(gap / speed);
            lead = q <= 0 ? 0 : q + delay_of(picked);
        }
        // A ball in the air cannot be had before it comes down. With landing at 60 and arrival at
        // 90, a lead of 40 becomes 60, 70 becomes 90 and 100 stays.
        if (m.ball.onTheFly) {
            if (lead < m.ball.landingTicks)
                lead = m.ball.landingTicks;
            else if (lead < m.ball.arrivalTicks)
                lead = m.ball.arrivalTicks;
        }
    } else if (!holder && !chaser) {
        picked = actor(m.pickedChaser);
        // The candidate goes where the ball comes down.
        if (picked) pickPoint[0] = m.ball.landingPoint[0], pickPoint[2] = m.ball.landingPoint[2];
    }
    PlayerActor* from = holder ? holder : (state == 19 && chaser) ? chaser : picked;
    int32_t fromPoint[3] = {pickPoint[0], 0, pickPoint[2]};
    if (from && (from == holder || from == chaser)) std::copy(from->pos, from->pos + 3, fromPoint);
    int32_t ballTicks = -1;
    if (state == 19 && chaser && !holder) {
        const BallState& ball = m.ball;
        const int32_t d = PLAYER_GroundDistance(ball.pos, chaser->pos);
        const int64_t vx = ball.vel[0], vz = ball.vel[2];
        // Ground speed from the x and z parts only; the squares of 16.16 values need 64 bits.
        const int32_t vh = static_cast<int32_t>(FIX_isqrt64(static_cast<uint64_t>(vx * vx + vz * vz)));
        ballTicks = BALL_FlightTicks(static_cast<int32_t>(static_cast<uint32_t>(d) << 16), vh, ball.vel[1],
                                     ball.pos[1]);
    }
    bool inPlay[4] = {};
    bases_in_play(inPlay);
    for (int32_t base = 0; base < 4; ++base) {
        if (!inPlay[base]) {
            a[base] = b[base] = kNoBase;
            continue;
        }
        int32_t to[3];
        base_point(base, to);
        PlayerActor* coverer = actor(m.coverer[base]);
        int32_t t;
        // With nobody else covering, the holder has to carry the ball there himself.
        if (holder && (!coverer || coverer == holder)) {
            t = FIELD_AtBase(holder->pos, base) ? 0 : run_ticks(holder, to);
        } else if (from) {
            const int32_t flight =
                flight_ticks(PLAYER_GroundDistance(fromPoint, to), kThrowHeight, relay_speed(from));
            const int32_t c = coverer ? run_ticks(coverer, to) : 0;
            const int32_t r = PLAYER_TicksToPoint(from, fromPoint, to, 1);
            // A throw is complete only when both ball and coverer are there. Flight 40, coverer 55
            // and own run 70 give 55, and the release is added even when the run is the shorter
            // way.
            t = std::min(r, std::max(flight, c)) + release_term(from, base);
        } else {
            t = coverer ? run_ticks(coverer, to) : 0;
        }
        const bool chaserCovers = chaser && coverer == chaser;
        // If the chaser himself covers the base, the ball's flight to him is the whole time. With
        // ballTicks 30 and t 50 his base gets 30 and 30, another base 50 and 80.
        a[base] = ballTicks >= 0 && chaserCovers ? ballTicks : t;
        b[base] = a[base] + lead + (ballTicks >= 0 && !chaserCovers ? ballTicks : 0);
    }
    copy_home(a, b);
    return state == 12 ? 20 : 30;
}

}  // namespace

int FIELDER_ThrowPending(const PlayerActor* a) {
    return a && a->figure.callback == PLAY_CallbackId(PLAY_ThrowRelease);
}

int32_t FIELDER_ThrowDirClass(const int32_t from[3], int32_t facing, const int32_t to[3], int32_t hand) {
    // The mask brings the turn into 0..1023, a full circle: heading 10 with facing 1000 gives 34,
    // class 4. Each class spans a quarter, and the second set of limits mirrors the first,
    // swapping classes 2 and 3.
    const int32_t rel = (FIELDER_HeadingTo(from, to) - facing) & 1023;
    if (hand == 1) return rel < 85 ? 4 : rel < 341 ? 2 : rel < 597 ? 1 : rel < 853 ? 3 : 4;
    return rel < 170 ? 4 : rel < 426 ? 3 : rel < 682 ? 1 : rel < 938 ? 2 : 4;
}

int32_t FIELDER_BallTimesToBases(int32_t throwTicks[5], int32_t totalTicks[5]) {
    const int32_t state = M().flowState;
    if (state == 8) return pitch_state(throwTicks, totalTicks);
    if (state == 12 || state == 19) return live_states(state, throwTicks, totalTicks);
    return other_states(throwTicks, totalTicks);
}

// Takes the quickest of three ways to get the ball to the base. Without from, the throw starts at
// the fielder's position; a negative forced means the runner heading there decides.
int32_t FIELDER_TimeToBase(PlayerActor* a, const int32_t from[3], int32_t base, int32_t forced) {
    MatchState& m = M();
    if (!a || base > 4 || base < 0) return kTimeUnknown;
    if (base == 4) base = 0;
    int32_t to[3];
    base_point(base, to);
    const int32_t* start = from ? from : a->pos;
    int32_t throwTicks;
    if (is(a, m.holder) && FIELDER_ThrowPending(a)) {
        throwTicks =
            std::max(0, ANIM_TicksFor(&a->figure, static_cast<int32_t>(a->throwArg) - a->figure.frame)) +
            FIELDER_ThrowTicks(a, start, to, m.ball.relaunchSpeed);
    } else {
        int32_t s = FIX_mul(FIELDER_ThrowSpeed(a), kOneTen);
        // Together with the raise above, the catcher throws at about 1.10 * 1.20 = 1.32 times his
        // speed in this phase.
        if (is(a, m.catcher) && m.playPhase == 1) s = FIX_mul(s, kOneTwenty);
        throwTicks = FIELDER_ThrowTicks(a, start, to, s);
        // A throw time of 0 stays 0, and a fielder chasing a runner pays no release ticks.
        if (throwTicks != 0 && !(a->flags2 & ACTOR2_CHASING_RUNNER)) {
            int32_t release = 30;
            if (a->action == kActionDive)
                release = FIELDER_ThrowDirClass(start, a->figure.heading, to, 0) == 4 ? 18 : 25;
            throwTicks += release;
        }
    }
    int32_t t = std::min({RUNNER_TimeToPoint(a, to, 1), PLAYER_TicksToPoint(a, from, to, 1), throwTicks});
    if (forced < 0) {
        const PlayerActor* r = RUNNER_FindHeadingFor(base);
        forced = r && (r->flags & RUNNER_FORCED) ? 1 : 0;
    }
    // A play that is not forced costs 15 ticks more, unless the ball needs no time: 40 becomes 55.
    if (t != 0 && !forced) t += 15;
    // The coverer's route sets a lower limit: 55 with 60 route ticks gives 60.
    if (const PlayerActor* c = actor(m.coverer[base])) t = std::max(t, static_cast<int32_t>(c->routeTicks));
    return t;
}
