/*
 * Checks the Vocalith codec both bit by bit and as a whole. Some tests compare the encoder's bits
 * with values worked out by hand, others build frames whose decoded output can be predicted, and
 * the rest send a synthetic voice through both directions. Fields are written least significant
 * bit first, and a 15-bit header comes before the frames. An encoder is initialised, given frames
 * and then flushed, and only after the flush does its byte count cover everything. A decoder is
 * given the start and end of the bytes, and its output has to be read after each frame.
 */
#include "sonmor/vocalith.h"

#include "tests/support/soundbank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Reads back what an encoder wrote, field by field.
struct Reader {
    // A reference, so the vector must outlive the Reader. Reads are not checked against its size,
    // and callers ask only for bits that were written.
    const std::vector<uint8_t>& bytes;
    size_t bit = 0;
    uint32_t get(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++bit) v |= static_cast<uint32_t>((bytes[bit / 8] >> (bit % 8)) & 1) << i;
        return v;
    }
};

struct Writer {
    std::vector<uint8_t> buffer = std::vector<uint8_t>(4096);
    SONMOR_VLENCODER e{};
    Writer() { e.out = buffer.data(); }
    // Hands a wide field over in pieces of 8 bits, lowest first, which matches the bit order of
    // the stream: put(0x1FF, 9) writes 0xFF in 8 bits and then 1 in one bit.
    void put(uint32_t v, int n) {
        while (n > 8) {
            SONMOR_vocalithputbits(&e, v & 0xFF, 8);
            v >>= 8;
            n -= 8;
        }
        SONMOR_vocalithputbits(&e, v, n);
    }
    // The flush moves the last, partly filled byte into the buffer. Without it the final bits
    // would be missing from the result.
    std::vector<uint8_t> done() {
        SONMOR_vocalithflush(&e);
        return {buffer.begin(), buffer.begin() + e.bytes};
    }
    // Shows the bits in writing order without flushing, so the exact length can be compared with
    // no padding. Bits that do not fill a byte yet are taken from the accumulator.
    std::string bits() const {
        std::string s;
        for (int i = 0; i < e.bytes * 8 + e.pending; ++i) {
            const uint32_t byte = i / 8 < e.bytes ? buffer[i / 8] : e.accumulator;
            s += ((byte >> (i % 8)) & 1) ? '1' : '0';
        }
        return s;
    }
};

std::vector<int16_t> speech(size_t n) {
    // A voiced sound: harmonics of a 120 Hz pitch under a slow envelope.
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 22050.0;
        double v = 0;
        // Harmonic h has the strength 1/h. The twelve add up to at most about 3.1, so the peak
        // stays below 6000 * 3.11 = 18660 and the conversion to 16 bits cannot overflow.
        for (int h = 1; h <= 12; ++h) v += std::sin(2 * M_PI * 120.0 * h * t + h) / h;
        const double env = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(n));
        out[i] = static_cast<int16_t>(std::lround(6000.0 * env * v));
    }
    return out;
}

// The header fields are 1 in 1 bit, 8 in 4 bits, 7 in 4 bits and 28 in 6 bits. The first byte
// holds 1 + (8 << 1) + (7 << 5) = 0xF1, and 7 of the 15 bits are left pending. The 28 comes back
// in the expected ratio.
TEST(Vocalith, EncoderHeaderOfTheLibrarySettings) {
    std::vector<uint8_t> out(16);
    SONMOR_VLENCODER e;
    SONMOR_vocalithencodeinit(1, &SONMOR_vocalithsettings, out.data(), &e);
    EXPECT_EQ(e.bytes, 1);
    EXPECT_EQ(out[0], 0xF1);
    EXPECT_EQ(e.pending, 7);
    EXPECT_DOUBLE_EQ(e.smallest, 64.0);
    EXPECT_DOUBLE_EQ(e.ratio, 1.04 + 28 * 0.001);
}

TEST(Vocalith, SilentFrameAfterSilence) {
    std::vector<uint8_t> out(4096);
    SONMOR_VLENCODER e;
    SONMOR_vocalithencodeinit(1, &SONMOR_vocalithsettings, out.data(), &e);
    const std::vector<int16_t> zeros(SONMOR_VLFRAME, 0);
    SONMOR_vocalithencodeframe(zeros.data(), &e);
    SONMOR_vocalithflush(&e);
    out.resize(e.bytes);
    // The coefficients take 4 * 6 + 8 * 5 = 64 bits and each of the 4 subframes 74. With the
    // header that makes 375 bits, rounded up to 47 bytes.
    EXPECT_EQ(out.size(), (15 + 64 + 4 * (8 + 4 + 6 + 2 + 54) + 7) / 8u);
    Reader r{out};
    r.get(15);
    // 32 and 16 are the middle values of the 6-bit and 5-bit fields and stand for a coefficient of
    // 0.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.get(6), 32u) << i;
    for (int i = 4; i < 12; ++i) EXPECT_EQ(r.get(5), 16u) << i;
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(r.get(8), 0u);   // lag
        EXPECT_EQ(r.get(4), 15u);  // gain
        EXPECT_EQ(r.get(6), 0u);   // amplitude
        EXPECT_EQ(r.get(1), 1u);   // phase
        EXPECT_EQ(r.get(1), 1u);   // not interpolated
        for (int p = 0; p < 54; ++p) ASSERT_EQ(r.get(1), 0u);
    }
}

// The code of a pulse depends on the one before: 1101 means 2 after a 1 but 3 after a 2. Large
// pulses use an escape, then one 1 for each step above 7, a 0 and the sign, so 10 gives 111, 0, 1.
// Runs of zeros use another escape and 6 bits holding the length less 7: 80 zeros are 63 + 7 and 3
// + 7. Six zeros are too few for a run and are written singly.
TEST(Vocalith, CodedPulseWriterCases) {
    struct Case {
        std::vector<int> values;
        std::string bits;
    } cases[] = {
        {{0, 10},
         "00"
         "11111110"
         "111"
         "0"
         "1"},
        {std::vector<int>(80, 0),
         "11111111"
         "111111"
         "11111111"
         "110000"},
        {{-1, 1, 2, 3, -2, -1, 0, -6},
         "01"
         "10"
         "1101"
         "1101"
         "100"
         "010"
         "00"
         "11111100"},
        {{7, 7},
         "11111110"
         "0"
         "1"
         "1111110"
         "0"
         "1"},
        {std::vector<int>(6, 0), "000000000000"},
    };
    for (const Case& c : cases) {
        Writer w;
        SONMOR_vocalithputpulses(&w.e, c.values.data(), static_cast<int>(c.values.size()));
        EXPECT_EQ(w.bits(), c.bits);
    }
}

TEST(Vocalith, CodedPulsesReadBackWhatWasWritten) {
    std::vector<int> values(54);
    for (int i = 0; i < 54; ++i) values[i] = (i * 7 % 23) - 11;  // -11..11 with runs of zeros below
    // A run of 20 zeros exercises the run code, and the 14 below needs seven steps above 7.
    for (int i = 20; i < 40; ++i) values[i] = 0;
    values[50] = 14;
    Writer w;
    SONMOR_vocalithputpulses(&w.e, values.data(), 54);
    w.put(0, 8);
    const std::vector<uint8_t> bytes = w.done();
    SONMOR_VLBITS b{};
    b.next = bytes.data();
    b.end = bytes.data() + bytes.size();
    // The bit state is set up by hand because there is no header to parse: the first byte is
    // loaded, its 8 bits are available and next points to the byte after it.
    b.buffer = *b.next++;
    b.count = 8;
    float p[SONMOR_VLSUB] = {};
    // Start 1 and step 2 put the 54 pulses on the odd positions, the last at 1 + 2 * 53 = 107.
    SONMOR_vocalithreadpulses(&b, p, 1, 2);
    for (int i = 0; i < 54; ++i) EXPECT_EQ(p[1 + 2 * i], static_cast<float>(values[i])) << i;
}

// A frame whose coefficients are all 0 (synthesis passes the excitation through).
void flatframe(Writer& w, const int (*sub)[3], int subcount, int pulse) {
    w.put(40, 6);  // c0 = 40 is not below 32 - 8: ternary pulses
    for (int i = 1; i < 4; ++i) w.put(32, 6);
    for (int i = 4; i < 12; ++i) w.put(16, 5);
    // c0 = 40 targets T[40]; steps are exercised, so keep c0 = 32 in the checks below.
    (void)subcount;
    // A row of sub holds lag, gain and amplitude as field values, not as decoded numbers. Only the
    // first subframe can carry a pulse, at index pulse, with a positive sign.
    for (int s = 0; s < 4; ++s) {
        w.put(static_cast<uint32_t>(sub[s][0]), 8);
        w.put(static_cast<uint32_t>(sub[s][1]), 4);
        w.put(static_cast<uint32_t>(sub[s][2]), 6);
        w.put(0, 1);  // phase 0
        w.put(1, 1);  // others silent
        for (int p = 0; p < 54; ++p) {
            if (s == 0 && p == pulse) {
                w.put(1, 1);
                w.put(1, 1);
            } else {
                w.put(0, 1);
            }
        }
    }
}

std::vector<uint8_t> flatstream(const int (*sub)[3], int pulse, int c0) {
    Writer w;
    w.put(1, 1);
    w.put(8, 4);
    w.put(7, 4);
    w.put(28, 6);
    // The header is 15 bits long, so c0 covers the last bit of one byte and the first five of the
    // next. That is why it is patched bit by bit, and only once the flush has put all bytes in the
    // buffer.
    const size_t mark = w.bits().size();
    flatframe(w, sub, 4, pulse);
    std::vector<uint8_t> bytes = w.done();
    // Patch c0 (the first field after the header).
    for (int i = 0; i < 6; ++i) {
        const size_t bit = mark + i;
        bytes[bit / 8] =
            static_cast<uint8_t>((bytes[bit / 8] & ~(1 << (bit % 8))) | (((c0 >> i) & 1) << (bit % 8)));
    }
    return bytes;
}

// The real distance is the lag field plus 108, so 0 repeats the subframe just before and 108
// reaches back 216 samples, to subframe 1. With all coefficients 0 the filter changes nothing, so
// the samples can be compared exactly.
TEST(Vocalith, LagZeroRepeatsThePreviousSubframe) {
    const int sub[4][3] = {{0, 0, 10}, {0, 15, 0}, {0, 15, 0}, {108, 15, 0}};
    const std::vector<uint8_t> bytes = flatstream(sub, 5, 32);
    SONMOR_VLDECODER d;
    SONMOR_vocalithdecodeinit(bytes.data(), bytes.data() + bytes.size(), &d);
    SONMOR_vocalithdecodeframe(&d, 0.0f);
    const float* out = SONMOR_vocalithoutput(&d);
    const float a = d.amp[10];
    EXPECT_EQ(out[10], 2.0f * a);  // pulse 5 of phase 0 is position 10
    for (int i = 0; i < SONMOR_VLSUB; ++i) {
        EXPECT_EQ(out[SONMOR_VLSUB + i], out[i]) << i;
        EXPECT_EQ(out[2 * SONMOR_VLSUB + i], out[i]) << i;
        EXPECT_EQ(out[3 * SONMOR_VLSUB + i], out[SONMOR_VLSUB + i]) << i;  // lag 108 + 108
    }
}

// Field value 216 reaches 216 + 108 = 324 samples back. The streams differ only in this field, and
// 255 must decode to the same 432 samples as 216.
TEST(Vocalith, LagsAbove216ReadAsTheOldestHistory) {
    const int far[4][3] = {{255, 15, 3}, {0, 15, 0}, {0, 15, 0}, {0, 15, 0}};
    const int edge[4][3] = {{216, 15, 3}, {0, 15, 0}, {0, 15, 0}, {0, 15, 0}};
    const std::vector<uint8_t> a = flatstream(far, 2, 32), b = flatstream(edge, 2, 32);
    SONMOR_VLDECODER da, db;
    SONMOR_vocalithdecodeinit(a.data(), a.data() + a.size(), &da);
    SONMOR_vocalithdecodeinit(b.data(), b.data() + b.size(), &db);
    SONMOR_vocalithdecodeframe(&da, 0.0f);
    SONMOR_vocalithdecodeframe(&db, 0.0f);
    EXPECT_EQ(0, std::memcmp(SONMOR_vocalithoutput(&da), SONMOR_vocalithoutput(&db), 432 * sizeof(float)));
}

// 12582912 is 1.5 * 2^23, where neighbouring floats are 1 apart, so adding it rounds a sample to a
// whole number. Such a value must not get into the filter memory or the 324 samples of history, or
// later frames would build on it.
TEST(Vocalith, BiasChangesOnlyTheStoredOutputs) {
    const std::vector<int16_t> pcm = speech(4 * SONMOR_VLFRAME);
    const std::vector<uint8_t> bytes = soundfix::vocalith(pcm);
    SONMOR_VLDECODER plain, biased;
    SONMOR_vocalithdecodeinit(bytes.data(), bytes.data() + bytes.size(), &plain);
    SONMOR_vocalithdecodeinit(bytes.data(), bytes.data() + bytes.size(), &biased);
    for (int f = 0; f < 4; ++f) {
        SONMOR_vocalithdecodeframe(&plain, 0.0f);
        SONMOR_vocalithdecodeframe(&biased, 12582912.0f);
        for (int i = 0; i < SONMOR_VLFRAME; ++i)
            ASSERT_EQ(SONMOR_vocalithoutput(&biased)[i], SONMOR_vocalithoutput(&plain)[i] + 12582912.0f);
        EXPECT_EQ(0, std::memcmp(plain.mem, biased.mem, sizeof plain.mem));
        EXPECT_EQ(0, std::memcmp(plain.x, biased.x, 324 * sizeof(float)));
    }
}

TEST(Vocalith, SpeechRoundTripsWithinTheCodecsError) {
    const size_t n = 20 * SONMOR_VLFRAME;
    const std::vector<int16_t> pcm = speech(n);
    const std::vector<uint8_t> bytes = soundfix::vocalith(pcm);
    // About a tenth of the 16-bit size.
    EXPECT_LT(bytes.size(), n * 2 / 6);
    SONMOR_VLDECODER d;
    SONMOR_vocalithdecodeinit(bytes.data(), bytes.data() + bytes.size(), &d);
    double signal = 0, noise = 0;
    // Frames must be decoded in order, as each builds on the history of the one before. Samples
    // are compared at equal positions, so a delay in the codec would count as noise.
    for (size_t f = 0; f < n / SONMOR_VLFRAME; ++f) {
        SONMOR_vocalithdecodeframe(&d, 0.0f);
        for (int i = 0; i < SONMOR_VLFRAME; ++i) {
            const double x = pcm[f * SONMOR_VLFRAME + i];
            const double y = SONMOR_vocalithto16(SONMOR_vocalithoutput(&d)[i]);
            signal += x * x;
            noise += (x - y) * (x - y);
        }
    }
    const double snr = 10 * std::log10(signal / noise);
    // 15 dB means the noise power is about 1/32 of the signal power.
    EXPECT_GT(snr, 15.0) << snr;
}

TEST(Vocalith, TruncatedStreamsDecodeWithinTheirBytes) {
    const std::vector<int16_t> pcm = speech(3 * SONMOR_VLFRAME);
    const std::vector<uint8_t> full = soundfix::vocalith(pcm);
    // The cuts leave no bytes at all, half of the 15-bit header, the header with one bit of the
    // frame, and half of the stream. Four frames are then read from a stream that held three, so
    // the decoder has to cope with running out of data.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{2}, full.size() / 2}) {
        std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<long>(cut));
        // Asks for a buffer that ends with the last byte, so a memory checker can notice a read
        // beyond it.
        part.shrink_to_fit();
        SONMOR_VLDECODER d;
        SONMOR_vocalithdecodeinit(part.data(), part.data() + part.size(), &d);
        for (int f = 0; f < 4; ++f) SONMOR_vocalithdecodeframe(&d, 0.0f);
        EXPECT_LE(d.bits.next, part.data() + part.size());
    }
}

// Values beyond the 16-bit range are clipped, and the rest are cut towards zero, not rounded. A
// NaN compares false with both limits, so clipping by comparison does not catch it, and converting
// it to an integer is undefined in C++. It has to come out as 0.
TEST(Vocalith, To16TruncatesAndClips) {
    EXPECT_EQ(SONMOR_vocalithto16(40000.0f), 32767);
    EXPECT_EQ(SONMOR_vocalithto16(-40000.0f), -32768);
    EXPECT_EQ(SONMOR_vocalithto16(1.9f), 1);
    EXPECT_EQ(SONMOR_vocalithto16(-1.9f), -1);
    EXPECT_EQ(SONMOR_vocalithto16(std::nanf("")), 0);
}

}  // namespace
