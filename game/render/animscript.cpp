// Figure action scripts: per-figure vertex-morph playback driven by the "MODELS" bank.
#include <cstring>

#include "game/render/anim.h"
#include "game/render/animlocal.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/print.h"

namespace {

// Plays vertex-morph sequences on figures by interpreting small word scripts. Loading checks the
// morph file once and keeps offsets into it, so that the later frame lookups need only index
// checks. Each step call then advances one figure's state: a fetch runs commands until one starts
// a playback or a wait, later calls count that down, and its end returns the figure to fetching.
// The built-in bank has to be set up before any figure moves, and a figure whose script fails is
// parked and ignored from then on.
enum : uint16_t { SETSEQ = 0, FORWARD = 1, WAIT = 2, SOUND = 3, BACKWARD = 4, SETFRAME = 5 };
enum : uint8_t { FETCH = 0, WAITING = 1, PLAYFWD = 2, PLAYBACK = 3, IDLE = 4, STOPPED = 5 };

constexpr uint16_t S = SCRIPT_SEPARATOR;
// Operand count of each command, indexed by command number: SETSEQ takes a sequence and a speed,
// the other five take one word.
constexpr uint8_t modelsOperands[6] = {2, 1, 1, 1, 1, 1};

// One row: choose a sequence, play it forward to a frame, end the row. The speeds 60 and 30 in the
// table play alike, since SETSEQ clamps both to 20.
#define PLAY(seq, speed, to) SETSEQ, seq, speed, FORWARD, to, S
// Row k is label k + 1; the goto of row 1 names row 2.
constexpr uint16_t modelsWords[] = {
    SCRIPT_SETB,
    0,
    SCRIPT_SETA,
    0,
    S,  // row 0
    SCRIPT_GOTO,
    3,
    S,                // row 1
    PLAY(1, 60, 59),  // row 2
    PLAY(0, 60, 44),  // row 3
    PLAY(1, 30, 59),  // row 4
    PLAY(0, 30, 44),  // row 5
    PLAY(1, 30, 59),
    PLAY(1, 30, 59),
    PLAY(1, 30, 59),
    PLAY(1, 30, 59),
    PLAY(1, 30, 59),  // rows 6..10
    PLAY(1, 30, 59),  // row 11
    PLAY(0, 30, 44),  // row 12
    PLAY(1, 30, 59),
    PLAY(1, 30, 59),  // rows 13, 14
    PLAY(0, 60, 44),  // row 15
    PLAY(1, 30, 59),  // row 16
    PLAY(0, 30, 44),  // row 17
    S,
};
#undef PLAY

ScriptBank modelsBank;
bool modelsReady = false;
// Never null, because a null bank passed to ANIM_UseScriptBank selects modelsBank again.
const ScriptBank* actionBank = &modelsBank;

struct MorphSeq {
    uint32_t frames;
    uint32_t frameTable;
};
struct MorphEntry {
    uint32_t model;
    uint32_t sequences;
    uint32_t list;
};

// The buffer owned here and freed by ANIM_FreeMorphs; morphData only points into whatever buffer
// was last accepted.
uint8_t* morphFile = nullptr;
uint32_t morphSize = 0;
const uint8_t* morphData = nullptr;  // the relocated file
uint32_t morphDataSize = 0;
int morphEntries = 0;
// The file's entry count is a signed byte, so 127 slots hold the largest count that gets past the
// negative check.
MorphEntry entries[127];
MorphState morph;

// STOPPED is above IDLE, so ANIM_StepScript returns early for this figure until something else
// resets its step.
void stopScript(FigureAnim* fig) {
    SCRIPT_SetIdle(&fig->act.script);
    fig->act.step = STOPPED;
}

}  // namespace

int ANIM_LoadModelsScript() {
    if (!modelsReady) {
        SCRIPT_InitBank(&modelsBank, modelsWords, sizeof modelsWords / sizeof modelsWords[0], "MODELS",
                        modelsOperands, 6);
        modelsReady = true;
    }
    return 1;
}

const ScriptBank* ANIM_ModelsBank() { return modelsReady ? &modelsBank : nullptr; }

void ANIM_UseScriptBank(const ScriptBank* bank) { actionBank = bank ? bank : &modelsBank; }

// Validates the file and keeps a pointer to it without changing it, so the buffer must outlive its
// use. The count is cleared first and set last, which leaves the lookups with no entries after a
// refusal, even if some were already filled in.
int ANIM_RelocateMorphs(const uint8_t* data, uint32_t size) {
    morphEntries = 0;
    morphData = nullptr;
    if (!data || size < 4) return anim_refuse("ANIM_LoadActionScripts - morph file of %u bytes\n", size);
    int e = static_cast<int8_t>(data[0]);
    if (e < 0) e = 0;
    if (!anim_inside(4, 12ull * e, size))
        return anim_refuse("ANIM_LoadActionScripts - %d entries do not fit\n", e);
    for (int i = 0; i < e; ++i) {
        const uint8_t* r = data + 4 + 12 * i;
        MorphEntry& m = entries[i];
        m.model = ANIM_MORPHMODEL;
        m.sequences = anim_le32(r + 4);
        m.list = anim_le32(r + 8);
        // The product is taken in 64 bits: 0x20000000 sequences of 8 bytes would wrap to 0 in 32
        // bits and pass the check.
        if (!anim_inside(m.list, 8ull * m.sequences, size))
            return anim_refuse("ANIM_LoadActionScripts - entry %d sequences outside the file\n", i);
        for (uint32_t q = 0; q < m.sequences; ++q) {
            const uint8_t* sq = data + m.list + 8 * q;
            const uint32_t frames = anim_le32(sq), table = anim_le32(sq + 4);
            if (!anim_inside(table, 4ull * frames, size))
                return anim_refuse("ANIM_LoadActionScripts - sequence %u frames outside the file\n", q);
            // Only the start of each frame is checked here; the frame's own length is not known at
            // this point.
            for (uint32_t f = 0; f < frames; ++f)
                if (anim_le32(data + table + 4 * f) >= size)
                    return anim_refuse("ANIM_LoadActionScripts - frame %u of sequence %u outside the file\n",
                                       f, q);
        }
    }
    morphData = data;
    morphDataSize = size;
    morphEntries = e;
    return 1;
}

int ANIM_LoadActionScripts() {
    ANIM_FreeMorphs();
    morphFile = anim_load_file("yMdlAnim.ma", "yMdlAnim.ma", &morphSize);
    if (!morphFile || !ANIM_RelocateMorphs(morphFile, morphSize)) {
        ANIM_FreeMorphs();
        SYS_ABORT("%s", ANIM_LastError());
        return 0;
    }
    std::memset(&morph, 0, sizeof morph);
    morph.model = ANIM_MORPHMODEL;
    morph.record = ANIM_GetModel(ANIM_MORPHMODEL);
    if (morph.record) {
        const AnimSkeleton* sk = ANIM_GetSkeleton(morph.record->skeleton);
        const uint32_t at = morph.record->word[0];
        // Adds up one little-endian 16-bit vertex count per joint, stopping early if the table
        // would run past the record.
        for (int j = 0; sk && j < sk->joints; ++j) {
            if (!anim_inside(at + 2ull * j, 2, morph.record->size)) break;
            const uint8_t* p = morph.record->data + at + 2 * j;
            morph.vertices += p[0] | p[1] << 8;
        }
    }
    morph.sequence = 0;
    morph.frame = -1;
    morph.kind = 4;
    return 1;
}

void ANIM_FreeMorphs() {
    // Data handed straight to ANIM_RelocateMorphs is not owned here, so without a loaded file
    // nothing is released or reset.
    if (!morphFile) return;
    PRINT_debugger(PRINT_GENERAL, "  pMFile\n");
    anim_free(morphFile);
    morphFile = nullptr;
    morphSize = 0;
    morphEntries = 0;
    morphData = nullptr;
    PRINT_debugger(PRINT_GENERAL, "  Models\n");
}

MorphState* ANIM_Morph() { return &morph; }

// Bit 15 of the model number is ignored, so 0x8005 searches for 5. Relocation gives each entry the
// same model, so the answer is entry 0 or -1.
int ANIM_FindScript(int model) {
    for (int i = 0; i < morphEntries; ++i)
        if (entries[i].model == static_cast<uint32_t>(model & 0x7FFF)) return i;
    return -1;
}

int ANIM_MorphSequenceCount(int entry) {
    return entry >= 0 && entry < morphEntries ? static_cast<int>(entries[entry].sequences) : 0;
}

int ANIM_MorphFrameCount(int entry, int sequence) {
    if (entry < 0 || entry >= morphEntries || sequence < 0 ||
        static_cast<uint32_t>(sequence) >= entries[entry].sequences)
        return 0;
    return static_cast<int>(anim_le32(morphData + entries[entry].list + 8 * sequence));
}

// The byte count is the distance from the frame to the end of the file, an upper limit and not the
// frame's size. It is 0 whenever null is returned.
const uint8_t* ANIM_MorphFrame(int entry, int sequence, int frame, uint32_t* bytes) {
    *bytes = 0;
    if (frame < 0 || frame >= ANIM_MorphFrameCount(entry, sequence)) return nullptr;
    const uint32_t table = anim_le32(morphData + entries[entry].list + 8 * sequence + 4);
    const uint32_t at = anim_le32(morphData + table + 4 * frame);
    // The relocation checked both offsets against the file.
    *bytes = morphDataSize - at;
    return morphData + at;
}

void ANIM_StepScript(FigureAnim* fig, int32_t rate) {
    AnimScriptGroup& a = fig->act;
    // IDLE passes this test on purpose, so that the default case below can clear its frame.
    if (a.model < 0 || a.step > IDLE || !modelsReady) return;
    if (rate <= 0) rate = 65536;
    const int entry = ANIM_FindScript(a.model);
    switch (a.step) {
    case FETCH:
        for (;;) {
            uint16_t ops[SCRIPT_MAXOPERANDS] = {};
            const uint16_t cmd = SCRIPT_Step(&a.script, actionBank, ops);
            int op = static_cast<int16_t>(ops[0]);
            // Read again for each command, so a FORWARD that follows SETSEQ sees the frame count
            // of the new sequence.
            const int frames = ANIM_MorphFrameCount(entry, a.sequence);
            switch (cmd) {
            case SETSEQ: {
                if (entry < 0) continue;
                if (ops[0] >= static_cast<uint32_t>(ANIM_MorphSequenceCount(entry))) return stopScript(fig);
                const int b = static_cast<int16_t>(ops[1]);
                a.sequence = static_cast<int16_t>(ops[0]);
                // With no current frame, the next FORWARD starts at 0; otherwise it carries on
                // from the frame reached.
                a.frame = -1;
                a.speed = static_cast<int16_t>(b < 2 ? 2 : (b > 20 ? 20 : b));
                a.step = PLAYFWD;
                a.position = 0;
                continue;
            }
            case FORWARD:
                a.step = PLAYFWD;
                if (op == -2) op = frames;
                a.target = static_cast<int8_t>(op);
                a.position = a.frame < 0 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(a.frame) << 16);
                return;
            case WAIT:
                a.step = WAITING;
                // The wait is kept in 16.16 and must fall below zero to end. At a rate of 65536,
                // WAIT 40 goes 40, 20, 0, -20 and ends on the third step.
                a.wait = static_cast<int32_t>(static_cast<uint32_t>(op) << 16);
                return;
            case SOUND:
                if (anim_hooks().playSound) anim_hooks().playSound(op, 127);
                continue;
            case BACKWARD:
                a.step = PLAYBACK;
                if (a.frame < 0)
                    a.frame = static_cast<int16_t>(frames - 1);
                else if (op > a.frame)
                    op = a.frame;
                if (op == -2) op = -1;
                // The operand counts back from the last frame: with 45 frames, 44 gives target 0
                // and 40 gives target 4.
                a.target = static_cast<int8_t>(frames - 1 - op);
                a.position = static_cast<int32_t>(static_cast<uint32_t>(a.frame) << 16);
                return;
            case SETFRAME:
                if (op >= frames || op < -1) return stopScript(fig);
                a.frame = static_cast<int16_t>(op);
                continue;
            case SCRIPT_END:
            // The step is left as it is, so a figure still in FETCH asks the interpreter again on
            // the next call.
            case SCRIPT_SEPARATOR: return;
            default: return stopScript(fig);
            }
        }
    case WAITING:
        a.wait -= anim_mul16(20 * 65536, rate);
        if ((a.wait >> 16) < 0) a.step = FETCH;
        return;
    case PLAYFWD:
    case PLAYBACK: {
        // The rate cancels: about speed / 40 frames a step.
        const int32_t inc =
            anim_mul16(anim_mul16(static_cast<int64_t>(a.speed) << 16, rate), FIXED_div(1638, rate));
        if (a.step == PLAYFWD) {
            // The fraction lives in position and the frame is its whole part. Speed 20 adds about
            // half a frame, so frame 0 to 59 takes about 119 steps.
            a.position += inc;
            a.frame = static_cast<int16_t>(a.position >> 16);
            if (a.frame >= a.target) {
                a.frame = a.target;
                a.position = static_cast<int32_t>(static_cast<uint32_t>(a.target) << 16);
                a.step = FETCH;
            }
        } else {
            a.position -= inc;
            a.frame = static_cast<int16_t>(a.position >> 16);
            if (a.frame <= a.target) {
                a.frame = a.target;
                a.step = FETCH;
                a.position = a.target < 0 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(a.target) << 16);
            }
        }
        return;
    }
    default:
        if (a.frame >= 0) a.frame = -1;
        return;
    }
}

void ANIM_StepAllScripts(int32_t rate, int paused) {
    if (paused) return;
    const ANIM_MatchHooks& h = anim_hooks();
    for (uint32_t i = 1; i <= ANIM_PLAYERS; ++i) {
        FigureAnim* f = ANIM_Figure(i);
        if (f && (!h.figureActive || h.figureActive(f))) ANIM_StepScript(f, rate);
    }
}

// Keeps only the sequence and frame, for umpires too, though ANIM_StepAllScripts moves players
// alone. Position and step are not saved, so a playback still running overwrites a restored frame
// at its next step.
void ANIM_SaveScriptPose() {
    for (uint32_t i = 1; i <= ANIM_PLAYERS + ANIM_UMPIRES; ++i) {
        if (FigureAnim* f = ANIM_Figure(i)) {
            f->act.savedSequence = f->act.sequence;
            f->act.savedFrame = f->act.frame;
        }
    }
}

void ANIM_RestoreScriptPose() {
    for (uint32_t i = 1; i <= ANIM_PLAYERS + ANIM_UMPIRES; ++i) {
        if (FigureAnim* f = ANIM_Figure(i)) {
            f->act.sequence = f->act.savedSequence;
            f->act.frame = f->act.savedFrame;
        }
    }
}
