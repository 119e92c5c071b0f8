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

// Name buffer of SHAPE_loadfile, the ".fsh" it may append included.
constexpr size_t SHAPE_NAMEBUFFER = 128;

// Loads a whole shape file (unpacked when the file is packed) into a block of the
// heaps; ".fsh" is appended unless the name ends in an extension. Null when the file
// cannot be loaded, its signature is neither "SHPI" nor "SHPS", or the name does not
// fit the name buffer; the report form also says so through the abort convention.
SHAPEFILE* SHAPE_loadfile(const char* name, uint32_t flags, int report);
SHAPEFILE* SHAPE_loadfilechecked(const char* name, uint32_t flags);
SHAPEFILE* SHAPE_loadfilequiet(const char* name, uint32_t flags);

// A shape whose pixels are stored packed (type bit 7), unpacked into a new block named
// "unshp" (the caller frees it); any other shape is answered as it is. The packed data
// must lie inside [base, base + size); SHAPE_unpack takes the shape to head a heap block
// (a shape copied out of its file). Null when the data does not unpack to at least the
// shape's pixels, or when memory runs out.
SHAPE* SHAPE_unpackin(const void* base, size_t size, SHAPE* shape);
SHAPE* SHAPE_unpack(SHAPE* shape);
