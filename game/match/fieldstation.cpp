// Where the fielders stand between pitches: taking the field, the dugouts, their stations for
// each moment of the pitch, the base coverers and their stances.
#include <cstdint>

#include "game/match/action.h"
#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/fielderutil.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/runspeed.h"

using namespace fielder_util;

namespace {

constexpr int32_t kStance = 107;
constexpr int32_t kCrouch = 156;
constexpr int32_t kCrouchUp = 158;
constexpr int32_t kReady = 104;
constexpr int32_t kSet = 103;
constexpr int32_t kJogIn = 59;
constexpr int32_t kPitcherIdle = 95;
constexpr int32_t kIdle[5] = {95, 94, 96, 98, 97};
constexpr int32_t kFaceField = 128;
// Passed as a heading to leave the facing unchanged for a man already in his stance.
constexpr int32_t kKeepFacing = 1024;
// Distance from the base at which a shaded fielder stands.
constexpr int32_t kShade = 400;
constexpr int32_t kJogRoute = 2400;
constexpr int32_t kQueueScale = 65536000;
constexpr uint32_t kActionSet = 512;
constexpr uint32_t kActionReady = 2048;
constexpr uint32_t kActionPitchBit11 = 1u << 11;
constexpr uint32_t kActionNoStop = 1u << 26;
constexpr uint32_t kCoverFlag = 1u << 18;
// As a station code it means no order is given; FIELDER_StopAndFace also stores it as the target
// of a man who has stopped.
constexpr int32_t kStay = 19;

// Where each position goes when the fielders take the field.
FieldPoint take_field_spot(int32_t position) {
    MatchState& m = M();
    switch (position) {
    case 2: return m.basePoint[1];
    case 3: return FieldPoint{-1280, 0, 1760};
    case 4: return FieldPoint{-1920, 0, 1120};
    case 5: return FieldPoint{-1600, 0, 240};
    default: return m.fieldSpot[position];
    }
}

// The jog-in animation that plays on arrival covers ground itself, so the route ends short by that
// travel: with a travel of 40 in x, a goal of -1280 gives a route end of -1320. The start is moved
// by the same amount, which keeps the direction and length of the run.
void walk_out(PlayerActor* a, const int32_t to[3]) {
    int32_t travel[3] = {0, 0, 0};
    ANIM_ComputeTravel(kJogIn, ROUTE_Heading(a->pos, to), 65536, travel, 0);
    const int32_t from[3] = {a->pos[0] - travel[0], a->pos[1], a->pos[2] - travel[2]};
    const int32_t end[3] = {to[0] - travel[0], to[1], to[2] - travel[2]};
    a->flags &= ~(ACTOR_RUN_KIND_26 | ACTOR_RUN_KIND_27);
    if (PLAYER_GroundDistance(from, end) < kJogRoute) a->flags |= ACTOR_RUN_KIND_27;
    PLAYER_RouteTo(a, from, end, 7);
    a->arrivalAnim = kJogIn;
}

// Spreads the men by 0 to 399 units so they don't share one point, side 0 along x and side 1 along
// z. Each call draws a new random offset, so asking twice gives two different places.
int32_t dugout_spread(int32_t team, int32_t out[3]) {
    const FieldPoint& d = M().dugoutPoint[team];
    const int32_t spread = MATCH_Rand15() % 400;
    out[0] = d.x + (team == 0 ? spread : 0), out[1] = d.y, out[2] = d.z + (team == 1 ? spread : 0);
    return spread;
}

int32_t team_of(const PlayerActor* a) { return (a->flags & ACTOR_SIDE) ? 1 : 0; }

// Falls back to the first base point, home, when there is no batter.
int32_t heading_to_batter(const PlayerActor* a) {
    MatchState& m = M();
    const PlayerActor* batter = MATCH_Actor(m, m.batter);
    int32_t home[3];
    point_of(m.basePoint[0], home);
    return FIELDER_HeadingTo(a->pos, batter ? batter->pos : home);
}

// Tells whether the pitcher must be left out of station orders. Bits 22 and 26 are enough by
// themselves; bit 23 counts when he isn't holding the ball.
bool skipped_pitcher(const PlayerActor* a) {
    const MatchState& m = M();
    if (a->action & ((1u << 22) | kActionNoStop)) return true;
    return (a->action & (1u << 23)) && !is(a, m.holder);
}

struct Station {
    int32_t to[3];
    int32_t code;
};

// Puts a baseman on each occupied base: position 2 on first, 3 on second, 5 on third. It writes
// over what shade() chose for the same man, so it has to run after it.
void station_mode1(Station st[9]) {
    for (int32_t b = 1; b <= 3; ++b)
        if (RUNNER_WithBase(b)) {
            const int32_t f = b == 1 ? 2 : b == 2 ? 3 : 5;
            point_of(M().basePoint[b], st[f].to);
            st[f].code = 9;
        }
}

// Everyone stays except the base coverers. First, second and third are covered whether or not they
// are occupied; home gets position 0 when there is a runner with third. The route code is the base
// number.
void station_mode2(Station st[9]) {
    MatchState& m = M();
    for (int p = 0; p < 9; ++p) st[p].code = kStay;
    const int32_t who[4] = {0, 2, 3, 5};
    for (int32_t b = 0; b < 4; ++b) {
        if (b == 0 && !RUNNER_WithBase(3)) continue;
        point_of(m.basePoint[b], st[who[b]].to);
        st[who[b]].code = b;
    }
}

// Covers each runner's base and the one after it with the assigned coverers. The mask turns the
// base after third into 0, home. With runners on first and second the bases come up as 1, 2, 2, 3,
// and done[] drops the repeat.
void station_mode3(Station st[9]) {
    MatchState& m = M();
    bool done[4] = {};
    const auto cover = [&](int32_t base) {
        // Negative when the base has no coverer among the fielders, and the base is then left
        // alone.
        const int32_t f = position_of(MATCH_Actor(m, m.coverer[base]));
        if (done[base] || f < 0) return;
        done[base] = true;
        point_of(m.basePoint[base], st[f].to);
        st[f].code = base;
    };
    for (int32_t b = 1; b <= 3; ++b)
        if (RUNNER_WithBase(b)) {
            cover(b);
            cover((b + 1) & 3);
        }
}

// With runnerSlot[1] filled, whichever of positions 3 and 4 has his spot nearer second moves
// toward the bag; a tie goes to 4. With runnerSlot[2] filled, position 5 moves toward third.
void shade(Station st[9]) {
    MatchState& m = M();
    if (m.runnerSlot[1]) {
        int32_t second[3], s2[3], ss[3];
        point_of(m.basePoint[2], second);
        point_of(m.fieldSpot[3], s2);
        point_of(m.fieldSpot[4], ss);
        const int32_t f = ground_d2(s2, second) < ground_d2(ss, second) ? 3 : 4;
        FIELDER_PointToward(m.fieldSpot[f], 2, st[f].to);
    }
    if (m.runnerSlot[2]) FIELDER_PointToward(m.fieldSpot[5], 3, st[5].to);
}

}  // namespace

void FIELDER_StartInDugout() {
    for (int p = 0; p < 9; ++p) {
        PlayerActor* a = fielder_at(p);
        if (!a) continue;
        int32_t at[3];
        dugout_spread(team_of(a), at);
        PLAYER_PlaceAt(a, at, kStance, kFaceField);
        a->base = ROUTE_DUGOUT;
    }
}

// Places the fielders at once or sends them out on a jog.
void FIELDER_TakeField(int32_t instant) {
    for (int p = 0; p < 9; ++p) {
        PlayerActor* a = fielder_at(p);
        if (!a) continue;
        ANIM_UpdateFlags(&a->figure);
        int32_t to[3];
        point_of(take_field_spot(p), to);
        if (instant) {
            ROUTE_Stop(a);
            a->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
            PLAYER_PlaceAt(a, to, p == 0 ? kCrouch : kStance, kFaceField);
        } else {
            walk_out(a, to);
        }
    }
    // FIELDER_DefaultCoverers fills empty entries and keeps the rest, so old assignments must be
    // cleared here.
    for (uint32_t& c : M().coverer) c = 0;
}

// Meant to be called repeatedly until it returns 1, which means that no active man of the team is
// still on his way. Team 2 takes both sides.
int TEAM_WalkToDugouts(int32_t team) {
    MatchState& m = M();
    int moving = 0;
    for (PlayerActor& a : m.actors) {
        if (!(a.flags & ACTOR_ACTIVE)) continue;
        if (team != 2 && team_of(&a) != team) continue;
        // A man already on his way at trot speed keeps his route; a new order on each call would
        // draw him a new random place every time.
        const bool heading = a.target == ROUTE_DUGOUT && a.speed >= RUN_TROT_SPEED;
        if (!heading) {
            int32_t to[3];
            dugout_spread(team_of(&a), to);
            a.base = 7;
            a.flags &= ~(ACTOR_RUN_KIND_26 | ACTOR_RUN_KIND_27);
            // Replaces the run mode bits and keeps the other flags.
            a.flags2 = (a.flags2 & ~ACTOR2_RUN_MODE_MASK) | (16u & ACTOR2_RUN_MODE_MASK);
            // Walking off ends any pitching or batting: the pitcher may still be set on the rubber.
            a.action &= ~ROUTE_BAT_OR_PITCH_ACTIONS;
            PLAYER_RouteTo(&a, a.pos, to, ROUTE_DUGOUT);
        }
        if (!ROUTE_Done(&a)) moving = 1;
    }
    return moving ? 0 : 1;
}

void FIELDER_IdleAnims() {
    MatchState& m = M();
    int32_t home[3];
    point_of(m.basePoint[0], home);
    for (int p = 0; p < 9; ++p) {
        PlayerActor* a = fielder_at(p);
        if (!a) continue;
        const int32_t anim = p == 0 ? kCrouch : p == 1 ? kPitcherIdle : kIdle[MATCH_Rand15() % 5];
        int32_t spot[3];
        point_of(m.fieldSpot[p], spot);
        // The heading is worked out from his field spot and not from where he is now, because the
        // animation is queued to follow the current one.
        ANIM_QueueNext(&a->figure, anim, FIELDER_HeadingTo(spot, home), kQueueScale);
    }
}

// Skips the pitcher and anyone still on a route, so a fielder who arrives later is picked up by a
// later call.
void FIELDER_ReadyAnims() {
    MatchState& m = M();
    const PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    for (int p = 0; p < 9; ++p) {
        PlayerActor* a = fielder_at(p);
        if (!a || !ROUTE_Done(a) || p == 1) continue;
        // Drawn before the catcher's check below, so the random sequence advances even when he is
        // left alone.
        const int32_t r = MATCH_Rand15();
        if (p == 0) {
            if (pitcher && (pitcher->action & kActionPitchBit11)) continue;
            a->figure.queued = ROUTE_NO_ANIM;
            // The rate runs from -261964 to 392381, about -4 to 6 times 65536, so the catcher's
            // crouch can also play backward.
            ANIM_PlayAtRate(&a->figure, kCrouch, kFaceField, 0, (r % 1000) * 655 - 261964);
            continue;
        }
        a->figure.queued = ROUTE_NO_ANIM;
        a->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
        // From 32786 to 97631, about half to one and a half times 65536, which keeps the fielders
        // from moving in step.
        ANIM_PlayAtRate(&a->figure, kReady, heading_to_batter(a), 0, (r % 100) * 655 + 32786);
        a->action = kActionReady;
    }
}

// The catcher is only turned and keeps his animation; the pitcher is left alone.
void FIELDER_SetReady() {
    for (int p = 0; p < 9; ++p) {
        PlayerActor* a = fielder_at(p);
        if (!a || p == 1) continue;
        if (p == 0) {
            a->figure.heading = kFaceField;
            continue;
        }
        a->figure.queued = ROUTE_NO_ANIM;
        ANIM_Play(&a->figure, kSet, heading_to_batter(a), 0);
        a->action = kActionSet;
    }
}

// Slides the spot along the line to the base until it is 400 units away. From a base at 0, 0, a
// spot at x -1200, z 1600 is 2000 away and becomes -240, 320. The height stays that of the spot.
void FIELDER_PointToward(const FieldPoint& spot, int32_t base, int32_t out[3]) {
    const FieldPoint& b = M().basePoint[base];
    point_of(spot, out);
    const int32_t at[3] = {b.x, b.y, b.z};
    const int32_t d = PLAYER_GroundDistance(out, at);
    // A spot already inside that distance is kept. This also rules out a division by zero when
    // spot and base coincide.
    if (d < kShade) return;
    out[0] = b.x + static_cast<int32_t>(int64_t{spot.x - b.x} * kShade / d);
    out[2] = b.z + static_cast<int32_t>(int64_t{spot.z - b.z} * kShade / d);
}

// Gives every position its field spot with code 7, lets the mode change some of these, then sends
// the men. Other modes than 0 to 3 leave the plain spots.
void FIELDER_SendToStations(int32_t mode) {
    MatchState& m = M();
    Station st[9];
    for (int p = 0; p < 9; ++p) {
        point_of(m.fieldSpot[p], st[p].to);
        st[p].code = 7;
    }
    if (mode == 0 || mode == 1) shade(st);
    if (mode == 1) station_mode1(st);
    if (mode == 2) station_mode2(st);
    if (mode == 3) station_mode3(st);
    for (int p = 0; p < 9; ++p) {
        PlayerActor* a = fielder_at(p);
        if (!a || !(a->flags & ACTOR_ACTIVE)) continue;
        // A man who is reacting, chasing or locked keeps what he is doing; just the low three look
        // bits are cleared.
        if (a->reaction || is(a, m.chaser) || locked(a)) {
            a->figure.lookFlags &= static_cast<uint8_t>(~7u);
            continue;
        }
        if (p == 1 && skipped_pitcher(a)) continue;
        if (st[p].code == kStay) continue;
        // A man already in place gets no new route.
        if (!standing_at(a, st[p].to)) PLAYER_RouteTo(a, a->pos, st[p].to, st[p].code);
    }
}

int FIELDER_AllInPosition() {
    MatchState& m = M();
    int all = 1;
    for (int p = 0; p < 9; ++p) {
        // The loop runs to the end even after one man is found moving, because it also clears the
        // look bits once the ball is out of play.
        PlayerActor* a = fielder_at(p);
        if (!a) continue;
        if (m.ball.outOfPlay) a->figure.lookFlags &= static_cast<uint8_t>(~7u);
        if (a->routeTicks >= 1) all = 0;
    }
    return all;
}

void FIELDER_ReturnToSpots() {
    MatchState& m = M();
    for (int p = 0; p < 9; ++p) {
        PlayerActor* a = fielder_at(p);
        if (!a || locked(a)) continue;
        // Position 6 stops and faces the ball instead of being sent back.
        if (p == 6) {
            FIELDER_FaceBall(a);
            continue;
        }
        int32_t to[3];
        point_of(m.fieldSpot[p], to);
        if (!standing_at(a, to)) PLAYER_RouteTo(a, a->pos, to, 12);
    }
}

// Does nothing to a man with action bit 26. Otherwise it ends his route and gives him the standing
// pose, without starting that animation again if it is already playing.
void FIELDER_StopAndFace(PlayerActor* a, int32_t heading) {
    if (!a || (a->action & kActionNoStop)) return;
    ROUTE_Stop(a);
    a->target = kStay;
    a->flags2 &= ~kFieldingMove;
    // A reference to a one-time flag: the catcher's first stop after it is set plays the rise from
    // the crouch and clears it.
    uint8_t& crouch = FIELDER_CatcherCrouchPending();
    if (position_of(a) == 0 && crouch) {
        crouch = 0;
        ANIM_Play(&a->figure, kCrouchUp, heading, 0);
    } else if (a->figure.id != kStance) {
        ANIM_Play(&a->figure, kStance, heading, 0);
    } else if (heading != kKeepFacing) {
        a->figure.heading = heading;
    }
    a->action = kActionSet;
}

void FIELDER_FaceBall(PlayerActor* a) {
    MatchState& m = M();
    static const int32_t kInfield[3] = {-640, 0, 640};
    // The holder stands where the ball is, so a heading to it would have no direction; he faces a
    // fixed infield point.
    FIELDER_StopAndFace(a, FIELDER_HeadingTo(a->pos, is(a, m.holder) ? kInfield : m.ball.pos));
}

// ---- coverers ---------------------------------------------------------------------------

void FIELDER_DefaultCoverers() {
    MatchState& m = M();
    // Fills empty entries and leaves assigned coverers in place. With a runner on first alone,
    // position 2 gets first and position 3 gets second, while third and home stay open.
    const auto fill = [&](int32_t base, int32_t position, bool wanted) {
        if (!m.coverer[base] && wanted) m.coverer[base] = handle_of(position);
    };
    fill(1, 2, true);
    fill(2, 3, RUNNER_WithBase(1) || RUNNER_WithBase(2));
    fill(3, 5, RUNNER_WithBase(2) || RUNNER_WithBase(3));
    fill(0, 0, RUNNER_WithBase(3) != nullptr);
}

void FIELDER_ResetCoverers() {
    MatchState& m = M();
    // The entries must be emptied before the defaults are filled in again at the end.
    for (uint32_t& c : m.coverer) c = 0;
    for (int p = 0; p < 9; ++p)
        if (PlayerActor* a = fielder_at(p)) {
            a->flags &= ~kCoverFlag;
            a->flags2 &= ~(ACTOR2_CHASING_RUNNER | kGoingForBall);
        }
    FIELDER_DefaultCoverers();
}

void FIELDER_CoverForSteal() {
    MatchState& m = M();
    // The test on r->base comes before it is used as an index into stealOrder.
    const auto stealing = [&](int32_t base) {
        const PlayerActor* r = RUNNER_FindHeadingFor(base);
        return r && r->base < 4 && m.stealOrder[r->base];
    };
    // Unlike the defaults, this replaces a coverer who is already assigned.
    const auto cover = [&](int32_t base, int32_t position) {
        PlayerActor* a = fielder_at(position);
        if (!a) return;
        int32_t to[3];
        point_of(m.basePoint[base], to);
        PLAYER_RouteTo(a, a->pos, to, 8);
        m.coverer[base] = handle_of(position);
    };
    // The one who needs fewer ticks to reach second takes it, and a tie goes to position 4. If
    // either man is absent, nobody is sent.
    if (stealing(2)) {
        PlayerActor* second = fielder_at(3);
        PlayerActor* ss = fielder_at(4);
        if (second && ss) {
            int32_t to[3];
            point_of(m.basePoint[2], to);
            const int32_t t2 = PLAYER_TicksToPoint(second, nullptr, to, 0);
            const int32_t tss = PLAYER_TicksToPoint(ss, nullptr, to, 0);
            cover(2, t2 < tss ? 3 : 4);
        }
    }
    if (stealing(3)) cover(3, 5);
}
