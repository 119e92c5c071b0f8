// The ballyard program: the start-up steps in their order, then the direct-play match or
// the main loop. A failed start-up check ends with status 1 after its message; another
// running instance and a cancelled depth warning end with 0.
#include <cstdlib>

#include "game/broadcast/sfx.h"
#include "game/frontend/options.h"
#include "game/league/reward.h"
#include "game/league/savefiles.h"
#include "game/league/settings.h"
#include "game/frontend/splash.h"
#include "game/match/matchstate.h"
#include "game/netplay/online.h"
#include "game/shell/appexit.h"
#include "game/shell/appmain.h"
#include "game/shell/checks.h"
#include "game/shell/cmdline.h"
#include "game/shell/datadirs.h"
#include "game/shell/instance.h"
#include "game/shell/joycfg.h"
#include "game/shell/keyvalue.h"
#include "game/shell/lang.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/joystick.h"
#include "tolm/pc/thread.h"

namespace {

constexpr int kStopped = 1;
// Slightly below 16 MiB (16,777,216), so a machine that reports a little less than that still
// passes.
constexpr uint64_t kLeastMemory = 16000000;
constexpr uint32_t kLeastPageFile = 0x2000000;
// 20,971,520, above the least memory: a machine with 18,000,000 passes the check but runs with
// APP_LargeMemory 0.
constexpr uint64_t kLargeMemory = 0x1400000;
constexpr uint8_t kNoSide = 2;

// Runs when no online match is configured, so that role 0 later sends main past the online branch.
void reset_lobby_settings() {
    ONLINE_SetPlayerName("");
    ONLINE_SetHostAddress("");
    ONLINE_SetMatchTag("");
    ONLINE_SetResultServer("127.0.0.1");
    ONLINE_SetResultPort("0");
    ONLINE_SetRole(0);
}

// The Voodoo modules' Glide libraries read these.
void set_glide_environment() {
    // The last argument of 1 replaces a value the user's environment already holds.
    setenv("SST_VIDEO_24BPP", "", 1);
    setenv("FX_GLIDE_SHAMELESS_PLUG", "", 1);
    setenv("FX_GLIDE_NO_SPLASH", "1", 1);
    for (const char* gamma : {"SST_RGAMMA", "SST_GGAMMA", "SST_BGAMMA", "SST_GAMMA"}) setenv(gamma, "0.9", 1);
    setenv("SST_DUALHEAD", "1", 1);
    setenv("SSTV2_DUALHEAD", "1", 1);
}

void start_runtime() {
    MATCH_BindState();
    MATCH_state.cpuPlayForced = 0;
    APP_FirstExhibition = 1;
    REWARD_ClearTeamRewards();
    APP_SetWorkDir();
    // The setting block keeps the opposite sense of the full-screen setting: 0 there gives
    // windowed 1.
    SETTINGS_block.windowed = APP_FullScreenSetting == 0 ? 1 : 0;
    SYS_threadinit(0);
    MEM_startup();
    FILESYS_init(0, 0, 0);
    APP_InstallLeagueFiles();
    APP_InstallModeBooks();
}

// 0 to go on, else the status to end with.
int check_machine() {
    const int32_t depth = APP_DesktopDepth();
    // A refused depth below 8 is a failed check and ends with 1. At 8 or more the answer is -1,
    // which main turns into status 0, because 0 here already means to go on.
    if (!APP_CheckDepth(depth)) return depth < 8 ? kStopped : -1;
    if (!APP_CheckDiskSpace()) return kStopped;
    if (SYS_totalphys() < kLeastMemory) {
        APP_LowMemoryMessage();
        return kStopped;
    }
    if (APP_PageFileSize() < kLeastPageFile) {
        APP_LowPageFileMessage();
        return kStopped;
    }
    return 0;
}

// Back page black, shown, then the new back page black too.
void clear_pages() {
    APP_ClearBackPage();
    WINDOW_flip();
    APP_ClearBackPage();
}

void show_start_screens() {
    SFX_Init();
    FE_ShowLegalScreen();
    TIMER_setalarm(400);
    TIMER_waitalarm();
    clear_pages();
    FE_ShowTitleScreen();
    TIMER_setalarm(100);
    TIMER_waitalarm();
}

// Never returns, since APP_Exit ends the program; main therefore reaches the front end only
// without direct play.
[[noreturn]] void play_directly() {
    MENU_LoadOptions();
    // Kind 1 plays in mode 0, and any other nonzero kind in mode 5.
    SETTINGS_block.gameMode = APP_DirectPlayKind == 1 ? 0 : 5;
    APP_DefaultMatch();
    APP_PlayMatch();
    SFX_Command(SFX_FREE_BANKS);
    SFX_Command(SFX_STOP_STREAMS);
    LANG_LoadGameTexts(LANG_GetLanguage());
    APP_Exit();
}

}  // namespace

int main(int argc, char** argv) {
    APP_ParseCommandLine(argc, argv);
    if (ONLINE_IsConfigured())
        APP_LaunchWord = 1;
    else
        reset_lobby_settings();
    if (APP_LaunchWord == 0 || APP_LaunchWord == 1) {
        const int claimed = APP_ClaimInstance();
        // Only a claim of 1 goes on. 0 ends with status 0, and any other answer ends with status
        // 1.
        if (claimed != 1) return claimed == 0 ? 0 : kStopped;
    } else if (APP_LaunchWord == 2) {
        APP_EndRunningInstance();
        return 0;
    }
    SYS_singleinstance(APP_TITLE);
    // The language file, the text banks and cvinit.bin are all found through the data folder, so
    // this must succeed before they are read.
    if (!APP_InitDataDirs()) {
        APP_NotInstalledMessage();
        return kStopped;
    }
    start_runtime();
    LANG_LoadFrontEndTexts(LANG_DetectLanguage());
    // The first detection may have written zlang.dat from the registry; this one then reads the
    // language back from that file.
    LANG_LoadHelpTexts(LANG_DetectLanguage());
    APP_LoadScoreValues("cvinit.bin");
    // A negative answer stands for an ending that is no failure: -1 becomes 0, while 1 is passed
    // on as it is.
    if (const int stop = check_machine(); stop != 0) return stop < 0 ? 0 : stop;
    // Must come before the render module is loaded, as its Glide library reads the environment.
    set_glide_environment();
    VMODE_LoadRenderModule(APP_FullScreenSetting);
    VMODE_InitDefault();
    APP_InitSystem();
    APP_ResetModeState();

    APP_LargeMemory = SYS_totalphys() >= kLargeMemory ? 1 : 0;
    MainLoopState = 0;
    APP_SetIdleHook();
    JOYCFG_InitDevices();
    SAVE_Init();
    JOY_start();
    MATCH_state.padSides[0] = 0;
    // Pad slot 0 plays side 0; slots 1 to 7 start with no side.
    for (int slot = 1; slot < 8; ++slot) MATCH_state.padSides[slot] = kNoSide;
    show_start_screens();
    SFX_Command(SFX_RESET, 200000);
    SFX_Command(SFX_LOAD_BANK, SFX_BANK_FRONTEND);

    // An online role takes precedence over direct play: it loads the options and goes on to the
    // main loop.
    if (ONLINE_GetRole() != 0)
        MENU_LoadOptions();
    else if (APP_DirectPlayKind != 0)
        play_directly();
    APP_PrepareFrontEnd();
    APP_MainLoop();
}
