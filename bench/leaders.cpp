// The league rankings on the sample league with invented season figures: the leaders' table of
// one column over the 750 rostered players, the thresholds before a match, an all-star roster
// and the team ranking of 37 clubs, with std::partial_sort of the same values beside them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "bench/benchleague.h"
#include "game/league/league.h"
#include "game/league/season.h"
#include "game/screens/leaders.h"
#include "game/screens/statrank.h"
#include "game/screens/teamrank.h"

namespace {

// Each benchmark builds a league whose figures go into shared settings, standings and player
// records, and then times one ranking routine on it. Two of them time the standard library on
// values read out beforehand, as a yardstick for the ranking code. The league must therefore be
// constructed before any figure is read. A common helper turns the passes into tables and ranked
// entries per second.
constexpr int32_t kTeams = 30, kHomeRuns = 3;

// Season figures from a fixed sequence, so every run ranks the same league.
struct League : benchleague::League {
    // Runs after the base league's constructor and writes over its season figures. Teams 0 to 29
    // get figures here.
    League() {
        uint32_t seed = 12345;
        const auto next = [&seed](uint32_t range) {
            // The upper half of the state is used because the low bits of such a generator have
            // short cycles. The result runs from 0 to range - 1.
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % range;
        };
        SETTINGS_block.statMode = 1;
        SETTINGS_block.innings = 4;
        for (int32_t team = 0; team < kTeams; ++team) {
            // Puts 40 into each of the two low bytes, 10280 as one word. Records are 8 apart, so
            // team 2 is written at offset 16.
            SEASON_SetRecordWord(SEASON_STANDINGS + 8 * team, 40u | 40u << 8);
            for (int32_t slot = 0; slot < LEAGUE_ROSTER; ++slot) {
                BattingStats b{};
                // Each call takes the next number of one sequence, so adding or moving a line
                // changes all the figures after it. This field gets 200 to 599.
                STATS_SetBattingRecordField(&b, 1, 200 + next(400), 0);
                STATS_SetBattingRecordField(&b, 2, 40 + next(100), 0);
                // The home runs, 0 to 49, which BM_PartialSortSameValues reads back from the same
                // field.
                STATS_SetBattingRecordField(&b, 5, next(50), 0);
                STATS_SetBattingRecordField(&b, 10, next(120), 0);
                STATS_SetBattingRecordField(&b, 12, next(40), 0);
                TEAM_SetBattingStats(team, slot, &b);
                PitchingStats p{};
                STATS_SetPitchingRecordField(&p, 48, 100 + next(500), 9);
                STATS_SetPitchingRecordField(&p, 49, next(90), 9);
                STATS_SetPitchingRecordField(&p, 43, next(30), 9);
                STATS_SetPitchingRecordField(&p, 14, next(250), 15);
                TEAM_SetPitchingStats(team, slot, &p);
            }
        }
    }
};

void rate(benchmark::State& state, int64_t players) {
    // Items are the entries considered, not the rows produced: a table over 750 players counts 750
    // for each pass.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * players);
    state.counters["tables/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LeadersBuildTable(benchmark::State& state) {
    League league;
    int32_t teams[LEADERS_SHOWN], slots[LEADERS_SHOWN];
    for (auto _ : state) {
        // kHomeRuns is the table's column number, 3, which is not the record field number, 5, used
        // for the same figure.
        LEADERS_BuildTable(teams, slots, kHomeRuns, 2, 0, LEADERS_SHOWN, 0);
        benchmark::DoNotOptimize(teams[0]);
    }
    rate(state, kTeams * LEAGUE_ROSTER);
}
BENCHMARK(BM_LeadersBuildTable)->Unit(benchmark::kMicrosecond);

// The same 750 home-run values, read once, kept best 30 by the library.
void BM_PartialSortSameValues(benchmark::State& state) {
    League league;
    std::vector<int32_t> values;
    // Reading the records stays outside the timing, so the loop measures only the copy and the
    // sort.
    for (int32_t team = 0; team < kTeams; ++team)
        for (int32_t slot = 0; slot < LEAGUE_ROSTER; ++slot) {
            BattingStats b;
            TEAM_GetBattingTotals(team, slot, &b, 0);
            values.push_back(STATS_GetBattingField(&b, 5, 0));
        }
    std::vector<int32_t> work(values.size());
    for (auto _ : state) {
        // partial_sort reorders its input, so each pass starts from the unsorted values. The sizes
        // match, so the copy needs no new allocation.
        work = values;
        std::partial_sort(work.begin(), work.begin() + LEADERS_SHOWN, work.end(), std::greater<>());
        benchmark::DoNotOptimize(work[0]);
    }
    rate(state, static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_PartialSortSameValues)->Unit(benchmark::kMicrosecond);

void BM_LeadersCompute(benchmark::State& state) {
    League league;
    for (auto _ : state) {
        LEADERS_Compute(0);
        benchmark::DoNotOptimize(SETTINGS_block.reserved303[0]);
    }
    rate(state, kTeams * LEAGUE_ROSTER);
}
BENCHMARK(BM_LeadersCompute)->Unit(benchmark::kMillisecond);

void BM_PickAllStarRoster(benchmark::State& state) {
    League league;
    int16_t ids[STATSCR_ALLSTAR_ROSTER];
    for (auto _ : state) {
        STATSCR_PickAllStarRoster(ids, 31);
        benchmark::DoNotOptimize(ids[0]);
    }
    rate(state, STATSCR_SECOND_LEAGUE_LIST);
}
BENCHMARK(BM_PickAllStarRoster)->Unit(benchmark::kMillisecond);

void BM_RankTeams(benchmark::State& state) {
    League league;
    TeamRankTable table;
    for (auto _ : state) {
        FE_RankTeams(&table, 1);
        benchmark::DoNotOptimize(table.rank[0][0]);
    }
    rate(state, RANK_ALL_TEAMS);
}
BENCHMARK(BM_RankTeams)->Unit(benchmark::kMicrosecond);

// The 37 clubs' values of one category ranked by the library.
void BM_PartialSortTeamValues(benchmark::State& state) {
    League league;
    std::vector<int32_t> values(RANK_ALL_TEAMS);
    // This goes past the 30 teams filled by the constructor, to the same 37 ids that the ranking
    // covers.
    for (int32_t team = 0; team < RANK_ALL_TEAMS; ++team) {
        int32_t v[RANK_CATEGORIES];
        FE_TeamCategoryValues(team, v);
        values[static_cast<size_t>(team)] = v[RANK_BATTING];
    }
    std::vector<int32_t> work(values.size());
    for (auto _ : state) {
        work = values;
        // With the middle at the end, the whole range is sorted, because a ranking needs a place
        // for every club and not just the best few.
        std::partial_sort(work.begin(), work.end(), work.end(), std::greater<>());
        benchmark::DoNotOptimize(work[0]);
    }
    rate(state, RANK_ALL_TEAMS);
}
BENCHMARK(BM_PartialSortTeamValues)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
