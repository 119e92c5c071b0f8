/*
 * Checks the start-up tests of desktop depth, free disk space and page file size, and the message
 * boxes they raise. The fixture fills the front-end texts with numbered placeholders, so an
 * expected box text shows which slots were used. Boxes are recorded in a list that outlives a
 * single call, and a test clears it before counting afresh. The page file sums need neither texts
 * nor boxes and run without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "game/shell/checks.h"
#include "game/shell/lang.h"
#include "tests/game/shell/shell_fixture.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/file.h"

namespace {

class Checks : public ShellInstallTest {
  protected:
    void SetUp() override {
        ShellInstallTest::SetUp();
        for (int i = 0; i < 8; ++i) std::snprintf(LANG_FrontEndTexts[i], LANG_TEXTSIZE, "text%d", i);
    }
};

TEST_F(Checks, DesktopDepths) {
    struct Case {
        int32_t depth;
        int answer;
        int result;
        const char* message;  // null: no box
        MsgButtons buttons;
    };
    auto warning = [](int depth) {
        return "\nCorvane 2001 has detected that you have a " + std::to_string(depth) +
               " bit desktop.\nIt is recommended that you change your desktop to 16 bit\nbefore running the "
               "game.  "
               "Click on OK to start the game.";
    };
    // Named strings, because the table keeps only their c_str() pointers and a temporary would
    // leave those dangling.
    const std::string warning24 = warning(24), warning32 = warning(32);
    // The preset answer decides only at 24 and 32 bits. At 16, 15 and 8 a preset Cancel still
    // gives 1, as no box asks, and at 4 an OK still gives 0.
    const Case cases[] = {
        {24, MSG_CANCEL, 0, warning24.c_str(), MsgButtons::OkCancel},
        {24, MSG_OK, 1, warning24.c_str(), MsgButtons::OkCancel},
        {32, MSG_CANCEL, 0, warning32.c_str(), MsgButtons::OkCancel},
        {16, MSG_CANCEL, 1, nullptr, MsgButtons::Ok},
        {15, MSG_CANCEL, 1, nullptr, MsgButtons::Ok},
        {8, MSG_CANCEL, 1, nullptr, MsgButtons::Ok},
        {4, MSG_OK, 0, "\ntext6\ntext7", MsgButtons::Ok},
    };
    for (const Case& c : cases) {
        boxes().clear();
        answer() = c.answer;
        EXPECT_EQ(APP_CheckDepth(c.depth), c.result) << c.depth;
        ASSERT_EQ(boxes().size(), c.message ? 1u : 0u) << c.depth;
        if (!c.message) continue;
        EXPECT_EQ(boxes()[0].text, c.message);
        EXPECT_EQ(boxes()[0].title, "Corvane 2001");
        EXPECT_EQ(boxes()[0].buttons, c.buttons);
    }
    // The window layer presents through a 16-bit surface: no box on any desktop.
    boxes().clear();
    EXPECT_EQ(APP_CheckDesktopDepth(), 1);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Checks, FreeSpaceIsCountedInSixtyFourBits) {
    EXPECT_EQ(APP_CheckFreeSpace(1, 0), 1);
    EXPECT_TRUE(boxes().empty());
    const uint64_t free = FILE_diskfree64(".");
    ASSERT_GT(free, 0u);
    // Half and a whole tebibyte extra leave room for other programs changing the free space after
    // it was read.
    EXPECT_EQ(APP_CheckFreeSpace(free / 2, 0), 1);
    EXPECT_EQ(APP_CheckFreeSpace(free + (uint64_t{1} << 40), 0), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "\ntext0\ntext1");
    // A drive that is not set has no free space.
    boxes().clear();
    EXPECT_EQ(APP_CheckFreeSpace(1, 20), 0);
    EXPECT_EQ(boxes().size(), 1u);
    // Skips only the last check; those above have already run. A free count cut to 32 bits stays
    // below 4 GiB and could not meet a request of 4 GiB plus one byte.
    if (free <= (uint64_t{4} << 30)) GTEST_SKIP() << "needs more than 4 GB free to check the wide count";
    EXPECT_EQ(APP_CheckFreeSpace((uint64_t{4} << 30) + 1, 0), 1);
}

TEST_F(Checks, Messages) {
    APP_NotInstalledMessage();
    APP_LowMemoryMessage();
    APP_LowPageFileMessage();
    ASSERT_EQ(boxes().size(), 3u);
    EXPECT_EQ(
        boxes()[0].text,
        "Corvane 2001 has not been properly installed.\nPlease read the installation instructions that came "
        "with the game.");
    EXPECT_EQ(boxes()[1].text, "\ntext3\ntext4\n");
    EXPECT_EQ(boxes()[2].text, "\ntext2\ntext4\n");
    for (const RecordedBox& b : boxes()) EXPECT_EQ(b.title, "Corvane 2001");
}

TEST(PageFile, MemoryPlusSwapSaturated) {
    struct Case {
        uint64_t physical, swap;
        uint32_t size;
    };
    // 3 GiB plus 2 GiB would wrap to 1 GiB in 32 bits, and the last pair wraps to 0 even in 64, so
    // clamping the finished sum is not enough.
    const Case cases[] = {
        {64u << 20, 0, 64u << 20},
        {16u << 20, 16u << 20, 32u << 20},
        {uint64_t{3} << 30, uint64_t{2} << 30, 0xFFFFFFFFu},
        {~uint64_t{0}, 1, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) EXPECT_EQ(APP_PageFileOf(c.physical, c.swap), c.size);
    // A machine without swap still counts its memory.
    EXPECT_GE(uint64_t{APP_PageFileSize()}, std::min<uint64_t>(SYS_totalphys(), 0xFFFFFFFFu));
}

}  // namespace
