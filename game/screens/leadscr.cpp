/*
 * Runs the league leaders screen: a thirty-place table shown fifteen rows at a time with three
 * statistic columns. The choices made by the user live in st, and the ranked and formatted rows
 * are cached in rows. The act function changes st in response to input, then calls rebuild when
 * the ranking is affected and redraw to bring the grid and headers up to date. Scrolling needs
 * only a redraw, and stepping the columns refills the texts without ranking again. Forward and
 * back both return to the screen that was showing before.
 */
#include "game/screens/leaders.h"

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
#include "game/league/settings.h"
#include "game/screens/leaders.h"
#include "game/screens/screenloop.h"
#include "game/screens/seasonhub.h"
#include "game/screens/statfmt.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"

namespace {

constexpr int32_t kSoundScroll = 1005, kSoundChange = 1006, kSoundButton = 1007, kSoundWeb = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr uint32_t kWhite = 0xFFFFFF, kYellow = 0xFFFF00, kNoShadow = 0;
constexpr int32_t kSeasonStats = 1, kPlayoffStats = 2;
constexpr int32_t kBaseText = 727, kSeasonText = 728, kPlayoffModeText = 514;
constexpr int32_t kBattersText = 1149, kPitchersText = 1150, kPositionText = 93;
// A first column of 9 shows batting columns 9 to 11, and 18 shows pitching columns 18 to 20, so
// three shown columns never run past their own half of the list.
constexpr int32_t kFirstPitchingColumn = 12, kLastBattingFirst = 9, kLastPitchingFirst = 18;
// Thirty places with fifteen visible leave offsets 0 to 15, which makes sixteen scroll positions.
constexpr int32_t kShownRows = 15, kScrollPositions = 16, kNameWidth = 110, kCellChars = 10;
// Cells 0 to 3 hold rank, name, team and position; the three statistics follow in cells 4 to 6.
constexpr int32_t kFirstStatCell = 4, kStatCells = 3, kGridColumns = 7;
constexpr int32_t kWidths[kGridColumns] = {35, 110, 83, 85, 70, 70, 70};
constexpr int32_t kAlignLeft = 0;

struct Column {
    int32_t id, header;
};
// firstColumn and sortColumn are indices into this list, not column ids. The batting entries must
// come first and the pitching ones start at kFirstPitchingColumn, because the view limits rely on
// that split.
constexpr Column kColumns[LEADERS_COLUMNS] = {{0, 192}, {3, 46},  {4, 47},  {10, 53},  {8, 51},  {9, 52},
                                              {6, 49},  {7, 50},  {16, 59}, {13, 56},  {15, 58}, {14, 57},
                                              {33, 72}, {30, 69}, {36, 75}, {43, 192}, {73, 77}, {40, 59},
                                              {48, 85}, {49, 86}, {35, 74}};

constexpr const char* kNames[] = {"HELPTEXT1",  "TEAMTEXT",    "TEAMPLAYERRIGHT", "TEAMPLAYERLEFT",
                                  "SEASONTEXT", "SEASONRIGHT", "SEASONLEFT",      "INFOLEFT",
                                  "INFORIGHT",  "MODETEXT",    "TEAMPLAYER",      "VERTSB1",
                                  "ALTOGGLE",   "NLTOGGLE",    "PBLTOGGLE"};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }
// The three league toggles sit in consecutive slots in league order, so toggle k stands for league
// filter k.
constexpr int32_t kFirstToggle = slot("ALTOGGLE");

FeBinding binding[kSlots + 1];
LeadersScreenState st;
// Kept between passes so that scrolling and column steps need no new ranking.
LeadersRow rows[LEADERS_SHOWN];
FeOptionGroup leagues;

FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
FeElement* grid() { return named("DG1"); }

const char* pitcher_role(int32_t team, int32_t rosterSlot) {
    PitcherRecord record;
    TEAM_GetPitcherRecord(team, rosterSlot, &record);
    switch (PLAYER_GetPitcherField(&record, 67)) {
    case 1: return "SP";
    case 4: return "CP";
    case 3: return "SRP";
    default: return "LRP";
    }
}

// The out buffer must hold STATFMT_TEXTSIZE characters. Pitchers get a role abbreviation; for
// others the position code is added to the first position text's id.
void position_text(char* out, int32_t team, int32_t rosterSlot) {
    PlayerRecord record;
    TEAM_GetPlayerRecord(team, rosterSlot, &record);
    const int32_t code = PLAYER_GetRecordField(&record, 10);
    const char* text =
        code == POS_P ? pitcher_role(team, rosterSlot) : seasonhub::front_end_text(kPositionText + code);
    std::snprintf(out, STATFMT_TEXTSIZE, "%s", text);
}

void draw_headers() {
    for (int32_t k = 0; k < kStatCells; ++k) {
        char name[16];
        // The headers are called STAT0 to STAT2 and are found by name, as they have no slot in
        // kNames.
        std::snprintf(name, sizeof name, "%s%i", "STAT", k);
        const int32_t column = st.firstColumn + k;
        FeElement* header = named(name);
        if (header == nullptr) continue;
        FEELEM_SetTextId(header, kColumns[column].header);
        // The sort column may have been stepped out of view, and then none of the three headers is
        // yellow.
        FEELEM_SetTextColour(header, column == st.sortColumn ? kYellow : kWhite);
    }
}

void rebuild() {
    LEADERS_FillRows(rows, st.firstColumn, st.sortColumn, st.league, st.period, 1, LEADERS_SHOWN);
}

void redraw() {
    LEADERS_DrawGrid(rows, st.scrollTop, st.sortColumn);
    draw_headers();
}

void set_period_text() { FE_SetTextId(slot("SEASONTEXT"), st.period == 0 ? kSeasonText : kBaseText); }

void open() {
    st = LeadersScreenState{};
    st.league = 2;
    st.lastScreen = SCREEN_GetLastScreen();
    const int32_t mode = SETTINGS_block.statMode;
    // Season and play-off modes open on their own records; any other mode opens on the base
    // statistics.
    st.period = mode == kSeasonStats || mode == kPlayoffStats ? 0 : 1;
    for (int32_t i = 0; i < kSlots; ++i) binding[i] = {kNames[i], nullptr};
    binding[kSlots] = {nullptr, nullptr};
    SCREEN_Load(binding, "zleaders.big", "leaders.fel");
    SCREEN_Start();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    set_period_text();
    if (mode == kPlayoffStats) FE_SetTextId(slot("MODETEXT"), kPlayoffModeText);
    FE_SetTextId(slot("TEAMTEXT"), kBattersText);
    FE_SetElementParam(FELAYOUT_Root(), slot("INFOLEFT"), 1);
    FE_SetElementParam(FELAYOUT_Root(), slot("INFORIGHT"), 1);
    leagues = FeOptionGroup{};
    leagues.count = 3;
    for (int32_t k = 0; k < 3; ++k) {
        leagues.values[k] = k;
        leagues.slots[k] = static_cast<int16_t>(kFirstToggle + k);
    }
    // The group starts on the same filter as st.league, and choose_league keeps the two in step.
    leagues.value = st.league;
    FE_InitOptionGroups(&leagues);
    FE_SetScrollBar(slot("VERTSB1"), kScrollPositions, 0);
    if (FeElement* g = grid()) {
        FEELEM_ApplyGridStyle(g);
        for (int32_t c = 0; c < kGridColumns; ++c) FEELEM_SetColumnWidth(g, c, kWidths[c]);
        FEELEM_SetColumnAlign(g, 2, kAlignLeft);
        FEELEM_SetColumnAlign(g, 3, kAlignLeft);
        FEELEM_SetGridTextColour(g, kWhite, kNoShadow);
    }
    rebuild();
    redraw();
}

void switch_view() {
    st.view = 1 - st.view;
    // Sort and first column move together to the start of the other half, since an index from the
    // old view would rank players by the wrong kind of statistic.
    st.firstColumn = st.sortColumn = st.view == 1 ? kFirstPitchingColumn : 0;
    FE_SetTextId(slot("TEAMTEXT"), st.view == 1 ? kPitchersText : kBattersText);
    st.scrollTop = 0;
    // The bar goes back to the top along with st.scrollTop, otherwise the next LEADERS_Scrolled
    // call would see a difference and scroll the new table.
    FE_SetScrollBar(slot("VERTSB1"), -1, 0);
    rebuild();
    redraw();
    SFX_Command(kSoundChange);
}

void step_column(int32_t direction) {
    const int32_t lowest = st.view == 1 ? kFirstPitchingColumn : 0;
    const int32_t highest = st.view == 1 ? kLastPitchingFirst : kLastBattingFirst;
    const int32_t next = st.firstColumn + direction;
    // At either end of the view's columns the step is dropped without a redraw or sound.
    if (next < lowest || next > highest) return;
    st.firstColumn = next;
    // Passing 0 for rebuild keeps the ranked players and only formats the newly shown columns, so
    // the order still follows the sort column.
    LEADERS_FillRows(rows, st.firstColumn, st.sortColumn, st.league, st.period, 0, LEADERS_SHOWN);
    redraw();
    SFX_Command(kSoundChange);
}

// A click on a statistic cell of another column sorts by it.
bool sort_by_click() {
    int32_t row = 0, column = 0;
    FeElement* g = grid();
    if (g == nullptr || !FEELEM_WasPressed(g) || FEELEM_CellAtMouse(g, &row, &column) == 0) return false;
    if (column < kFirstStatCell || column >= kFirstStatCell + kStatCells) return false;
    // With first column 3, a click in cell 5 picks 3 + 5 - 4 = 4. The row does not matter, so any
    // row of the column will do.
    const int32_t chosen = st.firstColumn + column - kFirstStatCell;
    if (chosen == st.sortColumn) return false;
    st.sortColumn = chosen;
    st.scrollTop = 0;
    FE_SetScrollBar(slot("VERTSB1"), -1, 0);
    rebuild();
    redraw();
    SFX_Command(kSoundButton);
    return true;
}

bool choose_league() {
    for (int32_t k = 0; k < 3; ++k)
        if (FE_IsPressedNow(kFirstToggle + k) && k != st.league) {
            st.league = k;
            leagues.value = k;
            FE_RefreshOptionGroups(&leagues);
            rebuild();
            redraw();
            return true;
        }
    return false;
}

bool act(uint32_t code) {
    if (code == kCodeForward || code == kCodeBack) {
        SFX_Command(kSoundButton);
        // The destination was noted in open, before this screen was loaded.
        SCREEN_GoTo(st.lastScreen);
        return true;
    }
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    // Runs ahead of the other input so that a new scroll offset is in st before a click changes
    // the table.
    LEADERS_Scrolled();
    // One table change is handled per pass; the buttons below wait if a sort or league change has
    // just happened.
    if (sort_by_click() || choose_league()) return false;
    if (FE_IsPressedNow(slot("TEAMPLAYERLEFT")) || FE_IsPressedNow(slot("TEAMPLAYERRIGHT"))) {
        switch_view();
    } else if (FE_IsPressedNow(slot("SEASONLEFT")) || FE_IsPressedNow(slot("SEASONRIGHT"))) {
        st.period = 1 - st.period;
        set_period_text();
        rebuild();
        redraw();
    } else if (FE_IsPressedNow(slot("INFORIGHT"))) {
        step_column(1);
    } else if (FE_IsPressedNow(slot("INFOLEFT"))) {
        step_column(-1);
    }
    return false;
}

}  // namespace

const LeadersScreenState* LEADERS_State() { return &st; }
const char* LEADERS_SlotName(int32_t s) { return s >= 0 && s < kSlots ? kNames[s] : nullptr; }
int32_t LEADERS_ColumnId(int32_t index) {
    return index >= 0 && index < LEADERS_COLUMNS ? kColumns[index].id : -1;
}

// With rebuild the players are ranked and their names filled in; without it, out must still hold
// the teams and slots from an earlier rebuild. The statistic texts are made anew either way.
void LEADERS_FillRows(LeadersRow* out, int32_t firstColumn, int32_t sortColumn, int32_t league,
                      int32_t period, int32_t rebuild, int32_t n) {
    n = std::clamp(n, int32_t{0}, int32_t{LEADERS_SHOWN});
    if (rebuild) {
        int32_t teams[LEADERS_SHOWN], slots[LEADERS_SHOWN];
        LEADERS_BuildTable(teams, slots, kColumns[sortColumn].id, league, period, n, 0);
        for (int32_t i = 0; i < n; ++i) {
            // Clears the whole row first, so a place that has become empty keeps no name or
            // figures from the last ranking.
            out[i] = LeadersRow{};
            out[i].team = teams[i];
            out[i].slot = slots[i];
            if (teams[i] < 0) continue;
            char name[32];
            TEAM_GetPlayerName(teams[i], slots[i], name);
            FE_FitPlayerName(out[i].name, name, kNameWidth);
            std::snprintf(out[i].teamText, sizeof out[i].teamText, "%s",
                          seasonhub::front_end_text(LANG_TeamTextId103(teams[i])));
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        if (out[i].team < 0) continue;
        PlayerRecord record;
        BattingStats batting;
        PitchingStats pitching;
        TEAM_GetPlayerRecord(out[i].team, out[i].slot, &record);
        TEAM_GetBattingTotals(out[i].team, out[i].slot, &batting, period);
        TEAM_GetPitchingTotals(out[i].team, out[i].slot, &pitching, period);
        const bool pitcher = PLAYER_GetRecordField(&record, 10) == POS_P;
        for (int32_t k = 0; k < kStatCells; ++k) {
            char text[STATFMT_TEXTSIZE];
            // Clamps to the last column instead of reading past the list: a first column of 19
            // gives 19, 20 and 20.
            const int32_t column = firstColumn + k < LEADERS_COLUMNS ? firstColumn + k : LEADERS_COLUMNS - 1;
            // Non-pitchers pass a null pitching record and split 0, the same way
            // LEADERS_BuildTable ranks them, so the shown text agrees with the order.
            STATFMT_Column(text, kColumns[column].id, &batting, pitcher ? &pitching : nullptr, &record,
                           nullptr, pitcher ? 9 : 0);
            // Cuts the text to ten characters, which with the terminator fills the eleven bytes of
            // a stats entry.
            std::snprintf(out[i].stats[k], kCellChars + 1, "%.10s", text);
        }
    }
}

// The rows come from the caller, but the highlight is worked out from st.firstColumn, so the rows
// must have been filled for that same first column.
void LEADERS_DrawGrid(const LeadersRow* shown, int32_t scrollTop, int32_t sortColumn) {
    FeElement* g = grid();
    if (g == nullptr) return;
    for (int32_t r = 0; r < kShownRows; ++r) {
        const int32_t i = scrollTop + r;
        // Guards against an offset above 15, which would reach past the thirty rows.
        const LeadersRow* row = i < LEADERS_SHOWN ? &shown[i] : nullptr;
        if (row == nullptr || row->team < 0) {
            // Dashes overwrite all seven cells, because the grid keeps the text of whatever row
            // was there before.
            for (int32_t c = 0; c < kGridColumns; ++c) FEELEM_SetCellText(g, r, c, "-");
            continue;
        }
        char rank[16], position[STATFMT_TEXTSIZE];
        // The rank is simply the place in the table, so players with equal values get different
        // numbers.
        std::snprintf(rank, sizeof rank, "%i", static_cast<int>(i + 1));
        position_text(position, row->team, row->slot);
        FEELEM_SetCellText(g, r, 0, rank);
        FEELEM_SetCellText(g, r, 1, row->name);
        FEELEM_SetCellText(g, r, 2, row->teamText);
        FEELEM_SetCellText(g, r, 3, position);
        for (int32_t k = 0; k < kStatCells; ++k) {
            FEELEM_SetCellText(g, r, kFirstStatCell + k, row->stats[k]);
            const bool sorted = st.firstColumn + k == sortColumn;
            FEELEM_SetCellTextColour(g, r, kFirstStatCell + k, sorted ? kYellow : kWhite, kNoShadow);
        }
    }
    FEELEM_Invalidate(g);
}

void LEADERS_Scrolled() {
    const int32_t value = FE_GetValue(slot("VERTSB1"));
    // A negative value is not an offset and is ignored; an equal one means the bar has not moved,
    // which is the case on most passes.
    if (value < 0 || value == st.scrollTop) return;
    st.scrollTop = value;
    redraw();
    SFX_Command(kSoundScroll);
}

int32_t LEADERS_Screen() {
    open();
    SCREENS_RunLoop(act);
    return 0;
}
