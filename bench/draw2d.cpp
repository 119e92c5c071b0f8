// Software 2D drawing: flat polygon fill beside SDL's software renderer on the same
// triangles, nearest and bilinear stretches beside SDL's scaled blits, and the
// dirty-rectangle flip with 1,000 zones a frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/poly.h"
#include "tolm/pc/scale.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/zone.h"

namespace {

// Times the software drawing routines against SDL doing comparable work. Both fills draw one
// shared list of generated triangles and divide the same area total by the time, so their rates
// compare directly. The stretches share a source size, a pixel formula and a rate helper, while
// the zone run starts the software module, adds random rectangles and flips. Drawing goes to the
// window made current by WINDOW_set, so each run sets its window before the loop and unsets it
// before destroying it.
constexpr int WIDTH = 640, HEIGHT = 480, TRIANGLES = 2000;

struct Lcg {
    uint32_t state = 2024;
    int32_t range(int32_t lo, int32_t hi) {
        state = state * 1664525u + 1013904223u;
        // Both bounds can come up: range(6, 40) takes the value modulo 35 and gives 6 to 40. The
        // shift drops the low bits, which repeat with short periods in a generator that wraps at a
        // power of two. hi must not be below lo.
        return lo + static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(hi - lo + 1));
    }
};

void heaps() {
    // Made only when no heap exists yet, so the benchmarks can run in any order or be filtered.
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{64} << 20);
}

// Triangles of 6 to 40 pixels across, and the pixels they cover (half the box, roughly).
struct Triangles {
    std::vector<POLY_POINT> points;
    double pixels = 0;
};

const Triangles& triangles() {
    static const Triangles t = [] {
        Triangles t;
        Lcg rng;
        for (int i = 0; i < TRIANGLES; ++i) {
            int32_t cx = rng.range(0, WIDTH), cy = rng.range(0, HEIGHT), size = rng.range(6, 40);
            // size reaches out from the centre to either side. With size 10 the corners are
            // (cx-10, cy-10), (cx+10, cy-5) and (cx, cy+10), and the cross product below gives
            // |20*20 - 10*5| / 2 = 175 pixels. Parts outside the window are counted too.
            POLY_POINT a{cx - size, cy - size}, b{cx + size, cy - size / 2}, c{cx, cy + size};
            t.points.insert(t.points.end(), {a, b, c});
            t.pixels +=
                std::abs(static_cast<double>((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y))) / 2;
        }
        return t;
    }();
    return t;
}

void BM_FlatFill(benchmark::State& state) {
    heaps();
    WINDOW* w = WINDOW_create(WIDTH, HEIGHT, 16, 0, 1);
    WINDOW_set(w);
    const Triangles& t = triangles();
    for (auto _ : state) {
        // The first argument runs from 0xF81F to 0xFFEE over the 2,000 triangles, so it stays
        // within 16 bits.
        for (int i = 0; i < TRIANGLES; ++i) POLY_drawflat(0xF81F + i, 3, &t.points[3 * i], 0, 0);
        benchmark::ClobberMemory();
    }
    state.counters["Mpixels/s"] =
        benchmark::Counter(t.pixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    WINDOW_unset();
    WINDOW_destroy(w);
}
BENCHMARK(BM_FlatFill)->Unit(benchmark::kMillisecond);

void BM_FlatFillSDL(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer == nullptr) {
        state.SkipWithError("no software renderer");
        SDL_FreeSurface(surface);
        return;
    }
    const Triangles& t = triangles();
    std::vector<SDL_Vertex> vertices;
    for (int i = 0; i < TRIANGLES; ++i)
        for (int k = 0; k < 3; ++k) {
            const POLY_POINT& p = t.points[3 * i + k];
            // The red byte wraps, so triangle 256 has red 0 again. Alpha is full, and the texture
            // coordinates go unused because no texture is passed.
            vertices.push_back({{static_cast<float>(p.x), static_cast<float>(p.y)},
                                {static_cast<Uint8>(i), 0x40, 0xC0, 0xFF},
                                {0, 0}});
        }
    for (auto _ : state) {
        SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
        // SDL may queue geometry; the flush makes the drawing happen inside the timed pass.
        SDL_RenderFlush(renderer);
        benchmark::ClobberMemory();
    }
    state.counters["Mpixels/s"] =
        benchmark::Counter(t.pixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    // The renderer draws into the surface without owning it, so it goes first and the surface is
    // freed separately.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_FlatFillSDL)->Unit(benchmark::kMillisecond);

// ---- Stretches: a 200 x 150 picture to the whole window ----

constexpr int SRCW = 200, SRCH = 150;

SHAPE* picture(uint8_t type) {
    const int32_t pitch = SHAPE_pitch(type, SRCW);
    // The fill below writes 200 * 150 32-bit words back to back, so type must be one whose pitch
    // is 800 bytes. The caller frees the block with MEM_free.
    auto* s = static_cast<SHAPE*>(MEM_alloc("bench picture", 16 + pitch * SRCH, 0));
    *s = SHAPE{type, {0, 0, 0}, SRCW, SRCH, 0, 0, 0};
    auto* px = reinterpret_cast<uint32_t*>(s + 1);
    // The product wraps at 32 bits and the shift clears the top byte for the alpha: i = 1 gives
    // 0x9E3779B1, then 0x9E3779, then the pixel 0xFF9E3779.
    for (int i = 0; i < SRCW * SRCH; ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    return s;
}

void stretchrate(benchmark::State& state) {
    // Counts destination pixels, 307,200 a pass, whatever the size of the source.
    state.counters["Mpixels/s"] =
        benchmark::Counter(double(WIDTH) * HEIGHT * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

// The picture stretched over a window of the depth by the draw routine.
void stretchbench(benchmark::State& state, int32_t depth,
                  void (*draw)(const SHAPE*, int32_t, int32_t, int32_t, int32_t)) {
    heaps();
    SHAPE* s = picture(0x7D);
    WINDOW* w = WINDOW_create(WIDTH, HEIGHT, depth, 0, 1);
    WINDOW_set(w);
    for (auto _ : state) {
        draw(s, 0, 0, WIDTH, HEIGHT);
        benchmark::ClobberMemory();
    }
    stretchrate(state);
    WINDOW_unset();
    WINDOW_destroy(w);
    MEM_free(s);
}

void BM_StretchNearest(benchmark::State& state) { stretchbench(state, 32, SHAPE_drawscaled); }
BENCHMARK(BM_StretchNearest)->Unit(benchmark::kMillisecond);

// Into 565, the game's own depth, blending each sample.
void BM_StretchBilinear(benchmark::State& state) { stretchbench(state, 16, SHAPE_drawstretch); }
BENCHMARK(BM_StretchBilinear)->Unit(benchmark::kMillisecond);

// LINEAR selects the filter. Both SDL variants write 32-bit pixels, whereas the bilinear stretch
// above writes 16-bit ones, so that pair also differs in the cost of storing.
template <bool LINEAR>
void BM_StretchSDL(benchmark::State& state) {
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, SRCW, SRCH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<uint32_t*>(src->pixels);
    for (int i = 0; i < SRCW * SRCH; ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    SDL_Rect to{0, 0, WIDTH, HEIGHT};
    for (auto _ : state) {
        if (LINEAR)
            SDL_SoftStretchLinear(src, nullptr, dst, &to);
        else
            SDL_BlitScaled(src, nullptr, dst, &to);
        benchmark::ClobberMemory();
    }
    stretchrate(state);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}
BENCHMARK(BM_StretchSDL<false>)->Name("BM_StretchNearestSDL")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchSDL<true>)->Name("BM_StretchBilinearSDL")->Unit(benchmark::kMillisecond);

// ---- Zone flip: 1,000 small rectangles a frame onto the software module's page ----

void BM_ZoneFlip(benchmark::State& state) {
    heaps();
    GRAPH_ModeSettings saved = GRAPH_MODESETTINGS;
    GRAPH_MODESETTINGS.flags = 0x14;  // windowed
    const std::string module = std::string("!") + HWSOFT_MODULE;
    if (VEXHAL_setdriver(module.c_str()) != 1 || GRAPH_setmode(WIDTH, HEIGHT, 16, 2, 0) != 1) {
        state.SkipWithError("the software module did not start");
        return;
    }
    WINDOW* back = WINDOW_create(WIDTH, HEIGHT, 16, 0, 1);
    WINDOW_set(back);
    ZONE_init(nullptr, 1000);
    Lcg rng;
    for (auto _ : state) {
        // The generator runs on across frames, so each flip gets new rectangles, and drawing the
        // numbers is part of the measured time. A rectangle may cross the page edge: x = 639 with
        // width 24 ends at 663.
        for (int i = 0; i < 1000; ++i)
            ZONE_addrect(rng.range(0, WIDTH - 1), rng.range(0, HEIGHT - 1), rng.range(1, 24),
                         rng.range(1, 24));
        ZONE_flip();
    }
    state.counters["zones/s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
    // Taken down in the reverse of the order of setting up: zones, window, mode, display, then the
    // driver.
    ZONE_shutdown();
    WINDOW_unset();
    WINDOW_destroy(back);
    GRAPH_closemode();
    VEXHAL_stopdisplay(1);
    VEXHAL_setdriver(nullptr);
    GRAPH_MODESETTINGS = saved;
}
BENCHMARK(BM_ZoneFlip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
