/*
 * Owns the single set of 3D pipeline state and the small functions that change it. Transform
 * setters swap one field through exchange and hand back the old value, so a caller can put it back
 * afterwards; clip setters write the clip state directly. The draw functions read the hook table
 * on every call, so a change of hooks takes effect with the next primitive.
 */
#include "tolm/pc/graph3d.h"

#include "tolm/pc/set3d.h"

constinit GRAPH_XFORM GRAPH_xform;
// A 640 x 480 viewport at the origin until the game sets its own.
constinit GRAPH_PROJECTION GRAPH_projection;
// The selected pointers start on the arrays of the 32-byte layout, matching the defaults of layout
// and vertexsize. They point into this same object, so a copy of the struct would still refer to
// these arrays.
constinit GRAPH_CLIPSTATE GRAPH_clipstate = {
    .buffer = GRAPH_clipstate.buffer32,
    .list = GRAPH_clipstate.list32,
    .codes = GRAPH_clipstate.codes32,
};
constinit GRAPH_DRAWHOOKS GRAPH_drawhooks;

namespace {

void dropchoice() { GRAPH_xform.cachedflags = -1; }

// Stores value, answers the old one; a null (zero) value makes the transform choose again.
template <typename T>
T exchange(T& field, T value) {
    T old = field;
    field = value;
    // The test is on the new value: replacing one matrix by another keeps the cached choice. A
    // stride of 0 counts as null, so it drops the choice while 24 does not.
    if (!value) dropchoice();
    return old;
}

}  // namespace

const float* GRAPH_settranslation(const float* translation) {
    // Raised even for an unchanged pointer, so a caller that edited the floats in place can set it
    // again to mark the kernels' copies stale.
    if (translation) GRAPH_xform.translationchanged = 1;
    return exchange(GRAPH_xform.translation, translation);
}

const float* GRAPH_setmatrix(const float* matrix) {
    if (matrix) GRAPH_xform.matrixchanged = 1;
    return exchange(GRAPH_xform.matrix, matrix);
}

uint8_t* GRAPH_setoutcodes(uint8_t* outcodes) { return exchange(GRAPH_xform.outcodes, outcodes); }

uint32_t GRAPH_setsourcestride(uint32_t stride) { return exchange(GRAPH_xform.sourcestride, stride); }

uint32_t GRAPH_setvertexstride(uint32_t stride) { return exchange(GRAPH_xform.vertexstride, stride); }

const uint32_t* GRAPH_setreplicatecounts(const uint32_t* counts) {
    return exchange(GRAPH_xform.replicatecounts, counts);
}

void* GRAPH_setreplicatebuffer(void* vertices) { return exchange(GRAPH_xform.replicatebuffer, vertices); }

uint8_t* GRAPH_setreplicateoutcodes(uint8_t* outcodes) {
    return exchange(GRAPH_xform.replicateoutcodes, outcodes);
}

const uint32_t* GRAPH_setindexlist(const uint32_t* indices) {
    return exchange(GRAPH_xform.indexlist, indices);
}

float* GRAPH_setviewbuffer(float* points) { return exchange(GRAPH_xform.viewbuffer, points); }

void GRAPH_setclipmode(uint32_t mode) {
    GRAPH_clipstate.mode = mode;
    GRAPH_clipstate.mask = mode == 5 ? 1 : 255;
}

uint32_t GRAPH_setclipflags(uint32_t flags) {
    uint32_t old = GRAPH_clipstate.flags;
    GRAPH_clipstate.flags = flags;
    return old;
}

void GRAPH_setvertexlayout(uint32_t layout) {
    GRAPH_CLIPSTATE& c = GRAPH_clipstate;
    c.layout = layout;
    // These four must change together: buffer is untyped, so vertexsize is what gives the spacing
    // of its vertices.
    if (layout == GRAPH_LAYOUT32) {
        c.vertexsize = sizeof(VEXHAL_VERTEX);
        c.buffer = c.buffer32;
        c.list = c.list32;
        c.codes = c.codes32;
    } else if (layout == GRAPH_LAYOUT40) {
        c.vertexsize = sizeof(VEXHAL_VERTEX2);
        c.buffer = c.buffer40;
        c.list = c.list40;
        c.codes = c.codes40;
    }
}

void GRAPH_setdrawhooks(const GRAPH_DRAWHOOKS* hooks) {
    GRAPH_drawhooks = hooks ? *hooks : GRAPH_DRAWHOOKS{};
}

int32_t GRAPH_drawtri(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c) {
    // A hook that passes the triangle on must use VEXHAL_procs.drawtri; calling this function
    // would enter the hook again.
    auto hook = GRAPH_drawhooks.tri;
    return hook ? hook(a, b, c) : VEXHAL_procs.drawtri(a, b, c);
}

int32_t GRAPH_drawtrimesh(int32_t count, const void* vertices, const uint32_t* indices) {
    auto hook = GRAPH_drawhooks.trimesh;
    return hook ? hook(count, vertices, indices) : VEXHAL_procs.drawtrimesh(count, vertices, indices);
}

int32_t GRAPH_drawquad(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c, VEXHAL_VERTEXP d) {
    auto hook = GRAPH_drawhooks.quad;
    return hook ? hook(a, b, c, d) : VEXHAL_procs.drawquad(a, b, c, d);
}

int32_t GRAPH_drawquadmesh(int32_t count, const void* vertices, const uint32_t* indices) {
    auto hook = GRAPH_drawhooks.quadmesh;
    return hook ? hook(count, vertices, indices) : VEXHAL_procs.drawquadmesh(count, vertices, indices);
}

int32_t GRAPH_drawline(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b) {
    auto hook = GRAPH_drawhooks.line;
    return hook ? hook(a, b) : VEXHAL_procs.drawline(a, b);
}
