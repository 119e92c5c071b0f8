// The crowd's and the field's sounds for each thing that happens in a play: every routine
// decides from random draws and the game situation what to play now and what to schedule.
#include <cstdint>

#include "game/broadcast/camera.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/pbpquery.h"
#include "game/broadcast/pbptrigger.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/sfx.h"
#include "game/broadcast/speech.h"
#include "game/broadcast/stadiumbanks.h"
#include "game/league/player.h"
#include "game/league/reward.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/derby.h"
#include "game/match/fixed16.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "sound/voice.h"

namespace {

// The held voice as a timed routine.
int32_t startHoldVoice(int32_t, int32_t) {
    // Schedule() takes a routine with two int arguments and an int result, so the plain call is
    // wrapped here; visitorsBatterUp is what schedules it.
    GAMEAUDIO_StartHoldVoice();
    return 0;
}

MatchState& M() { return MATCH_state; }
GAMEAUDIO_Crowd& C() { return GAMEAUDIO_crowd; }

// Side 0 is the home team, so this is true while the home team bats. Nearly every handler below
// branches on it, because the crowd cheers for one side only.
bool home() { return M().battingSide == 0; }
// The run of consecutive home runs, which the contest's boosts count too.
int32_t contestCounter() { return DERBY_GetStreak(); }
int32_t r(int32_t n) { return GAMEAUDIO_RandomBelow(n); }

void schedule(int32_t delay, GAMEAUDIO_Routine routine, int32_t a = 0, int32_t b = 0, int32_t tag = 0) {
    GAMEAUDIO_Schedule(delay, routine, a, b, tag);
}

// Picks the delay at random between lo and hi, so that repeated events do not bring the shout at a
// fixed moment.
void heckle(int32_t kind, int32_t variant, int32_t lo, int32_t hi) {
    schedule(GAMEAUDIO_RandomInRange(lo, hi), GAMEAUDIO_Heckle, kind, variant);
}

// The umpires' heckle: the home team 27 has a crowd of its own.
void umpireHeckle() { heckle(3, M().teams[0] == 27 ? 2 : 0, 50, 150); }

// Negative while the home team trails. With the home team on 2 runs and the visitors on 5 this
// gives -3, and battingLead gives 3 while the visitors bat.
int32_t homeLead() { return static_cast<int32_t>(M().totals[0].runs) - M().totals[1].runs; }
int32_t battingLead() { return home() ? homeLead() : -homeLead(); }
// Reaches 0 in the last scheduled inning and goes negative after it, so the tests for fewer than 3
// innings left still hold in extra innings.
int32_t inningsLeft() { return static_cast<int32_t>(M().inningsToPlay) - M().inning; }

// Fewer than 51 runs of the event task since the last reaction sharing the mark: quiet.
bool throttled(int32_t& mark) {
    // A quiet call leaves the mark alone, so the gap is counted from the last reaction let
    // through, not from the last attempt. With the mark at 100, run 150 is quiet, while run 151
    // passes and becomes the new mark.
    if (GAMEAUDIO_events.runs - mark < 51) return true;
    mark = GAMEAUDIO_events.runs;
    return false;
}

const int32_t* ball() { return M().ball.pos; }

const int32_t* actorPos(uint32_t handle) {
    static constexpr int32_t origin[3] = {0, 0, 0};
    // A handle that finds no actor yields the origin, so callers can read three coordinates
    // without a null test.
    const PlayerActor* a = MATCH_Actor(M(), handle);
    return a ? a->pos : origin;
}

const int32_t* plateUmpire() {
    // The buffer is shared by all calls, so the result holds only until the next one; use it at
    // once, as the callers here do.
    static int32_t at[3];
    const uint32_t h = M().plateUmpire;
    // Handles count from 1, hence the h - 1 below. Zero or a handle past the last umpire places
    // the sound at the origin.
    if (h >= 1 && h <= MATCH_UMPIRES) {
        const UmpireFigure& u = M().umpires[h - 1];
        for (int i = 0; i < 3; ++i) at[i] = u.pos[i];
    } else {
        at[0] = at[1] = at[2] = 0;
    }
    return at;
}

void stopVoice(int32_t& voice) {
    // A negative number means no voice. Setting the caller's variable to -1 makes a second call do
    // nothing, and keeps a stale voice number from being stopped later.
    if (voice >= 0) SOUND_stop(voice);
    voice = -1;
}

void stopLoops() {
    stopVoice(C().loopVoice[0]);
    stopVoice(C().loopVoice[1]);
}

int32_t batterField(int32_t field) {
    // Without a record every field reads as 0, which OnBatterUp then uses as music 0 and reaction
    // kind 0.
    const PlayerRecord* record = MATCH_Record(M(), M().batter);
    return record ? PLAYER_GetRecordField(record, field) : 0;
}

int64_t landingDistanceSquared() {
    const FieldPoint& plate = M().basePoint[0];
    // Only the ground plane counts; index 1 is the height. The square is returned in 64 bits, so
    // callers compare it with a squared limit and need no root.
    const int64_t dx = M().ball.landingPoint[0] - plate.x, dz = M().ball.landingPoint[2] - plate.z;
    return dx * dx + dz * dz;
}

// Reactions of the new batter by reaction kind (rows) and star rating (columns: 7 and up,
// 4..6, 3 and less); a scatter marked `coin` needs r(2) = 1 and a loud target.
struct BatterUpCue {
    GAMEAUDIO_Routine routine;
    int32_t delay;
    bool coin;
};
struct BatterUpRow {
    BatterUpCue cues[3];
    // Rows may have fewer than three cues, and the unused ones hold a null routine. The count must
    // match the filled cues, or homeBatterUp would schedule nothing callable.
    int32_t n;
};
constexpr BatterUpCue kPair5Reset{GAMEAUDIO_CrowdPair5Reset, 400, false};
constexpr BatterUpCue kPair5Twice{GAMEAUDIO_CrowdPair5Twice, 400, false};
constexpr BatterUpCue kMedium{GAMEAUDIO_ReactMedium, 500, false};
constexpr BatterUpCue kBig{GAMEAUDIO_ReactBig, 500, false};
constexpr BatterUpCue kPreset8{GAMEAUDIO_CrowdPair5Preset8, 500, false};
constexpr BatterUpCue kScatter{GAMEAUDIO_ScatterStandSamples, 420, false};
constexpr BatterUpCue kScatterCoin{GAMEAUDIO_ScatterStandSamples, 420, true};
// For example, kind 1 with 5 stars lands in the middle row and middle column: the pair 5 cue at
// 400, the medium reaction at 500 and, if the coin and the target allow, the scatter at 420.
constexpr BatterUpRow kBatterUp[3][3] = {
    {{{kPair5Reset, kMedium, kScatter}, 3}, {{kPair5Twice, kPreset8, kScatterCoin}, 3}, {{kPair5Twice}, 1}},
    {{{kBig, kPair5Reset, kScatter}, 3},
     {{kPair5Twice, kMedium, kScatterCoin}, 3},
     {{kPair5Twice, kPreset8, kScatterCoin}, 3}},
    {{{kBig, kPair5Reset, kScatter}, 3},
     {{kBig, kPair5Reset, kScatter}, 3},
     {{kPair5Twice, kMedium, kScatter}, 3}},
};

int32_t starColumn(int32_t s) { return s >= 7 ? 0 : s >= 4 ? 1 : 2; }

void homeBatterUp(int32_t music, int32_t kind, int32_t stars) {
    // One batter in three draws a heckle. Variant 1 is used while the home team leads, is level or
    // trails by a single run, and variant 0 from two runs down.
    if (r(3) == 0) schedule(GAMEAUDIO_RandomInRange(50, 120), GAMEAUDIO_Heckle, 1, homeLead() > -2 ? 1 : 0);
    // The batter's music is held back as soon as either side has a home run in its totals.
    if (!M().totals[0].homeRuns && !M().totals[1].homeRuns) GAMEAUDIO_PlayMusic(music);
    // The kind comes from the player's record and indexes the table directly, so anything outside
    // 0 to 2 must leave here. The heckle and the music above have been dealt with by then.
    if (kind < 0 || kind > 2) return;
    const BatterUpRow& row = kBatterUp[kind][starColumn(stars)];
    for (int32_t i = 0; i < row.n; ++i) {
        const BatterUpCue& cue = row.cues[i];
        // The coin is drawn only for cues marked for it, and it needs a target of 381 or more as
        // well, so a subdued crowd does not scatter samples for a middling batter.
        if (cue.coin && !(r(2) == 1 && C().target >= 381)) continue;
        schedule(cue.delay, cue.routine);
    }
    if (kind == 2 && stars >= 7) schedule(GAMEAUDIO_RandomInRange(500, 600), GAMEAUDIO_PlayRAL13, 0, 0, 1);
}

void visitorsBatterUp(int32_t kind) {
    // The rally call grows likelier as the game goes on: one chance in 18 in inning 1, one in 2 in
    // inning 9. When it is not played, one draw in four tries the PA clip instead. paDone keeps
    // that call's result, so a nonzero answer blocks further tries until OnHalfInningEnd clears
    // it.
    if (r((10 - M().inning) * 2) == 0 && !GAMEAUDIO_IsTargetContest())
        GAMEAUDIO_PlayRallyCall();
    else if (r(4) == 0 && !C().paDone)
        C().paDone = static_cast<uint8_t>(GAMEAUDIO_PlayPAClip());
    if (kind == 2) {
        schedule(400, GAMEAUDIO_FadeInPair5Soft);
        schedule(400, startHoldVoice);
    } else {
        schedule(500, startHoldVoice);
    }
    schedule(GAMEAUDIO_RandomInRange(350, 450), GAMEAUDIO_CrowdGroupOf13, 12);
}

int32_t whistleFactor(int32_t h, int32_t v, bool withSpeed) {
    // The factor runs from 4096 at height 0 to 12288, three times as much, at 3500, and is clamped
    // at both ends. A height of 1750 without the speed term gives 8192. The 64-bit product matters
    // because the term times 8192 would overflow 32 bits for large values.
    const int64_t term = withSpeed ? static_cast<int64_t>(h) + v / 12960 : h;
    const int64_t f = 4096 + term * 8192 / 3500;
    return static_cast<int32_t>(f < 4096 ? 4096 : f > 12288 ? 12288 : f);
}

}  // namespace

// Fixes the second argument at 13 so that the group can be started through schedule(), with the
// first argument free for the caller.
int32_t GAMEAUDIO_CrowdGroupOf13(int32_t v, int32_t) {
    GAMEAUDIO_PlayCrowdGroup(v, 13);
    return 0;
}

int32_t GAMEAUDIO_CalmTargetEvent(int32_t, int32_t) {
    GAMEAUDIO_CalmTarget();
    return 0;
}

// ---- New batter, contact, bounces and the ball's whistle -----------------------------------

void GAMEAUDIO_OnBatterUp() {
    const int32_t stars = GAMEAUDIO_BatterStarRating();
    const int32_t music = batterField(16), kind = batterField(17);
    // The class stored here is what contact, bounces and catches later compare with their tiers.
    C().situationClass = GAMEAUDIO_SituationClass();
    C().halfInningEnded = 0;
    C().bigCheer = 0;
    GAMEAUDIO_ComputeExcitement();
    // One batter in 16 gets this heckle as well. At 1100 it comes after every other cue that the
    // new batter schedules directly, the last of which falls due by 600.
    if (r(16) == 0) schedule(1100, GAMEAUDIO_Heckle, 4, 1);
    if (home())
        homeBatterUp(music, kind, stars);
    else
        visitorsBatterUp(kind);
    schedule(500, GAMEAUDIO_CalmTargetEvent);
    PBP_ForgetSpokenCount();
}

void GAMEAUDIO_OnBatContact() {
    MatchState& m = M();
    // Arms one crowd reaction for this hit. The first bounce outside mode 5, or a catch before it,
    // spends the flag, so the crowd does not answer the same hit twice.
    C().contactArmed = 1;
    GAMEAUDIO_ResetIdle();
    GAMEAUDIO_ComputeExcitement();
    int32_t sample, volume = 127;
    // Balls due to land nearer than 5641 units get a sound chosen by hit type first and by speed
    // only for the other types. At 72 mph that is sample 51 at volume 100, at 90 mph the same
    // sample at 110, and from 100 mph at 127.
    if (landingDistanceSquared() < int64_t{5641} * 5641) {
        const int32_t speed = BALL_GetSpeedMph();
        if (m.hitType == 4)
            sample = 48, volume = 100;
        else if (m.hitType == 5)
            sample = 52, volume = 100;
        else if (speed < 55)
            sample = 49, volume = 90;
        else if (speed < 70)
            sample = 49, volume = 100;
        else if (speed < 85)
            sample = 51, volume = 100;
        else
            sample = 51, volume = speed >= 100 ? 127 : 110;
    } else {
        // Long hits use one sample at full volume, except in a target contest once the streak has
        // reached 17.
        sample = GAMEAUDIO_IsTargetContest() && contestCounter() >= 17 ? 98 : 90;
    }
    GAMEAUDIO_PlayAt(sample, volume, ball());
    // Only a fair ball with at least 121 ticks of flight that has not met the wall gets the
    // whistle, and no contest uses it.
    if (!m.contest && m.ball.onTheFly && m.ball.flightTicks >= 121 && !m.ball.foul && !m.ball.hitWall)
        schedule(0, GAMEAUDIO_BallWhistle, 0, 0, 1);
    // The loops belong to the pitch, whose flight ends at the bat.
    stopLoops();
    // Moves the target toward its ceiling of 511 by as many tenths of the gap as the situation
    // class. From 300 with class 6 the gap of 211 gives steps of 21, so the target becomes 426.
    // The division comes first and drops the remainder.
    int32_t t = C().target + (511 - C().target) / 10 * C().situationClass;
    C().target = t < 0 ? 0 : t > 511 ? 511 : t;
    if (SETTINGS_block.gameMode == 5) {
        GAMEAUDIO_SetPreset8();
        schedule(50, GAMEAUDIO_CrowdPair5Reset);
    } else if (!home()) {
        GAMEAUDIO_SetPreset8();
        GAMEAUDIO_StartHoldVoice();
    } else if (C().situationClass > 7) {
        GAMEAUDIO_ReactMedium();
    } else if (C().situationClass < 4) {
        GAMEAUDIO_SetPreset8();
    } else {
        GAMEAUDIO_CrowdPair5Preset8();
    }
}

int32_t GAMEAUDIO_WhistleFactor(int32_t height, int32_t verticalSpeed, int32_t lastHeight,
                                int32_t haveVoice) {
    if (!haveVoice) return whistleFactor(height, verticalSpeed, true);
    // Once the voice sounds, the vertical speed counts only while the height has not changed since
    // the last step. At height 1750 with a speed of 1296000, a changed height gives 8192 and an
    // unchanged one 8426.
    return whistleFactor(height, verticalSpeed, height == lastHeight);
}

int32_t GAMEAUDIO_BallWhistle(int32_t, int32_t) {
    GAMEAUDIO_Crowd& c = C();
    const BallState& b = M().ball;
    // The whistle ends when the ball has bounced and is off the fly, or when it goes dead. The
    // result is 0 from then on and 1 while the flight lasts.
    if (!b.onTheFly && b.bounces) {
        stopVoice(c.whistleVoice);
        return 0;
    }
    if (!b.live) {
        stopVoice(c.whistleVoice);
        return 0;
    }
    const int32_t h = b.pos[1], v = b.vel[1];
    // The first step of a flight starts the voice. If effects are suppressed the number stays -1,
    // so a later step comes back here and tries again.
    if (c.whistleVoice < 0) {
        SOUNDPLAY record;
        SOUND_initplay(&record);
        record.bank = static_cast<int8_t>(SFX_State().mainSlot);
        record.sample = 106;
        record.note = 64;
        const int32_t volume = GAMEAUDIO_EffectScaled(127);
        record.volume = static_cast<uint8_t>(volume < 0 ? 0 : volume > 127 ? 127 : volume);
        record.send = SETTINGS_block.hardwareEffects ? 127 : 0;
        GAMEAUDIO_PanFromCamera(&record, b.pos);
        GAMEAUDIO_NotePlay(106, 127);
        c.whistleVoice = GAMEAUDIO_AreEffectsSuppressed() ? -1 : SOUND_play(&record);
        if (c.whistleVoice >= 0) SOUND_setpitch(c.whistleVoice, whistleFactor(h, v, true));
    } else if (h != c.whistleHeight || h != 0) {
        SOUND_setpitch(c.whistleVoice, GAMEAUDIO_WhistleFactor(h, v, c.whistleHeight, 1));
    }
    // Stored on the first step as well, so that the second already has a true height to compare
    // with.
    c.whistleHeight = h;
    return 1;
}

int32_t GAMEAUDIO_OnBounce() {
    if (SETTINGS_block.gameMode != 5 && C().contactArmed) {
        // Cleared before the side is checked, so a visitors' hit also uses up its reaction and a
        // later catch stays silent. The bounce sound below plays every time, whatever the flag.
        C().contactArmed = 0;
        if (home()) {
            if (C().situationClass > 7)
                GAMEAUDIO_ReactBig();
            else if (C().situationClass > 3)
                GAMEAUDIO_ReactMedium();
            else
                GAMEAUDIO_CrowdPair5Preset8();
        }
    }
    return GAMEAUDIO_PlayAt(58, 127, ball());
}

// ---- Reactions of the game ------------------------------------------------------------------

void GAMEAUDIO_OnGameStart() {
    GAMEAUDIO_CrowdPair5Twice();
    schedule(250, GAMEAUDIO_CrowdPair5Twice);
}

void GAMEAUDIO_OnFirstState() {
    static constexpr int32_t origin[3] = {0, 0, 0};
    GAMEAUDIO_CrowdPair5Twice();
    GAMEAUDIO_PlayAt(32, 254, origin);
    GAMEAUDIO_ComputeExcitement();
}

void GAMEAUDIO_OnPitchResult() {
    GAMEAUDIO_ComputeExcitement();
    if (home() && r(4) == 0) {
        GAMEAUDIO_CrowdPair5Twice();
        heckle(2, 1, 35, 125);
    }
}

void GAMEAUDIO_OnStrike() { GAMEAUDIO_PlayAt(40, 96, plateUmpire()); }

void GAMEAUDIO_OnBallCalled() {
    const MatchState& m = M();
    // The count already includes this ball. Up to three the crowd is calmed 200 later; on the
    // fourth the excitement is worked out anew instead.
    if (m.balls < 4)
        schedule(200, GAMEAUDIO_CalmTargetEvent);
    else
        GAMEAUDIO_ComputeExcitement();
    // The flag swaps the crowd's choice by side: with the home team batting it selects the sample
    // 11 series, while with the visitors batting that series plays when the flag is clear.
    const bool flag = PBP_PitchSituationFlag() != 0;
    if (!home()) {
        if (m.balls == 1 && r(8) == 0)
            GAMEAUDIO_StartHoldVoice();
        else if ((m.balls == 2 && r(2) == 0 && m.strikes == 0) || (m.balls == 3 && m.strikes == 0))
            flag ? GAMEAUDIO_FadeInPair5Loud() : GAMEAUDIO_CrowdSample11Series();
    } else if (m.balls == 1) {
        if (r(4) == 0) flag ? GAMEAUDIO_CrowdSample11Series() : GAMEAUDIO_FadeInPair5Loud();
    } else if (m.balls == 2) {
        if (r(2) == 1) flag ? GAMEAUDIO_CrowdSample11Series() : GAMEAUDIO_CrowdPair5Reset();
    } else if (m.balls == 3) {
        flag ? GAMEAUDIO_CrowdSample11Series() : GAMEAUDIO_CrowdPair5Twice();
    }
    // One draw serves both heckles. With the visitors batting, a third of the balls bring the
    // umpires' heckle; for either side, two thirds times one half, again a third, bring kind 0.
    const int32_t k = r(3);
    if (k == 0 && !home())
        umpireHeckle();
    else if (k > 0 && r(2) == 0)
        heckle(0, home() ? 1 : 0, 75, 145);
}

void GAMEAUDIO_OnStrikeCalled() {
    const MatchState& m = M();
    // A burst still running from an earlier cheer is ended by a strike against the batter.
    if (C().burst) GAMEAUDIO_CancelBurst();
    if (m.strikes < 3) {
        GAMEAUDIO_PlayAt(r(2) == 0 ? 35 : 37, 96, plateUmpire());
        schedule(200, GAMEAUDIO_CalmTargetEvent);
    } else {
        GAMEAUDIO_ComputeExcitement();
    }
    if (!home() && m.strikes == 2) {
        GAMEAUDIO_FadeInPair5Loud();
        // Two separate draws: early in the game the chant or rally has one chance in 8, but with
        // fewer than 3 innings left it has 1/8 + 7/8 × 7/8, about 89 percent. Otherwise a heckle
        // follows.
        if (r(8) == 0 || (inningsLeft() < 3 && r(8) > 0))
            schedule(r(200), GAMEAUDIO_ChantOrRally);
        else
            heckle(r(4) == 0 ? 4 : 5, 1, 200, 300);
    } else if (home() && m.strikes == 2 && r(4) > 0) {
        if (m.swingActive) {
            GAMEAUDIO_CrowdSwellFixed();
        } else {
            // The comma expression supplies a 0 so that both arms of the conditional have an int
            // value; the value itself is not used.
            r(4) == 0 ? GAMEAUDIO_CrowdSample11Series() : (GAMEAUDIO_StartHoldVoice(), 0);
            if (inningsLeft() < 3 && r(8) > 0)
                schedule(r(200), GAMEAUDIO_ChantOrRally);
            else
                heckle(r(4) > 0 ? 5 : 4, 0, 200, 300);
        }
    }
    // In effect the visitors' strikes bring the umpires' heckle one time in three, and the home
    // team's bring kind 0 one time in two, since a home batter always falls through to the second
    // test.
    if (r(3) == 0 && !home())
        umpireHeckle();
    else if (r(2) == 0 && home())
        heckle(0, 1, 75, 145);
}

void GAMEAUDIO_OnCalledStrikeout() {
    const MatchState& m = M();
    GAMEAUDIO_ComputeExcitement();
    const int32_t batting = m.battingSide;
    // A batting side with a human player is heckled for striking out with runners in all three
    // slots.
    if (!m.noHuman[batting] && m.runnerSlot[1] && m.runnerSlot[2] && m.runnerSlot[3]) heckle(6, 0, 100, 300);
    if (home()) {
        C().target < 381 ? GAMEAUDIO_CrowdSwell() : GAMEAUDIO_CrowdSwellLong();
    } else {
        // With the visitors out, the cheer grows with the target: up to 379 the pair 5 cue, 380 to
        // 440 the preset, and from 441 the medium reaction.
        if (C().target < 380)
            GAMEAUDIO_CrowdPair5Twice();
        else if (C().target < 441)
            GAMEAUDIO_CrowdPair5Preset8();
        else
            GAMEAUDIO_ReactMedium();
    }
    if (r(2) == 0 && home()) heckle(0, 1, 75, 145);
}

void GAMEAUDIO_OnSwingingStrikeout() {
    GAMEAUDIO_ComputeExcitement();
    // Read after ComputeExcitement so that they reflect this out. The target grades the home
    // crowd's disappointment, the situation class its joy at a visitor's strikeout.
    const int32_t t = C().target, k = C().situationClass;
    if (home()) {
        if (t < 380)
            r(2) == 0 ? (GAMEAUDIO_StartHoldVoice(), 0) : GAMEAUDIO_CrowdSwellFixed();
        else if (t <= 440)
            r(2) == 1 ? GAMEAUDIO_CrowdSwellFixed() : GAMEAUDIO_CrowdSwell();
        else
            r(2) == 1 ? GAMEAUDIO_CrowdSwellLong() : GAMEAUDIO_CrowdSwell();
    } else {
        if (k < 4)
            GAMEAUDIO_CrowdPair5Twice();
        else if (k <= 7)
            GAMEAUDIO_ReactMedium();
        else
            GAMEAUDIO_ReactBig();
        if (r(2) == 1) schedule(300, GAMEAUDIO_PlayRallyCall);
    }
    // An extra heckle once the home team trails by four runs or more.
    if (home() && homeLead() < -3) heckle(1, 0, 50, 120);
}

void GAMEAUDIO_OnTenseStrikeout() {
    GAMEAUDIO_ComputeExcitement();
    home() ? GAMEAUDIO_CrowdPair5Twice() : GAMEAUDIO_CrowdPair5Preset8();
}

namespace {

// After a walk late in the game the commentator weighs the pressure.
void lateInningLine() {
    const int32_t late = PBP_GetLateInningClass(0);
    if (late <= 0) return;
    const MatchState& m = M();
    const bool loaded = m.runnerSlot[1] && m.runnerSlot[2] && m.runnerSlot[3];
    // With the bases loaded a walk forces in a run, so one is added to the lead. A batting side
    // that was level gets 1 and is now ahead; one that was a run behind gets 0 and is now level.
    const int32_t d = battingLead() + (loaded ? 1 : 0);
    // Priority and style are settled before the score is looked at, so they take effect even when
    // a loaded-bases lead other than 0 or 1 leaves the commentator silent.
    SPEECH_SetPriority(20);
    const int32_t style = PBP_EndUtterancePickStyle();
    const int16_t b = (style & 2) ? 0 : 1;
    if (!loaded) {
        PBP_SayLateInningPressure(0, b);
        return;
    }
    if (d == 1)
        PBP_SayLateInningPressure(late >= 2 && home() ? 3 : 2, b);
    else if (d == 0)
        PBP_SayLateInningPressure(1, b);
}

}  // namespace

void GAMEAUDIO_OnWalk() {
    GAMEAUDIO_ComputeExcitement();
    if (home()) {
        GAMEAUDIO_CrowdPair5Twice();
        if (r(2) == 0) heckle(2, 1, 35, 125);
    } else {
        r(2) == 0 ? GAMEAUDIO_CrowdSample11Series() : (GAMEAUDIO_StartHoldVoice(), 0);
        heckle(0, 0, 75, 145);
    }
    lateInningLine();
}

void GAMEAUDIO_OnBatterResult() {
    GAMEAUDIO_ComputeExcitement();
    if (home()) {
        GAMEAUDIO_CrowdPair5Preset8();
        return;
    }
    GAMEAUDIO_SetPreset8();
    schedule(70, GAMEAUDIO_CrowdPair5Reset);
}

void GAMEAUDIO_AnimEvent22(const int32_t batter[3]) {
    const MatchState& m = M();
    GAMEAUDIO_ComputeExcitement();
    GAMEAUDIO_PlayAt(42, 112, batter);
    if (home())
        r(4) == 0 ? (GAMEAUDIO_StartHoldVoice(), 0) : GAMEAUDIO_CrowdSample11Series();
    else
        GAMEAUDIO_CrowdPair5Twice();
    schedule(60, GAMEAUDIO_PlayBALClip);
    if (PBP_GetLateInningClass(0) > 1 && m.outs == 3 && battingLead() == 1) {
        SPEECH_SetPriority(10);
        // The style is written to the match state before bit 2 of it is passed on, so it remains
        // there after this line is spoken.
        M().commentaryStyle = static_cast<uint8_t>(PBP_EndUtterancePickStyle());
        PBP_SayCrowdReaction(static_cast<int16_t>(M().commentaryStyle & 2));
    }
    if (r(3) == 0 && home()) heckle(0, 0, 75, 145);
}

void GAMEAUDIO_CheerBigHit() {
    const MatchState& m = M();
    GAMEAUDIO_ComputeExcitement();
    if (home()) m.outs == 2 ? GAMEAUDIO_CrowdSwellLong() : GAMEAUDIO_CrowdSwell();
    // The swell above is for any big hit by the home team, but the clips below are for home runs
    // outside the target contest.
    if (!m.homeRun || GAMEAUDIO_IsTargetContest()) return;
    // While armed, half of the home runs take the PA clip, which disarms it. Two thirds of the
    // others get the other clip, leaving one home run in six with neither.
    if (C().bigHitArmed && r(2) == 0) {
        GAMEAUDIO_SetStreamVolumeRaw(105);
        GAMEAUDIO_PlayBankClip(GAMEAUDIO_BANK_PA, 108);
        C().bigHitArmed = 0;
    } else if (r(3) > 0) {
        GAMEAUDIO_PlayBALHomeRunClip();
        // The pending introduction is cleared before the name is spoken, so it is used for one
        // home run only.
        if (GAMEAUDIO_GetPendingIntro()) {
            GAMEAUDIO_ClearPendingIntro();
            PBP_SayPlayerName(static_cast<int16_t>(PBP_BatterId()), 1, 1);
        }
    }
}

void GAMEAUDIO_OnBattedBallCall() {
    // The target goes straight to its ceiling for either side, but the cheer is for a home batter.
    // bigCheer stays set until the next batter comes up.
    C().target = 511;
    if (!home()) return;
    GAMEAUDIO_ReactMedium();
    C().bigCheer = 1;
    schedule(0, GAMEAUDIO_HoldPreset7, 0, 0, 1);
}

void GAMEAUDIO_OnCatchOut() {
    GAMEAUDIO_ResetIdle();
    GAMEAUDIO_ComputeExcitement();
    if (home()) {
        GAMEAUDIO_ReactMedium();
        return;
    }
    GAMEAUDIO_CrowdSwell();
    if (r(2) != 0) return;
    const int32_t k = r(4);
    // The side in the field, used to reserve heckle kind 6 for a side with a human player.
    const int32_t pitching = 1 - M().battingSide;
    if (k > 0 && !M().noHuman[pitching] && r(2) == 1)
        heckle(6, 0, 100, 300);
    else
        heckle(k > 0 ? 5 : 4, 0, 200, 300);
}

void GAMEAUDIO_OnCatchAfterContact() {
    GAMEAUDIO_ResetIdle();
    GAMEAUDIO_ComputeExcitement();
    // If the ball bounced first, OnBounce has already spent the flag and the crowd has reacted, so
    // only the excitement is updated here.
    if (!C().contactArmed) return;
    C().contactArmed = 0;
    const int32_t k = C().situationClass;
    if (!home()) {
        if (k >= 8)
            GAMEAUDIO_ReactBig();
        else if (k < 4)
            GAMEAUDIO_CrowdPair5Preset8();
        else
            GAMEAUDIO_ReactMedium();
        if (r(2) == 1) schedule(300, GAMEAUDIO_PlayRallyCall);
    } else if (M().hitType != 4) {
        GAMEAUDIO_CrowdSwellFixed();
    }
}

void GAMEAUDIO_OnGrabBall() {
    GAMEAUDIO_ResetIdle();
    GAMEAUDIO_ComputeExcitement();
}

void GAMEAUDIO_CrowdReactToPlay() {
    // Worked out before the throttle, so the crowd's level follows the play even when its sound is
    // held back. throttleB is a separate mark, so this reaction does not silence those for plays
    // at the bases.
    GAMEAUDIO_ComputeExcitement();
    if (throttled(C().throttleB)) return;
    if (!home()) {
        GAMEAUDIO_StartHoldVoice();
        return;
    }
    GAMEAUDIO_ReactMedium();
    if (r(2) == 0) heckle(2, 1, 35, 125);
}

void GAMEAUDIO_OnBasePlay() {
    GAMEAUDIO_ComputeExcitement();
    // This mark is shared with OnRunnerOut, OnBaseReached and OnBaseReachedLate, so several base
    // events close together in one play produce a single reaction.
    if (throttled(C().throttleA)) return;
    if (!home()) {
        GAMEAUDIO_ReactMedium();
        return;
    }
    GAMEAUDIO_StartHoldVoice();
    GAMEAUDIO_CrowdSwell();
}

void GAMEAUDIO_OnRunnerOut() {
    GAMEAUDIO_ComputeExcitement();
    // Comes before the throttle so that the burst ends even when the out itself gets no new sound.
    GAMEAUDIO_CancelBurst();
    if (throttled(C().throttleA)) return;
    if (!home()) {
        GAMEAUDIO_ReactMedium();
        return;
    }
    // One out in four has no swell, but the heckle and the held voice follow in either case.
    if (r(4) > 0) C().target < 381 ? GAMEAUDIO_CrowdSwell() : GAMEAUDIO_CrowdSwellLong();
    schedule(20, GAMEAUDIO_Heckle, 2, 0);
    GAMEAUDIO_StartHoldVoice();
}

void GAMEAUDIO_OnBaseReached() {
    GAMEAUDIO_ComputeExcitement();
    if (throttled(C().throttleA)) return;
    if (!home()) {
        GAMEAUDIO_ReactMedium();
        return;
    }
    GAMEAUDIO_CrowdSwell();
    schedule(20, GAMEAUDIO_Heckle, 2, 0);
}

void GAMEAUDIO_OnBaseReachedLate() {
    GAMEAUDIO_ComputeExcitement();
    if (throttled(C().throttleA)) return;
    if (!home()) {
        GAMEAUDIO_ReactMedium();
        return;
    }
    GAMEAUDIO_StartHoldVoice();
    GAMEAUDIO_CrowdSwellLong();
    schedule(20, GAMEAUDIO_Heckle, 2, 0);
}

void GAMEAUDIO_OnRunnerEvent() {
    GAMEAUDIO_ComputeExcitement();
    int32_t variant;
    if (!home()) {
        GAMEAUDIO_StartHoldVoice();
        schedule(0, GAMEAUDIO_CrowdGroupOf13, GAMEAUDIO_RandomInRange(32, 48));
        variant = 0;
    } else {
        // Only class 10 adds the burst and the held preset to the medium reaction. The burst flag
        // lets a later called strike cut it short.
        if (C().situationClass == 10) {
            C().bigCheer = 1;
            schedule(0, GAMEAUDIO_HoldPreset7, 0, 0, 1);
            GAMEAUDIO_StartBurst();
            C().burst = 1;
        }
        GAMEAUDIO_ReactMedium();
        variant = 1;
    }
    if (r(2) == 1) heckle(r(4) == 0 ? 4 : 5, variant, 200, 300);
}

void GAMEAUDIO_OnDerbyHomeRun() {
    // The old burst is ended first, so that home runs in quick succession do not pile up; the new
    // one starts 50 later.
    GAMEAUDIO_CancelBurst();
    schedule(50, GAMEAUDIO_StartBurst, 0, 0, 1);
    C().burst = 1;
    r(4) > 0 ? GAMEAUDIO_ReactMedium() : GAMEAUDIO_ReactBig();
}

void GAMEAUDIO_OnOutCall(const int32_t umpire[3]) {
    GAMEAUDIO_PlayAt(41, 96, umpire);
    // The umpire is heckled when the call goes against the home team: an out while it bats here, a
    // safe runner while the visitors bat in OnSafeCall.
    if (r(2) == 0 && home()) umpireHeckle();
}

void GAMEAUDIO_OnSafeCall(const int32_t umpire[3]) {
    GAMEAUDIO_PlayAt(34, 96, umpire);
    if (r(2) == 0 && !home()) umpireHeckle();
}

void GAMEAUDIO_CrowdCelebrate() {
    GAMEAUDIO_ResetIdle();
    GAMEAUDIO_ComputeExcitement();
    if (!home()) {
        GAMEAUDIO_CrowdSwellLong();
        schedule(GAMEAUDIO_RandomInRange(50, 250), GAMEAUDIO_ChantOrRally);
        return;
    }
    // The celebration is laid out in time: the burst at 50, a chant or rally somewhere from 50 to
    // 250, then the crowd pairs at 500, 700 and 933. The scattered samples play at once, but only
    // above a target of 400.
    schedule(50, GAMEAUDIO_StartBurst, 0, 0, 1);
    C().burst = 1;
    schedule(GAMEAUDIO_RandomInRange(50, 250), GAMEAUDIO_ChantOrRally);
    schedule(500, GAMEAUDIO_CrowdPair9, -1);
    schedule(700, GAMEAUDIO_CrowdPair5, -1);
    schedule(933, GAMEAUDIO_CrowdPair5, 32);
    if (C().target > 400) GAMEAUDIO_ScatterStandSamples();
}

void GAMEAUDIO_OnHalfInningEnd() {
    GAMEAUDIO_ComputeExcitement();
    C().halfInningEnded = 1;
    // Allows one PA clip again for the coming half. The clip played below does not set the flag,
    // so it does not use up that allowance.
    C().paDone = 0;
    GAMEAUDIO_CrowdPair5Preset8();
    GAMEAUDIO_PlayPAClip();
}

void GAMEAUDIO_OnPause() {
    GAMEAUDIO_Crowd& c = C();
    GAMEAUDIO_ResetIdle();
    GAMEAUDIO_CalmTarget();
    GAMEAUDIO_events.paused = 1;
    GAMEAUDIO_PlayAt(33, 96, plateUmpire());
    // Here 0, not -1, means no voice. The held voice is faded instead of cut, and its number is
    // dropped at once.
    if (c.heldVoice) SOUND_fadevolume(c.heldVoice, 500, -1);
    c.heldVoice = 0;
    // The voice number is kept on purpose: a value of 0 or more tells OnResume that a whistle was
    // cut off and must be restarted.
    if (c.whistleVoice >= 0) SOUND_stop(c.whistleVoice);
    SPEECH_StopAll();
}

void GAMEAUDIO_OnResume() {
    GAMEAUDIO_Crowd& c = C();
    GAMEAUDIO_ResetIdle();
    GAMEAUDIO_events.paused = 0;
    GAMEAUDIO_PlayAt(32, 96, plateUmpire());
    if (c.whistleVoice >= 0) {
        // The old voice was stopped by the pause. Without this reset BallWhistle would try to
        // repitch it instead of starting a new one.
        c.whistleVoice = -1;
        schedule(0, GAMEAUDIO_BallWhistle, 0, 0, 1);
    }
    GAMEAUDIO_ComputeExcitement();
}

// Calms the crowd toward the inning's level once a play has settled.
void GAMEAUDIO_CrowdSettle() { GAMEAUDIO_CalmTarget(); }

void GAMEAUDIO_CrowdOnError() { GAMEAUDIO_ComputeExcitement(); }

// ---- Effect sounds --------------------------------------------------------------------------

void GAMEAUDIO_AnimEvent15() {
    GAMEAUDIO_ResetIdle();
    GAMEAUDIO_PlayPannedSample(GAMEAUDIO_RandomInRange(69, 127), 57, 0, CAMERA_State.live.pitch - 65535, 0);
}

void GAMEAUDIO_AnimEvent32() {
    GAMEAUDIO_ResetIdle();
    GAMEAUDIO_PlayPannedSample(GAMEAUDIO_RandomInRange(69, 127), 72, 0, CAMERA_State.live.pitch - 65535, 0);
}

void GAMEAUDIO_PlayPlayerImpact(const int32_t position[3]) { GAMEAUDIO_PlayAt(45, 112, position); }

int32_t GAMEAUDIO_FigureVolume(int32_t v, const int32_t position[3]) {
    const int32_t* camera = CAMERA_State.live.pos;
    // The squares are summed in 64 bits because those of stadium-sized distances can exceed 32.
    // The result is attenuated, then scaled by the effects setting and clamped to 0 to 127.
    const int64_t dx = position[0] - camera[0], dy = position[1] - camera[1], dz = position[2] - camera[2];
    const auto distance =
        static_cast<int32_t>(FIX_isqrt64(static_cast<uint64_t>(dx * dx + dy * dy + dz * dz)));
    const int32_t volume = GAMEAUDIO_EffectScaled(GAMEAUDIO_AttenuateByDistance(v, distance));
    return volume < 0 ? 0 : volume > 127 ? 127 : volume;
}

namespace {

void namedSound(int32_t effect) {
    SFX_Command(1025, effect, GAMEAUDIO_FigureVolume(127, actorPos(M().batter)));
}

}  // namespace

// The low bits of the draw choose the effect: 16 or 17 here, 0 to 3 in NamedSoundB and 32 or 33 in
// NamedSoundD. NamedSoundC has three separate numbers and so takes a remainder.
void GAMEAUDIO_NamedSoundA() { namedSound(16 + (MATCH_Rand15() & 1)); }
void GAMEAUDIO_NamedSoundB() { namedSound(MATCH_Rand15() & 3); }
void GAMEAUDIO_NamedSoundC() {
    static constexpr int32_t effects[3] = {34, 48, 49};
    namedSound(effects[MATCH_Rand15() % 3]);
}
void GAMEAUDIO_NamedSoundD() { namedSound(32 + (MATCH_Rand15() & 1)); }

int32_t GAMEAUDIO_PlayBallImpact(int32_t sample, int32_t speed) {
    int32_t volume;
    // Speed is 16.16 fixed point. At 0.5, sample 47 gets volume 11 and samples 80 to 82 get 57.
    // Other samples, or a volume below 1, play nothing and return -1.
    if (sample == 47)
        volume = static_cast<int32_t>((static_cast<int64_t>(speed) * 115 / 5) >> 16);
    else if (sample >= 80 && sample <= 82)
        volume = static_cast<int32_t>((static_cast<int64_t>(speed) * 115) >> 16);
    else
        return -1;
    if (volume < 1) return -1;
    return GAMEAUDIO_PlayAt(sample, volume, CAMERA_State.live.pos);
}

int32_t GAMEAUDIO_PlayRoll(int32_t speed) {
    // Multiplies by about a tenth with rounding. A speed of 2.0 ends at volume 8 and is silent,
    // 2.5 gives 10, the quietest that plays, and 10.0 reaches the cap of 40.
    const int64_t v = (static_cast<int64_t>(speed) * 6553 + 32768) >> 16;
    int64_t volume = (v * 40 + 32768) >> 16;
    if (volume < 10) return -1;
    if (volume > 40) volume = 40;
    const int32_t* fine = M().ball.pos16;
    const int32_t at[3] = {fine[0] >> 16, fine[1] >> 16, fine[2] >> 16};
    return GAMEAUDIO_PlayAt(63, static_cast<int32_t>(volume), at);
}

// The loose bat clatters as hard as it landed.
int32_t GAMEAUDIO_BatClatter(int32_t impulse, const int32_t position[3]) {
    // An impulse of 2 gives 8 and stays silent, 3 gives 12, and 10 or more is held at 40.
    int32_t volume = impulse * 4;
    if (volume < 10) return -1;
    if (volume > 40) volume = 40;
    return GAMEAUDIO_PlayAt(63, volume, position);
}

void GAMEAUDIO_OnPitchReleased() {
    GAMEAUDIO_Crowd& c = GAMEAUDIO_crowd;
    GAMEAUDIO_ResetIdle();
    // A contest gets a single panned sound and no voice to follow, so the loop fields are left as
    // they were.
    if (M().contest) {
        GAMEAUDIO_PlayPannedSample(GAMEAUDIO_RandomInRange(96, 127), 55, 0, 0, -1);
        return;
    }
    const int32_t* at = ball();
    int32_t voice = GAMEAUDIO_PlayAt(55, 127, at);
    int32_t volume = 127;
    // A fast pitch hisses as it flies: the hiss is what follows the ball.
    if (BALL_GetSpeedMph() >= 71) {
        GAMEAUDIO_PlayAt(94, 16, at);
        voice = GAMEAUDIO_PlayAt(96, 8, at);
        volume = 8;
    }
    // The same voice is entered in both places, because contact ends it through the loops and a
    // pitch in the dirt through pitchVoice.
    c.pitchVoice = c.loopVoice[0] = voice;
    c.loopVolume[0] = volume;
}

int32_t GAMEAUDIO_PitchLoopStep(int32_t speed) {
    // Integer division truncates toward zero, so all speeds from 51 to 69 give step 5. From there
    // 70 gives 6, 100 gives 9, and 110 or more is held at 10.
    const int32_t k = (5 * speed - 300) / 50 + 5;
    return k < 0 ? 0 : k > 10 ? 10 : k;
}

void GAMEAUDIO_OnPitchCaught(const int32_t catcherPoint[3]) {
    GAMEAUDIO_Crowd& c = C();
    GAMEAUDIO_ResetIdle();
    GAMEAUDIO_ComputeExcitement();
    GAMEAUDIO_PlayAt(55, GAMEAUDIO_RandomInRange(96, 127), catcherPoint);
    const int32_t k = GAMEAUDIO_PitchLoopStep(M().pitchSpeed);
    const bool rewarded =
        REWARD_IsActiveForTeam(12, M().teams[0]) || REWARD_IsActiveForTeam(12, M().teams[1]);
    // The first loop uses sample 96 in a target contest with a streak of 10 or more, or when
    // either team has reward 12 active. It is eight times as loud as the second: step 9 gives 72
    // and 9.
    const int32_t first = (GAMEAUDIO_IsTargetContest() && contestCounter() >= 10) || rewarded ? 96 : 30;
    c.loopVoice[0] = GAMEAUDIO_PlayAt(first, 8 * k, ball());
    c.loopVolume[0] = 8 * k;
    c.loopVoice[1] = GAMEAUDIO_PlayAt(96, k, ball());
    c.loopVolume[1] = k;
    if (SETTINGS_block.gameMode == 5) GAMEAUDIO_CancelBurst();
}

void GAMEAUDIO_EndPitchSounds() {
    GAMEAUDIO_PlayAt(53, 96, ball());
    stopLoops();
    stopVoice(C().pitchVoice);
}

void GAMEAUDIO_OnPitchDirt() {
    GAMEAUDIO_PlayAt(54, GAMEAUDIO_RandomInRange(64, 96), ball());
    stopVoice(C().pitchVoice);
}
