/*
 * Breaks runs of host vertices into calls on one primitive at a time. The indexed templates find a
 * vertex through HAL_indexed, convert it with P::convert and pass the result to the policy's
 * drawing functions; strips and fans keep converted vertices in small slot arrays so neighbouring
 * primitives can share them. The packed forms and the sprites bypass the policy and hand host
 * vertices to the module's VEXHAL_draw entries. HAL_DEFINEWALKS expands to the exported entries
 * around these walks, so a module uses it at namespace scope in one source file, with its policy
 * already defined.
 */
#pragma once
// The host's strips, fans and meshes walked into single primitives, shared by the Glide
// modules. A module gives a policy: its Vertex type, convert (from a host vertex) and
// triangle, quad, line and point over converted vertices. Indexed vertices are
// HAL.vertexstride apart; each is converted once.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "modules/common/module/hal.h"
#include "tolm/pc/vexhalexports.h"

// The result is a byte address, not an element pointer: with a stride of 32, index 5 lies 160
// bytes past base. The index is widened to size_t before it is multiplied, so on a 64-bit build
// the product does not wrap at 32 bits.
inline const void* HAL_indexed(const void* base, const uint32_t* indices, int32_t k) {
    return static_cast<const uint8_t*>(base) + static_cast<size_t>(indices[k]) * HAL.vertexstride;
}

// The count is in triangles, so 3 * count indices are read; triangle 2 takes indices 6, 7 and 8. A
// vertex named by several triangles is converted again for each of them. C++ leaves the order of
// the three conversions open, so P::convert must not depend on which corner comes first.
template <typename P>
void HAL_trimesh(int32_t count, const void* base, const uint32_t* indices) {
    for (int32_t k = 0; k < count; ++k)
        P::triangle(P::convert(HAL_indexed(base, indices, 3 * k)),
                    P::convert(HAL_indexed(base, indices, 3 * k + 1)),
                    P::convert(HAL_indexed(base, indices, 3 * k + 2)));
}

// Four indices make a quad: quad 1 takes indices 4 to 7. The corners go to P::quad in index order,
// so they must run around the outline for a policy that splits the quad along a diagonal.
template <typename P>
void HAL_quadmesh(int32_t count, const void* base, const uint32_t* indices) {
    for (int32_t k = 0; k < count; ++k)
        P::quad(P::convert(HAL_indexed(base, indices, 4 * k)),
                P::convert(HAL_indexed(base, indices, 4 * k + 1)),
                P::convert(HAL_indexed(base, indices, 4 * k + 2)),
                P::convert(HAL_indexed(base, indices, 4 * k + 3)));
}

// The last two vertices stay in rotating slots; odd triangles swap their last two.
template <typename P>
void HAL_tristrip(int32_t count, const void* base, const uint32_t* indices) {
    // Must come before the slots are filled, since that already reads two indices, which an empty
    // strip need not have.
    if (count <= 0) return;
    // Slot 2 starts value-initialised and is overwritten in the first pass before it is drawn.
    typename P::Vertex slot[3] = {P::convert(HAL_indexed(base, indices, 0)),
                                  P::convert(HAL_indexed(base, indices, 1))};
    // Here count is in triangles, so count + 2 indices are read.
    for (int32_t k = 0; k < count; ++k) {
        // Vertex v lives in slot v % 3. The new vertex replaces the one that only the previous
        // triangle still needed: k = 1 puts vertex 3 in slot 0, over vertex 0.
        slot[(k + 2) % 3] = P::convert(HAL_indexed(base, indices, k + 2));
        // From here a, b and c are vertices k, k + 1 and k + 2 whichever slots hold them. For k =
        // 1 they are vertices 1, 2 and 3, drawn as 1, 3, 2 so that the winding matches triangle 0.
        const auto& a = slot[k % 3];
        const auto& b = slot[(k + 1) % 3];
        const auto& c = slot[(k + 2) % 3];
        (k & 1) == 0 ? P::triangle(a, b, c) : P::triangle(a, c, b);
    }
}

// The count is in triangles and count + 2 indices are read, the first being the corner that all of
// them share.
template <typename P>
void HAL_trifan(int32_t count, const void* base, const uint32_t* indices) {
    if (count <= 0) return;
    // Kept outside the rotating slots because no later vertex may replace it.
    const typename P::Vertex centre = P::convert(HAL_indexed(base, indices, 0));
    typename P::Vertex slot[2] = {P::convert(HAL_indexed(base, indices, 1))};
    for (int32_t k = 0; k < count; ++k) {
        // The new rim vertex overwrites the older of the two. k = 0 draws the centre with vertices
        // 1 and 2; k = 1 puts vertex 3 in slot 0 and draws the centre with 2 and 3. The rim always
        // advances the same way, so no swap is needed as in a strip.
        slot[(k + 1) % 2] = P::convert(HAL_indexed(base, indices, k + 2));
        P::triangle(centre, slot[k % 2], slot[(k + 1) % 2]);
    }
}

template <typename P>
void HAL_linemesh(int32_t count, const void* base, const uint32_t* indices) {
    for (int32_t k = 0; k < count; ++k)
        P::line(P::convert(HAL_indexed(base, indices, 2 * k)),
                P::convert(HAL_indexed(base, indices, 2 * k + 1)));
}

// The count is in segments, so count + 1 indices are read.
template <typename P>
void HAL_linestrip(int32_t count, const void* base, const uint32_t* indices) {
    // Keeps an empty strip from reading its first index.
    if (count <= 0) return;
    typename P::Vertex slot[2] = {P::convert(HAL_indexed(base, indices, 0))};
    for (int32_t k = 0; k < count; ++k) {
        // Vertex k + 1 takes the slot of the segment start already drawn: k = 1 puts vertex 2 in
        // slot 0 and draws from vertex 1 in slot 1.
        slot[(k + 1) % 2] = P::convert(HAL_indexed(base, indices, k + 1));
        P::line(slot[k % 2], slot[(k + 1) % 2]);
    }
}

// One index per point, with a count of zero or less drawing nothing.
template <typename P>
void HAL_pointmesh(int32_t count, const void* base, const uint32_t* indices) {
    for (int32_t k = 0; k < count; ++k) P::point(P::convert(HAL_indexed(base, indices, k)));
}

// The forms over consecutive 32-byte vertices, whatever the stride in force, go through
// the module's own single-primitive entries.
inline const VEXHAL_VERTEX* HAL_packed(const void* vertices, int32_t k) {
    // Steps by the size of VEXHAL_VERTEX and ignores HAL.vertexstride, so vertices in a wider
    // layout must not be passed here.
    return static_cast<const VEXHAL_VERTEX*>(vertices) + k;
}

// Reads count + 2 vertices. No vertex is kept between triangles, so an inner one is passed to
// VEXHAL_drawtri up to three times; in return no guard for an empty strip is needed, as nothing is
// read outside the loop.
inline void HAL_tristrip8(int32_t count, const void* vertices) {
    for (int32_t k = 0; k < count; ++k) {
        // Triangle 1 goes out as vertices 1, 3, 2, the same winding rule as in HAL_tristrip.
        if ((k & 1) == 0)
            VEXHAL_drawtri(HAL_packed(vertices, k), HAL_packed(vertices, k + 1), HAL_packed(vertices, k + 2));
        else
            VEXHAL_drawtri(HAL_packed(vertices, k), HAL_packed(vertices, k + 2), HAL_packed(vertices, k + 1));
    }
}

// Vertex 0 is the shared corner and is passed again with each triangle; count triangles take count
// + 2 vertices.
inline void HAL_trifan8(int32_t count, const void* vertices) {
    for (int32_t k = 0; k < count; ++k)
        VEXHAL_drawtri(HAL_packed(vertices, 0), HAL_packed(vertices, k + 1), HAL_packed(vertices, k + 2));
}

// Draws count segments from count + 1 vertices.
inline void HAL_linestrip8(int32_t count, const void* vertices) {
    for (int32_t k = 0; k < count; ++k) VEXHAL_drawline(HAL_packed(vertices, k), HAL_packed(vertices, k + 1));
}

// Unlike the line and triangle strips, this reads exactly count vertices.
inline void HAL_pointstrip(int32_t count, const void* vertices) {
    for (int32_t k = 0; k < count; ++k) VEXHAL_drawpoint(HAL_packed(vertices, k));
}

// A sprite is the quad of its two corners. In the two-layer vertex layout the corners carry a
// second texture pair, which the made corners take the same way as the first.
inline void HAL_sprite(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b) {
    const bool twolayers = VEXHAL_getstate(STATE_VERTEXLAYOUT) == 1;
    // Bounds the copies below. Reading a VEXHAL_VERTEX2 from a one-layer vertex would run past the
    // host's data; with the smaller size the second texture pair stays zero from the initialisers.
    const size_t size = twolayers ? sizeof(VEXHAL_VERTEX2) : sizeof(VEXHAL_VERTEX);
    VEXHAL_VERTEX2 topright{}, bottomleft{}, from{};
    // Both made corners begin as copies of b, so whatever is not replaced below, such as depth and
    // colour, comes from b.
    std::memcpy(&topright, b, size);
    std::memcpy(&bottomleft, b, size);
    // The parameter a is typed as a one-layer vertex, so its second texture pair is reached
    // through this copy.
    std::memcpy(&from, a, size);
    // With a at (10, 20) and b at (50, 60) the made corners are (50, 20) and (10, 60); the texture
    // coordinates are crossed in the same way.
    topright.v0.y = a->y;
    topright.v0.v = a->v;
    topright.v1 = from.v1;
    bottomleft.v0.x = a->x;
    bottomleft.v0.u = a->u;
    bottomleft.u1 = from.u1;
    // The corners go around the outline, so a and b end up opposite each other. The made corners
    // are locals, so VEXHAL_drawquad must be done with them when it returns.
    VEXHAL_drawquad(a, &topright.v0, b, &bottomleft.v0);
}

// Two indices per sprite, opposite corners: sprite 1 takes indices 2 and 3. The stride in force
// must match the vertex layout that HAL_sprite reads from the state.
inline void HAL_spritemesh(int32_t count, const void* base, const uint32_t* indices) {
    for (int32_t k = 0; k < count; ++k)
        HAL_sprite(static_cast<VEXHAL_VERTEXP>(HAL_indexed(base, indices, 2 * k)),
                   static_cast<VEXHAL_VERTEXP>(HAL_indexed(base, indices, 2 * k + 1)));
}

// The render interface's strip, fan, mesh and sprite entries of a module, over its
// policy P and its own single-primitive entries.
#define HAL_DEFINEWALKS(P)                                                                    \
    int32_t VEXHAL_drawtrimesh(int32_t count, const void* base, const uint32_t* indices) {    \
        HAL_trimesh<P>(count, base, indices);                                                 \
        return 1;                                                                             \
    }                                                                                         \
    int32_t VEXHAL_drawquadmesh(int32_t count, const void* base, const uint32_t* indices) {   \
        HAL_quadmesh<P>(count, base, indices);                                                \
        return 1;                                                                             \
    }                                                                                         \
    int32_t VEXHAL_drawtristrip(int32_t count, const void* base, const uint32_t* indices) {   \
        HAL_tristrip<P>(count, base, indices);                                                \
        return 1;                                                                             \
    }                                                                                         \
    int32_t VEXHAL_drawtrifan(int32_t count, const void* base, const uint32_t* indices) {     \
        HAL_trifan<P>(count, base, indices);                                                  \
        return 1;                                                                             \
    }                                                                                         \
    int32_t VEXHAL_drawlinemesh(int32_t count, const void* base, const uint32_t* indices) {   \
        HAL_linemesh<P>(count, base, indices);                                                \
        return 1;                                                                             \
    }                                                                                         \
    int32_t VEXHAL_drawlinestrip(int32_t count, const void* base, const uint32_t* indices) {  \
        HAL_linestrip<P>(count, base, indices);                                               \
        return 1;                                                                             \
    }                                                                                         \
    int32_t VEXHAL_drawpointmesh(int32_t count, const void* base, const uint32_t* indices) {  \
        HAL_pointmesh<P>(count, base, indices);                                               \
        return 1;                                                                             \
    }                                                                                         \
    int32_t VEXHAL_drawtristrip8(int32_t count, const void* vertices) {                       \
        HAL_tristrip8(count, vertices);                                                       \
        return 1;                                                                             \
    }                                                                                         \
    int32_t VEXHAL_drawtrifan8(int32_t count, const void* vertices) {                         \
        HAL_trifan8(count, vertices);                                                         \
        return 1;                                                                             \
    }                                                                                         \
    int32_t VEXHAL_drawlinestrip8(int32_t count, const void* vertices) {                      \
        HAL_linestrip8(count, vertices);                                                      \
        return 1;                                                                             \
    }                                                                                         \
    int32_t VEXHAL_drawpointstrip(int32_t count, const void* vertices) {                      \
        HAL_pointstrip(count, vertices);                                                      \
        return 1;                                                                             \
    }                                                                                         \
    int32_t VEXHAL_drawsprite(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b) {                           \
        HAL_sprite(a, b);                                                                     \
        return 1;                                                                             \
    }                                                                                         \
    int32_t VEXHAL_drawspritemesh(int32_t count, const void* base, const uint32_t* indices) { \
        HAL_spritemesh(count, base, indices);                                                 \
        return 1;                                                                             \
    }
