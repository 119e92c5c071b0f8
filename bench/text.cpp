// Text drawing rates: characters a second through each glyph copier into a 640 x 480
// memory window, and pixels a second of the rectangle fill.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tests/support/fontwriter.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/cpu.h"
#include "tolm/pc/textpc.h"

namespace {

constexpr int32_t WIDTH = 640, HEIGHT = 480, CELLW = 8, CELLH = 12;

// The printable characters in 8 x 12 cells with a pattern of every shade (4-bit) or
// every other pixel set (1-bit).
fontwriter::Bytes makefont(bool onebit) {
    // Codes 33 to 126, the same 94 characters that line() draws from; the space is left out.
    std::vector<uint16_t> codes;
    for (uint16_t c = 33; c < 127; ++c) codes.push_back(c);
    fontwriter::Font f = fontwriter::cells(codes, CELLW, CELLH);
    f.ascent = 10;
    f.descent = 2;
    if (onebit) {
        f.sheettype = 0x79;
        // Rows are rounded up to whole bytes. Alternating 0x55 and 0xAA by row makes a
        // checkerboard.
        const size_t pitch = (f.sheetwidth + 7) / 8;
        f.sheet.assign(pitch * f.sheetheight, 0);
        for (size_t y = 0; y < f.sheetheight; ++y)
            for (size_t i = 0; i < pitch; ++i) f.sheet[y * pitch + i] = y & 1 ? 0x55 : 0xAA;
    } else {
        // As 37 is odd, any 256 bytes in a row take every value once, so both nibbles go through
        // all sixteen shades.
        for (size_t i = 0; i < f.sheet.size(); ++i) f.sheet[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    return fontwriter::write(f);
}

// 76 cells of 8 pixels come to 608, which fits in the 640 pixel window from x = 4.
std::string line() {
    std::string s;
    for (int i = 0; i < 76; ++i) s += static_cast<char>(33 + i % 94);
    return s;
}

// Heap and processor detection come before the window, and the window is set before the text
// calls. The heap and the detection are done once per process, while each Setup makes its own
// window and font.
struct Setup {
    Setup(int32_t depth, bool onebit, bool antialias) : image(makefont(onebit)) {
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{32} << 20);
        // The fills take their span routines from the processor's features.
        static const bool detected = (CPU_detect(), true);
        (void)detected;
        window = WINDOW_createquiet(WIDTH, HEIGHT, depth, 0);
        WINDOW_set(window);
        TEXT_init();
        TEXT_setfont(image.data());
        TEXT_setcolours16(depth == 32 ? 0xFFFFFFFF : 0xFFFF, 0);
        TEXT_setantialias(antialias);
    }
    // Text is shut down first, while the window and the font image still exist, and the window is
    // unset before it is destroyed.
    ~Setup() {
        TEXT_shutdown();
        WINDOW_unset();
        WINDOW_destroy(window);
    }
    fontwriter::Bytes image;
    WINDOW* window;
};

void drawlines(benchmark::State& state, int32_t depth, bool onebit, bool antialias) {
    Setup setup(depth, onebit, antialias);
    const std::string text = line();
    int32_t y = 0;
    for (auto _ : state) {
        TEXT_drawat(text.c_str(), 4, y);
        // The limit is 468, or 39 lines of 12: y goes from 0 to 456 and back to 0, so each line
        // lies wholly inside the window.
        y = (y + CELLH) % (HEIGHT - CELLH);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["chars"] =
        benchmark::Counter(double(state.iterations()) * double(text.size()), benchmark::Counter::kIsRate);
}

void BM_TextAntialiased16(benchmark::State& state) { drawlines(state, 16, false, true); }
void BM_TextAntialiased32(benchmark::State& state) { drawlines(state, 32, false, true); }
void BM_TextPlain16(benchmark::State& state) { drawlines(state, 16, false, false); }
void BM_TextOneBit16(benchmark::State& state) { drawlines(state, 16, true, true); }

void BM_Fillrect16(benchmark::State& state) {
    Setup setup(16, false, true);
    for (auto _ : state) {
        GRAPH_fillrect(3, 2, WIDTH - 5, HEIGHT - 4, 0x1234);
        // Makes the compiler treat the pixels as read, so the fill can't be dropped.
        benchmark::ClobberMemory();
    }
    // 635 by 476 pixels, 302,260 a fill. The rate counter below multiplies by the iterations
    // itself, so it is given the figure for one fill.
    const int64_t pixels = int64_t(WIDTH - 5) * (HEIGHT - 4);
    state.SetItemsProcessed(int64_t(state.iterations()) * pixels);
    state.counters["Mpixels"] =
        benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_TextAntialiased16);
BENCHMARK(BM_TextAntialiased32);
BENCHMARK(BM_TextPlain16);
BENCHMARK(BM_TextOneBit16);
BENCHMARK(BM_Fillrect16);
BENCHMARK_MAIN();
