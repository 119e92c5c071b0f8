// Binding, identification and start-up of the Glide 3 module.
#include <cstring>
#include <filesystem>

#include "tests/modules/glide3/glide3_fixture.h"
#include "tests/support/tempdir.h"

namespace glide3_test {
namespace {

// The entries are looked up in the module's own export table, so a missing one is reported by
// name. The module has to be let go after each pass so that the second name is really loaded
// afresh.
TEST_F(Glide3, LoaderBindsEveryEntryByPathAndByWindowsName) {
    for (const std::string& name : {"!" + modulepath(), std::string("hwglide3.dll")}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(load(name));
        for (const VEXHAL_BINDING& binding : VEXHAL_BINDINGS)
            EXPECT_NE(exported(binding.name), nullptr) << binding.name;
        for (const char* extra : VEXHAL_EXTRANAMES) EXPECT_NE(exported(extra), nullptr) << extra;
        stop();
    }
}

// The module is copied alone into an empty directory, so it finds no library next to it. It still
// loads and fills its description with defaults, but scores 0 and refuses to start.
TEST_F(Glide3, WithoutTheLibraryBesideItTheModuleIsUnusableButDescribesItself) {
    TempDir dir;
    std::filesystem::copy_file(modulepath(), dir.file("hwglide3.so"));
    ASSERT_TRUE(load("!" + dir.file("hwglide3.so")));
    EXPECT_EQ(VEXHAL_procs.is(), 0);
    const VEXHAL_ABOUT* about = VEXHAL_procs.about();
    EXPECT_EQ(std::memcmp(&about->signature, "2FD3", 4), 0);
    EXPECT_EQ(about->size, 208);
    EXPECT_EQ(about->modecount, 19);
    EXPECT_EQ(about->formatcount, 11);
    EXPECT_EQ(about->modelist[2].width, 800);
    EXPECT_EQ(about->modelist[2].pages, 2);
    EXPECT_EQ(about->modelist[2].depthpages, 1);
    EXPECT_STREQ(about->name, "3Dfx Voodoo 2");
    EXPECT_EQ(about->dxversion, 5);
    EXPECT_EQ(VEXHAL_procs.init(), 0);

    // The override is looked up when the score is asked for, so it works on a module already
    // loaded, and it wins even though no library was found.
    env_.set("VOODOO2_IS", "50");
    EXPECT_EQ(VEXHAL_procs.is(), 50);
}

// The version is read again on each call, so no reload is needed between cases. Text before the
// first digit is skipped, 3.10.10 does not rank below 3.10.9, the newer 3.11 stays usable at 95,
// and 3.00 or a text without digits scores 0.
TEST_F(Glide3, ScoreFollowsTheLibraryVersionByteByByte) {
    const struct {
        const char* version;
        int32_t score;
    } cases[] = {
        {"3.10.9", 100}, {"3.10.10", 100}, {"3.11", 95}, {"3.00", 0}, {"Glide 3.01", 100}, {"no digits", 0},
    };
    ASSERT_TRUE(load());
    for (const auto& c : cases) {
        env_.set("GLIDE3X_VERSION", c.version);
        EXPECT_EQ(VEXHAL_procs.is(), c.score) << c.version;
    }
    env_.set("GLIDE3X_BOARDS", "0");
    EXPECT_EQ(VEXHAL_procs.is(), 0);
    // The board is put back so that the next 0 can only come from the processor setting.
    env_.set("GLIDE3X_BOARDS", "1");
    // The drawing entries need a 3DNow!-class processor.
    env_.set("ISK3D", "0");
    EXPECT_EQ(VEXHAL_procs.is(), 0);
}

// The unified memory size is the same for all cases, so the memory type, 3 or 1, follows from the
// hardware text alone. Subtype 0 stands for Voodoo Graphics and also for a board without a number
// of its own, such as Voodoo4, which still reports type 3.
TEST_F(Glide3, HardwareTextGivesTheBoardKindAndMemoryType) {
    const struct {
        const char* hardware;
        int32_t subtype;
        bool uma;
    } cases[] = {
        {"Voodoo Graphics", 0, false}, {"Voodoo Rush", 1, true},  {"Voodoo2", 2, false},
        {"Voodoo Banshee", 3, true},   {"Voodoo3 (tm)", 4, true}, {"Voodoo4", 0, true},
    };
    env_.set("GLIDE3X_UMAMEM", "16777216");
    ASSERT_TRUE(load());
    for (const auto& c : cases) {
        env_.set("GLIDE3X_HARDWARE", c.hardware);
        const VEXHAL_ABOUT* about = VEXHAL_procs.about();
        EXPECT_EQ(about->subtype, c.subtype) << c.hardware;
        EXPECT_EQ(about->textureramtype, c.uma ? 3 : 1) << c.hardware;
        EXPECT_STREQ(about->hardware, c.hardware);
    }
}

TEST_F(Glide3, AboutTakesWhatTheBoardReports) {
    env_.set("GLIDE3X_TMUMEM", "2097152");
    env_.set("GLIDE3X_TMUS", "1");
    // The memory is 3840000 bytes, and one 800 x 600 page of 2 byte pixels takes 960000. Four
    // would fit but the count stops at 3, and three pages with a depth buffer use exactly four.
    // One 1600 x 1200 page fills the memory completely.
    env_.set("GLIDE3X_FBMEM", std::to_string(4 * 800 * 600 * 2));
    ASSERT_TRUE(load());
    const VEXHAL_ABOUT* about = VEXHAL_procs.about();
    EXPECT_EQ(about->textureramsize, 2097152);
    EXPECT_EQ(about->numstages, 1);
    EXPECT_EQ(about->palettelist[4], 5);
    EXPECT_EQ(about->modelist[2].pages, 3);
    EXPECT_EQ(about->modelist[2].depthpages, 3);
    EXPECT_EQ(about->modelist[7].pages, 0);  // never available
    EXPECT_EQ(about->modelist[5].pages, 1);  // 1600 x 1200: one page, no room for depth
    EXPECT_EQ(about->modelist[5].depthpages, 0);

    // Naming the palette extension changes the entry from 5 to 1 on the next call, without a
    // reload.
    env_.set("GLIDE3X_EXTENSION", "CHROMARANGE PALETTE6666 TEXMIRROR");
    EXPECT_EQ(VEXHAL_procs.about()->palettelist[4], 1);
}

// The record's last 80 bytes hold the text; a longer one is cut and still ends.
TEST_F(Glide3, LongHardwareTextIsCutAndTerminated) {
    env_.set("GLIDE3X_HARDWARE", std::string(100, 'x'));
    ASSERT_TRUE(load());
    const VEXHAL_ABOUT* about = VEXHAL_procs.about();
    // Of the 80 bytes one goes to the closing zero, which leaves 79 of the 100 characters.
    EXPECT_EQ(std::strlen(about->hardware), 79u);
    EXPECT_EQ(about->subtype, 0);
}

// The second pass shows that a repeated call does not bring the board's own values back. Both
// prefixes are honoured, and any of the software bits may come from a value other than 1, here 3.
TEST_F(Glide3, EnvironmentOverridesWinOnEveryAboutCall) {
    env_.set("VOODOO2_signature", "0");
    env_.set("VEXHAL_texturewidthmax", "128");
    env_.set("VOODOO2_software", "3");
    ASSERT_TRUE(load());
    for (int call = 0; call < 2; ++call) {
        const VEXHAL_ABOUT* about = VEXHAL_procs.about();
        EXPECT_EQ(about->signature, 0u);
        EXPECT_EQ(about->texturewidthmax, 128);
        EXPECT_NE(about->flags & VEXHAL_SOFTWARE, 0u);
    }
}

// Versions 104 and 107 are kept, while 103 and 108 on either side become 107. The replacement
// shows only in the description: setting still answers 1, and reading the state gives back the
// number as it was given.
TEST_F(Glide3, InterfaceVersionOutsideTheKnownOnesBecomesTheCurrent) {
    ASSERT_TRUE(load());
    for (auto [given, kept] : {std::pair{103, 107}, {108, 107}, {104, 104}, {107, 107}}) {
        EXPECT_EQ(VEXHAL_procs.setstate(STATE_VERSION, given), 1);
        EXPECT_EQ(VEXHAL_procs.about()->version, kept) << given;
        EXPECT_EQ(VEXHAL_procs.getstate(STATE_VERSION), given);
    }
}

// Starting has already called init once, so this is a repeated call. It answers the number of
// boards, 2.
TEST_F(Glide3, SecondInitAnswersTheBoardCount) {
    env_.set("GLIDE3X_BOARDS", "2");
    ASSERT_TRUE(start());
    EXPECT_EQ(VEXHAL_procs.init(), 2);
}

// The second restore finds nothing open and still answers 1. This matters because the fixture
// restores once more after every test, whatever the test has done before.
TEST_F(Glide3, RestoreTwiceIsHarmless) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(open());
    EXPECT_EQ(VEXHAL_procs.restore(), 1);
    EXPECT_EQ(VEXHAL_procs.restore(), 1);
    library_.calls();
    // Started again from scratch.
    EXPECT_EQ(VEXHAL_procs.init(), 1);
    EXPECT_TRUE(open());
}

TEST_F(Glide3, LibraryErrorsReachTheHostsMessageRoutine) {
    env_.set("GLIDE3X_TMUS", "1");
    ASSERT_TRUE(start());
    ASSERT_TRUE(open());  // the texture reset asks for the second unit's memory
    bool seen = false;
    // The whole list is searched because other messages may have arrived before or after this one.
    for (const auto& [severity, text] : host_log.messages)
        seen |= severity == 1 && text == "grTexMinAddress: invalid argument";
    EXPECT_TRUE(seen);
}

// The defaults are read at each mode opening, so the second opening picks up the new variable
// without a restart. The shared setting is still 1 at that point, so the 0 shows that the module's
// own setting wins.
TEST_F(Glide3, DefaultsTakeTheModulesSettingBeforeTheSharedOne) {
    env_.set("VEXHAL_FILTER", "1");
    ASSERT_TRUE(start());
    ASSERT_TRUE(open());
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_FILTER), 1);
    env_.set("VOODOO2_FILTER", "0");
    ASSERT_TRUE(open());
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_FILTER), 0);
}

// With one or two pages no flip may wait, and the third page allows one. Depth is not requested,
// so the page count is the only thing that changes between openings.
TEST_F(Glide3, MaxPendingFollowsThePageCount) {
    ASSERT_TRUE(start());
    for (auto [pages, pending] : {std::pair{1, 0}, {2, 0}, {3, 1}}) {
        ASSERT_TRUE(open(1, pages, 0));
        EXPECT_EQ(VEXHAL_procs.getstate(STATE_MAXPENDING), pending) << pages;
    }
}

}  // namespace
}  // namespace glide3_test
