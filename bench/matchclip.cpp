// Polygons per second through the match renderer's clipper, by what a polygon needs
// (accepted whole, rejected, clipped by one, two or three planes), beside the runtime's
// triangle clipper on the same camera-space triangles.
#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "game/render/clip.h"
#include "game/render/view.h"
#include "tolm/patch2/cmn/clipdraw.h"
#include "tolm/pc/graph3d.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/viewport.h"
#include "tolm/pc/xform.h"

namespace {

// Two clippers are timed on the same random triangles, with drawing replaced by stubs that return
// at once, so the cost is clipping and not filling. A shared scene, built on first use, sorts the
// triangles by how many planes they cross and keeps the vertices and outcodes each pipeline
// computed for them. Both benchmarks then walk one kind at a time.
int32_t nomesh(int32_t, const void*, const uint32_t*) { return 1; }
int32_t notri(VEXHAL_VERTEXP, VEXHAL_VERTEXP, VEXHAL_VERTEXP) { return 1; }
int32_t noquad(VEXHAL_VERTEXP, VEXHAL_VERTEXP, VEXHAL_VERTEXP, VEXHAL_VERTEXP) { return 1; }
int32_t noline(VEXHAL_VERTEXP, VEXHAL_VERTEXP) { return 1; }

constexpr int32_t PER_KIND = 1024;
// The order matters: the sorting adds the plane count to ONEPLANE. KINDS is the array size and
// also marks a triangle to be dropped.
enum Kind { ACCEPTED, REJECTED, ONEPLANE, TWOPLANES, THREEPLANES, KINDS };
const char* const KINDNAMES[KINDS] = {"accepted", "rejected", "1-plane", "2-plane", "3-plane"};

// Camera-space triangles sorted by what the match view makes of them, each projected by
// both pipelines.
struct Scene {
    ViewRecord view{};
    std::array<std::vector<float>, KINDS> points;
    std::array<std::vector<VEXHAL_VERTEX>, KINDS> matchVertices, runtimeVertices;
    std::array<std::vector<uint32_t>, KINDS> matchCodes;
    std::array<std::vector<uint8_t>, KINDS> runtimeCodes;

    Scene() {
        VEXHAL_procs.drawtri = notri;
        VEXHAL_procs.drawquad = noquad;
        const GRAPH_DRAWHOOKS hooks = {noquad, nomesh, notri, nomesh, noline};
        GRAPH_setdrawhooks(&hooks);
        VIEW_Build(&view, 0, 0, 0, 0, 0, 0, 640, 480, 0, 0, 0.78539816f, 0.78539816f);
        // Both pipelines must see the same picture: 0.125 of a turn is the 0.78539816 radians
        // given to VIEW_Build.
        GRAPH_setviewport(0, 0, 640, 480, VIEW_NEAR, VIEW_FAR, 0.125f, 0.125f);
        GRAPH_setclipmode(3);

        uint32_t seed = 2024;
        auto next = [&seed](float lo, float hi) {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits fit a float exactly, and dividing by 2^24 gives a fraction from 0 to
            // just under 1.
            return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
        };
        // The attempt limit ends the search if a rare kind never fills. The benchmarks take their
        // counts from the stored vectors, so a short kind still works.
        for (int attempts = 0; attempts < 4000000 && !full(); ++attempts) {
            const float z = next(200, 20000);
            // Position and size grow with depth, so near and far triangles spread alike over the
            // view.
            const float cx = next(-2.5f, 2.5f) * z, cy = next(-2.5f, 2.5f) * z;
            const float size = next(0.05f, 2.5f) * z;
            float tri[9];
            for (int k = 0; k < 3; ++k) {
                tri[3 * k] = cx + next(-size, size);
                tri[3 * k + 1] = cy + next(-size, size);
                tri[3 * k + 2] = z + next(-0.3f, 0.3f) * z;
            }
            VEXHAL_VERTEX v[3] = {};
            uint32_t codes[3];
            VIEW_TransformVertices(3, tri, v, codes, &view);
            // A bit set in all three codes means one plane has the whole triangle outside. The
            // union holds every plane that some corner is beyond: codes 1, 2 and 0 give no common
            // bit and two planes.
            const uint32_t all = codes[0] & codes[1] & codes[2], any = codes[0] | codes[1] | codes[2];
            const int planes = std::popcount(any);
            // Rejection is tested first, because a rejected triangle also has bits in the union.
            // Three planes give ONEPLANE + 2, which is THREEPLANES; more than three are dropped.
            const Kind kind = all != 0      ? REJECTED
                              : planes == 0 ? ACCEPTED
                              : planes > 3  ? KINDS
                                            : static_cast<Kind>(ONEPLANE + planes - 1);
            // KINDS must be ruled out first, since it is no valid index into points. A full kind
            // holds 9216 floats, nine for each of 1024 triangles.
            if (kind == KINDS || points[kind].size() >= 9 * PER_KIND) continue;
            points[kind].insert(points[kind].end(), tri, tri + 9);
            matchVertices[kind].insert(matchVertices[kind].end(), v, v + 3);
            matchCodes[kind].insert(matchCodes[kind].end(), codes, codes + 3);
        }
        for (int kind = 0; kind < KINDS; ++kind) {
            const int32_t n = static_cast<int32_t>(points[kind].size() / 3);
            runtimeVertices[kind].resize(n);
            runtimeCodes[kind].resize(n);
            // The outcode buffer is a global setting, so the earlier one is put back after each
            // transform. Kinds were chosen by the match view's codes, and the runtime computes its
            // own here.
            uint8_t* saved = GRAPH_setoutcodes(runtimeCodes[kind].data());
            GRAPH_transform(GRAPH_XFPROJECT | GRAPH_XFOUTCODES, n, points[kind].data(),
                            runtimeVertices[kind].data());
            GRAPH_setoutcodes(saved);
        }
    }
    bool full() const {
        for (const auto& p : points)
            if (p.size() < 9 * PER_KIND) return false;
        return true;
    }
};

Scene& scene() {
    // Built on the first call, which both benchmarks make before their timed loops.
    static Scene s;
    return s;
}

void BM_matchclip(benchmark::State& state) {
    Scene& s = scene();
    const int kind = static_cast<int>(state.range(0));
    const int32_t count = static_cast<int32_t>(s.matchCodes[kind].size() / 3);
    // Indexes count from the triangle's own first vertex, so one list serves every triangle.
    static const int16_t corners[3] = {0, 1, 2};
    for (auto _ : state)
        for (int32_t t = 0; t < count; ++t)
            CLIP_DrawPolygon(3, corners, &s.matchVertices[kind][3 * t], &s.matchCodes[kind][3 * t], &s.view);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    state.SetLabel(KINDNAMES[kind]);
}
BENCHMARK(BM_matchclip)->DenseRange(ACCEPTED, THREEPLANES);

// The runtime's path as the stadium drawing uses it: drop what one plane holds whole,
// hand the rest to GRAPH_drawtriclip.
void BM_runtimeclip(benchmark::State& state) {
    Scene& s = scene();
    const int kind = static_cast<int>(state.range(0));
    const int32_t count = static_cast<int32_t>(s.runtimeCodes[kind].size() / 3);
    for (auto _ : state)
        for (int32_t t = 0; t < count; ++t) {
            const VEXHAL_VERTEX* v = &s.runtimeVertices[kind][3 * t];
            const uint8_t* c = &s.runtimeCodes[kind][3 * t];
            // A triangle dropped here still counts as an item, so the rejected kind measures just
            // this test.
            if ((c[0] & c[1] & c[2]) != 0) continue;
            const VEXHAL_VERTEXP p[3] = {&v[0], &v[1], &v[2]};
            benchmark::DoNotOptimize(GRAPH_drawtriclip(p, c));
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    state.SetLabel(KINDNAMES[kind]);
}
BENCHMARK(BM_runtimeclip)->DenseRange(ACCEPTED, THREEPLANES);

}  // namespace

BENCHMARK_MAIN();
