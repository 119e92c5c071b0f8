/*
 * Checks what a settings reset writes into the one shared settings block. Each test first fixes
 * the inputs that the reset reads, namely the clock source and the hardware-effects query, then
 * calls the reset and reads the block back. Those inputs outlive a test, so each test puts them
 * back before it ends.
 */
#include "game/league/settings.h"

#include <gtest/gtest.h>

#include "tolm/pc/cpu.h"

namespace {

uint32_t pinned_hz;
// The clock source is a plain function pointer and can't carry a value, so the frequency travels
// through the variable above.
uint32_t pinned_clock() { return pinned_hz; }

struct PinnedClock {
    explicit PinnedClock(uint32_t mhz) {
        // 199 becomes 199999999 Hz and must still count as 199, one below the first threshold. The
        // sum fits in 32 bits up to 4293.
        pinned_hz = mhz * 1000000u + 999999u;  // the fraction of a megahertz is dropped
        SETTINGS_SetClockSource(pinned_clock);
    }
    ~PinnedClock() { SETTINGS_SetClockSource(nullptr); }
};

TEST(GameSettings, DetailDefaultsFollowTheProcessorClock) {
    struct Case {
        uint32_t mhz;
        int32_t detail, shadows, option536, software;
    };
    // Each threshold appears with the value just below it: 200 raises the detail to 1, 266 raises
    // it to 2 with both options on, and 300 clears the software flag.
    const Case cases[] = {
        {0, 0, 0, 0, 1},   {199, 0, 0, 0, 1}, {200, 1, 0, 0, 1}, {265, 1, 0, 0, 1},
        {266, 2, 1, 1, 1}, {299, 2, 1, 1, 1}, {300, 2, 1, 1, 0}, {3000, 2, 1, 1, 0},
    };
    for (const Case& c : cases) {
        PinnedClock clock(c.mhz);
        SETTINGS_Reset();
        const GameSettings& s = *SETTINGS_Get();
        EXPECT_EQ(s.levelOfDetail, c.detail) << c.mhz;
        EXPECT_EQ(s.shadows, c.shadows) << c.mhz;
        EXPECT_EQ(s.detail536, c.option536) << c.mhz;
        EXPECT_EQ(s.softwareDetail, c.software) << c.mhz;
    }
}

TEST(GameSettings, TheRuntimeClockIsTheDefaultSource) {
    const uint32_t saved = CPU_info.clock;
    CPU_info.clock = 266000000u;  // as measured at start-up
    // A null source makes the reset read CPU_info.clock, which is why the old value is saved and
    // put back.
    SETTINGS_SetClockSource(nullptr);
    SETTINGS_Reset();
    EXPECT_EQ(SETTINGS_Get()->levelOfDetail, 2);
    EXPECT_EQ(SETTINGS_Get()->softwareDetail, 1);
    CPU_info.clock = 300000000u;
    SETTINGS_Reset();
    EXPECT_EQ(SETTINGS_Get()->softwareDetail, 0);
    CPU_info.clock = saved;
}

int effects_answer;
int effects() { return effects_answer; }

TEST(GameSettings, ResetValues) {
    PinnedClock clock(300);
    effects_answer = 1;
    SETTINGS_SetHardwareEffectsQuery(effects);
    // These two are dirtied first, so the zeros expected below must come from the reset.
    SETTINGS_Get()->gameMode = 5;
    SETTINGS_Get()->contestState[1] = 9;
    SETTINGS_Reset();
    const GameSettings& s = *SETTINGS_Get();
    EXPECT_EQ(s.innings, 4);
    EXPECT_EQ(s.gameMode, 0);
    EXPECT_EQ(s.statMode, 0);
    EXPECT_EQ(s.sideTeam[0], 25);
    EXPECT_EQ(s.sideTeam[1], 11);
    EXPECT_EQ(s.musicVolume, 36864);
    EXPECT_EQ(s.announcerVolume, 36864);
    EXPECT_EQ(s.hardwareEffects, 1);
    EXPECT_EQ(s.option26, 4);
    EXPECT_EQ(s.difficultyLevel, 0);
    EXPECT_EQ(s.difficultyWord, 0xC125u);
    EXPECT_EQ(s.customDifficulty, s.difficultyWord);
    EXPECT_EQ(s.errorsOption, 0);
    EXPECT_EQ(s.lightingCode, 2);
    EXPECT_EQ(s.timeOfDayChoice, 1);
    EXPECT_EQ(s.windOption, 1);
    EXPECT_EQ(s.contestState[1], 0);
    EXPECT_EQ(s.option284, 10);
    EXPECT_EQ(s.hardwareDetail, 1);
    EXPECT_EQ(s.tripleBuffer, 0);
    EXPECT_EQ(s.gameOptions[0], 1);
    EXPECT_EQ(s.dhRule[0], 1);
    SETTINGS_SetHardwareEffectsQuery(nullptr);
    SETTINGS_Reset();
    EXPECT_EQ(SETTINGS_Get()->hardwareEffects, 0);
}

}  // namespace
