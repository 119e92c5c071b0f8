/*
 * Checks the front end's helpers for number text, name comparison, photo and archive file names,
 * team stepping and name fitting by comparing results with fixed expectations. The plain helpers
 * run straight from case tables. The team tests share a zeroed match buffer bound to the league
 * code, because unlocks are recorded in the settings block and in the match as well. The name
 * tests load a generated font first, since fitting depends on measured widths. Both fixtures
 * change process-wide state, so their set-up and tear-down must stay paired.
 */
#include "game/frontend/feutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/fetext.h"
#include "game/league/matchside.h"
#include "game/league/reward.h"
#include "game/league/settings.h"
#include "game/netplay/online.h"
#include "tests/support/bigwriter.h"
#include "tests/support/fontwriter.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/textpc.h"

namespace {

using Format = void (*)(char*, int32_t);

// Whether a leading zero is printed depends on the format and the value: 300 thousandths give
// ".300" and 0 gives ".000", but 0 tenths give "0.0", and 10 hundredths give "0.10" while 7 give
// ".07".
TEST(FeFormat, NumbersOfStatistics) {
    struct Case {
        Format format;
        int32_t value;
        const char* text;
    } cases[] = {
        {FE_FormatThousandths, 300, ".300"}, {FE_FormatThousandths, 1000, "1.000"},
        {FE_FormatThousandths, 0, ".000"},   {FE_FormatThousandths, 1234, "1.234"},
        {FE_FormatTenths, 0, "0.0"},         {FE_FormatTenths, 5, ".5"},
        {FE_FormatTenths, 10, "1.0"},        {FE_FormatTenths, 123, "12.3"},
        {FE_FormatHundredths, 10, "0.10"},   {FE_FormatHundredths, 7, ".07"},
        {FE_FormatHundredths, 0, "0.00"},    {FE_FormatHundredths, 345, "3.45"},
        {FE_FormatInt, -12, "-12"},
    };
    for (const Case& c : cases) {
        char out[16];
        c.format(out, c.value);
        EXPECT_STREQ(out, c.text) << c.value;
    }
}

TEST(FeFormat, SafeDivideAndNameCompare) {
    EXPECT_EQ(FE_SafeDivide(7, 0), 0);
    EXPECT_EQ(FE_SafeDivide(-7, 2), -3);
    // INT32_MIN / -1 does not fit in 32 bits and is undefined in C++, so the helper must answer it
    // without a plain division; the dividend comes back.
    EXPECT_EQ(FE_SafeDivide(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(FE_CompareNames("TB", "TB"), 0);
    EXPECT_NE(FE_CompareNames("TB", "TX"), 0);
    EXPECT_NE(FE_CompareNames("TB", "TBX"), 0);
    EXPECT_NE(FE_CompareNames("", "T"), 0);
}

// Keys are padded to three digits, and from 825 on a further zero goes in front: 824 gives "824A",
// 825 gives "0825A". Kind 0 ends in .fsh and kind 1 in .psh.
TEST(FePhoto, FileNamesByKey) {
    struct Case {
        int32_t key, kind;
        const char* name;
    } cases[] = {
        {7, 0, "007A.fsh"},   {0, 0, "000A.fsh"},   {10, 0, "010A.fsh"},   {99, 1, "099A.psh"},
        {512, 0, "512A.fsh"}, {824, 0, "824A.fsh"}, {825, 0, "0825A.fsh"}, {849, 1, "0849A.psh"},
    };
    for (const Case& c : cases) {
        char out[16];
        FE_PhotoFileName(out, c.key, c.kind);
        EXPECT_STREQ(out, c.name) << c.key;
    }
}

// A .psh request finds the .fsh entry and a .pfn request the .ffn entry. Reading a byte of the
// entry shows that the pointer leads to its contents; a missing name or a null archive gives null.
TEST(FeArchive, ShapeNamesMapToTheirArchiveForm) {
    std::vector<uint8_t> bytes = big_build({{"title.fsh", {1, 2, 3}}, {"small.ffn", {4, 5}}});
    auto* fsh = static_cast<const uint8_t*>(FE_ShapeFileName(bytes.data(), "title.psh"));
    ASSERT_NE(fsh, nullptr);
    EXPECT_EQ(fsh[2], 3);
    auto* ffn = static_cast<const uint8_t*>(FE_ShapeFileName(bytes.data(), "small.pfn"));
    ASSERT_NE(ffn, nullptr);
    EXPECT_EQ(ffn[0], 4);
    EXPECT_EQ(FE_ShapeFileName(bytes.data(), "missing.psh"), nullptr);
    EXPECT_EQ(FE_ShapeFileName(nullptr, "title.fsh"), nullptr);
}

// The numbers do not split at one point: 30 belongs to league 0 although 29 and 31 belong to
// league 1.
TEST(FeTeams, LeagueOfATeam) {
    for (int32_t t : {0, 13, 30}) EXPECT_EQ(FE_TeamLeague(t), 0) << t;
    for (int32_t t : {14, 29, 31, 35}) EXPECT_EQ(FE_TeamLeague(t), 1) << t;
}

class FeStepTeam : public ::testing::Test {
  protected:
    std::vector<uint8_t> match = std::vector<uint8_t>(MATCH_STATE_SIZE);
    void SetUp() override {
        SETTINGS_block.extraTeams = 0;
        LEAGUE_BindMatchState(match.data());
    }
    void TearDown() override {
        SETTINGS_block.extraTeams = 0;
        ONLINE_Reset();
        ONLINE_SetResultPort("0");
        // Unbinds before the vector is destroyed, so the league code keeps no pointer into freed
        // memory.
        LEAGUE_BindMatchState(nullptr);
    }
};

// Direction 0 steps up and 1 steps down. From 0 downwards the search wraps to 35 and passes the
// locked 35 to 32, ending at 31; once 33 is unlocked it stops there.
TEST_F(FeStepTeam, SkipsLockedTeamsAndWraps) {
    EXPECT_EQ(FE_StepTeam(29, 0, 29), 0);
    EXPECT_EQ(FE_StepTeam(3, 0, 29), 4);
    EXPECT_EQ(FE_StepTeam(0, 1, 35), 31);
    EXPECT_EQ(FE_StepTeam(31, 0, 35), 0);
    REWARD_UnlockTeam(33);
    EXPECT_EQ(FE_StepTeam(0, 1, 35), 33);
    EXPECT_EQ(FE_StepTeam(31, 0, 35), 33);
}

TEST_F(FeStepTeam, UnlocksAreRefusedInNetworkMatchesAndHiddenInLobbyMatches) {
    match[MATCH_NETWORK_GAME] = 1;
    REWARD_UnlockTeam(33);
    REWARD_UnlockLegend(2);
    REWARD_Earn(4);
    // The flag is cleared before the checks, so a false answer shows that the unlock was never
    // stored, not that it is merely hidden during a network game.
    match[MATCH_NETWORK_GAME] = 0;
    EXPECT_FALSE(REWARD_IsTeamAvailable(33));
    EXPECT_FALSE(REWARD_IsLegendUnlocked(2));
    EXPECT_FALSE(REWARD_IsEarned(4));

    REWARD_UnlockTeam(33);
    ONLINE_SetRole(1);
    ONLINE_SetResultPort("7000");
    EXPECT_FALSE(REWARD_IsTeamAvailable(5));
    EXPECT_EQ(FE_StepTeam(33, 0, 35), 0);  // nothing above 31 may be chosen: past the end gives 0
}

TEST_F(FeStepTeam, UnlockSetsKeepTheMatchsOwnCopy) {
    SETTINGS_block.legendsUnlocked = 0;
    SETTINGS_block.rewardsEarned = 0;
    SETTINGS_block.bonusStadiums = 0;
    for (int32_t n : {0, 3, 20}) REWARD_UnlockLegend(n);
    REWARD_UnlockLegend(21);  // beyond the set
    // Bits 0, 3 and 20 make 0x1 + 0x8 + 0x100000; number 21 leaves no bit.
    EXPECT_EQ(SETTINGS_block.legendsUnlocked, 0x100009u);
    EXPECT_EQ(REWARD_CountUnlockedLegends(), 2);  // legend 3 never counts
    REWARD_LockLegend(20);
    EXPECT_FALSE(REWARD_IsLegendUnlocked(20));
    // Locking takes the legend out of the current set, while the match's record still remembers
    // it.
    EXPECT_TRUE(REWARD_WasLegendEverUnlocked(20));
    REWARD_Earn(29);
    EXPECT_TRUE(REWARD_IsEarned(29));
    EXPECT_TRUE(REWARD_WasEverEarned(29));
    EXPECT_EQ(LEAGUE_MatchRead(0x1831C, 4), 1u << 29);
    REWARD_UnlockBonusStadium(1);
    EXPECT_TRUE(REWARD_IsBonusStadiumUnlocked(1));
    EXPECT_EQ(match[0x18324], 2);
    REWARD_LockBonusStadium(1);
    EXPECT_FALSE(REWARD_IsBonusStadiumUnlocked(1));
    EXPECT_TRUE(REWARD_WasBonusStadiumEverUnlocked(1));
    // SetUp clears just extraTeams, so this test has to empty the other sets itself.
    SETTINGS_block.legendsUnlocked = 0;
    SETTINGS_block.rewardsEarned = 0;
    SETTINGS_block.bonusStadiums = 0;
}

// Letters of a fixed 4-pixel advance, so a width is four times the letter count.
class FeFitName : public ::testing::Test {
  protected:
    std::vector<uint8_t> image;
    void SetUp() override {
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
        TEXT_init();
        std::vector<uint16_t> codes;
        for (uint16_t c = ' '; c <= 'z'; ++c) codes.push_back(c);
        fontwriter::Font font = fontwriter::cells(codes, 4, 6);
        for (auto& g : font.glyphs) g.advance = 4;
        image = fontwriter::write(font);
        TEXT_setfont(image.data());
        // The widths below rest on four pixels a letter, so a wrong font stops the test here.
        ASSERT_EQ(FE_TextWidth("ab"), 8);
    }
    void TearDown() override { TEXT_shutdown(); }
};

// The result has three meanings: length plus one when the name fits whole, the pixel width after
// shortening, and 0 when even one letter is too wide. "Ann Leesome" at 27 fails as "A.Leesome"
// (36) and as "Leesome" (28), so "Leesom" (24) is taken.
TEST_F(FeFitName, ShortensInSteps) {
    struct Case {
        const char* name;
        int32_t width;
        const char* out;
        int32_t result;
    } cases[] = {
        {"Ann Lee", 28, "Ann Lee", 8},                                        // fits whole: length + 1
        {"Ann Lee", 27, "A.Lee", 20},                                         // initial and surname
        {"Ann Leesome", 27, "Leesom", 24}, {"Ann Leesome", 20, "Leeso", 20},  // surname shortened
        {"Bartholomew", 20, "Barth", 20},  // no blank: letters go from the end
        {"Bartholomew", 3, "B", 0},        // one letter left
    };
    for (const Case& c : cases) {
        char out[32];
        int32_t result = FE_FitPlayerName(out, c.name, c.width);
        EXPECT_STREQ(out, c.out) << c.name << " " << c.width;
        EXPECT_EQ(result, c.result) << c.name << " " << c.width;
    }
}

TEST_F(FeFitName, LeadingBlankStaysInsideTheBuffer) {
    // Six bytes leave one to spare after " Lee" and its terminator, so the shortening steps have
    // hardly any room for a longer intermediate text.
    char out[6];
    EXPECT_EQ(FE_FitPlayerName(out, " Lee", 8), 8);
    EXPECT_STREQ(out, "Le");
}

}  // namespace
