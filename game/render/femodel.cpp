// The front end's player model: loading, playback, posing, camera and heading moves, and the
// display modes and poses of the create-a-player screen.
#include "game/render/femodel.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/league/player.h"
#include "game/render/animlocal.h"
#include "game/render/femodeldraw.h"
#include "game/screens/create.h"
#include "tolm/cmn/maths.h"

// Keeps one loaded model and its playback state in the file-wide fe, and turns elapsed ticks into
// joint angles, a root position, a camera and a heading. FEMODEL_Init must succeed before the
// state calls have any effect. SetPose picks the sequence, FEMODEL_Animate advances the clock, and
// poseNow hands the frame to FEMODEL_Pose, whose Posing helper decodes keys and steps between
// them. The key cursor lives in FeModel, so code that swaps the data being played sets
// previousSequence and previousFrame to FEMODEL_NONE to force a fresh decode.
const int32_t FEMODEL_Relocation[12] = {49232, 49844, -1, 58948, 59560, -1,
                                        63816, 64428, -1, 67132, -1,    198028};

namespace {

// One decoded key holds three root values, three angles for each joint and a last value whose low
// byte is the span shift.
constexpr int maxValues = ANIM_MAXJOINTS * 3 + 4;
// Differs from FEMODEL_NONE, so a reset previousSequence can't be mistaken for the stance.
constexpr int stanceSequence = -2;  // the sequence number that stands for the stance file

struct Loaded {
    uint8_t* file;
    uint32_t size;
    AnimSkeleton skeletons[ANIM_SKELETONS];
    ModelRecord models[FEMODEL_MODELS];
    AnimSequence sequences[FEMODEL_SEQUENCES];
    uint16_t* totals;  // "FESeqTotals"
    FeModel* state;    // "MdlDef"
    // "StyleAnimDef": the stance file and its one sequence.
    uint8_t* stance;
    uint32_t stanceSize;
    AnimSequence stanceSeq;
    uint16_t stanceFrames;
};
Loaded fe;

constexpr FeCamera standingView{{0, 288, 1408, 0, 32768, 0, 5461, 4096}};
// Replaces the eye height in standingView whenever standing() is used; FEMODEL_SetBodySize keeps
// it current.
int32_t standingEye = 288;  // follows the body size

FeCamera standing() {
    FeCamera c = standingView;
    c.v[1] = standingEye;
    return c;
}

// Keeps the low 16 bits, so an angle passing the end of the range carries on from the other side:
// 40000 becomes -25536.
int16_t wrap16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v))); }

int32_t lerp16(int32_t from, int32_t to, int32_t e) {
    return anim_mul16(from, FEMODEL_ONE - e) + anim_mul16(to, e);
}

// Answers null for a number out of range or a file that isn't loaded. The stance entry counts only
// while fe.stance is set, because freeing the stance leaves stanceSeq as it was.
const AnimSequence* sequenceOf(int number) {
    if (number == stanceSequence) return fe.stance ? &fe.stanceSeq : nullptr;
    return number >= 0 && number < FEMODEL_SEQUENCES && fe.file ? &fe.sequences[number] : nullptr;
}

int framesOf(int number) {
    if (number == stanceSequence) return fe.stance ? fe.stanceFrames : 0;
    return number >= 0 && number < FEMODEL_SEQUENCES && fe.totals ? fe.totals[number] : 0;
}

bool stancePose(const FeModel* m) { return m->pose == 3 || m->pose == 4; }

// Poses 3 and 4 play the stance file whatever m->sequence holds.
int currentSequence(const FeModel* m) { return stancePose(m) ? stanceSequence : m->sequence; }

// ---- Posing -----------------------------------------------------------------------------------

struct Posing {
    // The key cursor, steps and key values persist in m between calls, while prevPose, prevRoot
    // and lastShift last for one call and mean something only after decodeNext has succeeded in
    // it.
    FeModel* m;
    const AnimSequence* q;
    int joints;
    int32_t speed, heightScale, heading;
    int mirrored;
    int16_t* root;
    int16_t* out;
    int16_t prevPose[ANIM_MAXJOINTS][3];
    int16_t prevRoot[3];
    int lastShift;

    // Each key sets the root from its own values: the model stays where it stands.
    void setRoot(const int16_t* v) {
        // Scales the key's root, flips x unless the model is mirrored, then rotates x and z by the
        // heading. The heading is baked in when the key is decoded, so a later turn reaches the
        // root with the next key.
        const int32_t a = 1024 - heading;
        int32_t s = 0, c = 0;
        FIXED_sincos(a, &s, &c);
        const int32_t x = anim_mul16(static_cast<int64_t>(v[0]) * 32, speed);
        const int32_t xs = mirrored ? x : -x;
        const int32_t z = anim_mul16(static_cast<int64_t>(v[2]) * 32, speed);
        m->keyRoot[0] = wrap16(anim_mul16(c, xs) + anim_mul16(s, z));
        m->keyRoot[2] = wrap16(anim_mul16(c, z) - anim_mul16(s, xs));
        m->keyRoot[1] = wrap16(anim_mul16(static_cast<int64_t>(v[1]) * 32, heightScale));
    }

    bool decodeNext() {
        // A missing or unreadable key returns before the cursor or the pose has changed.
        if (m->keyIndex + 1 >= q->keyCount) return false;
        int16_t v[maxValues];
        if (!ANIM_DecodeKey(q->data, q->size, ANIM_KeyOffset(q, m->keyIndex + 1), q->joints, v)) return false;
        m->keyIndex++;
        lastShift = v[q->joints * 3 + 3] & 0xFF;
        std::memcpy(prevRoot, m->keyRoot, sizeof prevRoot);
        setRoot(v);
        // The key lies 2^shift frames after the one before. Counting starts at -1, so a first key
        // with shift 0 lands on frame 0; a following key with shift 3 lands on frame 8.
        m->keyFrame += 1 << lastShift;
        for (int j = 0; j < joints; ++j)
            for (int a = 0; a < 3; ++a) {
                prevPose[j][a] = m->keyPose[j][a];
                const int16_t d = v[3 + 3 * j + a];
                // The key on frame 0 carries whole angles; later keys carry differences added to
                // the previous key. This is why keys can't be skipped and going back means
                // decoding from the start.
                m->keyPose[j][a] = m->keyFrame == 0 ? d : wrap16(m->keyPose[j][a] + d);
            }
        return true;
    }

    void outputKey() {
        // Each joint has four output values, of which the fourth is left untouched.
        for (int j = 0; j < joints; ++j)
            for (int a = 0; a < 3; ++a) out[4 * j + a] = m->keyPose[j][a];
        std::memcpy(root, m->keyRoot, sizeof m->keyRoot);
    }

    // Adds to what out and root already hold, so the caller must pass the same arrays, unchanged,
    // from one frame to the next while a span is being stepped.
    void advance(int32_t steps) {
        m->stepIndex += steps;
        for (int j = 0; j < joints; ++j)
            for (int a = 0; a < 3; ++a)
                out[4 * j + a] = wrap16(out[4 * j + a] + int64_t{m->jointSteps[j][a]} * steps);
        for (int a = 0; a < 3; ++a) root[a] = wrap16(root[a] + int64_t{m->rootStep[a]} * steps);
    }

    // Starts from the previous key and spreads the difference to the new one over 2^s equal steps.
    // With keyFrame 8, shift 3 and frame 3, the span starts at frame 0, advance(3) leaves
    // stepIndex at 2, and lastStep is 7, reached on frame 8.
    void beginSpan(int32_t f) {
        const int s = lastShift;
        m->interp = 2;
        m->lastStep = (1 << s) - 1;
        m->stepIndex = -1;
        for (int j = 0; j < joints; ++j)
            for (int a = 0; a < 3; ++a) {
                // The division drops the remainder, so stepping may end slightly off the key. The
                // next span starts from the exact key values, which keeps the error from building
                // up.
                m->jointSteps[j][a] = static_cast<int16_t>(
                    anim_shift_toward0(anim_angle_step(prevPose[j][a], m->keyPose[j][a]), s));
                out[4 * j + a] = prevPose[j][a];
            }
        for (int a = 0; a < 3; ++a) {
            m->rootStep[a] = static_cast<int16_t>(anim_shift_toward0(m->keyRoot[a] - prevRoot[a], s));
            root[a] = prevRoot[a];
        }
        advance(f - (m->keyFrame - (1 << s)));
    }

    // Moves the cursor to frame f by the cheapest way: step within the current span, decode
    // forward, or rewind to the first key and decode again.
    void run(int32_t f, int32_t previous, bool restart) {
        if (restart) {
            m->keyIndex = -1;
            m->keyFrame = -1;
            m->interp = 0;
        }
        const int32_t d = f - previous;
        // Going forward inside the current span needs no decoding; d of 0 leaves the output as it
        // is.
        if (m->interp && !restart && d >= 0 && m->stepIndex + d <= m->lastStep) {
            if (d > 0) advance(d);
            return;
        }
        if (m->interp) {
            m->interp = 0;
            if (d >= 0) outputKey();
        }
        // The wanted frame lies before the last decoded key, as after a loop back to 0, so
        // decoding starts over.
        if (m->keyFrame < 0 || m->keyFrame > f) {
            m->keyIndex = -1;
            m->keyFrame = -1;
        }
        // With keys on frames 0, 4 and 12, frame 7 decodes up to 12 and then steps three frames on
        // from 4. If nothing was decoded, prevPose and lastShift are unset, so the key is output
        // as it stands instead of starting a span.
        bool decoded = false;
        while (m->keyFrame < f && decodeNext()) decoded = true;
        if (m->keyFrame == f || !decoded) {
            outputKey();
            return;
        }
        beginSpan(f);
    }
};

// Poses into the model's own arrays, then records what was posed so that the next call can
// continue from it.
void poseNow(FeModel* m) {
    FEMODEL_Pose(currentSequence(m), m->frame, m->previousSequence, m->previousFrame, m->root,
                 &m->angles[0][0], FEMODEL_ONE, m->heightScale, m->heading, m->mirrored);
    m->previousSequence = currentSequence(m);
    m->previousFrame = m->frame;
}

// Starts from wherever the camera is now, so a move begun in the middle of another doesn't jump.
void startCamera(FeModel* m, const FeCamera& target) {
    m->cameraStart = m->camera;
    m->cameraTarget = target;
    m->cameraProgress = 0;
}

void startTurn(FeModel* m, int32_t heading) {
    m->headingStart = m->heading;
    m->headingEnd = heading;
    m->headingProgress = 0;
}

// The eye height follows heightScale at the moment of the call. The distance of 512 differs from
// the standing view's 1408, which is how FEMODEL_SetBodySize tells the two apart.
FeCamera closeUp(const FeModel* m) {
    FeCamera c{{0, anim_mul16(384, m->heightScale), 512, 0, 32768, 0, 5461, 4096}};
    return c;
}

void freeStanceFile() {
    anim_free(fe.stance);
    fe.stance = nullptr;
    fe.stanceSize = 0;
    fe.stanceFrames = 0;
}

}  // namespace

FeModel* FEMODEL_State() { return fe.state; }
// Negative numbers are refused here so that the internal stance number can't be used from outside.
const AnimSequence* FEMODEL_Sequence(int index) { return index >= 0 ? sequenceOf(index) : nullptr; }
const ModelRecord* FEMODEL_Model(int index) {
    return fe.file && index >= 0 && index < FEMODEL_MODELS ? &fe.models[index] : nullptr;
}
const AnimSkeleton* FEMODEL_Skeleton(int index) {
    return fe.file && index >= 0 && index < ANIM_SKELETONS ? &fe.skeletons[index] : nullptr;
}
const AnimSequence* FEMODEL_StanceSequence() { return sequenceOf(stanceSequence); }
int FEMODEL_SequenceTotal(int index) { return index >= 0 ? framesOf(index) : 0; }

// Eases in and out: 2t² in the first half and 1 - 2(1 - t)² in the second. A quarter gives 8192, a
// half 32768 and three quarters 57344, and both halves meet at the middle.
int32_t FEMODEL_Ease(int32_t t) {
    if (t < FEMODEL_ONE / 2) return 2 * anim_mul16(t, t);
    return 2 * (2 * t - FEMODEL_ONE / 2 - anim_mul16(t, t));
}

int FEMODEL_Init() {
    FEMODEL_Free();
    uint32_t size = 0;
    uint8_t* file = anim_load_file("yfemot.mot", "yfemot.mot", &size);
    if (!file) return 0;
    // Stored before the checks so that FEMODEL_Free releases the file if any of them fails.
    fe.file = file;
    fe.size = size;
    AnimModelLayout layout{FEMODEL_SKELETONS, FEMODEL_PARENTBASE, FEMODEL_BONEBASE,
                           FEMODEL_RECORDS,   FEMODEL_MODELS,     {}};
    std::memcpy(layout.relocation, FEMODEL_Relocation, sizeof layout.relocation);
    const AnimBankLayout seqs{FEMODEL_SEQUENCES, FEMODEL_SEQTABLE, FEMODEL_KEYTABLES, 0, FEMODEL_KEYDATA, 0};
    fe.totals = static_cast<uint16_t*>(anim_alloc("FESeqTotals", 2 * FEMODEL_SEQUENCES));
    fe.state = static_cast<FeModel*>(anim_alloc("MdlDef", sizeof(FeModel)));
    if (!fe.totals || !fe.state || !ANIM_RelocateModelsAt(file, size, layout, fe.skeletons, fe.models) ||
        !ANIM_RelocateSequences(file, size, seqs, fe.sequences, fe.totals, FEMODEL_SEQUENCES) ||
        !FEMODEL_ResolveUVs()) {
        FEMODEL_Free();
        return 0;
    }
    FeModel* m = fe.state;
    std::memset(m, 0, sizeof *m);
    m->camera = m->cameraStart = m->cameraTarget = standingView;
    // Sets standingEye and the scales, so it must come before standing() is read.
    FEMODEL_SetBodySize(200, 72);
    m->camera = standing();
    m->sequence = 11;
    m->previousSequence = FEMODEL_NONE;
    m->previousFrame = FEMODEL_NONE;
    m->loop = 1;
    m->keyFrame = -1;
    m->keyIndex = -1;
    m->cameraProgress = m->headingProgress = FEMODEL_ONE;
    std::strcpy(m->jerseyName, "A");
    // SetPose returns early for the pose already held, so pose must start at a value that no real
    // pose has.
    m->displayMode = m->pose = FEMODEL_NONE;
    FEMODEL_SetPose(2);
    FEMODEL_SetDisplayMode(1);
    return 1;
}

const char* FEMODEL_StanceName(int number, int kind) {
    static char name[16];
    if (kind == 0) {
        if (number < 0 || number >= FEMODEL_BATTINGSTANCES) return nullptr;
        // There is no stance file 12 or 24.
        const int file = number + 1 + (number >= 11) + (number >= 22);
        std::snprintf(name, sizeof name, "yB_CRS%d.mot", file);
    } else {
        if (number < 0 || number >= FEMODEL_PITCHINGSTANCES) return nullptr;
        std::snprintf(name, sizeof name, "yP_CRS%d.mot", number + 1);
    }
    // The name sits in one static buffer, which the next successful call overwrites.
    return name;
}

int FEMODEL_LoadStance(int number, int kind) {
    const char* name = FEMODEL_StanceName(number, kind);
    if (!name) return anim_refuse("FEMODEL_LoadStance - no stance %d of kind %d\n", number, kind);
    uint32_t size = 0;
    uint8_t* file = anim_load_file(name, "StyleAnimFile", &size);
    if (!file) return 0;
    AnimSequence seq{};
    uint16_t frames = 0;
    // The size test must come first: the header reads reach byte 19. The sequence and its frame
    // count go to locals, so a failure leaves the current stance in place.
    const bool ok = size >= 20 &&
                    ANIM_RelocateSequences(
                        file, size, {1, anim_le32(file + 4), anim_le32(file + 8), 0, anim_le32(file + 16), 0},
                        &seq, &frames, 1);
    if (!ok) {
        if (size < 20) anim_refuse("FEMODEL_LoadStance - %s has no header\n", name);
        anim_free(file);
        return 0;
    }
    freeStanceFile();
    fe.stance = file;
    fe.stanceSize = size;
    fe.stanceSeq = seq;
    fe.stanceFrames = frames;
    if (FeModel* m = fe.state) {
        // Restarts playback even when another sequence is showing. The old key cursor may belong
        // to the freed file, so the previous frame and sequence are cleared too.
        m->position = 0;
        m->frame = 0;
        m->previousFrame = FEMODEL_NONE;
        m->previousSequence = FEMODEL_NONE;
        if (stancePose(m)) poseNow(m);
    }
    return 1;
}

// Without a stance, poses 3 and 4 keep their last angles, as FEMODEL_Animate finds no sequence to
// play; camera and heading still move.
void FEMODEL_FreeStance() { freeStanceFile(); }

void FEMODEL_Free() {
    anim_free(fe.file);
    anim_free(fe.totals);
    anim_free(fe.state);
    freeStanceFile();
    // Clears the pointers just freed, so FEMODEL_State answers null and the entry points that test
    // it do nothing.
    fe = Loaded{};
    FEMODEL_ReleaseTextures();
}

// Writes the caller's arrays but uses the key cursor in the shared state, so one animation can be
// followed at a time. Frames outside the sequence are clamped, and an unavailable sequence leaves
// the arrays as they were.
void FEMODEL_Pose(int sequence, int frame, int previousSequence, int previousFrame, int16_t* root,
                  int16_t* angles, int32_t speed, int32_t heightScale, int32_t heading, int mirrored) {
    FeModel* m = fe.state;
    const AnimSequence* q = sequenceOf(sequence);
    const int count = framesOf(sequence);
    if (!m || !q || count <= 0) return;
    if (frame >= count) frame = count - 1;
    if (frame < 0) frame = 0;
    Posing p{m, q, q->joints, speed, heightScale, heading, mirrored, root, angles, {}, {}, 0};
    const bool restart = sequence != previousSequence || m->keyFrame < 0;
    p.run(frame, previousFrame, restart);
}

int FEMODEL_Animate(int32_t ticks) {
    FeModel* m = fe.state;
    if (!m) return 0;
    const int seq = currentSequence(m);
    const AnimSequence* q = sequenceOf(seq);
    const int count = framesOf(seq);
    if (q && count > 0) {
        const int before = m->frame;
        // Position is in 16.16 frames: a rate of 30 over 20 ticks adds 32768, half a frame. The
        // product is taken in 64 bits so that it can't overflow before the division.
        m->position += static_cast<int32_t>(int64_t{q->rate} * ticks * 65536 / 1200);
        int frame = m->position >> 16;
        if (frame != before) {
            const int64_t end = int64_t{count} * 65536;
            if (!m->loop) {
                // Holds the last frame: one unit below the end still has count - 1 as its whole
                // part.
                if (frame >= count) m->position = static_cast<int32_t>(end - 1);
            } else if (m->position >= end) {
                // With battingSide 2 the model changes sides each time a batting pose wraps, and
                // slot 28 is chosen again to go with it.
                if ((m->pose == 2 || m->pose == 3) && m->battingSide == 2) {
                    m->mirrored ^= 1;
                    m->slots[28] = FEMODEL_JerseyChoice();
                }
                // The part past the end is kept, so looping doesn't lose time: 40.25 in a 40-frame
                // sequence becomes 0.25.
                m->position = static_cast<int32_t>(m->position % end);
            }
            m->frame = m->position >> 16;
        }
        if (m->frame != m->previousFrame || seq != m->previousSequence) poseNow(m);
    }
    // Uses the progress from before this call's ticks, so the first call shows the start of the
    // move. At 1092 a tick, 61 ticks fill the range, and the next call lands on the target.
    const int32_t e = FEMODEL_Ease(m->cameraProgress);
    m->cameraProgress += ticks * 1092;
    if (m->cameraProgress > FEMODEL_ONE) m->cameraProgress = FEMODEL_ONE;
    for (int i = 0; i < 8; ++i) m->camera.v[i] = lerp16(m->cameraStart.v[i], m->cameraTarget.v[i], e);
    const int32_t h = FEMODEL_Ease(m->headingProgress);
    m->headingProgress += ticks * 1092;
    if (m->headingProgress > FEMODEL_ONE) m->headingProgress = FEMODEL_ONE;
    m->heading = lerp16(m->headingStart, m->headingEnd, h);
    // Tells whether the camera move is still running; the turn doesn't count.
    return m->cameraProgress < FEMODEL_ONE;
}

// ---- Display modes and poses -------------------------------------------------------------------

void FEMODEL_SetDisplayMode(int mode) {
    FeModel* m = fe.state;
    if (!m || mode < 0 || mode > 3) return;
    m->displayMode = mode;
    FEMODEL_BuildPartSet();
}

int FEMODEL_GetDisplayMode() { return fe.state ? fe.state->displayMode : FEMODEL_NONE; }

void FEMODEL_SetPose(int pose) {
    FeModel* m = fe.state;
    if (!m || pose < 0 || pose > 6 || pose == m->pose) return;
    m->pose = pose;
    static constexpr int sequences[7] = {11, 12, 13, -1, -1, 11, 11};
    // Stance poses leave m->sequence alone, as currentSequence ignores it for them, and the -1
    // entries are never read.
    m->sequence = pose == 3 || pose == 4 ? m->sequence : sequences[pose];
    m->loop = pose < 5;
    m->position = 0;
    m->frame = 0;
    m->previousFrame = FEMODEL_NONE;
    m->previousSequence = FEMODEL_NONE;
    // Batting poses take their side from battingSide, the others from throwingHand. It must be set
    // before the turn below, which picks its direction from it.
    m->mirrored = pose == 2 || pose == 3 ? m->battingSide == 1 : m->throwingHand;
    if (pose < 5) {
        FEMODEL_CameraToDefault();
        startTurn(m, 0);
    } else {
        FEMODEL_CameraToCloseUp();
        startTurn(m, pose == 5 ? 512 : (m->mirrored ? -100 : 100));
    }
    m->slots[4] = FEMODEL_CapChoice();
    m->slots[28] = FEMODEL_JerseyChoice();
    FEMODEL_BuildTextures();
}

// Maps a field of the create screen to a mode and pose. The mode comes from the player's position
// unless the field overrides it: field 1 with position 0 gives mode 0 and pose 1. An unknown field
// changes nothing.
void FEMODEL_ShowForField(int field, int force) {
    FeModel* m = fe.state;
    if (!m) return;
    const int position = CREATE_Player.position;
    int mode = position == 0 ? 0 : (position == 1 ? 2 : 1);
    int pose = m->pose;
    switch (field) {
    case 0:
    case 1:
    case 2:
    case 8: pose = mode == 0 ? 1 : 0; break;
    case 3:
        pose = 2;
        mode = 3;
        break;
    case 4:
        pose = 3;
        mode = 3;
        break;
    case 5: pose = 5; break;
    case 6:
        pose = 6;
        if (mode == 0) mode = 1;
        break;
    case 7: pose = 4; break;
    default: return;
    }
    // With force and an unchanged pose, SetPose still returns early, so only the display mode is
    // applied again.
    if (!force && mode == m->displayMode && pose == m->pose) return;
    // The mode is in place before SetPose refreshes slots and textures, and is set again so that
    // the part set is built once more with the new pose stored.
    FEMODEL_SetDisplayMode(mode);
    FEMODEL_SetPose(pose);
    FEMODEL_SetDisplayMode(mode);
}

void FEMODEL_ResetToFirstFrame() {
    FeModel* m = fe.state;
    if (!m) return;
    // Does nothing if pose 6 is already held, so the playback fields are reset again below before
    // the first frame is posed at once.
    FEMODEL_SetPose(6);
    m->sequence = 11;
    m->position = 0;
    m->frame = 0;
    m->previousFrame = FEMODEL_NONE;
    m->previousSequence = FEMODEL_NONE;
    poseNow(m);
}

// Holds until the next FEMODEL_Animate, which works the camera out again from its start and
// target. A move started before then begins here.
void FEMODEL_SetCameraPosition(int32_t x, int32_t y, int32_t z) {
    if (FeModel* m = fe.state) {
        m->camera.v[0] = x;
        m->camera.v[1] = y;
        m->camera.v[2] = z;
    }
}

void FEMODEL_SetCameraAngles(int32_t a, int32_t b, int32_t c) {
    if (FeModel* m = fe.state) {
        m->camera.v[3] = a;
        m->camera.v[4] = b;
        m->camera.v[5] = c;
    }
}

void FEMODEL_SetHeading(int32_t heading) {
    if (FeModel* m = fe.state) m->heading = heading;
}

void FEMODEL_SetBodySize(int32_t weight, int32_t height) {
    FeModel* m = fe.state;
    if (!m) return;
    PLAYER_ComputeBodyScale(&m->heightScale, &m->widthScale, height, weight);
    // Up to a height of 84 the eye stays at 288; above that it rises about 7 a unit, so 90 gives
    // 330.
    standingEye = ((height - 84 > 0 ? height - 84 : 0) * 704 + 28800) / 100;
    // Corrects the ends of a move that lie at the standing distance; a close-up or a start caught
    // midway keeps its height.
    for (FeCamera* c : {&m->cameraStart, &m->cameraTarget})
        if (c->v[2] == standingView.v[2]) c->v[1] = standingEye;
}

void FEMODEL_CameraToDefault() {
    if (FeModel* m = fe.state) startCamera(m, standing());
}

void FEMODEL_CameraToCloseUp() {
    if (FeModel* m = fe.state) startCamera(m, closeUp(m));
}

void FEMODEL_TurnToFront() {
    if (FeModel* m = fe.state) startTurn(m, 0);
}

// The side depends on mirrored, by the same rule as pose 6 in FEMODEL_SetPose.
void FEMODEL_TurnSlightly() {
    if (FeModel* m = fe.state) startTurn(m, m->mirrored ? -100 : 100);
}

void FEMODEL_TurnAround() {
    if (FeModel* m = fe.state) startTurn(m, 512);
}
