// The job pass of live play: twelve jobs ranked by priority and handed to the fielders, and
// what each job makes its fielder do.
#include <algorithm>
#include <cstring>
#include <cstdint>

#include "game/ingame/pad.h"
#include "game/match/action.h"
#include "game/match/ball.h"
#include "game/match/dive.h"
#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/fielderutil.h"
#include "game/match/match.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/runspeed.h"
#include "tolm/cmn/maths.h"

using namespace fielder_util;

namespace {

// Head starts in ticks, one row per base and one column per position, added to a fielder's key in
// FIELDER_OrderForBase. At first, position 1 at 40 ticks scores 16 - 40 = -24 and loses to
// position 2 at 30 ticks with 8 - 30 = -22.
constexpr int32_t kBias[4][9] = {
    {8, 4, 0, 0, 0, 0, 0, 0, 0},
    {0, 16, 8, -8, 0, 0, 0, 0, 0},
    {0, 2, 0, 8, 4, 0, 0, 0, 0},
    {0, 6, 0, 0, 4, 8, 0, 0, 0},
};
constexpr int32_t kCutoffRange = 4800;
constexpr int32_t kShallow = 2400;
constexpr int32_t kShortBackup = 2241;
constexpr int32_t kBackupDepth = 480;
constexpr int32_t kNoTarget = 19;

// The order of the fielders for each base is refreshed on every fourth pass only.
int32_t frameCounter = 0;
int32_t orderCache[4][9];
// A base nobody asked about on pass 0 has no stored order yet; its flag makes the first request
// work one out whatever the counter says.
bool orderValid[4] = {};

const int32_t kOrigin[3] = {0, 0, 0};

// Squared distances stay in 64 bits, since 50000 squared already exceeds 32. Height is ignored.
int64_t from_home2(const int32_t p[3]) { return ground_d2(p, kOrigin); }
bool farther_than(const int32_t p[3], int32_t d) { return from_home2(p) > int64_t{d} * d; }

// True when the runner tied to this base is not on it at the moment.
bool standing_off(int32_t base) {
    const PlayerActor* r = RUNNER_WithBase(base);
    return r && !FIELD_ActorAtBase(r, r->pos, base);
}

int32_t runners_on() {
    int32_t n = 0;
    for (uint32_t h : M().runnerSlot)
        if (const PlayerActor* r = MATCH_Actor(M(), h);
            r && (r->flags & ACTOR_ACTIVE) && !(r->flags & ACTOR_OUT))
            ++n;
    return n;
}

// Ranks covering and backing up the bases. A base gets 80 when a runner holds the one before it,
// 56 when a runner is at or tied to the base itself, otherwise 10. With the pick close to home and
// a single runner tied to first, second gets 80, first 56 and third 10.
void base_priorities(int32_t prio[12], const int32_t pick[3]) {
    const MatchState& m = M();
    int32_t moving = 0;
    // Base 0 counts only once there is a hit, so a batter before the hit does not bring out the
    // backups.
    for (int32_t b = 0; b < 4; ++b)
        if ((b != 0 || m.hitType != 0) && standing_off(b)) ++moving;
    const int32_t backup30 = moving ? 30 : 0;
    if (RUNNER_WithBase(3))
        prio[3] = 80, prio[7] = backup30;
    else
        prio[3] = 10, prio[7] = 0;
    for (int32_t b = 1; b <= 3; ++b) {
        int32_t& cover = prio[3 + b];
        int32_t& backup = prio[7 + b];
        if (from_home2(pick) < int64_t{kShallow} * kShallow) {
            if (RUNNER_WithBase(b - 1))
                cover = 80, backup = backup30;
            else if (RUNNER_StandingOn(b) || RUNNER_WithBase(b))
                cover = 56, backup = moving ? 1 : 0;
            else
                cover = 10, backup = 0;
        } else {
            // With the ball 2400 units or more from home these three bases drop to 10 whoever is
            // on, which confines their cover to the positions in allowed_cover.
            cover = 10, backup = 0;
        }
    }
}

bool free_for(const int32_t jobOf[9], int32_t f, int32_t base) {
    const PlayerActor* a = fielder_at(f);
    if (!a || jobOf[f] != -1) return false;
    // A fielder running down a runner is left to it, unless he already stands at the base in
    // question.
    return !(a->flags2 & ACTOR2_CHASING_RUNNER) || FIELD_ActorAtBase(a, a->pos, base);
}

bool allowed_cover(int32_t base, int32_t f) {
    switch (base) {
    case 0: return f == 0 || f == 1;
    case 1: return f == 1 || f == 2 || f == 3 || f >= 6;
    case 2: return f == 3 || f == 4 || f >= 6;
    default: return f == 5 || f == 4 || f == 1 || f >= 6;
    }
}

// The dividing line runs through home along z = -x, and a point on it counts as this side: (100,
// 0) passes because 0 >= -100.
bool right_side(const int32_t p[3]) { return p[2] >= -p[0]; }

void assign_cover(int32_t prio, int32_t base, int32_t jobOf[9], const int32_t pick[3]) {
    MatchState& m = M();
    // Job 0 has the highest priority, so in a full pass assign_chase has already set pickedChaser
    // by now.
    const int32_t picked = position_of(MATCH_Actor(m, m.pickedChaser));
    // With an outfielder after the ball, second goes to the middle infielder away from it. This
    // pairs with assign_cutoff, which prefers the other one: on the right side 4 covers second and
    // 3 is the cut-off man.
    if (prio < 56 && base == 2 && m.hitType != 0 && picked >= 6) {
        jobOf[right_side(pick) ? 4 : 3] = 3 + base;
        return;
    }
    int32_t order[9];
    FIELDER_OrderForBase(base, order);
    for (int32_t f : order) {
        if (f < 0 || !free_for(jobOf, f, base)) continue;
        // From 56 up the first free fielder in order takes the base, whatever his position. Below
        // that only the usual positions may, and the base stays uncovered if none of them is free.
        if (prio >= 56 || allowed_cover(base, f)) {
            jobOf[f] = 3 + base;
            return;
        }
    }
}

// The fielder steered by the first controller slot of the fielding side, -1 none.
int32_t human_fielder() {
    MatchState& m = M();
    for (int32_t s = 0; s < MATCH_PADS; ++s)
        if (m.padSides[s] == fielding_side()) return position_of(MATCH_Actor(m, m.pads[s].actor));
    return -1;
}

// Ticks until the chaser reaches the ball, for the catchable-on-the-fly byte.
int32_t arrival_estimate(PlayerActor* a, const int32_t pick[3]) {
    const BallState& b = M().ball;
    const int32_t toPick = PLAYER_GroundDistance(a->pos, pick);
    const int32_t toDescent = PLAYER_GroundDistance(a->pos, b.descentPoint);
    int32_t d = std::min(toPick, toDescent);
    int32_t extra = 0;
    // In a dive, leap or climb under a high ball, only the distance to the descent point counts,
    // with 15 ticks on top.
    if ((a->flags2 & kFieldingMove) && b.highBall) d = toDescent, extra = 15;
    const int32_t skill = std::clamp(DIFF_GetSideSkill(a), 0, 2);
    static constexpr int32_t kReach[3] = {72089, 65536, 52428};
    // The factors are 16.16, so skill 0, 1 and 2 give a reach of 70, 64 and 51 units.
    const int32_t reach = (64 * kReach[skill]) >> 16;
    const int32_t speed = std::max(PLAYER_RunSpeed(a, 1), 1);
    // At 10 units a tick (655360), 564 units with a reach of 64 take 500 / 10 = 50 ticks. A ball
    // already within reach comes out negative and is raised to 0 before his own delay is added.
    int32_t t = static_cast<int32_t>((int64_t{d - reach} << 16) / speed) + extra;
    if (t < 0) t = 0;
    return t + delay_of(a);
}

void assign_chase(int32_t jobOf[9], int32_t pick[3], int32_t second[3], int32_t* other) {
    MatchState& m = M();
    int32_t idx[2];
    FieldPoint pts[2];
    FIELDER_PickChaser(idx, pts);
    // Without a chaser, other stays -1, so assign_backup hands out nothing either.
    if (idx[0] < 0) return;
    point_of(pts[0], pick);
    point_of(pts[1], second);
    PlayerActor* c = fielder_at(idx[0]);
    const BallState& b = m.ball;
    if (b.onTheFly) {
        const int32_t left = b.landingTicks - b.ticksSinceLaunch;
        const bool deep = from_home2(b.descentPoint) >= from_home2(pick);
        // He must arrive no later than the landing, and the descent point must be at least as far
        // from home as the pick. The test is made for the picked fielder, before a human may
        // replace him below.
        FIELDER_CatchableOnFly() = arrival_estimate(c, pick) <= left && deep ? 1 : 0;
    }
    int32_t chaser = idx[0];
    *other = idx[1];
    if (b.onTheFly && FIELDER_HumanChase() && MATCH_IsSideHuman(fielding_side())) {
        const int32_t h = human_fielder();
        // With picks 7 and 8 and the human on 8, the two swap: 8 chases and 7 backs up. With the
        // human on 6, 6 chases, 8 still backs up and 7 is left for other jobs.
        if (h >= 0 && h != chaser) chaser = h, *other = idx[1] == h ? idx[0] : idx[1];
    }
    m.pickedChaser = handle_of(chaser);
    if (!m.holder) ANIM_SetLookTarget(&fielder_at(chaser)->figure, 12);
    jobOf[chaser] = 0;
}

void assign_backup(int32_t jobOf[9], int32_t other, int32_t pick[3], int32_t second[3]) {
    MatchState& m = M();
    const BallState& b = m.ball;
    if (other < 0 || jobOf[other] != -1) return;
    if (b.throwDistance < kShortBackup) {
        // On a short ball the backup waits until it has stopped.
        if (!ball_still(b)) return;
    } else if (b.onTheFly) {
        if (other < 6) return;
        const int64_t d = PLAYER_GroundDistance(pick, kOrigin);
        if (d == 0) {
            // The pick is at home itself, so there is no direction to extend; 339 on each axis is
            // about 480 along the diagonal.
            second[0] = pick[0] - 339, second[2] = pick[2] + 339;
        } else {
            // Puts the backup 480 units beyond the pick on the line from home: (-1200, 1600) is
            // 2000 out, so -288 and 384 are added, giving (-1488, 1984).
            second[0] = pick[0] + static_cast<int32_t>(pick[0] * kBackupDepth / d);
            second[2] = pick[2] + static_cast<int32_t>(pick[2] * kBackupDepth / d);
        }
        second[1] = pick[1];
    }
    jobOf[other] = 1;
    m.backupChaser = handle_of(other);
    ANIM_SetLookTarget(&fielder_at(other)->figure, 12);
}

void assign_cutoff(int32_t jobOf[9], const int32_t pick[3]) {
    const int32_t order[2][2] = {{3, 4}, {4, 3}};
    for (int32_t f : order[pick[2] > -pick[0] ? 0 : 1])
        if (fielder_at(f) && jobOf[f] == -1) {
            jobOf[f] = 11;
            return;
        }
}

// A fielder with a pad is steered here only under assist 2 in state 12 while his stick is centred;
// touching the stick takes him back.
bool computer_steers(const PlayerActor* a) {
    if (!a->pad || network_mode2()) return true;
    return assist() == 2 && M().flowState == 12 && PAD_GetPlayerDirection(a) == PAD_NO_DIRECTION;
}

bool may_act(const PlayerActor* a, int32_t job) {
    const MatchState& m = M();
    if (!is(a, m.holder)) return true;
    if (m.throwTarget == kNoTarget) return true;
    // A holder with a throw target keeps moving only if his job covers that same base: targets 1
    // and 5 both mask to 1, which is job 4.
    return job >= 3 && job <= 6 && (job - 3) == (m.throwTarget & 3);
}

void route_to(PlayerActor* a, const FieldPoint& p, int32_t code) {
    int32_t to[3];
    point_of(p, to);
    if (!standing_at(a, to)) PLAYER_RouteTo(a, a->pos, to, code);
}

// Job 0 when the flight meets a wall: climb it when the ball comes down there in time,
// otherwise wait for the rebound a little in front of it.
void chase_to_wall(PlayerActor* a) {
    const BallState& b = M().ball;
    const int32_t d = PLAYER_GroundDistance(a->pos, b.wallPoint);
    // The 30 is part of the window tested below: ahead from 29 to 90 means the predicted end lies
    // between 1 tick past and 60 ticks away.
    const int32_t ahead = b.predictEnd - b.ticksSinceLaunch + 30;
    const bool low = b.wallPoint[1] < 320 || PLAYER_GroundDistance(b.landingPoint, b.wallPoint) < 96;
    const int32_t heading = FIELDER_HeadingTo(a->pos, b.landingPoint);
    if (low && d < 240 && !locked(a) && ahead > 28 && ahead < 91) {
        FIELDER_StopAndFace(a, heading);
        FIELDER_SpecialAnim(a, 3);
        return;
    }
    int32_t point[3] = {b.wallPoint[0], 0, b.wallPoint[2]};
    if (d > 0) {
        // Moves the waiting point 224 units from the wall toward him. At 1000 units away it shifts
        // by 224/1000 of the gap on each axis; at distance 0 the guard avoids the division.
        point[0] += static_cast<int32_t>(int64_t{a->pos[0] - b.wallPoint[0]} * 224 / d);
        point[2] += static_cast<int32_t>(int64_t{a->pos[2] - b.wallPoint[2]} * 224 / d);
    }
    FIELDER_GoForBall(a, 0, point);
}

void run_job(PlayerActor* a, int32_t f, int32_t job, bool noRunners, const int32_t pick[3],
             const int32_t second[3]) {
    MatchState& m = M();
    const BallState& b = m.ball;
    if (job == 0) {
        // A dive or climb under way plays out before he is steered again.
        if (mid_move(a)) return;
        PLAYER_Burst(a, 10);
        // On a human side the picked fielder is not sent while the ball has yet to bounce, unless
        // assist is 2 or network mode 2 is on.
        if (!MATCH_IsSideHuman(fielding_side()) || b.bounces || assist() == 2 || network_mode2()) {
            if (b.wallPoint[1] == 0)
                FIELDER_GoForBall(a, 0, pick);
            else
                chase_to_wall(a);
        }
    } else if (job == 1) {
        if (FIELDER_CollisionByte()) return;
        PLAYER_Burst(a, 10);
        FIELDER_GoForBall(a, 1, second);
    } else if (job >= 3 && job <= 6) {
        const int32_t base = job - 3;
        const bool pitch = m.flowState >= 8 && m.flowState <= 11;
        // In states 8 to 11 a coverer already named keeps the base; otherwise each pass overwrites
        // him.
        if (!pitch || !m.coverer[base]) m.coverer[base] = handle_of(f);
        if (!locked(a) && !is(a, m.chaser) && !is(a, m.thrower)) route_to(a, m.basePoint[base], 8);
    } else if (job >= 7 && job <= 10) {
        route_to(a, m.backupPoint[job - 7], 8);
    } else if (job == 11) {
        // He is of no use level with or beyond the ball, so he gets no order and cutoffMan stays
        // 0, as FIELDER_RunJobs left it.
        if (from_home2(a->pos) >= from_home2(b.pos)) return;
        const int32_t* far = from_home2(b.pos) >= from_home2(pick) ? b.pos : pick;
        // Halfway from home to the farther of ball and pick: (-3000, 3600) gives (-1500, 1800).
        const int32_t mid[3] = {far[0] / 2, far[1] / 2, far[2] / 2};
        if (!standing_at(a, mid)) PLAYER_RouteTo(a, a->pos, mid, 12);
        m.cutoffMan = handle_of(f);
    } else if (!noRunners || f <= 5) {
        route_to(a, m.fieldSpot[f], 12);
    } else {
        FIELDER_FaceBall(a);
    }
}

}  // namespace

int FIELDER_JobPriorities(int32_t prio[12], int32_t order[12], const int32_t pick[3]) {
    MatchState& m = M();
    for (int32_t j = 0; j < FIELDER_JOBS; ++j) prio[j] = 0;
    const int32_t runners = runners_on();
    const PlayerActor* cutoff = MATCH_Actor(m, m.cutoffMan);
    const bool deep =
        m.flowState == 12 && (farther_than(pick, kCutoffRange) || farther_than(m.ball.pos, kCutoffRange));
    // Once there is a cut-off man the job lasts while the ball is farther from home than he is,
    // even when it no longer lies deep.
    prio[11] = deep || (cutoff && from_home2(m.ball.pos) > from_home2(cutoff->pos)) ? 20 : 0;
    prio[0] = m.flowState == 12 ? 100 : 0;
    prio[1] = m.flowState == 12 ? 90 : 0;
    const bool none = runners == 0 || m.homeRun;
    if (!none) base_priorities(prio, pick);
    int32_t keys[FIELDER_JOBS];
    // The sort works on copies, so prio stays indexed by job while order lists the jobs by rank.
    for (int32_t j = 0; j < FIELDER_JOBS; ++j) keys[j] = prio[j], order[j] = j;
    SORT_keyvalue(FIELDER_JOBS, keys, order);
    return none ? 1 : 0;
}

void FIELDER_OrderForBase(int32_t base, int32_t order[9]) {
    MatchState& m = M();
    // On pass 0 the order is worked out afresh on each request; passes 1 to 3 reuse the stored
    // one.
    if (frameCounter != 0 && orderValid[base]) {
        std::copy(orderCache[base], orderCache[base] + 9, order);
        return;
    }
    int32_t keys[9];
    int32_t to[3];
    point_of(m.basePoint[base], to);
    const PlayerActor* forced = RUNNER_FindHeadingFor(base);
    const bool forcedHere = forced && (forced->flags & RUNNER_FORCED);
    for (int32_t f = 0; f < 9; ++f) {
        order[f] = f;
        PlayerActor* a = fielder_at(f);
        if (!a) {
            // Sorts a missing fielder behind all real ones; free_for would refuse him anyway.
            keys[f] = INT32_MIN / 2;
            continue;
        }
        const int32_t speed = std::max(PLAYER_RunSpeed(a, 0), 1);
        int32_t ticks = static_cast<int32_t>((int64_t{PLAYER_GroundDistance(a->pos, to)} << 16) / speed);
        if (locked(a)) ticks += ANIM_TicksRemaining(&a->figure);
        int32_t key = kBias[base][f] - ticks;
        // The current coverer's 6 ticks keep the base from switching between two fielders who are
        // almost equally close.
        if (is(a, m.coverer[base])) key += 6;
        if (a->pad)
            key -= is(a, m.holder) ? 15 : 30;
        else if (forcedHere && is(a, m.holder))
            key += 30;
        keys[f] = key;
    }
    SORT_keyvalue(9, keys, order);
    std::copy(order, order + 9, orderCache[base]);
    orderValid[base] = true;
}

void FIELDER_AssignJobs(const int32_t prio[12], const int32_t order[12], int32_t jobOf[9], int32_t pick[3],
                        int32_t second[3], int32_t noChase) {
    std::fill(jobOf, jobOf + 9, -1);
    int32_t other = -1;
    // Rank order matters: the chase fills pick, second and other, which the later jobs read, and a
    // fielder given a job is normally no longer free for lower ones.
    for (int32_t k = 0; k < FIELDER_JOBS; ++k) {
        const int32_t job = order[k];
        if (prio[job] == 0) continue;
        if (job == 0 && !noChase)
            assign_chase(jobOf, pick, second, &other);
        else if (job == 1 && !noChase)
            assign_backup(jobOf, other, pick, second);
        else if (job >= 3 && job <= 6)
            assign_cover(prio[job], job - 3, jobOf, pick);
        else if (job >= 8 && job <= 10 && !noChase) {
            // Job 9 gives position 7 and job 10 position 6. If that fielder is busy the job is
            // dropped, not passed on.
            const int32_t f = 8 - (job - 8);  // right fielder backs up first ...
            if (fielder_at(f) && jobOf[f] == -1) jobOf[f] = job;
        } else if (job == 11) {
            assign_cutoff(jobOf, pick);
        }
    }
}

void FIELDER_RunJobs() {
    MatchState& m = M();
    int32_t prio[FIELDER_JOBS], order[FIELDER_JOBS], jobOf[9];
    int32_t idx[2];
    FieldPoint pts[2];
    FIELDER_PickChaser(idx, pts);
    int32_t pick[3], second[3];
    point_of(pts[0], pick);
    point_of(pts[1], second);
    const bool noRunners = FIELDER_JobPriorities(prio, order, pick) != 0;
    FIELDER_AssignJobs(prio, order, jobOf, pick, second, 0);
    // Advanced after the assignment, so the first pass after a reset still sees 0 and works out
    // its orders.
    frameCounter = (frameCounter + 1) & 3;
    // Must follow FIELDER_JobPriorities, which reads last pass's cut-off man; run_job names him
    // again if he is still needed.
    m.cutoffMan = 0;
    for (int32_t f = 0; f < 9; ++f) {
        PlayerActor* a = fielder_at(f);
        // Men skipped here keep their assigned jobs, so nobody else is sent in their place.
        if (!a || !computer_steers(a) || a->reaction || !may_act(a, jobOf[f])) continue;
        run_job(a, f, jobOf[f], noRunners, pick, second);
    }
}

void FIELDER_CoverJobsOnly() {
    MatchState& m = M();
    int32_t prio[FIELDER_JOBS], order[FIELDER_JOBS], jobOf[9];
    int32_t pick[3] = {}, second[3] = {};
    int32_t idx[2];
    FieldPoint pts[2];
    FIELDER_PickChaser(idx, pts);
    point_of(pts[0], pick);
    FIELDER_JobPriorities(prio, order, pick);
    // The final 1 withholds the chase and the backups, so pickedChaser and backupChaser stay as
    // they were. The pass counter does not advance here either.
    FIELDER_AssignJobs(prio, order, jobOf, pick, second, 1);
    for (int32_t f = 0; f < 9; ++f)
        if (jobOf[f] >= 3 && jobOf[f] <= 6) {
            m.coverer[jobOf[f] - 3] = handle_of(f);
            return;
        }
}

namespace {

// The layout is the stored format: 4 + 144 + 4 = 152 bytes, so a change to the fields also changes
// FIELDER_JOBS_CARRIED.
struct JobsCarried {
    int32_t frameCounter;
    int32_t orderCache[4][9];
    uint8_t orderValid[4];
};
static_assert(sizeof(JobsCarried) == FIELDER_JOBS_CARRIED);

}  // namespace

void FIELDER_StoreJobs(uint8_t* out) {
    JobsCarried c{};
    c.frameCounter = frameCounter;
    std::memcpy(c.orderCache, orderCache, sizeof orderCache);
    for (int b = 0; b < 4; ++b) c.orderValid[b] = orderValid[b] ? 1 : 0;
    std::memcpy(out, &c, sizeof c);
}

int FIELDER_JobsValid(const uint8_t* in) {
    JobsCarried c;
    std::memcpy(&c, in, sizeof c);
    if (c.frameCounter < 0 || c.frameCounter > 3) return 0;
    for (int b = 0; b < 4; ++b) {
        if (c.orderValid[b] > 1) return 0;
        // Cached positions later index jobOf[9], so entries outside 0..8 are refused even for a
        // base whose flag is 0.
        for (int32_t f : c.orderCache[b])
            if (f < 0 || f > 8) return 0;
    }
    return 1;
}

int FIELDER_TakeJobs(const uint8_t* in) {
    // Checked before anything is written, so a refused block leaves the running state untouched.
    if (!FIELDER_JobsValid(in)) return 0;
    JobsCarried c;
    std::memcpy(&c, in, sizeof c);
    frameCounter = c.frameCounter;
    std::memcpy(orderCache, c.orderCache, sizeof orderCache);
    for (int b = 0; b < 4; ++b) orderValid[b] = c.orderValid[b] != 0;
    return 1;
}

void FIELDER_ResetJobs() {
    frameCounter = 0;
    // Clearing the flags is enough; the old orders remain but are not read until they are rebuilt.
    for (bool& v : orderValid) v = false;
}

int FIELDER_GoForBall(PlayerActor* a, int32_t noDive, const int32_t point[3]) {
    MatchState& m = M();
    const int32_t d = PLAYER_GroundDistance(a->pos, point);
    int result = d < 160 ? 1 : 0;
    const bool steered = a->pad && assist() != 2 && !network_mode2();
    // The easier answer of 1 beyond 160 units applies only to a human side with assist 0 and ball
    // kind 1.
    if (d >= 160 && MATCH_IsSideHuman(fielding_side()) && assist() == 0 && m.ball.kind == 1) result = 1;
    // Between 16 and 160 units the result is already 1, yet he is still sent on; under 16 he just
    // turns to the ball.
    if (d >= 16) {
        // A controlled fielder is only marked; the player steers him.
        if (!steered) {
            if (!noDive && FIELDER_ShouldDive(a, point, d, 0))
                FIELDER_StartDive(a, 0);
            else
                PLAYER_RouteTo(a, a->pos, point, 11);
        }
    } else {
        FIELDER_FaceBall(a);
    }
    a->flags2 |= kGoingForBall;
    ANIM_SetLookTarget(&a->figure, 12);
    return result;
}
