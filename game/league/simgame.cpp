/*
 * Plays a complete match without animation, one plate appearance at a time, by drawing random
 * numbers against the ratings of the batter, pitcher and fielders. SIM_PlayGame runs the half
 * innings; each loop pass in SIM_PlayHalfInning puts up a batter, turns a weighted draw into an
 * outcome, plays it, then lets the manager code change players. Runners, score, outs and pitchers
 * live in SIM_Block, and bookings go to its statistics tables. The figures, batting order and
 * player records must be filled beforehand, and SIM_StartPlateAppearance must run before an
 * outcome, because the outcome routines book to the batter and pitcher it relies on.
 */
#include "game/league/simgame.h"

#include <cstring>

#include "game/league/settings.h"
#include "game/league/simblock.h"
#include "game/league/simmanager.h"
#include "tolm/cmn/maths.h"

namespace {

// Statistics fields the simulation books.
enum : int32_t {
    // Some of these numbers are computed, so their order matters: SIM_Hit adds bases - 1 to
    // kSingle, and direction_field adds 0 to 2 to a group start, so kFlyGroup covers 30, 31 and
    // 32.
    kGames = 0,
    kAtBats = 1,
    kSingle = 2,
    kDouble = 3,
    kTriple = 4,
    kHomeRun = 5,
    kWalk = 6,
    kIntentional = 7,
    kHitByPitch = 8,
    kSacrifice = 9,
    kRunsBattedIn = 10,
    kRuns = 11,
    kStolen = 12,
    kCaught = 13,
    kStrikeout = 14,
    kError = 20,
    kPutout = 21,
    kAssist = 22,
    kGroundGroup = 27,
    kFlyGroup = 30,
    kHomeRunGroup = 33,
    kWin = 41,
    kLoss = 42,
    kSave = 43,
    kBlownSave = 44,
    kStarted = 45,
    kComplete = 46,
    kShutout = 47,
    kOuts = 48,
    kEarnedRun = 49,
};
// Fielding slots.
enum : int32_t { kC = 0, kP = 1, k1B = 2, k2B = 3, kSS = 4, k3B = 5, kLF = 6, kCF = 7, kRF = 8, kDH = 9 };

SimulationBlock& B() { return SIM_Block; }
int32_t draw15() { return SIM_Draw15(); }
// A 15-bit draw has 32768 values, so the remainder is very slightly uneven: 0..767 come up 33
// times in a full range, 768..999 only 32 times.
int32_t r1000() { return draw15() % 1000; }
// True in x of 32768 cases, so 9830 is about 30% and 16383 just under half.
bool chance(int32_t x) { return draw15() < x; }

int32_t batting_side() { return B().battingSide & 1; }
int32_t fielding_side() { return 1 - batting_side(); }
SimFigure* batter() { return SIM_Figure(B().batter); }
SimFigure* pitcher() { return SIM_Figure(B().pitcher); }
SimFigure* fielder(int32_t k) { return SIM_SideFigure(fielding_side(), k); }
int32_t rating(const SimFigure* f, int32_t field) {
    return PLAYER_GetRecordField(SIM_FigureRecord(f), field);
}

uint8_t* batter_entry(const SimFigure* f) {
    return f ? SIM_BatterEntry(SIM_FigureSide(f), SIM_FigureSlot(f)) : nullptr;
}
uint8_t* pitcher_entry(const SimFigure* f) {
    return f ? SIM_PitcherEntry(SIM_FigureSide(f), SIM_FigureSlot(f)) : nullptr;
}
void book_batting(const SimFigure* f, int32_t field) {
    STATS_AddSimMatchBatting(nullptr, batter_entry(f), field);
}
void book_pitching(int32_t side, int32_t slot, int32_t field) {
    STATS_AddSimMatchPitching(nullptr, SIM_PitcherEntry(side, slot), field);
}
void book_pitcher(int32_t field) { STATS_AddSimMatchPitching(nullptr, pitcher_entry(pitcher()), field); }
void book_both(int32_t field) {
    book_batting(batter(), field);
    book_pitcher(field);
}
// A pitcher's decision counts in the starter split of his own side.
void book_decision(int32_t side, int32_t slot, int32_t field) {
    STATS_EvalSimSideSituation(1 - side);
    book_pitching(side, slot, field);
}

int32_t runs(int32_t side) { return B().lineScore[side].runs; }
int32_t lead(int32_t side) { return runs(side) - runs(1 - side); }
// Counts first to third only; slot 0 holds the batter while a play moves him and is not a base.
int32_t runners_on() { return (B().runners[1] != 0) + (B().runners[2] != 0) + (B().runners[3] != 0); }

// Outs stop at three, so a play that would produce a further out neither books it to the pitcher
// nor pushes the counter past 3.
void out() {
    if (B().outs >= 3) return;
    book_pitcher(kOuts);
    ++B().outs;
}

// Accepts an empty handle and does nothing for it. fromError withholds the run batted in, while
// the earned run depends on the runner's own flag, so a runner who reached cleanly still counts as
// earned when a later error brings him in.
void score(uint32_t runner, bool fromError) {
    const SimFigure* f = SIM_Figure(runner);
    if (!f) return;
    if (!fromError) book_batting(batter(), kRunsBattedIn);
    book_batting(f, kRuns);
    const int32_t side = batting_side();
    if (B().lineScore[side].runs < 255) ++B().lineScore[side].runs;
    // The per-inning table has SIM_INNING_RUNS columns. Runs scored in a later inning still reach
    // the line score but have no column here.
    if (B().inning >= 1 && B().inning <= SIM_INNING_RUNS && B().inningRuns[side][B().inning - 1] < 255)
        ++B().inningRuns[side][B().inning - 1];
    if (f->flags2 & SIM_FLAGS2_RUN_EARNED) book_pitcher(kEarnedRun);
}

// Moves everybody one base per pass, lead runner first so that no slot is overwritten before it is
// read. With the batter in slot 0, four passes take him through first, second and third and score
// him in the last one, which is how a home run clears the bases.
void advance(int32_t bases, bool fromError = false) {
    uint32_t* r = B().runners;
    for (int32_t n = 0; n < bases; ++n) {
        if (r[3]) score(r[3], fromError);
        r[3] = r[2];
        r[2] = r[1];
        r[1] = r[0];
        r[0] = 0;
    }
}

// Only runners who are pushed move: with first and third occupied, the runner on first goes to
// second and the one on third stays. A run scores only with the bases full.
void forced_advance() {
    uint32_t* r = B().runners;
    if (r[1]) {
        if (r[2]) {
            if (r[3]) score(r[3], false);
            r[3] = r[2];
        }
        r[2] = r[1];
    }
    r[1] = B().batter;
    r[0] = 0;
}

}  // namespace

void SIM_Strikeout() {
    book_both(kStrikeout);
    out();
}

namespace {

// SIM_StartPlateAppearance books an at-bat for batter and pitcher before the outcome is known; a
// walk or a hit batsman has to undo it on both sides.
void take_back_at_bat() {
    STATS_TakeBackSimMatchBatting(batter_entry(batter()), kAtBats);
    STATS_TakeBackSimMatchPitching(pitcher_entry(pitcher()), kAtBats);
}

}  // namespace

void SIM_Walk() {
    book_both(kWalk);
    const SimFigure* b = batter();
    // Tested before forced_advance, which would put the batter himself on base and inflate the
    // runner count. The intentional walk is booked on top of the ordinary one, in about a third of
    // the qualifying cases.
    if (runners_on() >= 2 && rating(b, 20) + rating(b, 18) + rating(b, 19) >= 180 && draw15() % 3 == 0)
        book_both(kIntentional);
    forced_advance();
    take_back_at_bat();
}

void SIM_HitByPitch() {
    book_both(kHitByPitch);
    take_back_at_bat();
    forced_advance();
}

namespace {

int32_t direction_field(int32_t bases) {
    // A home run has its own group and uses no draw here; other hits fall in kGroundGroup about
    // one time in four.
    const int32_t group = bases == 4 ? kHomeRunGroup : draw15() % 100 < 25 ? kGroundGroup : kFlyGroup;
    const int32_t v = draw15() % 100;
    const bool pullsRight = rating(batter(), 8) == 0;
    // Roughly 20%, 56% and 24% of the hits fall in the three directions.
    const int32_t near = v < 20 ? 0 : v <= 75 ? 1 : 2;   // 0 the batter's near line
    const int32_t place = pullsRight ? 2 - near : near;  // 0 left, 1 centre, 2 right
    return group + place;
}

}  // namespace

// Expects bases from 1 to 4. The batter must be in slot 0 before advance, or he would never reach
// a base.
void SIM_Hit(int32_t bases) {
    B().runners[0] = B().batter;
    advance(bases);
    book_both(kSingle + bases - 1);
    ++B().lineScore[batting_side()].hits;
    book_batting(batter(), direction_field(bases));
}

namespace {

// Called straight after the batter's own hit, so he is the runner who is credited. The situations
// are evaluated again because the hit has changed the bases since the plate appearance began.
void stolen_base() {
    STATS_EvalSimSituations();
    advance(1);
    book_batting(batter(), kStolen);
}

// base is where the batter was heading: after a single he is on first, advance(1) puts him on
// second, and clearing slot 2 removes him. The other runners keep the base they gained.
void caught_stealing(int32_t base) {
    STATS_EvalSimSituations();
    advance(1);
    B().runners[base] = 0;
    book_batting(batter(), kCaught);
    out();
}

// Does nothing unless second is occupied and third is empty, so it cannot overwrite a runner.
void steal_of_third() {
    if (B().runners[3] || !B().runners[2]) return;
    B().runners[3] = B().runners[2];
    B().runners[2] = 0;
    book_batting(batter(), kStolen);
}

// An error puts the batter on and makes his run unearned.
void error_by(SimFigure* f) {
    book_batting(f, kError);
    ++B().lineScore[fielding_side()].errors;
    // The mark stays with the figure while he is on base; his next plate appearance sets the bit
    // again.
    batter()->flags2 &= ~SIM_FLAGS2_RUN_EARNED;
    B().runners[0] = B().batter;
    advance(1, true);
}

bool errs(const SimFigure* f, int32_t base, int32_t perPoint) {
    // A better fielder lowers the limit. With a rating of 50, a ball in SIM_FieldedBall gives 1682
    // - 800 = 882, about 2.7%, and a ground ball 6582 - 3250 = 3332, about 10%. With the option
    // off no number is drawn, so the setting also shifts the random sequence.
    return SETTINGS_block.errorsOption && draw15() <= base - perPoint * rating(f, 24);
}

}  // namespace

void SIM_FieldedBall() {
    const int32_t v = r1000();
    // The limits split 0..999 into shares: the first baseman gets 0..100, the catcher 720..997,
    // and the pitcher only 998 and 999.
    const int32_t k = v <= 100   ? k1B
                      : v <= 204 ? k2B
                      : v <= 244 ? k3B
                      : v <= 324 ? kSS
                      : v <= 444 ? kLF
                      : v <= 599 ? kCF
                      : v <= 719 ? kRF
                      : v <= 997 ? kC
                                 : kP;
    SimFigure* f = fielder(k);
    // Read before the play, because error_by sends the runner on third home and may leave the slot
    // empty.
    const bool third = B().runners[3] != 0;
    if (errs(f, 1682, 16)) {
        error_by(f);
    } else {
        book_batting(f, kPutout);
        out();
    }
    if (third && draw15() % 4 == 0) book_batting(batter(), kSacrifice);
}

// true when the fielder made an error.
bool SIM_GroundBallOut() {
    const int32_t v = r1000();
    const int32_t k = v < 64     ? k1B
                      : v <= 351 ? k2B
                      : v <= 574 ? k3B
                      : v <= 924 ? kSS
                      : v <= 926 ? kLF
                      : v <= 932 ? kCF
                      : v <= 942 ? kRF
                      : v <= 989 ? kC
                                 : kP;
    SimFigure* f = fielder(k);
    const bool first = B().runners[1] != 0;
    if (errs(f, 6582, 65)) {
        error_by(f);
        return true;
    }
    // The fielder drawn gets the assist and the first baseman the putout.
    book_batting(f, kAssist);
    book_batting(fielder(k1B), kPutout);
    out();
    if (first && draw15() % 4 == 0 && B().outs < 2) book_batting(batter(), kSacrifice);
    return false;
}

void SIM_DoublePlayBall() {
    // An error means there was no first out to build on, and a third out ends the half inning; in
    // both cases no second out is taken. Otherwise the runner furthest along is removed.
    if (SIM_GroundBallOut() || B().outs >= 3) return;
    for (int32_t base = 3; base >= 1; --base)
        if (B().runners[base]) {
            B().runners[base] = 0;
            out();
            return;
        }
}

namespace {

void ground_out_charted() {
    SIM_GroundBallOut();
    SIM_RecordPlay(0, SIM_HIT_GROUND);
}

void single_charted(int32_t hitFlag = 1, int32_t kind = SIM_HIT_FLY) {
    SIM_Hit(1);
    SIM_RecordPlay(hitFlag, kind);
}

void home_run() {
    SIM_Hit(4);
    SIM_RecordPlay(1, SIM_HIT_HOME_RUN);
}

// The fast single: what follows it depends on the batter's speed.
void speed_single(int32_t v) {
    const SimFigure* b = batter();
    const int32_t speed = rating(b, 25), eye = rating(b, 26);
    if (speed <= 15) return single_charted();
    if (speed <= 30 && chance(31128)) return single_charted();
    if (speed <= 45 && chance(21626)) return single_charted(1, SIM_HIT_GROUND);
    if (speed <= 60 && chance(10813)) return single_charted(1, SIM_HIT_GROUND);
    SIM_Hit(1);
    // v is the caller's draw from 0..999. With eye 50 and speed 70 the limit is 720, so 720..999
    // is a caught stealing.
    if ((eye + speed) * 6 <= v) {
        caught_stealing(2);
    } else {
        stolen_base();
        if (chance(27851) && draw15() <= (eye + 2 * speed) * 100) steal_of_third();
    }
    SIM_RecordPlay(1, SIM_HIT_FLY);
}

// Counts the bounds that t has reached and uses the count as index, so ten values serve nine
// bounds. For t = 100 six bounds are reached and the result is 525; below 16 it is 1.
int32_t power_threshold(int32_t t) {
    static constexpr int32_t bounds[9] = {16, 31, 46, 61, 76, 91, 106, 121, 136};
    static constexpr int32_t values[10] = {1, 5, 25, 105, 300, 425, 525, 700, 800, 900};
    int32_t n = 0;
    while (n < 9 && t >= bounds[n]) ++n;
    return values[n];
}

void long_ball(int32_t v) {
    const SimFigure* b = batter();
    const int32_t power = rating(b, 20);
    // A power of 80 with 60 in field 19 gives t = 100 and a limit of 525, so 526 of the 1000
    // values of v are home runs. When this fails, power alone decides, and above 88 the ball
    // leaves the park anyway.
    if (v <= power_threshold(power + rating(b, 19) / 3)) return home_run();
    if (power <= 80) return ground_out_charted();
    if (power <= 86) return single_charted(0, SIM_HIT_GROUND);
    if (power <= 88) {
        SIM_Hit(2);
        return SIM_RecordPlay(1, SIM_HIT_FLY);
    }
    home_run();
}

enum class Outcome { Strikeout, GroundOut, Fielded, FieldedFly, Walk, HitByPitch, InPlay };

// Runs the ratings through a chain of filters; the first that catches ends the appearance. Most
// tests are cumulative, so a low rating faces several draws in a row. Because && and || stop
// early, the number of draws used varies with the ratings, and reordering the conditions would
// change later results.
Outcome pitch_control() {
    const int32_t p = rating(pitcher(), 23), b = rating(batter(), 26), c = rating(batter(), 18);
    if (p < 16) return Outcome::HitByPitch;
    if (p < 46) return b < 30 ? Outcome::Strikeout : Outcome::Walk;
    if (p < 61 && chance(9830)) return b >= 30 ? Outcome::Walk : Outcome::Strikeout;
    if (p < 76 && chance(6553)) return b >= 15 ? Outcome::Walk : Outcome::Strikeout;
    if (p < 91 && chance(3276)) return Outcome::Walk;
    // A batter at 15 or less must survive all four draws, 50%, 75%, 90% and 95%, or about 32%
    // together. Above 60 he passes without a draw.
    const bool continues = (b > 15 || draw15() > 16382) && (b > 30 || draw15() > 8190) &&
                           (b > 45 || draw15() > 3275) && (b > 60 || draw15() > 1637);
    if (!continues) return Outcome::Strikeout;
    // Up to 75, the three draws of 5%, 35% and 50% all apply, for about 69% walks; above 100 none
    // does.
    if ((b <= 75 && chance(1638)) || (b <= 90 && chance(11468)) || (b <= 100 && chance(16383)))
        return Outcome::Walk;
    if (!((c > 15 || draw15() > 22935) && (c > 30 || draw15() > 16382))) return Outcome::Strikeout;
    if ((c <= 45 && chance(13106)) || (c <= 60 && chance(9830)) || (c <= 75 && chance(6553)))
        return draw15() > 16382 ? Outcome::Strikeout : Outcome::GroundOut;
    if (c > 90 || draw15() > 3275) return Outcome::InPlay;
    return draw15() > 10812 ? Outcome::FieldedFly : Outcome::GroundOut;
}

// r is not confined to 0..999: the rating adjustment can make it negative, which falls in the
// first band, or larger, which falls in the last.
Outcome outcome_of(int32_t r) {
    if (r < 176) return Outcome::Strikeout;
    if (r <= 190) return Outcome::GroundOut;
    if (r <= 207) return Outcome::Fielded;
    if (r <= 235) return Outcome::Walk;
    if (r <= 240) return Outcome::HitByPitch;
    if (r <= 390) return pitch_control();
    return Outcome::InPlay;
}

// A chart record is made only for batted balls. The in-play branch leaves that to
// SIM_PlayPlateAppearance, which records its own result.
void play_outcome(Outcome o) {
    switch (o) {
    case Outcome::Strikeout: return SIM_Strikeout();
    case Outcome::GroundOut: return ground_out_charted();
    case Outcome::Fielded: SIM_FieldedBall(); return SIM_RecordPlay(1, SIM_HIT_FLY);
    case Outcome::FieldedFly: SIM_FieldedBall(); return SIM_RecordPlay(0, SIM_HIT_FLY);
    case Outcome::Walk: return SIM_Walk();
    case Outcome::HitByPitch: return SIM_HitByPitch();
    case Outcome::InPlay: return SIM_PlayPlateAppearance();
    }
}

// Adds the eight pitch values to three ratings when the figure has a pitcher record; without one,
// the ratings stand alone.
int32_t pitcher_score() {
    const SimFigure* f = pitcher();
    int32_t score = rating(f, 22) + rating(f, 24) + rating(f, 23);
    if (const PitcherRecord* p = SIM_PitcherRecordAt(SIM_FigureSide(f), SIM_FigureSlot(f)))
        for (int32_t kind = 0; kind < 8; ++kind) score += PLAYER_GetPitchValueA(p, kind);
    return score;
}

int32_t batter_score() {
    const SimFigure* f = batter();
    return rating(f, 26) + 2 * (rating(f, 20) + rating(f, 18) + rating(f, 19));
}

void tire_pitcher() {
    const SimFigure* f = pitcher();
    PitcherRecord* p = f ? SIM_PitcherRecordAt(SIM_FigureSide(f), SIM_FigureSlot(f)) : nullptr;
    if (!p) return;
    // The cost is set per side in SIM_PlayGame. With stamina 2 and cost 4 the difference is -2,
    // which is stored as 0.
    const int32_t left = p->stamina - SIM_Sides[fielding_side()].costPerBatter;
    p->stamina = static_cast<uint8_t>(left > 0 ? left : 0);  // never wraps to a fresh arm
}

int32_t batting_slot(int32_t side, int32_t index) {
    // index may be one past the end: for the ninth batter, on deck is 8 + 1, which wraps to the
    // first place. The second remainder keeps the figure index in 0..9, so the handle names an
    // existing figure.
    const int32_t k = B().battingOrder[side][index % 9] % 10;
    return k == kP && SETTINGS_block.dhRule[2] == 1 ? kDH : k;
}

}  // namespace

void SIM_StartPlateAppearance() {
    const int32_t side = batting_side();
    const int32_t index = B().battingIndex[side];
    B().batter = SIM_FigureHandle(side, batting_slot(side, index));
    B().onDeck = SIM_FigureHandle(side, batting_slot(side, index + 1));
    SimFigure* b = batter();
    B().batterHand = rating(b, 8) != 0 ? 1 : 0;
    // Every batter starts as a potential earned run; error_by clears the bit if he reaches on an
    // error.
    b->flags2 |= SIM_FLAGS2_RUN_EARNED;
    STATS_EvalSimSituations();
    book_both(kAtBats);
    STATS_MarkSimAppeared(batter_entry(b));
    B().count[0] = B().count[1] = 0;
    tire_pitcher();
}

namespace {

void after_plate_appearance() {
    // The values are thrown away, but the calls still move the generator on; changing their number
    // alters everything drawn afterwards.
    for (int32_t n = 0; n < 9; ++n) RAND_next();
    const int32_t side = fielding_side();
    // The slot is remembered so that a pitching change made by the two manager calls can be
    // noticed. Only then is a game booked for the new man and the save situation classified again.
    const int32_t before = B().currentPitcher[side];
    MANAGER_CpuBullpenChoice();
    MANAGER_SimDefensiveSubs();
    const int32_t now = B().currentPitcher[side];
    if (now == before) return;
    book_pitching(side, now, kGames);
    SIM_ClassifySaveSituation(side);
    // A reliever takes over the decision when his side leads by at most one run or does not lead.
    // With more than one inning left this is certain, later it happens one time in four.
    if (lead(side) <= 1 && (B().innings - B().inning > 1 || draw15() % 4 == 0))
        SIM_Sides[side].pitcherOfRecord = now;
}

void set_fielders() {
    // This follows the order of the block's fielders array, which differs from the slot numbers:
    // third base comes before shortstop here, although kSS is 4 and k3B is 5.
    static constexpr int32_t order[8] = {kC, k1B, k2B, k3B, kSS, kLF, kCF, kRF};
    const int32_t side = fielding_side();
    B().fieldingFirst = SIM_FigureHandle(side, 0);
    B().battingFirst = SIM_FigureHandle(batting_side(), 0);
    B().pitcher = SIM_FigureHandle(side, kP);
    for (int32_t n = 0; n < 8; ++n) B().fielders[n] = SIM_FigureHandle(side, order[n]);
    for (int32_t k = 0; k <= kRF; ++k) STATS_MarkSimAppeared(batter_entry(SIM_SideFigure(side, k)));
}

// Checked between plate appearances, so all runs of the deciding hit count before the game ends.
bool home_walks_off() { return B().battingSide == 0 && B().inning >= B().innings && lead(0) > 0; }

void credit_decisions() {
    for (int32_t side = 0; side < 2; ++side)
        if (B().currentPitcher[side] == B().startingPitcher[side]) {
            book_decision(side, B().currentPitcher[side], kComplete);
            if (runs(1 - side) == 0) book_decision(side, B().currentPitcher[side], kShutout);
        }
    // A level score, possible when the game was aborted, yields no win or loss; complete games and
    // shutouts are already booked by then.
    if (runs(0) == runs(1)) return;
    const int32_t w = runs(0) > runs(1) ? 0 : 1, l = 1 - w;
    const int32_t winner = SIM_Sides[w].pitcherOfRecord, closer = B().currentPitcher[w];
    book_decision(w, winner, kWin);
    B().winningPitcher = static_cast<uint8_t>(winner);
    if (closer != winner) {
        const int32_t saveClass = SIM_Sides[w].saveClass;
        if (saveClass == 0 || saveClass == 1)
            book_decision(w, closer, kSave);
        else if (saveClass == 2)
            book_decision(w, closer,
                          STATS_GetSimMatchStat(w, closer, 1, kOuts, 9) / 3 < 3 ? kBlownSave : kSave);
    }
    const int32_t loser = SIM_Sides[l].pitcherOfRecord;
    book_decision(l, loser, kLoss);
    B().losingPitcher = static_cast<uint8_t>(loser);
    if (SIM_Sides[l].saveClass == 0 || SIM_Sides[l].saveClass == 1)
        book_decision(l, B().currentPitcher[l], kBlownSave);
}

bool aborted() { return B().abort == SIM_ABORT; }

}  // namespace

void SIM_ResetGameState() {
    SimulationBlock& b = B();
    b.inning = 1;
    b.battingSide = 1;
    for (SimLineScore& s : b.lineScore) s.runs = s.hits = s.errors = 0;
    b.battingIndex[0] = b.battingIndex[1] = 0;
    // The setting is stored halved: 4 stands for nine innings.
    b.innings = static_cast<uint8_t>(2 * SETTINGS_block.innings + 1);
    b.count[0] = b.count[1] = 0;
    b.outs = 0;
    std::memset(b.inningRuns, 0, sizeof b.inningRuns);
    std::memset(b.runners, 0, sizeof b.runners);
    SIM_Manager = SimManagerState{};
}

void SIM_ClassifySaveSituation(int32_t side) {
    // Clamped at 0 for extra innings. In a nine-inning game the sixth leaves 3 and gives class 2
    // whatever the lead; from the seventh on, a lead of 5 gives 0 and a lead of 6 gives -1.
    const int32_t remaining = B().innings > B().inning ? B().innings - B().inning : 0;
    SIM_Sides[side].saveClass = remaining > 2 ? 2 : lead(side) < 6 ? 0 : -1;
}

void SIM_PlayGame() {
    // Must come before the first booking, since it connects the statistics code to the block's
    // tables.
    SIM_BindStatistics();
    SIM_ResetGameState();
    // One value in six makes a pitcher tire more slowly, at 3 per batter instead of 4.
    for (SimSideState& s : SIM_Sides) s.costPerBatter = RAND_next() % 6 == 1 ? 3 : 4;
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t starter = SIM_FigureSlot(SIM_SideFigure(side, kP));
        B().currentPitcher[side] = B().startingPitcher[side] = static_cast<uint8_t>(starter);
        SIM_Sides[side].pitcherOfRecord = starter;
        book_decision(side, starter, kGames);
        book_decision(side, starter, kStarted);
    }
    SIM_ClassifySaveSituation(0);
    SIM_ClassifySaveSituation(1);
    // A tie keeps the loop going past the scheduled length, one full inning at a time.
    while (B().inning <= B().innings || runs(0) == runs(1)) {
        B().battingSide = 1;
        SIM_PlayHalfInning();
        SIM_CallProgress(1);
        if (aborted()) break;
        // The home side does not bat in the last or an extra inning if it already leads after the
        // visitors' half.
        if (!(B().inning >= B().innings && lead(0) > 0)) {
            B().battingSide = 0;
            SIM_PlayHalfInning();
            SIM_CallProgress(1);
            if (aborted()) break;
        }
        if (B().inning == 255) break;  // the byte is full; no game gets here
        ++B().inning;
    }
    credit_decisions();
    // When the loop ends by its own condition the counter has moved one too far: a nine-inning
    // game leaves it at 10, and this restores 9 before the final progress call.
    --B().inning;
    SIM_CallProgress(2);
}

// The caller sets battingSide first. Bases and outs are cleared, but battingIndex is kept, so each
// side resumes its order where it stopped.
void SIM_PlayHalfInning() {
    std::memset(B().runners, 0, sizeof B().runners);
    set_fielders();
    B().outs = 0;
    for (;;) {
        if (home_walks_off()) return;
        SIM_StartPlateAppearance();
        // The division drops the remainder, so score differences from -6 to 6 change nothing and
        // 30 gives 4 x 3 = 12. With equal scores, raw draws 0..195 end below 176 and are
        // strikeouts, and 411 or more put the ball in play.
        const int32_t r = ((batter_score() - pitcher_score()) / 7) * 3 + r1000() - 20;
        play_outcome(outcome_of(r));
        after_plate_appearance();
        const int32_t side = batting_side();
        // Moves on after the third out too, so the next half inning starts with the following
        // batter.
        B().battingIndex[side] = static_cast<uint8_t>((B().battingIndex[side] + 1) % 9);
        if (B().outs > 2) return;
    }
}

void SIM_PlayPlateAppearance() {
    // u picks the kind of batted ball and v decides within it. Both are drawn at once, so every
    // kind starts from the same point in the random sequence.
    const int32_t u = r1000(), v = r1000();
    const SimFigure* b = batter();
    const int32_t contact = rating(b, 18), power = rating(b, 20), speed = rating(b, 25), eye = rating(b, 26);
    if (u < 256) {
        if (v > rating(b, 19)) {
            SIM_FieldedBall();
            return SIM_RecordPlay(0, SIM_HIT_FLY);
        }
        return single_charted();
    }
    // With speed 60 and power 50 the limit is 45, so only 46 of 1000 draws become singles.
    if (u < 476) return v <= (speed + power) / 2 - 10 ? single_charted() : ground_out_charted();
    if (u < 611) {
        // SIM_DoublePlayBall needs a runner to remove; with empty bases the ball is an ordinary
        // ground out.
        if (runners_on() == 0) return ground_out_charted();
        SIM_DoublePlayBall();
        return SIM_RecordPlay(0, SIM_HIT_GROUND);
    }
    if (u < 711) return v <= 4 * contact + 600 ? single_charted() : ground_out_charted();
    if (u < 781) return speed_single(v);
    if (u < 851) {
        SIM_Hit((speed + 60 + power) * 5 < v ? 1 : 2);
        return SIM_RecordPlay(1, SIM_HIT_FLY);
    }
    if (u < 854) {
        SIM_Hit(2);
        if ((eye + speed) * 2 + 600 >= v)
            stolen_base();
        else
            caught_stealing(3);
        return SIM_RecordPlay(1, SIM_HIT_FLY);
    }
    if (u <= 860) {
        // Speed dominates: with speed 60 and power 50 the right side is 2690, so v up to 672 is a
        // triple.
        if (4 * v > power + 44 * speed) return ground_out_charted();
        SIM_Hit(3);
        return SIM_RecordPlay(1, SIM_HIT_FLY);
    }
    long_ball(v);
}
