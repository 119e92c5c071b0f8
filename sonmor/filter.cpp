/*
 * Edits the 16-bit sample buffers of a sound: mixes, splits and drops channels, scales, fades,
 * crops, pads and re-samples them. Filters that change the length build zeroed buffers for all
 * channels with newbuffers, fill them, and swap them in with replacebuffers; the sample count and
 * the loop points are then brought into line as separate steps. The SINFO forms run the per-sound
 * form over the sounds through eachsound. Loop ends are inclusive, so a loop holds loopend -
 * loopstart + 1 samples. The cropping and re-sampling filters leave a sound that carries encoded
 * data unchanged and still report success.
 */
#include "sonmor/filter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>

#include "tolm/cmn/mem.h"
#include "tolm/pc/cpu.h"

namespace {

// Clamped so that loops over the channels stay inside the fixed arrays even when the field is
// negative or too large.
int channelsof(const SSOUND* s) { return std::clamp<int>(s->channels, 0, SONMOR_MAXCHANNELS); }

// One non-null entry is enough. Cropping or re-sampling the 16-bit buffers would leave such
// encoded data describing a different sound.
bool hasencoded(const SSOUND* s) {
    return std::any_of(std::begin(s->encoded), std::end(s->encoded),
                       [](const uint8_t* p) { return p != nullptr; });
}

int16_t clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); }

// Reserves at least one sample, so a count of 0 still gives a real pointer and null means only
// that the allocation failed.
int16_t* newbuffer(int64_t count) {
    const size_t bytes = size_t(std::max<int64_t>(count, 1)) * 2;
    auto* p = static_cast<int16_t*>(MEM_liballoc(bytes));
    if (p) std::memset(p, 0, bytes);
    return p;
}

// Silent buffers of `count` samples for every channel, all or none.
bool newbuffers(const SSOUND* s, int64_t count, int16_t* fresh[SONMOR_MAXCHANNELS]) {
    // The slots are cleared first, so channels the sound does not have stay null. The limit on the
    // count keeps the byte size of a buffer below 2 GB.
    std::fill(fresh, fresh + SONMOR_MAXCHANNELS, nullptr);
    if (count < 0 || count > INT32_MAX / 2) return false;
    for (int c = 0; c < channelsof(s); ++c) {
        fresh[c] = newbuffer(count);
        if (!fresh[c]) {
            for (int k = 0; k < c; ++k) MEM_libfree(fresh[k]);
            return false;
        }
    }
    return true;
}

// Takes ownership of the fresh buffers and frees the old ones. The count is not touched here: the
// caller must set it before the sound is used again.
void replacebuffers(SSOUND* s, int16_t* fresh[SONMOR_MAXCHANNELS]) {
    for (int c = 0; c < channelsof(s); ++c) {
        MEM_libfree(s->samples[c]);
        s->samples[c] = fresh[c];
    }
}

// The sound becomes samples [start, start + length) of itself, silence outside it.
bool window(SSOUND* s, int64_t start, int64_t length) {
    // `start` may be negative and the end may lie past the sound: only the overlap is copied, and
    // the zeroed rest is the silence. With start -12 the first old sample lands at index 12. Loop
    // points are left to the caller.
    int16_t* fresh[SONMOR_MAXCHANNELS];
    if (!newbuffers(s, length, fresh)) return false;
    const int64_t from = std::max<int64_t>(start, 0);
    const int64_t to = std::min<int64_t>(start + length, s->count);
    for (int c = 0; c < channelsof(s); ++c)
        if (s->samples[c] && to > from)
            std::memcpy(fresh[c] + (from - start), s->samples[c] + from, size_t(to - from) * 2);
    replacebuffers(s, fresh);
    s->count = uint32_t(length);
    return true;
}

// Sounds before the failing one keep their changes; those after it are not visited.
template <typename F>
int eachsound(SINFO* sinfo, F filter) {
    const int sounds = std::min<int>(sinfo->soundcount, SONMOR_MAXSOUNDS);
    for (int i = 0; i < sounds; ++i)
        if (!filter(&sinfo->sounds[i])) return 0;
    return 1;
}

// `into` may hold a pointer borrowed from another record, so it is overwritten before anything can
// fail. A missing source table counts as success.
bool copytable(uint8_t*& into, const uint8_t* from) {
    into = nullptr;
    if (!from) return true;
    into = static_cast<uint8_t*>(MEM_liballoc(SONMOR_TABLEBYTES));
    if (into) std::memcpy(into, from, SONMOR_TABLEBYTES);
    return into != nullptr;
}

// A one-sound record with the settings of `s` and none of its buffers.
SINFO* settingsof(const SINFO* source) {
    SINFO* out = allocsinfo();
    if (!out) return nullptr;
    out->chunkrate = source->chunkrate;
    out->pitchspread = source->pitchspread;
    out->element = source->element;
    out->soundcount = 1;
    const SSOUND& s = source->sounds[0];
    SSOUND& d = out->sounds[0];
    // The structure copy also copies the pointers of the source. They are cleared or replaced
    // below before any path releases `out`, or two records would own the same buffers.
    d = s;
    for (int c = 0; c < SONMOR_MAXCHANNELS; ++c) {
        d.samples[c] = nullptr;
        d.timestretch[c] = d.n64codebook[c] = d.n64loopstate[c] = d.encoded[c] = nullptr;
        d.n64codebooksize[c] = d.n64loopstatesize[c] = d.encodedsize[c] = 0;
    }
    d.timestretchsize = 0;
    bool ok = true;
    // The call stands before `&& ok` so that it runs even after an earlier failure. A skipped
    // table would keep the pointer of the source, and freesinfo would then be given it.
    for (int i = 0; i < 3; ++i) ok = copytable(d.tables[i], s.tables[i]) && ok;
    for (int i = 0; i < 2; ++i) ok = copytable(d.moretables[i], s.moretables[i]) && ok;
    if (!ok) {
        freesinfo(out);
        return nullptr;
    }
    return out;
}

}  // namespace

// Moves the last channel of a one-sound record into a new one-channel record that the caller owns.
// A stereo source ends as two mono records.
SINFO* SONMOR_filtersplitlasttracksound(SINFO* source) {
    if (source->soundcount != 1) {
        SONMORI_seterror("Can't split a multi-timbral source.");
        return nullptr;
    }
    SSOUND* s = &source->sounds[0];
    if (s->channels <= 1) {
        SONMORI_seterror("Can't split a sample with 1 channel or less.");
        return nullptr;
    }
    SINFO* out = settingsof(source);
    if (!out) {
        SONMORI_seterror("Couldn't allocate an SINFO structure.");
        return nullptr;
    }
    const int last = channelsof(s) - 1;
    out->sounds[0].channels = 1;
    // The buffer changes owner without a copy, so the slot in the source must be cleared along
    // with lowering its channel count.
    out->sounds[0].samples[0] = s->samples[last];
    s->samples[last] = nullptr;
    s->channels = int8_t(last);
    return out;
}

int SONMOR_filterreplicate1tracksound(SSOUND* s, int track) {
    if (s->channels >= SONMOR_MAXCHANNELS) {
        SONMORI_seterror("Can't replicate track, all tracks already taken.");
        return 0;
    }
    if (track < 0 || track >= s->channels) {
        SONMORI_seterror("Track out or range in SONMOR_filterreplicate1tracksound.");
        return 0;
    }
    // The buffer starts silent, so replicating a track that has no samples gives a silent track.
    int16_t* copy = newbuffer(s->count);
    if (!copy) {
        SONMORI_seterror("Couldn't allocate memory to replicate track.");
        return 0;
    }
    if (s->samples[track]) std::memcpy(copy, s->samples[track], size_t(s->count) * 2);
    // The copy goes to the first free slot, whose index is the channel count before it is raised.
    s->samples[s->channels] = copy;
    ++s->channels;
    return 1;
}

// Averages all channels into the first buffer. A missing channel adds nothing but still counts in
// the divisor, and the division rounds toward zero: 100 and -103 give -1.
int SONMOR_filtermixtomonosound(SSOUND* s) {
    const int channels = channelsof(s);
    if (channels < 1 || !s->samples[0]) return 1;  // nothing to average into
    for (uint32_t i = 0; i < s->count; ++i) {
        int32_t sum = 0;
        for (int c = 0; c < channels; ++c) sum += s->samples[c] ? s->samples[c][i] : 0;
        s->samples[0][i] = clamp16(sum / channels);
    }
    for (int c = 1; c < SONMOR_MAXCHANNELS; ++c) {
        MEM_libfree(s->samples[c]);
        s->samples[c] = nullptr;
    }
    s->channels = 1;
    return 1;
}

int SONMOR_filtermixtomonosinfo(SINFO* sinfo) { return eachsound(sinfo, SONMOR_filtermixtomonosound); }

// A track out of range is not an error here: the sound stays as it is and the result is 1.
int SONMOR_filterkeep1tracksound(SSOUND* s, int track) {
    if (track < 0 || track >= channelsof(s)) return 1;
    // Held aside because the loop empties every slot, including the one being kept, before the
    // buffer returns as channel 0.
    int16_t* kept = s->samples[track];
    for (int c = 0; c < SONMOR_MAXCHANNELS; ++c) {
        if (c != track) MEM_libfree(s->samples[c]);
        s->samples[c] = nullptr;
    }
    s->samples[0] = kept;
    s->channels = 1;
    return 1;
}

int SONMOR_filterkeep1tracksinfo(SINFO* sinfo, int track) {
    return eachsound(sinfo, [track](SSOUND* s) { return SONMOR_filterkeep1tracksound(s, track); });
}

// Scales in place and saturates: at 150 percent 20000 becomes 30000, at 200 percent it becomes
// 32767. The unsigned multiplication avoids signed overflow, and the product is exact for
// percentages from 0 to 65,536.
int SONMOR_filtervolumesound(SSOUND* s, int percent) {
    for (int c = 0; c < channelsof(s); ++c) {
        int16_t* x = s->samples[c];
        if (!x) continue;
        for (uint32_t i = 0; i < s->count; ++i) {
            const auto product =
                int32_t(uint32_t(int32_t(x[i])) * uint32_t(percent));  // 32 bits, as designed
            x[i] = clamp16(product / 100);
        }
    }
    return 1;
}

int SONMOR_filtervolumesinfo(SINFO* sinfo, int percent) {
    return eachsound(sinfo, [percent](SSOUND* s) { return SONMOR_filtervolumesound(s, percent); });
}

namespace {

// Milliseconds to samples, at most the whole sound: 250 ms at 8000 Hz is 2000. A negative time
// gives a negative length, which the callers skip.
int64_t fadelength(const SSOUND* s, int milliseconds) {
    const double samples = double(s->rate) * milliseconds * 0.001;
    // Converting a double beyond the 64-bit range is undefined, so huge products are caught before
    // the cast.
    const int64_t n = samples >= double(INT64_MAX) ? INT64_MAX : int64_t(samples);
    return std::min<int64_t>(s->count, n);
}

// Sample i of the fade's n samples (from its start) is scaled by gain(i) / n. Formed in
// 64 bits: a 32-bit product of a sample and a position overflows on fades above 65,536.
template <typename Gain>
void fade(SSOUND* s, int64_t first, int64_t n, Gain gain) {
    for (int c = 0; c < channelsof(s); ++c) {
        int16_t* x = s->samples[c];
        if (!x) continue;
        // Both gains in use run from 0 to n - 1, so the result never exceeds the input and needs
        // no clamp.
        for (int64_t i = 0; i < n; ++i) x[first + i] = int16_t(int64_t(x[first + i]) * gain(i) / n);
    }
}

}  // namespace

int SONMOR_filterfadeinsound(SSOUND* s, int milliseconds) {
    const int64_t n = fadelength(s, milliseconds);
    // With n = 4 the factors are 0, 1/4, 2/4 and 3/4; the first sample after the fade is the first
    // at full level.
    if (n > 0) fade(s, 0, n, [](int64_t i) { return i; });
    return 1;
}

int SONMOR_filterfadeinsinfo(SINFO* sinfo, int milliseconds) {
    return eachsound(sinfo, [milliseconds](SSOUND* s) { return SONMOR_filterfadeinsound(s, milliseconds); });
}

int SONMOR_filterfadeoutsound(SSOUND* s, int milliseconds) {
    const int64_t n = fadelength(s, milliseconds);
    // The mirror of the fade in, over the last n samples: with n = 4 the factors are 3/4, 2/4, 1/4
    // and 0, so the sound ends on silence.
    if (n > 0) fade(s, int64_t(s->count) - n, n, [n](int64_t i) { return n - 1 - i; });
    return 1;
}

int SONMOR_filterfadeoutsinfo(SINFO* sinfo, int milliseconds) {
    return eachsound(sinfo, [milliseconds](SSOUND* s) { return SONMOR_filterfadeoutsound(s, milliseconds); });
}

int SONMOR_filterinverttracksound(SSOUND* s, int track) {
    if (track < 0 || track >= s->channels) {
        SONMORI_seterror("Track to invert is out of range.");
        return 0;
    }
    int16_t* x = s->samples[track];
    if (!x) {
        SONMORI_seterror("Track to invert is not available.");
        return 0;
    }
    // The complement is -1 - x, so -32768 turns into 32767 without overflow, while 0 becomes -1.
    for (uint32_t i = 0; i < s->count; ++i) x[i] = int16_t(~x[i]);
    return 1;
}

// Drops the samples after the loop. Sounds with no more than blocksize samples behind the loop are
// left alone, which also guarantees that the rounded length below fits inside the sound.
int SONMOR_filtertruncateloopendsound(SSOUND* s, int blocksize) {
    const int64_t loopend = s->loopend;
    if (!s->loopenable || hasencoded(s) || loopend < 1 || int64_t(s->count) <= loopend + 1 + blocksize)
        return 1;
    int64_t length = loopend + 1;
    if (blocksize > 0) {
        // Rounds loopend + 1 up to a multiple of blocksize. With 30 samples up to the loop end and
        // blocks of 28, l0 is 58, r is 2 and the length is 56; with exactly 56 samples, r is 0 and
        // the length stays 56.
        const int64_t l0 = loopend + blocksize + 1;
        const int64_t r = l0 % blocksize;
        length = r != 0 ? l0 - r : l0 - blocksize;
    }
    if (!window(s, 0, length)) {
        SONMORI_seterror("Couldn't allocate memory to truncate loop end.");
        return 0;
    }
    return 1;
}

int SONMOR_filtertruncateloopendsinfo(SINFO* sinfo, int blocksize) {
    return eachsound(sinfo,
                     [blocksize](SSOUND* s) { return SONMOR_filtertruncateloopendsound(s, blocksize); });
}

// Reduces each looped sound to its loop. A loop of 1000 to 4999 leaves 4000 samples looping from 0
// to 3999; a loop that already spans the sound needs no work.
int SONMOR_filtertruncateloopsectionsinfo(SINFO* sinfo) {
    return eachsound(sinfo, [](SSOUND* s) {
        const int64_t start = s->loopstart, end = s->loopend;
        if (!s->loopenable || hasencoded(s) || end <= 0) return 1;
        if (start == 0 && end == int64_t(s->count) - 1) return 1;
        if (!window(s, start, end - start + 1)) {
            SONMORI_seterror("Couldn't allocate memory to truncate loop section.");
            return 0;
        }
        s->loopend = int32_t(end - start);
        s->loopstart = 0;
        return 1;
    });
}

// A negative start puts silence in front, and a length past the end puts silence behind.
// SONMOR_filteralignloopsound relies on both.
int SONMOR_filterclipsound(SSOUND* s, int32_t start, int32_t length) {
    if (hasencoded(s)) return 1;
    if (length < 1) return 0;
    if (!window(s, start, length)) {
        SONMORI_seterror("Couldn't allocate memory to clip sample section.");
        return 0;
    }
    if (s->loopend >= 1) {
        const int64_t loopstart = int64_t(s->loopstart) - start;
        const int64_t loopend = int64_t(s->loopend) - start;
        // The loop survives only if it lies wholly inside the window; otherwise both ends become
        // -1. A loop of 100 to 499 clipped from 50 becomes 50 to 449, which a length of 500 keeps
        // and a length of 400 drops.
        const bool kept = loopend < length && loopstart >= 0;
        s->loopstart = kept ? int32_t(loopstart) : -1;
        s->loopend = kept ? int32_t(loopend) : -1;
    }
    return 1;
}

int SONMOR_filterclipsinfo(SINFO* sinfo, int32_t start, int32_t length) {
    return eachsound(sinfo, [start, length](SSOUND* s) { return SONMOR_filterclipsound(s, start, length); });
}

// Puts 28 - r silent samples in front so that the loop starts on a multiple of 28, and pads the
// end to one too. With loopstart 100 and 1000 samples, r is 16, 12 samples are added, the loop
// starts at 112 and the length is 1036. A loop already aligned still moves by a whole 28.
int SONMOR_filteralignloopsound(SSOUND* s) {
    if (s->loopend < 1) return 1;
    const int64_t r = s->loopstart % 28;
    const int64_t length = (int64_t(s->count) + 28 - r + 27) / 28 * 28;
    if (length > INT32_MAX) {
        SONMORI_seterror("Couldn't allocate memory to clip sample section.");
        return 0;
    }
    return SONMOR_filterclipsound(s, int32_t(r - 28), int32_t(length));
}

int SONMOR_filteralignloopsinfo(SINFO* sinfo) { return eachsound(sinfo, SONMOR_filteralignloopsound); }

// Length in samples that a VAG header announces. An unlooped sound is rounded up to 28 and gets 56
// more (100 gives 168); a looped one gets 28 more without rounding, so it should have been aligned
// first.
int32_t SONMOR_reservedblocklength(const SSOUND* s) {
    const int64_t rounded = (int64_t(s->count) + 27) / 28 * 28;
    const int64_t length = s->loopend < 1 ? rounded + 56 : int64_t(s->count) + 28;
    return int32_t(std::min<int64_t>(length, INT32_MAX));
}

// An equal or zero rate is a successful no-op, which SONMOR_filterdownsampletofitsinfo depends on.
int SONMOR_resamplesound(SSOUND* s, uint32_t rate) {
    if (rate == s->rate || rate == 0 || s->rate == 0 || hasencoded(s)) return 1;
    const double factor = double(rate) / s->rate;
    const double scaled = std::trunc(double(s->count) * factor);
    int16_t* fresh[SONMOR_MAXCHANNELS];
    // The size is tested as a double before it is converted. Nothing in the sound has changed up
    // to here.
    if (scaled > INT32_MAX / 2 || !newbuffers(s, int64_t(scaled), fresh)) {
        SONMORI_seterror("Couldn't allocate memory needed for re-sampling.");
        return 0;
    }
    const auto outcount = int32_t(scaled);
    for (int c = 0; c < channelsof(s); ++c)
        if (s->samples[c]) SONMOR_resample(s->samples[c], int32_t(s->count), fresh[c], outcount, factor);
    replacebuffers(s, fresh);
    // Loop points are positions in samples, so they scale by the same factor: halving the rate
    // moves 1000 to 500.
    if (s->loopend >= 1) {
        s->loopstart = int32_t(std::trunc(s->loopstart * factor));
        s->loopend = int32_t(std::trunc(s->loopend * factor));
    }
    s->count = uint32_t(outcount);
    s->rate = rate;
    return 1;
}

int SONMOR_resamplesinfo(SINFO* sinfo, uint32_t rate) {
    return eachsound(sinfo, [rate](SSOUND* s) { return SONMOR_resamplesound(s, rate); });
}

int SONMOR_filterdownsampletofitsinfo(SSOUND* s, int32_t maximum) {
    if (hasencoded(s) || int64_t(s->count) < maximum || s->count == 0) return 1;
    // Truncating to a whole rate keeps the new length from passing the maximum: 10000 samples at
    // 44100 Hz with a maximum of 5000 become 5000 at 22050 Hz.
    const double rate = std::trunc(double(maximum) / s->count * s->rate);
    // A rate of 0 leaves the sound unchanged, and the length check that follows then reports the
    // failure.
    if (!SONMOR_resamplesound(s, rate > 0 ? uint32_t(rate) : 0)) return 0;
    if (int64_t(s->count) > maximum) {
        SONMORI_seterror("SONMOR_filterdownsampletofitsinfo failed to down-sample enough.\n");
        return 0;
    }
    return 1;
}

int SONMOR_filterdownsampletofitall(SINFO* sinfo, int32_t maximum) {
    return eachsound(sinfo, [maximum](SSOUND* s) { return SONMOR_filterdownsampletofitsinfo(s, maximum); });
}

uint16_t SONMOR_crc16(const void* bytes, size_t length) { return uint16_t(CRC_calc16(bytes, length)); }

uint16_t SONMOR_crc16update(uint16_t crc, const void* bytes, size_t length) {
    return uint16_t(CRC_update16(crc, bytes, length));
}
