/*
 * Holds the rules behind the awards screen, apart from its drawing and input: which title comes
 * next, how a player's figures become text, who won a season title and where the league goes
 * afterwards. Entry work runs through AWARDS_Enter, and leaving forward runs through
 * AWARDS_Forward. The latter reads the play-off state and writes the shared modes, side teams and
 * screen flow, so the next screen depends on it.
 */
#include "game/screens/awards.h"

#include <cstdio>

#include "game/frontend/fetable.h"
#include "game/ingame/chartfiles.h"
#include "game/league/rating.h"
#include "game/league/reward.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/screens/news.h"

namespace {

constexpr int32_t kSeasonKind = 1, kPlayoffKind = 2, kChallengeKind = 4, kChallengeMode = 8;
constexpr int32_t kRandomVisitors = 11, kRandomHome = 25;
constexpr int32_t kPads = 8;
// Indexed by title; the two best-pitcher titles, 4 and 5, share frame 2.
constexpr int32_t kTrophyFrames[6] = {0, 1, 3, 4, 2, 2};
// Label texts of the pitcher's and the batter's six figures.
constexpr int32_t kPitcherLabels[AWARDS_FIGURES] = {69, 70, 72, 74, 77, 0};
constexpr int32_t kBatterLabels[AWARDS_FIGURES] = {43, 46, 47, 52, 53, 45};
constexpr uint32_t kRoundShift = 11, kRoundMask = 3u << kRoundShift;

// Drops the low shift bits and keeps the next width bits. width must stay below 32, or the shift
// that builds the mask is undefined.
uint32_t bits(uint32_t word, int shift, int width) { return (word >> shift) & ((1u << width) - 1u); }

void number(char* out, uint32_t value) { std::snprintf(out, AWARDS_FIGURE_TEXT, "%u", value); }

void average(char* out, uint32_t hits, uint32_t atBats) {
    // A perfect average needs its own text, because the format below has no whole part and would
    // print .1000.
    if (atBats > 0 && hits >= atBats) {
        std::snprintf(out, AWARDS_FIGURE_TEXT, "1.00");
        return;
    }
    // Integer division truncates: 2 hits in 3 at-bats print .666. Without at-bats the text is
    // .000.
    std::snprintf(out, AWARDS_FIGURE_TEXT, ".%03u", atBats > 0 ? hits * 1000 / atBats : 0);
}

void innings(char* out, uint32_t outs) {
    // The digit after the point counts outs, not tenths: 20 outs print 6.2.
    std::snprintf(out, AWARDS_FIGURE_TEXT, "%u.%01u", outs / 3, outs % 3);
}

// The champion played the match just finished on a side that a controller played.
bool champion_played_by_person(int32_t champion) {
    for (int32_t side = 0; side < 2; ++side) {
        if (FE_GetSideTeam(side) != champion) continue;
        for (int32_t pad = 0; pad < kPads; ++pad)
            if (FE_GetPadSide(pad) == side) return true;
    }
    return false;
}

bool any_user_team(const PlayoffState* s) {
    for (int8_t flag : s->userFlags)
        if (flag == 1) return true;
    return false;
}

void set_modes(int32_t kind, int32_t mode) {
    SETTINGS_Get()->statMode = static_cast<uint8_t>(kind);
    SETTINGS_Get()->gameMode = static_cast<uint8_t>(mode);
}

}  // namespace

int32_t AWARDS_StepTitle(int32_t title, int32_t step, int32_t seasonMode) {
    const int32_t first = seasonMode ? AWARDS_FIRST_SEASON_TITLE : AWARDS_CHAMPION;
    const int32_t count = seasonMode ? AWARDS_LAST_SEASON_TITLE - AWARDS_FIRST_SEASON_TITLE + 1 : 2;
    // A title outside the mode's range counts as the first one.
    const int32_t at = title < first || title >= first + count ? 0 : title - first;
    // Adding count before the second remainder handles negative steps: from title 2 in season
    // mode, step -1 gives -1, then 3, hence title 5.
    return first + ((at + step) % count + count) % count;
}

int32_t AWARDS_TrophyFrame(int32_t title) { return title >= 0 && title < 6 ? kTrophyFrames[title] : 0; }

int32_t AWARDS_IsSeasonMode() {
    return SCREEN_runner.flow == FLOW_SEASON || SCREEN_runner.flow == FLOW_SEASONRESUMED ? 1 : 0;
}

void AWARDS_FormatEra(int32_t earnedRuns, int32_t outs, char* out) {
    // Negative runs count as zero, and 64 bits keep the product with 2700 from overflowing.
    const int64_t runs = earnedRuns < 0 ? 0 : earnedRuns;
    if (outs <= 0) {
        std::snprintf(out, AWARDS_FIGURE_TEXT, "%lld.00", static_cast<long long>(runs * 27));
        return;
    }
    // Earned runs per 27 outs, truncated to hundredths: 5 runs in 20 outs give 135 / 20 = 6 and
    // 13500 / 20 = 675, whose last two digits are 75, so 6.75.
    const long long whole = runs * 27 / outs, hundredths = runs * 2700 / outs % 100;
    std::snprintf(out, AWARDS_FIGURE_TEXT, "%lld.%02lld", whole, hundredths);
}

void AWARDS_SeriesFigures(const PlayoffPlayerLine& line, int32_t pitcher, AwardsFigures* out) {
    // The figures are packed bit fields. Word 1 holds at-bats in bits 0 to 7, hits in 8 to 14,
    // home runs in 15 to 20 and runs batted in in 21 to 28.
    const uint32_t atBats = bits(line.w[1], 0, 8), hits = bits(line.w[1], 8, 7);
    const uint32_t homeRuns = bits(line.w[1], 15, 6), runsBattedIn = bits(line.w[1], 21, 8);
    const uint32_t steals = bits(line.w[2], 0, 6), outs = bits(line.w[2], 6, 7);
    const uint32_t wins = bits(line.w[2], 13, 3), losses = bits(line.w[2], 16, 3);
    const uint32_t strikeouts = bits(line.w[2], 22, 7), earnedRuns = bits(line.w[3], 0, 7);
    char(*v)[AWARDS_FIGURE_TEXT] = out->values;
    if (pitcher) {
        // Labels and values are paired by index, so the calls below must keep the order of the
        // label table.
        for (int32_t k = 0; k < AWARDS_FIGURES; ++k) out->labels[k] = kPitcherLabels[k];
        number(v[0], wins);
        number(v[1], losses);
        AWARDS_FormatEra(static_cast<int32_t>(earnedRuns), static_cast<int32_t>(outs), v[2]);
        innings(v[3], outs);
        number(v[4], strikeouts);
        number(v[5], earnedRuns);  // labelled "ER" by the page itself
        return;
    }
    for (int32_t k = 0; k < AWARDS_FIGURES; ++k) out->labels[k] = kBatterLabels[k];
    average(v[0], hits, atBats);
    number(v[1], homeRuns);
    number(v[2], runsBattedIn);
    number(v[3], hits);
    number(v[4], steals);
    number(v[5], atBats);
}

// Both bits of the field become one, so no clearing is needed and calling it again on a later
// visit to the page changes nothing.
void AWARDS_MarkPlayoffsOver() { PLAYOFF_State(PLAYOFF_Record())->control |= kRoundMask; }

void AWARDS_SeasonWinner(int32_t title, int32_t* team, int32_t* slot) {
    // Even titles belong to league 0 and odd ones to league 1. For a title outside 2 to 5 no
    // search runs and both outputs stay -1.
    const int32_t league = title == 2 || title == 4 ? 0 : 1;
    *team = *slot = -1;
    if (title == 2 || title == 3)
        SEASON_FindBestBatter(league, team, slot);
    else if (title == 4 || title == 5)
        SEASON_FindBestPitcher(league, team, slot);
}

void AWARDS_Enter(int32_t seasonMode) {
    CHART_DeleteSeasonStore();
    if (!seasonMode) return;
    REWARD_CheckSeasonLeaders();
    REWARD_CheckSeasonRecords();
    // The season's awards are settled: the news pages show them from now on.
    NEWS_MarkDirty();
}

int32_t AWARDS_Forward(int32_t seasonMode) {
    if (seasonMode) {
        LEAGUE_RecomputeRatings(1);
        PLAYOFF_StartFromSeason();
        set_modes(kPlayoffKind, kPlayoffKind);
        SCREEN_StartFlowAt(FLOW_SEASONEND, 3);
        return AWARDS_TO_PLAYOFFS;
    }
    const PlayoffState* s = PLAYOFF_State(PLAYOFF_Record());
    const int32_t champion = s->champion;
    const bool afterSeason = (s->control & PLAYOFF_CTRL_AFTER_SEASON) != 0;
    // The range test must come first, as champion indexes userFlags.
    const bool userChampion = champion >= 0 && champion < PLAYOFF_TEAMS && s->userFlags[champion] == 1;
    // This test must precede the new-season one: a champion flagged as a user's team also
    // satisfies that wider condition, so in the other order the challenge match would not be
    // reached.
    if (afterSeason && userChampion && s->cpuOnlyFinal == 0 && champion_played_by_person(champion)) {
        set_modes(kChallengeKind, kChallengeMode);
        FE_SetSideTeam(0, AWARDS_CHALLENGE_HOME);
        FE_SetSideTeam(1, champion);
        SETUP_PrepareMatch(AWARDS_CHALLENGE_HOME, champion, -1, 1);
        SCREEN_StartFlowAt(FLOW_STATISTICS, 1);
        return AWARDS_TO_CHALLENGE;
    }
    // Any user team in the play-offs is enough here, even if another team won. The champion must
    // still be valid, because it is put on both sides.
    if (afterSeason && any_user_team(s) && champion >= 0 && champion < PLAYOFF_TEAMS) {
        set_modes(kSeasonKind, kSeasonKind);
        FE_SetSideTeam(0, champion);
        FE_SetSideTeam(1, champion);
        SCREEN_SetFlow(FLOW_SEASON);
        SCREEN_SetNext(SCREEN_TRADES);
        return AWARDS_TO_NEW_SEASON;
    }
    // The remaining case clears both modes and sets two fixed teams, 25 on side 0 and 11 on side
    // 1, before the main menu.
    set_modes(0, 0);
    FE_SetSideTeam(1, kRandomVisitors);
    FE_SetSideTeam(0, kRandomHome);
    SCREEN_SetFlow(FLOW_EXHIBITION);
    SCREEN_SetNext(SCREEN_MAINMENU);
    return AWARDS_TO_MAIN_MENU;
}
