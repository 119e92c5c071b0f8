#include "game/screens/picktm.h"

#include <initializer_list>
#include <iterator>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/frontend/mainmenu.h"
#include "game/frontend/saveui.h"
#include "game/ingame/pad.h"
#include "game/league/difficulty.h"
#include "game/league/heldgame.h"
#include "game/league/roster.h"
#include "game/league/saveflags.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/shell/instance.h"
#include "game/shell/joycfg.h"
#include "game/shell/lang.h"

namespace {

// Sound commands of the screen.
constexpr int32_t kSoundChange = 1006, kSoundButton = 1007, kSoundWeb = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;

constexpr int32_t kHomeTeam = 31, kVisitingTeam = 30;
constexpr int32_t kOpeningStadium = 26;
constexpr int32_t kExhibition = 0, kChallengeGame = 4;
constexpr int32_t kInningsIndex = 1;
constexpr int32_t kFirstAllStar = 30, kFirstSpecialTeam = 32;
constexpr int32_t kPadSlots = 4, kAllPadSlots = 5;  // slots 0..3 are offered; 4 is never listed
constexpr int32_t kHome = 0, kVisitor = 1, kNoSide = 2;
constexpr int32_t kMouse = 4, kMouselessView = 3;
constexpr int32_t kHelpArrows = 261, kHelpArrowsNoMouse = 282, kNoHelp = -1;
constexpr int32_t kChallengeTitle = 1299;
constexpr int32_t kStateNormal = 0, kStateDisabled = 3;
constexpr int32_t kRostersFromHere = 77;
constexpr int32_t kLevelCustom = 3, kLevelHardest = 2;

constexpr const char* kControllerNames[9] = {"Keyboard",    "Gamepad",    "Gamepad",   "Joystick", "Mouse",
                                             "XTerminator", "Gamepad",    "Sidewinder", "WingMan"};

constexpr const char* kNames[] = {
    "HELPTEXT1", "HELPTEXT2", "HOMELEFT", "HOMERIGHT", "AWAYLEFT", "AWAYRIGHT", "HOMECITYNAME", "AWAYCITYNAME",
    "HOMETEAMNAME", "AWAYTEAMNAME", "XBUTTONOV1", "XBUTTONOV2", "CHECKBUTTONOV3", "XBUTTONOV3", "CHECKBUTTONOV5",
    "XBUTTONOV5", "DIFFICULTYOVER", "AWAYTEAMOVER", "HOMETEAMOVER", "CHEATTXT", "DIFFICULTYTXT", "OPTIONSTXT",
    "REWARDSTXT", "DRAFTTXT", "FREEAGENTSTXT", "CREATETXT", "TRADETXT", "STATISTICSTXT", "ROSTERTXT",
    "STADIUMSELECTXT", "GAMEOPTIONS", "TBREWARD", "TBCHEAT", "TBGAMEOPT", "TBDIFFOPT", "TBSTATS", "TBTRADE",
    "TBCREATEPLAYER", "TBFREEAGENTS", "TBROSTERS", "TBDRAFT", "TBSTADSELECT", "SCREENTITLEPICK", "SCREENTITLEPRE",
    "SAVEGROUP", "SAVELOAD", "OVSAVECHECK", "OVSAVECHECKOK", "OVSAVECHECKCAN", "OVLOADSAVE",
    // the load/save overlay
    "OVLSERRORGRP", "OVLSERROROK", "OVLSERRORTITLE", "OVLSERRORTEXT", "OVLSERRORTEXT1", "OVLSERROR",
    "OVLSSAVEGRP", "OVLSGAMENAME", "OVLSFILENAME", "OVLSLOADGRP", "OVLSMODETYPE", "OVLSMODELEFT",
    "OVLSMODERIGHT", "OVLSFILELISTDG", "OVLSFILELISTSB", "OVLSRENAME", "OVLSDELETE", "OVLSSAVE", "OVLSLOAD",
    "OVLSTITLE", "OVLSCANCEL", "OVLSRENAMEBAR", "OVLSDELETEBAR", "OVLSSAVEBAR", "OVLSLOADBAR", "OVLSPRMTGRP",
    "OVLSPRMTOK", "OVLSPRMTCANCEL", "OVLSPRMT", "OVLSPRMTTEXT", "OVLSPRMTTEXT1",
    // game options
    "GOINNINGSTEXT", "GORADARTEXT", "GOWINDTEXT", "GOWEATHERTEXT", "GOTIMETEXT", "GOFIELDVTEXT", "GOBATTEXT",
    "INNINGBUTLEFT", "INNINGBUTRIGHT", "RADARBUTLEFT", "RADARBUTRIGHT", "WINDBUTLEFT", "WINDBUTRIGHT",
    "WEATHERBUTLEFT", "WEATHERBUTRIGHT", "TIMEBUTLEFT", "TIMEBUTRIGHT", "FIELDVBUTLEFT", "FIELDVBUTRIGHT",
    "BATBUTLEFT", "BATBUTRIGHT",
    // difficulty sub-options
    "DODIFFTEXT", "DOFIELDTEXT", "DOTHROWTEXT", "DOBASERUNTEXT", "DOPITCHTEXT", "DOFIELDATEXT", "DOSPEEDTEXT",
    "DOCONTROLTEXT", "DOSKILLTEXT", "DOCPUPLAYTEXT", "DOERRORSTEXT", "DOPMETERTEXT", "DODIFFLEFT", "DODIFFRIGHT",
    "DOFIELDLEFT", "DOFIELDRIGHT", "DOTHROWLEFT", "DOTHROWRIGHT", "DOBASERUNLEFT", "DOBASERUNRIGHT",
    "DOPITCHLEFT", "DOPITCHRIGHT", "DOFIELDALEFT", "DOFIELDARIGHT", "DOSPEEDLEFT", "DOSPEEDRIGHT",
    "DOCONTROLLEFT", "DOCONTROLRIGHT", "DOSKILLLEFT", "DOSKILLRIGHT", "DOCPUPLAYLEFT", "DOCPUPLAYRIGHT",
    "DOERRORSLEFT", "DOERRORSRIGHT", "DOPMETERLEFT", "DOPMETERRIGHT",
    // team lists
    "ATEAMNAME1", "ATEAMNAME2", "ATEAMNAME3", "ATEAMNAME4", "ATEAMNAME5", "ATEAMNAME6", "ATEAMNAME7",
    "ATEAMNAME8", "ATEAMNAME9", "ATEAMNAME10", "ATEAMNAME11", "ATEAMNAME12", "ATEAMNAME13", "ATEAMNAME14",
    "ATEAMNAME15", "ATEAMNAME16", "HTEAMNAME1", "HTEAMNAME2", "HTEAMNAME3", "HTEAMNAME4", "HTEAMNAME5",
    "HTEAMNAME6", "HTEAMNAME7", "HTEAMNAME8", "HTEAMNAME9", "HTEAMNAME10", "HTEAMNAME11", "HTEAMNAME12",
    "HTEAMNAME13", "HTEAMNAME14", "HTEAMNAME15", "HTEAMNAME16", "SCROLLBARAWAY", "SCROLLBARHOME",
    // the working elements
    "SINGLE", "INNINGSBUTLEFT", "INNINGSBUTRIGHT", "INNINGSTEXT", "DIFFBUTLEFT", "DIFFBUTRIGHT", "DIFFICULTYTEXT",
    "LOGOAWAY", "LOGOHOME", "ATBUTTON", "ATANIM", "HOMENAMEGROUP", "AWAYNAMEGROUP", "SHDAWAYTEAMNAME",
    "SHDAWAYCITYNAME", "SHDHOMETEAMNAME", "SHDHOMECITYNAME", "CONTGROUP", "AWAYCONTLEFT", "AWAYCONTRIGHT",
    "AWAYCONTTEXT", "HOMECONTLEFT", "HOMECONTRIGHT", "HOMECONTTEXT",
    // the rank panel and the rest
    "RANKOVERLAY", "CKBUTTOVRATE", "XBUTTONOVRATE", "TEAMNAMELEFT", "TEAMNAMERIGHT", "AWAYLEFTBUT",
    "AWAYRIGHTBUT", "HOMELEFTBUT", "HOMERIGHTBUT", "PITCHINGRANKL", "PITCHINGRANKR", "BATTINGRANKL",
    "BATTINGRANKR", "RUNNINGRANKL", "RUNNINGRANKR", "FIELDINGRANKL", "FIELDINGRANKR", "POWERRANKL", "POWERRANKR",
    "OVERALLRANKL", "OVERALLRANKR", "INNINGSSTATIC", "EFFECTRECTANGLE", "CHEATTEAM1", "CHEATTEAM2", "MODETEXT",
    "SHDMODETEXT",
};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));

constexpr ScreenNavButton kNavigation[] = {
    {"TBSTATS", SCREEN_TEAMSTATS},    {"TBTRADE", SCREEN_TRADES},       {"TBCREATEPLAYER", SCREEN_CREATEENTRY},
    {"TBFREEAGENTS", SCREEN_FREEAGENTS}, {"TBSTADSELECT", SCREEN_STADPICK}, {"TBROSTERS", SCREEN_ROSTERS},
    {nullptr, 0},
};

// The slot of a name of the table.
constexpr int32_t slot(const char* name) {
    for (int32_t i = 0; i < kSlots; ++i) {
        const char* a = kNames[i];
        const char* b = name;
        while (*a != '\0' && *a == *b) ++a, ++b;
        if (*a == *b) return i;
    }
    return -1;
}

// A side's controller: its text and arrows, and the list index chosen and given.
struct Side {
    int32_t text, left, right;
    int32_t choice;
    int32_t given;
};

struct Screen {
    FeBinding binding[kSlots + 1];
    int32_t list[kPadSlots];
    int32_t count;  // list index `count` is the CPU
    Side sides[2];
    bool challenge;
    bool mouseless;
    FeSpinner difficulty, innings;
    FeSpinner gameOptions[7];
    FeSpinner difficultyOptions[12];
};

Screen screen;
int32_t rostersEntryMarker = 0;

const char* bank(int32_t id) { return id >= 0 && id < LANG_FRONTEND_TEXTS ? LANG_FrontEndTexts[id] : ""; }

FeSpinner spinner(const char* left, const char* right, const char* text, int32_t value, int32_t maximum,
                  std::initializer_list<int32_t> texts) {
    FeSpinner s{slot(left), slot(right), slot(text), value, 0, maximum, nullptr, {}};
    int32_t i = 0;
    for (int32_t id : texts) s.texts[i++] = bank(id);
    return s;
}

void set_states(std::initializer_list<const char*> names, int32_t state) {
    for (const char* name : names) FE_SetButtonState(slot(name), state, 0);
}
void set_faces(std::initializer_list<const char*> names, int32_t face) {
    for (const char* name : names) FE_ShowButtonFace(slot(name), face);
}

// ---- opening ----------------------------------------------------------------------------

void bind() {
    for (int32_t i = 0; i < kSlots; ++i) screen.binding[i] = {kNames[i], nullptr};
    screen.binding[kSlots] = {nullptr, nullptr};
}

void show_team(int32_t side, int32_t team) {
    const bool home = side == kHome;
    FE_SetTeamCityAndName(slot(home ? "HOMECITYNAME" : "AWAYCITYNAME"), slot(home ? "HOMETEAMNAME" : "AWAYTEAMNAME"),
                          team);
    FE_SetTeamCityAndName(slot(home ? "SHDHOMECITYNAME" : "SHDAWAYCITYNAME"),
                          slot(home ? "SHDHOMETEAMNAME" : "SHDAWAYTEAMNAME"), team);
    if (home && SCREEN_GetLastScreen() != SCREEN_STADPICK) FE_SetMatchStadium(TEAM_GetHomeStadium(team));
    FE_SetShapeFrame(slot(home ? "LOGOHOME" : "LOGOAWAY"), team);
}

void set_tool_states(int32_t home, int32_t visitor) {
    const int32_t highest = home > visitor ? home : visitor;
    const int32_t tools = highest >= kFirstSpecialTeam ? kStateDisabled : kStateNormal;
    const int32_t draft = highest >= kFirstAllStar ? kStateDisabled : kStateNormal;
    set_states({"TBTRADE", "TBCREATEPLAYER", "TBFREEAGENTS", "TRADETXT", "CREATETXT", "FREEAGENTSTXT"}, tools);
    set_states({"TBDRAFT", "DRAFTTXT"}, draft);
}

void lock_challenge_teams() {
    set_faces({"HOMECONTLEFT", "HOMECONTRIGHT", "AWAYLEFT", "AWAYRIGHT", "HOMELEFT", "HOMERIGHT"}, kStateDisabled);
    set_states({"TBTRADE", "TRADETXT", "TBCREATEPLAYER", "CREATETXT", "FREEAGENTSTXT", "TBFREEAGENTS", "DRAFTTXT",
                "TBDRAFT", "AWAYCITYNAME", "AWAYTEAMNAME", "HOMECITYNAME", "HOMETEAMNAME", "ATBUTTON"},
               kStateDisabled);
    FE_SetHelpId(slot("HOMENAMEGROUP"), kNoHelp);
    FE_SetHelpId(slot("AWAYNAMEGROUP"), kNoHelp);
}

void show_teams() {
    PAD_ApplyDeviceTypes();
    const int32_t home = FE_GetSideTeam(kHome), visitor = FE_GetSideTeam(kVisitor);
    show_team(kVisitor, visitor);
    show_team(kHome, home);
    set_tool_states(home, visitor);
    if (screen.challenge) lock_challenge_teams();
}

void wire_option_spinners() {
    FeSpinner* g = screen.gameOptions;
    g[0] = spinner("INNINGBUTLEFT", "INNINGBUTRIGHT", "GOINNINGSTEXT", 0, 4, {483, 485, 487, 489, 491});
    g[1] = spinner("RADARBUTLEFT", "RADARBUTRIGHT", "GORADARTEXT", 0, 1, {315, 317});
    g[2] = spinner("WINDBUTLEFT", "WINDBUTRIGHT", "GOWINDTEXT", 0, 1, {315, 317});
    g[3] = spinner("WEATHERBUTLEFT", "WEATHERBUTRIGHT", "GOWEATHERTEXT", 0, 2, {233, 321, 342});
    g[4] = spinner("TIMEBUTLEFT", "TIMEBUTRIGHT", "GOTIMETEXT", 0, 3, {342, 206, 468, 308});
    g[5] = spinner("FIELDVBUTLEFT", "FIELDVBUTRIGHT", "GOFIELDVTEXT", 0, 4, {1071, 1072, 1073, 1318, 1009});
    g[6] = spinner("BATBUTLEFT", "BATBUTRIGHT", "GOBATTEXT", 0, 2, {1071, 1072, 1073});
    FE_InitSpinners(g, 7);
    FeSpinner* d = screen.difficultyOptions;
    d[0] = spinner("DODIFFLEFT", "DODIFFRIGHT", "DODIFFTEXT", 0, 3, {354, 339, 210, 475});
    d[1] = spinner("DOFIELDLEFT", "DOFIELDRIGHT", "DOFIELDTEXT", 0, 2, {302, 237, 213});
    d[2] = spinner("DOTHROWLEFT", "DOTHROWRIGHT", "DOTHROWTEXT", 0, 1, {302, 237});
    d[3] = spinner("DOBASERUNLEFT", "DOBASERUNRIGHT", "DOBASERUNTEXT", 0, 1, {302, 213});
    d[4] = spinner("DOPITCHLEFT", "DOPITCHRIGHT", "DOPITCHTEXT", 0, 1, {207, 208});
    d[5] = spinner("DOFIELDALEFT", "DOFIELDARIGHT", "DOFIELDATEXT", 0, 1, {315, 317});
    d[6] = spinner("DOSPEEDLEFT", "DOSPEEDRIGHT", "DOSPEEDTEXT", 0, 2, {375, 311, 262});
    d[7] = spinner("DOCONTROLLEFT", "DOCONTROLRIGHT", "DOCONTROLTEXT", 0, 3, {907, 281, 1115, 1237});
    d[8] = spinner("DOSKILLLEFT", "DOSKILLRIGHT", "DOSKILLTEXT", 0, 2, {354, 339, 210});
    d[9] = spinner("DOCPUPLAYLEFT", "DOCPUPLAYRIGHT", "DOCPUPLAYTEXT", 0, 2, {257, 311, 382});
    d[10] = spinner("DOERRORSLEFT", "DOERRORSRIGHT", "DOERRORSTEXT", 0, 1, {315, 317});
    d[11] = spinner("DOPMETERLEFT", "DOPMETERRIGHT", "DOPMETERTEXT", 0, 1, {315, 317});
    FE_InitSpinners(d, 12);
}

int32_t pad_of(int32_t index) { return index >= 0 && index < screen.count ? screen.list[index] : -1; }
bool is_mouse(int32_t index) { return pad_of(index) >= 0 && JOYCFG_DeviceTypeOfSlot(pad_of(index)) == kMouse; }

void show_controller(const Side& side) {
    const int32_t pad = pad_of(side.choice);
    const int32_t type = pad >= 0 ? JOYCFG_DeviceTypeOfSlot(pad) : -1;
    FE_SetText(side.text, type >= 0 && type < 9 ? kControllerNames[type] : "CPU");
}

void read_controllers() {
    screen.count = 0;
    for (int32_t pad = 0; pad < kPadSlots; ++pad)
        if (JOYCFG_IsSlotAvailable(pad)) screen.list[screen.count++] = pad;
    screen.sides[kHome] = {slot("HOMECONTTEXT"), slot("HOMECONTLEFT"), slot("HOMECONTRIGHT"), 0, 0};
    screen.sides[kVisitor] = {slot("AWAYCONTTEXT"), slot("AWAYCONTLEFT"), slot("AWAYCONTRIGHT"), 0, 0};
    for (Side& side : screen.sides) side.choice = screen.count;
    for (int32_t i = 0; i < screen.count; ++i) {
        const int32_t padSide = FE_GetPadSide(screen.list[i]);
        if (padSide == kHome) screen.sides[screen.challenge ? kVisitor : kHome].choice = i;
        if (padSide == kVisitor) screen.sides[kVisitor].choice = i;
    }
    for (int32_t pad = 0; pad < kAllPadSlots; ++pad) FE_SetPadSide(pad, kNoSide);
    for (int32_t s = kHome; s <= kVisitor; ++s) {
        Side& side = screen.sides[s];
        side.given = side.choice;
        if (pad_of(side.choice) >= 0) FE_SetPadSide(pad_of(side.choice), s);
        show_controller(side);
    }
    // The mouse cannot field from the view that has no pointer; at most one side holds it.
    screen.mouseless = SETTINGS_Get()->cameraView[0] == kMouselessView;
    if (screen.mouseless)
        for (Side& side : screen.sides)
            if (is_mouse(side.choice)) {
                FE_SetPadSide(pad_of(side.choice), kNoSide);
                side.choice = side.given = screen.count;
                show_controller(side);
                break;
            }
    for (const Side& side : screen.sides) {
        FE_SetHelpId(side.left, screen.mouseless ? kHelpArrowsNoMouse : kHelpArrows);
        FE_SetHelpId(side.right, screen.mouseless ? kHelpArrowsNoMouse : kHelpArrows);
    }
}

void wire_choosers() {
    GameSettings* s = SETTINGS_Get();
    FE_Hide(slot("SINGLE"));
    if (s->gameMode == kExhibition) FE_Show(slot("SINGLE"));
    screen.difficulty = spinner("DIFFBUTLEFT", "DIFFBUTRIGHT", "DIFFICULTYTEXT", s->difficultyLevel, 3,
                                {354, 339, 210, 475});
    screen.innings = spinner("INNINGSBUTLEFT", "INNINGSBUTRIGHT", "INNINGSTEXT", s->innings, 4,
                             {483, 485, 487, 489, 491});
    FE_InitSpinners(&screen.difficulty, 1);
    FE_InitSpinners(&screen.innings, 1);
}

void offer_challenge_save() {
    if (!screen.challenge) {
        FE_Hide(slot("SAVEGROUP"));
        return;
    }
    FE_Hide(slot("SCREENTITLEPICK"));
    FE_Show(slot("SCREENTITLEPRE"));
    FE_SetTextId(slot("MODETEXT"), kChallengeTitle);
    FE_SetTextId(slot("SHDMODETEXT"), kChallengeTitle);
    FE_Show(slot("SAVEGROUP"));
    set_faces({"TBSTADSELECT", "STADIUMSELECTXT", "HOMERIGHTBUT", "HOMELEFTBUT"}, kStateDisabled);
    if (!SAVE_IsNoResume() && SAVE_HasHeldGame() && SAVEUI_OpenKind6(slot("OVLOADSAVE")) != 0) SAVE_MarkSaved();
    SAVE_SetNoResume(true);
}

// The team chooser, the tools and the web page are not offered here.
void disable_tools() {
    set_faces({"TBGAMEOPT", "OPTIONSTXT", "TBDIFFOPT", "DIFFICULTYTXT", "STATISTICSTXT", "TBSTATS", "TBTRADE",
               "TRADETXT", "TBCREATEPLAYER", "CREATETXT", "TBFREEAGENTS", "FREEAGENTSTXT", "TBROSTERS", "ROSTERTXT",
               "TBDRAFT", "DRAFTTXT", "TBSTADSELECT", "STADIUMSELECTXT", "HOMELEFT", "HOMERIGHT", "AWAYLEFT",
               "AWAYRIGHT", "INNINGSBUTLEFT", "INNINGSBUTRIGHT", "ATBUTTON", "TBCHEAT", "CHEATTXT", "TBREWARD",
               "REWARDSTXT"},
              kStateDisabled);
    FEELEM_ShowButtonFaceByName(FELAYOUT_Root(), "QZNETBUT", kStateDisabled);
    FE_SetHelpId(slot("HOMENAMEGROUP"), kNoHelp);
    FE_SetHelpId(slot("AWAYNAMEGROUP"), kNoHelp);
}

void open() {
    bind();
    SCREEN_Load(screen.binding, "zpicktm.big", "picktm.fel");
    SCREEN_Start();
    GameSettings* s = SETTINGS_Get();
    screen.challenge = s->statMode == kChallengeGame;
    s->gameMode = kExhibition;
    s->innings = kInningsIndex;
    FE_SetSideTeam(kHome, kHomeTeam);
    FE_SetSideTeam(kVisitor, kVisitingTeam);
    FE_SetMatchStadium(kOpeningStadium);
    show_teams();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), slot("HELPTEXT2"), -1);
    rostersEntryMarker = 0;
    wire_option_spinners();
    read_controllers();
    wire_choosers();
    offer_challenge_save();
    SAVE_FreeHeldGame();
    disable_tools();
}

// ---- each frame ---------------------------------------------------------------------------

bool skipped(int32_t index, int32_t self) {
    if (screen.mouseless && is_mouse(index)) return true;
    return index == screen.sides[1 - self].choice;
}

void step_controller(int32_t s, int32_t direction) {
    SFX_Command(kSoundChange);
    Side& side = screen.sides[s];
    const int32_t cpu = screen.count;
    int32_t index = side.choice == cpu && direction > 0 ? 0 : side.choice + direction;
    while (index >= 0 && index < cpu && skipped(index, s)) index += direction;
    if (index < 0 || index > cpu) index = cpu;
    show_controller(Side{side.text, side.left, side.right, index, index});
    if (pad_of(side.given) >= 0) FE_SetPadSide(pad_of(side.given), kNoSide);
    if (pad_of(index) >= 0) FE_SetPadSide(pad_of(index), s);
    side.choice = side.given = index;
}

// The chooser offers the three presets only: the custom level is stepped over.
void step_difficulty(bool down) {
    int32_t level = screen.difficulty.value;
    if (level == kLevelCustom) level = down ? kLevelHardest : 0;
    DIFF_Apply(level);
    FE_SetSpinnerValue(&screen.difficulty, level);
    FE_Invalidate(slot("DIFFICULTYTEXT"));
}

// Back: in the challenge game unsaved data are confirmed first. True when the screen ends.
bool go_back() {
    SFX_Command(kSoundButton);
    if (screen.challenge && !SAVE_IsSaved()) {
        if (SCREEN_RunOverlay(slot("OVSAVECHECK"), slot("OVSAVECHECKCAN"), slot("OVSAVECHECKOK"), -1) != 2)
            return false;
        SAVE_MarkSaved();
    }
    SCREEN_GoTo(SCREEN_MAINMENU);
    return true;
}

// One pass's action; true when the screen ends.
bool act(uint32_t code) {
    if (code == kCodeForward) {
        SETUP_PrepareMatch(FE_GetSideTeam(kHome), FE_GetSideTeam(kVisitor), -1, -1);
        SCREEN_NextInFlow();
        return true;
    }
    if (code == kCodeBack && go_back()) return true;
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    if (SCREEN_HandleNavButtons(kNavigation)) {
        rostersEntryMarker = kRostersFromHere;
        return true;
    }
    for (int32_t s = kHome; s <= kVisitor; ++s) {
        if (FE_IsPressedNow(screen.sides[s].right)) step_controller(s, 1);
        if (FE_IsPressedNow(screen.sides[s].left)) step_controller(s, -1);
    }
    if (FE_IsPressedNow(slot("DIFFBUTLEFT"))) step_difficulty(true);
    if (FE_IsPressedNow(slot("DIFFBUTRIGHT"))) step_difficulty(false);
    if (FE_IsVisible(slot("ATANIM"))) FE_InvalidateAreaOf(slot("ATANIM"));
    return false;
}

}  // namespace

const char* PICKTEAM_SlotName(int32_t slot) { return slot >= 0 && slot < kSlots ? kNames[slot] : nullptr; }

int32_t FE_GetRostersEntryMarker() { return rostersEntryMarker; }
void FE_SetRostersEntryMarker(int32_t marker) { rostersEntryMarker = marker; }

int32_t PICKTEAM_Screen() {
    open();
    for (;;) {
        const uint32_t code = FE_ReadInput();
        FE_Navigate(code);
        const bool ends = act(code);
        SCREEN_Frame();
        if (ends) break;
    }
    SCREEN_Finish();
    SCREEN_Unload();
    return 0;
}
