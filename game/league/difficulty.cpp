/*
 * Applies a difficulty level to the settings and reads single fields out of the packed word.
 * DIFF_Apply sets the camera and then the level, and DIFF_SetLevel copies a preset or the custom
 * word into the current one. Each level stored this way also passes through record_level, which
 * tells the match when it leaves its starting level.
 */
#include "game/league/difficulty.h"

#include <cstring>

#include "game/league/league.h"
#include "game/league/matchside.h"
#include "game/league/reward.h"
#include "game/league/settings.h"

const uint32_t DIFF_Presets[3] = {0xC125, 0xD650, 0xAA90};
const uint8_t DIFF_PresetCameraViews[3] = {2, 1, 0};

namespace {

GameSettings& gs() { return SETTINGS_block; }

// Needs both the match flag and the reward active for at least one side's team.
bool super_forced() {
    if (LEAGUE_MatchRead(MATCH_CPU_PLAY_FORCED, 1) == 0) return false;
    for (int32_t side = 0; side < 2; ++side)
        if (REWARD_IsActiveForTeam(DIFF_SUPER_REWARD,
                                   static_cast<int32_t>(LEAGUE_MatchRead(MATCH_SIDE_TEAMS + side, 1))))
            return true;
    return false;
}

void record_level(int32_t level) {
    gs().difficultyLevel = static_cast<uint8_t>(level);
    // The mark is set once and stays set, even if the level later returns to the starting one;
    // DIFF_Reset clears it.
    if (LEAGUE_MatchRead(MATCH_LEVEL_CHANGED, 1) == 0 &&
        static_cast<uint32_t>(level & 0xFF) != LEAGUE_MatchRead(MATCH_START_LEVEL, 1))
        LEAGUE_MatchWrite(MATCH_LEVEL_CHANGED, 1, 1);
}

}  // namespace

int32_t DIFF_GetField(uint32_t word, DIFF_FieldBits f) {
    // For example, the field at shift 10 and width 2 of 0xD650 is 1.
    return static_cast<int32_t>((word >> f.shift) & ((1u << f.width) - 1u));
}

uint32_t DIFF_SetField(uint32_t word, DIFF_FieldBits f, int32_t value) {
    const uint32_t mask = ((1u << f.width) - 1u) << f.shift;
    // Bits of a value too wide for the field are cut off, so they cannot spill into its
    // neighbours.
    return (word & ~mask) | ((static_cast<uint32_t>(value) << f.shift) & mask);
}

int32_t DIFF_PresetLevelOf(uint32_t word) {
    for (int32_t level = 0; level < 3; ++level)
        if (DIFF_Presets[level] == word) return level;
    return -1;
}

void DIFF_Reset(int32_t level) {
    // Cleared before the level is applied, because DIFF_Apply may set the mark again when the new
    // level differs from the starting one.
    LEAGUE_MatchWrite(MATCH_LEVEL_CHANGED, 0, 1);
    gs().difficultyLevel = DIFF_LEVEL_NONE;
    DIFF_Apply(level);
}

void DIFF_Apply(int32_t level) {
    if (super_forced()) level = 2;
    DIFF_ApplyCameraForLevel(level);
    DIFF_SetLevel(level);
}

void DIFF_ApplyCameraForLevel(int32_t level) {
    if (level < 0 || level > 2) return;
    const int32_t view = DIFF_PresetCameraViews[level];
    if (LEAGUE_GetHooks().setCameraView) {
        LEAGUE_GetHooks().setCameraView(1, view);
        LEAGUE_GetHooks().setCameraView(0, view);
    }
    gs().cameraView[0] = gs().cameraView[1] = static_cast<uint8_t>(view);
}

void DIFF_SetLevel(int32_t level) {
    // Checked here as well because this can be called without DIFF_Apply, and the reward must win
    // either way.
    if (super_forced()) level = 2;
    if (level == DIFF_LEVEL_CUSTOM) {
        gs().difficultyWord = gs().customDifficulty;
    } else if (level >= 0 && level < 3) {
        gs().difficultyWord = DIFF_Presets[level];
        gs().errorsOption = static_cast<uint8_t>(DIFF_GetField(DIFF_Presets[level], DIFF_ERRORS));
    } else {
        return;  // no such level: the word stays as it is
    }
    record_level(level);
}

void DIFF_ApplyPresetOrCustom(int32_t level) {
    const uint8_t previousLevel = gs().difficultyLevel;
    const uint32_t previousWord = gs().difficultyWord;
    DIFF_Apply(level);
    // The same level with a different word means the word had been changed since it was set. In
    // every other case the level just applied stands.
    if (gs().difficultyLevel != previousLevel || gs().difficultyWord == previousWord) return;
    // The word had been edited under a preset's name: keep the edit as the custom word.
    gs().customDifficulty = previousWord;
    // An edit that equals a preset takes that preset's level: 0xD650 edited under level 0 becomes
    // level 1, not custom.
    const int32_t preset = DIFF_PresetLevelOf(previousWord);
    DIFF_Apply(preset >= 0 ? preset : DIFF_LEVEL_CUSTOM);
}

void DIFF_SetLevelKeepWord(int32_t level) { record_level(level); }

int DIFF_BytesEqual(const void* a, const void* b, int32_t count) {
    // A count below 1 compares as equal without touching either pointer.
    return count < 1 || std::memcmp(a, b, static_cast<size_t>(count)) == 0;
}

int32_t DIFF_GetSideSkill(const void* player) {
    if (!player) return 1;
    const uint32_t word = gs().difficultyWord;
    const auto human = LEAGUE_GetHooks().isPlayerSideHuman;
    // Without the hook every figure counts as a CPU one. The mirror turns the presets' CPU fields
    // 0, 1 and 2 into 2, 1 and 0.
    if (!human || !human(player)) return 2 - DIFF_GetField(word, DIFF_CPU_PLAY);
    return DIFF_GetField(word, DIFF_SKILL);
}
