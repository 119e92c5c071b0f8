#pragma once
// Stadium polygon drawing: which object groups the camera can see, the transform of their
// vertices into the polygons' render vertices, and the two passes over the polygon lists
// (the group lists and the layers, back to front).
#include <cstdint>

#include "game/render/stadiumobj.h"

struct MotionState;

// Visibility of groups 0..13; only 3..10 are ever culled.
extern uint8_t STADIUM_GroupVisible[STADIUM_GROUPS];

// The camera the culling reads: eye (field units), yaw and the horizontal half field of
// view (16-bit angles).
struct CullCamera {
    int32_t x, z;
    int32_t yaw, halfFov;
};

void SCENE_CullStadiumGroups(const CullCamera& camera);
// Transforms through the runtime's pipeline as it is set for the frame.
void SCENE_TransformStadium();
void SCENE_DrawStadiumGroups();
// seeThrough: groups 4 to 7 are drawn see-through this frame.
void SCENE_DrawStadiumLayers(int seeThrough);
bool SCENE_HideStretchedPolygon(const StadiumPolygon* polygon, const float* vertices,
                                const StadiumObject* object);
