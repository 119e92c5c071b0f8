#include <gtest/gtest.h>

#include <string>

#include "game/shell/datadirs.h"
#include "game/shell/keyvalue.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/sampleinstall.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"

namespace {

constexpr int32_t kUnset = -12345;

int32_t lookup(const char* text, const char* key = "SPPC_WIN") {
    int32_t value = kUnset;
    APP_GetKeyValueInt(APP_ParseKeyValueText(text), key, &value);
    return value;
}

TEST(KeyValueText, LinesOfTheScoreFile) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"SPPC_WIN,25", 25},
        {"SPPC_WIN, 25", 25},  // spaces after the comma are skipped
        {"SPPC_WIN,   25\n", 25},
        {"SPPC_WIN ,25", kUnset},  // the key keeps its space and matches nothing
        {"sppc_win,25", kUnset},   // keys are compared exactly
        {"SPPC_WINNER,25", kUnset},
        {"#SPPC_WIN,25", kUnset},  // a comment to the end of the text
        {"# points\nSPPC_WIN,25\n", 25},
        {"#SPPC_WIN,1\nSPPC_WIN,2", 2},
        {"SPPC_WIN,25\r\n", 25},  // CR-LF lines
        {"X,1\r\nSPPC_WIN,30\r\nY,2\r\n", 30},
        {"SPPC_WIN,7\nSPPC_WIN,9\n", 7},  // the first of two wins
        {"X,1\n   SPPC_WIN,3\n", 3},      // spaces at the start of a line are skipped
        {"SPPC_WIN,\nSPPC_WIN,4\n", 4},   // an empty value completes nothing
        {"SPPC_WIN,\r\nSPPC_WIN,4\r\n", 4},
        {"SPPC_WIN,12abc\n", 12},  // the number ends where the digits do
        {"SPPC_WIN,-8", -8},
        {"SPPC_WIN,#5\nSPPC_WIN,6", 6},
        {"SPPC_WIN\nSPPC_WIN,6", 6},  // a line without a comma is no entry
        {"", kUnset},
        {"\n\n\n", kUnset},
    };
    for (const auto& c : cases) EXPECT_EQ(lookup(c.text), c.value) << c.text;
}

TEST(KeyValueText, EntriesWithoutAKeyAreNeverFound) {
    const KeyValueTable table = APP_ParseKeyValueText("5\nletters\n 7\nK,1\n");
    ASSERT_EQ(table.entries.size(), 3u);  // "letters" starts with a letter: no entry
    EXPECT_FALSE(table.entries[0].hasKey);
    EXPECT_EQ(table.entries[0].value, 5);
    EXPECT_EQ(table.entries[1].value, 7);
    EXPECT_EQ(table.entries[2].key, "K");
    int32_t value = kUnset;
    APP_GetKeyValueInt(table, "", &value);
    EXPECT_EQ(value, kUnset);
    // One entry a line at most, however many commas it holds.
    EXPECT_EQ(APP_ParseKeyValueText("A,B,C,1\nD,2").entries.size(), 2u);
    EXPECT_EQ(lookup("A,B,C,1", "C"), 1);
}

class ScoreValueFile : public ShellInstallTest {
  protected:
    void SetUp() override {
        ShellInstallTest::SetUp();
        ScoreValues = {};
        MEM_startup();
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        install();
        ASSERT_EQ(APP_InitDataDirs(), 1);
    }
    void TearDown() override {
        ScoreValues = {};
        FILESYS_shutdown();
        FILE_closeall();
        ShellInstallTest::TearDown();
    }
};

TEST_F(ScoreValueFile, TheElevenKeysFillTheirValues) {
    ASSERT_TRUE(dir_.write("inst/Data/cvinit.bin", sample_score_text()));
    APP_LoadScoreValues("cvinit.bin");
    const ScoreValueSet& v = ScoreValues;
    EXPECT_EQ(v.win, 25);
    EXPECT_EQ(v.maxHomeRun, 15);
    EXPECT_EQ(v.triplePlay, 40);
    EXPECT_EQ(v.grandSlam, 30);
    EXPECT_EQ(v.homeRun, 10);
    EXPECT_EQ(v.doublePlay, 8);
    EXPECT_EQ(v.triple, 6);
    EXPECT_EQ(v.stolenBase, 4);
    EXPECT_EQ(v.strikeout, 2);
    EXPECT_EQ(v.doubleHit, 3);
    EXPECT_EQ(v.rbi, 1);
    EXPECT_EQ(notfound(), "");
}

TEST_F(ScoreValueFile, KeysThatArePrefixesOfOthersStayApart) {
    ASSERT_TRUE(
        dir_.write("inst/Data/cvinit.bin", "SPPC_TRIPLE_PLAY,40\nSPPC_DOUBLE_PLAY,8\nSPPC_HOME_RUN,10"));
    APP_LoadScoreValues("cvinit.bin");
    EXPECT_EQ(ScoreValues.triplePlay, 40);
    EXPECT_EQ(ScoreValues.triple, 0);
    EXPECT_EQ(ScoreValues.doublePlay, 8);
    EXPECT_EQ(ScoreValues.doubleHit, 0);
    EXPECT_EQ(ScoreValues.homeRun, 10);  // the last line needs no line feed
    EXPECT_EQ(ScoreValues.maxHomeRun, 0);
}

TEST_F(ScoreValueFile, AMissingOrEmptyFileLeavesTheValues) {
    ScoreValues.win = 99;
    APP_LoadScoreValues("cvinit.bin");
    EXPECT_EQ(ScoreValues.win, 99);
    EXPECT_EQ(notfound(), "File not found: " + dir_.file("inst/Data/cvinit.bin") + "\n");
    ASSERT_TRUE(dir_.write("inst/Data/cvinit.bin", ""));
    APP_LoadScoreValues("cvinit.bin");
    EXPECT_EQ(ScoreValues.win, 99);
}

}  // namespace
