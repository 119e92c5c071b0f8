// The outfield walls built from wall quads, the segment tests, and the trace through walls
// and collision mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/match/ball.h"
#include "game/match/ballground.h"
#include "game/match/ballwall.h"
#include "game/match/matchstate.h"
#include "game/league/settings.h"
#include "game/render/stadiumobj.h"
#include "game/shell/vmode.h"
#include "tests/support/stadiumwriter.h"
#include "tests/support/wallmodel.h"
#include "tolm/cmn/mem.h"

namespace {

using wallmodel::Object;

constexpr int kCx = -720, kCz = 720;  // the middle of the diamond
constexpr int32_t kProbes[4][3] = {{80, 0, -80}, {0, 0, 1440}, {-1440, 0, 1440}, {-1440, 0, 0}};

struct Walls : ::testing::Test {
    int32_t savedClass = 0;
    void SetUp() override {
        MEM_startup();
        savedClass = RenderClass.load();
        RenderClass = RENDERCLASS_SOFTWARE;
        std::memset(&MATCH_state.ball, 0, sizeof MATCH_state.ball);
        MATCH_state.replayShown = 0;
    }
    void TearDown() override {
        STADIUM_FreeWalls();
        STADIUM_FreeObjects(&STADIUM_Objects);
        RenderClass = savedClass;
    }
    static void buildFrom(Object& o) {
        StadiumObjectHeader* headers[1] = {&o.header};
        STADIUM_BuildWalls(headers, 1);
    }
    static bool hidesAnyProbe() {
        for (int32_t i = 0; i < STADIUM_Walls.count; ++i) {
            const WallPoint& p = STADIUM_Walls.points[i];
            int32_t r = 1;
            while (int64_t{r + 1} * (r + 1) <= STADIUM_DistSq(p.x, p.z)) ++r;
            const int32_t from[3] = {p.x - 8 * p.x / r, 0, p.z - 8 * p.z / r};
            for (const auto& probe : kProbes)
                if (STADIUM_IntersectWalls(from, probe, nullptr, nullptr)) return true;
        }
        return false;
    }
};

TEST_F(Walls, OctagonChainsItsFacesInOrder) {
    const auto corners = wallmodel::ring(8, kCx, kCz, 4000);
    Object o;
    wallmodel::build(o, wallmodel::walls(corners, 200));
    buildFrom(o);
    ASSERT_EQ(STADIUM_Walls.count, 8);
    // From face 0's first foot the chain walks to its nearest neighbour, face 7, and on round.
    for (int i = 0; i < 8; ++i) {
        const auto& c = corners[(8 - i) % 8];
        EXPECT_EQ(STADIUM_Walls.points[i].x, c[0]) << i;
        EXPECT_EQ(STADIUM_Walls.points[i].z, c[1]) << i;
        EXPECT_EQ(STADIUM_Walls.points[i].top, 200) << i;
    }
    EXPECT_FALSE(hidesAnyProbe());
}

TEST_F(Walls, EndsThatDoNotMeetAreJoinedAtTheirAverage) {
    const auto corners = wallmodel::ring(8, kCx, kCz, 4000);
    auto quads = wallmodel::walls(corners, 200);
    // Face 2 ends 10 units east and 6 units south of where face 3 starts, and 40 units lower.
    quads[2].corners[1][0] = static_cast<int16_t>(quads[2].corners[1][0] + 10);
    quads[2].corners[1][2] = static_cast<int16_t>(quads[2].corners[1][2] - 6);
    quads[2].corners[2] = {quads[2].corners[1][0], 160, quads[2].corners[1][2]};
    Object o;
    wallmodel::build(o, quads);
    buildFrom(o);
    ASSERT_EQ(STADIUM_Walls.count, 8);
    const WallPoint& joined = STADIUM_Walls.points[5];  // corner 3 in the chain's order
    EXPECT_EQ(joined.x, corners[3][0] + 5);
    EXPECT_EQ(joined.z, corners[3][1] - 3);
    EXPECT_EQ(joined.top, 180);
}

TEST_F(Walls, NothingWithoutARenderDriverOrWallFaces) {
    Object o;
    wallmodel::build(o, wallmodel::walls(wallmodel::ring(8, kCx, kCz, 4000), 200));
    RenderClass = RENDERCLASS_NONE;
    buildFrom(o);
    EXPECT_EQ(STADIUM_Walls.count, 0);
    RenderClass = RENDERCLASS_SOFTWARE;
    auto quads = wallmodel::walls(wallmodel::ring(8, kCx, kCz, 4000), 200);
    for (auto& q : quads) q.flags = 0x10;  // drawn faces, not walls
    quads[0].count = 3;
    wallmodel::build(o, quads);
    buildFrom(o);
    EXPECT_EQ(STADIUM_Walls.count, 0);
    const int32_t a[3] = {0, 0, 0}, b[3] = {-9000, 0, 9000};
    EXPECT_EQ(BALL_TraceWalls(a, b), 0);
}

TEST_F(Walls, TooManyWallFacesAreRefused) {
    // Three objects of 171 faces each: 513 wall faces, one beyond the working table.
    Object parts[3];
    StadiumObjectHeader* headers[3];
    for (int k = 0; k < 3; ++k) {
        std::vector<wallmodel::Quad> quads(171, wallmodel::wall(-4000, 0, -4000, 100, 50));
        wallmodel::build(parts[k], quads);
        headers[k] = &parts[k].header;
    }
    STADIUM_BuildWalls(headers, 3);
    EXPECT_EQ(STADIUM_Walls.count, 0);
    parts[2].header.nf = 170;  // 512 faces fit
    STADIUM_BuildWalls(headers, 3);
    EXPECT_GT(STADIUM_Walls.count, 0);
}

TEST_F(Walls, SmoothingMovesAPointThatHidesAProbe) {
    // A dent reaching in to the middle of the diamond: the points beside it hide bases behind it.
    auto corners = wallmodel::ring(8, kCx, kCz, 4000);
    corners[3] = {static_cast<int16_t>(-1000), static_cast<int16_t>(1000)};
    Object o;
    wallmodel::build(o, wallmodel::walls(corners, 200));
    RenderClass = RENDERCLASS_SOFTWARE;
    buildFrom(o);
    ASSERT_EQ(STADIUM_Walls.count, 8);
    bool moved = false;
    for (int i = 0; i < 8; ++i) {
        const auto& c = corners[(8 - i) % 8];
        if (STADIUM_Walls.points[i].x != c[0] || STADIUM_Walls.points[i].z != c[1]) moved = true;
    }
    EXPECT_TRUE(moved);
    EXPECT_FALSE(hidesAnyProbe());
    EXPECT_GT(STADIUM_SmoothWalls(), 0);  // settled: a further pass finds nothing to move
}

TEST_F(Walls, ASelfCrossingModelStopsAtTheSweepBound) {
    // A bow tie around home plate: its crossing edges hide a probe from every point.
    const std::vector<std::array<int16_t, 2>> corners = {
        {-3000, -3000}, {3000, 3000}, {3000, -3000}, {-3000, 3000}};
    Object o;
    wallmodel::build(o, wallmodel::walls(corners, 200));
    buildFrom(o);
    ASSERT_EQ(STADIUM_Walls.count, 4);
    EXPECT_EQ(STADIUM_SmoothWalls(), -1);
}

struct CrossCase {
    int32_t p[8];
    int32_t expected;
};

TEST(SegmentsCross, Cases) {
    const CrossCase cases[] = {
        {{0, 0, 10, 10, 0, 10, 10, 0}, 1},   // an X
        {{0, 0, 10, 0, 0, 5, 10, 5}, 0},     // parallel, apart
        {{0, 0, 10, 10, 20, 0, 30, 10}, 0},  // boxes apart
        {{0, 0, 4, 0, 8, 0, 2, 0}, 2},       // on one line, overlapping
        {{0, 0, 10, 0, 10, 0, 20, 0}, 2},    // on one line, touching end to end
        {{0, 0, 5, 5, 0, 10, 10, 0}, 1},     // ends exactly on the other segment
        {{5, 5, 5, 20, 0, 10, 10, 0}, 1},    // starts exactly on it
        {{0, 0, 4, 4, 0, 10, 10, 0}, 0},     // stops short of it
        {{-3, 7, 9, -2, 2, -8, 1, 12}, 1},
    };
    for (const CrossCase& c : cases)
        EXPECT_EQ(STADIUM_SegmentsCross(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7]),
                  c.expected)
            << c.p[0] << "," << c.p[1] << " " << c.p[2] << "," << c.p[3] << " / " << c.p[4] << "," << c.p[5]
            << " " << c.p[6] << "," << c.p[7];
}

TEST_F(Walls, IntersectionGivesPointNormalAndHeight) {
    Object o;
    // A box of walls 100 high round the diamond, its west side the line x = -4000.
    const std::vector<std::array<int16_t, 2>> corners = {
        {-4000, -1000}, {-4000, 3000}, {1000, 3000}, {1000, -1000}};
    wallmodel::build(o, wallmodel::walls(corners, 100));
    RenderClass = RENDERCLASS_SOFTWARE;
    buildFrom(o);
    ASSERT_EQ(STADIUM_Walls.count, 4);
    int32_t n[3], p[3];
    const int32_t a[3] = {-3000, 50, 1000}, low[3] = {-5000, 50, 2000}, high[3] = {-5000, 120, 2000};
    EXPECT_EQ(STADIUM_IntersectWalls(a, low, n, p), 1);
    EXPECT_EQ(p[0], -4000);
    EXPECT_EQ(p[1], 50);
    EXPECT_NEAR(p[2], 1500, 2);
    EXPECT_EQ(n[1], 0);
    EXPECT_EQ(n[2], 0);
    EXPECT_EQ(n[0] < 0 ? -n[0] : n[0], 65536);
    const int32_t over[3] = {-3000, 120, 1000};
    EXPECT_EQ(STADIUM_IntersectWalls(over, high, nullptr, nullptr), 2);
    const int32_t inside[3] = {-3500, 0, 2000};
    EXPECT_EQ(STADIUM_IntersectWalls(a, inside, nullptr, nullptr), 0);
    const int32_t onWall[3] = {-4000, 0, 2000};  // ends exactly on the edge
    EXPECT_EQ(BALL_TraceWalls(a, onWall), 1);
}

TEST_F(Walls, TraceOverTheWallAsksTheMesh) {
    Object walls;
    const std::vector<std::array<int16_t, 2>> corners = {
        {-4000, -1000}, {-4000, 3000}, {1000, 3000}, {1000, -1000}};
    wallmodel::build(walls, wallmodel::walls(corners, 100));
    buildFrom(walls);
    // A stand behind the west wall, facing the field, solid.
    Object stand;
    auto quad = wallmodel::wall(-6000, 2500, -6000, -500, 3000);
    quad.flags = 0x100 | 5;
    wallmodel::build(stand, {quad});
    stand.header.kind = 0x8;
    STADIUM_Objects.statics.meshes[0] = STADIUM_BuildCollisionMesh(&stand.header);
    STADIUM_Objects.statics.count = 1;

    BallContact c{};
    const int32_t a[3] = {-3000, 200, 1000}, b[3] = {-7000, 200, 1000};
    EXPECT_EQ(BALL_TraceStadium(a, b, &c), 2 + 128);
    EXPECT_EQ(c.flags, 0x105);
    EXPECT_EQ(c.point[0], -6000);
    EXPECT_EQ(c.polygon, 1);
    EXPECT_EQ(c.normal[0], 65536);
    // Struck below the top: the walls answer alone.
    const int32_t lowA[3] = {-3000, 50, 1000}, lowB[3] = {-7000, 50, 1000};
    EXPECT_EQ(BALL_TraceStadium(lowA, lowB, nullptr), 1);
    // Over the wall and past everything: the walls' answer stands.
    const int32_t shortB[3] = {-5000, 200, 1000};
    EXPECT_EQ(BALL_TraceStadium(a, shortB, nullptr), 2);
    // A ball that has left the field is traced against the mesh only.
    MATCH_state.ball.outOfPlay = 1;
    EXPECT_EQ(BALL_TraceStadium(lowA, lowB, &c), 128);
}

TEST_F(Walls, TheSampleParkClosesTheFieldAndItsStandsStopABallHitOut) {
    const std::vector<uint8_t> file = stadiumwriter::park().objects[0];
    ASSERT_EQ(STADIUM_LoadObjects(file.data(), file.size(), &STADIUM_Objects, STADIUM_WallHeaders), 1);
    STADIUM_BuildWalls(STADIUM_WallHeaders, STADIUM_WALLHEADERS);
    ASSERT_EQ(STADIUM_Walls.count, 24);
    EXPECT_FALSE(hidesAnyProbe());
    // Whichever way a ball rolls from home plate, it meets the wall below its top.
    for (int k = 0; k < 24; ++k) {
        const double a = (k * 15 + 7) * 3.14159265358979 / 180;
        const int32_t from[3] = {0, 0, 0};
        const int32_t to[3] = {static_cast<int32_t>(12000 * std::cos(a)), 0,
                               static_cast<int32_t>(12000 * std::sin(a))};
        EXPECT_EQ(BALL_TraceWalls(from, to), 1) << "towards " << to[0] << ", " << to[2];
    }
    // Over the wall, a ball flies on into the stands, whose faces end its flight.
    const int32_t a[3] = {-5761, 400, 600}, b[3] = {-6752, 400, 469};
    BallContact c{};
    EXPECT_EQ(BALL_TraceStadium(a, b, &c), 2 + 128);
    EXPECT_GT(c.normal[0], 0) << "the stands face the field";
    const int32_t low[3] = {-5761, 100, 600}, lowEnd[3] = {-6752, 100, 469};
    EXPECT_EQ(BALL_TraceStadium(low, lowEnd, nullptr), 1) << "below the top the wall answers alone";
}

struct GroundCase {
    int32_t stadium;
    uint8_t lighting;
    int32_t row[6];
};

TEST(GroundTable, RowsAndDarkDrag) {
    const GroundCase cases[] = {
        {0, 2, {32768, 58982, 64880, 0, 194, 203}},      {0, 1, {32768, 58982, 64880, 0, 203, 203}},
        {8, 3, {39321, 62259, 65208, 0, 180, 180}},      {8, 6, {39321, 62259, 65208, 0, 180, 180}},
        {30, 2, {49152, 64225, 65470, 26214, 2, 2}},     {31, 0, {24903, 48431, 64225, 0, 203, 203}},
        {34, 2, {32768, 58982, 64880, 13107, 189, 198}}, {34, 0, {32768, 58982, 64880, 13107, 198, 198}},
        {15, 6, {32768, 58982, 64880, 0, 176, 176}},
    };
    const GameSettings saved = SETTINGS_block;
    const int32_t stadium = MATCH_state.stadium;
    for (const GroundCase& c : cases) {
        MATCH_state.stadium = c.stadium;
        SETTINGS_block.lightingCode = c.lighting;
        BALL_InitWind();
        for (int i = 0; i < 6; ++i) EXPECT_EQ(BALL_Ground[i], c.row[i]) << c.stadium << " word " << i;
    }
    int32_t a, b, k;
    BALL_GetWind(&a, &b, &k);
    EXPECT_EQ(a, 65536 - 58982);
    EXPECT_EQ(b, 65536 - 32768);
    EXPECT_EQ(k, 64880);
    SETTINGS_block = saved;
    MATCH_state.stadium = stadium;
}

}  // namespace
