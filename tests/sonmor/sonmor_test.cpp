// The audio library's records, format table and dispatch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sonmor/sonmor.h"
#include "tests/support/tempdir.h"
#include "tolm/cmn/mem.h"

namespace {

// The last error text is state shared by the whole library, so it is set to a neutral text before
// each test. A check on the text can then not pass on something an earlier test left behind.
class Sonmor : public ::testing::Test {
  protected:
    void SetUp() override {
        MEM_startup();
        SONMORI_seterror("No Error");
    }
};

// Turns a fixed-size list from an SABOUT record into a vector. A negative value ends the list
// early, and a list that fills its array has no end mark, so size bounds the loop too. For example
// {0, 11, -1, ...} gives {0, 11}, and a leading -1 gives an empty vector.
std::vector<int> list(const int8_t* values, size_t size) {
    std::vector<int> out;
    for (size_t i = 0; i < size && values[i] >= 0; ++i) out.push_back(values[i]);
    return out;
}

// Format 2 lies between valid numbers but its row has no description, while 20 and -1 lie outside
// the table. All three must end the same way: a null record and a text that names the call.
TEST_F(Sonmor, AboutOutsideTheTableOrOnTheEmptyRowIsNotSupported) {
    for (int format : {2, 20, -1}) {
        // Reset on each turn, so that the text has to come from this call and not from the format
        // before.
        SONMORI_seterror("No Error");
        EXPECT_EQ(SONMOR_about(format), nullptr) << format;
        EXPECT_STREQ(SONMOR_lasterror(), "The file format passed to SONMOR_about is not supported.")
            << format;
    }
}

// The lists are compared in order, not as sets. The order of an export list, or of the bits in the
// capability word, cannot change without this table changing too.
TEST_F(Sonmor, AboutRecordsDescribeEachFormat) {
    const struct {
        int format;
        const char* key;
        const char* name;
        std::vector<int> importversions, importreps, exportmodes, exportreps;
        uint32_t maxelements, maxsounds, maxchannels, capabilities;
    } cases[] = {
        {1, "wave", "Microsoft Wave", {}, {0, 11}, {}, {0, 11}, 1, 1, 2, 0x00000003},
        {5, "mpeg", "MPEG", {}, {14, 15, 16}, {}, {}, 1, 1, 2, 0x00000001},
        {6,
         "raw",
         "RAW (no header)",
         {},
         {2, 9, 11, 1, 7, 0, 8},
         {},
         {2, 9, 11, 1, 7, 0, 8, 10, 12, 5, 13, 4},
         1,
         1,
         2,
         0x00000003},
        {8,
         "pcbank",
         "QZK PC bank",
         {2, 4},
         {8, 9, 10, 4, 0, 2, 3},
         {1},
         {8, 9, 10, 4},
         65535,
         32,
         4,
         0x09BFFFFB},
        {14, "n64bank", "QZK N64 bank", {2, 4}, {7, 4}, {0}, {7, 6, 4}, 65535, 32, 2, 0x01BFFFFB},
        {16, "macbank", "QZK MAC bank", {}, {}, {1}, {9, 7, 10, 4, 5}, 65535, 32, 2, 0x05FFFFFA},
        {19, "hpxpsstream", "Obsolete HPX 2000 PS stream", {}, {5}, {0}, {5}, 1, 1, 2, 0x0234D9BA},
    };
    for (const auto& c : cases) {
        SABOUT* a = SONMOR_about(c.format);
        ASSERT_NE(a, nullptr) << c.format;
        EXPECT_STREQ(a->key, c.key);
        EXPECT_STREQ(a->name, c.name);
        // The second argument is the length of the array in the record: 8 for versions and code
        // modes, 16 for sample representations. An empty vector in the table stands for a list
        // that starts with a negative value.
        EXPECT_EQ(list(a->importversions, 8), c.importversions) << c.key;
        EXPECT_EQ(list(a->importsamplereps, 16), c.importreps) << c.key;
        EXPECT_EQ(list(a->exportcodemodes, 8), c.exportmodes) << c.key;
        EXPECT_EQ(list(a->exportsamplereps, 16), c.exportreps) << c.key;
        EXPECT_EQ(a->maxelements, c.maxelements) << c.key;
        EXPECT_EQ(a->maxsounds, c.maxsounds) << c.key;
        EXPECT_EQ(a->maxchannels, c.maxchannels) << c.key;
        EXPECT_EQ(a->capabilities, c.capabilities) << c.key;
        // The record belongs to the caller, who releases it with MEM_libfree.
        MEM_libfree(a);
    }
    // every other row of the table has its description too
    for (int format = 0; format < SONMOR_FORMATS; ++format) {
        // Here format 2 is the one row expected to give null, and that null pointer goes to
        // MEM_libfree like the others.
        SABOUT* a = SONMOR_about(format);
        EXPECT_EQ(a != nullptr, format != 2) << format;
        MEM_libfree(a);
    }
}

// Noise matches no known format, and the answer must be -1, since 0 is itself a valid format
// number.
TEST_F(Sonmor, IdentifyOfNoiseIsMinusOne) {
    TempDir dir;
    std::vector<uint8_t> noise(4096);
    uint32_t x = 12345;
    // A linear congruential generator with a fixed seed, so the bytes are the same on each run.
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    for (uint8_t& b : noise) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
    ASSERT_TRUE(dir.write("noise.bin", noise));
    GFILE* f = gopen(dir.file("noise.bin").c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(SONMOR_identify(f), -1);
    gclose(f);
}

// For a format without the operation, each call must return 0 and put its own name in the error
// text. The null GFILE passed to open and create shows that this refusal needs no open file.
TEST_F(Sonmor, DispatchWithoutAnOperationNamesTheCall) {
    SINSTANCE* instance = nullptr;
    EXPECT_EQ(SONMOR_open(nullptr, &instance, 20), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "The file format passed to SONMOR_open is not supported.");
    EXPECT_EQ(SONMOR_create(nullptr, &instance, 2), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "The file format passed to SONMOR_create is not supported.");

    SINSTANCE bad{};
    bad.format = 20;
    // The pointer starts as a non-null address that is not a SINFO, and it is only compared, not
    // followed. Finding null afterwards proves that SONMOR_info clears the result even when it
    // refuses the format.
    SINFO* sinfo = reinterpret_cast<SINFO*>(&bad);  // must be overwritten
    EXPECT_EQ(SONMOR_info(&bad, &sinfo, 0), 0);
    EXPECT_EQ(sinfo, nullptr);
    EXPECT_STREQ(SONMOR_lasterror(), "The file format passed to SONMOR_info is not supported.");
    // Two things are wrong here, the null SINFO and format 20. The expected text names the SINFO,
    // so that check has to come before the one on the format.
    EXPECT_EQ(SONMOR_read(&bad, nullptr, 0), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "A NULL SINFO structure was passed to SONMOR_read.");
    EXPECT_EQ(SONMOR_close(&bad), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "The file format passed to SONMOR_close is not supported.");
    EXPECT_EQ(SONMOR_wclose(&bad), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "The file format passed to SONMOR_wclose is not supported.");
}

// The first sound uses a representation the exporter lists and the second one does not. The check
// therefore has to go through all sounds in use, and stopping after sounds[0] would let this
// record through.
TEST_F(Sonmor, WriteRefusesARepresentationTheExporterDoesNotList) {
    SINFO* sinfo = allocsinfo();
    ASSERT_NE(sinfo, nullptr);
    sinfo->soundcount = 2;
    sinfo->sounds[0].samplerep = SONMOR_S16L_INT;
    sinfo->sounds[1].samplerep = SONMOR_VL_BLK;  // the WAVE exporter takes 0 and 11 only
    SINSTANCE instance{};
    instance.format = 1;
    // A byte copy of the record, pointers included. The refusal has to come before any field is
    // changed, so the caller can correct the representation and use the same record again.
    const SINFO before = *sinfo;
    EXPECT_EQ(SONMOR_write(&instance, sinfo, 0), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "This exporter does not support the sample representation specified.");
    EXPECT_EQ(std::memcmp(&before, sinfo, sizeof(SINFO)), 0);
    freesinfo(sinfo);
}

// Each representation has a row of substitutes in order of preference, and the first one the
// exporter lists wins. For MPEG Layer 2 into the PC bank the row runs 15, 16, 14, 12, 3, 10, and
// 10 is the first the bank takes. The sound is changed in place and the result is 1, or 0 when
// nothing fits.
TEST_F(Sonmor, ClosestRepresentationFollowsTheRowOrder) {
    const struct {
        int rep, format, expected;
    } cases[] = {
        {SONMOR_VL_BLK, 1, SONMOR_S16L_INT},   // row 4 reaches 0 before 11
        {SONMOR_U8_INT, 1, SONMOR_U8_INT},     // accepted: stays
        {SONMOR_S8_BLK, 1, SONMOR_U8_INT},     // 9, 2, then 11
        {SONMOR_S16B_INT, 4, SONMOR_VAG_BLK},  // VAG takes only 5
        {SONMOR_LAYER2, 8, SONMOR_QZXA_BLK},   // 15 16 14 12 3 10: 10 first accepted
        {SONMOR_S16L_INT, 5, -1},              // MPEG has no exporter
        {17, 1, -1},                           // no such representation
        {-1, 1, -1},
    };
    for (const auto& c : cases) {
        SSOUND sound;
        initsound(&sound);
        // samplerep is a signed 8-bit field. Both invalid inputs, 17 and -1, fit in it, so they
        // reach the search unchanged.
        sound.samplerep = int8_t(c.rep);
        SONMORI_seterror("No Error");
        EXPECT_EQ(SONMOR_closestsamplerepsound(&sound, c.format), c.expected >= 0 ? 1 : 0)
            << c.rep << " " << c.format;
        if (c.expected >= 0) {
            EXPECT_EQ(sound.samplerep, c.expected) << c.rep << " " << c.format;
        } else {
            // A failed search must leave the representation as it was and not store a -1 or the
            // last candidate tried.
            EXPECT_EQ(sound.samplerep, c.rep);
            EXPECT_STREQ(SONMOR_lasterror(),
                         "Couldn't find appropriate samplerep in SONMOR_closestsamplerepsound.");
        }
    }
}

// Bits and compression select candidates, and the format's export list decides between them. With
// 16 bits and no compression the block forms come first: 7, then 8, then the interleaved 0 or 1.
// The PC bank does not list 7, so it gets 8, while WAVE lists neither block form and gets 0. Some
// formats override the inputs: compression 9 gives VAG for format 11 but Vocalith for format 8.
TEST_F(Sonmor, BitsAndCompressionGiveTheFirstRepresentationTheExporterTakes) {
    const struct {
        int format, bits, compression, expected;
    } cases[] = {
        {8, 16, 0, SONMOR_S16L_BLK},   // 7 not taken by the PC bank, 8 is
        {14, 16, 0, SONMOR_S16B_BLK},  // N64 bank takes 7
        {1, 16, 0, SONMOR_S16L_INT},   // neither block form: 0 or 1
        {0, 16, 0, SONMOR_S16B_INT},   // AIFF takes 1, not 0
        {8, 8, 0, SONMOR_S8_BLK},
        {1, 8, 0, SONMOR_U8_INT},
        {11, 4, 9, SONMOR_VAG_BLK},  // PSX formats: always VAG
        {3, 16, 0, SONMOR_CDXA},
        {8, 4, 7, SONMOR_QZXA_BLK},
        {8, 0, 9, SONMOR_VL_BLK},
        {0, 4, 2, SONMOR_DVI_INT},
        {14, 0, 5, SONMOR_N64_BLK},
        {8, 0, 2, -1},  // DVI: not exported by the PC bank
        {8, 12, 0, -1},
        {8, 16, 3, -1},
    };
    for (const auto& c : cases) {
        SONMORI_seterror("No Error");
        EXPECT_EQ(bitstosamplerep(c.format, c.bits, c.compression), c.expected)
            << c.format << " " << c.bits << " " << c.compression;
        // The error text is checked only where no representation is found. The -1 result cannot be
        // confused with a real one, as 0 is a valid representation.
        if (c.expected < 0) {
            EXPECT_STREQ(SONMOR_lasterror(), "Couldn't convert bits/compression to samplerep.");
        }
    }
}

// Representation 16 still has a name and 17 does not. Numbers outside the range give the text
// "Unknown" and not a null pointer, so the result can be printed directly.
TEST_F(Sonmor, RepresentationNamesAndKeys) {
    EXPECT_STREQ(SONMOR_samplerepname(4), "Vocalith Block (10:1)");
    EXPECT_STREQ(SONMOR_samplerepkey(4), "vl_blk");
    EXPECT_STREQ(SONMOR_samplerepname(16), "MPEG Layer 3");
    EXPECT_STREQ(SONMOR_samplerepkey(0), "s16l_int");
    EXPECT_STREQ(SONMOR_samplerepname(17), "Unknown");
    EXPECT_STREQ(SONMOR_samplerepkey(-1), "Unknown");
}

// A text that is too long is cut, not refused: of 400 characters the first 255 remain.
TEST_F(Sonmor, ErrorTextStopsAt255Characters) {
    const std::string longtext(400, 'x');
    SONMORI_seterror(longtext.c_str());
    EXPECT_EQ(std::string(SONMOR_lasterror()), longtext.substr(0, 255));
}

TEST_F(Sonmor, NewRecordsCarryTheirDefaults) {
    SINFO* s = allocsinfo();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->soundcount, 1);
    EXPECT_EQ(s->chunkrate, 15.0f);
    EXPECT_EQ(s->element, -1);
    // The loop covers all sounds in the record although soundcount is 1. Code that raises
    // soundcount later therefore finds initialised sounds.
    for (const SSOUND& sound : s->sounds) {
        // The first envelope point carries the largest positive 32-bit signed duration, and the
        // duration of 0 follows in the second point.
        EXPECT_EQ(sound.envelope[0].duration, 0x7FFFFFFFu);
        EXPECT_EQ(sound.envelope[0].level, 127u);
        EXPECT_EQ(sound.envelope[1].duration, 0u);
        EXPECT_EQ(sound.dataoffset, -1);
        EXPECT_EQ(sound.angles[3], -1);
        // Unset fields hold -1 because 0 is a real value for them: it is the representation
        // SONMOR_S16L_INT, and for loopstart the first sample.
        EXPECT_EQ(sound.samplerep, -1);
        EXPECT_EQ(sound.layer8, -1);
        EXPECT_EQ(sound.layer5, -1);
        EXPECT_EQ(sound.loopstart, -1);
        EXPECT_EQ(sound.loopend, -1);
        EXPECT_EQ(sound.loopenable, 1);
        EXPECT_EQ(sound.pan, 64);
        EXPECT_EQ(sound.rootkey, 60);
        EXPECT_EQ(sound.highkey, 127);
        EXPECT_EQ(sound.panwidth, 1);
        EXPECT_EQ(sound.rate, 0u);
    }
    freesinfo(s);
}

TEST_F(Sonmor, CopyOfNoSoundsCopiesTheRecordOnly) {
    SINFO* s = allocsinfo();
    ASSERT_NE(s, nullptr);
    s->soundcount = 0;
    uint8_t table[SONMOR_TABLEBYTES] = {};
    // This block is on the stack, so handing it to the library's free would corrupt the heap. The
    // test relies on freesinfo and copysinfo going by soundcount and not by which pointers are
    // set.
    s->sounds[0].tables[1] = table;  // not in use: neither copied nor freed
    SINFO* d = allocsinfo();
    ASSERT_EQ(copysinfo(d, s), 1);
    // Equal bytes mean the pointer in the unused sound was copied as it stands. Both records then
    // hold the same address, which is harmless only while soundcount is 0.
    EXPECT_EQ(std::memcmp(d, s, sizeof(SINFO)), 0);
    freesinfo(d);
    freesinfo(s);
}

// The filled sound is sounds[1], so a copy that handled only the first sound would fail. Samples,
// tables and encoded data are separate blocks, and each must get new memory in the copy.
TEST_F(Sonmor, CopyDeepCopiesEveryOwnedBlockOfTheSoundsInUse) {
    SINFO* s = allocsinfo();
    ASSERT_NE(s, nullptr);
    s->soundcount = 2;
    SSOUND& a = s->sounds[1];
    a.channels = 2;
    a.count = 5;
    // channels and count have to be set first, because they are what the allocation can size
    // itself by. Success is 0 here, while copysinfo and freesinfo return 1 for success.
    ASSERT_EQ(allocsoundsamples(&a), 0);
    // The second channel is the negative of the first, so a copy that mixed up the channels would
    // show.
    for (int i = 0; i < 5; ++i) a.samples[0][i] = int16_t(i), a.samples[1][i] = int16_t(-i);
    a.moretables[1] = static_cast<uint8_t*>(MEM_liballoc(SONMOR_TABLEBYTES));
    std::memset(a.moretables[1], 0x5A, SONMOR_TABLEBYTES);
    a.encodedsize[1] = 3;
    a.encoded[1] = static_cast<uint8_t*>(MEM_liballoc(3));
    std::memcpy(a.encoded[1], "abc", 3);

    SINFO* d = allocsinfo();
    ASSERT_EQ(copysinfo(d, s), 1);
    const SSOUND& b = d->sounds[1];
    ASSERT_NE(b.samples[1], a.samples[1]);
    // 10 bytes are the 5 samples of 2 bytes each.
    EXPECT_EQ(std::memcmp(b.samples[1], a.samples[1], 10), 0);
    ASSERT_NE(b.moretables[1], a.moretables[1]);
    EXPECT_EQ(std::memcmp(b.moretables[1], a.moretables[1], SONMOR_TABLEBYTES), 0);
    ASSERT_NE(b.encoded[1], a.encoded[1]);
    EXPECT_EQ(std::memcmp(b.encoded[1], "abc", 3), 0);
    EXPECT_EQ(b.samples[2], nullptr);
    // The source is freed first, so the reads and the free of the copy below work only if no block
    // is shared.
    freesinfo(s);  // the copy lives on alone
    EXPECT_EQ(b.samples[1][4], -4);
    EXPECT_EQ(freesinfo(d), 1);
    EXPECT_EQ(freesinfo(nullptr), 0);
}

// The array starts out null and allocstates fills all SONMOR_MAXCHANNELS entries, returning 0 on
// success. freestates also clears the caller's pointers, so a stale state is not left behind in
// the array.
TEST_F(Sonmor, CodecStatesStartReset) {
    SONMOR_STATE* states[SONMOR_MAXCHANNELS] = {};
    ASSERT_EQ(allocstates(states), 0);
    for (SONMOR_STATE* s : states) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->loopstart, -1);
        EXPECT_EQ(s->loopend, -1);
        EXPECT_EQ(s->previous, 0);
        EXPECT_EQ(s->stream, 0);
    }
    freestates(states);
    EXPECT_EQ(states[0], nullptr);
}

// Angles depend on the channel count, so channels must be set before the call. Entries past the
// last channel become 0 and do not keep the -1 that marks an unset angle.
TEST_F(Sonmor, DefaultAnglesByChannelCount) {
    const struct {
        int channels;
        int32_t angles[4];
    } cases[] = {{1, {0, 0, 0, 0}},
                 {2, {57344, 8192, 0, 0}},
                 {3, {54613, 10922, 32768, 0}},
                 {4, {57344, 8192, 40960, 24576}}};
    for (const auto& c : cases) {
        SSOUND s;
        initsound(&s);
        s.channels = int8_t(c.channels);
        defaultangles(&s);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(s.angles[k], c.angles[k]) << c.channels << " " << k;
        // A second call must see that the angles are set and leave the caller's own value alone.
        s.angles[0] = 5;  // set angles stay
        defaultangles(&s);
        EXPECT_EQ(s.angles[0], 5);
    }
}

// 0xA5 is 10100101, so 3 bits give 101 = 5 and the next 5 give 00101 = 5. 0x0F is 00001111, whose
// first 6 bits give 3. The last read finds only 11 and fills up with four zeros: 110000 = 0x30.
// The position counts bits asked for, so it ends at 20 although the data holds 16.
TEST_F(Sonmor, BitReaderTakesBitsMostSignificantFirstAndZerosPastTheEnd) {
    const uint8_t bytes[] = {0xA5, 0x0F};
    SONMOR_BITREADER r;
    bitreaderinit(&r, bytes, sizeof bytes);
    EXPECT_EQ(bitreaderget(&r, 3), 5u);
    EXPECT_EQ(bitreaderget(&r, 5), 5u);
    EXPECT_EQ(bitreaderget(&r, 6), 3u);
    EXPECT_EQ(bitreaderget(&r, 6), 0x30u);
    EXPECT_EQ(r.position, 20u);
}

}  // namespace
