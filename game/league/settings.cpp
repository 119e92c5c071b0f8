/*
 * Owns the settings block shared by the game and fills in its defaults. SETTINGS_Reset takes the
 * detail levels from the processor clock and the sound option from a query, both through
 * replaceable function pointers, and sets the other defaults to fixed values.
 */
#include "game/league/settings.h"

#include <cstring>

#include "game/league/difficulty.h"
#include "tolm/pc/cpu.h"

GameSettings SETTINGS_block;

namespace {

// Start-up has normally measured the clock already; measuring takes about a second.
uint32_t runtime_clock() { return CPU_info.clock ? CPU_info.clock : CPU_detect(); }

int no_hardware_effects() { return 0; }

// Neither pointer is ever null, since the setters put the default function in place of a null;
// SETTINGS_Reset calls both untested.
SETTINGS_ClockSource clock_source = runtime_clock;
SETTINGS_HardwareEffectsQuery hardware_effects = no_hardware_effects;

struct ClockRow {
    uint32_t below;  // first clock in MHz of the next row
    int32_t detail, shadows, option536, software;
};
// Rows ascend by `below`, and a clock equal to a limit belongs to the next row: 266 MHz gets the
// 300 row, with detail 2 and shadows on. A 32-bit clock in Hz gives at most 4294 MHz, so the last
// row ends the search.
constexpr ClockRow clock_rows[] = {
    {200, 0, 0, 0, 1},
    {266, 1, 0, 0, 1},
    {300, 2, 1, 1, 1},
    {UINT32_MAX, 2, 1, 1, 0},
};

}  // namespace

GameSettings* SETTINGS_Get() { return &SETTINGS_block; }

void SETTINGS_SetClockSource(SETTINGS_ClockSource source) { clock_source = source ? source : runtime_clock; }
void SETTINGS_SetHardwareEffectsQuery(SETTINGS_HardwareEffectsQuery query) {
    hardware_effects = query ? query : no_hardware_effects;
}

void SETTINGS_ApplyClockDefaults(uint32_t megahertz) {
    const ClockRow* row = clock_rows;
    while (megahertz >= row->below) ++row;
    GameSettings& s = SETTINGS_block;
    s.levelOfDetail = row->detail;
    s.shadows = row->shadows;
    s.detail536 = row->option536;
    s.softwareDetail = row->software;
}

// Does not clear the block: fields not assigned here, such as the seeds, the video size and
// `leagueBuilt`, keep their values.
void SETTINGS_Reset() {
    GameSettings& s = SETTINGS_block;
    SETTINGS_ApplyClockDefaults(clock_source() / 1000000u);
    s.detail520 = 1;
    s.detail528 = 1;
    s.detail532 = 1;
    s.hardwareDetail = 1;
    s.detail524 = 0;
    s.tripleBuffer = 0;

    s.statMode = 0;
    // An index, not a count: 2 x 4 + 1 = 9 innings.
    s.innings = 4;
    s.matchOptions[0] = s.matchOptions[1] = 0;
    s.cameraView[0] = s.cameraView[1] = 1;
    s.cameraSwitching = 1;
    s.audioOption = 1;
    s.heckling = 0;
    s.pitchChart = 0;
    s.dhRule[0] = 1;
    s.dhRule[1] = 0;
    std::memset(s.teamRewards, 0, sizeof s.teamRewards);
    s.rewardsEarned = 0;

    // 0x9000 is 36864 of 65536, about 56 percent of full volume.
    s.musicVolume = s.crowdVolume = s.effectsVolume = s.announcerVolume = 0x9000;
    s.legendsUnlocked = 0;
    s.bonusStadiums = 0;
    s.extraTeams = 0;
    std::memset(s.playoffOptions, 0, sizeof s.playoffOptions);

    DIFF_Reset(0);
    // Must follow DIFF_Reset, so that the custom difficulty starts from the word in force after
    // that call.
    s.customDifficulty = s.difficultyWord;

    s.matchOption229 = 0;
    s.gameOptions[0] = s.gameOptions[1] = 1;
    s.optionWord = 0;
    s.gameMode = 0;
    std::memset(s.leaderOptions, 0, sizeof s.leaderOptions);
    s.windOption = 1;
    s.lightingCode = 2;
    s.weatherChoice = 0;
    s.timeOfDayChoice = 1;
    s.netGame = 0;
    s.option245 = 0;
    s.option252 = 0;
    s.menuMusic = 0;
    s.matchFlag = 0;
    s.draftState[0] = 0;
    s.allStarGame = 0;
    s.rostersChanged = 0;
    s.flag295 = 0;

    s.hardwareEffects = hardware_effects() ? 1 : 0;
    s.sideTeam[0] = 25;
    s.sideTeam[1] = 11;
    s.option26 = 4;
    s.errorsOption = 0;
    std::memset(s.contestState, 0, sizeof s.contestState);
    std::memset(s.reserved257, 0, sizeof s.reserved257);
    s.option284 = 10;
}
