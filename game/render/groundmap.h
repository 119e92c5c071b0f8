#pragma once
// The software ground: an infield texture seen from above and an outfield tile repeated
// beyond it, painted row by row with one affine span per screen row, inside the rows the
// stadium's (pushed-out) wall outline covers.
#include <cstdint>

struct ViewRecord;
struct CameraView;

struct GroundMap {
    int32_t size;              // S: 512 or 1024 texels square
    int32_t tile;              // T: 64 or 128
    float scale;               // world units a texel
    int32_t originX, originZ;  // texel position of home plate
    float corners[4][3];       // (0, 0), (0, S), (S, S), (S, 0) as ground points
    uint32_t outsideMask;      // a 16.16 coordinate inside the map shares no bit with it
    void* block;               // the loaded file
    const uint16_t* infield;
    const uint16_t* outfield;
    int32_t outlineBuilt;
    int32_t outlineCount;
    float outline[200][3];
};
extern GroundMap SCENE_Ground;
constexpr int32_t GROUND_OUTLINEPOINTS = 200;
constexpr float GROUND_OUTLINEPUSH = 1120.0f;

// What the span routines read: 16.16 texel coordinates and steps, and the row's length.
struct SpanState {
    const uint16_t* infield;
    const uint16_t* outfield;
    uint32_t u, v, du, dv;
    int32_t bytes;  // 2 a pixel
};
using SpanRoutine = void (*)(SpanState* span, uint16_t* row);
void SPAN_Infield1024(SpanState* span, uint16_t* row);
void SPAN_Outfield128(SpanState* span, uint16_t* row);
void SPAN_Mixed1024(SpanState* span, uint16_t* row);
void SPAN_Infield512(SpanState* span, uint16_t* row);
void SPAN_Outfield64(SpanState* span, uint16_t* row);
void SPAN_Mixed512(SpanState* span, uint16_t* row);

// The ground-map file name for the display depth and memory flag (the stadium folder is
// added by the loader).
void STADIUM_GroundMapName(char* out, int32_t depth, int32_t largeMemory, int32_t number);
void STADIUM_SetupGroundMap(int32_t largeMemory, int32_t number);
// Software mode: loads the map (a missing or malformed file goes to the abort routine);
// every mode: builds the arc when the stadium has one.
void STADIUM_LoadGroundMap();
// Takes a loaded map block (a heap block, freed on refusal) for the set-up in force; 0 after
// reporting a missing or malformed map naming the file.
int STADIUM_UseGroundMap(void* block, const char* name);
void STADIUM_FreeGroundMap();

// Paints the ground rows into the current window; the rows painted.
int32_t SCENE_DrawGroundMap(const ViewRecord* view, const CameraView& eye);
// The ground point (texels, y = 0) under a screen pixel of a view.
void SCENE_UnprojectToGround(const ViewRecord* view, float sx, float sy, float* out);
