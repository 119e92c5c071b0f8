// The live-ball estimates and the runner controller per tick: a ball held in short left
// field with runners on first and second and the batter on his way, both sides computer-run.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/matchstate.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/runnerai.h"

namespace {

// Sets up one frozen match situation in the global MATCH_state and times calls that read or
// advance it. live_ball() rebuilds that state from zero at the start of each benchmark function,
// using place() to put the actors on the field. The loops do not rebuild it, so successive calls
// work on whatever the previous one left there.
void place(PlayerActor& a, int32_t x, int32_t z) {
    const int32_t at[3] = {x, 0, z};
    PLAYER_PlaceAt(&a, at, -1, 0);
}

void live_ball() {
    MatchState& m = MATCH_state;
    // The wipe has to come first: fieldSpot and basePoint, read further down, belong to this same
    // state.
    std::memset(&m, 0, sizeof m);
    FIELDER_InitFieldGeometry();
    m.frameTicks = 1;
    m.battingSide = 1;
    m.noHuman[0] = m.noHuman[1] = 1;
    m.flowState = 19;
    m.playPhase = 3;
    m.ball.live = 1;
    m.fieldingTeam = 1;
    m.battingTeam = 11;
    // Actors are named by numbers from 1, one more than their array index: holder 7 is actors[6],
    // and runner 11 is actors[10].
    m.catcher = 1, m.pitcher = 2, m.firstBaseman = 3, m.secondBaseman = 4, m.shortstop = 5,
    m.thirdBaseman = 6;
    m.outfielders[0] = 7, m.outfielders[1] = 8, m.outfielders[2] = 9;
    for (int i = 0; i < MATCH_ACTOR_COUNT; ++i) {
        PlayerActor& a = m.actors[i];
        // The first ten actors are the fielding side and the rest carry ACTOR_SIDE; i % 10 gives
        // both sides the same position numbers.
        a.flags = (i >= 10 ? uint32_t{ACTOR_SIDE} : 0u) | ACTOR_ACTIVE;
        a.position = static_cast<uint8_t>(i % 10);
        a.figure.id = -1;
        a.speed = 6 << 16;
        ROUTE_Reset(&a);
        place(a, m.fieldSpot[i % 10].x, m.fieldSpot[i % 10].z);
    }
    // Bases 1 to 3 get actors 3, 4 and 5, so the shortstop covers third.
    for (int b = 1; b < 4; ++b) m.coverer[b] = static_cast<uint32_t>(b + 2);
    m.holder = 7;
    place(m.actors[6], -2400, 700);
    m.ball.pos[0] = -2400, m.ball.pos[2] = 700;
    // Pairs of base left and base aimed at, with 0 for home. Each runner is put at the midpoint of
    // his pair, replacing the field spot given above.
    const int32_t bases[3][2] = {{0, 1}, {1, 2}, {2, 3}};
    for (int s = 0; s < 3; ++s) {
        PlayerActor& r = m.actors[10 + s];
        r.base = static_cast<uint8_t>(bases[s][0]);
        r.target = static_cast<uint8_t>(bases[s][1]);
        r.flags |= RUNNER_FORCED;
        const FieldPoint& a = m.basePoint[bases[s][0]];
        const FieldPoint& b = m.basePoint[bases[s][1]];
        place(r, (a.x + b.x) / 2, (a.z + b.z) / 2);
        m.runnerSlot[s] = static_cast<uint32_t>(11 + s);
    }
    m.batter = 11;
    RUNNER_ResetPlan();
}

void BM_BallTimesToBases(benchmark::State& state) {
    live_ball();
    int32_t a[5], b[5];
    for (auto _ : state) {
        benchmark::DoNotOptimize(FIELDER_BallTimesToBases(a, b));
        // Makes the compiler assume memory was changed, so it cannot reuse the arrays or the match
        // state from the previous pass.
        benchmark::ClobberMemory();
    }
    state.counters["estimates/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BallTimesToBases);

void BM_RunnerControl(benchmark::State& state) {
    live_ball();
    // Done once before the loop, so the cost of the timings update is not in the controller's
    // figure.
    RUNNER_UpdateTimings(1);
    for (auto _ : state) {
        RUNNER_Control();
        benchmark::ClobberMemory();
    }
    state.counters["controller ticks/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunnerControl);

}  // namespace
BENCHMARK_MAIN();
