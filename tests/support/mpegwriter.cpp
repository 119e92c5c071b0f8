#include "tests/support/mpegwriter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "sonmor/mpeg.h"

namespace mpegfix {

namespace {

// Writes the highest bit first and adds zero bytes as needed, so only ones have to be set: put(5,
// 3) on an empty writer leaves 0xA0. Bits of the value above n are dropped.
struct BitWriter {
    Bytes bytes;
    size_t position = 0;
    void put(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i, ++position) {
            if ((position >> 3) >= bytes.size()) bytes.push_back(0);
            if (value >> i & 1) bytes[position >> 3] |= uint8_t(0x80 >> (position & 7));
        }
    }
};

// CRC-16 (polynomial 0x8005, start 0xFFFF) over the given bits of a frame.
uint16_t crc16(const Bytes& frame, size_t firstbit, size_t bits, uint16_t crc) {
    for (size_t i = firstbit; i < firstbit + bits; ++i) {
        const int bit = frame[i >> 3] >> (7 - (i & 7)) & 1;
        const int top = crc >> 15 & 1;
        crc = uint16_t(crc << 1);
        if (top ^ bit) crc ^= 0x8005;
    }
    return crc;
}

// The smallest scale factor (largest index) that still covers `peak`.
int scaleindex(double peak) {
    // Index i stands for the factor 2^(1 - i/3), so a peak of 1.0 gives 3 and a peak of 0.5 gives
    // 6. A peak above 2 stays at 0 and its samples are clipped in layer1().
    int index = 0;
    while (index < 62 && std::pow(2.0, 1.0 - (index + 1) / 3.0) >= peak) ++index;
    return index;
}

}  // namespace

uint32_t header(int version, int layer, bool crc, int bitrateindex, int samplingindex, bool padding, int mode,
                int modeext) {
    return 0xFFFu << 20 | uint32_t(version & 1) << 19 | uint32_t(4 - layer) << 17 | uint32_t(!crc) << 16 |
           uint32_t(bitrateindex) << 12 | uint32_t(samplingindex) << 10 | uint32_t(padding) << 9 |
           uint32_t(mode) << 6 | uint32_t(modeext) << 4;
}

Bytes layer1(const Layer1Stream& s) {
    Bytes out;
    const uint32_t word =
        header(s.version, 1, s.crc, s.bitrateindex, s.samplingindex, false, s.mode, s.modeext);
    SMPEGFRAME f;
    const uint32_t remaining = SONMOR_mpegparseheader(word, &f);
    // A header the parser refuses gives an empty stream.
    if (!remaining) return out;
    const int channels = f.channels;
    // Subbands from the bound on are shared by both channels in joint mode; an extension of 1 puts
    // it at 8.
    const int bound = s.mode == 1 ? 4 + 4 * s.modeext : 32;
    const int levels = (1 << s.bits) - 1;
    for (int frame = 0; frame < s.frames; ++frame) {
        double values[2][12][32] = {};
        int allocation[2][32] = {}, scale[2][32] = {};
        for (int ch = 0; ch < channels; ++ch)
            for (int sb = 0; sb < 32; ++sb) {
                double peak = 0;
                for (int b = 0; b < 12; ++b) {
                    values[ch][b][sb] = s.value(frame, ch, b, sb);
                    peak = std::max(peak, std::fabs(values[ch][b][sb]));
                }
                // The field holds the sample width less one, and 0 means no samples, so `bits` has
                // to be 2 to 15.
                if (peak > 0) allocation[ch][sb] = s.bits - 1, scale[ch][sb] = scaleindex(peak);
            }
        // A shared subband has one allocation and one set of samples, taken from channel 0, but a
        // scale factor for each channel.
        for (int sb = bound; sb < 32 && channels == 2; ++sb)
            allocation[1][sb] = allocation[0][sb] = std::max(allocation[0][sb], allocation[1][sb]);
        BitWriter w;
        w.put(word, 32);
        // Holds the place of the CRC, which can only be computed once the allocation is written.
        if (s.crc) w.put(0, 16);
        for (int sb = 0; sb < 32; ++sb)
            for (int ch = 0; ch < (sb >= bound ? 1 : channels); ++ch) w.put(uint32_t(allocation[ch][sb]), 4);
        const size_t allocationend = w.position;
        for (int sb = 0; sb < 32; ++sb)
            for (int ch = 0; ch < channels; ++ch)
                if (allocation[ch][sb]) w.put(uint32_t(scale[ch][sb]), 6);
        for (int b = 0; b < 12; ++b)
            for (int sb = 0; sb < 32; ++sb)
                for (int ch = 0; ch < (sb >= bound ? 1 : channels); ++ch) {
                    if (!allocation[ch][sb]) continue;
                    const double factor = std::pow(2.0, 1.0 - scale[ch][sb] / 3.0);
                    const double x = std::clamp(values[ch][b][sb] / factor, -1.0, 1.0);
                    // With 2 bits there are 3 levels: 0 becomes code 1, while 1 rounds to 3 and is
                    // clamped to 2. The code of all ones is never written.
                    const long code = std::lround((x * levels + (levels - 1)) / 2);
                    w.put(uint32_t(std::clamp<long>(code, 0, levels - 1)), s.bits);
                }
        // Pads the frame to its length, or cuts off samples that do not fit.
        w.bytes.resize(remaining + 4, 0);
        if (s.crc) {
            // Covers the second half of the header and the allocation, skipping the CRC's own 16
            // bits in between.
            uint16_t crc = crc16(w.bytes, 16, 16, 0xFFFF);
            crc = crc16(w.bytes, 48, allocationend - 48, crc);
            w.bytes[4] = uint8_t(crc >> 8);
            w.bytes[5] = uint8_t(crc);
        }
        out.insert(out.end(), w.bytes.begin(), w.bytes.end());
    }
    return out;
}

Bytes layer3frame(int bitrateindex, int mode, int modeext, uint32_t maindatabegin,
                  const Layer3Granule* granules, const Bytes& main, uint8_t fill) {
    const uint32_t word = header(3, 3, false, bitrateindex, 0, false, mode, modeext);
    SMPEGFRAME f;
    const uint32_t remaining = SONMOR_mpegparseheader(word, &f);
    const int channels = f.channels;
    BitWriter w;
    w.put(word, 32);
    w.put(maindatabegin, 9);
    // These widths make the side information 17 bytes for mono and 32 for stereo, so the main data
    // starts on a whole byte.
    w.put(0, channels == 1 ? 5 + 4 : 3 + 8);  // private bits, scale-factor selection
    for (int gr = 0; gr < 2; ++gr)
        for (int ch = 0; ch < channels; ++ch) {
            const Layer3Granule& g = granules[gr * channels + ch];
            w.put(g.part23, 12);
            w.put(g.bigvalues, 9);
            w.put(g.globalgain, 8);
            w.put(g.scfcompress, 4);
            w.put(0, 1);  // no window switching
            for (uint32_t t : g.tables) w.put(t, 5);
            w.put(g.region0, 4);
            w.put(g.region1, 3);
            w.put(0, 2);  // preflag, scale-factor scale
            w.put(g.count1table, 1);
        }
    Bytes frame = w.bytes;
    for (size_t i = 0; frame.size() < remaining + 4; ++i) frame.push_back(i < main.size() ? main[i] : fill);
    return frame;
}

Bytes layer3mono(int bitrateindex, uint32_t maindatabegin, const Layer3Granule granules[2], const Bytes& main,
                 uint8_t fill) {
    return layer3frame(bitrateindex, 3, 0, maindatabegin, granules, main, fill);
}

Bytes bitstring(const char* bits) {
    BitWriter w;
    // Any character but '1' counts as a zero bit, a space included.
    for (const char* p = bits; *p; ++p) w.put(*p == '1', 1);
    return w.bytes;
}

std::vector<size_t> frameoffsets(const uint8_t* data, size_t size) {
    std::vector<size_t> offsets;
    size_t at = 0;
    while (at + 4 <= size) {
        SMPEGFRAME f;
        const uint32_t remaining = SONMOR_mpegparseheader(word(data + at), &f);
        // A last frame that is cut short is left out.
        if (!remaining || at + 4 + remaining > size) break;
        offsets.push_back(at);
        at += 4 + remaining;
    }
    return offsets;
}

Decoded decode(const uint8_t* data, size_t size, int firstframe) {
    Decoded d;
    const auto reservoir = std::make_unique<SONMOR_STATE>();
    const std::vector<size_t> offsets = frameoffsets(data, size);
    for (size_t n = size_t(firstframe); n < offsets.size(); ++n) {
        const uint8_t* at = data + offsets[n];
        SMPEGFRAME f;
        SONMOR_mpegparseheader(word(at), &f);
        d.rate = f.samplerate;
        d.channelcount = f.channels;
        int16_t* outputs[2];
        for (int ch = 0; ch < f.channels; ++ch) {
            d.channels[ch].resize(d.channels[ch].size() + f.samples);
            // Taken after the resize, which may move the samples.
            outputs[ch] = d.channels[ch].data() + d.channels[ch].size() - f.samples;
        }
        if (f.layer == 1)
            SONMOR_mpegdecodelayer1(&f, at + 4, outputs);
        else if (f.layer == 2)
            SONMOR_mpegdecodelayer2(&f, at + 4, outputs);
        else
            SONMOR_mpegdecodelayer3(&f, reservoir.get(), at + 4, outputs);
        ++d.frames;
    }
    return d;
}

}  // namespace mpegfix
