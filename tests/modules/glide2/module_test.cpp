// The Glide 2 module's binding, identification and hardware table.
#include <cstring>

#include "tests/modules/glide2/glide2_fixture.h"

namespace glide2_test {
namespace {

class Names : public Glide2, public ::testing::WithParamInterface<const char*> {};

TEST_P(Names, EitherNameBindsAndRunsTheSameModule) {
    // Two boards make 0 and 1 the valid displays, which the selectdisplay checks below rely on.
    env_.set("GLIDE2X_BOARDS", "2");
    ASSERT_TRUE(start(modulepath(GetParam())));
    EXPECT_EQ(VEXHAL_procs.init(), 1) << "once initialised";
    const VEXHAL_ABOUT* about = VEXHAL_procs.about();
    ASSERT_NE(about, nullptr);
    // The signature is compared as four bytes in memory order, not as a number.
    EXPECT_EQ(std::memcmp(&about->signature, "XFD3", 4), 0);
    EXPECT_STREQ(about->name, "3Dfx Voodoo");
    EXPECT_TRUE(about->flags & VEXHAL_TRILINEAR2PASS);
    EXPECT_FALSE(about->flags & VEXHAL_LINEWIDTH);
    EXPECT_EQ(about->textureramtype, 1);
    EXPECT_EQ(about->numstages, 0);
    int32_t available = 0;
    // Modes are numbered from 1, so the loop includes modecount and leaves entry 0 out.
    for (int32_t m = 1; m <= about->modecount; ++m) available += about->modelist[m].available;
    EXPECT_EQ(available, 8);
    EXPECT_EQ(VEXHAL_procs.selectdisplay(1), 1);
    EXPECT_EQ(VEXHAL_procs.selectdisplay(2), 0) << "only below the board count";
    ASSERT_TRUE(open());
    // Takes the calls made while opening out of the log, so that the count below sees the one
    // triangle only.
    calls();
    VEXHAL_VERTEX a = {10, 10, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}, b = {50, 10, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                  c = {10, 50, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0};
    EXPECT_EQ(VEXHAL_procs.drawtri(&a, &b, &c), 1);
    EXPECT_EQ(count(calls(), "grDrawTriangle"), 1);
}

INSTANTIATE_TEST_SUITE_P(Glide2, Names, ::testing::Values("hwglide2.so", "hwglide2k.so"));

TEST_F(Glide2, SettingOverridesTheScore) {
    env_.set("VOODOO_IS", "10");
    ASSERT_TRUE(load());
    EXPECT_EQ(VEXHAL_procs.is(), 10);
}

TEST_F(Glide2, ScoreFollowsTheLibraryVersion) {
    // The setting would override the score, so it has to be absent for the version to count.
    env_.unset("VOODOO_IS");
    const struct {
        const char* version;
        // Versions from 2.42 to 2.54 score 99, later ones 95, and earlier ones 0. The number is
        // found inside other text too, while text without a number scores 0.
        int32_t score;
    } cases[] = {{"2.53", 99},
                 {"2.60", 95},
                 {"2.41", 0},
                 {"2.42", 99},
                 {"2.54", 99},
                 {"2.55", 95},
                 {"Glide 2.46 beta", 99},
                 {"none", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        env_.set("GLIDE2X_VERSION", c.version);
        // The module is loaded anew for each version and stopped at the end of the round, so that
        // no score rests on an earlier library.
        ASSERT_TRUE(load());
        EXPECT_EQ(VEXHAL_procs.is(), c.score);
        stop();
    }
}

TEST_F(Glide2, NoBoardScoresNothing) {
    env_.unset("VOODOO_IS");
    env_.set("GLIDE2X_BOARDS", "0");
    ASSERT_TRUE(load());
    EXPECT_EQ(VEXHAL_procs.is(), 0);
    // Without a board init() has to fail as well, not only the score.
    EXPECT_EQ(VEXHAL_procs.init(), 0);
}

// Modes: 1 640x480, 2 800x600, 3 1024x768, 10 960x720.
TEST_F(Glide2, HardwareGivesSubtypeAndPages) {
    // At 16 bits a 1024 x 768 page takes 1,572,864 bytes. Four megabytes hold two, so mode 3 has
    // two pages, or one beside a depth buffer. The eight of SLI hold five, yet the table stops at
    // 3 and 2, so a cap applies as well as the memory.
    const struct {
        const char* type;
        const char* revision;
        const char* megabytes;
        const char* sli;
        int32_t subtype;
        bool rush;
        int32_t mode;
        int32_t pages, depthpages;
    } cases[] = {
        {"0", "0x200", "4", "0", 0, false, 1, 3, 2},  // depth pages capped at 2 on subtype 0
        {"0", "0x100", "4", "0", 2, false, 1, 3, 3},
        {"0", "0x1000", "4", "0", 3, true, 1, 3, 3},  // a Rush board
        {"0", "0", "6", "0", 3, false, 1, 3, 3},
        {"0", "0", "4", "0", 0, false, 1, 3, 2},
        {"0", "0x200", "4", "0", 0, false, 3, 2, 1},
        {"0", "0x200", "4", "1", 0, false, 3, 3, 2},   // SLI doubles the memory
        {"0", "0x200", "4", "0", 0, false, 10, 0, 0},  // 960 wide needs SLI
        {"0", "0x200", "4", "1", 0, false, 10, 3, 2},
        {"1", "0x200", "4", "0", 1, true, 3, 0, 0},  // wider than 800 on subtype 1
        {"1", "0x200", "4", "0", 1, true, 2, 3, 3},
        {"1", "0x200", "4", "1", 1, true, 3, 0, 0},  // no SLI on a Rush
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.revision + " " + c.megabytes + " " + c.sli + " mode " +
                     std::to_string(c.mode));
        env_.set("GLIDE2X_BOARDTYPE", c.type);
        env_.set("GLIDE2X_FBIREV", std::to_string(std::stoi(c.revision, nullptr, 0)));
        env_.set("GLIDE2X_FBMEM", c.megabytes);
        env_.set("GLIDE2X_SLI", c.sli);
        ASSERT_TRUE(start());
        const VEXHAL_ABOUT* about = VEXHAL_procs.about();
        EXPECT_EQ(about->subtype, c.subtype);
        // The module is started but no mode is opened: the page counts are worked out from the
        // hardware for each mode beforehand. A mode the board cannot show has 0 pages.
        EXPECT_EQ(about->modelist[c.mode].pages, c.pages);
        EXPECT_EQ(about->modelist[c.mode].depthpages, c.depthpages);
        // The two Rush kinds, subtype 1 and the board of subtype 3 with revision 0x1000, refuse
        // state 108; the other subtype 3 board accepts it.
        EXPECT_EQ(VEXHAL_procs.setstate(108, 1), c.rush ? 0 : 1) << "pass-through only beside a 2D card";
        stop();
    }
}

TEST_F(Glide2, AboutWithoutInitLooksAtTheHardwareAndStopsGlide) {
    env_.set("GLIDE2X_FBIREV", "256");
    ASSERT_TRUE(load());
    // Drops whatever loading has logged, so the counts below belong to about() alone.
    calls();
    const VEXHAL_ABOUT* about = VEXHAL_procs.about();
    EXPECT_EQ(about->subtype, 2);
    // The size has to be read while Glide is running, between the one start and the one shutdown
    // counted below.
    EXPECT_GT(about->textureramsize, 0);
    const std::vector<std::string> log = calls();
    EXPECT_EQ(count(log, "grGlideInit"), 1);
    EXPECT_EQ(count(log, "grGlideShutdown"), 1);
}

}  // namespace
}  // namespace glide2_test
