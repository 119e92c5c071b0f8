#pragma once
// MPEG audio fixtures: a small Layer I encoder that quantises given subband values (no
// analysis filter: a constant in one subband decodes to a tone at its centre), header words,
// and the frame loop that runs a whole stream through the decoders.
#include <cstdint>
#include <functional>
#include <vector>

namespace mpegfix {

using Bytes = std::vector<uint8_t>;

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
