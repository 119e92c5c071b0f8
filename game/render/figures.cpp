// Player figures and level of detail: the render-model pool and the frame's figure pass.
#include "game/render/figures.h"

#include <cstring>

#include "game/broadcast/camera.h"
#include "game/league/player.h"
#include "game/league/reward.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/render/animlocal.h"
#include "game/render/balldraw.h"
#include "game/render/face.h"
#include "game/render/mound.h"
#include "game/render/scenedetail.h"
#include "game/render/vecmat.h"
#include "tolm/cmn/maths.h"
#include "tolm/pc/screensize.h"

// Runs from small to large. SCENE_AssembleModel takes the first free slot that is big enough, so
// this order keeps large slots for detailed figures. The slot counts must add up to
// SCENE_MODELSLOTS.
const ModelClass SCENE_ModelClasses[SCENE_MODELCLASSES] = {
    {26, 92, 68}, {18, 179, 130}, {16, 501, 270}, {14, 822, 362}};

namespace {

// "ModelRends": the slots and a used byte each; "MdlBuf": every slot's vertices, then colours.
RenderModel* slots = nullptr;
// Points into the block that slots owns, just past the last slot, so it is not freed by itself.
uint8_t* slotUsed = nullptr;
void* buffers = nullptr;

}  // namespace

// Gives null before allocation as well as for a bad index, which SCENE_ModelSlotUsed turns into 0.
RenderModel* SCENE_ModelSlot(int32_t index) {
    return slots != nullptr && index >= 0 && index < SCENE_MODELSLOTS ? &slots[index] : nullptr;
}

int32_t SCENE_ModelSlotUsed(int32_t index) { return SCENE_ModelSlot(index) != nullptr ? slotUsed[index] : 0; }

void SCENE_FreePlayerModels() {
    anim_free(slots);
    anim_free(buffers);
    slots = nullptr;
    slotUsed = nullptr;
    buffers = nullptr;
}

void SCENE_AllocPlayerModels() {
    SCENE_FreePlayerModels();
    size_t vertexFloats = 0, colourWords = 0;
    for (const ModelClass& c : SCENE_ModelClasses) {
        vertexFloats += size_t(c.slots) * c.vertices * 3;
        colourWords += size_t(c.slots) * c.colours;
    }
    // One byte per slot is added after the slots for the used marks.
    const size_t rends = sizeof(RenderModel) * SCENE_MODELSLOTS + SCENE_MODELSLOTS;
    slots = static_cast<RenderModel*>(anim_alloc("ModelRends", static_cast<int32_t>(rends)));
    buffers = anim_alloc("MdlBuf", static_cast<int32_t>(vertexFloats * 4 + colourWords * 4));
    // The pool exists whole or not at all: if one block fails, both are released, and
    // SCENE_AssembleModel then returns null because slots is null.
    if (slots == nullptr || buffers == nullptr) {
        SCENE_FreePlayerModels();
        return;
    }
    slotUsed = reinterpret_cast<uint8_t*>(slots + SCENE_MODELSLOTS);
    auto* vertices = static_cast<float*>(buffers);
    // Colours begin after the last float of the last slot. Both kinds take 4 bytes, so the
    // alignment holds.
    auto* colours = reinterpret_cast<uint32_t*>(vertices + vertexFloats);
    int32_t n = 0;
    for (const ModelClass& c : SCENE_ModelClasses) {
        for (int32_t i = 0; i < c.slots; ++i, ++n) {
            RenderModel& m = slots[n];
            m = {};
            for (RenderPart& p : m.parts) p.morphSlot = -1;
            m.capacity = c.vertices;
            m.colourCapacity = c.colours;
            m.vertices = vertices;
            m.colours = colours;
            // Hands each slot its own stretch of the buffer: 276 floats for a slot of 92 vertices.
            vertices += 3 * c.vertices;
            colours += c.colours;
            slotUsed[n] = 0;
        }
    }
}

// Marks the slots free but leaves their contents, so models handed out earlier must not be used
// once new ones are assembled.
void SCENE_ReleaseModels() {
    if (slotUsed != nullptr) std::memset(slotUsed, 0, SCENE_MODELSLOTS);
}

// ---- Part lists -----------------------------------------------------------------------------

namespace {

// The high bit marks a part taken from the morph state; the low 15 bits are its model number, as
// SCENE_AssembleModel splits it.
constexpr int32_t MORPHPART = 0x8000 | ANIM_MORPHMODEL;

struct PartList {
    int32_t count;
    int32_t parts[8];
};

// Batting side, fielding side, catcher, home-plate umpire, field umpire; by level.
constexpr PartList lists[5][4] = {
    {{8, {30, 21, 25, 28, 29, 20, MORPHPART, 19}},
     {8, {44, 38, 43, 36, 42, 37, 34, 35}},
     {3, {4, 7, 8}},
     {2, {12, 14}}},
    {{7, {30, 21, 25, 28, 29, 17, MORPHPART}},
     {7, {44, 38, 43, 36, 42, 33, 34}},
     {3, {4, 7, 6}},
     {2, {12, 13}}},
    {{7, {15, 30, 21, 25, 28, 29, 17}}, {7, {31, 44, 38, 43, 36, 42, 33}}, {4, {4, 7, 6, 3}}, {2, {12, 13}}},
    {{7, {15, 30, 26, 27, 28, 29, 20}}, {7, {31, 44, 45, 46, 36, 42, 37}}, {4, {4, 7, 8, 3}}, {2, {12, 14}}},
    {{7, {MORPHPART, 30, 26, 27, 28, 29, 20}},
     {7, {34, 44, 45, 46, 36, 42, 37}},
     {3, {4, 7, 8}},
     {2, {12, 14}}},
};

// Jersey parts of levels 0..2: the odd-length form first, then the even-length first part.
constexpr int32_t jersey[3][4] = {{24, 22, 23, 16}, {41, 39, 40, 32}, {11, 9, 10, 5}};

int32_t copyList(const PartList& l, int32_t* out) {
    for (int32_t i = 0; i < l.count; ++i) out[i] = l.parts[i];
    return l.count;
}

// An unknown player or subject counts as odd, which picks the first jersey form.
bool nameIsEven(const PlayerActor* player) {
    FaceSubject subject;
    if (player == nullptr || !FACE_SubjectOf(player, &subject)) return false;
    return FACE_JerseyNameIsOdd(&subject) == 0;
}

}  // namespace

// out needs room for MODEL_MAXPARTS entries, since the jersey adds three to the list copied here.
int32_t SCENE_PlayerPartList(const PlayerActor* player, int32_t level, int32_t* out) {
    if (level < 0 || level > 3) return 0;
    const uint32_t flags = player->figure.flags;
    int32_t kind = 0;
    // Both flags are needed for the catcher's list; with the catcher flag alone the player gets
    // the batting side's.
    if ((flags & (ANIMF_CATCHER | ANIMF_FIELDING)) == (ANIMF_CATCHER | ANIMF_FIELDING))
        kind = 2;
    else if (flags & ANIMF_FIELDING)
        kind = 1;
    const int32_t n = copyList(lists[kind][level], out);
    // Level 3 goes without separate jersey parts.
    return level < 3 ? SCENE_AddJerseyParts(player, n, out, level) : n;
}

int32_t SCENE_UmpirePartList(int32_t homePlate, int32_t level, int32_t* out) {
    if (level < 0 || level > 3) return 0;
    return copyList(lists[homePlate ? 3 : 4][level], out);
}

int32_t SCENE_AddJerseyParts(const PlayerActor* player, int32_t count, int32_t* list, int32_t level) {
    if (level < 0 || level > 2 || count < 2 || count + 3 > MODEL_MAXPARTS) return count;
    // Moves the tail from the back so that nothing is overwritten before it is copied. The
    // catcher's 4, 7, 6 at level 1 becomes 4, 7, 41, 39, 40, 6, or has 32 in place of 41 for an
    // even name.
    for (int32_t i = count - 1; i >= 2; --i) list[i + 3] = list[i];
    const int32_t* j = jersey[level];
    list[2] = nameIsEven(player) ? j[3] : j[0];
    list[3] = j[1];
    list[4] = j[2];
    return count + 3;
}

// Resolves the parts and adds up their needs before looking for a slot, so a failure leaves no
// slot marked. The result stays claimed until SCENE_ReleaseModels.
RenderModel* SCENE_AssembleModel(const int32_t* parts, int32_t count, const PlayerActor* player,
                                 int32_t homePlate, int32_t level) {
    if (slots == nullptr || count <= 0 || count > MODEL_MAXPARTS) return nullptr;
    RenderPart chosen[MODEL_MAXPARTS];
    int64_t vertices = 0, colours = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t number = parts[i];
        const MorphState* morph = ANIM_Morph();
        const bool morphed = (number & 0x8000) != 0;
        // A morph part counts only while the morph state holds that very model. Otherwise it is
        // treated as missing, and one missing part fails the whole figure.
        const ModelRecord* m =
            morphed ? (morph->model == (number & 0x7FFF) ? morph->record : nullptr) : ANIM_GetModel(number);
        if (m == nullptr) return nullptr;
        chosen[i] = {m,
                     static_cast<int32_t>(MODEL_QUADBYTES * m->word[MESH_QUADCOUNT] +
                                          MODEL_TRIANGLEBYTES * m->word[MESH_TRIANGLECOUNT]),
                     number, morphed ? 0 : -1};
        vertices += m->count;
        colours += m->word[MESH_LIT];
    }
    for (int32_t s = 0; s < SCENE_MODELSLOTS; ++s) {
        RenderModel& r = slots[s];
        // First fit by vertices and colours; a small figure may take a large slot when the small
        // ones are gone.
        if (slotUsed[s] || r.capacity < vertices || r.colourCapacity < colours) continue;
        slotUsed[s] = 1;
        r.partCount = count;
        // Clears the places beyond count, which may still hold parts of the slot's last figure.
        for (int32_t i = 0; i < MODEL_MAXPARTS; ++i)
            r.parts[i] = i < count ? chosen[i] : RenderPart{nullptr, 0, 0, -1};
        (void)homePlate;
        FACE_ChooseParts(r.choices, player, level);
        return &r;
    }
    // No slot is left that fits; SCENE_PlayerModel and SCENE_UmpireModel then go on to the next
    // level.
    return nullptr;
}

// The limits are stored in units of 64 and exclude the limit itself: with a distance of 10, metric
// 639 is inside and 640 is not.
int32_t SCENE_LevelOf(int32_t metric) {
    for (int32_t level = 0; level < 3; ++level)
        if (metric < 64 * SCENE_LodDistances[level]) return level;
    return 3;
}

// Starts at the first level whose limit the metric is under and moves to later ones when the parts
// or a slot cannot be had. Level 3 has no limit and is the last resort, so null is still possible.
RenderModel* SCENE_PlayerModel(PlayerActor* player, int32_t metric) {
    int32_t list[MODEL_MAXPARTS];
    for (int32_t level = 0; level < 3; ++level) {
        if (metric >= 64 * SCENE_LodDistances[level]) continue;
        const int32_t n = SCENE_PlayerPartList(player, level, list);
        if (RenderModel* r = SCENE_AssembleModel(list, n, player, 0, level)) return r;
    }
    const int32_t n = SCENE_PlayerPartList(player, 3, list);
    return SCENE_AssembleModel(list, n, player, 0, 3);
}

RenderModel* SCENE_UmpireModel(int32_t metric, int32_t homePlate) {
    int32_t list[MODEL_MAXPARTS];
    for (int32_t level = 0; level < 3; ++level) {
        if (metric >= 64 * SCENE_LodDistances[level]) continue;
        const int32_t n = SCENE_UmpirePartList(homePlate, level, list);
        if (RenderModel* r = SCENE_AssembleModel(list, n, nullptr, homePlate, level)) return r;
    }
    const int32_t n = SCENE_UmpirePartList(homePlate, 3, list);
    return SCENE_AssembleModel(list, n, nullptr, homePlate, 3);
}

// ---- The frame's figures ----------------------------------------------------------------------

float SCENE_DistanceMetric(const ViewRecord* view, float depth) {
    // Whole-number arithmetic: a height of 480 becomes 600. A larger focalY lowers the metric, so
    // a zoomed view picks detail as if the figure were nearer. A focalY of zero gives 0, which
    // keepFigures drops.
    const float height = static_cast<float>(GRAPH_screensize().height * 300 / 240);
    return view->focalY != 0.0f ? height * depth / view->focalY : 0.0f;
}

namespace {

bool battingView() {
    const ANIM_MatchHooks& h = anim_hooks();
    return CAMERA_State.battingViewFlag != 0 && !CAMERA_IsNamedCameraActive() &&
           !(h.replayPlaying && h.replayPlaying());
}

FigureAnim* roleFigure(uint32_t handle) {
    PlayerActor* a = MATCH_Actor(MATCH_state, handle);
    return a != nullptr ? &a->figure : nullptr;
}

// Rejects the box only if its eight corners share a clip bit, that is, lie beyond one common edge.
// It can pass a box that is not visible, which jointsInView then settles.
bool boxInView(const FigureEntry& e, const ViewRecord* view) {
    int32_t xy[16];
    float depth[8];
    uint32_t codes[8];
    VIEW_ProjectClipPoints(8, &e.box[0][0], view, xy, depth, codes);
    uint32_t all = 0xFFFFFFFFu;
    for (uint32_t c : codes) all &= c;
    return all == 0;
}

bool jointsInView(FigureEntry& e, const ViewRecord* view) {
    int32_t* owner = ANIM_OwnerPosition(e.figure);
    // The pose must be computed before the matrices, and both before the positions are read. They
    // stay with the figure, and SCENE_PlaceBat and the shadows use the matrices later in the
    // frame.
    ANIM_ComputePose(e.figure, owner);
    ANIM_BuildJointMatrices(e.figure, owner, (e.figure->flags & ANIMF_MIRRORED) ? 1 : 0);
    const int16_t* joints = ANIM_JointPositions(e.figure);
    if (joints == nullptr) return false;
    for (int32_t j = 0; j < e.figure->jointCount; ++j) {
        const float p[3] = {static_cast<float>(joints[4 * j]), static_cast<float>(joints[4 * j + 1]),
                            static_cast<float>(joints[4 * j + 2])};
        int32_t xy[2];
        float depth;
        uint32_t code;
        VIEW_ProjectClipPoints(1, p, view, xy, &depth, &code);
        // One joint with a clear code is enough. The pose is complete by then, so stopping early
        // loses nothing.
        if (code == 0) return true;
    }
    return false;
}

}  // namespace

// count must not exceed SCENE_FIGURES, the size of the local arrays. Besides sorting by depth,
// this decides visibility and poses the figures that may be seen.
void SCENE_SortFigures(FigureEntry* entries, int32_t count, int32_t pass, const ViewRecord* view) {
    if (count <= 0) return;
    int32_t keys[SCENE_FIGURES], order[SCENE_FIGURES];
    for (int32_t i = 0; i < count; ++i) {
        keys[i] = VIEW_Truncate(entries[i].depth);
        order[i] = i;
    }
    SORT_keyvalue(count, keys, order);
    FigureEntry sorted[SCENE_FIGURES];
    for (int32_t i = 0; i < count; ++i) sorted[i] = entries[order[i]];
    std::memcpy(entries, sorted, sizeof(FigureEntry) * count);

    const bool batting = pass == 0 && battingView();
    // The catcher and plate umpire are left out of the batting view, unless the camera setting is
    // 3, and are not posed either.
    const bool hideBehind = batting && SETTINGS_block.cameraView[0] != 3;
    FigureAnim* catcher = roleFigure(MATCH_state.catcher);
    FigureAnim* batter = roleFigure(MATCH_state.batter);
    FigureAnim* plateUmpire = &MATCH_state.umpires[0].figure;
    for (int32_t i = count - 1; i >= 0; --i) {
        FigureEntry& e = entries[i];
        e.visible = 0;
        if (hideBehind && (e.figure == catcher || e.figure == plateUmpire)) continue;
        // Near figures and the batter skip the box test, but still need a joint on screen.
        const bool candidate = e.nearFlag || (batting && e.figure == batter) || boxInView(e, view);
        if (candidate) e.visible = jointsInView(e, view) ? 1 : 0;
    }
}

namespace {

int32_t gatherFigures(FigureEntry* entries, float* points) {
    int32_t n = 0;
    auto add = [&](int32_t number, FigureAnim* figure, int32_t* position) {
        // Writes the mound height into the actor's own position, so the match state changes here
        // and not just the entry.
        position[1] = MOUND_Height(position);
        FigureEntry& e = entries[n];
        e = {};
        e.number = number;
        e.figure = figure;
        e.position = position;
        // Field positions times 4 give model scale, which is why SCENE_DrawPlayers scales the view
        // by 4 before these points are transformed.
        for (int k = 0; k < 3; ++k) points[3 * n + k] = static_cast<float>(position[k] * 4);
        ++n;
    };
    for (int32_t i = 0; i < MATCH_ACTOR_COUNT; ++i) {
        PlayerActor& a = MATCH_state.actors[i];
        if (a.flags & ACTOR_ACTIVE) add(i, &a.figure, a.pos);
    }
    for (int32_t k = 0; k < MATCH_UMPIRES; ++k) {
        UmpireFigure& u = MATCH_state.umpires[k];
        // Umpires are numbered on from the actors, so MATCH_ACTOR_COUNT itself is the plate
        // umpire, a test SCENE_DrawPlayers relies on.
        if (u.word != 0) add(MATCH_ACTOR_COUNT + k, &u.figure, u.pos);
    }
    return n;
}

// Keeps the figures at metric above 80 with their boxes; the count kept.
int32_t keepFigures(FigureEntry* entries, int32_t n, const float* points, const ViewRecord* view) {
    float camera[SCENE_FIGURES * 3];
    VIEW_TransformPoints(n, points, view, camera);
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        const float m = SCENE_DistanceMetric(view, camera[3 * i + 2]);
        // Also removes figures behind the camera, whose depth makes the metric negative.
        if (m <= 80.0f) continue;
        // Copied out first, as the kept entries are packed to the front of the same array.
        FigureEntry e = entries[i];
        e.metric = m;
        e.depth = camera[3 * i + 2];
        e.nearFlag = m <= 848.0f ? 1 : 0;
        // Bits 0, 1 and 2 of c choose the side in x, y and z: corner 5 is +256, -128, +256. The
        // height is absolute, while x and z are relative to the figure.
        for (int c = 0; c < 8; ++c) {
            e.box[c][0] = points[3 * i] + ((c & 1) ? 256.0f : -256.0f);
            e.box[c][1] = (c & 2) ? 512.0f : -128.0f;
            e.box[c][2] = points[3 * i + 2] + ((c & 4) ? 256.0f : -256.0f);
        }
        entries[kept++] = e;
    }
    return kept;
}

}  // namespace

void SCENE_DrawPlayers(ViewRecord* view) {
    SCENE_ReleaseModels();
    MODEL_ClearDrawList();
    FigureEntry entries[SCENE_FIGURES];
    float points[SCENE_FIGURES * 3];
    int32_t n = gatherFigures(entries, points);
    // In force until the matching 0.25 at the end; bat, ball and figures are all measured in
    // between.
    VIEW_Scale(view, 4.0f);
    const bool loose = MATCH_state.bat.state == 2;
    if (loose) SCENE_PlaceBat(view, nullptr, nullptr);
    if (SCENE_BallShown()) SCENE_BallDepth(view);
    n = keepFigures(entries, n, points, view);
    SCENE_SortFigures(entries, n, 0, view);
    bool batPlaced = loose;
    for (int32_t i = n - 1; i >= 0; --i) {
        FigureEntry& e = entries[i];
        if (!e.visible) continue;
        const bool player = e.number < MATCH_ACTOR_COUNT;
        const int32_t metric = VIEW_Truncate(e.metric);
        RenderModel* model = player ? SCENE_PlayerModel(&MATCH_state.actors[e.number], metric)
                                    : SCENE_UmpireModel(metric, e.number == MATCH_ACTOR_COUNT);
        // Set before SCENE_PlaceBat, which reads it to choose the sign of the heading.
        if (model != nullptr) model->mirrored = e.figure->lastMirror;
        // Stored at the sorted index, so hidden figures leave gaps, and a figure without a model
        // is still listed. Readers of the list must test for a null model.
        MODEL_DrawList[i] = {player ? DRAW_PLAYER : DRAW_FIGURE, VIEW_Truncate(e.depth), e.figure, model};
        if (i + 1 > MODEL_DrawCount) MODEL_DrawCount = i + 1;
        // Only one bat is placed, so a second player with the flag, or any player while the bat
        // lies loose, gets none.
        if (player && !batPlaced && (e.figure->flags & ANIMF_BAT) && model != nullptr) {
            SCENE_PlaceBat(view, e.figure, model);
            batPlaced = true;
        }
        if (model == nullptr) continue;
        model->distance = metric / 4;
        MODEL_LightFigure(model, model->vertices, e.figure);
    }
    VIEW_Scale(view, 0.25f);
}

void SCENE_PlaceBat(const ViewRecord* view, FigureAnim* holder, const RenderModel* model) {
    BatRecord& b = MODEL_Bat;
    if (holder != nullptr && model != nullptr) {
        const int32_t heading = model->mirrored ? holder->heading : -holder->heading;
        const int16_t* angles = ANIM_JointAngles(holder);
        const float* mats = ANIM_JointMatrices(holder);
        // Without a usable pose the bat keeps its former placement.
        if (angles == nullptr || mats == nullptr || holder->jointCount <= MODEL_BATJOINT) return;
        const int16_t* a = angles + 4 * MODEL_BATJOINT;
        MODEL_BuildRotation(b.transform, a[0], a[1], a[2] + (1024 - heading) * 8, model->mirrored);
        std::memcpy(b.transform + 9, mats + 12 * MODEL_BATJOINT + 9, 3 * sizeof(float));
    } else {
        std::memcpy(b.transform, MATCH_state.bat.orientation, 9 * sizeof(float));
        // A position of 65536 becomes 4.0, the same factor of four as for the figures.
        for (int k = 0; k < 3; ++k)
            b.transform[9 + k] = static_cast<float>(MATCH_state.bat.pos[k]) / 16384.0f;
    }
    // Taken before the scaling below, so that lighting works with the unscaled rotation.
    std::memcpy(b.lighting, b.transform, sizeof b.lighting);
    const int32_t team = MATCH_state.teams[MATCH_state.battingSide & 1];
    // Reward 22 gives one and a half times the usual 0.25 and wins over 23, which halves it.
    const float size = REWARD_IsActiveForTeam(22, team)   ? 0.375f
                       : REWARD_IsActiveForTeam(23, team) ? 0.125f
                                                          : 0.25f;
    MODEL_ScaleMatrixColumns(b.transform, size, size, size);
    static constexpr float ends[6] = {0.0f, 0.0f, 0.0f, 0.0f, 1000.0f, 0.0f};
    // Runs the bat's own origin and a point 1000 along its y axis through the scaled transform. At
    // the usual size the two ends lie 250 apart.
    for (int p = 0; p < 2; ++p)
        for (int r = 0; r < 3; ++r)
            b.trail[p][r] = b.transform[3 * r] * ends[3 * p] + b.transform[3 * r + 1] * ends[3 * p + 1] +
                            b.transform[3 * r + 2] * ends[3 * p + 2] + b.transform[9 + r];
    // A held bat needs no depth of its own; a loose one is measured here, with the view still
    // scaled by 4.
    if (holder != nullptr) return;
    float camera[6];
    VIEW_TransformPoints(2, &b.trail[0][0], view, camera);
    b.key = VIEW_Truncate(camera[2]);
    b.screenDepth = b.key / 4;
}

// Expects the view at scale 4, like the points it builds, so it belongs between the two VIEW_Scale
// calls.
int32_t SCENE_BallDepth(const ViewRecord* view) {
    const float p[3] = {static_cast<float>(MATCH_state.ball.pos[0] * 4),
                        static_cast<float>(MATCH_state.ball.pos[1] * 4),
                        static_cast<float>(MATCH_state.ball.pos[2] * 4)};
    float camera[3];
    VIEW_TransformPoints(1, p, view, camera);
    SCENE_BallKey = VIEW_Truncate(camera[2]);
    return SCENE_BallKey;
}

void MODEL_SetupPlayer(int32_t side, int32_t slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= 10) return;
    // Ten actors to a side: side 1, slot 3 is actor 13.
    PlayerActor& a = MATCH_state.actors[10 * side + slot];
    const int32_t team = MATCH_state.teams[side];
    int32_t variant = -1;
    static constexpr int32_t rewards[4][2] = {{0, 1000}, {1, 1001}, {14, 1002}, {15, 1003}};
    // The first active reward wins, so the table's order is its priority; -1 remains when none is
    // active.
    for (const auto& r : rewards) {
        if (REWARD_IsActiveForTeam(r[0], team)) {
            variant = r[1];
            break;
        }
    }
    a.figure.bodyVariant = variant;
    const PlayerRecord* record = MATCH_Record(MATCH_state, a.record);
    // A missing record reads as zero, so both body values below become 0.
    const uint32_t w0 = record != nullptr ? record->w[0] : 0;
    int32_t height = 65536, girth = 65536;
    PLAYER_SetSpecialModel(variant);
    // Passes the top 7 bits of the word and the 9 bits from bit 16. The scales go in as 65536 and
    // are read back afterwards.
    PLAYER_ComputeBodyScale(&height, &girth, static_cast<int32_t>(w0 >> 25),
                            static_cast<int32_t>((w0 >> 16) & 0x1FF));
    a.figure.heightScale = height;
    // Movement takes the same scale as height, so stride and size change together.
    a.figure.travelRate = height;
    a.figure.girthScale = girth;
}

void SCENE_MarkAllFacesForRepaint() {
    // Adds the flag without disturbing the others, on inactive actors too.
    for (PlayerActor& a : MATCH_state.actors) a.flags |= SCENE_FACEREPAINT;
}
