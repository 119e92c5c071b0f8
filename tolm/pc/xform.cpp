/*
 * Runs batches of points through optional rotation, translation and projection, then optionally
 * makes clip codes or repeated copies of the results. GRAPH_transform settles the flags into one
 * of 32 table routines and a second pass, and keeps that choice while the flags match. Both passes
 * take strides, pointers and buffers from GRAPH_xform, and the second reads the vertices the first
 * wrote, so their order is fixed. Routines that rotate without a view copy pick x87, 3DNow! or SSE
 * arithmetic at each call; the others share one double-precision form.
 */
#include "tolm/pc/xform.h"

#include <array>
#include <cfenv>
#include <cstring>
#include <utility>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "tolm/pc/cpu.h"

namespace {

int32_t raw(float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

// Side bits by the raw patterns: exact for the non-negative bounds of a viewport, and any
// negative coordinate counts as below.
uint8_t sides(float x, float y) {
    const GRAPH_CLIPSTATE& c = GRAPH_clipstate;
    int32_t ix = raw(x), iy = raw(y);
    uint8_t code = 0;
    // Both bounds are inclusive: with left 0 and right 640, 640.0 is inside and 640.5 is right.
    // Even -0.0 counts as left, its pattern being the lowest integer.
    if (ix < c.rawleft)
        code = GRAPH_OUTLEFT;
    else if (ix > c.rawright)
        code = GRAPH_OUTRIGHT;
    if (iy < c.rawtop)
        code |= GRAPH_OUTTOP;
    else if (iy > c.rawbottom)
        code |= GRAPH_OUTBOTTOM;
    return code;
}

// The code of a projected vertex, from its first four floats.
inline uint8_t outcodeof(const void* vertex) {
    float f[4];  // x, y, z, 1/w
    std::memcpy(f, vertex, sizeof f);
    uint8_t c = sides(f[0], f[1]);
    const int32_t oow = raw(f[3]);
    // The sign bit alone decides behind. The xor, unlike an or, clears any bit of GRAPH_OUTBEHIND
    // that the side code had already set. At most one of the three depth cases applies; a near
    // distance of 1 gives nearlimit 1, so a point at 0.5 has 1/w 2 and is near.
    if (oow < 0)
        c ^= GRAPH_OUTBEHIND;
    else if (oow > raw(GRAPH_clipstate.nearlimit))
        c |= GRAPH_OUTNEAR;
    else if (f[2] >= GRAPH_clipstate.farbound)
        c |= GRAPH_OUTFAR;
    return c;
}

}  // namespace

void GRAPH_outcode(const VEXHAL_VERTEX* vertex, uint8_t* code) { *code = outcodeof(vertex); }

void GRAPH_outcodedepth(const VEXHAL_VERTEX* vertex, uint8_t* code) {
    if (vertex->z < 0.0f) {
        *code = GRAPH_OUTNEAR;
        // Near is answered alone: the side bits are left out, unlike in outcodeof.
        return;
    }
    uint8_t c = vertex->z >= 1.0f ? GRAPH_OUTFAR : 0;
    *code = c | sides(vertex->x, vertex->y);
}

void GRAPH_outcodenear(const VEXHAL_VERTEX* vertex, uint8_t* code) {
    *code = vertex->z < 0.0f ? GRAPH_OUTNEAR : 0;
}

void GRAPH_outcodexy(const float* point, uint8_t* code) { *code = sides(point[0], point[1]); }

// ---- The transform ------------------------------------------------------------------------

namespace {

struct Point {
    float x, y, z;
};

// Strides are in bytes, so a point may lie at any alignment; a copy is valid where a cast pointer
// might not be.
Point load(const char* p) {
    Point q;
    std::memcpy(&q, p, sizeof q);
    return q;
}

void store3(char* p, float a, float b, float c) {
    const float v[3] = {a, b, c};
    std::memcpy(p, v, sizeof v);
}

void store4(char* p, float a, float b, float c, float d) {
    const float v[4] = {a, b, c, d};
    std::memcpy(p, v, sizeof v);
}

// Runs body over a batch: source point and output slot k, or i = the k-th listed index.
template <bool Indexed, typename Body>
inline void walk(int32_t count, const void* source, void* destination, Body body) {
    const char* src = static_cast<const char*>(source);
    char* dst = static_cast<char*>(destination);
    const size_t ss = GRAPH_xform.sourcestride, ds = GRAPH_xform.vertexstride;
    if constexpr (Indexed) {
        // An index picks both the source point and the output slot, so results stay at their own
        // places. With strides 12 and 32, index 5 reads at byte 60 and writes at byte 160. An
        // index listed twice is transformed twice.
        const uint32_t* pos = GRAPH_xform.indexposition;
        for (int32_t k = 0; k < count; ++k, ++pos) body(src + *pos * ss, dst + *pos * ds, *pos);
        GRAPH_xform.indexposition = pos;
    } else {
        for (size_t k = 0; k < static_cast<size_t>(count); ++k) body(src + k * ss, dst + k * ds, k);
    }
}

// Bits of the routine index (flags & 31).
constexpr bool indexed(uint32_t ops) { return ops & GRAPH_XFINDEXED; }
constexpr bool rotates(uint32_t ops) { return ops & GRAPH_XFROTATE; }
constexpr bool translates(uint32_t ops) { return ops & GRAPH_XFTRANSLATE; }
constexpr bool projects(uint32_t ops) { return ops & GRAPH_XFPROJECT; }
constexpr bool keepsview(uint32_t ops) { return (ops & GRAPH_XFVIEW) && projects(ops); }

uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The plain routines: double intermediates, single results; +0.0 depth projects as 1/10000.
template <uint32_t Ops>
void plainroutine(int32_t count, const void* source, void* destination) {
    double m[9] = {}, t[3] = {};
    if constexpr (rotates(Ops))
        for (int i = 0; i < 9; ++i) m[i] = GRAPH_xform.matrix[i];
    if constexpr (translates(Ops))
        for (int i = 0; i < 3; ++i) t[i] = GRAPH_xform.translation[i];
    const GRAPH_PROJECTION& pr = GRAPH_projection;
    const double sx = pr.sx, sy = pr.sy, cx = pr.cx, cy = pr.cy, zn = pr.znear, dz = pr.depthscale;
    float* view = GRAPH_xform.viewbuffer;
    walk<indexed(Ops)>(count, source, destination, [&](const char* s, char* d, size_t e) {
        const Point p = load(s);
        double X = p.x, Y = p.y, Z = p.z;
        if constexpr (rotates(Ops)) {
            X = (p.x * m[0] + p.y * m[3]) + p.z * m[6];
            Y = (p.x * m[1] + p.y * m[4]) + p.z * m[7];
            Z = (p.x * m[2] + p.y * m[5]) + p.z * m[8];
        }
        if constexpr (translates(Ops)) X += t[0], Y += t[1], Z += t[2];
        if constexpr (!projects(Ops)) {
            store3(d, static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Z));
        } else {
            // View-space copies are packed triples at the vertex's own slot, whatever the vertex
            // stride.
            if constexpr (keepsview(Ops))
                store3(reinterpret_cast<char*>(view + 3 * e), static_cast<float>(X), static_cast<float>(Y),
                       static_cast<float>(Z));
            // Tested after rounding to single, so a tiny positive Z that rounds to 0 also takes
            // 10000. A depth of -0.0 has its sign bit set and divides to minus infinity.
            const double r = bits(static_cast<float>(Z)) == 0 ? 10000.0 : 1.0 / Z;
            // Depth is linear in Z, 0 at the near distance and 1 at the far one: with 1 and 101, a
            // Z of 51 gives 50 * 0.01 = 0.5.
            store4(d, static_cast<float>(cx + sx * X * r), static_cast<float>(cy - sy * Y * r),
                   static_cast<float>((Z - zn) * dz), static_cast<float>(r));
        }
    });
}

// Holds the floating-point environment over a batch: every exception masked (so nothing
// traps) and, when the kernel wants it, denormals flushed to zero; the caller's control
// and status come back afterwards, so no flag raised by a batch survives it.
class HeldFloats {
  public:
    explicit HeldFloats(bool flushtozero) {
#if defined(__SSE__)
        csr = _mm_getcsr();
        _mm_setcsr(csr | _MM_MASK_MASK | (flushtozero ? _MM_FLUSH_ZERO_ON : 0));
#else
        (void)flushtozero;
        std::feholdexcept(&env);
#endif
    }
    ~HeldFloats() {
#if defined(__SSE__)
        _mm_setcsr(csr);
#else
        std::fesetenv(&env);
#endif
    }
    HeldFloats(const HeldFloats&) = delete;
    HeldFloats& operator=(const HeldFloats&) = delete;

  private:
#if defined(__SSE__)
    unsigned int csr;
#else
    std::fenv_t env;
#endif
};

// The single-precision form: sums in matrix order, a true division.
template <uint32_t Ops>
void x87routine(int32_t count, const void* source, void* destination) {
    // Read without a null check: the table gives this form only to operations that rotate, and
    // choose drops the rotate bit when there is no matrix.
    const float* m = GRAPH_xform.matrix;
    const float zero[3] = {};
    const float* t = translates(Ops) ? GRAPH_xform.translation : zero;
    const GRAPH_PROJECTION& pr = GRAPH_projection;
    const float sx = pr.sx, sy = pr.sy, cx = pr.cx, cy = pr.cy, zn = pr.znear, dz = pr.depthscale;
    HeldFloats held(false);
    walk<indexed(Ops)>(count, source, destination, [&](const char* s, char* d, size_t) {
        const Point p = load(s);
        const float X = ((p.x * m[0] + p.y * m[3]) + p.z * m[6]) + t[0];
        const float Y = ((p.x * m[1] + p.y * m[4]) + p.z * m[7]) + t[1];
        const float Z = ((p.x * m[2] + p.y * m[5]) + p.z * m[8]) + t[2];
        if constexpr (!projects(Ops)) {
            store3(d, X, Y, Z);
        } else {
            // A zero Z gives an infinity here, not the 10000 of the plain routines; the masked
            // exceptions let the batch go on.
            const float r = 1.0f / Z;
            store4(d, cx + sx * X * r, cy - sy * Y * r, (Z - zn) * dz, r);
        }
    });
}

// The private copies of the 3DNow! and SSE forms, refreshed when a setter marked them.
struct alignas(16) KernelCopies {
    float row[3][4];  // matrix rows, lane 3 zero
    float t[4];
    float scale[4];   // sx, -sy, sx, -sy
    float centre[4];  // cx, cy, cx, cy
    float zero[4];    // the translation when there is none
    float znear, depthscale;
};
// Static, so it starts as zeros; the zero member is never written and must stay so, as it stands
// in for a missing translation.
KernelCopies kc;

void refreshcopies() {
    GRAPH_XFORM& x = GRAPH_xform;
    // A null pointer leaves its mark set, so the copy is made once a matrix is there. Values
    // changed in place behind an unchanged pointer reach these copies only if the mark is set
    // again, while the plain and x87 routines read the caller's array each time.
    if (x.matrixchanged && x.matrix) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) kc.row[r][c] = x.matrix[3 * r + c];
            kc.row[r][3] = 0.0f;
        }
        x.matrixchanged = 0;
    }
    if (x.translationchanged && x.translation) {
        for (int c = 0; c < 3; ++c) kc.t[c] = x.translation[c];
        kc.t[3] = 0.0f;
        x.translationchanged = 0;
    }
    GRAPH_PROJECTION& pr = GRAPH_projection;
    if (pr.changed) {
        kc.scale[0] = kc.scale[2] = pr.sx;
        kc.scale[1] = kc.scale[3] = -pr.sy;
        kc.centre[0] = kc.centre[2] = pr.cx;
        kc.centre[1] = kc.centre[3] = pr.cy;
        kc.znear = pr.znear;
        kc.depthscale = pr.depthscale;
        pr.changed = 0;
    }
}

// The 3DNow! form's arithmetic (pairwise sums, y through -sy) on scalar single precision:
// the instructions themselves are gone from 64-bit processors. Its twice-refined reciprocal
// is full single precision, which a true division gives.
template <uint32_t Ops>
void k3droutine(int32_t count, const void* source, void* destination) {
    refreshcopies();
    HeldFloats held(true);  // 3DNow! neither traps nor keeps denormals
    const float(&m)[3][4] = kc.row;
    const float* t = translates(Ops) ? kc.t : kc.zero;
    walk<indexed(Ops)>(count, source, destination, [&](const char* s, char* d, size_t) {
        const Point p = load(s);
        // x and z are added before y. Float addition depends on order, so the last bit can differ
        // from the x87 form.
        const float X = ((p.x * m[0][0] + p.z * m[2][0]) + p.y * m[1][0]) + t[0];
        const float Y = ((p.x * m[0][1] + p.z * m[2][1]) + p.y * m[1][1]) + t[1];
        const float Z = ((p.x * m[0][2] + p.z * m[2][2]) + p.y * m[1][2]) + t[2];
        if constexpr (!projects(Ops)) {
            store3(d, X, Y, Z);
        } else {
            const float r = 1.0f / Z;
            store4(d, kc.centre[0] + kc.scale[0] * X * r, kc.centre[1] + kc.scale[1] * Y * r,
                   (Z - kc.znear) * kc.depthscale, r);
        }
    });
}

#if defined(__SSE__)
// Four lanes: ((x.row0 + t) + (y.row1 + z.row2)); 1/Z from the reciprocal estimate and one
// Newton-Raphson step.
template <uint32_t Ops>
void sseroutine(int32_t count, const void* source, void* destination) {
    refreshcopies();
    HeldFloats held(true);
    // These loads fault on addresses that are not multiples of 16. The struct's alignment and the
    // four-float members ahead of znear keep them valid; a new member must not break that.
    const __m128 row0 = _mm_load_ps(kc.row[0]), row1 = _mm_load_ps(kc.row[1]), row2 = _mm_load_ps(kc.row[2]);
    const __m128 t = _mm_load_ps(translates(Ops) ? kc.t : kc.zero);
    const __m128 scale = _mm_load_ps(kc.scale), centre = _mm_load_ps(kc.centre);
    const __m128 zn = _mm_set_ss(kc.znear), dz = _mm_set_ss(kc.depthscale);
    const size_t ss = GRAPH_xform.sourcestride;
    walk<indexed(Ops)>(count, source, destination, [&](const char* s, char* d, size_t) {
        _mm_prefetch(d, _MM_HINT_T0);
        // Only a hint, so running past the last point does no harm; with an index list the next
        // point may lie elsewhere.
        _mm_prefetch(s + ss, _MM_HINT_T0);
        const Point p = load(s);
        const __m128 v =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(p.x), row0), t),
                       _mm_add_ps(_mm_mul_ps(_mm_set1_ps(p.y), row1), _mm_mul_ps(_mm_set1_ps(p.z), row2)));
        alignas(16) float out[4];
        if constexpr (!projects(Ops)) {
            _mm_store_ps(out, v);
            // Goes through an aligned temporary because the destination may not be aligned, and
            // copies 12 bytes so that a fourth float in the slot is left untouched.
            std::memcpy(d, out, 3 * sizeof(float));
        } else {
            const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
            const __m128 r0 = _mm_rcp_ps(z);
            // r = 2 * r0 - z * r0 * r0. For z 4 and an estimate of 0.2499 this is 0.4998 -
            // 0.24980004 = 0.24999996, so the error falls from 0.0001 to 0.00000004. A zero z
            // gives NaN, since the step multiplies 0 by infinity.
            const __m128 r = _mm_sub_ps(_mm_add_ps(r0, r0), _mm_mul_ps(_mm_mul_ps(z, r0), r0));
            const __m128 xy = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(v, scale), r), centre);
            const __m128 depth = _mm_mul_ss(_mm_sub_ss(z, zn), dz);
            // The unpack puts depth and r side by side, and the move sets them above x and y,
            // giving x, y, depth, 1/w as outcodeof expects.
            _mm_store_ps(out, _mm_movelh_ps(xy, _mm_unpacklo_ps(depth, r)));
            std::memcpy(d, out, sizeof out);
        }
    });
}
#endif

// The processor-specific entry points choose their form on every call.
template <uint32_t Ops>
void specificroutine(int32_t count, const void* source, void* destination) {
    switch (GRAPH_xformform()) {
    case GRAPH_XFORMFORM::k3d: k3droutine<Ops>(count, source, destination); return;
#if defined(__SSE__)
    case GRAPH_XFORMFORM::sse: sseroutine<Ops>(count, source, destination); return;
#endif
    default: x87routine<Ops>(count, source, destination); return;
    }
}

template <uint32_t Index>
constexpr GRAPH_XFORMROUTINE tableentry() {
    // 16..23 repeat 0..7: the view copy needs projection.
    constexpr uint32_t ops = Index >= 16 && Index < 24 ? Index - 16 : Index;
    // With no operation there is no routine and the destination is not written; a second pass can
    // still work on vertices already there.
    if constexpr ((ops & ~GRAPH_XFINDEXED) == 0)
        return nullptr;
    else if constexpr (rotates(ops) && !keepsview(ops))
        return specificroutine<ops>;
    else
        return plainroutine<ops>;
}

template <size_t... I>
constexpr std::array<GRAPH_XFORMROUTINE, sizeof...(I)> maketable(std::index_sequence<I...>) {
    return {tableentry<I>()...};
}
constexpr auto routines = maketable(std::make_index_sequence<32>());

uint8_t* destvertex(void* destination, size_t slot) {
    return static_cast<uint8_t*>(destination) + slot * GRAPH_xform.vertexstride;
}

template <bool Indexed>
void codesroutine(int32_t count, const void*, void* destination) {
    uint8_t* codes = GRAPH_xform.outcodes;
    for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
        // Starts from indexlist itself, since the first pass has moved indexposition past the
        // indices it used.
        const size_t i = Indexed ? GRAPH_xform.indexlist[k] : k;
        codes[i] = outcodeof(destvertex(destination, i));
    }
}

// Each output vertex's position (its first 16 bytes) copied counts[k] times into consecutive
// slots, with its code beside every copy when codes are asked for.
template <bool Codes>
void replicateroutine(int32_t count, const void*, void* destination) {
    const GRAPH_XFORM& x = GRAPH_xform;
    uint8_t* slot = static_cast<uint8_t*>(x.replicatebuffer);
    uint8_t* repcode = x.replicateoutcodes;
    for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
        const uint8_t* vertex = destvertex(destination, k);
        uint8_t code = 0;
        if constexpr (Codes) x.outcodes[k] = code = outcodeof(vertex);
        // A count of 0 skips the vertex: counts 2, 0, 1 fill three slots with vertices 0, 0, 2.
        // Bytes of a slot beyond the first 16 keep what they held.
        for (uint32_t n = x.replicatecounts[k]; n > 0; --n, slot += x.vertexstride) {
            MEM_copy(slot, vertex, 4 * sizeof(float));
            if constexpr (Codes) *repcode++ = code;
        }
    }
}

// Indexed by 1 for an index list, 2 for codes and 4 for replication. Entries 5 and 7 stay null
// because choose removes replication from indexed batches.
constexpr GRAPH_XFORMROUTINE outcoderoutines[8] = {
    nullptr,
    nullptr,
    codesroutine<false>,
    codesroutine<true>,
    replicateroutine<false>,
    nullptr,
    replicateroutine<true>,
    nullptr,
};

void choose(uint32_t flags) {
    GRAPH_XFORM& x = GRAPH_xform;
    if (!x.translation) flags &= ~GRAPH_XFTRANSLATE;
    if (!x.matrix) flags &= ~GRAPH_XFROTATE;
    if (!x.outcodes) flags &= ~GRAPH_XFOUTCODES;
    // A view copy with nowhere to go would write through null.
    if (!x.viewbuffer) flags &= ~GRAPH_XFVIEW;
    if (x.sourcestride == 0) x.sourcestride = 12;
    if (x.vertexstride == 0) x.vertexstride = 32;
    // Comes after the outcode bit is settled, as replicateoutcodes is needed only while codes are
    // still wanted, and before the indexed bit can be dropped, so an indexed request loses
    // replication even when it has no list.
    if (!x.replicatecounts || !x.replicatebuffer || ((flags & GRAPH_XFOUTCODES) && !x.replicateoutcodes) ||
        (flags & GRAPH_XFINDEXED))
        flags &= ~GRAPH_XFREPLICATE;
    if (!x.indexlist) flags &= ~GRAPH_XFINDEXED;
    x.forcex87 = flags & GRAPH_XFX87;
    // The reduced flags are stored. A request for rotation and translation with no translation set
    // is kept as rotation alone, so the same request differs next time and is settled again.
    x.cachedflags = flags;
    x.routine = routines[flags & 31];
    // Only the outcode, replicate and indexed bits pick the routine.
    const uint32_t out = ((flags >> 15) & 6) | (flags & GRAPH_XFINDEXED);
    x.outcoderoutine = (flags & (GRAPH_XFOUTCODES | GRAPH_XFREPLICATE)) ? outcoderoutines[out] : nullptr;
}

}  // namespace

GRAPH_XFORMFORM GRAPH_xformform() {
    // The forced form outranks the processor's abilities, and 3DNow! is preferred where SSE is
    // present as well.
    if (GRAPH_xform.forcex87) return GRAPH_XFORMFORM::x87;
    if (CPU_info.k3d) return GRAPH_XFORMFORM::k3d;
#if defined(__SSE__)
    if (CPU_info.sse) return GRAPH_XFORMFORM::sse;
#endif
    return GRAPH_XFORMFORM::x87;
}

uint32_t GRAPH_transform(uint32_t flags, int32_t count, const void* source, void* destination) {
    GRAPH_XFORM& x = GRAPH_xform;
    // Widening keeps the flags non-negative, so a negative cachedflags matches no request and
    // forces a new choice. This runs before the argument check, so even an empty batch settles its
    // flags.
    if (static_cast<int64_t>(flags) != x.cachedflags) choose(flags);
    if (count < 1 || !source || !destination) return 0;
    x.indexposition = x.indexlist;
    if (x.routine) x.routine(count, source, destination);
    if (x.outcoderoutine) x.outcoderoutine(count, source, destination);
    // Answers the settled flags, from which a caller can tell which requested operations were
    // dropped.
    return static_cast<uint32_t>(x.cachedflags);
}
