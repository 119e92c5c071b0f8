/*
 * Loads a one-grid layout and checks how the grid fits columns and rows, finds the cell under the
 * pointer, bounds cell access, applies styles, sizes columns to their text and draws. A test gets
 * a fresh grid from the fixture, changes widths, scroll position or flags through the element or
 * the slot-indexed calls, runs the layout, style or draw step, then reads the results back from
 * the element's records or the window's pixels. Row and column 0 are the headers, so data starts
 * at index 1.
 */
#include "game/frontend/fegrid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/fedraw.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "tests/game/frontend/widget_fixture.h"
#include "tolm/cmn/createw.h"

using widgetfixture::Widgets;

namespace {

// A grid at (20, 30), 300 x 50, with one header row and column, 10 data rows of 10 pixels
// and 5 data columns. Header fill navy, even rows grey, odd rows dark grey.
std::string grid_layout(int bordered = 0) {
    // A fill is written as 1 and then decimal red, green and blue, so the header's 1:0:0:128 ends
    // up as 0xFF000080 in a cell.
    return "SC:S:1:0:0:640:480:0\r\n"
           "  DG:GRID:1:20:30:300:50:-1:1:1:1:0:0:128:-1:10:5:10:0:0:1:200:200:200:1:100:100:100:" +
           std::to_string(bordered) +
           ":0:255:0:9:9:9:1:1:1:1:0:256:-1\r\n"
           "END\r\n";
}

class Grid : public Widgets {
  protected:
    // Reloading discards widths, scroll position and fixed columns from the case before. GRID is
    // the one name bound, which makes it slot 0 in the FE_ calls.
    FeElement* grid() {
        load(grid_layout(), {"GRID"});
        FeElement* g = find("GRID");
        EXPECT_NE(g->grid, nullptr);
        return g;
    }
    static std::vector<int> shown_widths(const FeElement* e) {
        std::vector<int> out;
        const FeDataGrid* g = e->grid;
        for (int i = 0; i < g->shownColumns; ++i) {
            // Header columns stay put while data columns scroll: with one header column and
            // firstColumn 4, the third shown column is 4 + 2 - 1 = 5.
            const int c = i < g->headerColumns ? i : g->firstColumn + i - g->headerColumns;
            out.push_back(g->columns[c]->shownWidth);
        }
        return out;
    }
};

TEST_F(Grid, ColumnsFitTheWidthAndShareWhatIsLeft) {
    struct Case {
        const char* what;
        int dataWidth;
        bool fixed;
        int firstColumn;
        std::vector<int> widths;
    };
    // In the first case 100 + 80 + 80 uses 260 of 300 pixels and a third data column does not fit.
    // The 40 left go to the two data columns, 20 apiece, and the header keeps its 100.
    const Case cases[] = {
        {"the header and two data columns, the rest shared", 80, false, 1, {100, 100, 100}},
        {"with fixed widths the last column takes the rest", 80, true, 1, {100, 80, 120}},
        {"scrolled to the end the last data column shows", 80, false, 4, {100, 100, 100}},
        {"scrolled to the last column alone", 80, true, 5, {100, 200}},
        {"a data column too wide is narrowed to what is left", 250, false, 1, {100, 200}},
        {"narrow columns all show", 30, true, 1, {100, 30, 30, 30, 30, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FeElement* e = grid();
        // The setters mark a width as fixed, whereas writing the field leaves the column free to
        // stretch. That difference decides whether spare width is shared or goes to the last shown
        // column.
        if (c.fixed) {
            FE_SetColumnWidth(0, 0, 100);
        } else {
            e->grid->columns[0]->width = 100;
        }
        for (int col = 1; col <= 5; ++col) {
            if (c.fixed) {
                FEELEM_SetColumnWidth(e, col, c.dataWidth);
            } else {
                e->grid->columns[col]->width = static_cast<uint16_t>(c.dataWidth);
            }
        }
        e->grid->firstColumn = static_cast<int8_t>(c.firstColumn);
        FE_LayoutGrid(0);
        EXPECT_EQ(shown_widths(e), c.widths);
    }
}

TEST_F(Grid, RowsShownKeepTheHeaderAboveTheDataLeft) {
    struct Case {
        int firstRow, height, shown;
    };
    // The header row counts as shown: from row 8 it is joined by rows 8, 9 and 10, giving 4. A
    // height of 5 still shows one row, and 200 has room for 20 but the grid has just 11.
    const Case cases[] = {{1, 50, 5}, {8, 50, 4}, {10, 50, 2}, {1, 5, 1}, {1, 200, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first row " << c.firstRow << ", height " << c.height);
        FeElement* e = grid();
        e->height = static_cast<int16_t>(c.height);
        e->grid->firstRow = static_cast<int8_t>(c.firstRow);
        FEELEM_LayoutGrid(e);
        EXPECT_EQ(e->grid->shownRows, c.shown);
    }
}

TEST_F(Grid, TheCellUnderThePointer) {
    FeElement* e = grid();
    for (int col = 0; col <= 5; ++col)
        e->grid->columns[col]->width = static_cast<uint16_t>(col == 0 ? 100 : 80);
    FEELEM_LayoutGrid(e);  // columns 100, 100, 100 from x 20; rows of 10 from y 30
    struct Case {
        int x, y;
        int found, row, column;
    };
    // The left and top edges belong to the grid, the right and bottom ones do not: x 319 is in the
    // last column, x 320 is outside.
    const Case cases[] = {
        {20, 30, 1, 0, 0},   {119, 39, 1, 0, 0},  {120, 40, 1, 1, 1},   {319, 79, 1, 4, 2},
        {19, 30, 0, -1, -1}, {20, 29, 0, -1, -1}, {320, 30, 0, -1, -1}, {20, 80, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        FE_input.pointerX = c.x;
        FE_input.pointerY = c.y;
        // Starting from 7 shows that a miss writes -1 to both results.
        int32_t row = 7, column = 7;
        EXPECT_EQ(FE_CellAtMouse(0, &row, &column), c.found);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
    }
}

TEST_F(Grid, CellsKeepToTheGrid) {
    FeElement* e = grid();
    // Calls take the row first, but storage goes by column first. A cell keeps 39 characters of a
    // longer text.
    FE_SetCellText(0, 2, 3, std::string(60, 'q').c_str());
    EXPECT_EQ(std::string(e->grid->columns[3]->cells[2]->text), std::string(39, 'q'));
    // Valid rows are 0 to 10 and columns 0 to 5, so these calls go past either end and must be
    // ignored.
    FE_SetCellText(0, 11, 0, "x");
    FE_SetCellText(0, 0, 6, "x");
    FE_SetCellText(0, -1, 0, "x");
    FEELEM_SetCellAlign(e, 11, 6, 2);
    FE_SetCellBackground(0, 0, 64, 1, 1);
    FEELEM_SetColumnWidth(e, 6, 10);
    EXPECT_EQ(FE_GetGridRows(0), 11);
    EXPECT_EQ(FE_GetGridColumns(0), 6);
}

TEST_F(Grid, StyleGivesRowsHeadersTextColoursAndBorders) {
    FeElement* e = grid();
    e->flags |= FEFLAG_BORDERED;
    e->bodyTextColour = 0xFF111111;
    e->headerTextColour = 0xFF222222;
    e->shadowColour = 0xFF333333;
    FE_ApplyGridStyle(0);
    const FeGridCell* header = e->grid->columns[2]->cells[0];
    // Row 3 is odd, yet the header column's fill wins over the row fill.
    const FeGridCell* side = e->grid->columns[0]->cells[3];
    const FeGridCell* odd = e->grid->columns[2]->cells[1];
    const FeGridCell* even = e->grid->columns[2]->cells[2];
    EXPECT_EQ(header->background, 0xFF000080u);
    EXPECT_EQ(side->background, 0xFF000080u);
    EXPECT_EQ(odd->background, 0xFF646464u);
    EXPECT_EQ(even->background, 0xFFC8C8C8u);
    EXPECT_EQ(even->backgroundAlpha, 256);
    EXPECT_EQ(header->textColour, 0xFF222222u);
    EXPECT_EQ(side->textColour, 0xFF222222u);
    EXPECT_EQ(odd->textColour, 0xFF111111u);
    EXPECT_EQ(odd->shadowColour, 0xFF333333u);
    EXPECT_EQ(odd->border, 1);

    // Defaults take the element's alpha.
    e->alpha = 100;
    FE_SetCellBackground(0, 1, 2, 0xFFFFFFFF, 7);
    FE_ResetCellBackground(0, 1, 2);
    EXPECT_EQ(odd->background, 0xFF646464u);
    EXPECT_EQ(odd->backgroundAlpha, 100);
    // With the odd fill off, a reset leaves data cells in odd rows without background, while the
    // header cell in row 3 keeps its own.
    e->oddRowFill = 0;
    FE_ResetGridBackground(0);
    EXPECT_EQ(odd->background, 0u);
    EXPECT_EQ(odd->backgroundAlpha, 0);
    EXPECT_EQ(side->background, 0xFF000080u);
}

TEST_F(Grid, AutoSizeMeasuresEachColumnInItsFont) {
    FeElement* e = grid();
    FE_SetCellText(0, 0, 1, "abc");
    FE_SetCellText(0, 4, 1, "abcdef");
    FE_SetCellText(0, 4, 2, "a");
    FE_SetColumnWidth(0, 3, 55);
    FEELEM_AutoSizeColumns(e);
    // The longest text in the column decides: six characters of 8 pixels plus 9 make 57. An empty
    // column gets the 9 alone, and a fixed width is left as it was.
    EXPECT_EQ(e->grid->columns[1]->width, 6 * 8 + 9);
    EXPECT_EQ(e->grid->columns[2]->width, 8 + 9);
    EXPECT_EQ(e->grid->columns[3]->width, 55);
    EXPECT_EQ(e->grid->columns[4]->width, 9);
}

TEST_F(Grid, AGridScrolledToItsEndDrawsItsLastCell) {
    WINDOW* window = WINDOW_create(640, 100, 16, 0, 1);
    ASSERT_NE(window, nullptr);
    // A new window's pixels are whatever its memory held: start from black.
    std::memset(window->pixels, 0, static_cast<size_t>(window->pitch) * 100);
    WINDOW_set(window);
    auto at = [window](int x, int y) {
        uint16_t v = 0;
        std::memcpy(&v, static_cast<const uint8_t*>(window->pixels) + y * window->pitch + x * 2, 2);
        return v;
    };
    FeElement* e = grid();
    for (int col = 0; col <= 5; ++col)
        e->grid->columns[col]->width = static_cast<uint16_t>(col == 0 ? 100 : 80);
    FEELEM_SetCellBackground(e, 10, 5, 0xFFFF0000, 256);
    FEELEM_SetCellBackground(e, 10, 4, 0xFF00FF00, 0);
    FEELEM_SetCellBackground(e, 0, 0, 0xFF0000FF, 256);
    e->grid->columns[5]->cells[10]->border = 1;
    // No layout call follows this scroll, so the draw itself must place columns 0, 4 and 5 from x
    // 20, 120 and 220 and rows 0, 8, 9 and 10 from y 30, 40, 50 and 60.
    e->grid->firstColumn = 4;
    e->grid->firstRow = 8;
    FEELEM_DrawGrid(e);
    // Column 5 is the third shown (x 220..319), row 10 the fourth (y 60..69).
    EXPECT_EQ(at(250, 65), 0xF800);
    EXPECT_EQ(at(150, 65), 0);       // no background
    EXPECT_EQ(at(50, 35), 0x001F);   // the corner header cell
    EXPECT_EQ(at(220, 60), 0x07E0);  // the cell's border in the grid's border colour
    // The border's far corner lies one pixel beyond the cell, at 220 + 100 and 60 + 10.
    EXPECT_EQ(at(320, 70), 0x07E0);
    EXPECT_EQ(at(250, 75), 0);  // nothing below the last row
    WINDOW_unset();
    WINDOW_destroy(window);
}

}  // namespace
