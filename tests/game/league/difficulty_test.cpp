/*
 * Checks how a difficulty level becomes a packed settings word, an errors option and camera views,
 * and how rewards, network play and hand edits change the resulting level. The fixture binds a
 * zeroed match state, installs hooks that record camera calls and tell human from computer sides,
 * and resets to level 0 before each test. The tests then call the DIFF_ routines and read back
 * SETTINGS_block and single bytes of the match state. SETTINGS_block is global and outlives a
 * test, so the fixture sets the custom word and errors option again each time.
 */
#include "game/league/difficulty.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/league/league.h"
#include "game/league/matchside.h"
#include "game/league/reward.h"
#include "game/league/settings.h"

namespace {

// Flat list of pairs, side then view, in call order, so one comparison checks both the values and
// the order of the calls.
std::vector<int32_t> camera_calls;
void record_camera(int32_t side, int32_t view) {
    camera_calls.push_back(side);
    camera_calls.push_back(view);
}
// A player is an opaque pointer to the code under test, so the tests can pass the address of a
// plain int: 1 for human, 0 for computer.
int human_side(const void* player) { return *static_cast<const int*>(player); }

struct Difficulty : ::testing::Test {
    std::vector<uint8_t> match = std::vector<uint8_t>(MATCH_STATE_SIZE);
    GameSettings& s = SETTINGS_block;
    void SetUp() override {
        camera_calls.clear();
        LEAGUE_BindMatchState(match.data());
        LEAGUE_Hooks h{};
        h.setCameraView = record_camera;
        h.isPlayerSideHuman = human_side;
        LEAGUE_SetHooks(&h);
        REWARD_ClearTeamRewards();
        match[MATCH_SIDE_TEAMS] = 4;
        match[MATCH_SIDE_TEAMS + 1] = 9;
        s.customDifficulty = 0x1234;
        s.errorsOption = 7;
        DIFF_Reset(0);
        // Drops whatever the reset itself sent to the camera hook, so a test sees just its own
        // calls.
        camera_calls.clear();
    }
    void TearDown() override {
        LEAGUE_SetHooks(nullptr);
        LEAGUE_BindMatchState(nullptr);
        REWARD_ClearTeamRewards();
    }
};

TEST_F(Difficulty, PresetsAndCustomBecomeCurrent) {
    struct Case {
        int32_t level;
        uint32_t word;
        int errors;  // -1: unchanged
        int camera;  // -1: no camera change
    };
    const Case cases[] = {
        {0, 0xC125, 0, 2},
        {1, 0xD650, 0, 1},
        {2, 0xAA90, 0, 0},
        {3, 0x1234, -1, -1},
    };
    for (const Case& c : cases) {
        // Start from values that no preset sets, 9 and 7, so that "unchanged" and "set to 0" can
        // be told apart.
        s.errorsOption = 9;
        s.cameraView[0] = s.cameraView[1] = 7;
        camera_calls.clear();
        DIFF_Apply(c.level);
        EXPECT_EQ(s.difficultyWord, c.word) << c.level;
        EXPECT_EQ(s.difficultyLevel, c.level);
        EXPECT_EQ(s.errorsOption, c.errors < 0 ? 9 : c.errors) << c.level;
        if (c.camera < 0) {
            EXPECT_TRUE(camera_calls.empty());
            EXPECT_EQ(s.cameraView[0], 7);
        } else {
            // Side 1 is reported before side 0, both with the same view.
            EXPECT_EQ(camera_calls, (std::vector<int32_t>{1, c.camera, 0, c.camera})) << c.level;
            EXPECT_EQ(s.cameraView[0], c.camera);
            EXPECT_EQ(s.cameraView[1], c.camera);
        }
    }
}

TEST_F(Difficulty, PresetFieldsReadBack) {
    // level 1: fielding 0, throwing 0, pitching 1, running 0, speed 1, control 2, skill 1, CPU 1, meter 1
    const uint32_t w = DIFF_Presets[1];
    EXPECT_EQ(DIFF_GetField(w, DIFF_PITCHING), 1);
    EXPECT_EQ(DIFF_GetField(w, DIFF_GAME_SPEED), 1);
    EXPECT_EQ(DIFF_GetField(w, DIFF_CONTROL), 2);
    EXPECT_EQ(DIFF_GetField(w, DIFF_SKILL), 1);
    EXPECT_EQ(DIFF_GetField(w, DIFF_CPU_PLAY), 1);
    EXPECT_EQ(DIFF_GetField(w, DIFF_PITCH_METER), 1);
    EXPECT_EQ(DIFF_GetField(DIFF_Presets[0], DIFF_BASE_RUNNING), 1);
    // CPU play sits in bits 12 and 13, mask 0x3000: 2 becomes 0x2000. The value 7 is binary 111,
    // of which two bits fit, giving 3 or 0x3000 without touching the neighbouring fields.
    EXPECT_EQ(DIFF_SetField(w, DIFF_CPU_PLAY, 2), (w & ~0x3000u) | 0x2000u);
    EXPECT_EQ(DIFF_SetField(w, DIFF_CPU_PLAY, 7), (w & ~0x3000u) | 0x3000u);  // cut to the field
}

TEST_F(Difficulty, SuperDifficultyForcesLevelTwo) {
    REWARD_ActivateForTeam(DIFF_SUPER_REWARD, 9);  // the visitors
    DIFF_Apply(0);
    EXPECT_EQ(s.difficultyLevel, 0) << "not forced until the match marks it";
    match[MATCH_CPU_PLAY_FORCED] = 1;
    for (int32_t level : {0, 1, 3}) {
        DIFF_Apply(level);
        EXPECT_EQ(s.difficultyLevel, 2);
        EXPECT_EQ(s.difficultyWord, DIFF_Presets[2]);
        EXPECT_EQ(s.cameraView[0], 0);
        DIFF_SetLevel(level);
        EXPECT_EQ(s.difficultyLevel, 2);
    }
    // In a network match no reward is switched on.
    match[MATCH_NETWORK_GAME] = 1;
    // The forced byte is still 1 here and the reward still belongs to team 9, yet level 1 is taken
    // as asked.
    DIFF_Apply(1);
    EXPECT_EQ(s.difficultyLevel, 1);
}

TEST_F(Difficulty, ChangedByteIsSetOnceAndStays) {
    match[MATCH_START_LEVEL] = 1;
    DIFF_Reset(1);
    EXPECT_EQ(match[MATCH_LEVEL_CHANGED], 0);
    DIFF_SetLevel(2);
    EXPECT_EQ(match[MATCH_LEVEL_CHANGED], 1);
    DIFF_SetLevel(1);
    EXPECT_EQ(match[MATCH_LEVEL_CHANGED], 1) << "changing back does not clear it";
    DIFF_Reset(1);
    EXPECT_EQ(match[MATCH_LEVEL_CHANGED], 0);
    // Changes the level number alone: the word stays at the level-1 preset although the level now
    // reads 3.
    DIFF_SetLevelKeepWord(3);
    EXPECT_EQ(match[MATCH_LEVEL_CHANGED], 1);
    EXPECT_EQ(s.difficultyWord, DIFF_Presets[1]);
    EXPECT_EQ(s.difficultyLevel, 3);
}

TEST_F(Difficulty, EditedWordBecomesCustomUnlessItIsAPreset) {
    // Edited under level 1 to a word of no preset: kept as the custom word, level 3.
    DIFF_Apply(1);
    s.difficultyWord = 0x0F0F;
    DIFF_ApplyPresetOrCustom(1);
    EXPECT_EQ(s.difficultyLevel, 3);
    EXPECT_EQ(s.difficultyWord, 0x0F0Fu);
    EXPECT_EQ(s.customDifficulty, 0x0F0Fu);

    // Edited to exactly the level-2 preset: reported as level 2.
    DIFF_Apply(1);
    s.difficultyWord = DIFF_Presets[2];
    DIFF_ApplyPresetOrCustom(1);
    EXPECT_EQ(s.difficultyLevel, 2);
    EXPECT_EQ(s.difficultyWord, DIFF_Presets[2]);

    // An unedited word just takes the level asked for.
    DIFF_ApplyPresetOrCustom(0);
    EXPECT_EQ(s.difficultyLevel, 0);
    EXPECT_EQ(s.difficultyWord, DIFF_Presets[0]);
    EXPECT_EQ(DIFF_PresetLevelOf(0xAA90), 2);
    // One bit away from the level-2 preset is already no preset, since the whole word must match.
    EXPECT_EQ(DIFF_PresetLevelOf(0xAA91), -1);
}

TEST_F(Difficulty, SideSkillAndByteRuns) {
    DIFF_Apply(2);  // skill 2, CPU play 2
    const int human = 1, computer = 0;
    EXPECT_EQ(DIFF_GetSideSkill(nullptr), 1);
    EXPECT_EQ(DIFF_GetSideSkill(&human), 2);
    // The computer side gets the opposite end of the scale from the human: 0 at level 2, and 2 at
    // level 0. Without a player the answer is the middle value, 1.
    EXPECT_EQ(DIFF_GetSideSkill(&computer), 0);
    DIFF_Apply(0);  // skill 0, CPU play 0
    EXPECT_EQ(DIFF_GetSideSkill(&human), 0);
    EXPECT_EQ(DIFF_GetSideSkill(&computer), 2);

    const uint8_t a[3] = {1, 2, 3}, b[3] = {1, 2, 4};
    EXPECT_TRUE(DIFF_BytesEqual(a, b, 2));
    EXPECT_FALSE(DIFF_BytesEqual(a, b, 3));
    // A length of zero or less compares nothing and counts as equal.
    EXPECT_TRUE(DIFF_BytesEqual(a, b, 0));
    EXPECT_TRUE(DIFF_BytesEqual(a, b, -1));
}

}  // namespace
