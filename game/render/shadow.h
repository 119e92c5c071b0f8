#pragma once
// Shadows and the marks laid on the ground: each figure's live shadow texture, the ball's
// blob, the landing reticle, the chase chevrons (on the ground and as a top-down radar)
// and the mouse interface's aim marker.
#include <cstdint>

#include "tolm/pc/vexhal.h"

struct ViewRecord;
struct DTEX;
struct ModelRecord;
struct RenderModel;
struct FigureAnim;

// Shadow texture classes by size: 128, 64, 32 and 16 texels square.
constexpr int32_t SHADOW_CLASSES = 4;
extern DTEX* SCENE_ShadowTextures[SHADOW_CLASSES];
constexpr int32_t SCENE_ShadowSides[SHADOW_CLASSES] = {128, 64, 32, 16};

// The sun's angle for the shadows (radians): blended from start to end over the match.
extern float SCENE_ShadowAngle;
extern float SCENE_ShadowAngleStart, SCENE_ShadowAngleEnd;
// Set by the shadow pass: the frame draws the chase radar over the scene.
extern int32_t SCENE_ChaseRadarRequested;

// One figure's (or the bat's) shadow: flags bit 0 the figure's mesh, bit 1 the bat; size the
// render model's distance word / 2 (the loose bat's screen depth / 2).
enum : int32_t { SHADOW_FIGURE = 1, SHADOW_BAT = 2 };
struct ShadowRequest {
    int32_t flags;
    const RenderModel* model;
    FigureAnim* batHolder;
    FigureAnim* figure;
    const ViewRecord* view;
    int32_t size;
};

void SCENE_CreateShadowTextures();
void SCENE_FreeShadowTextures();
// 1 when the shadow's ground is on screen and it was drawn.
int SCENE_DrawFigureShadow(const ShadowRequest& request);
// The figure shadows of a pass (players nearer than the far distance, the loose bat, umpires).
void SCENE_DrawFigureShadows(const ViewRecord* view, int32_t pass);
// Fills the front-facing polygons of a part, given its vertices as texture pixels (x, y pairs),
// into the current window in shadow ink.
void SCENE_FillShadowPolygons(const ModelRecord* model, const int32_t* points);
// Rebuilds the sun projection for an angle (radians); the pass does this itself.
void SCENE_SetShadowProjection(float theta);
void SCENE_DrawShadows(const ViewRecord* view, int32_t pass);

// Ring segments for a disc of radius r around a projected centre: 6..36 by screen size.
int32_t SCENE_RingSegments(const ViewRecord* view, const VEXHAL_VERTEX& centre, float radius);
int32_t SCENE_BallShadowRadius(int32_t height);
// Texture class of a shadow request's size value; the bat alone uses at least class 1.
int32_t SCENE_ShadowClass(int32_t size, int32_t batOnly);
// The landing reticle's size for a ball height.
int32_t SCENE_LandingMarkerSize(int32_t height);

void SCENE_DrawBlobShadow(const ViewRecord* view, float x, float y, float z, float radius, uint32_t centre,
                          uint32_t rim);
void SCENE_DrawLandingMarker(const ViewRecord* view, float x, float y, float z, float size, float thickness,
                             uint32_t colour);
void SCENE_DrawChaseArrows(const ViewRecord* view, const int32_t target[3]);
void SCENE_DrawChaseRadar();
void SCENE_DrawAimMarker(const ViewRecord* view, float x, float y, float z, float radius, uint32_t colour);
