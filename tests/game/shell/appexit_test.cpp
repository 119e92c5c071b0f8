/*
 * Checks the options file remopt.bin: its checksum routine on small byte strings, and the saved
 * file byte by byte in a temporary install. The fixture gives the saver a match state buffer, the
 * tests fill that and the global settings, save, and read the file back from disk. The directories
 * must be initialised before a save, since they decide where the file goes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/shell/appexit.h"
#include "game/shell/datadirs.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

// Puts four bytes together lowest first, whatever the machine's own byte order. The caller checks
// the size beforehand; there is no bounds check here.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

// The low half fits an XOR of the shifted bytes, the high half their sum with a zero byte counted
// as 1. For a, b, c the shifts are 2, 1, 0, giving 0x184, 0xC4 and 0x63: XOR 0x123, sum 0x2AB.
// Three zeros give sum 4 + 2 + 1 = 7.
TEST(OptionsChecksum, KnownValues) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t check;
    };
    const Case cases[] = {
        {{'a', 'b', 'c'}, 0x02AB0123},
        {{0, 0, 0}, 0x00070000},
        {{}, 0},
        // Shifts run 7..0 over the last eight bytes and start again before them.
        {{1, 0, 0, 0, 0, 0, 0, 0, 0}, 0x01000001},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFE015555},
    };
    for (const Case& c : cases)
        EXPECT_EQ(APP_OptionsChecksum(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), c.check);
    // A negative length or a null pointer answers 0 without reading.
    const uint8_t one = 5;
    EXPECT_EQ(APP_OptionsChecksum(&one, -1), 0u);
    EXPECT_EQ(APP_OptionsChecksum(nullptr, 3), 0u);
}

class RemOpt : public ShellInstallTest {
  protected:
    void SetUp() override {
        ShellInstallTest::SetUp();
        saved_ = SETTINGS_block;
        // Writing any file creates the Data folder, which has to exist for a save to succeed.
        ASSERT_TRUE(dir_.write("inst/Data/keep", "x"));
        install();
        ASSERT_EQ(APP_InitDataDirs(), 1);
        match_.assign(MATCH_STATE_SIZE, 0);
        APP_SetRemOptMatchState(match_.data());
    }
    void TearDown() override {
        // The saver holds a bare pointer into match_, so it is withdrawn before the buffer goes
        // away.
        APP_SetRemOptMatchState(nullptr);
        SETTINGS_block = saved_;
        ShellInstallTest::TearDown();
    }
    std::vector<uint8_t> file() const { return dir_.read("inst/Data/remopt.bin"); }

    GameSettings saved_;
    std::vector<uint8_t> match_;
};

TEST_F(RemOpt, HoldsEachFieldAtItsOffset) {
    GameSettings& s = SETTINGS_block;
    std::memset(&s, 0, sizeof s);
    s.innings = 4;
    s.difficultyLevel = 2;
    s.errorsOption = 1;
    s.gameOptions[1] = 7;
    s.windOption = 1;
    s.weatherChoice = 2;
    s.timeOfDayChoice = 3;
    s.cameraView[0] = 5;
    s.cameraView[1] = 6;
    s.gameOptions[0] = 9;
    // Each word differs, for instance 0x02000010 for club 2, so a shifted or swapped entry shows
    // up.
    for (int t = 0; t < 41; ++t) s.teamRewards[t] = 0x01000000u * static_cast<uint32_t>(t) + 0x10u;
    s.rewardsEarned = 0xA1B2C3D4;
    s.legendsUnlocked = 0x00000F0F;
    s.bonusStadiums = 3;
    s.extraTeams = 4;
    s.difficultyWord = 0x12345678;
    // This byte is the contest flag; with it set, the value at 0x1846E goes to offset 180 of the
    // file.
    match_[0x18411] = 1;
    match_[0x1846E] = 6;
    const uint8_t pads[8] = {0, 1, 2, 2, 1, 0, 2, 2};
    std::memcpy(match_.data() + MATCH_PAD_SIDES, pads, 8);

    ASSERT_EQ(APP_SaveRemOpt(), 1);
    std::vector<uint8_t> b = file();
    ASSERT_EQ(b.size(), static_cast<size_t>(APP_REMOPT_SIZE));
    // The checksum comes first and covers the block after it, not itself.
    EXPECT_EQ(le32(b, 0), APP_OptionsChecksum(b.data() + 4, APP_REMOPT_BLOCK));
    const std::vector<uint8_t> head(b.begin() + 4, b.begin() + 14);
    EXPECT_EQ(head, (std::vector<uint8_t>{4, 2, 1, 7, 1, 2, 3, 5, 6, 9}));
    for (int t = 0; t < 33; ++t) EXPECT_EQ(le32(b, 16 + 4 * static_cast<size_t>(t)), s.teamRewards[t]) << t;
    EXPECT_EQ(b[180], 6);
    EXPECT_EQ(le32(b, 184), 0xA1B2C3D4u);
    EXPECT_EQ(le32(b, 188), 0x00000F0Fu);
    EXPECT_EQ(b[192], 3);
    EXPECT_EQ(b[193], 4);
    EXPECT_EQ(le32(b, 196), 0x12345678u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 200, b.end()), std::vector<uint8_t>(pads, pads + 8));
    // Gaps between fields must be zero. Offset 148 also shows that the table stops after 33 clubs:
    // a 34th word would put 0x10 there.
    for (size_t at : {14, 15, 148, 179, 181, 183, 194, 195}) EXPECT_EQ(b[at], 0) << at;
}

TEST_F(RemOpt, TheContestByteKeepsItsValueOutsideAContest) {
    match_[0x18411] = 1;
    match_[0x1846E] = 6;
    ASSERT_EQ(APP_SaveRemOpt(), 1);
    // With the flag off, the new value 2 must not replace the saved 6, though the checksum still
    // has to match the file.
    match_[0x18411] = 0;
    match_[0x1846E] = 2;
    ASSERT_EQ(APP_SaveRemOpt(), 1);
    std::vector<uint8_t> b = file();
    ASSERT_EQ(b.size(), static_cast<size_t>(APP_REMOPT_SIZE));
    EXPECT_EQ(b[180], 6);
    EXPECT_EQ(le32(b, 0), APP_OptionsChecksum(b.data() + 4, APP_REMOPT_BLOCK));
}

TEST_F(RemOpt, NoDataFolderWritesNothing) {
    // The install path names a folder that does not exist. Initialising still answers 1, so it is
    // the save that has to report the failure.
    settings({{"Install Dir", dir_.file("gone")}, {"CD Drive", dir_.file("cd")}});
    ASSERT_EQ(APP_InitDataDirs(), 1);
    EXPECT_EQ(APP_SaveRemOpt(), 0);
    EXPECT_FALSE(dir_.exists("gone/Data/remopt.bin"));
}

}  // namespace
