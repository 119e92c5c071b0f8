// The Glide 2 module's states, textures, drawing and page flip, by the calls the
// stand-in library receives.
#include <cstring>

#include "tests/modules/glide2/glide2_fixture.h"

namespace glide2_test {
namespace {

// Every vertex gets depth 0.5 and 1 in the fourth field, so the tests differ only in position,
// colour and texture coordinates. Coordinates left out are 0.
VEXHAL_VERTEX at(float x, float y, uint32_t colour = 0xFFFFFFFF, float u = 0, float v = 0) {
    return {x, y, 0.5f, 1, colour, 0, u, v};
}

// The triangle leaves the log holding its own draw call plus whatever the module sends around it,
// so a test that counts calls must empty the log first.
void triangle() {
    VEXHAL_VERTEX a = at(10, 20), b = at(50, 20), c = at(10, 60);
    VEXHAL_procs.drawtri(&a, &b, &c);
}

// 0x10007 is 1 in the upper word and 7 in the lower. The module looks the number up whole and
// refuses it, where a module that read the upper word as a texture unit would find state 7. The
// absent filter call shows that nothing was set on the way to the refusal.
TEST_F(Glide2Open, IdsAreNotSplitIntoStateAndUnit) {
    EXPECT_EQ(VEXHAL_procs.setstate(0x10007, 1), 0);
    EXPECT_EQ(count(calls(), "grTexFilterMode"), 0);
    EXPECT_EQ(VEXHAL_procs.setstate(STATE_FILTER, 1), 1);
    EXPECT_TRUE(has(calls(), "grTexFilterMode 0 1 1"));
}

// Refusal depends on the value as well as the state: fog mode 3 answers 0 while fog mode 8 answers
// 1, and mipmap mode 4 is refused though 1 and 3 are taken elsewhere in these tests.
TEST_F(Glide2Open, StatesOutsideTheTableAreRefused) {
    const struct {
        int32_t state;
        intptr_t value;
        int32_t accepted;
    } cases[] = {
        {STATE_LINEWIDTH, 2, 0},
        {STATE_FOGZNEAR, 1, 0},
        {41, 1, 0},
        {42, 1, 0},
        {111, 1, 0},
        {112, 1, 0},
        {STATE_DRAWSWITCH, 0, 1},
        {STATE_FOGMODE, 3, 0},
        {STATE_FOGMODE, 8, 1},
        {STATE_MIPMAP, 4, 0},
        {STATE_TRANSPARENCY, 3, 0},
        {STATE_TEXTURECLAMP, 7, 1},
        {107, 0, 1},
    };
    // The cases share one opened module, so a state accepted early is still set when the later
    // ones run. State and value are printed because the line number alone would not tell which
    // case failed.
    for (const auto& c : cases)
        EXPECT_EQ(VEXHAL_procs.setstate(c.state, c.value), c.accepted) << c.state << " " << c.value;
}

TEST_F(Glide2Open, CullingAndTransparencyGoThroughGlide) {
    VEXHAL_procs.setstate(STATE_CULL, 2);
    VEXHAL_procs.setstate(STATE_TRANSPARENCY, 2);
    VEXHAL_procs.setstate(STATE_TEXTURECLAMP, 0);
    // Reading the log also empties it, so one copy is kept for all three checks.
    const std::vector<std::string> log = calls();
    EXPECT_TRUE(has(log, "grCullMode 2"));
    EXPECT_TRUE(has(log, "grAlphaTestFunction " + std::to_string(GR_CMP_GEQUAL)));
    EXPECT_TRUE(has(log, "grTexClampMode 0 1 1")) << "0 clamps";
}

// The answer does not tell whether fog is on. Density 8 answers 0 and is not recorded, yet fog is
// switched on and one table is loaded. Density 0 answers 1 and switches fog off.
TEST_F(Glide2Open, NonZeroFogDensityTurnsFogOnButAnswersRefusal) {
    EXPECT_EQ(VEXHAL_procs.setstate(STATE_FOGDENSITY, 8), 0);
    std::vector<std::string> log = calls();
    EXPECT_TRUE(has(log, "grFogMode 1"));
    EXPECT_EQ(count(log, "grFogTable"), 1);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_FOGDENSITY), 0) << "not recorded";
    EXPECT_EQ(VEXHAL_procs.setstate(STATE_FOGDENSITY, 0), 1);
    EXPECT_TRUE(has(calls(), "grFogMode 0"));
}

// In mipmap mode 3 a primitive is drawn once per pass, and the second pass needs its own texture
// combine, a blend that adds and no fog. Those settings are only borrowed: the next primitive must
// find fog and blend as the program set them.
TEST_F(Glide2Open, TrilinearDrawsEveryPrimitiveTwiceAndPutsBlendAndFogBack) {
    VEXHAL_procs.setstate(STATE_ALPHA, 0);
    VEXHAL_procs.setstate(STATE_FOGMODE, 1);
    ASSERT_EQ(VEXHAL_procs.setstate(STATE_MIPMAP, 3), 1);
    // Drops the calls made by the state changes, so the counts and the last two lines below belong
    // to the triangle alone.
    calls();
    triangle();
    std::vector<std::string> log = calls();
    EXPECT_EQ(count(log, "grDrawTriangle"), 2);
    // The two passes differ only in the third number, 8 for the first and 9 for the second.
    const std::string first = "grTexCombine 0 9 8 1 0 0 0", second = "grTexCombine 0 9 9 1 0 0 0";
    ASSERT_TRUE(has(log, first));
    ASSERT_TRUE(has(log, second));
    // After the second pass: fog on again and the alpha blend as set.
    ASSERT_GE(log.size(), 2u);
    // The order is fixed: fog comes back first and the blend last, with nothing sent after them.
    // The restored blend has 5 as its second number where the adding pass had 4.
    EXPECT_EQ(log[log.size() - 2], "grFogMode 1");
    EXPECT_EQ(log.back(), "grAlphaBlendFunction 1 5 4 0");
    EXPECT_TRUE(has(log, "grAlphaBlendFunction 1 4 4 0")) << "the second pass adds";
    EXPECT_TRUE(has(log, "grFogMode 0")) << "the second pass without fog";

    VEXHAL_VERTEX a = at(10, 10), b = at(60, 10);
    VEXHAL_procs.drawline(&a, &b);
    EXPECT_EQ(count(calls(), "grDrawLine"), 2);

    // Leaving mode 3 resets the combine once, at the state change. The triangle after it therefore
    // sends no combine call and is drawn in a single pass.
    ASSERT_EQ(VEXHAL_procs.setstate(STATE_MIPMAP, 1), 1);
    EXPECT_TRUE(has(calls(), "grTexCombine 0 1 0 1 0 0 0")) << "the unit's own texel again";
    triangle();
    log = calls();
    EXPECT_EQ(count(log, "grDrawTriangle"), 1);
    EXPECT_EQ(count(log, "grTexCombine"), 0);
}

// The module adds 786432, which is 3 times 2 to the 18th, to both coordinates: 10 becomes 786442
// and 20 becomes 786452. Floats of that size are 1/16 apart, so the addition itself rounds a
// position to sixteenths of a pixel.
TEST_F(Glide2Open, VerticesCarryTheSnappingBias) {
    triangle();
    const std::vector<std::string> log = calls();
    EXPECT_TRUE(has(log, "grDrawTriangle 786442.0,786452.0 786482.0,786452.0 786442.0,786492.0"));
}

TEST_F(Glide2Open, LinesAreOnePixelLinesOfTheBoard) {
    VEXHAL_VERTEX a = at(10, 10), b = at(60, 10);
    VEXHAL_procs.drawline(&a, &b);
    std::vector<std::string> log = calls();
    ASSERT_EQ(log.size(), 1u);
    // Only the start of the line is compared, which leaves anything logged after the two end
    // points open.
    EXPECT_EQ(log[0].rfind("grDrawLine 786442.0,786442.0 786492.0,786442.0", 0), 0u) << log[0];
    VEXHAL_procs.setstate(STATE_DRAWSWITCH, 1);
    VEXHAL_procs.drawline(&a, &b);
    log = calls();
    EXPECT_EQ(count(log, "grAADrawLine"), 1);
    EXPECT_EQ(count(log, "grDrawLine"), 0);
}

// The small code is the large code plus the extra levels. 64 texels is code 2, so two more levels
// give 4, the 16 texel level. 0x10000 has a lower word of 0 and would mean no extra levels if cut
// to 16 bits; taken whole it stops at 8, the 1 x 1 level.
TEST_F(Glide2Open, ExtraLevelsTakeTheWholeFlagsWord) {
    const struct {
        uint32_t flags;
        const char* call;  // small code, large code, aspect code, format
    } cases[] = {
        {0, "grTexCalcMemRequired 2 2 3 8"},
        {2, "grTexCalcMemRequired 4 2 3 8"},
        {0x10000, "grTexCalcMemRequired 8 2 3 8"},  // the whole chain down to 1 x 1
    };
    for (const auto& c : cases) {
        EXPECT_GT(VEXHAL_procs.talloc(64, 64, TEXTURE_RGB_565, 0, c.flags), 16);
        EXPECT_TRUE(has(calls(), c.call)) << c.call;
    }
    EXPECT_GT(VEXHAL_procs.talloc(64, 16, TEXTURE_RGB_565, 0, 0), 16);
    EXPECT_TRUE(has(calls(), "grTexCalcMemRequired 2 2 1 8")) << "4x1 is aspect code 1";
}

// Freeing answers 0 and leaves the handle usable, so it can still be selected afterwards. Only the
// reset makes it invalid, and selecting it then answers 0.
TEST_F(Glide2Open, TexturesStayUntilAReset) {
    const int32_t handle = VEXHAL_procs.talloc(8, 8, TEXTURE_RGB_565, 0, 0);
    ASSERT_GT(handle, 16);
    EXPECT_EQ(VEXHAL_procs.tfree(handle), 0);
    EXPECT_EQ(VEXHAL_procs.settexture(handle), 1);
    EXPECT_EQ(count(calls(), "grTexSource 0"), 1);
    VEXHAL_procs.treset();
    EXPECT_EQ(VEXHAL_procs.settexture(handle), 0);
}

// An indexed texture needs two downloads, the palette and the texels, and both go to unit 0. The
// texture has one level, hence one mipmap download.
TEST_F(Glide2Open, PaletteGoesToTheFirstUnitsTable) {
    const int32_t handle = VEXHAL_procs.talloc(8, 8, TEXTURE_INDEX_8, 0, 0);
    uint8_t texels[64] = {};
    uint32_t palette[256] = {0x00123456};
    EXPECT_EQ(VEXHAL_procs.tupdate(handle, texels, palette), handle);
    const std::vector<std::string> log = calls();
    EXPECT_TRUE(has(log, "grTexDownloadTable 0 " + std::to_string(GR_TEXTABLE_PALETTE)));
    EXPECT_EQ(count(log, "grTexDownloadMipMap 0"), 1);
}

// One window lock takes two locks of the library, and unlocking must give both back. The pitch is
// in bytes: 640 pixels of 2 bytes make 1280.
TEST_F(Glide2Open, PageFlipAnswersNothingAndLockHoldsBothLocks) {
    EXPECT_EQ(VEXHAL_procs.pageflip(), 0);
    EXPECT_EQ(count(calls(), "grBufferSwap"), 1);
    VEXHAL_LOCK* lock = VEXHAL_procs.lockwindow();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->kind, 0);
    EXPECT_EQ(lock->width, 640);
    EXPECT_EQ(lock->pitch, 1280);
    std::vector<std::string> log = calls();
    EXPECT_EQ(count(log, "grLfbLock"), 2);
    EXPECT_EQ(VEXHAL_procs.unlockwindow(lock), 1);
    EXPECT_EQ(count(calls(), "grLfbUnlock"), 2);
    EXPECT_EQ(VEXHAL_procs.sync(2), 0) << "the retrace wait ends";
    EXPECT_EQ(VEXHAL_procs.sync(3), 0xFFFF);
}

// The fixture has already opened a mode, so this is a change from 640 x 480 to 800 x 600. The old
// window has to be closed before the new one is opened, and the hints and the texture combine are
// sent again for the new window.
TEST_F(Glide2Open, ModeOpeningClosesTheWindowFirst) {
    ASSERT_TRUE(open(2, 2, 1));
    const std::vector<std::string> log = calls();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "grSstWinClose");
    EXPECT_EQ(log[1], "grSstWinOpen 8 0 0 0 2 1");
    EXPECT_TRUE(has(log, "grHints 2 1"));
    EXPECT_TRUE(has(log, "grTexCombine 0 1 0 1 0 0 0"));
    VEXHAL_LOCK* lock = VEXHAL_procs.lockwindow();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->width, 800) << "from the board's screen size";
    VEXHAL_procs.unlockwindow(lock);
}

}  // namespace
}  // namespace glide2_test
