// Front-end data grids drawn per second (layout, backgrounds, borders and cell texts into a
// 16-bit memory window), and help texts wrapped per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/frontend/fegrid.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fetext.h"
#include "game/league/settings.h"
#include "tests/support/fontwriter.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/textpc.h"

namespace {

// A statistics table: one header row and column, 12 data rows and 8 data columns.
const char* const kLayout =
    "SC:S:1:0:0:640:480:0\r\n"
    "  "
    "DG:GRID:1:20:40:600:260:-1:1:1:1:0:0:128:-1:12:8:20:2:4:1:200:200:200:1:100:100:100:1:0:0:0:9:9:9:1:1:1:"
    "1:0:256:-1\r\n"
    "END\r\n";

// Everything both benchmarks need, built in order: heap, settings and text system, then the font,
// the layout, the cell texts and the window. The font bytes and the layout text are members
// because raw pointers to them are handed out, and so they stay valid as long as the screen does.
struct Screen {
    std::vector<uint8_t> font;
    std::string layout = kLayout;
    FeElement* root = nullptr;
    FeElement* grid = nullptr;
    WINDOW* window = nullptr;
    Screen() {
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{32} << 20);
        SETTINGS_Reset();
        TEXT_init();
        font = fontwriter::write(fontwriter::letters(7, 12));
        FE_SetFont(font.data());
        FELAYOUT_Load(layout.data(), &root, static_cast<int32_t>(layout.size()));
        grid = FELAYOUT_FindByName(root, "GRID");
        char text[16];
        // 13 rows and 9 columns are the header row and column plus the 12 by 8 data cells. Row 3,
        // column 2 gets "3.074".
        for (int32_t r = 0; r < 13; ++r) {
            for (int32_t c = 0; c < 9; ++c) {
                std::snprintf(text, sizeof text, "%d.%03d", r, c * 37);
                FEELEM_SetCellText(grid, r, c, text);
            }
        }
        // Comes after the texts are set, so the columns are sized with the cells filled.
        FEELEM_AutoSizeColumns(grid);
        FEELEM_ApplyGridStyle(grid);
        window = WINDOW_createdefault(640, 480, 16, 0);
        // Left as the current window for the rest of the program, which gives the grid its drawing
        // target.
        WINDOW_set(window);
    }
};

Screen& screen() {
    // Built on the first call and shared, so the setup stays outside the timed loops.
    static Screen s;
    return s;
}

void BM_drawgrid(benchmark::State& state) {
    Screen& s = screen();
    for (auto _ : state) FEELEM_DrawGrid(s.grid);
    // Counts only the cells shown, so the rate stays right if the layout's numbers change.
    const int64_t cells = static_cast<int64_t>(s.grid->grid->shownColumns) * s.grid->grid->shownRows;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * cells);
}
BENCHMARK(BM_drawgrid);

void BM_wraptext(benchmark::State& state) {
    // Called for its side effect: it sets the font before any text is wrapped.
    screen();
    const char* text =
        "Move the points of each eye outline to form a diamond around the eyeballs of the picture.";
    char lines[FE_WRAPLINES][FE_WRAPLINE];
    for (auto _ : state) {
        FE_WrapText(lines, FE_WRAPLINES, 260, text);
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_wraptext);

}  // namespace

BENCHMARK_MAIN();
