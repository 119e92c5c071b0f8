/*
 * Fills, styles, lays out and draws the cell grids of FETYPE_DG elements. Cells are stored by
 * column, and each holds its own text, alignment, colours and border; the setters write single
 * cells, rows, columns or the whole grid, and the style functions fill them from the element's
 * settings. FEELEM_LayoutGrid turns the wanted column widths into shown widths and counts the
 * columns and rows that fit. Drawing runs that layout first, while the mouse lookup relies on the
 * last one. Other element types and cell numbers outside the grid are ignored.
 */
#include "game/frontend/fegrid.h"

#include <algorithm>
#include <cstdio>

#include "game/frontend/fedraw.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/feslots.h"
#include "game/frontend/fetext.h"
#include "tolm/pc/palette.h"
#include "tolm/pc/textpc.h"

namespace {

// The background alpha FEELEM_ApplyGridStyle gives to filled cells; the background resets use the
// element's own alpha instead.
constexpr uint16_t kSolid = 256;
// Pixels added to the widest text of a column: 40 gives a width of 49.
constexpr int32_t kAutoSizeMargin = 9;

FeDataGrid* grid_of(const FeElement* e) { return e != nullptr && e->type == FETYPE_DG ? e->grid : nullptr; }

// These clamps keep walks inside the arrays whatever the stored counts say, and keep headers <=
// first <= count. With 10 columns and 2 header columns, a firstColumn of 0 reads as 2, and one of
// 50 reads as 10, which leaves no data column to show.
int32_t columns(const FeDataGrid* g) { return std::clamp<int32_t>(g->columnCount, 0, FE_GRIDCOLUMNS); }
int32_t rows(const FeDataGrid* g) { return std::clamp<int32_t>(g->rowCount, 0, FE_GRIDROWS); }
int32_t header_columns(const FeDataGrid* g) { return std::clamp<int32_t>(g->headerColumns, 0, columns(g)); }
int32_t header_rows(const FeDataGrid* g) { return std::clamp<int32_t>(g->headerRows, 0, rows(g)); }
int32_t first_column(const FeDataGrid* g) {
    return std::clamp<int32_t>(g->firstColumn, header_columns(g), columns(g));
}
int32_t first_row(const FeDataGrid* g) { return std::clamp<int32_t>(g->firstRow, header_rows(g), rows(g)); }

FeGridColumn* column_of(const FeDataGrid* g, int32_t c) {
    return c >= 0 && c < columns(g) ? g->columns[c] : nullptr;
}

FeGridCell* cell_of(const FeElement* e, int32_t r, int32_t c) {
    const FeDataGrid* g = grid_of(e);
    if (g == nullptr || r < 0 || r >= rows(g)) return nullptr;
    const FeGridColumn* col = column_of(g, c);
    return col != nullptr ? col->cells[r] : nullptr;
}

// Either direction is enough: a cell in a header column is a header cell in every row.
bool header_cell(const FeDataGrid* g, int32_t r, int32_t c) {
    return r < g->headerRows || c < g->headerColumns;
}

// Display order: the header columns (rows), then the data columns (rows) from the first shown.
int32_t display_column(const FeDataGrid* g, int32_t i) {
    // With 2 header columns and 5 as the first shown, places 0, 1, 2, 3 give columns 0, 1, 5, 6.
    // The result can pass the last column, so callers look it up through column_of and stop at
    // null.
    return i < header_columns(g) ? i : first_column(g) + i - header_columns(g);
}
// Can pass the last row too; for_each_shown checks for that.
int32_t display_row(const FeDataGrid* g, int32_t i) {
    return i < header_rows(g) ? i : first_row(g) + i - header_rows(g);
}

template <typename Visit>
void for_each_cell(FeElement* e, Visit visit) {
    FeDataGrid* g = grid_of(e);
    if (g == nullptr) return;
    // Column pointers are followed without a test, so each column below the count must exist.
    for (int32_t c = 0; c < columns(g); ++c)
        for (int32_t r = 0; r < rows(g); ++r) visit(g->columns[c]->cells[r], r, c);
}

template <typename Set>
void in_row(FeElement* e, int32_t row, Set set) {
    // Filters a walk over the whole grid, so a row that does not exist changes nothing. Cells
    // scrolled out of view are included.
    for_each_cell(e, [&](FeGridCell* cell, int32_t r, int32_t) {
        if (r == row) set(cell);
    });
}

template <typename Set>
void in_column(FeElement* e, int32_t column, Set set) {
    for_each_cell(e, [&](FeGridCell* cell, int32_t, int32_t c) {
        if (c == column) set(cell);
    });
}

// The shown cells with their places: visit(cell, row, column, x, y, width).
template <typename Visit>
void for_each_shown(FeElement* e, Visit visit) {
    // Needs the shown counts and widths left by FEELEM_LayoutGrid. Places add up from the
    // element's corner: at x 100 with shown widths 40 and 60, the columns start at 100 and 140.
    FeDataGrid* g = grid_of(e);
    if (g == nullptr) return;
    int32_t x = e->x;
    for (int32_t i = 0; i < g->shownColumns; ++i) {
        const int32_t c = display_column(g, i);
        const FeGridColumn* col = column_of(g, c);
        if (col == nullptr) break;
        int32_t y = e->y;
        for (int32_t j = 0; j < g->shownRows; ++j) {
            const int32_t r = display_row(g, j);
            // Guards against a shown-row count left from before the grid lost rows.
            if (r >= rows(g)) break;
            visit(col->cells[r], r, c, x, y, col->shownWidth);
            y += e->rowHeight;
        }
        x += col->shownWidth;
    }
}

void set_background(FeGridCell* cell, uint32_t argb, int32_t alpha) {
    if (cell == nullptr) return;
    cell->background = argb;
    cell->backgroundAlpha = static_cast<uint16_t>(alpha);
}

void set_text_colour(FeGridCell* cell, uint32_t text, uint32_t shadow) {
    if (cell == nullptr) return;
    cell->textColour = text;
    cell->shadowColour = shadow;
}

void set_align(FeGridCell* cell, int32_t align) {
    if (cell != nullptr) cell->align = static_cast<uint8_t>(align);
}

void reset_background(const FeElement* e, FeGridCell* cell, int32_t r, int32_t c) {
    const FeDataGrid* g = grid_of(e);
    if (g == nullptr || cell == nullptr) return;
    // Headers win over the banding, but only if header fill is on; otherwise they are banded like
    // other rows. Parity follows the grid's row number, not the place on screen, so bands travel
    // with their rows when scrolling, and under one header row the first data row is odd.
    if (header_cell(g, r, c) && e->headerFill != 0) {
        set_background(cell, e->headerColour, e->alpha);
    } else if (r % 2 == 0 && e->evenRowFill != 0) {
        set_background(cell, e->evenRowColour, e->alpha);
    } else if (r % 2 == 1 && e->oddRowFill != 0) {
        set_background(cell, e->oddRowColour, e->alpha);
    } else {
        // No fill applies: alpha 0 wipes what a screen may have set before.
        set_background(cell, 0, 0);
    }
}

void reset_text_colour(const FeElement* e, FeGridCell* cell, int32_t r, int32_t c) {
    // Must come before the header test: a cell that is not null came from this element's grid, so
    // grid_of cannot be null below.
    if (cell == nullptr) return;
    const bool header = header_cell(grid_of(e), r, c);
    set_text_colour(cell, header ? e->headerTextColour : e->bodyTextColour, e->shadowColour);
}

void use_font(int8_t font) {
    // A negative font number, or one without a font slot, leaves the current font in force.
    if (font < 0) return;
    if (const FeFontSlot* slot = FE_GetFontSlot(font)) FE_SetFont(slot->font);
}

// Takes columns in order while each fits what is left; false at the first that does not.
struct Taking {
    // Pixels of the grid's width not yet used by a column.
    int32_t remaining;
    int32_t taken;
    // True once a column without a fixed width was taken, header columns included.
    bool flexible;
    bool take(const FeGridColumn* col) {
        // A column that fits exactly is taken, and a refused one changes nothing. From 100 pixels,
        // widths 40, 35 and 30 take two columns and leave 25.
        if (col->shownWidth > remaining) return false;
        remaining -= col->shownWidth;
        ++taken;
        if (col->fixedWidth == 0) flexible = true;
        return true;
    }
};

// The pixels left over go one at a time, round after round, to the data columns that were
// not given a width by the screen.
void deal_out(FeDataGrid* g, int32_t first, int32_t end, int32_t remaining) {
    int32_t flexible = 0;
    for (int32_t c = first; c < end; ++c)
        if (g->columns[c]->fixedWidth == 0) ++flexible;
    // Also keeps the divisions below from dividing by zero.
    if (flexible == 0) return;
    int32_t k = 0;
    for (int32_t c = first; c < end; ++c) {
        FeGridColumn* col = g->columns[c];
        if (col->fixedWidth != 0) continue;
        // Gives the result of the rounds in one step: 11 pixels over 3 columns are 3 each, with
        // the 2 left over going to the first two, so 4, 4 and 3.
        col->shownWidth = static_cast<uint16_t>(col->shownWidth + remaining / flexible +
                                                (k < remaining % flexible ? 1 : 0));
        ++k;
    }
}

}  // namespace

// Text too long for the cell's buffer is cut, and null empties the cell. The element is not marked
// dirty here.
void FEELEM_SetCellText(FeElement* element, int32_t row, int32_t column, const char* text) {
    if (FeGridCell* cell = cell_of(element, row, column))
        std::snprintf(cell->text, sizeof cell->text, "%s", text != nullptr ? text : "");
}

void FE_SetCellText(int32_t slot, int32_t row, int32_t column, const char* text) {
    FEELEM_SetCellText(FE_GetElement(slot), row, column, text);
}

// Reports places on screen, not grid numbers: with 1 header row and row 6 as the first shown, a
// hit on the second line gives row 1 although the cell there is in row 6. A caller that wants the
// cell must allow for the scrolling.
int32_t FEELEM_CellAtMouse(FeElement* element, int32_t* row, int32_t* column) {
    // Set first so that a miss leaves both at -1; they are filled only after both directions have
    // hit. Either pointer may be null.
    if (row != nullptr) *row = -1;
    if (column != nullptr) *column = -1;
    const FeDataGrid* g = grid_of(element);
    if (g == nullptr) return 0;
    const int32_t px = FE_input.pointerX, py = FE_input.pointerY;
    if (px < element->x || py < element->y) return 0;
    int32_t edge = element->x, shownColumn = -1;
    for (int32_t i = 0; i < g->shownColumns && shownColumn < 0; ++i) {
        const FeGridColumn* col = column_of(g, display_column(g, i));
        if (col == nullptr) break;
        edge += col->shownWidth;
        // The edge itself belongs to the next column: from x 100 with a width of 40, pixel 139
        // hits place 0 and pixel 140 place 1.
        if (px < edge) shownColumn = i;
    }
    if (shownColumn < 0) return 0;
    edge = element->y;
    int32_t shownRow = -1;
    for (int32_t j = 0; j < g->shownRows && shownRow < 0; ++j) {
        edge += element->rowHeight;
        if (py < edge) shownRow = j;
    }
    if (shownRow < 0) return 0;
    if (row != nullptr) *row = shownRow;
    if (column != nullptr) *column = shownColumn;
    return 1;
}

int32_t FE_CellAtMouse(int32_t slot, int32_t* row, int32_t* column) {
    return FEELEM_CellAtMouse(FE_GetElement(slot), row, column);
}

void FEELEM_SetGridAlign(FeElement* element, int32_t align) {
    for_each_cell(element, [align](FeGridCell* cell, int32_t, int32_t) { set_align(cell, align); });
}

void FE_SetGridAlign(int32_t slot, int32_t align) { FEELEM_SetGridAlign(FE_GetElement(slot), align); }

void FEELEM_SetColumnAlign(FeElement* element, int32_t column, int32_t align) {
    in_column(element, column, [align](FeGridCell* cell) { set_align(cell, align); });
}

void FE_SetColumnAlign(int32_t slot, int32_t column, int32_t align) {
    FEELEM_SetColumnAlign(FE_GetElement(slot), column, align);
}

void FEELEM_SetCellAlign(FeElement* element, int32_t row, int32_t column, int32_t align) {
    set_align(cell_of(element, row, column), align);
}

// Covers the whole row, header columns included. The colour stays in the cells until it is set
// again, reset or restyled.
void FEELEM_SetRowBackground(FeElement* element, int32_t row, uint32_t argb, int32_t alpha) {
    in_row(element, row, [&](FeGridCell* cell) { set_background(cell, argb, alpha); });
}

void FE_SetRowBackground(int32_t slot, int32_t row, uint32_t argb, int32_t alpha) {
    FEELEM_SetRowBackground(FE_GetElement(slot), row, argb, alpha);
}

void FEELEM_SetColumnBackground(FeElement* element, int32_t column, uint32_t argb, int32_t alpha) {
    in_column(element, column, [&](FeGridCell* cell) { set_background(cell, argb, alpha); });
}

void FE_SetColumnBackground(int32_t slot, int32_t column, uint32_t argb, int32_t alpha) {
    FEELEM_SetColumnBackground(FE_GetElement(slot), column, argb, alpha);
}

void FEELEM_SetCellBackground(FeElement* element, int32_t row, int32_t column, uint32_t argb, int32_t alpha) {
    set_background(cell_of(element, row, column), argb, alpha);
}

void FE_SetCellBackground(int32_t slot, int32_t row, int32_t column, uint32_t argb, int32_t alpha) {
    FEELEM_SetCellBackground(FE_GetElement(slot), row, column, argb, alpha);
}

void FE_ResetGridBackground(int32_t slot) {
    FeElement* e = FE_GetElement(slot);
    // Returns the fills to the element's settings without touching text colours, borders or
    // layout, unlike FEELEM_ApplyGridStyle.
    for_each_cell(e, [e](FeGridCell* cell, int32_t r, int32_t c) { reset_background(e, cell, r, c); });
}

void FE_ResetCellBackground(int32_t slot, int32_t row, int32_t column) {
    FeElement* e = FE_GetElement(slot);
    reset_background(e, cell_of(e, row, column), row, column);
}

void FEELEM_SetGridTextColour(FeElement* element, uint32_t text, uint32_t shadow) {
    for_each_cell(element, [&](FeGridCell* cell, int32_t, int32_t) { set_text_colour(cell, text, shadow); });
}

void FE_SetGridTextColour(int32_t slot, uint32_t text, uint32_t shadow) {
    FEELEM_SetGridTextColour(FE_GetElement(slot), text, shadow);
}

void FEELEM_SetRowTextColour(FeElement* element, int32_t row, uint32_t text, uint32_t shadow) {
    in_row(element, row, [&](FeGridCell* cell) { set_text_colour(cell, text, shadow); });
}

void FE_SetRowTextColour(int32_t slot, int32_t row, uint32_t text, uint32_t shadow) {
    FEELEM_SetRowTextColour(FE_GetElement(slot), row, text, shadow);
}

void FEELEM_SetColumnTextColour(FeElement* element, int32_t column, uint32_t text, uint32_t shadow) {
    in_column(element, column, [&](FeGridCell* cell) { set_text_colour(cell, text, shadow); });
}

void FEELEM_SetCellTextColour(FeElement* element, int32_t row, int32_t column, uint32_t text,
                              uint32_t shadow) {
    set_text_colour(cell_of(element, row, column), text, shadow);
}

void FE_SetCellTextColour(int32_t slot, int32_t row, int32_t column, uint32_t text, uint32_t shadow) {
    FEELEM_SetCellTextColour(FE_GetElement(slot), row, column, text, shadow);
}

void FEELEM_ResetGridTextColour(FeElement* element) {
    for_each_cell(element, [element](FeGridCell* cell, int32_t r, int32_t c) {
        reset_text_colour(element, cell, r, c);
    });
}

void FE_ResetGridTextColour(int32_t slot) { FEELEM_ResetGridTextColour(FE_GetElement(slot)); }

void FEELEM_ResetCellTextColour(FeElement* element, int32_t row, int32_t column) {
    reset_text_colour(element, cell_of(element, row, column), row, column);
}

void FE_ResetCellTextColour(int32_t slot, int32_t row, int32_t column) {
    FEELEM_ResetCellTextColour(FE_GetElement(slot), row, column);
}

void FE_SetGridBorders(int32_t slot) {
    FeElement* e = FE_GetElement(slot);
    // An unbound slot gives 0 here, and the walk below then visits nothing.
    const uint8_t border = e != nullptr && (e->flags & FEFLAG_BORDERED) != 0 ? 1 : 0;
    for_each_cell(e, [border](FeGridCell* cell, int32_t, int32_t) { cell->border = border; });
}

void FEELEM_SetColumnWidth(FeElement* element, int32_t column, int32_t width) {
    const FeDataGrid* g = grid_of(element);
    FeGridColumn* col = g != nullptr ? column_of(g, column) : nullptr;
    if (col == nullptr) return;
    col->width = static_cast<uint16_t>(width);
    // Keeps the column out of FEELEM_AutoSizeColumns and deal_out. The shown width can still
    // differ, as the layout may stretch the last data column or narrow a lone one.
    col->fixedWidth = 1;
}

void FE_SetColumnWidth(int32_t slot, int32_t column, int32_t width) {
    FEELEM_SetColumnWidth(FE_GetElement(slot), column, width);
}

// Changes the wanted widths only; they show after the next layout. The font used for measuring
// stays selected afterwards.
void FEELEM_AutoSizeColumns(FeElement* element) {
    FeDataGrid* g = grid_of(element);
    if (g == nullptr) return;
    for (int32_t c = 0; c < columns(g); ++c) {
        FeGridColumn* col = g->columns[c];
        if (col->fixedWidth != 0) continue;
        int32_t widest = 0;
        for (int32_t r = 0; r < rows(g); ++r) {
            // Chosen per cell, since header and body fonts may differ within one column.
            use_font(header_cell(g, r, c) ? element->headerFont : element->bodyFont);
            widest = std::max(widest, FE_TextWidth(col->cells[r]->text));
        }
        col->width = static_cast<uint16_t>(widest + kAutoSizeMargin);
    }
}

// Overwrites backgrounds, text colours and borders in all cells, so a screen's own cell colours
// have to be set after this call.
void FEELEM_ApplyGridStyle(FeElement* element) {
    FeDataGrid* g = grid_of(element);
    if (g == nullptr) return;
    for (int32_t r = 0; r < rows(g); ++r) {
        if (r < header_rows(g) && element->headerFill != 0) {
            FEELEM_SetRowBackground(element, r, element->headerColour, kSolid);
        } else if (r % 2 == 0 && element->evenRowFill != 0) {
            FEELEM_SetRowBackground(element, r, element->evenRowColour, kSolid);
        } else if (r % 2 == 1 && element->oddRowFill != 0) {
            FEELEM_SetRowBackground(element, r, element->oddRowColour, kSolid);
        } else {
            FEELEM_SetRowBackground(element, r, 0, 0);
        }
    }
    // Runs after the rows so that header columns cover the banding.
    if (element->headerFill != 0)
        for (int32_t c = 0; c < header_columns(g); ++c)
            FEELEM_SetColumnBackground(element, c, element->headerColour, kSolid);
    FEELEM_ResetGridTextColour(element);
    const uint8_t border = (element->flags & FEFLAG_BORDERED) != 0 ? 1 : 0;
    for_each_cell(element, [border](FeGridCell* cell, int32_t, int32_t) { cell->border = border; });
    FEELEM_LayoutGrid(element);
}

void FE_ApplyGridStyle(int32_t slot) { FEELEM_ApplyGridStyle(FE_GetElement(slot)); }

namespace {
// Siblings are walked by the loop and children by recursion, so grids at any depth are styled.
void apply_styles_below(FeElement* chain) {
    for (FeElement* e = chain; e != nullptr; e = e->next) {
        if (e->type == FETYPE_DG) FEELEM_ApplyGridStyle(e);
        apply_styles_below(e->child);
    }
}
}  // namespace

void FE_ApplyAllGridStyles() { apply_styles_below(FELAYOUT_Root()); }

void FEELEM_LayoutGrid(FeElement* element) {
    FeDataGrid* g = grid_of(element);
    if (g == nullptr) return;
    const int32_t end = columns(g), headers = header_columns(g), first = first_column(g);
    // Starts again from the wanted widths because the last layout may have stretched or narrowed
    // the shown ones; otherwise the changes would pile up with each draw.
    for (int32_t c = 0; c < end; ++c) g->columns[c]->shownWidth = g->columns[c]->width;

    // In a grid 200 wide, a header of 50 and data columns of 60 each take the header and two data
    // columns and leave 30. If all are flexible, the two data columns become 75 each; if all have
    // fixed widths, the second becomes 90.
    Taking t = {element->width, 0, false};
    bool allHeaders = true;
    // A header column that does not fit ends the layout there: no data columns are shown.
    for (int32_t c = 0; c < headers && allHeaders; ++c) allHeaders = t.take(g->columns[c]);
    // The walk runs to the grid's last column, so that a grid scrolled to its end shows it.
    int32_t last = first;
    if (allHeaders)
        while (last < end && t.take(g->columns[last])) ++last;
    const int32_t data = last - first;

    if (data == 0) {
        // The next data column is narrowed to what is left, and shown.
        if (allHeaders && first < end && t.remaining > 0) {
            // With 120 pixels and a header of 50, a data column of 100 is shown 70 wide, so a wide
            // column does not leave the grid without data.
            g->columns[first]->shownWidth = static_cast<uint16_t>(t.remaining);
            ++t.taken;
        }
    } else if (!t.flexible) {
        // At least one data column was taken, so last - 1 is a data column and never a header.
        FeGridColumn* col = g->columns[last - 1];
        col->shownWidth = static_cast<uint16_t>(col->shownWidth + t.remaining);
    } else {
        deal_out(g, first, last, t.remaining);
    }
    g->shownColumns = static_cast<int8_t>(t.taken);

    // Only whole rows count: a height of 205 with rows of 20 gives 10. A row height of 0 gives one
    // row instead of a division by zero.
    int32_t shown = element->rowHeight > 0 ? element->height / element->rowHeight : 1;
    shown = std::max(shown, 1);
    // Header rows stay on top of the data rows left from the first shown one.
    shown = std::min(shown, header_rows(g) + rows(g) - first_row(g));
    // With 12 rows, 1 header row and row 9 as the first shown, the limit is 1 + 12 - 9 = 4: the
    // header and rows 9 to 11. An empty grid gets 0.
    g->shownRows = static_cast<int8_t>(shown);
}

void FE_LayoutGrid(int32_t slot) { FEELEM_LayoutGrid(FE_GetElement(slot)); }

void FEELEM_DrawGrid(FeElement* element) {
    FeDataGrid* g = grid_of(element);
    if (g == nullptr) return;
    // Laid out on each draw, so changes to widths, scrolling or size since the last one count, and
    // the walks below use fresh numbers.
    FEELEM_LayoutGrid(element);
    const int32_t height = element->rowHeight;
    // Fills, borders and texts are separate passes over the same cells, so that a neighbour's fill
    // cannot cover a border or text already drawn.
    for_each_shown(element,
                   [height](FeGridCell* cell, int32_t, int32_t, int32_t x, int32_t y, int32_t width) {
                       FE_FillArea(x, y, width, height, cell->background, cell->backgroundAlpha);
                   });
    const uint32_t border = GRAPH_pixelfromargb(element->borderColour);
    for_each_shown(element,
                   [height, border](FeGridCell* cell, int32_t, int32_t, int32_t x, int32_t y, int32_t width) {
                       // The box reaches x + width, where the next column starts, so neighbouring
                       // cells share their border line.
                       if (cell->border != 0) GRAPH_drawbox(x, y, x + width, y + height, border);
                   });
    // The frame ends one pixel inside the size, so an empty element would turn its corners round;
    // it gets no frame.
    if ((element->flags & FEFLAG_BORDERED) != 0 && element->width > 0 && element->height > 0)
        GRAPH_drawbox(element->x, element->y, element->x + element->width - 1,
                      element->y + element->height - 1, border);
    for_each_shown(element,
                   [element, g](FeGridCell* cell, int32_t r, int32_t c, int32_t x, int32_t y, int32_t width) {
                       // Font and colours are drawing state shared by all cells, so they are set
                       // before each text.
                       use_font(header_cell(g, r, c) ? element->headerFont : element->bodyFont);
                       FE_SetTextColours(cell->textColour, cell->shadowColour);
                       FE_DrawTextBlock(cell->text, x + element->textX, y + element->textY, width,
                                        element->rowHeight, cell->align, 0, 0);
                   });
}
