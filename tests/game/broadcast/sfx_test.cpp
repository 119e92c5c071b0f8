/*
 * Exercises the sound layer, from settings levels and bank loading up to a match's stadium clips
 * and crowd, against a fake output device, generated sound files and a clock that the tests move.
 * The Sfx fixture builds an installation in a temporary folder, starts the layer and checks at the
 * end that the heap is back where it was; MatchStream adds the stadium banks. Tests issue
 * commands, pump ticks that play device frames and run the sound service, then read voices and
 * state words back. File reads run on real threads, so waits for them poll under a wall-clock
 * limit.
 */
#include "game/broadcast/sfx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "game/broadcast/camera.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/stadiumbanks.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/derby.h"
#include "game/match/matchstate.h"
#include "game/shell/apprand.h"
#include "game/shell/datadirs.h"
#include "platform/dsound/fake.h"
#include "platform/files/hostfs.h"
#include "platform/winmm/mmtimer.h"
#include "sound/ambience.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "sound/voice.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/settingswriter.h"
#include "tests/support/sfxfiles.h"
#include "tests/support/stadiumbankwriter.h"
#include "tests/support/tempdir.h"
#include "tests/support/virtualtimer.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/startup.h"

namespace {

// The mixer speed test counts calls between millisecond steps of this clock.
uint32_t clockreads;
// Looks at the clock per millisecond: at 1000, the first 1000 calls answer 0 and the next 1000
// answer 1. More looks per millisecond make the mixer seem faster.
uint32_t readsperms = 1000;
uint32_t countingclock() { return clockreads++ / readsperms; }
int nobegin(uint32_t) { return 1; }
void noend(uint32_t) {}

// The capability query is a plain function pointer without arguments, so the bits a test wants
// answered travel through this variable.
int32_t capsbits;
int32_t fixedcaps() { return capsbits; }

// One output pass of the mixer as its thread would run it, after the device took n frames.
void mixpass(uint32_t frames) {
    // The lock spans both steps because whileticking() runs this on a second thread while the
    // test's own thread calls into the library. The device plays first, so that the service pass
    // finds played frames to replace.
    SOUND_lock();
    DSOUND_fakeplay(frames);
    SOUND_service();
    SOUND_unlock();
}

// Runs the layer without a real device or mixer thread, so that a test decides when ticks pass and
// when the mixer runs. The helpers read the library's voice table directly to see what is being
// played.
class Sfx : public ::testing::Test {
  protected:
    void SetUp() override {
        test_heap_up();
        hostfs_cleardrives();
        // The settings file names the folders that APP_InitDataDirs looks up, and the sound files
        // are put into one of them, so both are written before the data folders and the file
        // system are set up.
        ASSERT_TRUE(write_settings_file(dir_.file("ballyard.ini"),
                                        {{"Install Dir", dir_.file("inst")}, {"CD Drive", dir_.file("cd")}}));
        ASSERT_TRUE(sfxfiles::writeall(dir_.file("inst")));
        ASSERT_EQ(APP_InitDataDirs(), 1);
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        SETTINGS_Reset();
        MATCH_state.contest = 0;
        MATCH_state.stadium = 0;
        SOUND_shutdown();
        SOUND_setoutput(nullptr);
        SOUND_forgetprobe();
        SOUND_setmixthread(0);
        DSOUND_usefake(DSOUND_FakeSetup{DSOUND_OK, DSOUND_OK, {0, 0}, DSOUND_OK});
        // Baseline for the leak check in TearDown. It stands after FILESYS_init, so the file
        // system's own blocks are part of it, and before init(), so whatever the sound layer takes
        // from here on has to come back.
        free_at_start_ = MEM_totalfree();
        init(1000);
        // init() ends by setting the timer service back to null, so the virtual timer has to be
        // installed after it.
        virtualtimer::install();
        TIMER_init(100);
    }
    void TearDown() override {
        // The layer gives its memory back first. The heap is compared while the file system still
        // holds what it held at the baseline, and the file system is shut down after that; the
        // other way round the numbers would not match.
        SFX_ResetForTest();
        SFX_SetCapsQueryForTest(nullptr);
        APP_SetSpeechEnabledForTest(0);
        virtualtimer::uninstall();
        EXPECT_EQ(MEM_totalfree(), free_at_start_) << "a block was left allocated";
        FILESYS_shutdown();
        FILE_closeall();
        hostfs_cleardrives();
        SOUND_setmixthread(1);
        DSOUND_usedevice(nullptr);
        SOUND_forgetprobe();
    }
    // SFX_Init with the mixer speed test on a clock of `reads` looks per millisecond.
    static void init(uint32_t reads) {
        // A copy of the system service with the clock and the period calls replaced. It is a
        // local, so the service has to be set back to null before this function returns.
        MMTIMER_Service clock = *MMTIMER_system();
        clock.tickcount = countingclock;
        clock.beginperiod = nobegin;
        clock.endperiod = noend;
        readsperms = reads;
        TIMER_setservice(&clock);
        SFX_Init();
        TIMER_setservice(nullptr);
    }
    // SFX_Init again, off the virtual clock's timer; `fresh` starts from an
    // uninitialised layer and library.
    static void reinit(uint32_t reads, bool fresh) {
        // init() swaps the timer service, so the virtual timer is taken out around it and its tick
        // rate set again afterwards.
        virtualtimer::uninstall();
        if (fresh) {
            SFX_ResetForTest();
            SOUND_forgetprobe();
        }
        init(reads);
        virtualtimer::install();
        TIMER_init(100);
    }
    // One timer tick of the main loop: the device plays a tick's worth when the mixer
    // runs, then the frame's sound service.
    static void tick(bool mixer = true) {
        // The clock moves before the service runs, so SFX_Update sees the new tick. The 441 frames
        // are 10 ms at 44,100 frames a second, one tick at the rate of 100 given to TIMER_init.
        virtualtimer::nexttick();
        if (mixer) mixpass(441);
        SFX_Update();
    }
    // Ticks until done (the file threads read the streams meanwhile).
    static bool until(const std::function<bool()>& done, bool mixer = true) {
        // The limit is wall-clock time because the file threads run in real time while the virtual
        // clock races ahead. The condition is tested before the first tick, so one that already
        // holds costs no tick; running out of time answers false.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            tick(mixer);
            std::this_thread::yield();
        }
        return true;
    }
    static int32_t volumeof(int32_t handle) {
        // Volumes are 16.16 fixed point and the whole part is returned. A handle without a voice
        // gives -1, which no real volume can be mistaken for.
        const int32_t v = SOUND_voiceindex(handle);
        return v < 0 ? -1 : SOUND_lib.voices[v].volume >> 16;
    }
    static int32_t bankof(int32_t handle) {
        const int32_t v = SOUND_voiceindex(handle);
        // The answer is -99 rather than -1 because -1 is what an empty bank slot word holds, and
        // the two could otherwise compare equal.
        return v < 0 ? -99 : SOUND_lib.voices[v].bank;
    }
    static int voicesplaying() { return __builtin_popcountll(SOUND_activevoices()); }

    // Runs `call` while another thread moves the clock, as the timer thread would,
    // with mixer passes when `mixer`; answers the ticks it took.
    static uint32_t whileticking(const std::function<void()>& call, bool mixer) {
        std::atomic<bool> done{false};
        // A call that waits on the tick count would hang if nobody moved the virtual clock, so
        // this thread advances it 10 ms at a time. It captures locals by reference and must be
        // joined before they go out of scope.
        std::thread driver([&] {
            while (!done) {
                virtualtimer::advance(10);
                if (mixer) mixpass(441);
                std::this_thread::yield();
            }
        });
        const uint32_t start = TIMER_ticks();
        call();
        // Read before the driver is told to stop, so ticks that pass during the join are not
        // counted.
        const uint32_t took = TIMER_ticks() - start;
        done = true;
        driver.join();
        return took;
    }

    // Declared first, hence built first and destroyed last: the working directory and the settings
    // file below refer to paths inside it.
    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
    ScopedSettingsFile settings_file_{dir_.file("ballyard.ini")};
    int32_t free_at_start_ = 0;
};

TEST_F(Sfx, LevelsFromTheSettingsVolumes) {
    struct Case {
        int32_t volume;
        uint8_t hardware;
        int32_t music, speech, crowd, effect64, trigger;
    };
    // 36864 is 9/16 of 65,536. That turns 64 into 36, 127 into 71.4 and so 71, and the crowd's
    // maximum of 28 into 15.75 and so 16: levels round to the nearest whole number. The hardware
    // flag lowers the crowd level, here from 16 to 10, and leaves the others alone.
    const Case cases[] = {
        {36864, 0, 24, 27, 16, 36, 71},
        {36864, 1, 24, 27, 10, 36, 71},
        {65535, 0, 43, 48, 28, 64, 127},
        {0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        GameSettings& s = SETTINGS_block;
        s.musicVolume = s.crowdVolume = s.effectsVolume = s.announcerVolume = c.volume;
        s.hardwareEffects = c.hardware;
        EXPECT_EQ(SFX_MusicLevel(), c.music);
        EXPECT_EQ(SFX_SpeechLevel(), c.speech);
        EXPECT_EQ(SFX_CrowdLevel(), c.crowd);
        EXPECT_EQ(SFX_EffectVolume(64), c.effect64);
        EXPECT_EQ(SFX_EffectVolume(127), c.trigger);
    }
}

TEST_F(Sfx, StartUpConfiguresTheLibraryOnce) {
    const SFX_Words w = SFX_State();
    EXPECT_EQ(w.initialised, 1);
    EXPECT_EQ(SFX_HasHardwareEffects(), 0);
    EXPECT_EQ(SOUND_settings()->quality, 100);  // a fast mixer
    EXPECT_EQ(SOUND_settings()->useeax, 0);
    EXPECT_EQ(SOUND_settings()->usehw3d, 0);
    EXPECT_EQ(SOUND_settings()->speakermode, 0);
    EXPECT_EQ(SOUND_lib.initialised, 1);

    // A second start, even with other capabilities, changes nothing.
    ASSERT_EQ(SFX_LoadBank(SFX_BANK_FRONTEND), 8);
    const int32_t main = SFX_State().mainSlot;
    // These capabilities and a clock of 10 looks per millisecond, a far slower mixer than the one
    // that earned quality 100, would show in the settings if the second start took them up.
    capsbits = 0x4000C | 0x2000;
    SFX_SetCapsQueryForTest(fixedcaps);
    reinit(10, false);
    EXPECT_EQ(SFX_HasHardwareEffects(), 0);
    EXPECT_EQ(SOUND_settings()->quality, 100);
    EXPECT_EQ(SFX_State().mainSlot, main);
    EXPECT_NE(SOUND_lib.banks[main].header, nullptr);
    SFX_FreeBanks();
}

TEST_F(Sfx, ASlowMixerGetsTheCheapResampler) {
    // A tenth of the fixture's 1000 looks per millisecond, enough to drop the quality from 100 to
    // 0. The start has to be a fresh one, as a layer already running keeps its settings.
    reinit(100, true);
    EXPECT_EQ(SFX_State().initialised, 1);
    EXPECT_EQ(SOUND_settings()->quality, 0);
}

TEST_F(Sfx, CapabilitiesDecideWhetherTheLayerStarts) {
    struct Case {
        int32_t caps;
        bool reported;  // no usable output: the start fails loudly
        uint8_t initialised;
        int32_t effects;
    };
    // Zero and negative answers leave the layer off silently. A positive answer needs both a
    // usable rate and a channel count; if one is absent, the start is reported and the layer stays
    // off.
    const Case cases[] = {
        {0, false, 0, 0},      {-10, false, 0, 0},     {0x100C, true, 0, 0},  // 32,000 Hz alone
        {0x2000, true, 0, 0},                                                 // a rate but no channel count
        {0x0108, false, 1, 0}, {0x4080C, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        capsbits = c.caps;
        SFX_SetCapsQueryForTest(fixedcaps);
        // Made anew for each case, so a report from an earlier case is not counted again.
        AbortCapture capture;
        reinit(1000, true);
        EXPECT_EQ(AbortCapture::reports().size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_NE(AbortCapture::reports()[0].find("SFX_Init - "), std::string::npos);
        }
        EXPECT_EQ(SFX_State().initialised, c.initialised);
        EXPECT_EQ(SFX_HasHardwareEffects(), c.effects);
        // The settings' default for the hardware-effects byte is the layer's answer.
        SETTINGS_Reset();
        EXPECT_EQ(SETTINGS_block.hardwareEffects, c.effects);
        // Uninitialised, every routine answers at once.
        if (!c.initialised) {
            EXPECT_EQ(SFX_LoadBank(SFX_BANK_MATCH), 0);
            EXPECT_EQ(SFX_OpenStream(), 0);
            // The load answers -1 where the others answer 0; an id of a load that did start is
            // positive.
            EXPECT_EQ(SFX_StartBankLoad("x", nullptr), -1);
            EXPECT_EQ(SFX_FreeBanks(), 0);
        }
    }
}

TEST_F(Sfx, BanksLoadIntoTheirSlotWords) {
    // The answers tell the outcomes apart: 8 for a loaded bank, 6 for the request to load none and
    // 0 for a number outside the range.
    EXPECT_EQ(SFX_LoadBank(SFX_BANK_NONE), 6);
    EXPECT_EQ(SFX_LoadBank(-1), 0);
    EXPECT_EQ(SFX_LoadBank(8), 0);
    ASSERT_EQ(SFX_LoadBank(SFX_BANK_MATCH), 8);
    ASSERT_EQ(SFX_LoadBank(3), 8);
    ASSERT_EQ(SFX_LoadBank(SFX_BANK_ANIMATION), 8);
    SFX_Words w = SFX_State();
    EXPECT_EQ(w.mainSlot, 0);  // slot 0 is a real bank
    EXPECT_GE(w.triggerSlot, 1);
    EXPECT_EQ(w.triggerCount, 17);
    EXPECT_GE(w.animationSlot, 1);
    EXPECT_EQ(SFX_FreeBanks(), 1);
    w = SFX_State();
    // Empty words hold -1 and not 0, because slot 0 is a valid place for a bank.
    EXPECT_EQ(w.mainSlot, -1);
    EXPECT_EQ(w.triggerSlot, -1);
    EXPECT_EQ(w.animationSlot, -1);
    for (int32_t i = 0; i < SOUND_lib.bankcount; ++i) EXPECT_EQ(SOUND_lib.banks[i].header, nullptr) << i;
}

TEST_F(Sfx, ABankThatCannotBeLoadedRegistersNothing) {
    ASSERT_EQ(std::remove(dir_.file("inst/Audio/Sfx/consttrg.gen").c_str()), 0);
    AbortCapture capture;  // the whole-file load reports the missing file
    EXPECT_EQ(SFX_LoadBank(2), 0);
    // A failed load leaves no trace in the slot word or in the library's bank table, so the
    // trigger command below finds nothing to play and answers 0.
    EXPECT_EQ(SFX_State().triggerSlot, -1);
    for (int32_t i = 0; i < SOUND_lib.bankcount; ++i) EXPECT_EQ(SOUND_lib.banks[i].header, nullptr) << i;
    EXPECT_EQ(SFX_Command(SFX_TRIGGER, 0), 0);
    EXPECT_EQ(voicesplaying(), 0);
}

TEST_F(Sfx, ABankWithoutPatchesKeepsOnlyItsHeader) {
    ASSERT_TRUE(dir_.write("inst/Audio/Sfx/dunetrg.gen", sfxfiles::tonebank(0)));
    const int32_t before = MEM_totalfree();
    EXPECT_EQ(SFX_LoadBank(5), 1);  // the free of the file's block
    const int32_t slot = SFX_State().triggerSlot;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(MEM_size(SOUND_lib.banks[slot].header), SOUND_bankheadersize(slot));
    EXPECT_GT(SOUND_lib.banks[slot].headerbytes, 0u);
    // The heap has lost fewer than 256 bytes: the block with the file's contents has been freed,
    // and what stays is the header.
    EXPECT_LT(before - MEM_totalfree(), 256);
    SFX_FreeBanks();
}

TEST_F(Sfx, TheContestPicksItsOwnMatchAndCrowdBanks) {
    struct Case {
        uint8_t mode, contest;
        int32_t stadium;
        bool contestcrowd;
    };
    // In these rows the contest crowd goes with contest 2 at stadium 34 or 35. Stadium 37 or
    // contest 1 gets the plain crowd, and the row with mode 0 and contest 2 shows that the game
    // mode does not decide it.
    const Case cases[] = {
        {0, 0, 3, false}, {5, 2, 34, true}, {5, 2, 37, false}, {0, 2, 35, true}, {5, 1, 34, false}};
    // The two crowd banks differ in size.
    ASSERT_TRUE(dir_.write("inst/Audio/Sfx/HSNDCRWD.GEN", sfxfiles::tonebank(9)));
    const auto plain = static_cast<int32_t>(sfxfiles::tonebank(8).size());
    const auto contest = static_cast<int32_t>(sfxfiles::tonebank(9).size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stadium);
        SETTINGS_block.gameMode = c.mode;
        MATCH_state.contest = c.contest;
        MATCH_state.stadium = c.stadium;
        void* crowd = SFX_LoadCrowdBank();
        ASSERT_NE(crowd, nullptr);
        // Eight tones against nine make files of different sizes, so the size of the block tells
        // which one was loaded. The block belongs to the caller, who has to free it.
        EXPECT_EQ(MEM_size(crowd), c.contestcrowd ? contest : plain);
        MEM_free(crowd);
    }
    // The match bank of the home-run event.
    ASSERT_TRUE(dir_.write("inst/Audio/Sfx/hsndBANK.GEN", sfxfiles::tonebank(3)));
    SETTINGS_block.gameMode = 5;
    MATCH_state.contest = 2;
    ASSERT_EQ(SFX_LoadBank(SFX_BANK_MATCH), 8);
    EXPECT_GE(SFX_PlayEffect(2, 64), 0);
    EXPECT_LT(SFX_PlayEffect(64, 64), 0);  // only three patches in that bank
    SFX_FreeBanks();
}

TEST_F(Sfx, EffectCommandsPlayAtTheirLevels) {
    ASSERT_EQ(SFX_LoadBank(SFX_BANK_MATCH), 8);
    ASSERT_EQ(SFX_LoadBank(2), 8);
    ASSERT_EQ(SFX_LoadBank(SFX_BANK_ANIMATION), 8);
    const SFX_Words w = SFX_State();

    // The effects volume left by SETTINGS_Reset scales 64 to 36, as 36864 does in the table of
    // levels. The raw call below bypasses that scaling, so its 99 comes through unchanged.
    const int32_t effect = SFX_PlayEffect(10, 64);
    EXPECT_EQ(volumeof(effect), 36);
    EXPECT_EQ(bankof(effect), w.mainSlot);
    EXPECT_EQ(volumeof(SFX_PlayEffectRaw(11, 99)), 99);

    // Silent commands and samples outside their bank play nothing.
    struct Silent {
        int32_t command, a, b;
    };
    // Trigger numbers run from 0 to 19 and animation samples from 0 to 49 in the banks loaded
    // here, so 20, 50 and -1 fall just outside.
    const Silent silent[] = {{109, -1, -1},  {113, -1, -1},  {121, -1, -1},  {122, -1, -1},  {137, -1, -1},
                             {1000, -1, -1}, {1004, -1, -1}, {1021, -1, -1}, {1023, 20, -1}, {1023, -1, -1},
                             {1025, 50, 90}, {1025, -1, 90}, {9999, -1, -1}};
    const int before = voicesplaying();
    for (const Silent& s : silent) {
        SFX_Command(s.command, s.a, s.b);
        EXPECT_EQ(voicesplaying(), before) << s.command << " " << s.a;
    }
    // The last trigger and the last animation sample do play.
    SFX_Command(SFX_TRIGGER, 19);
    EXPECT_EQ(voicesplaying(), before + 1);
    SFX_Command(SFX_ANIMATION, 49, 90);
    EXPECT_EQ(voicesplaying(), before + 2);
    // The two new voices are found by their bank. The trigger plays at the scaled maximum, 127
    // becoming 71, while the animation sample keeps the 90 it was given.
    for (int32_t v = 0; v < SOUND_lib.voicecount; ++v) {
        const SOUNDVOICE& voice = SOUND_lib.voices[v];
        if (voice.state == 0) continue;
        if (voice.bank == w.triggerSlot) {
            EXPECT_EQ(voice.volume >> 16, 71);
        } else if (voice.bank == w.animationSlot) {
            EXPECT_EQ(voice.volume >> 16, 90);
        }
    }
    // Commands that play two effects, or an effect and the crowd level.
    SFX_Command(1001);
    EXPECT_EQ(voicesplaying(), before + 4);
    EXPECT_EQ(SFX_LastCommand(), 1001);
    SFX_FreeBanks();
}

TEST_F(Sfx, TheAnnouncerPreviewFollowsItsVolume) {
    ASSERT_EQ(SFX_LoadBank(SFX_BANK_FRONTEND), 8);
    SETTINGS_block.announcerVolume = 0;
    EXPECT_EQ(SFX_IsMusicDone(), -1);
    SFX_Command(SFX_APPLY_ANNOUNCER);  // no menu music: no preview
    EXPECT_EQ(voicesplaying(), 0);
    SFX_Command(SFX_MENU_MUSIC);
    SFX_Command(SFX_APPLY_ANNOUNCER);
    const int32_t first = SFX_State().previewHandle;
    ASSERT_GE(first, 0);
    EXPECT_EQ(volumeof(first), 0);
    // Applying the volume again starts a new preview on a new handle instead of changing the old
    // voice. The level is 9/16 of the speech maximum of 48, which is 27.
    SETTINGS_block.announcerVolume = 36864;
    SFX_Command(SFX_APPLY_ANNOUNCER);
    EXPECT_EQ(volumeof(SFX_State().previewHandle), 27);
    EXPECT_NE(SFX_State().previewHandle, first);
    SFX_FreeBanks();
}

TEST_F(Sfx, OpeningTheStreamNeverRunsOutOfSlots) {
    for (int32_t speech : {0, 1}) {
        SCOPED_TRACE(speech);
        APP_SetSpeechEnabledForTest(speech);
        int32_t first = -100;
        // The clock runs on another thread, so that any wait on the tick count inside the command
        // can end. Seventeen opens without a close in between must keep answering the same slot;
        // -100 stands for no slot seen yet.
        whileticking(
            [&] {
                for (int i = 0; i < 17; ++i) {
                    const int32_t slot = SFX_Command(SFX_OPEN_STREAM);
                    ASSERT_GE(slot, 0) << i;
                    if (first == -100) first = slot;
                    EXPECT_EQ(slot, first);
                }
            },
            true);
        EXPECT_EQ(SFX_IsStreamOpen(), 1);
        int32_t open = 0;
        // Adds 1 for each stream record in use; after all the opens a single one may remain.
        for (int32_t s = 0; s < SOUND_MAXSTREAMS; ++s) open += SOUND_streamrecord(s) != nullptr;
        EXPECT_EQ(open, 1);
    }
}

TEST_F(Sfx, SpeechItemsChooseTheirArchiveByBit31) {
    EXPECT_EQ(SFX_PlaySpeech(-1), -1);
    ASSERT_GE(SFX_OpenStream(), 0);
    EXPECT_EQ(SFX_PlaySpeech(0x1000), 0);  // speech off
    APP_SetSpeechEnabledForTest(1);
    struct Case {
        uint32_t item;
        int32_t frames;
    };
    // The rows form pairs that differ in bit 31 alone: 0x80001000 and 0x1000 both name entry 1,
    // the former in the second archive, the latter in the first. The set bit makes the signed
    // argument negative, yet such items play; it is -1 that is refused above.
    const Case cases[] = {
        {0x80001000u, sfxfiles::SECONDARCHIVE[1]},
        {0x80000000u, sfxfiles::SECONDARCHIVE[0]},
        {0x1000u, sfxfiles::FIRSTARCHIVE[1]},
        {0u, sfxfiles::FIRSTARCHIVE[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const int32_t h = SFX_Command(SFX_PLAY_SPEECH, static_cast<int32_t>(c.item));
        ASSERT_GT(h, 0);
        int32_t status[4];
        // The mixer stands still here, so the file threads and the service alone carry the request
        // on until its first status word reaches 2.
        ASSERT_TRUE(until([&] { return SOUND_getrequeststatus(h, status) == 0 && status[0] >= 2; }, false));
        // The two time words add up to the length of the clip in milliseconds at 22,050 frames a
        // second, so 22,050 frames would make 1000. The length tells which archive entry was
        // opened.
        EXPECT_EQ(status[1] + status[2], c.frames * 1000 / 22050);
        // Ends this item before the next case asks for another on the same stream.
        SOUND_stopstream(SFX_State().streamSlot);
    }
}

TEST_F(Sfx, MenuMusicPlaysOnTheDeviceAndCommandTwoFadesItOut) {
    SFX_Command(SFX_MENU_MUSIC);
    ASSERT_EQ(SFX_IsStreamOpen(), 1);
    EXPECT_EQ(SFX_State().menuMusic, 1);
    EXPECT_EQ(SETTINGS_block.menuMusic, 1);
    int32_t loudest = 0;
    ASSERT_TRUE(until([&] {
        uint32_t bytes = 0;
        // Reads the fake device's buffer as signed 16-bit little-endian samples. Each is widened
        // to int before abs, so that -32768 does not overflow. Any value other than zero proves
        // that the music got through the mixer to the device.
        const uint8_t* d = DSOUND_bufferdata(DSOUND_firstbuffer(), &bytes);
        for (uint32_t i = 0; i + 1 < bytes; i += 2)
            loudest =
                std::max(loudest, std::abs(static_cast<int>(static_cast<int16_t>(d[i] | d[i + 1] << 8))));
        return loudest > 0;
    }));
    EXPECT_GT(loudest, 0);

    // Speech off, as the program runs: the stream stays and is reused.
    SFX_Command(SFX_STOP_STREAMS);
    EXPECT_EQ(SFX_IsStreamOpen(), 1);
    EXPECT_EQ(SFX_State().menuMusic, 0);
    const int32_t slot = SFX_State().streamSlot;
    SFX_Command(SFX_RESET);
    SFX_Command(SFX_MENU_MUSIC);
    // The same slot here and the single stream record counted below show that the music took over
    // the open stream rather than adding another.
    EXPECT_EQ(SFX_State().streamSlot, slot);
    int32_t open = 0;
    for (int32_t s = 0; s < SOUND_MAXSTREAMS; ++s) open += SOUND_streamrecord(s) != nullptr;
    EXPECT_EQ(open, 1);

    // Speech on: command 2 fades the stream out and frees it.
    APP_SetSpeechEnabledForTest(1);
    // With speech on, the command returns after the fade has run, so the clock and the mixer have
    // to move on another thread. The 120 ticks checked below are a lower bound for that wait.
    const uint32_t took = whileticking([] { SFX_Command(SFX_STOP_STREAMS); }, true);
    EXPECT_EQ(SFX_IsStreamOpen(), 0);
    EXPECT_EQ(SOUND_streamrecord(slot), nullptr);
    EXPECT_GE(took, 120u);
}

TEST_F(Sfx, ClosingWithTheMixerStoppedEndsWithinItsBound) {
    APP_SetSpeechEnabledForTest(1);
    SFX_Command(SFX_MENU_MUSIC);
    const int32_t slot = SFX_State().streamSlot;
    // Waits until the stream has both a level and a sound, so that the close has something to
    // fade.
    ASSERT_TRUE(
        until([&] { return SOUND_getstreamlevel(slot) > 0 && SOUND_streamrecord(slot)->sound >= 0; }));
    const uint32_t took = whileticking([] { SFX_CloseStream(); }, false);
    EXPECT_EQ(SFX_IsStreamOpen(), 0);
    EXPECT_GE(took, 300u);  // the level never fell: only the bound ended the wait
}

TEST_F(Sfx, MenuMusicRestartsAfterItsPause) {
    SFX_Command(SFX_MENU_MUSIC);
    ASSERT_TRUE(until([] { return SFX_State().restartTick > 0; }));
    const uint32_t idle = static_cast<uint32_t>(SFX_State().restartTick);
    const uint8_t starts = SETTINGS_block.menuMusic;
    // If the music ended at tick 500, the loop still goes round at 620. That step reaches 621, a
    // pause of more than 120, and the service inside tick() restarts the music just before the
    // loop ends. The menuMusic setting goes up by one at the restart, which makes it visible.
    while (TIMER_ticks() - idle <= 120) {
        EXPECT_EQ(SETTINGS_block.menuMusic, starts);
        tick();
    }
    EXPECT_EQ(SETTINGS_block.menuMusic, starts + 1);
    EXPECT_EQ(SFX_State().restartTick, 0);
    EXPECT_EQ(SFX_IsStreamIdle(), 0);
    // Command 2 ends the looping.
    SFX_Command(SFX_STOP_STREAMS);
    ASSERT_TRUE(until([] { return SFX_IsStreamIdle() == 1; }));
    // 200 ticks are well past the pause of 120, so a restart would have shown in the count.
    for (int i = 0; i < 200; ++i) tick();
    EXPECT_EQ(SETTINGS_block.menuMusic, starts + 1);
}

TEST_F(Sfx, AnAsynchronousBankLoadsRegistersAndIsFreed) {
    const soundfix::Bytes bank = sfxfiles::tonebank(4);
    soundfix::Bytes file(100, 0);
    file.insert(file.end(), bank.begin(), bank.end());
    ASSERT_TRUE(dir_.write("clips.big", file));
    ASSERT_TRUE(dir_.write("whole.bnk", bank));

    // A segment of a file.
    const uint32_t segment[2] = {100, static_cast<uint32_t>(bank.size())};
    ASSERT_GT(SFX_StartBankLoad("clips.big", segment), 0);
    int32_t result = 0;
    // The finish call answers 0 while the load is under way, the slot plus 1 once the bank is
    // registered, and a negative number after a cancelled load. The added 1 keeps slot 0 apart
    // from a load that is still running.
    ASSERT_TRUE(until([&] { return (result = SFX_FinishBankLoad()) != 0; }));
    ASSERT_GE(result, 1);
    const int32_t slot = result - 1;
    EXPECT_EQ(SFX_State().asyncSlot, slot);
    EXPECT_EQ(SFX_State().asyncId, -1);
    SOUNDPLAY p;
    SOUND_initplay(&p);
    // The presentation's handle is set by hand to a voice of this bank, so the reset has a playing
    // sound, its handle and its bank to clear.
    GAMEAUDIO_state.soundHandle = SOUND_playsample(slot, 3, &p);
    EXPECT_GE(GAMEAUDIO_state.soundHandle, 0);
    SFX_ResetStreams();
    EXPECT_EQ(GAMEAUDIO_state.soundHandle, -1);
    EXPECT_EQ(SFX_State().asyncSlot, -1);
    EXPECT_EQ(SOUND_lib.banks[slot].header, nullptr);

    // A whole file; a second bank already in slot 0 shows the answer is the slot plus 1.
    ASSERT_EQ(SFX_LoadBank(SFX_BANK_FRONTEND), 8);
    ASSERT_GT(SFX_StartBankLoad("whole.bnk", nullptr), 0);
    ASSERT_TRUE(until([&] { return (result = SFX_FinishBankLoad()) != 0; }));
    EXPECT_EQ(result, 2);
    SFX_Command(SFX_STOP_STREAMS);
    EXPECT_EQ(SFX_State().asyncSlot, -1);
    SFX_FreeBanks();
}

TEST_F(Sfx, APendingClipCancelsItsLoad) {
    ASSERT_TRUE(dir_.write("whole.bnk", sfxfiles::tonebank(2)));
    const int32_t id = SFX_StartBankLoad("whole.bnk", nullptr);
    ASSERT_GT(id, 0);
    // Nothing pending in the presentation: the load goes on.
    GAMEAUDIO_CancelStream();
    EXPECT_EQ(SFX_State().asyncId, id);
    // GAMEAUDIO_CancelStream gives up the load when a start is pending. The call above found
    // neither flag set and left the id alone; with this flag set, the same call clears both the
    // flag and the id.
    GAMEAUDIO_state.startPending[1] = 1;
    GAMEAUDIO_CancelStream();
    EXPECT_EQ(GAMEAUDIO_state.startPending[1], 0);
    EXPECT_EQ(SFX_State().asyncId, -1);
    EXPECT_LT(SFX_FinishBankLoad(), 0);
    // Let the cancelled read settle before the file system stops.
    for (int i = 0; i < 20; ++i) tick();
}

// ---- The match's game stream and stadium banks ------------------------------------------------

class MatchStream : public Sfx {
  protected:
    // The base goes first because it creates the folders, and the bank files have to exist before
    // the stadium banks are loaded. The chant bank gets 96 entries, 0 to 95, with entry 5 empty;
    // the user bank gets five. No opponent bank is written, which one of the tests relies on.
    void SetUp() override {
        Sfx::SetUp();
        const std::string folder = dir_.file("inst") + "/Audio/Sfx";
        ASSERT_TRUE(stadiumbank::write(folder, "ZZZ2CHT", 96, {5}));
        ASSERT_TRUE(stadiumbank::write(folder, "USER", 5));
        GAMEAUDIO_ClearEvents();
        GAMEAUDIO_InitStreamVoices();
        GAMEAUDIO_LoadStadiumBanks();
        GAMEAUDIO_SetStreamedAudioForTest(1);
    }
    void TearDown() override {
        GAMEAUDIO_ClearEvents();
        GAMEAUDIO_SetStreamedAudioForTest(0);
        // The stadium banks go back before the base compares the heap; left loaded, they would be
        // counted as a leak.
        GAMEAUDIO_FreeStadiumBanks();
        Sfx::TearDown();
    }
    static int32_t eventsOf(GAMEAUDIO_Routine routine) {
        int32_t n = 0;
        // A slot in state 0 is free, so its callback does not count.
        for (const AudioEvent& e : GAMEAUDIO_events.slots) n += e.state != 0 && e.callback == routine;
        return n;
    }
    static bool started() {
        // The condition services the game stream itself on each poll and holds once neither kind
        // of start is waiting. It says nothing about success, so tests check soundHandle
        // afterwards.
        GAMEAUDIO_ServiceStream();
        return !GAMEAUDIO_state.startPending[0] && !GAMEAUDIO_state.startPending[1];
    }
};

TEST_F(MatchStream, ADoubledChantStartsVoiceAThenBOnTheOtherSideBothFading) {
    SETTINGS_block.crowdVolume = 0x10000;
    // 32768 is half of 65,536, so the volume of 64 becomes the saved volume of 32 that both voices
    // fade up to.
    GAMEAUDIO_SetStreamVolume(64, 32768, 0);
    // The fade-out depends on this entry being the one that is played. Here it is, so a fade-out
    // event is scheduled for each voice; the next test plays another entry and gets none.
    GAMEAUDIO_SetStreamEntry(GAMEAUDIO_BankEntry(GAMEAUDIO_BANK_CHANT, 3));
    GAMEAUDIO_SetStreamFade(20, 300, 40);
    ASSERT_GT(GAMEAUDIO_PlayBankClipFadeIn(GAMEAUDIO_BANK_CHANT, 3, 30), 0);
    ASSERT_TRUE(until(started));
    const int32_t a = GAMEAUDIO_state.soundHandle;
    ASSERT_GE(a, 0);
    EXPECT_EQ(volumeof(a), 0) << "voice A starts silent";
    EXPECT_EQ(SOUND_lib.voices[SOUND_voiceindex(a)].ramptarget >> 16, 32) << "fading in to the saved volume";
    EXPECT_EQ(GAMEAUDIO_state.savedVolume, 32);
    EXPECT_EQ(eventsOf(GAMEAUDIO_StartStreamFaded), 1);
    EXPECT_EQ(eventsOf(GAMEAUDIO_FadeOut), 1);
    // Voice B is due 30 event runs after voice A: it is still absent after 29 and there after one
    // more.
    GAMEAUDIO_RunEvents(0, 29);
    EXPECT_EQ(GAMEAUDIO_state.voiceB, -1);
    GAMEAUDIO_RunEvents(0, 1);
    ASSERT_GE(GAMEAUDIO_state.voiceB, 0);
    EXPECT_NE(GAMEAUDIO_state.voiceB, a);
    EXPECT_EQ(GAMEAUDIO_state.recordA.pan + GAMEAUDIO_state.recordB.pan, 127) << "opposite sides";
    EXPECT_EQ(eventsOf(GAMEAUDIO_FadeOut), 2);
    EXPECT_EQ(volumeof(GAMEAUDIO_state.voiceB), 0);
    EXPECT_EQ(SOUND_lib.voices[SOUND_voiceindex(GAMEAUDIO_state.voiceB)].ramptarget >> 16, 32);
}

TEST_F(MatchStream, AClipOfAnotherEntryPlaysAtItsSetVolumeWithoutFadeOut) {
    SETTINGS_block.crowdVolume = 0x10000;
    GAMEAUDIO_SetStreamVolume(100, 32768, 0);
    GAMEAUDIO_SetStreamEntry(GAMEAUDIO_BankEntry(GAMEAUDIO_BANK_CHANT, 3));
    GAMEAUDIO_SetStreamFade(20, 300, 40);
    // Entry 4 is not the entry 3 announced above, so the clip starts at its plain volume, 100
    // halved to 50, and the fade times set above are not used to end it.
    ASSERT_GT(GAMEAUDIO_PlayBankClip(GAMEAUDIO_BANK_CHANT, 4), 0);
    ASSERT_TRUE(until(started));
    ASSERT_GE(GAMEAUDIO_state.soundHandle, 0);
    EXPECT_EQ(volumeof(GAMEAUDIO_state.soundHandle), 50);
    EXPECT_EQ(eventsOf(GAMEAUDIO_FadeOut), 0);
    EXPECT_EQ(GAMEAUDIO_PlayBankClip(GAMEAUDIO_BANK_CHANT, 5), -1) << "an empty clip plays nothing";
    EXPECT_EQ(GAMEAUDIO_PlayBankClip(GAMEAUDIO_BANK_CHANT, 96), -1) << "beyond the directory";
}

TEST_F(MatchStream, ASourceIsRePannedEachTick) {
    SETTINGS_block.crowdVolume = 0x10000;
    GAMEAUDIO_SetStreamVolume(100, 32768, 0);
    ASSERT_GT(GAMEAUDIO_PlayBankClip(GAMEAUDIO_BANK_CHANT, 4), 0);
    ASSERT_TRUE(until(started));
    const int32_t voice = GAMEAUDIO_state.soundHandle;
    ASSERT_GE(voice, 0);
    // The stream keeps the pointer and not the position: changing point[2] further down alters the
    // volume without another GAMEAUDIO_SetStreamSource. The array is static so that the pointer
    // stays valid after the test body has returned.
    static int32_t point[3] = {0, 0, 3200};
    CAMERA_State.live = CameraView{};
    GAMEAUDIO_UpdateStreamPan();
    EXPECT_EQ(volumeof(voice), 50) << "no source: unchanged";
    GAMEAUDIO_SetStreamSource(point);
    GAMEAUDIO_UpdateStreamPan();
    EXPECT_EQ(volumeof(voice), 12) << "100 at 3200 units is 25, crowd-scaled";
    // A quarter of the distance brings back the whole 50. At 3200 units, 100 had fallen to 25, and
    // half of that is 12.5, cut to 12.
    point[2] = 800;
    GAMEAUDIO_UpdateStreamPan();
    EXPECT_EQ(volumeof(voice), 50);
}

TEST_F(MatchStream, F9WithF10StartsTauntZeroOnly) {
    // 67 and 68 are the keyboard scan codes of F9 and F10. The keys are seen by the one event run
    // below and released straight after it, so that later runs do not find them held.
    GRAPH_keydown[67] = 1;
    GRAPH_keydown[68] = 1;
    GAMEAUDIO_RunEvents(0, 1);
    GRAPH_keydown[67] = 0;
    GRAPH_keydown[68] = 0;
    EXPECT_EQ(GAMEAUDIO_state.loadedEntry, GAMEAUDIO_BankEntry(GAMEAUDIO_BANK_USER, 0));
    EXPECT_EQ(GAMEAUDIO_state.startPending[0], 1);
    ASSERT_TRUE(until(started));
    EXPECT_GE(GAMEAUDIO_state.soundHandle, 0);
}

TEST_F(MatchStream, TauntFourAndAnAbsentBankPlayNothing) {
    // The user bank holds clips 0 to 4, so clip 4 does exist; the taunt call turns the number down
    // by a limit of its own.
    GAMEAUDIO_PlayUserTaunt(4);
    EXPECT_EQ(GAMEAUDIO_state.startPending[0], 0);
    GAMEAUDIO_PlayOpponentTaunt(0);  // no "OPPONENT.BIG"
    EXPECT_EQ(GAMEAUDIO_state.startPending[0], 0);
    EXPECT_EQ(GAMEAUDIO_BankClipCount(GAMEAUDIO_BANK_OPPONENT), 0);
    GAMEAUDIO_SetStreamedAudioForTest(0);
    GAMEAUDIO_PlayUserTaunt(0);
    EXPECT_EQ(GAMEAUDIO_state.startPending[0], 0);
}

// The bank entry a directory record belongs to, -1 for none.
int32_t entryOf(int32_t bank, const uint32_t* record) {
    // Compares addresses, so it finds the record itself and not another one with equal contents. A
    // null record matches no entry.
    for (int32_t e = 0; e < GAMEAUDIO_BankClipCount(bank); ++e)
        if (record && GAMEAUDIO_BankEntry(bank, e) == record) return e;
    return -1;
}

TEST_F(MatchStream, AHomeChantIsOneOfTheTeamsEntriesDoubledAndFaded) {
    SETTINGS_block.crowdVolume = 0x10000;
    struct Case {
        int32_t team, home, lo, hi;
    };
    const Case cases[] = {{24, 1, 79, 82}, {9, 1, 93, 94}, {5, 0, 95, 95}};
    for (const Case& c : cases) {
        // The choice within a team's range is random, so several seeds are tried: team 24 at home
        // has entries 79 to 82, while team 5 away has the single entry 95.
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            APP_Srand(seed);
            GAMEAUDIO_PlayTeamChant(c.team, c.home);
            const int32_t entry = entryOf(GAMEAUDIO_BANK_CHANT, GAMEAUDIO_state.loadedEntry);
            EXPECT_GE(entry, c.lo) << c.team;
            EXPECT_LE(entry, c.hi) << c.team;
            // Equal entries are what gives the clip its fade-out, as in the doubled chant above.
            EXPECT_EQ(GAMEAUDIO_state.expectedEntry, GAMEAUDIO_state.loadedEntry);
            EXPECT_EQ(GAMEAUDIO_state.startPending[1], 1);
            EXPECT_EQ(GAMEAUDIO_state.baseVolume, 64);
            EXPECT_GE(GAMEAUDIO_state.fadeIn, 100);
            EXPECT_LE(GAMEAUDIO_state.fadeIn, 300);
            EXPECT_GE(GAMEAUDIO_state.playTime, 800);
            EXPECT_LE(GAMEAUDIO_state.playTime, 1500);
            EXPECT_GE(GAMEAUDIO_state.fadeOut, 200);
            EXPECT_LE(GAMEAUDIO_state.fadeOut, 400);
            EXPECT_GE(GAMEAUDIO_state.fadeDelay, 250);
            EXPECT_LE(GAMEAUDIO_state.fadeDelay, 550);
            // Clears the pending start, so that the flag checked for the next seed was set by that
            // seed's own call.
            GAMEAUDIO_CancelStream();
        }
    }
    GAMEAUDIO_PlayTeamChant(24, 1);
    ASSERT_TRUE(until(started));
    EXPECT_GE(GAMEAUDIO_state.soundHandle, 0);
    EXPECT_EQ(eventsOf(GAMEAUDIO_StartStreamFaded), 1);
}

TEST_F(MatchStream, HecklesAndTheVendorSoundFromTheirStandPoints) {
    const std::string folder = dir_.file("inst") + "/Audio/Sfx";
    ASSERT_TRUE(stadiumbank::write(folder, "ZZZ2HCK", 295));
    ASSERT_TRUE(stadiumbank::write(folder, "ZZZ2VEN", 68));
    // SetUp loaded the stadium banks before these two files existed, so they have to be loaded
    // again.
    GAMEAUDIO_LoadStadiumBanks();
    CAMERA_State.live = CameraView{};
    MATCH_state.teams[0] = 0;

    EXPECT_EQ(GAMEAUDIO_Heckle(3, 1), 0);
    EXPECT_EQ(GAMEAUDIO_state.startPending[0], 0) << "kind 3 has no variant 1";
    APP_Srand(11);
    // A single heckle answers 0, whereas the repeating kinds further down answer the delay until
    // the next one. What was chosen shows in the loaded entry, the pending flag and the source
    // point.
    EXPECT_EQ(GAMEAUDIO_Heckle(3, 0), 0);
    EXPECT_EQ(GAMEAUDIO_state.startPending[0], 1);
    const int32_t heckle = entryOf(GAMEAUDIO_BANK_HECKLE, GAMEAUDIO_state.loadedEntry);
    EXPECT_GE(heckle, 103);
    EXPECT_LE(heckle, 122);
    EXPECT_EQ(GAMEAUDIO_state.source, GAMEAUDIO_HecklerPoint());
    EXPECT_LE(GAMEAUDIO_state.baseVolume, 75);
    GAMEAUDIO_CancelStream();

    // The repeating heckler keeps its delay when the half is over, but says nothing.
    GAMEAUDIO_crowd.halfInningEnded = 1;
    const int32_t again = GAMEAUDIO_Heckle(5, 1);
    EXPECT_GE(again, 4500);
    EXPECT_LE(again, 9000);
    EXPECT_EQ(GAMEAUDIO_state.startPending[0], 0);
    GAMEAUDIO_crowd.halfInningEnded = 0;

    // With the announcer option on and the announcer audible the hecklers keep quiet.
    SETTINGS_block.heckling = 1;
    SETTINGS_block.announcerVolume = 0x10000;
    EXPECT_EQ(GAMEAUDIO_Heckle(0, 0), 0);
    EXPECT_EQ(GAMEAUDIO_state.startPending[0], 0);
    SETTINGS_block.heckling = 0;

    // Kind 7 draws from the vendor's bank, whose 68 entries are 0 to 67. It answers the delay to
    // the next call and sounds from a point other than the heckler's.
    const int32_t next = GAMEAUDIO_Heckle(7, 0);
    EXPECT_GE(next, 1500);
    EXPECT_LE(next, 3000);
    const int32_t ware = entryOf(GAMEAUDIO_BANK_VENDOR, GAMEAUDIO_state.loadedEntry);
    EXPECT_GE(ware, 0);
    EXPECT_LE(ware, 67);
    ASSERT_NE(GAMEAUDIO_state.source, nullptr);
    EXPECT_NE(GAMEAUDIO_state.source, GAMEAUDIO_HecklerPoint());
    EXPECT_GE(GAMEAUDIO_state.recordA.pan, 48) << "the vendor's pan outlasts the volume set-up";
    EXPECT_LE(GAMEAUDIO_state.recordA.pan, 70);
    ASSERT_TRUE(until(started));
    EXPECT_GE(GAMEAUDIO_state.soundHandle, 0);
}

TEST_F(MatchStream, MusicOfAnUnknownKindAndTheArgumentClip) {
    const std::string folder = dir_.file("inst") + "/Audio/Sfx";
    ASSERT_TRUE(stadiumbank::write(folder, "ZZZ2MUS", 69));
    ASSERT_TRUE(stadiumbank::write(folder, "ZZZ2ARG", 3));
    GAMEAUDIO_LoadStadiumBanks();
    SETTINGS_block.effectsVolume = 0x8000;
    // A kind without a range of its own falls back to the last ten of the 69 entries, 59 to 68.
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        APP_Srand(seed);
        GAMEAUDIO_PlayMusic(1);
        const int32_t entry = entryOf(GAMEAUDIO_BANK_MUSIC, GAMEAUDIO_state.loadedEntry);
        EXPECT_GE(entry, 59);
        EXPECT_LE(entry, 68);
        EXPECT_EQ(GAMEAUDIO_state.recordA.volume, 23) << "45 at half the effects volume, rounded";
        GAMEAUDIO_CancelStream();
    }

    GAMEAUDIO_StartArgueClip(nullptr);
    EXPECT_EQ(GAMEAUDIO_state.startPending[0], 0) << "no arguer, no clip";
    int32_t arguer[3] = {100, 0, 200};
    GAMEAUDIO_StartArgueClip(arguer);
    EXPECT_GE(entryOf(GAMEAUDIO_BANK_ARGUE, GAMEAUDIO_state.loadedEntry), 0);
    ASSERT_NE(GAMEAUDIO_state.source, nullptr);
    // The argument's position was copied when the clip started, so moving the arguer does not move
    // the sound. That differs from the source in the panning test, which is followed through its
    // pointer.
    arguer[0] = 5000;
    EXPECT_EQ(GAMEAUDIO_state.source[0], 100) << "where the argument began";
    ASSERT_TRUE(until(started));
    const int32_t voice = GAMEAUDIO_state.soundHandle;
    ASSERT_GE(voice, 0);
    GAMEAUDIO_StopArgueClip();
    EXPECT_NE(SOUND_isdone(voice), 0);
}

TEST_F(MatchStream, APitchReleaseFollowsTheBallWithItsThudOrItsHiss) {
    SETTINGS_block.effectsVolume = 0x10000;
    CAMERA_State.live = CameraView{};
    ASSERT_GE(SFX_LoadBank(SFX_BANK_MATCH), 0);
    BallState& ball = MATCH_state.ball;
    // MATCH_state outlives the test, so the ball is saved here and put back at the end.
    const BallState saved = ball;
    ball.kind = 0;
    for (int i = 0; i < 3; ++i) ball.pos[i] = ball.vel[i] = 0;
    ball.pos[2] = 100;
    GAMEAUDIO_crowd.loopVoice[0] = -1;
    // The count of event runs serves as the crowd's clock: the pitch stores this 40 as the time of
    // the last activity.
    GAMEAUDIO_events.runs = 40;
    GAMEAUDIO_OnPitchReleased();
    EXPECT_EQ(GAMEAUDIO_crowd.lastActivity, 40) << "a pitch is activity";
    const int32_t slow = GAMEAUDIO_crowd.loopVoice[0];
    EXPECT_GE(slow, 0);
    EXPECT_EQ(GAMEAUDIO_crowd.pitchVoice, slow);
    EXPECT_EQ(GAMEAUDIO_crowd.loopVolume[0], 127);
    EXPECT_EQ(volumeof(slow), 127);

    // The ball at rest got a voice at volume 127. A fast one gets a different voice at volume 8,
    // and the assertion on the speed makes sure that the chosen velocity is enough for that.
    ball.vel[2] = 40 << 16;
    ASSERT_GE(BALL_GetSpeedMph(), 71);
    GAMEAUDIO_OnPitchReleased();
    EXPECT_NE(GAMEAUDIO_crowd.loopVoice[0], slow);
    EXPECT_EQ(GAMEAUDIO_crowd.loopVolume[0], 8) << "the hiss follows the ball";
    EXPECT_EQ(volumeof(GAMEAUDIO_crowd.loopVoice[0]), 8);

    MATCH_state.contest = 1;
    // Emptied by hand, so that the -1 expected below means that the call left the loop voice
    // alone.
    GAMEAUDIO_crowd.loopVoice[0] = -1;
    GAMEAUDIO_OnPitchReleased();
    EXPECT_EQ(GAMEAUDIO_crowd.loopVoice[0], -1) << "the contest's pitch is not followed";
    MATCH_state.contest = 0;
    GAMEAUDIO_events.runs = 0;
    ball = saved;
    SFX_Command(SFX_FREE_BANKS);
}

TEST_F(MatchStream, RallyCallsAndTheBallparkAnnouncerPickTheirEntries) {
    ASSERT_TRUE(stadiumbank::write(dir_.file("inst") + "/Audio/Sfx", "ZZZ2RAL", 14));
    // The install has no announcer folder: it is found on the CD.
    const stadiumbank::Files bal = stadiumbank::make(7);
    ASSERT_TRUE(dir_.write("cd/Audio/Pa/ZZZ2BAL.BIG", bal.big));
    ASSERT_TRUE(dir_.write("cd/Audio/Pa/ZZZ2BAL.OFF", bal.off));
    GAMEAUDIO_LoadStadiumBanks();
    MATCH_state.inning = 7;
    MATCH_state.inningsToPlay = 9;
    GAMEAUDIO_crowd.halfInningEnded = 0;
    // Counts how often each of the 14 entries is drawn over 40 seeds. The check afterwards works
    // both ways: no entry outside the five allowed ones may come up, and each of the five has to
    // come up at least once.
    std::vector<int32_t> seen(14, 0);
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        APP_Srand(seed);
        GAMEAUDIO_PlayRallyCall();
        const int32_t e = entryOf(GAMEAUDIO_BANK_RAL, GAMEAUDIO_state.loadedEntry);
        ASSERT_GE(e, 0);
        ++seen[static_cast<size_t>(e)];
        EXPECT_EQ(GAMEAUDIO_state.baseVolume, 110);
        GAMEAUDIO_CancelStream();
    }
    // Inning 7 of 9 calls entry 3; the others are the pairs 6..7 and 10..11.
    for (int32_t e = 0; e < 14; ++e) {
        const bool allowed = e == 3 || e == 6 || e == 7 || e == 10 || e == 11;
        EXPECT_EQ(seen[static_cast<size_t>(e)] > 0, allowed) << e;
    }
    GAMEAUDIO_state.loadedEntry = nullptr;
    GAMEAUDIO_crowd.halfInningEnded = 1;
    GAMEAUDIO_PlayRallyCall();
    EXPECT_EQ(GAMEAUDIO_state.startPending[0], 0) << "the half is over";
    GAMEAUDIO_crowd.halfInningEnded = 0;

    // The seven entries are split between the two calls: home runs draw from 3 to 6 and the other
    // call from 0 to 2.
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        APP_Srand(seed);
        GAMEAUDIO_PlayBALHomeRunClip();
        const int32_t e = entryOf(GAMEAUDIO_BANK_BAL, GAMEAUDIO_state.loadedEntry);
        EXPECT_GE(e, 3);
        EXPECT_LE(e, 6);
        GAMEAUDIO_CancelStream();
        GAMEAUDIO_PlayBALClip();
        EXPECT_LE(entryOf(GAMEAUDIO_BANK_BAL, GAMEAUDIO_state.loadedEntry), 2);
        EXPECT_GE(entryOf(GAMEAUDIO_BANK_BAL, GAMEAUDIO_state.loadedEntry), 0);
        GAMEAUDIO_CancelStream();
    }
    // Contest 1 together with the target option silences all three calls below. The contest, the
    // option and the inning are global, so they are set back to 0 at the end of the test.
    MATCH_state.contest = 1;
    DERBY_Write(DERBY_OPTIONS, 1, DERBY_OPTION_TARGETS);
    GAMEAUDIO_state.loadedEntry = nullptr;
    GAMEAUDIO_PlayBALHomeRunClip();
    GAMEAUDIO_PlayBALClip();
    GAMEAUDIO_BetweenPitchRAL();
    EXPECT_EQ(GAMEAUDIO_state.startPending[0], 0) << "none in the target contest";
    DERBY_Write(DERBY_OPTIONS, 1, 0);
    MATCH_state.contest = 0;
    MATCH_state.inning = 0;
}

TEST_F(MatchStream, EachNewClipReplacesTheLastOneLoaded) {
    // A bank slot is in use when its header is set. The count is taken before the first clip, so
    // banks held for other reasons cancel out in the comparisons.
    const auto heldBanks = [] {
        int32_t n = 0;
        for (int32_t b = 0; b < SOUND_lib.bankcount; ++b) n += SOUND_lib.banks[b].header != nullptr;
        return n;
    };
    const int32_t before = heldBanks();
    for (int i = 0; i < 4; ++i) {
        ASSERT_GT(GAMEAUDIO_PlayBankClip(GAMEAUDIO_BANK_CHANT, i), 0);
        if (i == 1) continue;  // replaced while still loading
        ASSERT_TRUE(until(started));
    }
    EXPECT_EQ(heldBanks(), before + 1) << "only the last clip holds a bank";
    SFX_ResetStreams();
    EXPECT_EQ(heldBanks(), before);
}

// A clip given up as soon as it starts loading, its read often already running on the device
// thread, and the next clip taking its place: the block of the one given up goes back to the
// heap only once its read has stopped writing into it.
TEST_F(MatchStream, ClipsGivenUpWhileTheirReadsRunLeaveTheHeapWhole) {
    // Many rounds, with no wait between start and cancel, give the file thread many chances to be
    // caught in the middle of a read. The index i & 3 cycles through clips 0 to 3.
    for (int i = 0; i < 200; ++i) {
        ASSERT_GT(GAMEAUDIO_PlayBankClip(GAMEAUDIO_BANK_CHANT, i & 3), 0);
        GAMEAUDIO_CancelStream();
    }
    SFX_ResetStreams();
    // Non-zero is the good answer. A read that went on writing into a block already handed back
    // could have damaged the heap's own records.
    EXPECT_NE(MEM_checkall(), 0);
}

// Everything the match's audio asked of the sound library in one seeded run: each tick the
// voices it plays (bank, volume, pan, fade target, pitch), the clip on the game stream and
// the timed events waiting.
struct AudioTrace {
    std::vector<int64_t> data;
    int32_t voices = 0, clips = 0;  // voice records, ticks with a stadium clip playing
    // Memberwise, so the two counters have to agree as well as the recorded values.
    bool operator==(const AudioTrace&) const = default;
};

AudioTrace matchAudioTrace() {
    AudioTrace trace;
    // The seed and the match state are given fixed values here, so that a second call starts from
    // the same point as the first.
    RAND_seed(12345);
    MATCH_state.flowState = 1;
    MATCH_state.battingSide = 0;
    MATCH_state.inning = 3;
    MATCH_state.inningsToPlay = 9;
    MATCH_state.teams[0] = 24;
    MATCH_state.teams[1] = 5;
    CAMERA_State.live = CameraView{};
    GAMEAUDIO_StartMatch();
    // The loads of the start wait in real time, running the event task: the trace counts
    // its runs from here.
    GAMEAUDIO_events.runs = 0;
    GAMEAUDIO_crowd.lastActivity = 0;
    GAMEAUDIO_StartCrowdAmbience();
    // Each routine is called directly at its tick, before that tick's events run, to bring another
    // part of the crowd's sound into the trace.
    const std::pair<int32_t, GAMEAUDIO_Routine> reactions[] = {
        {40, GAMEAUDIO_ReactBig},
        {300, GAMEAUDIO_ReactMedium},
        {420, GAMEAUDIO_StartBurst},
        {700, GAMEAUDIO_RunScoredClaps},
        {900, GAMEAUDIO_CrowdSwellLong},
        {1000, GAMEAUDIO_IdleCrowdPhrase},
        {1100, GAMEAUDIO_FadeInPair5Loud},
        {1200, GAMEAUDIO_ChantOrRally},
        {1300, GAMEAUDIO_CrowdSample11Series},
    };
    // An event is recorded by its callback's position in this list. A callback that is not listed
    // gets 6, the length of the list.
    const std::vector<GAMEAUDIO_Routine> named = {GAMEAUDIO_CrowdTick,   GAMEAUDIO_BurstStep,
                                                  GAMEAUDIO_CrowdNote,   GAMEAUDIO_Heckle,
                                                  GAMEAUDIO_PlayRALClip, GAMEAUDIO_FadeOut};
    for (int32_t t = 0; t < 1600; ++t) {
        for (const auto& [at, routine] : reactions)
            if (at == t) routine(0, 0);
        if (t == 150) GAMEAUDIO_crowd.target = 480;
        if (t == 1250) GAMEAUDIO_Heckle(0, 1);
        GAMEAUDIO_RunEvents(0, 1);
        GAMEAUDIO_UpdateLoopVoices();
        // A clip's load takes what it takes: the trace waits for it at the tick it was asked.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The stream is serviced without advancing the tick, so a slow disk does not shift the
        // trace. A load that takes more than 20 seconds is left waiting, so the loop cannot hang.
        while (GAMEAUDIO_state.startPending[0] || GAMEAUDIO_state.startPending[1]) {
            GAMEAUDIO_ServiceStream();
            if (std::chrono::steady_clock::now() > limit) break;
            std::this_thread::yield();
        }
        // The device moves on every fourth tick, counted in ticks and not in time, so that voices
        // play on by the same amount in both runs.
        if (t % 4 == 0) mixpass(441);
        const SOUNDAMBIENCESTATE* ambience = SOUND_ambience();
        for (int32_t v = 0; v < SOUND_lib.voicecount; ++v) {
            const SOUNDVOICE& voice = SOUND_lib.voices[v];
            if (voice.state == 0 || voice.handle < 0) continue;
            // Voices that belong to the ambience layers are left out, so the trace holds the other
            // sounds of the match.
            bool layer = false;
            for (int32_t h : ambience->handles) layer = layer || h == voice.handle;
            if (layer) continue;
            trace.data.insert(trace.data.end(), {t, v, voice.bank, voice.volume, voice.ramptarget,
                                                 voice.requestpan, voice.pitch});
            ++trace.voices;
        }
        // Adds 1 for each tick on which the clip of the game stream is still sounding.
        trace.clips += GAMEAUDIO_state.soundHandle >= 0 && SOUND_isdone(GAMEAUDIO_state.soundHandle) == 0;
        // Stored as an index, because the record's address may differ once the bank has been
        // loaded again for the second run.
        trace.data.push_back(entryOf(GAMEAUDIO_BANK_CHANT, GAMEAUDIO_state.loadedEntry));
        trace.data.push_back(GAMEAUDIO_state.recordA.volume);
        trace.data.push_back(GAMEAUDIO_state.recordA.pan);
        for (const AudioEvent& e : GAMEAUDIO_events.slots) {
            if (e.state == 0) continue;
            const auto known = std::find(named.begin(), named.end(), e.callback);
            trace.data.insert(trace.data.end(), {known - named.begin(), e.delay, e.argument2, e.tag});
        }
    }
    // The match's shutdown, in its order.
    GAMEAUDIO_FadeAmbienceOnce(10);
    SFX_Command(SFX_STOP_STREAMS);
    SFX_Command(SFX_FREE_BANKS);
    GAMEAUDIO_StopMatch();
    return trace;
}

TEST_F(MatchStream, TwoSeededRunsPlayTheSameTrace) {
    const std::string folder = dir_.file("inst") + "/Audio/Sfx";
    ASSERT_TRUE(stadiumbank::write(folder, "ZZZ2HCK", 295));
    ASSERT_TRUE(stadiumbank::write(folder, "ZZZ2RAL", 14));
    ASSERT_TRUE(dir_.write("inst/Audio/Sfx/zcrowd.orc", sfxfiles::crowdlayers()));
    // SetUp loaded the banks without the heckle and rally files. Dropping them here lets the match
    // start begin with none loaded.
    GAMEAUDIO_FreeStadiumBanks();
    SETTINGS_block.crowdVolume = SETTINGS_block.effectsVolume = 0x10000;
    const AudioTrace first = matchAudioTrace();
    const AudioTrace second = matchAudioTrace();
    // The lengths are compared first: a difference there is printed as two numbers, while the
    // comparison of whole traces can answer just true or false.
    ASSERT_EQ(first.data.size(), second.data.size());
    EXPECT_TRUE(first == second);
    // The run did sound: the sample tones are short, so each record is about one play.
    EXPECT_GE(first.voices, 20);
    EXPECT_GE(first.clips, 1);
}

// A match left while a player's introduction waited: the next match's audio start forgets it.
TEST_F(MatchStream, TheMatchStartForgetsTheLastMatchsPendingIntroduction) {
    ASSERT_TRUE(dir_.write("inst/Audio/Sfx/zcrowd.orc", soundfix::Bytes(64, 0)));
    GAMEAUDIO_FreeStadiumBanks();
    // Fills the record with values unlike the cleared ones, so each check below shows a field that
    // the match start has reset.
    GAMEAUDIO_intro = GAMEAUDIO_Intro{77, 1, 5, 3, 2};
    GAMEAUDIO_StartMatch();
    EXPECT_EQ(GAMEAUDIO_intro.pendingPlayer, -1);
    EXPECT_EQ(GAMEAUDIO_GetPendingIntro(), 0);
    EXPECT_EQ(GAMEAUDIO_intro.handle, -1);
    EXPECT_EQ(GAMEAUDIO_intro.rememberedRequest, 0);
    EXPECT_EQ(GAMEAUDIO_intro.stallCount, 0);
    GAMEAUDIO_StopMatch();
}

TEST_F(MatchStream, MatchStartAmbienceAndTicksThenStopLeaveNothingAllocated) {
    ASSERT_TRUE(dir_.write("inst/Audio/Sfx/zcrowd.orc", soundfix::Bytes(64, 0)));
    GAMEAUDIO_FreeStadiumBanks();
    GAMEAUDIO_StartMatch();
    GAMEAUDIO_StartCrowdAmbience();
    // The test makes no check on memory itself: the heap comparison in TearDown fails if a block
    // from the start, the ambience or these 600 runs stays allocated. On every fiftieth run the
    // device and the sound service move on as well.
    for (int i = 0; i < 600; ++i) {
        GAMEAUDIO_RunEvents(0, 1);
        GAMEAUDIO_UpdateLoopVoices();
        if (i % 50 == 0) tick();
    }
    GAMEAUDIO_FadeAmbienceOnce(10);
    GAMEAUDIO_StopMatch();
}

}  // namespace
