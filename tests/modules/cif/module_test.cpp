// Binding and identity of the direct-drawing module: refused by the program's loader,
// bound by the older-set host, scored and described from the board's capabilities.
#include <cstring>

#include "tests/modules/cif/cif_fixture.h"

namespace cif_test {
namespace {

TEST_F(Cif, TheProgramsLoaderRefusesItAndTheOlderHostBindsIt) {
    sgl_test::expectolderset(modulepath());
    // The module is still bound after the check above; TearDown unloads it.
    EXPECT_NE(oldhost::module(), nullptr);
}

// A full board scores 100 and each missing capability the score counts takes off 5, so all seven
// missing gives 100 - 35 = 65. RAGE_IS replaces the result outright, even where the library cannot
// be found and the score would be 0.
TEST_F(Cif, TheScoreFollowsTheCapabilitiesOrTheEnvironment) {
    struct Case {
        const char* caps1;  // null: every capability
        const char* caps2;
        const char* rageis;
        const char* path;  // null: beside the library
        int32_t score;
    };
    const std::string alone = std::string(ALONE_DIR) + "/hwcif.so";
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, 100},
        {"0xBA", nullptr, nullptr, nullptr, 95},  // fog missing
        {"0x3A", nullptr, nullptr, nullptr, 90},  // fog and dither missing
        {"0x3B", "0", nullptr, nullptr, 90},      // dither and clamping missing
        {"0", "0", nullptr, nullptr, 65},         // all seven missing
        {"0", "0", "42", nullptr, 42},            // the environment wins
        {nullptr, nullptr, nullptr, alone.c_str(), 0},
        {nullptr, nullptr, "55", alone.c_str(), 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caps1 != nullptr ? c.caps1 : "all") + " " +
                     (c.rageis != nullptr ? c.rageis : ""));
        // Each row sets or unsets all three variables, so nothing carries over from the row
        // before.
        c.caps1 != nullptr ? env_.set("CIF_STANDIN_CAPS1", c.caps1) : env_.unset("CIF_STANDIN_CAPS1");
        c.caps2 != nullptr ? env_.set("CIF_STANDIN_CAPS2", c.caps2) : env_.unset("CIF_STANDIN_CAPS2");
        c.rageis != nullptr ? env_.set("RAGE_IS", c.rageis) : env_.unset("RAGE_IS");
        // Loaded afresh for each row, after the environment is in place, and unloaded at the end
        // of the row.
        ASSERT_TRUE(load(c.path != nullptr ? c.path : modulepath()));
        EXPECT_EQ(oldhost::procs.is(), c.score);
        oldhost::unload();
    }
}

TEST_F(Cif, TheAboutRecordDescribesTheBoard) {
    // Loading is enough: the record can be read without a window or init().
    ASSERT_TRUE(load());
    const VEXHAL_ABOUT* about = oldhost::procs.about();
    ASSERT_NE(about, nullptr);
    // Compared as bytes in memory, so the check does not depend on how the signature reads as a
    // number.
    EXPECT_EQ(std::memcmp(&about->signature, "EGAR", 4), 0);
    EXPECT_EQ(about->size, 128);
    EXPECT_EQ(about->version, 104);
    EXPECT_STREQ(about->name, "ATI Rage");
    EXPECT_EQ(about->subtype, 3);
    EXPECT_EQ(about->flags & VEXHAL_LINEWIDTH, 0u);
    EXPECT_EQ(about->texturewidthmin, 1);
    EXPECT_EQ(about->texturewidthmax, 1024);
    EXPECT_EQ(about->textureramtype, 2);
    // Indexed by texture format. The count of 10 is the last index in use, not the number of
    // entries: 0 to 10 are formats and the -1 at index 11 ends the list, so the loop runs on to
    // check it.
    const int32_t formats[] = {0, 2, 1, 1, 1, 0, 1, 1, 0, 0, 1, -1};
    ASSERT_EQ(about->formatcount, 10);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(about->formatlist[i], formats[i]) << i;
    // Laid out the same way: a count of 8, entries 0 to 8, then -1 at index 9.
    const int32_t palettes[] = {0, 0, 0, 2, 5, 0, 0, 0, 1, -1};
    ASSERT_EQ(about->palettecount, 8);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(about->palettelist[i], palettes[i]) << i;
    // Here the count does include entry 0, which has no size, so the real modes are 1 to 48.
    ASSERT_EQ(about->modecount, 49);
    const VEXHAL_MODE* m = about->modelist;
    EXPECT_EQ(m[0].width, 0);
    EXPECT_EQ(m[1].width, 640);
    EXPECT_EQ(m[1].format, TEXTURE_ARGB_1555);
    EXPECT_EQ(m[2].width, 800);
    // 8 MB of video memory: 640 x 480 x 2 fits more than four times; the wide modes get
    // one page and none with depth.
    EXPECT_EQ(m[1].pages, 3);
    // A 640 x 480 x 2 page takes 614400 bytes and 8 MB holds 13 of them, yet both counts read 3:
    // they do not grow with the memory left over.
    EXPECT_EQ(m[1].depthpages, 3);
    EXPECT_EQ(m[12].width, 1280);
    EXPECT_EQ(m[12].pages, 1);
    EXPECT_EQ(m[12].depthpages, 0);
    // The 16-bit modes end at 13 and the 8-bit ones begin here; the 32-bit ones close the table.
    EXPECT_EQ(m[14].depth, 8);
    EXPECT_EQ(m[14].format, TEXTURE_INDEX_8);
    EXPECT_EQ(m[48].depth, 32);
    EXPECT_EQ(m[48].width, 1024);
}

TEST_F(Cif, MissingCapabilitiesClearTheirEntries) {
    env_.set("CIF_STANDIN_CAPS1", "0x0F");  // no palettised textures
    env_.set("CIF_STANDIN_CAPS2", "0");
    ASSERT_TRUE(load());
    const VEXHAL_ABOUT* about = oldhost::procs.about();
    // The entries stay in place and turn to 0, so the formats after them keep their index.
    EXPECT_EQ(about->formatlist[TEXTURE_INDEX_4], 0);
    EXPECT_EQ(about->formatlist[TEXTURE_INDEX_8], 0);
    EXPECT_EQ(about->palettelist[8], 0);
    // 3 with all capabilities present.
    EXPECT_EQ(about->subtype, 2);
}

// The file is looked for in the folder of BALLYARD_SETTINGS, which the fixture points at a
// temporary one. The key counts only under [display], as the last row shows.
TEST_F(Cif, Five6FiveInSystemIniMakesTheSixteenBitModes565) {
    struct Case {
        const char* text;  // null: no system.ini
        int32_t format;
    };
    const Case cases[] = {
        {nullptr, TEXTURE_ARGB_1555},
        {"[display]\nFive6Five=1\n", TEXTURE_RGB_565},
        {"[display]\nFive6Five=0\n", TEXTURE_ARGB_1555},
        {"[other]\nFive6Five=1\n[display]\n", TEXTURE_ARGB_1555},
    };
    // Loaded once for all rows: about() has to pick up the changed file each time it is called.
    ASSERT_TRUE(load());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "none");
        // The row without a file has to come first, since nothing removes the file once a later
        // row has written it.
        if (c.text != nullptr) {
            ASSERT_TRUE(settings_.write("system.ini", std::string(c.text)));
        }
        const VEXHAL_ABOUT* about = oldhost::procs.about();
        EXPECT_EQ(about->modelist[1].format, c.format);
        // Modes 1 and 13 are the two ends of the 16-bit run.
        EXPECT_EQ(about->modelist[13].format, c.format);
    }
}

TEST_F(Cif, ModesOpenInTheirOwnPixelFormat) {
    // Written before the module starts, so the mode is opened with the setting in force.
    ASSERT_TRUE(settings_.write("system.ini", std::string("[display]\nFive6Five=1\n")));
    ASSERT_TRUE(start());
    ASSERT_TRUE(open(1, 2, 1));
    VEXHAL_LOCK* lock = oldhost::procs.lockwindow();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->format, TEXTURE_RGB_565);
    EXPECT_EQ(lock->width, 640);
    EXPECT_EQ(oldhost::procs.unlockwindow(lock), 1);
    // 8- and 24-bit pages are not drawn into.
    EXPECT_EQ(oldhost::procs.setvideomode(19, 2, 0), 0);  // 640 x 480 x 8
}

TEST_F(Cif, EveryModeOfSixteenOrThirtyTwoBitsOpensAndTheLibraryRefusesTheOthers) {
    // At 8 MB the wide modes have one page and no depth, so opening them with two pages and depth
    // would fail for want of memory, not because of their format.
    env_.set("DDRAW_VIDEOMEMORY", std::to_string(64 * 1024 * 1024));
    ASSERT_TRUE(start());
    const VEXHAL_ABOUT* about = oldhost::procs.about();
    ASSERT_EQ(about->modecount, 49);
    // Starts at 1 because entry 0 is not a real mode.
    for (int32_t mode = 1; mode < about->modecount; ++mode) {
        const VEXHAL_MODE& m = about->modelist[mode];
        SCOPED_TRACE(std::to_string(m.width) + " x " + std::to_string(m.height) + " x " +
                     std::to_string(m.depth));
        const bool drawn = m.depth == 16 || m.depth == 32;
        // Empties the log, so the calls read below belong to this mode alone.
        library_.calls();
        ASSERT_EQ(open(mode, 2, 1), drawn);
        const std::vector<std::string> calls = library_.calls();
        if (!drawn) {
            // The refusal must come from the library, when it is given the page format, and not
            // from an earlier check in the module.
            EXPECT_TRUE(has(calls, "ContextSetState 15 " + std::to_string(m.format) + " refused"));
            continue;
        }
        VEXHAL_LOCK* lock = oldhost::procs.lockwindow();
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->width, m.width);
        EXPECT_EQ(lock->height, m.height);
        EXPECT_EQ(lock->format, m.format);
        // Unlocked before the next round opens another mode.
        EXPECT_EQ(oldhost::procs.unlockwindow(lock), 1);
    }
}

TEST_F(Cif, OnlyBoardZeroIsSelected) {
    ASSERT_TRUE(load());
    EXPECT_EQ(oldhost::procs.selectdisplay(0), 1);
    EXPECT_EQ(oldhost::procs.selectdisplay(1), 0);
}

}  // namespace
}  // namespace cif_test
