/*
 * Checks the reading of sound banks and streams on images built in memory. For a bank the path
 * runs from the offset table to a patch's tag list, through SOUND_nexttag up to the section tag,
 * then to the section's fields and its sample data; a stream is walked chunk by chunk. The readers
 * share a cursor that each call moves forward, so they have to be called in that order. Positions
 * outside the image must come back as null, false or an end tag. Splitting stereo and preparing a
 * bank change the bytes in place, so those tests compare the buffer afterwards.
 */
#include "sound/bankfmt.h"

#include "tests/support/soundbank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using soundfix::Bytes;

// Tag 7 is written first, and several tests recognise the start of a patch's tag list by that
// byte.
soundfix::Patch monopatch(int32_t count, const Bytes& data, int32_t bits = 16, int32_t compression = 0) {
    soundfix::Patch p;
    soundfix::Layer l;
    l.tags = {{7, 60}, {14, 100}};
    l.section.count = count;
    l.section.bits = bits;
    l.section.compression = compression;
    l.section.data = {data};
    p.layers = {l};
    return p;
}

TEST(SoundBankFormat, OffsetTableFollowsTheLayoutByte) {
    const Bytes data = soundfix::pcm16({1, 2, 3, 4});
    for (uint8_t layout : {uint8_t{4}, uint8_t{3}}) {
        // The second patch has no layers and is stored with offset 0. It still counts towards the
        // 2 patches, but looking it up gives null, just like a number out of range.
        Bytes image = soundfix::writebank({monopatch(4, data), soundfix::Patch{{}, false, true}}, layout);
        const uint32_t size = static_cast<uint32_t>(image.size());
        EXPECT_EQ(SOUND_bankpatchcount(image.data(), size), 2);
        const uint8_t* list = SOUND_bankpatch(image.data(), size, 0);
        ASSERT_NE(list, nullptr) << int(layout);
        EXPECT_EQ(list[0], 7);                                       // first tag of the layer
        EXPECT_EQ(SOUND_bankpatch(image.data(), size, 1), nullptr);  // offset 0: no patch
        EXPECT_EQ(SOUND_bankpatch(image.data(), size, 2), nullptr);
        EXPECT_EQ(SOUND_bankpatch(image.data(), size, -1), nullptr);
        // The sample data lies at the end of the image, so the header may not reach into its last
        // data.size() bytes.
        EXPECT_LE(SOUND_bankheaderbytes(image.data(), size), size - data.size());
    }
}

TEST(SoundBankFormat, LongLeadPatchSkipsEightBytes) {
    soundfix::Patch p = monopatch(1, soundfix::pcm16({5}));
    p.longlead = true;
    Bytes image = soundfix::writebank({p});
    const uint8_t* list = SOUND_bankpatch(image.data(), static_cast<uint32_t>(image.size()), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], 7);
}

TEST(SoundBankFormat, TagValues) {
    // Values are big-endian and sign-extended from their own length, so 80 00 00 is -8388608 while
    // 01 02 is 258. The leading FC is passed over without being reported: the first call returns
    // tag 1. In the blob added below, the length byte FF says that the real length follows in four
    // bytes, and 00 00 01 2C is 300.
    const Bytes list = {
        0xFC, 0x01, 0x03, 0x80, 0x00, 0x00,  // 3 bytes 80 00 00
        0x02, 0x01, 0xFF,                    // 1 byte FF
        0x03, 0x00,                          // length 0
        0x05, 0x02, 0x01, 0x02,              // 258
    };
    Bytes withblob = list;
    withblob.insert(withblob.end(), {0x06, 0xFF, 0x00, 0x00, 0x01, 0x2C});
    withblob.insert(withblob.end(), 300, 0xAB);
    withblob.insert(withblob.end(), {0xFD, 0xFE, 0xFF});
    const uint8_t* c = withblob.data();
    const uint8_t* end = c + withblob.size();
    int32_t v = 0;
    const uint8_t* where = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(SOUND_nexttag(&c, end, &v, &where, &length), 1);
    EXPECT_EQ(v, -8388608);
    EXPECT_EQ(SOUND_nexttag(&c, end, &v, &where, &length), 2);
    EXPECT_EQ(v, -1);
    EXPECT_EQ(SOUND_nexttag(&c, end, &v, &where, &length), 3);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(SOUND_nexttag(&c, end, &v, &where, &length), 5);
    EXPECT_EQ(v, 258);
    EXPECT_EQ(SOUND_nexttag(&c, end, &v, &where, &length), 6);
    EXPECT_EQ(v, 258);  // a blob keeps the previous integer
    EXPECT_EQ(length, 300u);
    EXPECT_EQ(where[0], 0xAB);
    EXPECT_EQ(SOUND_nexttag(&c, end, &v, &where, &length), SOUND_TAGSECTION);
    EXPECT_EQ(SOUND_nexttag(&c, end, &v, &where, &length), SOUND_TAGLAYEREND);
    EXPECT_EQ(SOUND_nexttag(&c, end, &v, &where, &length), SOUND_TAGEND);
    EXPECT_EQ(SOUND_nexttag(&c, end, &v, &where, &length), SOUND_TAGEND);
    // A value that runs past the end ends the list.
    Bytes cut = {0x06, 0xFF, 0x00, 0x00, 0x01, 0x2C, 1, 2, 3};
    // The blob claims 300 bytes and 3 are there. The cursor is moved to the end as well, so
    // further calls cannot read from the middle of the broken value.
    c = cut.data();
    EXPECT_EQ(SOUND_nexttag(&c, cut.data() + cut.size(), &v, &where, &length), SOUND_TAGEND);
    EXPECT_EQ(c, cut.data() + cut.size());
}

TEST(SoundBankFormat, SectionCodes) {
    // With explicitformat 0 the code comes from the compression (7 gives 10, 9 gives 4, 5 gives
    // 6), and for other compressions from the bits: 8 gives 9, anything else 8. With
    // explicitformat 1 the stored code is returned as it is, except that 0 becomes 8 and 2 becomes
    // 9.
    struct Case {
        int32_t explicitformat, code, compression, bits, want;
    } cases[] = {
        {0, 0, 0, 16, 8},   {0, 0, 0, 8, 9},  {0, 0, 0, 12, 8}, {0, 0, 7, 4, 10},
        {0, 0, 9, 16, 4},   {0, 0, 5, 16, 6}, {0, 0, 3, 16, 8}, {1, 10, 0, 16, 10},
        {1, 64, 0, 16, 64}, {1, 7, 0, 16, 7}, {1, 0, 0, 16, 8}, {1, 2, 0, 16, 9},
    };
    for (const Case& k : cases) {
        SOUNDSECTION s{};
        s.explicitformat = k.explicitformat;
        s.code = k.code;
        s.compression = k.compression;
        s.bits = k.bits;
        EXPECT_EQ(SOUND_sectioncode(&s), k.want) << k.explicitformat << " " << k.code << " " << k.compression;
    }
    // Code 8 takes two bytes a frame and code 9 takes one. Code 10 is packed, and 29 frames need
    // 30 bytes.
    EXPECT_EQ(SOUND_channelbytes(10, 29), 30u);
    EXPECT_EQ(SOUND_channelbytes(8, 10), 20u);
    EXPECT_EQ(SOUND_channelbytes(9, 10), 10u);
}

TEST(SoundBankFormat, SectionDefaultsAndDataWithinTheImage) {
    const Bytes data = soundfix::pcm16(std::vector<int16_t>(1000, 7));
    Bytes image = soundfix::writebank({monopatch(1000, data)});
    const uint32_t size = static_cast<uint32_t>(image.size());
    const uint8_t* c = SOUND_bankpatch(image.data(), size, 0);
    int32_t v = 0;
    // Leaves the cursor just behind the section tag, where SOUND_readsection has to begin. The
    // list must contain a section, because at its end SOUND_nexttag keeps returning SOUND_TAGEND
    // and the loop would not finish.
    while (SOUND_nexttag(&c, image.data() + size, &v, nullptr, nullptr) != SOUND_TAGSECTION) {
    }
    SOUNDSECTION s;
    SOUND_readsection(&c, image.data() + size, &s);
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.rate, 22050);
    EXPECT_EQ(s.count, 1000);
    EXPECT_EQ(s.loopstart, -1);
    EXPECT_EQ(s.loopend, -1);
    uint8_t* d = SOUND_sectiondata(image.data(), size, &s, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d, image.data() + size - data.size());
    // One frame more than the image holds: refused.
    s.count = 1001;
    // The data starts 2000 bytes before the end of the image, and 1001 frames of 16 bits need
    // 2002.
    EXPECT_EQ(SOUND_sectiondata(image.data(), size, &s, 0), nullptr);
    s.count = 1000;
    s.offsets[0] = -4;
    EXPECT_EQ(SOUND_sectiondata(image.data(), size, &s, 0), nullptr);
    EXPECT_EQ(SOUND_sectiondata(image.data(), size, &s, 1), nullptr);
}

TEST(SoundBankFormat, SplitStereoPlanes) {
    std::vector<int16_t> left(1000), right(1000);
    for (int i = 0; i < 1000; ++i) {
        left[i] = static_cast<int16_t>(i);
        right[i] = static_cast<int16_t>(-i);
    }
    // Left and right samples alternate before the call. Afterwards the same buffer holds the whole
    // left plane and then the whole right one, which starts at byte 2000.
    Bytes d16 = soundfix::interleave16(left, right);
    SOUND_splitstereo(d16.data(), 1000, 0);
    EXPECT_EQ(d16, [&] {
        Bytes b = soundfix::pcm16(left);
        Bytes r = soundfix::pcm16(right);
        b.insert(b.end(), r.begin(), r.end());
        return b;
    }());

    Bytes d8;
    for (int i = 0; i < 301; ++i) {
        d8.push_back(static_cast<uint8_t>(i));
        d8.push_back(static_cast<uint8_t>(i + 128));
    }
    SOUND_splitstereo(d8.data(), 301, 9);
    for (int i = 0; i < 301; ++i) {
        ASSERT_EQ(d8[i], static_cast<uint8_t>(i));
        ASSERT_EQ(d8[301 + i], static_cast<uint8_t>(i + 128));
    }

    // Here the channels alternate in packed blocks and not in single samples, so the split has to
    // move whole blocks.
    const Bytes bl = soundfix::blocks4(left), br = soundfix::blocks4(right);
    Bytes d4 = soundfix::interleaveblocks(bl, br);
    ASSERT_EQ(d4.size(), SOUND_stereobytes(3, 1000));
    SOUND_splitstereo(d4.data(), 1000, 3);
    EXPECT_TRUE(std::equal(bl.begin(), bl.end(), d4.begin()));
    EXPECT_TRUE(std::equal(br.begin(), br.end(), d4.begin() + static_cast<long>(bl.size())));
}

TEST(SoundBankFormat, LayerTablesAndEnvelopes) {
    soundfix::Patch p = monopatch(4, soundfix::pcm16({1, 2, 3, 4}));
    Bytes env;
    soundfix::putle32(env, 0);  // a zero duration counts as one tick
    soundfix::putle32(env, 100);
    soundfix::putle32(env, static_cast<uint32_t>(-1));
    soundfix::putle32(env, 50);
    p.layers[0].envelope = env;
    p.layers[0].tags.push_back({9, 2});
    Bytes image = soundfix::writebank({p});
    const uint32_t size = static_cast<uint32_t>(image.size());
    const uint8_t* c = SOUND_bankpatch(image.data(), size, 0);
    SOUNDLAYER layer;
    SOUND_layerdefaults(&layer);
    EXPECT_EQ(layer.w[2], 127);
    EXPECT_EQ(layer.w[7], 60);
    EXPECT_EQ(layer.w[37], 1);
    // Tags below SOUND_LAYERWORDS serve as indexes into w and where. The section and end tags lie
    // at or above it, so the same test ends the loop and keeps the writes inside the arrays.
    for (;;) {
        int32_t v = 0;
        const uint8_t* where = nullptr;
        const int32_t tag = SOUND_nexttag(&c, image.data() + size, &v, &where, nullptr);
        if (tag >= SOUND_LAYERWORDS) break;
        layer.w[tag] = v;
        layer.where[tag] = where;
    }
    EXPECT_EQ(layer.w[9], 2);
    const uint8_t* table = SOUND_layertable(image.data(), size, &layer, 25, 16);
    ASSERT_NE(table, nullptr);
    int32_t duration, target;
    SOUND_envelopesegment(table, 0, &duration, &target);
    EXPECT_EQ(duration, 1);
    EXPECT_EQ(target, 100);
    SOUND_envelopesegment(table, 1, &duration, &target);
    EXPECT_EQ(duration, -1);
    EXPECT_EQ(target, 50);
    // The table does not start at the beginning of the image, so a request for size bytes would
    // run past its end.
    EXPECT_EQ(SOUND_layertable(image.data(), size, &layer, 25, size), nullptr);
    EXPECT_EQ(SOUND_layertable(image.data(), size, &layer, 18, 128), nullptr);  // not given
    layer.w[25] = -100000;
    EXPECT_EQ(SOUND_layertable(image.data(), size, &layer, 25, 16), nullptr);
    // The built-in envelope holds 127 for the largest 32-bit duration.
    SOUND_envelopesegment(SOUND_defaultenvelope, 0, &duration, &target);
    EXPECT_EQ(duration, 2147483647);
    EXPECT_EQ(target, 127);
}

TEST(SoundStreamFormat, ChunksHeaderAndBlocks) {
    soundfix::Section f;
    f.channels = 2;
    f.compression = 7;
    f.rate = 16000;
    f.count = 56;
    f.extra = {{0x13, 40}, {0x0A, 2}};
    std::vector<int16_t> l(56), r(56);
    for (int i = 0; i < 56; ++i) {
        l[i] = static_cast<int16_t>(i * 100);
        r[i] = static_cast<int16_t>(-i * 50);
    }
    const Bytes bl = soundfix::blocks4(l), br = soundfix::blocks4(r);
    Bytes block = {0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40, 0x00};  // histories L, R
    const Bytes groups = soundfix::interleaveblocks(bl, br);
    block.insert(block.end(), groups.begin(), groups.end());
    Bytes stream = soundfix::writestream(f, {{56, block}});

    const uint8_t* at = stream.data();
    // at and left always move together by chunk.size, which counts the chunk's own tag and size
    // fields, so left remains the number of bytes up to the end of the stream.
    uint32_t left = static_cast<uint32_t>(stream.size());
    SOUNDCHUNK chunk;
    ASSERT_TRUE(SOUND_readchunk(at, left, &chunk));
    EXPECT_EQ(chunk.tag, SOUND_chunktag("SCHl"));
    SOUNDSECTION format;
    ASSERT_TRUE(SOUND_readstreamheader(at, chunk.size, &format));
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.rate, 16000);
    EXPECT_EQ(format.count, 56);
    EXPECT_EQ(format.send, 40);
    EXPECT_EQ(format.bendrange, 2);
    EXPECT_EQ(SOUND_sectioncode(&format), 10);
    at += chunk.size;
    left -= chunk.size;
    ASSERT_TRUE(SOUND_readchunk(at, left, &chunk));
    EXPECT_EQ(chunk.tag, SOUND_chunktag("SCCl"));
    at += chunk.size;
    left -= chunk.size;
    ASSERT_TRUE(SOUND_readchunk(at, left, &chunk));
    ASSERT_EQ(chunk.tag, SOUND_chunktag("SCDl"));
    // SOUND_streamblock gets a writable block, so it works on a copy and the stream stays intact
    // for reading the next chunk.
    Bytes copy(at, at + chunk.size);
    int32_t frames = 0;
    uint8_t* planes[4] = {};
    ASSERT_TRUE(SOUND_streamblock(copy.data(), chunk.size, &format, &frames, planes));
    EXPECT_EQ(frames, 56);
    // The block stores both 4-byte histories first and then the mixed groups. Each plane must come
    // out as its own history followed directly by its own groups.
    EXPECT_EQ(planes[0][0], 0x10);
    EXPECT_EQ(planes[0][2], 0x20);
    EXPECT_TRUE(std::equal(bl.begin(), bl.end(), planes[0] + 4));
    EXPECT_EQ(planes[1][0], 0x30);
    EXPECT_EQ(planes[1][2], 0x40);
    EXPECT_TRUE(std::equal(br.begin(), br.end(), planes[1] + 4));
    at += chunk.size;
    left -= chunk.size;
    ASSERT_TRUE(SOUND_readchunk(at, left, &chunk));
    EXPECT_EQ(chunk.tag, SOUND_chunktag("SCEl"));
    EXPECT_EQ(chunk.size, left);
    // A block claiming more frames than it carries is refused.
    copy[8] = 200;
    // Byte 8 is the low byte of the frame count, so 56 has become 200.
    EXPECT_FALSE(
        SOUND_streamblock(copy.data(), static_cast<uint32_t>(copy.size()), &format, &frames, planes));
    EXPECT_FALSE(SOUND_readchunk(stream.data(), 7, &chunk));
}

TEST(SoundStreamFormat, ExplicitOffsetsStayInsideTheChunk) {
    SOUNDSECTION f{};
    f.explicitformat = 1;
    f.code = 8;
    f.channels = 2;
    // The chunk has 8 bytes of tag and size, a frame count of 2, and one offset per channel at
    // bytes 12 and 16. The offsets count from byte 20, where the samples begin, so channel 1 at
    // offset 4 starts at byte 24 with the value 21. With offset 6 its 4 bytes would end at 30, but
    // the chunk has 28.
    Bytes chunk = {'S', 'C', 'D', 'l', 0, 0, 0, 0, 2, 0, 0, 0};
    soundfix::putle32(chunk, 0);
    soundfix::putle32(chunk, 4);
    soundfix::putle16(chunk, 11);
    soundfix::putle16(chunk, 12);
    soundfix::putle16(chunk, 21);
    soundfix::putle16(chunk, 22);
    chunk[4] = static_cast<uint8_t>(chunk.size());
    int32_t frames;
    uint8_t* planes[4];
    ASSERT_TRUE(SOUND_streamblock(chunk.data(), static_cast<uint32_t>(chunk.size()), &f, &frames, planes));
    EXPECT_EQ(planes[1][0], 21);
    soundfix::Bytes bad = chunk;
    bad[16] = 6;  // channel 1 at 6: two frames would run past the end
    EXPECT_FALSE(SOUND_streamblock(bad.data(), static_cast<uint32_t>(bad.size()), &f, &frames, planes));
}

}  // namespace

namespace {

TEST(SoundBankFormat, PrepareSplitsSharedDataOnceAndSkipsSectionsOutside) {
    std::vector<int16_t> l(1000), r(1000);
    for (int i = 0; i < 1000; ++i) {
        l[static_cast<size_t>(i)] = static_cast<int16_t>(i);
        r[static_cast<size_t>(i)] = static_cast<int16_t>(-i);
    }
    soundfix::Patch a;
    soundfix::Layer stereo;
    stereo.section.channels = 2;
    stereo.section.count = 1000;
    stereo.section.data = {soundfix::interleave16(l, r)};
    a.layers = {stereo};
    soundfix::Patch hw;
    soundfix::Layer mono;
    mono.section.count = 4;
    mono.section.hwstate = 2;
    mono.section.data = {soundfix::pcm16({1, 2, 3, 4})};
    hw.layers = {mono};
    Bytes image = soundfix::writebank({a, a, hw});
    // Both patches point at one data block: make the second one's offset equal the first's.
    const uint32_t size = static_cast<uint32_t>(image.size());
    // Returns where the section's fields begin, taken before SOUND_readsection moves the cursor
    // on, so that the caller can edit those bytes.
    auto sectionof = [&](int p, SOUNDSECTION* s) {
        const uint8_t* c = SOUND_bankpatch(image.data(), size, p);
        int32_t v = 0;
        while (SOUND_nexttag(&c, image.data() + size, &v, nullptr, nullptr) != SOUND_TAGSECTION) {
        }
        const uint8_t* at = c;
        SOUND_readsection(&c, image.data() + size, s);
        return at;
    };
    SOUNDSECTION s0, s1;
    sectionof(0, &s0);
    const uint8_t* second = sectionof(1, &s1);
    // Rewrite patch 1's 0x88 value to patch 0's data offset.
    for (const uint8_t* c = second; c < image.data() + size; ++c) {
        // Looks for tag 0x88 with a 4-byte value and overwrites that value high byte first, the
        // order in which SOUND_nexttag reads integers.
        if (c[0] == 0x88 && c[1] == 4) {
            uint8_t* w = const_cast<uint8_t*>(c) + 2;
            for (int i = 0; i < 4; ++i)
                w[i] = static_cast<uint8_t>(static_cast<uint32_t>(s0.offsets[0]) >> (8 * (3 - i)));
            break;
        }
    }
    // The callback is a lambda without captures, so its counter has to be static. It is reset by
    // hand because a static keeps its value when the test is repeated in one process.
    static int copies;
    copies = 0;
    // The result is 3 for three patches of one section each, though the callback runs just for the
    // section with hwstate 2. Its return value 5 is written back into the image.
    EXPECT_EQ(SOUND_preparebank(image.data(), size,
                                [](const SOUNDSECTION* s, const uint8_t* d) {
                                    ++copies;
                                    EXPECT_EQ(s->count, 4);
                                    EXPECT_EQ(d[0], 1);
                                    return int32_t{5};
                                }),
              3);
    EXPECT_EQ(copies, 1);
    const int16_t* planes = reinterpret_cast<const int16_t*>(SOUND_sectiondata(image.data(), size, &s0, 0));
    // A second split of the shared data would take the planes for interleaved samples: the right
    // plane would then start with left sample 1 and not with 0.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(planes[i], i);
        ASSERT_EQ(planes[1000 + i], -i);
    }
    SOUNDSECTION s2;
    sectionof(2, &s2);
    EXPECT_EQ(s2.hwstate, 3);
    EXPECT_EQ(s2.hwnumber[3], 5);
    // A section whose data would run past the end is left alone.
    Bytes cut = soundfix::writebank({a});
    const Bytes before = cut;
    // Without its last two bytes the image no longer holds the final right sample, so the section
    // does not fit, yet it is still included in the result of 1.
    cut.resize(cut.size() - 2);
    EXPECT_EQ(SOUND_preparebank(cut.data(), static_cast<uint32_t>(cut.size()), nullptr), 1);
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), before.begin()));
}

}  // namespace
