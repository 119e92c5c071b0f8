/*
 * Shows and drives two player-card panels beside a player list, one for each side. The element
 * pointers bound from the current layout, the player on show, the page and the situation are kept
 * per side in one shared array, so binding has to come before opening. Opening a card or pressing
 * one of its buttons changes that state first and then refills the header, the grid and the hit
 * chart from it. Figures are read afresh from the league data at every fill, while photos stay
 * cached by side and roster slot until they are freed.
 */
#include "game/screens/pcard.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/fegrid.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/feutil.h"
#include "game/frontend/fewidget.h"
#include "game/frontend/photo.h"
#include "game/league/league.h"
#include "game/screens/statfmt.h"
#include "game/shell/lang.h"
#include "tolm/cmn/mem.h"

// A key's position here is the legend index, which also picks the row of PCARD_LegendCareer, so
// the two tables must keep the same order. Key 98 is index 0 and takes the first career row.
// kWeightLegend and kNoNumberLegends hold such indices too and would have to move with any
// inserted key.
const int32_t PCARD_LegendKeys[PCARD_LEGENDS] = {98,  59,  697, 671, 297, 225, 377, 623, 160,
                                                 478, 154, 404, 383, 400, 391, 621, 231, 178,
                                                 665, 419, 573, 787, 790, 282, 547};

// Teams, seasons, then the batter's G, BA, H, HR, RBI, R, SB, OBP, SLG and a blank, or the
// pitcher's G, GS, CG, W, L, SV, SO, ERA, K, BB; last the titles.
const char* const PCARD_LegendCareer[PCARD_LEGENDS][PCARD_LEGENDTEXTS] = {
    {"Cresthaven   ", "18   ", "1,853   ", ".304   ", "2,751   ", "352   ", "1,846   ", "1,676   ", "25   ",
     ".422   ", ".634   ", "   ", "2   "},
    {"Millbrook, Dunmore, Ridgeport   ", "16   ", "3,181   ", ".289   ", "3,050   ", "154   ", "1,210   ",
     "1,534   ", "376   ", ".394   ", ".632   ", "   ", "0   "},
    {"Glenhollow, Sandreach   ", "16   ", "586   ", "334   ", "157   ", "290   ", "185   ", "36   ",
     "3,313   ", "2.92   ", "5.3   ", "1,334   ", "4   "},
    {"Sandreach, Brackwater   ", "18   ", "2,441   ", ".316   ", "3,093   ", "484   ", "1,459   ", "1,590   ",
     "159   ", ".407   ", ".540   ", "   ", "0   "},
    {"Cresthaven   ", "22   ", "2,390   ", ".310   ", "2,503   ", "353   ", "1,928   ", "2,066   ", "503   ",
     ".405   ", ".452   ", "   ", "3   "},
    {"Ridgeport   ", "23   ", "3,163   ", ".333   ", "2,308   ", "604   ", "1,720   ", "1,690   ", "407   ",
     ".429   ", ".462   ", "   ", "5   "},
    {"Sandreach, Harlow Bay, Valecrest   ", "20   ", "675   ", "630   ", "91   ", "312   ", "178   ", "15   ",
     "2,536   ", "2.78   ", "8.5   ", "1,221   ", "2   "},
    {"Harlow Bay, Glenhollow, Fernholt   ", "21   ", "2,091   ", ".302   ", "2,651   ", "335   ", "1,429   ",
     "1,392   ", "203   ", ".345   ", ".461   ", "   ", "1   "},
    {"Valecrest, Harlow Bay, Ridgeport   ", "13   ", "3,142   ", ".294   ", "2,518   ", "557   ", "1,570   ",
     "1,997   ", "588   ", ".398   ", ".521   ", "   ", "2   "},
    {"Harlow Bay, Dunmore, Millbrook   ", "14   ", "601   ", "572   ", "57   ", "202   ", "179   ", "4   ",
     "3,184   ", "2.68   ", "5.2   ", "912   ", "3   "},
    {"Brackwater   ", "19   ", "2,056   ", ".323   ", "2,598   ", "475   ", "1,317   ", "1,554   ", "226   ",
     ".382   ", ".516   ", "   ", "4   "},
    {"Millbrook, Ridgeport   ", "19   ", "2,284   ", ".339   ", "2,996   ", "159   ", "1,716   ", "1,496   ",
     "557   ", ".413   ", ".449   ", "   ", "2   "},
    {"Ridgeport   ", "20   ", "3,192   ", ".344   ", "3,025   ", "579   ", "1,129   ", "1,476   ", "442   ",
     ".369   ", ".620   ", "   ", "0   "},
    {"Eastmere, Sandreach, Ridgeport   ", "14   ", "715   ", "664   ", "50   ", "249   ", "191   ", "36   ",
     "2,351   ", "3.98   ", "9.0   ", "1,372   ", "0   "},
    {"Brackwater   ", "17   ", "2,305   ", ".319   ", "2,963   ", "204   ", "1,935   ", "1,407   ", "308   ",
     ".405   ", ".553   ", "   ", "0   "},
    {"Ridgeport   ", "13   ", "2,505   ", ".305   ", "3,582   ", "422   ", "1,736   ", "1,335   ", "193   ",
     ".374   ", ".526   ", "   ", "0   "},
    {"Ridgeport, Fernholt, Sandreach   ", "16   ", "3,136   ", ".341   ", "2,723   ", "340   ", "1,910   ",
     "1,264   ", "488   ", ".418   ", ".617   ", "   ", "1   "},
    {"Millbrook, Harlow Bay   ", "19   ", "2,567   ", ".324   ", "2,455   ", "532   ", "1,605   ", "1,683   ",
     "289   ", ".342   ", ".432   ", "   ", "5   "},
    {"Eastmere, Millbrook   ", "18   ", "464   ", "423   ", "156   ", "233   ", "182   ", "37   ", "3,734   ",
     "2.18   ", "9.8   ", "1,059   ", "4   "},
    {"Valecrest, Sandreach, Millbrook   ", "16   ", "2,955   ", ".304   ", "3,250   ", "440   ", "1,462   ",
     "1,371   ", "575   ", ".355   ", ".453   ", "   ", "5   "},
    {"Glenhollow   ", "16   ", "2,200   ", ".340   ", "2,786   ", "389   ", "1,568   ", "2,079   ", "114   ",
     ".358   ", ".589   ", "   ", "4   "},
    {"Valecrest, Ridgeport   ", "13   ", "2,810   ", ".304   ", "3,037   ", "479   ", "1,832   ", "1,447   ",
     "506   ", ".401   ", ".558   ", "   ", "5   "},
    {"Tarrow   ", "23   ", "2,683   ", ".292   ", "3,385   ", "564   ", "1,829   ", "1,340   ", "432   ",
     ".377   ", ".636   ", "   ", "5   "},
    {"Brackwater, Millbrook, Sandreach   ", "17   ", "702   ", "333   ", "94   ", "256   ", "138   ", "11   ",
     "2,387   ", "2.68   ", "6.0   ", "1,389   ", "5   "},
    {"Sandreach, Cresthaven   ", "20   ", "2,413   ", ".287   ", "2,569   ", "207   ", "1,375   ", "1,336   ",
     "524   ", ".432   ", ".489   ", "   ", "1   "},
};

namespace {

constexpr int32_t kSoundChange = 1006, kSoundClose = 1007, kSoundOpen = 1014;
// Lies outside the legend indices 0..24, so it can stand for an ordinary player in an unsigned
// byte that has no room for -1.
constexpr uint8_t kNoLegend = 255;
constexpr int32_t kNameWidth = 140;
// The statistics page fills rows 0..7, the batter's ratings reach row 9 and the legend page ends
// at row 8; the fills blank what they leave unused of the 12 rows.
constexpr int32_t kGridRows = 12, kGridCells = 4, kClearedRows = 9;
constexpr uint32_t kWhite = 0xFFFFFFFF, kYellow = 0xFFFFFF00, kShadow = 0x080808;
constexpr int32_t kAlignLeft = 0, kAlignRight = 2;
constexpr int32_t kFaceNormal = 0, kFaceDisabled = 3;
constexpr int32_t kSituationAll = 320;
// A legend index, not a player key: index 12 is the player with key 383. The same holds for the
// two indices in kNoNumberLegends.
constexpr int32_t kWeightLegend = 12;
constexpr int32_t kNoNumberLegends[] = {17, 20};
constexpr int32_t kAllStarFirst = 30, kAllStarLast = 31;
constexpr uint32_t kExcept = STATS_SPLIT_EXCEPT;

// What one situation means for each kind of player: the split handed to STATFMT_Column and the
// text id of the title above the figures. Batters and pitchers need their own pair because they
// use different split numbers for the same step.
struct Situation {
    uint32_t batterSplit;
    int32_t batterTitle;
    uint32_t pitcherSplit;
    int32_t pitcherTitle;
};
// Indexed by card.situation, 0..3. Row 2 is the split of row 1 with the STATS_SPLIT_EXCEPT flag
// added, 1 for batters and 16 for pitchers, so a change to one of these rows belongs in the other
// as well.
constexpr Situation kSituations[4] = {
    {0, 320, 9, 320}, {1, 399, 16, 1036}, {1 | kExcept, 400, 16 | kExcept, 1037}, {2, 361, 17, 361}};
// Indexed by situation like kSituations, but here the index is the kind of batted ball that
// PCARD_HitZoneCounts takes. Entry 0 is null because set_hit_chart_title uses a text id for it.
constexpr const char* kHitChartTitles[4] = {nullptr, "Fly Balls", "Grounders", "Home Runs"};

// A figure on the card: column is the number STATFMT formats it by, and label indexes
// LANG_FrontEndTexts.
struct Entry {
    int32_t column, label;
};
// The order is the reading order on the grid, four entries to a line. The first four also head the
// ratings page, so moving one of them changes both pages.
constexpr Entry kBatterPage[16] = {{2, 45},  {0, 192}, {3, 46},  {4, 47},  {8, 51},  {9, 52},
                                   {6, 49},  {7, 50},  {18, 77}, {16, 59}, {13, 56}, {14, 57},
                                   {10, 53}, {12, 55}, {57, 90}, {59, 947}};
constexpr Entry kPitcherPage[16] = {{30, 69},   {31, 70}, {36, 75}, {33, 72}, {35, 74}, {43, 81},
                                    {73, 77},   {40, 66}, {54, 79}, {53, 89}, {56, 52}, {52, 88},
                                    {22, 1136}, {50, 87}, {48, 85}, {49, 86}};
constexpr Entry kBatterRatings[8] = {{5, 1123},  {7, 1125},  {9, 1127},  {10, 1128},
                                     {11, 1129}, {15, 1133}, {14, 1132}, {13, 1131}};
// Three entries fill rows 2..4 of the ratings page and the pitches follow from row 5, so a fourth
// entry here would also need fill_ratings to move the pitches down.
constexpr Entry kPitcherRatings[3] = {{23, 1133}, {24, 1137}, {21, 1135}};

// The legend page: (row, cell, label, career text) with text -1 for a label alone.
struct LegendCell {
    // With a label, the career text goes into the cell to its right, so a labelled text must not
    // stand in the last cell, 3. With a null label the text takes the cell itself.
    int8_t row, cell;
    const char* label;
    int8_t text;
};
// Career text 11 is left out, because a batter's row holds only a blank there; the pitcher's table
// uses that place for BB. Which table applies depends on the player's recorded position, so the
// career row must be written in the matching form.
constexpr LegendCell kBatterLegend[] = {{0, 0, "Teams", -1},
                                        {1, 0, nullptr, 0},
                                        {2, 0, "Seasons", 1},
                                        {2, 2, "   G", 2},
                                        {3, 0, "BA", 3},
                                        {3, 2, "   H", 4},
                                        {4, 0, "HR", 5},
                                        {4, 2, "   RBI", 6},
                                        {5, 0, "R", 7},
                                        {5, 2, "   SB", 8},
                                        {6, 0, "OBP", 9},
                                        {6, 2, "   SLG", 10},
                                        {8, 0, "Stellmark Titles", -1},
                                        {8, 3, nullptr, 12}};
constexpr LegendCell kPitcherLegend[] = {{0, 0, "Teams", -1},  {1, 0, nullptr, 0},
                                         {2, 0, "Seasons", 1}, {2, 2, "     G", 2},
                                         {3, 0, "GS", 3},      {3, 2, "     CG", 4},
                                         {4, 0, "W", 5},       {4, 2, "     L", 6},
                                         {5, 0, "SV", 7},      {5, 2, "     SO", 8},
                                         {6, 0, "ERA", 9},     {6, 2, "     K", 10},
                                         {7, 0, "BB", 11},     {8, 0, "Stellmark Titles", -1},
                                         {8, 3, nullptr, 12}};

// One cached photo. The block is the memory to free; the shape came with it from the loader and
// must not be used once the block is gone. An entry counts as filled when block is not null.
struct Photo {
    void* block;
    SHAPE* shape;
    int32_t team;
};

// The state of one side. team and slot are kept as the caller gave them, also for an all-star
// team; read_player looks up the player's own team each time on copies.
struct Card {
    FeElement* panel;
    FeElement* photo;
    int32_t team, slot;
    uint8_t legend;
    int32_t situation;
    int32_t page;  // the title text of the page shown
    Photo photos[PCARD_PHOTOS];
};

// Static storage starts zeroed, so each photo entry begins with team 0 rather than -1. That does
// no harm, as team is compared only when block is not null.
Card cards[2];
FeElement* teamLogos[4];
FeElement* names[2];

constexpr const char* kPanels[2] = {"PLAYERINFOLEFT", "PLAYERINFORIGHT"};
constexpr const char* kLogos[4] = {"LTEAMLEFT", "LTEAMRIGHT", "RTEAMLEFT", "RTEAMRIGHT"};
constexpr const char* kNames[2] = {"NAMELEFT", "NAMERIGHT"};

bool valid_side(int32_t side) { return side == PCARD_LEFT || side == PCARD_RIGHT; }

// The search starts at the panel's child and not at the layout root, because both panels hold
// elements of the same names. A panel that was not found gives null.
FeElement* below(const FeElement* panel, const char* name) {
    return panel != nullptr ? FELAYOUT_FindByName(panel->child, name) : nullptr;
}
FeElement* part(const Card& card, const char* name) { return below(card.panel, name); }
FeElement* grid(const Card& card) { return part(card, "PLAYERINFOGRID"); }

// An id outside the bank gives an empty text instead of a read past the table.
const char* bank(int32_t id) { return id >= 0 && id < LANG_FRONTEND_TEXTS ? LANG_FrontEndTexts[id] : ""; }

void set_text(const Card& card, const char* name, const char* text) {
    FEELEM_SetText(part(card, name), text);
}
void set_text_id(const Card& card, const char* name, int32_t id) { FEELEM_SetTextId(part(card, name), id); }

void show(FeElement* e, bool shown) { shown ? FEELEM_Show(e) : FEELEM_Hide(e); }

// Where a card of (team, slot) reads its player: the all-star teams hold players of others.
void home_of(int32_t* team, int32_t* slot) {
    // Both ends belong to the range, so teams 30 and 31 are looked up and any other pair is left
    // as it is.
    if (*team < kAllStarFirst || *team > kAllStarLast) return;
    const int32_t id = PLAYER_GetIdAt(*team, *slot);
    if (id < 0) return;
    int32_t t = -1, s = -1;
    LEAGUE_FindPlayer(id, &t, &s);
    // Only a complete find replaces the pair. Otherwise the card goes on reading the all-star slot
    // itself.
    if (t >= 0 && s >= 0) {
        *team = t;
        *slot = s;
    }
}

// A snapshot that lives for one fill. pitching and pitcher hold figures only when pitches is true,
// and a negative id marks an empty slot with all records zero.
struct Player {
    int32_t id;
    PlayerRecord record;
    BattingStats batting;
    PitchingStats pitching;
    PitcherRecord pitcher;
    bool pitches;
    int32_t legend;
};

// team and slot are by-value copies, so home_of can redirect them without touching the caller's.
// The legend index is set before the early return: the zero left by memset would otherwise make an
// empty slot look like legend 0.
void read_player(Player* p, int32_t team, int32_t slot) {
    std::memset(p, 0, sizeof *p);
    home_of(&team, &slot);
    p->id = PLAYER_GetIdAt(team, slot);
    p->legend = PCARD_LegendIndex(team, slot);
    if (p->id < 0) return;
    PLAYER_GetBaseRecord(p->id, &p->record);
    PLAYER_GetBaseBattingStats(p->id, &p->batting, 1);
    // The recorded position alone decides between the batter's and the pitcher's tables, splits
    // and titles on the whole card.
    p->pitches = PLAYER_GetRecordField(&p->record, 10) == POS_P;
    if (p->pitches) {
        PLAYER_GetBasePitchingStats(p->id, &p->pitching, 1);
        PLAYER_GetBasePitcherRecord(p->id, &p->pitcher);
    }
}

void clear_grid(FeElement* g, int32_t rows, const char* blank) {
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < kGridCells; ++c) FEELEM_SetCellText(g, r, c, blank);
}

// Gives a null pitching record for a player who is not a pitcher, whose pitching fields were never
// read. The callers reuse one buffer, so the returned text should be taken as lasting only until
// the next call with the same buffer.
const char* column_text(char* out, int32_t column, const Player& p, uint32_t split) {
    int32_t raw = 0;
    return STATFMT_Column(out, column, &p.batting, p.pitches ? &p.pitching : nullptr, &p.record, &raw, split);
}

// The header figures use split 0 on every page, so stepping through the situations does not change
// them. An empty slot leaves the name blank.
void fill_header(const Card& card, const Player& p) {
    char name[32] = "";
    char fitted[32] = "";
    if (p.id >= 0) PLAYER_GetName(p.id, name);
    FE_FitPlayerName(fitted, name, kNameWidth);
    char text[STATFMT_TEXTSIZE];
    set_text(card, "PINFOPLAYERNAME", fitted);
    set_text(card, "HEIGHTTEXT", column_text(text, STATFMT_HEIGHT, p, 0));
    set_text(card, "WEIGHTTEXT", p.legend == kWeightLegend ? "215" : column_text(text, STATFMT_WEIGHT, p, 0));
    // Any legend index, 0 included, hides the age; only -1, an ordinary player, shows it.
    set_text(card, "AGETEXT", p.legend >= 0 ? "--" : column_text(text, STATFMT_AGE, p, 0));
    set_text(card, "BATSTEXT", column_text(text, STATFMT_BATS, p, 0));
    // This element gets the throwing hand in spite of its name; no fielding position is written to
    // the header.
    set_text(card, "POSITIONTEXT", column_text(text, STATFMT_THROWS, p, 0));
    bool numberHidden = false;
    // An ordinary player's -1 matches neither entry, so only the two listed legends lose their
    // number.
    for (int32_t n : kNoNumberLegends) numberHidden |= p.legend == n;
    set_text(card, "NUMBERTEXT", numberHidden ? "--" : column_text(text, STATFMT_JERSEY, p, 0));
}

// situation indexes the table unchecked and must be 0..3. The callers pass either 0 or
// card.situation, which step_situation keeps in that range.
uint32_t situation_split(const Player& p, int32_t situation) {
    const Situation& s = kSituations[situation];
    return p.pitches ? s.pitcherSplit : s.batterSplit;
}

void fill_statistics(FeElement* g, const Player& p, int32_t situation) {
    const Entry* page = p.pitches ? kPitcherPage : kBatterPage;
    const uint32_t split = situation_split(p, situation);
    char text[STATFMT_TEXTSIZE];
    for (int32_t i = 0; i < 16; ++i) {
        // Each line of four entries takes two grid rows, labels above values. Entry 6 gives 6 / 4
        // * 2 = 2 and 6 % 4 = 2, so its label is at row 2, cell 2 and its value at row 3, cell 2.
        // Entry 15 ends the page at row 7.
        const int32_t row = i / kGridCells * 2, cell = i % kGridCells;
        FEELEM_SetCellText(g, row, cell, bank(page[i].label));
        FEELEM_SetCellText(g, row + 1, cell, column_text(text, page[i].column, p, split));
    }
    // The ratings page writes below row 7 in the same grid, and its last lines would stay on show
    // without this.
    for (int32_t r = 8; r < kGridRows; ++r)
        for (int32_t c = 0; c < kGridCells; ++c) FEELEM_SetCellText(g, r, c, " ");
}

// Needs a legend index of 0..24, as it picks the career row without a check; PCARD_FillBody calls
// it only when the index is not negative.
void fill_legend(FeElement* g, const Player& p) {
    const LegendCell* cells = p.pitches ? kPitcherLegend : kBatterLegend;
    const size_t count = p.pitches ? std::size(kPitcherLegend) : std::size(kBatterLegend);
    clear_grid(g, kGridRows, " ");
    for (size_t i = 0; i < count; ++i) {
        const LegendCell& c = cells[i];
        if (c.label != nullptr) {
            FEELEM_SetCellText(g, c.row, c.cell, c.label);
            FEELEM_SetCellTextColour(g, c.row, c.cell, kYellow, kShadow);
            FEELEM_SetCellAlign(g, c.row, c.cell, kAlignRight);
        }
        if (c.text < 0) continue;
        // For the entry {2, 2, "   G", 2} the label stands in cell 2 and career text 2 in cell 3;
        // for {1, 0, nullptr, 0} the team list goes straight into cell 0.
        const int32_t cell = c.label != nullptr ? c.cell + 1 : c.cell;
        FEELEM_SetCellText(g, c.row, cell, PCARD_LegendCareer[p.legend][c.text]);
        FEELEM_SetCellTextColour(g, c.row, cell, kWhite, kShadow);
        // Text 0, the list of teams, reads from the left edge; the figures line up on the right.
        FEELEM_SetCellAlign(g, c.row, cell, c.text == 0 ? kAlignLeft : kAlignRight);
    }
}

// Formats into its own buffer because value usually points into the caller's. The extra 8 bytes
// make room for the four leading spaces in front of a full-length value.
void rating_row(FeElement* g, int32_t row, int32_t label, const char* value) {
    char text[STATFMT_TEXTSIZE + 8];
    std::snprintf(text, sizeof text, "    %s", value);
    FEELEM_SetCellText(g, row, 0, bank(label));
    FEELEM_SetCellText(g, row, 1, text);
}

// Rows 0 and 1 repeat the first four statistics for situation 0, whatever the card shows
// elsewhere. The ratings start at row 2: eight for a batter, or three and then four pitches for a
// pitcher. team and slot are the card's own, not the pair home_of finds.
void fill_ratings(FeElement* g, const Player& p, int32_t team, int32_t slot) {
    clear_grid(g, kGridRows, " ");
    const Entry* page = p.pitches ? kPitcherPage : kBatterPage;
    char text[STATFMT_TEXTSIZE];
    for (int32_t i = 0; i < 4; ++i) {
        FEELEM_SetCellText(g, 0, i, bank(page[i].label));
        FEELEM_SetCellText(g, 1, i, column_text(text, page[i].column, p, situation_split(p, 0)));
    }
    const PitchingStats* pitching = p.pitches ? &p.pitching : nullptr;
    const PitcherRecord* pitcher = p.pitches ? &p.pitcher : nullptr;
    int32_t raw = 0;
    // Every call writes into the same text buffer, so a rating must be put on the grid before the
    // next one is asked for. rating_row does that at once.
    auto rating = [&](int32_t column) {
        return STATFMT_RatingColumn(text, column, &p.batting, pitching, &p.record, pitcher, &raw, team, slot);
    };
    if (!p.pitches) {
        for (int32_t i = 0; i < 8; ++i)
            rating_row(g, 2 + i, kBatterRatings[i].label, rating(kBatterRatings[i].column));
        return;
    }
    for (int32_t i = 0; i < 3; ++i)
        rating_row(g, 2 + i, kPitcherRatings[i].label, rating(kPitcherRatings[i].column));
    for (int32_t n = 0; n < 4; ++n) {
        // Pitches are counted from 1, so n = 0 asks for the first and fills row 5, and n = 3 fills
        // row 8. The call leaves the row's label in text and returns the strength, where 0 is
        // shown as a dash.
        const int32_t strength = STATFMT_NthPitch(text, pitcher, n + 1, 1);
        FEELEM_SetCellText(g, 5 + n, 0, text);
        char value[16];
        if (strength != 0)
            std::snprintf(value, sizeof value, "    %d", strength);
        else
            std::snprintf(value, sizeof value, "    -");
        FEELEM_SetCellText(g, 5 + n, 1, value);
    }
}

// Runs on every fill, also while the chart is hidden. The situation number serves here as the kind
// of batted ball, with the split fixed at 0.
void fill_hit_chart(const Card& card, const Player& p, int32_t situation) {
    int32_t counts[3] = {0, 0, 0};
    const int32_t kind = situation > 3 ? 0 : situation;
    PCARD_HitZoneCounts(&p.batting, 0, kind, &counts[0], &counts[1], &counts[2], nullptr, 1);
    int32_t shares[3];
    PCARD_HitShares(counts, shares);
    constexpr const char* kFields[3] = {"LEFTFIELDTEXT", "CENTERFIELDTEXT", "RIGHTFIELDTEXT"};
    FeElement* chart = part(card, "HITCHARTGROUP");
    for (int32_t i = 0; i < 3; ++i) {
        char text[16];
        // The percent sign is passed as an argument, so it is not read as the start of a
        // conversion: a share of 34 prints as "34%".
        std::snprintf(text, sizeof text, "%i%s", shares[i], "%");
        FEELEM_SetText(below(chart, kFields[i]), text);
    }
}

void set_situation_title(const Card& card, const Player& p) {
    const Situation& s = kSituations[card.situation];
    set_text_id(card, "SITUATIONTEXT", p.pitches ? s.pitcherTitle : s.batterTitle);
}

void set_hit_chart_title(const Card& card) {
    // Situation 0 has no string in kHitChartTitles and must take this branch. The other titles are
    // literals, so a reference to them stays valid.
    if (card.situation == 0)
        set_text_id(card, "SITUATIONTEXT", kSituationAll);
    else
        FEELEM_SetTextRef(part(card, "SITUATIONTEXT"), kHitChartTitles[card.situation]);
}

// Changing the page always goes back to situation 0, and this must be stored before
// PCARD_FillBody, which reads it from the card. The page is known here by its title text id, which
// is turned into the 0, 1 or 2 that PCARD_FillBody expects.
void show_page(Card& card, int32_t side, int32_t page) {
    card.page = page;
    card.situation = 0;
    set_text_id(card, "INFOTEXT", page);
    const bool chart = page == PCARD_PAGE_HITCHART;
    // The ratings do not depend on the situation, so its arrows are shown disabled on that page.
    const int32_t arrows = page == PCARD_PAGE_RATINGS ? kFaceDisabled : kFaceNormal;
    PCARD_FillBody(card.panel, card.team, card.slot, chart ? 1 : page == PCARD_PAGE_RATINGS ? 2 : 0, side);
    show(grid(card), !chart);
    show(part(card, "HITCHARTGROUP"), chart);
    FEELEM_ShowButtonFace(part(card, "SITLEFT"), arrows);
    FEELEM_ShowButtonFace(part(card, "SITRIGHT"), arrows);
    Player p;
    read_player(&p, card.team, card.slot);
    if (chart)
        set_hit_chart_title(card);
    else
        set_situation_title(card, p);
}

// Does not wrap: a step below 0 or above 3 leaves the card unchanged. The title has to follow the
// page, since the same number means a split on one and a kind of batted ball on the other.
void step_situation(Card& card, int32_t side, int32_t delta) {
    const int32_t next = card.situation + delta;
    if (next < 0 || next > 3) return;
    card.situation = next;
    Player p;
    read_player(&p, card.team, card.slot);
    if (card.page == PCARD_PAGE_STATS) {
        set_situation_title(card, p);
    } else {
        set_hit_chart_title(card);
    }
    // Page 0 is right for the hit chart too. The grid it fills is hidden then, and the chart is
    // refilled on every call from the situation just stored.
    PCARD_FillBody(card.panel, card.team, card.slot, 0, side);
}

bool pressed(const Card& card, const char* name) { return FEELEM_IsPressedNow(part(card, name)) != 0; }

// Leaves the entry empty, so calling it twice does not free twice. The element that shows the
// shape is the caller's business.
void free_photo(Photo& photo) {
    if (photo.block != nullptr) MEM_free(photo.block);
    photo = Photo{nullptr, nullptr, -1};
}

}  // namespace

// The pointers belong to the loaded layout, so this has to run again after each load. The panel
// comes before its photo, which is searched for below it. The cached photos are not touched.
void PCARD_BindElements() {
    FeElement* root = FELAYOUT_Root();
    for (int32_t side = 0; side < 2; ++side) {
        Card& card = cards[side];
        card.panel = FELAYOUT_FindByName(root, kPanels[side]);
        card.photo = below(card.panel, "PINFOPHOTO");
        names[side] = FELAYOUT_FindByName(root, kNames[side]);
    }
    for (int32_t n = 0; n < 4; ++n) teamLogos[n] = FELAYOUT_FindByName(root, kLogos[n]);
}

void PCARD_Open(int32_t side, int32_t team, int32_t slot) {
    if (!valid_side(side)) return;
    Card& card = cards[side];
    SFX_Command(kSoundOpen);
    PCARD_LoadPhoto(team, slot, side);
    FEELEM_Show(card.panel);
    card.team = team;
    card.slot = slot;
    // PCARD_FillBody takes the situation from the card, so the one left by the player shown before
    // must go first.
    card.situation = 0;
    const int32_t legend = PCARD_LegendIndex(team, slot);
    card.legend = legend >= 0 ? static_cast<uint8_t>(legend) : kNoLegend;
    FeElement* g = grid(card);
    FEELEM_SetGridAlign(g, kAlignLeft);
    clear_grid(g, kClearedRows, "                      ");
    // Both sets add up to 184, 49 + 49 + 49 + 37 and 55 + 37 + 55 + 37, so the grid keeps its
    // total width when it changes between a legend and an ordinary player.
    constexpr int32_t kLegendWidths[4] = {49, 49, 49, 37}, kWidths[4] = {55, 37, 55, 37};
    for (int32_t c = 0; c < kGridCells; ++c)
        FEELEM_SetColumnWidth(g, c, legend >= 0 ? kLegendWidths[c] : kWidths[c]);
    // A legend has a single page without situations, so the controls for both are hidden. They are
    // shown again here when an ordinary player follows.
    for (const char* name : {"INFOLEFT", "INFORIGHT", "SITLEFT", "SITRIGHT", "SITUATIONTEXT", "SITBAR"})
        show(part(card, name), legend < 0);
    FEELEM_SetGridTextColour(g, kWhite, kShadow);
    // A legend's card also counts as the statistics page, and only its title differs. PCARD_Page
    // therefore returns PCARD_PAGE_STATS for it, not PCARD_PAGE_LEGEND.
    card.page = PCARD_PAGE_STATS;
    set_text_id(card, "INFOTEXT", legend >= 0 ? PCARD_PAGE_LEGEND : PCARD_PAGE_STATS);
    FEELEM_Show(g);
    FEELEM_Hide(part(card, "HITCHARTGROUP"));
    Player p;
    read_player(&p, team, slot);
    set_situation_title(card, p);
    PCARD_FillBody(card.panel, team, slot, 0, side);
}

// Handles at most one button a call, with closing first. Closing only hides the panel: the card's
// state and its photos stay.
void PCARD_HandleInput(int32_t side) {
    if (!PCARD_IsShown(side)) return;
    Card& card = cards[side];
    if (pressed(card, "CHECKBUTTONOV1")) {
        SFX_Command(kSoundClose);
        FEELEM_Hide(card.panel);
        return;
    }
    if (pressed(card, "INFOLEFT")) {
        SFX_Command(kSoundChange);
        // Left goes from statistics to hit chart to ratings and back to statistics; the right
        // arrow below runs the same ring the other way.
        show_page(card, side,
                  card.page == PCARD_PAGE_STATS      ? PCARD_PAGE_HITCHART
                  : card.page == PCARD_PAGE_HITCHART ? PCARD_PAGE_RATINGS
                                                     : PCARD_PAGE_STATS);
    } else if (pressed(card, "INFORIGHT")) {
        SFX_Command(kSoundChange);
        show_page(card, side,
                  card.page == PCARD_PAGE_STATS     ? PCARD_PAGE_RATINGS
                  : card.page == PCARD_PAGE_RATINGS ? PCARD_PAGE_HITCHART
                                                    : PCARD_PAGE_STATS);
    } else if (pressed(card, "SITLEFT") || pressed(card, "SITRIGHT")) {
        SFX_Command(kSoundChange);
        // The left button is asked again to find the direction, so it wins if both are down.
        step_situation(card, side, pressed(card, "SITLEFT") ? -1 : 1);
    }
}

int32_t PCARD_IsShown(int32_t side) {
    return valid_side(side) && cards[side].panel != nullptr && FEELEM_IsVisible(cards[side].panel) ? 1 : 0;
}

// The argument is compared with PCARD_LegendKeys, so it must come from PLAYER_GetKey; a player id
// would match the wrong legend or none.
int32_t PCARD_LegendIndexOfId(int32_t key) {
    for (int32_t i = 0; i < PCARD_LEGENDS; ++i)
        if (PCARD_LegendKeys[i] == key) return i;
    return -1;
}

int32_t PCARD_LegendIndex(int32_t team, int32_t slot) {
    const int32_t id = PLAYER_GetIdAt(team, slot);
    return id < 0 ? -1 : PCARD_LegendIndexOfId(PLAYER_GetKey(id));
}

// Fills texts only; showing the grid or the chart is left to show_page and PCARD_Open. Page 1
// leaves the grid alone, and a legend gets his career card on page 0 only.
void PCARD_FillBody(FeElement* panel, int32_t team, int32_t slot, int32_t page, int32_t side) {
    if (!valid_side(side)) return;
    Card& card = cards[side];
    // A panel given here becomes the side's panel from now on, and null keeps the bound one.
    if (panel != nullptr) card.panel = panel;
    Player p;
    read_player(&p, team, slot);
    fill_header(card, p);
    FeElement* g = grid(card);
    if (page == 0) {
        if (p.legend >= 0)
            fill_legend(g, p);
        else
            fill_statistics(g, p, card.situation);
    } else if (page == 2) {
        fill_ratings(g, p, team, slot);
    }
    fill_hit_chart(card, p, card.situation);
    FEELEM_Invalidate(card.panel);
}

// Left, centre and right are three fields in a row starting at first. A missing source counts as
// 0, and any result pointer may be null.
void PCARD_HitZoneCounts(const BattingStats* batting, uint32_t split, int32_t kind, int32_t* left,
                         int32_t* centre, int32_t* right, const PlayerAttributes* attributes,
                         int32_t fromRecord) {
    int32_t counts[3] = {0, 0, 0};
    auto add = [&](int32_t first) {
        for (int32_t i = 0; i < 3; ++i) {
            if (fromRecord)
                counts[i] += batting ? STATS_GetBattingField(batting, first + i, split) : 0;
            else
                counts[i] += attributes ? PLAYER_GetAttributeField(attributes, first + i, split) : 0;
        }
    };
    // In the record each kind has its own fields and kind 0 adds all three: left is 30 + 27 + 33
    // by field number, centre 31 + 28 + 34. The attributes are read from one group only, and kinds
    // 1 and 2 start at other numbers there than in the record.
    if (fromRecord) {
        if (kind == 0 || kind == 1) add(30);
        if (kind == 0 || kind == 2) add(27);
        if (kind == 0 || kind == 3) add(33);
    } else {
        add(kind == 1 ? 27 : kind == 2 ? 30 : 24);
    }
    if (left) *left = counts[0];
    if (centre) *centre = counts[1];
    if (right) *right = counts[2];
}

// Multiplies before dividing, as the division drops fractions. Counts 1, 1, 1 give 33 each, 99 in
// all, and the missing 1 makes the result 34, 33, 33.
void PCARD_HitShares(const int32_t counts[3], int32_t shares[3]) {
    const int32_t total = counts[0] + counts[1] + counts[2];
    int32_t sum = 0;
    for (int32_t i = 0; i < 3; ++i) {
        shares[i] = total > 0 ? counts[i] * 100 / total : 0;
        sum += shares[i];
    }
    // Without this the correction below would give the left field 100 percent of nothing.
    if (total <= 0) return;
    // The rounding loss goes to the largest share; a tie goes left, then right, then centre.
    int32_t largest = 0;
    // Right is tried before centre and only a larger share replaces the choice. Counts 1, 3, 3
    // give 14, 42, 42: right beats left, centre does not beat right, and the result is 14, 42, 44.
    for (int32_t i : {2, 1})
        if (shares[i] > shares[largest]) largest = i;
    shares[largest] += 100 - sum;
}

// slot doubles as the index into the side's cache, so only 0..24 is accepted. A player already
// loaded on this side is shown again without a new load.
void PCARD_LoadPhoto(int32_t team, int32_t slot, int32_t side) {
    if (!valid_side(side) || slot < 0 || slot >= PCARD_PHOTOS) return;
    Card& card = cards[side];
    Photo& photo = card.photos[slot];
    // The cache is by slot; a card of another team's player in the same slot loads afresh.
    if (photo.block != nullptr && photo.team != team) free_photo(photo);
    if (photo.block == nullptr) {
        int hasPhoto = 0;
        if (FE_LoadPlayerPhotoAt(&photo.block, &photo.shape, &hasPhoto, team, slot, 1) != 0) {
            photo = Photo{nullptr, nullptr, -1};
            return;
        }
        photo.team = team;
    }
    if (card.photo != nullptr) {
        // The element only borrows the shape; the cache entry stays the owner.
        card.photo->shape = photo.shape;
        FEELEM_Invalidate(card.photo);
    }
}

void PCARD_FreePhotos(int32_t side) {
    if (!valid_side(side)) return;
    Card& card = cards[side];
    // The shape on show came from one of the blocks freed next, so the element has to let go of it
    // first.
    if (card.photo != nullptr) card.photo->shape = nullptr;
    for (Photo& photo : card.photos) free_photo(photo);
}

void PCARD_FreeAllPhotos() {
    PCARD_FreePhotos(PCARD_LEFT);
    PCARD_FreePhotos(PCARD_RIGHT);
}

// For an invalid side the 0 matches none of the page constants. PCARD_Situation cannot be told
// apart in the same way, as 0 is a real situation there.
int32_t PCARD_Page(int32_t side) { return valid_side(side) ? cards[side].page : 0; }
int32_t PCARD_Situation(int32_t side) { return valid_side(side) ? cards[side].situation : 0; }
FeElement* PCARD_Panel(int32_t side) { return valid_side(side) ? cards[side].panel : nullptr; }
FeElement* PCARD_TeamLogo(int32_t n) { return n >= 0 && n < 4 ? teamLogos[n] : nullptr; }
FeElement* PCARD_NameElement(int32_t side) { return valid_side(side) ? names[side] : nullptr; }
