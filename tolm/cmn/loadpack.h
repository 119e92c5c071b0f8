#pragma once
// Packed data: a small big-endian header (method byte, marker 0xFB or '2', 3-byte
// unpacked size) in front of one of five bodies. The decoders are bounded: each
// reads only the `length` bytes it is given and writes only inside `capacity`, and
// answers 0 for a block it cannot decode to exactly its declared size.
#include <cstddef>
#include <cstdint>

enum : uint8_t {
    PACK_MARKER = 0xFB,
    PACK_MARKER2 = '2',
    PACK_LZ = 0x10,        // byte-oriented copy commands
    PACK_BC = 0x18,        // 4 x 4 colour blocks into 565 pixels
    PACK_HUFF = 0x30,      // canonical prefix code with runs
    PACK_HUFFSUM = 0x32,   // ... then one running sum
    PACK_HUFFSUM2 = 0x34,  // ... then two running sums
    PACK_PAIR = 0x46,      // byte-pair substitution
    PACK_RLE = 0x4A,       // run-length commands
};

// Method of a packed block (method byte with bit 0 cleared), or 0 when plain.
int PACK_method(const void* source, int32_t length);
// Offset of the unpacked size in the header (2, or 5 with the extra bytes).
int PACK_sizeoffset(const void* source, int32_t length);
// The 3-byte size at offset 2; 0 when the source is shorter than 5 bytes.
int32_t PACK_headersize(const void* source, int32_t length);

int32_t PACK_getsize(const void* source, int32_t length);
inline int32_t PACK_unpackedsize(const void* source, int32_t length) { return PACK_getsize(source, length); }

int32_t PACK_decodeany(const void* source, int32_t length, void* destination, int32_t capacity);
inline int32_t PACK_unpack(const void* source, int32_t length, void* destination, int32_t capacity) {
    return PACK_decodeany(source, length, destination, capacity);
}

int32_t PACK_decode10(const void* source, int32_t length, void* destination, int32_t capacity);
int32_t PACK_decode18(const void* source, int32_t length, void* destination, int32_t capacity);
int32_t PACK_decode30(const void* source, int32_t length, void* destination, int32_t capacity);
int32_t PACK_decode46(const void* source, int32_t length, void* destination, int32_t capacity);
int32_t PACK_decode4a(const void* source, int32_t length, void* destination, int32_t capacity);

// One 8-byte colour block into 4 x 4 little-endian 565 pixels, `pitch` bytes a row.
void PACK_decodeblock(const uint8_t* block, uint8_t* destination, size_t pitch);

// Byte-pair table: expansion of each code; `iscode` marks the pair codes.
struct PACK_PairTable {
    uint8_t first[256];
    uint8_t second[256];
    uint8_t iscode[256];
};
// Writes the full expansion of `code` at `out` (room for `room` bytes); answers the
// count written, or -1 when it does not fit or the table refers to itself.
int32_t PACK_expandpair(const PACK_PairTable& table, uint8_t code, uint8_t* out, size_t room);

// Raw copies behind the decoders' bounds checks. PACK_copymatch copies `count` bytes
// from `offset` back in increasing order, so a short offset repeats the last bytes.
void PACK_copybytes(uint8_t* destination, const uint8_t* source, size_t count);
void PACK_copywords(uint8_t* destination, const uint8_t* source, size_t count);
void PACK_copymatch(uint8_t* out, size_t offset, size_t count);

// Loaders: the file's contents, unpacked when packed (plain files come back as they are).
// Unpacked size of a file from its first 128 bytes; 0 when missing or not packed.
int32_t FILE_packedsize(const char* name);
int32_t FILE_unpacksize(const char* name);  // reports a missing file
void* FILE_loadpackquiet(const char* name, uint32_t flags);
void* FILE_loadpack(const char* name, uint32_t flags);
// Bytes copied to `address`, cut to `maximum` when that is positive; 0 on failure.
int32_t FILE_loadpackatquiet(const char* name, void* address, int32_t maximum);
int32_t FILE_loadpackat(const char* name, void* address, int32_t maximum);
void* FILE_loadpacked(const char* name, uint32_t flags);
void* FILE_loadpackedquiet(const char* name, uint32_t flags);
void* FILE_loadpackedat(const char* name, void* address);
void* FILE_loadpackedatquiet(const char* name, void* address);
