/*
 * Turns a player's statistics and attributes into one overall rating capped at 100. The RATING_
 * functions are pure arithmetic: each grades one statistic by walking down a ladder of thresholds,
 * and two combiners average the grades and add bonuses. The PLAYER_Rate functions fetch the
 * numbers for a team slot, choosing between season and base statistics through basis().
 * PLAYER_GetOverallRating may reuse or blend the stored rating, while PLAYER_ComputeOverallRating
 * ignores it. LEAGUE_RecomputeRatings writes results back to the stored ratings, so a later read
 * depends on earlier runs.
 */
#include "game/league/rating.h"

#include <algorithm>

#include "game/frontend/fetable.h"
#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/league/stats.h"

namespace {

constexpr int32_t kTop = 50, kStep = 5, kFloor = 5;
// Base statistics are graded as 26 units of g. In season, g grows by one every seven days, so the
// same thresholds serve both.
constexpr int32_t kBaseGames = 26, kBaseInnings = 9;
constexpr int32_t kSeasonStatsDay = 15;
constexpr uint32_t kBattingTotal = 0, kPitchingTotal = 9, kAgainstTotal = 15;
// Field numbers for the STATS_ getters. Batters' hits are summed from the four hit kinds; F_HITS
// is read only from the pitchers' "against" split.
enum : int32_t {
    F_ATBATS = 1,
    F_SINGLES = 2,
    F_DOUBLES = 3,
    F_TRIPLES = 4,
    F_HOMERUNS = 5,
    F_WALKS = 6,
    F_HITBYPITCH = 8,
    F_RBI = 10,
    F_STOLEN = 12,
    F_STRIKEOUTS = 14,
    F_HITS = 17,
    F_WINS = 41,
    F_SAVES = 43,
    F_OUTS = 48,
};

// Where the statistics come from and how many games and innings they stand for.
struct Basis {
    bool season;  // the season's statistics, else the base ones
    int32_t g, n;
};

// The day sits in bits 16 to 23 of the first calendar word, so it is 0 to 255.
int32_t season_day() {
    uint32_t calendar[3];
    SEASON_GetCalendarState(calendar);
    return static_cast<int32_t>((calendar[0] >> 16) & 0xFF);
}

bool season_statistics_apply() { return SETTINGS_block.statMode == 1 && season_day() >= kSeasonStatsDay; }

// Season statistics apply only from day 15, so g starts at 15 / 7 + 1 = 3 and is never zero, which
// the divisions by g rely on. An innings setting of 0 counts as 9.
Basis basis() {
    if (!season_statistics_apply()) return {false, kBaseGames, kBaseInnings};
    uint32_t calendar[3];
    SEASON_GetCalendarState(calendar);
    const int32_t innings = static_cast<int32_t>((calendar[1] >> 13) & 0xF);
    return {true, season_day() / 7 + 1, innings == 0 ? 9 : innings};
}

bool in_season_flow() { return SCREEN_runner.flow == FLOW_SEASON; }
bool in_exhibition_flow() { return SCREEN_runner.flow == FLOW_EXHIBITION; }
// False for created players and also for an empty slot, whose id is negative.
bool built_in(int32_t team, int32_t slot) {
    const int32_t id = PLAYER_GetIdAt(team, slot);
    return id >= 0 && id < PLAYER_BUILTIN_COUNT;
}
bool is_legend(int32_t team, int32_t slot) {
    // The hook is optional; without it nobody is a legend.
    const auto legend = LEAGUE_GetHooks().legendIndex;
    return legend != nullptr && legend(team, slot) >= 0;
}
bool is_pitcher(int32_t team, int32_t slot) { return PLAYER_GetPositionCode(team, slot) == POS_P; }

int32_t statistics_and_attributes(int32_t team, int32_t slot, int32_t* attributes) {
    if (is_pitcher(team, slot)) {
        *attributes = PLAYER_RatePitcherAttributes(team, slot);
        return PLAYER_RatePitchingStats(team, slot);
    }
    *attributes = PLAYER_RateBatterAttributes(team, slot);
    return PLAYER_RateBattingStats(team, slot);
}

// Statistic ratings run on a scale of about 50, so 54 lifts them to the overall range: s = 40
// gives 94, and s = 50 is cut to 100. Players who are not built in, or whose s is not positive,
// use attributes plus 4.
int32_t blend_without_stored(int32_t team, int32_t slot, int32_t s, int32_t a) {
    if (s > 0 && built_in(team, slot)) return std::min(100, s + 54);
    return std::min(100, a + 4);
}

// The small-sample cap of the pitching ratings.
int32_t capped(int32_t rating, int scaled, int32_t innings, int32_t g, int32_t n) {
    // Fewer than 2 * g whole innings is a small sample: with g = 26, a pitcher below 52 innings
    // gets at most 20.
    return scaled && n >= 8 && rating >= 21 && 3 * innings < 6 * g ? 20 : rating;
}

}  // namespace

int32_t RATING_HomeRuns(int32_t h, int32_t g, int32_t n) {
    int32_t rating = kTop;
    int32_t k = n < 9 ? 10 : 20;
    int32_t t = k * g;
    // t stays equal to k * g on every pass, so k and t must change together. For h = 30, g = 26, n
    // = 9, 300 is compared with 520, 468, 416, 364 and 312, then exceeds 260: five steps down,
    // rating 25.
    while (h * 10 <= t) {
        if (k < 5 || n < 9) {
            t -= g;
            k -= 1;
        } else {
            t -= 2 * g;
            k -= 2;
        }
        rating -= kStep;
        // Needed for low counts: with no home runs the comparison would still hold here and take
        // off more points.
        if (k < 2) break;
    }
    return rating;
}

int32_t RATING_Average(int32_t atBats, int32_t hits, int32_t g, int32_t n, int scaled) {
    if (atBats <= 0) return kFloor;
    const int32_t average = hits * 1000 / atBats;
    int32_t rating = kFloor;
    // .340 earns 50 and each 20 points less costs 5, down to 10 at .180; anything lower keeps
    // kFloor.
    for (int32_t i = 0; i <= 8; ++i)
        if (average >= 340 - 20 * i) {
            rating = kTop - kStep * i;
            break;
        }
    if (scaled && n >= 8 && atBats < 16 * g) {
        // Few at-bats shrink the rating, which is then rounded up to a multiple of 5. With g = 26,
        // 400 at-bats and a rating of 50: 40000 / 1690 = 23, 23 * 50 / 100 = 11, rounded to 15.
        rating = atBats * 100 / (65 * g) * rating / 100;
        rating = rating == 0 ? kFloor : (rating + kStep - 1) / kStep * kStep;
    }
    return rating;
}

int32_t RATING_Speed(int32_t s, int32_t g, int32_t n) {
    int32_t rating = kTop;
    int32_t k = n < 7 ? 10 : 23;
    int32_t t = k * g;
    // Same descent as for home runs, with t equal to k * g; the step narrows from 3 to 1 once k is
    // below 6.
    while (s * 10 <= t) {
        if (k < 6 || n < 7) {
            k -= 1;
            t -= g;
        } else {
            k -= 3;
            t -= 3 * g;
        }
        rating -= kStep;
        if (k < 0) break;
    }
    return rating;
}

int32_t RATING_RunsBattedIn(int32_t r, int32_t g, int32_t n) {
    int32_t rating = kTop;
    int32_t k = n < 7 ? 10 : 17;
    // Here t equals 3 * k * g, so each unit taken from k takes 3 * g from t.
    int32_t t = 3 * k * g;
    while (r * 11 <= t) {
        if (k < 5 || n < 7) {
            k -= 1;
            t -= 3 * g;
        } else {
            k -= 2;
            t -= 6 * g;
        }
        rating -= kStep;
        if (k < 1) break;
    }
    return rating;
}

int32_t RATING_Eye(int32_t atBats, int32_t strikeouts, int32_t g, int32_t n) {
    // Guards the division; a batter with no strikeouts gets the lowest grade.
    if (strikeouts <= 0) return kFloor;
    int32_t x = atBats / strikeouts;
    // In games of nine or more innings, few at-bats scale the ratio by their share of 8 * g.
    if (atBats <= 9 * g && n >= 9) x = (atBats * 100 / (8 * g)) * (atBats / strikeouts) / 100;
    int32_t rating = kTop;
    // The limits are 20, 17, 14, 11, 8, 6, 4, 2 and 1. 500 at-bats with 100 strikeouts give x = 5,
    // which passes under six of them: rating 20.
    for (int32_t k = 20; k > 0 && x <= k;) {
        k -= k >= 9 ? 3 : k >= 3 ? 2 : 1;
        rating -= kStep;
    }
    return rating;
}

int32_t RATING_BattingFrom(const RATING_Batting& b, int32_t g, int32_t n, int scaled) {
    const int32_t hr = RATING_HomeRuns(b.homeRuns, g, n);
    const int32_t avg = RATING_Average(b.atBats, b.hits, g, n, scaled);
    const int32_t spd = RATING_Speed(b.speed, g, n);
    // Shorter games or fewer than six units of g use the plain mean of three grades, without a
    // bonus.
    if (n >= 8 && g >= 6) {
        const int32_t rbi = RATING_RunsBattedIn(b.runsBattedIn, g, n);
        const int32_t eye = RATING_Eye(b.atBats, b.strikeouts, g, n);
        int32_t bonus = (hr > 45 ? 2 : hr == 45 ? 1 : 0) + (avg > 45 ? 2 : avg == 45 ? 1 : 0);
        bonus += (spd >= 45) + (rbi >= 45) + (eye >= 45);
        // Home runs count twice, hence the division by 6. All grades at 50 give 50 plus 4 * 7, or
        // 78.
        return (eye + 2 * hr + spd + rbi + avg) / 6 + 4 * bonus;
    }
    return (spd + avg + hr) / 3;
}

int32_t RATING_Baserunners(int32_t innings, int32_t walksAndHits) {
    if (innings <= 0) return kFloor;
    // Walks and hits per inning, times 100: 1.00 or less earns 50, 1.35 falls under the 140 limit
    // and earns 30.
    const int32_t x = walksAndHits * 100 / innings;
    for (int32_t i = 0; i <= 8; ++i)
        if (x <= 100 + 10 * i) return kTop - kStep * i;
    return kFloor;
}

int32_t RATING_Control(int32_t innings, int32_t walksAndHitBatsmen) {
    if (walksAndHitBatsmen <= 0) return kFloor;
    // 200 innings with 50 walks and hit batsmen give 40, which is under 65, 55 and 45 but not 35:
    // rating 35.
    const int32_t x = innings * 10 / walksAndHitBatsmen;
    static constexpr int32_t kThresholds[] = {65, 55, 45, 35, 25, 15, 10, 5};
    int32_t rating = kTop;
    for (int32_t threshold : kThresholds) {
        if (x > threshold) break;
        rating -= kStep;
    }
    return rating;
}

int32_t RATING_Strikeouts(int32_t innings, int32_t strikeouts) {
    if (innings <= 0) return kFloor;
    const int32_t x = strikeouts * 140 / innings;
    int32_t rating = kTop;
    // The limits run 125, 120, 115, 110, 95, 80, 65, 55, 40. 150 strikeouts in 200 innings give x
    // = 105, failing the first four: rating 30.
    for (int32_t threshold = 125; x <= threshold;) {
        rating -= kStep;
        threshold -= threshold >= 131   ? 15
                     : threshold >= 111 ? 5
                     : threshold >= 71  ? 15
                     : threshold >= 56  ? 10
                     : threshold >= 31  ? 15
                                        : 25;
        if (threshold < 26) break;
    }
    return rating;
}

int32_t RATING_Wins(int32_t wins, int32_t g) {
    int32_t rating = kTop;
    int32_t t = 8 * g;
    // With g = 26, 15 wins give 165, compared with 208, 182 and then 156: rating 40.
    for (int32_t step = 0; step < 9 && 11 * wins <= t; ++step) {
        rating -= kStep;
        t -= g;
    }
    return rating;
}

int32_t RATING_Saves(int32_t saves, int32_t g) {
    int32_t rating = kTop;
    int32_t t = 16 * g;
    // 30 saves at g = 26 give 300, which is within 416, 364 and 312 but above 260: rating 35.
    for (int32_t k = 16; k >= 0 && 10 * saves <= t;) {
        if (k < 3) {
            k -= 1;
            t -= g;
        } else {
            k -= 2;
            t -= 2 * g;
        }
        rating -= kStep;
    }
    return rating;
}

int32_t RATING_Outs(int32_t outs, int32_t g) {
    int32_t rating = kTop;
    int32_t t = 30 * g;
    // 600 outs at g = 26 are within 780, 702 and 624 but above 546: rating 35.
    for (int32_t k = 30; k > 0 && outs <= t; k -= 3) {
        t -= 3 * g;
        rating -= kStep;
    }
    return rating;
}

int32_t RATING_PitchingFrom(const RATING_Pitching& p, int32_t g, int32_t n, int scaled) {
    const int32_t ip = p.outs / 3;
    // The cap is applied before the bonus is counted, so a small sample cannot earn a bonus for
    // these three grades.
    const int32_t br = capped(RATING_Baserunners(ip, p.walks + p.hits), scaled, ip, g, n);
    const int32_t ctl = capped(RATING_Control(ip, p.walks + p.hitBatsmen), scaled, ip, g, n);
    const int32_t k = capped(RATING_Strikeouts(ip, p.strikeouts), scaled, ip, g, n);
    int32_t bonus = k >= 45;
    if (n < 8) return (br + ctl + k) / 3 + 3 * bonus;
    const int32_t w = RATING_Wins(p.wins, g), sv = RATING_Saves(p.saves, g), out = RATING_Outs(p.outs, g);
    bonus += (ctl >= 45) + (br >= 45) + (w >= 45) + (sv >= 45) + (out >= 45);
    return (br + ctl + k + w + sv + out) / 6 + 3 * bonus;
}

int32_t PLAYER_RateBatterAttributes(int32_t team, int32_t slot) {
    PlayerRecord r;
    TEAM_GetPlayerRecord(team, slot, &r);
    int32_t f24 = PLAYER_GetRecordField(&r, 24);
    // A zero in field 24 is treated as 75 so that it doesn't drag down the mean.
    if (f24 == 0) f24 = 75;
    const int32_t f18 = PLAYER_GetRecordField(&r, 18), f19 = PLAYER_GetRecordField(&r, 19);
    const int32_t f20 = PLAYER_GetRecordField(&r, 20);
    if (built_in(team, slot)) return (f24 + f20 + f19 + f18) / 4;
    return (f24 + f20 + f18) / 3;
}

int32_t PLAYER_RatePitcherAttributes(int32_t team, int32_t slot) {
    PitcherRecord r;
    TEAM_GetPitcherRecord(team, slot, &r);
    int32_t m = 0;
    for (int32_t f = 60; f <= 66; ++f) m = std::max(m, PLAYER_GetPitcherField(&r, f));
    if (built_in(team, slot))
        return (m + PLAYER_GetPitcherField(&r, 58) + PLAYER_GetPitcherField(&r, 59)) / 3;
    // Players who are not built in have their best value of fields 60 to 66 raised to at least 50,
    // and field 58 is left out.
    return (std::max(m, 50) + PLAYER_GetPitcherField(&r, 59)) / 2;
}

int32_t PLAYER_RateBattingStats(int32_t team, int32_t slot) {
    const Basis b = basis();
    // Without season statistics, a player who is not built in is graded from the record instead.
    // Eight fields over 16 is half their mean, which matches the 50-point scale: all at 80 gives
    // 40.
    if (!b.season && !built_in(team, slot)) {
        PlayerRecord r;
        TEAM_GetPlayerRecord(team, slot, &r);
        int32_t sum = 0;
        for (int32_t f : {26, 25, 24, 23, 22, 20, 19, 18}) sum += PLAYER_GetRecordField(&r, f);
        return sum / 16;
    }
    BattingStats stats;
    TEAM_GetBattingTotals(team, slot, &stats, b.season ? 0 : 1);
    auto field = [&](int32_t f) { return STATS_GetBattingField(&stats, f, kBattingTotal); };
    const RATING_Batting in = {
        field(F_ATBATS),   field(F_SINGLES) + field(F_DOUBLES) + field(F_TRIPLES) + field(F_HOMERUNS),
        field(F_HOMERUNS), field(F_TRIPLES) + field(F_STOLEN),
        field(F_RBI),      field(F_STRIKEOUTS)};
    // Base statistics always get the small-sample scaling; season ones get it only in the season
    // flow.
    return RATING_BattingFrom(in, b.g, b.n, !b.season || in_season_flow());
}

int32_t PLAYER_RatePitchingStats(int32_t team, int32_t slot) {
    const Basis b = basis();
    if (!b.season && !built_in(team, slot)) {
        PlayerRecord r;
        PitcherRecord p;
        TEAM_GetPlayerRecord(team, slot, &r);
        TEAM_GetPitcherRecord(team, slot, &p);
        // Ten fields over 20, again half the mean.
        int32_t sum = PLAYER_GetRecordField(&r, 23) + PLAYER_GetRecordField(&r, 22);
        for (int32_t f = 59; f <= 66; ++f) sum += PLAYER_GetPitcherField(&p, f);
        return sum / 20;
    }
    PitchingStats stats;
    TEAM_GetPitchingTotals(team, slot, &stats, b.season ? 0 : 1);
    auto pitching = [&](int32_t f) { return STATS_GetPitchingField(&stats, f, kPitchingTotal); };
    auto against = [&](int32_t f) { return STATS_GetPitchingField(&stats, f, kAgainstTotal); };
    const RATING_Pitching in = {pitching(F_OUTS),      against(F_WALKS),      against(F_HITS),
                                against(F_HITBYPITCH), against(F_STRIKEOUTS), pitching(F_WINS),
                                pitching(F_SAVES)};
    return RATING_PitchingFrom(in, b.g, b.n, !b.season || in_season_flow());
}

int32_t PLAYER_ComputeOverallRating(int32_t team, int32_t slot) {
    if (is_legend(team, slot)) return 100;
    int32_t a = 0;
    const int32_t s = statistics_and_attributes(team, slot, &a);
    return blend_without_stored(team, slot, s, a);
}

int32_t PLAYER_GetOverallRating(int32_t team, int32_t slot) {
    if (is_legend(team, slot)) return 100;
    const bool free = in_exhibition_flow() || SCREEN_runner.seasonOption7 != 0;
    const bool seasonStats = season_statistics_apply();
    const int32_t stored = PLAYER_GetStoredRating(team, slot);
    // The stored rating is returned unchanged unless ratings are free or season statistics apply
    // to teams 0 to 29. A stored 0 means none yet and forces a calculation.
    if (!(free || (seasonStats && team < 30)) && stored != 0) return stored;
    int32_t a = 0;
    const int32_t s = statistics_and_attributes(team, slot, &a);
    // The stored rating weighs double, and 50 lifts s towards the overall range. a = 80, stored =
    // 84, s = 40 give 343 / 4 + 3 = 88.
    if (!free) return std::min(100, (a + 2 * stored + s + 50 + 5) / 4 + 3);
    return blend_without_stored(team, slot, s, a);
}

// With fresh zero, the blend reads the stored rating that this loop overwrites, so repeated calls
// can keep moving it: the 88 above becomes 90 on the next run. A nonzero fresh starts from
// statistics and attributes alone.
void LEAGUE_RecomputeRatings(int32_t fresh) {
    auto rate = [fresh](int32_t team) {
        for (int32_t slot = 0; slot < LEAGUE_ROSTER; ++slot) {
            // Empty slots have a negative id and keep whatever rating is stored.
            if (PLAYER_GetIdAt(team, slot) < 0) continue;
            const int32_t r =
                fresh ? PLAYER_ComputeOverallRating(team, slot) : PLAYER_GetOverallRating(team, slot);
            PLAYER_SetStoredRating(team, slot, r);
        }
    };
    for (int32_t team = 0; team < 30; ++team) rate(team);
    // Teams 30 to 37 are not touched.
    for (int32_t team = 38; team <= 40; ++team) rate(team);
}
