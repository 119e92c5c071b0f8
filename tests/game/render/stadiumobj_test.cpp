/*
 * Feeds object files, built in memory, through the stadium loader and checks the results: the
 * group tables, the draw layers and the collision meshes. The fixture's load() fills
 * STADIUM_Objects and STADIUM_WallHeaders; STADIUM_BuildPolygons then turns the groups into linked
 * lists in STADIUM_Layers, and STADIUM_TraceMesh runs against the meshes, offering contacts to the
 * surface handler. The order is therefore load, then build or trace. The tables are global, so the
 * fixture frees them after each test, and tests that load more than once free them between cases.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/render/stadium_fixture.h"

using namespace stadiumwriter;

namespace {

// The header table has empty entries, so the walls are counted by non-null pointers.
int wallCount() {
    int n = 0;
    for (auto* h : STADIUM_WallHeaders) n += h != nullptr;
    return n;
}

// Walks the chain of each layer of the group, so the total doesn't depend on which layer a face
// chose.
int32_t polygonsIn(int group) {
    int32_t n = 0;
    for (StadiumPolygon* head : STADIUM_Layers.heads[group])
        for (StadiumPolygon* p = head; p != nullptr; p = p->next) ++n;
    return n;
}

}  // namespace

using StadiumObjects_ = StadiumFixture;

// The nine wall headers are the eight kind bits from 0x100 to 0x8000 plus one for kind 0x10, which
// lands in the last place, index 8.
TEST_F(StadiumObjects_, EveryKindGoesToItsGroupTableAndWallList) {
    ASSERT_EQ(load(standardObjects()), 1);
    for (int g = 0; g < STADIUM_GROUPS; ++g) EXPECT_EQ(STADIUM_Objects.groups[g].count, 1) << g;
    EXPECT_EQ(STADIUM_Objects.statics.count, 1);
    EXPECT_EQ(STADIUM_Objects.moving.count, 1);
    EXPECT_EQ(STADIUM_HasMovingObjects(), 1);
    // 0x100 .. 0x8000 and the moving drawn kind bound the field.
    EXPECT_EQ(wallCount(), 9);
    EXPECT_EQ(STADIUM_WallHeaders[8]->kind, 0x10u);
    // The motion trailer reaches the moving object, the axis normalised.
    const StadiumObject* mover = STADIUM_Objects.groups[11].objects[0];
    EXPECT_EQ(mover->motion, 1);
    EXPECT_FLOAT_EQ(mover->axis[0], 1.0f);
    EXPECT_FLOAT_EQ(mover->upper, 200.0f);
    // The moving mesh keeps its motion at ball scale.
    EXPECT_FLOAT_EQ(STADIUM_Objects.moving.meshes[0]->upper, 50.0f * 16);
    // Collision meshes use 16 ball units to one file unit, so distances and speeds are both
    // multiplied: an upper limit of 50 becomes 800. The drawn object above keeps its 200 unscaled.
    EXPECT_FLOAT_EQ(STADIUM_Objects.moving.meshes[0]->speed, 16.0f);
}

// An empty file is a success, not a refusal: the load and the build both return 1 and leave
// nothing to draw.
TEST_F(StadiumObjects_, ZeroObjectsBuildNothing) {
    ASSERT_EQ(load({}), 1);
    for (const auto& g : STADIUM_Objects.groups) EXPECT_EQ(g.count, 0);
    EXPECT_EQ(STADIUM_HasMovingObjects(), 0);
    // The light bank and the texture list may both be null, which lets geometry be tested without
    // either.
    ASSERT_EQ(STADIUM_BuildPolygons(&STADIUM_Objects, nullptr, nullptr, 0), 1);
    EXPECT_EQ(STADIUM_Layers.count, 0);
    for (int g = 0; g < STADIUM_GROUPS; ++g) EXPECT_EQ(polygonsIn(g), 0);
}

// A group and the static mesh table each stop at eight entries. The surplus is dropped without
// failing the load, so nine quads of kind 0x2 give a count of 8 and the load still returns 1.
TEST_F(StadiumObjects_, NinthObjectOfAGroupAndUnknownKindsAreSkipped) {
    std::vector<Object> objects;
    for (int i = 0; i < 9; ++i) objects.push_back(quad(0x2, 0, 0, 10, 10, 0));
    objects.push_back(quad(0x80, 0, 0, 10, 10, 0));
    for (int i = 0; i < 9; ++i) objects.push_back(quad(0x8, 0, 0, 10, 10, 0));
    ASSERT_EQ(load(objects), 1);
    EXPECT_EQ(STADIUM_Objects.groups[2].count, 8);
    EXPECT_EQ(STADIUM_Objects.statics.count, 8);
}

// A vertex whose height lies strictly inside plus or minus the band is set to the given height.
// With a band of 16, 15.9 becomes -4 while 16.0 stays. When the home square is spared, a vertex on
// or within its edges keeps its height: x = -1440 is still spared, x = 1 is not.
TEST_F(StadiumObjects_, FlatteningBandsAndHomeSquare) {
    struct Case {
        uint32_t kind;
        float x, y, z, expected;
    };
    const Case cases[] = {
        {0x100, 2000, 16.0f, 2000, 16.0f},  // the band is strict
        {0x100, 2000, 15.9f, 2000, -4.0f},
        {0x100, 2000, -15.9f, 2000, -4.0f},
        {0x100, -720, 10.0f, 720, 10.0f},    // the home square is spared
        {0x100, -1440, 10.0f, 1440, 10.0f},  // its edges too
        {0x100, 1, 10.0f, 720, -4.0f},
        {0x20000, -720, 10.0f, 720, 0.0f},  // no home square for this kind
        {0x1, 0, 9999.0f, 0, 0.0f},
        {0x1, 0, 10000.0f, 0, 10000.0f},
    };
    for (const Case& c : cases) {
        Object o = quad(c.kind, 0, 0, 1, 1, 0);
        StadiumObjectHeader h{};
        Bytes image = objectFile({o});
        ASSERT_EQ(STADIUM_LoadObjects(image.data(), image.size(), &STADIUM_Objects, STADIUM_WallHeaders), 1);
        // One object is loaded per pass, and its kind decides its group, so the groups are
        // searched for it.
        StadiumObject* obj = nullptr;
        for (auto& g : STADIUM_Objects.groups)
            if (g.count > 0) obj = g.objects[0];
        ASSERT_NE(obj, nullptr);
        // The vertex is overwritten after the load because loading can itself change heights, as
        // the negative height test shows. The call below then works on exactly the case's numbers.
        obj->vertices[0] = c.x;
        obj->vertices[1] = c.y;
        obj->vertices[2] = c.z;
        // Three settings are covered: kind 0x1 has a band of 10000 and height 0, kind 0x20000 a
        // band of 16 and height 0, and the rest a band of 16, height -4 and the home square
        // spared.
        const bool home = c.kind != 0x1 && c.kind != 0x20000;
        const int32_t band = c.kind == 0x1 ? 10000 : 16;
        const float height = home ? -4.0f : 0.0f;
        STADIUM_FlattenObject(obj, band, home ? 1 : 0, height);
        EXPECT_FLOAT_EQ(obj->vertices[1], c.expected) << c.kind << " " << c.x << "," << c.y;
        STADIUM_FreeObjects(&STADIUM_Objects);
        (void)h;
    }
}

// The raise is already visible after the load, before any polygons are built: y = -50 reads back
// as 0.
TEST_F(StadiumObjects_, NegativeHeightsAreRaisedAtBuild) {
    ASSERT_EQ(load({quad(0x2, 0, 0, 100, 100, -50)}), 1);
    EXPECT_FLOAT_EQ(STADIUM_Objects.groups[2].objects[0]->vertices[1], 0.0f);
}

// The object ends up with a quad, a triangle and a five-sided face. The load accepts all three,
// but the build makes 2 polygons, leaving out the five-sided face, and the mesh keeps just the
// quad, a count of 1.
TEST_F(StadiumObjects_, OnlyTrianglesAndQuadsAreDrawnAndOnlyQuadsCollide) {
    Object drawn = quad(0x2, 0, 0, 100, 100, 0);
    drawn.vertices.push_back({50, 0, 150});
    Face tri;
    tri.count = 3;
    Face five;
    five.count = 5;
    drawn.faces.push_back(tri);
    drawn.faces.push_back(five);
    Object mesh = drawn;
    mesh.kind = 0x8;
    ASSERT_EQ(load({drawn, mesh}), 1);
    ASSERT_EQ(STADIUM_BuildPolygons(&STADIUM_Objects, nullptr, nullptr, 0), 1);
    EXPECT_EQ(polygonsIn(2), 2);
    EXPECT_EQ(STADIUM_Objects.statics.meshes[0]->count, 1);
}

TEST_F(StadiumObjects_, MalformedObjectFilesAreRefusedWithAMessage) {
    Bytes good = objectFile({quad(0x2, 0, 0, 100, 100, 0)});
    Bytes badMagic = objectFile({}, 0x12345678u);
    // One missing byte at the end is enough for a refusal.
    Bytes truncated(good.begin(), good.end() - 1);
    Object wild = quad(0x2, 0, 0, 100, 100, 0);
    wild.faces[0].v[3] = 9;  // no such vertex
    Bytes badIndex = objectFile({wild});
    Object wildUv = quad(0x2, 0, 0, 100, 100, 0);
    wildUv.faces[0].t[0] = 7;
    Bytes badUv = objectFile({wildUv});
    Bytes tooMany = objectFile({quad(0x2, 0, 0, 100, 100, 0)});
    // Raises the object count to 2 while the data still holds one object, so reading the second
    // would run past the end.
    tooMany[4] = 2;
    struct Case {
        const char* what;
        const Bytes* image;
    };
    const Case cases[] = {{"magic", &badMagic},
                          {"truncated", &truncated},
                          {"vertex", &badIndex},
                          {"uv", &badUv},
                          {"count", &tooMany}};
    for (const Case& c : cases) {
        // Reports accumulate, so they are cleared first; otherwise an earlier case's message would
        // satisfy the check below.
        AbortCapture::clear();
        EXPECT_EQ(
            STADIUM_LoadObjects(c.image->data(), c.image->size(), &STADIUM_Objects, STADIUM_WallHeaders), 0)
            << c.what;
        EXPECT_TRUE(reported("STADIUM_LoadObjects - bad object file")) << c.what;
        // The tables are freed after a refusal too, so nothing from one bad image reaches the next
        // case.
        STADIUM_FreeObjects(&STADIUM_Objects);
    }
}

// A good bank yields a separate object that the caller must free. A bad one yields null: a colour
// index past the palette, a block cut short or a palette larger than the image.
TEST_F(StadiumObjects_, LightBankIsReadWithinItsImage) {
    Bytes good = lightBank({{10, 100, 200, 0}, {1, 2, 3, 0}}, {{0x2, {0, 1, 1, 0}}});
    LightBank* bank = STADIUM_LoadLightBank(good.data(), good.size());
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->colourCount, 2u);
    ASSERT_EQ(bank->blockCount, 1u);
    EXPECT_EQ(bank->blocks[0].kind, 0x2u);
    EXPECT_EQ(bank->blocks[0].size, 4u);
    STADIUM_FreeLightBank(bank);

    Bytes badIndex = lightBank({{1, 2, 3, 0}}, {{0x2, {0, 1}}});
    Bytes shortBlock = good;
    shortBlock.pop_back();
    Bytes hugePalette = good;
    // Sets the top byte of the colour count, turning 2 into 0x40000002. At four bytes a colour
    // that size would wrap to 8 in 32-bit arithmetic, the size of the real palette, so a size
    // check that wrapped would let it through.
    hugePalette[3] = 0x40;
    for (const Bytes* image : {&badIndex, &shortBlock, &hugePalette})
        EXPECT_EQ(STADIUM_LoadLightBank(image->data(), image->size()), nullptr);
}

// Blocks are matched by kind first and then by order within the kind, so the leading 0x4 block is
// passed over. Each channel is doubled and capped at 255, and the bytes of a block are palette
// indices for the vertices in turn.
TEST_F(StadiumObjects_, PolygonColoursComeFromTheObjectsLightBlock) {
    std::vector<Object> objects = {quad(0x2, 0, 0, 100, 100, 0), quad(0x2, 0, 0, 50, 50, 0)};
    objects[1].faces[0].flags = 0x10;  // half transparent
    objects[1].faces[0].texture = 1;
    objects[1].faces[0].layer = 40;  // stored as 31
    // Two blocks of the same kind: object k takes the k-th.
    Bytes lights = lightBank({{100, 126, 127, 0}, {200, 0, 255, 0}},
                             {{0x4, {1, 1, 1, 1}}, {0x2, {0, 0, 0, 0}}, {0x2, {1, 0, 1, 0}}});
    ASSERT_EQ(load(objects), 1);
    LightBank* bank = STADIUM_LoadLightBank(lights.data(), lights.size());
    ASSERT_NE(bank, nullptr);
    StadiumTexture textures[2]{};
    textures[1].flags = 0;
    ASSERT_EQ(STADIUM_BuildPolygons(&STADIUM_Objects, bank, textures, 2), 1);
    const StadiumPolygon* first = STADIUM_Layers.heads[2][0];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->v[0].colour, 0xFFC8FCFFu);  // 100 -> 200, 126 -> 252, 127 -> 255
    const StadiumPolygon* second = STADIUM_Layers.heads[2][31];
    ASSERT_NE(second, nullptr);
    // Palette entry 1 is 200, 0, 255, which doubles and caps to FF, 00, FF. The half transparent
    // face flag gives the alpha of 7F.
    EXPECT_EQ(second->v[0].colour, 0x7FFF00FFu);
    EXPECT_EQ(second->v[1].colour, 0x7FC8FCFFu);
    EXPECT_FLOAT_EQ(second->v[2].u, 1.0f);
    EXPECT_FLOAT_EQ(second->v[1].v, 1.0f);

    // A blended day/night texture takes the fixed colour.
    textures[1].flags = 0x0A;
    // Building again replaces the layers from the same loaded objects. The fixed colour overrides
    // both the light block and the 7F alpha of the face flag.
    ASSERT_EQ(STADIUM_BuildPolygons(&STADIUM_Objects, bank, textures, 2), 1);
    EXPECT_EQ(STADIUM_Layers.heads[2][31]->v[3].colour, 0xFFFFFFDCu);

    // A light block shorter than the object's polygons is refused.
    Bytes shortLights = lightBank({{1, 1, 1, 0}}, {{0x2, {0, 0, 0, 0}}, {0x2, {0, 0}}});
    LightBank* shortBank = STADIUM_LoadLightBank(shortLights.data(), shortLights.size());
    ASSERT_NE(shortBank, nullptr);
    EXPECT_EQ(STADIUM_BuildPolygons(&STADIUM_Objects, shortBank, textures, 2), 0);
    STADIUM_FreeLightBank(shortBank);
    STADIUM_FreeLightBank(bank);
}

// Faces come out in the reverse of file order, since each new polygon becomes the head of its
// list: the second face, with flags 0x7, leads and the first follows.
TEST_F(StadiumObjects_, PolygonsArePushedAtTheHeadOfTheirLayer) {
    Object o = quad(0x100, 0, 0, 100, 100, 50);
    Face second;
    second.flags = 0x7;
    o.faces.push_back(second);
    ASSERT_EQ(load({o}), 1);
    ASSERT_EQ(STADIUM_BuildPolygons(&STADIUM_Objects, nullptr, nullptr, 0), 1);
    const StadiumPolygon* head = STADIUM_Layers.heads[3][0];
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->flags, 0x7);
    ASSERT_NE(head->next, nullptr);
    EXPECT_EQ(head->next->flags, 0);
    EXPECT_EQ(head->kind, 2);
}

// ---- collision -------------------------------------------------------------------

namespace {

// Flags of the contacts offered to the handler, in order. It outlives a test, so it must be
// cleared before each trace whose order is checked.
std::vector<int> seen;
int acceptAll(StadiumContact* c) {
    seen.push_back(c->flags);
    return 1;
}
// Refuses when its own entry is the first in the list and accepts from the second on, so it
// depends on the list being empty at the start.
int refuseFirst(StadiumContact* c) {
    seen.push_back(c->flags);
    return seen.size() > 1 ? 1 : 0;
}

}  // namespace

// The corners run along z and then x, so the cross product of the first two edges points up the y
// axis and the plane passes through the origin. Points on an edge count as inside.
TEST_F(StadiumObjects_, QuadPlanesPointOutOfTheFrontFace) {
    const float P[4][3] = {{0, 0, 0}, {0, 0, 16}, {16, 0, 16}, {16, 0, 0}};
    CollisionQuad q{};
    STADIUM_BuildQuadPlanes(P, &q);
    EXPECT_FLOAT_EQ(q.plane[1], 1.0f);
    EXPECT_FLOAT_EQ(q.plane[3], 0.0f);
    const float inside[3] = {8, 0, 8}, edge[3] = {0, 0, 8}, outside[3] = {-1, 0, 8};
    EXPECT_EQ(STADIUM_InsideQuad(inside, &q), 1);
    EXPECT_EQ(STADIUM_InsideQuad(edge, &q), 1);
    EXPECT_EQ(STADIUM_InsideQuad(outside, &q), 0);
    float high = 0, low = 0;
    const float axis[3] = {1, 0, 0};
    STADIUM_QuadExtent(P, axis, &high, &low);
    EXPECT_FLOAT_EQ(high, 16.0f);
    EXPECT_FLOAT_EQ(low, -0.0f);
}

// The quad's height of 10 puts the plane at 160 ball units. A hit needs a start at or above 160
// and an end below it, so 160 to 100 hits, while 400 to 160 stops on the plane and doesn't.
TEST_F(StadiumObjects_, TraceHitsFromThePlaneButNotOntoIt) {
    ASSERT_EQ(load({quad(0x8, 0, 0, 100, 100, 10, 0x3)}), 1);
    seen.clear();
    STADIUM_SetSurfaceHandler(acceptAll);
    StadiumContact c{};
    struct Case {
        int32_t fromY, toY, hit;
    };
    const Case cases[] = {{200, 100, 1}, {160, 100, 1}, {160, 0, 1},
                          {160, 160, 0}, {400, 160, 0}, {100, 160, 0}};
    for (const Case& k : cases) {
        const int32_t from[3] = {800, k.fromY, 800}, to[3] = {800, k.toY, 800};
        EXPECT_EQ(STADIUM_TraceMesh(from, to, &c), k.hit) << k.fromY << " -> " << k.toY;
    }
    const int32_t from[3] = {800, 320, 400}, to[3] = {800, 0, 400};
    ASSERT_EQ(STADIUM_TraceMesh(from, to, &c), 1);
    EXPECT_EQ(c.flags, 0x3);
    // The normal is in 16.16 fixed point, where 65536 is 1.0. The path from 320 to 0 meets the
    // plane halfway, at 160.
    EXPECT_EQ(c.normal[1], 65536);
    EXPECT_EQ(c.point[0], 800);
    EXPECT_EQ(c.point[1], 160);
    EXPECT_EQ(c.point[2], 400);
    ASSERT_NE(c.quad, nullptr);
    // Outside the quad there is no hit.
    const int32_t wideFrom[3] = {1700, 320, 400}, wideTo[3] = {1700, 0, 400};
    EXPECT_EQ(STADIUM_TraceMesh(wideFrom, wideTo, &c), 0);
}

// The path meets the plane at 160 before the one at 80, yet flag 0x200 puts the quad at 80 first.
// An accepted contact ends the trace; a refused one lets it go on to the remaining quads, and if
// all are refused the result is 0.
TEST_F(StadiumObjects_, TraceTakesFirstPassQuadsFirstAndGoesOnWhenRefused) {
    Object lower = quad(0x8, 0, 0, 100, 100, 10, 0x1);
    Object upper = quad(0x8, 0, 0, 100, 100, 5, 0x200 | 0x2);  // lower down, but first pass
    ASSERT_EQ(load({lower, upper}), 1);
    StadiumContact c{};
    const int32_t from[3] = {800, 400, 800}, to[3] = {800, 0, 800};
    seen.clear();
    STADIUM_SetSurfaceHandler(acceptAll);
    ASSERT_EQ(STADIUM_TraceMesh(from, to, &c), 1);
    EXPECT_EQ(seen, (std::vector<int>{0x202}));
    seen.clear();
    STADIUM_SetSurfaceHandler(refuseFirst);
    ASSERT_EQ(STADIUM_TraceMesh(from, to, &c), 1);
    EXPECT_EQ(seen, (std::vector<int>{0x202, 0x1}));
    STADIUM_SetSurfaceHandler([](StadiumContact*) { return 0; });
    EXPECT_EQ(STADIUM_TraceMesh(from, to, &c), 0);
}

TEST_F(StadiumObjects_, MovingMeshesAreHitWhereTheyHaveMoved) {
    Object lift = quad(0x40000, 0, 0, 100, 100, 10);
    lift.motion.flags = 1;
    lift.motion.speed = 2;  // 32 ball units a tick
    lift.motion.axis = {0, 32767, 0};
    // High enough for the single step below not to reach the end of the travel.
    lift.motion.upper = 1000;
    ASSERT_EQ(load({lift}), 1);
    StadiumContact c{};
    const int32_t from[3] = {800, 200, 800}, to[3] = {800, 170, 800};
    EXPECT_EQ(STADIUM_TraceMesh(from, to, &c), 0);
    STADIUM_MoveObjects(0, 1);  // the plane rises from 160 to 192
    // The same path now crosses the plane, since 192 lies between 200 and 170. No surface handler
    // is set here, and the contact still counts as a hit.
    EXPECT_EQ(STADIUM_TraceMesh(from, to, &c), 1);
    EXPECT_EQ(c.point[1], 192);
}
