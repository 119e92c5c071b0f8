/*
 * Turns a park's object, light and texture-list images into the structures used for drawing and
 * for collision. STADIUM_LoadObjects walks the object image and sorts each object by its kind into
 * a drawn group or a collision table; STADIUM_BuildPolygons then joins the drawn groups with a
 * light bank and the textures into linked lists by group and layer. STADIUM_TraceMesh runs a line
 * through the collision tables and reports the first quad it accepts. The loaders check counts and
 * indices up front, and the builders rely on that. Headers and light banks point into the images,
 * while built objects and meshes own their data.
 */
#include "game/render/stadiumobj.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "game/shell/debug.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/mem.h"

StadiumObjects STADIUM_Objects;
StadiumLayers STADIUM_Layers;
StadiumObjectHeader* STADIUM_WallHeaders[STADIUM_WALLHEADERS];
StadiumTexture* STADIUM_Textures = nullptr;
int32_t STADIUM_TextureTotal = 0;

namespace {

// Four bytes of kind, four byte counts, a two-byte coordinate count and the box of 8 corners by 4
// shorts: 4 + 4 + 2 + 64.
constexpr size_t OBJ_FIXED = 74;
// trailerMotion reads bytes 0-9 and 12-17 of these.
constexpr size_t OBJ_TRAILER = 20;
constexpr size_t FACE_SIZE = 16;
constexpr int32_t HOME_SQUARE = 1440;

// Static copies, because the header parsed in the loading loop is overwritten by the next object.
// The table pointers inside them still lead into the object image and go stale when that is freed.
StadiumObjectHeader wallHeaderStore[STADIUM_WALLHEADERS];
// While this is null, each quad that is crossed counts as a hit.
STADIUM_SurfaceHandler surfaceHandler = nullptr;

// Puts the value together from single bytes, low byte first, so it works at odd addresses and on
// any host byte order.
uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int16_t rds16(const uint8_t* p) { return static_cast<int16_t>(rd16(p)); }
uint32_t rd32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
float rdf(const uint8_t* p) {
    const uint32_t bits = rd32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// An empty request still takes one byte, so a park without drawable faces gets a pool and
// STADIUM_BuildPolygons does not mistake it for a failed allocation.
void* zalloc(const char* name, size_t size) {
    void* block = MEM_alloc(name, static_cast<int32_t>(size == 0 ? 1 : size), MEM_defaultflags);
    if (block != nullptr) std::memset(block, 0, size == 0 ? 1 : size);
    return block;
}

size_t align4(size_t n) { return (n + 3) & ~size_t{3}; }

// Group of a drawn kind, -1 for collision kinds and unknown kinds.
int groupOfKind(uint32_t kind) {
    switch (kind) {
    case 0x4: return 0;
    case 0x1: return 1;
    case 0x2: return 2;
    case 0x10: return 11;
    case 0x10000: return 12;
    case 0x20000: return 13;
    default: break;
    }
    // The single bits 0x100 to 0x8000 map to groups 3 to 10: 0x400 is 0x100 << 2 and gives 5. A
    // kind with several bits set matches nothing. kindOfGroup is the inverse table and has to
    // change along with this.
    for (int g = 3; g <= 10; ++g)
        if (kind == (0x100u << (g - 3))) return g;
    return -1;
}

// The range test also lets through values that are not single bits, but groupOfKind has turned
// those away before this is asked.
bool passedToWalls(uint32_t kind) { return kind == 0x10 || (kind >= 0x100 && kind <= 0x8000); }

void trailerMotion(const uint8_t* t, float scale, uint16_t* motion, float* speed, float axis[3], float* lower,
                   float* upper, uint16_t* delay, uint16_t* reload) {
    *motion = rd16(t);
    *speed = static_cast<float>(rds16(t + 2)) * scale;
    float a[3];
    for (int i = 0; i < 3; ++i) a[i] = static_cast<float>(rds16(t + 4 + 2 * i)) / 32768.0f;
    const float len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    // The stored axis need not have unit length: a raw (0, 16384, 0) becomes 0.5 and then 1. An
    // all-zero axis stays zero instead of being divided by zero.
    for (int i = 0; i < 3; ++i) axis[i] = len > 0.0f ? a[i] / len : 0.0f;
    *lower = static_cast<float>(rds16(t + 12)) * scale;
    *upper = static_cast<float>(rds16(t + 14)) * scale;
    *delay = *reload = rd16(t + 16);
}

void cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A zero vector is left as it is. A quad whose first three corners lie on one line thus gets a
// zero plane, which traceQuads never sees as crossed.
void normalise(float v[3]) {
    const float len = std::sqrt(dot(v, v));
    if (len > 0.0f)
        for (int i = 0; i < 3; ++i) v[i] /= len;
}

// Parses one object at offset; returns the offset behind it, or 0 when it does not fit.
size_t readHeader(const uint8_t* image, size_t size, size_t at, StadiumObjectHeader* h) {
    // The subtraction is unsigned and needs at <= size. That holds because STADIUM_LoadObjects
    // starts at 8 in an image of at least 8 bytes and moves on only to offsets returned from here.
    if (size - at < OBJ_FIXED) return 0;
    const uint8_t* p = image + at;
    *h = {};
    h->kind = rd32(p);
    h->nv = p[4];
    h->nf = p[5];
    h->na = p[6];
    h->pad = p[7];
    h->nt = rd16(p + 8);
    for (int c = 0; c < 8; ++c)
        for (int k = 0; k < 4; ++k) h->box[c][k] = rds16(p + 10 + 8 * c + 2 * k);
    // The tables follow in this order: first table, vertices, texture coordinates, faces, trailer.
    // With 4 vertices, 4 coordinates, one face and no first table the body is 32 + 32 + 16 + 20 =
    // 100 bytes, and the next object starts 174 bytes on.
    const size_t body =
        8 * size_t{h->na} + 8 * size_t{h->nv} + 8 * size_t{h->nt} + FACE_SIZE * size_t{h->nf} + OBJ_TRAILER;
    if (size - at - OBJ_FIXED < body) return 0;
    // Only the trailer is copied. The four table pointers lead into the image, so a header is good
    // only as long as the image is.
    h->firstTable = p + OBJ_FIXED;
    h->vertices = h->firstTable + 8 * size_t{h->na};
    h->texCoords = h->vertices + 8 * size_t{h->nv};
    h->faces = h->texCoords + 8 * size_t{h->nt};
    std::memcpy(h->trailer, h->faces + FACE_SIZE * size_t{h->nf}, OBJ_TRAILER);
    return at + OBJ_FIXED + body;
}

// Faces must name vertices and coordinates the object has (only the ones they use).
bool facesInRange(const StadiumObjectHeader* h) {
    for (int f = 0; f < h->nf; ++f) {
        const uint8_t* face = h->faces + FACE_SIZE * size_t(f);
        const int n = face[4];
        // Faces with other corner counts pass unchecked, because the polygon and collision
        // builders skip them too.
        if (n != 3 && n != 4) continue;
        for (int k = 0; k < n; ++k)
            if (face[8 + k] >= h->nv || (h->nt > 0 && face[12 + k] >= h->nt) ||
                (h->nt == 0 && face[12 + k] != 0))
                return false;
    }
    return true;
}

// Does not test for a full group; STADIUM_LoadObjects does that before it builds the object.
void addObject(StadiumGroup* group, StadiumObject* object) { group->objects[group->count++] = object; }

}  // namespace

void STADIUM_SetSurfaceHandler(STADIUM_SurfaceHandler handler) { surfaceHandler = handler; }

// The image holds a 16-bit count, then a 16-bit flag word per texture, then a four-character name
// per texture: 6 bytes each after the first 2, so 3 textures need 20. The answer is -1 for an
// image that is absent or too short, or a negative count.
int32_t STADIUM_TextureCount(const uint8_t* image, size_t size) {
    if (image == nullptr || size < 2) return -1;
    const int32_t n = rds16(image);
    if (n < 0 || size - 2 < static_cast<size_t>(n) * 6) return -1;
    return n;
}

// Nothing is checked here: the image must have passed STADIUM_TextureCount and i must be below its
// answer. Names start behind all the flags, so with 3 textures the name of number 1 is at 2 + 6 +
// 4 = 12. Flags are sign-extended, 0x8000 becoming 0xFFFF8000.
void STADIUM_TextureEntry(const uint8_t* image, int32_t i, uint32_t* flags, char name[5]) {
    const int32_t n = rds16(image);
    *flags = static_cast<uint32_t>(static_cast<int32_t>(rds16(image + 2 + 2 * i)));
    std::memcpy(name, image + 2 + 2 * n + 4 * i, 4);
    name[4] = '\0';
}

// The image is a colour count, 4-byte colours, a block count, 8-byte kind and size pairs, and then
// the blocks' index bytes end to end. The bank keeps pointers to the colours and indices, so the
// image has to outlive it; freeing the bank does not free the image.
LightBank* STADIUM_LoadLightBank(const uint8_t* image, size_t size) {
    if (image == nullptr || size < 4) return nullptr;
    const uint32_t n = rd32(image);
    // Dividing the space left, rather than multiplying the count, keeps a huge count from
    // overflowing. The second test makes sure the block count after the palette can be read.
    if ((size - 4) / 4 < n || size - 4 - 4 * size_t{n} < 4) {
        APP_DebugPrintf("STADIUM_LoadLightBank - palette of %u colours past the file\n", n);
        return nullptr;
    }
    size_t at = 4 + 4 * size_t{n};
    const uint32_t m = rd32(image + at);
    at += 4;
    if ((size - at) / 8 < m) {
        APP_DebugPrintf("STADIUM_LoadLightBank - %u light blocks past the file\n", m);
        return nullptr;
    }
    // The block array sits right behind the bank in the same allocation, so one MEM_free releases
    // both.
    auto* bank = static_cast<LightBank*>(zalloc("LightBank", sizeof(LightBank) + m * sizeof(LightBlock)));
    if (bank == nullptr) return nullptr;
    bank->colourCount = n;
    bank->colours = image + 4;
    bank->blockCount = m;
    bank->blocks = reinterpret_cast<LightBlock*>(bank + 1);
    size_t data = at + 8 * size_t{m};
    for (uint32_t b = 0; b < m; ++b) {
        LightBlock& block = bank->blocks[b];
        block.kind = rd32(image + at + 8 * b);
        block.size = rd32(image + at + 8 * b + 4);
        if (size - data < block.size) {
            APP_DebugPrintf("STADIUM_LoadLightBank - light block %u past the file\n", b);
            MEM_free(bank);
            return nullptr;
        }
        block.data = image + data;
        // Each index is checked once here, which lets STADIUM_BuildPolygons look colours up
        // without a test of its own.
        for (uint32_t k = 0; k < block.size; ++k)
            if (block.data[k] >= n) {
                APP_DebugPrintf("STADIUM_LoadLightBank - colour %u outside the palette\n", block.data[k]);
                MEM_free(bank);
                return nullptr;
            }
        data += block.size;
    }
    return bank;
}

void STADIUM_FreeLightBank(LightBank* bank) {
    if (bank != nullptr) MEM_free(bank);
}

// The offsets of all the arrays are worked out first and one zeroed block is allocated for them,
// so a single STADIUM_FreeObject releases everything. The data is copied out of the image, and the
// object no longer depends on it.
StadiumObject* STADIUM_BuildObject(const StadiumObjectHeader* h) {
    const size_t nv = h->nv, nf = h->nf, nt = h->nt, na = h->na;
    size_t at = align4(sizeof(StadiumObject));
    const size_t work1 = at;
    at += nv * 4;
    const size_t work3 = at;
    at += nv * 12;
    const size_t work2 = at;
    at += nv * 8;
    const size_t verts = at;
    at += nv * 12;
    const size_t tex = at;
    at += nt * 8;
    const size_t first = at;
    at = align4(at + na * 8);
    const size_t faces = at;
    at += nf * sizeof(StadiumFace);
    auto* base = static_cast<uint8_t*>(zalloc("r3dobj", at));
    if (base == nullptr) return nullptr;
    auto* o = reinterpret_cast<StadiumObject*>(base);
    o->nv = h->nv;
    o->nf = h->nf;
    o->nt = h->nt;
    o->work1 = reinterpret_cast<uint32_t*>(base + work1);
    o->work3 = reinterpret_cast<float*>(base + work3);
    o->work2 = reinterpret_cast<float*>(base + work2);
    o->vertices = reinterpret_cast<float*>(base + verts);
    o->texCoords = reinterpret_cast<float*>(base + tex);
    o->firstTable = base + first;
    o->faces = reinterpret_cast<StadiumFace*>(base + faces);
    o->firstCount = h->na;
    std::memcpy(o->firstTable, h->firstTable, na * 8);
    for (size_t v = 0; v < nv; ++v)
        for (int k = 0; k < 3; ++k) {
            const float c = static_cast<float>(rds16(h->vertices + 8 * v + 2 * k));
            // Heights below the ground are raised to 0, which also brings them into the band that
            // STADIUM_FlattenObject works on: a vertex at -500 becomes 0 here and may be moved
            // from there.
            o->vertices[3 * v + k] = (k == 1 && c < 0.0f) ? 0.0f : c;
        }
    for (size_t t = 0; t < nt; ++t) {
        o->texCoords[2 * t] = rdf(h->texCoords + 8 * t);
        o->texCoords[2 * t + 1] = rdf(h->texCoords + 8 * t + 4);
    }
    for (size_t f = 0; f < nf; ++f) {
        const uint8_t* p = h->faces + FACE_SIZE * f;
        StadiumFace& face = o->faces[f];
        face.flags = rd16(p);
        face.count = p[4];
        // STADIUM_BuildPolygons uses the layer as an index into the list heads, so it is capped at
        // 31.
        face.layer = p[5] > 31 ? 31 : p[5];
        face.texture = p[6];
        for (int k = 0; k < 4; ++k) {
            face.vertex[k] = p[8 + k];
            face.texCoord[k] = p[12 + k];
        }
    }
    for (int c = 0; c < 8; ++c)
        for (int k = 0; k < 3; ++k) o->box[c][k] = static_cast<float>(h->box[c][k]);
    trailerMotion(h->trailer, 1.0f, &o->motion, &o->speed, o->axis, &o->lower, &o->upper, &o->delay,
                  &o->delayReload);
    return o;
}

// Moves the vertices strictly between -band and band to one height, in place, and returns the same
// object. With band 16 and height -4, a vertex at 10 goes to -4 and one at exactly 16 stays.
StadiumObject* STADIUM_FlattenObject(StadiumObject* o, int32_t band, int keepHome, float height) {
    const auto b = static_cast<float>(band);
    for (int32_t v = 0; v < o->nv; ++v) {
        float* p = o->vertices + 3 * v;
        if (!(p[1] > -b && p[1] < b)) continue;
        // With keepHome set, vertices in the square x -1440..0, z 0..1440, borders included, keep
        // their height.
        if (keepHome && p[0] >= -HOME_SQUARE && p[0] <= 0 && p[2] >= 0 && p[2] <= HOME_SQUARE) continue;
        p[1] = height;
    }
    return o;
}

// Derives the face plane and four edge planes from the corners in order. The normal comes from
// corners 0, 1 and 2 alone, so corner 3 must lie in their plane, and the quad must be convex for
// the edge test to work.
void STADIUM_BuildQuadPlanes(const float P[4][3], CollisionQuad* quad) {
    float a[3], b[3], n[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = P[2][k] - P[1][k];
        b[k] = P[0][k] - P[1][k];
    }
    cross(a, b, n);
    normalise(n);
    for (int k = 0; k < 3; ++k) quad->plane[k] = n[k];
    quad->plane[3] = -dot(n, P[0]);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) & 3;
        float e[3], m[3];
        for (int k = 0; k < 3; ++k) e[k] = P[j][k] - P[i][k];
        // Points into the quad whichever way the corners run. For the unit square (0,0), (1,0),
        // (1,1), (0,1) the normal is +z and the first edge gives (0,1,0), so the centre lies 0.5
        // on the positive side.
        cross(n, e, m);
        normalise(m);
        for (int k = 0; k < 3; ++k) quad->edges[i][k] = m[k];
        quad->edges[i][3] = -dot(m, P[i]);
    }
}

// The low end is stored negated: projections of 2, 5, 5 and 2 give high 5 and low -2.
void STADIUM_QuadExtent(const float P[4][3], const float axis[3], float* high, float* low) {
    float hi = dot(P[0], axis), lo = hi;
    for (int i = 1; i < 4; ++i) {
        const float d = dot(P[i], axis);
        if (d > hi) hi = d;
        if (d < lo) lo = d;
    }
    *high = hi;
    *low = -lo;
}

// Only four-cornered faces take part in collision; triangles are dropped. Kind 0x40000 also gets
// its motion and, for each quad, the extent along the motion axis.
CollisionMesh* STADIUM_BuildCollisionMesh(const StadiumObjectHeader* h) {
    const bool moving = h->kind == 0x40000;
    int32_t quads = 0;
    for (int f = 0; f < h->nf; ++f)
        if (h->faces[FACE_SIZE * size_t(f) + 4] == 4) ++quads;
    size_t at = align4(sizeof(CollisionMesh));
    const size_t quadAt = at;
    at += sizeof(CollisionQuad) * size_t(quads);
    const size_t highAt = at;
    // Two floats for each quad: all the high values first, then all the low ones.
    if (moving) at += 8 * size_t(quads);
    auto* base = static_cast<uint8_t*>(zalloc("collision", at));
    if (base == nullptr) return nullptr;
    auto* mesh = reinterpret_cast<CollisionMesh*>(base);
    mesh->count = quads;
    mesh->quads = reinterpret_cast<CollisionQuad*>(base + quadAt);
    if (moving) {
        // Speed and limits are scaled by 16 like the corners below, so motion and geometry share
        // one unit. Drawn objects use a scale of 1 instead.
        trailerMotion(h->trailer, 16.0f, &mesh->motion, &mesh->speed, mesh->axis, &mesh->lower, &mesh->upper,
                      &mesh->delay, &mesh->delayReload);
        mesh->high = reinterpret_cast<float*>(base + highAt);
        mesh->low = mesh->high + quads;
    }
    int32_t q = 0;
    for (int f = 0; f < h->nf; ++f) {
        const uint8_t* face = h->faces + FACE_SIZE * size_t(f);
        if (face[4] != 4) continue;
        float P[4][3];
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 3; ++k)
                P[c][k] = static_cast<float>(rds16(h->vertices + 8 * size_t{face[8 + c]} + 2 * k)) * 16.0f;
        CollisionQuad* quad = &mesh->quads[q];
        quad->flags = rd16(face);
        STADIUM_BuildQuadPlanes(P, quad);
        // Needs mesh->axis, which is why the trailer is read before the quads.
        if (moving) STADIUM_QuadExtent(P, mesh->axis, &mesh->high[q], &mesh->low[q]);
        ++q;
    }
    return mesh;
}

// Objects that were loaded before must have been released with STADIUM_FreeObjects: the groups are
// blanked without being freed and the collision tables are appended to. After a failure, objects
// read so far stay in place for the same routine to free.
int STADIUM_LoadObjects(const uint8_t* image, size_t size, StadiumObjects* objects,
                        StadiumObjectHeader* headers[STADIUM_WALLHEADERS]) {
    std::memset(objects->groups, 0, sizeof objects->groups);
    objects->hasMoving = 0;
    if (image == nullptr || size < 8 || rd32(image) != STADIUM_OBJMAGIC) {
        SYS_ABORT("STADIUM_LoadObjects - bad object file (magic %08X)",
                  image != nullptr && size >= 4 ? rd32(image) : 0u);
        return 0;
    }
    const uint32_t count = rd32(image + 4);
    int walls = 0;
    size_t at = 8;
    for (uint32_t i = 0; i < count; ++i) {
        StadiumObjectHeader h;
        const size_t next = readHeader(image, size, at, &h);
        if (next == 0 || !facesInRange(&h)) {
            SYS_ABORT("STADIUM_LoadObjects - bad object file (object %u of %u malformed)", i, count);
            return 0;
        }
        at = next;
        if (h.kind == 0x10 || h.kind == 0x40000) objects->hasMoving = 1;
        if (h.kind == 0x8 || h.kind == 0x40000) {
            CollisionGroup& table = h.kind == 0x8 ? objects->statics : objects->moving;
            // Meshes beyond the table's size are skipped. A failed build still takes a slot, with
            // a null pointer that STADIUM_TraceMesh steps over.
            if (table.count < STADIUM_GROUPSIZE) table.meshes[table.count++] = STADIUM_BuildCollisionMesh(&h);
            continue;
        }
        const int g = groupOfKind(h.kind);
        // Unknown kinds and objects for a full group are passed over without an error.
        if (g < 0 || objects->groups[g].count >= STADIUM_GROUPSIZE) continue;
        if (passedToWalls(h.kind) && walls < STADIUM_WALLHEADERS) {
            // Done before the object is built, so the header keeps the heights as they are in the
            // file. Once the store is full, further objects are still drawn but hand out no
            // header.
            wallHeaderStore[walls] = h;
            headers[walls] = &wallHeaderStore[walls];
            ++walls;
        }
        StadiumObject* o = STADIUM_BuildObject(&h);
        if (o == nullptr) continue;
        // Kinds 0x1 and 0x4 are laid flat at 0 unless they reach 10000 or more, and 0x20000 only
        // within 16 of the ground. Kind 0x2 is left alone. For the rest, what lies within 16 of
        // the ground goes to -4, except inside the home square.
        if (h.kind == 0x1 || h.kind == 0x4)
            STADIUM_FlattenObject(o, 10000, 0, 0.0f);
        else if (h.kind == 0x20000)
            STADIUM_FlattenObject(o, 16, 0, 0.0f);
        else if (h.kind != 0x2)
            STADIUM_FlattenObject(o, 16, 1, -4.0f);
        addObject(&objects->groups[g], o);
    }
    return 1;
}

// Tests only the four edge planes, not the distance to the face, so the point has to lie on the
// quad's plane already. A point exactly on an edge counts as inside.
int STADIUM_InsideQuad(const float point[3], const CollisionQuad* quad) {
    for (const auto& e : quad->edges)
        if (dot(e, point) + e[3] < 0.0f) return 0;
    return 1;
}

namespace {

// Takes the first accepted quad in mesh order, not the nearest to A. The contact may still hold a
// quad that the handler refused, so only the return value tells whether there was a hit.
int traceQuads(const float A[3], const float B[3], CollisionMesh* mesh, bool firstPass,
               StadiumContact* contact) {
    contact->flags = 0;
    for (int32_t q = 0; q < mesh->count; ++q) {
        const CollisionQuad* quad = &mesh->quads[q];
        if (((quad->flags & STADIUM_FACE_FIRSTPASS) != 0) != firstPass) continue;
        const float sA = dot(quad->plane, A) + quad->plane[3];
        // Only crossings from the front to the back count: A on the plane or before it, B strictly
        // behind. That also keeps sA - sB above zero for the division.
        if (!(sA >= 0.0f)) continue;
        const float sB = dot(quad->plane, B) + quad->plane[3];
        if (!(sB < 0.0f)) continue;
        // The share of the way from A to B: sA = 48 and sB = -16 give 0.75.
        const float t = sA / (sA - sB);
        float P[3];
        for (int k = 0; k < 3; ++k) P[k] = A[k] + t * (B[k] - A[k]);
        if (!STADIUM_InsideQuad(P, quad)) continue;
        contact->flags = quad->flags;
        for (int k = 0; k < 3; ++k) {
            // The normal is stored in 16.16, where 65536 stands for 1; the point is cut to whole
            // units.
            contact->normal[k] = static_cast<int32_t>(quad->plane[k] * 65536.0f);
            contact->point[k] = static_cast<int32_t>(P[k]);
        }
        contact->quad = quad;
        // The handler sees the filled contact and may refuse it by returning 0; the search then
        // goes on with the next quad.
        if (surfaceHandler == nullptr || surfaceHandler(contact) != 0) return 1;
    }
    return 0;
}

}  // namespace

// Quads flagged STADIUM_FACE_FIRSTPASS are tried in the static and the moving tables before any
// other quad, so they win even if another is closer. The end points must be in the scaled units of
// the meshes, 16 to one file unit.
int STADIUM_TraceMesh(const int32_t from[3], const int32_t to[3], StadiumContact* contact) {
    const float A[3] = {static_cast<float>(from[0]), static_cast<float>(from[1]),
                        static_cast<float>(from[2])};
    const float B[3] = {static_cast<float>(to[0]), static_cast<float>(to[1]), static_cast<float>(to[2])};
    for (const bool firstPass : {true, false})
        for (CollisionGroup* table : {&STADIUM_Objects.statics, &STADIUM_Objects.moving})
            for (int32_t m = 0; m < table->count; ++m)
                if (table->meshes[m] != nullptr && traceQuads(A, B, table->meshes[m], firstPass, contact))
                    return 1;
    return 0;
}

// Serves drawn objects and collision meshes alike, since each is one single allocation.
void STADIUM_FreeObject(void* object) {
    if (object != nullptr) MEM_free(object);
}

// Clears each table after freeing it, so a second call finds nothing to free. The effects are not
// touched; STADIUM_Free releases them.
void STADIUM_FreeObjects(StadiumObjects* objects) {
    for (auto& group : objects->groups) {
        for (int32_t i = 0; i < group.count; ++i) STADIUM_FreeObject(group.objects[i]);
        group = {};
    }
    for (CollisionGroup* table : {&objects->statics, &objects->moving}) {
        for (int32_t i = 0; i < table->count; ++i) STADIUM_FreeObject(table->meshes[i]);
        *table = {};
    }
    objects->hasMoving = 0;
}

namespace {

// Finds the light block for the object at this place within its group by counting only blocks of
// the same kind. Among kinds 1, 2, 1, place 1 of kind 1 is the third block. Null means the object
// stays unlit.
const LightBlock* lightBlockOf(const LightBank* bank, uint32_t kind, int place) {
    if (bank == nullptr) return nullptr;
    int seen = 0;
    for (uint32_t b = 0; b < bank->blockCount; ++b)
        if (bank->blocks[b].kind == kind && seen++ == place) return &bank->blocks[b];
    return nullptr;
}

// Doubles a colour value and holds it at 255: 64 gives 128, while 127 and above give 255.
uint8_t widen(uint8_t c) { return c < 127 ? static_cast<uint8_t>(2 * c) : 255; }

constexpr uint32_t kindOfGroup[STADIUM_GROUPS] = {0x4,    0x1,    0x2,    0x100,  0x200, 0x400,   0x800,
                                                  0x1000, 0x2000, 0x4000, 0x8000, 0x10,  0x10000, 0x20000};

}  // namespace

// Counts the drawable faces, takes one pool for all of them and threads each polygon into the list
// of its group and layer. A return of 0 after the pool exists leaves it in STADIUM_Layers, where
// STADIUM_FreePolygons or the next build releases it.
int STADIUM_BuildPolygons(StadiumObjects* objects, const LightBank* bank, StadiumTexture* textures,
                          int32_t textureCount) {
    STADIUM_FreePolygons();
    int32_t total = 0;
    for (const auto& group : objects->groups)
        for (int32_t i = 0; i < group.count; ++i)
            for (int32_t f = 0; f < group.objects[i]->nf; ++f) {
                // The filling loop below has to use the same test, or it would run past the end of
                // the pool.
                const int c = group.objects[i]->faces[f].count;
                if (c == 3 || c == 4) ++total;
            }
    STADIUM_Layers.pool =
        static_cast<StadiumPolygon*>(zalloc("tRTPoly", sizeof(StadiumPolygon) * size_t(total)));
    if (STADIUM_Layers.pool == nullptr) return 0;
    STADIUM_Layers.count = total;
    StadiumPolygon* next = STADIUM_Layers.pool;
    for (int g = 0; g < STADIUM_GROUPS; ++g) {
        const StadiumGroup& group = objects->groups[g];
        for (int32_t i = 0; i < group.count; ++i) {
            StadiumObject* o = group.objects[i];
            o->textures = textures;
            const LightBlock* light = lightBlockOf(bank, kindOfGroup[g], i);
            // Light indices are used up one per corner in face order, and skipped faces take none:
            // a triangle followed by a quad uses 0-2 and then 3-6.
            uint32_t running = 0;
            for (int32_t f = 0; f < o->nf; ++f) {
                const StadiumFace& face = o->faces[f];
                if (face.count != 3 && face.count != 4) continue;
                StadiumPolygon* poly = next++;
                poly->kind = face.count == 3 ? 1 : 2;
                poly->flags = face.flags;
                poly->texture = face.texture;
                poly->layer = face.layer;
                // Both flag bits, 0x02 and 0x08, must be set. The bounds test comes first because
                // a face may name a texture beyond the list.
                const bool fixed =
                    face.texture < textureCount && (textures[face.texture].flags & 0x0A) == 0x0A;
                for (int k = 0; k < face.count; ++k) {
                    poly->vertex[k] = face.vertex[k];
                    VEXHAL_VERTEX& v = poly->v[k];
                    // Without coordinates u and v keep the zeros of the fresh pool.
                    if (o->nt > 0) {
                        v.u = o->texCoords[2 * face.texCoord[k]];
                        v.v = o->texCoords[2 * face.texCoord[k] + 1];
                    }
                    uint32_t colour = 0xFFFFFFFFu;
                    if (light != nullptr) {
                        if (running >= light->size) {
                            APP_DebugPrintf("STADIUM_BuildPolygons - light block of kind %X too short\n",
                                            kindOfGroup[g]);
                            return 0;
                        }
                        // Palette entries are 4 bytes, of which the first three are used. An
                        // opaque corner with 64, 100, 127 becomes 0xFF80C8FF.
                        const uint8_t* rgb = bank->colours + 4 * size_t{light->data[running]};
                        const uint32_t alpha = (face.flags & 0x10) != 0 ? 0x7Fu : 0xFFu;
                        colour = (alpha << 24) | (uint32_t{widen(rgb[0])} << 16) |
                                 (uint32_t{widen(rgb[1])} << 8) | widen(rgb[2]);
                    }
                    ++running;
                    // For a fixed texture this constant replaces the lit colour and its alpha.
                    v.colour = fixed ? 0xFFFFFFDCu : colour;
                }
                StadiumPolygon*& head = STADIUM_Layers.heads[g][face.layer];
                // Polygons go in at the head, so each list runs from the last one added to the
                // first.
                poly->next = head;
                head = poly;
            }
        }
    }
    return 1;
}

// The list heads point into the pool, so they are cleared together with it.
void STADIUM_FreePolygons() {
    if (STADIUM_Layers.pool != nullptr) MEM_free(STADIUM_Layers.pool);
    STADIUM_Layers = {};
}
