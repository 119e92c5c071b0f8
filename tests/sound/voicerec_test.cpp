// The voice recorder on the hand-driven sound device: recording in whole segments,
// streamed playback and its stop, recording names, the taunt list and the taunt archive.
#include "sound/voicerec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dsound/fake.h"
#include "sonmor/sonmor.h"
#include "tests/support/signals.h"
#include "tests/support/tempdir.h"
#include "tests/support/wavefiles.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/thread.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The data of a chunk of a RIFF file, found by a walk from offset 12.
Bytes chunkof(const Bytes& file, const char* id) {
    // The first 12 bytes are the RIFF tag, the size and the form type. A chunk has an 8-byte
    // header, and one of odd size a pad byte after its data: a size of 5 moves on by 14. A chunk
    // whose size runs past the file is not returned, and like an absent one it gives an empty
    // result.
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint32_t size = le32(file, at + 4);
        if (std::memcmp(file.data() + at, id, 4) == 0 && at + 8 + size <= file.size())
            return Bytes(file.begin() + long(at + 8), file.begin() + long(at + 8 + size));
        at += 8 + size + (size & 1);
    }
    return {};
}

// Two bytes a sample, low byte first, so the result is twice as long as the count passed in.
Bytes tonebytes(size_t samples) {
    Bytes b;
    for (int16_t v : soundfix::sine(samples, 0.01, 9000)) wavefix::put(b, uint16_t(v), 2);
    return b;
}

int window = 1;  // any owner will do

// Gives each test a fake device, two events and an empty folder. Tests call init themselves, since
// some need another segment count or no recorder at all.
class Recorder : public ::testing::Test {
  protected:
    void SetUp() override {
        MEM_startup();
        DSOUND_usefake(DSOUND_FakeSetup{DSOUND_OK, DSOUND_OK, {0, 0}, DSOUND_OK});
        events[0] = EVENT_create();
        events[1] = EVENT_create();
    }
    void TearDown() override {
        // Runs also after tests that did not call init or have shut down already. The recorder
        // goes before the events it signals are closed.
        VOICE_Shutdown();
        DSOUND_usedevice(nullptr);
        EVENT_close(events[0]);
        EVENT_close(events[1]);
    }
    void init(int32_t segments = 17) {
        ASSERT_EQ(VOICE_Init(&window, 0, entries, events, segments), VOICE_OK);
    }
    std::string folder() const { return dir.path() + "/"; }

    TempDir dir;
    VOICE_NOTIFY entries[VOICE_MAXSEGMENTS] = {};
    // events[0] is signalled when a segment has been filled or played, events[1] when recording or
    // playback stops.
    SYS_Handle events[2] = {};
};

TEST_F(Recorder, InitRefusesBadArgumentsAndCreatesNothing) {
    // 2 to 20 segments are accepted, so 0, 1 and 21 fall outside, and a null owner is refused even
    // with a good count. A refusal must leave no device open.
    struct Case {
        void* owner;
        int32_t segments;
    } cases[] = {{&window, 1}, {&window, 21}, {nullptr, 17}, {&window, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(VOICE_Init(c.owner, 0, entries, events, c.segments), VOICE_EINVALIDARG) << c.segments;
        EXPECT_FALSE(DSOUND_fakeopen()) << c.segments;
    }
    for (int32_t segments : {2, 20}) {
        EXPECT_EQ(VOICE_Init(&window, 0, entries, events, segments), VOICE_OK) << segments;
        EXPECT_TRUE(DSOUND_fakeopen());
        VOICE_Shutdown();
        EXPECT_FALSE(DSOUND_fakeopen());
    }
}

TEST_F(Recorder, RecordingReachesTheFileInWholeSegments) {
    init();
    ASSERT_EQ(VOICE_CreateRecording(folder().c_str(), "take.wav"), 1);
    // The segment is an eighth of a second of the recording format.
    EXPECT_EQ(entries[0].offset, 5511u);
    EXPECT_EQ(entries[15].offset, 16 * 5512u - 1);
    EXPECT_EQ(entries[16].offset, 0xFFFFFFFFu);
    EXPECT_EQ(entries[16].event, events[1]);
    ASSERT_EQ(VOICE_StartRecording(), VOICE_OK);
    EXPECT_TRUE(DSOUND_fakerecording());
    // 20 segments and a half, beyond the 17 the buffer holds, saved on each segment event.
    const Bytes recorded = tonebytes(20 * 2756 + 1000);
    // A quarter of the 5512-byte segment, so a step completes one segment at most and its event is
    // answered before the next can come.
    const size_t step = 1378;
    int saves = 0;
    for (size_t at = 0; at < recorded.size(); at += step) {
        const size_t n = std::min(step, recorded.size() - at);
        DSOUND_fakerecord(recorded.data() + at, uint32_t(n));
        if (EVENT_poll(events[0])) {
            ++saves;
            EXPECT_EQ(VOICE_SaveCaptured(), 0);
            EXPECT_EQ(VOICE_SaveCaptured(), 1);  // nothing whole is left
        }
    }
    // More saves than the 17 segments of the buffer, so the recording has wrapped round to its
    // start.
    EXPECT_GE(saves, 18);
    ASSERT_EQ(VOICE_StopRecording(), VOICE_OK);
    EXPECT_TRUE(EVENT_poll(events[1]));
    EXPECT_FALSE(DSOUND_fakerecording());
    const Bytes file = dir.read("take.wav");
    const Bytes data = chunkof(file, "data");
    // 112240 bytes went in; 20 segments are 110240, and the last 2000 bytes are dropped.
    ASSERT_EQ(data.size(), 20u * 5512u);  // the last partial segment is not kept
    EXPECT_TRUE(std::equal(data.begin(), data.end(), recorded.begin()));
    EXPECT_EQ(chunkof(file, "fact"), (Bytes{0, 0, 0, 0}));
    const Bytes fmt = chunkof(file, "fmt ");
    ASSERT_GE(fmt.size(), 16u);
    EXPECT_EQ(le32(fmt, 4), 22050u);
}

TEST_F(Recorder, RecordingFailsCleanlyWithoutAFile) {
    init();
    // Without a recording, saving returns 1, just as when no whole segment is waiting, and
    // stopping counts as success. Creating reports its failure as 0, and starting then fails
    // because there is no file to record into.
    EXPECT_EQ(VOICE_SaveCaptured(), 1);
    EXPECT_EQ(VOICE_StopRecording(), VOICE_OK);
    EXPECT_EQ(VOICE_CreateRecording((folder() + "missing/").c_str(), "x.wav"), 0);
    EXPECT_EQ(VOICE_StartRecording(), VOICE_EFAIL);
}

// Playback stops once the played bytes reach the RIFF size (a short file) or one segment
// before it (a longer one), and only on the refill that sees it.
TEST_F(Recorder, PlaybackStopsAtTheRiffSizeOrOneSegmentBefore) {
    // 2036 is 2000 sample bytes plus the 36 header bytes that the RIFF size counts. The longer
    // file has 40036, and 7782 is one segment of the buffer: three seconds, 132300 bytes, split in
    // 17 and cut to whole samples.
    struct Case {
        size_t samples;
        uint32_t stopat;  // played bytes
    } cases[] = {{1000, 2036}, {20000, 40036 - 7782}};
    for (const Case& c : cases) {
        init();
        ASSERT_TRUE(dir.write("play.wav", wavefix::pcm(1, 22050, 16, tonebytes(c.samples))));
        uint32_t ms = 0;
        ASSERT_EQ(VOICE_LoadWave(folder().c_str(), "play.wav", &ms), VOICE_OK);
        EXPECT_EQ(ms, (c.samples * 2 + 36) * 1000 / 44100);
        ASSERT_EQ(VOICE_StartPlayback(0), VOICE_OK);
        uint32_t status = 0;
        // Counts frames of two bytes and stops one short of the limit: 1017 frames, 2034 bytes, in
        // the first case. The refill after it must leave playback running; the single frame played
        // later tips it.
        DSOUND_fakeplay(c.stopat / 2 - 1);
        ASSERT_EQ(VOICE_StreamPlayback(0), VOICE_OK);
        ASSERT_EQ(VOICE_GetPlaybackStatus(&status), VOICE_OK);
        EXPECT_TRUE(status & 1) << c.samples;
        EXPECT_FALSE(EVENT_poll(events[1]));
        DSOUND_fakeplay(1);
        ASSERT_EQ(VOICE_StreamPlayback(0), VOICE_OK);
        ASSERT_EQ(VOICE_GetPlaybackStatus(&status), VOICE_OK);
        EXPECT_EQ(status, 0u) << c.samples;
        EXPECT_TRUE(EVENT_poll(events[1])) << c.samples;
        VOICE_Shutdown();
    }
}

TEST_F(Recorder, PlaybackSoundsTheFileAndSignalsEachSegment) {
    init(4);
    const Bytes tone = tonebytes(44100);
    ASSERT_TRUE(dir.write("play.wav", wavefix::pcm(1, 22050, 16, tone)));
    uint32_t ms = 0;
    ASSERT_EQ(VOICE_LoadWave(folder().c_str(), "play.wav", &ms), VOICE_OK);
    ASSERT_EQ(VOICE_StartPlayback(0), VOICE_OK);
    // Four segments of three quarters of a second: the first event on frame 16,537.
    const int16_t* out = DSOUND_fakeplay(16536);
    EXPECT_FALSE(EVENT_poll(events[0]));
    for (size_t i = 0; i < 100; ++i)
        EXPECT_EQ(uint16_t(out[i]), uint16_t(tone[2 * i] | tone[2 * i + 1] << 8)) << i;
    DSOUND_fakeplay(1);
    EXPECT_TRUE(EVENT_poll(events[0]));
    float progress = 0;
    ASSERT_EQ(VOICE_GetPlaybackProgress(&progress), VOICE_OK);
    // 33074 bytes played out of a RIFF size of 88236, which is 88200 sample bytes plus 36.
    EXPECT_NEAR(progress, 33074.0f / 88236.0f, 1e-6);
    // Pause keeps the cursor; resuming plays on from it.
    ASSERT_EQ(VOICE_PausePlayback(1), VOICE_OK);
    EXPECT_EQ(VOICE_PausePlayback(1), VOICE_EUNEXPECTED);
    // These 500 frames pass while playback is paused and must not move the cursor; the next frame
    // heard is still index 16537.
    DSOUND_fakeplay(500);
    ASSERT_EQ(VOICE_PausePlayback(0), VOICE_OK);
    EXPECT_EQ(VOICE_PausePlayback(0), VOICE_EUNEXPECTED);
    out = DSOUND_fakeplay(1);
    EXPECT_EQ(uint16_t(out[0]), uint16_t(tone[2 * 16537] | tone[2 * 16537 + 1] << 8));
    EXPECT_EQ(VOICE_StopPlayback(), VOICE_OK);
}

// The length is counted in the file's own format: a second of 8-bit sound at 11,025 Hz.
TEST_F(Recorder, LengthAndPlaybackUseTheFilesOwnFormat) {
    init();
    Bytes eight(11025);
    // 8-bit wave samples are unsigned with silence at 128, so these lie 0 to 49 above it, and the
    // device gives them back as that height times 256.
    for (size_t i = 0; i < eight.size(); ++i) eight[i] = uint8_t(128 + (i % 50));
    ASSERT_TRUE(dir.write("eight.wav", wavefix::pcm(1, 11025, 8, eight)));
    uint32_t ms = 0;
    ASSERT_EQ(VOICE_LoadWave(folder().c_str(), "eight.wav", &ms), VOICE_OK);
    // One byte a frame makes 11025 bytes a second, and 11061 * 1000 / 11025 is 1003 ms.
    EXPECT_EQ(ms, (11025u + 36u) * 1000u / 11025u);
    ASSERT_EQ(VOICE_StartPlayback(0), VOICE_OK);
    // The device runs at 22,050 Hz: each 8-bit frame is heard twice.
    const int16_t* out = DSOUND_fakeplay(20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(out[i], int16_t((i / 2 % 50) * 256)) << i;
    EXPECT_GT(VOICE_OpenWave(folder().c_str(), "eight.wav"), 900);
    EXPECT_EQ(VOICE_OpenWave(folder().c_str(), "none.wav"), -1);
}

TEST_F(Recorder, BadWaveFilesAreRefused) {
    init();
    // A hundred bytes of 7 hold no RIFF tag. After the failed load, status, start and progress
    // return VOICE_EFAIL, while stop and pause return VOICE_EUNEXPECTED.
    ASSERT_TRUE(dir.write("junk.wav", Bytes(100, 7)));
    uint32_t ms = 0;
    EXPECT_NE(VOICE_LoadWave(folder().c_str(), "junk.wav", &ms), VOICE_OK);
    uint32_t status;
    EXPECT_EQ(VOICE_GetPlaybackStatus(&status), VOICE_EFAIL);
    EXPECT_EQ(VOICE_StartPlayback(0), VOICE_EFAIL);
    EXPECT_EQ(VOICE_StopPlayback(), VOICE_EUNEXPECTED);
    EXPECT_EQ(VOICE_PausePlayback(1), VOICE_EUNEXPECTED);
    float progress;
    EXPECT_EQ(VOICE_GetPlaybackProgress(&progress), VOICE_EFAIL);
}

TEST_F(Recorder, NewSoundNamesCountOnAcrossFolders) {
    char name[64];
    VOICE_MakeNewSoundName(folder().c_str(), name, sizeof name);
    EXPECT_STREQ(name, "NewSound1.wav");
    // The first call has left an empty file under its name, and the count goes on to 2.
    VOICE_MakeNewSoundName(folder().c_str(), name, sizeof name);
    EXPECT_STREQ(name, "NewSound2.wav");
    EXPECT_TRUE(dir.exists("NewSound1.wav"));
    EXPECT_TRUE(dir.read("NewSound1.wav").empty());
    EXPECT_TRUE(dir.read("NewSound2.wav").empty());
    TempDir other;
    // The count stands at 2, so 3 is tried next even in a fresh folder; it is taken here, and 4
    // comes out.
    ASSERT_TRUE(other.write("NewSound3.wav", Bytes{1}));
    VOICE_MakeNewSoundName((other.path() + "/").c_str(), name, sizeof name);
    EXPECT_STREQ(name, "NewSound4.wav");
    VOICE_MakeNewSoundName((folder() + "missing/").c_str(), name, sizeof name);
    EXPECT_STREQ(name, "");
}

TEST_F(Recorder, ListsWavesAndKeepsFourExistingTaunts) {
    for (const char* n : {"a.wav", "b.WAV", "c.wav", "e.wav", "f.wav"})
        ASSERT_TRUE(dir.write(n, Bytes{1, 2}));
    ASSERT_TRUE(dir.write("empty.wav", Bytes{}));
    ASSERT_TRUE(dir.write("notes.txt", Bytes{1}));
    int32_t count = -1;
    char** waves = VOICE_ListWaves(folder().c_str(), &count);
    // The empty file and the upper-case b.WAV count here and notes.txt does not: a, b, c, e, f and
    // empty make six.
    EXPECT_EQ(count, 6);
    std::vector<std::string> listed;
    for (int i = 0; i < count; ++i) listed.push_back(waves[i]);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "b.WAV"), 1);

    // Missing and empty files are passed over without using up a place, so a, b, c and e make the
    // four and f is left out. The carriage return after the first name must not end up in it.
    ASSERT_TRUE(dir.write("taunts.txt",
                          std::string("a.wav\r\nmissing.wav\nempty.wav\nb.WAV\nc.wav\ne.wav\nf.wav\n")));
    char** taunts = VOICE_ReadTauntList(folder().c_str(), "taunts.txt", &count);
    ASSERT_NE(taunts, nullptr);
    ASSERT_EQ(count, 4);
    const char* expected[4] = {"a.wav", "b.WAV", "c.wav", "e.wav"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(taunts[i], expected[i]);
    EXPECT_EQ(VOICE_ReadTauntList(folder().c_str(), "nolist.txt", &count), nullptr);
    EXPECT_EQ(count, 0);

    char one[] = "x.wav", two[] = "y.wav";
    char* names[2] = {one, two};
    VOICE_WriteTauntList(folder().c_str(), "out.txt", names, 2);
    const Bytes text = dir.read("out.txt");
    EXPECT_EQ(std::string(text.begin(), text.end()), "x.wav\ny.wav\n");
    VOICE_WriteTauntList(folder().c_str(), "none.txt", names, 0);
    EXPECT_FALSE(dir.exists("none.txt"));
}

TEST_F(Recorder, ArchiveRecordsRunningOffsets) {
    const uint32_t sizes[4] = {1000, 2000, 3000, 4000};
    const char* names[4] = {"b1.bnk", "b2.bnk", "b3.bnk", "b4.bnk"};
    Bytes all;
    for (int i = 0; i < 4; ++i) {
        Bytes b(sizes[i], uint8_t(i + 1));
        ASSERT_TRUE(dir.write(names[i], b));
        all.insert(all.end(), b.begin(), b.end());
    }
    ASSERT_EQ(VOICE_PackTauntArchive(folder().c_str(), names, 4, dir.file("user.big").c_str()), VOICE_OK);
    EXPECT_EQ(dir.read("user.big"), all);
    const Bytes off = dir.read("user.off");
    ASSERT_EQ(off.size(), VOICE_OFFSETFILEBYTES);
    // Offset and size in turn: the third bank starts at 1000 + 2000 and the fourth at 1000 + 2000
    // + 3000.
    const uint32_t expected[8] = {0, 1000, 1000, 2000, 3000, 3000, 6000, 4000};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(le32(off, 4 * size_t(i)), expected[i]) << i;

    // A missing bank fails the pack without ending anything; no offset file is written.
    std::remove(dir.file("user.off").c_str());
    ASSERT_EQ(std::remove(dir.file("b3.bnk").c_str()), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(VOICE_PackTauntArchive(folder().c_str(), names, 4, dir.file("user.big").c_str()), VOICE_EFAIL);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Couldn't open file"), std::string::npos);
    EXPECT_FALSE(dir.exists("user.off"));
    EXPECT_EQ(VOICE_PackTauntArchive(folder().c_str(), names, 4, (folder() + "no/user.big").c_str()),
              VOICE_EFAIL);
}

class TauntBanks : public Recorder {
  protected:
    // Writes a finished mono wave straight into the folder, so these tests need neither init nor a
    // recording.
    void recording(const char* name, size_t samples) {
        ASSERT_TRUE(dir.write(name, wavefix::pcm(1, 22050, 16, tonebytes(samples))));
    }
};

// Three recordings beside a stale fourth bank: three banks packed, the fourth record zero.
TEST_F(TauntBanks, BuildsOnlyTheBanksOfThisRun) {
    recording("one.wav", 4000);
    recording("two.wav", 6000);
    recording("three.wav", 3000);
    // Stands for a bank left by an earlier run. If it were packed because of its name, its 777
    // bytes would show in user.big and the last record would not be zero.
    ASSERT_TRUE(dir.write("user4.bnk", Bytes(777, 9)));
    char a[] = "one.wav", b[] = "two.wav", c[] = "three.wav";
    char* names[3] = {a, b, c};
    ASSERT_EQ(VOICE_BuildTauntBank(folder().c_str(), folder().c_str(), names, 3), VOICE_OK)
        << SONMOR_lasterror();
    const Bytes off = dir.read("user.off");
    ASSERT_EQ(off.size(), 32u);
    Bytes all;
    uint32_t offset = 0;
    // Each offset must equal the sum of the sizes before it, and the archive must be the banks end
    // to end.
    for (int i = 0; i < 3; ++i) {
        const Bytes bank = dir.read("user" + std::to_string(i + 1) + ".bnk");
        ASSERT_GT(bank.size(), 24u);
        EXPECT_EQ(Bytes(bank.begin(), bank.begin() + 4), (Bytes{'B', 'N', 'K', 'l'}));
        EXPECT_EQ(le32(off, 8 * size_t(i)), offset);
        EXPECT_EQ(le32(off, 8 * size_t(i) + 4), bank.size());
        offset += uint32_t(bank.size());
        all.insert(all.end(), bank.begin(), bank.end());
    }
    EXPECT_EQ(le32(off, 24), 0u);
    EXPECT_EQ(le32(off, 28), 0u);
    EXPECT_EQ(dir.read("user.big"), all);
}

TEST_F(TauntBanks, TwoElementSourceFailsWithItsText) {
    recording("one.wav", 2000);
    // A PC bank of two elements.
    {
        std::vector<int16_t> tone = soundfix::sine(500, 0.02, 9000);
        SINFO* s = allocsinfo();
        s->sounds[0].channels = 1;
        s->sounds[0].count = 500;
        s->sounds[0].rate = 22050;
        s->sounds[0].samplerep = SONMOR_S16L_BLK;
        s->sounds[0].samples[0] = tone.data();
        GFILE* f = gwopen(dir.file("two.bnk").c_str());
        SINSTANCE* instance = nullptr;
        ASSERT_EQ(SONMOR_create(f, &instance, 8), 1);
        ASSERT_EQ(SONMOR_write(instance, s, 0), 1);
        // This second write, as element 1, is what makes the bank unusable as a source.
        ASSERT_EQ(SONMOR_write(instance, s, 1), 1);
        ASSERT_EQ(SONMOR_wclose(instance), 1);
        gclose(f);
        s->sounds[0].samples[0] = nullptr;
        freesinfo(s);
    }
    recording("three.wav", 2000);
    char a[] = "one.wav", b[] = "two.bnk", c[] = "three.wav";
    char* names[3] = {a, b, c};
    testing::internal::CaptureStderr();
    EXPECT_EQ(VOICE_BuildTauntBank(folder().c_str(), folder().c_str(), names, 3), VOICE_EFAIL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "Source file contains multiple elements, cannot convert.\n"),
              std::string::npos);
    // The build stops at the first bad source: the bank made before it stays, the good recording
    // after it is not converted, and no archive is written.
    EXPECT_TRUE(dir.exists("user1.bnk"));
    EXPECT_FALSE(dir.exists("user2.bnk"));
    EXPECT_FALSE(dir.exists("user3.bnk"));
    EXPECT_FALSE(dir.exists("user.big"));
    char d[] = "nothing.wav";
    char* missing[1] = {d};
    EXPECT_EQ(VOICE_BuildTauntBank(folder().c_str(), folder().c_str(), missing, 1), VOICE_EFAIL);
}

TEST(RecorderTexts, ErrorTexts) {
    struct Case {
        uint32_t code;
        const char* text;
    } cases[] = {
        {0, "No error."},
        {0x80004005u, "Generic failure."},
        {0x80004001u, "Action not supported."},
        {0x80070057u, "One or more of the parameters passed to the function are incorrect."},
        {0x8007000Eu, "DirectDraw does not have enough memory to perform the operation."},
        {0x88780096u, "Unrecognized error value."},
        {1, "Unrecognized error value."},
        {0x8000FFFFu, "Unrecognized error value."},
    };
    // Codes with the top bit set do not fit an int32_t, so the table keeps them unsigned and the
    // cast turns 0x80004005 into the negative value passed to the function.
    for (const Case& c : cases) EXPECT_STREQ(VOICE_ErrorText(int32_t(c.code)), c.text) << std::hex << c.code;
}

}  // namespace
