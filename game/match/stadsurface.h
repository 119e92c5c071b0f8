#pragma once
// The surface kinds of the target contest's stadiums: what each type of collision polygon is
// worth, whether a crossing counts, and what a hit does to the stadium.
#include <cstdint>

struct StadiumContact;
struct CollisionQuad;

using SURFACE_HitRoutine = int32_t (*)(const StadiumContact& contact);
using SURFACE_ValueRoutine = int32_t (*)(const StadiumContact& contact);
using SURFACE_EffectRoutine = void (*)(const StadiumContact& contact);

struct SurfaceType {
    uint8_t flags;  // bits 0..3 impact mark, bit 4 commentary by the ring code
    uint8_t value;  // points in units of 50
    int32_t sound;  // effect id, -1 none
    SURFACE_HitRoutine hit;
    SURFACE_ValueRoutine valueOf;
    SURFACE_EffectRoutine onHit;
    int32_t line;  // commentary line, 0 none
};

struct SurfaceImpact {
    int32_t mark, sample;  // sample -1 none
};

struct SurfaceSet {
    const SurfaceType* types;  // ids 1..count
    int32_t count;
    const SurfaceImpact* impacts;
};

constexpr int32_t STADIUM_SURFACE_KINDS = 4;
constexpr uint8_t SURFACE_RING_LINES = 16;
extern SurfaceSet STADIUM_Surfaces;
// The contest's last hit on a collision quad, the ball's velocity in its caller words; the
// quad is null until a hit is recorded and face flags 0 once the contest clears it.
extern StadiumContact ContestHit;
// The pole test's ring code: -1 none, 0..3.
extern int32_t STADIUM_RingCode;

// The kind's tables become current (0..3; others clear the set).
void STADIUM_SelectSurfaces(int32_t kind);
const SurfaceSet& STADIUM_SurfaceKind(int32_t kind);

int32_t BALL_SurfaceHit(const StadiumContact& contact);
int32_t BALL_SurfaceValue(const StadiumContact& contact);
int32_t STADIUM_TargetValue(int32_t homeRun, int32_t distance, const StadiumContact& contact);
int32_t STADIUM_PickRandomSurface();

// Centre (field units) and half-width of a collision quad.
int32_t STADIUM_PolygonCentre(const CollisionQuad* quad, int32_t centre[3]);
int32_t STADIUM_PoleHitTest(const StadiumContact& contact);
int32_t STADIUM_ClassifyPoleHit(int64_t distSq, int32_t halfWidth);
int32_t STADIUM_ZoneValue(const StadiumContact& contact);
int32_t STADIUM_SideValue(const StadiumContact& contact);
void STADIUM_ThrowBallBack(const StadiumContact& contact);
// 16.16 dot product of a unit normal and a velocity, each product rounded.
int32_t BALL_ImpactSpeed(const int32_t normal[3], const int32_t velocity[3]);

// What a struck surface makes the stadium do: its sound, its effect on the stadium and the
// commentary's line.
void BALL_OnSurfaceHit(const StadiumContact& contact);
// The impact sound of a polygon the ball stops against.
void BALL_PlaySurfaceSound(const StadiumContact& contact);
void BALL_SayHitObject(const StadiumContact& contact);

// The hit effects of the stadium's quads (flip and swing entries of the polygon effects):
// the entry of the quad under the point is set going.
void STADIUM_MarkPolygonHit(const StadiumContact& contact);
// The same, only for an entry whose rate is positive (it swings back by itself otherwise).
void STADIUM_FlagPolygonIfAbove(const StadiumContact& contact);
struct PolyEffect;
// The hit-effect entry of the flagged quad the point (in mesh units) lies on, or null.
PolyEffect* STADIUM_FindPolygonAt(const float point[3]);
// The point lies within t of the quad's plane and inside its four edges.
int STADIUM_PointNearQuad(const float p[3], const float quad[4][3], float t);
