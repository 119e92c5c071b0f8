/*
 * Checks a checksum, processor detection and a family of memory copy and fill kernels against
 * plain references: a bitwise loop, the C library and a fill in small units. Detection fills the
 * global CPU_info from the processor, a swappable counter and environment variables, and
 * MEM_copykernel and MEM_fillkernel pick a kernel from that record. Some kernels also consult it
 * as they run, so tests set its fields to force a store path and then restore or clear it.
 * Destinations mostly sit inside larger buffers that are compared whole, so a stray write shows as
 * well as a wrong one.
 */
#include "tolm/pc/cpu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Crc16, CheckValues) {
    EXPECT_EQ(CRC_calc16("", 0), 0xFBEAu);
    EXPECT_EQ(CRC_calc16("abc", 3), 0x535Au);
    EXPECT_EQ(CRC_calc16("123456789", 9), 0x28C4u);
    // Every length and start against the plain bitwise definition.
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 3) * 13);
    for (size_t start = 0; start < 9; ++start) {
        // The reference grows with the length: at the top of each pass it covers the n bytes from
        // start, so each length costs one more byte and not a new run.
        uint32_t crc = 0xFBEA;
        for (size_t n = 0; start + n <= data.size(); ++n) {
            ASSERT_EQ(CRC_calc16(data.data() + start, n), crc) << start << " " << n;
            // Leaves before reading the byte past the end, which the last length would need for
            // its next step.
            if (start + n == data.size()) break;
            crc ^= data[start + n];
            for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
        }
    }
}

TEST(CpuClock, RoundsToUsualRatings) {
    struct Case {
        uint32_t measured, rated;
    };
    // Near misses go to the usual rating, as 466 to 467 and 449.6 to 450. The largest 32-bit value
    // goes down to 4294 million, because 4295 million would not fit in 32 bits.
    const Case cases[] = {
        {450000000, 450000000},     {466000000, 467000000}, {166000000, 167000000},
        {299000000, 300000000},     {449600000, 450000000}, {0, 0},
        {0xFFFFFFFFu, 4294000000u},
    };
    for (const Case& c : cases) EXPECT_EQ(CPU_roundmhz(c.measured), c.rated) << c.measured;
}

// A performance counter that jumps a fifth of a second per read, so that the
// clock measurement finishes at once.
uint64_t fakeFrequency() { return 1000; }
uint64_t fakeNow;
uint64_t fakeRead() { return fakeNow += 200; }
uint64_t noFrequency() { return 0; }

class CpuDetect : public testing::Test {
  protected:
    // The overrides are removed so that settings on the host cannot steer detection. The counter
    // is saved and swapped for the fake one.
    void SetUp() override {
        saved = CPU_counter;
        CPU_counter = {fakeFrequency, fakeRead};
        for (const char* name : {"ISMMX", "ISK3D", "ISKNI", "ISMOVNT"}) unsetenv(name);
    }
    // Leaves CPU_info empty, so tests that run later start from the plain kernels unless they set
    // fields themselves.
    void TearDown() override {
        for (const char* name : {"ISMMX", "ISK3D", "ISKNI", "ISMOVNT"}) unsetenv(name);
        CPU_counter = saved;
        CPU_info = CPU_Info{};
    }
    CPU_Counter saved{};
};

TEST_F(CpuDetect, ReadsTheProcessor) {
#if defined(__x86_64__)
    EXPECT_EQ(CPU_hascpuid(), 1);
    CPU_detect();
    EXPECT_EQ(std::strlen(CPU_info.vendor), 12u);
    EXPECT_EQ(CPU_info.mmx, 1u);  // every x86-64 processor has MMX, SSE and a TSC
    EXPECT_EQ(CPU_info.sse, 1u);
    EXPECT_EQ(CPU_info.tsc, 1u);
    EXPECT_EQ(CPU_info.pentium, CPU_info.family >= 5 ? 1u : 0u);
    EXPECT_EQ(CPU_info.intel + CPU_info.amd + CPU_info.cyrix + CPU_info.centaur <= 1, true);
    EXPECT_EQ(CPU_info.movnt, 1u);
    EXPECT_EQ(CPU_info.clock % 1000000, 0u);
    uint32_t r[4];
    // Leaf 0 returns the maker's name in three registers, which CPU_cpuid has to store in r[1] to
    // r[3] in reading order.
    CPU_cpuid(r, 0);
    EXPECT_EQ(std::memcmp(&r[1], CPU_info.vendor, 12), 0);
    EXPECT_EQ(CPU_info.avx2, __builtin_cpu_supports("avx2") ? 1u : 0u);
    EXPECT_EQ(CPU_info.avx512, __builtin_cpu_supports("avx512f") ? 1u : 0u);
    EXPECT_EQ(CPU_info.streamabove, CPU_cacheshare());
#else
    GTEST_SKIP() << "not an x86 processor";
#endif
}

TEST_F(CpuDetect, NoCounterMeansClockZero) {
    // A frequency of 0 stands for a missing counter, so nothing can be measured.
    CPU_counter = {noFrequency, fakeRead};
    EXPECT_EQ(CPU_detect(), 0u);
    EXPECT_EQ(CPU_info.clock, 0u);
}

TEST_F(CpuDetect, OverridesSwitchTheKernels) {
#if defined(__x86_64__)
    CPU_detect();
    EXPECT_EQ(MEM_copykernel(), MEM_copysse);
    EXPECT_EQ(MEM_fillkernel(), MEM_fillsse);

    // The variables are read anew by each CPU_detect, so the settings add up. With SSE off the
    // choice falls to MMX.
    setenv("ISKNI", "0", 1);
    CPU_detect();
    EXPECT_EQ(CPU_info.sse, 0u);
    EXPECT_EQ(MEM_copykernel(), MEM_copymmx);
    EXPECT_EQ(MEM_fillkernel(), MEM_fillmmx);

    // ISKNI is still 0 here, so both vector sets are off: an Intel processor copies with copyfild
    // and others with copyint, while fills have fillint for both.
    setenv("ISMMX", "0", 1);
    CPU_detect();
    EXPECT_EQ(MEM_copykernel(), CPU_info.intel ? MEM_copyfild : MEM_copyint);
    EXPECT_EQ(MEM_fillkernel(), MEM_fillint);

    setenv("ISK3D", "7junk", 1);   // the leading number counts
    setenv("ISMOVNT", "junk", 1);  // no digits: off
    CPU_detect();
    EXPECT_EQ(CPU_info.k3d, 7u);
    EXPECT_EQ(CPU_info.movnt, 0u);

    // SSE alone decides now: the copy kernel is the SSE one although MMX and MOVNT are both still
    // off.
    setenv("ISKNI", "1", 1);
    CPU_detect();
    EXPECT_EQ(MEM_copykernel(), MEM_copysse);
#else
    GTEST_SKIP() << "not an x86 processor";
#endif
}

// The empty record gives the integer kernels. Setting both pentium and intel brings copyfild, and
// clearing intel alone takes it away again.
TEST_F(CpuDetect, PlainKernelsBeforeDetection) {
    CPU_info = CPU_Info{};
    EXPECT_EQ(MEM_copykernel(), MEM_copyint);
    EXPECT_EQ(MEM_fillkernel(), MEM_fillint);
    CPU_info.pentium = 1;
    CPU_info.intel = 1;
    EXPECT_EQ(MEM_copykernel(), MEM_copyfild);
    CPU_info.intel = 0;
    EXPECT_EQ(MEM_copykernel(), MEM_copyint);
}

struct NamedCopy {
    const char* name;
    MEM_CopyKernel kernel;
};
const NamedCopy copies[] = {
    {"copysse", MEM_copysse}, {"copymmx", MEM_copymmx}, {"copyfild", MEM_copyfild},
    {"copyfld", MEM_copyfld}, {"copyint", MEM_copyint}, {"copy", MEM_copy},
};
struct NamedFill {
    const char* name;
    MEM_FillKernel kernel;
};
const NamedFill fills[] = {
    {"fillsse", MEM_fillsse},
    {"fillmmx", MEM_fillmmx},
    {"fillint", MEM_fillint},
    {"fillpattern", MEM_fillpattern},
};

// Bytes kept on either side of a destination, so that a write before or after the range shows in
// the comparison.
constexpr size_t kGuard = 64;

// The same seed gives the same bytes, so failures repeat. Bits 16 to 23 are taken because the low
// bits of such a generator repeat after short periods.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

TEST(MemKernels, CopiesEqualMemcpyForEveryAlignmentAndLength) {
    // 400 bytes cover the furthest read: a source offset of 63 and a length of 300.
    const std::vector<uint8_t> src = noise(400, 1);
    std::vector<uint8_t> got(kGuard + 64 + 300 + kGuard), want(got.size());
    const std::vector<uint8_t> background = noise(got.size(), 2);
    for (const NamedCopy& k : copies) {
        for (size_t align = 0; align < 64; ++align) {
            for (size_t len = 0; len <= 300; ++len) {
                got = background;
                want = background;
                // For example, align 10 and length 5 give 75 % 64 = 11, so the source alignment
                // differs from the destination's.
                const size_t soff = (align * 7 + len) % 64;  // the source wanders too
                k.kernel(got.data() + kGuard + align, src.data() + soff, len);
                std::memcpy(want.data() + kGuard + align, src.data() + soff, len);
                ASSERT_EQ(got, want) << k.name << " align " << align << " len " << len;
            }
        }
    }
}

TEST(MemKernels, LargeCopiesAndForwardOverlap) {
    const size_t n = (3u << 20) + 77;
    const std::vector<uint8_t> src = noise(n + 64, 3);
    for (const NamedCopy& k : copies) {
        for (size_t align : {0u, 5u, 33u}) {
            std::vector<uint8_t> got(n + 128, 0xA5), want(n + 128, 0xA5);
            k.kernel(got.data() + align, src.data() + 3, n);
            std::memcpy(want.data() + align, src.data() + 3, n);
            ASSERT_EQ(got, want) << k.name << " align " << align;
        }
        // The destination may lie below the source.
        for (size_t shift : {1u, 3u, 8u, 17u, 32u, 200u}) {
            // The reference is memmove because memcpy is undefined on overlap. Even at a shift of
            // 1, no store may overwrite source bytes that are still to be read.
            std::vector<uint8_t> got = noise(5000, 4), want = got;
            k.kernel(got.data() + 1, got.data() + 1 + shift, 4000);
            std::memmove(want.data() + 1, want.data() + 1 + shift, 4000);
            ASSERT_EQ(got, want) << k.name << " shift " << shift;
        }
    }
}

TEST(MemKernels, FillsEqualMemsetForEveryAlignmentAndLength) {
    std::vector<uint8_t> got(kGuard + 64 + 300 + kGuard), want(got.size());
    const std::vector<uint8_t> background = noise(got.size(), 5);
    for (const NamedFill& k : fills) {
        for (size_t align = 0; align < 64; ++align) {
            for (size_t len = 0; len <= 300; ++len) {
                // The multiplication below copies the byte into all four places of the pattern,
                // which makes the result independent of alignment.
                const uint8_t value = static_cast<uint8_t>(align * 31 + len);
                got = background;
                want = background;
                k.kernel(got.data() + kGuard + align, value * 0x01010101u, len);
                std::memset(want.data() + kGuard + align, value, len);
                ASSERT_EQ(got, want) << k.name << " align " << align << " len " << len;
            }
        }
        std::vector<uint8_t> big((2u << 20) + 64, 1), bigwant(big.size(), 1);
        k.kernel(big.data() + 13, 0x5A5A5A5Au, big.size() - 40);
        std::memset(bigwant.data() + 13, 0x5A, big.size() - 40);
        ASSERT_EQ(big, bigwant) << k.name;
    }
}

TEST(MemKernels, PatternFills) {
    alignas(64) uint8_t b[300];
    for (const NamedFill& k : fills) {
        // A whole pattern repeats when destination and length are multiples of 4.
        for (size_t off = 0; off < 64; off += 4) {
            for (size_t len = 0; len <= 200; len += 4) {
                std::memset(b, 0xEE, sizeof b);
                k.kernel(b + off, 0x11223344u, len);
                // The pattern is stored low byte first: 0x44, 0x33, 0x22, 0x11. The byte just past
                // the range must still be 0xEE.
                for (size_t i = 0; i < len; ++i)
                    ASSERT_EQ(b[off + i], static_cast<uint8_t>(0x11223344u >> (8 * (i & 3)))) << k.name;
                ASSERT_EQ(b[off + len], 0xEE);
            }
        }
        // Halves that are equal repeat at any even destination and length.
        for (size_t off = 0; off < 64; off += 2) {
            // A start two bytes off shifts the pattern by one half, which changes nothing when the
            // halves are equal, as in 0xBEEFBEEF.
            for (size_t len = 0; len <= 100; len += 2) {
                std::memset(b, 0xEE, sizeof b);
                k.kernel(b + off, 0xBEEFBEEFu, len);
                for (size_t i = 0; i < len; ++i) ASSERT_EQ(b[off + i], (i & 1) ? 0xBE : 0xEF) << k.name;
            }
        }
    }
    alignas(8) uint8_t six[8] = {0, 0, 0, 0, 0, 0, 0xEE, 0xEE};
    // Lengths are in bytes, so 6 makes three 16-bit units and leaves the two 0xEE guards.
    MEM_fill16(six, 6, 0x1234);
    EXPECT_EQ(std::memcmp(six, "\x34\x12\x34\x12\x34\x12\xEE\xEE", 8), 0);
    // Only the low byte of 0x1AB is used; the 0x12 behind the three bytes is left from the fill
    // before.
    MEM_fill8(six, 3, 0x1AB);
    EXPECT_EQ(std::memcmp(six, "\xAB\xAB\xAB\x12", 4), 0);
    MEM_fill32(six, 8, 0xA1B2C3D4u);
    EXPECT_EQ(std::memcmp(six, "\xD4\xC3\xB2\xA1\xD4\xC3\xB2\xA1", 8), 0);
    MEM_clear(six, 5);
    EXPECT_EQ(std::memcmp(six, "\0\0\0\0\0\xC3\xB2\xA1", 8), 0);
}

// The vector widths a test may switch the kernels to on this processor: none, 256-bit,
// 256- and 512-bit.
struct Widths {
    uint32_t avx2, avx512;
};
std::vector<Widths> widths_here() {
#if defined(__x86_64__)
    const uint32_t wide = __builtin_cpu_supports("avx2") ? 1u : 0u;
    const uint32_t wider = wide && __builtin_cpu_supports("avx512f") ? 1u : 0u;
#else
    const uint32_t wide = 0, wider = 0;
#endif
    // Widths that the processor lacks come out as 0, so entries may repeat and the same setting is
    // then tested again.
    return {{0, 0}, {wide, 0}, {wide, wider}};
}

// Seeded draws of sizes and places.
struct Draw {
    uint32_t state;
    // The range must not be 0. After the shift 24 bits remain, so 1 << 24 is the largest range
    // that can be filled.
    uint32_t operator()(uint32_t range) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % range;
    }
};

// The SSE kernels choose streamed or cached stores by block size and 128-, 256- or
// 512-bit blocks by the processor: every choice against the C library, random sizes
// and places.
TEST(MemKernels, EveryStorePathMatchesTheLibrary) {
    const CPU_Info saved = CPU_info;
    // The furthest byte touched is below 64 + 400 + 20000, so 21000 bytes hold any draw.
    const std::vector<uint8_t> src = noise(21000, 7);
    const std::vector<uint8_t> background = noise(21000, 8);
    Draw next{99};
    for (const Widths vectors : widths_here()) {
        const uint32_t avx2 = vectors.avx2;
        // A threshold of 1000 lies inside the drawn lengths, so both sides of it are met.
        for (size_t streamabove : {size_t{0}, size_t{1}, size_t{1000}})
            for (uint32_t erms : {0u, 1u}) {
                CPU_info.sse = 1;
                CPU_info.movnt = 1;
                CPU_info.avx2 = avx2;
                CPU_info.avx512 = vectors.avx512;
                CPU_info.erms = erms;
                CPU_info.streamabove = streamabove;
                for (int trial = 0; trial < 150; ++trial) {
                    // One draw in four is short, since lengths spread evenly up to 20000 would
                    // rarely test blocks under 300 bytes.
                    const size_t len = next(4) == 0 ? next(300) : next(20000);
                    const size_t at = next(64), from = next(64);
                    const std::string where = "avx2 " + std::to_string(avx2) + " avx512 " +
                                              std::to_string(vectors.avx512) + " erms " +
                                              std::to_string(erms) + " stream above " +
                                              std::to_string(streamabove) + " len " + std::to_string(len) +
                                              " at " + std::to_string(at) + " from " + std::to_string(from);

                    std::vector<uint8_t> got = background, want = background;
                    MEM_copysse(got.data() + kGuard + at, src.data() + from, len);
                    std::memcpy(want.data() + kGuard + at, src.data() + from, len);
                    ASSERT_EQ(got, want) << "copy " << where;

                    // The destination below the source, by up to a few blocks.
                    const size_t shift = 1 + next(400);
                    got = background;
                    want = background;
                    MEM_copysse(got.data() + at, got.data() + at + shift, len);
                    std::memmove(want.data() + at, want.data() + at + shift, len);
                    ASSERT_EQ(got, want) << "overlap " << shift << " " << where;

                    // A whole pattern repeats from a 4-byte boundary; a byte pattern from anywhere.
                    const uint32_t pattern = static_cast<uint32_t>(next(1u << 24)) * 257u;
                    got = background;
                    want = background;
                    const size_t at4 = at & ~size_t{3}, len4 = len & ~size_t{3};
                    MEM_fillsse(got.data() + kGuard + at4, pattern, len4);
                    for (size_t i = 0; i < len4; ++i)
                        want[kGuard + at4 + i] = static_cast<uint8_t>(pattern >> (8 * (i & 3)));
                    ASSERT_EQ(got, want) << "pattern " << where;
                    const uint8_t value = static_cast<uint8_t>(pattern);
                    // Goes over the pattern just written without a reset; want holds the same
                    // bytes, so the comparison still stands.
                    MEM_fillsse(got.data() + kGuard + at, value * 0x01010101u, len);
                    std::memset(want.data() + kGuard + at, value, len);
                    ASSERT_EQ(got, want) << "fill " << where;
                }
            }
    }
    CPU_info = saved;
}

// The small-unit kernels store ranges that do not overlap in wide vectors; a range that
// overlaps keeps their own units. Every path against the C library, and the fills with
// any pattern against the units they are made of, at random sizes and places.
void fillbyunits(uint8_t* d, uint32_t pattern, size_t n) {
    // Each unit starts again at the pattern's low byte, whatever was stored before it.
    auto unit = [&](size_t k) {
        for (size_t i = 0; i < k; ++i) d[i] = static_cast<uint8_t>(pattern >> (8 * (i & 3)));
        d += k;
        n -= k;
    };
    // Only a start off a 4-byte boundary is aligned, and then to 8 if the length allows: an
    // address 3 past a multiple of 8 takes one byte and then four, one 5 past it takes one and
    // then two. A multiple of 4 goes straight to whole patterns.
    if (reinterpret_cast<uintptr_t>(d) & 3)
        for (size_t k : {1u, 2u, 4u})
            if ((reinterpret_cast<uintptr_t>(d) & k) && n >= k) unit(k);
    while (n >= 4) unit(4);
    if (n >= 2) unit(2);
    if (n >= 1) unit(1);
}

// Runs `check` with the kernels switched to each vector width here, with and without
// fast string moves, and puts the processor's record back after.
template <typename Check>
void every_vector_setting(Check check) {
    const CPU_Info saved = CPU_info;
    // Only the widths and the fast string flag change; other fields keep what they held before the
    // call.
    for (const auto& [avx2, avx512] : widths_here())
        for (uint32_t erms : {0u, 1u}) {
            CPU_info.avx2 = avx2;
            CPU_info.avx512 = avx512;
            CPU_info.erms = erms;
            check(avx2, avx512, erms);
        }
    CPU_info = saved;
}

TEST(MemKernels, SmallUnitKernelsMatchTheLibraryOnEveryPath) {
    const std::vector<uint8_t> src = noise(21000, 9);
    const std::vector<uint8_t> background = noise(21000, 10);
    Draw next{7};
    every_vector_setting([&](uint32_t avx2, uint32_t avx512, uint32_t erms) {
        const std::string flags = "avx2 " + std::to_string(avx2) + " avx512 " + std::to_string(avx512) +
                                  " erms " + std::to_string(erms);
        for (int trial = 0; trial < 150; ++trial) {
            const size_t len = next(3) == 0 ? next(100) : next(20000);
            const size_t at = next(64), from = next(64), shift = 1 + next(400);
            const std::string where = flags + " len " + std::to_string(len) + " at " + std::to_string(at) +
                                      " from " + std::to_string(from);
            for (const NamedCopy& k : copies) {
                if (k.kernel == MEM_copysse || k.kernel == MEM_copy) continue;
                std::vector<uint8_t> got = background, want = background;
                k.kernel(got.data() + kGuard + at, src.data() + from, len);
                std::memcpy(want.data() + kGuard + at, src.data() + from, len);
                ASSERT_EQ(got, want) << k.name << " " << where;
                got = background;
                want = background;
                k.kernel(got.data() + at, got.data() + at + shift, len);
                std::memmove(want.data() + at, want.data() + at + shift, len);
                ASSERT_EQ(got, want) << k.name << " shift " << shift << " " << where;
            }
            const uint32_t pattern = next(1u << 24) * 251u + next(256);
            for (const NamedFill& k : fills) {
                if (k.kernel == MEM_fillsse || k.kernel == MEM_fillpattern) continue;
                // The second pattern repeats one byte, so it looks the same in each unit; the
                // first shows where units restart.
                for (uint32_t p : {pattern, (pattern & 0xFF) * 0x01010101u}) {
                    std::vector<uint8_t> got = background, want = background;
                    k.kernel(got.data() + kGuard + at, p, len);
                    // The reference aligns by its own address, so the two buffers must agree
                    // modulo 8, which the allocator's alignment gives.
                    fillbyunits(want.data() + kGuard + at, p, len);
                    ASSERT_EQ(got, want) << k.name << " pattern " << p << " " << where;
                }
            }
        }
    });
}

// Long runs of one repeated byte take fast string stores from 512 KiB to 4 MiB; every
// other pattern, and every other size, keeps the vector stores.
TEST(MemKernels, LongSmallUnitFillsMatchTheirUnits) {
    const size_t most = (4u << 20) + 200;
    const std::vector<uint8_t> background = noise(most + 64 + 2 * kGuard, 11);
    Draw next{5};
    every_vector_setting([&](uint32_t avx2, uint32_t avx512, uint32_t erms) {
        // The sizes stand around both limits: 524287 is one below 512 KiB and 524400 just above
        // it, 4194300 is four below 4 MiB and the last is 200 above it.
        for (size_t len : {size_t{524287}, size_t{524400}, size_t{1048676}, size_t{4194300}, most}) {
            const size_t at = next(64);
            const uint32_t pattern = next(1u << 24) * 251u + next(256);
            for (uint32_t p : {pattern, (pattern & 0xFF) * 0x01010101u}) {
                std::vector<uint8_t> got = background, want = background;
                MEM_fillint(got.data() + kGuard + at, p, len);
                fillbyunits(want.data() + kGuard + at, p, len);
                ASSERT_TRUE(got == want) << "avx2 " << avx2 << " avx512 " << avx512 << " erms " << erms
                                         << " len " << len << " at " << at << " pattern " << p;
            }
        }
    });
}

TEST(MemKernels, UnalignedPatternUnitsStoreTheLowBytes) {
    // An odd start writes the low byte, then the low half, then whole patterns.
    alignas(64) uint8_t b[16];
    std::memset(b, 0, sizeof b);
    // The units are 1 byte at b + 1, 2 at b + 2, then 4 at b + 4 and 4 at b + 8, which makes 11;
    // the alignment of b fixes these places.
    MEM_fillint(b + 1, 0x11223344u, 11);
    const uint8_t want[16] = {0,    0x44, 0x44, 0x33, 0x44, 0x33, 0x22, 0x11,
                              0x44, 0x33, 0x22, 0x11, 0,    0,    0,    0};
    EXPECT_EQ(std::memcmp(b, want, 16), 0);
}

}  // namespace
