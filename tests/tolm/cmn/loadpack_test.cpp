/*
 * Drives the block decoders with hand-written command streams, with blocks built by the packwriter
 * helpers, and with cut or bit-flipped copies of those blocks. Most tests go through unpack, which
 * gives the decoder a destination of a chosen size and hands back the return value with the bytes
 * it vouches for. The hand-written cases pin down single commands and table rules for each method,
 * while the round trips run every entry of kWriters over seeded data. A decode is expected to give
 * either the full unpacked size or 0, so 0 is the refusal that the malformed cases look for.
 */
#include "tolm/cmn/loadpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>

#include "tests/support/bitstring.h"
#include "tests/support/packwriter.h"

namespace {

using packwriter::Bytes;

// The left operand is taken by value, so the caller's copy is unchanged and calls can be nested to
// build header, table and data in one expression.
Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Decodes into a buffer of exactly `capacity` bytes so that ASan sees any overrun.
struct Decoded {
    // What PACK_unpack returned: the unpacked size, or 0 for a refused block.
    int32_t result;
    // The first `result` bytes of the destination; empty after a refusal, so partly written output
    // is not visible here.
    Bytes bytes;
};
Decoded unpack(const Bytes& block, size_t capacity) {
    Bytes source = block;  // exact size, no slack behind it
    // A capacity of 0 still allocates one byte, but the decoder is told 0 and must not use it.
    auto* dst = new uint8_t[capacity ? capacity : 1];
    const int32_t r = PACK_unpack(source.data(), int32_t(source.size()), dst, int32_t(capacity));
    Decoded d{r, Bytes(dst, dst + (r > 0 ? r : 0))};
    delete[] dst;
    return d;
}
// Takes the room from the block's own header. A header that is not recognised has size 0, so such
// a block is decoded with no room at all.
Decoded unpack(const Bytes& block) {
    return unpack(block, size_t(PACK_getsize(block.data(), int32_t(block.size()))));
}

// Values run from 0 to alphabet - 1, so an alphabet of 5 gives only the bytes 0 to 4; it must not
// be 0. The engine's sequence is fixed by the standard, so a seed names the same bytes everywhere.
Bytes random_bytes(size_t n, uint32_t seed, int alphabet = 256) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = uint8_t(rng() % unsigned(alphabet));
    return out;
}

// Text-like data: words drawn from a small vocabulary, runs and near-runs mixed in.
Bytes structured(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    static const char* words[] = {"pitch ", "ball ", "strike ", "inning ", "home ", "run ", "out\n"};
    Bytes out;
    while (out.size() < n) {
        switch (rng() % 5) {
        // A run of 1 to 90 copies of one random byte.
        case 0: out.insert(out.end(), rng() % 90 + 1, uint8_t(rng())); break;
        case 1:
            // Up to 39 bytes from 0x30 to 0x3F. They share a high nibble, which is the pattern the
            // nibble command of method 0x4A packs.
            for (unsigned i = rng() % 40; i > 0; --i) out.push_back(uint8_t(0x30 | (rng() & 15)));
            break;
        case 2: out.push_back(uint8_t(rng())); break;
        // Draws 3 and 4 both land here, so words come up twice as often as any other kind of
        // piece.
        default: {
            const char* w = words[rng() % 7];
            out.insert(out.end(), w, w + std::strlen(w));
        }
        }
        if (rng() % 50 == 0 && out.size() > 20000) {  // a far, long repeat
            const size_t from = rng() % (out.size() - 20000);
            out.insert(out.end(), out.begin() + long(from), out.begin() + long(from + 1500));
        }
    }
    // The last piece can run past n, so the tail is cut to give exactly the requested length.
    out.resize(n);
    return out;
}

// ------------------------------------------------------------ header rules

TEST(PackHeader, MarkersMethodsAndSizeOffsets) {
    struct Case {
        Bytes head;
        int method;
        int32_t size;
    };
    // The size is three bytes, highest first: 0, 1, 2 reads as 0x000102, or 258. An odd method
    // byte announces three extra bytes in front of it, which moves the size from offset 2 to
    // offset 5 for the methods that honour them.
    const Case cases[] = {
        {{0x10, 0xFB, 0, 1, 2}, 0x10, 0x102},
        {{0x10, '2', 0, 1, 2}, 0x10, 0x102},
        {{0x10, 0xFA, 0, 1, 2}, 0, 0},  // marker neither 0xFB nor '2'
        {{0x12, 0xFB, 0, 1, 2}, 0, 0},  // in the range, not one of the seven
        {{0x20, 0xFB, 0, 1, 2}, 0, 0},
        {{0x48, 0xFB, 0, 1, 2}, 0, 0},
        {{0x0E, 0xFB, 0, 1, 2}, 0, 0},
        {{0x4C, 0xFB, 0, 1, 2}, 0, 0},
        {{0x11, 0xFB, 9, 9, 9, 0, 0, 7}, 0x10, 7},  // extra bytes: size at 5
        {{0x31, 0xFB, 9, 9, 9, 0, 0, 7}, 0x30, 7},
        {{0x35, '2', 9, 9, 9, 0, 0, 7}, 0x34, 7},
        {{0x47, 0xFB, 9, 9, 9, 0, 0, 7}, 0x46, 7},  // 0x46 honours them only as 0x47 0xFB
        {{0x47, '2', 0, 0, 5, 0, 0, 7}, 0x46, 5},
        {{0x19, 0xFB, 0, 0, 6, 0, 0, 4}, 0x18, 6},  // 0x18 and 0x4A never have them
        {{0x4B, 0xFB, 0, 0, 3, 0, 0, 7}, 0x4A, 3},
        {{0x11, 0xFB, 9, 9, 9, 0, 0}, 0x10, 0},  // header cut short
        {{0x10, 0xFB, 0, 1}, 0x10, 0},
        {{0x10}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.head));
        const int32_t n = int32_t(c.head.size());
        // The method comes back with its low bit cleared, so 0x11 answers 0x10. It is still known
        // when the header is cut inside the size, where only PACK_getsize falls to 0; without a
        // marker byte both are 0.
        EXPECT_EQ(PACK_method(c.head.data(), n), c.method);
        EXPECT_EQ(PACK_getsize(c.head.data(), n), c.size);
    }
    EXPECT_EQ(PACK_getsize(nullptr, 10), 0);
    // The body would be a valid three-literal stream, so the marker 0xFA alone causes the refusal.
    // PACK_headersize still answers 3, the value in bytes 2 to 4, and so cannot be used to tell
    // whether a block is packed.
    const Bytes plain = {0x10, 0xFA, 0, 0, 3, 0xFF, 1, 2, 3};
    uint8_t out[16];
    EXPECT_EQ(PACK_unpack(plain.data(), int32_t(plain.size()), out, 16), 0);
    EXPECT_EQ(PACK_headersize(plain.data(), int32_t(plain.size())), 3);
}

// ------------------------------------------------------------ method 0x10

TEST(PackLz, CommandTable) {
    const Bytes abcd = {'a', 'b', 'c', 'd'};
    // 112 different bytes, the most one literal command can carry: 0xFB has 27 in its low five
    // bits, and (27 + 1) * 4 = 112. The smallest, 0xE0, carries 4.
    Bytes run112(112);
    for (size_t i = 0; i < run112.size(); ++i) run112[i] = uint8_t(i);
    struct Case {
        const char* name;
        uint32_t size;
        Bytes body;
        Bytes expect;
    };
    // A command's literals are written before its match, which may then repeat them. In the offset
    // 2 case 0x02 0x01 writes a, b and then three bytes from two back, giving ababa; 0x08 0x01
    // adds five more from the same distance, for ten in all. The shortest matches are 3, 4 and 5
    // bytes for the 2-, 3- and 4-byte forms, so 0x84 copies 8 after its one literal.
    const Case cases[] = {
        {"end 0xFF with three literals", 3, {0xFF, 7, 8, 9}, {7, 8, 9}},
        {"2-byte 0x00 0x00 repeats the last byte",
         7,
         cat(cat({0xE0}, abcd), {0x00, 0x00, 0xFC}),
         {'a', 'b', 'c', 'd', 'd', 'd', 'd'}},
        {"literal on the command, offset 1", 4, {0x01, 0x00, 'x', 0xFC}, {'x', 'x', 'x', 'x'}},
        {"offset 2 shorter than the length",
         10,
         {0x02, 0x01, 'a', 'b', 0x08, 0x01, 0xFC},
         {'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b'}},
        {"3-byte form with literals in b1", 9, {0x84, 0x40, 0x00, 'q', 0xFC}, Bytes(9, 'q')},
        {"4-byte form", 11, {0xC1, 0x00, 0x00, 0x05, 'z', 0xFC}, Bytes(11, 'z')},
        {"longest literal run", 112, cat({0xFB}, cat(run112, {0xFC})), run112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = unpack(cat(packwriter::header(0x10, 0xFB, c.size), c.body));
        EXPECT_EQ(d.result, int32_t(c.size));
        EXPECT_EQ(d.bytes, c.expect);
    }
}

// Calls the method's decoder directly. Its 0 means an empty result here but looks the same as a
// refusal, so the first output byte is checked as well to show that nothing was written.
TEST(PackLz, EndAloneProducesNothing) {
    const Bytes block = cat(packwriter::header(0x10, 0xFB, 0), {0xFC});
    uint8_t out[4] = {1, 2, 3, 4};
    EXPECT_EQ(PACK_decode10(block.data(), int32_t(block.size()), out, 4), 0);
    EXPECT_EQ(out[0], 1);
}

TEST(PackLz, MalformedBlocksAnswerZero) {
    struct Case {
        const char* name;
        uint32_t size;
        Bytes body;
    };
    // Each stream breaks one rule. The far offset case has 4 bytes written when 0x00 0x04 asks for
    // a match 5 back, and the match past the size would bring 4 + 3 = 7 bytes into a block of 5.
    // Output must also reach the stated size exactly, and an end command must follow it.
    const Case cases[] = {
        {"match before the output start", 3, {0x00, 0x00, 0xFC}},
        {"far offset before the start", 8, {0xE0, 1, 2, 3, 4, 0x00, 0x04, 0xFC}},
        {"match past the unpacked size", 5, {0xE0, 1, 2, 3, 4, 0x00, 0x00, 0xFC}},
        {"literals past the unpacked size", 2, {0xFF, 1, 2, 3}},
        {"ends short of the size", 4, {0xFF, 1, 2, 3}},
        {"no end command", 4, {0xE0, 1, 2, 3, 4}},
        {"literals cut off", 4, {0xE0, 1, 2}},
        {"command cut off", 4, {0xE0, 1, 2, 3, 4, 0xC0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 64 bytes is more than any of these sizes, so lack of room cannot be what causes the
        // refusal.
        EXPECT_EQ(unpack(cat(packwriter::header(0x10, 0xFB, c.size), c.body), 64).result, 0);
    }
}

// ------------------------------------------------------------ method 0x4A

TEST(PackRuns, CommandTable) {
    struct Case {
        const char* name;
        uint32_t size;
        Bytes body;
        Bytes expect;
    };
    // The top two bits choose copy (0x00), fill (0x40), repeat of the last fill byte (0x80) or
    // nibbles (0xC0), and the low bits hold the count. For 0xC3 0x5A 0x12 the high nibble 5 is
    // kept and the nibbles A, 1 and 2 follow, giving 5A 51 52. With an odd number of nibbles left
    // over, the final low nibble is ignored. There is no end command: reaching the size ends the
    // block, even in the middle of a command.
    const Case cases[] = {
        {"fill then repeat", 5, {0x43, 0x55, 0x82}, Bytes(5, 0x55)},
        {"nibbles under the high nibble", 3, {0xC3, 0x5A, 0x12}, {0x5A, 0x51, 0x52}},
        {"odd nibble count", 4, {0xC4, 0x70, 0xAB, 0xC0}, {0x70, 0x7A, 0x7B, 0x7C}},
        {"copy", 3, {0x03, 9, 8, 7}, {9, 8, 7}},
        {"the fill byte starts as 0", 2, {0x82}, {0, 0}},
        {"last command cut at the size", 4, {0x43, 0x55, 0x83}, Bytes(4, 0x55)},
        {"empty commands are allowed", 1, {0x00, 0x80, 0x01, 6}, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = unpack(cat(packwriter::header(0x4A, 0xFB, c.size), c.body));
        EXPECT_EQ(d.result, int32_t(c.size));
        EXPECT_EQ(d.bytes, c.expect);
    }
    // All are decoded against a size of 4: a fill without its byte, a copy of 5 with 2 present,
    // nibbles with count 0, 5 nibbles with only 3 present, and a repeat that yields just 2 bytes.
    // Running out of input before the size is a refusal.
    for (const Bytes& bad :
         {Bytes{0x43}, Bytes{0x05, 1, 2}, Bytes{0xC0, 0x11}, Bytes{0xC5, 0x10, 0x12}, Bytes{0x82}}) {
        SCOPED_TRACE(testing::PrintToString(bad));
        EXPECT_EQ(unpack(cat(packwriter::header(0x4A, 0xFB, 4), bad), 64).result, 0);
    }
}

// ------------------------------------------------------------ method 0x18

uint16_t pixel(const Bytes& b, size_t width, size_t x, size_t y) {
    // Two bytes a pixel, rows packed without padding, low byte first. With width 8, pixel (0, 5)
    // starts at byte 2 * 40 = 80.
    const size_t at = 2 * (y * width + x);
    return uint16_t(b[at] | b[at + 1] << 8);
}

TEST(PackColourBlocks, PaletteRules) {
    // One byte a row, two bits a pixel, with the lowest bits for the leftmost pixel: 0xE4 is 11 10
    // 01 00, read from the right as 0, 1, 2, 3.
    const uint8_t rows[4] = {0xE4, 0x1B, 0x00, 0xFF};  // 0 1 2 3 / 3 2 1 0 / 0... / 3...
    // c0 > c1: red 31 against blue 31.
    Bytes block = packwriter::colour_block(0xF800, 0x001F, rows);
    const uint8_t same[4] = {0xE4, 0xE4, 0xE4, 0xE4};
    block = cat(block, packwriter::colour_block(0x1234, 0x1234, same));  // c0 = c1
    // The width is in pixels and the size in bytes, so 64 bytes at width 8 make one band of four
    // rows holding both blocks side by side.
    const Decoded d = unpack(packwriter::colour_blocks(8, 2 * 8 * 4, block));
    ASSERT_EQ(d.result, 64);
    // With c0 > c1 the last two colours lie one and two thirds of the way to c1, rounded down per
    // channel: red (2 * 31 + 0) / 3 = 20 with blue 31 / 3 = 10, then the reverse.
    const uint16_t first[4] = {0xF800, 0x001F, (20 << 11) | 10, (10 << 11) | 20};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(pixel(d.bytes, 8, x, 0), first[x]);
        EXPECT_EQ(pixel(d.bytes, 8, 3 - x, 1), first[x]);
        EXPECT_EQ(pixel(d.bytes, 8, x, 2), first[0]);
        EXPECT_EQ(pixel(d.bytes, 8, x, 3), first[3]);
    }
    // When c0 is not above c1, index 3 is 0x0000 rather than a blend. Equal colours take this
    // branch too, which is the boundary tested here.
    const uint16_t second[4] = {0x1234, 0x1234, 0x1234, 0x0000};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(d.bytes, 8, 4 + x, 2), second[x]);
    // Little-endian in memory.
    EXPECT_EQ(d.bytes[0], 0x00);
    EXPECT_EQ(d.bytes[1], 0xF8);
}

TEST(PackColourBlocks, LastBandStopsAtTheSize) {
    const uint8_t rows[4] = {0x55, 0x55, 0x55, 0x55};  // all colour 1
    Bytes blocks;
    // Each block is a single flat colour, 100 to 103, so one pixel tells which block it came from.
    // Blocks go left to right and then down, which puts 102 and 103 in the second band.
    for (uint16_t i = 0; i < 4; ++i)
        blocks = cat(blocks, packwriter::colour_block(0, uint16_t(100 + i), rows));
    // 8 pixels wide, 6 rows: the second band keeps two of its rows.
    const Decoded d = unpack(packwriter::colour_blocks(8, 2 * 8 * 6, blocks));
    ASSERT_EQ(d.result, 96);
    EXPECT_EQ(pixel(d.bytes, 8, 0, 5), 102);
    EXPECT_EQ(pixel(d.bytes, 8, 7, 5), 103);
    EXPECT_EQ(pixel(d.bytes, 8, 7, 3), 101);

    // The last block must be present in full, although only two of its four rows reach the output.
    EXPECT_EQ(
        unpack(packwriter::colour_blocks(8, 2 * 8 * 6, Bytes(blocks.begin(), blocks.end() - 1)), 96).result,
        0);
    EXPECT_EQ(unpack(packwriter::colour_blocks(6, 2 * 6 * 4, blocks), 96).result,
              0);  // width not a multiple of 4
    EXPECT_EQ(unpack(packwriter::colour_blocks(0, 2 * 8 * 4, blocks), 96).result, 0);
    EXPECT_EQ(unpack(packwriter::colour_blocks(8, 2 * 8 * 6, blocks), 95).result, 0);  // no room
}

// ------------------------------------------------------------ methods 0x30 0x32 0x34

TEST(PackHuffman, EscapeWrittenAsLiteral) {
    // E = 'A'; two codes of length 1: 'A' = 0 (step 66), 'B' = 1 (step 1).
    // Data: B, escape literal 'A', B, end.
    const Bytes body = bitstring(
        "01000001"          // E
        "1 10"              // one length: count 2
        "00001 000101"      // step 66 -> 'A'
        "1 00"              // step 1 -> 'B'
        "1"                 // B
        "0 100 0 01000001"  // E, 0, bit 0, literal 'A'
        "1"                 // B
        "0 100 1");         // E, 0, bit 1: end
    // In the table, a number is some zeros, a 1, and two more bits than there were zeros, added to
    // a base. 00001 000101 has four zeros, so six bits holding 5 on a base of 4 + 8 + 16 + 32 =
    // 60: 65. A step is that number plus one, and counting starts just below 0, so step 66 reaches
    // 65, which is 'A', and step 1 goes on to 'B'.
    const Decoded d = unpack(cat(packwriter::header(0x30, 0xFB, 3), body));
    EXPECT_EQ(d.result, 3);
    EXPECT_EQ(d.bytes, (Bytes{'B', 'A', 'B'}));

    // After the escape a number above 0 repeats the last byte that often: 110 is 2, so B becomes
    // BBB. The number 0 takes one further bit, which selects a literal or the end.
    const Bytes run = bitstring("01000001 1 10 00001 000101 1 00  1 0 110  0 100 1");  // B, E 2
    const Decoded r = unpack(cat(packwriter::header(0x30, 0xFB, 3), run));
    EXPECT_EQ(r.bytes, (Bytes{'B', 'B', 'B'}));
}

TEST(PackHuffman, MalformedTablesAndStreams) {
    struct Case {
        const char* name;
        uint32_t size;
        std::string bits;
    };
    // The bad tables offer lengths beyond 16 bits, or three codes of length 1 where only two
    // exist. The bad streams reuse the valid A/B table, so only the data after it can cause the
    // refusal.
    const Case cases[] = {
        {"code lengths past 16", 1,
         "01000001" +
             [] {
                 // 100 is the number 0, meaning no code of that length. Seventeen in a row leave
                 // the table unfinished after its longest allowed length.
                 std::string s;
                 for (int i = 0; i < 17; ++i) s += "100";
                 return s;
             }()},
        {"lengths overfull", 1, "01000001 1 11"},
        {"run before any output", 3, "01000001 1 10 00001 000101 1 00  0 110  0 100 1"},
        {"stream ends without the end code", 20, "01000001 1 10 00001 000101 1 00  1 1 1 1 1 1 1"},
        {"output past the size", 1, "01000001 1 10 00001 000101 1 00  1 1 0 100 1"},
        {"end short of the size", 3, "01000001 1 10 00001 000101 1 00  1 0 100 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unpack(cat(packwriter::header(0x30, 0xFB, c.size), bitstring(c.bits)), 64).result, 0);
    }
}

TEST(PackHuffman, RunningSumsOnlyWithMarkerFB) {
    const Bytes data = {1, 2, 3, 250, 10, 10, 10, 10, 0, 7};
    for (uint8_t method : {0x32, 0x34}) {
        // The marker is outside the coded data, so one set of codes serves both halves of the
        // test, and changing block[1] is all that switches the sums on.
        Bytes block = packwriter::huffman(data, method, '2');
        EXPECT_EQ(unpack(block).bytes, data);  // marker '2': as decoded
        block[1] = 0xFB;
        // Sums wrap at 256: 1, 2, 3, 250 becomes 1, 3, 6, 0 after one pass, as 0x32 gives, and 1,
        // 4, 10, 10 after a second, as 0x34 gives.
        Bytes once = data, twice;
        uint8_t sum = 0;
        for (auto& b : once) b = sum = uint8_t(sum + b);
        twice = once;
        sum = 0;
        for (auto& b : twice) b = sum = uint8_t(sum + b);
        EXPECT_EQ(unpack(block).bytes, method == 0x32 ? once : twice);
    }
}

// ------------------------------------------------------------ method 0x46

TEST(PackPairs, NestedPairsAndEscapes) {
    // The table is the escape byte, the number of codes, then a code and its two parts for each.
    // 0x81 stands for 0x80 twice, and 0x80 for ab, so it gives abab. After the escape 0xFF, a byte
    // other than 0 is a literal, here 0x80, and 0 ends the data.
    const Bytes table = {0xFF, 2, 0x80, 'a', 'b', 0x81, 0x80, 0x80};
    const Bytes data = {0x81, 'c', 0xFF, 0x80, 0xFF, 0x00};
    const Decoded d = unpack(cat(packwriter::header(0x46, 0xFB, 6), cat(table, data)));
    EXPECT_EQ(d.result, 6);
    EXPECT_EQ(d.bytes, (Bytes{'a', 'b', 'a', 'b', 'c', 0x80}));
    // 0x47 0xFB: the size of this block sits behind the size of the whole.
    const Decoded w = unpack(cat(packwriter::header(0x46, 0xFB, 6, true, 600), cat(table, data)));
    EXPECT_EQ(w.bytes, d.bytes);
}

// 0x80 is listed as a code for ab but is also the escape, and the escape wins: 0x80 z gives z,
// 0x80 0x80 gives a literal 0x80, and 0x80 0x00 ends the block. No ab appears in the output.
TEST(PackPairs, AnEscapeThatIsAlsoACodeReadsAsTheEscape) {
    const Bytes table = {0x80, 1, 0x80, 'a', 'b'};
    const Bytes data = {0x80, 'z', 'q', 0x80, 0x80, 0x80, 0x00};
    const Decoded d = unpack(cat(packwriter::header(0x46, 0xFB, 3), cat(table, data)));
    EXPECT_EQ(d.result, 3);
    EXPECT_EQ(d.bytes, (Bytes{'z', 'q', 0x80}));
}

TEST(PackPairs, SelfReferringTablesAreRefused) {
    using Triples = std::vector<std::array<uint8_t, 3>>;
    const Triples cases[] = {
        {{0x80, 0x80, 'a'}},                     // direct
        {{0x80, 0x81, 'a'}, {0x81, 'b', 0x80}},  // through another code
        {{0x80, 'a', 0x80}},                     // producing bytes as it loops
    };
    for (const Triples& triples : cases) {
        Bytes body = {0xFF, uint8_t(triples.size())};
        // Filled with the same triples as the block body, so the decoder and PACK_expandpair are
        // checked against one table.
        PACK_PairTable t{};
        for (const auto& e : triples) {
            body.insert(body.end(), e.begin(), e.end());
            t.iscode[e[0]] = 1;
            t.first[e[0]] = e[1];
            t.second[e[0]] = e[2];
        }
        SCOPED_TRACE(testing::PrintToString(body));
        // Refused even where the data never uses the looping code.
        EXPECT_EQ(unpack(cat(packwriter::header(0x46, 0xFB, 2), cat(body, {'x', 'y', 0xFF, 0})), 64).result,
                  0);
        // The expansion must give up with -1. The third table would write an a on each turn of its
        // loop and fill any buffer, while the first would go round without writing at all.
        uint8_t out[1000];
        EXPECT_EQ(PACK_expandpair(t, 0x80, out, sizeof out), -1);
    }
    // A deep but finite chain expands in full.
    PACK_PairTable t{};
    // Each code is twice the one below it and 0 is not a code, so code c expands to 2^c bytes: 12
    // gives 4096, exactly the room available, and 13 would need 8192.
    for (int c = 1; c < 256; ++c) {
        t.iscode[c] = 1;
        t.first[c] = uint8_t(c - 1);
        t.second[c] = uint8_t(c - 1);
    }
    std::vector<uint8_t> out(1 << 12);
    EXPECT_EQ(PACK_expandpair(t, 12, out.data(), out.size()), 4096);
    EXPECT_EQ(PACK_expandpair(t, 13, out.data(), out.size()), -1);  // does not fit
}

TEST(PackPairs, MalformedBlocksAnswerZero) {
    // The stated size is 2. Reaching it is not enough, as a b without the escape and 0 behind it
    // is still refused; in the last case two pairs bring 4 bytes.
    const Bytes cases[] = {
        {0xFF, 3, 0x80, 'a'},               // table cut off
        {0xFF, 0, 'a', 'b'},                // no end
        {0xFF, 0, 'a', 0xFF},               // escape at the end
        {0xFF, 0, 'a', 'b', 'c', 0xFF, 0},  // more than the size
        {0xFF, 1, 0x80, 'a', 'b', 0x80, 0x80, 0xFF, 0},
    };
    for (const Bytes& body : cases) {
        SCOPED_TRACE(testing::PrintToString(body));
        EXPECT_EQ(unpack(cat(packwriter::header(0x46, 0xFB, 2), body), 64).result, 0);
    }
}

// ------------------------------------------------------------ every writer, round trip

struct Writer {
    const char* name;
    // A plain function pointer, so entries must be lambdas without captures; all options of a
    // writer are fixed inside its lambda.
    Bytes (*pack)(const Bytes&);
};
// An entry added here joins the round trip, damage, cut and overrun tests. Its blocks must be
// longer than 8 bytes, as those tests take random positions from offset 8 on.
const Writer kWriters[] = {
    {"lz", [](const Bytes& d) { return packwriter::lz(d); }},
    {"lz extra", [](const Bytes& d) { return packwriter::lz(d, true); }},
    {"huffman 30", [](const Bytes& d) { return packwriter::huffman(d); }},
    {"huffman 30 all coded", [](const Bytes& d) { return packwriter::huffman(d, 0x30, 0xFB, 0); }},
    {"huffman 32", [](const Bytes& d) { return packwriter::huffman(d, 0x32); }},
    {"huffman 34", [](const Bytes& d) { return packwriter::huffman(d, 0x34); }},
    {"huffman 34 marker 2", [](const Bytes& d) { return packwriter::huffman(d, 0x34, '2'); }},
    {"pairs", [](const Bytes& d) { return packwriter::pairs(d); }},
    {"pairs whole", [](const Bytes& d) { return packwriter::pairs(d, 1u << 20); }},
    {"runs", [](const Bytes& d) { return packwriter::runs(d); }},
};

TEST(PackRoundTrip, EveryWriterRestoresItsInput) {
    std::vector<std::pair<std::string, Bytes>> inputs = {
        {"one byte", {42}},
        {"random", random_bytes(5000, 1)},
        {"small alphabet", random_bytes(20000, 2, 5)},
        {"structured", structured(200000, 3)},
        {"one long run", Bytes(70000, 0xAA)},
    };
    // 7 is odd, so i * 7 modulo 256 goes through all 256 values before repeating; 768 bytes hold
    // each value three times, in scattered order.
    Bytes all(256 * 3);
    for (size_t i = 0; i < all.size(); ++i) all[i] = uint8_t(i * 7);
    inputs.push_back({"every byte value", all});
    for (const Writer& w : kWriters) {
        for (const auto& [label, data] : inputs) {
            SCOPED_TRACE(std::string(w.name) + " / " + label);
            const Bytes block = w.pack(data);
            // Asserted before decoding because unpack takes its room from the same number.
            ASSERT_EQ(PACK_getsize(block.data(), int32_t(block.size())), int32_t(data.size()));
            const Decoded d = unpack(block);
            ASSERT_EQ(d.result, int32_t(data.size()));
            EXPECT_TRUE(d.bytes == data);
            // For the one-byte input this asks for a decode into no room at all.
            EXPECT_EQ(unpack(block, data.size() - 1).result, 0);  // one byte too little room
        }
    }
}

TEST(PackRoundTrip, LzUsesEveryCommandForm) {
    const Bytes block = packwriter::lz(structured(200000, 4));
    bool seen[4] = {};
    // Walk the commands the way the decoder does, noting the forms.
    size_t at = 5;
    // Only the command's own length and its literal count are needed to find the next command;
    // match lengths and offsets do not take up input. A byte of 0xFC or more ends the walk.
    while (at < block.size()) {
        const uint8_t b0 = block[at];
        size_t lits = 0;
        if (b0 < 0x80) {
            seen[0] = true;
            lits = b0 & 3;
            at += 2;
        } else if (b0 < 0xC0) {
            seen[1] = true;
            lits = block[at + 1] >> 6;
            at += 3;
        } else if (b0 < 0xE0) {
            seen[2] = true;
            lits = b0 & 3;
            at += 4;
        } else if (b0 < 0xFC) {
            seen[3] = true;
            lits = ((b0 & 0x1F) + 1) * 4;
            at += 1;
        } else
            break;
        at += lits;
    }
    // Shows that the writer's output for this kind of data reaches all four forms, so a round trip
    // over it exercises each of them in the decoder.
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

// Match copies move several bytes a step; the result is the byte-at-a-time copy's,
// where a near offset repeats the bytes just written.
TEST(PackCopies, MatchesEqualTheByteAtATimeCopy) {
    const Bytes history = random_bytes(200, 9);
    for (size_t offset = 1; offset <= 40; ++offset) {
        for (size_t count = 0; count <= 130; ++count) {
            // 200 bytes of history, the copied bytes, then 16 marked bytes. Whole buffers are
            // compared, so a write past the count shows up in that tail.
            Bytes got(200 + count + 16, 0xEE);
            std::memcpy(got.data(), history.data(), history.size());
            Bytes want = got;
            PACK_copymatch(got.data() + 200, offset, count);
            // Going forward one byte at a time defines the overlapping case: at offset 1 each read
            // sees the byte just written, so the last byte of history is repeated.
            for (size_t i = 0; i < count; ++i) want[200 + i] = want[200 + i - offset];
            ASSERT_EQ(got, want) << "offset " << offset << " count " << count;
        }
    }
    for (size_t count = 0; count <= 80; ++count) {
        // Three marked bytes stay in front of the destination and five behind it, to catch writes
        // on either side.
        Bytes got(count + 8, 0xEE), want = got;
        const Bytes from = random_bytes(count + 1, uint32_t(count));
        PACK_copywords(got.data() + 3, from.data(), count);
        std::memcpy(want.data() + 3, from.data(), count);
        ASSERT_EQ(got, want) << "count " << count;
    }
}

// Codes of every length up to 16 bits, longer than the quick lookup covers, and damaged
// copies of the same blocks: a result is the whole input or a refusal, never a read
// or write outside the buffers.
TEST(PackRoundTrip, SkewedDataAndDamagedBlocks) {
    std::mt19937 rng(21);
    Bytes skewed(60000);
    for (auto& b : skewed) {
        int v = 0;
        while (v < 255 && (rng() & 1)) ++v;  // value v with chance 2^-(v+1)
        // Halving chances make each further value's code about one bit longer. From 18 on, any
        // byte value may take the place instead.
        b = uint8_t(v < 18 ? v : rng());
    }
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        const Bytes block = w.pack(skewed);
        const Decoded d = unpack(block);
        ASSERT_EQ(d.result, int32_t(skewed.size()));
        ASSERT_TRUE(d.bytes == skewed);
        const Bytes small = w.pack(structured(4000, 22));
        for (int trial = 0; trial < 300; ++trial) {
            Bytes damaged = small;
            // The longest header is eight bytes, so the stated size survives the damage and 4000
            // stays the only full answer.
            const size_t at = 8 + rng() % (damaged.size() - 8);  // behind every header
            damaged[at] = uint8_t(damaged[at] ^ (1u << (rng() % 8)));
            const int32_t r = unpack(damaged, 4000).result;
            // A flipped bit in a literal can still decode in full, to other bytes, so only the
            // length is judged and not the content.
            EXPECT_TRUE(r == 0 || r == 4000) << "at " << at;
        }
    }
}

TEST(PackRoundTrip, EveryCutOfABlockIsRefused) {
    const Bytes data = structured(3000, 5);
    std::vector<Bytes> blocks;
    for (const Writer& w : kWriters) blocks.push_back(w.pack(data));
    const uint8_t rows[4] = {0x1B, 0xE4, 0x1B, 0xE4};
    Bytes colour;
    // Eight blocks fill 16 by 8 pixels: four to a band, two bands. The colour method has no entry
    // in kWriters and is added by hand.
    for (int i = 0; i < 8; ++i) colour = cat(colour, packwriter::colour_block(uint16_t(i * 999), 77, rows));
    blocks.push_back(packwriter::colour_blocks(16, 2 * 16 * 8, colour));
    for (const Bytes& block : blocks) {
        // The room comes from the whole block, so a refusal is due to the cut and not to a short
        // header giving no room. Since even the last byte matters, blocks must carry no spare
        // bytes at the end.
        const int32_t size = PACK_getsize(block.data(), int32_t(block.size()));
        for (size_t cut = 0; cut < block.size(); ++cut) {
            Bytes part(block.begin(), block.begin() + long(cut));
            EXPECT_EQ(unpack(part, size_t(size)).result, 0) << "method " << int(block[0]) << " cut " << cut;
        }
    }
}

// The decoders copy whole steps and read several codes at a time away from the ends of
// large blocks. Blocks around those limits, cut short or damaged, decoded into room with
// a marked tail: no block changes a byte past the unpacked size, and a refused cut one
// leaves the data up to where it stopped and at most one 32-byte step of other bytes.
// Running sums are left out where a cut would show the data before its sums.
TEST(PackRoundTrip, LargeBlocksWriteNothingPastWhatTheyDecode) {
    std::mt19937 rng(31);
    const size_t sizes[] = {16383, 16384, 16385, 40000};
    for (const Writer& w : kWriters) {
        for (size_t size : sizes) {
            SCOPED_TRACE(std::string(w.name) + " / " + std::to_string(size));
            const Bytes data = structured(size, uint32_t(size));
            const Bytes block = w.pack(data);
            // The method byte alone does not decide this: 0x34 with marker '2' has no sums, and
            // its cuts are kept.
            const bool sums = block[1] == 0xFB && (block[0] == 0x32 || block[0] == 0x34);
            std::vector<Bytes> trials;
            for (int i = 0; i < 12; ++i) {
                const size_t cut = 8 + rng() % (block.size() - 8);
                if (!sums) trials.emplace_back(block.begin(), block.begin() + long(cut));
                Bytes damaged = block;
                damaged[cut] = uint8_t(damaged[cut] ^ (1u << (rng() % 8)));
                trials.push_back(damaged);
            }
            trials.push_back(block);
            for (const Bytes& trial : trials) {
                // Decoded once over each mark, because a stray write of a byte equal to one mark
                // would go unnoticed but cannot equal both.
                for (uint8_t mark : {uint8_t(0xA5), uint8_t(0x5A)}) {
                    Bytes out(size + 64, mark);
                    const int32_t r =
                        PACK_unpack(trial.data(), int32_t(trial.size()), out.data(), int32_t(out.size()));
                    ASSERT_TRUE(r == 0 || r == int32_t(size));
                    ASSERT_EQ(Bytes(out.begin() + long(size), out.end()), Bytes(64, mark));
                    // A damaged block may still decode, to other data.
                    if (r && trial == block) {
                        ASSERT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
                    }
                    // Only refused cuts go on. Damaged blocks keep their full length and may
                    // differ from the data early, so a matching prefix would say nothing about
                    // where decoding stopped.
                    if (r || trial.size() == block.size()) continue;
                    size_t same = 0;
                    while (same < size && out[same] == data[same]) ++same;
                    // Bytes that happen to equal the data only move this limit further on, never
                    // back, so chance matches cannot fail the check.
                    const size_t untouched = std::min(same + 32, size);
                    ASSERT_EQ(Bytes(out.begin() + long(untouched), out.end()),
                              Bytes(out.size() - untouched, mark))
                        << "cut at " << trial.size() << ", the data ends at " << same;
                }
            }
        }
    }
}

// Running sums go 16 bytes a step; every length of the last step and a long block.
TEST(PackHuffman, RunningSumsAtEveryLength) {
    for (uint8_t method : {0x32, 0x34}) {
        for (size_t n = 1; n <= 70; n == 40 ? n = 5000 : ++n) {
            SCOPED_TRACE(std::to_string(method) + " / " + std::to_string(n));
            const Bytes data = random_bytes(n, uint32_t(n));
            Bytes block = packwriter::huffman(data, method, '2');
            block[1] = 0xFB;  // the same codes, now with the sums
            Bytes want = data;
            // The expected bytes are summed one at a time, starting from 0 in each pass,
            // independent of the step size the decoder uses.
            for (int pass = method == 0x32 ? 1 : 2; pass > 0; --pass) {
                uint8_t sum = 0;
                for (auto& b : want) b = sum = uint8_t(sum + b);
            }
            ASSERT_EQ(unpack(block).bytes, want);
        }
    }
}

// Past 16 KiB the sums are taken while the codes are still being read, a step behind
// them: runs of repeats (which copy the byte before them as it was coded) at every
// distance from a step's end, and every length of the last step.
TEST(PackHuffman, RunningSumsTakenWhileDecodingLongBlocks) {
    std::mt19937 rng(41);
    for (uint8_t method : {0x32, 0x34}) {
        // Divided into 16-byte steps these leave 0, 15, 1 and 0 bytes for the last one.
        for (size_t n : {size_t{16384}, size_t{16399}, size_t{40001}, size_t{70000}}) {
            SCOPED_TRACE(std::to_string(method) + " / " + std::to_string(n));
            Bytes data = structured(n, uint32_t(n + method));
            // Each run copies the byte before it over the next 2 to 61. Advancing by 1 to 300
            // makes runs start at varied positions within a step, and stopping 200 bytes early
            // keeps them inside the data.
            for (size_t at = 100; at + 200 < n; at += 1 + rng() % 300)
                std::fill_n(data.begin() + long(at), 2 + rng() % 60, data[at - 1]);
            Bytes block = packwriter::huffman(data, method, '2');
            block[1] = 0xFB;
            Bytes want = data;
            for (int pass = method == 0x32 ? 1 : 2; pass > 0; --pass) {
                uint8_t sum = 0;
                for (auto& b : want) b = sum = uint8_t(sum + b);
            }
            ASSERT_EQ(unpack(block).bytes, want);
        }
    }
}

}  // namespace
