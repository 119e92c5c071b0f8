// Text into the current window through one global text state, the glyph copiers, and
// the rectangle fills and box outlines.
#include "tolm/pc/textpc.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/depthconv.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/cpu.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/palette.h"
#include "tolm/pc/pixel.h"
#include "tolm/pc/set3d.h"

namespace {

// The copiers' work block: the shade colours, then for windows of 8 bits or less each
// shade's row of palette indices over every palette colour.
struct TEXT_WORK {
    // Entry 0 is filled like the rest but not drawn with, since both 4-bit copiers skip shade 0.
    uint32_t colours[16];
    // The entry for a shade over a window pixel is at shade * 256 + pixel, so shade 3 over palette
    // index 7 is entry 775.
    uint8_t table[16 * 256];
};
static_assert(sizeof(TEXT_WORK) == 4160);

// Differs from the modes 0, 1 and 2, so alreadybuilt cannot match after a font change or a
// shutdown.
constexpr int32_t NOCOLOURS = -1;  // no pair built since the last font

struct TEXT_STATE {
    // The pen is kept without the font's origin; TEXT_draw adds the origin on entry and takes it
    // off again at the end.
    int32_t penx, peny;
    int32_t xorigin, yorigin;
    int32_t sheetbits;
    int32_t antialias;
    int32_t ascent, descent, lineheight, lineheight0;
    // fortext1 also writes foreground as it stands, so it must already be a pixel value of the
    // window when a 1-bit font is drawn.
    uint32_t foreground, background;  // the pair last built
    int32_t colourmode;               // 0 pixel ramp, 1 ARGB ramp, 2 two ramps
    uint32_t foregroundargb;          // what the anti-aliased colours ramp up to
    // fortext4 writes these values directly. The anti-aliased copier reads work->colours instead,
    // which is a copy of these or a separate ramp, depending on shadesgiven.
    uint32_t shades[16];
    int32_t count, sheetrow, version;
    const uint8_t* image;
    const uint8_t* glyphs;
    const uint8_t* sheet;
    TEXT_WORK* work;
    // False while table may not match work->colours; blendinside then builds it before its first
    // lookup.
    bool tablebuilt;
    TEXT_COPIER copier;
    // Optional calls around one TEXT_draw; TEXT_extentn borrows begin to reset its box.
    void (*begin)();
    void (*end)();
    FONT_READER reader;
    TEXT_OFFSETHOOK offsethook;
    int32_t kerncount;
    const FONT_KERN* kerning;
    // Nonzero when shades holds ARGB colours to be copied into the work block; zero when the work
    // block gets a ramp up to foregroundargb.
    int32_t shadesgiven;
    // The span routines have no colour parameter, so GRAPH_fillrect leaves the colour here for
    // them.
    uint32_t fillcolour;
    int32_t tabcount;
    const int32_t* tabs;
};

TEXT_STATE state;
// Kept outside the state because TEXT_shutdown clears that, and the exit handler must not be
// registered a second time.
bool registered;

// Reads low byte first and one byte at a time, so p needs no alignment. The bytes 10 27 00 00
// (hex) give 10000.
uint32_t get32(const uint8_t* p) {
    return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Allocates the block on first use and returns null if that fails. A new block has no valid table,
// hence the cleared flag.
TEXT_WORK* needwork() {
    if (state.work == nullptr) {
        state.work = static_cast<TEXT_WORK*>(MEM_alloc("fontdraw", sizeof(TEXT_WORK), MEM_defaultflags));
        if (state.work != nullptr) std::memset(state.work, 0, sizeof(TEXT_WORK));
        state.tablebuilt = false;
    }
    return state.work;
}

// The work block must exist; both callers reach this only after checking that it does.
void buildtable() {
    FONT_filltable(state.work->table, state.work->colours);
    state.tablebuilt = true;
}

// The copier colours changed: the translation table follows them on indexed windows.
void colourschanged() {
    // The flag is cleared first because the table is rebuilt here just for an indexed current
    // window. If a 16-bit window is current now and an 8-bit one later, blendinside does the
    // build.
    state.tablebuilt = false;
    const int32_t bits = WINDOW_current()->bits;
    if (bits >= 1 && bits <= 8) buildtable();
}

void rebuildcolours() {
    TEXT_WORK* work = needwork();
    // Without a work block the shades stay usable for fortext4, while fortext4a draws nothing.
    if (work == nullptr) return;
    if (state.shadesgiven) {
        std::memcpy(work->colours, state.shades, sizeof work->colours);
    } else {
        // The ramp is premultiplied: alpha and colour channels rise together, and the top byte of
        // f is ignored. With f = 0x00FF8000 and i = 5, alpha is 85, red 85 and green 128 * 5 / 15
        // = 42, giving 0x55552A00.
        const uint32_t f = state.foregroundargb;
        for (uint32_t i = 0; i < 16; ++i) {
            uint32_t c = (i * 255 / 15) << 24;
            for (int shift = 0; shift < 24; shift += 8) c |= ((f >> shift & 0xFF) * i / 15) << shift;
            work->colours[i] = c;
        }
    }
    colourschanged();
}

// a·(den − num)/den + b·num/den per channel, rounded to nearest.
uint32_t mix(uint32_t a, uint32_t b, uint32_t num, uint32_t den) {
    // All four bytes are mixed alike, alpha included, and den / 2 does the rounding. A channel
    // going from 255 to 0 with num = 1, den = 4 gives (765 + 2) / 4 = 191.
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t v = ((a >> shift & 0xFF) * (den - num) + (b >> shift & 0xFF) * num + den / 2) / den;
        out |= std::min(v, 255u) << shift;
    }
    return out;
}

// Whether (mode, pair) is what was built last; records it as built otherwise.
bool alreadybuilt(int32_t mode, uint32_t foreground, uint32_t background) {
    if (state.colourmode == mode && state.foreground == foreground && state.background == background)
        return true;
    // The pair is recorded before anything is built, so a caller that gets false must go on and
    // build it.
    state.colourmode = mode;
    state.foreground = foreground;
    state.background = background;
    return false;
}

// ---- Clipping a glyph --------------------------------------------------------------------

// The part of a glyph rectangle inside the clip rectangle (and the window, when it has
// pixels): destination corners and how many cell columns and rows are skipped.
struct Visible {
    int32_t x0, y0, x1, y1;
    int32_t skipx, skipy;
};

// Returns false and leaves v alone when nothing is visible. The sums are 64-bit so that x + width
// cannot wrap near the end of the int32 range. A cell 8 wide at x = -3 with the clip starting at 0
// gives x0 = 0, x1 = 5 and skipx = 3.
bool clipglyph(const WINDOW* w, int32_t x, int32_t y, int32_t width, int32_t height, Visible* v) {
    int64_t cx0 = w->clipx0, cy0 = w->clipy0, cx1 = w->clipx1, cy1 = w->clipy1;
    // A window without pixels is limited by its clip rectangle alone.
    if (w->pixels != nullptr) {
        cx0 = std::max<int64_t>(cx0, 0);
        cy0 = std::max<int64_t>(cy0, 0);
        cx1 = std::min<int64_t>(cx1, w->width);
        cy1 = std::min<int64_t>(cy1, w->height);
    }
    const int64_t x0 = std::max<int64_t>(x, cx0), y0 = std::max<int64_t>(y, cy0);
    const int64_t x1 = std::min<int64_t>(int64_t{x} + width, cx1),
                  y1 = std::min<int64_t>(int64_t{y} + height, cy1);
    if (x0 >= x1 || y0 >= y1) return false;
    *v = {static_cast<int32_t>(x0), static_cast<int32_t>(y0),     static_cast<int32_t>(x1),
          static_cast<int32_t>(y1), static_cast<int32_t>(x0 - x), static_cast<int32_t>(y0 - y)};
    return true;
}

// True if the whole rectangle lies within both the clip rectangle and the window. blendinside does
// no clipping of its own and depends on this test.
bool inside(const WINDOW* w, int32_t x, int32_t y, int32_t width, int32_t height) {
    return x >= w->clipx0 && y >= w->clipy0 && int64_t{x} + width <= w->clipx1 &&
           int64_t{y} + height <= w->clipy1 && x >= 0 && y >= 0 && int64_t{x} + width <= w->width &&
           int64_t{y} + height <= w->height;
}

// Shade of sheet pixel u in a row of a 4-bit sheet (left pixel in the high nibble).
inline uint32_t shadeat(const uint8_t* row, int32_t u) {
    // Two pixels share a byte: u = 4 is the high nibble of byte 2, u = 5 its low nibble.
    const uint8_t b = row[u >> 1];
    return u & 1 ? b & 0x0Fu : b >> 4u;
}

// ---- 1-bit writers -------------------------------------------------------------------------

using PIXELWRITER = void (*)(uint8_t* p, uint32_t value);
void write8(uint8_t* p, uint32_t v) { *p = static_cast<uint8_t>(v); }
void write16(uint8_t* p, uint32_t v) { PIXEL_store16(p, v); }
// The window's own 24-bit order, as every other drawing routine writes it.
void write24(uint8_t* p, uint32_t v) {
    // Low byte first, and byte by byte, so that the neighbouring pixel's first byte is not
    // touched.
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
}
void write32(uint8_t* p, uint32_t v) { PIXEL_store32(p, v); }

// Null means the depth has no writer, which fortext1 turns into an abort. 15 and 16 bits share one
// because both store two bytes.
PIXELWRITER writerfor(int32_t bits) {
    switch (bits) {
    case 8: return write8;
    case 15:
    case 16: return write16;
    case 24: return write24;
    case 32: return write32;
    default: return nullptr;
    }
}

// ---- Measuring -------------------------------------------------------------------------------

struct Box {
    int32_t x0, y0, x1, y1;
};
Box box;

// The box starts as the point (0, 0), not as empty, so the minimum and maximum in measure always
// keep the pen's origin inside.
void startbox() { box = {0, 0, 0, 0}; }

// Takes the place of a copier while TEXT_extentn runs TEXT_draw. It counts the whole cell, blank
// pixels included, and applies no clipping.
void measure(int32_t x, int32_t y, const uint8_t*, int32_t, int32_t, int32_t width, int32_t height, int32_t) {
    box.x0 = std::min(box.x0, x);
    box.y0 = std::min(box.y0, y);
    box.x1 = std::max(box.x1, x + width);
    box.y1 = std::max(box.y1, y + height);
}

// No font: nothing to draw, no line height.
void forgetfont() {
    // The null image makes TEXT_draw and TEXT_extentn stop before they call the reader or the
    // copier, both of which are null from here on.
    state.image = state.glyphs = state.sheet = nullptr;
    state.count = state.sheetbits = state.sheetrow = 0;
    state.xorigin = state.yorigin = state.ascent = state.descent = 0;
    state.lineheight = state.lineheight0 = 0;
    state.reader = nullptr;
    state.copier = nullptr;
}

// Has to run again after the image, the sheet depth or the anti-alias switch changes. A 1-bit
// sheet has no shades, so the switch does not affect it.
void choosecopier() {
    if (state.image == nullptr)
        state.copier = nullptr;
    else if (state.sheetbits == 1)
        state.copier = fortext1;
    else
        state.copier = state.antialias ? fortext4a : fortext4;
}

}  // namespace

// ---- State -----------------------------------------------------------------------------------

void TEXT_init() {
    // Shutting down first frees the work block of an earlier TEXT_init, so calling it repeatedly
    // does not leak.
    TEXT_shutdown();
    if (!registered) SYS_atexit(TEXT_shutdown);
    registered = true;
}

void TEXT_shutdown() {
    if (state.work != nullptr) MEM_free(state.work);
    state = {};
    // Zero would be a real mode here: with the cleared pair, TEXT_setcolours16(0, 0) would count
    // as already built and do nothing.
    state.colourmode = NOCOLOURS;
}

void TEXT_setfont(const void* image) {
    const auto* base = static_cast<const uint8_t*>(image);
    FONT_IMAGEINFO info;
    // Kerning and the colour record are dropped even if the new image turns out to be bad.
    state.kerning = nullptr;
    state.kerncount = 0;
    state.colourmode = NOCOLOURS;
    state.shadesgiven = 0;
    // The size is read from bytes 4 to 7 before the check, so a non-null image must have at least
    // its first eight bytes readable.
    if (base == nullptr || !FONT_checkimage(base, get32(base + 4), &info)) {
        forgetfont();
        return;
    }
    // The image is not copied; it must stay in place for as long as the font is current.
    state.image = base;
    // The four metrics are signed bytes: 0xFE is -2.
    state.xorigin = static_cast<int8_t>(base[16]);
    state.yorigin = static_cast<int8_t>(base[17]);
    state.ascent = static_cast<int8_t>(base[18]);
    state.descent = static_cast<int8_t>(base[19]);
    state.lineheight = state.lineheight0 = state.ascent + state.descent;
    state.count = info.count;
    state.glyphs = info.glyphs;
    // The sheet's pixel rows begin straight after its SHAPE header.
    state.sheet = info.sheetheader + sizeof(SHAPE);
    state.sheetbits = info.sheetbits;
    state.sheetrow = info.sheetrow;
    state.version = 100;
    // Decides which reader TEXT_draw uses to step through strings. The first glyph record is
    // looked at only if there is one, as a font with no glyphs has nothing to read.
    const bool narrow = (info.flags >> 16 & 3) != 2 && info.count < 256 &&
                        (info.count == 0 || FONT_readglyph(info.glyphs).code < 256);
    state.reader = narrow ? FONT_read8 : FONT_readmapped;
    // Comes last because it picks the copier from the image and sheet depth set above. It also
    // turns anti-aliasing on for each good font, so a caller who wants plain text must switch it
    // off after setting the font. The ramp it builds uses the last foregroundargb.
    TEXT_setantialias(1);
}

void TEXT_setantialias(int32_t on) {
    // Any nonzero value means on, and TEXT_getantialias returns it unchanged.
    state.antialias = on;
    rebuildcolours();
    choosecopier();
}

int32_t TEXT_getantialias() { return state.antialias; }
// Zero while no font is current.
int32_t TEXT_lineheight() { return state.ascent + state.descent; }

void TEXT_setpos(int32_t x, int32_t y) {
    state.penx = x;
    state.peny = y;
}

void TEXT_getpos(int32_t* x, int32_t* y) {
    if (x != nullptr) *x = state.penx;
    if (y != nullptr) *y = state.peny;
}

// ---- Colours ---------------------------------------------------------------------------------

void TEXT_setcolours(uint32_t foreground, uint32_t background) {
    if (alreadybuilt(1, foreground, background)) return;
    // Kept apart from the shades so that a later TEXT_setfont, which drops the shades, can still
    // build a ramp to this colour.
    state.foregroundargb = foreground;
    // Shade 1 is the background, and 14 and 15 stay 0.
    uint32_t s[16] = {0, background};
    // Shades 2 to 4 fade the background out to nothing. A background of 0xFF000000 gives shade 2
    // the value 0xBF000000.
    for (uint32_t k = 1; k <= 3; ++k) s[1 + k] = mix(background, 0, k, 4);
    // Shades 5 to 8 rise from nothing towards the foreground, which is reached at shade 9. A white
    // opaque foreground gives shade 5 the value 0x33333333.
    for (uint32_t k = 1; k <= 4; ++k) s[4 + k] = mix(0, foreground, k, 5);
    s[9] = foreground;
    // Shades 10 to 13 go from the foreground back towards the background without reaching it.
    for (uint32_t k = 1; k <= 4; ++k) s[9 + k] = mix(foreground, background, k, 5);
    TEXT_setshades(s);
}

void TEXT_setcolours16(uint32_t foreground, uint32_t background) {
    if (alreadybuilt(0, foreground, background)) return;
    // Mixing is done per channel in ARGB, as packed pixel values cannot be averaged directly; each
    // step is then converted back to a pixel value.
    const uint32_t f = GRAPH_argbfrompixel(foreground), b = GRAPH_argbfrompixel(background);
    state.foregroundargb = f;
    for (uint32_t i = 0; i < 16; ++i) {
        uint32_t c = (16 * i) << 24;
        for (int shift = 0; shift < 24; shift += 8)
            c |= (((b >> shift & 0xFF) * (15 - i) + (f >> shift & 0xFF) * i) / 15) << shift;
        state.shades[i] = GRAPH_pixelfromargb(c);
    }
    // The shades are pixel values here, not ARGB, so they must not be copied to the work block.
    // rebuildcolours makes its own ramp to f for the anti-aliased copier.
    state.shadesgiven = 0;
    rebuildcolours();
}

void TEXT_setramps(uint32_t first, uint32_t second) {
    if (alreadybuilt(2, first, second)) return;
    state.foregroundargb = second;
    uint32_t s[16];
    // Shade 0 is 0 and shade 7 is seven eighths of the first colour; a 255 channel is 128 at shade
    // 4.
    for (uint32_t k = 0; k < 8; ++k) s[k] = mix(0, first, k, 8);
    // Dividing by 7 makes both ends exact: shade 8 is the first colour and shade 15 the second.
    for (uint32_t k = 0; k < 8; ++k) s[8 + k] = mix(first, second, k, 7);
    TEXT_setshades(s);
}

void TEXT_setshades(const uint32_t* shades) {
    // Always copies 16 values, so the caller's array must hold that many.
    std::memcpy(state.shades, shades, sizeof state.shades);
    state.shadesgiven = 1;
    rebuildcolours();
}

void TEXT_setkerning(const FONT_KERN* table, int32_t bytes) {
    // Under 8 bytes there is no complete record and kerning is off. A trailing part record is
    // ignored: 20 bytes give 2 records.
    state.kerning = bytes >= 8 ? table : nullptr;
    state.kerncount = state.kerning != nullptr ? bytes / 8 : 0;
}

void TEXT_settabs(int32_t count, const int32_t* table) {
    // A count of zero or less removes the stops, and a tab then advances like a space.
    state.tabs = count > 0 ? table : nullptr;
    state.tabcount = state.tabs != nullptr ? count : 0;
}

void TEXT_setoffsethook(TEXT_OFFSETHOOK hook) { state.offsethook = hook; }

// ---- Drawing ---------------------------------------------------------------------------------

const uint8_t* TEXT_findglyph(uint32_t character) {
    if (state.glyphs == nullptr) return nullptr;
    return FONT_findglyph(state.glyphs, state.count, character);
}

int32_t TEXT_kerning(uint32_t first, uint32_t second) {
    // A linear search in which the first matching pair wins; an unlisted pair adjusts by 0.
    for (int32_t i = 0; i < state.kerncount; ++i)
        if (state.kerning[i].first == first && state.kerning[i].second == second)
            return state.kerning[i].adjust;
    return 0;
}

void TEXT_draw(const char* string) {
    if (string == nullptr || state.image == nullptr || state.copier == nullptr) return;
    if (state.begin != nullptr) state.begin();
    int32_t px = state.penx + state.xorigin, py = state.peny + state.yorigin;
    const int32_t linestart = state.penx;
    const uint8_t* space = TEXT_findglyph(32);
    // A font without a space glyph gives spaces no width.
    const int32_t spaceadvance = space != nullptr ? FONT_readglyph(space).advance : 0;
    const auto* p = reinterpret_cast<const uint8_t*>(string);
    uint32_t previous = 0;
    for (int32_t index = 0;; ++index) {
        // The reader moves p past one character, which may take more than one byte, so index
        // counts characters and not bytes.
        const uint32_t c = state.reader(&p);
        if (c == 0) break;
        if (c > 32) {
            // A character with no glyph draws nothing and does not move the pen, but it still
            // becomes the previous one for kerning.
            if (const uint8_t* record = TEXT_findglyph(c)) {
                const FONT_GLYPH g = FONT_readglyph(record);
                // Kerning moves the pen itself, so it shifts the rest of the line as well, whereas
                // the hook's dx and dy move this glyph alone.
                if (state.kerning != nullptr) px += TEXT_kerning(previous, c);
                int32_t dx = 0, dy = 0;
                if (state.offsethook != nullptr) state.offsethook(&dx, &dy, string, index);
                state.copier(px + g.xoffset + dx, py + g.yoffset + dy, state.sheet, g.cellx, g.celly, g.width,
                             g.height, state.sheetrow);
                px += g.advance;
            }
        } else if (c == 10) {
            py += state.descent + state.ascent;
            px = linestart;
        } else if (c == 9 && state.tabcount > 0) {
            // Takes the first stop in table order that lies beyond the pen, so the table should
            // ascend. With stops 40 and 80, a pen at 40 goes to 80; past the last stop a tab does
            // not move.
            for (int32_t i = 0; i < state.tabcount; ++i)
                if (state.tabs[i] > px) {
                    px = state.tabs[i];
                    break;
                }
        } else {
            // Reached by the space, by other control codes, and by a tab when no stops are set.
            px += spaceadvance;
        }
        previous = c;
    }
    if (state.end != nullptr) state.end();
    // Taking the origin off lets the next TEXT_draw continue seamlessly: with an x origin of 2, a
    // pen at 10 starts drawing at 12, advances 30 to 42 and is stored as 40.
    state.penx = px - state.xorigin;
    state.peny = py - state.yorigin;
}

void TEXT_drawat(const char* string, int32_t x, int32_t y) {
    TEXT_setpos(x, y);
    TEXT_draw(string);
}

void TEXT_extentn(const char* string, int32_t n, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    // The limit matches the buffer below, which has room for 256 characters of two bytes and a
    // two-byte terminator.
    n = std::clamp(n, 0, 256);
    startbox();
    int32_t finalx = 0;
    if (string != nullptr && state.image != nullptr) {
        // The first n characters as the font reads them, terminated.
        const auto* start = reinterpret_cast<const uint8_t*>(string);
        const uint8_t* p = start;
        // Stops at the terminator too, so a string shorter than n is not read past its end.
        for (int32_t i = 0; i < n && state.reader(&p) != 0; ++i) {
        }
        char part[2 * 256 + 2] = {};
        std::memcpy(part, start, static_cast<size_t>(p - start));

        // Measuring runs the real TEXT_draw so that kerning, tabs and line feeds count exactly as
        // when drawn. Each field changed for this is put back afterwards, the pen included.
        const TEXT_STATE saved = state;
        state.copier = measure;
        state.begin = startbox;
        state.end = nullptr;
        // The hook's per-glyph shifts are left out of the measured box.
        state.offsethook = nullptr;
        state.penx = state.peny = 0;
        TEXT_draw(part);
        finalx = state.penx;
        state.penx = saved.penx;
        state.peny = saved.peny;
        state.copier = saved.copier;
        state.begin = saved.begin;
        state.end = saved.end;
        state.offsethook = saved.offsethook;
    }
    if (x != nullptr) *x = box.x0;
    if (y != nullptr) *y = box.y0;
    // Trailing spaces draw nothing but do move the pen, so the larger of the two is reported.
    if (width != nullptr) *width = std::max(box.x1 - box.x0, finalx);
    if (height != nullptr) *height = box.y1 - box.y0;
}

void TEXT_extent(const char* string, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    TEXT_extentn(string, 256, x, y, width, height);
}

// ---- Glyph copiers ---------------------------------------------------------------------------

void fortext1(int32_t x, int32_t y, const uint8_t* sheet, int32_t cellx, int32_t celly, int32_t width,
              int32_t height, int32_t sheetrow) {
    const WINDOW* w = WINDOW_current();
    const PIXELWRITER put = writerfor(w->bits);
    if (put == nullptr) {
        SYS_ABORT("fortext1 - BLIT TO %d BPP NOT IMPLEMENTED.\n", w->bits);
        return;
    }
    // The first column lands one pixel right of x; the clip applies to where it lands.
    Visible v;
    if (!clipglyph(w, x + 1, y, width, height, &v)) return;
    const uint32_t value = state.foreground;
    // The step comes from the storage size, because a 15-bit pixel takes up 16 bits.
    const int32_t bytes = w->storagebits / 8;
    for (int32_t r = 0; r < v.y1 - v.y0; ++r) {
        const uint8_t* row = sheet + static_cast<intptr_t>(celly + v.skipy + r) * sheetrow;
        uint8_t* out = w->pixels != nullptr ? GRAPH_pixeladdress(v.x0, v.y0 + r) : nullptr;
        for (int32_t c = 0; c < v.x1 - v.x0; ++c) {
            const int32_t u = cellx + v.skipx + c;
            // The leftmost pixel is the top bit: u = 10 tests mask 0x20 of byte 1.
            if (!(row[u >> 3] & (0x80 >> (u & 7)))) continue;
            // A page that is only selected takes its pixels through a lock.
            if (out != nullptr)
                put(out + c * bytes, value);
            else
                GRAPH_putpixel(v.x0 + c, v.y0 + r, value);
        }
    }
}

namespace {

// The whole glyph inside the clip of a memory window of 8, 15 or 16 bits: straight into
// the pixels.
void blendinside(const WINDOW* w, int32_t x, int32_t y, const uint8_t* sheet, int32_t cellx, int32_t celly,
                 int32_t width, int32_t height, int32_t sheetrow) {
    const uint32_t* colours = state.work->colours;
    // The colours may have been set while a window of another depth was current, which leaves no
    // table for them.
    if (w->bits == 8 && !state.tablebuilt) buildtable();
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* row = sheet + static_cast<intptr_t>(celly + r) * sheetrow;
        uint8_t* out = GRAPH_pixeladdress(x, y + r);
        for (int32_t c = 0; c < width; ++c) {
            const uint32_t shade = shadeat(row, cellx + c);
            if (shade == 0) continue;
            switch (w->bits) {
            // The table already holds the blended result as a palette index, so no colour
            // arithmetic is needed per pixel.
            case 8: out[c] = state.work->table[shade * 256 + out[c]]; break;
            case 15: {
                auto* p = reinterpret_cast<uint16_t*>(out + 2 * c);
                GRAPH_blend1555(p, colours[shade]);
                // Whatever the blend leaves there, the top bit is set in each 15-bit pixel drawn.
                PIXEL_store16(p, PIXEL_load16(p) | 0x8000u);
                break;
            }
            default: GRAPH_blend565(reinterpret_cast<uint16_t*>(out + 2 * c), colours[shade]); break;
            }
        }
    }
}

}  // namespace

void fortext4a(int32_t x, int32_t y, const uint8_t* sheet, int32_t cellx, int32_t celly, int32_t width,
               int32_t height, int32_t sheetrow) {
    const WINDOW* w = WINDOW_current();
    // The colours live in the work block, so nothing can be drawn if its allocation failed.
    if (state.work == nullptr) return;
    const bool memory = w->pixels != nullptr && (w->vexhalid == 0 || w->vexhalid == 255);
    if (memory && (w->bits == 8 || w->bits == 15 || w->bits == 16) && inside(w, x, y, width, height)) {
        blendinside(w, x, y, sheet, cellx, celly, width, height, sheetrow);
        return;
    }
    Visible v;
    // Clipped glyphs, other depths and other kinds of window go pixel by pixel through
    // GRAPH_plotargb.
    if (!clipglyph(w, x, y, width, height, &v)) return;
    for (int32_t r = 0; r < v.y1 - v.y0; ++r) {
        const uint8_t* row = sheet + static_cast<intptr_t>(celly + v.skipy + r) * sheetrow;
        for (int32_t c = 0; c < v.x1 - v.x0; ++c)
            if (const uint32_t shade = shadeat(row, cellx + v.skipx + c))
                GRAPH_plotargb(v.x0 + c, v.y0 + r, state.work->colours[shade]);
    }
}

void fortext4(int32_t x, int32_t y, const uint8_t* sheet, int32_t cellx, int32_t celly, int32_t width,
              int32_t height, int32_t sheetrow) {
    Visible v;
    // Shades replace the window's pixels without blending, and the work block is not needed.
    if (!clipglyph(WINDOW_current(), x, y, width, height, &v)) return;
    for (int32_t r = 0; r < v.y1 - v.y0; ++r) {
        const uint8_t* row = sheet + static_cast<intptr_t>(celly + v.skipy + r) * sheetrow;
        for (int32_t c = 0; c < v.x1 - v.x0; ++c)
            if (const uint32_t shade = shadeat(row, cellx + v.skipx + c))
                GRAPH_putpixel(v.x0 + c, v.y0 + r, state.shades[shade]);
    }
}

// ---- Fills and boxes -------------------------------------------------------------------------

namespace {

// Span routines write the fill colour; the source of the blit is only a size.
template <MEM_FillKernel K, int32_t BYTES>
void fillspan(void* dest, const void*, int32_t n) {
    // The kernel counts bytes and repeats a 32-bit pattern, which is why replicate must have
    // filled all of fillcolour for narrower pixels.
    K(dest, state.fillcolour, static_cast<size_t>(n) * BYTES);
}

void fillspan24(void* dest, const void*, int32_t n) {
    // Three-byte pixels do not line up with a repeating 32-bit pattern, so they are written singly
    // whichever kernel was chosen.
    auto* p = static_cast<uint8_t*>(dest);
    for (int32_t i = 0; i < n; ++i) write24(p + 3 * i, state.fillcolour);
}

template <MEM_FillKernel K>
constexpr GRAPH_BLITMODE fillmode() {
    // One span routine per pixel size of 1, 2, 2, 3 and 4 bytes.
    return {{fillspan<K, 1>, fillspan<K, 2>, fillspan<K, 2>, fillspan24, fillspan<K, 4>}, nullptr, 0, 0};
}

// By the fill choice: 0 integer, 3 MMX, 4 streaming SIMD.
const GRAPH_BLITMODE fillmodes[5] = {
    fillmode<MEM_fillint>(), {}, {}, fillmode<MEM_fillmmx>(), fillmode<MEM_fillsse>()};
// Negative until the first fill looks at the processor; the choice is then kept.
int32_t fillchoice = -1;

// Repeats a narrow pixel across 32 bits: 0x3C at 8 bits becomes 0x3C3C3C3C and 0xF800 at 16 bits
// 0xF800F800. Higher bits of the colour are dropped first so that they cannot spill into the
// neighbours.
uint32_t replicate(uint32_t colour, int32_t bits) {
    switch (bits) {
    case 4: return (colour & 0x0F) * 0x11111111u;
    case 8: return (colour & 0xFF) * 0x01010101u;
    case 15:
    case 16: return (colour & 0xFFFF) * 0x00010001u;
    default: return colour;
    }
}

// Packed pixels: even ones in the low nibble, odd ones in the high nibble.
void fillnibbles(const WINDOW* w, const Visible& v) {
    const uint32_t nibble = state.fillcolour & 0x0F;
    for (int32_t y = v.y0; y < v.y1; ++y) {
        uint8_t* row = static_cast<uint8_t*>(w->pixels) + static_cast<intptr_t>(w->pitch) * y;
        for (int32_t x = v.x0; x < v.x1; ++x) {
            uint8_t& b = row[x >> 1];
            // The other nibble belongs to the neighbouring pixel and is kept. The order is the
            // reverse of a 4-bit glyph sheet's, where the left pixel is the high nibble.
            b = x & 1 ? static_cast<uint8_t>((b & 0x0F) | nibble << 4)
                      : static_cast<uint8_t>((b & 0xF0) | nibble);
        }
    }
}

// Reads as 0 when the module offers no state query, and GRAPH_drawbox then restores 0.
intptr_t modulestate(int32_t id) { return VEXHAL_procs.getstate != nullptr ? VEXHAL_procs.getstate(id) : 0; }

}  // namespace

void GRAPH_fillrect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    const WINDOW* w = WINDOW_current();
    Visible v;
    if (w->pixels == nullptr || width <= 0 || height <= 0 || !clipglyph(w, x, y, width, height, &v)) return;
    // Must be set before either fill below, as both read the colour from the state.
    state.fillcolour = replicate(colour, w->bits);
    if (w->storagebits == 4) {
        fillnibbles(w, v);
        return;
    }
    if (fillchoice < 0) fillchoice = CPU_info.sse ? 4 : CPU_info.mmx ? 3 : 0;
    // The blit clips nothing more: the descriptor is the visible part.
    SHAPE descriptor{};
    // Using the window's own type makes source and destination formats agree; the descriptor
    // carries no pixels.
    descriptor.type = w->type;
    descriptor.width = static_cast<uint16_t>(v.x1 - v.x0);
    descriptor.height = static_cast<uint16_t>(v.y1 - v.y0);
    movdfl(&descriptor, v.x0, v.y0, &fillmodes[fillchoice]);
    // MMX shares its registers with the x87 unit, so they must be released before any later
    // floating-point code.
    if (fillchoice == 3) GRAPH_emms();
}

void GRAPH_drawbox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (GRAPH_isdisplaywindow()) {
        // The box must be drawn untextured and must not be culled, so both settings are saved,
        // switched off and put back after the draw.
        const intptr_t texture = modulestate(STATE_TEXTURE), cull = modulestate(STATE_CULL);
        if (VEXHAL_procs.settexture != nullptr) VEXHAL_procs.settexture(0);
        if (VEXHAL_procs.setstate != nullptr) VEXHAL_procs.setstate(STATE_CULL, 0);
        GRAPH_drawboxf(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                       static_cast<float>(y1), colour);
        if (VEXHAL_procs.setstate != nullptr) VEXHAL_procs.setstate(STATE_CULL, cull);
        if (VEXHAL_procs.settexture != nullptr) VEXHAL_procs.settexture(static_cast<int32_t>(texture));
        return;
    }
    // Both corners belong to the box. The horizontal lines cover the corner pixels and the sides
    // run between them: (2, 3) to (6, 8) gives across = 5 and down = 4, with sides at y 4 to 7. A
    // box one row high gets down = -1, which GRAPH_fillrect ignores.
    const auto across = static_cast<int32_t>(std::min<int64_t>(int64_t{x1} - x0 + 1, INT32_MAX));
    const auto down = static_cast<int32_t>(std::min<int64_t>(int64_t{y1} - y0 - 1, INT32_MAX));
    GRAPH_fillrect(x0, y0, across, 1, colour);
    GRAPH_fillrect(x1, y0 + 1, 1, down, colour);
    GRAPH_fillrect(x0, y0 + 1, 1, down, colour);
    GRAPH_fillrect(x0, y1, across, 1, colour);
}

void GRAPH_fillrectargb(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb) {
    // Only the part inside the clip rectangle can show.
    Visible v;
    if (width <= 0 || height <= 0 || !clipglyph(WINDOW_current(), x, y, width, height, &v)) return;
    // The temporary window is only as large as the visible part. If it cannot be made, nothing is
    // drawn.
    WINDOW* temporary = WINDOW_createquiet(v.x1 - v.x0, v.y1 - v.y0, 32, 0);
    if (temporary == nullptr) return;
    // Filled row by row because the pitch may be larger than the width in bytes.
    for (int32_t r = 0; r < temporary->height; ++r)
        MEM_fillpattern(
            static_cast<uint8_t*>(temporary->pixels) + static_cast<intptr_t>(temporary->pitch) * r, argb,
            static_cast<size_t>(temporary->width) * 4);
    // The blend reads the temporary window's pixels, so it has to come before the destroy.
    SHAPE_drawblend(temporary->shape, v.x0, v.y0);
    WINDOW_destroy(temporary);
}
