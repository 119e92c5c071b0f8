/*
 * Checks the byte packer used for replay frames by packing and unpacking frames of several kinds
 * and by comparing short inputs with known output. The packer writes half-byte codes, high half
 * first, in runs of zero, small and large bytes. The pack helper also compares a count-only call
 * with the bytes written. The unpacker moves the caller's input pointer on success and leaves it
 * alone when codes are cut short.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "game/broadcast/replay.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes pack(const Bytes& in) {
    Bytes out(REPLAY_PACK_WORST + 64);
    const int32_t n = REPLAY_PackBytes(in.data(), static_cast<int32_t>(in.size()), out.data(),
                                       static_cast<int32_t>(out.size()), 1);
    EXPECT_GE(n, 0);
    // A failed EXPECT_GE doesn't stop the helper, and -1 taken as a size would ask for a huge
    // vector.
    out.resize(n < 0 ? 0 : n);
    EXPECT_EQ(REPLAY_PackBytes(in.data(), static_cast<int32_t>(in.size()), nullptr, 0, 0), n)
        << "counting and writing disagree";
    return out;
}

// Unpacks `count` bytes; `used` is where the input was left.
Bytes unpack(const Bytes& packed, size_t count, ptrdiff_t* used = nullptr) {
    // Filled with 0xEE so that a byte the unpacker never wrote doesn't pass for a zero.
    Bytes out(count, 0xEE);
    const uint8_t* in = packed.data();
    EXPECT_EQ(REPLAY_UnpackBytes(&in, packed.data() + packed.size(), out.data(), static_cast<int32_t>(count)),
              1);
    if (used) *used = in - packed.data();
    return out;
}

Bytes frameOf(std::mt19937& rng, int kind) {
    Bytes d(REPLAY_FRAME_SIZE);
    for (auto& b : d) {
        const uint32_t r = rng();
        switch (kind) {
        case 0: b = static_cast<uint8_t>(r); break;                                     // anything
        // The low byte of the wrapped subtraction is kept, so values run from 0xF8 to 0x07, or -8
        // to 7 as signed bytes.
        case 1: b = (r % 4 == 0) ? static_cast<uint8_t>((r >> 8) % 16 - 8) : 0; break;  // sparse small
        case 2: b = (r % 3 == 0) ? 0 : static_cast<uint8_t>(r >> 8); break;             // zeros among bytes
        default: b = static_cast<uint8_t>((r >> 4) % 3 == 0 ? 0 : ((r >> 8) % 3 == 0 ? 0x70 : 2)); break;
        }
    }
    return d;
}

TEST(ReplayPack, RandomAndWorstCaseDeltasRoundTrip) {
    std::mt19937 rng(57);
    std::vector<Bytes> frames;
    for (int kind = 0; kind < 4; ++kind)
        for (int i = 0; i < 50; ++i) frames.push_back(frameOf(rng, kind));
    frames.push_back(Bytes(REPLAY_FRAME_SIZE, 0x80));  // every byte large
    Bytes alternating(REPLAY_FRAME_SIZE);
    for (size_t i = 0; i < alternating.size(); ++i) alternating[i] = (i % 2) ? 0x55 : 0x03;
    frames.push_back(alternating);
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        const Bytes packed = pack(frames[i]);
        ASSERT_LE(packed.size(), static_cast<size_t>(REPLAY_PACK_WORST));
        ptrdiff_t used = 0;
        EXPECT_EQ(unpack(packed, frames[i].size(), &used), frames[i]);
        // The input stops on the byte with the next unread code: the last one, or past it.
        EXPECT_GE(used, static_cast<ptrdiff_t>(packed.size()) - 1);
        EXPECT_LE(used, static_cast<ptrdiff_t>(packed.size()));
    }
    // Large bytes take two codes each plus one header for a run of four: 652 * 2 + 163 = 1467
    // codes, which fill 734 bytes.
    EXPECT_EQ(pack(Bytes(REPLAY_FRAME_SIZE, 0x80)).size(), static_cast<size_t>(REPLAY_PACK_WORST));
}

// The frame has 652 bytes, 10 * 64 + 12, and a long zero run takes two codes, or one byte.
TEST(ReplayPack, AllZeroFramePacksIntoElevenBytes) {
    const Bytes packed = pack(Bytes(REPLAY_FRAME_SIZE, 0));
    Bytes expected(10, 0x7F);  // ten long zero runs of 64
    expected.push_back(0x72);  // then one of 12
    EXPECT_EQ(packed, expected);
    EXPECT_EQ(unpack(packed, REPLAY_FRAME_SIZE), Bytes(REPLAY_FRAME_SIZE, 0));
}

TEST(ReplayPack, RunsAndContextsGiveTheseCodes) {
    struct Case {
        const char* what;
        Bytes in;
        Bytes packed;
    };
    // An odd number of codes is padded with a zero half. So {1, 0, 1} is a header and three
    // values, four codes in two bytes, while the second zero in {1, 0, 0, 1} makes five codes and
    // a padded third byte.
    const Case cases[] = {
        {"one zero between small values stays in the run", {1, 0, 1}, {0xA1, 0x01}},
        {"two zeros end it", {1, 0, 0, 1}, {0x81, 0x10, 0x10}},
        {"small after a short zero run: loose header", {0, 0, 3}, {0x10, 0x30}},
        {"large after a short zero run: loose header", {0, 0x40}, {0x08, 0x40}},
        {"a lower byte is taken as the last of the window", {0x40, 1}, {0xD4, 0x00, 0x10}},
        {"large after small in loose context toggles the class", {1, 0x40}, {0x81, 0x84, 0x00}},
        {"strict run cut at four", {1, 1, 1, 1, 1}, {0xB1, 0x11, 0x18, 0x10}},
        {"a zero then a large byte closes a small run", {1, 0, 0x40}, {0x91, 0x08, 0x40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes packed = pack(c.in);
        EXPECT_EQ(packed, c.packed);
        EXPECT_EQ(unpack(packed, c.in.size()), c.in);
    }
}

TEST(ReplayPack, UnpackingStopsOnTheByteOfItsLastCode) {
    struct Case {
        Bytes in;
        ptrdiff_t used;
    };
    // The count is half the number of codes, rounded down: five codes end in the high half of byte
    // 2, so the input stays at 2.
    const Case cases[] = {
        {{0}, 0},                 // one code: the high half of byte 0
        {{0, 0, 0, 0, 0}, 1},     // long zero run: two codes fill byte 0
        {{3}, 1},                 // header and value fill byte 0
        {{0, 0, 0, 0, 0, 3}, 2},  // codes 4 1 | 0 3
        {{1, 0x40}, 2},           // codes 8 1 | 8 4 | 0 (byte 2's high half)
    };
    for (const Case& c : cases) {
        Bytes packed = pack(c.in);
        packed.push_back(0xFF);  // what follows must stay unread
        ptrdiff_t used = -1;
        EXPECT_EQ(unpack(packed, c.in.size(), &used), c.in);
        EXPECT_EQ(used, c.used);
    }
}

TEST(ReplayPack, TruncatedCodesAreRefusedWithoutMovingTheInput) {
    std::mt19937 rng(7);
    for (int kind = 0; kind < 4; ++kind) {
        const Bytes frame = frameOf(rng, kind);
        const Bytes packed = pack(frame);
        for (size_t cut : {size_t{0}, packed.size() / 2, packed.size() - 2}) {
            Bytes out(frame.size());
            const uint8_t* in = packed.data();
            // The bytes after the cut are still in memory, so an unpacker that overlooked the end
            // would succeed here and return 1.
            EXPECT_EQ(REPLAY_UnpackBytes(&in, packed.data() + cut, out.data(), REPLAY_FRAME_SIZE), 0)
                << "kind " << kind << " cut " << cut;
            EXPECT_EQ(in, packed.data());
        }
    }
}

TEST(ReplayPack, PackerRefusesAnOutputTooSmall) {
    Bytes frame(REPLAY_FRAME_SIZE, 0x80);
    // One byte less than the worst case needs.
    Bytes out(REPLAY_PACK_WORST - 1);
    EXPECT_EQ(
        REPLAY_PackBytes(frame.data(), REPLAY_FRAME_SIZE, out.data(), static_cast<int32_t>(out.size()), 1),
        -1);
}

}  // namespace
