/*
 * Checks the commentary queue by putting a fake stream under it and comparing, call by call, what
 * reaches that stream. Lines go in as a code plus clip numbers, a table written to a temporary
 * directory turns the clips into offsets, and each update may hand the line at the head of the
 * queue to the stream. The fake writes to globals that the fixture resets before every test, and
 * tests steer it through the idle flag, the volume settings and the match tick counter. The last
 * test stands apart and steps the hold countdown without queue or stream.
 */
#include "game/broadcast/speech.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/shell/datadirs.h"
#include "platform/files/hostfs.h"
#include "tests/support/settingswriter.h"
#include "tests/support/speechfiles.h"
#include "tests/support/tempdir.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"

namespace {

// What reached the commentary stream, in order.
std::vector<std::string> heard;
// What the fake answers when asked whether it is free; a test sets it to 0 to play a busy stream.
int streamIdle = 1;
// Counted apart from `heard`, so that the exact call lists do not depend on how many updates a
// test makes.
int services = 0;

void note(const std::string& s) { heard.push_back(s); }
// Lambdas without captures convert to plain function pointers, which is why their state lives in
// globals. The initialisers are positional and must keep the order of the fields in SpeechStream.
const SpeechStream fakeStream = {
    [] { ++services; },
    [] { note("open"); },
    [] { note("close"); },
    [](int32_t offset) { note("play " + std::to_string(offset)); },
    [] { note("stop"); },
    [](int32_t level) { note("volume " + std::to_string(level)); },
    [](int32_t ticks, int32_t level) { note("fade " + std::to_string(ticks) + " " + std::to_string(level)); },
    [] { return streamIdle; },
};

// Valid clip numbers run from 0 to 41, so CLIPS itself is the first number past the table.
constexpr int32_t CLIPS = 42;
constexpr int32_t UNDEFINED = 41;  // a hole in the table

// Clip 0 (the pause) opens the second archive, clip 1 lies at the start of the first and
// clip k at k x 256 of the first, so that its offset is k x 256.
std::vector<uint32_t> entries() {
    // Value-initialised to 0, and e[1] stays that way: the entry of clip 1 has the same value as a
    // hole.
    std::vector<uint32_t> e(CLIPS);
    e[0] = speechfiles::entry(1, 0);
    for (int32_t k = 2; k < CLIPS; ++k) e[k] = speechfiles::entry(0, static_cast<uint32_t>(k) * 256);
    e[UNDEFINED] = 0;
    return e;
}

// Holds for clips 1 to 40, for example clip 5 gives "play 1280". Clip 0 lies in the second archive
// and needs its offset spelled out.
std::string play(int32_t clip) { return "play " + std::to_string(clip * 256); }

class Speech : public ::testing::Test {
  protected:
    void SetUp() override {
        test_heap_up();
        hostfs_cleardrives();
        // Both settings name the same directory, the one that receives the offset table below.
        ASSERT_TRUE(write_settings_file(dir_.file("ballyard.ini"), {{"Install Dir", dir_.file("inst")},
                                                                    {"CD Drive", dir_.file("inst")}}));
        ASSERT_TRUE(speechfiles::writeoffsettable(dir_.file("inst"), speechfiles::offsettable(entries())));
        ASSERT_EQ(APP_InitDataDirs(), 1);
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        SETTINGS_Reset();
        SETTINGS_block.announcerVolume = 0x10000;
        SETTINGS_block.crowdVolume = 0x10000;
        SETTINGS_block.hardwareEffects = 0;
        MATCH_state.tickCounter = 1000;
        heard.clear();
        streamIdle = 1;
        services = 0;
        // Installed before the open, so that the open already goes to the fake; the second clear
        // below then drops its "open" from the list.
        SPEECH_SetStreamForTest(&fakeStream);
        // Measured once the file system is up but before the speech table is loaded, so the check
        // in TearDown covers what happens between open and close.
        free_at_start_ = MEM_totalfree();
        APP_SetSpeechEnabledForTest(1);
        SPEECH_Open();
        heard.clear();
    }
    void TearDown() override {
        // Some tests have closed already, so this must also work as a second close. It comes
        // before the memory check, which expects the table to be gone.
        SPEECH_Close();
        APP_SetSpeechEnabledForTest(0);
        SPEECH_SetStreamForTest(nullptr);
        EXPECT_EQ(MEM_totalfree(), free_at_start_) << "a block was left allocated";
        FILESYS_shutdown();
        FILE_closeall();
        hostfs_cleardrives();
    }

    // A line takes one queue entry per clip plus an end entry: {2, 3} uses three.
    static void say(int32_t code, const std::vector<int32_t>& clips) {
        SPEECH_SetPriority(code);
        for (int32_t c : clips) SPEECH_QueueClip(c);
        SPEECH_EndUtterance();
    }
    // The queue as (code, clip offsets) per utterance.
    struct Line {
        int32_t code;
        std::vector<int32_t> offsets;
        bool operator==(const Line&) const = default;
    };
    // Splits the flat queue at its end entries: 512, 768, END, 1024, END becomes {512, 768} and
    // {1024}, each with the code found at its first entry.
    static std::vector<Line> lines() {
        const SpeechQueue& q = SPEECH_Queue();
        std::vector<Line> out;
        for (int32_t i = 0; i < q.used; ++i) {
            // The empty test comes first, so that offset[i - 1] is not read at i = 0.
            if (out.empty() || q.offset[i - 1] == SPEECH_END) out.push_back({q.priority[i], {}});
            if (q.offset[i] != SPEECH_END) out.back().offsets.push_back(q.offset[i]);
        }
        return out;
    }
    static std::vector<int32_t> at(std::initializer_list<int32_t> clips) {
        std::vector<int32_t> v;
        for (int32_t c : clips) v.push_back(c * 256);
        return v;
    }

    // The order of these members matters: the next two are built from dir_, and destruction in
    // reverse order keeps the directory until they are gone.
    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
    ScopedSettingsFile settings_file_{dir_.file("ballyard.ini")};
    int32_t free_at_start_ = 0;
};

TEST_F(Speech, EqualCodesKeepTheirOrderAndAHigherCodeGoesFirst) {
    say(10, {2, 3});
    say(10, {4});
    say(20, {5});
    say(10, {6});
    say(4, {7});
    EXPECT_EQ(lines(), (std::vector<Line>{
                           {20, at({5})}, {10, at({2, 3})}, {10, at({4})}, {10, at({6})}, {4, at({7})}}));
    // Six clips and five end entries.
    EXPECT_EQ(SPEECH_Queue().used, 11);

    SPEECH_Update(1);
    // One volume call covers the whole line, and all its clips go to the stream in the same
    // update.
    EXPECT_EQ(heard, (std::vector<std::string>{"volume 48", play(5)}));
    EXPECT_EQ(SPEECH_LastStartedPriority(), 20);
    // Busy: nothing more starts until the stream is free again.
    streamIdle = 0;
    SPEECH_Update(1);
    EXPECT_EQ(heard.size(), 2u);
    streamIdle = 1;
    SPEECH_Update(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"volume 48", play(5), "volume 48", play(2), play(3)}));
    // The busy update counts too: the audio is serviced even when no line can start.
    EXPECT_EQ(services, 3);
}

TEST_F(Speech, AFullQueueMakesRoomOnlyWhileNothingMoreImportantWaits) {
    // A code-27 line at the head: the new code-20 line is dropped.
    say(27, {2, 3});
    say(10, {4, 5, 6, 7});
    say(10, {8, 9, 10, 11});
    say(10, {12, 13});
    // 3 + 5 + 5 + 3 entries.
    ASSERT_EQ(SPEECH_Queue().used, 16);
    const std::vector<Line> full = lines();
    say(20, {14, 15});
    EXPECT_EQ(lines(), full);

    // Only codes up to 20 wait: they leave from the head until the new line fits.
    SPEECH_StopAll();
    say(20, {2, 3});
    say(15, {4, 5, 6, 7});
    say(10, {8, 9, 10, 11});
    say(10, {12, 13});
    ASSERT_EQ(SPEECH_Queue().used, 16);
    // Needs five entries. Dropping the first line leaves 13, and 13 + 5 is still more than 16, so
    // the code-15 line goes as well: 8 + 5 = 13.
    say(20, {14, 15, 16, 17});
    EXPECT_EQ(lines(),
              (std::vector<Line>{{20, at({14, 15, 16, 17})}, {10, at({8, 9, 10, 11})}, {10, at({12, 13})}}));
    EXPECT_EQ(SPEECH_Queue().used, 13);

    // Code 0 is never pushed out, not even by a higher code.
    SPEECH_StopAll();
    // Fifteen entries; the code-35 line needs two more, which would make 17, so it is dropped.
    for (int i = 0; i < 5; ++i) say(0, {2, 3});
    say(35, {4});
    EXPECT_EQ(SPEECH_Queue().used, 15);
    EXPECT_EQ(lines().front().code, 0);
}

TEST_F(Speech, LinesExpireAfterTheTimeoutOfTheirCode) {
    struct Case {
        int32_t code;
        int32_t timeout;
    };
    for (const Case& c : {Case{5, 60}, Case{35, 65280}, Case{14, 30}, Case{0, 0}}) {
        SCOPED_TRACE(c.code);
        // The stop has to precede the hold, because it releases one.
        SPEECH_StopAll();
        // Without the hold the update would start the line, and an empty queue would say nothing
        // about expiry.
        SPEECH_HoldQueue();
        MATCH_state.tickCounter = 5000;
        say(c.code, {2});
        // The limit is inclusive: a code-14 line queued at 5000 is still there at 5030 and gone at
        // 5031. With a timeout of 0 the line lasts just for the tick it was queued in.
        MATCH_state.tickCounter = 5000 + c.timeout;
        SPEECH_Update(1);
        EXPECT_EQ(SPEECH_Queue().used, 2);
        MATCH_state.tickCounter = 5000 + c.timeout + 1;
        SPEECH_Update(1);
        EXPECT_EQ(SPEECH_Queue().used, 0);
    }
    // Held throughout: only the stops between the cases reached the stream.
    EXPECT_EQ(heard, std::vector<std::string>(4, "stop"));
}

TEST_F(Speech, ALineOfFifteenClipsIsNeverHeardButItsLastClipIs) {
    // Fourteen clips and the end entry fill an utterance.
    say(10, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].offsets.size(), 14u);
    SPEECH_StopAll();
    say(10, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // The fifteenth clip finds no room beside the end entry; the fourteen before it are lost and
    // it begins the line afresh.
    EXPECT_EQ(lines(), (std::vector<Line>{{10, at({16})}}));
    // A line of only its end entry is not queued.
    say(10, {});
    EXPECT_EQ(SPEECH_Queue().used, 2);
}

TEST_F(Speech, WithoutTheAnnouncerOnlyCrowdLinesQueueAndPlay) {
    say(2, {3});
    // The code-2 line was queued before this and stays; of the later ones, code 10 is refused
    // while codes 1 and 3 get in.
    SETTINGS_block.announcerVolume = 0;
    say(10, {2});
    say(1, {4});
    say(3, {5});
    EXPECT_EQ(lines(), (std::vector<Line>{{3, at({5})}, {2, at({3})}, {1, at({4})}}));
    // The stream counts as free: the queue plays on even while it still has requests.
    streamIdle = 0;
    SPEECH_Update(1);
    SPEECH_Update(1);
    SPEECH_Update(1);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"volume 28", play(5), "volume 28", play(3), "volume 20", play(4)}));
}

TEST_F(Speech, VolumeClassesFollowTheSettingsAndThePlaybackFlag) {
    struct Case {
        int32_t announcer, crowd;
        uint8_t flag;
        // Codes 0 to 3 follow the crowd setting, with code 1 the quietest, while 4 and 35 follow
        // the announcer. The flag lowers the crowd levels alone.
        int32_t code0, code1, code2, code3, code4, code35;
    };
    // 0x10000 is full volume. 0x9000 is nine sixteenths of it, so commentary gets 48 x 9 / 16 =
    // 27; 0x0100 would give less than 1 and ends as 0.
    const Case cases[] = {
        {0x10000, 0x10000, 0, 28, 20, 28, 28, 48, 48}, {0x10000, 0x10000, 1, 18, 13, 18, 18, 48, 48},
        {0x9000, 0x9000, 0, 16, 11, 16, 16, 27, 27},   {0x9000, 0x9000, 1, 10, 7, 10, 10, 27, 27},
        {0x20000, 0, 0, 0, 0, 0, 0, 48, 48},  // the commentary level never passes 48
        {0x0100, 0x0200, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.announcer);
        SETTINGS_block.announcerVolume = c.announcer;
        SETTINGS_block.crowdVolume = c.crowd;
        SETTINGS_block.hardwareEffects = c.flag;
        EXPECT_EQ(SPEECH_Level(0), c.code0);
        EXPECT_EQ(SPEECH_Level(1), c.code1);
        EXPECT_EQ(SPEECH_Level(2), c.code2);
        EXPECT_EQ(SPEECH_Level(3), c.code3);
        EXPECT_EQ(SPEECH_Level(4), c.code4);
        EXPECT_EQ(SPEECH_Level(35), c.code35);
    }
    // A line whose level is 0 leaves the queue without a sound.
    SETTINGS_block.announcerVolume = 0x10000;
    SETTINGS_block.crowdVolume = 0;
    say(2, {3});
    SPEECH_Update(1);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(SPEECH_Queue().used, 0);
}

TEST_F(Speech, AFreeStreamSaysTheFillerAfterNineHundredTicks) {
    SPEECH_Update(899);
    EXPECT_EQ(SPEECH_Queue().used, 0);
    // The 900th free tick queues clip 0 as a code-35 line; it takes another update to start it.
    SPEECH_Update(1);
    EXPECT_EQ(lines(), (std::vector<Line>{{35, {speechfiles::offset(entries()[0])}}}));
    SPEECH_Update(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"volume 48", "play " + std::to_string(INT32_MIN)}));
    EXPECT_EQ(SPEECH_LastStartedPriority(), 35);

    // A busy stream, a started line and a held queue all keep the filler away.
    SPEECH_Update(899);
    streamIdle = 0;
    SPEECH_Update(500);
    streamIdle = 1;
    // The busy update restarted the count, otherwise 899 + 899 would be well past 900.
    SPEECH_Update(899);
    EXPECT_EQ(SPEECH_Queue().used, 0);
    SPEECH_HoldQueue();
    SPEECH_Update(5000);
    EXPECT_EQ(SPEECH_Queue().used, 0);
    SPEECH_ReleaseQueue();
    // The hold did not restart the count: a single tick after the release brings the filler.
    SPEECH_Update(1);
    EXPECT_EQ(SPEECH_Queue().used, 2);
}

TEST_F(Speech, AHeldQueueKeepsTakingLinesButStartsNone) {
    SPEECH_HoldQueue();
    say(10, {2});
    SPEECH_Update(1);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(SPEECH_Queue().used, 2);
    SPEECH_ReleaseQueue();
    SPEECH_Update(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"volume 48", play(2)}));
}

TEST_F(Speech, ClipOneMayLieAtZeroButOtherHolesAreLeftOut) {
    testing::internal::CaptureStderr();
    // In turn: a real clip with entry 0, a hole with the same entry, a good clip, the first number
    // past the table, one far past it and a negative one. Clip 1 and the hole can be told apart by
    // number alone.
    say(10, {1, UNDEFINED, 2, CLIPS, 100000, -5});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("WARNING!!  Playing undefined sample 41!"), std::string::npos) << err;
    // Clip 1 from the start of the first archive; the hole and the clips past the table
    // are gone, the rest of the line stays.
    EXPECT_EQ(lines(), (std::vector<Line>{{10, {0, 512}}}));
    SPEECH_Update(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"volume 48", "play 0", play(2)}));
}

TEST_F(Speech, TheArchiveBitBecomesTheSignOfTheOffset) {
    // The archive bit lands in bit 31 above the position 0x100. For clip 0 the position is 0,
    // which leaves INT32_MIN.
    EXPECT_EQ(speechfiles::offset(speechfiles::entry(1, 0x100)), static_cast<int32_t>(0x80000100u));
    say(10, {0});
    EXPECT_EQ(lines(), (std::vector<Line>{{10, {INT32_MIN}}}));
}

TEST_F(Speech, StopAllFadeAndCloseReachTheStream) {
    say(10, {2});
    SPEECH_Update(1);
    // Leaves a waiting line and a hold for the stop to clear, besides the last started code, which
    // is 10 by now.
    say(20, {3});
    SPEECH_HoldQueue();
    heard.clear();
    SPEECH_StopAll();
    EXPECT_EQ(heard, (std::vector<std::string>{"stop"}));
    EXPECT_EQ(SPEECH_Queue().used, 0);
    EXPECT_EQ(SPEECH_LastStartedPriority(), 0);
    // The stop released the hold.
    say(10, {4});
    SPEECH_Update(1);
    EXPECT_EQ(heard.back(), play(4));

    heard.clear();
    SPEECH_FadeStream(300, 0);
    // A fade over 0 ticks is passed on as one tick.
    SPEECH_FadeStream(0, 64);
    EXPECT_EQ(heard, (std::vector<std::string>{"fade 300 0", "fade 1 64"}));

    heard.clear();
    SPEECH_Close();
    EXPECT_EQ(heard, (std::vector<std::string>{"close"}));
    EXPECT_EQ(SPEECH_OffsetTable(nullptr), nullptr);
    // Without a table nothing queues and the update only services the audio.
    say(10, {2});
    // 1000 ticks would be enough for the filler, so this shows that it stays away too.
    SPEECH_Update(1000);
    EXPECT_EQ(SPEECH_Queue().used, 0);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(Speech, OpenLoadsTheWholeTable) {
    int32_t bytes = 0;
    const uint8_t* table = SPEECH_OffsetTable(&bytes);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(bytes, CLIPS * 3);
    // Entries are three bytes each, so clip 5 begins at byte 15; its offset is 5 x 256.
    EXPECT_EQ(table[3 * 5], 5);
    SPEECH_Close();
    heard.clear();
    SPEECH_Open();
    EXPECT_EQ(heard, (std::vector<std::string>{"open"}));
    EXPECT_NE(SPEECH_OffsetTable(nullptr), nullptr);
}

TEST_F(Speech, WithTheSwitchOffOnlyTheAudioServiceRuns) {
    // Closed while the switch is still on, so that the table and stream opened by SetUp are
    // released before the test begins.
    SPEECH_Close();
    APP_SetSpeechEnabledForTest(0);
    heard.clear();
    services = 0;
    SPEECH_Open();
    say(10, {2, 3});
    SPEECH_Update(1000);
    SPEECH_StopAll();
    SPEECH_FadeStream(10, 0);
    SPEECH_Close();
    EXPECT_TRUE(heard.empty());
    // From the one update; the other calls do not service the audio.
    EXPECT_EQ(services, 1);
    EXPECT_EQ(SPEECH_Queue().used, 0);
    EXPECT_EQ(SPEECH_OffsetTable(nullptr), nullptr);
}

// Uses no fixture, since the countdown needs neither table nor stream.
TEST(SpeechHold, TheTimerCountdownsAsTheMatchClockSeesThem) {
    // Nothing arms the hold: the clock always runs and the loop never waits.
    SPEECH_SetHolding(0);
    EXPECT_EQ(SPEECH_TickHold(1), 0);
    EXPECT_EQ(SPEECH_TickHold(1), 0);
    EXPECT_EQ(SPEECH_IsHolding(), 0);

    SPEECH_SetHoldTimer(3);
    EXPECT_NE(SPEECH_IsHolding(), 0);
    // The result is the count before the step, hence 3, 2, 1 and then 0. A step larger than the
    // count gives 0 at once, as with 5 from 2 below.
    EXPECT_EQ(SPEECH_TickHold(1), 3);
    EXPECT_EQ(SPEECH_TickHold(1), 2);
    EXPECT_EQ(SPEECH_TickHold(1), 1);
    EXPECT_EQ(SPEECH_TickHold(1), 0);
    EXPECT_EQ(SPEECH_IsHolding(), 0);
    // A step past zero ends the hold at 0, not below it.
    SPEECH_SetHoldTimer(2);
    EXPECT_EQ(SPEECH_TickHold(5), 0);
    EXPECT_EQ(SPEECH_IsHolding(), 0);

    SPEECH_SetHolding(1);
    EXPECT_NE(SPEECH_IsHolding(), 0);
    SPEECH_SetHolding(0);
    EXPECT_EQ(SPEECH_IsHolding(), 0);
}

}  // namespace
