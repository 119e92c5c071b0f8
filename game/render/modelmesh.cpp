// The model mesh renderer: meshes checked at load, lit and posed per figure, gathered into
// the fixed polygon pools and submitted back to front.
#include "game/render/modelmesh.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/league/player.h"
#include "game/league/reward.h"
#include "game/match/derby.h"
#include "game/match/matchstate.h"
#include "game/render/animlocal.h"
#include "game/render/balldraw.h"
#include "game/render/dirty.h"
#include "game/render/face.h"
#include "game/render/scenedetail.h"
#include "game/render/uniform.h"
#include "game/render/vecmat.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/maths.h"
#include "tolm/patch2/cmn/clipdraw.h"
#include "tolm/pc/graph3d.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/xform.h"

namespace {

// ---- Mesh reading -------------------------------------------------------------------------

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Built from bytes and copied as bits, so the address need not be aligned.
float lefloat(const uint8_t* p) {
    const uint32_t bits = anim_le32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The words are byte offsets from the start of the data. Nothing is checked here: the ranges must
// have passed MODEL_CheckMesh.
const uint8_t* at(const ModelRecord* m, int32_t word) { return m->data + m->word[word]; }

// Without a skeleton this gives 0, and the pose and light loops then do nothing.
int32_t groupsOf(const ModelRecord* m) {
    const AnimSkeleton* s = ANIM_GetSkeleton(m->skeleton);
    return s != nullptr ? s->joints : 0;
}

// Returns 0 so that a check can report and fail in one statement. The text must take exactly one
// unsigned value.
int checkFail(char* why, size_t whySize, const char* text, uint32_t value) {
    std::snprintf(why, whySize, text, value);
    return 0;
}

// Every index of a polygon list within its counts and every texture slot within 0..38.
int checkPolygons(const ModelRecord* m, int32_t countWord, int32_t listWord, uint32_t recordSize,
                  int32_t corners, uint32_t slotAt, uint32_t colourAt, uint32_t vertices, uint32_t lit,
                  char* why, size_t whySize) {
    const uint32_t n = m->word[countWord];
    if (n > static_cast<uint32_t>(MODEL_POOLPOLYGONS))
        return checkFail(why, whySize, "%u polygons in one part", n);
    // The range is proved before any record is read, with the product in 64 bits so that it cannot
    // wrap.
    if (n > 0 && !anim_inside(m->word[listWord], uint64_t{recordSize} * n, m->size))
        return checkFail(why, whySize, "polygon list of %u entries outside the data", n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* r = at(m, listWord) + recordSize * i;
        for (int32_t k = 0; k < corners; ++k) {
            if (le16(r + 2 * k) >= vertices)
                return checkFail(why, whySize, "polygon vertex %u past the count", le16(r + 2 * k));
            if (r[colourAt + k] >= lit)
                return checkFail(why, whySize, "colour index %u past the lit count", r[colourAt + k]);
        }
        if (le16(r + slotAt) >= static_cast<uint32_t>(MODEL_TEXTURESLOTS))
            return checkFail(why, whySize, "texture slot %u above 38", le16(r + slotAt));
    }
    return 1;
}

// The sum of a per-joint-group u16 list; UINT32_MAX when it leaves the data.
uint32_t groupSum(const ModelRecord* m, int32_t word, int32_t joints) {
    // UINT32_MAX marks a list outside the data. It must be told apart from a real sum before the
    // value is used as a count.
    if (joints > 0 && !anim_inside(m->word[word], 2ull * joints, m->size)) return UINT32_MAX;
    uint32_t sum = 0;
    for (int32_t g = 0; g < joints; ++g) sum += le16(at(m, word) + 2 * g);
    return sum;
}

}  // namespace

// Proves what the drawing code later takes for granted: the counts fit the fixed pools, and lists
// and indices stay within the data. Each list's range is checked before its entries are read, so
// the order of the tests matters. The joint count should be that of the model's skeleton, because
// posing and lighting walk the groups by it.
int MODEL_CheckMesh(const ModelRecord* m, int32_t joints, char* why, size_t whySize) {
    const uint32_t vertices = groupSum(m, MESH_JOINTCOUNTS, joints);
    if (vertices == UINT32_MAX)
        return checkFail(why, whySize, "joint groups of %u joints outside the data",
                         static_cast<uint32_t>(joints));
    if (vertices > static_cast<uint32_t>(MODEL_POOLVERTICES))
        return checkFail(why, whySize, "a part of %u vertices (above 122)", vertices);
    if (vertices != m->count)
        return checkFail(why, whySize, "joint groups hold %u vertices, not the part's count", vertices);
    if (vertices > 0 && !anim_inside(m->word[MESH_VERTICES], 8ull * vertices, m->size))
        return checkFail(why, whySize, "%u vertices outside the data", vertices);
    const uint32_t lit = m->word[MESH_LIT];
    if (lit > static_cast<uint32_t>(MODEL_POOLVERTICES))
        return checkFail(why, whySize, "%u lit vertices (above 122)", lit);
    // One test covers two faults: lit is at most 122 by now, so the UINT32_MAX of an unreadable
    // list cannot equal it.
    if (groupSum(m, MESH_NORMALCOUNTS, joints) != lit)
        return checkFail(why, whySize, "normal groups do not hold the %u lit vertices", lit);
    if (lit > 0 && !anim_inside(m->word[MESH_NORMALS], 8ull * lit, m->size))
        return checkFail(why, whySize, "%u normals outside the data", lit);
    const uint32_t blended = m->word[MESH_BLENDED];
    // Blended vertices are the leading ones of the part, since blend() writes to vertices 0 ..
    // blended - 1.
    if (blended > vertices) return checkFail(why, whySize, "%u blended vertices past the count", blended);
    if (blended > 0 && !anim_inside(m->word[MESH_WEIGHTCOUNTS], 2ull * blended, m->size))
        return checkFail(why, whySize, "weight counts of %u vertices outside the data", blended);
    uint64_t weights = 0;
    for (uint32_t b = 0; b < blended; ++b) weights += le16(at(m, MESH_WEIGHTCOUNTS) + 2 * b);
    if (weights > 0 && !anim_inside(m->word[MESH_WEIGHTS], 4 * weights, m->size))
        return checkFail(why, whySize, "%u weights outside the data", static_cast<uint32_t>(weights));
    // A weight takes four bytes, the source vertex and then its factor. Only the vertex can lead
    // outside the part, so only that is checked.
    for (uint64_t w = 0; w < weights; ++w)
        if (le16(at(m, MESH_WEIGHTS) + 4 * w) >= vertices)
            return checkFail(why, whySize, "weight vertex %u past the count",
                             le16(at(m, MESH_WEIGHTS) + 4 * w));
    // A triangle's texture slot follows its three 2-byte indices, at 6. A quad's four indices fill
    // that space, so its slot sits behind the coordinates, at 12 + 4 * 32 = 140.
    return checkPolygons(m, MESH_TRIANGLECOUNT, MESH_TRIANGLES, MODEL_TRIANGLEBYTES, 3, 6, 8, vertices, lit,
                         why, whySize) &&
           checkPolygons(m, MESH_QUADCOUNT, MESH_QUADS, MODEL_QUADBYTES, 4, 140, 8, vertices, lit, why,
                         whySize);
}

// ---- Lights -------------------------------------------------------------------------------

float MODEL_Lights[MODEL_LIGHTFLOATS] = {0.46f, 0.46f, 0.46f, 0.66f, 0.74f, 0.0f,  0.86f, 0.0f,
                                         -0.5f, -0.5f, 0.86f, 0.0f,  0.0f,  0.0f,  0.0f,  0.71f,
                                         0.05f, 0.0f,  0.71f, 0.07f, 0.08f, 0.71f, 0.02f, 0.08f};

// Slots 1 and 3 share one set and slot 2 has its own; any other slot leaves the current lights in
// place.
void MODEL_SetLightsForSlot(int32_t slot) {
    static constexpr float day[12] = {0.46f, 0.46f, 0.46f, 0.66f, 0.74f, 0.0f,
                                      0.86f, 0.0f,  -0.5f, -0.5f, 0.86f, 0.0f};
    static constexpr float dayColours[9] = {0.71f, 0.05f, 0.0f, 0.71f, 0.07f, 0.08f, 0.71f, 0.02f, 0.08f};
    static constexpr float late[12] = {0.64f, 0.56f, 0.4f, 0.86f, 0.49f, 0.0f,
                                       0.0f,  0.0f,  0.0f, 0.0f,  0.0f,  0.0f};
    static constexpr float lateColours[9] = {0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f};
    const float* head = slot == 2 ? late : (slot == 1 || slot == 3 ? day : nullptr);
    if (head == nullptr) return;
    // Floats 0..2 are the base colour and 3..11 the three light directions. The colour matrix
    // begins at 15, so 12..14 keep their values.
    std::memcpy(MODEL_Lights, head, sizeof day);
    std::memcpy(MODEL_Lights + 15, slot == 2 ? lateColours : dayColours, sizeof dayColours);
}

void MODEL_MultiplyMatrices(const float* a, const float* b, float* out) {
    // The product is built aside, so out may be the same array as a or b.
    float r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    std::memcpy(out, r, sizeof r);
}

// Folds directions, colours and the joint's matrix into a single 3 x 3, with one row for each
// colour channel. Lighting a normal then costs one matrix product, however the three lights are
// set.
void MODEL_LightMatrix(const float* m, float* out) {
    float am[9];
    MODEL_MultiplyMatrices(MODEL_Lights + 3, m, am);
    MODEL_MultiplyMatrices(MODEL_Lights + 15, am, out);
}

uint32_t MODEL_LitColour(const float* l, const int16_t* normal, float redBoost) {
    // Normals are stored with 4096 as 1.0.
    const float n[3] = {normal[0] / 4096.0f, normal[1] / 4096.0f, normal[2] / 4096.0f};
    uint32_t colour = 0xFF000000u;
    for (int ch = 0; ch < 3; ++ch) {
        float c = l[3 * ch] * n[0] + l[3 * ch + 1] * n[1] + l[3 * ch + 2] * n[2];
        // The sum of the lights is cut at zero before the base is added, so a side turned away
        // keeps the base colour. With base 0.46 and no light a channel is 0.46 * 255 = 117, which
        // gives 0xFF757575.
        if (c < 0.0f) c = 0.0f;
        c += MODEL_Lights[ch] + (ch == 0 ? redBoost : 0.0f);
        if (c > 1.0f) c = 1.0f;
        colour |= static_cast<uint32_t>(c * 255.0f) << (16 - 8 * ch);
    }
    return colour;
}

// ---- Polygon pools --------------------------------------------------------------------------

namespace {

// Holds one part at a time: MODEL_TransformToPool overwrites it, so a part's polygons must be
// gathered before the next part is transformed.
VEXHAL_VERTEX poolVertices[MODEL_POOLVERTICES];
uint8_t poolCodes[MODEL_POOLVERTICES];
float poolView[MODEL_POOLVERTICES * 3];
// These keep their own copies of the corners, which is what lets polygons from several parts and
// the bat be sorted together.
PoolTriangle triangles[MODEL_POOLPOLYGONS];
PoolQuad quads[MODEL_POOLPOLYGONS];
int32_t sortKeys[MODEL_POOLPOLYGONS];
int32_t sortEntries[MODEL_POOLPOLYGONS];
// listCount covers triangles and quads together and is the length of both sort arrays.
int32_t triangleCount = 0, quadCount = 0, listCount = 0;

bool software() { return RenderClass.load() == RENDERCLASS_SOFTWARE; }

void setState(int32_t state, intptr_t value) {
    if (VEXHAL_procs.setstate != nullptr) VEXHAL_procs.setstate(state, value);
}

// The texture of one polygon: its render texture, the corner added to its coordinates and
// the coordinate set; false when the polygon is not drawn.
struct Skin {
    DTEX* texture;
    float u0, v0;
    int32_t set;
};

bool skinOf(const PartDraw* d, uint32_t slot, int32_t batTexture, bool triangle, Skin* out) {
    const PartTexture* entry = nullptr;
    // A texture of 0 or more applies to the whole mesh and bypasses the choices, which are null
    // for the bat.
    if (batTexture >= 0) {
        entry = UNIFORM_PartTexture(batTexture);
        out->texture = entry != nullptr ? entry->texture : nullptr;
        out->set = 0;
    } else {
        // A negative or unknown choice means the polygon is left out, so parts can be hidden
        // through the choices.
        if (d->choices == nullptr || slot >= static_cast<uint32_t>(MODEL_PARTCHOICES)) return false;
        const int32_t choice = d->choices[slot];
        if (choice < 0 || choice >= FACE_CHOICES) return false;
        const PartChoice& c = FACE_Choices[choice];
        // The team logos are cut for quads only.
        if (triangle && (c.partTexture == UNIFORM_PT_HOMELOGO || c.partTexture == UNIFORM_PT_AWAYLOGO))
            return false;
        entry = UNIFORM_PartTexture(c.partTexture);
        out->texture = c.texture;
        // Selects one of the four coordinate sets stored at a corner; a value outside 0..3 falls
        // back to the first.
        out->set = c.mirrored >= 0 && c.mirrored < 4 ? c.mirrored : 0;
    }
    out->u0 = entry != nullptr ? entry->corners[0] : 0.0f;
    out->v0 = entry != nullptr ? entry->corners[1] : 0.0f;
    return true;
}

// Copies one polygon's corners out of the pool; false when it lies wholly outside a plane.
bool copyCorners(const PartDraw* d, const uint8_t* r, int32_t corners, const Skin& skin, VEXHAL_VERTEX* v,
                 uint8_t* codes) {
    // A bit left after the AND means all corners lie beyond the same plane. Codes 1, 3, 1 leave 1
    // and the polygon is dropped; codes 1, 2, 1 leave 0 and it goes on to the clipper.
    uint8_t all = 0xFF;
    for (int32_t k = 0; k < corners; ++k) all &= poolCodes[le16(r + 2 * k)];
    if (all != 0) return false;
    const uint32_t colourAt = 8;
    for (int32_t k = 0; k < corners; ++k) {
        const uint16_t i = le16(r + 2 * k);
        v[k] = poolVertices[i];
        codes[k] = poolCodes[i];
        // Without a colour list the pool's own colour stays, which openFigure made white. An index
        // past the list also gives white.
        if (d->colours != nullptr) {
            const uint8_t ci = r[colourAt + k];
            v[k].colour = ci < d->colourCount ? d->colours[ci] : 0xFFFFFFFFu;
        }
        // A corner takes 32 bytes from offset 12: four u values, then four v values, one for each
        // set. Corner 2 with set 1 reads u at 80 and v at 96.
        v[k].u = lefloat(r + 12 + 32 * k + 4 * skin.set) + skin.u0;
        v[k].v = lefloat(r + 28 + 32 * k + 4 * skin.set) + skin.v0;
    }
    return true;
}

// The key is a sum, not an average, so triangles and quads must use the same number of corners to
// be comparable. That is why a quad's key takes only corners 0, 2 and 3.
int32_t depthKey(const uint8_t* r, const int32_t* corners, int32_t n) {
    float sum = 0.0f;
    for (int32_t k = 0; k < n; ++k) sum += poolView[3 * le16(r + 2 * corners[k]) + 2];
    return VIEW_Truncate(sum);
}

// Describes the layout of one polygon kind, so that a single gathering routine serves both lists.
struct PolygonForm {
    int32_t countWord, listWord;
    uint32_t size, slotAt;
    int32_t corners;
    int32_t keyCorners[3];  // the corners whose depths make the sort key
    bool triangle;
};
constexpr PolygonForm triangleForm{
    MESH_TRIANGLECOUNT, MESH_TRIANGLES, MODEL_TRIANGLEBYTES, 6, 3, {0, 1, 2}, true};
constexpr PolygonForm quadForm{MESH_QUADCOUNT, MESH_QUADS, MODEL_QUADBYTES, 140, 4, {0, 2, 3}, false};

// Sort entries name triangle t as t and quad q as -1 - q.
template <typename Entry>
void gatherList(const PartDraw* d, int32_t batTexture, const PolygonForm& f, Entry* pool, int32_t& count) {
    const ModelRecord* m = d->model;
    for (uint32_t i = 0; i < m->word[f.countWord]; ++i) {
        // Once a pool or the shared sort list is full, the remaining polygons are dropped without
        // a report.
        if (count >= MODEL_POOLPOLYGONS || listCount >= MODEL_POOLPOLYGONS) return;
        const uint8_t* r = at(m, f.listWord) + f.size * i;
        Skin skin{};
        if (!skinOf(d, le16(r + f.slotAt), batTexture, f.triangle, &skin)) continue;
        // The slot is filled in place but counts only after ++count; a rejected polygon leaves it
        // for the next one.
        Entry& e = pool[count];
        if (!copyCorners(d, r, f.corners, skin, e.v, e.codes)) continue;
        e.texture = skin.texture;
        sortKeys[listCount] = depthKey(r, f.keyCorners, 3);
        // Quad 0 is stored as -1 and quad 4 as -5, so the sign alone tells the kinds apart, even
        // for index 0.
        sortEntries[listCount++] = f.triangle ? count : -1 - count;
        ++count;
    }
}

void gather(const PartDraw* d, int32_t batTexture) {
    if (d->model == nullptr) return;
    gatherList(d, batTexture, triangleForm, triangles, triangleCount);
    gatherList(d, batTexture, quadForm, quads, quadCount);
}

}  // namespace

// Only the counts are cleared. This must happen before a new figure is gathered, since
// MODEL_FlushPolygons does not empty the pools.
void MODEL_ResetPools() { triangleCount = quadCount = listCount = 0; }
int32_t MODEL_PoolTriangles() { return triangleCount; }
int32_t MODEL_PoolQuads() { return quadCount; }
VEXHAL_VERTEX* MODEL_PoolVertices() { return poolVertices; }
uint8_t* MODEL_PoolCodes() { return poolCodes; }

int MODEL_TransformToPool(int32_t n, const float* points) {
    if (n <= 0 || n > MODEL_POOLVERTICES) return 0;
    // The runtime is pointed at the pool's buffers for this one call, and the returned old
    // settings are put back below so that other users of the transform are not affected. The
    // matrix in force is the one setRuntimeView set.
    uint8_t* codes = GRAPH_setoutcodes(poolCodes);
    float* view = GRAPH_setviewbuffer(poolView);
    const uint32_t stride = GRAPH_setvertexstride(sizeof(VEXHAL_VERTEX));
    GRAPH_transform(GRAPH_XFROTATE | GRAPH_XFTRANSLATE | GRAPH_XFPROJECT | GRAPH_XFVIEW | GRAPH_XFOUTCODES, n,
                    points, poolVertices);
    GRAPH_setoutcodes(codes);
    GRAPH_setviewbuffer(view);
    GRAPH_setvertexstride(stride);
    if (software())
        for (int32_t i = 0; i < n; ++i)
            DIRTY_GrowRect(VIEW_Truncate(poolVertices[i].x), VIEW_Truncate(poolVertices[i].y));
    return 1;
}

void MODEL_GatherPolygons(const PartDraw* draw) { gather(draw, -1); }

void MODEL_GatherBatPolygons(const PartDraw* draw, int32_t partTexture) {
    // A negative number would make skinOf look at the choices instead, so it is raised to 0.
    gather(draw, partTexture < 0 ? 0 : partTexture);
}

void MODEL_FlushPolygons(int32_t mode) {
    if (mode != 2) return;
    // Sorting moves the entries along with their keys; the polygons themselves stay where they are
    // in the pools.
    SORT_keyvalue(listCount, sortKeys, sortEntries);
    static constexpr uint32_t order[4] = {0, 1, 2, 3};
    bool first = true;
    DTEX* current = nullptr;
    for (int32_t i = 0; i < listCount; ++i) {
        const int32_t e = sortEntries[i];
        DTEX* texture = e >= 0 ? triangles[e].texture : quads[-1 - e].texture;
        // The texture is set only when it changes. The first flag is needed because a null texture
        // on the first polygon would otherwise look already set.
        if (first || texture != current) DTEX_settexture(reinterpret_cast<intptr_t>(texture));
        first = false;
        current = texture;
        if (e >= 0)
            GRAPH_drawtrisclip(1, triangles[e].v, order, triangles[e].codes);
        else
            GRAPH_drawquadsclip(1, quads[-1 - e].v, order, quads[-1 - e].codes);
    }
}

// ---- Figures ------------------------------------------------------------------------------

int MODEL_LightingOn() { return SCENE_Detail.hardwareLighting != 0; }

namespace {

// Adds one frame of vertex changes to the mesh, or takes it off with sign -1. The sums are kept to
// 16 bits and wrap, so undoing a frame restores the exact bytes.
void applyFrame(int entry, int sequence, int frame, int sign, uint8_t* vertices, uint32_t count) {
    uint32_t bytes = 0;
    const uint8_t* p = ANIM_MorphFrame(entry, sequence, frame, &bytes);
    if (p == nullptr) return;
    uint32_t v = 0;
    for (uint32_t i = 0; i + 2 <= bytes && v < count; i += 2) {
        const uint16_t w = le16(p + i);
        // With the top bit set, the low 15 bits say how many vertices to skip.
        if (w & 0x8000) {
            v += w & 0x7FFFu;
            continue;
        }
        // Three 5-bit fields, each a sign and a size up to 15. The word 0x4C25 decodes to (-3, +1,
        // +5).
        const int d[3] = {(w & 0x4000) ? -((w >> 10) & 15) : (w >> 10) & 15,
                          (w & 0x200) ? -((w >> 5) & 15) : (w >> 5) & 15, (w & 0x10) ? -(w & 15) : w & 15};
        uint8_t* x = vertices + 8 * v;
        for (int c = 0; c < 3; ++c) {
            const uint16_t now = static_cast<uint16_t>(le16(x + 2 * c) + static_cast<uint16_t>(sign * d[c]));
            x[2 * c] = static_cast<uint8_t>(now);
            x[2 * c + 1] = static_cast<uint8_t>(now >> 8);
        }
        ++v;
    }
}

}  // namespace

// The changes are made in the loaded mesh itself, so the current shape is the sum of frames 0 ..
// ms->frame, with -1 for the untouched mesh. Reaching another frame means applying or undoing each
// one between: from 2 to 5 applies 3, 4 and 5. Asking for the current frame again changes nothing.
void MODEL_StepMorph(int32_t sequence, int32_t frame) {
    MorphState* ms = ANIM_Morph();
    uint32_t size = 0;
    uint8_t* data = ANIM_ModelData(&size);
    // The record must point into the data loaded now, because its offsets are used to write there.
    if (ms->record == nullptr || data == nullptr || ms->record->data != data) return;
    const int entry = ANIM_FindScript(ms->model);
    if (entry < 0) return;
    const uint32_t count = ms->record->count;
    if (!anim_inside(ms->record->word[MESH_VERTICES], 8ull * count, size)) return;
    uint8_t* vertices = data + ms->record->word[MESH_VERTICES];
    if (sequence != ms->sequence) {
        // The old sequence is unwound completely first; its frames cannot be undone once the
        // sequence number has changed.
        for (; ms->frame >= 0; --ms->frame) applyFrame(entry, ms->sequence, ms->frame, -1, vertices, count);
        ms->sequence = static_cast<uint16_t>(sequence);
    }
    int32_t target = frame;
    // A sequence without frames has last = -1, so the target becomes the untouched mesh.
    const int32_t last = ANIM_MorphFrameCount(entry, ms->sequence) - 1;
    if (target > last) target = last;
    if (target < -1) target = -1;
    while (ms->frame < target) applyFrame(entry, ms->sequence, ++ms->frame, 1, vertices, count);
    for (; ms->frame > target; --ms->frame) applyFrame(entry, ms->sequence, ms->frame, -1, vertices, count);
}

void MODEL_ApplyMorphs(FigureAnim* figure) { MODEL_StepMorph(figure->act.sequence, figure->act.frame); }

namespace {

// Scratch shared by figures and the bat, overwritten by each readVertices call: four words a
// vertex, of which the fourth is padding to the morph and light code's 8-byte stride.
int16_t shorts[MODEL_POOLVERTICES * 4];

// A part's vertices as 16-bit words (the data need not be aligned).
void readVertices(const ModelRecord* m) {
    for (uint32_t i = 0; i < 4u * m->count; ++i)
        shorts[i] = static_cast<int16_t>(le16(at(m, MESH_VERTICES) + 2 * i));
}

void poseGroups(const ModelRecord* m, float* out, FigureAnim* figure) {
    readVertices(m);
    const float* mats = ANIM_JointMatrices(figure);
    uint32_t first = 0;
    for (int32_t g = 0; g < groupsOf(m); ++g) {
        // Vertices are stored group after group in joint order, so a running start index is enough
        // to find them.
        const uint32_t n = le16(at(m, MESH_JOINTCOUNTS) + 2 * g);
        if (mats != nullptr && g < figure->jointCount)
            VIEW_TransformShortVerts(static_cast<int32_t>(n), shorts + 4 * first, mats + 12 * g,
                                     out + 3 * first);
        else
            std::memset(out + 3 * first, 0, 12u * n);
        first += n;
    }
}

// Works in place on the output of poseGroups, so it has to run after it. Factors use 32768 as 1.0:
// 24576 and 8192 mix two posed vertices at 0.75 and 0.25.
void blend(const ModelRecord* m, float* out) {
    const uint8_t* counts = at(m, MESH_WEIGHTCOUNTS);
    const uint8_t* w = at(m, MESH_WEIGHTS);
    for (uint32_t b = 0; b < m->word[MESH_BLENDED]; ++b) {
        const uint32_t n = le16(counts + 2 * b);
        float* v = out + 3 * b;
        for (uint32_t k = 0; k < n; ++k, w += 4) {
            const float* src = out + 3 * le16(w);
            const float f = static_cast<float>(le16(w + 2)) / 32768.0f;
            // The first weight replaces the vertex's own posed position and later ones add to it.
            // A vertex with no weights keeps its pose.
            for (int c = 0; c < 3; ++c) v[c] = k == 0 ? f * src[c] : v[c] + f * src[c];
        }
    }
}

// The inverse of a scale that has 4 * 65536 as its unit: 262144 gives 1.0 and 327680 gives 0.8. A
// scale that rounds to zero gives 1.0 and avoids the division.
float undoScale(int32_t scale) {
    const auto quarter = static_cast<float>(std::lround(scale / 4.0));
    return quarter != 0.0f ? 65536.0f / quarter : 1.0f;
}

// Colours of one mesh's normals, joint group by joint group.
void lightGroups(const ModelRecord* m, uint32_t* colours, uint32_t capacity,
                 const float* (*matrixOf)(int32_t, void*), void* context, float redBoost) {
    const uint8_t* normals = at(m, MESH_NORMALS);
    uint32_t done = 0;
    for (int32_t g = 0; g < groupsOf(m); ++g) {
        const uint32_t n = le16(at(m, MESH_NORMALCOUNTS) + 2 * g);
        float l[9];
        // The light matrix is made once for a joint group and reused for all its normals.
        MODEL_LightMatrix(matrixOf(g, context), l);
        // The running index carries across groups, and the capacity ends the writing wherever it
        // is reached.
        for (uint32_t i = 0; i < n && done < capacity; ++i, ++done) {
            const int16_t v[3] = {static_cast<int16_t>(le16(normals + 8 * done)),
                                  static_cast<int16_t>(le16(normals + 8 * done + 2)),
                                  static_cast<int16_t>(le16(normals + 8 * done + 4))};
            colours[done] = MODEL_LitColour(l, v, redBoost);
        }
    }
}

// Carries the figure through the untyped callback. The returned matrix lives in m and is
// overwritten by the next call.
struct JointLight {
    FigureAnim* figure;
    float m[9];
};

const float* jointLightMatrix(int32_t g, void* context) {
    auto* j = static_cast<JointLight*>(context);
    const float* mats = ANIM_JointMatrices(j->figure);
    if (mats == nullptr || g >= j->figure->jointCount) {
        // A zero matrix removes the directional light, so the group shows just the base colour.
        std::memset(j->m, 0, sizeof j->m);
        return j->m;
    }
    // Takes the first nine of the joint's twelve floats, then undoes the figure's height and girth
    // scaling, because stretched columns would make tall or heavy figures brighter.
    std::memcpy(j->m, mats + 12 * g, sizeof j->m);
    MODEL_ScaleMatrixColumns(j->m, undoScale(j->figure->heightScale), undoScale(j->figure->girthScale),
                             undoScale(j->figure->girthScale));
    return j->m;
}

const float* fixedMatrix(int32_t, void* context) { return static_cast<const float*>(context); }

}  // namespace

// Fills the vertex and colour buffers that drawParts later reads, so it has to run before the
// figure is drawn. Parts are packed one behind the other, and both routines must advance by the
// same counts.
void MODEL_LightFigure(RenderModel* model, float* vertices, FigureAnim* figure) {
    if (model == nullptr || figure == nullptr) return;
    // Morphs change the source mesh, so they must be done before any part is posed. Repeated calls
    // for one frame cost little, as the step is then empty.
    for (int32_t p = 0; p < model->partCount; ++p)
        if (model->parts[p].morphSlot >= 0) MODEL_ApplyMorphs(figure);
    uint32_t first = 0;
    for (int32_t p = 0; p < model->partCount; ++p) {
        const ModelRecord* m = model->parts[p].model;
        // A part that does not fit ends the loop, and it and the later parts are not posed.
        if (first + m->count > static_cast<uint32_t>(model->capacity)) break;
        poseGroups(m, vertices + 3 * first, figure);
        blend(m, vertices + 3 * first);
        first += m->count;
    }
    if (!MODEL_LightingOn()) return;
    JointLight context{figure, {}};
    uint32_t colours = 0;
    for (int32_t p = 0; p < model->partCount; ++p) {
        const ModelRecord* m = model->parts[p].model;
        if (colours + m->word[MESH_LIT] > static_cast<uint32_t>(model->colourCapacity)) break;
        lightGroups(m, model->colours + colours, m->word[MESH_LIT], jointLightMatrix, &context, 0.0f);
        colours += m->word[MESH_LIT];
    }
}

namespace {

// Starts a new batch. With lighting off the pool is whitened here, because no colour list will
// replace its colours later.
void openFigure(int32_t cull) {
    if (software()) DIRTY_NewRect();
    setState(STATE_CULL, cull);
    MODEL_ResetPools();
    if (!MODEL_LightingOn())
        for (VEXHAL_VERTEX& v : poolVertices) v.colour = 0xFFFFFFFFu;
}

void drawParts(const RenderModel* model) {
    uint32_t first = 0, colours = 0;
    const bool lit = MODEL_LightingOn();
    for (int32_t p = 0; p < model->partCount; ++p) {
        const ModelRecord* m = model->parts[p].model;
        const uint32_t lights = m->word[MESH_LIT];
        // Stops at the same vertex and colour limits as MODEL_LightFigure, so a part with no room
        // in either buffer is not drawn.
        if (first + m->count > static_cast<uint32_t>(model->capacity) ||
            colours + lights > static_cast<uint32_t>(model->colourCapacity))
            return;
        MODEL_TransformToPool(m->count, model->vertices + 3 * first);
        const PartDraw draw{m, lit ? model->colours + colours : nullptr, static_cast<int32_t>(lights),
                            model->choices};
        MODEL_GatherPolygons(&draw);
        // Advances with lighting off too, so the capacity test gives the same result in both
        // modes.
        colours += lights;
        first += m->count;
    }
}

}  // namespace

void MODEL_DrawFigure(RenderModel* model, const ViewRecord*, FigureAnim*) {
    if (model == nullptr) return;
    // Mirroring reverses the winding of the polygons, so the opposite side has to be culled.
    openFigure(model->mirrored ? 1 : 2);
    drawParts(model);
    MODEL_FlushPolygons(2);
}

// ---- The bat --------------------------------------------------------------------------------

BatRecord MODEL_Bat{};
// Holds the trail's ring of bat positions and the pulse counter; the same pulse also drives the
// bat's swelling and its red boost.
BatEffect MODEL_BatTrail{};

// One state for the whole match: either team's reward or the derby streak turns it on, whoever is
// batting.
int MODEL_PowerState() {
    return REWARD_IsActiveForTeam(24, MATCH_state.teams[0]) ||
           REWARD_IsActiveForTeam(24, MATCH_state.teams[1]) || DERBY_TargetStreakReached(17);
}

int32_t MODEL_BatKind(const FigureAnim* player) {
    const auto* base = reinterpret_cast<const uint8_t*>(MATCH_state.actors);
    const auto* p = reinterpret_cast<const uint8_t*>(player);
    // Only a figure inside the match's actor array can be read as a PlayerActor. Other figures,
    // and null, give kind 0.
    if (p < base || p >= base + sizeof MATCH_state.actors) return 0;
    const auto* actor = reinterpret_cast<const PlayerActor*>(player);
    const PlayerRecord* record = MATCH_Record(MATCH_state, actor->record);
    return record != nullptr ? PLAYER_GetRecordField(record, 17) & 3 : 0;
}

int32_t MODEL_BatTexture(int32_t kind) {
    switch (kind & 3) {
    case 0: return UNIFORM_PT_BAT0;
    case 1: return UNIFORM_PT_BAT1;
    // Kinds 2 and 3 share the last texture.
    default: return UNIFORM_PT_BAT2;
    }
}

void MODEL_LightBat(uint32_t* colours, int32_t capacity, const float* matrix) {
    const ModelRecord* bat = ANIM_GetModel(MODEL_BAT);
    if (bat == nullptr || capacity <= 0) return;
    float m[9];
    std::memcpy(m, matrix, sizeof m);
    // The boost fills the gap between the base red and 1.0 in step with the pulse. With base 0.46
    // it is 0.54 at pulse 0 and falls to 0 at pulse 23.
    const float boost =
        MODEL_PowerState()
            ? (1.0f - MODEL_Lights[0]) * static_cast<float>(std::abs(MODEL_BatTrail.pulse - 23)) / 23.0f
            : 0.0f;
    lightGroups(bat, colours, static_cast<uint32_t>(capacity), fixedMatrix, m, boost);
}

namespace {

uint32_t batColours[MODEL_BATCOLOURS];
float batPoints[MODEL_POOLVERTICES * 3];

// The bat has no joint groups to pose: one matrix moves all its vertices. It joins whatever is in
// the pools already, so it sorts against the batter's own polygons.
void gatherBat(const float* transform, int32_t kind) {
    const ModelRecord* bat = ANIM_GetModel(MODEL_BAT);
    if (bat == nullptr || bat->count == 0) return;
    readVertices(bat);
    VIEW_TransformShortVerts(bat->count, shorts, transform, batPoints);
    MODEL_TransformToPool(bat->count, batPoints);
    const int32_t lit = static_cast<int32_t>(bat->word[MESH_LIT]);
    const PartDraw draw{bat, MODEL_LightingOn() ? batColours : nullptr,
                        lit < MODEL_BATCOLOURS ? lit : MODEL_BATCOLOURS, nullptr};
    // Colour indices beyond the stored colours come out white in copyCorners.
    MODEL_GatherBatPolygons(&draw, MODEL_BatTexture(kind));
}

// Distance of the pulse from 23: it falls to zero there and rises again after it.
float pulseSwing() { return static_cast<float>(std::abs(MODEL_BatTrail.pulse - 23)); }

}  // namespace

void MODEL_DrawFigureWithBat(RenderModel* model, const ViewRecord* view, FigureAnim* player) {
    if (model == nullptr || player == nullptr) return;
    const bool power = MODEL_PowerState() != 0;
    if (power) {
        const ANIM_MatchHooks& h = anim_hooks();
        const int ticks = h.ticks != nullptr ? h.ticks() : 1;
        // Moves on by elapsed ticks, or by one when no hook is set, and wraps at MODEL_PULSE. It
        // advances in the power state only.
        MODEL_BatTrail.pulse = static_cast<int32_t>(
            (static_cast<uint32_t>(MODEL_BatTrail.pulse) + static_cast<uint32_t>(ticks)) % MODEL_PULSE);
    }
    const AnimSkeleton* skeleton = ANIM_GetSkeleton(static_cast<int>(player->skeleton) - 1);
    // Without a 20-joint skeleton the figure is drawn bare, with no bat or trail.
    if (skeleton == nullptr || skeleton->joints != 20) return MODEL_DrawFigure(model, view, player);
    openFigure(model->mirrored ? 1 : 2);
    drawParts(model);
    if (MODEL_LightingOn()) MODEL_LightBat(batColours, MODEL_BATCOLOURS, MODEL_Bat.lighting);
    // The trail is drawn at once, while the figure and bat wait in the pools until the flush, so
    // they are painted after it.
    if (MODEL_BatTrail.on || power) MODEL_DrawBatEffect(MODEL_Bat.trail, player);
    float transform[12];
    // A copy is scaled, so that the swelling does not build up in MODEL_Bat from frame to frame.
    std::memcpy(transform, MODEL_Bat.transform, sizeof transform);
    if (power) {
        // Runs from 1.8 at pulse 0 down to 1.0 at pulse 23. The first axis keeps its length and
        // the other two grow.
        const float f = 1.0f + pulseSwing() * 0.8f / 23.0f;
        MODEL_ScaleMatrixColumns(transform, 1.0f, f, f);
    }
    gatherBat(transform, MODEL_BatKind(player));
    MODEL_FlushPolygons(2);
}

void MODEL_DrawLooseBat(const ViewRecord*, FigureAnim* owner) {
    // The owner may be null; the bat is then drawn unmirrored and with kind 0.
    openFigure(owner != nullptr && (owner->flags & ANIMF_MIRRORED) ? 1 : 2);
    if (MODEL_LightingOn()) MODEL_LightBat(batColours, MODEL_BATCOLOURS, MODEL_Bat.lighting);
    if (MODEL_BatTrail.on) MODEL_DrawBatEffect(MODEL_Bat.trail, owner);
    gatherBat(MODEL_Bat.transform, owner != nullptr ? MODEL_BatKind(owner) : 0);
    MODEL_FlushPolygons(2);
}

namespace {

struct TrailKind {
    int32_t alphaState;
    float alpha, red, green, blue;
};
constexpr TrailKind trailKinds[5] = {
    {0, 0.15f, 0.14f, 0.14f, 0.14f},
    {1, 1.0f, 0.462f, 0.36f, 0.14f},
    {1, 1.0f, 0.4675f, 0.1955f, 0.0f},
    {1, 1.0f, 0.4675f, 0.1955f, 0.0f} /* 3 never asked: kinds are taken mod 3 */,
    {1, 1.0f, 1.0f, 0.0f, 0.0f}};
constexpr float plainRamp[MODEL_BATSLOTS] = {0.0f, 0.083f, 0.166f, 0.25f, 0.333f, 0.416f,
                                             0.5f, 0.583f, 0.666f, 0.75f, 0.833f, 0.916f};

// Steps outside the table are clamped. Kind 4 starts brighter, at 0.4, and gains 0.05 a step, so
// step 4 gives 0.6.
float rampOf(int32_t kind, int32_t step) {
    if (step < 0) step = 0;
    if (step >= MODEL_BATSLOTS) step = MODEL_BATSLOTS - 1;
    return kind == 4 ? 0.4f + 0.05f * static_cast<float>(step) : plainRamp[step];
}

VEXHAL_VERTEX trailVertices[2 * MODEL_BATSLOTS];
uint8_t trailCodes[2 * MODEL_BATSLOTS];

}  // namespace

// The ramp dims the colour but not the alpha. Kind 1 at step 6 has ramp 0.5, which gives red 58,
// green 45 and blue 17: 0xFF3A2D11. An unknown kind is treated as 0.
uint32_t MODEL_TrailColour(int32_t kind, int32_t step) {
    const TrailKind& t = trailKinds[kind >= 0 && kind < 5 ? kind : 0];
    const float r = rampOf(kind, step);
    auto byte = [](float v) { return static_cast<uint32_t>(255.0f * v) & 0xFFu; };
    return byte(t.alpha) << 24 | byte(t.red * r) << 16 | byte(t.green * r) << 8 | byte(t.blue * r);
}

// Each call stores the bat's current two points in the ring, then joins neighbouring samples with
// quads, newest first. It therefore has to be called once a frame for the trail to follow the
// swing. Software mode stores and draws nothing.
void MODEL_DrawBatEffect(const float trail[2][3], FigureAnim* player) {
    if (software()) return;
    BatEffect& e = MODEL_BatTrail;
    const int32_t kind = MODEL_PowerState() ? 4 : (player != nullptr ? MODEL_BatKind(player) % 3 : 0);
    std::memcpy(e.ring[e.slot], trail, sizeof e.ring[0]);
    // A single sample has no neighbour to join, so the first call only records it.
    if (e.count == 0) {
        e.count = 1;
        e.slot = (e.slot + 1) % MODEL_BATSLOTS;
        return;
    }
    // Transforms just the slots filled so far: with count 1 that is two samples, hence four
    // points.
    int32_t points = 2 * e.count + 2;
    if (points > 2 * MODEL_BATSLOTS) points = 2 * MODEL_BATSLOTS;
    uint8_t* codes = GRAPH_setoutcodes(trailCodes);
    GRAPH_transform(GRAPH_XFROTATE | GRAPH_XFTRANSLATE | GRAPH_XFPROJECT | GRAPH_XFOUTCODES, points,
                    &e.ring[0][0][0], trailVertices);
    GRAPH_setoutcodes(codes);
    DTEX_settexture(0);
    const intptr_t savedAlpha = VEXHAL_procs.getstate != nullptr ? VEXHAL_procs.getstate(STATE_ALPHA) : 0;
    setState(STATE_ALPHA, trailKinds[kind].alphaState);
    for (int32_t i = 0; i < e.count; ++i) {
        // The slot sample i steps back and the one before it, wrapped round the ring. With slot 0
        // and i = 0, p is the last slot.
        const int32_t c = (e.slot - i + MODEL_BATSLOTS) % MODEL_BATSLOTS;
        const int32_t p = (c + MODEL_BATSLOTS - 1) % MODEL_BATSLOTS;
        if (2 * c + 1 >= points || 2 * p + 1 >= points) continue;
        // One edge of the ribbon is fully transparent, so the colour fades out across its width.
        // Along its length it dims toward older samples: with count 3 the newest quad runs from
        // step 3 to 2 and the oldest from 1 to 0.
        trailVertices[2 * c].colour = trailVertices[2 * p].colour = 0;
        trailVertices[2 * c + 1].colour = MODEL_TrailColour(kind, e.count - i);
        trailVertices[2 * p + 1].colour = MODEL_TrailColour(kind, e.count - i - 1);
        const uint32_t quad[4] = {static_cast<uint32_t>(2 * p), static_cast<uint32_t>(2 * p + 1),
                                  static_cast<uint32_t>(2 * c + 1), static_cast<uint32_t>(2 * c)};
        GRAPH_drawquadsclip(1, trailVertices, quad, trailCodes);
    }
    if (e.count < MODEL_BATSEGMENTS) ++e.count;
    e.slot = (e.slot + 1) % MODEL_BATSLOTS;
    setState(STATE_ALPHA, savedAlpha);
}

void MODEL_ResetBatEffect() {
    // In the power state the trail runs whether or not it is switched on, so it must not be cut
    // short.
    if (MODEL_PowerState()) return;
    // Slot and count go back together, because the number of points to transform assumes that the
    // ring fills from slot 0.
    MODEL_BatTrail.slot = 0;
    MODEL_BatTrail.count = 0;
}

void MODEL_BatEffectOn() { MODEL_SetBatEffect(1); }
void MODEL_BatEffectOff() { MODEL_BatTrail.on = 0; }

void MODEL_SetBatEffect(int32_t on) {
    // Only a change from off to on clears the ring; otherwise the first quad would join the end of
    // the last swing to the new one. Switching on again midway keeps the trail.
    if (on && !MODEL_BatTrail.on) MODEL_ResetBatEffect();
    MODEL_BatTrail.on = on ? 1 : 0;
}

int MODEL_IsBatEffectOn() { return MODEL_BatTrail.on; }

// ---- The draw list -------------------------------------------------------------------------

DrawEntry MODEL_DrawList[MODEL_DRAWLIST] = {};
int32_t MODEL_DrawCount = 0;

void MODEL_ClearDrawList() {
    for (DrawEntry& e : MODEL_DrawList) e = {};
    MODEL_DrawCount = 0;
}

// Keeps the list in falling key order between different kinds. With players at 90 and 50, a ball
// at 70 goes in between. Entries of the same kind are not compared, so a new one goes ahead of its
// own kind unless another kind with an equal or higher key stands between. Returns 0 when the last
// slot is taken.
int MODEL_InsertDraw(const DrawEntry& entry) {
    if (MODEL_DrawList[MODEL_DRAWLIST - 1].kind != DRAW_NONE) return 0;
    int32_t after = -1;
    for (int32_t i = MODEL_DRAWLIST - 1; i >= 0; --i) {
        const DrawEntry& e = MODEL_DrawList[i];
        if (e.kind == DRAW_NONE || e.kind == entry.kind) continue;
        if (e.key >= entry.key) {
            after = i;
            break;
        }
    }
    // Shifts from the end downward so that no entry is overwritten before it has moved.
    for (int32_t i = MODEL_DRAWLIST - 1; i > after + 1; --i) MODEL_DrawList[i] = MODEL_DrawList[i - 1];
    MODEL_DrawList[after + 1] = entry;
    if (MODEL_DrawCount < MODEL_DRAWLIST) ++MODEL_DrawCount;
    return 1;
}

namespace {

float runtimeMatrix[9];
float runtimeTranslation[3];

// Loads the view into the runtime's matrix and translation, which MODEL_TransformToPool and the
// trail use; the figure routines do not read their view argument for this.
void setRuntimeView(const ViewRecord* view, float scale) {
    VIEW_RuntimeTransform(view, scale, runtimeMatrix, runtimeTranslation);
    GRAPH_setmatrix(runtimeMatrix);
    GRAPH_settranslation(runtimeTranslation);
}

bool batLoose() { return MATCH_state.bat.state == 2; }

void drawEntry(const DrawEntry& e, ViewRecord* view) {
    const ANIM_MatchHooks& h = anim_hooks();
    switch (e.kind) {
    case DRAW_PLAYER:
        if (!SCENE_Detail.players || e.model == nullptr) return;
        if (h.rewardActive != nullptr && h.rewardActive(e.figure, 21)) return;
        // A loose bat has an entry of its own, so the batter is drawn without one and the bat does
        // not appear twice.
        if ((e.figure->flags & ANIMF_BAT) && !batLoose())
            MODEL_DrawFigureWithBat(e.model, view, e.figure);
        else
            MODEL_DrawFigure(e.model, view, e.figure);
        return;
    case DRAW_FIGURE:
        if (SCENE_Detail.players && e.model != nullptr) MODEL_DrawFigure(e.model, view, e.figure);
        return;
    case DRAW_BALL:
        // The ball does not go through openFigure, so the culling state has to be set here.
        setState(STATE_CULL, 2);
        SCENE_OrientBall();
        SCENE_DrawBall(SCENE_BallTransform, view, 0xFFFFFFFFu);
        return;
    case DRAW_LOOSEBAT: MODEL_DrawLooseBat(view, e.figure); return;
    default: return;
    }
}

}  // namespace

void SCENE_DrawModels(ViewRecord* view, int32_t pass) {
    VIEW_Scale(view, 4.0f);
    // The figures are posed at four times field scale; the runtime takes them to camera space.
    setRuntimeView(view, 0.25f);
    // The ball joins the list on the first pass only; in other cases its trail is reset.
    if (pass == 0 && SCENE_BallShown())
        SCENE_InsertBall();
    else
        SCENE_ResetBallTrail();
    // Insertions must be finished before the walk below, which takes the slots in order and passes
    // over empty ones. The list is not cleared here.
    if (batLoose()) SCENE_InsertLooseBat();
    for (const DrawEntry& e : MODEL_DrawList) drawEntry(e, view);
    setState(STATE_CULL, 0);
    // 4 * 0.25 is exactly 1 in floating point, so the caller's view gets its scale back without
    // drift from repeated frames.
    VIEW_Scale(view, 0.25f);
    setRuntimeView(view, 1.0f);
}
