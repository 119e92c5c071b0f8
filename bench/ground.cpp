// The software ground's rows as megapixels per second at two screen sizes, and figure shadow
// textures (cleared and filled with a figure-sized mesh) per second for each texture class.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/broadcast/camdef.h"
#include "game/match/ballwall.h"
#include "game/render/anim.h"
#include "game/render/groundmap.h"
#include "game/render/modelmesh.h"
#include "game/render/shadow.h"
#include "game/render/view.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/set3d.h"

namespace {

// Two benchmarks time software drawing into a 16-bit window. Each starts the memory manager, makes
// a window of the wanted size current, draws into it in the timed loop, then unsets and destroys
// it. The ground benchmark also lends its local texture arrays and the wall list to shared scene
// state, so it has to withdraw them before it returns. The shadow benchmark draws a fan mesh that
// it builds once, before timing starts.
constexpr float TURN = 9.587379924285257e-05f;
WallPoint walls[4] = {
    {-4000, -4000, 100, 0}, {4000, -4000, 100, 0}, {4000, 4000, 100, 0}, {-4000, 4000, 100, 0}};

void BM_GroundRows(benchmark::State& state) {
    MEM_startup();
    const auto width = static_cast<int32_t>(state.range(0)), height = static_cast<int32_t>(state.range(1));
    GRAPH_MODESETTINGS.width = width, GRAPH_MODESETTINGS.height = height;
    std::vector<uint16_t> infield(512 * 512), outfield(64 * 64);
    // Spreads the index over all 16 bits, so neighbouring texels differ strongly: texel 1 becomes
    // 40503.
    for (size_t i = 0; i < infield.size(); ++i) infield[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    for (size_t i = 0; i < outfield.size(); ++i) outfield[i] = static_cast<uint16_t>(i);
    STADIUM_SetupGroundMap(0, 4);
    SCENE_Ground.infield = infield.data();
    SCENE_Ground.outfield = outfield.data();
    SCENE_Ground.outlineBuilt = 0;
    STADIUM_Walls = {4, walls};
    WINDOW* window = WINDOW_createdefault(width, height, 16, 0);
    WINDOW_set(window);
    CameraView eye{};
    // The camera is given twice, and both copies must agree: here in units of 65536 to the turn,
    // and below in radians through TURN, where 8192 becomes pi/4.
    eye.yaw = 8192, eye.pitch = -1000, eye.pos[1] = 300, eye.pos[2] = -1000;
    eye.scale[0] = eye.scale[1] = 8192;
    ViewRecord view{};
    VIEW_Build(&view, -1000 * TURN, 8192 * TURN, 0, 0, 300, -1000, width, height, 0, 0, 8192 * TURN,
               8192 * TURN);
    int64_t pixels = 0;
    // The draw call's result is taken as a row count, so multiplying by the width gives pixels.
    for (auto _ : state) pixels += int64_t{SCENE_DrawGroundMap(&view, eye)} * width;
    state.counters["Mpixels/s"] =
        benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsRate);
    WINDOW_unset();
    WINDOW_destroy(window);
    // The vectors die when this function returns, so the shared pointers must not outlive them.
    SCENE_Ground.infield = SCENE_Ground.outfield = nullptr;
    STADIUM_Walls = {};
    GRAPH_MODESETTINGS.width = GRAPH_MODESETTINGS.height = 0;
}
BENCHMARK(BM_GroundRows)->Args({640, 480})->Args({1024, 768});

// A figure-sized part: a fan of triangles around the texture's centre.
struct Part {
    // model.data points into this vector's buffer, so a copied Part would still refer to the
    // original's bytes.
    std::vector<uint8_t> data;
    ModelRecord model{};
    std::vector<int32_t> points;
    explicit Part(int32_t side) {
        constexpr int32_t spokes = 60;
        data.assign(size_t(spokes) * MODEL_TRIANGLEBYTES, 0);
        for (int32_t t = 0; t < spokes; ++t) {
            // Vertex 0 is the hub and 1 to 60 the rim. The modulo closes the fan: triangle 59 gets
            // corners 0, 60 and 1.
            const uint16_t corners[3] = {0, static_cast<uint16_t>(t + 1),
                                         static_cast<uint16_t>((t + 1) % spokes + 1)};
            std::memcpy(data.data() + size_t(t) * MODEL_TRIANGLEBYTES, corners, sizeof corners);
        }
        model.count = spokes + 1;
        model.word[MESH_TRIANGLECOUNT] = spokes;
        model.word[MESH_TRIANGLES] = 0;
        model.data = data.data();
        model.size = static_cast<uint32_t>(data.size());
        points = {side / 2, side / 2};
        for (int32_t k = 0; k < spokes; ++k) {
            const double a = 6.283185307179586 * k / spokes;
            // Both windings, as a posed figure shows them.
            points.push_back(side / 2 + static_cast<int32_t>(side * 0.45 * __builtin_cos(a)));
            // Odd spokes keep their angle and even ones are mirrored. With side 64, spoke 15 lands
            // at y 60, and no point comes nearer an edge than about 4 texels.
            points.push_back(side / 2 + static_cast<int32_t>(side * 0.45 * __builtin_sin(k % 2 ? a : -a)));
        }
    }
};

void BM_ShadowTexture(benchmark::State& state) {
    MEM_startup();
    const int32_t side = SCENE_ShadowSides[state.range(0)];
    WINDOW* window = WINDOW_createdefault(side, side, 16, 0);
    WINDOW_set(window);
    Part part(side);
    for (auto _ : state) {
        // Cleared row by row, since the pitch may be wider than the two bytes a pixel needs.
        for (int32_t y = 0; y < side; ++y)
            std::memset(static_cast<uint8_t*>(window->pixels) + size_t(y) * size_t(window->pitch), 0,
                        size_t(side) * 2);
        // One texture is eight fills of the 60-triangle fan, 480 triangles in all.
        for (int p = 0; p < 8; ++p) SCENE_FillShadowPolygons(&part.model, part.points.data());
        benchmark::DoNotOptimize(window->pixels);
    }
    state.counters["textures/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    WINDOW_unset();
    WINDOW_destroy(window);
}
BENCHMARK(BM_ShadowTexture)->DenseRange(0, SHADOW_CLASSES - 1);

}  // namespace

BENCHMARK_MAIN();
