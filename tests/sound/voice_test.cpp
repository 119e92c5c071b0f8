/*
 * Checks how the sound library plays bank samples on voices: a request picks the layers that hold
 * its note, takes free or stolen voices for them, and returns one handle through which the sound
 * is then changed, faded or stopped. The fixture registers a bank of nine patches built in memory
 * and selects the mix-only output, so the tests advance time themselves with SOUND_tick or
 * SOUND_mix. They then read SOUND_lib directly to see what became of the voices and channel gains.
 * That state is shared between tests, so each set-up shuts the library down and starts it afresh.
 */
#include "sound/voice.h"

#include "sound/mixer.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "tests/support/soundbank.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using soundfix::Bytes;
using soundfix::Layer;
using soundfix::Patch;
using soundfix::Tag;

alignas(16) uint8_t area[262144];

// A square wave with a period of 16 samples: eight at 8000, then eight at -8000. The default 64
// frames hold four whole periods, so a loop joins without a break in the wave.
std::vector<int16_t> tone(int n) {
    std::vector<int16_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<int16_t>((i % 16 < 8) ? 8000 : -8000);
    return v;
}

// A layer of `channels` 16-bit channels, looping unless told otherwise.
Layer layer(std::vector<Tag> tags, int channels = 1, bool loop = true, int frames = 64) {
    Layer l;
    l.tags = std::move(tags);
    l.section.bits = 16;
    l.section.compression = 0;
    l.section.channels = channels;
    l.section.count = frames;
    if (loop) {
        l.section.loopstart = 0;
        l.section.loopend = frames;
    }
    if (channels == 1) {
        l.section.data = {soundfix::pcm16(tone(frames))};
    } else {
        // Frames are interleaved, with the tone in channel 0 and zeros in the others: two stereo
        // frames give t[0], 0, t[1], 0.
        Bytes d;
        const auto t = tone(frames);
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                soundfix::putle16(d, static_cast<uint16_t>(c == 0 ? t[static_cast<size_t>(i)] : 0));
        l.section.data = {d};
    }
    return l;
}

class Voices : public ::testing::Test {
  protected:
    void SetUp() override {
        SOUND_shutdown();
        SOUND_setoutput(&SOUND_mixonlyoutput);
        SOUND_forgetprobe();
        ASSERT_EQ(SOUND_init(area, sizeof area), 0);
        // 0: mono, priority 5; 1: two layers holding note 60; 2: stereo; 3: no patch;
        // 4: three channels; 5: priority 0; 6: layer for notes 70..80 only;
        // 7: envelope to 0 over 3 ticks; 8: bend range 2 semitones.
        Bytes envelope;
        soundfix::putle32(envelope, 3);
        soundfix::putle32(envelope, 0);
        Layer enveloped = layer({});
        enveloped.envelope = envelope;
        Patch empty;
        empty.empty = true;
        image = soundfix::writebank({
            Patch{{layer({{6, 5}})}},
            Patch{{layer({{3, 40}, {4, 70}}), layer({{3, 60}, {4, 60}})}},
            Patch{{layer({}, 2)}},
            empty,
            Patch{{layer({}, 3)}},
            Patch{{layer({{6, 0}})}},
            Patch{{layer({{3, 70}, {4, 80}})}},
            Patch{{enveloped}},
            Patch{{layer({{10, 2}})}},
        });
        ASSERT_EQ(SOUND_registerbank(&slot, image.data(), static_cast<uint32_t>(image.size())), 8);
    }
    void TearDown() override { SOUND_shutdown(); }

    // Returns the handle or a negative error code, so a caller checks it before using head(). Note
    // 60 is the root key and leaves the pitch as it is.
    int32_t play(int32_t sample, uint8_t note = 60) {
        SOUNDPLAY p;
        SOUND_initplay(&p);
        p.note = note;
        return SOUND_playsample(slot, sample, &p);
    }
    // The low six bits of a handle are the voice index; the bits above them tell successive uses
    // of one slot apart. The mask would turn an error code into an index too, so it needs a good
    // handle.
    const SOUNDVOICE& head(int32_t handle) { return SOUND_lib.voices[handle & 63]; }
    int countactive() { return __builtin_popcountll(SOUND_activevoices()); }

    Bytes image;
    int32_t slot = -1;
};

// The factor has 12 fraction bits: 4096 is unity and 1200 cents double it. For 100 cents 4336 is
// expected, a little under the exact 4339.6, so the table holds the library's own steps and not
// rounded powers of two.
TEST(SoundVoicePitch, FromCents) {
    const struct {
        int32_t cents, factor;
    } cases[] = {
        {0, 4096}, {1200, 8192}, {-1200, 2048}, {100, 4336}, {2400, 16384}, {-2400, 1024}, {1199, 8176},
    };
    for (auto c : cases) EXPECT_EQ(SOUND_pitchfromcents(c.cents), c.factor) << c.cents;
    // Every step of 100 cents grows the factor.
    for (int32_t c = -2400; c < 2400; c += 100)
        EXPECT_LT(SOUND_pitchfromcents(c), SOUND_pitchfromcents(c + 100)) << c;
}

// The range is half open: -100 may come, 100 may not, and a spread of 0 or less gives 0. Over 1000
// draws an even spread is practically certain to show both signs.
TEST(SoundVoicePitch, RandomSpreadStaysInRange) {
    EXPECT_EQ(SOUND_randspread(0), 0);
    EXPECT_EQ(SOUND_randspread(-50), 0);
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        const int32_t r = SOUND_randspread(100);
        ASSERT_GE(r, -100);
        ASSERT_LT(r, 100);
        negative |= r < 0;
        positive |= r > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST_F(Voices, HandleCarriesHeadIndexAndStopsOnce) {
    const int32_t h = play(0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(head(h).handle, h);
    EXPECT_EQ(head(h).state, 1);
    EXPECT_EQ(head(h).priority, 5);
    EXPECT_EQ(SOUND_activevoices(), uint64_t{1} << (h & 63));
    EXPECT_EQ(SOUND_isdone(h), 0);
    EXPECT_EQ(SOUND_stop(h), h & 63);
    EXPECT_EQ(SOUND_isdone(h), 1);
    EXPECT_EQ(SOUND_stop(h), SOUND_EBADHANDLE);
    EXPECT_EQ(SOUND_setvolume(h, 10), SOUND_EBADHANDLE);
    EXPECT_EQ(SOUND_activevoices(), 0u);
    // A later sound on the same slot gets a new handle; the old one stays stale.
    const int32_t again = play(0);
    EXPECT_NE(again, h);
    EXPECT_EQ(SOUND_isdone(h), 1);
}

TEST_F(Voices, RefusedRequests) {
    SOUNDPLAY p;
    SOUND_initplay(&p);
    // Banks number 0 to 15: -1 and 16 lie outside, and 3 is in range but unregistered. Samples run
    // from 0 to 8, and 3 is the empty patch. Sample 6 exists but holds notes 70 to 80, so note 60
    // gets a different code, while note 75 plays further down.
    const struct {
        int32_t bank, sample, code;
    } cases[] = {
        {-1, 0, SOUND_EBADHANDLE}, {16, 0, SOUND_EBADHANDLE}, {3, 0, SOUND_EBADHANDLE},
        {0, -1, SOUND_EBADHANDLE}, {0, 9, SOUND_EBADHANDLE},  {0, 3, SOUND_EBADHANDLE},
        {0, 6, SOUND_ENOFREE},  // no layer holds note 60
    };
    for (auto c : cases)
        EXPECT_EQ(SOUND_playsample(c.bank, c.sample, &p), c.code) << c.bank << " " << c.sample;
    EXPECT_EQ(SOUND_activevoices(), 0u);
    EXPECT_GE(play(6, 75), 0);
    SOUND_shutdown();
    EXPECT_EQ(SOUND_playsample(0, 0, &p), SOUND_ENOTINIT);
    EXPECT_EQ(SOUND_stop(0), SOUND_ENOTINIT);
}

TEST_F(Voices, TwoLayersFormOneGroup) {
    const int32_t h = play(1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(countactive(), 2);
    int32_t other = -1;
    for (int32_t i = 0; i < SOUND_lib.voicecount; ++i)
        if (SOUND_lib.voices[i].state && i != (h & 63)) other = i;
    ASSERT_GE(other, 0);
    EXPECT_NE(head(h).group, 0);
    EXPECT_EQ(SOUND_lib.voices[other].group, head(h).group);
    EXPECT_EQ(head(h).leader, 1);
    EXPECT_EQ(SOUND_lib.voices[other].leader, 0);
    EXPECT_LT(other, h & 63);  // the handle is the last layer's
    // A volume set through the handle reaches the whole group. It is stored with 16 fraction bits,
    // so 50 becomes 50 << 16.
    EXPECT_EQ(SOUND_setvolume(h, 50), h & 63);
    EXPECT_EQ(SOUND_lib.voices[other].volume, 50 << 16);
    EXPECT_EQ(SOUND_stop(h), h & 63);
    EXPECT_EQ(SOUND_activevoices(), 0u);
    // A note only the first layer holds sounds alone, ungrouped.
    const int32_t single = play(1, 45);
    EXPECT_EQ(countactive(), 1);
    EXPECT_EQ(head(single).group, 0);
}

TEST_F(Voices, GroupLeaderWaitsForTheLastLayer) {
    const int32_t h = play(1);
    const int32_t leader = h & 63;
    int32_t other = -1;
    for (int32_t i = 0; i < SOUND_lib.voicecount; ++i)
        if (SOUND_lib.voices[i].state && i != leader) other = i;
    SOUND_voiceend(leader);  // the leader's sample ends first
    // In state 2 the leader's own sample has ended but it keeps its slot, so that the handle stays
    // valid for the layer still sounding. Freed here, it would leave that layer with no handle to
    // stop it by.
    EXPECT_EQ(SOUND_lib.voices[leader].state, 2);
    EXPECT_EQ(SOUND_isdone(h), 0);
    SOUND_voiceend(other);
    EXPECT_EQ(SOUND_isdone(h), 1);
    EXPECT_EQ(SOUND_activevoices(), 0u);
    // The other order: the leader alone is freed at its end.
    const int32_t g = play(1);
    for (int32_t i = 0; i < SOUND_lib.voicecount; ++i)
        if (SOUND_lib.voices[i].state && i != (g & 63)) other = i;
    SOUND_voiceend(other);
    EXPECT_EQ(SOUND_isdone(g), 0);
    SOUND_voiceend(g & 63);
    EXPECT_EQ(SOUND_isdone(g), 1);
}

TEST_F(Voices, StealingTakesTheOldestLowestPriority) {
    std::vector<int32_t> handles;
    for (int i = 0; i < 24; ++i) {
        handles.push_back(play(0));
        ASSERT_GE(handles.back(), 0);
        // A tick between plays gives each voice its own age, which makes handles[0] the oldest in
        // the full pool of 24.
        SOUND_tick();
    }
    EXPECT_EQ(countactive(), 24);
    const int32_t h = play(5);
    ASSERT_GE(h, 0);
    EXPECT_EQ(SOUND_isdone(handles[0]), 1);
    for (size_t i = 1; i < handles.size(); ++i) EXPECT_EQ(SOUND_isdone(handles[i]), 0) << i;
    EXPECT_EQ(h & 63, handles[0] & 63);
    // The lowest priority goes first: the new priority-0 voice before every
    // priority-5 voice, whatever the request's own priority.
    const int32_t next = play(0);
    EXPECT_EQ(SOUND_isdone(h), 1);
    EXPECT_EQ(SOUND_isdone(handles[1]), 0);
    EXPECT_EQ(SOUND_isdone(next), 0);
}

TEST_F(Voices, RefusedAllocationChangesNothing) {
    int32_t handle;
    // 22 stream voices and two samples fill the pool of 24. Sample 4 needs three voices and only a
    // and b can be stolen, so the request must fail before it stops either of them.
    for (int i = 0; i < 22; ++i) ASSERT_GE(SOUND_allocvoices(1, SOUND_STREAMPRIORITY, &handle), 0);
    const int32_t a = play(0), b = play(0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const uint64_t before = SOUND_activevoices();
    EXPECT_EQ(play(4), SOUND_ENOFREE);  // three voices, two can be found
    EXPECT_EQ(SOUND_activevoices(), before);
    EXPECT_EQ(SOUND_isdone(a), 0);
    EXPECT_EQ(SOUND_isdone(b), 0);
    // Stream voices are never stolen.
    ASSERT_GE(SOUND_allocvoices(2, SOUND_STREAMPRIORITY, &handle), 0);
    EXPECT_EQ(SOUND_isdone(a), 1);
    EXPECT_EQ(play(0), SOUND_ENOFREE);
}

TEST_F(Voices, FreeVoicesGoOldestFreedFirst) {
    const int32_t a = play(0), b = play(0), c = play(0);
    EXPECT_EQ(a & 63, 0);
    EXPECT_EQ(b & 63, 1);
    EXPECT_EQ(c & 63, 2);
    // The ticks give the slots different release times: slot 1 is freed at tick 1 and slot 0 at
    // tick 2.
    SOUND_tick();
    SOUND_stop(b);
    SOUND_tick();
    SOUND_stop(a);
    // Slots 3.. were freed at tick 0 (start-up) and go first, then 1, then 0.
    for (int i = 3; i < 24; ++i) EXPECT_EQ(play(0) & 63, i);
    EXPECT_EQ(play(5) & 63, 1);
    EXPECT_EQ(play(5) & 63, 0);
}

TEST_F(Voices, FadeBelowZeroStopsWithinItsTicks) {
    const int32_t h = play(0);
    // A target below zero makes the voice stop at the end of the fade. From 127 to -1 is 128 over
    // 5 ticks, 25.6 a tick, so about 24.6 is left after the fourth and the fifth ends it.
    EXPECT_EQ(SOUND_fadevolume(h, 5, -1), h & 63);
    for (int i = 0; i < 4; ++i) {
        SOUND_tick();
        EXPECT_EQ(SOUND_isdone(h), 0) << i;
    }
    SOUND_tick();
    EXPECT_EQ(SOUND_isdone(h), 1);
    // A fade to a level ends there.
    const int32_t g = play(0);
    // 100 down in 4 ticks is 25 a tick. The two ticks beyond that show that the ramp is over and
    // the level holds.
    SOUND_fadevolume(g, 4, 27);
    for (int i = 0; i < 6; ++i) SOUND_tick();
    EXPECT_EQ(head(g).volume, 27 << 16);
    EXPECT_EQ(head(g).rampstep, 0);
    EXPECT_EQ(head(g).outvolume, 27);
}

TEST_F(Voices, EnvelopeRunsOutAndStops) {
    const int32_t h = play(7);
    EXPECT_EQ(head(h).outvolume, 127);
    SOUND_tick();
    SOUND_tick();
    EXPECT_LT(head(h).outvolume, 127);
    // The third tick brings the envelope to its end, but the voice lives on until the tick after
    // it.
    SOUND_tick();
    EXPECT_EQ(SOUND_isdone(h), 0);
    SOUND_tick();
    EXPECT_EQ(SOUND_isdone(h), 1);
}

TEST_F(Voices, VolumeAndMasterVolume) {
    const int32_t h = play(0);
    EXPECT_EQ(SOUND_setvolume(h, 127), 0);  // already there: nothing changes
    EXPECT_EQ(SOUND_setvolume(h, 64), h & 63);
    EXPECT_EQ(head(h).outvolume, 64);
    EXPECT_FLOAT_EQ(SOUND_mixvoice(h & 63)->newvolume, 64.0f / 127.0f);
    // The master volume scales the voice in whole numbers: 64 * 63 / 127 is 31.7 and drops to 31.
    EXPECT_EQ(SOUND_setmastervolume(63), 0);
    EXPECT_EQ(head(h).outvolume, 64 * 63 / 127);
}

TEST_F(Voices, PitchAndBend) {
    const int32_t h = play(8, 72);  // an octave above the root key
    EXPECT_EQ(head(h).pitch, 8192);
    // The set factor multiplies the note's own: 8192 * 2048 >> 12 is 4096. Setting the same value
    // again returns 0, as nothing changes.
    EXPECT_EQ(SOUND_setpitch(h, 2048), h & 63);
    EXPECT_EQ(head(h).pitch, 4096);
    EXPECT_EQ(SOUND_setpitch(h, 2048), 0);
    EXPECT_EQ(SOUND_setbend(h, 64), 0);  // unchanged
    EXPECT_EQ(SOUND_setbend(h, 127), h & 63);
    // 64 is the centre of the bend and 200 cents its range, so 127 adds 63 * 200 >> 6, which is
    // 196 cents, to the note's 1200. The set factor of 2048 then halves the result.
    EXPECT_EQ(head(h).pitch, (2048 * SOUND_pitchfromcents(1200 + ((127 - 64) * 200 >> 6))) >> 12);
    const int32_t plain = play(0);
    EXPECT_EQ(SOUND_setbend(plain, 127), 0);  // no bend range
}

TEST_F(Voices, PanAndDirection) {
    const int32_t h = play(0);
    // A reference into the library, so each check sees the gains as the last call left them.
    // gains[0] is the right output and gains[1] the left; a centred voice has 95/127, about 0.75,
    // on both.
    const SOUNDCHANNEL& c = SOUND_lib.channels[h & 63];
    EXPECT_FLOAT_EQ(c.gains[0], 95.0f / 127.0f);
    EXPECT_FLOAT_EQ(c.gains[1], 95.0f / 127.0f);
    EXPECT_EQ(SOUND_setpan(h, 0), h & 63);  // hard left: output channel 1
    EXPECT_EQ(c.direction, 49152);
    EXPECT_FLOAT_EQ(c.gains[0], 0.0f);
    EXPECT_FLOAT_EQ(c.gains[1], 1.0f);
    EXPECT_EQ(SOUND_setparameter(h, 16384, 0), h & 63);
    EXPECT_FLOAT_EQ(c.gains[0], 1.0f);
    EXPECT_FLOAT_EQ(c.gains[1], 0.0f);
    EXPECT_EQ(SOUND_setpan(SOUND_EBADHANDLE, 3), SOUND_EBADHANDLE);
}

TEST_F(Voices, StereoSampleIgnoresPan) {
    SOUNDPLAY p;
    SOUND_initplay(&p);
    // Pan 0 would put a mono voice hard left; here each channel must keep its own side.
    p.pan = 0;
    const int32_t h = SOUND_playsample(slot, 2, &p);
    ASSERT_GE(h, 0);
    EXPECT_EQ(countactive(), 2);
    const int32_t other = head(h).linked[0];
    EXPECT_FLOAT_EQ(SOUND_lib.channels[h & 63].gains[1], 1.0f);  // channel 0 on the left
    EXPECT_FLOAT_EQ(SOUND_lib.channels[h & 63].gains[0], 0.0f);
    EXPECT_FLOAT_EQ(SOUND_lib.channels[other].gains[0], 1.0f);
    EXPECT_FLOAT_EQ(SOUND_lib.channels[other].gains[1], 0.0f);
    SOUND_stop(h);
    EXPECT_EQ(SOUND_activevoices(), 0u);
}

TEST_F(Voices, SampleEndFreesItsVoices) {
    SOUNDPLAY p;
    SOUND_initplay(&p);
    image = soundfix::writebank({Patch{{layer({}, 1, false, 300)}}});
    int32_t s;
    ASSERT_EQ(SOUND_registerbank(&s, image.data(), static_cast<uint32_t>(image.size())), 8);
    const int32_t h = SOUND_playsample(s, 0, &p);
    ASSERT_GE(h, 0);
    std::vector<int16_t> out(2 * 256);
    int16_t* outputs[1] = {out.data()};
    // The first mix uses 256 of the 300 frames, so the voice lives on with 44 left. The next slice
    // runs past the end, and the mixes after it let the mixer report that.
    SOUND_mix(outputs, 256);
    int peak = 0;
    for (int16_t v : out) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 1000);
    EXPECT_EQ(SOUND_isdone(h), 0);
    // The mixer reports the end in the slice after the last frame.
    for (int i = 0; i < 3; ++i) SOUND_mix(outputs, 256);
    EXPECT_EQ(SOUND_isdone(h), 1);
    EXPECT_EQ(SOUND_activevoices(), 0u);
}

TEST_F(Voices, Banks) {
    int32_t s;
    const Bytes none = soundfix::writebank({Patch{{}, false, true}});
    Bytes copy = none;
    EXPECT_EQ(SOUND_registerbank(&s, copy.data(), static_cast<uint32_t>(copy.size())), 7);
    EXPECT_EQ(s, 1);
    // The fixture's bank holds slot 0 and the copy above slot 1, so these 14 fill slots 2 to 15
    // and one more finds no room.
    std::vector<Bytes> more(14, none);
    for (Bytes& b : more) EXPECT_EQ(SOUND_registerbank(&s, b.data(), static_cast<uint32_t>(b.size())), 7);
    EXPECT_EQ(s, 15);
    Bytes last = none;
    EXPECT_EQ(SOUND_registerbank(&s, last.data(), static_cast<uint32_t>(last.size())), SOUND_ENOFREE);
    EXPECT_EQ(SOUND_freebank(3), 0);
    EXPECT_EQ(SOUND_freebank(3), SOUND_EBADHANDLE);
    EXPECT_EQ(SOUND_freebank(16), SOUND_EBADHANDLE);

    // Freeing a bank stops its sounds.
    const int32_t h = play(0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(SOUND_freebank(slot), 0);
    EXPECT_EQ(SOUND_isdone(h), 1);
    EXPECT_EQ(play(0), SOUND_EBADHANDLE);
    EXPECT_EQ(SOUND_freebank(-1), 0);
    EXPECT_EQ(SOUND_registerbank(&s, image.data(), static_cast<uint32_t>(image.size())), 8);
    EXPECT_EQ(s, 0);
}

TEST_F(Voices, MovedHeaderStillPlays) {
    const int32_t size = SOUND_bankheadersize(slot);
    ASSERT_GT(size, 0);
    ASSERT_LT(size, static_cast<int32_t>(image.size()));
    std::vector<uint8_t> header(static_cast<size_t>(size));
    EXPECT_EQ(SOUND_movebankheader(header.data(), slot), 0);
    // The header size stops short of the sample data, so that data survives the wipe. The play
    // below can work only from the new header, which therefore has to stay alive as long as the
    // bank is in use.
    std::fill(image.begin(), image.begin() + size, 0);  // the old header is gone
    const int32_t h = play(2);
    ASSERT_GE(h, 0);
    EXPECT_EQ(countactive(), 2);
    EXPECT_EQ(SOUND_bankheadersize(5), SOUND_EBADHANDLE);
}

}  // namespace
