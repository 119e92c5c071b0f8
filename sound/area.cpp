// The work area: everything the library allocates lives inside the one block its
// caller handed to SOUND_init. Six header words at the start; a directory of
// (offset, size) pairs grows down from the end, kept in address order.
#include "sound/sound.h"

#include <cstring>

namespace {

enum { HBASE, HDIRTOP, HSIZE, HUSABLE, HLOWEST, HCOUNT, HWORDS };
constexpr uint32_t HEADERBYTES = HWORDS * 4;

uint8_t* area;

uint32_t word(uint32_t offset) {
    uint32_t v;
    std::memcpy(&v, area + offset, 4);
    return v;
}
void setword(uint32_t offset, uint32_t v) { std::memcpy(area + offset, &v, 4); }
uint32_t header(int i) { return word(static_cast<uint32_t>(i) * 4); }
void setheader(int i, uint32_t v) { setword(static_cast<uint32_t>(i) * 4, v); }

uint32_t count() { return 0u - header(HCOUNT); }
// Directory entry i (address order) lies i + 1 pairs below the end.
uint32_t entryat(uint32_t i) { return header(HSIZE) - 8 * (i + 1); }

void setcount(uint32_t n) {
    setheader(HCOUNT, 0u - n);
    setheader(HDIRTOP, header(HSIZE) - 8 * n);
    setheader(HUSABLE, header(HSIZE) - 8 * n);
}

void notepeak() {
    const uint32_t n = count();
    const uint32_t top = n ? word(entryat(n - 1)) + word(entryat(n - 1) + 4) : header(HBASE);
    const uint32_t remaining = header(HUSABLE) - top;
    if (remaining < header(HLOWEST)) setheader(HLOWEST, remaining);
}

}  // namespace

int32_t SOUND_areainit(void* block, int32_t size) {
    if (!block || size < static_cast<int32_t>(HEADERBYTES) || (reinterpret_cast<uintptr_t>(block) & 3) != 0)
        return SOUND_EBADHANDLE;
    area = static_cast<uint8_t*>(block);
    std::memset(area, 0, static_cast<size_t>(size));
    const uint32_t usize = static_cast<uint32_t>(size) & ~3u;
    setheader(HBASE, HEADERBYTES);
    setheader(HSIZE, usize);
    setcount(0);
    setheader(HLOWEST, usize - HEADERBYTES);
    return SOUND_OK;
}

void* SOUND_areaalloc(int32_t size) {
    if (!area || size <= 0 || size > 0x7FFFFFF0) return nullptr;
    const uint32_t want = (static_cast<uint32_t>(size) + 3) & ~3u;
    const uint32_t n = count();
    // The new directory entry takes 8 bytes off the usable space first.
    if (header(HUSABLE) < header(HBASE) + 8) return nullptr;
    const uint32_t limit = header(HUSABLE) - 8;
    uint32_t place = header(HBASE);
    uint32_t index = 0;
    for (; index < n; ++index) {
        const uint32_t off = word(entryat(index));
        if (off - place >= want) break;
        place = off + word(entryat(index) + 4);
    }
    const uint32_t top = n ? word(entryat(n - 1)) + word(entryat(n - 1) + 4) : header(HBASE);
    if (index == n) {
        if (place > limit || limit - place < want) return nullptr;
    } else if (top > limit) {
        return nullptr;  // the gap fits but the directory cannot grow
    }
    // Open a directory slot at index: entries index..n-1 move one pair down.
    const uint32_t lowest = entryat(n);
    std::memmove(area + lowest, area + lowest + 8, 8 * (n - index));
    setword(entryat(index), place);
    setword(entryat(index) + 4, want);
    setcount(n + 1);
    notepeak();
    return area + place;
}

int32_t SOUND_areafree(void* pointer) {
    if (!area || !pointer) return SOUND_EBADHANDLE;
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    if (p < area || p >= area + header(HSIZE)) return SOUND_EBADHANDLE;
    const uint32_t off = static_cast<uint32_t>(p - area);
    const uint32_t n = count();
    for (uint32_t i = 0; i < n; ++i) {
        if (word(entryat(i)) != off) continue;
        const uint32_t lowest = entryat(n - 1);
        std::memmove(area + lowest + 8, area + lowest, 8 * (n - 1 - i));
        setcount(n - 1);
        return SOUND_OK;
    }
    return SOUND_EBADHANDLE;
}

int32_t SOUND_areapeak() {
    if (!area) return 0;
    const uint64_t size = header(HSIZE);
    return static_cast<int32_t>((size - header(HLOWEST)) * 100 / size);
}

void* SOUND_areaallocaligned(int32_t size) {
    if (size <= 0 || size > 0x7FFFFF00) return nullptr;
    uint8_t* raw = static_cast<uint8_t*>(SOUND_areaalloc(size + 16));
    if (!raw) return nullptr;
    // Blocks are 4-aligned, so the gap in front is 4..16 bytes: room for its width.
    uint8_t* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(raw) + 16) & ~uintptr_t{15});
    const uint32_t gap = static_cast<uint32_t>(aligned - raw);
    std::memcpy(aligned - 4, &gap, 4);
    return aligned;
}

int32_t SOUND_areafreealigned(void* pointer) {
    if (!pointer) return SOUND_EBADHANDLE;
    uint8_t* aligned = static_cast<uint8_t*>(pointer);
    uint32_t gap;
    std::memcpy(&gap, aligned - 4, 4);
    if (gap < 4 || gap > 16) return SOUND_EBADHANDLE;
    return SOUND_areafree(aligned - gap);
}
