// A commentary line end to end: the engine turns clip numbers into archive positions, the
// sound commands stream them from the speech archives, the mixer thread fills the device
// buffer and SDL's audio thread (the dummy driver under ctest) takes it.
#include "game/broadcast/speech.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "game/broadcast/sfx.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/shell/datadirs.h"
#include "platform/dsound/dsound.h"
#include "platform/files/hostfs.h"
#include "platform/winmm/mmtimer.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "tests/support/settingswriter.h"
#include "tests/support/sfxfiles.h"
#include "tests/support/soundpeak.h"
#include "tests/support/speechfiles.h"
#include "tests/support/tempdir.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"
#include "tolm/pc/inittmr.h"

namespace {

// The mixer speed test at start-up reads this clock; a fast one keeps it short.
uint32_t reads;
uint32_t fastclock() { return reads++ / 1000; }
int nobegin(uint32_t) { return 1; }
void noend(uint32_t) {}

TEST(SpeechSdl, ALineFromTheSpeechArchivesIsHeard) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    test_heap_up();
    hostfs_cleardrives();
    TempDir dir;
    ScopedCwd cwd(dir.path());
    ScopedSettingsFile settings(dir.file("ballyard.ini"));
    ASSERT_TRUE(write_settings_file(dir.file("ballyard.ini"),
                                    {{"Install Dir", dir.file("inst")}, {"CD Drive", dir.file("inst")}}));
    ASSERT_TRUE(sfxfiles::writeall(dir.file("inst")));
    // Clip 2: the second item of the first archive; clip 3: the second of the other one.
    ASSERT_TRUE(speechfiles::writeoffsettable(
        dir.file("inst"), speechfiles::offsettable({speechfiles::entry(1, 0), 0, speechfiles::entry(0, 4096),
                                                    speechfiles::entry(1, 4096)})));
    ASSERT_EQ(APP_InitDataDirs(), 1);
    ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
    SETTINGS_Reset();
    SETTINGS_block.announcerVolume = 0x10000;

    SOUND_shutdown();
    SOUND_setoutput(nullptr);
    SOUND_forgetprobe();
    DSOUND_usedevice(nullptr);
    soundpeak::start(500);
    MMTIMER_Service clock = *MMTIMER_system();
    clock.tickcount = fastclock;
    clock.beginperiod = nobegin;
    clock.endperiod = noend;
    TIMER_setservice(&clock);
    SFX_Init();
    TIMER_setservice(nullptr);
    ASSERT_EQ(SFX_State().initialised, 1) << "no SDL audio driver";
    TIMER_init(100);

    APP_SetSpeechEnabledForTest(1);
    SPEECH_Open();
    ASSERT_EQ(SFX_IsStreamOpen(), 1);
    EXPECT_EQ(soundpeak::loudest(), 0);  // nothing said yet
    SPEECH_SetPriority(20);
    SPEECH_QueueClip(2);
    SPEECH_QueueClip(3);
    SPEECH_EndUtterance();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool got = false;
    while (!got && std::chrono::steady_clock::now() < limit) {
        SPEECH_Update(1);
        got = soundpeak::wait(10);
    }
    EXPECT_TRUE(got) << "loudest " << soundpeak::loudest();
    EXPECT_EQ(SPEECH_LastStartedPriority(), 20);
    EXPECT_EQ(SPEECH_Queue().used, 0);

    SPEECH_Close();
    EXPECT_EQ(SFX_IsStreamOpen(), 0);
    APP_SetSpeechEnabledForTest(0);
    SFX_ResetForTest();
    TIMER_shutdown();
    soundpeak::stop();
    FILESYS_shutdown();
    FILE_closeall();
    hostfs_cleardrives();
    SOUND_forgetprobe();
}

}  // namespace
