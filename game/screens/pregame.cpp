/*
 * Runs the options screen shown before a play-off or season match. open() loads the layout, shows
 * the teams and the round or date, and saves the pad sides, level and innings before the player
 * can change them; act() then handles one pass of input at a time. Changes go straight into the
 * shared settings, so go_back() has to write the saved values back, while go_forward() only
 * finishes the match preparation and moves the flow on. Elements are found by name through slot(),
 * whose numbers are the order of the name table that open() binds.
 */
#include "game/screens/pregame.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/frontend/optui.h"
#include "game/ingame/pad.h"
#include "game/league/difficulty.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/league/simblock.h"
#include "game/screens/levelspin.h"
#include "game/screens/padchoose.h"
#include "game/screens/picktm.h"
#include "game/screens/playoff.h"
#include "game/screens/screenloop.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"

namespace {

constexpr int32_t kSoundWeb = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr int32_t kPads = 5;
constexpr int32_t kRoundTexts[3] = {1030, 1031, 705};
constexpr int32_t kFirstMonthText = 173;
constexpr int32_t kFirstStadiumText = 607, kOtherStadiumText = 632, kLeagueTeams = 30;
constexpr int32_t kOneInningText = 780, kInningsText = 287;

// The game-option and difficulty sub-option elements are the pick-team screen's, by name.
void append_pick_team_run(std::vector<std::string>& out, const char* first, const char* last) {
    // Copies from first up to and including last. If first is not among the pick-team names
    // nothing is added; if last does not follow it, the copy runs to the end of that list.
    bool in = false;
    for (int32_t slot = 0; PICKTEAM_SlotName(slot) != nullptr; ++slot) {
        const char* name = PICKTEAM_SlotName(slot);
        if (std::strcmp(name, first) == 0) in = true;
        if (in) out.emplace_back(name);
        if (in && std::strcmp(name, last) == 0) return;
    }
}

std::vector<std::string> build_names() {
    std::vector<std::string> n = {"HELPTEXT1",   "TBREWARD",    "TBCHEAT",        "TBGAMEOPT",
                                  "TBDIFFOPT",   "TBROSTERS",   "CHEATTXT",       "STADNAME",
                                  "SHDSTADNAME", "GAMEOPTIONS", "CHECKBUTTONOV3", "XBUTTONOV3"};
    // The borrowed runs go in the middle of the list, so slot numbers after them shift whenever
    // the pick-team screen's runs change length. Use slot() here instead of fixed numbers.
    append_pick_team_run(n, "GOINNINGSTEXT", "BATBUTRIGHT");
    for (const char* name :
         {"CONTGROUP",       "AWAYCONTLEFT",    "AWAYCONTRIGHT",  "AWAYCONTTEXT",    "HOMECONTLEFT",
          "HOMECONTRIGHT",   "HOMECONTTEXT",    "SINGLE",         "INNINGSBUTLEFT",  "INNINGSBUTRIGHT",
          "INNINGSTEXT",     "INNINGSSTATIC",   "DIFFBUTLEFT",    "DIFFBUTRIGHT",    "DIFFICULTYTEXT",
          "LOGOAWAY",        "LOGOHOME",        "HOMENAMEGROUP",  "AWAYNAMEGROUP",   "HOMECITYNAME",
          "AWAYCITYNAME",    "HOMETEAMNAME",    "AWAYTEAMNAME",   "SHDAWAYTEAMNAME", "SHDAWAYCITYNAME",
          "SHDHOMETEAMNAME", "SHDHOMECITYNAME", "DIFFICULTYOVER", "XBUTTONOV5",      "CHECKBUTTONOV5"})
        n.emplace_back(name);
    append_pick_team_run(n, "DODIFFTEXT", "DOPMETERRIGHT");
    for (const char* name : {"MODETEXT1", "SHDMODETEXT1", "MODETEXT2", "SHDMODETEXT2", "PDATEGROUP",
                             "SDATEGROUP", "ROUNDNAME", "SEAMONTH", "SEADATE"})
        n.emplace_back(name);
    return n;
}

const std::vector<std::string>& names() {
    // Built on the first call and kept: the bindings and PREGAME_SlotName point into these
    // strings.
    static const std::vector<std::string> table = build_names();
    return table;
}

int32_t slot(const char* name) {
    for (size_t i = 0; i < names().size(); ++i)
        if (names()[i] == name) return static_cast<int32_t>(i);
    // A name that is not in the table gives -1, and callers pass the result on unchecked, so spell
    // new names exactly as in the table.
    return -1;
}

constexpr ScreenNavButton kNavigation[] = {{"TBROSTERS", SCREEN_ROSTERS}, {nullptr, 0}};

struct Screen {
    std::vector<FeBinding> binding;
    PadChooser pads;
    FeSpinner level, innings;
    FeSpinner gameOptions[OPTUI_GAMEOPTIONS];
    FeSpinner difficultyOptions[OPTUI_DIFFICULTY];
    // Taken in open() and written back by go_back(); nothing else on the screen changes them.
    int32_t savedSides[kPads];
    int32_t savedLevel, savedInnings;
    bool season;
};
Screen screen;

bool season_flow() { return SCREEN_runner.flow == FLOW_SEASON || SCREEN_runner.flow == FLOW_SEASONRESUMED; }

void show_both(const char* a, const char* b, bool shown) {
    for (const char* name : {a, b}) shown ? FE_Show(slot(name)) : FE_Hide(slot(name));
}

void show_teams() {
    const int32_t home = FE_GetSideTeam(0), visitors = FE_GetSideTeam(1);
    FE_SetShapeFrame(slot("LOGOAWAY"), visitors);
    FE_SetShapeFrame(slot("LOGOHOME"), home);
    FE_SetTeamCityAndName(slot("AWAYCITYNAME"), slot("AWAYTEAMNAME"), visitors);
    FE_SetTeamCityAndName(slot("SHDAWAYCITYNAME"), slot("SHDAWAYTEAMNAME"), visitors);
    FE_SetTeamCityAndName(slot("HOMECITYNAME"), slot("HOMETEAMNAME"), home);
    FE_SetTeamCityAndName(slot("SHDHOMECITYNAME"), slot("SHDHOMETEAMNAME"), home);
    const int32_t stadium = home < kLeagueTeams ? kFirstStadiumText + home : kOtherStadiumText;
    FE_SetTextId(slot("STADNAME"), stadium);
    FE_SetTextId(slot("SHDSTADNAME"), stadium);
}

void show_round_or_date() {
    show_both("MODETEXT1", "SHDMODETEXT1", !screen.season);
    show_both("MODETEXT2", "SHDMODETEXT2", screen.season);
    screen.season ? FE_Hide(slot("PDATEGROUP")) : FE_Show(slot("PDATEGROUP"));
    screen.season ? FE_Show(slot("SDATEGROUP")) : FE_Hide(slot("SDATEGROUP"));
    if (!screen.season) {
        const int32_t round = PLAYOFF_Round(PLAYOFF_Record());
        // Rounds of 3 and above use the last text, which keeps the index inside the three entries.
        FE_SetTextId(slot("ROUNDNAME"), kRoundTexts[round < 3 ? round : 2]);
        return;
    }
    // The month sits in bits 9 to 12 and the day in bits 13 to 18. A word of 124928 holds month 4
    // and day 15, which gives text 177 and "15".
    const uint32_t date = SEASON_RecordWord(SEASON_CURRENT_GAME);
    FE_SetTextId(slot("SEAMONTH"), kFirstMonthText + static_cast<int32_t>((date >> 9) & 15));
    char day[16];
    std::snprintf(day, sizeof day, "%i", static_cast<int>((date >> 13) & 63));
    FE_SetText(slot("SEADATE"), day);
}

void show_innings_word() {
    FE_SetTextId(slot("INNINGSSTATIC"), SETTINGS_Get()->innings == 0 ? kOneInningText : kInningsText);
}

void read_controllers() {
    const int32_t home[3] = {slot("HOMECONTTEXT"), slot("HOMECONTLEFT"), slot("HOMECONTRIGHT")};
    const int32_t visitors[3] = {slot("AWAYCONTTEXT"), slot("AWAYCONTLEFT"), slot("AWAYCONTRIGHT")};
    PADCHOOSE_Read(&screen.pads, home, visitors, false, true);
}

void wire_option_spinners() {
    SCREENS_WireOptionSpinners(screen.gameOptions, screen.difficultyOptions, slot);
    // These starting values are set after the wiring, one for each game option in spinner order; a
    // new option needs its own entry, or it starts at 0.
    static constexpr int32_t kStart[OPTUI_GAMEOPTIONS] = {4, 0, 0, 2, 0, 1, 1};
    for (int32_t i = 0; i < OPTUI_GAMEOPTIONS; ++i) FE_SetSpinnerValue(&screen.gameOptions[i], kStart[i]);
}

void open() {
    screen.binding.clear();
    for (const std::string& name : names()) screen.binding.push_back({name.c_str(), nullptr});
    // The null pair ends the list. All entries go in before data() is taken, as a later push_back
    // could move the storage.
    screen.binding.push_back({nullptr, nullptr});
    SCREEN_Load(screen.binding.data(), "zplypre.big", "playpre.fel");
    SCREEN_Start();
    FE_Hide(slot("TBCHEAT"));
    FE_Hide(slot("CHEATTXT"));
    GameSettings* s = SETTINGS_Get();
    // Weather and time of day are set again on every entry, so a choice left from an earlier match
    // does not carry over.
    s->weatherChoice = 2;
    s->timeOfDayChoice = 0;
    PAD_ApplyDeviceTypes();
    // show_round_or_date() and go_forward() read this flag, so it is set before either can run.
    screen.season = season_flow();
    show_teams();
    show_round_or_date();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    wire_option_spinners();
    // The sides are saved before PADCHOOSE_Read gets the pads, so that back restores what the
    // player came in with.
    for (int32_t pad = 0; pad < kPads; ++pad) screen.savedSides[pad] = FE_GetPadSide(pad);
    read_controllers();
    screen.savedLevel = s->difficultyLevel;
    screen.savedInnings = s->innings;
    SCREENS_InitLevelAndInnings(&screen.level, &screen.innings, slot);
    show_innings_word();
}

void go_back() {
    SFX_Command(kSoundWeb);
    GameSettings* s = SETTINGS_Get();
    // The level goes back through DIFF_Apply rather than by writing difficultyLevel alone.
    DIFF_Apply(screen.savedLevel);
    s->innings = static_cast<uint8_t>(screen.savedInnings);
    for (int32_t pad = 0; pad < kPads; ++pad) FE_SetPadSide(pad, screen.savedSides[pad]);
    SCREEN_PrevInFlow();
    // A game simulated from the hub behind us starts from a fresh block.
    SIM_Block.reserved88938[0] = 0;
}

// The overlay takes the input and the pointer until the option routine ends it.
void enter_overlay(const char* name) {
    SFX_Command(kSoundWeb);
    FE_Show(slot(name));
    FE_SetInputLayer(slot(name));
    FE_ClipMouseToElement(slot(name));
}

void game_options() {
    enter_overlay("GAMEOPTIONS");
    OPTUI_GameOptionsOverlay(screen.gameOptions, &screen.innings, slot("CHECKBUTTONOV3"), slot("XBUTTONOV3"),
                             slot("INNINGSTEXT"), nullptr);
    // The overlay works on the same innings spinner as this screen, so the word beside the number
    // is chosen again when it ends.
    show_innings_word();
    // The fielding view may have changed: the mouse rule and the arrows' help follow it.
    read_controllers();
}

void difficulty_options() {
    enter_overlay("DIFFICULTYOVER");
    OPTUI_DifficultyOverlay(screen.difficultyOptions, &screen.level, slot("CHECKBUTTONOV5"),
                            slot("XBUTTONOV5"), slot("DIFFICULTYTEXT"), nullptr);
}

void go_forward() {
    // Only the season flow loads team upgrades into the match, side 0 being home and side 1 the
    // visitors; the play-off flow skips this.
    if (screen.season) {
        TEAM_LoadUpgradesToMatch(0, FE_GetSideTeam(0));
        TEAM_LoadUpgradesToMatch(1, FE_GetSideTeam(1));
    }
    SETUP_PickTimeOfDay();
    SCREEN_NextInFlow();
}

// One pass's action; true when the screen ends.
bool act(uint32_t code) {
    // Forward and back are tested first, so a button pressed in the same pass is dropped once the
    // screen is leaving.
    if (code == kCodeForward) {
        go_forward();
        return true;
    }
    if (code == kCodeBack) {
        go_back();
        return true;
    }
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    // Only the sound is played here. The move to the rosters comes from kNavigation in the next
    // call, which ends the pass, so the sound has to come first.
    if (FE_IsPressedNowByName("TBROSTERS")) SFX_Command(kSoundWeb);
    if (SCREEN_HandleNavButtons(kNavigation)) return true;
    if (FE_IsPressedNow(slot("TBGAMEOPT"))) {
        game_options();
        // Leaves the pass after an overlay, so the buttons below are not tested with the press
        // that opened it.
        return false;
    }
    if (FE_IsPressedNow(slot("TBDIFFOPT"))) {
        difficulty_options();
        return false;
    }
    if (FE_IsPressedNow(slot("TBREWARD"))) {
        SCREEN_GoTo(SCREEN_REWARDS);
        return true;
    }
    // Each side has its own pair of arrows: right steps that side's controller choice by 1, left
    // by -1.
    for (int32_t side = 0; side < 2; ++side) {
        if (FE_IsPressedNow(screen.pads.sides[side].right)) PADCHOOSE_Step(&screen.pads, side, 1);
        if (FE_IsPressedNow(screen.pads.sides[side].left)) PADCHOOSE_Step(&screen.pads, side, -1);
    }
    if (FE_IsPressedNow(slot("DIFFBUTLEFT"))) SCREENS_StepDifficulty(&screen.level, true);
    if (FE_IsPressedNow(slot("DIFFBUTRIGHT"))) SCREENS_StepDifficulty(&screen.level, false);
    if (FE_IsPressedNow(slot("INNINGSBUTLEFT")) || FE_IsPressedNow(slot("INNINGSBUTRIGHT"))) {
        // Unlike the level, the innings are not stepped here; either arrow just copies the
        // spinner's present value into the settings, and the word follows it.
        SETTINGS_Get()->innings = static_cast<uint8_t>(screen.innings.value);
        show_innings_word();
    }
    return false;
}

}  // namespace

const char* PREGAME_SlotName(int32_t n) {
    return n >= 0 && n < static_cast<int32_t>(names().size()) ? names()[n].c_str() : nullptr;
}

int32_t PREGAME_Screen() {
    open();
    SCREENS_RunLoop(act);
    return 0;
}
