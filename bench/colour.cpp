// Pixel conversion rates of the runtime's row converters, beside SDL's own conversion of
// the same pixels (SDL_ConvertPixels for direct colour; SDL refuses indexed formats
// there, so 8-bit pixels go through a surface blit).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "tolm/cmn/mem.h"
#include "tolm/pc/palette.h"
#include "ratio.h"

namespace {

// Converts one shared 512 x 512 picture between 32-bit, 565 and 8-bit pixels, with the runtime's
// converters and with SDL. images() builds the picture in all three formats on first use, along
// with the global palette, its inverse and an SDL palette of the same colours. The runtime's runs
// go through convert(), SDL's indexed ones through sdlblit(), and all report through rate().
// main() pairs each runtime benchmark with its SDL counterpart by name.
constexpr int32_t W = 512, H = 512, N = W * H;

struct Images {
    std::vector<uint32_t> argb = std::vector<uint32_t>(N);
    std::vector<uint16_t> rgb565 = std::vector<uint16_t>(N);
    std::vector<uint8_t> index = std::vector<uint8_t>(N);
    SDL_Palette* palette = nullptr;
};

// A smooth picture with noise, a 6 x 6 x 6 colour-cube palette and the inverse table.
Images& images() {
    static Images im = [] {
        Images out;
        std::mt19937 gen(7);
        for (int32_t i = 0; i < N; ++i) {
            uint32_t x = i % W, y = i / W;
            // Red and green follow x and y, blue their sum. The noise can carry red past 255,
            // where the mask wraps it: x = 511 with noise 7 gives 262, kept as 6.
            out.argb[i] =
                0xFF000000u | ((x / 2 + gen() % 8) & 255) << 16 | ((y / 2) & 255) << 8 | ((x + y) / 4 & 255);
            out.rgb565[i] = static_cast<uint16_t>(GRAPH_argbto565(out.argb[i]));
            // Only 0 to 215 are used, the entries of the 6 x 6 x 6 cube.
            out.index[i] = static_cast<uint8_t>(gen() % 216);
        }
        // Red changes every 36 entries, green every 6 and blue every entry, in steps of 51: entry
        // 100 is 102, 204, 204. Entries 216 to 255 repeat the first 40.
        for (int32_t i = 0; i < 256; ++i)
            PALETTE_main[i] = 0xFF000000u | (i / 36 % 6 * 51) << 16 | (i / 6 % 6 * 51) << 8 | (i % 6 * 51);
        // Creates a heap only if none exists yet.
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{8} << 20);
        // Has to follow the loop that fills PALETTE_main, since the inverse is made from those
        // colours.
        PALETTE_makeinverse();
        out.palette = SDL_AllocPalette(256);
        for (int32_t i = 0; i < 256; ++i) {
            SDL_Color c = {Uint8(PALETTE_main[i] >> 16), Uint8(PALETTE_main[i] >> 8), Uint8(PALETTE_main[i]),
                           255};
            SDL_SetPaletteColors(out.palette, &c, i, 1);
        }
        return out;
    }();
    return im;
}

void rate(benchmark::State& state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * N);
    // This flag multiplies by the iteration count itself, so the value given is for one pass:
    // 0.262144 million pixels.
    state.counters["Mpixels"] = benchmark::Counter(N / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The callers pass 5 for 32-bit, 3 for 565 and 1 for 8-bit pixels. The converter is looked up
// once, outside the loop, and takes the whole picture as a single row of N pixels.
void convert(benchmark::State& state, int32_t from, int32_t to, const void* src, void* dst) {
    int32_t produced;
    SHAPE_ROWCONVERT step = SHAPE_convertstep(from, to, 1, &produced);
    for (auto _ : state) {
        step(dst, src, N);
        benchmark::DoNotOptimize(dst);
    }
    rate(state);
}

void BM_8888to565(benchmark::State& state) {
    std::vector<uint16_t> out(N);
    convert(state, 5, 3, images().argb.data(), out.data());
}

void BM_SDL_8888to565(benchmark::State& state) {
    std::vector<uint16_t> out(N);
    for (auto _ : state) {
        // SDL wants the row pitch in bytes, hence W * 4 for the source and W * 2 for the target.
        SDL_ConvertPixels(W, H, SDL_PIXELFORMAT_ARGB8888, images().argb.data(), W * 4, SDL_PIXELFORMAT_RGB565,
                          out.data(), W * 2);
        benchmark::DoNotOptimize(out.data());
    }
    rate(state);
}

void BM_8to565(benchmark::State& state) {
    std::vector<uint16_t> out(N);
    for (int32_t i = 0; i < 256; ++i)
        PALETTE_converted16[i] = static_cast<uint16_t>(GRAPH_argbto565(PALETTE_main[i]));
    convert(state, 1, 3, images().index.data(), out.data());
}

void BM_565to8(benchmark::State& state) {
    std::vector<uint8_t> out(N);
    convert(state, 3, 1, images().rgb565.data(), out.data());
}

// SDL blits between a palettised surface and a 565 one over the same pixels.
void sdlblit(benchmark::State& state, bool toindex) {
    Images& im = images();
    // Only one of these is written in a run, as the target; the source is the shared picture. The
    // surfaces wrap the pixels without copying them, so the vectors must outlive both surfaces.
    std::vector<uint8_t> index(N);
    std::vector<uint16_t> deep(N);
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormatFrom(toindex ? index.data() : im.index.data(), W, H,
                                                              8, W, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* direct = SDL_CreateRGBSurfaceWithFormatFrom(toindex ? im.rgb565.data() : deep.data(), W, H,
                                                             16, W * 2, SDL_PIXELFORMAT_RGB565);
    if (indexed == nullptr || direct == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // Without this the indexed surface would keep its default palette, and SDL would map colours
    // other than the runtime does.
    SDL_SetSurfacePalette(indexed, im.palette);
    SDL_Surface* from = toindex ? direct : indexed;
    SDL_Surface* to = toindex ? indexed : direct;
    for (auto _ : state) {
        SDL_BlitSurface(from, nullptr, to, nullptr);
        benchmark::DoNotOptimize(to->pixels);
    }
    // Frees the surfaces but not the pixels they wrap. The palette is reference counted, so
    // images() keeps its own.
    SDL_FreeSurface(indexed);
    SDL_FreeSurface(direct);
    rate(state);
}

void BM_SDL_8to565(benchmark::State& state) { sdlblit(state, false); }
void BM_SDL_565to8(benchmark::State& state) { sdlblit(state, true); }

BENCHMARK(BM_8888to565);
BENCHMARK(BM_SDL_8888to565);
BENCHMARK(BM_8to565);
BENCHMARK(BM_SDL_8to565);
BENCHMARK(BM_565to8);
BENCHMARK(BM_SDL_565to8);

}  // namespace

int main(int argc, char** argv) {
    // These names must match the registered ones, which here are the function names.
    return bench::run_with_ratios(argc, argv,
                                  {
                                      {"BM_8888to565", "BM_SDL_8888to565"},
                                      {"BM_8to565", "BM_SDL_8to565"},
                                      {"BM_565to8", "BM_SDL_565to8"},
                                  });
}
