#pragma once
// Shapes (a 16-byte header and the pixels behind it) and shape files ("SHPI"/"SHPS":
// a directory of tags and offsets, then the shapes and their attached records).
#include <cstddef>
#include <cstdint>

struct SHAPE {
    uint8_t type;       // bit 7: pixels packed; low seven bits index the depth table
    uint8_t attach[3];  // signed 24-bit offset from this header to an attached record, 0 none
    uint16_t width;
    uint16_t height;
    int16_t centrex;
    int16_t centrey;
    uint32_t position;  // x in bits 0..11, y in bits 16..27 (signed 12-bit), flags elsewhere
};
static_assert(sizeof(SHAPE) == 16);
static_assert(offsetof(SHAPE, width) == 4 && offsetof(SHAPE, position) == 12);

struct SHAPEFILE {
    char signature[4];  // "SHPI" or "SHPS"
    int32_t length;     // not read
    int32_t count;      // directory entries
    char identifier[4];
};
static_assert(sizeof(SHAPEFILE) == 16);

struct SHAPEDIRENTRY {
    char tag[4];
    int32_t offset;  // from the start of the file to the shape's header
};
static_assert(sizeof(SHAPEDIRENTRY) == 8);

// Attached records are followed at most this far; a longer chain counts as malformed.
constexpr int SHAPE_CHAINLIMIT = 64;

// Bits per pixel of a type code (low seven bits); 0 for a code that is no image.
int32_t SHAPE_depth(int32_t type);
// Storage bits per pixel: 15 is kept in 16.
int32_t SHAPE_storagebits(int32_t type);
// Bytes of one row of a shape of this type.
int32_t SHAPE_pitch(int32_t type, int32_t width);
// Type code the program creates for a depth (1, 4, 8, 15, 16, 24, 32) or for a format
// code (555, 565, 888, 1555, 4444, 8888); 0 for anything else.
int32_t SHAPE_typefordepth(int32_t depth);

// Signed 24-bit offset to the attached record.
int32_t SHAPE_attachoffset(const SHAPE* shape);

// The shape whose tag matches, searching the directory from the last entry back; null
// when none matches or the entry or its header lies outside the file's size bytes.
SHAPE* SHAPE_locatein(const SHAPEFILE* file, size_t size, const void* tag);
// The same for a file held in a memory block of the heaps (its size is the block's).
SHAPE* SHAPE_locate(const SHAPEFILE* file, const void* tag);

// The first colour table on the shape's chain of attached records, or null. The sized
// form also refuses a chain that leaves [base, base + size).
const SHAPE* SHAPE_clut(const SHAPE* shape);
const SHAPE* SHAPE_clutin(const void* base, size_t size, const SHAPE* shape);
