// Stadium quads that react to the ball: the flagged quad under a contact point and its
// hit-effect entry, which the polygon effects then play (a flip or a swing).
#include <cmath>

#include "game/match/stadsurface.h"
#include "game/render/polyfx.h"
#include "game/render/stadiumobj.h"
#include "game/shell/vmode.h"

namespace {

constexpr uint16_t kHitEffectFace = 0x08;
constexpr float kNearPlane = 1.0f;
// The software module draws the first two groups its own way; their quads take no hits.
constexpr int kSoftwareSkippedGroups = 2;

void sub(const float a[3], const float b[3], float out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}

void cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

int point_inside_quad(const float p[3], const float q[4][3], const float n[3]) {
    for (int k = 0; k < 4; ++k) {
        float edge[3], to[3], c[3];
        sub(q[(k + 1) & 3], q[k], edge);
        sub(p, q[k], to);
        cross(edge, to, c);
        if (dot(c, n) < 0.0f) return 0;
    }
    return 1;
}

// The entry of the polygon in the three hit-effect lists, searched in order.
PolyEffect* find_collision_record(const StadiumPolygon* poly) {
    const PolyEffects* fx = STADIUM_Objects.effects;
    if (fx == nullptr) return nullptr;
    for (const PolyEffectList& list : fx->hits.lists)
        for (int32_t i = 0; i < list.count; ++i)
            if (list.entries[i].poly == poly) return &list.entries[i];
    return nullptr;
}

void quad_of(const StadiumObject* o, const StadiumFace& face, float q[4][3]) {
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 3; ++k) q[c][k] = o->vertices[3 * face.vertex[c] + k];
}

PolyEffect* record_at(const StadiumContact& c) {
    // The contact is in mesh units, sixteen to a field unit, like the traced segment.
    const float p[3] = {c.point[0] / 16.0f, c.point[1] / 16.0f, c.point[2] / 16.0f};
    return STADIUM_FindPolygonAt(p);
}

}  // namespace

int STADIUM_PointNearQuad(const float p[3], const float q[4][3], float t) {
    float a[3], b[3], n[3];
    sub(q[2], q[1], a);
    sub(q[0], q[1], b);
    cross(a, b, n);
    const float len = std::sqrt(dot(n, n));
    if (!(len > 0.0f)) return 0;
    for (float& v : n) v /= len;
    float to[3];
    sub(p, q[0], to);
    const float d = dot(n, to);
    return -t < d && d < t && point_inside_quad(p, q, n);
}

PolyEffect* STADIUM_FindPolygonAt(const float point[3]) {
    const StadiumPolygon* pool = STADIUM_Layers.pool;
    if (pool == nullptr) return nullptr;
    const int first = RenderClass.load() == RENDERCLASS_SOFTWARE ? kSoftwareSkippedGroups : 0;
    // The polygon pool follows the faces of every group in order, so the index runs over all.
    int32_t index = 0;
    for (int g = 0; g < STADIUM_GROUPS; ++g) {
        const StadiumGroup& group = STADIUM_Objects.groups[g];
        for (int32_t i = 0; i < group.count; ++i) {
            const StadiumObject* o = group.objects[i];
            for (int32_t f = 0; f < o->nf; ++f) {
                const StadiumFace& face = o->faces[f];
                if (face.count != 3 && face.count != 4) continue;
                const int32_t at = index++;
                if (g < first || face.count != 4 || !(face.flags & kHitEffectFace) ||
                    at >= STADIUM_Layers.count)
                    continue;
                float q[4][3];
                quad_of(o, face, q);
                if (STADIUM_PointNearQuad(point, q, kNearPlane)) return find_collision_record(&pool[at]);
            }
        }
    }
    return nullptr;
}

void STADIUM_MarkPolygonHit(const StadiumContact& c) {
    if (PolyEffect* e = record_at(c)) e->active = 1;
}

void STADIUM_FlagPolygonIfAbove(const StadiumContact& c) {
    PolyEffect* e = record_at(c);
    if (e != nullptr && e->rate > 0.0f) e->active = 1;
}
