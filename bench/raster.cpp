// Rasterizer throughput: a fixed list of textured, blended, perspective triangles drawn
// at 640x480, by our rasterizer and by Mesa's off-screen renderer on the same list, so
// that the ratio comes out of one run.
#include "platform/raster/raster.h"

#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Both benchmarks draw the one repeatable triangle list that scene() builds on first use, and each
// is timed over whole passes of it. BM_Raster adds up the pixel counts its draw calls return,
// while BM_Mesa, whose draw call returns no count, takes the number from an untimed pass through
// raster_draw_triangle. The 32-bit run leaves its pixel rate in ours_rate and the Mesa run in
// mesa_rate. After the benchmarks have run, main divides the two, so the ratio line needs both
// runs in one process.
constexpr int WIDTH = 640, HEIGHT = 480, TEXSIZE = 256, TRIANGLES = 2000;

// A linear congruential generator with a fixed seed, so the list stays the same from run to run.
// The unsigned product wraps modulo 2^32 by design, and the shift drops the low 8 bits, which
// repeat after short periods.
struct Lcg {
    uint32_t state = 12345;
    uint32_t next() { return (state = state * 1664525u + 1013904223u) >> 8; }
    // Sixteen bits are scaled by 65535 rather than 65536, so both ends can occur: 0 gives lo and
    // 65535 gives hi.
    float range(float lo, float hi) { return lo + (hi - lo) * float(next() & 0xFFFF) / 65535.0f; }
};

struct Scene {
    std::vector<RasterVertex> vertices;  // three per triangle
    std::vector<uint32_t> texels;        // ARGB
};

const Scene& scene() {
    static const Scene s = [] {
        Scene s;
        Lcg rng;
        for (int i = 0; i < TRIANGLES; ++i) {
            // Later values depend on the order of the draws, so adding or moving one changes every
            // triangle after it. Centres may lie on the screen's edge: with cx 0 and size 40 a
            // corner can fall at x = -40, so the list exercises clipping too.
            float cx = rng.range(0, WIDTH), cy = rng.range(0, HEIGHT), size = rng.range(6, 40);
            float u0 = rng.range(0, 1), v0 = rng.range(0, 1);
            for (int k = 0; k < 3; ++k) {
                RasterVertex v{};
                v.x = cx + rng.range(-size, size);
                v.y = cy + rng.range(-size, size);
                v.z = 0.5f;
                // A different 1/w at each corner is what makes the mapping perspective. The range
                // gives w from 1 to 4 and keeps oow away from zero, which BM_Mesa divides by.
                v.oow = rng.range(0.25f, 1.0f);
                // The top byte is 0x80 plus 0 to 127, so vertex alpha runs from 128 to 255 and the
                // blend has real work to do.
                v.argb = (rng.next() & 0x00FFFFFF) | (0x80u + (rng.next() & 0x7F)) << 24;
                // Coordinates reach 1 + 1.5 = 2.5, past the texture's edge, hence wrap addressing
                // here and GL_REPEAT in Mesa.
                v.u = u0 + rng.range(0, 1.5f);
                v.v = v0 + rng.range(0, 1.5f);
                s.vertices.push_back(v);
            }
        }
        s.texels.resize(TEXSIZE * TEXSIZE);
        // Texel alpha varies from 160 to 223: at x = 5, y = 3 the exclusive or is 6 and alpha is
        // 166. Neighbouring texels differ, so bilinear filtering has something to mix.
        for (int y = 0; y < TEXSIZE; ++y)
            for (int x = 0; x < TEXSIZE; ++x)
                s.texels[y * TEXSIZE + x] = (uint32_t(160 + ((x ^ y) & 63)) << 24) | uint32_t(x) << 16 |
                                            uint32_t(y) << 8 | uint32_t((x * y) & 255);
        return s;
    }();
    return s;
}

double ours_rate = 0, mesa_rate = 0;  // pixels per second of the last runs

void BM_Raster(benchmark::State& state, RasterFormat format) {
    const Scene& sc = scene();
    const int bpp = format == RasterFormat::rgb565 ? 2 : 4;
    std::vector<uint8_t> pixels(size_t(WIDTH) * HEIGHT * bpp);
    // The row pitch is in bytes: 1280 for rgb565 and 2560 for argb8888.
    RasterTarget target{pixels.data(), WIDTH * bpp, WIDTH, HEIGHT, format, nullptr, 0};
    RasterTexture* texture =
        raster_texture_create(TEXSIZE, TEXSIZE, RasterTexel::argb8888, RasterPalette::none, 0);
    raster_texture_upload(texture, sc.texels.data(), nullptr);
    RasterState st;
    raster_state_default(&st, &target);
    // The state holds just a pointer, so the texture has to live until the last draw and is
    // destroyed after the loop.
    st.texture = texture;
    st.filter = RasterFilter::bilinear;
    st.address = RasterAddress::wrap;
    st.blend = RasterBlend::alpha;
    int64_t covered = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Reset on every pass, so that covered ends up as the pixels of one pass. The rates below
        // multiply it by the iteration count: 1,000,000 pixels over 50 iterations in 0.5 s make
        // 100 Mpixels/s.
        covered = 0;
        for (size_t i = 0; i < sc.vertices.size(); i += 3)
            covered +=
                raster_draw_triangle(&target, &st, &sc.vertices[i], &sc.vertices[i + 1], &sc.vertices[i + 2]);
        benchmark::DoNotOptimize(pixels.data());
    }
    // The library works out its counter rates after this function returns, so main could not read
    // them; the time is taken by hand for ours_rate.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    raster_texture_destroy(texture);
    state.counters["Mpixels/s"] =
        benchmark::Counter(double(covered) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["triangles/s"] =
        benchmark::Counter(TRIANGLES, benchmark::Counter::kIsIterationInvariantRate);
    // Mesa draws into 32-bit pixels, so the 16-bit run is kept out of the ratio. The library may
    // call the function several times with growing iteration counts; the last call overwrites the
    // earlier rates.
    if (format == RasterFormat::argb8888 && seconds > 0)
        ours_rate = double(covered) * double(state.iterations()) / seconds;
}
// Rates are taken over wall time: Mesa draws on worker threads of its own.
BENCHMARK_CAPTURE(BM_Raster, rgb565, RasterFormat::rgb565)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Raster, argb8888, RasterFormat::argb8888)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same list through Mesa: positions given as (x·w, y·w, 0, w) under a pixel
// orthographic projection, so that Mesa interpolates with the same perspective.
void BM_Mesa(benchmark::State& state) {
    const Scene& sc = scene();
    // Mesa renders straight into this buffer, so it has to outlive the context.
    std::vector<uint32_t> pixels(size_t(WIDTH) * HEIGHT);
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_BGRA, 0, 0, 0, nullptr);
    if (!ctx || !OSMesaMakeCurrent(ctx, pixels.data(), GL_UNSIGNED_BYTE, WIDTH, HEIGHT)) {
        if (ctx) OSMesaDestroyContext(ctx);
        state.SkipWithError("no off-screen Mesa context");
        return;
    }
    // OpenGL keeps the addresses of these arrays and reads them at draw time. They are filled
    // completely before the pointers are handed over and must not grow afterwards.
    std::vector<float> positions, coords;
    std::vector<uint8_t> colours;
    for (const RasterVertex& v : sc.vertices) {
        // A corner at x = 100 with oow 0.25 is passed as x = 400, w = 4; the division by w after
        // projection brings it back to pixel 100.
        float w = 1.0f / v.oow;
        positions.insert(positions.end(), {v.x * w, v.y * w, 0.0f, w});
        coords.insert(coords.end(), {v.u, v.v});
        // The packed ARGB word is taken apart into the red, green, blue, alpha byte order that
        // glColorPointer expects.
        colours.insert(colours.end(),
                       {uint8_t(v.argb >> 16), uint8_t(v.argb >> 8), uint8_t(v.argb), uint8_t(v.argb >> 24)});
    }
    glViewport(0, 0, WIDTH, HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is 480 and top is 0, so y grows downwards as in the rasterizer's coordinates.
    glOrtho(0, WIDTH, HEIGHT, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GLuint tex;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TEXSIZE, TEXSIZE, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 sc.texels.data());
    // The default minifying filter reads mipmaps. With level 0 alone loaded the texture would then
    // be incomplete and the triangles would be drawn untextured.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_DITHER);
    // Random corners wind either way, and culling would drop about half of the triangles.
    glDisable(GL_CULL_FACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(4, GL_FLOAT, 0, positions.data());
    glTexCoordPointer(2, GL_FLOAT, 0, coords.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());

    // Pixels covered, counted by our rasterizer on the same list (the rule is the same).
    std::vector<uint32_t> scratch(size_t(WIDTH) * HEIGHT);
    RasterTarget target{scratch.data(), WIDTH * 4, WIDTH, HEIGHT, RasterFormat::argb8888, nullptr, 0};
    RasterState st;
    // The returned counts are all this pass is for, so texture, filter and blend are left at their
    // defaults. It runs before the clock starts.
    raster_state_default(&st, &target);
    int64_t covered = 0;
    for (size_t i = 0; i < sc.vertices.size(); i += 3)
        covered +=
            raster_draw_triangle(&target, &st, &sc.vertices[i], &sc.vertices[i + 1], &sc.vertices[i + 2]);

    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(sc.vertices.size()));
        // Waits until the drawing is done; without it the loop could time little more than the
        // queuing of commands.
        glFinish();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The texture is deleted while its context still exists and is current.
    glDeleteTextures(1, &tex);
    OSMesaDestroyContext(ctx);
    state.counters["Mpixels/s"] =
        benchmark::Counter(double(covered) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["triangles/s"] =
        benchmark::Counter(TRIANGLES, benchmark::Counter::kIsIterationInvariantRate);
    if (seconds > 0) mesa_rate = double(covered) * double(state.iterations()) / seconds;
}
BENCHMARK(BM_Mesa)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Mesa keeps a few blocks of its own until the process ends; the leak checker of the
// sanitizer build is told about them and nothing else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\n"; }

int main(int argc, char** argv) {
    // Initialize takes the library's own flags out of argv, so whatever is left over is reported
    // and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // A filtered run, or one where Mesa gave no context, leaves a rate at 0; the line is then left
    // out instead of dividing by zero.
    if (ours_rate > 0 && mesa_rate > 0)
        std::printf(
            "rasterizer (32-bit, one thread) against Mesa off-screen (LP_NUM_THREADS=%s): "
            "%.2fx the pixel rate\n",
            std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "default", ours_rate / mesa_rate);
    benchmark::Shutdown();
    return 0;
}
