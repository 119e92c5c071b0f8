#pragma once
// The field markings drawn over the ground in every render mode: home plate, the batter's
// and coach's boxes, the runner's lane, the foul lines, the optional arc and the bases.
#include <cstdint>

#include "tolm/pc/vexhal.h"

struct ViewRecord;

constexpr int32_t GROUND_POLYGONS = 26;
constexpr int32_t GROUND_POINTS = 4 * GROUND_POLYGONS;
constexpr int32_t GROUND_FOULQUADS = 72;
constexpr int32_t GROUND_ARCQUADS = 26;
constexpr uint32_t GROUND_MARKINGBIT = 1u << 28;

struct MarkingPolygon {
    int32_t textured;  // 0 plain colour, 1 the chalk texture
    int32_t corners;   // 3 or 4
    float u[4], v[4];
};
// Quarter world units on the ground plane; polygon k uses points 4k .. 4k+3.
extern const float GROUND_MarkingPoints[GROUND_POINTS][3];
extern const MarkingPolygon GROUND_MarkingPolygons[GROUND_POLYGONS];

// The arc block ("circle"): 26 quads of four ground points, null when the stadium has none.
extern float (*STADIUM_Arc)[3];
void STADIUM_BuildArc();
void STADIUM_FreeArc();
// Builds the arc when the stadium's arc bits ask for it, else frees it.
void SCENE_BuildArcIfAsked();

// The 16.16 product rounded at bit 15.
int32_t GROUND_Round(int32_t a, int32_t b);
// Each channel moved toward the stadium's ground colour by a 16.16 factor; alpha 0.
uint32_t SCENE_TintToGround(uint32_t colour, int32_t factor);
// The markings' alpha for a 16.16 line fade.
uint32_t SCENE_MarkingAlpha(int32_t fade);
void SCENE_DrawGround(const ViewRecord* view);
void SCENE_DrawGroundStrip(int32_t count, const float* points, const ViewRecord* view,
                           VEXHAL_VERTEX* vertices, uint32_t* codes, uint32_t colour);
void SCENE_DrawBase(const ViewRecord* view, float x, float z);
