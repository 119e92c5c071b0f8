#include "sonmor/mpeg.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <cstring>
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
    ASSERT_NE(SONMOR_mpegparseheader(mpegfix::word(stream.data()), &first), 0u);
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

INSTANTIATE_TEST_SUITE_P(
    Streams, EncodedStream,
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
        {0xFFFB9064, 413, 1152, 2},                                     // Layer III 128 kbit/s 44.1 kHz joint
        {0xFFFB9264, 414, 1152, 2},                                     // the same, padded
        {mpegfix::header(3, 1, false, 1, 2, false, 3, 0), 44, 384, 1},  // Layer I 32 kbit/s 32 kHz: 48 bytes
        {mpegfix::header(3, 1, false, 1, 2, true, 0, 0), 48, 384, 2},   // padding is one 4-byte slot
        {mpegfix::header(3, 2, true, 10, 1, false, 0, 0), 572, 1152, 2},  // Layer II 192 kbit/s 48 kHz
        {mpegfix::header(2, 3, false, 8, 0, false, 1, 2), 204, 576,
         2},  // MPEG-2 Layer III 64 kbit/s 22.05 kHz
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
        0xFFEB9064,                           // MPEG-2.5 sync
        0xFFFB0064,                           // free format
        good | 0xF000,                        // bit-rate index 15
        good & ~0x00060000u,                  // layer field 0
        (good & ~0x00180000u) | 0x00080000u,  // version field 01
        good | 0x0C00,                        // sampling index 3
        0x7FFB9064,                           // no sync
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
        ASSERT_NE(
            SONMOR_mpegparseheader(
                mpegfix::header(c.version, 2, false, c.bitrateindex, c.samplingindex, false, c.mode, 0), &f),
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

INSTANTIATE_TEST_SUITE_P(
    Writer, Layer1Stream,
    testing::Values(Layer1Case{"stereo", 3, 0, 0, 14, false}, Layer1Case{"mono", 3, 3, 0, 10, false},
                    Layer1Case{"joint_bound4", 3, 1, 0, 14, false},
                    Layer1Case{"joint_bound12", 3, 1, 2, 14, false}, Layer1Case{"crc", 3, 0, 0, 14, true},
                    Layer1Case{"lowfrequency", 2, 0, 0, 14, false}),
    [](const testing::TestParamInfo<Layer1Case>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using mpegfix::Layer3Granule;

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

bool silent(const std::vector<int16_t>& s, size_t from, size_t to) {
    for (size_t i = from; i < std::min(to, s.size()); ++i)
        if (s[i]) return false;
    return true;
}

// A granule of one pair (1, 0) from table 1: code 01, sign 0.
Layer3Granule onepair() {
    Layer3Granule g;
    g.part23 = 3;
    g.bigvalues = 1;
    g.globalgain = 200;
    g.tables[0] = 1;
    return g;
}

const Layer3Granule none[2] = {};

// 32 kbit/s mono frames: 83 bytes of main data each.
Bytes quietframe() { return mpegfix::layer3mono(1, 0, none, {}); }

// The first frame's main data is all ancillary bytes, its last 20 holding the second
// frame's granule, which main-data begin points back to.
Bytes ancillarystream() {
    Bytes first(63, 0xAA);
    const Bytes granule = mpegfix::bitstring("010");
    first.insert(first.end(), granule.begin(), granule.end());
    first.resize(83, 0x55);
    const Layer3Granule second[2] = {onepair(), {}};
    return join({mpegfix::layer3mono(1, 0, none, first), mpegfix::layer3mono(1, 20, second, {}), quietframe(),
                 quietframe()});
}

TEST(MpegLayer3, MainDataBeginsWhereTheFramePointsBack) {
    const Bytes stream = ancillarystream();
    SONMOR_mpegreset();
    const mpegfix::Decoded ours = mpegfix::decode(stream.data(), stream.size());
    const Reference theirs = reference(stream.data(), stream.size());
    ASSERT_EQ(ours.frames, 4);
    ASSERT_EQ(theirs.channels[0].size(), ours.channels[0].size());
    EXPECT_TRUE(silent(ours.channels[0], 0, 1152));
    EXPECT_FALSE(silent(ours.channels[0], 1152, 4 * 1152)) << "the pointed-back granule decodes";
    EXPECT_LE(worst(ours.channels[0], theirs.channels[0]), 1);
}

// Frames that point back to the oldest saved byte and consume nothing: the saved bytes
// grow by each frame's main data up to 511, the furthest a frame can point back.
TEST(MpegLayer3, ReservoirKeepsTheLast511UnconsumedBytes) {
    auto reservoir = std::make_unique<SONMOR_STATE>();
    reservoir->count = 0;
    std::vector<int16_t> out(1152);
    Bytes main(83);
    for (int n = 1; n <= 10; ++n) {
        for (size_t i = 0; i < main.size(); ++i) main[i] = uint8_t(n * 16 + i);
        const Bytes frame = mpegfix::layer3mono(1, uint32_t(reservoir->count), none, main);
        SMPEGFRAME f;
        ASSERT_EQ(SONMOR_mpegparseheader(mpegfix::word(frame.data()), &f), 100u);
        int16_t* outputs[2] = {out.data(), nullptr};
        SONMOR_mpegdecodelayer3(&f, reservoir.get(), frame.data() + 4, outputs);
        EXPECT_EQ(outputs[0], out.data() + 1152);
        EXPECT_EQ(reservoir->count, std::min(83 * n, 511)) << "after frame " << n;
    }
    EXPECT_TRUE(std::equal(main.begin(), main.end(), reservoir->area + 511 - 83)) << "the newest bytes last";
}

TEST(MpegLayer3, FrameReachingBeforeTheSavedBytesIsSilent) {
    const Layer3Granule loud[2] = {onepair(), onepair()};
    const Bytes frame = mpegfix::layer3mono(1, 20, loud, mpegfix::bitstring("010010"), 0x77);
    auto reservoir = std::make_unique<SONMOR_STATE>();
    reservoir->count = 19;  // one byte short of where the frame points
    std::memset(reservoir->area, 0x40, 19);
    SMPEGFRAME f;
    SONMOR_mpegparseheader(mpegfix::word(frame.data()), &f);
    SONMOR_mpegreset();
    std::vector<int16_t> out(1152, 1234);
    int16_t* outputs[2] = {out.data(), nullptr};
    SONMOR_mpegdecodelayer3(&f, reservoir.get(), frame.data() + 4, outputs);
    EXPECT_TRUE(silent(out, 0, 1152));
    // Nothing was consumed: the saved bytes and this frame's main data wait for the next frame.
    EXPECT_EQ(reservoir->count, 19 + 83);
    EXPECT_EQ(reservoir->area[19], 0x48);  // 010010 padded
}

// Count-1 quadruples from table B (four bits, inverted): 1110 is (0, 0, 0, 1), then its sign.
// A quadruple that ends past the granule's end is dropped.
std::vector<int16_t> quadruples(uint32_t part23) {
    Layer3Granule g;
    g.part23 = part23;
    g.globalgain = 200;
    g.count1table = 1;
    const Layer3Granule granules[2] = {g, {}};
    const Bytes stream = join(
        {mpegfix::layer3mono(1, 0, granules, mpegfix::bitstring("1110011100")), quietframe(), quietframe()});
    SONMOR_mpegreset();
    return mpegfix::decode(stream.data(), stream.size()).channels[0];
}

TEST(MpegLayer3, QuadrupleEndingPastTheGranuleIsDropped) {
    const auto one = quadruples(5), cut = quadruples(6), two = quadruples(10);
    EXPECT_FALSE(silent(one, 0, one.size()));
    EXPECT_EQ(cut, one) << "the second quadruple would end at bit 10 of 6";
    EXPECT_NE(two, one);
}

// Entered mid-way, frames whose main data lies before the entry are silent; once the saved
// bytes reach back far enough the decode is the reference's started at the same frame.
TEST(MpegLayer3, StreamEnteredMidwayWaitsForTheReservoir) {
    const Bytes stream = readstream("l3_128js.mp3");
    const std::vector<size_t> offsets = mpegfix::frameoffsets(stream.data(), stream.size());
    ASSERT_GT(offsets.size(), 30u);
    const int entry = 20;
    const uint8_t* body = stream.data() + offsets[entry] + 4;
    ASSERT_GT(body[0] << 1 | body[1] >> 7, 0) << "the entry frame reaches back";
    SONMOR_mpegreset();
    const mpegfix::Decoded ours = mpegfix::decode(stream.data(), stream.size(), entry);
    const Reference theirs = reference(stream.data() + offsets[entry], stream.size() - offsets[entry]);
    EXPECT_TRUE(silent(ours.channels[0], 0, 1152) && silent(ours.channels[1], 0, 1152));
    size_t first = 0;
    while (first < ours.channels[0].size() && !ours.channels[0][first]) ++first;
    ASSERT_LT(first, 3u * 1152u) << "the reservoir fills within two frames";
    for (int ch = 0; ch < 2; ++ch) {
        ASSERT_EQ(theirs.channels[ch].size(), ours.channels[ch].size());
        EXPECT_LE(worst(ours.channels[ch], theirs.channels[ch], first / 1152 * 1152), 1) << "channel " << ch;
    }
}

// The synthesis history and the overlap carry from one file to the next.
TEST(MpegLayer3, SecondFileFollowsTheFirstFilesHistory) {
    // The first file stops in the middle of the sound, so its history is loud.
    const Bytes whole = readstream("l3_128js.mp3"), b = readstream("l3_crc.mp3");
    const std::vector<size_t> offsets = mpegfix::frameoffsets(whole.data(), whole.size());
    ASSERT_GT(offsets.size(), 30u);
    const Bytes a(whole.begin(), whole.begin() + std::ptrdiff_t(offsets[30]));
    SONMOR_mpegreset();
    const mpegfix::Decoded fresh = mpegfix::decode(b.data(), b.size());
    SONMOR_mpegreset();
    mpegfix::decode(a.data(), a.size());
    const mpegfix::Decoded second = mpegfix::decode(b.data(), b.size());
    const Bytes both = join({a, b});
    const Reference theirs = reference(both.data(), both.size());
    for (int ch = 0; ch < 2; ++ch) {
        const std::vector<int16_t>& all = theirs.channels[ch];
        ASSERT_GE(all.size(), second.channels[ch].size());
        const std::vector<int16_t> tail(all.end() - std::ptrdiff_t(second.channels[ch].size()), all.end());
        EXPECT_LE(worst(second.channels[ch], tail), 1) << "channel " << ch;
        EXPECT_GT(worst(second.channels[ch], fresh.channels[ch]), 100) << "the history matters at the start";
    }
}

}  // namespace

namespace {

// Joint stereo with intensity: the right channel carries no lines, only positions in its
// scale factors (3 bits for bands 0..10; 7 is the illegal position), which share the left
// channel's lines between the two.
TEST(MpegLayer3, IntensityStereoMatchesTheReferenceDecoder) {
    std::string bits;
    for (int pair = 0; pair < 20; ++pair) bits += pair % 3 ? "010" : "011";  // (+-1, 0) from table 1
    const char* positions[11] = {"001", "010", "011", "100", "101", "110", "111", "000", "011", "010", "001"};
    for (const char* p : positions) bits += p;
    Layer3Granule left;
    left.part23 = 60;
    left.bigvalues = 20;
    left.globalgain = 205;
    left.tables[0] = 1;
    left.region0 = 15;
    Layer3Granule right;
    right.part23 = 33;
    right.globalgain = 205;
    right.scfcompress = 4;  // 3 bits for bands 0..10, none above
    const Layer3Granule granules[4] = {left, right, {}, {}};
    const Layer3Granule quiet[4] = {};
    const Bytes stream =
        join({mpegfix::layer3frame(9, SONMOR_MPEGJOINT, 1, 0, granules, mpegfix::bitstring(bits.c_str())),
              mpegfix::layer3frame(9, SONMOR_MPEGJOINT, 1, 0, quiet, {}),
              mpegfix::layer3frame(9, SONMOR_MPEGJOINT, 1, 0, quiet, {})});
    SONMOR_mpegreset();
    const mpegfix::Decoded ours = mpegfix::decode(stream.data(), stream.size());
    const Reference theirs = reference(stream.data(), stream.size());
    ASSERT_EQ(ours.frames, 3);
    for (int ch = 0; ch < 2; ++ch) {
        ASSERT_EQ(theirs.channels[ch].size(), ours.channels[ch].size());
        EXPECT_FALSE(silent(ours.channels[ch], 0, ours.channels[ch].size())) << "channel " << ch;
        EXPECT_LE(worst(ours.channels[ch], theirs.channels[ch]), 1) << "channel " << ch;
    }
    EXPECT_NE(ours.channels[0], ours.channels[1]);
}

}  // namespace
