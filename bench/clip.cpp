// Clipped triangles per second: the clipper alone on triangles that cross the view volume,
// and the batched list drawing over a scene where most triangles need no clipping.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "tolm/patch2/cmn/clip.h"
#include "tolm/patch2/cmn/clipdraw.h"
#include "tolm/pc/graph3d.h"
#include "tolm/pc/viewport.h"
#include "tolm/pc/xform.h"

namespace {

// Builds fixed random scenes and sends their triangles through the clipper with draw hooks that
// draw nothing, so rasterising costs no time. Scene's constructor sets the hooks, viewport and
// clip mode, projects the points and picks out the triangles that need clipping. BM_clippoly feeds
// only those to GRAPH_clippoly one by one; BM_drawtrisclip hands over the full list in one call.
// The graphics state is global, so each benchmark sets its clip mode after its scene exists.
int32_t nomesh(int32_t, const void*, const uint32_t*) { return 1; }
int32_t notri(VEXHAL_VERTEXP, VEXHAL_VERTEXP, VEXHAL_VERTEXP) { return 1; }
int32_t noquad(VEXHAL_VERTEXP, VEXHAL_VERTEXP, VEXHAL_VERTEXP, VEXHAL_VERTEXP) { return 1; }
int32_t noline(VEXHAL_VERTEXP, VEXHAL_VERTEXP) { return 1; }

// A fixed scene of view-space triangles, spread so that `spread` of the view's width lies
// beyond each side; some reach behind the near plane. Projected with outcodes.
struct Scene {
    std::vector<VEXHAL_VERTEX> vertices;
    std::vector<uint8_t> codes;
    std::vector<uint32_t> triangles;
    std::vector<uint32_t> crossing;  // triangles that need clipping

    Scene(int32_t count, float spread) {
        const GRAPH_DRAWHOOKS hooks = {noquad, nomesh, notri, nomesh, noline};
        GRAPH_setdrawhooks(&hooks);
        // The viewport and clip mode have to be set before GRAPH_transform, which projects the
        // points and writes their outcodes.
        GRAPH_setviewport(0, 0, 640, 480, 1.0f, 1000.0f, 0.125f, 0.1f);
        GRAPH_setclipmode(3);
        uint32_t seed = 12345;
        auto next = [&seed](float lo, float hi) {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits of the seed over 2^24 give a fraction from 0 up to but not including
            // 1, scaled to the range lo to hi.
            return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
        };
        std::vector<float> points;
        for (int32_t t = 0; t < count; ++t) {
            const float z = next(0.5f, 60.0f);
            // The range grows with depth to keep the spread even across the view: at z = 10 and a
            // spread of 0.5, x runs from -15 to 15.
            const float x = next(-z * (1 + spread), z * (1 + spread));
            const float y = next(-z * (1 + spread), z * (1 + spread));
            for (int k = 0; k < 3; ++k) {
                // The corners vary by up to 2 in depth, so a triangle centred at z = 0.5 can reach
                // z = -1.5.
                points.insert(points.end(), {x + next(-3, 3), y + next(-3, 3), z + next(-2, 2)});
                triangles.push_back(static_cast<uint32_t>(3 * t + k));
            }
        }
        const int32_t n = static_cast<int32_t>(points.size() / 3);
        vertices.resize(n);
        codes.resize(n);
        for (VEXHAL_VERTEX& v : vertices) v.colour = 0xFF808080;
        // Points the outcode output at this scene's array for one transform; the previous array is
        // put back afterwards.
        uint8_t* saved = GRAPH_setoutcodes(codes.data());
        GRAPH_transform(GRAPH_XFPROJECT | GRAPH_XFOUTCODES, n, points.data(), vertices.data());
        GRAPH_setoutcodes(saved);
        for (int32_t t = 0; t < count; ++t) {
            const uint8_t* c = &codes[3 * t];
            // A bit shared by all three codes means the triangle lies wholly beyond one plane, and
            // no bit under the mask means it needs no clipping; both are left out. Codes 1, 1, 3
            // share bit 1 and are dropped; 1, 0, 2 share none and stay if the mask has either bit.
            if ((c[0] & c[1] & c[2]) == 0 && ((c[0] | c[1] | c[2]) & GRAPH_clipstate.mask) != 0)
                crossing.insert(crossing.end(),
                                {triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2]});
        }
    }
};

void BM_clippoly(benchmark::State& state) {
    // Static, so the three clip modes run on the same triangles, chosen under mode 3. The mode has
    // to be set after this line, because the constructor sets it to 3.
    static Scene scene(4096, 0.5f);
    GRAPH_setclipmode(static_cast<uint32_t>(state.range(0)));
    const size_t count = scene.crossing.size() / 3;
    int64_t drawn = 0;
    for (auto _ : state) {
        for (size_t t = 0; t < count; ++t) {
            const uint32_t* i = &scene.crossing[3 * t];
            const VEXHAL_VERTEXP v[3] = {&scene.vertices[i[0]], &scene.vertices[i[1]], &scene.vertices[i[2]]};
            const uint8_t c[3] = {scene.codes[i[0]], scene.codes[i[1]], scene.codes[i[2]]};
            drawn += GRAPH_clippoly(v, c, (c[0] | c[1] | c[2]) & GRAPH_clipstate.mask, 3) == 0;
        }
    }
    benchmark::DoNotOptimize(drawn);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
    state.counters["clipped"] = static_cast<double>(count);
}
BENCHMARK(BM_clippoly)->Arg(0)->Arg(3)->Arg(5);

void BM_drawtrisclip(benchmark::State& state) {
    static Scene scene(4096, 0.25f);
    // Needed even though the constructor sets 3: the scene is built only once, and BM_clippoly
    // leaves its own mode behind.
    GRAPH_setclipmode(3);
    const int32_t count = static_cast<int32_t>(scene.triangles.size() / 3);
    for (auto _ : state)
        GRAPH_drawtrisclip(count, scene.vertices.data(), scene.triangles.data(), scene.codes.data());
    // All triangles count as items, with the number that need clipping shown beside them.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    state.counters["crossing"] = static_cast<double>(scene.crossing.size() / 3);
}
BENCHMARK(BM_drawtrisclip);

}  // namespace

BENCHMARK_MAIN();
