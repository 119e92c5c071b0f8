/*
 * Takes the stadium from object vertices to drawn polygons in three steps that share
 * STADIUM_GroupVisible and the polygon pool. Culling marks the groups the camera can see, the
 * transform writes screen positions and clip codes into the polygons of those groups, and the two
 * draw passes walk the layer lists that link the same polygons. They have to run in that order
 * within a frame, since a group marked visible after the transform would be drawn with old
 * positions.
 */
#include "game/render/stadraw.h"

#include <cstring>

#include "game/render/moveobj.h"
#include "game/render/stadtex.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/maths.h"
#include "tolm/patch2/cmn/clipdraw.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/pc/graph3d.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/vexhal.h"
#include "tolm/pc/xform.h"

uint8_t STADIUM_GroupVisible[STADIUM_GROUPS] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

namespace {

constexpr int32_t FIRST_CULLED = 3, LAST_CULLED = 10;
constexpr int32_t SLIDING_GROUP = 11, TOP_GROUP = 12;
constexpr int32_t FIRST_SEETHROUGH = 4, LAST_SEETHROUGH = 7;
constexpr uint32_t XF_STADIUM = GRAPH_XFOUTCODES | GRAPH_XFPROJECT | GRAPH_XFTRANSLATE | GRAPH_XFROTATE;
constexpr uint16_t FACE_COLLAPSED = 4;
constexpr uint32_t TX_ALPHA = 0x02 | 0x08;
constexpr uint32_t SEETHROUGH_ALPHA = 0x40u << 24;

// Software rendering leaves out groups 0 and 1 here, matching SCENE_TransformStadium, which does
// not transform them for that class.
constexpr int32_t hardwareGroups[] = {0, 1, 13, 2};
constexpr int32_t softwareGroups[] = {13, 2};

bool software() { return RenderClass.load() == RENDERCLASS_SOFTWARE; }
bool clampClass() {
    const int32_t c = RenderClass.load();
    return c == RENDERCLASS_VOODOO2 || c == RENDERCLASS_DX6;
}

void setState(int32_t state, intptr_t value) {
    if (VEXHAL_procs.setstate != nullptr) VEXHAL_procs.setstate(state, value);
}

// ---- Visibility -----------------------------------------------------------------------------

struct HalfPlane {
    int32_t cosine, sine, offset;
    // Works in sixteenths of a field unit, with 64-bit products so that large coordinates do not
    // overflow. With cosine 65536, sine 0 and the eye at x 40, offset is -640; a point at x 100
    // gives 1600 - 640 = 960 and is inside. A point on the line itself counts as inside.
    bool inside(int32_t x, int32_t z) const {
        const int64_t d = ((int64_t{cosine} * (int64_t{x} * 16) + 0x8000) >> 16) +
                          ((int64_t{sine} * (int64_t{z} * 16) + 0x8000) >> 16) + offset;
        return d >= 0;
    }
};

// The line passes through the eye: offset negates the eye's own distance with the same rounding as
// inside(), so the eye yields exactly 0. The mask wraps sums beyond a full turn, for example 76384
// to 10848.
HalfPlane planeAt(int32_t angle, int32_t eyeX, int32_t eyeZ) {
    HalfPlane p{FIXED_cos16(angle & 0xFFFF), FIXED_sin16(angle & 0xFFFF), 0};
    p.offset = static_cast<int32_t>(-(((int64_t{p.cosine} * (int64_t{eyeX} * 16) + 0x8000) >> 16) +
                                      ((int64_t{p.sine} * (int64_t{eyeZ} * 16) + 0x8000) >> 16)));
    return p;
}

// Tests the first four box corners in x and z only. A corner inside all three planes settles it at
// once; otherwise an edge may still cross the view with both ends outside. The plane c is tested
// first, so a corner behind the eye gets 4 whatever the side planes say.
bool groupSeen(const StadiumObject* first, const HalfPlane& a, const HalfPlane& b, const HalfPlane& c) {
    int32_t code[4];
    for (int k = 0; k < 4; ++k) {
        const auto x = static_cast<int32_t>(first->box[k][0]);
        const auto z = static_cast<int32_t>(first->box[k][2]);
        code[k] = !c.inside(x, z) ? 4 : !a.inside(x, z) ? 1 : !b.inside(x, z) ? 2 : 0;
        if (code[k] == 0) return true;
    }
    constexpr int edges[4][2] = {{0, 3}, {1, 2}, {0, 1}, {3, 2}};
    for (const auto& e : edges) {
        const int32_t p = code[e[0]], q = code[e[1]];
        // Codes 1 and 2 share no bit, so an edge running from beyond one side to beyond the other
        // counts as seen, while 1 and 1 does not. Edges with an end behind the eye are ignored.
        if ((p & q) == 0 && p != 4 && q != 4) return true;
    }
    return false;
}

// ---- Transform ------------------------------------------------------------------------------

VEXHAL_VERTEX scratch[256];
uint8_t scratchCodes[256];

// Gives the polygon zero area by moving its corners onto corner 0, which hides it without
// unlinking it. Colour and texture coordinates stay, because the transform rewrites only x, y, z
// and oow and the polygon must be whole again once it is no longer hidden.
void collapse(StadiumPolygon* poly) {
    for (int k = 1; k < 4; ++k) {
        const uint32_t colour = poly->v[k].colour;
        const float u = poly->v[k].u, v = poly->v[k].v;
        poly->v[k] = poly->v[0];
        poly->v[k].colour = colour, poly->v[k].u = u, poly->v[k].v = v;
        poly->clip[k] = poly->clip[0];
    }
}

// Takes one pool polygon per face of 3 or 4 corners, so next must stand at this object's first
// polygon on entry and ends at the following object's.
void transformObject(const StadiumObject* o, StadiumPolygon*& next, int32_t group) {
    const int32_t nv = o->nv < 0 ? 0 : (o->nv > 256 ? 256 : o->nv);
    // The output pointer and stride are pipeline-wide state, so the previous values are put back
    // right after the transform.
    uint8_t* codes = GRAPH_setoutcodes(scratchCodes);
    const uint32_t stride = GRAPH_setvertexstride(sizeof(VEXHAL_VERTEX));
    if (nv > 0) GRAPH_transform(XF_STADIUM, nv, o->vertices, scratch);
    GRAPH_setoutcodes(codes);
    GRAPH_setvertexstride(stride);
    for (int32_t f = 0; f < o->nf; ++f) {
        const int32_t count = o->faces[f].count;
        if (count != 3 && count != 4) continue;
        StadiumPolygon* poly = next++;
        for (int k = 0; k < count; ++k) {
            // An index beyond the transformed vertices falls back to vertex 0 and keeps the read
            // within the scratch data.
            const int32_t i = poly->vertex[k] < nv ? poly->vertex[k] : 0;
            VEXHAL_VERTEX& v = poly->v[k];
            v.x = scratch[i].x, v.y = scratch[i].y, v.z = scratch[i].z, v.oow = scratch[i].oow;
            poly->clip[k] = scratchCodes[i];
        }
        if (group == SLIDING_GROUP &&
            ((poly->flags & FACE_COLLAPSED) != 0 || SCENE_HideStretchedPolygon(poly, o->vertices, o)))
            collapse(poly);
    }
}

// Must count by the same rule as transformObject: faces with 3, 4 and 2 corners make two polygons.
int32_t polygonsOf(const StadiumObject* o) {
    int32_t n = 0;
    for (int32_t f = 0; f < o->nf; ++f) n += o->faces[f].count == 3 || o->faces[f].count == 4;
    return n;
}

// ---- Drawing --------------------------------------------------------------------------------

struct Selector {
    // No 16-bit texture number equals -1, so the first select always reaches the texture cache.
    int32_t last = -1;
    void select(uint16_t texture) {
        if (texture == last) return;
        last = texture;
        DTEX* slot = texture < STADIUM_SlotCount ? STADIUM_TextureSlots[texture] : nullptr;
        DTEX_settexture(reinterpret_cast<intptr_t>(slot));
    }
};

// A bit set in all three codes puts the whole triangle beyond one clip edge. Codes 1, 1 and 5
// share bit 1 and are dropped; 1, 2 and 0 share none and go to the clipper.
void drawTriangle(const VEXHAL_VERTEX* v, const uint8_t* c, int a, int b, int d) {
    if ((c[a] & c[b] & c[d]) != 0) return;
    const VEXHAL_VERTEXP corners[3] = {&v[a], &v[b], &v[d]};
    const uint8_t codes[3] = {c[a], c[b], c[d]};
    GRAPH_drawtriclip(corners, codes);
}

void drawQuad(const VEXHAL_VERTEX* v, const uint8_t* c) {
    if ((c[0] & c[1] & c[2] & c[3]) != 0) return;
    VEXHAL_VERTEXP corners[4] = {&v[0], &v[1], &v[2], &v[3]};
    uint8_t codes[4] = {c[0], c[1], c[2], c[3]};
    GRAPH_drawquadclip(corners, codes);
}

// Both bits are required: flags 0x0A blend, 0x02 alone does not.
bool alphaTexture(uint16_t texture) {
    return texture < STADIUM_TextureTotal && STADIUM_Textures != nullptr &&
           (STADIUM_Textures[texture].flags & TX_ALPHA) == TX_ALPHA;
}

void drawLayered(const StadiumPolygon* p, bool seeThrough, Selector& selector) {
    selector.select(p->texture);
    const int n = p->kind == 1 ? 3 : 4;
    VEXHAL_VERTEX faded[4];
    const VEXHAL_VERTEX* v = p->v;
    if (seeThrough) {
        // Fades a copy, since the pool's colours are not rewritten by the transform and would stay
        // faded in later frames.
        std::memcpy(faded, p->v, sizeof faded);
        // Replaces the top byte only: 0xFFA0B0C0 becomes 0x40A0B0C0.
        for (int k = 0; k < n; ++k) faded[k].colour = (faded[k].colour & 0x00FFFFFFu) | SEETHROUGH_ALPHA;
        v = faded;
    }
    const bool alpha = seeThrough || alphaTexture(p->texture);
    if (alpha) setState(STATE_ALPHA, 1);
    if (n == 3)
        drawTriangle(v, p->clip, 0, 1, 2);
    else
        drawQuad(v, p->clip);
    if (alpha) setState(STATE_ALPHA, 0);
    // Forgets the texture so that the next polygon selects it afresh, even if it is the same one.
    if (seeThrough) selector.last = -1;
}

}  // namespace

void SCENE_CullStadiumGroups(const CullCamera& camera) {
    // At yaw 0 and halfFov 8192 the normals lie at 8192, 24576 and 16384, which keeps the points
    // with z at least as large as the size of x: a 90 degree wedge ahead of the eye. The third
    // plane cuts off what lies behind.
    const HalfPlane a = planeAt(camera.yaw + camera.halfFov, camera.x, camera.z);
    const HalfPlane b = planeAt(camera.yaw - camera.halfFov + 32768, camera.x, camera.z);
    const HalfPlane c = planeAt(camera.yaw + 16384, camera.x, camera.z);
    for (int32_t g = FIRST_CULLED; g <= LAST_CULLED; ++g) {
        const StadiumGroup& group = STADIUM_Objects.groups[g];
        // The first object's box stands for the whole group, and an empty group counts as unseen.
        STADIUM_GroupVisible[g] = group.count > 0 && groupSeen(group.objects[0], a, b, c);
    }
}

// Applies to motion kind 1 only. The signed x, y and z differences along an edge are added up and
// compared with 80% of the travel range. With lower 0 and upper 10 the limit is 8: an edge of (3,
// 3, 3) sums to 9 and hides the polygon, one of (9, 0, -5) sums to 4 and does not.
bool SCENE_HideStretchedPolygon(const StadiumPolygon* polygon, const float* vertices,
                                const StadiumObject* object) {
    if ((object->motion & MOTION_KIND) != 1) return false;
    const float limit = 0.8f * (object->upper - object->lower);
    for (int i = 0; i < 4; ++i) {
        const int32_t a = polygon->vertex[i], b = polygon->vertex[(i + 1) & 3];
        if (a >= object->nv || b >= object->nv) continue;
        float sum = 0;
        for (int k = 0; k < 3; ++k) sum += vertices[3 * b + k] - vertices[3 * a + k];
        if (sum > limit) return true;
    }
    return false;
}

void SCENE_TransformStadium() {
    StadiumPolygon* next = STADIUM_Layers.pool;
    if (next == nullptr) return;
    const int32_t first = software() ? 2 : 0;
    for (int32_t g = 0; g < STADIUM_GROUPS; ++g) {
        const StadiumGroup& group = STADIUM_Objects.groups[g];
        for (int32_t i = 0; i < group.count; ++i) {
            const StadiumObject* o = group.objects[i];
            // The pool is laid out by group, object and face, so a skipped object must still
            // advance next by its polygon count; otherwise later objects would write into the
            // wrong polygons.
            if (g < first || !STADIUM_GroupVisible[g])
                next += polygonsOf(o);
            else
                transformObject(o, next, g);
        }
    }
}

void SCENE_DrawStadiumGroups() {
    const bool soft = software();
    const int32_t* groups = soft ? softwareGroups : hardwareGroups;
    const int32_t count = soft ? 2 : 4;
    Selector selector;
    // Layers run from 31 down to 0, with the groups nested inside, so a lower layer of one group
    // covers a higher layer of another. No visibility test is needed, as culling leaves these
    // groups alone.
    for (int32_t layer = STADIUM_LAYERS - 1; layer >= 0; --layer)
        for (int32_t i = 0; i < count; ++i) {
            const int32_t g = groups[i];
            if (clampClass()) setState(STATE_TEXTURECLAMP, g == 0 || g == 13 ? 1 : 0);
            for (const StadiumPolygon* p = STADIUM_Layers.heads[g][layer]; p != nullptr; p = p->next) {
                selector.select(p->texture);
                drawTriangle(p->v, p->clip, 0, 1, 2);
                if (p->kind == 2) drawTriangle(p->v, p->clip, 2, 3, 0);
            }
        }
}

void SCENE_DrawStadiumLayers(int seeThrough) {
    setState(STATE_ALPHA, 0);
    Selector selector;
    for (int32_t layer = STADIUM_LAYERS - 1; layer >= 0; --layer)
        for (int32_t g = FIRST_CULLED; g <= TOP_GROUP; ++g) {
            // Groups 11 and 12 are never culled, so they skip the test.
            if (g <= LAST_CULLED && !STADIUM_GroupVisible[g]) continue;
            const bool faded = seeThrough && g >= FIRST_SEETHROUGH && g <= LAST_SEETHROUGH;
            for (const StadiumPolygon* p = STADIUM_Layers.heads[g][layer]; p != nullptr; p = p->next)
                drawLayered(p, faded, selector);
        }
}
