// Who goes after the ball: the incremental scan of the predicted path for the earliest point a
// fielder can reach at catchable height, and the fielders nearest the ball.
#include <algorithm>
#include <cstring>
#include <climits>
#include <cstdint>

#include "game/broadcast/camera.h"
#include "game/league/difficulty.h"
#include "game/match/ball.h"
#include "game/match/fielder.h"
#include "game/match/fielderutil.h"
#include "game/match/matchstate.h"
#include "game/match/runspeed.h"
#include "game/render/anim.h"

namespace {

// Samples are 16.16, so this is 128 whole units.
constexpr int32_t kCatchable = 128 << 16;  // sample height a fielder can still reach
constexpr int32_t kInfieldBonus = 15;
constexpr int32_t kBlock = 6;
// Scales a base reach of 64 units by side skill. The middle entry is 1.0 in 16.16 and gives 64
// units; the others give about 70.4 and 51.2.
constexpr int32_t kReachFactor[3] = {72089, 65536, 52428};

// Points are in whole units. The tick is sampleBase plus the sample's index, or INT32_MAX when the
// pick was made for a wall point or a still ball.
struct Candidate {
    int32_t index;
    int32_t point[3];
    int32_t tick;
    int64_t d2;
};

// The search continues from where it stopped, so its state lives between calls.
struct PickSearch {
    int32_t state;  // 0 none, 1 one candidate, 2 two (final)
    Candidate c[2];
    // Zero while an infielder who came first still has to be found again without the infield
    // bonus; skipped() then lets him be tested once more.
    int32_t firstSettled;
    int32_t requested;
    int32_t scanTick;
    // Set once an infielder has come first. The bonus is withheld from then on, until
    // FIELDER_ResetPick clears this.
    int32_t infieldLatch;
    int32_t requests;  // counted since the last reset, for the play AI's rhythm
};
// Stored and restored byte by byte, so it must hold plain values and no pointers.
PickSearch pick{};

using namespace fielder_util;

PlayerActor* team_actor(int32_t position) { return fielder_at(position); }

void whole(const int32_t s[3], int32_t out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = s[k] >> 16;
}

// Two nearest fielders to the point, both final and never due to be searched again.
void pick_nearest_two(const int32_t point[3], int32_t tick) {
    // Slots stay -1 when fewer than two fielders are found, and such a candidate gets a distance
    // of 0.
    int32_t two[2] = {-1, -1};
    FIELDER_NearestTo(point, 2, two, -1);
    for (int k = 0; k < 2; ++k) {
        pick.c[k].index = two[k];
        std::copy(point, point + 3, pick.c[k].point);
        pick.c[k].tick = tick;
        const PlayerActor* a = team_actor(two[k]);
        pick.c[k].d2 = a ? ground_d2(a->pos, point) : 0;
    }
    pick.state = 2;
}

struct Runner {
    int32_t speed;       // 16.16 a tick
    int32_t reachTicks;  // his reach in ticks of running
    int64_t reach2;      // squared reach, whole units
    int32_t delay;
};

Runner runner_of(PlayerActor* a) {
    Runner r{};
    // At least 1, because the speed is a divisor below.
    r.speed = std::max(PLAYER_RunSpeed(a, 1), 1);
    const int32_t skill = std::clamp(DIFF_GetSideSkill(a), 0, 2);
    const int64_t reach16 = int64_t{64} * kReachFactor[skill];
    r.reachTicks = static_cast<int32_t>(reach16 / r.speed);
    // Squaring a 16.16 value leaves 32 fraction bits, so the shift gives whole units: 64.0 becomes
    // 4096.
    r.reach2 = (reach16 * reach16) >> 32;
    r.delay = delay_of(a);
    return r;
}

// Ticks of running he may use: the ball's ticks plus his reach as ticks, less his delay if the
// point is outside that reach. With a reach of 32 ticks, a delay of 10 and a ball 20 ticks away he
// gets 42, or 57 with the infield bonus.
int32_t budget_of(const Runner& r, int64_t d2, int32_t ticks, int32_t position, bool bonus) {
    int32_t t = r.reachTicks;
    if (d2 > r.reach2) t -= r.delay;
    int32_t budget = t + ticks;
    if (bonus && position >= 2 && position <= 5 && !pick.infieldLatch) budget += kInfieldBonus;
    return budget;
}

bool within(const Runner& r, int32_t budget, int64_t d2) {
    // A negative budget would turn positive when squared and pass the test.
    if (budget <= 0) return false;
    const int64_t run16 = int64_t{r.speed} * budget;
    return ((run16 * run16) >> 32) >= d2;
}

void take(int32_t slot, int32_t index, const int32_t point[3], int32_t tick, int64_t d2) {
    Candidate& c = pick.c[slot];
    c.index = index;
    std::copy(point, point + 3, c.point);
    c.tick = tick;
    c.d2 = d2;
}

// Files a fielder who can reach the sample. On the same tick the nearer man wins: if the first has
// d2 900 at tick 40 and another offers 400 at tick 40, the newcomer takes slot 0 and the old first
// moves to slot 1. At a different tick the newcomer becomes second. An unsettled first who is
// found again just gets his new point.
void offer(int32_t index, const int32_t point[3], int32_t tick, int64_t d2) {
    Candidate& first = pick.c[0];
    if (pick.state == 0) {
        take(0, index, point, tick, d2);
        pick.firstSettled = 1;
        pick.state = 1;
    } else if (!pick.firstSettled && index == first.index) {
        take(0, index, point, tick, d2);
        pick.firstSettled = 1;
    } else if (tick == first.tick && d2 < first.d2 && index != first.index) {
        pick.c[1] = first;
        take(0, index, point, tick, d2);
        pick.state = 2;
    } else if (index != first.index && pick.state == 1) {
        take(1, index, point, tick, d2);
        pick.state = 2;
    } else if (pick.state == 2 && index != first.index && tick == pick.c[1].tick && d2 < pick.c[1].d2) {
        take(1, index, point, tick, d2);
    }
}

// A fielder who holds a slot is not tested again, unless he is the first and still unsettled.
bool skipped(int32_t index) {
    if (pick.state >= 1 && pick.firstSettled && index == pick.c[0].index) return true;
    return pick.state == 2 && index == pick.c[1].index;
}

// One block of six samples ending at i, T ticks from now.
void scan_block(const Runner runners[9], int32_t i, int32_t T, bool bonus) {
    const MatchState& m = M();
    for (int32_t f = 0; f < 9 && pick.state < 2; ++f) {
        const PlayerActor* a = team_actor(f);
        if (!a || skipped(f)) continue;
        const Runner& r = runners[f];
        int32_t at[3];
        whole(m.ball.samples[i], at);
        const int64_t d2 = ground_d2(a->pos, at);
        const int32_t budget = budget_of(r, d2, T, f, bonus);
        // A coarse test on the block's last sample, with 16 ticks to spare, saves testing all six
        // samples for a man who is far off.
        if (budget <= 0 || !within(r, budget + 16, d2)) continue;
        // Samples run from early to late, and the loop ends once he holds a slot, so he is filed
        // at the first one he can reach.
        for (int32_t j = std::max(i - 5, 0); j <= i && !skipped(f); ++j) {
            if (m.ball.samples[j][1] > kCatchable) continue;
            whole(m.ball.samples[j], at);
            const int64_t dj = ground_d2(a->pos, at);
            if (within(r, budget_of(r, dj, (j - i) + T, f, bonus), dj)) offer(f, at, m.sampleBase + j, dj);
            if (pick.state == 2) break;
        }
    }
}

void copy_out(int32_t idx[2], FieldPoint points[2]) {
    for (int k = 0; k < 2; ++k) {
        const bool have = pick.state > k;
        idx[k] = have ? pick.c[k].index : -1;
        points[k] =
            have ? FieldPoint{pick.c[k].point[0], pick.c[k].point[1], pick.c[k].point[2]} : FieldPoint{};
    }
}

// The path has run out, so open slots go to the fielders nearest its last sample. A first
// candidate already found is kept and excluded from the search for the second.
void finish_unreached() {
    const MatchState& m = M();
    int32_t rest[3];
    whole(m.ball.samples[BALL_SAMPLES - 1], rest);
    const int32_t tick = m.sampleBase + BALL_SAMPLES - 1;
    if (pick.state == 0) {
        pick_nearest_two(rest, tick);
        return;
    }
    if (pick.state == 1) {
        int32_t other = -1;
        FIELDER_NearestTo(rest, 1, &other, pick.c[0].index);
        const PlayerActor* a = team_actor(other);
        take(1, other, rest, tick, a ? ground_d2(a->pos, rest) : 0);
        pick.state = 2;
    }
}

}  // namespace

// The stored record has a fixed size; a field added to PickSearch must be matched in
// FIELDER_PICK_CARRIED.
static_assert(sizeof(PickSearch) == FIELDER_PICK_CARRIED);

void FIELDER_StorePick(uint8_t* out) { std::memcpy(out, &pick, sizeof pick); }

// Checks the state and both indices, the values that select a slot or a fielder; -1 stands for no
// fielder.
int FIELDER_PickValid(const uint8_t* in) {
    PickSearch p;
    std::memcpy(&p, in, sizeof p);
    if (p.state < 0 || p.state > 2) return 0;
    for (const Candidate& c : p.c)
        if (c.index < -1 || c.index > 8) return 0;
    return 1;
}

// A refused record leaves the current pick untouched.
int FIELDER_TakePick(const uint8_t* in) {
    if (!FIELDER_PickValid(in)) return 0;
    std::memcpy(&pick, in, sizeof pick);
    return 1;
}

void FIELDER_ResetPick() {
    // The request count is carried across the clear.
    const int32_t requests = pick.requests;
    pick = PickSearch{};
    pick.firstSettled = 1;
    pick.requests = requests;
}

void FIELDER_RequestPick() {
    ++pick.requests;
    pick.requested = 1;
}
int32_t FIELDER_PickRequests() { return pick.requests; }

// Drops both candidates but resumes at the first one's tick, so the next requested scan looks
// again from there. The latch is kept.
void FIELDER_PickTick() {
    pick.scanTick = pick.state > 0 ? pick.c[0].tick : 0;
    pick.state = 0;
}

bool FIELDER_PickChaser(int32_t idx[2], FieldPoint points[2]) {
    MatchState& m = M();
    const BallState& b = m.ball;
    // A wall point or a still ball settles the pick without a request or a scan. Otherwise a scan
    // runs once per request, and calls in between return the last result.
    if (b.wallPoint[1] != 0) {
        pick_nearest_two(b.wallPoint, INT32_MAX);
    } else if (ball_still(b)) {
        pick_nearest_two(b.pos, INT32_MAX);
    } else if (pick.requested) {
        // The ball has passed the first candidate's point, so the search reopens from that tick.
        // INT32_MAX marks picks that have no such tick.
        if (pick.state > 0 && b.ticksSinceLaunch > pick.c[0].tick && pick.c[0].tick != INT32_MAX) {
            pick.scanTick = pick.c[0].tick;
            pick.state = 0;
        }
        if (pick.state < 2) {
            pick.requested = 0;
            Runner runners[9];
            for (int32_t f = 0; f < 9; ++f)
                if (PlayerActor* a = team_actor(f)) runners[f] = runner_of(a);
            const bool bonus = m.hitType != 4 && m.hitType != 1 && CAMERA_GetViewSetting(1) != 3;
            // i is a sample index and T its distance in ticks from now. With sampleBase 30,
            // scanTick 42 and 36 ticks since launch, i is 12 and T is 6. Samples already in the
            // past are stepped over, then both move 5 on to the end of the first block, here 17
            // and 11.
            int32_t i = std::max(0, pick.scanTick - m.sampleBase);
            int32_t T = std::max(m.sampleBase, pick.scanTick) - b.ticksSinceLaunch;
            if (T < 0) i -= T, T = 0;
            i += 5, T += 5;
            for (; i < BALL_SAMPLES && pick.state < 2; i += kBlock, T += kBlock) {
                if (b.samples[i][1] <= kCatchable) scan_block(runners, i, T, bonus);
                // The first infielder to come first is held as unsettled, and the following blocks
                // test him again without the bonus.
                if (!pick.infieldLatch && pick.state > 0 && pick.c[0].index >= 2 && pick.c[0].index <= 5) {
                    pick.infieldLatch = 1;
                    pick.firstSettled = 0;
                }
            }
            // This can also be reached with two candidates from the last block; finish_unreached
            // then changes nothing.
            if (i >= BALL_SAMPLES) finish_unreached();
            // i now marks the end of the next block, so 5 less is its first sample. The scan may
            // not resume beyond the predictor's tick.
            pick.scanTick = std::min(m.sampleBase - 5 + i, BALL_PredictorTick());
        }
    }
    copy_out(idx, points);
    return pick.firstSettled != 0;
}

void FIELDER_NearestTo(const int32_t point[3], int32_t n, int32_t* out, int32_t exclude) {
    int64_t d[9];
    int32_t order[9];
    int32_t count = 0;
    for (int32_t f = 0; f < 9; ++f) {
        const PlayerActor* a = team_actor(f);
        if (!a || f == exclude) continue;
        d[f] = ground_d2(a->pos, point);
        order[count++] = f;
    }
    // Stable, so a tie keeps the lower position.
    std::stable_sort(order, order + count, [&](int32_t x, int32_t y) { return d[x] < d[y]; });
    // Places beyond the fielders found are filled with -1.
    for (int32_t k = 0; k < n; ++k) out[k] = k < count ? order[k] : -1;
}

void FIELDER_NearestThree() {
    MatchState& m = M();
    const BallState& b = m.ball;
    int32_t point[3];
    if (b.onTheFly) {
        const FieldPoint& s = m.fieldSpot[1];
        const int32_t spot[3] = {s.x, s.y, s.z};
        // If the wall lies between the landing point and fieldSpot[1], the fence landing point is
        // used instead.
        const bool fenced = BALL_LineHitsWall(b.landingPoint, spot) != 0;
        std::copy(fenced ? b.fenceLanding : b.landingPoint, (fenced ? b.fenceLanding : b.landingPoint) + 3,
                  point);
    } else {
        std::copy(b.pos, b.pos + 3, point);
        // Looks 35 steps of velocity ahead: 2.0 in 16.16 adds 70 units.
        if (b.kind == 1)
            for (int k = 0; k < 3; ++k)
                point[k] = static_cast<int32_t>(point[k] + ((int64_t{b.vel[k]} * 35) >> 16));
    }
    int32_t three[3];
    FIELDER_NearestTo(point, 3, three, -1);
    for (int k = 0; k < 3; ++k)
        m.nearest[k] = three[k] < 0 ? 0 : m.fieldingTeam + static_cast<uint32_t>(three[k]);
}
