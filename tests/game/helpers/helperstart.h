#pragma once
// The program's start-up as the helper processes run it: the data folders of the install
// BALLYARD_SETTINGS names, the runtime, the texts, the render module, the devices and the
// save folders; without the instance claim, the machine checks and the start screens.
#include "game/broadcast/sfx.h"
#include "game/league/reward.h"
#include "game/league/savefiles.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/netplay/online.h"
#include "game/shell/appmain.h"
#include "game/shell/cmdline.h"
#include "game/shell/datadirs.h"
#include "game/shell/joycfg.h"
#include "game/shell/keyvalue.h"
#include "game/shell/lang.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/joystick.h"
#include "tolm/pc/thread.h"

inline bool HELPER_StartProgram(const char* name) {
    const char* const arguments[] = {name, "-w"};
    APP_ParseCommandLine(2, arguments);
    ONLINE_Reset();
    if (!APP_InitDataDirs()) return false;
    MATCH_BindState();
    APP_FirstExhibition = 1;
    REWARD_ClearTeamRewards();
    APP_SetWorkDir();
    SETTINGS_block.windowed = 1;
    SYS_threadinit(0);
    MEM_startup();
    FILESYS_init(0, 0, 0);
    APP_InstallLeagueFiles();
    APP_InstallModeBooks();
    LANG_LoadFrontEndTexts(LANG_DetectLanguage());
    LANG_LoadHelpTexts(LANG_DetectLanguage());
    APP_LoadScoreValues("cvinit.bin");
    VMODE_LoadRenderModule(APP_FullScreenSetting);
    VMODE_InitDefault();
    APP_InitSystem();
    APP_ResetModeState();
    APP_SetIdleHook();
    JOYCFG_InitDevices();
    SAVE_Init();
    JOY_start();
    SFX_Init();
    SFX_Command(SFX_RESET, 200000);
    SFX_Command(SFX_LOAD_BANK, SFX_BANK_FRONTEND);
    return true;
}
