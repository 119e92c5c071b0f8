/*
 * Runs the screen on which a match is set up, with fixed teams and a choice of controllers and
 * difficulty. Opening it loads the layout, writes the starting teams and settings, fills the
 * elements from them and lastly disables what is not on offer. A loop then hands each pass's input
 * code to one action function until that reports the end of the screen. Elements are addressed by
 * slot, the position of their name in one table, and the bindings, spinners and pad chooser share
 * a single static object.
 */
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
#include "game/screens/levelspin.h"
#include "game/screens/padchoose.h"
#include "game/screens/screenloop.h"
#include "game/shell/instance.h"
#include "game/shell/joycfg.h"
#include "game/shell/lang.h"

namespace {

// Sound commands of the screen.
constexpr int32_t kSoundButton = 1007, kSoundWeb = 1014;
// act compares the whole code with these, so a code with both bits set starts neither.
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;

constexpr int32_t kHomeTeam = 31, kVisitingTeam = 30;
constexpr int32_t kOpeningStadium = 26;
constexpr int32_t kExhibition = 0, kChallengeGame = 4;
constexpr int32_t kInningsIndex = 1;
constexpr int32_t kFirstAllStar = 30, kFirstSpecialTeam = 32;
constexpr int32_t kHome = 0, kVisitor = 1;
constexpr int32_t kNoHelp = -1;
constexpr int32_t kChallengeTitle = 1299;
constexpr int32_t kStateNormal = 0, kStateDisabled = 3;
constexpr int32_t kRostersFromHere = 77;

// A name's position is its slot, and the binding array copies this order. Code here finds slots by
// name, so entries may move, but an element must be listed before slot() can find it. QZNETBUT is
// not listed and is therefore reached by name.
constexpr const char* kNames[] = {
    "HELPTEXT1",
    "HELPTEXT2",
    "HOMELEFT",
    "HOMERIGHT",
    "AWAYLEFT",
    "AWAYRIGHT",
    "HOMECITYNAME",
    "AWAYCITYNAME",
    "HOMETEAMNAME",
    "AWAYTEAMNAME",
    "XBUTTONOV1",
    "XBUTTONOV2",
    "CHECKBUTTONOV3",
    "XBUTTONOV3",
    "CHECKBUTTONOV5",
    "XBUTTONOV5",
    "DIFFICULTYOVER",
    "AWAYTEAMOVER",
    "HOMETEAMOVER",
    "CHEATTXT",
    "DIFFICULTYTXT",
    "OPTIONSTXT",
    "REWARDSTXT",
    "DRAFTTXT",
    "FREEAGENTSTXT",
    "CREATETXT",
    "TRADETXT",
    "STATISTICSTXT",
    "ROSTERTXT",
    "STADIUMSELECTXT",
    "GAMEOPTIONS",
    "TBREWARD",
    "TBCHEAT",
    "TBGAMEOPT",
    "TBDIFFOPT",
    "TBSTATS",
    "TBTRADE",
    "TBCREATEPLAYER",
    "TBFREEAGENTS",
    "TBROSTERS",
    "TBDRAFT",
    "TBSTADSELECT",
    "SCREENTITLEPICK",
    "SCREENTITLEPRE",
    "SAVEGROUP",
    "SAVELOAD",
    "OVSAVECHECK",
    "OVSAVECHECKOK",
    "OVSAVECHECKCAN",
    "OVLOADSAVE",
    // the load/save overlay
    SAVEUI_ELEMENT_NAMES,
    // game options
    "GOINNINGSTEXT",
    "GORADARTEXT",
    "GOWINDTEXT",
    "GOWEATHERTEXT",
    "GOTIMETEXT",
    "GOFIELDVTEXT",
    "GOBATTEXT",
    "INNINGBUTLEFT",
    "INNINGBUTRIGHT",
    "RADARBUTLEFT",
    "RADARBUTRIGHT",
    "WINDBUTLEFT",
    "WINDBUTRIGHT",
    "WEATHERBUTLEFT",
    "WEATHERBUTRIGHT",
    "TIMEBUTLEFT",
    "TIMEBUTRIGHT",
    "FIELDVBUTLEFT",
    "FIELDVBUTRIGHT",
    "BATBUTLEFT",
    "BATBUTRIGHT",
    // difficulty sub-options
    "DODIFFTEXT",
    "DOFIELDTEXT",
    "DOTHROWTEXT",
    "DOBASERUNTEXT",
    "DOPITCHTEXT",
    "DOFIELDATEXT",
    "DOSPEEDTEXT",
    "DOCONTROLTEXT",
    "DOSKILLTEXT",
    "DOCPUPLAYTEXT",
    "DOERRORSTEXT",
    "DOPMETERTEXT",
    "DODIFFLEFT",
    "DODIFFRIGHT",
    "DOFIELDLEFT",
    "DOFIELDRIGHT",
    "DOTHROWLEFT",
    "DOTHROWRIGHT",
    "DOBASERUNLEFT",
    "DOBASERUNRIGHT",
    "DOPITCHLEFT",
    "DOPITCHRIGHT",
    "DOFIELDALEFT",
    "DOFIELDARIGHT",
    "DOSPEEDLEFT",
    "DOSPEEDRIGHT",
    "DOCONTROLLEFT",
    "DOCONTROLRIGHT",
    "DOSKILLLEFT",
    "DOSKILLRIGHT",
    "DOCPUPLAYLEFT",
    "DOCPUPLAYRIGHT",
    "DOERRORSLEFT",
    "DOERRORSRIGHT",
    "DOPMETERLEFT",
    "DOPMETERRIGHT",
    // team lists
    "ATEAMNAME1",
    "ATEAMNAME2",
    "ATEAMNAME3",
    "ATEAMNAME4",
    "ATEAMNAME5",
    "ATEAMNAME6",
    "ATEAMNAME7",
    "ATEAMNAME8",
    "ATEAMNAME9",
    "ATEAMNAME10",
    "ATEAMNAME11",
    "ATEAMNAME12",
    "ATEAMNAME13",
    "ATEAMNAME14",
    "ATEAMNAME15",
    "ATEAMNAME16",
    "HTEAMNAME1",
    "HTEAMNAME2",
    "HTEAMNAME3",
    "HTEAMNAME4",
    "HTEAMNAME5",
    "HTEAMNAME6",
    "HTEAMNAME7",
    "HTEAMNAME8",
    "HTEAMNAME9",
    "HTEAMNAME10",
    "HTEAMNAME11",
    "HTEAMNAME12",
    "HTEAMNAME13",
    "HTEAMNAME14",
    "HTEAMNAME15",
    "HTEAMNAME16",
    "SCROLLBARAWAY",
    "SCROLLBARHOME",
    // the working elements
    "SINGLE",
    "INNINGSBUTLEFT",
    "INNINGSBUTRIGHT",
    "INNINGSTEXT",
    "DIFFBUTLEFT",
    "DIFFBUTRIGHT",
    "DIFFICULTYTEXT",
    "LOGOAWAY",
    "LOGOHOME",
    "ATBUTTON",
    "ATANIM",
    "HOMENAMEGROUP",
    "AWAYNAMEGROUP",
    "SHDAWAYTEAMNAME",
    "SHDAWAYCITYNAME",
    "SHDHOMETEAMNAME",
    "SHDHOMECITYNAME",
    "CONTGROUP",
    "AWAYCONTLEFT",
    "AWAYCONTRIGHT",
    "AWAYCONTTEXT",
    "HOMECONTLEFT",
    "HOMECONTRIGHT",
    "HOMECONTTEXT",
    // the rank panel and the rest
    "RANKOVERLAY",
    "CKBUTTOVRATE",
    "XBUTTONOVRATE",
    "TEAMNAMELEFT",
    "TEAMNAMERIGHT",
    "AWAYLEFTBUT",
    "AWAYRIGHTBUT",
    "HOMELEFTBUT",
    "HOMERIGHTBUT",
    "PITCHINGRANKL",
    "PITCHINGRANKR",
    "BATTINGRANKL",
    "BATTINGRANKR",
    "RUNNINGRANKL",
    "RUNNINGRANKR",
    "FIELDINGRANKL",
    "FIELDINGRANKR",
    "POWERRANKL",
    "POWERRANKR",
    "OVERALLRANKL",
    "OVERALLRANKR",
    "INNINGSSTATIC",
    "EFFECTRECTANGLE",
    "CHEATTEAM1",
    "CHEATTEAM2",
    "MODETEXT",
    "SHDMODETEXT",
};
// Counted from the table, so it includes whatever SAVEUI_ELEMENT_NAMES expands to.
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));

// The entry with a null name ends the list and must stay last.
constexpr ScreenNavButton kNavigation[] = {
    {"TBSTATS", SCREEN_TEAMSTATS},
    {"TBTRADE", SCREEN_TRADES},
    {"TBCREATEPLAYER", SCREEN_CREATEENTRY},
    {"TBFREEAGENTS", SCREEN_FREEAGENTS},
    {"TBSTADSELECT", SCREEN_STADPICK},
    {"TBROSTERS", SCREEN_ROSTERS},
    {nullptr, 0},
};

// The slot of a name of the table.
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }

// The state of the open screen. The spinner arrays match the option names in the table: seven game
// options from GOINNINGSTEXT to GOBATTEXT and twelve difficulty options from DODIFFTEXT to
// DOPMETERTEXT.
struct Screen {
    // One place more than there are names, for the null entry that ends the list.
    FeBinding binding[kSlots + 1];
    PadChooser pads;
    bool challenge;
    FeSpinner difficulty, innings;
    FeSpinner gameOptions[7];
    FeSpinner difficultyOptions[12];
};

Screen screen;
// Set when a navigation button leaves this screen and cleared on opening; other code reads and
// writes it through the two accessors below.
int32_t rostersEntryMarker = 0;

void set_states(std::initializer_list<const char*> names, int32_t state) {
    for (const char* name : names) FE_SetButtonState(slot(name), state, 0);
}
void set_faces(std::initializer_list<const char*> names, int32_t face) {
    for (const char* name : names) FE_ShowButtonFace(slot(name), face);
}

// ---- opening ----------------------------------------------------------------------------

void bind() {
    // Every pointer starts as null, so none from an earlier visit's layout is left when
    // SCREEN_Load gets the table.
    for (int32_t i = 0; i < kSlots; ++i) screen.binding[i] = {kNames[i], nullptr};
    screen.binding[kSlots] = {nullptr, nullptr};
}

void show_team(int32_t side, int32_t team) {
    const bool home = side == kHome;
    FE_SetTeamCityAndName(slot(home ? "HOMECITYNAME" : "AWAYCITYNAME"),
                          slot(home ? "HOMETEAMNAME" : "AWAYTEAMNAME"), team);
    FE_SetTeamCityAndName(slot(home ? "SHDHOMECITYNAME" : "SHDAWAYCITYNAME"),
                          slot(home ? "SHDHOMETEAMNAME" : "SHDAWAYTEAMNAME"), team);
    // The match stadium follows the home team, except on return from the stadium chooser, whose
    // visit must not be answered by resetting it to the home park.
    if (home && SCREEN_GetLastScreen() != SCREEN_STADPICK) FE_SetMatchStadium(TEAM_GetHomeStadium(team));
    FE_SetShapeFrame(slot(home ? "LOGOHOME" : "LOGOAWAY"), team);
}

// The higher team number decides for both sides. The opening pair 31 and 30 gives 31: below 32, so
// trades, player creation and free agents stay normal, but not below 30, so the draft is disabled.
// One team of 32 or more disables them all.
void set_tool_states(int32_t home, int32_t visitor) {
    const int32_t highest = home > visitor ? home : visitor;
    const int32_t tools = highest >= kFirstSpecialTeam ? kStateDisabled : kStateNormal;
    const int32_t draft = highest >= kFirstAllStar ? kStateDisabled : kStateNormal;
    set_states({"TBTRADE", "TBCREATEPLAYER", "TBFREEAGENTS", "TRADETXT", "CREATETXT", "FREEAGENTSTXT"},
               tools);
    set_states({"TBDRAFT", "DRAFTTXT"}, draft);
}

void lock_challenge_teams() {
    set_faces({"HOMECONTLEFT", "HOMECONTRIGHT", "AWAYLEFT", "AWAYRIGHT", "HOMELEFT", "HOMERIGHT"},
              kStateDisabled);
    set_states(
        {"TBTRADE", "TRADETXT", "TBCREATEPLAYER", "CREATETXT", "FREEAGENTSTXT", "TBFREEAGENTS", "DRAFTTXT",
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
    // Has to follow set_tool_states, which would otherwise set the locked tools back to normal for
    // low team numbers.
    if (screen.challenge) lock_challenge_teams();
}

void wire_option_spinners() {
    // The lambda lends the shared wiring code this screen's slot lookup, so it can find its
    // buttons by name in another screen's numbering.
    SCREENS_WireOptionSpinners(screen.gameOptions, screen.difficultyOptions,
                               [](const char* name) { return slot(name); });
}

void read_controllers() {
    // The order text, left, right is that of the binding slots in PadChooserSide.
    const int32_t home[3] = {slot("HOMECONTTEXT"), slot("HOMECONTLEFT"), slot("HOMECONTRIGHT")};
    const int32_t visitors[3] = {slot("AWAYCONTTEXT"), slot("AWAYCONTLEFT"), slot("AWAYCONTRIGHT")};
    // In the challenge game a pad held by the home side is moved to the visitors, which fits the
    // home arrows being disabled there. Pads driven by the remote machine are not offered.
    PADCHOOSE_Read(&screen.pads, home, visitors, screen.challenge, false);
}

void wire_choosers() {
    GameSettings* s = SETTINGS_Get();
    FE_Hide(slot("SINGLE"));
    // open sets the mode to exhibition before this runs, so the group hidden one line earlier
    // comes back.
    if (s->gameMode == kExhibition) FE_Show(slot("SINGLE"));
    SCREENS_InitLevelAndInnings(&screen.difficulty, &screen.innings,
                                [](const char* name) { return slot(name); });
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
    // The tests run from left to right, so the load overlay opens only if resuming is still
    // allowed and a held game exists. Only a nonzero result marks the data as saved.
    if (!SAVE_IsNoResume() && SAVE_HasHeldGame() && SAVEUI_OpenKind6(slot("OVLOADSAVE")) != 0)
        SAVE_MarkSaved();
    // Set whether or not the overlay opened, so the offer is not repeated on the next visit while
    // the flag stands.
    SAVE_SetNoResume(true);
}

// The team chooser, the tools and the web page are not offered here.
void disable_tools() {
    // Comes last in open, because show_teams sets some of the same buttons to normal and would
    // undo it.
    set_faces(
        {"TBGAMEOPT", "OPTIONSTXT", "TBDIFFOPT",      "DIFFICULTYTXT", "STATISTICSTXT",  "TBSTATS",
         "TBTRADE",   "TRADETXT",   "TBCREATEPLAYER", "CREATETXT",     "TBFREEAGENTS",   "FREEAGENTSTXT",
         "TBROSTERS", "ROSTERTXT",  "TBDRAFT",        "DRAFTTXT",      "TBSTADSELECT",   "STADIUMSELECTXT",
         "HOMELEFT",  "HOMERIGHT",  "AWAYLEFT",       "AWAYRIGHT",     "INNINGSBUTLEFT", "INNINGSBUTRIGHT",
         "ATBUTTON",  "TBCHEAT",    "CHEATTXT",       "TBREWARD",      "REWARDSTXT"},
        kStateDisabled);
    FEELEM_ShowButtonFaceByName(FELAYOUT_Root(), "QZNETBUT", kStateDisabled);
    FE_SetHelpId(slot("HOMENAMEGROUP"), kNoHelp);
    FE_SetHelpId(slot("AWAYNAMEGROUP"), kNoHelp);
}

// The order matters: the names are bound before loading, and the teams are set before show_teams
// reads them back. The held game is freed only after offer_challenge_save had its chance to resume
// it.
void open() {
    bind();
    SCREEN_Load(screen.binding, "zpicktm.big", "picktm.fel");
    SCREEN_Start();
    GameSettings* s = SETTINGS_Get();
    // Read once here; the rest of the screen goes by this copy.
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

// Back: in the challenge game unsaved data are confirmed first. True when the screen ends.
bool go_back() {
    SFX_Command(kSoundButton);
    // Only an overlay result of 2 goes on to the main menu. With any other the screen stays, and
    // act carries on with the rest of its pass.
    if (screen.challenge && !SAVE_IsSaved()) {
        if (SCREEN_RunOverlay(slot("OVSAVECHECK"), slot("OVSAVECHECKCAN"), slot("OVSAVECHECKOK"), -1) != 2)
            return false;
        // Nothing is written to disk here. The mark only keeps the same question from coming up
        // again for data the player chose to leave.
        SAVE_MarkSaved();
    }
    SCREEN_GoTo(SCREEN_MAINMENU);
    return true;
}

// One pass's action; true when the screen ends.
bool act(uint32_t code) {
    if (code == kCodeForward) {
        // The match is prepared from the two sides' teams before the flow moves on, since this
        // screen ends with the return.
        SETUP_PrepareMatch(FE_GetSideTeam(kHome), FE_GetSideTeam(kVisitor), -1, -1);
        SCREEN_NextInFlow();
        return true;
    }
    if (code == kCodeBack && go_back()) return true;
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    // The marker is set for each of the listed buttons, not just for the rosters one.
    if (SCREEN_HandleNavButtons(kNavigation)) {
        rostersEntryMarker = kRostersFromHere;
        return true;
    }
    // kHome and kVisitor are 0 and 1 and index the chooser's sides directly. Both sides are looked
    // at in every pass, so each can step in the same one.
    for (int32_t s = kHome; s <= kVisitor; ++s) {
        if (FE_IsPressedNow(screen.pads.sides[s].right)) PADCHOOSE_Step(&screen.pads, s, 1);
        if (FE_IsPressedNow(screen.pads.sides[s].left)) PADCHOOSE_Step(&screen.pads, s, -1);
    }
    if (FE_IsPressedNow(slot("DIFFBUTLEFT"))) SCREENS_StepDifficulty(&screen.difficulty, true);
    if (FE_IsPressedNow(slot("DIFFBUTRIGHT"))) SCREENS_StepDifficulty(&screen.difficulty, false);
    // Asks for a redraw of the animation's area on each pass for as long as it is visible.
    if (FE_IsVisible(slot("ATANIM"))) FE_InvalidateAreaOf(slot("ATANIM"));
    return false;
}

}  // namespace

// The parameter hides the slot() function here. A number outside the table gives null.
const char* PICKTEAM_SlotName(int32_t slot) { return slot >= 0 && slot < kSlots ? kNames[slot] : nullptr; }

int32_t FE_GetRostersEntryMarker() { return rostersEntryMarker; }
void FE_SetRostersEntryMarker(int32_t marker) { rostersEntryMarker = marker; }

// Always returns 0. The next screen is chosen inside act through the SCREEN_ calls, not by this
// value.
int32_t PICKTEAM_Screen() {
    open();
    SCREENS_RunLoop(act);
    return 0;
}
