// Figure animation throughput: the match steps and poses 26 figures every tick.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/render/anim.h"
#include "tests/support/animwriter.h"
#include "tests/support/scenebuilder.h"
#include "tolm/cmn/mem.h"

namespace {

// Steps and poses a fixed set of static figure records that play generated sequences. setUp()
// builds a motion bank in memory, binds the records and starts them, and each benchmark runs it
// before its loop and ANIM_FreeAll() after. One iteration is one tick for all figures; BM_StepOnly
// leaves out the posing, so the difference between the two is its cost.
struct Record {
    FigureAnim head;
    int32_t pos[3];
};
Record records[ANIM_FIGURES];

void setUp() {
    using namespace animwriter;
    MEM_startup();
    auto files = matchFiles();
    std::vector<Sequence> seqs;
    for (int i = 0; i < 8; ++i) {
        Sequence s = simpleSequence(20, static_cast<uint16_t>(300 + 50 * i), {0, 2, 3, 1, 2, 4, 0, 3});
        // Even sequences loop and travel, with a root offset of 24 in every key; odd ones loop in
        // place with 0.
        s.flags = i % 2 ? ANIMF_LOOP : (ANIMF_LOOP | ANIMF_TRAVEL);
        for (Key& k : s.keys) k.root[2] = static_cast<int16_t>(i % 2 ? 0 : 24);
        s.events = {{3, 1}, {9, 2}};
        seqs.push_back(s);
    }
    files["yanmdata.mot"] = writeDefaultBank(seqs);
    scenebuilder::useAnimFiles(std::move(files));
    FigureAnim* list[ANIM_FIGURES];
    for (int i = 0; i < ANIM_FIGURES; ++i) list[i] = &records[i].head;
    // The records are bound and the match data loaded before any figure is told to play.
    ANIM_BindFigures(list, ANIM_FIGURES);
    ANIM_LoadMatchData();
    // Spreads the figures over the eight sequences with differing arguments; for i = 11 the third
    // is 1067 & 1023 = 43.
    for (int i = 0; i < ANIM_FIGURES; ++i) ANIM_Play(&records[i].head, i % 8, (i * 97) & 1023, i % 5);
}

void BM_StepAndPoseFigures(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        for (Record& r : records) {
            ANIM_Step(&r.head);
            ANIM_ComputePose(&r.head, r.pos);
            ANIM_BuildJointMatrices(&r.head, r.pos, 0);
        }
        benchmark::ClobberMemory();
    }
    // Items are figures, while ticks/s counts iterations.
    state.SetItemsProcessed(state.iterations() * ANIM_FIGURES);
    state.counters["ticks/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    ANIM_FreeAll();
}
BENCHMARK(BM_StepAndPoseFigures);

void BM_StepOnly(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        for (Record& r : records) ANIM_Step(&r.head);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ANIM_FIGURES);
    ANIM_FreeAll();
}
BENCHMARK(BM_StepOnly);

}  // namespace

BENCHMARK_MAIN();
