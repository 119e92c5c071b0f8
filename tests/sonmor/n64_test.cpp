/*
 * Checks a coder that packs 16 samples into a 9-byte frame, along with the design of the codebook
 * it predicts from. Training samples go to the designer, which yields four predictors as a
 * codebook and the same predictors expanded into a table. The encoder works from the table while
 * the test decoder gets the codebook, so a round trip also shows that the two agree. The encoder's
 * state is the last decoded frame; it starts as zeros and must be carried from one call to the
 * next. Hand-made inputs pin exact frame bytes, and longer signals are held to signal-to-noise
 * bounds.
 */
#include "sonmor/n64.h"

#include "sonmor/sonmor.h"
#include "tests/support/n64decode.h"
#include "tests/support/signals.h"
#include "tolm/cmn/mem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Samples = std::vector<int16_t>;
using Bytes = std::vector<uint8_t>;
using Book = std::array<int16_t, SONMOR_N64BOOKVALUES>;

struct N64 : ::testing::Test {
    static void SetUpTestSuite() { MEM_startup(); }
};

// Owns the table the designer returns and frees it on destruction. Do not copy it: the implicit
// copy would share the pointer and free it twice.
struct Designed {
    Book book{};
    SONMOR_N64TABLE* table = nullptr;
    explicit Designed(const Samples& s) {
        // A nonzero fill makes any entry the designer leaves unwritten show up, so flat() cannot
        // pass on zeros that were there before.
        book.fill(0x5555);
        EXPECT_EQ(SONMOR_n64designcodebook(s.data(), int32_t(s.size()), &table, book.data()), 1);
    }
    ~Designed() { SONMOR_n64freetables(table); }
};

struct Coded {
    Bytes bytes;
    Samples states;  // the encoder's decoded samples, frame after frame
};

// Encodes frame by frame with one running state. The result covers whole frames: 11205 samples
// give 701 frames, hence 11216 decoded samples.
Coded encodeall(const Samples& s, const SONMOR_N64TABLE* table) {
    Coded c;
    int32_t state[16] = {};
    for (size_t at = 0; at < s.size(); at += 16) {
        uint8_t frame[9];
        const int32_t n = int32_t(std::min<size_t>(16, s.size() - at));
        EXPECT_EQ(sencoden64(s.data() + at, frame, n, state, table), 0);
        c.bytes.insert(c.bytes.end(), frame, frame + 9);
        // The state is 32 bits wide and is clamped here to compare with the decoder's 16-bit
        // output.
        for (int32_t v : state) c.states.push_back(int16_t(std::clamp(v, -32768, 32767)));
    }
    return c;
}

bool flat(const Book& b) {
    return std::all_of(b.begin(), b.end(), [](int16_t v) { return v == 0; });
}

TEST_F(N64, SilenceAfterSilenceIsPredictorZeroScaleZero) {
    Designed d(Samples(64, 0));
    EXPECT_TRUE(flat(d.book));
    int32_t state[16] = {};
    const Samples zeros(16, 0);
    uint8_t frame[9];
    // The fill proves that all nine bytes are written, not just the header.
    std::fill(frame, frame + 9, 0xAA);
    EXPECT_EQ(sencoden64(zeros.data(), frame, 16, state, d.table), 0);
    EXPECT_TRUE(std::all_of(frame, frame + 9, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(state, state + 16, [](int32_t v) { return v == 0; }));
}

TEST_F(N64, MoreThanSixteenSamplesFail) {
    Designed d(Samples(64, 0));
    const Samples in(17, 100);
    int32_t state[16] = {};
    // These marks show that a refused call leaves the frame and the state as they were.
    state[15] = 5;
    uint8_t frame[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(sencoden64(in.data(), frame, 17, state, d.table), -1);
    EXPECT_STREQ(SONMOR_lasterror(), "sencoden64 - MAXFRAMES > 16.\n");
    EXPECT_EQ(frame[0], 1);
    EXPECT_EQ(state[15], 5);
}

TEST_F(N64, ShortFrameIsCompletedWithZeros) {
    Designed d(soundfix::sine(512, 0.03, 9000));
    const Samples part = soundfix::sine(10, 0.05, 5000);
    Samples full = part;
    full.resize(16, 0);
    int32_t s1[16] = {}, s2[16] = {};
    uint8_t f1[9], f2[9];
    sencoden64(part.data(), f1, 10, s1, d.table);
    sencoden64(full.data(), f2, 16, s2, d.table);
    EXPECT_TRUE(std::equal(f1, f1 + 9, f2));
    EXPECT_TRUE(std::equal(s1, s1 + 16, s2));
}

// The header 0xC0 is scale 12 with predictor 0. 32767 / 4096 rounds to 8 but a nibble ends at 7,
// so this code is clamped by 1, which is not enough to ask for a coarser scale.
TEST_F(N64, ExtremeErrorsTakeScaleTwelve) {
    Designed d(Samples(32, 0));  // predicts nothing: the errors are the samples
    struct Case {
        int16_t sample;
        uint8_t nibble;
    };
    for (const Case c : {Case{32767, 7}, Case{-32768, 8}}) {
        Samples in(16, 0);
        in[3] = c.sample;
        int32_t state[16] = {};
        uint8_t frame[9];
        sencoden64(in.data(), frame, 16, state, d.table);
        EXPECT_EQ(frame[0], 0xC0) << c.sample;
        // After the header, each byte holds two samples with the earlier one high, so sample 3 is
        // the low nibble of byte 2.
        EXPECT_EQ(frame[2] & 15, c.nibble) << c.sample;
        // 7 << 12 is 28672, and 8 << 12 wraps to -32768 as a 16-bit value.
        EXPECT_EQ(state[3], int16_t(c.nibble << 12)) << c.sample;
    }
}

TEST_F(N64, ClampingByTwoOrMoreRetriesOneScaleCoarser) {
    // Every predictor weighs the newer sample and each earlier error by 4, so a rounding
    // error early in the frame grows until a code must be clamped by far more than 1. The
    // unquantised errors are 9 and then 0, which alone would give scale 1.
    Book book{};
    // Weights are in units of 1/2048, so 8192 is 4. All four predictors are alike, which keeps the
    // choice between them from affecting the result.
    for (int p = 0; p < 4; ++p)
        std::fill(book.begin() + 16 * p + 8, book.begin() + 16 * p + 16, int16_t(8192));
    SONMOR_N64TABLE table;
    SONMOR_n64buildtable(book.data(), &table);
    Samples in(16, 144);
    in[0] = 9;
    // 36 is 4 x 9, predicted from the first error, and the second half's 144 is 4 x 36, predicted
    // from sample 7.
    std::fill(in.begin() + 1, in.begin() + 8, int16_t(36));
    int32_t state[16] = {};
    uint8_t frame[9];
    EXPECT_EQ(sencoden64(in.data(), frame, 16, state, &table), 0);
    EXPECT_EQ(frame[0], 0x20);
}

TEST_F(N64, ChannelsWithoutTrainingGetTheFlatCodebook) {
    struct Case {
        const char* name;
        Samples samples;
    };
    const Case cases[] = {
        {"silence", Samples(4096, 0)},
        {"one frame", soundfix::sine(16, 0.05, 20000)},
        {"empty", Samples{}},
    };
    for (const Case& c : cases) {
        Designed d(c.samples);
        EXPECT_TRUE(flat(d.book)) << c.name;
    }
}

// With 32 samples the tone is the last whole frame and is skipped; the 33rd sample makes it count.
TEST_F(N64, LastWholeFrameIsLeftOutOfTraining) {
    // Frame 0 is silent; frame 1 only trains when a sample follows it.
    Samples s(33, 0);
    const Samples tone = soundfix::sine(16, 0.05, 12000);
    std::copy(tone.begin(), tone.end(), s.begin() + 16);
    Designed exact(Samples(s.begin(), s.begin() + 32));
    EXPECT_TRUE(flat(exact.book));
    Designed longer(s);
    EXPECT_FALSE(flat(longer.book));
}

TEST_F(N64, SineCodebookHoldsItsResonator) {
    // A pure tone is predicted by x[n] = 2 cos(w) x[n-1] - x[n-2].
    const double w = 2 * std::numbers::pi * 0.05;
    Designed d(soundfix::sine(2048, 0.05, 12000));
    bool found = false;
    for (int p = 0; p < 4; ++p) {
        // The second column weighs the newer sample and the first the older one. For this tone
        // they should start near 3895 and -2048.
        const int16_t* column1 = d.book.data() + 16 * p + 8;
        const int16_t* column0 = column1 - 8;
        if (std::abs(column1[0] - 2048 * 2 * std::cos(w)) < 20 && std::abs(column0[0] + 2048) < 20)
            found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(N64, EncoderTableExpandsTheCodebook) {
    Book book{};
    for (int p = 0; p < 4; ++p)
        for (int n = 0; n < 8; ++n) {
            book[size_t(16 * p + n)] = int16_t(100 * p + n);
            book[size_t(16 * p + 8 + n)] = int16_t(-(100 * p + 10 + n));
        }
    SONMOR_N64TABLE table;
    SONMOR_n64buildtable(book.data(), &table);
    // Row n holds both columns' entry n, then the second column's entries n-1 down to 0 for the
    // earlier errors, then 2048 for the sample's own error at index n + 2.
    const int32_t row0[10] = {200, -210, 2048, 0, 0, 0, 0, 0, 0, 0};
    const int32_t row3[10] = {203, -213, -212, -211, -210, 2048, 0, 0, 0, 0};
    const int32_t row7[10] = {207, -217, -216, -215, -214, -213, -212, -211, -210, 2048};
    EXPECT_TRUE(std::equal(row0, row0 + 10, table.rows[2][0]));
    EXPECT_TRUE(std::equal(row3, row3 + 10, table.rows[2][3]));
    EXPECT_TRUE(std::equal(row7, row7 + 10, table.rows[2][7]));
}

TEST_F(N64, RoundTripsThroughAPlainDecoder) {
    struct Case {
        const char* name;
        Samples samples;
        double bound;  // dB
    };
    const Case cases[] = {
        {"sine", soundfix::sine(16 * 700 + 5, 440.0 / 22050, 12000), 55},
        {"sweep", soundfix::sweep(16 * 700, 0.002, 0.25, 10000), 35},
        {"noise", soundfix::noise(16 * 700, 8000, 99), 19},
    };
    for (const Case& c : cases) {
        Designed d(c.samples);
        const Coded coded = encodeall(c.samples, d.table);
        // The decoder needs just two earlier samples, whereas the encoder keeps 16.
        int32_t state[2] = {0, 0};
        const Samples back =
            soundfix::n64decode(coded.bytes.data(), coded.bytes.size() / 9, d.book.data(), state);
        EXPECT_EQ(back, coded.states) << c.name;
        EXPECT_GT(soundfix::snr(c.samples, back), c.bound) << c.name;

        // Designing and encoding the same samples again must give identical results, so nothing
        // may leak from one run into the next.
        Designed again(c.samples);
        EXPECT_EQ(again.book, d.book) << c.name;
        EXPECT_EQ(encodeall(c.samples, again.table).bytes, coded.bytes) << c.name;
    }
}

}  // namespace
