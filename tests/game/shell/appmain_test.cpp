/*
 * Checks the program's start-up helpers: reseeding the random generator, clearing mode state,
 * setting up a default match between two computer teams, loading the pointer and choosing the
 * start seed. Random results are predicted by drawing from a known seed first, then seeding again
 * and letting the tested code take the same draws. Settings are global, so the fixtures save and
 * restore them; the match and pointer tests also bring up the file system over a sample install.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/frontend/fescreen.h"
#include "game/frontend/splash.h"
#include "game/league/fileio.h"
#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/shell/appmain.h"
#include "game/shell/datadirs.h"
#include "tests/game/shell/shell_fixture.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"
#include "tolm/pc/inittmr.h"

namespace {

// Leaves the generator n draws further on, so a caller must seed it again before running the code
// it wants to predict.
std::vector<uint32_t> draws(uint32_t seed, int n) {
    RAND_seed(seed);
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(RAND_next());
    return out;
}

// Keeps a copy of the whole settings block, because the tested functions write to it directly.
class AppSettings : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = SETTINGS_block; }
    void TearDown() override { SETTINGS_block = saved_; }
    GameSettings saved_;
};

TEST_F(AppSettings, ReseedGivesTheSixDrawsXorTheirConstants) {
    const uint32_t constants[6] = {0xDEADF00D, 0x883126E9, 0xC624DD2F, 0x0702C49C, 0x9E353F7D, 0x6FDF3B64};
    // Seven values are drawn for six seeds; the seventh shows where the generator must stand
    // afterwards.
    for (uint32_t seed : {0u, 1u, 0x12345678u}) {
        const std::vector<uint32_t> d = draws(seed, 7);
        RAND_seed(seed);
        APP_ReseedRandom();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(SETTINGS_block.seeds[i], d[i] ^ constants[i]) << seed << " word " << i;
        EXPECT_EQ(RAND_next(), d[6]) << "six draws, no more";
    }
}

TEST_F(AppSettings, ResetModeStateClearsTheModeBytes) {
    GameSettings& s = SETTINGS_block;
    s.videoMenuIndex = 3;
    // Both entries are set to 1 so that the test can tell that only entry 2 is cleared. Entry 0
    // and the windowed flag have to survive.
    s.dhRule[0] = s.dhRule[2] = 1;
    s.gameMode = 5;
    s.matchRunning = 1;
    s.windowed = 1;
    APP_ResetModeState();
    EXPECT_EQ(s.videoMenuIndex, -1);
    EXPECT_EQ(s.dhRule[2], 0);
    EXPECT_EQ(s.gameMode, 0);
    EXPECT_EQ(s.matchRunning, 0);
    EXPECT_EQ(s.dhRule[0], 1);
    EXPECT_EQ(s.windowed, 1);
}

// The sample install's league read through the runtime's file system, as the program reads it.
class DirectPlay : public ShellInstallTest {
  protected:
    void SetUp() override {
        ShellInstallTest::SetUp();
        saved_ = SETTINGS_block;
        sample_install();
        // Memory comes up before the file system, and the data directories are known before the
        // league files are hooked to it.
        MEM_startup();
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        ASSERT_EQ(APP_InitDataDirs(), 1);
        APP_InstallLeagueFiles();
    }
    void TearDown() override {
        // The league's loader is taken out before the file system it reads through is shut down.
        LEAGUE_SetFileLoader(nullptr);
        FILESYS_shutdown();
        FILE_closeall();
        SETTINGS_block = saved_;
        ShellInstallTest::TearDown();
    }
    GameSettings saved_;
};

TEST_F(DirectPlay, DefaultMatchSetsUpTwoComputerTeams) {
    bool sawDifferentTeams = false;
    for (uint32_t seed : {7u, 1234u, 99999u}) {
        SCOPED_TRACE(seed);
        // The draws in the order they are used: lighting, wind, visiting club, home club.
        const std::vector<uint32_t> d = draws(seed, 4);
        MatchState& m = MATCH_state;
        // These values differ from the defaults, so a field that the set-up forgot would keep its
        // old value and fail below.
        m.stadium = 12;
        m.runByte = 3;
        m.tieInning = 255;
        GameSettings& s = SETTINGS_block;
        s.matchOptions[0] = s.dhRule[2] = 1;
        s.musicVolume = s.crowdVolume = s.effectsVolume = s.announcerVolume = 5;
        s.innings = 1;
        // The prediction above has moved the generator on; seeding again gives APP_DefaultMatch
        // the same four draws.
        RAND_seed(seed);
        APP_DefaultMatch();

        EXPECT_EQ(m.stadium, 0);
        EXPECT_EQ(m.runByte, 0);
        EXPECT_EQ(m.tieInning, 9);
        // Side 2 for all eight pads means that no pad plays for either team.
        for (int pad = 0; pad < 8; ++pad) EXPECT_EQ(m.padSides[pad], 2) << pad;
        EXPECT_EQ(s.matchOptions[0], 0);
        EXPECT_EQ(s.dhRule[2], 0);
        EXPECT_EQ(s.musicVolume, 0x10000);
        EXPECT_EQ(s.crowdVolume, 0x10000);
        EXPECT_EQ(s.effectsVolume, 0x10000);
        EXPECT_EQ(s.announcerVolume, 0x10000);
        EXPECT_EQ(s.lightingCode, d[0] % 3);
        EXPECT_EQ(s.innings, 4);
        EXPECT_EQ(s.windOption, d[1] & 1);
        // a is drawn first; b plays at home against a.
        const uint32_t a = d[2] % 28, b = d[3] % 28;
        // Clubs are taken modulo 28, so a draw of 30 would give club 2. Index 0 is the home side
        // in the match state and in the settings alike.
        EXPECT_EQ(m.teams[0], b);
        EXPECT_EQ(m.teams[1], a);
        EXPECT_EQ(s.sideTeam[0], b);
        EXPECT_EQ(s.sideTeam[1], a);
        // One seed may draw the same club twice, so the test asks only that at least one of the
        // three seeds gives two different clubs.
        sawDifferentTeams |= a != b;
        // Both sides got their line-ups from the league files.
        EXPECT_GT(m.rosterCounts[0], 0);
        EXPECT_GT(m.rosterCounts[1], 0);
        // What it loaded for the set-up is let go again.
        EXPECT_EQ(PLAYER_AttributesLoaded(), 0);
        EXPECT_EQ(FE_PointerArchive(), nullptr);
        EXPECT_EQ(FE_GetPointerShape(), nullptr);
    }
    EXPECT_TRUE(sawDifferentTeams);
    EXPECT_EQ(notfound(), "");
}

TEST_F(DirectPlay, PointerComesFromTheFrontEndArchive) {
    FE_LoadPointer();
    ASSERT_NE(FE_PointerArchive(), nullptr);
    const SHAPE* pointer = FE_GetPointerShape();
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->width, 16);  // the sample's arrow
    EXPECT_EQ(pointer->height, 16);
    // Freeing must also clear the shape, which would otherwise point into the released archive.
    FE_FreePointer();
    EXPECT_EQ(FE_GetPointerShape(), nullptr);
}

}  // namespace

TEST(AppStartSeed, TakesTheSeedVariableWhenItIsANumberElseTheTicks) {
    struct Case {
        const char* value;  // null: unset
        bool taken;
        uint32_t seed;
    };
    // The whole text has to be a number: 0x10 is read as hexadecimal 16, while 12ab is refused
    // despite its leading digits. Zero counts as a real seed, not as a missing one, and the
    // largest 32-bit value is still accepted.
    const Case cases[] = {
        {"1234", true, 1234}, {"0x10", true, 16}, {"0", true, 0},      {"4294967295", true, 0xFFFFFFFFu},
        {"12ab", false, 0},   {"", false, 0},     {nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("BALLYARD_SEED", c.value, 1);
        else
            unsetenv("BALLYARD_SEED");
        if (c.taken)
            EXPECT_EQ(APP_StartSeed(), c.seed);
        else
            EXPECT_EQ(APP_StartSeed(), TIMER_ticks());
    }
    // The environment belongs to the whole process, so the variable is removed for the tests that
    // follow.
    unsetenv("BALLYARD_SEED");
}
