/*
 * Moves 16-bit samples between per-channel buffers and their encoded bytes in a file or a memory
 * block. On the way in, importsamples checks the request, seeks to channel 0 and passes a Reader
 * to the routine for the representation number; on the way out, isexportsamples picks a routine
 * from a table and hands it a Writer whose Sink hides whether bytes go to a file or to memory. The
 * SONMOR_STATE of a channel carries predictor values, coding errors or a whole saved codec from
 * one call to the next, so the runs of one stream must be made in order with the same states.
 * Failures set an error text and come back as 0.
 */
#include "sonmor/samples.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "sonmor/adpcm.h"
#include "sonmor/mpeg.h"
#include "sonmor/n64.h"
#include "sonmor/vocalith.h"
#include "tolm/cmn/mem.h"

namespace {

constexpr int N = SONMOR_ADPCMSAMPLES;

// Returns 0 because that is the failure value of the readers and of the size-returning writers
// alike, so both can end with a single return statement.
int fail(const char* text) {
    SONMORI_seterror(text);
    return 0;
}

// A short read counts as failure, so callers never decode a partly filled buffer.
bool readall(GFILE* file, void* buffer, int32_t count) { return gread(file, buffer, count) == count; }

// Rounds up to a multiple of step by integer division: 29 with step 28 gives 56 / 28 * 28 = 56,
// while 28 stays 28 and 0 stays 0.
int32_t roundup(int32_t value, int32_t step) { return (value + step - 1) / step * step; }

// The encoders' quantisation errors live in the state's filter words 2..5.
struct Errors {
    double e1 = 0.0, e2 = 0.0;
    explicit Errors(const SONMOR_STATE* s) {
        // The doubles are copied bytewise because filter is not an array of double. Other codecs
        // put different data in the same words (the Vocalith reader keeps a bit offset in
        // filter[0]), so a state belongs to one format for the length of a stream.
        std::memcpy(&e1, &s->filter[0], sizeof e1);
        std::memcpy(&e2, &s->filter[2], sizeof e2);
    }
    // Called only after a channel has been written in full, so an export that fails halfway leaves
    // the stored errors as they were.
    void store(SONMOR_STATE* s) const {
        std::memcpy(&s->filter[0], &e1, sizeof e1);
        std::memcpy(&s->filter[2], &e2, sizeof e2);
    }
};

// ---- Reading ----

struct Reader {
    GFILE* file;
    const int32_t* positions;
    // Index of the first sample to fill in the buffers. Several readers also take 0 here as the
    // sign that a new stream begins and reset their saved state.
    int32_t start;
    // Samples per channel, not the total over the channels.
    int32_t count;
    int channels;
    int rep;
    SONMOR_STATE** states;
    int16_t** buffers;
};

// Seeks to a block channel's own data; a 0 position continues where the last one ended.
bool seekchannel(const Reader& r, int c) {
    // Channel 0 is left alone because importsamples has already sought there, including any start
    // frame offset that a second seek would lose.
    return c == 0 || r.positions[c] == 0 || gseek(r.file, r.positions[c]);
}

void reportevery(int32_t done, int32_t total, int32_t step) {
    // The product is taken in 64 bits, since done * 100 would overflow 32 bits beyond about 21
    // million samples. Dividing by total - 1 needs the guard for a total of 1: with total 8193,
    // done 4096 reports 50.
    if (done % step == 0) progress(total > 1 ? int32_t(int64_t(done) * 100 / (total - 1)) : 100);
}

// Brings one stored sample to 16 bits. Unsigned bytes are centred on 128, so 128 becomes 0, 0
// becomes -32768 and 255 becomes 32512; signed bytes are just scaled by 256. narrow is the
// counterpart for writing and must agree on the byte order of each representation.
int16_t widen(const uint8_t* b, int rep) {
    switch (rep) {
    case SONMOR_S16L_INT:
    case SONMOR_S16L_BLK: return int16_t(b[0] | b[1] << 8);
    case SONMOR_S16B_INT:
    case SONMOR_S16B_BLK: return int16_t(sonmorbig(b, 2));
    case SONMOR_U8_INT: return int16_t((b[0] - 128) * 256);
    default: return int16_t(int8_t(b[0]) * 256);
    }
}

// Representations 0, 1, 7 and 8 take two bytes a sample and the others one; 0, 1, 2 and 11
// alternate the channels sample by sample, and the rest store one whole channel after another.
int readpcm(const Reader& r) {
    const bool wide = r.rep == 0 || r.rep == 1 || r.rep == 7 || r.rep == 8;
    const bool interleaved = r.rep == 0 || r.rep == 1 || r.rep == 2 || r.rep == 11;
    const int width = wide ? 2 : 1;
    const char* error =
        wide ? "Couldn't read 16-bit samples from file." : "Couldn't read 8-bit samples from file.";
    const int32_t total = r.count * r.channels;
    uint8_t chunk[4096];
    int32_t done = 0;
    // Reads and stores one sample in file order. done counts samples over all channels, so
    // progress does not start again at each channel.
    auto next = [&](int16_t* into) {
        if (!readall(r.file, chunk, width)) return false;
        *into = widen(chunk, r.rep);
        reportevery(++done, total, 4096);
        return true;
    };
    if (interleaved) {
        for (int32_t i = 0; i < r.count; ++i)
            for (int c = 0; c < r.channels; ++c)
                if (!next(&r.buffers[c][r.start + i])) return fail(error);
        return 1;
    }
    for (int c = 0; c < r.channels; ++c) {
        if (!seekchannel(r, c)) return fail(error);
        for (int32_t i = 0; i < r.count; ++i)
            if (!next(&r.buffers[c][r.start + i])) return fail(error);
    }
    return 1;
}

// Decodes up to 64 blocks at a time. Full chunks are multiples of N, so only the last chunk can
// end in a partial block, and the predictor history in the state links the chunks.
int readqzxamono(const Reader& r) {
    SONMOR_STATE* s = r.states[0];
    uint8_t bytes[64 * SONMOR_QZXABYTES];
    int16_t scratch[64 * N];
    for (int32_t done = 0; done < r.count;) {
        const int32_t n = std::min<int32_t>(64 * N, r.count - done);
        const int32_t m = n % N;
        // A partial block is stored short: one byte plus two samples to a byte. For n = 30 that is
        // one whole block and m = 2, so 1 + 3 / 2 = 2 bytes more. Reading a whole block here would
        // run into whatever follows in the file.
        const int32_t size = n / N * SONMOR_QZXABYTES + (m ? 1 + (m + 1) / 2 : 0);
        // Clears what the previous chunk left, so the unread part of a short last block decodes
        // from zeros.
        std::memset(bytes, 0, sizeof bytes);
        if (!readall(r.file, bytes, size)) return fail("Couldn't read XA samples.");
        SONMOR_decodeqzxablocks(n, &s->previous, &s->previous2, bytes, scratch);
        std::copy(scratch, scratch + n, r.buffers[0] + r.start + done);
        done += n;
    }
    return 1;
}

int readqzxastereo(const Reader& r) {
    SONMOR_STATE* a = r.states[0];
    SONMOR_STATE* b = r.states[1];
    uint8_t bytes[64 * SONMOR_QZXASTEREOBYTES];
    int16_t left[64 * N], right[64 * N];
    for (int32_t done = 0; done < r.count;) {
        const int32_t n = std::min<int32_t>(64 * N, r.count - done);
        const int32_t m = n % N;
        // In stereo a byte holds one sample of both channels, so a partial block of m sample pairs
        // takes m + 2 bytes, for example 7 bytes for m = 5.
        const int32_t size = n / N * SONMOR_QZXASTEREOBYTES + (m ? m + 2 : 0);
        std::memset(bytes, 0, sizeof bytes);
        if (!readall(r.file, bytes, size)) return fail("Couldn't read XA samples.");
        SONMOR_decodeqzxastereo(n, &a->previous, &a->previous2, &b->previous, &b->previous2, bytes, left,
                                right);
        std::copy(left, left + n, r.buffers[0] + r.start + done);
        std::copy(right, right + n, r.buffers[1] + r.start + done);
        done += n;
    }
    return 1;
}

// Whole blocks are read and decoded even when count ends inside one; the surplus samples are
// dropped. The file and the predictor history then stand after that block, so a run that will be
// continued needs a count that is a multiple of N.
int readqzxablocks(const Reader& r) {
    for (int c = 0; c < r.channels; ++c) {
        if (!seekchannel(r, c)) return fail("Couldn't read XA samples.");
        SONMOR_STATE* s = r.states[c];
        for (int32_t done = 0; done < r.count; done += N) {
            uint8_t block[SONMOR_QZXABYTES];
            int16_t samples[N];
            if (!readall(r.file, block, sizeof block)) return fail("Couldn't read XA samples.");
            SONMOR_decodeqzxablocks(N, &s->previous, &s->previous2, block, samples);
            std::copy(samples, samples + std::min(N, r.count - done), r.buffers[c] + r.start + done);
        }
    }
    return 1;
}

// Decodes channel by channel and picks up loop marks on the way. As with the XA blocks, the
// surplus of a last partial block is decoded but not kept.
int readvag(const Reader& r) {
    SONMOR_STATE* first = r.states[0];
    for (int c = 0; c < r.channels; ++c) {
        if (!seekchannel(r, c)) return fail("Couldn't read VAG samples.");
        SONMOR_STATE* s = r.states[c];
        for (int32_t done = 0; done < r.count; done += N) {
            uint8_t block[SONMOR_VAGBYTES];
            int16_t samples[N];
            int32_t loopstart, loopend;
            if (!readall(r.file, block, sizeof block)) return fail("Couldn't read VAG samples.");
            SONMOR_decodevagblocks(N, &s->previous, &s->previous2, block, samples, &loopstart, &loopend);
            std::copy(samples, samples + std::min(N, r.count - done), r.buffers[c] + r.start + done);
            const int32_t at = r.start + done;
            // Only the block counts, not the exact value from the decoder: a start mark gives the
            // first sample of its block and an end mark the last. Marks in the third block of a
            // run from 0 give 56 and 83. The first mark found wins over all channels and is kept
            // in channel 0's state, and only if the caller has set that field to -1.
            if (loopstart >= 0 && first->loopstart == -1) first->loopstart = at;
            if (loopend >= 0 && first->loopend == -1) first->loopend = at + N - 1;
        }
    }
    return 1;
}

// The DVI codec has no fields of its own in the state: previous holds its predicted value and
// previous2 its step index.
SONMOR_DVISTATE dvistate(const SONMOR_STATE* s) { return {s->previous, s->previous2}; }
void dvistore(SONMOR_STATE* s, const SONMOR_DVISTATE& d) {
    s->previous = d.predicted;
    s->previous2 = d.index;
}

// Mono takes two samples from a byte, the high half first; stereo takes one sample pair from a
// byte, channel 0 in the high half. writedvi packs the same way. The states are stored only at the
// end, so a failed read leaves them as they were.
int readdvi(const Reader& r) {
    uint8_t bytes[512];
    if (r.channels == 1) {
        SONMOR_DVISTATE d = dvistate(r.states[0]);
        for (int32_t done = 0; done < r.count;) {
            const int32_t n = std::min<int32_t>(1024, r.count - done);
            // An odd n can occur only in the last chunk; its final byte is read whole and the low
            // half is ignored.
            if (!readall(r.file, bytes, (n + 1) / 2)) return fail("Couldn't read DVI samples.");
            for (int32_t k = 0; k < n; ++k) {
                const int code = k % 2 == 0 ? bytes[k / 2] >> 4 : bytes[k / 2] & 15;
                r.buffers[0][r.start + done + k] = int16_t(SONMOR_dvidecodesample(code, &d));
            }
            done += n;
        }
        dvistore(r.states[0], d);
        return 1;
    }
    if (r.channels != 2) return fail("Couldn't read DVI samples.");
    SONMOR_DVISTATE a = dvistate(r.states[0]), b = dvistate(r.states[1]);
    for (int32_t done = 0; done < r.count;) {
        const int32_t n = std::min<int32_t>(512, r.count - done);
        if (!readall(r.file, bytes, n)) return fail("Couldn't read DVI samples.");
        for (int32_t k = 0; k < n; ++k) {
            r.buffers[0][r.start + done + k] = int16_t(SONMOR_dvidecodesample(bytes[k] >> 4, &a));
            r.buffers[1][r.start + done + k] = int16_t(SONMOR_dvidecodesample(bytes[k] & 15, &b));
        }
        done += n;
    }
    dvistore(r.states[0], a);
    dvistore(r.states[1], b);
    return 1;
}

// Reads whole sectors, undoes their interleaving into units and decodes the units in order. A
// sector holds a fixed number of samples shared by the channels, so a stereo sector advances each
// channel half as far.
int readcdxa(const Reader& r) {
    if (r.channels != 1 && r.channels != 2) return fail("Couldn't read XA samples.");
    std::vector<uint8_t> sector(SONMOR_XASECTOR), units(SONMOR_XASECTORDATA);
    const int32_t persector = SONMOR_XASECTORSAMPLES / r.channels;
    for (int32_t done = 0; done < r.count; done += persector) {
        if (!readall(r.file, sector.data(), SONMOR_XASECTOR)) return fail("Couldn't read XA samples.");
        unwindxasector(sector.data(), units.data());
        int16_t samples[N];
        for (int u = 0; u < int(SONMOR_XASECTORDATA) / int(SONMOR_XAUNITBYTES); ++u) {
            const int c = r.channels == 2 ? u % 2 : 0;
            // Stereo units alternate between the channels, so two neighbouring units share one
            // position: unit 5 belongs to channel 1 and starts at done + 2 * 28 = done + 56.
            const int32_t at = done + (u / r.channels) * N;
            SONMOR_decodexaunit(&r.states[c]->previous2, &r.states[c]->previous, &units[size_t(u) * 16],
                                samples);
            // Units beyond count have still been decoded, which moves the predictor history on to
            // the end of the sector, where the file now stands.
            if (at < r.count)
                std::copy(samples, samples + std::min(N, r.count - at), r.buffers[c] + r.start + at);
        }
    }
    return 1;
}

// The decoder's state lives in the codec state's working area between runs.
static_assert(sizeof(SONMOR_VLDECODER) <= sizeof(SONMOR_STATE::area));

// Continues one channel's bit stream from where the previous call stopped. Frames have no length
// known in advance, so everything from the stored position to the end of the file is loaded, and
// the number of bits used is worked out after decoding.
int readvocalithchannel(const Reader& r, int c) {
    SONMOR_STATE* s = r.states[c];
    // A new stream begins wherever the file stands now, so the caller must have sought to the
    // channel first. Later calls rely on streamposition alone.
    if (r.start == 0) {
        s->streamposition = gtell(r.file);
        s->count = 0;
        s->filter[0] = 0;
    }
    const int32_t size = std::max<int32_t>(gsize(r.file) - s->streamposition, 0);
    // The extra byte keeps the request above zero when nothing is left in the file.
    auto* buffer = static_cast<uint8_t*>(MEM_liballoc(size_t(size) + 1));
    if (!buffer) return fail("Couldn't allocate memory for Vocalith buffer.");
    if (!gseek(r.file, s->streamposition) || !readall(r.file, buffer, size)) {
        MEM_libfree(buffer);
        return fail("Couldn't read Vocalith samples.");
    }
    SONMOR_VLDECODER d;
    if (r.start == 0) {
        SONMOR_vocalithdecodeinit(buffer, buffer + size, &d);
    } else {
        // The saved decoder has no input pointers, so it must be primed with the new buffer before
        // its bits are touched.
        std::memcpy(&d, s->area, sizeof d);
        SONMOR_vocalithprime(&d, buffer, buffer + size);
        // Frames do not end on byte boundaries: skip the bits of the first byte already taken.
        const int skip = s->filter[0] & 7;
        d.bits.buffer >>= skip;
        d.bits.count -= skip;
        // Adds one byte above the remaining bits to make up for those skipped; at the end of the
        // data the decoder goes on with what it has.
        if (d.bits.next < d.bits.end) {
            d.bits.buffer |= uint32_t(*d.bits.next++) << d.bits.count;
            d.bits.count += 8;
        }
    }
    int16_t* out = r.buffers[c] + r.start;
    int32_t done = 0;
    // Fetched once but read again after later frames, so it must point to output that each decoded
    // frame overwrites in place.
    const float* frame = SONMOR_vocalithoutput(&d);
    // Pending samples are the tail of the last frame decoded.
    for (; s->count > 0 && done < r.count; --s->count)
        out[done++] = SONMOR_vocalithto16(frame[SONMOR_VLFRAME - s->count]);
    while (done < r.count) {
        SONMOR_vocalithdecodeframe(&d, 0.0f);
        const int32_t n = std::min<int32_t>(SONMOR_VLFRAME, r.count - done);
        for (int32_t i = 0; i < n; ++i) out[done++] = SONMOR_vocalithto16(frame[i]);
        // What the caller had no room for stays in the saved decoder, and count says how many
        // samples at the end of the frame are still owed to the next call.
        s->count = SONMOR_VLFRAME - n;
    }
    // Bits already loaded but not yet used are taken off. If 1003 bits were consumed, the position
    // moves 125 bytes and filter[0] becomes 3; the next call starts at that byte and skips those 3
    // bits, which are then counted again from the same byte.
    const int64_t consumed = int64_t(d.bits.next - buffer) * 8 - d.bits.count;
    s->streamposition += int32_t(std::max<int64_t>(consumed, 0) / 8);
    s->filter[0] = int32_t(std::max<int64_t>(consumed, 0) % 8);
    // The buffer is freed below, so the saved copy must not keep pointers into it.
    d.bits.next = d.bits.end = nullptr;
    std::memcpy(s->area, &d, sizeof d);
    MEM_libfree(buffer);
    return 1;
}

int readvocalith(const Reader& r) {
    for (int c = 0; c < r.channels; ++c) {
        if (!seekchannel(r, c)) return fail("Couldn't read Vocalith samples.");
        if (!readvocalithchannel(r, c)) return 0;
    }
    return 1;
}

// Only layer 3 needs the state, because its frames may take data from a bit reservoir filled by
// earlier frames.
int decodempegframe(const SMPEGFRAME& f, SONMOR_STATE* reservoir, const uint8_t* body, int16_t* outputs[]) {
    if (f.layer == 1) return SONMOR_mpegdecodelayer1(&f, body, outputs);
    if (f.layer == 2) return SONMOR_mpegdecodelayer2(&f, body, outputs);
    return SONMOR_mpegdecodelayer3(&f, reservoir, body, outputs);
}

// Reads frame by frame: a four-byte header, then the number of bytes the parser says remain. A
// frame is delivered whole or refused, so count must end on a frame boundary. State 0 serves the
// stream for both channels, since they share each frame.
int readmpeg(const Reader& r) {
    const char* error = "Couldn't read MPEG frames.";
    if (r.start == 0) {
        SONMOR_mpegreset();
        r.states[0]->count = 0;
    }
    std::vector<uint8_t> body(SONMOR_MPEGMAXFRAME);
    std::vector<int16_t> scratch(size_t(2) * 1152);
    int32_t done = 0;
    while (done < r.count) {
        uint8_t head[4];
        SMPEGFRAME f;
        if (!readall(r.file, head, 4) || !SONMOR_mpegparseheader(sonmorbig(head, 4), &f)) return fail(error);
        if (f.remaining > body.size() || !readall(r.file, body.data(), f.remaining)) return fail(error);
        // A frame of another shape than the run was counted with must not spill.
        if (f.channels > r.channels || f.samples > 1152 || f.samples > r.count - done) return fail(error);
        // The scratch buffer holds the channels one after the other, channel 1 beginning at 1152,
        // the largest frame accepted above.
        int16_t* outputs[2] = {scratch.data(), scratch.data() + 1152};
        decodempegframe(f, r.states[0], body.data(), outputs);
        for (int c = 0; c < f.channels; ++c)
            std::copy_n(scratch.data() + size_t(c) * 1152, f.samples, r.buffers[c] + r.start + done);
        done += f.samples;
        progress(int32_t(int64_t(done) * 100 / r.count));
    }
    return 1;
}

int readsamples(const Reader& r) {
    switch (r.rep) {
    case 0:
    case 1:
    case 2:
    case 7:
    case 8:
    case 9:
    case 11: return readpcm(r);
    case 3:
        // Format 3 interleaves the channels inside its blocks, so mono and stereo need different
        // decoders and no other channel count can be read.
        if (r.channels == 1) return readqzxamono(r);
        if (r.channels == 2) return readqzxastereo(r);
        return fail("Couldn't read XA samples.");
    case 4: return readvocalith(r);
    case 5: return readvag(r);
    case 10: return readqzxablocks(r);
    case 12: return readcdxa(r);
    case 13: return readdvi(r);
    case 14:
    case 15:
    case 16: return readmpeg(r);
    default: return fail("Unsupported sample import format.");
    }
}

// ---- Writing ----

struct Sink {
    // When set, the file takes all output and memory is not looked at; otherwise memory must be
    // given.
    GFILE* file;
    SONMOR_MEMORY* memory;
    // Bytes put during this export call. The routines copy it into offsets, which are therefore
    // relative to the start of the call's output and not to the file.
    int32_t written = 0;

    bool put(const void* bytes, int32_t count) {
        // An empty piece succeeds, so an encoder that has produced no bytes yet needs no special
        // case.
        if (count <= 0) return true;
        if (file) {
            if (gwrite(file, bytes, count) != count) return false;
        } else {
            // The space is checked before copying, so a piece that does not fit fails without
            // writing a part of it or passing the end of the block.
            if (memory->end - memory->cursor < count) return false;
            std::memcpy(memory->cursor, bytes, size_t(count));
            memory->cursor += count;
        }
        written += count;
        return true;
    }
};

struct Writer {
    // A reference, so that routines holding a const Writer can still advance the byte count.
    Sink& sink;
    int32_t start;
    int32_t count;
    int options;
    SONMOR_STATE** states;
    int32_t* offsets;
    SSOUND* sound;
    int channels() const { return sound->channels; }
    // Already moved on by start, so the routines index from 0; anything compared with loop points
    // needs start added back or taken off.
    const int16_t* channel(int c) const { return sound->samples[c] + start; }
};

const char* const writeerror = "Couldn't write samples.";

// Eight-bit forms keep the high byte without rounding: 1000 >> 8 is 3, which widen turns back into
// 768. Representation 11 adds 128 to make the byte unsigned.
void narrow(int16_t v, int rep, uint8_t* b) {
    switch (rep) {
    case 0:
    case 8: gputlsb(b, uint16_t(v), 2); break;
    case 1:
    case 7: gputmsb(b, uint16_t(v), 2); break;
    case 11: b[0] = uint8_t((v >> 8) + 128); break;
    default: b[0] = uint8_t(v >> 8); break;
    }
}

// Writes in the same layouts that readpcm reads. Offsets are filled in only when the channels are
// stored one after another; interleaved output leaves them untouched.
int32_t writepcm(const Writer& w) {
    const int rep = w.sound->samplerep;
    const int width = rep == 0 || rep == 1 || rep == 7 || rep == 8 ? 2 : 1;
    const bool interleaved = rep == 0 || rep == 1 || rep == 2 || rep == 11;
    uint8_t b[2];
    int32_t done = 0;
    auto put = [&](int16_t v, int32_t step) {
        narrow(v, rep, b);
        if (++done % step == 0) progress(done);
        return w.sink.put(b, width);
    };
    if (interleaved) {
        for (int32_t i = 0; i < w.count; ++i)
            for (int c = 0; c < w.channels(); ++c)
                if (!put(w.channel(c)[i], 65536)) return fail(writeerror);
        return w.sink.written;
    }
    for (int c = 0; c < w.channels(); ++c) {
        w.offsets[c] = w.sink.written;
        for (int32_t i = 0; i < w.count; ++i)
            if (!put(w.channel(c)[i], 4096)) return fail(writeerror);
    }
    return w.sink.written;
}

// The 28 samples of block b of a channel, the last one completed with zeros.
void blockof(const Writer& w, int c, int32_t b, int16_t out[N]) {
    std::memset(out, 0, sizeof(int16_t) * N);
    // Callers stop once b * N reaches count, so n is at least 1. With 30 samples, block 1 has n =
    // 2 and keeps 26 zeros.
    const int32_t n = std::min<int32_t>(N, w.count - b * N);
    std::copy(w.channel(c) + b * N, w.channel(c) + b * N + n, out);
}

// Success is reported as -1 rather than as a size, so callers must treat only 0 as failure. The
// offsets still give the place of each channel.
int32_t writeqzxablocks(const Writer& w) {
    for (int c = 0; c < w.channels(); ++c) {
        SONMOR_STATE* s = w.states[c];
        w.offsets[c] = w.sink.written;
        if (w.options & 0x40) {
            // The predictor values have to go out before encoding starts, because the encoder
            // changes them. The channel's offset points at these four bytes, not at the first
            // block.
            uint8_t header[4];
            gputlsb(header, uint16_t(s->previous), 2);
            gputlsb(header + 2, uint16_t(s->previous2), 2);
            if (!w.sink.put(header, 4)) return fail(writeerror);
        }
        Errors e(s);
        for (int32_t b = 0; b * N < w.count; ++b) {
            int16_t samples[N];
            uint8_t block[SONMOR_QZXABYTES];
            blockof(w, c, b, samples);
            SONMOR_encodeqzxa(samples, block, N, &s->previous, &s->previous2, &e.e1, &e.e2, 15);
            if (!w.sink.put(block, sizeof block)) return fail(writeerror);
        }
        e.store(s);
        progress(c);
    }
    return -1;
}

// Chooses the flag byte of the block whose first sample is first, counted in the whole sound. With
// loopstart 60 the block at 56 gets 6, and with loopend 280 blocks from 252 on get 3. The start is
// tested first, so a loop inside one block gets 6.
int vagflags(const SONMOR_STATE* s, int32_t first) {
    const bool loops = s->loopend > 0;
    if (!loops) return s->stream ? 2 : 0;
    if (s->loopstart >= first && s->loopstart < first + N) return 6;
    if (first >= s->loopend - N) return 3;
    return 2;
}

// A sound that is not streamed gets a zero block in front, and one without a loop also a closing
// block. Streamed output has neither, so successive runs join without a gap.
int32_t writevag(const Writer& w) {
    static const uint8_t zero[SONMOR_VAGBYTES] = {};
    for (int c = 0; c < w.channels(); ++c) {
        SONMOR_STATE* s = w.states[c];
        // Each channel's start is reported so a caller can find channel 1 behind channel 0.
        w.offsets[c] = w.sink.written;
        if (!s->stream && !w.sink.put(zero, sizeof zero)) return fail(writeerror);
        Errors e(s);
        for (int32_t b = 0; b * N < w.count; ++b) {
            int16_t samples[N];
            uint8_t block[SONMOR_VAGBYTES];
            blockof(w, c, b, samples);
            SONMOR_encodevag(samples, block, N, &s->previous, &s->previous2, &e.e1, &e.e2, 31);
            // Set after encoding, since the block is filled by the encoder. w.start is added
            // because loop points count from the start of the sound, not of this run.
            block[1] = uint8_t(vagflags(s, w.start + b * N));
            if (!w.sink.put(block, sizeof block)) return fail(writeerror);
        }
        e.store(s);
        if (s->loopend <= 0 && !s->stream) {
            uint8_t end[SONMOR_VAGBYTES] = {};
            end[1] = 1;
            if (!w.sink.put(end, sizeof end)) return fail(writeerror);
        }
        progress(c);
    }
    return w.sink.written;
}

int32_t writedvi(const Writer& w) {
    if (w.channels() != 1 && w.channels() != 2) return fail("DVI exporter cannot handle this numchannels.");
    SONMOR_DVISTATE a = dvistate(w.states[0]), b{};
    if (w.channels() == 1) {
        for (int32_t k = 0; k < w.count; k += 2) {
            uint8_t byte = uint8_t(SONMOR_dviencodesample(w.channel(0)[k], &a) << 4);
            // With an odd count the low half of the last byte stays 0 and is not passed to the
            // encoder, so the stored state is that after the last real sample.
            if (k + 1 < w.count) byte |= uint8_t(SONMOR_dviencodesample(w.channel(0)[k + 1], &a));
            if (!w.sink.put(&byte, 1)) return fail(writeerror);
        }
    } else {
        b = dvistate(w.states[1]);
        for (int32_t k = 0; k < w.count; ++k) {
            // The order of these two calls is not fixed by the language; that does no harm because
            // each channel has its own state.
            const uint8_t byte = uint8_t(SONMOR_dviencodesample(w.channel(0)[k], &a) << 4 |
                                         SONMOR_dviencodesample(w.channel(1)[k], &b));
            if (!w.sink.put(&byte, 1)) return fail(writeerror);
        }
        dvistore(w.states[1], b);
    }
    dvistore(w.states[0], a);
    return w.sink.written;
}

int32_t writecdxa(const Writer& w) {
    const int channels = w.channels();
    if (!w.sink.file || (channels != 1 && channels != 2))
        return fail("Couldn't write CD-XA samples to file stream.");
    // One allocation holds both the plain units and the sector built from them, so one free
    // releases both.
    auto* units = static_cast<uint8_t*>(MEM_liballoc(SONMOR_XASECTORDATA + SONMOR_XASECTOR));
    if (!units) return fail("Couldn't allocate memory XA winding.");
    uint8_t* sector = units + SONMOR_XASECTORDATA;
    const int coding = xacoding(w.states[0]->rate, channels);
    const int32_t persector = SONMOR_XASECTORSAMPLES / channels;
    // For mono both entries load state 0, but only the first is used and stored.
    Errors e[2] = {Errors(w.states[0]), Errors(w.states[channels - 1])};
    // Serves as a flag: a failed write turns it negative, which ends the loop but still lets the
    // code below store the errors and free the memory.
    int32_t result = w.sink.written;
    for (int32_t done = 0; done < w.count && result >= 0; done += persector) {
        for (int u = 0; u < int(SONMOR_XASECTORDATA) / int(SONMOR_XAUNITBYTES); ++u) {
            const int c = channels == 2 ? u % 2 : 0;
            const int32_t at = done + (u / channels) * N;
            int16_t samples[N] = {};
            // Units past the end are encoded from zeros, because a sector is written with all its
            // units filled.
            if (at < w.count) std::copy_n(w.channel(c) + at, std::min(N, w.count - at), samples);
            SONMOR_STATE* s = w.states[c];
            SONMOR_encodecdxa(samples, units + size_t(u) * 16, N, &s->previous, &s->previous2, &e[c].e1,
                              &e[c].e2, 15);
        }
        windxasector(units, sector, coding);
        if (!w.sink.put(sector, SONMOR_XASECTOR)) result = -1;
        progress(done);
    }
    for (int c = 0; c < channels; ++c) e[c].store(w.states[c]);
    MEM_libfree(units);
    if (result < 0) return fail("Couldn't write CD-XA samples to file stream.");
    return w.sink.written;
}

static_assert(sizeof(SONMOR_VLENCODER) <= sizeof(SONMOR_STATE::area));

// A channel goes out as a marker byte followed by its coded frames, and one zero byte ends the
// output after the last channel. The marker is 1 only if the option bit is set and the run starts
// at sample 0. Offsets point behind the marker.
int32_t writevocalith(const Writer& w) {
    std::vector<uint8_t> out(SONMOR_VLMAXFRAMEBYTES + 8);
    std::vector<int16_t> frame(SONMOR_VLFRAME);
    for (int c = 0; c < w.channels(); ++c) {
        SONMOR_STATE* s = w.states[c];
        const uint8_t marker = (w.options & 64) && w.start == 0 ? 1 : 0;
        if (!w.sink.put(&marker, 1)) return fail(writeerror);
        w.offsets[c] = w.sink.written;
        SONMOR_VLENCODER e;
        if (w.start == 0)
            SONMOR_vocalithencodeinit(0, &SONMOR_vocalithsettings, out.data(), &e);
        else
            std::memcpy(&e, s->area, sizeof e);
        // The buffer belongs to this call, so a restored encoder must be given the new one; its
        // saved pointer was cleared for the same reason.
        e.out = out.data();
        for (int32_t done = 0; done < w.count; done += SONMOR_VLFRAME) {
            std::fill(frame.begin(), frame.end(), int16_t(0));
            std::copy_n(w.channel(c) + done, std::min<int32_t>(SONMOR_VLFRAME, w.count - done), frame.data());
            SONMOR_vocalithencodeframe(frame.data(), &e);
            if (!w.sink.put(out.data(), e.bytes)) return fail(writeerror);
            // The same buffer serves the next frame, so the count goes back to 0 once its bytes
            // are written.
            e.bytes = 0;
        }
        SONMOR_vocalithflush(&e);
        if (!w.sink.put(out.data(), e.bytes)) return fail(writeerror);
        e.bytes = 0;
        e.out = nullptr;
        std::memcpy(s->area, &e, sizeof e);
        progress(c);
    }
    const uint8_t end = 0;
    if (!w.sink.put(&end, 1)) return fail(writeerror);
    return w.sink.written;
}

// Replaces a block the sound owns by a new one of `size` bytes.
uint8_t* renew(uint8_t*& block, uint32_t& size, uint32_t bytes) {
    // The old block goes first, so if the allocation fails the sound is left with no block and
    // size 0, not with its former contents.
    MEM_libfree(block);
    block = static_cast<uint8_t*>(MEM_liballoc(bytes));
    size = block ? bytes : 0;
    if (block) std::memset(block, 0, bytes);
    return block;
}

// Designs a codebook from this run's samples, stores it in the sound as big-endian values and then
// codes frame by frame. Decoded history starts from zeros and is not kept in the state, so each
// call makes a stream of its own.
int32_t writen64channel(const Writer& w, int c) {
    SSOUND* sound = w.sound;
    SONMOR_STATE* s = w.states[c];
    sound->n64order[c] = 2;
    sound->n64count[c] = 4;
    int16_t book[SONMOR_N64BOOKVALUES];
    SONMOR_N64TABLE* table = nullptr;
    uint8_t* block = renew(sound->n64codebook[c], sound->n64codebooksize[c], 128);
    if (!block || !SONMOR_n64designcodebook(w.channel(c), w.count, &table, book)) {
        return fail("Couldn't allocate memory for the N64 codebook.");
    }
    for (int i = 0; i < SONMOR_N64BOOKVALUES; ++i) gputmsb(block + 2 * i, uint16_t(book[i]), 2);
    int32_t decoded[SONMOR_N64FRAME] = {};
    int32_t ok = 1;
    for (int32_t frame = 0; frame * SONMOR_N64FRAME < w.count && ok; ++frame) {
        uint8_t bytes[SONMOR_N64FRAMEBYTES];
        const int32_t first = frame * SONMOR_N64FRAME;
        if (sencoden64(w.channel(c) + first, bytes, std::min<int32_t>(SONMOR_N64FRAME, w.count - first),
                       decoded, table) != 0 ||
            !w.sink.put(bytes, sizeof bytes)) {
            ok = fail(writeerror);
            break;
        }
        // Once the frame holding the loop start is coded, decoded contains that frame's samples,
        // which are saved as the loop state. Loop start 40 in a run from 0 gives 40 / 16 = 2, so
        // samples 32 to 47 are kept. A later frame would have overwritten them.
        if (s->loopend > 0 && s->loopstart >= 0 && (s->loopstart - w.start) / SONMOR_N64FRAME == frame) {
            uint8_t* state = renew(sound->n64loopstate[c], sound->n64loopstatesize[c], 32);
            if (!state) ok = fail("Couldn't allocate memory for the N64 loop state.");
            for (int i = 0; state && i < SONMOR_N64FRAME; ++i)
                gputmsb(state + 2 * i, uint16_t(std::clamp<int32_t>(decoded[i], -32767, 32767)), 2);
        }
        progress(frame);
    }
    SONMOR_n64freetables(table);
    return ok;
}

int32_t writen64(const Writer& w) {
    for (int c = 0; c < w.channels(); ++c) {
        w.offsets[c] = w.sink.written;
        if (!writen64channel(w, c)) return 0;
        // The channels have equal sample counts and so equal sizes, which makes the average the
        // size of one channel: 100 samples are 7 frames or 63 bytes, and after two channels 126 /
        // 2 is 63 again.
        w.sound->encodedsize[0] = uint32_t(w.sink.written / (c + 1));
    }
    return w.sink.written;
}

using WriteRoutine = int32_t (*)(const Writer&);
// Indexed by the sound's samplerep, so the order must follow the representation numbers. A null
// entry marks a format that cannot be written, and isexportsamples refuses it before calling.
const WriteRoutine writers[SONMOR_SAMPLEREPS] = {
    writepcm, writepcm,        writepcm, nullptr,   writevocalith, writevag, writen64, writepcm, writepcm,
    writepcm, writeqzxablocks, writepcm, writecdxa, writedvi,      nullptr,  nullptr,  nullptr,
};

}  // namespace

// Builds a big-endian number: bytes 0x12 and 0x34 give 0x1234. With more than four bytes the first
// ones are shifted out.
uint32_t sonmorbig(const uint8_t* bytes, int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 8 | bytes[i];
    return v;
}

// Bit 2 stands for 18900 Hz and bit 0 for stereo, so 18900 Hz stereo gives 5. Any other rate
// leaves bit 2 clear.
int xacoding(int32_t rate, int channels) { return (rate == 18900 ? 4 : 0) | (channels == 2 ? 1 : 0); }

// Interleaves eight units into each 128-byte group: 16 header bytes, then 28 rows of 4 bytes, one
// row per sample. Bytes past the last group stay zero from the initial clearing.
void windxasector(const uint8_t units[SONMOR_XASECTORDATA], uint8_t sector[SONMOR_XASECTOR], int coding) {
    std::memset(sector, 0, SONMOR_XASECTOR);
    const uint8_t subheader[4] = {1, 1, 0x64, uint8_t(coding)};
    std::memcpy(sector, subheader, 4);
    std::memcpy(sector + 4, subheader, 4);
    for (int g = 0; g < SONMOR_XAGROUPS; ++g) {
        uint8_t* group = sector + 8 + g * 128;
        const uint8_t* unit = units + g * 8 * 16;
        for (int u = 0; u < 8; ++u) {
            // Headers lie in fours, each four followed by its copy: unit 5 goes to 8 + 1 = 9 and
            // again to 13.
            const int at = (u / 4) * 8 + u % 4;
            group[at] = group[at + 4] = unit[u * 16];
        }
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < 4; ++j) {
                // A unit's samples start at its byte 2, the even one in the high half. In the
                // sector a byte pairs two units, the even unit in the low half: sample 5 of units
                // 2 and 3 meets at 16 + 20 + 1 = 37.
                const uint8_t lo = (unit[2 * j * 16 + 2 + i / 2] >> (i % 2 ? 0 : 4)) & 15;
                const uint8_t hi = (unit[(2 * j + 1) * 16 + 2 + i / 2] >> (i % 2 ? 0 : 4)) & 15;
                group[16 + i * 4 + j] = uint8_t(lo | hi << 4);
            }
    }
}

void unwindxasector(const uint8_t sector[SONMOR_XASECTOR], uint8_t units[SONMOR_XASECTORDATA]) {
    // Needed because the sample halves are combined into the units with OR below.
    std::memset(units, 0, SONMOR_XASECTORDATA);
    for (int g = 0; g < SONMOR_XAGROUPS; ++g) {
        const uint8_t* group = sector + 8 + g * 128;
        uint8_t* unit = units + g * 8 * 16;
        // Only the first copy of each header is read, and it fills both leading bytes of the unit.
        for (int u = 0; u < 8; ++u) unit[u * 16] = unit[u * 16 + 1] = group[(u / 4) * 8 + u % 4];
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < 4; ++j) {
                const uint8_t byte = group[16 + i * 4 + j];
                const int shift = i % 2 ? 0 : 4;
                unit[2 * j * 16 + 2 + i / 2] |= uint8_t((byte & 15) << shift);
                unit[(2 * j + 1) * 16 + 2 + i / 2] |= uint8_t((byte >> 4) << shift);
            }
    }
}

// Fills buffers from startsample on with count samples per channel. The buffers must have room for
// startsample + count samples, since their size is not known here.
int importsamples(GFILE* file, const int32_t* positions, int32_t startframe, int32_t startsample,
                  int32_t count, int channels, int representation, SONMOR_STATE* states[],
                  int16_t* buffers[]) {
    int32_t advance = 0;
    if (startframe != 0) {
        if (representation != 1 && representation != 2)
            return fail("Unsupported sample representation for computing startframedisk.");
        // Only plain interleaved samples allow a start frame, because their frames have a fixed
        // size: frame 100 of 16-bit stereo lies 100 * 2 * 2 = 400 bytes in. One offset is enough
        // as all channels share the same run of bytes.
        advance = startframe * channels * (representation == 1 ? 2 : 1);
    }
    if (representation < 0 || representation >= SONMOR_SAMPLEREPS)
        return fail("Unsupported sample import format.");
    if (channels < 1 || channels > SONMOR_MAXCHANNELS || count < 0 || startsample < 0)
        return fail("Unsupported sample import format.");
    if (!gseek(file, positions[0] + advance)) return fail("Couldn't seek in file.");
    const Reader r{file, positions, startsample, count, channels, representation, states, buffers};
    return readsamples(r);
}

int32_t isexportsamples(GFILE* file, SONMOR_MEMORY* memory, int32_t startsample, int32_t count, int options,
                        SONMOR_STATE* states[], int32_t offsets[], SSOUND* sound) {
    // Nothing to write is a success, so it returns 1; the offsets and states are not touched.
    if (count == 0) return 1;
    const int rep = sound->samplerep;
    if (rep < 0 || rep >= SONMOR_SAMPLEREPS) return fail("Unsupported samplerep in export samples.");
    if (!writers[rep]) return fail("Unsupported sample format in isexportsamples.");
    // The sum is taken in 64 bits so that a large start plus count cannot wrap and pass the test.
    if (sound->channels < 1 || sound->channels > SONMOR_MAXCHANNELS || startsample < 0 || count < 0 ||
        int64_t(startsample) + count > int64_t(sound->count))
        return fail("Unsupported sample format in isexportsamples.");
    Sink sink{file, memory};
    const Writer w{sink, startsample, count, options, states, offsets, sound};
    return writers[rep](w);
}

// Gives the room that exporttomemory reserves, so it has to keep step with the writers. It returns
// 0 for an empty sound and for formats without a memory form, among them CD-XA, whose writer
// demands a file.
int32_t memexportsize(int32_t count, int representation, int channels) {
    const int64_t n = std::max<int32_t>(count, 0);
    const int64_t c = channels;
    int64_t size;
    switch (representation) {
    case 0:
    case 1:
    case 7:
    case 8: size = n * c * 2; break;
    case 2:
    case 9:
    case 11: size = n * c; break;
    case 3:
    case 10: size = roundup(int32_t(n), N) * 15 / 28 * c; break;
    // 16 bytes for 28 samples plus 32 for a leading and a closing block: 28 samples give (112 +
    // 224) / 7 = 48.
    case 5: size = (4 * int64_t(roundup(int32_t(n), N)) + 224) / 7 * c; break;
    case 6: size = roundup(int32_t(n), 16) * 9 / 16 * c; break;
    case 4: {
        // The estimate is short for sounds under about one frame; the encoder's bound always fits.
        const int64_t estimate = int64_t(double(n) * double(c) * 0.4);
        const int64_t frames = (n + SONMOR_VLFRAME - 1) / SONMOR_VLFRAME;
        // Per channel this allows for the marker byte and the flushed bits besides the largest
        // possible frames, and the final 1 is the closing byte.
        size = std::max(estimate, c * (2 + frames * SONMOR_VLMAXFRAMEBYTES + 2) + 1);
        break;
    }
    // Mono rounds up because an odd last sample takes a byte of its own: 5 samples need 3 bytes.
    case 13: size = c == 1 ? (n + 1) / 2 : n * c / 2; break;
    default: SONMORI_seterror("Unsupported compression type in memory exporter."); return 0;
    }
    return int32_t(std::min<int64_t>(size, INT32_MAX));
}

// Encodes the sound from sample 0 into a new block that the caller then owns. On failure, or with
// nothing to write, it returns 0 and the buffer pointer stays null.
int32_t exporttomemory(uint8_t** buffer, int32_t count, int options, SONMOR_STATE* states[],
                       int32_t offsets[], SSOUND* sound) {
    *buffer = nullptr;
    const int32_t size = memexportsize(count, sound->samplerep, sound->channels);
    if (size <= 0) return 0;
    auto* block = static_cast<uint8_t*>(MEM_liballoc(size_t(size)));
    if (!block) return fail("Couldn't allocate memory for audio samples.");
    SONMOR_MEMORY memory{block, block + size};
    // Compared with 0 exactly because the XA block writer reports success as -1; the real size
    // comes from how far the cursor has moved.
    if (isexportsamples(nullptr, &memory, 0, count, options, states, offsets, sound) == 0) {
        MEM_libfree(block);
        return 0;
    }
    const int32_t used = int32_t(memory.cursor - block);
    if (used < size && used > 0) {
        // The reserved size can exceed what was used, so the result is copied into a block that
        // fits. If that allocation fails, the larger block is returned, which holds the same
        // bytes.
        if (auto* smaller = static_cast<uint8_t*>(MEM_liballoc(size_t(used)))) {
            std::memcpy(smaller, block, size_t(used));
            MEM_libfree(block);
            block = smaller;
        }
    }
    *buffer = block;
    return used;
}

// The file must not be null here: the sink would then turn to the memory target, which is passed
// as null.
int32_t exportsamples(GFILE* file, int32_t startsample, int32_t count, int options, SONMOR_STATE* states[],
                      int32_t offsets[], SSOUND* sound) {
    return isexportsamples(file, nullptr, startsample, count, options, states, offsets, sound);
}
