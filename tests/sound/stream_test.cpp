/*
 * Plays streams step by step and compares them with the same samples played from a bank. The tests
 * drive both ends themselves: a service pass moves data from the queued requests into the stream's
 * ring of blocks, and a mix pass plays it from there, so the state between passes can be checked
 * exactly. The first service pass on a new request reads its header and starts the voices, and the
 * data blocks follow on the next. Other tests cover limits, stopping, a change of rate, volume,
 * prebuffering, the in-place split of interleaved data and requests read from a file.
 */
#include "sound/stream.h"

#include "platform/files/hostfs.h"
#include "sound/mixer.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "sound/voice.h"
#include "tests/support/soundbank.h"
#include "tests/support/tempdir.h"
#include "tolm/cmn/stream.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using soundfix::Bytes;

alignas(16) uint8_t area[262144];

// Repeatable values in -12,000..11,999 that step by 1,237 a frame, so a lost or shifted frame
// shows. Seed 0 starts at -12,000 and seed 77 at 11,249, which tells left from right.
std::vector<int16_t> wave(int n, int seed) {
    std::vector<int16_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<int16_t>(((i + seed) * 1237) % 24000 - 12000);
    return v;
}

// The caller keeps from + n within v.
std::vector<int16_t> slice(const std::vector<int16_t>& v, int from, int n) {
    return {v.begin() + from, v.begin() + from + n};
}

// A stream's data in one of the interleaved formats, and the same sound as a bank sample.
struct Case {
    const char* name;
    int bits;
    int compression;
    int channels;
    int blocks;  // blocks of `frames` frames
    // With compression 7 this is a multiple of 28, since 28 frames take 15 bytes per channel: 560
    // frames make 20 groups, 300 bytes.
    int frames;
};

// Gives bare sample data, which a bank sample takes as it is; streamof puts the history in front
// of 4-bit data. r is read for stereo only.
Bytes encode(const Case& c, const std::vector<int16_t>& l, const std::vector<int16_t>& r) {
    if (c.compression == 7) {
        if (c.channels == 1) return soundfix::blocks4(l);
        return soundfix::interleaveblocks(soundfix::blocks4(l), soundfix::blocks4(r));
    }
    if (c.bits == 8) {
        Bytes out;
        for (size_t i = 0; i < l.size(); ++i) {
            // The shift keeps the sign: -12,000 >> 8 is -47, stored as 0xD1.
            out.push_back(static_cast<uint8_t>(l[i] >> 8));
            if (c.channels == 2) out.push_back(static_cast<uint8_t>(r[i] >> 8));
        }
        return out;
    }
    return c.channels == 1 ? soundfix::pcm16(l) : soundfix::interleave16(l, r);
}

// count is the length of the whole sound, not of one block.
soundfix::Section section(const Case& c, int rate, int count) {
    soundfix::Section s;
    s.bits = c.bits;
    s.compression = c.compression;
    s.channels = c.channels;
    s.rate = rate;
    s.count = count;
    return s;
}

// Fixture with the library running on the mix-only output. Sound advances only when a test calls
// mix, and streams take in data only when it calls service, so the order of those calls decides
// what a test sees.
class Streams : public ::testing::Test {
  protected:
    void SetUp() override {
        SOUND_shutdown();
        SOUND_setoutput(&SOUND_mixonlyoutput);
        SOUND_forgetprobe();
        ASSERT_EQ(SOUND_init(area, sizeof area), 0);
        SOUND_initplay(&play);
        // Read after the init. Streams and reference samples made at this rate can then be
        // compared value for value.
        rate = SOUND_settings()->rate;
    }
    void TearDown() override {
        SOUND_closeallstreams();
        SOUND_shutdown();
    }
    // Opens a stream in memory that the fixture owns. SOUND_streambuffersize knows just the two
    // counts, so the ring for the data comes on top. The result is the slot or an error code, and
    // the memory is kept either way.
    int32_t open(int requests = 8, int blocks = 8) {
        const int32_t size = SOUND_streambuffersize(requests, blocks) + STREAM_MINRING + 64;
        // Growing the outer vector moves the inner ones without moving their bytes, so streams
        // opened earlier keep valid pointers.
        memories.emplace_back(static_cast<size_t>(size));
        return SOUND_openstream(&play, requests, blocks, memories.back().data(), size);
    }
    // Interleaved stereo output of `slices` mix passes.
    std::vector<int16_t> mix(int slices) {
        std::vector<int16_t> all;
        std::vector<int16_t> out(2 * 256);
        int16_t* outputs[1] = {out.data()};
        for (int i = 0; i < slices; ++i) {
            // The lock is held for one pass at a time. Each pass adds 256 frames, 512 values, to
            // the result.
            SOUND_lock();
            SOUND_mix(outputs, 256);
            SOUND_unlock();
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    }
    void service(int passes) {
        for (int i = 0; i < passes; ++i) SOUND_streamservice();
    }
    // The same samples played as a one-shot bank sample.
    std::vector<int16_t> reference(const Case& c, const std::vector<int16_t>& l,
                                   const std::vector<int16_t>& r, int slices) {
        soundfix::Layer layer;
        layer.section = section(c, rate, static_cast<int>(l.size()));
        layer.section.data = {encode(c, l, r)};
        bank = soundfix::writebank({soundfix::Patch{{layer}}});
        int32_t slot;
        EXPECT_EQ(SOUND_registerbank(&slot, bank.data(), static_cast<uint32_t>(bank.size())), 8);
        SOUNDPLAY p;
        SOUND_initplay(&p);
        EXPECT_GE(SOUND_playsample(slot, 0, &p), 0);
        std::vector<int16_t> out = mix(slices);
        // Shows that the slices were enough to reach the end of the sample; too few would leave a
        // voice playing.
        EXPECT_EQ(SOUND_activevoices(), 0u);
        // Freed here because the next call replaces the image held in bank.
        SOUND_freebank(slot);
        return out;
    }
    // Encodes each block by itself and gives the header the total length, so l and r must hold at
    // least blocks * frames values.
    Bytes streamof(const Case& c, const std::vector<int16_t>& l, const std::vector<int16_t>& r) {
        std::vector<soundfix::Block> blocks;
        for (int b = 0; b < c.blocks; ++b) {
            Bytes data = encode(c, slice(l, b * c.frames, c.frames), slice(r, b * c.frames, c.frames));
            // 4-bit blocks carry each channel's history in front (silence here: one block only).
            if (c.compression == 7) data.insert(data.begin(), 8, 0);
            blocks.push_back({c.frames, data});
        }
        return soundfix::writestream(section(c, rate, c.blocks * c.frames), blocks);
    }

    SOUNDPLAY play;
    int32_t rate = 0;
    // Stream buffers, kept until the fixture is destroyed, which is after TearDown has closed the
    // streams.
    std::vector<std::vector<uint8_t>> memories;
    Bytes bank;
};

TEST_F(Streams, BlocksFromMemoryPlayLikeTheSameBankSample) {
    const Case cases[] = {
        {"pcm16 mono", 16, 0, 1, 3, 300},   {"pcm16 stereo", 16, 0, 2, 3, 300},
        {"pcm8 stereo", 8, 0, 2, 2, 200},   {"4-bit mono", 16, 7, 1, 1, 560},
        {"4-bit stereo", 16, 7, 2, 1, 560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int total = c.blocks * c.frames;
        const auto l = wave(total, 0), r = wave(total, 77);
        const Bytes data = streamof(c, l, r);
        // Leaves at least two slices of silence after the end: 900 frames give 6 slices, 1,536
        // frames.
        const int slices = total / 256 + 3;
        const int32_t slot = open();
        ASSERT_GE(slot, 0);
        const int32_t h = SOUND_queuememory(slot, 0, data.data());
        ASSERT_GE(h, 0);
        // The low byte of a request handle is its slot.
        EXPECT_EQ(h & 255, slot);
        int32_t status[4];
        ASSERT_EQ(SOUND_getrequeststatus(h, status), 0);
        EXPECT_EQ(status[0], 0);  // no data yet
        service(1);               // the header starts the voices
        EXPECT_EQ(SOUND_streamrecord(slot)->state, 1);
        service(1);  // the data blocks
        int32_t info[3];
        ASSERT_EQ(SOUND_getstreaminfo(slot, info), 0);
        EXPECT_EQ(info[0], 1);
        EXPECT_EQ(info[1], h);
        // The time left in whole milliseconds, rounded down: at 22,050 Hz, 900 frames give 40.
        EXPECT_EQ(info[2], total * 1000 / rate);
        ASSERT_EQ(SOUND_getrequeststatus(h, status), 0);
        EXPECT_EQ(status[0], 2);
        EXPECT_EQ(status[1], 0);
        EXPECT_EQ(status[2], total * 1000 / rate);
        const std::vector<int16_t> streamed = mix(slices);
        // Every frame played: the request is gone and its voices idle until stopped.
        ASSERT_EQ(SOUND_getrequeststatus(h, status), 0);
        EXPECT_EQ(status[0], 3);
        ASSERT_EQ(SOUND_getstreaminfo(slot, info), 0);
        EXPECT_EQ(info[0], 0);
        EXPECT_EQ(info[2], 0);
        // Closed before the reference is mixed, which must be the only sound playing and expects
        // no active voice at its end.
        EXPECT_EQ(SOUND_closestream(slot), 0);
        EXPECT_EQ(SOUND_activevoices(), 0u);

        const std::vector<int16_t> expected = reference(c, l, r, slices);
        // Two silent outputs would also compare equal, so the reference has to be loud enough
        // first.
        int peak = 0;
        for (int16_t v : expected) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 1000);
        EXPECT_EQ(streamed, expected);
    }
}

TEST_F(Streams, QueueLimitsBlocksAndErrors) {
    const Case c{"pcm16", 16, 0, 1, 40, 16};
    const auto l = wave(c.blocks * c.frames, 0);
    const Bytes data = streamof(c, l, l);
    const int32_t slot = open(32, 32);
    ASSERT_GE(slot, 0);
    for (int i = 0; i < 32; ++i) ASSERT_GE(SOUND_queuememory(slot, 0, data.data()), 0) << i;
    EXPECT_EQ(SOUND_queuememory(slot, 0, data.data()), SOUND_EQUEUEFULL);
    // The first request alone has 40 blocks of 16 frames, more than the ring takes. With nothing
    // mixed no request can finish, so all 32 stay counted and 31 * 16 = 496 frames wait.
    service(5);
    // A ring of 32 blocks holds 31.
    int32_t info[3];
    ASSERT_EQ(SOUND_getstreaminfo(slot, info), 0);
    EXPECT_EQ(info[0], 32);
    EXPECT_EQ(SOUND_queuedframes(SOUND_streamrecord(slot)->queue), 31 * c.frames);

    // Bad slots, closed slots, the library stopped.
    for (int32_t bad : {-1, 16, (slot + 1) % 16}) {
        EXPECT_EQ(SOUND_queuememory(bad, 0, data.data()), SOUND_EBADHANDLE);
        EXPECT_EQ(SOUND_stopstream(bad), SOUND_EBADHANDLE);
        EXPECT_EQ(SOUND_closestream(bad), SOUND_EBADHANDLE);
        EXPECT_EQ(SOUND_setstreamvolume(bad, 10), SOUND_EBADHANDLE);
        // Filled with 99 to show that a failing call still clears all three values.
        info[0] = info[1] = info[2] = 99;
        EXPECT_EQ(SOUND_getstreaminfo(bad, info), SOUND_EBADHANDLE);
        EXPECT_EQ(info[0] | info[1] | info[2], 0);
    }
    int32_t status[4];
    // A handle whose low byte names a closed slot fails, while an unknown request on an open slot
    // succeeds and reads as finished, status 3.
    EXPECT_EQ(SOUND_getrequeststatus(0x500 + (slot + 1) % 16, status), SOUND_EBADHANDLE);
    EXPECT_EQ(SOUND_getrequeststatus(0x7FFFFF00 + slot, status), 0);
    EXPECT_EQ(status[0], 3);  // never queued

    // All sixteen slots in use.
    std::vector<int32_t> slots{slot};
    for (int i = 1; i < SOUND_MAXSTREAMS; ++i) {
        slots.push_back(open(2, 4));
        ASSERT_GE(slots.back(), 0);
    }
    EXPECT_EQ(open(2, 4), SOUND_ENOFREE);
    EXPECT_EQ(SOUND_closestream(slots[3]), 0);
    // The closed slot is the only free one, so the next opening must get it.
    EXPECT_EQ(open(2, 4), slots[3]);
    EXPECT_EQ(SOUND_closeallstreams(), 0);
    // The hook is set while a stream is open and cleared when the last one closes.
    EXPECT_EQ(SOUND_lib.closestreams, nullptr);
    EXPECT_EQ(SOUND_lib.servicecount, 0);

    SOUND_shutdown();
    EXPECT_EQ(open(2, 4), SOUND_ENOTINIT);
    // Slot 0 is closed as well, so this code shows that the stopped library is noticed before the
    // slot is looked at.
    EXPECT_EQ(SOUND_stopstream(0), SOUND_ENOTINIT);
}

TEST_F(Streams, StopAndCloseMidStream) {
    const Case c{"pcm16", 16, 0, 1, 4, 256};
    const auto l = wave(c.blocks * c.frames, 3);
    const Bytes data = streamof(c, l, l);
    const int32_t slot = open();
    ASSERT_GE(slot, 0);
    // Taken with the stream open, so closing it must bring the count down by one.
    const int32_t services = SOUND_lib.servicecount;
    EXPECT_NE(SOUND_lib.closestreams, nullptr);
    ASSERT_GE(SOUND_queuememory(slot, 0, data.data()), 0);
    service(2);
    // Plays 256 of the 1,024 frames, which leaves the stop plenty of queued data to drop.
    const std::vector<int16_t> first = mix(1);
    EXPECT_NE(SOUND_activevoices(), 0u);
    EXPECT_EQ(SOUND_stopstream(slot), 0);
    EXPECT_EQ(SOUND_activevoices(), 0u);
    int32_t info[3];
    ASSERT_EQ(SOUND_getstreaminfo(slot, info), 0);
    EXPECT_EQ(info[0], 0);
    EXPECT_EQ(info[2], 0);
    // Only the stop's short fade follows.
    const std::vector<int16_t> after = mix(2);
    // The output is interleaved stereo, so the fade covers two values per frame.
    for (size_t i = 2 * SOUND_RAMPFRAMES; i < after.size(); ++i) ASSERT_EQ(after[i], 0) << i;
    // The stream starts afresh from the same request.
    const int32_t h = SOUND_queuememory(slot, 0, data.data());
    ASSERT_GE(h, 0);
    service(2);
    // Equal to the first slice only if the stop dropped the old position and the mix above used up
    // the fade, which would otherwise be added in here.
    EXPECT_EQ(mix(1), first);
    EXPECT_EQ(SOUND_closestream(slot), 0);
    EXPECT_EQ(SOUND_activevoices(), 0u);
    EXPECT_EQ(SOUND_lib.servicecount, services - 1);
    EXPECT_EQ(SOUND_lib.closestreams, nullptr);
    int32_t status[4];
    // After the close even a handle that was valid fails, unlike a finished request on an open
    // slot, which gives status 3.
    EXPECT_EQ(SOUND_getrequeststatus(h, status), SOUND_EBADHANDLE);
    const std::vector<int16_t> closed = mix(2);
    for (size_t i = 2 * SOUND_RAMPFRAMES; i < closed.size(); ++i) ASSERT_EQ(closed[i], 0) << i;
}

TEST_F(Streams, AnotherRateWaitsForTheQueuedDataThenRestartsTheVoices) {
    const Case c{"pcm16", 16, 0, 1, 2, 256};
    const auto l = wave(512, 5);
    const Bytes a = streamof(c, l, l);
    soundfix::Section half = section(c, rate / 2, 512);
    // Written directly because streamof uses the fixture's rate for its header.
    const Bytes b = soundfix::writestream(
        half, {{256, soundfix::pcm16(slice(l, 0, 256))}, {256, soundfix::pcm16(slice(l, 256, 256))}});
    const int32_t slot = open();
    ASSERT_GE(slot, 0);
    ASSERT_GE(SOUND_queuememory(slot, 0, a.data()), 0);
    ASSERT_GE(SOUND_queuememory(slot, 0, a.data()), 0);  // same format: same voices
    const int32_t second = SOUND_queuememory(slot, 0, b.data());
    ASSERT_GE(second, 0);
    service(3);
    const SOUNDSTREAM* s = SOUND_streamrecord(slot);
    // Copied, because s points at the live record and its sound changes with the restart.
    const int32_t sound = s->sound;
    // State 2 is a stream that has read a header of another format and holds it in nextformat
    // until the old data has played.
    EXPECT_EQ(s->state, 2);
    EXPECT_EQ(s->format.rate, rate);
    EXPECT_EQ(s->nextformat.rate, rate / 2);
    int32_t status[4];
    ASSERT_EQ(SOUND_getrequeststatus(second, status), 0);
    EXPECT_EQ(status[0], 1);  // waiting, with its own rate
    // Counted at the request's own rate: 512 frames at 11,025 Hz are 46 ms, not the 23 ms they
    // would take at 22,050 Hz.
    EXPECT_EQ(status[2], 512 * 1000 / (rate / 2));
    // 768 of the 1,024 old frames: the first request is through and the second has 256 left, so
    // the voices must not change yet.
    mix(3);
    service(1);
    EXPECT_EQ(s->state, 2);  // the second request of the old format is still queued
    EXPECT_EQ(s->sound, sound);
    // This runs past the last old frame. The service pass after it, not the mix, starts the new
    // voices.
    mix(3);
    service(1);
    EXPECT_EQ(s->state, 1);
    EXPECT_EQ(s->format.rate, rate / 2);
    EXPECT_NE(s->sound, sound);
    EXPECT_EQ(SOUND_isdone(sound), 1);
}

TEST_F(Streams, VolumeFadeAndLevel) {
    const Case c{"pcm16", 16, 0, 1, 2, 256};
    const auto l = wave(512, 5);
    const Bytes data = streamof(c, l, l);
    const int32_t slot = open();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(SOUND_setstreamvolume(slot, 100), 0);
    EXPECT_EQ(SOUND_getstreamlevel(slot), 100);  // no sound: the stored volume
    ASSERT_GE(SOUND_queuememory(slot, 0, data.data()), 0);
    service(2);
    // With a sound started the level comes from the playing voice, so only its sign is checked
    // here.
    const int32_t start = SOUND_getstreamlevel(slot);
    EXPECT_GT(start, 0);
    EXPECT_EQ(SOUND_fadestream(slot, 2000, 0), 0);
    int32_t last = start;
    // At 100 ticks a second the 2,000 ms fade takes 200 ticks, and this is half of it. Ticking
    // without mixing uses up no frames; the 512 queued would last only about 23 ms at 22,050 Hz.
    for (int i = 0; i < 100; ++i) SOUND_tick();
    const int32_t mid = SOUND_getstreamlevel(slot);
    EXPECT_LT(mid, last);
    EXPECT_GT(mid, 0);
    for (int i = 0; i < 100; ++i) SOUND_tick();
    EXPECT_EQ(SOUND_getstreamlevel(slot), 0);
    EXPECT_EQ(SOUND_stopstream(slot), 0);
    // With the voices gone the stored volume answers again, and the fade has replaced the 100 set
    // at the start by its target.
    EXPECT_EQ(SOUND_getstreamlevel(slot), 0);  // the stored target
}

TEST_F(Streams, PrebufferHoldsTheRequestUntilEnoughDataWaits) {
    // 4-bit mono at 22,050 Hz: 11,714 bytes a second, so 100 ms needs 1,172 bytes.
    Case c{"4-bit", 16, 7, 1, 1, 28 * 60};
    Bytes small = soundfix::writestream(section(c, 22050, c.frames),
                                        {{c.frames, Bytes(8 + 15 * 60, 0)}});  // 924 bytes of data
    const int32_t slot = open();
    ASSERT_GE(slot, 0);
    const int32_t h = SOUND_queuememory(slot, 100, small.data());
    ASSERT_GE(h, 0);
    service(3);
    int32_t status[4];
    ASSERT_EQ(SOUND_getrequeststatus(h, status), 0);
    EXPECT_EQ(status[3], 0);  // header read, no block queued
    EXPECT_EQ(SOUND_queuedframes(SOUND_streamrecord(slot)->queue), 0);
    // Drops the held request, so that the next one is judged on its own data.
    EXPECT_EQ(SOUND_stopstream(slot), 0);
    c.blocks = 2;
    const auto w = wave(2 * c.frames, 1);
    // Two 4-bit blocks with zero history would not decode to the wave, but here the frames are
    // only counted, never compared.
    const Bytes big = streamof(c, w, w);  // > 1,172 bytes wait
    ASSERT_GE(SOUND_queuememory(slot, 100, big.data()), 0);
    service(3);
    EXPECT_EQ(SOUND_queuedframes(SOUND_streamrecord(slot)->queue), 2 * c.frames);
    // A negative time holds for good.
    EXPECT_EQ(SOUND_stopstream(slot), 0);
    // The same data passed the 100 ms limit above, so only the negative time can be holding it
    // back.
    ASSERT_GE(SOUND_queuememory(slot, -1, big.data()), 0);
    service(5);
    EXPECT_EQ(SOUND_queuedframes(SOUND_streamrecord(slot)->queue), 0);
}

// SOUND_deinterleave works in place and returns the bytes in one channel's plane, or 0 if it left
// the data alone. The left plane comes first and the right one starts at the returned offset.
TEST(SoundStreamSplit, PlanesOfEachCode) {
    // 4-bit stereo: 56 frames, two planes of 34 bytes (history, then 30 nibble bytes).
    Bytes d(8 + 60);
    // Each byte after the history repeats the low four bits of its index: byte 8 is 0x88 and byte
    // 9 is 0x99, so the first data byte of a plane becomes 0x89.
    for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8_t>(i < 8 ? i : (i << 4) | (i & 15));
    Bytes in = d;
    ASSERT_EQ(SOUND_deinterleave(d.data(), 56, 2, 3), 34);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(d[static_cast<size_t>(k)], in[static_cast<size_t>(k)]);
        EXPECT_EQ(d[static_cast<size_t>(34 + k)], in[static_cast<size_t>(4 + k)]);
    }
    for (int j = 0; j < 30; ++j) {
        // Two input bytes give one byte to each plane: their high nibbles go left and their low
        // nibbles right, the earlier byte's nibble on top.
        const uint8_t hi = static_cast<uint8_t>((in[static_cast<size_t>(8 + 2 * j)] & 0xF0) |
                                                (in[static_cast<size_t>(9 + 2 * j)] >> 4));
        const uint8_t lo = static_cast<uint8_t>((in[static_cast<size_t>(8 + 2 * j)] << 4) |
                                                (in[static_cast<size_t>(9 + 2 * j)] & 15));
        EXPECT_EQ(d[static_cast<size_t>(4 + j)], hi) << j;
        EXPECT_EQ(d[static_cast<size_t>(38 + j)], lo) << j;
    }
    // 16-bit stereo: words gathered per channel; mono and unknown codes unchanged.
    Bytes w = soundfix::interleave16({1, 2, 3}, {-1, -2, -3});
    ASSERT_EQ(SOUND_deinterleave(w.data(), 3, 2, 0), 6);
    EXPECT_EQ(w, soundfix::pcm16({1, 2, 3, -1, -2, -3}));
    Bytes b = {1, 9, 2, 8};
    ASSERT_EQ(SOUND_deinterleave(b.data(), 2, 2, 2), 2);
    EXPECT_EQ(b, (Bytes{1, 2, 9, 8}));
    Bytes m = {1, 2, 3, 4};
    EXPECT_EQ(SOUND_deinterleave(m.data(), 2, 1, 0), 0);
    EXPECT_EQ(SOUND_deinterleave(m.data(), 2, 2, 6), 0);
    EXPECT_EQ(m, (Bytes{1, 2, 3, 4}));
    // 4-bit mono: the groups move down behind the history.
    Bytes g(8 + 15, 0);
    for (size_t i = 0; i < g.size(); ++i) g[i] = static_cast<uint8_t>(i);
    // The 8 bytes in front shrink to the 4 of one channel, so bytes 4 to 7 are dropped and 4 + 15
    // = 19 remain.
    ASSERT_EQ(SOUND_deinterleave(g.data(), 28, 1, 3), 19);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g[static_cast<size_t>(i)], i);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(g[static_cast<size_t>(4 + i)], 8 + i);
}

// Streams with the file system running in a temporary directory.
class StreamFiles : public Streams {
  protected:
    void SetUp() override {
        Streams::SetUp();
        hostfs_cleardrives();
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
    }
    void TearDown() override {
        // Streams are closed first, while the file system they may still be reading from is up.
        Streams::TearDown();
        FILESYS_shutdown();
        FILE_closeall();
        hostfs_cleardrives();
    }
    TempDir dir;
    // Declared after dir, whose path it needs, and so destroyed before it.
    ScopedCwd cwd{dir.path()};
};

TEST_F(StreamFiles, BlocksFromAFilePlayLikeFromMemory) {
    const Case c{"pcm16 stereo", 16, 0, 2, 3, 300};
    const auto l = wave(900, 0), r = wave(900, 77);
    const Bytes data = streamof(c, l, r);
    // The filler is no valid stream, so a read that ignored the offset could not give the expected
    // sound.
    Bytes file(100, 0xAB);  // the stream starts at an offset
    file.insert(file.end(), data.begin(), data.end());
    ASSERT_TRUE(dir.write("music.str", file));

    int32_t slot = open();
    ASSERT_GE(slot, 0);
    ASSERT_GE(SOUND_queuememory(slot, 0, data.data()), 0);
    service(2);
    const std::vector<int16_t> expected = mix(6);
    ASSERT_EQ(SOUND_closestream(slot), 0);

    slot = open();
    ASSERT_GE(slot, 0);
    ASSERT_GE(SOUND_queuefile(slot, 0, "music.str", 100), 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // All 900 frames must be queued before the mix, or a late read would leave a gap that the
    // memory stream does not have. Nothing is mixed in the loop, so the queue cannot drain
    // meanwhile.
    while (SOUND_queuedframes(SOUND_streamrecord(slot)->queue) < 900) {
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the file never arrived";
        service(1);
        std::this_thread::yield();
    }
    EXPECT_EQ(mix(6), expected);
    ASSERT_EQ(SOUND_closestream(slot), 0);
}

}  // namespace
