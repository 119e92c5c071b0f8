#include "game/netplay/huffman.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/bitstring.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/cmn/mem.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A header and a bit string as a coded block.
Bytes block(uint16_t type, uint32_t size, const std::string& bits) {
    Bytes out = {uint8_t(type >> 8), uint8_t(type), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    const Bytes stream = bitstring(bits);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

class Huffman : public testing::Test {
  protected:
    void SetUp() override { test_heap_up(); }

    Bytes encode(const Bytes& in, const int32_t* passes = nullptr, int32_t extra = 1024) {
        Bytes out(in.size() + size_t(extra));
        const int32_t n = encodehuf(in.data(), int32_t(in.size()), out.data(), int32_t(out.size()), passes);
        out.resize(size_t(n));
        return out;
    }
    // Decodes into a buffer of exactly the capacity, so that a write past it is caught.
    int32_t decode(const Bytes& coded, Bytes& out, int32_t capacity) {
        out.assign(size_t(capacity), 0xEE);
        return decodehuf(coded.data(), int32_t(coded.size()), out.data(), capacity);
    }
    void roundtrip(const Bytes& in, const int32_t* passes = nullptr) {
        const Bytes coded = encode(in, passes);
        ASSERT_GT(coded.size(), 0u);
        EXPECT_LE(coded.size(), in.size() + 1024);
        Bytes out;
        ASSERT_EQ(decode(coded, out, int32_t(in.size())), int32_t(in.size()));
        EXPECT_TRUE(out == in);
    }
};

// A minimal code: clue 1, both symbols (0 and 1) one bit long.
const std::string kTwoSymbols = "00000001 110 100 100";

TEST_F(Huffman, TwoHundredZerosTakeAClueOfOneAndTwoOneBitCodes) {
    const Bytes coded = encode(Bytes(200, 0));
    // Clue 1; one count: two codes of length 1; symbols 0 and 1; the literal 0, a repeat
    // of 198, the current 0, the end code; the unfinished byte is left off.
    EXPECT_EQ(coded, (Bytes{0x30, 0xFB, 0x00, 0x00, 0xC8, 0x01, 0xD2, 0x20, 0xCA, 0x64}));
    Bytes out;
    ASSERT_EQ(decode(coded, out, 200), 200);
    EXPECT_EQ(out, Bytes(200, 0));
}

TEST_F(Huffman, EqualWeightsPairTheItemsNearestTheFront) {
    // "AB" with clue 'C': three leaves of weight 1; A and B pair, so C alone takes one bit.
    // The skips are 67 for C, then 253 round the end to A, then 0 to B.
    const Bytes coded = encode(Bytes{'A', 'B'});
    EXPECT_EQ(coded, (Bytes{0x30, 0xFB, 0x00, 0x00, 0x02, 0x43, 0xB8, 0x23, 0x81, 0x01, 0x96, 0x90}));
    Bytes out;
    ASSERT_EQ(decode(coded, out, 2), 2);
    EXPECT_EQ(out, (Bytes{'A', 'B'}));
}

TEST_F(Huffman, RepeatCountsReadTheirNumberCodes) {
    struct Case {
        uint32_t value;
        const char* bits;
    } cases[] = {{3, "111"}, {4, "01000"}, {12, "0010000"}, {0, nullptr}};
    for (const Case& c : cases) {
        if (!c.bits) break;
        // The literal 0, the clue with the count, the end code.
        const Bytes coded = block(HUF_PLAIN, 1 + c.value, kTwoSymbols + " 0 1" + c.bits + " 1 100 1");
        Bytes out;
        EXPECT_EQ(decode(coded, out, 64), int32_t(1 + c.value)) << c.value;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 1 + c.value), Bytes(1 + c.value, 0)) << c.value;
    }
}

TEST_F(Huffman, EveryValueOnceTakesTheLowestAsClueAndEscapesIt) {
    Bytes in(256);
    for (int i = 0; i < 256; ++i) in[size_t(i)] = uint8_t(i);
    const Bytes coded = encode(in);
    ASSERT_GE(coded.size(), 6u);
    EXPECT_EQ(Bytes(coded.begin(), coded.begin() + 6), (Bytes{0x30, 0xFB, 0x00, 0x01, 0x00, 0x00}));
    roundtrip(in);
}

TEST_F(Huffman, RepeatsOfTheClueValueRoundTrip) {
    // Value 9 is the rarest, so it becomes the clue; its copies go either as a repeat
    // count or, for a single copy, as an escaped literal.
    for (size_t copies : {2u, 6u, 300u}) {
        Bytes in(copies, 9);
        for (int round = 0; round < 2; ++round)
            for (int v = 0; v < 256; ++v)
                if (v != 9) in.push_back(uint8_t(v));
        roundtrip(in);
    }
}

// Reads number codes back from a coded block, for looking at what the encoder chose.
struct Bits {
    const Bytes& b;
    size_t at;
    int bit() {
        const int v = (b.at(at / 8) >> (7 - at % 8)) & 1;
        ++at;
        return v;
    }
    uint32_t get(int n) {
        uint32_t v = 0;
        while (n--) v = v << 1 | uint32_t(bit());
        return v;
    }
    uint32_t number() {
        int k = 0;
        while (!bit()) ++k;
        return get(k + 2) + (1u << (k + 2)) - 4;
    }
};

TEST_F(Huffman, RunsLongerThanTheLimitSplit) {
    const Bytes in(70000, 0);
    const Bytes coded = encode(in);
    ASSERT_GE(coded.size(), 8u);
    ASSERT_EQ(Bytes(coded.begin() + 5, coded.begin() + 7), (Bytes{0x01, 0xD2}));  // as for 200 zeros
    Bits bits{coded, 40 + 17};
    std::vector<uint32_t> repeats;
    for (;;) {
        if (!bits.bit()) continue;  // the code of 0
        const uint32_t n = bits.number();
        if (n == 0) break;
        repeats.push_back(n);
    }
    EXPECT_EQ(bits.bit(), 1);  // the end
    EXPECT_EQ(repeats, (std::vector<uint32_t>{30000, 30000, 9996}));
    roundtrip(in);
}

TEST_F(Huffman, DeltaPassesNameTheirTypeAndRoundTrip) {
    std::mt19937 rng(123);
    Bytes ramp(123), noise(123);
    for (size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = uint8_t(i * 3);
        noise[i] = uint8_t(rng());
    }
    const struct {
        int32_t passes;
        uint16_t type;
    } cases[] = {{0, HUF_PLAIN}, {1, HUF_DELTA1}, {2, HUF_DELTA2}, {3, 0}, {-1, 0}};
    for (const auto& c : cases) {
        for (const Bytes* in : {&ramp, &noise}) {
            const Bytes coded = encode(*in, &c.passes);
            ASSERT_GE(coded.size(), 2u);
            EXPECT_EQ(coded[0] << 8 | coded[1], c.type) << c.passes;
            roundtrip(*in, &c.passes);
        }
    }
    // A ramp is one repeated step after one pass: the passes really run.
    const int32_t one = 1, none = 0;
    EXPECT_LT(encode(ramp, &one).size() * 4, encode(ramp, &none).size());
}

TEST_F(Huffman, BlocksRoundTripWithinTheAllowance) {
    std::mt19937 rng(7);
    auto random = [&](size_t n) {
        Bytes b(n);
        for (auto& x : b) x = uint8_t(rng());
        return b;
    };
    Bytes mostlyzero(15700, 0);
    for (int i = 0; i < 400; ++i) mostlyzero[rng() % mostlyzero.size()] = uint8_t(rng() % 40);
    Bytes text;
    while (text.size() < 1252) text.push_back(uint8_t("shortstop pitcher inning "[rng() % 25]));
    for (const Bytes& in : {random(1), random(123), random(124), random(1252), random(70000), text,
                            mostlyzero, Bytes{7, 7}, Bytes{7, 7, 7}, Bytes{7, 8, 8}})
        roundtrip(in);
    EXPECT_LT(encode(mostlyzero).size(), 2000u);
}

TEST_F(Huffman, SkewedCountsKeepCodesWithinFifteenBits) {
    // Counts 1, 1, 2, 4 ... make each pairing take one more leaf: a tree 19 deep.
    std::vector<uint32_t> left = {1};
    while (left.size() < 20) left.push_back(1u << (left.size() - 1));
    Bytes in;
    for (bool more = true; more;) {
        more = false;
        for (size_t v = 0; v < left.size(); ++v)
            if (left[v]) {
                --left[v];
                in.push_back(uint8_t(v * 5));
                more = true;
            }
    }
    const Bytes coded = encode(in);
    // The count list ends at the longest code.
    Bits bits{coded, 48};
    uint32_t sum = 0;
    int lengths = 0;
    while (sum < 65536 && lengths < 20) {
        const uint32_t n = bits.number();
        if (++lengths <= 16) sum += n << (16 - lengths);
    }
    EXPECT_EQ(lengths, HUF_MAXLENGTH);
    roundtrip(in);
}

TEST_F(Huffman, EmptyAndNullBlocks) {
    const Bytes coded = encode({});
    EXPECT_EQ(coded, (Bytes{0x30, 0xFB, 0x00, 0x00, 0x00}));
    Bytes out;
    EXPECT_EQ(decode(coded, out, 0), 0);
    EXPECT_EQ(decodehuf(nullptr, 10, out.data(), 0), 0);
}

TEST_F(Huffman, TheEncoderKeepsToItsCapacity) {
    std::mt19937 rng(3);
    Bytes in(1252);
    for (auto& x : in) x = uint8_t(rng());
    const Bytes full = encode(in);
    Bytes out(full.size() + 16, 0xEE);
    EXPECT_EQ(encodehuf(in.data(), int32_t(in.size()), out.data(), int32_t(full.size()) - 1, nullptr), 0);
    EXPECT_EQ(out[full.size() - 1], 0xEE);  // nothing past the capacity
    EXPECT_EQ(encodehuf(in.data(), int32_t(in.size()), out.data(), int32_t(full.size()), nullptr),
              int32_t(full.size()));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + std::ptrdiff_t(full.size())), full);
    EXPECT_EQ(encodehuf(in.data(), int32_t(in.size()), out.data(), 4, nullptr), 0);  // not even the header
}

TEST_F(Huffman, WithoutAWorkAreaTheEncoderGivesZero) {
    MEM_Heap* saved = MEM_heaps[0];
    MEM_heaps[0] = nullptr;
    Bytes out(2048);
    const Bytes in(100, 1);
    const int32_t n = encodehuf(in.data(), 100, out.data(), 2048, nullptr);
    MEM_heaps[0] = saved;
    EXPECT_EQ(n, 0);
}

TEST_F(Huffman, MalformedBlocksAreRefused) {
    const std::string zeros15 = "100 100 100 100 100 100 100 100 100 100 100 100 100 100 100";
    const struct Case {
        const char* what;
        Bytes coded;
        int32_t capacity;
    } cases[] = {
        {"size above the capacity", block(HUF_PLAIN, 65, kTwoSymbols + " 0 1 100 1"), 64},
        {"long form size above the capacity",
         [] {
             Bytes b = block(HUF_PLAIN | HUF_LONGFORM, 1, "");
             for (uint8_t x : block(0, 65, kTwoSymbols + " 0 1 100 1")) b.push_back(x);
             b.erase(b.begin() + 5, b.begin() + 7);  // drop the second type word
             return b;
         }(),
         64},
        {"more than 256 symbols",
         block(HUF_PLAIN, 1, "00000001 100 100 100 100 100 100 100 100 000000100000101"), 64},
        {"a code space never filled", block(HUF_PLAIN, 1, "00000001 " + zeros15 + " 101"), 64},
        {"an overfilled code space", block(HUF_PLAIN, 1, "00000001 111"), 64},
        {"one code of length 1 only", block(HUF_PLAIN, 1, "00000001 101 " + zeros15), 64},
        {"a skip past the unlisted values", block(HUF_PLAIN, 1, "00000001 110 100 000000100000100"), 64},
        {"a last skip past the unlisted values", block(HUF_PLAIN, 1, "00000001 110 100 000000100000011"), 64},
        {"a number code with k of 25", block(HUF_PLAIN, 1, "00000001 " + std::string(25, '0') + "1"), 64},
        {"a repeat before any byte", block(HUF_PLAIN, 4, kTwoSymbols + " 1 111 0 1 100 1"), 64},
        {"a repeat past the size", block(HUF_PLAIN, 3, kTwoSymbols + " 0 1 111 1 100 1"), 64},
        {"a literal past the size", block(HUF_PLAIN, 1, kTwoSymbols + " 0 0 1 100 1"), 64},
        {"an escaped literal past the size", block(HUF_PLAIN, 1, kTwoSymbols + " 0 1 100 0 00000101 1 100 1"),
         64},
        {"an end before the size", block(HUF_PLAIN, 3, kTwoSymbols + " 0 0 1 100 1"), 64},
        {"no end code", block(HUF_PLAIN, 2, kTwoSymbols + " 0 0"), 64},
        {"a header cut short", Bytes{0x30, 0xFB, 0x00, 0x00}, 64},
    };
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_EQ(decode(c.coded, out, c.capacity), -1) << c.what;
    }
    // The same streams, well formed, decode: the cases fail for the reason they name.
    Bytes out;
    EXPECT_EQ(decode(block(HUF_PLAIN, 1, kTwoSymbols + " 0 1 100 1"), out, 64), 1);
    EXPECT_EQ(decode(block(HUF_PLAIN, 2, kTwoSymbols + " 0 0 1 100 1"), out, 64), 2);
    EXPECT_EQ(decode(block(HUF_PLAIN, 2, kTwoSymbols + " 0 1 100 0 00000101 1 100 1"), out, 64), 2);
    EXPECT_EQ(out[1], 5);
}

TEST_F(Huffman, TruncatedBlocksAreRefused) {
    std::mt19937 rng(11);
    Bytes in(600);
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i % 7 ? rng() % 16 : 0);
    const Bytes coded = encode(in);
    // The last byte may hold only padding after the end bit.
    for (size_t cut = 1; cut + 2 <= coded.size(); ++cut) {
        Bytes out;
        EXPECT_EQ(decode(Bytes(coded.begin(), coded.begin() + std::ptrdiff_t(cut)), out, 600), -1) << cut;
    }
}

}  // namespace
