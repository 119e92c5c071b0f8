/*
 * Runs the main menu from load to unload and carries out what its buttons ask for. A static table
 * gives a name to each slot number, and the code then refers to elements by slot. SCREEN_MainMenu
 * resets the mode, loads the layout, deals with a lost connection and a held game, then loops: it
 * reads input, lets act handle one button, and tries the load list if act stays. The set-up and
 * option overlays take the input layer and the pointer, and give them back before the screen
 * changes.
 */
#include "game/frontend/mainmenu.h"

#include <cstring>
#include <iterator>
#include <string>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/fetable.h"
#include "game/frontend/menuopts.h"
#include "game/frontend/options.h"
#include "game/frontend/saveui.h"
#include "game/ingame/chartfiles.h"
#include "game/league/league.h"
#include "game/league/rating.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/league/matchsetup.h"
#include "game/league/difficulty.h"
#include "game/league/heldgame.h"
#include "game/league/saveflags.h"
#include "game/league/savefiles.h"
#include "game/netplay/netplay.h"
#include "game/netplay/online.h"
#include "game/screens/createrec.h"
#include "game/shell/appexit.h"
#include "game/shell/appmain.h"
#include "game/shell/instance.h"
#include "game/shell/joycfg.h"
#include "sound/sound.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/maths.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/pc/inittmr.h"

namespace {

constexpr int32_t kSoundClick = 1007;
constexpr int32_t kSoundCancel = 1008;
constexpr int32_t kSoundWeb = 1014;
constexpr uint32_t kCodeBack = 8192;
constexpr int32_t kScanEscape = 1;
constexpr int32_t kLeagueTeams = 30;
constexpr int32_t kPadSlots = 8;
constexpr int32_t kNoSide = 2;
constexpr int32_t kMenuHome = 25, kMenuVisitors = 11;
constexpr uint8_t kContestButtonKind = 0, kClubKind = 2;

// Entry i is the name of slot i, so the order must match the enum. A missing name would leave a
// null at the end, from which OwnNames cannot build a string.
const char* const kFixedNames[MENU_SEAYES] = {
    "BACK",         "QZNETBUT",      "OVQUIT",        "OVQUITNO",        "OVQUITYES",      "OVWEBCHECK",
    "OVWEBCHECKNO", "OVWEBCHECKYES", "TBQUICKSTART",  "RESET",           "OVRESETROSTERS", "OVRESETNO",
    "OVRESETYES",   "TBGAMEOPT",     "GAMEOPTIONS",   "TBGLOBALOPTIONS", "GLOBALOPTIONS",  "TBSINGLEGAME",
    "TBSEASON",     "SEASONOPTIONS", "TBPLAYOFFS",    "PLAYOFFOPTIONS",  "TBZHT",          "ZHTOPTIONS",
    "TBCLUB500",    "TBCREDITS",     "TBQZNET",       "TBLOADGAME",      "HELPTEXT1",      "HELPTEXT2",
    "OVCOMERR",     "OVCOMERROK",    "OVCOMERRTITLE",
};

const char* const kLoadSaveNames[MENU_LOADSAVESLOTS] = {
    "OVLOADSAVE",
    SAVEUI_ELEMENT_NAMES,
    "OVLOADED",
};

// The numbered names of the overlays' spinners and buttons follow the fixed ones.
struct OwnNames {
    std::string names[MENU_OWNSLOTS];
    OwnNames() {
        for (int32_t i = 0; i < MENU_SEAYES; ++i) names[i] = kFixedNames[i];
        names[MENU_SEAYES] = "YESBUTTONSEA";
        names[MENU_SEANO] = "NOBUTTONSEA";
        numbered(MENU_SEATEXT, "SEATEXT", 7);
        numbered(MENU_SEALEFT, "SEALEFT", 7);
        numbered(MENU_SEARIGHT, "SEARIGHT", 7);
        names[MENU_PLYES] = "PLQUITYES";
        names[MENU_PLNO] = "PLQUITNO";
        numbered(MENU_PLTEXT, "PLTEXT", 3);
        numbered(MENU_PLLEFT, "PLLEFT", 3);
        numbered(MENU_PLRIGHT, "PLRIGHT", 3);
        names[MENU_ZHTYES] = "ZHTQUITYES";
        names[MENU_ZHTNO] = "ZHTQUITNO";
        numbered(MENU_ZHTTEXT, "ZHTTEXT", 4);
        numbered(MENU_ZHTLEFT, "ZHTLEFT", 4);
        numbered(MENU_ZHTRIGHT, "ZHTRIGHT", 4);
        const char* const fixed[] = {"CONTESTOPTION", "MUSIC",          "SFX",          "CROWD",
                                     "ANNOUNCER",     "PLAYBACKTEXT",   "PLAYBACKLEFT", "PLAYBACKRIGHT",
                                     "XBUTTONOV2",    "CHECKBUTTONOV2", "GAMEOPTYES",   "GAMEOPTNO",
                                     "SOPT4",         "HARDOPTGROUP",   "SOFTOPTGROUP", "HOPT5"};
        for (int32_t i = 0; i < static_cast<int32_t>(std::size(fixed)); ++i)
            names[MENU_CONTESTOPTION + i] = fixed[i];
        spinners(MENU_SOFTSPIN, "SOFT", 3);
        spinners(MENU_HARDSPIN, "HARD", 4);
        numbered(MENU_MODEBUTTON, "GAMEOTEXT", 7);
        names[MENU_CURRENT] = "CURRENT";
        names[MENU_DEFAULT] = "DEFAULT";
    }
    void numbered(int32_t first, const char* stem, int32_t count) {
        for (int32_t i = 0; i < count; ++i) names[first + i] = stem + std::to_string(i + 1);
    }
    // A spinner takes three slots, in the order left, right, text: for SOFT, i = 1 and k = 2 give
    // slot first + 5 and the name SOFT2TEXT. wire_detail_spinners relies on this order.
    void spinners(int32_t first, const char* stem, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            for (int32_t k = 0; k < 3; ++k)
                names[first + 3 * i + k] = stem + std::to_string(i + 1) +
                                           (k == 0   ? "LEFT"
                                            : k == 1 ? "RIGHT"
                                                     : "TEXT");
    }
};
// The span 96 - 81 = 15 matches the sixteen names in `fixed`, though not their order. The second
// part keeps the menu's 127 slots clear of the load/save slots, which start at 128.
static_assert(MENU_HOPT5 - MENU_CONTESTOPTION == 15 && MENU_OWNSLOTS <= MENU_LOADSAVEBASE);

// Built on the first call and kept until the program ends, so the pointers that MENU_SlotName
// hands out stay valid.
const OwnNames& own_names() {
    static const OwnNames names;
    return names;
}

// Slots between the menu's own names and the load/save overlay bind nothing.
constexpr const char* kUnused = "-";

// The index in the table is the slot number, so the gap needs placeholder entries. 128 + 33 = 161
// named entries are followed by the null name that ends the table.
struct Binding {
    FeBinding table[MENU_LOADSAVEBASE + MENU_LOADSAVESLOTS + 1];
    Binding() {
        for (int32_t slot = 0; slot < MENU_LOADSAVEBASE + MENU_LOADSAVESLOTS; ++slot)
            table[slot] = {MENU_SlotName(slot), nullptr};
        table[MENU_LOADSAVEBASE + MENU_LOADSAVESLOTS] = {nullptr, nullptr};
    }
};

void (*passHook)(void*) = nullptr;
void* passArgument = nullptr;

// An overlay action: a click, one frame, then the overlay takes the input and the pointer.
void enter_overlay(int32_t slot) {
    SFX_Command(kSoundClick);
    SCREEN_Frame();
    FE_SetInputLayer(slot);
    FE_ClipMouseToElement(slot);
}

void leave_overlay() {
    FE_UnclipMouse();
    FE_ResetInputLayer();
}

[[noreturn]] void quit_program() {
    // The wait comes before the sound is shut down, so that the click from ask_quit has time to be
    // heard.
    TIMER_wait(TIMERHZ.load() / 2);
    SOUND_shutdown();
    WINDOW_unset();
    APP_SaveRemOpt();
    SYS_exit();
}

void ask_quit() {
    SFX_Command(kSoundClick);
    // The buttons are passed as no, then yes, and 2 is the answer for yes. After another answer
    // the menu goes on.
    if (SCREEN_RunOverlay(MENU_QUIT, MENU_QUITNO, MENU_QUITYES, -1) == 2) quit_program();
}

void ask_web_page() {
    SFX_Command(kSoundWeb);
    if (SCREEN_RunOverlay(MENU_WEBCHECK, MENU_WEBCHECKNO, MENU_WEBCHECKYES, -1) == 2) APP_OpenWebPage(1);
}

// Runs on each entry to the menu, so that the flow, modes and teams of an earlier game do not
// carry over.
void menu_flow_state() {
    SCREEN_SetFlow(FLOW_EXHIBITION);
    GameSettings* s = SETTINGS_Get();
    s->statMode = 0;
    s->gameMode = 0;
    FE_SetSideTeam(1, kMenuVisitors);
    FE_SetSideTeam(0, kMenuHome);
}

// A set-up overlay; OK has started its mode, which the menu leaves into.
int32_t run_setup(int32_t overlay, int32_t (*run)()) {
    enter_overlay(overlay);
    const int32_t started = run();
    // Input and pointer are released before the flow moves on, and after a cancel too.
    leave_overlay();
    if (started) SCREEN_NextInFlow();
    return started;
}

// A game left unfinished is offered for saving once; after that nothing is held any more.
void saved_game_housekeeping() {
    SAVE_ZeroSnapshotArea();
    // With the no-resume flag clear, a held game is offered for saving; with the flag set, it is
    // dropped without a question. Both ways free it, so it is not offered twice.
    if (!SAVE_IsNoResume() && SAVE_HasHeldGame()) {
        SAVEUI_OpenExhibition(MENU_LOADSAVEBASE);
        SAVE_FreeHeldGame();
    } else if (SAVE_IsNoResume() && SAVE_HasHeldGame()) {
        SAVE_FreeHeldGame();
    }
    SAVE_MarkSaved();
    // Comes after the tests above, which still need the flag's old value.
    SAVE_SetNoResume(true);
}

// The load list; 1 when a load has named the screen its kind continues on.
int32_t load_game() {
    SFX_Command(kSoundClick);
    SCREEN_Frame();
    const int32_t loaded = SAVEUI_OpenMainMenuLoad(MENU_LOADSAVEBASE);
    leave_overlay();
    return loaded != 0 ? 1 : 0;
}

// One pass's action; 1 when it leaves the screen.
int32_t act(uint32_t code, bool escapePressed) {
    // The first test that hits returns, so two buttons pressed in one pass give one action, and
    // Back or Escape wins over the buttons.
    if (code == kCodeBack || escapePressed) {
        ask_quit();
        return 0;
    }
    if (FE_IsPressedNow(MENU_NETBUTTON)) {
        ask_web_page();
        return 0;
    }
    if (FE_IsPressedNow(MENU_QUICKSTART)) {
        SFX_Command(kSoundClick);
        MENU_QuickStart();
        return 1;
    }
    if (FE_IsPressedNow(MENU_RESET)) {
        enter_overlay(MENU_RESETOVERLAY);
        MENU_ResetRosters();
        leave_overlay();
        return 0;
    }
    if (FE_IsPressedNow(MENU_GAMEOPT)) {
        enter_overlay(MENU_GAMEOPTIONS);
        if (MENU_VideoOptionsOverlay() == 1) MENU_SaveVideoOptions();
        leave_overlay();
        return 0;
    }
    if (FE_IsPressedNow(MENU_GLOBALOPT)) {
        enter_overlay(MENU_GLOBALOPTIONS);
        if (MENU_VolumeOverlay() == 1) MENU_SaveOptions();
        leave_overlay();
        return 0;
    }
    if (FE_IsPressedNow(MENU_SINGLEGAME)) {
        MENU_StartExhibition();
        SCREEN_NextInFlow();
        return 1;
    }
    if (FE_IsPressedNow(MENU_SEASON)) return run_setup(MENU_SEASONOPTIONS, MENU_SeasonOverlay);
    if (FE_IsPressedNow(MENU_PLAYOFFS)) return run_setup(MENU_PLAYOFFOPTIONS, MENU_PlayoffOverlay);
    if (FE_IsPressedNow(MENU_CONTEST)) {
        // MENU_StartContest expects the kind to be set beforehand, so it is stored before the
        // overlay that may start the contest.
        SETTINGS_Get()->contestState[0] = kContestButtonKind;
        return run_setup(MENU_CONTESTOPTIONS, MENU_ContestOverlay);
    }
    if (FE_IsPressedNow(MENU_CLUB)) {
        static const int32_t kClubStart[4] = {0, 0, 2, 0};
        SETTINGS_Get()->contestState[0] = kClubKind;
        MENU_StartContest(kClubStart);
        SCREEN_NextInFlow();
        return 1;
    }
    if (FE_IsPressedNow(MENU_CREDITS)) {
        SCREEN_GoTo(SCREEN_CREDITS);
        return 1;
    }
    if (FE_IsPressedNow(MENU_NETPLAY)) {
        NETPLAY_Init();
        SCREEN_GoTo(SCREEN_NETSETUP);
        return 1;
    }
    return 0;
}

}  // namespace

// Slots 0 to 126 give the menu's own names, 127 the placeholder, 128 to 160 the load/save names,
// and other slots null. The placeholder test accepts slots 0 to 127, so it must stay behind the
// own-name test.
const char* MENU_SlotName(int32_t slot) {
    if (slot >= 0 && slot < MENU_OWNSLOTS) return own_names().names[slot].c_str();
    if (slot >= MENU_LOADSAVEBASE && slot < MENU_LOADSAVEBASE + MENU_LOADSAVESLOTS)
        return kLoadSaveNames[slot - MENU_LOADSAVEBASE];
    if (slot >= 0 && slot < MENU_LOADSAVEBASE) return kUnused;
    return nullptr;
}

void MENU_SetPassHookForTest(void (*hook)(void*), void* argument) {
    passHook = hook;
    passArgument = argument;
}

int32_t SCREEN_MainMenu() {
    static Binding binding;
    menu_flow_state();
    if (SETTINGS_Get()->allStarMatch) LEAGUE_LoadAllStarLineups();
    MENU_LoadOptions();
    SCREEN_Load(binding.table, "zmodeset.big", "modeset.fel");
    SCREEN_Start();
    SETTINGS_Get()->seasonSetup288 = 0;
    SCREEN_SetHelpElements(MENU_HELP1, MENU_HELP2, -1);
    // The prompt uses the menu's own elements, so the screen must be loaded and started first.
    // Clearing the flag keeps the message from returning on the next visit.
    if (NETPLAY_WasLostInMatch()) {
        SETUP_PromptWithConnection(MENU_COMERR, MENU_COMERROK, MENU_COMERRTITLE);
        // A lobby launch was for that match alone: once told, the player is out, with the failure.
        ONLINE_ExitIfLobbyMatch();
        NETPLAY_ClearLostInMatch();
    }
    saved_game_housekeeping();
    CHART_DeleteSeasonStore();

    // Starting from the key's present state keeps an Escape still held from the previous screen
    // from counting as a press.
    bool escapeWasDown = KEY_isdown(kScanEscape) != 0;
    for (;;) {
        if (passHook != nullptr) passHook(passArgument);
        const uint32_t code = FE_ReadInput();
        FE_Navigate(code);
        const bool escapeDown = KEY_isdown(kScanEscape) != 0;
        // A press is the change from up to down: for up, down, down, up, down over five passes,
        // the second and fifth count.
        const bool escapePressed = escapeDown && !escapeWasDown;
        escapeWasDown = escapeDown;
        if (act(code, escapePressed)) break;
        if (FE_TestPressedFlag(MENU_LOADGAME) && load_game()) break;
        SCREEN_Frame();
    }
    SCREEN_Finish();
    SCREEN_Unload();
    return 0;
}

int32_t MENU_ResetRosters() {
    if (FE_GetElement(MENU_RESETOVERLAY) == nullptr) return 0;
    FE_Show(MENU_RESETOVERLAY);
    // -1 means undecided. No is tested first, so it wins if both buttons are pressed in the same
    // pass.
    int32_t result = -1;
    while (result < 0) {
        FE_Navigate(FE_ReadInput());
        if (FE_IsPressedNow(MENU_RESETNO)) {
            SFX_Command(kSoundCancel);
            result = 0;
        } else if (FE_IsPressedNow(MENU_RESETYES)) {
            SFX_Command(kSoundClick);
            FE_ClearFreeAgents();
            result = 1;
        }
        SCREEN_Frame();
    }
    FE_Hide(MENU_RESETOVERLAY);
    return result;
}

void FE_ClearFreeAgents() {
    LeagueBlock* db = LEAGUE_GetBlock();
    for (int16_t& id : db->freeAgentIds) id = -1;
    LEAGUE_RestoreDefaultRosters();
    LEAGUE_LoadAllDefaultLineups();
    CREATE_ListCreatedPlayers();
    // The two sizes are right as long as batting and pitching are arrays inside the block; for a
    // pointer, sizeof would cover just the pointer.
    std::memset(db->batting, 0, sizeof db->batting);
    std::memset(db->pitching, 0, sizeof db->pitching);
    LEAGUE_RecomputeRatings(1);
    GameSettings* s = SETTINGS_Get();
    s->draftState[0] = s->draftState[1] = 0;
}

void MENU_QuickStart() {
    GameSettings* s = SETTINGS_Get();
    s->statMode = 0;
    s->gameMode = 0;
    SCREEN_EndFlow();
    SETUP_PrepareMatch(0, 0, -1, -1);
    const int32_t home = static_cast<int32_t>(RAND_next() % kLeagueTeams);
    // Starting equal to home makes the loop draw at least once, and it repeats on a match: with
    // home 4 and draws giving 4, then 17, away is 17.
    int32_t away = home;
    while (away == home) away = static_cast<int32_t>(RAND_next() % kLeagueTeams);
    FE_SetSideTeam(0, home);
    FE_SetSideTeam(1, away);
    FE_SetMatchStadium(home);
    SETUP_PrepareMatch(home, away, -1, -1);
    FE_SetMatchStadium(home);
    for (int32_t pad = 0; pad < kPadSlots; ++pad) FE_SetPadSide(pad, kNoSide);
    // The loop above took the pads off both sides; one now gets side 0, which has the home team.
    // It is pad 1 if that slot is available and the first camera view is not 3, otherwise pad 0.
    FE_SetPadSide(JOYCFG_IsSlotAvailable(1) && s->cameraView[0] != 3 ? 1 : 0, 0);
}
