// Clipped primitive drawing and the batches of unclipped triangles and quads.
#include "tolm/patch2/cmn/clipdraw.h"

#include "tolm/patch2/cmn/clip.h"
#include "tolm/pc/graph3d.h"
#include "tolm/pc/xform.h"

namespace {

GRAPH_CLIPSTATE& state() { return GRAPH_clipstate; }

using MeshFn = int32_t (*)(int32_t count, const void* base, const uint32_t* indices);

// Pending primitives in the shared batch index list; begun and finished within one call.
struct Batch {
    const void* base;
    int32_t per;  // indices per primitive
    // Null in a testing run, whose flush action leaves it uncalled.
    MeshFn draw;
    int32_t pending;
    // Index count, kept equal to pending * per: append raises both together and empty clears both.
    int32_t used;
};

// The indices themselves live in state().batch, not in the Batch, so two batches filled at the
// same time would overwrite each other.
Batch startbatch(const void* base, int32_t per, MeshFn draw) { return {base, per, draw, 0, 0}; }

void empty(Batch& b) {
    b.pending = 0;
    b.used = 0;
}

// An empty batch makes no draw call, so callers can flush unconditionally at the end of a list.
void flush(Batch& b) {
    if (b.pending == 0) return;
    b.draw(b.pending, b.base, state().batch);
    empty(b);
}

// True when the batch has no room for another primitive and must be flushed now.
bool append(Batch& b, const uint32_t* indices) {
    uint32_t* list = state().batch;
    for (int32_t i = 0; i < b.per; ++i) list[b.used + i] = indices[i];
    b.used += b.per;
    ++b.pending;
    return b.used > GRAPH_BATCHINDICES - b.per;
}

VEXHAL_VERTEXP vertexat(const void* base, uint32_t index) {
    return reinterpret_cast<VEXHAL_VERTEXP>(static_cast<const char*>(base) +
                                            static_cast<size_t>(index) * state().vertexsize);
}

// AND and masked OR of the outcodes of the listed vertices.
uint8_t andof(const uint8_t* codes, const uint32_t* indices, int32_t n) {
    uint8_t all = 0xFF;
    for (int32_t i = 0; i < n; ++i) all &= codes[indices[i]];
    return all;
}
uint8_t bitsof(const uint8_t* codes, const uint32_t* indices, int32_t n) {
    uint8_t any = 0;
    for (int32_t i = 0; i < n; ++i) any |= codes[indices[i]];
    return any & state().mask;
}

// Gathers the vertex pointers and outcodes of one primitive for the clipper.
struct Gathered {
    VEXHAL_VERTEXP vertices[4];
    uint8_t codes[4];
};
Gathered gather(const void* base, const uint32_t* indices, const uint8_t* codes, int32_t n) {
    Gathered g{};
    for (int32_t i = 0; i < n; ++i) {
        g.vertices[i] = vertexat(base, indices[i]);
        g.codes[i] = codes[indices[i]];
    }
    return g;
}

// What GRAPH_drawquadsclip and GRAPH_testquadsclip do at each decision.
struct QuadsRun;
// One table draws and the other only records, so quadsrun takes the same decisions for both and
// the test cannot drift from the drawing.
struct QuadsActions {
    void (*quad)(QuadsRun& run, const uint32_t* indices);
    void (*flush)(QuadsRun& run);
    void (*clip)(QuadsRun& run, const Gathered& g, uint32_t bits);
};
struct QuadsRun {
    const QuadsActions* actions;
    const void* base;
    Batch batch;
    // CLIPDRAW bits gathered by the testing actions; the drawing actions leave it 0.
    uint32_t result;
};

// Draws at once, past the batch, so a whole quad can reach the screen before triangle halves that
// were queued from earlier quads.
void drawquadat(QuadsRun& run, const uint32_t* q) {
    GRAPH_drawquad(vertexat(run.base, q[0]), vertexat(run.base, q[1]), vertexat(run.base, q[2]),
                   vertexat(run.base, q[3]));
}
void flushdrawn(QuadsRun& run) { flush(run.batch); }
void clipdrawn(QuadsRun&, const Gathered& g, uint32_t bits) { GRAPH_clippoly(g.vertices, g.codes, bits, 3); }
constexpr QuadsActions DRAWQUADS = {drawquadat, flushdrawn, clipdrawn};

void quadtested(QuadsRun& run, const uint32_t*) { run.result |= CLIPDRAW_DRAWN; }
// Mirrors flush: an empty batch would have drawn nothing, so it sets no bit. The batch must still
// be emptied, or append would run beyond the index list.
void flushtested(QuadsRun& run) {
    if (run.batch.pending == 0) return;
    run.result |= CLIPDRAW_DRAWN;
    empty(run.batch);
}
void cliptested(QuadsRun& run, const Gathered& g, uint32_t bits) {
    run.result |= static_cast<uint32_t>(GRAPH_cliptest(g.vertices, g.codes, bits, 3));
}
constexpr QuadsActions TESTQUADS = {quadtested, flushtested, cliptested};

// Splits a quad only when it meets the clip mask. Its halves then go separate ways: dropped,
// batched as triangles or clipped.
void quadsrun(QuadsRun& run, int32_t count, const uint32_t* quads, const uint8_t* codes) {
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t* q = &quads[4 * k];
        if (andof(codes, q, 4)) continue;
        if (!bitsof(codes, q, 4)) {
            run.actions->quad(run, q);
            continue;
        }
        // Both halves share the diagonal from corner 0 to corner 2 and keep the quad's winding.
        const uint32_t halves[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
        for (const uint32_t* tri : halves) {
            // A half can lie wholly outside although the quad does not: codes 1, 1, 1, 0 have an
            // AND of 0 over four corners, but the first half gives 1 and is dropped while the
            // second (1, 1, 0) goes on.
            if (andof(codes, tri, 3)) continue;
            const uint8_t bits = bitsof(codes, tri, 3);
            if (!bits) {
                if (append(run.batch, tri)) run.actions->flush(run);
                continue;
            }
            // Limits how far queued halves fall behind: five pending are drawn before the clipped
            // piece, four or fewer stay queued and come after it.
            if (run.batch.pending > CLIPDRAW_QUADTRIFLUSH) run.actions->flush(run);
            run.actions->clip(run, gather(run.base, tri, codes, 3), bits);
        }
    }
    run.actions->flush(run);
}

uint8_t orcodes(const uint8_t* codes, int32_t n) {
    uint8_t any = 0;
    for (int32_t i = 0; i < n; ++i) any |= codes[i];
    return any;
}
uint8_t andcodes(const uint8_t* codes, int32_t n) {
    uint8_t all = 0xFF;
    for (int32_t i = 0; i < n; ++i) all &= codes[i];
    return all;
}

// One half of a quad: dropped (answers -2, "nothing called"), drawn or clipped.
int32_t quadhalf(VEXHAL_VERTEXP* v, uint8_t* c, int32_t second) {
    const VEXHAL_VERTEXP a = v[0], b = v[1 + second], d = v[2 + second];
    const uint8_t tri[3] = {c[0], c[1 + second], c[2 + second]};
    if (andcodes(tri, 3)) return -2;
    const uint8_t bits = orcodes(tri, 3) & state().mask;
    if (!bits) return GRAPH_drawtri(a, b, d);
    // The clipper reads three consecutive entries, so c and d move down beside a. This must wait
    // until the first half is finished, since it overwrites b.
    if (second) {
        v[1] = v[2];
        v[2] = v[3];
        c[1] = c[2];
        c[2] = c[3];
    }
    return GRAPH_clippoly(v, c, bits, 3);
}

// The answer of the last drawing or clipping call.
int32_t quadclip(VEXHAL_VERTEXP* v, uint8_t* c) {
    if (!(orcodes(c, 4) & state().mask)) return GRAPH_drawquad(v[0], v[1], v[2], v[3]);
    int32_t result = 0;
    for (int32_t second = 0; second < 2; ++second) {
        const int32_t r = quadhalf(v, c, second);
        // A dropped second half leaves the first half's answer standing; if both are dropped the
        // answer is 0.
        if (r != -2) result = r;
    }
    return result;
}

// Primitives that need no clipping go in the batch; the others are clipped whole.
void batchclip(int32_t count, const void* base, const uint32_t* primitives, const uint8_t* codes, int32_t per,
               MeshFn draw) {
    Batch batch = startbatch(base, per, draw);
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t* p = &primitives[per * k];
        if (andof(codes, p, per)) continue;
        const uint8_t bits = bitsof(codes, p, per);
        if (!bits) {
            if (append(batch, p)) flush(batch);
            continue;
        }
        // Up to 200 primitives may stay queued across a clip and so be drawn after it; list order
        // is not kept strictly.
        if (batch.pending > CLIPDRAW_TRIFLUSH) flush(batch);
        const Gathered g = gather(base, p, codes, per);
        GRAPH_clippoly(g.vertices, g.codes, bits, per);
    }
    flush(batch);
}

}  // namespace

int32_t GRAPH_drawtriclip(const VEXHAL_VERTEXP* vertices, const uint8_t* codes) {
    const uint8_t bits = orcodes(codes, 3) & state().mask;
    if (bits) return GRAPH_clippoly(vertices, codes, bits, 3);
    return GRAPH_drawtri(vertices[0], vertices[1], vertices[2]);
}

void GRAPH_drawquadclip(VEXHAL_VERTEXP* vertices, uint8_t* codes) { quadclip(vertices, codes); }

int32_t GRAPH_drawtriclipcalc(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c) {
    const VEXHAL_VERTEXP v[3] = {a, b, c};
    uint8_t codes[3];
    for (int i = 0; i < 3; ++i) GRAPH_outcode(v[i], &codes[i]);
    // Tested before the clip mask is consulted, so a triangle outside an unmasked plane is dropped
    // too.
    if (andcodes(codes, 3)) return 0;
    return GRAPH_drawtriclip(v, codes);
}

int32_t GRAPH_drawquadclipcalc(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c, VEXHAL_VERTEXP d) {
    VEXHAL_VERTEXP v[4] = {a, b, c, d};
    uint8_t codes[4];
    for (int i = 0; i < 4; ++i) GRAPH_outcode(v[i], &codes[i]);
    if (andcodes(codes, 4)) return 0;
    // quadclip may shift entries, which touches just these local arrays.
    return quadclip(v, codes);
}

void GRAPH_drawtrisclip(int32_t count, const void* base, const uint32_t* triangles, const uint8_t* codes) {
    batchclip(count, base, triangles, codes, 3, GRAPH_drawtrimesh);
}

void GRAPH_drawquadsclip(int32_t count, const void* base, const uint32_t* quads, const uint8_t* codes) {
    // The batch takes 3 indices per primitive although the records hold 4, because what gets
    // queued is the halves of split quads.
    QuadsRun run = {&DRAWQUADS, base, startbatch(base, 3, GRAPH_drawtrimesh), 0};
    quadsrun(run, count, quads, codes);
}

uint32_t GRAPH_testquadsclip(int32_t count, const void* base, const uint32_t* quads, const uint8_t* codes) {
    // Draws nothing but still writes indices into the shared batch list.
    QuadsRun run = {&TESTQUADS, base, startbatch(base, 3, nullptr), 0};
    quadsrun(run, count, quads, codes);
    return run.result;
}

void GRAPH_drawquadsmeshclip(int32_t count, const void* base, const uint32_t* quads, const uint8_t* codes) {
    batchclip(count, base, quads, codes, 4, GRAPH_drawquadmesh);
}

// Goes triangle by triangle without a batch, so drawing follows list order, at the price of one
// call per triangle.
void GRAPH_drawtrilistclip(int32_t count, const void* base, const uint32_t* triangles, const uint8_t* codes) {
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t* t = &triangles[3 * k];
        if (andof(codes, t, 3)) continue;
        const Gathered g = gather(base, t, codes, 3);
        GRAPH_drawtriclip(g.vertices, g.codes);
    }
}

void GRAPH_drawquadlistclip(int32_t count, const void* base, const uint32_t* quads, const uint8_t* codes) {
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t* q = &quads[4 * k];
        if (andof(codes, q, 4)) continue;
        // Not const, as quadclip may rewrite it; working on copies keeps the caller's outcodes
        // intact for other quads that share a vertex.
        Gathered g = gather(base, q, codes, 4);
        quadclip(g.vertices, g.codes);
    }
}

// Reads count + 2 indices. Triangle 0 takes entries 0, 1, 2 and triangle 1 takes 3, 2, 1.
void GRAPH_drawtristripclip(int32_t count, const void* base, const uint32_t* indices, const uint8_t* codes) {
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t* i = &indices[k];
        const uint32_t t[3] = {(k & 1) ? i[2] : i[0], i[1], (k & 1) ? i[0] : i[2]};
        const Gathered g = gather(base, t, codes, 3);
        GRAPH_drawtriclip(g.vertices, g.codes);
    }
}

void GRAPH_drawlinesclip(int32_t count, const void* base, const uint32_t* pairs, const uint8_t* codes) {
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t ia = pairs[2 * k], ib = pairs[2 * k + 1];
        // Both ends share an outside bit, so no part of the line can be visible; other lines take
        // their codes along to the line clipper.
        if (codes[ia] & codes[ib]) continue;
        GRAPH_drawlineclip(vertexat(base, ia), vertexat(base, ib), codes[ia], codes[ib]);
    }
}
