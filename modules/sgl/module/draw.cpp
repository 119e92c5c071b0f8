/*
 * Turns the host's triangles, quads, lines and points into calls on the bound library. Each entry
 * first makes sure that a frame is open and returns 0 if that fails; the library then gets the
 * shared context together with the faces. Single triangles, quads and lines are copied into a
 * small array, while line lists, strips and fans go out in batches built on the stack.
 */
#include <algorithm>
#include <cstring>

#include "modules/sgl/module/powervr.h"

namespace {

constexpr int32_t BATCH = 256;  // lines or faces the library takes in one call
constexpr uint16_t CODE_ODD = 30, CODE_EVEN = 31;

SGL_Entries& sgl() { return POWERVR.sgl; }
SGL_CONTEXT* context() { return &POWERVR.context; }

// Every drawing entry opens the frame first; without the library nothing is drawn.
bool begin() {
    POWERVR_openframe();
    return POWERVR.frameopen;
}

const uint8_t* vertexat(const void* vertices, int32_t index) {
    // Widened to size_t before multiplying, so a large index does not overflow 32 bits.
    return static_cast<const uint8_t*>(vertices) + static_cast<size_t>(index) * sizeof(VEXHAL_VERTEX);
}

// Strips and fans hand the library faces of four 16-bit words.
struct StripMode {
    // Scoped so that the flag is gone on return; left set, the next mesh of three 32-bit indices
    // would be read as 16-bit faces.
    StripMode() { POWERVR.context.flags |= SGLTT_STRIPMODE; }
    ~StripMode() { POWERVR.context.flags &= ~SGLTT_STRIPMODE; }
};

}  // namespace

int32_t VEXHAL_drawtri(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c) {
    if (!begin()) return 0;
    // The library indexes one contiguous array, but the three pointers may lie anywhere.
    const VEXHAL_VERTEX array[3] = {*a, *b, *c};
    const int32_t face[1][3] = {{0, 1, 2}};
    sgl().sgltri_triangles(context(), 1, face, array);
    return 1;
}

int32_t VEXHAL_drawquad(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c, VEXHAL_VERTEXP d) {
    if (!begin()) return 0;
    const VEXHAL_VERTEX array[4] = {*a, *b, *c, *d};
    const int32_t face[1][4] = {{0, 1, 2, 3}};
    sgl().sgltri_quads(context(), 1, face, array);
    return 1;
}

int32_t VEXHAL_drawtrimesh(int32_t count, const void* vertices, const uint32_t* indices) {
    // The frame is opened before the count is tested, so an empty mesh still starts one.
    if (!begin() || count <= 0) return 0;
    const auto* faces = reinterpret_cast<const int32_t(*)[3]>(indices);
    if (POWERVR.shadowflags != 0) {
        // The shadow call takes its own value in word202, swapped in for this mesh and put back so
        // that later draws keep theirs.
        const int32_t saved = POWERVR.context.word202;
        POWERVR.context.word202 = POWERVR.shadowflags;
        sgl().sgltri_shadow(context(), count, faces, vertices, POWERVR.shadowwords);
        POWERVR.context.word202 = saved;
    } else {
        sgl().sgltri_triangles(context(), count, faces, vertices);
    }
    return 1;
}

int32_t VEXHAL_drawquadmesh(int32_t count, const void* vertices, const uint32_t* indices) {
    if (!begin() || count <= 0) return 0;
    sgl().sgltri_quads(context(), count, reinterpret_cast<const int32_t(*)[4]>(indices), vertices);
    return 1;
}

int32_t VEXHAL_drawline(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b) {
    if (!begin()) return 0;
    const VEXHAL_VERTEX array[2] = {*a, *b};
    const uint16_t pair[1][2] = {{0, 1}};
    sgl().sgltri_lines(context(), 1, pair, array);
    return 1;
}

int32_t VEXHAL_drawlinemesh(int32_t count, const void* vertices, const uint32_t* indices) {
    if (!begin() || count <= 0) return 0;
    uint16_t pairs[BATCH][2];
    for (int32_t done = 0; done < count; done += BATCH) {
        const int32_t n = std::min(BATCH, count - done);
        for (int32_t i = 0; i < n; ++i) {
            // Indices are narrowed to 16 bits, so they must not exceed 65535. A list of 600 lines
            // goes out as 256, 256 and 88.
            pairs[i][0] = static_cast<uint16_t>(indices[2 * (done + i)]);
            pairs[i][1] = static_cast<uint16_t>(indices[2 * (done + i) + 1]);
        }
        sgl().sgltri_lines(context(), n, pairs, vertices);
    }
    return 1;
}

int32_t VEXHAL_drawlinestrip8(int32_t count, const void* vertices) {
    if (!begin() || count <= 0) return 0;
    uint16_t pairs[BATCH][2];
    for (int32_t s = 0; s < count; s += BATCH) {
        const int32_t n = std::min(BATCH, count - s);
        for (int32_t i = 0; i < n; ++i) {
            // count is the number of lines and needs count + 1 vertices. Indices are absolute, so
            // the second batch opens with the pair 256, 257.
            pairs[i][0] = static_cast<uint16_t>(s + i);
            pairs[i][1] = static_cast<uint16_t>(s + i + 1);
        }
        sgl().sgltri_lines(context(), n, pairs, vertices);
    }
    return 1;
}

int32_t VEXHAL_drawpoint(VEXHAL_VERTEXP a) {
    if (!begin()) return 0;
    sgl().sgltri_points(context(), 1, a);
    return 1;
}

int32_t VEXHAL_drawpointmesh(int32_t count, const void* vertices, const uint32_t* indices) {
    if (!begin() || count <= 0) return 0;
    for (int32_t i = 0; i < count; ++i)
        sgl().sgltri_points(context(), 1, vertexat(vertices, static_cast<int32_t>(indices[i])));
    return 1;
}

int32_t VEXHAL_drawpointstrip(int32_t count, const void* vertices) {
    if (!begin() || count <= 0) return 0;
    sgl().sgltri_points(context(), count, vertices);
    return 1;
}

int32_t VEXHAL_drawtristrip8(int32_t count, const void* vertices) {
    if (!begin() || count <= 0) return 0;
    StripMode strip;
    uint16_t faces[BATCH][4];
    for (int32_t s = 0; s < count; s += BATCH) {
        const int32_t n = std::min(BATCH, count - s);
        for (int32_t k = 0; k < n; ++k) {
            uint16_t* f = faces[k];
            const auto at = [s, k](int32_t step) { return static_cast<uint16_t>(s + k + step); };
            if (k == 0) {
                f[0] = at(0), f[1] = at(1), f[2] = at(2), f[3] = 0;
            } else if (k % 2 == 1) {
                // Odd faces swap their first two vertices to keep the winding: faces 0, 1 and 2
                // are (0,1,2), (2,1,3) and (2,3,4). BATCH must stay even, or the parity of k would
                // no longer match the strip after a batch boundary.
                f[0] = at(1), f[1] = at(0), f[2] = at(2), f[3] = CODE_ODD;
            } else {
                f[0] = at(0), f[1] = at(1), f[2] = at(2), f[3] = CODE_EVEN;
            }
        }
        sgl().sgltri_triangles(context(), n, faces, vertices);
    }
    return 1;
}

int32_t VEXHAL_drawtrifan8(int32_t count, const void* vertices) {
    if (!begin() || count <= 0) return 0;
    StripMode strip;
    // Flat fans put count - 1 in the first face, 4 for five triangles. The limit of 30 keeps that
    // value at 29 or less, clear of the codes 30 and 31.
    const uint16_t first = POWERVR.flatfans != 0 && count <= 30 ? static_cast<uint16_t>(count - 1) : 0;
    uint16_t faces[BATCH][4];
    for (int32_t s = 0; s < count; s += BATCH) {
        const int32_t n = std::min(BATCH, count - s);
        for (int32_t k = 0; k < n; ++k) {
            faces[k][0] = 0;
            faces[k][1] = static_cast<uint16_t>(s + k + 1);
            faces[k][2] = static_cast<uint16_t>(s + k + 2);
            faces[k][3] = k == 0 ? first : CODE_EVEN;
        }
        sgl().sgltri_triangles(context(), n, faces, vertices);
    }
    return 1;
}
