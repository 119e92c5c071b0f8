// Binding and identity of the scene-capture module: refused by the program's loader,
// bound by the older-set host, scored and described from the library it finds.
#include <cstring>

#include "modules/sgl/module/twiddle.h"
#include "tests/modules/sgl/sgl_fixture.h"
#include "tests/support/abortrecorder.h"
#include "tolm/pc/set3d.h"

namespace sgl_test {
namespace {

// expectolderset leaves the module loaded, so the entries read below belong to it; TearDown
// restores and unloads it.
TEST_F(Sgl, TheProgramsLoaderRefusesItAndTheOlderHostBindsIt) {
    expectolderset(modulepath());
    ASSERT_NE(oldhost::module(), nullptr);
    EXPECT_NE(oldhost::procs.drawquadmesh, nullptr);
    EXPECT_NE(oldhost::lists.drawtrifan, nullptr);
    EXPECT_EQ(oldhost::procs.drawtrifan, nullptr) << "no indexed fans in the older set";
}

// sgl.so is a real library that loads but exports no module entries. TearDown calls restore
// whenever that pointer is set, so a refused load must not leave entries behind.
TEST_F(Sgl, TheOlderHostRefusesALibraryWithoutTheEntries) {
    EXPECT_FALSE(oldhost::load((std::string(MODULES_DIR) + "/sgl.so").c_str()));
    EXPECT_EQ(oldhost::module(), nullptr);
    EXPECT_EQ(oldhost::procs.about, nullptr);
}

TEST_F(Sgl, TheScoreComesFromTheEnvironmentOrTheLibrary) {
    struct Case {
        const char* path;
        const char* powerbis;  // null: unset
        int32_t score;
    };
    const std::string alone = std::string(ALONE_DIR) + "/hwsgl.so";
    // A set POWER_IS wins over the search for the library, even in the directory that has none
    // (55), and a set "0" counts as a score rather than as unset. Without the variable, the
    // library's presence decides between 100 and 0.
    const Case cases[] = {
        {nullptr, nullptr, 100},     {nullptr, "7", 7},         {nullptr, "0", 0},
        {alone.c_str(), nullptr, 0}, {alone.c_str(), "55", 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.powerbis != nullptr ? c.powerbis : "unset");
        if (c.powerbis != nullptr)
            env_.set("POWER_IS", c.powerbis);
        else
            env_.unset("POWER_IS");
        ASSERT_TRUE(load(c.path != nullptr ? c.path : modulepath()));
        EXPECT_EQ(oldhost::procs.is(), c.score);
        oldhost::unload();
    }
}

TEST_F(Sgl, WithoutTheLibraryInitFails) {
    ASSERT_TRUE(load(std::string(ALONE_DIR) + "/hwsgl.so"));
    EXPECT_EQ(oldhost::procs.init(), 0);
    EXPECT_EQ(oldhost::procs.setvideomode(1, 2, 0), 0);
}

TEST_F(Sgl, TheAboutRecordDescribesTheBoard) {
    ASSERT_TRUE(load());
    const VEXHAL_ABOUT* about = oldhost::procs.about();  // learns the version by itself
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(std::memcmp(&about->signature, "RVWP", 4), 0);
    EXPECT_EQ(about->size, 128);
    EXPECT_EQ(about->version, 104);
    EXPECT_STREQ(about->name, "NEC PowerVR");
    EXPECT_EQ(about->clipalign, 32);
    EXPECT_EQ(about->texturewidthmin, 16);
    EXPECT_EQ(about->textureheightmax, 256);
    // Compared two places past formatcount: eleven counted entries, then 1 and the closing -1.
    const int32_t formats[] = {0, 0, 3, 0, 3, 3, 0, 1, 0, 0, 0, 1, -1};
    ASSERT_EQ(about->formatcount, 11);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(about->formatlist[i], formats[i]) << i;
    // Modes are numbered from 1, as setvideomode takes them, and modelist[1] and modelist[2] are
    // read below.
    ASSERT_GE(about->modecount, 2);
    // 4 MB of video memory: six 640 x 480 pages, four of 800 x 600.
    const VEXHAL_MODE& first = about->modelist[1];
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(first.depth, 16);
    EXPECT_EQ(first.format, TEXTURE_RGB_565);
    EXPECT_EQ(first.available, 1);
    // 4194304 / (640 * 480 * 2) is 6.8, rounded down to whole pages; 4194304 / (800 * 600 * 2) is
    // 4.4, which gives 4.
    EXPECT_EQ(first.pages, 6);
    EXPECT_EQ(about->modelist[2].width, 800);
    EXPECT_EQ(about->modelist[2].pages, 4);
    EXPECT_EQ(oldhost::procs.init(), 1) << "the module still starts after describing itself";
}

TEST_F(Sgl, ModesWithRoomForOnlyOnePageStayUnavailable) {
    // Two pages of 512 x 384 x 16, one of 640 x 480.
    env_.set("DDRAW_VIDEOMEMORY", std::to_string(2 * 512 * 384 * 2));
    ASSERT_TRUE(start());
    const VEXHAL_ABOUT* about = oldhost::procs.about();
    // The budget is 786432 bytes. A 640 x 480 page takes 614400, so only one fits, and an 800 x
    // 600 page takes 960000, so none does.
    EXPECT_EQ(about->modelist[1].available, 0);
    EXPECT_EQ(about->modelist[2].available, 0);
    // The count leaves out entry 0, so modelist[3] is still a valid mode.
    ASSERT_EQ(about->modecount, 3);
    EXPECT_EQ(about->modelist[3].width, 512);
    EXPECT_EQ(about->modelist[3].pages, 2);
}

TEST_F(Sgl, TheVersionTextSetsSubtypeAndFiltering) {
    struct Case {
        const char* text;
        int32_t subtype;
        int32_t bilinear;  // whether filter 1 is taken
    };
    // Two pairs of neighbouring versions, one on each side of a step: subtype 1 begins at 0x002a,
    // subtype 2 and filter 1 at 0x0046.
    const Case cases[] = {{"0x0029", 0, 0}, {"0x002a", 1, 0}, {"0x0045", 1, 0}, {"0x0046", 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set before start, so that the module loaded in this round finds it.
        env_.set("SGL_STANDIN_VERSION", c.text);
        ASSERT_TRUE(start());
        EXPECT_EQ(oldhost::procs.about()->subtype, c.subtype);
        EXPECT_EQ(oldhost::procs.setstate(STATE_FILTER, 1), c.bilinear);
        oldhost::procs.restore();
        oldhost::unload();
    }
}

TEST_F(Sgl, TheVideoMemoryBudgetLimitsThePages) {
    // Room for three pages: four are cut down to three; two are refused with one page.
    env_.set("DDRAW_VIDEOMEMORY", std::to_string(3 * 640 * 480 * 2));
    env_.set("POWER_DEBUG", "1");
    ASSERT_TRUE(start());
    // Four pages are one front and three back buffers. The retry with two back buffers makes three
    // pages, which fill the budget exactly, and the call still succeeds.
    EXPECT_TRUE(open(1, 4));
    ASSERT_EQ(host_log.messages.size(), 1u) << "the retry is told at debug level 1";
    EXPECT_EQ(host_log.messages[0].second, "POWERVR_setvideomode - 3 back buffers do not fit, trying 2.\n");
    oldhost::procs.restore();
    env_.set("DDRAW_VIDEOMEMORY", std::to_string(640 * 480 * 2));
    // The module stays loaded; init after restore starts it again under the smaller budget.
    ASSERT_EQ(oldhost::procs.init(), 1);
    EXPECT_EQ(oldhost::procs.setvideomode(1, 2, 0), 0);
}

TEST(SglTwiddle, TexelsGoToTheBoardsOrder) {
    struct Case {
        uint32_t x, y, position;
    };
    // Bit n of y goes to bit 2n of the position and bit n of x to bit 2n + 1. So x = 2 (bit 1)
    // lands on bit 3, which is 8, and y = 2 on bit 2, which is 4.
    const Case cases[] = {{0, 0, 0}, {1, 0, 2}, {0, 1, 1},        {1, 1, 3},
                          {2, 0, 8}, {0, 2, 4}, {255, 255, 65535}};
    for (const Case& c : cases) EXPECT_EQ(POWERVR_twiddle(c.x, c.y), c.position) << c.x << ", " << c.y;
}

}  // namespace
}  // namespace sgl_test
