// ADPCM data from outside: every decoder reads only the whole blocks its count names and
// writes only as many whole blocks of samples, whatever the headers, flags and states.
// Input: 2 bytes of count, 8 bytes of starting states, then the blocks.
#include "fuzz/driver/seeds.h"
#include "sonmor/adpcm.h"
#include "tests/support/signals.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Each input goes through four block decoders in turn and then, four bits at a time, through the
// DVI sample decoder. Block data is copied into a buffer of exactly the size named and output is
// sized to whole blocks, so that a memory checker can notice a step past either end. The predictor
// states carry on from one decoder to the next, which gives the later ones more varied starting
// values.
constexpr size_t HEAD = 10;

// The samples a count may name without going past `bytes` of blocks of `size`.
int32_t fitting(int32_t wanted, size_t bytes, int size) {
    // The division drops a partial last block. At 28 samples a block, a wanted count of 100 with
    // bytes for three blocks becomes 84, while 30 stays 30.
    return std::min<int32_t>(wanted, int32_t(bytes / size_t(size)) * SONMOR_ADPCMSAMPLES);
}

// Rounds up, since a count may end inside a block: at 28 samples a block, 0 gives 0, 28 gives 1
// and 29 gives 2.
size_t wholeblocks(int32_t count) { return size_t(count + SONMOR_ADPCMSAMPLES - 1) / SONMOR_ADPCMSAMPLES; }

// Exactly the blocks the count names, in a buffer of their size.
std::vector<uint8_t> blocksof(const uint8_t* data, int32_t count, int size) {
    // The count must have come through fitting() or be known to fit, or this would read past the
    // input.
    return std::vector<uint8_t>(data, data + wholeblocks(count) * size_t(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HEAD || size > 65536) return 0;
    const int32_t wanted = int32_t(data[0] | data[1] << 8);
    int32_t state[2];
    // Copied rather than cast because data + 2 need not be aligned for int32_t.
    std::memcpy(state, data + 2, sizeof state);
    const uint8_t* body = data + HEAD;
    const size_t bytes = size - HEAD;

    const int32_t qz = fitting(wanted, bytes, SONMOR_QZXABYTES);
    std::vector<uint8_t> in = blocksof(body, qz, SONMOR_QZXABYTES);
    std::vector<int16_t> out(wholeblocks(qz) * SONMOR_ADPCMSAMPLES), right(out.size());
    int32_t a = state[0], b = state[1], c = state[1], d = state[0];
    SONMOR_decodeqzxablocks(qz, &a, &b, in.data(), out.data());

    const int32_t st = fitting(wanted, bytes, SONMOR_QZXASTEREOBYTES);
    in = blocksof(body, st, SONMOR_QZXASTEREOBYTES);
    out.assign(wholeblocks(st) * SONMOR_ADPCMSAMPLES, 0);
    right.assign(out.size(), 0);
    SONMOR_decodeqzxastereo(st, &a, &b, &c, &d, in.data(), out.data(), right.data());

    out.assign(SONMOR_ADPCMSAMPLES, 0);
    for (size_t at = 0; at + SONMOR_XAUNITBYTES <= bytes; at += SONMOR_XAUNITBYTES) {
        in = blocksof(body + at, 1, SONMOR_XAUNITBYTES);
        SONMOR_decodexaunit(&b, &a, in.data(), out.data());
    }

    const int32_t vag = fitting(wanted, bytes, SONMOR_VAGBYTES);
    in = blocksof(body, vag, SONMOR_VAGBYTES);
    out.assign(wholeblocks(vag) * SONMOR_ADPCMSAMPLES, 0);
    int32_t start = 0, end = 0, s1 = state[0], s2 = state[1];
    SONMOR_decodevagblocks(vag, &s1, &s2, in.data(), out.data(), &start, &end);
    // The last block is decoded whole, so positions may pass the count by less than a block, and
    // an end may sit one past the last sample. With 28 samples a block and a count of 30, a start
    // of 58 traps but an end of 58 does not.
    if (start >= vag + SONMOR_ADPCMSAMPLES || end > vag + SONMOR_ADPCMSAMPLES) __builtin_trap();

    SONMOR_DVISTATE dvi{state[0], state[1]};
    volatile int32_t sink = 0;
    for (size_t i = 0; i < bytes; ++i) {
        sink = SONMOR_dvidecodesample(body[i] >> 4, &dvi);
        sink = SONMOR_dvidecodesample(body[i] & 15, &dvi);
        // The starting state is arbitrary, so this holds only if the decoder itself brings both
        // values into range by the time a byte's two codes are done.
        if (dvi.predicted < -32768 || dvi.predicted > 32767 || dvi.index < 0 || dvi.index > 88)
            __builtin_trap();
    }
    (void)sink;
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    const std::vector<int16_t> sweep = soundfix::sweep(28 * 12, 0.005, 0.3, 14000);
    const auto seed = [&](SonmorAdpcmForm form, int size) {
        std::vector<uint8_t> s(HEAD + 12 * size_t(size), 0);
        // The count is stored low byte first: 28 * 12 = 336 becomes 80 and 1. The state bytes stay
        // zero, matching the zero history the encoder starts from.
        s[0] = uint8_t(sweep.size() & 255), s[1] = uint8_t(sweep.size() >> 8);
        int32_t newest = 0, older = 0;
        double e1 = 0.0, e2 = 0.0;
        SONMOR_encodeadpcmblocks(form, sweep.data(), s.data() + HEAD, int32_t(sweep.size()), &newest, &older,
                                 &e1, &e2, 31);
        out.push_back(s);
    };
    seed(SonmorAdpcmForm::qzxa, SONMOR_QZXABYTES);
    seed(SonmorAdpcmForm::cdxa, SONMOR_XAUNITBYTES);
    seed(SonmorAdpcmForm::vag, SONMOR_VAGBYTES);
}
