/*
 * Builds one computer trade offer at a time in a single static record. TRADEGEN_GenerateOffer
 * draws a club, measures its largest shortfall against fixed rating targets, draws a partner from
 * the other league that is strong there, and looks for a player of similar rating to send back
 * against the partner's own largest shortfall. Catcher and closer needs are widened to two for two
 * by TRADEGEN_ExtendTrade. A step that fails leaves team word 0 at -1, which means no trade. The
 * pointer returned is the shared record, so the next offer overwrites it.
 */
#include "game/screens/tradegen.h"

#include <algorithm>
#include <cstdlib>

#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/rating.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "tolm/cmn/maths.h"

namespace {

TradeRecord record;

constexpr int32_t kTeams = 30;
constexpr int32_t kRoster = 25;
constexpr int32_t kMaxCollected = 16;

struct Rated {
    int32_t rating, slot;
};

int32_t position_code(int32_t team, int32_t slot) {
    PlayerRecord r;
    TEAM_GetPlayerRecord(team, slot, &r);
    return PLAYER_GetRecordField(&r, 10);
}

int32_t pitcher_role(int32_t team, int32_t slot) {
    PitcherRecord p;
    TEAM_GetPitcherRecord(team, slot, &p);
    return static_cast<int32_t>((p.word24 >> 10) & 7);
}

bool pitcher_with_role(int32_t team, int32_t slot, int32_t role) {
    return position_code(team, slot) == POS_P && pitcher_role(team, slot) == role;
}

int32_t rating(int32_t team, int32_t slot) { return PLAYER_GetOverallRating(team, slot); }

// Shell sort, largest first; an element moves forward only past a strictly smaller rating.
template <typename T, typename Key>
void shell_sort(T* items, int32_t count, const int32_t* gaps, int32_t gapCount, Key key) {
    for (int32_t g = 0; g < gapCount; ++g) {
        const int32_t gap = gaps[g];
        for (int32_t i = gap; i < count; ++i) {
            const T item = items[i];
            int32_t j = i;
            for (; j >= gap && key(items[j - gap]) < key(item); j -= gap) items[j] = items[j - gap];
            items[j] = item;
        }
    }
}

// The matching players of a club in rating order, best first (gaps count/2, count/4 ... 1).
int32_t ranked(int32_t team, int32_t kind, Rated out[kRoster]) {
    int32_t count = 0;
    for (int32_t s = 0; s < kRoster; ++s)
        if (TRADEGEN_MatchesNeed(team, s, kind)) out[count++] = {rating(team, s), s};
    int32_t gaps[8], gapCount = 0;
    for (int32_t gap = count / 2; gap > 0; gap /= 2) gaps[gapCount++] = gap;
    shell_sort(out, count, gaps, gapCount, [](const Rated& r) { return r.rating; });
    return count;
}

// Up to 16 ratings of the players that pass `matches`, in slot order.
template <typename Match>
int32_t collect(int32_t team, int32_t limit, int32_t* out, Match matches) {
    int32_t n = 0;
    for (int32_t s = 0; s < kRoster && n < limit; ++s)
        if (PLAYER_GetIdAt(team, s) >= 0 && matches(s)) out[n++] = rating(team, s);
    return n;
}

int32_t top_three(int32_t* ratings, int32_t n) {
    std::sort(ratings, ratings + n, [](int32_t a, int32_t b) { return a > b; });
    int32_t sum = 0;
    for (int32_t k = 0; k < n && k < 3; ++k) sum += ratings[k];
    return sum;
}

int32_t need(int32_t target, int32_t strength) { return strength >= target ? 0 : target - strength; }

// The better of the first two players of a position; the scan stops after four.
int32_t position_need(int32_t team, int32_t code, int32_t target) {
    int32_t found[4];
    const int32_t n = collect(team, 4, found, [&](int32_t s) { return position_code(team, s) == code; });
    const int32_t strength = n == 0 ? 0 : n == 1 ? found[0] : std::max(found[0], found[1]);
    return need(target, strength);
}

bool budgets_on() { return SETTINGS_Get()->seasonSetup288 != 0; }
int32_t first_league(int32_t team) { return team < 14; }

int16_t id_at(int32_t team, int32_t slot) { return PLAYER_GetIdAt(team, slot); }

// Looks on club A for a player who fills club B's largest need and is rated within the window of
// the one B gives. The highest matching slot wins, not the closest rating, because found is
// overwritten. With keepOnlyOne the club's single player of that kind is held back; the count
// includes players outside the window.
int32_t find_return(int32_t teamA, int32_t teamB, int32_t slotB, int32_t window, bool keepOnlyOne) {
    const int32_t r = rating(teamB, slotB);
    const int32_t kindB = TRADEGEN_BiggestNeed(teamB);
    int32_t found = -1, matching = 0;
    for (int32_t s = 0; s < kRoster; ++s) {
        if (!TRADEGEN_MatchesNeed(teamA, s, kindB)) continue;
        ++matching;
        if (std::abs(rating(teamA, s) - r) <= window) found = s;
    }
    return keepOnlyOne && matching == 1 ? -1 : found;
}

void clear_record() {
    for (int16_t& w : record.words) w = -1;
}

}  // namespace

TradeRecord* TRADEGEN_Record() { return &record; }

// The catcher and the four infield kinds share their numbers with the position codes and compare
// directly; the others need a role or a range. TRADE_NEED_NONE falls to the default, so a search
// for it finds nobody.
int TRADEGEN_MatchesNeed(int32_t team, int32_t slot, int32_t kind) {
    if (PLAYER_GetIdAt(team, slot) < 0) return 0;
    const int32_t code = position_code(team, slot);
    switch (kind) {
    case TRADE_NEED_STARTER: return code == POS_P && pitcher_role(team, slot) == 1;
    case TRADE_NEED_RELIEVER: {
        if (code != POS_P) return 0;
        const int32_t role = pitcher_role(team, slot);
        return role == 2 || role == 3;
    }
    case TRADE_NEED_CLOSER: return code == POS_P && pitcher_role(team, slot) == 4;
    case TRADE_NEED_OUTFIELD: return code >= POS_LF && code <= POS_RF;
    case TRADE_NEED_CATCHER:
    case TRADE_NEED_FIRST:
    case TRADE_NEED_SECOND:
    case TRADE_NEED_SHORTSTOP:
    case TRADE_NEED_THIRD: return code == kind;
    default: return 0;
    }
}

// Role 4 is judged by the better of the first two found, the other roles by the sum of the best
// three. The count is tested first because found is not initialised when nobody matches.
int32_t TRADEGEN_PitchingStrength(int32_t team, int32_t role) {
    int32_t found[kMaxCollected];
    const int32_t n =
        collect(team, kMaxCollected, found, [&](int32_t s) { return pitcher_with_role(team, s, role); });
    if (role == 4 && n > 0) return n == 1 ? found[0] : std::max(found[0], found[1]);
    return role == 4 ? 0 : top_three(found, n);
}

// The target covers three starters together, 77 apiece: ratings 80, 75 and 70 sum to 225 and leave
// a need of 6.
int32_t TRADEGEN_StarterNeed(int32_t team) { return need(231, TRADEGEN_PitchingStrength(team, 1)); }
int32_t TRADEGEN_RelieverNeed(int32_t team) {
    return need(100, TRADEGEN_PitchingStrength(team, 2) + TRADEGEN_PitchingStrength(team, 3));
}
int32_t TRADEGEN_CloserNeed(int32_t team) { return need(75, TRADEGEN_PitchingStrength(team, 4)); }
int32_t TRADEGEN_OutfieldNeed(int32_t team) {
    int32_t found[kMaxCollected];
    const int32_t n =
        collect(team, kMaxCollected, found, [&](int32_t s) { return position_code(team, s) >= POS_LF; });
    return need(225, top_three(found, n));
}
int32_t TRADEGEN_PositionNeed0(int32_t team) { return position_need(team, POS_C, 65); }
int32_t TRADEGEN_PositionNeed2(int32_t team) { return position_need(team, POS_1B, 80); }
int32_t TRADEGEN_PositionNeed3(int32_t team) { return position_need(team, POS_2B, 75); }
int32_t TRADEGEN_PositionNeed4(int32_t team) { return position_need(team, POS_SS, 75); }
int32_t TRADEGEN_PositionNeed5(int32_t team) { return position_need(team, POS_3B, 75); }

int32_t TRADEGEN_BiggestNeed(int32_t team) {
    struct Measure {
        int32_t kind;
        int32_t (*need)(int32_t);
    };
    // Order settles ties, since a later need must be strictly larger: 12 for starter and 12 for
    // catcher gives starter. A club that meets its targets has no need above 0 and comes out as
    // TRADE_NEED_NONE.
    static constexpr Measure kOrder[9] = {
        {TRADE_NEED_STARTER, TRADEGEN_StarterNeed},     {TRADE_NEED_RELIEVER, TRADEGEN_RelieverNeed},
        {TRADE_NEED_CLOSER, TRADEGEN_CloserNeed},       {TRADE_NEED_OUTFIELD, TRADEGEN_OutfieldNeed},
        {TRADE_NEED_CATCHER, TRADEGEN_PositionNeed0},   {TRADE_NEED_FIRST, TRADEGEN_PositionNeed2},
        {TRADE_NEED_SECOND, TRADEGEN_PositionNeed3},    {TRADE_NEED_THIRD, TRADEGEN_PositionNeed5},
        {TRADE_NEED_SHORTSTOP, TRADEGEN_PositionNeed4},
    };
    int32_t best = 0, kind = TRADE_NEED_NONE;
    for (const Measure& m : kOrder) {
        const int32_t n = m.need(team);
        if (n > best) {
            best = n;
            kind = m.kind;
        }
    }
    return kind;
}

int32_t TRADEGEN_PickRankedPlayer(int32_t team, int32_t kind, int32_t n) {
    Rated list[kRoster];
    const int32_t count = ranked(team, kind, list);
    if (count == 0) return -1;
    // n is 0 for the best, 1 for the second and 2 for the third, and a short list gives its last
    // player: n 2 with two players yields the second.
    const int32_t place = n == 1 ? (count >= 2 ? 1 : 0) : n == 2 ? std::min(count - 1, 2) : 0;
    return list[place].slot;
}

int32_t TRADEGEN_PickRandomTeam() {
    for (int32_t rejected = 0; rejected < kTeams;) {
        const int32_t t = static_cast<int32_t>(RAND_next() % kTeams);
        if (TEAM_IsTradeOfferMarked(t) || (budgets_on() && TEAM_GetBudget(t) <= 0)) {
            ++rejected;
            continue;
        }
        return t;
    }
    return -1;
}

int32_t TRADEGEN_PickPartnerTeam(int32_t teamA, int32_t kind) {
    Rated totals[kTeams];  // rating = the club's total, slot = the club
    for (int32_t t = 0; t < kTeams; ++t) {
        totals[t] = {0, t};
        // Clubs of teamA's own league keep a total of 0 and sink in the sort. The totals are sums,
        // so depth counts as well as quality.
        if (first_league(t) == first_league(teamA)) continue;
        for (int32_t s = 0; s < kRoster; ++s)
            if (TRADEGEN_MatchesNeed(t, s, kind)) totals[t].rating += rating(t, s);
    }
    static constexpr int32_t kGaps[4] = {15, 7, 3, 1};
    shell_sort(totals, kTeams, kGaps, 4, [](const Rated& r) { return r.rating; });
    return totals[RAND_next() % 3].slot;
}

int TRADEGEN_IsClearUpgrade(int32_t teamA, int32_t teamB, int32_t slotB, int32_t kind) {
    const int32_t r = rating(teamB, slotB);
    Rated list[kRoster];
    const int32_t count = ranked(teamA, kind, list);
    const bool byThird =
        kind == TRADE_NEED_STARTER || kind == TRADE_NEED_RELIEVER || kind == TRADE_NEED_OUTFIELD;
    // Starters, relievers and outfielders are compared with club A's third best, other kinds with
    // its best; a missing place counts as 0. A newcomer of 80 against 74 passes, against 75 he
    // fails.
    const int32_t place = byThird ? 2 : 0;
    const int32_t against = place < count ? list[place].rating : 0;
    return r - against >= 6;
}

int32_t TRADEGEN_FindReturnPlayer(int32_t teamA, int32_t teamB, int32_t slotB) {
    return find_return(teamA, teamB, slotB, 8, false);
}

int32_t TRADEGEN_FindReturnPlayerClose(int32_t teamA, int32_t teamB, int32_t slotB) {
    return find_return(teamA, teamB, slotB, 5, true);
}

// Expects the first pair in the record. Each club then adds its second-ranked player of the kind
// it is receiving, so that kind moves both ways. The offer is cancelled when someone is missing or
// already in the trade, or when the pair totals differ by 20 or more: 80 + 70 against 75 + 60
// differs by 15 and stands.
void TRADEGEN_ExtendTrade(TradeRecord* r, int32_t kindA, int32_t kindB) {
    const int32_t teamA = r->words[0], teamB = r->words[4];
    int32_t foundTeam = 0, a1 = 0, b1 = 0;
    LEAGUE_FindPlayer(r->words[1], &foundTeam, &a1);
    LEAGUE_FindPlayer(r->words[5], &foundTeam, &b1);
    const int32_t a = TRADEGEN_PickRankedPlayer(teamA, kindA, 1);
    const int32_t b = TRADEGEN_PickRankedPlayer(teamB, kindB, 1);
    if (a < 0 || b < 0 || a == a1 || b == b1 ||
        std::abs(rating(teamA, a) + rating(teamA, a1) - rating(teamB, b) - rating(teamB, b1)) >= 20) {
        r->words[0] = -1;
        return;
    }
    r->words[2] = id_at(teamA, a);
    r->words[3] = -1;
    r->words[6] = id_at(teamB, b);
    r->words[7] = -1;
}

TradeRecord* TRADEGEN_GenerateOffer() {
    // Set first so that the early returns below hand back no trade; the player words may still
    // hold an earlier offer.
    record.words[0] = record.words[4] = -1;
    const int32_t phase = TRADEGEN_SeasonPhase();
    const int32_t a = TRADEGEN_PickRandomTeam();
    if (a < 0) return &record;
    // Marked before an offer is known to exist, so a club whose search fails is also passed over
    // by the next draws.
    TEAM_MarkTradeOffer(a);
    const int32_t kindA = TRADEGEN_BiggestNeed(a);
    if (kindA == TRADE_NEED_NONE) return &record;
    const int32_t b = TRADEGEN_PickPartnerTeam(a, kindA);
    const int32_t kindB = TRADEGEN_BiggestNeed(b);
    const auto pairs = [](int32_t kind) { return kind == TRADE_NEED_CATCHER || kind == TRADE_NEED_CLOSER; };
    const bool twoForTwo = pairs(kindA) || pairs(kindB);
    if (!pairs(kindA) && kindB == TRADE_NEED_NONE) return &record;
    int32_t slotB = TRADEGEN_PickRankedPlayer(b, kindA, 0);
    if (slotB < 0) return &record;
    // In phases 1 and 2 a player above 85 is held back and the club's second best is taken; from
    // phase 3 on the best is offered.
    if (rating(b, slotB) > 85 && phase < 3) slotB = TRADEGEN_PickRankedPlayer(b, kindA, 1);
    if (twoForTwo) {
        const int32_t slotA = TRADEGEN_FindReturnPlayer(a, b, slotB);
        if (slotA < 0) return &record;
        record.words[0] = static_cast<int16_t>(a);
        record.words[1] = id_at(a, slotA);
        record.words[4] = static_cast<int16_t>(b);
        record.words[5] = id_at(b, slotB);
        TRADEGEN_ExtendTrade(&record, kindA, kindB);
        return &record;
    }
    // The second choice may fall short of a clear upgrade, and then the best player goes back into
    // the offer.
    if (!TRADEGEN_IsClearUpgrade(a, b, slotB, kindA)) slotB = TRADEGEN_PickRankedPlayer(b, kindA, 0);
    const int32_t slotA = TRADEGEN_FindReturnPlayerClose(a, b, slotB);
    // The one for one fills just four words, so the rest must be wiped or ids of an earlier two
    // for two would remain.
    clear_record();
    if (slotA < 0) return &record;
    record.words[0] = static_cast<int16_t>(a);
    record.words[1] = id_at(a, slotA);
    record.words[4] = static_cast<int16_t>(b);
    record.words[5] = id_at(b, slotB);
    return &record;
}

int32_t TRADEGEN_SeasonPhase() {
    const uint8_t* season = LEAGUE_GetSeasonRecord();
    const int32_t day = season[SEASON_CALENDAR + 2];
    // The length index in bits 4 to 6 chooses how many days make a phase: index 2 gives 11, so day
    // 25 is 25 / 11 + 1 = 3.
    const int32_t length = static_cast<int32_t>((SEASON_RecordWord(SEASON_CURRENT_GAME) >> 4) & 7);
    const int32_t divisor = length == 0 ? 3 : length == 1 ? 6 : length == 2 ? 11 : 31;
    const int32_t phase = day / divisor + 1;
    // Days left over that would open a seventh phase are counted in the sixth.
    return phase == 7 ? 6 : phase;
}
