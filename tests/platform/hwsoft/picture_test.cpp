/*
 * Draws small shapes through the VEXHAL_procs table and checks the resulting page at chosen
 * pixels, or whole areas where gaps and stray pixels matter. A typical test clears the page, sets
 * the state it depends on, draws, and reads back 5-6-5 values with pixel(); two tests switch to a
 * 32-bit mode and read page32() to see exact channel values. Texture, cull, blend and depth state
 * stays set from one draw to the next, so the order of calls inside a test matters. Shapes are
 * placed so that the sampled points lie well inside a texel or just beside an edge.
 */
#include <cmath>

#include "tests/platform/hwsoft/hwsoft_fixture.h"
#include "tests/support/refscene.h"

using namespace hwsoft_test;

namespace {

// Alpha is the top byte, then red, green and blue. On the 16-bit page these read back as 0xF800,
// 0x07E0, 0x001F and 0xFFFF.
constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF;

// The clear call takes no colour of its own, so the background state has to be set first. It stays
// set afterwards.
void clear(uint32_t colour) {
    VEXHAL_procs.setstate(STATE_BACKGROUNDCOLOUR, colour);
    VEXHAL_procs.clearwindow();
}

// Corners run clockwise from the top left with texture coordinates from 0 to 1, so a bound texture
// is stretched once over the rectangle. The four corners share z and oow, which gives the whole
// quad one depth.
void quad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.5f, float oow = 1.0f) {
    VEXHAL_VERTEX a = vertex(x0, y0, colour, 0, 0, z, oow), b = vertex(x1, y0, colour, 1, 0, z, oow),
                  c = vertex(x1, y1, colour, 1, 1, z, oow), d = vertex(x0, y1, colour, 0, 1, z, oow);
    VEXHAL_procs.drawquad(&a, &b, &c, &d);
}

// A shift of 16 picks red, 8 green and 0 blue.
int channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

TEST_F(Hwsoft, FlatTriangleCoversItsInsideOnly) {
    clear(0xFF000000);
    VEXHAL_VERTEX a = vertex(100, 100, RED), b = vertex(300, 100, RED), c = vertex(100, 300, RED);
    EXPECT_EQ(VEXHAL_procs.drawtri(&a, &b, &c), 1);
    // The corner pixel is drawn while column 99 and row 99 are not: left and top edges belong to
    // the triangle, right edges do not.
    EXPECT_EQ(pixel(100, 100), 0xF800);
    EXPECT_EQ(pixel(150, 150), 0xF800);
    // The long edge is the line x + y = 400. This pixel sums to 398 and is just inside; (250, 250)
    // below sums to 500 and is outside.
    EXPECT_EQ(pixel(298, 100), 0xF800);
    EXPECT_EQ(pixel(99, 150), 0x0000);
    EXPECT_EQ(pixel(150, 99), 0x0000);
    EXPECT_EQ(pixel(250, 250), 0x0000) << "beyond the long edge";
    EXPECT_EQ(pixel(300, 100), 0x0000) << "right edges are open";
}

TEST_F(Hwsoft, CullStateDiscardsOneWinding) {
    VEXHAL_VERTEX a = vertex(10, 10, RED), b = vertex(50, 10, RED), c = vertex(10, 50, RED);
    // Counts the cull states under which the a, b, c order survives. If both states discarded the
    // same winding, the count would be 0 or 2 although each round passes by itself.
    int32_t drawn = 0;
    for (int32_t cull : {1, 2}) {
        clear(0xFF000000);
        VEXHAL_procs.setstate(STATE_CULL, cull);
        VEXHAL_procs.drawtri(&a, &b, &c);
        uint16_t forward = pixel(20, 20);
        clear(0xFF000000);
        // Swapping two corners reverses the winding but covers the same pixels, so only culling
        // can make the two readings differ.
        VEXHAL_procs.drawtri(&a, &c, &b);
        uint16_t backward = pixel(20, 20);
        EXPECT_NE(forward, backward) << "cull " << cull;
        drawn += forward != 0;
    }
    EXPECT_EQ(drawn, 1) << "the two cull states discard opposite windings";
}

TEST_F(Hwsoft, TexturedQuadShowsItsTexelsModulatedByTheVertexColour) {
    clear(0xFF000000);
    const uint32_t texels[4] = {RED, GREEN, BLUE, WHITE};
    int32_t handle = VEXHAL_procs.talloc(2, 2, TEXTURE_ARGB_8888, 0, 0);
    // Small values given to settexture select fixed combines, such as 0 and 1 further down, so a
    // real texture's handle has to lie above them.
    ASSERT_GT(handle, 16);
    ASSERT_EQ(VEXHAL_procs.tupdate(handle, texels, nullptr), 1);
    ASSERT_EQ(VEXHAL_procs.settexture(handle), 1);
    // Two texels over 64 pixels make blocks of 32, so 16 and 48 are block middles: (48, 16) shows
    // texel 1, green, and (16, 48) texel 2, blue.
    quad(0, 0, 64, 64, WHITE);
    EXPECT_EQ(pixel(16, 16), 0xF800);
    EXPECT_EQ(pixel(48, 16), 0x07E0);
    EXPECT_EQ(pixel(16, 48), 0x001F);
    EXPECT_EQ(pixel(48, 48), 0xFFFF);
    EXPECT_EQ(pixel(64, 10), 0x0000);
    // Modulated by a grey vertex colour: half of each texel.
    quad(100, 0, 164, 64, 0xFF808080);
    // Column 148 is 48 pixels into this quad, on the white texel, so the product is the grey
    // itself.
    EXPECT_EQ(pixel(148, 48), to565(0xFF808080));
    // The fixed combine 1 draws the last texture without the vertex colour.
    ASSERT_EQ(VEXHAL_procs.settexture(1), 1);
    quad(200, 0, 264, 64, 0xFF808080);
    EXPECT_EQ(pixel(248, 48), 0xFFFF);
    // No texture: the vertex colour alone.
    ASSERT_EQ(VEXHAL_procs.settexture(0), 1);
    quad(300, 0, 364, 64, 0xFF808080);
    // The sample lies where the red texel would show if the texture were still in use, so grey
    // proves that it is not.
    EXPECT_EQ(pixel(316, 16), to565(0xFF808080));
}

TEST_F(Hwsoft, PaletteTexturesTakeTheirOwnOrTheSharedPalette) {
    clear(0xFF000000);
    // A palette filled with one colour makes the index irrelevant: the colour on the page tells
    // which palette was used.
    std::vector<uint32_t> shared(256, GREEN), own(256, BLUE);
    // Handle 0 with no texels replaces the shared palette instead of a texture's own.
    ASSERT_EQ(VEXHAL_procs.tupdate(0, nullptr, shared.data()), 1);
    const uint8_t texels[4] = {7, 7, 7, 7};
    int32_t a = VEXHAL_procs.talloc(2, 2, TEXTURE_INDEX_8, 4, 0);
    int32_t b = VEXHAL_procs.talloc(2, 2, TEXTURE_INDEX_8, 4, 0);
    ASSERT_EQ(VEXHAL_procs.tupdate(a, texels, nullptr), 1);
    ASSERT_EQ(VEXHAL_procs.tupdate(b, texels, own.data()), 1);
    // The texture is chosen anew before each quad because the setting holds until the next call.
    // The second run simply paints over the first.
    auto drawboth = [&] {
        VEXHAL_procs.settexture(a);
        quad(0, 0, 16, 16, WHITE);
        VEXHAL_procs.settexture(b);
        quad(16, 0, 32, 16, WHITE);
    };
    drawboth();
    EXPECT_EQ(pixel(8, 8), 0x07E0);
    EXPECT_EQ(pixel(24, 8), 0x001F);
    // A new shared palette reaches the texture without one of its own.
    std::vector<uint32_t> red(256, RED);
    ASSERT_EQ(VEXHAL_procs.tupdate(0, nullptr, red.data()), 1);
    drawboth();
    EXPECT_EQ(pixel(8, 8), 0xF800);
    EXPECT_EQ(pixel(24, 8), 0x001F);
}

TEST_F(Hwsoft, AlphaStateBlendsWithThePage) {
    // Eight bits a channel allow a tolerance of 2; one step of a 5-bit channel would already be
    // about 8.
    setmode(640, 480, 32, 0);
    VEXHAL_procs.setstate(STATE_TRANSPARENCY, 0);
    struct Case {
        intptr_t alpha;
        int red, blue;  // expected channels over the blue page, for red drawn at alpha 0x80
    };
    // With source S, page D and alpha A = 128/255, the four states give S·A + D·(1−A), S·A + D,
    // D·(1−A) and S·D. For state 0, red is 255·A = 128 and blue is 255·(1−A) = 127. In state 3 red
    // times blue shares no channel, so the result is black.
    for (Case c : {Case{0, 128, 127}, Case{1, 128, 255}, Case{2, 0, 127}, Case{3, 0, 0}}) {
        SCOPED_TRACE(c.alpha);
        clear(BLUE);
        VEXHAL_procs.setstate(STATE_ALPHA, c.alpha);
        quad(10, 10, 50, 50, 0x80FF0000);
        // The page is stored row by row, 640 pixels to a row, so this is pixel (20, 20).
        uint32_t p = page32()[20 * 640 + 20];
        EXPECT_NEAR(channel(p, 16), c.red, 2);
        EXPECT_NEAR(channel(p, 0), c.blue, 2);
        EXPECT_EQ(channel(page32()[5 * 640 + 5], 0), 255) << "outside the quad";
    }
}

TEST_F(Hwsoft, AlphaTestAndColourKeyFollowTransparency) {
    clear(0xFF000000);
    const uint32_t texels[2] = {0x08FF0000, 0xFF00FF00};  // nearly clear red, opaque green
    // Two texels across 32 pixels: column 8 samples the red one and column 24 the green one.
    int32_t handle = VEXHAL_procs.talloc(2, 1, TEXTURE_ARGB_8888, 0, 0);
    VEXHAL_procs.tupdate(handle, texels, nullptr);
    VEXHAL_procs.settexture(handle);
    VEXHAL_procs.setstate(STATE_ALPHA, 3);  // C·D over white shows what was drawn
    clear(WHITE);
    VEXHAL_procs.setstate(STATE_TRANSPARENCY, 2);
    quad(0, 0, 32, 32, WHITE);
    EXPECT_EQ(pixel(8, 8), 0xFFFF) << "alpha below the reference is not drawn";
    EXPECT_EQ(pixel(24, 8), 0x07E0);
    clear(WHITE);
    VEXHAL_procs.setstate(STATE_TRANSPARENCY, 0);
    quad(0, 0, 32, 32, WHITE);
    // With transparency 0 the same faint red passes. Blend state 3 ignores alpha, so red over
    // white comes out at full strength.
    EXPECT_EQ(pixel(8, 8), 0xF800);
    clear(WHITE);
    VEXHAL_procs.setstate(STATE_TRANSPARENCY, 1);
    // The key equals the second texel, so the right half of the quad is left out and the white
    // page stays visible.
    VEXHAL_procs.setstate(STATE_CHROMACOLOUR, 0xFF00FF00);
    quad(0, 0, 32, 32, WHITE);
    EXPECT_EQ(pixel(24, 8), 0xFFFF) << "the key colour is not drawn";
}

TEST_F(Hwsoft, DepthTestedPairShowsTheNearerWhateverTheOrder) {
    struct Case {
        intptr_t buffer;
        float nearz, farz, nearoow, faroow;
    };
    // Buffer 1 compares z, where the smaller value is nearer; buffer 2 compares oow, where the
    // larger is nearer. The other value is equal for both quads, so it cannot decide the outcome.
    for (Case c : {Case{1, 0.2f, 0.8f, 1.0f, 1.0f}, Case{2, 0.5f, 0.5f, 0.5f, 0.1f}}) {
        SCOPED_TRACE(c.buffer);
        ASSERT_EQ(VEXHAL_procs.setstate(STATE_DEPTHBUFFER, c.buffer), 1);
        clear(0xFF000000);
        // Each pair overlaps in a square of 20 pixels, sampled at (30, 30) and (130, 30). The
        // first pair draws the near quad first, the second pair the far one, and red has to win
        // both times.
        quad(0, 0, 40, 40, RED, c.nearz, c.nearoow);
        quad(20, 20, 60, 60, BLUE, c.farz, c.faroow);
        quad(100, 0, 140, 40, BLUE, c.farz, c.faroow);
        quad(120, 20, 160, 60, RED, c.nearz, c.nearoow);
        EXPECT_EQ(pixel(30, 30), 0xF800) << "far drawn after near";
        EXPECT_EQ(pixel(50, 50), 0x001F);
        EXPECT_EQ(pixel(130, 30), 0xF800) << "near drawn after far";
        EXPECT_EQ(pixel(110, 10), 0x001F);
    }
    // Compare never: nothing new lands; always: the last one drawn wins.
    VEXHAL_procs.setstate(STATE_DEPTHBUFFER, 1);
    VEXHAL_procs.setstate(STATE_DEPTHCMP, 0);
    // The page still holds the red quad from the last round here. A z of 0.0 is nearer than the
    // others used, so only the compare state can keep green out; below, 0.9 gets through for the
    // same reason in reverse.
    quad(0, 0, 10, 10, GREEN, 0.0f);
    EXPECT_EQ(pixel(5, 5), 0xF800);
    VEXHAL_procs.setstate(STATE_DEPTHCMP, 7);
    quad(0, 0, 10, 10, GREEN, 0.9f);
    EXPECT_EQ(pixel(5, 5), 0x07E0);
}

// A rectangle cut into jittered triangles, drawn additively: every pixel inside must be
// hit exactly once.
TEST_F(Hwsoft, NeighbouringTrianglesLeaveNoGapsAndNoOverlaps) {
    setmode(640, 480, 32, 0);
    VEXHAL_procs.setstate(STATE_TRANSPARENCY, 0);
    // Additive drawing makes the number of hits visible: a gap stays 0x00, one hit gives 0x10 and
    // an overlap 0x20.
    VEXHAL_procs.setstate(STATE_ALPHA, 1);
    clear(0xFF000000);
    constexpr int N = 9;
    // Cells are about 44 by 33 pixels and a point moves at most 8 on either axis, so no triangle
    // can turn over and cause an overlap of its own.
    constexpr float X0 = 20, Y0 = 30, X1 = 420, Y1 = 330;
    std::vector<VEXHAL_VERTEX> grid;
    uint32_t seed = 12345;
    // A fixed seed gives the same grid on each run, so a failing pixel can be reproduced. The
    // result ranges from -8 to just under 8.
    auto jitter = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 16) % 1000) / 1000.0f * 16.0f - 8.0f;
    };
    for (int j = 0; j <= N; ++j) {
        for (int i = 0; i <= N; ++i) {
            float x = X0 + (X1 - X0) * i / N, y = Y0 + (Y1 - Y0) * j / N;
            // Points on the border move only along it and the four corners stay put, so the
            // outline remains the exact rectangle that the check below expects.
            if (i > 0 && i < N) x += jitter();
            if (j > 0 && j < N) y += jitter();
            grid.push_back(vertex(x, y, 0xFF101010));
        }
    }
    std::vector<uint32_t> indices;
    for (int j = 0; j < N; ++j) {
        for (int i = 0; i < N; ++i) {
            // A row holds N + 1 = 10 points. For i = 2, j = 1 the corners are a = 12, b = 13, c =
            // 22 and d = 23, with c below a.
            uint32_t a = j * (N + 1) + i, b = a + 1, c = a + N + 1, d = c + 1;
            // Alternate the diagonal so that edges of both directions are shared.
            if ((i + j) & 1)
                indices.insert(indices.end(), {a, b, d, a, d, c});
            else
                indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    }
    // The count is in triangles, not indices: 81 cells make 162 triangles from 486 indices.
    VEXHAL_procs.drawtrimesh(static_cast<int32_t>(indices.size() / 3), grid.data(), indices.data());
    std::vector<uint32_t> page = page32();
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // Half open on the right and bottom, matching the edge rule: column 20 belongs to the
            // rectangle, column 420 does not.
            bool inside = x >= X0 && x < X1 && y >= Y0 && y < Y1;
            uint32_t want = inside ? 0x101010 : 0;
            // The unused top byte is masked off. The counter rises for each wrong pixel, but only
            // the first five are printed.
            if ((page[y * 640 + x] & 0xFFFFFF) != want && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " = " << std::hex << page[y * 640 + x];
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Strips, fans, quad meshes and the packed forms all cover the same square as one quad,
// also with culling on: a strip's every second triangle keeps the first one's winding.
TEST_F(Hwsoft, MeshStripAndFanEntriesDrawTheSameSquare) {
    VEXHAL_VERTEX v[4] = {vertex(10, 10, RED), vertex(50, 10, RED), vertex(50, 50, RED), vertex(10, 50, RED)};
    // The packed calls take no indices, so the strip needs its own copy of the corners in zigzag
    // order: triangles 0, 1, 3 and 1, 3, 2.
    VEXHAL_VERTEX strip[4] = {v[0], v[1], v[3], v[2]};
    const uint32_t quadindex[4] = {0, 1, 2, 3}, stripindex[4] = {0, 1, 3, 2};
    auto fan8 = reinterpret_cast<VEXHAL_DRAWPACKED>(exported("_VEXHAL_drawtrifan@8"));
    auto strip8 = reinterpret_cast<VEXHAL_DRAWPACKED>(exported("_VEXHAL_drawtristrip@8"));
    ASSERT_TRUE(fan8 && strip8);
    auto draw = [&](int kind) {
        switch (kind) {
        case 0: VEXHAL_procs.drawquad(&v[0], &v[1], &v[2], &v[3]); break;
        case 1: VEXHAL_procs.drawquadmesh(1, v, quadindex); break;
        case 2: VEXHAL_procs.drawtrifan(2, v, quadindex); break;
        case 3: VEXHAL_procs.drawtristrip(2, v, stripindex); break;
        case 4: fan8(2, v); break;
        case 5: strip8(2, strip); break;
        }
    };
    // The cull state that keeps this winding.
    VEXHAL_procs.setstate(STATE_CULL, 1);
    clear(0xFF000000);
    draw(0);
    // If state 1 discards this winding, state 2 must keep it, since the two discard opposite ones.
    intptr_t keep = pixel(20, 20) != 0 ? 1 : 2;
    std::vector<uint16_t> want(64 * 64), got(64 * 64);
    VEXHAL_procs.setstate(STATE_CULL, keep);
    clear(0xFF000000);
    draw(0);
    VEXHAL_procs.readrect(0, 0, 64, 64, want.data());
    // Guards the comparison: without it, six blank pictures would count as equal.
    EXPECT_EQ(want[20 * 64 + 20], 0xF800);
    for (int kind = 1; kind <= 5; ++kind) {
        clear(0xFF000000);
        draw(kind);
        VEXHAL_procs.readrect(0, 0, 64, 64, got.data());
        EXPECT_EQ(got, want) << "kind " << kind;
    }
}

TEST_F(Hwsoft, LinesPointsAndSprites) {
    clear(0xFF000000);
    // Half coordinates run the line through the middle of row 20, away from the boundary between
    // two rows.
    VEXHAL_VERTEX a = vertex(10.5f, 20.5f, GREEN), b = vertex(30.5f, 20.5f, GREEN);
    VEXHAL_procs.drawline(&a, &b);
    EXPECT_EQ(pixel(15, 20), 0x07E0);
    EXPECT_EQ(pixel(15, 22), 0x0000);
    VEXHAL_VERTEX p = vertex(100.5f, 100.5f, RED);
    VEXHAL_procs.drawpoint(&p);
    EXPECT_EQ(pixel(100, 100), 0xF800);
    EXPECT_EQ(pixel(101, 100), 0x0000);

    const uint32_t texels[2] = {RED, BLUE};
    int32_t handle = VEXHAL_procs.talloc(2, 1, TEXTURE_ARGB_8888, 0, 0);
    VEXHAL_procs.tupdate(handle, texels, nullptr);
    VEXHAL_procs.settexture(handle);
    VEXHAL_procs.setstate(STATE_CULL, 1);
    auto sprite = reinterpret_cast<VEXHAL_DRAWSPRITE>(exported("_VEXHAL_drawsprite@8"));
    ASSERT_NE(sprite, nullptr);
    // A sprite that went through culling would vanish under one of the two states, so both are
    // tried.
    for (int32_t cull : {1, 2}) {
        VEXHAL_procs.setstate(STATE_CULL, cull);
        clear(0xFF000000);
        // Two opposite corners define the sprite. The texture's two texels meet at column 220, so
        // 205 is red and 235 blue.
        VEXHAL_VERTEX s0 = vertex(200, 200, WHITE, 0, 0), s1 = vertex(240, 220, WHITE, 1, 1);
        sprite(&s0, &s1);
        EXPECT_EQ(pixel(205, 210), 0xF800) << "sprites are never culled";
        EXPECT_EQ(pixel(235, 210), 0x001F);
        EXPECT_EQ(pixel(241, 210), 0x0000);
    }
}

}  // namespace

namespace {

// The reference scene the board modules' pictures are held against: every element
// leaves pixels, and drawing it again gives the same picture.
TEST_F(Hwsoft, ReferenceSceneDrawsEveryElementTheSameEachTime) {
    const std::vector<refscene::Element> elements = refscene::draw(VEXHAL_procs);
    const std::vector<uint16_t> first = refscene::read(VEXHAL_procs);
    // Without this check, a scene that draws nothing would pass the comparison below.
    for (const refscene::Element& e : elements) EXPECT_GT(refscene::drawn(e, first), 0) << e.name;
    // The second run starts from whatever state the first one left, so the scene has to set up
    // what it depends on itself.
    refscene::draw(VEXHAL_procs);
    EXPECT_EQ(refscene::read(VEXHAL_procs), first);
}

}  // namespace
