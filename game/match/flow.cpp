/*
 * Keeps the game's current flow state as a number and runs the matching routine from a table; the
 * rest is the bookkeeping those routines need for a half, a batter and a pitch. Everything works
 * on the one global MATCH_state. PLAY_SetState only records the next routine, and PLAY_RunState
 * looks it up when it is next called. For a half, PLAY_AssignTeams sets the team handles from
 * which PLAY_NextBatter finds its men. PLAY_AdvanceOrder is a separate step, so PLAY_NextBatter
 * alone does not move the order on.
 */
#include "game/match/flow.h"

#include <cstddef>
#include <cstring>

#include "game/broadcast/caption.h"
#include "game/broadcast/pbpquery.h"
#include "game/broadcast/pbptrigger.h"
#include "game/ingame/chartfiles.h"
#include "game/ingame/charthits.h"
#include "game/ingame/chartpitch.h"
#include "game/ingame/hud.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/padmap.h"
#include "game/league/simblock.h"
#include "game/match/action.h"
#include "game/match/ball.h"
#include "game/match/bat.h"
#include "game/match/cpumgr.h"
#include "game/match/derby.h"
#include "game/match/fielder.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/runner.h"

namespace {

MatchState& M() { return MATCH_state; }

// Ids are the index + 1, so a stored 0 names no routine.
constexpr PLAY_StateRoutine kStates[PLAY_STATES] = {
    PLAY_StateStartGame,       PLAY_StateStartHalf,   PLAY_StateNewBatter,    PLAY_StateWaitScript,
    PLAY_StatePrePitch,        PLAY_StateBatterReady, PLAY_StatePitch,        PLAY_StateNoPitchPlay,
    PLAY_StatePitchResult,     PLAY_StateStrike,      PLAY_StateBall,         PLAY_StateAfterPitch,
    PLAY_StateBallInPlay,      PLAY_StateHomeRun,     PLAY_StateHomeRunTrot,  PLAY_StateGroundRuleDouble,
    PLAY_StateDeadBallAdvance, PLAY_StateWalk,        PLAY_StateAwardFirst,   PLAY_StateLivePlay,
    PLAY_StateEndPlay,         PLAY_StateAfterPlay,   PLAY_StateBookkeeping,  PLAY_StateNextBatter,
    PLAY_StateEndHalf,         PLAY_StateHalfOver,    PLAY_StateGameOverShow, PLAY_StateGameOverWait,
    PLAY_StateFinal,           DERBY_StateSetup,      DERBY_StateBatterUp,    DERBY_StateCpuTurn,
    DERBY_StatePrePitch,       DERBY_StateBatterSet,  DERBY_StatePitch,       DERBY_StatePitchFlight,
    DERBY_StateNoContact,      DERBY_StateAfterPitch, DERBY_StateContact,     DERBY_StateBallFlight,
    DERBY_StateSwingResult,    DERBY_StateStandings,  DERBY_StateFinal,       DERBY_StateTurnOver,
};

constexpr uint32_t ACTOR_CLEARED_PER_PITCH = 1u << 31;
constexpr uint32_t ACTOR2_CALL_MADE = 1u << 1;
constexpr int kThirdStrike = 3;
// Posted at every pitch's set-up: the scoreboard's mode, the batter's card and a marker.
constexpr int32_t kPitchWidgets[3] = {1, 8, 15};

// The actors of side 0 start at handle 1 and those of side 1 at 11, so a man's handle is this plus
// his slot. Handle 0 stays free to mean nobody.
uint32_t team_handle(int32_t side) { return static_cast<uint32_t>(10 * side + 1); }

// Whether a pad of the side (0 home, 1 visitors, -1 either) holds the skip control.
bool side_pad_holds_skip(int32_t side) {
    return PAD_AnyPadCondition(side, PAD_GENERAL, PLAY_SKIP_CONTROL) != 0;
}
bool any_pad_holds_skip() { return side_pad_holds_skip(-1); }

// A request granted earlier still counts without a button being held. With fallback, any pad may
// speak for a side that no human plays.
bool side_requests_skip(int32_t which, int32_t team, bool fallback) {
    if (M().skipRequests & (1u << which)) return true;
    if (side_pad_holds_skip(team)) return true;
    return fallback && !MATCH_IsSideHuman(team) && any_pad_holds_skip();
}

}  // namespace

PLAY_StateRoutine PLAY_StateRoutineOf(uint32_t id) {
    return id >= 1 && id <= PLAY_STATES ? kStates[id - 1] : nullptr;
}

// A state out of range stores routine id 0, and PLAY_RunState then does nothing.
void PLAY_SetState(int32_t state) {
    M().flowState = static_cast<uint8_t>(state);
    M().stateRoutine = state >= 0 && state < PLAY_STATES ? static_cast<uint32_t>(state + 1) : 0;
}

void PLAY_Reset() {
    MatchState& m = M();
    PLAY_SetState(0);
    m.firstEntry = 0;
    m.introCountdown = 0;
    m.cineCountdown = 0;
    m.startTicks = 0;
    m.pitchReleased = 0;
    CHART_ClearPitchLog(0);
    CHART_ClearPitchLog(1);
    SIM_pendingHit.pending = 0;
}

void PLAY_RunState() {
    if (PLAY_StateRoutine routine = PLAY_StateRoutineOf(M().stateRoutine)) routine();
}

// Two bytes, low one first, read as a signed 16-bit number: FE FF gives -2.
int32_t PLAY_MomentumSum() {
    const uint8_t* b = M().presentation + PLAY_SHOW_MOMENTUM_SUM;
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

// Only the low 16 bits are kept, so a sum outside the signed 16-bit range comes back changed.
void PLAY_SetMomentumSum(int32_t sum) {
    uint8_t* b = M().presentation + PLAY_SHOW_MOMENTUM_SUM;
    b[0] = static_cast<uint8_t>(sum);
    b[1] = static_cast<uint8_t>(static_cast<uint32_t>(sum) >> 8);
}

// Maps one run of numbers onto two separate places in the match state. The first part is reached
// by indexing on from outsOnPlay, which is why the assertion fixes the order of those fields. A
// number out of range gives outsOnPlay itself, so a write with a bad number lands there.
uint8_t& PLAY_Byte(int32_t which) {
    // The first nine lie together from 0x183CC: the outs on the play, whether a runner other
    // than the batter advanced (the sacrifice byte), then unnamed play bytes.
    static_assert(offsetof(MatchState, runnerAdvanced) == offsetof(MatchState, outsOnPlay) + 1 &&
                  offsetof(MatchState, playBytes183CE) == offsetof(MatchState, outsOnPlay) + 2);
    MatchState& m = M();
    constexpr int32_t first = 2 + sizeof m.playBytes183CE;
    if (which >= first && which < PLAY_BYTES) return m.playBytes18426[which - first];
    return (&m.outsOnPlay)[which >= 0 && which < first ? which : 0];
}
// A number out of range gives timer 0.
uint16_t& PLAY_Timer(int32_t which) { return M().playTimers[which >= 0 && which < 9 ? which : 0]; }

int32_t PLAY_SafetyCount() { return M().endPlaySafety[0] | (M().endPlaySafety[1] << 8); }

// Low byte first: 300 is stored as 44 and 1.
void PLAY_SetSafetyCount(int32_t n) {
    M().endPlaySafety[0] = static_cast<uint8_t>(n);
    M().endPlaySafety[1] = static_cast<uint8_t>(static_cast<uint32_t>(n) >> 8);
}

int32_t PLAY_DeliveryBank() { return M().presentation[PLAY_SHOW_DELIVERY_BANK]; }
void PLAY_SetDeliveryBank(int32_t id) {
    M().presentation[PLAY_SHOW_DELIVERY_BANK] = static_cast<uint8_t>(id);
}

// The catcher takes over the thrower's pad before he gets the ball, and nobody is left as chaser.
void PLAY_BallToCatcher() {
    MatchState& m = M();
    PlayerActor* catcher = MATCH_Actor(m, m.catcher);
    const PlayerActor* thrower = MATCH_Actor(m, m.thrower);
    if (catcher && thrower) catcher->pad = thrower->pad;
    BALL_GiveTo(catcher);
    m.chaser = 0;
}

// A play worth nothing moves the sum one step toward zero, 5 to 4 or -3 to -2; any other value is
// added in full.
void PLAY_UpdateMomentum() {
    const int32_t value = MANAGER_PlayMomentum();
    int32_t sum = PLAY_MomentumSum();
    if (value == 0)
        sum += sum > 0 ? -1 : sum < 0 ? 1 : 0;
    else
        sum += value;
    PLAY_SetMomentumSum(sum);
}

// The side not at bat fields. With side 0 batting, the fielding team is 11, its catcher 11, its
// pitcher 12 and its outfielders 17 to 19.
void PLAY_AssignTeams() {
    MatchState& m = M();
    const int32_t batting = m.battingSide & 1;
    m.fieldingTeam = team_handle(1 - batting);
    m.battingTeam = team_handle(batting);
    const uint32_t f = m.fieldingTeam;
    m.catcher = f + 0;
    m.pitcher = f + 1;
    m.firstBaseman = f + 2;
    m.secondBaseman = f + 3;
    m.shortstop = f + 4;
    m.thirdBaseman = f + 5;
    for (uint32_t i = 0; i < 3; ++i) m.outfielders[i] = f + 6 + i;
    // Zero tells PLAY_NextBatter that this half has no earlier batter to remember.
    m.battersThisHalf = 0;
    m.plateUmpire = 1;
    for (uint8_t& b : m.baseFlags) b = 1;
    m.fieldersPositioned = 0;
    m.halfWord = 0;
    m.pitchInFlight = m.livePlay = 0;
}

// Returns 1 when the order wraps from the ninth place back to the first.
int PLAY_AdvanceOrder() {
    uint8_t& position = M().orderPosition[M().battingSide & 1];
    position = static_cast<uint8_t>((position + 1) % 9);
    return position == 0 ? 1 : 0;
}

// Looks k places ahead without moving the order: from place 8, k = 1 gives place 0. The sum must
// not go below zero, as the remainder would then be a negative index.
PlayerActor* PLAY_BatterInOrder(int32_t side, int32_t k) {
    MatchState& m = M();
    side &= 1;
    const int32_t at = (m.orderPosition[side] + k) % 9;
    const int32_t slot = m.battingOrder[side][at] % 10;
    // While the handles are still 0, before teams are assigned, the handle is worked out from the
    // side.
    const uint32_t team = side == m.battingSide ? m.battingTeam : m.fieldingTeam;
    return MATCH_Actor(m, (team ? team : team_handle(side)) + static_cast<uint32_t>(slot));
}

void PLAY_NextBatter() {
    MatchState& m = M();
    // reference182D4 keeps the batter before this one.
    m.reference182D4 = m.battersThisHalf ? m.batter : 0;
    // Runs while m.batter still names the previous batter.
    CHART_SaveBattedBall();
    m.batter = MATCH_ActorHandle(m, PLAY_BatterInOrder(m.battingSide, 0));
    // Tested before the cast, which would turn a negative id into a large player number.
    const int32_t id = PBP_BatterId();
    CHART_LoadPlayerHits(id < 0 ? CHART_NO_PLAYER : uint16_t(id));
    m.onDeck = MATCH_ActorHandle(m, PLAY_BatterInOrder(m.battingSide, 1));
    // Comes after m.batter is set, since the caption is built from it.
    PLAY_BuildBatterCaption();
}

void PLAY_BuildBatterCaption() {
    MatchState& m = M();
    // Emptied first, so that without a batter no old caption remains.
    m.caption[0] = 0;
    const PlayerActor* batter = MATCH_Actor(m, m.batter);
    if (!batter) return;
    const int32_t side = (batter->flags & ACTOR_SIDE) ? 1 : 0;
    const int32_t row = static_cast<int32_t>((batter->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
    constexpr int32_t kLongestLongForm = 12;
    const int32_t chars = static_cast<int32_t>(sizeof m.caption) - 1;
    const int32_t width = HUD_ScaleX(260.0f) - 50;
    // Builds the caption in one form, and if the result exceeds 12, builds it again in the other
    // form over the same buffer.
    if (CAPTION_BatterGameLine(side, row, m.caption, chars, width, 0) > kLongestLongForm)
        CAPTION_BatterGameLine(side, row, m.caption, chars, width, 1);
}

// The low two bits of which name the batting side, the fielding side or either; a further flag
// turns the fallback off. Contests and network games never grant a skip. A granted one is
// remembered in its own bit and keeps being granted until PLAY_ClearSkipRequests.
int PLAY_SkipRequested(int32_t which) {
    MatchState& m = M();
    if (m.contest || m.networkGame) return 0;
    const int32_t side = which & 3;
    const bool fallback = !(which & PLAY_SKIP_NO_FALLBACK);
    const int32_t batting = m.battingSide & 1;
    bool granted;
    if (side == PLAY_SKIP_BATTING)
        granted = side_requests_skip(side, batting, fallback);
    else if (side == PLAY_SKIP_FIELDING)
        granted = side_requests_skip(side, 1 - batting, fallback);
    else
        granted =
            side_requests_skip(side, batting, fallback) || side_requests_skip(side, 1 - batting, fallback);
    if (!granted) return 0;
    m.skipRequests = static_cast<uint8_t>(m.skipRequests | (1u << side));
    return 1;
}

void PLAY_ClearSkipRequests() { M().skipRequests = 0; }

// Side 0, the home side, bats last. It wins as soon as it leads in its half, at any number of
// outs; otherwise three outs are needed, and a tied game ends only from the tie inning on. With 9
// innings and a tie inning of 12, a tie after the tenth plays on and one after the twelfth ends.
int PLAY_IsGameOver() {
    const MatchState& m = M();
    const int32_t i = m.inning, n = m.inningsToPlay, tie = m.tieInning;
    const int32_t home = m.totals[0].runs, visitors = m.totals[1].runs;
    // No result counts before the planned length or the tie inning, whichever comes first.
    if (i < n && i < tie) return 0;
    if (m.battingSide == 0) {
        if (home > visitors) return 1;
        if (m.outs < 3) return 0;
        return visitors > home || i >= tie ? 1 : 0;
    }
    // With the visitors out and the home side ahead, the home half need not be played.
    return m.outs >= 3 && home > visitors ? 1 : 0;
}

int MATCH_IsHomeNotAhead() { return M().totals[1].runs >= M().totals[0].runs ? 1 : 0; }

// Outside a contest, the speed is held back on a third strike with a runner on base.
void PLAY_PostPitchSpeed() {
    const MatchState& m = M();
    if (!m.contest && m.strikes >= kThirdStrike && RUNNER_AnyOnBase()) return;
    HUD_PostWidget(12, BALL_GetSpeedMph());
}

// Leaves the approach alone in a contest or when a human fields.
void PLAY_ChoosePitchApproach() {
    MatchState& m = M();
    const int32_t fielding = 1 - (m.battingSide & 1);
    if (m.contest || MATCH_IsSideHuman(fielding)) return;
    if (MANAGER_CpuPitchOut()) m.pitchApproach = 5;
    const PlayerActor* next = MATCH_Actor(m, m.onDeck);
    const int32_t nextSlot =
        next ? static_cast<int32_t>((next->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT) : 0;
    // Asked after the pitchout, so an intentional walk, 7, replaces a pitchout, 5. The decision
    // takes the slot of the man on deck.
    if (m.pitchApproach != 7 && next && MANAGER_CpuIntentionalWalk(nextSlot)) m.pitchApproach = 7;
}

void PLAY_ResetPitchFlags() {
    MatchState& m = M();
    uint8_t* block = reinterpret_cast<uint8_t*>(&m);
    // Clears everything laid out from playPhase through the first byte of wildThrow, so a field
    // declared between the two in MatchState is reset at every pitch as well.
    std::memset(block + offsetof(MatchState, playPhase), 0,
                offsetof(MatchState, wildThrow) + 1 - offsetof(MatchState, playPhase));
    for (int32_t b = 0; b < PLAY_BYTES; ++b) PLAY_Byte(b) = 0;
    CHART_ClearPendingPitch();
    PBP_ResetPlayOutsLatch();
    m.hitByPitch = 0;
    // Values that don't start at zero are set after the block clear above, which could otherwise
    // wipe them.
    m.pickoffBase = 19;
    m.scoreLine = 1;
    if (PlayerActor* batter = MATCH_Actor(m, m.batter)) {
        batter->flags &= ~ACTOR_CLEARED_PER_PITCH;
        batter->flags2 &= ~ACTOR2_CALL_MADE;
        batter->lastTouched = 0;
    }
    BAT_ResetSwing();
    RUNNER_ResetPerPitch();
    FIELDER_NearestThree();
    // Follows the runners' own reset, because the default coverers depend on which bases have
    // runners.
    FIELDER_ResetCoverers();
    FIELDER_ClearPlayBytes();
    FIELDER_InitTagTimes();
    PLAY_ChoosePitchApproach();
    FIELDER_ClearTagPending();
    for (int32_t kind : kPitchWidgets) HUD_PostWidget(kind, 0);
    PITCH_ResetForPitch();
    PITCH_SetReadyTimers(1);
    ACTION_ClearFlags();
}
