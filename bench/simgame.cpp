// Simulated games per second: SIM_PlayGame over 10,000 seeded games of the sample league, from
// a prepared block copied in or prepared afresh each game, with and without a chart writer
// taking the hit records; and whole seasons of 2,430 games (schedule, simulation, standings).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/league/league.h"
#include "game/league/settings.h"
#include "game/league/simblock.h"
#include "game/league/simgame.h"
#include "tests/support/league_files.h"
#include "tests/support/schedulewriter.h"
#include "tests/support/simseason.h"
#include "tolm/cmn/maths.h"

namespace {

constexpr int32_t kGames = 10000;

// Bumped by the hook below and zeroed by BM_PlayGame just before its loop, so records made during
// set-up don't count.
int64_t chart_records = 0;
void count_record(int32_t) { ++chart_records; }

// A constant clock, so nothing taken from it can differ between runs.
uint32_t clock_source() { return 300000000u; }

// The sample league with the schedule files, the way the season screens find it.
struct SampleLeague {
    // Members outlive the destructor's body, so the match buffer still exists when it is unbound
    // there.
    league_files::MemoryFiles files;
    std::vector<uint8_t> match = std::vector<uint8_t>(MATCH_STATE_SIZE);
    LEAGUE_Hooks hooks{};
    // The files go in before the attributes are loaded and the league set up, and the block is
    // cleared before LEAGUE_Init. The settings come last so that nothing the init writes can
    // replace them. Without record, appendHitRecord stays null from the {} above.
    explicit SampleLeague(bool record) {
        SETTINGS_SetClockSource(clock_source);
        files.put_sample_league();
        for (const auto& [name, bytes] : schedule_files::all_files()) files.put(name, bytes);
        PLAYER_LoadAttributes();
        LEAGUE_BindMatchState(match.data());
        std::memset(LEAGUE_GetBlock(), 0, sizeof(LeagueBlock));
        LEAGUE_Init();
        SETTINGS_block.statMode = 1;
        SETTINGS_block.gameMode = 1;
        SETTINGS_block.innings = 4;
        SETTINGS_block.errorsOption = 1;
        for (int32_t pad = 0; pad < 8; ++pad) FE_SetPadSide(pad, 2);
        if (record) hooks.appendHitRecord = count_record;
        LEAGUE_SetHooks(&hooks);
        sim_season::reset_record();
    }
    // The league holds pointers into this object, so they are withdrawn here before its members
    // go.
    ~SampleLeague() {
        PLAYER_FreeAttributes();
        LEAGUE_BindMatchState(nullptr);
        LEAGUE_SetHooks(nullptr);
        SETTINGS_SetClockSource(nullptr);
    }
};

// range(0): 1 = prepare every game; range(1): 1 = a chart writer takes the records.
void BM_PlayGame(benchmark::State& state) {
    const bool prepare = state.range(0) != 0;
    SampleLeague league(state.range(1) != 0);
    // Done once outside the timed loop; the copy variant replays this 3 against 7 block every
    // game.
    SETUP_PrepareSimMatch(3, 7, -1, 0);
    const SimulationBlock prepared = SIM_Block;
    chart_records = 0;
    for (auto _ : state) {
        for (int32_t game = 0; game < kGames; ++game) {
            // Seeding by game number before any preparation gives each game the same random start
            // in every pass, whatever the previous game drew. The pairing used when preparing
            // shifts by seven: game 25 is 25 against 2, and the two numbers never coincide.
            RAND_seed(static_cast<uint32_t>(game) + 1);
            if (prepare)
                SETUP_PrepareSimMatch(game % 30, (game + 7) % 30, -1, 0);
            else
                SIM_Block = prepared;
            SIM_PlayGame();
        }
        benchmark::DoNotOptimize(SIM_Block.lineScore[0].runs);
    }
    state.SetItemsProcessed(state.iterations() * kGames);
    state.counters["games/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kGames), benchmark::Counter::kIsRate);
    state.counters["charts/game"] =
        static_cast<double>(chart_records) / static_cast<double>(state.iterations() * kGames);
}
// One iteration is already 10,000 games, so the library need not search for a count.
BENCHMARK(BM_PlayGame)
    ->ArgNames({"prepare", "record"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_Season(benchmark::State& state) {
    SampleLeague league(true);
    int32_t games = 0;
    for (auto _ : state) {
        // Clearing and setting up the league again stays out of the time; resetting the record,
        // playing and the standings are in it.
        state.PauseTiming();
        std::memset(LEAGUE_GetBlock(), 0, sizeof(LeagueBlock));
        LEAGUE_Init();
        SETTINGS_block.statMode = 1;
        SETTINGS_block.innings = 4;
        RAND_seed(1999);
        state.ResumeTiming();
        sim_season::reset_record();
        games = sim_season::play();
        benchmark::DoNotOptimize(sim_season::standings());
    }
    // The count is the last season's, which relies on every season having the same number of
    // games.
    state.SetItemsProcessed(state.iterations() * games);
    state.counters["seasons/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Season)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
