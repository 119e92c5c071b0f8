// Conversion between pixel types: a table of one-step row converters per (source,
// target) pair, repeated until the target type is reached.
#include "tolm/cmn/depthconv.h"

#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "tolm/cmn/abort.h"
#include "tolm/cmn/loadpack.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/cpu.h"
#include "tolm/pc/vexhal.h"

// Entries for the steps from indices to 16-bit pixels, in whichever layout the step produces. The
// palette buffers are shared by all conversions, so they must be filled for a conversion just
// before its rows run.
uint16_t PALETTE_converted16[256];
uint32_t PALETTE_converted[256];
const uint32_t* PALETTE_inuse = PALETTE_converted;

namespace {

// The order is relied on: it gives the rows and columns of the step tables, and IX4 to IX4444 are
// one less than their texture formats.
enum : int32_t { IX4, IX8, IX1555, IX565, IX888, IX8888, IX4444, IX42, INDEXES };

// All row converters share this signature so that the tables can hold them; n counts pixels, not
// bytes.
#define ROW(name) void name(void* dest, const void* src, int32_t n)
#define BYTES                              \
    auto* d = static_cast<uint8_t*>(dest); \
    const auto* s = static_cast<const uint8_t*>(src)

// An odd count rounds up: 5 pixels take 3 bytes.
ROW(copy4) { MEM_copy(dest, src, static_cast<size_t>(n + 1) / 2); }
ROW(copy8) { MEM_copy(dest, src, static_cast<size_t>(n)); }
ROW(copy16) { MEM_copy(dest, src, static_cast<size_t>(n) * 2); }
ROW(copy24) { MEM_copy(dest, src, static_cast<size_t>(n) * 3); }
ROW(copy32) { MEM_copy(dest, src, static_cast<size_t>(n) * 4); }

// Two pixels a byte, the first in the low nibble.
ROW(from4to8) {
    BYTES;
    // A byte of 0x21 gives index 1 and then index 2.
    for (int32_t i = 0; i < n; ++i) d[i] = i & 1 ? s[i >> 1] >> 4 : s[i >> 1] & 0xF;
}

ROW(from8to4) {
    BYTES;
    // Only the low four bits of an index survive, so 0x13 becomes 3.
    for (int32_t i = 0; i + 1 < n; i += 2)
        d[i >> 1] = static_cast<uint8_t>((s[i] & 0xF) | (s[i + 1] & 0xF) << 4);
    // With an odd count the last byte holds one pixel and its high nibble becomes 0.
    if (n & 1) d[n >> 1] = s[n - 1] & 0xF;
}

// The layout written depends only on how the palette was prepared, so the same routine serves both
// the 1555 and the 565 column.
ROW(from4to16) {
    BYTES;
    for (int32_t i = 0; i < n; ++i)
        PIXEL_store16(d + 2 * i, PALETTE_converted16[i & 1 ? s[i >> 1] >> 4 : s[i >> 1] & 0xF]);
}

ROW(from8to16) {
    BYTES;
    for (int32_t i = 0; i < n; ++i) PIXEL_store16(d + 2 * i, PALETTE_converted16[s[i]]);
}

ROW(from8to888) {
    BYTES;
    for (int32_t i = 0; i < n; ++i, d += 3) {
        uint32_t c = PALETTE_inuse[s[i]];
        // The lowest byte of the ARGB value goes first, so the bytes are blue, green, red.
        d[0] = static_cast<uint8_t>(c);
        d[1] = static_cast<uint8_t>(c >> 8);
        d[2] = static_cast<uint8_t>(c >> 16);
    }
}

ROW(from8to8888) {
    BYTES;
    for (int32_t i = 0; i < n; ++i) PIXEL_store32(d + 4 * i, PALETTE_inuse[s[i]]);
}

ROW(from565to8) {
    BYTES;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t p = PIXEL_load16(s + 2 * i);
        // The channels are moved to their ARGB places with the low bits left 0: 0x07E0 becomes
        // 0x00FC00 before the index is looked up.
        d[i] =
            static_cast<uint8_t>(GRAPH_argbtoindex((p & 0xF800) << 8 | (p & 0x07E0) << 5 | (p & 0x1F) << 3));
    }
}

// The pixel function is a template argument, so each conversion becomes a routine of its own whose
// address a step table can hold.
template <uint32_t (*F)(uint32_t)>
ROW(map16to16) {
    BYTES;
    for (int32_t i = 0; i < n; ++i) PIXEL_store16(d + 2 * i, F(PIXEL_load16(s + 2 * i)));
}

template <uint32_t (*F)(uint32_t)>
ROW(map16to32) {
    BYTES;
    for (int32_t i = 0; i < n; ++i) PIXEL_store32(d + 4 * i, F(PIXEL_load16(s + 2 * i)));
}

template <uint32_t (*F)(uint32_t)>
ROW(map32to16) {
    BYTES;
    for (int32_t i = 0; i < n; ++i) PIXEL_store16(d + 2 * i, F(PIXEL_load32(s + 4 * i)));
}

// These wrappers give the pixel routines the one-argument form the templates need; the ones ending
// in "a" fix the alpha flag to true.
uint32_t px1555to565(uint32_t p) { return PIXEL_1555to565(p); }
uint32_t px565to1555a(uint32_t p) { return PIXEL_565to1555(p, true); }
uint32_t px565to1555(uint32_t p) { return PIXEL_565to1555(p, false); }
uint32_t pxswap(uint32_t p) { return PIXEL_swapredblue(p); }
uint32_t px565to4444(uint32_t p) { return PIXEL_565to4444(p); }
uint32_t px8888to565a(uint32_t c) { return PIXEL_8888to565(c, true); }
uint32_t px8888to565(uint32_t c) { return PIXEL_8888to565(c, false); }
uint32_t px8888to1555a(uint32_t c) { return PIXEL_8888to1555(c, true); }
uint32_t px8888to1555(uint32_t c) { return PIXEL_8888to1555(c, false); }

ROW(from565to888) {
    BYTES;
    for (int32_t i = 0; i < n; ++i, d += 3) {
        uint32_t p = PIXEL_load16(s + 2 * i);
        // The missing low bits stay 0 rather than being filled from the high ones, so 0xFFFF gives
        // the bytes 0xF8, 0xFC, 0xF8.
        d[0] = static_cast<uint8_t>((p & 0x1F) << 3);
        d[1] = static_cast<uint8_t>((p & 0x07E0) >> 3);
        d[2] = static_cast<uint8_t>((p & 0xF800) >> 8);
    }
}

ROW(from888to8888) {
    BYTES;
    // The source has no alpha, so each pixel is made opaque.
    for (int32_t i = 0; i < n; ++i, s += 3)
        PIXEL_store32(d + 4 * i, 0xFF000000u | uint32_t{s[2]} << 16 | uint32_t{s[1]} << 8 | s[0]);
}

ROW(from8888to888) {
    BYTES;
    for (int32_t i = 0; i < n; ++i, d += 3) {
        uint32_t c = PIXEL_load32(s + 4 * i);
        d[0] = static_cast<uint8_t>(c);
        d[1] = static_cast<uint8_t>(c >> 8);
        d[2] = static_cast<uint8_t>(c >> 16);
    }
}

// Vector rows from 8888: the same arithmetic on 4 or 8 lanes at once, the lanes
// narrowed to 16 bits, the scalar form for the last few pixels.
#if defined(__SSE2__)
using U4 = uint32_t __attribute__((vector_size(16)));
using U8 = uint32_t __attribute__((vector_size(32)));

// The lanes change in place: no 32-byte vector is passed by value outside the AVX2 rows.
#define LANES(name)       \
    template <typename V> \
    [[gnu::always_inline]] inline void name(V& c)
// Takes 5, 6 and 5 high bits of the channels: 0x00FF8040 gives 0xF800 + 0x0400 + 0x0008 = 0xFC08.
LANES(vec565) { c = ((c & 0xF80000) >> 8) + ((c & 0xFC00) >> 5) + ((c >> 3) & 0x1F); }
LANES(vec565a) {
    // Vector comparisons give all ones or all zeros per lane. The mask is taken first because
    // vec565 overwrites the alpha it tests.
    const V clear = (V)((c >> 24) < 0x40);
    vec565(c);
    // Pixels with alpha below 0x40 become 0. A visible pixel that would come out as 0 becomes 1
    // instead, so opaque black stays distinct from a clear pixel.
    c = (c + ((V)(c == 0) & 1)) & ~clear;
}
LANES(vec1555) {
    const V zero = (V)(c == 0);
    // Only an input of exactly 0 stays 0; others get the top bit, so 0xFF000000 becomes 0x8000.
    c = (0x8000 + ((c & 0xF80000) >> 9) + ((c & 0xF800) >> 6) + ((c >> 3) & 0x1F)) & ~zero;
}
LANES(vec1555a) {
    // As in vec565a, the alpha must be tested before the lanes are overwritten.
    const V clear = (V)((c >> 24) < 0x40);
    vec1555(c);
    c &= ~clear;
}
// Keeps the top four bits of each channel: 0x80FF4020 becomes 0x8F42.
LANES(vec4444) { c = (c >> 16 & 0xF000) | (c >> 12 & 0x0F00) | (c >> 8 & 0x00F0) | (c >> 4 & 0x000F); }
#undef LANES

// 8 pixels a pass: lanes below 0x10000 survive the signed narrowing once sign-extended.
template <void (*F)(U4&)>
int32_t rows128(uint8_t* d, const uint8_t* s, int32_t n) {
    // Counts the pixels done, a multiple of 8, and is returned so that the caller can finish the
    // row from there.
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        U4 lo, hi;
        // Copying with memcpy allows a source row at any address.
        std::memcpy(&lo, s + 4 * i, 16);
        std::memcpy(&hi, s + 4 * i + 16, 16);
        F(lo);
        F(hi);
        // The signed pack would clamp 0xF800 to 0x7FFF. Shifting left and back turns it into
        // 0xFFFFF800, a small negative number that packs to 0xF800.
        const __m128i a = _mm_srai_epi32(_mm_slli_epi32((__m128i)lo, 16), 16);
        const __m128i b = _mm_srai_epi32(_mm_slli_epi32((__m128i)hi, 16), 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i), _mm_packs_epi32(a, b));
    }
    return i;
}

template <void (*F)(U8&)>
__attribute__((target("avx2"))) int32_t rows256(uint8_t* d, const uint8_t* s, int32_t n) {
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        U8 lo, hi;
        std::memcpy(&lo, s + 4 * i, 32);
        std::memcpy(&hi, s + 4 * i + 32, 32);
        F(lo);
        F(hi);
        // The pack works on each 128-bit half, leaving the quarters in the order lo, hi, lo, hi;
        // 0xD8 picks quarters 0, 2, 1, 3 to restore pixel order. Being unsigned, it keeps values
        // up to 0xFFFF without the sign extension used above.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32((__m256i)lo, (__m256i)hi), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 2 * i), packed);
    }
    // Clears the upper register halves, which would otherwise slow down SSE code that runs next on
    // some processors.
    _mm256_zeroupper();
    return i;
}

template <uint32_t (*F)(uint32_t), void (*F4)(U4&), void (*F8)(U8&)>
ROW(vec32to16) {
    BYTES;
    // The three forms share one row: with AVX2, 29 pixels split into 16, then 8, then 5 scalar
    // ones. They must give equal results, or the colours would depend on the column and the
    // processor.
    const int32_t done = CPU_info.avx2 ? rows256<F8>(d, s, n) : 0;
    const int32_t more = done + rows128<F4>(d + 2 * done, s + 4 * done, n - done);
    map32to16<F>(d + 2 * more, s + 4 * more, n - more);
}
#define FROM8888(scalar, lanes) vec32to16<scalar, lanes<U4>, lanes<U8>>
#else
// Without SSE2 the lane routine's name is dropped and the scalar loop does the whole row.
#define FROM8888(scalar, lanes) map32to16<scalar>
#endif

#undef BYTES
#undef ROW

// One table entry: the converter to run and the type code it leaves. That type may only be a stage
// on the way, in which case the caller looks up again from it.
struct Step {
    SHAPE_ROWCONVERT convert;
    uint8_t produced;
};

constexpr SHAPE_ROWCONVERT c1555to565 = map16to16<px1555to565>;
constexpr SHAPE_ROWCONVERT c1555to8888 = map16to32<PIXEL_1555to8888>;
constexpr SHAPE_ROWCONVERT c565to8888 = map16to32<PIXEL_565to8888>;
constexpr SHAPE_ROWCONVERT cswap = map16to16<pxswap>;
constexpr SHAPE_ROWCONVERT c565to4444 = map16to16<px565to4444>;
constexpr SHAPE_ROWCONVERT c4444to8888 = map16to32<PIXEL_4444to8888>;
constexpr SHAPE_ROWCONVERT c8888to4444 = FROM8888(GRAPH_argbto4444, vec4444);

// Rows: source index; columns: target index. The alpha-aware and plain tables differ
// only where a step meets 565 or 1555 from 565 or 8888.
constexpr Step row4[INDEXES] = {{copy4, 0x7A},    {from4to8, 0x7B}, {from4to16, 0x7E}, {from4to16, 0x78},
                                {from4to8, 0x7B}, {from4to8, 0x7B}, {from4to8, 0x7B},  {from4to16, 0x7E}};
// Every column but the last is reached in one step; the last goes through 0x7E. Row 4 relies on
// this by widening to 8 bits for the targets it has no step for.
constexpr Step row8[INDEXES] = {{from8to4, 0x7A},  {copy8, 0x7B},      {from8to16, 0x7E},
                                {from8to16, 0x78}, {from8to888, 0x7F}, {from8to8888, 0x7D},
                                {from8to16, 0x6D}, {from8to16, 0x7E}};
// Indexed targets go through 565, the one direct type with a step to indices: 1555 to 4 bits runs
// 1555, 565, 8, 4.
constexpr Step row1555[INDEXES] = {{c1555to565, 0x78},  {c1555to565, 0x78}, {copy16, 0x7E},
                                   {c1555to565, 0x78},  {c1555to565, 0x78}, {c1555to8888, 0x7D},
                                   {c1555to8888, 0x7D}, {cswap, 0x42}};
// Everything except a plain copy goes through 8888 first, so 888 to 4 bits takes four steps: 8888,
// 565, 8, 4.
constexpr Step row888[INDEXES] = {{from888to8888, 0x7D}, {from888to8888, 0x7D}, {from888to8888, 0x7D},
                                  {from888to8888, 0x7D}, {copy24, 0x7F},        {from888to8888, 0x7D},
                                  {from888to8888, 0x7D}, {from888to8888, 0x7D}};
constexpr Step row4444[INDEXES] = {{c4444to8888, 0x7D}, {c4444to8888, 0x7D}, {c4444to8888, 0x7D},
                                   {c4444to8888, 0x7D}, {c4444to8888, 0x7D}, {c4444to8888, 0x7D},
                                   {copy16, 0x6D},      {c4444to8888, 0x7D}};
// Swapping red and blue gives 0x7E, from which row1555 continues to the other targets.
constexpr Step row42[INDEXES] = {{cswap, 0x7E}, {cswap, 0x7E}, {cswap, 0x7E}, {cswap, 0x7E},
                                 {cswap, 0x7E}, {cswap, 0x7E}, {cswap, 0x7E}, {copy16, 0x42}};

// A template because only the step to 1555 differs between the alpha-aware and the plain table.
template <uint32_t (*To1555)(uint32_t)>
constexpr Step row565[INDEXES] = {{from565to8, 0x7B}, {from565to8, 0x7B},       {map16to16<To1555>, 0x7E},
                                  {copy16, 0x78},     {from565to888, 0x7F},     {c565to8888, 0x7D},
                                  {c565to4444, 0x6D}, {map16to16<To1555>, 0x7E}};

template <SHAPE_ROWCONVERT To565, SHAPE_ROWCONVERT To1555>
constexpr Step row8888[INDEXES] = {{To565, 0x78},       {To565, 0x78},         {To1555, 0x7E},
                                   {To565, 0x78},       {from8888to888, 0x7F}, {copy32, 0x7D},
                                   {c8888to4444, 0x6D}, {To1555, 0x7E}};

// The rows must stand in the order of the IX values, since lookup indexes by them; rows without an
// alpha choice are shared with the plain table.
constexpr const Step* aware[INDEXES] = {
    row4,    row8,
    row1555, row565<px565to1555a>,
    row888,  row8888<FROM8888(px8888to565a, vec565a), FROM8888(px8888to1555a, vec1555a)>,
    row4444, row42};
constexpr const Step* plain[INDEXES] = {
    row4,    row8,
    row1555, row565<px565to1555>,
    row888,  row8888<FROM8888(px8888to565, vec565), FROM8888(px8888to1555, vec1555)>,
    row4444, row42};

// Indexed by texture format. The 15 counts colour bits only; texturebytes stores such texels in
// 16.
constexpr int32_t TEXTUREBITS[TEXTURE_FORMATS] = {0, 4, 8, 16, 16, 24, 32, 16, 8, 16, 16, 15, 16};

// Index 0 is format 1 and index 6 is format 7; IX42 has no texture format and gives 0.
int32_t formatofindex(int32_t index) { return index >= IX4 && index <= IX4444 ? index + 1 : 0; }

// Texture format holding a palette of a palette kind; 0 for none.
int32_t formatofkind(int32_t kind) {
    static constexpr int32_t FORMATS[8] = {0,
                                           TEXTURE_RGB_555,
                                           TEXTURE_RGB_565,
                                           TEXTURE_RGB_888,
                                           TEXTURE_ARGB_8888,
                                           TEXTURE_ARGB_4444,
                                           TEXTURE_ARGB_1555,
                                           0};
    // Only the low byte names the kind; 0, 7 and anything above give no format.
    kind &= 0xFF;
    return kind < 8 ? FORMATS[kind] : 0;
}

int32_t texturebytes(int32_t format, int32_t count) {
    int32_t bits = TEXTUREBITS[format] == 15 ? 16 : TEXTUREBITS[format];
    // Rounds up to whole bytes, so 5 texels of 4 bits take 27 / 8 = 3. The product is 64-bit so
    // that a large count does not overflow it.
    return static_cast<int32_t>((static_cast<int64_t>(bits) * count + 7) / 8);
}

// Fills the buffers an index-to-direct step reads from a 32-bit palette.
void preparepalette(const uint32_t* argb, int32_t produced, bool alphaaware) {
    // The caller may pass the buffer itself, and memcpy must not be given overlapping blocks.
    if (argb != PALETTE_converted) std::memcpy(PALETTE_converted, argb, sizeof PALETTE_converted);
    PALETTE_inuse = PALETTE_converted;
    for (int32_t i = 0; i < 256; ++i) {
        uint32_t c = PALETTE_converted[i];
        // The 16-bit table is filled only for 15- and 16-bit products; deeper ones read
        // PALETTE_converted directly.
        switch (SHAPE_depth(produced)) {
        case 15: PALETTE_converted16[i] = PIXEL_8888to1555(c, alphaaware); break;
        case 16:
            PALETTE_converted16[i] = produced == 0x6D ? static_cast<uint16_t>(GRAPH_argbto4444(c))
                                                      : PIXEL_8888to565(c, alphaaware);
            break;
        default: break;
        }
    }
}

// A shape's colour table (or the main palette) as 256 ARGB entries, unset ones 0.
void shapepalette(const SHAPE* clut, bool usemain, uint32_t* out) {
    std::memset(out, 0, 256 * sizeof(uint32_t));
    if (usemain || clut == nullptr) {
        std::memcpy(out, PALETTE_main, 256 * sizeof(uint32_t));
        return;
    }
    uint32_t buffer[256] = {};
    const uint32_t* from = CLUT_toargb(clut, buffer);
    // Only as many entries as the table holds are copied, so higher indices stay 0.
    std::memcpy(out, from, static_cast<size_t>(CLUT_count(clut)) * sizeof(uint32_t));
}

SHAPE_ROWCONVERT lookup(int32_t from, int32_t to, bool alphaaware, int32_t* produced) {
    *produced = 0;
    // Unknown types arrive as -1 and give a null converter with produced 0, so callers can pass
    // SHAPE_convertindex results unchecked.
    if (from < 0 || from >= INDEXES || to < 0 || to >= INDEXES) return nullptr;
    const Step& step = (alphaaware ? aware : plain)[from][to];
    *produced = step.produced;
    return step.convert;
}

void cannotconvert(int32_t from, int32_t to) {
    SYS_ABORT(
        "SHAPE_converttype - UNABLE TO CONVERT TO TARGET SHAPE TYPE.\nInitial shape type ($%02x). Target "
        "shape type ($%02x)\n",
        from, to);
}

// One step over a whole shape into a new block; null without memory.
SHAPE* convertshape(const SHAPE* src, SHAPE_ROWCONVERT convert, int32_t produced) {
    int32_t sbits = SHAPE_depth(src->type), pbits = SHAPE_depth(produced);
    int32_t w = src->width, h = src->height;
    // The depth is rounded up to an even number, 15 to 16 while 4 and 24 stay, and the row to
    // whole bytes: 5 pixels of 4 bits take 3.
    int64_t pitch = ((static_cast<int64_t>(pbits) + 1) / 2 * 2 * w + 7) / 8;
    // The extra 20 bytes cover the shape header and the four-byte sentinel after the last row.
    int64_t size = pitch * h + 20;
    // The allocator takes a 32-bit size, so a larger product is refused before the cast could cut
    // it.
    if (size > INT32_MAX) return nullptr;
    char name[16];
    std::snprintf(name, sizeof name, "%dto%d", sbits, pbits);
    auto* out = static_cast<SHAPE*>(MEM_alloc(name, static_cast<int32_t>(size), MEM_defaultflags));
    if (out == nullptr) return nullptr;
    *out = {};
    out->type = static_cast<uint8_t>(produced);
    out->width = src->width;
    out->height = src->height;
    out->centrex = src->centrex;
    out->centrey = src->centrey;
    // Drops the top four bits of each half, among them bit 13, which SHAPE_textureformat reads as
    // a flag.
    out->position = src->position & 0x0FFF0FFF;
    auto* pixels = reinterpret_cast<uint8_t*>(out + 1);
    std::memcpy(pixels + pitch * h, "CSHP", 4);
    const auto* from = reinterpret_cast<const uint8_t*>(src + 1);
    int32_t spitch = SHAPE_pitch(src->type, w);
    for (int32_t y = 0; y < h; ++y) convert(pixels + pitch * y, from + static_cast<int64_t>(spitch) * y, w);
    // A changed sentinel means a row converter wrote past its last row. If the abort hook returns,
    // the shape is still handed back.
    if (std::memcmp(pixels + pitch * h, "CSHP", 4) != 0)
        SYS_ABORT("convshp - SENTINAL CORRUPTED. %dx%dx%d->%dx%dx%d\n", w, h, sbits, w, h, pbits);
    return out;
}

}  // namespace

// Several type codes share an index because their pixels convert alike. Codes not listed,
// including packed ones with bit 0x80, give -1.
int32_t SHAPE_convertindex(int32_t type) {
    switch (type) {
    case 0x01:
    case 0x40:
    case 0x7A: return IX4;
    case 0x02:
    case 0x41:
    case 0x7B: return IX8;
    case 0x03:
    case 0x7E: return IX1555;
    case 0x78: return IX565;
    // 0x04 and 0x05 hold 24 and 32 bits a pixel: they convert as 888 and 8888.
    case 0x04:
    case 0x43:
    case 0x7F: return IX888;
    case 0x05:
    case 0x7D: return IX8888;
    case 0x6D: return IX4444;
    case 0x42: return IX42;
    default: return -1;
    }
}

int32_t TEXTURE_convertindex(int32_t format) {
    switch (format) {
    case TEXTURE_INDEX_4: return IX4;
    case TEXTURE_INDEX_8: return IX8;
    // Both formats share one index, so a conversion between them is a plain copy.
    case TEXTURE_ARGB_1555:
    case TEXTURE_RGB_555: return IX1555;
    case TEXTURE_RGB_565: return IX565;
    case TEXTURE_RGB_888: return IX888;
    case TEXTURE_ARGB_8888: return IX8888;
    case TEXTURE_ARGB_4444: return IX4444;
    default: return -1;
    }
}

int32_t TEXTURE_bits(int32_t format) {
    // Formats outside the table give 0, including those made negative by the flag in the top bit.
    return format >= 0 && format < TEXTURE_FORMATS ? TEXTUREBITS[format] : 0;
}

SHAPE_ROWCONVERT SHAPE_convertstep(int32_t from, int32_t to, int32_t alphaaware, int32_t* produced) {
    return lookup(from, to, alphaaware != 0, produced);
}

SHAPE* SHAPE_converttype(const SHAPE* shape, int32_t target, int32_t usemainpalette, int32_t alphaaware) {
    // Read from the original shape, because the products of convertshape carry no colour table.
    const SHAPE* clut = SHAPE_depth(shape->type) ? SHAPE_clut(shape) : nullptr;
    SHAPE* owned = nullptr;
    const SHAPE* current = shape;
    // The step tables know only unpacked pixels. From here owned is the block to free; the
    // caller's shape is never freed.
    if (shape->type & 0x80) {
        owned = SHAPE_unpack(const_cast<SHAPE*>(shape));
        if (owned == nullptr) return nullptr;
        current = owned;
    }
    const int32_t to = SHAPE_convertindex(target);
    bool applied = false;
    // Ten steps are more than the longest path in the tables needs and keep a looping table from
    // running forever.
    for (int32_t step = 0; step < 10; ++step) {
        int32_t produced;
        SHAPE_ROWCONVERT convert = lookup(SHAPE_convertindex(current->type), to, alphaaware != 0, &produced);
        if (convert == nullptr) break;
        // The palette is needed once, at the step that leaves indices for direct colour; paths
        // that stay indexed or start from direct colour never prepare it.
        if (!applied && SHAPE_depth(current->type) <= 8 && SHAPE_depth(produced) > 8) {
            uint32_t argb[256];
            shapepalette(clut, usemainpalette != 0, argb);
            preparepalette(argb, produced, alphaaware != 0);
            applied = true;
        }
        SHAPE* product = convertshape(current, convert, produced);
        // The previous stage is freed once its rows are read, and also when the allocation failed,
        // so a null result leaves nothing allocated.
        if (owned != nullptr) MEM_free(owned);
        owned = product;
        if (product == nullptr) return nullptr;
        current = product;
        // A match on the index is enough: target 0x02 is satisfied by a product of type 0x7B. Even
        // equal types take one copying step, so the caller always gets a new block to free.
        if (produced == target || SHAPE_convertindex(produced) == to) return product;
    }
    cannotconvert(shape->type, target);
    if (owned != nullptr) MEM_free(owned);
    return nullptr;
}

SHAPE* SHAPE_converttotype(const SHAPE* shape, int32_t type) { return SHAPE_converttype(shape, type, 0, 1); }

SHAPE* SHAPE_converttodepth(const SHAPE* shape, int32_t depth) {
    return SHAPE_converttype(shape, SHAPE_typefordepth(depth), 0, 1);
}

SHAPE_ROWCONVERT SHAPE_rowconverter(const SHAPE* shape, int32_t target, int32_t alphaaware) {
    int32_t produced;
    int32_t to = SHAPE_convertindex(target);
    SHAPE_ROWCONVERT convert = lookup(SHAPE_convertindex(shape->type), to, alphaaware != 0, &produced);
    // A row converter has no room for an intermediate row, so only one-step conversions qualify: 8
    // bits to 0x7D does, 4 bits to 0x7D does not, as it passes through 8.
    if (convert == nullptr || SHAPE_convertindex(produced) != to) return nullptr;
    if (SHAPE_depth(shape->type) <= 8 && SHAPE_depth(produced) > 8) {
        uint32_t argb[256];
        shapepalette(SHAPE_depth(shape->type) ? SHAPE_clut(shape) : nullptr, false, argb);
        // The returned routine reads the shared palette buffers when it runs, so its rows must be
        // converted before another palette is prepared.
        preparepalette(argb, produced, alphaaware != 0);
    }
    return convert;
}

namespace {

// Converts a palette of a palette kind into what an index-to-direct step reads.
void texturepalette(int32_t kind, const void* clut, int32_t produced, int32_t entries) {
    int32_t from = formatofkind(kind);
    if (clut == nullptr || from == 0) {
        // No palette of a known kind: the indices refer to the main palette.
        clut = PALETTE_main;
        from = TEXTURE_ARGB_8888;
        entries = 256;
    }
    int32_t depth = SHAPE_depth(produced);
    if (depth > 16) {
        // Zeroed first so that indices beyond a short palette give 0.
        std::memset(PALETTE_converted, 0, sizeof PALETTE_converted);
        // The palette is converted as if it were a row of texels. Both formats are direct colour,
        // so the nested call never comes back here. Even an 888 product needs 32-bit entries,
        // because from8to888 reads them.
        TEXTURE_converttype(from, 0, TEXTURE_ARGB_8888, 0, clut, PALETTE_converted, nullptr, nullptr,
                            entries);
        PALETTE_inuse = PALETTE_converted;
    } else {
        // Here the entries take the exact 16-bit layout of the product, as the row step only
        // copies them.
        int32_t format = formatofindex(SHAPE_convertindex(produced));
        std::memset(PALETTE_converted16, 0, sizeof PALETTE_converted16);
        TEXTURE_converttype(from, 0, format, 0, clut, PALETTE_converted16, nullptr, nullptr, entries);
    }
}

}  // namespace

// Runs the same step tables as SHAPE_converttype, but on a plain run of count texels written into
// the caller's buffer. Returns 1 on success and 0 when a step or its memory is lacking.
int32_t TEXTURE_converttype(int32_t srcformat, int32_t srcpalette, int32_t dstformat, int32_t dstpalette,
                            const void* srctexels, void* dsttexels, const void* srcclut, void* dstclut,
                            int32_t count) {
    const int32_t initial = srcformat;
    void* unpacked = nullptr;
    if (srcformat == TEXTURE_TEX_565) {
        int32_t size = texturebytes(TEXTURE_RGB_565, count);
        unpacked = MEM_alloc("TEXto565", size, MEM_defaultflags);
        // A body that does not unpack to the expected size becomes all zero texels, and the
        // conversion goes on.
        if (unpacked == nullptr) return 0;
        // The packed body is never longer than twice the pixels it gives.
        if (PACK_unpack(srctexels, size * 2 + 64, unpacked, size) != size) std::memset(unpacked, 0, size);
        srctexels = unpacked;
        srcformat = TEXTURE_RGB_565;
    }
    const int32_t to = TEXTURE_convertindex(dstformat);
    int32_t from = TEXTURE_convertindex(srcformat);
    const void* current = srctexels;
    void* intermediate = nullptr;
    bool applied = false;
    int32_t result = 0;
    for (int32_t step = 0; step < 10; ++step) {
        int32_t produced;
        SHAPE_ROWCONVERT convert = lookup(from, to, true, &produced);
        if (convert == nullptr) {
            SYS_ABORT(
                "TEXTURE_converttype - UNABLE TO CONVERT TO TARGET TEXTURE TYPE.\nInitial texture type "
                "($%02x). Target texture type ($%02x)\n",
                initial, dstformat);
            break;
        }
        // The step's product becomes the next source: its index drives the lookup and its format
        // gives the bit count and the buffer size.
        int32_t next = SHAPE_convertindex(produced);
        int32_t pformat = formatofindex(next);
        int32_t sbits = TEXTURE_bits(srcformat), pbits = TEXTURE_bits(pformat);
        bool last = next == to;
        if (!applied && sbits <= 8 && pbits > 8) {
            // The palette length follows from the source depth: 16 entries for 4 bits and 256 for
            // 8.
            texturepalette(srcpalette, srcclut, produced, 1 << sbits);
            applied = true;
        }
        // The last step writes straight to the caller's buffer, so a one-step conversion allocates
        // no intermediate.
        void* dest = dsttexels;
        if (!last) {
            char name[16];
            std::snprintf(name, sizeof name, "%dto%d", sbits, pbits);
            dest = MEM_alloc(name, texturebytes(pformat, count), MEM_defaultflags);
            if (dest == nullptr) break;
        }
        convert(dest, current, count);
        if (intermediate != nullptr) MEM_free(intermediate);
        // Null after the last step, so that the caller's buffer is never taken for a block to
        // free.
        intermediate = last ? nullptr : dest;
        current = dest;
        from = next;
        srcformat = pformat;
        if (last) {
            result = 1;
            break;
        }
    }
    if (intermediate != nullptr) MEM_free(intermediate);
    if (unpacked != nullptr) MEM_free(unpacked);
    int32_t pfrom = formatofkind(srcpalette), pto = formatofkind(dstpalette);
    // As many entries as both palettes hold: a 4-bit texture's palette has 16.
    int32_t bits = TEXTURE_bits(dstformat);
    // The smaller depth decides: 4-bit texels widened to 8 bits convert 1 << 4 = 16 entries.
    if (TEXTURE_bits(initial) < bits) bits = TEXTURE_bits(initial);
    // The palette itself is converted only when the result is still indexed and both palettes are
    // given with known kinds.
    if (result && TEXTURE_bits(dstformat) <= 8 && srcclut && dstclut && pfrom && pto)
        TEXTURE_converttype(pfrom, 0, pto, 0, srcclut, dstclut, nullptr, nullptr, 1 << bits);
    return result;
}

int32_t SHAPE_textureformat(const SHAPE* shape) {
    if (shape == nullptr) return 0;
    int32_t format;
    switch (shape->type) {
    case 0x20:
    case 0x21:
    case 0x2D:
    case 0x40:
    case 0x7A: format = 1; break;
    case 0x23:
    case 0x29:
    case 0x41:
    case 0x7B: format = 2; break;
    case 0x03:
    case 0x24:
    case 0x42:
    case 0x7E: format = 3; break;
    case 0x2A:
    case 0x78: format = 4; break;
    case 0x04:
    case 0x43:
    case 0x7F: format = 5; break;
    case 0x05:
    case 0x7D: format = 6; break;
    case 0x6D: format = 7; break;
    case 0xF8: {
        const auto* after = reinterpret_cast<const uint8_t*>(shape + 1);
        // The first two bytes after the header tell this case apart: 0x18 followed by 0xFB gives
        // 12, anything else 0.
        format = (after[0] << 8 | after[1]) == 0x18FB ? 12 : 0;
        break;
    }
    default: format = 0; break;
    }
    // The flag makes the result negative, and it is set even beside format 0, so mask the top bit
    // before comparing formats.
    if (shape->position & (1u << 13)) format |= static_cast<int32_t>(0x80000000u);
    return format;
}
