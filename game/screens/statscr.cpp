/*
 * Builds a table of every roster slot of one team with all its statistic and rating columns, sorts
 * it by a chosen column, and runs the screen that shows a window of 13 rows by 5 columns of it.
 * The shared state holds the team, page, situation, source, sort column and scroll position; input
 * changes the state, a rebuild refills and sorts the table from it, and drawing copies the visible
 * part into the grid. Changes to what is shown therefore need a rebuild before the draw, while
 * scrolling needs only the draw. Opening the screen does all of this once before the input loop
 * starts.
 */
#include "game/screens/statscr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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
#include "game/league/league.h"
#include "game/league/matchsetup.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/netplay/chat.h"
#include "game/screens/playoff.h"
#include "game/screens/screenloop.h"
#include "game/screens/statfmt.h"
#include "game/screens/statrank.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"

namespace {

constexpr int32_t kNameWidth = 140;
constexpr int32_t kEra = STATFMT_ERA;
constexpr int32_t kFirstPitchingColumn = 31;

// The id selects the column in the STATFMT functions; the header is the text id shown above it.
struct Column {
    int32_t id, header;
};

// Entries 0 to 30 make up the batting page and those from 31 on the pitching page. Ids such as 61
// and 67 occur in both, so a column is identified by its index here and not by its id. Moving an
// entry across the boundary means changing kFirstPitchingColumn and the page ranges too.
constexpr Column kStatColumns[STATSCR_STAT_COLUMNS] = {
    {61, 92},  {1, 44},   {2, 45},    {9, 52},    {0, 192}, {3, 46},    {4, 47},  {8, 51},   {6, 49},
    {7, 50},   {18, 77},  {16, 59},   {25, 79},   {26, 67}, {27, 89},   {13, 56}, {15, 58},  {14, 57},
    {10, 53},  {11, 54},  {12, 55},   {69, 1146}, {22, 65}, {57, 90},   {58, 91}, {59, 947}, {66, 203},
    {67, 204}, {63, 672}, {62, 673},  {64, 671},  {61, 92}, {47, 1147}, {35, 74}, {71, 51},  {33, 72},
    {30, 69},  {31, 70},  {32, 1148}, {36, 75},   {37, 76}, {40, 59},   {54, 79}, {73, 77},  {46, 83},
    {53, 89},  {43, 192}, {56, 52},   {44, 82},   {52, 46}, {72, 1136}, {50, 87}, {48, 85},  {49, 86},
    {67, 204}, {63, 672}, {62, 673},  {64, 671}};

// The first nine entries are the batting attributes and the other eight the pitching attributes;
// the page ranges rely on that split.
constexpr Column kAttributeColumns[STATSCR_ATTRIBUTE_COLUMNS] = {
    {0, 92}, {5, 1123},  {7, 1125},  {9, 1127},  {10, 1128}, {11, 1129}, {13, 1131}, {14, 1132}, {15, 1133},
    {0, 92}, {21, 1135}, {23, 1133}, {24, 1137}, {29, 1142}, {30, 1143}, {31, 1144}, {32, 1145}};

StatsScreenState state{1, 0, 0, 0, 0, 0, 0, 0};
// The rows while they are ordered: the table's own copy is rearranged in rank order.
StatsRow tmpstats[STATSCR_ROWS];

bool is_pitcher(const PlayerRecord& record) { return PLAYER_GetRecordField(&record, 10) == POS_P; }

// Fills all pages' columns of one player at once, so changing the first visible column never has
// to fetch statistics.
void fill_row(StatsRow& row, int32_t team, int32_t slot, int32_t source, int32_t situation) {
    std::memset(&row, 0, sizeof row);
    row.slot = slot;
    if (PLAYER_GetIdAt(team, slot) < 0) {
        // An empty slot keeps blank texts and raw values of 0, and still occupies a row that takes
        // part in the sort.
        row.slot = -1;
        return;
    }
    char name[32];
    TEAM_GetPlayerName(team, slot, name);
    FE_FitPlayerName(row.name, name, kNameWidth);
    std::snprintf(row.jersey, sizeof row.jersey, "%i", static_cast<int>(PLAYER_GetJerseyNumber(team, slot)));
    PlayerRecord record;
    PitcherRecord pitcher{};
    BattingStats batting;
    // Stays zeroed for players who are not pitchers, since their pitching and rating columns are
    // still formatted from it.
    PitchingStats pitching{};
    TEAM_GetPlayerRecord(team, slot, &record);
    TEAM_GetBattingStats(team, slot, &batting, source);
    if (is_pitcher(record)) {
        TEAM_GetPitchingStats(team, slot, &pitching, source);
        TEAM_GetPitcherRecord(team, slot, &pitcher);
    }
    for (int32_t c = 0; c < STATSCR_STAT_COLUMNS; ++c) {
        const bool pitchingPage = c >= kFirstPitchingColumn;
        char text[STATFMT_TEXTSIZE];
        int32_t raw = 0;
        // Each half of the table gets the split of its own kind, because the same situation has
        // different split numbers for batting and for pitching.
        STATFMT_Column(text, kStatColumns[c].id, &batting, pitchingPage ? &pitching : nullptr, &record, &raw,
                       STATSCR_SituationSplit(situation, pitchingPage ? 1 : 0));
        // Cells take at most 10 characters of the text, while the sort uses the raw value and is
        // not affected by the cut.
        std::snprintf(row.text[c], STATSCR_CELL, "%.10s", text);
        row.raw[c] = raw;
    }
    for (int32_t k = 0; k < STATSCR_ATTRIBUTE_COLUMNS; ++k) {
        int32_t raw = 0;
        const char* text = STATFMT_RatingColumn(nullptr, kAttributeColumns[k].id, &batting, &pitching,
                                                &record, &pitcher, &raw, team, slot);
        std::snprintf(row.text[STATSCR_FIRST_ATTRIBUTE + k], STATSCR_CELL, "%.10s",
                      text != nullptr ? text : "");
        row.raw[STATSCR_FIRST_ATTRIBUTE + k] = raw;
    }
}

// Orders the rows best first by the raw values of the sort column; equal players stay in slot
// order.
void sort_rows(StatsTable* table, int32_t team) {
    const int32_t column = std::clamp(state.sortColumn, int32_t{0}, int32_t{STATSCR_ALL_COLUMNS - 1});
    int32_t keys[STATSCR_ROWS], ranks[STATSCR_ROWS];
    for (int32_t r = 0; r < STATSCR_ROWS; ++r) {
        keys[r] = table->rows[r].raw[column];
        // Lower earned-run averages come first: 250 becomes 999750 and 400 becomes 999600. A 0 is
        // left alone and so sorts behind them, which keeps players without a figure from leading.
        if (column < STATSCR_STAT_COLUMNS && kStatColumns[column].id == kEra && keys[r] >= 1)
            keys[r] = 1000000 - keys[r];
    }
    STATSCR_RankValues(STATSCR_ROWS, keys, ranks, team);
    // The ranks are distinct, so each row lands in its own place. The separate copy is needed
    // because writing into the table directly would overwrite rows not yet moved.
    for (int32_t r = 0; r < STATSCR_ROWS; ++r) tmpstats[ranks[r]] = table->rows[r];
    std::copy(tmpstats, tmpstats + STATSCR_ROWS, table->rows);
}

}  // namespace

StatsScreenState* STATSCR_State() { return &state; }

// Takes an index over all pages' columns, where the attributes begin at STATSCR_FIRST_ATTRIBUTE;
// -1 means there is no such column.
int32_t STATSCR_ColumnId(int32_t index) {
    if (index >= 0 && index < STATSCR_STAT_COLUMNS) return kStatColumns[index].id;
    if (index >= STATSCR_FIRST_ATTRIBUTE && index < STATSCR_ALL_COLUMNS)
        return kAttributeColumns[index - STATSCR_FIRST_ATTRIBUTE].id;
    return -1;
}

int32_t STATSCR_ColumnHeader(int32_t index) {
    if (index >= 0 && index < STATSCR_STAT_COLUMNS) return kStatColumns[index].header;
    if (index >= STATSCR_FIRST_ATTRIBUTE && index < STATSCR_ALL_COLUMNS)
        return kAttributeColumns[index - STATSCR_FIRST_ATTRIBUTE].header;
    return 0;
}

// Situation 2 is the opposite hand, expressed as everything except the split of situation 1:
// batting gives 1 and 1 with the except flag, pitching 16 and 16 with the flag. An unknown
// situation falls back to the overall figures.
uint32_t STATSCR_SituationSplit(int32_t situation, int32_t pitching) {
    const uint32_t overall = pitching ? 9 : 0, hand = pitching ? 16 : 1, scoring = pitching ? 17 : 2;
    switch (situation) {
    case 1: return hand;
    case 2: return hand | STATS_SPLIT_EXCEPT;
    case 3: return scoring;
    default: return overall;
    }
}

// Reads the page, situation and sort column from the shared state, but takes team and source as
// arguments. Without sort the rows stay in slot order.
void STATSCR_BuildPlayerTable(StatsTable* table, int32_t team, int32_t source, int32_t sort) {
    table->teamText = LANG_TeamNameTextId(team);
    // The attribute pages, 3 and 4, have no situations and use the overall split.
    const int32_t situation = state.page >= 3 ? 0 : state.situation;
    for (int32_t slot = 0; slot < STATSCR_ROWS; ++slot)
        fill_row(table->rows[slot], team, slot, source, situation);
    table->count = STATSCR_ROWS;
    if (sort) sort_rows(table, team);
}

int32_t STATSCR_IsPlayoffTeam(int32_t team) {
    const PlayoffState* s = PLAYOFF_State(PLAYOFF_Record());
    for (int32_t i = 0; i < PLAYOFF_SEEDS; ++i)
        if (s->seeds[i] == team) return 1;
    return 0;
}

// ---- Screen 32 ------------------------------------------------------------------------------

namespace {

constexpr int32_t kSoundScroll = 1005, kSoundChange = 1006, kSoundButton = 1007, kSoundWeb = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192, kCodeChat = 32768;
constexpr uint32_t kWhite = 0xFFFFFF, kYellow = 0xFFFF00, kShadow = 0x080808;
constexpr int32_t kVisibleRows = 13, kVisibleColumns = 5;
constexpr int32_t kNumberWidth = 40, kNameColumnWidth = 160, kStatWidth = 54;
constexpr int32_t kAlignLeft = 0, kAlignCentre = 1;
constexpr int32_t kSeasonMode = 1, kPlayoffMode = 2, kExhibitionMode = 0;
constexpr int32_t kSeasonModeText = 513, kPlayoffModeText = 514, kExhibitionText = 512, kChallengeText = 1300;
constexpr int32_t kBaseText = 727, kSeasonText = 728;
constexpr int32_t kLeagueTeams = 30, kAllTeams = 32, kLinkLostScreen = 11, kChatLines = 4, kChatInput = 63;
constexpr const char* kPageNames[5] = {"", "Batting Stats", "Pitching Stats", "Batting Attributes",
                                       "Pitching Attributes"};
constexpr const char* kBattingSituations[4] = {"Overall", "VS. LHP", "VS. RHP", "Runners in Sc. Pos."};
constexpr const char* kPitchingSituations[4] = {"Overall", "VS. LHB", "VS. RHB", "Runners in Sc. Pos."};
// Page column ranges as indices of all pages' columns.
constexpr int32_t kPageFirst[5] = {0, 0, 31, STATSCR_FIRST_ATTRIBUTE, STATSCR_FIRST_ATTRIBUTE + 9};
// Inclusive ends. With five columns visible, the first one may go no further than the end minus 4.
constexpr int32_t kPageLast[5] = {0, 30, 57, STATSCR_FIRST_ATTRIBUTE + 8, STATSCR_FIRST_ATTRIBUTE + 16};

// The order gives each element its slot number: open() binds them in this order and slot() looks
// the number up by name.
constexpr const char* kNames[] = {
    "HELPTEXT1",   "TEAMLOGO",    "SITUATIONNAME",  "SHDSITUATIONAME", "SITUATIONRIGHT", "SITUATIONLEFT",
    "TYPENAME",    "SHDTYPENAME", "TYPELEFT",       "TYPERIGHT",       "CITYNAME",       "TEAMNAME",
    "SHDCITYNAME", "SHDTEAMNAME", "INFOLEFT",       "INFORIGHT",       "SEASONLEFT",     "SEASONRIGHT",
    "SEASONTEXT",  "OVCOMERR",    "OVCOMERROK",     "OVCOMERRTITLE",   "CHATGRP",        "CHATTEXT",
    "CHATRECORD1", "CHATRECORD2", "CHATRECORD3",    "CHATRECORD4",     "CHATSCROLLBAR",  "CHATBTNGRP",
    "CHATBUTTON",  "INITIALTEXT", "INITIALRECORD1", "INITIALRECORD2",  "INITIALRECORD3", "INITIALRECORD4",
    "ROSTERGROUP", "MODETEXT",    "SHDMODETEXT",    "VERTSB1",         "TEAMRIGHT",      "TEAMLEFT"};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }

// One more than the names, for the null entry that ends the list.
FeBinding binding[kSlots + 1];
// What draw() reads; only rebuild() refreshes it.
StatsTable shown;
int32_t shownTeamLast = 0;  // the team shown last outside season and play-offs

FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
bool net_game() { return SETTINGS_block.netGame != 0; }

void set_both(const char* a, const char* b, const char* text) {
    FE_SetText(slot(a), text);
    FE_SetText(slot(b), text);
}

// The batting names also serve the attribute pages, where the situation is held at 0 and both
// lists say "Overall".
void show_page_texts() {
    set_both("TYPENAME", "SHDTYPENAME", kPageNames[state.page]);
    const char* const* names = state.page == 2 ? kPitchingSituations : kBattingSituations;
    set_both("SITUATIONNAME", "SHDSITUATIONAME", names[state.situation]);
}

void show_team() {
    FE_SetTeamCityAndName(slot("CITYNAME"), slot("TEAMNAME"), state.team);
    FE_SetTeamCityAndName(slot("SHDCITYNAME"), slot("SHDTEAMNAME"), state.team);
    FE_SetShapeFrame(slot("TEAMLOGO"), state.team);
}

void draw() {
    FeElement* g = named("DG1");
    if (g == nullptr) return;
    for (int32_t r = 0; r < kVisibleRows; ++r) {
        const int32_t i = state.firstRow + r;
        // Clamped so that the reference stays inside the table; rows past the end are then given
        // blank texts below.
        const StatsRow& row = shown.rows[std::min(i, int32_t{STATSCR_ROWS - 1})];
        char number[16];
        std::snprintf(number, sizeof number, "%i", static_cast<int>(i + 1));
        FEELEM_SetCellText(g, r, 0, number);
        FEELEM_SetCellText(g, r, 1, i < STATSCR_ROWS ? row.name : "");
        for (int32_t k = 0; k < kVisibleColumns; ++k)
            FEELEM_SetCellText(g, r, 2 + k, i < STATSCR_ROWS ? row.text[state.firstColumn + k] : "");
    }
    for (int32_t k = 0; k < kVisibleColumns; ++k) {
        char name[16];
        // Headers are separate elements, STAT0 to STAT4, one above each visible statistic column.
        std::snprintf(name, sizeof name, "%s%i", "STAT", k);
        FeElement* header = named(name);
        if (header == nullptr) continue;
        const int32_t column = state.firstColumn + k;
        FEELEM_SetTextId(header, STATSCR_ColumnHeader(column));
        // The sort column's header is yellow while it is in view.
        FEELEM_SetTextColour(header, column == state.sortColumn ? kYellow : kWhite);
    }
    FEELEM_Invalidate(g);
}

void rebuild() { STATSCR_BuildPlayerTable(&shown, state.team, state.source, 1); }

void reset_rows() {
    state.firstRow = 0;
    FE_SetScrollBar(slot("VERTSB1"), kVisibleRows, 0);
}

// The lowest numbered team of a user, or -1 when there is none or the mode is neither season nor
// play-offs.
int32_t first_user_team(int32_t mode) {
    for (int32_t team = 0; team < kLeagueTeams; ++team) {
        if (mode == kSeasonMode && SEASON_IsUserTeam(LEAGUE_GetSeasonRecord(), team)) return team;
        if (mode == kPlayoffMode && STATSCR_IsPlayoffTeam(team) && PLAYOFF_IsUserTeam(team)) return team;
    }
    return -1;
}

// A network game is tested first, so it opens on the player's own team whatever the mode.
int32_t opening_team() {
    const int32_t mode = SETTINGS_block.gameMode;
    if (net_game()) return SETUP_GetOwnTeam() % kAllTeams;
    if (mode == kSeasonMode) {
        const int32_t user = first_user_team(mode);
        return user >= 0 ? user : SETTINGS_block.sideTeam[0] % kLeagueTeams;
    }
    if (mode == kPlayoffMode) {
        const int32_t user = first_user_team(mode);
        // A negative first seed becomes team 0, so the result can be used as a team number.
        return user >= 0 ? user : std::max<int32_t>(PLAYOFF_State(PLAYOFF_Record())->seeds[0], 0);
    }
    return shownTeamLast;
}

bool challenge_flow() {
    return SCREEN_runner.flow == FLOW_STATISTICS || SCREEN_runner.flow == FLOW_STATISTICSAFTERMATCH;
}

// Starts from a fresh state, so nothing but the last shown team survives from an earlier visit.
// The team has to be known before its name is shown and the table built, and the table has to be
// built before it is drawn.
void open() {
    state = StatsScreenState{1, 0, 0, 0, 0, 0, 0, SCREEN_GetLastScreen()};
    for (int32_t i = 0; i < kSlots; ++i) binding[i] = {kNames[i], nullptr};
    binding[kSlots] = {nullptr, nullptr};
    SCREEN_Load(binding, "ztmleadr.big", "stats.fel");
    SCREEN_Start();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    FE_SetElementParam(FELAYOUT_Root(), slot("INFOLEFT"), 1);
    FE_SetElementParam(FELAYOUT_Root(), slot("INFORIGHT"), 1);
    CHAT_OpenWindow(slot("CHATGRP"), slot("CHATRECORD1"), slot("INITIALRECORD1"), slot("CHATTEXT"),
                    slot("INITIALTEXT"), slot("CHATSCROLLBAR"), kChatLines, kChatInput, slot("OVCOMERR"),
                    slot("OVCOMERROK"), slot("OVCOMERRTITLE"), slot("CHATBTNGRP"), -1);
    const int32_t playMode = SETTINGS_block.statMode;
    if (playMode == kSeasonMode || playMode == kPlayoffMode) {
        // Source 0 goes with the season text and 1 with the base text; the player can switch
        // between them here.
        state.source = 0;
        const int32_t text = playMode == kSeasonMode ? kSeasonModeText : kPlayoffModeText;
        FE_SetTextId(slot("MODETEXT"), text);
        FE_SetTextId(slot("SHDMODETEXT"), text);
    } else {
        state.source = 1;
        // Outside season and play-offs the source stays at 1, so the controls that switch it are
        // hidden.
        for (const char* n : {"SEASONLEFT", "SEASONRIGHT", "SEASONTEXT"}) FE_Hide(slot(n));
        const int32_t text = challenge_flow() ? kChallengeText : kExhibitionText;
        // In other modes the mode text is left as the layout has it.
        if (playMode == kExhibitionMode || challenge_flow()) {
            FE_SetTextId(slot("MODETEXT"), text);
            FE_SetTextId(slot("SHDMODETEXT"), text);
        }
    }
    reset_rows();
    if (FeElement* g = named("DG1")) {
        FEELEM_Show(g);
        FEELEM_ApplyGridStyle(g);
        FEELEM_SetColumnWidth(g, 0, kNumberWidth);
        FEELEM_SetColumnWidth(g, 1, kNameColumnWidth);
        for (int32_t k = 0; k < kVisibleColumns; ++k) FEELEM_SetColumnWidth(g, 2 + k, kStatWidth);
        FEELEM_SetGridAlign(g, kAlignCentre);
        FEELEM_SetColumnAlign(g, 0, kAlignLeft);
        FEELEM_SetColumnAlign(g, 1, kAlignLeft);
        FEELEM_SetGridTextColour(g, kWhite, kShadow);
    }
    show_page_texts();
    state.team = opening_team();
    show_team();
    FE_SetFocus(0);
    rebuild();
    draw();
}

// Wraps at both ends: with 30 teams, one step back from 0 is (0 - 1 + 30) % 30 = 29. Modes 0 and 4
// also include teams 30 and 31.
int32_t step_team(int32_t team, int32_t direction) {
    const int32_t mode = SETTINGS_block.gameMode;
    const int32_t count = mode == 0 || mode == 4 ? kAllTeams : kLeagueTeams;
    // In the play-offs it goes on until it meets a seeded team; the limit of one full round keeps
    // it from looping for ever when no team is seeded.
    for (int32_t n = 0; n < count; ++n) {
        team = (team + direction + count) % count;
        if (mode != kPlayoffMode || STATSCR_IsPlayoffTeam(team)) return team;
    }
    return team;
}

void after_change(int32_t sound) {
    rebuild();
    SFX_Command(sound);
    draw();
}

bool sort_by_click() {
    FeElement* g = named("DG1");
    int32_t row = 0, column = 0;
    if (g == nullptr || !FEELEM_WasPressed(g) || FEELEM_CellAtMouse(g, &row, &column) == 0) return false;
    // Columns 0 and 1 are the row number and the name, which do not sort. Otherwise, with first
    // column 4, a click in grid column 3 selects column 5; one on the current sort column does
    // nothing.
    if (column < 2 || column >= 2 + kVisibleColumns || state.firstColumn + column - 2 == state.sortColumn)
        return false;
    state.sortColumn = state.firstColumn + column - 2;
    // Back to the top, because the new order puts the best players there.
    reset_rows();
    after_change(kSoundButton);
    return true;
}

// Carries out at most one action per call, in the order tested here, and tells whether there was
// one.
bool act_once() {
    if (sort_by_click()) return true;
    const bool left = FE_IsPressedNow(slot("TEAMLEFT")) != 0;
    if (left || FE_IsPressedNow(slot("TEAMRIGHT"))) {
        state.team = step_team(state.team, left ? -1 : 1);
        // Recorded in every mode, though opening_team() falls back on it only outside network
        // games, season and play-offs.
        shownTeamLast = state.team;
        reset_rows();
        show_team();
        after_change(kSoundButton);
        return true;
    }
    const bool typeLeft = FE_IsPressedNow(slot("TYPELEFT")) != 0;
    if (typeLeft || FE_IsPressedNow(slot("TYPERIGHT"))) {
        state.situation = 0;
        // Pages run from 1 to 4, hence the shift by one around the remainder: right from 4 gives
        // (3 + 1) % 4 + 1 = 1, left from 1 gives (0 + 3) % 4 + 1 = 4.
        state.page = (state.page - 1 + (typeLeft ? 3 : 1)) % 4 + 1;
        // The sort column is not changed, so the rows stay ordered by a column of the earlier page
        // until a new one is clicked.
        state.firstColumn = kPageFirst[state.page];
        show_page_texts();
        after_change(kSoundButton);
        return true;
    }
    const bool down = FE_IsPressedNow(slot("SITUATIONLEFT")) != 0;
    if (down || FE_IsPressedNow(slot("SITUATIONRIGHT"))) {
        // Adding 3 is a step back within the four situations, so 0 goes to 3.
        state.situation = state.page <= 2 ? (state.situation + (down ? 3 : 1)) % 4 : 0;
        show_page_texts();
        after_change(kSoundButton);
        return true;
    }
    if (FE_IsPressedNow(slot("INFOLEFT"))) {
        if (state.firstColumn > kPageFirst[state.page]) --state.firstColumn;
        draw();
        SFX_Command(kSoundChange);
        return true;
    }
    if (FE_IsPressedNow(slot("INFORIGHT"))) {
        // Keeps all five columns within the page: on page 2 the first column stops at 57 - 4 = 53.
        if (state.firstColumn < kPageLast[state.page] - 4) ++state.firstColumn;
        draw();
        SFX_Command(kSoundChange);
        return true;
    }
    if (FE_IsPressedNow(slot("SEASONLEFT")) || FE_IsPressedNow(slot("SEASONRIGHT"))) {
        state.source = 1 - state.source;
        FE_SetTextId(slot("SEASONTEXT"), state.source == 1 ? kBaseText : kSeasonText);
        after_change(kSoundButton);
        return true;
    }
    return false;
}

// Follows the scroll bar; a negative value, or one equal to the current first row, is ignored.
void rows_scrolled() {
    const int32_t value = FE_GetValue(slot("VERTSB1"));
    if (value < 0 || value == state.firstRow) return;
    // Stops where the last 13 rows fill the grid.
    state.firstRow = std::min(value, int32_t{STATSCR_ROWS - kVisibleRows});
    SFX_Command(kSoundScroll);
    draw();
}

// One pass of the screen loop. It returns true just where it has asked for another screen; the
// result of act_once() is not passed on.
bool act(uint32_t code) {
    if (CHAT_CheckLinkLost()) {
        SCREEN_GoTo(kLinkLostScreen);
        return true;
    }
    // Both codes return to the screen noted when this one opened, so there is no separate way
    // forward.
    if (code == kCodeForward || code == kCodeBack) {
        FEELEM_ShowButtonFace(named("FORWARD"), 2);
        SFX_Command(kSoundWeb);
        SCREEN_GoTo(state.lastScreen);
        return true;
    }
    if (code == kCodeChat) CHAT_ToggleInput();
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    rows_scrolled();
    act_once();
    SETUP_SendSetup();
    SETUP_PollExchange();
    // The roster controls make way for the chat while a message is being typed.
    if (net_game()) {
        if (CHAT_IsInputActive())
            FE_Hide(slot("ROSTERGROUP"));
        else
            FE_Show(slot("ROSTERGROUP"));
    }
    return false;
}

}  // namespace

// Gives null for a number outside the list.
const char* STATSCR_SlotName(int32_t s) { return s >= 0 && s < kSlots ? kNames[s] : nullptr; }

int32_t STATSCR_Screen() {
    open();
    SCREENS_RunLoop(act);
    return 0;
}
