// Commentary triggers: the situation helpers and what is said at each point of a play.
#include "game/broadcast/pbptrigger.h"

#include "game/broadcast/gameaudio.h"
#include "game/broadcast/pbpquery.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/speech.h"
#include "game/broadcast/stadiumbanks.h"
#include "game/league/gamelog.h"
#include "game/league/settings.h"
#include "game/league/stats.h"
#include "game/match/ball.h"
#include "game/match/catching.h"
#include "game/match/fixed16.h"
#include "game/match/matchstate.h"
#include "game/match/flow.h"
#include "game/shell/apprand.h"
#include "game/shell/datadirs.h"
#include "tolm/cmn/maths.h"

// Turns the moments of a play into spoken lines: each trigger reads the match state, sets a speech
// priority and then calls the phrase that fits. A batted ball is sorted into a zone and either
// called at once or held as pending until PBP_OnBallInPlayResult finds it in the outfield. When
// the play ends, PBP_OnPlayOuts counts the outs, speaks about them and goes on to the summary.
// This state carries the pending call, the last zone, the play's style and the spoken count
// between triggers, so PBP_ResetPlayOutsLatch has to run before the next play's outs can be
// called.
PBP_TriggerState PBP_triggers;

namespace {

MatchState& M() { return MATCH_state; }
PBP_TriggerState& T() { return PBP_triggers; }

// Zero innings to play stands for the usual nine.
int32_t innings() { return M().inningsToPlay ? M().inningsToPlay : 9; }
int32_t runs(int32_t side) { return M().totals[side].runs; }
// Reduced to 0 or 1 so that 1 - batting() is a valid index for the fielding side. Side 0 is the
// home side and bats in the bottom half.
int32_t batting() { return M().battingSide ? 1 : 0; }
int32_t battingLead() { return runs(batting()) - runs(1 - batting()); }
bool homeRunContest() { return M().contest != 0; }
int16_t id(uint32_t handle) { return static_cast<int16_t>(PBP_ActorPlayerId(handle)); }
int16_t batterId() { return static_cast<int16_t>(PBP_BatterId()); }
void priority(int32_t code) { SPEECH_SetPriority(code); }

// The swing value stands beyond `limit` in the batting side's favour (+ favours the home side).
bool swingFavoursBatting(int32_t limit) {
    // The limit itself does not count: with 15, side 0 needs 16 or more and side 1 needs -16 or
    // less.
    const int32_t s = M().swingValue;
    return batting() == 0 ? s > limit : s < -limit;
}

// Slot 0 is the batter; slots 1 to 3 are the runners who began the play on those bases. The result
// can be null, which the helpers below treat as neither out nor home.
const PlayerActor* runner(int32_t slot) { return MATCH_Actor(M(), M().runnerSlot[slot]); }
bool runnerOut(const PlayerActor* r) { return r && (r->flags & ACTOR_OUT); }
bool runnerHome(const PlayerActor* r) { return r && !runnerOut(r) && r->base >= 4; }
bool anyRunnerOn() { return M().runnerSlot[1] || M().runnerSlot[2] || M().runnerSlot[3]; }
bool batterOut() { return runnerOut(runner(0)); }

int32_t sideOfActor(const PlayerActor& a) { return (a.flags & ACTOR_SIDE) ? 1 : 0; }
int32_t slotOfActor(const PlayerActor& a) {
    return static_cast<int32_t>((a.flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
}

// Also leaves the drawn style in the match state, where PBP_OnCatch later tests bit 2; some
// callers want only that effect and ignore the result.
int32_t styleBits() {
    const int32_t style = PBP_EndUtterancePickStyle();
    M().commentaryStyle = static_cast<uint8_t>(style);
    return style;
}

// Distance from home plate with height ignored. The squares are summed in 64 bits because they can
// outgrow 32: 300 and 400 give 500, but 50000 squared no longer fits.
int32_t groundDistance(const int32_t p[3]) {
    const FieldPoint& plate = M().basePoint[0];
    const int64_t dx = p[0] - plate.x, dz = p[2] - plate.z;
    return static_cast<int32_t>(FIX_isqrt64(static_cast<uint64_t>(dx * dx + dz * dz)));
}

bool crossesWalls(const int32_t to[3]) {
    const FieldPoint& plate = M().basePoint[0];
    const int32_t from[3] = {plate.x, 0, plate.z};
    return BALL_TraceStadium(from, to, nullptr) != 0;
}

// Sorts a point by distance and by angle from centre field. The angle is positive toward third
// base and negative toward first. Negative zones are foul, 10 is over or close to the wall, 3 to 6
// and 8 are infield, and 0, 1, 2 and 7 are outfield.
int32_t classify(int32_t x, int32_t z) {
    const FieldPoint& plate = M().basePoint[0];
    const int32_t dx = x - plate.x, dz = z - plate.z;
    const int32_t point[3] = {x, 0, z};
    const int32_t d = groundDistance(point);
    // Centre field lies along (-x, +z), the third-base line along -x.
    const int32_t a = FIXED_atan2(-dx - dz, dz - dx);
    const int32_t abs = a < 0 ? -a : a;
    if (d <= 448) return M().hitType == 4 ? 9 : PBP_NO_ZONE;
    // The infield tests centre the foul lines on 128 either side, so a ball is foul only beyond 16
    // more. The wall is tested first, so a foul into the stands gives -4 whatever its angle.
    if (abs > 144) {
        if (crossesWalls(point)) return -4;
        if (abs > 256) return -3;
        return a <= 0 ? -1 : -2;
    }
    // Tests a point 160 further along both axes toward centre field, so a landing just short of
    // the wall also gives 10.
    const int32_t beyond[3] = {x - 160, 0, z + 160};
    if (crossesWalls(beyond)) return 10;
    // Strictly less than 16: around 64 the angles 49 to 79 match. An angle of 100 lies between the
    // 64 and 128 bands and gets no zone.
    auto near = [a](int32_t centre) { return (a - centre < 0 ? centre - a : a - centre) < 16; };
    if (d < 960) return abs < 64 ? 8 : PBP_NO_ZONE;
    if (d < 2240) {
        if (near(64)) return 6;
        if (near(-64)) return 4;
        if (near(-128)) return 3;
        if (near(128)) return 5;
        return PBP_NO_ZONE;
    }
    // Beyond the infield, either foul line gives 7, the middle gives 0, and the gaps give 2 toward
    // third and 1 toward first. An angle of -50 gives 1.
    if (abs > 112) return 7;
    if (abs < 32) return 0;
    return a > 0 ? 2 : 1;
}

}  // namespace

// ---- Situation helpers --------------------------------------------------------------------------

int32_t PBP_GetLateInningClass(int32_t k) {
    // In a nine-inning match, innings 7 and 8 give 1, the ninth 2, and extra innings 3. The offset
    // k lets a caller ask about a later or earlier inning.
    const int32_t i = M().inning + k, n = innings();
    if (i == n) return 2;
    if (i > n) return 3;
    if (n <= 5) return 0;
    if (n <= 7 && i < 6) return 0;
    return i >= 7 ? 1 : 0;
}

// Tells whether the third out ends the match. With countStrike a third strike counts as an out not
// yet added to m.outs. In the bottom half any unequal score ends it; in the top half only a lead
// for side 0 does, since that side need not bat again.
int PBP_IsGameEndingOut(int countStrike) {
    const MatchState& m = M();
    const int32_t outs = m.outs + (countStrike && m.strikes == 3 ? 1 : 0);
    if (outs < 3 || m.inning < innings()) return 0;
    if (batting() == 0) return runs(0) != runs(1);
    return runs(0) > runs(1);
}

int32_t PBP_ClassifyScoreRatio(int32_t side) {
    const int32_t own = runs(side), other = runs(1 - side);
    if (own == other) return 0;
    // Returned before the division; any lead over a scoreless side gives 2, whether 1-0 or 9-0.
    if (other == 0) return 2;
    double ratio = static_cast<double>(own) / other;
    int32_t sign = 1;
    // The ratio is inverted so one set of limits serves both sides: 5-4 is 1.25 and gives 2, 4-5
    // gives -2, and 8-7 is about 1.14 and gives 1.
    if (ratio < 1.0) {
        ratio = 1.0 / ratio;
        sign = -1;
    }
    if (ratio <= 1.15) return sign;
    return ratio < 1.4 ? 2 * sign : 3 * sign;
}

// -1 matches no real count, so PBP_OnPitchOutcome may speak the next one even if it equals the
// last one spoken.
void PBP_ForgetSpokenCount() { T().countSaid[0] = T().countSaid[1] = -1; }

// Drops the handles and the pending call of an earlier match. The spoken count is not touched
// here; PBP_ForgetSpokenCount clears that.
void PBP_StartMatch() {
    PBP_TriggerState& t = T();
    t.playOutsDone = 0;
    t.callPending = 0;
    t.pendingKind = 0;
    t.previousBatter = t.dealingPitcher = 0;
}

// ---- After each pitch ------------------------------------------------------------------------

void PBP_OnPitchOutcome(int32_t outcome) {
    MatchState& m = M();
    // The low three bits are the column and the next two the row, four cells to a row. Location 17
    // is column 1, row 2, so cell 9; with batterSide set the column is mirrored to 3 and the cell
    // is 11. Clamping keeps mirrored columns within 0 to 3.
    int32_t column = m.pitchLocation & 7;
    if (m.batterSide) column = 4 - column;
    if (column > 3) column = 3;
    if (column < 0) column = 0;
    const int32_t cell = column + 4 * ((m.pitchLocation >> 3) & 3);
    priority(8);
    const bool threeBalls = m.balls == 3 && m.strikes < 3;
    const bool twoStrikes = m.balls == 0 && m.strikes == 2;
    // In late innings three balls are called one time in three and 0-2 one time in twelve, unless
    // that count was the last one spoken. Both cases need fewer than three strikes, so a strikeout
    // always reaches the tests below.
    if (PBP_GetLateInningClass(0) > 0 && APP_Rand() % 3 == 0 &&
        (threeBalls || (twoStrikes && (APP_Rand() & 3) == 0)) &&
        (T().countSaid[0] != m.balls || T().countSaid[1] != m.strikes)) {
        styleBits();
        PBP_SayCount(m.balls, m.strikes, 0);
        T().countSaid[0] = static_cast<int8_t>(m.balls);
        T().countSaid[1] = static_cast<int8_t>(m.strikes);
        return;
    }
    if (PBP_IsGameEndingOut(1)) {
        batting() == 0 ? PBP_SayFinalOutBottom() : PBP_SayFinalOutTop();
        return;
    }
    const int32_t timing = m.contactTiming < 0 ? -1 : (m.contactTiming >> 16);
    // Only innings before the current one are rated, five at most: none in the first, five from
    // the sixth on.
    const int32_t recent = m.inning - 1 < 5 ? m.inning - 1 : 5;
    PBP_SayPitchCall(batterId(), id(m.pitcher), m.pitchType, static_cast<int16_t>(cell),
                     m.pitchType == 5 ? 1 : 0, m.balls, m.strikes, static_cast<int16_t>(outcome),
                     static_cast<int16_t>(timing), m.atBatPitches != 255 ? 1 : 0,
                     static_cast<int16_t>(GAMELOG_RateRecentInnings(recent)));
}

// ---- Catches and tag plays ----------------------------------------------------------------------

void PBP_OnCatch(int32_t codeA, int32_t codeB, uint32_t fielder) {
    const MatchState& m = M();
    const PlayerActor* f = MATCH_Actor(M(), fielder);
    const int32_t kind = m.hitType;
    if (!homeRunContest() && PBP_IsGameEndingOut(1) && (kind == 4 || kind == 1)) {
        priority(20);
        const int32_t d = runs(1) - runs(0);
        PBP_SayGameEndingCatch(anyRunnerOn() && d >= -3 && d <= 3 ? 0 : 2);
        return;
    }
    // Bit 1 asks for the catch call and bit 2 for the outfield remark; with both, the call comes
    // first. If the last stored commentary style had bit 2, the remark is given up for the plain
    // call.
    int32_t mode = PBP_EndUtterancePickCatchStyle();
    if ((mode & 2) && (m.commentaryStyle & 2)) mode = 1;
    const bool outfielder = f && f->position >= 6 && f->position <= 8;
    if ((mode & 1) && !homeRunContest()) {
        priority(20);
        PBP_SayCatchCall(static_cast<int16_t>(codeA), static_cast<int16_t>(codeB), id(fielder));
    }
    if (mode & 2) {
        if (!homeRunContest() && kind == 1 && codeB == 1 && outfielder) {
            priority(20);
            PBP_SayOutfieldCatch();
        }
        return;
    }
    // With neither bit drawn, only an outfielder's catch of hit type 1 with codeB 1 is still
    // called.
    if (!(mode & 1) && !homeRunContest() && kind == 1 && codeB == 1 && outfielder) {
        priority(20);
        PBP_SayCatchCall(static_cast<int16_t>(codeA), 1, id(fielder));
    }
}

void PBP_OnLineDriveCaught(int32_t infield, uint32_t fielder) {
    // The batter must already be marked out when this runs, or nothing is said.
    if (homeRunContest() || M().errorOnPlay || M().hitType != 2 || !batterOut()) return;
    if (!infield) {
        priority(20);
        PBP_SayLineDriveOut();
        return;
    }
    const PlayerActor* f = MATCH_Actor(M(), fielder);
    if (f && f->position >= 2 && f->position <= 5) {
        priority(20);
        PBP_SayInfieldLineDriveOut();
    }
}

void PBP_OnTagPlay(int32_t code) {
    priority(13);
    PBP_SayTagPlayCall(1, 0, id(M().holder), static_cast<int16_t>(code));
}

void PBP_OnTagPlayAtBase(int32_t base, uint32_t runnerHandle) {
    priority(13);
    // Closeness rises to 2 when the runner is less than 64 units from the base he is heading for:
    // offsets of 40 and 40 give 3200, below 4096. A target above 4 is not looked up in basePoint.
    int16_t closeness = 1;
    const PlayerActor* r = MATCH_Actor(M(), runnerHandle);
    if (r && r->target <= 4) {
        const FieldPoint& p = M().basePoint[r->target];
        const int64_t dx = r->pos[0] - p.x, dz = r->pos[2] - p.z;
        if (dx * dx + dz * dz < 64 * 64) closeness = 2;
    }
    PBP_SayTagPlayCall(1, static_cast<int16_t>(base), id(M().holder), closeness);
}

// ---- The end of a play --------------------------------------------------------------------------

void PBP_ResetPlayOutsLatch() {
    // Reopens PBP_OnPlayOuts and draws one style for the whole play, so the double-out lines and
    // the summary follow the same bits.
    T().playOutsDone = 0;
    T().playStyle = static_cast<uint8_t>(PBP_EndUtterancePickStyle());
}

namespace {

// Fielder A and B of a double play from the putout list, and the base it was turned at.
struct DoublePlay {
    int32_t a = -1, b = -1, code = 19;
};

// The first entry with a bit of 0x0700 gives fielder A; the second gives B and the base. Entry
// 0x0904 means slot 4 and code 1. With a single such entry, B stays -1 and the code 19.
DoublePlay readDoublePlay() {
    DoublePlay dp;
    for (int32_t i = 0; i < 9; ++i) {
        const uint16_t e = M().playRecord[i];
        if (e == 0xFFFF) break;
        if (!(e & 0x0700)) continue;
        if (dp.a < 0) {
            dp.a = e & 0xFF;
            continue;
        }
        dp.b = e & 0xFF;
        dp.code = (e & 0x0800) ? 1 : (e & 0x1000) ? 2 : (e & 0x2000) ? 3 : (e & 0x4000) ? 0 : 19;
        break;
    }
    return dp;
}

void creditDoublePlay(int32_t slot) {
    // Rejects the -1 that readDoublePlay leaves for a fielder it did not find.
    if (slot < 0 || slot >= 25) return;
    STATS_AddMatchBatting(nullptr, STATS_BatterEntry(1 - batting(), slot), 24);
}

}  // namespace

void PBP_OnPlayOuts() {
    // A second call in the same play does nothing, which also keeps a double play from being
    // credited twice.
    if (T().playOutsDone) return;
    T().playOutsDone = 1;
    int32_t outs = 0, scored = 0;
    for (int32_t s = 0; s < 4; ++s) {
        const PlayerActor* r = runner(s);
        if (runnerOut(r))
            ++outs;
        else if (runnerHome(r))
            ++scored;
    }
    const bool announcer = SETTINGS_block.heckling && SETTINGS_block.announcerVolume != 0;
    if ((outs == 1 && scored == 0) || announcer) {
        PBP_OnSingleOut();
        PBP_OnPlaySummary(0);
    } else if (outs == 2) {
        PBP_OnDoubleOut();
        const DoublePlay dp = readDoublePlay();
        creditDoublePlay(dp.a);
        creditDoublePlay(dp.b);
        PBP_OnDoublePlayCall(dp.a, dp.b, dp.code);
        PBP_OnPlaySummary(1);
    } else if (outs == 3) {
        PBP_OnThreeOutPlay();
        PBP_OnPlaySummary(1);
    } else {
        PBP_OnPlaySummary(0);
    }
}

void PBP_OnSingleOut() {
    const MatchState& m = M();
    // Scales the speed by 167563/65536, about 2.56, and rounds; the 64-bit product avoids
    // overflow. A speed of 19 becomes 49 and is passed over, while 20 becomes 51 and qualifies.
    const int32_t speed = static_cast<int32_t>((static_cast<int64_t>(m.ball.speed) * 167563 + 32768) >> 16);
    if (m.hitType == 3 && speed >= 50) {
        priority(20);
        PBP_SayHardGrounder(-1);
        return;
    }
    const int32_t diff = battingLead() < 0 ? -battingLead() : battingLead();
    // The random draw comes last, so it is spent only in a game within two runs after the third
    // inning.
    if (diff >= 3 || m.inning <= 3 || APP_Rand() % 6 != 0) return;
    priority(21);
    // With the margin already below three, the second test holds only when the batting side leads
    // by exactly two.
    PBP_SayKeyOut(swingFavoursBatting(0) && runs(1 - batting()) < runs(batting()) - 1 ? 1 : 0);
}

void PBP_OnDoubleOut() {
    if (!(T().playStyle & 1)) return;
    priority(27);
    // Passing 0 takes the outs as they stand, with no extra out for a third strike.
    if (PBP_IsGameEndingOut(0))
        PBP_SayGameEndsOnPlay(0);
    else
        PBP_SayDoublePlayImpact(M().inning > 3 && swingFavoursBatting(15) ? 1 : 0);
}

void PBP_OnDoublePlayCall(int32_t a, int32_t b, int32_t code) {
    const MatchState& m = M();
    priority(26);
    if (m.inning > 3 && swingFavoursBatting(15)) {
        PBP_SayBigDoublePlay();
        return;
    }
    PBP_SayDoublePlay(m.outs, m.hitType == 3 ? 1 : 0, static_cast<int16_t>(a), static_cast<int16_t>(b),
                      static_cast<int16_t>(code), runnerOut(runner(3)) ? 1 : 0, 0);
}

void PBP_OnThreeOutPlay() {
    priority(26);
    if (PBP_IsGameEndingOut(0))
        PBP_SayGameEndsOnPlay(1);
    else
        PBP_SayThreeOutPlay();
}

namespace {

// True only when the batter is safe and standing on exactly this base.
bool batterOn(int32_t base) {
    const PlayerActor* b = runner(0);
    return b && !runnerOut(b) && b->base == base;
}

void sayReachedBase() {
    const MatchState& m = M();
    priority(26);
    if (m.inning >= 4 && swingFavoursBatting(5) && GAMEAUDIO_RandomBelow(2) != 0) {
        PBP_SayMomentumHit(battingLead() < 0 ? 1 : 0);
        return;
    }
    int32_t situation = 0;
    const PlayerActor* first = runner(1);
    // Applies when the runner from first stands on second and nobody began on third. In the last
    // three innings, one run behind gives 2 and a tie gives 4. Otherwise one run behind from
    // mid-game gives 3, and the rest 1: in a nine-inning match, the fifth inning down by one gives
    // 3.
    if (first && !runnerOut(first) && first->base == 2 && !m.runnerSlot[3]) {
        if (m.inning >= innings() - 2) situation = battingLead() == -1 ? 2 : battingLead() == 0 ? 4 : 0;
        if (!situation) situation = m.inning * 2 >= innings() && battingLead() == -1 ? 3 : 1;
    }
    PBP_SayBatterReachesBase(m.hitType, static_cast<int16_t>(situation),
                             static_cast<int16_t>(m.strikes + m.balls));
}

// Step 6 of the summary: the hit itself.
void sayHit() {
    const MatchState& m = M();
    const PlayerActor* first = runner(1);
    if ((APP_Rand() & 3) == 0 && !m.errorOnPlay && !batterOut() && (m.hitType == 3 || m.hitType == 2) &&
        first && !runnerOut(first) && (first->base == 2 || first->base == 3)) {
        priority(26);
        PBP_SayRunnerAdvance(1, m.outs);
        return;
    }
    // If any runner was put out on the play, the hit is not described.
    for (int32_t s = 1; s < 4; ++s)
        if (runnerOut(runner(s))) return;
    if (batterOn(1)) {
        sayReachedBase();
    } else if (batterOn(2) && !m.errorOnPlay && !m.groundRuleDouble) {
        priority(26);
        if (swingFavoursBatting(10) && m.inning > 3 && GAMEAUDIO_RandomBelow(2) != 0)
            PBP_SayMomentumHit(battingLead() < 0 ? 1 : 0);
        else
            PBP_SayDouble(1, 0, m.hitType == 2 ? 1 : 0);
    } else if (batterOn(3)) {
        priority(26);
        // A batter who reached third on an error gets no triple call. A ground-rule double was
        // kept out of the double branch above and is spoken by the last branch.
        if (!m.errorOnPlay) PBP_SayTriple(0, 0);
    } else if (m.homeRun || m.groundRuleDouble) {
        priority(26);
        PBP_SayMomentumHit(2);
    }
}

void sayHitSummary(int32_t introPending) {
    const MatchState& m = M();
    PBP_SayHitSummary(0, static_cast<int16_t>(introPending), batterId(), m.pitchType,
                      static_cast<int16_t>(m.teams[batting()]), m.hitType, m.runsOnPlay, m.inning);
}

// Returns false when the summary is over (the error was spoken).
bool sayErrorPlay() {
    const MatchState& m = M();
    // Runs on the play equal to the present lead mean the score was level before it.
    if (PBP_IsGameEndingOut(1) && m.runsOnPlay == battingLead()) {
        priority(27);
        PBP_SayGameDecidingPlay(static_cast<int16_t>(styleBits() & 2));
        return false;
    }
    const int32_t side = 1 - batting();
    for (const PlayerActor& a : m.actors) {
        if (sideOfActor(a) != side || slotOfActor(a) != m.errorFielder) continue;
        priority(27);
        sayHitSummary(0);
        // The count passed on is one above the stored figure, so a stored 0 is spoken as the first
        // error.
        const int32_t errors = STATS_GetMatchStat(side, m.errorFielder, 0, 20, 0);
        PBP_SayFieldingError(static_cast<int16_t>(1 + errors),
                             static_cast<int16_t>(PBP_PlayerIdAt(side, m.errorFielder)),
                             m.errorOnPlay == 2 ? 1 : 0);
        return false;
    }
    return false;
}

void sayScoreChange(int32_t introPending) {
    const MatchState& m = M();
    priority(27);
    if (!m.homeRun || PBP_GetLateInningClass(0) < 1) {
        sayHitSummary(introPending);
        return;
    }
    // The tie is tested first because a tying home run by side 0 in the last inning would also
    // meet the next test.
    if (runs(0) == runs(1))
        PBP_SayLateScoreChange(0);
    else if (m.inning >= innings() && batting() == 0)
        PBP_SayLateScoreChange(3);
    else if (runs(0) > runs(1))
        PBP_SayLateScoreChange(m.runsOnPlay < 4 ? 1 : 2);
}

}  // namespace

void PBP_OnPlaySummary(int32_t afterMultiOut) {
    const MatchState& m = M();
    const int32_t introPending = GAMEAUDIO_GetPendingIntro();
    const bool batted = m.hitType != 0;
    bool skip = afterMultiOut || !batted || m.tagTime[0] || m.tagTime[1] || m.tagTime[2] || m.tagTime[3];
    // Handles a bunt in play. A runner counts as advanced when his base is above his starting
    // slot. Batter safe gives 1, batter out with an advance gives 0, and a run from third turns
    // either into 2. Batter out with nobody moving says nothing. The hit lines are skipped in each
    // case.
    if (!skip && m.swingKind == 3 && !m.foulBall) {
        int32_t advanced = 0;
        for (int32_t s = 1; s < 4; ++s) {
            const PlayerActor* r = runner(s);
            if (r && !runnerOut(r) && r->base > s) ++advanced;
        }
        const bool squeeze = runnerHome(runner(3));
        if (!batterOut()) {
            priority(27);
            PBP_SayBuntOutcome(squeeze ? 2 : 1);
        } else if (advanced) {
            priority(27);
            PBP_SayBuntOutcome(squeeze ? 2 : 0);
        }
        skip = true;
    }
    if (!skip && !(batterOut() || m.outs >= 3 || m.foulBall)) {
        // An error ends the summary here, so a pending batter name is not spoken below.
        if (m.errorOnPlay) {
            sayErrorPlay();
            return;
        }
        if (T().playStyle & 1) sayScoreChange(introPending);
        if (T().playStyle & 2) sayHit();
    }
    // The name is still owed only if the intro was pending at the start and is pending now. It is
    // cleared before speaking so it is not said twice.
    if (introPending && GAMEAUDIO_GetPendingIntro() && !batterOut() && !m.foulBall && !m.homeRun) {
        GAMEAUDIO_ClearPendingIntro();
        priority(10);
        PBP_SayPlayerName(batterId(), 1, 1);
    }
}

// ---- The ball in play ---------------------------------------------------------------------------

int32_t PBP_ClassifyHitZone(int32_t x, int32_t z, int32_t recall) {
    // With recall set the coordinates are ignored and the last zone is returned.
    if (recall) return T().lastZone;
    T().lastZone = classify(x, z);
    return T().lastZone;
}

void PBP_OnBallInPlay() {
    const MatchState& m = M();
    if (m.hitType == 5) {
        const PlayerActor* third = runner(3);
        int32_t situation = 0;
        // 0 means nobody on third, 1 a runner holding there, and 2 a runner heading home or
        // runByte set.
        if (third) situation = third->target == 4 || m.runByte ? 2 : 1;
        priority(10);
        PBP_SayBuntCall(1, static_cast<int16_t>(situation), batterId(),
                        static_cast<int16_t>(GAMEAUDIO_GetPendingIntro()));
        GAMEAUDIO_ClearPendingIntro();
        return;
    }
    if (m.hitType == 0) return;
    const bool far = groundDistance(m.ball.landingPoint) > 4480;
    int32_t kind = 0;
    switch (m.hitType) {
    case 1: kind = far ? 2 : 0; break;
    case 2: kind = 4; break;
    case 3: kind = 3; break;
    case 4: kind = far ? 2 : 1; break;
    default: kind = 0; break;
    }
    // Line drives and grounders are placed by a predicted position, the other kinds by their
    // landing point.
    int32_t at[3];
    if (kind == 4 || kind == 3)
        BALL_PredictPosition(at, 60);
    else
        for (int i = 0; i < 3; ++i) at[i] = m.ball.landingPoint[i];
    PBP_CallBattedBall(PBP_ClassifyHitZone(at[0], at[2], 0), kind);
}

namespace {

void sayPendingName() {
    GAMEAUDIO_ClearPendingIntro();
    priority(10);
    PBP_SayPlayerName(batterId(), 1, 1);
}

}  // namespace

void PBP_CallBattedBall(int32_t zone, int32_t kind) {
    MatchState& m = M();
    const int32_t pending = GAMEAUDIO_GetPendingIntro();
    if (zone == 10) {
        priority(pending ? 32 : 10);
        const int32_t style = styleBits();
        PBP_SayHomeRunDistance(homeRunContest() ? 1 : 0, static_cast<int16_t>(style & 1),
                               static_cast<int16_t>(groundDistance(m.ball.pos) / 16));
        FIELDER_WallCall() = 1;
        if (pending) sayPendingName();
        GAMEAUDIO_CheerBigHit();
        return;
    }
    // Grounders and long balls toward the outfield, and balls with no zone, wait for
    // PBP_OnBallInPlayResult. A pending batter name rules out waiting, since the name is spoken
    // right after the call.
    const bool deferrable = ((kind == 3 || kind == 2) && zone >= 0 && zone <= 2) || zone == PBP_NO_ZONE;
    if (deferrable && !pending) {
        T().pendingKind = kind;
        T().callPending = 1;
        m.commentaryStyle = 1;
        return;
    }
    // On a foul the priority stays at 10 and the name stays pending for a later call.
    priority(pending ? (m.ball.foul ? 10 : 32) : 10);
    PBP_SayHitLocation(static_cast<int16_t>(kind), static_cast<int16_t>(zone), 0, m.batterSide);
    if (pending && !m.ball.foul) sayPendingName();
    m.commentaryStyle = 1;
}

void PBP_OnBallInPlayResult() {
    const MatchState& m = M();
    if (!T().callPending) return;
    const int32_t zone = PBP_ClassifyHitZone(m.ball.pos[0], m.ball.pos[2], 0);
    // Outside the outfield zones the call stays pending, so a later call of this trigger can try
    // again with the ball's new position.
    if (zone != 0 && zone != 1 && zone != 2 && zone != 7) return;
    T().callPending = 0;
    priority(10);
    if (PBP_GetLateInningClass(0) >= 1 && !m.homeRun && !m.groundRuleDouble && APP_Rand() % 3 == 0 &&
        !batterOut() && m.ball.fair) {
        const int32_t style = styleBits();
        const int32_t d = runs(1) - runs(0);
        PBP_SayClutchChance(d >= -3 && d <= 3 ? static_cast<int16_t>(style & 2) : 0);
        return;
    }
    PBP_SayHitLocation(static_cast<int16_t>(T().pendingKind), static_cast<int16_t>(zone), 0, m.batterSide);
}

void PBP_OnRunScored() {
    const MatchState& m = M();
    if (!m.homeRun) {
        priority(6);
        const int32_t lead = battingLead();
        // After a single late run, 0 marks a tie, 1 a one-run lead for side 1, and 2 the same for
        // side 0 in the last inning or later. Other cases speak the side's run total.
        if (PBP_GetLateInningClass(0) >= 1 && m.runsOnPlay == 1 && lead == 0)
            PBP_SayRunScoredScore(0);
        else if (PBP_GetLateInningClass(0) >= 1 && m.runsOnPlay == 1 && lead == 1 && batting() == 1)
            PBP_SayRunScoredScore(1);
        else if (PBP_GetLateInningClass(0) >= 1 && m.runsOnPlay == 1 && lead == 1 && m.inning >= innings())
            PBP_SayRunScoredScore(2);
        else
            PBP_SayRunScoredCount(static_cast<int16_t>(runs(batting())));
    }
    GAMEAUDIO_RunScoredClaps();
}

// ---- Between pitches and at a new batter ---------------------------------------------------------

void PBP_BetweenPitchChatter() {
    const MatchState& m = M();
    if ((SETTINGS_block.heckling && SETTINGS_block.announcerVolume != 0) || m.demoMatch) return;
    const int32_t batter = PBP_BatterId();
    // The draws run in sequence, each reached only when those before it fail. The anecdote has one
    // chance in eight; without one for this batter the turn passes on to the filler line.
    if (GAMEAUDIO_RandomBelow(8) == 0 && PBP_PickPlayerAnecdote(batter) >= 0) {
        PBP_SayPlayerAnecdote(static_cast<int16_t>(batter));
        return;
    }
    if (GAMEAUDIO_RandomBelow(8) == 0) {
        priority(24);
        PBP_SayFillerLine();
        return;
    }
    if (GAMEAUDIO_RandomBelow(8) == 0) {
        const int32_t line = PBP_PickStadiumLine(m.stadium);
        if (line >= 0) {
            priority(25);
            PBP_SayStadiumLine(static_cast<int16_t>(m.stadium), static_cast<int16_t>(line));
        }
        // Ends the chatter even when the stadium has no line to offer.
        return;
    }
    if (GAMEAUDIO_RandomBelow(16) == 0 && !(SETTINGS_block.weatherChoice & 0x3)) {
        priority(24);
        PBP_SayTimeOfDayLine(m.windSpeed > 1225627 ? 1 : 0, SETTINGS_block.lightingCode);
        return;
    }
    if (GAMEAUDIO_RandomBelow(4) == 0) GAMEAUDIO_BetweenPitchRAL();
}

namespace {

// The previous batter's last play-log event, 0 when there is none.
int32_t previousBatterEvent() {
    const PlayerActor* previous = MATCH_Actor(M(), T().previousBatter);
    return previous ? GAMELOG_GetPlayerLastEvent(previous) : 0;
}

bool pitcherDealing(int32_t e) {
    const MatchState& m = M();
    if (PBP_PitcherGameField17() < 11 || PBP_PitcherRecentRating() < 86 || m.inning < 6) return false;
    if (GAMEAUDIO_RandomBelow(4) != 0) return false;
    // After the one-in-four draw above, event 3 always passes, event 2 half the time and event 1 a
    // quarter: 1 in 4, 1 in 8 and 1 in 16 overall.
    if (!(e == 3 || ((e == 1 || e == 2) && GAMEAUDIO_RandomBelow(e == 1 ? 4 : 2) == 0))) return false;
    priority(24);
    PBP_SayPitcherDealing(m.pitchType);
    T().dealingPitcher = m.pitcher;
    return true;
}

bool scoreNote(int32_t e) {
    const MatchState& m = M();
    if (m.inning * 2 < innings() || PBP_BatterGameAtBats() == 0 || GAMEAUDIO_RandomBelow(4) != 0)
        return false;
    const int32_t lead = battingLead();
    const auto trend = static_cast<int16_t>(PLAY_MomentumSum());
    // Together with the draw above this is one chance in 32. The lead is the batting side's, and a
    // margin of four or more selects the stronger variant here and in the trailing note.
    if (e >= 1 && e <= 3 && lead >= 2 && (APP_Rand() & 7) == 0 && trend >= 1) {
        priority(24);
        PBP_SayLeadingNote(lead > 3 ? 1 : 0);
        return true;
    }
    if (e >= 9 && e <= 14 && lead <= -2 && (APP_Rand() & 7) == 0 && trend < 0) {
        priority(24);
        PBP_SayTrailingNote(-lead > 3 ? 1 : 0);
        return true;
    }
    return false;
}

}  // namespace

void PBP_OnNewBatter() {
    const MatchState& m = M();
    // Has to be read before the next line replaces the previous batter with the new one.
    const int32_t e = previousBatterEvent();
    T().previousBatter = m.batter;
    // Either note takes the place of the player introduction for this batter.
    if (pitcherDealing(e) || scoreNote(e)) return;
    if (!SpeechEnabled.load()) return;
    priority(18);
    if (!GAMEAUDIO_IsCommentaryFree()) GAMEAUDIO_QueuePlayerIntro();
    PBP_SayPlayerIntro(batterId(), static_cast<int16_t>(m.teams[batting()]),
                       static_cast<int16_t>(PBP_BatterGameAtBats() == 0 ? 1 : 0));
}
