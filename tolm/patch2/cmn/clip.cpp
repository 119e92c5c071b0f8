// Polygon clippers (one per clip mode), the line clipper and the checking clipper.
#include "tolm/patch2/cmn/clip.h"

#include <cmath>
#include <cstring>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/print.h"
#include "tolm/pc/graph3d.h"
#include "tolm/pc/xform.h"

namespace {

enum Stage { STAGE_NEAR, STAGE_FAR, STAGE_BOTTOM, STAGE_TOP, STAGE_LEFT, STAGE_RIGHT };

constexpr uint8_t STAGEBIT[] = {GRAPH_OUTNEAR, GRAPH_OUTFAR,  GRAPH_OUTBOTTOM,
                                GRAPH_OUTTOP,  GRAPH_OUTLEFT, GRAPH_OUTRIGHT};
constexpr uint8_t SIDES = GRAPH_OUTLEFT | GRAPH_OUTRIGHT;

// A convex polygon gains at most one vertex a stage; a twisted quad or outcodes that do not
// match the geometry can gain more, so appends are bounded by the lists and the buffer
// and a polygon that would overflow them is dropped.
constexpr int32_t MAXINPUT = 4;
constexpr int32_t FANSIZE = 3 * GRAPH_CLIPLIST;

using ColourFn = uint32_t (*)(uint32_t start, uint32_t end, float t);

GRAPH_CLIPSTATE& state() { return GRAPH_clipstate; }

// Float to integer toward zero; values no clip of sane input produces come out as 0.
int32_t truncate(float f) { return (f > -2147483648.0f && f < 2147483648.0f) ? static_cast<int32_t>(f) : 0; }
int32_t floorint(float f) { return truncate(std::floor(f)); }

int32_t byteof(uint32_t c, int shift) { return static_cast<int32_t>((c >> shift) & 0xFF); }
uint32_t pack(int32_t a, int32_t r, int32_t g, int32_t b) {
    return (static_cast<uint32_t>(a) & 0xFF) << 24 | (static_cast<uint32_t>(r) & 0xFF) << 16 |
           (static_cast<uint32_t>(g) & 0xFF) << 8 | (static_cast<uint32_t>(b) & 0xFF);
}
// c(start) - trunc((c(start) - c(end)) * t)
int32_t blend(uint32_t start, uint32_t end, int shift, float t) {
    int32_t s = byteof(start, shift);
    return s - truncate(static_cast<float>(s - byteof(end, shift)) * t);
}
int32_t blendalpha(uint32_t start, uint32_t end, float t) {
    float s = static_cast<float>(byteof(start, 24));
    return floorint(s - (s - static_cast<float>(byteof(end, 24))) * t);
}

uint32_t colourflat(uint32_t start, uint32_t, float) { return start; }
uint32_t colourintensity(uint32_t start, uint32_t end, float t) {
    int32_t i = blend(start, end, 0, t);
    return pack(0xFF, i, i, i);
}
uint32_t colourargb(uint32_t start, uint32_t end, float t) {
    return pack(blend(start, end, 24, t), blend(start, end, 16, t), blend(start, end, 8, t),
                blend(start, end, 0, t));
}
uint32_t colouralpha(uint32_t start, uint32_t end, float t) {
    return (start & 0x00FFFFFF) | (static_cast<uint32_t>(blendalpha(start, end, t)) & 0xFF) << 24;
}
uint32_t colouralphaintensity(uint32_t start, uint32_t end, float t) {
    int32_t i = blend(start, end, 0, t);
    return pack(blendalpha(start, end, t), i, i, i);
}

VEXHAL_VERTEX& core(VEXHAL_VERTEX& v) { return v; }
VEXHAL_VERTEX& core(VEXHAL_VERTEX2& v) { return v.v0; }
const VEXHAL_VERTEX& core(const VEXHAL_VERTEX& v) { return v; }
const VEXHAL_VERTEX& core(const VEXHAL_VERTEX2& v) { return v.v0; }

template <typename V>
constexpr bool TWOTEX = sizeof(V) == sizeof(VEXHAL_VERTEX2);

// Texture coordinates travel premultiplied by 1/w between the stages.
template <typename V>
void scaletexture(V& v, float by) {
    VEXHAL_VERTEX& c = core(v);
    c.u *= by;
    c.v *= by;
    if constexpr (TWOTEX<V>) {
        v.u1 *= by;
        v.v1 *= by;
    }
}

float lerp(float start, float end, float t) { return start - (start - end) * t; }

uint8_t leftright(float x) {
    const GRAPH_CLIPSTATE& s = state();
    return x < s.left ? GRAPH_OUTLEFT : x > s.right ? GRAPH_OUTRIGHT : 0;
}
uint8_t topbottom(float y) {
    const GRAPH_CLIPSTATE& s = state();
    return y < s.top ? GRAPH_OUTTOP : y > s.bottom ? GRAPH_OUTBOTTOM : 0;
}

struct StageRule {
    ColourFn colour;
    bool affine;  // texture coordinates not divided by w: limit t of the near cut to 0..1
    bool keepz;   // side cuts leave depth alone (rebuilt later, or left as it was)
};

// The working polygon: a run of the layout's working lists. Each stage appends its output
// after its input, so the input stays intact during the walk.
template <typename V>
struct Work {
    V* slots;
    VEXHAL_VERTEX** list;  // each entry is the start of a V
    uint8_t* codes;
    int32_t used;
    int32_t first;
    int32_t count;
    int32_t end;

    V* at(int32_t i) const { return reinterpret_cast<V*>(list[i]); }
    bool append(V* v, uint8_t code) {
        if (end >= GRAPH_CLIPLIST) return false;
        list[end] = &core(*v);
        codes[end++] = code;
        return true;
    }
    uint8_t orcodes() const {
        uint8_t bits = 0;
        for (int32_t i = first; i < first + count; ++i) bits |= codes[i];
        return bits;
    }
};

template <typename V>
Work<V> work();
template <>
Work<VEXHAL_VERTEX> work<VEXHAL_VERTEX>() {
    return {state().buffer32, state().list32, state().codes32, 0, 0, 0, 0};
}
template <>
Work<VEXHAL_VERTEX2> work<VEXHAL_VERTEX2>() {
    return {state().buffer40, state().list40, state().codes40, 0, 0, 0, 0};
}

uint32_t fan[FANSIZE];

float limitof(Stage stage) {
    const GRAPH_CLIPSTATE& s = state();
    switch (stage) {
    case STAGE_NEAR: return s.nearlimit;
    case STAGE_FAR: return s.farlimit;
    case STAGE_BOTTOM: return s.bottom;
    case STAGE_TOP: return s.top;
    case STAGE_LEFT: return s.left;
    default: return s.right;
    }
}
float quantity(Stage stage, const VEXHAL_VERTEX& v) {
    return stage <= STAGE_FAR ? v.oow : stage <= STAGE_TOP ? v.y : v.x;
}

// The vertex where the edge start -> end meets the stage's plane, with its outcode.
template <typename V>
uint8_t cut(Stage stage, const StageRule& rule, const V& start, const V& end, uint8_t startcode, V& made) {
    const VEXHAL_VERTEX& s = core(start);
    const VEXHAL_VERTEX& e = core(end);
    VEXHAL_VERTEX& n = core(made);
    const float limit = limitof(stage);
    float t = (quantity(stage, s) - limit) / (quantity(stage, s) - quantity(stage, e));
    uint8_t code;
    switch (stage) {
    case STAGE_NEAR:
    case STAGE_FAR:
        n.x = lerp(s.x, e.x, t);
        n.y = lerp(s.y, e.y, t);
        n.z = stage == STAGE_NEAR ? 0.0f : 1.0f;
        n.oow = limit;
        if (stage == STAGE_NEAR && rule.affine) t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        code = GRAPH_OUTNEAR | topbottom(n.y) | leftright(n.x);
        break;
    case STAGE_BOTTOM:
    case STAGE_TOP:
        n.x = lerp(s.x, e.x, t);
        n.y = limit;
        n.oow = lerp(s.oow, e.oow, t);
        n.z = rule.keepz ? s.z : lerp(s.z, e.z, t);
        code = stage == STAGE_BOTTOM
                   ? (startcode & ~(GRAPH_OUTTOP | SIDES)) | GRAPH_OUTBOTTOM | leftright(n.x)
                   : (startcode & ~(GRAPH_OUTBOTTOM | SIDES)) | GRAPH_OUTTOP | leftright(n.x);
        break;
    default:
        n.x = limit;
        n.y = lerp(s.y, e.y, t);
        n.oow = lerp(s.oow, e.oow, t);
        n.z = rule.keepz ? s.z : lerp(s.z, e.z, t);
        code = stage == STAGE_LEFT ? (startcode & ~GRAPH_OUTRIGHT) | GRAPH_OUTLEFT
                                   : (startcode & ~GRAPH_OUTLEFT) | GRAPH_OUTRIGHT;
        break;
    }
    n.u = lerp(s.u, e.u, t);
    n.v = lerp(s.v, e.v, t);
    if constexpr (TWOTEX<V>) {
        made.u1 = lerp(start.u1, end.u1, t);
        made.v1 = lerp(start.v1, end.v1, t);
    }
    n.colour = rule.colour(s.colour, e.colour, t);
    n.colour2 = 0;
    return static_cast<uint8_t>(code);
}

// One Sutherland-Hodgman pass; false when fewer than three vertices are left.
template <typename V>
bool runstage(Work<V>& w, Stage stage, const StageRule& rule) {
    const uint8_t bit = STAGEBIT[stage];
    const int32_t in = w.first, n = w.count, out = w.end;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t si = in + (i == 0 ? n - 1 : i - 1), ei = in + i;
        V* s = w.at(si);
        const uint8_t scode = w.codes[si], ecode = w.codes[ei];
        if (!(scode & bit) && !w.append(s, scode)) return false;
        if ((scode ^ ecode) & bit) {
            if (w.used >= GRAPH_CLIPVERTICES) return false;
            V* made = &w.slots[w.used++];
            const uint8_t code = cut(stage, rule, *s, *w.at(ei), scode, *made);
            if (!w.append(made, code)) return false;
        }
    }
    w.first = out;
    w.count = w.end - out;
    return w.count >= 3;
}

// Copies the inputs into the first slots and starts the working polygon with them.
template <typename V>
Work<V> begin(const VEXHAL_VERTEXP* vertices, const uint8_t* codes, int32_t n, bool scale) {
    Work<V> w = work<V>();
    for (int32_t i = 0; i < n; ++i) {
        V& slot = w.slots[i];
        std::memcpy(&slot, vertices[i], sizeof(V));
        if (scale) scaletexture(slot, core(slot).oow);
        w.append(&slot, codes[i]);
    }
    w.used = n;
    w.count = n;
    return w;
}

// Stages in their fixed order, each only when its bit is wanted; then texture
// coordinates go back to plain values and depth is rebuilt when asked.
template <typename V>
bool clipstages(Work<V>& w, uint32_t bits, const StageRule& rule) {
    const GRAPH_CLIPSTATE& s = state();
    const Stage order[3][2] = {{STAGE_NEAR, STAGE_FAR}, {STAGE_BOTTOM, STAGE_TOP}, {STAGE_LEFT, STAGE_RIGHT}};
    for (const auto& pair : order) {
        bool ran = false;
        for (Stage stage : pair) {
            if (!(bits & STAGEBIT[stage])) continue;
            if (!runstage(w, stage, rule)) return false;
            ran = true;
        }
        if (ran) bits = w.orcodes();
    }
    const bool rebuildz = (s.flags & 0xFFFF) == CLIPFLAGS_REBUILDZ;
    for (int32_t i = w.first; i < w.first + w.count; ++i) {
        V& v = *w.at(i);
        const float r = 1.0f / core(v).oow;
        if (!rule.affine) scaletexture(v, r);
        if (rebuildz) core(v).z = (r - s.znear) * s.depthscale;
    }
    return true;
}

// The fan (P0, Pk, Pk+1) over the final polygon, as slot numbers; answers the count.
template <typename V>
int32_t buildfan(const Work<V>& w) {
    int32_t triangles = 0;
    for (int32_t k = 1; k + 1 < w.count; ++k, ++triangles) {
        uint32_t* t = &fan[3 * triangles];
        t[0] = static_cast<uint32_t>(w.at(w.first) - w.slots);
        t[1] = static_cast<uint32_t>(w.at(w.first + k) - w.slots);
        t[2] = static_cast<uint32_t>(w.at(w.first + k + 1) - w.slots);
    }
    return triangles;
}

bool affineflags() { return (state().flags >> 16) == (CLIPFLAGS_AFFINE >> 16); }

StageRule rulefor(ColourFn colour) { return {colour, affineflags(), (state().flags & 0xFFFF) != 0}; }

template <typename V>
int32_t clipanddraw(const VEXHAL_VERTEXP* vertices, const uint8_t* codes, uint32_t bits, int32_t n,
                    ColourFn colour) {
    const StageRule rule = rulefor(colour);
    Work<V> w = begin<V>(vertices, codes, n, !rule.affine);
    if (!clipstages(w, bits, rule)) return -1;
    GRAPH_drawtrimesh(buildfan(w), w.slots, fan);
    return 0;
}

template <ColourFn C>
int32_t clipmode(const VEXHAL_VERTEXP* vertices, const uint8_t* codes, uint32_t bits, int32_t n) {
    return state().layout == 1 ? clipanddraw<VEXHAL_VERTEX2>(vertices, codes, bits, n, C)
                               : clipanddraw<VEXHAL_VERTEX>(vertices, codes, bits, n, C);
}

// Near plane only, in the 32-byte layout whatever the layout in force; polygons left
// wholly outside one edge of the rectangle are dropped quietly.
int32_t clipnearonly(const VEXHAL_VERTEXP* vertices, const uint8_t* codes, uint32_t, int32_t n) {
    const StageRule rule = {colourflat, false, false};
    Work<VEXHAL_VERTEX> w = begin<VEXHAL_VERTEX>(vertices, codes, n, true);
    if (!runstage(w, STAGE_NEAR, rule)) return -1;
    uint8_t all = 0xFF;
    for (int32_t i = w.first; i < w.first + w.count; ++i) all &= w.codes[i];
    if (all) return 0;
    for (int32_t i = w.first; i < w.first + w.count; ++i) scaletexture(*w.at(i), 1.0f / w.at(i)->oow);
    GRAPH_drawtrimesh(buildfan(w), w.slots, fan);
    return 0;
}

using Clipper = int32_t (*)(const VEXHAL_VERTEXP*, const uint8_t*, uint32_t, int32_t);
constexpr Clipper CLIPPERS[] = {
    clipmode<colourflat>,  nullptr,      clipmode<colourintensity>,      clipmode<colourargb>,
    clipmode<colouralpha>, clipnearonly, clipmode<colouralphaintensity>,
};
constexpr uint32_t CLIPMODES = sizeof CLIPPERS / sizeof CLIPPERS[0];

template <typename V>
int32_t testclip(const VEXHAL_VERTEXP* vertices, const uint8_t* codes, uint32_t bits, int32_t n) {
    const StageRule rule = rulefor(colourflat);
    Work<V> w = begin<V>(vertices, codes, n, !rule.affine);
    if (!clipstages(w, bits, rule)) return 0;
    buildfan(w);
    return 3;
}

// The supplied outcodes must be the ones the vertices have; a difference that is only
// about how far behind the near plane a vertex lies is allowed.
void checkcodes(const VEXHAL_VERTEXP* vertices, const uint8_t* codes, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        uint8_t computed = 0;
        GRAPH_outcode(vertices[i], &computed);
        if (computed == codes[i] || (computed & codes[i] & GRAPH_OUTNEAR)) continue;
        const VEXHAL_VERTEX& v = *vertices[i];
        PRINT_printf(PRINT_GRAPHICS, "vertex xyzw , %f , %f , %f , %f \n", v.x, v.y, v.z, v.oow);
        SYS_abortfile = "tolm/patch2/cmn/clip";
        SYS_abortline = __LINE__;
        SYS_aborthook(
            " Vertex %d: debug and supplied flags do not match!\n debug flags: %d != "
            "supplied flags: %d\nSupplied flags are incorrect or corrupt.\n",
            static_cast<int>(i), static_cast<int>(computed), static_cast<int>(codes[i]));
    }
}

// Line clipping keeps its own side-bit rule: a point on an edge counts as outside it.
uint8_t linesides(const VEXHAL_VERTEX& v) {
    const GRAPH_CLIPSTATE& s = state();
    uint8_t code = v.y <= s.top ? GRAPH_OUTTOP : v.y >= s.bottom ? GRAPH_OUTBOTTOM : 0;
    code |= v.x <= s.left ? GRAPH_OUTLEFT : v.x >= s.right ? GRAPH_OUTRIGHT : 0;
    return code;
}

void linenear(VEXHAL_VERTEX& p, const VEXHAL_VERTEX& q, uint8_t& code) {
    const float limit = state().nearlimit;
    const float t = (p.oow - limit) / (p.oow - q.oow);
    p.x = lerp(p.x, q.x, t);
    p.y = lerp(p.y, q.y, t);
    p.z = 0.0f;
    p.oow = limit;
    code = static_cast<uint8_t>((code & (GRAPH_OUTNEAR | GRAPH_OUTFAR)) | linesides(p));
}

// Moves p along the line to the edge it lies beyond. A point already on the edge stays
// (the division would be 0/0 when the other end is on it too).
void lineside(VEXHAL_VERTEX& p, const VEXHAL_VERTEX& q, uint8_t& code) {
    const GRAPH_CLIPSTATE& s = state();
    const float edge = (code & GRAPH_OUTLEFT) ? s.left : s.right;
    if (p.x != edge) p.y -= (p.x - edge) / (p.x - q.x) * (p.y - q.y);
    p.x = edge;
    code = static_cast<uint8_t>((code & s.linemask) | (linesides(p) & (GRAPH_OUTTOP | GRAPH_OUTBOTTOM)));
}

void lineend(VEXHAL_VERTEX& p, const VEXHAL_VERTEX& q, uint8_t code) {
    const GRAPH_CLIPSTATE& s = state();
    if (!(code & (GRAPH_OUTTOP | GRAPH_OUTBOTTOM))) return;
    const float edge = (code & GRAPH_OUTTOP) ? s.top : s.bottom;
    if (p.y != edge) p.x -= (p.y - edge) / (p.y - q.y) * (p.x - q.x);
    p.y = edge;
}

}  // namespace

int32_t GRAPH_clippoly(const VEXHAL_VERTEXP* vertices, const uint8_t* codes, uint32_t bits, int32_t n) {
    const uint32_t mode = state().mode;
    if (mode >= CLIPMODES || CLIPPERS[mode] == nullptr) {
        PRINT_alertf("[TOLMGRAPH] unsupported clip mode selected\n");
        return -1;
    }
    if (n < 3 || n > MAXINPUT) return -1;
    return CLIPPERS[mode](vertices, codes, bits & 0xFF, n);
}

int32_t GRAPH_cliptest(const VEXHAL_VERTEXP* vertices, const uint8_t* codes, uint32_t bits, int32_t n) {
    if (n < 3 || n > MAXINPUT) return 0;
    checkcodes(vertices, codes, n);
    return state().layout == 1 ? testclip<VEXHAL_VERTEX2>(vertices, codes, bits & 0xFF, n)
                               : testclip<VEXHAL_VERTEX>(vertices, codes, bits & 0xFF, n);
}

void GRAPH_drawlineclip(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, uint8_t codea, uint8_t codeb) {
    if (codea == 0 && codeb == 0) {
        GRAPH_drawline(a, b);
        return;
    }
    // Room for the two-texture layout too; lines carry no texture coordinates.
    VEXHAL_VERTEX2 ends[2] = {};
    VEXHAL_VERTEX& pa = ends[0].v0;
    VEXHAL_VERTEX& pb = ends[1].v0;
    for (int i = 0; i < 2; ++i) {
        const VEXHAL_VERTEX& from = i == 0 ? *a : *b;
        VEXHAL_VERTEX& to = ends[i].v0;
        to.x = from.x;
        to.y = from.y;
        to.z = from.z;
        to.oow = from.oow;
        to.colour = from.colour;
        to.colour2 = from.colour2;
    }
    if (codea & GRAPH_OUTNEAR) {
        linenear(pa, pb, codea);
        if (codea & codeb) return;
    }
    if (codeb & GRAPH_OUTNEAR) {
        linenear(pb, pa, codeb);
        if (codea & codeb) return;
    }
    if (codea & SIDES) {
        lineside(pa, pb, codea);
        if (codea & codeb) return;
    }
    if (codeb & SIDES) {
        lineside(pb, pa, codeb);
        if (codea & codeb) return;
    }
    lineend(pa, pb, codea);
    lineend(pb, pa, codeb);
    GRAPH_drawline(&pa, &pb);
}
