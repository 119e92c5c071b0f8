/*
 * Decides a contest by random draws instead of play. HRD_SimulateContest takes the participants in
 * turn, makes a strength from three ratings and a threshold from the strength, and play_turn then
 * compares draws with that threshold. Results go straight into the contest block, and home runs
 * and distance are added to what it already holds, so the block has to be prepared beforehand. The
 * draws come through HRD_Random15, so a source set with HRD_SetRandomSource makes a run
 * repeatable.
 */
#include "game/screens/hrdsim.h"

#include "game/league/player.h"
#include "game/league/settings.h"
#include "game/match/derby.h"
#include "game/match/derbywork.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"

namespace {

constexpr int32_t kContact = 18, kEye = 19, kPower = 20;
constexpr int32_t kLowest = 5;
constexpr int64_t kStrengthFactor = 1763450887;
constexpr int32_t kStrengthShift = 41;
constexpr int32_t kOne = 65536;
constexpr int32_t kBottom = -6553, kTop = 29490, kLegendsTop = 28507;
constexpr int32_t kLegendsKind = 2;
constexpr int32_t kShortest = 330, kCarry = 49344;
constexpr int32_t kLineScoreInnings = 26;

HrdRandomSource source = nullptr;

// Stretches 0..99 to 0..255, rounding down, with a floor of 5: 99 gives 255, 50 gives 128, and 0
// and 1 both give 5.
int32_t scaled(int32_t rating) {
    const int32_t v = rating * 255 / 99;
    return v < kLowest ? kLowest : v;
}

int32_t scaled_field(const PlayerRecord* r, int32_t field) { return scaled(PLAYER_GetRecordField(r, field)); }

struct Turn {
    int32_t participant;
    int32_t threshold;
    int32_t power;  // the scaled power rating
    int32_t length;
    bool homeRunsCount;
};

void home_run(const Turn& t) {
    const int32_t p = t.participant;
    // Until the first home run, the longest distance holds the longest out. The reset must come
    // before HRD_CountSimHomeRun, which raises the count tested here.
    if (DERBY_ReadOf(DERBY_HOME_RUNS, 2, p) == 0) DERBY_WriteOf(DERBY_LONGEST, 2, p, 0);
    HRD_CountSimHomeRun(p);
    const int32_t feet = kShortest + HRD_Random15() % HRD_SimHomeRunSpread(t.power);
    DERBY_WriteOf(DERBY_TOTAL_DISTANCE, 4, p, DERBY_ReadOf(DERBY_TOTAL_DISTANCE, 4, p) + feet);
    if (feet > DERBY_ReadOf(DERBY_LONGEST, 2, p)) DERBY_WriteOf(DERBY_LONGEST, 2, p, feet);
    const int32_t streak = DERBY_Read(DERBY_STREAK, 2) + 1;
    DERBY_Write(DERBY_STREAK, 2, streak);
    if (streak > DERBY_ReadOf(DERBY_STREAK_MAX, 2, p)) DERBY_WriteOf(DERBY_STREAK_MAX, 2, p, streak);
}

// An out counts as the longest hit just while the batter has no home run. At scaled power 255 the
// modulus is 147, so an out goes 10..156 feet, well short of a home run's 330.
void out(const Turn& t) {
    const int32_t p = t.participant;
    DERBY_Write(DERBY_STREAK, 2, 0);
    if (DERBY_ReadOf(DERBY_HOME_RUNS, 2, p) != 0) return;
    const int32_t feet = 10 + HRD_Random15() % (t.power / 2 + 20);
    if (feet > DERBY_ReadOf(DERBY_LONGEST, 2, p)) DERBY_WriteOf(DERBY_LONGEST, 2, p, feet);
}

// If home runs do not count, the turn ends after `length` outs, so the source must also yield
// draws at or above the threshold. The highest threshold, 29490, leaves room for that in a 15-bit
// draw.
void play_turn(const Turn& t) {
    // A streak is the batter's own: it never runs on into the next participant's turn.
    DERBY_Write(DERBY_STREAK, 2, 0);
    for (int32_t n = 0; n < t.length;) {
        if (HRD_Random15() < t.threshold) {
            home_run(t);
            if (t.homeRunsCount) ++n;
        } else {
            out(t);
            ++n;
        }
    }
    DERBY_Write(DERBY_STREAK, 2, 0);
}

}  // namespace

void HRD_SetRandomSource(HrdRandomSource s) { source = s; }
int HRD_Random15() { return source != nullptr ? source() : MATCH_Rand15(); }

int32_t HRD_Lerp16(int32_t x, int32_t a, int32_t b) {
    const int64_t t = x < 0 ? 0 : x > kOne ? kOne : x;
    // An arithmetic shift floors, so adding a half first rounds half up for either sign.
    return a + static_cast<int32_t>((t * (int64_t{b} - a) + kOne / 2) >> 16);
}

// The sum is 5 * power + contact + eye / 2 - 410 on the scaled ratings, and the factor with its
// shift divides by 1247, the sum for three ratings of 99. Ratings of 50 give 422, hence 22178 of
// 65536; the weakest batters fall below zero and are held at 0.
int32_t HRD_SimStrength(int32_t rating18, int32_t rating19, int32_t rating20) {
    const int64_t c = scaled(rating18), e = scaled(rating19), p = scaled(rating20);
    const int64_t sum = p + c - 82 + 4 * p - 328 + e / 2;
    // The product is exact in 64 bits; the division rounds toward zero.
    const int64_t s = sum * kOne * kStrengthFactor / (int64_t{1} << kStrengthShift);
    return static_cast<int32_t>(s < 0 ? 0 : s > kOne ? kOne : s);
}

int32_t HRD_SimHomeRunSpread(int32_t power) {
    const int32_t spread = (power * kCarry + kOne / 2) / kOne;
    return spread < 1 ? 1 : spread;
}

// Strength 22178 gives a threshold of 5644, about 17 percent of the 32768 draws. At zero or below
// no draw can be a home run.
int32_t HRD_SimThreshold(int32_t strength, bool legendsHard) {
    return HRD_Lerp16(strength, kBottom, legendsHard ? kLegendsTop : kTop);
}

// The side's runs are set from the tally, while the inning's runs are counted up by one. The
// inning is checked because it is 1-based and indexes the line score.
void HRD_CountSimHomeRun(int32_t participant) {
    const int32_t p = participant == 0 ? 0 : 1;
    const int32_t homeRuns = DERBY_ReadOf(DERBY_HOME_RUNS, 2, p) + 1;
    DERBY_WriteOf(DERBY_HOME_RUNS, 2, p, homeRuns);
    if (DERBY_Read(DERBY_OPTIONS, 1) & DERBY_OPTION_TARGETS) return;
    // Participant 0 bats as the visitors, participant 1 as the home side.
    MatchState& m = MATCH_state;
    const int32_t side = p == 0 ? 1 : 0;
    m.totals[side].runs = static_cast<uint8_t>(homeRuns);
    if (m.inning >= 1 && m.inning < kLineScoreInnings) ++m.runsByInning[side][m.inning - 1];
}

void HRD_SimulateContest() {
    const int32_t count = DERBY_Read(DERBY_COUNT, 1) > 2 ? 2 : DERBY_Read(DERBY_COUNT, 1);
    const int32_t options = DERBY_Read(DERBY_OPTIONS, 1);
    // The lower top threshold needs both kind 2 and difficulty level 0; it caps the chance near 87
    // percent instead of 90.
    const bool hard = DERBY_Read(DERBY_DIFFICULTY, 1) == kLegendsKind && SETTINGS_block.difficultyLevel == 0;
    for (int32_t p = 0; p < count; ++p) {
        DERBY_Write(DERBY_CURRENT, 2, p);
        const PlayerRecord* r = DERBY_ParticipantRecord(p);
        const int32_t strength =
            HRD_SimStrength(PLAYER_GetRecordField(r, kContact), PLAYER_GetRecordField(r, kEye),
                            PLAYER_GetRecordField(r, kPower));
        const Turn t{p, HRD_SimThreshold(strength, hard), scaled_field(r, kPower),
                     DERBY_Read(DERBY_OUTS_PER_TURN, 1), (options & DERBY_OPTION_OUTS) == 0};
        play_turn(t);
    }
    DERBY_Write(DERBY_CURRENT, 2, 0);
}
