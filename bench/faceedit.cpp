// The face update on a 640 x 480 picture (warp of every span, the six tone totals and the
// blend) beside a plain 2 x 2 box-filtered scaling of the same region to 65 x 82.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/screens/createrec.h"
#include "game/screens/faceedit.h"
#include "tests/support/imvexfiles.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/cmn/creates.h"

namespace {

// Times the editor's face update and a plain box scaling on identical generated pictures. setup
// fills the shared editor state with the picture, view, points and mask, and hands over a face
// block; it must run before FACEEDIT_UpdateFace, which takes no arguments. The box scaling leaves
// that state alone and does its work in the loop itself.
constexpr int32_t kWidth = 640, kHeight = 480;

// A picture of a smooth gradient.
SHAPE* make_picture() {
    imvexfiles::heap();
    SHAPE* shape = SHAPE_create(kWidth, kHeight, 15, 0);
    auto* p = reinterpret_cast<uint16_t*>(shape + 1);
    // Each pixel is the top bit and three 5-bit channels: x = 33, y = 2 gives 0x8000 | 1 << 10 | 2
    // << 5 | 7 = 0x8447. The ramps start again every 32 pixels.
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            p[y * kWidth + x] = static_cast<uint16_t>(0x8000 | (x % 32) << 10 | (y % 32) << 5 | 7);
    return shape;
}

void setup(FaceEditState* s) {
    s->picture = make_picture();
    FACEFIT_FitView(&s->view, kWidth, kHeight, 200, 200);
    // The view's edges carry 16 fraction bits, so the shift turns their difference into whole
    // pixels. The view must be fitted first.
    FACEFIT_StartPositions(s->points, (s->view.x1 - s->view.x0) >> 16, (s->view.y1 - s->view.y0) >> 16);
    std::memset(s->mask, FACE_FULLWEIGHT, sizeof s->mask);
    auto* block = static_cast<uint8_t*>(MEM_alloc("face", CREATE_FACEBYTES, 0));
    std::memset(block, 0, CREATE_FACEBYTES);
    CREATE_HoldFace(block);
    s->warpedExists = true;
    s->faceChanged = 1;
}

void BM_FaceUpdate(benchmark::State& state) {
    FaceEditState* s = FACEEDIT_State();
    setup(s);
    for (auto _ : state) {
        FACEEDIT_UpdateFace();
        benchmark::DoNotOptimize(s->warped);
    }
    CREATE_FreeFaces();
    MEM_free(s->picture);
    // The state outlives this run, so it must not keep a pointer to the freed picture.
    s->picture = nullptr;
}

// The fitted region scaled to the face size, each pixel the mean of a 2 x 2 box.
void BM_BoxScale(benchmark::State& state) {
    SHAPE* picture = make_picture();
    const auto* p = reinterpret_cast<const uint16_t*>(picture + 1);
    FaceView view{};
    FACEFIT_FitView(&view, kWidth, kHeight, 200, 200);
    const int32_t w = (view.x1 - view.x0) >> 16, h = (view.y1 - view.y0) >> 16;
    std::vector<uint16_t> face(FACE_PIXELS);
    for (auto _ : state) {
        for (int32_t y = 0; y < FACE_HEIGHT; ++y)
            for (int32_t x = 0; x < FACE_WIDTH; ++x) {
                // Since x is below FACE_WIDTH, sx is at most w - 2 and the neighbour at sx + 1
                // stays inside the region; sy works the same way.
                const int32_t sx = x * (w - 1) / FACE_WIDTH, sy = y * (h - 1) / FACE_HEIGHT;
                const uint16_t c[4] = {p[sy * kWidth + sx], p[sy * kWidth + sx + 1],
                                       p[(sy + 1) * kWidth + sx], p[(sy + 1) * kWidth + sx + 1]};
                int32_t r = 0, g = 0, b = 0;
                for (uint16_t v : c) {
                    r += (v >> 10) & 31;
                    g += (v >> 5) & 31;
                    b += v & 31;
                }
                // Channels are summed apart so that none carries into the next. Four samples reach
                // at most 124, and 124 / 4 = 31 still fits 5 bits; fractions are dropped.
                face[static_cast<size_t>(y * FACE_WIDTH + x)] =
                    static_cast<uint16_t>(0x8000 | (r / 4) << 10 | (g / 4) << 5 | (b / 4));
            }
        benchmark::DoNotOptimize(face.data());
    }
    MEM_free(picture);
}

}  // namespace

BENCHMARK(BM_FaceUpdate);
BENCHMARK(BM_BoxScale);
BENCHMARK_MAIN();
