// Vertices per second through the transform: the single-precision portable form, the SSE
// form and the 3DNow!-order form side by side, with and without outcodes, and the plain
// double-precision routine that also keeps the view-space positions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "tolm/pc/cpu.h"
#include "tolm/pc/viewport.h"
#include "tolm/pc/xform.h"

namespace {

// One static Scene of 1024 points serves every benchmark, and run() selects the form by
// overwriting CPU_info before it times GRAPH_transform. Matrix, translation, viewport and output
// buffers are set through GRAPH calls rather than passed to the transform, so the scene must be
// built first and its buffers must outlive the runs.
constexpr int BATCH = 1024;

enum Form : int64_t { portable, sse, k3d };

struct Scene {
    std::vector<float> points = std::vector<float>(3 * BATCH);
    std::vector<VEXHAL_VERTEX> vertices = std::vector<VEXHAL_VERTEX>(BATCH);
    std::vector<uint8_t> codes = std::vector<uint8_t>(BATCH);
    std::vector<float> view = std::vector<float>(3 * BATCH);
    float matrix[9];
    const float translation[3] = {3.5f, -2.25f, 60.0f};

    Scene() {
        GRAPH_setviewport(0, 0, 640, 480, 1.0f, 10000.0f, 0.125f, 0.1f);
        GRAPH_rotatey(GRAPH_identitymatrix, 0.07f, matrix);
        GRAPH_rotatex(matrix, 0.03f, matrix);
        uint32_t seed = 1;
        for (float& c : points) {
            // The top 20 bits of the seed divided by 16384 span 0 to just under 64, so each
            // coordinate lies in [-32, 32). Such a point is at most about 55.4 from the origin, so
            // after rotation the translation of 60 keeps its third coordinate positive.
            seed = seed * 1664525u + 1013904223u;
            c = static_cast<float>(seed >> 12) / 16384.0f - 32.0f;
        }
        GRAPH_setmatrix(matrix);
        GRAPH_settranslation(translation);
        GRAPH_setviewbuffer(view.data());
    }
};

void run(benchmark::State& state, uint32_t flags) {
    static Scene scene;
    const Form form = static_cast<Form>(state.range(0));
    // Both flags are written on every run because CPU_info is global and would otherwise keep the
    // previous benchmark's choice. The portable form clears both and also forces GRAPH_XFX87.
    CPU_info.sse = form == sse;
    CPU_info.k3d = form == k3d;
    GRAPH_setoutcodes(scene.codes.data());
    const uint32_t forced = form == portable ? GRAPH_XFX87 : 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            GRAPH_transform(flags | forced, BATCH, scene.points.data(), scene.vertices.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * BATCH);
    state.SetLabel(form == portable ? "portable" : form == sse ? "sse" : "3dnow order");
}

void BM_rotatetranslateproject(benchmark::State& state) { run(state, 0xE); }
void BM_outcodestoo(benchmark::State& state) { run(state, 0x1000E); }
void BM_rotate(benchmark::State& state) { run(state, 0x2); }

// The plain routine is the same whatever the processor.
void BM_plainwithview(benchmark::State& state) { run(state, 0x1E); }

}  // namespace

BENCHMARK(BM_rotatetranslateproject)->Arg(portable)->Arg(sse)->Arg(k3d);
BENCHMARK(BM_outcodestoo)->Arg(portable)->Arg(sse)->Arg(k3d);
BENCHMARK(BM_rotate)->Arg(portable)->Arg(sse)->Arg(k3d);
// The argument cannot be dropped, since run() reads state.range(0).
BENCHMARK(BM_plainwithview)->Arg(sse);

BENCHMARK_MAIN();
