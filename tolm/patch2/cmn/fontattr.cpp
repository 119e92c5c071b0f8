// Font objects: reading an image within its bounds, glyph lookup, character readers,
// states, tab stops, kerning and the shade palette.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tolm/cmn/abort.h"
#include "tolm/patch2/cmn/font.h"

const FONT_DRIVER* FONT_driver = &FONT_softdriver;

namespace {

// Fields are put together byte by byte, low byte first, so they can be read at odd addresses,
// where the 11-byte glyph records often put them.
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t get32(const uint8_t* p) {
    return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

FONT_GLYPH glyphat(const FONT* font, int32_t index) {
    return FONT_readglyph(font->glyphs + static_cast<size_t>(index) * FONT_GLYPHSIZE);
}

// Types not listed here count as 4 bits a pixel in FONT_checkimage.
bool onebitsheet(int32_t type) {
    return type == 0x01 || type == 0x44 || type == 0x56 || type == 0x60 || type == 0x79;
}

// The full-width forms of 0x20..0x7F.
constexpr uint16_t MAPPED[96] = {
    0x8140, 0x8149, 0x8167, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B,
    0x8143, 0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262,
    0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D,
    0x815F, 0x816E, 0x81AA, 0x8151, 0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293,
    0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160, 0x81A6,
};

// Orders pairs by second character, then by first. kernadjust searches in the same order, so the
// two must change together.
bool kernorder(const FONT_KERN& a, const FONT_KERN& b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
}

// Mixes two colours channel by channel, alpha included, as (a * i + b * j) / (i + j), rounded
// down. The weights must not add up to 0. A channel of 255 in a and 0 in b with weights 4 and 11
// gives 1020 / 15 = 68.
uint32_t blend(uint32_t a, int32_t i, uint32_t b, int32_t j) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int32_t v =
            (static_cast<int32_t>(a >> shift & 0xFF) * i + static_cast<int32_t>(b >> shift & 0xFF) * j) /
            (i + j);
        out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
    }
    return out;
}

void invalid(const char* routine, int32_t state) { SYS_ABORT("%s - Invalid state %d\n", routine, state); }

}  // namespace

// The reader stays on the terminator, so a further call gives 0 again instead of running past the
// end. The other two readers do the same.
uint32_t FONT_read8(const uint8_t** text) {
    uint32_t c = **text;
    if (c != 0) ++*text;
    return c;
}

uint32_t FONT_read16(const uint8_t** text) {
    uint32_t c = get16(*text);
    if (c != 0) *text += 2;
    return c;
}

// A byte with its high bit set joins the next one into a code, first byte high: 0x82 0x60 gives
// 0x8260. Single bytes 0x20..0x7F go through MAPPED, so 'A' (0x41, index 33) gives that same
// 0x8260. Codes below 0x20 pass unchanged, which keeps newline and tab working in layout.
uint32_t FONT_readmapped(const uint8_t** text) {
    const uint8_t* p = *text;
    uint32_t c = p[0];
    if (c == 0) return 0;
    // A lead byte before the terminator stands alone: the terminator is never passed.
    if ((c & 0x80) && p[1] != 0) {
        *text += 2;
        return c << 8 | p[1];
    }
    ++*text;
    return c >= 0x20 && c <= 0x7F ? MAPPED[c - 0x20] : c;
}

// Fonts that already hold a texture go on drawing with the driver that made it, because
// FONT_tupdate changes font->driver only when it makes a new texture.
void FONT_setdriver(const FONT_DRIVER* driver) { FONT_driver = driver; }

FONT_GLYPH FONT_readglyph(const uint8_t* g) {
    return {get16(g),
            g[2],
            g[3],
            get16(g + 4),
            get16(g + 6),
            static_cast<int8_t>(g[8]),
            static_cast<int8_t>(g[9]),
            static_cast<int8_t>(g[10])};
}

// In a table without gaps from code 32 the first test answers at once: code 65 sits at index 33.
// After a gap the stored code no longer matches and the bisection takes over, which relies on
// ascending codes. With count 0 both steps find nothing.
const uint8_t* FONT_findglyph(const uint8_t* glyphs, int32_t count, uint32_t code) {
    auto record = [glyphs](int32_t index) { return glyphs + static_cast<size_t>(index) * FONT_GLYPHSIZE; };
    if (code >= 32 && code - 32 < static_cast<uint32_t>(count) &&
        get16(record(static_cast<int32_t>(code - 32))) == code)
        return record(static_cast<int32_t>(code - 32));
    int32_t lo = 0, hi = count - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        const uint32_t c = get16(record(mid));
        if (c == code) return record(mid);
        if (c < code)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

bool FONT_glyph(const FONT* font, uint32_t code, FONT_GLYPH* glyph) {
    const uint8_t* record = FONT_findglyph(font->glyphs, font->count, code);
    if (record == nullptr) return false;
    *glyph = FONT_readglyph(record);
    return true;
}

bool FONT_checkimage(const void* image, size_t bytes, FONT_IMAGEINFO* info) {
    const auto* base = static_cast<const uint8_t*>(image);
    if (base == nullptr || bytes < sizeof(FONTIMAGE) || std::memcmp(base, "FNTF", 4) != 0) return false;
    // Once the size field is known to fit in bytes, it is the limit for the offsets below. The
    // sums are done in 64 bits, so an offset near the top of the 32-bit range cannot wrap round to
    // a small value.
    const uint64_t limit = get32(base + 4);
    if (limit > bytes || limit < sizeof(FONTIMAGE)) return false;
    const int32_t count = get16(base + 10);
    const uint64_t glyphs = get32(base + 20), sheet = get32(base + 28);
    if (glyphs + uint64_t{FONT_GLYPHSIZE} * count > limit || sheet + 16 > limit) return false;
    const uint8_t* header = base + sheet;
    const int32_t width = get16(header + 4), height = get16(header + 6);
    const int32_t bits = onebitsheet(header[0]) ? 1 : 4;
    // Rounds a row up to whole bytes: 10 pixels at 1 bit take 17 / 8 = 2 bytes, 5 pixels at 4 bits
    // take 27 / 8 = 3.
    const int32_t row = (bits * width + 7) / 8;
    if (sheet + 16 + uint64_t(row) * height > limit) return false;
    for (int32_t i = 0; i < count; ++i) {
        FONT_GLYPH g = FONT_readglyph(base + glyphs + static_cast<size_t>(i) * FONT_GLYPHSIZE);
        if (g.cellx + g.width > width || g.celly + g.height > height) return false;
    }
    *info = {count, get32(base + 12), base + glyphs, header, bits, row, width, height};
    return true;
}

// The size field is read before any check, so the caller must pass at least 8 readable bytes.
FONT* FONT_create(const void* image) {
    if (image == nullptr) return nullptr;
    return FONT_createsized(image, get32(static_cast<const uint8_t*>(image) + 4));
}

// The font keeps pointers into the image, not a copy, so the image must stay in place as long as
// the font does. No texture is made here; the first draw does that through FONT_tupdate.
FONT* FONT_createsized(const void* image, size_t bytes) {
    FONT_IMAGEINFO info;
    if (!FONT_checkimage(image, bytes, &info)) return nullptr;
    const auto* base = static_cast<const uint8_t*>(image);
    const uint8_t* header = info.sheetheader;
    const int32_t count = info.count, bits = info.sheetbits, row = info.sheetrow;
    const int32_t width = info.sheetwidth, height = info.sheetheight;

    auto* font = static_cast<FONT*>(FONT_driver->alloc(sizeof(FONT)));
    if (font == nullptr) return nullptr;
    std::memset(font, 0, sizeof(FONT));
    font->image = base;
    font->glyphs = info.glyphs;
    font->count = count;
    font->flags = info.flags;
    font->xorigin = static_cast<int8_t>(base[16]);
    font->origin2 = static_cast<int8_t>(base[17]);
    font->ascent = static_cast<int8_t>(base[18]);
    font->descent = static_cast<int8_t>(base[19]);
    font->lineheight = font->lineheight0 = font->ascent + font->descent;
    font->sheetbits = bits;
    font->sheetrow = row;
    font->sheetwidth = width;
    font->sheetheight = height;
    font->version = 100;
    font->sheet = header + 16;
    if (bits == 1) {
        // Drivers read 4-bit sheets; a 1-bit one is widened once (set bits full ink).
        const int32_t wide = (width + 1) / 2;
        font->expanded = static_cast<uint8_t*>(FONT_driver->alloc(std::max(wide * height, 1)));
        if (font->expanded == nullptr) {
            FONT_driver->free(font);
            return nullptr;
        }
        std::memset(font->expanded, 0, static_cast<size_t>(wide) * height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (header[16 + row * y + x / 8] & (0x80 >> (x & 7)))
                    font->expanded[wide * y + x / 2] |= static_cast<uint8_t>(x & 1 ? 0x0F : 0xF0);
        font->sheet = font->expanded;
    }
    // Codings 1 and 2 name the reader outright. Otherwise the glyph table decides: at most 255
    // glyphs with a first code below 256, or no glyphs, means plain bytes, and the rest are read
    // as mapped codes.
    const uint32_t coding = font->flags >> 16 & 3;
    if (coding == 1)
        font->reader = FONT_read16;
    else if (coding == 2)
        font->reader = FONT_readmapped;
    else
        font->reader =
            count <= 255 && (count == 0 || glyphat(font, 0).code < 256) ? FONT_read8 : FONT_readmapped;

    FONT_setstate(font, 0, 0);
    FONT_setstate(font, 5, 0);
    FONT_setstate(font, 6, 0);
    FONT_setstate(font, 7, 0);
    FONT_setstate(font, 12, static_cast<int32_t>(0xFFFFFFFF));
    // With these defaults a two-colour font gets white shades whose alpha climbs from 0 to 255.
    font->ramp[0] = 0xFFFFFFFF;
    font->ramp[1] = 0x00FFFFFF;
    font->ramp[2] = font->ramp[3] = 0xFF000000;
    font->oow = 1.0f;
    font->changed = 1;
    font->driver = FONT_driver;
    // Takes the ascent from the first of the letters A to E that the font has. With a stored
    // ascent of 12 and a letter of height 9 and yoffset 2, ascent becomes 11 and descent 1. The
    // line height worked out above does not change.
    for (uint32_t c = 'A'; c <= 'E'; ++c) {
        FONT_GLYPH g;
        if (!FONT_glyph(font, c, &g)) continue;
        int32_t old = font->ascent;
        font->ascent = g.height + g.yoffset;
        font->descent = old - g.height - g.yoffset;
        break;
    }
    return font;
}

void FONT_destroy(FONT* font) {
    if (font == nullptr) return;
    // The texture must go first: FONT_tfree reads the texture and its driver from the record freed
    // below.
    FONT_tfree(font);
    const FONT_DRIVER* driver = font->driver != nullptr ? font->driver : FONT_driver;
    if (font->expanded != nullptr) driver->free(font->expanded);
    driver->free(font);
}

void FONT_setstate(FONT* font, int32_t state, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    switch (state) {
    case 0:
        font->slant = 0.0f;
        font->xscale = font->yscale = 1.0f;
        break;
    // States 1 to 4 are 16.16 fixed point, taken as unsigned: 0x18000 gives 1.5.
    case 1: font->slant = static_cast<float>(u) / 65536.0f; break;
    case 2: font->xscale = static_cast<float>(u) / 65536.0f; break;
    case 3: font->yscale = static_cast<float>(u) / 65536.0f; break;
    case 4: FONT_setstatef(font, 4, static_cast<float>(u) / 65536.0f); break;
    case 5:
    case 6:
    case 7: {
        uint32_t bit = 1u << (state - 5);
        // Just the value 1 turns an attribute on; another nonzero value turns it off.
        font->attributes = value == 1 ? font->attributes | bit : font->attributes & ~bit;
        break;
    }
    case 8:
    case 9:
    case 10:
    case 11:
        // Ramp colours end up in the texture's palette, so a real change makes the next draw
        // upload again. The corner colours below travel in the vertices and need no upload.
        if (font->ramp[state - 8] != u) font->changed = 1;
        font->ramp[state - 8] = u;
        break;
    case 12:
        for (uint32_t& c : font->corners) c = u;
        break;
    case 13:
    case 14:
    case 15:
    case 16: font->corners[state - 13] = u; break;
    default: invalid("FONT_setstate", state); break;
    }
}

int32_t FONT_getstate(FONT* font, int32_t state) {
    auto fixed = [](float f) {
        return static_cast<int32_t>(static_cast<uint32_t>(std::lround(static_cast<double>(f) * 65536.0)));
    };
    switch (state) {
    case 0: return 0;
    case 1: return fixed(font->slant);
    case 2: return fixed(font->xscale);
    case 3: return fixed(font->yscale);
    case 4: return fixed(static_cast<float>(font->lineheight) * font->yscale);
    case 5:
    case 6:
    case 7: return static_cast<int32_t>(font->attributes >> (state - 5) & 1);
    case 8:
    case 9:
    case 10:
    case 11: return static_cast<int32_t>(font->ramp[state - 8]);
    case 12:
    case 13: return static_cast<int32_t>(font->corners[0]);
    case 14:
    case 15:
    case 16: return static_cast<int32_t>(font->corners[state - 13]);
    case 17: return font->flags & FONT_THREECOLOUR ? 3 : font->flags & FONT_FOURCOLOUR ? 4 : 2;
    case 24: return static_cast<int32_t>(font->flags >> 16 & 3);
    default: invalid("FONT_getstate", state); return 0;
    }
}

void FONT_setstatef(FONT* font, int32_t state, float value) {
    switch (state) {
    case 1: font->slant = value; break;
    case 2: font->xscale = value; break;
    case 3: font->yscale = value; break;
    case 4:
        // The line height is stored unscaled: 30 at a yscale of 1.5 is kept as 20, and reading
        // state 4 multiplies it back to 30. A later change of yscale therefore scales the line
        // height too. yscale must not be 0 here.
        font->lineheight = static_cast<int32_t>(std::lround(static_cast<double>(value / font->yscale)));
        break;
    case 18: font->uoffset = value; break;
    case 19: font->voffset = value; break;
    case 20: font->xoffset = value; break;
    case 21: font->yoffset = value; break;
    case 22: font->z = value; break;
    case 23: font->oow = value; break;
    default: invalid("FONT_setstatef", state); break;
    }
}

float FONT_getstatef(FONT* font, int32_t state) {
    switch (state) {
    case 1: return font->slant;
    case 2: return font->xscale;
    case 3: return font->yscale;
    case 4: return static_cast<float>(font->lineheight) * font->yscale;
    case 18: return font->uoffset;
    case 19: return font->voffset;
    case 20: return font->xoffset;
    case 21: return font->yoffset;
    case 22: return font->z;
    case 23: return font->oow;
    default: invalid("FONT_getstatef", state); return 0.0f;
    }
}

void FONT_setclip(FONT* font, float x0, float y0, float x1, float y1) {
    font->clipx0 = x0;
    font->clipy0 = y0;
    font->clipx1 = x1;
    font->clipy1 = y1;
}

// The font keeps the caller's pointer, so the table must outlive its use. Stops are compared
// directly with the pen's x and belong in ascending order, since layout takes the first one beyond
// the pen.
void FONT_settabs(FONT* font, int32_t count, const int32_t* table) {
    font->tabcount = table != nullptr && count > 0 ? count : 0;
    font->tabs = const_cast<int32_t*>(table);
}

void FONT_gettabs(FONT* font, int32_t* count, int32_t** table) {
    if (count != nullptr) *count = font->tabcount;
    if (table != nullptr) *table = font->tabs;
}

// Sorts the caller's table in place when it is out of order and keeps the pointer, so the table
// must stay valid. Bytes beyond the last whole 8-byte record are ignored. Kerning is switched on
// even for a null table; layout tests the pointer before searching.
void FONT_setkerning(FONT* font, FONT_KERN* table, int32_t bytes) {
    int32_t count = table != nullptr && bytes > 0 ? bytes / 8 : 0;
    if (count > 1 && !std::is_sorted(table, table + count, kernorder))
        std::stable_sort(table, table + count, kernorder);
    font->kerning = table;
    font->kerncount = count;
    FONT_setstate(font, 7, 1);
}

void FONT_getkerning(FONT* font, FONT_KERN** table, int32_t* bytes) {
    if (table != nullptr) *table = font->kerning;
    if (bytes != nullptr) *bytes = font->kerncount * 8;
}

// Spreads the four ramp colours over the 16 values a sheet pixel can have. FONT_tupdate calls this
// before each upload, so the shades follow the latest ramp.
void FONT_makeshades(FONT* font) {
    const uint32_t c8 = font->ramp[0], c9 = font->ramp[1], c10 = font->ramp[2], c11 = font->ramp[3];
    uint32_t* s = font->shades;
    if (font->flags & FONT_THREECOLOUR) {
        uint32_t b = c9 >> 24 ? c9 : 0;
        s[0] = b;
        s[1] = c10;
        // Shades 2 to 4 run from c10 towards b, 5 to 8 from b towards c8 and 10 to 13 from c8 back
        // towards c10. Shade 2, for example, is three parts c10 to one part b.
        for (int32_t k = 1; k <= 3; ++k) s[1 + k] = blend(c10, 4 - k, b, k);
        for (int32_t k = 1; k <= 4; ++k) s[4 + k] = blend(b, 5 - k, c8, k);
        s[9] = c8;
        for (int32_t k = 1; k <= 4; ++k) s[9 + k] = blend(c8, 5 - k, c10, k);
        s[14] = s[15] = 0;
    } else if (font->flags & FONT_FOURCOLOUR) {
        uint32_t b = c9 >> 24 ? c9 : (c11 & 0x00FFFFFF);
        // The two runs meet at shade 8, which is exactly c11; shade 0 is b and shade 15 is c8.
        for (int32_t i = 0; i < 8; ++i) s[i] = blend(b, 8 - i, c11, i);
        for (int32_t k = 0; k < 8; ++k) s[8 + k] = blend(c11, 7 - k, c8, k);
    } else {
        // When bit 0 of c9 is set, the background is the ink colour at alpha 0, so partly covered
        // edges fade in alpha without changing hue. With the default ramp shade 5 is 0x55FFFFFF.
        uint32_t b = c9 & 1 ? (c8 & 0x00FFFFFF) : c9;
        for (int32_t i = 0; i < 16; ++i) s[i] = blend(c8, i, b, 15 - i);
    }
}
