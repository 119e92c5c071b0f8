/*
 * Decides by weighted chance what a computer-run side does around the next pitch, and rates the
 * momentum of a finished play. Situations are cut into small buckets (bases, outs, count, score,
 * inning, ratings) whose table entries are added up and passed to roll as a chance.
 * MANAGER_PrePitch drives the batting side: MANAGER_CpuOffense writes cpuBatStrategy and
 * cpuSwingKind into the match state, then MANAGER_CpuBatterAim reads the strategy, may replace the
 * swing kind and sets the aim, so that order matters. The pitch-out, walk, pinch-hit and
 * pitching-change tests just answer yes or no and leave the action to their caller.
 */
#include "game/match/cpumgr.h"

#include <algorithm>

#include "game/league/difficulty.h"
#include "game/league/reward.h"
#include "game/league/settings.h"
#include "game/league/stats.h"
#include "game/match/bat.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/managerutil.h"

using namespace mgr;

namespace {

// Tables indexed by a score bucket keep a dead entry 0: buckets count from 1.
constexpr int8_t kBuntSituation[16] = {3, 15, 5, 5, -25, -50, -75, -100, 3, 5, -50, -50, -10, -50, -50, -100};
constexpr int8_t kBuntScore[5] = {0, 3, 7, 7, 7};
constexpr int8_t kBuntInning[6] = {0, 3, 5, 5, 5, 10};
// Chance by field 20 in steps of 32 on the 255 scale. The first non-zero entry is reached at a
// stored rating of 50 and the last at 87.
constexpr int8_t kPowerChance[8] = {0, 0, 0, 0, 1, 5, 25, 40};
// Three strike counts for each ball count, 0 to 3. A negative entry is a veto and not a weight:
// hit_and_run_test gives up before the other terms are added.
constexpr int8_t kHitRunCount[12] = {-50, -10, -15, 2, 1, -25, 4, 5, 3, -100, 4, 100};
constexpr int8_t kHitRunContact[5] = {10, 5, 2, 2, 0};
constexpr int8_t kHitRunField19[5] = {5, 2, 2, 0, -5};
constexpr int8_t kHitRunSpeed[5] = {-5, 0, 7, 10, 15};
constexpr int8_t kHitRunScore[5] = {0, 0, 10, 7, -10};
constexpr int8_t kHitRunOuts[3] = {4, 3, -27};
constexpr int8_t kPitchOutCount[4] = {0, 5, 5, 5};
constexpr int8_t kPitchOutSpeed[4] = {10, 5, -20, -40};
constexpr int8_t kPitchOutArm[4] = {0, 0, 5, 10};
constexpr int8_t kPitchOutScore[5] = {0, 0, 5, 0, -50};
constexpr int8_t kWalkDiff[4] = {2, -15, -25, -50};
constexpr int8_t kWalkPlatoon[2] = {-25, 5};
constexpr int8_t kWalkScore[5] = {0, -75, 5, 5, -10};
constexpr int8_t kWalkInning[4] = {-50, 5, 7, 5};
// Eight base states each for none, one and two outs. MANAGER_CpuIntentionalWalk turns loaded bases
// away before the lookup.
constexpr int8_t kWalkSituation[24] = {-100, -75, -50, -75,  -50,  -50,  5,   -100, -75, -75, -50, -50,
                                       5,    5,   5,   -100, -100, -100, -50, -50,  -50, -75, 5,   -100};
constexpr int8_t kPinchScore[6] = {0, -25, 0, 24, 43, 65};
constexpr int8_t kPinchInning[5] = {0, 0, 7, 14, 24};
constexpr int8_t kPinchDiff[4] = {-100, -75, 0, 0};
constexpr int8_t kPinchPlatoon[2] = {13, 14};

// Indexed by energy_bucket, so a nearly spent starter contributes 127 and one at 70 percent or
// more takes 15 off.
constexpr int16_t kStartEnergy[12] = {127, 120, 100, 75, 75, 60, 50, 35, 15, 10, -10, -15};
constexpr int8_t kStartInnings[6] = {-25, -10, -10, -5, 7, 20};
constexpr int8_t kStartRuns[3] = {-10, 10, 15};
constexpr int8_t kStartPitches[5] = {0, 0, 0, 0, 5};
constexpr int8_t kStartScore[6] = {0, -20, 0, 7, 7, 10};
constexpr int8_t kStartBatter[4] = {0, 0, 0, 0};

// Relievers: the closers' tables (roles 2 and 3) and the others'.
struct ReliefTables {
    int8_t energy[12];
    int8_t outs[7];
    int8_t runs[3];
    int8_t halfHits[3];
    int8_t batter[4];
    int8_t platoon[2];
    bool scoreTerm;
};
constexpr ReliefTables kClose = {{100, 50, 40, 25, 15, 15, 5, 0, 0, 0, -20, -50},
                                 {0, 0, 10, 10, -10, 0, 5},
                                 {15, 15, 50},
                                 {5, 5, 40},
                                 {25, -30, -5, 0},
                                 {0, 15},
                                 true};
constexpr ReliefTables kOther = {{100, 10, 15, 50, 25, 40, 60, 10, 20, 25, 40, -10},
                                 {0, 5, 15, -10, 10, 0, 5},
                                 {10, 40, 60},
                                 {30, 50, 60},
                                 {0, 10, 10, 15},
                                 {5, 5},
                                 false};
// Indexed by MANAGER_ScoreBucket(-3, 3) plus one for a lead of two or more. The extra step splits
// a one-run lead (entry 3, worth 30) from a two-run lead (entry 4, worth 5), which the plain
// bucket would merge.
constexpr int8_t kCloseScore[6] = {0, 15, 30, 30, 5, 10};

// Momentum: rows of 18 signed bytes, columns outs at batter-up (3), inning group (4), the
// batting side's lead at batter-up (7: -5 or less .. 5 or more) and runs on the play (4).
// Rows of the first table: batter on first, second, third, home run, grand slam, and (for
// a retired batter) the tag out at third. A retired batter's outs term comes from the
// second table: rows strikeout swinging, strikeout looking, (unused), two or more outs,
// (unused), tag out at third. The values are ours: late innings, close games and runs weigh most.
constexpr int8_t kMomentum[6][18] = {
    {1, 2, 3, 0, 1, 2, 4, 0, 1, 2, 3, 2, 1, 0, 0, 1, 2, 3},
    {2, 3, 4, 0, 1, 2, 4, 0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 4},
    {3, 4, 4, 0, 1, 3, 5, 0, 1, 3, 4, 3, 1, 0, 1, 2, 3, 4},
    {3, 3, 3, 1, 2, 4, 6, 0, 2, 4, 5, 4, 2, 0, 2, 4, 6, 8},
    {4, 4, 4, 2, 3, 5, 8, 1, 3, 5, 6, 5, 3, 1, 4, 6, 8, 10},
    {2, 2, 2, 0, 1, 2, 4, 0, 1, 2, 3, 2, 1, 0, 0, 1, 2, 2},
};
// Only the first three columns are read. The same row number then picks the inning, lead and runs
// terms from kMomentum: a swinging strikeout with one out at batter-up takes 2 from here and the
// rest from row 0 there.
constexpr int8_t kMomentumRetired[6][18] = {
    {1, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {4, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Can be null, so the decisions that may be asked without a batter test the result first.
PlayerActor* batter() { return actor(M().batter); }

// Takes bases 1 to 3. A runner already put out may still fill the slot, so the flags decide and
// not the slot alone.
bool on_base(int32_t base) {
    const PlayerActor* r = actor(M().runnerSlot[base]);
    return r && (r->flags & ACTOR_ACTIVE) && !(r->flags & ACTOR_OUT);
}

// first + 2 second + 4 third.
int32_t bases() { return (on_base(1) ? 1 : 0) | (on_base(2) ? 2 : 0) | (on_base(3) ? 4 : 0); }

int32_t runs(int32_t team) { return M().totals[team].runs; }
int32_t batting_lead() { return runs(batting_side()) - runs(fielding_side()); }

int32_t scaled(const PlayerActor* a, int32_t f) { return scale255(actor_field(a, f)); }
// Clears the low five bits, giving steps of 32: 100 becomes 96. Comparisons against such a level
// therefore move in whole steps.
int32_t level32(int32_t r255) { return r255 & ~31; }

int32_t pitcher_hand() { return actor_field(slot_actor(fielding_side(), 1), 14) & 1; }

// 0 right, 1 left: switch hitters stand opposite the pitcher's hand.
int32_t bats_from(const PlayerActor* a) {
    // Side 2 marks a switch hitter: against a right-hander (0) he bats left (1).
    const int32_t side = actor_field(a, 8);
    return side == 2 ? 1 - pitcher_hand() : side & 1;
}

// A null actor counts as strength 0, which lands in the weakest bucket.
int32_t strength_of(const PlayerActor* a) {
    return a ? MANAGER_BatterStrength(side_of(a), roster_slot(a)) : 0;
}

bool take_test(const PlayerActor* b) {
    const MatchState& m = M();
    const int32_t r = MATCH_Rand15();
    // On 3-0, or on 3-1 with a strength of 300 or more, the batter takes on every draw but the top
    // one.
    if ((m.balls == 3 && m.strikes == 0) || (m.balls == 3 && m.strikes == 1 && strength_of(b) > 299))
        return r != 32767;
    const int32_t k = DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_CPU_PLAY);
    // The threshold falls as the difficulty field rises: at 0 it is 1638 of 32768 draws, about 5
    // percent, and at 5 it is 0, so no draw passes.
    return r < (163835 - 32767 * k) / 100;
}

// Pairs innings 1-2, 3-4, 5-6 and 7-8 into columns 0 to 3, gives the ninth its own column 4 and
// puts extra innings in column 5.
int32_t inning_column_bunt() {
    const int32_t i = M().inning;
    return i < 9 ? (i - 1) / 2 : i == 9 ? 4 : 5;
}

// 0: no bunt; else the code.
uint8_t bunt_test(const PlayerActor* b) {
    const MatchState& m = M();
    // With two outs a sacrifice gains nothing, and a foul bunt with two strikes is a strikeout.
    if (m.outs >= 2 || m.strikes >= 2) return 0;
    const int32_t on = bases();
    // With the bases empty only a batter whose speed field is 85 or more tries to bunt his way on.
    if (actor_field(b, 25) < 85 && on == 0) return 0;
    if (actor_field(b, 20) >= 80) return 0;
    // A batting pitcher sacrifices a runner on first or second whenever third is empty.
    const bool always = actor_field(b, 10) == POS_P && (on & 3) && !(on & 4);
    // The roll comes first in the condition, so it is made even when the pitcher's sacrifice is
    // already certain.
    if (!roll(MANAGER_BuntPercent()) && !always) return 0;
    // A runner on third alone calls for a squeeze, and about one in ten of these is the suicide
    // form. With first or second also occupied the next line picks the sacrifice instead.
    if (on == 4) return MATCH_Rand15() < 3276 ? MANAGER_SUICIDE_SQUEEZE : MANAGER_SQUEEZE;
    return (on & 3) ? MANAGER_SACRIFICE : MANAGER_BUNT_HIT;
}

bool power_test(const PlayerActor* b) {
    int32_t p = kPowerChance[std::min<int32_t>(actor_field(b, 20) * 255 / 3168, 7)];
    const int32_t lead = batting_lead();
    // The two halvings add up: a chance of 40 drops to 20 with a lead of two to six and to 10 from
    // seven up.
    if (lead > 1) p /= 2;
    if (lead > 6) p /= 2;
    return roll(p);
}

bool hit_and_run_test(const PlayerActor* b) {
    const MatchState& m = M();
    const int32_t on = bases();
    // Two outs and a full count make the play certain with a runner on any base. This has to
    // precede the next line, which turns away everything except a lone runner on first.
    if (m.outs == 2 && m.balls == 3 && m.strikes == 2 && on != 0) return true;
    if (on != 1) return false;
    const int32_t count = kHitRunCount[std::min<int32_t>(m.balls, 3) * 3 + std::min<int32_t>(m.strikes, 2)];
    if (count < 0) return false;
    const PlayerActor* runner = actor(m.runnerSlot[1]);
    // Example: 3-1 count (4), one out (3), tied score (10), top ratings in fields 18 (10) and 19
    // (5) and a top-speed runner (-5) add up to 27. A slower runner raises the sum.
    const int32_t p = count + kHitRunContact[MANAGER_RatingBucket(scaled(b, 18), 4)] +
                      kHitRunOuts[std::min<int32_t>(m.outs, 2)] + kHitRunScore[MANAGER_ScoreBucket(-3, 3)] +
                      kHitRunSpeed[MANAGER_RatingBucket(scaled(runner, 25), 4)] +
                      kHitRunField19[MANAGER_RatingBucket(scaled(b, 19), 4)];
    return roll(p);
}

bool score_runner_test() {
    const int32_t on = bases();
    // Needs fewer than two outs and a runner on third, either alone or with the bases loaded.
    if (M().outs >= 2 || (on != 4 && on != 7)) return false;
    return roll(on == 4 ? 33 : 75);
}

bool aim_low_test(const PlayerActor* b) {
    // First and second, or loaded bases, fall to the default and leave the choice to
    // power_with_runners_test.
    switch (bases()) {
    case 0:
    case 4: return roll(50);
    case 2: return roll(85);
    case 1: return roll(bats_from(b) == 1 ? 50 : 85);
    case 5:
    case 6: return M().outs == 2;
    default: return false;
    }
}

bool power_with_runners_test(const PlayerActor* b) {
    // Reached after aim_low_test has failed, so a lone runner on first or second ends in one of
    // the two plans. With the bases empty or just third occupied the strategy stays 0.
    switch (bases()) {
    case 1:
    case 2: return true;
    case 5:
    case 6: return roll(25);
    case 3:
    // Levels are multiples of 32, so 97 means 128 or more: a scaled rating of 127 fails and 128
    // passes.
    case 7: return level32(scaled(b, 20)) >= 97;
    default: return false;
    }
}

void contact_adjustment(const PlayerActor* b) {
    MatchState& m = M();
    if (m.cpuSwingKind == 3) return;
    const int32_t c = level32(scaled(b, 18));
    // Switches to swing kind 1 for a scaled rating below 64 once there is a strike, and for one
    // below 128 with two strikes.
    if ((c <= 32 && m.strikes >= 1) || (c <= 96 && m.strikes >= 2)) m.cpuSwingKind = 1;
}

// The lead column of the momentum tables.
int32_t lead_column(int32_t lead) {
    // Zero has a column to itself and the leads on either side are paired: -4 gives column 1, 0
    // gives 3 and 2 gives 4.
    if (lead <= -5) return 0;
    if (lead <= -3) return 1;
    if (lead <= -1) return 2;
    if (lead == 0) return 3;
    if (lead <= 2) return 4;
    if (lead <= 4) return 5;
    return 6;
}

bool out_at_third_on_play() {
    const MatchState& m = M();
    // outBase is indexed by the out's number within the half, so this play's outs are the last
    // outsOnPlay entries. With two outs, one of them on this play, just entry 1 is looked at. The
    // bounds keep the index within 0 to 2.
    for (int32_t k = m.outs - m.outsOnPlay; k < m.outs && k < 3; ++k)
        if (k >= 0 && m.outBase[k] == 3) return true;
    return false;
}

int32_t energy_bucket(const PitcherRecord* p) {
    const int32_t stamina255 = scale255(PLAYER_GetPitcherField(p, 58));
    // Remaining stamina as a percentage of a full value rounded up to the next multiple of 32. A
    // scaled rating of 255 gives 256, so a stamina of 128 is 50 percent.
    const int32_t e = p->stamina * 100 / (32 * (stamina255 / 32 + 1));
    // Steps of five below 40 percent and of ten below 70, since the low end matters more: 38 gives
    // 7, 50 gives 9, and 70 or more gives 11.
    return e < 40 ? e / 5 : e < 70 ? e / 10 + 4 : 11;
}

int32_t starter_change_chance(int32_t team, int32_t slot, const PitcherRecord* p, const PlayerActor* b) {
    const int32_t outs = STATS_GetMatchStat(team, slot, 1, 48, 9);
    const int32_t allowed = STATS_GetMatchStat(team, slot, 1, 49, 9);
    const int32_t i = outs / 3;
    // Complete innings in groups: 0-2, 3-5 and 6 give 0, 1 and 2, then 7, 8 and 9 or more give 3,
    // 4 and 5. The term turns from holding the starter to removing him at eight innings.
    const int32_t innings = std::min<int32_t>(i < 7 ? i / 3 : i - 4, 5);
    const int32_t pitches = M().sidePitches[team];
    const int32_t pitchBucket = pitches < 31     ? 0
                                : pitches < 61   ? 1
                                : pitches < 101  ? 2
                                : pitches <= 120 ? 3
                                                 : 4;
    int32_t chance = kStartEnergy[energy_bucket(p)] + kStartInnings[innings] + kStartPitches[pitchBucket] +
                     kStartScore[MANAGER_ScoreBucket(-3, 5)] +
                     kStartBatter[MANAGER_StrengthBucket(strength_of(b))];
    // A starter who has allowed nothing gets no term at all. One or two subtract 10, three or four
    // add 10, and five or more add 15.
    if (allowed > 0) chance += kStartRuns[allowed >= 5 ? 2 : (allowed - 1) / 2];
    return chance;
}

int32_t relief_change_chance(const ReliefTables& t, int32_t team, int32_t slot, const PitcherRecord* p,
                             const PlayerActor* b) {
    const MatchState& m = M();
    const int32_t outs = STATS_GetMatchStat(team, slot, 1, 48, 9);
    int32_t chance = t.energy[energy_bucket(p)];
    // Outs 1 to 5 have an entry each, 6 to 8 share one and 9 or more share the last. Without an
    // out yet, nothing is added.
    if (outs > 0) chance += t.outs[outs < 6 ? outs - 1 : outs <= 8 ? 5 : 6];
    const int32_t halfRuns = m.halfRuns[0], halfHits = m.halfCounters[1];
    if (halfRuns > 0) chance += t.runs[std::min(halfRuns - 1, 2)];
    if (halfHits > 0) chance += t.halfHits[std::min((halfHits - 1) / 2, 2)];
    const int32_t d = runs(fielding_side()) - runs(batting_side());
    if (t.scoreTerm) chance += kCloseScore[MANAGER_ScoreBucket(-3, 3) + (d >= 2 ? 1 : 0)];
    // The batter's strength and the hand match-up count only while the fielding side leads by less
    // than two.
    if (d < 2) {
        chance += t.batter[MANAGER_StrengthBucket(strength_of(b))];
        // Entry 1 applies when the batter stands opposite the pitcher's throwing hand.
        chance += t.platoon[(actor_field(slot_actor(team, 1), 14) & 1) != bats_from(b) ? 1 : 0];
    }
    return chance;
}

}  // namespace

int32_t MANAGER_BatterStrength(int32_t team, int32_t rosterSlot) {
    const int32_t a = scale255(field(team, rosterSlot, 20));
    const int32_t b = scale255(field(team, rosterSlot, 18));
    const int32_t c = scale255(field(team, rosterSlot, 19));
    // Field 18 counts double, so four full shares of 255 make 1020. Multiplying first keeps the
    // precision: three ratings of 128 give 300 * 512 / 1020 = 150, hence 200.
    return 50 + 300 * (a + 2 * b + c) / 1020;
}

int32_t MANAGER_StrengthBucket(int32_t s) { return s < 151 ? 0 : s <= 250 ? 1 : s <= 300 ? 2 : 3; }

// Groups leads in pairs from lo: with -3..3, leads of -3 and -2 give 1, -1 and 0 give 2, 1 and 2
// give 3, and 3 gives 4. A table therefore needs (hi - lo + 2) / 2 + 1 entries, and widening the
// range without lengthening the table reads past its end.
int32_t MANAGER_ScoreBucket(int32_t lo, int32_t hi) {
    const int32_t d = std::clamp(runs(fielding_side()) - runs(batting_side()), lo, hi);
    return (d - lo + 2) / 2;
}

// Works in steps of 32, so a rating of 255 gives 0, 200 gives 1, 128 gives 4 and anything below 32
// gives 10 before the cap. The cap has to be the last index of the table being read.
int32_t MANAGER_RatingBucket(int32_t r255, int32_t cap) {
    // Ratings stored in 7 bits can scale past 255: the step stays on the table.
    return std::min(cap, (100 - std::clamp(r255 / 32, 0, 7) * 100 / 7) / 10);
}

int32_t MANAGER_BuntPercent() {
    const MatchState& m = M();
    const PlayerActor* b = batter();
    const int32_t on = bases();
    const int32_t speed = actor_field(b, 25);
    // Example: runner on first, none out (15), tied (7) in the ninth (5) gives 27. One and two
    // outs share the second half of the situation table.
    int32_t p = kBuntSituation[on + 8 * std::min<int32_t>(m.outs, 1)] +
                kBuntScore[MANAGER_ScoreBucket(-3, 3)] + kBuntInning[inning_column_bunt()];
    // The pitcher's bonus covers just the cases in which bunt_test does not already make his
    // sacrifice certain.
    if (actor_field(b, 10) == POS_P && !((on & 3) && !(on & 4))) p += 30;
    // The two speed bonuses add up, so 95 or more gives 10.
    if (speed >= 85) p += 5;
    if (speed >= 95) p += 5;
    return p;
}

void MANAGER_CpuOffense() {
    MatchState& m = M();
    m.cpuSwingKind = 2;
    const PlayerActor* b = batter();
    if (!b) return;
    // For a human side only the swing kind is set, from ratings and strikes; cpuBatStrategy is
    // left as it was.
    if (MATCH_IsSideHuman(batting_side())) {
        contact_adjustment(b);
        return;
    }
    m.cpuBatStrategy = 0;
    // The first test that passes wins, so the order is the priority. A later test's chance applies
    // just to what the earlier ones let through.
    if (take_test(b)) {
        m.cpuBatStrategy = MANAGER_TAKE;
    } else if (const uint8_t bunt = bunt_test(b)) {
        m.cpuBatStrategy = bunt;
    } else if (power_test(b)) {
        m.cpuBatStrategy = MANAGER_POWER;
        // Leaves before contact_adjustment, so a power swing keeps kind 2 even with two strikes.
        return;
    } else if (hit_and_run_test(b)) {
        m.cpuBatStrategy = MANAGER_HIT_AND_RUN;
    } else if (score_runner_test()) {
        m.cpuBatStrategy = MANAGER_SCORE_RUNNER;
    } else if (aim_low_test(b)) {
        m.cpuBatStrategy = MANAGER_AIM_LOW;
    } else if (power_with_runners_test(b)) {
        m.cpuBatStrategy = MANAGER_POWER;
        return;
    }
    contact_adjustment(b);
}

bool MANAGER_CpuPitchOut() {
    const MatchState& m = M();
    // Needs a lone runner on first and a count that is not behind. That leaves 0-0, 0-1, 0-2, 1-1
    // and 1-2.
    if (bases() != 1 || m.balls >= 2 || m.balls > m.strikes) return false;
    const PlayerActor* runner = actor(m.runnerSlot[1]);
    const PlayerActor* catcher = actor(m.catcher);
    const int32_t sum = kPitchOutCount[std::min(m.strikes + m.balls, 3)] +
                        kPitchOutSpeed[MANAGER_RatingBucket(scaled(runner, 25), 3)] +
                        kPitchOutArm[MANAGER_RatingBucket(scaled(catcher, 22), 3)] +
                        kPitchOutScore[MANAGER_ScoreBucket(-3, 3)];
    // Example: an 0-1 count (5), the fastest runner (10), the strongest catcher (0) and a tied
    // score (5) make 20, scaled to 15.
    return roll(sum * 3 / 4);
}

bool MANAGER_CpuIntentionalWalk(int32_t nextBatterSlot) {
    const MatchState& m = M();
    const int32_t on = bases();
    // Walking a batter with the bases loaded would force in a run, and a pitcher ahead with two
    // strikes goes on pitching.
    if (on == 7 || (m.strikes == 2 && m.balls <= 1)) return false;
    const PlayerActor* b = batter();
    if (!b) return false;
    const int32_t diff = strength_of(b) - MANAGER_BatterStrength(batting_side(), nextBatterSlot);
    // No walk is given when the batter on deck is the stronger one.
    if (diff < 0) return false;
    const int32_t i = m.inning;
    // A strength gap of 200 or more reads entry 0, 134 to 199 entry 1, 67 to 133 entry 2 and less
    // entry 3. The best entries of the five tables add up to 24, so the scaled chance tops out at
    // 9.
    const int32_t p = kWalkDiff[diff < 200 ? std::min((200 - diff) / 67 + 1, 3) : 0] +
                      kWalkPlatoon[pitcher_hand() != bats_from(b) ? 1 : 0] +
                      kWalkScore[MANAGER_ScoreBucket(-3, 3)] +
                      kWalkInning[i < 7    ? 0
                                  : i <= 8 ? 1
                                  : i == 9 ? 2
                                           : 3] +
                      kWalkSituation[on + 8 * std::min<int32_t>(m.outs, 2)];
    return roll(p * 2 / 5);
}

bool MANAGER_CpuPinchHit(int32_t candidateSlot) {
    const MatchState& m = M();
    const PlayerActor* b = batter();
    if (!b) return false;
    const int32_t team = batting_side();
    // Kept at 1 or more because it divides the inning below.
    const int32_t innings = std::max<int32_t>(m.inningsToPlay, 1);
    const bool notAhead = runs(team) <= runs(1 - team);
    const bool scored = runs(0) + runs(1) > 0;
    // Scales the seventh of nine to the game's length: a five-inning game is late from the fourth,
    // since 36 >= 35.
    const bool late = m.inning * 9 >= innings * 7;
    const bool hitting = innings < 7 || STATS_GetMatchStat(team, roster_slot(b), 1, 17, 15) > 0;
    if (notAhead && scored && late && hitting) return true;
    // The inning converted to a nine-inning game: the third of five gives 27 / 5 = 5, the earliest
    // that goes on to a roll.
    const int32_t inning9 = m.inning * 9 / innings;
    const int32_t diff = MANAGER_BatterStrength(team, candidateSlot) - strength_of(b);
    if (inning9 < 5 || diff < 0) return false;
    const int32_t side = field(team, candidateSlot, 8);
    const bool platoon = side == 2 || (side & 1) != pitcher_hand();
    // Example: two runs behind (43) in the eighth of nine (14), a gap of 120 (0) and a favourable
    // side (14) give 71. A gap under 50 costs 100 and nearly rules the change out.
    const int32_t p = kPinchScore[MANAGER_ScoreBucket(-5, 3)] + kPinchInning[std::min(inning9 - 5, 4)] +
                      kPinchDiff[std::min(diff, 150) / 50] + kPinchPlatoon[platoon ? 1 : 0];
    return roll(p);
}

bool MANAGER_CpuWantsChange() {
    const int32_t team = fielding_side();
    const PlayerActor* pitcher = slot_actor(team, 1);
    const int32_t slot = roster_slot(pitcher);
    const PitcherRecord* p = pitcher_record(team, slot);
    if (!p) return false;
    const PlayerActor* b = batter();
    const MatchState& m = M();
    const int32_t role = PLAYER_GetPitcherField(p, 67);
    // A side that has not allowed a hit keeps its pitcher, whatever his energy or role.
    if (m.hitsAllowed[team] == 0) return false;
    if (role == 1) {
        // Either limit removes a starter without a roll.
        if (m.halfRuns[0] >= 6 || STATS_GetMatchStat(team, slot, 1, 49, 9) >= 8) return true;
        return roll(starter_change_chance(team, slot, p, b));
    }
    return roll(relief_change_chance(role == 2 || role == 3 ? kClose : kOther, team, slot, p, b));
}

void MANAGER_CpuBatterAim() {
    MatchState& m = M();
    const PlayerActor* b = batter();
    const int32_t c = level32(scaled(b, 19));
    int32_t column;
    if (bats_from(b) == 1) {
        // About two thirds of the draws use the first pair of columns, and the rest split evenly
        // between the centre (4) and the other side. The right-handed branch mirrors the columns
        // around 4: 1 becomes 7 and 2 becomes 6.
        if (MATCH_Rand15() < 21626)
            column = c > 128 ? 1 : 2;
        else if (MATCH_Rand15() < 16383)
            column = 4;
        else
            column = c > 160 ? 7 : 6;
    } else {
        if (MATCH_Rand15() < 21626)
            column = c > 128 ? 7 : 6;
        else if (MATCH_Rand15() >= 16383)
            column = c > 160 ? 1 : 2;
        else
            column = 4;
    }
    int32_t row = 2;
    // The strategy overrides the default row 2 and, for some codes, the drawn column and the swing
    // kind that MANAGER_CpuOffense chose.
    switch (m.cpuBatStrategy) {
    case MANAGER_POWER: row = 1; break;
    case MANAGER_AIM_LOW: row = 3; break;
    case MANAGER_SCORE_RUNNER:
        m.cpuSwingKind = 1;
        row = 1;
        break;
    case MANAGER_HIT_AND_RUN:
    case 11:
        m.cpuSwingKind = 1;
        column = 8;
        row = 3;
        break;
    case 9: m.cpuSwingKind = 1; break;
    case MANAGER_SACRIFICE:
        m.cpuSwingKind = 3;
        row = 3;
        // The bunt goes to column 2 with a runner on second, otherwise to 6.
        column = on_base(2) ? 2 : 6;
        break;
    case MANAGER_BUNT_HIT:
        m.cpuSwingKind = 3;
        row = (MATCH_Rand15() & 8) ? 1 : 2;
        column = 7;
        break;
    case MANAGER_SQUEEZE:
    case MANAGER_SUICIDE_SQUEEZE:
        m.cpuSwingKind = 3;
        row = 1;
        column = 2;
        break;
    default: break;
    }
    // Applied after the strategy, so it also narrows fixed columns: a hit-and-run's 8 becomes 5
    // for a field 19 rating below 32 and 6 for one below 64.
    if (c == 0)
        column = std::clamp(column, 3, 5);
    else if (c == 32)
        column = std::clamp(column, 2, 6);
    m.aimRow = static_cast<uint8_t>(row);
    m.aimColumn = static_cast<uint8_t>(column);
    BAT_SetSwingStart(0);
}

void MANAGER_ResetSetups() {
    MatchState& m = M();
    m.cpuBatStrategy = 0;
    m.cpuSwingKind = 2;
    // Zero lies outside the rows 1 to 3 and columns 1 to 8 that MANAGER_CpuBatterAim writes.
    m.aimRow = m.aimColumn = 0;
}

void MANAGER_PrePitch() {
    // The home-run contest has no manager, so strategy and aim stay untouched.
    if (M().contest) return;
    MANAGER_CpuOffense();
    if (!MATCH_IsSideHuman(batting_side())) MANAGER_CpuBatterAim();
}

int32_t MANAGER_PlayMomentum() {
    MatchState& m = M();
    const PlayerActor* b = batter();
    if (!b) return 0;
    const int32_t k = m.runsOnPlay > 3 ? m.runsOnPlay - 1 : m.runsOnPlay;
    const int32_t outsThen = std::min<int32_t>(m.presentation[PLAY_SHOW_OUTS], 2);
    // The byte holds a signed difference, home less visitors. Without the cast a deficit of 1
    // would read as 255.
    const int32_t homeLead = static_cast<int8_t>(m.presentation[PLAY_SHOW_RUN_DIFFERENCE]);
    const int32_t batting = batting_side();
    const int32_t battingLead = batting == 0 ? homeLead : -homeLead;
    // Innings 1-3, 4-6 and 7-9 give 0 to 2, and extra innings give 3.
    const int32_t inningColumn = std::min((m.inning - 1) / 3, 3);
    int32_t row = -1;
    bool retired = false;
    const bool onBase = !(b->flags & ACTOR_OUT) && b->base >= 1 && b->base <= 3 && !m.pickoffAttempted;
    if (m.homeRun || m.groundRuleDouble) {
        row = k == 4 ? 4 : 3;
    } else if (onBase) {
        // A batter who reached on a force out or with four balls earns no momentum.
        if (m.forceOutMade || m.balls >= 4) return 0;
        row = b->base - 1;
    } else {
        retired = true;
        // The strikeout is tested first, so a strikeout that is part of a double play still uses a
        // strikeout row.
        if (m.strikeout)
            row = m.swingActive ? 0 : 1;
        else if (m.outsOnPlay >= 2)
            row = 3;
        else if (out_at_third_on_play())
            row = 5;
        else
            return 0;
    }
    const int8_t* r = kMomentum[row];
    // The table's lead is seen from the favoured side, so it is negated when the defence made the
    // play.
    const int32_t lead = retired ? -battingLead : battingLead;
    // Example: a single with one out (2) in the eighth (2), tied (3), scoring one run (1) gives 8:
    // +8 if the home side bats, -8 if the visitors do.
    int32_t sum = (retired ? kMomentumRetired[row][outsThen] : r[outsThen]) + r[3 + inningColumn] +
                  r[7 + lead_column(lead)] + r[14 + std::min(k, 3)];
    if (sum < 0) sum = 0;
    // Side 0 is the home team, and a retired batter credits the fielders.
    const int32_t favoured = retired ? 1 - batting : batting;
    return favoured == 0 ? sum : -sum;
}

bool MANAGER_CatchUpActive(int32_t role) {
    const MatchState& m = M();
    if (!REWARD_IsActiveForTeam(26, m.teams[0]) && !REWARD_IsActiveForTeam(26, m.teams[1])) return false;
    const int32_t side = role == 0 ? fielding_side() : batting_side();
    return !MATCH_IsSideHuman(side) && m.totals[side].runs < m.totals[1 - side].runs;
}
