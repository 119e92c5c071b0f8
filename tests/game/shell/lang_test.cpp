/*
 * Checks how the game picks its language and fills its text tables, from the settings entry and a
 * small language file through to the strings read out of a table. The install-based tests build a
 * temporary install, point the settings at it and then call the detection or loading routines,
 * which keep the current language and the tables as state between calls. The remaining tests need
 * no install: they hand the copy routine bank images built in memory, some damaged on purpose, and
 * compare team numbers with the text ids expected for them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/shell/datadirs.h"
#include "game/shell/lang.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/textbankwriter.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"

namespace {

// Gives the four bytes with the lowest first, the layout of the language file and of a bank's
// offsets: u32(7) is 7, 0, 0, 0.
std::vector<uint8_t> u32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

class Lang : public ShellInstallTest {
  protected:
    void SetUp() override {
        ShellInstallTest::SetUp();
        MEM_startup();
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
    }
    // Undoes SetUp in reverse, with the base class last, so the file layers are closed before the
    // message box handler and drives are reset.
    void TearDown() override {
        FILESYS_shutdown();
        FILE_closeall();
        ShellInstallTest::TearDown();
    }
    // An install whose settings hold the given language value ("" for none).
    void installWith(const std::string& language) {
        // An empty language leaves the entry out entirely, which is a different case from an entry
        // with an unknown word. The settings must be written before APP_InitDataDirs runs. A
        // failed assertion in here ends this helper but not the test that called it.
        SettingsEntries entries{{"Install Dir", dir_.file("inst")}, {"CD Drive", dir_.file("cd")}};
        if (!language.empty()) entries.push_back({"Language", language});
        settings(entries);
        ASSERT_EQ(APP_InitDataDirs(), 1);
    }
    void bank(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(dir_.write("inst/Data/" + name, bytes));
    }
};

TEST_F(Lang, LanguageComesFromTheFileElseTheSettings) {
    struct Case {
        const char* setting;         // "" for none
        std::vector<uint8_t> zlang;  // empty for no file
        int32_t language;
        std::vector<uint8_t> zlangAfter;  // empty for no file
    };
    // The setting is compared exactly, so "Spanish" falls back to English, and that choice is
    // written as 0. With no setting at all the result is English too, but no file appears. A file
    // that exists wins over the setting and is left as found, even when its number is unknown, as
    // with 7.
    const Case cases[] = {
        {"spanish", {}, LANG_SPANISH, u32(1)},     {"Spanish", {}, LANG_ENGLISH, u32(0)},
        {"english", {}, LANG_ENGLISH, u32(0)},     {"", {}, LANG_ENGLISH, {}},
        {"english", u32(1), LANG_SPANISH, u32(1)}, {"spanish", u32(7), LANG_ENGLISH, u32(7)},
        {"spanish", {1, 0}, LANG_ENGLISH, {1, 0}},  // short file: English, the settings are not asked
    };
    for (const Case& c : cases) {
        // Detection may write this file, so a row that left one behind would decide the next row's
        // language.
        std::remove(dir_.file("inst/Data/zlang.dat").c_str());
        // Puts something in the data folder, so that the folder exists in rows that start without
        // a language file and detection has a place to write one.
        ASSERT_TRUE(dir_.write("inst/Data/keep", "x"));
        if (!c.zlang.empty()) {
            ASSERT_TRUE(dir_.write("inst/Data/zlang.dat", c.zlang));
        }
        installWith(c.setting);
        EXPECT_EQ(LANG_DetectLanguage(), c.language) << c.setting;
        EXPECT_EQ(LANG_GetLanguage(), c.language);
        EXPECT_EQ(dir_.read("inst/Data/zlang.dat"), c.zlangAfter) << c.setting;
    }
}

// The first detection stores Spanish in the file, so changing the setting to English afterwards
// has no effect.
TEST_F(Lang, TheWrittenFileDecidesLaterRuns) {
    ASSERT_TRUE(dir_.write("inst/Data/keep", "x"));
    installWith("spanish");
    EXPECT_EQ(LANG_DetectLanguage(), LANG_SPANISH);
    installWith("english");
    EXPECT_EQ(LANG_DetectLanguage(), LANG_SPANISH);
    // The first look for the file noted it as missing; the second found it.
    const std::string line = "File not found: " + dir_.file("inst/Data/zlang.dat") + "\n";
    EXPECT_EQ(notfound(), line);
}

TEST_F(Lang, BanksFillTheirTablesInPlace) {
    bank("zfetext.eng", textbank_bytes({"Disk space", "is low"}));
    bank("zfetext.spa", textbank_bytes({"Espacio", "bajo", "tres"}));
    installWith("");
    // Keeps the address of entry 0 to show that a later load overwrites the same buffer, so
    // pointers into the table stay usable across a language change.
    char* first = LANG_FrontEndTexts[0];
    LANG_LoadFrontEndTexts(LANG_ENGLISH);
    EXPECT_STREQ(LANG_FrontEndTexts[0], "Disk space");
    EXPECT_STREQ(LANG_FrontEndTexts[1], "is low");
    // Entries past the bank's last text are set to "E", up to the end of the table. The English
    // bank has two texts, so this begins at entry 2, which the three-text Spanish bank then fills.
    EXPECT_STREQ(LANG_FrontEndTexts[2], "E");
    EXPECT_STREQ(LANG_FrontEndTexts[LANG_FRONTEND_TEXTS - 1], "E");
    EXPECT_EQ(LANG_GetLanguage(), LANG_ENGLISH);
    LANG_LoadFrontEndTexts(LANG_SPANISH);
    EXPECT_EQ(LANG_FrontEndTexts[0], first);
    EXPECT_STREQ(first, "Espacio");
    EXPECT_STREQ(LANG_FrontEndTexts[2], "tres");
    EXPECT_EQ(LANG_GetLanguage(), LANG_SPANISH);
    // Unknown languages and missing banks leave the table as it was.
    LANG_LoadFrontEndTexts(2);
    EXPECT_EQ(LANG_GetLanguage(), LANG_SPANISH);
    // No help bank was written, so this load finds nothing, and neither does the next one with its
    // absent name.
    LANG_LoadHelpTexts(LANG_ENGLISH);
    LANG_LoadTextBank("absent.eng", LANG_FrontEndTexts, LANG_FRONTEND_TEXTS);
    EXPECT_STREQ(first, "Espacio");
    // The in-game and help loads leave the current language alone.
    bank("zigtext.eng", textbank_bytes({"Strike"}));
    LANG_LoadGameTexts(LANG_ENGLISH);
    EXPECT_STREQ(LANG_GameTexts[0], "Strike");
    EXPECT_STREQ(LANG_GameTexts[1], "E");
    EXPECT_EQ(LANG_GetLanguage(), LANG_SPANISH);
}

// Bank images as the loader may meet them; each row lists what entries 0..3 read.
TEST(TextBank, CopiesWithinTheImage) {
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        int32_t count;
        const char* texts[4];
    };
    // A bank opens with 4-byte offsets, and the first offset divided by 4 gives the number of
    // entries. Two texts make the first offset 8, hence a count of 2, and the image is 8 + 4 + 4 =
    // 16 bytes long.
    std::vector<uint8_t> twoTexts = textbank_bytes({"one", "two"});
    std::vector<uint8_t> outside = textbank_bytes({"one", "two", "three"});
    outside[4] = 0xFF;  // the second offset points far past the end
    // With the top byte changed the first offset is 0x7F000008, but 16 bytes hold four words, so
    // the count is 4. Entry 1 still has its good offset 12 and reads "two"; entries 2 and 3 take
    // the letters of the texts as offsets, which fall outside the image and give "E".
    std::vector<uint8_t> hugeCount = textbank_bytes({"one", "two"});
    hugeCount[3] = 0x7F;  // the first offset claims half a billion entries; the file holds four words
    std::vector<uint8_t> noNul = textbank_bytes({"one", "last"});
    noNul.pop_back();
    std::vector<uint8_t> atEnd = u32(4);  // one entry whose text would start at the end of the file
    const Case cases[] = {
        {"first offset 8", twoTexts, 2, {"one", "two", "E", "E"}},
        {"offset outside", outside, 3, {"one", "E", "three", "E"}},
        {"count past the file", hugeCount, 4, {"E", "two", "E", "E"}},
        {"last text without NUL", noNul, 2, {"one", "last", "E", "E"}},
        {"empty image", {}, 0, {"E", "E", "E", "E"}},
        {"short image", {8, 0}, 0, {"E", "E", "E", "E"}},
        {"text at the end", atEnd, 1, {"E", "E", "E", "E"}},
    };
    for (const Case& c : cases) {
        // Starting from "old" shows that entries without a valid text are really overwritten with
        // "E", even for an empty image, and not just skipped.
        LANG_Text table[4];
        for (auto& t : table) std::strcpy(t, "old");
        // An exact-size copy, so that a read past the image is caught.
        std::vector<uint8_t> image(c.image);
        EXPECT_EQ(LANG_CopyTexts(image.data(), image.size(), table, 4, c.what), c.count) << c.what;
        for (int i = 0; i < 4; ++i) EXPECT_STREQ(table[i], c.texts[i]) << c.what << " entry " << i;
    }
}

// The 300 characters are cut to LANG_TEXTSIZE - 1, leaving room for the NUL. The neighbouring
// entry must still read "after", which shows the long text did not run over into it.
TEST(TextBank, ALongTextIsCutToItsBuffer) {
    const std::string longText(300, 'x');
    std::vector<uint8_t> image = textbank_bytes({longText, "after"});
    LANG_Text table[2];
    LANG_CopyTexts(image.data(), image.size(), table, 2, "test");
    EXPECT_EQ(std::string(table[0]), std::string(LANG_TEXTSIZE - 1, 'x'));
    EXPECT_STREQ(table[1], "after");
}

TEST(TextBank, TeamIdFamilies) {
    using Family = int32_t (*)(int32_t);
    struct Case {
        Family family;
        int32_t team;
        int32_t id;
    };
    // The rows sit at the edges of the ranges. LANG_TeamTextId8 adds 8 up to team 31 (31 gives 39)
    // and also for -1 (gives 7), adds 3 for 37 to 39 (37 gives 40), has separate ids for 32 and
    // 36, and returns 0 for 40.
    const Case cases[] = {
        {LANG_TeamTextId8, 0, 8},          {LANG_TeamTextId8, 31, 39},
        {LANG_TeamTextId8, 37, 40},        {LANG_TeamTextId8, 39, 42},
        {LANG_TeamTextId8, 32, 1160},      {LANG_TeamTextId8, 36, 1362},
        {LANG_TeamTextId8, 40, 0},         {LANG_TeamTextId8, -1, 7},
        {LANG_TeamTextId103, 35, 1167},    {LANG_TeamTextId103, 36, 1363},
        {LANG_TeamCityTextId, 36, 296},    {LANG_TeamCityTextId, 37, 443},
        {LANG_TeamNameTextId, 36, 169},    {LANG_TeamNameTextId, 5, 143},
        {LANG_TeamTextId948, 36, 0},       {LANG_TeamTextId948, 38, 981},
        {LANG_TeamGameTextId190, 36, 414}, {LANG_TeamGameTextId190, 33, 404},
        {LANG_TeamGameTextId155, 39, 189}, {LANG_TeamGameTextId155, 36, 413},
        {LANG_TeamGameTextId155, 100, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.family(c.team), c.id) << "team " << c.team;
}

}  // namespace
