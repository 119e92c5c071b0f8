/*
 * Routes the calls on a sound file to the handler of its format, and supplies helpers for sound
 * records, encoder states, speaker angles and bit reading. A format index picks a row of
 * SONMOR_formats; SONMOR_open and SONMOR_create stamp that index into the instance, and later
 * calls on the instance find their handler through it. The same index picks the row of
 * descriptions from which SONMOR_about builds a capability record, and the checks on sample
 * representations search that record. Deep copy and release of a sound both rest on eachblock,
 * which lists the heap blocks a sound owns. Failure reasons go into one shared text that the next
 * failure overwrites.
 */
#include "sonmor/sonmor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "sonmor/bank.h"
#include "sonmor/formats.h"
#include "tolm/cmn/mem.h"

namespace {

// A successful call does not reset this, so the text only means something right after a call has
// reported failure.
char lasterror[SONMOR_ERRORBYTES] = "No Error";
SONMOR_PROGRESSHOOK progresshook = nullptr;

// Source data for one SABOUT. An empty list means the format names no choices of that kind, and
// describe turns it into an array of -1.
struct Description {
    const char* key;
    const char* name;
    std::initializer_list<int8_t> lists[6];  // import versions, modes, reps; export versions, modes, reps
    uint32_t maxelements, maxsounds, maxchannels, capabilities;
};

using L = std::initializer_list<int8_t>;
const L none{};

// The position of a row is its format index and has to agree with the about<N> in the same row of
// SONMOR_formats: "pcbank" is row 8 and is reached through about<8>. Row 2 has null strings, which
// describe could not copy, so its entry in SONMOR_formats carries no about function.
const Description descriptions[SONMOR_FORMATS] = {
    {"aiff", "Apple AIFF/AIFC", {none, none, L{1, 2, 13}, none, none, L{1, 2, 13}}, 1, 1, 2, 0x01044003},
    {"wave", "Microsoft Wave", {none, none, L{0, 11}, none, none, L{0, 11}}, 1, 1, 2, 0x00000003},
    {nullptr, nullptr, {}, 0, 0, 0, 0},
    {"cdxa", "CD-ROM XA", {none, none, none, none, none, L{12}}, 1, 1, 2, 0x00000002},
    {"vag", "Sony VAG", {none, none, L{5}, none, none, L{5}}, 1, 1, 1, 0x01000003},
    {"mpeg", "MPEG", {none, none, L{14, 15, 16}, none, none, none}, 1, 1, 2, 0x00000001},
    {"raw",
     "RAW (no header)",
     {none, none, L{2, 9, 11, 1, 7, 0, 8}, none, none, L{2, 9, 11, 1, 7, 0, 8, 10, 12, 5, 13, 4}},
     1,
     1,
     2,
     0x00000003},
    {"n64hybrid", "QZK N64/AIFF hybrid", {none, none, L{1, 6}, none, none, none}, 1, 1, 2, 0x01044001},
    {"pcbank",
     "QZK PC bank",
     {L{2, 4}, L{0, 1}, L{8, 9, 10, 4, 0, 2, 3}, L{4}, L{1}, L{8, 9, 10, 4}},
     65535,
     32,
     4,
     0x09BFFFFB},
    {"pcpatch",
     "QZK PC patch",
     {none, L{0, 1}, L{2, 9, 0, 8, 3, 10, 4}, none, L{1}, L{9, 8, 10, 4}},
     1,
     32,
     4,
     0x09BFFFFB},
    {"pcstream",
     "QZK PC stream",
     {none, L{0, 1}, L{2, 9, 0, 8, 3, 10, 4}, none, L{1}, L{9, 8, 10, 4}},
     1,
     1,
     4,
     0x0234D9BB},
    {"psxbank", "QZK PSX bank", {L{2, 4}, L{0}, L{5}, L{4}, L{0}, L{5}}, 65535, 32, 2, 0x05BFFFFB},
    {"psxpatch", "QZK PSX patch", {none, L{0}, L{5}, none, L{0}, L{5}}, 1, 32, 2, 0x05BFFFFB},
    {"psxstream", "QZK PSX stream", {none, L{0}, L{5}, none, L{0}, L{5}}, 1, 1, 2, 0x0234D9BB},
    {"n64bank", "QZK N64 bank", {L{2, 4}, L{0}, L{7, 4}, L{4}, L{0}, L{7, 6, 4}}, 65535, 32, 2, 0x01BFFFFB},
    {"n64patch", "QZK N64 patch", {none, L{0}, L{7, 6, 4}, none, L{0}, L{7, 6, 4}}, 1, 32, 2, 0x01BFFFFB},
    {"macbank", "QZK MAC bank", {none, none, none, L{4}, L{1}, L{9, 7, 10, 4, 5}}, 65535, 32, 2, 0x05FFFFFA},
    {"macpatch", "QZK MAC patch", {none, none, none, none, L{1}, L{9, 7, 10, 4, 5}}, 1, 32, 4, 0x05BFFFFA},
    {"tuvovagstream", "TUVO VAG stream", {none, none, none, none, none, L{5}}, 1, 1, 1, 0x00000002},
    {"hpxpsstream", "Obsolete HPX 2000 PS stream", {none, L{0}, L{5}, none, L{0}, L{5}}, 1, 1, 2, 0x0234D9BA},
};

// Pads with -1, the end mark that inlist stops at. The copy is not bounded by size, so a list in
// descriptions must not be longer than the SABOUT array it goes into.
void fill(int8_t* out, size_t size, L values) {
    std::memset(out, -1, size);
    std::copy(values.begin(), values.end(), out);
}

// Returns a new block that the caller releases with MEM_libfree, or null with the error text set.
SABOUT* describe(int index) {
    auto* a = static_cast<SABOUT*>(MEM_liballoc(sizeof(SABOUT)));
    if (!a) {
        SONMORI_seterror("Couldn't allocate memory for SABOUT structure.");
        return nullptr;
    }
    std::memset(a, 0, sizeof *a);
    const Description& d = descriptions[index];
    fill(a->importversions, sizeof a->importversions, d.lists[0]);
    fill(a->importcodemodes, sizeof a->importcodemodes, d.lists[1]);
    fill(a->importsamplereps, sizeof a->importsamplereps, d.lists[2]);
    fill(a->exportversions, sizeof a->exportversions, d.lists[3]);
    fill(a->exportcodemodes, sizeof a->exportcodemodes, d.lists[4]);
    fill(a->exportsamplereps, sizeof a->exportsamplereps, d.lists[5]);
    a->maxelements = d.maxelements;
    a->maxsounds = d.maxsounds;
    a->maxchannels = d.maxchannels;
    a->capabilities = d.capabilities;
    // Copying at most size - 1 characters leaves the last byte at the zero the memset put there,
    // so an overlong key or name is cut but still terminated.
    std::strncpy(a->key, d.key, sizeof a->key - 1);
    std::strncpy(a->name, d.name, sizeof a->name - 1);
    return a;
}

// The about entry in a format row is a plain function without arguments, so the row number is
// baked in by giving each index its own instance of the template.
template <int Index>
SABOUT* about() {
    return describe(Index);
}

// A row with no operations at all. Used with a null about, it keeps an index occupied so that the
// rows after it keep their numbers.
constexpr SONMOR_FORMAT row(SABOUT* (*a)()) {
    return {a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}

// A row with a handler's operations under the table's own description.
SONMOR_FORMAT row(SABOUT* (*a)(), const SONMOR_FORMAT& handler) {
    // The table holds a copy of the handler's row, taken while the table is initialised, so the
    // handler's operations have to be in place by then.
    SONMOR_FORMAT r = handler;
    r.about = a;
    return r;
}

// Indexed by sample representation number, in the same order as repnames and as the rows of
// SONMOR_closestsamplereps. A new representation needs an entry in all three, at the same
// position.
const char* const repkeys[SONMOR_SAMPLEREPS] = {
    "s16l_int", "s16b_int", "s8_int", "qzxa_int", "vl_blk",  "vag_blk", "n64_blk", "s16b_blk", "s16l_blk",
    "s8_blk",   "qzxa_blk", "u8_int", "cdxa",     "dvi_int", "layer1",  "layer2",  "layer3",
};

const char* const repnames[SONMOR_SAMPLEREPS] = {
    "Signed 16-Bit Little-Endian Interleaved",
    "Signed 16-Bit Big-Endian Interleaved",
    "Signed 8-Bit Interleaved",
    "QZ-XA Interleaved (3.7:1)",
    "Vocalith Block (10:1)",
    "Sony VAG Block (3.5:1)",
    "N64 Block (3.5:1)",
    "Signed 16-Bit Big-Endian Block",
    "Signed 16-Bit Little-Endian Block",
    "Signed 8-Bit Block",
    "QZ-XA Block (3.7:1)",
    "Unsigned 8-Bit Interleaved",
    "CD-XA Interleaved (3.5:1)",
    "DVI Interleaved (4:1)",
    "MPEG Layer 1",
    "MPEG Layer 2",
    "MPEG Layer 3",
};

// The row of a format index, or null when the index is outside the table.
const SONMOR_FORMAT* rowof(int format) {
    return format >= 0 && format < SONMOR_FORMATS ? &SONMOR_formats[format] : nullptr;
}

// A null instance becomes -1, which rowof rejects, so calls on a null instance end in the ordinary
// not-supported error.
int formatof(const SINSTANCE* instance) { return instance ? instance->format : -1; }

// Returns 0, the failure result of the public calls, so that a caller can report and return in one
// statement.
int notsupported(const char* call) {
    char text[SONMOR_ERRORBYTES];
    std::snprintf(text, sizeof text, "The file format passed to %s is not supported.", call);
    SONMORI_seterror(text);
    return 0;
}

// A format's operation; null (with the call's not-supported text) when the index is
// outside the table or the row has none.
template <typename Op>
Op operation(int format, Op SONMOR_FORMAT::*op, const char* call) {
    const SONMOR_FORMAT* r = rowof(format);
    // Format 2 lies inside the table but has no operations, so it ends in the same error as an
    // index outside it.
    const Op f = r ? r->*op : nullptr;
    if (!f) notsupported(call);
    return f;
}

// The search ends at the first negative entry or at the end of the array, so a list that fills its
// array needs no end mark. A value of -1 is never found, because the loop stops before comparing
// it.
bool inlist(const int8_t* list, size_t size, int value) {
    for (size_t i = 0; i < size && list[i] >= 0; ++i)
        if (list[i] == value) return true;
    return false;
}

// Caps the count at the size of the sounds array, so a larger soundcount taken from a file cannot
// lead the loops past its end.
int soundsinuse(const SINFO* s) { return std::min<int>(s->soundcount, SONMOR_MAXSOUNDS); }

// Presents the two arrays as one run of five: 0 to 2 are tables[0..2], 3 and 4 are
// moretables[0..1]. The result is a reference, so callers can replace the pointer itself.
uint8_t*& tableof(SSOUND* s, int i) { return i < 3 ? s->tables[i] : s->moretables[i - 3]; }

// Every owned block of a sound with its size, for the deep copy and the release.
template <typename F>
void eachblock(SSOUND* s, F f) {
    // Five tables come first, then five blocks for each possible channel, whether or not the sound
    // uses it. copysinfo relies on this fixed order and on the total of 5 + 5 *
    // SONMOR_MAXCHANNELS. A new owned pointer must be added here, and that total raised, or copies
    // would share the block and the release would miss it.
    for (int i = 0; i < 5; ++i) f(reinterpret_cast<void*&>(tableof(s, i)), size_t(SONMOR_TABLEBYTES));
    for (int c = 0; c < SONMOR_MAXCHANNELS; ++c) {
        // count is per channel and a sample takes two bytes: 1000 samples make a block of 2000
        // bytes.
        f(reinterpret_cast<void*&>(s->samples[c]), size_t(s->count) * 2);
        f(reinterpret_cast<void*&>(s->timestretch[c]), size_t(s->timestretchsize));
        f(reinterpret_cast<void*&>(s->n64codebook[c]), size_t(s->n64codebooksize[c]));
        f(reinterpret_cast<void*&>(s->n64loopstate[c]), size_t(s->n64loopstatesize[c]));
        f(reinterpret_cast<void*&>(s->encoded[c]), size_t(s->encodedsize[c]));
    }
}

// Only sounds within soundcount are visited, so lowering soundcount before the release would leave
// the blocks of the dropped sounds allocated. The pointers are cleared because the SINFO can
// outlive this call, as it does when copysinfo fails.
void freeblocks(SINFO* s) {
    for (int i = 0; i < soundsinuse(s); ++i)
        eachblock(&s->sounds[i], [](void*& p, size_t) {
            MEM_libfree(p);
            p = nullptr;
        });
}

}  // namespace

// Indexed by format number. Instances store this number and bitstosamplerep tests for some of them
// literally, so rows cannot be reordered or removed on their own.
const SONMOR_FORMAT SONMOR_formats[SONMOR_FORMATS] = {
    row(about<0>, SONMOR_aiffformat),
    row(about<1>, SONMOR_waveformat),
    row(nullptr),
    row(about<3>, SONMOR_cdxaformat),
    row(about<4>, SONMOR_vagformat),
    row(about<5>, SONMOR_mpegformat),
    row(about<6>, SONMOR_rawformat),
    row(about<7>, SONMOR_n64hybridformat),
    row(about<8>, SONMOR_pcbankformat),
    row(about<9>, SONMOR_pcpatchformat),
    row(about<10>, SONMOR_pcstreamformat),
    row(about<11>, SONMOR_psxbankformat),
    row(about<12>, SONMOR_psxpatchformat),
    row(about<13>, SONMOR_psxstreamformat),
    row(about<14>, SONMOR_n64bankformat),
    row(about<15>, SONMOR_n64patchformat),
    row(about<16>, SONMOR_macbankformat),
    row(about<17>, SONMOR_macpatchformat),
    row(about<18>, SONMOR_tuvovagstreamformat),
    row(about<19>, SONMOR_hpxpsstreamformat),
};

// Row r ranks all representations as substitutes for r, best first. Each row starts with r itself,
// so a supported representation is kept, and holds each number once, so a search succeeds for any
// format that exports at least one.
const int8_t SONMOR_closestsamplereps[SONMOR_SAMPLEREPS][SONMOR_SAMPLEREPS] = {
    {0, 1, 8, 7, 2, 9, 11, 3, 10, 13, 5, 6, 12, 14, 15, 16, 4},
    {1, 0, 7, 8, 2, 9, 11, 3, 10, 13, 5, 6, 12, 14, 15, 16, 4},
    {2, 9, 11, 0, 1, 8, 7, 3, 10, 13, 5, 6, 12, 14, 15, 16, 4},
    {3, 10, 12, 5, 6, 13, 14, 15, 16, 0, 1, 8, 7, 2, 9, 11, 4},
    {4, 16, 15, 14, 13, 3, 10, 12, 5, 6, 0, 1, 8, 7, 2, 9, 11},
    {5, 3, 10, 12, 6, 13, 14, 15, 16, 0, 1, 8, 7, 2, 9, 11, 4},
    {6, 5, 3, 10, 12, 13, 14, 15, 16, 0, 1, 8, 7, 2, 9, 11, 4},
    {7, 8, 1, 0, 2, 9, 11, 3, 10, 13, 5, 6, 12, 14, 15, 16, 4},
    {8, 7, 0, 1, 2, 9, 11, 3, 10, 13, 5, 6, 12, 14, 15, 16, 4},
    {9, 2, 11, 8, 7, 0, 1, 10, 3, 5, 6, 12, 13, 14, 15, 16, 4},
    {10, 3, 12, 5, 6, 13, 8, 7, 0, 1, 2, 9, 11, 14, 15, 16, 4},
    {11, 2, 9, 0, 1, 8, 7, 3, 10, 13, 5, 6, 12, 14, 15, 16, 4},
    {12, 3, 10, 5, 6, 13, 14, 15, 16, 0, 1, 8, 7, 2, 9, 11, 4},
    {13, 12, 3, 10, 5, 6, 14, 15, 16, 0, 1, 8, 7, 2, 9, 11, 4},
    {14, 15, 16, 12, 3, 10, 5, 6, 13, 0, 1, 8, 7, 2, 9, 11, 4},
    {15, 16, 14, 12, 3, 10, 5, 6, 13, 0, 1, 8, 7, 2, 9, 11, 4},
    {16, 15, 14, 12, 3, 10, 5, 6, 13, 0, 1, 8, 7, 2, 9, 11, 4},
};

void SONMORI_seterror(const char* text) {
    std::strncpy(lasterror, text ? text : "", SONMOR_ERRORBYTES - 1);
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
    lasterror[SONMOR_ERRORBYTES - 1] = '\0';
}

// Hands out the shared buffer itself: the text behind the pointer changes with the next error, so
// copy it if it has to last.
const char* SONMOR_lasterror() { return lasterror; }

// Passing null turns progress reports off. There is one hook for all instances.
void SONMOR_setprogresshook(SONMOR_PROGRESSHOOK routine) { progresshook = routine; }

void progress(int32_t count) {
    if (progresshook) progresshook(count);
}

const char* SONMOR_samplerepname(int index) {
    return index >= 0 && index < SONMOR_SAMPLEREPS ? repnames[index] : "Unknown";
}

const char* SONMOR_samplerepkey(int index) {
    return index >= 0 && index < SONMOR_SAMPLEREPS ? repkeys[index] : "Unknown";
}

// The caller owns the record and releases it with MEM_libfree, as SONMOR_exportssamplerep does.
SABOUT* SONMOR_about(int format) {
    const auto about = operation(format, &SONMOR_FORMAT::about, "SONMOR_about");
    return about ? about() : nullptr;
}

// Asks each format that has an `is` operation for a score and returns the index of the highest, or
// -1 when no score is above 0. Nothing here repositions the file between the probes, so that is
// left to them.
int SONMOR_identify(GFILE* file) {
    int best = -1;
    int bestscore = 0;
    for (int i = 0; i < SONMOR_FORMATS; ++i) {
        if (!SONMOR_formats[i].is) continue;
        const int score = SONMOR_formats[i].is(file);
        // The strict comparison gives a tie to the lower index, so the order of the table also
        // decides between equally sure formats.
        if (score > bestscore) {
            best = i;
            bestscore = score;
        }
    }
    return best;
}

int SONMOR_open(GFILE* file, SINSTANCE** instance, int format) {
    const auto open = operation(format, &SONMOR_FORMAT::open, "SONMOR_open");
    if (!open) return 0;
    const int elements = open(file, instance);
    // info, read and close find their handler through this field, so it has to be set before the
    // instance is used further. The instance pointer is looked at only when the handler reports at
    // least one element.
    if (elements >= 1 && *instance) (*instance)->format = format;
    return elements;
}

int SONMOR_info(SINSTANCE* instance, SINFO** sinfo, int element) {
    const auto info = operation(formatof(instance), &SONMOR_FORMAT::info, "SONMOR_info");
    // Without a handler nobody else would set the output, so it is cleared here and the caller
    // does not go on with a stale pointer.
    if (!info) *sinfo = nullptr;
    return info ? info(instance, sinfo, element) : 0;
}

int SONMOR_read(SINSTANCE* instance, SINFO* sinfo, int element) {
    if (!sinfo) {
        SONMORI_seterror("A NULL SINFO structure was passed to SONMOR_read.");
        return 0;
    }
    const auto read = operation(formatof(instance), &SONMOR_FORMAT::read, "SONMOR_read");
    return read ? read(instance, sinfo, element) : 0;
}

int SONMOR_close(SINSTANCE* instance) {
    const auto close = operation(formatof(instance), &SONMOR_FORMAT::close, "SONMOR_close");
    return close ? close(instance) : 0;
}

int SONMOR_create(GFILE* file, SINSTANCE** instance, int format) {
    const auto create = operation(format, &SONMOR_FORMAT::create, "SONMOR_create");
    if (!create) return 0;
    const int result = create(file, instance);
    // Success is exactly 1 here, whereas SONMOR_open returns an element count.
    if (result == 1 && *instance) (*instance)->format = format;
    return result;
}

// Checks all sounds before the handler is called, so an unsupported representation is refused with
// nothing written. A sound still at initsound's samplerep of -1 is refused too, since -1 is in no
// list.
int SONMOR_write(SINSTANCE* instance, SINFO* sinfo, int element) {
    if (!rowof(formatof(instance))) return notsupported("SONMOR_write");
    for (int i = 0; i < soundsinuse(sinfo); ++i) {
        if (!SONMOR_exportssamplerep(instance->format, sinfo->sounds[i].samplerep)) {
            SONMORI_seterror("This exporter does not support the sample representation specified.");
            return 0;
        }
    }
    auto* before = static_cast<SINFO*>(MEM_liballoc(sizeof(SINFO)));
    if (!before) {
        SONMORI_seterror("Couldn't allocate memory for testing SINFO.\n");
        return 0;
    }
    // A shallow snapshot: the comparison after the write notices changed fields and swapped
    // pointers, but not changes to the samples or tables the pointers lead to.
    std::memcpy(before, sinfo, sizeof(SINFO));
    int result = 0;
    if (const auto write = operation(instance->format, &SONMOR_FORMAT::write, "SONMOR_write")) {
        result = write(instance, sinfo, element);
        // An exporter must leave its source as it was; one that needs different values has to work
        // on its own copy. By this point the handler has already run, so a result of 0 does not
        // mean the file is untouched.
        if (std::memcmp(before, sinfo, sizeof(SINFO)) != 0) {
            SONMORI_seterror("INTERNAL ERROR: Source SINFO was modified by exporter.");
            result = 0;
        }
    }
    MEM_libfree(before);
    return result;
}

int SONMOR_wclose(SINSTANCE* instance) {
    const auto wclose = operation(formatof(instance), &SONMOR_FORMAT::wclose, "SONMOR_wclose");
    return wclose ? wclose(instance) : 0;
}

// Builds and frees a whole SABOUT for each question. An unsupported format also gives 0, with the
// not-supported text set.
int SONMOR_exportssamplerep(int format, int samplerep) {
    SABOUT* a = SONMOR_about(format);
    if (!a) return 0;
    const bool found = inlist(a->exportsamplereps, sizeof a->exportsamplereps, samplerep);
    MEM_libfree(a);
    return found ? 1 : 0;
}

// Replaces the sound's representation with the nearest one the format can export. Going from 0 to
// pcbank, which exports 8, 9, 10 and 4, row 0 offers 0, 1, 8, and 8 is taken. Only the field
// changes; the sample data is not touched. On failure the field keeps its value.
int SONMOR_closestsamplerepsound(SSOUND* sound, int format) {
    const int rep = sound->samplerep;
    // The row lookup below needs a valid rep, so an unset or unknown one leaves the record null,
    // skips the search and ends in the error.
    SABOUT* a = rep >= 0 && rep < SONMOR_SAMPLEREPS ? SONMOR_about(format) : nullptr;
    int chosen = -1;
    for (int i = 0; a && i < SONMOR_SAMPLEREPS && chosen < 0; ++i) {
        const int candidate = SONMOR_closestsamplereps[rep][i];
        if (inlist(a->exportsamplereps, sizeof a->exportsamplereps, candidate)) chosen = candidate;
    }
    MEM_libfree(a);
    if (chosen < 0) {
        SONMORI_seterror("Couldn't find appropriate samplerep in SONMOR_closestsamplerepsound.");
        return 0;
    }
    sound->samplerep = int8_t(chosen);
    return 1;
}

// Turns a bit depth and compression number into a representation the format can export, or -1 with
// the error text set. bits matters only when compression is 0, and then only 16 and 8 are
// accepted.
int bitstosamplerep(int format, int bits, int compression) {
    // Returns the first entry the format exports, so the order of each list below is an order of
    // preference.
    auto first = [format](std::initializer_list<int> reps) {
        for (int r : reps)
            if (SONMOR_exportssamplerep(format, r)) return r;
        return -1;
    };
    int rep = -1;
    // These formats export a single representation, so it is chosen whatever bits and compression
    // say.
    if (format == 4 || format == 11 || format == 12 || format == 13) {
        rep = first({SONMOR_VAG_BLK});
    } else if (format == 3) {
        rep = first({SONMOR_CDXA});
    } else {
        switch (compression) {
        case 0:
            if (bits == 16) {
                // Block layouts are preferred, interleaved ones are the fallback. Wave exports no
                // block layout, so 16 bits there ends at SONMOR_S16L_INT.
                rep = first({SONMOR_S16B_BLK, SONMOR_S16L_BLK});
                if (rep < 0) rep = first({SONMOR_S16L_INT, SONMOR_S16B_INT});
            } else if (bits == 8) {
                rep = first({SONMOR_S8_BLK, SONMOR_S8_INT, SONMOR_U8_INT});
            }
            break;
        case 2: rep = first({SONMOR_DVI_INT}); break;
        case 6: rep = first({SONMOR_VAG_BLK}); break;
        case 5: rep = first({SONMOR_N64_BLK}); break;
        case 7: rep = first({SONMOR_QZXA_BLK, SONMOR_QZXA_INT}); break;
        case 9: rep = first({SONMOR_VL_BLK}); break;
        case 10: rep = first({SONMOR_CDXA}); break;
        default: break;
        }
    }
    if (rep < 0) SONMORI_seterror("Couldn't convert bits/compression to samplerep.");
    return rep;
}

// Overwrites the whole record, including its block pointers, so a sound that owns blocks must have
// them released first. Fields not set below stay zero.
void initsound(SSOUND* s) {
    std::memset(s, 0, sizeof *s);
    s->envelope[0] = {0x7FFFFFFFu, 127};
    s->dataoffset = -1;
    // -1 marks the angles as unset; defaultangles tests for it.
    for (int32_t& a : s->angles) a = -1;
    s->highvelocity = 127;
    s->highkey = 127;
    s->pan = 64;
    s->panwidth = 1;
    s->volume = 127;
    s->envstartlevel = 127;
    s->rootkey = 60;
    // Matches the single envelope entry filled in above.
    s->envsegments = 1;
    s->layer8 = -1;
    s->samplerep = -1;
    s->loopenable = 1;
    s->layer5 = -1;
    s->loopstart = -1;
    s->loopend = -1;
}

void initsinfo(SINFO* sinfo) {
    std::memset(sinfo, 0, sizeof *sinfo);
    // Prepares all the sounds, not just the one that is counted, so raising soundcount later
    // exposes records with proper defaults.
    for (SSOUND& s : sinfo->sounds) initsound(&s);
    sinfo->chunkrate = 15.0f;
    sinfo->pitchspread = 0;
    sinfo->soundcount = 1;
    sinfo->element = -1;
}

SINFO* allocsinfo() {
    auto* s = static_cast<SINFO*>(MEM_liballoc(sizeof(SINFO)));
    if (s) initsinfo(s);
    return s;
}

// Deep copy: the destination ends up with blocks of its own. Its old contents are overwritten
// without being released, so it must not own blocks beforehand. Returns 1, or 0 after freeing
// whatever had been copied.
int copysinfo(SINFO* destination, const SINFO* source) {
    std::memcpy(destination, source, sizeof(SINFO));
    // The memcpy brought over the source's pointers. They are cleared before anything is
    // allocated, so that freeblocks on the failure path releases only new blocks and not the
    // source's.
    for (int i = 0; i < soundsinuse(destination); ++i)
        eachblock(&destination->sounds[i], [](void*& p, size_t) { p = nullptr; });
    bool ok = true;
    for (int i = 0; i < soundsinuse(destination) && ok; ++i) {
        // eachblock wants a sound it may modify and the source is const, so a shallow copy is
        // walked instead.
        SSOUND copy = source->sounds[i];
        SSOUND* into = &destination->sounds[i];
        // Walk the source's blocks and the destination's slots in the same order.
        void* sourceblocks[5 + 5 * SONMOR_MAXCHANNELS];
        int n = 0;
        eachblock(&copy, [&](void*& p, size_t) { sourceblocks[n++] = p; });
        n = 0;
        eachblock(into, [&](void*& p, size_t size) {
            // The index advances before the early return, so a null block or an earlier failure
            // does not shift the pairing of the later ones.
            const void* from = sourceblocks[n++];
            if (!ok || !from) return;
            // A block that exists but has size 0 still gets one byte, so it stays non-null in the
            // copy.
            p = MEM_liballoc(std::max<size_t>(size, 1));
            if (!p) {
                ok = false;
                return;
            }
            std::memcpy(p, from, size);
        });
    }
    if (!ok) {
        freeblocks(destination);
        SONMORI_seterror("Couldn't allocate memory for copysinfo.\n");
        return 0;
    }
    return 1;
}

// Releases the blocks and then the record itself, so the record must come from the library
// allocator, as from allocsinfo, and not from the stack.
int freesinfo(SINFO* sinfo) {
    if (!sinfo) return 0;
    freeblocks(sinfo);
    MEM_libfree(sinfo);
    return 1;
}

// Returns 0 for success and -1 for failure, unlike copysinfo and freesinfo, where 1 is success.
// channels and count must be set beforehand. Existing sample pointers are overwritten, not freed,
// and the new buffers are not cleared here.
int allocsoundsamples(SSOUND* sound) {
    const int channels = std::clamp<int>(sound->channels, 0, SONMOR_MAXCHANNELS);
    for (int c = 0; c < channels; ++c) {
        sound->samples[c] =
            static_cast<int16_t*>(MEM_liballoc(std::max<size_t>(size_t(sound->count) * 2, 1)));
        if (!sound->samples[c]) {
            // Undoes only the channels allocated by this call, so a failure leaves no partial set
            // behind.
            for (int k = 0; k < c; ++k) {
                MEM_libfree(sound->samples[k]);
                sound->samples[k] = nullptr;
            }
            SONMORI_seterror("Couldn't allocate memory for audio samples.");
            return -1;
        }
    }
    return 0;
}

void resetstate(SONMOR_STATE* state) {
    state->previous = state->previous2 = 0;
    for (int32_t& f : state->filter) f = 0;
    // -1 stands for no loop, as in initsound, because 0 is a valid sample position.
    state->loopstart = state->loopend = -1;
    state->stream = 0;
    state->rate = 0;
}

// Makes a state for each possible channel rather than for those a sound uses. Returns 0, or -1
// with the error text set.
int allocstates(SONMOR_STATE* states[SONMOR_MAXCHANNELS]) {
    for (int c = 0; c < SONMOR_MAXCHANNELS; ++c) {
        states[c] = static_cast<SONMOR_STATE*>(MEM_liballoc(sizeof(SONMOR_STATE)));
        if (!states[c]) {
            freestates(states);
            SONMORI_seterror("Couldn't allocate memory for compression state info.");
            return -1;
        }
        resetstate(states[c]);
    }
    return 0;
}

void freestates(SONMOR_STATE* states[SONMOR_MAXCHANNELS]) {
    for (int c = 0; c < SONMOR_MAXCHANNELS; ++c) {
        MEM_libfree(states[c]);
        states[c] = nullptr;
    }
}

int32_t defaultangle(int channels, int channel) {
    static const int32_t angles[SONMOR_MAXCHANNELS][SONMOR_MAXCHANNELS] = {
        {0, 0, 0, 0}, {57344, 8192, 0, 0}, {54613, 10922, 32768, 0}, {57344, 8192, 40960, 24576}};
    // Rejecting channel counts and channels out of range keeps the lookup inside the table: (2, 1)
    // reads row 1, column 1 and gives 8192, while (2, 2) gives 0.
    if (channels < 1 || channels > SONMOR_MAXCHANNELS || channel < 0 || channel >= channels) return 0;
    return angles[channels - 1][channel];
}

void defaultangles(SSOUND* sound) {
    // Only the first angle decides. If it is set, all are left alone; if it is -1, all are
    // replaced, even ones that were set. A two-channel sound gets 57344 and 8192, and 0 for the
    // channels it lacks.
    if (sound->angles[0] != -1) return;
    for (int c = 0; c < SONMOR_MAXCHANNELS; ++c) sound->angles[c] = defaultangle(sound->channels, c);
}

// Keeps the pointer without copying, so the buffer has to outlive the reader. size is in bytes,
// while position counts bits.
void bitreaderinit(SONMOR_BITREADER* reader, const uint8_t* buffer, size_t size) {
    reader->buffer = buffer;
    reader->size = size;
    reader->position = 0;
}

// Reads n bits, highest bit of each byte first. From the byte 0xB4 (10110100), reading 3 bits
// gives 101 = 5 and the next 5 bits give 10100 = 20. n should not exceed 32, or the first bits are
// shifted out of the result.
uint32_t bitreaderget(SONMOR_BITREADER* reader, int n) {
    uint32_t value = 0;
    for (int i = 0; i < n; ++i, ++reader->position) {
        const size_t byte = reader->position >> 3;
        // Past the end the bits read as 0 and the position still moves on, so the caller gets no
        // error and has to compare position with size to notice.
        const uint32_t bit =
            byte < reader->size ? (reader->buffer[byte] >> (7 - (reader->position & 7))) & 1u : 0u;
        value = value << 1 | bit;
    }
    return value;
}
