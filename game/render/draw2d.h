#pragma once
// Flat shapes over the rendered 3D frame through the render module's primitives: quads,
// triangles, rectangles and lines in one ARGB colour, sprites cut from the part-texture
// table, and windows that let the runtime's 2D shape routines paint a render texture.
#include <cstdint>

#include "tolm/cmn/createw.h"
#include "tolm/cmn/loadshp.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/pc/vexhal.h"

// Depth and 1/w of every screen vertex: 1 - 1/65536 and 1/65535 as floats.
constexpr uint32_t DRAW_SCREENZBITS = 0x3F7FFF00;
constexpr uint32_t DRAW_SCREENOOWBITS = 0x37800080;
constexpr uint32_t DRAW_TEXTUREWINDOWFLAGS = 16;

// Sets depth, 1/w and colours of the first n vertices (x, y, u, v stay as given), draws
// vertices 0..3 as one quad with the texture the caller set, then turns texturing off.
// Fewer than 4 vertices draw nothing.
void DRAW_Quad(VEXHAL_VERTEX* vertices, int32_t n, uint32_t colour);
// A part-texture entry at its natural size; nothing when it has no render texture.
void DRAW_Sprite(int32_t partTexture, int32_t x, int32_t y);
void DRAW2D_SpriteFlush(int32_t partTexture, int32_t x, int32_t y);
void DRAW2D_SpriteSized(int32_t partTexture, int32_t x, int32_t y, int32_t width, int32_t height);

// The filled shapes turn texturing off before they draw.
void DRAW2D_FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
void DRAW2D_FillTriangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         uint32_t colour);
// Nothing when either end is at or below the screen height.
void DRAW2D_Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);

// A window drawing straight into a dynamic texture's shape; null for a null texture.
WINDOW* DRAW2D_OpenTextureWindow(DTEX* texture);
// Drops and destroys the window and marks the texture for upload.
void DRAW2D_CloseTextureWindow(WINDOW* window, DTEX* texture);
WINDOW* DRAW2D_WindowFromShape(SHAPE* shape, uint32_t flags);
// Dims the whole screen; the software mode repaints all of it.
void DRAW2D_DimScreen();
