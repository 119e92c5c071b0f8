/*
 * Starts the devices and the front end, then alternates between the front end and a match for as
 * long as the process lives. MainLoopState carries the result of one match into the next front-end
 * pass, and the settings block carries the mode and options both sides read. Entering a match
 * unloads the front end's data and sounds, and leaving it records the result and loads them again,
 * so the two halves must stay matched. A direct-play launch has its own preparation, which sets up
 * teams and conditions without the front end.
 */
#include "game/shell/appmain.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "game/broadcast/gameaudio.h"
#include "game/broadcast/sfx.h"
#include "game/frontend/feinput.h"
#include "game/frontend/feslots.h"
#include "game/frontend/splash.h"
#include "game/ingame/chartfiles.h"
#include "game/league/fileio.h"
#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/screens/leaders.h"
#include "game/screens/screenhooks.h"
#include "game/shell/appexit.h"
#include "game/shell/cmdline.h"
#include "game/shell/datadirs.h"
#include "game/shell/debug.h"
#include "game/frontend/ferunner.h"
#include "game/shell/lang.h"
#include "game/shell/matchrecord.h"
#include "game/shell/vmode.h"
#include "game/shell/winhooks.h"
#include "game/frontend/options.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/cmn/font.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/pc/cpu.h"
#include "tolm/pc/file.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/joystick.h"
#include "tolm/pc/mouse.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/palette.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/startup.h"
#include "tolm/pc/textpc.h"
#include "tolm/pc/viewport.h"
#include "tolm/cmn/abort.h"
#include "sound/stream.h"

int32_t MainLoopState = 0;
int32_t APP_LargeMemory = 0;
int32_t APP_FirstExhibition = 0;

const uint32_t APP_SeedConstants[6] = {0xDEADF00D, 0x883126E9, 0xC624DD2F,
                                       0x0702C49C, 0x9E353F7D, 0x6FDF3B64};

namespace {

constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
constexpr int32_t kScreenDepth = 16;
constexpr uint32_t kFlagsFullScreen = 21;
constexpr uint32_t kFlagsWindowed = 20;
constexpr int32_t kContestMode = 5;
constexpr uint8_t kRunQuit = 4;
constexpr int32_t kDirectPlayTeams = 28;

// The league's files are whole-file loads of Data paths; the required ones report.
uint8_t* load_league_file(const char* name, int32_t* size, int required) {
    // On failure the size is left untouched and null is returned. On success the caller owns the
    // block and gives it back through free_league_file.
    const char* path = APP_DataPath(name);
    void* block = required ? FILE_loadfile(path, 0) : FILE_loadfilequiet(path, 0);
    if (block == nullptr) return nullptr;
    if (size != nullptr) *size = MEM_size(block);
    return static_cast<uint8_t*>(block);
}
void free_league_file(uint8_t* block) { MEM_free(block); }

void reload_front_end_texts() {
    LANG_LoadFrontEndTexts(LANG_GetLanguage());
    LANG_LoadHelpTexts(LANG_GetLanguage());
}

// Pointer limits, a black screen and the whole screen as the clip after a mode change.
void clear_screen() {
    MOUSE_setlimits(0, 0, VMODE_Screen.width, VMODE_Screen.height);
    APP_ClearBackPage();
    GRAPH_setclip(0, 0, VMODE_Screen.width, VMODE_Screen.height);
}

void start_devices() {
    TIMER_init(0);
    CPU_detect();
    CPU_detect();
    TEXT_init();
    TEXT_setcolours(0xFFFFFFFF, 0xFF000000);
    MOUSE_init();
    KEY_numlockoff();
    KEY_init();
    KEY_checkjapanese();
    KEY_setstate(10, reinterpret_cast<uintptr_t>(&KEY_getsub));
    SYS_abortdumphook = MEM_dumpdefault;
    FILE_enablecrc();
    GRAPH_setviewdeg(30, 20, kScreenWidth, kScreenHeight);
}

}  // namespace

void APP_InstallLeagueFiles() {
    // Static, so the address handed to the league stays valid after this returns.
    static const LEAGUE_FileLoader loader = {load_league_file, free_league_file};
    LEAGUE_SetFileLoader(&loader);
}

void APP_InstallModeBooks() {
    // The league screens add the play-off books when they install (SCREENS_Install); a book
    // nobody has installed (the contest's) makes the mode step say what it could not book.
    APP_ModeBooks books{};
    books.recordSeasonGame = SEASON_RecordGameResult;
    APP_SetModeBooks(&books);
}

uint32_t APP_StartSeed() {
    const char* text = std::getenv("BALLYARD_SEED");
    if (text != nullptr && *text != '\0') {
        char* end = nullptr;
        // Base 0 also reads a leading 0 as octal: "010" gives 8. Text left after the number, as in
        // "12x", rejects the value and the ticks are used; a larger number keeps its low 32 bits.
        const unsigned long long seed = std::strtoull(text, &end, 0);
        if (*end == '\0') return static_cast<uint32_t>(seed);
    }
    return TIMER_ticks();
}

void APP_InitSystem() {
    VMODE_Screen = {kScreenWidth, kScreenHeight, kScreenDepth};
    GRAPH_MODESETTINGS.flags = APP_FullScreenSetting ? kFlagsFullScreen : kFlagsWindowed;
    // The devices start only when the mode was set; the steps after this block run either way.
    if (GRAPH_setmode(kScreenWidth, kScreenHeight, kScreenDepth, 2, 0) == 1) {
        PALETTE_setconverted(0, 256, PALETTE_main);
        start_devices();
    }
    PALETTE_makeinverse();
    TIMER_init(100);
    RAND_seed(APP_StartSeed());
    APP_InstallWindowHooks();
}

void APP_ClearBackPage() {
    // The clear needs WINDOW_hidden to succeed, and WINDOW_unset then ends what it began. The clip
    // is reset here, so a caller that needs a certain clip sets it afterwards, as clear_screen
    // does.
    if (!WINDOW_hidden()) return;
    GRAPH_resetclip();
    GRAPH_clearclip(0);
    WINDOW_unset();
}

void APP_SetWorkDir() { setdirectory(APP_DataDir()); }

void APP_SetIdleHook() { GRAPH_setkeyhook(1, APP_True); }

void APP_PrepareFrontEnd() {
    FE_LoadFrontEndData();
    PLAYER_LoadAttributes();
    LEAGUE_Init();
    SCREENS_Install();
    FE_InitInput(&FE_input);
    // Seeding again as the last step means a fixed BALLYARD_SEED gives the main loop the same
    // sequence, whatever the loading above has drawn.
    RAND_seed(APP_StartSeed());
}

void APP_ResetModeState() {
    GameSettings& s = SETTINGS_block;
    s.videoMenuIndex = -1;
    s.dhRule[2] = 0;
    // Mode 0 is the one APP_LeaveMatch treats as exhibition.
    s.gameMode = 0;
    s.matchRunning = 0;
}

void APP_ReseedRandom() {
    // Takes six draws from the runtime generator, so adding or removing a draw before this changes
    // the seeds of the next match.
    for (int i = 0; i < 6; ++i) SETTINGS_block.seeds[i] = RAND_next() ^ APP_SeedConstants[i];
}

namespace {

constexpr int32_t kDirectContest = 2, kDirectTournament = 3;

// A contest nobody set up on the screen: one computer batter, the screen's starting length,
// so the match plays itself to the end without waiting for a key.
std::array<uint8_t, MATCH_CONTEST_RECORD_SIZE> direct_contest_record(int32_t team) {
    // Bytes not set below stay zero.
    std::array<uint8_t, MATCH_CONTEST_RECORD_SIZE> r{};
    r[0] = 1;  // participants
    r[1] = 3;  // outs per turn
    r[3] = r[5] = static_cast<uint8_t>(team);
    r[7] = 0;                    // roster slot
    r[9] = r[10] = 0xFF;         // both controllers the computer's
    r[11] = 1;                   // in use
    r[13] = r[15] = r[17] = 33;  // field shares
    r[19] = APP_DirectPlayKind == kDirectContest ? 3 : 0;
    return r;
}

}  // namespace

void APP_DefaultMatch() {
    MATCH_BindState();
    MatchState& m = MATCH_state;
    // Clears the whole state, so the match's own values have to be set after this line.
    std::memset(&m, 0, sizeof m);
    m.stadium = 0;
    for (uint8_t& side : m.padSides) side = 2;  // nobody plays: both teams are the computer's
    m.tieInning = 9;
    m.runByte = 0;
    // With a fixed seed the order of the draws decides the match: time of day (0 to 2), wind (0 or
    // 1), then the two teams.
    const auto timeOfDay = static_cast<uint8_t>(RAND_next() % 3);
    const auto wind = static_cast<uint8_t>(RAND_next() & 1);
    // The attributes stay loaded through the league's start and the team set-up, and are freed at
    // the end.
    PLAYER_LoadAttributes();
    LEAGUE_Init();
    // The league's start resets the settings, so the match's own go in after it.
    GameSettings& s = SETTINGS_block;
    s.dhRule[2] = 0;
    s.matchOptions[0] = 0;
    s.musicVolume = s.crowdVolume = s.effectsVolume = s.announcerVolume = 0x10000;
    s.lightingCode = timeOfDay;
    s.innings = 4;
    s.windOption = wind;
    FE_LoadPointer();
    // Each draw gives a team from 0 to 27. Both are taken before the branch, so a contest, which
    // uses only the first, consumes as many draws as an ordinary match.
    const int32_t a = static_cast<int32_t>(RAND_next() % kDirectPlayTeams);
    const int32_t b = static_cast<int32_t>(RAND_next() % kDirectPlayTeams);
    if (APP_DirectPlayKind == kDirectContest || APP_DirectPlayKind == kDirectTournament)
        SETUP_PrepareContestMatch(direct_contest_record(a).data());
    else
        SETUP_PrepareMatchTeams(b, a);
    PLAYER_FreeAttributes();
    FE_FreePointer();
}

void APP_EnterMatch() {
    FE_ShowLoadingScreen();
    PLAYER_FreeAttributes();
    FE_FreeFrontEndData();
    // The wait matches the length of the fade, so the stream has faded out before the banks are
    // freed and the streams stopped.
    SOUND_fadestream(SFX_State().streamSlot, 300, 0);
    TIMER_wait(300);
    SFX_Command(SFX_FREE_BANKS);
    SFX_Command(SFX_STOP_STREAMS);
    VMODE_Reapply();
    SFX_Command(SFX_RESET, 200000);
    SFX_Command(SFX_LOAD_BANK, SFX_BANK_MATCH);
    GAMEAUDIO_StartMatch();
    LANG_LoadGameTexts(LANG_GetLanguage());
    // Old chart files go first, so the extraction starts without those of an earlier match.
    CHART_DeleteGameFiles();
    CHART_ExtractTeamHits();
}

int APP_PlayMatch() {
    APP_EnterMatch();
    // The argument is 1 for a home-run contest and 0 for the other modes.
    MATCH_Run(SETTINGS_block.gameMode == kContestMode ? 1 : 0);
    return APP_LeaveMatch();
}

int APP_LeaveMatch() {
    GameSettings& s = SETTINGS_block;
    const bool contest = s.gameMode == kContestMode;
    // The flag is set before the match is recorded, so APP_RecordMatch sees 1 even for a contest
    // that was quit; it is cleared further down in that case.
    if (contest) s.matchFlag = 1;
    APP_RecordMatch();
    VMODE_ApplyFrontEndMode();
    // Follows the mode change because the pointer limits and the clip are taken from the new
    // screen size.
    clear_screen();
    SFX_Command(SFX_RESET, 200000);
    SFX_Command(SFX_LOAD_BANK, SFX_BANK_FRONTEND);
    const int quit = MATCH_state.runByte == kRunQuit ? 1 : 0;
    if (contest && quit) s.matchFlag = 0;
    if (!quit) CHART_MergeSeasonHits();
    // Exhibition merges once more, also after a quit; the chart store decides what a
    // second merge of the same hits does.
    if (s.gameMode == 0) CHART_MergeSeasonHits();
    // The hit files are deleted only after the merges above.
    CHART_DeleteGameFiles();
    // Brings back what APP_EnterMatch freed: the front end's data, the player attributes and the
    // texts.
    FE_LoadFrontEndData();
    PLAYER_LoadAttributes();
    reload_front_end_texts();
    return quit;
}

int APP_FrontEndPass(int32_t state) {
    JOY_getstate(0);
    return APP_RunFrontEnd(state);
}

int APP_MainLoopFrontEnd() {
    FE_LoadPointer();
    MOUSE_setpos(VMODE_Screen.width / 2, VMODE_Screen.height / 2);
    // On the first entry, state 0, no menu music is requested here.
    if (MainLoopState != 0) SFX_Command(SFX_MENU_MUSIC);
    // Any answer but 1 means no match follows, and the caller goes round again with the state as
    // it stands.
    if (APP_FrontEndPass(MainLoopState) != 1) return 0;
    FE_FreePointer();
    return 1;
}

void APP_MainLoopMatch() {
    APP_ReseedRandom();
    LEADERS_Compute(1);
    // A quit match gives state 2, a finished one 1. The options are saved in both cases.
    MainLoopState = APP_PlayMatch() == 1 ? 2 : 1;
    MENU_SaveOptions();
}

void APP_MainLoopPass() {
    if (APP_MainLoopFrontEnd() == 1) APP_MainLoopMatch();
}

void APP_MainLoop() {
    APP_DebugPrintf("main loop\n");
    // There is no way out of this loop; the process ends through an exit call made inside a pass.
    for (;;) APP_MainLoopPass();
}
