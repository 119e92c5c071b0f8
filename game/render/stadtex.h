#pragma once
// Stadium textures: the "TEXTUREs" table, tile pages and their pieces, mip chains and the
// match's texture slots.
#include <cstddef>
#include <cstdint>

struct SHAPE;
struct SHAPEFILE;
struct WINDOW;
struct DTEX;

constexpr int32_t STADIUM_MAXSLOTS = 256;

// The render textures made for the stadium, in creation order.
extern DTEX* STADIUM_TextureSlots[STADIUM_MAXSLOTS];
extern int32_t STADIUM_SlotCount;
// Names missing from the shape file at the last load.
extern int32_t STADIUM_MissingNames;

// Builds "TEXTUREs" and the stadium's textures; 0 for a texture list that does not fit its
// image or a shape file without shapes.
int STADIUM_LoadTextures(const uint8_t* list, size_t listSize, const SHAPEFILE* shapes, size_t shapesSize);
void STADIUM_FreeTextures();

WINDOW* STADIUM_MakeMipChain(const SHAPE* shape, int32_t levels);
void STADIUM_FillMipLevels(WINDOW* window, int32_t levels);
void STADIUM_FreeMipChain(WINDOW* window);

int32_t SCENE_ReserveTextureSlots();
