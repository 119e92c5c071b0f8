// The maker's streamed-sound files: chunked streams for the PC and the PlayStation, and
// the bare VAG stream of the TUVO layout.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "sonmor/bank.h"
#include "sonmor/filter.h"
#include "sonmor/samples.h"
#include "tolm/cmn/mem.h"

namespace {

// Gives back the library's failure value after storing the reason, so a caller can do both in one
// return statement.
int fail(const char* text) {
    SONMORI_seterror(text);
    return 0;
}

// What sets the stream layouts apart. Reading and writing both look it up by format number, so
// they agree on the platform byte and the header size.
struct StreamKind {
    int platform;
    bool check;   // every chunk carries a CRC field
    int options;  // the sample writers' options word
    const char* onlyzero;
};

// The two platform 1 formats differ only in option bit 0x400, which makes writeheaderchunk add tag
// 0. Other numbers fall to the PC layout, so a new format with another layout needs its own case.
StreamKind streamkind(int format) {
    switch (format) {
    case 13: return {1, true, 0x25, "QZK PSX stream files can only contain element 0."};
    case 19: return {1, true, 0x425, "QZK PSX stream files can only contain element 0."};
    default: return {0, false, 0x65, "QZK PC stream files can only contain element 0."};
    }
}

int32_t headerbytes(bool check) { return check ? 12 : 8; }

// A short read counts as failure, so the buffer may be used only after a true result.
bool readat(GFILE* file, int32_t at, void* into, int32_t count) {
    return at >= 0 && gseek(file, at) && gread(file, into, count) == count;
}

bool writeall(GFILE* file, const SONMOR_TAGS& t) {
    return gwrite(file, t.bytes.data(), int32_t(t.bytes.size())) == int32_t(t.bytes.size());
}

// For values of zero or more: 100 with a step of 28 gives 127 / 28 * 28 = 112, and an exact
// multiple stays as it is.
int32_t roundup(int32_t value, int32_t step) { return (value + step - 1) / step * step; }

// Position just after the header of the first "SCHl" chunk, or 0.
int32_t findheader(GFILE* file, bool check) {
    // Chunks are hopped over by their size field, which counts the header too. A hit returns at
    // least 8, which leaves 0 free to mean not found.
    int32_t at = 0;
    for (;;) {
        uint8_t h[8];
        if (!readat(file, at, h, 8)) return 0;
        if (std::memcmp(h, "SCHl", 4) == 0) return at + headerbytes(check);
        // The sum is taken in 64 bits so that a huge size cannot wrap to an earlier offset. A size
        // of 0 would hold the loop on the same chunk, so it ends the search.
        const int64_t next = int64_t(at) + ggetlsb(h + 4, 4);
        if (next <= at || next > INT32_MAX) return 0;
        at = int32_t(next);
    }
}

// ---- Reading ----

template <int F>
int streamis(GFILE* file) {
    // The callback receives a file and no instance, so the format number has to come in as a
    // template argument.
    const StreamKind k = streamkind(F);
    if (gsize(file) < 50) return 0;
    const int32_t at = findheader(file, k.check);
    uint8_t pt[3];
    return at && readat(file, at, pt, 3) && pt[0] == 'P' && pt[1] == 'T' && pt[2] == k.platform ? 100 : 0;
}

int streamopen(GFILE* file, SINSTANCE** instance) { return sonmornewinstance(file, instance, 1); }

int streaminfo(SINSTANCE* instance, SINFO** sinfo, int element) {
    *sinfo = nullptr;
    if (element != 0) return fail("An attempt to get info from an element other than 0 was made.");
    const StreamKind k = streamkind(instance->format);
    const int32_t at = findheader(instance->file, k.check);
    if (at == 0) return fail("Couldn't read from file.");
    SINFO* s = allocsinfo();
    if (!s) return fail("Couldn't allocate memory for SINFO structure.");
    // The tags begin after the four bytes "PT", platform and zero that writeheaderchunk puts
    // first. On failure the new record is freed here and the caller's pointer stays null.
    if (!parsepatch(instance->file, at + 4, instance->format, false, k.platform, s, nullptr)) {
        freesinfo(s);
        return 0;
    }
    s->element = 0;
    *sinfo = s;
    return 1;
}

// Carried through all data chunks of one read, because codec states and the sample position
// continue from block to block.
struct StreamRead {
    GFILE* file;
    SSOUND* sound;
    SONMOR_STATE** states;
    int32_t sample;  // samples imported so far
};

// One "SCDl" chunk whose contents start at `at`.
int readblock(StreamRead& r, int32_t at, uint32_t size) {
    SSOUND* s = r.sound;
    const int channels = s->channels;
    // In code mode 1 the sample count is followed by one offset word per channel. Otherwise a
    // single position serves the whole block.
    const bool explicitmode = s->codemode == 1;
    uint8_t words[4 * (1 + SONMOR_MAXCHANNELS)];
    const int32_t wordcount = explicitmode ? 1 + channels : 1;
    if (!readat(r.file, at, words, 4 * wordcount)) return fail("Couldn't read from file.");
    uint32_t count = ggetlsb(words, 4);
    int32_t positions[SONMOR_MAXCHANNELS] = {};
    // Offsets count from the end of these words. Without offsets the data starts a little further
    // on: 8 bytes for the QZXA representations, 1 for Vocalith.
    int32_t current = at + 4 * wordcount;
    const int rep = s->samplerep;
    if (rep == SONMOR_QZXA_BLK || rep == SONMOR_QZXA_INT) {
        if (!explicitmode) current += 8;
    } else if (rep == SONMOR_VL_BLK && !explicitmode) {
        current += 1;
    } else if (rep == SONMOR_VAG_BLK && size == count + 16) {
        // Here the count word is the number of payload bytes, the chunk size less a 12-byte header
        // and the word itself. Each 16-byte block gives 28 samples: 64 bytes in 2 channels make 64
        // / 2 / 16 * 28 = 56 per channel.
        count = count / uint32_t(channels) / 16 * 28;
    }
    for (int c = 0; c < channels; ++c) {
        const int64_t offset = explicitmode ? int64_t(ggetlsb(words + 4 * (1 + c), 4)) : 0;
        const int64_t shifted =
            offset + ((rep == SONMOR_QZXA_BLK || rep == SONMOR_QZXA_INT) && explicitmode ? 4 : 0);
        const int64_t absolute = explicitmode ? shifted + current : (c == 0 ? current : 0);
        if (absolute > INT32_MAX) return fail("Couldn't read from file.");
        positions[c] = int32_t(absolute);
    }
    // The header's count is what the buffers hold; a block never writes past it.
    const int32_t room = int32_t(s->count) - r.sample;
    const int32_t n = int32_t(std::min<int64_t>(count, std::max(room, 0)));
    // An empty block, or one beyond the header's count, is skipped without failing the read.
    if (n <= 0) return 1;
    if (rep == SONMOR_VL_BLK && r.sample > 0) {
        // Each block's Vocalith data starts on a byte of its own.
        for (int c = 0; c < channels; ++c) {
            r.states[c]->streamposition = explicitmode ? positions[c] : current;
            r.states[c]->filter[0] = 0;
        }
    }
    if (!importsamples(r.file, positions, 0, r.sample, n, channels, rep, r.states, s->samples)) return 0;
    r.sample += n;
    return 1;
}

// Walks the chunks from the start of the file to "SCEl". Chunks with other ids, the header and
// count chunks among them, are passed over by size.
int readstream(SINSTANCE* instance, SINFO* sinfo, bool check) {
    SSOUND* s = &sinfo->sounds[0];
    GFILE* file = instance->file;
    if (s->channels < 1 || s->channels > SONMOR_MAXCHANNELS) return fail("Unsupported sample import format.");
    // Ties the allocation to the file length: a file of 1000 bytes may claim at most 1000 * 64 +
    // 4096 = 68096 samples.
    if (int64_t(s->count) > int64_t(gsize(file)) * 64 + 4096) return fail("Couldn't read from file.");
    // Buffers from an earlier read into this record are freed first, so it can be read again
    // without leaking them.
    for (int16_t*& b : s->samples) {
        MEM_libfree(b);
        b = nullptr;
    }
    if (allocsoundsamples(s) != 0) return 0;
    // Leaves silence wherever the data chunks deliver fewer samples than the header announced.
    for (int c = 0; c < s->channels; ++c) std::memset(s->samples[c], 0, size_t(s->count) * 2);
    SONMOR_STATE* states[SONMOR_MAXCHANNELS];
    if (allocstates(states) != 0) return 0;
    StreamRead r{file, s, states, 0};
    const int32_t header = headerbytes(check);
    int32_t at = 0;
    // Negative means still walking, 1 that the end chunk was met, 0 that something failed. Leaving
    // through this variable lets the codec states be freed on every way out of the loop.
    int ok = -1;
    while (ok < 0) {
        uint8_t h[8];
        if (!readat(file, at, h, 8)) {
            ok = fail("Couldn't read from file.");
            break;
        }
        const uint32_t size = ggetlsb(h + 4, 4);
        if (size < uint32_t(header))
            ok = fail("Stream chunk is smaller than its header.");
        else if (std::memcmp(h, "SCEl", 4) == 0)
            ok = 1;
        else if (std::memcmp(h, "SCDl", 4) == 0 && !readblock(r, at + header, size))
            ok = 0;
        else if (int64_t(at) + size > INT32_MAX)
            ok = fail("Couldn't read from file.");
        else
            at += int32_t(size);
    }
    freestates(states);
    return ok;
}

int streamread(SINSTANCE* instance, SINFO* sinfo, int element) {
    if (element != 0) return fail("An attempt to read from an element other than 0 was made.");
    return readstream(instance, sinfo, streamkind(instance->format).check);
}

// ---- Writing ----

struct Chunk {
    // The chunk is built in memory because its size and CRC stand ahead of the contents they
    // depend on.
    SONMOR_TAGS tags;
    bool check;
};

void putle(SONMOR_TAGS* t, uint32_t value) {
    uint8_t b[4];
    gputlsb(b, value, 4);
    t->bytes.insert(t->bytes.end(), b, b + 4);
}

// Size and CRC go in as zeros for endchunk to fill, so endchunk must be the last call before
// writing.
void beginchunk(Chunk* c, const char* id, int32_t position) {
    c->tags.base = position;
    c->tags.bytes.assign(id, id + 4);
    putle(&c->tags, 0);
    if (c->check) putle(&c->tags, 0);
}

// Pads the chunk to 4, stores its size and, with the check field, its CRC.
void endchunk(Chunk* c) {
    while (c->tags.bytes.size() % 4) c->tags.bytes.push_back(0);
    // Padding comes first so that the size covers it; a reader finds the next chunk by adding this
    // size to the chunk's offset.
    gputlsb(c->tags.bytes.data() + 4, uint32_t(c->tags.bytes.size()), 4);
    if (!c->check) return;
    // The CRC is taken over the whole chunk with its own field at zero, so a checker has to clear
    // the field before computing.
    gputlsb(c->tags.bytes.data() + 8, 0, 4);
    gputlsb(c->tags.bytes.data() + 8, SONMOR_crc16(c->tags.bytes.data(), c->tags.bytes.size()), 4);
}

void pcstreamsection(SONMOR_TAGS* out, SSOUND* s) {
    defaultangles(s);
    writetag(out, 0x80, 0, 1);
    writetag(out, 0x85, 0, int32_t(s->count));
    writetag(out, 0x82, 1, s->channels);
    writetag(out, 0x84, 22050, int32_t(s->rate));
    writetag(out, 0xA0, 10, s->samplerep);
    writetag(out, 0x92, 0, s->method3d);
    const int channels = std::clamp<int>(s->channels, 0, SONMOR_MAXCHANNELS);
    for (int c = 0; c < channels; ++c) {
        writetagdata(out, 0x98 + c, s->timestretch[c], s->timestretchsize);
        // The angle goes out as a difference from the default, so the stored value depends on the
        // channel count as well.
        writetag(out, 0x9C + c, 0, s->angles[c] - defaultangle(s->channels, c));
    }
}

void psxstreamsection(SONMOR_TAGS* out, const SSOUND* s) {
    // VAG blocks hold 28 samples, so the count is declared in whole blocks. No 0xA0 tag is written
    // here, since writestream forces VAG for this platform.
    writetag(out, 0x85, 0, roundup(int32_t(s->count), 28));
    writetag(out, 0x82, 1, s->channels);
    writetag(out, 0x84, 22050, int32_t(s->rate));
    writetag(out, 0x92, 0, s->method3d);
    fillertags(out, 4, 2);
    writetagfixed(out, 0x8A, SONMOR_ALWAYS, 0, 4);
}

int writeheaderchunk(GFILE* file, SINFO* sinfo, int platform, int options, bool check) {
    if (platform != 0 && platform != 1) return fail("Unsupported stream platform in writeheaderchunk.");
    SSOUND* s = &sinfo->sounds[0];
    Chunk c{{}, check};
    beginchunk(&c, "SCHl", gtell(file));
    // streamis matches the first three of these bytes.
    const uint8_t pt[4] = {'P', 'T', uint8_t(platform), 0};
    c.tags.bytes.insert(c.tags.bytes.end(), pt, pt + 4);
    SONMOR_TAGS* t = &c.tags;
    writetag(t, 5, -1, s->layer5);
    writetag(t, 6, 0, 101);
    writetag(t, 7, 60, s->rootkey);
    writetag(t, 10, 0, s->bendrange);
    writetag(t, 12, 64, s->pan);
    writetag(t, 13, 0, s->panspread);
    writetag(t, 14, 127, s->volume);
    writetag(t, 15, 0, s->volumespread);
    writetag(t, 16, 0, s->finetune);
    writetag(t, 17, 0, s->pitchspread);
    writetag(t, 19, 0, s->reverbsend);
    writetag(t, 11, 1, s->channels);
    if (options & 0x400) writetag(t, 0, 0, 2);
    // Adding a half rounds to the nearest whole number: 29.97 is stored as 30, while writeblocks
    // goes on using the fraction.
    writetag(t, 27, 15, int32_t(sinfo->chunkrate + 0.5f));
    writetagbyte(t, 0xFD);
    if (platform == 0)
        pcstreamsection(t, s);
    else
        psxstreamsection(t, s);
    writetagbyte(t, 0xFF);
    endchunk(&c);
    return writeall(file, c.tags) ? 1 : fail("Couldn't write to file stream.");
}

// The length does not depend on the count, so writestream can write the chunk with 0 first and
// overwrite it in place later.
Chunk countchunk(uint32_t count, int32_t position, bool check) {
    Chunk c{{}, check};
    beginchunk(&c, "SCCl", position);
    putle(&c.tags, count);
    endchunk(&c);
    return c;
}

int writedatachunk(GFILE* file, SSOUND* s, SONMOR_STATE** states, int32_t start, int32_t count, int options,
                   bool check) {
    Chunk c{{}, check};
    beginchunk(&c, "SCDl", gtell(file));
    // writeblocks rounds lengths up to whole codec blocks, so the last chunk can ask for samples
    // past the end of the sound.
    count = std::min<int32_t>(count, int32_t(s->count) - start);
    const bool vag = s->samplerep == SONMOR_VAG_BLK;
    putle(&c.tags, uint32_t(vag ? roundup(count, 28) : count));
    const size_t table = c.tags.bytes.size();
    // Reserves one offset word per channel, the layout readblock expects in code mode 1. The words
    // are filled after the export, when the offsets are known.
    if (!vag) c.tags.bytes.resize(table + 4 * size_t(s->channels), 0);
    const size_t data = c.tags.bytes.size();
    const int32_t room = memexportsize(count, s->samplerep, s->channels) + 16 * SONMOR_MAXCHANNELS + 16;
    c.tags.bytes.resize(data + size_t(room));
    // These are raw pointers into the vector, so it must not be resized until the export is done.
    // The spare room is then cut back to the cursor.
    SONMOR_MEMORY memory{c.tags.bytes.data() + data, c.tags.bytes.data() + data + room};
    int32_t offsets[SONMOR_MAXCHANNELS] = {};
    if (isexportsamples(nullptr, &memory, start, count, options, states, offsets, s) == 0) return 0;
    c.tags.bytes.resize(size_t(memory.cursor - c.tags.bytes.data()));
    if (!vag)
        for (int ch = 0; ch < s->channels; ++ch)
            gputlsb(c.tags.bytes.data() + table + 4 * ch, uint32_t(offsets[ch]), 4);
    endchunk(&c);
    return writeall(file, c.tags) ? 1 : fail("Couldn't write to file stream.");
}

// Chunks must end between codec blocks: 28 samples for QZXA and VAG, 432 for one Vocalith frame.
int granularity(int rep) {
    if (rep == SONMOR_QZXA_BLK || rep == SONMOR_VAG_BLK) return 28;
    return rep == SONMOR_VL_BLK ? 432 : 1;
}

int writeblocks(GFILE* file, SINFO* sinfo, int options, bool check, uint32_t* chunks) {
    SSOUND* s = &sinfo->sounds[0];
    SONMOR_STATE* states[SONMOR_MAXCHANNELS];
    if (allocstates(states) != 0) return 0;
    for (SONMOR_STATE* st : states) st->rate = int32_t(s->rate);
    const int step = granularity(s->samplerep);
    const double rate = s->rate, chunkrate = sinfo->chunkrate;
    int ok = 1;
    int64_t written = 0;
    for (int64_t k = 1; ok && written < int64_t(s->count); ++k) {
        // Each end is worked out from k, so rounding does not add up. At rate 22050, chunk rate 15
        // and step 28, the first end is 1470 and the length 1484; the second end is 2940 and the
        // length 1456.
        const int64_t end = int64_t(std::trunc(double(k) * rate / chunkrate));
        if (end <= written) continue;
        const int64_t length = (end - written + step - 1) / step * step;
        ok = writedatachunk(file, s, states, int32_t(written), int32_t(length), options, check);
        written += length;
        ++*chunks;
    }
    freestates(states);
    return ok;
}

int writestream(SINSTANCE* instance, SINFO* sinfo, int platform, int options, bool check) {
    SSOUND* s = &sinfo->sounds[0];
    if (s->loopend >= 1) return fail("QZK streams cannot contain loop points.");
    // With a rate of 0 the chunk ends in writeblocks would stay at 0 and its loop would not
    // finish.
    if (s->rate == 0) return fail("QZK streams need a sample rate.");
    if (platform == 1) s->samplerep = SONMOR_VAG_BLK;
    if (sinfo->chunkrate <= 0.0f) sinfo->chunkrate = 15.0f;
    GFILE* file = instance->file;
    if (!writeheaderchunk(file, sinfo, platform, options, check)) return 0;
    // The chunk total is known only after the blocks are written, so a placeholder goes out now
    // and is overwritten at the end. The last seek puts the file position back after the stream.
    const int32_t countat = gtell(file);
    if (!writeall(file, countchunk(0, countat, check).tags)) return fail("Couldn't write to file stream.");
    uint32_t chunks = 0;
    if (!writeblocks(file, sinfo, options, check, &chunks)) return 0;
    Chunk end{{}, check};
    beginchunk(&end, "SCEl", gtell(file));
    endchunk(&end);
    if (!writeall(file, end.tags)) return fail("Couldn't write to file stream.");
    const int32_t after = gtell(file);
    if (!gseek(file, countat) || !writeall(file, countchunk(chunks, countat, check).tags) ||
        !gseek(file, after))
        return fail("Couldn't write to file stream.");
    return 1;
}

// The writers change the sound (representation, angles): they work on a copy.
template <typename Write>
int oncopy(const SINFO* sinfo, Write write) {
    SINFO* copy = allocsinfo();
    if (!copy) return fail("Couldn't allocate memory for an SINFO structure.");
    if (!copysinfo(copy, sinfo)) {
        MEM_libfree(copy);
        return 0;
    }
    const int result = write(copy);
    freesinfo(copy);
    return result;
}

int streamwrite(SINSTANCE* instance, SINFO* sinfo, int element) {
    const StreamKind k = streamkind(instance->format);
    if (element != 0) return fail(k.onlyzero);
    return oncopy(sinfo,
                  [&](SINFO* copy) { return writestream(instance, copy, k.platform, k.options, k.check); });
}

int tuvovagwrite(SINSTANCE* instance, SINFO* sinfo, int element) {
    if (element != 0) return fail("TUVO VAG stream files can only contain element 0.");
    return oncopy(sinfo, [&](SINFO* copy) {
        SSOUND* s = &copy->sounds[0];
        if (s->channels != 1) return fail("TUVO VAG stream files can only be mono.");
        s->samplerep = SONMOR_VAG_BLK;
        GFILE* file = instance->file;
        uint8_t header[16] = {};
        // Size of the VAG data in bytes: 100 samples need 4 blocks, so 64 is stored.
        gputlsb(header, (s->count + 27) / 28 * 16, 4);
        if (gwrite(file, header, 16) != 16) return fail("Error writing VAG header.");
        SONMOR_STATE* states[SONMOR_MAXCHANNELS];
        if (allocstates(states) != 0) return 0;
        states[0]->stream = 1;  // every block flagged 2: no lead-in, no end block
        int32_t offsets[SONMOR_MAXCHANNELS] = {};
        // An empty sound skips the export and still gets its header and fill.
        const int32_t ok = s->count ? exportsamples(file, 0, int32_t(s->count), 0, states, offsets, s) : 1;
        freestates(states);
        if (ok == 0) return 0;
        const int32_t before = gtell(file);
        // The next multiple of 2048 strictly above the position: 80 goes to 2048, and 2048 itself
        // goes to 4096, so some fill follows even on a boundary.
        const int32_t target = (before / 2048 + 1) * 2048;
        const uint8_t fill[16] = {0x00, 0x02};
        for (int32_t at = before; at < target; at += 16)
            if (gwrite(file, fill, 16) != 16) return fail("Couldn't write to file stream.");
        // Success is the file position reached, not 1; callers may test it only for nonzero.
        return int(gtell(file));
    });
}

int streamcreate(GFILE* file, SINSTANCE** instance) { return sonmornewinstance(file, instance, 1); }
int streamwclose(SINSTANCE* instance) { return sonmorcloseinstance(instance); }

}  // namespace

#define STREAMROW(F)                                                                                 \
    {                                                                                                \
        nullptr, streamis<F>, streamopen, streaminfo, streamread, sonmorcloseinstance, streamcreate, \
            streamwrite, streamwclose                                                                \
    }

const SONMOR_FORMAT SONMOR_pcstreamformat = STREAMROW(10);
const SONMOR_FORMAT SONMOR_psxstreamformat = STREAMROW(13);
// Export only: the slots for identifying, opening and reading are null.
const SONMOR_FORMAT SONMOR_hpxpsstreamformat = {nullptr,      nullptr,     nullptr,
                                                nullptr,      nullptr,     sonmorcloseinstance,
                                                streamcreate, streamwrite, streamwclose};
const SONMOR_FORMAT SONMOR_tuvovagstreamformat = {nullptr,      nullptr,      nullptr,
                                                  nullptr,      nullptr,      sonmorcloseinstance,
                                                  streamcreate, tuvovagwrite, streamwclose};
