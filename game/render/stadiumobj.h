#pragma once
// Stadium files as loaded (texture list, light bank, object file), the drawn objects,
// the collision meshes the ball traces against and the polygon lists the frame draws.
#include <cstddef>
#include <cstdint>

#include "tolm/pc/vexhal.h"

struct SHAPE;
struct SHAPEFILE;
struct PolyEffects;

constexpr uint32_t STADIUM_OBJMAGIC = 0xABCDEF02u;
constexpr int STADIUM_GROUPS = 14;
constexpr int STADIUM_LAYERS = 32;
constexpr int STADIUM_GROUPSIZE = 8;
constexpr int STADIUM_WALLHEADERS = 32;

// Face flag bits shared by collision and the polygon effects.
constexpr uint16_t STADIUM_FACE_FIRSTPASS = 0x200;

struct StadiumTexture {
    char name[8];
    uint32_t flags;
    SHAPE* shape;
    uint32_t spare[2];
    uint16_t spare16;
};

struct LightBlock {
    uint32_t kind;
    uint32_t size;
    const uint8_t* data;
};

struct LightBank {
    uint32_t colourCount;
    const uint8_t* colours;  // 4 bytes each: red, green, blue, unused
    uint32_t blockCount;
    LightBlock* blocks;
};

struct StadiumObjectHeader {
    uint32_t kind;
    uint8_t nv, nf, na, pad;
    uint16_t nt;
    const uint8_t* firstTable;
    const uint8_t* vertices;
    const uint8_t* texCoords;
    const uint8_t* faces;
    int16_t box[8][4];
    uint8_t trailer[20];
};

struct StadiumFace {
    uint16_t flags, count, layer, texture;
    uint16_t vertex[4];
    uint16_t texCoord[4];
};

struct StadiumObject {
    int32_t nv, nf, nt;
    uint32_t* work1;
    float* work3;
    float* work2;
    float* vertices;  // x, y, z
    StadiumFace* faces;
    StadiumTexture* textures;
    float* texCoords;  // u, v
    void** renderTextures;
    int32_t firstCount;
    uint8_t* firstTable;
    float box[8][3];
    uint16_t motion;
    float speed;
    float axis[3];
    float lower, upper;
    uint16_t delay, delayReload;
};

struct CollisionQuad {
    uint16_t flags;
    float plane[4];
    float edges[4][4];
};

struct CollisionMesh {
    int32_t count;
    CollisionQuad* quads;
    uint16_t motion;
    float speed;
    float axis[3];
    float lower, upper;
    uint16_t delay, delayReload;
    float* high;  // per quad: largest projection on the axis
    float* low;   // per quad: negated smallest projection
};

struct StadiumGroup {
    int32_t count;
    StadiumObject* objects[STADIUM_GROUPSIZE];
};

struct CollisionGroup {
    int32_t count;
    CollisionMesh* meshes[STADIUM_GROUPSIZE];
};

struct StadiumObjects {
    StadiumGroup groups[STADIUM_GROUPS];
    PolyEffects* effects;
    CollisionGroup statics;
    CollisionGroup moving;
    int32_t hasMoving;
};

struct StadiumContact {
    uint16_t flags;
    int32_t normal[3];  // 16.16
    int32_t point[3];
    int32_t caller[3];
    const CollisionQuad* quad;
};

struct StadiumPolygon {
    int32_t kind;  // 1 triangle, 2 quad
    StadiumPolygon* next;
    uint16_t flags, texture, layer;
    uint16_t vertex[4];
    uint8_t clip[4];
    VEXHAL_VERTEX v[4];
};

// The lists of polygons by group and layer; the pool is the "tRTPoly" block.
struct StadiumLayers {
    StadiumPolygon* heads[STADIUM_GROUPS][STADIUM_LAYERS];
    StadiumPolygon* pool;
    int32_t count;
};

extern StadiumObjects STADIUM_Objects;
extern StadiumLayers STADIUM_Layers;
// The wall builder's table: headers of the kinds that bound the field.
extern StadiumObjectHeader* STADIUM_WallHeaders[STADIUM_WALLHEADERS];

// The ball physics' answer to a hit: non-zero accepts it and ends the trace.
using STADIUM_SurfaceHandler = int (*)(StadiumContact* contact);
void STADIUM_SetSurfaceHandler(STADIUM_SurfaceHandler handler);

// Texture list: the number of entries, or -1 for an image that cannot hold its table.
int32_t STADIUM_TextureCount(const uint8_t* image, size_t size);
// Entry i's flags and four-character name (name gets five bytes).
void STADIUM_TextureEntry(const uint8_t* image, int32_t i, uint32_t* flags, char name[5]);

// A new light bank over the image (which must outlive it), or null for a malformed one
// (the reason on the debug output).
LightBank* STADIUM_LoadLightBank(const uint8_t* image, size_t size);
void STADIUM_FreeLightBank(LightBank* bank);

// Fills the groups, collision tables and wall headers; 0 for a malformed file, which
// goes through the abort routine with the reason. The headers point into the image.
int STADIUM_LoadObjects(const uint8_t* image, size_t size, StadiumObjects* objects,
                        StadiumObjectHeader* headers[STADIUM_WALLHEADERS]);
StadiumObject* STADIUM_BuildObject(const StadiumObjectHeader* header);
StadiumObject* STADIUM_FlattenObject(StadiumObject* object, int32_t band, int keepHome, float height);
CollisionMesh* STADIUM_BuildCollisionMesh(const StadiumObjectHeader* header);
void STADIUM_BuildQuadPlanes(const float corners[4][3], CollisionQuad* quad);
void STADIUM_QuadExtent(const float corners[4][3], const float axis[3], float* high, float* low);
int STADIUM_InsideQuad(const float point[3], const CollisionQuad* quad);
int STADIUM_TraceMesh(const int32_t from[3], const int32_t to[3], StadiumContact* contact);
void STADIUM_FreeObject(void* object);
// Frees every object, mesh and header copy of the table and empties it.
void STADIUM_FreeObjects(StadiumObjects* objects);

// The polygon lists of every drawn object; 0 when a light block is too short.
int STADIUM_BuildPolygons(StadiumObjects* objects, const LightBank* bank, StadiumTexture* textures,
                          int32_t textureCount);
void STADIUM_FreePolygons();

// The "TEXTUREs" table of the loaded stadium.
extern StadiumTexture* STADIUM_Textures;
extern int32_t STADIUM_TextureTotal;
