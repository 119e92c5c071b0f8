// Colour tables read from shape files on disk.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/abortrecorder.h"
#include "tests/support/shapewriter.h"
#include "tests/tolm/cmn/wholefile_fixture.h"
#include "tolm/cmn/loadshp.h"
#include "tolm/pc/palette.h"

namespace {

// Setting a colour table writes to the global PALETTE_main, so its 256 entries are saved and put
// back around the test.
class ClutFileTest : public WholeFileTest {
  protected:
    void SetUp() override {
        WholeFileTest::SetUp();
        std::memcpy(saved_, PALETTE_main, sizeof saved_);
    }
    void TearDown() override {
        std::memcpy(PALETTE_main, saved_, sizeof saved_);
        WholeFileTest::TearDown();
    }
    uint32_t saved_[256];
    abortrecorder::Scope recorder_;
};

TEST_F(ClutFileTest, TableTravelsWithItsShape) {
    shapewriter::Shape s;
    s.tag = "face";
    s.type = 0x7A;
    s.width = 3;
    s.height = 1;
    // Two pixels share a byte, low half first: 0x21 gives 1 then 2, and 0x0F gives 15 for the
    // third.
    s.pixels = {0x21, 0x0F};
    s.cluttype = 0x24;
    s.clutcount = 16;
    // Entry 15 is 240, 15, 240, which becomes 0xFFF00FF0 in the palette.
    for (int i = 0; i < 16; ++i) s.clut.insert(s.clut.end(), {uint8_t(16 * i), uint8_t(i), uint8_t(255 - i)});
    ASSERT_TRUE(dir_.write("faces.fsh", shapewriter::write({s})));
    SHAPEFILE* file = SHAPE_loadfilechecked("faces", 0);
    ASSERT_NE(file, nullptr);
    SHAPE* face = SHAPE_locate(file, "face");
    ASSERT_NE(face, nullptr);
    // The cast allows the placement to be changed in the table inside the loaded file.
    SHAPE* clut = const_cast<SHAPE*>(SHAPE_clut(face));
    ASSERT_NE(clut, nullptr);
    clut->centrex = 16;  // load all sixteen at 100
    clut->centrey = 100;
    setclut(clut);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(PALETTE_main[100 + i], 0xFF000000u | (16u * i) << 16 | uint32_t(i) << 8 | (255u - i));
    // Converting the shape applies its own table.
    SHAPE* deep = SHAPE_converttotype(face, 0x7D);
    ASSERT_NE(deep, nullptr);
    // Pixels start directly after the shape header.
    const auto* px = reinterpret_cast<const uint32_t*>(deep + 1);
    EXPECT_EQ(px[0], PALETTE_main[101]);
    EXPECT_EQ(px[1], PALETTE_main[102]);
    EXPECT_EQ(px[2], PALETTE_main[115]);
    // The converted shape is a separate allocation from the file.
    MEM_free(deep);
    MEM_free(file);
    EXPECT_EQ(abortrecorder::text, "");
}

}  // namespace
