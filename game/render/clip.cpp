/*
 * Takes polygons whose corners are already projected to the screen and passes them to the drawtri
 * and drawquad entries of VEXHAL_procs, cutting them first where they cross the view's planes.
 * Per-corner clip codes pick the route: a shared bit drops the polygon, no bits at all submits it
 * directly, and anything else goes through clipandsubmit, which cuts plane by plane and draws the
 * remainder as a fan. The mesh path checks a model record's arrays, transforms its vertices into
 * file-level work arrays and sends each face through the same choice. Because those arrays are
 * shared, two mesh draws must not overlap.
 */
#include "game/render/clip.h"

#include <cstring>

#include "game/broadcast/camera.h"
#include "game/render/dirty.h"
#include "game/render/uniform.h"
#include "tolm/pc/set3d.h"

namespace {

// Scale of oow for a cut vertex: oow = RECIPROCALW / z, so z = 2 gives 1/131070.
constexpr float RECIPROCALW = 1.0f / 65535.0f;

// Planes in the order they are run.
constexpr uint32_t PLANEORDER[6] = {CLIP_NEAR, CLIP_FAR, CLIP_LEFT, CLIP_RIGHT, CLIP_TOP, CLIP_BOTTOM};

void drawtri(const VEXHAL_VERTEX* a, const VEXHAL_VERTEX* b, const VEXHAL_VERTEX* c) {
    if (VEXHAL_procs.drawtri != nullptr) VEXHAL_procs.drawtri(a, b, c);
}

void drawquad(const VEXHAL_VERTEX* a, const VEXHAL_VERTEX* b, const VEXHAL_VERTEX* c,
              const VEXHAL_VERTEX* d) {
    if (VEXHAL_procs.drawquad != nullptr) VEXHAL_procs.drawquad(a, b, c, d);
}

// A fan of quads around vertex 0, closed by at most one triangle.
void submitfan(const VEXHAL_VERTEX* v, int32_t m) {
    // j is the last corner of the next quad. With m = 5 this draws quad 0,1,2,3 and then triangle
    // 0,3,4; with m = 6 it draws quads 0,1,2,3 and 0,3,4,5 and no triangle.
    int32_t i = 1;
    for (int32_t j = 3; j < m; i += 2, j += 2) drawquad(&v[0], &v[i], &v[i + 1], &v[i + 2]);
    if (i + 1 < m) drawtri(&v[0], &v[i], &v[i + 1]);
}

// Runs the planes of the mask over buffer a (n vertices) and draws what is left.
void clipandsubmit(VEXHAL_VERTEX* a, int32_t n, uint32_t mask, const ViewRecord* view) {
    // The two buffers swap roles after each plane, so the caller's array a is written to as well
    // and must also have room for CLIP_BUFFER vertices.
    VEXHAL_VERTEX b[CLIP_BUFFER];
    VEXHAL_VERTEX* in = a;
    VEXHAL_VERTEX* out = b;
    for (uint32_t plane : PLANEORDER) {
        if ((mask & plane) == 0) continue;
        // n is passed by value as the input count and by address as the output count;
        // CLIP_ClipPlane stores the new count last, so the two do not interfere.
        CLIP_ClipPlane(plane, CLIP_PlaneValue(plane, view), in, n, out, &n, view);
        // Fewer than three corners means nothing visible is left. This also catches the 0 that
        // CLIP_ClipPlane reports when its output would not fit.
        if (n < 3) return;
        // After the swap, in points at the newest result, which is what the next plane or the fan
        // reads.
        VEXHAL_VERTEX* t = in;
        in = out;
        out = t;
    }
    submitfan(in, n);
}

// Blends one 8-bit channel and rounds by adding 0.5 before the cast: 10 and 13 at equal weights
// give 11.5 + 0.5 = 12. The lower limit is written as a negated test so that NaN also becomes 0
// instead of reaching the integer cast.
uint8_t channel(uint32_t a, float weightA, uint32_t b, float weightB, int shift) {
    float value = static_cast<float>((a >> shift) & 0xFF) * weightA +
                  static_cast<float>((b >> shift) & 0xFF) * weightB + 0.5f;
    // Weights a little outside 0..1 from rounding must not carry into the next channel.
    if (!(value >= 0.0f)) value = 0.0f;
    if (value > 255.0f) value = 255.0f;
    return static_cast<uint8_t>(value);
}

// ---- Mesh records ---------------------------------------------------------------------

constexpr uint32_t TRIANGLESIZE = 108;
constexpr uint32_t QUADSIZE = 144;
// Offsets of corner k's u (set 0) in a face record; v follows 16 bytes later.
constexpr uint32_t FACEUV = 12;
// Corner k has u at 12 + 32k and v at 28 + 32k, so a quad's last corner has them at 108 and 124.
// The corner indices are 16-bit values at the start of the record.
constexpr uint32_t FACEUVSTEP = 32;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Building the value byte by byte makes the read independent of alignment and of the host's byte
// order; memcpy then reinterprets the bits without breaking aliasing rules.
float lefloat(const uint8_t* p) {
    const uint32_t bits = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                          static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The offset is compared first so that size - offset cannot wrap, and the sum offset + bytes is
// never formed. An empty array placed exactly at the end of the data passes.
bool within(const ModelRecord* mesh, uint32_t offset, uint64_t bytes) {
    return mesh->data != nullptr && offset <= mesh->size && bytes <= mesh->size - offset;
}

// The mesh fields of a model record, checked against its data.
struct MeshView {
    int32_t vertices = 0;
    const uint8_t* vertexData = nullptr;
    int32_t triangles = 0;
    const uint8_t* triangleData = nullptr;
    int32_t quads = 0;
    const uint8_t* quadData = nullptr;
};

bool readmesh(const ModelRecord* mesh, MeshView* m) {
    // The work arrays have CLIP_MESHVERTICES entries, so this limit is what keeps the later vertex
    // loops inside them.
    if (mesh->count > CLIP_MESHVERTICES) return false;
    // The products are computed in 64 bits; a huge face count would otherwise wrap to a small size
    // and pass the check. A vertex takes 8 bytes, four 16-bit values.
    if (!within(mesh, mesh->word[1], 8ull * mesh->count) ||
        !within(mesh, mesh->word[9], uint64_t{TRIANGLESIZE} * mesh->word[8]) ||
        !within(mesh, mesh->word[11], uint64_t{QUADSIZE} * mesh->word[10]))
        return false;
    // Within a 32-bit data size every count fits.
    m->vertices = mesh->count;
    m->triangles = static_cast<int32_t>(mesh->word[8]);
    m->quads = static_cast<int32_t>(mesh->word[10]);
    // Pointers are formed after all three ranges have passed, and on failure the caller's MeshView
    // keeps its empty defaults.
    m->vertexData = mesh->data + mesh->word[1];
    m->triangleData = mesh->data + mesh->word[9];
    m->quadData = mesh->data + mesh->word[11];
    return true;
}

// The mesh work arrays; every draw overwrites them.
int16_t meshShorts[CLIP_MESHVERTICES * 4];
float meshPoints[CLIP_MESHVERTICES * 3];
VEXHAL_VERTEX meshVertices[CLIP_MESHVERTICES];
// Clip codes run parallel to meshVertices: entry i holds the planes that vertex i lies outside of.
uint32_t meshCodes[CLIP_MESHVERTICES];

// What stays the same for all faces of one mesh draw: the view, the texture origin added to each
// corner's coordinates, the bound for indices and whether drawn corners are recorded.
struct FaceContext {
    const ViewRecord* view;
    float baseU, baseV;
    int32_t vertices;
    bool marking;
};

void drawface(const FaceContext& f, const uint8_t* record, int32_t corners) {
    int16_t index[4];
    // all starts with the six plane bits set and is narrowed by AND. If it ends nonzero, one plane
    // has all the corners on its outer side and the face cannot be seen. any gathers the planes
    // that need cutting.
    uint32_t all = CLIP_ALLPLANES, any = 0;
    for (int32_t k = 0; k < corners; ++k) {
        const uint16_t i = le16(record + 2 * k);
        // One index out of range drops the whole face, before it can read past the codes or write
        // to a vertex.
        if (i >= f.vertices) return;
        index[k] = static_cast<int16_t>(i);
        all &= meshCodes[i];
        any |= meshCodes[i];
    }
    if (all != 0) return;
    for (int32_t k = 0; k < corners; ++k) {
        VEXHAL_VERTEX& v = meshVertices[index[k]];
        // Vertices are shared between faces but texture coordinates belong to the face, so they
        // are rewritten just before submission; a vertex may still hold those of the face drawn
        // before.
        v.u = f.baseU + lefloat(record + FACEUV + FACEUVSTEP * k);
        v.v = f.baseV + lefloat(record + FACEUV + FACEUVSTEP * k + 16);
    }
    if (any == 0)
        CLIP_SubmitIndexed(corners, index, meshVertices);
    else
        CLIP_ClipIndexed(corners, index, meshVertices, any, f.view);
    if (!f.marking) return;
    // The rectangle grows by the unclipped corners, so for a face that was cut it can reach beyond
    // the view. Rejected faces returned earlier and add nothing.
    for (int32_t k = 0; k < corners; ++k) {
        const VEXHAL_VERTEX& v = meshVertices[index[k]];
        DIRTY_GrowRect(VIEW_Truncate(v.x), VIEW_Truncate(v.y));
    }
}

}  // namespace

float CLIP_PlaneValue(uint32_t plane, const ViewRecord* view) {
    switch (plane) {
    case CLIP_LEFT: return view->clipLeft;
    case CLIP_RIGHT: return view->clipRight;
    case CLIP_TOP: return view->clipTop;
    case CLIP_BOTTOM: return view->clipBottom;
    case CLIP_NEAR: return view->nearDepth;
    default: return view->farDepth;
    }
}

// Each index selects both a vertex and its clip code, so the two arrays must run in parallel.
void CLIP_DrawPolygon(int32_t n, const int16_t* indices, const VEXHAL_VERTEX* vertices, const uint32_t* codes,
                      const ViewRecord* view) {
    uint32_t all = CLIP_ALLPLANES, any = 0;
    for (int32_t k = 0; k < n; ++k) {
        all &= codes[indices[k]];
        any |= codes[indices[k]];
    }
    if (n <= 0 || all != 0) return;
    if (any == 0)
        CLIP_SubmitIndexed(n, indices, vertices);
    else
        CLIP_ClipIndexed(n, indices, vertices, any, view);
}

void CLIP_SubmitIndexed(int32_t n, const int16_t* indices, const VEXHAL_VERTEX* vertices) {
    if (n == 3)
        drawtri(&vertices[indices[0]], &vertices[indices[1]], &vertices[indices[2]]);
    else if (n == 4)
        drawquad(&vertices[indices[0]], &vertices[indices[1]], &vertices[indices[2]], &vertices[indices[3]]);
}

void CLIP_SubmitPacked(int32_t n, const VEXHAL_VERTEX* first) {
    if (n == 3)
        drawtri(&first[0], &first[1], &first[2]);
    else if (n == 4)
        drawquad(&first[0], &first[1], &first[2], &first[3]);
}

// Works on a copy, because cutting writes to its buffers and the indexed vertices may be shared
// with neighbouring polygons.
void CLIP_ClipIndexed(int32_t n, const int16_t* indices, const VEXHAL_VERTEX* vertices, uint32_t mask,
                      const ViewRecord* view) {
    // Fourteen corners plus at most one more for each of the six planes makes 20, exactly
    // CLIP_BUFFER.
    if (n < 3 || n > CLIP_MAXCORNERS) return;
    VEXHAL_VERTEX a[CLIP_BUFFER];
    for (int32_t k = 0; k < n; ++k) a[k] = vertices[indices[k]];
    clipandsubmit(a, n, mask, view);
}

void CLIP_ClipPacked(int32_t n, const VEXHAL_VERTEX* first, uint32_t mask, const ViewRecord* view) {
    if (n < 3 || n > CLIP_MAXCORNERS) return;
    VEXHAL_VERTEX a[CLIP_BUFFER];
    std::memcpy(a, first, sizeof(VEXHAL_VERTEX) * static_cast<size_t>(n));
    clipandsubmit(a, n, mask, view);
}

// The comparisons include the plane itself, so a corner lying exactly on it counts as inside and
// is kept.
int32_t CLIP_Inside(uint32_t plane, float value, const VEXHAL_VERTEX* v) {
    switch (plane) {
    case CLIP_LEFT: return v->x >= value;
    case CLIP_RIGHT: return v->x <= value;
    case CLIP_TOP: return v->y >= value;
    case CLIP_BOTTOM: return v->y <= value;
    case CLIP_NEAR: return v->z >= value;
    default: return v->z <= value;
    }
}

// Walks the edges, emitting a cut vertex where an edge crosses the plane and then the current
// corner if it is inside. For A inside, B outside, C inside the output is A, the cut on AB, the
// cut on BC, C. in and out must be different arrays, since output can run ahead of the corners
// still to be read.
void CLIP_ClipPlane(uint32_t plane, float value, const VEXHAL_VERTEX* in, int32_t n, VEXHAL_VERTEX* out,
                    int32_t* outCount, const ViewRecord* view) {
    int32_t count = 0;
    // Counting goes on past the end of the buffer without writing, so that overflow can be
    // detected after the loop.
    auto emit = [&](const VEXHAL_VERTEX& v) {
        if (count < CLIP_BUFFER) out[count] = v;
        ++count;
    };
    if (n > 0) {
        // Starting from the last corner makes the closing edge the first one examined.
        const VEXHAL_VERTEX* previous = &in[n - 1];
        int32_t previousInside = CLIP_Inside(plane, value, previous);
        for (int32_t k = 0; k < n; ++k) {
            const VEXHAL_VERTEX* current = &in[k];
            const int32_t inside = CLIP_Inside(plane, value, current);
            if (inside != previousInside) {
                VEXHAL_VERTEX cut;
                CLIP_Intersect(plane, value, previous, current, &cut, view);
                emit(cut);
            }
            if (inside) emit(*current);
            previous = current;
            previousInside = inside;
        }
    }
    *outCount = count <= CLIP_BUFFER ? count : 0;
}

void CLIP_Intersect(uint32_t plane, float value, const VEXHAL_VERTEX* a, const VEXHAL_VERTEX* b,
                    VEXHAL_VERTEX* out, const ViewRecord* view) {
    const float cx = view->centreX, cy = view->centreY;
    const float za = a->z, zb = b->z;
    const float Xa = (a->x - cx) * za, Ya = (a->y - cy) * za;
    const float Xb = (b->x - cx) * zb, Yb = (b->y - cy) * zb;
    float t, x, y, z;
    if (plane == CLIP_LEFT || plane == CLIP_RIGHT) {
        const float s = value - cx;
        t = (Xa - s * za) / ((s * zb - s * za) - (Xb - Xa));
        z = t * zb + (1 - t) * za;
        // The plane's value is stored as it is; recomputing it could leave the vertex slightly off
        // the edge through rounding.
        x = value;
        y = ((1 - t) * Ya + t * Yb) / z + cy;
    } else if (plane == CLIP_TOP || plane == CLIP_BOTTOM) {
        const float s = value - cy;
        t = (Ya - s * za) / ((s * zb - s * za) - (Yb - Ya));
        z = t * zb + (1 - t) * za;
        y = value;
        x = ((1 - t) * Xa + t * Xb) / z + cx;
    } else {
        // The two ends lie on opposite sides of the plane, so their depths differ and the divisor
        // is not zero.
        t = (value - za) / (zb - za);
        z = value;
        x = ((1 - t) * Xa + t * Xb) / value + cx;
        y = ((1 - t) * Ya + t * Yb) / z + cy;
    }
    out->x = x;
    out->y = y;
    out->z = z;
    out->oow = RECIPROCALW / z;
    out->u = t * b->u + (1 - t) * a->u;
    out->v = t * b->v + (1 - t) * a->v;
    out->colour = CLIP_LerpColour(a->colour, 1 - t, b->colour, t);
    out->colour2 = CLIP_LerpColour(a->colour2, 1 - t, b->colour2, t);
}

uint32_t CLIP_LerpColour(uint32_t a, float weightA, uint32_t b, float weightB) {
    return static_cast<uint32_t>(channel(a, weightA, b, weightB, 24)) << 24 |
           static_cast<uint32_t>(channel(a, weightA, b, weightB, 16)) << 16 |
           static_cast<uint32_t>(channel(a, weightA, b, weightB, 8)) << 8 |
           channel(a, weightA, b, weightB, 0);
}

// Decodes and transforms all vertices once, then draws the triangles followed by the quads in the
// order they are stored. The texture is selected once, before the first face.
void CLIP_DrawMesh(const ModelRecord* mesh, const float* matrix, const ViewRecord* view, DTEX* texture,
                   uint32_t colour, int32_t partTexture, int32_t markDirty) {
    MeshView m;
    if (mesh == nullptr || !readmesh(mesh, &m)) return;
    for (int32_t i = 0; i < m.vertices * 4; ++i)
        meshShorts[i] = static_cast<int16_t>(le16(m.vertexData + 2 * i));
    VIEW_TransformShortVerts(m.vertices, meshShorts, matrix, meshPoints);
    VIEW_TransformVertices(m.vertices, meshPoints, meshVertices, meshCodes, view);

    const bool marking = markDirty != 0 && CAMERA_State.stillFrames != 0;
    // One rectangle serves the whole mesh; it must be opened before the faces, because
    // DIRTY_GrowRect extends whichever rectangle was opened last.
    if (marking) DIRTY_NewRect();
    for (int32_t i = 0; i < m.vertices; ++i) {
        meshVertices[i].colour = colour;
        meshVertices[i].colour2 = 0;
    }
    DTEX_settexture(reinterpret_cast<intptr_t>(texture));

    const PartTexture* entry = UNIFORM_PartTexture(partTexture);
    // The first corner of the part texture is the origin added to the mesh's own coordinates;
    // without an entry the origin is 0, 0.
    const FaceContext face{view, entry != nullptr ? entry->corners[0] : 0.0f,
                           entry != nullptr ? entry->corners[1] : 0.0f, m.vertices, marking};
    for (int32_t t = 0; t < m.triangles; ++t) drawface(face, m.triangleData + TRIANGLESIZE * t, 3);
    for (int32_t q = 0; q < m.quads; ++q) drawface(face, m.quadData + QUADSIZE * q, 4);
}
