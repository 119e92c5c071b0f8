/*
 * Checks how the sound options and the video options are packed into bytes, read back and kept in
 * two files in the data folder. Some tests call the converters on buffers, while others save and
 * load real files through the shared settings block and video mode list. Both readers judge the
 * whole input before storing it, so damaged input leaves the settings and the chosen mode as they
 * were. The fixture restores both globals after each test.
 */
#include "game/frontend/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/league/settings.h"
#include "game/shell/datadirs.h"
#include "game/shell/vmode.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

// Writes each word with its low byte first, whatever the byte order of the machine: 4369 is 0x1111
// and becomes 11 11 00 00. The tests use it both for expected file contents and for hand-made
// input.
std::vector<uint8_t> words(std::initializer_list<uint32_t> list) {
    std::vector<uint8_t> out;
    for (uint32_t w : list)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return out;
}

// The first four fields, index, width, height and depth, are the ones by which a stored mode is
// found again in the list.
VideoModeEntry mode(uint32_t index, uint32_t w, uint32_t h, uint32_t triple = 1) {
    return {index, w, h, 16, 0, 1, 2, 3, triple};
}

// Sets up an installed data folder and a list of three modes with entry 1, 640x480, chosen. The
// tests rely on these indices and sizes when they build their own words.
class OptionFiles : public ShellInstallTest {
  protected:
    void SetUp() override {
        ShellInstallTest::SetUp();
        // Saved before the tests load or store anything, since both loading and the converters'
        // mode lookup write to these globals.
        saved = SETTINGS_block;
        savedList = VMODE_List;
        ASSERT_TRUE(dir_.write("inst/Data/keep.txt", std::vector<uint8_t>{1}));
        install();
        ASSERT_EQ(APP_InitDataDirs(), 1);
        VMODE_List = {};
        VMODE_List.entries[0] = mode(1, 512, 384);
        VMODE_List.entries[1] = mode(2, 640, 480);
        VMODE_List.entries[2] = mode(3, 800, 600, 0);
        VMODE_List.count = 3;
        VMODE_List.chosen = 1;
        VMODE_List.chosenEntry = VMODE_List.entries[1];
    }
    void TearDown() override {
        SETTINGS_block = saved;
        VMODE_List = savedList;
        ShellInstallTest::TearDown();
    }
    // Reads the raw bytes back, so a test can check the stored form without going through the
    // loader.
    std::vector<uint8_t> file(const char* name) { return dir_.read(std::string("inst/Data/") + name); }
    GameSettings saved{};
    VideoModeList savedList{};
};

TEST_F(OptionFiles, OptionsKeepEffectsBeforeCrowdAndRoundTrip) {
    GameSettings s{};
    s.musicVolume = 4369;
    s.crowdVolume = 2 * 4369;
    s.effectsVolume = 3 * 4369;
    s.announcerVolume = 65535;
    s.hardwareEffects = 1;
    uint8_t bytes[MENU_OPTIONS_BYTES];
    MENU_OptionsToBytes(s, bytes);
    // The stored order is music, effects, crowd, announcer, playback. A swap of effects and crowd
    // would still survive a round trip, so the bytes are compared with fixed words as well.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 20), words({4369, 3 * 4369, 2 * 4369, 65535, 1}));

    // Only the crowd volume moves: bytes 8..11 change and nothing else.
    GameSettings louder = s;
    // The crowd volume goes from 8738 to 65535, and as the third word it takes up bytes 8 to 11.
    louder.crowdVolume = 15 * 4369;
    uint8_t after[MENU_OPTIONS_BYTES];
    MENU_OptionsToBytes(louder, after);
    for (int i = 0; i < 20; ++i) {
        if (i < 8 || i >= 12) {
            EXPECT_EQ(bytes[i], after[i]) << "byte " << i;
        }
    }
    EXPECT_NE(std::memcmp(bytes + 8, after + 8, 4), 0);

    GameSettings back{};
    // Reads the changed bytes into an empty block, so the crowd value that comes back must be
    // 65535 and not the first one.
    ASSERT_EQ(MENU_OptionsFromBytes(after, 20, &back), 1);
    EXPECT_EQ(back.musicVolume, louder.musicVolume);
    EXPECT_EQ(back.crowdVolume, louder.crowdVolume);
    EXPECT_EQ(back.effectsVolume, louder.effectsVolume);
    EXPECT_EQ(back.announcerVolume, louder.announcerVolume);
    EXPECT_EQ(back.hardwareEffects, 1);
}

// Covers a wrong length in both directions, volumes over 65535 and a playback word that is neither
// 0 nor 1. 65536 is the first value past the range, and 0x80000000 would turn negative if it were
// compared as a signed number.
TEST_F(OptionFiles, DamagedOptionsAreIgnored) {
    const std::vector<uint8_t> good = words({1, 2, 3, 4, 0});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    const Case cases[] = {
        {"19 bytes", shorter},
        {"21 bytes", longer},
        {"music above range", words({65536, 2, 3, 4, 0})},
        {"announcer above range", words({1, 2, 3, 0x80000000u, 0})},
        {"playback 2", words({1, 2, 3, 4, 2})},
    };
    for (const Case& c : cases) {
        GameSettings s{};
        // No case holds 777, so finding it afterwards shows that the reader wrote nothing, not
        // even the fields that come before the bad one.
        s.musicVolume = 777;
        EXPECT_EQ(MENU_OptionsFromBytes(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), &s), 0)
            << c.what;
        EXPECT_EQ(s.musicVolume, 777) << c.what;
        // Through the file as well.
        ASSERT_TRUE(dir_.write("inst/Data/options.bin", c.bytes));
        SETTINGS_block.musicVolume = 777;
        MENU_LoadOptions();
        EXPECT_EQ(SETTINGS_block.musicVolume, 777) << c.what;
    }
    ASSERT_TRUE(dir_.write("inst/Data/options.bin", good));
    // The undamaged words load through the same path, which shows that the cases above were
    // refused for their damage and not for some other reason.
    MENU_LoadOptions();
    EXPECT_EQ(SETTINGS_block.musicVolume, 1);
    EXPECT_EQ(SETTINGS_block.effectsVolume, 2);
    EXPECT_EQ(SETTINGS_block.crowdVolume, 3);
}

TEST_F(OptionFiles, BothFilesRoundTripThroughTheDataFolder) {
    SETTINGS_block.musicVolume = 5 * 4369;
    SETTINGS_block.effectsVolume = 6 * 4369;
    SETTINGS_block.crowdVolume = 7 * 4369;
    SETTINGS_block.announcerVolume = 8 * 4369;
    SETTINGS_block.hardwareEffects = 1;
    SETTINGS_block.softwareDetail = 3;
    SETTINGS_block.hardwareDetail = 1;
    SETTINGS_block.tripleBuffer = 1;
    SETTINGS_block.levelOfDetail = 2;
    SETTINGS_block.shadows = 1;
    VMODE_List.chosen = 2;
    VMODE_List.chosenEntry = VMODE_List.entries[2];
    ASSERT_EQ(MENU_SaveOptions(), 1);
    ASSERT_EQ(MENU_SaveVideoOptions(), 1);
    EXPECT_EQ(file("options.bin").size(), 20u);
    const std::vector<uint8_t> vmode = file("vmode.bin");
    ASSERT_EQ(vmode.size(), 56u);
    // The file holds nine words for the mode, 36 bytes, and then five detail words, 20 bytes, 56
    // in all. The five are software detail, hardware detail, triple buffering, level of detail and
    // shadows.
    EXPECT_EQ(std::vector<uint8_t>(vmode.begin() + 36, vmode.end()), words({3, 1, 1, 2, 1}));

    const GameSettings written = SETTINGS_block;
    // Clears the settings and chooses another mode, so the values checked below can come only from
    // the files. The one load call reads both of them.
    SETTINGS_block = GameSettings{};
    VMODE_List.chosen = 0;
    VMODE_List.chosenEntry = VMODE_List.entries[0];
    MENU_LoadOptions();
    EXPECT_EQ(SETTINGS_block.musicVolume, written.musicVolume);
    EXPECT_EQ(SETTINGS_block.effectsVolume, written.effectsVolume);
    EXPECT_EQ(SETTINGS_block.crowdVolume, written.crowdVolume);
    EXPECT_EQ(SETTINGS_block.announcerVolume, written.announcerVolume);
    EXPECT_EQ(SETTINGS_block.hardwareEffects, 1);
    EXPECT_EQ(SETTINGS_block.softwareDetail, 3);
    EXPECT_EQ(SETTINGS_block.hardwareDetail, 1);
    EXPECT_EQ(SETTINGS_block.tripleBuffer, 1);
    EXPECT_EQ(SETTINGS_block.levelOfDetail, 2);
    EXPECT_EQ(SETTINGS_block.shadows, 1);
    EXPECT_EQ(VMODE_List.chosen, 2);
    EXPECT_EQ(VMODE_List.chosenEntry.width, 800u);

    // A read-only file is made writable and written again.
    ASSERT_EQ(chmod(dir_.file("inst/Data/options.bin").c_str(), 0444), 0);
    // A different volume makes the new contents differ from the old file, so a save that left the
    // old file in place would be noticed.
    SETTINGS_block.musicVolume = 0;
    EXPECT_EQ(MENU_SaveOptions(), 1);
    EXPECT_EQ(file("options.bin"), words({0, 6 * 4369, 7 * 4369, 8 * 4369, 1}));
}

// An unknown mode and a bad detail word are treated differently. The first is accepted with 1,
// falls back to 640x480 and still delivers its detail words. The second makes the whole input fail
// with 0.
TEST_F(OptionFiles, VModeOfAnUnknownModeChoosesTheDefaultAndBadDetailIsIgnored) {
    const std::vector<uint8_t> unknown = words({9, 1024, 768, 16, 0, 1, 2, 3, 1, 1, 1, 0, 1, 0});
    GameSettings s{};
    ASSERT_EQ(MENU_VModeFromBytes(unknown.data(), 56, &s), 1);
    EXPECT_EQ(VMODE_List.chosen, 1);
    EXPECT_EQ(VMODE_List.chosenEntry.width, 640u);
    EXPECT_EQ(VMODE_List.chosenEntry.height, 480u);
    EXPECT_EQ(s.softwareDetail, 1);

    // The same mode index, width and height but another depth is another mode.
    const std::vector<uint8_t> depth = words({3, 800, 600, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(MENU_VModeFromBytes(depth.data(), 56, &s), 1);
    EXPECT_EQ(VMODE_List.chosen, 1);
    const std::vector<uint8_t> known = words({3, 800, 600, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Words 5 to 7 are 0 here but 1, 2 and 3 in the list entry, and the mode is still found, so
    // they take no part in the match. This also moves the choice to 2, which the loop below
    // depends on.
    ASSERT_EQ(MENU_VModeFromBytes(known.data(), 56, &s), 1);
    EXPECT_EQ(VMODE_List.chosen, 2);

    // Detail words outside their ranges: software 4, hardware 3, triple 2, level 3, shadows 2.
    for (int field = 0; field < 5; ++field) {
        // One bad value per detail word. The software value 4 and the level value 3 are each one
        // more than values the round trip test stores and loads.
        static constexpr uint32_t kBad[5] = {4, 3, 2, 3, 2};
        // This mode is in the list as entry 1, while entry 2 is chosen at this point. If the mode
        // were applied before the detail words were checked, the choice would move to 1.
        std::vector<uint32_t> w = {2, 640, 480, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // The detail words follow the nine mode words, so field 0 is word 9 and field 4 is word
        // 13.
        w[9 + field] = kBad[field];
        std::vector<uint8_t> bytes;
        for (uint32_t v : w) {
            const std::vector<uint8_t> one = words({v});
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        GameSettings t{};
        t.softwareDetail = 2;
        EXPECT_EQ(MENU_VModeFromBytes(bytes.data(), 56, &t), 0) << field;
        EXPECT_EQ(t.softwareDetail, 2) << field;
        EXPECT_EQ(VMODE_List.chosen, 2) << "the choice stays";
    }
    std::vector<uint8_t> shorter = known;
    shorter.pop_back();
    EXPECT_EQ(MENU_VModeFromBytes(shorter.data(), 55, &s), 0);
}

}  // namespace
