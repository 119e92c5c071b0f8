// The bookkeeping of a finished play (state 22) and the choice of the next batter (state 23):
// what the play was, its statistics, team totals, play-log codes and achievement words.
#include <algorithm>
#include <iterator>

#include "game/broadcast/banner.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/caption.h"
#include "game/ingame/hud.h"
#include "game/league/gamelog.h"
#include "game/league/reward.h"
#include "game/league/stats.h"
#include "game/match/bat.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"
#include "game/match/playtalk.h"
#include "game/match/runner.h"
#include "game/shell/apprand.h"

namespace {

// Field numbers for the statistics calls. The batting fields come first and the pitching fields
// start at kBatterFaced; the two sets overlap (kAtBat and kBatterFaced are both 1), so a pitching
// field must go through pitch() and a batting field through bat(), or the wrong line is credited.
enum : int32_t {
    kAtBat = 1,
    // Hits take the four values from here: kSingle + base - 1 gives 2 for a single up to 5 for a
    // home run. kHitAllowed is laid out the same way for the pitcher.
    kSingle = 2,
    kWalk = 6,
    kIntentionalWalk = 7,
    kHitByPitch = 8,
    kSacrifice = 9,
    kRunBattedIn = 10,
    kStolenBase = 12,
    kCaughtStealing = 13,
    kStrikeout = 14,
    kError = 20,
    kStealAllowed = 25,
    kCaughtByCatcher = 26,
    kBatterFaced = 1,
    kHitAllowed = 2,
    kWalkAllowed = 6,
    kHitBatter = 8,
    kPitcherStrikeout = 14,
    kOutRecorded = 48,
};
// Play-log codes. Hits have no names here because book_hit logs the base itself, 1 to 4, so those
// values are taken.
enum : int32_t {
    kLogWalk = 5,
    kLogHitByPitch = 6,
    kLogError = 7,
    kLogFieldersChoice = 8,
    kLogCalledStrikeout = 9,
    kLogSwingingStrikeout = 10,
    kLogFlyOut = 0x0B,
    kLogGroundOut = 0x0D,
    kLogLineOut = 0x0E,
    kLogBall = 0x80,
    kLogStrike = 0x81,
    kLogFoul = 0x82,
    // The base is added to this code: 0x2F for first, 0x30 for second, 0x31 for third.
    kLogLeftOnFirst = 0x2F,
};
// Indexed by the base the runner left, minus one, so only 1 to 3 may be passed as that base.
constexpr int32_t kLogStolen[3] = {0x28, 0x26, 0x27};  // leaving first, second, third
constexpr int32_t kLogCaught[3] = {0x29, 0x2A, 0x2B};  // at second, third, home
constexpr int32_t kFly = 1, kLine = 2, kPopUp = 4, kBunt = 5;
constexpr uint16_t kTeamStrikeout = 0x0020, kTeamGrandSlam = 0x1000;
constexpr uint8_t kLevelOrAhead = 2;
// Banners of the bookkeeping: the score changed, two or three out on one play, a stolen base.
constexpr int32_t kScoreBanner = 2, kTwoOutPlayBanner = 3, kThreeOutPlayBanner = 4, kStolenBaseBanner = 5;

MatchState& M() { return MATCH_state; }
PlayerActor* actor(uint32_t handle) { return MATCH_Actor(M(), handle); }
int32_t batting_side() { return M().battingSide & 1; }
int32_t fielding_side() { return 1 - batting_side(); }
int32_t roster_slot(const PlayerActor* a) {
    return static_cast<int32_t>((a->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
}
bool is_out(const PlayerActor* a) { return (a->flags & ACTOR_OUT) != 0; }
// Identifies a player in one log byte: the roster slot in the low bits and the side in bit 7. Slot
// 5 gives 0x05 for one side and 0x85 for the other.
int32_t id_byte(const PlayerActor* a) { return roster_slot(a) | (((a->flags & ACTOR_SIDE) ? 1 : 0) << 7); }

// Accepts a null actor and books nothing, so callers can pass the result of a handle lookup
// directly.
void bat(const PlayerActor* a, int32_t field) {
    if (a) STATS_AddMatchBatting(a, nullptr, field);
}

// Credits whoever is the pitcher at the moment of the call; without one the entry is dropped.
void pitch(int32_t field) {
    if (const PlayerActor* p = actor(M().pitcher)) STATS_AddMatchPitching(p, nullptr, field);
}

// Saturates: 254 becomes 255 and 255 stays, where a plain increment of the byte would wrap to 0.
uint8_t up_to_255(uint8_t v) { return v == 255 ? v : static_cast<uint8_t>(v + 1); }

// What this play has been, in the order the bookkeeping asks.
enum class Outcome { None, InPlay, HitByPitch, Ball, Strike, Strikeout, Foul };

// The first matching flag wins, so the order matters. A foul is tested before a strikeout, which
// leaves the foul bunt on the third strike to the Foul case of book_outcome. A pickoff attempt
// hides all pitch flags, and InPlay is what remains when no flag applies.
Outcome outcome() {
    const MatchState& m = M();
    if (m.pickoffAttempted) return Outcome::None;
    if (m.foulBall) return Outcome::Foul;
    if (m.strikeout) return Outcome::Strikeout;
    if (m.strikeCalled) return Outcome::Strike;
    if (m.ballCalled) return Outcome::Ball;
    if (m.hitByPitch == 1) return Outcome::HitByPitch;
    return Outcome::InPlay;
}

// A hit to `base` (1 single .. 4 home run) for the batter.
void book_hit(const PlayerActor* batter, int32_t base) {
    MatchState& m = M();
    TeamTotals& hitting = m.totals[batting_side()];
    bat(batter, kAtBat);
    bat(batter, kSingle + base - 1);
    pitch(kHitAllowed + base - 1);
    if (base == 2) hitting.doubles = up_to_255(hitting.doubles);
    if (base == 3) hitting.triples = up_to_255(hitting.triples);
    if (base == 4) {
        hitting.homeRuns = up_to_255(hitting.homeRuns);
        // More than three runs on a home run means the bases were full: three runners and the
        // batter.
        if (m.runsOnPlay > 3) {
            hitting.grandSlams = up_to_255(hitting.grandSlams);
            REWARD_AddTeamBits(batting_side(), kTeamGrandSlam);
        }
    }
    const int32_t fielding = fielding_side();
    m.hitsAllowed[fielding] = up_to_255(m.hitsAllowed[fielding]);
    m.halfCounters[1] = up_to_255(m.halfCounters[1]);
    hitting.hits = up_to_255(hitting.hits);
    GAMELOG_Append(base);
}

// Pop-ups share the fly-out code; every type other than fly, pop-up and line, bunts included, is
// logged as a ground out.
int32_t out_log_code(int32_t hitType) {
    if (hitType == kFly || hitType == kPopUp) return kLogFlyOut;
    if (hitType == kLine) return kLogLineOut;
    return kLogGroundOut;
}

void book_out(const PlayerActor* batter) {
    const MatchState& m = M();
    // A sacrifice needs a runner who advanced, fewer than three outs, and either a ball caught on
    // the fly or a bunt. It replaces the at-bat instead of adding to it, so the batter is not
    // charged with one.
    const bool sacrifice = PLAY_Byte(PLAY_BYTE_SACRIFICE) && m.outs < 3 &&
                           (PLAY_Byte(PLAY_BYTE_SACRIFICE_FLY) || m.hitType == kBunt);
    bat(batter, sacrifice ? kSacrifice : kAtBat);
    GAMELOG_Append(out_log_code(m.hitType));
}

// The base the batter reached on a hit.
int32_t base_reached(const PlayerActor* batter) {
    const MatchState& m = M();
    // The two awarded hits are settled by their flags, whatever base the batter's actor stands on.
    // Otherwise his base is used, held within 1 to 4, so a batter still at base 0 is given a
    // single.
    if (m.homeRun) return 4;
    if (m.groundRuleDouble) return 2;
    const int32_t base = batter ? batter->base : 1;
    return base < 1 ? 1 : base > 4 ? 4 : base;
}

// Sorts the play by three facts: whether the batter is out, an error, and a fielder's choice. A
// safe batter gets a hit only when neither of the other two applies; with both set, the fielder's
// choice decides the log code. A batter put out is normally booked as an out, except when he had
// already earned a base.
void book_ball_in_play(const PlayerActor* batter) {
    MatchState& m = M();
    pitch(kBatterFaced);
    m.atBatCompleted = 1;
    const int32_t outsOnPlay = PLAY_Byte(PLAY_BYTE_OUTS_ON_PLAY);
    TeamTotals& fielding = m.totals[fielding_side()];
    if (outsOnPlay == 2) {
        fielding.doubleOuts = up_to_255(fielding.doubleOuts);
        BANNER_Show(kTwoOutPlayBanner);
    }
    if (outsOnPlay >= 3) {
        fielding.tripleOuts = up_to_255(fielding.tripleOuts);
        BANNER_Show(kThreeOutPlayBanner);
    }
    const bool error = m.errorOnPlay != 0, choice = PLAY_Byte(PLAY_BYTE_FIELDERS_CHOICE) != 0;
    const bool out = !batter || is_out(batter);
    if (!out && !error && !choice) {
        book_hit(batter, base_reached(batter));
    } else if (!out && !choice) {
        bat(batter, kAtBat);
        GAMELOG_Append(kLogError);
    } else if (!out) {
        bat(batter, kAtBat);
        GAMELOG_Append(kLogFieldersChoice);
    } else if (!error && !choice && batter->base >= 1 && batter->base <= 3) {
        // A batter put out after reaching a base keeps the hit for it: out with base 2 and no
        // error or choice, he is booked a double. His out is still counted separately by
        // outs_recorded.
        book_hit(batter, batter->base);
    } else {
        book_out(batter);
    }
}

// Covers the pitcher's batter faced, the batter's line and the log. The team's strikeout total is
// left to the callers.
void book_strikeout(const PlayerActor* batter, int32_t logCode) {
    MatchState& m = M();
    pitch(kBatterFaced);
    bat(batter, kAtBat);
    bat(batter, kStrikeout);
    m.atBatCompleted = 1;
    GAMELOG_Append(logCode);
}

// Books the batter's and pitcher's lines and sets atBatCompleted when the plate appearance is
// over. The later bookkeeping steps and the next state rely on that flag.
void book_outcome(Outcome what) {
    MatchState& m = M();
    const PlayerActor* batter = actor(m.batter);
    switch (what) {
    case Outcome::None: break;
    case Outcome::InPlay: book_ball_in_play(batter); break;
    case Outcome::HitByPitch:
        bat(batter, kHitByPitch);
        pitch(kHitBatter);
        m.atBatCompleted = 1;
        GAMELOG_Append(kLogHitByPitch);
        break;
    case Outcome::Ball:
        // Logged for every ball, so a walk leaves two codes: the ball, then the walk.
        GAMELOG_Append(kLogBall);
        if (m.balls < 4) break;
        if (m.strikes == 0) bat(batter, kIntentionalWalk);
        bat(batter, kWalk);
        pitch(kWalkAllowed);
        m.atBatCompleted = 1;
        GAMELOG_Append(kLogWalk);
        break;
    case Outcome::Strike: GAMELOG_Append(kLogStrike); break;
    case Outcome::Strikeout: {
        TeamTotals& fielding = m.totals[fielding_side()];
        fielding.strikeouts = up_to_255(fielding.strikeouts);
        // This bit is only a message to strikeout_run, which reads and clears it later in the same
        // pass.
        REWARD_AddTeamBits(fielding_side(), kTeamStrikeout);
        book_strikeout(batter, PLAY_Byte(PLAY_BYTE_SWUNG) ? kLogSwingingStrikeout : kLogCalledStrikeout);
        break;
    }
    case Outcome::Foul:
        BAT_ResetSwing();
        GAMELOG_Append(kLogFoul);
        // Contact has already counted the foul's strike, so three here means the bunt itself was
        // the last strike. Other fouls leave the at-bat open.
        if (m.hitType == kBunt && m.strikes >= 3) {
            // The pitcher's record and the team's count take the strikeout the batter is charged.
            pitch(kPitcherStrikeout);
            TeamTotals& fielding = m.totals[fielding_side()];
            fielding.strikeouts = up_to_255(fielding.strikeouts);
            book_strikeout(batter, kLogSwingingStrikeout);
        }
        break;
    }
}

// An errorOnPlay of 2 stands only if a runner gained from it. The slot number is the base he
// started from: a runner in slot 1 now at base 2 keeps the error, one still at base 1 does not. It
// must run before errors(), which charges whatever is left.
void wild_pickoff_check() {
    MatchState& m = M();
    if (m.errorOnPlay != 2) return;
    bool movedUp = false;
    for (int32_t k = 1; k <= 3; ++k) {
        const PlayerActor* r = actor(m.runnerSlot[k]);
        if (r && !is_out(r) && r->base > k) movedUp = true;
    }
    if (!movedUp) m.errorOnPlay = 0;
}

void runs_batted_in() {
    MatchState& m = M();
    // No run is credited unless the plate appearance ended, nor on a play with two or more outs.
    if (!m.atBatCompleted || PLAY_Byte(PLAY_BYTE_OUTS_ON_PLAY) >= 2) return;
    const PlayerActor* batter = actor(m.batter);
    TeamTotals& hitting = m.totals[batting_side()];
    for (int32_t run = 0; run < m.runsOnPlay; ++run) {
        bat(batter, kRunBattedIn);
        hitting.runsBattedIn = up_to_255(hitting.runsBattedIn);
    }
}

// Bits are only added here, so a mark made after an earlier play survives later score changes. A
// level score marks both entries.
void level_or_ahead() {
    MatchState& m = M();
    const int32_t home = m.totals[0].runs, visitors = m.totals[1].runs;
    if (home > visitors) {
        m.levelOrAhead[1] |= kLevelOrAhead;
        return;
    }
    m.levelOrAhead[0] |= kLevelOrAhead;
    if (home == visitors) m.levelOrAhead[1] |= kLevelOrAhead;
}

// One out recorded for each player put out. The batter stands in slot 0 for the whole
// at-bat, so a batter-runner who reached a base before he was put out is in a base's slot
// too: he is one out, not two.
void outs_recorded() {
    MatchState& m = M();
    for (size_t k = 0; k < std::size(m.runnerSlot); ++k) {
        const uint32_t handle = m.runnerSlot[k];
        const PlayerActor* r = actor(handle);
        // Only the first slot holding a handle counts: a batter found in slots 0 and 1 is booked
        // at 0 and skipped at 1.
        if (!r || !is_out(r) || std::find(m.runnerSlot, m.runnerSlot + k, handle) != m.runnerSlot + k)
            continue;
        pitch(kOutRecorded);
    }
}

// Books one base of a steal; `from` must be 1 to 3. From first it logs 0x28 and then the runner's
// id byte, and names second base to the commentary. A steal during a pickoff attempt is recorded
// but gets no banner or spoken line.
void book_steal_of(const PlayerActor* runner, int32_t from, const PlayerActor* catcher) {
    MatchState& m = M();
    bat(runner, kStolenBase);
    m.totals[batting_side()].stolenBases = up_to_255(m.totals[batting_side()].stolenBases);
    bat(catcher, kStealAllowed);
    GAMELOG_Append(kLogStolen[from - 1]);
    GAMELOG_Append(id_byte(runner));
    if (m.pickoffAttempted) return;
    BANNER_Show(kStolenBaseBanner);
    PLAY_SayStolenBase(from + 1);
}

void book_caught_stealing(const PlayerActor* runner, int32_t from, const PlayerActor* catcher) {
    GAMELOG_Append(kLogCaught[from - 1]);
    GAMELOG_Append(id_byte(runner));
    bat(runner, kCaughtStealing);
    bat(catcher, kCaughtByCatcher);
    if (catcher) {
        const int32_t side = fielding_side(), slot = roster_slot(catcher);
        REWARD_SetPlayerWord(side, slot, REWARD_AdvanceCounter(REWARD_GetPlayerWord(side, slot), 2, 2));
    }
}

// Once the plate appearance is over, runners' advances belong to the play and are not steals; a
// strikeout is the exception, since runners may go on the pitch. Fouls never count.
void steals(Outcome what) {
    MatchState& m = M();
    if ((m.atBatCompleted && what != Outcome::Strikeout) || what == Outcome::Foul) return;
    const PlayerActor* catcher = actor(m.catcher);
    for (int32_t k = 1; k <= 3; ++k) {
        const PlayerActor* r = actor(m.runnerSlot[k]);
        if (!r) continue;
        if (!is_out(r) && r->base >= 4) {
            const int32_t side = batting_side();
            REWARD_SetTeamWord(side, REWARD_AdvanceCounter(REWARD_GetTeamWord(side), 3, 2));
        }
        if (is_out(r)) {
            book_caught_stealing(r, k, catcher);
        } else if (m.outs < 3) {
            // Each base gained is a separate steal: a runner from slot 1 now at base 3 is booked
            // from first and from second. The cap at 4 keeps `from` within the three log codes.
            // With three outs no steal is booked.
            const int32_t reached = r->base > 4 ? 4 : r->base;
            for (int32_t from = k; from < reached; ++from) book_steal_of(r, from, catcher);
        }
    }
}

// An out on any runner cancels the error, so neither the team nor the fielder is charged. Clearing
// errorOnPlay here is possible only because book_outcome has already used it.
void errors() {
    MatchState& m = M();
    if (!m.errorOnPlay) return;
    for (uint32_t handle : m.runnerSlot) {
        const PlayerActor* r = actor(handle);
        if (r && is_out(r)) {
            m.errorOnPlay = 0;
            return;
        }
    }
    TeamTotals& fielding = m.totals[fielding_side()];
    fielding.errors = up_to_255(fielding.errors);
    // The fielder is named by his statistics entry, so the actor argument stays null.
    STATS_AddMatchBatting(nullptr, STATS_BatterEntry(fielding_side(), m.errorFielder), kError);
}

void left_on_base() {
    MatchState& m = M();
    if (m.outs < 3) return;
    for (int32_t k = 1; k <= 3; ++k) {
        const PlayerActor* r = actor(m.runnerSlot[k]);
        // The runner's present base is logged, not the slot he started from; one who scored has
        // passed 3 and is left out.
        if (!r || is_out(r) || r->base < 1 || r->base > 3) continue;
        GAMELOG_Append(kLogLeftOnFirst + r->base - 1);
        GAMELOG_Append(id_byte(r));
    }
}

// Keeps a run of strikeouts in three bits of the fielding team's word, from bit 6. A strikeout
// advances it and a walk sets it back to zero; other outcomes leave it alone. The marker bit is
// cleared afterwards so that it cannot count twice.
void strikeout_run(Outcome what) {
    if (what != Outcome::Strikeout && !(what == Outcome::Ball && M().atBatCompleted)) return;
    const int32_t side = fielding_side();
    uint16_t word = REWARD_GetTeamWord(side);
    if (word & kTeamStrikeout)
        word = REWARD_AdvanceCounter(word, 6, 3);
    else
        word = static_cast<uint16_t>(word & ~(7u << 6));
    REWARD_SetTeamWord(side, static_cast<uint16_t>(word & ~kTeamStrikeout));
}

// Each history byte holds the last eight balls in play, newest in bit 0. After 00000001 a home run
// gives 00000011 and anything else 00000010; the oldest bit falls off the top.
void history(Outcome what) {
    const MatchState& m = M();
    if (what != Outcome::InPlay) return;
    REWARD_SetHistory(0, static_cast<uint8_t>((REWARD_GetHistory(0) << 1) | (m.homeRun ? 1 : 0)));
    REWARD_SetHistory(1, static_cast<uint8_t>((REWARD_GetHistory(1) << 1) | batting_side()));
}

void home_run_side_bit() {
    const MatchState& m = M();
    const PlayerActor* batter = actor(m.batter);
    if (!m.homeRun || !batter) return;
    REWARD_NoteHomeRunSide((batter->flags & ACTOR_SIDE) ? 1 : 0, roster_slot(batter), m.batterSide);
}

// The broadcast may put up a statistic caption: about the next batter after a completed
// plate appearance, else between pitches about the batter or, one time in eight, the pitcher.
void offer_caption() {
    MatchState& m = M();
    if (m.outs >= 3 || PLAY_IsGameOver()) return;
    if (m.atBatCompleted)
        CAPTION_OnPlayEnd(actor(m.onDeck));
    else if ((APP_Rand() & 7) == 0)
        CAPTION_BetweenPitchesPitcher(actor(m.pitcher));
    else
        CAPTION_BetweenPitchesBatter(actor(m.batter));
}

}  // namespace

// Runs the steps in a fixed order over shared match fields: the outcome is booked first, then the
// runs, outs, steals and errors that depend on it, and only then are the play's leftovers cleared
// and the slots refilled.
void PLAY_StateBookkeeping() {
    MatchState& m = M();
    // A skipped foul fast-forwards to here at the latest, whoever else would end it.
    GAMEAUDIO_AllowEffects();
    STATS_EvalSituations();
    // Must be cleared before book_outcome, which only ever sets it; a stale 1 would end the at-bat
    // after any pitch.
    m.atBatCompleted = 0;
    const Outcome what = outcome();
    book_outcome(what);
    if (m.pickoffAttempted) wild_pickoff_check();
    RUNNER_CountRuns();
    if (m.halfRuns[1] && !PLAY_IsGameOver()) BANNER_Show(kScoreBanner);
    runs_batted_in();
    level_or_ahead();
    outs_recorded();
    steals(what);
    errors();
    HUD_ClearWidgets();
    left_on_base();
    if (m.outs < 3 && what == Outcome::InPlay && !PLAY_IsGameOver()) {
        RUNNER_ResetLeads();
        PLAY_SayPlayEndLines();
    }
    if (m.outs < 3 && what == Outcome::Foul && !PLAY_IsGameOver()) PLAY_CalledPitchCommentary();
    strikeout_run(what);
    history(what);
    home_run_side_bit();
    REWARD_CheckEndOfGame();
    // Cleared only now because the out codes, the sacrifice test and the foul bunt rule all read
    // it above.
    m.hitType = 0;
    // Comes after the steps that compare a runner's base with his slot number; refilling earlier
    // would lose where he started.
    RUNNER_FillSlots();
    offer_caption();
    PLAY_SetState(23);
}

void PLAY_StateNextBatter() {
    MatchState& m = M();
    if (!m.atBatCompleted) {
        PLAY_SetState(4);
    } else {
        // The count is reset and the order moved on only after a completed plate appearance;
        // otherwise the same batter goes back to state 4 with his count.
        m.strikes = m.balls = 0;
        PLAY_AdvanceOrder();
        RUNNER_ResetForAtBat();
        PLAY_SetState(2);
    }
    // Overrides the state chosen above. When a runner makes the third out in mid at-bat, the order
    // has not advanced, so the batter's turn is not used up.
    if (m.outs >= 3 || PLAY_IsGameOver()) PLAY_SetState(24);
}
