/*
 * Packs bytes by replacing frequent neighbouring pairs with single codes taken from rare byte
 * values, and measures, checks and unpacks such streams. Packing copies the input, counts its
 * bytes, picks a rare one as escape and doubles its occurrences, then repeats passes of counting,
 * choosing and rewriting until no pair pays for its table entry. The passes share one Packer,
 * whose two buffers swap roles after each rewrite. The destination is written last, so a failed
 * allocation leaves it untouched.
 */
#include "game/league/pairpack.h"

#include <algorithm>
#include <cstring>

#include "tolm/cmn/loadpack.h"
#include "tolm/cmn/mem.h"

namespace {

using u8 = uint8_t;

constexpr int kMaxCandidates = 47;
constexpr int kPairsPerPass = 32;
constexpr int kMaxPasses = 256;
constexpr uint32_t kZeroCount = 32000;  // keeps byte 0 behind every rarer value

enum Kind : u8 { PLAIN = 0, LEFT = 1, ESCAPE = 2, ESCAPED = 3 };

struct Candidate {
    uint16_t count;
    u8 left, right;
};

struct Packer {
    // Taken from the input and not updated by the passes. A value still free as a code has taken
    // part in no pair, so its count stays exact.
    uint32_t count[256];
    u8 order[256];
    u8 mayPair[256];  // 0 never, 1 free, 2 used in this pass
    u8 mayCode[256];
    u8 kind[256];
    u8 right[256];
    u8 code[256];
    // Byte 0 and the escape cannot be codes and a code is used once, so at most 254 entries arise.
    u8 table[3 * 255];
    int pairs = 0;
    u8 escape = 0;
    u8* data;   // the current data
    u8* spare;  // receives each rewrite
    size_t size = 0;
    uint16_t* counters;
};

// One walk with one role per byte value; choose_pairs keeps the roles apart, so a byte is not both
// a pair's half and a new code in the same pass.
void rewrite(Packer& p) {
    const u8* in = p.data;
    u8* out = p.spare;
    size_t o = 0;
    for (size_t i = 0; i < p.size;) {
        const u8 v = in[i];
        switch (p.kind[v]) {
        case PLAIN:
            out[o++] = v;
            ++i;
            break;
        case ESCAPED:
            out[o++] = p.escape;
            out[o++] = v;
            ++i;
            break;
        case ESCAPE:  // an escaped byte never takes part in a pair
            out[o++] = v;
            if (i + 1 < p.size) out[o++] = in[i + 1];
            i += 2;
            break;
        default:
            // Pairs are taken greedily from the left: with the pair aa, the run aaa becomes the
            // code followed by a.
            if (i + 1 < p.size && in[i + 1] == p.right[v]) {
                out[o++] = p.code[v];
                i += 2;
            } else {
                out[o++] = v;
                ++i;
            }
        }
    }
    std::swap(p.data, p.spare);
    p.size = o;
}

void count_pairs(Packer& p) {
    for (int x = 0; x < 256; ++x)
        if (p.mayPair[x]) std::memset(p.counters + 256 * x, 0, 256 * sizeof(uint16_t));
    const u8* d = p.data;
    // Rows never scanned are not cleared; saturating keeps every row in range anyway.
    for (size_t i = 0; i + 1 < p.size; ++i) {
        // The row is the left byte and the column the right. Overlaps count too, so aaaa counts aa
        // three times although only two are replaced.
        uint16_t& c = p.counters[(uint32_t(d[i]) << 8) | d[i + 1]];
        c = uint16_t(c + (c != 0xFFFF));
    }
}

// Keeps the list sorted by falling count, with equal counts in scan order, and answers its length.
int find_candidates(const Packer& p, Candidate* list) {
    int n = 0;
    uint32_t threshold = 3;
    for (int x = 0; x < 256; ++x) {
        if (!p.mayPair[x]) continue;
        const uint16_t* row = p.counters + 256 * x;
        for (int y = 0; y < 256; ++y) {
            if (!p.mayPair[y] || row[y] <= threshold) continue;
            int at = 0;
            while (at < n && list[at].count >= row[y]) ++at;
            if (at >= kMaxCandidates) continue;
            const int keep = std::min(n, kMaxCandidates - 1);
            for (int k = keep; k > at; --k) list[k] = list[k - 1];
            list[at] = Candidate{row[y], u8(x), u8(y)};
            n = keep + 1;
            // Pairs below half the best count are dropped: when a pair of 100 arrives at the top,
            // one of 40 leaves the list and one of 50 stays.
            threshold = list[0].count / 2u;
            while (n > 0 && list[n - 1].count < threshold) --n;
            if (n == kMaxCandidates) threshold = list[n - 1].count;
        }
    }
    return n;
}

// Chooses this pass's pairs; answers how many.
int choose_pairs(Packer& p, const Candidate* list, int candidates, int& position) {
    int chosen = 0;
    for (int i = 0; i < candidates && chosen < kPairsPerPass; ++i) {
        const u8 x = list[i].left, y = list[i].right;
        // Both bytes must be unused in this pass, otherwise two pairs could claim the same
        // occurrence.
        if (p.mayPair[x] != 1 || p.mayPair[y] != 1) continue;
        while (position < 256 && !p.mayCode[p.order[position]]) ++position;
        if (position == 256) break;
        const u8 c = p.order[position];
        // Every occurrence of c costs an escape byte and the entry 3 bytes; each pair saves one.
        if (p.count[c] + 3 >= list[i].count) break;
        p.mayCode[c] = p.mayCode[x] = p.mayCode[y] = 0;
        // The code may pair again from the next pass on, even if its byte was too rare in the
        // input, so codes can nest.
        p.mayPair[x] = p.mayPair[y] = p.mayPair[c] = 2;
        p.kind[x] = LEFT;
        p.right[x] = y;
        p.code[x] = c;
        p.kind[c] = ESCAPED;
        u8* entry = p.table + 3 * p.pairs++;
        entry[0] = c;
        entry[1] = x;
        entry[2] = y;
        ++chosen;
    }
    return chosen;
}

void pack_passes(Packer& p) {
    Candidate list[kMaxCandidates];
    // Kept across passes, because codes are handed out from the rarest value upwards and are not
    // returned. Rank 0 is the escape or byte 0, neither of which can be a code.
    int position = 1;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        for (u8& m : p.mayPair)
            if (m) m = 1;
        count_pairs(p);
        const int candidates = find_candidates(p, list);
        if (!candidates) return;
        const int first = p.pairs;
        if (!choose_pairs(p, list, candidates, position)) return;
        rewrite(p);
        // The codes now stand in the data as ordinary bytes; leaving them ESCAPED would put an
        // escape before each one in the next pass.
        for (int k = first; k < p.pairs; ++k) p.kind[p.table[3 * k]] = p.kind[p.table[3 * k + 1]] = PLAIN;
    }
}

// Equal counts rank the higher byte first, so an input without 255 normally gets 255 as its
// escape.
void choose_escape(Packer& p) {
    for (int v = 0; v < 256; ++v) p.order[v] = u8(v);
    std::sort(p.order, p.order + 256,
              [&](u8 a, u8 b) { return p.count[a] != p.count[b] ? p.count[a] < p.count[b] : a > b; });
    // Byte 0 ends the stream after the escape, so it is never the escape nor a code.
    p.escape = p.order[0] != 0 ? p.order[0] : p.order[1];
    std::memset(p.mayCode, 1, sizeof p.mayCode);
    p.mayCode[0] = 0;
    p.mayPair[p.escape] = 0;
    p.mayCode[p.escape] = 0;
    p.kind[p.escape] = ESCAPED;
}

int32_t write_stream(const Packer& p, int32_t length, u8* out) {
    size_t o = 0;
    out[o++] = 0x46;
    out[o++] = 0xFB;
    out[o++] = u8(length >> 16);
    out[o++] = u8(length >> 8);
    out[o++] = u8(length);
    out[o++] = p.escape;
    out[o++] = u8(p.pairs);
    std::memcpy(out + o, p.table, size_t(3 * p.pairs));
    o += size_t(3 * p.pairs);
    if (p.size) std::memcpy(out + o, p.data, p.size);
    o += p.size;
    // Byte 0 is never escaped, so E 0 cannot occur earlier in the coded bytes. An empty input
    // gives the nine bytes 46 FB 00 00 00 FF 00 FF 00.
    out[o++] = p.escape;
    out[o++] = 0;
    return int32_t(o);
}

}  // namespace

int32_t PAIRPACK_Pack(const void* source, int32_t length, void* destination, const void*) {
    if (length < 0 || length > PAIRPACK_MAX_INPUT || !destination || (length && !source)) return 0;
    const int32_t room = 2 * length + 16;
    auto* counters = static_cast<uint16_t*>(MEM_alloc("pairpack", 65536 * sizeof(uint16_t), 0));
    auto* first = static_cast<u8*>(MEM_alloc("pairpack", room, 0));
    auto* second = static_cast<u8*>(MEM_alloc("pairpack", room, 0));
    int32_t packed = 0;
    if (counters && first && second) {
        Packer p{};
        p.counters = counters;
        p.data = first;
        p.spare = second;
        p.size = size_t(length);
        if (length) std::memcpy(first, source, size_t(length));
        for (size_t i = 0; i < p.size; ++i) ++p.count[first[i]];
        for (int v = 0; v < 256; ++v) p.mayPair[v] = p.count[v] > 3 ? 1 : 0;
        // Set after mayPair, which needs the real count of byte 0 to decide whether it can take
        // part in pairs.
        p.count[0] = kZeroCount;
        choose_escape(p);
        // Must precede the passes: literal escapes become E E here, and from then on an E takes
        // the next byte along.
        if (p.count[p.escape]) rewrite(p);
        p.kind[p.escape] = ESCAPE;
        pack_passes(p);
        packed = write_stream(p, length, static_cast<u8*>(destination));
    }
    MEM_free(second);
    MEM_free(first);
    MEM_free(counters);
    return packed;
}

// Apart from telling 0x47FB from the rest, the tag is not examined; PAIRPACK_CheckStream does
// that.
int32_t PAIRPACK_GetUnpackedSize(const void* stream, int32_t length) {
    const u8* s = static_cast<const u8*>(stream);
    if (!s || length < 5) return 0;
    const bool part = s[0] == 0x47 && s[1] == 0xFB;
    if (part && length < 8) return 0;
    return int32_t(PAIRPACK_ReadBigEndian(s + (part ? 5 : 2), 3));
}

int32_t PAIRPACK_Unpack(const void* stream, int32_t length, void* destination) {
    if (!stream) return 0;
    return PACK_decode46(stream, length, destination, PAIRPACK_GetUnpackedSize(stream, length));
}

// An intact stream of an empty input also answers 0, as that is its declared size.
int32_t PAIRPACK_CheckStream(const void* stream, int32_t length) {
    const u8* s = static_cast<const u8*>(stream);
    if (!s || length < 9 || s[1] != 0xFB || (s[0] != 0x46 && s[0] != 0x47)) return 0;
    const size_t head = s[0] == 0x47 ? 10 : 7;
    if (size_t(length) < head) return 0;
    const u8 escape = s[head - 2];
    // A table that runs past the stream puts body beyond the length, so the walk does not start
    // and the answer is 0.
    const size_t body = head + 3 * size_t(s[head - 1]);
    // Walk the coded bytes as the decoder reads them: E takes the byte after it along.
    size_t i = body;
    while (i + 1 < size_t(length)) {
        if (s[i] != escape) {
            ++i;
            continue;
        }
        // The marker counts only where an escape is due: in E E 0 the first two bytes are a
        // literal E and the 0 is plain data.
        if (s[i + 1] == 0) return i + 2 == size_t(length) ? PAIRPACK_GetUnpackedSize(s, length) : 0;
        i += 2;
    }
    return 0;
}

// The bytes 01 02 03 give 0x010203, which is 66051; a count of 0 gives 0.
uint32_t PAIRPACK_ReadBigEndian(const void* bytes, size_t count) {
    const u8* p = static_cast<const u8*>(bytes);
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value = (value << 8) | p[i];
    return value;
}
