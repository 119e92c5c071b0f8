// The inverse colour table, and the linear-map tables of the filtered quad.
//
// The inverse colour table: an incremental fill over 32 x 32 x 32 cells. Each usable
// entry in index order claims the cells it is strictly nearer to than every earlier
// entry (so ties keep the lower index), scanning each blue line outwards from the
// entry's own blue; the squared distances to the cell centres are carried from cell to
// cell by differences.
#include "tolm/pc/bldtbl.h"

#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/pc/palette.h"

namespace {

struct Fill {
    uint8_t* table;
    uint32_t* work;
    int32_t red, green, blue;
    uint8_t index;
};

int32_t offset(int32_t cell, int32_t value) { return cell * 8 + 4 - value; }

// Difference of the squared distance when stepping one cell up or down from `cell`.
int32_t stepup(int32_t cell, int32_t value) { return 16 * offset(cell, value) + 64; }
int32_t stepdown(int32_t cell, int32_t value) { return -16 * offset(cell, value) + 64; }

// One direction of a blue line: the search goes on until it meets the entry's cells and
// stops when it leaves them.
void bluerun(Fill& f, int32_t base, int32_t z, int32_t dist, int32_t dir) {
    bool detected = false;
    int32_t step = dir > 0 ? stepup(z, f.blue) : stepdown(z, f.blue);
    for (; z >= 0 && z < 32; z += dir) {
        int32_t cell = base | z;
        if (static_cast<uint32_t>(dist) < f.work[cell]) {
            f.work[cell] = static_cast<uint32_t>(dist);
            f.table[cell] = f.index;
            detected = true;
        } else if (detected) {
            break;
        }
        dist += step;
        step += 128;
    }
}

void blueline(Fill& f, int32_t x, int32_t y, int32_t dist) {
    int32_t z = f.blue >> 3;
    int32_t base = x << 10 | y << 5;
    int32_t at = dist + offset(z, f.blue) * offset(z, f.blue);
    bluerun(f, base, z, at, 1);
    if (z > 0) bluerun(f, base, z - 1, at + stepdown(z, f.blue), -1);
}

// Every line of every slice is visited: the cells an entry takes on one line are
// consecutive (its region is convex), but across lines they need not be, so only the
// scan along a line may stop early.
void slices(Fill& f) {
    int32_t dred = offset(0, f.red) * offset(0, f.red), stepred = stepup(0, f.red);
    for (int32_t x = 0; x < 32; ++x) {
        int32_t dist = dred + offset(0, f.green) * offset(0, f.green), stepgreen = stepup(0, f.green);
        for (int32_t y = 0; y < 32; ++y) {
            blueline(f, x, y, dist);
            dist += stepgreen;
            stepgreen += 128;
        }
        dred += stepred;
        stepred += 128;
    }
}

}  // namespace

void PALETTE_buildinverse(uint8_t* table, uint32_t* work, const uint32_t* argb) {
    for (int32_t i = 0; i < PALETTE_INVERSESIZE; ++i) {
        work[i] = 0xFFFFFFFFu;
        table[i] = 0;
    }
    for (int32_t i = 0; i < 256; ++i) {
        if (!PALETTE_usable[i]) continue;
        Fill f{table,
               work,
               static_cast<int32_t>(argb[i] >> 16 & 0xFF),
               static_cast<int32_t>(argb[i] >> 8 & 0xFF),
               static_cast<int32_t>(argb[i] & 0xFF),
               static_cast<uint8_t>(i)};
        slices(f);
    }
}

// ---- Linear-map tables ----------------------------------------------------------------------

int32_t LINMAP_refused;

namespace {

// The rows of [y, y + rows) inside the clip rectangle; the value advanced over the rows
// clipped at the top. false when none is left, or (reported) when they do not fit the
// tables.
bool cliprows(int32_t* y, int32_t* rows, int64_t* value, int64_t step, const char* report) {
    const WINDOW* w = WINDOW_current();
    if (*rows <= 0 || *y >= w->clipy1 || int64_t{*y} + *rows <= w->clipy0) return false;
    if (*y < w->clipy0) {
        *value += step * (w->clipy0 - *y);
        *rows -= w->clipy0 - *y;
        *y = w->clipy0;
    }
    if (int64_t{*y} + *rows > w->clipy1) *rows = w->clipy1 - *y;
    if (*rows > LINMAP_ROWS || int64_t{*y} + *rows > LINMAP_ROWS) {
        SYS_ABORT(report, *rows);
        LINMAP_refused = 1;
        return false;
    }
    return true;
}

constexpr const char* MINREPORT = "buildtablemin (linearmapf) - exceeded 1200 max height (%d)\n";
constexpr const char* FIXEDREPORT = "buildfixedtablemin (linearmapf) - exceeded 1200 max height (%d)\n";

int32_t wholetable(int32_t* table, int32_t y, int32_t rows, int32_t x0, int32_t x1, bool min) {
    if (rows <= 0) return 0;
    const int64_t step = static_cast<int32_t>((static_cast<int64_t>(x1 - x0) * 65536) / rows);
    int64_t value = static_cast<int64_t>(x0) * 65536;
    if (min ? step < 0 : step > 0) value += step;
    if (!cliprows(&y, &rows, &value, step, MINREPORT)) return 0;
    for (int32_t i = 0; i < rows; ++i, value += step) table[y + i] = static_cast<int32_t>(value >> 16);
    return static_cast<int32_t>(step);
}

int32_t fixedtable(int32_t* table, int32_t y, int32_t rows, int32_t start, int32_t end, bool addstep,
                   const char* report) {
    if (rows <= 0) return 0;
    const int64_t step = (static_cast<int64_t>(end) - start) / rows;
    int64_t value = start;
    if (addstep) value += step;
    if (!cliprows(&y, &rows, &value, step, report)) return 0;
    for (int32_t i = 0; i < rows; ++i, value += step) table[y + i] = static_cast<int32_t>(value);
    return static_cast<int32_t>(step);
}

}  // namespace

int32_t buildtablemin(int32_t* table, int32_t y, int32_t rows, int32_t x0, int32_t x1) {
    return wholetable(table, y, rows, x0, x1, true);
}

int32_t buildtablemax(int32_t* table, int32_t y, int32_t rows, int32_t x0, int32_t x1) {
    return wholetable(table, y, rows, x0, x1, false);
}

int32_t buildfixedtablemin(int32_t* table, int32_t y, int32_t rows, int32_t start, int32_t end,
                           int32_t sign) {
    return fixedtable(table, y, rows, start, end, sign < 0, FIXEDREPORT);
}

int32_t buildfixedtablemax(int32_t* table, int32_t y, int32_t rows, int32_t start, int32_t end,
                           int32_t sign) {
    return fixedtable(table, y, rows, start, end, sign > 0, MINREPORT);
}
