#pragma once
// The model mesh renderer: lights and poses figure meshes, gathers their visible polygons
// into fixed pools, sorts them back to front and submits them through the runtime's
// clipping primitives; the bat (held or loose) with its trail, and the frame's draw list.
//
// Meshes are read through the relocated ModelRecords: every field is an offset into the
// model data, checked against the pools when the data loads (MODEL_CheckMesh).
#include <cstddef>
#include <cstdint>

#include "game/render/anim.h"
#include "game/render/view.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/pc/vexhal.h"

constexpr int32_t MODEL_POOLVERTICES = 122;
constexpr int32_t MODEL_POOLPOLYGONS = 2048;
constexpr int32_t MODEL_MAXPARTS = 11;
constexpr int32_t MODEL_PARTCHOICES = 39;
constexpr int32_t MODEL_TEXTURESLOTS = 39;  // slots 0..38
constexpr int32_t MODEL_TRIANGLEBYTES = 108;
constexpr int32_t MODEL_QUADBYTES = 144;
constexpr int32_t MODEL_BATCOLOURS = 16;
constexpr int32_t MODEL_DRAWLIST = 27;
constexpr int32_t MODEL_BATSLOTS = 12;
constexpr int32_t MODEL_BATSEGMENTS = 11;
constexpr int32_t MODEL_PULSE = 47;
constexpr int32_t MODEL_BALL = 1;
constexpr int32_t MODEL_BAT = 2;
constexpr int32_t MODEL_BATJOINT = 19;

// Record words of a ModelRecord's mesh (ModelRecord::word[i] is the record's offset 4 + 4i).
enum : int32_t {
    MESH_JOINTCOUNTS = 0,
    MESH_VERTICES = 1,
    MESH_LIT = 2,
    MESH_NORMALCOUNTS = 3,
    MESH_NORMALS = 4,
    MESH_BLENDED = 5,
    MESH_WEIGHTCOUNTS = 6,
    MESH_WEIGHTS = 7,
    MESH_TRIANGLECOUNT = 8,
    MESH_TRIANGLES = 9,
    MESH_QUADCOUNT = 10,
    MESH_QUADS = 11,
};

// 1 when the mesh stays within the pools and every index within its count; 0 with the
// reason written to why.
int MODEL_CheckMesh(const ModelRecord* model, int32_t joints, char* why, size_t whySize);

// ---- Render models ------------------------------------------------------------------------

struct RenderPart {
    const ModelRecord* model;
    int32_t polygonBytes;
    int32_t number;     // ModelRecord index, bit 0x8000 for the morphable part
    int32_t morphSlot;  // 0 for the morphable part, else -1
};

struct RenderModel {
    int32_t partCount;
    RenderPart parts[MODEL_MAXPARTS];
    int32_t mirrored;
    int32_t capacity;        // vertices
    int32_t colourCapacity;  // lit vertices
    float* vertices;         // three floats a vertex, parts one after the other
    uint32_t* colours;       // ARGB, one a lit vertex
    int32_t choices[MODEL_PARTCHOICES];
    int32_t distance;  // projected distance / 4
};

// ---- Lights -----------------------------------------------------------------------------

// Ambient r, g, b; the light-direction rows A; three unused; the light-colour rows B.
constexpr int32_t MODEL_LIGHTFLOATS = 24;
extern float MODEL_Lights[MODEL_LIGHTFLOATS];
// Fills the record for a time slot of the match (1 and 3 day and night, 2 late afternoon);
// other slots leave it as it is.
void MODEL_SetLightsForSlot(int32_t slot);
// L = B x (A x m), m a joint or bat matrix's 3 x 3 part.
void MODEL_LightMatrix(const float* m, float* out);
void MODEL_MultiplyMatrices(const float* a, const float* b, float* out);
// A normal's colour through L: alpha 0xFF, each channel clamped to ambient..1.
uint32_t MODEL_LitColour(const float* l, const int16_t* normal, float redBoost);

// ---- Polygon pools ------------------------------------------------------------------------

struct PoolTriangle {
    VEXHAL_VERTEX v[3];
    uint8_t codes[4];
    DTEX* texture;
};
struct PoolQuad {
    VEXHAL_VERTEX v[4];
    uint8_t codes[4];
    DTEX* texture;
};

// What the gathering of one part reads.
struct PartDraw {
    const ModelRecord* model;
    const uint32_t* colours;  // the part's lit colours, null without lighting
    int32_t colourCount;
    const int32_t* choices;  // the figure's 39 part choices
};

void MODEL_ResetPools();
int32_t MODEL_PoolTriangles();
int32_t MODEL_PoolQuads();
// The transformed pool vertices and their clip codes (the transform writes them).
VEXHAL_VERTEX* MODEL_PoolVertices();
uint8_t* MODEL_PoolCodes();
// Transforms n mesh points (three floats each) through the runtime's matrix into the pool;
// 0 when n is outside the pool.
int MODEL_TransformToPool(int32_t n, const float* points);
void MODEL_GatherPolygons(const PartDraw* draw);
void MODEL_GatherBatPolygons(const PartDraw* draw, int32_t partTexture);
void MODEL_FlushPolygons(int32_t mode);

// ---- Figures ------------------------------------------------------------------------------

// Whether vertex lighting is on (the detail word), kept here so tests can set it.
int MODEL_LightingOn();
void MODEL_ApplyMorphs(FigureAnim* figure);
// Steps the shared morphable mesh to a sequence and frame.
void MODEL_StepMorph(int32_t sequence, int32_t frame);
void MODEL_LightFigure(RenderModel* model, float* vertices, FigureAnim* figure);
void MODEL_DrawFigure(RenderModel* model, const ViewRecord* view, FigureAnim* figure);

// ---- The bat --------------------------------------------------------------------------------

struct BatRecord {
    float transform[12];  // rotation-scale rows, translation
    float lighting[12];   // unscaled copy
    float trail[2][3];    // origin and the point 1000 units along the axis
    int32_t key;          // loose bat: camera depth
    int32_t screenDepth;
};
extern BatRecord MODEL_Bat;

struct BatEffect {
    int32_t on;
    float ring[MODEL_BATSLOTS][2][3];
    int32_t slot;
    int32_t count;
    int32_t pulse;
};
extern BatEffect MODEL_BatTrail;

// Reward 24 for either team, or the contest's run of 17 and more with its option set.
int MODEL_PowerState();
// Bat kind of a player: two bits of his roster record.
int32_t MODEL_BatKind(const FigureAnim* player);
// The part-texture entry of a bat kind.
int32_t MODEL_BatTexture(int32_t kind);

void MODEL_LightBat(uint32_t* colours, int32_t capacity, const float* matrix);
void MODEL_DrawFigureWithBat(RenderModel* model, const ViewRecord* view, FigureAnim* player);
void MODEL_DrawLooseBat(const ViewRecord* view, FigureAnim* owner);
void MODEL_DrawBatEffect(const float trail[2][3], FigureAnim* player);
void MODEL_BatEffectOn();
void MODEL_BatEffectOff();
void MODEL_SetBatEffect(int32_t on);
int MODEL_IsBatEffectOn();
void MODEL_ResetBatEffect();
// Colour of one trail vertex: the effect kind's table colour at a ramp step.
uint32_t MODEL_TrailColour(int32_t kind, int32_t step);

// ---- The draw list -------------------------------------------------------------------------

enum : int32_t {
    DRAW_NONE = 0,
    DRAW_PLAYER = 1,
    DRAW_FIGURE = 2,
    DRAW_BALL = 3,
    DRAW_LOOSEBAT = 4,
};
struct DrawEntry {
    int32_t kind;
    int32_t key;
    FigureAnim* figure;
    RenderModel* model;  // null: the figure has no render model this frame
};
extern DrawEntry MODEL_DrawList[MODEL_DRAWLIST];
extern int32_t MODEL_DrawCount;
void MODEL_ClearDrawList();
// Enters a record in far-to-near order (later of equal keys after); 0 when full.
int MODEL_InsertDraw(const DrawEntry& entry);

void SCENE_DrawModels(ViewRecord* view, int32_t pass);
