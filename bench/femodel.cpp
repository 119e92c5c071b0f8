// The front-end model's per-frame work on the host: skinning the listed parts and culling,
// keying and sorting their faces, reported as faces per second.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/render/femodeldraw.h"
#include "game/screens/create.h"
#include "tests/support/animwriter.h"
#include "tests/support/scenebuilder.h"
#include "tolm/cmn/mem.h"

namespace {

void setUp() {
    using namespace animwriter;
    MEM_startup();
    std::vector<Sequence> seqs;
    for (int i = 0; i < FEMODEL_SEQUENCES; ++i) seqs.push_back(simpleSequence(20, 1200, {0, 2, 3, 1, 2}));
    std::map<int, Mesh> meshes;
    // Every listed part: a strip of 120 vertices on its own joint, 20 quads and 13 triangles.
    for (int m = 0; m < FEMODEL_MODELS; ++m)
        meshes[m] = stripMesh(0, m % 20, 120, 4, 20, 13, static_cast<uint16_t>(m % 30));
    std::map<std::string, std::vector<uint8_t>> files;
    files["yfemot.mot"] =
        writeFrontEndModel({chainSkeleton(20), chainSkeleton(20), chainSkeleton(20)}, meshes, seqs);
    scenebuilder::useAnimFiles(std::move(files));
    CREATE_Player = {2, nullptr};
    FEMODEL_Init();
    FEMODEL_SetDisplayMode(3);
}

void BM_SkinAndCollectFaces(benchmark::State& state) {
    setUp();
    FeModel* m = FEMODEL_State();
    ViewRecord view{};
    VIEW_Build(&view, 0, 3.14159265f, 0, 0, 288, 1408, 640, 480, 220, 20, 0.5236f, 0.3927f);
    int64_t faces = 0;
    for (auto _ : state) {
        FEMODEL_Animate(3);
        FEMODEL_SkinVertices();
        FEMODEL_ResetFaces();
        for (int k = 0; k < m->partCount; ++k) {
            int32_t n = 0;
            const float* points = FEMODEL_PartVertices(k, &n);
            if (n == 0) continue;
            VIEW_TransformVertices(n, points, FEMODEL_WorkVertices(), FEMODEL_WorkCodes(), &view);
            FEMODEL_CollectFaces(FEMODEL_Model(m->parts[k]), 0, m->mirrored);
        }
        faces += FEMODEL_FaceCount();
        benchmark::DoNotOptimize(FEMODEL_Face(0));
    }
    state.SetItemsProcessed(faces);
    FEMODEL_Free();
}
BENCHMARK(BM_SkinAndCollectFaces);

}  // namespace

BENCHMARK_MAIN();
