/*
 * Checks lookups in shape files: depth and pitch by type, finding an entry by its tag, and
 * following attachment offsets from a shape to its colour table. shapewriter builds the files in
 * memory, FileImage holds them aligned, and the tests then corrupt counts, offsets and records.
 * SHAPE_locatein and SHAPE_clutin are given the file size and must answer nullptr for whatever
 * lies outside it.
 */
#include "tolm/cmn/loadshp.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/shapewriter.h"
#include "tests/support/abortrecorder.h"
#include "tolm/cmn/abort.h"

namespace {

using shapewriter::Bytes;

// The file bytes in a 4-byte aligned buffer, as the loader's blocks are.
struct FileImage {
    // Rounds up to whole words, so 13 bytes take four words with three zero bytes behind them. The
    // pointers handed out by file() and bytes() last only as long as this object.
    explicit FileImage(const Bytes& bytes) : words((bytes.size() + 3) / 4) {
        std::memcpy(words.data(), bytes.data(), bytes.size());
        size = bytes.size();
    }
    const SHAPEFILE* file() const { return reinterpret_cast<const SHAPEFILE*>(words.data()); }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
    std::vector<uint32_t> words;
    // The exact byte count, not the rounded one; a file short by a single byte must look short to
    // the lookups.
    size_t size;
};

shapewriter::Shape image(const char* tag, uint8_t type, uint16_t w, uint16_t h, uint8_t fill) {
    shapewriter::Shape s;
    s.tag = tag;
    s.type = type;
    s.width = w;
    s.height = h;
    s.pixels.assign(static_cast<size_t>(SHAPE_pitch(type, w)) * h, fill);
    return s;
}

TEST(Shape, DepthsAndTypes) {
    struct Case {
        // `bits` is the colour depth and `storage` the space a pixel takes; they differ for 15-bit
        // types, which are kept in 16. Both are 0 for an unknown type.
        int32_t type, bits, storage;
    };
    for (Case c :
         {Case{0x79, 1, 1}, {0x7A, 4, 4},   {0x7B, 8, 8},   {0x7E, 15, 16}, {0x78, 16, 16}, {0x6D, 16, 16},
          {0x7F, 24, 24},   {0x7D, 32, 32}, {0x01, 4, 4},   {0x41, 8, 8},   {0x10, 15, 16}, {0x43, 24, 24},
          {0x11, 32, 32},   {0x44, 1, 1},   {0x22, 24, 24}, {0x29, 16, 16}, {0x2D, 15, 16}, {0x2E, 32, 32},
          {0xFB, 8, 8},     {0x00, 0, 0},   {0x23, 0, 0},   {0x7C, 0, 0}})
        EXPECT_TRUE(SHAPE_depth(c.type) == c.bits && SHAPE_storagebits(c.type) == c.storage)
            << std::hex << c.type;
    // Rows round up to whole bytes and no further: 3 pixels of 4 bits are 12 bits, so 2 bytes, and
    // 5 pixels of 24 bits are exactly 15.
    EXPECT_EQ(SHAPE_pitch(0x7A, 3), 2);
    EXPECT_EQ(SHAPE_pitch(0x79, 9), 2);
    EXPECT_EQ(SHAPE_pitch(0x7F, 5), 15);
    struct Depth {
        int32_t depth, type;
    };
    for (Depth d : {Depth{1, 0x79},
                    {4, 0x7A},
                    {8, 0x7B},
                    {15, 0x7E},
                    {16, 0x78},
                    {24, 0x7F},
                    {32, 0x7D},
                    {555, 0x7E},
                    {565, 0x78},
                    {888, 0x7F},
                    {1555, 0x7E},
                    {4444, 0x6D},
                    {8888, 0x7F},
                    {12, 0},
                    {0, 0}})
        EXPECT_EQ(SHAPE_typefordepth(d.depth), d.type) << d.depth;
}

TEST(Shape, LocateFindsTheLastMatchingEntry) {
    FileImage f(shapewriter::write(
        {image("ball", 0x7B, 3, 2, 1), image("bat ", 0x78, 2, 2, 2), image("ball", 0x7B, 4, 1, 3)}));
    const SHAPE* ball = SHAPE_locatein(f.file(), f.size, "ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->width, 4);
    // Pixels begin directly behind the record. The fill value 3, like the width 4, belongs to the
    // second "ball".
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(ball + 1)[0], 3);
    const SHAPE* bat = SHAPE_locatein(f.file(), f.size, "bat ");
    ASSERT_NE(bat, nullptr);
    EXPECT_EQ(bat->type, 0x78);
    EXPECT_EQ(SHAPE_locatein(f.file(), f.size, "glov"), nullptr);
}

TEST(Shape, LocateRefusesEntriesOutsideTheFile) {
    Bytes good = shapewriter::write({image("ball", 0x78, 8, 8, 1)});
    // Byte 8 holds the entry count and, below, byte 20 the first entry's offset.
    auto withcount = [&](uint32_t count) {
        Bytes b = good;
        std::memcpy(&b[8], &count, 4);
        return b;
    };
    auto withoffset = [&](int32_t offset) {
        Bytes b = good;
        std::memcpy(&b[20], &offset, 4);
        return b;
    };
    Bytes truncated(good.begin(), good.end() - 1);  // last pixel row short
    // 0x80000000 is negative as a signed count, and 0x7FFFFFF0 would overflow if a size were
    // simply added to it. The offset 8 bytes before the end leaves no room for the 128 bytes of
    // pixels.
    for (const Bytes& bad : {withcount(0), withcount(0x7FFFFFFF), withcount(0x80000000u), withoffset(-16),
                             withoffset(static_cast<int32_t>(good.size()) - 8), withoffset(0x7FFFFFF0),
                             truncated, Bytes(good.begin(), good.begin() + 12)}) {
        FileImage f(bad);
        EXPECT_EQ(SHAPE_locatein(f.file(), f.size, "ball"), nullptr);
    }
    // The unchanged file must still be found, which shows that the refusals above come from the
    // changes.
    FileImage f(good);
    EXPECT_NE(SHAPE_locatein(f.file(), f.size, "ball"), nullptr);
}

TEST(Shape, ClutFollowsTheChainWithinBounds) {
    shapewriter::Shape s = image("pal ", 0x7B, 2, 2, 0);
    s.cluttype = 0x2A;
    s.clutcount = 2;
    s.clut.assign(8, 0xEE);
    FileImage f(shapewriter::write({s, image("none", 0x7B, 2, 2, 0)}));
    const SHAPE* shape = SHAPE_locatein(f.file(), f.size, "pal ");
    ASSERT_NE(shape, nullptr);
    const SHAPE* clut = SHAPE_clutin(f.file(), f.size, shape);
    ASSERT_NE(clut, nullptr);
    EXPECT_EQ(clut->type, 0x2A);
    EXPECT_EQ(clut->width, 2);
    EXPECT_EQ(SHAPE_clut(shape), clut);
    EXPECT_EQ(SHAPE_clutin(f.file(), f.size, SHAPE_locatein(f.file(), f.size, "none")), nullptr);

    // A chain that loops (table no longer a table, pointing back at the shape), and one
    // leaving the file.
    uint8_t* shapebytes = f.bytes() + (reinterpret_cast<const uint8_t*>(shape) - f.bytes());
    uint8_t* clutbytes = f.bytes() + (reinterpret_cast<const uint8_t*>(clut) - f.bytes());
    // The offset fills bytes 1 to 3 of the record, lowest first, beside the type in byte 0. It
    // counts from the record itself and may be negative, so reading it back has to extend the sign
    // of 24 bits.
    auto setattach = [](uint8_t* record, int32_t offset) {
        auto v = static_cast<uint32_t>(offset);
        record[1] = static_cast<uint8_t>(v);
        record[2] = static_cast<uint8_t>(v >> 8);
        record[3] = static_cast<uint8_t>(v >> 16);
    };
    // With an image type here the search goes on from the table to its attachment, which is the
    // shape again; it has to stop by itself.
    clutbytes[0] = 0x7B;
    setattach(clutbytes, static_cast<int32_t>(shapebytes - clutbytes));
    EXPECT_EQ(SHAPE_attachoffset(clut), static_cast<int32_t>(shapebytes - clutbytes));
    EXPECT_EQ(SHAPE_clutin(f.file(), f.size, shape), nullptr);
    EXPECT_EQ(SHAPE_clut(shape), nullptr);
    // An offset of 0 ends the chain.
    setattach(clutbytes, 0);
    setattach(shapebytes, 0);
    EXPECT_EQ(SHAPE_clut(shape), nullptr);
    setattach(shapebytes, static_cast<int32_t>(f.size));
    EXPECT_EQ(SHAPE_clutin(f.file(), f.size, shape), nullptr);
    // Lands 16 bytes before the start of the file, the opposite side from the case above.
    setattach(shapebytes, -static_cast<int32_t>(shapebytes - f.bytes()) - 16);
    EXPECT_EQ(SHAPE_clutin(f.file(), f.size, shape), nullptr);
}

TEST(Shape, ClutOfAnInvalidTypeIsReported) {
    abortrecorder::Scope recorder;
    Bytes h = shapewriter::header(0x7C, 0, 1, 1);
    FileImage f(h);
    EXPECT_EQ(SHAPE_clut(reinterpret_cast<const SHAPE*>(f.bytes())), nullptr);
    // An invalid type is reported with its value in hex, unlike a valid shape that merely has no
    // table.
    EXPECT_EQ(abortrecorder::text, "SHAPE_clut - INVALID SHAPE TYPE ($7c)\n");
}

}  // namespace
