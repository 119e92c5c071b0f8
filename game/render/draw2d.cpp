/*
 * Draws flat shapes, sprites and lines at whole-pixel screen positions, passing them to the
 * VEXHAL_procs entries without going through the clipper. All vertices get the same fixed depth
 * and oow. The selected texture is shared state: fills and lines clear it before drawing, while
 * sprites select their own and clear it afterwards. The window helpers wrap a shape, such as a
 * texture's, for drawing and mark the texture dirty on closing.
 */
#include "game/render/draw2d.h"

#include <bit>

#include "game/render/dirty.h"
#include "game/render/uniform.h"
#include "tolm/pc/screensize.h"
#include "tolm/pc/set3d.h"

namespace {

// Depth just short of 1, given as a bit pattern so the float is exact; the assertions below tie
// both patterns to their arithmetic values at compile time.
constexpr float SCREENZ = std::bit_cast<float>(DRAW_SCREENZBITS);
constexpr float SCREENOOW = std::bit_cast<float>(DRAW_SCREENOOWBITS);
static_assert(SCREENZ == 1.0f - 1.0f / 65536.0f);
static_assert(SCREENOOW == 1.0f / 65535.0f);

// Leaves position and texture coordinates alone, so callers may fill those in beforehand.
void screenvertex(VEXHAL_VERTEX* v, uint32_t colour) {
    v->z = SCREENZ;
    v->oow = SCREENOOW;
    v->colour = colour;
    v->colour2 = 0;
}

VEXHAL_VERTEX at(int32_t x, int32_t y, uint32_t colour, float u = 0.0f, float v = 0.0f) {
    VEXHAL_VERTEX out{static_cast<float>(x), static_cast<float>(y), 0, 0, 0, 0, u, v};
    screenvertex(&out, colour);
    return out;
}

// corners holds four u, v pairs clockwise from the top left, matching the order of the vertices
// here.
void sprite(const PartTexture* entry, int32_t x, int32_t y, int32_t width, int32_t height) {
    const float* c = entry->corners;
    VEXHAL_VERTEX v[4] = {
        {static_cast<float>(x), static_cast<float>(y), 0, 0, 0, 0, c[0], c[1]},
        {static_cast<float>(x + width), static_cast<float>(y), 0, 0, 0, 0, c[2], c[3]},
        {static_cast<float>(x + width), static_cast<float>(y + height), 0, 0, 0, 0, c[4], c[5]},
        {static_cast<float>(x), static_cast<float>(y + height), 0, 0, 0, 0, c[6], c[7]}};
    DTEX_settexture(reinterpret_cast<intptr_t>(entry->texture));
    // Opaque white: the texels show unmodulated.
    DRAW_Quad(v, 4, 0xFFFFFFFF);
    DTEX_settexture(0);
}

// Treats an entry without a texture like a missing one, so the sprite calls need a single null
// test.
const PartTexture* textured(int32_t partTexture) {
    const PartTexture* entry = UNIFORM_PartTexture(partTexture);
    return entry != nullptr && entry->texture != nullptr ? entry : nullptr;
}

}  // namespace

// Overwrites depth and colours in the caller's vertices and draws the first four; fewer than four
// draw nothing. The texture has to be selected beforehand and is cleared on return in either case.
void DRAW_Quad(VEXHAL_VERTEX* vertices, int32_t n, uint32_t colour) {
    for (int32_t i = 0; i < n; ++i) screenvertex(&vertices[i], colour);
    if (n >= 4 && VEXHAL_procs.drawquad != nullptr)
        VEXHAL_procs.drawquad(&vertices[0], &vertices[1], &vertices[2], &vertices[3]);
    DTEX_settexture(0);
}

void DRAW_Sprite(int32_t partTexture, int32_t x, int32_t y) {
    const PartTexture* entry = textured(partTexture);
    if (entry == nullptr) return;
    // Without a shape the size comes out as 0 by 0.
    const float shapeWidth = entry->shape != nullptr ? entry->shape->width : 0.0f;
    const float shapeHeight = entry->shape != nullptr ? entry->shape->height : 0.0f;
    const float* c = entry->corners;
    // The natural size is the covered share of the shape: u from 0.25 to 0.75 on a shape 64 wide
    // gives 32 pixels. Fractions are cut off.
    sprite(entry, x, y, static_cast<int32_t>((c[2] - c[0]) * shapeWidth),
           static_cast<int32_t>((c[7] - c[1]) * shapeHeight));
}

void DRAW2D_SpriteFlush(int32_t partTexture, int32_t x, int32_t y) {
    DRAW_Sprite(partTexture, x, y);
    // Also clears the texture when DRAW_Sprite returned early for want of an entry.
    DTEX_settexture(0);
}

void DRAW2D_SpriteSized(int32_t partTexture, int32_t x, int32_t y, int32_t width, int32_t height) {
    const PartTexture* entry = textured(partTexture);
    if (entry != nullptr) sprite(entry, x, y, width, height);
}

void DRAW2D_FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    const VEXHAL_VERTEX v[4] = {at(x, y, colour), at(x + width, y, colour), at(x + width, y + height, colour),
                                at(x, y + height, colour)};
    // A texture left selected by earlier drawing would otherwise be applied to the fill.
    DTEX_settexture(0);
    if (VEXHAL_procs.drawquad != nullptr) VEXHAL_procs.drawquad(&v[0], &v[1], &v[2], &v[3]);
}

void DRAW2D_FillTriangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         uint32_t colour) {
    const VEXHAL_VERTEX v[3] = {at(x0, y0, colour), at(x1, y1, colour), at(x2, y2, colour)};
    DTEX_settexture(0);
    if (VEXHAL_procs.drawtri != nullptr) VEXHAL_procs.drawtri(&v[0], &v[1], &v[2]);
}

void DRAW2D_Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    const int32_t height = GRAPH_screensize().height;
    // Drops the whole line if either end is at or below the bottom edge; the other three edges are
    // not tested.
    if (y0 >= height || y1 >= height) return;
    const VEXHAL_VERTEX from = at(x1, y1, colour), to = at(x0, y0, colour);
    DTEX_settexture(0);
    if (VEXHAL_procs.drawline != nullptr) VEXHAL_procs.drawline(&from, &to);
}

WINDOW* DRAW2D_OpenTextureWindow(DTEX* texture) {
    intptr_t info[6] = {};
    // info[1] carries the address of the texture's shape; a failed query or a zero there gives no
    // window.
    if (!DTEX_getinfo(texture, info) || info[1] == 0) return nullptr;
    return DRAW2D_WindowFromShape(reinterpret_cast<SHAPE*>(info[1]), DRAW_TEXTUREWINDOWFLAGS);
}

// The window is deselected before it is destroyed, and the texture is marked dirty last, once
// drawing into its shape is over.
void DRAW2D_CloseTextureWindow(WINDOW* window, DTEX* texture) {
    WINDOW_unset();
    WINDOW_destroy(window);
    if (texture != nullptr) DTEX_dirty(texture);
}

WINDOW* DRAW2D_WindowFromShape(SHAPE* shape, uint32_t flags) {
    return shape != nullptr ? WINDOW_fromshape(shape, flags) : nullptr;
}

void DRAW2D_DimScreen() {
    const GRAPH_SCREENSIZE screen = GRAPH_screensize();
    // Reaches 10 pixels past each edge: a width of 640 is filled from -10 to 650. The dirty
    // rectangle covers just the screen itself.
    DRAW2D_FillRect(-10, -10, screen.width + 20, screen.height + 20, 0x80000096u);
    DIRTY_AddRect(0, 0, screen.width, screen.height);
}
