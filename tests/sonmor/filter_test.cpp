// The audio library's filters on small sounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sonmor/filter.h"
#include "tolm/cmn/mem.h"

namespace {

using Samples = std::vector<int16_t>;

// A SINFO of one or more sounds whose buffers come from the library's allocator.
class Sounds {
  public:
    // soundcount is set to 0 so that the first add() takes slot 0 and the whole-SINFO filters see
    // just the sounds a test has added.
    Sounds() {
        MEM_startup();
        info_ = allocsinfo();
        info_->soundcount = 0;
    }
    // freesinfo releases the sample buffers too, so a test that hangs a stack buffer on a sound
    // must clear that pointer before this runs. Copying is deleted because two owners would free
    // the same SINFO.
    ~Sounds() { freesinfo(info_); }
    Sounds(const Sounds&) = delete;
    Sounds& operator=(const Sounds&) = delete;

    // The channels must all be as long as the first: count comes from channels[0], and a longer
    // one would be copied past the end of its buffer. channels and count are set before
    // allocsoundsamples because it has only the SSOUND to size the buffers from. The loop end is
    // inclusive, and -1 for both loop points means no loop. The result points into the SINFO, so
    // it is not freed on its own.
    SSOUND* add(const std::vector<Samples>& channels, int32_t loopstart = -1, int32_t loopend = -1,
                uint32_t rate = 22050) {
        SSOUND* s = &info_->sounds[info_->soundcount++];
        s->channels = int8_t(channels.size());
        s->count = channels.empty() ? 0 : uint32_t(channels[0].size());
        s->loopstart = loopstart;
        s->loopend = loopend;
        s->rate = rate;
        EXPECT_EQ(allocsoundsamples(s), 0);
        for (size_t c = 0; c < channels.size(); ++c)
            std::memcpy(s->samples[c], channels[c].data(), channels[c].size() * 2);
        return s;
    }
    SINFO* info() { return info_; }

  private:
    SINFO* info_;
};

// Each value tells where the sample came from, so a shifted copy shows up at once: ramp(10, 11) is
// what samples 10 to 19 of ramp(50) hold.
Samples ramp(size_t count, int first = 1) {
    Samples s(count);
    for (size_t i = 0; i < count; ++i) s[i] = int16_t(first + int(i));
    return s;
}

// An empty slot gives an empty vector, which keeps a missing channel apart from one filled with
// zeros.
Samples channel(const SSOUND* s, int c) {
    return s->samples[c] ? Samples(s->samples[c], s->samples[c] + s->count) : Samples{};
}

Samples join(std::initializer_list<Samples> parts) {
    Samples out;
    for (const Samples& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(SonmorFilter, LoopAlignmentPutsTheLoopStartOnTheNextBlock) {
    const struct {
        uint32_t count;
        int32_t loopstart, loopend;
        // silent is 28 - loopstart % 28, so it lies between 1 and 28. In the last case 27 leaves 1
        // sample, the loop starts at 28, and 60 + 1 = 61 samples round up to three blocks, 84.
        int32_t silent, newstart, length;
    } cases[] = {
        {100, 30, 60, 26, 56, 140},  // r = 2: 26 samples in front, (100 + 26) rounded up to 140
        {100, 28, 60, 28, 56, 140},  // already on a block: a whole block still goes in front
        {56, 0, 55, 28, 28, 84},
        {60, 27, 50, 1, 28, 84},
    };
    for (const auto& c : cases) {
        Sounds sounds;
        const Samples original = ramp(c.count);
        SSOUND* s = sounds.add({original, original}, c.loopstart, c.loopend);
        ASSERT_EQ(SONMOR_filteralignloopsound(s), 1);
        EXPECT_EQ(s->count, uint32_t(c.length)) << c.loopstart;
        EXPECT_EQ(s->loopstart, c.newstart) << c.loopstart;
        EXPECT_EQ(s->loopend, c.loopend + c.silent) << c.loopstart;
        // The padding at the end makes up the whole block: in the first case 140 - 26 - 100 leaves
        // 14 zeros. Both channels must get the same layout or they would drift apart.
        const Samples expected =
            join({Samples(size_t(c.silent), 0), original, Samples(size_t(c.length) - c.silent - c.count, 0)});
        EXPECT_EQ(channel(s, 0), expected) << c.loopstart;
        EXPECT_EQ(channel(s, 1), expected) << c.loopstart;
    }
}

TEST(SonmorFilter, AlignmentLeavesSoundsWithoutALoop) {
    Sounds sounds;
    SSOUND* s = sounds.add({ramp(30)}, -1, -1);
    // The old pointer is kept to show that a sound without a loop is not even given a new buffer;
    // equal samples alone would not prove that.
    const int16_t* before = s->samples[0];
    EXPECT_EQ(SONMOR_filteralignloopsound(s), 1);
    EXPECT_EQ(s->count, 30u);
    EXPECT_EQ(s->samples[0], before);
}

// The kept length is loop end + 1 rounded up to whole blocks, and the cut is made only when count
// is greater than loop end + 1 + block. With loop end 83 and block 28 that limit is 112, so 113
// samples are cut to 84 while 112 stay. With block 16 the 84 samples round up to 96.
TEST(SonmorFilter, LoopEndCutKeepsWholeBlocksBehindTheLoopEnd) {
    const struct {
        uint32_t count;
        int32_t loopend;
        int block;
        uint8_t loopenable;
        bool encoded;
        uint32_t length;
    } cases[] = {
        {200, 83, 28, 1, false, 84},                                 // 84 is a whole block count already
        {200, 99, 28, 1, false, 112}, {112, 83, 28, 1, false, 112},  // exactly loop end + 1 + block: not cut
        {113, 83, 28, 1, false, 84},  {200, 83, 16, 1, false, 96},
        {200, 83, 0, 1, false, 84},   {200, 83, 28, 0, false, 200},  // loop disabled
        {200, 83, 28, 1, true, 200},                                 // carries encoded data
        {200, 0, 28, 1, false, 200},                                 // loop end below 1
    };
    for (const auto& c : cases) {
        Sounds sounds;
        SSOUND* s = sounds.add({ramp(c.count)}, 10, c.loopend);
        s->loopenable = c.loopenable;
        uint8_t blob[1] = {};
        // A non-null encoded pointer is enough to make the filter leave the sound alone. The byte
        // lives on the stack, so the pointer is cleared straight after the call, before the
        // asserts and the destructor.
        if (c.encoded) s->encoded[0] = blob;
        ASSERT_EQ(SONMOR_filtertruncateloopendsound(s, c.block), 1);
        s->encoded[0] = nullptr;
        EXPECT_EQ(s->count, c.length) << c.count << " " << c.loopend << " " << c.block;
        EXPECT_EQ(channel(s, 0), ramp(c.length)) << c.count << " " << c.loopend;
        EXPECT_EQ(s->loopend, c.loopend);
        EXPECT_EQ(s->loopstart, 10);
    }
}

// Without a loop the count is rounded up to blocks of 28 and two more blocks are added: 29 becomes
// 56 + 56 = 112, and 0 still gives 56. A loop end of 0 counts as no loop. With a real loop end the
// result need not be a whole number of blocks, as 57 shows.
TEST(SonmorFilter, ReservedBlockLength) {
    const struct {
        uint32_t count;
        int32_t loopend;
        int32_t expected;
    } cases[] = {{29, -1, 112}, {29, 20, 57}, {28, -1, 84}, {0, -1, 56}, {29, 0, 112}};
    for (const auto& c : cases) {
        SSOUND s;
        initsound(&s);
        s.count = c.count;
        s.loopend = c.loopend;
        EXPECT_EQ(SONMOR_reservedblocklength(&s), c.expected) << c.count << " " << c.loopend;
    }
}

// The window may begin before the sound or reach past its end, and what lies outside is zero:
// start 2, length 3 on four samples gives 3, 4, 0. Loop points move down by start, so 10 and 90
// become 5 and 85 for start 5. If the new loop start is negative or the new loop end is not below
// length, both become -1, though the samples are still copied.
TEST(SonmorFilter, ClipWindowCopiesTheOverlapAndMovesOrDropsTheLoop) {
    const struct {
        uint32_t count;
        int32_t start, length;
        int32_t loopstart, loopend;
        Samples expected;
        int32_t newstart, newend;
    } cases[] = {
        {5, -10, 20, -1, -1, join({Samples(10, 0), ramp(5), Samples(5, 0)}), -1, -1},
        {100, 5, 90, 10, 90, ramp(90, 6), 5, 85},
        {100, 0, 50, 10, 90, ramp(50), -1, -1},  // loop end at or past the new length
        {100, 0, 91, 10, 90, ramp(91), 10, 90},
        {100, 20, 50, 10, 40, ramp(50, 21), -1, -1},  // loop start moved below 0
        {4, 2, 3, -1, -1, Samples{3, 4, 0}, -1, -1},
        {4, 10, 2, -1, -1, Samples{0, 0}, -1, -1},
    };
    for (const auto& c : cases) {
        Sounds sounds;
        SSOUND* s = sounds.add({ramp(c.count)}, c.loopstart, c.loopend);
        ASSERT_EQ(SONMOR_filterclipsound(s, c.start, c.length), 1);
        EXPECT_EQ(s->count, uint32_t(c.length));
        EXPECT_EQ(channel(s, 0), c.expected) << c.start << " " << c.length;
        EXPECT_EQ(s->loopstart, c.newstart) << c.start << " " << c.length;
        EXPECT_EQ(s->loopend, c.newend) << c.start << " " << c.length;
    }
}

TEST(SonmorFilter, ClipFillsEmptyChannelSlotsWithSilenceAndRefusesEmptyWindows) {
    Sounds sounds;
    SSOUND* s = sounds.add({ramp(5), ramp(5)});
    // The slot is emptied while channels stays 2. It is set to null after the free so that
    // freesinfo does not release the same buffer again.
    MEM_libfree(s->samples[1]);
    s->samples[1] = nullptr;
    // A known message is planted first, to show that an empty window returns 0 without setting an
    // error and without touching the sound.
    SONMORI_seterror("No Error");
    EXPECT_EQ(SONMOR_filterclipsound(s, 0, 0), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "No Error");
    EXPECT_EQ(s->count, 5u);
    ASSERT_EQ(SONMOR_filterclipsound(s, 1, 3), 1);
    EXPECT_EQ(channel(s, 0), (Samples{2, 3, 4}));
    EXPECT_EQ(channel(s, 1), (Samples{0, 0, 0}));
}

// Samples 10 to 19 inclusive are kept, ten in all, and the loop then runs from 0 to 9. A loop that
// already spans the sound and a sound with no loop keep their length, though all three go through
// one call.
TEST(SonmorFilter, LoopSectionCutKeepsTheLoopOnly) {
    Sounds sounds;
    SSOUND* looped = sounds.add({ramp(50)}, 10, 19);
    SSOUND* whole = sounds.add({ramp(20)}, 0, 19);
    SSOUND* plain = sounds.add({ramp(20)});
    ASSERT_EQ(SONMOR_filtertruncateloopsectionsinfo(sounds.info()), 1);
    EXPECT_EQ(channel(looped, 0), ramp(10, 11));
    EXPECT_EQ(looped->loopstart, 0);
    EXPECT_EQ(looped->loopend, 9);
    EXPECT_EQ(whole->count, 20u);
    EXPECT_EQ(plain->count, 20u);
}

// Each sample x becomes -1 - x, so 100 turns into -101. Plain negation would not do, as -32768 has
// no positive partner in 16 bits; here it maps to 32767 and back.
TEST(SonmorFilter, InvertComplementsEverySampleWithoutOverflow) {
    Sounds sounds;
    SSOUND* s = sounds.add({Samples{-32768, 32767, 0, -1, 100}, Samples(5, 7)});
    ASSERT_EQ(SONMOR_filterinverttracksound(s, 0), 1);
    EXPECT_EQ(channel(s, 0), (Samples{32767, -32768, -1, 0, -101}));
    EXPECT_EQ(channel(s, 1), Samples(5, 7));
    EXPECT_EQ(SONMOR_filterinverttracksound(s, 2), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "Track to invert is out of range.");
    // Index 1 is still below channels but its slot is now null, which is a separate failure from
    // an index out of range and has its own message.
    MEM_libfree(s->samples[1]);
    s->samples[1] = nullptr;
    EXPECT_EQ(SONMOR_filterinverttracksound(s, 1), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "Track to invert is not available.");
}

// Fading in, sample i of an n-sample fade is scaled by i / n and truncated, so the first is 0 and
// full level returns at sample n. Fading out mirrors this from the last sample. A 100 ms fade is
// limited to the 6 samples there are, giving 1000 * 1 / 6 = 166. A length of 0 or less changes
// nothing but still returns 1.
TEST(SonmorFilter, FadesScaleLinearlyToAndFromSilence) {
    // 1,000 Hz: one sample a millisecond
    const struct {
        bool in;
        int milliseconds;
        Samples expected;
    } cases[] = {
        {true, 4, Samples{0, 250, 500, 750, 1000, 1000}},
        {false, 4, Samples{1000, 1000, 750, 500, 250, 0}},
        {true, 100, Samples{0, 166, 333, 500, 666, 833}},  // longer than the sound: the whole sound
        {false, 0, Samples(6, 1000)},
        {true, -5, Samples(6, 1000)},
    };
    for (const auto& c : cases) {
        Sounds sounds;
        SSOUND* s = sounds.add({Samples(6, 1000)}, -1, -1, 1000);
        ASSERT_EQ(
            c.in ? SONMOR_filterfadeinsound(s, c.milliseconds) : SONMOR_filterfadeoutsound(s, c.milliseconds),
            1);
        EXPECT_EQ(channel(s, 0), c.expected) << c.in << " " << c.milliseconds;
    }
}

TEST(SonmorFilter, LongFadesDoNotOverflow) {
    Sounds sounds;
    SSOUND* s = sounds.add({Samples(100000, 32767)}, -1, -1, 1000);
    ASSERT_EQ(SONMOR_filterfadeinsound(s, 100000), 1);
    EXPECT_EQ(s->samples[0][99999], int16_t(int64_t(32767) * 99999 / 100000));
    // 32767 * 70000 is 2,293,690,000, above the signed 32-bit limit, so a 32-bit product would
    // typically come out negative here.
    EXPECT_GT(s->samples[0][70000], 0);
}

// Results are truncated towards zero, then limited to 16 bits: -3 at 50 percent gives -1, and
// 32767 at 200 percent stays 32767. A negative percentage flips the sign, and -32768 at -100 must
// be limited to 32767.
TEST(SonmorFilter, VolumeScalesAndClamps) {
    const struct {
        int percent;
        Samples expected;
    } cases[] = {
        {50, Samples{16383, -16384, -1, 0}},
        {200, Samples{32767, -32768, -6, 0}},
        {-100, Samples{-32767, 32767, 3, 0}},
    };
    for (const auto& c : cases) {
        Sounds sounds;
        sounds.add({Samples{32767, -32768, -3, 0}});
        ASSERT_EQ(SONMOR_filtervolumesinfo(sounds.info(), c.percent), 1);
        EXPECT_EQ(channel(&sounds.info()->sounds[0], 0), c.expected) << c.percent;
    }
}

// The sum has to be wider than 16 bits, since three samples of 30000 make 90000. The mean is
// truncated towards zero: (1 - 2 + 0) / 3 gives 0. The freed slots become null, and a sound with
// no channels passes through unchanged.
TEST(SonmorFilter, MixToMonoAveragesIntoTheFirstChannel) {
    Sounds sounds;
    SSOUND* s = sounds.add(
        {Samples{30000, 1, -32768, 5}, Samples{30000, -2, -32768, 6}, Samples{30000, 0, -32768, 7}});
    SSOUND* none = sounds.add({});
    ASSERT_EQ(SONMOR_filtermixtomonosinfo(sounds.info()), 1);
    EXPECT_EQ(s->channels, 1);
    EXPECT_EQ(channel(s, 0), (Samples{30000, 0, -32768, 6}));
    EXPECT_EQ(s->samples[1], nullptr);
    EXPECT_EQ(none->channels, 0);
}

TEST(SonmorFilter, KeepReplicateAndSplitMoveChannels) {
    Sounds sounds;
    SSOUND* s = sounds.add({ramp(3, 10), ramp(3, 20), ramp(3, 30)});
    ASSERT_EQ(SONMOR_filterkeep1tracksound(s, 5), 1);  // out of range: nothing
    EXPECT_EQ(s->channels, 3);
    ASSERT_EQ(SONMOR_filterkeep1tracksound(s, 1), 1);
    EXPECT_EQ(s->channels, 1);
    EXPECT_EQ(channel(s, 0), ramp(3, 20));

    // Replicating a track that does not exist is an error, unlike keeping one, which returns 1 and
    // does nothing.
    EXPECT_EQ(SONMOR_filterreplicate1tracksound(s, 1), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "Track out or range in SONMOR_filterreplicate1tracksound.");
    // A copy goes into the next free slot, so three calls fill the four there are and the call
    // after them must fail.
    for (int k = 0; k < 3; ++k) ASSERT_EQ(SONMOR_filterreplicate1tracksound(s, 0), 1);
    EXPECT_EQ(s->channels, 4);
    EXPECT_EQ(channel(s, 3), ramp(3, 20));
    EXPECT_NE(s->samples[3], s->samples[0]);
    EXPECT_EQ(SONMOR_filterreplicate1tracksound(s, 0), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "Can't replicate track, all tracks already taken.");

    // All four channels hold the same samples by now, so one value is changed to prove that the
    // split took the last one.
    s->samples[3][0] = 99;
    SINFO* split = SONMOR_filtersplitlasttracksound(sounds.info());
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(s->channels, 3);
    EXPECT_EQ(s->samples[3], nullptr);
    EXPECT_EQ(split->soundcount, 1);
    EXPECT_EQ(split->sounds[0].channels, 1);
    EXPECT_EQ(split->sounds[0].rate, 22050u);
    EXPECT_EQ(split->sounds[0].samples[0][0], 99);
    // The split SINFO belongs to the caller and is freed apart from the one it was taken from.
    freesinfo(split);
}

TEST(SonmorFilter, SplitNeedsOneSoundOfTwoChannelsOrMore) {
    Sounds mono;
    mono.add({ramp(3)});
    EXPECT_EQ(SONMOR_filtersplitlasttracksound(mono.info()), nullptr);
    EXPECT_STREQ(SONMOR_lasterror(), "Can't split a sample with 1 channel or less.");
    // Both sounds have two channels, so the refusal can come only from there being two of them.
    Sounds two;
    two.add({ramp(3), ramp(3)});
    two.add({ramp(3), ramp(3)});
    EXPECT_EQ(SONMOR_filtersplitlasttracksound(two.info()), nullptr);
    EXPECT_STREQ(SONMOR_lasterror(), "Can't split a multi-timbral source.");
}

TEST(SonmorFilter, ResamplingToTheSameRateChangesNothing) {
    Sounds sounds;
    SSOUND* s = sounds.add({ramp(100)}, 10, 50);
    const int16_t* before = s->samples[0];
    ASSERT_EQ(SONMOR_resamplesound(s, 22050), 1);
    EXPECT_EQ(s->samples[0], before);
    EXPECT_EQ(channel(s, 0), ramp(100));
    EXPECT_EQ(s->loopend, 50);
}

// Count and loop points are each scaled by new rate / old rate and truncated on their own. At
// 16000 Hz 1001 samples give 726.3, so 726, and loop end 1000 gives 725.6, so 725, which is still
// inside the sound.
TEST(SonmorFilter, ResamplingScalesCountAndLoopPoints) {
    const struct {
        uint32_t rate;
        uint32_t count;
        int32_t loopstart, loopend;
    } cases[] = {
        {44100, 2002, 200, 2000}, {11025, 500, 50, 500}, {16000, 726, 72, 725}, {8000, 363, 36, 362}};
    for (const auto& c : cases) {
        Sounds sounds;
        SSOUND* s = sounds.add({ramp(1001), ramp(1001)}, 100, 1000);
        ASSERT_EQ(SONMOR_resamplesinfo(sounds.info(), c.rate), 1);
        EXPECT_EQ(s->rate, c.rate);
        EXPECT_EQ(s->count, c.count) << c.rate;
        EXPECT_EQ(s->loopstart, c.loopstart) << c.rate;
        EXPECT_EQ(s->loopend, c.loopend) << c.rate;
    }
}

TEST(SonmorFilter, FailedResamplingAllocationLeavesTheSoundAsItWas) {
    Sounds sounds;
    // ten million samples a channel: the first fits the 32 MB heap, the second does not
    SSOUND* s = sounds.add({ramp(1000), ramp(1000)}, 10, 500, 100);
    // Going from 100 to 1,000,000 Hz turns 1000 samples into ten million, 20,000,000 bytes a
    // channel. The sound may be changed only once both buffers exist, so the old pointer must
    // survive the first success.
    const int16_t* first = s->samples[0];
    EXPECT_EQ(SONMOR_resamplesound(s, 1000000), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "Couldn't allocate memory needed for re-sampling.");
    EXPECT_EQ(s->samples[0], first);
    EXPECT_EQ(s->count, 1000u);
    EXPECT_EQ(s->rate, 100u);
    EXPECT_EQ(s->loopend, 500);
    EXPECT_EQ(channel(s, 1), ramp(1000));
}

// Halving the length halves the rate: 22050 becomes 11025 for 500 samples. The failure does not
// undo sounds already reduced, and those behind the failing one are not reached.
TEST(SonmorFilter, DownSampleToFitStopsAtTheFirstSoundThatCannotFit) {
    Sounds sounds;
    SSOUND* fits = sounds.add({ramp(1000)}, -1, -1, 22050);
    SSOUND* cannot = sounds.add({ramp(1000)}, -1, -1, 1);  // would need a rate of 0
    SSOUND* after = sounds.add({ramp(1000)}, -1, -1, 22050);
    EXPECT_EQ(SONMOR_filterdownsampletofitall(sounds.info(), 500), 0);
    EXPECT_STREQ(SONMOR_lasterror(), "SONMOR_filterdownsampletofitsinfo failed to down-sample enough.\n");
    EXPECT_EQ(fits->rate, 11025u);
    EXPECT_EQ(fits->count, 500u);
    EXPECT_EQ(cannot->count, 1000u);
    EXPECT_EQ(after->count, 1000u);
    // Despite its name this call takes a single sound; SONMOR_filterdownsampletofitall is the one
    // that walks the SINFO.
    ASSERT_EQ(SONMOR_filterdownsampletofitsinfo(after, 1000), 1);  // fits already
    EXPECT_EQ(after->rate, 22050u);
}

// With encoded data present each filter reports success and does nothing, so a result of 1 does
// not prove that the sound was changed.
TEST(SonmorFilter, RetimingFiltersLeaveSoundsWithEncodedData) {
    Sounds sounds;
    SSOUND* s = sounds.add({ramp(100)}, 30, 60);
    uint8_t blob[4] = {};
    s->encoded[0] = blob;
    EXPECT_EQ(SONMOR_filteralignloopsound(s), 1);
    EXPECT_EQ(SONMOR_filterclipsound(s, 5, 10), 1);
    EXPECT_EQ(SONMOR_resamplesound(s, 11025), 1);
    EXPECT_EQ(SONMOR_filterdownsampletofitsinfo(s, 10), 1);
    EXPECT_EQ(s->count, 100u);
    EXPECT_EQ(s->loopstart, 30);
    s->encoded[0] = nullptr;
}

TEST(SonmorFilter, Crc16ContinuesFromARunningValue) {
    std::string text = "The quick brown fox jumps over the lazy dog";
    // The expected value is worked out one bit at a time, lowest bit first, to check the library
    // against a separate calculation. 0xFBEA is the starting value, so it is also the result for
    // no bytes.
    uint16_t expected = 0xFBEA;  // bit by bit from the polynomial
    for (unsigned char ch : text) {
        expected ^= ch;
        for (int k = 0; k < 8; ++k)
            expected = uint16_t(expected & 1 ? (expected >> 1) ^ 0xA001 : expected >> 1);
    }
    EXPECT_EQ(SONMOR_crc16(text.data(), text.size()), expected);
    // The value returned for the first 11 bytes can be passed straight back in, which holds only
    // as long as no final step is applied to the result.
    const uint16_t head = SONMOR_crc16(text.data(), 11);
    EXPECT_EQ(SONMOR_crc16update(head, text.data() + 11, text.size() - 11), expected);
    EXPECT_EQ(SONMOR_crc16(nullptr, 0), 0xFBEA);
}

}  // namespace
