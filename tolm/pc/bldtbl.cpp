// The inverse colour table: an incremental fill over 32 x 32 x 32 cells. Each usable
// entry in index order claims the cells it is strictly nearer to than every earlier
// entry (so ties keep the lower index), scanning each blue line outwards from the
// entry's own blue; the squared distances to the cell centres are carried from cell to
// cell by differences.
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
        Fill f{table, work, static_cast<int32_t>(argb[i] >> 16 & 0xFF),
               static_cast<int32_t>(argb[i] >> 8 & 0xFF), static_cast<int32_t>(argb[i] & 0xFF),
               static_cast<uint8_t>(i)};
        slices(f);
    }
}
