/*
 * Packs byte blocks with a Huffman code that travels in the block, and unpacks them again. The
 * encoder optionally turns bytes into differences, counts bytes and runs twice to settle the code
 * lengths, then writes a header, the code tables and the data. One byte value, the clue, serves as
 * an escape for repeat counts, for literals equal to itself and for the end mark. The decoder
 * rebuilds the same code from counts and symbol order alone, so both directions must number codes
 * identically.
 */
#include "game/netplay/huffman.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <utility>

#include "game/frontend/galloc.h"
#include "platform/system/msgbox.h"

namespace {

// ---- Shared by both directions --------------------------------------------------------------

// Counts zero bits, a 1 bit, then k + 2 bits v: value v + 2^(k+2) - 4.
constexpr uint32_t numberbase(int k) { return (1u << (k + 2)) - 4; }

// Finds the size class of a value: 10 is at least numberbase(1) = 4 but below numberbase(2) = 12,
// so k is 1.
int numberk(uint32_t value) {
    int k = 0;
    while (value >= numberbase(k + 1)) ++k;
    return k;
}

// The unlisted byte values in increasing order; a symbol is named by how many of them
// to step over from where the previous one was taken, wrapping round.
struct Unlisted {
    uint8_t values[256];
    int32_t count = 256;
    int32_t at = 0;
    Unlisted() {
        for (int i = 0; i < 256; ++i) values[i] = static_cast<uint8_t>(i);
    }
    uint8_t take(int32_t skip) {
        const int32_t i = (at + skip) % count;
        const uint8_t v = values[i];
        // Closing the gap moves the next unlisted value into index i, which is why at stays there:
        // after 65 is taken, 66 costs a skip of 0.
        std::memmove(values + i, values + i + 1, static_cast<size_t>(count - i - 1));
        --count;
        // The last value taken leaves count 0, which must not be used as a divisor.
        at = count ? i % count : 0;
        return v;
    }
    // The value must still be in the list, because the search has no other end.
    int32_t skipto(uint8_t value) const {
        int32_t i = 0;
        while (values[i] != value) ++i;
        // Adding count keeps the result from going negative: with 255 values left, at 65 and value
        // 10 at index 10, the skip is 200.
        return (i - at + count) % count;
    }
};

void deltas(uint8_t* bytes, int32_t length) {
    uint8_t previous = 0;
    for (int32_t i = 0; i < length; ++i) {
        // The original byte is saved before it is overwritten, as the next difference needs it.
        // Differences wrap: 10, 12, 11 becomes 10, 2, 255.
        const uint8_t b = bytes[i];
        bytes[i] = static_cast<uint8_t>(b - previous);
        previous = b;
    }
}

void runningsum(uint8_t* bytes, int32_t length) {
    uint8_t sum = 0;
    // Undoes one pass of deltas: 10, 2, 255 becomes 10, 12, 11 again.
    for (int32_t i = 0; i < length; ++i) bytes[i] = sum = static_cast<uint8_t>(sum + bytes[i]);
}

// ---- Encoder ----------------------------------------------------------------------------------

// How the model passes and the writer see the input: each step is an optional run of
// copies of the previous byte followed by one current byte.
struct Step {
    bool run;       // the step began on a byte equal to the previous one
    int32_t count;  // copies of the previous byte the run stands for (0 for an empty run)
    uint8_t current;
};

struct Steps {
    const uint8_t* bytes;
    int32_t length;
    int32_t at = 0;
    // No byte equals -1, so the first byte cannot begin a run and a run has an earlier byte to
    // copy.
    int32_t previous = -1;  // none at the start

    bool next(Step& s) {
        if (at >= length) return false;
        const uint8_t c = bytes[at++];
        s = {false, 0, c};
        if (c == previous) {
            s.run = true;
            uint8_t last = c;
            // The last byte read becomes current and is not part of the count. For A A A A B, the
            // first step is a plain A and the second has count 3 and current B. If the data ends
            // after A A, the second step is an empty run with current A.
            while (at < length && s.count < HUF_MAXRUN) {
                last = bytes[at++];
                ++s.count;
                if (last != previous) break;
            }
            s.current = last;
        }
        previous = s.current;
        return true;
    }
};

// The encoder's whole working memory, placed in one heap block of HUF_WORKSIZE bytes.
struct Work {
    uint32_t counts[256];
    uint32_t runs[256];    // run lengths seen; slot 0 takes 255 and more, and empty runs
    uint8_t lengths[256];  // 0: no code
    uint16_t codes[256];
    uint32_t weight[512];  // leaves 0..255, nodes from 256
    int16_t child[256][2];
    int16_t items[256];
    uint8_t* out;
    int32_t capacity;
    int32_t size;
    uint32_t accumulator;
    int32_t bits;
    bool full;
};
static_assert(sizeof(Work) <= HUF_WORKSIZE);

void putbits(Work& w, uint32_t value, int n) {
    while (n > 0) {
        const int take = n > 16 ? 16 : n;
        n -= take;
        // Fewer than 8 bits wait between calls, so 16 more fit easily. Old bits above them are not
        // masked off; they just shift out of the top.
        w.accumulator = (w.accumulator << take) | ((value >> n) & ((1u << take) - 1));
        w.bits += take;
        while (w.bits >= 8) {
            w.bits -= 8;
            if (w.size >= w.capacity) {
                // Bits keep draining after the output is full, so the loop ends normally; the flag
                // makes encodewith return 0.
                w.full = true;
                continue;
            }
            w.out[w.size++] = static_cast<uint8_t>(w.accumulator >> w.bits);
        }
    }
}

void putnumber(Work& w, uint32_t value) {
    const int k = numberk(value);
    // A 1 written in k + 1 bits supplies the k zeros and the marking bit together. The value 10
    // comes out as 01 and then 110.
    putbits(w, 1, k + 1);
    putbits(w, value - numberbase(k), k + 2);
}

void putcode(Work& w, uint8_t symbol) { putbits(w, w.codes[symbol], w.lengths[symbol]); }

// The two items of least weight, scanning from the back; among equal weights the one
// nearer the front wins.
void leasttwo(const Work& w, int32_t n, int32_t& small, int32_t& large) {
    // Needs at least two items.
    small = n - 2;
    large = n - 1;
    if (w.weight[w.items[large]] < w.weight[w.items[small]]) std::swap(small, large);
    for (int32_t i = n - 3; i >= 0; --i) {
        const uint32_t wi = w.weight[w.items[i]];
        if (wi <= w.weight[w.items[small]]) {
            large = small;
            small = i;
        } else if (wi <= w.weight[w.items[large]]) {
            large = i;
        }
    }
}

void setdepths(Work& w, int32_t root) {
    struct Visit {
        int16_t node;
        uint8_t depth;
    } stack[512];
    int n = 0;
    stack[n++] = {static_cast<int16_t>(root), 0};
    while (n) {
        const Visit v = stack[--n];
        if (v.node < 256) {
            // The depth of a leaf is its code length.
            w.lengths[v.node] = v.depth;
            continue;
        }
        for (int16_t c : w.child[v.node - 256]) stack[n++] = {c, static_cast<uint8_t>(v.depth + 1)};
    }
}

void buildlengths(Work& w) {
    int32_t n = 0;
    for (int v = 0; v < 256; ++v) {
        w.lengths[v] = 0;
        w.weight[v] = w.counts[v];
        if (w.counts[v]) w.items[n++] = static_cast<int16_t>(v);
    }
    if (n == 1) {
        // A lone leaf would have depth 0, which stands for no code, so it gets one bit.
        w.lengths[w.items[0]] = 1;
        return;
    }
    int32_t node = 256;
    while (n > 1) {
        int32_t small, large;
        leasttwo(w, n, small, large);
        w.weight[node] = w.weight[w.items[small]] + w.weight[w.items[large]];
        w.child[node - 256][0] = w.items[large];
        w.child[node - 256][1] = w.items[small];
        // The order of these two writes matters: when large is the last item, the second line must
        // move the new node, not the old item, into the free place.
        w.items[large] = static_cast<int16_t>(node);
        w.items[small] = w.items[n - 1];
        --n;
        ++node;
    }
    setdepths(w, node - 1);
}

// Pushes the deepest pair up under the deepest code shorter than the limit; the code
// stays complete.
void limitlengths(Work& w) {
    for (;;) {
        int L = 0, below = 0;
        for (int v = 0; v < 256; ++v) {
            if (w.lengths[v] > L) L = w.lengths[v];
            // The deepest code still below the limit can grow by one bit without passing it.
            if (w.lengths[v] < HUF_MAXLENGTH && w.lengths[v] > below) below = w.lengths[v];
        }
        if (L <= HUF_MAXLENGTH) return;
        int m = 255;
        while (w.lengths[m] != L) --m;
        // A complete code has at least two codes at its greatest length, so a second one is found.
        int p = m - 1;
        while (w.lengths[p] != L) --p;
        int t = 0;
        while (w.lengths[t] != below) ++t;
        // With a limit of 16, lengths 18, 18 and 15 become 17, 16 and 16. The code space used is
        // the same before and after: one code of 15 bits equals two of 16, and two of 18 equal one
        // of 17.
        w.lengths[t] = w.lengths[m] = static_cast<uint8_t>(below + 1);
        w.lengths[p] = static_cast<uint8_t>(L - 1);
    }
}

int maxlength(const Work& w) {
    int L = 0;
    for (uint8_t l : w.lengths) L = l > L ? l : L;
    return L;
}

void assigncodes(Work& w) {
    uint32_t code = 0;
    int current = 0;
    for (int len = 1; len <= HUF_MAXLENGTH; ++len)
        for (int v = 0; v < 256; ++v) {
            if (w.lengths[v] != len) continue;
            // Numbers codes by length and then by byte value, which is the order puttables lists
            // them in. Lengths 1, 2, 2 give 0, 10, 11.
            code <<= (len - current);
            current = len;
            w.codes[v] = static_cast<uint16_t>(code++);
        }
}

uint8_t chooseclue(const Work& w) {
    int best = -1, bestlength = 0;
    for (int v = 0; v < 256;) {
        if (w.counts[v]) {
            ++v;
            continue;
        }
        int end = v;
        while (end < 256 && !w.counts[end]) ++end;
        // Looks for the longest stretch of unused values and returns its first; the later stretch
        // wins a tie.
        if (end - v >= bestlength) {
            best = v;
            bestlength = end - v;
        }
        v = end;
    }
    // With all 256 values in use, the rarest one serves as clue, and putliteral must then escape
    // its real occurrences.
    if (best >= 0) return static_cast<uint8_t>(best);
    int least = 0;
    for (int v = 1; v < 256; ++v)
        if (w.counts[v] < w.counts[least]) least = v;
    return static_cast<uint8_t>(least);
}

// Whether a repeat count is cheaper than the copies under the given code lengths.
bool cluewins(const Work& w, uint8_t clue, uint8_t previous, int32_t n) {
    const uint32_t literal = static_cast<uint32_t>(n) * w.lengths[previous];
    // The clue's code plus the 2k + 3 bits of the number. With a clue of 6 bits and a byte of 3, a
    // run of 5 costs 11 bits against 15, so the count wins. Runs of 252 and more are put at a flat
    // 20 bits.
    const uint32_t escape = n >= 252 ? 20u : w.lengths[clue] + 3u + 2u * static_cast<uint32_t>(numberk(n));
    return escape < literal;
}

uint8_t firstmodel(Work& w, const uint8_t* bytes, int32_t length) {
    std::memset(w.counts, 0, sizeof w.counts);
    std::memset(w.runs, 0, sizeof w.runs);
    Steps steps{bytes, length};
    for (Step s; steps.next(s);) {
        ++w.counts[s.current];
        if (s.run) ++w.runs[s.count >= 255 ? 0 : s.count];
    }
    const uint8_t clue = chooseclue(w);
    // Only an estimate, but at least 1, so that the clue has a code length when cluewins compares
    // costs.
    w.counts[clue] = w.runs[0] ? w.runs[0] : 1;
    return clue;
}

void secondmodel(Work& w, const uint8_t* bytes, int32_t length, uint8_t clue) {
    std::memset(w.counts, 0, sizeof w.counts);
    Steps steps{bytes, length};
    int32_t last = -1;
    for (Step s; steps.next(s);) {
        if (s.run && s.count) {
            const uint8_t p = static_cast<uint8_t>(last);
            // Uses the lengths built from the first model; the counts made here produce the final
            // ones.
            if (cluewins(w, clue, p, s.count))
                ++w.counts[clue];
            else
                w.counts[p] += static_cast<uint32_t>(s.count);
        }
        ++w.counts[s.current];
        last = s.current;
    }
    // One more clue for the end mark.
    ++w.counts[clue];
}

void putliteral(Work& w, uint8_t clue, uint8_t value) {
    if (value != clue) {
        putcode(w, value);
        return;
    }
    putcode(w, clue);
    putnumber(w, 0);
    putbits(w, value, 9);  // a 0 bit, then the value
}

void puttables(Work& w, uint8_t clue) {
    putbits(w, clue, 8);
    const int greatest = maxlength(w);
    for (int len = 1; len <= greatest; ++len) {
        uint32_t n = 0;
        for (uint8_t l : w.lengths) n += l == len;
        // No count of lengths is written: the reader stops once the code is complete.
        putnumber(w, n);
    }
    Unlisted unlisted;
    for (int len = 1; len <= greatest; ++len)
        for (int v = 0; v < 256; ++v) {
            if (w.lengths[v] != len) continue;
            const uint8_t value = static_cast<uint8_t>(v);
            putnumber(w, static_cast<uint32_t>(unlisted.skipto(value)));
            // Taking the value keeps this list in step with the one the decoder steps through.
            unlisted.take(unlisted.skipto(value));
        }
}

void putdata(Work& w, const uint8_t* bytes, int32_t length, uint8_t clue) {
    Steps steps{bytes, length};
    int32_t last = -1;
    for (Step s; steps.next(s) && !w.full;) {
        if (s.run && s.count) {
            const uint8_t p = static_cast<uint8_t>(last);
            // Judged with the final lengths, so the choice can differ from secondmodel's. Either
            // way has a code: p was the current byte of an earlier step, and the clue was counted
            // at least once.
            if (cluewins(w, clue, p, s.count)) {
                putcode(w, clue);
                putnumber(w, static_cast<uint32_t>(s.count));
            } else {
                for (int32_t i = 0; i < s.count && !w.full; ++i) putliteral(w, clue, p);
            }
        }
        putliteral(w, clue, s.current);
        last = s.current;
    }
    putcode(w, clue);
    putnumber(w, 0);
    putbits(w, 0x100, 9);  // the end bit, then a byte of zeros; no partial byte is written
}

int32_t encodewith(Work& w, const uint8_t* bytes, int32_t length, uint16_t type, uint8_t* out,
                   int32_t capacity) {
    w.out = out;
    w.capacity = capacity;
    w.size = 0;
    w.accumulator = 0;
    w.bits = 0;
    w.full = false;
    putbits(w, type, 16);
    putbits(w, static_cast<uint32_t>(length), 24);
    // An empty input gives 5 bytes: 16 bits of type and 24 of length.
    if (length == 0) return w.full ? 0 : w.size;  // nothing to code: the header alone

    const uint8_t clue = firstmodel(w, bytes, length);
    buildlengths(w);
    secondmodel(w, bytes, length, clue);
    buildlengths(w);
    // Only the second set of lengths is limited, as the first is used just to compare costs.
    limitlengths(w);
    assigncodes(w);
    puttables(w, clue);
    putdata(w, bytes, length, clue);
    return w.full ? 0 : w.size;
}

uint16_t typefor(const int32_t* passes) {
    if (!passes || *passes == 0) return HUF_PLAIN;
    if (*passes == 1) return HUF_DELTA1;
    if (*passes == 2) return HUF_DELTA2;
    return 0;
}

// ---- Decoder ----------------------------------------------------------------------------------

// Reads most significant bit first; past the end it sees zeros and remembers the overrun.
struct BitReader {
    const uint8_t* bytes;
    uint64_t length;  // in bytes
    uint64_t next = 0;
    uint64_t accumulator = 0;
    int bits = 0;
    uint64_t used = 0;  // bits consumed

    void refill() {
        // Bits sit at the top of the accumulator. Filling until more than 56 are held covers the
        // largest peek, 32 bits.
        while (bits <= 56) {
            const uint64_t b = next < length ? bytes[next] : 0;
            ++next;
            accumulator |= b << (56 - bits);
            bits += 8;
        }
    }
    uint32_t peek(int n) {
        refill();
        return static_cast<uint32_t>(accumulator >> (64 - n));
    }
    void skip(int n) {
        accumulator <<= n;
        bits -= n;
        used += static_cast<uint64_t>(n);
    }
    uint32_t get(int n) {
        const uint32_t v = peek(n);
        skip(n);
        return v;
    }
    // Only consumed bits count, so looking ahead past the end is no error by itself.
    bool overrun() const { return used > length * 8; }
};

// -1 for a code with more than 24 leading zeros.
int64_t getnumber(BitReader& r) {
    const int k = std::countl_zero(r.peek(32));
    // The zeros seen past the end of the data also land here instead of becoming a number.
    if (k > 24) return -1;
    r.skip(k + 1);
    // 01110 reads as k = 1, then 110 = 6, plus the base 4, which gives 10.
    return static_cast<int64_t>(r.get(k + 2)) + numberbase(k);
}

struct Code {
    uint8_t symbols[256];  // in list order
    int32_t count[HUF_MAXLENGTH + 1];
    uint32_t first[HUF_MAXLENGTH + 1];  // first code of each length
    int32_t offset[HUF_MAXLENGTH + 1];  // list position of that code
    uint16_t table[256];                // next 8 bits -> length << 8 | symbol, 0 for longer codes
};

bool readcounts(BitReader& r, Code& c, int32_t& total) {
    uint32_t sum = 0;
    total = 0;
    // Adds up code space in units of 1/65536 until it is full: lengths 1, 2, 2 give 32768 + 16384
    // + 16384 = 65536, ending the list after length 2.
    for (int len = 1; sum < 65536u; ++len) {
        if (len > HUF_MAXLENGTH) return false;
        const int64_t n = getnumber(r);
        // Limits the total to 256, the size of the symbol list.
        if (n < 0 || n > 256 - total) return false;
        c.count[len] = static_cast<int32_t>(n);
        total += c.count[len];
        sum += static_cast<uint32_t>(n) << (16 - len);
        if (sum > 65536u) return false;
    }
    return !r.overrun();
}

bool readsymbols(BitReader& r, Code& c, int32_t total) {
    Unlisted unlisted;
    for (int32_t i = 0; i < total; ++i) {
        const int64_t skip = getnumber(r);
        if (skip < 0 || skip >= unlisted.count) return false;
        c.symbols[i] = unlisted.take(static_cast<int32_t>(skip));
    }
    return !r.overrun();
}

void buildtable(Code& c) {
    std::memset(c.table, 0, sizeof c.table);
    uint32_t code = 0;
    int32_t at = 0;
    for (int len = 1; len <= HUF_MAXLENGTH; ++len) {
        c.first[len] = code;
        c.offset[len] = at;
        for (int32_t i = 0; i < c.count[len]; ++i, ++at) {
            if (len > 8) continue;
            // A short code fills every entry that begins with it: code 10 of length 2 takes
            // entries 128 to 191, whatever the other six bits are.
            const uint32_t start = (code + static_cast<uint32_t>(i)) << (8 - len);
            for (uint32_t e = 0; e < (1u << (8 - len)); ++e)
                c.table[start + e] = static_cast<uint16_t>(len << 8 | c.symbols[at]);
        }
        // The same numbering as assigncodes, worked out from the counts alone.
        code = (code + static_cast<uint32_t>(c.count[len])) << 1;
    }
}

int32_t getsymbol(BitReader& r, const Code& c) {
    if (const uint16_t e = c.table[r.peek(8)]) {
        r.skip(e >> 8);
        return e & 0xFF;
    }
    const uint32_t w = r.peek(16);
    for (int len = 9; len <= HUF_MAXLENGTH; ++len) {
        // The subtraction is unsigned, so a prefix below the first code of this length wraps to a
        // large number and fails the test.
        const uint32_t d = (w >> (16 - len)) - c.first[len];
        if (d < static_cast<uint32_t>(c.count[len])) {
            r.skip(len);
            return c.symbols[c.offset[len] + static_cast<int32_t>(d)];
        }
    }
    return -1;
}

// The data codes into out[0..size); false for a malformed stream.
bool readdata(BitReader& r, const Code& c, uint8_t clue, uint8_t* out, uint32_t size) {
    uint32_t n = 0;
    for (;;) {
        // Zeros past the end could still decode as symbols, so the overrun is tested on each
        // round.
        if (r.overrun()) return false;
        const int32_t symbol = getsymbol(r, c);
        if (symbol < 0) return false;
        if (symbol != clue) {
            if (n >= size) return false;
            out[n++] = static_cast<uint8_t>(symbol);
            continue;
        }
        const int64_t repeat = getnumber(r);
        if (repeat < 0) return false;
        if (repeat > 0) {
            // A repeat needs an earlier byte to copy and must fit in what is left; n does not
            // exceed size, so the difference cannot wrap.
            if (n == 0 || repeat > size - n) return false;
            std::memset(out + n, out[n - 1], static_cast<size_t>(repeat));
            n += static_cast<uint32_t>(repeat);
            continue;
        }
        // After a clue with count 0, a 1 bit ends the data, which is valid only with exactly size
        // bytes written; a 0 bit announces a plain byte.
        if (r.get(1)) return n == size && !r.overrun();
        const uint32_t literal = r.get(8);
        if (n >= size) return false;
        out[n++] = static_cast<uint8_t>(literal);
    }
}

}  // namespace

int32_t encodehuf(const void* source, int32_t length, void* destination, int32_t capacity,
                  const int32_t* passes) {
    // The header holds the length in 24 bits, which sets the upper limit.
    if (length < 0 || length > 0xFFFFFF || capacity < 0) return 0;
    Work* w = static_cast<Work*>(galloc(HUF_WORKSIZE));
    if (!w) {
        char text[64];
        std::snprintf(text, sizeof text, "EC NULL in encodehuf, %d\n", HUF_WORKSIZE);
        debug_output(text);
        return 0;
    }
    const uint16_t type = typefor(passes);
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    uint8_t* copy = nullptr;
    if ((type == HUF_DELTA1 || type == HUF_DELTA2) && length > 0) {
        // The differences are made in a copy, leaving the caller's source unchanged.
        copy = static_cast<uint8_t*>(galloc(length));
        if (!copy) {
            gfree(w);
            return 0;
        }
        std::memcpy(copy, bytes, static_cast<size_t>(length));
        deltas(copy, length);
        if (type == HUF_DELTA2) deltas(copy, length);
        bytes = copy;
    }
    const int32_t result = encodewith(*w, bytes, length, type, static_cast<uint8_t*>(destination), capacity);
    if (copy) gfree(copy);
    gfree(w);
    return result;
}

int32_t decodehuf(const void* block, int32_t length, void* destination, int32_t capacity) {
    if (!block) return 0;
    if (length < 0 || capacity < 0) return -1;
    BitReader r{static_cast<const uint8_t*>(block), static_cast<uint64_t>(length)};
    const uint16_t type = static_cast<uint16_t>(r.get(16));
    uint32_t size = r.get(24);
    // In the long form the first 24-bit field is passed over and the size comes from the next one.
    if (type & HUF_LONGFORM) size = r.get(24);
    // Checked before any output, so a destination that is too small is left untouched.
    if (r.overrun() || size > static_cast<uint32_t>(capacity)) return -1;
    if (size == 0) return 0;

    const uint8_t clue = static_cast<uint8_t>(r.get(8));
    // The zeroing is needed: readcounts stops at the last length in use, while buildtable and
    // getsymbol go through the longer ones too.
    Code c{};
    int32_t total;
    if (!readcounts(r, c, total) || !readsymbols(r, c, total)) return -1;
    buildtable(c);
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (!readdata(r, c, clue, out, size)) return -1;

    const uint16_t form = static_cast<uint16_t>(type & ~HUF_LONGFORM);
    if (form == HUF_DELTA1 || form == HUF_DELTA2) runningsum(out, static_cast<int32_t>(size));
    // Two passes of differences need two running sums, so this form goes through both lines.
    if (form == HUF_DELTA2) runningsum(out, static_cast<int32_t>(size));
    return static_cast<int32_t>(size);
}
