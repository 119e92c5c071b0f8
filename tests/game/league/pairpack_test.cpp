/*
 * Checks a byte-pair packer that replaces frequent pairs with single-byte codes, against exact
 * streams and by packing and unpacking again. A stream holds a tag, a three-byte size, the escape
 * value, the number of pairs, three bytes per pair, the data, and an end marker made of the escape
 * and 0. The pack() and unpack() helpers size their buffers from the library's own bound and size
 * calls, so the tests cover those too. The last tests damage good streams and expect 0 from the
 * checker or the unpacker.
 */
#include "game/league/pairpack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tolm/cmn/testheap.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes pack(const Bytes& input) {
    // The bound is the room needed at worst, and the vector is cut to the length actually written
    // afterwards.
    Bytes out(size_t(PAIRPACK_PackedBound(int32_t(input.size()))));
    const int32_t n = PAIRPACK_Pack(input.data(), int32_t(input.size()), out.data(), nullptr);
    out.resize(size_t(n));
    return out;
}

Bytes unpack(const Bytes& stream) {
    // The buffer is exactly as long as the header declares, so unpacking must yield that many
    // bytes and no more.
    Bytes out(size_t(PAIRPACK_GetUnpackedSize(stream.data(), int32_t(stream.size()))));
    const int32_t n = PAIRPACK_Unpack(stream.data(), int32_t(stream.size()), out.data());
    EXPECT_EQ(size_t(n), out.size());
    return out;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes noise(size_t n, uint32_t seed) {
    Bytes b(n);
    for (auto& v : b) {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of a generator of this kind repeat after very
        // short periods.
        v = uint8_t(seed >> 16);
    }
    return b;
}

struct PairPack : ::testing::Test {
    // Runs before each PairPack test, since those call the packer or the unpacker. The big-endian
    // reader is tested without it.
    void SetUp() override { test_heap_up(); }
};

TEST(PairPackReader, ReadBigEndian) {
    const uint8_t bytes[6] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    EXPECT_EQ(PAIRPACK_ReadBigEndian(bytes, 0), 0u);
    EXPECT_EQ(PAIRPACK_ReadBigEndian(bytes, 1), 0x12u);
    EXPECT_EQ(PAIRPACK_ReadBigEndian(bytes, 3), 0x123456u);
    EXPECT_EQ(PAIRPACK_ReadBigEndian(bytes, 4), 0x12345678u);
    // Six bytes do not fit in 32 bits. The first two, 0x12 and 0x34, are shifted out at the top.
    EXPECT_EQ(PAIRPACK_ReadBigEndian(bytes, 6), 0x56789ABCu);  // low 32 bits remain
}

TEST_F(PairPack, EmptyInputIsHeaderAndEndMarker) {
    // Seven header bytes with size 0, escape 0xFF and no pairs, followed by the two-byte marker.
    // Nine bytes is the shortest stream pack() gives.
    EXPECT_EQ(pack({}), (Bytes{0x46, 0xFB, 0, 0, 0, 0xFF, 0, 0xFF, 0}));
}

// Without a pair seen more than three times the data stays as it is, its escapes doubled.
TEST_F(PairPack, DataWithoutFrequentPairsPacksToItselfWithEscapesDoubled) {
    Bytes everyValue(256);
    for (int v = 0; v < 256; ++v) everyValue[size_t(v)] = uint8_t(255 - v);
    const struct {
        Bytes input;
        uint8_t escape;
    } cases[] = {
        {text("abcabcabc"), 0xFF},              // three of each pair
        {everyValue, 0xFF},                     // all counts 1: the largest value first
        {Bytes{0xFF, 0xFF, 0xFF, 1, 2}, 0xFE},  // 0xFF is now common; 0xFE is the rarest
    };
    for (const auto& c : cases) {
        // Holds the size in one byte, which is right up to 255. The 256-byte case needs 1 in byte
        // 3 and 0 in byte 4, set just below.
        Bytes expected{0x46, 0xFB, 0, 0, uint8_t(c.input.size()), c.escape, 0};
        if (c.input.size() > 255)
            expected[3] = uint8_t(c.input.size() >> 8), expected[4] = uint8_t(c.input.size());
        for (uint8_t b : c.input) {
            // A doubled escape stands for the value itself, while an escape followed by 0 ends the
            // stream. The two cannot be confused, as byte 0 is not used as the escape.
            if (b == c.escape) expected.push_back(c.escape);
            expected.push_back(b);
        }
        expected.push_back(c.escape);
        expected.push_back(0);
        EXPECT_EQ(pack(c.input), expected);
        EXPECT_EQ(unpack(expected), c.input);
    }
}

// Three x in a row take the pair from the left: the code, then x.
TEST_F(PairPack, TripleTakesTheLeftPair) {
    // Each AAA holds two overlapping AA pairs, six in all, which passes the limit of three.
    // Replacing takes one pair per triple, so AAAB becomes 0xFE, A, B.
    const Bytes stream = pack(text("AAABAAACAAAD"));
    const Bytes expected{0x46, 0xFB, 0,    0,   12,  0xFF, 1,   0xFE, 'A',  'A', 0xFE,
                         'A',  'B',  0xFE, 'A', 'C', 0xFE, 'A', 'D',  0xFF, 0};
    EXPECT_EQ(stream, expected);
}

// A value that becomes a code is escaped where the input holds it; the first code is the
// rarest value after the escape.
TEST_F(PairPack, CodeValuesInTheInputAreEscaped) {
    Bytes input;
    // Starts at 1, so byte 0 is absent and the values 1 to 255 occur at least once. The pair AB
    // occurs eleven times: once in this run and ten times after it.
    for (int v = 1; v < 256; ++v) input.push_back(uint8_t(v));
    for (int i = 0; i < 10; ++i) input.insert(input.end(), {'A', 'B'});
    const Bytes stream = pack(input);
    ASSERT_GE(stream.size(), 10u);
    EXPECT_EQ(stream[5], 0xFF);
    ASSERT_GE(stream[6], 1);
    EXPECT_EQ((Bytes{stream[7], stream[8], stream[9]}), (Bytes{0xFE, 'A', 'B'}));
    EXPECT_EQ(unpack(stream), input);
}

TEST_F(PairPack, RoundTrips) {
    Bytes runs;
    // Run lengths go from 1 to 17, which covers odd and even runs and so the leftover byte of a
    // pair.
    for (int i = 0; i < 300; ++i) runs.insert(runs.end(), size_t(i % 17 + 1), uint8_t(i * 7));
    Bytes words;
    for (int i = 0; i < 2000; ++i) {
        const Bytes w = text(i % 3 ? "catcher " : "shortstop ");
        words.insert(words.end(), w.begin(), w.end());
    }
    Bytes allValues;
    for (int r = 0; r < 40; ++r)
        for (int v = 0; v < 256; ++v) allValues.push_back(uint8_t(v ^ r));
    Bytes alternating(200000);
    for (size_t i = 0; i < alternating.size(); ++i) alternating[i] = i & 1 ? 'B' : 'A';
    const Bytes inputs[] = {
        {},
        {0},
        {0, 0, 0, 0, 0, 0},
        Bytes(70000, 0),
        Bytes(5000, 0xFF),
        noise(1, 1),
        noise(4096, 2),
        noise(100000, 3),
        runs,
        words,
        allValues,
        alternating,  // pair counts beyond 65,535 saturate
    };
    for (const Bytes& input : inputs) {
        const Bytes stream = pack(input);
        ASSERT_GE(stream.size(), 9u);
        EXPECT_EQ(PAIRPACK_GetUnpackedSize(stream.data(), int32_t(stream.size())), int32_t(input.size()));
        EXPECT_EQ(PAIRPACK_CheckStream(stream.data(), int32_t(stream.size())), int32_t(input.size()));
        EXPECT_NE(stream[5], 0) << "byte 0 is never the escape";
        // The pair table starts at byte 7, with three bytes per entry: the code, then the two
        // bytes it stands for.
        for (int k = 0; k < stream[6]; ++k) EXPECT_NE(stream[size_t(7 + 3 * k)], 0) << "nor a code";
        if (!input.empty()) {
            EXPECT_EQ(unpack(stream), input);
        }
    }
    EXPECT_LT(pack(words).size(), words.size() / 4);
    // One round of pairing can at best halve the data. Ten halvings of 200,000 still leave about
    // 195 bytes before the table is added, so codes must themselves be paired into further codes.
    EXPECT_LT(pack(alternating).size(), 200u);
}

// Byte 0 has every other value's count behind it only through its fixed count of 32,000;
// with all values commoner than that it must still stay out of the escape and the codes.
TEST_F(PairPack, ZeroStaysPlainWhenEveryValueIsCommon) {
    Bytes input;
    input.reserve(256 * 32010);
    // 37 is odd, so for a fixed r the expression takes each of the 256 values once. Each value
    // therefore occurs 32,010 times, just above the fixed 32,000 of byte 0.
    for (int r = 0; r < 32010; ++r)
        for (int v = 0; v < 256; ++v) input.push_back(uint8_t(v * 37 + r));
    const Bytes stream = pack(input);
    EXPECT_NE(stream[5], 0);
    for (int k = 0; k < stream[6]; ++k) EXPECT_NE(stream[size_t(7 + 3 * k)], 0);
    EXPECT_EQ(unpack(stream), input);
}

TEST_F(PairPack, HeaderOfABlockOfALargerWhole) {
    // Tag 0x47 adds a second three-byte size. The first, 0x010000, belongs to the whole and the
    // second, 3, to this block; the second is the one reported.
    const Bytes part{0x47, 0xFB, 0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0xFF, 0, 'a', 'b', 'c', 0xFF, 0};
    EXPECT_EQ(PAIRPACK_GetUnpackedSize(part.data(), int32_t(part.size())), 3);
    EXPECT_EQ(PAIRPACK_CheckStream(part.data(), int32_t(part.size())), 3);
    EXPECT_EQ(unpack(part), text("abc"));
}

TEST_F(PairPack, CheckRefusesStreamsThatDoNotEndInTheirMarker) {
    const Bytes good = pack(text("the pitcher throws the pitcher throws"));
    ASSERT_GT(PAIRPACK_CheckStream(good.data(), int32_t(good.size())), 0);
    Bytes trailing = good;
    trailing.push_back(7);
    Bytes twoMarkers = good;
    // The stream now goes on after its first marker, and ending in a proper second marker does not
    // save it.
    twoMarkers.push_back(good[5]);
    twoMarkers.push_back(0);
    Bytes noMarker(good.begin(), good.end() - 2);
    // Three distinct bytes have no frequent pair, so the data is stored plainly and the two
    // inserted bytes read as one literal escape value ahead of the marker.
    Bytes escapedZero = pack({1, 2, 3});
    escapedZero.insert(escapedZero.end() - 2, {escapedZero[5], escapedZero[5]});  // E E then E 0
    Bytes badTag = good;
    badTag[0] = 0x45;
    const Bytes shortHeader(good.begin(), good.begin() + 6);
    for (const Bytes& b : {trailing, twoMarkers, noMarker, badTag, shortHeader})
        EXPECT_EQ(PAIRPACK_CheckStream(b.data(), int32_t(b.size())), 0);
    // The marker is recognised by reading the stream from the front, not by looking for an escape
    // before the last 0. The answer is the declared size, 3.
    EXPECT_EQ(PAIRPACK_CheckStream(escapedZero.data(), int32_t(escapedZero.size())), 3);
    EXPECT_EQ(PAIRPACK_CheckStream(nullptr, 0), 0);
}

TEST_F(PairPack, UnpackRefusesDamagedStreams) {
    const Bytes good = pack(text("fastball curveball fastball slider fastball"));
    Bytes shortened = good;
    // The text has 43 characters, so the size fits in byte 4 and the header now says 42. The
    // output buffer is sized from that, and unpacking has to stop at its end.
    shortened[4] = uint8_t(shortened[4] - 1);  // declares one byte less than it gives
    Bytes longer = good;
    longer[4] = uint8_t(longer[4] + 1);
    // Drops the two marker bytes and the last data byte.
    const Bytes cut(good.begin(), good.end() - 3);
    for (const Bytes& b : {shortened, longer, cut}) {
        Bytes out(size_t(PAIRPACK_GetUnpackedSize(b.data(), int32_t(b.size()))));
        EXPECT_EQ(PAIRPACK_Unpack(b.data(), int32_t(b.size()), out.data()), 0);
    }
    EXPECT_EQ(PAIRPACK_Unpack(nullptr, 0, nullptr), 0);
}

}  // namespace
