#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/support/ruvwriter.h"
#include "tolm/pc/video.h"

namespace {

using ruvwriter::Coefficient;

// A decoded frame with its samples at hand.
struct Picture {
    int32_t width, height;
    std::vector<VIDEO_FRAME> words;
    Picture(int32_t w, int32_t h, VIDEO_FRAME fill = 0)
        : width(w), height(h), words(static_cast<size_t>(w / 2) * h, fill) {}
    VIDEO_FRAME& pair(int32_t px, int32_t y) { return words[static_cast<size_t>(y) * (width / 2) + px]; }
    int32_t luma(int32_t x, int32_t y) const {
        return static_cast<int32_t>(
            words[static_cast<size_t>(y) * (width / 2) + x / 2] >> ((x & 1) ? 16 : 24) & 0xFF);
    }
    int32_t u(int32_t px, int32_t y) const {
        return words[static_cast<size_t>(y) * (width / 2) + px] >> 8 & 0xFF;
    }
    int32_t v(int32_t px, int32_t y) const { return words[static_cast<size_t>(y) * (width / 2) + px] & 0xFF; }
};

// Decodes every macroblock of the data, as the movie player does.
void decode(const std::vector<uint8_t>& data, bool predicted, int32_t quality, Picture& out,
            const Picture* reference) {
    VIDEO_beginframe(data.data(), data.size(), predicted ? 1 : 0, quality, out.width, out.height);
    for (int32_t y = 0; y < out.height; y += 16)
        for (int32_t x = 0; x < out.width; x += 16) {
            const size_t at = static_cast<size_t>((out.width * y + x) / 2);
            VIDEO_decodeframe(reference ? reference->words.data() + at : nullptr, out.words.data() + at,
                              out.width);
        }
}

// A 16 x 16 key frame whose six blocks are all `block`.
Picture keyblock(int32_t dc, const std::vector<Coefficient>& coefficients, int32_t quality) {
    ruvwriter::Frame f;
    for (int k = 0; k < 6; ++k) f.intra(dc, coefficients);
    Picture out(16, 16, 0xFFFFFFFF);
    decode(f.bytes(), false, quality, out, nullptr);
    return out;
}

// The orthonormal 8 x 8 inverse DCT of X (position 8h + v) at column x, row y.
double idct(const double* X, int32_t x, int32_t y) {
    double sum = 0;
    for (int32_t h = 0; h < 8; ++h)
        for (int32_t v = 0; v < 8; ++v) {
            const double ch = h == 0 ? std::sqrt(0.5) : 1.0, cv = v == 0 ? std::sqrt(0.5) : 1.0;
            sum += ch * cv / 4 * X[8 * h + v] * std::cos((2 * x + 1) * h * M_PI / 16) *
                   std::cos((2 * y + 1) * v * M_PI / 16);
        }
    return sum;
}

// Luma block 0 of `pic` against the reference transform of a block with DC c and one
// level at scan index n (n past 63: DC only).
void expectsingle(const Picture& pic, int32_t c, int32_t n, int32_t level, int32_t quality) {
    double X[64] = {};
    X[0] = 4.0 * c;
    if (n <= 63) {
        const int32_t p = VIDEO_scanorder[n];
        X[p] = static_cast<double>(level) * VIDEO_weights[p] * quality / 16;
    }
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const double want = std::clamp(std::floor(idct(X, x, y)), -64.0, 63.0) + 64;
            ASSERT_NEAR(pic.luma(x, y), want, 1.0)
                << "n " << n << " level " << level << " at " << x << "," << y;
        }
}

TEST(VideoTables, DequantiserAndPrescale) {
    for (int32_t quality : {-128, -3, 0, 1, 7, 127}) {
        const uint8_t none[2] = {};
        VIDEO_beginframe(none, sizeof none, 0, quality, 16, 16);
        EXPECT_EQ(VIDEO_dequantiser()[0], 32768) << quality;
    }
    EXPECT_EQ(VIDEO_prescale[0], 8192);
    EXPECT_EQ(VIDEO_prescale[1], 5906);
    EXPECT_EQ(VIDEO_prescale[8], 5906);
    EXPECT_EQ(VIDEO_prescale[63], 107619);
    // dq[p] = W quality 4096 P / 65536 rounded: weight 16, quality 3, P 5906 gives 17718.
    const uint8_t none[2] = {};
    VIDEO_beginframe(none, sizeof none, 0, 3, 16, 16);
    EXPECT_EQ(VIDEO_dequantiser()[1], 17718);
}

TEST(VideoTables, CodesFillTheCodeSpaceOnce) {
    // Every code with its sign bit, the end of block and the escape cover all bit
    // strings except those that start with twelve zeros.
    double kraft = std::ldexp(1.0, -VIDEO_ENDLENGTH) + std::ldexp(1.0, -VIDEO_ESCAPELENGTH);
    for (const VIDEO_CODE& c : VIDEO_codes) kraft += std::ldexp(1.0, -c.length);
    EXPECT_DOUBLE_EQ(kraft, 1.0 - std::ldexp(1.0, -12));
    // No code is a prefix of another.
    std::vector<std::pair<uint32_t, int>> all{{VIDEO_ENDBITS, VIDEO_ENDLENGTH},
                                              {VIDEO_ESCAPEBITS, VIDEO_ESCAPELENGTH}};
    for (const VIDEO_CODE& c : VIDEO_codes) all.emplace_back(c.bits, c.length);
    for (const auto& a : all)
        for (const auto& b : all)
            if (&a != &b && a.second <= b.second) {
                EXPECT_NE(b.first >> (b.second - a.second), a.first);
            }
    // A few codes as the standard writes them.
    struct Known {
        uint16_t bits;
        uint8_t length, run, level;
    };
    for (const Known& k : {Known{0b11, 2, 0, 1}, Known{0b00101, 5, 0, 3}, Known{0b0000100, 7, 2, 2},
                           Known{0b000000011101, 12, 0, 8}, Known{0b000000000011000, 15, 0, 32},
                           Known{0b0000000000011111, 16, 27, 1}, Known{0b0000000000010000, 16, 1, 18}}) {
        const auto* hit =
            std::find_if(std::begin(VIDEO_codes), std::end(VIDEO_codes),
                         [&](const VIDEO_CODE& c) { return c.run == k.run && c.level == k.level; });
        ASSERT_NE(hit, std::end(VIDEO_codes));
        EXPECT_EQ(hit->bits, k.bits);
        EXPECT_EQ(hit->length, k.length);
    }
}

TEST(VideoDecode, DcOnlyBlocksAreFlat) {
    for (int32_t c : {-128, -127, -2, -1, 0, 1, 2, 77, 127}) {
        const Picture pic = keyblock(c, {}, 9);
        const int32_t want = 64 + (c >> 1);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                ASSERT_EQ(pic.luma(x, y), want) << c;
                ASSERT_EQ(pic.u(x / 2, y), want) << c;
                ASSERT_EQ(pic.v(x / 2, y), want) << c;
            }
    }
}

TEST(VideoDecode, SingleCoefficientsMatchTheReferenceTransform) {
    // Every scan index through the table codes; run 63 carries the scan past the block.
    for (int32_t run = 0; run <= 63; ++run)
        for (int32_t level : {-7, 3}) expectsingle(keyblock(10, {{run, level}}, 2), 10, 1 + run, level, 2);
    // Escape levels over their whole range at the first position after the DC.
    for (int32_t level : {-512, -300, -1, 0, 1, 255, 511})
        expectsingle(keyblock(-20, {{0, level, true}}, 1), -20, 1, level, 1);
    // Escape runs.
    for (int32_t run : {0, 1, 30, 62, 63}) expectsingle(keyblock(4, {{run, 5, true}}, 3), 4, 1 + run, 5, 3);
}

TEST(VideoDecode, TableCodesAndEscapesDecodeAlike) {
    for (const VIDEO_CODE& c : VIDEO_codes)
        for (int32_t sign : {1, -1}) {
            const std::vector<Coefficient> coded{{c.run, sign * c.level}, {0, 1}};
            const std::vector<Coefficient> escaped{{c.run, sign * c.level, true}, {0, 1, true}};
            ASSERT_EQ(keyblock(3, coded, 1).words, keyblock(3, escaped, 1).words)
                << int(c.run) << " " << int(c.level);
        }
}

// A reference picture of distinct 7-bit samples.
Picture pattern(int32_t w, int32_t h) {
    Picture ref(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t px = 0; px < w / 2; ++px) {
            const uint32_t a = (px * 7 + y * 3) & 0x7F, b = (px * 5 + y * 11 + 1) & 0x7F;
            const uint32_t u = (px * 3 + y) & 0x7F, v = (px + y * 9) & 0x7F;
            ref.pair(px, y) = a << 24 | b << 16 | u << 8 | v;
        }
    return ref;
}

TEST(VideoDecode, PredictedCopiesAndOffsetsClamp) {
    struct Case {
        uint32_t reference;
        int32_t d;
        int32_t want;
    };
    for (const Case& c : {Case{127, 16, 127}, Case{0, -16, 0}, Case{50, 0, 50}, Case{120, 5, 125},
                          Case{10, -11, 0}, Case{100, 16, 116}}) {
        const uint32_t s = c.reference;
        const Picture ref(16, 16, s << 24 | s << 16 | s << 8 | s);
        ruvwriter::Frame f;
        f.allpredicted(0, 0);
        for (int k = 0; k < 6; ++k) f.predicted(c.d);
        Picture out(16, 16);
        decode(f.bytes(), true, 5, out, &ref);
        const uint32_t w = static_cast<uint32_t>(c.want);
        for (VIDEO_FRAME word : out.words) ASSERT_EQ(word, w << 24 | w << 16 | w << 8 | w) << s << " " << c.d;
    }
    const Picture ref = pattern(16, 16);
    ruvwriter::Frame f;
    f.allpredicted(0, 0);
    for (int k = 0; k < 6; ++k) f.predicted(0);
    Picture out(16, 16);
    decode(f.bytes(), true, 5, out, &ref);
    // Chroma comes from the even rows and is written to both rows of the pair.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t px = 0; px < 8; ++px) {
            EXPECT_EQ(out.pair(px, y) >> 16, ref.words[static_cast<size_t>(y) * 8 + px] >> 16);
            EXPECT_EQ(out.pair(px, y) & 0xFFFF, ref.words[static_cast<size_t>(y & ~1) * 8 + px] & 0xFFFF);
        }
}

TEST(VideoDecode, MotionReadsTheNearestEdgeOutsideTheReference) {
    const Picture ref = pattern(32, 32);
    for (auto [dx, dy] :
         {std::pair{0, 0}, std::pair{-5, 3}, std::pair{16, -16}, std::pair{-16, 16}, std::pair{7, 9}}) {
        ruvwriter::Frame f;
        for (int mb = 0; mb < 4; ++mb) {
            f.allpredicted(dx, dy);
            for (int k = 0; k < 6; ++k) f.predicted(0);
        }
        Picture out(32, 32);
        decode(f.bytes(), true, 1, out, &ref);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                const int32_t mx = x & ~15, my = y & ~15;
                const int32_t sx = std::clamp(x + dx, 0, 31), sy = std::clamp(y + dy, 0, 31);
                ASSERT_EQ(out.luma(x, y), ref.luma(sx, sy)) << dx << "," << dy << " at " << x << "," << y;
                // Chroma pair column (dx >> 1) + i and row dy + 2j from the macroblock's corner.
                const int32_t cx = std::clamp(mx / 2 + (dx >> 1) + (x - mx) / 2, 0, 15);
                const int32_t cy = std::clamp(my + dy + 2 * ((y - my) / 2), 0, 31);
                ASSERT_EQ(out.u(x / 2, y), ref.u(cx, cy));
                ASSERT_EQ(out.v(x / 2, y), ref.v(cx, cy));
            }
    }
}

TEST(VideoDecode, MacroblockHeadersChooseBlocks) {
    const Picture ref = pattern(32, 16);
    ruvwriter::Frame f;
    // Macroblock 0: "00", all intra; the reference is never needed.
    f.allintra();
    for (int k = 0; k < 6; ++k) f.intra(-40);
    // Macroblock 1: blocks 1 and 4 predicted, the others intra.
    f.somepredicted(0b010010, 0, 0);
    for (int k = 0; k < 6; ++k) (k == 1 || k == 4) ? f.predicted(2) : f.intra(20);
    Picture out(32, 16);
    decode(f.bytes(), true, 4, out, &ref);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(out.luma(x, y), 44);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 16; x < 32; ++x) {
            const bool predicted = x >= 24 && y < 8;  // block 1
            ASSERT_EQ(out.luma(x, y), predicted ? std::min(ref.luma(x, y) + 2, 127) : 74) << x << "," << y;
            ASSERT_EQ(out.u(x / 2, y), std::min(ref.u(x / 2, y & ~1) + 2, 127));
            ASSERT_EQ(out.v(x / 2, y), 74);
        }

    // A predicted frame whose headers are all "00" decodes without any reference.
    ruvwriter::Frame g;
    for (int mb = 0; mb < 2; ++mb) {
        g.allintra();
        for (int k = 0; k < 6; ++k) g.intra(6);
    }
    Picture alone(32, 16);
    decode(g.bytes(), true, 4, alone, nullptr);
    for (VIDEO_FRAME w : alone.words) ASSERT_EQ(w, 67u * 0x01010101u);
}

TEST(VideoDecode, ShortDataAndSurplusMacroblocksStayInBounds) {
    ruvwriter::Frame f;
    f.intra(100, {{0, 5}, {2, -3}});
    std::vector<uint8_t> data = f.bytes();
    data.resize(3);  // the data ends inside the second word
    Picture out(32, 32, 0x12345678);
    decode(data, false, 6, out, nullptr);
    // Past the data every bit is 0: DC 0 and the code "0000 0000 0000..." that ends the block.
    EXPECT_EQ(out.luma(31, 31), 64);

    // A macroblock more than the frame holds writes nothing.
    Picture small(16, 16, 0xABABABAB);
    std::vector<VIDEO_FRAME> beyond(8 * 16, 0xCDCDCDCD);
    VIDEO_beginframe(data.data(), data.size(), 0, 1, 16, 16);
    VIDEO_decodeframe(nullptr, small.words.data(), 16);
    VIDEO_decodeframe(nullptr, beyond.data(), 16);
    for (VIDEO_FRAME w : beyond) ASSERT_EQ(w, 0xCDCDCDCDu);
    // Nor does a width other than the frame's.
    VIDEO_beginframe(data.data(), data.size(), 0, 1, 16, 16);
    VIDEO_decodeframe(nullptr, beyond.data(), 32);
    for (VIDEO_FRAME w : beyond) ASSERT_EQ(w, 0xCDCDCDCDu);
}

}  // namespace
