// Frames of one scene through the Glide 3 and Glide 2 modules (over their stand-in
// libraries) and through the software module, in one program: 2,000 textured, blended
// triangles at 640 x 480, half as indexed meshes and half as strips, and the ratios of
// the Glide modules' frame rates to the software module's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tolm/pc/set3d.h"
#include "tolm/pc/vexhal.h"

namespace {

// Draws one generated scene through three loadable modules and compares their frame rates.
// frames() loads a module, sets a mode and the drawing states, uploads the texture, then times
// clear, mesh, strips and flip. After loading, the drawing calls go through the VEXHAL_procs
// table, so the same code serves each module. The Reporter notes the rates as results come in, and
// main prints the ratios once the runs are over.
constexpr int WIDTH = 640, HEIGHT = 480, TRIANGLES = 2000, STRIP = 20;

struct Lcg {
    uint32_t state = 12345;
    uint32_t next() { return (state = state * 1664525u + 1013904223u) >> 8; }
    // Uses 16 of the 24 bits from next(), so 0 gives lo and 65535 gives hi.
    float range(float lo, float hi) { return lo + (hi - lo) * float(next() & 0xFFFF) / 65535.0f; }
};

struct Scene {
    std::vector<VEXHAL_VERTEX> mesh, strips;
    std::vector<uint32_t> meshorder, striporder;
    std::vector<uint16_t> texels;  // 64 x 64, 565
};

VEXHAL_VERTEX corner(Lcg& rng, float x, float y) {
    // A braced list is evaluated from left to right, so the random draws happen in a fixed order.
    // The alpha, 96 to 224, fits the top byte, and the random low 24 bits fill the rest of the
    // colour.
    return {x,
            y,
            rng.range(0.1f, 0.9f),
            rng.range(0.5f, 1.0f),
            (uint32_t(rng.range(96, 224)) << 24) | (rng.next() & 0xFFFFFF),
            0,
            rng.range(0, 1),
            rng.range(0, 1)};
}

const Scene& scene() {
    static const Scene s = [] {
        Scene s;
        Lcg rng;
        for (int i = 0; i < TRIANGLES / 2; ++i) {
            float cx = rng.range(0, WIDTH), cy = rng.range(0, HEIGHT), size = rng.range(6, 40);
            for (int k = 0; k < 3; ++k) {
                // No corner is shared: 1,000 triangles give 3,000 vertices, and the indices simply
                // count up.
                s.meshorder.push_back(uint32_t(s.mesh.size()));
                s.mesh.push_back(corner(rng, cx + rng.range(-size, size), cy + rng.range(-size, size)));
            }
        }
        // Strips of STRIP triangles running across the screen.
        for (int n = 0; n < TRIANGLES / 2 / STRIP; ++n) {
            // Corners go in pairs, 20 pixels apart: k = 0 and 1 are at x, k = 21 at x + 200. The
            // margins of 200 and 30 thus keep all 50 strips on the screen.
            float x = rng.range(0, WIDTH - 200), y = rng.range(0, HEIGHT - 30);
            for (int k = 0; k < STRIP + 2; ++k) {
                s.striporder.push_back(uint32_t(s.strips.size()));
                s.strips.push_back(corner(rng, x + 10 * float(k / 2) * 2, y + ((k & 1) ? 24 : 0)));
            }
        }
        s.texels.resize(64 * 64);
        for (int i = 0; i < 64 * 64; ++i) s.texels[size_t(i)] = uint16_t(rng.next());
        return s;
    }();
    return s;
}

intptr_t nowindow() { return 0; }
void nomessage(int32_t, const char*) {}
// A global, because the module is given its address and must be able to use it throughout the run.
VEXHAL_HOST host = {nullptr, nowindow, nullptr, nullptr, nullptr, nullptr, nomessage, nullptr};

// One module drawing the scene, a frame an iteration.
void frames(benchmark::State& state, const char* module) {
    if (!VEXHAL_setdriver((std::string("!") + MODULES_DIR + "/" + module).c_str())) {
        state.SkipWithError("module not loaded");
        return;
    }
    // The host table goes in before init, so that it is already there when the module starts.
    VEXHAL_procs.setstate(STATE_HOSTSERVICES, reinterpret_cast<intptr_t>(&host));
    // A failed init also leaves mode at 0, so the one check below covers both failures.
    int32_t mode = VEXHAL_procs.init() != 0 ? VEXHAL_findmode(WIDTH, HEIGHT, 16, 2, 1) : 0;
    if (mode == 0 || VEXHAL_procs.setvideomode(mode, 2, 1) != 1) {
        VEXHAL_setdriver(nullptr);
        state.SkipWithError("no 640 x 480 x 16 mode");
        return;
    }
    const Scene& s = scene();
    VEXHAL_procs.window(2);
    VEXHAL_procs.setstate(STATE_CULL, 0);
    VEXHAL_procs.setstate(STATE_FILTER, 1);
    VEXHAL_procs.setstate(STATE_TEXTURECLAMP, 1);
    VEXHAL_procs.setstate(STATE_TRANSPARENCY, 0);
    VEXHAL_procs.setstate(STATE_ALPHA, 0);
    VEXHAL_procs.setstate(STATE_DEPTHBUFFER, 1);
    // The texture is allocated, filled and then selected, in that order, since the later calls
    // need the handle. The data is 64 * 64 16-bit texels.
    int32_t texture = VEXHAL_procs.talloc(64, 64, TEXTURE_RGB_565, 0, 0);
    VEXHAL_procs.tupdate(texture, s.texels.data(), nullptr);
    VEXHAL_procs.settexture(texture);
    for (auto _ : state) {
        VEXHAL_procs.clearwindow();
        VEXHAL_procs.drawtrimesh(TRIANGLES / 2, s.mesh.data(), s.meshorder.data());
        // Each strip takes 22 indices for its 20 triangles, so first moves on by 22. The 50 strips
        // and the 1,000 mesh triangles make up the 2,000.
        for (size_t first = 0; first < s.striporder.size(); first += STRIP + 2)
            VEXHAL_procs.drawtristrip(STRIP, s.strips.data(), s.striporder.data() + first);
        VEXHAL_procs.pageflip();
    }
    // Must come before the driver is released, as the call goes through the module's own table.
    VEXHAL_procs.restore();
    VEXHAL_setdriver(nullptr);
    // This kind of counter is multiplied by the iterations and divided by the time, so 1 a pass
    // becomes frames per second.
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["triangles/s"] =
        benchmark::Counter(TRIANGLES, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Hwglide3(benchmark::State& state) { frames(state, "hwglide3.so"); }
void BM_Hwglide2(benchmark::State& state) { frames(state, "hwglide2.so"); }
void BM_Hwsoft(benchmark::State& state) { frames(state, "hwsoft.so"); }
// Wall time, matching the real time from which the Reporter works out its rates.
BENCHMARK(BM_Hwglide3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Hwglide2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Hwsoft)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frame rates as the reporter sees them, for the ratio.
class Reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Compares the bare function name, which leaves out suffixes such as the real-time
            // mark. Iterations over accumulated seconds give frames per second.
            if (run.run_name.function_name == "BM_Hwglide3")
                seen[0] = run.iterations / run.real_accumulated_time;
            if (run.run_name.function_name == "BM_Hwsoft")
                seen[1] = run.iterations / run.real_accumulated_time;
            if (run.run_name.function_name == "BM_Hwglide2")
                seen[2] = run.iterations / run.real_accumulated_time;
        }
        // The base class still prints the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
    double seen[3] = {};  // hwglide3, hwsoft, hwglide2
};

}  // namespace

int main(int argc, char** argv) {
    // The Glide 3 module asks for 3DNow!, which the conversion was once written in.
    setenv("ISK3D", "1", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark left out by a filter keeps its rate at 0, so its ratio is not printed and
    // nothing is divided by zero.
    if (reporter.seen[0] > 0 && reporter.seen[1] > 0)
        std::printf("hwglide3 over the stand-in against hwsoft: %.2fx the frame rate\n",
                    reporter.seen[0] / reporter.seen[1]);
    if (reporter.seen[2] > 0 && reporter.seen[1] > 0)
        std::printf("hwglide2 over the stand-in against hwsoft: %.2fx the frame rate\n",
                    reporter.seen[2] / reporter.seen[1]);
    benchmark::Shutdown();
    return 0;
}
