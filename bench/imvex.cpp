// Decode rates of the image formats the library reads itself (BMP, Targa, PCX), raw and
// run-length, through g-files; SDL's own BMP loader reads the same bitmap beside it.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/imvex/images.h"
#include "tests/support/imvexfiles.h"
#include "tolm/cmn/mem.h"

namespace {

// Each benchmark encodes a generated picture into a temporary file and then times opening,
// decoding and closing it again and again. The library's formats are all driven through one table
// of functions, picked by format number, while SDL reads the bitmap through its own loader. Rates
// count decoded pixel bytes, so raw and run-length files of one depth compare directly. The file
// is removed after the loop.
constexpr int32_t SIDE = 512;

struct Sample {
    std::string path;
    size_t pixelbytes;
};

// The heap comes first, then the description, whose packed flag must be set before encode reads
// it. Depth 8 gives indexed pixels and any other depth four-channel ones. The caller has to delete
// the file.
Sample make(int format, int bpp, bool packed) {
    imvexfiles::heap();
    IMVEX_INFO info = imvexfiles::info(SIDE, SIDE, bpp);
    info.packed = packed;
    std::vector<uint8_t> px = bpp == 8 ? images::indexed(info, 256, false) : images::argb(info, false);
    std::vector<uint8_t> file = imvexfiles::encode(format, info, px);
    return {imvexfiles::temp_file(file, ".bench"), px.size()};
}

void decode(benchmark::State& state, int format, int bpp, bool packed) {
    Sample s = make(format, bpp, packed);
    std::vector<uint8_t> pixels(s.pixelbytes);
    for (auto _ : state) {
        // Opening the file and reading its header are inside the timing, since every pass starts
        // from the path.
        GFILE* f = gopen(s.path.c_str());
        IMVEX_INSTANCE* instance = nullptr;
        IMVEX_formats[format].open(&instance, f, s.path.c_str());
        IMVEX_INFO* info = IMVEX_formats[format].info(instance, 0);
        // A null description stops the test before read is called. The row stride is 512 bytes at
        // depth 8 and 2048 at depth 32.
        if (!info || !IMVEX_formats[format].read(instance, info, pixels.data(), SIDE * (bpp / 8)))
            state.SkipWithError("decode failed");
        // The description belongs to the caller, and the instance is closed before the file it was
        // opened on.
        MEM_libfree(info);
        IMVEX_formats[format].close(instance);
        gclose(f);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.pixelbytes));
    std::remove(s.path.c_str());
}

// The depth passed is that of the decoded pixels, so the benchmarks with 24 in their names count
// four bytes a pixel.
void BM_BmpDecode24(benchmark::State& state) { decode(state, IMVEX_BMP, 32, false); }
void BM_BmpDecode8(benchmark::State& state) { decode(state, IMVEX_BMP, 8, false); }
void BM_BmpDecodeRle8(benchmark::State& state) { decode(state, IMVEX_BMP, 8, true); }
void BM_TgaDecode24(benchmark::State& state) { decode(state, IMVEX_TGA, 32, false); }
void BM_TgaDecodeRle24(benchmark::State& state) { decode(state, IMVEX_TGA, 32, true); }
void BM_TgaDecodeMapped(benchmark::State& state) { decode(state, IMVEX_TGA, 8, false); }
void BM_PcxDecode8(benchmark::State& state) { decode(state, IMVEX_PCX, 8, true); }
void BM_PcxDecode24(benchmark::State& state) { decode(state, IMVEX_PCX, 32, true); }

// SDL's loader on the same 24-bit bitmap file.
void BM_SdlLoadBmp24(benchmark::State& state) {
    Sample s = make(IMVEX_BMP, 32, false);
    for (auto _ : state) {
        SDL_Surface* surface = SDL_LoadBMP(s.path.c_str());
        if (!surface) state.SkipWithError("SDL_LoadBMP failed");
        benchmark::DoNotOptimize(surface);
        // The surface is allocated and freed in each pass, so this cost is part of SDL's figure;
        // the library's decoder reuses one buffer.
        SDL_FreeSurface(surface);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.pixelbytes));
    std::remove(s.path.c_str());
}

}  // namespace

BENCHMARK(BM_BmpDecode24);
BENCHMARK(BM_SdlLoadBmp24);
BENCHMARK(BM_BmpDecode8);
BENCHMARK(BM_BmpDecodeRle8);
BENCHMARK(BM_TgaDecode24);
BENCHMARK(BM_TgaDecodeRle24);
BENCHMARK(BM_TgaDecodeMapped);
BENCHMARK(BM_PcxDecode8);
BENCHMARK(BM_PcxDecode24);

BENCHMARK_MAIN();
