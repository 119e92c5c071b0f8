// Sample reading and writing for every representation, the memory exporter's sizes and
// the CD-XA sector layout.
#include "sonmor/samples.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sonmor/adpcm.h"
#include "sonmor/mpeg.h"
#include "tests/support/mpegwriter.h"
#include "tests/support/n64decode.h"
#include "tests/support/signals.h"
#include "tests/support/soundbank.h"
#include "tests/support/tempdir.h"
#include "tolm/cmn/mem.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Channels = std::vector<std::vector<int16_t>>;

// Owns one coder state per possible channel. Copying is deleted because two owners would free the
// same states. Keeping one object across several calls continues a stream, and a new one starts
// afresh.
struct States {
    SONMOR_STATE* s[SONMOR_MAXCHANNELS] = {};
    States() { EXPECT_EQ(allocstates(s), 0); }
    ~States() { freestates(s); }
    States(const States&) = delete;
    States& operator=(const States&) = delete;
};

// A sound that points at the given channels (not owned).
SSOUND soundof(Channels& channels, int rep) {
    SSOUND s;
    initsound(&s);
    s.channels = int8_t(channels.size());
    // The length is taken from the first channel, so there must be at least one, and the others
    // must be as long.
    s.count = uint32_t(channels[0].size());
    s.samplerep = int8_t(rep);
    for (size_t c = 0; c < channels.size(); ++c) s.samples[c] = channels[c].data();
    return s;
}

// Encodes to memory with fresh states and returns a copy, which is empty when the export fails.
// The sound is local, so anything the exporter stores in it is lost; tests that need those fields
// call exporttomemory themselves.
Bytes tomemory(Channels& channels, int rep, int32_t offsets[SONMOR_MAXCHANNELS], int options = 0) {
    SSOUND s = soundof(channels, rep);
    States st;
    uint8_t* block = nullptr;
    const int32_t size = exporttomemory(&block, int32_t(s.count), options, st.s, offsets, &s);
    // A failed export gives a size of 0 or less, which must not turn into an end pointer before
    // the start.
    Bytes out(block, block + (size > 0 ? size : 0));
    MEM_libfree(block);
    return out;
}

class SonmorSamples : public ::testing::Test {
  protected:
    void SetUp() override {
        MEM_startup();
        // Replaces the last error text, so a message left by an earlier test cannot satisfy a
        // comparison in this one.
        SONMORI_seterror("No Error");
    }
    TempDir dir;

    // The same file name is used on each call, so close one handle before opening the next. The
    // caller closes the file.
    GFILE* open(const Bytes& bytes) {
        dir.write("in.bin", bytes);
        return gopen(dir.file("in.bin").c_str());
    }

    // Reads `count` samples per channel of `bytes`; positions one per channel (or the start).
    Channels import(const Bytes& bytes, int rep, int channels, int32_t count,
                    const int32_t* positions = nullptr, int* result = nullptr) {
        // The vectors get their full size here because the reader fills plain buffers and cannot
        // grow them.
        Channels out(static_cast<size_t>(channels), std::vector<int16_t>(static_cast<size_t>(count)));
        int16_t* buffers[SONMOR_MAXCHANNELS] = {};
        for (int c = 0; c < channels; ++c) buffers[c] = out[size_t(c)].data();
        const int32_t zero[SONMOR_MAXCHANNELS] = {};
        GFILE* f = open(bytes);
        States st;
        const int r =
            importsamples(f, positions ? positions : zero, 0, 0, count, channels, rep, st.s, buffers);
        gclose(f);
        // Without a result pointer the read is required to succeed. Tests of failing reads pass
        // one and check the value themselves.
        if (result)
            *result = r;
        else
            EXPECT_EQ(r, 1) << SONMOR_lasterror();
        return out;
    }
};

// The sizes follow from whole blocks. 100 samples need 4 blocks of 28: VAG adds a lead-in and an
// end block, 6 x 16 = 96 bytes, and QZ-XA takes 4 x 15 = 60 per channel. N64 needs 7 frames of 9
// bytes per channel. DVI packs two samples in a byte and rounds up, so 101 mono samples take 51.
TEST_F(SonmorSamples, MemoryExportSizes) {
    struct Case {
        int32_t count;
        int rep, channels;
        int32_t bytes;
    } cases[] = {
        {100, SONMOR_VAG_BLK, 1, 96},   {100, SONMOR_QZXA_BLK, 2, 120}, {100, SONMOR_QZXA_INT, 1, 60},
        {100, SONMOR_S16L_INT, 2, 400}, {100, SONMOR_S16B_BLK, 1, 200}, {100, SONMOR_U8_INT, 3, 300},
        {100, SONMOR_N64_BLK, 2, 126},  {101, SONMOR_DVI_INT, 1, 51},   {101, SONMOR_DVI_INT, 2, 101},
        {0, SONMOR_S8_BLK, 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(memexportsize(c.count, c.rep, c.channels), c.bytes) << c.rep;
    // An unsupported representation gives 0, the same as an empty sound, so the error text is what
    // tells them apart.
    for (int rep : {12, 14, 17, -1}) {
        EXPECT_EQ(memexportsize(100, rep, 1), 0);
        EXPECT_STREQ(SONMOR_lasterror(), "Unsupported compression type in memory exporter.");
    }
}

TEST_F(SonmorSamples, VocalithMemoryHoldsTheWholeEncodingEvenForShortSounds) {
    EXPECT_GE(memexportsize(100000, SONMOR_VL_BLK, 1), 40000);
    for (int32_t count : {1, 50, 431, 433, 2000}) {
        // Loud noise with a different seed per channel is hard to compress, which puts the size
        // limit to the test.
        Channels ch{soundfix::noise(size_t(count), 30000, 7), soundfix::noise(size_t(count), 30000, 8)};
        int32_t offsets[4] = {};
        const Bytes b = tomemory(ch, SONMOR_VL_BLK, offsets);
        ASSERT_FALSE(b.empty()) << count << ": " << SONMOR_lasterror();
        // The announced size is an upper bound: the encoder may write less but not more.
        EXPECT_LE(int32_t(b.size()), memexportsize(count, SONMOR_VL_BLK, 2));
    }
}

// Every representation with a writer and a reader comes back through memory and a file.
TEST_F(SonmorSamples, RoundTripsThroughMemory) {
    struct Case {
        int rep, channels;
        double bound;  // 0: exact
    } cases[] = {
        {SONMOR_S16L_INT, 2, 0},  {SONMOR_S16B_INT, 2, 0},  {SONMOR_S16B_BLK, 2, 0}, {SONMOR_S16L_BLK, 3, 0},
        {SONMOR_QZXA_BLK, 1, 20}, {SONMOR_QZXA_BLK, 2, 20}, {SONMOR_VAG_BLK, 1, 20}, {SONMOR_VAG_BLK, 2, 20},
        {SONMOR_DVI_INT, 1, 15},  {SONMOR_DVI_INT, 2, 15},  {SONMOR_VL_BLK, 1, 6},   {SONMOR_VL_BLK, 2, 6},
    };
    // 3001 is odd and equals 107 x 28 + 5, so the DVI and 28-sample block formats all end in a
    // partly filled unit.
    const int32_t n = 3001;
    for (const Case& c : cases) {
        Channels in;
        // Each channel gets its own frequency, so swapped or mixed channels would fail the
        // comparison.
        for (int k = 0; k < c.channels; ++k) in.push_back(soundfix::sine(n, 0.01 + 0.007 * k, 12000));
        int32_t offsets[4] = {};
        const Bytes b = tomemory(in, c.rep, offsets);
        ASSERT_FALSE(b.empty()) << c.rep << ": " << SONMOR_lasterror();
        // Block forms keep each channel in one piece, so the reader needs the start offsets that
        // the exporter reported. Interleaved forms are read from position 0.
        const bool blocks = c.rep == SONMOR_QZXA_BLK || c.rep == SONMOR_S16B_BLK ||
                            c.rep == SONMOR_S16L_BLK || c.rep == SONMOR_VL_BLK || c.rep == SONMOR_VAG_BLK;
        // A VAG channel starts with its zero lead-in block.
        const int32_t lead = c.rep == SONMOR_VAG_BLK ? 28 : 0;
        const Channels out = import(b, c.rep, c.channels, n + lead, blocks ? offsets : nullptr);
        for (int k = 0; k < c.channels; ++k) {
            // Drops the lead-in's 28 decoded samples so that both signals line up again.
            const std::vector<int16_t> back(out[size_t(k)].begin() + lead, out[size_t(k)].end());
            if (c.bound == 0)
                EXPECT_EQ(back, in[size_t(k)]) << c.rep << " channel " << k;
            else
                EXPECT_GT(soundfix::snr(in[size_t(k)], back), c.bound) << c.rep << " channel " << k;
        }
    }
}

TEST_F(SonmorSamples, EightBitRepresentationsWidenAndRoundTrip) {
    // Unsigned bytes widen as (b - 128) x 256 and signed ones as b x 256. Byte 255 thus becomes
    // 32512 in one form and -256 in the other.
    const Bytes bytes{0, 128, 255, 1};
    struct Case {
        int rep;
        std::vector<int16_t> expected;
    } cases[] = {
        {SONMOR_U8_INT, {-32768, 0, 127 * 256, -127 * 256}},
        {SONMOR_S8_INT, {0, -128 * 256, -256, 256}},
        {SONMOR_S8_BLK, {0, -128 * 256, -256, 256}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(import(bytes, c.rep, 1, 4)[0], c.expected) << c.rep;
        Channels ch{c.expected};
        int32_t offsets[4] = {};
        // The widened values have an empty low byte, so exporting them gives back exactly the
        // bytes read.
        EXPECT_EQ(tomemory(ch, c.rep, offsets), bytes) << c.rep;
    }
}

TEST_F(SonmorSamples, RoundTripsThroughAFile) {
    for (int rep :
         {SONMOR_S16L_INT, SONMOR_S16B_INT, SONMOR_S8_INT, SONMOR_U8_INT, SONMOR_S16B_BLK, SONMOR_S8_BLK}) {
        Channels in{soundfix::noise(500, 30000, 1), soundfix::noise(500, 30000, 2)};
        // The 8-bit forms store just the upper byte. Clearing the lower one beforehand lets the
        // test ask for exact equality.
        if (rep == SONMOR_S8_INT || rep == SONMOR_U8_INT || rep == SONMOR_S8_BLK)
            for (auto& c : in)
                for (int16_t& v : c) v = int16_t(v & ~0xFF);
        SSOUND s = soundof(in, rep);
        States st;
        int32_t offsets[4] = {};
        GFILE* f = gwopen(dir.file("out.bin").c_str());
        ASSERT_GT(exportsamples(f, 0, 500, 0, st.s, offsets, &s), 0);
        gclose(f);
        EXPECT_EQ(import(dir.read("out.bin"), rep, 2, 500, offsets), in) << rep;
    }
}

// The interleaved QZ-XA reader takes only the bytes its last partial block needs.
TEST_F(SonmorSamples, QzxaInterleavedMonoReadsPortionsAndAPartialLastBlock) {
    const std::vector<int16_t> in = soundfix::sine(1800, 0.015, 12000);
    // 1800 samples are 64 blocks of 28 and 8 more, hence 65 blocks.
    Bytes coded(65 * SONMOR_QZXABYTES);
    int32_t newest = 0, older = 0;
    double e1 = 0, e2 = 0;
    SONMOR_encodeqzxa(in.data(), coded.data(), 1800, &newest, &older, &e1, &e2, 15);
    std::vector<int16_t> expected(65 * 28);
    // The decoder must begin with the same zero history as the encoder did, not with what encoding
    // left behind.
    newest = older = 0;
    SONMOR_decodeqzxablocks(1800, &newest, &older, coded.data(), expected.data());
    expected.resize(1800);
    coded.resize(64 * SONMOR_QZXABYTES + 1 + 4);  // 64 whole blocks, then a header and 8 nibbles
    EXPECT_EQ(import(coded, SONMOR_QZXA_INT, 1, 1800)[0], expected);
    // One byte less than the last partial block needs must fail the whole read.
    coded.pop_back();
    int result = -1;
    import(coded, SONMOR_QZXA_INT, 1, 1800, nullptr, &result);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(SONMOR_lasterror(), "Couldn't read XA samples.");
}

// The interleaved stereo reader: 30-byte blocks of both channels' nibbles, read in
// portions, with a short last block that carries only the samples it needs.
TEST_F(SonmorSamples, QzxaInterleavedStereoReadsBothChannelsAndAPartialLastBlock) {
    const std::vector<int16_t> left = soundfix::sine(1800, 0.015, 12000);
    const std::vector<int16_t> right = soundfix::sweep(1800, 0.002, 0.08, 9000);
    Bytes l(65 * SONMOR_QZXABYTES), r(65 * SONMOR_QZXABYTES);
    for (auto [in, out] : {std::pair{&left, &l}, std::pair{&right, &r}}) {
        // Both channels are encoded separately with a history of their own, and interleaved
        // afterwards.
        int32_t newest = 0, older = 0;
        double e1 = 0, e2 = 0;
        SONMOR_encodeqzxa(in->data(), out->data(), 1800, &newest, &older, &e1, &e2, 15);
    }
    Bytes stereo = soundfix::interleaveblocks(l, r);
    ASSERT_EQ(stereo.size(), size_t(65 * SONMOR_QZXASTEREOBYTES));
    std::vector<int16_t> el(65 * 28), er(65 * 28);
    int32_t ln = 0, lo = 0, rn = 0, ro = 0;
    // The expected samples come from the block decoder, run on the full last block. The reader has
    // to match them from the shortened data.
    SONMOR_decodeqzxastereo(1800, &ln, &lo, &rn, &ro, stereo.data(), el.data(), er.data());
    el.resize(1800);
    er.resize(1800);
    stereo.resize(64 * SONMOR_QZXASTEREOBYTES + 2 + 8);  // 64 whole blocks, then 2 header bytes and 8 samples
    const Channels out = import(stereo, SONMOR_QZXA_INT, 2, 1800);
    EXPECT_EQ(out[0], el);
    EXPECT_EQ(out[1], er);
    EXPECT_GT(soundfix::snr(left, out[0]), 15);
    EXPECT_GT(soundfix::snr(right, out[1]), 15);
    // The channels are not swapped: the left decodes far from the right.
    EXPECT_LT(soundfix::snr(right, out[0]), 3);
    // Again a single missing byte makes the read fail.
    stereo.pop_back();
    int result = -1;
    import(stereo, SONMOR_QZXA_INT, 2, 1800, nullptr, &result);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(SONMOR_lasterror(), "Couldn't read XA samples.");
    import(stereo, SONMOR_QZXA_INT, 3, 100, nullptr, &result);
    // The interleaved form is read for one or two channels; three are refused.
    EXPECT_EQ(result, 0);
}

TEST_F(SonmorSamples, CdxaRoundTripsAtBothRates) {
    for (int32_t rate : {18900, 37800})
        for (int channels : {1, 2}) {
            Channels in;
            for (int k = 0; k < channels; ++k) in.push_back(soundfix::sine(9000, 0.013 + 0.01 * k, 12000));
            SSOUND s = soundof(in, SONMOR_CDXA);
            States st;
            // The rate goes into the sector's coding byte and is taken from the states, so it is
            // set before the export.
            for (SONMOR_STATE* state : st.s) state->rate = rate;
            int32_t offsets[4] = {};
            GFILE* f = gwopen(dir.file("xa.bin").c_str());
            ASSERT_GT(exportsamples(f, 0, 9000, 0, st.s, offsets, &s), 0) << SONMOR_lasterror();
            gclose(f);
            const Bytes b = dir.read("xa.bin");
            // A sector holds 144 units of 28 samples, 4032 in all, shared by the channels. 9000
            // samples take 3 sectors in mono and, at 2016 per channel, 5 in stereo.
            const int32_t persector = 4032 / channels;
            const int32_t sectors = (9000 + persector - 1) / persector;
            // The file consists of whole sectors, even though the last one is only partly used.
            ASSERT_EQ(b.size(), size_t(sectors) * SONMOR_XASECTOR);
            EXPECT_EQ(b[3], xacoding(rate, channels));
            // The 4-byte subheader is written twice, so byte 7 repeats the coding in byte 3.
            EXPECT_EQ(b[7], b[3]);
            const Channels out = import(b, SONMOR_CDXA, channels, 9000);
            for (int k = 0; k < channels; ++k)
                EXPECT_GT(soundfix::snr(in[size_t(k)], out[size_t(k)]), 20) << rate;
        }
}

// A memory export of this form fails, which tomemory turns into an empty result.
TEST_F(SonmorSamples, CdxaIsWrittenToFilesOnly) {
    Channels in{soundfix::sine(100, 0.01, 1000)};
    int32_t offsets[4] = {};
    EXPECT_TRUE(tomemory(in, SONMOR_CDXA, offsets).empty());
}

TEST_F(SonmorSamples, XaSectorWindingLaysOutGroupsAndUnwindsBack) {
    Bytes units(SONMOR_XASECTORDATA);
    for (size_t u = 0; u < 144; ++u) {
        // A unit is 16 bytes, the first two both being its header. They are made equal because the
        // round trip must restore both. Values stay below 64, which keeps the filter in bits 4 and
        // 5 within 0 to 3.
        units[u * 16] = units[u * 16 + 1] = uint8_t(u * 7 % 64);  // filter 0..3, any shift
        // The data bytes vary with unit and position, so a misplaced nibble changes the result.
        for (size_t i = 2; i < 16; ++i) units[u * 16 + i] = uint8_t(u * 31 + i * 17);
    }
    Bytes sector(SONMOR_XASECTOR);
    windxasector(units.data(), sector.data(), 5);
    EXPECT_EQ(Bytes(sector.begin(), sector.begin() + 8), (Bytes{1, 1, 0x64, 5, 1, 1, 0x64, 5}));
    // The 24 bytes behind the last group stay zero.
    EXPECT_EQ(Bytes(sector.end() - 24, sector.end()), Bytes(24, 0));
    // Group 0: unit 5's header at 9 and 13; unit 1's first nibble is the high nibble of data byte 0.
    EXPECT_EQ(sector[8 + 9], units[5 * 16]);
    EXPECT_EQ(sector[8 + 13], units[5 * 16]);
    EXPECT_EQ(sector[8 + 16] >> 4, units[1 * 16 + 2] >> 4);
    // Unit 0 shares that byte and takes its low nibble.
    EXPECT_EQ(sector[8 + 16] & 15, units[0 * 16 + 2] >> 4);
    Bytes back(SONMOR_XASECTORDATA);
    unwindxasector(sector.data(), back.data());
    EXPECT_EQ(back, units);
}

TEST_F(SonmorSamples, TenStereoSectorsGive20160SamplesPerChannel) {
    Bytes b;
    Bytes units(SONMOR_XASECTORDATA), sector(SONMOR_XASECTOR);
    for (int k = 0; k < 10; ++k) {
        // The units are all zero, since this test is about how many samples ten sectors yield: 10
        // x 2016 per channel.
        windxasector(units.data(), sector.data(), 1);
        b.insert(b.end(), sector.begin(), sector.end());
    }
    const Channels out = import(b, SONMOR_CDXA, 2, 20160);
    // The vectors are sized before reading, so the reading itself is checked by the success that
    // import expects.
    EXPECT_EQ(out[1].size(), 20160u);
}

TEST_F(SonmorSamples, OddMonoDviSampleSitsInAHighNibble) {
    Channels in{{1000, -1000, 2000}};
    int32_t offsets[4] = {};
    const Bytes b = tomemory(in, SONMOR_DVI_INT, offsets);
    ASSERT_EQ(b.size(), 2u);
    // Three samples fill three nibbles. The third is in the upper half of byte 1, and the unused
    // lower half stays 0.
    EXPECT_EQ(b[1] & 15, 0);
    EXPECT_NE(b[1] >> 4, 0);
    // Three channels, which the DVI exporter refuses with an error.
    Channels four{{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}};
    SSOUND s = soundof(four, SONMOR_DVI_INT);
    States st;
    uint8_t* block = nullptr;
    EXPECT_EQ(exporttomemory(&block, 5, 0, st.s, offsets, &s), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "DVI exporter cannot handle this numchannels.");
}

TEST_F(SonmorSamples, StartFrameAdvancesOnlyTheInterleavedSixteenAndEightBitForms) {
    const Bytes b{0, 1, 0, 2, 0, 3, 0, 4};
    // A start frame of 1 is refused for these four, S16L_INT and U8_INT included, although both
    // are interleaved.
    for (int rep : {SONMOR_S16L_INT, SONMOR_S16B_BLK, SONMOR_VAG_BLK, SONMOR_U8_INT}) {
        std::vector<int16_t> out(2);
        int16_t* buffers[1] = {out.data()};
        const int32_t positions[1] = {0};
        States st;
        GFILE* f = open(b);
        EXPECT_EQ(importsamples(f, positions, 1, 0, 1, 1, rep, st.s, buffers), 0) << rep;
        gclose(f);
        EXPECT_STREQ(SONMOR_lasterror(), "Unsupported sample representation for computing startframedisk.");
    }
    std::vector<int16_t> out(1);
    int16_t* buffers[1] = {out.data()};
    const int32_t positions[1] = {2};
    States st;
    GFILE* f = open(b);
    // S16B_INT does accept a start frame. Reading begins at byte 6, where the bytes 0 and 4 form
    // the value 0x0004.
    ASSERT_EQ(importsamples(f, positions, 2, 0, 1, 1, SONMOR_S16B_INT, st.s, buffers), 1);
    gclose(f);
    EXPECT_EQ(out[0], 0x0004) << "2 + 2 frames x 2 bytes";
}

TEST_F(SonmorSamples, ExportRefusesUnknownRepresentationsAndWritesNothingForZeroSamples) {
    Channels in{{1, 2, 3}};
    States st;
    int32_t offsets[4] = {};
    uint8_t byte = 0;
    // The memory target is a cursor and an end, here with room for one byte. A cursor that has not
    // moved shows that nothing was written.
    SONMOR_MEMORY memory{&byte, &byte + 1};
    struct Case {
        int rep;
        const char* text;
    } cases[] = {{17, "Unsupported samplerep in export samples."},
                 {SONMOR_QZXA_INT, "Unsupported sample format in isexportsamples."},
                 {SONMOR_LAYER3, "Unsupported sample format in isexportsamples."}};
    for (const Case& c : cases) {
        SSOUND s = soundof(in, c.rep);
        EXPECT_EQ(isexportsamples(nullptr, &memory, 0, 3, 0, st.s, offsets, &s), 0);
        EXPECT_STREQ(SONMOR_lasterror(), c.text);
        // A count of 0 succeeds even for the representations just refused, so an empty export does
        // not depend on the format.
        EXPECT_EQ(isexportsamples(nullptr, &memory, 0, 0, 0, st.s, offsets, &s), 1);
    }
    EXPECT_EQ(memory.cursor, &byte);
}

TEST_F(SonmorSamples, VagReportsEveryChannelsStartAndItsLoopFlags) {
    Channels in{soundfix::sine(280, 0.02, 8000), soundfix::sine(280, 0.03, 8000)};
    SSOUND s = soundof(in, SONMOR_VAG_BLK);
    States st;
    for (int c = 0; c < 2; ++c) {
        // Sample 56 is the first of the third block and 279 the last of the tenth, so the loop
        // covers whole blocks of 28.
        st.s[c]->loopstart = 56;
        st.s[c]->loopend = 279;
    }
    // The -1 marks show that the exporter sets both offsets, including the first one, which is 0.
    int32_t offsets[4] = {-1, -1, -1, -1};
    uint8_t* block = nullptr;
    const int32_t size = exporttomemory(&block, 280, 0, st.s, offsets, &s);
    const Bytes b(block, block + size);
    MEM_libfree(block);
    // Each channel takes 11 blocks of 16 bytes, and the second channel starts right behind the
    // first, at byte 176.
    ASSERT_EQ(size, 2 * 11 * 16) << "lead-in and ten blocks, no end block when looping";
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[1], 11 * 16);
    EXPECT_EQ(b[1], 0) << "the lead-in";
    // Byte 1 of a block holds its flags. Ordinary blocks of a looping sound carry 2, the loop's
    // first block 6 and its last block 3.
    EXPECT_EQ(b[16 + 1], 2);
    EXPECT_EQ(b[3 * 16 + 1], 6) << "the block of sample 56";
    EXPECT_EQ(b[10 * 16 + 1], 3) << "the block ending at sample 279";
    // Reading finds the loop again, counted from the start of the channel's data.
    States rs;
    // 308 samples are the eleven blocks of the first channel, lead-in included.
    std::vector<int16_t> out(308);
    int16_t* buffers[1] = {out.data()};
    const int32_t positions[1] = {0};
    GFILE* f = open(b);
    ASSERT_EQ(importsamples(f, positions, 0, 0, 308, 1, SONMOR_VAG_BLK, rs.s, buffers), 1);
    gclose(f);
    // The lead-in shifts the loop by its 28 samples: 56 becomes 84 and 279 becomes 307.
    EXPECT_EQ(rs.s[0]->loopstart, 84);
    EXPECT_EQ(rs.s[0]->loopend, 307);
}

TEST_F(SonmorSamples, VagWithoutLoopEndsWithAFlaggedSilentBlock) {
    Channels in{soundfix::sine(30, 0.02, 8000)};
    int32_t offsets[4] = {};
    const Bytes b = tomemory(in, SONMOR_VAG_BLK, offsets);
    // 30 samples need two blocks, and the lead-in and the end block make four.
    ASSERT_EQ(b.size(), 4u * 16);
    Bytes last(16, 0);
    // The end block is zero except for flag 1 in its second byte.
    last[1] = 1;
    EXPECT_EQ(Bytes(b.end() - 16, b.end()), last);
}

TEST_F(SonmorSamples, VocalithReadingCarriesPendingSamplesBetweenRuns) {
    Channels in{soundfix::sweep(2000, 0.01, 0.05, 9000)};
    int32_t offsets[4] = {};
    const Bytes b = tomemory(in, SONMOR_VL_BLK, offsets);
    // The reference is one read of the whole sound with fresh states.
    const std::vector<int16_t> whole = import(b, SONMOR_VL_BLK, 1, 2000, offsets)[0];
    std::vector<int16_t> pieces(2000);
    GFILE* f = open(b);
    // One set of states serves all the runs, because samples decoded but not yet delivered wait
    // there for the next run.
    States st;
    int32_t at = 0;
    // The run lengths add up to 2000 and include a single sample, so runs end at uneven places in
    // the coded data.
    for (int32_t run : {100, 500, 1, 999, 400}) {
        int16_t* buffers[1] = {pieces.data()};
        const int32_t positions[1] = {at == 0 ? offsets[0] : 0};
        // The file is put back where the previous run stopped reading, which the state remembers.
        // The start offset matters for the first run alone.
        if (at > 0) gseek(f, st.s[0]->streamposition);
        // The fourth argument is the place in the output buffer, so the runs follow one another in
        // it.
        ASSERT_EQ(importsamples(f, positions, 0, at, run, 1, SONMOR_VL_BLK, st.s, buffers), 1);
        at += run;
    }
    gclose(f);
    EXPECT_EQ(pieces, whole);
}

TEST_F(SonmorSamples, N64WriterStoresCodebookFramesAndLoopState) {
    Channels in{soundfix::sine(100, 0.02, 32767), soundfix::sine(100, 0.05, 9000)};
    SSOUND s = soundof(in, SONMOR_N64_BLK);
    States st;
    for (SONMOR_STATE* state : st.s) {
        state->loopstart = 40;
        // The loop starts at sample 40, inside the third frame, which covers samples 32 to 47.
        state->loopend = 99;
    }
    int32_t offsets[4] = {};
    uint8_t* block = nullptr;
    const int32_t size = exporttomemory(&block, 100, 0, st.s, offsets, &s);
    const Bytes b(block, block + size);
    MEM_libfree(block);
    // 100 samples take 7 frames of 9 bytes, so each channel has 63 bytes and the second begins at
    // byte 63.
    ASSERT_EQ(size, 2 * 7 * 9);
    EXPECT_EQ(s.encodedsize[0], 63u);
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(s.n64codebooksize[c], 128u);
        ASSERT_EQ(s.n64loopstatesize[c], 32u);
        EXPECT_EQ(s.n64order[c], 2u);
        int16_t book[64];
        // The codebook is 64 values of 16 bits stored high byte first, hence 128 bytes.
        for (int i = 0; i < 64; ++i)
            book[i] = int16_t(s.n64codebook[c][2 * i] << 8 | s.n64codebook[c][2 * i + 1]);
        // Each channel is decoded from a zero history, just as it was encoded.
        int32_t history[2] = {};
        const std::vector<int16_t> back = soundfix::n64decode(b.data() + c * 63, 7, book, history);
        EXPECT_GT(soundfix::snr(in[size_t(c)], back), 10) << c;
        // The loop state is the decoded frame holding sample 40, clamped to +-32,767.
        for (int i = 0; i < 16; ++i) {
            const int16_t v = int16_t(s.n64loopstate[c][2 * i] << 8 | s.n64loopstate[c][2 * i + 1]);
            EXPECT_GE(v, -32767);
            // A tolerance of 1 allows for a decoded -32768, which is stored as -32767. The
            // full-scale sine in the first channel brings the samples close to that limit.
            EXPECT_NEAR(v, back[size_t(32 + i)], 1) << c << " " << i;
        }
    }
    for (int c = 0; c < 2; ++c) {
        // The exporter leaves these blocks in the sound, and here the caller has to free them.
        MEM_libfree(s.n64codebook[c]);
        MEM_libfree(s.n64loopstate[c]);
    }
}

// Wraps the directory macro in a string so that a file name can be appended with +.
std::string streams() { return MPEG_STREAMS; }

TEST_F(SonmorSamples, MpegReadingMatchesTheFrameDecoder) {
    for (const char* name : {"l2_192s.mp2", "l3_32mono.mp3"}) {
        TempDir d;
        GFILE* f = gopen((streams() + "/" + name).c_str());
        ASSERT_NE(f, nullptr) << name;
        Bytes bytes(size_t(gsize(f)));
        gread(f, bytes.data(), int32_t(bytes.size()));
        gclose(f);
        SONMOR_mpegreset();
        const mpegfix::Decoded ref = mpegfix::decode(bytes.data(), bytes.size());
        SMPEGFRAME first;
        // The first header supplies the layer and the channel count for the whole stream.
        SONMOR_mpegparseheader(mpegfix::word(bytes.data()), &first);
        const int32_t count = int32_t(ref.channels[0].size());
        // The three layers have consecutive representation numbers, so 13 plus the layer selects
        // the right one: layer 2 gives 15.
        const Channels out = import(bytes, 13 + first.layer, first.channels, count);
        for (int c = 0; c < first.channels; ++c) {
            ASSERT_EQ(out[size_t(c)].size(), ref.channels[c].size());
            // Finds the first sample that differs, so a failure reports its position instead of
            // printing whole vectors.
            size_t differ = 0;
            while (differ < out[size_t(c)].size() && out[size_t(c)][differ] == ref.channels[c][differ])
                ++differ;
            EXPECT_EQ(differ, out[size_t(c)].size()) << name << " channel " << c;
        }
    }
}

TEST_F(SonmorSamples, MpegReadingFailsOnAShortOrRefusedFrameWithoutSpilling) {
    mpegfix::Layer1Stream s;
    s.frames = 4;
    // The signal is confined to one subband, and all the others stay silent.
    s.value = [](int, int, int, int sb) { return sb == 3 ? 0.5 : 0.0; };
    const Bytes whole = mpegfix::layer1(s);
    const int32_t count = 4 * 384;
    // Cuts into the last frame, so its header is still there but its data runs out.
    Bytes shortened(whole.begin(), whole.end() - 10);
    Bytes refused = whole;
    const std::vector<size_t> at = mpegfix::frameoffsets(whole.data(), whole.size());
    refused[at[2]] = 0;  // the third header loses its sync
    for (const Bytes* b : {&shortened, &refused}) {
        int result = -1;
        import(*b, SONMOR_LAYER1, 2, count, nullptr, &result);
        EXPECT_EQ(result, 0);
    }
    // A run shorter than the stream stops at the buffers' end rather than spilling.
    int result = -1;
    import(whole, SONMOR_LAYER1, 2, count - 100, nullptr, &result);
    // 1436 samples end inside the fourth frame. A frame is decoded whole and does not fit the rest
    // of the buffers, so the read reports failure.
    EXPECT_EQ(result, 0);
}

}  // namespace
