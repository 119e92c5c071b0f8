/*
 * Turns the stadium model's wall faces into a closed polygon of points on the ground and tests
 * ball paths against it. A build collects two foot points a face into a scratch table, chains the
 * faces end to end, stores the result in STADIUM_Walls, and then smooths it by running the
 * finished intersection test from each wall point to four fixed probes. The smoothing therefore
 * works on the global polygon, which must be in place first. At play time the ball trace asks the
 * walls first and goes on to the collision mesh only in certain states, naming a struck quad by a
 * number that can be turned back into a pointer.
 */
#include "game/match/ballwall.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "game/match/ball.h"
#include "game/match/fixed16.h"
#include "game/match/matchstate.h"
#include "game/render/stadiumobj.h"
#include "game/shell/debug.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/mem.h"

// The block may hold more room than count says, since chaining can stop early; count alone bounds
// the polygon.
StadiumWalls STADIUM_Walls = {0, nullptr};

namespace {

constexpr uint16_t kWallFace = 64;
constexpr size_t kFaceSize = 16;
constexpr int32_t kPull = 8;
constexpr int32_t kNudge = 32;

// Probes the walls must not hide: behind home plate, first, second and third base.
constexpr int32_t kProbes[4][3] = {{80, 0, -80}, {0, 0, 1440}, {-1440, 0, 1440}, {-1440, 0, 0}};

// Scratch for one build at a time. Face f owns entries 2f and 2f + 1, so i / 2 gives a point's
// face and i ^ 1 the other end of that face; the chaining relies on this layout.
WallPoint work[2 * STADIUM_MAX_WALL_FACES];

// Reads a signed little-endian value byte by byte, so the data needs no alignment: bytes F0 FF
// give -16.
int16_t rd16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

struct Vertex {
    int32_t x, y, z;
};

// Vertices are 8 bytes apart and only the first six are read, as x, y and z. The index is not
// checked here; collectFaces compares it with nv first.
Vertex vertexOf(const StadiumObjectHeader* h, int index) {
    const uint8_t* v = h->vertices + 8 * size_t(index);
    return {rd16(v), rd16(v + 2), rd16(v + 4)};
}

int64_t groundDistSq(const Vertex& a, const Vertex& b) { return STADIUM_DistSq(a.x - b.x, a.z - b.z); }

// The wall face's two foot points, each with the height of the corner standing above it.
void footPoints(const Vertex v[4], WallPoint out[2]) {
    // The two lowest corners become the feet, whatever order the face lists its corners in. The
    // strict comparisons make the earlier corner win a tie in height.
    int lo = 0;
    for (int k = 1; k < 4; ++k)
        if (v[k].y < v[lo].y) lo = k;
    int mid = -1;
    for (int k = 0; k < 4; ++k)
        if (k != lo && (mid < 0 || v[k].y < v[mid].y)) mid = k;
    int rest[2], n = 0;
    for (int k = 0; k < 4; ++k)
        if (k != lo && k != mid) rest[n++] = k;
    // Each upper corner is paired with a foot by distance on the ground, ignoring height. Deciding
    // for the lowest corner settles both pairs, as the other upper corner goes to the other foot.
    const bool firstAboveLow = groundDistSq(v[rest[0]], v[lo]) <= groundDistSq(v[rest[1]], v[lo]);
    const int aboveLow = firstAboveLow ? rest[0] : rest[1];
    const int aboveMid = firstAboveLow ? rest[1] : rest[0];
    // The trailing 0 also clears the used mark an earlier build may have left in the static table.
    out[0] = {static_cast<int16_t>(v[lo].x), static_cast<int16_t>(v[lo].z),
              static_cast<int16_t>(v[aboveLow].y), 0};
    out[1] = {static_cast<int16_t>(v[mid].x), static_cast<int16_t>(v[mid].z),
              static_cast<int16_t>(v[aboveMid].y), 0};
}

// Collects the foot points of every four-vertex wall face; -1 when there are too many.
int32_t collectFaces(StadiumObjectHeader* const headers[], int32_t count) {
    int32_t faces = 0;
    for (int32_t o = 0; o < count; ++o) {
        const StadiumObjectHeader* h = headers[o];
        if (h == nullptr) continue;
        for (int f = 0; f < h->nf; ++f) {
            // A face record is 16 bytes: flags in the first two, the corner count in byte 4 and
            // the vertex indices from byte 8.
            const uint8_t* face = h->faces + kFaceSize * size_t(f);
            const uint16_t flags = static_cast<uint16_t>(face[0] | (face[1] << 8));
            if ((flags & kWallFace) == 0 || face[4] != 4) continue;
            Vertex v[4];
            bool inRange = true;
            for (int k = 0; k < 4; ++k) {
                // One bad index drops the whole face, but the loop still runs on; v is only read
                // once all four corners were filled.
                if (face[8 + k] >= h->nv)
                    inRange = false;
                else
                    v[k] = vertexOf(h, face[8 + k]);
            }
            if (!inRange) continue;
            // Tested only when another valid face turns up, so a model with exactly 512 wall faces
            // is still accepted.
            if (faces == STADIUM_MAX_WALL_FACES) return -1;
            footPoints(v, &work[2 * faces]);
            ++faces;
        }
    }
    return faces;
}

// The sum is formed in int, so two large int16 values cannot overflow; the result rounds toward
// zero.
int16_t average(int16_t a, int16_t b) { return static_cast<int16_t>((a + b) / 2); }

// Walks from face to face, joining each end to the nearest free end of another face. Every
// point taken is marked, so a tangled model still ends within one pass over the points.
int32_t chain(int32_t faces, WallPoint* out) {
    // Needs at least one face, and room in out for one point a face. With three faces the walk may
    // go 0 to 2, 3 to 4, 5 to 1: three joints, then point 1's partner 0 is already used and the
    // ring is closed.
    int32_t n = 0;
    int32_t current = 0;
    work[0].used = 1;
    while (n < faces) {
        const WallPoint& c = work[current];
        int32_t best = -1;
        int64_t bestD = 0;
        for (int32_t i = 0; i < 2 * faces; ++i) {
            // The other end of the current face is skipped, or a short face would be joined to
            // itself.
            if (work[i].used || i / 2 == current / 2) continue;
            const int64_t d = STADIUM_DistSq(work[i].x - c.x, work[i].z - c.z);
            if (best < 0 || d < bestD) {
                best = i;
                bestD = d;
            }
        }
        // No free end is left on another face. A single face ends here at once, giving a polygon
        // of no points.
        if (best < 0) break;
        work[best].used = 1;
        // The joint lies halfway between the two ends, which closes small gaps between
        // neighbouring faces; the tops are averaged too.
        out[n++] = {average(c.x, work[best].x), average(c.z, work[best].z), average(c.top, work[best].top),
                    0};
        // Crosses the face just reached to its far end, from where the next search starts. A used
        // partner means the walk is back at the face it began with.
        const int32_t partner = best ^ 1;
        if (work[partner].used) break;
        work[partner].used = 1;
        current = partner;
    }
    return n;
}

int32_t isqrt(int64_t v) { return static_cast<int32_t>(FIX_isqrt64(static_cast<uint64_t>(v))); }

// Height plays no part: any crossing, whether below or above the top, counts as hiding the probe.
bool hidesProbe(const WallPoint& p, const int32_t probe[3]) {
    int32_t r = isqrt(STADIUM_DistSq(p.x, p.z));
    if (r == 0) r = 1;
    // Starts 8 units nearer the origin, so that the two edges meeting at the point do not count as
    // hits themselves. For (300, 400) the distance is 500 and the start becomes (296, 394).
    const int32_t from[3] = {p.x - kPull * p.x / r, 0, p.z - kPull * p.z / r};
    return STADIUM_IntersectWalls(from, probe, nullptr, nullptr) != 0;
}

// Moves the point 32 units toward the middle of its neighbours.
void nudge(int32_t i) {
    // The indices wrap, so the first and last points are neighbours. With neighbours (0, 1000) and
    // (200, 1000), a point at (100, 900) is 100 short of their middle and moves to (100, 932).
    WallPoint* w = STADIUM_Walls.points;
    const int32_t n = STADIUM_Walls.count;
    const WallPoint& a = w[(i + n - 1) % n];
    const WallPoint& b = w[(i + 1) % n];
    const int32_t dx = (a.x + b.x) / 2 - w[i].x;
    const int32_t dz = (a.z + b.z) / 2 - w[i].z;
    const int32_t len = isqrt(STADIUM_DistSq(dx, dz));
    // A point already on the middle has no direction to move in, so it takes this fixed diagonal
    // step; it also avoids dividing by zero.
    int32_t mx = kNudge, mz = -kNudge;
    if (len != 0) {
        mx = dx * kNudge / len;
        mz = dz * kNudge / len;
    }
    w[i].x = static_cast<int16_t>(w[i].x + mx);
    w[i].z = static_cast<int16_t>(w[i].z + mz);
}

// Points move in place, so later points of the same sweep are tested against walls already
// changed. False means a whole pass found nothing hidden from this probe.
bool sweep(const int32_t probe[3]) {
    bool moved = false;
    for (int32_t i = 0; i < STADIUM_Walls.count; ++i)
        if (hidesProbe(STADIUM_Walls.points[i], probe)) {
            nudge(i);
            moved = true;
        }
    return moved;
}

}  // namespace

// Widened before multiplying: 50000 squared is 2500000000, more than an int32 holds.
int64_t STADIUM_DistSq(int32_t x, int32_t y) { return int64_t{x} * x + int64_t{y} * y; }

// Goes by the pointer, not the count, because a polygon of no points still owns its block.
// Resetting the global makes a second call harmless.
void STADIUM_FreeWalls() {
    if (STADIUM_Walls.points != nullptr) MEM_free(STADIUM_Walls.points);
    STADIUM_Walls = {0, nullptr};
}

// The old walls go first, so every early return below leaves the stadium with no walls rather than
// with those of the last one.
void STADIUM_BuildWalls(StadiumObjectHeader* const headers[], int32_t count) {
    STADIUM_FreeWalls();
    if (RenderClass.load() == RENDERCLASS_NONE) return;
    const int32_t faces = collectFaces(headers, count);
    if (faces < 0) {
        APP_DebugPrintf("STADIUM_BuildWalls - more than %d wall faces, the stadium has no walls\n",
                        STADIUM_MAX_WALL_FACES);
        return;
    }
    if (faces == 0) return;
    auto* points = static_cast<WallPoint*>(
        MEM_alloc("walls", static_cast<int32_t>(sizeof(WallPoint) * faces), MEM_defaultflags));
    if (points == nullptr) return;
    std::memset(points, 0, sizeof(WallPoint) * size_t(faces));
    // The points must be published before smoothing, which reads and moves them through
    // STADIUM_Walls.
    STADIUM_Walls = {chain(faces, points), points};
    STADIUM_SmoothWalls();
}

int32_t STADIUM_SmoothWalls() {
    // A probe that is clear at once counts one sweep. Each sweep that moved something is followed
    // by another, and the 64th such sweep gives up, leaving the remaining probes untested.
    int32_t result = 0;
    for (const auto& probe : kProbes) {
        int32_t sweeps = 1;
        while (sweep(probe)) {
            if (++sweeps > STADIUM_MAX_SMOOTH_SWEEPS) {
                APP_DebugPrintf(
                    "STADIUM_SmoothWalls - walls still hide (%d, %d) after %d sweeps; kept as they are\n",
                    probe[0], probe[2], STADIUM_MAX_SMOOTH_SWEEPS);
                return -1;
            }
        }
        result = sweeps;
    }
    return result;
}

int32_t STADIUM_SegmentsCross(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              int32_t x3, int32_t y3) {
    // Compares the bounding ranges first. Besides being cheap, this is what separates collinear
    // segments that do not overlap, which the products below cannot tell apart.
    auto apart = [](int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
        const int32_t aLo = a0 < a1 ? a0 : a1, aHi = a0 < a1 ? a1 : a0;
        const int32_t bLo = b0 < b1 ? b0 : b1, bHi = b0 < b1 ? b1 : b0;
        return aHi < bLo || bHi < aLo;
    };
    if (apart(x0, x1, x2, x3) || apart(y0, y1, y2, y3)) return 0;
    const int64_t ax = int64_t{x1} - x0, ay = int64_t{y1} - y0;
    const int64_t bx = int64_t{x2} - x3, by = int64_t{y2} - y3;
    const int64_t cx = int64_t{x0} - x2, cy = int64_t{y0} - y2;
    // alpha / f and beta / f are the positions of the crossing along the first and second segment,
    // kept as products to avoid dividing. For (0,0)-(10,0) and (5,-5)-(5,5), f is 100 and both
    // others are 50: halfway along each.
    const int64_t f = ay * bx - ax * by;
    const int64_t alpha = by * cx - bx * cy;
    const int64_t beta = ax * cy - ay * cx;
    // The position must lie from 0 to 1, ends included; a negative f turns the comparisons round.
    // With f at 0 only 0 passes, so parallel segments on different lines are apart.
    auto within = [f](int64_t v) { return f >= 0 ? (v >= 0 && v <= f) : (v <= 0 && v >= f); };
    if (!within(alpha) || !within(beta)) return 0;
    return f == 0 ? 2 : 1;
}

namespace {

// Where the segment's line meets the edge's, by slopes with 8 fraction bits (relative to a).
void crossingPoint(int64_t dx, int64_t dz, int64_t ex0, int64_t ez0, int64_t ex, int64_t ez, int64_t out[2]) {
    // Upright lines have no slope and are handled apart. When both are upright they share one
    // line, and the edge's start stands for the contact.
    if (ex == 0 && dx == 0) {
        out[0] = ex0;
        out[1] = ez0;
    } else if (ex == 0) {
        out[0] = ex0;
        out[1] = ex0 * (dz * 256 / dx) / 256;
    } else if (dx == 0) {
        out[0] = 0;
        out[1] = ez0 + (0 - ex0) * (ez * 256 / ex) / 256;
    } else {
        // With a path toward (100, 50) and an edge from (40, 60) to (80, 0), the slopes are 128
        // and -384, giving x = 30720 / 512 = 60 and z = 30.
        const int64_t s1 = dz * 256 / dx, s2 = ez * 256 / ex;
        // Slopes that come out equal in 8 fraction bits would divide by zero below.
        if (s1 == s2) {
            out[0] = ex0;
            out[1] = ez0;
            return;
        }
        out[0] = (ez0 * 256 - s2 * ex0) / (s1 - s2);
        out[1] = out[0] * s1 / 256;
    }
}

void edgeNormal(int64_t ex, int64_t ez, int32_t normal[3]) {
    int64_t nx = 0, nz = 0;
    // Dividing by the edge's larger component keeps both parts within 10000. The larger part of
    // the normal is always positive, so its sign does not tell which side was struck. Edge (30,
    // 40) gives (10000, -7500), length 12500, and a normal of (52428, 0, -39321).
    if (ex != 0 || ez != 0) {
        if ((ez < 0 ? -ez : ez) < (ex < 0 ? -ex : ex)) {
            nx = -ez * 10000 / ex;
            nz = 10000;
        } else {
            nx = 10000;
            nz = -ex * 10000 / ez;
        }
    }
    // An edge of no length leaves a zero normal.
    const int64_t len = static_cast<int64_t>(FIX_isqrt64(static_cast<uint64_t>(nx * nx + nz * nz)));
    normal[0] = len ? static_cast<int32_t>(nx * 65536 / len) : 0;
    normal[1] = 0;
    normal[2] = len ? static_cast<int32_t>(nz * 65536 / len) : 0;
}

}  // namespace

int32_t STADIUM_IntersectWalls(const int32_t a[3], const int32_t b[3], int32_t normal[3], int32_t point[3]) {
    // The first crossed edge in polygon order decides, and the outputs are written only then. All
    // positions are taken relative to a, which becomes the origin.
    const int32_t n = STADIUM_Walls.count;
    const WallPoint* w = STADIUM_Walls.points;
    const int32_t dx = b[0] - a[0], dz = b[2] - a[2];
    for (int32_t i = 0; i < n; ++i) {
        const WallPoint& p = w[i];
        const WallPoint& q = w[(i + 1) % n];
        const int32_t px = p.x - a[0], pz = p.z - a[2], qx = q.x - a[0], qz = q.z - a[2];
        if (STADIUM_SegmentsCross(0, 0, dx, dz, px, pz, qx, qz) == 0) continue;
        // The edge counts as high as its higher end along its full length.
        const int32_t top = p.top > q.top ? p.top : q.top;
        if (point != nullptr) {
            int64_t at[2];
            crossingPoint(dx, dz, px, pz, int64_t{qx} - px, int64_t{qz} - pz, at);
            point[0] = static_cast<int32_t>(at[0] + a[0]);
            // The contact keeps the height of the path's start; only x and z are worked out.
            point[1] = a[1];
            point[2] = static_cast<int32_t>(at[1] + a[2]);
        }
        if (normal != nullptr) edgeNormal(int64_t{q.x} - p.x, int64_t{q.z} - p.z, normal);
        // One end of the path below the top is enough for a strike; both must be at or above it to
        // pass over.
        return a[1] < top || b[1] < top ? 1 : 2;
    }
    return 0;
}

namespace {

// The quad's place among the meshes (index + 1), so a contact can name it without an address.
int32_t quadHandle(const CollisionQuad* quad) {
    // Counts through the static meshes and then the moving ones, skipping empty entries. If the
    // first mesh has 10 quads, quad 3 of the second gets handle 14; 0 stays free for none.
    int32_t base = 0;
    for (const CollisionGroup* table : {&STADIUM_Objects.statics, &STADIUM_Objects.moving})
        for (int32_t m = 0; m < table->count; ++m) {
            const CollisionMesh* mesh = table->meshes[m];
            if (mesh == nullptr) continue;
            if (quad >= mesh->quads && quad < mesh->quads + mesh->count)
                return base + static_cast<int32_t>(quad - mesh->quads) + 1;
            base += mesh->count;
        }
    return 0;
}

}  // namespace

// Must walk the tables in the same order as quadHandle. Handle 14 becomes k = 13, then 3 after a
// first mesh of 10 quads. A handle past the last mesh gives null.
const CollisionQuad* STADIUM_QuadOf(int32_t handle) {
    int32_t k = handle - 1;
    if (k < 0) return nullptr;
    for (const CollisionGroup* table : {&STADIUM_Objects.statics, &STADIUM_Objects.moving})
        for (int32_t m = 0; m < table->count; ++m) {
            const CollisionMesh* mesh = table->meshes[m];
            if (mesh == nullptr) continue;
            if (k < mesh->count) return &mesh->quads[k];
            k -= mesh->count;
        }
    return nullptr;
}

int BALL_TraceWalls(const int32_t from[3], const int32_t to[3]) {
    return STADIUM_IntersectWalls(from, to, nullptr, nullptr);
}

int32_t BALL_TraceStadium(const int32_t a[3], const int32_t b[3], BallContact* contact) {
    const MatchState& m = MATCH_state;
    const bool left = m.ball.outOfPlay != 0;
    const bool replay = m.replayShown != 0;
    int32_t r = 0;
    // Once the ball is out of play the walls no longer count, except while a replay is shown.
    if (!left || replay)
        r = STADIUM_IntersectWalls(a, b, contact ? contact->normal : nullptr,
                                   contact ? contact->point : nullptr);
    // For a ball in play, a miss or a strike on the wall settles the trace; the mesh is asked only
    // when the ball passed over.
    if (r != 2 && !left && !replay) return r;
    // The mesh trace works in sixteenths of a unit, so the hit point is divided by 16 again below.
    const int32_t from[3] = {a[0] * 16, a[1] * 16, a[2] * 16};
    const int32_t to[3] = {b[0] * 16, b[1] * 16, b[2] * 16};
    StadiumContact hit{};
    if (!STADIUM_TraceMesh(from, to, &hit)) return r;
    // A mesh hit replaces the wall's normal and point. Flags and polygon are written only here, so
    // after a plain wall result they hold what the caller put there.
    if (contact != nullptr) {
        contact->flags = hit.flags;
        for (int k = 0; k < 3; ++k) {
            contact->normal[k] = hit.normal[k];
            contact->point[k] = hit.point[k] / 16;
        }
        contact->polygon = quadHandle(hit.quad);
    }
    // The wall result stays in the low bits: passing over the wall and then hitting a quad with
    // neither flag gives 2 + 256 = 258.
    return r + ((hit.flags & 0x200) ? 512 : 0) + ((hit.flags & 0x100) ? 128 : 256);
}
