/*
 * Loads front-end pictures from small shape files that each test writes into its own install
 * directory. The silhouettes are loaded directly, and a player photo request is expected to fall
 * back to one of them. The fixture brings up the heap and the file system before any load.
 */
#include "game/frontend/photo.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/game/shell/shell_fixture.h"
#include "tests/support/shapewriter.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"

namespace {

class Photos : public ShellInstallTest {
  protected:
    void SetUp() override {
        ShellInstallTest::SetUp();
        // TearDown leaves the heap in place, so it is created only when no earlier test has done
        // so.
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
    }
    void TearDown() override {
        FILESYS_shutdown();
        FILE_closeall();
        ShellInstallTest::TearDown();
    }
    static std::vector<uint8_t> picture(const char* tag) {
        shapewriter::Shape s;
        s.tag = tag;
        s.width = 4;
        s.height = 2;
        // One byte for each of the 4 x 2 pixels, all of value 7.
        s.pixels.assign(8, 7);
        return shapewriter::write({s});
    }
};

TEST_F(Photos, SilhouetteByKindAndShortFilesRefused) {
    ASSERT_TRUE(dir_.write("zsilowet.fsh", picture("slhl")));
    void* block = nullptr;
    SHAPE* shape = nullptr;
    ASSERT_EQ(FE_LoadSilhouette(&block, &shape, 1), 0);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->width, 4);
    EXPECT_EQ(shape->height, 2);
    MEM_free(block);

    // The small one is missing; a file too short for its first shape is no picture either.
    EXPECT_EQ(FE_LoadSilhouette(&block, &shape, 0), 1);
    // The variable still held the block freed above, so null here shows that the failed load
    // itself cleared it.
    EXPECT_EQ(block, nullptr);
    std::vector<uint8_t> cut = picture("slhs");
    cut.resize(24);
    ASSERT_TRUE(dir_.write("zslwtsml.fsh", cut));
    EXPECT_EQ(FE_LoadSilhouette(&block, &shape, 0), 1);
    EXPECT_EQ(block, nullptr);
}

TEST_F(Photos, APlayerWithoutAPhotoGetsTheSilhouette) {
    ASSERT_TRUE(dir_.write("zslwtsml.fsh", picture("slhs")));
    install();
    void* block = nullptr;
    SHAPE* shape = nullptr;
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int hasPhoto = -1;
    ASSERT_EQ(FE_LoadPlayerPhoto(&block, &shape, &hasPhoto, 7, 0), 0);
    EXPECT_EQ(hasPhoto, 0);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->width, 4);
    MEM_free(block);
}

}  // namespace
