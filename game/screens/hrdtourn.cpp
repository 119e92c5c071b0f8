/*
 * Runs the bracket screen of the home-run tournament. The open function binds the layout and draws
 * the current round, then act handles input on each pass of the screen loop until it returns true.
 * The bracket itself, with its entrants, scores, round number and changed flag, lives in the
 * shared HRD_setup, while the local screen object holds the bindings and the entrant editor. The
 * editor picks a replacement player and writes it into HRD_setup; while it is open, simulating all
 * pairs and saving are held back. Code that alters the bracket must call HRD_ShowRound afterwards,
 * because the loop does not redraw the pairs.
 */
#include "game/screens/hrdtourn.h"

#include <cstdio>
#include <initializer_list>
#include <iterator>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/feutil.h"
#include "game/frontend/fewidget.h"
#include "game/frontend/saveui.h"
#include "game/league/league.h"
#include "game/league/saveflags.h"
#include "game/league/settings.h"
#include "game/screens/hrdbracket.h"
#include "game/screens/hrdscreen.h"
#include "game/screens/hrdsetup.h"
#include "game/screens/hrdteamov.h"
#include "game/screens/screenloop.h"
#include "game/shell/instance.h"

namespace {

constexpr int32_t kSoundScroll = 1005, kSoundArrow = 1006, kSoundButton = 1007, kSoundLong = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr int32_t kLegendsKind = 2, kTwelveKind = 0;
constexpr int32_t kLegendsQuit = 1243, kQuit = 284;
constexpr int32_t kFaceNormal = 0, kFaceDisabled = 3;
constexpr int32_t kRows = 10, kNameWidth = 135;
constexpr int32_t kEditorTeam = 30;
// The settings block stores innings in halves: leaders.cpp reads the value v as 2 * v + 1 innings,
// so 4 gives nine innings and 2 gives five.
constexpr int32_t kFinalInnings = 4, kMiddleInnings = 2;

// These names repeat inside every pair, so they have no slot of their own and are looked up below
// a PAIR element by in_pair. PLAYERNAME1 here is a different element from the editor's slot of the
// same name.
constexpr const char* kPairNames[] = {"PLAYERNAME1", "PLAYERNAME", "PLAYSIM", "SIMBUTTON",
                                      "PLAYBUTTON",  "SCORE",      "SCORE1",  "SCORE2"};

// A name's index is its slot number. PLAYERNAME1 to 10, HRTEXT1 to 10 and the ATEAMNAME run are
// reached by adding an offset to the first slot, so each run must stay unbroken and in order.
constexpr const char* kNames[] = {
    "HELPTEXT1",
    "HELPTEXT2",
    "FORWARD",
    "BACK",
    "TBSIM",
    "TBNEXTRND",
    "SIMALL",
    "SIMTXT",
    "SAVELOAD",
    "SAVELOADTXT",
    "NEXTROUND",
    "NEXTRND",
    "QZNETBUT",
    "TEAMGROUP",
    "TEAMNAMEGROUP",
    "TEAMNAME",
    "SHDTEAMNAME",
    "CITYNAME",
    "SHDCITYNAME",
    "TEAMLEFT",
    "TEAMRIGHT",
    "TEAMLOGO",
    "ROSTERGROUP",
    "ROSTSCROLLBAR",
    "PLAYERNAME1",
    "PLAYERNAME2",
    "PLAYERNAME3",
    "PLAYERNAME4",
    "PLAYERNAME5",
    "PLAYERNAME6",
    "PLAYERNAME7",
    "PLAYERNAME8",
    "PLAYERNAME9",
    "PLAYERNAME10",
    "HRTEXT1",
    "HRTEXT2",
    "HRTEXT3",
    "HRTEXT4",
    "HRTEXT5",
    "HRTEXT6",
    "HRTEXT7",
    "HRTEXT8",
    "HRTEXT9",
    "HRTEXT10",
    "ZHTLOGO",
    "LEGLOGO",
    "SCREENTITLEZHT",
    "SCREENTITLELEG",
    "ROUNDTITLE",
    "EARLYROUNDS",
    "ROUNDTEXT",
    "FINALROUND",
    "ROUND0A",
    "ROUND0B",
    "ROUND1",
    "ROUND2",
    "ROUND3",
    "TEAMOVERLEFT",
    HRD_TEAM_OVERLAY_ROWS,
    "XBUTTONOV1",
    "SCROLLBARAWAY",
    "OVSAVECHECK",
    "OVSAVECHECKOK",
    "OVSAVECHECKCAN",
    "OVSAVCHECKTITLE",
    "OVLOADSAVE",
    // the load/save overlay
    SAVEUI_ELEMENT_NAMES,
};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }
constexpr HrdTeamOverlay kTeamOverlay = {slot("TEAMOVERLEFT"), slot("ATEAMNAME1"), slot("XBUTTONOV1"),
                                         slot("SCROLLBARAWAY")};
// The team overlay is given only the first team name's slot, so the sixteen names must be
// consecutive.
static_assert(slot("ATEAMNAME16") == slot("ATEAMNAME1") + 15);

// The editor's working state. Changing team or scrolling touches nothing but this; the bracket
// changes when replace_entrant copies a list entry into it.
struct Editor {
    int32_t entrant;  // -1: closed
    int32_t team;
    int32_t scroll;
    HrdPlayerList list;
    int32_t keys[HRD_LIST_SIZE];
};

struct Screen {
    FeBinding binding[kSlots + 1];
    Editor editor;
};
// Outlives a visit to the screen, which is why open resets the editor part each time.
Screen screen;

ContestSetup& R() { return HRD_setup; }
bool legends() { return R().kind == kLegendsKind; }
void set_faces(std::initializer_list<const char*> names, int32_t face) {
    for (const char* n : names) FE_ShowButtonFace(slot(n), face);
}

// Round 0 has two layouts, chosen by the contest kind; any round past 2 falls through to the last
// group.
const char* round_group_name(int32_t round) {
    switch (round) {
    case 0: return R().kind == kTwelveKind ? "ROUND0A" : "ROUND0B";
    case 1: return "ROUND1";
    case 2: return "ROUND2";
    default: return "ROUND3";
    }
}

// The search starts from the current round's group because the round groups reuse the names PAIR0,
// PAIR1 and so on. Returns null if the group or the pair is absent, which the callers pass on to
// helpers that accept null.
FeElement* pair_element(int32_t pair) {
    FeElement* group = FE_GetElement(slot(round_group_name(R().round)));
    if (group == nullptr) return nullptr;
    char name[16];
    std::snprintf(name, sizeof name, "PAIR%i", static_cast<int>(pair));
    return FELAYOUT_FindByName(group, name);
}

FeElement* in_pair(int32_t pair, const char* name) {
    FeElement* p = pair_element(pair);
    return p != nullptr ? FELAYOUT_FindByName(p, name) : nullptr;
}

void show_element(FeElement* e, bool on) {
    if (e == nullptr) return;
    if (on)
        FEELEM_Show(e);
    else
        FEELEM_Hide(e);
}

// Looks the player up by team and roster slot, then shortens the name to the width in kNameWidth.
void set_entrant_name(FeElement* e, int32_t entrant) {
    if (e == nullptr) return;
    char name[33] = "", fitted[33] = "";
    TEAM_GetPlayerName(R().entrantTeams[entrant], R().entrantSlots[entrant], name);
    FE_FitPlayerName(fitted, name, kNameWidth);
    FEELEM_SetText(e, fitted);
}

void set_score(FeElement* e, int32_t score) {
    if (e == nullptr) return;
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(score));
    FEELEM_SetText(e, text);
}

// Pair k holds entrants 2k and 2k + 1, so pair 3 shows entrants 6 and 7 and their scores at the
// same indices.
void show_pair(int32_t k) {
    set_entrant_name(in_pair(k, "PLAYERNAME1"), 2 * k);
    set_entrant_name(in_pair(k, "PLAYERNAME"), 2 * k + 1);
    const bool played = HRD_PairPlayed(k) != 0;
    show_element(in_pair(k, "SCORE"), played);
    // The play and simulate buttons and the score exclude each other; a pair that is not yet
    // playable shows neither.
    show_element(in_pair(k, "PLAYSIM"), !played && HRD_PairPlayable(k));
    if (played) {
        set_score(in_pair(k, "SCORE1"), R().scores[2 * k]);
        set_score(in_pair(k, "SCORE2"), R().scores[2 * k + 1]);
    }
}

// The logo is shown only with the editor closed, since open_editor hides both logos to make room
// for the team group. The titles do not depend on the editor.
void show_titles() {
    FE_Hide(slot(legends() ? "ZHTLOGO" : "LEGLOGO"));
    FE_Hide(slot(legends() ? "SCREENTITLEZHT" : "SCREENTITLELEG"));
    FE_Show(slot(legends() ? "SCREENTITLELEG" : "SCREENTITLEZHT"));
    if (screen.editor.entrant < 0) FE_Show(slot(legends() ? "LEGLOGO" : "ZHTLOGO"));
}

// ---- the entrant editor -----------------------------------------------------------------

void fill_editor_rows() {
    const Editor& e = screen.editor;
    for (int32_t r = 0; r < kRows; ++r) {
        const int32_t i = e.scroll + r;
        const int32_t name = slot("PLAYERNAME1") + r, homeRuns = slot("HRTEXT1") + r;
        // Past the end of the list a row is blanked as well as hidden, so no text from a longer
        // roster remains.
        if (i < e.list.count) {
            HRD_FillRosterRow(e.list.teams[i], e.list.slots[i], name, homeRuns);
            FE_Show(name);
        } else {
            FE_SetText(name, "");
            FE_SetText(homeRuns, "");
            FE_Hide(name);
        }
    }
}

// Rebuilds the player list for e.team and redraws everything that depends on it. Callers that
// change the team set e.scroll to 0 first, because the old offset may lie beyond the new list.
void fill_editor_team() {
    Editor& e = screen.editor;
    FE_SetShapeFrame(slot("TEAMLOGO"), e.team);
    FE_SetTeamCityAndName(slot("CITYNAME"), slot("TEAMNAME"), e.team);
    FE_SetTeamCityAndName(slot("SHDCITYNAME"), slot("SHDTEAMNAME"), e.team);
    HRD_BuildTeamPlayerList(&e.list, e.team, e.keys);
    // The middle argument is the number of scroll positions for ten visible rows: 25 players give
    // 16, offsets 0 to 15, and the last one shows players 15 to 24. Nine or fewer give 0.
    FE_SetScrollBar(slot("ROSTSCROLLBAR"), e.list.count > 9 ? e.list.count - 9 : 0, e.scroll);
    fill_editor_rows();
}

void set_editor_faces(int32_t face) {
    set_faces({"SAVELOAD", "SAVELOADTXT", "SIMALL", "TBSIM", "SIMTXT"}, face);
}

void open_editor(int32_t entrant) {
    Editor& e = screen.editor;
    e.entrant = entrant;
    e.team = R().entrantDisplayTeams[entrant];
    // Team numbers above 31, apart from the legends team, are replaced by a fixed team before the
    // logo, names and list are fetched.
    if (e.team != HRD_LEGENDS_TEAM && e.team > 31) e.team = kEditorTeam;
    e.scroll = 0;
    FE_Show(slot("TEAMGROUP"));
    FE_Hide(slot("ZHTLOGO"));
    FE_Hide(slot("LEGLOGO"));
    set_editor_faces(kFaceDisabled);
    // In a legends contest the team controls are greyed, and editor_controls ignores them too, so
    // the entrant can only be swapped within the team shown.
    set_faces({"TEAMLEFT", "TEAMRIGHT", "TEAMNAMEGROUP"}, legends() ? kFaceDisabled : kFaceNormal);
    fill_editor_team();
}

void close_editor() {
    // Must come before show_titles, which brings the logo back only when the entrant is -1.
    screen.editor.entrant = -1;
    FE_Hide(slot("TEAMGROUP"));
    set_editor_faces(kFaceNormal);
    show_titles();
}

// Puts the player on the given visible row into the entrant's place. With scroll 5, row 2 picks
// list entry 7.
void replace_entrant(int32_t row) {
    Editor& e = screen.editor;
    const int32_t i = e.scroll + row;
    // Rows past the end of a short list are ignored, which also keeps i inside the filled part of
    // the list.
    if (i >= e.list.count) return;
    SFX_Command(kSoundLong);
    R().entrantTeams[e.entrant] = static_cast<uint8_t>(e.list.teams[i]);
    R().entrantDisplayTeams[e.entrant] = static_cast<uint8_t>(e.list.teams[i]);
    R().entrantSlots[e.entrant] = static_cast<uint8_t>(e.list.slots[i]);
    // Makes back ask before the tournament is abandoned.
    R().changed = 1;
    // Closing sets e.entrant to -1, so the three writes above have to come first.
    close_editor();
    HRD_ShowRound();
}

void editor_controls() {
    Editor& e = screen.editor;
    const int32_t value = FE_GetValue(slot("ROSTSCROLLBAR"));
    // Negative values and values outside the list are ignored, and an unchanged value causes no
    // redraw or sound.
    if (value >= 0 && value != e.scroll && value < HRD_LIST_SIZE) {
        e.scroll = value;
        fill_editor_rows();
        SFX_Command(kSoundScroll);
    }
    if (!legends() && FE_IsPressedNow(slot("TEAMNAMEGROUP"))) {
        const int32_t team = HRD_RunTeamOverlay(kTeamOverlay, e.team);
        if (team != e.team) {
            e.team = team;
            e.scroll = 0;
            fill_editor_team();
        }
    }
    if (!legends()) {
        for (int32_t step : {-1, 1}) {
            if (!FE_IsPressedNow(slot(step < 0 ? "TEAMLEFT" : "TEAMRIGHT"))) continue;
            SFX_Command(kSoundArrow);
            e.team = HRD_StepTeam(e.team, step);
            e.scroll = 0;
            fill_editor_team();
        }
    }
    for (int32_t r = 0; r < kRows; ++r)
        if (FE_IsPressedNow(slot("PLAYERNAME1") + r)) {
            replace_entrant(r);
            // The editor is closed by now in the usual case and e.entrant is -1; handling another
            // row would index the entrant arrays with it.
            return;
        }
}

// ---- the bracket ------------------------------------------------------------------------

void end_tournament() {
    // Puts the shared settings back to mode 0 and nine innings, because HRD_PlayPair may have left
    // a shorter game set, then starts the exhibition flow from its beginning.
    GameSettings& s = SETTINGS_block;
    s.statMode = 0;
    s.gameMode = 0;
    s.innings = kFinalInnings;
    R().round = HRD_AFTER_FINAL;
    SCREEN_StartFlowAt(FLOW_EXHIBITION, 0);
}

bool final_played() { return R().round >= HRD_FINAL_ROUND && HRD_RoundComplete(); }

// Returns true only when the tournament is over and the screen must end. With pairs still to play
// it does nothing, so the forward code can be passed in at any time.
bool next_round() {
    if (!HRD_RoundComplete()) return false;
    SFX_Command(kSoundLong);
    close_editor();
    if (R().round >= HRD_FINAL_ROUND) {
        end_tournament();
        return true;
    }
    HRD_SetupRound();
    HRD_ShowRound();
    return false;
}

bool back() {
    SFX_Command(kSoundLong);
    // With no unsaved change, or with the final already decided, there is nothing to confirm and
    // the flow simply steps back.
    if (!R().changed || final_played()) {
        SCREEN_PrevInFlow();
        return true;
    }
    FE_SetTextId(slot("OVSAVCHECKTITLE"), legends() ? kLegendsQuit : kQuit);
    // Any answer but 1 keeps the player on this screen with the bracket untouched.
    if (SCREEN_RunOverlay(slot("OVSAVECHECK"), slot("OVSAVECHECKOK"), slot("OVSAVECHECKCAN"), -1) != 1)
        return false;
    SAVE_MarkSaved();
    end_tournament();
    return true;
}

void save_load() {
    SFX_Command(kSoundButton);
    // A nonzero result counts as a completed save or load, so the bracket no longer has unsaved
    // changes. On zero the changed flag keeps its value.
    if (SAVEUI_OpenContest(slot("OVLOADSAVE")) != 0) {
        SAVE_MarkSaved();
        R().changed = 0;
    }
    HRD_ShowRound();
}

void simulate(int32_t pair) {
    SFX_Command(kSoundLong);
    // Closing the editor sets the simulate buttons to the normal face, so HRD_ShowRound has to run
    // later to grey them if the round is now complete.
    close_editor();
    if (pair < 0)
        HRD_SimulateAllPairs();
    else
        HRD_SimulatePair(pair);
    HRD_ShowRound();
}

// A pairing's buttons and names; true when the screen ends.
bool pair_controls() {
    for (int32_t k = 0; k < HRD_RoundPairs(); ++k) {
        const bool unplayed = HRD_PairPlayable(k) && !HRD_PairPlayed(k);
        if (!unplayed) continue;
        if (FEELEM_IsPressedNow(in_pair(k, "SIMBUTTON"))) {
            simulate(k);
            // Stop here: the round's state has changed, and the next pass reads it afresh.
            return false;
        }
        if (FEELEM_IsPressedNow(in_pair(k, "PLAYBUTTON"))) {
            HRD_PlayPair(k);
            return true;
        }
        // Entrants can be edited only in round 0 and only while their pair is unplayed, as later
        // rounds are filled from results.
        if (R().round != 0) continue;
        if (FEELEM_IsPressedNow(in_pair(k, "PLAYERNAME1"))) open_editor(2 * k);
        if (FEELEM_IsPressedNow(in_pair(k, "PLAYERNAME"))) open_editor(2 * k + 1);
    }
    return false;
}

bool act(uint32_t code) {
    if (screen.editor.entrant >= 0) editor_controls();
    if (pair_controls()) return true;
    // Read after pair_controls, so a pair simulated in this same pass counts.
    const bool complete = HRD_RoundComplete() != 0;
    if (!complete && screen.editor.entrant < 0 &&
        (FE_IsPressedNow(slot("TBSIM")) || FE_IsPressedNow(slot("SIMALL"))))
        simulate(-1);
    if (screen.editor.entrant < 0 && FE_IsPressedNow(slot("SAVELOAD"))) save_load();
    if (FE_IsPressedNow(slot("QZNETBUT"))) {
        SFX_Command(kSoundLong);
        APP_OpenWebPage(1);
    }
    // Needs no check for an open editor, since next_round closes it before moving on.
    if (code == kCodeForward || FE_IsPressedNow(slot("TBNEXTRND"))) return next_round();
    if (code == kCodeBack) return back();
    return false;
}

void open() {
    for (int32_t i = 0; i < kSlots; ++i) screen.binding[i] = {kNames[i], nullptr};
    // The binding list is ended by a null name, hence the extra array entry.
    screen.binding[kSlots] = {nullptr, nullptr};
    SCREEN_Load(screen.binding, "zzhttrn.big", "ZHTTourn.fel");
    SCREEN_Start();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), slot("HELPTEXT2"), -1);
    HRD_BindTeamOverlay(kTeamOverlay);
    R().count = 2;
    R().length = 3;
    screen.editor = {};
    screen.editor.entrant = -1;
    screen.editor.team = kEditorTeam;
    // Sets up a round only when the first seed is still zero, so coming back to a bracket already
    // seeded keeps its round and scores.
    if (R().entrantSeeds[0] == 0) HRD_SetupRound();
    FE_Hide(slot("TEAMGROUP"));
    show_titles();
    HRD_ShowRound();
}

}  // namespace

const char* HRD_TournamentSlotName(int32_t s) { return s >= 0 && s < kSlots ? kNames[s] : nullptr; }
const char* HRD_PairElementName(int32_t n) {
    return n >= 0 && n < static_cast<int32_t>(std::size(kPairNames)) ? kPairNames[n] : nullptr;
}

void HRD_ShowRound() {
    // All groups are hidden first because the previously shown round is not recorded anywhere.
    for (const char* group : {"ROUND0A", "ROUND0B", "ROUND1", "ROUND2", "ROUND3"}) FE_Hide(slot(group));
    // A tournament that is past the final has no group to show.
    if (R().round > HRD_FINAL_ROUND) return;
    FE_Show(slot(round_group_name(R().round)));
    const bool final = R().round == HRD_FINAL_ROUND;
    if (final) {
        FE_Show(slot("FINALROUND"));
        FE_Hide(slot("EARLYROUNDS"));
    } else {
        FE_Hide(slot("FINALROUND"));
        FE_Show(slot("EARLYROUNDS"));
        char text[8];
        // Rounds count from 0 in the record and from 1 on screen.
        std::snprintf(text, sizeof text, "%i", static_cast<int>(R().round + 1));
        FE_SetText(slot("ROUNDTEXT"), text);
    }
    for (int32_t k = 0; k < HRD_RoundPairs(); ++k) show_pair(k);
    const bool complete = HRD_RoundComplete() != 0;
    // Simulating and moving on are opposites: one set of buttons is greyed whenever the other is
    // active.
    set_faces({"SIMALL", "TBSIM"}, complete ? kFaceDisabled : kFaceNormal);
    set_faces({"NEXTROUND", "NEXTRND", "TBNEXTRND"}, complete ? kFaceNormal : kFaceDisabled);
}

// Returning true from act must follow this call, as it already moves the flow to the next screen.
void HRD_PlayPair(int32_t pair) {
    SFX_Command(kSoundLong);
    HRD_EntrantToParticipant(1, 2 * pair);
    HRD_EntrantToParticipant(0, 2 * pair + 1);
    R().count = 2;
    // Holds the index of the pair's first entrant, not the pair number: pair 3 is stored as 6.
    R().pairing = static_cast<uint8_t>(2 * pair);
    // Round 0 matches neither branch and keeps the innings already in the settings.
    if (R().round == HRD_FINAL_ROUND)
        SETTINGS_block.innings = kFinalInnings;
    else if (R().round >= 1)
        SETTINGS_block.innings = kMiddleInnings;
    SCREEN_NextInFlow();
}

int32_t HRD_TournamentScreen() {
    open();
    SCREENS_RunLoop(act);
    return 0;
}
