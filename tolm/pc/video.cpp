// Video output: decoded frames converted to RGB into the visible page at single or
// double size. No render module here hands out a DirectDraw interface, so the overlay
// is never made and every open ends on the software conversion.
#include "tolm/pc/video.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/pc/set3d.h"

uint8_t VIDEO_indextable[256];

namespace {

struct Output {
    int32_t state;
    int32_t x, y, width, height, scalemode;
    int64_t lastrepaint;  // -1 after an open
};
Output O;

// ---- Conversion tables ------------------------------------------------------------------

constexpr int32_t REDSUMS = 306, GREENSUMS = 262, BLUESUMS = 354;
constexpr int32_t GREENSHIFT = 11, REDSHIFT = 23;

struct Tables {
    int32_t depth;  // 0: not built
    uint32_t y[128], u[128], v[128];
    uint32_t red[REDSUMS], green[GREENSUMS], blue[BLUESUMS];
};
Tables T;

uint32_t field(int32_t term, int32_t shift) { return (static_cast<uint32_t>(term) & 0x1FF) << shift; }

int32_t chromaterm(float factor, int32_t sample) {
    return static_cast<int32_t>(std::lrint(factor * (static_cast<float>(sample) - 63.5f)));
}

int32_t component(int32_t sum, int32_t bias) {
    const int32_t v = 2 * sum - bias;
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// Truncated form in the upper half, rounded form in the lower.
uint32_t bothforms(int32_t c8, int32_t bits, int32_t shift) {
    const int32_t drop = 8 - bits, top = (1 << bits) - 1;
    const int32_t truncated = c8 >> drop;
    int32_t rounded = (c8 + (1 << (drop - 1))) >> drop;
    if (rounded > top) rounded = top;
    return static_cast<uint32_t>(truncated << shift) << 16 | static_cast<uint32_t>(rounded << shift);
}

void buildoutput(uint32_t* table, int32_t count, int32_t bias, int32_t depth, int32_t which) {
    // Bits and position of the component: red, green, blue.
    const int32_t bits16[3] = {5, depth == 15 ? 5 : 6, 5};
    const int32_t shift16[3] = {depth == 15 ? 10 : 11, 5, 0};
    for (int32_t s = 0; s < count; ++s) {
        const int32_t c8 = component(s, bias);
        table[s] = depth == 32 ? static_cast<uint32_t>(c8) << (16 - 8 * which)
                               : bothforms(c8, bits16[which], shift16[which]);
    }
}

void buildtables(int32_t depth) {
    for (int32_t s = 0; s < 128; ++s) {
        T.y[s] = field(89 + s, REDSHIFT) | field(67 + s, GREENSHIFT) | field(113 + s, 0);
        T.u[s] = field(chromaterm(-0.3441f, s), GREENSHIFT) | field(chromaterm(1.772f, s), 0);
        T.v[s] = field(chromaterm(1.402f, s), REDSHIFT) | field(chromaterm(-0.7141f, s), GREENSHIFT);
    }
    buildoutput(T.red, REDSUMS, 177, depth, 0);
    buildoutput(T.green, GREENSUMS, 133, depth, 1);
    buildoutput(T.blue, BLUESUMS, 225, depth, 2);
    T.depth = depth;
}

// The packed pixel (both forms at 15 and 16 bits) of one luma sample and its chroma.
uint32_t pixel(uint32_t luma, uint32_t chroma) {
    const uint32_t sum = T.y[luma & 0x7F] + chroma;
    const uint32_t r = sum >> REDSHIFT & 0x1FF, g = sum >> GREENSHIFT & 0x1FF, b = sum & 0x1FF;
    // Sums of valid samples stay inside the tables; anything else reads the last entry.
    return T.red[r < REDSUMS ? r : REDSUMS - 1] | T.green[g < GREENSUMS ? g : GREENSUMS - 1] |
           T.blue[b < BLUESUMS ? b : BLUESUMS - 1];
}

uint32_t chroma(uint32_t pair) { return T.u[pair >> 8 & 0x7F] + T.v[pair & 0x7F]; }

void store(uint8_t* at, uint32_t word) { std::memcpy(at, &word, sizeof word); }

// ---- Rows -----------------------------------------------------------------------------

uint32_t average(uint32_t a, uint32_t b) { return ((a & 0x7F7F7F7F) + (b & 0x7F7F7F7F)) >> 1 & 0x7F7F7F7F; }

// One source pair as two pixels (15/16 bits: left rounded, right truncated) or, at
// 32 bits, as two whole pixels.
uint8_t* pairsingle(uint8_t* at, uint32_t pair, bool wide) {
    const uint32_t c = chroma(pair);
    const uint32_t left = pixel(pair >> 24, c), right = pixel(pair >> 16, c);
    if (wide) {
        store(at, left);
        store(at + 4, right);
        return at + 8;
    }
    store(at, (left & 0xFFFF) | (right & 0xFFFF0000));
    return at + 4;
}

// One source pair with each pixel doubled: each entry is already the rounded and
// truncated copy side by side.
uint8_t* pairdouble(uint8_t* at, uint32_t pair) {
    const uint32_t c = chroma(pair);
    store(at, pixel(pair >> 24, c));
    store(at + 4, pixel(pair >> 16, c));
    return at + 8;
}

// Pair (Y0, Y1, U, V) with its successor as two pairs at twice the resolution.
void widen(uint32_t pair, uint32_t next, uint32_t out[2]) {
    const uint32_t mid = average(pair, pair >> 8);     // avg(Y1, Y0) in bits 16..23
    const uint32_t y1next = average(pair, next >> 8);  // avg(Y1, Y0') in bits 16..23
    const uint32_t across = average(pair, next);
    out[0] = (pair & 0xFF00FFFF) | (mid & 0x00FF0000);
    out[1] = ((pair << 8) & 0xFF000000) | (y1next & 0x00FF0000) | (across & 0x0000FFFF);
}

// A source row (n pairs, already averaged when it stands between two rows) into one
// destination row.
struct Row {
    const uint32_t* source;
    const uint32_t* second;  // averaged with source when not null
    int32_t pairs;
};

uint32_t rowpair(const Row& row, int32_t i) {
    return row.second == nullptr ? row.source[i] : average(row.source[i], row.second[i]);
}

void drawrow(uint8_t* at, const Row& row, int32_t mode, bool wide) {
    if (mode == 0) {
        for (int32_t i = 0; i < row.pairs; ++i) at = pairsingle(at, rowpair(row, i), wide);
    } else if (mode == 3) {
        uint32_t pair = rowpair(row, 0);
        for (int32_t i = 1; i < row.pairs; ++i) {
            const uint32_t next = rowpair(row, i);
            uint32_t two[2];
            widen(pair, next, two);
            at = pairsingle(at, two[0], false);
            at = pairsingle(at, two[1], false);
            pair = next;
        }
    } else {
        for (int32_t i = 0; i < row.pairs; ++i) at = pairdouble(at, rowpair(row, i));
    }
}

int32_t ceildiv(int32_t a, int32_t b) { return (a + b - 1) / b; }

}  // namespace

int32_t VIDEO_blitframe(int32_t x, int32_t y, const VIDEO_FRAME* frame, int32_t width, int32_t height,
                        int32_t mode) {
    if (mode < 0 || mode > 3) return -1;
    const WINDOW* w = WINDOW_current();
    const int32_t depth = w->bits;
    if (depth != 15 && depth != 16 && !(depth == 32 && mode == 0)) return -2;
    if (T.depth != depth) buildtables(depth);
    if (w->pixels == nullptr || frame == nullptr || width < 2 || height < 1) return 0;

    const int32_t k = mode == 0 ? 1 : 2;
    x &= ~1;
    if (reinterpret_cast<uintptr_t>(GRAPH_pixeladdress(0, 0)) & 2) x |= 1;
    const int32_t xalign = x, ytop = y;
    int32_t skippairs = 0, skiprows = 0;
    if (x < w->clipx0) {
        skippairs = ceildiv(w->clipx0 - x, 2 * k);
        x += 2 * k * skippairs;
    }
    if (y < w->clipy0) {
        skiprows = ceildiv(w->clipy0 - y, k);
        y += k * skiprows;
    }
    const int64_t yend = std::min<int64_t>(ytop + int64_t{k} * height, w->clipy1);
    const int64_t span = std::min<int64_t>(xalign + int64_t{k} * width, w->clipx1) - x;
    const int32_t pairs = static_cast<int32_t>(span / (2 * k));
    if (pairs < 2 || y >= yend) return 0;

    const int32_t rowwords = width / 2;
    const uint32_t* first = frame + static_cast<size_t>(skiprows) * rowwords + skippairs;
    const bool wide = depth == 32;
    int32_t i = 0;
    for (int64_t row = y; row < yend; row += k, ++i)
        drawrow(GRAPH_pixeladdress(x, static_cast<int32_t>(row)),
                {first + static_cast<size_t>(i) * rowwords, nullptr, pairs}, mode, wide);
    if (mode < 2) return 0;

    if ((yend - y) * span > 153600) {
        WINDOW_refresh();
        if (WINDOW_current()->pixels == nullptr) return 0;
    }
    i = 0;
    for (int64_t row = y + 1; row < yend - 1; row += 2, ++i) {
        const uint32_t* source = first + static_cast<size_t>(i) * rowwords;
        drawrow(GRAPH_pixeladdress(x, static_cast<int32_t>(row)), {source, source + rowwords, pairs}, mode,
                false);
    }
    return 0;
}

void VIDEO_closeoverlay() {
    // No overlay or primary surface is ever held; nothing to release.
}

void VIDEO_openoverlay(int32_t x, int32_t y, int32_t width, int32_t height, int32_t scalemode,
                       int32_t softwareonly) {
    (void)softwareonly;  // the overlay is never available, asked for or not
    VIDEO_closeoverlay();
    O.x = x;
    O.y = y;
    O.width = width;
    O.height = height;
    O.scalemode = scalemode;
    O.lastrepaint = -1;
    O.state = VIDEO_STATE_SOFTWARE;
}

void VIDEO_showframe(const VIDEO_FRAME* frame) {
    if (O.state != VIDEO_STATE_SOFTWARE) return;  // nothing opened
    WINDOW_display();
    VIDEO_blitframe(O.x, O.y, frame, O.width, O.height, O.scalemode);
    WINDOW_unset();
}

int32_t VIDEO_overlaystate() { return O.state; }

void VIDEO_setindextable(const uint8_t* table) {
    std::memcpy(VIDEO_indextable, table, sizeof VIDEO_indextable);
}

int32_t VIDEO_selectbackpage() { return VEXHAL_procs.window != nullptr ? VEXHAL_procs.window(2) : 0; }
int32_t VIDEO_selecthiddenpage() { return VIDEO_selectbackpage(); }

void movevideowindow() { SYS_ABORT("movevideowindow - STUBBED.  REQUIRES LIBRARY WORK.\n"); }
