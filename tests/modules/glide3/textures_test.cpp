// Texture memory of the Glide 3 module: placement, the 2 MB rule, palettes and the
// colour combine that follows texturing on and off.
#include <vector>

#include "tests/modules/glide3/glide3_fixture.h"

namespace glide3_test {
namespace {

// Checks where textures land by reading the address out of the download that an update logs.
// Textures are laid one after another in a unit's memory, so a test first fills it to a chosen
// point and then places the texture it is about. Reading the log empties it, and the helpers do so
// too, so calls of interest must be read before placed() or restart() runs. The later tests use
// the same log to see when palettes, texture sources and combines are sent.
constexpr uint32_t MB2 = 2u * 1024 * 1024;

class Textures : public Opened {
  protected:
    // Starts the library afresh, so it takes its memory from the environment again.
    void restart() {
        // The old session is closed before init(), and the log is emptied last, so a test sees
        // only what it does itself. Changes to the environment must come before this call.
        VEXHAL_procs.restore();
        ASSERT_EQ(VEXHAL_procs.init(), 1);
        ASSERT_TRUE(open());
        library_.calls();
    }
    // An 8-bit texture of exactly `bytes` (a power of two from 64 to 65,536).
    int32_t indexed(uint32_t bytes) {
        // The width doubles until its square holds the bytes, and the height takes what is left:
        // 64 gives 8 x 8, 128 gives 16 x 8 and 65,536 gives 256 x 256.
        int32_t width = 1;
        while (uint32_t(width) * width < bytes) width *= 2;
        return VEXHAL_procs.talloc(width, static_cast<int32_t>(bytes / width), TEXTURE_INDEX_8, 0, 0);
    }
    // Fills TMU 0 from its start up to `end`.
    void fillto(uint32_t end) {
        for (uint32_t used = 0; used < end;) {
            // Takes the largest block that still fits. For 2 MB less 64 that is 31 blocks of
            // 65,536, then 32,768 and each half of it down to 64. The end must be a multiple of
            // 64, the smallest block.
            uint32_t bytes = 65536;
            while (bytes > end - used) bytes /= 2;
            ASSERT_NE(indexed(bytes), 0) << used;
            used += bytes;
        }
    }
    // Where the texture's texels go, from the download its update makes.
    std::string placed(int32_t handle) {
        // Enough bytes for one 256 x 256 level of 16-bit texels; their values do not matter.
        static const std::vector<uint8_t> texels(65536 * 2);
        library_.calls();
        VEXHAL_procs.tupdate(handle, texels.data(), nullptr);
        // The logged line gives the unit, the address and the size as a power of two: an 8 x 8
        // texture ends in 3.
        for (const std::string& call : library_.calls())
            if (call.rfind("grTexDownloadMipMap ", 0) == 0) return call;
        return "no download";
    }
};

TEST_F(Textures, NoTextureCrossesA2MBBoundary) {
    fillto(MB2 - 64);
    // Placed at the next free address it would run from 64 bytes below the boundary to 64 above,
    // so it moves up to the boundary itself.
    int32_t big = VEXHAL_procs.talloc(8, 8, TEXTURE_RGB_565, 0, 0);  // 128 bytes
    EXPECT_EQ(placed(big), "grTexDownloadMipMap 0 " + std::to_string(MB2) + " 3");
}

TEST_F(Textures, ATextureThatFitsStaysBelowTheBoundary) {
    fillto(MB2 - 64);
    // Exactly fills the last 64 bytes: ending at the boundary does not count as crossing it.
    int32_t small = indexed(64);
    EXPECT_EQ(placed(small), "grTexDownloadMipMap 0 " + std::to_string(MB2 - 64) + " 3");
}

TEST_F(Textures, FullMemoryRefusesUntilReset) {
    // Room for exactly four textures of 65,536 bytes.
    env_.set("GLIDE3X_TMUMEM", "262144");
    restart();
    std::vector<int32_t> handles;
    for (int i = 0; i < 4; ++i) handles.push_back(indexed(65536));
    for (int32_t h : handles) ASSERT_NE(h, 0);
    EXPECT_EQ(indexed(64), 0);
    EXPECT_EQ(VEXHAL_procs.tfree(handles[0]), 1);
    // A freed handle is unknown from then on, so freeing it twice is refused.
    EXPECT_EQ(VEXHAL_procs.tfree(handles[0]), 0);
    EXPECT_EQ(indexed(64), 0);  // freed memory is not reused
    // Only the reset makes the space available again, for the whole memory at once.
    EXPECT_EQ(VEXHAL_procs.treset(), 1);
    EXPECT_NE(indexed(65536), 0);
}

TEST_F(Textures, SidesThatAreNoPowerOfTwoCountAsThePowerBelow) {
    // 200 counts as 128 on each side, so the next texture starts 32,768 bytes on.
    int32_t first = VEXHAL_procs.talloc(200, 200, TEXTURE_RGB_565, 0, 0);
    int32_t second = VEXHAL_procs.talloc(8, 8, TEXTURE_RGB_565, 0, 0);
    ASSERT_NE(first, 0);
    EXPECT_EQ(placed(second), "grTexDownloadMipMap 0 32768 3");  // 128 x 128 x 2 bytes
}

TEST_F(Textures, ExtraLevelsAndShapesTheBoardCannotHold) {
    // 64 x 64 with two levels below: 8192 + 2048 + 512 bytes.
    int32_t mip = VEXHAL_procs.talloc(64, 64, TEXTURE_RGB_565, 0, 2);
    int32_t next = indexed(64);
    ASSERT_NE(mip, 0);
    EXPECT_EQ(placed(next), "grTexDownloadMipMap 0 10752 3");
    EXPECT_EQ(VEXHAL_procs.talloc(512, 512, TEXTURE_RGB_565, 0, 0), 0);
    EXPECT_EQ(VEXHAL_procs.talloc(256, 16, TEXTURE_RGB_565, 0, 0), 0);  // 16:1
    EXPECT_EQ(VEXHAL_procs.talloc(0, 8, TEXTURE_RGB_565, 0, 0), 0);
    EXPECT_EQ(VEXHAL_procs.talloc(8, 8, TEXTURE_RGB_565, 0, 0x20000), 0);  // TMU 2
}

TEST_F(Textures, HandlesAreIdsAboveSixteenAndUnknownOnesAreRefused) {
    int32_t h = indexed(64);
    EXPECT_GE(h, VEXHAL_TEXTURE_FIRST);
    // With a single texture allocated, the handle after it belongs to none.
    EXPECT_EQ(VEXHAL_procs.settexture(h + 1), 0);
    EXPECT_EQ(VEXHAL_procs.tupdate(h + 1, nullptr, nullptr), 0);
    EXPECT_EQ(VEXHAL_procs.tfree(h + 1), 0);
    EXPECT_EQ(VEXHAL_procs.settexture(h), 1);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_TEXTURE), h);
}

TEST_F(Textures, SecondUnitIsAskedForEvenOnAOneUnitBoard) {
    env_.set("GLIDE3X_TMUS", "1");
    restart();
    EXPECT_EQ(VEXHAL_procs.talloc(8, 8, TEXTURE_RGB_565, 0, 0x10000), 0);
    auto calls = library_.calls();
    // restart() emptied the log, so these questions about unit 1 come from the allocation above,
    // even though it was refused.
    EXPECT_TRUE(has(calls, "grTexMinAddress 1"));
    EXPECT_TRUE(has(calls, "grTexMaxAddress 1"));
}

TEST_F(Textures, TexturesOfTheSecondUnitGoThereOnTwoUnitBoards) {
    int32_t h = VEXHAL_procs.talloc(8, 8, TEXTURE_RGB_565, 0, 0x10000);
    // Each unit's memory is filled separately, so the first texture of unit 1 starts at address 0.
    EXPECT_EQ(placed(h), "grTexDownloadMipMap 1 0 3");
    VEXHAL_procs.settexture(h);
    EXPECT_TRUE(has(library_.calls(), "grTexSource 1 0"));
}

TEST_F(Textures, PaletteWithoutTexelsChangesTheSharedPalette) {
    int32_t h = indexed(64);
    std::vector<uint32_t> palette(256, 0xFF102030);
    library_.calls();
    EXPECT_EQ(VEXHAL_procs.tupdate(h, nullptr, palette.data()), h);
    auto calls = library_.calls();
    // The whole log is compared, which also proves that no texels were sent.
    EXPECT_EQ(calls, std::vector<std::string>{"grTexDownloadTable 2 ff102030"});

    // With texels the palette is the texture's own, sent each time it is selected.
    std::vector<uint8_t> texels(64);
    // A new first entry tells the texture's own palette from the shared one in the log.
    palette[0] = 0xFF405060;
    VEXHAL_procs.tupdate(h, texels.data(), palette.data());
    EXPECT_EQ(count(library_.calls(), "grTexDownloadTable"), 0);
    VEXHAL_procs.settexture(h);
    EXPECT_TRUE(has(library_.calls(), "grTexDownloadTable 2 ff405060"));
}

TEST_F(Textures, CombineChangesOnlyWhenTexturingSwitches) {
    int32_t h = indexed(64);
    VEXHAL_procs.settexture(h);
    // Switching from no texture to one sends the combine once; selecting the texture again or
    // turning texturing off twice must not repeat it.
    EXPECT_EQ(count(library_.calls(), "grColorCombine"), 1);
    VEXHAL_procs.settexture(h);
    EXPECT_EQ(count(library_.calls(), "grColorCombine"), 0);
    VEXHAL_procs.settexture(0);
    VEXHAL_procs.settexture(0);
    EXPECT_EQ(count(library_.calls(), "grColorCombine"), 1);
}

TEST_F(Textures, FixedCombinesDrawTheLastTextureOfAUnit) {
    int32_t h = indexed(64);
    VEXHAL_procs.settexture(h);
    library_.calls();
    // Handles up to 16 are no textures; 1 selects a fixed combine instead. No new source is sent,
    // so the texture selected before stays in use.
    VEXHAL_procs.settexture(1);
    auto calls = library_.calls();
    EXPECT_TRUE(has(calls, "grTexCombine 0 3 5 3 5 0 0"));  // unit 0 passes unit 1 on
    EXPECT_TRUE(has(calls, "grTexCombine 1 1 0 1 0 0 0"));
    EXPECT_EQ(count(calls, "grTexSource"), 0);
    EXPECT_EQ(calls.back(), "grColorCombine 3 5 0 1 0");
}

}  // namespace
}  // namespace glide3_test
