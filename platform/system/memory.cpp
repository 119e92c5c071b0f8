/*
 * Maps whole pages and records each mapping's length by its start address, so that freeing needs
 * only the pointer. It also gathers memory figures from sysinfo and /proc/meminfo, and tests
 * address ranges against /proc/self/maps. The mutex guards the record alone; mapping and unmapping
 * happen outside it.
 */
#include "platform/system/memory.h"

#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace {

std::mutex g_pages_mutex;
std::map<void*, size_t>& mapped() {
    static std::map<void*, size_t> m;  // pagefree is given the address alone
    return m;
}

// A value in kB from /proc/meminfo, or -1.
int64_t meminfo_kb(const char* key) {
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return -1;
    char line[256];
    int64_t value = -1;
    size_t keylen = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        // The colon makes the match exact: "Active" does not match the line "Active(anon):".
        if (std::strncmp(line, key, keylen) == 0 && line[keylen] == ':') {
            long long v = 0;
            if (std::sscanf(line + keylen + 1, "%lld", &v) == 1) value = v;
            break;
        }
    }
    std::fclose(f);
    return value;
}

}  // namespace

size_t pages_size() {
    static const size_t page = [] {
        long p = sysconf(_SC_PAGESIZE);
        return p > 0 ? static_cast<size_t>(p) : size_t{4096};
    }();
    return page;
}

void* pages_alloc(size_t* size) {
    if (!size || *size == 0) return nullptr;
    size_t page = pages_size();
    // Keeps the rounding sum below from wrapping round to a small size.
    if (*size > SIZE_MAX - page) return nullptr;
    // With 4096-byte pages, 5000 gives 9095 / 4096 = 2 pages, so 8192 bytes.
    size_t rounded = (*size + page - 1) / page * page;
    void* p = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    {
        std::lock_guard lock(g_pages_mutex);
        mapped()[p] = rounded;
    }
    *size = rounded;
    return p;
}

void pages_free(void* pointer) {
    if (!pointer) return;
    size_t length = 0;
    {
        std::lock_guard lock(g_pages_mutex);
        auto it = mapped().find(pointer);
        // An address that is not the start of a recorded mapping is ignored, including one already
        // freed.
        if (it == mapped().end()) return;
        length = it->second;
        // Erased before unmapping: afterwards the system may give the same address to another
        // thread, whose new record would then be lost.
        mapped().erase(it);
    }
    munmap(pointer, length);
}

MemoryFigures memory_figures() {
    MemoryFigures f{};
    struct sysinfo si {};
    if (sysinfo(&si) == 0) {
        // The counts are in units of mem_unit bytes.
        uint64_t unit = si.mem_unit ? si.mem_unit : 1;
        f.total_phys = si.totalram * unit;
        f.avail_phys = si.freeram * unit;
        f.total_swap = si.totalswap * unit;
        f.avail_swap = si.freeswap * unit;
    }
    int64_t available = meminfo_kb("MemAvailable");
    // Preferred over free memory because it also estimates what the kernel can reclaim, such as
    // cache; without it the sysinfo figure stands.
    if (available >= 0) f.avail_phys = static_cast<uint64_t>(available) * 1024;
    int64_t locked = meminfo_kb("Mlocked");
    f.locked_known = locked >= 0;
    f.locked = f.locked_known ? static_cast<uint64_t>(locked) * 1024 : 0;
    return f;
}

bool memory_accessible(const void* pointer, size_t length, bool write) {
    auto start = reinterpret_cast<uintptr_t>(pointer);
    if (!pointer || length == 0) return pointer != nullptr;
    if (start > UINTPTR_MAX - length) return false;
    uintptr_t end = start + length;
    FILE* f = std::fopen("/proc/self/maps", "r");
    if (!f) return false;
    // Mappings are listed in ascending order; walk them until the range is covered.
    char line[512];
    // Everything from start up to here has passed. For 0x1800 to 0x3800, a mapping 1000-2000 moves
    // it to 0x2000, and 2000-4000 then moves it past the end.
    uintptr_t covered = start;
    bool ok = false;
    while (std::fgets(line, sizeof line, f)) {
        uintmax_t lo = 0, hi = 0;
        char perms[8] = {};
        if (std::sscanf(line, "%jx-%jx %7s", &lo, &hi, perms) != 3) continue;
        if (hi <= covered) continue;
        // A gap before the next mapping: part of the range is not mapped.
        if (lo > covered) break;
        if (perms[0] != 'r' || (write && perms[1] != 'w')) break;
        covered = static_cast<uintptr_t>(hi);
        if (covered >= end) {
            ok = true;
            break;
        }
    }
    std::fclose(f);
    return ok;
}
