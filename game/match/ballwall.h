#pragma once
// The outfield walls: a closed polygon of wall points built from the stadium model's wall
// faces, the segment tests against it and the combined trace of walls and collision mesh.
#include <cstdint>

struct StadiumObjectHeader;
struct CollisionQuad;

struct WallPoint {
    int16_t x, z, top;
    int16_t used;  // only while building
};
static_assert(sizeof(WallPoint) == 8);

// The build's working table holds two points a face; a model with more faces is refused.
constexpr int32_t STADIUM_MAX_WALL_FACES = 512;
// Sweeps of one probe before the smoothing gives up on a model that never settles.
constexpr int32_t STADIUM_MAX_SMOOTH_SWEEPS = 64;

struct StadiumWalls {
    int32_t count;
    WallPoint* points;  // the "walls" block, edge i from point i to point (i + 1) mod count
};
extern StadiumWalls STADIUM_Walls;

// Builds the walls from the object headers the stadium load passed on (null entries end
// nothing; they are skipped). Nothing is built without a render driver.
void STADIUM_BuildWalls(StadiumObjectHeader* const headers[], int32_t count);
void STADIUM_FreeWalls();
// Returns the sweeps the last probe needed; -1 when a probe hit the sweep bound.
int32_t STADIUM_SmoothWalls();

// 0 apart, 1 crossing, 2 parallel and touching.
int32_t STADIUM_SegmentsCross(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              int32_t x3, int32_t y3);
int64_t STADIUM_DistSq(int32_t x, int32_t y);
// 0 no wall crossed, 1 struck below its top, 2 passed over; normal (16.16) and point optional.
int32_t STADIUM_IntersectWalls(const int32_t a[3], const int32_t b[3], int32_t normal[3], int32_t point[3]);
// The collision quad a trace's contact names (index + 1 over the meshes), null for none.
const CollisionQuad* STADIUM_QuadOf(int32_t handle);
