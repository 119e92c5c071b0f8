/*
 * Checks how figure meshes are lit, morphed, gathered into polygon pools, sorted and drawn, and
 * how the bat and its trail are added. Most tests assemble a model from part numbers, overwrite
 * its vertices, point its texture slots at choice records and then read the recorded display
 * calls. The morph test compares the loaded mesh bytes with a copy taken beforehand, since
 * stepping edits them in place. The closing tests build model data in memory, to see that
 * malformed meshes are refused and that gathering stops at a full pool.
 */
#include "game/render/modelmesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <span>
#include <string>
#include <cstring>
#include <vector>

#include "game/league/settings.h"
#include "game/render/face.h"
#include "game/render/figures.h"
#include "game/render/uniform.h"
#include "tests/game/render/figure_fixture.h"

namespace {

using figuretest::Figures;

// Part 12: 40 vertices (quads on 0..19, triangles on 20..34), texture slot 12; part 13 the
// same on slot 13.
class Mesh : public Figures {
  protected:
    // A null result is only recorded as a failure here, so callers assert on it themselves before
    // using the model.
    RenderModel* model(std::vector<int32_t> parts) {
        RenderModel* r = SCENE_AssembleModel(parts.data(), static_cast<int32_t>(parts.size()), nullptr, 0, 3);
        EXPECT_NE(r, nullptr);
        return r;
    }
    // Every polygon faces the camera at its own depth: quad q at 100 + 10 q, triangle t at
    // 300 + 10 t, each part `far` further on.
    static void place(RenderModel* r, int part, float far) {
        static constexpr float corner[4][2] = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
        // Each part takes 40 vertices of three floats, so part 1 starts at float 120.
        float* v = r->vertices + 3 * 40 * part;
        for (int i = 0; i < 40; ++i) {
            const bool quad = i < 20;
            // g is the polygon and k its corner. Vertex 25 gives triangle 1, corner 2: x = 10 + 3
            // = 13, y = 10 and z = far + 310. Vertices 35 to 39 get places too but belong to no
            // polygon.
            const int g = quad ? i / 4 : (i - 20) / 3;
            const int k = quad ? i % 4 : (i - 20) % 3;
            v[3 * i] = corner[k][0] + 3.0f * g;
            v[3 * i + 1] = corner[k][1];
            v[3 * i + 2] = far + (quad ? 100.0f : 300.0f) + 10.0f * g;
        }
    }
    // Points a slot at a choice record of the given part texture and render texture.
    static void dress(RenderModel* r, int slot, int record, int32_t partTexture, intptr_t texture) {
        // The model stores just the record number; the textures live in the shared FACE_Choices
        // table, so two slots given the same record would change together.
        r->choices[slot] = record;
        FACE_Choices[record].partTexture = partTexture;
        FACE_Choices[record].mirrored = 0;
        FACE_Choices[record].texture = reinterpret_cast<DTEX*>(texture);
    }
    int polygons(const char* kind) const { return count(kind); }
};

TEST_F(Mesh, TrianglesOnTheLogoEntriesAreSkippedButQuadsAreDrawn) {
    struct Case {
        int32_t partTexture;
        int triangles;
    };
    // Part texture 5 is the control: it is no logo entry, so all five triangles appear. The five
    // quads are expected in every case.
    for (const Case c : {Case{UNIFORM_PT_HOMELOGO, 0}, Case{UNIFORM_PT_AWAYLOGO, 0}, Case{5, 5}}) {
        SCENE_ReleaseModels();
        RenderModel* r = model({12});
        ASSERT_NE(r, nullptr);
        place(r, 0, 0);
        dress(r, 12, 0, c.partTexture, 0);
        display.mark();
        MODEL_DrawFigure(r, &view, nullptr);
        EXPECT_EQ(polygons("tri"), c.triangles) << c.partTexture;
        EXPECT_EQ(polygons("quad"), 5) << c.partTexture;
    }
}

TEST_F(Mesh, LightingOffDrawsOpaqueWhiteAndOnTheLitColours) {
    RenderModel* r = model({12});
    ASSERT_NE(r, nullptr);
    place(r, 0, 0);
    dress(r, 12, 0, 5, 0);
    // The low byte holds the vertex number, so a drawn colour can be traced back to its vertex.
    for (int i = 0; i < 30; ++i) r->colours[i] = 0x80000000u | static_cast<uint32_t>(i);
    SCENE_Detail.hardwareLighting = 0;
    MODEL_DrawFigure(r, &view, nullptr);
    std::vector<VEXHAL_VERTEX> drawn = vertices();
    ASSERT_FALSE(drawn.empty());
    for (const VEXHAL_VERTEX& v : drawn) EXPECT_EQ(v.colour, 0xFFFFFFFFu);

    SCENE_Detail.hardwareLighting = 1;
    display.mark();
    MODEL_DrawFigure(r, &view, nullptr);
    drawn = vertices();
    ASSERT_FALSE(drawn.empty());
    for (const VEXHAL_VERTEX& v : drawn) EXPECT_EQ(v.colour & 0xFFFFFF00u, 0x80000000u);
    // Quads come last (nearest); the last quad's corners are vertices 0..3 with their own colours.
    const std::vector<VEXHAL_VERTEX> last(drawn.end() - 4, drawn.end());
    std::vector<uint32_t> colours;
    for (const VEXHAL_VERTEX& v : last) colours.push_back(v.colour & 0xFF);
    // Sorted because the test asks which corners were drawn and not in what order.
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(colours, (std::vector<uint32_t>{0, 1, 2, 3}));
}

TEST_F(Mesh, PolygonsComeBackToFrontAndTexturesAreSetOnlyWhenTheyChange) {
    RenderModel* r = model({12, 13});
    ASSERT_NE(r, nullptr);
    place(r, 0, 0);
    // The second part lies at 1100 to 1340 and the first at 100 to 340. Their depths never
    // interleave, so back-to-front order draws one part entirely before the other and needs just
    // two texture changes.
    place(r, 1, 1000);
    dress(r, 12, 0, 5, 3);
    dress(r, 13, 1, 6, 5);
    MODEL_DrawFigure(r, &view, nullptr);
    // Starts above the first polygon's screen depth, so that the first comparison holds.
    float previous = 2.0f;
    int polys = 0;
    std::vector<intptr_t> textures;
    for (const recdisplay::Call& c : display.calls()) {
        if (c.entry == recording::TEXTURE) textures.push_back(c.args[0]);
        if (c.entry.find("draw") == std::string::npos) continue;
        float z = 0;
        for (const VEXHAL_VERTEX& v : c.vertices) z += v.z;
        // Compares the mean depth of the corners, which also works for triangles and quads mixed
        // in one list.
        z /= static_cast<float>(c.vertices.size());
        EXPECT_LE(z, previous);
        previous = z;
        ++polys;
    }
    // Two parts with five quads and five triangles each.
    EXPECT_EQ(polys, 20);
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_NE(textures[0], textures[1]);
}

TEST_F(Mesh, MirroredFiguresCullTheOtherWinding) {
    RenderModel* r = model({12});
    ASSERT_NE(r, nullptr);
    place(r, 0, 0);
    for (int mirrored : {0, 1}) {
        r->mirrored = mirrored;
        MODEL_DrawFigure(r, &view, nullptr);
        // Mirroring reverses the order in which a face's corners turn on the screen, so the cull
        // mode has to change with it or the front faces would vanish.
        EXPECT_EQ(display.state(STATE_CULL), mirrored ? 1 : 2);
    }
}

TEST_F(Mesh, PolygonsWhollyOutsideOnePlaneAreNotGathered) {
    RenderModel* r = model({12});
    ASSERT_NE(r, nullptr);
    place(r, 0, 0);
    // Depths stay within 340, so an x near 5000 puts every corner beyond the same side plane.
    for (int i = 0; i < 40; ++i) r->vertices[3 * i] += 5000.0f;  // all right of the screen
    MODEL_DrawFigure(r, &view, nullptr);
    EXPECT_EQ(MODEL_PoolTriangles() + MODEL_PoolQuads(), 0);
}

TEST_F(Mesh, LitColoursOfBothLightSets) {
    struct Case {
        int32_t slot;
        uint32_t up, down;
    };
    FigureAnim* f = &actor(0).figure;
    f->heightScale = f->girthScale = 65536;
    float* mats = ANIM_JointMatrices(f);
    ASSERT_NE(mats, nullptr);
    for (int j = 0; j < f->jointCount; ++j) {
        // A joint matrix is twelve floats, nine of rotation and three of position; clearing them
        // all leaves just the diagonal set below.
        std::memset(mats + 12 * j, 0, 12 * sizeof(float));
        mats[12 * j] = mats[12 * j + 4] = mats[12 * j + 8] = 0.25f;  // as posed at scale 1.0
    }
    // Normal (0, 1, 0): c = B (A n) + ambient, each clamped; the reverse normal gives the ambient.
    for (const Case c : {Case{1, 0xFFFBFFFFu, 0xFF757575u}, Case{2, 0xFFE1CDA4u, 0xFFA38E66u}}) {
        // The lights have to be chosen before the figure is lit, as the colours are computed in
        // that call.
        MODEL_SetLightsForSlot(c.slot);
        SCENE_ReleaseModels();
        RenderModel* r = model({12});
        ASSERT_NE(r, nullptr);
        MODEL_LightFigure(r, r->vertices, f);
        // Only the first 30 of the part's 40 vertices carry lit colours.
        for (int i = 0; i < 30; ++i) EXPECT_EQ(r->colours[i], c.up) << c.slot << " " << i;
        float l[9];
        static const float unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        MODEL_LightMatrix(unit, l);
        // Normals are stored with 4096 as 1.0, so this is (0, -1, 0). The direct call covers the
        // case facing away from the light, which the mesh's own upward normals do not reach.
        const int16_t down[3] = {0, -4096, 0};
        EXPECT_EQ(MODEL_LitColour(l, down, 0.0f), c.down) << c.slot;
    }
}

TEST_F(Mesh, MorphsSteppedForwardAndBackLeaveTheMeshAsLoaded) {
    const ModelRecord* m = ANIM_GetModel(ANIM_MORPHMODEL);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->count, 70);
    // Copied before the first step, because morphs add their offsets to the loaded vertices
    // themselves. A vertex takes 8 bytes, and there are 70.
    const std::vector<uint8_t> loaded(m->data + m->word[MESH_VERTICES],
                                      m->data + m->word[MESH_VERTICES] + 8 * 70);
    // Gives the change of one coordinate since loading: component c of vertex v, read as a
    // little-endian 16-bit number, less the same number in the copy.
    auto vertex = [&](int v, int c) {
        const uint8_t* p = m->data + m->word[MESH_VERTICES] + 8 * v + 2 * c;
        const uint8_t* q = loaded.data() + 8 * v + 2 * c;
        return static_cast<int16_t>(p[0] | p[1] << 8) - static_cast<int16_t>(q[0] | q[1] << 8);
    };
    MorphState* ms = ANIM_Morph();
    MODEL_StepMorph(0, 0);
    EXPECT_EQ(vertex(0, 0), 3);
    EXPECT_EQ(vertex(0, 1), -2);
    EXPECT_EQ(vertex(0, 2), 5);
    EXPECT_EQ(vertex(10, 0), -1);
    EXPECT_EQ(vertex(11, 2), -15);
    MODEL_StepMorph(0, 99);  // held at the last frame
    EXPECT_EQ(ms->frame, 2);
    EXPECT_EQ(vertex(64, 0), 3);
    // Offsets add up over frames: the 5 from frame 0 is still there under the later -15, giving
    // -10.
    EXPECT_EQ(vertex(0, 2), 5 - 15);
    MODEL_StepMorph(1, 1);  // the old sequence is undone first
    EXPECT_EQ(ms->sequence, 1);
    EXPECT_EQ(vertex(0, 0), -1 + 3);
    EXPECT_EQ(vertex(2, 0), -1);
    // Sequence 0 had moved this vertex by 3; zero shows that the change of sequence took its
    // offsets out again.
    EXPECT_EQ(vertex(64, 0), 0);
    // Frame -1 stands before the first frame, so stepping there removes every offset and the bytes
    // must match exactly.
    MODEL_StepMorph(1, -1);
    EXPECT_EQ(ms->frame, -1);
    EXPECT_EQ(std::memcmp(loaded.data(), m->data + m->word[MESH_VERTICES], loaded.size()), 0);
    // A figure's script position drives the same steps.
    actor(3).figure.act.sequence = 0;
    actor(3).figure.act.frame = 2;
    MODEL_ApplyMorphs(&actor(3).figure);
    actor(3).figure.act.frame = -1;
    MODEL_ApplyMorphs(&actor(3).figure);
    EXPECT_EQ(std::memcmp(loaded.data(), m->data + m->word[MESH_VERTICES], loaded.size()), 0);
}

// ---- The bat ------------------------------------------------------------------------------

class Bat : public Figures {
  protected:
    void SetUp() override {
        Figures::SetUp();
        // Fixes which reward words the power state reads; both are saved, since the settings block
        // is shared with other tests.
        MATCH_state.teams[0] = 4;
        MATCH_state.teams[1] = 5;
        savedRewards[0] = SETTINGS_block.teamRewards[4];
        savedRewards[1] = SETTINGS_block.teamRewards[5];
    }
    void TearDown() override {
        SETTINGS_block.teamRewards[4] = savedRewards[0];
        SETTINGS_block.teamRewards[5] = savedRewards[1];
        Figures::TearDown();
    }
    // Fills the two ends of one trail edge, 50 apart in y at depth 200. The array parameter is a
    // pointer, so the caller's array is written.
    static void frame(float x, float trail[2][3]) {
        trail[0][0] = trail[1][0] = x;
        trail[0][1] = 0;
        trail[1][1] = 50;
        trail[0][2] = trail[1][2] = 200;
    }
    uint32_t savedRewards[2] = {};
};

TEST_F(Bat, TheEffectsFirstFrameStoresASlotAndTheTrailKeepsElevenSegments) {
    MODEL_BatEffectOn();
    float trail[2][3];
    frame(0, trail);
    MODEL_DrawBatEffect(trail, nullptr);
    // A segment joins two stored edges, so the first frame can only store its own.
    EXPECT_EQ(count("draw"), 0);
    EXPECT_EQ(MODEL_BatTrail.count, 1);
    EXPECT_EQ(MODEL_BatTrail.slot, 1);
    for (int n = 1; n <= 20; ++n) {
        display.mark();
        frame(static_cast<float>(n), trail);
        MODEL_DrawBatEffect(trail, nullptr);
        // Frame n has n earlier edges to join, so it draws n segments until the ring is full and
        // eleven from then on.
        EXPECT_EQ(count("quad"), std::min(n, MODEL_BATSEGMENTS)) << n;
        EXPECT_LE(MODEL_BatTrail.count, MODEL_BATSEGMENTS);
    }
    // Turning the effect on again empties the ring only after it was off.
    MODEL_BatEffectOn();
    EXPECT_EQ(MODEL_BatTrail.count, MODEL_BATSEGMENTS);
    MODEL_BatEffectOff();
    // Off and then on counts as a new start and empties the ring, unlike the repeated call above.
    MODEL_SetBatEffect(1);
    EXPECT_EQ(MODEL_BatTrail.count, 0);
}

TEST_F(Bat, TrailEdgesFadeTowardTheOldestSlot) {
    EXPECT_EQ(MODEL_TrailColour(1, 0), 0xFF000000u);
    // The red channel: 255 * 0.4 is 102, or 0x66, so the masked colour is 0x660000.
    EXPECT_EQ(MODEL_TrailColour(4, 0) & 0xFF0000u, static_cast<uint32_t>(255 * 0.4f) << 16);
    // A higher second argument means a newer slot and a brighter edge.
    EXPECT_GT(MODEL_TrailColour(2, 11) & 0xFF0000u, MODEL_TrailColour(2, 5) & 0xFF0000u);
    // The alpha byte: 255 * 0.15 is 38.25, cut to 38.
    EXPECT_EQ(MODEL_TrailColour(0, 11) >> 24, static_cast<uint32_t>(255 * 0.15f));
}

TEST_F(Bat, ThePulseGrowsTheBatAwayFromTwentyThree) {
    // Bit 24 of the first team's reward word switches the power state on; the assertion below
    // makes sure the pulse is really active before sizes are compared.
    SETTINGS_block.teamRewards[4] |= 1u << 24;
    ASSERT_TRUE(MODEL_PowerState());
    FigureAnim* p = &actor(0).figure;
    p->skeleton = 2;  // the 20-joint skeleton
    RenderModel* r = SCENE_AssembleModel(std::vector<int32_t>{12}.data(), 1, nullptr, 0, 3);
    ASSERT_NE(r, nullptr);
    // With no parts left to draw, the recorded vertices are the bat's and the measured height is
    // the bat's alone.
    r->partCount = 0;
    static constexpr float placed[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -40, 400};
    // Puts back the same placement and a fresh trail before each draw, so that two heights differ
    // only through the pulse count passed in.
    auto height = [&](int32_t before) {
        std::memcpy(MODEL_Bat.transform, placed, sizeof placed);
        std::memcpy(MODEL_Bat.lighting, placed, sizeof placed);
        MODEL_BatTrail = BatEffect{};
        MODEL_BatTrail.pulse = before;  // the frame's one tick moves it on
        display.mark();
        MODEL_DrawFigureWithBat(r, &view, p);
        float lo = 1e9f, hi = -1e9f;
        for (const VEXHAL_VERTEX& v : vertices()) {
            lo = std::min(lo, v.y);
            hi = std::max(hi, v.y);
        }
        return hi - lo;
    };
    // The draw ticks 22 on to 23, the count at which the bat has its plain size.
    const float plain = height(22);
    const float largest = height(46);
    const float wrapped = height(45);
    EXPECT_GT(plain, 0.0f);
    EXPECT_GT(largest, plain * 1.5f);
    // From 45 the tick reaches 46, which is 23 away from the plain count. Starting from 46 must
    // give the same height, as a counter that wraps to 0, also 23 away, would.
    EXPECT_FLOAT_EQ(largest, wrapped);
}

namespace {

TEST(ModelData, MeshesOutsideThePoolsOrTheirCountsAreRefused) {
    using animwriter::Mesh;
    const std::array<animwriter::Skeleton, 3> skeletons = {
        animwriter::chainSkeleton(16), animwriter::chainSkeleton(20), animwriter::chainSkeleton(20)};
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*spoil)(Mesh&);
        const char* message;
    };
    const Case cases[] = {
        {"sound", [](Mesh&) {}, nullptr},
        {"123 vertices", [](Mesh& m) { m = animwriter::stripMesh(1, 0, 123, 4, 0, 0, 0); }, "above 122"},
        {"quad vertex", [](Mesh& m) { m.quads[0].v[3] = 40; }, "past the count"},
        {"triangle vertex", [](Mesh& m) { m.triangles[1].v[0] = 999; }, "past the count"},
        {"colour index", [](Mesh& m) { m.triangles[0].colour[2] = 30; }, "lit count"},
        {"texture slot", [](Mesh& m) { m.quads[2].slot = 39; }, "above 38"},
        {"weight vertex",
         [](Mesh& m) {
             // Vertex 40 is the first past the end of a 40-vertex mesh, whose indices run from 0
             // to 39.
             m.weights = {{{1, 32768}}, {{40, 100}}};
         },
         "past the count"},
        {"normals", [](Mesh& m) { m.normals.pop_back(); }, "lit vertices"},
    };
    for (const Case& c : cases) {
        // Meshes and data are built afresh for each case, so one spoiled field never carries over
        // into the next.
        auto meshes = animwriter::figureMeshes();
        c.spoil(meshes[12]);
        std::vector<uint8_t> data = animwriter::writeModelData(skeletons, meshes);
        AnimSkeleton sk[ANIM_SKELETONS];
        ModelRecord models[ANIM_MODELS];
        const int ok = ANIM_RelocateModels(data.data(), static_cast<uint32_t>(data.size()), sk, models);
        // The unspoiled mesh must load; that shows the other cases fail because of the field they
        // change.
        if (c.message == nullptr) {
            EXPECT_EQ(ok, 1) << ANIM_LastError();
            continue;
        }
        EXPECT_EQ(ok, 0) << c.what;
        EXPECT_NE(std::string(ANIM_LastError()).find(c.message), std::string::npos)
            << c.what << ": " << ANIM_LastError();
        // The message also has to name the model, so that a bad mesh can be found among many.
        EXPECT_NE(std::string(ANIM_LastError()).find("model 12"), std::string::npos) << c.what;
    }
}

TEST(ModelData, GatheringStopsAtPoolCapacity) {
    // Two thousand quads of one vertex each fill the pool; the rest are dropped, not written past it.
    std::map<int, animwriter::Mesh> meshes;
    animwriter::Mesh m = animwriter::stripMesh(0, 0, 4, 4, 1, 0, 0);
    m.quads.assign(MODEL_POOLPOLYGONS, m.quads[0]);
    meshes[5] = m;
    std::vector<uint8_t> data = animwriter::writeModelData(
        {animwriter::chainSkeleton(16), animwriter::chainSkeleton(20), animwriter::chainSkeleton(20)},
        meshes);
    AnimSkeleton sk[ANIM_SKELETONS];
    ModelRecord models[ANIM_MODELS];
    ASSERT_EQ(ANIM_RelocateModels(data.data(), static_cast<uint32_t>(data.size()), sk, models), 1)
        << ANIM_LastError();
    // The pools keep what earlier draws gathered, so they are emptied before their capacity is
    // measured.
    MODEL_ResetPools();
    // A zero code marks a vertex as inside every plane. No transform runs here, so leftover codes
    // could otherwise reject the quads.
    for (uint8_t& c : std::span<uint8_t>(MODEL_PoolCodes(), MODEL_POOLVERTICES)) c = 0;
    // All slots point at choice record 0, which is given an ordinary part texture below.
    const int32_t choices[MODEL_PARTCHOICES] = {};
    FACE_Choices[0].partTexture = 5;
    const PartDraw draw{&models[5], nullptr, 0, choices};
    MODEL_GatherPolygons(&draw);
    EXPECT_EQ(MODEL_PoolQuads(), MODEL_POOLPOLYGONS);
    // A second gather meets a full pool, and the count must stay where it is.
    MODEL_GatherPolygons(&draw);
    EXPECT_EQ(MODEL_PoolQuads(), MODEL_POOLPOLYGONS);
    MODEL_ResetPools();
}

}  // namespace
}  // namespace
