// Animation banks, model data and the timing queries of the match.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/render/anim.h"
#include "game/render/animlocal.h"
#include "game/render/figures.h"
#include "game/render/modelmesh.h"
#include "game/render/uniform.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/print.h"

namespace {

// One row per bank slot. Slot 0 keeps a name pattern that is never loaded as it stands:
// ANIM_PitcherBankName builds the real name. capacity is the most sequences the slot accepts, and
// a file with more is refused.
struct SlotInfo {
    const char* file;
    const char* fileBlock;
    const char* totalsBlock;
    uint16_t capacity;
    uint8_t when;  // 0 per pitcher, 1 always, 2 not in the contest, 3 only in the contest
};

// Has to be at least the largest capacity in slotInfo: the relocation checks a file only against
// its slot's capacity, while the arrays in Bank are sized by this constant.
constexpr int maxCapacity = 133;

// The row order is part of the animation ids: row s answers to the ids whose bits 12..15 hold s +
// 1, so moving a row would redirect every id of that bank.
constexpr SlotInfo slotInfo[ANIM_SLOTS] = {
    {"zzp%s%s.mot", "PBankFile", "PBankSeqTotals", 2, 0},
    {"yB_stanc.mot", "BBankFile", "BBankSeqTotals", 133, 1},
    {"yB_PSOT1.mot", "BankFileA", "BankASeqTotals", 6, 2},
    {"yP_SOUT1.mot", "BankFileB", "BankBSeqTotals", 11, 2},
    {"yCelebr.mot", "BankFileC", "BankBSeqTotals", 26, 1},
    {"yB_HRUN1.mot", "BankFileD", "BankDSeqTotals", 4, 2},
    {"yB_PHRN1.mot", "BankFileE", "BankESeqTotals", 12, 2},
    {"yB_HPLT1.mot", "BankFileF", "BankFSeqTotals", 4, 2},
    {"yB_SOUT1.mot", "BankFileG", "BankGSeqTotals", 5, 2},
    {"ySubst.mot", "BankFileH", "BankHSeqTotals", 8, 1},
    {"yArgue.mot", "BankFileI", "BankISeqTotals", 3, 1},
    {"yB_HRCI.mot", "BankFileJ", "BankJSeqTotals", 3, 3},
    {"yIntro.mot", "BankFileK", "BankKSeqTotals", 10, 1},
};

// Only used to size the delivery bank's block.
constexpr const char* deliveryBanks[ANIM_DELIVERYBANKS] = {
    "zzp0006.mot", "zzp0042.mot", "zzp1415.mot", "zzp1516.mot", "zzp1617.mot", "zzp1718.mot", "zzp1819.mot",
    "zzp1920.mot", "zzp2021.mot", "zzp2122.mot", "zzp2223.mot", "zzp2324.mot", "zzp2425.mot", "zzp2526.mot",
    "zzp2627.mot", "zzp2728.mot", "zzp2829.mot", "zzp2930.mot", "zzp3031.mot", "zzp3132.mot", "zzp3233.mot",
    "zzp3334.mot", "zzp3435.mot", "zzp3536.mot", "zzp3637.mot", "zzp3738.mot", "zzp3839.mot", "zzp3940.mot",
    "zzp4041.mot", "zzp4142.mot", "zzp4243.mot", "zzp4344.mot", "zzp4445.mot", "zzp4546.mot", "zzp4647.mot",
    "zzp4748.mot", "zzp4849.mot", "zzp4950.mot", "zzp5051.mot", "zzp5152.mot",
};

// The sequences point into file, so they are valid only while that block lives and is unchanged.
// count is what lookup trusts: at 0 the slot is empty, whatever the arrays still hold. blockSize
// is used by slot 0 alone, whose block is allocated once and refilled.
struct Bank {
    uint8_t* file;
    uint32_t size;
    uint32_t blockSize;
    uint32_t count;
    AnimSequence seqs[maxCapacity];
    uint16_t totals[maxCapacity];
};

Bank slots[ANIM_SLOTS];
// The bank behind ids whose bits 12..15 name no slot. It has its own type because its 167
// sequences exceed maxCapacity.
struct DefaultBank {
    uint8_t* file;
    uint32_t size;
    uint32_t count;
    AnimSequence seqs[ANIM_DEFAULTSEQS];
    uint16_t totals[ANIM_DEFAULTSEQS];
} defaults;

// The model records point into this block, and the skeletons are copied out of it. A null pointer
// here marks both tables as not loaded.
uint8_t* modelFile;
uint32_t modelSize;
AnimSkeleton skeletons[ANIM_SKELETONS];
ModelRecord models[ANIM_MODELS];
// Id of the delivery bank now in slot 0; 65535 means none, which forces the next request to read
// its file.
int loadedPitcherBank = 65535;

// Holds the latest refusal only; each new one overwrites it, and a longer message is cut at 255
// characters.
char lastError[256];
// The runtime's whole-file loads are the default source; tests may install their own.
int32_t runtimeSize(const char* name) { return FILE_exists(name) ? FILE_getsizequiet(name) : -1; }
// The load call is given no length, so the size is compared again first: a file that no longer
// matches the caller's block is refused before anything is written to it.
int runtimeRead(const char* name, void* dest, int32_t size) {
    return FILE_getsizequiet(name) == size && FILE_loadfileatquiet(name, dest) == dest;
}
constexpr ANIM_FileSource runtimeSource{runtimeSize, runtimeRead};
ANIM_FileSource fileSource = runtimeSource;

// Reader for the packed key streams, low half of each byte first. Running past the block clears ok
// and yields zeros without advancing, so a decode always finishes and the caller tests ok once at
// the end.
struct Nibbles {
    const uint8_t* data;
    uint32_t size;
    uint64_t at;  // nibble index from the block start
    bool ok;
    int next() {
        const uint64_t byte = at >> 1;
        if (byte >= size) {
            ok = false;
            return 0;
        }
        const int v = (at & 1) ? data[byte] >> 4 : data[byte] & 15;
        ++at;
        return v;
    }
    // The first nibble sets the length of a value. 0..7 is the value itself plus 4 (-4..3); 8..11
    // adds one nibble (-32..31); 12 and 13 add two (-256..255); 14 adds three (-2048..2047); 15
    // adds four (the full 16 bits). The nibbles 9, 5 give (1 << 4 | 5) - 32 = -11.
    int value() {
        const int c = next();
        if (c < 8) return c - 4;
        if (c < 12) return (((c & 3) << 4) | next()) - 32;
        if (c < 14) {
            // Read in a statement of its own because C++ does not fix the order in which the
            // operands of | are evaluated; two next() calls in one expression could swap the
            // nibbles.
            const int d1 = next();
            return (((c & 1) << 8) | d1 << 4 | next()) - 256;
        }
        int n = c == 14 ? 3 : 4;
        int v = 0;
        for (int i = 0; i < n; ++i) v = v << 4 | next();
        return v - (c == 14 ? 2048 : 32768);
    }
};

// Takes the pointer by reference so that the owner is null afterwards and a second release cannot
// free the same block again.
void freeBlock(uint8_t*& p) {
    anim_free(p);
    p = nullptr;
}

}  // namespace

// Returns a block the caller must release with anim_free, or null with the error text set. *size
// is written only on success.
uint8_t* anim_load_file(const char* name, const char* block, uint32_t* size) {
    if (!fileSource.size || !fileSource.read) {
        anim_refuse("ANIM_LoadBank - no file source for %s\n", name);
        return nullptr;
    }
    const int32_t n = fileSource.size(name);
    if (n < 0) {
        anim_refuse("FILE_load - unable to open file %s\n", name);
        return nullptr;
    }
    // An empty file still gets a block of one byte, so a null result means a failure and not a
    // length of 0.
    uint8_t* data = static_cast<uint8_t*>(anim_alloc(block, n > 0 ? n : 1));
    if (!data || !fileSource.read(name, data, n)) {
        anim_free(data);
        anim_refuse("FILE_load - unable to read file %s\n", name);
        return nullptr;
    }
    *size = static_cast<uint32_t>(n);
    return data;
}

namespace {

// Splits an id into bank code (bits 12..15) and index (the low 12 bits). 8197 is 0x2005: code 2,
// so slot 1, sequence 5. Codes 0, 14 and 15 go to the default bank. ANIM_NOANIM (9999) decodes to
// slot 1, index 1807, which is beyond that slot's capacity and so gives null.
const AnimSequence* lookup(int id, const uint16_t** totals) {
    const int code = (id >> 12) & 15;
    const uint32_t index = static_cast<uint32_t>(id) & 0xFFFu;
    if (code >= 1 && code <= ANIM_SLOTS) {
        const Bank& b = slots[code - 1];
        if (index >= b.count) return nullptr;
        if (totals) *totals = &b.totals[index];
        return &b.seqs[index];
    }
    if (index >= defaults.count) return nullptr;
    if (totals) *totals = &defaults.totals[index];
    return &defaults.seqs[index];
}

}  // namespace

// The result is always 0, the failure value of the loaders, so a check can record its message and
// leave in one return statement.
int anim_refuse(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(lastError, sizeof lastError, format, args);
    va_end(args);
    return 0;
}

const char* ANIM_LastError() { return lastError; }

// A match cannot run without its animation data: the failure goes to the abort
// routine with the recorded message (a handler that returns gets 0).
static int fatal() {
    // The message goes through "%s" because it can contain file names, and a percent sign in one
    // must not be read as a format.
    SYS_ABORT("%s", lastError);
    return 0;
}
// The struct is copied, so the caller's may go away afterwards; the functions it names must stay
// valid.
void ANIM_SetFileSource(const ANIM_FileSource* source) { fileSource = source ? *source : runtimeSource; }

// offset counts bytes and becomes a nibble index. values needs room for joints * 3 + 4 entries, at
// most 88 with 28 joints, and is filled even when the result is 0, so it must not be used then.
int ANIM_DecodeKey(const uint8_t* data, uint32_t size, uint32_t offset, int joints, int16_t* values) {
    Nibbles s{data, size, static_cast<uint64_t>(offset) * 2, true};
    const int n = joints * 3 + 4;
    for (int i = 0; i < n; ++i) values[i] = static_cast<int16_t>(s.value());
    return s.ok ? 1 : 0;
}

// No range check here: key must lie in 0..keyCount - 1 of a sequence that passed relocation. The
// stored entry is relative to the key data, hence the added base.
uint32_t ANIM_KeyOffset(const AnimSequence* seq, int key) {
    return seq->keyBase + anim_le32(seq->data + seq->keyTable + 4u * static_cast<uint32_t>(key));
}

// A sequence's events are stored as all the frames followed by all the ids, two bytes each, so one
// index serves both arrays.
int ANIM_EventFrame(const AnimSequence* seq, int index) {
    return anim_le16(seq->data + seq->eventFrames + 2u * static_cast<uint32_t>(index));
}

int ANIM_EventId(const AnimSequence* seq, int index) {
    return anim_le16(seq->data + seq->eventIds + 2u * static_cast<uint32_t>(index));
}

// *count stays 0 until every sequence has passed, so a refused bank looks empty although out may
// already be partly filled.
int ANIM_RelocateBank(const uint8_t* data, uint32_t size, int defaultLayout, AnimSequence* out,
                      uint16_t* totals, uint32_t capacity, uint32_t* count) {
    *count = 0;
    if (!data || size < 20) return anim_refuse("ANIM_LoadBank - bank of %u bytes has no header\n", size);
    // The header is five words: the sequence count, then the offsets of the sequence table, key
    // tables, events and key data.
    AnimBankLayout layout{anim_le32(data),      anim_le32(data + 4),  anim_le32(data + 8),
                          anim_le32(data + 12), anim_le32(data + 16), 1};
    if (defaultLayout)
        layout = {ANIM_DEFAULTSEQS,    ANIM_DEFAULT_SEQTABLE, ANIM_DEFAULT_KEYTABLES,
                  ANIM_DEFAULT_EVENTS, ANIM_DEFAULT_KEYDATA,  1};
    if (!ANIM_RelocateSequences(data, size, layout, out, totals, capacity)) return 0;
    *count = layout.count;
    return 1;
}

// Checks and converts in one pass, writing each record of out as it goes. Nothing is copied from
// the block except the record fields, so data must outlive the sequences.
int ANIM_RelocateSequences(const uint8_t* data, uint32_t size, const AnimBankLayout& layout,
                           AnimSequence* out, uint16_t* totals, uint32_t capacity) {
    const uint32_t n = layout.count, table = layout.table, keyTables = layout.keyTables,
                   events = layout.events, keyData = layout.keyData;
    if (!data) return anim_refuse("ANIM_LoadBank - no bank\n");
    if (n > capacity) return anim_refuse("ANIM_LoadBank - %u sequences, the slot holds %u\n", n, capacity);
    if (!anim_inside(table, static_cast<uint64_t>(n) * ANIM_SEQRECORD, size))
        return anim_refuse("ANIM_LoadBank - sequence table outside the bank\n");
    // Events carry no offset of their own: they lie back to back in sequence order, 4 bytes per
    // event. With 2 and 3 events in the first two sequences, the third one's start at events + 20.
    // Sums are kept in 64 bits so that a large count cannot wrap past the bounds check.
    uint64_t running = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* r = data + table + i * ANIM_SEQRECORD;
        AnimSequence& q = out[i];
        q.joints = anim_le16(r);
        q.rate = anim_le16(r + 2);
        q.flags = anim_le16(r + 4);
        q.keyCount = anim_le16(r + 6);
        q.travelX = static_cast<int16_t>(anim_le16(r + 8));
        q.travelZ = static_cast<int16_t>(anim_le16(r + 10));
        q.eventCount = layout.withEvents ? anim_le16(r + 24) : 0;
        q.data = data;
        q.size = size;
        q.keyBase = keyData;
        const uint64_t keyTable = static_cast<uint64_t>(anim_le32(r + 12)) + keyTables;
        // ANIM_GetRate answers 0 for an unknown id, and the tick queries divide by the rate, so no
        // loaded sequence may have that value.
        if (q.rate == 0) return anim_refuse("ANIM_LoadBank - sequence %u has rate 0\n", i);
        // Has to come before the keys are decoded, since the values buffer below is sized for
        // ANIM_MAXJOINTS.
        if (q.joints > ANIM_MAXJOINTS)
            return anim_refuse("ANIM_LoadBank - sequence %u drives %u joints\n", i, q.joints);
        if (q.keyCount == 0) return anim_refuse("ANIM_LoadBank - sequence %u has no keys\n", i);
        if (!anim_inside(keyTable, 4ull * q.keyCount, size))
            return anim_refuse("ANIM_LoadBank - key table of sequence %u outside the bank\n", i);
        q.keyTable = static_cast<uint32_t>(keyTable);
        const uint64_t ev = events + running;
        if (!anim_inside(ev, 4ull * q.eventCount, size))
            return anim_refuse("ANIM_LoadBank - events of sequence %u outside the bank\n", i);
        q.eventFrames = static_cast<uint32_t>(ev);
        q.eventIds = static_cast<uint32_t>(ev + 2ull * q.eventCount);
        running += 4ull * q.eventCount;

        // Every key is decoded once here, only to prove that its stream stays inside the block and
        // to add up the sequence's length.
        int16_t values[ANIM_MAXJOINTS * 3 + 4];
        uint32_t frames = 0;
        for (int k = 0; k < q.keyCount; ++k) {
            const uint64_t at = static_cast<uint64_t>(anim_le32(data + q.keyTable + 4u * k)) + keyData;
            if (at >= size || !ANIM_DecodeKey(data, size, static_cast<uint32_t>(at), q.joints, values))
                return anim_refuse("ANIM_LoadBank - key %d of sequence %u outside the bank\n", k, i);
            // The low byte of a key's last value is a power of two, the number of frames the key
            // spans. The first key must span a single frame. Keys with 0, 3 and 2 give 1 + 8 + 4 =
            // 13 frames. The mask turns a negative value into a large one, which the limit then
            // refuses.
            const int s = values[q.joints * 3 + 3] & 0xFF;
            if (s > ANIM_MAXSHIFT || (k == 0 && s != 0))
                return anim_refuse("ANIM_LoadBank - key %d of sequence %u spans 2^%d frames\n", k, i, s);
            frames += 1u << s;
            // ANIM_GetLength returns the total through a signed 16-bit value, so anything above
            // 32767 would come out negative.
            if (frames > ANIM_MAXFRAMES) return anim_refuse("ANIM_LoadBank - sequence %u is too long\n", i);
        }
        q.frames = static_cast<uint16_t>(frames);
        // Events must lie inside the sequence and in rising frame order, because playback fires
        // them in list order from one pending index. Several may share a frame.
        int previous = 0;
        for (int e = 0; e < q.eventCount; ++e) {
            const int f = ANIM_EventFrame(&q, e);
            if (f >= static_cast<int>(frames) || f < previous)
                return anim_refuse("ANIM_LoadBank - event %d of sequence %u at frame %d\n", e, i, f);
            previous = f;
        }
        totals[i] = q.frames;
    }
    return 1;
}

// Applies the fixed layout of the match's model file. The 47 records of 52 bytes start at 456 and
// end at 2900, exactly where the data begins, so the size test covers them all. Words with base -1
// are kept as stored.
int ANIM_RelocateModels(const uint8_t* data, uint32_t size, AnimSkeleton* skel, ModelRecord* mdl) {
    static constexpr AnimModelLayout match{
        ANIM_MODEL_SKELETONS, ANIM_MODEL_PARENTBASE,
        ANIM_MODEL_BONEBASE,  ANIM_MODEL_RECORDS,
        ANIM_MODELS,          {2900, 4580, -1, 22660, 24340, -1, 33836, 34960, -1, 39864, -1, 299712}};
    if (!data || size < ANIM_MODEL_DATA)
        return anim_refuse("ANIM_LoadMatchData - model data of %u bytes\n", size);
    return ANIM_RelocateModelsAt(data, size, match, skel, mdl);
}

// skel must hold ANIM_SKELETONS entries and mdl layout.count. Skeletons are converted first
// because each model's mesh check needs its skeleton's joint count.
int ANIM_RelocateModelsAt(const uint8_t* data, uint32_t size, const AnimModelLayout& layout,
                          AnimSkeleton* skel, ModelRecord* mdl) {
    if (!data || !anim_inside(layout.skeletons, 12ull * ANIM_SKELETONS, size) ||
        !anim_inside(layout.records, uint64_t{ANIM_MODEL_RECORDSIZE} * layout.count, size))
        return anim_refuse("ANIM_LoadMatchData - model data of %u bytes\n", size);
    for (int k = 0; k < ANIM_SKELETONS; ++k) {
        const uint8_t* r = data + layout.skeletons + 12 * k;
        const uint32_t joints = anim_le32(r);
        const uint64_t parents = static_cast<uint64_t>(anim_le32(r + 4)) + layout.parentBase;
        const uint64_t bones = static_cast<uint64_t>(anim_le32(r + 8)) + layout.boneBase;
        // The joint limit protects the fixed arrays in AnimSkeleton; the other two tests cover the
        // tables, at 2 bytes per parent and 8 per bone.
        if (joints > ANIM_MAXJOINTS || !anim_inside(parents, 2ull * joints, size) ||
            !anim_inside(bones, 8ull * joints, size))
            return anim_refuse("ANIM_LoadMatchData - skeleton %d is invalid\n", k);
        skel[k].joints = static_cast<int32_t>(joints);
        for (uint32_t j = 0; j < joints; ++j) {
            // A negative parent from the file is kept as it is, and only too large or
            // self-referring ones become -1, so a root is any value below 0, not just -1.
            int16_t p = static_cast<int16_t>(anim_le16(data + parents + 2 * j));
            // A parent must come from this skeleton; anything else is a root.
            if (p >= static_cast<int32_t>(joints) || p == static_cast<int16_t>(j)) p = -1;
            skel[k].parent[j] = p;
            for (int c = 0; c < 4; ++c)
                skel[k].bone[j][c] = static_cast<int16_t>(anim_le16(data + bones + 8 * j + 2 * c));
        }
    }
    for (int m = 0; m < layout.count; ++m) {
        const uint8_t* r = data + layout.records + ANIM_MODEL_RECORDSIZE * m;
        ModelRecord& rec = mdl[m];
        rec.skeleton = anim_le16(r);
        rec.count = anim_le16(r + 2);
        rec.data = data;
        rec.size = size;
        // Must precede the mesh check, which uses this number as an index into skel.
        if (rec.skeleton >= ANIM_SKELETONS)
            return anim_refuse("ANIM_LoadMatchData - model %d uses skeleton %u\n", m, rec.skeleton);
        for (int w = 0; w < 12; ++w) {
            const uint32_t v = anim_le32(r + 4 + 4 * w);
            const int64_t base = layout.relocation[w];
            if (base < 0) {
                rec.word[w] = v;
                continue;
            }
            // A stored 100 in the first word, with base 2900, becomes offset 3000 from the start
            // of the block.
            const uint64_t at = static_cast<uint64_t>(v) + static_cast<uint64_t>(base);
            // The mesh code bounds its reads by the data size; only a wrap is refused here.
            if (at > 0xFFFFFFFFull)
                return anim_refuse("ANIM_LoadMatchData - model %d word %d outside the data\n", m, 4 + 4 * w);
            rec.word[w] = static_cast<uint32_t>(at);
        }
        char why[128];
        // Runs once all twelve words are relocated, since it is handed the finished record.
        if (!MODEL_CheckMesh(&rec, skel[rec.skeleton].joints, why, sizeof why))
            return anim_refuse("ANIM_LoadMatchData - model %d: %s\n", m, why);
    }
    return 1;
}

const AnimSequence* ANIM_GetSequence(int id) { return lookup(id, nullptr); }

int ANIM_GetLength(int id) {
    const uint16_t* t = nullptr;
    return lookup(id, &t) ? static_cast<int16_t>(*t) : 0;
}

int ANIM_GetRate(int id) {
    const AnimSequence* q = lookup(id, nullptr);
    return q ? q->rate : 0;
}

// 600 ticks make up rate frames at speed 65536 (1.0), and a larger speed gives more ticks. The
// last step rounds half up: 3 ticks at 32768 make 1.5, and bit 15 lifts that to 2. The division by
// rate before it truncates.
int ANIM_FramesToTicks(int id, int32_t speed, int frames) {
    const int rate = ANIM_GetRate(id);
    if (rate <= 0) return 0;
    const int64_t q = static_cast<int64_t>(frames) * 600 / rate;
    const int64_t p = q * speed;
    return static_cast<int>((p >> 16) + ((p >> 15) & 1));
}

// Turns the stored x/z travel by 1024 - heading, divides by 4 and then applies scale. mirror flips
// x before the turn, so the flip is across the animation's own axis and not the world's. An
// unknown id starts from zero travel.
void ANIM_ComputeTravel(int id, int heading, int32_t scale, int32_t* xyz, int mirror) {
    const AnimSequence* q = lookup(id, nullptr);
    int64_t x = q ? q->travelX : 0;
    const int64_t z = q ? q->travelZ : 0;
    if (mirror) x = -x;
    const int32_t theta = 1024 - heading;
    const int32_t c = FIXED_cos(theta), s = FIXED_sin(theta);
    const int32_t tx = (anim_mul16(x, c) + anim_mul16(z, s)) / 4;
    const int32_t tz = (anim_mul16(z, c) - anim_mul16(x, s)) / 4;
    xyz[0] = anim_mul16(tx, scale);
    xyz[1] = 0;
    xyz[2] = anim_mul16(tz, scale);
}

void ANIM_GetTravel(int id, int32_t* x, int32_t* z) {
    int32_t v[3];
    // Heading 0 still goes through the turn by 1024, so the results are not the stored travelX and
    // travelZ.
    ANIM_ComputeTravel(id, 0, 65536, v, 0);
    *x = v[0];
    *z = v[2];
}

// The first match in list order wins. 0 stands for an unknown id, a missing event and an event on
// frame 0 alike, so callers cannot tell these apart.
int ANIM_FindEventFrame(int eventId, int id) {
    const AnimSequence* q = lookup(id, nullptr);
    if (!q) return 0;
    for (int e = 0; e < q->eventCount; ++e)
        if (ANIM_EventId(q, e) == eventId) return ANIM_EventFrame(q, e);
    return 0;
}

// Frame 45 at rate 30 gives 900 ticks. Unlike ANIM_FramesToTicks it takes no speed, and the
// fraction is dropped.
int ANIM_FindEventTicks(int eventId, int id) {
    const int rate = ANIM_GetRate(id);
    return rate > 0 ? ANIM_FindEventFrame(eventId, id) * 600 / rate : 0;
}

// The test of modelFile is needed because the static tables keep their old contents after the
// block is freed.
const AnimSkeleton* ANIM_GetSkeleton(int number) {
    return modelFile && number >= 0 && number < ANIM_SKELETONS ? &skeletons[number] : nullptr;
}

const ModelRecord* ANIM_GetModel(int number) {
    return modelFile && number >= 0 && number < ANIM_MODELS ? &models[number] : nullptr;
}

// The block stays owned here. Writes through the pointer are seen by every model record, as they
// all refer to the same bytes.
uint8_t* ANIM_ModelData(uint32_t* size) {
    if (size != nullptr) *size = modelFile ? modelSize : 0;
    return modelFile;
}

const char* ANIM_DeliveryBankName(int index) {
    return index >= 0 && index < ANIM_DELIVERYBANKS ? deliveryBanks[index] : nullptr;
}

// Missing files count as -1 and are passed over; starting at 1 keeps the block from having size 0
// when none is found.
int32_t ANIM_LargestPitcherBank() {
    int32_t largest = 1;
    for (const char* name : deliveryBanks) {
        const int32_t n = fileSource.size ? fileSource.size(name) : -1;
        if (n > largest) largest = n;
    }
    return largest;
}

int ANIM_LoadedPitcherBank() { return loadedPitcherBank; }

// Builds the file name and the id that ANIM_LoadBank compares with the loaded one. Attributes 14
// and 15 give zzp1415.mot and 1415; 4 and 5 give zzp0405.mot and 405. The contest's fixed name and
// id 6 follow the same rule for 0 and 6.
void ANIM_PitcherBankName(int* id, char* name, int nameSize) {
    const ANIM_MatchHooks& h = anim_hooks();
    if (h.isContest && h.isContest()) {
        *id = 6;
        std::snprintf(name, static_cast<size_t>(nameSize), "zzp0006.mot");
        return;
    }
    int a = 0, b = 0;
    // The hook's result is not looked at here; ANIM_LoadPitcherBank asks first and stops when
    // there is no pitcher.
    if (h.currentPitcher) h.currentPitcher(&a, &b);
    char pa[16], pb[16];
    auto part = [](char* out, int v) {
        if (v >= 10)
            std::snprintf(out, 16, "%d", v);
        else if (v >= 1)
            std::snprintf(out, 16, "0%d", v);
        else
            std::snprintf(out, 16, "00");
    };
    part(pa, a);
    part(pb, b);
    std::snprintf(name, static_cast<size_t>(nameSize), "zzp%s%s.mot", pa, pb);
    *id = a * 100 + b;
    char line[96];
    std::snprintf(line, sizeof line, "DOING %s\n", name);
    PRINT_debugger(PRINT_GENERAL, line);
}

// Slot 0 reads into the block ANIM_LoadMatchData allocated, while the other slots get a new block
// each time. bankId matters only for slot 0. Loading a slot invalidates every sequence pointer
// handed out for it earlier.
int ANIM_LoadBank(int reset, const char* name, int bankId, int slot) {
    if (slot < 0 || slot >= ANIM_SLOTS) return anim_refuse("ANIM_LoadBank - no slot %d\n", slot);
    Bank& b = slots[slot];
    const ANIM_MatchHooks& h = anim_hooks();
    if (slot == 0) {
        // Comes before the shortcut below, so the pitcher is marked even when his bank is already
        // in place.
        if (h.markPitcher) h.markPitcher();
        if (bankId == loadedPitcherBank) return 1;
        if (!b.file) return anim_refuse("ANIM_LoadBank - no delivery bank block\n");
        const int32_t n = fileSource.size ? fileSource.size(name) : -1;
        if (n < 0) {
            anim_refuse("FILE_load - unable to open file %s\n", name);
            return fatal();
        }
        // The block is sized from the listed delivery banks, but the name is built from the
        // pitcher's attributes and need not be on that list.
        if (static_cast<uint32_t>(n) > b.blockSize) {
            anim_refuse("ANIM_LoadBank - %s is larger than the delivery bank block\n", name);
            return fatal();
        }
        // The read overwrites the bytes the old sequences point to, so the slot is emptied first.
        // If the read fails, the slot stays empty and a later request for the same id tries again.
        b.count = 0;
        loadedPitcherBank = 65535;
        if (!fileSource.read(name, b.file, n)) {
            anim_refuse("FILE_load - unable to read file %s\n", name);
            return fatal();
        }
        b.size = static_cast<uint32_t>(n);
        loadedPitcherBank = bankId;
    } else {
        freeBlock(b.file);
        b.count = 0;
        b.file = anim_load_file(name, slotInfo[slot].fileBlock, &b.size);
        if (!b.file) return fatal();
    }
    if (!ANIM_RelocateBank(b.file, b.size, 0, b.seqs, b.totals, slotInfo[slot].capacity, &b.count)) {
        b.count = 0;
        // Undoes the id set before the check; otherwise the next request would match it and report
        // success on an empty slot.
        if (slot == 0) loadedPitcherBank = 65535;
        return fatal();
    }
    if (reset && h.replayReset) h.replayReset();
    return 1;
}

// Returns 0 without an abort when there is no current pitcher, which leaves the bank in slot 0
// untouched.
int ANIM_LoadPitcherBank(int reset) {
    const ANIM_MatchHooks& h = anim_hooks();
    int a = 0, b = 0;
    if (!h.currentPitcher || !h.currentPitcher(&a, &b)) return 0;
    int id = 0;
    char name[64];
    ANIM_PitcherBankName(&id, name, sizeof name);
    return ANIM_LoadBank(reset, name, id, 0);
}

// Frees everything first, so it can be called again for the next match. It only reserves the
// delivery block: slot 0 has no sequences until ANIM_LoadPitcherBank runs.
int ANIM_LoadMatchData() {
    ANIM_FreeAll();
    modelFile = anim_load_file("ymdldata.mot", "ymdldata.mot", &modelSize);
    // The block just read holds the file's own part coordinates again, so any earlier conversion
    // no longer applies.
    MODEL_PartUVsResolved = 0;
    if (!modelFile || !ANIM_RelocateModels(modelFile, modelSize, skeletons, models)) {
        freeBlock(modelFile);
        return fatal();
    }
    defaults.file = anim_load_file("yanmdata.mot", "yanmdata.mot", &defaults.size);
    if (!defaults.file || !ANIM_RelocateBank(defaults.file, defaults.size, 1, defaults.seqs, defaults.totals,
                                             ANIM_DEFAULTSEQS, &defaults.count)) {
        ANIM_FreeAll();
        return fatal();
    }
    loadedPitcherBank = 65535;
    Bank& p = slots[0];
    p.blockSize = static_cast<uint32_t>(ANIM_LargestPitcherBank());
    p.file = static_cast<uint8_t*>(anim_alloc(slotInfo[0].fileBlock, static_cast<int32_t>(p.blockSize)));
    if (!p.file) {
        anim_refuse("ANIM_LoadMatchData - no memory for the delivery bank\n");
        ANIM_FreeAll();
        return fatal();
    }
    const ANIM_MatchHooks& h = anim_hooks();
    const bool contest = h.isContest && h.isContest();
    for (int s = 1; s < ANIM_SLOTS; ++s) {
        const uint8_t when = slotInfo[s].when;
        // A skipped slot keeps the count of 0 set by ANIM_FreeAll, so its ids resolve to no
        // sequence.
        if ((when == 2 && contest) || (when == 3 && !contest)) continue;
        if (!ANIM_LoadBank(0, slotInfo[s].file, s + 1, s)) {
            ANIM_FreeAll();
            // No call to fatal here, because ANIM_LoadBank has already reported the failure.
            return 0;
        }
    }
    ANIM_InitFigures();
    SCENE_AllocPlayerModels();
    return ANIM_LoadActionScripts();
}

// Also runs before the first load, when every pointer is still null. The counts go to 0 along with
// the blocks, because lookup checks only the counts and would otherwise hand out sequences that
// point into freed memory.
void ANIM_FreeAll() {
    anim_free_joints();
    freeBlock(modelFile);
    modelSize = 0;
    freeBlock(defaults.file);
    defaults.count = 0;
    for (Bank& b : slots) {
        freeBlock(b.file);
        b.count = 0;
        b.size = 0;
        b.blockSize = 0;
    }
    loadedPitcherBank = 65535;
    ANIM_FreeMorphs();
    SCENE_FreePlayerModels();
}
