#include "sonmor/mpeg.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "sonmor/mpegtables.h"
#include "tests/support/mpegwriter.h"

namespace {

using mpegfix::Bytes;

Bytes readstream(const std::string& name) {
    std::ifstream in(std::string(MPEG_STREAMS) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// libmpg123's float decode, gapless handling off, rounded as the decoder rounds.
struct Reference {
    std::vector<int16_t> channels[2];
    int channelcount = 0;
};

Reference reference(const uint8_t* data, size_t size) {
    Reference r;
    mpg123_init();
    int error = 0;
    mpg123_handle* h = mpg123_new(nullptr, &error);
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0);
    mpg123_open_feed(h);
    mpg123_feed(h, data, size);
    off_t frame;
    unsigned char* audio;
    size_t bytes;
    for (;;) {
        const int result = mpg123_decode_frame(h, &frame, &audio, &bytes);
        if (result == MPG123_NEW_FORMAT) continue;
        if (result != MPG123_OK) break;
        long rate;
        int channels, encoding;
        mpg123_getformat(h, &rate, &channels, &encoding);
        r.channelcount = channels;
        const float* v = reinterpret_cast<const float*>(audio);
        for (size_t i = 0; i < bytes / sizeof(float); ++i) {
            const double scaled = double(v[i]) * 32768.0;
            const long s = scaled >= 32767.5 ? 32767 : scaled < -32768.0 ? -32768 : std::lround(scaled);
            r.channels[i % size_t(channels)].push_back(int16_t(s));
        }
    }
    mpg123_delete(h);
    return r;
}

// The largest difference between two decodes over `count` samples from `from`.
int worst(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t from = 0) {
    int w = 0;
    for (size_t i = from; i < std::min(a.size(), b.size()); ++i) w = std::max(w, std::abs(a[i] - b[i]));
    return w;
}

}  // namespace

namespace {

struct StreamCase {
    const char* name;
    int layer;
    int version;
    int channels;
};

class EncodedStream : public testing::TestWithParam<StreamCase> {};

// Every sample of every channel within 1 of the reference, over the whole stream.
TEST_P(EncodedStream, EveryFrameMatchesTheReferenceDecoder) {
    const StreamCase& c = GetParam();
    const Bytes stream = readstream(c.name);
    ASSERT_GT(stream.size(), 1000u) << c.name;
    SMPEGFRAME first;
    ASSERT_NE(SONMOR_mpegparseheader(uint32_t(stream[0]) << 24 | uint32_t(stream[1]) << 16 |
                                         uint32_t(stream[2]) << 8 | stream[3],
                                     &first),
              0u);
    EXPECT_EQ(first.layer, c.layer);
    EXPECT_EQ(first.version, c.version);
    EXPECT_EQ(first.channels, c.channels);

    SONMOR_mpegreset();
    const mpegfix::Decoded ours = mpegfix::decode(stream.data(), stream.size());
    const Reference theirs = reference(stream.data(), stream.size());
    ASSERT_EQ(theirs.channelcount, c.channels);
    EXPECT_EQ(size_t(ours.frames), mpegfix::frameoffsets(stream.data(), stream.size()).size());
    for (int ch = 0; ch < c.channels; ++ch) {
        ASSERT_EQ(ours.channels[ch].size(), theirs.channels[ch].size()) << c.name;
        EXPECT_LE(worst(ours.channels[ch], theirs.channels[ch]), 1) << c.name << " channel " << ch;
        int16_t peak = 0;
        for (int16_t s : ours.channels[ch]) peak = std::max<int16_t>(peak, int16_t(std::abs(s)));
        EXPECT_GT(peak, 4000) << c.name << " decodes to sound";
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, EncodedStream,
                         testing::Values(StreamCase{"l3_128js.mp3", 3, 3, 2}, StreamCase{"l3_32mono.mp3", 3, 3, 1},
                                         StreamCase{"l3_vbr.mp3", 3, 3, 2}, StreamCase{"l3_22k.mp3", 3, 2, 2},
                                         StreamCase{"l3_crc.mp3", 3, 3, 2}, StreamCase{"l2_192s.mp2", 2, 3, 2},
                                         StreamCase{"l2_64mono.mp2", 2, 3, 1}, StreamCase{"l2_js.mp2", 2, 3, 2},
                                         StreamCase{"l2_24k.mp2", 2, 2, 2}, StreamCase{"l2_crc.mp2", 2, 3, 2}),
                         [](const testing::TestParamInfo<StreamCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == '.') ch = '_';
                             return n;
                         });

}  // namespace


namespace {

struct HeaderCase {
    uint32_t word;
    uint32_t remaining;
    int samples;
    int channels;
};

TEST(MpegHeader, LengthsSamplesAndChannels) {
    const HeaderCase cases[] = {
        {0xFFFB9064, 413, 1152, 2},                                   // Layer III 128 kbit/s 44.1 kHz joint
        {0xFFFB9264, 414, 1152, 2},                                   // the same, padded
        {mpegfix::header(3, 1, false, 1, 2, false, 3, 0), 44, 384, 1},  // Layer I 32 kbit/s 32 kHz: 48 bytes
        {mpegfix::header(3, 1, false, 1, 2, true, 0, 0), 48, 384, 2},   // padding is one 4-byte slot
        {mpegfix::header(3, 2, true, 10, 1, false, 0, 0), 572, 1152, 2},  // Layer II 192 kbit/s 48 kHz
        {mpegfix::header(2, 3, false, 8, 0, false, 1, 2), 204, 576, 2},   // MPEG-2 Layer III 64 kbit/s 22.05 kHz
        {mpegfix::header(2, 2, false, 12, 1, true, 3, 0), 765, 1152, 1},  // MPEG-2 Layer II: not halved
    };
    for (const HeaderCase& c : cases) {
        SMPEGFRAME f;
        EXPECT_EQ(SONMOR_mpegparseheader(c.word, &f), c.remaining) << std::hex << c.word;
        EXPECT_EQ(f.remaining, c.remaining);
        EXPECT_EQ(f.samples, c.samples) << std::hex << c.word;
        EXPECT_EQ(f.channels, c.channels) << std::hex << c.word;
    }
    SMPEGFRAME f;
    ASSERT_EQ(SONMOR_mpegparseheader(0xFFFB9064, &f), 413u);
    EXPECT_EQ(f.bitrate, 128u);
    EXPECT_EQ(f.samplerate, 44100);
    EXPECT_EQ(f.version, 3);
    EXPECT_EQ(f.layer, 3);
    EXPECT_EQ(f.mode, SONMOR_MPEGJOINT);
    EXPECT_EQ(f.modeext, 2);
    EXPECT_EQ(f.bound, 8);
    EXPECT_EQ(f.crc, 0);
}

TEST(MpegHeader, RefusedWords) {
    const uint32_t good = 0xFFFB9064;
    const uint32_t refused[] = {
        0xFFEB9064,                   // MPEG-2.5 sync
        0xFFFB0064,                   // free format
        good | 0xF000,                // bit-rate index 15
        good & ~0x00060000u,          // layer field 0
        (good & ~0x00180000u) | 0x00080000u,  // version field 01
        good | 0x0C00,                // sampling index 3
        0x7FFB9064,                   // no sync
    };
    for (uint32_t word : refused) {
        SMPEGFRAME f;
        EXPECT_EQ(SONMOR_mpegparseheader(word, &f), 0u) << std::hex << word;
    }
}

// The allocation table follows the bit rate per channel and the sampling frequency.
TEST(MpegHeader, Layer2TableChoice) {
    struct Case {
        int version, bitrateindex, samplingindex, mode, table, sblimit;
    } cases[] = {
        {3, 10, 0, 0, 1, 30},  // 192 kbit/s stereo, 44.1 kHz: 96 per channel
        {3, 5, 0, 3, 0, 27},   // 64 kbit/s mono
        {3, 4, 1, 0, 2, 8},    // 64 kbit/s stereo at 48 kHz: 32 per channel
        {3, 4, 2, 0, 3, 12},   // the same at 32 kHz
        {3, 14, 1, 0, 0, 27},  // 384 kbit/s at 48 kHz
        {2, 8, 1, 0, 4, 30},   // low sampling frequency
    };
    for (const Case& c : cases) {
        SMPEGFRAME f;
        ASSERT_NE(SONMOR_mpegparseheader(mpegfix::header(c.version, 2, false, c.bitrateindex, c.samplingindex, false,
                                                         c.mode, 0),
                                         &f),
                  0u);
        EXPECT_EQ(f.table, c.table) << c.bitrateindex << " " << c.samplingindex;
        EXPECT_EQ(f.sblimit, c.sblimit);
    }
}

// Every code table is complete and prefix-free: each bit string resolves to exactly one pair.
TEST(MpegTables, HuffmanCodesArePrefixFreeAndComplete) {
    for (int t = 1; t < 32; ++t) {
        const SONMOR_MPEGHUFFCODES& h = SONMOR_mpeghuffcodes[t];
        if (t == 4 || t == 14) {
            EXPECT_EQ(h.size, 0) << t;
            continue;
        }
        double kraft = 0;
        const int n = h.size * h.size;
        for (int i = 0; i < n; ++i) {
            ASSERT_LT(uint32_t(h.codes[i]), 1u << h.lengths[i]) << "table " << t << " entry " << i;
            kraft += std::ldexp(1.0, -h.lengths[i]);
            for (int j = 0; j < n; ++j) {
                if (i == j || h.lengths[j] < h.lengths[i]) continue;
                EXPECT_NE(h.codes[j] >> (h.lengths[j] - h.lengths[i]), h.codes[i])
                    << "table " << t << ": code of entry " << i << " starts entry " << j;
            }
        }
        EXPECT_DOUBLE_EQ(kraft, 1.0) << "table " << t;
    }
    double kraft = 0;
    for (int i = 0; i < 16; ++i) kraft += std::ldexp(1.0, -SONMOR_mpegquadlength[i]);
    EXPECT_DOUBLE_EQ(kraft, 1.0);
}

TEST(MpegTables, FormulaTablesRecomputed) {
    // Layer II classes: the bits a sample (or a group of three) needs.
    for (const SONMOR_MPEGCLASS& c : SONMOR_mpegclasses) {
        const double span = c.grouped ? double(c.levels) * c.levels * c.levels : double(c.levels);
        EXPECT_EQ(c.bits, int(std::ceil(std::log2(span)))) << c.levels;
    }
    // Scale-factor bands cover the granule: 576 lines long, 192 per short window.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(SONMOR_mpeglongbands[i][22], 576);
        EXPECT_EQ(SONMOR_mpegshortbands[i][13], 192);
        for (int b = 0; b < 22; ++b) EXPECT_LT(SONMOR_mpeglongbands[i][b], SONMOR_mpeglongbands[i][b + 1]);
    }
    // MPEG-1 bit rates of Layer I step by 32 kbit/s.
    for (int i = 1; i < 15; ++i) EXPECT_EQ(SONMOR_mpegbitrates[0][0][i], 32 * i);
    // The allocation tables' limits match what the header reports.
    const int limits[5] = {27, 30, 8, 12, 30};
    for (int t = 0; t < 5; ++t) EXPECT_EQ(SONMOR_mpegalloc[t].sblimit, limits[t]);
}

// Layer I streams of the frame writer: tones in a few subbands, each channel its own.
double tone(int frame, int channel, int block, int subband) {
    const int n = frame * 12 + block;
    if (subband == 1 + channel) return 0.6 * std::cos(0.3 * n);
    if (subband == 5) return 0.25 * std::sin(0.11 * n + channel);
    if (subband == 20 && channel == 0) return 0.05;
    return 0.0;
}

struct Layer1Case {
    const char* name;
    int version, mode, modeext, bitrateindex;
    bool crc;
};

class Layer1Stream : public testing::TestWithParam<Layer1Case> {};

TEST_P(Layer1Stream, MatchesTheReferenceDecoder) {
    const Layer1Case& c = GetParam();
    mpegfix::Layer1Stream s;
    s.version = c.version;
    s.mode = c.mode;
    s.modeext = c.modeext;
    s.bitrateindex = c.bitrateindex;
    s.crc = c.crc;
    s.bits = c.version == 3 ? 12 : 8;
    s.frames = 20;
    s.value = tone;
    const Bytes stream = mpegfix::layer1(s);
    ASSERT_FALSE(stream.empty());
    SONMOR_mpegreset();
    const mpegfix::Decoded ours = mpegfix::decode(stream.data(), stream.size());
    const Reference theirs = reference(stream.data(), stream.size());
    ASSERT_EQ(ours.frames, 20);
    ASSERT_EQ(theirs.channelcount, ours.channelcount);
    for (int ch = 0; ch < ours.channelcount; ++ch) {
        ASSERT_EQ(ours.channels[ch].size(), 20u * 384u);
        ASSERT_EQ(theirs.channels[ch].size(), ours.channels[ch].size());
        EXPECT_LE(worst(ours.channels[ch], theirs.channels[ch]), 1) << c.name << " channel " << ch;
        int16_t peak = 0;
        for (int16_t v : ours.channels[ch]) peak = std::max<int16_t>(peak, int16_t(std::abs(v)));
        EXPECT_GT(peak, 3000) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Writer, Layer1Stream,
                         testing::Values(Layer1Case{"stereo", 3, 0, 0, 14, false},
                                         Layer1Case{"mono", 3, 3, 0, 10, false},
                                         Layer1Case{"joint_bound4", 3, 1, 0, 14, false},
                                         Layer1Case{"joint_bound12", 3, 1, 2, 14, false},
                                         Layer1Case{"crc", 3, 0, 0, 14, true},
                                         Layer1Case{"lowfrequency", 2, 0, 0, 14, false}),
                         [](const testing::TestParamInfo<Layer1Case>& info) { return std::string(info.param.name); });

}  // namespace
