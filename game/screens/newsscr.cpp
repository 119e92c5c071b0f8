/*
 * Runs the league news screen, which shows home run leaders beside a grid of all-star votes or
 * award candidates. Opening it resets the selection, loads the layout, refreshes the news tables
 * and fills both grids; after that SCREENS_RunLoop works through act, which changes the selection
 * and redraws what depends on it. The selection lives in one shared struct, while the choice
 * between votes and awards is read from the settings each time it is needed. The candidates are
 * read from NEWS_Tables and not copied.
 */
#include "game/screens/news.h"

#include <cstdio>
#include <iterator>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fegrid.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/feslots.h"
#include "game/frontend/fetable.h"
#include "game/frontend/feutil.h"
#include "game/league/league.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/screens/leaders.h"
#include "game/screens/news.h"
#include "game/screens/screenloop.h"
#include "game/screens/seasonhub.h"
#include "game/screens/statfmt.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"

namespace {

constexpr int32_t kSoundChange = 1006, kSoundWeb = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr uint32_t kWhite = 0xFFFFFF, kShadow = 0x080808;
constexpr int32_t kAllStarTeams[2] = {30, 31};
constexpr int32_t kLeagueTexts[2] = {441, 442};
constexpr const char* kLeagueLogos[2] = {"ameL", "natL"};
// The first of nine consecutive position texts: step_type adds the position to it, giving 93 to
// 101.
constexpr int32_t kPositionText = 93, kVotesModeText = 1220, kAwardsModeText = 1221;
constexpr int32_t kVotesTitle = 1223, kAwardsTitle = 1224, kAwardTypeTexts[2] = {1225, 1226};
// kHomeRuns is a stat column number, used both to rank the leaders and to format their value.
// kShownLeaders must not exceed LEADERS_SHOWN, the size of the arrays it indexes.
constexpr int32_t kNameWidth = 100, kHomeRuns = 3, kShownLeaders = 5;
constexpr int32_t kHomeRunWidths[3] = {135, 75, 40}, kVotingWidths[3] = {135, 60, 55};

// The place of a name here is its slot number, since open copies the names into the binding in
// this order. A name passed to slot() has to be in this list.
constexpr const char* kNames[] = {"ALLSTARTOGGLE", "ALLSTARMODE", "SHDALLSTARMODE", "OPTIONSGROUP",
                                  "LEAGUERIGHT",   "LEAGUELEFT",  "LEAGUETXT",      "LEAGUELOGO",
                                  "AWARDSGROUP",   "POSITIONTXT", "TYPERIGHT",      "TYPELEFT",
                                  "VOTINGGRID",    "VOTINGTITLE", "VOTES",          "VOTESSHAPE",
                                  "NOVOTESSHAPE",  "HELPTEXT1",   "HRGRID"};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }

// One more than the names, for the null entry that ends the list.
FeBinding binding[kSlots + 1];

struct NewsScreen {
    int32_t league;    // 0 or 1: all-star team 30 or 31
    int32_t position;  // votes mode
    int32_t award;     // awards mode
    int32_t lastScreen;
} screen;

bool awards_mode() { return SETTINGS_block.allStarGame != 0; }
// False on day 0, when both grids show dashes. The invented vote range for that day would lie
// below zero.
bool filled_day() { return SEASON_GetCurrentDay() > 0; }

void dash_row(int32_t grid, int32_t row) {
    for (int32_t c = 0; c < 3; ++c) FE_SetCellText(grid, row, c, "-");
}

// Name and team label of a player, or "-" for no player, and the third column's text.
void fill_row(int32_t grid, int32_t row, int32_t team, int32_t rosterSlot, const char* third) {
    // A negative team is the mark for no player. The third text is written in either case, so the
    // caller supplies the dash for an empty row.
    if (team < 0) {
        FE_SetCellText(grid, row, 0, "-");
        FE_SetCellText(grid, row, 1, "-");
    } else {
        char name[32], fitted[32];
        TEAM_GetPlayerName(team, rosterSlot, name);
        FE_FitPlayerName(fitted, name, kNameWidth);
        FE_SetCellText(grid, row, 0, fitted);
        FE_SetCellText(grid, row, 1, seasonhub::front_end_text(LANG_TeamTextId103(team)));
    }
    FE_SetCellText(grid, row, 2, third);
}

void fill_home_run_leaders() {
    int32_t teams[LEADERS_SHOWN], slots[LEADERS_SHOWN];
    LEADERS_BuildTable(teams, slots, kHomeRuns, 2, 0, LEADERS_SHOWN, 0);
    for (int32_t row = 0; row < kShownLeaders; ++row) {
        // Rows without a leader are dashed too, which also keeps a negative team away from the
        // record lookups below.
        if (!filled_day() || teams[row] < 0) {
            dash_row(slot("HRGRID"), row);
            continue;
        }
        char value[STATFMT_TEXTSIZE];
        BattingStats batting;
        PlayerRecord record;
        TEAM_GetBattingTotals(teams[row], slots[row], &batting, 0);
        TEAM_GetPlayerRecord(teams[row], slots[row], &record);
        STATFMT_Column(value, kHomeRuns, &batting, nullptr, &record, nullptr, 0);
        fill_row(slot("HRGRID"), row, teams[row], slots[row], value);
    }
}

void show_grid() {
    const NewsTables* t = NEWS_Tables();
    const bool awards = awards_mode();
    const NewsEntry* entries =
        awards ? t->awards[screen.league][screen.award] : t->votes[screen.league][screen.position];
    for (int32_t row = 0; row < NEWS_CANDIDATES; ++row) {
        // Dashing first gives the row its day 0 content and clears what an earlier selection left
        // there.
        dash_row(slot("VOTINGGRID"), row);
        if (!filled_day()) continue;
        const NewsEntry& e = entries[row];
        char votes[16] = "-";
        // An empty entry holds -1 votes, so the number is printed only for a real candidate and
        // the dash stays otherwise.
        if (e.team >= 0) std::snprintf(votes, sizeof votes, "%d", static_cast<int>(e.votes));
        // Award entries carry invented counts as well, but this column is left blank for them.
        fill_row(slot("VOTINGGRID"), row, e.team, e.slot, awards ? " " : votes);
    }
    FE_Invalidate(slot("VOTINGGRID"));
}

void show_league() {
    FE_SetTextId(slot("LEAGUETXT"), kLeagueTexts[screen.league]);
    FEELEM_SetShapeTag(FE_GetElement(slot("LEAGUELOGO")), kLeagueLogos[screen.league]);
}

// Sets the texts for the first position or award, which is right only while the selection is still
// at 0, as it is in open. Later changes go through step_type.
void show_mode() {
    const bool awards = awards_mode();
    const int32_t modeText = awards ? kAwardsModeText : kVotesModeText;
    FE_SetTextId(slot("ALLSTARMODE"), modeText);
    FE_SetTextId(slot("SHDALLSTARMODE"), modeText);
    FE_SetTextId(slot("POSITIONTXT"), awards ? kAwardTypeTexts[0] : kPositionText);
    FE_SetTextId(slot("VOTINGTITLE"), awards ? kAwardsTitle : kVotesTitle);
    if (awards) {
        FE_Hide(slot("VOTES"));
        FE_Hide(slot("VOTESSHAPE"));
        FE_Show(slot("NOVOTESSHAPE"));
    } else {
        FE_Show(slot("VOTESSHAPE"));
        FE_Hide(slot("NOVOTESSHAPE"));
    }
}

void prepare_grid(const char* name, const int32_t (&widths)[3]) {
    const int32_t s = slot(name);
    FE_Show(s);
    for (int32_t c = 0; c < 3; ++c) FE_SetColumnWidth(s, c, widths[c]);
    FE_ApplyGridStyle(s);
    FE_SetGridTextColour(s, kWhite, kShadow);
}

// The order matters: the binding is filled before SCREEN_Load uses it, the elements are styled and
// filled after the load, and NEWS_Refresh comes before show_grid, which reads its tables.
void open() {
    // The previous screen is remembered here because act goes back to it on leaving.
    screen = NewsScreen{0, 0, 0, SCREEN_GetLastScreen()};
    for (int32_t i = 0; i < kSlots; ++i) binding[i] = {kNames[i], nullptr};
    binding[kSlots] = {nullptr, nullptr};
    SCREEN_Load(binding, "zpblnews.big", "pbltoday.fel");
    SCREEN_Start();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    prepare_grid("HRGRID", kHomeRunWidths);
    prepare_grid("VOTINGGRID", kVotingWidths);
    show_league();
    show_mode();
    fill_home_run_leaders();
    NEWS_Refresh();
    show_grid();
}

void step_type(int32_t direction) {
    SFX_Command(kSoundChange);
    if (awards_mode()) {
        // With two awards either arrow leads to the other one, so the direction does not matter.
        screen.award = 1 - screen.award;
        FE_SetTextId(slot("POSITIONTXT"), kAwardTypeTexts[screen.award]);
    } else {
        // Adding NEWS_POSITIONS keeps the remainder from going negative: from 0 a step of -1 gives
        // 8 % 9 = 8, and from 8 a step of 1 gives 18 % 9 = 0.
        screen.position = (screen.position + direction + NEWS_POSITIONS) % NEWS_POSITIONS;
        FE_SetTextId(slot("POSITIONTXT"), kPositionText + screen.position);
    }
    show_grid();
}

// Returns true only when leaving; the forward and back codes both lead to the previous screen. The
// other presses are handled in place and return false.
bool act(uint32_t code) {
    if (code == kCodeForward || code == kCodeBack) {
        SFX_Command(kSoundChange);
        SCREEN_GoTo(screen.lastScreen);
        return true;
    }
    // This button is not in kNames and has no slot, so it is looked up by name.
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    // Both arrows do the same, as there are just two leagues.
    if (FE_TestPressedFlag(slot("LEAGUELEFT")) || FE_TestPressedFlag(slot("LEAGUERIGHT"))) {
        SFX_Command(kSoundChange);
        screen.league = 1 - screen.league;
        show_league();
        show_grid();
    }
    if (FE_IsPressedNow(slot("TYPELEFT")))
        step_type(-1);
    else if (FE_IsPressedNow(slot("TYPERIGHT")))
        step_type(1);
    return false;
}

}  // namespace

int32_t NEWS_ShownPosition() { return screen.position; }
// Gives the all-star team number, 30 or 31, not the league index.
int32_t NEWS_ShownLeague() { return kAllStarTeams[screen.league]; }
// An index outside the name list gives null.
const char* NEWS_SlotName(int32_t s) { return s >= 0 && s < kSlots ? kNames[s] : nullptr; }

int32_t NEWS_Screen() {
    open();
    SCREENS_RunLoop(act);
    return 0;
}
