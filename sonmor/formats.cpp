/*
 * Reads and writes sound files in AIFF, AIFF-C, WAVE, CD-ROM XA, VAG and raw form, and reads MPEG
 * audio and an N64 hybrid of AIFF. The functions of a format are gathered in a table row at the
 * end: a probe scores the file, an info function turns the header into a new SINFO, and a read
 * function fills the sample buffers. Info has to come before read, because readsound works from
 * the channels, count and representation already in the SINFO. Writers emit a header and pass the
 * samples to writesound, which exports a deep copy. Failures set the last-error text through fail
 * and give 0.
 */
#include "sonmor/formats.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "sonmor/filter.h"
#include "sonmor/mpeg.h"
#include "sonmor/samples.h"
#include "tolm/cmn/mem.h"

namespace {

// Gives 0 so that a handler can report and leave in one statement; the same 0 also serves as
// false.
int fail(const char* text) {
    SONMORI_seterror(text);
    return 0;
}

// True only when all the bytes arrived, so callers need no check for a short read. It moves the
// file position.
bool readat(GFILE* file, int32_t position, void* buffer, int32_t count) {
    return position >= 0 && gseek(file, position) && gread(file, buffer, count) == count;
}

bool writeall(GFILE* file, const void* bytes, int32_t count) { return gwrite(file, bytes, count) == count; }

bool sameid(const uint8_t* bytes, const char* id) { return std::memcmp(bytes, id, 4) == 0; }

// ---- Instances and the shared shape of a one-element handler ----

int newinstance(GFILE* file, SINSTANCE** instance) {
    // Serves both opening and creating. The block is zeroed, so formatwords starts at 0, and the
    // file is only borrowed: freeinstance releases the instance and leaves the file open.
    auto* s = static_cast<SINSTANCE*>(MEM_liballoc(sizeof(SINSTANCE)));
    *instance = s;
    if (!s) return fail("Couldn't allocate memory for a SINSTANCE structure.");
    std::memset(s, 0, sizeof *s);
    s->elements = 1;
    s->file = file;
    return 1;
}

int freeinstance(SINSTANCE* instance) {
    if (!instance) return fail("Problem freeing SINSTANCE structure.");
    MEM_libfree(instance);
    return 1;
}

struct Texts {
    const char* info;
    const char* read;
    const char* write;
};

// A new SINFO for `info`, or null after the element check and allocation.
SINFO* newsinfo(int element, const char* text) {
    if (element != 0) {
        fail(text);
        return nullptr;
    }
    // On success the caller owns the record. The info functions free it and null their result when
    // the header turns out to be unusable.
    SINFO* s = allocsinfo();
    if (!s) fail("Couldn't allocate memory for SINFO structure.");
    return s;
}

// Reads the samples of sound 0 from `positions` (one per channel, or the interleaved start).
int readsound(GFILE* file, SINFO* sinfo, int32_t position) {
    // The channels, count and samplerep must already be set, since they decide how much is
    // allocated and how the bytes are decoded.
    SSOUND* sound = &sinfo->sounds[0];
    if (sound->channels < 1 || sound->channels > SONMOR_MAXCHANNELS)
        return fail("Unsupported sample import format.");
    // No representation packs more than 64 samples into a byte: a count beyond that is a
    // damaged header, refused before it can ask for gigabytes.
    if (int64_t(sound->count) > int64_t(gsize(file)) * 64 + 4096) return fail("Couldn't read from file.");
    // Buffers from an earlier read are released first, because the new ones are sized by the
    // present count. The N64 reader can come through here several times with one SINFO.
    for (int16_t*& p : sound->samples) {
        MEM_libfree(p);
        p = nullptr;
    }
    if (allocsoundsamples(sound) != 0) return 0;
    // Cleared so that samples the importer does not deliver are silence.
    for (int c = 0; c < sound->channels; ++c) std::memset(sound->samples[c], 0, size_t(sound->count) * 2);
    SONMOR_STATE* states[SONMOR_MAXCHANNELS];
    if (allocstates(states) != 0) return 0;
    // Only the first entry carries a position: the channels here are interleaved from a single
    // start.
    const int32_t positions[SONMOR_MAXCHANNELS] = {position, 0, 0, 0};
    const int ok = importsamples(file, positions, 0, 0, int32_t(sound->count), sound->channels,
                                 sound->samplerep, states, sound->samples);
    // The VAG header handling sets no loop, so the loop points are taken from the decoder state
    // after the import. They must be fetched before the states are freed.
    if (ok && sound->samplerep == SONMOR_VAG_BLK && states[0]->loopend > 0) {
        sound->loopstart = states[0]->loopstart;
        sound->loopend = states[0]->loopend;
    }
    freestates(states);
    return ok;
}

// Exports sound 0 of a deep copy; `prepare` may change the copy and the states first.
template <typename Prepare>
int32_t writesound(GFILE* file, const SINFO* sinfo, Prepare prepare) {
    // Working on a copy lets `prepare` pad or crop the sound without the caller's SINFO changing.
    SINFO* copy = allocsinfo();
    if (!copy) return fail("Couldn't allocate memory for an SINFO structure.");
    if (!copysinfo(copy, sinfo)) {
        MEM_libfree(copy);
        return 0;
    }
    SONMOR_STATE* states[SONMOR_MAXCHANNELS];
    int32_t result = 0;
    if (allocstates(states) == 0) {
        SSOUND* sound = &copy->sounds[0];
        // Filled before `prepare` runs, so a `prepare` that moves the loop has to store the new
        // points in the states itself, as vagwrite does.
        for (SONMOR_STATE* s : states) {
            s->loopstart = sound->loopstart;
            s->loopend = sound->loopend;
            s->rate = int32_t(sound->rate);
        }
        int32_t offsets[SONMOR_MAXCHANNELS] = {};
        // `prepare` may also write a header here, since nothing has been exported yet. If it gives
        // false, the result stays 0.
        if (prepare(sound, states))
            result = exportsamples(file, 0, int32_t(sound->count), 0, states, offsets, sound);
        freestates(states);
    }
    freesinfo(copy);
    return result;
}

// ---- AIFF and AIFF-C ----

bool is16bit(int rep) { return rep == 0 || rep == 1 || rep == 7 || rep == 8; }

// Size of the exported samples without padding: 1000 stereo samples take 4000 bytes at 16 bits and
// 2000 at 8. DVI sizes come from memexportsize. The products are formed in 64 bits and capped.
int32_t databytes(const SSOUND* s) {
    const int64_t n = s->count, c = s->channels;
    const int64_t size = s->samplerep == SONMOR_DVI_INT ? memexportsize(int32_t(n), SONMOR_DVI_INT, int(c))
                         : is16bit(s->samplerep)        ? n * c * 2
                                                        : n * c;
    return int32_t(std::min<int64_t>(size, INT32_MAX));
}

struct AiffMarker {
    uint16_t number;
    uint32_t position;
};

// What one walk over the chunks finds besides the sound settings. `comm` tells whether the
// mandatory COMM chunk was seen, and `ssnd` stays -1 without sample data.
struct AiffScan {
    int32_t ssnd = -1;  // position of the SSND contents
    bool comm = false;
    char compression[5] = "NONE";
    // `begin` and `end` are marker numbers, not positions; they are looked up in `markers` after
    // the walk.
    int playmode = 0, begin = 0, end = 0;
    std::vector<AiffMarker> markers;
};

// The FORM at `base`; reads the chunks into `sound` and `scan`.
int scanaiff(GFILE* file, int32_t base, int32_t limit, SSOUND* sound, AiffScan* scan) {
    uint8_t head[12];
    if (!readat(file, base, head, 12) || !sameid(head, "FORM")) return fail("Couldn't read from file.");
    const bool aifc = sameid(head + 8, "AIFC");
    // The walk stops at the end given by the FORM size or at `limit`, whichever comes first, so a
    // FORM embedded in a larger file cannot run into its neighbour.
    const int64_t end = std::min<int64_t>(limit, int64_t(base) + 8 + sonmorbig(head + 4, 4));
    for (int64_t at = base + 12; at + 8 <= end;) {
        uint8_t chunk[8];
        if (!readat(file, int32_t(at), chunk, 8)) break;
        // Chunks are padded to an even length, so an odd size is rounded up. The largest size,
        // 0xFFFFFFFF, wraps to 0 and is refused by the next test.
        const uint32_t size = sonmorbig(chunk + 4, 4) + (sonmorbig(chunk + 4, 4) & 1);
        if (size == 0) return fail("AIFF file had a chunk of size zero.  Aborting.");
        const int32_t body = int32_t(at + 8);
        if (sameid(chunk, "COMM")) {
            // Plain AIFF has 18 bytes here; AIFF-C adds the compression type in the next four.
            uint8_t c[22] = {};
            if (size < 18 || !readat(file, body, c, size >= 22 ? 22 : 18))
                return fail("Couldn't read from file.");
            // Capped at 127 so that the cast to a signed byte cannot turn negative; readsound
            // refuses counts above its own maximum later.
            sound->channels = int8_t(std::min<uint32_t>(sonmorbig(c, 2), 127));
            sound->count = sonmorbig(c + 2, 4);
            const uint32_t bits = sonmorbig(c + 6, 2);
            sound->rate = extendedtorate(c + 8);
            if (aifc && size >= 22) std::memcpy(scan->compression, c + 18, 4);
            // Tested before the bit depth, because an ADP4 file states 16 bits, as aiffwrite does,
            // although its data is packed.
            if (aifc && size >= 22 && sameid(c + 18, "ADP4"))
                sound->samplerep = SONMOR_DVI_INT;
            else if (bits == 8)
                sound->samplerep = SONMOR_S8_INT;
            else if (bits == 16)
                sound->samplerep = SONMOR_S16B_INT;
            else
                return fail("Unsupported bitspersample in AIFF importer.");
            scan->comm = true;
        } else if (sameid(chunk, "INST")) {
            uint8_t i[20];
            if (size >= 20 && readat(file, body, i, 20)) {
                sound->rootkey = i[0];
                // The detune byte is signed: going through int8_t makes 0xFF read as -1 instead of
                // 255.
                sound->finetune = int16_t(int8_t(i[1]));
                sound->lowkey = i[2];
                sound->highkey = i[3];
                sound->lowvelocity = i[4];
                sound->highvelocity = i[5];
                // These six bytes describe the sustain loop; the two gain bytes before them and
                // the release loop after them are not used.
                scan->playmode = int(sonmorbig(i + 8, 2));
                scan->begin = int(sonmorbig(i + 10, 2));
                scan->end = int(sonmorbig(i + 12, 2));
            }
        } else if (sameid(chunk, "MARK")) {
            // The buffer is sized by the chunk header: a chunk the file does not hold is
            // refused before anything is allocated for it.
            if (int64_t(body) + size > int64_t(gsize(file)))
                return fail("Couldn't allocate memory for a marker chunk.");
            std::vector<uint8_t> m(size);
            if (!readat(file, body, m.data(), int32_t(size)))
                return fail("Couldn't allocate memory for a marker chunk.");
            size_t p = 2;
            // The list starts after a two-byte count. The size test keeps the fixed part of a
            // marker and its name length inside the buffer even if the count is too high.
            for (uint32_t k = 0, n = size >= 2 ? sonmorbig(m.data(), 2) : 0; k < n && p + 7 <= m.size();
                 ++k) {
                scan->markers.push_back({uint16_t(sonmorbig(&m[p], 2)), sonmorbig(&m[p + 2], 4)});
                // A name is a length byte plus text, padded to an even total: "beg loop" takes 9
                // bytes, padded to 10, so the whole marker takes 16.
                const size_t name = 1 + m[p + 6];
                p += 6 + name + (name & 1);
            }
        } else if (sameid(chunk, "SSND")) {
            scan->ssnd = body;
        }
        at = int64_t(body) + size;
    }
    if (!scan->comm) return fail("Couldn't read from file.");
    // Resolved only now, because MARK and INST may come in either order. Play mode 1 is a forward
    // loop.
    if (scan->playmode == 1) {
        for (const AiffMarker& m : scan->markers) {
            if (m.number == scan->begin) sound->loopstart = int32_t(m.position);
            // The end marker stands behind the last looped sample, while loopend is inclusive:
            // markers at 100 and 500 give a loop of 100 to 499.
            if (m.number == scan->end) sound->loopend = int32_t(m.position) - 1;
        }
    }
    return 1;
}

int aiffinfoat(GFILE* file, int32_t base, int32_t limit, SINFO* sinfo) {
    AiffScan scan;
    return scanaiff(file, base, limit, &sinfo->sounds[0], &scan);
}

int aiffreadat(GFILE* file, int32_t base, int32_t limit, SINFO* sinfo) {
    // The scan goes into a scratch sound because only the SSND position is wanted. The settings in
    // `sinfo` steer the read and stay as the caller left them.
    SSOUND probe;
    initsound(&probe);
    AiffScan scan;
    if (!scanaiff(file, base, limit, &probe, &scan)) return 0;
    if (scan.ssnd < 0) return fail("Couldn't find the SSND chunk.");
    // The sample data follows two four-byte fields, offset and block size, at the start of SSND.
    return readsound(file, sinfo, scan.ssnd + 8);
}

// Plain AIFF is accepted on its signature. AIFF-C is scanned as well, since only uncompressed and
// ADP4 data can be read.
int aiffis(GFILE* file) {
    uint8_t h[12];
    if (gsize(file) < 50 || !readat(file, 0, h, 12) || !sameid(h, "FORM")) return 0;
    if (sameid(h + 8, "AIFF")) return 100;
    if (!sameid(h + 8, "AIFC")) return 0;
    SSOUND sound;
    initsound(&sound);
    AiffScan scan;
    // A probe should leave no trace in the last-error text, so it is copied before the scan, which
    // may overwrite it, and put back afterwards.
    char saved[SONMOR_ERRORBYTES];
    std::strcpy(saved, SONMOR_lasterror());
    const bool ok = scanaiff(file, 0, gsize(file), &sound, &scan);
    SONMORI_seterror(saved);
    const auto known = [&](const char* id) { return std::memcmp(scan.compression, id, 4) == 0; };
    return ok && (known("ADP4") || known("NONE")) ? 100 : 0;
}

int aiffinfo(SINSTANCE* instance, SINFO** sinfo, int element) {
    *sinfo = newsinfo(element, "An attempt to get info from an element other than 0 was made.");
    if (!*sinfo) return 0;
    if (aiffinfoat(instance->file, 0, gsize(instance->file), *sinfo)) return 1;
    freesinfo(*sinfo);
    *sinfo = nullptr;
    return 0;
}

int aiffread(SINSTANCE* instance, SINFO* sinfo, int element) {
    if (element != 0) return fail("An attempt to read from an element other than 0 was made.");
    return aiffreadat(instance->file, 0, gsize(instance->file), sinfo);
}

// The put helpers advance the caller's pointer, so the header is built strictly in file order and
// its length is p - header.
void putid(uint8_t*& p, const char* id) {
    std::memcpy(p, id, 4);
    p += 4;
}
void putbig(uint8_t*& p, uint32_t value, int n) {
    gputmsb(p, value, n);
    p += n;
}
// Writes a length byte, the text and zeros up to `padded` bytes. The text must be shorter than
// `padded`: the 14 characters of the compression name fit its 16.
void putname(uint8_t*& p, const char* name, size_t padded) {
    std::memset(p, 0, padded);
    p[0] = uint8_t(std::strlen(name));
    std::memcpy(p + 1, name, std::strlen(name));
    p += padded;
}

int aiffwrite(SINSTANCE* instance, SINFO* sinfo, int element) {
    if (element != 0) return fail("AIFF/C files can only contain element 0.");
    const SSOUND* s = &sinfo->sounds[0];
    const int rep = s->samplerep;
    if (rep != SONMOR_S16B_INT && rep != SONMOR_S8_INT && rep != SONMOR_DVI_INT)
        return fail("Unsupported samplerep in AIFF exporter.");
    // Only the compressed form needs AIFF-C; both PCM forms are written as plain AIFF.
    const bool aifc = rep == SONMOR_DVI_INT;
    const bool loops = s->loopend > 0;
    const int32_t data = databytes(s);
    const int32_t pad = data & 1;
    // FORM takes 12 bytes, COMM 26, INST 28 and the SSND header 16, which makes 82, or 74 + 8.
    // AIFF-C adds 20 for the compression type and name, and a MARK chunk adds 42. A change to the
    // chunks below must be matched here.
    const int32_t length = (aifc ? 94 : 74) + (loops ? 42 : 0) + data + pad + 8;
    // The longest header, AIFF-C with loops, is 144 bytes.
    uint8_t header[160];
    uint8_t* p = header;
    putid(p, "FORM");
    putbig(p, uint32_t(length - 8), 4);
    putid(p, aifc ? "AIFC" : "AIFF");
    putid(p, "COMM");
    putbig(p, aifc ? 38 : 18, 4);
    putbig(p, uint32_t(s->channels), 2);
    putbig(p, s->count, 4);
    putbig(p, rep == SONMOR_S8_INT ? 8 : 16, 2);
    ratetoextended(s->rate, p);
    p += 10;
    if (aifc) {
        putid(p, "ADP4");
        putname(p, "DVI 4:1 ADPCM ", 16);
    }
    putid(p, "INST");
    putbig(p, 20, 4);
    const uint8_t inst[6] = {
        s->rootkey, uint8_t(s->finetune & 0xFF), s->lowkey, s->highkey, s->lowvelocity, s->highvelocity};
    std::memcpy(p, inst, 6);
    p += 6;
    putbig(p, 0, 2);  // gain
    // Play mode 1 with markers 1 and 2 ties the sustain loop to the MARK chunk written below;
    // without a loop all three are 0.
    putbig(p, loops ? 1 : 0, 2);
    putbig(p, loops ? 1 : 0, 2);
    putbig(p, loops ? 2 : 0, 2);
    putbig(p, 0, 6);  // release loop
    if (loops) {
        putid(p, "MARK");
        // Two bytes of count and two markers of 16 bytes each.
        putbig(p, 34, 4);
        putbig(p, 2, 2);
        putbig(p, 1, 2);
        putbig(p, uint32_t(s->loopstart), 4);
        putname(p, "beg loop", 10);
        putbig(p, 2, 2);
        // Stored one past the last looped sample, the reverse of what scanaiff does.
        putbig(p, uint32_t(s->loopend + 1), 4);
        putname(p, "end loop", 10);
    }
    putid(p, "SSND");
    // The size covers the two zero fields and the samples but not the pad byte, which only the
    // FORM length counts.
    putbig(p, uint32_t(8 + data), 4);
    putbig(p, 0, 4);
    putbig(p, 0, 4);
    GFILE* file = instance->file;
    if (!writeall(file, header, int32_t(p - header))) return fail("Couldn't write to file stream.");
    // The sizes are already in the header and are not patched later, so the export has to produce
    // exactly the `data` bytes computed above.
    if (!writesound(file, sinfo, [](SSOUND*, SONMOR_STATE**) { return true; })) return 0;
    const uint8_t zero = 0;
    if (pad && !writeall(file, &zero, 1)) return fail("Couldn't write to file stream.");
    return 1;
}

// ---- RIFF WAVE ----

struct WaveChunks {
    // -1 marks a chunk that was not found. If a chunk type is repeated, the first one is used.
    int32_t fmt = -1, fmtsize = 0, data = -1;
    uint32_t datasize = 0;
};

// Walks the RIFF chunks; a chunk's odd size is followed by a pad byte.
WaveChunks wavechunks(GFILE* file) {
    WaveChunks w;
    const int64_t end = gsize(file);
    // Starts behind "RIFF", the length and "WAVE". The position is 64 bits wide, so a huge chunk
    // size ends the walk instead of wrapping back into the file.
    for (int64_t at = 12; at + 8 <= end;) {
        uint8_t chunk[8];
        if (!readat(file, int32_t(at), chunk, 8)) break;
        const uint32_t size = uint32_t(ggetlsb(chunk + 4, 4));
        if (sameid(chunk, "fmt ") && w.fmt < 0) {
            w.fmt = int32_t(at + 8);
            w.fmtsize = int32_t(std::min<uint32_t>(size, INT32_MAX));
        } else if (sameid(chunk, "data") && w.data < 0) {
            w.data = int32_t(at + 8);
            w.datasize = size;
        }
        at += 8 + int64_t(size) + (size & 1);
    }
    return w;
}

int waveis(GFILE* file) {
    uint8_t h[12];
    return readat(file, 0, h, 12) && sameid(h, "RIFF") && sameid(h + 8, "WAVE") ? 100 : 0;
}

// Takes the channels, rate and bit depth from the "fmt " chunk and derives the count from the size
// of the data chunk. The failing branches meet in one cleanup at the end.
int waveinfo(SINSTANCE* instance, SINFO** sinfo, int element) {
    *sinfo = newsinfo(element, "WAVE files can only contain element 0.");
    if (!*sinfo) return 0;
    SSOUND* s = &(*sinfo)->sounds[0];
    const WaveChunks w = wavechunks(instance->file);
    uint8_t f[16];
    int ok = 0;
    if (w.fmt < 0 || w.fmtsize < 16 || !readat(instance->file, w.fmt, f, 16))
        ok = fail("Couldn't read from file.");
    else if (ggetlsb(f, 2) != 1)
        ok = fail("Unrecognized wave format tag.");
    else if (w.data < 0)
        ok = fail("Coudn't find data chunk.");
    else {
        const uint32_t channels = ggetlsb(f + 2, 2), bits = ggetlsb(f + 14, 2);
        // Checked before the count is formed, since the channel count is a divisor there.
        if (channels < 1 || channels > SONMOR_MAXCHANNELS)
            ok = fail("Couldn't read from file.");
        else if (bits != 8 && bits != 16)
            ok = fail("Unsupported bits per sample in Wave importer.");
        else {
            s->channels = int8_t(channels);
            s->rate = ggetlsb(f + 4, 4);
            // Bytes to samples per channel: 176400 bytes of 16-bit stereo are 44100 samples.
            s->count = w.datasize / channels / (bits == 16 ? 2 : 1);
            s->samplerep = bits == 16 ? SONMOR_S16L_INT : SONMOR_U8_INT;
            ok = 1;
        }
    }
    if (!ok) {
        freesinfo(*sinfo);
        *sinfo = nullptr;
    }
    return ok;
}

// The instance does not remember where the data lies, so the chunks are walked again.
int waveread(SINSTANCE* instance, SINFO* sinfo, int element) {
    if (element != 0) return fail("WAVE files can only contain element 0.");
    const WaveChunks w = wavechunks(instance->file);
    if (w.data < 0) return fail("Coudn't find data chunk.");
    return readsound(instance->file, sinfo, w.data);
}

int wavewrite(SINSTANCE* instance, SINFO* sinfo, int element) {
    if (element != 0) return fail("WAVE files can only contain element 0.");
    const SSOUND* s = &sinfo->sounds[0];
    if (s->samplerep != SONMOR_S16L_INT && s->samplerep != SONMOR_U8_INT)
        return fail("Unsupported bits per sample in Wave exporter.");
    const uint32_t bits = s->samplerep == SONMOR_S16L_INT ? 16 : 8;
    // Bytes of one sample across all channels, 4 for 16-bit stereo; the byte rate and the data
    // size are multiples of it.
    const uint32_t align = bits / 8 * uint32_t(s->channels);
    uint8_t h[44] = {};
    std::memcpy(h, "RIFF", 4);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    gputlsb(h + 16, 16, 4);
    gputlsb(h + 20, 1, 2);
    gputlsb(h + 22, uint32_t(s->channels), 2);
    gputlsb(h + 24, s->rate, 4);
    gputlsb(h + 28, s->rate * align, 4);
    gputlsb(h + 32, align, 2);
    gputlsb(h + 34, bits, 2);
    std::memcpy(h + 36, "data", 4);
    gputlsb(h + 40, s->count * align, 4);
    GFILE* file = instance->file;
    // The output need not begin at 0, so the header is patched relative to this position.
    const int32_t start = gtell(file);
    // The first 20 bytes are reserved and written last, when the length is known.
    const uint8_t reserved[20] = {};
    if (!writeall(file, reserved, 20) || !writeall(file, h + 20, 24))
        return fail("Couldn't write to file stream.");
    if (!writesound(file, sinfo, [](SSOUND*, SONMOR_STATE**) { return true; })) return 0;
    const int32_t end = gtell(file);
    // The RIFF length counts what follows its own field, hence the 8 bytes less.
    gputlsb(h + 4, uint32_t(end - start - 8), 4);
    // The last seek returns to the end of the written sound, so the caller can go on from there.
    if (!gseek(file, start) || !writeall(file, h, 20) || !gseek(file, end))
        return fail("Couldn't write to file stream.");
    return 1;
}

// ---- CD-ROM XA ----

int cdxais(GFILE* file) {
    const int32_t size = gsize(file);
    uint8_t h[4];
    // The file must consist of whole sectors; the size is tested first because an empty file would
    // also pass the remainder test.
    if (size <= 0 || size % SONMOR_XASECTOR != 0 || !readat(file, 0, h, 4)) return 0;
    // The fourth byte may combine only bit 0, stereo, and bit 2, the lower rate, which is how
    // cdxainfo reads it.
    return h[0] == 1 && h[1] == 1 && h[2] == 0x64 && (h[3] == 0 || h[3] == 1 || h[3] == 4 || h[3] == 5) ? 100
                                                                                                        : 0;
}

int cdxainfo(SINSTANCE* instance, SINFO** sinfo, int element) {
    *sinfo = newsinfo(element, "A CD XA file can only contain element 0.");
    if (!*sinfo) return 0;
    uint8_t h[4];
    if (!readat(instance->file, 0, h, 4)) {
        freesinfo(*sinfo);
        *sinfo = nullptr;
        return fail("Couldn't read XA samples.");
    }
    SSOUND* s = &(*sinfo)->sounds[0];
    s->channels = h[3] & 1 ? 2 : 1;
    s->rate = h[3] & 4 ? 18900 : 37800;
    s->samplerep = SONMOR_CDXA;
    // A sector holds a fixed number of samples that the channels share, so stereo halves the
    // count. Only the first sector header is consulted, and the rest of the file is taken to match
    // it.
    s->count =
        uint32_t(gsize(instance->file) / SONMOR_XASECTOR) * SONMOR_XASECTORSAMPLES / uint32_t(s->channels);
    return 1;
}

int cdxaread(SINSTANCE* instance, SINFO* sinfo, int element) {
    if (element != 0) return fail("A CD XA file can only contain element 0.");
    return readsound(instance->file, sinfo, 0);
}

int cdxawrite(SINSTANCE* instance, SINFO* sinfo, int element) {
    if (element != 0) return fail("A CD XA file can only contain element 0.");
    // The format has a single bit for the rate, so nothing else can be expressed. Other sounds
    // must be re-sampled beforehand.
    if (sinfo->sounds[0].rate != 37800 && sinfo->sounds[0].rate != 18900)
        return fail("CD XA files must be sampled at 18900 or 37800 Hz.");
    return writesound(instance->file, sinfo, [](SSOUND*, SONMOR_STATE**) { return true; }) ? 1 : 0;
}

// ---- Sony VAG ----

enum { VAGHEADER = 48 };

int vagis(GFILE* file) {
    uint8_t h[4];
    return readat(file, 0, h, 4) && sameid(h, "VAGp") ? 100 : 0;
}

int vaginfo(SINSTANCE* instance, SINFO** sinfo, int element) {
    *sinfo = newsinfo(element, "VAG files can only contain element 0.");
    if (!*sinfo) return 0;
    uint8_t h[VAGHEADER];
    if (!readat(instance->file, 0, h, VAGHEADER)) {
        freesinfo(*sinfo);
        *sinfo = nullptr;
        return fail("Problem reading VAG header from disk.");
    }
    SSOUND* s = &(*sinfo)->sounds[0];
    s->rate = sonmorbig(h + 16, 4);
    s->channels = 1;
    s->samplerep = SONMOR_VAG_BLK;
    // Every 16 bytes hold 28 samples: 608 bytes give 1064. The product is formed in 64 bits
    // because a large size times 28 would not fit in 32.
    s->count = uint32_t(uint64_t(sonmorbig(h + 12, 4)) * 28 / 16);
    return 1;
}

int vagread(SINSTANCE* instance, SINFO* sinfo, int element) {
    if (element != 0) return fail("VAG files can only contain element 0.");
    return readsound(instance->file, sinfo, VAGHEADER);
}

int vagwrite(SINSTANCE* instance, SINFO* sinfo, int element) {
    if (element != 0) return fail("VAG files can only contain element 0.");
    if (sinfo->sounds[0].channels != 1) return fail("VAG files can only be mono.");
    GFILE* file = instance->file;
    // Runs on the copy inside writesound, so the caller's sound keeps its length and loop.
    auto prepare = [file](SSOUND* sound, SONMOR_STATE** states) {
        // Aligning comes first because it moves the loop; the cut then lands on a multiple of 28
        // behind the new loop end. Sounds without a loop pass through both unchanged.
        if (!SONMOR_filteralignloopsound(sound) || !SONMOR_filtertruncateloopendsound(sound, 28))
            return false;
        // The states were filled before the loop moved, so the encoder would otherwise work with
        // the old points.
        states[0]->loopstart = sound->loopstart;
        states[0]->loopend = sound->loopend;
        uint8_t h[VAGHEADER] = {'V', 'A', 'G', 'p'};
        static const uint8_t fixed[12] = {0xC6, 0x76, 0xFF, 0xFF, 0x58, 0xA2,
                                          0x00, 0x34, 0x99, 0xDE, 0x00, 0x11};
        gputmsb(h + 4, 2, 4);
        // Known only after the filters have run, which is why the header is written here. A looped
        // sound of 1036 samples is announced as 1064, or 608 bytes.
        gputmsb(h + 12, uint32_t(int64_t(SONMOR_reservedblocklength(sound)) * 16 / 28), 4);
        gputmsb(h + 16, sound->rate, 4);
        std::memcpy(h + 20, fixed, sizeof fixed);
        std::memcpy(h + 32, "PSX.AIFF", 8);
        // The comparison only turns the 0 into a bool, since all returns of the lambda must have
        // one type.
        if (!writeall(file, h, VAGHEADER)) return fail("Error writing VAG header.") != 0;
        return true;
    };
    return writesound(file, sinfo, prepare) ? 1 : 0;
}

// ---- MPEG audio ----

// The frame at `at`: its header, or false when it cannot be read or is refused.
bool mpegframeat(GFILE* file, int64_t at, SMPEGFRAME* frame) {
    uint8_t h[4];
    // The bound on the position keeps the cast to 32 bits exact when frame lengths add up past the
    // largest file position.
    return at <= INT32_MAX - 4 && readat(file, int32_t(at), h, 4) &&
           SONMOR_mpegparseheader(sonmorbig(h, 4), frame);
}

// Scores below the 100 of formats with a signature, as a run of frame headers is weaker evidence.
int mpegis(GFILE* file) { return findmpegsync(file) >= 0 ? 75 : 0; }

int mpeginfo(SINSTANCE* instance, SINFO** sinfo, int element) {
    *sinfo = newsinfo(element, "An attempt to get info from an element other than 0 was made.");
    if (!*sinfo) return 0;
    GFILE* file = instance->file;
    const int32_t start = findmpegsync(file);
    if (start < 0) {
        freesinfo(*sinfo);
        *sinfo = nullptr;
        return fail("Couldn't find MPEG frames.");
    }
    // Kept for mpegread, which does not search again, so info has to run on the same instance
    // before read.
    instance->formatwords[0] = start;
    SSOUND* s = &(*sinfo)->sounds[0];
    SMPEGFRAME f;
    uint64_t count = 0;
    // Only whole frames of the first frame's shape are counted: the reader needs them all.
    int64_t at = start;
    SMPEGFRAME first;
    mpegframeat(file, at, &first);
    // Counting stops at the first frame that is cut off by the end of the file, changes its
    // channels or layer, or would push the total past INT32_MAX. `remaining` is the part of a
    // frame after its four header bytes.
    while (mpegframeat(file, at, &f) && at + 4 + f.remaining <= gsize(file) && f.channels == first.channels &&
           f.layer == first.layer && count + f.samples <= INT32_MAX) {
        count += f.samples;
        s->channels = int8_t(f.channels);
        s->rate = f.samplerate;
        s->samplerep = int8_t(13 + f.layer);
        at += 4 + f.remaining;
    }
    s->count = uint32_t(count);
    return 1;
}

int mpegread(SINSTANCE* instance, SINFO* sinfo, int element) {
    if (element != 0) return fail("An attempt to read from an element other than 0 was made.");
    return readsound(instance->file, sinfo, int32_t(instance->formatwords[0]));
}

// ---- Raw data ----

int rawis(GFILE*) { return 0; }

// Raw data has no header, so the record only holds defaults. The caller must set the channels and
// the representation, and the rate if it matters, before rawread.
int rawinfo(SINSTANCE*, SINFO** sinfo, int element) {
    *sinfo = newsinfo(element, "RAW files can only contain element 0.");
    return *sinfo ? 1 : 0;
}

int rawread(SINSTANCE* instance, SINFO* sinfo, int element) {
    if (element != 0) return fail("RAW files can only contain element 0.");
    SSOUND* s = &sinfo->sounds[0];
    const int rep = s->samplerep;
    const bool eight = rep == 2 || rep == 9 || rep == 11;
    if (!is16bit(rep) && !eight) return fail("Raw importer doesn't support this sample representation.");
    // Checked here as well as in readsound, because the next line divides by the channel count.
    if (s->channels < 1 || s->channels > SONMOR_MAXCHANNELS) return fail("Unsupported sample import format.");
    // The count follows from the file size: 1000 bytes of 16-bit stereo give 250 samples, and
    // bytes that do not fill a whole sample are dropped.
    s->count = uint32_t(gsize(instance->file) / s->channels / (eight ? 1 : 2));
    return readsound(instance->file, sinfo, 0);
}

int rawwrite(SINSTANCE* instance, SINFO* sinfo, int element) {
    if (element != 0) return fail("RAW files can only contain element 0.");
    return writesound(instance->file, sinfo, [](SSOUND*, SONMOR_STATE**) { return true; }) ? 1 : 0;
}

// ---- N64/AIFF hybrid ----

int n64is(GFILE* file) {
    uint8_t h[12];
    if (gsize(file) < 300 || !readat(file, 0, h, 12)) return 0;
    return sameid(h, "N64b") && sonmorbig(h + 8, 4) == 0 ? 100 : 0;
}

// Hands every "NATb" chunk to `each` (base, limit); false when there is none or one fails.
template <typename Each>
bool eachnatb(GFILE* file, Each each) {
    bool found = false;
    const int64_t end = gsize(file);
    // Steps by the stated size without a pad byte, unlike the RIFF walk.
    for (int64_t at = 0; at + 8 <= end;) {
        uint8_t chunk[8];
        if (!readat(file, int32_t(at), chunk, 8)) break;
        const int64_t size = sonmorbig(chunk + 4, 4);
        if (sameid(chunk, "NATb")) {
            // The limit is cut to the end of the file, so the AIFF scan inside stays within both
            // the chunk and the file.
            if (!each(int32_t(at + 8), int32_t(std::min(end, at + 8 + size)))) return false;
            found = true;
        }
        at += 8 + size;
    }
    if (!found) fail("Couldn't read from file.");
    return found;
}

int n64info(SINSTANCE* instance, SINFO** sinfo, int element) {
    *sinfo = newsinfo(element, "An attempt to get info from an element other than 0 was made.");
    if (!*sinfo) return 0;
    SINFO* s = *sinfo;
    if (eachnatb(instance->file, [&](int32_t base, int32_t limit) {
            // Reset for each chunk so that nothing carries over from the one before; with several
            // chunks the last one decides the result.
            initsinfo(s);
            return aiffinfoat(instance->file, base, limit, s) != 0;
        }))
        return 1;
    freesinfo(*sinfo);
    *sinfo = nullptr;
    return 0;
}

int n64read(SINSTANCE* instance, SINFO* sinfo, int element) {
    if (element != 0) return fail("An attempt to read from an element other than 0 was made.");
    return eachnatb(instance->file,
                    [&](int32_t base, int32_t limit) {
                        // The settings are reloaded from the same chunk before its samples are
                        // read, since count and representation can differ between chunks. As with
                        // info, the last chunk remains.
                        return aiffinfoat(instance->file, base, limit, sinfo) &&
                               aiffreadat(instance->file, base, limit, sinfo);
                    })
               ? 1
               : 0;
}

int close(SINSTANCE* instance) { return freeinstance(instance); }

}  // namespace

// Tries every byte position instead of following chunk sizes, so it finds an id at any alignment,
// but it can also match the same four bytes inside data. Gives -1 when there is no match.
int32_t findchunk(GFILE* file, const char* id) {
    const int32_t size = gsize(file);
    uint8_t window[4];
    for (int32_t at = 0; at + 4 <= size; ++at)
        if (readat(file, at, window, 4) && sameid(window, id)) return at;
    return -1;
}

// Looks for the first position from which seven frames follow one another. A single header is
// easily imitated by other data, so each candidate is confirmed by jumping from frame to frame.
int32_t findmpegsync(GFILE* file) {
    const int32_t size = gsize(file);
    for (int32_t start = 0; start + 4 <= size; ++start) {
        int64_t at = start;
        int good = 0;
        SMPEGFRAME f;
        while (mpegframeat(file, at, &f)) {
            if (++good > 6) return start;
            at += 4 + f.remaining;
        }
        // The chain ran to the end of the file before the seventh frame, so the search gives up
        // here instead of trying later starts.
        if (at + 4 > size) return -1;
    }
    return -1;
}

// Whole part of an 80-bit extended number, from the top 32 bits of its mantissa. For 44100 the
// exponent is 16398 and the mantissa 0xAC440000; the shift is 16 and leaves 0xAC44. The sign is
// ignored and fractions are dropped.
uint32_t extendedtorate(const uint8_t e[10]) {
    const int exponent = int(sonmorbig(e, 2) & 0x7FFF);
    const uint32_t mantissa = sonmorbig(e + 2, 4);
    const int shift = 16414 - exponent;
    // A shift outside 0 to 31 means a value below 1 or too large for 32 bits; both give 0, and the
    // shift itself would be undefined.
    if (shift < 0 || shift > 31) return 0;
    return mantissa >> shift;
}

void ratetoextended(uint32_t rate, uint8_t e[10]) {
    std::memset(e, 0, 10);
    // Zero has no leading bit to normalise, and the final shift would be by 32, which is
    // undefined.
    if (rate == 0) return;
    int bits = 0;
    while (bits < 32 && (rate >> bits) != 0) ++bits;
    // The exponent bias is 16383 and the leading bit counts as one, hence 16382 + bits. 44100
    // needs 16 bits, which gives 16398, and its mantissa is shifted up by 16 so that the top bit
    // is set.
    gputmsb(e, uint32_t(16382 + bits), 2);
    gputmsb(e + 2, rate << (32 - bits), 4);
}

// Opening always uses newinstance, and the same close function fills the slot after read and the
// one after write, as an instance holds nothing beyond its own block.
#define ROW(is, info, read, create, write) \
    { nullptr, is, newinstance, info, read, close, create, write, close }

const SONMOR_FORMAT SONMOR_aiffformat = ROW(aiffis, aiffinfo, aiffread, newinstance, aiffwrite);
const SONMOR_FORMAT SONMOR_waveformat = ROW(waveis, waveinfo, waveread, newinstance, wavewrite);
const SONMOR_FORMAT SONMOR_cdxaformat = ROW(cdxais, cdxainfo, cdxaread, newinstance, cdxawrite);
const SONMOR_FORMAT SONMOR_vagformat = ROW(vagis, vaginfo, vagread, newinstance, vagwrite);
// There is no writer for this format nor for the N64 hybrid: create and write are null, so they
// must be tested before a call.
const SONMOR_FORMAT SONMOR_mpegformat = ROW(mpegis, mpeginfo, mpegread, nullptr, nullptr);
const SONMOR_FORMAT SONMOR_rawformat = ROW(rawis, rawinfo, rawread, newinstance, rawwrite);
const SONMOR_FORMAT SONMOR_n64hybridformat = ROW(n64is, n64info, n64read, nullptr, nullptr);
