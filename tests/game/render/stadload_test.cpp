/*
 * Builds stadiums from shape, texture list, light and object images held in memory, then checks
 * the texture slots, mip chains, polygons and their release. Further groups cover the wind roll
 * and the detail options, which work on the same global settings. A build reads the time slot,
 * game mode and render class from globals, so these are set first; STADIUM_Free and then
 * DTEX_reset follow before the next build. The fixtures save the settings, generator state or
 * render procedures they disturb and put them back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/render/scene.h"
#include "game/render/scenedetail.h"
#include "tests/game/render/stadium_fixture.h"
#include "game/render/stadload.h"
#include "game/render/stadtex.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/createw.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/pc/set3d.h"

using namespace stadiumwriter;

// The base SetUp comes first because it starts the memory manager. On the way down the base frees
// the stadium before DTEX_reset clears the textures its slots refer to.
struct SceneLoad : StadiumFixture {
    GameSettings saved{};
    Stadium stadium = standard();
    void SetUp() override {
        StadiumFixture::SetUp();
        saved = SETTINGS_block;
        RenderClass = 1;
        ASSERT_EQ(DTEX_init(1 << 22), 1);
    }
    void TearDown() override {
        StadiumFixture::TearDown();
        DTEX_reset();
        SETTINGS_block = saved;
        RenderClass = 0;
        STADIUM_Select(0);
    }
    // The mip level count is a global derived from the render class, so it is refreshed here for
    // tests that change the class between builds. Lights and objects must come from the same
    // variant, since light blocks are matched to objects by kind and order; the shapes and the
    // texture list are shared by all variants.
    int build(int variant) {
        STADIUM_MipLevels = STADIUM_MipLevelsForClass(RenderClass.load());
        return STADIUM_BuildFromImages(stadium.shapes.data(), stadium.shapes.size(), stadium.list.data(),
                                       stadium.list.size(), stadium.lights[variant].data(),
                                       stadium.lights[variant].size(), stadium.objects[variant].data(),
                                       stadium.objects[variant].size());
    }
    // An empty slot becomes "?", so it shows up as a wrong name in the comparison instead of a
    // null dereference.
    static std::vector<std::string> slotNames() {
        std::vector<std::string> names;
        for (int32_t i = 0; i < STADIUM_SlotCount; ++i)
            names.push_back(STADIUM_TextureSlots[i] ? STADIUM_TextureSlots[i]->name : "?");
        return names;
    }
};

// The list has seven entries but fills four slots, because some apply only to certain conditions.
// Time slot 3 swaps ngt0 for ngt1, and game mode 2 swaps pof1 for pof0.
TEST_F(SceneLoad, TexturesFollowTheTimeSlotAndPlayOffs) {
    struct Case {
        uint8_t slot, mode;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {1, 0, {"TIL0", "grs0", "ngt0", "pof1"}},
        {2, 0, {"TIL0", "grs0", "ngt0", "pof1"}},
        {3, 0, {"TIL0", "grs0", "ngt1", "pof1"}},
        {1, 2, {"TIL0", "grs0", "ngt0", "pof0"}},
    };
    for (const Case& c : cases) {
        SETTINGS_block.lightingCode = c.slot;
        SETTINGS_block.gameMode = c.mode;
        ASSERT_EQ(build(0), 1);
        EXPECT_EQ(slotNames(), c.names) << int(c.slot) << "/" << int(c.mode);
        EXPECT_EQ(STADIUM_TextureTotal, 7);
        EXPECT_EQ(STADIUM_MissingNames, 0);
        // The stadium and the texture manager are both emptied, so the next case's slots are
        // filled from the start.
        STADIUM_Free();
        DTEX_reset();
    }
}

// The low byte of a texture type's key carries its mip level count. Classes 1 and 3 ask for 5
// levels, but the texture in slot 3 is too small and stops at 4; class 5 asks for 3, which both
// can hold. Classes 4 and 2 use none.
TEST_F(SceneLoad, MipLevelsByRenderClassLimitedBySize) {
    struct Case {
        int32_t cls, levels, pofLevels;
    };
    for (const Case c : {Case{1, 5, 4}, Case{3, 5, 4}, Case{5, 3, 3}, Case{4, 0, 0}, Case{2, 0, 0}}) {
        RenderClass = c.cls;
        ASSERT_EQ(build(0), 1);
        ASSERT_EQ(STADIUM_SlotCount, 4);
        EXPECT_EQ(DTEX_type(STADIUM_TextureSlots[1]->type)->key & 0xFF, uint32_t(c.levels)) << c.cls;
        EXPECT_EQ(DTEX_type(STADIUM_TextureSlots[3]->type)->key & 0xFF, uint32_t(c.pofLevels)) << c.cls;
        STADIUM_Free();
        DTEX_reset();
    }
}

TEST_F(SceneLoad, NightPieceIsDrawnOntoItsPage) {
    // Looks the slot up on each call, because the second build replaces the texels. The page is 64
    // texels wide with 16 bits each.
    auto pagePixel = [&](int x, int y) {
        const auto* texels = static_cast<const uint16_t*>(STADIUM_TextureSlots[0]->texels);
        return texels[y * 64 + x];
    };
    SETTINGS_block.lightingCode = 1;
    ASSERT_EQ(build(0), 1);
    EXPECT_EQ(pagePixel(8, 8), pagePixel(0, 0));
    STADIUM_Free();
    DTEX_reset();
    SETTINGS_block.lightingCode = 3;
    ASSERT_EQ(build(2), 1);
    EXPECT_NE(pagePixel(8, 8), pagePixel(0, 0));
    // The piece covers 16 by 16 texels from (8, 8), so (23, 23) is its last texel and (24, 24) is
    // page again.
    EXPECT_EQ(pagePixel(23, 23), pagePixel(8, 8));
    EXPECT_EQ(pagePixel(24, 24), pagePixel(0, 0));
}

TEST_F(SceneLoad, MissingNamesAreReportedOnceAndTakeTheFirstShape) {
    // The absent name is listed twice: both entries count as missing, but the message is printed
    // once.
    stadium.list = textureList({{0, "TIL0"}, {0x02, "gone"}, {0x02, "gone"}, {0x02, "grs0"}});
    testing::internal::CaptureStderr();
    ASSERT_EQ(build(0), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(STADIUM_MissingNames, 2);
    size_t n = 0;
    // Counts the message's occurrences by searching again from one character past each match.
    for (size_t at = err.find("missing texture gone"); at != std::string::npos;
         at = err.find("missing texture gone", at + 1))
        ++n;
    EXPECT_EQ(n, 1u);
    // A missing texture doesn't fail the build, because its entry borrows the shape of the first
    // one.
    EXPECT_EQ(STADIUM_Textures[1].shape, STADIUM_Textures[0].shape);
}

// Goes round the three variants in one test, so each build also starts from what the previous free
// left behind. The freed pointers must be null and the counts zero, not merely released.
TEST_F(SceneLoad, StandardStadiumBuildsEveryPartAndFreesThem) {
    for (int variant = 0; variant < 3; ++variant) {
        ASSERT_EQ(build(variant), 1);
        EXPECT_EQ(STADIUM_Layers.count, 14);
        ASSERT_NE(STADIUM_Objects.effects, nullptr);
        EXPECT_NE(STADIUM_Layers.heads[13][0], nullptr);
        STADIUM_Free();
        EXPECT_EQ(STADIUM_Layers.pool, nullptr);
        EXPECT_EQ(STADIUM_Textures, nullptr);
        EXPECT_EQ(STADIUM_Objects.effects, nullptr);
        for (const auto& g : STADIUM_Objects.groups) EXPECT_EQ(g.count, 0);
        EXPECT_EQ(STADIUM_Objects.statics.count + STADIUM_Objects.moving.count, 0);
        DTEX_reset();
    }
}

TEST_F(SceneLoad, FaceTextureOutsideTheListIsRefused) {
    std::vector<Object> objects = {quad(0x2, 0, 0, 10, 10, 0)};
    // The list has seven entries, numbered 0 to 6, so 7 is the first index outside it.
    objects[0].faces[0].texture = 7;
    stadium.objects[0] = objectFile(objects);
    // The lights are rebuilt to fit the new object, so the texture index is the sole reason for
    // the refusal.
    stadium.lights[0] = lightBank({{1, 1, 1, 0}}, lightsFor(objects));
    EXPECT_EQ(build(0), 0);
    EXPECT_TRUE(reported("outside the texture list"));
}

// Slot 2 gives L, slot 3 gives N and the other slots tried give D. A covered stadium gives D
// whatever the slot.
TEST_F(SceneLoad, LightingLetterByCoverAndTimeSlot) {
    struct Case {
        int32_t stadium;
        uint8_t slot;
        char letter;
    };
    // Stadium 8 is covered.
    const Case cases[] = {{0, 1, 'D'}, {0, 2, 'L'}, {0, 3, 'N'}, {0, 0, 'D'},
                          {0, 6, 'D'}, {8, 1, 'D'}, {8, 2, 'D'}, {8, 3, 'D'}};
    for (const Case& c : cases) {
        // The cover is read from the selected stadium, so the selection must come before the
        // letter is asked for.
        STADIUM_Select(c.stadium);
        SETTINGS_block.lightingCode = c.slot;
        EXPECT_EQ(STADIUM_LightingLetter(), c.letter) << c.stadium << "/" << int(c.slot);
    }
}

// Compares each row with the ones before it, which covers each pair once.
TEST(StadiumTable, RowsHaveDistinctFourCharacterStems) {
    for (int i = 0; i < STADIUM_COUNT; ++i) {
        ASSERT_EQ(std::strlen(STADIUM_Table[i].stem), 4u) << i;
        for (int j = 0; j < i; ++j) EXPECT_STRNE(STADIUM_Table[i].stem, STADIUM_Table[j].stem);
    }
}

// ---- mip chains ------------------------------------------------------------------

TEST(StadiumMip, LevelsAverageBlocksAndTheLastTwoOfARowTakeTheLeftColumn) {
    // This test has no fixture, so it starts the memory manager itself before the chain is
    // allocated.
    MEM_startup();
    // An 8 x 2 ARGB 1555 image: top row red 8, bottom row red 16; odd columns add blue 30.
    std::vector<uint8_t> bytes(sizeof(SHAPE) + 8 * 2 * 2);
    auto* shape = reinterpret_cast<SHAPE*>(bytes.data());
    shape->type = static_cast<uint8_t>(SHAPE_typefordepth(1555));
    shape->width = 8;
    shape->height = 2;
    auto* px = reinterpret_cast<uint16_t*>(shape + 1);
    for (int x = 0; x < 8; ++x) {
        px[x] = static_cast<uint16_t>(0x8000 | (8 << 10) | (x & 1 ? 30 : 0));
        // The bottom row leaves out the alpha bit 0x8000, so each block is half opaque. The
        // averages below still have the bit set.
        px[8 + x] = static_cast<uint16_t>((16 << 10) | (x & 1 ? 30 : 0));
    }
    WINDOW* chain = STADIUM_MakeMipChain(shape, 1);
    ASSERT_NE(chain, nullptr);
    STADIUM_FillMipLevels(chain, 1);
    // Level 1 follows the 8 x 2 = 16 texels of the full image.
    const auto* level1 = static_cast<const uint16_t*>(chain->pixels) + 16;
    // Full 2 x 2 averages: red 12, blue 15; the last two: red 12, blue 0 (left column only).
    EXPECT_EQ(level1[0], 0x8000 | (12 << 10) | 15);
    EXPECT_EQ(level1[1], 0x8000 | (12 << 10) | 15);
    EXPECT_EQ(level1[2], 0x8000 | (12 << 10));
    EXPECT_EQ(level1[3], 0x8000 | (12 << 10));
    STADIUM_FreeMipChain(chain);
}

// ---- wind ------------------------------------------------------------------------

namespace {

// Rounds a 16.16 fixed-point value to the nearest whole number by adding a half before the shift:
// 0x18000 (1.5) gives 2 and 0x17FFF gives 1.
int64_t round16(int64_t v) { return (v + 0x8000) >> 16; }

// Rolling the wind draws from the match's random generator, so its state is kept along with the
// settings and put back.
struct WindTest : ::testing::Test {
    GameSettings saved = SETTINGS_block;
    uint32_t rng[6];
    void SetUp() override { MATCH_RandomGetState(rng); }
    void TearDown() override {
        SETTINGS_block = saved;
        MATCH_RandomSetState(rng);
        STADIUM_Select(0);
    }
};

// Adds four 14-bit draws. The largest sum is 4 x 16383 = 65532, so it stays below 65536, and sums
// near the middle are more likely than the extremes.
int32_t sum4() {
    int32_t s = 0;
    for (int i = 0; i < 4; ++i) s += static_cast<int32_t>(MATCH_RandomNext() & 0x3FFF);
    return s;
}

}  // namespace

TEST_F(WindTest, OffOrZeroValuesGiveNoWind) {
    SETTINGS_block.windOption = 0;
    STADIUM_Select(3);
    // Both start non-zero, so the zeros below prove that the roll wrote them.
    MATCH_state.windSpeed = MATCH_state.windDirection = 77;
    STADIUM_RollWind();
    EXPECT_EQ(MATCH_state.windSpeed, 0);
    EXPECT_EQ(MATCH_state.windDirection, 0);
    SETTINGS_block.windOption = 1;
    STADIUM_Select(8);  // a = b = 0
    STADIUM_RollWind();
    EXPECT_EQ(MATCH_state.windSpeed, 0);
}

// The expected wind is worked out first from a copy of the generator's state. The state is then
// put back, so STADIUM_RollWind draws the same numbers. The speed draws must come before the
// direction draw in both, or the sequences would part.
TEST_F(WindTest, FormulaWithTheMatchGeneratorAndWithExchangedValues) {
    SETTINGS_block.windOption = 1;
    SETTINGS_block.netGame = 0;
    struct Case {
        int32_t stadium;
        uint8_t lighting;
    };
    for (const Case c : {Case{3, 1}, Case{3, 3}, Case{9, 2}}) {
        STADIUM_Select(c.stadium);
        SETTINGS_block.lightingCode = c.lighting;
        const uint32_t word = STADIUM_Table[c.stadium].packed;
        const bool day = c.lighting == 0 || c.lighting == 1 || c.lighting == 6;
        // The packed word holds separate day and night values: a at bit 13 and b at bit 17 by day,
        // a at bit 4 and b at bit 8 by night. The low four bits are a direction code.
        const int64_t a = day ? (word >> 13) & 15 : (word >> 4) & 15;
        const int64_t b = day ? (word >> 17) & 31 : (word >> 8) & 31;
        uint32_t state[6];
        MATCH_RandomGetState(state);
        const int64_t r = sum4();
        const int32_t dirRoll = (word & 15) == 9 ? MATCH_Rand15() : sum4();
        MATCH_RandomSetState(state);
        STADIUM_RollWind();
        // Needs 64 bits: with r at 65532 and a factor of only 1, the product with 167563 is
        // already about 11 billion.
        const int64_t speed = round16((4 * a - b + round16((2 * b - a) * r)) * r * 167563);
        EXPECT_EQ(MATCH_state.windSpeed, speed) << c.stadium;
        if ((word & 15) == 9)
            EXPECT_EQ(MATCH_state.windDirection, dirRoll);
        else
            EXPECT_EQ(MATCH_state.windDirection, (dirRoll - int32_t(word & 15) * 8192 - 16384) & 0xFFFF);
        EXPECT_GT(MATCH_state.windSpeed, 0);
    }
    // A network game takes the three exchanged values and draws nothing.
    SETTINGS_block.netGame = 1;
    STADIUM_Select(3);
    SETTINGS_block.lightingCode = 1;
    STADIUM_RollNetWind(STADIUM_NetWind);
    uint32_t before[6], after[6];
    // The snapshot is taken after the exchanged values are rolled, so it measures STADIUM_RollWind
    // alone.
    MATCH_RandomGetState(before);
    STADIUM_RollWind();
    MATCH_RandomGetState(after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
    const int64_t a = (STADIUM_Table[3].packed >> 13) & 15, b = (STADIUM_Table[3].packed >> 17) & 31;
    const int64_t r = STADIUM_NetWind[0];
    EXPECT_EQ(MATCH_state.windSpeed, round16((4 * a - b + round16((2 * b - a) * r)) * r * 167563));
    EXPECT_EQ(MATCH_state.windDirection, (STADIUM_NetWind[2] - 3 * 8192 - 16384) & 0xFFFF);
    STADIUM_Select(9);
    STADIUM_RollWind();
    // Of the three exchanged values, the first sets the speed, the second is the direction for
    // code 9 and the third is the roll for the other codes.
    EXPECT_EQ(MATCH_state.windDirection, STADIUM_NetWind[1]);
}

// ---- detail options and render states --------------------------------------------

namespace {

// Log of the render states set, in call order. The two recorders stand in for the render module's
// procedures and return 1.
std::vector<std::pair<int32_t, intptr_t>> states;
int32_t recordState(int32_t state, intptr_t value) {
    states.emplace_back(state, value);
    return 1;
}
std::vector<int32_t> clips;
// Keeps just the right and bottom edges of the latest clip rectangle.
int32_t recordClip(int32_t, int32_t, int32_t x1, int32_t y1) {
    clips = {x1, y1};
    return 1;
}

// The whole procedure table is copied before the recorders go in, so restoring it brings back both
// entries at once.
struct DetailTest : ::testing::Test {
    GameSettings saved = SETTINGS_block;
    VEXHAL_PROCS procs = VEXHAL_procs;
    void SetUp() override {
        states.clear();
        VEXHAL_procs.setstate = recordState;
        VEXHAL_procs.clip = recordClip;
        SCENE_MenuOwnerLocal = 1;
        SCENE_LowResMode = 0;
    }
    void TearDown() override {
        SETTINGS_block = saved;
        VEXHAL_procs = procs;
        RenderClass = 0;
        SCENE_HalfHeight = 0;
        SCENE_LowResMode = 0;
    }
};

}  // namespace

TEST_F(DetailTest, PresetsSetTheSixWordsAndApplyThem) {
    RenderClass = 1;
    SCENE_DetailPresetLow();
    EXPECT_EQ(std::vector<int32_t>(SCENE_DetailOptions(), SCENE_DetailOptions() + 6),
              (std::vector<int32_t>{0, 0, 0, 1, 1, 0}));
    EXPECT_EQ(SCENE_LodDistances[2], 80);
    SCENE_DetailPresetMedium();
    const std::vector<int32_t> medium(SCENE_DetailOptions(), SCENE_DetailOptions() + 6);
    EXPECT_EQ(SCENE_LodDistances[0], 30);
    SCENE_DetailPresetHigh();
    const std::vector<int32_t> high(SCENE_DetailOptions(), SCENE_DetailOptions() + 6);
    EXPECT_EQ(SCENE_LodDistances[1], 100);
    EXPECT_EQ(medium[0], 1);
    EXPECT_EQ(high[0], 2);
    // Medium and high differ only in the first word, which is 1 for medium and 2 for high.
    EXPECT_TRUE(std::equal(medium.begin() + 1, medium.end(), high.begin() + 1));
    EXPECT_EQ(states.back(), (std::pair<int32_t, intptr_t>{STATE_FILTER, 1}));
    // A remote menu owner changes nothing.
    SCENE_MenuOwnerLocal = 0;
    SCENE_DetailPresetLow();
    EXPECT_EQ(SCENE_DetailOptions()[0], 2);
}

TEST_F(DetailTest, LowResolutionStatesInTheSoftwareMode) {
    RenderClass = RENDERCLASS_SOFTWARE;
    // Each mode differs from the one before it, which matters because an unchanged option sends no
    // states. Modes 2 and 3 halve the view, so the clip ends at 240 rows instead of 480.
    for (int32_t mode : {2, 0, 3}) {
        states.clear();
        SCENE_DetailOptions()[3] = mode;
        SCENE_FullRepaint = 0;
        SCENE_ApplyDetailOptions();
        EXPECT_EQ(SCENE_FullRepaint, 1);
        ASSERT_EQ(states.size(), 1u);
        EXPECT_EQ(states[0], (std::pair<int32_t, intptr_t>{STATE_VIEWSPLIT, mode}));
        EXPECT_EQ(SCENE_HalfHeight, mode != 0 ? 1 : 0);
        ASSERT_EQ(clips.size(), 2u);
        EXPECT_EQ(clips[1] * (mode != 0 ? 2 : 1), 480);
    }
    // An unchanged option repaints nothing.
    states.clear();
    SCENE_FullRepaint = 0;
    SCENE_ApplyDetailOptions();
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(SCENE_FullRepaint, 0);
}

// Class 3 and the software class each set nine states, and for software all the values are 0. With
// no render class nothing is sent.
TEST_F(DetailTest, RenderStatesPerClass) {
    RenderClass = 3;
    SCENE_SetRenderStates();
    EXPECT_EQ(states.size(), 9u);
    EXPECT_EQ(states.back(), (std::pair<int32_t, intptr_t>{STATE_ALPHA, 0}));
    states.clear();
    RenderClass = RENDERCLASS_SOFTWARE;
    SCENE_SetRenderStates();
    EXPECT_EQ(states.size(), 9u);
    for (const auto& s : states) EXPECT_EQ(s.second, 0);
    states.clear();
    RenderClass = RENDERCLASS_NONE;
    SCENE_SetRenderStates();
    EXPECT_TRUE(states.empty());
}

// An argument of 1 takes the copy and clears the change count. With 0, a copy that differs is
// written into the options and applied, which counts as one change and moves the first distance to
// 60. A second call finds the two equal and leaves the count at 1.
TEST_F(DetailTest, MenuCopyIsTakenOnTheFirstFrameAndAppliedOnChange) {
    RenderClass = 1;
    SCENE_DetailOptions()[0] = 0;
    SCENE_RestoreDetailOptions(1);
    EXPECT_EQ(SCENE_OptionsChanges, 0);
    SCENE_OptionsCopy[0] = 2;
    SCENE_RestoreDetailOptions(0);
    EXPECT_EQ(SCENE_DetailOptions()[0], 2);
    EXPECT_EQ(SCENE_OptionsChanges, 1);
    EXPECT_EQ(SCENE_LodDistances[0], 60);
    SCENE_RestoreDetailOptions(0);
    EXPECT_EQ(SCENE_OptionsChanges, 1);
    EXPECT_EQ(SCENE_SaveDetailOptions(0xFF), 1);
}
