// Processor identification and clock rating.
#include "tolm/pc/cpu.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "tolm/pc/inittmr.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
// CPU_hascpuid returns this value as well, so it has to stay a plain 0 or 1.
#define CPU_X86 1
#else
#define CPU_X86 0
#endif

CPU_Info CPU_info;

namespace {

uint64_t monotonicfrequency() { return 1000000000u; }

uint64_t monotonicread() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

uint64_t readtsc() {
#if CPU_X86
    return __rdtsc();
#else
    return 0;
#endif
}

// The flag takes the value's leading decimal number (0 without digits).
void override(uint32_t& flag, const char* name) {
    // An unset variable keeps the detected value, while one set to text without leading digits
    // clears the flag. "12x" stores 12.
    const char* v = std::getenv(name);
    if (!v) return;
    uint32_t n = 0;
    while (*v >= '0' && *v <= '9') n = n * 10 + static_cast<uint32_t>(*v++ - '0');
    flag = n;
}

uint32_t saturate(uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }

// Keeps the smallest and the second smallest of the runs after the first.
struct Smallest {
    uint32_t first = 0xFFFFFFFFu, second = 0xFFFFFFFFu;
    // Runs of 900, 870 and 880 leave first = 870 and second = 880. A value equal to first goes to
    // second, so two equal lowest runs make that value the pick.
    void add(uint32_t v) {
        if (v < first) {
            second = first;
            first = v;
        } else if (v < second) {
            second = v;
        }
    }
    // The lowest run is passed over, so a single unusually short one cannot set the rating. With
    // only one value added, second is still at its start value and first is used.
    uint32_t pick() const { return second != 0xFFFFFFFFu ? second : first; }
};

}  // namespace

// Both measuring paths hang on the frequency here: when it is 0, CPU_detect measures nothing and
// the clock comes out as 0.
CPU_Counter CPU_counter = {monotonicfrequency, monotonicread};

int CPU_hascpuid() {
    // Every x86-64 processor has CPUID; the ID-flag toggle would only matter to
    // 32-bit parts older than the Pentium.
    return CPU_X86;
}

void CPU_cpuid(uint32_t out[4], uint32_t leaf) {
    unsigned a = 0, b = 0, c = 0, d = 0;
#if CPU_X86
    __cpuid(leaf, a, b, c, d);
#else
    (void)leaf;
#endif
    out[0] = a;
    out[1] = b;
    // EDX goes before ECX because CPUID leaf 0 spells the vendor name in the order EBX, EDX, ECX.
    // Callers copy 12 bytes straight from out[1].
    out[2] = d;
    out[3] = c;
}

int CPU_iscyrix() {
#if defined(__x86_64__)
    // Cyrix parts leave the arithmetic flags alone on a division.
    uint32_t flags;
    // SAHF with AH = 0 clears the arithmetic flags, then 5 is divided by 2 and LAHF reads them
    // back. Bit 1 of that byte always reads as 1, so exactly 2 means that the division changed
    // nothing.
    __asm__ volatile(
        "xorl %%eax, %%eax\n\t"
        "sahf\n\t"
        "movl $5, %%eax\n\t"
        "movb $2, %%cl\n\t"
        "divb %%cl\n\t"
        "lahf\n\t"
        "movzbl %%ah, %0\n\t"
        : "=r"(flags)
        :
        : "eax", "ecx", "cc");
    return flags == 2 ? 1 : 0;
#else
    return 0;
#endif
}

// Counts time-stamp cycles over a fifth of a second in each of five runs and scales the picked run
// by 5. At 3 GHz a run counts about 600,000,000 cycles, which gives 3,000,000,000.
uint32_t CPU_measuretsc() {
    const uint64_t frequency = CPU_counter.frequency();
    Smallest keep;
    for (int run = 0; run < 5; ++run) {
        uint64_t start = CPU_counter.read();
        // Waits for the counter to step, so that the timed span does not begin part-way through
        // one of its ticks.
        for (int reads = 0; reads < 1000000; ++reads) {
            const uint64_t now = CPU_counter.read();
            if (now != start) {
                start = now;
                break;
            }
        }
        const uint64_t t0 = readtsc();
        while (CPU_counter.read() - start < frequency / 5) {
        }
        // The 32-bit count of a fifth of a second has room for clocks up to about 21 GHz; only the
        // product with 5 needs 64 bits.
        const uint32_t cycles = static_cast<uint32_t>(readtsc() - t0);
        if (run > 0) keep.add(cycles);
    }
    // A modern clock can pass 2^32 Hz: keep the largest rating the word holds.
    return saturate(static_cast<uint64_t>(keep.pick()) * 5);
}

uint32_t CPU_measureloop() {
    Smallest keep;
    for (int run = 0; run < 5; ++run) {
        TIMER_wait(1);  // start on a tick boundary
        const uint32_t start = TIMER_ticks();
        // A quarter of a second in timer ticks, which is why the picked count is multiplied by 4
        // below.
        const uint32_t span = TIMERHZ.load() / 4;
        uint32_t passes = 0;
        while (TIMER_ticks() - start < span) ++passes;
        if (run > 0) keep.add(passes);
    }
    // Loop passes a second, times the cycles one pass takes on each kind of processor.
    double factor = 5.840005e-5;
    // The order matters: p6 is set from family 6 up whoever the vendor is, and pentium is set
    // along with it. AMD therefore has to be tested first, and p6 before pentium. CPU_detect fills
    // these flags before it measures.
    if (CPU_info.amd)
        factor = 4.6134934e-5;
    else if (CPU_info.p6)
        factor = 4.134203e-5;
    else if (CPU_info.pentium)
        factor = 5.7443423e-5;
    else if (CPU_info.cyrix)
        factor = 5.7298996e-5;
    // With the default factor, 1,000,000 passes in a quarter second give 4,000,000 * 5.840005e-5 =
    // 233.6 MHz.
    return saturate(
        static_cast<uint64_t>(std::llround(static_cast<double>(keep.pick()) * 4 * factor * 1000000.0)));
}

// Snaps a measurement to the nearest multiple of 30, 33 1/3 or 75 (50 above 292 MHz). For 199 MHz
// the candidates are 210, 200 and 225 at weighted distances of 12.1, 1 and 28.6, so the answer is
// 200 MHz.
uint32_t CPU_roundmhz(uint32_t hz) {
    // Rounds to whole MHz; the sum is taken in 64 bits because adding 500000 near the top of the
    // range would wrap.
    const uint32_t m = static_cast<uint32_t>((static_cast<uint64_t>(hz) + 500000) / 1000000);
    const float mf = static_cast<float>(m);
    // The added 0.25 makes a candidate go up to the next multiple once it is past a quarter step,
    // not a half.
    const float c30 = std::nearbyint(std::nearbyint(mf * 0.033333335f + 0.25f) * 30.0f);
    const float c33 = std::nearbyint(std::nearbyint(mf * 0.030000001f + 0.25f) * 33.333332f);
    const float s = m <= 292 ? 75.0f : 50.0f;
    const float cs = std::nearbyint(std::nearbyint(mf / s + 0.25f) * s);
    // A candidate below the measurement counts double.
    const auto distance = [mf](float candidate, float weight) {
        const float d = (candidate - mf) * weight;
        return d < 0 ? d * -2.0f : d;
    };
    const float d30 = distance(c30, 1.1f);
    // The handicap of 1.1 lies on the 75 or 50 grid up to 392 MHz and on the 33 1/3 grid above it;
    // the 30 grid carries it throughout.
    const float d33 = distance(c33, m > 392 ? 1.1f : 1.0f);
    const float ds = distance(cs, m > 392 ? 1.0f : 1.1f);
    float chosen = c33, best = d33;
    // Multiples of 30 compete only from 53 to 187 MHz. The comparisons are strict, so a tie keeps
    // the earlier choice.
    if (d30 < best && m > 52 && m < 188) {
        chosen = c30;
        best = d30;
    }
    if (ds < best) chosen = cs;
    const uint64_t rated = static_cast<uint64_t>(chosen) * 1000000u;
    // A saturated input of 4294967295 Hz snaps to 4300 MHz, which no longer fits 32 bits, so 4294
    // MHz is returned.
    return rated > 0xFFFFFFFFu ? 4294000000u : static_cast<uint32_t>(rated);  // whole MHz that fit
}

namespace {

// Walks the deterministic cache leaves (4 on Intel, 0x8000001D on AMD) for the
// highest level and the logical processors sharing it.
size_t cachefromleaves(uint32_t leaf) {
    size_t best = 0;
    uint32_t bestlevel = 0;
    for (uint32_t sub = 0; sub < 16; ++sub) {
        unsigned a = 0, b = 0, c = 0, d = 0;
#if CPU_X86
        __cpuid_count(leaf, sub, a, b, c, d);
#else
        (void)leaf;
#endif
        const uint32_t type = a & 31;
        if (type == 0) break;
        if (type == 2) continue;  // instruction caches
        const uint32_t level = (a >> 5) & 7;
        // Ways, partitions, line size and sets are each stored less one. 16 ways, 1 partition,
        // 64-byte lines and 32768 sets make 32 MiB; with 16 logical processors sharing it, the
        // share is 2 MiB.
        const size_t bytes =
            size_t{((b >> 22) & 0x3FF) + 1} * (((b >> 12) & 0x3FF) + 1) * ((b & 0xFFF) + 1) * (c + 1);
        const size_t sharing = ((a >> 14) & 0xFFF) + 1;
        // On equal levels the later entry wins.
        if (level >= bestlevel) {
            bestlevel = level;
            best = bytes / sharing;
        }
    }
    return best;
}

}  // namespace

size_t CPU_cacheshare() {
    if (!CPU_hascpuid()) return 0;
    uint32_t r[4];
    CPU_cpuid(r, 0);
    const uint32_t highest = r[0];
    CPU_cpuid(r, 0x80000000u);
    const uint32_t extended = r[0];
    // The extended query overwrote r, so leaf 0 is read again for the vendor name.
    CPU_cpuid(r, 0);
    char vendor[13] = {};
    std::memcpy(vendor, &r[1], 12);
    size_t share = 0;
    if (std::strcmp(vendor, "AuthenticAMD") == 0 && extended >= 0x8000001Du)
        share = cachefromleaves(0x8000001Du);
    else if (highest >= 4)
        share = cachefromleaves(4);
    if (share == 0 && extended >= 0x80000006u) {
        // Without the cache leaves (some virtual machines): the third-level size in
        // 512 KiB units, shared by every logical processor the system runs.
        CPU_cpuid(r, 0x80000006u);
        // r[2] is EDX, whose top 14 bits hold the size. A value of 64 gives 32 MiB.
        const size_t l3 = size_t{r[2] >> 18} << 19;
        // sysconf answers -1 on failure, which then counts as one processor.
        const long processors = sysconf(_SC_NPROCESSORS_ONLN);
        share = l3 / static_cast<size_t>(processors > 0 ? processors : 1);
    }
    return share;
}

uint32_t CPU_detect() {
    // Starts from zero, so a repeated call keeps no flag from the last one.
    CPU_info = CPU_Info{};
    CPU_Info& c = CPU_info;
    uint32_t r[4];
    if (!CPU_hascpuid()) {
        c.cyrix = static_cast<uint32_t>(CPU_iscyrix());
    } else {
        CPU_cpuid(r, 0);
        const uint32_t highest = r[0];
        std::memcpy(c.vendor, &r[1], 12);
        c.vendor[12] = '\0';
        // With no leaf beyond 0 just the vendor text is filled, and the clock is then rated by the
        // loop because tsc stays 0.
        if (highest != 0) {
            if (std::strcmp(c.vendor, "GenuineIntel") == 0)
                c.intel = 1;
            else if (std::strcmp(c.vendor, "AuthenticAMD") == 0)
                c.amd = 1;
            else if (std::strcmp(c.vendor, "CyrixInstead") == 0)
                c.cyrix = 1;
            else if (std::strcmp(c.vendor, "CentaurHauls") == 0)
                c.centaur = 1;

            CPU_cpuid(r, 1);
            // These are the four-bit base fields without the extended ones, so an AMD Zen part
            // reads as family 15.
            c.family = (r[0] >> 8) & 15;
            c.model = (r[0] >> 4) & 15;
            c.stepping = r[0] & 15;
            c.pentium = c.family >= 5;
            c.p6 = c.family >= 6;
            const uint32_t edx = r[2];
            c.mmx = (edx >> 23) & 1;
            c.sse = (edx >> 25) & 1;
            c.tsc = (edx >> 4) & 1;
            c.cmov = (edx >> 15) & 1;
            // Settled before the overrides below, so ISKNI changes sse but not movnt; ISMOVNT is
            // the switch for that.
            c.movnt = c.sse;
            if (c.family >= 6 && c.amd) c.movnt = 1;
            CPU_cpuid(r, 0x80000000u);
            // Leaf 0x80000000 answers the highest extended leaf, so 0x80000001 is asked for only
            // when it exists.
            if (r[0] > 0x80000000u) {
                CPU_cpuid(r, 0x80000001u);
                c.k3d = (r[2] >> 31) & 1;
            }

            // No system this runs on is the one that lacks SSE support.
            override(c.mmx, "ISMMX");
            override(c.k3d, "ISK3D");
            override(c.sse, "ISKNI");
            override(c.movnt, "ISMOVNT");

#if CPU_X86
            c.avx2 = __builtin_cpu_supports("avx2") ? 1 : 0;
            c.avx512 = __builtin_cpu_supports("avx512f") ? 1 : 0;
            // Intel processors answer a leaf above their highest with data of another leaf, so the
            // bit must not be read without this check.
            if (highest >= 7) {
                unsigned a = 0, b = 0, cx = 0, d = 0;
                __cpuid_count(7, 0, a, b, cx, d);
                c.erms = (b >> 9) & 1;
            }
#endif
            c.streamabove = CPU_cacheshare();

            if (highest >= 2) CPU_cpuid(r, 2);
            if (highest >= 3) CPU_cpuid(c.serial, 3);
        }
    }
    uint32_t measured = 0;
    // Measuring comes last because the choice of method needs tsc and the loop's factor needs the
    // vendor and family flags.
    if (CPU_counter.frequency() != 0) measured = c.tsc ? CPU_measuretsc() : CPU_measureloop();
    c.clock = CPU_roundmhz(measured);
    return c.clock;
}
