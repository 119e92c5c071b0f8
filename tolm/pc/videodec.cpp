// The RUV frame decoder: intra blocks as an 8 x 8 DCT with the zigzag scan and the
// MPEG intra matrix and coefficient codes; predicted blocks copied from the previous
// frame at a motion offset plus a brightness offset.
#include <cmath>
#include <cstring>

#include "tolm/pc/video.h"

// Looks transposed against the usual row-major zigzag because positions are 8h + v: entry 1 is 8,
// meaning h = 1, v = 0, and entry 2 is 1, meaning h = 0, v = 1.
const uint8_t VIDEO_scanorder[64] = {0,  8,  1,  2,  9,  16, 24, 17, 10, 3,  4,  11, 18, 25, 32, 40,
                                     33, 26, 19, 12, 5,  6,  13, 20, 27, 34, 41, 48, 56, 49, 42, 35,
                                     28, 21, 14, 7,  15, 22, 29, 36, 43, 50, 57, 58, 51, 44, 37, 30,
                                     23, 31, 38, 45, 52, 59, 60, 53, 46, 39, 47, 54, 61, 62, 55, 63};

// Entry 0 has no effect: VIDEO_beginframe sets the DC step to a constant and scales entries 1 to
// 63.
const uint8_t VIDEO_weights[64] = {8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37,
                                   19, 22, 26, 27, 29, 34, 34, 38, 22, 22, 26, 27, 29, 34, 37, 40,
                                   22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
                                   26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

int32_t VIDEO_prescale[64];

// Levels are magnitudes; readcode takes the sign bit afterwards. Code 0101 followed by a 1 skips
// two coefficients and gives level -1. No code may begin with another, or one would overwrite the
// other's lookup cells.
const VIDEO_CODE VIDEO_codes[VIDEO_CODECOUNT] = {
    {0b11, 2, 0, 1},
    {0b011, 3, 1, 1},
    {0b0100, 4, 0, 2},
    {0b0101, 4, 2, 1},
    {0b00101, 5, 0, 3},
    {0b00111, 5, 3, 1},
    {0b00110, 5, 4, 1},
    {0b000110, 6, 1, 2},
    {0b000111, 6, 5, 1},
    {0b000101, 6, 6, 1},
    {0b000100, 6, 7, 1},
    {0b0000110, 7, 0, 4},
    {0b0000100, 7, 2, 2},
    {0b0000111, 7, 8, 1},
    {0b0000101, 7, 9, 1},
    {0b00100110, 8, 0, 5},
    {0b00100001, 8, 0, 6},
    {0b00100101, 8, 1, 3},
    {0b00100100, 8, 3, 2},
    {0b00100111, 8, 10, 1},
    {0b00100011, 8, 11, 1},
    {0b00100010, 8, 12, 1},
    {0b00100000, 8, 13, 1},
    {0b0000001010, 10, 0, 7},
    {0b0000001100, 10, 1, 4},
    {0b0000001011, 10, 2, 3},
    {0b0000001111, 10, 4, 2},
    {0b0000001001, 10, 5, 2},
    {0b0000001110, 10, 14, 1},
    {0b0000001101, 10, 15, 1},
    {0b0000001000, 10, 16, 1},
    {0b000000011101, 12, 0, 8},
    {0b000000011000, 12, 0, 9},
    {0b000000010011, 12, 0, 10},
    {0b000000010000, 12, 0, 11},
    {0b000000011011, 12, 1, 5},
    {0b000000010100, 12, 2, 4},
    {0b000000011100, 12, 3, 3},
    {0b000000010010, 12, 4, 3},
    {0b000000011110, 12, 6, 2},
    {0b000000010101, 12, 7, 2},
    {0b000000010001, 12, 8, 2},
    {0b000000011111, 12, 17, 1},
    {0b000000011010, 12, 18, 1},
    {0b000000011001, 12, 19, 1},
    {0b000000010111, 12, 20, 1},
    {0b000000010110, 12, 21, 1},
    {0b0000000011010, 13, 0, 12},
    {0b0000000011001, 13, 0, 13},
    {0b0000000011000, 13, 0, 14},
    {0b0000000010111, 13, 0, 15},
    {0b0000000010110, 13, 1, 6},
    {0b0000000010101, 13, 1, 7},
    {0b0000000010100, 13, 2, 5},
    {0b0000000010011, 13, 3, 4},
    {0b0000000010010, 13, 5, 3},
    {0b0000000010001, 13, 9, 2},
    {0b0000000010000, 13, 10, 2},
    {0b0000000011111, 13, 22, 1},
    {0b0000000011110, 13, 23, 1},
    {0b0000000011101, 13, 24, 1},
    {0b0000000011100, 13, 25, 1},
    {0b0000000011011, 13, 26, 1},
    {0b00000000011111, 14, 0, 16},
    {0b00000000011110, 14, 0, 17},
    {0b00000000011101, 14, 0, 18},
    {0b00000000011100, 14, 0, 19},
    {0b00000000011011, 14, 0, 20},
    {0b00000000011010, 14, 0, 21},
    {0b00000000011001, 14, 0, 22},
    {0b00000000011000, 14, 0, 23},
    {0b00000000010111, 14, 0, 24},
    {0b00000000010110, 14, 0, 25},
    {0b00000000010101, 14, 0, 26},
    {0b00000000010100, 14, 0, 27},
    {0b00000000010011, 14, 0, 28},
    {0b00000000010010, 14, 0, 29},
    {0b00000000010001, 14, 0, 30},
    {0b00000000010000, 14, 0, 31},
    {0b000000000011000, 15, 0, 32},
    {0b000000000010111, 15, 0, 33},
    {0b000000000010110, 15, 0, 34},
    {0b000000000010101, 15, 0, 35},
    {0b000000000010100, 15, 0, 36},
    {0b000000000010011, 15, 0, 37},
    {0b000000000010010, 15, 0, 38},
    {0b000000000010001, 15, 0, 39},
    {0b000000000010000, 15, 0, 40},
    {0b000000000011111, 15, 1, 8},
    {0b000000000011110, 15, 1, 9},
    {0b000000000011101, 15, 1, 10},
    {0b000000000011100, 15, 1, 11},
    {0b000000000011011, 15, 1, 12},
    {0b000000000011010, 15, 1, 13},
    {0b000000000011001, 15, 1, 14},
    {0b0000000000010011, 16, 1, 15},
    {0b0000000000010010, 16, 1, 16},
    {0b0000000000010001, 16, 1, 17},
    {0b0000000000010000, 16, 1, 18},
    {0b0000000000010100, 16, 6, 3},
    {0b0000000000011010, 16, 11, 2},
    {0b0000000000011001, 16, 12, 2},
    {0b0000000000011000, 16, 13, 2},
    {0b0000000000010111, 16, 14, 2},
    {0b0000000000010110, 16, 15, 2},
    {0b0000000000010101, 16, 16, 2},
    {0b0000000000011111, 16, 27, 1},
    {0b0000000000011110, 16, 28, 1},
    {0b0000000000011101, 16, 29, 1},
    {0b0000000000011100, 16, 30, 1},
    {0b0000000000011011, 16, 31, 1},
};

namespace {

// One lookup cell: the code's length (0: no such code), run and level; level 0 marks the
// end of block (run 0) or the escape (run 1).
struct Cell {
    // Stays 0 in cells that place never fills, which is how readcode recognises bits that are no
    // code.
    uint8_t length;
    uint8_t run;
    uint16_t level;
};
constexpr uint16_t KIND_END = 0, KIND_ESCAPE = 1;

// State kept between VIDEO_beginframe and the VIDEO_decodeframe calls that follow it. There is one
// instance, so two streams cannot be interleaved within a frame. The data is borrowed, not copied:
// the caller keeps it alive until the last macroblock is decoded.
struct Decoder {
    // Bit window.
    const uint8_t* data;
    size_t length;
    size_t words;  // 16-bit words in the data, an odd last byte counting as one
    size_t next;   // index of the next word to load
    // The next unread bit is bit 31. Below it, skip keeps at least 16 bits loaded, enough for the
    // longest code.
    uint32_t window;
    int32_t valid;

    int32_t predicted;
    int32_t width, height;
    int32_t macroblock;  // index of the next macroblock

    int32_t dq[64];
    int32_t coefficient[64];
    // Block values have 16 fractional bits and are centred on zero, so 0 stands for sample 64.
    int32_t luma[16 * 16];
    int32_t cb[8 * 8];
    int32_t cr[8 * 8];

    uint8_t clamp[256];
    Cell shortcodes[256];  // by the top 8 bits when they are not six zeros
    Cell longcodes[1024];  // by the top 16 bits when the code begins with six zeros
    bool built;
};
Decoder D;

// Left-justifies the code in 16 bits and fills every cell whose index starts with it, so one
// lookup works whatever bits follow. 0101 becomes 0x5000 and fills short cells 0x50 to 0x5F;
// 0000001010 becomes 0x280 and fills long cells 0x280 to 0x2BF. A code from 0x400 up must have at
// most 8 bits, or the shift count goes negative.
void place(uint16_t bits, uint8_t length, Cell cell) {
    cell.length = length;
    const uint32_t top16 = uint32_t{bits} << (16 - length);
    if (top16 >= 0x400) {
        const uint32_t first = top16 >> 8, count = 1u << (8 - length);
        for (uint32_t i = 0; i < count; ++i) D.shortcodes[first + i] = cell;
    } else {
        const uint32_t count = 1u << (16 - length);
        for (uint32_t i = 0; i < count; ++i) D.longcodes[top16 + i] = cell;
    }
}

void buildtables() {
    // Maps a signed byte to a sample: byte 200 is -56 and gives 8, while 100 is held at 63 and
    // gives 127.
    for (int32_t b = 0; b < 256; ++b) {
        const int32_t s = static_cast<int8_t>(b);
        D.clamp[b] = static_cast<uint8_t>((s < -64 ? -64 : s > 63 ? 63 : s) + 64);
    }
    std::memset(D.shortcodes, 0, sizeof D.shortcodes);
    std::memset(D.longcodes, 0, sizeof D.longcodes);
    for (const VIDEO_CODE& c : VIDEO_codes) place(c.bits, c.length, {0, c.run, c.level});
    place(VIDEO_ENDBITS, VIDEO_ENDLENGTH, {0, 0, KIND_END});
    place(VIDEO_ESCAPEBITS, VIDEO_ESCAPELENGTH, {0, KIND_ESCAPE, 0});
    // The transform weights its inputs unevenly by frequency, and dividing by s(h) s(v) in the
    // dequantiser evens that out. s(1) is about 1.387, so position 1 gets 5906, while position 0
    // keeps 8192.
    auto s = [](int32_t k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16); };
    for (int32_t h = 0; h < 8; ++h)
        for (int32_t v = 0; v < 8; ++v)
            VIDEO_prescale[8 * h + v] = static_cast<int32_t>(std::lround(8192.0 / (s(h) * s(v))));
    D.built = true;
}

// ---- Bit reader -----------------------------------------------------------------------

uint32_t loadword() {
    const size_t i = D.next++;
    // Sixteen zero bits are no code, so once the data has run out readcode ends each block at
    // once.
    if (i >= D.words) return 0;
    // The second byte is the high one: bytes 0x34, 0x12 make 0x1234, read from its top bit down.
    const uint32_t high = 2 * i + 1 < D.length ? D.data[2 * i + 1] : 0;
    return D.data[2 * i] | high << 8;
}

// k must be 1 to 16: a shift by 32 for k = 0 is undefined, and beyond 16 the bits may not be
// loaded yet.
uint32_t peek(int32_t k) { return D.window >> (32 - k); }

void skip(int32_t n) {
    D.window <<= n;
    D.valid -= n;
    if (D.valid < 16) {
        // The new word goes directly below the bits still held. With 10 left it is shifted by 6
        // into bits 6 to 21, and valid becomes 26.
        D.window |= loadword() << (16 - D.valid);
        D.valid += 16;
    }
}

uint32_t take(int32_t k) {
    const uint32_t v = peek(k);
    skip(k);
    return v;
}

// "0" 0, "10" + 4 bits m + 1, "11" + 4 bits m - 16.
int32_t smallvalue() {
    // A zero costs one bit, other values six. They span 1 to 16 and -16 to -1, so 0 has a single
    // spelling.
    if (take(1) == 0) return 0;
    const uint32_t negative = take(1);
    const int32_t m = static_cast<int32_t>(take(4));
    return negative ? m - 16 : m + 1;
}

// ---- Inverse transform ------------------------------------------------------------------

int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
// Adding in 64 bits and keeping the low 32 makes extreme coefficients wrap, where plain signed
// overflow would be undefined.
int32_t add(int32_t a, int32_t b) { return wrap(int64_t{a} + b); }
int32_t sub(int32_t a, int32_t b) { return wrap(int64_t{a} - b); }

// About w / sqrt 2, always even.
int32_t halfroot(int32_t w) { return wrap(2 * ((int64_t{w} * 0x5A82799A) >> 32)); }

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t roundeven(double v) { return wrap(static_cast<int64_t>(std::nearbyint(v))); }

float single(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
const double K_Z = single(0x3EC3EF15), K_B = single(0x3F0A8BD4), K_D = single(0x3FA73D75);

// The 8-point transform T; in[] and out[] are strided.
void transform(const int32_t* in, int32_t instride, int32_t* out, int32_t outstride) {
    const int32_t x0 = in[0], x1 = in[instride], x2 = in[2 * instride], x3 = in[3 * instride];
    const int32_t x4 = in[4 * instride], x5 = in[5 * instride], x6 = in[6 * instride], x7 = in[7 * instride];
    const int32_t a = add(x3, x5), b = sub(x5, x3), c = add(x1, x7), d = sub(x1, x7), s = add(a, c);
    const double z = static_cast<double>(add(b, d)) * K_Z;
    const int32_t A = roundeven(static_cast<double>(b) * K_B + z);
    const int32_t B = roundeven(static_cast<double>(d) * K_D - z);
    const int32_t m = halfroot(sub(c, a));
    const int32_t o1 = add(A, m), o2 = add(B, m), o3 = add(B, s);
    const int32_t u = halfroot(sub(x2, x6));
    const int32_t e = add(add(x2, x6), u), f = add(x0, x4), g = sub(x0, x4);
    const int32_t fe = add(f, e), fme = sub(f, e), gu = add(g, u), gmu = sub(g, u);
    // Outputs i and 7 - i are one even part plus and minus one odd part. With x0 alone set, the
    // odd parts and e are zero and each output equals x0.
    out[0] = add(fe, o3);
    out[7 * outstride] = sub(fe, o3);
    out[1 * outstride] = add(gu, o2);
    out[6 * outstride] = sub(gu, o2);
    out[2 * outstride] = add(gmu, o1);
    out[5 * outstride] = sub(gmu, o1);
    out[3 * outstride] = add(fme, A);
    out[4 * outstride] = sub(fme, A);
}

// Coefficients (position 8h + v) to values at block, rows `pitch` values apart.
void inverse(const int32_t* coefficient, int32_t* block, int32_t pitch) {
    int32_t middle[64];  // row r, column h
    // The first pass runs over v for each h and writes column h of middle; the second runs over h
    // along each row. Swapping the strides would transpose the picture block.
    for (int32_t h = 0; h < 8; ++h) transform(coefficient + 8 * h, 1, middle + h, 8);
    for (int32_t r = 0; r < 8; ++r) transform(middle + 8 * r, 1, block + r * pitch, 1);
}

// ---- Blocks ---------------------------------------------------------------------------

void fill(int32_t* block, int32_t pitch, int32_t value) {
    for (int32_t r = 0; r < 8; ++r)
        for (int32_t i = 0; i < 8; ++i) block[r * pitch + i] = value;
}

// Reads one code: false at the end of the block.
bool readcode(int32_t* run, int32_t* level) {
    const uint32_t top = peek(16);
    // Below 0x400 the 16 bits are themselves the index into the 1024 long cells.
    const Cell cell = top >= 0x400 ? D.shortcodes[top >> 8] : D.longcodes[top];
    if (cell.length == 0) {
        // Not a code of the table: the block ends here.
        skip(16);
        return false;
    }
    skip(cell.length);
    if (cell.level == 0 && cell.run == KIND_END) return false;
    if (cell.level == 0) {
        // An escape carries its level first, in two's complement with no separate sign bit: 0x3FF
        // gives 1023 - 1024 = -1.
        const uint32_t l = take(10);
        *level = static_cast<int32_t>(l) - static_cast<int32_t>((l & 0x200) << 1);
        *run = static_cast<int32_t>(take(6));
        return true;
    }
    *run = cell.run;
    *level = take(1) ? -int32_t{cell.level} : cell.level;
    return true;
}

void intrablock(int32_t* block, int32_t pitch) {
    std::memset(D.coefficient, 0, sizeof D.coefficient);
    // The DC is signed and in half units, as dq[0] is 32768: c = 10 gives 327680, which is 5.0,
    // and a flat block then shows sample 69.
    const int32_t c = static_cast<int8_t>(take(8));
    const int32_t dc = wrap(int64_t{c} * D.dq[0]);
    int32_t n = 1, run = 0, level = 0;
    while (readcode(&run, &level)) {
        // n is the scan index of the next coefficient. A first code with run 2 moves it from 1 to
        // 3, which is position 2. The range check has to precede the lookup, whose table ends at
        // 63.
        n += run;
        if (n > 63) break;  // a run past the block ends it
        const int32_t p = VIDEO_scanorder[n];
        D.coefficient[p] =
            static_cast<int32_t>(static_cast<uint32_t>(level) * static_cast<uint32_t>(D.dq[p]));
        ++n;
    }
    // No coefficient code was read, so the block is flat. The inverse transform of a lone DC gives
    // the same values at more cost.
    if (n == 1) {
        fill(block, pitch, dc);
        return;
    }
    D.coefficient[0] = dc;
    inverse(D.coefficient, block, pitch);
}

int32_t clampint(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Blocks 0 to 3 are quadrants of one 16-wide buffer: k = 3 starts at 128 + 8 = 136, which is row
// 8, column 8.
int32_t* blockat(int32_t k, int32_t* pitch) {
    if (k < 4) {
        *pitch = 16;
        return D.luma + 16 * 8 * (k >> 1) + 8 * (k & 1);
    }
    *pitch = 8;
    return k == 4 ? D.cb : D.cr;
}

// The sample byte of a reference value as a block value: (sample + d - 64) in its
// integer part, 8-bit arithmetic.
int32_t predictedvalue(uint32_t sample, int32_t d) {
    // The cast to uint8_t drops the neighbouring samples left in the shifted word. Sample 100 with
    // d = 3 gives 39 and comes out as 103; 120 with d = 16 gives 72, is held at 63 and comes out
    // as 127.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(sample + d - 64)) << 16);
}

// Block k of the macroblock at (mx, my), copied from the reference frame (its base)
// at the motion offset; samples outside the frame come from its nearest edge.
void predictedblock(int32_t k, int32_t* block, const VIDEO_FRAME* frame, int32_t mx, int32_t my, int32_t dx,
                    int32_t dy, int32_t d) {
    const int32_t rowwords = D.width / 2;
    if (k < 4) {
        for (int32_t j = 0; j < 8; ++j) {
            const int32_t y = clampint(my + 8 * (k >> 1) + dy + j, 0, D.height - 1);
            for (int32_t i = 0; i < 8; ++i) {
                const int32_t x = clampint(mx + 8 * (k & 1) + dx + i, 0, D.width - 1);
                const uint32_t word = frame[y * rowwords + x / 2];
                block[j * 16 + i] = predictedvalue(word >> ((x & 1) ? 16 : 24), d);
            }
        }
        return;
    }
    const int32_t shift = k == 4 ? 8 : 0;
    for (int32_t j = 0; j < 8; ++j) {
        // A chroma row stands for two frame rows, so j steps by 2 while dy stays in whole rows.
        const int32_t y = clampint(my + dy + 2 * j, 0, D.height - 1);
        for (int32_t i = 0; i < 8; ++i) {
            // Columns here are pixel pairs, so horizontal motion is halved, rounding down: dx = -3
            // becomes -2.
            const int32_t column = clampint(mx / 2 + (dx >> 1) + i, 0, rowwords - 1);
            block[j * 8 + i] = predictedvalue(frame[y * rowwords + column] >> shift, d);
        }
    }
}

uint32_t sample(int32_t value) { return D.clamp[(static_cast<uint32_t>(value) >> 16) & 0xFF]; }

void writeout(VIDEO_FRAME* output) {
    for (int32_t r = 0; r < 16; ++r) {
        VIDEO_FRAME* row = output + r * (D.width / 2);
        const int32_t* y = D.luma + 16 * r;
        // Rows r and r + 1 of an even r share one chroma row.
        const int32_t* u = D.cb + 8 * (r / 2);
        const int32_t* v = D.cr + 8 * (r / 2);
        for (int32_t i = 0; i < 8; ++i)
            row[i] = sample(y[2 * i]) << 24 | sample(y[2 * i + 1]) << 16 | sample(u[i]) << 8 | sample(v[i]);
    }
}

}  // namespace

// Has to run before the macroblocks of each frame: it rewinds the bit reader and the macroblock
// count and rebuilds the dequantiser. Null data counts as length 0.
void VIDEO_beginframe(const void* data, size_t length, int32_t predicted, int32_t quality, int32_t width,
                      int32_t height) {
    if (!D.built) buildtables();
    D.data = static_cast<const uint8_t*>(data);
    D.length = data == nullptr ? 0 : length;
    D.words = (D.length + 1) / 2;
    D.next = 0;
    D.window = loadword() << 16;
    D.window |= loadword();
    D.valid = 32;
    D.predicted = predicted != 0;
    // A size that is not a positive multiple of 16 becomes 0, which makes VIDEO_decodeframe return
    // at once.
    D.width = width > 0 && width % 16 == 0 ? width : 0;
    D.height = height > 0 && height % 16 == 0 ? height : 0;
    D.macroblock = 0;
    D.dq[0] = 32768;
    for (int32_t p = 1; p < 64; ++p) {
        // Shifts the product down by 16 and adds bit 15 to round. Weight 16 at quality 2 and
        // position 1 gives 131072 * 5906 / 65536 = 11812.
        const int64_t t = int64_t{VIDEO_weights[p] * quality * 4096} * VIDEO_prescale[p];
        D.dq[p] = wrap((t >> 16) + ((t >> 15) & 1));
    }
}

const int32_t* VIDEO_dequantiser() { return D.dq; }

void VIDEO_decodeframe(const VIDEO_FRAME* reference, VIDEO_FRAME* output, int32_t width) {
    const int32_t across = D.width / 16;
    // The zero test protects the divisions below. At 320 x 240 there are 20 * 15 = 300
    // macroblocks, and a 301st call does nothing.
    if (across == 0 || width != D.width || D.macroblock >= across * (D.height / 16)) return;
    const int32_t mx = 16 * (D.macroblock % across), my = 16 * (D.macroblock / across);
    ++D.macroblock;
    // The reference frame's base, so that motion can be kept inside it.
    const VIDEO_FRAME* base = reference == nullptr ? nullptr : reference - (my * (D.width / 2) + mx / 2);

    uint32_t predictedflags = 0;
    int32_t dx = 0, dy = 0;
    if (D.predicted) {
        bool motion = true;
        // Prefix 1 predicts all six blocks, 01 brings a mask, and 00 leaves them all intra with no
        // motion in the stream.
        if (peek(1) == 1) {
            skip(1);
            predictedflags = 0x3F;
        } else if (take(2) == 1) {
            // Bit k marks block k. The top two of the eight bits are ignored but still have to be
            // consumed.
            predictedflags = take(8) & 0x3F;
        } else {
            motion = false;
        }
        if (motion) {
            dx = smallvalue();
            dy = smallvalue();
        }
    }
    for (int32_t k = 0; k < 6; ++k) {
        int32_t pitch = 0;
        int32_t* block = blockat(k, &pitch);
        if (predictedflags >> k & 1) {
            // Read even without a reference, since the next block's bits follow it.
            const int32_t d = smallvalue();
            if (base != nullptr) {
                predictedblock(k, block, base, mx, my, dx, dy, d);
            } else {
                fill(block, pitch, 0);  // no reference: neutral grey
            }
        } else {
            intrablock(block, pitch);
        }
    }
    // Waits for all six blocks, because each output word combines two luma samples with one of
    // each chroma block.
    writeout(output);
}
