// The match frame in the software render module: frames per second at three screen sizes
// for a moving and a still camera at each level of detail, with the synthetic stadium and
// 24 figures; stadium vertices transformed and polygons submitted per second for a
// 3,000-polygon stadium; and the frame's recorded primitives drawn by the rasterizer and
// by Mesa's off-screen renderer, so that the ratio comes out of one run.
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/broadcast/camera.h"
#include "game/match/matchstate.h"
#include "game/render/dirty.h"
#include "game/render/scene.h"
#include "game/render/scenedetail.h"
#include "game/render/stadiumobj.h"
#include "game/render/stadraw.h"
#include "game/shell/vmode.h"
#include "platform/raster/raster.h"
#include "tests/support/scenebuilder.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/graph3d.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/viewport.h"

namespace {

// Three kinds of measurement share one stadium and one set of figures, loaded by the first
// benchmark that needs them and freed by main. Whole frames run inside a SoftwareDisplay, which
// opens the software module and puts the global display state back when it goes out of scope. The
// stadium benchmarks need no display and replace the drawing hooks with counters. For the
// comparison with Mesa, frameStream() renders one frame with recording hooks, and both renderers
// then draw that stored triangle list.
constexpr int32_t POLYGONS = 3000;

// The software module in a mode of the given size, with the software mode's windows.
class SoftwareDisplay {
  public:
    bool open(int32_t width, int32_t height) {
        // The heap is made just once, with 96 MiB, and later displays reuse it.
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{96} << 20);
        saved = GRAPH_MODESETTINGS;
        GRAPH_MODESETTINGS.flags = 0x14;  // windowed
        const std::string module = std::string("!") + HWSOFT_MODULE;
        // The driver is chosen before the mode is set, and a failure of the first skips the
        // second.
        if (VEXHAL_setdriver(module.c_str()) != 1 || GRAPH_setmode(width, height, 16, 1, 0) != 1)
            return false;
        // Set after driver and mode have both succeeded; it tells the destructor whether there is
        // a display to shut down.
        opened = true;
        VEXHAL_procs.window(2);
        VEXHAL_procs.setstate(STATE_DITHER, 0);
        VMODE_Screen = {width, height, 16};
        RenderClass = RENDERCLASS_SOFTWARE;
        scene = WINDOW_create(width, height, 16, 0, 1);
        // A copy of the hidden page's record. SoftwareModeWindows keeps the address of this
        // member, so the object must neither move nor die while those pointers are set.
        page = *WINDOW_hiddenrecord();
        SoftwareModeWindows = {scene, &page};
        DIRTY_Alloc(DIRTY_MATCHCAPACITY);
        return scene != nullptr;
    }
    // Takes things down in the reverse direction: the shared window pointers are cleared before
    // the window they name is destroyed, and the mode is closed before the driver is let go.
    ~SoftwareDisplay() {
        DIRTY_Free();
        SoftwareModeWindows = {nullptr, nullptr};
        if (scene != nullptr) WINDOW_destroy(scene);
        RenderClass = RENDERCLASS_NONE;
        if (!opened) return;
        WINDOW_unset();
        GRAPH_closemode();
        VEXHAL_stopdisplay(1);
        VEXHAL_setdriver(nullptr);
        GRAPH_MODESETTINGS = saved;
    }

  private:
    GRAPH_ModeSettings saved{};
    bool opened = false;
    WINDOW* scene = nullptr;
    WINDOW page{};
};

// The stadium and the figures, loaded once for the whole program.
scenebuilder::StadiumImages stadium;
bool sceneLoaded = false;
bool loadScene() {
    // The static makes this a single attempt whose result is remembered: after a failed load each
    // later caller gets false at once and skips its benchmark.
    static bool ok = [] {
        MEM_startup();
        // Set before the loads have reported success, so main also cleans up after a load that
        // stopped halfway.
        sceneLoaded = true;
        return stadium.load(scenebuilder::stadiumObjects(POLYGONS)) == 1 && scenebuilder::loadFigures() == 1;
    }();
    return ok;
}

void setDetail(int32_t lod) {
    SCENE_SetDetailWords();
    // The option words are written first and take effect with the apply call, so the order
    // matters.
    SCENE_DetailOptions()[0] = lod;
    SCENE_DetailOptions()[3] = 0;
    SCENE_ApplyDetailOptions();
}

// args: width, height, moving camera, level of detail.
void BM_Frame(benchmark::State& state) {
    if (!loadScene()) {
        state.SkipWithError("the scene did not load");
        return;
    }
    // Being a local, the display is closed on each way out, including the early returns below.
    SoftwareDisplay display;
    if (!display.open(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)))) {
        state.SkipWithError("the software module did not start");
        return;
    }
    const bool moving = state.range(2) != 0;
    setDetail(static_cast<int32_t>(state.range(3)));
    if (scenebuilder::applyCameraDefinition() != 1) {
        state.SkipWithError("the camera definition was refused");
        return;
    }
    scenebuilder::seed();
    SCENE_ResetFrameCounters();
    int32_t n = 0;
    for (auto _ : state) {
        // The camera sweeps from -1024 in steps of 32 up to 992 and then jumps back, a cycle of 64
        // frames.
        if (moving) CAMERA_State.live.yaw = (n % 64) * 32 - 1024;
        // The figures run through 32 placements even when the camera is still, so the still runs
        // are not of a frozen picture.
        scenebuilder::placeFigures(n % 32);
        SCENE_RenderFrame();
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// The product gives six runs at 640x480, one for each pairing of camera and detail level; the
// larger sizes are measured at detail level 1.
BENCHMARK(BM_Frame)
    ->ArgNames({"width", "height", "moving", "lod"})
    ->ArgsProduct({{640}, {480}, {0, 1}, {0, 1, 2}})
    ->Args({800, 600, 0, 1})
    ->Args({800, 600, 1, 1})
    ->Args({1024, 768, 0, 1})
    ->Args({1024, 768, 1, 1})
    ->Unit(benchmark::kMillisecond);

// The stadium alone, through the pipeline of a camera over home plate.
void stadiumPipeline() {
    GRAPH_setviewport(0, 0, 640, 480, 1.0f, 100000.0f, 0.0833f, 0.0651f);
    static const float translation[3] = {0, -120, 700};
    GRAPH_setmatrix(GRAPH_identitymatrix);
    GRAPH_settranslation(translation);
}

// Adds up the vertices of each object in each group, which is the work one transform pass is
// credited with.
int32_t stadiumVertices() {
    int32_t n = 0;
    for (const StadiumGroup& g : STADIUM_Objects.groups)
        for (int32_t i = 0; i < g.count; ++i) n += g.objects[i]->nv;
    return n;
}

void BM_StadiumTransform(benchmark::State& state) {
    if (!loadScene()) {
        state.SkipWithError("the scene did not load");
        return;
    }
    RenderClass = RENDERCLASS_VOODOO;  // every group
    stadiumPipeline();
    for (auto _ : state) SCENE_TransformStadium();
    // Items are vertices, so the rate does not depend on how the polygons share them; the polygon
    // count is shown beside it.
    state.SetItemsProcessed(int64_t{stadiumVertices()} * state.iterations());
    state.counters["polygons"] = STADIUM_Layers.count;
    RenderClass = RENDERCLASS_NONE;
}
BENCHMARK(BM_StadiumTransform)->Unit(benchmark::kMicrosecond);

// The counters below return 1, as the recording hooks do, so the caller sees the primitive as
// drawn. A triangle or a quad adds 1 while a mesh adds its n, so a mesh of 12 counts as 12.
int32_t submitted = 0;
int32_t countTri(VEXHAL_VERTEXP, VEXHAL_VERTEXP, VEXHAL_VERTEXP) { return ++submitted, 1; }
int32_t countQuad(VEXHAL_VERTEXP, VEXHAL_VERTEXP, VEXHAL_VERTEXP, VEXHAL_VERTEXP) { return ++submitted, 1; }
int32_t countMesh(int32_t n, const void*, const uint32_t*) { return submitted += n, 1; }
int32_t noLine(VEXHAL_VERTEXP, VEXHAL_VERTEXP) { return 1; }

// Both drawing passes with the module's primitives replaced by counters: what the frame
// spends choosing, testing and clipping the stadium's polygons.
void BM_StadiumSubmit(benchmark::State& state) {
    if (!loadScene()) {
        state.SkipWithError("the scene did not load");
        return;
    }
    RenderClass = RENDERCLASS_VOODOO;
    stadiumPipeline();
    // Transformed once outside the loop; the drawing passes reuse the result, so the transform is
    // not timed again here.
    SCENE_TransformStadium();
    // Static, because the hooks are handed over by address and must exist for as long as they are
    // installed.
    static const GRAPH_DRAWHOOKS hooks{countQuad, countMesh, countTri, countMesh, noLine};
    GRAPH_setdrawhooks(&hooks);
    for (auto _ : state) {
        SCENE_DrawStadiumGroups();
        SCENE_DrawStadiumLayers(0);
    }
    // The counters are removed before returning, so later benchmarks draw through the module
    // again.
    GRAPH_setdrawhooks(nullptr);
    state.SetItemsProcessed(int64_t{STADIUM_Layers.count} * state.iterations());
    state.counters["primitives/frame"] = double(submitted) / double(state.iterations());
    // The library may call this function several times with growing iteration counts; a total left
    // standing would inflate the next call's primitives per frame.
    submitted = 0;
    RenderClass = RENDERCLASS_NONE;
}
BENCHMARK(BM_StadiumSubmit)->Unit(benchmark::kMicrosecond);

// ---- The frame's primitives: the rasterizer against Mesa ----------------------------------

std::vector<RasterVertex> stream;  // three vertices a triangle
// The vertex is copied field by field, so the stream stays valid after the caller reuses its
// buffers and after the display is closed.
void record(VEXHAL_VERTEXP v) {
    stream.push_back({v->x, v->y, v->z, v->oow, v->colour, v->colour2, v->u, v->v});
}
int32_t recordTri(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c) {
    record(a), record(b), record(c);
    return 1;
}
int32_t recordQuad(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c, VEXHAL_VERTEXP d) {
    // A quad a, b, c, d becomes the triangles a, b, c and a, c, d, split along the diagonal from a
    // to c, six entries in the stream.
    record(a), record(b), record(c), record(a), record(c), record(d);
    return 1;
}
// Meshes are fans of indexed vertices in the batches the clipper hands over.
int32_t recordMesh(int32_t count, const void* vertices, const uint32_t* indices) {
    const auto* v = static_cast<const VEXHAL_VERTEX*>(vertices);
    // count is in triangles, so three times as many indices are read: a count of 2 uses indices 0
    // to 5.
    for (int32_t i = 0; i < count; ++i)
        recordTri(&v[indices[3 * i]], &v[indices[3 * i + 1]], &v[indices[3 * i + 2]]);
    return 1;
}

const std::vector<RasterVertex>& frameStream() {
    // The frame is recorded once, by whichever stream benchmark runs first. If the scene or the
    // display fails, the stream stays empty, which both callers test for before they draw.
    static const bool recorded = [] {
        if (!loadScene()) return false;
        SoftwareDisplay display;
        if (!display.open(640, 480)) return false;
        setDetail(1);
        scenebuilder::placeCamera();
        scenebuilder::placeFigures(0);
        static const GRAPH_DRAWHOOKS hooks{recordQuad, recordMesh, recordTri, recordMesh, noLine};
        GRAPH_setdrawhooks(&hooks);
        SCENE_FullRepaint = 1;
        SCENE_RenderFrame();
        // The hooks come off before the display goes out of scope at the end of this block.
        GRAPH_setdrawhooks(nullptr);
        return true;
    }();
    (void)recorded;
    return stream;
}

double oursRate = 0, mesaRate = 0;  // triangles per second of the last runs

void BM_StreamRaster(benchmark::State& state) {
    const std::vector<RasterVertex>& s = frameStream();
    if (s.empty()) {
        state.SkipWithError("no frame recorded");
        return;
    }
    std::vector<uint16_t> pixels(640 * 480);
    // Rows are 1280 bytes, two for each of the 640 pixels.
    RasterTarget target{pixels.data(), 640 * 2, 640, 480, RasterFormat::rgb565, nullptr, 0};
    RasterState st;
    raster_state_default(&st, &target);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (size_t i = 0; i + 2 < s.size(); i += 3)
            raster_draw_triangle(&target, &st, &s[i], &s[i + 1], &s[i + 2]);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Unlike in the raster benchmark, the rate is in triangles, so no pixel count is needed. Both
    // renderers draw the same list, so the ratio of the rates is the inverse ratio of the times
    // per pass.
    const double triangles = double(s.size() / 3);
    state.SetItemsProcessed(int64_t(triangles) * state.iterations());
    if (seconds > 0) oursRate = triangles * double(state.iterations()) / seconds;
}
BENCHMARK(BM_StreamRaster)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StreamMesa(benchmark::State& state) {
    const std::vector<RasterVertex>& s = frameStream();
    if (s.empty()) {
        state.SkipWithError("no frame recorded");
        return;
    }
    std::vector<uint32_t> pixels(640 * 480);
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_BGRA, 0, 0, 0, nullptr);
    if (!ctx || !OSMesaMakeCurrent(ctx, pixels.data(), GL_UNSIGNED_BYTE, 640, 480)) {
        if (ctx) OSMesaDestroyContext(ctx);
        state.SkipWithError("no off-screen Mesa context");
        return;
    }
    // Positions as (x·w, y·w, 0, w) under a pixel projection, as the rasterizer draws them.
    std::vector<float> positions;
    std::vector<uint8_t> colours;
    for (const RasterVertex& v : s) {
        // Recorded vertices may carry an oow of 0, for which w = 1 avoids the division and keeps x
        // and y as they are. An oow of 0.5 gives w = 2, so x = 100 is passed as 200 and divided
        // back.
        const float w = v.oow != 0 ? 1.0f / v.oow : 1.0f;
        positions.insert(positions.end(), {v.x * w, v.y * w, 0.0f, w});
        colours.insert(colours.end(),
                       {uint8_t(v.argb >> 16), uint8_t(v.argb >> 8), uint8_t(v.argb), uint8_t(v.argb >> 24)});
    }
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Top is 0 and bottom is 480, so the recorded screen positions can be used unchanged, with y
    // growing downwards.
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_DITHER);
    glDisable(GL_CULL_FACE);
    // Positions and colours are the only arrays enabled and no texture is bound, so Mesa draws
    // plain shaded triangles.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(4, GL_FLOAT, 0, positions.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(s.size()));
        // Holds the loop until the frame is really drawn, so the time covers the rendering and not
        // just the handing over of commands.
        glFinish();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The context goes before the pixel buffer it draws into, which is freed when the function
    // returns.
    OSMesaDestroyContext(ctx);
    const double triangles = double(s.size() / 3);
    state.SetItemsProcessed(int64_t(triangles) * state.iterations());
    if (seconds > 0) mesaRate = triangles * double(state.iterations()) / seconds;
}
BENCHMARK(BM_StreamMesa)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Mesa keeps a few blocks of its own until the process ends; the leak checker of the
// sanitizer build is told about them and nothing else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\n"; }

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The stadium and figures are shared by several benchmarks, so they are freed after the last
    // one has run, and not at all when a filter selected none that loads them.
    if (sceneLoaded) {
        scenebuilder::StadiumImages::unload();
        scenebuilder::freeFigures();
    }
    // Both rates are needed: either stays at 0 if its benchmark was filtered out or skipped. With
    // 3 million triangles a second against 2 million the line reads 1.50x.
    if (oursRate > 0 && mesaRate > 0)
        std::printf(
            "frame stream: rasterizer (16-bit, one thread) against Mesa off-screen: %.2fx the triangle "
            "rate\n",
            oursRate / mesaRate);
    benchmark::Shutdown();
    return 0;
}
