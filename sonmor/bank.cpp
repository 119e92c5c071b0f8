/*
 * Reads and writes sound banks and single patches, offered to callers as rows of function
 * pointers. Reading finds an element's tag list, collects its values over a set of defaults and
 * turns them into one sound record at each end mark; a second parse supplies the sample positions
 * when the samples are wanted. Writing gathers element copies in a BankWriter that shares equal
 * tables, envelopes and sample blocks, and nothing reaches the file before the close. The close
 * lays the patches out twice, first to learn positions, then with real distances. Tags equal to
 * their default are left out, so the writer's fallbacks must match resettimbre.
 */
#include "sonmor/bank.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sonmor/filter.h"
#include "sonmor/samples.h"
#include "tolm/cmn/mem.h"

namespace {

// Stores the error text and returns 0, the failure value of most functions here, so a check can
// end in one return statement.
int fail(const char* text) {
    SONMORI_seterror(text);
    return 0;
}

// Limits on distinct items, since equal ones are stored once. SoundRefs keeps the numbers as
// int16_t, so a limit beyond 32767 needs wider fields there.
enum { MAXTABLES = 512, MAXENVELOPES = 4096, MAXBLOCKS = 4096 };

// What the writer keeps of one sound besides its copy: its table numbers (0 none) and
// the index of its sample block.
struct SoundRefs {
    int16_t tables[5];
    int16_t block;
};

// Everything a bank being written owns until the instance is closed. The counts say how much of
// each array is in use, and an element pointer is null while that slot is free, so the structure
// must start out zeroed.
struct BankWriter {
    SINFO* elements[SONMOR_BANKELEMENTS];
    // Runs parallel to the sounds of `elements`: refs[e][i] belongs to sound i of element e.
    SoundRefs refs[SONMOR_BANKELEMENTS][SONMOR_MAXSOUNDS];
    int32_t tablecount;
    uint8_t* tables[MAXTABLES];
    int32_t envelopecount;
    uint8_t envelopesegments[MAXENVELOPES];
    SENVSEGMENT* envelopes[MAXENVELOPES];
    int32_t blockcount;
    int32_t blocksizes[MAXBLOCKS];
    uint8_t* blocks[MAXBLOCKS];
    // Where each channel starts inside its block, counted from the block's first byte.
    int32_t offsets[MAXBLOCKS][SONMOR_MAXCHANNELS];
};

// The layout each row of the table stands for.
struct Kind {
    int platform;
    bool bigendian;
    bool bank;
};

// Gives the platform byte, the byte order and whether the file is a bank or a lone patch. The
// default covers 17 and also any number not listed, so a new format needs its own case.
Kind kindof(int format) {
    switch (format) {
    case 8: return {0, false, true};
    case 9: return {0, false, false};
    case 11: return {1, false, true};
    case 12: return {1, false, false};
    case 14: return {2, true, true};
    case 15: return {2, true, false};
    case 16: return {3, true, true};
    default: return {3, true, false};
    }
}

// The order matches tableslot: entries 0 to 2 live in `tables`, 3 and 4 in `moretables`. Loading
// uses the index found here, and writesound pairs the same indexes with the same tags.
const int tabletags[5] = {18, 21, 23, 29, 32};
const int datatags[SONMOR_MAXCHANNELS] = {0x88, 0x89, 0x94, 0x95};
const int zerotags[SONMOR_MAXCHANNELS] = {0x8A, 0x8B, 0x96, 0x97};

// For header fields, patch offsets and envelope words, which follow the byte order of the bank.
// Tag values do not go through here: they are stored most significant byte first in every layout.
uint32_t getnumber(const uint8_t* b, bool big) { return big ? sonmorbig(b, 4) : ggetlsb(b, 4); }
void putnumber(uint8_t* b, uint32_t v, bool big) { big ? gputmsb(b, v, 4) : gputlsb(b, v, 4); }

uint8_t*& tableslot(SSOUND* s, int i) { return i < 3 ? s->tables[i] : s->moretables[i - 3]; }

// ---- Reading ----

struct Parser {
    GFILE* file;
    int32_t size;
    int format;
    bool big;
    SINFO* sinfo;
    SONMOR_DATAPOSITIONS* positions;
    int32_t timbre[SONMOR_TIMBRETAGS];
    int32_t envelope = 0;  // position of the current sound's envelope, 0 none
};

bool readbytes(GFILE* file, void* into, int32_t count) { return gread(file, into, count) == count; }

// Turns the collected tag values into a sound record, then follows the envelope reference if there
// was one. Values are narrowed to the width of their fields without a range check, apart from the
// sample representation and the segment count.
int applytimbre(Parser& p, SSOUND* s) {
    const int32_t* t = p.timbre;
    s->lowvelocity = uint8_t(t[1]);
    s->highvelocity = uint8_t(t[2]);
    s->lowkey = uint8_t(t[3]);
    s->highkey = uint8_t(t[4]);
    s->layer5 = t[5];
    s->priority = uint8_t(t[6]);
    s->rootkey = uint8_t(t[7]);
    s->layer8 = int8_t(t[8]);
    s->envsegments = uint8_t(t[9]);
    s->bendrange = uint8_t(t[10]);
    s->pan = uint8_t(t[12]);
    s->panspread = uint8_t(t[13]);
    s->volume = uint8_t(t[14]);
    s->volumespread = uint8_t(t[15]);
    s->finetune = int16_t(t[16]);
    s->pitchspread = int16_t(t[17]);
    s->reverbsend = uint8_t(t[19]);
    s->envstartlevel = uint8_t(t[28]);
    s->tremololength = uint8_t(t[30]);
    s->tremolorandom = uint8_t(t[31]);
    s->vibratolength = uint8_t(t[33]);
    s->vibratodepth = int16_t(t[34]);
    s->vibratorandom = uint8_t(t[35]);
    s->panwidth = uint8_t(t[37]);
    s->codemode = uint8_t(t[0x80]);
    // With code mode 1, which pcsection writes, tag 0xA0 names the representation directly.
    // Otherwise it is derived from the bits in 0x81 and the compression in 0x83, the way patches
    // of platforms 1 and 2 are read back.
    const int rep = t[0x80] == 1 ? t[0xA0] : bitstosamplerep(p.format, t[0x81], t[0x83]);
    if (rep < 0 || rep >= SONMOR_SAMPLEREPS) return fail("Couldn't convert bits/compression to samplerep.");
    s->samplerep = int8_t(rep);
    s->channels = int8_t(t[0x82]);
    s->rate = uint32_t(t[0x84]);
    s->count = uint32_t(t[0x85]);
    s->loopstart = t[0x86];
    s->loopend = t[0x87];
    s->dataoffset = t[0x88];
    s->encodedsize[0] = uint32_t(t[0x8C]);
    s->layer145 = uint8_t(t[0x91]);
    s->method3d = uint8_t(t[0x92]);
    if (p.envelope == 0) return 1;
    // The segment count comes from the file, so it is bounded before the loop fills the fixed
    // array.
    if (t[9] < 0 || t[9] > SONMOR_ENVSEGMENTS) return fail("Envelope array to small for storage.");
    const int32_t back = gtell(p.file);
    if (!gseek(p.file, p.envelope)) return fail("Couldn't seek to envelope offset.");
    for (int i = 0; i < t[9]; ++i) {
        uint8_t pair[8];
        if (!readbytes(p.file, pair, 8)) return fail("Couldn't read envelope.");
        s->envelope[i] = {getnumber(pair, p.big), getnumber(pair + 4, p.big)};
    }
    // The tag loop goes on from the current file position, so the jump to the envelope has to be
    // undone.
    return gseek(p.file, back) ? 1 : fail("Couldn't seek to envelope offset.");
}

// A table or envelope position taken from a tag: it must lie inside the file.
bool inside(const Parser& p, int64_t at, int64_t bytes) { return at > 0 && at + bytes <= p.size; }

// Loads a table from elsewhere in the file and returns to the tag list. A slot that is already
// filled is refused, because overwriting the pointer would lose the first table. The slot is set
// before the read, so after a failed read the table still belongs to the sound.
int loadtable(Parser& p, SSOUND* s, int index, int64_t at) {
    if (!inside(p, at, SONMOR_TABLEBYTES)) return fail("Scaling table lies outside the file.");
    uint8_t*& slot = tableslot(s, index);
    if (slot) return fail("Scaling table is already allocated.");
    slot = static_cast<uint8_t*>(MEM_liballoc(SONMOR_TABLEBYTES));
    if (!slot) return fail("Couldn't allocate memory for scaling table.");
    const int32_t back = gtell(p.file);
    if (!gseek(p.file, int32_t(at)) || !readbytes(p.file, slot, SONMOR_TABLEBYTES) || !gseek(p.file, back))
        return fail("Couldn't read from file.");
    return 1;
}

// One tag with a value of `length` bytes; the file stands just after the length.
int takevalue(Parser& p, int tag, uint32_t length, int sound) {
    const int32_t at = gtell(p.file);
    // Done in 64 bits, because a length read from the file can be large enough to overflow a
    // 32-bit sum.
    if (int64_t(at) + length > p.size) return fail("Couldn't read from file.");
    if (length > 4) {
        if (tag == 0x8D && length >= 8) {
            uint8_t words[8];
            if (!readbytes(p.file, words, 8)) return fail("Couldn't read from file.");
            // A loop record begins with the loop start and end, which are stored as if tags 0x86
            // and 0x87 had carried them. For two channels n64loop repeats the same pair, so the
            // second record changes nothing.
            p.timbre[0x86] = int32_t(sonmorbig(words, 4));
            p.timbre[0x87] = int32_t(sonmorbig(words + 4, 4));
        }
        // Counts from the start of the value, so it lands on the next tag whether or not some
        // bytes were read. Other values longer than four bytes are skipped this way.
        return gseek(p.file, int32_t(at + int32_t(length))) ? 1 : fail("Couldn't read from file.");
    }
    uint8_t bytes[4] = {};
    if (!readbytes(p.file, bytes, int32_t(length))) return fail("Couldn't read from file.");
    int32_t value = 0;
    if (length > 0) {
        const uint32_t raw = sonmorbig(bytes, int(length));
        // Shifting up and back down extends the sign: one byte FE gives a shift of 24 and the
        // value -2, two bytes 01 2C give a shift of 16 and 300. An empty value means 0 and is kept
        // out, since a shift by 32 is undefined.
        const int shift = 32 - 8 * int(length);
        value = int32_t(raw << shift) >> shift;
    }
    // References are relative. For the four-byte form that writereference produces, this is the
    // position of the value plus the value: with the value at 102 holding 198, 102 + 4 + 198 - 4 =
    // 300.
    const int64_t target = int64_t(at) + length + value - 4;
    for (int i = 0; i < 5; ++i)
        if (tag == tabletags[i]) return loadtable(p, &p.sinfo->sounds[sound], i, target);
    // Only the position is noted. The segments are read in applytimbre, when the segment count of
    // tag 9 is sure to have been seen, whatever the order of the tags.
    if (tag == 25) {
        if (!inside(p, target, 8)) return fail("Envelope lies outside the file.");
        p.envelope = int32_t(target);
        return 1;
    }
    for (int c = 0; c < SONMOR_MAXCHANNELS; ++c)
        if (tag == datatags[c] && p.positions) p.positions->at[sound][c] = value;
    if (tag < SONMOR_TIMBRETAGS) p.timbre[tag] = value;
    return 1;
}

// Closes the current sound: the timbre goes into its record.
int endsound(Parser& p, int platform) {
    const int n = p.sinfo->soundcount;
    if (n >= SONMOR_MAXSOUNDS) return fail("Too many sounds in patch.");
    if (!applytimbre(p, &p.sinfo->sounds[n])) return 0;
    p.sinfo->soundcount = uint8_t(n + 1);
    // The next sound starts again from the defaults, so a tag it leaves out is not inherited from
    // the sound before.
    p.envelope = 0;
    return resettimbre(p.timbre, platform);
}

}  // namespace

// ---- Tag writers ----

void writetagbyte(SONMOR_TAGS* out, int tag) { out->bytes.push_back(uint8_t(tag)); }

namespace {

// Most significant byte first, as sonmorbig reads it back.
void putvalue(SONMOR_TAGS* out, int32_t value, int length) {
    for (int i = length - 1; i >= 0; --i) out->bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

}  // namespace

// Writes a value in as few bytes as its size calls for, or nothing when it equals the default the
// reader assumes. A default other than 0 must therefore be overridden even by 0, which takes a
// length of 0 and no value bytes. For example 127 takes one byte, 128 two and 40000 three.
void writetag(SONMOR_TAGS* out, int tag, int32_t fallback, int32_t value) {
    if (value == fallback) return;
    const int length = value == 0                               ? 0
                       : value >= -128 && value <= 127          ? 1
                       : value >= -32768 && value <= 32767      ? 2
                       : value >= -8388608 && value <= 0x7FFF00 ? 3
                                                                : 4;
    writetagbyte(out, tag);
    out->bytes.push_back(uint8_t(length));
    putvalue(out, value, length);
}

// Writes a value at a given length whatever its size. Positions need this: they differ between the
// two passes, and a length that followed the value would move everything behind it.
void writetagfixed(SONMOR_TAGS* out, int tag, int64_t fallback, int32_t value, int length) {
    if (fallback != SONMOR_ALWAYS && value == fallback) return;
    writetagbyte(out, tag);
    out->bytes.push_back(uint8_t(length));
    putvalue(out, value, length);
}

void writetagdata(SONMOR_TAGS* out, int tag, const uint8_t* bytes, uint32_t length) {
    if (!bytes || length == 0) return;
    writetagbyte(out, tag);
    // 255 in the length byte announces a four-byte length, so 254 is the longest value that fits
    // the short form.
    if (length >= 255) {
        out->bytes.push_back(255);
        putvalue(out, int32_t(length), 4);
    } else {
        out->bytes.push_back(uint8_t(length));
    }
    out->bytes.insert(out->bytes.end(), bytes, bytes + length);
}

// Pads with single-byte tags the reader skips. A remainder of 2 with modulus 4 leaves room for the
// tag and length bytes, so the value itself is aligned: from position 13 one filler leads to 14,
// and the value starts at 16.
void fillertags(SONMOR_TAGS* out, int modulus, int remainder) {
    while (out->position() % modulus != remainder) writetagbyte(out, 0xFC);
}

// Sets the value a tag has when it is absent. Each number here is also a fallback in the section
// writers where they write that tag, and changing only one side would make omitted tags read back
// wrongly. Platform 3 is refused, as the two small tables below cover 0 to 2.
int resettimbre(int32_t t[SONMOR_TIMBRETAGS], int platform) {
    if (platform < 0 || platform > 2) return fail("Platform not supported in resettimbre.");
    std::fill(t, t + SONMOR_TIMBRETAGS, 0);
    t[2] = t[4] = t[14] = t[28] = 127;
    t[5] = t[8] = -1;
    t[7] = 60;
    t[9] = t[11] = 1;
    t[12] = 64;
    t[27] = 15;
    t[37] = 1;
    t[0x81] = 16;
    t[0x82] = 1;
    t[0x84] = 22050;
    t[0x86] = t[0x87] = -1;
    static const int32_t code[3] = {10, 5, 6}, compression[3] = {0, 6, 5};
    t[0xA0] = code[platform];
    t[0x83] = compression[platform];
    return 1;
}

// Fills `sinfo` from the tag list at `start`. `positions` may be null when only the records are
// wanted; otherwise it receives the sample position of each channel, with 0 where no tag gave one.
// After a failure the sounds closed so far remain in `sinfo`, which the caller still has to free.
int parsepatch(GFILE* file, int32_t start, int format, bool bigendian, int platform, SINFO* sinfo,
               SONMOR_DATAPOSITIONS* positions) {
    Parser p{file, gsize(file), format, bigendian, sinfo, positions, {}, 0};
    if (!resettimbre(p.timbre, platform)) return 0;
    if (positions) std::memset(positions, 0, sizeof *positions);
    sinfo->soundcount = 0;
    if (!gseek(file, start)) return fail("Couldn't read from file.");
    for (;;) {
        uint8_t tag;
        if (!readbytes(file, &tag, 1)) return fail("Couldn't read from file.");
        // The marks 0xFC to 0xFF stand alone without a length byte, so they have to be sorted out
        // before a length is read.
        if (tag == 0xFF) break;
        if (tag == 0xFE) {
            if (!endsound(p, platform)) return 0;
            continue;
        }
        if (tag == 0xFC || tag == 0xFD) continue;
        // Checked before the value is taken, because takevalue uses the count as the index of the
        // sound that receives a table.
        if (sinfo->soundcount >= SONMOR_MAXSOUNDS) return fail("Too many sounds in patch.");
        uint8_t lengthbyte;
        uint32_t length;
        if (!readbytes(file, &lengthbyte, 1)) return fail("Couldn't read from file.");
        length = lengthbyte;
        if (lengthbyte == 255) {
            uint8_t four[4];
            if (!readbytes(file, four, 4)) return fail("Couldn't read from file.");
            length = sonmorbig(four, 4);
        }
        if (!takevalue(p, tag, length, sinfo->soundcount)) return 0;
    }
    const int32_t spread = p.timbre[36];
    // The last sound ends with 0xFF instead of 0xFE, so it is closed here.
    if (!endsound(p, platform)) return 0;
    sinfo->pitchspread = int16_t(spread);
    return 1;
}

namespace {

// ---- Bank and patch files: reading ----

BankWriter* writerof(const SINSTANCE* instance) {
    return reinterpret_cast<BankWriter*>(instance->morewords[1]);
}

void freewriter(BankWriter* w) {
    if (!w) return;
    for (SINFO* e : w->elements) freesinfo(e);
    for (int i = 0; i < w->tablecount; ++i) MEM_libfree(w->tables[i]);
    for (int i = 0; i < w->envelopecount; ++i) MEM_libfree(w->envelopes[i]);
    for (int i = 0; i < w->blockcount; ++i) MEM_libfree(w->blocks[i]);
    MEM_libfree(w);
}

}  // namespace

// Returns the element count as its success value. `format` is left at 0 and must be set before the
// info, read, write or closing-write functions run, as they choose the layout from it.
int sonmornewinstance(GFILE* file, SINSTANCE** instance, int elements) {
    auto* s = static_cast<SINSTANCE*>(MEM_liballoc(sizeof(SINSTANCE)));
    *instance = s;
    if (!s) return fail("Couldn't allocate memory for a SINSTANCE structure.");
    std::memset(s, 0, sizeof *s);
    s->elements = elements;
    s->file = file;
    return elements;
}

// Frees the instance and any writer it holds, with all that writer gathered. The file is not
// closed here.
int sonmorcloseinstance(SINSTANCE* instance) {
    if (!instance) return fail("Problem freeing SINSTANCE structure.");
    freewriter(writerof(instance));
    MEM_libfree(instance);
    return 1;
}

namespace {

int newinstance(GFILE* file, SINSTANCE** instance, int elements) {
    return sonmornewinstance(file, instance, elements);
}
int closeinstance(SINSTANCE* instance) { return sonmorcloseinstance(instance); }

bool readat(GFILE* file, int32_t at, void* into, int32_t count) {
    return at >= 0 && gseek(file, at) && gread(file, into, count) == count;
}

// Position of the patch of an element's offset field, 0 for none.
int32_t patchat(GFILE* file, const Kind& k, int32_t table, int element) {
    const int64_t field = table + int64_t(element) * 4;
    uint8_t b[4];
    if (field > INT32_MAX - 4 || !readat(file, int32_t(field), b, 4)) return 0;
    const uint32_t offset = getnumber(b, k.bigendian);
    // An offset counts from its own field, not from the start of the file. In a version 4 table
    // element 1 has its field at 24, so an offset of 100 leads to 124. A result past the end of
    // the file is treated like an empty element.
    const int64_t at = field + offset;
    return offset == 0 || at >= gsize(file) ? 0 : int32_t(at);
}

// Returns 100 for a match and 0 otherwise. The magic gives only the byte order, which formats 8
// and 11 share, so the decision falls on the platform byte of the first patch that is not empty. A
// bank with empty elements only is not recognised.
template <int F>
int bankis(GFILE* file) {
    const Kind k = kindof(F);
    uint8_t h[12];
    if (!readat(file, 0, h, 12) || std::memcmp(h, k.bigendian ? "BNKb" : "BNKl", 4) != 0) return 0;
    const int version = h[4];
    const uint32_t count = k.bigendian ? sonmorbig(h + 6, 2) : ggetlsb(h + 6, 2);
    if ((version != 2 && version != 4) || count < 1) return 0;
    const int32_t table = version == 4 ? 20 : 12;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t b[4];
        if (!readat(file, table + int32_t(i) * 4, b, 4)) return 0;
        if (getnumber(b, k.bigendian) == 0) continue;
        const int32_t at = patchat(file, k, table, int(i));
        uint8_t pt[3];
        return at && readat(file, at, pt, 3) && pt[0] == 'P' && pt[1] == 'T' && pt[2] == k.platform ? 100 : 0;
    }
    return 0;
}

template <int F>
int patchis(GFILE* file) {
    uint8_t pt[3];
    return readat(file, 0, pt, 3) && pt[0] == 'P' && pt[1] == 'T' && pt[2] == kindof(F).platform ? 100 : 0;
}

// Keeps the start of the offset table, 20 for version 4 and 12 for others, in formatwords[0],
// where taglist picks it up for later calls.
template <int F>
int bankopen(GFILE* file, SINSTANCE** instance) {
    const Kind k = kindof(F);
    uint8_t h[8];
    *instance = nullptr;
    if (!readat(file, 0, h, 8)) return fail("Couldn't read from file.");
    const int elements = int(k.bigendian ? sonmorbig(h + 6, 2) : ggetlsb(h + 6, 2));
    if (!newinstance(file, instance, elements)) return 0;
    (*instance)->formatwords[0] = h[4] == 4 ? 20 : 12;
    return elements;
}

int patchopen(GFILE* file, SINSTANCE** instance) { return newinstance(file, instance, 1); }

// The tag list of an element: its position, or 0 for an empty bank element; -1 on failure.
int32_t taglist(SINSTANCE* instance, int element, const char* wrongelement) {
    const Kind k = kindof(instance->format);
    int32_t at = 0;
    if (k.bank) {
        // A number outside the bank counts as an empty element, not as an error. A patch file is
        // stricter and accepts element 0 only.
        if (element < 0 || element >= instance->elements) return 0;
        at = patchat(instance->file, k, int32_t(instance->formatwords[0]), element);
        if (at == 0) return 0;
    } else if (element != 0) {
        fail(wrongelement);
        return -1;
    }
    uint8_t h[4];
    if (!readat(instance->file, at, h, 4)) {
        fail("Couldn't read from file.");
        return -1;
    }
    // Bit 1 of the fourth byte says that a further word, the sample-area start, precedes the tags.
    // writepatches sets it for patch files and not for banks.
    return at + (h[3] & 2 ? 8 : 4);
}

int parseelement(SINSTANCE* instance, int32_t at, SINFO* into, SONMOR_DATAPOSITIONS* positions) {
    const Kind k = kindof(instance->format);
    return parsepatch(instance->file, at, instance->format, k.bigendian, k.platform, into, positions);
}

// Gives the caller a new SINFO to own. An empty element is a success that leaves the pointer null,
// so callers must check both the result and the pointer.
int bankinfo(SINSTANCE* instance, SINFO** sinfo, int element) {
    *sinfo = nullptr;
    const int32_t at =
        taglist(instance, element, "An attempt to get info from an element other than 0 was made.");
    if (at <= 0) return at == 0 ? 1 : 0;
    SINFO* s = allocsinfo();
    if (!s) return fail("Couldn't allocate memory for SINFO structure.");
    if (!parseelement(instance, at, s, nullptr)) {
        freesinfo(s);
        return 0;
    }
    s->element = element;
    *sinfo = s;
    return 1;
}

// Decodes the samples of one sound into new buffers, replacing any it had. The caller's record
// supplies channels, count and representation, and `positions` says where each channel's data
// lies.
int readchannels(SINSTANCE* instance, SSOUND* sound, const int32_t positions[SONMOR_MAXCHANNELS]) {
    GFILE* file = instance->file;
    if (sound->channels < 1 || sound->channels > SONMOR_MAXCHANNELS)
        return fail("Unsupported sample import format.");
    // No representation packs more than 64 samples into a byte.
    if (int64_t(sound->count) > int64_t(gsize(file)) * 64 + 4096) return fail("Couldn't read from file.");
    for (int16_t*& b : sound->samples) {
        MEM_libfree(b);
        b = nullptr;
    }
    if (allocsoundsamples(sound) != 0) return 0;
    for (int c = 0; c < sound->channels; ++c) std::memset(sound->samples[c], 0, size_t(sound->count) * 2);
    SONMOR_STATE* states[SONMOR_MAXCHANNELS];
    if (allocstates(states) != 0) return 0;
    const int ok = importsamples(file, positions, 0, 0, int32_t(sound->count), sound->channels,
                                 sound->samplerep, states, sound->samples);
    // psxsection writes no loop tags, so the loop of such a sound is known only after its blocks
    // are decoded. It has to be copied out before the states are freed.
    if (ok && sound->samplerep == SONMOR_VAG_BLK && states[0]->loopend > 0) {
        sound->loopstart = states[0]->loopstart;
        sound->loopend = states[0]->loopend;
    }
    freestates(states);
    return ok;
}

// The record from bankinfo does not hold the positions of all channels, so the tag list is parsed
// again into a scratch SINFO. Samples go into the caller's sounds, and only as many as both
// records have.
int bankread(SINSTANCE* instance, SINFO* sinfo, int element) {
    const int32_t at =
        taglist(instance, element, "An attempt to read from an element other than 0 was made.");
    if (at == 0) return fail("Can't read empty bank element.");
    if (at < 0) return 0;
    SINFO* parsed = allocsinfo();
    auto* positions = static_cast<SONMOR_DATAPOSITIONS*>(MEM_liballoc(sizeof(SONMOR_DATAPOSITIONS)));
    int ok = parsed && positions ? parseelement(instance, at, parsed, positions)
                                 : fail("Couldn't allocate memory for SINFO structure.");
    const int sounds = ok ? std::min<int>(sinfo->soundcount, parsed->soundcount) : 0;
    for (int i = 0; i < sounds && ok; ++i) ok = readchannels(instance, &sinfo->sounds[i], positions->at[i]);
    freesinfo(parsed);
    MEM_libfree(positions);
    return ok;
}

// ---- Bank and patch files: adding elements ----

int addtable(BankWriter* w, uint8_t*& table, int16_t* number) {
    *number = 0;
    if (!table) return 1;
    // Numbers start at 1 because 0 means no table. An equal table already held is reused and the
    // copy's one freed; either way the sound's pointer ends up null, so freeing the copy cannot
    // free a table the writer owns.
    for (int i = 0; i < w->tablecount; ++i) {
        if (std::memcmp(w->tables[i], table, SONMOR_TABLEBYTES) == 0) {
            *number = int16_t(i + 1);
            MEM_libfree(table);
            table = nullptr;
            return 1;
        }
    }
    if (w->tablecount >= MAXTABLES - 1) return fail("Out of table pointer space in addtable.");
    w->tables[w->tablecount] = table;  // the copy's table moves into the writer
    table = nullptr;
    *number = int16_t(++w->tablecount);
    return 1;
}

// Finds or stores the envelope and leaves its number in the duration of the first segment, where
// writesound looks for it. A single segment of duration 0x7FFFFFFF and level 127 gets number 0 and
// is not written.
int addenvelope(BankWriter* w, SSOUND* s) {
    const int n = std::min<int>(s->envsegments, SONMOR_ENVSEGMENTS);
    uint32_t number = 0;
    if (!(n == 1 && s->envelope[0].duration == 0x7FFFFFFFu && s->envelope[0].level == 127)) {
        for (int i = 0; i < w->envelopecount && number == 0; ++i)
            if (w->envelopesegments[i] == n && std::memcmp(w->envelopes[i], s->envelope, size_t(n) * 8) == 0)
                number = uint32_t(i + 1);
        if (number == 0) {
            if (w->envelopecount >= MAXENVELOPES)
                return fail("Not enough memory available to store envelope.");
            // With no segments the size would be 0, so at least one byte is requested and a null
            // result can only mean failure.
            auto* copy = static_cast<SENVSEGMENT*>(MEM_liballoc(std::max<size_t>(size_t(n) * 8, 1)));
            if (!copy) return fail("Not enough memory available to store envelope.");
            std::memcpy(copy, s->envelope, size_t(n) * 8);
            w->envelopes[w->envelopecount] = copy;
            w->envelopesegments[w->envelopecount] = uint8_t(n);
            number = uint32_t(++w->envelopecount);
        }
    }
    // Must come last: it overwrites data that the comparison and the copy above still need.
    s->envelope[0].duration = number;
    return 1;
}

// Trims the sound as its platform stores it; the count its tag will carry.
int32_t preparetrack(SSOUND* s) {
    if (s->forcevag == 1) s->samplerep = SONMOR_VAG_BLK;
    const int rep = s->samplerep;
    // The loop end is cut to whole blocks of the target representation: 28 samples for VAG, 16 for
    // the N64 form, 4 for the rest. For VAG the loop is aligned first, and the count for the tag
    // comes from the reserved block length instead of the sample count.
    const int block = rep == SONMOR_VAG_BLK ? 28 : rep == SONMOR_N64_BLK ? 16 : 4;
    if (rep == SONMOR_VAG_BLK && !SONMOR_filteralignloopsound(s)) return -1;
    if (!SONMOR_filtertruncateloopendsound(s, block)) return -1;
    return rep == SONMOR_VAG_BLK ? SONMOR_reservedblocklength(s) : int32_t(s->count);
}

// Takes ownership of `block` in every case: it is kept, or freed when an equal one exists or the
// table is full. Returns the block's index, or -1 on failure, since 0 is a valid index.
int storeblock(BankWriter* w, uint8_t* block, int32_t size, const int32_t offsets[SONMOR_MAXCHANNELS]) {
    for (int i = 0; i < w->blockcount; ++i) {
        if (w->blocksizes[i] == size && (size == 0 || std::memcmp(w->blocks[i], block, size_t(size)) == 0)) {
            MEM_libfree(block);
            return i;
        }
    }
    if (w->blockcount >= MAXBLOCKS) {
        MEM_libfree(block);
        return fail("Out of sample block space in SONMORI_envaddtrack.") - 1;
    }
    const int i = w->blockcount++;
    w->blocks[i] = block;
    w->blocksizes[i] = size;
    std::memcpy(w->offsets[i], offsets, sizeof w->offsets[i]);
    return i;
}

// Encodes a sound into one memory block and drops its samples, so the writer holds only encoded
// data for finished sounds. A sound with no samples gets a block of size 0, while an export of 0
// bytes for a sound that has samples counts as failure.
int SONMORI_envaddtrack(BankWriter* w, SSOUND* s, SoundRefs* refs) {
    SONMOR_STATE* states[SONMOR_MAXCHANNELS];
    if (allocstates(states) != 0)
        return fail("Couldn't allocate memory for compression states in SONMORI_envaddtrack.");
    const int32_t keep = preparetrack(s);
    int32_t offsets[SONMOR_MAXCHANNELS] = {};
    uint8_t* block = nullptr;
    int32_t size = 0;
    if (keep >= 0) {
        for (SONMOR_STATE* st : states) {
            st->loopstart = s->loopstart;
            st->loopend = s->loopend;
            st->rate = int32_t(s->rate);
        }
        size = s->count > 0 ? exporttomemory(&block, int32_t(s->count), 0, states, offsets, s) : 0;
    }
    freestates(states);
    if (keep < 0 || (s->count > 0 && size <= 0)) return 0;
    // Set only after the export, which needs the real number of samples; from here on the field
    // holds what tag 0x85 will say.
    s->count = uint32_t(keep);
    const int index = storeblock(w, block, size, offsets);
    if (index < 0) return 0;
    refs->block = int16_t(index);
    // Clearing the pointers keeps freesinfo from freeing these buffers a second time.
    for (int c = 0; c < SONMOR_MAXCHANNELS; ++c) {
        MEM_libfree(s->samples[c]);
        MEM_libfree(s->encoded[c]);
        s->samples[c] = nullptr;
        s->encoded[c] = nullptr;
    }
    return 1;
}

// Adds one element to the bank from a private copy, because the steps below trim, re-encode and
// strip the sounds. The caller's SINFO stays as it was and can be freed afterwards.
int SONMORI_envaddsinfo(BankWriter* w, const SINFO* sinfo, int element, bool forcevag) {
    if (element < 0 || element >= SONMOR_BANKELEMENTS) {
        char text[SONMOR_ERRORBYTES];
        std::snprintf(text, sizeof text, "QZK bank valid elements are 0..%i. %i is invalid.",
                      SONMOR_BANKELEMENTS - 1, element);
        return fail(text);
    }
    if (w->elements[element]) return fail("An attempt to write to the same sinfo index was made.");
    SINFO* copy = allocsinfo();
    if (!copy || !copysinfo(copy, sinfo)) {
        MEM_libfree(copy);
        return fail("Couldn't allocate memory needed for SONMORI_envaddsinfo.");
    }
    if (copy->soundcount > SONMOR_MAXSOUNDS) copy->soundcount = SONMOR_MAXSOUNDS;
    int ok = 1;
    for (int i = 0; i < copy->soundcount && ok; ++i) {
        SSOUND* s = &copy->sounds[i];
        SoundRefs* r = &w->refs[element][i];
        if (forcevag) s->samplerep = SONMOR_VAG_BLK;
        // Stops at the first table that does not fit. Tables not yet moved still belong to the
        // copy and go with it.
        for (int t = 0; t < 5 && ok; ++t) ok = addtable(w, tableslot(s, t), &r->tables[t]);
        ok = ok && addenvelope(w, s) && SONMORI_envaddtrack(w, s, r);
    }
    if (!ok) {
        freesinfo(copy);
        return 0;
    }
    // Entered only when every sound has been stored, so a failed element leaves its slot free.
    // Tables, envelopes and blocks it had already added remain with the writer.
    w->elements[element] = copy;
    return 1;
}

template <int F>
int bankcreate(GFILE* file, SINSTANCE** instance) {
    if (!newinstance(file, instance, 1))
        return fail("Couldn't allocate internal memory needed for bank/patch/stream writer.");
    auto* w = static_cast<BankWriter*>(MEM_liballoc(sizeof(BankWriter)));
    if (!w) {
        MEM_libfree(*instance);
        *instance = nullptr;
        return fail("Couldn't allocate internal memory needed for bank writer.");
    }
    // The zero fill is what makes all element slots free and all counts 0.
    std::memset(w, 0, sizeof *w);
    (*instance)->morewords[1] = reinterpret_cast<intptr_t>(w);
    return 1;
}

// Only gathers the element in memory; the file is written in bankwclose. Platform 1 has every
// sound stored as VAG, whatever representation it came with.
int bankwrite(SINSTANCE* instance, SINFO* sinfo, int element) {
    const Kind k = kindof(instance->format);
    if (!k.bank && element != 0) return fail("A patch file can only contain element 0.");
    return SONMORI_envaddsinfo(writerof(instance), sinfo, element, k.platform == 1);
}

// ---- Writing the whole file ----

struct Layout {
    Kind kind;
    int32_t headerbytes;
    int32_t tablepos[MAXTABLES];
    int32_t envelopepos[MAXENVELOPES];
    int32_t blockoffset[MAXBLOCKS];
    int32_t area;  // sample-area start; 0 in pass 0
    int pass;
};

// Rounds up to a multiple of `step`: 10 with step 4 gives 13 / 4 * 4 = 12. The value must not be
// negative.
int32_t roundup(int32_t value, int32_t step) { return (value + step - 1) / step * step; }

// The section for platforms 0 and 3, the only one that names the representation outright, through
// code mode 1 and tag 0xA0. It also gives a data position for every channel, where the other two
// sections give only the first.
void pcsection(SONMOR_TAGS* out, SSOUND* s, const BankWriter* w, const SoundRefs& r, const Layout& l) {
    const bool mac = l.kind.platform == 3;
    defaultangles(s);
    writetag(out, 0x80, 0, 1);
    writetag(out, 0x85, 0, int32_t(s->count));
    writetag(out, 0x82, 1, s->channels);
    writetag(out, 0xA0, mac ? 7 : 10, s->samplerep);
    writetag(out, 0x84, 22050, int32_t(s->rate));
    writetag(out, 0x86, -1, s->loopstart);
    writetag(out, 0x87, -1, s->loopend);
    writetag(out, 0x92, 0, s->method3d);
    const int channels = std::clamp<int>(s->channels, 0, SONMOR_MAXCHANNELS);
    for (int c = 0; c < channels; ++c) {
        // A file position made of three parts: the channel within its block, the block within the
        // sample area, and the start of that area. The last is still 0 in pass 0, which is
        // harmless because the length is fixed.
        writetagfixed(out, datatags[c], SONMOR_ALWAYS,
                      w->offsets[r.block][c] + l.blockoffset[r.block] + l.area, 4);
        writetagfixed(out, zerotags[c], SONMOR_ALWAYS, 0, 4);
        writetagdata(out, 0x98 + c, s->timestretch[c], s->timestretchsize);
        writetag(out, 0x9C + c, 0, s->angles[c] - defaultangle(s->channels, c));
    }
    if (s->method3d == 2 && !mac) writetagfixed(out, 0x93, SONMOR_ALWAYS, 0, 4);
}

// Where channel 0 starts: the block itself for every layout but Vocalith's, whose marker
// byte comes first.
int32_t blockposition(const BankWriter* w, const SoundRefs& r, const Layout& l) {
    return l.blockoffset[r.block] + l.area + w->offsets[r.block][0];
}

// Writes no loop tags and no representation. On reading, the defaults of resettimbre stand in for
// the latter, and the loop comes from the decoded blocks.
void psxsection(SONMOR_TAGS* out, const SSOUND* s, const BankWriter* w, const SoundRefs& r, const Layout& l) {
    writetag(out, 0x85, 0, int32_t(s->count));
    writetag(out, 0x82, 1, s->channels);
    writetag(out, 0x84, 22050, int32_t(s->rate));
    writetag(out, 0x92, 0, s->method3d);
    writetagfixed(out, 0x88, SONMOR_ALWAYS, blockposition(w, r, l), 4);
    fillertags(out, 4, 2);
    writetagfixed(out, 0x8A, SONMOR_ALWAYS, 0, 4);
}

void n64loop(SONMOR_TAGS* out, const SSOUND* s, int c) {
    const bool adpcm = s->samplerep == SONMOR_N64_BLK;
    // Puts the record's words on a multiple of 4, right after its tag and length bytes.
    fillertags(out, 4, 2);
    writetagbyte(out, 0x8D);
    // Both channels use the state size of channel 0, and the loop below fills or cuts channel 1 to
    // match. The length has a single byte in which 255 has another meaning, so the state may have
    // at most 242 bytes.
    out->bytes.push_back(uint8_t(adpcm ? 12 + s->n64loopstatesize[0] : 12));
    putvalue(out, s->loopstart, 4);
    putvalue(out, s->loopend, 4);
    putvalue(out, -1, 4);
    if (!adpcm) return;
    for (uint32_t i = 0; i < s->n64loopstatesize[0]; ++i)
        out->bytes.push_back(s->n64loopstate[c] && i < s->n64loopstatesize[c] ? s->n64loopstate[c][i] : 0);
}

void n64book(SONMOR_TAGS* out, const SSOUND* s, int c) {
    // Here the words start on a multiple of 8, and so does the codebook, which follows the two
    // four-byte words.
    fillertags(out, 8, 6);
    writetagbyte(out, c == 0 ? 0x8F : 0x90);
    out->bytes.push_back(uint8_t(s->n64codebooksize[0] + 8));
    putvalue(out, int32_t(s->n64order[c]), 4);
    putvalue(out, int32_t(s->n64count[c]), 4);
    for (uint32_t i = 0; i < s->n64codebooksize[0]; ++i)
        out->bytes.push_back(s->n64codebook[c] && i < s->n64codebooksize[c] ? s->n64codebook[c][i] : 0);
}

void n64section(SONMOR_TAGS* out, const SSOUND* s, const BankWriter* w, const SoundRefs& r, const Layout& l) {
    writetag(out, 0x85, 0, int32_t(s->count));
    writetag(out, 0x82, 1, s->channels);
    writetag(out, 0x84, 22050, int32_t(s->rate));
    if (s->samplerep == SONMOR_S16B_BLK) writetag(out, 0x83, 5, 0);
    // This writes nothing, as 5 is the value resettimbre assumes for platform 2; the line records
    // the code of the default representation.
    if (s->samplerep == SONMOR_N64_BLK) writetag(out, 0x83, 5, 5);
    if (s->samplerep == SONMOR_VL_BLK) writetag(out, 0x83, 5, 9);
    writetagfixed(out, 0x88, SONMOR_ALWAYS, blockposition(w, r, l), 4);
    fillertags(out, 4, 2);
    writetagfixed(out, 0x8A, SONMOR_ALWAYS, 0, 4);
    const int pairs = std::min<int>(s->channels, 2);
    if (s->loopend > 0)
        for (int c = 0; c < pairs; ++c) n64loop(out, s, c);
    if (s->samplerep == SONMOR_N64_BLK)
        for (int c = 0; c < pairs; ++c) n64book(out, s, c);
    // Bytes of encoded data for the N64 form; for other representations two bytes for each sample
    // of the count.
    writetag(out, 0x8C, 0,
             s->samplerep == SONMOR_N64_BLK ? int32_t(s->encodedsize[0]) : int32_t(s->count) * 2);
}

// A table or envelope reference: the number in pass 0, the distance from the value in pass 1.
void writereference(SONMOR_TAGS* out, int tag, int number, const int32_t* positions, const Layout& l) {
    if (number == 0) return;
    // The value lies two bytes ahead, behind the tag and length bytes. With the tag at 100 and the
    // table at 300, pass 1 stores 300 - 102 = 198. Pass 0 writes the bare number only to take up
    // the same six bytes.
    const int32_t value = l.pass == 0 ? number : positions[number - 1] - (out->position() + 2);
    writetagfixed(out, tag, SONMOR_ALWAYS, value, 4);
}

// Writes the tags common to all platforms, then the platform's own section. Both passes must
// produce the same number of bytes, so anything that differs between them has to use a fixed
// length.
int writesound(SONMOR_TAGS* out, SSOUND* s, const BankWriter* w, const SoundRefs& r, const Layout& l) {
    writetag(out, 1, 0, s->lowvelocity);
    writetag(out, 2, 127, s->highvelocity);
    writetag(out, 3, 0, s->lowkey);
    writetag(out, 4, 127, s->highkey);
    writetag(out, 5, -1, s->layer5);
    writetag(out, 6, 0, s->priority);
    writetag(out, 7, 60, s->rootkey);
    writetag(out, 8, -1, s->layer8);
    writetag(out, 9, 1, s->envsegments);
    writetag(out, 28, 127, s->envstartlevel);
    writetag(out, 10, 0, s->bendrange);
    writetag(out, 12, 64, s->pan);
    writetag(out, 13, 0, s->panspread);
    writetag(out, 37, 1, s->panwidth);
    writetag(out, 14, 127, s->volume);
    writetag(out, 15, 0, s->volumespread);
    writetag(out, 16, 0, s->finetune);
    writetag(out, 17, 0, s->pitchspread);
    writetag(out, 19, 0, s->reverbsend);
    if ((s->method3d == 1 || s->method3d == 2) && s->channels != 1)
        return fail("Dolby or DS3D 3d method requires mono samples.");
    writetag(out, 11, 1, s->channels);
    writereference(out, 18, r.tables[0], l.tablepos, l);
    writereference(out, 21, r.tables[1], l.tablepos, l);
    writereference(out, 23, r.tables[2], l.tablepos, l);
    // By now the duration holds the envelope number that addenvelope put there, not a time.
    writereference(out, 25, int(s->envelope[0].duration), l.envelopepos, l);
    writereference(out, 29, r.tables[3], l.tablepos, l);
    writetag(out, 30, 0, s->tremololength);
    writetag(out, 31, 0, s->tremolorandom);
    writereference(out, 32, r.tables[4], l.tablepos, l);
    writetag(out, 33, 0, s->vibratolength);
    writetag(out, 34, 0, s->vibratodepth);
    writetag(out, 35, 0, s->vibratorandom);
    // Marks the change from the common tags to the platform's section; parsepatch simply skips it.
    writetagbyte(out, 0xFD);
    switch (l.kind.platform) {
    case 1: psxsection(out, s, w, r, l); break;
    case 2: n64section(out, s, w, r, l); break;
    default: pcsection(out, s, w, r, l); break;
    }
    return 1;
}

void putheadernumber(SONMOR_TAGS* out, uint32_t value, bool big) {
    uint8_t b[4];
    putnumber(b, value, big);
    out->bytes.insert(out->bytes.end(), b, b + 4);
}

void zeroto(SONMOR_TAGS* out, int modulus) {
    while (out->position() % modulus != 0) out->bytes.push_back(0);
}

// Writes the patches of all filled elements in order and notes where each starts. It runs once per
// pass, and the positions from both runs must be equal, as the tail is laid out from the first
// run.
int writepatches(SONMOR_TAGS* out, BankWriter* w, int32_t last, Layout& l, int32_t* patchpos) {
    for (int e = 0; e <= last; ++e) {
        SINFO* s = w->elements[e];
        if (!s) continue;
        zeroto(out, 4);
        patchpos[e] = out->position();
        const uint8_t head[4] = {'P', 'T', uint8_t(l.kind.platform), uint8_t(l.kind.bank ? 0 : 2)};
        out->bytes.insert(out->bytes.end(), head, head + 4);
        // The extra word announced by the flag 2 in the fourth byte; taglist steps over it.
        if (!l.kind.bank) putheadernumber(out, uint32_t(l.area), l.kind.bigendian);
        writetag(out, 36, 0, s->pitchspread);
        for (int i = 0; i < s->soundcount; ++i) {
            if (!writesound(out, &s->sounds[i], w, w->refs[e][i], l)) return 0;
            writetagbyte(out, i + 1 == s->soundcount ? 0xFF : 0xFE);
        }
    }
    return 1;
}

// Tables, envelopes and the sample area behind the patches; records their positions.
void writetail(SONMOR_TAGS* out, const BankWriter* w, Layout& l) {
    for (int i = 0; i < w->tablecount; ++i) {
        l.tablepos[i] = out->position();
        out->bytes.insert(out->bytes.end(), w->tables[i], w->tables[i] + SONMOR_TABLEBYTES);
    }
    for (int i = 0; i < w->envelopecount; ++i) {
        zeroto(out, 4);
        l.envelopepos[i] = out->position();
        for (int k = 0; k < w->envelopesegments[i]; ++k) {
            putheadernumber(out, w->envelopes[i][k].duration, l.kind.bigendian);
            putheadernumber(out, w->envelopes[i][k].level, l.kind.bigendian);
        }
    }
    // Blocks are padded to 4 bytes each, the same step wclosebank used for `blockoffset`. Since
    // the area starts on a multiple of 8, both agree: blocks of 10 and 6 bytes start at 0 and 12
    // from it.
    zeroto(out, 8);
    l.area = out->position();
    for (int i = 0; i < w->blockcount; ++i) {
        out->bytes.insert(out->bytes.end(), w->blocks[i], w->blocks[i] + w->blocksizes[i]);
        zeroto(out, 4);
    }
}

// Builds the whole file in memory and writes it in three parts. Positions are counted from 0, so
// the file must stand at its beginning when this is called.
int wclosebank(SINSTANCE* instance, bool big, int platform, bool bank) {
    BankWriter* w = writerof(instance);
    if (platform < 0 || platform > 3) return fail("Unsupported bank platform in wclosebank.");
    int32_t last = -1;
    for (int e = 0; e < SONMOR_BANKELEMENTS; ++e)
        if (w->elements[e]) last = e;
    if (last < 0) return fail("No patches in bank to write.");
    auto* l = static_cast<Layout*>(MEM_liballoc(sizeof(Layout)));
    auto* patchpos = static_cast<int32_t*>(MEM_liballoc(sizeof(int32_t) * SONMOR_BANKELEMENTS));
    if (!l || !patchpos) {
        MEM_libfree(l);
        MEM_libfree(patchpos);
        return fail("Couldn't allocate memory internal to wclosebank.");
    }
    std::memset(l, 0, sizeof *l);
    std::memset(patchpos, 0, sizeof(int32_t) * SONMOR_BANKELEMENTS);
    l->kind = {platform, big, bank};
    // 20 bytes of fixed header and one offset per element up to the last filled one. Gaps in
    // between get an entry of 0; a patch file has no header at all.
    l->headerbytes = bank ? 20 + 4 * (last + 1) : 0;
    for (int i = 1; i < w->blockcount; ++i)
        l->blockoffset[i] = l->blockoffset[i - 1] + roundup(w->blocksizes[i - 1], 4);
    SONMOR_TAGS pass0, pass1, tail;
    pass0.base = pass1.base = l->headerbytes;
    int ok = writepatches(&pass0, w, last, *l, patchpos);
    if (ok) {
        // The tail follows the patches directly, so its base relies on pass 1 ending exactly where
        // pass 0 did.
        tail.base = pass0.position();
        writetail(&tail, w, *l);
        // The tail has now recorded all table, envelope and sample positions, so the references
        // can be written with their real distances.
        l->pass = 1;
        ok = writepatches(&pass1, w, last, *l, patchpos);
    }
    if (ok) {
        SONMOR_TAGS header;
        if (bank) {
            header.bytes.assign(std::begin("BNKb"), std::begin("BNKb") + 4);
            if (!big) header.bytes[3] = 'l';
            header.bytes.push_back(4);
            header.bytes.push_back(0);
            const uint16_t count = uint16_t(last + 1);
            header.bytes.push_back(uint8_t(big ? count >> 8 : count));
            header.bytes.push_back(uint8_t(big ? count : count >> 8));
            putheadernumber(&header, uint32_t(l->area), big);
            putheadernumber(&header, uint32_t(tail.position() - l->area), big);
            putheadernumber(&header, 0, big);
            // The inverse of patchat. With a single element the header has 24 bytes, the patch
            // starts at 24 and its field at 20, so 4 is stored. A filled element never has
            // position 0 here, because the header comes before it.
            for (int e = 0; e <= last; ++e)
                putheadernumber(&header, patchpos[e] ? uint32_t(patchpos[e] - (20 + 4 * e)) : 0u, big);
        }
        GFILE* f = instance->file;
        for (const SONMOR_TAGS* part : {&header, &pass1, &tail})
            if (ok &&
                gwrite(f, part->bytes.data(), int32_t(part->bytes.size())) != int32_t(part->bytes.size()))
                ok = fail("File error writing to bank.");
    }
    MEM_libfree(l);
    MEM_libfree(patchpos);
    return ok;
}

// Frees the instance whether or not the writing succeeded, so the caller must not use it again.
int bankwclose(SINSTANCE* instance) {
    const Kind k = kindof(instance->format);
    const int ok = writerof(instance) ? wclosebank(instance, k.bigendian, k.platform, k.bank)
                                      : fail("No patches in bank to write.");
    closeinstance(instance);
    return ok;
}

}  // namespace

#define BANKROW(F)                                                                                    \
    {                                                                                                 \
        nullptr, bankis<F>, bankopen<F>, bankinfo, bankread, closeinstance, bankcreate<F>, bankwrite, \
            bankwclose                                                                                \
    }
#define PATCHROW(F)                                                                                  \
    {                                                                                                \
        nullptr, patchis<F>, patchopen, bankinfo, bankread, closeinstance, bankcreate<F>, bankwrite, \
            bankwclose                                                                               \
    }
// Formats that can be written but not read: the recognise, open, info and read entries are null,
// and callers have to test for that.
#define EXPORTROW(F) \
    { nullptr, nullptr, nullptr, nullptr, nullptr, closeinstance, bankcreate<F>, bankwrite, bankwclose }

const SONMOR_FORMAT SONMOR_pcbankformat = BANKROW(8);
const SONMOR_FORMAT SONMOR_pcpatchformat = PATCHROW(9);
const SONMOR_FORMAT SONMOR_psxbankformat = BANKROW(11);
const SONMOR_FORMAT SONMOR_psxpatchformat = PATCHROW(12);
const SONMOR_FORMAT SONMOR_n64bankformat = BANKROW(14);
const SONMOR_FORMAT SONMOR_n64patchformat = PATCHROW(15);
const SONMOR_FORMAT SONMOR_macbankformat = EXPORTROW(16);
const SONMOR_FORMAT SONMOR_macpatchformat = EXPORTROW(17);
