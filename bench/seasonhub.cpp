// The season hub's hot paths: CPU trade proposals per second on the sample league, and days
// simulated through the hub (set-up, simulation, progress frames, results) per second beside
// the same games' SIM_PlayGame calls alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/benchleague.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/league/simblock.h"
#include "game/league/simgame.h"
#include "game/screens/seasonscr.h"
#include "game/screens/tradegen.h"
#include "tests/support/league_files.h"
#include "tests/support/seasonlayout.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/zone.h"

namespace {

struct League : benchleague::League {
    League() {
        SETTINGS_block.statMode = 1;
        SETTINGS_block.gameMode = 1;
        SETTINGS_block.innings = 4;
    }
};

void BM_GenerateOffer(benchmark::State& state) {
    League league;
    RAND_seed(7);
    int64_t offers = 0, trades = 0;
    for (auto _ : state) {
        LEAGUE_ClearTradeOfferMarks();
        const TradeRecord* r = TRADEGEN_GenerateOffer();
        trades += r->words[0] >= 0;
        ++offers;
    }
    state.counters["offers/s"] = benchmark::Counter(static_cast<double>(offers), benchmark::Counter::kIsRate);
    state.counters["trades/offer"] = offers ? static_cast<double>(trades) / static_cast<double>(offers) : 0.0;
}
BENCHMARK(BM_GenerateOffer);

// A day of 15 computer games; range(0): 1 through the hub, 0 the prepared games' SIM_PlayGame alone.
void BM_Day(benchmark::State& state) {
    League league;
    WINDOW* window = WINDOW_createdefault(640, 480, 16, 0);
    WINDOW_set(window);
    ZONE_init(nullptr, 1000);  // the progress frames present their dirty areas
    seasonlayout::SeasonFixture f;
    f.days.resize(2);
    for (int g = 0; g < 15; ++g) f.days[0].push_back({g, 29 - g});
    f.days[1].push_back({0, 1});
    std::vector<SimulationBlock> prepared(15);
    seasonlayout::write_season(LEAGUE_GetSeasonRecord(), f);
    for (int g = 0; g < 15; ++g) {
        SEASON_SetupScheduledGame(0, g, 1);
        prepared[g] = SIM_Block;
    }
    const bool hub = state.range(0) != 0;
    int64_t games = 0;
    for (auto _ : state) {
        RAND_seed(11);
        if (hub) {
            state.PauseTiming();
            seasonlayout::write_season(LEAGUE_GetSeasonRecord(), f);
            SEASONSCR_View()->shownDay = 0;
            state.ResumeTiming();
            SEASONSCR_SimulateDay();
        } else {
            for (const SimulationBlock& block : prepared) {
                SIM_Block = block;
                SIM_PlayGame();
            }
        }
        games += 15;
    }
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    WINDOW_unset();
    WINDOW_destroy(window);
}
BENCHMARK(BM_Day)->ArgNames({"hub"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
