#pragma once
// MPEG audio fixtures: a small Layer I encoder that quantises given subband values (no
// analysis filter: a constant in one subband decodes to a tone at its centre), header words,
// and the frame loop that runs a whole stream through the decoders.
#include <cstdint>
#include <functional>
#include <vector>

namespace mpegfix {

using Bytes = std::vector<uint8_t>;

// The big-endian header word at `bytes`.
inline uint32_t word(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// The 32-bit header word of the given fields (sync 0xFFF, version 3 = MPEG-1, 2 = MPEG-2).
uint32_t header(int version, int layer, bool crc, int bitrateindex, int samplingindex, bool padding, int mode,
                int modeext);

struct Layer1Stream {
    int version = 3;
    int bitrateindex = 14;
    int samplingindex = 0;
    int mode = 0;  // 0 stereo, 1 joint (shared subbands from the bound), 3 mono
    int modeext = 0;
    bool crc = false;
    int bits = 15;  // bits per sample in every subband that carries a signal
    int frames = 10;
    // Subband value in -1..1 for frame, channel, block (0..11) and subband.
    std::function<double(int frame, int channel, int block, int subband)> value;
};
Bytes layer1(const Layer1Stream& stream);

// One MPEG-1 Layer III mono frame at 44.1 kHz, built field by field: long blocks, no scale
// factor bits unless `scfcompress` asks for them. `main` is the frame's main data, cut or
// padded with `fill` to the frame's length.
struct Layer3Granule {
    uint32_t part23 = 0;
    uint32_t bigvalues = 0;
    uint32_t globalgain = 0;
    uint32_t scfcompress = 0;
    uint32_t tables[3] = {};
    uint32_t region0 = 0;
    uint32_t region1 = 0;
    uint32_t count1table = 0;
};
Bytes layer3mono(int bitrateindex, uint32_t maindatabegin, const Layer3Granule granules[2], const Bytes& main,
                 uint8_t fill = 0);
// The same in any mode; granules in order granule 0 channel 0, granule 0 channel 1, ...
Bytes layer3frame(int bitrateindex, int mode, int modeext, uint32_t maindatabegin,
                  const Layer3Granule* granules, const Bytes& main, uint8_t fill = 0);
// A bit string ("0110...") as bytes, the last one padded with zeros.
Bytes bitstring(const char* bits);

// Every frame from the first byte until a refused header or the end; channels stay apart.
// `reservoir` defaults to a fresh one; the synthesis state is the process's.
struct Decoded {
    std::vector<int16_t> channels[2];
    int frames = 0;
    int rate = 0;
    int channelcount = 0;
};
Decoded decode(const uint8_t* data, size_t size, int firstframe = 0);

// Offsets of the frames of a stream, by walking the headers.
std::vector<size_t> frameoffsets(const uint8_t* data, size_t size);

}  // namespace mpegfix
