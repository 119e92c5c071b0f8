/*
 * Loads shape files, finds shapes in them by tag, follows attached records to a colour table and
 * unpacks packed pixels. SHAPE_loadfile checks the signature and then the chains of the drawable
 * shapes, so that SHAPE_clut can later walk them without a size. SHAPE_locatein answers a pointer
 * into the file's block, while SHAPE_unpackin makes a new block for a packed shape. The new shape
 * may still refer by offset to records in the old block, which must then stay allocated as long as
 * they are used.
 */
#include "tolm/cmn/loadshp.h"

#include <algorithm>
#include <cstring>

#include <cstdio>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/loadpack.h"
#include "tolm/cmn/mem.h"

namespace {

// Indexed by the low seven bits of a type. A 0 stops followchain from starting at such a record;
// 0x23 is 0 here although isclut accepts it, so a chain can end at that table but not start from
// it.
constexpr uint8_t DEPTHS[128] = {
    // 0x00..0x0F
    0,
    4,
    8,
    15,
    24,
    32,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    // 0x10..0x1F
    15,
    32,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    // 0x20..0x2F: colour tables
    0,
    0,
    24,
    0,
    24,
    0,
    0,
    0,
    0,
    16,
    32,
    0,
    32,
    15,
    32,
    0,
    // 0x30..0x3F
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    // 0x40..0x4F
    4,
    8,
    15,
    24,
    1,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    // 0x50..0x5F
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    // 0x60..0x6F
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    16,
    0,
    0,
    // 0x70..0x7F
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    16,
    1,
    4,
    8,
    0,
    32,
    15,
    24,
};

// Compares the whole byte, so a code with bit 7 set is not taken for a colour table.
bool isclut(uint8_t type) {
    switch (type) {
    case 0x22:
    case 0x23:
    case 0x24:
    case 0x29:
    case 0x2A:
    case 0x2C:
    case 0x2D:
    case 0x2E: return true;
    default: return false;
    }
}

// Bytes of a colour table's entries behind its header.
size_t clutbytes(const SHAPE& table) {
    // Type 0x23 counts as 256 entries whatever its width says; the others use their width, capped
    // at 256. A 0x2A table of width 16 takes 16 * 4 = 64 bytes, a 0x24 table of width 300 takes
    // 256 * 3 = 768.
    size_t count = table.type == 0x23 ? 256 : std::min<size_t>(table.width, 256);
    switch (table.type) {
    case 0x22:
    case 0x24: return count * 3;
    case 0x23:
    case 0x29:
    case 0x2D: return count * 2;
    default: return count * 4;
    }
}

// "none" covers both a chain that ends without a table and one cut off at the limit. "outside"
// arises only when bounds were given.
enum class Chain { found, none, outside };

// Walks the attached records to the colour table. With bounds, every record's header
// and the table's entries must lie inside them, else the chain is "outside".
Chain walkchain(const SHAPE* shape, const char* base, size_t size, const SHAPE** table) {
    // Records of a file need not be aligned: read each header through a copy.
    const SHAPE* record = shape;
    // Reads at most 65 records, the starting shape and 64 attached ones, so a chain that loops
    // back on itself still ends.
    for (int step = 0; step <= SHAPE_CHAINLIMIT; ++step) {
        SHAPE copy;
        std::memcpy(&copy, record, sizeof copy);
        if (isclut(copy.type)) {
            // The subtraction cannot wrap as long as the record's header lies inside the bounds.
            // The jump below ensures that for attached records; for the first one it is up to the
            // caller.
            if (base != nullptr &&
                size - static_cast<size_t>(reinterpret_cast<const char*>(record) - base) - sizeof(SHAPE) <
                    clutbytes(copy))
                return Chain::outside;
            *table = record;
            return Chain::found;
        }
        // The offset counts from this record's own header, not from the file's start, and may be
        // negative.
        int32_t offset = SHAPE_attachoffset(&copy);
        if (offset == 0) return Chain::none;
        const char* next = reinterpret_cast<const char*>(record) + offset;
        if (base != nullptr) {
            // The position is compared with both ends before it is subtracted from the size, since
            // a wrapped difference would pass as plenty of room.
            ptrdiff_t at = next - base;
            if (at < 0 || static_cast<size_t>(at) > size || size - at < sizeof(SHAPE)) return Chain::outside;
        }
        record = reinterpret_cast<const SHAPE*>(next);
    }
    return Chain::none;
}

// The starting shape must have a drawable type, packed or not; otherwise the type is reported and
// the answer is null. A null base turns the bounds checks off.
const SHAPE* followchain(const SHAPE* shape, const char* base, size_t size) {
    uint8_t type;
    std::memcpy(&type, shape, 1);
    if (SHAPE_depth(type) == 0) {
        SYS_ABORT("SHAPE_clut - INVALID SHAPE TYPE ($%02x)\n", type);
        return nullptr;
    }
    const SHAPE* table = nullptr;
    return walkchain(shape, base, size, &table) == Chain::found ? table : nullptr;
}

// Every drawable shape's attached records and colour table lie inside the file, so the
// readers that follow a shape's chain without knowing the file stay inside it too.
bool chainsinside(const char* file, size_t size) {
    SHAPEFILE head;
    if (size < sizeof head) return false;
    std::memcpy(&head, file, sizeof head);
    // Dividing the space left avoids an overflowing product: 40 bytes hold at most (40 - 16) / 8 =
    // 3 entries.
    if (head.count <= 0 ||
        static_cast<size_t>(head.count) > (size - sizeof(SHAPEFILE)) / sizeof(SHAPEDIRENTRY))
        return true;  // no directory to follow: lookups refuse it themselves
    for (int32_t i = 0; i < head.count; ++i) {
        SHAPEDIRENTRY entry;
        std::memcpy(&entry, file + sizeof(SHAPEFILE) + i * sizeof entry, sizeof entry);
        // A bad offset spoils only its own entry, because SHAPE_locatein refuses the same offset.
        // The size is at least 16 here, so taking off a shape header cannot wrap.
        if (entry.offset < 0 || static_cast<size_t>(entry.offset) > size - sizeof(SHAPE)) continue;
        const auto* shape = reinterpret_cast<const SHAPE*>(file + entry.offset);
        uint8_t type;
        std::memcpy(&type, shape, 1);
        // Codes that are no image are skipped: followchain refuses to start from them.
        if (SHAPE_depth(type & 0x7F) == 0) continue;
        const SHAPE* table = nullptr;
        if (walkchain(shape, file, size, &table) == Chain::outside) return false;
    }
    return true;
}

}  // namespace

// The mask keeps the index inside the table and gives a packed type the depth of its plain one:
// 0xFB and 0x7B both answer 8.
int32_t SHAPE_depth(int32_t type) { return DEPTHS[type & 0x7F]; }

int32_t SHAPE_storagebits(int32_t type) {
    int32_t bits = SHAPE_depth(type);
    return bits == 15 ? 16 : bits;
}

// Rounds up to whole bytes with no further row padding: 5 pixels of 4 bits are 20 bits, (20 + 7) /
// 8 = 3 bytes.
int32_t SHAPE_pitch(int32_t type, int32_t width) { return (SHAPE_storagebits(type) * width + 7) / 8; }

// For the plain depths 1 to 32 SHAPE_depth turns the answer back into the same number. 4444 has a
// code of its own, also 16 bits deep.
int32_t SHAPE_typefordepth(int32_t depth) {
    switch (depth) {
    case 1: return 0x79;
    case 4: return 0x7A;
    case 8: return 0x7B;
    case 15:
    case 555:
    case 1555: return 0x7E;
    case 16:
    case 565: return 0x78;
    case 24:
    case 888:
    case 8888: return 0x7F;
    case 32: return 0x7D;
    case 4444: return 0x6D;
    default: return 0;
    }
}

int32_t SHAPE_attachoffset(const SHAPE* shape) {
    // Low byte first. Shifting up by 8 puts the 24-bit sign in bit 31 and the shift back down
    // spreads it: bytes F0 FF FF become 0xFFFFF000, then -16.
    uint32_t raw = shape->attach[0] | (shape->attach[1] << 8) | (uint32_t{shape->attach[2]} << 16);
    return static_cast<int32_t>(raw << 8) >> 8;
}

// The tag is four raw bytes and needs no terminating NUL.
SHAPE* SHAPE_locatein(const SHAPEFILE* file, size_t size, const void* tag) {
    if (file == nullptr || tag == nullptr || size < sizeof(SHAPEFILE)) return nullptr;
    SHAPEFILE head;
    std::memcpy(&head, file, sizeof head);
    int32_t count = head.count;
    if (count <= 0 || static_cast<size_t>(count) > (size - sizeof(SHAPEFILE)) / sizeof(SHAPEDIRENTRY))
        return nullptr;
    const char* directory = reinterpret_cast<const char*>(file) + sizeof(SHAPEFILE);
    // Going backwards makes the last of several entries with one tag win.
    for (int32_t i = count - 1; i >= 0; --i) {
        SHAPEDIRENTRY entry;
        std::memcpy(&entry, directory + i * sizeof entry, sizeof entry);
        if (std::memcmp(entry.tag, tag, 4) != 0) continue;
        int32_t offset = entry.offset;
        // The first match decides: when its offset is bad, an earlier entry with the same tag is
        // not tried.
        if (offset < 0 || static_cast<size_t>(offset) > size - sizeof(SHAPE)) return nullptr;
        char* at = reinterpret_cast<char*>(const_cast<SHAPEFILE*>(file)) + offset;
        SHAPE h;
        std::memcpy(&h, at, sizeof h);
        // Unpacked pixels must lie in the file as well; packed ones are checked on unpacking.
        if (!(h.type & 0x80) &&
            static_cast<uint64_t>(SHAPE_pitch(h.type, h.width)) * h.height > size - offset - sizeof(SHAPE))
            return nullptr;
        // Points into the file's own block, so it is valid only as long as the file and is not to
        // be freed by itself.
        return reinterpret_cast<SHAPE*>(at);
    }
    return nullptr;
}

SHAPE* SHAPE_locate(const SHAPEFILE* file, const void* tag) {
    if (file == nullptr) return nullptr;
    return SHAPE_locatein(file, static_cast<size_t>(MEM_size(file)), tag);
}

// Walks without bounds, so the chain must already be known to be sound, as it is for drawable
// shapes of a file from SHAPE_loadfile.
const SHAPE* SHAPE_clut(const SHAPE* shape) { return followchain(shape, nullptr, 0); }

const SHAPE* SHAPE_clutin(const void* base, size_t size, const SHAPE* shape) {
    return followchain(shape, static_cast<const char*>(base), size);
}

namespace {

// Unless the name's last component ends in an extension, ".fsh" goes on.
bool needsextension(const char* name, size_t length) {
    // Scans from the end so that a dot in a folder name does not count: "maps.v2/road" meets the
    // slash first and gets the extension, "road.fsh" meets the dot first and does not.
    for (size_t i = length; i > 0; --i) {
        char c = name[i - 1];
        if (c == '.') return false;
        if (c == ':' || c == '/' || c == '\\') return true;
    }
    return true;
}

// The four characters read as one big-endian number, the way SHAPE_loadfile puts together the
// bytes it found.
constexpr uint32_t SIGNATURE_SHPI = 0x53485049;
constexpr uint32_t SIGNATURE_SHPS = 0x53485053;

bool fitsoffset(int64_t offset) { return offset >= -0x800000 && offset <= 0x7FFFFF; }

// Keeps only the low three bytes, in the order SHAPE_attachoffset reads them.
void setattach(SHAPE* shape, int32_t offset) {
    auto raw = static_cast<uint32_t>(offset);
    shape->attach[0] = static_cast<uint8_t>(raw);
    shape->attach[1] = static_cast<uint8_t>(raw >> 8);
    shape->attach[2] = static_cast<uint8_t>(raw >> 16);
}

}  // namespace

SHAPEFILE* SHAPE_loadfile(const char* name, uint32_t flags, int report) {
    char file[SHAPE_NAMEBUFFER];
    size_t length = std::strlen(name);
    // With ".fsh" to add, the longest name accepted has 123 characters, otherwise 127; the last
    // byte of the buffer is for the NUL.
    bool extension = needsextension(name, length);
    // A name that does not fit is refused rather than cut to some other file's name.
    if (length + (extension ? 4 : 0) >= sizeof file) {
        if (report) SYS_ABORT("SHAPE_loadfile - UNABLE TO LOAD FILE %s\n", name);
        return nullptr;
    }
    std::snprintf(file, sizeof file, "%s%s", name, extension ? ".fsh" : "");
    // The quiet loader is used in both cases, so that `report` alone decides whether a failure is
    // announced here.
    void* block = FILE_loadpackquiet(file, flags);
    if (block == nullptr) {
        if (report) SYS_ABORT("SHAPE_loadfile - UNABLE TO LOAD FILE %s\n", file);
        return nullptr;
    }
    // Zeroed first and filled with at most the block's size: a file shorter than four bytes is not
    // read past its end and simply fails the comparison.
    uint8_t found[4] = {};
    std::memcpy(found, block, static_cast<size_t>(std::min<int32_t>(MEM_size(block), 4)));
    uint32_t signature =
        uint32_t{found[0]} << 24 | uint32_t{found[1]} << 16 | uint32_t{found[2]} << 8 | found[3];
    if (signature != SIGNATURE_SHPI && signature != SIGNATURE_SHPS) {
        if (report)
            SYS_ABORT(
                "SHAPE_loadfile - '%s' UNRECOGNIZED SHAPEFILE SIGNATURE.\nFOUND '%4.4s'. "
                "REQUIRES '%s'.  USE VQ TO CONVERT?  ie VQ %s -fsh\n",
                file, reinterpret_cast<const char*>(found), "SHPI", file);
        // Each refusal after loading frees the block; the caller owns it only when it is returned.
        MEM_free(block);
        return nullptr;
    }
    if (!chainsinside(static_cast<const char*>(block), static_cast<size_t>(MEM_size(block)))) {
        if (report) SYS_ABORT("SHAPE_loadfile - UNABLE TO LOAD FILE %s\n", file);
        MEM_free(block);
        return nullptr;
    }
    return static_cast<SHAPEFILE*>(block);
}

SHAPEFILE* SHAPE_loadfilechecked(const char* name, uint32_t flags) { return SHAPE_loadfile(name, flags, 1); }

SHAPEFILE* SHAPE_loadfilequiet(const char* name, uint32_t flags) { return SHAPE_loadfile(name, flags, 0); }

// An unpacked shape comes back as the same pointer, so compare the answer with the argument before
// freeing it as a new block.
SHAPE* SHAPE_unpackin(const void* base, size_t size, SHAPE* shape) {
    SHAPE head;
    std::memcpy(&head, shape, sizeof head);
    if (!(head.type & 0x80)) return shape;
    const char* from = reinterpret_cast<const char*>(shape);
    const char* start = static_cast<const char*>(base);
    if (from < start || static_cast<size_t>(from - start) > size ||
        size - static_cast<size_t>(from - start) < sizeof(SHAPE))
        return nullptr;
    size_t available = size - static_cast<size_t>(from - start) - sizeof(SHAPE);
    // The unpacker takes 32-bit lengths, so a larger remainder is cut to the greatest one.
    if (available > INT32_MAX) available = INT32_MAX;
    const auto length = static_cast<int32_t>(available);
    const char* packed = from + sizeof(SHAPE);
    const int32_t unpacked = PACK_getsize(packed, length);
    const uint8_t type = head.type & 0x7F;
    // Computed in 64 bits from the header and compared before anything is allocated. Unpacked data
    // may be longer than the pixels, and the surplus is kept.
    const int64_t pixels = int64_t{SHAPE_pitch(type, head.width)} * head.height;
    if (unpacked <= 0 || unpacked < pixels) return nullptr;

    // The offset is relative to the old header and means nothing from the new block, so it is
    // turned into a pointer now and into a new offset at the end.
    int32_t attach = SHAPE_attachoffset(&head);
    const char* attached = attach != 0 ? from + attach : nullptr;
    size_t tail = 0;
    if (attached != nullptr) {
        ptrdiff_t at = attached - start;
        if (at < 0 || static_cast<size_t>(at) >= size) return nullptr;
        tail = size - static_cast<size_t>(at);
    }
    // Rounded up to a multiple of 4: 10 unpacked bytes need 16 + 10 = 26, which becomes 28, and
    // the 2 spare bytes are cleared below.
    const size_t room = (sizeof(SHAPE) + static_cast<size_t>(unpacked) + 3) & ~size_t{3};
    if (room > INT32_MAX) return nullptr;
    auto* out = static_cast<char*>(MEM_alloc("unshp", static_cast<int32_t>(room), MEM_defaultflags));
    if (out == nullptr) return nullptr;
    if (PACK_decodeany(packed, length, out + sizeof(SHAPE), unpacked) != unpacked) {
        MEM_free(out);
        return nullptr;
    }
    std::memset(out + sizeof(SHAPE) + unpacked, 0, room - sizeof(SHAPE) - static_cast<size_t>(unpacked));
    // Clearing bit 7 marks the pixels as plain, so unpacking the result again just returns it.
    head.type = type;
    std::memcpy(out, &head, sizeof head);
    // Offsets among the copied records are relative and stay right after the move, provided they
    // lead to records that are in the tail too.
    if (attached != nullptr && !fitsoffset(attached - out)) {
        // Too far for the 24-bit offset: the rest of the old block comes along behind
        // the pixels, attached records and all.
        if (room + tail > INT32_MAX) {
            MEM_free(out);
            return nullptr;
        }
        auto* whole =
            static_cast<char*>(MEM_alloc("unshp", static_cast<int32_t>(room + tail), MEM_defaultflags));
        if (whole != nullptr) {
            std::memcpy(whole, out, room);
            std::memcpy(whole + room, attached, tail);
            setattach(reinterpret_cast<SHAPE*>(whole), static_cast<int32_t>(room));
        }
        // Freed whether or not the larger block was obtained; without it the answer is null.
        MEM_free(out);
        return reinterpret_cast<SHAPE*>(whole);
    }
    // This offset leads from the new block back into the old one, so freeing the old block cuts
    // the shape off from its colour table.
    if (attached != nullptr) setattach(reinterpret_cast<SHAPE*>(out), static_cast<int32_t>(attached - out));
    return reinterpret_cast<SHAPE*>(out);
}

// The shape itself is the lower bound here, so a packed shape whose attached record lies before it
// is refused.
SHAPE* SHAPE_unpack(SHAPE* shape) {
    if (shape == nullptr || !(shape->type & 0x80)) return shape;
    return SHAPE_unpackin(shape, static_cast<size_t>(MEM_size(shape)), shape);
}
