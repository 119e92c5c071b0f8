/*
 * Checks how the match's figures get from actor state to the draw list and on to the screen.
 * SCENE_DrawPlayers picks the figures to show, takes pooled models for them and lists them by
 * distance; SCENE_DrawModels then draws that list, so the two run in this order. Players inspects
 * the list and the recorded draw calls, while SoftwareFigure renders through the software module
 * and judges the pixels read back. The tests work on globals: the base fixture renews the match
 * state before each test, but not the settings or the name flags.
 */
#include "game/render/figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/league/settings.h"
#include "game/render/balldraw.h"
#include "game/render/uniform.h"
#include "tests/game/render/figure_fixture.h"
#include "tests/support/pagechecksum.h"

namespace {

using figuretest::Figures;

class Players : public Figures {
  protected:
    // The base SetUp has to run first, as it loads the match data the model pool is built with.
    // Hiding the ball leaves the list to figures and bats, so tests can expect exact sizes.
    void SetUp() override {
        Figures::SetUp();
        SCENE_Detail.players = 1;
        SCENE_BallHidden = 1;
    }
    void TearDown() override {
        SCENE_BallHidden = 0;
        Figures::TearDown();
    }
    // A player standing at field (x, 0, z), side 0, roster slot = index.
    void stand(int i, int32_t x, int32_t z) {
        PlayerActor& a = actor(i);
        a.flags |= ACTOR_ACTIVE;
        // Indices run ten to a side: 3 is side 0, slot 3, and 13 is side 1, slot 3, the same actor
        // that MODEL_SetupPlayer(1, 3) prepares.
        a.record = MATCH_RecordHandle(i / 10, i % 10);
        a.pos[0] = x;
        a.pos[1] = 0;
        a.pos[2] = z;
    }
    // Drops the unused entries but keeps the order of MODEL_DrawList, so index 0 is the figure
    // drawn first.
    std::vector<DrawEntry> listed() const {
        std::vector<DrawEntry> out;
        for (const DrawEntry& e : MODEL_DrawList)
            if (e.kind != DRAW_NONE) out.push_back(e);
        return out;
    }
    std::vector<int32_t> parts(const RenderModel* r) const {
        std::vector<int32_t> out;
        for (int i = 0; i < r->partCount; ++i) out.push_back(r->parts[i].number);
        return out;
    }
};

TEST_F(Players, FiguresCloseOrBehindTheCameraAreDroppedAndTheRestListedFarFirst) {
    stand(0, 0, 100);  // near
    stand(1, 0, 4);    // metric 40: too close
    stand(2, 0, -50);  // behind the camera
    stand(3, 0, 300);  // far
    SCENE_DrawPlayers(&view);
    const std::vector<DrawEntry> e = listed();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].figure, &actor(3).figure);
    EXPECT_EQ(e[1].figure, &actor(0).figure);
    // Keys grow with distance and the list runs from high to low, which lets near figures paint
    // over far ones.
    EXPECT_GT(e[0].key, e[1].key);
    EXPECT_EQ(e[0].kind, DRAW_PLAYER);
    ASSERT_NE(e[1].model, nullptr);
    // The draw pass draws the far figure's polygons before the near one's.
    SCENE_DrawModels(&view, 0);
    // Compares the first vertex of the first and the last draw call; a greater z is farther away,
    // so the first must exceed the last.
    float first = 0, last = 0;
    bool seen = false;
    for (const recdisplay::Call& c : display.calls()) {
        if (c.entry.find("draw") == std::string::npos) continue;
        if (!seen) first = c.vertices[0].z;
        seen = true;
        last = c.vertices[0].z;
    }
    ASSERT_TRUE(seen);
    EXPECT_GT(first, last);
}

TEST_F(Players, TheDetailDistancesChooseTheLevel) {
    struct Case {
        int32_t d[3];
    };
    for (const Case c : {Case{{10, 25, 80}}, Case{{30, 60, 100}}, Case{{60, 100, 150}}}) {
        std::memcpy(SCENE_LodDistances, c.d, sizeof c.d);
        for (int level = 0; level < 3; ++level) {
            // A level's distance is its exclusive upper bound, scaled by 64. With 30 in d[0],
            // metric 1919 is still level 0 and 1920 is already level 1; past d[2] comes level 3.
            EXPECT_EQ(SCENE_LevelOf(64 * c.d[level] - 1), level);
            EXPECT_EQ(SCENE_LevelOf(64 * c.d[level]), level + 1);
        }
    }
}

TEST_F(Players, EachLevelTakesItsPoolClassAndAFullClassFallsBackToTheNextLevel) {
    stand(0, 0, 100);
    // One metric for each level under the fixture's distances 30, 60 and 100: 1919, 3839, 6399 and
    // 6400 give levels 0 to 3. The capacities below fall as the level rises.
    const int32_t metrics[4] = {64 * 30 - 1, 64 * 60 - 1, 64 * 100 - 1, 64 * 100};
    const int32_t capacity[4] = {822, 501, 179, 92};
    for (int level = 0; level < 4; ++level) {
        // Models stay taken until released, so each round starts with a full pool and a fallback
        // can't disguise a wrong choice of class.
        SCENE_ReleaseModels();
        RenderModel* r = SCENE_PlayerModel(&actor(0), metrics[level]);
        ASSERT_NE(r, nullptr) << level;
        EXPECT_EQ(r->capacity, capacity[level]) << level;
    }
    SCENE_ReleaseModels();
    // Empties the class of 822-capacity models by taking as many as it has slots. Metric 10 is
    // level 0, so each request must be met from that class.
    for (int i = 0; i < SCENE_ModelClasses[3].slots; ++i)
        ASSERT_EQ(SCENE_PlayerModel(&actor(0), 10)->capacity, 822);
    RenderModel* fallback = SCENE_PlayerModel(&actor(0), 10);
    ASSERT_NE(fallback, nullptr);
    // With level 0 used up, the same metric yields the capacity that 3839 got above, one level
    // down. The part number is checked too, because the parts must fit the model actually handed
    // out.
    EXPECT_EQ(fallback->capacity, 501);
    EXPECT_EQ(fallback->parts[0].number, 44);
    // Nothing of any size left: no model, and the draw pass skips such an entry.
    while (SCENE_PlayerModel(&actor(0), 10) != nullptr) {
    }
    MODEL_ClearDrawList();
    // The entry is inserted by hand with a null model, the state a figure is in when the pool has
    // run dry; the draw pass must pass over it without a draw call.
    MODEL_InsertDraw({DRAW_PLAYER, 100, &actor(0).figure, nullptr});
    SCENE_DrawModels(&view, 1);
    EXPECT_EQ(count("draw"), 0);
}

TEST_F(Players, JerseyPartsFollowTheParityOfTheName) {
    UNIFORM_NamesShown[0] = UNIFORM_NamesShown[1] = 1;
    stand(0, 0, 100);
    struct Case {
        const char* name;
        int32_t first[3];
    };
    // Parity is that of the name's length: "Odd" has three letters and "Even" four. The numbers
    // are the third part in the list at levels 0, 1 and 2, as index 2 holds the jersey part.
    for (const Case c : {Case{"Odd", {24, 41, 11}}, Case{"Even", {16, 32, 5}}}) {
        std::strcpy(MATCH_state.names[0][0], c.name);
        for (int level = 0; level < 3; ++level) {
            int32_t list[MODEL_MAXPARTS];
            const int32_t n = SCENE_PlayerPartList(&actor(0), level, list);
            ASSERT_GE(n, 5);
            EXPECT_EQ(list[2], c.first[level]) << c.name << " " << level;
        }
    }
    int32_t list[MODEL_MAXPARTS];
    // The farthest level has just two parts, so there is no third entry to depend on the name.
    EXPECT_EQ(SCENE_PlayerPartList(&actor(0), 3, list), 2);
    UNIFORM_NamesShown[0] = UNIFORM_NamesShown[1] = 0;
}

TEST_F(Players, CatcherAndUmpireLists) {
    UNIFORM_NamesShown[0] = UNIFORM_NamesShown[1] = 1;
    stand(0, 0, 100);
    std::strcpy(MATCH_state.names[0][0], "Catch");
    // Both flags go on the actor's figure, and SCENE_PlayerPartList reads them there to build the
    // catcher's list instead of an ordinary player's.
    actor(0).figure.flags |= ANIMF_CATCHER | ANIMF_FIELDING;
    struct Case {
        int who;  // 0 catcher, 1 home-plate umpire, 2 field umpire
        int level;
        std::vector<int32_t> parts;
    };
    // Order counts as well as content. The name "Catch" has five letters, so the catcher's third
    // part is the odd-length jersey: 24 at level 0 and 11 at level 2. The part 0x8012 is the only
    // number here with its top bit set.
    const Case cases[] = {
        {0, 0, {15, 30, 24, 22, 23, 21, 25, 28, 29, 17}},
        {0, 2, {4, 7, 11, 9, 10, 6, 3}},
        {0, 3, {12, 13}},
        {1, 0, {15, 30, 26, 27, 28, 29, 20}},
        {1, 1, {31, 44, 45, 46, 36, 42, 37}},
        {2, 0, {0x8012, 30, 26, 27, 28, 29, 20}},
        {2, 2, {4, 7, 8}},
        {2, 3, {12, 14}},
    };
    for (const Case& c : cases) {
        int32_t list[MODEL_MAXPARTS];
        const int32_t n = c.who == 0 ? SCENE_PlayerPartList(&actor(0), c.level, list)
                                     : SCENE_UmpirePartList(c.who == 1, c.level, list);
        EXPECT_EQ(std::vector<int32_t>(list, list + n), c.parts) << c.who << " " << c.level;
    }
    // The morphable part comes from the morph record with its slot.
    RenderModel* r = SCENE_UmpireModel(10, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->parts[0].morphSlot, 0);
    EXPECT_EQ(r->parts[0].model, ANIM_Morph()->record);
    // A slot of -1 marks a part that doesn't morph, so slot 0 is a valid slot and can't serve as
    // "none".
    EXPECT_EQ(r->parts[1].morphSlot, -1);
    UNIFORM_NamesShown[0] = UNIFORM_NamesShown[1] = 0;
}

TEST_F(Players, TheBattingViewHidesTheCatcherAndThePlateUmpire) {
    stand(0, 0, 100);
    stand(1, 20, 100);
    // The catcher is stored as actor index plus one, so 2 means actor 1.
    MATCH_state.catcher = 2;  // actor 1
    MATCH_state.umpires[0].word = 1;
    MATCH_state.umpires[0].pos[2] = 110;
    CAMERA_State.battingViewFlag = 1;
    struct Case {
        uint8_t cameraSetting;
        size_t listed;
    };
    // The view flag alone isn't enough. With camera setting 1 the catcher and the plate umpire
    // drop out and one figure of three is left; with setting 3 all three stay.
    for (const Case c : {Case{1, 1}, Case{3, 3}}) {
        SETTINGS_block.cameraView[0] = c.cameraSetting;
        SCENE_DrawPlayers(&view);
        EXPECT_EQ(listed().size(), c.listed) << int(c.cameraSetting);
    }
    // Goes back to the setting that hid them, so that the cleared flag is the only difference from
    // the first case and must account for all three figures returning.
    SETTINGS_block.cameraView[0] = 1;
    CAMERA_State.battingViewFlag = 0;
    SCENE_DrawPlayers(&view);
    EXPECT_EQ(listed().size(), 3u);
}

TEST_F(Players, AHeldBatFollowsJointNineteenWithItsRewardSize) {
    stand(0, 0, 100);
    FigureAnim* f = &actor(0).figure;
    // SCENE_PlaceBat reads the joint matrices, so they have to be built beforehand.
    ANIM_BuildJointMatrices(f, actor(0).pos, 0);
    // The bat's joint is used as an index below, so the skeleton must have more joints than that
    // number.
    ASSERT_GT(f->jointCount, MODEL_BATJOINT);
    MATCH_state.teams[0] = 4;
    MATCH_state.battingSide = 0;
    const uint32_t saved = SETTINGS_block.teamRewards[4];
    RenderModel model{};
    struct Case {
        int reward;
        float size;
    };
    for (const Case c : {Case{-1, 0.25f}, Case{22, 0.375f}, Case{23, 0.125f}}) {
        // Rewards are bits in the team's word, and side 0 is team 4 here: reward 22 sets bit 22,
        // while -1 stands for no reward and clears the word.
        SETTINGS_block.teamRewards[4] = c.reward < 0 ? 0 : 1u << c.reward;
        SCENE_PlaceBat(&view, f, &model);
        const float* mats = ANIM_JointMatrices(f);
        // A joint takes twelve floats, nine for the rotation and then three for the position.
        // Joint 19 starts at 228, so its position is at 237 to 239 and must become the bat's own.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(MODEL_Bat.transform[9 + k], mats[12 * MODEL_BATJOINT + 9 + k]);
        const float* t = MODEL_Bat.transform;
        // The length of a matrix column is the scale of that axis, so this measures the bat's size
        // whatever way the joint is turned.
        EXPECT_NEAR(std::sqrt(t[0] * t[0] + t[3] * t[3] + t[6] * t[6]), c.size, 1e-5f) << c.reward;
        const float* l = MODEL_Bat.lighting;
        // The lighting matrix must keep unit length, or a resized bat would also be lit brighter
        // or darker.
        EXPECT_NEAR(std::sqrt(l[1] * l[1] + l[4] * l[4] + l[7] * l[7]), 1.0f, 1e-5f);
        EXPECT_EQ(MODEL_Bat.trail[0][2], t[11]);
    }
    SETTINGS_block.teamRewards[4] = saved;
}

TEST_F(Players, ALooseBatGetsItsDrawKey) {
    MATCH_state.bat.state = 2;
    MATCH_state.bat.owner = 0;
    static constexpr float unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(MATCH_state.bat.orientation, unit, sizeof unit);
    MATCH_state.bat.pos[2] = 250 * 65536;  // 16.16 field units
    SCENE_DrawPlayers(&view);
    // The position is 16.16 fixed point and the key has four steps to a field unit: 250 units give
    // 1000.
    EXPECT_EQ(MODEL_Bat.key, 250 * 4);
    SCENE_DrawModels(&view, 0);
    bool found = false;
    // The draw pass leaves its entries in the list, so the bat can still be looked up afterwards.
    for (const DrawEntry& e : MODEL_DrawList)
        if (e.kind == DRAW_LOOSEBAT) {
            found = true;
            EXPECT_EQ(e.key, 250 * 4);
        }
    EXPECT_TRUE(found);
    EXPECT_GT(count("quad"), 0);
}

TEST_F(Players, SetupGivesTheRewardVariantAndMarksRepaintFaces) {
    MATCH_state.teams[1] = 6;
    const uint32_t saved = SETTINGS_block.teamRewards[6];
    struct Case {
        uint32_t rewards;
        int32_t variant;
    };
    // Bit 0 gives 1000, and bit 1 gives 1001 even when bit 14 is also set. Bits 14 and 15 together
    // give 1002, and an empty word gives -1, no variant.
    for (const Case c :
         {Case{0, -1}, Case{1u << 14 | 1u << 15, 1002}, Case{1u << 1 | 1u << 14, 1001}, Case{1u, 1000}}) {
        SETTINGS_block.teamRewards[6] = c.rewards;
        MODEL_SetupPlayer(1, 3);
        EXPECT_EQ(actor(13).figure.bodyVariant, c.variant);
        EXPECT_EQ(actor(13).figure.travelRate, actor(13).figure.heightScale);
    }
    SETTINGS_block.teamRewards[6] = saved;
    SCENE_MarkAllFacesForRepaint();
    for (int i = 0; i < MATCH_ACTOR_COUNT; ++i) EXPECT_NE(actor(i).flags & SCENE_FACEREPAINT, 0u);
}

TEST_F(Players, ThePoolIsBuiltWithTheMatchDataAndFreedWithIt) {
    int32_t n = 0;
    for (const ModelClass& c : SCENE_ModelClasses) n += c.slots;
    EXPECT_EQ(n, SCENE_MODELSLOTS);
    ASSERT_NE(SCENE_ModelSlot(SCENE_MODELSLOTS - 1), nullptr);
    // The slots of the largest class come last in the pool.
    EXPECT_EQ(SCENE_ModelSlot(SCENE_MODELSLOTS - 1)->capacity, 822);
    EXPECT_EQ(SCENE_ModelSlot(0)->parts[5].morphSlot, -1);
    // TearDown calls ANIM_FreeAll again after this, so freeing twice must do no harm.
    ANIM_FreeAll();
    EXPECT_EQ(SCENE_ModelSlot(0), nullptr);
}

}  // namespace

namespace {

class SoftwareFigure : public Figures {
  protected:
    // A name that isn't empty makes the base SetUp open this module instead of the recording one.
    std::string module() const override { return std::string("!") + HWSOFT_MODULEDIR + "/hwsoft.so"; }
    void SetUp() override {
        Figures::SetUp();
        VEXHAL_procs.setstate(STATE_DITHER, 0);
        VEXHAL_procs.setstate(STATE_TRANSPARENCY, 0);
        VEXHAL_procs.window(2);
        // The page is cleared to zero, and any other value later counts as painted. The ball is
        // hidden below because its pixels would count too.
        page.assign(640 * 480, 0);
        ASSERT_EQ(VEXHAL_procs.writerect(0, 0, 640, 480, page.data()), 1);
        SCENE_BallHidden = 1;
    }
    void TearDown() override {
        SCENE_BallHidden = 0;
        Figures::TearDown();
    }
    // Player 0 standing at field (x, 0, z), drawn alone; the page read back.
    void drawStanding(int32_t x, int32_t z, bool bat) {
        PlayerActor& a = actor(0);
        a.flags |= ACTOR_ACTIVE;
        a.record = MATCH_RecordHandle(0, 0);
        a.pos[0] = x;
        a.pos[1] = 0;
        a.pos[2] = z;
        if (bat) a.figure.flags |= ANIMF_BAT;
        SCENE_DrawPlayers(&view);
        // An entry with no model would be skipped and leave a blank page, so this reports the
        // cause before the pixels are judged.
        ASSERT_NE(MODEL_DrawList[0].model, nullptr);
        SCENE_DrawModels(&view, 0);
        ASSERT_EQ(VEXHAL_procs.readrect(0, 0, 640, 480, page.data()), 1);
    }
    // The painted pixels of the page read back, with the top and bottom rows they reach.
    struct Painted {
        // The starting values make a blank page fail height checks: bottom minus top is then -481.
        // The tests unpack the fields by position, so their order matters.
        int32_t count = 0, top = 480, bottom = -1;
    };
    Painted paintedRows() const {
        Painted p;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                if (page[size_t(y) * 640 + size_t(x)] != 0) {
                    ++p.count;
                    p.top = std::min(p.top, y);
                    p.bottom = std::max(p.bottom, y);
                }
        return p;
    }
    std::vector<uint16_t> page;
};

// The sample install's figures have faces: a player out on the field, seen from above the
// plate, stands well clear of a speck on the screen.
class SampleInstallFigure : public SoftwareFigure {
  protected:
    std::vector<uint8_t> modelData() const override { return animwriter::writeModelDataWithBase(); }
};

TEST_F(SampleInstallFigure, APlayerOnTheFieldIsSeenStandingTall) {
    VIEW_Build(&view, 0, 0, 0, 0, 40.0f, 0, 640, 480, 0, 0, 0.78539816f, 0.78539816f);
    drawStanding(0, 200, false);
    const auto [painted, top, bottom] = paintedRows();
    EXPECT_GT(painted, 100);
    // The rows must differ by at least 25, which a few scattered pixels near one another can't
    // reach.
    EXPECT_GT(bottom - top, 24) << "top row " << top;
}

TEST_F(SoftwareFigure, ALitFigureHoldingTheBatMatchesItsChecksum) {
    drawStanding(0, 20, true);  // beyond the near plane (16 field units)
    int32_t painted = 0;
    for (uint16_t p : page) painted += p != 0;
    EXPECT_GT(painted, 500);
    // The checksum covers the whole page, so a single changed pixel alters it. The count above
    // tells a blank or nearly blank page from a changed picture.
    EXPECT_EQ(page_checksum(page), 2323793371u) << painted;
}

// The figure must meet the field where the view puts the ground under his feet: below the
// horizon, body rising up the screen, his faces the side the camera sees. The lowest vertex
// of the synthetic figure sits a little above his root.
TEST_F(SoftwareFigure, AFigureOnTheFieldStandsOnItsFeetBelowTheHorizon) {
    struct Case {
        float eyeHeight;
        int32_t z, painted;  // the least drawn at that distance
        bool overHisHead;
    };
    for (const Case c : {Case{10.0f, 40, 500, false}, Case{35.0f, 60, 200, true}}) {
        SCOPED_TRACE(c.eyeHeight);
        VIEW_Build(&view, 0, 0, 0, 0, c.eyeHeight, 0, 640, 480, 0, 0, 0.78539816f, 0.78539816f);
        // drawStanding doesn't clear the page, so without this the first case's pixels would be
        // counted in the second.
        std::fill(page.begin(), page.end(), uint16_t{0});
        ASSERT_EQ(VEXHAL_procs.writerect(0, 0, 640, 480, page.data()), 1);
        drawStanding(0, c.z, false);
        const auto [painted, top, bottom] = paintedRows();
        // The ground under him and a point two field units up.
        const auto z = static_cast<float>(c.z);
        // Two points, so xy[1] is the screen row of the ground and xy[3] the row two units above
        // it. Rows count downwards, hence the feet must lie between xy[3] and xy[1].
        const float ground[6] = {0, 0, z, 0, 2, z};
        int32_t xy[4];
        float depth[2];
        VIEW_ProjectPoints(2, ground, &view, xy, depth);
        ASSERT_GT(xy[1], 240) << "the ground ahead lies below the horizon";
        EXPECT_GT(painted, c.painted);
        EXPECT_LE(bottom, xy[1]) << "top row " << top;
        EXPECT_GE(bottom, xy[3]) << "top row " << top;
        EXPECT_LT(top, bottom - 80) << "the body rises from the feet";
        // Row 240 is the horizon, at the eye's height. From 10 units up his head reaches it or
        // rises above; from 35 the whole figure stays below.
        EXPECT_EQ(top > 240, c.overHisHead) << top;
    }
}

}  // namespace
