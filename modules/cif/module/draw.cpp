/*
 * Turns the host's draw calls into library render calls. Each entry checks that a context and an
 * open render exist, returning 0 if not, then sets the primitive type if it changed and sends its
 * vertices in small groups. Triangles and quads pass the cull test here, before the library sees
 * them. The mesh, fan and strip entries return 1 whatever their single sends gave.
 */
#include "modules/cif/module/rage.h"

namespace {

const VEXHAL_VERTEX* at(const void* base, uint32_t index) {
    return static_cast<const VEXHAL_VERTEX*>(base) + index;
}

// Saves a state call when the type repeats; RAGE_openmode resets the remembered type for a new
// context.
void primitive(intptr_t type) {
    if (RAGE.lastprimitive == type) return;
    RAGE.lastprimitive = type;
    RAGE_setcontext(CIF_PRIMITIVE, type);
}

CIF_VERTEX copy(const VEXHAL_VERTEX* v) {
    return {v->x, v->y, v->z + RAGE.depthbias, v->oow, v->colour, v->colour2, v->u, v->v};
}

// Whether the cull setting lets a triangle of these screen positions be drawn.
bool facing(const VEXHAL_VERTEX* a, const VEXHAL_VERTEX* b, const VEXHAL_VERTEX* c) {
    if (RAGE.cull == 0) return true;
    // Twice the signed area: (0,0), (10,0), (0,10) gives 100, drawn under cull 1 and dropped under
    // other nonzero settings. A triangle of zero area is dropped by either test.
    const float area = (b->x - a->x) * (c->y - a->y) - (c->x - a->x) * (b->y - a->y);
    return RAGE.cull == 1 ? area > 0 : area < 0;
}

int32_t send(bool strip, std::initializer_list<const VEXHAL_VERTEX*> vertices) {
    // Room for four vertices and no check, so a caller must not pass more. Working on copies lets
    // the depth bias be added without touching the host's data.
    CIF_VERTEX list[4];
    const CIF_VERTEX* pointers[4];
    int32_t n = 0;
    for (const VEXHAL_VERTEX* v : vertices) {
        list[n] = copy(v);
        pointers[n] = &list[n];
        ++n;
    }
    const int32_t result =
        strip ? RAGE.cif.RenderPrimStrip(pointers, n) : RAGE.cif.RenderPrimList(pointers, n);
    return result == CIF_OK ? 1 : 0;
}

int32_t triangle(const VEXHAL_VERTEX* a, const VEXHAL_VERTEX* b, const VEXHAL_VERTEX* c) {
    // A culled triangle counts as success.
    return facing(a, b, c) ? send(false, {a, b, c}) : 1;
}

int32_t quad(const VEXHAL_VERTEX* a, const VEXHAL_VERTEX* b, const VEXHAL_VERTEX* c, const VEXHAL_VERTEX* d) {
    // Corners come in order round the edge, but a strip needs c last: a, b, d, c splits into
    // (a,b,d) and (b,d,c). The first half alone decides culling for both.
    return facing(a, b, d) ? send(true, {a, b, d, c}) : 1;
}

bool ready() { return RAGE.context != 0 && RAGE.renderbegun; }

}  // namespace

int32_t VEXHAL_drawtri(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c) {
    if (!ready()) return 0;
    primitive(CIF_PRIM_TRIANGLES);
    return triangle(a, b, c);
}

int32_t VEXHAL_drawtrimesh(int32_t count, const void* vertices, const uint32_t* indices) {
    if (!ready()) return 0;
    primitive(CIF_PRIM_TRIANGLES);
    for (int32_t i = 0; i < count; ++i, indices += 3)
        triangle(at(vertices, indices[0]), at(vertices, indices[1]), at(vertices, indices[2]));
    return 1;
}

int32_t VEXHAL_drawtrifan8(int32_t count, const void* vertices) {
    if (!ready()) return 0;
    primitive(CIF_PRIM_TRIANGLES);
    // count is in triangles, so count + 2 vertices are read: 3 gives (0,1,2), (0,2,3), (0,3,4).
    for (int32_t k = 0; k < count; ++k)
        triangle(at(vertices, 0), at(vertices, static_cast<uint32_t>(k + 1)),
                 at(vertices, static_cast<uint32_t>(k + 2)));
    return 1;
}

// Triangles in pairs: (v0, v1, v2) and, turned back, (v1, v3, v2).
int32_t VEXHAL_drawtristrip8(int32_t count, const void* vertices) {
    if (!ready()) return 0;
    primitive(CIF_PRIM_TRIANGLES);
    // A count of 3 draws vertices 0 to 3 as a pair at k = 0, then 2, 3 and 4 alone at k = 2.
    for (int32_t k = 0; k < count; k += 2) {
        const VEXHAL_VERTEX* v0 = at(vertices, static_cast<uint32_t>(k));
        const VEXHAL_VERTEX* v1 = v0 + 1;
        const VEXHAL_VERTEX* v2 = v0 + 2;
        const bool first = facing(v0, v1, v2);
        // An odd count ends on a lone triangle; v3 would lie past the vertices that count covers.
        if (k + 1 >= count) {
            if (first) send(true, {v0, v1, v2});
            break;
        }
        const VEXHAL_VERTEX* v3 = v0 + 3;
        // Turned back so that both halves have the same winding and one cull rule serves them.
        const bool second = facing(v1, v3, v2);
        if (first && second)
            send(true, {v0, v1, v2, v3});
        else if (first)
            send(true, {v0, v1, v2});
        else if (second)
            send(true, {v1, v3, v2});
    }
    return 1;
}

int32_t VEXHAL_drawquad(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c, VEXHAL_VERTEXP d) {
    if (!ready()) return 0;
    primitive(CIF_PRIM_QUADS);
    return quad(a, b, c, d);
}

int32_t VEXHAL_drawquadmesh(int32_t count, const void* vertices, const uint32_t* indices) {
    if (!ready()) return 0;
    primitive(CIF_PRIM_QUADS);
    for (int32_t i = 0; i < count; ++i, indices += 4)
        quad(at(vertices, indices[0]), at(vertices, indices[1]), at(vertices, indices[2]),
             at(vertices, indices[3]));
    return 1;
}

int32_t VEXHAL_drawline(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b) {
    if (!ready()) return 0;
    primitive(CIF_PRIM_LINES);
    return send(false, {a, b});
}

int32_t VEXHAL_drawlinemesh(int32_t count, const void* vertices, const uint32_t* indices) {
    if (!ready()) return 0;
    primitive(CIF_PRIM_LINES);
    for (int32_t i = 0; i < count; ++i, indices += 2)
        send(false, {at(vertices, indices[0]), at(vertices, indices[1])});
    return 1;
}

int32_t VEXHAL_drawlinestrip8(int32_t count, const void* vertices) {
    if (!ready()) return 0;
    primitive(CIF_PRIM_LINES);
    // count is in segments, so count + 1 vertices are read.
    for (int32_t i = 0; i < count; ++i)
        send(false, {at(vertices, static_cast<uint32_t>(i)), at(vertices, static_cast<uint32_t>(i + 1))});
    return 1;
}

int32_t VEXHAL_drawpoint(VEXHAL_VERTEXP a) {
    if (!ready()) return 0;
    primitive(CIF_PRIM_POINTS);
    return send(true, {a});
}

int32_t VEXHAL_drawpointmesh(int32_t count, const void* vertices, const uint32_t* indices) {
    if (!ready()) return 0;
    primitive(CIF_PRIM_POINTS);
    for (int32_t i = 0; i < count; ++i) send(false, {at(vertices, indices[i])});
    return 1;
}

int32_t VEXHAL_drawpointstrip(int32_t count, const void* vertices) {
    if (!ready()) return 0;
    primitive(CIF_PRIM_POINTS);
    for (int32_t i = 0; i < count; ++i) send(false, {at(vertices, static_cast<uint32_t>(i))});
    return 1;
}
