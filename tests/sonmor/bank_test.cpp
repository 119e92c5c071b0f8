// Bank and patch files: the tag writers, the layout of the files written, the sharing of
// tables, envelopes and sample blocks, and the way back into a SINFO.
#include "sonmor/bank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sonmor/samples.h"
#include "tests/support/signals.h"
#include "tests/support/tempdir.h"
#include "tolm/cmn/mem.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int16_t>;

// PC banks are little-endian, N64 and Mac banks big-endian, so a test must pick le32 or be32 for
// the header fields to suit the format.
enum { PCBANK = 8, PCPATCH = 9, PSXBANK = 11, PSXPATCH = 12, N64BANK = 14, N64PATCH = 15, MACBANK = 16 };

uint32_t le32(const Bytes& b, size_t at) { return ggetlsb(b.data() + at, 4); }
// Tag lengths and values are big-endian even in PC files, so walk relies on this for all
// platforms.
uint32_t be32(const Bytes& b, size_t at) { return sonmorbig(b.data() + at, 4); }

// One tag of a written list: where its tag byte lies, its length and value bytes.
struct Tag {
    int tag;
    size_t at;
    uint32_t length;
    int32_t value;  // sign-extended for lengths up to 4
};

// The tags of a list from `at` to its 0xFF (fillers and bare tags included, length 0).
std::vector<Tag> walk(const Bytes& b, size_t at) {
    std::vector<Tag> out;
    while (at < b.size()) {
        const int tag = b[at];
        // Tags from 0xFC up are single bytes without a length, so the walk moves on by one.
        if (tag >= 0xFC) {
            out.push_back({tag, at, 0, 0});
            ++at;
            if (tag == 0xFF) break;
            continue;
        }
        uint32_t length = b[at + 1];
        size_t value = at + 2;
        // A length byte of 255 is an escape: the real length follows in four bytes, which puts the
        // value six bytes behind the tag.
        if (length == 255) {
            length = be32(b, at + 2);
            value = at + 6;
        }
        int32_t v = 0;
        if (length > 0 && length <= 4) {
            // Moves the value's top bit to bit 31 and back down to spread the sign: a single byte
            // 0x80 is shifted by 24 both ways and becomes -128. Length 0 must stay out, as a shift
            // by 32 is undefined.
            const int shift = 32 - 8 * int(length);
            v = int32_t(sonmorbig(b.data() + value, int(length)) << shift) >> shift;
        }
        out.push_back({tag, at, length, v});
        at = value + length;
    }
    return out;
}

std::vector<Tag> named(const std::vector<Tag>& tags, int tag) {
    std::vector<Tag> out;
    for (const Tag& t : tags)
        if (t.tag == tag) out.push_back(t);
    return out;
}

// An element of sounds that point at caller-owned samples; freed with `release`.
struct Element {
    SINFO* sinfo = allocsinfo();
    std::vector<Samples> keep;
    Element() = default;
    // A copy would share the one sinfo, and both destructors would free it.
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    ~Element() {
        // The samples belong to the vectors in keep, so they are detached before freesinfo gets
        // the record. Tables are left attached.
        for (SSOUND& s : sinfo->sounds) {
            for (auto& p : s.samples) p = nullptr;
        }
        freesinfo(sinfo);
    }
    SSOUND& add(const std::vector<Samples>& channels, int rep, uint32_t rate = 22050) {
        // A new record already counts one sound, still without samples. The first add fills that
        // slot and later ones append, so soundcount matches the number of calls.
        SSOUND& s =
            sinfo->sounds[sinfo->soundcount == 1 && !sinfo->sounds[0].samples[0] ? 0 : sinfo->soundcount++];
        s.channels = int8_t(channels.size());
        // The first channel sets the count for the whole sound, so the other channels must be at
        // least as long.
        s.count = uint32_t(channels[0].size());
        s.rate = rate;
        s.samplerep = int8_t(rep);
        keep.reserve(64);
        for (size_t c = 0; c < channels.size(); ++c) {
            keep.push_back(channels[c]);
            s.samples[c] = keep.back().data();
        }
        return s;
    }
};

// Makes a table that counts up from the seed, wrapping at 256, so that tables with different seeds
// differ in every byte. It comes from the library's allocator because Element leaves tables
// attached when it frees the record.
uint8_t* table(uint8_t seed) {
    auto* t = static_cast<uint8_t*>(MEM_liballoc(SONMOR_TABLEBYTES));
    for (int i = 0; i < SONMOR_TABLEBYTES; ++i) t[i] = uint8_t(seed + i);
    return t;
}

class SonmorBanks : public ::testing::Test {
  protected:
    void SetUp() override {
        MEM_startup();
        // Resets the error text, so that a message left by an earlier test cannot satisfy a check
        // here.
        SONMORI_seterror("No Error");
    }
    TempDir dir;

    // Writes the elements (element number, record) in order; the last result of any call.
    int save(int format, const std::vector<std::pair<int, SINFO*>>& elements, Bytes* bytes = nullptr) {
        GFILE* f = gwopen(dir.file("out.bin").c_str());
        SINSTANCE* instance = nullptr;
        int result = SONMOR_create(f, &instance, format);
        for (const auto& e : elements)
            if (result) result = SONMOR_write(instance, e.second, e.first);
        // Closing may replace the error text, so it is saved first and put back below if creating
        // or writing had already failed.
        const std::string failure = SONMOR_lasterror();
        // The instance starts as null and is closed only if SONMOR_create set it. A failed write
        // still goes through the close.
        const int closed = instance ? SONMOR_wclose(instance) : 0;
        gclose(f);
        // The close result counts only when all went well before it. That is how an empty bank
        // fails: creating it succeeds and closing it reports the missing patches.
        if (result)
            result = closed;
        else
            SONMORI_seterror(failure.c_str());
        // The bytes are read after gclose, and also when saving failed.
        if (bytes) *bytes = dir.read("out.bin");
        return result;
    }

    // Returns null if opening, parsing or reading fails; otherwise the caller owns the record and
    // must free it. With withsamples false only the patch is parsed, which suits files that have
    // no sample data.
    SINFO* load(int format, int element, bool withsamples = true) {
        GFILE* f = gopen(dir.file("out.bin").c_str());
        SINSTANCE* instance = nullptr;
        SINFO* sinfo = nullptr;
        // A successful open returns the number of elements, 3 for the sparse bank below, so any
        // positive result counts.
        if (SONMOR_open(f, &instance, format) >= 1) {
            if (SONMOR_info(instance, &sinfo, element) && sinfo && withsamples &&
                !SONMOR_read(instance, sinfo, element)) {
                freesinfo(sinfo);
                sinfo = nullptr;
            }
            SONMOR_close(instance);
        }
        gclose(f);
        return sinfo;
    }

    int identify() {
        GFILE* f = gopen(dir.file("out.bin").c_str());
        const int format = SONMOR_identify(f);
        gclose(f);
        return format;
    }
};

// One to three bytes are used when the signed value fits, and zero takes none at all. The
// three-byte range is lopsided: it reaches down to -8388608, but upwards it stops at 0x7FFF00, so
// 0x7FFF01 already takes four.
TEST(SonmorTags, WriterTakesTheShortestSignedLength) {
    struct Case {
        int32_t value;
        size_t length;
    } cases[] = {
        {0, 0},        {127, 1},      {-128, 1},    {128, 2},      {-32768, 2},   {32768, 3},
        {0x7FFF00, 3}, {0x7FFF01, 4}, {8388500, 4}, {-8388608, 3}, {-8388609, 4}, {INT32_MIN, 4},
    };
    for (const Case& c : cases) {
        SONMOR_TAGS t;
        // The third argument is the default, and a value equal to it would write no tag; -1 is
        // therefore kept out of the cases.
        writetag(&t, 20, -1, c.value);
        ASSERT_EQ(t.bytes.size(), 2 + c.length) << c.value;
        EXPECT_EQ(t.bytes[1], c.length);
        EXPECT_EQ(walk(t.bytes, 0)[0].value, c.value) << c.value;
    }
    // Nothing is written when the value equals its default or when the data pointer is null.
    SONMOR_TAGS same;
    writetag(&same, 20, 8388500, 8388500);
    writetagfixed(&same, 21, 7, 7, 4);
    writetagdata(&same, 22, nullptr, 4);
    EXPECT_TRUE(same.bytes.empty());
    SONMOR_TAGS fixed;
    // SONMOR_ALWAYS in place of a default forces the tag out, and the fixed length keeps all four
    // bytes even for a value as small as 5.
    writetagfixed(&fixed, 0x88, SONMOR_ALWAYS, 5, 4);
    EXPECT_EQ(fixed.bytes, (Bytes{0x88, 4, 0, 0, 0, 5}));
    SONMOR_TAGS longdata;
    const Bytes blob(300, 9);
    writetagdata(&longdata, 0x98, blob.data(), 300);
    // 300 does not fit the length byte, so 255 and a four-byte length follow the tag: 1 x 256 +
    // 44. With the data that makes 6 + 300 = 306 bytes.
    EXPECT_EQ(Bytes(longdata.bytes.begin(), longdata.bytes.begin() + 6), (Bytes{0x98, 255, 0, 0, 1, 44}));
    EXPECT_EQ(longdata.bytes.size(), 306u);
}

TEST(SonmorTags, TimbreDefaultsByPlatform) {
    // Indexed by tag number, so t[0xA0] is the default for tag 0xA0.
    int32_t t[SONMOR_TIMBRETAGS];
    const int32_t code[3] = {10, 5, 6}, compression[3] = {0, 6, 5};
    for (int platform = 0; platform < 3; ++platform) {
        ASSERT_EQ(resettimbre(t, platform), 1);
        EXPECT_EQ(t[0xA0], code[platform]);
        EXPECT_EQ(t[0x83], compression[platform]);
        EXPECT_EQ(t[0x84], 22050);
        EXPECT_EQ(t[5], -1);
        EXPECT_EQ(t[27], 15);
        EXPECT_EQ(t[3], 0);
    }
    EXPECT_EQ(resettimbre(t, 3), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "Platform not supported in resettimbre.");
}

TEST_F(SonmorBanks, SparseElementsLeaveZeroOffsetsAndIdentifyByTheFirstPatch) {
    Element a, b;
    a.add({soundfix::sine(300, 0.02, 9000)}, SONMOR_S16L_BLK);
    b.add({soundfix::sine(200, 0.03, 9000)}, SONMOR_S8_BLK);
    Bytes file;
    ASSERT_EQ(save(PCBANK, {{0, a.sinfo}, {2, b.sinfo}}, &file), 1) << SONMOR_lasterror();
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 6), (Bytes{'B', 'N', 'K', 'l', 4, 0}));
    // The count is the highest element plus one, so the unused element 1 takes up an offset as
    // well.
    EXPECT_EQ(ggetlsb(file.data() + 6, 2), 3u);
    EXPECT_EQ(le32(file, 16), 0u);
    EXPECT_EQ(le32(file, 20), 32u - 20u);  // the first patch follows the header
    EXPECT_EQ(le32(file, 24), 0u);
    // Each patch offset is relative to its own field, and the one for element 2 lies at 20 + 2 x 4
    // = 28.
    const uint32_t second = 28 + le32(file, 28);
    EXPECT_EQ(second % 4, 0u);
    EXPECT_EQ(Bytes(file.begin() + second, file.begin() + second + 4), (Bytes{'P', 'T', 0, 0}));
    EXPECT_EQ(le32(file, 8) % 8, 0u);
    // Offset 8 holds the start of the sample area and offset 12 its size; together they must reach
    // the end of the file.
    EXPECT_EQ(le32(file, 8) + le32(file, 12), file.size());
    EXPECT_EQ(identify(), PCBANK);

    // The first offset being zero must not hide the bank from its is-test.
    std::memset(file.data() + 20, 0, 4);
    dir.write("out.bin", file);
    EXPECT_EQ(identify(), PCBANK);
    // Starts as a non-null value that is never followed, so the check below shows that SONMOR_info
    // sets the pointer to null for an empty element and still reports success.
    SINFO* empty = reinterpret_cast<SINFO*>(1);
    GFILE* f = gopen(dir.file("out.bin").c_str());
    SINSTANCE* instance = nullptr;
    ASSERT_EQ(SONMOR_open(f, &instance, PCBANK), 3);
    EXPECT_EQ(SONMOR_info(instance, &empty, 1), 1);
    EXPECT_EQ(empty, nullptr);
    SINFO probe;
    initsinfo(&probe);
    EXPECT_EQ(SONMOR_read(instance, &probe, 1), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "Can't read empty bank element.");
    SONMOR_close(instance);
    gclose(f);
}

TEST_F(SonmorBanks, IdenticalTablesEnvelopesAndSamplesAreStoredOnce) {
    const Samples tone = soundfix::sine(400, 0.02, 9000);
    Element e;
    for (int i = 0; i < 3; ++i) {
        SSOUND& s = e.add({tone}, SONMOR_S16L_BLK);
        // The first two sounds get separate allocations with equal bytes, so sharing has to go by
        // content and not by pointer.
        s.tables[0] = table(i == 2 ? 50 : 1);  // the third sound's table differs
        s.envsegments = 2;
        s.envelope[0] = {100, 127};
        s.envelope[1] = {200, 0};
        s.lowkey = uint8_t(10 * i);
    }
    Bytes file;
    ASSERT_EQ(save(PCBANK, {{0, e.sinfo}}, &file), 1) << SONMOR_lasterror();
    // With one element the header ends at 20 + 4 = 24, where the patch starts; its tags follow
    // four bytes later.
    const std::vector<Tag> tags = walk(file, 24 + 4);
    // Table and envelope positions are counted from the first byte of the tag's value, two bytes
    // behind the tag. Equal targets therefore need different values, as the tags lie at different
    // places.
    const auto target = [&](const Tag& t) { return t.at + 2 + size_t(t.value); };
    const auto tables = named(tags, 18), envelopes = named(tags, 25), data = named(tags, 0x88);
    ASSERT_EQ(tables.size(), 3u);
    ASSERT_EQ(envelopes.size(), 3u);
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(target(tables[0]), target(tables[1]));
    EXPECT_NE(target(tables[0]), target(tables[2]));
    EXPECT_EQ(target(envelopes[0]), target(envelopes[1]));
    EXPECT_EQ(target(envelopes[1]), target(envelopes[2]));
    EXPECT_EQ(data[0].value, data[1].value);
    EXPECT_EQ(data[1].value, data[2].value);
    EXPECT_EQ(le32(file, 12), 800u);  // one block of 400 16-bit samples
    EXPECT_EQ(Bytes(file.begin() + long(target(tables[2])), file.begin() + long(target(tables[2])) + 2),
              (Bytes{50, 51}));
    // An envelope segment takes 8 bytes with the duration first, so the second duration lies at
    // offset 8.
    EXPECT_EQ(le32(file, target(envelopes[0]) + 8), 200u);

    SINFO* back = load(PCBANK, 0);
    ASSERT_NE(back, nullptr) << SONMOR_lasterror();
    ASSERT_EQ(back->soundcount, 3);
    // Sharing must not show after loading: each sound gets its own key range, table, envelope and
    // samples back, in the order written.
    for (int i = 0; i < 3; ++i) {
        const SSOUND& s = back->sounds[i];
        EXPECT_EQ(s.lowkey, 10 * i);
        EXPECT_EQ(s.envsegments, 2);
        EXPECT_EQ(s.envelope[1].duration, 200u);
        ASSERT_NE(s.tables[0], nullptr);
        EXPECT_EQ(s.tables[0][0], i == 2 ? 50 : 1);
        EXPECT_EQ(Samples(s.samples[0], s.samples[0] + s.count), tone);
    }
    freesinfo(back);
}

TEST_F(SonmorBanks, DefaultEnvelopeWritesNoTag) {
    Element plain, shaped;
    plain.add({soundfix::sine(100, 0.02, 9000)}, SONMOR_S8_BLK);
    SSOUND& s = shaped.add({soundfix::sine(100, 0.02, 9000)}, SONMOR_S8_BLK);
    // Only the first segment is set and envsegments stays as allocated; that alone must be enough
    // to bring out the tag.
    s.envelope[0] = {0x7FFFFFFF, 126};
    Bytes a, b;
    ASSERT_EQ(save(PCBANK, {{0, plain.sinfo}}, &a), 1);
    ASSERT_EQ(save(PCBANK, {{0, shaped.sinfo}}, &b), 1);
    EXPECT_TRUE(named(walk(a, 28), 25).empty());
    EXPECT_EQ(named(walk(b, 28), 25).size(), 1u);
}

TEST_F(SonmorBanks, ElementRangeAndRepeatsFail) {
    Element e;
    e.add({soundfix::sine(100, 0.02, 9000)}, SONMOR_S8_BLK);
    EXPECT_EQ(save(PCBANK, {{512, e.sinfo}}), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "QZK bank valid elements are 0..511. 512 is invalid.");
    // The first write of element 5 succeeds, and the second is the one refused.
    EXPECT_EQ(save(PCBANK, {{5, e.sinfo}, {5, e.sinfo}}), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "An attempt to write to the same sinfo index was made.");
    EXPECT_EQ(save(PCPATCH, {{1, e.sinfo}}), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "A patch file can only contain element 0.");
    EXPECT_EQ(save(PCBANK, {}), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "No patches in bank to write.");
    // Joins the mono sound already in the element, so a single stereo sound with a 3D method is
    // enough to refuse the whole element.
    SSOUND& stereo = e.add({soundfix::sine(100, 0.02, 9000), soundfix::sine(100, 0.02, 9000)}, SONMOR_S8_BLK);
    stereo.method3d = 1;
    EXPECT_EQ(save(PCBANK, {{0, e.sinfo}}), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "Dolby or DS3D 3d method requires mono samples.");
}

// A looped two-channel N64 sound: loop records, codebooks and the data size, by representation.
TEST_F(SonmorBanks, N64LoopedStereoLayouts) {
    struct Case {
        int rep;
        uint8_t looplength;
        bool books;
    } cases[] = {{SONMOR_N64_BLK, 44, true}, {SONMOR_S16B_BLK, 12, false}};
    for (const Case& c : cases) {
        Element e;
        SSOUND& s = e.add({soundfix::sine(640, 0.01, 9000), soundfix::sine(640, 0.017, 9000)}, c.rep);
        // The loop end is inclusive and nothing behind it is stored: 479 + 1 = 480 of the 640
        // samples reach the file, which the size checks below depend on.
        s.loopstart = 160;
        s.loopend = 479;
        Bytes file;
        ASSERT_EQ(save(N64BANK, {{0, e.sinfo}}, &file), 1) << c.rep << ": " << SONMOR_lasterror();
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{'B', 'N', 'K', 'b'}));
        const size_t patch = 20 + be32(file, 20);
        const std::vector<Tag> tags = walk(file, patch + 4);
        size_t zero = 0;
        // Finds the last 0x8A tag, which ends the part of the list not checked here. An index of 0
        // doubles as not found.
        for (size_t i = 0; i < tags.size(); ++i)
            if (tags[i].tag == 0x8A) zero = i;
        ASSERT_GT(zero, 0u) << c.rep;
        std::vector<int> after;
        // Fillers only move the next tag to its alignment and vary with the position, so they are
        // left out of the order check.
        for (size_t i = zero + 1; i < tags.size(); ++i)
            if (tags[i].tag != 0xFC) after.push_back(tags[i].tag);
        const std::vector<int> expected = c.books ? std::vector<int>{0x8D, 0x8D, 0x8F, 0x90, 0x8C, 0xFF}
                                                  : std::vector<int>{0x8D, 0x8D, 0x8C, 0xFF};
        EXPECT_EQ(after, expected) << c.rep;
        // A tag at 2 modulo 4 puts its value, two bytes further on, on a multiple of 4.
        EXPECT_EQ(tags[zero].at % 4, 2u);
        for (const Tag& loop : named(tags, 0x8D)) {
            // A loop record starts with three words, 12 bytes in all. The ADPCM form adds 32 bytes
            // to them.
            EXPECT_EQ(loop.length, c.looplength);
            EXPECT_EQ(loop.at % 4, 2u);
            EXPECT_EQ(be32(file, loop.at + 2), 160u);
            EXPECT_EQ(be32(file, loop.at + 6), 479u);
            EXPECT_EQ(be32(file, loop.at + 10), 0xFFFFFFFFu);
        }
        for (int book : {0x8F, 0x90}) {
            for (const Tag& t : named(tags, book)) {
                EXPECT_EQ(t.length, 136u);
                // Codebooks need more than loop records: 6 modulo 8 puts the value on a multiple
                // of 8.
                EXPECT_EQ(t.at % 8, 6u);
            }
        }
        const Tag size = named(tags, 0x8C).at(0);
        const uint32_t area = be32(file, 12);
        // 16 samples of ADPCM take 9 bytes a channel; plain 16-bit data takes 2 a sample.
        EXPECT_EQ(uint32_t(size.value), c.books ? 480u / 16 * 9 : 480u * 2) << c.rep;
        EXPECT_EQ(area, c.books ? 2 * 480u / 16 * 9 : 2 * 480u * 2) << c.rep;
    }
}

TEST_F(SonmorBanks, OneVocalithSoundMakesTheSmallestPcBank) {
    Element e;
    e.add({soundfix::sine(2000, 0.02, 9000)}, SONMOR_VL_BLK);
    Bytes file;
    ASSERT_EQ(save(PCBANK, {{0, e.sinfo}}, &file), 1) << SONMOR_lasterror();
    EXPECT_EQ(ggetlsb(file.data() + 6, 2), 1u);
    EXPECT_EQ(le32(file, 20), 4u);  // the patch at 24, right behind the header
    const std::vector<Tag> tags = walk(file, 28);
    const Tag end = tags.back();
    EXPECT_EQ(end.tag, 0xFF);
    const uint32_t area = le32(file, 8);
    // The end of the tag list is rounded up to a multiple of 8: a list whose last byte is at 60
    // ends at 61 and the area starts at 64.
    EXPECT_EQ(area, (end.at + 1 + 7) / 8 * 8);  // no tables or envelopes in between
    for (size_t i = end.at + 1; i < area; ++i) EXPECT_EQ(file[i], 0);
    EXPECT_EQ(named(tags, 0xA0).at(0).value, SONMOR_VL_BLK);
    EXPECT_EQ(uint32_t(named(tags, 0x88).at(0).value), area + 1);  // behind the block's marker byte
    EXPECT_EQ(file.size() % 4, 0u);
    EXPECT_EQ(area + le32(file, 12), file.size());
}

// Each importable format: SINFO to file to SINFO, the samples within the codec's bound.
TEST_F(SonmorBanks, ImportableFormatsRoundTrip) {
    struct Case {
        int format, rep, channels;
        double bound;  // 0: exact
        int32_t lead;  // samples the stored form puts in front
    } cases[] = {
        {PCBANK, SONMOR_S16L_BLK, 2, 0, 0},   {PCBANK, SONMOR_S8_BLK, 1, 30, 0},
        {PCBANK, SONMOR_QZXA_BLK, 2, 20, 0},  {PCBANK, SONMOR_VL_BLK, 1, 6, 0},
        {PCPATCH, SONMOR_S16L_BLK, 3, 0, 0},  {PCPATCH, SONMOR_QZXA_BLK, 1, 20, 0},
        {PSXBANK, SONMOR_VAG_BLK, 2, 20, 28}, {PSXPATCH, SONMOR_VAG_BLK, 1, 20, 28},
        {N64BANK, SONMOR_S16B_BLK, 2, 0, 0},  {N64BANK, SONMOR_VL_BLK, 1, 6, 0},
        {N64PATCH, SONMOR_S16B_BLK, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const int32_t n = 3000;
        Element e;
        std::vector<Samples> in;
        // Each channel gets its own frequency, so swapped channels would fail the comparison.
        for (int k = 0; k < c.channels; ++k) in.push_back(soundfix::sine(n, 0.01 + 0.005 * k, 12000));
        SSOUND& s = e.add(in, c.rep, 16000);
        // These values must survive the way through the tags, among them negative ones and 70000,
        // which needs three bytes.
        s.pan = 20;
        s.volume = 100;
        s.rootkey = 48;
        s.finetune = -300;
        s.layer5 = 70000;
        s.vibratodepth = -5;
        s.tables[2] = table(3);
        e.sinfo->pitchspread = 12;
        ASSERT_EQ(save(c.format, {{0, e.sinfo}}), 1)
            << c.format << "/" << c.rep << ": " << SONMOR_lasterror();
        EXPECT_EQ(identify(), c.format) << c.format << "/" << c.rep;
        SINFO* back = load(c.format, 0);
        ASSERT_NE(back, nullptr) << c.format << "/" << c.rep << ": " << SONMOR_lasterror();
        const SSOUND& b = back->sounds[0];
        EXPECT_EQ(back->soundcount, 1);
        EXPECT_EQ(back->pitchspread, 12);
        EXPECT_EQ(b.samplerep, c.rep);
        EXPECT_EQ(b.channels, c.channels);
        EXPECT_EQ(b.rate, 16000u);
        EXPECT_EQ(b.pan, 20);
        EXPECT_EQ(b.volume, 100);
        EXPECT_EQ(b.rootkey, 48);
        EXPECT_EQ(b.finetune, -300);
        EXPECT_EQ(b.layer5, 70000);
        EXPECT_EQ(b.vibratodepth, -5);
        ASSERT_NE(b.tables[2], nullptr);
        EXPECT_EQ(b.tables[2][127], uint8_t(3 + 127));
        // Block codecs may give back more than was put in, since 3000 is no multiple of 28, so
        // only a lower limit is checked.
        ASSERT_GE(int32_t(b.count), n + c.lead);
        for (int k = 0; k < c.channels; ++k) {
            // Skips the leading samples and cuts off any padding, leaving exactly the n samples to
            // compare.
            const Samples got(b.samples[k] + c.lead, b.samples[k] + c.lead + n);
            if (c.bound == 0)
                EXPECT_EQ(got, in[size_t(k)]) << c.format << "/" << c.rep << " channel " << k;
            else
                EXPECT_GT(soundfix::snr(in[size_t(k)], got), c.bound)
                    << c.format << "/" << c.rep << " channel " << k;
        }
        freesinfo(back);
    }
}

TEST_F(SonmorBanks, ExportOnlyMacBankIsBigEndian) {
    Element e;
    e.add({soundfix::sine(100, 0.02, 9000)}, SONMOR_S16B_BLK);
    Bytes file;
    ASSERT_EQ(save(MACBANK, {{0, e.sinfo}}, &file), 1) << SONMOR_lasterror();
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{'B', 'N', 'K', 'b'}));
    EXPECT_EQ(sonmorbig(file.data() + 6, 2), 1u);
    const size_t patch = 20 + be32(file, 20);
    // The third byte of a patch names the platform; it is 0 in the PC bank above and 3 here.
    EXPECT_EQ(file[patch + 2], 3);
    // Mac's own default representation is 7: no 0xA0 tag for it.
    EXPECT_TRUE(named(walk(file, patch + 4), 0xA0).empty());
    // A Mac bank can be written but is not recognised on the way back, so no format matches.
    EXPECT_EQ(identify(), -1);
}

// Hostile patch files: positions outside the file, too many sounds, unknown tags.
TEST_F(SonmorBanks, ParsingStaysInsideTheFile) {
    // Wraps a tag list in a patch header and adds 200 zero bytes. The tags start at 4, so the
    // value of a first tag starts at 6, and positions count from there.
    const auto patch = [](const Bytes& tags) {
        Bytes b{'P', 'T', 0, 0};
        b.insert(b.end(), tags.begin(), tags.end());
        b.resize(b.size() + 200, 0);
        return b;
    };
    struct Case {
        const char* name;
        Bytes tags;
        bool ok;
    } cases[] = {
        {"table before the file", {18, 4, 0xFF, 0xFF, 0xF0, 0x00, 0xFF}, false},
        {"table beyond the end", {18, 4, 0x00, 0x01, 0x00, 0x00, 0xFF}, false},
        {"envelope beyond the end", {25, 4, 0x00, 0x10, 0x00, 0x00, 0xFF}, false},
        {"table inside", {18, 4, 0, 0, 0, 8, 0xFF}, true},
        {"tags above 160 ignored", {200, 1, 5, 161, 2, 1, 2, 0xFF}, true},
        {"long tag 0x8D loop", {0x8D, 12, 0, 0, 0, 1, 0, 0, 0, 9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true},
    };
    for (const Case& c : cases) {
        dir.write("out.bin", patch(c.tags));
        // Only the parsing is under test, and these files carry no sample data.
        SINFO* s = load(PCPATCH, 0, false);
        // The first value is -4096 and points before the file; 65536 and 1048576 point far past
        // its end. The accepted table lies at 6 + 8 = 14, within the zero padding.
        EXPECT_EQ(s != nullptr, c.ok) << c.name << ": " << SONMOR_lasterror();
        if (s && std::string(c.name) == "long tag 0x8D loop") {
            EXPECT_EQ(s->sounds[0].loopstart, 1);
            EXPECT_EQ(s->sounds[0].loopend, 9);
        }
        freesinfo(s);
    }
    Bytes many;
    // 0xFE separates two sounds, so 32 of them make 33 sounds, one more than a patch may hold.
    for (int i = 0; i < 32; ++i) many.push_back(0xFE);  // 33 sounds
    many.push_back(0xFF);
    dir.write("out.bin", patch(many));
    EXPECT_EQ(load(PCPATCH, 0, false), nullptr);
    EXPECT_STREQ(SONMOR_lasterror(), "Too many sounds in patch.");
    // Dropping one separator leaves exactly 32 sounds, the largest number that must still load.
    many.erase(many.begin());
    dir.write("out.bin", patch(many));
    SINFO* full = load(PCPATCH, 0, false);
    ASSERT_NE(full, nullptr) << SONMOR_lasterror();
    EXPECT_EQ(full->soundcount, 32);
    freesinfo(full);
}

}  // namespace
