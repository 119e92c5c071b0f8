// Block copy and fill kernels. Every kernel works in three phases: single units up to
// the destination's alignment, blocks at the kernel's width, then 8-byte units and a
// 4/2/1 tail. Units go through locals, so a copy with dest below src is safe.
#include <cstring>

#include "tolm/pc/cpu.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

using Byte = unsigned char;

template <size_t N>
inline void copyunit(Byte*& d, const Byte*& s, size_t& n) {
    Byte t[N];
    std::memcpy(t, s, N);
    std::memcpy(d, t, N);
    d += N;
    s += N;
    n -= N;
}

// Fill units store the pattern's low bytes in little-endian order: every unit starts
// with the pattern's byte 0, wherever it lies.
struct Pattern {
    Byte b[32];
    explicit Pattern(uint32_t p) {
        const Byte unit[4] = {static_cast<Byte>(p), static_cast<Byte>(p >> 8), static_cast<Byte>(p >> 16),
                              static_cast<Byte>(p >> 24)};
        for (size_t i = 0; i < sizeof b; i += 4) std::memcpy(b + i, unit, 4);
    }
};

template <size_t N>
inline void fillunit(Byte*& d, const Pattern& p, size_t& n) {
    std::memcpy(d, p.b, N);
    d += N;
    n -= N;
}

inline uintptr_t addr(const Byte* p) { return reinterpret_cast<uintptr_t>(p); }

// Alignment phase: units of 1, 2, 4 (.. up to half of `to`) as the address bits ask.
template <size_t To>
inline void aligncopy(Byte*& d, const Byte*& s, size_t& n) {
    if ((addr(d) & 1) && n >= 1) copyunit<1>(d, s, n);
    if ((addr(d) & 2) && n >= 2) copyunit<2>(d, s, n);
    if ((addr(d) & 4) && n >= 4) copyunit<4>(d, s, n);
    if constexpr (To > 8) {
        if ((addr(d) & 8) && n >= 8) copyunit<8>(d, s, n);
        if ((addr(d) & 16) && n >= 16) copyunit<16>(d, s, n);
    }
}

template <size_t To>
inline void alignfill(Byte*& d, const Pattern& p, size_t& n) {
    if ((addr(d) & 1) && n >= 1) fillunit<1>(d, p, n);
    if ((addr(d) & 2) && n >= 2) fillunit<2>(d, p, n);
    if ((addr(d) & 4) && n >= 4) fillunit<4>(d, p, n);
    if constexpr (To > 8) {
        if ((addr(d) & 8) && n >= 8) fillunit<8>(d, p, n);
        if ((addr(d) & 16) && n >= 16) fillunit<16>(d, p, n);
    }
}

inline void copytail(Byte* d, const Byte* s, size_t n) {
    while (n >= 8) copyunit<8>(d, s, n);
    if (n >= 4) copyunit<4>(d, s, n);
    if (n >= 2) copyunit<2>(d, s, n);
    if (n >= 1) copyunit<1>(d, s, n);
}

inline void filltail(Byte* d, const Pattern& p, size_t n) {
    while (n >= 8) fillunit<8>(d, p, n);
    if (n >= 4) fillunit<4>(d, p, n);
    if (n >= 2) fillunit<2>(d, p, n);
    if (n >= 1) fillunit<1>(d, p, n);
}

// Ranges that do not overlap come out the same whatever order and width the moves
// take; those of at least 32 bytes take the wide path below. Overlapping ranges keep
// the kernel's own units, which decide the result there.
inline bool apart(const void* d, const void* s, size_t n) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(d), b = reinterpret_cast<uintptr_t>(s);
    return a + n <= b || b + n <= a;
}
bool copyapart(Byte* d, const Byte* s, size_t n);
// A fill's run of whole patterns (a multiple of 4 bytes from a 4-byte boundary) is the
// pattern repeated every 4 bytes however it is stored.
bool fillrun(Byte* d, const Pattern& p, size_t n);

// The 8-byte kernels share one shape: 128-byte blocks, then 32-byte blocks.
inline void copywide(void* dest, const void* src, size_t n) {
    Byte* d = static_cast<Byte*>(dest);
    const Byte* s = static_cast<const Byte*>(src);
    if (apart(d, s, n) && copyapart(d, s, n)) return;
    if (addr(d) & 7) aligncopy<8>(d, s, n);
    while (n >= 128) copyunit<128>(d, s, n);
    while (n >= 32) copyunit<32>(d, s, n);
    copytail(d, s, n);
}

}  // namespace

void MEM_copyint(void* dest, const void* src, size_t n) {
    Byte* d = static_cast<Byte*>(dest);
    const Byte* s = static_cast<const Byte*>(src);
    if (apart(d, s, n) && copyapart(d, s, n)) return;
    if (addr(d) & 3) aligncopy<8>(d, s, n);
    while (n >= 32) copyunit<32>(d, s, n);
    copytail(d, s, n);
}

void MEM_copymmx(void* dest, const void* src, size_t n) { copywide(dest, src, n); }
void MEM_copyfild(void* dest, const void* src, size_t n) { copywide(dest, src, n); }
void MEM_copyfld(void* dest, const void* src, size_t n) { copywide(dest, src, n); }

namespace {

#if defined(__SSE2__)
// The block loops below work on local copies of the caller's cursor: their vector
// stores may alias any object, which would keep a cursor held by reference in memory
// through every step.

// Streamed stores pay off only once a block would push the rest of the last-level cache
// share out; below that the cached kernels win. CPU_detect measures the share once.
bool streams(size_t n) { return CPU_info.movnt && CPU_info.streamabove != 0 && n > CPU_info.streamabove; }

// Wide vector stores fill the blocks that stay in the nearer caches faster, and those
// of several MiB too; between the two (measured on a processor with a 1 MiB second-level
// cache) a fast string store of one repeated byte is quicker.
constexpr size_t kStringFillAbove = 512 << 10;
constexpr size_t kStringFillUpTo = 4 << 20;
bool stringfills(uint32_t pattern, size_t n) {
    const bool bytewise = pattern == (pattern & 0xFF) * 0x01010101u;
    return CPU_info.erms && bytewise && n > kStringFillAbove && n <= kStringFillUpTo;
}

// 128-byte blocks with every load before the block's stores, so dest below src stays safe.
__attribute__((target("avx2"))) void copyblocks256(Byte*& dref, const Byte*& sref, size_t& nref) {
    Byte* d = dref;
    const Byte* s = sref;
    size_t n = nref;
    while (n >= 128) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 64));
        const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 96));
        _mm256_store_si256(reinterpret_cast<__m256i*>(d), a);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + 32), b);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + 64), c);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + 96), e);
        d += 128;
        s += 128;
        n -= 128;
    }
    for (; n >= 32; d += 32, s += 32, n -= 32)
        _mm256_store_si256(reinterpret_cast<__m256i*>(d),
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
    _mm256_zeroupper();
    dref = d;
    sref = s;
    nref = n;
}

// The same with 512-bit vectors, 256 bytes a block.
__attribute__((target("avx512f"))) void copyblocks512(Byte*& dref, const Byte*& sref, size_t& nref) {
    Byte* d = dref;
    const Byte* s = sref;
    size_t n = nref;
    while (n >= 256) {
        const __m512i a = _mm512_loadu_si512(s);
        const __m512i b = _mm512_loadu_si512(s + 64);
        const __m512i c = _mm512_loadu_si512(s + 128);
        const __m512i e = _mm512_loadu_si512(s + 192);
        _mm512_storeu_si512(d, a);
        _mm512_storeu_si512(d + 64, b);
        _mm512_storeu_si512(d + 128, c);
        _mm512_storeu_si512(d + 192, e);
        d += 256;
        s += 256;
        n -= 256;
    }
    for (; n >= 64; d += 64, s += 64, n -= 64) _mm512_storeu_si512(d, _mm512_loadu_si512(s));
    _mm256_zeroupper();
    dref = d;
    sref = s;
    nref = n;
}

void copyblocks128(Byte*& dref, const Byte*& sref, size_t& nref) {
    Byte* d = dref;
    const Byte* s = sref;
    size_t n = nref;
    while (n >= 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48));
        _mm_store_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 16), b);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 32), c);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 48), e);
        d += 64;
        s += 64;
        n -= 64;
    }
    for (; n >= 16; d += 16, s += 16, n -= 16)
        _mm_store_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    dref = d;
    sref = s;
    nref = n;
}

// Fast string moves beat vector loops once a block is a few pages long. They copy as
// if byte by byte going up, so dest below src stays safe.
constexpr size_t kStringAbove = 8192;
void stringmove(Byte*& d, const Byte*& s, size_t& n) {
    const size_t whole = n & ~size_t{31};
    size_t count = whole;
    __asm__ volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
    n -= whole;
}
void stringstore(Byte*& d, Byte value, size_t& n) {
    const size_t whole = n & ~size_t{31};
    size_t count = whole;
    __asm__ volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
    n -= whole;
}

void streamblocks(Byte*& dref, const Byte*& sref, size_t& nref) {
    Byte* d = dref;
    const Byte* s = sref;
    size_t n = nref;
    while (n >= 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        _mm_stream_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), b);
        d += 32;
        s += 32;
        n -= 32;
    }
    _mm_sfence();  // streamed stores are weakly ordered
    dref = d;
    sref = s;
    nref = n;
}

__attribute__((target("avx2"))) void fillblocks256(Byte*& dref, uint32_t pattern, size_t& nref) {
    Byte* d = dref;
    size_t n = nref;
    const __m256i v = _mm256_set1_epi32(static_cast<int>(pattern));
    while (n >= 128) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(d), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + 32), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + 64), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + 96), v);
        d += 128;
        n -= 128;
    }
    for (; n >= 32; d += 32, n -= 32) _mm256_store_si256(reinterpret_cast<__m256i*>(d), v);
    _mm256_zeroupper();
    dref = d;
    nref = n;
}

// 256-byte blocks of 512-bit stores from a 64-byte boundary (one 256-bit store gets
// there from a 32-byte one).
__attribute__((target("avx512f"))) void fillblocks512(Byte*& dref, uint32_t pattern, size_t& nref) {
    Byte* d = dref;
    size_t n = nref;
    if ((addr(d) & 32) && n >= 32) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(d), _mm256_set1_epi32(static_cast<int>(pattern)));
        d += 32;
        n -= 32;
    }
    const __m512i v = _mm512_set1_epi32(static_cast<int>(pattern));
    for (; n >= 256; d += 256, n -= 256) {
        _mm512_store_si512(d, v);
        _mm512_store_si512(d + 64, v);
        _mm512_store_si512(d + 128, v);
        _mm512_store_si512(d + 192, v);
    }
    for (; n >= 64; d += 64, n -= 64) _mm512_store_si512(d, v);
    _mm256_zeroupper();
    dref = d;
    nref = n;
}

void fillblocks128(Byte*& dref, uint32_t pattern, size_t& nref, bool stream) {
    Byte* d = dref;
    size_t n = nref;
    const __m128i v = _mm_set1_epi32(static_cast<int>(pattern));
    if (stream) {
        for (; n >= 32; d += 32, n -= 32) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(d), v);
            _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), v);
        }
        _mm_sfence();
    } else {
        for (; n >= 64; d += 64, n -= 64) {
            _mm_store_si128(reinterpret_cast<__m128i*>(d), v);
            _mm_store_si128(reinterpret_cast<__m128i*>(d + 16), v);
            _mm_store_si128(reinterpret_cast<__m128i*>(d + 32), v);
            _mm_store_si128(reinterpret_cast<__m128i*>(d + 48), v);
        }
        for (; n >= 32; d += 32, n -= 32) {
            _mm_store_si128(reinterpret_cast<__m128i*>(d), v);
            _mm_store_si128(reinterpret_cast<__m128i*>(d + 16), v);
        }
    }
    dref = d;
    nref = n;
}

// Below 32 bytes the kernel's own units are as quick.
constexpr size_t kWideFrom = 32;

// The first and last 32 bytes go unaligned and the blocks between them to aligned
// destinations, overlapping the two ends where they meet.
bool copyapart(Byte* d, const Byte* s, size_t n) {
    if (n < kWideFrom) return false;
    Byte head[32], tail[32];
    std::memcpy(head, s, 32);
    std::memcpy(tail, s + n - 32, 32);
    const size_t skip = 32 - (addr(d) & 31);
    Byte* p = d + skip;
    const Byte* q = s + skip;
    size_t left = n - skip;
    if (CPU_info.erms && left > kStringAbove) stringmove(p, q, left);
    if (CPU_info.avx2) copyblocks256(p, q, left);
    copyblocks128(p, q, left);
    std::memcpy(d, head, 32);
    std::memcpy(d + n - 32, tail, 32);
    return true;
}

// The run starts on a 4-byte boundary (the alignment phase put it there), so the
// aligned blocks past the unaligned first 32 bytes start on a whole pattern too.
bool fillrun(Byte* d, const Pattern& p, size_t n) {
    if (n < kWideFrom) return false;
    uint32_t pattern;
    std::memcpy(&pattern, p.b, 4);
    std::memcpy(d, p.b, 32);
    std::memcpy(d + n - 32, p.b, 32);
    Byte* q = d + 32 - (addr(d) & 31);
    size_t left = n - static_cast<size_t>(q - d);
    if (stringfills(pattern, left)) stringstore(q, p.b[0], left);
    if (CPU_info.avx512) fillblocks512(q, pattern, left);
    if (CPU_info.avx2) fillblocks256(q, pattern, left);
    fillblocks128(q, pattern, left, false);
    return true;
}
#else
bool copyapart(Byte*, const Byte*, size_t) { return false; }
bool fillrun(Byte*, const Pattern&, size_t) { return false; }
#endif

}  // namespace

void MEM_copysse(void* dest, const void* src, size_t n) {
#if defined(__SSE2__)
    Byte* d = static_cast<Byte*>(dest);
    const Byte* s = static_cast<const Byte*>(src);
    if (addr(d) & 31) aligncopy<32>(d, s, n);
    if (streams(n)) {
        streamblocks(d, s, n);
    } else {
        if (CPU_info.erms && n > kStringAbove) stringmove(d, s, n);
        if (CPU_info.avx512) copyblocks512(d, s, n);
        if (CPU_info.avx2) copyblocks256(d, s, n);
        copyblocks128(d, s, n);
    }
    while (n >= 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)));
        d += 8;
        s += 8;
        n -= 8;
    }
    copytail(d, s, n);
#else
    copywide(dest, src, n);
#endif
}

namespace {
// Both small-unit fills align only a destination off a 4-byte boundary, then go by 32.
void fill32blocks(void* dest, uint32_t pattern, size_t n) {
    Byte* d = static_cast<Byte*>(dest);
    const Pattern p(pattern);
    if (addr(d) & 3) alignfill<8>(d, p, n);
    const size_t run = n & ~size_t{3};
    if (fillrun(d, p, run)) {
        d += run;
        n -= run;
    }
    while (n >= 32) fillunit<32>(d, p, n);
    filltail(d, p, n);
}
}  // namespace

void MEM_fillint(void* dest, uint32_t p, size_t n) { fill32blocks(dest, p, n); }
void MEM_fillmmx(void* dest, uint32_t p, size_t n) { fill32blocks(dest, p, n); }

void MEM_fillsse(void* dest, uint32_t pattern, size_t n) {
#if defined(__SSE2__)
    Byte* d = static_cast<Byte*>(dest);
    const Pattern p(pattern);
    if (addr(d) & 31) alignfill<32>(d, p, n);
    const bool stream = streams(n);
    const bool bytewise = pattern == (pattern & 0xFF) * 0x01010101u;
    if (CPU_info.erms && bytewise && !stream && n > kStringAbove)
        stringstore(d, static_cast<Byte>(pattern), n);
    if (CPU_info.avx2 && !stream) fillblocks256(d, pattern, n);
    fillblocks128(d, pattern, n, stream);
    filltail(d, p, n);
#else
    MEM_fillmmx(dest, pattern, n);
#endif
}

MEM_CopyKernel MEM_copykernel() {
    if (CPU_info.sse) return MEM_copysse;
    if (CPU_info.mmx) return MEM_copymmx;
    if (CPU_info.pentium && CPU_info.intel) return MEM_copyfild;
    return MEM_copyint;
}

MEM_FillKernel MEM_fillkernel() {
    if (CPU_info.sse) return MEM_fillsse;
    if (CPU_info.mmx) return MEM_fillmmx;
    return MEM_fillint;
}

void MEM_copy(void* dest, const void* src, size_t bytes) { MEM_copykernel()(dest, src, bytes); }
void MEM_fillpattern(void* dest, uint32_t pattern, size_t bytes) { MEM_fillkernel()(dest, pattern, bytes); }
void MEM_fill8(void* dest, size_t bytes, uint32_t value) {
    MEM_fillpattern(dest, (value & 0xFFu) * 0x01010101u, bytes);
}
void MEM_fill16(void* dest, size_t bytes, uint32_t value) {
    MEM_fillpattern(dest, (value & 0xFFFFu) * 0x00010001u, bytes);
}
void MEM_fill32(void* dest, size_t bytes, uint32_t value) { MEM_fillpattern(dest, value, bytes); }
void MEM_clear(void* dest, size_t bytes) { MEM_fillpattern(dest, 0, bytes); }
