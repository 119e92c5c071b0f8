/*
 * Runs the playoff bracket screen: it shows the series of the current round, lets each game be
 * simulated or played, and moves the bracket on when a row of games is complete. PLAYOFF_HubScreen
 * opens the layout, then loops over input, act and one frame until act says the screen is left.
 * The playoff record holds the truth; build_cache copies the current row into a file-wide cache,
 * and the show functions draw from that copy, so a change of results in the record must be
 * followed by rebuild. Simulated games draw their line score live through PLAYOFF_HubSimProgress,
 * which finds its target in livePanel. A held, half-finished game replaces the round's panels with
 * its own group and locks the tool buttons.
 */
#include "game/screens/playhub.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fegrid.h"
#include "game/frontend/saveui.h"
#include "game/frontend/fewidget.h"
#include "game/ingame/chartfiles.h"
#include "game/league/heldgame.h"
#include "game/league/saveflags.h"
#include "game/league/savefiles.h"
#include "game/league/simblock.h"
#include "game/league/simgame.h"
#include "game/screens/playoff.h"
#include "game/screens/seasonhub.h"
#include "game/screens/store.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"

namespace {

constexpr int32_t kSeries = 7, kInningCells = 9;
constexpr int32_t kSoundChange = 1006, kSoundButton = 1007, kSoundWeb = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr int32_t kFaceNormal = 0, kFaceDisabled = 3;
constexpr uint32_t kWhite = 0xFFFFFF, kYellow = 0xFFFF00, kShadow = 0x080808;
constexpr int32_t kUserOwnerText = 543, kUserPlayText = 544, kCpuOwnerText = 465, kCpuPlayText = 545;
constexpr int32_t kUserShapeFrame = 5, kCpuShapeFrame = 4;
constexpr int32_t kRoundZeroText = 1030, kSemiFinalTexts[2] = {755, 756}, kFinalText = 705;
constexpr int32_t kInningText = 780;
// Series are numbered 0 to 6 across the whole bracket: 0-3 are round 0, 4 and 5 are round 1, 6 is
// the final. kFirstOfRound is the inverse, so the second series of round 1 is 4 + 1 = 5.
constexpr int32_t kRoundOf[kSeries] = {0, 0, 0, 0, 1, 1, 2};
constexpr int32_t kFirstOfRound[3] = {0, 4, 6};

// ---- the binding table ----------------------------------------------------------------------

enum : int32_t {
    // Slots are positions in the binding table, so this order and the one build_names writes must
    // change together. Ranges are chained: kPair is 11, kUserButton 11 + 7 = 18, and so on;
    // inserting an entry moves everything after it.
    kHelp = 0,
    kForward,
    kRoundGroup1,
    kNationalLeague,
    kAmericanLeague,
    kRoundGroup2,
    kFinalGroup,
    kToggleLeft,
    kToggleRight,
    kToggleLeft2,
    kToggleRight2,
    kPair,
    kUserButton = kPair + kSeries,
    kPlayButton = kUserButton + kSeries,
    kUserShape = kPlayButton + kSeries,
    kShadowUser = kUserShape + kSeries,
    kShadowPlay = kShadowUser + kSeries,
    kTools = kShadowPlay + kSeries,  // TBLEADERS .. TBPLAYOFFSUM
    kToolTexts = kTools + 9,         // LEADERSTXT .. PLAYOFFSUMTXT
    kPartial = kToolTexts + 9,
    kSaveCheck = kPartial + 24,  // PARTIALGROUP and its 23 elements before
    kSaveCheckOk,
    kSaveCheckCancel,
    kSummary,
    kSummaryCancel,
    kSummaryGroups,  // seven groups of eight
    kTrees = kSummaryGroups + 8 * kSeries,
    kLoadSave = kTrees + 3,
    kSlotCount = kLoadSave + 32,
};

constexpr const char* kToolNames[9] = {"TBLEADERS", "TBROSTERS",      "TBSTATS",
                                       "TBTRADE",   "TBCREATEPLAYER", "TBFREEAGENTS",
                                       "TBSIM",     "TBLOADSAVE",     "TBPLAYOFFSUM"};
constexpr const char* kToolTextNames[9] = {"LEADERSTXT", "ROSTERSTXT",      "STATSTXT",
                                           "TRADETXT",   "CREATEPLAYERTXT", "FREEAGENTSTXT",
                                           "SIMTXT",     "LOADSAVETXT",     "PLAYOFFSUMTXT"};
// The last five names are not part of the partial group: they fill kSaveCheck to kSummaryCancel,
// which follow the group's 24 slots directly. The closing null is not copied into the table.
constexpr const char* kPartialNames[30] = {
    "PARTIALGROUP", "PGROUND",        "PGINNING",       "PGSHINNING",   "PGHOMESCORE",  "PGSHHOMESCORE",
    "PGAWAYSCORE",  "PGSHAWAYSCORE",  "PGPLAY",         "PGCLEAR",      "PGHOMESERIES", "PGSHHOMESERIES",
    "PGAWAYSERIES", "PGSHAWAYSERIES", "PGHOMETEAM",     "PGSHHOMETEAM", "PGHOMECITY",   "PGSHHOMECITY",
    "PGHOMELOGO",   "PGAWAYTEAM",     "PGSHAWAYTEAM",   "PGAWAYCITY",   "PGSHAWAYCITY", "PGAWAYLOGO",
    "OVSAVECHECK",  "OVSAVECHECKOK",  "OVSAVECHECKCAN", "OVPLAYOFFSUM", "OVSUMCANCEL",  nullptr};
// The overlay's own name comes first, then the shared save names. The block must stay contiguous
// and in this order, because SAVEUI_OpenPlayoffs is given only its first slot, kLoadSave.
constexpr const char* kLoadSaveNames[32] = {"OVLOADSAVE", SAVEUI_ELEMENT_NAMES};
// Members of each summary group, in slot order.
enum : int32_t {
    kGroupOf = 0,
    kScore1Txt,
    kScore2Txt,
    kTeam2Txt,
    kTeam1Txt,
    kTeam2Logo,
    kTeam1Logo,
    kScoreGrid
};

// Fills the names range by range to match the slot enum. Numbered names count from 1 while slots
// count from 0, so kPair + 2 is "PAIR3".
std::array<std::string, kSlotCount> build_names() {
    std::array<std::string, kSlotCount> n;
    const char* head[] = {"HELPTEXT1",      "FORWARD",     "ROUNDGROUP1", "NATIONALLEAGUE",
                          "AMERICANLEAGUE", "ROUNDGROUP2", "FINALGROUP",  "TOGGLELEFT",
                          "TOGGLERIGHT",    "TOGGLELEFT2", "TOGGLERIGHT2"};
    for (int32_t k = 0; k < kPair; ++k) n[k] = head[k];
    const std::pair<int32_t, const char*> numbered[] = {
        {kPair, "PAIR"},         {kUserButton, "USERBUTTON"}, {kPlayButton, "PLAYBUTTON"},
        {kUserShape, "USERSHP"}, {kShadowUser, "SHDUSER"},    {kShadowPlay, "SHDPLAY"}};
    for (const auto& [first, stem] : numbered)
        for (int32_t k = 0; k < kSeries; ++k) n[first + k] = stem + std::to_string(k + 1);
    for (int32_t k = 0; k < 9; ++k) {
        n[kTools + k] = kToolNames[k];
        n[kToolTexts + k] = kToolTextNames[k];
    }
    for (int32_t k = 0; k < 29; ++k) n[kPartial + k] = kPartialNames[k];
    for (int32_t g = 0; g < kSeries; ++g) {
        const std::string d = std::to_string(g + 1);
        // Only the first three names carry the group number. The other five are identical in all
        // seven groups, so in this table only the slot tells them apart; use summary_slot rather
        // than a name to reach them.
        const std::string members[8] = {"OVSUMGROUP" + d, "SCORE1TXT" + d, "SCORE2TXT" + d, "TEAM2TXT",
                                        "TEAM1TXT",       "TEAM2LOGO",     "TEAM1LOGO",     "SCOREGRID"};
        for (int32_t m = 0; m < 8; ++m) n[kSummaryGroups + 8 * g + m] = members[m];
    }
    for (int32_t t = 0; t < 3; ++t) n[kTrees + t] = "TREE" + std::to_string(t + 1);
    for (int32_t k = 0; k < 32; ++k) n[kLoadSave + k] = kLoadSaveNames[k];
    return n;
}

// The table is built once and lives until the program ends. That is required: the binding table
// and PLAYOFF_HubSlotName hand out pointers into these strings.
const std::array<std::string, kSlotCount>& names() {
    static const std::array<std::string, kSlotCount> table = build_names();
    return table;
}

int32_t summary_slot(int32_t group, int32_t member) { return kSummaryGroups + 8 * group + member; }

// Only the tools that lead to another screen are listed, ended by a null name. Simulate, load/save
// and the summary stay within the hub, so act handles them itself.
constexpr ScreenNavButton kNavigation[] = {{"TBLEADERS", SCREEN_LEADERS},
                                           {"TBROSTERS", SCREEN_ROSTERS},
                                           {"TBSTATS", SCREEN_TEAMSTATS},
                                           {"TBTRADE", SCREEN_TRADES},
                                           {"TBCREATEPLAYER", SCREEN_CREATEENTRY},
                                           {"TBFREEAGENTS", SCREEN_FREEAGENTS},
                                           {nullptr, 0}};

// ---- the display cache ------------------------------------------------------------------------

// Elements of a series panel, found by name inside it.
enum : int32_t {
    // The order carries meaning. Entries before kInningTop match kPanelNames one for one, and
    // everything from kAbbrevTop on belongs to the line score, which clear_line_score blanks as
    // one run.
    kLogo1,
    kLogo2,
    kTeamName1,
    kTeamName2,
    kShdTeamName1,
    kShdTeamName2,
    kScore1,
    kScore2,
    kShdScore1,
    kShdScore2,
    kButtonsGroup,
    kBoxGroup,
    kAbbrevTop,
    kAbbrevBottom,
    kRunsTop,
    kRunsBottom,
    kHitsTop,
    kHitsBottom,
    kErrorsTop,
    kErrorsBottom,
    kInningTop,
    kInningBottom = kInningTop + kInningCells,
    kInningNumber = kInningBottom + kInningCells,
    kPanelElements = kInningNumber + kInningCells,
};
constexpr const char* kPanelNames[kInningTop] = {
    "LOGO1",   "LOGO2",     "TEAMNAME1", "TEAMNAME2",     "SHDTEAMNAME1",  "SHDTEAMNAME2",  "SCORE1",
    "SCORE2",  "SHDSCORE1", "SHDSCORE2", "BUTTONSGROUP1", "BOXSCOREGROUP", "TEAMABBREVTOP", "TEAMABBREVBOT",
    "RUNSTOP", "RUNSBOT",   "HITSTOP",   "HITSBOT",       "ERRORSTOP",     "ERRORSBOT"};

// One series of the current round with its game in the current row, copied from the record by
// build_cache. The copy goes stale when the record changes; toggle_owner therefore updates both.
struct SeriesEntry {
    int32_t teamA, teamB;
    int32_t runsA, runsB;
    bool cpu, played;
    int32_t series;  // among the seven
    int32_t slot;    // the current-row game's slot
    int32_t winsA, winsB;
};

// Lives as long as the program, so secondHalf survives a visit to another screen. The element
// pointers do not carry over: bind_panels looks them up again after each load.
struct HubCache {
    FeElement* panels[kSeries][kPanelElements];
    SeriesEntry entries[4];
    int32_t count;
    bool forwardEnabled;
    bool secondHalf;  // round 0: the other league; round 1: the other semi-final
};

HubCache cache;
FeBinding binding[kSlotCount + 1];
bool championKnown = false;
bool ending = false;
int32_t livePanel = -1;  // the panel the simulation's progress draws into

uint8_t* rec() { return PLAYOFF_Record(); }
PlayoffState* st() { return PLAYOFF_State(rec()); }
const SeriesLengthPreset& preset() { return PLAYOFF_Presets[PLAYOFF_Preset(rec())]; }
// The clamp keeps the round usable as an index into the three-entry round tables.
int32_t round_now() { return std::clamp(PLAYOFF_Round(rec()), 0, 2); }
bool held() { return SAVE_HasHeldGame(); }
const char* text(int32_t id) { return seasonhub::front_end_text(id); }

FeElement* panel(int32_t series, int32_t element) { return cache.panels[series][element]; }

// Null elements are ignored, so a panel that lacks an optional text can still be drawn.
void set_text(FeElement* e, const char* value) {
    if (e != nullptr) FEELEM_SetText(e, value);
}
void set_number(FeElement* e, int32_t value) {
    char t[16];
    std::snprintf(t, sizeof t, "%d", value);
    set_text(e, t);
}
void show(FeElement* e, bool on) {
    if (e == nullptr) return;
    on ? FEELEM_Show(e) : FEELEM_Hide(e);
}
void set_faces(std::initializer_list<int32_t> slots, int32_t face) {
    for (int32_t s : slots) FE_ShowButtonFace(s, face);
}

// Looks up each panel's elements below its own PAIR element, because the same names are used for
// all seven series and a search of the whole layout could not tell them apart.
void bind_panels() {
    for (int32_t s = 0; s < kSeries; ++s) {
        FeElement* pair = FE_GetElement(kPair + s);
        FeElement* inside = pair != nullptr ? pair->child : nullptr;
        for (int32_t k = 0; k < kInningTop; ++k)
            cache.panels[s][k] = FELAYOUT_FindByName(inside, kPanelNames[k]);
        for (int32_t i = 0; i < kInningCells; ++i) {
            char name[24];
            std::snprintf(name, sizeof name, "INNINGTOP%d", i + 1);
            cache.panels[s][kInningTop + i] = FELAYOUT_FindByName(inside, name);
            std::snprintf(name, sizeof name, "INNINGBOT%d", i + 1);
            cache.panels[s][kInningBottom + i] = FELAYOUT_FindByName(inside, name);
            std::snprintf(name, sizeof name, "IN%d", i + 1);
            cache.panels[s][kInningNumber + i] = FELAYOUT_FindByName(inside, name);
        }
    }
}

// The home pattern gives the current game's home team: 0 team A.
bool a_at_home(int32_t slot) { return PLAYOFF_GameHostFlag(round_now(), slot) == 0; }

// Rebuilds the cache from the record: whether the row is complete, and one entry for each series
// of the round whose teams are known. It changes only data, button faces and grid columns;
// show_all does the drawing.
void build_cache() {
    PLAYOFF_ApplySeriesLengths(rec());
    cache.forwardEnabled = false;
    set_faces({kForward}, kFaceDisabled);
    set_faces({kTools + 6, kTools + 8}, kFaceNormal);
    const int32_t row = static_cast<int32_t>(st()->row & 0xFF);
    // A complete row enables forward, which act then takes by itself, and disables the simulate
    // and summary buttons meanwhile.
    if (PLAYOFF_IsGameRowDone(row)) {
        cache.forwardEnabled = true;
        set_faces({kForward}, kFaceNormal);
        set_faces({kTools + 6, kTools + 8}, kFaceDisabled);
    }
    int32_t n = 0;
    PLAYOFF_CurrentGameNumber(&n);
    const int32_t round = round_now();
    cache.count = 0;
    for (int32_t k = 0; k < preset().series[round]; ++k) {
        const int32_t series = kFirstOfRound[round] + k;
        // n is the current game's offset within a series, so the slot is the series' first slot
        // plus n. With n = 2, each series contributes its third game.
        const int32_t slot = PLAYOFF_FirstSlotOfSeries(round, series) + n;
        const uint32_t word = st()->games[slot].word0;
        // A series without teams yet gets no entry. An entry's index is therefore not its series
        // number; use entry_of to find one.
        if (PLAYOFF_GameTeamA(word) == PLAYOFF_UNKNOWN_TEAM) continue;
        SeriesEntry& e = cache.entries[cache.count++];
        e = {PLAYOFF_GameTeamA(word),
             PLAYOFF_GameTeamB(word),
             PLAYOFF_GameRunsA(word),
             PLAYOFF_GameRunsB(word),
             (word & PLAYOFF_GAME_CPU) != 0,
             (word & PLAYOFF_GAME_PLAYED) != 0,
             series,
             slot,
             0,
             0};
        // The wins are counted by k, the position within the round, not by the bracket-wide series
        // number. For the second semi-final k is 1 while series is 5.
        PLAYOFF_CountSeriesWins(&e.winsA, &e.winsB, rec(), round, k);
    }
    // The summary grids hold one game per row as score, dash, score. All seven are set up whatever
    // the round, since the overlay shows the whole bracket.
    for (int32_t g = 0; g < kSeries; ++g) {
        FeElement* grid = FE_GetElement(summary_slot(g, kScoreGrid));
        if (grid == nullptr) continue;
        FEELEM_SetColumnWidth(grid, 0, 20);
        FEELEM_SetColumnWidth(grid, 1, 10);
        FEELEM_SetColumnWidth(grid, 2, 20);
        FEELEM_SetColumnAlign(grid, 0, 2);
        FEELEM_SetColumnAlign(grid, 1, 1);
    }
}

// ---- line scores ------------------------------------------------------------------------------

void clear_line_score(int32_t series) {
    for (int32_t k = kAbbrevTop; k < kPanelElements; ++k) set_text(panel(series, k), "");
}

struct LineTotals {
    int32_t runs, hits, errors;
};

// Draws one game's box score with the away side on top. The run arrays are indexed from 0 and
// innings count from 1, so inning 3 reads element 2. lastInning is the inning in progress, or 0
// for a finished game, whose length then comes from the runs and the regulation innings.
void draw_line_score(int32_t series, int32_t away, int32_t home, const int32_t awayRuns[25],
                     const int32_t homeRuns[25], LineTotals awayTotals, LineTotals homeTotals,
                     int32_t lastInning) {
    // Clearing first removes cells of an earlier game and leaves the last bottom cell empty when
    // it is skipped below.
    clear_line_score(series);
    const PlayoffLineView view =
        PLAYOFF_LineScoreView(awayRuns, homeRuns, PLAYOFF_InningsIndex(rec()), lastInning);
    set_text(panel(series, kAbbrevTop), text(LANG_TeamTextId103(away)));
    set_text(panel(series, kAbbrevBottom), text(LANG_TeamTextId103(home)));
    set_number(panel(series, kRunsTop), awayTotals.runs);
    set_number(panel(series, kRunsBottom), homeTotals.runs);
    set_number(panel(series, kHitsTop), awayTotals.hits);
    set_number(panel(series, kHitsBottom), homeTotals.hits);
    set_number(panel(series, kErrorsTop), awayTotals.errors);
    set_number(panel(series, kErrorsBottom), homeTotals.errors);
    // The view spans at most nine innings, so the cell stays within the panel. A view of innings 3
    // to 11 fills cells 0 to 8.
    for (int32_t inning = view.first; inning <= view.last; ++inning) {
        const int32_t cell = inning - view.first;
        set_number(panel(series, kInningNumber + cell), inning);
        set_number(panel(series, kInningTop + cell), awayRuns[inning - 1]);
        // The home side did not need to bat in the last inning: its cell stays blank rather than
        // showing 0.
        if (inning == view.last && view.blankLastBottom) continue;
        set_number(panel(series, kInningBottom + cell), homeRuns[inning - 1]);
    }
}

// Turns the record's team A and team B order into away and home. When A is at home, B's runs and
// totals go to the top line.
void draw_played_game(int32_t series, int32_t slot) {
    const PlayoffGame& g = st()->games[slot];
    const bool aHome = a_at_home(slot);
    const int32_t teamA = PLAYOFF_GameTeamA(g.word0), teamB = PLAYOFF_GameTeamB(g.word0);
    int32_t runsA[25], runsB[25];
    for (int32_t i = 0; i < 25; ++i) {
        runsA[i] = static_cast<int32_t>(g.inningsA[i]);
        runsB[i] = static_cast<int32_t>(g.inningsB[i]);
    }
    // Totals are kept as (team B, team A) pairs.
    const LineTotals a{static_cast<int32_t>(g.totals[1]), static_cast<int32_t>(g.totals[3]),
                       static_cast<int32_t>(g.totals[5])};
    const LineTotals b{static_cast<int32_t>(g.totals[0]), static_cast<int32_t>(g.totals[2]),
                       static_cast<int32_t>(g.totals[4])};
    if (aHome)
        draw_line_score(series, teamB, teamA, runsB, runsA, b, a, 0);
    else
        draw_line_score(series, teamA, teamB, runsA, runsB, a, b, 0);
}

// ---- showing the series -----------------------------------------------------------------------

void show_owner(int32_t series, bool cpu) {
    for (int32_t slot : {kUserButton + series, kShadowUser + series})
        FE_SetTextId(slot, cpu ? kCpuOwnerText : kUserOwnerText);
    for (int32_t slot : {kPlayButton + series, kShadowPlay + series})
        FE_SetTextId(slot, cpu ? kCpuPlayText : kUserPlayText);
    FE_SetShapeFrame(kUserShape + series, cpu ? kCpuShapeFrame : kUserShapeFrame);
}

// Puts the away team first and the home team second, so the two sides can swap places from one
// game of a series to the next. Wins are swapped along with the teams to stay with their owner.
void show_teams(const SeriesEntry& e) {
    const int32_t s = e.series;
    const bool aHome = a_at_home(e.slot);
    const int32_t away = aHome ? e.teamB : e.teamA, home = aHome ? e.teamA : e.teamB;
    const int32_t awayWins = aHome ? e.winsB : e.winsA, homeWins = aHome ? e.winsA : e.winsB;
    FEELEM_SetShapeFrame(panel(s, kLogo1), away);
    FEELEM_SetShapeFrame(panel(s, kLogo2), home);
    set_text(panel(s, kTeamName1), text(LANG_TeamNameTextId(away)));
    set_text(panel(s, kShdTeamName1), text(LANG_TeamNameTextId(away)));
    set_text(panel(s, kTeamName2), text(LANG_TeamNameTextId(home)));
    set_text(panel(s, kShdTeamName2), text(LANG_TeamNameTextId(home)));
    set_number(panel(s, kScore1), awayWins);
    set_number(panel(s, kShdScore1), awayWins);
    set_number(panel(s, kScore2), homeWins);
    set_number(panel(s, kShdScore2), homeWins);
}

// Flags every game of a decided series as played, so that the unneeded ones are not offered or
// simulated. A best-of-seven won in five leaves games 6 and 7 flagged without a score, which is
// why fill_summary_group skips 0-0 games. The cache has already copied its flags by now, so
// build_cache sees the change on its next run.
void mark_rest_played(const SeriesEntry& e) {
    const int32_t first = PLAYOFF_FirstSlotOfSeries(round_now(), e.series);
    for (int32_t g = 0; g < preset().games[round_now()]; ++g)
        st()->games[first + g].word0 |= PLAYOFF_GAME_PLAYED;
}

// A series is in one of three states: decided, with neither buttons nor box score; current game
// still open, with buttons; or current game played, with its box score. The teams and wins are
// drawn in all three.
void show_series(const SeriesEntry& e) {
    const int32_t s = e.series;
    const int32_t needed = preset().winsNeeded[round_now()];
    if (e.winsA >= needed || e.winsB >= needed) {
        show(panel(s, kButtonsGroup), false);
        show(panel(s, kBoxGroup), false);
        mark_rest_played(e);
    } else if (!e.played) {
        // The buttons stay hidden once the row is complete, because the bracket is about to move
        // on.
        show(panel(s, kButtonsGroup), !cache.forwardEnabled);
        show(panel(s, kBoxGroup), false);
        show_owner(s, e.cpu);
    } else {
        show(panel(s, kButtonsGroup), false);
        show(panel(s, kBoxGroup), true);
        draw_played_game(s, e.slot);
    }
    show_teams(e);
}

// Replaces the round's panels with the single held game: round, inning, score, teams and series
// wins. The doubled calls write the text and its shadow.
void show_held_game() {
    FE_Hide(kRoundGroup1);
    FE_Hide(kRoundGroup2);
    FE_Hide(kFinalGroup);
    FE_Show(kPartial);
    const int32_t round = round_now();
    const int32_t slot = st()->currentSlot;
    const int32_t roundText = round == 0 ? kRoundZeroText
                              : round == 1
                                  ? kSemiFinalTexts[slot >= 0 && slot >= PLAYOFF_FirstSlotOfSeries(1, 5)]
                                  : kFinalText;
    FE_SetTextId(kPartial + 1, roundText);
    // The bank's text is data: it is never used as a format.
    char line[2 * LANG_TEXTSIZE + 2];
    std::snprintf(line, sizeof line, "%s %s", FE_OrdinalText(seasonhub::held_inning()), text(kInningText));
    FE_SetText(kPartial + 2, line);
    FE_SetText(kPartial + 3, line);
    // Without a valid slot there is no game word to read, so the group keeps only its round and
    // inning texts.
    if (slot < 0 || slot >= PLAYOFF_SLOTS) return;
    const uint32_t word = st()->games[slot].word0;
    const bool aHome = a_at_home(slot);
    const int32_t home = aHome ? PLAYOFF_GameTeamA(word) : PLAYOFF_GameTeamB(word);
    const int32_t away = aHome ? PLAYOFF_GameTeamB(word) : PLAYOFF_GameTeamA(word);
    char number[16];
    // Side 0 of the held runs is the home team and fills the PGHOMESCORE pair; side 1 fills the
    // PGAWAYSCORE pair.
    for (const auto& [first, side] : {std::pair{kPartial + 4, 0}, std::pair{kPartial + 6, 1}}) {
        std::snprintf(number, sizeof number, "%d", seasonhub::held_runs(side));
        FE_SetText(first, number);
        FE_SetText(first + 1, number);
    }
    FE_SetTeamCityAndName(kPartial + 16, kPartial + 14, home);
    FE_SetTeamCityAndName(kPartial + 17, kPartial + 15, home);
    FE_SetShapeFrame(kPartial + 18, home);
    FE_SetTeamCityAndName(kPartial + 21, kPartial + 19, away);
    FE_SetTeamCityAndName(kPartial + 22, kPartial + 20, away);
    FE_SetShapeFrame(kPartial + 23, away);
    for (int32_t k = 0; k < cache.count; ++k) {
        const SeriesEntry& e = cache.entries[k];
        // Finds the series by its pair of teams in either order, since A may be the home or the
        // away team. The wins below are then picked by which of the two is at home.
        const bool match = (e.teamA == home || e.teamA == away) && (e.teamB == home || e.teamB == away);
        if (!match) continue;
        const int32_t homeWins = e.teamA == home ? e.winsA : e.winsB;
        const int32_t awayWins = e.teamA == home ? e.winsB : e.winsA;
        std::snprintf(number, sizeof number, "%d", homeWins);
        FE_SetText(kPartial + 10, number);
        FE_SetText(kPartial + 11, number);
        std::snprintf(number, sizeof number, "%d", awayWins);
        FE_SetText(kPartial + 12, number);
        FE_SetText(kPartial + 13, number);
    }
}

// Shows the group of the current round only. Rounds 0 and 1 have more than fits at once, so
// secondHalf picks the half: in round 0 false shows AMERICANLEAGUE and true NATIONALLEAGUE; in
// round 1 false shows series 5 and true series 4.
void show_round_groups() {
    FE_Hide(kPartial);
    const int32_t round = round_now();
    round == 0 ? FE_Show(kRoundGroup1) : FE_Hide(kRoundGroup1);
    round == 1 ? FE_Show(kRoundGroup2) : FE_Hide(kRoundGroup2);
    round == 2 ? FE_Show(kFinalGroup) : FE_Hide(kFinalGroup);
    if (round == 0) {
        FE_Show(cache.secondHalf ? kNationalLeague : kAmericanLeague);
        FE_Hide(cache.secondHalf ? kAmericanLeague : kNationalLeague);
    } else if (round == 1) {
        FE_Show(kPair + (cache.secondHalf ? 4 : 5));
        FE_Hide(kPair + (cache.secondHalf ? 5 : 4));
    }
}

void show_all() {
    for (int32_t k = 0; k < cache.count; ++k) show_series(cache.entries[k]);
    if (held())
        show_held_game();
    else
        show_round_groups();
}

void rebuild() {
    build_cache();
    show_all();
}

// ---- tool buttons -----------------------------------------------------------------------------

void disable_after_season() {
    if (!(st()->control & PLAYOFF_CTRL_AFTER_SEASON)) return;
    set_faces({kTools + 3, kTools + 4, kTools + 5, kToolTexts + 3, kToolTexts + 4, kToolTexts + 5},
              kFaceDisabled);
}

void enable_tools(bool on) {
    for (int32_t k = 0; k < 9; ++k) set_faces({kTools + k, kToolTexts + k}, on ? kFaceNormal : kFaceDisabled);
    if (on) disable_after_season();
}

// ---- simulating with the live line score ------------------------------------------------------

void simulate(const SeriesEntry& e) {
    PlayoffGame& game = st()->games[e.slot];
    game.word0 |= PLAYOFF_GAME_CPU;
    livePanel = e.series;
    show(panel(e.series, kButtonsGroup), false);
    show(panel(e.series, kBoxGroup), true);
    clear_line_score(e.series);
    PLAYOFF_SetupSimGame(rec(), game.word0, e.slot);
    SFX_Command(kSoundButton);
    SIM_SetProgressRoutine(PLAYOFF_HUB_PROGRESS_ID, PLAYOFF_HubSimProgress);
    SIM_Block.progressHook = PLAYOFF_HUB_PROGRESS_ID;
    CHART_DeleteGameFiles();
    SIM_PlayGame();
    CHART_MergeSeasonHits();
    CHART_DeleteGameFiles();
    // The hook and the panel are released before rebuild, so no later progress call draws into
    // this series.
    SIM_Block.progressHook = 0;
    livePanel = -1;
    st()->control &= ~PLAYOFF_CTRL_LINES_ADDED;
    PLAYOFF_RecordSimGame(rec());
    rebuild();
}

// Simulates each open game of the current row, including those on the half that is not shown. It
// does nothing when the row is already complete.
void simulate_row() {
    if (cache.forwardEnabled) return;
    SFX_Command(kSoundButton);
    // Works from a copy because simulate rebuilds the cache after each game, which would change
    // the entries under the loop.
    const SeriesEntry entries[4] = {cache.entries[0], cache.entries[1], cache.entries[2], cache.entries[3]};
    const int32_t count = cache.count;
    for (int32_t k = 0; k < count; ++k) {
        // The played flag is read from the record, not from the copied entry, since recording an
        // earlier game can have changed it.
        if (st()->games[entries[k].slot].word0 & PLAYOFF_GAME_PLAYED) continue;
        enable_tools(false);
        simulate(entries[k]);
        SAVE_MarkUnsaved();
        enable_tools(true);
    }
}

SeriesEntry* entry_of(int32_t series) {
    for (int32_t k = 0; k < cache.count; ++k)
        if (cache.entries[k].series == series) return &cache.entries[k];
    return nullptr;
}

// Switches the current game between user and CPU. Both the cached entry and the record's flag
// change, so the panel can be relabelled without a rebuild.
void toggle_owner(int32_t series) {
    SeriesEntry* e = entry_of(series);
    if (e == nullptr) return;
    SFX_Command(kSoundButton);
    SAVE_MarkUnsaved();
    e->cpu = !e->cpu;
    uint32_t& word = st()->games[e->slot].word0;
    word = e->cpu ? word | PLAYOFF_GAME_CPU : word & ~PLAYOFF_GAME_CPU;
    show_owner(series, e->cpu);
}

// True when the hub is left for the pre-game screen.
bool play_series(int32_t series) {
    SeriesEntry* e = entry_of(series);
    if (e == nullptr) return false;
    SAVE_MarkUnsaved();
    if (!e->cpu) {
        const int32_t first = PLAYOFF_FirstSlotOfSeries(round_now(), series);
        for (int32_t g = 0; g < preset().games[round_now()]; ++g) {
            uint32_t& word = st()->games[first + g].word0;
            if ((word & PLAYOFF_GAME_PLAYED) || PLAYOFF_GameTeamA(word) == PLAYOFF_UNKNOWN_TEAM) continue;
            word &= ~PLAYOFF_GAME_CPU;
            PLAYOFF_SetupPlayedGame(rec(), word, first + g);
            SCREEN_NextInFlow();
            return true;
        }
        return false;
    }
    if (e->played) return false;
    enable_tools(false);
    simulate(*e);
    enable_tools(true);
    return false;
}

// ---- the summary overlay ----------------------------------------------------------------------

void fill_summary_group(int32_t g) {
    const int32_t round = kRoundOf[g];
    const int32_t first = PLAYOFF_FirstSlotOfSeries(round, g);
    const uint32_t word = st()->games[first].word0;
    const int32_t a = PLAYOFF_GameTeamA(word), b = PLAYOFF_GameTeamB(word);
    const bool known = a != PLAYOFF_UNKNOWN_TEAM && b != PLAYOFF_UNKNOWN_TEAM;
    for (int32_t m : {kTeam1Txt, kTeam2Txt, kTeam1Logo, kTeam2Logo})
        known ? FE_Show(summary_slot(g, m)) : FE_Hide(summary_slot(g, m));
    if (!known) return;
    // B first, except that the final puts the first league's team first.
    const bool aFirst = round == 2 && a < 14;
    const int32_t firstTeam = aFirst ? a : b, secondTeam = aFirst ? b : a;
    FE_SetShapeFrame(summary_slot(g, kTeam1Logo), firstTeam);
    FE_SetShapeFrame(summary_slot(g, kTeam2Logo), secondTeam);
    FE_SetTextId(summary_slot(g, kTeam1Txt), LANG_TeamTextId103(firstTeam));
    FE_SetTextId(summary_slot(g, kTeam2Txt), LANG_TeamTextId103(secondTeam));
    FeElement* grid = FE_GetElement(summary_slot(g, kScoreGrid));
    int32_t row = 0, winsFirst = 0, winsSecond = 0;
    for (int32_t k = 0; k < preset().games[round] && grid != nullptr; ++k) {
        const uint32_t w = st()->games[first + k].word0;
        const int32_t ra = PLAYOFF_GameRunsA(w), rb = PLAYOFF_GameRunsB(w);
        // Skips games still open and those that mark_rest_played flagged without a score. The row
        // counter moves only for games shown, so the list has no gaps.
        if (!(w & PLAYOFF_GAME_PLAYED) || (ra == 0 && rb == 0)) continue;
        const int32_t r1 = aFirst ? ra : rb, r2 = aFirst ? rb : ra;
        (r1 > r2 ? winsFirst : winsSecond) += 1;
        char t[8];
        std::snprintf(t, sizeof t, "%d", r1);
        FEELEM_SetCellText(grid, row, 0, t);
        FEELEM_SetCellText(grid, row, 1, "-");
        std::snprintf(t, sizeof t, "%d", r2);
        FEELEM_SetCellText(grid, row, 2, t);
        FEELEM_SetRowTextColour(grid, row, kWhite, kShadow);
        FEELEM_SetCellTextColour(grid, row, r1 > r2 ? 0 : 2, kYellow, kShadow);
        ++row;
    }
    // Blanks the rows below the last game up to the grid's seven, so that nothing remains from an
    // earlier opening.
    for (; grid != nullptr && row < 7; ++row)
        for (int32_t c = 0; c < 3; ++c) FEELEM_SetCellText(grid, row, c, "");
    const int32_t needed = preset().winsNeeded[round];
    const std::pair<int32_t, int32_t> wins[2] = {{kScore1Txt, winsFirst}, {kScore2Txt, winsSecond}};
    for (const auto& [member, count] : wins) {
        char t[8];
        std::snprintf(t, sizeof t, "%d", count);
        FE_SetText(summary_slot(g, member), t);
        // The win count turns yellow for the side that has reached the wins the round needs.
        FE_SetTextColour(summary_slot(g, member), count >= needed ? kYellow : kWhite);
    }
}

// Fills all seven groups, then shows the tree of the furthest round that has a series with both
// teams known. The groups run in round order, so the last match wins: if series 4 is known but 6
// is not, tree is 1 and TREE2 is shown.
void run_summary() {
    SFX_Command(kSoundButton);
    int32_t tree = -1;
    for (int32_t g = 0; g < kSeries; ++g) {
        fill_summary_group(g);
        const uint32_t word = st()->games[PLAYOFF_FirstSlotOfSeries(kRoundOf[g], g)].word0;
        if (PLAYOFF_GameTeamA(word) != PLAYOFF_UNKNOWN_TEAM &&
            PLAYOFF_GameTeamB(word) != PLAYOFF_UNKNOWN_TEAM)
            tree = kRoundOf[g];
    }
    for (int32_t t = 0; t < 3; ++t) t == tree ? FE_Show(kTrees + t) : FE_Hide(kTrees + t);
    SCREEN_RunOverlay(kSummary, kSummaryCancel, -1, -1);
    SFX_Command(kSoundWeb);
}

// ---- entering and leaving ----------------------------------------------------------------------

void offer_resume() {
    if (SAVE_IsNoResume() || !held()) return;
    if (SAVEUI_OpenPlayoffs(kLoadSave) == 0) {
        SAVE_RestoreHeldReplay();
        SAVE_SetNoResume(true);
        SCREEN_GoTo(SCREEN_PLAYOFFHUB);
        // Tells open to stop early and the main loop to leave on its next pass.
        ending = true;
    } else {
        SAVE_MarkSaved();
    }
}

// Loads and draws the hub. The binding must be filled before SCREEN_Load, and the elements looked
// up after it and before the first rebuild.
void open() {
    for (int32_t i = 0; i < kSlotCount; ++i) binding[i] = {names()[i].c_str(), nullptr};
    binding[kSlotCount] = {nullptr, nullptr};
    ending = false;
    championKnown = false;
    SCREEN_Load(binding, "zplygame.big", "playgame.fel");
    SCREEN_Start();
    const int32_t last = SCREEN_GetLastScreen();
    // Coming from the team pick or the awards means a different bracket, so the remembered half
    // and entries are dropped. This has to happen before bind_panels, because it clears the
    // element pointers too.
    if (last == SCREEN_PLAYOFFTEAMPICK || last == SCREEN_AWARDS) cache = HubCache{};
    bind_panels();
    rebuild();
    SCREEN_SetHelpElements(kHelp, -1, -1);
    offer_resume();
    if (ending) return;
    if (!held()) {
        for (int32_t k = 0; k < 9; ++k) set_faces({kTools + k, kToolTexts + k}, kFaceNormal);
    } else {
        for (int32_t k = 0; k < 9; ++k) set_faces({kTools + k, kToolTexts + k}, kFaceDisabled);
    }
    SAVE_SetNoResume(true);
    // Comes last because the loop above has just enabled all nine tools.
    disable_after_season();
}

void clear_all_line_scores() {
    for (int32_t s = 0; s < kSeries; ++s) clear_line_score(s);
}

// Moves the bracket on after a complete row. Returns true only when the hub is left for the
// awards, which takes a second forward after the champion is known.
bool go_forward() {
    if (championKnown) {
        SFX_Command(kSoundButton);
        SCREEN_GoTo(SCREEN_AWARDS);
        return true;
    }
    const int32_t roundBefore = round_now();
    const int32_t result = PLAYOFF_AdvanceRound();
    if (result == 2) {
        // A result of 2 means the final is decided. The season purchases are cleared without being
        // reverted, unlike in go_back, and the tools that no longer apply are disabled.
        championKnown = true;
        STORE_ClearSeasonPurchases();
        set_faces({kTools + 6, kTools + 1, kTools + 3, kTools + 4, kTools + 5, kToolTexts + 6, kToolTexts + 1,
                   kToolTexts + 3, kToolTexts + 4, kToolTexts + 5},
                  kFaceDisabled);
        return false;
    }
    uint32_t& row = st()->row;
    // The next row within the same round, or row 0 when the round has changed: row 3 becomes 4, or
    // 0 in a new round. Only the low byte is the row, so the upper bits are kept.
    const uint32_t next = round_now() == roundBefore ? (row & 0xFF) + 1 : 0;
    row = (row & ~0xFFu) | (next & 0xFF);
    clear_all_line_scores();
    rebuild();
    return false;
}

// Leaves for the main menu. With unsaved changes the save check must return 2 first; any other
// result keeps the hub open.
bool go_back() {
    SFX_Command(kSoundButton);
    if (!SAVE_IsSaved()) {
        if (SCREEN_RunOverlay(kSaveCheck, kSaveCheckCancel, kSaveCheckOk, -1) != 2) return false;
        SAVE_MarkSaved();
    }
    // Revert comes before clear, since clearing drops the purchases that are to be undone.
    STORE_RevertSeasonPurchases();
    STORE_ClearSeasonPurchases();
    st()->control &= ~PLAYOFF_CTRL_AFTER_SEASON;
    SCREEN_GoTo(SCREEN_MAINMENU);
    return true;
}

// Steps the flow twice where play_series steps once, passing over the pre-game screen because the
// held game is already under way.
bool play_held() {
    SFX_Command(kSoundButton);
    SAVE_MarkUnsaved();
    SCREEN_NextInFlow();
    SCREEN_NextInFlow();
    return true;
}

// Drops the held game and enters the hub again, so that open draws the round's panels and enables
// the tools.
bool clear_held() {
    SAVE_MarkUnsaved();
    SAVE_ZeroSnapshotArea();
    SFX_Command(kSoundButton);
    SAVE_FreeHeldGame();
    SCREEN_GoTo(SCREEN_PLAYOFFHUB);
    return true;
}

void update_leaders_tab() {
    const bool nothingPlayed = PLAYOFF_Day(rec()) + st()->currentSlot == 0;
    set_faces({kTools + 0, kToolTexts + 0}, nothingPlayed ? kFaceDisabled : kFaceNormal);
}

bool series_buttons() {
    for (int32_t s = 0; s < kSeries; ++s) {
        if (FE_IsPressedNow(kUserButton + s)) toggle_owner(s);
        if (FE_IsPressedNow(kPlayButton + s) && play_series(s)) return true;
    }
    return false;
}

// Handles one pass of input and returns true when the hub is to be left. Each step that leaves
// returns at once, so nothing after it works on a screen already given up.
bool act(uint32_t code) {
    if (ending) return true;
    // A complete row moves the bracket on by itself until the champion is known.
    if (cache.forwardEnabled && !championKnown) code = kCodeForward;
    // With a held game all tools stay disabled, so the leaders tab must not be enabled here.
    if (!held()) update_leaders_tab();
    if (code == kCodeForward && (cache.forwardEnabled || championKnown)) return go_forward();
    if (code == kCodeBack) return go_back();
    if (SCREEN_HandleNavButtons(kNavigation)) return true;
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    if (FE_IsPressedNow(kTools + 6)) simulate_row();
    if (series_buttons()) return true;
    if (held() && FE_IsPressedNow(kPartial + 8)) return play_held();
    // There are only two halves, so left and right both flip the same flag. The record has not
    // changed, and show_all is enough without a rebuild.
    for (int32_t slot : {kToggleLeft, kToggleRight, kToggleLeft2, kToggleRight2}) {
        if (!FE_IsPressedNow(slot)) continue;
        SFX_Command(kSoundChange);
        cache.secondHalf = !cache.secondHalf;
        show_all();
    }
    if (FE_IsPressedNow(kTools + 8)) run_summary();
    if (FE_IsPressedNow(kTools + 7)) {
        SFX_Command(kSoundButton);
        if (SAVEUI_OpenPlayoffs(kLoadSave) != 0) SAVE_MarkSaved();
    }
    if (held() && FE_IsPressedNow(kPartial + 9)) return clear_held();
    return false;
}

}  // namespace

// Picks the innings a nine-cell line score shows. The last inning is the largest of the one in
// progress, the regulation length (inningsIndex 4 gives 9) and the last inning with a run. If that
// is 11, the view runs from 11 - 8 = 3 to 11.
PlayoffLineView PLAYOFF_LineScoreView(const int32_t awayRuns[25], const int32_t homeRuns[25],
                                      int32_t inningsIndex, int32_t lastInning) {
    int32_t last = std::max(lastInning, inningsIndex * 2 + 1);
    for (int32_t i = 0; i < 25; ++i)
        if (awayRuns[i] != 0 || homeRuns[i] != 0) last = std::max(last, i + 1);
    last = std::clamp(last, 1, 25);
    PlayoffLineView view{last > kInningCells ? last - (kInningCells - 1) : 1, last, false};
    int32_t away = 0, home = 0;
    for (int32_t i = 0; i < last; ++i) {
        away += awayRuns[i];
        home += homeRuns[i];
    }
    // The last bottom half is blank when the home side has no run in it but leads on total, as it
    // then had no need to bat. A single-inning view is exempt.
    view.blankLastBottom = homeRuns[last - 1] == 0 && last > 1 && home > away;
    return view;
}

// Called during SIM_PlayGame. It redraws the live panel and runs one frame so that the screen
// keeps moving. Input only moves the selection here: button presses are acted on in act, which
// does not run until the game is over.
void PLAYOFF_HubSimProgress(int32_t) {
    if (livePanel >= 0 && livePanel < kSeries) {
        const SimulationBlock& b = SIM_Block;
        int32_t away[25], home[25];
        for (int32_t i = 0; i < 25; ++i) {
            // In the simulation block side 1 is the away team and side 0 the home team.
            away[i] = b.inningRuns[1][i];
            home[i] = b.inningRuns[0][i];
        }
        const int32_t inning = std::clamp(static_cast<int32_t>(b.inning), 1, 25);
        draw_line_score(livePanel, b.teams[1], b.teams[0], away, home,
                        {b.lineScore[1].runs, b.lineScore[1].hits, b.lineScore[1].errors},
                        {b.lineScore[0].runs, b.lineScore[0].hits, b.lineScore[0].errors}, inning);
    }
    const uint32_t code = FE_ReadInput();
    FE_Navigate(code);
    SCREEN_Frame();
}

// Returns null outside the table, so a caller can count up from 0 until it gets null.
const char* PLAYOFF_HubSlotName(int32_t slot) {
    return slot >= 0 && slot < kSlotCount ? names()[slot].c_str() : nullptr;
}

// Runs the hub from load to unload. When open has already asked to leave, no input is read: act
// returns true at once, one last frame is drawn and the screen is closed.
int32_t PLAYOFF_HubScreen() {
    open();
    for (;;) {
        const uint32_t code = ending ? 0 : FE_ReadInput();
        if (!ending) FE_Navigate(code);
        const bool ends = act(code);
        SCREEN_Frame();
        if (ends) break;
    }
    SCREEN_Finish();
    SCREEN_Unload();
    return 0;
}
