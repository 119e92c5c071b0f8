/*
 * Draws the play-off bracket as a read-only tree and goes back to the hub on forward.
 * PLAYOFF_TreePositions turns the bracket record into fourteen entries of team and wins; open()
 * loads the layout, asks for the entries once and hands each to show_position, which fills or
 * hides that position's elements. act() then only waits for forward and changes no position. The
 * slot enum and the name table share one order, since open() binds elements by index.
 */
#include "game/screens/playtree.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include "game/frontend/feelem.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/screens/playoff.h"
#include "game/screens/screenloop.h"
#include "game/shell/lang.h"

namespace {

constexpr uint32_t kCodeForward = 4096;
constexpr int32_t kSeries = 7;
constexpr int32_t kRoundOf[kSeries] = {0, 0, 0, 0, 1, 1, 2};
constexpr int32_t kFirstOfRound[3] = {0, 4, 6};
// The position a decided series' winner moves on to.
constexpr int32_t kFeeds[kSeries] = {8, 9, 10, 11, 12, 13, -1};

enum : int32_t {
    kHelp = 0,
    kOverlay,
    kCheck,
    kGroup,
    // Each family takes fourteen slots in a row, so position k's element is the family's base plus
    // k: with kGroup at 3 and kLogo at 17, position 5's logo is slot 22.
    kLogo = kGroup + PLAYOFF_TREE_POSITIONS,
    kName = kLogo + PLAYOFF_TREE_POSITIONS,
    kShadowName = kName + PLAYOFF_TREE_POSITIONS,
    kScore = kShadowName + PLAYOFF_TREE_POSITIONS,
    kShadowScore = kScore + PLAYOFF_TREE_POSITIONS,
    kSlotCount = kShadowScore + PLAYOFF_TREE_POSITIONS,
};

std::array<std::string, kSlotCount> build_names() {
    std::array<std::string, kSlotCount> n;
    n[kHelp] = "HELPTEXT1";
    n[kOverlay] = "SERIESOVERLAY";
    n[kCheck] = "CHECKBUTTON1";
    const std::pair<int32_t, const char*> numbered[] = {{kGroup, "TEAMGROUP"}, {kLogo, "LOGO"},
                                                        {kName, "TEAMNAME"},   {kShadowName, "SHDTEAMNAME"},
                                                        {kScore, "SCORE"},     {kShadowScore, "SHDSCORE"}};
    // Layout names count from 1 while positions count from 0, so kLogo + 0 is LOGO1 and kLogo + 13
    // is LOGO14.
    for (const auto& [first, stem] : numbered)
        for (int32_t k = 0; k < PLAYOFF_TREE_POSITIONS; ++k) n[first + k] = stem + std::to_string(k + 1);
    return n;
}

const std::array<std::string, kSlotCount>& names() {
    // Built once and kept, because open() and PLAYOFF_TreeSlotName hand out c_str() pointers into
    // it.
    static const std::array<std::string, kSlotCount> table = build_names();
    return table;
}

FeBinding binding[kSlotCount + 1];

void show_position(int32_t k, const PlayoffTreePosition& p) {
    if (p.team < 0) {
        FE_Hide(kGroup + k);
        for (int32_t slot : {kLogo, kName, kShadowName, kScore, kShadowScore}) FE_Hide(slot + k);
        return;
    }
    for (int32_t slot : {kGroup, kLogo, kName, kShadowName}) FE_Show(slot + k);
    FE_SetShapeFrame(kLogo + k, p.team);
    FE_SetTextId(kName + k, LANG_TeamNameTextId(p.team));
    FE_SetTextId(kShadowName + k, LANG_TeamNameTextId(p.team));
    if (FeElement* name = FE_GetElement(kName + k)) FEELEM_Disable(name);
    if (p.wins < 0) {
        FE_Hide(kScore + k);
        FE_Hide(kShadowScore + k);
        return;
    }
    char text[8];
    std::snprintf(text, sizeof text, "%d", p.wins);
    for (int32_t slot : {kScore, kShadowScore}) {
        FE_Show(slot + k);
        FE_SetText(slot + k, text);
    }
}

void open() {
    for (int32_t i = 0; i < kSlotCount; ++i) binding[i] = {names()[i].c_str(), nullptr};
    binding[kSlotCount] = {nullptr, nullptr};
    SCREEN_Load(binding, "zplysta.big", "tree.fel");
    SCREEN_Start();
    PlayoffTreePosition positions[PLAYOFF_TREE_POSITIONS];
    PLAYOFF_TreePositions(positions);
    for (int32_t k = 0; k < PLAYOFF_TREE_POSITIONS; ++k) show_position(k, positions[k]);
    SCREEN_SetHelpElements(kHelp, -1, -1);
}

bool act(uint32_t code) {
    if (code != kCodeForward) return false;
    SCREEN_GoTo(SCREEN_PLAYOFFHUB);
    return true;
}

}  // namespace

void PLAYOFF_TreePositions(PlayoffTreePosition out[PLAYOFF_TREE_POSITIONS]) {
    uint8_t* record = PLAYOFF_Record();
    PLAYOFF_ApplySeriesLengths(record);
    const PlayoffState* s = PLAYOFF_State(record);
    const int32_t current = PLAYOFF_Round(record);
    int32_t winners[kSeries];
    for (int32_t series = 0; series < kSeries; ++series) {
        const int32_t round = kRoundOf[series];
        const uint32_t word = s->games[PLAYOFF_FirstSlotOfSeries(round, series)].word0;
        const int32_t a = PLAYOFF_GameTeamA(word), b = PLAYOFF_GameTeamB(word);
        const bool known = a != PLAYOFF_UNKNOWN_TEAM && b != PLAYOFF_UNKNOWN_TEAM;
        int32_t winsA = 0, winsB = 0;
        // The count wants the series' place within its round: series 5 is the second of round 1
        // and is passed as 5 - 4 = 1.
        if (known) PLAYOFF_CountSeriesWins(&winsA, &winsB, record, round, series - kFirstOfRound[round]);
        out[2 * series] = {known ? b : -1, known ? winsB : -1};
        out[2 * series + 1] = {known ? a : -1, known ? winsA : -1};
        const int32_t needed = PLAYOFF_Presets[PLAYOFF_Preset(record)].winsNeeded[round];
        // An unknown pair or one still short of the needed wins gives -1; with 4 needed, a count
        // of 4 to 2 for A gives A's team.
        winners[series] = !known ? -1 : winsA >= needed ? a : winsB >= needed ? b : -1;
    }
    // A later pair comes out of the seeding in either order; the tree keeps each winner on the
    // line its series feeds.
    for (int32_t series = 4; series < kSeries; ++series) {
        PlayoffTreePosition& first = out[2 * series];
        PlayoffTreePosition& second = out[2 * series + 1];
        // Series 4 is fed by 0 and 1, series 5 by 2 and 3, and the final by 4 and 5.
        const int32_t fedFirst = winners[series == 6 ? 4 : 2 * (series - 4)];
        const int32_t fedSecond = winners[series == 6 ? 5 : 2 * (series - 4) + 1];
        // Whole entries are swapped, so wins stay with their team. If team 5 won series 0 and team
        // 9 series 1, a semi-final stored with 9 first is turned and position 8 shows 5. The team
        // >= 0 tests keep two -1 values from counting as a match.
        if ((first.team >= 0 && first.team == fedSecond) || (second.team >= 0 && second.team == fedFirst))
            std::swap(first, second);
    }
    for (int32_t series = 0; series < kSeries - 1; ++series) {
        const int32_t p = kFeeds[series];
        // Winners move on early from the current round only, and only into an empty position, so a
        // seeded pair keeps its teams and wins.
        if (kRoundOf[series] == current && winners[series] >= 0 && out[p].team < 0)
            out[p] = {winners[series], -1};
    }
}

const char* PLAYOFF_TreeSlotName(int32_t slot) {
    return slot >= 0 && slot < kSlotCount ? names()[slot].c_str() : nullptr;
}

int32_t PLAYOFF_TreeScreen() {
    open();
    SCREENS_RunLoop(act);
    return 0;
}
