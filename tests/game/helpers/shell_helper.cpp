// The shell's start and end as the program runs them, for tests that need a process of
// their own. argv[1]:
//   KILL   end the running instance (or open the web page when none runs), then return
//   claim  take the single instance, say "running", then wait in the timer forever
//   quit   as claim, with the data folders and a window whose close is then injected
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "game/shell/datadirs.h"
#include "game/shell/instance.h"
#include "game/shell/winhooks.h"
#include "platform/input/inject.h"
#include "tolm/pc/file.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/startup.h"

namespace {

[[noreturn]] void wait_forever() {
    for (;;) TIMER_wait(1);
}

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (std::strcmp(argv[1], "KILL") == 0) {
        APP_EndRunningInstance();
        return 0;
    }
    if (APP_ClaimInstance() != 1) return 0;
    TIMER_init(100);
    if (std::strcmp(argv[1], "quit") == 0) {
        if (!APP_InitDataDirs()) return 3;
        setdirectory(APP_DataDir());  // as the program does, so NOTFOUND.TXT lands there
        WindowHandle window = GRAPH_init(640, 480, 0);
        if (!window) return 4;
        APP_InstallWindowHooks();
        say("running");
        input_window_event(window, SDL_WINDOWEVENT_CLOSE);
        wait_forever();
    }
    say("running");
    wait_forever();
}
