// The fantasy draft's hot paths on the sample league: whole computer drafts of the thirty clubs
// (turns and the commit) per second, and the subset of a place built from the 750-player pool,
// with the draft's own sort beside std::stable_sort of the same values.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/benchleague.h"
#include "bench/ratio.h"
#include "game/frontend/fetable.h"
#include "game/league/league.h"
#include "game/league/settings.h"
#include "game/screens/draftrules.h"
#include "tests/support/league_files.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/mem.h"

namespace {

// Times whole computer drafts, the building of one place's subset, and two sorts of the same pool.
// Each benchmark makes its own League, whose constructor sets up the shared league state and keeps
// a copy of the league block in initial. The draft benchmark copies that block back before each
// pass, because the commit changes the rosters; the others build the player list once and work
// from it. main hands the names of the two sorts to the ratio runner.
struct League : benchleague::League {
    std::unique_ptr<LeagueBlock> initial = std::make_unique<LeagueBlock>();
    League() {
        SCREEN_runner.flow = FLOW_SEASON;
        std::memset(LEAGUE_GetSeasonRecord() + SEASON_USER_TEAMS, 0xFF, 30);
        std::memcpy(initial.get(), LEAGUE_GetBlock(), sizeof(LeagueBlock));
    }
};

void BM_ComputerDraft(benchmark::State& state) {
    League league;
    auto pool = std::make_unique<DraftList>();
    auto subset = std::make_unique<DraftList>();
    RAND_seed(21);
    for (auto _ : state) {
        // Put back inside the timed loop, so this copy is part of the measured time. Without it a
        // draft would start from the rosters the previous one committed.
        std::memcpy(LEAGUE_GetBlock(), league.initial.get(), sizeof(LeagueBlock));
        DRAFT_InitClubs();
        DRAFT_Reset(pool.get(), subset.get(), 1);
        for (int32_t pick = 0; pick < DRAFT_CLUBS * DRAFT_PLACES; ++pick) {
            // The clubs pick in the same order in every round: with thirty clubs, pick 29 belongs
            // to club 29 and pick 30 to club 0 again.
            DRAFT_state.current = pick % DRAFT_CLUBS;
            DRAFT_CpuPick(pool.get(), subset.get(), nullptr, nullptr, nullptr);
        }
        DRAFT_CommitRosters(pool.get(), subset.get());
        benchmark::DoNotOptimize(LEAGUE_GetBlock()->rosters[0][0]);
    }
    state.counters["drafts/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * DRAFT_CLUBS * DRAFT_PLACES);
}
BENCHMARK(BM_ComputerDraft)->Unit(benchmark::kMillisecond);

// The "P/OF" place: most of the pool fits it.
void BM_BuildSubset(benchmark::State& state) {
    League league;
    auto pool = std::make_unique<DraftList>();
    auto subset = std::make_unique<DraftList>();
    LEAGUE_BuildPlayerList(pool.get());
    for (auto _ : state) {
        DRAFT_BuildSubset(24, pool.get(), subset.get());
        benchmark::DoNotOptimize(subset->rating[0]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * pool->count);
}
BENCHMARK(BM_BuildSubset);

// The pool's 750 values sorted by the draft's Shell sort ...
void BM_SortList(benchmark::State& state) {
    League league;
    auto pool = std::make_unique<DraftList>();
    auto list = std::make_unique<DraftList>();
    LEAGUE_BuildPlayerList(pool.get());
    for (auto _ : state) {
        // The sort works in place, so each pass needs a fresh unsorted copy; otherwise later
        // passes would time a list already in order. The std::stable_sort run pays for a similar
        // copy.
        std::memcpy(list.get(), pool.get(), sizeof(DraftList));
        DRAFT_SortList(list->count, list.get());
        benchmark::DoNotOptimize(list->rating[0]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * pool->count);
}
BENCHMARK(BM_SortList);

// ... and by std::stable_sort of the same entries.
void BM_StableSort(benchmark::State& state) {
    League league;
    auto pool = std::make_unique<DraftList>();
    LEAGUE_BuildPlayerList(pool.get());
    struct Entry {
        int32_t team, slot, rating;
    };
    std::vector<Entry> source, entries;
    for (int32_t i = 0; i < pool->count; ++i)
        source.push_back({pool->team[i], pool->slot[i], pool->rating[i]});
    for (auto _ : state) {
        // Assigning to a vector that already has the room reuses its storage, so only the first
        // pass allocates for this copy.
        entries = source;
        // Strictly greater gives descending ratings, and entries with equal ratings keep their
        // pool order.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.rating > b.rating; });
        benchmark::DoNotOptimize(entries.front().rating);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * pool->count);
}
BENCHMARK(BM_StableSort);

}  // namespace

int main(int argc, char** argv) {
    return bench::run_with_ratios(argc, argv, {{"BM_SortList", "BM_StableSort"}});
}
