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

