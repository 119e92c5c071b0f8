// Ball steps traced per second through the stadium trace: a ring of 64 wall points round
// the field and no collision mesh, as the ball's integrator asks every step in play.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "game/match/ball.h"
#include "game/match/ballwall.h"
#include "game/match/matchstate.h"
#include "game/shell/vmode.h"
#include "tests/support/wallmodel.h"
#include "tolm/cmn/mem.h"

namespace {

wallmodel::Object walls;

void buildWalls() {
    if (STADIUM_Walls.count != 0) return;
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{32} << 20);
    RenderClass = RENDERCLASS_SOFTWARE;
    wallmodel::build(walls, wallmodel::walls(wallmodel::ring(64, -720, 720, 5000), 160));
    StadiumObjectHeader* headers[1] = {&walls.header};
    STADIUM_BuildWalls(headers, 1);
}

void BM_TraceStadium(benchmark::State& state) {
    buildWalls();
    MATCH_state.ball.outOfPlay = 0;
    MATCH_state.replayShown = 0;
    BallContact contact{};
    int32_t step = 0;
    for (auto _ : state) {
        // Steps of 8 units along a line out past the wall and back, most of them in the open.
        const int32_t k = step++ & 1023;
        const int32_t a[3] = {-720 - 8 * k, 60, 720 + 8 * k};
        const int32_t b[3] = {a[0] - 8, 60, a[2] + 8};
        benchmark::DoNotOptimize(BALL_TraceStadium(a, b, &contact));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TraceStadium);

}  // namespace

BENCHMARK_MAIN();
