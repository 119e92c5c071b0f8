// Parsing and binding a 500-line front-end layout (elements per second), beside the
// unpacking of the same layout's packed entry.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/feslots.h"
#include "tests/support/layoutwriter.h"
#include "tolm/cmn/loadpack.h"
#include "tolm/cmn/mem.h"

namespace lw = layoutwriter;

namespace {

// Times two stages of getting a front-end layout ready: unpacking its text, and parsing that text
// and binding it to shapes and fonts. Both use the one generated text from layout(), built on
// first use. Binding also needs the in-memory archive, which must be set before the loop and holds
// the files that the layout's LS and LF lines name.
constexpr int kLines = 500;

// A screen of groups of buttons, texts, pictures and bars over a few shape files.
const std::string& layout() {
    static const std::string text = [] {
        std::vector<lw::Line> lines{{0, "SC", lw::common("SCREEN", 1, 0, 0, 640, 480)},
                                    {1, "LS", {"a"}},
                                    {1, "LS", {"b"}},
                                    {1, "LF", {"f.ffn"}}};
        for (int i = 0; static_cast<int>(lines.size()) < kLines; ++i) {
            const std::string n = std::to_string(i);
            lines.push_back({1, "GR", lw::common("GROUP" + n, 1, i % 600, i % 400, 40, 40)});
            auto pic = lw::common("PIC" + n, 1, 2, 2, 2, 2);
            // The names cycle through aaa0, aaa1 and aaa2, matching the three frames requested for
            // a.fsh in the archive.
            pic.insert(pic.end(), {0, "aaa" + std::to_string(i % 3)});
            lines.push_back({2, "SH", pic});
            auto text = lw::common("TEXT" + n, 1, 4, 4, 30, 10);
            text.insert(text.end(), {0, 0, 0, lw::Field::Text("Label " + n), 1, 255, 255, 255, 1});
            lines.push_back({2, "TX", text});
            auto bar = lw::common("BAR" + n, 1, 2, 20, 30, 4);
            bar.insert(bar.end(), {1, 11});
            lines.push_back({2, "SL", bar});
            lines.push_back({2, "BU", lw::common("BUTTON" + n, 1, 0, 30, 20, 8)});
        }
        // Four opening lines plus 100 groups of five make 504, so the last four are cut off and
        // the final group keeps only its GR line.
        lines.resize(kLines);
        return lw::fel(lines);
    }();
    return text;
}

void* archive() {
    // Allocated once and kept for the whole program, because the screen code is given the bare
    // pointer.
    static void* block = [] {
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{64} << 20);
        const lw::Bytes image = lw::archive(
            {{"a.fsh", lw::frames("aaa", 3)}, {"b.fsh", lw::frames("bbb", 11)}, {"f.ffn", {1, 2, 3}}});
        void* b = MEM_alloc("bench archive", static_cast<int32_t>(image.size()), 0);
        std::memcpy(b, image.data(), image.size());
        return b;
    }();
    return block;
}

void BM_ParseAndBind(benchmark::State& state) {
    SCREEN_SetArchive(archive());
    const std::string& text = layout();
    int64_t elements = 0;
    for (auto _ : state) {
        FeElement* root = nullptr;
        FELAYOUT_Load(text.data(), &root, static_cast<int32_t>(text.size()));
        // Cleared on each pass, so that binding starts afresh instead of meeting the slots filled
        // by the pass before.
        FE_ResetSlots();
        FE_LoadLayoutShapes(root);
        FE_LoadLayoutFonts(root);
        // Adds the parser's own count of elements, so the rate doesn't assume one element a line.
        elements += FELAYOUT_ElementsUsed();
        benchmark::DoNotOptimize(root);
    }
    FELAYOUT_FreeLayout();
    state.counters["elements/s"] =
        benchmark::Counter(static_cast<double>(elements), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseAndBind);

void BM_UnpackEntry(benchmark::State& state) {
    const std::string& text = layout();
    const lw::Bytes packed = lw::qfe(text);
    std::vector<char> out(text.size());
    for (auto _ : state) {
        const int32_t n = PACK_unpack(packed.data(), static_cast<int32_t>(packed.size()), out.data(),
                                      static_cast<int32_t>(out.size()));
        // A wrong length becomes an error, so a failed unpack can't pass for a fast one.
        if (n != static_cast<int32_t>(text.size())) state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(out.data());
    }
    // The rate is in bytes of unpacked text, not packed input.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_UnpackEntry);

}  // namespace

BENCHMARK_MAIN();
