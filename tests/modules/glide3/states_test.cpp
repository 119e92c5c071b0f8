// Render states of the Glide 3 module: what is refused, and what reaches the library.
#include <cstring>
#include <vector>

#include "tests/modules/glide3/glide3_fixture.h"

namespace glide3_test {
namespace {

// Sets states on an open one-unit board and checks the answer, the value getstate gives back and
// the calls logged by the library. Reading the log also empties it, so each check sees just the
// calls made since the last read; SetUp ends with such a read to drop those of the start. The unit
// count goes into the environment before start(). Fog is judged by the table sent to the library,
// frame buffer copies by the words that come back.
class States : public Glide3 {
  protected:
    void SetUp() override {
        Glide3::SetUp();
        env_.set("GLIDE3X_TMUS", "1");
        ASSERT_TRUE(start());
        ASSERT_TRUE(open());
        library_.calls();
    }
    std::string fogtable() {
        // Returns the first table logged since the last read and drops the rest of the log with
        // it, so a second call without a new state answers "none".
        for (const std::string& call : library_.calls())
            if (call.rfind("grFogTable ", 0) == 0) return call;
        return "none";
    }
};

TEST_F(States, ValuesOutsideAStatesRangeAreRefused) {
    // Accepted values need not form an unbroken range: fog mode refuses 3 but takes 8. The
    // accepted depth compare stands before the refused one, which the check after the loop relies
    // on.
    const struct {
        int32_t state;
        intptr_t value;
        int32_t accepted;
    } cases[] = {
        {STATE_DEPTHCMP, 7, 1},
        {STATE_DEPTHCMP, 8, 0},
        {STATE_TEXTURECLAMP, 1, 1},
        {STATE_TEXTURECLAMP, 2, 0},  // no mirror extension
        {STATE_TRANSPARENCY, 3, 0},
        {STATE_MIPMAP, 3, 0},
        {STATE_FOGMODE, 3, 0},
        {STATE_FOGMODE, 8, 1},
        {STATE_ALPHA, 4, 0},
        {STATE_DEPTHBUFFER, 3, 0},
        {STATE_DRAWSWITCH, 0, 0},
        {STATE_DRAWSWITCH, 1, 1},
        {41, 2, 0},
        {107, 1, 1},  // an add-on board
        {112, 1, 0},
        {110, 0, 0},
        {111, 2, 0},
        {STATE_HINT, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VEXHAL_procs.setstate(c.state, c.value), c.accepted) << c.state << " " << c.value;
    // The refused 8 came after the accepted 7, so a refusal must leave the recorded value alone.
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_DEPTHCMP), 7);
}

TEST_F(States, SecondUnitStatesOnAOneUnitBoardChangeNothing) {
    // Bits from 16 up of the state number name the unit, here unit 1. The call is accepted
    // although the board lacks that unit, and nothing goes to the library.
    EXPECT_EQ(VEXHAL_procs.setstate(STATE_FILTER | 0x10000, 0), 1);
    EXPECT_EQ(count(library_.calls(), "grTexFilterMode"), 0);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_FILTER), 0);  // recorded without its unit
}

TEST_F(States, LibraryHandleFillsAPointerSizedWord) {
    // The second word is a guard: a write wider than one pointer would change its pattern.
    void* words[2] = {nullptr, reinterpret_cast<void*>(uintptr_t{0x5A5A5A5A5A5A5A5A})};
    EXPECT_EQ(VEXHAL_procs.setstate(110, reinterpret_cast<intptr_t>(&words[0])), 1);
    EXPECT_NE(words[0], nullptr);
    EXPECT_EQ(words[1], reinterpret_cast<void*>(uintptr_t{0x5A5A5A5A5A5A5A5A})) << "nothing beyond the word";
}

TEST_F(States, PagesAndSync) {
    EXPECT_EQ(VEXHAL_procs.window(0), 1);
    EXPECT_TRUE(has(library_.calls(), "grRenderBuffer 0"));
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_PAGE), 0);
    EXPECT_EQ(VEXHAL_procs.sync(5), 0);
    EXPECT_EQ(VEXHAL_procs.sync(3), 0xFFFF);
    int32_t frames = VEXHAL_procs.pageflip();
    // Compared with the answer before it, so the check does not depend on how many flips went
    // earlier.
    EXPECT_EQ(VEXHAL_procs.pageflip(), frames + 1);
}

TEST_F(States, FrameBufferCopiesGoThroughTheSelectedPage) {
    VEXHAL_procs.window(2);
    const uint16_t row[4] = {1, 2, 3, 4};
    EXPECT_EQ(VEXHAL_procs.writerect(10, 20, 4, 1, row), 1);
    VEXHAL_LOCK* lock = VEXHAL_procs.lockwindow();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->kind, 3);
    const uint16_t* pixels = static_cast<const uint16_t*>(lock->pixels);
    // The pitch is in bytes, so half of it counts 16-bit pixels. The row was written from x 10, so
    // column 12 holds its third value, 3.
    EXPECT_EQ(pixels[20 * (lock->pitch / 2) + 12], 3);
    EXPECT_EQ(VEXHAL_procs.unlockwindow(lock), 1);
    uint16_t back[4] = {};
    EXPECT_EQ(VEXHAL_procs.readrect(10, 20, 4, 1, back), 1);
    EXPECT_EQ(std::memcmp(back, row, sizeof row), 0);
    // 638 + 4 = 642 runs past the 640 columns, and the whole read is refused rather than cut
    // short.
    EXPECT_EQ(VEXHAL_procs.readrect(638, 0, 4, 1, back), 0);  // off the page
    EXPECT_EQ(host_log.locks, 0);
}

TEST_F(States, FogDensityAsACountOrAsFloatBits) {
    VEXHAL_procs.setstate(STATE_FOGDENSITY, 100);
    std::string bycount = fogtable();
    float density = 0.01f;
    int32_t bits;
    // Copies the float's bits into the integer unchanged. For 0.01 they read as a number above a
    // thousand million, far from any plain count such as 100.
    std::memcpy(&bits, &density, sizeof bits);
    VEXHAL_procs.setstate(STATE_FOGDENSITY, bits);
    EXPECT_EQ(fogtable(), bycount);
    // Rules out the case where both tables agree only because both are clear.
    EXPECT_NE(bycount, "grFogTable 0 0");
    // Exponential tables end fully fogged.
    EXPECT_EQ(bycount.substr(bycount.rfind(' ')), " 255");
}

TEST_F(States, LinearFogComesFromNearAndFar) {
    // The defaults' far is the bits of 1.0 read as a number: every entry stays clear.
    VEXHAL_procs.setstate(STATE_FOGZNEAR, 0);
    EXPECT_EQ(fogtable(), "grFogTable 0 0");
    VEXHAL_procs.setstate(STATE_FOGMODE, 2);
    VEXHAL_procs.setstate(STATE_FOGZFAR, 1);  // 65,536
    // The value counts steps of 65,536. The last entry's depth, 52,428.8, divided by that is 0.8,
    // and 0.8 x 255 gives the 204 expected below.
    VEXHAL_procs.setstate(STATE_FOGDENSITY, 100);
    // The last entry's depth is 2^18 / 5, four fifths of the way to far.
    EXPECT_EQ(fogtable(), "grFogTable 0 204");
}

}  // namespace
}  // namespace glide3_test
