// Ball steps traced per second against the collision meshes of a stadium with eight
// static walls of 32 quads each and a moving mesh, as the ball physics runs every step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "game/render/moveobj.h"
#include "game/render/stadiumobj.h"
#include "tests/support/stadiumwriter.h"
#include "tolm/cmn/mem.h"

namespace {

// Also the mark that the stadium is loaded: loadStadium returns at once when this is not empty.
std::vector<uint8_t> image;

// The library may call the benchmark function several times while it settles the iteration count,
// so the meshes are built only on the first call.
void loadStadium() {
    if (!image.empty()) return;
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{32} << 20);
    using namespace stadiumwriter;
    std::vector<Object> objects;
    for (int w = 0; w < 8; ++w) {
        Object wall;
        wall.kind = 0x8;
        for (int q = 0; q < 32; ++q) {
            // Quads stand side by side, 100 wide: the first starts at -1600 and the last ends at
            // 1600. The walls are 10 apart in y, from 0 to 70.
            const auto x = static_cast<int16_t>(q * 100 - 1600);
            const auto y = static_cast<int16_t>(w * 10);
            // Face indices are bytes. Quad 31 has base 124 and last index 127; the break below
            // would stop a longer wall before an index passed 255.
            const auto base = static_cast<uint8_t>(wall.vertices.size());
            wall.vertices.push_back({x, y, 0});
            wall.vertices.push_back({x, y, 100});
            wall.vertices.push_back({static_cast<int16_t>(x + 100), y, 100});
            wall.vertices.push_back({static_cast<int16_t>(x + 100), y, 0});
            Face f;
            f.v = {base, static_cast<uint8_t>(base + 1), static_cast<uint8_t>(base + 2),
                   static_cast<uint8_t>(base + 3)};
            f.t = {0, 0, 0, 0};
            f.flags = q % 4 == 0 ? 0x200 : 0;
            wall.faces.push_back(f);
            if (wall.vertices.size() >= 248) break;
        }
        wall.uv = {{0, 0}};
        objects.push_back(wall);
    }
    objects.push_back(quad(0x40000, 0, 0, 100, 100, 200));
    image = objectFile(objects);
    STADIUM_LoadObjects(image.data(), image.size(), &STADIUM_Objects, STADIUM_WallHeaders);
}

// Answers 1 for every contact, so the handler itself adds next to no work.
int accept(StadiumContact*) { return 1; }

void BM_TraceMesh(benchmark::State& state) {
    loadStadium();
    STADIUM_SetSurfaceHandler(accept);
    StadiumContact contact{};
    int32_t step = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        // Start points move on by 37 a step and wrap: step 0 is at -20000, step 1000 at 17000,
        // step 1100 at -19300. The end point's y runs from 1000 down to -23 over 1024 steps,
        // varying the length of the path.
        const int32_t x = (step * 37) % 40000 - 20000;
        const int32_t from[3] = {x, 2000, 800}, to[3] = {x + 50, 1000 - (step & 1023), 820};
        hits += STADIUM_TraceMesh(from, to, &contact);
        ++step;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TraceMesh);

}  // namespace

BENCHMARK_MAIN();
