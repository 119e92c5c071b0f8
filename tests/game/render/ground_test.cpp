#include "game/render/ground.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "game/render/scene.h"
#include "game/render/rstate.h"
#include "game/render/stadium.h"
#include "game/render/uniform.h"
#include "tests/game/render/anim_fixture.h"
#include "tests/game/render/recording_fixture.h"

namespace {

using recording::QUAD;
using recording::TEXTURE;
using recording::TRI;

class Markings : public recording::Recording {
  protected:
    void SetUp() override {
        Recording::SetUp();
        saved = STADIUM_Current;
        record.groundColour = 0x204060;
        STADIUM_Current = &record;
        // Above home plate, looking down the field.
        VIEW_Build(&view, PITCH, 0.7853982f, 0, 0, 1500, -1500, 640, 480, 0, 0, 0.7853982f, 0.7853982f);
    }
    void TearDown() override {
        STADIUM_Current = saved;
        SCENE_BlendFixed = 0;
    }
    std::set<uint32_t> colours() const {
        std::set<uint32_t> out;
        for (const recdisplay::Call& c : drawn())
            if (c.entry == TRI || c.entry == QUAD)
                for (const VEXHAL_VERTEX& v : c.vertices) out.insert(v.colour);
        return out;
    }
    static constexpr float PITCH = -0.6f;
    StadiumRecord record{};
    const StadiumRecord* saved = nullptr;
};

TEST_F(Markings, TheLineFadeTintsTheChalkTowardTheGround) {
    for (auto [fade, alpha] : {std::pair{0, 255u}, {0x8000, 153u}, {0x10000, 51u}})
        EXPECT_EQ(SCENE_MarkingAlpha(fade), alpha) << fade;
    for (auto [factor, tinted] :
         {std::pair{0, 0xC8C8C8u}, {0xCCCC, 0x425B75u}, {0xE666, 0x314E6Au}, {0x10000, 0x204060u}})
        EXPECT_EQ(SCENE_TintToGround(0xFFC8C8C8u, factor), tinted) << factor;
}

TEST_F(Markings, DrawnOnlyWithTheStadiumsMarkingBitAndFadedByTheLineFade) {
    SCENE_BlendFixed = 0x10000;
    SCENE_DrawGround(&view);
    EXPECT_TRUE(colours().empty());

    record.packed = GROUND_MARKINGBIT;
    display.mark();
    SCENE_DrawGround(&view);
    const std::set<uint32_t> c = colours();
    // Plate, the tinted box corners at 80 and 90 percent, and the opaque foul lines.
    for (uint32_t expected : {0x33F0F0F0u, 0x33425B75u, 0x33314E6Au, 0x33C8C8C8u, 0xFFC8C8C8u})
        EXPECT_EQ(c.count(expected), 1u) << std::hex << expected;
}

// The sample install's models (the base among them) and the field's part-texture entries
// given stand-in textures, module values the recording module receives as they are.
class FieldBases : public Markings {
  protected:
    static constexpr intptr_t BASE_TEXTURE = 5, CHALK_TEXTURE = 7;
    void SetUp() override {
        Markings::SetUp();
        savedBase = UNIFORM_PartTextures[UNIFORM_PT_BASE];
        savedChalk = UNIFORM_PartTextures[UNIFORM_PT_CHALK];
        UNIFORM_PartTextures[UNIFORM_PT_BASE].shape = &shape;
        UNIFORM_PartTextures[UNIFORM_PT_BASE].texture = reinterpret_cast<DTEX*>(BASE_TEXTURE);
        UNIFORM_PartTextures[UNIFORM_PT_CHALK].shape = &shape;
        UNIFORM_PartTextures[UNIFORM_PT_CHALK].texture = reinterpret_cast<DTEX*>(CHALK_TEXTURE);
        auto f = animwriter::matchFiles();
        f["ymdldata.mot"] = animwriter::writeModelDataWithBase();
        animtest::useFiles(f);
        ANIM_MatchHooks hooks{};
        hooks.ticks = animtest::hookTicks;
        ANIM_SetMatchHooks(&hooks);
        FigureAnim* list[ANIM_FIGURES];
        for (int i = 0; i < ANIM_FIGURES; ++i) list[i] = &figures[i];
        ANIM_BindFigures(list, ANIM_FIGURES);
        ASSERT_EQ(ANIM_LoadMatchData(), 1) << ANIM_LastError();
        record.packed = GROUND_MARKINGBIT;
        // High over the mound, looking down at the infield.
        VIEW_Build(&view, -0.9f, 0.7853982f, 0, 0, 1000, 0, 640, 480, 0, 0, 0.7853982f, 0.7853982f);
        RSTATE_Set(STATE_CULL, 1);
        display.mark();
    }
    void TearDown() override {
        ANIM_FreeAll();
        ANIM_BindFigures(nullptr, 0);
        ANIM_SetMatchHooks(nullptr);
        UNIFORM_PartTextures[UNIFORM_PT_BASE] = savedBase;
        UNIFORM_PartTextures[UNIFORM_PT_CHALK] = savedChalk;
        Markings::TearDown();
    }
    // The polygons drawn, each with the texture current when it was drawn.
    std::vector<std::pair<intptr_t, recdisplay::Call>> polygons() const {
        std::vector<std::pair<intptr_t, recdisplay::Call>> out;
        intptr_t current = -1;
        for (const recdisplay::Call& c : drawn()) {
            if (c.entry == TEXTURE)
                current = c.args[0];
            else if (c.entry == TRI || c.entry == QUAD)
                out.push_back({current, c});
        }
        return out;
    }
    // Where a point of the bases' placement lands on the screen.
    VEXHAL_VERTEX onScreen(float x, float z) const {
        ViewRecord scaled = view;
        VIEW_Scale(&scaled, 4.0f);
        const float p[3] = {4 * x, 0, 4 * z};
        VEXHAL_VERTEX v{};
        uint32_t code = 0;
        VIEW_TransformVertices(1, p, &v, &code, &scaled);
        return v;
    }
    SHAPE shape{};
    PartTexture savedBase{}, savedChalk{};
    FigureAnim figures[ANIM_FIGURES]{};
};

TEST_F(FieldBases, TheChalkTexturesTheLinesAndEachBaseStandsOnItsPointFacingUp) {
    SCENE_DrawGround(&view);
    const auto drawnPolygons = polygons();
    int chalked = 0;
    std::vector<recdisplay::Call> bases;
    for (const auto& [texture, call] : drawnPolygons) {
        if (texture == CHALK_TEXTURE) ++chalked;
        if (texture == BASE_TEXTURE) bases.push_back(call);
    }
    // Home plate stays plain; the boxes and lines carry the chalk.
    EXPECT_GT(chalked, 0);
    EXPECT_NE(drawnPolygons.front().first, CHALK_TEXTURE);
    // One face a base, kept with culling on, around its point.
    ASSERT_EQ(bases.size(), 3u);
    const float points[3][2] = {{-20, 1420}, {-1440, 1440}, {-1420, 20}};
    for (int b = 0; b < 3; ++b) {
        const VEXHAL_VERTEX centre = onScreen(points[b][0], points[b][1]);
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (const VEXHAL_VERTEX& v : bases[static_cast<size_t>(b)].vertices) {
            left = std::min(left, v.x), right = std::max(right, v.x);
            top = std::min(top, v.y), bottom = std::max(bottom, v.y);
        }
        EXPECT_LT(left, centre.x) << b;
        EXPECT_GT(right, centre.x) << b;
        EXPECT_LT(top, centre.y) << b;
        EXPECT_GT(bottom, centre.y) << b;
        EXPECT_LT(right - left, 80.0f) << b;  // a base, not a stretch of the field
        // Culling 1 keeps a face whose corners turn with a positive screen area.
        const auto& v = bases[static_cast<size_t>(b)].vertices;
        ASSERT_GE(v.size(), 3u);
        EXPECT_GT((v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y), 0.0f) << b;
    }
    EXPECT_EQ(RSTATE_Get(STATE_CULL), 1);
}

}  // namespace
