// The contest's turns: the set-up state, each participant's turn at bat (the computer's in
// one tick), the end of a turn, the standings between turns and the final state.
#include "game/broadcast/director.h"
#include "game/broadcast/sfx.h"
#include "game/ingame/hud.h"
#include "game/ingame/padmap.h"
#include "game/league/player.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/bat.h"
#include "game/match/derby.h"
#include "game/match/derbywork.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"
#include "game/match/pitcher.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/stadsurface.h"
#include "game/netplay/results.h"
#include "game/render/anim.h"
#include "game/render/stadiumobj.h"

namespace {

constexpr int32_t kFieldSpeed = 18, kFieldPower = 19, kFieldContact = 20;
// Thresholds for a MATCH_Rand15() draw. On a 0..32767 scale 29490 is about 90 percent and 28507
// about 87; the negative low end means that a weak enough batter hits no home runs at all.
constexpr int32_t kHardChance = 28507, kTopChance = 29490, kLowChance = -6553;
constexpr int32_t kChanceBase = 410, kChanceRange = 1247;
constexpr int32_t kLegendsDifficulty = 2;
constexpr int32_t kShortestHomeRun = 330;
constexpr uint32_t kCarryFactor = 0xC0C0;
constexpr int32_t kRandomTargetFlag = 0x200;
constexpr int32_t kSectorFrom[3] = {150, 120, 90};
constexpr int32_t kSectorWidth = 60;
constexpr int32_t kCrouch = 156, kWalkOut = 59;
// In 10-bit headings 0 is +z and 256 is -x, so 128 points halfway between them, from the catcher's
// spot at (144, -144) towards the pitcher's at (-672, 672).
constexpr int32_t kFacingMound = 128;
constexpr uint32_t kActionCrouched = 2048;
constexpr int32_t kPitcherStart[3] = {160, 0, 160};
constexpr int32_t kNoBaseCode = 7;
constexpr int32_t kWalkUp = 0xC000, kWalkUps = 3;
constexpr int32_t kDirectorWalkUp = 66;
constexpr int32_t kSkipAfter = 60;
// With nobody at a controller the standings are shown this long and then pass on their own.
constexpr int32_t kUnattendedStandings = 180;
// The first turn waits for the pitcher's walk to the rubber, but not for ever.
constexpr int32_t kPitcherWalkLimit = 1200;
constexpr int32_t kRunFinished = 5;
constexpr int32_t kWidgetTurn = 11, kWidgetStandings = 20;

MatchState& M() { return MATCH_state; }
DerbyWork& W() { return DERBY_work; }

// Rescales 0..99 to 0..255 with integer division, so 50 gives 128. The floor of 5 matters to
// cpu_home_run, where it keeps the modulus above zero.
int32_t rating255(const PlayerRecord* r, int32_t field) {
    const int32_t v = PLAYER_GetRecordField(r, field) * 255 / 99;
    return v < 5 ? 5 : v;
}

// Contact weighs ten times as much as power and five times as much as speed. The best sum, 127 +
// 1275 + 255 = 1657, less 410 makes 1247 and so t = 65536, the full top chance. Three ratings of
// 50 become 128 each: 832 - 410 = 422, t = 22178 and a threshold near 5644, about 17 percent.
int32_t home_run_chance(const PlayerRecord* r) {
    const int32_t s = rating255(r, kFieldSpeed), c = rating255(r, kFieldContact),
                  p = rating255(r, kFieldPower);
    const bool hard =
        DERBY_Read(DERBY_DIFFICULTY, 1) == kLegendsDifficulty && SETTINGS_block.matchOptions[0] == 0;
    const int64_t t = int64_t{p / 2 + 5 * c + s - kChanceBase} * 65536 / kChanceRange;
    return MATCH_LerpFixed(static_cast<int32_t>(t), kLowChance, hard ? kHardChance : kTopChance);
}

// One draw of 0..99 is set against running totals. With shares of 40 and 35, 0..39 gives sector 0,
// 40..74 sector 1 and the remaining 75..99 sector 2, which needs no share of its own.
int32_t spray_sector(int32_t participant) {
    const int32_t left = DERBY_ReadOf(DERBY_LEFT_SHARE, 1, participant);
    const int32_t centre = DERBY_ReadOf(DERBY_CENTRE_SHARE, 1, participant);
    const int32_t r = MATCH_Rand15() % 100;
    return r < left ? 0 : r < left + centre ? 1 : 2;
}

void store_cpu_landing(int32_t participant, int32_t feet) {
    // Once the participant's landings are full, further ones are dropped and no random number is
    // drawn for them.
    if (DERBY_GetLandingCount(participant) >= DERBY_LANDINGS) return;
    const int32_t sector = spray_sector(participant);
    // The sectors overlap by 30 degrees: sector 0 covers 150..209, sector 1 120..179 and sector 2
    // 90..149.
    DERBY_StoreLanding(participant, feet, kSectorFrom[sector] + MATCH_Rand15() % kSectorWidth);
}

// Surface 0 stands for no target and leaves the flags at 0; any other gets the random-target bit
// added.
StadiumContact target_of(int32_t surface) {
    StadiumContact c{};
    if (surface) c.flags = static_cast<uint16_t>(surface | kRandomTargetFlag);
    return c;
}

void cpu_home_run(int32_t p, int32_t c) {
    DERBY_CountHomeRun(p);
    // The factor is about 0.753, so contact sets the spread above 330 feet: a rating of 255 gives
    // a modulus of 191 and 330..520 feet, the lowest rating of 5 gives 3 and 330..332.
    const int32_t d = MATCH_Rand15() % static_cast<int32_t>((static_cast<uint32_t>(c) * kCarryFactor) >> 16) +
                      kShortestHomeRun;
    store_cpu_landing(p, d);
    DERBY_NoteHomeRun(p, d);
    if (W().target) DERBY_ScoreHit(p, 1, d, target_of(STADIUM_PickRandomSurface()));
    // Without DERBY_OPTION_OUTS a home run uses up an out as well, so the turn has a fixed number
    // of hits; with it, just the misses bring the turn to its end.
    if (!(DERBY_CountsOuts() & DERBY_OPTION_OUTS)) DERBY_Write(DERBY_TURN_OUTS, 2, DERBY_GetOuts() + 1);
}

void cpu_out(int32_t p, int32_t c) {
    // Contact 255 gives 10..156 feet and contact 5 gives 10..31, so an out stays well short of the
    // shortest home run.
    const int32_t d = MATCH_Rand15() % (c / 2 + 20) + 10;
    // An out counts as the longest hit just while the participant has no home run.
    if (DERBY_ReadOf(DERBY_HOME_RUNS, 2, p) == 0 && d > DERBY_ReadOf(DERBY_LONGEST, 2, p))
        DERBY_WriteOf(DERBY_LONGEST, 2, p, d);
    if (W().target) DERBY_ScoreHit(p, 0, d, target_of(0));
    DERBY_EndStreaks();
    DERBY_Write(DERBY_TURN_OUTS, 2, DERBY_GetOuts() + 1);
}

bool tied() {
    // A lone participant has nobody to be level with.
    return DERBY_Count() >= 2 && DERBY_GetParticipantScore(0) == DERBY_GetParticipantScore(1);
}

bool anybody_at_controls() {
    for (int32_t p = 0; p < DERBY_Count(); ++p)
        if (DERBY_ReadOf(DERBY_CONTROLLER, 1, p) != DERBY_CPU) return true;
    return false;
}

// A button press is taken once the counter is past 60, so a press left over from the turn does not
// skip the standings. With a participant at a controller there is no time limit; the wait lasts
// until a press.
bool standings_done() {
    const int32_t n = W().standingsCounter;
    if (n > kSkipAfter && PAD_AnyPadCondition(-1, PAD_GENERAL, PLAY_SKIP_CONTROL)) return true;
    return !anybody_at_controls() && n > kUnattendedStandings;
}

// Clears the outs and streaks of the finished turn, then hands over to the next participant
// through state 30. After the last one it returns to participant 0 and either starts another round
// or goes to the final state 42.
void next_participant() {
    MatchState& m = M();
    HUD_RemoveWidget(kWidgetStandings);
    DERBY_Write(DERBY_TURN_OUTS, 2, 0);
    DERBY_EndStreaks();
    const int32_t next = DERBY_Current() + 1;
    if (next < DERBY_Count()) {
        DERBY_Write(DERBY_CURRENT, 2, next);
        PLAY_SetState(30);
        return;
    }
    DERBY_Write(DERBY_CURRENT, 2, 0);
    if (DERBY_CountsOuts() & DERBY_OPTION_OUTS) ++m.inning;
    // The inning may just have been advanced, so equality still means a round to play: with
    // inningsToPlay 3, inning 3 plays on and inning 4 ends the contest, unless the scores are
    // level, which adds a round.
    if (m.inning <= m.inningsToPlay || tied()) {
        PLAY_SetState(30);
        return;
    }
    W().finalDisplay = 1;
    m.hudState = 1;
    PLAY_SetState(42);
}

void place_catcher() {
    MatchState& m = M();
    PlayerActor* catcher = MATCH_Actor(m, m.catcher);
    if (!catcher) return;
    const FieldPoint& spot = m.fieldSpot[0];
    const int32_t at[3] = {spot.x, spot.y, spot.z};
    PLAYER_PlaceAt(catcher, at, kCrouch, kFacingMound);
    catcher->action = kActionCrouched;
}

// Sets the pitcher down already facing the rubber, then gives him the route there. pitcher_walking
// watches that route, and without a pitcher both do nothing and nobody waits.
void walk_pitcher_out() {
    MatchState& m = M();
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    if (!pitcher) return;
    const FieldPoint& spot = m.fieldSpot[1];
    const int32_t rubber[3] = {spot.x, spot.y, spot.z};
    PLAYER_PlaceAt(pitcher, kPitcherStart, kWalkOut, ROUTE_Heading(kPitcherStart, rubber));
    PLAYER_RouteTo(pitcher, kPitcherStart, rubber, kNoBaseCode);
}

bool pitcher_walking() {
    MatchState& m = M();
    const PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    return pitcher && !ROUTE_Done(pitcher) && m.stateCalls < kPitcherWalkLimit;
}

}  // namespace

// ---- state 29 ----------------------------------------------------------------------

void DERBY_StateSetup() {
    MatchState& m = M();
    m.battingSide = 0;
    PLAY_AssignTeams();
    // Nobody waits for the intro music behind a computer batter.
    DERBY_SayWelcome();
    if (DERBY_ReadOf(DERBY_CONTROLLER, 1, 0) == DERBY_CPU) W().musicStarted = 1;
    ANIM_LoadPitcherBank(1);
    PITCH_IdleAnimations();
    place_catcher();
    walk_pitcher_out();
    // Both entries are prepared whatever DERBY_Count() says. The old slot bits are masked out
    // first so that they cannot mix with the new number.
    for (int32_t p = 0; p < 2; ++p) {
        PlayerActor* a = DERBY_ParticipantActor(p);
        a->flags = (a->flags & ~ACTOR_SLOT_MASK) | (static_cast<uint32_t>(p) << ACTOR_SLOT_SHIFT);
        a->record = MATCH_RecordHandle(0, p);
    }
    m.stateCalls = 0;
    PLAY_SetState(30);
}

// ---- state 30 ----------------------------------------------------------------------

namespace {

// The walk-up carries the batter over its ground: he starts short of his point by that much,
// so that it ends with him on it.
void walk_up(PlayerActor* batter) {
    FigureAnim& f = batter->figure;
    const int32_t id = kWalkUp + MATCH_Rand15() % kWalkUps;
    int32_t travel[3];
    ANIM_ComputeTravel(id, f.heading, f.travelRate, travel, (f.flags & ANIMF_MIRRORED) ? 1 : 0);
    // With the batter at (48, 0, 48) and a travel of -30 in x and 40 in z he starts at (78, 0, 8).
    // His height is left alone.
    const int32_t start[3] = {batter->pos[0] - travel[0], batter->pos[1], batter->pos[2] - travel[2]};
    PLAYER_PlaceAt(batter, start, id, f.heading);
}

}  // namespace

// Opens a turn for the current participant with fresh inning counters and an empty landing list. A
// computer batter leaves for state 31 at once, before the pitcher's hand, the batter's set-up and
// the spoken line; a human goes on to state 32.
void DERBY_StateBatterUp() {
    MatchState& m = M();
    const int32_t p = DERBY_Current();
    m.batter = MATCH_ActorHandle(m, DERBY_ParticipantActor(p));
    W().inningHomeRuns = W().inningPoints = W().inningTargets = 0;
    W().landingCount[p] = 0;
    if (!DERBY_IsCurrentBatterHuman()) {
        PLAY_SetState(31);
        return;
    }
    DERBY_ChoosePitcherHand();
    // walk_up reads the batter's position, heading and mirror flag as this call leaves them, so it
    // has to come later.
    BAT_SetupBatter();
    // The walk-up is shown in innings 1, 4, 7 and so on.
    if (m.inning % 3 == 1) {
        walk_up(DERBY_ParticipantActor(p));
        DIRECTOR_StartScript(kDirectorWalkUp);
    }
    PITCH_IdleAnimations();
    DERBY_SayBatterUp(p);
    PLAY_SetState(32);
    DERBY_StreakSound(1);
}

// ---- state 31 ----------------------------------------------------------------------

void DERBY_StateCpuTurn() {
    MatchState& m = M();
    // Returning without a state change makes this state run again next tick, which is how the
    // first turn waits.
    if (m.inning == 1 && DERBY_Current() == 0 && pitcher_walking()) return;
    const int32_t p = DERBY_Current();
    const PlayerRecord* r = DERBY_ParticipantRecord(p);
    const int32_t chance = home_run_chance(r);
    const int32_t c = rating255(r, kFieldContact);
    const int32_t outsPerTurn = DERBY_Read(DERBY_OUTS_PER_TURN, 1);
    // The whole turn is played in this one call. It ends because every out raises the count and
    // even the top chance leaves room for outs.
    while (DERBY_GetOuts() < outsPerTurn) {
        if (MATCH_Rand15() < chance)
            cpu_home_run(p, c);
        else
            cpu_out(p, c);
    }
    DERBY_EndTurn();
}

// ---- the end of a turn -------------------------------------------------------------

void DERBY_EndTurn() {
    const MatchState& m = M();
    W().standingsCounter = 0;
    HUD_RemoveWidget(kWidgetTurn);
    HUD_PostWidget(kWidgetStandings, 0);
    PLAY_SetState(41);
    // The inning has not been advanced yet, hence < here where next_participant, after advancing
    // it, uses <=. When this was the last turn, DERBY_StateStandings names the winner instead.
    if (DERBY_Current() == 1 && (m.inning < m.inningsToPlay || tied())) DERBY_SayTurnEnd();
}

void DERBY_StateStandings() {
    MatchState& m = M();
    BALL_GiveTo(MATCH_Actor(m, m.pitcher));
    // Foretells, before next_participant moves anything, that the contest will end after these
    // standings.
    const bool lastTurn = DERBY_Current() + 1 >= DERBY_Count() && m.inning >= m.inningsToPlay && !tied();
    // The counter is 0 on the first tick alone, so the winner is announced once.
    if (W().standingsCounter == 0 && lastTurn) DERBY_SayWinner();
    ++W().standingsCounter;
    if (!standings_done()) return;
    next_participant();
}

// Holds the contest open until the music has ended, then reports the result before marking the run
// as finished.
void DERBY_StateFinal() {
    if (!SFX_IsMusicDone()) return;
    RESULTS_ReportFinal();
    M().runByte = kRunFinished;
}

void DERBY_StateTurnOver() {
    MatchState& m = M();
    BALL_GiveTo(MATCH_Actor(m, m.pitcher));
    PlayerActor* batter = MATCH_Actor(m, m.batter);
    if (batter) {
        // The batter is halted and made inactive before the standings come up, so he does not run
        // on behind them.
        ROUTE_Stop(batter);
        batter->flags &= ~ACTOR_ACTIVE;
    }
    DERBY_EndTurn();
}
