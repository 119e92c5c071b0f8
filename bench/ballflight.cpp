// The batted ball's prediction: whole flights predicted at launch, and the per-tick upkeep that
// keeps 180 ticks of samples ahead of a ball in play.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/match/ball.h"
#include "game/match/matchstate.h"

namespace {

// Launches batted balls from a cleared match state and times the launch or the ticks after it.
// fresh_ball() must come first, as both benchmarks work on the global MATCH_state; launch() then
// varies the hit with n.
constexpr int32_t kDegree = 182;

void fresh_ball() {
    std::memset(&MATCH_state, 0, sizeof MATCH_state);
    MATCH_state.frameTicks = 1;
    MATCH_state.infieldFlyDone = 1;
}

// The remainders give a repeatable mix of hits: n = 1 passes 26, 7 * 182 = 1274 and -7 * 182 =
// -1274.
void launch(int n) {
    const int32_t at[3] = {0, 40, 0};
    BALL_LaunchBatted(at, 25 + n % 30, (n * 7 % 90) * kDegree, (n * 13 % 70 - 20) * kDegree);
    MATCH_state.ball.spin[0] = (n % 5) * 200 << 16;
}

void BM_PredictBattedFlight(benchmark::State& state) {
    fresh_ball();
    int n = 0;
    for (auto _ : state) {
        launch(n++);
        benchmark::DoNotOptimize(MATCH_state.ball.samples[0][0]);
    }
    state.counters["predictions/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PredictBattedFlight);

void BM_PredictionUpkeep(benchmark::State& state) {
    fresh_ball();
    int n = 0;
    int64_t ticks = 0;
    launch(n);
    for (auto _ : state) {
        // Relaunches after 400 ticks with the clock stopped, so the cost of a launch stays out of
        // the upkeep figure.
        if (MATCH_state.ball.ticksSinceLaunch > 400) {
            state.PauseTiming();
            launch(++n);
            state.ResumeTiming();
        }
        BALL_UpdateTick();
        ++ticks;
    }
    state.counters["upkeep ticks/s"] =
        benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PredictionUpkeep);

}  // namespace

BENCHMARK_MAIN();
