// Packed data: header rules, the five decoders and the dispatcher.
// Every decoder checks each command against the source end and the destination's
// unpacked size before it copies, so a damaged block gives 0 instead of touching
// memory outside either buffer.
#include "tolm/cmn/loadpack.h"

#include "tolm/cmn/abort.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/mem.h"

#include <emmintrin.h>

#include <array>
#include <bit>
#include <cstring>

namespace {

using u8 = uint8_t;

constexpr bool known_method(int method) {
    switch (method) {
    case PACK_LZ:
    case PACK_BC:
    case PACK_HUFF:
    case PACK_HUFFSUM:
    case PACK_HUFFSUM2:
    case PACK_PAIR:
    case PACK_RLE: return true;
    default: return false;
    }
}

uint32_t be16(const u8* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t be24(const u8* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; }

// The extra header bytes: methods 0x18 and 0x4A never have them, 0x46 only in its
// 0x47 0xFB form, the others whenever bit 0 of the method byte is set.
size_t size_offset_for(const u8* s, int method) {
    switch (method) {
    case PACK_LZ:
    case PACK_HUFF:
    case PACK_HUFFSUM:
    case PACK_HUFFSUM2: return (s[0] & 1) ? 5 : 2;
    case PACK_PAIR: return (s[0] == 0x47 && s[1] == PACK_MARKER) ? 5 : 2;
    default: return 2;
    }
}

// Common start of every decoder: the unpacked size and where the body begins.
struct Frame {
    const u8* in;   // body
    const u8* end;  // end of source
    u8* base;       // destination start
    u8* out;
    u8* outend;  // destination start + unpacked size
    int32_t size;
};

bool open_frame(const void* source, int32_t length, void* destination, int32_t capacity, size_t sizeoffset,
                size_t bodyoffset, Frame& f) {
    if (!source || length < 0 || capacity < 0) return false;
    const u8* s = static_cast<const u8*>(source);
    if (size_t(length) < bodyoffset || size_t(length) < sizeoffset + 3) return false;
    const uint32_t size = be24(s + sizeoffset);
    if (size == 0 || size > uint32_t(capacity) || !destination) return false;
    f.in = s + bodyoffset;
    f.end = s + length;
    f.base = static_cast<u8*>(destination);
    f.out = f.base;
    f.outend = f.base + size;
    f.size = int32_t(size);
    return true;
}

size_t left(const u8* p, const u8* end) { return size_t(end - p); }

}  // namespace

// ---------------------------------------------------------------- header

int PACK_method(const void* source, int32_t length) {
    if (!source || length < 2) return 0;
    const u8* s = static_cast<const u8*>(source);
    if (s[1] != PACK_MARKER && s[1] != PACK_MARKER2) return 0;
    const int method = s[0] & 0xFE;
    return known_method(method) ? method : 0;
}

int PACK_sizeoffset(const void* source, int32_t length) {
    const int method = PACK_method(source, length);
    return method ? int(size_offset_for(static_cast<const u8*>(source), method)) : 2;
}

int32_t PACK_headersize(const void* source, int32_t length) {
    if (!source || length < 5) return 0;
    return int32_t(be24(static_cast<const u8*>(source) + 2));
}

int32_t PACK_getsize(const void* source, int32_t length) {
    const int method = PACK_method(source, length);
    if (!method) return 0;
    const size_t at = size_offset_for(static_cast<const u8*>(source), method);
    if (size_t(length) < at + 3) return 0;
    return int32_t(be24(static_cast<const u8*>(source) + at));
}

int32_t PACK_decodeany(const void* source, int32_t length, void* destination, int32_t capacity) {
    switch (PACK_method(source, length)) {
    case PACK_LZ: return PACK_decode10(source, length, destination, capacity);
    case PACK_BC: return PACK_decode18(source, length, destination, capacity);
    case PACK_HUFF:
    case PACK_HUFFSUM:
    case PACK_HUFFSUM2: return PACK_decode30(source, length, destination, capacity);
    case PACK_PAIR: return PACK_decode46(source, length, destination, capacity);
    case PACK_RLE: return PACK_decode4a(source, length, destination, capacity);
    default: return 0;
    }
}

// ---------------------------------------------------------------- copies

void PACK_copybytes(u8* destination, const u8* source, size_t count) {
    for (size_t i = 0; i < count; ++i) destination[i] = source[i];
}

namespace {

template <size_t N>
inline void move(u8* d, const u8* s) {
    u8 t[N];
    std::memcpy(t, s, N);
    std::memcpy(d, t, N);
}

// Runs of separate buffers: short ones as two overlapping fixed moves, exact to the byte.
inline void copyrun(u8* d, const u8* s, size_t n) {
    if (n > 32) {
        std::memcpy(d, s, n);
    } else if (n >= 16) {
        u8 head[16], tail[16];
        std::memcpy(head, s, 16);
        std::memcpy(tail, s + n - 16, 16);
        std::memcpy(d, head, 16);
        std::memcpy(d + n - 16, tail, 16);
    } else if (n >= 8) {
        u8 head[8], tail[8];
        std::memcpy(head, s, 8);
        std::memcpy(tail, s + n - 8, 8);
        std::memcpy(d, head, 8);
        std::memcpy(d + n - 8, tail, 8);
    } else if (n >= 4) {
        u8 head[4], tail[4];
        std::memcpy(head, s, 4);
        std::memcpy(tail, s + n - 4, 4);
        std::memcpy(d, head, 4);
        std::memcpy(d + n - 4, tail, 4);
    } else {
        for (size_t i = 0; i < n; ++i) d[i] = s[i];
    }
}

}  // namespace

void PACK_copywords(u8* destination, const u8* source, size_t count) { copyrun(destination, source, count); }

void PACK_copymatch(u8* out, size_t offset, size_t count) {
    const u8* from = out - offset;
    if (offset == 1) {
        std::memset(out, from[0], count);
    } else if (offset >= count) {
        copyrun(out, from, count);
    } else if (offset >= 16) {
        // Each 16-byte step reads only bytes already written.
        for (; count >= 16; out += 16, from += 16, count -= 16) move<16>(out, from);
        copyrun(out, from, count);
    } else {
        // The bytes from `from` repeat with the offset's period: each copy doubles the
        // stretch already written, and never reads what it writes.
        const u8* const start = from;
        while (count) {
            const size_t have = size_t(out - start);
            const size_t n = have < count ? have : count;
            copyrun(out, start, n);
            out += n;
            count -= n;
        }
    }
}

// ---------------------------------------------------------------- method 0x10

namespace {

// Copies `count` bytes in whole 16-byte steps, so up to 15 bytes past the count change.
// Each step reads only bytes written before it when the source is 16 or more behind.
inline void copy_steps(u8* d, const u8* s, size_t count) {
    size_t i = 0;
    do {
        move<16>(d + i, s + i);
        i += 16;
    } while (i < count);
}

// The commands. Copies go in whole 16-byte steps where the room behind them allows,
// changing bytes past the output so far that later commands write again; a refused
// block may leave those changed, but never a byte past the unpacked size.
bool lz_commands(const Frame& f) {
    const u8* in = f.in;
    u8* out = f.out;
    for (;;) {
        const size_t avail = left(in, f.end);
        if (avail == 0) return false;
        const uint32_t b0 = in[0];
        size_t literals, count = 0, offset = 0;
        bool last = false;
        if (b0 < 0x80) {
            if (avail < 2) return false;
            literals = b0 & 3;
            count = ((b0 >> 2) & 7) + 3;
            offset = ((b0 & 0x60) << 3) + in[1] + 1;
            in += 2;
        } else if (b0 < 0xC0) {
            if (avail < 3) return false;
            literals = in[1] >> 6;
            count = (b0 & 0x3F) + 4;
            offset = ((in[1] & 0x3Fu) << 8) + in[2] + 1;
            in += 3;
        } else if (b0 < 0xE0) {
            if (avail < 4) return false;
            literals = b0 & 3;
            count = ((b0 & 0x0C) << 6) + in[3] + 5;
            offset = ((b0 & 0x10) << 12) + (uint32_t(in[1]) << 8) + in[2] + 1;
            in += 4;
        } else if (b0 < 0xFC) {
            literals = ((b0 & 0x1F) + 1) * 4;
            in += 1;
        } else {
            literals = b0 & 3;
            last = true;
            in += 1;
        }
        const size_t inleft = left(in, f.end), outleft = left(out, f.outend);
        if (literals > inleft || literals > outleft) return false;
        if (literals + 16 <= inleft && literals + 16 <= outleft)
            copy_steps(out, in, literals);
        else
            PACK_copywords(out, in, literals);
        in += literals;
        out += literals;
        if (last) return out == f.outend;
        if (count) {
            if (offset > size_t(out - f.base) || count > left(out, f.outend)) return false;
            if (offset >= 16 && count + 16 <= left(out, f.outend))
                copy_steps(out, out - offset, count);
            else
                PACK_copymatch(out, offset, count);
            out += count;
        }
    }
}

}  // namespace

int32_t PACK_decode10(const void* source, int32_t length, void* destination, int32_t capacity) {
    if (!source || length < 2) return 0;
    const size_t at = (static_cast<const u8*>(source)[0] & 1) ? 5 : 2;
    Frame f;
    if (!open_frame(source, length, destination, capacity, at, at + 3, f)) return 0;
    return lz_commands(f) ? f.size : 0;
}

// ---------------------------------------------------------------- method 0x18

namespace {

uint32_t mix_channels(uint32_t c0, uint32_t c1, uint32_t w0, uint32_t w1) {
    const uint32_t r = (w0 * (c0 >> 11) + w1 * (c1 >> 11)) >> 16;
    const uint32_t g = (w0 * ((c0 >> 5) & 63) + w1 * ((c1 >> 5) & 63)) >> 16;
    const uint32_t b = (w0 * (c0 & 31) + w1 * (c1 & 31)) >> 16;
    return (r << 11) | (g << 5) | b;
}

uint32_t half_channels(uint32_t c0, uint32_t c1) {
    const uint32_t r = ((c0 >> 11) + (c1 >> 11)) >> 1;
    const uint32_t g = (((c0 >> 5) & 63) + ((c1 >> 5) & 63)) >> 1;
    const uint32_t b = ((c0 & 31) + (c1 & 31)) >> 1;
    return (r << 11) | (g << 5) | b;
}

}  // namespace

void PACK_decodeblock(const u8* block, u8* destination, size_t pitch) {
    const uint32_t c0 = block[0] | (uint32_t(block[1]) << 8);
    const uint32_t c1 = block[2] | (uint32_t(block[3]) << 8);
    uint32_t colour[4] = {c0, c1, 0, 0};
    if (c0 > c1) {
        colour[2] = mix_channels(c0, c1, 43690, 21846);
        colour[3] = mix_channels(c0, c1, 21846, 43690);
    } else {
        colour[2] = half_channels(c0, c1);
    }
    for (int row = 0; row < 4; ++row) {
        const uint32_t bits = block[4 + row];
        u8* line = destination + size_t(row) * pitch;
        for (int x = 0; x < 4; ++x) {
            const uint32_t c = colour[(bits >> (2 * x)) & 3];
            line[2 * x] = u8(c);
            line[2 * x + 1] = u8(c >> 8);
        }
    }
}

int32_t PACK_decode18(const void* source, int32_t length, void* destination, int32_t capacity) {
    Frame f;
    if (!open_frame(source, length, destination, capacity, 2, 8, f)) return 0;
    const size_t width = be16(static_cast<const u8*>(source) + 6);
    if (width == 0 || (width & 3)) return 0;
    const size_t pitch = 2 * width;
    const size_t bandbytes = 8 * width;
    const size_t blocksperband = width / 4;
    const size_t size = size_t(f.size);
    const size_t bands = (size + bandbytes - 1) / bandbytes;
    if (bands * blocksperband > left(f.in, f.end) / 8) return 0;
    const u8* in = f.in;
    for (size_t band = 0; band < bands; ++band) {
        u8* top = f.base + band * bandbytes;
        const bool whole = (band + 1) * bandbytes <= size;
        for (size_t x = 0; x < blocksperband; ++x, in += 8) {
            if (whole) {
                PACK_decodeblock(in, top + 8 * x, pitch);
                continue;
            }
            // The last band may run past the unpacked size: keep only what fits.
            u8 pixels[32];
            PACK_decodeblock(in, pixels, 8);
            for (size_t row = 0; row < 4; ++row) {
                const size_t at = band * bandbytes + row * pitch + 8 * x;
                if (at >= size) break;
                std::memcpy(f.base + at, pixels + 8 * row, at + 8 <= size ? 8 : size - at);
            }
        }
    }
    return f.size;
}

// ---------------------------------------------------------------- methods 0x30 0x32 0x34

namespace {

// Reads the stream from the most significant bit. Past the end it shifts in zero
// bits and counts them, so a decoder can tell that it used bits that do not exist.
struct BitStream {
    const u8* p;
    const u8* end;
    uint64_t buffer = 0;
    int count = 0;
    uint64_t padding = 0;

    // Bits below `count` are either zero or the stream's next bits, so a refill can OR
    // whole bytes in again without clearing them first.
    void refill() {
        if (end - p >= 8 && count < 64) {
            fill_whole_bytes();
            return;
        }
        while (count <= 56) {
            uint64_t byte = 0;
            if (p < end)
                byte = *p++;
            else
                padding += 8;
            buffer |= byte << (56 - count);
            count += 8;
        }
    }
    // 56 bits or more from the next eight bytes, all of them before `end`.
    void fill_whole_bytes() {
        uint64_t word = 0;
        for (int i = 0; i < 8; ++i) word = (word << 8) | p[i];
        buffer |= word >> count;
        p += (63 - count) >> 3;
        count |= 56;
    }
    uint32_t peek16() {
        if (count < 16) refill();
        return uint32_t(buffer >> 48);
    }
    void skip(int n) {
        buffer <<= n;
        count -= n;
    }
    uint32_t bits(int n) {
        if (n == 0) return 0;
        if (count < n) refill();
        const uint32_t value = uint32_t(buffer >> (64 - n));
        skip(n);
        return value;
    }
    bool overrun() const { return uint64_t(count) < padding; }

    // k zero bits, a one bit, k + 2 bits b: 2^(k+2) - 4 + b. False when too long.
    bool number(uint32_t& value) {
        int k = 0;
        while (bits(1) == 0) {
            if (++k > 28 || overrun()) return false;
        }
        value = (uint32_t(1) << (k + 2)) - 4 + bits(k + 2);
        return !overrun();
    }
};

struct HuffTable {
    struct Short {
        u8 length;
        u8 symbol;
    };
    static constexpr int kFastBits = 10;
    Short fast[1 << kFastBits];  // by the next bits; length 0 = a longer code
    uint32_t limit[17];          // first code not of length L, left-justified to 16 bits
    uint32_t first[17];
    uint32_t index[17];  // position of length L's first symbol in `symbols`
    u8 symbols[256];
    int longest;
};

// Up to three short codes read by one look-up of the next kMultiBits bits, for the long
// stretches of a block away from both ends. An entry's low byte holds the bits used (low
// six, so that a shift by the whole byte masks nothing off on this processor) and the
// number of symbols (high two), the bytes above it the symbols in output order; no
// symbols means the first code is the escape or too long, and takes the one-at-a-time
// path.
struct MultiTable {
    static constexpr int kMultiBits = 12;
    static constexpr int kMaxSymbols = 3;
    static uint32_t used(uint32_t e) { return e & 63; }
    static uint32_t count(uint32_t e) { return (e >> 6) & 3; }
    uint32_t entry[1 << kMultiBits];
};
static_assert(std::endian::native == std::endian::little, "entries are stored as their bytes");

bool read_table(BitStream& bits, HuffTable& t) {
    uint32_t counts[17] = {};
    uint32_t total = 0;
    t.longest = 0;
    for (int length = 1; length <= 16; ++length) {
        const uint32_t first = length == 1 ? 0 : 2 * (t.first[length - 1] + counts[length - 1]);
        uint32_t n;
        if (!bits.number(n)) return false;
        const uint32_t space = uint32_t(1) << length;
        if (first > space || n > space - first) return false;
        t.first[length] = first;
        t.index[length] = total;
        counts[length] = n;
        total += n;
        if (total > 256) return false;
        if (n != 0 && first + n == space) {
            t.longest = length;
            break;
        }
    }
    if (t.longest == 0) return false;

    // Symbols as steps over the byte values not yet used, starting after 255.
    u8 used[256] = {};
    uint32_t unused = 256;
    uint32_t previous = 255;
    for (uint32_t i = 0; i < total; ++i) {
        uint32_t n;
        if (!bits.number(n)) return false;
        uint32_t steps = n % unused + 1;  // n + 1 steps, going round as often as needed
        uint32_t v = previous;
        while (steps) {
            v = (v + 1) & 255;
            if (!used[v]) --steps;
        }
        used[v] = 1;
        --unused;
        previous = v;
        t.symbols[i] = u8(v);
    }

    for (auto& e : t.fast) e = {0, 0};
    for (int length = 1; length <= t.longest; ++length) {
        const uint32_t n = counts[length];
        t.limit[length] = (t.first[length] + n) << (16 - length);
        if (length > HuffTable::kFastBits) continue;
        const int spare = HuffTable::kFastBits - length;
        for (uint32_t c = 0; c < n; ++c) {
            const uint32_t code = t.first[length] + c;
            const u8 symbol = t.symbols[t.index[length] + c];
            const uint32_t from = code << spare, to = (code + 1) << spare;
            for (uint32_t p = from; p < to; ++p) t.fast[p] = {u8(length), symbol};
        }
    }
    return true;
}

bool next_symbol(BitStream& bits, const HuffTable& t, u8& symbol) {
    const uint32_t window = bits.peek16();
    const HuffTable::Short s = t.fast[window >> (16 - HuffTable::kFastBits)];
    if (s.length) {
        bits.skip(s.length);
        symbol = s.symbol;
        return true;
    }
    for (int length = HuffTable::kFastBits + 1; length <= t.longest; ++length) {
        if (window < t.limit[length]) {
            symbol = t.symbols[t.index[length] + (window >> (16 - length)) - t.first[length]];
            bits.skip(length);
            return true;
        }
    }
    return false;
}

// Fills the windows starting with `prefix` (the first `used` bits), which have read the
// symbols in `e`. Shorter codes come first in a canonical code, so the codes that fit
// the spare bits take the windows in order, and the rest keep `e`.
void fill_multi(MultiTable& m, const HuffTable& t, uint32_t escape, uint32_t prefix, int used, uint32_t e) {
    const int spare = MultiTable::kMultiBits - used;
    uint32_t w = prefix << spare;
    const uint32_t end = (prefix + 1) << spare;
    const uint32_t count = MultiTable::count(e);
    for (int length = 1; count < MultiTable::kMaxSymbols && length <= spare && length <= t.longest;
         ++length) {
        const uint32_t first = t.first[length];
        const uint32_t n = (t.limit[length] >> (16 - length)) - first;
        const uint32_t width = uint32_t(1) << (spare - length);
        for (uint32_t c = 0; c < n; ++c, w += width) {
            const uint32_t symbol = t.symbols[t.index[length] + c];
            uint32_t next = e;
            if (symbol != escape)
                next = (e & ~uint32_t(255)) | (symbol << (8 + 8 * count)) | ((count + 1) << 6) |
                       uint32_t(used + length);
            if (symbol != escape && count + 1 < MultiTable::kMaxSymbols && length < spare)
                fill_multi(m, t, escape, (prefix << length) | (first + c), used + length, next);
            else
                for (uint32_t i = 0; i < width; ++i) m.entry[w + i] = next;
        }
    }
    for (; w < end; ++w) m.entry[w] = e;
}

void build_multi(MultiTable& m, const HuffTable& t, uint32_t escape) { fill_multi(m, t, escape, 0, 0, 0); }

// Running sums 16 bytes a step: the sums within the step by doubling shifts, plus the
// last sum of the step before in every byte. Byte sums wrap as the scalar ones do.
__m128i sums_within(__m128i x) {
    x = _mm_add_epi8(x, _mm_slli_si128(x, 1));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 2));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
    return _mm_add_epi8(x, _mm_slli_si128(x, 8));
}

__m128i last_everywhere(__m128i x) {
    x = _mm_unpackhi_epi8(x, x);
    x = _mm_shufflehi_epi16(x, 0xFF);
    return _mm_unpackhi_epi64(x, x);
}

// Running sums over the output, once (0x32) or twice (0x34), done 16 bytes a step
// behind the decoder: a step only takes bytes before the last one written, which a run
// still reads as it stands.
struct RunningSums {
    u8* at;
    int passes;  // 0, 1 or 2
    __m128i once = _mm_setzero_si128();
    __m128i twice = _mm_setzero_si128();

    void step() {
        __m128i* p = reinterpret_cast<__m128i*>(at);
        const __m128i v = _mm_add_epi8(sums_within(_mm_loadu_si128(p)), once);
        once = last_everywhere(v);
        if (passes == 2) {
            const __m128i w = _mm_add_epi8(sums_within(v), twice);
            twice = last_everywhere(w);
            _mm_storeu_si128(p, w);
        } else {
            _mm_storeu_si128(p, v);
        }
        at += 16;
    }
    // Keeps up with the decoder, whose next byte goes to `out`.
    void follow(const u8* out) {
        if (passes && out - at > 16) step();
    }
    void finish(const u8* end) {
        if (!passes) return;
        while (end - at >= 16) step();
        u8 a = u8(_mm_cvtsi128_si32(once)), b = u8(_mm_cvtsi128_si32(twice));
        for (; at < end; ++at) {
            a = u8(a + *at);
            b = u8(b + a);
            *at = passes == 2 ? b : a;
        }
    }
};

}  // namespace

namespace {

// Symbols up to the end code. With a multi-symbol table the stretches away from both
// ends go several codes a look-up; each store there writes a whole entry, so up to three
// bytes past the output so far change before the next store writes them again (and stay
// changed in a refused block, never past the unpacked size).
bool decode_symbols(BitStream& bits, const HuffTable& table, const MultiTable* multi, uint32_t escape,
                    const Frame& f, RunningSums& sums) {
    u8* out = f.out;
    for (;;) {
        if (multi) {
            // Four look-ups of at most 12 bits each from one refill of whole bytes: no
            // bit past the source end can be used, and 16 bytes hold four entries.
            static_assert(4 * MultiTable::kMultiBits <= 56);
            // The bit buffer is held in locals here: the byte stores could otherwise
            // alias it and send every look-up through memory.
            while (bits.end - bits.p >= 8 && f.outend - out >= 16) {
                bits.fill_whole_bytes();
                uint64_t buffer = bits.buffer;
                int used = 0, k = 0;
                for (; k < 4; ++k) {
                    const uint32_t e = multi->entry[buffer >> (64 - MultiTable::kMultiBits)];
                    if (MultiTable::count(e) == 0) break;
                    const uint32_t symbols = e >> 8;
                    std::memcpy(out, &symbols, sizeof symbols);
                    out += MultiTable::count(e);
                    buffer <<= MultiTable::used(e);
                    used += int(MultiTable::used(e));
                }
                bits.buffer = buffer;
                bits.count -= used;
                sums.follow(out);
                if (k < 4) break;
            }
        }
        u8 symbol;
        if (!next_symbol(bits, table, symbol) || bits.overrun()) return false;
        if (symbol != escape) {
            if (out == f.outend) return false;
            *out++ = symbol;
            continue;
        }
        uint32_t n;
        if (!bits.number(n)) return false;
        if (n > 0) {
            if (out == f.base || n > left(out, f.outend)) return false;
            std::memset(out, out[-1], n);
            out += n;
            continue;
        }
        if (bits.bits(1)) break;
        const u8 literal = u8(bits.bits(8));
        if (bits.overrun() || out == f.outend) return false;
        *out++ = literal;
    }
    return !bits.overrun() && out == f.outend;
}

// Below this size building the multi-symbol table costs more than it saves.
constexpr int32_t kMultiFrom = 16 << 10;

}  // namespace

int32_t PACK_decode30(const void* source, int32_t length, void* destination, int32_t capacity) {
    if (!source || length < 2) return 0;
    const u8* s = static_cast<const u8*>(source);
    const size_t at = (s[0] & 1) ? 5 : 2;
    Frame f;
    if (!open_frame(source, length, destination, capacity, at, at + 3, f)) return 0;
    BitStream bits{f.in, f.end};
    const uint32_t escape = bits.bits(8);
    HuffTable table;
    if (!read_table(bits, table)) return 0;

    MultiTable multi;
    const bool many = f.size >= kMultiFrom;
    if (many) build_multi(multi, table, escape);
    const int method = s[0] & 0xFE;
    const bool summed = s[1] == PACK_MARKER && (method == PACK_HUFFSUM || method == PACK_HUFFSUM2);
    RunningSums sums{f.base, !summed ? 0 : method == PACK_HUFFSUM2 ? 2 : 1};
    if (!decode_symbols(bits, table, many ? &multi : nullptr, escape, f, sums)) return 0;
    sums.finish(f.outend);
    return f.size;
}

// ---------------------------------------------------------------- method 0x46

int32_t PACK_expandpair(const PACK_PairTable& table, u8 code, u8* out, size_t room) {
    // An acyclic table nests at most 256 codes deep, so a deeper stack is a loop.
    u8 stack[260];
    size_t depth = 0, written = 0;
    stack[depth++] = code;
    while (depth) {
        const u8 c = stack[--depth];
        if (table.iscode[c]) {
            if (depth + 2 > sizeof stack) return -1;
            stack[depth++] = table.second[c];
            stack[depth++] = table.first[c];
        } else {
            if (written == room) return -1;
            out[written++] = c;
        }
    }
    return int32_t(written);
}

namespace {

// Colours: 0 unvisited, 1 on the current path, 2 known to end.
bool pair_loops(const PACK_PairTable& t, u8 code, u8* colour) {
    if (colour[code] == 2) return false;
    if (colour[code] == 1) return true;
    colour[code] = 1;
    for (const u8 part : std::array<u8, 2>{t.first[code], t.second[code]}) {
        if (t.iscode[part] && pair_loops(t, part, colour)) return true;
    }
    colour[code] = 2;
    return false;
}

// What each data byte stands for when it is short: a code's expansion, or a plain byte
// itself. Zero length for the escape and for expansions too long to keep, which take
// the slow path.
struct PairBytes {
    static constexpr size_t kLongest = 32;
    u8 bytes[256][kLongest];
    u8 length[256];

    void build(const PACK_PairTable& table, u8 escape) {
        for (int c = 0; c < 256; ++c) {
            length[c] = 1;
            bytes[c][0] = u8(c);
            if (!table.iscode[c]) continue;
            const int32_t n = PACK_expandpair(table, u8(c), bytes[c], kLongest);
            length[c] = u8(n > 0 ? n : 0);
        }
        length[escape] = 0;
    }
};

// The data up to the end escape. Whole 32-byte expansions are copied where 32 bytes of
// room are left, changing bytes past the output so far that later data writes again; a
// refused block may leave those changed, but never a byte past the unpacked size.
bool pair_data(const Frame& f, const PACK_PairTable& table, const PairBytes& expansions, u8 escape) {
    const u8* in = f.in;
    u8* out = f.out;
    for (;;) {
        while (in != f.end && left(out, f.outend) >= PairBytes::kLongest) {
            const u8 c = *in;
            const size_t n = expansions.length[c];
            if (!n) break;
            move<PairBytes::kLongest>(out, expansions.bytes[c]);
            out += n;
            ++in;
        }
        if (in == f.end) return false;
        const u8 c = *in++;
        const size_t n = expansions.length[c];
        if (n && n <= left(out, f.outend)) {
            copyrun(out, expansions.bytes[c], n);
            out += n;
        } else if (c == escape) {
            if (in == f.end) return false;
            const u8 d = *in++;
            if (d == 0) break;
            if (out == f.outend) return false;
            *out++ = d;
        } else if (table.iscode[c]) {
            const int32_t written = PACK_expandpair(table, c, out, left(out, f.outend));
            if (written < 0) return false;
            out += written;
        } else {
            return false;  // a plain byte with no room left
        }
    }
    return out == f.outend;
}

}  // namespace

int32_t PACK_decode46(const void* source, int32_t length, void* destination, int32_t capacity) {
    if (!source || length < 2) return 0;
    const u8* s = static_cast<const u8*>(source);
    const size_t at = (s[0] == 0x47 && s[1] == PACK_MARKER) ? 5 : 2;
    Frame f;
    if (!open_frame(source, length, destination, capacity, at, at + 5, f)) return 0;
    const u8 escape = f.in[-2];
    const size_t pairs = f.in[-1];
    if (3 * pairs > left(f.in, f.end)) return 0;

    PACK_PairTable table{};
    const u8* in = f.in;
    for (size_t i = 0; i < pairs; ++i, in += 3) {
        table.iscode[in[0]] = 1;
        table.first[in[0]] = in[1];
        table.second[in[0]] = in[2];
    }
    u8 colour[256] = {};
    for (int c = 0; c < 256; ++c) {
        if (table.iscode[c] && pair_loops(table, u8(c), colour)) return 0;
    }

    PairBytes expansions;
    expansions.build(table, escape);
    const Frame body{in, f.end, f.base, f.out, f.outend, f.size};
    return pair_data(body, table, expansions, escape) ? f.size : 0;
}

// ---------------------------------------------------------------- method 0x4A

int32_t PACK_decode4a(const void* source, int32_t length, void* destination, int32_t capacity) {
    Frame f;
    if (!open_frame(source, length, destination, capacity, 2, 5, f)) return 0;
    const u8* in = f.in;
    u8* out = f.out;
    u8 fill = 0;
    // The last command may reach past the unpacked size; only what fits is written.
    while (out < f.outend) {
        if (in == f.end) return 0;
        const u8 c = *in++;
        const size_t n = c & 0x3F;
        const size_t take = n < left(out, f.outend) ? n : left(out, f.outend);
        switch (c >> 6) {
        case 0:
            if (take > left(in, f.end)) return 0;
            std::memcpy(out, in, take);
            in += n < left(in, f.end) ? n : left(in, f.end);  // a clipped copy is the last
            break;
        case 1:
            if (in == f.end) return 0;
            fill = *in++;
            std::memset(out, fill, take);
            break;
        case 2: std::memset(out, fill, take); break;
        default: {
            if (n == 0 || in == f.end) return 0;
            const u8 high = *in++;
            const size_t nibbles = take - 1;
            if ((nibbles + 1) / 2 > left(in, f.end)) return 0;
            out[0] = high;
            for (size_t i = 0; i < nibbles; ++i) {
                const u8 b = in[i / 2];
                out[1 + i] = u8((high & 0xF0) | ((i & 1) ? (b & 15) : (b >> 4)));
            }
            in += n / 2 < left(in, f.end) ? n / 2 : left(in, f.end);
            break;
        }
        }
        out += take;
    }
    return f.size;
}

// ---------------------------------------------------------------- loaders

namespace {

void pack_report(int line, const char* format, const char* name) {
    SYS_abortfile = "tolm/cmn/loadpack";
    SYS_abortline = line;
    SYS_aborthook(format, name ? name : "");
}

// Unpacks `block` (of `size` bytes) into a new block allocated with `flags`; frees
// neither. Null when the room cannot be had or the body is malformed.
void* unpack_block(const char* name, const void* block, int32_t size, uint32_t flags, int32_t* unpacked) {
    const int32_t want = PACK_getsize(block, size);
    void* out = MEM_alloc(name, want, flags);
    if (!out) return nullptr;
    *unpacked = PACK_unpack(block, size, out, want);
    if (*unpacked == 0) {
        MEM_free(out);
        return nullptr;
    }
    return out;
}

}  // namespace

int32_t FILE_packedsize(const char* name) {
    uint8_t head[128];
    const int32_t n = FILE_loadat_quiet(name, head, sizeof head);
    return n > 0 ? PACK_getsize(head, n) : 0;
}

int32_t FILE_unpacksize(const char* name) {
    uint8_t head[128];
    const int32_t n = FILE_loadat_quiet(name, head, sizeof head);
    if (n == 0 && !FILE_exists(name)) {
        pack_report(__LINE__, "FILE_unpacksize - unable to open file %s\n", name);
        return 0;
    }
    return n > 0 ? PACK_getsize(head, n) : 0;
}

void* FILE_loadpackquiet(const char* name, uint32_t flags) {
    void* loaded = FILE_load_quiet(name, flags);
    if (!loaded) return nullptr;
    const int32_t size = MEM_size(loaded);
    if (size == 0 || !PACK_method(loaded, size)) return loaded;

    // The packed copy goes to the other end of the heap, so that the unpacked block
    // can take the room the file was first read into.
    void* packed = MEM_alloc(name, size, flags ^ MEM_TOP);
    if (!packed) {
        MEM_free(loaded);
        return nullptr;
    }
    std::memcpy(packed, loaded, size_t(size));
    MEM_free(loaded);
    int32_t unpacked = 0;
    void* out = unpack_block(name, packed, size, flags, &unpacked);
    MEM_free(packed);
    return out;
}

void* FILE_loadpack(const char* name, uint32_t flags) {
    void* block = FILE_loadpackquiet(name, flags);
    if (!block) pack_report(__LINE__, "FILE_loadpack - unable to unpack file %s\n", name);
    return block;
}

int32_t FILE_loadpackatquiet(const char* name, void* address, int32_t maximum) {
    void* block = FILE_load_quiet(name, MEM_TOP);
    if (!block) return 0;
    int32_t size = MEM_size(block);
    if (size >= 1 && PACK_method(block, size)) {
        void* out = unpack_block(name, block, size, MEM_TOP, &size);
        MEM_free(block);
        if (!out) return 0;
        block = out;
    }
    const int32_t count = maximum > 0 && maximum < size ? maximum : size;
    std::memcpy(address, block, size_t(count));
    MEM_free(block);
    return count;
}

int32_t FILE_loadpackat(const char* name, void* address, int32_t maximum) {
    const int32_t count = FILE_loadpackatquiet(name, address, maximum);
    if (!count) pack_report(__LINE__, "FILE_loadpackat - unable to unpack file %s\n", name);
    return count;
}

void* FILE_loadpacked(const char* name, uint32_t flags) { return FILE_loadpack(name, flags); }
void* FILE_loadpackedquiet(const char* name, uint32_t flags) { return FILE_loadpackquiet(name, flags); }
void* FILE_loadpackedat(const char* name, void* address) {
    return FILE_loadpackat(name, address, 0) ? address : nullptr;
}
void* FILE_loadpackedatquiet(const char* name, void* address) {
    return FILE_loadpackatquiet(name, address, 0) ? address : nullptr;
}
