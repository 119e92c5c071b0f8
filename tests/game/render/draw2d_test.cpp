/*
 * Checks the 2D drawing calls by what they send to the display module: the recorder keeps each
 * module call, and the tests compare entry names, arguments and screen vertices. Rectangles,
 * triangles and lines are expected to turn texturing off before they draw, quads and sprites to
 * turn it off afterwards. Sprites get their texture, corners and shape from slot 7 of
 * UNIFORM_PartTextures, which the fixture fills and empties. The last test follows pixels from a
 * memory window through a texture window to the upload.
 */
#include "game/render/draw2d.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/render/uniform.h"
#include "tests/game/render/recording_fixture.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/pixel.h"

namespace {

using recording::bits;
using recording::LINE;
using recording::QUAD;
using recording::TEXTURE;
using recording::TRI;

class Draw2D : public recording::Recording {
  protected:
    void TearDown() override {
        // The entry points at a SHAPE on the test's stack and at a texture of the pool reset next,
        // so it is emptied first and no later test can read either.
        UNIFORM_PartTextures[7] = {};
        DTEX_reset();
    }
    // Flat drawing gives every vertex the same depth: z is 65535/65536 and oow is 1/65535 as a
    // float. They are compared as bits, so even a rounding change in the last place fails.
    static void expectscreenvertex(const VEXHAL_VERTEX& v, float x, float y, uint32_t colour) {
        EXPECT_EQ(v.x, x);
        EXPECT_EQ(v.y, y);
        EXPECT_EQ(bits(v.z), 0x3F7FFF00u);
        EXPECT_EQ(bits(v.oow), 0x37800080u);
        EXPECT_EQ(v.colour, colour);
        EXPECT_EQ(v.colour2, 0u);
    }
    // A tile texture the module has a slot for.
    DTEX* tile() {
        EXPECT_EQ(DTEX_init(1 << 20), 1);
        DTEX* t = DTEX_create(64, 64, TEXTURE_RGB_565, 0, 0, "TIL4");
        EXPECT_NE(t, nullptr);
        DTEX_layoutslots();
        return t;
    }
    // Corners are u, v pairs going round from the top left. The loop doesn't check the count, so a
    // list must not hold more floats than the entry has room for.
    void entry(DTEX* texture, SHAPE* shape, std::initializer_list<float> corners) {
        PartTexture& e = UNIFORM_PartTextures[7];
        e.texture = texture;
        e.shape = shape;
        int i = 0;
        for (float c : corners) e.corners[i++] = c;
    }
};

TEST_F(Draw2D, RectanglesAreOneUntexturedQuad) {
    DRAW2D_FillRect(10, 20, 30, 40, 0x80FF0000);
    DRAW2D_FillRect(5, 6, 0, 9, 0xFF00FF00);  // width 0: a degenerate quad, still sent
    ASSERT_EQ(entries(), (std::vector<std::string>{TEXTURE, QUAD, TEXTURE, QUAD}));
    const std::vector<recdisplay::Call> calls = drawn();
    EXPECT_EQ(calls[0].args[0], 0);
    // The third and fourth arguments are a size, not a far corner: 10 + 30 = 40 and 20 + 40 = 60.
    const float corners[4][2] = {{10, 20}, {40, 20}, {40, 60}, {10, 60}};
    for (int k = 0; k < 4; ++k) {
        expectscreenvertex(calls[1].vertices[k], corners[k][0], corners[k][1], 0x80FF0000);
        EXPECT_EQ(calls[1].vertices[k].u, 0.0f);
        EXPECT_EQ(calls[1].vertices[k].v, 0.0f);
    }
    EXPECT_EQ(calls[3].vertices[0].x, calls[3].vertices[1].x);
    EXPECT_EQ(calls[3].vertices[2].y, 15.0f);
}

TEST_F(Draw2D, TrianglesAndLines) {
    DRAW2D_FillTriangle(1, 2, 3, 4, 5, 6, 0xFF123456);
    DRAW2D_Line(10, 20, 30, 40, 0xFFFFFFFF);
    ASSERT_EQ(entries(), (std::vector<std::string>{TEXTURE, TRI, TEXTURE, LINE}));
    const std::vector<recdisplay::Call> calls = drawn();
    expectscreenvertex(calls[1].vertices[2], 5, 6, 0xFF123456);
    // The line runs from its second end to its first.
    expectscreenvertex(calls[3].vertices[0], 30, 40, 0xFFFFFFFF);
    expectscreenvertex(calls[3].vertices[1], 10, 20, 0xFFFFFFFF);
}

// One end at row 480 or below drops the whole line instead of clipping it. Rows above the screen
// and columns past either side are still sent on, as the last two cases show.
TEST_F(Draw2D, LinesReachingTheScreenHeightAreNotDrawn) {
    struct Case {
        int32_t x0, y0, x1, y1;
        bool drawn;
    } cases[] = {
        {0, 479, 10, 479, true}, {0, 480, 10, 0, false},  {0, 0, 10, 480, false},
        {0, 900, 10, 5, false},  {0, -50, 10, -10, true}, {-100, 5, 900, 5, true},
    };
    for (const Case& c : cases) {
        // Restarts the recording, so the count below is this line's alone: a texture call and a
        // line call, or nothing.
        display.mark();
        DRAW2D_Line(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFF);
        EXPECT_EQ(entries().size(), c.drawn ? 2u : 0u) << c.y0 << "," << c.y1;
    }
}

TEST_F(Draw2D, QuadsDrawWithTheCallersTextureThenTurnItOff) {
    // The 9s and the 5 are junk that DRAW_Quad has to overwrite with the flat depth and a zero
    // second colour; only position and u, v survive from the caller.
    VEXHAL_VERTEX v[4] = {{1, 2, 9, 9, 0, 5, 0.1f, 0.2f},
                          {3, 2, 9, 9, 0, 5, 0.3f, 0.2f},
                          {3, 4, 9, 9, 0, 5, 0.3f, 0.4f},
                          {1, 4, 9, 9, 0, 5, 0.1f, 0.4f}};
    DRAW_Quad(v, 4, 0xFF00FF00);
    // No texture call comes before the quad, which is what leaves the caller's own choice in force
    // while it draws.
    ASSERT_EQ(entries(), (std::vector<std::string>{QUAD, TEXTURE}));
    const std::vector<recdisplay::Call> calls = drawn();
    EXPECT_EQ(calls[1].args[0], 0);
    expectscreenvertex(calls[0].vertices[2], 3, 4, 0xFF00FF00);
    EXPECT_EQ(calls[0].vertices[2].u, 0.3f);
    EXPECT_EQ(calls[0].vertices[2].v, 0.4f);
    // Too few vertices: nothing drawn, texturing still turned off.
    display.mark();
    DRAW_Quad(v, 3, 0xFF00FF00);
    EXPECT_EQ(entries(), std::vector<std::string>{TEXTURE});
}

TEST_F(Draw2D, SpritesTakeTheirSizeFromTheEntryAndTheShape) {
    DTEX* texture = tile();
    SHAPE shape{0x78, {0, 0, 0}, 256, 256, 0, 0, 0};
    entry(texture, &shape, {0.2f, 0.5f, 0.3f, 0.5f, 0.3f, 0.6f, 0.2f, 0.6f});
    // Leaves out whatever creating and laying out the texture recorded, so that index 0 is the
    // sprite's own first call.
    display.mark();
    DRAW2D_SpriteFlush(7, 100, 50);
    const std::vector<recdisplay::Call> calls = drawn();
    ASSERT_EQ(entries(), (std::vector<std::string>{TEXTURE, QUAD, TEXTURE, TEXTURE, TEXTURE}));
    EXPECT_EQ(static_cast<uint32_t>(calls[0].args[0]), texture->handle);
    EXPECT_NE(texture->handle, 0u);
    // 0.1 of 256 pixels is 25.6: 25 wide and high.
    const float corners[4][2] = {{100, 50}, {125, 50}, {125, 75}, {100, 75}};
    for (int k = 0; k < 4; ++k)
        expectscreenvertex(calls[1].vertices[k], corners[k][0], corners[k][1], 0xFFFFFFFF);
    EXPECT_EQ(calls[1].vertices[1].u, 0.3f);
    EXPECT_EQ(calls[1].vertices[3].v, 0.6f);
    display.mark();
    // Here the size comes from the arguments, not the shape: 10 + 64 = 74 and 20 + 8 = 28 for the
    // lower right corner.
    DRAW2D_SpriteSized(7, 10, 20, 64, 8);
    const std::vector<recdisplay::Call> sized = drawn();
    ASSERT_EQ(sized.size(), 4u);
    EXPECT_EQ(sized[1].vertices[2].x, 74.0f);
    EXPECT_EQ(sized[1].vertices[2].y, 28.0f);
}

TEST_F(Draw2D, SpritesWithoutARenderTextureDrawNothing) {
    SHAPE shape{0x78, {0, 0, 0}, 256, 256, 0, 0, 0};
    entry(nullptr, &shape, {0, 0, 1, 0, 1, 1, 0, 1});
    DRAW_Sprite(7, 0, 0);
    DRAW2D_SpriteSized(7, 0, 0, 10, 10);
    // Indices outside the accepted range must be turned away before the table is read, just as the
    // entry without a texture is.
    DRAW_Sprite(-1, 0, 0);
    DRAW_Sprite(UNIFORM_PARTTEXTURES, 0, 0);
    EXPECT_TRUE(entries().empty());
}

TEST_F(Draw2D, ATextureWindowPaintedByTheShapeRoutinesReachesTheModule) {
    EXPECT_EQ(DTEX_init(1 << 20), 1);
    DTEX* texture = DTEX_create(64, 64, TEXTURE_RGB_565, 0, 0, "paint");
    ASSERT_NE(texture, nullptr);
    DTEX_layoutslots();
    DTEX_settexture(reinterpret_cast<intptr_t>(texture));
    EXPECT_EQ(DRAW2D_OpenTextureWindow(nullptr), nullptr);

    // A 4 x 2 picture in a memory window of the texture's depth.
    WINDOW* picture = WINDOW_create(4, 2, 16, 0, 1);
    ASSERT_NE(picture, nullptr);
    WINDOW_set(picture);
    // Each pixel's value holds its own position, so a texel read back later tells which source
    // pixel landed there: (3, 1) is 0x1000 + 16 + 3 = 0x1013.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) GRAPH_putpixel(x, y, 0x1000u + 16u * y + x);
    WINDOW_unset();

    WINDOW* window = DRAW2D_OpenTextureWindow(texture);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->width, 64);
    WINDOW_set(window);
    SHAPE_draw(picture->shape, 3, 5);
    // Closing marks the texture as changed and also takes the window out of use, so there is no
    // WINDOW_unset here and the current window is checked to have no shape.
    DRAW2D_CloseTextureWindow(window, texture);
    WINDOW_destroy(picture);
    EXPECT_NE(texture->flags & DTEX_CHANGED, 0u);
    EXPECT_EQ(WINDOW_current()->shape, nullptr);

    display.mark();
    // Selecting the texture is what sends the changed texels on, exactly once.
    DTEX_settexture(reinterpret_cast<intptr_t>(texture));
    const std::vector<recdisplay::Call> updates = display.named("_VEXHAL_tupdate@12");
    ASSERT_EQ(updates.size(), 1u);
    const auto* texels = reinterpret_cast<const uint16_t*>(updates[0].args[1]);
    // Drawn at (3, 5), the picture covers columns 3 to 6 and rows 5 and 6. Its last pixel is at
    // (6, 6), and column 7 must still be zero.
    EXPECT_EQ(texels[5 * 64 + 3], 0x1000u);
    EXPECT_EQ(texels[6 * 64 + 6], 0x1013u);
    EXPECT_EQ(texels[6 * 64 + 7], 0u);
}

}  // namespace
