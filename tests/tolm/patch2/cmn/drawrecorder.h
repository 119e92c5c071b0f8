#pragma once
// Draw hooks that log every primitive the 3D pipeline sends, with copies of its vertices,
// and a clip volume with round numbers: the rectangle (0, 0)-(640, 480), near 1, far 4.
#include <cstring>
#include <string>
#include <vector>

#include "tests/tolm/pc/graph3dstate.h"
#include "tolm/pc/graph3d.h"

namespace drawrecorder {

struct Call {
    std::string kind;  // "tri", "trimesh", "quad", "quadmesh", "line"
    int32_t count;
    const void* base;
    std::vector<uint32_t> indices;
    std::vector<VEXHAL_VERTEX2> vertices;  // in the order drawn
};

inline std::vector<Call> calls;

inline VEXHAL_VERTEX2 copy(const void* v) {
    VEXHAL_VERTEX2 out{};
    std::memcpy(&out, v, GRAPH_clipstate.vertexsize);
    return out;
}

inline int32_t single(const char* kind, std::initializer_list<VEXHAL_VERTEXP> vertices) {
    Call c{kind, 1, nullptr, {}, {}};
    for (VEXHAL_VERTEXP v : vertices) c.vertices.push_back(copy(v));
    calls.push_back(c);
    return 1;
}

inline int32_t mesh(const char* kind, int32_t per, int32_t count, const void* base, const uint32_t* indices) {
    Call c{kind, count, base, {}, {}};
    for (int32_t i = 0; i < count * per; ++i) {
        c.indices.push_back(indices[i]);
        c.vertices.push_back(copy(static_cast<const char*>(base) + indices[i] * GRAPH_clipstate.vertexsize));
    }
    calls.push_back(c);
    return 1;
}

inline int32_t tri(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c) { return single("tri", {a, b, c}); }
inline int32_t quad(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c, VEXHAL_VERTEXP d) {
    return single("quad", {a, b, c, d});
}
inline int32_t line(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b) { return single("line", {a, b}); }
inline int32_t trimesh(int32_t count, const void* base, const uint32_t* indices) {
    return mesh("trimesh", 3, count, base, indices);
}
inline int32_t quadmesh(int32_t count, const void* base, const uint32_t* indices) {
    return mesh("quadmesh", 4, count, base, indices);
}

inline void setvolume() {
    GRAPH_CLIPSTATE& c = GRAPH_clipstate;
    c.left = 0;
    c.top = 0;
    c.right = 640;
    c.bottom = 480;
    std::memcpy(&c.rawleft, &c.left, 4);
    std::memcpy(&c.rawtop, &c.top, 4);
    std::memcpy(&c.rawright, &c.right, 4);
    std::memcpy(&c.rawbottom, &c.bottom, 4);
    c.farbound = 1.0f;
    c.nearlimit = 1.0f;
    c.farlimit = 0.25f;
    c.znear = 1.0f;
    c.depthscale = 1.0f / 3.0f;
}

// Saves the pipeline's state, installs the hooks and the volume; all put back at the end.
struct Scope {
    Scope() {
        calls.clear();
        const GRAPH_DRAWHOOKS hooks = {quad, quadmesh, tri, trimesh, line};
        GRAPH_setdrawhooks(&hooks);
        setvolume();
    }
    graph3dstate::Saved saved;
};

inline VEXHAL_VERTEX vertex(float x, float y, float z, float oow, uint32_t colour = 0, float u = 0,
                            float v = 0) {
    return {x, y, z, oow, colour, 0x12345678, u, v};
}

}  // namespace drawrecorder
