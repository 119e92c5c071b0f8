// The published-format handlers: recognition, info, reading and writing.
#include "sonmor/formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sonmor/mpeg.h"
#include "sonmor/samples.h"
#include "sound/wave.h"
#include "tests/support/aiffwriter.h"
#include "tests/support/mpegwriter.h"
#include "tests/support/signals.h"
#include "tests/support/tempdir.h"
#include "tolm/cmn/mem.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Channels = std::vector<std::vector<int16_t>>;

// These numbers index SONMOR_formats and are what SONMOR_identify returns, so they must follow the
// order of that table. Slot 2 has no test here.
enum { AIFF = 0, WAVE = 1, CDXA = 3, VAG = 4, MPEG = 5, RAW = 6, N64HYBRID = 7 };

// Writes the lowest n bytes of v, least significant first, which is the order WAVE files and the
// raw input for sox use.
void le(Bytes& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// Takes exactly four characters and leaves out the terminator, so the string must be at least that
// long.
void id(Bytes& b, const char* four) { b.insert(b.end(), four, four + 4); }

// A 16-bit PCM WAVE of the given chunks in order; "fmt " and "data" are built from the samples.
Bytes wave(const Channels& ch, uint32_t rate, const std::vector<std::string>& order,
           const Bytes& listbody = Bytes{}) {
    // The body is built first because the RIFF size must count all that follows it, the "WAVE"
    // word included, but not the eight bytes of "RIFF" and the size itself.
    Bytes body;
    id(body, "WAVE");
    for (const std::string& chunk : order) {
        if (chunk == "fmt ") {
            id(body, "fmt ");
            le(body, 16, 4);
            le(body, 1, 2);
            le(body, uint32_t(ch.size()), 2);
            le(body, rate, 4);
            le(body, rate * 2 * uint32_t(ch.size()), 4);
            le(body, 2 * uint32_t(ch.size()), 2);
            le(body, 16, 2);
        } else if (chunk == "data") {
            id(body, "data");
            le(body, uint32_t(ch[0].size() * ch.size() * 2), 4);
            // The samples are interleaved, one from each channel in turn, and the first channel's
            // length is used for all.
            for (size_t i = 0; i < ch[0].size(); ++i)
                for (const auto& c : ch) le(body, uint16_t(c[i]), 2);
        } else {
            id(body, chunk.c_str());
            le(body, uint32_t(listbody.size()), 4);
            body.insert(body.end(), listbody.begin(), listbody.end());
            // RIFF chunks begin on even offsets. The pad byte is not counted in the chunk's own
            // size, so a reader has to skip it by itself.
            if (listbody.size() & 1) body.push_back(0);
        }
    }
    Bytes out;
    id(out, "RIFF");
    le(out, uint32_t(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

class SonmorFormats : public ::testing::Test {
  protected:
    void SetUp() override {
        MEM_startup();
        // The last error outlives a test, so it is reset here; otherwise a message left by an
        // earlier failure could satisfy a check.
        SONMORI_seterror("No Error");
    }
    TempDir dir;

    int identify(const Bytes& bytes) {
        dir.write("id.bin", bytes);
        GFILE* f = gopen(dir.file("id.bin").c_str());
        const int format = SONMOR_identify(f);
        gclose(f);
        return format;
    }

    // Opens, describes and reads element 0 of `path`; null (with the error kept) on failure.
    SINFO* load(const std::string& path, int format) {
        // The instance works on the open file, so it is closed before the file is. On success the
        // caller owns the SINFO and must free it with freesinfo.
        GFILE* f = gopen(path.c_str());
        if (!f) return nullptr;
        SINSTANCE* instance = nullptr;
        SINFO* sinfo = nullptr;
        if (SONMOR_open(f, &instance, format) == 1) {
            // Info creates the SINFO and read fills in its samples. If read fails the SINFO
            // already exists and has to be freed here, so that null is the one sign of failure the
            // tests see.
            if (SONMOR_info(instance, &sinfo, 0) && !SONMOR_read(instance, sinfo, 0)) {
                freesinfo(sinfo);
                sinfo = nullptr;
            }
            SONMOR_close(instance);
        }
        gclose(f);
        return sinfo;
    }
    SINFO* loadbytes(const Bytes& bytes, int format) {
        dir.write("in.bin", bytes);
        return load(dir.file("in.bin"), format);
    }

    // Writes one sound of the given channels; the result of SONMOR_write.
    int save(const std::string& name, int format, Channels& ch, uint32_t rate, int rep,
             int32_t loopstart = -1, int32_t loopend = -1) {
        // The SINFO borrows the vectors' memory instead of copying it, which is why the channels
        // are passed as non-const. All of them must be as long as the first, since that one sets
        // count.
        SINFO* s = allocsinfo();
        SSOUND& sound = s->sounds[0];
        sound.channels = int8_t(ch.size());
        sound.count = uint32_t(ch[0].size());
        sound.rate = rate;
        sound.samplerep = int8_t(rep);
        sound.loopstart = loopstart;
        sound.loopend = loopend;
        for (size_t c = 0; c < ch.size(); ++c) sound.samples[c] = ch[c].data();
        GFILE* f = gwopen(dir.file(name).c_str());
        SINSTANCE* instance = nullptr;
        int result = SONMOR_create(f, &instance, format);
        if (result) result = SONMOR_write(instance, s, 0);
        // The instance is closed even when the write was refused, and before the file it writes
        // to.
        if (instance) SONMOR_wclose(instance);
        gclose(f);
        // These pointers belong to the vectors, so they are cleared before freesinfo, which would
        // otherwise hand them to the library's allocator.
        for (auto& p : sound.samples) p = nullptr;
        freesinfo(s);
        return result;
    }
};

// Reads count samples without checking the slot, so the channel must exist; the tests check the
// SINFO for null first.
std::vector<int16_t> channel(const SINFO* s, int c) {
    const SSOUND& sound = s->sounds[0];
    return std::vector<int16_t>(sound.samples[c], sound.samples[c] + sound.count);
}

TEST_F(SonmorFormats, IdentifiesEachFormatByItsHeader) {
    Channels tone{soundfix::sine(300, 0.02, 9000)};
    mpegfix::Layer1Stream stream;
    stream.value = [](int, int, int, int sb) { return sb == 2 ? 0.4 : 0.0; };
    Bytes behindjunk(1000);
    // The remainder stays below 251, so the junk holds no 0xFF byte and cannot contain the start
    // of an MPEG frame. The noise further down stays below 253 for the same effect.
    for (size_t i = 0; i < behindjunk.size(); ++i) behindjunk[i] = uint8_t(i * 37 % 251);
    const Bytes frames = mpegfix::layer1(stream);
    behindjunk.insert(behindjunk.end(), frames.begin(), frames.end());
    Bytes noise(4000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 101 % 253);
    struct Case {
        const char* name;
        Bytes bytes;
        int format;
    } cases[] = {
        {"wave", wave(tone, 22050, {"fmt ", "data"}), WAVE},
        {"aiff", soundfix::aiff(tone, 22050, 16), AIFF},
        {"mpeg behind junk", behindjunk, MPEG},
        {"noise", noise, -1},
        {"short", Bytes{'F', 'O', 'R', 'M'}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(identify(c.bytes), c.format) << c.name;
    dir.write("m.bin", behindjunk);
    GFILE* f = gopen(dir.file("m.bin").c_str());
    // The first frame starts right behind the 1000 bytes of junk, so the sync search must report
    // that offset.
    EXPECT_EQ(findmpegsync(f), 1000);
    EXPECT_EQ(SONMOR_formats[MPEG].is(f), 75);
    gclose(f);
}

// The first two bytes are the exponent with 16383 added, and the rest is the mantissa shifted
// until its top bit is set. 22050 lies between 2^14 and 2^15, so the exponent is 16383 + 14 =
// 0x400D, and 0x5622 shifted left by one gives 0xAC44. The loop takes in both ends, 1 and the
// largest signed 32-bit value.
TEST_F(SonmorFormats, ExtendedRatesBothWays) {
    uint8_t e[10];
    ratetoextended(22050, e);
    EXPECT_EQ(Bytes(e, e + 10), (Bytes{0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}));
    for (uint32_t rate : {1u, 8000u, 11025u, 22050u, 44100u, 48000u, 96000u, 0x7FFFFFFFu}) {
        ratetoextended(rate, e);
        EXPECT_EQ(extendedtorate(e), rate);
    }
}

TEST_F(SonmorFormats, AiffFromAnIndependentWriterImportsWithItsLoop) {
    const Channels in{soundfix::noise(1000, 30000, 5), soundfix::noise(1000, 30000, 6)};
    const soundfix::AiffLoop loop{100, 800};
    SINFO* s = loadbytes(soundfix::aiff(in, 44100, 16, &loop, true), AIFF);
    ASSERT_NE(s, nullptr) << SONMOR_lasterror();
    EXPECT_EQ(s->sounds[0].rate, 44100u);
    EXPECT_EQ(s->sounds[0].samplerep, SONMOR_S16B_INT);
    EXPECT_EQ(s->sounds[0].loopstart, 100);
    // An AIFF marker lies between samples, so an end marker at 800 means that sample 799 is the
    // last one in the loop. The library stores that inclusive number.
    EXPECT_EQ(s->sounds[0].loopend, 799);
    EXPECT_EQ(channel(s, 0), in[0]);
    EXPECT_EQ(channel(s, 1), in[1]);
    freesinfo(s);
}

// The first 8 bytes are the FORM word and its size, and the last terms are the sample data. 1001
// samples take 2002 bytes at 16 bits, 1001 plus a pad byte at 8 bits, and 501 plus a pad byte at 4
// bits, where the half byte is rounded up. The loop adds another 42 bytes.
TEST_F(SonmorFormats, AiffExportLengthsPadsAndRoundTrips) {
    struct Case {
        int rep, channels;
        int32_t loopstart, loopend;
        size_t length;
    } cases[] = {
        {SONMOR_S16B_INT, 1, -1, -1, 8 + 74 + 2002},       {SONMOR_S8_INT, 1, -1, -1, 8 + 74 + 1001 + 1},
        {SONMOR_S16B_INT, 2, 10, 900, 8 + 74 + 42 + 4004}, {SONMOR_DVI_INT, 1, -1, -1, 8 + 94 + 501 + 1},
        {SONMOR_DVI_INT, 2, -1, -1, 8 + 94 + 1001 + 1},
    };
    for (const Case& c : cases) {
        Channels in;
        for (int k = 0; k < c.channels; ++k) {
            in.push_back(soundfix::sine(1001, 0.01 * (k + 1), 12000));
            // An 8-bit sample keeps only the high byte. Clearing the low one beforehand lets the
            // round trip be compared exactly.
            if (c.rep == SONMOR_S8_INT)
                for (int16_t& v : in.back()) v = int16_t(v & ~0xFF);
        }
        ASSERT_EQ(save("out.aif", AIFF, in, 22050, c.rep, c.loopstart, c.loopend), 1) << SONMOR_lasterror();
        const Bytes b = dir.read("out.aif");
        ASSERT_EQ(b.size(), c.length) << c.rep;
        // The FORM size is stored with its highest byte first and leaves out the 8 bytes of the
        // word and the size, but it does count the pad byte.
        EXPECT_EQ(Bytes(b.begin() + 4, b.begin() + 8),
                  (Bytes{uint8_t((b.size() - 8) >> 24), uint8_t((b.size() - 8) >> 16),
                         uint8_t((b.size() - 8) >> 8), uint8_t(b.size() - 8)}));
        SINFO* s = load(dir.file("out.aif"), AIFF);
        ASSERT_NE(s, nullptr) << SONMOR_lasterror();
        EXPECT_EQ(s->sounds[0].rate, 22050u);
        EXPECT_EQ(s->sounds[0].samplerep, c.rep);
        EXPECT_EQ(s->sounds[0].loopstart, c.loopstart);
        EXPECT_EQ(s->sounds[0].loopend, c.loopend);
        for (int k = 0; k < c.channels; ++k) {
            // The DVI form is lossy, so it is held to a signal-to-noise ratio; the others must
            // come back sample for sample.
            if (c.rep == SONMOR_DVI_INT)
                EXPECT_GT(soundfix::snr(in[size_t(k)], channel(s, k)), 15);
            else
                EXPECT_EQ(channel(s, k), in[size_t(k)]);
        }
        freesinfo(s);
    }
    Channels in{{1, 2, 3}};
    EXPECT_EQ(save("bad.aif", AIFF, in, 22050, SONMOR_S16L_INT), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "This exporter does not support the sample representation specified.");
}

TEST_F(SonmorFormats, AiffRefusesBadChunks) {
    const Channels in{{1, 2, 3, 4}};
    Bytes zero = soundfix::aiff(in, 8000, 16);
    // The first chunk starts at 12, behind FORM, its size and the type, and its own size field is
    // at 12 + 4.
    zero[12 + 4] = zero[12 + 5] = zero[12 + 6] = zero[12 + 7] = 0;  // COMM of size 0
    zero.resize(60);
    EXPECT_EQ(loadbytes(zero, AIFF), nullptr);
    EXPECT_STREQ(SONMOR_lasterror(), "AIFF file had a chunk of size zero.  Aborting.");
    Bytes twelve = soundfix::aiff(in, 8000, 16);
    // The COMM body starts at 12 + 8. Two bytes of channels and four of frame count come first, so
    // offset 7 is the low byte of the bits per sample.
    twelve[12 + 8 + 7] = 12;  // bits per sample
    EXPECT_EQ(loadbytes(twelve, AIFF), nullptr);
    EXPECT_STREQ(SONMOR_lasterror(), "Unsupported bitspersample in AIFF importer.");
    // A marker chunk whose size runs past the end of the file is refused before its buffer
    // is made, whether it claims gigabytes or a few bytes too many.
    const soundfix::AiffLoop loop{1, 3};
    const Bytes looped = soundfix::aiff(in, 8000, 16, &loop);
    const size_t mark =
        size_t(std::search(looped.begin(), looped.end(), "MARK", "MARK" + 4) - looped.begin());
    // std::search returns the end when nothing matches, and the writes below would then go past
    // the buffer.
    ASSERT_LT(mark, looped.size());
    // looped.size() - mark - 8 is what is left in the file behind the MARK header, so the second
    // size is just two bytes too large. It catches a check that refuses only absurd sizes.
    for (const uint32_t size : {0x53534E44u, uint32_t(looped.size() - mark - 8 + 2)}) {
        Bytes b = looped;
        for (int k = 0; k < 4; ++k) b[mark + 4 + size_t(k)] = uint8_t(size >> (24 - 8 * k));
        EXPECT_EQ(loadbytes(b, AIFF), nullptr) << size;
        EXPECT_STREQ(SONMOR_lasterror(), "Couldn't allocate memory for a marker chunk.") << size;
    }
}

TEST_F(SonmorFormats, AifcIsRecognisedOnlyWithCompressionItReads) {
    Channels in{soundfix::sine(200, 0.02, 9000)};
    ASSERT_EQ(save("dvi.aifc", AIFF, in, 22050, SONMOR_DVI_INT), 1);
    Bytes b = dir.read("dvi.aifc");
    // The compression type follows the 12 bytes of the FORM header, the 8 of the COMM header and
    // the 18 of its fixed fields, which puts it at 38. Changing just these four bytes shows that
    // recognition depends on them.
    ASSERT_EQ(std::string(b.begin() + 38, b.begin() + 42), "ADP4");
    EXPECT_EQ(identify(b), AIFF);
    std::memcpy(&b[38], "NONE", 4);
    EXPECT_EQ(identify(b), AIFF);
    std::memcpy(&b[38], "sowt", 4);
    EXPECT_EQ(identify(b), -1);
}

TEST_F(SonmorFormats, WaveChunksAreWalkedNotSearched) {
    const Channels in{soundfix::noise(400, 30000, 9), soundfix::noise(400, 30000, 10)};
    // The text contains the word "data" followed by other characters, so a reader that searched
    // for the word would take them for a chunk size. Its 21 bytes are an odd length, so the pad
    // byte has to be skipped as well.
    const Bytes text{'s', 'a', 'y', ' ', 'd', 'a', 't', 'a', ' ', 'h', 'e', 'r', 'e', 0, 0, 0, 0, 0, 0, 0, 1};
    struct Case {
        const char* name;
        std::vector<std::string> order;
    } cases[] = {
        {"plain", {"fmt ", "data"}},
        {"text before fmt", {"LIST", "fmt ", "data"}},
        {"text with data bytes between", {"fmt ", "LIST", "data"}},
    };
    for (const Case& c : cases) {
        SINFO* s = loadbytes(wave(in, 11025, c.order, text), WAVE);
        ASSERT_NE(s, nullptr) << c.name << ": " << SONMOR_lasterror();
        EXPECT_EQ(s->sounds[0].count, 400u) << c.name;
        EXPECT_EQ(s->sounds[0].rate, 11025u) << c.name;
        EXPECT_EQ(channel(s, 0), in[0]) << c.name;
        EXPECT_EQ(channel(s, 1), in[1]) << c.name;
        freesinfo(s);
    }
    Bytes nodata = wave(in, 11025, {"fmt "});
    EXPECT_EQ(loadbytes(nodata, WAVE), nullptr);
    EXPECT_STREQ(SONMOR_lasterror(), "Coudn't find data chunk.");
    Bytes tag = wave(in, 11025, {"fmt ", "data"});
    // The format tag is the first field of the fmt body, at 12 + 8; 1 means PCM, and this makes it
    // 2.
    tag[20] = 2;
    EXPECT_EQ(loadbytes(tag, WAVE), nullptr);
    EXPECT_STREQ(SONMOR_lasterror(), "Unrecognized wave format tag.");
}

TEST_F(SonmorFormats, WaveExportHeaderAndRoundTrip) {
    for (int rep : {SONMOR_S16L_INT, SONMOR_U8_INT}) {
        Channels in{soundfix::sine(301, 0.02, 20000)};
        // 8-bit samples keep only the high byte, so the low one is cleared for the exact
        // comparison at the end.
        if (rep == SONMOR_U8_INT)
            for (int16_t& v : in[0]) v = int16_t(v & ~0xFF);
        ASSERT_EQ(save("out.wav", WAVE, in, 16000, rep), 1) << SONMOR_lasterror();
        const Bytes b = dir.read("out.wav");
        // 301 samples are an odd number of bytes at 8 bits, which is the case where a pad byte
        // would show up in the file length.
        const uint32_t bytes = rep == SONMOR_S16L_INT ? 602 : 301;
        ASSERT_EQ(b.size(), 44 + bytes) << "no pad byte";
        Bytes head;
        id(head, "RIFF");
        le(head, uint32_t(b.size() - 8), 4);
        id(head, "WAVE");
        id(head, "fmt ");
        le(head, 16, 4);
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 20), head);
        // Byte 32 is the low byte of the block size: the bytes one sample takes across all
        // channels, here one.
        EXPECT_EQ(b[32], rep == SONMOR_S16L_INT ? 2 : 1);
        SINFO* s = load(dir.file("out.wav"), WAVE);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(channel(s, 0), in[0]);
        freesinfo(s);
    }
}

TEST_F(SonmorFormats, RecordingOfTheWaveFilesModuleImportsUnchanged) {
    const std::vector<int16_t> in = soundfix::sweep(2205, 0.01, 0.2, 15000);
    // The fields have to agree with one another: 2 bytes a block at 22050 Hz make 44100 bytes a
    // second.
    WAVEFORMAT format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    WAVEWRITER w;
    WAVEFILE_Init(&w);
    const std::string path = dir.file("NewSound1.wav");
    ASSERT_EQ(WAVEWRITER_Open(&w, path.c_str(), &format), 0);
    uint32_t done = 0;
    ASSERT_EQ(WAVEWRITER_Write(&w, uint32_t(in.size() * 2), in.data(), &done), 0);
    // The writer is closed before the file is loaded, so the importer sees the finished recording.
    ASSERT_EQ(WAVEWRITER_Close(&w, 0), 0);
    WAVEWRITER_Destroy(&w);
    SINFO* s = load(path, WAVE);
    ASSERT_NE(s, nullptr) << SONMOR_lasterror();
    EXPECT_EQ(s->sounds[0].rate, 22050u);
    EXPECT_EQ(channel(s, 0), in);
    freesinfo(s);
}

// sox writes the given raw samples as WAVE and AIFF; both import to those samples.
TEST_F(SonmorFormats, FilesWrittenBySoxImport) {
    // Raw data has no header, so the command line must describe exactly what is written here:
    // 16-bit signed samples, low byte first, two channels interleaved.
    const Channels in{soundfix::noise(3000, 30000, 11), soundfix::noise(3000, 30000, 12)};
    Bytes raw;
    for (size_t i = 0; i < in[0].size(); ++i)
        for (const auto& c : in) le(raw, uint16_t(c[i]), 2);
    dir.write("in.raw", raw);
    for (const char* name : {"sox.wav", "sox.aiff"}) {
        const std::string command = "sox -q -t raw -r 32000 -e signed -b 16 -c 2 -L '" + dir.file("in.raw") +
                                    "' '" + dir.file(name) + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << "sox is a test tool (tools/install-deps.sh)";
        GFILE* f = gopen(dir.file(name).c_str());
        // The format comes from the file's header and not from the test, so recognition is checked
        // on another program's files too.
        const int format = SONMOR_identify(f);
        gclose(f);
        SINFO* s = load(dir.file(name), format);
        ASSERT_NE(s, nullptr) << name << ": " << SONMOR_lasterror();
        EXPECT_EQ(s->sounds[0].rate, 32000u) << name;
        EXPECT_EQ(channel(s, 0), in[0]) << name;
        EXPECT_EQ(channel(s, 1), in[1]) << name;
        freesinfo(s);
    }
}

// A sector holds 2016 samples for each of two channels, so 20160 samples fill ten exactly and the
// count comes back without padding. The coding is lossy, hence the ratio instead of an exact
// comparison.
TEST_F(SonmorFormats, CdxaFilesAtBothRates) {
    for (uint32_t rate : {18900u, 37800u}) {
        Channels in{soundfix::sine(20160, 0.01, 10000), soundfix::sine(20160, 0.02, 10000)};
        ASSERT_EQ(save("out.xa", CDXA, in, rate, SONMOR_CDXA), 1) << SONMOR_lasterror();
        const Bytes b = dir.read("out.xa");
        EXPECT_EQ(b.size(), 10u * SONMOR_XASECTOR);
        EXPECT_EQ(identify(b), CDXA);
        SINFO* s = load(dir.file("out.xa"), CDXA);
        ASSERT_NE(s, nullptr) << SONMOR_lasterror();
        EXPECT_EQ(s->sounds[0].count, 20160u);
        EXPECT_EQ(s->sounds[0].rate, rate);
        EXPECT_EQ(s->sounds[0].channels, 2);
        EXPECT_GT(soundfix::snr(in[1], channel(s, 1)), 20);
        freesinfo(s);
    }
    Channels in{{1, 2, 3}};
    EXPECT_EQ(save("bad.xa", CDXA, in, 22050, SONMOR_CDXA), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "CD XA files must be sampled at 18900 or 37800 Hz.");
    Bytes bad(SONMOR_XASECTOR, 0);
    bad[0] = bad[1] = 1;
    bad[2] = 0x64;
    bad[3] = 2;
    EXPECT_EQ(identify(bad), -1) << "coding byte 2";
}

TEST_F(SonmorFormats, VagHeaderLoopAndMonoOnly) {
    Channels in{soundfix::sine(1000, 0.01, 10000)};
    // The loop is 600 samples long and starts at 300, and neither number is a multiple of 28. The
    // writer therefore has to move it, and the checks after the import look for block boundaries,
    // not for 300 and 899.
    ASSERT_EQ(save("out.vag", VAG, in, 22050, SONMOR_VAG_BLK, 300, 899), 1) << SONMOR_lasterror();
    const Bytes b = dir.read("out.vag");
    const Bytes head{'V', 'A', 'G', 'p', 0, 0, 0, 2, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 12), head);
    // Header numbers are stored with the highest byte first. The header takes 48 bytes, and the
    // size counts only what is behind it.
    const uint32_t size = uint32_t(b[12]) << 24 | b[13] << 16 | b[14] << 8 | b[15];
    EXPECT_EQ(size, b.size() - 48) << "the header's size is the data that follows";
    EXPECT_EQ(Bytes(b.begin() + 20, b.begin() + 32),
              (Bytes{0xC6, 0x76, 0xFF, 0xFF, 0x58, 0xA2, 0x00, 0x34, 0x99, 0xDE, 0x00, 0x11}));
    // The length 16 is passed explicitly because the name field is filled up with zeros, at which
    // a plain C string would end.
    EXPECT_EQ(std::string(b.begin() + 32, b.begin() + 48), std::string("PSX.AIFF\0\0\0\0\0\0\0\0", 16));
    SINFO* s = load(dir.file("out.vag"), VAG);
    ASSERT_NE(s, nullptr) << SONMOR_lasterror();
    EXPECT_EQ(s->sounds[0].rate, 22050u);
    // The loop moved to whole blocks; it is found again behind the lead-in block.
    EXPECT_EQ((s->sounds[0].loopstart - 28) % 28, 0);
    EXPECT_EQ((s->sounds[0].loopend + 1) % 28, 0);
    EXPECT_GT(s->sounds[0].loopend, s->sounds[0].loopstart);
    freesinfo(s);
    SINFO* sinfo = allocsinfo();
    sinfo->sounds[0].channels = 2;
    sinfo->sounds[0].count = 2;
    sinfo->sounds[0].samplerep = SONMOR_VAG_BLK;
    // The channel count has to be checked before the instance or the samples are used, since the
    // instance passed is null and no samples were allocated.
    EXPECT_EQ(SONMOR_formats[VAG].write(nullptr, sinfo, 0), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "VAG files can only be mono.");
    freesinfo(sinfo);
}

TEST_F(SonmorFormats, MpegInfoCountsWholeFramesFromTheSync) {
    mpegfix::Layer1Stream stream;
    stream.frames = 9;
    stream.mode = 3;
    stream.value = [](int, int, int, int sb) { return sb == 4 ? 0.5 : 0.0; };
    const Bytes frames = mpegfix::layer1(stream);
    Bytes b(333, 0x55);
    b.insert(b.end(), frames.begin(), frames.end() - 5);  // the last frame is cut
    SINFO* s = loadbytes(b, MPEG);
    ASSERT_NE(s, nullptr) << SONMOR_lasterror();
    EXPECT_EQ(s->sounds[0].count, 8u * 384);
    EXPECT_EQ(s->sounds[0].samplerep, SONMOR_LAYER1);
    EXPECT_EQ(s->sounds[0].channels, 1);
    EXPECT_EQ(s->sounds[0].rate, 44100u);
    // The decoder keeps state between calls, so it is reset before the reference decode and again
    // before the second load. Without this the two would start from different states and could not
    // be compared exactly.
    SONMOR_mpegreset();
    const mpegfix::Decoded ref = mpegfix::decode(frames.data(), frames.size() - 5);
    SONMOR_mpegreset();
    freesinfo(s);
    s = loadbytes(b, MPEG);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(channel(s, 0),
              std::vector<int16_t>(ref.channels[0].begin(), ref.channels[0].begin() + 8 * 384));
    // The reference may be longer than the import, so only the eight whole frames are compared.
    freesinfo(s);
}

// The file is written in blocks, all of channel 0 and then all of channel 1, and has no header to
// say so. Info hands back a SINFO whose channels and representation the caller sets before
// reading. Read as mono, the two channels of 100 samples come back as 200 in a row.
TEST_F(SonmorFormats, RawReadsWhatItIsToldAndIsNeverRecognised) {
    Channels in{soundfix::noise(100, 30000, 1), soundfix::noise(100, 30000, 2)};
    ASSERT_EQ(save("out.raw", RAW, in, 8000, SONMOR_S16B_BLK), 1);
    GFILE* f = gopen(dir.file("out.raw").c_str());
    EXPECT_EQ(SONMOR_formats[RAW].is(f), 0);
    SINSTANCE* instance = nullptr;
    ASSERT_EQ(SONMOR_open(f, &instance, RAW), 1);
    SINFO* s = nullptr;
    ASSERT_EQ(SONMOR_info(instance, &s, 0), 1);
    s->sounds[0].channels = 1;
    s->sounds[0].samplerep = SONMOR_S16B_INT;
    ASSERT_EQ(SONMOR_read(instance, s, 0), 1);
    EXPECT_EQ(s->sounds[0].count, 200u);
    std::vector<int16_t> both = in[0];
    both.insert(both.end(), in[1].begin(), in[1].end());
    EXPECT_EQ(channel(s, 0), both);
    // The same instance is read again, so one read must not prevent the next. The representation
    // and the element number are refused with separate messages.
    s->sounds[0].samplerep = SONMOR_VAG_BLK;
    EXPECT_EQ(SONMOR_read(instance, s, 0), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "Raw importer doesn't support this sample representation.");
    EXPECT_EQ(SONMOR_read(instance, s, 1), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "RAW files can only contain element 0.");
    SONMOR_close(instance);
    gclose(f);
    freesinfo(s);
}

TEST_F(SonmorFormats, N64HybridTakesTheLastNativeChunk) {
    // Unlike WAVE, the chunk size is written with its highest byte first, and no pad byte is
    // added.
    auto chunk = [](Bytes& out, const char* name, const Bytes& body) {
        id(out, name);
        for (int i = 3; i >= 0; --i) out.push_back(uint8_t(body.size() >> (8 * i)));
        out.insert(out.end(), body.begin(), body.end());
    };
    const Channels first{soundfix::noise(200, 30000, 1)}, last{soundfix::noise(150, 30000, 2)};
    Bytes b;
    chunk(b, "N64b", Bytes(4, 0));
    chunk(b, "NATb", soundfix::aiff(first, 8000, 16));
    chunk(b, "XTRA", Bytes(20, 7));
    chunk(b, "NATb", soundfix::aiff(last, 16000, 16));
    EXPECT_EQ(identify(b), N64HYBRID);
    SINFO* s = loadbytes(b, N64HYBRID);
    ASSERT_NE(s, nullptr) << SONMOR_lasterror();
    // The two native chunks differ in rate and length, so 16000 Hz and these samples can only come
    // from the second. The reader must step over the chunk between them by its size.
    EXPECT_EQ(s->sounds[0].rate, 16000u);
    EXPECT_EQ(channel(s, 0), last[0]);
    freesinfo(s);
    // The first chunk's header is 8 bytes, so this alters the first byte of its body.
    b[8] = 1;
    EXPECT_EQ(identify(b), -1) << "the word at 8 must be 0";
}

TEST_F(SonmorFormats, ElementsOtherThanZeroAreRefusedInEachHandlersWords) {
    struct Case {
        int format;
        const char* info;
    } cases[] = {
        {AIFF, "An attempt to get info from an element other than 0 was made."},
        {WAVE, "WAVE files can only contain element 0."},
        {CDXA, "A CD XA file can only contain element 0."},
        {VAG, "VAG files can only contain element 0."},
        {RAW, "RAW files can only contain element 0."},
    };
    dir.write("x.bin", Bytes(100, 0));
    for (const Case& c : cases) {
        GFILE* f = gopen(dir.file("x.bin").c_str());
        SINSTANCE* instance = nullptr;
        // Open succeeds on a hundred zero bytes for each of these formats, so the refusal has to
        // come from the info call.
        ASSERT_EQ(SONMOR_open(f, &instance, c.format), 1);
        // The pointer starts out non-null on purpose, to show that a failed info call clears it.
        // That lets load return null without a special case.
        SINFO* s = reinterpret_cast<SINFO*>(1);
        EXPECT_EQ(SONMOR_info(instance, &s, 1), 0);
        EXPECT_EQ(s, nullptr);
        EXPECT_STREQ(SONMOR_lasterror(), c.info);
        SONMOR_close(instance);
        gclose(f);
    }
}

}  // namespace
