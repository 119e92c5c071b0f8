/*
 * Runs the sound service list from the sync task and checks that a timer tick causes one run,
 * however often the task is polled, and that a removed service stays silent.
 */
#include "sound/sound.h"
#include "tests/tolm/pc/timerfixture.h"
#include "tolm/cmn/systask.h"

namespace {

using SoundService = VirtualTimer;

int runs;
void service() { ++runs; }

TEST_F(SoundService, TheSyncTaskRunsTheServiceListOncePerTick) {
    TIMER_init(100);
    EXPECT_EQ(SOUND_installservice(), 0);
    EXPECT_EQ(SOUND_installlowtimer(), 0);  // registered once per process
    runs = 0;
    ASSERT_EQ(SOUND_addservice(service), 0);
    for (int tick = 0; tick < 3; ++tick) {
        runticks(1);
        // Further runs within the same tick add nothing.
        for (int i = 0; i < 4; ++i) SYNCTASK_run(0);
    }
    EXPECT_EQ(runs, 3);
    SOUND_removeservice(service);
    runticks(1);
    SYNCTASK_run(0);
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(reports().empty());
}

}  // namespace
