#include "tolm/cmn/loadshp.h"

#include <cstring>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/mem.h"

namespace {

constexpr uint8_t DEPTHS[128] = {
    // 0x00..0x0F
    0, 4, 8, 15, 24, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x10..0x1F
    15, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x20..0x2F: colour tables
    0, 0, 24, 0, 24, 0, 0, 0, 0, 16, 32, 0, 32, 15, 32, 0,
    // 0x30..0x3F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x40..0x4F
    4, 8, 15, 24, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x50..0x5F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x60..0x6F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0,
    // 0x70..0x7F
    0, 0, 0, 0, 0, 0, 0, 0, 16, 1, 4, 8, 0, 32, 15, 24,
};

bool isclut(uint8_t type) {
    switch (type) {
    case 0x22: case 0x23: case 0x24: case 0x29: case 0x2A: case 0x2C: case 0x2D: case 0x2E:
        return true;
    default:
        return false;
    }
}

// Walks the attached records; with bounds, every record's header must lie inside them.
const SHAPE* followchain(const SHAPE* shape, const char* base, size_t size) {
    uint8_t type;
    std::memcpy(&type, shape, 1);
    if (SHAPE_depth(type) == 0) {
        SYS_ABORT("SHAPE_clut - INVALID SHAPE TYPE ($%02x)\n", type);
        return nullptr;
    }
    // Records of a file need not be aligned: read each header through a copy.
    const SHAPE* record = shape;
    for (int step = 0; step <= SHAPE_CHAINLIMIT; ++step) {
        SHAPE copy;
        std::memcpy(&copy, record, sizeof copy);
        if (isclut(copy.type)) return record;
        int32_t offset = SHAPE_attachoffset(&copy);
        if (offset == 0) return nullptr;
        const char* next = reinterpret_cast<const char*>(record) + offset;
        if (base != nullptr) {
            ptrdiff_t at = next - base;
            if (at < 0 || static_cast<size_t>(at) > size || size - at < sizeof(SHAPE))
                return nullptr;
        }
        record = reinterpret_cast<const SHAPE*>(next);
    }
    return nullptr;
}

}  // namespace

int32_t SHAPE_depth(int32_t type) { return DEPTHS[type & 0x7F]; }

int32_t SHAPE_storagebits(int32_t type) {
    int32_t bits = SHAPE_depth(type);
    return bits == 15 ? 16 : bits;
}

int32_t SHAPE_pitch(int32_t type, int32_t width) {
    return (SHAPE_storagebits(type) * width + 7) / 8;
}

int32_t SHAPE_typefordepth(int32_t depth) {
    switch (depth) {
    case 1: return 0x79;
    case 4: return 0x7A;
    case 8: return 0x7B;
    case 15: case 555: case 1555: return 0x7E;
    case 16: case 565: return 0x78;
    case 24: case 888: case 8888: return 0x7F;
    case 32: return 0x7D;
    case 4444: return 0x6D;
    default: return 0;
    }
}

int32_t SHAPE_attachoffset(const SHAPE* shape) {
    uint32_t raw = shape->attach[0] | (shape->attach[1] << 8) | (uint32_t{shape->attach[2]} << 16);
    return static_cast<int32_t>(raw << 8) >> 8;
}

SHAPE* SHAPE_locatein(const SHAPEFILE* file, size_t size, const void* tag) {
    if (file == nullptr || tag == nullptr || size < sizeof(SHAPEFILE)) return nullptr;
    SHAPEFILE head;
    std::memcpy(&head, file, sizeof head);
    int32_t count = head.count;
    if (count <= 0 || static_cast<size_t>(count) > (size - sizeof(SHAPEFILE)) / sizeof(SHAPEDIRENTRY))
        return nullptr;
    const char* directory = reinterpret_cast<const char*>(file) + sizeof(SHAPEFILE);
    for (int32_t i = count - 1; i >= 0; --i) {
        SHAPEDIRENTRY entry;
        std::memcpy(&entry, directory + i * sizeof entry, sizeof entry);
        if (std::memcmp(entry.tag, tag, 4) != 0) continue;
        int32_t offset = entry.offset;
        if (offset < 0 || static_cast<size_t>(offset) > size - sizeof(SHAPE)) return nullptr;
        char* at = reinterpret_cast<char*>(const_cast<SHAPEFILE*>(file)) + offset;
        SHAPE h;
        std::memcpy(&h, at, sizeof h);
        // Unpacked pixels must lie in the file as well; packed ones are checked on unpacking.
        if (!(h.type & 0x80) &&
            static_cast<uint64_t>(SHAPE_pitch(h.type, h.width)) * h.height >
                size - offset - sizeof(SHAPE))
            return nullptr;
        return reinterpret_cast<SHAPE*>(at);
    }
    return nullptr;
}

SHAPE* SHAPE_locate(const SHAPEFILE* file, const void* tag) {
    if (file == nullptr) return nullptr;
    return SHAPE_locatein(file, static_cast<size_t>(MEM_size(file)), tag);
}

const SHAPE* SHAPE_clut(const SHAPE* shape) { return followchain(shape, nullptr, 0); }

const SHAPE* SHAPE_clutin(const void* base, size_t size, const SHAPE* shape) {
    return followchain(shape, static_cast<const char*>(base), size);
}
