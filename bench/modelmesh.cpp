// Model drawing throughput: figures posed and lit per pool class, polygons gathered and
// sorted, and the vertex transform beside the same loop written with glm.
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>

#include <map>
#include <string>
#include <vector>

#include "game/match/matchstate.h"
#include "game/render/figures.h"
#include "game/render/modelmesh.h"
#include "game/render/scenedetail.h"
#include "game/render/view.h"
#include "tests/support/scenebuilder.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/graph3d.h"
#include "tolm/pc/viewport.h"

namespace {

// Times two stages of figure drawing and one vertex loop. The figure benchmarks go through setUp,
// which poses actor 0 once and installs these hooks, whose bodies only return 1, so handing a
// polygon over costs almost nothing. Each then releases the scene's models, takes a render model
// for that actor and stops with an error if there is none. The two transform benchmarks need no
// scene and share their input and joint, so their rates compare directly.
int32_t noQuad(VEXHAL_VERTEXP, VEXHAL_VERTEXP, VEXHAL_VERTEXP, VEXHAL_VERTEXP) { return 1; }
int32_t noTri(VEXHAL_VERTEXP, VEXHAL_VERTEXP, VEXHAL_VERTEXP) { return 1; }
int32_t noMesh(int32_t, const void*, const uint32_t*) { return 1; }
int32_t noLine(VEXHAL_VERTEXP, VEXHAL_VERTEXP) { return 1; }

bool ready = false;

// The library may call a benchmark function several times while it settles the iteration count, so
// the flag keeps loading and posing to the first call.
void setUp() {
    if (ready) return;
    ready = true;
    scenebuilder::loadFigures();
    FigureAnim* f = &MATCH_state.actors[0].figure;
    MATCH_state.actors[0].pos[2] = 100;
    ANIM_BuildJointMatrices(f, MATCH_state.actors[0].pos, 0);
    SCENE_Detail.hardwareLighting = 1;
    // Static because its address is handed over and must stay valid after this call; noMesh fills
    // both the second and the fourth slot.
    static const GRAPH_DRAWHOOKS hooks{noQuad, noMesh, noTri, noMesh, noLine};
    GRAPH_setdrawhooks(&hooks);
    GRAPH_setviewport(0, 0, 640, 480, 1.0f, 100000.0f, 0.125f, 0.125f);
    static const float m[9] = {0.25f, 0, 0, 0, 0.25f, 0, 0, 0, 0.25f};
    static const float t[3] = {0, 0, 400};
    GRAPH_setmatrix(m);
    GRAPH_settranslation(t);
}

// Level 3..0 take pool classes 0..3.
void BM_PoseAndLightFigure(benchmark::State& state) {
    setUp();
    // Indexed by the benchmark argument, so it needs an entry for each value of DenseRange(0, 3);
    // argument 1 asks for 3840.
    const int32_t metric[4] = {64 * 100, 64 * 60, 64 * 30, 10};
    const auto poolClass = static_cast<int>(state.range(0));
    SCENE_ReleaseModels();
    RenderModel* r = SCENE_PlayerModel(&MATCH_state.actors[0], metric[poolClass]);
    if (r == nullptr) {
        state.SkipWithError("no render model");
        return;
    }
    int64_t vertices = 0;
    for (int p = 0; p < r->partCount; ++p) vertices += r->parts[p].model->count;
    for (auto _ : state) {
        MODEL_LightFigure(r, r->vertices, &MATCH_state.actors[0].figure);
        benchmark::DoNotOptimize(r->colours[0]);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["vertices/s"] =
        benchmark::Counter(static_cast<double>(vertices * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PoseAndLightFigure)->DenseRange(0, 3);

void BM_GatherAndSortPolygons(benchmark::State& state) {
    setUp();
    SCENE_ReleaseModels();
    RenderModel* r = SCENE_PlayerModel(&MATCH_state.actors[0], 10);
    if (r == nullptr) {
        state.SkipWithError("no render model");
        return;
    }
    // Lit once outside the loop so that the timing covers drawing alone.
    MODEL_LightFigure(r, r->vertices, &MATCH_state.actors[0].figure);
    int64_t polygons = 0;
    for (auto _ : state) {
        MODEL_DrawFigure(r, nullptr, nullptr);
        polygons += MODEL_PoolTriangles() + MODEL_PoolQuads();
    }
    state.SetItemsProcessed(polygons);
}
BENCHMARK(BM_GatherAndSortPolygons);

// Four shorts a vertex, repeatable and within -200 to 199: the first vertex is -200, -163, -126,
// and its fourth value, -89, is not read by the glm loop.
std::vector<int16_t> shortVertices() {
    std::vector<int16_t> v(4 * MODEL_POOLVERTICES);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>((i * 37) % 400 - 200);
    return v;
}
// Nine matrix terms by rows, then the translation. In the glm loop the first vertex gets x = -48 -
// 4.89 + 1.26 + 12 = -39.63.
constexpr float joint[12] = {0.24f, 0.03f,  -0.01f, -0.02f, 0.25f,  0.04f,
                             0.01f, -0.03f, 0.24f,  12.0f,  340.0f, -80.0f};

void BM_TransformShortVertices(benchmark::State& state) {
    const std::vector<int16_t> v = shortVertices();
    std::vector<float> out(3 * MODEL_POOLVERTICES);
    for (auto _ : state) {
        VIEW_TransformShortVerts(MODEL_POOLVERTICES, v.data(), joint, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * MODEL_POOLVERTICES);
}
BENCHMARK(BM_TransformShortVertices);

void BM_TransformShortVerticesGlm(benchmark::State& state) {
    const std::vector<int16_t> v = shortVertices();
    std::vector<glm::vec3> out(MODEL_POOLVERTICES);
    // glm is column-major: the joint's rows become the matrix's columns of its transpose.
    const glm::mat4x3 m(glm::vec3(joint[0], joint[3], joint[6]), glm::vec3(joint[1], joint[4], joint[7]),
                        glm::vec3(joint[2], joint[5], joint[8]), glm::vec3(joint[9], joint[10], joint[11]));
    for (auto _ : state) {
        // The 1.0 in the fourth place adds the translation column once to each vertex.
        for (int i = 0; i < MODEL_POOLVERTICES; ++i)
            out[static_cast<size_t>(i)] =
                m * glm::vec4(v[4 * static_cast<size_t>(i)], v[4 * static_cast<size_t>(i) + 1],
                              v[4 * static_cast<size_t>(i) + 2], 1.0f);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * MODEL_POOLVERTICES);
}
BENCHMARK(BM_TransformShortVerticesGlm);

}  // namespace

BENCHMARK_MAIN();
