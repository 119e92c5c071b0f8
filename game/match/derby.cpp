// The contest's block, its set-up and restore, the scoring and the queries.
#include "game/match/derby.h"

#include <initializer_list>

#include "game/broadcast/gameaudio.h"
#include "game/broadcast/sfx.h"
#include "game/league/player.h"
#include "game/league/settings.h"
#include "game/match/bat.h"
#include "game/match/derbywork.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/random.h"
#include "game/match/stadsurface.h"
#include "game/render/stadiumobj.h"
#include "game/shell/joycfg.h"
#include "sound/voice.h"
#include "tolm/cmn/maths.h"

// Working state that lives outside the match state: the current inning's tallies, landing points,
// the sound handle and cached choices. The participants' lasting scores are kept in
// MATCH_state.contestArea instead and go through DERBY_Read and DERBY_Write.
DerbyWork DERBY_work{};

namespace {

constexpr int32_t kFieldSpeed = 18, kFieldContact = 20;
constexpr int32_t kBoostAt = 10, kSecondBoostAt = 17;
// A normal participant gains 10 at a streak of ten and 5 more at seventeen, 15 in total; a
// small-boost one gains 6 and 4.
constexpr int32_t kBoost[2][2] = {{10, 5}, {6, 4}};  // normal, small: first, second
constexpr int32_t kRatingMax = 127;
constexpr int32_t kBoostedAlready = 100;
constexpr int32_t kSoundTargets = 3;
constexpr int32_t kTargetStadiumBase = 32;
constexpr int32_t kStreakSample = 97;
constexpr int32_t kStreakSoundFrom = 16;
// Line-score innings must stay below this, so runsByInning is written at indexes 0 to 24.
constexpr int32_t kLineScoreInnings = 26;
constexpr int32_t kUnitsPerFoot = 16;
constexpr uint8_t kPadUnused = 2;
constexpr int32_t kJoystickMode = 2;

MatchState& M() { return MATCH_state; }
DerbyWork& W() { return DERBY_work; }

// Maps everything but 1 to participant 0, so a stray number cannot index outside the pairs.
int32_t bounded(int32_t participant) { return participant == 1 ? 1 : 0; }

int32_t other(int32_t participant) { return bounded(participant) ^ 1; }

int32_t clamp_rating(int32_t v) { return v < 0 ? 0 : v > kRatingMax ? kRatingMax : v; }

// Changes both ratings by the same amount, negative to take a boost back. The result is held to
// 0..127, so a rating of 120 gains just 7 from a boost of 10.
void add_to_ratings(int32_t participant, int32_t amount) {
    PlayerRecord* r = DERBY_ParticipantRecord(participant);
    for (int32_t field : {kFieldContact, kFieldSpeed})
        PLAYER_SetRecordField(r, field, clamp_rating(PLAYER_GetRecordField(r, field) + amount));
}

int32_t boost_of(int32_t participant, int32_t which) {
    return kBoost[DERBY_ReadOf(DERBY_SMALL_BOOST, 2, participant) ? 1 : 0][which];
}

// Maxima are two-byte fields, read back signed, and are written only when beaten.
void keep_max(int32_t offset, int32_t participant, int32_t value) {
    if (value > DERBY_ReadOf(offset, 2, participant)) DERBY_WriteOf(offset, 2, participant, value);
}

void clear_participant(int32_t p) {
    for (int32_t offset : {DERBY_HOME_RUNS, DERBY_LONGEST, DERBY_STREAK_MAX, DERBY_TARGET_STREAK_MAX,
                           DERBY_INNING_HR_MAX, DERBY_INNING_TARGET_MAX, DERBY_INNING_POINT_MAX})
        DERBY_WriteOf(offset, 2, p, 0);
    // These totals are four bytes wide, and the width also sets the distance to the second
    // participant's copy, so they cannot join the two-byte loop above.
    for (int32_t offset : {DERBY_TOTAL_DISTANCE, DERBY_POINTS, DERBY_TARGETS}) DERBY_WriteOf(offset, 4, p, 0);
    const PlayerRecord* r = DERBY_ParticipantRecord(p);
    // One rating at 100 or more is enough for the smaller boost. The flag is taken from the
    // ratings before a streak can raise them, so that gaining and losing a boost use the same
    // amounts.
    const bool boosted = PLAYER_GetRecordField(r, kFieldContact) >= kBoostedAlready ||
                         PLAYER_GetRecordField(r, kFieldSpeed) >= kBoostedAlready;
    DERBY_WriteOf(DERBY_SMALL_BOOST, 2, p, boosted ? 1 : 0);
}

// Three single bytes in the settings are widened to four-byte values in the block at set-up, and
// their low bytes are copied back on restore.
void copy_pitch_settings(bool intoBlock) {
    uint8_t* settings = SETTINGS_block.contestState;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t offset = DERBY_PITCH_SETTINGS + 4 * i;
        if (intoBlock)
            DERBY_Write(offset, 4, settings[i]);
        else
            settings[i] = static_cast<uint8_t>(DERBY_Read(offset, 4));
    }
}

void assign_controllers() {
    MatchState& m = M();
    // In a network game the existing pad sides are kept, and only the participants' own pads are
    // changed below.
    if (!m.networkGame)
        for (uint8_t& side : m.padSides) side = kPadUnused;
    for (int32_t p = 0; p < DERBY_Count(); ++p) {
        const int32_t pad = DERBY_ReadOf(DERBY_CONTROLLER, 1, p);
        // Both participants' pads go to side 0. The computer's marker and numbers beyond the pad
        // array are passed over.
        if (pad != DERBY_CPU && pad < MATCH_PADS) m.padSides[pad] = 0;
    }
}

}  // namespace

// ---- the block ---------------------------------------------------------------------

int32_t DERBY_Read(int32_t offset, int32_t bytes) {
    // A request that does not fit inside the block reads as 0, and DERBY_Write drops it the same
    // way.
    if (offset < 0 || bytes < 1 || bytes > 4 || offset + bytes > DERBY_BLOCK_SIZE) return 0;
    const uint8_t* b = M().contestArea + offset;
    uint32_t v = 0;
    // Bytes are stored lowest first and assembled one by one, so neither alignment nor the host's
    // byte order matters.
    for (int32_t i = bytes - 1; i >= 0; --i) v = (v << 8) | b[i];
    // Only two-byte values are sign-extended: FF FF reads as -1, while a single FF reads as 255.
    if (bytes == 2) return static_cast<int16_t>(v);
    return static_cast<int32_t>(v);
}

void DERBY_Write(int32_t offset, int32_t bytes, int32_t value) {
    if (offset < 0 || bytes < 1 || bytes > 4 || offset + bytes > DERBY_BLOCK_SIZE) return;
    uint8_t* b = M().contestArea + offset;
    const auto v = static_cast<uint32_t>(value);
    for (int32_t i = 0; i < bytes; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The participants' copies lie side by side, so participant 1's two-byte field is at offset + 2.
// The width must match the one used for writing or the wrong bytes are read.
int32_t DERBY_ReadOf(int32_t offset, int32_t bytes, int32_t participant) {
    return DERBY_Read(offset + bytes * bounded(participant), bytes);
}

void DERBY_WriteOf(int32_t offset, int32_t bytes, int32_t participant, int32_t value) {
    DERBY_Write(offset + bytes * bounded(participant), bytes, value);
}

int32_t DERBY_Current() { return bounded(DERBY_Read(DERBY_CURRENT, 2)); }

// Held to 1 or 2, so a blank block still has one participant.
int32_t DERBY_Count() {
    const int32_t n = DERBY_Read(DERBY_COUNT, 1);
    return n < 1 ? 1 : n > 2 ? 2 : n;
}

PlayerActor* DERBY_ParticipantActor(int32_t participant) { return &M().actors[bounded(participant)]; }

// Both participants' records come from team 0's list, whichever side they bat for in the line
// score.
PlayerRecord* DERBY_ParticipantRecord(int32_t participant) {
    return &M().playerRecords[0][bounded(participant)];
}

// ---- set-up ------------------------------------------------------------------------

void DERBY_Setup() {
    MatchState& m = M();
    // Wipes the working state before anything else is set, since later steps fill in parts of it.
    W() = DerbyWork{};
    // Matches neither hand, so the first DERBY_ChoosePitcherHand that finds a pitcher's record
    // reports a change and sets the batter up.
    W().pitcherHand = -1;
    W().streakSound = -1;
    m.inning = 1;
    // Gives an odd number of innings: a setting of 4 makes 9.
    m.inningsToPlay = static_cast<uint8_t>(2 * SETTINGS_block.innings + 1);
    // Turns on the counting of outs and keeps the other option bits, which DERBY_IsTargetContest
    // reads on the next line.
    DERBY_Write(DERBY_OPTIONS, 1, DERBY_Read(DERBY_OPTIONS, 1) | DERBY_OPTION_OUTS);
    W().target = DERBY_IsTargetContest();
    if (W().target) SFX_Command(kSoundTargets, static_cast<int32_t>(m.stadium) - kTargetStadiumBase);
    m.hudState = 1;
    m.pitchInFlight = 0;
    PLAY_SetState(DERBY_FIRST_STATE);
    m.runByte = 1;
    DERBY_Write(DERBY_CURRENT, 2, 0);
    DERBY_Write(DERBY_TARGET, 2, 0);
    // Clears both participants even if one takes part, so no old score remains in the second
    // place.
    for (int32_t p = 0; p < 2; ++p) clear_participant(p);
    copy_pitch_settings(true);
    for (uint32_t& slot : m.runnerSlot) slot = 0;
    assign_controllers();
    JOYCFG_SetInputMode(kJoystickMode);
}

void DERBY_Restore() {
    copy_pitch_settings(false);
    W().musicStarted = 0;
}

// ---- queries -----------------------------------------------------------------------

int32_t DERBY_CountsOuts() { return DERBY_Read(DERBY_OPTIONS, 1); }
int32_t DERBY_GetCurrentBatter() { return DERBY_Current(); }
int32_t DERBY_GetOuts() { return DERBY_Read(DERBY_TURN_OUTS, 2); }
int32_t DERBY_GetPoints() { return DERBY_ReadOf(DERBY_POINTS, 4, DERBY_Current()); }
int32_t DERBY_GetTargets() { return DERBY_ReadOf(DERBY_TARGETS, 4, DERBY_Current()); }
int32_t DERBY_GetHomeRuns() { return DERBY_ReadOf(DERBY_HOME_RUNS, 2, DERBY_Current()); }
int32_t DERBY_GetStreak() { return DERBY_Read(DERBY_STREAK, 2); }
int32_t DERBY_GetInningHomeRuns() { return W().inningHomeRuns; }
int32_t DERBY_GetInningPoints() { return W().inningPoints; }
int32_t DERBY_GetInningTargets() { return W().inningTargets; }

int32_t DERBY_GetTotalDistance(int32_t* longest) {
    const int32_t p = DERBY_Current();
    if (longest) {
        // A stored 0 is reported as -1, meaning no longest distance yet; the pointer may be null.
        const int32_t l = DERBY_ReadOf(DERBY_LONGEST, 2, p);
        *longest = l > 0 ? l : -1;
    }
    return DERBY_ReadOf(DERBY_TOTAL_DISTANCE, 4, p);
}

int DERBY_IsCurrentBatterHuman() { return DERBY_ReadOf(DERBY_CONTROLLER, 1, DERBY_Current()) != DERBY_CPU; }

int DERBY_IsTargetContest() { return (DERBY_Read(DERBY_OPTIONS, 1) & DERBY_OPTION_TARGETS) ? 1 : 0; }

int DERBY_TargetStreakReached(int32_t n) {
    return M().contest && DERBY_IsTargetContest() && DERBY_GetStreak() >= n ? 1 : 0;
}

const char* DERBY_GetParticipantName(int32_t participant) { return M().names[0][bounded(participant)]; }

int32_t DERBY_GetParticipantScore(int32_t participant) {
    return DERBY_IsTargetContest() ? DERBY_ReadOf(DERBY_POINTS, 4, participant)
                                   : DERBY_ReadOf(DERBY_HOME_RUNS, 2, participant);
}

int DERBY_BallLanded() { return W().landed; }

int32_t DERBY_GetLandingCount(int32_t participant) { return W().landingCount[bounded(participant)]; }

int DERBY_GetLandingPoint(int32_t participant, int32_t index, int32_t* x, int32_t* z) {
    const int32_t p = bounded(participant);
    // A bad index returns 0 and leaves the outputs untouched. Either output pointer may be null.
    if (index < 0 || index >= W().landingCount[p]) return 0;
    if (x) *x = W().landing[p][index][0];
    if (z) *z = W().landing[p][index][1];
    return 1;
}

// ---- scoring -----------------------------------------------------------------------

void DERBY_StoreLanding(int32_t participant, int32_t feet, int32_t degrees) {
    const int32_t p = bounded(participant);
    int32_t& n = W().landingCount[p];
    // Once the list is full further landings are dropped and the earlier ones are kept.
    if (n >= DERBY_LANDINGS) return;
    // Degrees turn counter-clockwise from the first-base line's far side (+x).
    const int32_t a = (degrees * 1024 / 360) & 1023;
    // Widened to 64 bits because the product with a 16-bit fraction would pass 32 bits at 2048
    // feet.
    const int64_t r = int64_t{feet} * kUnitsPerFoot;
    // Example: 400 feet is 6400 units; at 90 degrees the angle is 256 of 1024, so x is about 0 and
    // z about 6400.
    W().landing[p][n][0] = static_cast<int32_t>((r * FIXED_cos(a)) >> 16);
    W().landing[p][n][1] = static_cast<int32_t>((r * FIXED_sin(a)) >> 16);
    ++n;
}

void DERBY_NoteHomeRun(int32_t participant, int32_t feet) {
    const int32_t p = bounded(participant);
    // With the count at 1 the longest distance starts again from 0, so this home run's distance
    // replaces whatever was stored.
    if (DERBY_ReadOf(DERBY_HOME_RUNS, 2, p) == 1) DERBY_WriteOf(DERBY_LONGEST, 2, p, 0);
    DERBY_WriteOf(DERBY_TOTAL_DISTANCE, 4, p, DERBY_ReadOf(DERBY_TOTAL_DISTANCE, 4, p) + feet);
    keep_max(DERBY_LONGEST, p, feet);
    const int32_t streak = DERBY_Read(DERBY_STREAK, 2) + 1;
    DERBY_Write(DERBY_STREAK, 2, streak);
    keep_max(DERBY_STREAK_MAX, p, streak);
}

// Ends the running streaks only; the stored maxima stay. A caller that passes the old streak to
// DERBY_LoseStreakBoost must read it before this call.
void DERBY_EndStreaks() {
    DERBY_Write(DERBY_STREAK, 2, 0);
    DERBY_Write(DERBY_TARGET_STREAK, 2, 0);
}

void DERBY_CountHomeRun(int32_t participant) {
    MatchState& m = M();
    const int32_t p = bounded(participant);
    ++W().inningHomeRuns;
    keep_max(DERBY_INNING_HR_MAX, p, W().inningHomeRuns);
    const int32_t homeRuns = DERBY_ReadOf(DERBY_HOME_RUNS, 2, p) + 1;
    DERBY_WriteOf(DERBY_HOME_RUNS, 2, p, homeRuns);
    // A target contest is decided by points, so its home runs stay out of the line score.
    if (W().target) return;
    // The line score: participant 0 bats as the visitors, participant 1 as the home side.
    const int32_t side = p == 0 ? 1 : 0;
    m.totals[side].runs = static_cast<uint8_t>(homeRuns);
    // The inning total grows by one, while the side's runs are set from the participant's count.
    if (m.inning >= 1 && m.inning < kLineScoreInnings) ++m.runsByInning[side][m.inning - 1];
}

void DERBY_ScoreHit(int32_t participant, int32_t homeRun, int32_t distance, const StadiumContact& target) {
    const int32_t p = bounded(participant);
    // The value is read as signed 16 bits, so a negative one takes points away.
    const int32_t v = static_cast<int16_t>(STADIUM_TargetValue(homeRun, distance, target));
    W().inningPoints += v;
    DERBY_WriteOf(DERBY_POINTS, 4, p, DERBY_ReadOf(DERBY_POINTS, 4, p) + v);
    keep_max(DERBY_INNING_POINT_MAX, p, W().inningPoints);
    // No target was hit if the low five flag bits are clear. The points above still count, but the
    // target streak ends.
    if ((target.flags & 31) == 0) {
        DERBY_Write(DERBY_TARGET_STREAK, 2, 0);
        return;
    }
    DERBY_WriteOf(DERBY_TARGETS, 4, p, DERBY_ReadOf(DERBY_TARGETS, 4, p) + 1);
    ++W().inningTargets;
    keep_max(DERBY_INNING_TARGET_MAX, p, W().inningTargets);
    const int32_t streak = DERBY_Read(DERBY_TARGET_STREAK, 2) + 1;
    DERBY_Write(DERBY_TARGET_STREAK, 2, streak);
    keep_max(DERBY_TARGET_STREAK_MAX, p, streak);
}

int32_t DERBY_LeadClass(int32_t participant) {
    const int32_t p = bounded(participant);
    const int32_t mine = DERBY_ReadOf(DERBY_POINTS, 4, p), theirs = DERBY_ReadOf(DERBY_POINTS, 4, other(p));
    // Covers 0 to 0 as well, so the division below never sees a zero divisor.
    if (mine == theirs) return 0;
    if (theirs == 0) return 2;
    float r = static_cast<float>(mine) / static_cast<float>(theirs);
    int32_t sign = 1;
    if (r < 1.0f) {
        // When behind, the ratio is turned over so that one set of limits serves both directions:
        // 100 against 120 gives 1.2 and a result of -2, as 120 against 100 gives 2. No points
        // against some gives 0 and ends as -3.
        r = r > 0.0f ? 1.0f / r : 0.0f;
        sign = -1;
    }
    return sign * (r > 1.15f && r < 1.4f ? 2 : 3);
}

void DERBY_GainStreakBoost(int32_t participant, int32_t streak) {
    // Tested for equality so that each step is granted once as the streak passes it. It has to be
    // called for each new streak length, because a skipped 10 or 17 grants nothing.
    if (streak == kBoostAt) add_to_ratings(participant, boost_of(participant, 0));
    if (streak == kSecondBoostAt) add_to_ratings(participant, boost_of(participant, 1));
}

void DERBY_LoseStreakBoost(int32_t participant, int32_t streak) {
    // Takes the streak that has just ended and removes each step it had reached: 12 gives back the
    // first boost and 17 or more gives back both.
    if (streak >= kBoostAt) add_to_ratings(participant, -boost_of(participant, 0));
    if (streak >= kSecondBoostAt) add_to_ratings(participant, -boost_of(participant, 1));
}

// ---- the pitcher -------------------------------------------------------------------

int DERBY_ChoosePitcherHand() {
    MatchState& m = M();
    const PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    PlayerRecord* r = pitcher ? MATCH_Record(m, pitcher->record) : nullptr;
    if (!r) return 0;
    // The third of the four-byte pitch settings holds the hand.
    const int32_t setting = DERBY_Read(DERBY_PITCH_SETTINGS + 8, 4);
    int32_t left = setting & 1;
    if (setting == DERBY_HAND_RANDOM) left = (MATCH_Rand15() & 0x40) ? 0 : 1;
    constexpr int32_t kThrowsLeft = 14;
    PLAYER_SetRecordField(r, kThrowsLeft, left);
    // The record has been written by now, but the batter is set up again only if the hand differs
    // from last time. The result 1 tells the caller that this happened.
    if (left == W().pitcherHand) return 0;
    W().pitcherHand = left;
    BAT_SetupBatter();
    BAT_EndSwingHold();
    return 1;
}

void DERBY_SetPitcherRepertoire(int32_t type) {
    static constexpr uint8_t kLetters[8] = {'U', 'S', 'I', 'R', 'R', '[', 'S', '_'};
    PitcherRecord* r = PITCH_CurrentRecord();
    // Types 0 to 7 only, because the type becomes a bit in an eight-bit mask.
    if (!r || type < 0 || type > 7) return;
    const int32_t order = PLAYER_PitchKindOrder(type);
    // An order outside the table falls back to its first letter.
    const uint8_t letter = kLetters[order >= 0 && order < 8 ? order : 0];
    for (int32_t i = 0; i < 4; ++i) {
        r->valueA[i] = letter;
        r->valueB[i] = 'c';
    }
    // Leaves a single pitch available: type 3 gives a mask of 8.
    r->mask = static_cast<uint8_t>(1u << type);
}

void DERBY_StreakSound(int on) {
    // A reference, so the changes below are kept between calls; -1 means nothing is playing.
    int32_t& handle = W().streakSound;
    const int32_t streak = DERBY_Read(DERBY_STREAK, 2);
    // Also the way a broken streak silences the sound: a call with 16 or fewer stops it, even with
    // on set.
    if (!on || !W().target || streak <= kStreakSoundFrom) {
        if (handle >= 0) SOUND_stop(handle);
        handle = -1;
        return;
    }
    // Starts at 45 for a streak of 17 and grows by one per home run up to 75 at 47.
    const int32_t level = (streak - 17 < 30 ? streak - 17 : 30) + 45;
    const int32_t volume = static_cast<int32_t>((int64_t{level} * SETTINGS_block.effectsVolume) >> 16);
    // Starts the sample only if none is playing; later calls just change its pitch and volume. A
    // failed start leaves a negative handle, so the next call tries again.
    if (handle < 0) handle = GAMEAUDIO_PlayCrowdSample(volume, kStreakSample);
    if (handle < 0) return;
    // A streak of 17 gives 4096, and each further home run raises the pitch by 2.
    SOUND_setpitch(handle, 2 * streak + 4062);
    SOUND_setvolume(handle, volume);
}
