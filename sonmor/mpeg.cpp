// The frame header, the polyphase synthesis shared by the layers, and Layers I and II.
#include "sonmor/mpeg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "sonmor/mpegtables.h"

namespace {

// Layer II allocation table by the standard's rule on bit rate per channel.
int layer2table(const SMPEGFRAME& f) {
    // The ladder works in kbit/s per channel. 192 kbit/s stereo is 96 a channel, which gives table
    // 1 at 44100 Hz and table 0 at 48000 Hz.
    if (f.version != 3) return 4;
    const uint32_t perchannel = f.bitrate / f.channels;
    if (perchannel <= 48) return f.samplerate == 32000 ? 3 : 2;
    if (f.samplerate == 48000 || perchannel <= 80) return 0;
    return 1;
}

// The synthesis state is one set for the whole process, carried from frame to frame.
struct Synthesis {
    // Each channel has a ring of 16 slots of 64 values; offset marks where its newest slot starts.
    double history[2][1024];
    int offset[2];
};
Synthesis synthesis;

struct SynthesisTables {
    double matrix[32][64];  // by subband, so one subband's column adds in one pass
    double window[512];
    SynthesisTables() {
        constexpr double pi = 3.14159265358979323846;
        for (int i = 0; i < 64; ++i)
            for (int k = 0; k < 32; ++k)
                matrix[k][i] = std::round(std::cos((16 + i) * (2 * k + 1) * pi / 64) * 1e9) / 1e9;
        // Only entries 0 to 256 are stored. The rest mirror them, and each odd run of 64 is
        // negated: i = 320 takes base 192 with its sign flipped.
        for (int i = 0; i < 512; ++i) {
            const int base = SONMOR_mpegwindowbase[i <= 256 ? i : 512 - i];
            window[i] = ((i >> 6) & 1 ? -base : base) / 65536.0;
        }
    }
};

const SynthesisTables& synthesistables() {
    // Built on the first call and then reused, so the cosines are computed once.
    static const SynthesisTables t;
    return t;
}

// The frame body; bits past it read as 0.
struct Bits {
    SONMOR_BITREADER reader;
    Bits(const uint8_t* body, size_t size) { bitreaderinit(&reader, body, size); }
    uint32_t get(int n) { return n ? bitreaderget(&reader, n) : 0; }
};

// The Layer I and II fraction of a code of a quantiser with `levels` levels.
float dequantise(uint32_t code, uint32_t levels) {
    // Codes spread evenly around zero: with 3 levels, codes 0, 1 and 2 give -2/3, 0 and 2/3.
    return float((2.0 * double(code) - double(levels - 1)) / double(levels));
}

const float* scalefactors() {
    static const auto table = [] {
        std::array<float, 64> t{};
        // Three steps halve the factor: index 0 is 2.0, index 3 is 1.0 and index 6 is 0.5.
        for (uint32_t i = 0; i < 64; ++i) t[i] = float(std::pow(2.0, 1.0 - double(i) / 3.0));
        return t;
    }();
    return table.data();
}

// Joint-stereo subbands at or above the bound carry one allocation and one sample for both.
int stereobound(const SMPEGFRAME& f, int limit) {
    // Returning the limit means that no subband is shared. A bound of 16 with a limit of 8 also
    // gives 8, so callers never see a bound past their last subband.
    if (f.channels == 1 || f.mode != SONMOR_MPEGJOINT) return limit;
    return f.bound < limit ? f.bound : limit;
}

// Moves the caller's own pointers on by 32 samples per channel, so successive blocks land one
// after another and the pointers end just past the decoded frame.
void synthesiseblock(const float subbands[2][32], int channels, int16_t* outputs[]) {
    for (int ch = 0; ch < channels; ++ch) {
        SONMOR_mpegsynthesis(subbands[ch], ch, outputs[ch]);
        outputs[ch] += 32;
    }
}

// Three consecutive samples of one subband; grouped codes hold all three in one number.
void layer2triple(Bits& bits, const SONMOR_MPEGCLASS& c, float fraction[3]) {
    if (c.grouped) {
        // The code is a number in base `levels`, first sample in the lowest digit. With 3 levels,
        // 14 splits into 2, 1, 1.
        uint32_t code = bits.get(c.bits);
        for (int i = 0; i < 3; ++i) {
            fraction[i] = dequantise(code % c.levels, c.levels);
            code /= c.levels;
        }
    } else {
        for (int i = 0; i < 3; ++i) fraction[i] = dequantise(bits.get(c.bits), c.levels);
    }
}

// Scale-factor selection: which of the three parts' factors are sent.
void layer2scales(Bits& bits, uint32_t selection, uint8_t scale[3]) {
    // The selection is two bits, so the default case is 3, where the last two parts share a
    // factor. The cases read 18, 12, 6 and 12 bits, and a wrong count would shift everything after
    // them.
    switch (selection) {
    case 0:
        for (int i = 0; i < 3; ++i) scale[i] = uint8_t(bits.get(6));
        break;
    case 1:
        scale[0] = scale[1] = uint8_t(bits.get(6));
        scale[2] = uint8_t(bits.get(6));
        break;
    case 2: scale[0] = scale[1] = scale[2] = uint8_t(bits.get(6)); break;
    default:
        scale[0] = uint8_t(bits.get(6));
        scale[1] = scale[2] = uint8_t(bits.get(6));
        break;
    }
}

}  // namespace

// Returns the bytes that follow the 4-byte header, or 0 for a refused header, in which case *frame
// is left untouched.
uint32_t SONMOR_mpegparseheader(uint32_t header, SMPEGFRAME* frame) {
    if ((header >> 20) != 0xFFF) return 0;
    // Bit 20 belongs to both the sync pattern and the version, so past the sync test the version
    // is 2 or 3.
    const uint32_t version = header >> 19 & 3, layerfield = header >> 17 & 3;
    const uint32_t bitrateindex = header >> 12 & 15, samplingindex = header >> 10 & 3;
    // These tests also protect the lookups below: sampling index 3 would read past the rates, and
    // layer field 0 would become layer 4.
    if (layerfield == 0 || bitrateindex == 15 || version == 1 || samplingindex == 3 || bitrateindex == 0)
        return 0;
    SMPEGFRAME f{};
    f.version = uint8_t(version);
    f.layer = uint8_t(4 - layerfield);
    f.crc = uint8_t(!(header >> 16 & 1));
    f.bitrateindex = uint8_t(bitrateindex);
    f.samplingindex = uint8_t(samplingindex);
    f.padding = uint8_t(header >> 9 & 1);
    f.mode = uint8_t(header >> 6 & 3);
    f.modeext = uint8_t(header >> 4 & 3);
    f.channels = f.mode == SONMOR_MPEGMONO ? 1 : 2;
    f.bitrate = SONMOR_mpegbitrates[version == 3 ? 0 : 1][f.layer - 1][bitrateindex];
    static const uint32_t rates[3] = {44100, 48000, 32000};
    f.samplerate = uint16_t(version == 3 ? rates[samplingindex] : rates[samplingindex] / 2);
    uint32_t length;
    if (f.layer == 1) {
        f.samples = 384;
        length = 4 * (12000 * f.bitrate / f.samplerate + f.padding);
    } else {
        f.samples = f.layer == 3 && version != 3 ? 576 : 1152;
        length = 144000 * f.bitrate / f.samplerate;
        // These frames hold half the samples, hence half the bytes: 64 kbit/s at 22050 Hz gives
        // 417, then 208 before padding.
        if (f.layer == 3 && version != 3) length /= 2;
        length += f.padding;
    }
    f.remaining = uint16_t(length - 4);
    // Needs the version, bit rate, channels and sample rate set above; the subband limit and then
    // the bound build on its result.
    f.table = uint8_t(layer2table(f));
    f.sblimit = f.layer == 2 ? SONMOR_mpegalloc[f.table].sblimit : 32;
    static const uint8_t bounds[2][4] = {{4, 8, 12, 16}, {0, 4, 8, 16}};
    f.bound = f.mode == SONMOR_MPEGJOINT ? bounds[f.layer == 3][f.modeext] : f.sblimit;
    *frame = f;
    return f.remaining;
}

int16_t mpegroundsample(double value, int* clipped) {
    const double scaled = value * 32768.0;
    // From 32767.5 up, rounding would give 32768, which does not fit in 16 bits.
    if (scaled >= 32767.5) return ++*clipped, int16_t(32767);
    if (scaled < -32768.0) return ++*clipped, int16_t(-32768);
    return int16_t(std::lround(scaled));
}

// Turns one value per subband into 32 output samples and returns how many clipped. The result
// depends on earlier calls for the same channel, so blocks must arrive in time order, once each.
int SONMOR_mpegsynthesis(const float subbands[32], int channel, int16_t output[32]) {
    const SynthesisTables& t = synthesistables();
    double* v = synthesis.history[channel & 1];
    int& offset = synthesis.offset[channel & 1];
    // Steps back one slot, wrapping from 0 to 960, so the oldest slot becomes the newest and older
    // ones lie at rising positions.
    offset = (offset - 64) & 1023;
    double* slot = v + offset;
    // The loop below adds into the slot, so the values of 16 blocks ago must go first.
    std::fill(slot, slot + 64, 0.0);
    for (int k = 0; k < 32; ++k) {
        const double value = subbands[k];
        if (value == 0.0) continue;
        for (int i = 0; i < 64; ++i) slot[i] += t.matrix[k][i] * value;
    }
    int clipped = 0;
    for (int j = 0; j < 32; ++j) {
        double sum = 0;
        for (int i = 0; i < 8; ++i) {
            // Each pass takes the first half of an even slot and the second half of the next odd
            // one. For j = 0 and i = 1 these are offset + 128 and offset + 224.
            sum += t.window[j + 64 * i] * v[(offset + 128 * i + j) & 1023];
            sum += t.window[j + 64 * i + 32] * v[(offset + 128 * i + 96 + j) & 1023];
        }
        output[j] = mpegroundsample(sum, &clipped);
    }
    return clipped;
}

// Without this, a new stream would begin with the tail of the previous one mixed into its first
// blocks.
void SONMOR_mpegreset() {
    std::memset(&synthesis, 0, sizeof synthesis);
    mpegresetlayer3();
}

// Expects the body after the 4-byte header and room for 384 samples per channel.
int SONMOR_mpegdecodelayer1(const SMPEGFRAME* frame, const uint8_t* body, int16_t* outputs[]) {
    const SMPEGFRAME& f = *frame;
    Bits bits(body, f.remaining);
    // The 16-bit checksum precedes the allocations, so it has to be read to reach them.
    if (f.crc) bits.get(16);
    const int channels = f.channels, bound = stereobound(f, 32);
    uint8_t allocation[2][32] = {};
    uint8_t scale[2][32] = {};
    for (int sb = 0; sb < 32; ++sb)
        for (int ch = 0; ch < channels; ++ch) {
            if (sb >= bound && ch == 1)
                allocation[1][sb] = allocation[0][sb];
            else
                allocation[ch][sb] = uint8_t(bits.get(4));
        }
    // Shared subbands still carry a scale factor for each channel, which is why the allocation was
    // copied to channel 1.
    for (int sb = 0; sb < 32; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (allocation[ch][sb]) scale[ch][sb] = uint8_t(bits.get(6));
    const float* factors = scalefactors();
    for (int block = 0; block < 12; ++block) {
        float subbands[2][32] = {};
        for (int sb = 0; sb < 32; ++sb) {
            const bool shared = sb >= bound;
            for (int ch = 0; ch < (shared ? 1 : channels); ++ch) {
                const int a = allocation[ch][sb];
                if (a == 0 || a == 15) continue;  // 15 is forbidden: the subband stays silent
                // An allocation of a means a + 1 bits: 1 gives 2-bit codes with 3 levels.
                const float fraction = dequantise(bits.get(a + 1), (1u << (a + 1)) - 1);
                // A shared sample goes to both channels, each scaled by its own factor.
                for (int out = ch; out < (shared ? channels : ch + 1); ++out)
                    subbands[out][sb] = fraction * factors[scale[out][sb]];
            }
        }
        synthesiseblock(subbands, channels, outputs);
    }
    return 1;
}

int SONMOR_mpegdecodelayer2(const SMPEGFRAME* frame, const uint8_t* body, int16_t* outputs[]) {
    const SMPEGFRAME& f = *frame;
    const SONMOR_MPEGALLOC& table = SONMOR_mpegalloc[f.table < 5 ? f.table : 0];
    Bits bits(body, f.remaining);
    if (f.crc) bits.get(16);
    const int channels = f.channels, limit = table.sblimit, bound = stereobound(f, limit);
    int8_t classes[2][32];
    // -1 marks a subband without samples, since 0 is a usable class index.
    std::memset(classes, -1, sizeof classes);
    for (int sb = 0; sb < limit; ++sb)
        for (int ch = 0; ch < channels; ++ch) {
            if (sb >= bound && ch == 1) {
                classes[1][sb] = classes[0][sb];
                continue;
            }
            const uint32_t a = bits.get(table.nbal[sb]);
            // Allocation 0 means nothing is sent, so the class list starts at allocation 1.
            if (a) classes[ch][sb] = table.classes[sb][a - 1];
        }
    uint8_t selection[2][32] = {};
    // All selections come before the first scale factor in the stream, so the two loops cannot be
    // merged.
    for (int sb = 0; sb < limit; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (classes[ch][sb] >= 0) selection[ch][sb] = uint8_t(bits.get(2));
    uint8_t scale[2][32][3] = {};
    for (int sb = 0; sb < limit; ++sb)
        for (int ch = 0; ch < channels; ++ch)
            if (classes[ch][sb] >= 0) layer2scales(bits, selection[ch][sb], scale[ch][sb]);
    const float* factors = scalefactors();
    for (int granule = 0; granule < 12; ++granule) {
        // Granules 0 to 3 use the first scale factor, 4 to 7 the second and 8 to 11 the third.
        const int part = granule / 4;
        float subbands[3][2][32] = {};
        for (int sb = 0; sb < limit; ++sb) {
            const bool shared = sb >= bound;
            for (int ch = 0; ch < (shared ? 1 : channels); ++ch) {
                if (classes[ch][sb] < 0) continue;
                float fraction[3];
                layer2triple(bits, SONMOR_mpegclasses[classes[ch][sb]], fraction);
                for (int out = ch; out < (shared ? channels : ch + 1); ++out)
                    for (int i = 0; i < 3; ++i)
                        subbands[i][out][sb] = fraction[i] * factors[scale[out][sb][part]];
            }
        }
        // The stream gives three samples in a row per subband, but synthesis needs all subbands of
        // one moment, so it waits until the granule is read. 12 granules of 3 blocks make 1152
        // samples.
        for (int i = 0; i < 3; ++i) synthesiseblock(subbands[i], channels, outputs);
    }
    return 1;
}
