/*
 * Tests the QZ-XA, CD-XA and VAG block codecs and the DVI sample codec by exact values and by
 * round trips. Encoder::run turns samples into whole blocks of 28, and decode turns such blocks
 * back into samples, starting from a zero history. Other tests build blocks by hand and pass them
 * straight to a decoder, so that rounding, clamping and wrapping can be checked apart from the
 * encoder. The two history samples must be carried from one call to the next, and the argument
 * order matters: the run decoders take newest before older, while the single unit and single VAG
 * block decoders take older first.
 */
#include "sonmor/adpcm.h"

#include "tests/support/signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int16_t>;
using Form = SonmorAdpcmForm;

// CD-XA units share the VAG size of 16 bytes: two header bytes and 14 bytes of nibbles. A QZ-XA
// block has a single header byte and so takes 15.
int blockbytes(Form form) { return form == Form::qzxa ? SONMOR_QZXABYTES : SONMOR_VAGBYTES; }

// One encoded stream. The history and both error values live here, so a second run continues the
// first, and a test that needs an independent stream must make a new Encoder. Encoder{7, 7}
// presets newest and older and leaves the errors at zero.
struct Encoder {
    int32_t newest = 0, older = 0;
    double error1 = 0.0, error2 = 0.0;

    Bytes run(Form form, const Samples& in, int mask) {
        // Rounds up to whole blocks: 30 samples give (30 + 27) / 28 = 2.
        const size_t blocks = (in.size() + 27) / 28;
        // The 0xEE fill makes a byte that the encoder failed to write show up in the comparisons,
        // where zeros could pass for silence.
        Bytes out(blocks * size_t(blockbytes(form)), 0xEE);
        auto* encode = form == Form::qzxa   ? SONMOR_encodeqzxa
                       : form == Form::cdxa ? SONMOR_encodecdxa
                                            : SONMOR_encodevag;
        // The encoder gets the true sample count and not the padded one, so filling up the last
        // block is its own job.
        EXPECT_EQ(encode(in.data(), out.data(), int32_t(in.size()), &newest, &older, &error1, &error2, mask),
                  1);
        return out;
    }
};

// The sector layout carries a unit's nibbles in the order the unit decoder reads them.
Bytes asdecoderreadsunits(Bytes units) {
    // The two header bytes of each unit stay as they are; only the 14 data bytes swap halves, 0x3A
    // becoming 0xA3. The input must be a whole number of units.
    for (size_t u = 0; u < units.size(); u += SONMOR_XAUNITBYTES)
        for (size_t i = 2; i < SONMOR_XAUNITBYTES; ++i)
            units[u + i] = uint8_t(units[u + i] << 4 | units[u + i] >> 4);
    return units;
}

// Decodes whole blocks of the encoder's form; the source vector is exactly the blocks, so a
// read beyond them is caught by the sanitizer.
Samples decode(Form form, const Bytes& data) {
    const int32_t blocks = int32_t(data.size() / size_t(blockbytes(form)));
    Samples out(size_t(blocks) * 28);
    int32_t newest = 0, older = 0;
    if (form == Form::qzxa) {
        SONMOR_decodeqzxablocks(blocks * 28, &newest, &older, data.data(), out.data());
    } else if (form == Form::cdxa) {
        const Bytes units = asdecoderreadsunits(data);
        // The unit decoder handles one unit a call, so the loop carries the history from unit to
        // unit.
        for (int32_t b = 0; b < blocks; ++b)
            SONMOR_decodexaunit(&older, &newest, &units[size_t(b) * 16], &out[size_t(b) * 28]);
    } else {
        // The VAG run decoder reports loop positions through these; the round trips have no use
        // for them.
        int32_t start, end;
        SONMOR_decodevagblocks(blocks * 28, &newest, &older, data.data(), out.data(), &start, &end);
    }
    return out;
}

const Form forms[] = {Form::qzxa, Form::cdxa, Form::vag};

// The header byte holds the filter in its high nibble and the shift in its low one, so 0x0C is
// filter 0 with shift 12. CD-XA repeats the header in byte 1, where VAG keeps its flags.
TEST(SonmorAdpcm, SilentBlockIsFilterZeroShiftTwelveAndDecodesToSilence) {
    for (Form form : forms) {
        Encoder e;
        // Bit f of the mask permits filter f: 15 allows filters 0 to 3, and 31 adds filter 4,
        // which only VAG has.
        const Bytes out = e.run(form, Samples(28, 0), form == Form::vag ? 31 : 15);
        EXPECT_EQ(out[0], 0x0C);
        EXPECT_EQ(out[1], form == Form::cdxa ? 0x0C : 0);
        EXPECT_TRUE(std::all_of(out.begin() + 2, out.end(), [](uint8_t b) { return b == 0; }));
        const Samples back = decode(form, out);
        EXPECT_TRUE(std::all_of(back.begin(), back.end(), [](int16_t s) { return s == 0; }));
    }
}

// The tested bit m is 16384 at shift 0 and halves with each further shift. A peak of 7 gives 7 +
// (8 >> 3) = 8 and meets m = 8 at shift 11, while 6 gives only 7, misses it and ends at shift 12.
TEST(SonmorAdpcm, ShiftFollowsTheWinningPeak) {
    struct Case {
        int16_t peak;
        uint8_t header;
    };
    // 1024 is the first m that meets a bit of 1000 + (m >> 3).
    for (const Case c : {Case{1000, 0x04}, Case{6, 0x0C}, Case{7, 0x0B}, Case{30000, 0x00}}) {
        Samples in(28, 0);
        in[5] = c.peak;
        Encoder e;
        EXPECT_EQ(e.run(Form::qzxa, in, 15)[0], c.header) << c.peak;
    }
}

TEST(SonmorAdpcm, QuietBlockTakesFilterZeroWithoutSearching) {
    // After a run of 7s (or 8s) filter 1 leaves a residual below 1; only above 7 is it tried.
    Encoder quiet{7, 7}, louder{8, 8};
    EXPECT_EQ(quiet.run(Form::vag, Samples(28, 7), 31)[0] >> 4, 0);
    EXPECT_NE(louder.run(Form::vag, Samples(28, 8), 31)[0] >> 4, 0);
}

// The limits are 32767 x 15/16 = 30719 and -32768 x 15/16 = -30720. A signal with full-scale peaks
// must give the same bytes as one whose peaks were already cut to these values.
TEST(SonmorAdpcm, InputIsClampedToFifteenSixteenthsOfFullScale) {
    for (Form form : forms) {
        Samples loud = soundfix::sine(28, 0.05, 20000), clamped = loud;
        loud[3] = 32767, clamped[3] = 30719;
        loud[13] = -32768, clamped[13] = -30720;
        Encoder a, b;
        EXPECT_EQ(a.run(form, loud, 31), b.run(form, clamped, 31));
        EXPECT_EQ(a.newest, b.newest);
    }
}

TEST(SonmorAdpcm, MaskWithoutUsableFilterCodesWithFilterZero) {
    const Samples in = soundfix::sine(28, 0.02, 9000);
    Encoder zero, none, vagonly;
    const Bytes expected = zero.run(Form::qzxa, in, 1);
    EXPECT_EQ(expected[0] >> 4, 0);
    EXPECT_EQ(none.run(Form::qzxa, in, 0), expected);
    // Filter 4 exists only for VAG blocks.
    EXPECT_EQ(vagonly.run(Form::qzxa, in, 16), expected);
    // Shows that this sine does pick another filter when it may; without that, the equalities
    // above would prove nothing about the mask.
    Encoder full;
    EXPECT_NE(full.run(Form::qzxa, in, 15)[0] >> 4, 0);
}

TEST(SonmorAdpcm, EncoderKeepsItsStateAcrossCalls) {
    const Samples in = soundfix::sweep(28 * 6, 0.01, 0.2, 12000);
    for (Form form : forms) {
        Encoder whole, parts;
        const Bytes expected = whole.run(form, in, 31);
        // The cut at 56 is exactly two blocks. A cut inside a block would make the first call pad
        // with zeros, and the bytes could no longer match.
        Bytes joined = parts.run(form, Samples(in.begin(), in.begin() + 56), 31);
        const Bytes rest = parts.run(form, Samples(in.begin() + 56, in.end()), 31);
        joined.insert(joined.end(), rest.begin(), rest.end());
        EXPECT_EQ(joined, expected);
        // The history holds the input samples themselves, not their decoded approximations.
        EXPECT_EQ(whole.newest, in.back());
        EXPECT_EQ(whole.older, in[in.size() - 2]);
    }
}

TEST(SonmorAdpcm, PartialLastBlockIsPaddedWithZeros) {
    const Samples in = soundfix::sine(30, 0.03, 8000);
    for (Form form : forms) {
        Samples padded = in;
        // 30 samples fill one block and two places of the next, so the explicit padding goes up to
        // 56.
        padded.resize(56, 0);
        Encoder a, b;
        const Bytes out = a.run(form, in, 31);
        EXPECT_EQ(out.size(), size_t(2 * blockbytes(form)));
        EXPECT_EQ(out, b.run(form, padded, 31));
    }
}

TEST(SonmorAdpcm, NibbleOrderOfEachForm) {
    // Sample 0 alone is loud: its nibble sits high in QZ-XA blocks and low in units and VAG.
    Samples in(28, 0);
    in[0] = 1000;  // with filter 0 the only non-zero code
    for (Form form : forms) {
        Encoder e;
        // Mask 1 forces filter 0, so the loud first sample leaves no prediction residual in those
        // that follow.
        const Bytes out = e.run(form, in, 1);
        // The data begins behind one header byte in QZ-XA and behind two in the other forms.
        const int first = form == Form::qzxa ? 1 : 2;
        EXPECT_NE(out[size_t(first)], 0);
        if (form == Form::qzxa)
            EXPECT_EQ(out[size_t(first)] & 0x0F, 0);
        else
            EXPECT_EQ(out[size_t(first)] & 0xF0, 0);
    }
}

TEST(SonmorAdpcm, MonoTruncatesWhereStereoRounds) {
    // Filter 1, shift 2, newest 1000, nibble +3: (786432 + 240000) >> 8 with and without 128.
    const Bytes mono = {0x12, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Samples out(28);
    int32_t newest = 1000, older = 0;
    // A count of 1 still decodes the whole block, so out needs room for all 28 samples.
    SONMOR_decodeqzxablocks(1, &newest, &older, mono.data(), out.data());
    // The sum is 1026432, and 1026432 / 256 = 4009.5: cutting off gives 4009, while adding 128
    // first gives 4010.
    EXPECT_EQ(out[0], 4009);

    Bytes stereo(30, 0);
    // A stereo block packs both filters into byte 0 and both shifts into byte 1, left in the high
    // nibble. Each following byte holds one sample of both channels, again left high.
    stereo[0] = 0x11, stereo[1] = 0x22, stereo[2] = 0x33;
    Samples left(28), right(28);
    int32_t ln = 1000, lo = 0, rn = 1000, ro = 0;
    SONMOR_decodeqzxastereo(1, &ln, &lo, &rn, &ro, stereo.data(), left.data(), right.data());
    EXPECT_EQ(left[0], 4010);
    EXPECT_EQ(right[0], 4010);

    Bytes unit(16, 0);
    // The unit decoder takes sample 0 from the high nibble, unlike the sector layout that the
    // encoder writes; hence 0x30 and not 0x03.
    unit[0] = 0x12, unit[1] = 0xFF, unit[2] = 0x30;  // byte 1 is ignored
    int32_t un = 1000, uo = 0;
    SONMOR_decodexaunit(&uo, &un, unit.data(), out.data());
    EXPECT_EQ(out[0], 4009);
    EXPECT_EQ(un, out[27]);
    EXPECT_EQ(uo, out[26]);
}

TEST(SonmorAdpcm, StereoChannelsUseTheirOwnFilterShiftAndState) {
    Bytes stereo(30, 0);
    stereo[0] = 0x10;  // left filter 1, right filter 0
    stereo[1] = 0x0C;  // left shift 0, right shift 12
    stereo[2] = 0x17;
    Samples left(28), right(28);
    int32_t ln = 100, lo = 0, rn = 100, ro = 0;
    SONMOR_decodeqzxastereo(28, &ln, &lo, &rn, &ro, stereo.data(), left.data(), right.data());
    // Nibble 1 at shift 0 counts 1 << 20, and the history adds 240 x 100: 1072704 >> 8 = 4190.
    EXPECT_EQ(left[0], ((1 << 20) + 240 * 100 + 128) >> 8);
    // Nibble 7 at shift 12 counts 7 x 256. Filter 0 ignores the preset history of 100, so the
    // result is 7.
    EXPECT_EQ(right[0], (7 * 256 + 128) >> 8);
    EXPECT_EQ(right[1], 0);
    EXPECT_EQ(ln, left[27]);
    EXPECT_EQ(rn, 0);
}

TEST(SonmorAdpcm, LoudQzxaBlockClampsWhileVagWraps) {
    // Filter 1, shift 0, every nibble +7: the second sample overflows 16 bits.
    Bytes qz(15, 0x77);
    qz[0] = 0x10;
    Samples out(28);
    int32_t newest = 0, older = 0;
    SONMOR_decodeqzxablocks(28, &newest, &older, qz.data(), out.data());
    EXPECT_EQ(out[0], 28672);
    // 28672 + 28672 x 15/16 = 55552 is cut to 32767. The cut value also becomes the history, so
    // the output stays at the limit up to the last sample.
    EXPECT_EQ(out[1], 32767);
    EXPECT_EQ(out[27], 32767);

    Bytes vag(16, 0x77);
    vag[0] = 0x10, vag[1] = 0;
    int32_t s1 = 0, s2 = 0;
    SONMOR_decodevagblock(&s2, &s1, vag.data(), out.data());
    EXPECT_EQ(out[0], 28672);
    // (7 << 28) + 61440 x 28672 = 3,640,655,872 wraps to -654,311,424.
    EXPECT_EQ(out[1], -9984);
}

TEST(SonmorAdpcm, VagDecoderCarriesItsStates) {
    int32_t c0 = 0, c1 = 0;
    SONMOR_vagfilter(4, &c0, &c1);
    // The coefficients are scaled by 65536: 124928 is 1.90625 and -61440 is -0.9375.
    EXPECT_EQ(c0, 124928);
    EXPECT_EQ(c1, -61440);
    Bytes vag(16, 0);
    vag[0] = 0x4C;  // filter 4, shift 12: data nibbles count 1 each
    vag[2] = 0x01;
    Samples out(28);
    int32_t s1 = 1000, s2 = 900;
    SONMOR_decodevagblock(&s2, &s1, vag.data(), out.data());
    // The sum is 69697536, exactly 1063.5 x 65536. VAG decoding does not round, so the sample is
    // 1063.
    EXPECT_EQ(out[0], (65536 + 124928 * 1000 - 61440 * 900) >> 16);
    EXPECT_EQ(s1, out[27]);
    EXPECT_EQ(s2, out[26]);
}

// Each decoder first runs with filter 0 as the reference. The highest real filter must then differ
// from it, and each filter number above that, up to 15, must match it.
TEST(SonmorAdpcm, UnknownFiltersDecodeAsFilterZero) {
    using Decoder = void (*)(uint8_t * block, Samples & out);
    struct Case {
        const char* name;
        int first;  // the first index without coefficients
        Decoder decode;
    };
    const Case cases[] = {
        {"qz-xa", 4,
         [](uint8_t* b, Samples& out) {
             // The history must not be zero, or all filters would predict nothing alike and the
             // comparison could not tell them apart.
             int32_t n = 500, o = 400;
             SONMOR_decodeqzxablocks(28, &n, &o, b, out.data());
         }},
        {"unit", 4,
         [](uint8_t* b, Samples& out) {
             int32_t n = 500, o = 400;
             SONMOR_decodexaunit(&o, &n, b, out.data());
         }},
        {"vag", 5,
         [](uint8_t* b, Samples& out) {
             int32_t n = 500, o = 400;
             SONMOR_decodevagblock(&o, &n, b, out.data());
         }},
    };
    for (const Case& c : cases) {
        Bytes block(16, 0x35);
        Samples expected(28), got(28);
        block[0] = 0x03;
        c.decode(block.data(), expected);
        // Keeps shift 3 and changes only the filter: 0x33 for the XA forms, 0x43 for VAG.
        block[0] = uint8_t((c.first - 1) << 4 | 3);
        c.decode(block.data(), got);
        EXPECT_NE(got, expected) << c.name;  // the last real filter predicts
        for (int f = c.first; f < 16; ++f) {
            block[0] = uint8_t(f << 4 | 3);
            c.decode(block.data(), got);
            EXPECT_EQ(got, expected) << c.name << " filter " << f;
        }
    }
}

TEST(SonmorAdpcm, VagShiftsAboveTwelveWrapTheShiftCount) {
    struct Case {
        int shift;
        int16_t first;  // nibble +7 from silence with filter 0
    };
    // Nibble 7 counts 7 x 4096 = 28672 at shift 0 and 7 at shift 12. Halving further would give 3
    // at shift 13 and 1 at 14, but the decoder is expected to give 0 for both.
    for (const Case c : {Case{0, 28672}, Case{12, 7}, Case{13, 0}, Case{14, 0}, Case{15, 0}}) {
        Bytes vag(16, 0x77);
        vag[0] = uint8_t(c.shift), vag[1] = 0;
        Samples out(28);
        int32_t s1 = 0, s2 = 0;
        SONMOR_decodevagblock(&s2, &s1, vag.data(), out.data());
        EXPECT_EQ(out[0], c.first) << c.shift;
    }
}

TEST(SonmorAdpcm, QzxaRunReadsWholeBlocksAndWritesWholeBlocks) {
    Bytes source(30, 0x11);  // exactly two blocks: the decoder must not read a third
    source[0] = 0x00, source[15] = 0x00;
    // A count of 29 rounds up to two blocks, or 56 samples. The 57th place holds -5 to reveal a
    // write past them.
    Samples out(57, -5);
    int32_t newest = 0, older = 0;
    EXPECT_EQ(SONMOR_decodeqzxablocks(29, &newest, &older, source.data(), out.data()), 1);
    EXPECT_EQ(out[0], 4096);
    EXPECT_EQ(out[55], 4096);
    EXPECT_EQ(out[56], -5);
}

// Flag 6 sets the start to the first sample of its block, flag 3 the end to one past the last.
// Block 3 gives 3 x 28 = 84 and block 9 gives 10 x 28 = 280. When a flag repeats, the last block
// counts, and flags 1, 2 and 4 set nothing.
TEST(SonmorAdpcm, VagRunReportsTheLastLoopFlags) {
    struct Case {
        std::vector<std::pair<int, uint8_t>> flags;  // block, flag byte
        int32_t start, end;
    };
    const Case cases[] = {
        {{}, -1, -1},
        {{{3, 6}, {9, 3}}, 84, 280},
        {{{1, 6}, {3, 6}, {2, 3}, {5, 3}}, 84, 168},
        {{{4, 2}, {6, 1}, {7, 4}}, -1, -1},
    };
    for (const Case& c : cases) {
        Bytes source(160, 0);
        for (auto [block, flag] : c.flags) source[size_t(block) * 16 + 1] = flag;
        Samples out(280);
        // start and end begin at 7 so that a decoder which leaves them unwritten cannot pass for
        // one that reports -1.
        int32_t newest = 0, older = 0, start = 7, end = 7;
        SONMOR_decodevagblocks(280, &newest, &older, source.data(), out.data(), &start, &end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

// The quantiser itself does not clamp: 50000 at step 32767 leaves 17233, enough for the half step
// too, hence code 6. The encoder sees the same difference, 17232 + 32768 = 50000, but cuts it to
// 32767 first and gets 4.
TEST(SonmorAdpcm, DviClampsTheDifferenceBeforeQuantising) {
    EXPECT_EQ(SONMOR_dviquantize(32767, 32767), 4);
    EXPECT_EQ(SONMOR_dviquantize(32767, 50000), 6);
    SONMOR_DVISTATE state{-32768, 88};
    EXPECT_EQ(SONMOR_dviencodesample(17232, &state), 4);
    EXPECT_EQ(state.predicted, -32768 + 32767 + (32767 >> 3));
    EXPECT_EQ(state.index, 88);
}

TEST(SonmorAdpcm, DviCodesAndDeltas) {
    struct Case {
        int32_t step, difference;
        int code;
        int32_t delta;
    };
    // Bits 4, 2 and 1 of a code stand for the step, its half and its quarter, bit 8 for the sign,
    // and an eighth is added to the delta in all cases. For -26 at step 16: 16 and 8 fit, the
    // remaining 2 is below 4, so the code is 8 + 6 and the delta -(16 + 8 + 2).
    const Case cases[] = {
        {16, 0, 0, 2},   {16, 3, 0, 2},    {16, 4, 1, 6},   {16, 8, 2, 10},     {16, 16, 4, 18},
        {16, 31, 7, 30}, {16, 100, 7, 30}, {16, -1, 8, -2}, {16, -26, 14, -26}, {7, -7, 12, -7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SONMOR_dviquantize(c.step, c.difference), c.code) << c.difference;
        EXPECT_EQ(SONMOR_dvidelta(c.step, c.code), c.delta) << c.difference;
    }
    // The index follows the code's magnitude and stays in 0..88.
    SONMOR_DVISTATE s{0, 0};
    EXPECT_EQ(SONMOR_dvidecodesample(7, &s), 7 + 3 + 1 + 0);
    EXPECT_EQ(s.index, 8);
    SONMOR_DVISTATE low{0, 0};
    SONMOR_dvidecodesample(3, &low);
    EXPECT_EQ(low.index, 0);
    SONMOR_DVISTATE high{32000, 88};
    EXPECT_EQ(SONMOR_dvidecodesample(7, &high), 32767);
    EXPECT_EQ(high.index, 88);
}

// ---- round trips ----

struct Signal {
    const char* name;
    Samples samples;
};

// Built once and shared. The order counts, since the stereo test takes entries 0 and 1 as sine and
// sweep, and whole blocks of 28 keep the decoded length equal to the source.
const std::vector<Signal>& signals() {
    static const std::vector<Signal> s = {
        {"sine", soundfix::sine(28 * 400, 440.0 / 22050, 12000)},
        {"sweep", soundfix::sweep(28 * 400, 0.002, 0.25, 10000)},
        {"noise", soundfix::noise(28 * 400, 8000, 12345)},
    };
    return s;
}

TEST(SonmorAdpcm, BlockFormsRoundTrip) {
    struct Bound {
        Form form;
        int mask;
        double sine, sweep, noise;  // dB
    };
    const Bound bounds[] = {
        {Form::qzxa, 15, 42, 23, 15},
        {Form::cdxa, 15, 42, 23, 15},
        {Form::vag, 31, 40, 23, 15},
    };
    for (const Bound& b : bounds) {
        for (const Signal& s : signals()) {
            Encoder e1, e2;
            const Bytes coded = e1.run(b.form, s.samples, b.mask);
            // A second encoder fed the same samples must give the same bytes, so nothing may be
            // kept outside the state passed in.
            EXPECT_EQ(coded, e2.run(b.form, s.samples, b.mask));
            // The second letter of the name picks the bound: i for sine, w for sweep, and anything
            // else falls to noise. A new signal needs a name that fits.
            const double bound = s.name[1] == 'i' ? b.sine : s.name[1] == 'w' ? b.sweep : b.noise;
            EXPECT_GT(soundfix::snr(s.samples, decode(b.form, coded)), bound)
                << s.name << " form " << int(b.form);
        }
    }
}

TEST(SonmorAdpcm, StereoQzxaRoundTrip) {
    // Two channels coded as one-channel blocks and interleaved into the stereo form.
    const Samples& l = signals()[0].samples;
    const Samples& r = signals()[1].samples;
    Encoder el, er;
    const Bytes lb = el.run(Form::qzxa, l, 15), rb = er.run(Form::qzxa, r, 15);
    const size_t blocks = lb.size() / 15;
    Bytes stereo(blocks * 30);
    for (size_t b = 0; b < blocks; ++b) {
        const uint8_t* lp = &lb[b * 15];
        const uint8_t* rp = &rb[b * 15];
        uint8_t* out = &stereo[b * 30];
        // The left filter is already in the high nibble and the right one moves down beside it;
        // the next line does the same with the shifts.
        out[0] = uint8_t((lp[0] & 0xF0) | rp[0] >> 4);
        out[1] = uint8_t((lp[0] & 0x0F) << 4 | (rp[0] & 0x0F));
        for (int i = 0; i < 28; ++i) {
            // One-channel blocks keep even samples in the high nibble: sample 3 is the low nibble
            // of byte 2.
            const int ln = i % 2 ? lp[1 + i / 2] & 15 : lp[1 + i / 2] >> 4;
            const int rn = i % 2 ? rp[1 + i / 2] & 15 : rp[1 + i / 2] >> 4;
            out[2 + i] = uint8_t(ln << 4 | rn);
        }
    }
    Samples left(l.size()), right(r.size());
    int32_t a = 0, b = 0, c = 0, d = 0;
    SONMOR_decodeqzxastereo(int32_t(l.size()), &a, &b, &c, &d, stereo.data(), left.data(), right.data());
    EXPECT_GT(soundfix::snr(l, left), 45);
    EXPECT_GT(soundfix::snr(r, right), 23);
}

TEST(SonmorAdpcm, DviRoundTrip) {
    for (const Signal& s : signals()) {
        SONMOR_DVISTATE enc{0, 0}, dec{0, 0}, again{0, 0};
        Samples back;
        std::vector<int> codes;
        for (int16_t x : s.samples) {
            const int code = SONMOR_dviencodesample(x, &enc);
            EXPECT_EQ(SONMOR_dviencodesample(x, &again), code);
            back.push_back(int16_t(SONMOR_dvidecodesample(code, &dec)));
            // The encoder has to follow the decoder's prediction after every sample; once they
            // part, the error would carry on into the rest of the stream.
            EXPECT_EQ(dec.predicted, enc.predicted);
        }
        const double bound = s.name[1] == 'i' ? 30 : s.name[1] == 'w' ? 19 : 13;
        EXPECT_GT(soundfix::snr(s.samples, back), bound) << s.name;
    }
}

}  // namespace
