// Screen 18: the rosters screen's layout, its three views drawn in their grids, and its input.
#include <cstdio>
#include <iterator>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/fegrid.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/feutil.h"
#include "game/frontend/fewidget.h"
#include "game/frontend/saveui.h"
#include "game/ingame/padquery.h"
#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/league/matchsetup.h"
#include "game/league/setup.h"
#include "game/netplay/chat.h"
#include "game/netplay/online.h"
#include "game/screens/createrec.h"
#include "game/screens/pcard.h"
#include "game/screens/picktm.h"
#include "game/screens/playoff.h"
#include "game/screens/rosters.h"
#include "game/screens/screenloop.h"
#include "game/screens/tradeview.h"
#include "game/shell/instance.h"

namespace {

// The place of a name in this table is its slot number, and open copies the names into the binding
// in the same order. Code asks for slots by name, so entries can move as long as the check below
// still holds.
constexpr const char* kNames[] = {
    "MODETITLE",      "SHDMODETITLE",
    "TEAMLOGO",       "TEAMRIGHT",
    "TEAMLEFT",       "TEAMNAME",
    "CITYNAME",       "SHDTEAMNAME",
    "SHDCITYNAME",    "NAMEGROUP",
    "MODETEXT",       "MODELEFT",
    "MODERIGHT",      "HELPTEXT1",
    "PITCHER",        "CATCHER",
    "FIRST",          "SECOND",
    "SHORT",          "THIRD",
    "LEFT",           "CENTER",
    "RIGHT",          "MODETEXT2",
    "MODELEFT2",      "MODERIGHT2",
    "ROSTERGROUPS",   "BENCHSCROLL",
    "SWAPHELP",       "LINEUPBUTS",
    "BENCHBUTS",      "PBLSLOTSFULL",
    "PBLYESBUT",      "PBLTX1",
    "PBLTX2",         "PBLTX3",
    "OVCOMERR",       "OVCOMERROK",
    "OVCOMERRTITLE",  "CHATGRP",
    "CHATTEXT",       "CHATRECORD1",
    "CHATRECORD2",    "CHATRECORD3",
    "CHATRECORD4",    "CHATSCROLLBAR",
    "CHATBUTTONTXT",  "SHCHATBUTTON",
    "CHATBUTTON",     "INITIALTEXT",
    "INITIALRECORD1", "INITIALRECORD2",
    "INITIALRECORD3", "INITIALRECORD4",
    "LOADSAVEROSTER", "LOADSAVEROSTERT",
    "OVLOADSAVE",     SAVEUI_ELEMENT_NAMES,
};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }
// OVLOADSAVE sits at 56 and the names of the save overlay follow it, filling slots 57 to 87, which
// makes 31 of them. A name added or removed ahead of it changes both numbers.
static_assert(slot("OVLOADSAVE") == 56 && kSlots == 88);

constexpr int32_t kSoundScroll = 1005, kSoundChange = 1006, kSoundButton = 1007, kSoundWeb = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192, kCodeChat = 32768;
constexpr uint32_t kWhite = 0xFFFFFF, kYellow = 0xFFFF00, kShadow = 0x080808;
constexpr int32_t kLineupText = 298, kPitchingText = 325, kDefenceText = 249, kDhText = 781, kPlainText = 782;
// The value 4 occurs twice with different meanings: kPickMode is compared with gameMode,
// kChallengeGame with statMode.
constexpr int32_t kExhibitionMode = 0, kPlayoffMode = 2, kPickMode = 4, kChallengeGame = 4,
                  kFromPickTeam = 77;
constexpr int32_t kFallbackTeam = 11, kLinkLostScreen = 11, kChatLines = 4, kChatInput = 63;
constexpr int32_t kPressedFace = 1, kNormalFace = 0, kDisabledFace = 3;
constexpr int32_t kColumnWidths[3] = {25, 140, 60};
constexpr const char* kPositionTexts[10] = {"C", "P", "1B", "2B", "SS", "3B", "LF", "CF", "RF", "DH"};
constexpr const char* kViewGroups[3] = {"LINEUPGROUP", "PITCHINGGROUP", "DEFENSEGROUP"};
// The defence view has no grids, so its two names are null and loops over all three views must
// check for that.
constexpr const char* kGrids[3][2] = {{"LINEUPGRID", "BENCHGRID"}, {"ROTATIONGRID", "PITCHBENCHGRID"}, {}};
// Rows visible at once, by view and then by grid. The scroll ranges in rebuild depend on the 13
// and the 12 here.
constexpr int32_t kGridRows[2][2] = {{10, 13}, {5, 12}};
// The bullpen's own scroll bar in the pitching view, found by name like the grids.
constexpr const char* kBullpenBar = "BULLPENSCROLL";
// The grids' word for their handlers: 0x40 lets a click select a cell (editable), 0x80 lets a
// held button open a card (both states).
constexpr uint32_t kGridsEditable = 0xC0, kGridsViewOnly = 0xBE, kGridSelects = 0x40, kGridHolds = 0x80;
// The defence view's buttons by position code (the pitcher's can't be chosen).
constexpr const char* kPositionButtons[9] = {"CATCHER", "PITCHER", "FIRST",  "SECOND", "SHORT",
                                             "THIRD",   "LEFT",    "CENTER", "RIGHT"};
constexpr int32_t kViewTexts[3] = {kLineupText, kPitchingText, kDefenceText};

// One entry longer than the name table, for the null pair that ends the list.
FeBinding binding[kSlots + 1];
// The scroll bar positions last applied to the lists; list_scrolled compares against them to
// notice a movement.
int32_t shownBench = 0, shownBullpen = 0;

RosterView& v() { return ROSTERS_view; }
FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
bool network() { return SETTINGS_Get()->netGame != 0; }

// Writes both columns even for an empty slot, where the name is a single space, so that the player
// drawn there before disappears.
void name_cell(FeElement* grid, int32_t row, int32_t team, int32_t rosterSlot, const char* first,
               bool selected) {
    char name[32] = " ";
    if (rosterSlot >= 0 && PLAYER_GetIdAt(team, rosterSlot) >= 0) TEAM_GetPlayerName(team, rosterSlot, name);
    FEELEM_SetCellText(grid, row, 0, first);
    FEELEM_SetCellText(grid, row, 1, name);
    FEELEM_SetRowTextColour(grid, row, selected ? kYellow : kWhite, kShadow);
}

void draw_lineup() {
    const RosterView& r = v();
    FeElement* order = named("LINEUPGRID");
    FeElement* bench = named("BENCHGRID");
    for (int32_t row = 0; row < kGridRows[0][0]; ++row) {
        // batterCount is nine while the order has ten entries, so the test lets row 9 through and
        // the tenth entry is drawn as well.
        if (row > r.batterCount) {
            name_cell(order, row, r.team, -1, " ", false);
            continue;
        }
        const bool selected = row == r.lineupFirst || row == r.lineupSecond;
        name_cell(order, row, r.team, r.batterSlots[row], kPositionTexts[r.code[row] % 10], selected);
    }
    for (int32_t row = 0; row < kGridRows[0][1]; ++row) {
        // The selection is held as a place in the whole list, not as a visible row, so the
        // highlight moves with the player when the list scrolls. With benchTop 3, visible row 2 is
        // bench entry 5.
        const int32_t b = r.benchTop + row;
        const int32_t s = b < r.benchCount ? r.bench[b] : -1;
        const int32_t p = s >= 0 ? r.slotPositions[s] : -1;
        name_cell(bench, row, r.team, s, p >= 0 ? kPositionTexts[p % 10] : " ", b == r.benchSelected);
    }
    FEELEM_Invalidate(order);
    FEELEM_Invalidate(bench);
}

void draw_pitching() {
    const RosterView& r = v();
    FeElement* rotation = named("ROTATIONGRID");
    FeElement* bullpen = named("PITCHBENCHGRID");
    for (int32_t row = 0; row < kGridRows[1][0]; ++row) {
        const int32_t s = row < r.rotationCount ? r.rotationSlots[row] : -1;
        const bool selected = row == r.rotationFirst || row == r.rotationSecond;
        name_cell(rotation, row, r.team, s, s >= 0 ? ROSTERS_RoleLabel(r.team, s) : " ", selected);
    }
    for (int32_t row = 0; row < kGridRows[1][1]; ++row) {
        const int32_t b = r.bullpenTop + row;
        const int32_t s = b < r.bullpenCount ? r.bullpen[b] : -1;
        name_cell(bullpen, row, r.team, s, s >= 0 ? ROSTERS_RoleLabel(r.team, s) : " ",
                  b == r.bullpenSelected);
    }
    FEELEM_Invalidate(rotation);
    FEELEM_Invalidate(bullpen);
}

// Goes from position to id to roster slot, because the name is looked up by slot. A position with
// no id, or an id no longer on the team, shows a blank button.
void draw_defence() {
    const RosterView& r = v();
    for (int32_t p = 0; p < 9; ++p) {
        const int32_t id = r.positionIds[p];
        int32_t team = -1, s = -1;
        char name[32] = " ";
        if (id >= 0) {
            for (int32_t k = 0; k < ROSTERS_SLOTS; ++k)
                if (PLAYER_GetIdAt(r.team, k) == id) s = k;
            team = r.team;
        }
        if (s >= 0) TEAM_GetPlayerName(team, s, name);
        FEELEM_SetText(named(kPositionButtons[p]), name);
        // Faces are changed only while editing is allowed, so the disabled faces that set_editable
        // gives a view-only team stay in place.
        if (p != 1 && r.editable)
            FEELEM_ShowButtonFace(named(kPositionButtons[p]),
                                  p == r.defenceSelected ? kPressedFace : kNormalFace);
    }
}

// The edit buttons "BU1".."BU9" beside the batting order and "BU1".."BU13" beside the bench's
// shown rows; each stands for the roster slot of its row (-1 none).
constexpr int32_t kOrderButtons = 9, kBenchButtons = 13;

// The same button names occur in both groups, so the search starts at the group and not at the
// layout's root. Row 0 is "BU1" and row 12 is "BU13". The result is null when the group isn't
// found.
FeElement* edit_button(bool bench, int32_t row) {
    char name[8];
    std::snprintf(name, sizeof name, "BU%d", static_cast<int>(row + 1));
    FeElement* group = named(bench ? "BENCHBUTS" : "LINEUPBUTS");
    return group != nullptr ? FELAYOUT_FindByName(group, name) : nullptr;
}

// Turns a visible row into a roster slot with the bench's current top row, so the button beside a
// row follows the list as it scrolls.
int32_t edit_slot(bool bench, int32_t row) {
    const RosterView& r = v();
    if (!bench) return row < r.batterCount ? r.batterSlots[row] : -1;
    const int32_t k = r.benchTop + row;
    return k < r.benchCount ? r.bench[k] : -1;
}

// Only built-in players can be sent to the create-a-player screen.
void show_edit_buttons() {
    for (bool bench : {false, true})
        for (int32_t row = 0; row < (bench ? kBenchButtons : kOrderButtons); ++row) {
            const int32_t s = edit_slot(bench, row);
            const int32_t id = s >= 0 ? PLAYER_GetIdAt(v().team, s) : -1;
            if (id >= 0 && id < PLAYER_FIRST_CREATED)
                FEELEM_Show(edit_button(bench, row));
            else
                FEELEM_Hide(edit_button(bench, row));
        }
}

// The edit buttons depend on who is in each visible row, so they are worked out again with every
// redraw, whichever view is showing.
void redraw() {
    show_edit_buttons();
    if (v().view == ROSTERS_VIEW_LINEUP) draw_lineup();
    if (v().view == ROSTERS_VIEW_PITCHING) draw_pitching();
    if (v().view == ROSTERS_VIEW_DEFENCE) draw_defence();
}

void show_team() {
    FE_SetTeamCityAndName(slot("CITYNAME"), slot("TEAMNAME"), v().team);
    FE_SetTeamCityAndName(slot("SHDCITYNAME"), slot("SHDTEAMNAME"), v().team);
    FE_SetShapeFrame(slot("TEAMLOGO"), v().team);
}

// Depends on the view's team, so it runs after a team change. It also runs before the redraw,
// because the defence view reads the editable flag when it picks button faces.
void set_editable() {
    RosterView& r = v();
    r.editable = ROSTERS_IsViewOnly(r.team) || ONLINE_IsLobbyMatch() ? 0 : 1;
    for (const char* n : {"EDITTEXT", "BENCHEDITTEXT", "LINEUPBUTS", "BENCHBUTS"}) {
        if (r.editable)
            FEELEM_Show(named(n));
        else
            FEELEM_Hide(named(n));
    }
    for (int32_t p = 0; p < 9; ++p)
        if (p != 1)
            FEELEM_ShowButtonFace(named(kPositionButtons[p]), r.editable ? kNormalFace : kDisabledFace);
    // Both words contain the hold bit 0x80, but 0xBE lacks 0x40. Player cards therefore still open
    // for a view-only team, while select_cells passes over its grids.
    for (const auto& view : kGrids)
        for (const char* name : view)
            if (FeElement* grid = name != nullptr ? named(name) : nullptr)
                grid->userData = r.editable ? kGridsEditable : kGridsViewOnly;
}

// Reads the line-up and the rotation back from the stored team, so changes still held only in the
// view are lost. The functions that leave a team, view or kind commit first for that reason.
void rebuild() {
    ROSTERS_Rebuild();
    shownBench = shownBullpen = 0;
    // Thirteen bench rows are visible, so 16 players give 16 - 12 = 4 possible top rows, 0 to 3.
    // The bullpen shows twelve rows and subtracts 11 in the same way. A list that fits gets 1.
    FE_SetScrollBar(slot("BENCHSCROLL"), v().benchCount > 12 ? v().benchCount - 12 : 1, 0);
    FE_SetScrollBarByName(kBullpenBar, v().bullpenCount > 11 ? v().bullpenCount - 11 : 1, 0);
    show_team();
    redraw();
}

void show_view(int32_t view) {
    for (int32_t k = 0; k < 3; ++k) {
        FeElement* group = named(kViewGroups[k]);
        if (k == view)
            FEELEM_Show(group);
        else
            FEELEM_Hide(group);
    }
    for (const char* n : {"MODETEXT", "MODETITLE", "SHDMODETITLE"}) FE_SetTextId(slot(n), kViewTexts[view]);
}

// Coming back from the create-a-player screen returns to the team that was being edited. Otherwise
// the game mode decides, with a fixed choice wherever no user team is found.
int32_t opening_team() {
    const GameSettings& s = *SETTINGS_Get();
    if (v().rememberedTeam >= 0 && SCREEN_GetLastScreen() == SCREEN_CREATEENTRY) return v().rememberedTeam;
    if (s.gameMode == kExhibitionMode || s.gameMode == kPickMode) {
        // In a network game the side that isn't the host opens on the visitors. Any other player
        // gets the human side, or the home team when that side isn't 1.
        if (network() && !PAD_IsNetHost()) return FE_GetSideTeam(1);
        return FE_GetSideTeam(FE_HumanSide() == 1 ? 1 : 0);
    }
    if (s.gameMode == kPlayoffMode) {
        // Takes the first seeded club whose user flag is 1. The flags are indexed by club number,
        // so a seed is range-checked before it is used as an index. Without a user club, the step
        // from team 0 finds a club of the bracket.
        const PlayoffState* p = PLAYOFF_State(PLAYOFF_Record());
        for (int8_t seed : p->seeds)
            if (seed >= 0 && seed < PLAYOFF_TEAMS && p->userFlags[seed] == 1) return seed;
        return ROSTERS_NextTeam(0);
    }
    // The home club of the challenge game is view-only, so the screen opens on the visitors.
    if (s.statMode == kChallengeGame) return FE_GetSideTeam(1);
    // The byte is read as signed, so a stored 255 becomes -1, fails the range check and gives team
    // 11.
    const int8_t first = static_cast<int8_t>(LEAGUE_GetSeasonRecord()[SEASON_USER_TEAMS]);
    return first >= 0 && first < PLAYOFF_TEAMS ? first : kFallbackTeam;
}

void open() {
    for (int32_t i = 0; i < kSlots; ++i) binding[i] = {kNames[i], nullptr};
    binding[kSlots] = {nullptr, nullptr};
    SCREEN_Load(binding, "ztmrost.big", "roster");
    SCREEN_Start();
    RosterView& r = v();
    // Set before opening_team, which may step through the teams, and stepping depends on this
    // flag.
    r.twoTeams = FE_GetRostersEntryMarker() == kFromPickTeam ? 1 : 0;
    const int32_t last = SCREEN_GetLastScreen();
    // Coming back from one of these screens keeps the return screen noted on an earlier visit, so
    // leaving doesn't lead back into a screen that was opened on the way.
    if (last != 10 && last != SCREEN_FREEAGENTS && last != SCREEN_ROSTERS && last != SCREEN_CREATEENTRY)
        r.returnScreen = last;
    // A return screen outside the valid range falls back to the main menu.
    if (r.returnScreen < SCREEN_FIRST || r.returnScreen > SCREEN_LAST) r.returnScreen = SCREEN_MAINMENU;
    r.team = opening_team();
    *CREATE_EditRequest() = {0, -1, -1};
    SETUP_ApplyModeDifficulty(-1, FE_GetSideTeam(0), -1);
    r.kind = SETTINGS_Get()->dhRule[2] == 1 ? ROSTERS_KIND_DH : ROSTERS_KIND_PLAIN;
    FE_SetTextId(slot("MODETEXT2"), r.kind == ROSTERS_KIND_DH ? kDhText : kPlainText);
    r.view = ROSTERS_VIEW_LINEUP;
    show_view(r.view);
    for (int32_t view = 0; view < 2; ++view)
        for (const char* name : kGrids[view]) {
            FeElement* grid = named(name);
            if (grid == nullptr) continue;
            FEELEM_ApplyGridStyle(grid);
            for (int32_t c = 0; c < 3; ++c) FEELEM_SetColumnWidth(grid, c, kColumnWidths[c]);
        }
    FE_SetText(slot("PBLTX1"), "All available player editing slots are full.");
    FE_SetText(slot("PBLTX2"), "You must restore defaults for an edited");
    FE_SetText(slot("PBLTX3"), "player to edit a new one.");
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    FE_Hide(slot("SWAPHELP"));
    CHAT_OpenWindow(slot("CHATGRP"), slot("CHATRECORD1"), slot("INITIALRECORD1"), slot("CHATTEXT"),
                    slot("INITIALTEXT"), slot("CHATSCROLLBAR"), kChatLines, kChatInput, slot("OVCOMERR"),
                    slot("OVCOMERROK"), slot("OVCOMERRTITLE"), slot("CHATBUTTON"), -1);
    if (network()) {
        FE_ShowButtonFace(slot("TEAMRIGHT"), kDisabledFace);
        FE_ShowButtonFace(slot("TEAMLEFT"), kDisabledFace);
        FE_Show(slot("CHATBUTTONTXT"));
    } else {
        FE_Hide(slot("CHATBUTTONTXT"));
    }
    // The roster load and save button is offered only in a local exhibition.
    if (network() || SETTINGS_Get()->gameMode != kExhibitionMode) {
        FE_Hide(slot("LOADSAVEROSTER"));
        FE_Hide(slot("LOADSAVEROSTERT"));
    }
    // The flag has to be known before the first drawing, which rebuild does.
    set_editable();
    rebuild();
}

void commit() { ROSTERS_CommitLineup(v().team, v().kind); }

// The commit must come before the team changes, as it writes the view's line-up to the view's
// team; afterwards it would store one club's players under another.
void change_team(int32_t step) {
    commit();
    FE_Hide(slot("SWAPHELP"));
    v().team = step > 0 ? ROSTERS_NextTeam(v().team) : ROSTERS_PrevTeam(v().team);
    SFX_Command(kSoundChange);
    PCARD_FreeAllPhotos();
    set_editable();
    rebuild();
}

// The next view is taken modulo 3. A step to the left adds 2 instead of subtracting 1, which keeps
// the number from going negative: from view 0 it gives (0 + 2) % 3 = 2.
void change_view(int32_t step) {
    SFX_Command(kSoundChange);
    commit();
    FE_Hide(slot("SWAPHELP"));
    // Right: line-up, pitching, defence; left the other way round.
    v().view = (v().view + (step > 0 ? 1 : 2)) % 3;
    show_view(v().view);
    rebuild();
}

// The line-up is stored under the old kind before the kind is switched; rebuild then reads the
// line-up of the other kind. Unfinished selections are dropped on the way.
void toggle_kind() {
    SFX_Command(kSoundChange);
    commit();
    FE_Hide(slot("SWAPHELP"));
    v().kind = v().kind == ROSTERS_KIND_DH ? ROSTERS_KIND_PLAIN : ROSTERS_KIND_DH;
    FE_SetTextId(slot("MODETEXT2"), v().kind == ROSTERS_KIND_DH ? kDhText : kPlainText);
    rebuild();
}

void select_cells() {
    RosterView& r = v();
    if (r.view == ROSTERS_VIEW_DEFENCE) {
        if (!r.editable) return;
        for (int32_t p = 0; p < 9; ++p) {
            if (p == 1 || !FEELEM_WasPressed(named(kPositionButtons[p]))) continue;
            // The first click marks a position and a click on another one exchanges the two
            // players. Clicking the marked position again changes nothing and plays no sound.
            if (r.defenceSelected == ROSTERS_NONE) {
                r.defenceSelected = p;
                SFX_Command(kSoundScroll);
            } else if (p != r.defenceSelected) {
                SFX_Command(ROSTERS_SwapPositions(r.defenceSelected, p));
            }
            redraw();
            return;
        }
        return;
    }
    for (int32_t g = 0; g < 2; ++g) {
        FeElement* grid = named(kGrids[r.view][g]);
        int32_t row = 0, column = 0;
        if (grid == nullptr || (grid->userData & kGridSelects) == 0 || !FEELEM_WasPressed(grid) ||
            FEELEM_CellAtMouse(grid, &row, &column) == 0)
            continue;
        // Turns the clicked row into a place in the whole list. Only the bench and the bullpen
        // scroll; the batting order and the rotation start at 0.
        const int32_t top = g == 0 ? 0 : r.view == ROSTERS_VIEW_LINEUP ? r.benchTop : r.bullpenTop;
        const int32_t sound = ROSTERS_SelectCell(g, top + row);
        if (sound != 0) SFX_Command(sound);
        // The hint appears while two choices are marked and not yet carried out. A sound of 0
        // means that ROSTERS_SelectCell is still waiting for the confirming click.
        const bool pair = r.lineupFirst >= 0 && (r.lineupSecond >= 0 || r.benchSelected >= 0);
        if (pair && sound == 0)
            FE_Show(slot("SWAPHELP"));
        else
            FE_Hide(slot("SWAPHELP"));
        redraw();
        return;
    }
}

// ---- the player cards --------------------------------------------------------------------------

// What an open card shows: the grid of the view it came from (0 the batting order or the
// rotation, 1 the bench or the bullpen) and the player's place in that grid's whole list.
struct CardSource {
    int32_t grid = -1;
    int32_t index = -1;
};
// Indexed by card side. The sides must be 0 and 1, since open_card finds the opposite card as 1 -
// side.
CardSource cardSources[2];

// The batting order and the rotation open on the right card, the bench and the bullpen on the left.
int32_t card_side(int32_t grid) { return grid == 0 ? PCARD_RIGHT : PCARD_LEFT; }

// The batting order counts one more than batterCount, so its tenth entry can be shown on a card
// too.
int32_t list_count(int32_t grid) {
    const RosterView& r = v();
    const bool pitching = r.view == ROSTERS_VIEW_PITCHING;
    if (grid == 0) return pitching ? r.rotationCount : r.batterCount + 1;
    return pitching ? r.bullpenCount : r.benchCount;
}

// The roster slot at a place of a grid's list, -1 for none.
int32_t list_slot(int32_t grid, int32_t index) {
    const RosterView& r = v();
    if (index < 0 || index >= list_count(grid)) return -1;
    const bool pitching = r.view == ROSTERS_VIEW_PITCHING;
    if (grid == 0) return pitching ? r.rotationSlots[index] : r.batterSlots[index];
    return pitching ? r.bullpen[index] : r.bench[index];
}

int32_t list_top(int32_t grid) {
    if (grid == 0) return 0;
    return v().view == ROSTERS_VIEW_PITCHING ? v().bullpenTop : v().benchTop;
}

// Remembers where the player came from, since stepping, the repeat check in open_card and the
// input roots all start from that record.
void show_card(int32_t grid, int32_t index) {
    const int32_t side = card_side(grid);
    cardSources[side] = {grid, index};
    PCARD_Open(side, v().team, list_slot(grid, index));
}

// The mouse held on a grid row opens that player in the grid's card, unless the other card is
// open; true when a card opened.
bool open_card() {
    if (v().view == ROSTERS_VIEW_DEFENCE) return false;
    for (int32_t g = 0; g < 2; ++g) {
        const int32_t side = card_side(g);
        const FeElement* grid = named(kGrids[v().view][g]);
        if (grid == nullptr || (grid->userData & kGridHolds) == 0) continue;
        const int32_t shown = tradeview::held_row(kGrids[v().view][g]);
        // A card on the opposite side blocks this one, so no more than one is opened from the
        // grids at a time.
        if (shown < 0 || PCARD_IsShown(1 - side) != 0) continue;
        const int32_t index = list_top(g) + shown;
        if (list_slot(g, index) < 0) continue;
        const CardSource& open = cardSources[side];
        // The mouse stays down for many frames; without this test the same card would be opened
        // again on each of them.
        if (PCARD_IsShown(side) != 0 && open.grid == g && open.index == index) continue;
        show_card(g, index);
        return true;
    }
    return false;
}

// A card's step buttons ("LTEAMLEFT"/"LTEAMRIGHT" on the left card, "RTEAMLEFT"/"RTEAMRIGHT"
// on the right) walk through the rows of the grid it came from, round at both ends.
void step_cards() {
    for (int32_t side : {PCARD_LEFT, PCARD_RIGHT}) {
        const CardSource& open = cardSources[side];
        if (PCARD_IsShown(side) == 0 || open.grid < 0) continue;
        // The step buttons are numbered 0 and 1 for the left card and 2 and 3 for the right one,
        // the lower of each pair stepping back.
        const int32_t back = side == PCARD_LEFT ? 0 : 2;
        const int32_t step = FEELEM_WasPressed(PCARD_TeamLogo(back))       ? -1
                             : FEELEM_WasPressed(PCARD_TeamLogo(back + 1)) ? 1
                                                                           : 0;
        const int32_t count = list_count(open.grid);
        if (step == 0 || count <= 0) continue;
        int32_t index = open.index;
        // Steps past empty places and wraps round: in a rotation of five, going back from place 0
        // gives (0 - 1 + 5) % 5 = 4. The loop is limited to count, so a list with no other player
        // ends where it began.
        for (int32_t n = 0; n < count; ++n) {
            index = (index + step + count) % count;
            if (list_slot(open.grid, index) >= 0) break;
        }
        show_card(open.grid, index);
    }
}

// An open card takes the input, with the grid it came from (and the bench's scroll bar) beside
// it; once both are closed the screen has it back.
void set_input_roots() {
    // Runs once per frame after the input has been handled, because cards may have opened, closed
    // or changed their source by then.
    for (int32_t side : {PCARD_LEFT, PCARD_RIGHT}) {
        const CardSource& open = cardSources[side];
        if (PCARD_IsShown(side) == 0 || open.grid < 0) continue;
        FEELEM_SetInputLayer(PCARD_Panel(side));
        FE_ClearInputRoots();
        FEELEM_AddInputRoot(named(kGrids[v().view][open.grid]));
        if (open.grid == 1)
            FEELEM_AddInputRoot(named(v().view == ROSTERS_VIEW_PITCHING ? kBullpenBar : "BENCHSCROLL"));
        return;
    }
    // The input layer is given back only if a card's panel holds it, so a layer set by something
    // else is left alone.
    const FeElement* layer = FE_GetInputLayer();
    if (layer != nullptr && (layer == PCARD_Panel(PCARD_LEFT) || layer == PCARD_Panel(PCARD_RIGHT))) {
        FE_ResetInputLayer();
        FE_ClearInputRoots();
    }
}

bool card_open() { return PCARD_IsShown(PCARD_LEFT) != 0 || PCARD_IsShown(PCARD_RIGHT) != 0; }

// The scroll bars set the first shown row of the bench and of the bullpen.
void list_scrolled(const FeElement* bar, int32_t& shown, int32_t& top) {
    // Returns early unless the bar has really moved, so the sound and the redraw come once per
    // movement and not on each frame. A negative state is ignored.
    if (bar == nullptr || bar->state < 0 || bar->state == shown) return;
    shown = top = bar->state;
    SFX_Command(kSoundButton);
    redraw();
}

void lists_scrolled() {
    list_scrolled(FE_GetElement(slot("BENCHSCROLL")), shownBench, v().benchTop);
    list_scrolled(named(kBullpenBar), shownBullpen, v().bullpenTop);
}

// A pressed edit button sends its player to the create-a-player screen, unless he would need
// a place in a full free-agent table; true when the screen ends.
bool edit_player() {
    RosterView& r = v();
    // The edit buttons belong to the line-up view, so presses are looked at only there and only
    // for a team that may be changed.
    if (!r.editable || r.view != ROSTERS_VIEW_LINEUP) return false;
    for (bool bench : {false, true})
        for (int32_t row = 0; row < (bench ? kBenchButtons : kOrderButtons); ++row) {
            FeElement* button = edit_button(bench, row);
            const int32_t s = edit_slot(bench, row);
            if (s < 0 || button == nullptr || !FEELEM_WasPressed(button)) continue;
            // A player who already has an entry in the free-agent table needs no new place, so a
            // full table stops only the others. The notice is shown and the screen stays open.
            if (LEAGUE_FreeAgentIndex(PLAYER_GetIdAt(r.team, s)) < 0 && LEAGUE_IsFreeAgentListFull()) {
                SCREEN_RunOverlay(slot("PBLSLOTSFULL"), slot("PBLYESBUT"), -1, -1);
                return false;
            }
            *CREATE_EditRequest() = {1, r.team, s};
            // opening_team reads this after the create-a-player screen, so the user returns to the
            // same club.
            r.rememberedTeam = r.team;
            SCREEN_GoTo(SCREEN_CREATEENTRY);
            return true;
        }
    return false;
}

// Handles one frame and answers true when the screen should end. A lost connection is checked
// before any other input. Forward and back do the same thing: both store the line-up and go to the
// return screen.
bool act(uint32_t code) {
    if (CHAT_CheckLinkLost()) {
        ONLINE_ExitIfLobbyMatch();
        SCREEN_GoTo(kLinkLostScreen);
        return true;
    }
    if (code == kCodeForward || code == kCodeBack) {
        commit();
        SCREEN_GoTo(v().returnScreen);
        SFX_Command(kSoundButton);
        return true;
    }
    if (code == kCodeChat) CHAT_ToggleInput();
    for (int32_t side : {PCARD_LEFT, PCARD_RIGHT})
        if (PCARD_IsShown(side) != 0) PCARD_HandleInput(side);
    step_cards();
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    // The team can't change while a card is open, as the card's source refers to the lists of the
    // current team. In a network game it can't change at all.
    const bool teams = !network() && !card_open();
    if (teams && FE_IsPressedNow(slot("TEAMRIGHT")))
        change_team(1);
    else if (teams && FE_IsPressedNow(slot("TEAMLEFT")))
        change_team(-1);
    else if (FE_IsPressedNow(slot("MODERIGHT")))
        change_view(1);
    else if (FE_IsPressedNow(slot("MODELEFT")))
        change_view(-1);
    else if (FE_IsPressedNow(slot("MODERIGHT2")) || FE_IsPressedNow(slot("MODELEFT2")))
        toggle_kind();
    else if (FE_IsPressedNow(slot("LOADSAVEROSTER"))) {
        // The line-up is stored before the load and save overlay opens, and the view is rebuilt
        // afterwards, since the stored rosters may have been replaced meanwhile.
        commit();
        SFX_Command(kSoundButton);
        SAVEUI_OpenRosters(slot("OVLOADSAVE"));
        rebuild();
    } else if (edit_player()) {
        return true;
    } else if (!open_card()) {
        // Reached only when no button was pressed and no card opened, so holding a row to open its
        // card doesn't also select it in that frame.
        select_cells();
    }
    lists_scrolled();
    // Apart from this, the editable state is worked out only on opening and on a team change.
    // Repeating it in a lobby match keeps the editing controls off.
    if (ONLINE_IsLobbyMatch()) set_editable();
    set_input_roots();  // for the input read of the next frame
    SETUP_SendSetup();
    SETUP_PollExchange();
    return false;
}

}  // namespace

const char* ROSTERS_SlotName(int32_t s) { return s >= 0 && s < kSlots ? kNames[s] : nullptr; }

// The role is the three-bit number in bits 10 to 12 of word24. A word of 1024 gives 1 and "SP",
// one of 4096 gives 4 and "CP", and other values are labelled "RP".
const char* ROSTERS_RoleLabel(int32_t team, int32_t rosterSlot) {
    PitcherRecord record;
    TEAM_GetPitcherRecord(team, rosterSlot, &record);
    const uint32_t role = (record.word24 >> 10) & 7u;
    return role == 1 ? "SP" : role == 4 ? "CP" : "RP";
}

int32_t ROSTERS_Screen() {
    // The remembered team survives only a return from the create-a-player screen. This must happen
    // before open, which picks the team to show.
    v().rememberedTeam = SCREEN_GetLastScreen() == SCREEN_CREATEENTRY ? v().rememberedTeam : -1;
    open();
    SCREENS_RunLoop(act);
    // Covers the exits that don't store the line-up themselves, such as going to the
    // create-a-player screen or losing the connection.
    commit();
    PCARD_FreeAllPhotos();
    return 0;
}
