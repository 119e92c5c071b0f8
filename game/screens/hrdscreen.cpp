/*
 * Runs the set-up screen of the home-run contest, where each of two sides picks a team and enters
 * one player, and the variant, difficulty, innings, stadium and controllers are chosen.
 * HRD_SetupScreen loads the layout in open, hands act to the frame loop and frees the photos in
 * close. Choices meant for the match go to HRD_setup and the game settings, while the shared
 * screen object holds what is on show: teams, player lists, scroll positions and pad choices. In a
 * frame, act handles the two sides, then the options, and the back and forward codes last, so
 * going forward uses that frame's changes.
 */
#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/feutil.h"
#include "game/frontend/fewidget.h"
#include "game/ingame/padnet.h"
#include "game/league/difficulty.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/match/matchstate.h"
#include "game/screens/hrdscreen.h"
#include "game/screens/hrdsetup.h"
#include "game/screens/hrdteamov.h"
#include "game/screens/levelspin.h"
#include "game/screens/screenloop.h"
#include "game/shell/instance.h"
#include "game/shell/joycfg.h"
#include "game/shell/lang.h"

namespace {

constexpr int32_t kSoundScroll = 1005, kSoundArrow = 1006, kSoundChosen = 1007, kSoundRefused = 1008,
                  kSoundAdded = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr int32_t kLeft = 0, kRight = 1, kSides = 2;
// Sides as FE_SetPadSide numbers them, which runs against kLeft and kRight: the left participant
// is 0 there but plays side 1 here. Convert with pad_side.
constexpr int32_t kHomeSide = 0, kVisitorSide = 1, kNoSide = 2;
constexpr int32_t kFreeKind = 3, kLegendsKind = 2;
constexpr int32_t kFreshLeftTeam = 30, kFreshRightTeam = 31;
constexpr int32_t kRows = 10;
// read_controllers offers pads from the first four slots but clears the side of five, so the fifth
// is taken off its side without being a choice.
constexpr int32_t kPadSlots = 4, kAllPadSlots = 5;
constexpr int32_t kFaceNormal = 0, kFaceHighlighted = 2, kFaceDisabled = 3;
// A mask, so HRD_setup.options & kVariantBit is 0 or 2, not 0 or 1; show_option_texts turns it
// into an index before using kVariantTexts.
constexpr int32_t kVariantBit = 2;
constexpr int32_t kRowWidth = 135, kParticipantWidth = 95;
constexpr int32_t kLegendsCity = 1095, kLegendsName = 1298;
constexpr int32_t kVariantTexts[2] = {1248, 1312};
constexpr int32_t kLevelTexts[3] = {354, 339, 210};
// Indexed by the innings setting, which runs 0 to 4; index 0 is the one that goes with
// kOneInningStatic.
constexpr int32_t kInningsTexts[5] = {483, 485, 487, 489, 491};
constexpr int32_t kOneInningStatic = 780, kInningsStatic = 287;
constexpr int32_t kLegendsTitle = 1244, kContestTitle = 945;
// Indexed by device type; show_controller writes "CPU" for a type outside 0 to 8.
constexpr const char* kControllerNames[9] = {"Keyboard",    "Gamepad", "Gamepad",    "Joystick", "Mouse",
                                             "XTerminator", "Gamepad", "Sidewinder", "WingMan"};
// A name's position here is its slot number, so the order matters. The block from TEAMGROUPL to
// the first SCROLLBARAWAY is repeated in the same order for the right side, and PLAYERNAME1 to 10
// and HRTEXT1 to 10 must stay consecutive because rows are reached by adding to the first. A name
// put into one side's block needs a partner at the same place in the other.
constexpr const char* kNames[] = {
    "HELPTEXT1",     "SCREENTITLE",    "SCREENTITLEHRL",  "SCREENTITLEZHT", "TYPESELECT",    "INNINGSELECT",
    "DIFFSELECT",    "TEAMGROUPL",     "CITYNAME",        "SHDCITYNAME",    "TEAMNAME",      "SHDTEAMNAME",
    "TEAMLOGO",      "TEAMLEFT",       "TEAMRIGHT",       "TEAMNAMEGROUP",  "ROSTERGROUPL",  "ROSTSCROLLBAR",
    "PLAYERNAME1",   "PLAYERNAME2",    "PLAYERNAME3",     "PLAYERNAME4",    "PLAYERNAME5",   "PLAYERNAME6",
    "PLAYERNAME7",   "PLAYERNAME8",    "PLAYERNAME9",     "PLAYERNAME10",   "HRTEXT1",       "HRTEXT2",
    "HRTEXT3",       "HRTEXT4",        "HRTEXT5",         "HRTEXT6",        "HRTEXT7",       "HRTEXT8",
    "HRTEXT9",       "HRTEXT10",       "PLAYERGROUPL",    "PHOTO",          "PLAYERNAME",    "TEAMOVERLEFT",
    "ATEAMNAME1",    "ATEAMNAME2",     "ATEAMNAME3",      "ATEAMNAME4",     "ATEAMNAME5",    "ATEAMNAME6",
    "ATEAMNAME7",    "ATEAMNAME8",     "ATEAMNAME9",      "ATEAMNAME10",    "ATEAMNAME11",   "ATEAMNAME12",
    "ATEAMNAME13",   "ATEAMNAME14",    "ATEAMNAME15",     "ATEAMNAME16",    "XBUTTONOV1",    "SCROLLBARAWAY",
    "TEAMGROUPR",    "CITYNAME",       "SHDCITYNAME",     "TEAMNAME",       "SHDTEAMNAME",   "TEAMLOGO",
    "TEAMLEFT",      "TEAMRIGHT",      "TEAMNAMEGROUP",   "ROSTERGROUPR",   "ROSTSCROLLBAR", "PLAYERNAME1",
    "PLAYERNAME2",   "PLAYERNAME3",    "PLAYERNAME4",     "PLAYERNAME5",    "PLAYERNAME6",   "PLAYERNAME7",
    "PLAYERNAME8",   "PLAYERNAME9",    "PLAYERNAME10",    "HRTEXT1",        "HRTEXT2",       "HRTEXT3",
    "HRTEXT4",       "HRTEXT5",        "HRTEXT6",         "HRTEXT7",        "HRTEXT8",       "HRTEXT9",
    "HRTEXT10",      "PLAYERGROUPR",   "PHOTO",           "PLAYERNAME",     "TEAMOVERRIGHT", "ATEAMNAME1",
    "ATEAMNAME2",    "ATEAMNAME3",     "ATEAMNAME4",      "ATEAMNAME5",     "ATEAMNAME6",    "ATEAMNAME7",
    "ATEAMNAME8",    "ATEAMNAME9",     "ATEAMNAME10",     "ATEAMNAME11",    "ATEAMNAME12",   "ATEAMNAME13",
    "ATEAMNAME14",   "ATEAMNAME15",    "ATEAMNAME16",     "XBUTTONOV1",     "SCROLLBARAWAY", "MODELEFT",
    "MODERIGHT",     "HRDMODETEXT",    "DIFFTEXT",        "DIFFLEFT",       "DIFFRIGHT",     "GAMELENTEXT",
    "SHGAMELENTEXT", "INNINGSSTATIC",  "SHINNINGS",       "GAMELENLEFT",    "GAMELENRIGHT",  "CONTROLGRP",
    "AWAYCONTLEFT",  "AWAYCONTRIGHT",  "AWAYCONTTEXT",    "HOMECONTLEFT",   "HOMECONTRIGHT", "HOMECONTTEXT",
    "FORWARD",       "BACK",           "TBGAMEOPT",       "GAMEOPTTXT",     "GAMEOPTIONS",   "CHECKBUTTONOV3",
    "XBUTTONOV3",    "INNINGBUTLEFT",  "INNINGBUTRIGHT",  "GOINNINGSTEXT",  "OUTBUTLEFT",    "OUTBUTRIGHT",
    "GOOUTSTEXT",    "RADARBUTLEFT",   "RADARBUTRIGHT",   "GORADARTEXT",    "WINDBUTLEFT",   "WINDBUTRIGHT",
    "GOWINDTEXT",    "WEATHERBUTLEFT", "WEATHERBUTRIGHT", "GOWEATHERTEXT",  "TIMEBUTLEFT",   "TIMEBUTRIGHT",
    "GOTIMETEXT",    "BATBUTLEFT",     "BATBUTRIGHT",     "GOBATTEXT",      "STADSELECTTXT", "TBSTADSELECT",
    "MODETEXT",      "SHDMODETEXT",    "QZNETBUT",
};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));

// Names common to both sides stand in the table twice, and side_slot relies on getting the left
// block's position for them.
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }
constexpr int32_t kLeftBase = slot("TEAMGROUPL"), kRightBase = slot("TEAMGROUPR");
// The blocks must be equally long: 60 - 7 and 113 - 60 both give 53. This catches a name added to
// one block only, but not two names swapped inside a block.
static_assert(kRightBase - kLeftBase == slot("MODELEFT") - kRightBase);
// A side's element: both sides' blocks hold the same names in the same order.
int32_t side_slot(int32_t side, const char* name) {
    // Callers pass the left block's name for either side, so ROSTERGROUPL with kRight gives
    // ROSTERGROUPR. CITYNAME is slot 8 on the left and 60 + 8 - 7 = 61 on the right.
    return (side == kLeft ? kLeftBase : kRightBase) + slot(name) - kLeftBase;
}

// list is built for team, and scroll is an offset into list. A new team therefore has to go
// through HRD_FillTeamPanel, or a pressed row would enter a player from the old team's list.
struct Side {
    int32_t team;
    HrdPlayerList list;
    int32_t keys[HRD_LIST_SIZE];
    int32_t scroll;
    HrdPhoto photo;
};

// Only the first count entries of list are valid. With two pads, choices 0 and 1 are the pads and
// 2 is the CPU.
struct Controllers {
    int32_t list[kPadSlots];
    int32_t count;
    int32_t choice[kSides];  // list index; `count` is the CPU
};

struct Screen {
    // One entry more than there are names, for the null name that open puts at the end.
    FeBinding binding[kSlots + 1];
    Side sides[kSides];
    Controllers pads;
    int32_t difficulty;
    FeSpinner options[7];
    bool forwardDown;
};

// Outlives a visit to the screen. A side without a participant comes back with the team it last
// showed, unless the set-up starts afresh or the contest's kind supplies the team.
Screen screen;

GameSettings& S() { return *SETTINGS_Get(); }
void set_faces(std::initializer_list<int32_t> slots, int32_t face) {
    for (int32_t s : slots) FE_ShowButtonFace(s, face);
}
void show(int32_t s, bool on) {
    if (on)
        FE_Show(s);
    else
        FE_Hide(s);
}

// ---- the team panels --------------------------------------------------------------------

void set_side_controls(int32_t side, int32_t face) {
    set_faces({side_slot(side, "TEAMLEFT"), side_slot(side, "TEAMRIGHT"), side_slot(side, "CITYNAME"),
               side_slot(side, "TEAMNAME")},
              face);
}

bool both_set() { return HRD_setup.count >= HRD_MAX_PARTICIPANTS; }
// 255 stands for the CPU, so this is false when the CPU plays both participants, and forward then
// refuses to go on.
bool any_controller() { return HRD_setup.pads[0] != 255 || HRD_setup.pads[1] != 255; }

// A hidden FORWARD also keeps disabled_forward_pressed quiet, so the refusal sound is not heard
// before both participants are in.
void show_controls() {
    show(slot("CONTROLGRP"), both_set());
    show(slot("FORWARD"), both_set());
}

// The roster and the entered player take turns on the panel. HRD_ShowParticipant is called only
// for an entered side because it reads that side's team and slot from HRD_setup.
void show_participant_side(int32_t side) {
    const bool entered = HRD_setup.inUse[side] != 0;
    show(side_slot(side, "ROSTERGROUPL"), !entered);
    show(side_slot(side, "PLAYERGROUPL"), entered);
    set_side_controls(side, entered ? kFaceDisabled : kFaceNormal);
    if (entered) HRD_ShowParticipant(side);
}

// ---- controllers ------------------------------------------------------------------------

int32_t pad_at(int32_t index) {
    // The CPU's index equals count, so it comes out as -1 too; callers need just the one test for
    // a negative pad.
    return index >= 0 && index < screen.pads.count ? screen.pads.list[index] : -1;
}

void show_controller(int32_t side) {
    const int32_t pad = pad_at(screen.pads.choice[side]);
    const int32_t type = pad >= 0 ? JOYCFG_DeviceTypeOfSlot(pad) : -1;
    FE_SetText(slot(side == kRight ? "HOMECONTTEXT" : "AWAYCONTTEXT"),
               type >= 0 && type < 9 ? kControllerNames[type] : "CPU");
}

// The right participant plays the home side, the left the visitors.
int32_t pad_side(int32_t side) { return side == kRight ? kHomeSide : kVisitorSide; }

// Keeps pad numbers rather than list indexes, because list is rebuilt on each visit and an index
// could then mean another pad.
void store_controllers() {
    for (int32_t side = kLeft; side <= kRight; ++side) {
        const int32_t pad = pad_at(screen.pads.choice[side]);
        HRD_setup.pads[side] = static_cast<uint8_t>(pad >= 0 ? pad : 255);
    }
}

// Turns the pad numbers in HRD_setup into list indexes. With pads 0 and 2 available and both
// participants at 255, list is {0, 2} and both choices start at 2, the CPU; the right one then
// becomes 0, and HRD_setup.pads ends as {255, 0}.
void read_controllers() {
    Controllers& c = screen.pads;
    c.count = 0;
    for (int32_t pad = 0; pad < kPadSlots; ++pad)
        if (JOYCFG_IsSlotAvailable(pad) || PAD_IsRemoteSlot(pad)) c.list[c.count++] = pad;
    bool found = false;
    for (int32_t side = kLeft; side <= kRight; ++side) {
        // Starts as the CPU and stays so when the saved pad is no longer in the list.
        c.choice[side] = c.count;
        for (int32_t i = 0; i < c.count; ++i)
            if (HRD_setup.pads[side] == c.list[i]) c.choice[side] = i, found = true;
    }
    // When neither saved pad is found, the right participant gets the first one; with two CPU
    // players the way forward would be shut.
    if (!found && c.count > 0) c.choice[kRight] = 0;
    // Old assignments go first, or a pad that nobody holds now would keep its former side. If both
    // participants share a pad, the right one is set last and so decides its side.
    for (int32_t pad = 0; pad < kAllPadSlots; ++pad) FE_SetPadSide(pad, kNoSide);
    for (int32_t side = kLeft; side <= kRight; ++side) {
        if (pad_at(c.choice[side]) >= 0) FE_SetPadSide(pad_at(c.choice[side]), pad_side(side));
        show_controller(side);
    }
    // Saves the fallbacks made above as well, since any_controller looks at HRD_setup and not at
    // the choices.
    store_controllers();
}

void step_controller(int32_t side, int32_t direction) {
    SFX_Command(kSoundArrow);
    Controllers& c = screen.pads;
    const int32_t before = c.choice[side];
    const int32_t other = c.choice[1 - side];
    // Steps round count + 1 choices, the CPU being the last; the extra count + 1 keeps the sum
    // from going negative. With two pads, a step down from 0 is (0 - 1 + 3) % 3 = 2, the CPU. With
    // no pads the result is 0, which is still the CPU.
    c.choice[side] = (before + direction + c.count + 1) % (c.count + 1);
    // The pad left behind stays with the other participant when both had it.
    if (pad_at(before) >= 0) FE_SetPadSide(pad_at(before), before == other ? pad_side(1 - side) : kNoSide);
    // Comes after the old pad is let go. A pad the other participant already holds moves to this
    // side, though both keep it as their choice.
    if (pad_at(c.choice[side]) >= 0) FE_SetPadSide(pad_at(c.choice[side]), pad_side(side));
    show_controller(side);
}

// ---- options texts ----------------------------------------------------------------------

void show_option_texts() {
    const bool target = (HRD_setup.options & kVariantBit) != 0;
    FE_SetTextId(slot("HRDMODETEXT"), kVariantTexts[target ? 1 : 0]);
    // A setting above the table's end falls back to entry 0, which keeps the index inside the
    // array; option_controls does the same before it steps.
    const int32_t level = S().difficultyLevel <= 2 ? S().difficultyLevel : 0;
    FE_SetTextId(slot("DIFFTEXT"), kLevelTexts[level]);
    const int32_t innings = S().innings <= 4 ? S().innings : 0;
    FE_SetTextId(slot("GAMELENTEXT"), kInningsTexts[innings]);
    FE_SetTextId(slot("SHGAMELENTEXT"), kInningsTexts[innings]);
    FE_SetTextId(slot("INNINGSSTATIC"), innings == 0 ? kOneInningStatic : kInningsStatic);
    FE_SetTextId(slot("SHINNINGS"), innings == 0 ? kOneInningStatic : kInningsStatic);
}

// The side's team overlay.
HrdTeamOverlay team_overlay(int32_t side) {
    return {side_slot(side, "TEAMOVERLEFT"), side_slot(side, "ATEAMNAME1"), side_slot(side, "XBUTTONOV1"),
            side_slot(side, "SCROLLBARAWAY")};
}

// ---- entry ------------------------------------------------------------------------------

void show_titles(int32_t kind) {
    // Hiding all five first lets each branch name just what it shows. A kind other than kFreeKind
    // and kLegendsKind takes the last branch and gets neither TYPESELECT nor INNINGSELECT.
    for (const char* name : {"SCREENTITLE", "SCREENTITLEHRL", "SCREENTITLEZHT", "TYPESELECT", "INNINGSELECT"})
        FE_Hide(slot(name));
    if (kind == kFreeKind) {
        for (const char* name : {"SCREENTITLE", "TYPESELECT", "INNINGSELECT"}) FE_Show(slot(name));
    } else if (kind == kLegendsKind) {
        FE_Show(slot("SCREENTITLEHRL"));
        FE_Show(slot("INNINGSELECT"));
    } else {
        FE_Show(slot("SCREENTITLEZHT"));
    }
    const int32_t title = kind == kLegendsKind ? kLegendsTitle : kContestTitle;
    FE_SetTextId(slot("MODETEXT"), title);
    FE_SetTextId(slot("SHDMODETEXT"), title);
}

void open() {
    for (int32_t i = 0; i < kSlots; ++i) screen.binding[i] = {kNames[i], nullptr};
    screen.binding[kSlots] = {nullptr, nullptr};
    // Must come before HRD_InitSetup, which frees both photos on a fresh start; close freed those
    // of the previous visit.
    for (Side& side : screen.sides) side.photo = {nullptr, nullptr};
    screen.difficulty = S().difficultyLevel;
    screen.forwardDown = false;
    SCREEN_Load(screen.binding, "zZHT.big", "zenhtour.fel");
    SCREEN_Start();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    const int32_t last = SCREEN_GetLastScreen();
    // Arriving from the main menu or the top-ten screen starts a new set-up, while a return from
    // elsewhere, such as the stadium screen, keeps the entered participants. The layout has to be
    // loaded by now, since this shows and hides its elements.
    HRD_InitSetup(last == SCREEN_MAINMENU || last == SCREEN_TOPTEN);
    const int32_t kind = HRD_setup.kind;
    show_titles(kind);
    // The teams come from HRD_setup here, and the name button is disabled to match side_controls,
    // which removes a participant only under kFreeKind.
    if (kind != kFreeKind) {
        for (int32_t side = kLeft; side <= kRight; ++side) {
            screen.sides[side].team = HRD_setup.displayTeams[side];
            FE_ShowButtonFace(side_slot(side, "PLAYERNAME"), kFaceDisabled);
        }
    }
    HRD_FillTeamPanel(kLeft);
    HRD_FillTeamPanel(kRight);
    for (int32_t side = kLeft; side <= kRight; ++side) {
        HRD_BindTeamOverlay(team_overlay(side));
        if (HRD_setup.inUse[side]) HRD_ShowParticipant(side);
    }
    // Has to follow HRD_InitSetup, which resets both pads to 255 on a fresh start.
    read_controllers();
    // Skipped on the way back from the stadium screen, where setting the contest's stadium again
    // would replace the one just picked.
    if (last != SCREEN_STADPICK) HRD_SetContestStadium(HRD_setup.options & kVariantBit);
}

void close() {
    for (Side& side : screen.sides) HRD_FreePhoto(&side.photo);
    SETUP_PickTimeOfDay();
}

// ---- each frame -------------------------------------------------------------------------

void change_team(int32_t side, int32_t team) {
    screen.sides[side].team = team;
    // Cleared before the panel is filled, because the scroll bar and rows are drawn from it; an
    // old offset could lie past the end of a shorter list.
    screen.sides[side].scroll = 0;
    HRD_FillTeamPanel(side);
}

void remove_participant(int32_t side) {
    SFX_Command(kSoundAdded);
    HRD_RemoveParticipant(side);
    show_participant_side(side);
    show_controls();
}

void add_participant(int32_t side, int32_t row) {
    Side& s = screen.sides[side];
    // row counts from the top visible row, so scroll has to be added: row 3 at scroll 5 is list
    // entry 8. A refusal leaves the panel as it was.
    if (!HRD_AddParticipant(&s.list, s.scroll + row, side)) {
        SFX_Command(kSoundRefused);
        return;
    }
    SFX_Command(kSoundAdded);
    show_participant_side(side);
    show_controls();
}

// The city and name buttons light up while the pointer is over the side's team-name group.
void highlight_names(int32_t side) {
    const bool over = FE_MouseOver(side_slot(side, "TEAMNAMEGROUP")) != 0;
    for (const char* name : {"CITYNAME", "TEAMNAME"}) {
        const int32_t s = side_slot(side, name);
        const int32_t face = FE_GetButtonFace(s);
        // Only the normal and highlighted faces are exchanged, so the disabled face of a side with
        // an entered player stays.
        if (over && face == kFaceNormal) FE_SetButtonState(s, kFaceHighlighted, 0);
        if (!over && face == kFaceHighlighted) FE_SetButtonState(s, kFaceNormal, 0);
    }
}

// The team can be changed and a row pressed only while the side is empty. Since s is a reference,
// each test sees the team left by the one before it in the same frame.
void side_controls(int32_t side) {
    Side& s = screen.sides[side];
    const int32_t bar = side_slot(side, "ROSTSCROLLBAR");
    const int32_t value = FE_GetValue(bar);
    // A value outside the list or equal to the current scroll is ignored, so the rows are refilled
    // and the sound played only when the bar has moved.
    if (value >= 0 && value != s.scroll && value < HRD_LIST_SIZE) {
        s.scroll = value;
        HRD_FillRosterRows(side);
        SFX_Command(kSoundScroll);
    }
    const bool entered = HRD_setup.inUse[side] != 0;
    if (!entered && FE_IsPressedNow(side_slot(side, "TEAMNAMEGROUP"))) {
        const int32_t team = HRD_ChooseTeamOverlay(s.team, side);
        if (team != s.team) change_team(side, team);
    }
    if (!entered && FE_IsPressedNow(side_slot(side, "TEAMRIGHT"))) {
        SFX_Command(kSoundArrow);
        change_team(side, HRD_StepTeam(s.team, 1));
    }
    if (!entered && FE_IsPressedNow(side_slot(side, "TEAMLEFT"))) {
        SFX_Command(kSoundArrow);
        change_team(side, HRD_StepTeam(s.team, -1));
    }
    if (entered && HRD_setup.kind == kFreeKind && FE_IsPressedNow(side_slot(side, "PLAYERNAME"))) {
        remove_participant(side);
        return;
    }
    if (entered) return;
    const int32_t first = side_slot(side, "PLAYERNAME1");
    for (int32_t r = 0; r < kRows; ++r)
        if (FE_IsPressedNow(first + r)) add_participant(side, r);
}

void option_controls() {
    if (FE_IsPressedNow(slot("MODELEFT")) || FE_IsPressedNow(slot("MODERIGHT"))) {
        SFX_Command(kSoundArrow);
        // There are two variants, so either arrow flips the same bit. The stadium call takes the
        // variant and is therefore repeated on each flip.
        HRD_setup.options ^= kVariantBit;
        HRD_SetContestStadium(HRD_setup.options & kVariantBit);
    }
    for (int32_t step : {-1, 1}) {
        if (FE_IsPressedNow(slot(step < 0 ? "DIFFLEFT" : "DIFFRIGHT"))) {
            SFX_Command(kSoundArrow);
            const int32_t level = S().difficultyLevel <= 2 ? S().difficultyLevel : 0;
            // Adding 3 before the remainder wraps both ways: down from 0 gives 2 and up from 2
            // gives 0. The innings below wrap likewise with 5.
            DIFF_Apply((level + step + 3) % 3);
        }
        if (FE_IsPressedNow(slot(step < 0 ? "GAMELENLEFT" : "GAMELENRIGHT"))) {
            SFX_Command(kSoundArrow);
            const int32_t innings = S().innings <= 4 ? S().innings : 0;
            S().innings = static_cast<uint8_t>((innings + step + 5) % 5);
        }
    }
    if (FE_IsPressedNow(slot("TBGAMEOPT"))) {
        SFX_Command(kSoundAdded);
        HRD_GameOptionsOverlay();
    }
    // Runs on each frame after the presses and the overlay, so a change made by either shows at
    // once.
    show_option_texts();
    for (int32_t step : {-1, 1}) {
        if (FE_IsPressedNow(slot(step < 0 ? "HOMECONTLEFT" : "HOMECONTRIGHT"))) step_controller(kRight, step);
        if (FE_IsPressedNow(slot(step < 0 ? "AWAYCONTLEFT" : "AWAYCONTRIGHT"))) step_controller(kLeft, step);
    }
    // Must be done before act reaches forward, which tests HRD_setup.pads and passes HRD_setup on
    // to the match.
    store_controllers();
}

bool in_tournament_flow() { return SCREEN_runner.flow == FLOW_TOURNAMENTRESULTS; }

bool forward() {
    // Tested again although act has just set the button's face, because side_controls and
    // option_controls run in between and can remove a participant or change a pad.
    if (!both_set() || !any_controller()) return false;
    // HRD_setup goes over as raw bytes, so the order and size of its members are part of the
    // agreement with SETUP_PrepareContestMatch.
    SETUP_PrepareContestMatch(reinterpret_cast<const uint8_t*>(&HRD_setup));
    MATCH_state.paused = 0;
    // Only a contest of another kind inside the tournament flow ends the flow; the rest move to
    // the next screen.
    if (HRD_setup.kind == kFreeKind || !in_tournament_flow())
        SCREEN_NextInFlow();
    else
        SCREEN_EndFlow();
    return true;
}

// A disabled FORWARD takes no press; the pointer going down on it is still answered.
bool disabled_forward_pressed() {
    const FeElement* f = FE_GetElement(slot("FORWARD"));
    const bool down = f != nullptr && FEELEM_IsVisible(f) && FE_ButtonDownIn(&FE_input, f) != 0;
    // True only on the frame the button goes down, so holding it sounds once: up, down, down gives
    // false, true, false. That needs a call on every frame to keep forwardDown current. It also
    // implies f is not null, which the last line relies on.
    const bool wentDown = down && !screen.forwardDown;
    screen.forwardDown = down;
    return wentDown && f->state == kFaceDisabled;
}

// Returns true when the screen is to be left, after the next screen has been chosen. A refused
// forward returns false and the screen stays.
bool act(uint32_t code) {
    if (disabled_forward_pressed()) SFX_Command(kSoundRefused);
    const bool ready = both_set() && any_controller();
    FE_ShowButtonFace(slot("FORWARD"), ready ? kFaceNormal : kFaceDisabled);
    // The stadium can be picked once the right participant, who plays the home side, is entered.
    const int32_t stadium = HRD_setup.inUse[kRight] ? kFaceNormal : kFaceDisabled;
    set_faces({slot("TBSTADSELECT"), slot("STADSELECTTXT")}, stadium);
    if (HRD_setup.inUse[kRight] && FE_IsPressedNow(slot("TBSTADSELECT"))) {
        SCREEN_GoTo(SCREEN_STADPICK);
        return true;
    }
    for (int32_t side = kLeft; side <= kRight; ++side) {
        side_controls(side);
        highlight_names(side);
    }
    if (FE_IsPressedNow(slot("QZNETBUT"))) {
        SFX_Command(kSoundAdded);
        APP_OpenWebPage(1);
    }
    option_controls();
    if (code == kCodeBack) {
        SCREEN_PrevInFlow();
        return true;
    }
    if (code == kCodeForward) return forward();
    return false;
}

}  // namespace

const char* HRD_SetupSlotName(int32_t slot) { return slot >= 0 && slot < kSlots ? kNames[slot] : nullptr; }

// A fresh start empties both sides and returns to the default teams, but leaves kind and options
// alone, so the variant carries over. Otherwise an entered side takes its participant's display
// team and an empty one keeps its own. Both paths then check the team numbers and redraw the
// sides.
void HRD_InitSetup(int32_t fresh) {
    if (fresh) {
        screen.sides[kLeft].team = kFreshLeftTeam;
        screen.sides[kRight].team = kFreshRightTeam;
        HRD_setup.count = 0;
        HRD_setup.length = 3;
        for (int32_t side = kLeft; side <= kRight; ++side) {
            HRD_setup.inUse[side] = 0;
            HRD_setup.pads[side] = 255;
            HRD_FreePhoto(&screen.sides[side].photo);
        }
    } else {
        for (int32_t side = kLeft; side <= kRight; ++side)
            screen.sides[side].team =
                HRD_setup.inUse[side] ? HRD_setup.displayTeams[side] : screen.sides[side].team;
    }
    for (int32_t side = kLeft; side <= kRight; ++side) {
        screen.sides[side].scroll = 0;
        // HRD_LEGENDS_TEAM is let through by name, apart from the 0 to 31 range; another number
        // outside it becomes the side's default team.
        if (screen.sides[side].team != HRD_LEGENDS_TEAM &&
            (screen.sides[side].team < 0 || screen.sides[side].team > 31))
            screen.sides[side].team = side == kLeft ? kFreshLeftTeam : kFreshRightTeam;
        show_participant_side(side);
    }
    show_controls();
    show_option_texts();
}

int32_t HRD_SetupTeam(int32_t side) { return side == kLeft || side == kRight ? screen.sides[side].team : -1; }
const HrdPlayerList* HRD_SetupList(int32_t side) {
    return side == kLeft || side == kRight ? &screen.sides[side].list : nullptr;
}

void HRD_FillRosterRow(int32_t team, int32_t slot_, int32_t nameSlot, int32_t homeRunSlot) {
    char name[33] = "", fitted[33] = "";
    TEAM_GetPlayerName(team, slot_, name);
    FE_FitPlayerName(fitted, name, kRowWidth);
    FE_SetText(nameSlot, fitted);
    BattingStats stats;
    TEAM_GetBattingStats(team, slot_, &stats, 1);
    char count[16];
    std::snprintf(count, sizeof count, "%i", STATS_GetBattingField(&stats, 5, 0));
    FE_SetText(homeRunSlot, count);
}

// With 12 players and scroll 5, rows 0 to 6 show entries 5 to 11 and rows 7 to 9 are blanked.
// Blank names are hidden as well, so text from an earlier team does not linger.
void HRD_FillRosterRows(int32_t side) {
    const Side& s = screen.sides[side];
    const int32_t names = side_slot(side, "PLAYERNAME1"), homeRuns = side_slot(side, "HRTEXT1");
    for (int32_t r = 0; r < kRows; ++r) {
        const int32_t i = s.scroll + r;
        if (i < s.list.count) {
            HRD_FillRosterRow(s.list.teams[i], s.list.slots[i], names + r, homeRuns + r);
            FE_Show(names + r);
        } else {
            FE_SetText(names + r, "");
            FE_SetText(homeRuns + r, "");
            FE_Hide(names + r);
        }
    }
}

void HRD_FillTeamPanel(int32_t side) {
    Side& s = screen.sides[side];
    FE_SetShapeFrame(side_slot(side, "TEAMLOGO"), s.team);
    if (s.team == HRD_LEGENDS_TEAM) {
        for (const char* city : {"CITYNAME", "SHDCITYNAME"})
            FE_SetTextId(side_slot(side, city), kLegendsCity);
        for (const char* name : {"TEAMNAME", "SHDTEAMNAME"})
            FE_SetTextId(side_slot(side, name), kLegendsName);
    } else {
        FE_SetTeamCityAndName(side_slot(side, "CITYNAME"), side_slot(side, "TEAMNAME"), s.team);
        FE_SetTeamCityAndName(side_slot(side, "SHDCITYNAME"), side_slot(side, "SHDTEAMNAME"), s.team);
    }
    // Comes before the scroll bar and rows, which both use the new count.
    HRD_BuildTeamPlayerList(&s.list, s.team, s.keys);
    // One position for each scroll that still fills the ten rows: 15 players give 6, scroll 0 to
    // 5, the last showing entries 5 to 14. Ten players give 1, fewer give 0.
    const int32_t positions = s.list.count > 9 ? s.list.count - 9 : 0;
    FE_SetScrollBar(side_slot(side, "ROSTSCROLLBAR"), positions, s.scroll);
    HRD_FillRosterRows(side);
}

void HRD_ShowParticipant(int32_t side) {
    // Looks the player up by teams, not by displayTeams, which supplies the team shown on the
    // panel.
    const int32_t team = HRD_setup.teams[side], slot_ = HRD_setup.slots[side];
    char name[33] = "", fitted[33] = "";
    TEAM_GetPlayerName(team, slot_, name);
    FE_FitPlayerName(fitted, name, kParticipantWidth);
    FE_SetText(side_slot(side, "PLAYERNAME"), fitted);
    SHAPE* shape = nullptr;
    HRD_LoadPhotoCached(&screen.sides[side].photo, &shape, team, slot_, 0, 1, 0);
    FeElement* photo = FE_GetElement(side_slot(side, "PHOTO"));
    if (photo != nullptr) {
        photo->shape = shape;
        FEELEM_Invalidate(photo);
    }
}

int32_t HRD_ChooseTeamOverlay(int32_t team, int32_t side) {
    return HRD_RunTeamOverlay(team_overlay(side), team);
}

// Edits copies held in screen.options and writes the settings back only when the overlay returns
// 1, so leaving it another way changes nothing.
void HRD_GameOptionsOverlay() {
    static const char* const kOuts[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    static constexpr int32_t kNoIds[1] = {-1};
    struct Row {
        const char *left, *right, *text;
        int32_t maximum;
        int32_t ids[5];
    };
    static constexpr Row kRowsTable[7] = {
        {"INNINGBUTLEFT", "INNINGBUTRIGHT", "GOINNINGSTEXT", 4, {483, 485, 487, 489, 491}},
        {"OUTBUTLEFT", "OUTBUTRIGHT", "GOOUTSTEXT", 9, {}},
        {"RADARBUTLEFT", "RADARBUTRIGHT", "GORADARTEXT", 1, {315, 317}},
        {"WINDBUTLEFT", "WINDBUTRIGHT", "GOWINDTEXT", 1, {315, 317}},
        {"WEATHERBUTLEFT", "WEATHERBUTRIGHT", "GOWEATHERTEXT", 2, {233, 321, 342}},
        {"TIMEBUTLEFT", "TIMEBUTRIGHT", "GOTIMETEXT", 3, {342, 206, 468, 308}},
        {"BATBUTLEFT", "BATBUTRIGHT", "GOBATTEXT", 2, {1071, 1072, 1073}},
    };
    GameSettings& s = S();
    // Lengths run 1 to 10 but spinner values 0 to 9, so 3 becomes value 2, shows "3" and is stored
    // as 2 + 1. The bat choice, 1 to 3, is shifted the same way.
    const int32_t length = HRD_setup.length >= 1 && HRD_setup.length <= 10 ? HRD_setup.length : 3;
    const int32_t bat = s.contestState[2] >= 1 && s.contestState[2] <= 3 ? s.contestState[2] - 1 : 0;
    const int32_t values[7] = {s.innings <= 4 ? s.innings : 0,
                               length - 1,
                               s.gameOptions[1] & 1,
                               s.windOption & 1,
                               s.weatherChoice <= 2 ? s.weatherChoice : 2,
                               s.timeOfDayChoice <= 3 ? s.timeOfDayChoice : 0,
                               bat};
    for (int32_t i = 0; i < 7; ++i) {
        const Row& r = kRowsTable[i];
        // Row 1 shows plain numbers and has no text ids, so it is made with an id count of 0 and
        // its ten texts are filled in afterwards. The other rows have maximum + 1 ids, one for
        // each value from 0.
        const bool numbers = i == 1;
        screen.options[i] =
            SCREENS_TextSpinner(slot(r.left), slot(r.right), slot(r.text), values[i], r.maximum,
                                numbers ? kNoIds : r.ids, numbers ? 0 : r.maximum + 1);
        if (numbers)
            for (int32_t k = 0; k < 10; ++k) screen.options[i].texts[k] = kOuts[k];
    }
    FE_InitSpinners(screen.options, 7);
    const int32_t result =
        SCREEN_RunOverlay(slot("GAMEOPTIONS"), slot("CHECKBUTTONOV3"), slot("XBUTTONOV3"), -1);
    if (result != 1) {
        SFX_Command(kSoundRefused);
        return;
    }
    SFX_Command(kSoundChosen);
    const FeSpinner* o = screen.options;
    // The indexes follow the row order of kRowsTable and values; moving a row means changing all
    // three places.
    s.innings = static_cast<uint8_t>(o[0].value);
    HRD_setup.length = static_cast<uint8_t>(o[1].value + 1);
    s.gameOptions[1] = static_cast<uint8_t>(o[2].value);
    s.windOption = static_cast<uint8_t>(o[3].value);
    s.weatherChoice = static_cast<uint8_t>(o[4].value);
    s.timeOfDayChoice = static_cast<uint8_t>(o[5].value);
    s.contestState[2] = static_cast<uint8_t>(o[6].value + 1);
}

// The photos are freed only after the loop has ended, since the PHOTO elements are given their
// shapes while it runs.
int32_t HRD_SetupScreen() {
    open();
    SCREENS_RunLoop(act);
    close();
    return 0;
}
