// Shape files from disk and packed shapes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/abortrecorder.h"
#include "tests/support/packwriter.h"
#include "tests/support/shapewriter.h"
#include "tests/tolm/cmn/wholefile_fixture.h"
#include "tolm/cmn/loadshp.h"
#include "tolm/patch2/cmn/creates.h"

namespace {

using shapewriter::Bytes;

// The same arguments give the same bytes, so a test can call this again to get the pixels it
// expects. Byte i is i * 7 + 3 cut to eight bits (3, 10, 17 and so on), and because 7 is odd the
// values repeat only after 256 bytes.
shapewriter::Shape image(const char* tag, uint8_t type, uint16_t w, uint16_t h) {
    shapewriter::Shape s;
    s.tag = tag;
    s.type = type;
    s.width = w;
    s.height = h;
    s.pixels.resize(static_cast<size_t>(SHAPE_pitch(type, w)) * h);
    for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = static_cast<uint8_t>(i * 7 + 3);
    return s;
}

// Built on the first call and then shared, so a test that needs a changed signature must take a
// copy first.
const Bytes& sample() {
    static const Bytes file = [] {
        shapewriter::Shape logo = image("logo", 0x7B, 6, 4);
        // The first shape has a colour table of two 4-byte entries, hence the 8 bytes in clut. The
        // second has none, so both kinds are in one file.
        logo.cluttype = 0x2A;
        logo.clutcount = 2;
        logo.clut = {1, 2, 3, 4, 5, 6, 7, 8};
        return shapewriter::write({logo, image("ball", 0x78, 3, 3)});
    }();
    return file;
}

class ShapeFileTest : public WholeFileTest {
  protected:
    // Lives as long as the fixture object, which gtest makes anew for each test. Reports end up in
    // abortrecorder::text for the tests to compare.
    abortrecorder::Scope recorder;
};

// A bare name gets ".fsh", while "pics.dat" keeps its own extension. The dot in "art.v2" belongs
// to a folder and must not count as one, with either slash. "TITLE" has to find title.fsh.
TEST_F(ShapeFileTest, LoadsFromDiskWithTheExtensionRule) {
    ASSERT_TRUE(dir_.write("title.fsh", sample()));
    ASSERT_TRUE(dir_.write("pics.dat", sample()));
    ASSERT_TRUE(dir_.write("art.v2/title.fsh", sample()));
    for (const char* name : {"title", "pics.dat", "art.v2/title", "art.v2\\title", "TITLE"}) {
        SCOPED_TRACE(name);
        SHAPEFILE* file = SHAPE_loadfilechecked(name, 0);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(MEM_size(file), static_cast<int32_t>(sample().size()));
        SHAPE* ball = SHAPE_locate(file, "ball");
        ASSERT_NE(ball, nullptr);
        EXPECT_EQ(ball->type, 0x78);
        EXPECT_EQ(ball->width, 3);
        // Pixels start right after the header, hence ball + 1. Three rows of three 2-byte pixels
        // make 18 bytes.
        EXPECT_EQ(std::memcmp(ball + 1, image("ball", 0x78, 3, 3).pixels.data(), 18), 0);
        const SHAPE* clut = SHAPE_clut(SHAPE_locate(file, "logo"));
        ASSERT_NE(clut, nullptr);
        EXPECT_EQ(clut->type, 0x2A);
        MEM_free(file);
    }
    EXPECT_EQ(abortrecorder::text, "");
}

TEST_F(ShapeFileTest, PackedFilesAndEitherSignature) {
    // The signature is changed before packing, so the loader can only see it once the data is
    // unpacked. The block must then hold the unpacked bytes with SHPS still in place.
    Bytes shps = sample();
    std::memcpy(shps.data(), "SHPS", 4);
    ASSERT_TRUE(dir_.write("packed.fsh", packwriter::lz(shps)));
    SHAPEFILE* file = SHAPE_loadfilequiet("packed", 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(block_bytes(file), shps);
    EXPECT_NE(SHAPE_locate(file, "logo"), nullptr);
    MEM_free(file);
}

TEST_F(ShapeFileTest, FailuresAreReportedOnlyWhenAsked) {
    Bytes wrong = sample();
    std::memcpy(wrong.data(), "ABCD", 4);
    ASSERT_TRUE(dir_.write("wrong.fsh", wrong));
    // Two bytes cannot even hold the four-byte signature.
    ASSERT_TRUE(dir_.write("tiny.fsh", Bytes{'S', 'H'}));
    EXPECT_EQ(SHAPE_loadfilequiet("wrong", 0), nullptr);
    EXPECT_EQ(SHAPE_loadfilequiet("missing", 0), nullptr);
    EXPECT_EQ(SHAPE_loadfilequiet("tiny", 0), nullptr);
    EXPECT_EQ(abortrecorder::text, "");
    EXPECT_EQ(SHAPE_loadfilechecked("wrong", 0), nullptr);
    EXPECT_EQ(abortrecorder::text,
              "SHAPE_loadfile - 'wrong.fsh' UNRECOGNIZED SHAPEFILE SIGNATURE.\nFOUND 'ABCD'. "
              "REQUIRES 'SHPI'.  USE VQ TO CONVERT?  ie VQ wrong.fsh -fsh\n");
    // Emptied so that the signature report above cannot mix with the next one.
    abortrecorder::text.clear();
    EXPECT_EQ(SHAPE_loadfile("missing", 0, 1), nullptr);
    EXPECT_EQ(abortrecorder::text, "SHAPE_loadfile - UNABLE TO LOAD FILE missing.fsh\n");
}

// A colour table whose entries run past the end of the file: the bounded lookup finds no
// table, and the loader refuses the file, so no reader can follow the chain out of it.
TEST_F(ShapeFileTest, ColourTablesMustLieInsideTheFile) {
    struct Case {
        const char* name;
        uint8_t type;
        uint16_t count;
        size_t stored;  // entry bytes actually in the file
    };
    // Three cases stop one byte short: 7 of 2 x 4, 11 of 4 x 3 and 5 of 3 x 2. In the fourth, 32
    // bytes are too few for 16 entries of type 0x23.
    for (const Case& c : {Case{"cut4", 0x2A, 2, 7}, Case{"cut3", 0x24, 4, 11}, Case{"short23", 0x23, 16, 32},
                          Case{"cut2", 0x2D, 3, 5}}) {
        SCOPED_TRACE(c.name);
        shapewriter::Shape logo = image("logo", 0x7B, 2, 2);
        logo.cluttype = c.type;
        logo.clutcount = c.count;
        logo.clut.assign(c.stored, 0x11);
        // The shape with the short table goes last, so no later shape's bytes can stand in for the
        // missing entries.
        Bytes bytes = shapewriter::write({image("ball", 0x78, 3, 3), logo});
        const SHAPE* shape =
            SHAPE_locatein(reinterpret_cast<const SHAPEFILE*>(bytes.data()), bytes.size(), "logo");
        // The shape itself is still found, which pins the null below on its table.
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(SHAPE_clutin(bytes.data(), bytes.size(), shape), nullptr);
        std::string file = std::string(c.name) + ".fsh";
        ASSERT_TRUE(dir_.write(file.c_str(), bytes));
        abortrecorder::text.clear();
        EXPECT_EQ(SHAPE_loadfilechecked(c.name, 0), nullptr);
        EXPECT_EQ(abortrecorder::text, "SHAPE_loadfile - UNABLE TO LOAD FILE " + file + "\n");
    }
}

TEST_F(ShapeFileTest, NamesMustFitTheNameBuffer) {
    // 123 characters and ".fsh" fill the 128-byte buffer; one more is refused, not cut.
    const std::string longest(123, 'n');
    ASSERT_TRUE(dir_.write(longest + ".fsh", sample()));
    SHAPEFILE* file = SHAPE_loadfilechecked(longest.c_str(), 0);
    ASSERT_NE(file, nullptr);
    MEM_free(file);
    const std::string over = longest + "n";
    ASSERT_TRUE(dir_.write(over + ".fsh", sample()));
    EXPECT_EQ(SHAPE_loadfilequiet(over.c_str(), 0), nullptr);
    EXPECT_EQ(abortrecorder::text, "");
    EXPECT_EQ(SHAPE_loadfilechecked(over.c_str(), 0), nullptr);
    // The report gives the name as it was passed, without ".fsh", unlike the reports for names
    // that fit.
    EXPECT_EQ(abortrecorder::text, "SHAPE_loadfile - UNABLE TO LOAD FILE " + over + "\n");
    // With its own extension the whole name may take 127 characters.
    const std::string dotted = std::string(123, 'd') + ".dat";
    ASSERT_TRUE(dir_.write(dotted, sample()));
    file = SHAPE_loadfilequiet(dotted.c_str(), 0);
    ASSERT_NE(file, nullptr);
    MEM_free(file);
    EXPECT_EQ(SHAPE_loadfilequiet((dotted + "x").c_str(), 0), nullptr);
}

// A packed 16-bit shape with a colour table behind it, in a heap block of its own.
struct PackedShape {
    // Lays out a 16-byte header, the packed pixels, padding, a table header and one 4-byte entry.
    // A cut drops bytes from the end of the packed data before the offset is worked out, so the
    // table can still be reached.
    explicit PackedShape(const Bytes& pixels, size_t cut = 0) {
        Bytes packed = packwriter::lz(pixels);
        packed.resize(packed.size() - cut);
        // Keeps the table on a 4-byte boundary. With 30 packed bytes pad is 2 and attach is 48;
        // the outer % 4 turns a pad of 4 into 0.
        size_t pad = (4 - packed.size() % 4) % 4;
        int32_t attach = static_cast<int32_t>(16 + packed.size() + pad);
        // 0xF8 is 0x78 with the top bit set, and expectunpacked wants 0x78 back.
        bytes = shapewriter::header(0xF8, attach, 20, 10, 2, 3, 0x00050006);
        bytes.insert(bytes.end(), packed.begin(), packed.end());
        bytes.insert(bytes.end(), pad, 0);
        Bytes clut = shapewriter::header(0x2A, 0, 1, 1);
        bytes.insert(bytes.end(), clut.begin(), clut.end());
        bytes.insert(bytes.end(), {9, 9, 9, 9});
        block = static_cast<SHAPE*>(MEM_alloc("packed", static_cast<int32_t>(bytes.size()), 0));
        std::memcpy(block, bytes.data(), bytes.size());
    }
    // An unpacked shape may still use the table in this block, so this object must outlive the
    // checks on it.
    ~PackedShape() { MEM_free(block); }
    Bytes bytes;
    SHAPE* block;
};

// Two bytes for each of 20 x 10 pixels, 400 in all. Byte 16, for instance, is 2 ^ 1 = 3.
Bytes pixels16() {
    Bytes p(20 * 10 * 2);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>((i / 7) ^ (i % 3));
    return p;
}

// Returns void because gtest's ASSERT macros need that. A failed one leaves only this function,
// and the caller carries on.
void expectunpacked(const SHAPE* out, const Bytes& pixels) {
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->type, 0x78);
    EXPECT_EQ(out->width, 20);
    EXPECT_EQ(out->height, 10);
    EXPECT_EQ(out->centrey, 3);
    EXPECT_EQ(out->position, 0x00050006u);
    EXPECT_EQ(std::memcmp(out + 1, pixels.data(), pixels.size()), 0);
    const SHAPE* clut = SHAPE_clut(out);
    ASSERT_NE(clut, nullptr);
    EXPECT_EQ(clut->type, 0x2A);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(clut + 1)[0], 9);
}

TEST_F(ShapeFileTest, UnpackKeepsTheHeaderAndReachesTheColourTable) {
    const Bytes pixels = pixels16();
    PackedShape packed(pixels);
    SHAPE* out = SHAPE_unpack(packed.block);
    // Fatal, because if both were one block, MEM_free below and the destructor would free it
    // twice.
    ASSERT_NE(out, packed.block);
    expectunpacked(out, pixels);
    // The table is the old block's: it is reached, not copied.
    EXPECT_EQ(SHAPE_clut(out), SHAPE_clut(packed.block));
    MEM_free(out);

    // A shape stored plainly is its own answer.
    SHAPE* plain = SHAPE_create(4, 4, 16, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(SHAPE_unpack(plain), plain);
    MEM_free(plain);
}

// The order of allocation matters: packed shape, filler, then the unpacked block. The filler's
// 9437184 bytes exceed the 8388607 that a signed 24-bit offset can span.
TEST_F(ShapeFileTest, UnpackCarriesTheTableAlongWhenTheOffsetCannotReachIt) {
    const Bytes pixels = pixels16();
    PackedShape packed(pixels);
    // Nine megabytes between the blocks: beyond a signed 24-bit offset.
    void* filler = MEM_alloc("filler", 9 << 20, 0);
    ASSERT_NE(filler, nullptr);
    SHAPE* out = SHAPE_unpack(packed.block);
    // The filler is needed only while the new block is being placed; the distance stays after it
    // is freed.
    MEM_free(filler);
    expectunpacked(out, pixels);
    // The table must now lie inside the new block itself, between its start and its MEM_size end.
    EXPECT_GT(reinterpret_cast<const char*>(SHAPE_clut(out)), reinterpret_cast<const char*>(out));
    EXPECT_LT(reinterpret_cast<const char*>(SHAPE_clut(out)),
              reinterpret_cast<const char*>(out) + MEM_size(out));
    MEM_free(out);
}

TEST_F(ShapeFileTest, UnpackRefusesDataThatFallsShort) {
    // Cut packed data, data that unpacks short of the pixels, and a bound that ends
    // before the data do all give null without reading outside the block.
    PackedShape cut(pixels16(), 6);
    EXPECT_EQ(SHAPE_unpack(cut.block), nullptr);
    Bytes few = pixels16();
    // The packed stream is whole here, but it yields 100 of the 400 bytes the header calls for.
    few.resize(100);
    PackedShape shortfall(few);
    EXPECT_EQ(SHAPE_unpack(shortfall.block), nullptr);
    PackedShape whole(pixels16());
    // A bound of 20 leaves four bytes of data after the header, and a bound of 8 ends inside the
    // header.
    EXPECT_EQ(SHAPE_unpackin(whole.block, 20, whole.block), nullptr);
    EXPECT_EQ(SHAPE_unpackin(whole.block, 8, whole.block), nullptr);
}

TEST_F(ShapeFileTest, PackedShapeInsideALoadedFile) {
    const Bytes pixels = pixels16();
    shapewriter::Shape s;
    s.tag = "pack";
    s.type = 0xF8;
    s.width = 20;
    s.height = 10;
    s.centrex = 2;
    s.centrey = 3;
    s.position = 0x00050006;
    s.pixels = packwriter::lz(pixels);
    s.cluttype = 0x2A;
    s.clutcount = 1;
    s.clut = {9, 9, 9, 9};
    ASSERT_TRUE(dir_.write("packs.fsh", shapewriter::write({s})));
    SHAPEFILE* file = SHAPE_loadfilechecked("packs", 0);
    ASSERT_NE(file, nullptr);
    SHAPE* shape = SHAPE_locate(file, "pack");
    ASSERT_NE(shape, nullptr);
    // The shape lies within the file's block, so the bound comes from the whole file and its size.
    SHAPE* out = SHAPE_unpackin(file, static_cast<size_t>(MEM_size(file)), shape);
    expectunpacked(out, pixels);
    // The file is freed last, since the table that out refers to may still be inside it.
    MEM_free(out);
    MEM_free(file);
}

}  // namespace
