// Sample sources: the first unit of every chain, decoding bank or stream data
// into floats. A source answers 1 (or the frames produced) with all n frames
// filled, 0 when a stream has nothing yet, and -1 once a one-shot sample is over.
#include "sonmor/vocalith.h"
#include "sound/mixint.h"
#include "sound/sound.h"
#include "tolm/cmn/crand.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Produces the raw float frames that the rest of a voice's chain pulls. SOUND_newsource picks one
// process function from the sample code, bank or stream mode and looping, and that function then
// keeps its place in the Source between calls. Bank sources read one fixed range of bytes, while
// streamed ones take blocks from the stream layer's queue and report on each call what the
// previous one used. Compressed formats decode a group or frame at a time into the Source's
// buffer, from which takebuffer hands out as many frames as the caller wants.
enum Kind : int32_t { PCM, BLOCK, VOCALITH, VOCODER };

struct Source {
    // Must stay first: the process functions cast the unit pointer back to Source, and the unit
    // pointer is also what gets freed.
    SOUNDUNIT u;
    int32_t kind;
    int32_t code;
    int32_t mode;  // 1 bank, 0 stream
    int32_t looped;
    const uint8_t* data;
    uint32_t bytes;
    int32_t pos;  // frames delivered
    int32_t count;
    int32_t loopstart;
    // Inclusive: a loop from 100 to 199 repeats 100 frames.
    int32_t loopend;
    // streams
    int32_t queue;
    int32_t channel;
    const uint8_t* block;
    uint32_t blockbytes;
    int32_t blockframes;
    int32_t blockpos;
    int32_t produced;  // frames produced by the previous call
    // decoded frames waiting (block groups, Vocalith frames, vocoder frames)
    float buffer[SONMOR_VLFRAME];
    // Decoded frames not yet handed out, starting at bufpos.
    int32_t have;
    int32_t bufpos;
    // 4-bit blocks
    int32_t group;  // next group to decode
    float s1, s2;
    // The decoder history as it stood just before the loop's first group, put back on each jump to
    // the loop start.
    float loops1, loops2;
    int32_t loopsaved;
    // Vocalith
    SONMOR_VLDECODER vl;
    // LPC vocoder, double precision
    double pp, gp, cp[10], lattice[11];
    // Samples left until the vocoder's next pulse.
    int32_t counter;
};

int32_t bytesperframe(int32_t code) { return code == 8 || code == 7 ? 2 : 1; }

// The index counts frames, so 16-bit data doubles it to get the byte offset.
void convert(const Source* s, const uint8_t* base, int32_t index, float* out, int32_t n) {
    if (bytesperframe(s->code) == 2) {
        SOUND_kernels.from16(out, base + 2 * static_cast<size_t>(index), n);
    } else {
        for (int32_t i = 0; i < n; ++i) out[i] = SOUND_byte8(base[index + i]);
    }
}

void zerofill(float* out, int32_t from, int32_t n) {
    if (from < n) std::memset(out + from, 0, sizeof(float) * static_cast<size_t>(n - from));
}

// ---- streamed block handling shared by every streamed source ----

// Takes the channel's next block from the queue; false when none is queued.
bool nextblock(Source* s) {
    const SOUNDQUEUEOPS* ops = SOUND_queueops();
    // On failure the old block stays in place with its position at the end, so the next call
    // simply asks again.
    if (!ops || !ops->next) return false;
    int32_t frames = 0;
    uint32_t bytes = 0;
    const uint8_t* data = ops->next(s->queue, s->channel, &frames, &bytes);
    if (!data) return false;
    s->block = data;
    s->blockbytes = bytes;
    // A block without frames is passed over by the loop in streamed, which then takes the next
    // one.
    s->blockframes = frames < 0 ? 0 : frames;
    s->blockpos = 0;
    return true;
}

// Reports one call late: the frames were handed out by the previous process call. Clearing the
// count keeps them from being reported twice.
void reportconsumed(Source* s) {
    const SOUNDQUEUEOPS* ops = SOUND_queueops();
    if (s->produced > 0 && ops && ops->consumed) ops->consumed(s->queue, s->channel, s->produced);
    s->produced = 0;
}

// Streamed sources share one loop; fill(s, out, k) produces k frames of the
// current block and starts(s) prepares a newly taken block.
template <typename Fill, typename Start>
int32_t streamed(Source* s, int32_t n, float* out, Fill fill, Start start) {
    reportconsumed(s);
    int32_t done = 0;
    while (done < n) {
        if (!s->block || s->blockpos >= s->blockframes) {
            if (!nextblock(s)) break;
            start(s);
            // Goes back to the test because start may have lowered blockframes, even to 0.
            continue;
        }
        const int32_t k = std::min(n - done, s->blockframes - s->blockpos);
        fill(s, out + done, k);
        s->blockpos += k;
        done += k;
    }
    // A queue that runs dry midway still counts as output: with 100 of 256 frames available, the
    // other 156 are silence, 100 is returned and only 100 will be reported as consumed.
    if (done == 0) return 0;
    zerofill(out, done, n);
    s->produced = done;
    return done;
}

// ---- PCM ----

int32_t pcmoneshot(SOUNDUNIT* u, int32_t n, float* out, float*) {
    Source* s = reinterpret_cast<Source*>(u);
    // The end is announced one call after the last frame. A sample of 300 frames pulled 256 at a
    // time gives 256, then 44 and silence, then -1.
    if (s->pos >= s->count) return -1;
    const int32_t k = std::min(n, s->count - s->pos);
    convert(s, s->data, s->pos, out, k);
    zerofill(out, k, n);
    s->pos += k;
    return 1;
}

// Plays from frame 0 through loopend and then repeats from loopstart, several times within one
// call if the loop is short. With a loop of 100 to 199, a first call for 256 frames copies 0 to
// 199, then 100 to 155. Progress depends on loopstart not exceeding loopend, which SOUND_newsource
// ensures.
int32_t pcmlooped(SOUNDUNIT* u, int32_t n, float* out, float*) {
    Source* s = reinterpret_cast<Source*>(u);
    int32_t done = 0;
    while (done < n) {
        const int32_t k = std::min(n - done, s->loopend - s->pos + 1);
        convert(s, s->data, s->pos, out + done, k);
        s->pos += k;
        done += k;
        if (s->pos > s->loopend) s->pos = s->loopstart;
    }
    return 1;
}

int32_t pcmstreamed(SOUNDUNIT* u, int32_t n, float* out, float*) {
    Source* s = reinterpret_cast<Source*>(u);
    return streamed(
        s, n, out, [](Source* src, float* o, int32_t k) { convert(src, src->block, src->blockpos, o, k); },
        [](Source* src) {
            // Limits the frame count to what the bytes can hold: 1,000 bytes of 16-bit samples
            // allow 500 frames, whatever the queue says.
            const int32_t fit =
                static_cast<int32_t>(src->blockbytes / static_cast<uint32_t>(bytesperframe(src->code)));
            if (src->blockframes > fit) src->blockframes = fit;
        });
}

// ---- 4-bit blocks ----

void decodenext(Source* s, const uint8_t* base, uint32_t bytes) {
    // Widened to 64 bits so that a large group number cannot overflow the bounds test.
    const uint64_t at = static_cast<uint64_t>(s->group) * 15;
    if (at + 15 <= bytes) {
        SOUND_kernels.group(base + at, s->buffer, &s->s1, &s->s2);
    } else {
        // A group not wholly inside the data becomes 28 frames of silence and leaves the history
        // alone; it still counts as decoded, so callers keep advancing.
        std::memset(s->buffer, 0, 28 * sizeof(float));
    }
    ++s->group;
    s->have = 28;
    s->bufpos = 0;
}

// May hand out fewer than k frames, so callers loop. The buffer must have been refilled if it was
// empty, otherwise they would make no progress.
int32_t takebuffer(Source* s, float* out, int32_t k) {
    const int32_t t = std::min(k, s->have);
    std::memcpy(out, s->buffer + s->bufpos, sizeof(float) * static_cast<size_t>(t));
    s->bufpos += t;
    s->have -= t;
    return t;
}

// One-shot decoders hand out buffered frames; take(s, out, k) refills as needed.
int32_t oneshot(Source* s, int32_t n, float* out, int32_t (*take)(Source*, float*, int32_t)) {
    if (s->pos >= s->count) return -1;
    int32_t done = 0;
    // Only real frames advance pos; the padding after the loop does not, and the following call
    // then finds the sample over.
    while (done < n && s->pos < s->count) {
        const int32_t t = take(s, out + done, std::min(n - done, s->count - s->pos));
        done += t;
        s->pos += t;
    }
    zerofill(out, done, n);
    return 1;
}

int32_t takegroup(Source* s, float* out, int32_t k) {
    if (s->have == 0) decodenext(s, s->data, s->bytes);
    return takebuffer(s, out, k);
}

int32_t blockoneshot(SOUNDUNIT* u, int32_t n, float* out, float*) {
    return oneshot(reinterpret_cast<Source*>(u), n, out, takegroup);
}

int32_t blocklooped(SOUNDUNIT* u, int32_t n, float* out, float*) {
    Source* s = reinterpret_cast<Source*>(u);
    const int32_t loopgroup = s->loopstart / 28;
    int32_t done = 0;
    while (done < n) {
        if (s->have == 0) {
            // Each group is predicted from the samples before it, so the history on first reaching
            // the loop group is kept. Without it the repeats would decode differently from the
            // first pass.
            if (s->group == loopgroup && !s->loopsaved) {
                s->loops1 = s->s1;
                s->loops2 = s->s2;
                s->loopsaved = 1;
            }
            decodenext(s, s->data, s->bytes);
        }
        // Stops at loopend even in mid-group; the rest of that group is dropped by the jump below.
        const int32_t t = takebuffer(s, out + done, std::min(n - done, s->loopend - s->pos + 1));
        done += t;
        s->pos += t;
        if (s->pos > s->loopend) {
            s->group = loopgroup;
            s->s1 = s->loops1;
            s->s2 = s->loops2;
            decodenext(s, s->data, s->bytes);
            // Groups can only be decoded whole, so the frames ahead of the loop start are skipped.
            // For loopstart 100 the group is 3, covering frames 84 to 111: 16 frames are skipped
            // and 12 remain.
            const int32_t skip = s->loopstart - loopgroup * 28;
            s->bufpos = skip;
            s->have = 28 - skip;
            s->pos = s->loopstart;
        }
    }
    return 1;
}

int32_t blockstreamed(SOUNDUNIT* u, int32_t n, float* out, float*) {
    Source* s = reinterpret_cast<Source*>(u);
    return streamed(
        s, n, out,
        [](Source* src, float* o, int32_t k) {
            int32_t done = 0;
            while (done < k) {
                // The groups follow a four-byte header. The subtraction cannot wrap, because
                // shorter blocks are given no frames when they are taken.
                if (src->have == 0) decodenext(src, src->block + 4, src->blockbytes - 4);
                done += takebuffer(src, o + done, k - done);
            }
        },
        [](Source* src) {
            // Drops what is left of the previous block's last group, since each block starts
            // afresh from its own history.
            src->have = 0;
            src->group = 0;
            if (src->blockbytes < 4) {
                src->blockframes = 0;
                return;
            }
            const uint8_t* b = src->block;
            // The header carries the two samples before the block, newest first, as little-endian
            // 16-bit values.
            src->s1 = static_cast<float>(static_cast<int16_t>(b[0] | b[1] << 8));
            src->s2 = static_cast<float>(static_cast<int16_t>(b[2] | b[3] << 8));
        });
}

// ---- Vocalith ----

int32_t takeframe(Source* s, float* out, int32_t k) {
    // Decodes one whole frame when the buffer is empty; the decoder must have been set up or
    // primed with data before this.
    if (s->have == 0) {
        SONMOR_vocalithdecodeframe(&s->vl, 0.0f);
        std::memcpy(s->buffer, SONMOR_vocalithoutput(&s->vl), sizeof(float) * SONMOR_VLFRAME);
        s->have = SONMOR_VLFRAME;
        s->bufpos = 0;
    }
    return takebuffer(s, out, k);
}

int32_t vocalithoneshot(SOUNDUNIT* u, int32_t n, float* out, float*) {
    return oneshot(reinterpret_cast<Source*>(u), n, out, takeframe);
}

int32_t vocalithstreamed(SOUNDUNIT* u, int32_t n, float* out, float*) {
    Source* s = reinterpret_cast<Source*>(u);
    return streamed(
        s, n, out,
        [](Source* src, float* o, int32_t k) {
            int32_t done = 0;
            while (done < k) done += takeframe(src, o + done, k - done);
        },
        [](Source* src) {
            // An empty block has no first byte to test, so it is passed over.
            if (src->blockbytes == 0) {
                src->blockframes = 0;
                return;
            }
            const uint8_t* end = src->block + src->blockbytes;
            // A nonzero first byte sets the decoder up anew and discards buffered frames. With
            // zero the decoder is only given the new bytes, and frames still buffered play on, so
            // a decoded frame may span two blocks.
            if (src->block[0] != 0) {
                SONMOR_vocalithengineinit(src->block + 1, end, &src->vl);
                src->have = 0;
            } else {
                SONMOR_vocalithprime(&src->vl, src->block + 1, end);
            }
        });
}

// ---- LPC vocoder ----

void synthesise(Source* s, const uint8_t* f) {
    // The 13-byte frame holds a pitch period in samples as 8.8 fixed point, a gain byte and ten
    // signed reflection coefficients. Bytes 0x80 0x50 mean a period of 80.5; a period of 0 selects
    // noise.
    const double p = static_cast<double>(f[0] | f[1] << 8) / 256.0;
    const double a = f[2] / 256.0;
    double k[10];
    for (int i = 0; i < 10; ++i) k[i] = static_cast<int8_t>(f[3 + i]) / 128.0;
    const double q = p != 0.0 ? p : 3.0;
    // Longer periods have fewer pulses, so each one is made stronger: a gain byte of 128 with a
    // period of 60 gives 0.5 / sqrt(4) = 0.25. Noise is scaled as if its period were 3.
    const double g = a / std::sqrt(240.0 / q);
    double pitch = s->pp, gain = s->gp, c[10], dc[10];
    double dpitch = 0.0, dgain = 0.0;
    std::memcpy(c, s->cp, sizeof c);
    std::memset(dc, 0, sizeof dc);
    // Synthesis starts from the previous frame's values and moves towards the new ones by 1/160 of
    // the difference per sample. If either frame is noise, the old values hold for all 160
    // samples, so a new frame's values take full effect one frame later.
    if (s->pp != 0.0 && p != 0.0) {
        dpitch = (p - s->pp) * 0.00625;
        dgain = (g - s->gp) * 0.00625;
        for (int i = 0; i < 10; ++i) dc[i] = (k[i] - s->cp[i]) * 0.00625;
    }
    // Lets a voiced frame that follows noise begin with a pulse.
    if (s->pp == 0.0) s->counter = 0;
    double* b = s->lattice;
    for (int n = 0; n < 160; ++n) {
        double e;
        if (pitch == 0.0) {
            e = (CRAND_next() / 32767.0) * gain;
        } else if (s->counter == 0) {
            e = gain;
            s->counter = static_cast<int32_t>(pitch);
        } else {
            e = 0.0;
            --s->counter;
        }
        // Runs from the last stage down because stage i writes b[i + 1] from b[i], which must
        // still hold the previous sample's value.
        for (int i = 9; i >= 0; --i) {
            e = e - c[i] * b[i];
            b[i + 1] = c[i] * e + b[i];
            c[i] += dc[i];
        }
        b[0] = e;
        pitch += dpitch;
        gain += dgain;
        // Only the output is clipped; the lattice keeps the unclipped value.
        const double clipped = e < -1.0 ? -1.0 : (e > 1.0 ? 1.0 : e);
        s->buffer[n] = static_cast<float>(clipped * 32767.0);
    }
    // Stores the exact targets rather than the stepped values, so rounding does not build up from
    // frame to frame.
    s->pp = p;
    s->gp = g;
    std::memcpy(s->cp, k, sizeof k);
    s->have = 160;
    s->bufpos = 0;
}

int32_t vocoderstreamed(SOUNDUNIT* u, int32_t n, float* out, float*) {
    Source* s = reinterpret_cast<Source*>(u);
    return streamed(
        s, n, out,
        [](Source* src, float* o, int32_t k) {
            static const uint8_t silent[13] = {};
            // A block too short for a frame is played as noise with zero gain. A block longer than
            // 160 frames synthesises the same parameters again.
            const uint8_t* frame = src->blockbytes >= 13 ? src->block : silent;
            int32_t done = 0;
            while (done < k) {
                if (src->have == 0) synthesise(src, frame);
                done += takebuffer(src, o + done, k - done);
            }
        },
        [](Source* src) { src->have = 0; });
}

}  // namespace

// Returns null both for a combination without a decoder, such as a looped Vocalith bank sample,
// and when the work area is full. Codes other than 10, 4 and 64 are taken as PCM.
SOUNDUNIT* SOUND_newsource(const SOUNDMIXSTART* st) {
    const int32_t code = st->code;
    const bool bank = st->mode == 1;
    const bool looped = bank && st->loopend > 0;
    SOUND_UnitProcess process = nullptr;
    int32_t kind = PCM;
    if (code == 10) {
        kind = BLOCK;
        process = !bank ? blockstreamed : (looped ? blocklooped : blockoneshot);
    } else if (code == 4) {
        kind = VOCALITH;
        process = !bank ? vocalithstreamed : (looped ? nullptr : vocalithoneshot);
    } else if (code == 64) {
        kind = VOCODER;
        process = bank ? nullptr : vocoderstreamed;
    } else {
        process = !bank ? pcmstreamed : (looped ? pcmlooped : pcmoneshot);
    }
    if (!process) return nullptr;
    void* memory = SOUND_areaallocaligned(static_cast<int32_t>(sizeof(Source)));
    if (!memory) return nullptr;
    // Value initialisation clears every field, so a stream starts without a block and decoders
    // start with an empty buffer and zero history.
    Source* s = new (memory) Source{};
    s->u.kind = SOUND_UNITSOURCE;
    s->u.order = SOUND_UNITSOURCE;
    s->u.process = process;
    s->kind = kind;
    s->code = code;
    s->mode = st->mode;
    s->looped = looped;
    s->data = st->data;
    s->bytes = st->data ? st->bytes : 0;
    s->queue = st->queue;
    s->channel = st->channel;
    s->count = std::max(st->count, 0);
    if (bank) {
        // Never read past the bytes the bank holds for this channel.
        int64_t fit;
        if (kind == PCM)
            fit = s->bytes / static_cast<uint32_t>(bytesperframe(code));
        else if (kind == BLOCK)
            fit = static_cast<int64_t>(s->bytes / 15) * 28;
        else
            fit = s->count;
        // For 4-bit data only whole groups count: 100 bytes hold 6 groups, or 168 frames.
        if (s->count > fit) s->count = static_cast<int32_t>(fit);
        if (looped) {
            // Keeps 0 <= loopstart <= loopend < count, on which the looped readers rely. With no
            // frames at all loopend becomes -1, the case handled below.
            s->loopend = std::min(st->loopend, s->count - 1);
            s->loopstart = std::clamp(st->loopstart, 0, std::max(s->loopend, 0));
            if (s->loopend < 0) {
                // Nothing left to loop over: silence until stopped.
                s->loopend = 0;
                s->data = nullptr;
                s->u.process = [](SOUNDUNIT*, int32_t n, float* out, float*) {
                    std::memset(out, 0, sizeof(float) * static_cast<size_t>(n));
                    return int32_t{1};
                };
            }
        }
        // Bank data is handed to the decoder here, once; streamed sources do it as blocks arrive.
        if (kind == VOCALITH) SONMOR_vocalithengineinit(s->data, s->data + s->bytes, &s->vl);
    }
    return &s->u;
}
