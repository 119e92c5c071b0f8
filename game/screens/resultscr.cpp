/*
 * Shows the result of a finished match and settles what it earned. open() works in a fixed order:
 * it grants rewards, picks the player of the game, orders the box lists and adds the points to the
 * budgets, and only then draws, since the pages read those results. act() steps through the
 * player, batting, pitching and points pages and flips between the teams; show_page() and
 * show_side_list() redraw from the match state and the lists held in screen. Forward either
 * follows the current flow, carrying a challenge on to its next team, or drops back to the main
 * menu, while a network game leaves through its own overlay.
 */
#include "game/screens/resultscr.h"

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
#include "game/frontend/photo.h"
#include "game/league/league.h"
#include "game/league/matchsetup.h"
#include "game/league/player.h"
#include "game/league/reward.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/league/stats.h"
#include "game/match/matchstate.h"
#include "game/netplay/chat.h"
#include "game/netplay/online.h"
#include "game/screens/hrdsetup.h"
#include "game/screens/playoff.h"
#include "game/screens/screenloop.h"
#include "game/screens/seasonscr.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"
#include "tolm/cmn/mem.h"

namespace {

constexpr int32_t kSoundScroll = 1005, kSoundArrow = 1006, kSoundRefused = 1008, kSoundWeb = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeChat = 0x8000;
constexpr int32_t kSides = 2, kRoster = 25, kOrder = 9, kRows = 9, kColumns = 5, kInningColumns = 9;
constexpr int32_t kHome = 0, kVisitor = 1;
constexpr int32_t kMaxInnings = 25, kLastFirstInning = 16;
constexpr int32_t kPitcherCode = 1, kPositionField = 10;
constexpr int32_t kSeasonKind = 1, kPlayoffKind = 2, kChallengeKind = 4;
constexpr int32_t kFirstChallengeTeam = 32, kLastChallengeTeam = 36;
constexpr int32_t kNetSetupScreen = 11, kNetPreGameScreen = 12;
constexpr int32_t kNameWidth = 160;

// Statistics fields of this game's record.
constexpr int32_t kGame = 1;
// These select which group of counters a field is read from. A pitcher's hits, walks and
// strikeouts are read with kAgainst, his outs and earned runs with kPitching.
constexpr uint32_t kBatting = 0, kPitching = 9, kAgainst = 15;
enum Field : int32_t {
    F_GAMES = 0,
    F_AT_BATS = 1,
    F_SINGLES = 2,
    F_DOUBLES = 3,
    F_TRIPLES = 4,
    F_HOME_RUNS = 5,
    F_WALKS = 6,
    F_RBI = 10,
    F_RUNS = 11,
    F_STOLEN = 12,
    F_STRIKEOUTS = 14,
    F_HITS = 17,
    F_WINS = 41,
    F_SAVES = 43,
    F_COMPLETE = 46,
    F_OUTS = 48,
    F_EARNED = 49,
};

// Texts of the front-end bank.
constexpr int32_t kBattingTitles[kColumns] = {45, 52, 46, 47, 51};
// The sixth title is used only for the player of the game; the box has five columns and stops
// before it.
constexpr int32_t kPitchingTitles[kColumns + 1] = {74, 52, 51, 61, 59, 46};
constexpr int32_t kBattingPage = 712, kPitchingPage = 713, kPointsPage = 1092;
constexpr int32_t kSeasonTitle = 513, kPlayoffTitle = 514, kOtherTitle = 512;

// Points: grand slam, home run, triple play, double play, stolen base, triple, double,
// strikeout, run batted in, win; four home runs or more earn a flat sum.
constexpr int32_t kEventValues[10] = {400, 300, 500, 300, 200, 300, 200, 200, 100, 100};
constexpr int32_t kManyHomeRuns = 4, kManyHomeRunsPoints = 1000;

// Slot numbers are positions in this list, and much of the code reaches elements by counting on
// from a named one, so entries must keep their order. TEAMLOGO and STAT1 to STAT9 occur more than
// once; the later ones are reached by offset, through kPlayerLogo and cell().
constexpr const char* kNames[] = {
    "HELPTEXT1",       "MODETEXT",        "SHDMODETEXT",     "REWARDSGROUP",
    "TEAMLOGO",        "SCORE",           "SHDSCORE",        "TEAMLEFT",
    "TEAMRIGHT",       "STATLEFT",        "STATRIGHT",       "STATTEXT",
    "FORWARD",         "OPTIONS",         "QZNETBUT",        "PLAYER",
    "OFTHEGAME",       "BOXGROUP",        "TEAMNAME1",       "TEAM1INNING1",
    "TEAM1INNING2",    "TEAM1INNING3",    "TEAM1INNING4",    "TEAM1INNING5",
    "TEAM1INNING6",    "TEAM1INNING7",    "TEAM1INNING8",    "TEAM1INNING9",
    "TEAM1RUNS",       "TEAM1HITS",       "TEAM1ERRORS",     "TEAMNAME2",
    "TEAM2INNING1",    "TEAM2INNING2",    "TEAM2INNING3",    "TEAM2INNING4",
    "TEAM2INNING5",    "TEAM2INNING6",    "TEAM2INNING7",    "TEAM2INNING8",
    "TEAM2INNING9",    "TEAM2RUNS",       "TEAM2HITS",       "TEAM2ERRORS",
    "INNING1",         "INNING2",         "INNING3",         "INNING4",
    "INNING5",         "INNING6",         "INNING7",         "INNING8",
    "INNING9",         "PLAYERGROUP",     "PLAYERNAME",      "SH1",
    "TEAMLOGO",        "PLAYERSTATTEXT1", "PLAYERSTATTEXT2", "PLAYERSTATTEXT3",
    "PLAYERSTATTEXT4", "PLAYERSTATTEXT5", "PLAYERSTATTEXT6", "PLAYERSTATS1",
    "PLAYERSTATS2",    "PLAYERSTATS3",    "PLAYERSTATS4",    "PLAYERSTATS5",
    "PLAYERSTATS6",    "STATSGROUP",      "STATTITLE1",      "STATTITLE2",
    "STATTITLE3",      "STATTITLE4",      "STATTITLE5",      "NAME1",
    "NAME2",           "NAME3",           "NAME4",           "NAME5",
    "NAME6",           "NAME7",           "NAME8",           "NAME9",
    "STATCOL1",        "STAT1",           "STAT2",           "STAT3",
    "STAT4",           "STAT5",           "STAT6",           "STAT7",
    "STAT8",           "STAT9",           "STATCOL2",        "STAT1",
    "STAT2",           "STAT3",           "STAT4",           "STAT5",
    "STAT6",           "STAT7",           "STAT8",           "STAT9",
    "STATCOL3",        "STAT1",           "STAT2",           "STAT3",
    "STAT4",           "STAT5",           "STAT6",           "STAT7",
    "STAT8",           "STAT9",           "STATCOL4",        "STAT1",
    "STAT2",           "STAT3",           "STAT4",           "STAT5",
    "STAT6",           "STAT7",           "STAT8",           "STAT9",
    "STATCOL5",        "STAT1",           "STAT2",           "STAT3",
    "STAT4",           "STAT5",           "STAT6",           "STAT7",
    "STAT8",           "STAT9",           "PLAYERSCROLL",    "POINTSGROUP",
    "HMTEAMPTSGROUP",  "HMCITYNAME",      "HMTEAMNAME",      "HMPOINTSTOTAL",
    "HMPOINTEARNED",   "HMGRANDSLAMNUM",  "HMGRANDSLAMPTS",  "HMHOMERUNNUM",
    "HMHOMERUNPTS",    "HMTRIPLEPLAYNUM", "HMTRIPLEPLAYPTS", "HMDOUBLEPLAYNUM",
    "HMDOUBLEPLAYPTS", "HMSTLNBASESNUM",  "HMSTLNBASESPTS",  "HMTRIPLENUM",
    "HMTRIPLEPTS",     "HMDOUBLENUM",     "HMDOUBLEPTS",     "HMSTRIKEOUTNUM",
    "HMSTRIKEOUTPTS",  "HMRBINUM",        "HMRBIPTS",        "HMWINNUM",
    "HMWINPTS",        "AWTEAMPTSGROUP1", "AWCITYNAME",      "AWTEAMNAME",
    "AWPOINTSTOTAL",   "AWPOINTEARNED",   "AWGRANDSLAMNUM",  "AWGRANDSLAMPTS",
    "AWHOMERUNNUM",    "AWHOMERUNPTS",    "AWTRIPLEPLAYNUM", "AWTRIPLEPLAYPTS",
    "AWDOUBLEPLAYNUM", "AWDOUBLEPLAYPTS", "AWSTLNBASESNUM",  "AWSTLNBASESPTS",
    "AWTRIPLENUM",     "AWTRIPLEPTS",     "AWDOUBLENUM",     "AWDOUBLEPTS",
    "AWSTRIKEOUTNUM",  "AWSTRIKEOUTPTS",  "AWRBINUM",        "AWRBIPTS",
    "AWWINNUM",        "AWWINPTS",        "PLAYAGAINGRP",    "PLAYAGAIN",
    "CHATGRP",         "CHATTEXT",        "CHATRECORD1",     "CHATRECORD2",
    "CHATRECORD3",     "CHATRECORD4",     "CHATSCROLLBAR",   "INITIALTEXT",
    "INITIALRECORD1",  "INITIALRECORD2",  "INITIALRECORD3",  "INITIALRECORD4",
    "CHATBUTGRP",      "CHATBUTTON",      "OVCLOSE",         "OVCLOSEOK",
    "OVCLOSECAN",      "OVCOMERR",        "OVCOMERROK",      "OVCOMERRTITLE",
};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));

constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }
constexpr int32_t kInning1 = slot("INNING1"), kTeam1Inning1 = slot("TEAM1INNING1"),
                  kTeam2Inning1 = slot("TEAM2INNING1");
constexpr int32_t kName1 = slot("NAME1"), kStatTitle1 = slot("STATTITLE1");
constexpr int32_t kPlayerStatText1 = slot("PLAYERSTATTEXT1"), kPlayerStats1 = slot("PLAYERSTATS1");
constexpr int32_t kPlayerLogo = slot("SH1") + 1;  // the logo inside the player group
constexpr int32_t kHomePanel = slot("HMTEAMPTSGROUP"), kVisitorPanel = slot("AWTEAMPTSGROUP1");
constexpr int32_t kPanelEvents = 5;  // the first event's count behind the panel's group
// Stops the build if an entry is put between SH1 and the first statistic, which would send the
// player's team logo to another element.
static_assert(kPlayerLogo == slot("PLAYERSTATTEXT1") - 1);

// The cell of a box column; each column's nine cells follow its group.
constexpr int32_t cell(int32_t column, int32_t row) {
    // A column takes ten slots, its group and nine cells. Column 1, row 0 lies 1 * 10 + 1 + 0 = 11
    // after STATCOL1, the first cell under STATCOL2.
    return slot("STATCOL1") + column * (kRows + 1) + 1 + row;
}
static_assert(cell(4, 8) == slot("PLAYERSCROLL") - 1);

// A side's display orders and remembered scroll positions: the 208-byte list blocks.
struct BoxLists {
    // Each order holds all 25 roster slots; which of them get a row is decided later by
    // RESULTSCR_BattingRows and RESULTSCR_PitchingRows.
    int32_t order[kSides][kRoster];
    int32_t scroll[kSides];
};
static_assert(sizeof(BoxLists) == RESULTSCR_LIST_BYTES);

struct Screen {
    FeBinding binding[kSlots + 1];
    // Both blocks are allocated in open() and freed in close(), so the scroll handlers may use
    // them only between the two.
    BoxLists* batting;
    BoxLists* pitching;
    int32_t page;
    int32_t side;
    int32_t points[kSides];
    // Set in open() for a season played with budgets; it adds the fourth page and lets
    // settle_points() pay out.
    bool pointsPage;
    bool chatActive;
    HrdPhoto photo;
};

Screen screen;

MatchState& M() { return MATCH_state; }
GameSettings& S() { return *SETTINGS_Get(); }

int32_t stat(int32_t side, int32_t slot, int32_t field, uint32_t split) {
    return STATS_GetMatchStat(side, slot, kGame, field, split);
}

int32_t position_code(int32_t side, int32_t slot) {
    return PLAYER_GetRecordField(&M().playerRecords[side][slot], kPositionField);
}

int32_t roster_count(int32_t side) {
    // Held to 25, the size of the row arrays and orders that loops over a roster use.
    const int32_t n = M().rosterCounts[side];
    return n < kRoster ? n : kRoster;
}

int32_t innings_played() {
    const int32_t n = M().inning;
    return n < kMaxInnings ? n : kMaxInnings;
}

int32_t winner() {
    const TeamTotals* t = M().totals;
    // A tie gives -1, which matches neither side, so no one gets the win points or the winner's
    // bonus.
    if (t[kHome].runs == t[kVisitor].runs) return -1;
    return t[kHome].runs > t[kVisitor].runs ? kHome : kVisitor;
}

// The format must take exactly one int; the points panel uses this to print "300 *".
void set_number(int32_t slot, int32_t value, const char* format = "%d") {
    char text[24];
    std::snprintf(text, sizeof text, format, value);
    FE_SetText(slot, text);
}

// Innings pitched as whole innings and outs.
void set_innings(int32_t slot, int32_t outs) {
    char text[24];
    // 18 outs print as "6" and 20 outs as "6.2", where the digit after the point counts outs and
    // is not a decimal fraction.
    if (outs % 3 == 0)
        std::snprintf(text, sizeof text, "%d", outs / 3);
    else
        std::snprintf(text, sizeof text, "%d.%d", outs / 3, outs % 3);
    FE_SetText(slot, text);
}

const char* name_of(int32_t side, int32_t slot) { return M().names[side][slot]; }

// The part of a name after its last blank.
const char* surname(const char* name) {
    // A name without a blank is compared whole.
    const char* blank = std::strrchr(name, ' ');
    return blank != nullptr ? blank + 1 : name;
}

bool sorts_before(const char* a, const char* b) {
    // Compares bytes, so capitals sort before small letters. Equal surnames fall back to the full
    // name, and two identical names sort neither way, which leaves the lower slot first in
    // RESULTSCR_OrderBoxList.
    const int by = std::strcmp(surname(a), surname(b));
    return by != 0 ? by < 0 : std::strcmp(a, b) < 0;
}

bool dh_rule() { return S().dhRule[2] == 1; }

// ---- what the screen shows --------------------------------------------------------------

void fill_line_score() {
    const int32_t first = RESULTSCR_FirstShownInning(innings_played());
    for (int32_t c = 0; c < kInningColumns; ++c) {
        // Innings count from 1 and the array from 0. In a 12-inning game first is 3, so the
        // columns show innings 4 to 12 from entries 3 to 11. All nine columns are filled even when
        // fewer innings were played.
        const int32_t inning = first + c + 1;
        set_number(kInning1 + c, inning);
        set_number(kTeam1Inning1 + c, M().runsByInning[kVisitor][inning - 1]);
        set_number(kTeam2Inning1 + c, M().runsByInning[kHome][inning - 1]);
    }
    const TeamTotals* t = M().totals;
    set_number(slot("TEAM1RUNS"), t[kVisitor].runs);
    set_number(slot("TEAM1HITS"), t[kVisitor].hits);
    set_number(slot("TEAM1ERRORS"), t[kVisitor].errors);
    set_number(slot("TEAM2RUNS"), t[kHome].runs);
    set_number(slot("TEAM2HITS"), t[kHome].hits);
    set_number(slot("TEAM2ERRORS"), t[kHome].errors);
}

// The parameter is called slot_ because a parameter named slot would hide the slot() lookup used
// in the body.
void fill_player_of_game(int32_t side, int32_t slot_, int32_t position) {
    const int32_t team = M().teams[side];
    FE_SetShapeFrame(kPlayerLogo, team);
    char fitted[33];
    FE_FitPlayerName(fitted, name_of(side, slot_), kNameWidth);
    FE_SetText(slot("PLAYERNAME"), fitted);
    const bool pitcher = position == kPitcherCode;
    const int32_t* titles = pitcher ? kPitchingTitles : kBattingTitles;
    for (int32_t i = 0; i < kColumns; ++i) FE_SetTextId(kPlayerStatText1 + i, titles[i]);
    // A pitcher has six figures and a batter five, so the sixth title and value are shown in one
    // branch and hidden in the other. The order of the values must follow the titles chosen above.
    if (pitcher) {
        set_innings(kPlayerStats1, stat(side, slot_, F_OUTS, kPitching));
        set_number(kPlayerStats1 + 1, stat(side, slot_, F_HITS, kAgainst));
        set_number(kPlayerStats1 + 2, stat(side, slot_, F_EARNED, kPitching));
        set_number(kPlayerStats1 + 3, stat(side, slot_, F_STRIKEOUTS, kAgainst));
        set_number(kPlayerStats1 + 4, stat(side, slot_, F_WALKS, kAgainst));
        set_number(kPlayerStats1 + 5, stat(side, slot_, F_HOME_RUNS, kAgainst));
        FE_SetTextId(kPlayerStatText1 + 5, kPitchingTitles[5]);
        FE_Show(kPlayerStatText1 + 5);
        FE_Show(kPlayerStats1 + 5);
    } else {
        const Field fields[kColumns] = {F_AT_BATS, F_HITS, F_HOME_RUNS, F_RBI, F_RUNS};
        for (int32_t i = 0; i < kColumns; ++i)
            set_number(kPlayerStats1 + i, stat(side, slot_, fields[i], kBatting));
        FE_Hide(kPlayerStatText1 + 5);
        FE_Hide(kPlayerStats1 + 5);
    }
}

void show_photo(int32_t side, int32_t slot_) {
    FeElement* element = FE_GetElement(slot("SH1"));
    SHAPE* shape = nullptr;
    // A network game finds the photo by the id held in the match, a local game by team and roster
    // slot. On a failed network load the record is emptied, so that it holds no block when close()
    // frees it.
    if (S().netGame != 0) {
        int hasPhoto = 0;
        if (FE_LoadPlayerPhoto(&screen.photo.block, &shape, &hasPhoto, M().photoIds[side][slot_], 1) != 0)
            screen.photo = {nullptr, nullptr};
        screen.photo.shape = shape;
    } else {
        HRD_LoadPhotoCached(&screen.photo, &shape, M().teams[side], slot_, 0, 1, 1);
    }
    if (element != nullptr) {
        // The element only points at the shape; the photo itself stays in screen.photo until
        // close().
        element->shape = shape;
        FEELEM_Invalidate(element);
    }
}

void blank_box_rows(int32_t from) {
    // Rows beyond the end of the list are cleared, or names from the page or team shown before
    // would stay on them.
    for (int32_t r = from; r < kRows; ++r) {
        FE_SetText(kName1 + r, "");
        for (int32_t c = 0; c < kColumns; ++c) FE_SetText(cell(c, r), "");
    }
}

void set_scroll_bar(int32_t count, int32_t position) {
    const int32_t positions = RESULTSCR_ScrollPositions(count);
    // Zero means that the whole list fits in the nine rows, so there is nothing to scroll.
    if (positions == 0) {
        FE_Hide(slot("PLAYERSCROLL"));
        return;
    }
    FE_SetScrollBar(slot("PLAYERSCROLL"), positions, position);
    FE_Show(slot("PLAYERSCROLL"));
}

// Declared ahead because show_side_list() installs these handlers, and they in turn call
// show_side_list() through scrolled().
void batting_scrolled(FeElement*);
void pitching_scrolled(FeElement*);

void fill_batting_box(int32_t side, int32_t first) {
    int32_t rows[kRoster];
    // The rows are picked afresh on each draw, and first counts picked rows, not roster slots.
    // With 12 rows and first at 3, the box shows rows 3 to 11.
    const int32_t count = RESULTSCR_BattingRows(screen.batting->order[side], side, rows);
    // Same order as kBattingTitles; change the two together.
    const Field fields[kColumns] = {F_AT_BATS, F_HITS, F_HOME_RUNS, F_RBI, F_RUNS};
    int32_t r = 0;
    for (int32_t i = first; i < count && r < kRows; ++i, ++r) {
        FE_SetText(kName1 + r, name_of(side, rows[i]));
        for (int32_t c = 0; c < kColumns; ++c)
            set_number(cell(c, r), stat(side, rows[i], fields[c], kBatting));
    }
    blank_box_rows(r);
}

void fill_pitching_box(int32_t side, int32_t first) {
    int32_t rows[kRoster];
    const int32_t count = RESULTSCR_PitchingRows(screen.pitching->order[side], side, rows);
    int32_t r = 0;
    for (int32_t i = first; i < count && r < kRows; ++i, ++r) {
        const int32_t s = rows[i];
        FE_SetText(kName1 + r, name_of(side, s));
        // The five cells follow the first five of kPitchingTitles. Outs go through set_innings so
        // that they read as innings.
        set_innings(cell(0, r), stat(side, s, F_OUTS, kPitching));
        set_number(cell(1, r), stat(side, s, F_HITS, kAgainst));
        set_number(cell(2, r), stat(side, s, F_EARNED, kPitching));
        set_number(cell(3, r), stat(side, s, F_STRIKEOUTS, kAgainst));
        set_number(cell(4, r), stat(side, s, F_WALKS, kAgainst));
    }
    blank_box_rows(r);
}

int32_t box_count(int32_t side, bool batting) {
    int32_t rows[kRoster];
    // Only the count is wanted, but the row functions need a full array to write to.
    return batting ? RESULTSCR_BattingRows(screen.batting->order[side], side, rows)
                   : RESULTSCR_PitchingRows(screen.pitching->order[side], side, rows);
}

void fill_points_panel(int32_t side) {
    const bool home = side == kHome;
    const int32_t panel = home ? kHomePanel : kVisitorPanel;
    const int32_t team = M().teams[side];
    // Teams that no user plays have no panel, just as settle_points() gives them no points.
    if (!SEASONSCR_IsUserTeam(team)) {
        FE_Hide(panel);
        return;
    }
    FE_Show(panel);
    FE_SetTeamCityAndName(panel + 1, panel + 2, team);
    const TeamTotals& t = M().totals[side];
    const int32_t won = winner() == side ? 1 : 0;
    // Same order as kEventValues. Grand slams have a line of their own and are taken out of the
    // home runs, so 3 home runs with 1 slam show as 1 and 2.
    const int32_t counts[10] = {t.grandSlams,   t.homeRuns - t.grandSlams,
                                t.tripleOuts,   t.doubleOuts,
                                t.stolenBases,  t.triples,
                                t.doubles,      t.strikeouts,
                                t.runsBattedIn, won};
    for (int32_t e = 0; e < 10; ++e) {
        // Behind the group come city, name, total and earned, then two slots an event: stolen
        // bases, event 4, have their count at 5 + 8 = 13 and their value at 14. The value is that
        // of one event; the earned sum comes from screen.points.
        set_number(panel + kPanelEvents + 2 * e, counts[e] > 0 ? counts[e] : 0);
        set_number(panel + kPanelEvents + 2 * e + 1, kEventValues[e], "%d *");
    }
    // The budget read here already includes this game's points, since open() settles them before
    // any page is drawn.
    set_number(panel + 3, TEAM_GetBudget(team));
    set_number(panel + 4, screen.points[side]);
}

void show_side_list(int32_t side) {
    if (screen.page == RESULTSCR_PAGE_BATTING) {
        fill_batting_box(side, screen.batting->scroll[side]);
        set_scroll_bar(box_count(side, true), screen.batting->scroll[side]);
        // Batting and pitching share one scroll bar, so its handler changes with the page;
        // otherwise a scroll would move the other list.
        FE_SetActivateHandler(slot("PLAYERSCROLL"), batting_scrolled);
    } else if (screen.page == RESULTSCR_PAGE_POINTS) {
        // Both panels are filled whichever side is chosen, because the points page shows the two
        // teams together.
        fill_points_panel(kHome);
        fill_points_panel(kVisitor);
    } else {
        fill_pitching_box(side, screen.pitching->scroll[side]);
        set_scroll_bar(box_count(side, false), screen.pitching->scroll[side]);
        FE_SetActivateHandler(slot("PLAYERSCROLL"), pitching_scrolled);
    }
}

void show_groups(std::initializer_list<const char*> shown) {
    for (const char* group :
         {"PLAYERGROUP", "BOXGROUP", "PLAYER", "OFTHEGAME", "STATSGROUP", "STATTEXT", "POINTSGROUP"}) {
        bool on = false;
        // The names are compared as text, since equal literals need not share an address. A group
        // left out of the list is hidden, so a page must name everything it wants to see.
        for (const char* s : shown) on = on || std::strcmp(s, group) == 0;
        if (on)
            FE_Show(slot(group));
        else
            FE_Hide(slot(group));
    }
    FE_Hide(slot("REWARDSGROUP"));
}

void show_page() {
    switch (screen.page) {
    // This page has no list, so it returns before show_side_list(); its contents were filled once
    // in open().
    case RESULTSCR_PAGE_PLAYER: show_groups({"PLAYERGROUP", "BOXGROUP", "PLAYER", "OFTHEGAME"}); return;
    case RESULTSCR_PAGE_POINTS:
        show_groups({"POINTSGROUP", "STATTEXT"});
        FE_SetTextId(slot("STATTEXT"), kPointsPage);
        break;
    default: {
        const bool batting = screen.page == RESULTSCR_PAGE_BATTING;
        show_groups({"STATSGROUP", "BOXGROUP", "STATTEXT"});
        FE_SetTextId(slot("STATTEXT"), batting ? kBattingPage : kPitchingPage);
        for (int32_t i = 0; i < kColumns; ++i)
            FE_SetTextId(kStatTitle1 + i, batting ? kBattingTitles[i] : kPitchingTitles[i]);
        break;
    }
    }
    show_side_list(screen.side);
}

void show_side_score() {
    const int32_t team = M().teams[screen.side];
    FE_SetShapeFrame(slot("TEAMLOGO"), team);
    set_number(slot("SCORE"), M().totals[screen.side].runs);
    set_number(slot("SHDSCORE"), M().totals[screen.side].runs);
}

// ---- entry ------------------------------------------------------------------------------

void settle_title() {
    if (S().statMode != kPlayoffKind) return;
    const uint32_t control = PLAYOFF_State(PLAYOFF_Record())->control;
    const int32_t w = winner();
    // Bits 11 and 12 of the control word must hold at least 2, and the game must have a winner; a
    // tie earns no title.
    if (((control >> 11) & 3) < 2 || w < 0) return;
    // The bit tested belongs to the winning side, 2 for home and 4 for the visitors. A control
    // word of 4098, which is 2 << 11 plus 2, passes for a home win only.
    const uint32_t clinch = w == kHome ? 2u : 4u;
    if (control & clinch) REWARD_CheckChampionship(M().teams[w]);
}

void settle_rewards() {
    settle_title();
    REWARD_CheckMatchResult();
    if (S().statMode == kSeasonKind) REWARD_CheckSeasonRecords();
}

// Budgets grow only where they are in force: a season played with them.
void settle_points() {
    // The sums are cleared even when no points are paid, as screen outlives the visit and would
    // still hold the last game's.
    screen.points[kHome] = screen.points[kVisitor] = 0;
    if (!screen.pointsPage) return;
    for (int32_t side = kHome; side <= kVisitor; ++side) {
        const int32_t team = M().teams[side];
        if (!SEASONSCR_IsUserTeam(team)) continue;
        // Adds to the stored budget, so this must run once for a game: a team with 5000 that earns
        // 2400 goes to 7400, and a second run would pay it again.
        TEAM_SetBudget(team, TEAM_GetBudget(team) + RESULTSCR_AwardGamePoints(side));
    }
}

void order_lists() {
    for (int32_t side = kHome; side <= kVisitor; ++side) {
        RESULTSCR_OrderBoxList(screen.batting->order[side], side);
        RESULTSCR_OrderBoxList(screen.pitching->order[side], side);
        // Every list starts at the top; later each side keeps its own position on both pages.
        screen.batting->scroll[side] = screen.pitching->scroll[side] = 0;
    }
}

void fill_team_names() {
    const int32_t home = M().teams[kHome], visitors = M().teams[kVisitor];
    // The visitors bat first and take the upper line, as in fill_line_score().
    FE_SetTextId(slot("TEAMNAME1"), LANG_TeamTextId8(visitors));
    FE_SetTextId(slot("TEAMNAME2"), LANG_TeamTextId8(home));
    FE_SetTeamCityAndName(slot("AWCITYNAME"), slot("AWTEAMNAME"), visitors);
    FE_SetTeamCityAndName(slot("HMCITYNAME"), slot("HMTEAMNAME"), home);
}

void bind_chat() {
    CHAT_OpenWindow(slot("CHATGRP"), slot("CHATRECORD1"), slot("INITIALRECORD1"), slot("CHATTEXT"),
                    slot("INITIALTEXT"), slot("CHATSCROLLBAR"), 4, 79, slot("OVCOMERR"), slot("OVCOMERROK"),
                    slot("OVCOMERRTITLE"), slot("CHATBUTTON"), -1);
    // Playing again and the chat button are offered in network games only, and not in a lobby
    // match.
    const bool netOffer = S().netGame != 0 && !ONLINE_IsLobbyMatch();
    for (const char* group : {"PLAYAGAINGRP", "CHATBUTGRP"}) {
        if (netOffer)
            FE_Show(slot(group));
        else
            FE_Hide(slot(group));
    }
}

void open() {
    for (int32_t i = 0; i < kSlots; ++i) screen.binding[i] = {kNames[i], nullptr};
    screen.binding[kSlots] = {nullptr, nullptr};
    screen.batting = static_cast<BoxLists*>(MEM_alloc("BoxBatVars", RESULTSCR_LIST_BYTES, 0));
    screen.pitching = static_cast<BoxLists*>(MEM_alloc("PitchBatVars", RESULTSCR_LIST_BYTES, 0));
    screen.photo = {nullptr, nullptr};
    SCREEN_Load(screen.binding, "zresults.big", "boxscore.fel");
    SCREEN_Start();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    screen.chatActive = S().netGame != 0 && CHAT_IsInputActive() != 0;
    const int32_t kind = S().statMode;
    const int32_t title = kind == kSeasonKind    ? kSeasonTitle
                          : kind == kPlayoffKind ? kPlayoffTitle
                                                 : kOtherTitle;
    FE_SetTextId(slot("MODETEXT"), title);
    FE_SetTextId(slot("SHDMODETEXT"), title);
    // Must be known before settle_points(), which pays nothing without it, and before the first
    // page step.
    screen.pointsPage = kind == kSeasonKind && S().seasonSetup288 != 0;
    settle_rewards();
    int32_t side = 0, slot_ = 0, position = 0;
    RESULTSCR_PickPlayerOfGame(&side, &slot_, &position);
    // The player is picked from the match statistics alone, so the box orders are not needed yet;
    // fill_pitching_box() below does need them.
    fill_player_of_game(side, slot_, position);
    fill_line_score();
    order_lists();
    settle_points();
    screen.page = RESULTSCR_PAGE_PLAYER;
    screen.side = kHome;
    fill_pitching_box(kHome, 0);
    fill_team_names();
    show_side_score();
    show_photo(side, slot_);
    bind_chat();
    show_page();
}

void close() {
    MEM_free(screen.batting);
    MEM_free(screen.pitching);
    screen.batting = screen.pitching = nullptr;
    // Comes after the loop has ended, when the photo's element is no longer being drawn by this
    // screen.
    HRD_FreePhoto(&screen.photo);
}

// ---- each frame -------------------------------------------------------------------------

void end_mode(int32_t flowScreen) {
    S().statMode = 0;
    S().gameMode = 0;
    // The flow is changed before the move, so the next screen starts under the exhibition flow and
    // not the one just ended.
    SCREEN_SetFlow(FLOW_EXHIBITION);
    SCREEN_GoTo(flowScreen);
}

// True when the challenge goes on to its next team.
bool carry_challenge() {
    const int32_t home = M().teams[kHome], visitors = M().teams[kVisitor];
    // The challenge team plays at home and the challenger visits. A level score counts as won
    // here, unlike in winner().
    const bool won = M().totals[kVisitor].runs >= M().totals[kHome].runs;
    if (won && home >= kFirstChallengeTeam && home <= kLastChallengeTeam) REWARD_UnlockTeam(home);
    // Beating team 36 unlocks it and leads on to 37; 37 has no next team and lies outside the
    // unlocking range, so a win over it ends the run.
    const int32_t next = RESULTSCR_NextChallengeTeam(home);
    if (!won || next < 0) {
        // A defeat or the last team clears the top bit of the control word before the mode ends; a
        // challenge that goes on keeps it.
        PLAYOFF_State(PLAYOFF_Record())->control &= ~(1u << 31);
        end_mode(SCREEN_MAINMENU);
        return false;
    }
    FE_SetSideTeam(kHome, next);
    // The next team takes the home side and the challenger stays as visitor, so the test above
    // holds for the coming match too.
    SETUP_PrepareMatch(next, visitors, -1, 1);
    return true;
}

void step_page(int32_t step) {
    SFX_Command(kSoundArrow);
    screen.page = RESULTSCR_StepPage(screen.page, step, screen.pointsPage);
    show_page();
}

void flip_side() {
    SFX_Command(kSoundArrow);
    // Switches between 0 and 1. Page and scroll positions are kept, so flipping back finds the
    // list where it was left.
    screen.side ^= 1;
    show_side_score();
    show_page();
}

void scrolled(BoxLists* lists) {
    const int32_t value = FE_GetValue(slot("PLAYERSCROLL"));
    // A reference into the list block, so the assignment below is what remembers the position for
    // this side.
    int32_t& kept = lists->scroll[screen.side];
    // An unchanged value or one outside 0 to 24 is refused with its own sound and the list is not
    // redrawn.
    if (value == kept || value < 0 || value >= kRoster) {
        SFX_Command(kSoundRefused);
        return;
    }
    kept = value;
    SFX_Command(kSoundScroll);
    show_side_list(screen.side);
}

void batting_scrolled(FeElement*) { scrolled(screen.batting); }
void pitching_scrolled(FeElement*) { scrolled(screen.pitching); }

// One network pass: a lost link or the close overlay. True when the screen ends.
bool network_forward() {
    // Only a result of 1 leaves the game; any other answer keeps the results up and the link open.
    if (SCREEN_RunOverlay(slot("OVCLOSE"), slot("OVCLOSEOK"), slot("OVCLOSECAN"), -1) != 1) return false;
    CHAT_EndNetGame();
    ONLINE_ExitIfLobbyMatch();
    if (ONLINE_GetRole() == 0) SCREEN_GoTo(kNetSetupScreen);
    return true;
}

void refresh_chat_state() {
    const bool active = CHAT_IsInputActive() != 0;
    // Acts only when the state changes, so the groups are not shown and hidden again on every
    // pass.
    if (active == screen.chatActive) return;
    screen.chatActive = active;
    if (active) {
        // While chat has the input only the line score stays, and the options are hidden;
        // show_page() brings the current page back afterwards.
        show_groups({"BOXGROUP"});
        FE_Hide(slot("OPTIONS"));
    } else {
        FE_Show(slot("OPTIONS"));
        show_page();
    }
}

bool act(uint32_t code) {
    const bool net = S().netGame != 0;
    // The link is checked before anything else, so no later step of the pass works on a lost
    // connection.
    if (net && CHAT_CheckLinkLost()) {
        ONLINE_ExitIfLobbyMatch();
        SCREEN_GoTo(kNetSetupScreen);
        return true;
    }
    // Toggled before refresh_chat_state() below, so the page follows in the same pass.
    if (net && code == kCodeChat) CHAT_ToggleInput();
    if (FE_IsPressedNow(slot("QZNETBUT"))) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    if (net) refresh_chat_state();
    if (FE_IsPressedNow(slot("STATRIGHT"))) step_page(1);
    if (FE_IsPressedNow(slot("STATLEFT"))) step_page(-1);
    if (FE_IsPressedNow(slot("TEAMLEFT")) || FE_IsPressedNow(slot("TEAMRIGHT"))) flip_side();
    if (net && FE_IsPressedNow(slot("PLAYAGAIN"))) {
        SCREEN_GoTo(kNetPreGameScreen);
        return true;
    }
    if (code == kCodeForward) {
        if (net) return network_forward();
        RESULTSCR_Forward();
        return true;
    }
    // The single | makes both calls run on each network pass; with || a result from the send would
    // skip the poll. The page is drawn again if either reports something.
    if (net && (SETUP_SendSetup() | SETUP_PollExchange())) show_page();
    return false;
}

}  // namespace

const char* RESULTSCR_SlotName(int32_t slot) { return slot >= 0 && slot < kSlots ? kNames[slot] : nullptr; }

int32_t RESULTSCR_StepPage(int32_t page, int32_t step, bool pointsPage) {
    if (step > 0) {
        const int32_t pages = pointsPage ? 4 : 3;
        // Wraps to the player page after the last one: from page 3 with the points page on, from
        // page 2 without it.
        return (page + 1) % pages;
    }
    if (page == RESULTSCR_PAGE_PLAYER) return RESULTSCR_PAGE_PITCHING;
    return page - 1;
}

int32_t RESULTSCR_FirstShownInning(int32_t innings) {
    if (innings <= kInningColumns) return 0;
    // Nine innings give 0, twelve give 3 and twenty-five give 16, so the last column shows the
    // newest inning and never goes beyond the 25th.
    const int32_t first = innings - kInningColumns;
    return first < kLastFirstInning ? first : kLastFirstInning;
}

int32_t RESULTSCR_GamePoints(const TeamTotals& t, bool won) {
    const int32_t grandSlams = t.grandSlams;
    const int32_t others = t.homeRuns > t.grandSlams ? t.homeRuns - t.grandSlams : 0;
    int32_t points = grandSlams * kEventValues[0];
    // Three home runs other than slams earn 900; from four on the sum stays at 1000 however many
    // there are.
    points += others < kManyHomeRuns ? others * kEventValues[1] : kManyHomeRunsPoints;
    const int32_t counts[] = {t.tripleOuts, t.doubleOuts, t.stolenBases,  t.triples,
                              t.doubles,    t.strikeouts, t.runsBattedIn, won ? 1 : 0};
    // The first two values were used above, hence e + 2. A won game with 3 home runs, 1 of them a
    // slam, 5 strikeouts and 3 runs batted in earns 400 + 600 + 1000 + 300 + 100 = 2400.
    for (size_t e = 0; e < std::size(counts); ++e) points += counts[e] * kEventValues[e + 2];
    return points;
}

int32_t RESULTSCR_AwardGamePoints(int32_t side) {
    const int32_t points = RESULTSCR_GamePoints(M().totals[side], winner() == side);
    // Kept for the points panel; the budget itself is raised by settle_points().
    screen.points[side] = points;
    return points;
}

int32_t RESULTSCR_PlayerScore(int32_t side, int32_t slot) {
    if (!STATS_HasAppeared(side, slot)) return 0;
    // Two singles, a home run, three runs batted in and two runs give 6 + 11 + 6 + 2 = 25, and 30
    // with the winner's bonus.
    int32_t score = 3 * stat(side, slot, F_SINGLES, kBatting) + 4 * stat(side, slot, F_DOUBLES, kBatting) +
                    5 * stat(side, slot, F_TRIPLES, kBatting) + 11 * stat(side, slot, F_HOME_RUNS, kBatting) +
                    2 * stat(side, slot, F_RBI, kBatting) + 2 * stat(side, slot, F_STOLEN, kBatting) +
                    stat(side, slot, F_RUNS, kBatting);
    if (position_code(side, slot) == kPitcherCode) {
        score += 5 * stat(side, slot, F_WINS, kPitching) + 5 * stat(side, slot, F_SAVES, kPitching) +
                 stat(side, slot, F_STRIKEOUTS, kAgainst);
        // A complete game counts only when at least five innings were played, and the 20 for
        // allowing no hit come on top of its 10.
        if (innings_played() >= 5 && stat(side, slot, F_COMPLETE, kPitching) > 0) {
            score += 10;
            if (stat(side, slot, F_HITS, kAgainst) == 0) score += 20;
        }
    }
    if (winner() == side) score += 5;
    return score;
}

void RESULTSCR_PickPlayerOfGame(int32_t* side, int32_t* slot, int32_t* position) {
    int32_t best = -1;
    *side = kVisitor;
    *slot = 0;
    for (int32_t s : {kVisitor, kHome}) {
        for (int32_t k = 0; k < roster_count(s); ++k) {
            const int32_t score = RESULTSCR_PlayerScore(s, k);
            // Starting from -1, the first player examined is taken even with a score of 0. Equal
            // scores keep the earlier one, so the visitors come before home and lower slots before
            // higher.
            if (score <= best) continue;
            best = score;
            *side = s;
            *slot = k;
        }
    }
    *position = position_code(*side, *slot);
}

void RESULTSCR_OrderBoxList(int32_t list[25], int32_t side) {
    bool taken[kRoster] = {};
    int32_t n = 0;
    for (int32_t k = 0; k < kOrder; ++k) {
        const int32_t s = M().orderSlots[side][k];
        // A slot already listed, or one outside the 25, is passed over, so each player appears
        // once.
        if (s >= kRoster || taken[s]) continue;
        taken[s] = true;
        list[n++] = s;
    }
    // The rest follow by surname. One slot is marked for each entry written, so while n is below
    // 25 a free slot exists and best is found; the list ends as an ordering of all 25 slots.
    while (n < kRoster) {
        int32_t best = -1;
        for (int32_t s = 0; s < kRoster; ++s) {
            if (taken[s]) continue;
            if (best < 0 || sorts_before(name_of(side, s), name_of(side, best))) best = s;
        }
        taken[best] = true;
        list[n++] = best;
    }
}

int32_t RESULTSCR_BattingRows(const int32_t order[25], int32_t side, int32_t rows[25]) {
    int32_t n = 0;
    for (int32_t i = 0; i < kRoster; ++i) {
        const int32_t s = order[i];
        if (s < 0 || s >= roster_count(side)) continue;
        // Under the designated hitter rule pitchers do not bat, so they are left out even if they
        // appeared.
        if (dh_rule() && position_code(side, s) == kPitcherCode) continue;
        if (STATS_HasAppeared(side, s)) rows[n++] = s;
    }
    return n;
}

int32_t RESULTSCR_PitchingRows(const int32_t order[25], int32_t side, int32_t rows[25]) {
    int32_t n = 0;
    for (int32_t i = 0; i < kRoster; ++i) {
        const int32_t s = order[i];
        // The order covers all 25 slots, so those past the real roster are dropped here before
        // their records are read.
        if (s < 0 || s >= roster_count(side) || position_code(side, s) != kPitcherCode) continue;
        if (stat(side, s, F_GAMES, kAgainst) >= 1) rows[n++] = s;
    }
    return n;
}

// Twelve rows give 12 - 8 = 4 positions, 0 to 3, the last showing rows 3 to 11; nine or fewer give
// 0.
int32_t RESULTSCR_ScrollPositions(int32_t count) { return count > kRows ? count - (kRows - 1) : 0; }

int32_t RESULTSCR_NextChallengeTeam(int32_t team) {
    return team >= kFirstChallengeTeam && team <= kLastChallengeTeam ? team + 1 : -1;
}

void RESULTSCR_Forward() {
    const int32_t* flow = SCREEN_runner.flow >= 0 ? SCREEN_FlowList(SCREEN_runner.flow) : nullptr;
    // The list ends with -1, so a -1 after the current position means that this was the flow's
    // last screen; having no flow at all is treated the same way.
    if (flow == nullptr || flow[SCREEN_runner.position + 1] == -1) {
        end_mode(SCREEN_MAINMENU);
        return;
    }
    // When this returns false, carry_challenge() has already set the main menu as the next screen,
    // and the flow must not be stepped as well.
    if (S().statMode == kChallengeKind && !carry_challenge()) return;
    SCREEN_NextInFlow();
}

int32_t RESULTSCR_Screen() {
    open();
    SCREENS_RunLoop(act);
    // The lists are freed only after the loop returns, because paging and scrolling read them on
    // every pass.
    close();
    return 0;
}
