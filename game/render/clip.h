#pragma once
// The match renderer's polygon clipper: trivial reject, direct submission of polygons
// wholly inside, and clipping in screen space against the view's six planes with
// perspective-correct interpolation; and the one-call drawing of a small textured mesh.
#include <cstdint>

#include "game/render/anim.h"
#include "game/render/view.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/pc/vexhal.h"

// Vertices of each working buffer: a convex polygon of CLIP_MAXCORNERS gains at most one
// vertex on each of the six planes.
constexpr int32_t CLIP_BUFFER = 20;
constexpr int32_t CLIP_MAXCORNERS = 14;
constexpr int32_t CLIP_MESHVERTICES = 122;

constexpr uint32_t CLIP_ALLPLANES = 63;

void CLIP_DrawPolygon(int32_t n, const int16_t* indices, const VEXHAL_VERTEX* vertices, const uint32_t* codes,
                      const ViewRecord* view);
// 3: one triangle, 4: one quad, any other count nothing.
void CLIP_SubmitIndexed(int32_t n, const int16_t* indices, const VEXHAL_VERTEX* vertices);
void CLIP_SubmitPacked(int32_t n, const VEXHAL_VERTEX* first);
// mask: the OR of the corners' clip codes. A polygon of more than CLIP_MAXCORNERS draws
// nothing.
void CLIP_ClipIndexed(int32_t n, const int16_t* indices, const VEXHAL_VERTEX* vertices, uint32_t mask,
                      const ViewRecord* view);
void CLIP_ClipPacked(int32_t n, const VEXHAL_VERTEX* first, uint32_t mask, const ViewRecord* view);

// One Sutherland-Hodgman pass; out holds CLIP_BUFFER vertices. Output that would not fit
// gives a count of 0.
void CLIP_ClipPlane(uint32_t plane, float value, const VEXHAL_VERTEX* in, int32_t n, VEXHAL_VERTEX* out,
                    int32_t* outCount, const ViewRecord* view);
int32_t CLIP_Inside(uint32_t plane, float value, const VEXHAL_VERTEX* v);
void CLIP_Intersect(uint32_t plane, float value, const VEXHAL_VERTEX* a, const VEXHAL_VERTEX* b,
                    VEXHAL_VERTEX* out, const ViewRecord* view);
uint32_t CLIP_LerpColour(uint32_t a, float weightA, uint32_t b, float weightB);
// The plane's value in the view's clip box.
float CLIP_PlaneValue(uint32_t plane, const ViewRecord* view);

// matrix: the object's placement, a 3x3 rotation row by row and a translation. A mesh
// of more than CLIP_MESHVERTICES vertices, or one whose arrays leave its data, draws nothing.
void CLIP_DrawMesh(const ModelRecord* mesh, const float* matrix, const ViewRecord* view, DTEX* texture,
                   uint32_t colour, int32_t partTexture, int32_t markDirty);
