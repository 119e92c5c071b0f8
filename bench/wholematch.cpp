// One whole match between two computer sides through the match loop's frames, nothing drawn,
// from the tests' prepared match; game ticks a second beside the real-time rate of 60 ticks
// a second (the "x real time" counter is how many times faster than a played game it runs).
#include <benchmark/benchmark.h>

#include <memory>

#include "game/league/settings.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "tests/game/match/flow_fixture.h"
#include "tests/game/match/wholematch.h"
#include "tests/support/abortrecorder.h"

namespace {

constexpr int64_t kBudget = 3000000;
constexpr int32_t kInningsSetting = 1;  // three innings, as the test plays
constexpr double kRealTimeTicks = 60.0;

struct PreparedMatch : flowtest::MatchFlow {
    void TestBody() override {}
};

void BM_WholeMatch(benchmark::State& state) {
    int64_t ticks = 0, matches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto match = std::make_unique<PreparedMatch>();
        match->SetUp();
        SETTINGS_block.innings = kInningsSetting;
        {
            AbortCapture aborts;
            MATCH_Start(0);
        }
        state.ResumeTiming();
        const wholematch::Result r = wholematch::play(kBudget);
        state.PauseTiming();
        MATCH_Exit();
        match->TearDown();
        state.ResumeTiming();
        if (!r.finished) {
            state.SkipWithError("the match did not finish within its budget");
            break;
        }
        ticks += r.ticks;
        ++matches;
    }
    state.counters["game ticks/s"] =
        benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    state.counters["x real time"] =
        benchmark::Counter(static_cast<double>(ticks) / kRealTimeTicks, benchmark::Counter::kIsRate);
    state.counters["matches/s"] =
        benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeMatch)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
