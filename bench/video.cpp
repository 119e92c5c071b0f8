// Frame decoding rates at 640 x 480 for key and predicted frames, and the conversion of
// decoded frames to 565 pixels beside SDL's own YUY2 conversion of the same picture.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "tests/support/ruvwriter.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/video.h"

namespace {

// A seeded generator builds one key stream and one predicted stream, each of 40 x 30 = 1200
// macroblocks, and the four benchmarks all work from them. decode() opens a stream with
// VIDEO_beginframe, then calls VIDEO_decodeframe once a macroblock; those calls are not handed the
// stream, so the begin call must come first. keyframe() supplies the decoded picture that
// predicted frames refer to and that both colour conversions take as input.
constexpr int32_t W = 640, H = 480, MACROBLOCKS = (W / 16) * (H / 16);

// Key frames with a handful of coefficients a block; predicted frames mixing the three
// headers with motion and offsets, as a movie's would.
struct Streams {
    std::vector<uint8_t> key, predicted;
    Streams() {
        // The fixed seed gives every run of one build the same streams, so its timings can be
        // compared.
        std::mt19937 random(7);
        auto pick = [&](int32_t lo, int32_t hi) {
            return std::uniform_int_distribution<int32_t>(lo, hi)(random);
        };
        ruvwriter::Frame k, p;
        for (int32_t mb = 0; mb < MACROBLOCKS; ++mb) {
            for (int32_t b = 0; b < 6; ++b) {
                std::vector<ruvwriter::Coefficient> list;
                // The | 1 makes the second number odd and so never zero: -6 becomes -5, 0 becomes
                // 1 and 6 becomes 7.
                for (int32_t n = pick(0, 8); n > 0; --n) list.push_back({pick(0, 4), pick(-6, 6) | 1});
                k.intra(pick(-100, 100), list);
            }
            // Values 2 and 3 both fall to the last branch, so about half the macroblocks are
            // wholly predicted and a quarter go to each other kind.
            const int32_t kind = pick(0, 3);
            if (kind == 0) {
                p.allintra();
                for (int32_t b = 0; b < 6; ++b) p.intra(pick(-100, 100), {{0, 2}, {1, -1}});
            } else if (kind == 1) {
                p.somepredicted(0b110011, pick(-16, 16), pick(-16, 16));
                // The blocks must follow the mask given to the header: bits 0, 1, 4 and 5 are set,
                // so those blocks are predicted while 2 and 3 are intra.
                for (int32_t b = 0; b < 6; ++b)
                    (0b110011 >> b & 1) ? p.predicted(pick(-4, 4)) : p.intra(pick(-9, 9), {{0, 3}});
            } else {
                p.allpredicted(pick(-16, 16), pick(-16, 16));
                for (int32_t b = 0; b < 6; ++b) p.predicted(pick(-4, 4));
            }
        }
        key = k.bytes();
        predicted = p.bytes();
    }
};
const Streams& streams() {
    static const Streams s;
    return s;
}

void decode(const std::vector<uint8_t>& data, bool predicted, const VIDEO_FRAME* reference,
            VIDEO_FRAME* out) {
    VIDEO_beginframe(data.data(), data.size(), predicted ? 1 : 0, 4, W, H);
    for (int32_t y = 0; y < H; y += 16)
        for (int32_t x = 0; x < W; x += 16) {
            // One VIDEO_FRAME holds two neighbouring pixels, hence the halving: x = 16, y = 16
            // gives (10240 + 16) / 2 = 5128, which is 16 rows of 320 and 8 more.
            const size_t at = static_cast<size_t>((W * y + x) / 2);
            VIDEO_decodeframe(reference + at, out + at, W);
        }
}

std::vector<VIDEO_FRAME> keyframe() {
    std::vector<VIDEO_FRAME> frame(static_cast<size_t>(W / 2) * H);
    decode(streams().key, false, frame.data(), frame.data());
    return frame;
}

void BM_DecodeKeyFrame(benchmark::State& state) {
    std::vector<VIDEO_FRAME> frame(static_cast<size_t>(W / 2) * H);
    for (auto _ : state) {
        decode(streams().key, false, frame.data(), frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel("items = frames");
}

void BM_DecodePredictedFrame(benchmark::State& state) {
    // The reference stays apart from the output, so each pass predicts from the same picture and
    // does the same work.
    const std::vector<VIDEO_FRAME> reference = keyframe();
    std::vector<VIDEO_FRAME> frame(reference.size());
    for (auto _ : state) {
        decode(streams().predicted, true, reference.data(), frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel("items = frames");
}

void BM_FrameTo565(benchmark::State& state) {
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{16} << 20);
    const std::vector<VIDEO_FRAME> frame = keyframe();
    WINDOW* window = WINDOW_create(W, H, 16, 0, 1);
    // The blit takes no window argument, so its target has to be set beforehand; it is unset again
    // before the window is destroyed.
    WINDOW_set(window);
    for (auto _ : state) {
        VIDEO_blitframe(0, 0, frame.data(), W, H, 0);
        benchmark::DoNotOptimize(window->pixels);
    }
    WINDOW_unset();
    WINDOW_destroy(window);
    state.SetItemsProcessed(int64_t(state.iterations()) * W * H);
}

void BM_SDL_YUY2to565(benchmark::State& state) {
    const std::vector<VIDEO_FRAME> frame = keyframe();
    std::vector<uint8_t> yuy2(static_cast<size_t>(W) * H * 2);
    // Reorders each packed pixel pair into YUY2's Y0 U Y1 V, seven bits a sample: 0x11223344
    // passes on 0x11, 0x33, 0x22, 0x44 in that order.
    for (size_t i = 0; i < frame.size(); ++i) {
        const uint32_t p = frame[i];
        yuy2[4 * i + 0] = VIDEO_overlaybyte(p >> 24 & 0x7F);
        yuy2[4 * i + 1] = VIDEO_overlaybyte(p >> 8 & 0x7F);
        yuy2[4 * i + 2] = VIDEO_overlaybyte(p >> 16 & 0x7F);
        yuy2[4 * i + 3] = VIDEO_overlaybyte(p & 0x7F);
    }
    std::vector<uint16_t> out(static_cast<size_t>(W) * H);
    // A trial conversion outside the timing catches a failure once, so the timed loop need not
    // test the result.
    if (SDL_ConvertPixels(W, H, SDL_PIXELFORMAT_YUY2, yuy2.data(), W * 2, SDL_PIXELFORMAT_RGB565, out.data(),
                          W * 2) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (auto _ : state) {
        SDL_ConvertPixels(W, H, SDL_PIXELFORMAT_YUY2, yuy2.data(), W * 2, SDL_PIXELFORMAT_RGB565, out.data(),
                          W * 2);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * W * H);
}

BENCHMARK(BM_DecodeKeyFrame);
BENCHMARK(BM_DecodePredictedFrame);
BENCHMARK(BM_FrameTo565);
BENCHMARK(BM_SDL_YUY2to565);

}  // namespace

BENCHMARK_MAIN();
