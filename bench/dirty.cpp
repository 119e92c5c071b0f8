// Dirty rectangles restored per second from the still background of the software mode,
// beside one copy of the whole page (what a full redraw of the background costs).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "game/render/dirty.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/set3d.h"

namespace {

constexpr int32_t W = 640, H = 480;

int32_t nopage() { return 1; }
int32_t nowindow(int32_t) { return 1; }
VEXHAL_LOCK* nolock() { return nullptr; }
int32_t nounlock(VEXHAL_LOCK*) { return 1; }

// The two windows of the software mode as memory windows; the module's page entries do
// nothing, so the cost measured is the restoring alone.
struct Pages {
    WINDOW* background;
    WINDOW* display;
    Pages() {
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{32} << 20);
        VEXHAL_procs.pageflip = nopage;
        VEXHAL_procs.window = nowindow;
        VEXHAL_procs.lockwindow = nolock;
        VEXHAL_procs.unlockwindow = nounlock;
        background = WINDOW_createdefault(W, H, 16, 0);
        display = WINDOW_createdefault(W, H, 16, 0);
        auto* p = static_cast<uint16_t*>(background->pixels);
        for (int32_t i = 0; i < W * H; ++i) p[i] = static_cast<uint16_t>(i * 7);
        SoftwareModeWindows = {background, display};
        RenderClass = RENDERCLASS_SOFTWARE;
        DIRTY_Alloc(DIRTY_MATCHCAPACITY);
    }
};

Pages& pages() {
    static Pages p;
    return p;
}

// range(0) rectangles of range(1) x range(1) pixels a frame, spread over the page.
void BM_dirtyrestore(benchmark::State& state) {
    pages();
    const int32_t count = static_cast<int32_t>(state.range(0));
    const int32_t size = static_cast<int32_t>(state.range(1));
    for (auto _ : state) {
        for (int32_t i = 0; i < count; ++i)
            DIRTY_AddRect((i * 97) % (W - size), (i * 61) % (H - size), size, size);
        DIRTY_Flush();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count * size * size * 2);
}
BENCHMARK(BM_dirtyrestore)->Args({30, 32})->Args({30, 64})->Args({200, 16});

void BM_fullpagecopy(benchmark::State& state) {
    Pages& p = pages();
    for (auto _ : state) {
        WINDOW_set(p.display);
        GRAPH_setclip(0, 0, W, H);
        SHAPE_draw(p.background->shape, 0, 0);
        WINDOW_unset();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 2);
}
BENCHMARK(BM_fullpagecopy);

}  // namespace

BENCHMARK_MAIN();
