/*
 * Works out the clubs' figures once on opening, then ranks and draws one division and its league's
 * wild-card race as the player moves about. All of it shares the static state `st`, whose groups
 * keep the clubs in id order: ranking only writes numbers into the rows, and drawing places a club
 * by its number. A group must therefore be prepared before it is ranked and ranked before it is
 * drawn. act() turns presses into a new league, division or first column and redraws what depends
 * on it.
 */
#include "game/screens/standings.h"

#include <algorithm>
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
#include "game/frontend/fewidget.h"
#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/league/stats.h"
#include "game/screens/screenloop.h"
#include "game/screens/seasonhub.h"
#include "game/screens/statfmt.h"
#include "game/screens/teamselect.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"

namespace {

constexpr int32_t kSoundChange = 1006, kSoundButton = 1007, kSoundWeb = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr int32_t kTeams = 30, kDivisions = 3, kGroupTeams = 6, kWildCards = 4;
constexpr int32_t kPitcherCode = 1, kTotalSplit = 9, kHomeRunCap = 492;
constexpr int32_t kLeagueTexts[2] = {441, 442};
constexpr const char* kLeagueLogos[2] = {"ameL", "natL"};
constexpr int32_t kEmptyRowText = 772;
constexpr uint32_t kWhite = 0xFFFFFF, kYellow = 0xFFFF00, kShadow = 0x080808;
constexpr int32_t kColumnWidth = 51, kWildCardNameWidth = 170, kWildCardBehindWidth = 20;
constexpr int32_t kAlignLeft = 0, kAlignCentre = 1;
// 18 columns less the 5 in view leave 13, the furthest scroll at which kHeaders[firstColumn + 4]
// still lies in the table.
constexpr int32_t kLastFirstColumn = SEASONSCR_STANDINGS_COLUMNS - SEASONSCR_VISIBLE_COLUMNS;

constexpr const char* kHeaders[SEASONSCR_STANDINGS_COLUMNS] = {"W",   "L",   "GB",  "W%",  "R",    "RA",
                                                               "AVG", "HR",  "SB",  "ERA", "HOME", "ROAD",
                                                               "ALW", "ALC", "ALE", "NLW", "NLC",  "NLE"};
// Wins and losses of the season summary: at home, on the road, then against each division.
constexpr int32_t kSummaryPairs[8][2] = {{0, 3}, {1, 2},   {6, 9},   {5, 8},
                                         {4, 7}, {12, 15}, {11, 14}, {10, 13}};
// Pair k fills column 10 + k: k = 2 is column 12, "ALW", and prints summary[6] and summary[9] as
// wins-losses.
constexpr int32_t kFirstSummaryColumn = 10;

constexpr const char* kNames[] = {"HELPTEXT1", "TEAMRIGHT", "TEAMLEFT", "INFORIGHT",
                                  "INFOLEFT",  "WEST",      "CENTRAL",  "EAST"};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }
// The three division names must stay adjacent and in this order, since a division's slot is this
// one plus its number: EAST is 5 + 2 = 7.
constexpr int32_t kFirstDivision = slot("WEST");

// One entry more than the names, for the null pair that ends the list.
FeBinding binding[kSlots + 1];
StandingsState st;
FeOptionGroup divisions;

// League 1, division 2 gives 1 * 3 + 2 = 5, the last group; prepare_group undoes it with / and %.
int32_t group_of(int32_t league, int32_t division) { return league * kDivisions + division; }

// Stops at the first negative team, so a group's filled rows must come first, without gaps. Rows
// go by reference, which lets the ranking functions write into them.
template <typename Fn>
void for_each_row(int32_t group, Fn fn) {
    for (int32_t k = 0; k < kGroupTeams && st.groups[group][k].team >= 0; ++k) fn(st.groups[group][k]);
}

// ---- team figures ---------------------------------------------------------------------------

struct BattingSums {
    // hits leaves the home runs out; average_of adds them.
    int32_t hits, homeRuns, atBats, stolenBases;
};

// Adds up the totals slot by slot. The count is clamped, so a negative one gives zeros and one
// that is too high cannot run past the last roster slot.
BattingSums batting_sums(int32_t team) {
    BattingSums s{};
    const int32_t players = std::clamp<int32_t>(TEAM_GetRosterCount(team), 0, LEAGUE_ROSTER);
    for (int32_t slot = 0; slot < players; ++slot) {
        BattingStats b;
        TEAM_GetBattingTotals(team, slot, &b, 0);
        s.hits += STATS_GetBattingField(&b, 2, kTotalSplit) + STATS_GetBattingField(&b, 3, kTotalSplit) +
                  STATS_GetBattingField(&b, 4, kTotalSplit);
        s.homeRuns += STATS_GetBattingField(&b, 5, kTotalSplit);
        s.atBats += STATS_GetBattingField(&b, 1, kTotalSplit);
        s.stolenBases += STATS_GetBattingField(&b, 12, kTotalSplit);
    }
    return s;
}

// Home runs join the hits only up to a total of 492; from 493 on the other hits stand alone. With
// 1200 other hits, 150 home runs and 5000 at-bats the average is 1350 / 5000, or .270.
int32_t average_of(const BattingSums& s) {
    const int32_t hits = s.hits + (s.homeRuns <= kHomeRunCap ? s.homeRuns : 0);
    return STATS_FormatAverage(hits, s.atBats, nullptr);
}

// Expects row.team to be set and fills in the rest, except gamesBehind, which needs the best club
// of the group and is left to prepare_group.
void prepare_team(StandingsRow& row) {
    const int32_t team = row.team;
    SEASONSCR_TeamStanding(team, &row.standing);
    // One pass over the roster gives all three batting figures.
    const BattingSums sums = batting_sums(team);
    row.average = average_of(sums);
    row.homeRuns = sums.homeRuns;
    row.stolenBases = sums.stolenBases;
    row.era = SEASONSCR_TeamEra(team, &row.earnedRuns, &row.outs);
    const int32_t w = row.standing.wins, l = row.standing.losses;
    // Rounds down: 90 wins and 72 losses give 90000 / 162 = 555. A club without a game gets 0
    // instead of a division by zero.
    row.percentage = w + l > 0 ? w * 1000 / (w + l) : 0;
    row.difference = w - l;
    row.rank = row.wildCardRank = -1;
    row.wildCardBehind = row.candidate = 0;
}

// Collects the clubs in ascending id order, which later settles full ties in the rankings. The
// largest division has 6 clubs, so at least one of the 7 rows is left to end the group.
void prepare_group(int32_t group) {
    const int32_t league = group / kDivisions, division = group % kDivisions;
    int32_t k = 0;
    for (int32_t team = 0; team < kTeams; ++team) {
        if (SEASONSCR_TeamLeague(team) != league || SEASONSCR_TeamDivision(team) != division) continue;
        StandingsRow& row = st.groups[group][k++];
        row = StandingsRow{};
        row.team = team;
        prepare_team(row);
    }
    // The values follow the field order of StandingsRow: the first -1 is team, the other two are
    // rank and wildCardRank. A field inserted in the struct would shift them.
    for (; k < SEASONSCR_GROUP_ROWS; ++k)
        st.groups[group][k] = StandingsRow{-1, {}, 0, 0, 0, -1, 0, -1, 0, 0, 0, 0, 0, 0, 0};
    int32_t best = -100000;
    for_each_row(group, [&](const StandingsRow& r) { best = std::max(best, r.difference); });
    // A game won or lost moves the difference by one, so a gap in it counts half games: a 50-30
    // leader has 20, a 47-32 club 15, and the 5 between them are 2.5 games.
    for_each_row(group, [&](StandingsRow& r) { r.gamesBehind = best - r.difference; });
}

// ---- drawing ------------------------------------------------------------------------------

FeElement* named(const char* stem, int32_t n) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%d", stem, n);
    return FELAYOUT_FindByName(FELAYOUT_Root(), name);
}
FeElement* grid() { return FELAYOUT_FindByName(FELAYOUT_Root(), "DG1"); }
FeElement* wild_card_grid() { return FELAYOUT_FindByName(FELAYOUT_Root(), "WCGRID"); }

void draw_headers() {
    // The grid counts its header columns in firstColumn, while st.firstColumn counts the
    // statistics alone.
    if (FeElement* g = grid(); g != nullptr && g->grid != nullptr)
        g->grid->firstColumn = static_cast<int8_t>(g->grid->headerColumns + st.firstColumn);
    for (int32_t k = 0; k < SEASONSCR_VISIBLE_COLUMNS; ++k)
        FEELEM_SetTextRef(named("STAT", k), kHeaders[st.firstColumn + k]);
    FEELEM_Invalidate(grid());
}

// Fills all 18 columns, also those out of view, so that scrolling only has to move the grid's
// first column.
void row_cells(const StandingsRow& row, char cells[SEASONSCR_STANDINGS_COLUMNS][16]) {
    const TeamStandingEntry& s = row.standing;
    std::snprintf(cells[0], 16, "%d", s.wins);
    std::snprintf(cells[1], 16, "%d", s.losses);
    SEASONSCR_FormatGamesBehind(cells[2], row.gamesBehind);
    FE_FormatThousandths(cells[3], row.percentage);
    std::snprintf(cells[4], 16, "%d", s.runsScored);
    std::snprintf(cells[5], 16, "%d", s.runsAllowed);
    FE_FormatThousandths(cells[6], row.average);
    std::snprintf(cells[7], 16, "%d", row.homeRuns);
    std::snprintf(cells[8], 16, "%d", row.stolenBases);
    SEASONSCR_FormatEra(cells[9], row.earnedRuns, row.outs);
    int32_t summary[17];
    SEASON_GetTeamSummary(row.team, summary);
    for (int32_t k = 0; k < 8; ++k)
        std::snprintf(cells[kFirstSummaryColumn + k], 16, "%d-%d", summary[kSummaryPairs[k][0]],
                      summary[kSummaryPairs[k][1]]);
}

void draw_row_position(int32_t k) {
    FeElement* g = grid();
    const StandingsRow& row = st.groups[group_of(st.league, st.division)][k];
    if (row.team < 0) {
        // Blanks wipe what a larger division may have left on this line.
        FEELEM_SetTextId(named("TEAM", k + 1), kEmptyRowText);
        for (int32_t c = 0; c < SEASONSCR_STANDINGS_COLUMNS; ++c) FEELEM_SetCellText(g, k + 1, c, " ");
        return;
    }
    const int32_t r = row.rank;
    FeElement* name = named("TEAM", r);
    FEELEM_SetTextId(name, LANG_TeamTextId8(row.team));
    const uint32_t colour = SEASON_IsUserTeam(LEAGUE_GetSeasonRecord(), row.team) ? kYellow : kWhite;
    FEELEM_SetRowTextColour(g, r, colour, kShadow);
    FEELEM_SetTextColour(name, colour);
    char cells[SEASONSCR_STANDINGS_COLUMNS][16];
    row_cells(row, cells);
    for (int32_t c = 0; c < SEASONSCR_STANDINGS_COLUMNS; ++c) FEELEM_SetCellText(g, r, c, cells[c]);
}

void draw_division() {
    SEASONSCR_RankDivision(group_of(st.league, st.division));
    divisions.value = st.division;
    FE_RefreshOptionGroups(&divisions);
    FEELEM_SetShapeTag(FELAYOUT_FindByName(FELAYOUT_Root(), "LEAGUELOGO"), kLeagueLogos[st.league]);
    FEELEM_SetTextId(FELAYOUT_FindByName(FELAYOUT_Root(), "LEAGUE"), kLeagueTexts[st.league]);
    FEELEM_SetTextId(FELAYOUT_FindByName(FELAYOUT_Root(), "SHDLEAGUE"), kLeagueTexts[st.league]);
    // Empty rows set no grid colour of their own, so the whole grid goes back to white before the
    // clubs are coloured.
    FEELEM_SetGridTextColour(grid(), kWhite, kShadow);
    draw_headers();
    for (int32_t k = 0; k < kGroupTeams; ++k) draw_row_position(k);
}

void draw_wild_card() {
    FeElement* g = wild_card_grid();
    // Cleared first, because a line that gets no club would keep the other league's text.
    for (int32_t r = 0; r < kWildCards; ++r)
        for (int32_t c = 0; c < 2; ++c) FEELEM_SetCellText(g, r, c, " ");
    SEASONSCR_RankWildCard(st.league);
    for (int32_t d = 0; d < kDivisions; ++d)
        for_each_row(group_of(st.league, d), [&](const StandingsRow& row) {
            if (row.wildCardRank < 1) return;
            char behind[16];
            // A club level with the first wild card shows a dash too, not just the first one.
            if (row.wildCardBehind == 0)
                std::snprintf(behind, sizeof behind, "-");
            else
                SEASONSCR_FormatGamesBehind(behind, row.wildCardBehind);
            FEELEM_SetCellText(g, row.wildCardRank - 1, 0,
                               seasonhub::front_end_text(LANG_TeamTextId8(row.team)));
            FEELEM_SetCellText(g, row.wildCardRank - 1, 1, behind);
        });
}

// ---- opening and each frame ---------------------------------------------------------------

void prepare_grids() {
    FeElement* g = grid();
    for (int32_t c = 0; c < SEASONSCR_STANDINGS_COLUMNS; ++c) FEELEM_SetColumnWidth(g, c, kColumnWidth);
    FEELEM_SetGridAlign(g, kAlignCentre);
    FeElement* wc = wild_card_grid();
    FEELEM_SetColumnWidth(wc, 0, kWildCardNameWidth);
    FEELEM_SetColumnWidth(wc, 1, kWildCardBehindWidth);
    FEELEM_SetGridAlign(wc, kAlignLeft);
    FEELEM_SetGridTextColour(wc, kWhite, kShadow);
    // Runs once per visit; later presses only rank and draw these figures again.
    SEASONSCR_PrepareStandings();
}

void wire_divisions() {
    divisions = FeOptionGroup{};
    divisions.count = kDivisions;
    for (int32_t d = 0; d < kDivisions; ++d) {
        divisions.values[d] = d;
        divisions.slots[d] = static_cast<int16_t>(kFirstDivision + d);
    }
    FE_InitOptionGroups(&divisions);
}

// The division of the user club with the highest id; league 0 West without one.
void first_division() {
    st.league = st.division = 0;
    for (int32_t team = kTeams - 1; team >= 0; --team)
        if (SEASON_IsUserTeam(LEAGUE_GetSeasonRecord(), team)) {
            st.league = SEASONSCR_TeamLeague(team);
            st.division = SEASONSCR_TeamDivision(team);
            return;
        }
}

// The order matters: elements are looked up in the layout that SCREEN_Load brings in, and
// draw_division needs the figures, the option group and the chosen league and division. The column
// is reset because `st` outlives a visit.
void open() {
    for (int32_t i = 0; i < kSlots; ++i) binding[i] = {kNames[i], nullptr};
    binding[kSlots] = {nullptr, nullptr};
    SCREEN_Load(binding, "zseasta.big", "seastand.fel");
    SCREEN_Start();
    FE_ApplyAllGridStyles();
    st.firstColumn = 0;
    prepare_grids();
    wire_divisions();
    FE_SetElementParam(FELAYOUT_Root(), slot("INFOLEFT"), 1);
    FE_SetElementParam(FELAYOUT_Root(), slot("INFORIGHT"), 1);
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    first_division();
    draw_division();
    draw_wild_card();
    FE_SetFocus(0);
}

// direction is -1 or 1. At either end, 0 or 13, the column stays and no sound plays, but the
// headers are still drawn.
void step_column(int32_t direction) {
    const bool moves = direction < 0 ? st.firstColumn > 0 : st.firstColumn < kLastFirstColumn;
    if (moves) {
        SFX_Command(kSoundChange);
        st.firstColumn += direction;
    }
    draw_headers();
}

// Returns true only after sending the game to the season hub. The web button does not return, so
// another press in the same call still counts.
bool act(uint32_t code) {
    if (code == kCodeForward || code == kCodeBack) {
        SFX_Command(kSoundWeb);
        SCREEN_GoTo(SCREEN_SEASONHUB);
        return true;
    }
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    if (FE_IsPressedNow(slot("TEAMLEFT")) || FE_IsPressedNow(slot("TEAMRIGHT"))) {
        SFX_Command(kSoundButton);
        // With two leagues both arrows do the same: 1 - 0 = 1 and 1 - 1 = 0. The division number
        // is kept. The wild-card race is redrawn here but not after a change of division, because
        // it covers the whole league.
        st.league = 1 - st.league;
        draw_division();
        draw_wild_card();
        return false;
    }
    if (FE_IsPressedNow(slot("INFOLEFT")))
        step_column(-1);
    else if (FE_IsPressedNow(slot("INFORIGHT")))
        step_column(1);
    else
        for (int32_t d = 0; d < kDivisions; ++d)
            if (FE_IsPressedNow(kFirstDivision + d) && d != st.division) {
                SFX_Command(kSoundButton);
                st.division = d;
                draw_division();
                break;
            }
    return false;
}

}  // namespace

// Unpacks two words: wins in bits 0-7 of the first, losses in 8-15, runs scored in 16-31, and runs
// allowed in the low half of the second. 0x02BC3C5A reads as 90 wins, 60 losses and 700 runs.
void SEASONSCR_TeamStanding(int32_t team, TeamStandingEntry* out) {
    uint32_t words[2];
    SEASON_GetTeamStanding(team, words);
    out->wins = static_cast<int32_t>(words[0] & 0xFF);
    out->losses = static_cast<int32_t>((words[0] >> 8) & 0xFF);
    out->runsScored = static_cast<int32_t>(words[0] >> 16);
    out->runsAllowed = static_cast<int32_t>(words[1] & 0xFFFF);
}

// Hands out the live state, not a copy.
StandingsState* SEASONSCR_Standings() { return &st; }

int32_t SEASONSCR_TeamBattingAverage(int32_t team) { return average_of(batting_sums(team)); }

int32_t SEASONSCR_TeamHomeRuns(int32_t team) { return batting_sums(team).homeRuns; }
int32_t SEASONSCR_TeamStolenBases(int32_t team) { return batting_sums(team).stolenBases; }

// Sums only players whose field 10 says pitcher. Nine innings are 27 outs, so 60 earned runs in
// 540 outs give 1620 / 540 = 3.00. No outs also return 0; the outs tell that from a true 0.00.
int32_t SEASONSCR_TeamEra(int32_t team, int32_t* earnedRuns, int32_t* outs) {
    int32_t runs = 0, made = 0;
    const int32_t players = std::clamp<int32_t>(TEAM_GetRosterCount(team), 0, LEAGUE_ROSTER);
    for (int32_t slot = 0; slot < players; ++slot) {
        PlayerRecord record;
        TEAM_GetPlayerRecord(team, slot, &record);
        if (PLAYER_GetRecordField(&record, 10) != kPitcherCode) continue;
        PitchingStats p;
        TEAM_GetPitchingStats(team, slot, &p, 0);
        runs += STATS_GetPitchingField(&p, 49, kTotalSplit);
        made += STATS_GetPitchingField(&p, 48, kTotalSplit);
    }
    if (earnedRuns != nullptr) *earnedRuns = runs;
    if (outs != nullptr) *outs = made;
    return made > 0 ? STATS_FormatRatio(runs * 27, made, nullptr) : 0;
}

// out must hold 16 characters. 5 half games print "2.5", 4 print "2".
void SEASONSCR_FormatGamesBehind(char* out, int32_t halfGames) {
    if (halfGames % 2 != 0)
        std::snprintf(out, 16, "%d.%d", halfGames / 2, 5);
    else
        std::snprintf(out, 16, "%d", halfGames / 2);
}

void SEASONSCR_FormatEra(char* out, int32_t earnedRuns, int32_t outs) {
    if (outs > 0)
        STATS_FormatRatio(earnedRuns * 27, outs, out);
    else
        std::snprintf(out, 16, "%d.%02d", 0, 0);
}

void SEASONSCR_PrepareStandings() {
    for (int32_t group = 0; group < SEASONSCR_STANDINGS_GROUPS; ++group) prepare_group(group);
}

// Each round numbers the best club still at -1. Fewer half games behind win, then the higher
// percentage: 10-8 and 12-10 both have a difference of 2, but 555 beats 545. Both comparisons are
// strict, so a full tie goes to the lower club id.
void SEASONSCR_RankDivision(int32_t group) {
    if (group < 0 || group >= SEASONSCR_STANDINGS_GROUPS) return;
    // A rank left from an earlier call would make the selection pass the club over.
    for_each_row(group, [](StandingsRow& r) { r.rank = -1; });
    int32_t count = 0;
    for_each_row(group, [&](const StandingsRow&) { ++count; });
    for (int32_t rank = 1; rank <= count; ++rank) {
        StandingsRow* next = nullptr;
        for_each_row(group, [&](StandingsRow& r) {
            if (r.rank >= 0) return;
            if (next == nullptr || r.gamesBehind < next->gamesBehind ||
                (r.gamesBehind == next->gamesBehind && r.percentage > next->percentage))
                next = &r;
        });
        // Not null: there are as many rounds as clubs and each ranks one, so one is left to pick.
        next->rank = rank;
    }
}

// With the league's best difference at 20 and candidates at 14, 13, 13 and 8, the gaps are 6, 7, 7
// and 12 and the ranks 1 to 4; after the last step the gaps read 0, 1, 1 and 6 half games.
void SEASONSCR_RankWildCard(int32_t league) {
    if (league < 0 || league > 1) return;
    int32_t best = 0, leaders[kDivisions] = {}, widest = 0;
    for (int32_t d = 0; d < kDivisions; ++d)
        for_each_row(group_of(league, d), [&](StandingsRow& r) {
            r.wildCardRank = -1;
            best = std::max(best, r.difference);
            if (r.gamesBehind == 0) ++leaders[d];
        });
    for (int32_t d = 0; d < kDivisions; ++d)
        for_each_row(group_of(league, d), [&](StandingsRow& r) {
            r.wildCardBehind = best - r.difference;
            // A club alone at the top of its division is out of the race; clubs sharing the top
            // all stay in it.
            r.candidate = !(r.gamesBehind == 0 && leaders[d] == 1);
            if (r.candidate) widest = std::max(widest, r.wildCardBehind);
        });
    int32_t given = 0;
    StandingsRow* first = nullptr;
    // Tries the gaps upwards from 0, so closer clubs are served first; equal gaps go by division,
    // then by club id. widest ends the search when fewer than four clubs qualify.
    for (int32_t v = 0; v <= widest && given < kWildCards; ++v)
        for (int32_t d = 0; d < kDivisions && given < kWildCards; ++d)
            for_each_row(group_of(league, d), [&](StandingsRow& r) {
                // for_each_row cannot be left early, so the limit is tested for each club;
                // otherwise a tie for the last place would hand out a fifth.
                if (given >= kWildCards || !r.candidate || r.wildCardBehind != v) return;
                r.wildCardRank = ++given;
                if (given == 1) first = &r;
            });
    if (first == nullptr) return;
    // Copied before the loop, which sets the first club's own gap to 0. Clubs ahead of the first
    // wild card end up negative, but they have no rank and are not drawn.
    const int32_t lead = first->wildCardBehind;
    for (int32_t d = 0; d < kDivisions; ++d)
        for_each_row(group_of(league, d), [&](StandingsRow& r) { r.wildCardBehind -= lead; });
}

const char* SEASONSCR_StandingsSlotName(int32_t s) { return s >= 0 && s < kSlots ? kNames[s] : nullptr; }

int32_t SEASONSCR_StandingsScreen() {
    open();
    SCREENS_RunLoop(act);
    return 0;
}
