// The surface kinds of the target contest: values, zones, the pole test and its ring codes,
// and the computer's random pick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/broadcast/sfx.h"
#include "game/match/contest.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/match/stadsurface.h"
#include "game/render/polyfx.h"
#include "game/render/stadiumobj.h"
#include "game/shell/vmode.h"

namespace {

// A square quad 2 x half wide in the plane z = c.z, centred on c (field units), in mesh units.
CollisionQuad squareAt(int32_t cx, int32_t cy, int32_t cz, int32_t half) {
    const float x0 = 16.0f * (cx - half), x1 = 16.0f * (cx + half);
    const float y0 = 16.0f * (cy - half), y1 = 16.0f * (cy + half), z = 16.0f * cz;
    const float corners[4][3] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    CollisionQuad q{};
    STADIUM_BuildQuadPlanes(corners, &q);
    return q;
}

StadiumContact contactOn(const CollisionQuad& q, uint16_t type, const int32_t point[3]) {
    StadiumContact c{};
    c.flags = type;
    for (int k = 0; k < 3; ++k) c.point[k] = point[k] * 16;
    c.quad = &q;
    return c;
}

struct Surfaces : ::testing::Test {
    void SetUp() override {
        STADIUM_SelectSurfaces(0);
        DERBY_ClearPoleHit();
        STADIUM_RingCode = -1;
        MATCH_state.ball.outOfPlay = 0;
    }
    void TearDown() override { STADIUM_SelectSurfaces(-1); }
};

TEST_F(Surfaces, CentreAndHalfWidth) {
    const CollisionQuad q = squareAt(-1200, 700, 3000, 40);
    int32_t c[3];
    EXPECT_EQ(STADIUM_PolygonCentre(&q, c), 40);
    EXPECT_NEAR(c[0], -1200, 1);
    EXPECT_NEAR(c[1], 700, 1);
    EXPECT_NEAR(c[2], 3000, 1);
}

TEST_F(Surfaces, ZoneValueCellsOnBothSides) {
    struct Case {
        int32_t x, y, z, value;
    };
    const Case cases[] = {
        // First-base side (z >= -x): rows by height from 181 in steps of 728, columns from -4062.
        {-4062 + 712, 181 + 364, 5000, 6},
        {-4062 + 1424 + 712, 181 + 364, 5000, 2},
        {-4062 + 2848 + 712, 181 + 728 + 364, 5000, 8},
        {-4062 + 1424 + 712, 181 + 1456 + 364, 5000, 6},
        {-4062 + 2848 + 712, 181 + 2184 + 364, 5000, 14},
        {-4062 + 712, 9000, 5000, 12},
        {-9000, 0, 9500, 6},  // below and left of the grid: clamped into the corner cell
        // Third-base side: rows from 186 in steps of 760, columns by z from -169 in steps of 1524.
        {-6000, 186 + 380, -169 + 762, 6},
        {-6000, 186 + 380, -169 + 3048 + 762, 4},
        {-6000, 186 + 760 + 380, -169 + 3048 + 762, 7},
        {-6000, 186 + 2280 + 380, -169 + 762, 14},
        {-6000, 186 + 2280 + 380, -169 + 1524 + 762, 8},
    };
    for (const Case& c : cases) {
        const CollisionQuad q = squareAt(c.x, c.y, c.z, 30);
        const int32_t at[3] = {c.x, c.y, c.z};
        EXPECT_EQ(STADIUM_ZoneValue(contactOn(q, 2, at)), c.value) << c.x << "," << c.y << "," << c.z;
    }
}

TEST_F(Surfaces, ValuesHitsAndTargets) {
    const CollisionQuad ahead = squareAt(-2000, 500, 2500, 30), behind = squareAt(-2000, 500, -100, 30);
    const int32_t at[3] = {-2000, 500, 2500};
    EXPECT_EQ(BALL_SurfaceValue(contactOn(ahead, 15, at)), 500);     // side value 10 with z >= 0
    EXPECT_EQ(BALL_SurfaceValue(contactOn(behind, 15, at)), 10000);  // 200 behind
    EXPECT_EQ(BALL_SurfaceValue(contactOn(ahead, 4, at)), 2000);
    EXPECT_EQ(BALL_SurfaceValue(contactOn(ahead, 0, at)), 0);
    StadiumContact noQuad = contactOn(ahead, 15, at);
    noQuad.quad = nullptr;
    EXPECT_EQ(BALL_SurfaceValue(noQuad), 500);  // the value byte without a polygon
    EXPECT_EQ(STADIUM_TargetValue(1, 400, contactOn(ahead, 4, at)), 2200);
    EXPECT_EQ(STADIUM_TargetValue(0, 400, contactOn(ahead, 4, at)), 2000);
    EXPECT_EQ(BALL_SurfaceHit(contactOn(ahead, 0, at)), 1);
    EXPECT_EQ(BALL_SurfaceHit(contactOn(ahead, 1, at)), 1);
    STADIUM_SelectSurfaces(1);
    EXPECT_EQ(BALL_SurfaceValue(contactOn(ahead, 11, at)), 5000);
    EXPECT_EQ(BALL_SurfaceValue(contactOn(ahead, 18, at)), 0);  // beyond the kind's 17 types
}

TEST(PoleRings, RingCodesByDistance) {
    struct Case {
        int64_t d;
        int32_t ring, counts;
    };
    // Half-width 200: q = (D - 6400) / 40000 against 0.04 and 0.81; beyond 40000 the ring misses.
    const Case cases[] = {{0, 0, 1},     {7999, 0, 1},  {8000, 1, 1},  {38800, 1, 1},
                          {38801, 2, 1}, {40000, 2, 1}, {40001, 3, 0}, {1000000, 3, 0}};
    for (const Case& c : cases) {
        DERBY_ClearPoleHit();
        EXPECT_EQ(STADIUM_ClassifyPoleHit(c.d, 200), c.counts) << c.d;
        EXPECT_EQ(STADIUM_RingCode, c.ring) << c.d;
        EXPECT_EQ(DERBY_PoleHit(), c.ring == 3 ? 1 : 0) << c.d;
    }
}

TEST_F(Surfaces, PoleTestInAndOutOfPlay) {
    const CollisionQuad ring = squareAt(-3000, 1200, 4000, 50);
    const int32_t wide[3] = {-3000 + 60, 1200, 4000}, near[3] = {-3000 + 10, 1200, 4000};
    // Out of play beyond the half-width: the flag goes up, the crossing does not count.
    MATCH_state.ball.outOfPlay = 1;
    EXPECT_EQ(BALL_SurfaceHit(contactOn(ring, 2, wide)), 0);
    EXPECT_EQ(DERBY_PoleHit(), 1);
    EXPECT_EQ(STADIUM_RingCode, 3);
    DERBY_ClearPoleHit();
    EXPECT_EQ(BALL_SurfaceHit(contactOn(ring, 2, near)), 1);
    EXPECT_EQ(DERBY_PoleHit(), 0);
    EXPECT_EQ(STADIUM_RingCode, 0);
    // In play: the flag goes up either way; only a crossing within the half-width counts.
    MATCH_state.ball.outOfPlay = 0;
    EXPECT_EQ(BALL_SurfaceHit(contactOn(ring, 16, wide)), 0);
    EXPECT_EQ(DERBY_PoleHit(), 1);
    DERBY_ClearPoleHit();
    EXPECT_EQ(BALL_SurfaceHit(contactOn(ring, 16, near)), 1);
    EXPECT_EQ(DERBY_PoleHit(), 1);
}

TEST_F(Surfaces, RandomPickFollowsTheWeights) {
    for (int32_t kind = 0; kind < STADIUM_SURFACE_KINDS; ++kind) {
        STADIUM_SelectSurfaces(kind);
        const SurfaceSet& set = STADIUM_Surfaces;
        const uint32_t seed[6] = {11, 22, 33, 44, 55, 66};
        MATCH_RandomSetState(seed);
        constexpr int kDraws = 40000;
        std::vector<int> counts(static_cast<size_t>(set.count) + 1, 0);
        for (int i = 0; i < kDraws; ++i) {
            const int32_t id = STADIUM_PickRandomSurface();
            ASSERT_GE(id, 0);
            ASSERT_LE(id, set.count);
            ++counts[static_cast<size_t>(id)];
        }
        EXPECT_NEAR(counts[0] / double(kDraws), 1.0 - 13108.0 / 32768.0, 0.01) << kind;
        int total = 0;
        for (int32_t i = 0; i < set.count; ++i) total += 256 / set.types[i].value;
        for (int32_t i = 0; i < set.count; ++i) {
            const double expected = kDraws * (13108.0 / 32768.0) * (256 / set.types[i].value) / total;
            EXPECT_NEAR(counts[static_cast<size_t>(i) + 1], expected, 5 * std::sqrt(expected) + 2)
                << kind << " id " << i + 1;
        }
    }
}

}  // namespace

namespace {

// One stadium object in group 2: a triangle, then a quad flagged for hit effects, lying in
// the plane z = 3000 between x -1100..-900 and y 400..600 (field units); the quad's polygon
// has an entry in the hit effects' second list.
struct HitQuads : Surfaces {
    float vertices[7][3] = {{0, 0, 0},         {10, 0, 0},        {0, 10, 0},        {-1100, 400, 3000},
                            {-900, 400, 3000}, {-900, 600, 3000}, {-1100, 600, 3000}};
    StadiumFace faces[2] = {};
    StadiumObject object{};
    StadiumPolygon pool[2] = {};
    PolyEffect entry{};
    PolyEffects effects{};
    StadiumObjects savedObjects{};
    StadiumLayers savedLayers{};

    void SetUp() override {
        Surfaces::SetUp();
        savedObjects = STADIUM_Objects;
        savedLayers = STADIUM_Layers;
        faces[0].count = 3;
        faces[0].vertex[0] = 0, faces[0].vertex[1] = 1, faces[0].vertex[2] = 2;
        faces[1].count = 4;
        faces[1].flags = 0x08;
        for (uint16_t k = 0; k < 4; ++k) faces[1].vertex[k] = static_cast<uint16_t>(3 + k);
        object.nf = 2;
        object.faces = faces;
        object.vertices = &vertices[0][0];
        STADIUM_Objects = StadiumObjects{};
        STADIUM_Objects.groups[2].count = 1;
        STADIUM_Objects.groups[2].objects[0] = &object;
        STADIUM_Layers = StadiumLayers{};
        STADIUM_Layers.pool = pool;
        STADIUM_Layers.count = 2;
        entry.poly = &pool[1];
        entry.rate = 0.25f;
        effects.hits.lists[1] = {1, &entry};
        STADIUM_Objects.effects = &effects;
    }
    void TearDown() override {
        STADIUM_Objects = savedObjects;
        STADIUM_Layers = savedLayers;
        Surfaces::TearDown();
    }
    // A contact at a point given in field units.
    static StadiumContact at(int32_t x, int32_t y, int32_t z, uint16_t type) {
        StadiumContact c{};
        c.flags = type;
        c.point[0] = 16 * x, c.point[1] = 16 * y, c.point[2] = 16 * z;
        return c;
    }
};

TEST_F(HitQuads, PointsNearAQuadLieInsideItsEdgesAndCloseToItsPlane) {
    const float q[4][3] = {{-1100, 400, 3000}, {-900, 400, 3000}, {-900, 600, 3000}, {-1100, 600, 3000}};
    struct Case {
        float x, y, z;
        int near;
    };
    const Case cases[] = {
        {-1000, 500, 3000, 1}, {-1000, 500, 3000.5f, 1}, {-1000, 500, 2999.5f, 1},
        {-1000, 500, 3001, 0}, {-1000, 500, 2999, 0},    {-1100, 400, 3000, 1},  // a corner counts
        {-1101, 500, 3000, 0}, {-1000, 601, 3000, 0},    {-899, 399, 3000, 0},
    };
    for (const Case& c : cases) {
        const float p[3] = {c.x, c.y, c.z};
        EXPECT_EQ(STADIUM_PointNearQuad(p, q, 1.0f), c.near) << c.x << "," << c.y << "," << c.z;
    }
}

TEST_F(HitQuads, AHitSetsTheQuadsEffectGoingAndTheConditionalOneOnlyForARisingRate) {
    const float on[3] = {-1000, 500, 3000}, off[3] = {-1000, 500, 3100};
    EXPECT_EQ(STADIUM_FindPolygonAt(on), &entry);
    EXPECT_EQ(STADIUM_FindPolygonAt(off), nullptr);
    {
        // The software module's first two groups take no hits.
        const int32_t savedClass = RenderClass.load();
        std::swap(STADIUM_Objects.groups[1], STADIUM_Objects.groups[2]);
        RenderClass = RENDERCLASS_SOFTWARE;
        EXPECT_EQ(STADIUM_FindPolygonAt(on), nullptr);
        RenderClass = RENDERCLASS_VOODOO2;
        EXPECT_EQ(STADIUM_FindPolygonAt(on), &entry);
        std::swap(STADIUM_Objects.groups[1], STADIUM_Objects.groups[2]);
        RenderClass = savedClass;
    }

    STADIUM_MarkPolygonHit(at(-1000, 500, 3100, 0));
    EXPECT_EQ(entry.active, 0);
    STADIUM_MarkPolygonHit(at(-1000, 500, 3000, 0));
    EXPECT_EQ(entry.active, 1);

    struct Case {
        float rate;
        uint16_t active;
    };
    for (const Case& c : {Case{0.25f, 1}, Case{0.0f, 0}, Case{-0.25f, 0}}) {
        entry.active = 0;
        entry.rate = c.rate;
        STADIUM_FlagPolygonIfAbove(at(-1000, 500, 3000, 0));
        EXPECT_EQ(entry.active, c.active) << c.rate;
    }
}

std::vector<int32_t> g_commands;
void note_command(void*, int32_t command) { g_commands.push_back(command); }

TEST_F(HitQuads, ASurfaceHitPlaysItsSoundMarksItsQuadAndPicksTheLineStyle) {
    SFX_SetCommandObserverForTest(note_command, nullptr);
    g_commands.clear();
    MATCH_state.commentaryStyle = 0;
    // Kind 0, type 7: a marking surface with a sound and a line of its own.
    BALL_OnSurfaceHit(at(-1000, 500, 3000, 7));
    SFX_SetCommandObserverForTest(nullptr, nullptr);
    EXPECT_EQ(entry.active, 1);
    EXPECT_NE(std::find(g_commands.begin(), g_commands.end(), 1023), g_commands.end());
    EXPECT_GE(MATCH_state.commentaryStyle, 1);
    EXPECT_LE(MATCH_state.commentaryStyle, 3);
}

TEST_F(HitQuads, RingLinesUseUpTheRingCodeTheySpeakFor) {
    STADIUM_SelectSurfaces(3);
    struct Case {
        int32_t ring, after;
    };
    // Type 2 of kind 3 speaks by the ring code of the pole test.
    for (const Case& c : {Case{0, -1}, Case{1, -1}, Case{2, -1}, Case{3, 3}, Case{-1, -1}}) {
        STADIUM_RingCode = c.ring;
        BALL_OnSurfaceHit(at(-1000, 500, 3000, 2));
        EXPECT_EQ(STADIUM_RingCode, c.after) << c.ring;
    }
}

}  // namespace
