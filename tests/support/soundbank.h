#pragma once
// Writers of sound bank images and sound stream files, for tests, fuzz seeds,
// benchmarks and the sample data.
#include <cstdint>
#include <vector>

namespace soundfix {

using Bytes = std::vector<uint8_t>;

// One tag of a list: a number and a value of `length` bytes, big-endian.
struct Tag {
    uint8_t tag;
    int32_t value;
    uint8_t length = 4;
};

struct Section {
    int32_t explicitformat = 0;  // 1: one data block per channel, code in tag 0xA0
    int32_t code = 10;           // with explicit format
    int32_t bits = 16;
    int32_t compression = 0;
    int32_t channels = 1;
    int32_t rate = 22050;
    int32_t count = 0;
    int32_t loopstart = -1;
    int32_t loopend = -1;
    int32_t hwstate = -1;        // -1: no tag
    std::vector<Bytes> data;     // one entry (interleaved) or one per channel (explicit)
    std::vector<Bytes> stretch;  // time-stretch tables per channel (may be empty)
    std::vector<int32_t> directions;
    std::vector<Tag> extra;  // further section tags
};

struct Layer {
    std::vector<Tag> tags;  // layer tags 0..37 with plain values
    Bytes envelope;         // tag 25 table, when not empty
    Bytes volumecurve;      // tag 18
    Section section;
    bool nosection = false;
};

struct Patch {
    std::vector<Layer> layers;
    bool longlead = false;  // patch byte 3 bit 1: tag list 8 bytes in
    bool empty = false;     // offset 0
};

// A bank image: header (layout 4: offsets at 20, else at 12), patches, tables,
// sample data. Data offsets are counted from the image start.
Bytes writebank(const std::vector<Patch>& patches, uint8_t layout = 4);

// A sound stream: "SCHl" with the format, "SCCl", one "SCDl" per block (its
// frame count and data as given), "SCEl".
struct Block {
    int32_t frames;
    Bytes data;
};
Bytes writestream(const Section& format, const std::vector<Block>& blocks);

// Tag list bytes of a section (after 0xFD), offsets as given in the section's
// offset tags (used for stream headers: no data offsets).
void puttag(Bytes& out, uint8_t tag, int32_t value, uint8_t length = 4);
void putle32(Bytes& out, uint32_t v);
void putle16(Bytes& out, uint16_t v);

// Encoders for fixture sample data.
Bytes pcm16(const std::vector<int16_t>& samples);
Bytes interleave16(const std::vector<int16_t>& left, const std::vector<int16_t>& right);
// 4-bit blocks with filter 0 and the finest shift that holds each group.
Bytes blocks4(const std::vector<int16_t>& samples);
// Two mono block planes as interleaved 30-byte groups.
Bytes interleaveblocks(const Bytes& left, const Bytes& right);
// A Vocalith stream of the samples (half-rate, the library's settings), the
// last frame padded with silence.
Bytes vocalith(const std::vector<int16_t>& samples);
// A time-stretch table: period, one correction per period.
Bytes stretchtable(uint16_t period, const std::vector<int8_t>& corrections);

// A crowd description: the fixed part, then the curves one after the other.
// A layer whose curves are empty gets curve offsets 0.
struct AmbiencePreset {
    int8_t sample = -1;  // one-shot, -1 none
    int16_t swell = 0;
    int16_t ceiling = 0;
    int32_t rise = 0;    // 16.16 per tick
    uint32_t decay = 0;  // x 33 / 65,536 ticks
};
struct Ambience {
    uint8_t defaultpreset = 0;
    uint8_t weight = 0;  // percent
    int16_t low = 0, lowspread = 0;
    int32_t fall = 1, fallspread = 0;
    int16_t high = 0, highspread = 0;
    int32_t rise = 1, risespread = 0;
    int8_t samples[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<AmbiencePreset> presets;  // at most 16, all marked present
    std::vector<Bytes> volumecurves;      // per layer, 512 bytes or empty
    std::vector<Bytes> bendcurves;
};
Bytes writeambience(const Ambience& a);

// A bare mixer in `area` (no device, no library start): the library stopped,
// the configuration's quality and SIMD permission set, the mixer opened.
// Answers the mixer's result.
int32_t startmixer(void* area, int32_t size, int32_t rate, int32_t voices, int32_t channels, bool interleave,
                   int quality, int sse, void (*voiceend)(int32_t slot));

}  // namespace soundfix
