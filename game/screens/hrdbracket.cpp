/*
 * Keeps a knockout bracket inside HRD_setup, where entrants 2k and 2k + 1 form pairing k.
 * HRD_SetupRound fills a new bracket from the default entrants or moves the winners up, then
 * resets the scores to -1, which marks a pairing as unplayed. Scores arrive from HRD_SimulatePair
 * or from outside, and HRD_RoundComplete tells when each playable pairing has both. A zero seed in
 * the first place means the bracket is new, so the seeds double as its started mark.
 */
#include "game/screens/hrdbracket.h"

#include <cstring>
#include <initializer_list>

#include "game/league/league.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/match/derby.h"
#include "game/match/matchstate.h"
#include "game/screens/hrdsetup.h"
#include "game/screens/hrdsim.h"

namespace {

constexpr int32_t kTwelve = 0, kSixteen = 1, kLegends = 2;
constexpr int32_t kDefaults = 16;
// Each row is in seed order, so the first key is seed 1. The twelve-entrant row is filled up with
// -1, which is never looked up.
constexpr int32_t kDefaultKeys[3][kDefaults] = {
    {488, 123, 45, 8, 197, 618, 683, 344, 54, 578, 485, 648, -1, -1, -1, -1},
    {488, 123, 610, 45, 371, 8, 197, 681, 618, 683, 276, 344, 578, 54, 648, 149},
    {404, 383, 478, 400, 98, 391, 225, 154, 59, 671, 697, 160, 377, 623, 621, 297},
};
// Neighbours in these lists meet: 1 with 16 and 8 with 9 in the larger one. In the smaller one,
// pairings 0 and 3 hold seeds 1 to 4, which have the byes.
constexpr int32_t kSeedOrder12[12] = {1, 4, 8, 9, 5, 12, 2, 3, 7, 10, 6, 11};
constexpr int32_t kSeedOrder16[16] = {1, 16, 8, 9, 4, 13, 5, 12, 2, 15, 7, 10, 3, 14, 6, 11};
constexpr int32_t kByes[2] = {0, 3};
constexpr int32_t kTieBreakInnings = 10;
constexpr int32_t kFallbackTeam = 30;

// The team each default entrant of the league tournaments was found on at the last reset.
int32_t resolvedTeams[2][kDefaults] = {};
bool resolved = false;

ContestSetup& R() { return HRD_setup; }

bool shown_team(int32_t team) { return (team >= 0 && team <= 31) || team == HRD_LEGENDS_TEAM; }

struct Entrant {
    uint8_t team, display, slot, seed, user;
};

Entrant entrant(int32_t i) {
    return {R().entrantTeams[i], R().entrantDisplayTeams[i], R().entrantSlots[i], R().entrantSeeds[i],
            R().userEntrants[i]};
}

void put(int32_t i, const Entrant& e) {
    R().entrantTeams[i] = e.team;
    R().entrantDisplayTeams[i] = e.display;
    R().entrantSlots[i] = e.slot;
    R().entrantSeeds[i] = e.seed;
    R().userEntrants[i] = e.user;
}

Entrant default_entrant(int32_t kind, int32_t n) {
    const int32_t key = kDefaultKeys[kind][n];
    Entrant e{};
    e.seed = static_cast<uint8_t>(n + 1);
    if (kind == kLegends) {
        const int32_t slot = TEAM_FindTeam36SlotByKey(key);
        e.team = e.display = HRD_LEGENDS_TEAM;
        e.slot = static_cast<uint8_t>(slot < 0 ? 0 : slot);
        return e;
    }
    if (!resolved) HRD_ResolveDefaultEntrants();
    int32_t team = 0, slot = 0;
    LEAGUE_FindPlayerByKey(key, &team, &slot);
    e.team = static_cast<uint8_t>(team);
    e.slot = static_cast<uint8_t>(slot);
    // The display team is the present team if it can be shown, else the one found at the last
    // reset, else 30. A player now on a team that cannot be shown but found on 12 at the reset is
    // displayed with 12.
    const int32_t home = resolvedTeams[kind][n];
    e.display = static_cast<uint8_t>(shown_team(team) ? team : shown_team(home) ? home : kFallbackTeam);
    return e;
}

void first_round() {
    const int32_t kind = R().kind <= kLegends ? R().kind : kSixteen;
    const int32_t n = kind == kTwelve ? 12 : 16;
    const int32_t* order = kind == kTwelve ? kSeedOrder12 : kSeedOrder16;
    std::memset(R().entrantSeeds, 0, sizeof R().entrantSeeds);
    std::memset(R().userEntrants, 0, sizeof R().userEntrants);
    // The order holds seeds from 1 while the keys count from 0: place 1 of the sixteen takes order
    // 16, key 15 and seed 16.
    for (int32_t i = 0; i < n; ++i) put(i, default_entrant(kind, order[i] - 1));
    R().round = 0;
}

void next_round() {
    const int32_t pairs = HRD_RoundPairs();
    // Winners are gathered in a separate array because put() overwrites the same places that are
    // still being read.
    Entrant winners[HRD_ENTRANTS];
    int32_t n = 0;
    const bool byes = R().kind == kTwelve && R().round == 0;
    if (byes)
        for (int32_t pair : kByes) {
            winners[n++] = entrant(2 * pair);
            winners[n++] = entrant(2 * pair + 1);
        }
    for (int32_t k = 0; k < pairs; ++k)
        if (HRD_PairPlayable(k)) winners[n++] = entrant(HRD_PairWinner(k));
    std::memset(R().entrantSeeds, 0, sizeof R().entrantSeeds);
    for (int32_t i = 0; i < n; ++i) put(i, winners[i]);
    ++R().round;
}

void clear_tallies() {
    for (int32_t p = 0; p < 2; ++p) {
        for (int32_t offset : {DERBY_HOME_RUNS, DERBY_LONGEST, DERBY_STREAK_MAX})
            DERBY_WriteOf(offset, 2, p, 0);
        for (int32_t offset : {DERBY_TOTAL_DISTANCE, DERBY_POINTS, DERBY_TARGETS})
            DERBY_WriteOf(offset, 4, p, 0);
    }
    DERBY_Write(DERBY_STREAK, 2, 0);
}

int32_t tally(int32_t participant) { return DERBY_ReadOf(DERBY_HOME_RUNS, 2, participant); }

}  // namespace

int32_t HRD_RoundEntrants() {
    switch (R().round) {
    case 0: return R().kind == kTwelve ? 12 : 16;
    case 1: return 8;
    case 2: return 4;
    case 3: return 2;
    default: return 0;
    }
}

int32_t HRD_RoundPairs() { return HRD_RoundEntrants() / 2; }

int HRD_PairPlayable(int32_t pair) {
    if (pair < 0 || pair >= HRD_RoundPairs()) return 0;
    if (R().kind == kTwelve && R().round == 0)
        for (int32_t bye : kByes)
            if (pair == bye) return 0;
    return 1;
}

int HRD_PairPlayed(int32_t pair) {
    return pair >= 0 && pair < HRD_ENTRANTS / 2 && R().scores[2 * pair] >= 0 && R().scores[2 * pair + 1] >= 0;
}

int32_t HRD_PairWinner(int32_t pair) {
    return R().scores[2 * pair] > R().scores[2 * pair + 1] ? 2 * pair : 2 * pair + 1;
}

int HRD_RoundComplete() {
    for (int32_t k = 0; k < HRD_RoundPairs(); ++k)
        if (HRD_PairPlayable(k) && !HRD_PairPlayed(k)) return 0;
    // After the final there are no pairings left, and such a round counts as not complete.
    return HRD_RoundPairs() > 0 ? 1 : 0;
}

void HRD_SeedRound(int32_t previousRound) {
    // The first round is placed by the seeding order as it is filled; later pairs put the
    // better (lower) seed first.
    if (previousRound < 0) return;
    // Only a strictly lower seed in second place causes a swap: seeds 9 and 3 become 3 and 9.
    for (int32_t k = 0; k < HRD_RoundPairs(); ++k) {
        const Entrant a = entrant(2 * k), b = entrant(2 * k + 1);
        if (b.seed >= a.seed) continue;
        put(2 * k, b);
        put(2 * k + 1, a);
    }
}

void HRD_SetupRound() {
    // The old round number is taken before next_round() raises it. The scores may be cleared only
    // afterwards, because next_round() reads them to find the winners.
    const bool fresh = R().entrantSeeds[0] == 0;
    const int32_t previous = fresh ? -1 : R().round;
    if (fresh)
        first_round();
    else
        next_round();
    for (int32_t& score : R().scores) score = -1;
    R().pairing = 0;
    R().changed = 1;
    HRD_SeedRound(previous);
}

void HRD_ResolveDefaultEntrants() {
    // The legends' tournament is left out since its entrants stay on one fixed team. Keys of -1
    // keep the fallback team.
    for (int32_t kind : {kTwelve, kSixteen})
        for (int32_t n = 0; n < kDefaults; ++n) {
            int32_t team = kFallbackTeam, slot = 0;
            if (kDefaultKeys[kind][n] >= 0) LEAGUE_FindPlayerByKey(kDefaultKeys[kind][n], &team, &slot);
            resolvedTeams[kind][n] = team;
        }
    resolved = true;
}

void HRD_EntrantToParticipant(int32_t participant, int32_t entrant_) {
    if (participant < 0 || participant > 1 || entrant_ < 0 || entrant_ >= HRD_ENTRANTS) return;
    const Entrant e = entrant(entrant_);
    const int32_t p = participant;
    R().teams[p] = e.team;
    R().displayTeams[p] = e.display;
    R().slots[p] = e.slot;
    // Pad 255 stands for the computer.
    R().pads[p] = e.user ? 0 : 255;
    R().inUse[p] = 1;
    HRD_StoreFieldShares(p, e.team, e.slot);
}

void HRD_SimulatePair(int32_t pair) {
    if (!HRD_PairPlayable(pair) || HRD_PairPlayed(pair)) return;
    // The first entrant of the pairing plays as participant 1 and the second as participant 0; the
    // scores below are stored with the same crossing.
    HRD_EntrantToParticipant(1, 2 * pair);
    HRD_EntrantToParticipant(0, 2 * pair + 1);
    R().count = 2;
    SETUP_PrepareContestMatch(reinterpret_cast<const uint8_t*>(&R()));
    clear_tallies();
    // The setting 0 to 4 gives 1, 3, 5, 7 or 9 innings, and a larger value gives 1.
    const int32_t innings = 2 * (SETTINGS_block.innings <= 4 ? SETTINGS_block.innings : 0) + 1;
    // A tie after the last regular inning leads to more innings. From inning 10 on, if neither has
    // a home run, one participant picked at random is given one, so a scoreless contest cannot go
    // on for ever.
    for (int32_t inning = 1;; ++inning) {
        MATCH_state.inning = static_cast<uint8_t>(inning);
        HRD_SimulateContest();
        if (inning >= innings && tally(0) != tally(1)) break;
        if (inning >= kTieBreakInnings && tally(0) == 0 && tally(1) == 0) {
            DERBY_WriteOf(DERBY_HOME_RUNS, 2, HRD_Random15() & 1, 1);
            break;
        }
    }
    R().scores[2 * pair] = tally(1);
    R().scores[2 * pair + 1] = tally(0);
    R().changed = 1;
}

void HRD_SimulateAllPairs() {
    for (int32_t k = 0; k < HRD_RoundPairs(); ++k)
        if (HRD_PairPlayable(k) && !HRD_PairPlayed(k)) HRD_SimulatePair(k);
}
