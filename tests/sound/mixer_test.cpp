/*
 * Checks the software mixer's output, mostly sample for sample, against values worked out in the
 * tests. A test starts a fresh mixer with mixer(), describes a voice with start() or
 * streamstart(), hands it to SOUND_startmixvoice and pulls frames with run() or SOUND_mix. Further
 * pulls continue where the last one stopped. Streamed voices fetch their blocks through callbacks
 * from one global queue, and the slots of voices that finish collect in ended. The last test goes
 * through the whole library instead, from a bank image to the two speakers.
 */
#include "sound/mixer.h"

#include "sonmor/vocalith.h"
#include "sound/bankfmt.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "tests/support/soundbank.h"
#include "tolm/cmn/crand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using soundfix::Bytes;

alignas(16) uint8_t area[204800];
// Filled by onend, which the mixer calls with the slot of a voice that has run out.
std::vector<int32_t> ended;
void onend(int32_t slot) { ended.push_back(slot); }

// A mixer of `channels` outputs, the given quality and SIMD permission.
void mixer(int32_t channels, int quality = 0, int sse = 1, bool interleave = false, int32_t rate = 22050) {
    ASSERT_EQ(soundfix::startmixer(area, sizeof area, rate, 24, channels, interleave, quality, sse, onend),
              0);
    ended.clear();
}

// Describes a one-shot bank sample; loop points of -1 mean no loop. The result points into data,
// so the Bytes must outlive the voice and must not be a temporary. Gains are listed right first,
// and those left out stay 0. A stretchfactor of 4096 is normal speed.
SOUNDMIXSTART start(int32_t code, const Bytes& data, int32_t count, float volume = 1.0f,
                    std::initializer_list<float> gains = {1.0f, 1.0f}) {
    SOUNDMIXSTART s{};
    s.code = code;
    s.mode = 1;
    s.data = data.data();
    s.bytes = static_cast<uint32_t>(data.size());
    s.count = count;
    s.loopstart = -1;
    s.loopend = -1;
    s.volume = volume;
    int c = 0;
    for (float g : gains) s.gains[c++] = g;
    s.stretchfactor = 4096;
    return s;
}

std::vector<int16_t> run(int32_t n, int32_t channel = 0, int32_t channels = 1) {
    std::vector<std::vector<int16_t>> out(static_cast<size_t>(channels),
                                          std::vector<int16_t>(static_cast<size_t>(n)));
    // Four slots, so at most four channels. Each channel gets a buffer of its own, which is why
    // the interleaved tests call SOUND_mix themselves.
    int16_t* p[4] = {};
    for (int32_t c = 0; c < channels; ++c) p[c] = out[static_cast<size_t>(c)].data();
    SOUND_mix(p, n);
    return out[static_cast<size_t>(channel)];
}

std::vector<int16_t> ramp(int n, int scale = 1000) {
    std::vector<int16_t> v(static_cast<size_t>(n));
    // Gives 61 different values between -30 and 30 times scale before repeating: -30000 and 7000
    // first at scale 1000. Scales above 1092 would leave the 16-bit range.
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<int16_t>((i * 37 % 61 - 30) * scale);
    return v;
}

TEST(SoundMixer, FloatTo16) {
    // Rounds to the nearest integer, with halves going to the even neighbour (2.5 to 2, 3.5 to 4),
    // and holds values beyond the 16-bit range at its ends.
    const struct {
        float in;
        int16_t out;
    } cases[] = {{32767.4f, 32767}, {40000.0f, 32767},   {-40000.0f, -32768}, {2.5f, 2},
                 {3.5f, 4},         {-2.5f, -2},         {-0.5f, 0},          {0.5f, 0},
                 {1.5f, 2},         {-32768.0f, -32768}, {-32768.6f, -32768}, {32767.6f, 32767}};
    for (const auto& c : cases) EXPECT_EQ(SOUND_floatto16(c.in), c.out) << c.in;
}

TEST(SoundMixer, EightBitSamples) {
    mixer(1);
    const Bytes data = {0x80, 0x7F, 0x00, 0x01};
    SOUNDMIXSTART s = start(9, data, 4);
    SOUND_startmixvoice(0, &s);
    const std::vector<int16_t> out = run(6);
    // Bytes are signed and scaled by 256: 0x80 is -128 and gives -32768, 0x7F gives 127 x 256 =
    // 32512. After the fourth sample comes silence.
    EXPECT_EQ(out, (std::vector<int16_t>{-32768, 32512, 0, 256, 0, 0}));
    EXPECT_EQ(SOUND_byte8(0x80), -32768.0f);
    EXPECT_EQ(SOUND_byte8(0x7F), 32512.0f);
    // every code without a decoder of its own reads bytes
    mixer(1);
    s.code = 6;
    SOUND_startmixvoice(0, &s);
    EXPECT_EQ(run(2), (std::vector<int16_t>{-32768, 32512}));
}

TEST(SoundMixer, OneShotPcmIsExactAndEnds) {
    mixer(2);
    const std::vector<int16_t> pcm = ramp(600);
    const Bytes data = soundfix::pcm16(pcm);
    SOUNDMIXSTART s = start(8, data, 600, 0.5f, {0.75f, 0.25f});
    SOUND_startmixvoice(3, &s);
    std::vector<int16_t> right(700), left(700);
    int16_t* p[2] = {right.data(), left.data()};
    SOUND_mix(p, 700);
    for (int i = 0; i < 700; ++i) {
        const float x = i < 600 ? static_cast<float>(pcm[static_cast<size_t>(i)]) : 0.0f;
        // Gain and volume are multiplied together before they meet the sample. Another order could
        // round differently, and this comparison is exact.
        ASSERT_EQ(right[static_cast<size_t>(i)], SOUND_floatto16(0.0f + x * (0.75f * 0.5f))) << i;
        ASSERT_EQ(left[static_cast<size_t>(i)], SOUND_floatto16(0.0f + x * (0.25f * 0.5f))) << i;
    }
    EXPECT_TRUE(ended.empty());  // the slice past the end still counted
    // The voice ran dry at frame 600 of the first call, but its end is reported, and active
    // cleared, only by a later mix call.
    SOUND_mix(p, 256);
    EXPECT_EQ(ended, std::vector<int32_t>{3});
    EXPECT_FALSE(SOUND_mixvoice(3)->active);
}

TEST(SoundMixer, GainChangeRampsOver32Frames) {
    mixer(1);
    const Bytes data = soundfix::pcm16(std::vector<int16_t>(1000, 32000));
    SOUNDMIXSTART s = start(8, data, 1000);
    SOUND_startmixvoice(0, &s);
    // Gets the voice going at full gain, so that the change below starts from 1.0.
    run(10);
    const float zero[4] = {};
    SOUND_setgains(0, 1.0f, zero);
    const std::vector<int16_t> out = run(40);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(out[static_cast<size_t>(i)],
                  SOUND_floatto16(32000.0f * (1.0f + static_cast<float>(i + 1) * -1.0f / 32.0f)));
    // Frame i already has i + 1 of the 32 steps applied: 32000 x 31/32 = 31000 at frame 0, half at
    // frame 15 and nothing at frame 31.
    EXPECT_EQ(out[0], 31000);
    EXPECT_EQ(out[15], 16000);
    EXPECT_EQ(out[31], 0);
    EXPECT_EQ(out[39], 0);
    // A stop fades the same way into the next output.
    const float one[4] = {1.0f, 1.0f};
    SOUND_setgains(0, 1.0f, one);
    // Long enough for the 32-frame ramp back to full gain to finish, so the stop fades from 32000.
    run(64);
    SOUND_stopmixvoice(0);
    const std::vector<int16_t> fade = run(40);
    EXPECT_EQ(fade[0], 31000);
    EXPECT_EQ(fade[31], 0);
    EXPECT_FALSE(SOUND_mixvoice(0)->active);
}

TEST(SoundMixer, LoopedPcmReplaysItsLoop) {
    mixer(1);
    std::vector<int16_t> pcm(200);
    for (int i = 0; i < 200; ++i) pcm[static_cast<size_t>(i)] = static_cast<int16_t>(i);
    const Bytes data = soundfix::pcm16(pcm);
    SOUNDMIXSTART s = start(8, data, 200);
    s.loopstart = 100;
    s.loopend = 199;
    SOUND_startmixvoice(0, &s);
    const std::vector<int16_t> out = run(1000);
    for (int i = 0; i < 1000; ++i) {
        // loopend is the last frame played, not one past it, so the loop is 100 frames long:
        // output frame 199 plays 199 and frame 200 plays 100.
        const int want = i < 200 ? i : 100 + (i - 200) % 100;
        ASSERT_EQ(out[static_cast<size_t>(i)], want) << i;
    }
    EXPECT_TRUE(ended.empty());
}

TEST(SoundMixer, FourBitGroups) {
    // One header byte and 14 data bytes give 28 samples. The header holds the filter in its high
    // half and the shift in its low half, here filter 0 and shift 12, so a data nibble of 7
    // decodes to 7.
    uint8_t group[15] = {0x0C};
    std::memset(group + 1, 0x77, 14);
    float out[28], s1 = 0, s2 = 0;
    SOUND_decodegroup(group, out, &s1, &s2);
    for (float v : out) EXPECT_EQ(v, 7.0f);
    // Filters above 3 and shifts above 12 read as filter 0 and shift 12.
    uint8_t wild[15];
    std::memcpy(wild, group, 15);
    wild[0] = 0x9F;
    float again[28];
    // Filter 0 takes nothing from the two previous samples, so this leftover history must not
    // change the result.
    s1 = 5;
    s2 = 9;
    SOUND_decodegroup(wild, again, &s1, &s2);
    for (float v : again) EXPECT_EQ(v, 7.0f);
    // Filter 2 at shift 0: out = s2 x K1 + (s1 x K0 + q)
    uint8_t f2[15] = {0x20, 0x10};
    s1 = 100.0f;
    s2 = 50.0f;
    SOUND_decodegroup(f2, out, &s1, &s2);
    // The high nibble comes first: 1 at shift 0 is 4096, which gives -40.625 + (179.6875 + 4096) =
    // 4235.0625. The brackets follow the decoder's order of adding, since floats are compared
    // exactly.
    const float first = 50.0f * -0.8125f + (100.0f * 1.796875f + 4096.0f);
    EXPECT_EQ(out[0], first);
    EXPECT_EQ(out[1], 100.0f * -0.8125f + (first * 1.796875f + 0.0f));
}

std::vector<float> decodeall(const Bytes& blocks) {
    std::vector<float> out;
    float s1 = 0, s2 = 0, f[28];
    // The history runs on from one 15-byte group to the next; an incomplete group at the end is
    // ignored.
    for (size_t g = 0; g + 15 <= blocks.size(); g += 15) {
        SOUND_decodegroup(&blocks[g], f, &s1, &s2);
        out.insert(out.end(), f, f + 28);
    }
    return out;
}

TEST(SoundMixer, FourBitOneShotAndLoop) {
    const Bytes blocks = soundfix::blocks4(ramp(140, 300));
    const std::vector<float> ref = decodeall(blocks);
    mixer(1);
    // 130 frames stop inside the fifth group, whose last 10 decoded samples must not be heard.
    SOUNDMIXSTART s = start(10, blocks, 130);
    SOUND_startmixvoice(0, &s);
    std::vector<int16_t> out = run(300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(out[static_cast<size_t>(i)], i < 130 ? SOUND_floatto16(ref[static_cast<size_t>(i)]) : 0)
            << i;
    run(256);
    EXPECT_EQ(ended.size(), 1u);

    mixer(1);
    // Both loop points lie inside groups: 40 is sample 12 of the second, 99 sample 15 of the
    // fourth. After the jump back the output must still equal the straight decode, so the
    // predictor history has to be right for frame 40.
    s.loopstart = 40;
    s.loopend = 99;
    SOUND_startmixvoice(0, &s);
    out = run(400);
    for (int i = 0; i < 400; ++i) {
        const int at = i < 100 ? i : 40 + (i - 100) % 60;
        ASSERT_EQ(out[static_cast<size_t>(i)], SOUND_floatto16(ref[static_cast<size_t>(at)])) << i;
    }
}

float linearref(const std::vector<float>& x, uint32_t acc) {
    auto at = [&x](int64_t i) {
        return i >= 0 && i < static_cast<int64_t>(x.size()) ? x[static_cast<size_t>(i)] : 0.0f;
    };
    // Positions are 16.16 fixed point: 0x18000 is frame 1 with fraction 0.5, halfway between
    // samples 1 and 2. Neighbours outside the sample count as 0.
    const int64_t i = acc >> 16;
    const float f = static_cast<float>(acc & 0xFFFF) * (1.0f / 65536.0f);
    return at(i) + (at(i + 1) - at(i)) * f;
}

float cubicref(const std::vector<float>& x, uint32_t acc) {
    auto at = [&x](int64_t i) {
        return i >= 0 && i < static_cast<int64_t>(x.size()) ? x[static_cast<size_t>(i)] : 0.0f;
    };
    const int64_t i = acc >> 16;
    const float sm1 = at(i - 1), s0 = at(i), s1 = at(i + 1), s2 = at(i + 2);
    // The factor is a shortened 1/65536. It is spelled out here because the exact comparison
    // depends on using the same constant as the mixer.
    const float t = static_cast<float>(acc & 0xFFFF) * 0.000015258f;
    // A Catmull-Rom cubic through four neighbours: it gives s0 at t = 0 and tends to s1 as t nears
    // 1.
    return s0 + 0.5f * t * (s1 - sm1) + t * t * (2.0f * s1 + sm1 - 0.5f * (5.0f * s0 + s2)) +
           t * t * t * 0.5f * (3.0f * (s0 - s1) - sm1 + s2);
}

TEST(SoundMixer, ResamplersFollowTheirFormulas) {
    const std::vector<int16_t> pcm = ramp(4000, 500);
    const std::vector<float> x(pcm.begin(), pcm.end());
    const Bytes data = soundfix::pcm16(pcm);
    // Quality 0 selects linear interpolation and 50 cubic.
    for (int quality : {0, 50}) {
        std::vector<int16_t> first;
        for (int sse : {0, 1}) {
            for (uint32_t step : {0x8000u, 0x10000u, 0x18000u, 0x12345u, 0x9000u, 0x80000u}) {
                mixer(1, quality, sse);
                // Makes sure that the requested kernels really run; otherwise the comparison of
                // the two passes below would prove nothing.
                EXPECT_EQ(SOUND_kernelset(), sse);
                SOUNDMIXSTART s = start(8, data, 4000);
                SOUND_startmixvoice(0, &s);
                SOUND_setstep(0, step);
                // Stops ten source frames before the end, so the voice never runs dry. At step 8.0
                // that is 3990 / 8 = 498 frames; the smaller steps reach the cap of 1000.
                const int32_t n = static_cast<int32_t>(std::min<uint64_t>(1000, (3990ull << 16) / step));
                const std::vector<int16_t> out = run(n);
                for (int32_t k = 0; k < n; ++k) {
                    const uint32_t acc = static_cast<uint32_t>(k) * step;
                    const float want = quality ? cubicref(x, acc) : linearref(x, acc);
                    ASSERT_EQ(out[static_cast<size_t>(k)], SOUND_floatto16(want))
                        << "quality " << quality << " step " << step << " frame " << k;
                }
                // The plain pass comes first and fills first; the SIMD pass of the same quality is
                // then held against it.
                if (step == 0x12345u) {
                    if (first.empty())
                        first = out;
                    else
                        EXPECT_EQ(first, out);  // SIMD and plain kernels agree
                }
            }
        }
    }
    mixer(1);
    SOUNDMIXSTART s = start(8, data, 4000);
    SOUND_startmixvoice(0, &s);
    SOUND_setstep(0, 0x200000);  // beyond 8.0: held at 8.0
    const std::vector<int16_t> out = run(10);
    // 0x200000 asks for 32.0, but output frame k plays sample 8k.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(out[static_cast<size_t>(k)], pcm[static_cast<size_t>(8 * k)]);
}

TEST(SoundMixer, Filters) {
    const std::vector<int16_t> pcm = ramp(600, 400);
    const Bytes data = soundfix::pcm16(pcm);
    mixer(1);
    SOUNDMIXSTART s = start(8, data, 600);
    SOUND_startmixvoice(0, &s);
    SOUND_setlowpass(0, 0.25f);
    const std::vector<int16_t> out = run(600);
    // The filter starts from 0, so the first output is a quarter of the first sample.
    float y = 0;
    for (int i = 0; i < 600; ++i) {
        y = 0.75f * y + 0.25f * static_cast<float>(pcm[static_cast<size_t>(i)]);
        ASSERT_EQ(out[static_cast<size_t>(i)], SOUND_floatto16(y)) << i;
    }
    SOUND_setlowpass(0, 1.0f);
    // A coefficient of 1.0 passes the signal unchanged, and the mixer then drops the filter
    // altogether.
    EXPECT_EQ(SOUND_mixvoice(0)->lowpass, nullptr);

    // High-pass: a constant dies away once the cutoff has settled.
    mixer(1);
    const Bytes dc = soundfix::pcm16(std::vector<int16_t>(256 * 40, 10000));
    s = start(8, dc, 256 * 40);
    SOUND_startmixvoice(0, &s);
    SOUND_sethighpass(0, 2000.0f);
    ASSERT_NE(SOUND_mixvoice(0)->highpass, nullptr);
    std::vector<int16_t> hp;
    // 39 of the 40 stretches of 256 frames are played and only the last is kept, after the
    // settling. The fortieth is left for the check without the filter.
    for (int i = 0; i < 39; ++i) hp = run(256);
    for (int16_t v : hp) EXPECT_LT(std::abs(v), 5);
    SOUND_sethighpass(0, 0.5f);
    EXPECT_EQ(SOUND_mixvoice(0)->highpass, nullptr);
    // With the filter gone the constant is back at full level in the very next frame.
    EXPECT_EQ(run(4)[0], 10000);
}

TEST(SoundMixer, ReverbLinesAndSends) {
    mixer(2, 0, 1, true);
    SOUND_setreverb(2);
    // Line lengths are primes: 100 ms at 22,050 Hz is 2,205 frames, and the next prime is 2,207.
    EXPECT_EQ(SOUND_reverblength(0), 2207);
    EXPECT_EQ(SOUND_reverblength(1), 1549);
    EXPECT_EQ(SOUND_reverblength(2), 1087);
    EXPECT_EQ(SOUND_reverblength(3), 751);
    EXPECT_EQ(SOUND_reverblength(4), 0);
    // An impulse sent at full level: the first section answers -G x at once.
    Bytes one = soundfix::pcm16({10000});
    // Both direct gains are 0, so whatever is heard comes through the reverb send.
    SOUNDMIXSTART s = start(8, one, 1, 1.0f, {0.0f, 0.0f});
    SOUND_startmixvoice(0, &s);
    SOUND_setsend(0, 1.0f);
    std::vector<int16_t> out(2 * 4000);
    int16_t* p[1] = {out.data()};
    SOUND_mix(p, 4000);
    float x = 10000.0f;
    const float gs[4] = {64 / 127.0f, 64 / 127.0f, 76 / 127.0f, 76 / 127.0f};
    // Four sections in a row flip the sign four times, so the impulse comes out positive at about
    // 909.
    for (float g : gs) x = -g * x;
    EXPECT_EQ(out[0], SOUND_floatto16(x));
    EXPECT_EQ(out[1], SOUND_floatto16(x));
    // The echo of the 100 ms line comes back after its length.
    bool echo = false;
    for (int i = 2207; i < 2207 + 800; ++i) echo |= out[2 * static_cast<size_t>(i)] != 0;
    EXPECT_TRUE(echo);
    SOUND_setreverb(0);
    // Level 0 takes the reverb away, and its lines then report length 0.
    EXPECT_EQ(SOUND_reverblength(0), 0);
    // A description of one's own: chain 1 feeds the even channels, chain 2 the odd.
    static const uint8_t custom[] = {'F', 'X', 0, 0, 0, 1, 1, 0, 0, 10, 127, 0, 0, 20, 127, 0};
    // SOUND_setreverb(1) reads its description through this address, so the bytes are static and
    // outlive the call.
    SOUND_lib.effects[0].param1 = reinterpret_cast<intptr_t>(custom);
    SOUND_setreverb(1);
    EXPECT_EQ(SOUND_reverblength(0), 223);
    EXPECT_EQ(SOUND_reverblength(1), 443);
    SOUND_setreverb(0);
    // SOUND_lib is shared by the whole program, so the pointer must not stay behind for later
    // tests.
    SOUND_lib.effects[0].param1 = 0;
}

TEST(SoundMixer, InterleavedFramesHoldTheLeftChannelFirst) {
    mixer(2, 0, 1, true);
    const Bytes data = soundfix::pcm16({1000, 2000});
    // Only the second gain, the left one, is set, yet the samples land in the first place of each
    // output frame.
    SOUNDMIXSTART s = start(8, data, 2, 1.0f, {0.0f, 1.0f});
    SOUND_startmixvoice(0, &s);
    std::vector<int16_t> out(8);
    int16_t* p[1] = {out.data()};
    SOUND_mix(p, 4);
    EXPECT_EQ(out, (std::vector<int16_t>{1000, 0, 2000, 0, 0, 0, 0, 0}));
}

// A block queue of one channel for the streamed sources.
struct FakeQueue {
    // blocks[i] and frames[i] belong together, and a block may announce fewer frames than its
    // bytes decode to. next is the first block not yet handed out, and consumed adds up what the
    // mixer reports as played.
    std::vector<Bytes> blocks;
    std::vector<int32_t> frames;
    size_t next = 0;
    int32_t consumed = 0;
} queue;

const uint8_t* queuenext(int32_t, int32_t, int32_t* frames, uint32_t* bytes) {
    // An empty queue answers nullptr and leaves the two outputs unset.
    if (queue.next >= queue.blocks.size()) return nullptr;
    const Bytes& b = queue.blocks[queue.next];
    *frames = queue.frames[queue.next++];
    *bytes = static_cast<uint32_t>(b.size());
    // Points into the queue's own storage, so the block must stay in place while the mixer reads
    // it.
    return b.data();
}
void queueconsumed(int32_t, int32_t, int32_t frames) { queue.consumed += frames; }
int32_t queuedframes(int32_t) {
    int32_t n = 0;
    // Counts only the blocks still waiting, not those already handed to the mixer.
    for (size_t i = queue.next; i < queue.blocks.size(); ++i) n += queue.frames[i];
    return n;
}
const SOUNDQUEUEOPS ops = {queuenext, queueconsumed, queuedframes};

SOUNDMIXSTART streamstart(int32_t code) {
    // There is no data pointer: with mode 0 the blocks come through the queue functions. Only
    // output 0 has a gain.
    SOUNDMIXSTART s{};
    s.code = code;
    s.mode = 0;
    s.volume = 1.0f;
    s.gains[0] = 1.0f;
    s.stretchfactor = 4096;
    return s;
}

TEST(SoundMixer, StreamedPcmWaitsAndReportsConsumption) {
    mixer(1);
    queue = FakeQueue{};
    SOUND_setqueueops(&ops);
    SOUNDMIXSTART s = streamstart(8);
    SOUND_startmixvoice(0, &s);
    // With nothing queued a stream is silent but stays active. Blocks that arrive later start with
    // the first frame of the next mix call.
    EXPECT_EQ(run(100), std::vector<int16_t>(100, 0));
    queue.blocks = {soundfix::pcm16(std::vector<int16_t>(100, 5)),
                    soundfix::pcm16(std::vector<int16_t>(60, 6))};
    queue.frames = {100, 60};
    const std::vector<int16_t> out = run(200);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(out[static_cast<size_t>(i)], i < 100 ? 5 : (i < 160 ? 6 : 0)) << i;
    // Consumption reaches the queue one mix call late: 0 right after playing, then 100 + 60 = 160.
    EXPECT_EQ(queue.consumed, 0);
    run(10);
    EXPECT_EQ(queue.consumed, 160);
    EXPECT_TRUE(SOUND_mixvoice(0)->active);
    EXPECT_TRUE(ended.empty());
    SOUND_setqueueops(nullptr);
}

TEST(SoundMixer, StreamedFourBitBlocksReloadTheirHistory) {
    mixer(1);
    queue = FakeQueue{};
    SOUND_setqueueops(&ops);
    const Bytes groups = soundfix::blocks4(ramp(56, 200));
    // Each block opens with its own history, two little-endian 16-bit values, followed by the
    // 15-byte groups.
    Bytes block = {0x10, 0x00, 0xF0, 0xFF};  // s1 = 16, s2 = -16
    block.insert(block.end(), groups.begin(), groups.end());
    queue.blocks = {block, block};
    // The first block is cut 6 frames before its decoded end. The second must restart from its
    // header values rather than from the first block's last samples, so both match the same
    // reference.
    queue.frames = {50, 56};
    SOUNDMIXSTART s = streamstart(10);
    SOUND_startmixvoice(0, &s);
    const std::vector<int16_t> out = run(106);
    float s1 = 16, s2 = -16, ref[56];
    SOUND_decodegroup(groups.data(), ref, &s1, &s2);
    SOUND_decodegroup(groups.data() + 15, ref + 28, &s1, &s2);
    for (int i = 0; i < 106; ++i) {
        const int at = i < 50 ? i : i - 50;
        ASSERT_EQ(out[static_cast<size_t>(i)], SOUND_floatto16(ref[at])) << i;
    }
    SOUND_setqueueops(nullptr);
}

TEST(SoundMixer, VocalithFromABankAndAStream) {
    std::vector<int16_t> pcm(3 * SONMOR_VLFRAME);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(3000 * std::sin(0.07 * static_cast<double>(i)));
    const Bytes stream = soundfix::vocalith(pcm);
    SONMOR_VLDECODER d;
    SONMOR_vocalithengineinit(stream.data(), stream.data() + stream.size(), &d);
    std::vector<float> ref;
    for (int f = 0; f < 3; ++f) {
        SONMOR_vocalithdecodeframe(&d, 0.0f);
        // The output is copied after each frame, before the next decode call.
        ref.insert(ref.end(), SONMOR_vocalithoutput(&d), SONMOR_vocalithoutput(&d) + SONMOR_VLFRAME);
    }
    mixer(1);
    SOUNDMIXSTART s = start(4, stream, 1000);
    SOUND_startmixvoice(0, &s);
    std::vector<int16_t> out = run(1100);
    for (int i = 0; i < 1100; ++i)
        ASSERT_EQ(out[static_cast<size_t>(i)], i < 1000 ? SOUND_floatto16(ref[static_cast<size_t>(i)]) : 0)
            << i;
    run(256);
    EXPECT_EQ(ended.size(), 1u);
    // Looped Vocalith has no source: silent, never ends by itself.
    mixer(1);
    s.loopstart = 0;
    s.loopend = 500;
    SOUND_startmixvoice(0, &s);
    // Starting is accepted even though looping is not supported for this code; the voice just
    // plays nothing.
    EXPECT_EQ(run(300), std::vector<int16_t>(300, 0));
    EXPECT_TRUE(ended.empty());

    // Streamed: a marker 1 starts the stream, a marker 0 continues it.
    mixer(1);
    queue = FakeQueue{};
    SOUND_setqueueops(&ops);
    Bytes first = {1};
    // The block is the marker byte followed by the unchanged bank stream, so the reference decoded
    // above serves here too.
    first.insert(first.end(), stream.begin(), stream.end());
    queue.blocks = {first};
    queue.frames = {SONMOR_VLFRAME * 3};
    SOUNDMIXSTART st = streamstart(4);
    SOUND_startmixvoice(0, &st);
    out = run(SONMOR_VLFRAME * 3);
    for (int i = 0; i < SONMOR_VLFRAME * 3; ++i)
        ASSERT_EQ(out[static_cast<size_t>(i)], SOUND_floatto16(ref[static_cast<size_t>(i)])) << i;
    SOUND_setqueueops(nullptr);
}

TEST(SoundMixer, VocoderFramesPulseAtTheirPitch) {
    mixer(1);
    queue = FakeQueue{};
    SOUND_setqueueops(&ops);
    Bytes frame = {0x00, 100, 128};  // P = 100 x 256, A = 0.5
    frame.resize(13, 0);
    queue.blocks = {frame, frame};
    // The same 13 bytes fill 160 frames the first time and 320 the second: a frame's duration
    // comes from the queue, not from its bytes.
    queue.frames = {160, 320};
    SOUNDMIXSTART s = streamstart(64);
    SOUND_startmixvoice(0, &s);
    CRAND_seed(1);
    const std::vector<int16_t> out = run(480);
    // The first frame follows silence: it keeps the previous (zero) gain.
    for (int i = 0; i < 160; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], 0) << i;
    // Gives about 0.32 of full scale. A pulse falls on every 101st frame, one more than the period
    // of 100: at 160, 261, 362 and 463.
    const double g = 0.5 / std::sqrt(240.0 / 100.0);
    const int16_t pulse = SOUND_floatto16(static_cast<float>(g * 32767.0));
    for (int i = 160; i < 480; ++i) {
        const bool on = (i - 160) % 101 == 0;
        ASSERT_EQ(out[static_cast<size_t>(i)], on ? pulse : 0) << i;
    }
    // Unvoiced frames draw from the shared generator.
    mixer(1);
    Bytes noise = {0, 0, 255};
    noise.resize(13, 0);
    queue = FakeQueue{};
    queue.blocks = {noise, noise};
    queue.frames = {160, 160};
    SOUND_startmixvoice(0, &s);
    // Seeded right before mixing, so that both runs draw the same numbers and the noise can be
    // compared exactly.
    CRAND_seed(7);
    const std::vector<int16_t> a = run(320);
    mixer(1);
    // Rewinds the queue so that the second run gets the same two blocks.
    queue.next = 0;
    SOUND_startmixvoice(0, &s);
    CRAND_seed(7);
    EXPECT_EQ(run(320), a);
    SOUND_setqueueops(nullptr);
}

TEST(SoundMixer, TimeStretchLengthensAndShortensTheRegion) {
    const std::vector<int16_t> pcm = ramp(4000, 300);
    const Bytes data = soundfix::pcm16(pcm);
    // Period 50 (window 100), 40 periods: a region of 2,000 frames.
    Bytes table = soundfix::stretchtable(50, std::vector<int8_t>(40, 0));
    // Counts the frames until the voice reports its end. table is captured by reference, so
    // assigning a new one below changes what later calls use.
    auto length = [&](int32_t factor, std::vector<int16_t>* keep) {
        mixer(1);
        SOUNDMIXSTART s = start(8, data, 4000);
        s.stretch = table.data();
        s.stretchlength = static_cast<uint32_t>(table.size());
        s.stretchfactor = factor;
        SOUND_startmixvoice(0, &s);
        EXPECT_NE(SOUND_mixvoice(0)->stretch, nullptr);
        int frames = 0;
        // The limit keeps a voice that never ends from hanging the test. Counting goes in steps of
        // 64 and the end is reported a call late, hence the tolerance of 128.
        while (ended.empty() && frames < 20000) {
            const std::vector<int16_t> out = run(64);
            if (keep) keep->insert(keep->end(), out.begin(), out.end());
            frames += 64;
        }
        return frames;
    };
    std::vector<int16_t> same;
    const int normal = length(4096, &same);
    EXPECT_NEAR(normal, 4000, 128);
    // At factor 4096 the stretcher must hand the sample through unaltered.
    for (int i = 0; i < 4000; ++i) ASSERT_EQ(same[static_cast<size_t>(i)], pcm[static_cast<size_t>(i)]) << i;
    // Corrections of half a window: at most 50 frames gained or lost per window.
    EXPECT_NEAR(length(8192, nullptr), 2000 + 3000, 128);
    EXPECT_NEAR(length(2048, nullptr), 2000 + 1500, 128);
    // Corrections of a whole window reach the factor's limits.
    table = soundfix::stretchtable(50, std::vector<int8_t>(40, 50));
    // With corrections of 50 the region follows the factor itself: 2.0 gives 4,000, 0.5 gives
    // 1,000 and 1.5 gives 3,000.
    EXPECT_NEAR(length(8192, nullptr), 2000 + 4000, 128);
    EXPECT_NEAR(length(65535, nullptr), 2000 + 4000, 128);  // held at 2.0
    EXPECT_NEAR(length(2048, nullptr), 2000 + 1000, 128);
    EXPECT_NEAR(length(4096 * 3 / 2, nullptr), 2000 + 3000, 128);
}

TEST(SoundMixer, StartSampleSplitsStereoAcrossTheSpeakers) {
    SOUND_shutdown();
    // Earlier tests start the mixer directly, without SOUND_init, so it is closed explicitly
    // before the library starts its own.
    SOUND_mixerclose();
    SOUND_forgetprobe();
    SOUND_setoutput(&SOUND_mixonlyoutput);
    ASSERT_EQ(SOUND_init(area, sizeof area), 0);
    std::vector<int16_t> l(300, 1111), r(300, -2222);
    soundfix::Patch p;
    soundfix::Layer layer;
    layer.section.channels = 2;
    layer.section.count = 300;
    layer.section.data = {soundfix::interleave16(l, r)};
    p.layers = {layer};
    Bytes image = soundfix::writebank({p});
    const uint32_t size = static_cast<uint32_t>(image.size());
    // The bank is split in place at registration.
    const uint8_t* c = SOUND_bankpatch(image.data(), size, 0);
    int32_t v = 0;
    while (SOUND_nexttag(&c, image.data() + size, &v, nullptr, nullptr) != SOUND_TAGSECTION) {
    }
    SOUNDSECTION sec;
    // Keeps the start of the section: SOUND_readsection moves c on, while SOUND_startsample is
    // given the section from its beginning.
    const uint8_t* section = c;
    SOUND_readsection(&c, image.data() + size, &sec);
    // Turns the interleaved frames into one run per channel inside image. This must happen before
    // playing, as each voice reads a single channel.
    SOUND_splitstereo(SOUND_sectiondata(image.data(), size, &sec, 0), sec.count, 0);
    SOUNDBANK bank{image.data(), image.data(), size, 0};
    // Names slot 1 as the partner of voice 0, where the second channel of the sample will play.
    SOUND_lib.voices[0].linked[0] = 1;
    SOUND_lock();
    ASSERT_EQ(SOUND_startsample(&bank, section, 0, 127, 4096, 4096, 65535, 0, 0, 0, 0), 0);
    SOUND_unlock();
    // The partner points back to slot 0, the voice it belongs to.
    EXPECT_EQ(SOUND_lib.channels[1].head, 0);
    EXPECT_EQ(SOUND_lib.channels[0].direction, 49152);
    std::vector<int16_t> out(2 * 300);
    int16_t* o[1] = {out.data()};
    SOUND_mix(o, 300);
    for (int i = 0; i < 300; ++i) {
        // Full volume from a source exactly at the speaker's direction comes through unscaled, and
        // nothing leaks to the other side.
        ASSERT_EQ(out[2 * static_cast<size_t>(i)], 1111) << i;       // left
        ASSERT_EQ(out[2 * static_cast<size_t>(i) + 1], -2222) << i;  // right
    }
    // A section whose data lies outside the bank plays silence.
    sec.offsets[0] = static_cast<int32_t>(size);
    // Claims one byte less than the image has. The start still returns 0, so a caller cannot tell
    // from the result that nothing will be heard.
    SOUNDBANK shortbank{image.data(), image.data(), size - 1, 0};
    ASSERT_EQ(SOUND_startsample(&shortbank, section, 2, 127, 4096, 4096, 65535, 0, 0, 0, 0), 0);
    EXPECT_GE(SOUND_shutdown(), 0);
}

}  // namespace
