// The scenes before the first pitch and the game-end celebration.
#include "game/broadcast/cine.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/speech.h"
#include "game/ingame/hud.h"
#include "game/league/league.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/match/bat.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/render/anim.h"
#include "game/render/scene.h"

namespace {

// Named cameras.
enum : int16_t {
    kPick1st = 1,
    kClose3rd = 12,
    kPitcherCloseUp = 132,
    kBatterWalkUpL = 133,
    kMoundHigh5 = 134,
    kCasualToss = 136,
    kPitchSlump = 143,
    kDogPile2 = 145,
    kPitcherP03 = 146,
    kWaveToCrowd = 147,
    kOnKnees = 150,
    kLiftUp = 152,
    kDogPile = 153,
    kFidgetSS = 154,
    kFidgetRF = 155,
    kFollowAny = 160,
};

// Fielder slots as actor codes.
constexpr int16_t C = 0, P = 1, B1 = 2, B2 = 3, SS = 4, B3 = 5, LF = 6, CF = 7, RF = 8, R = CINE_FREE_FIELDER;

// Fielding slot 1 is P, so this is the pitcher's own spot.
constexpr int16_t kMound = CINE_AT_SPOT + 1;
constexpr int16_t kHome = CINE_AT_BASE + 0;

// ---- before the first pitch (bank 12) ----------------------------------------------

constexpr int16_t kFidget = 0, kToss = 1, kGreet = 2, kLookIn = 3, kWalkUp = 4;

// Lies inside CINE_EVENTS, so an entry carrying this bit has its flags handed to
// CINE_PrePlayEvent, which then posts the panel.
constexpr uint16_t kDuePanel = 0x0100;
constexpr int32_t kDuePanelWidget = 14;
constexpr uint16_t kWalkUpFlags = kDuePanel | CINE_SPLIT | CINE_MIRROR;

constexpr CineActor kGreetPair[] = {{kGreet, C}, {kGreet, P}};
constexpr CineActor kCenterToss[] = {{kToss, CF}};
constexpr CineActor kPitcherLooks[] = {{kLookIn, P}};
constexpr CineActor kBatterWalks[] = {{kWalkUp, CINE_BATTER}};
constexpr CineActor kFirstPick[] = {{kToss, B1}, {kLookIn, P}};
constexpr CineActor kShortFidget[] = {{kFidget, SS}};
constexpr CineActor kRightFidget[] = {{kFidget, RF}};
constexpr CineActor kThirdToss[] = {{kToss, B3}, {kFidget, SS}, {kLookIn, P}};

// This entry and the next three are copied into several of the sequences below, so a change to one
// shows in each scene that uses it.
constexpr CineEntry kGreetEntry = {kGreetPair, 2, kMoundHigh5, kMound, 0, 0, CINE_PHASE2};
constexpr CineEntry kTossEntry = {kCenterToss, 1, kCasualToss, CINE_AT_SPOT + CF, 0, 0, CINE_THROW};
constexpr CineEntry kLookEntry = {kPitcherLooks, 1, kPitcherCloseUp, kMound, 0, 0, CINE_IN_PLACE};
constexpr CineEntry kWalkEntry = {kBatterWalks, 1, kBatterWalkUpL, kHome, 0, 0, kWalkUpFlags};

constexpr CineEntry kPre0[] = {kGreetEntry, kTossEntry, kLookEntry, kWalkEntry};
constexpr CineEntry kPre1[] = {
    kGreetEntry, {kFirstPick, 2, kPick1st, CINE_AT_BASE + 1, 0, 0, CINE_THROW | CINE_IN_PLACE}, kWalkEntry};
constexpr CineEntry kPre2[] = {
    {kShortFidget, 1, kFidgetSS, CINE_AT_SPOT + SS, 0, 0, 0}, kTossEntry, kLookEntry, kWalkEntry};
constexpr CineEntry kPre3[] = {{kRightFidget, 1, kFidgetRF, CINE_AT_SPOT + RF, 0, 0, 0},
                               {kThirdToss, 3, kClose3rd, CINE_AT_BASE + 3, 0, 0, CINE_THROW | CINE_IN_PLACE},
                               kWalkEntry};

// The counts are written by hand and must follow the arrays: kPre0 and kPre2 have four entries,
// kPre1 and kPre3 three. A count that is too high would let a reader run past the end.
constexpr CineSequence kPreSeq[] = {{kPre0, 4}, {kPre1, 3}, {kPre2, 4}, {kPre3, 3}};
constexpr CineScene kPreScenes[] = {{&kPreSeq[0], 1}, {&kPreSeq[1], 1}, {&kPreSeq[2], 1}, {&kPreSeq[3], 1}};

// ---- the game-end celebration (bank 4) ----------------------------------------------

constexpr int16_t kJump = 0, kWave = 1, kHug = 2, kSlump = 3, kHeap = 4;
// Code 15, slot 1 of the team that is not the request's side. The celebration's side is the
// winner, so this is the losing pitcher.
constexpr int16_t kOtherPitcher = CINE_OTHER + P;

constexpr CineActor kPitcherJumps[] = {{kJump, P}};
constexpr CineActor kCenterWaves[] = {{kWave, CF}};
constexpr CineActor kBattery[] = {{kHug, C}, {kHug, P}};
constexpr CineActor kInfieldRuns[] = {{kJump, LF}, {kJump, B2}, {kJump, SS}, {kJump, B3}};
constexpr CineActor kLoserSlumps[] = {{kSlump, kOtherPitcher}};
constexpr CineActor kFourFree[] = {{kJump, R}, {kJump, R}, {kJump, R}, {kJump, R}};
constexpr CineActor kFiveFree[] = {{kJump, R}, {kJump, R}, {kJump, R}, {kJump, R}, {kJump, R}};
constexpr CineActor kSevenFree[] = {{kJump, R}, {kJump, R}, {kJump, R}, {kJump, R},
                                    {kJump, R}, {kJump, R}, {kJump, R}};
constexpr CineActor kEightFree[] = {{kHeap, R}, {kHeap, R}, {kHeap, R}, {kHeap, R},
                                    {kHeap, R}, {kHeap, R}, {kHeap, R}, {kHeap, R}};
constexpr CineActor kLift[] = {{kHug, P}, {kHug, C}, {kHug, R}, {kHug, R}};

constexpr CineEntry kCenterEntry = {kCenterWaves, 1, kFollowAny, CINE_AT_SPOT + CF, 0, 0, CINE_TURN};
constexpr CineEntry kBatteryEntry = {kBattery, 2, kMoundHigh5, kMound, 0, 0, CINE_PHASE2};
constexpr CineEntry kInfieldEntry = {kInfieldRuns, 4, kFollowAny, CINE_AT_FIXED, -880, 0, CINE_PHASE2};
constexpr CineEntry kSlumpEntry = {kLoserSlumps, 1, kPitchSlump, kMound, 0, 0, 0};
constexpr CineEntry kSlumpFollow = {kLoserSlumps, 1, kFollowAny, kMound, 0, 0, 0};
constexpr CineEntry kFiveEntry = {kFiveFree, 5, kFollowAny, CINE_AT_FIXED, -880, 0, CINE_TURN | CINE_PHASE2};

constexpr CineEntry kEnd0[] = {
    {kPitcherJumps, 1, kPitcherCloseUp, kMound, 0, 0, 0}, kCenterEntry, kBatteryEntry, kInfieldEntry};
// The odd-numbered endings open on the losing pitcher, the even-numbered ones on the winner's.
// This one and kEnd3 differ only in the size of the last group, four fielders against seven.
constexpr CineEntry kEnd1[] = {
    kSlumpEntry, kSlumpFollow, {kFourFree, 4, kFollowAny, CINE_AT_FIXED, 400, 80, CINE_PHASE2}};
constexpr CineEntry kEnd2[] = {{kPitcherJumps, 1, kPitcherP03, kMound, 0, 0, 0},
                               {kCenterWaves, 1, kWaveToCrowd, CINE_AT_SPOT + CF, 0, 0, CINE_TURN},
                               kBatteryEntry,
                               kInfieldEntry};
constexpr CineEntry kEnd3[] = {
    kSlumpEntry, kSlumpFollow, {kSevenFree, 7, kFollowAny, CINE_AT_FIXED, 400, 80, CINE_PHASE2}};
constexpr CineEntry kEnd4[] = {{kPitcherJumps, 1, kOnKnees, kMound, 0, 0, 0},
                               kCenterEntry,
                               {kLift, 4, kLiftUp, kMound, 0, 0, CINE_PHASE2}};
// The same as kEnd3 except that the closing group faces the other way.
constexpr CineEntry kEnd5[] = {
    kSlumpEntry, kSlumpFollow, {kSevenFree, 7, kFollowAny, CINE_AT_FIXED, 400, 80, CINE_TURN | CINE_PHASE2}};
constexpr CineEntry kFive[] = {kFiveEntry};
constexpr CineEntry kPile[] = {{kEightFree, 8, kDogPile, CINE_AT_FIXED, -880, 0, CINE_PHASE2}};
constexpr CineEntry kPile2[] = {{kEightFree, 8, kDogPile2, CINE_AT_FIXED, 0, 880, CINE_TURN | CINE_PHASE2}};

constexpr CineSequence kEndSeq0[] = {{kEnd0, 4}};
constexpr CineSequence kEndSeq1[] = {{kEnd1, 3}};
constexpr CineSequence kEndSeq2[] = {{kEnd2, 4}, {kFive, 1}};
constexpr CineSequence kEndSeq3[] = {{kEnd3, 3}, {kFive, 1}};
constexpr CineSequence kEndSeq4[] = {{kEnd4, 3}, {kPile, 1}};
constexpr CineSequence kEndSeq5[] = {{kEnd5, 3}, {kPile2, 1}};
// The order is a contract with CINE_PickEndingScene: scenes 0 and 1 serve an ordinary game, 2 and
// 3 a play-off game, 4 and 5 the final. Within each pair the second is the one that opens on the
// losing pitcher.
constexpr CineScene kEndScenes[] = {{kEndSeq0, 1}, {kEndSeq1, 1}, {kEndSeq2, 2},
                                    {kEndSeq3, 2}, {kEndSeq4, 2}, {kEndSeq5, 2}};

constexpr int32_t kPlayOffMode = 2;
constexpr int32_t kEndingBanner = 7;
constexpr int32_t kSeriesBanner = 8;  // + the round 0..2

// Bits 11 and 12 of the word: 0x1000 gives 2, the final. The field can also hold 3, which is not a
// round with a banner, so CINE_QueueEndingBanner tests for it.
int32_t series_round() { return static_cast<int32_t>((CINE_SeriesWord() >> 11) & 3); }

void fill(uint16_t side, uint16_t bank, uint16_t flags, const CineScene* const* scenes, uint16_t count,
          const CineScene* (*pick)()) {
    // Everything is cleared first, so onEnd, actor and event are null unless the caller sets them
    // after this call, as CINE_SetupPrePlay does with its event.
    CINE_Request = CinematicRequest{};
    CINE_Request.side = side;
    CINE_Request.bankKind = bank;
    CINE_Request.flags = flags;
    CINE_Request.heading = 640;
    CINE_Request.scenes = scenes;
    CINE_Request.sceneCount = count;
    CINE_Request.pick = pick;
}

}  // namespace

const CineScene* const CINE_PrePlayScenes[4] = {&kPreScenes[0], &kPreScenes[1], &kPreScenes[2],
                                                &kPreScenes[3]};
const CineScene* const CINE_EndingScenes[6] = {&kEndScenes[0], &kEndScenes[1], &kEndScenes[2],
                                               &kEndScenes[3], &kEndScenes[4], &kEndScenes[5]};

void CINE_SetupPrePlay() {
    // Side 0 makes codes 0-8 the home fielders, and CINE_WALK_BACK sends released ones to their
    // spots instead of switching them off, since play follows.
    fill(0, 12, CINE_WALK_BACK, CINE_PrePlayScenes, 4, CINE_PickPrePlayScene);
    CINE_Request.event = CINE_PrePlayEvent;
    SPEECH_SetPriority(23);
    PBP_SayPrePlayLine();
    CINE_Start();
}

void CINE_StopPrePlay() {
    MatchState& m = MATCH_state;
    CINE_Stop();
    // The lock comes off the batter's figure before BAT_SetupBatter gets him ready, and the swing
    // hold is ended last.
    if (PlayerActor* batter = MATCH_Actor(m, m.batter))
        batter->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
    BAT_SetupBatter();
    BAT_EndSwingHold();
}

// Drawn from the match's generator, so that both machines of a network game play one scene.
const CineScene* CINE_PickPrePlayScene() { return CINE_PrePlayScenes[MATCH_Rand15() & 3]; }

void CINE_PrePlayEvent(uint16_t flags) {
    // The whole flag word arrives, 0x01C0 for the walk-up entry, so the bit is masked out rather
    // than the word compared.
    if (!(flags & kDuePanel)) return;
    HUD_AllowKind(kDuePanelWidget);
    HUD_PostWidget(kDuePanelWidget, 0);
}

// The block keeps the byte at 0x183C3, the one after the home-run flag.
uint8_t& CINE_EndingByte() { return MATCH_state.reserved183C3; }

uint32_t CINE_SeriesWord() { return SEASON_RecordWord(SEASON_FLAGS); }

uint16_t CINE_EndingFlags() {
    const MatchState& m = MATCH_state;
    uint16_t f = 0;
    // Equal totals set the bit too. Bit 0 doubles as the winner's side number, 0 home and 1
    // visitors, and callers use it as such.
    if (m.totals[1].runs >= m.totals[0].runs) f |= CINE_END_VISITORS;
    if (SETTINGS_block.gameMode == kPlayOffMode) {
        f |= CINE_END_PLAYOFF;
        if (series_round() == 2) f |= CINE_END_FINAL;
    }
    // Set when the winner was in the field at the end. Home winning in its last at bat has side 0
    // and bit 0 clear, so they agree and the flag stays off; visitors winning with home at bat
    // gives 0 against 1 and sets it.
    if ((m.battingSide & 1) != (f & CINE_END_VISITORS)) f |= CINE_END_SWAPPED;
    return f;
}

void CINE_StartGameEndCelebration() {
    MatchState& m = MATCH_state;
    const uint16_t f = CINE_EndingFlags();
    const int16_t closing = (f & CINE_END_FINAL) ? 3 : (f & CINE_END_PLAYOFF) ? 2 : 1;
    // 1 when the fielding side won, 2 when the batting side did.
    const int16_t result = (f & CINE_END_SWAPPED) ? 1 : 2;
    // The bit's value serves as side, team index and home test alike, so CINE_END_VISITORS must
    // remain bit 0.
    const uint16_t winner = f & CINE_END_VISITORS;
    fill(winner, 4, CINE_ALL_TAKEN, CINE_EndingScenes, 6, CINE_PickEndingScene);
    SPEECH_SetPriority(27);
    PBP_SayGameEndCelebration(closing, result, m.teams[winner]);
    CINE_Start();
    // The crowd's cheer and the sky effect are kept for a home win.
    if (!winner) {
        GAMEAUDIO_CrowdCelebrate();
        SCENE_SetSkyEffect(1);
    }
    const int32_t mode = SETTINGS_block.gameMode;
    CINE_EndingByte() = (mode == 0 || mode == 4 || mode == 6) ? 0 : 1;
}

const CineScene* CINE_PickEndingScene() {
    const uint16_t f = CINE_EndingFlags();
    // 1 only when both bits are clear, which means the home side won while batting. Then the
    // visitors' pitcher is the one in the field, and the scenes that open on the losing pitcher
    // are used.
    const int32_t lost = (f & (CINE_END_VISITORS | CINE_END_SWAPPED)) ? 0 : 1;
    const int32_t pair = !(f & CINE_END_PLAYOFF) ? 0 : !(f & CINE_END_FINAL) ? 2 : 4;
    // No random draw is made. A home win at bat in a play-off game before the final gives 2 + 1,
    // scene 3; visitors winning the final give 4 + 0, scene 4.
    return CINE_EndingScenes[pair + lost];
}

void CINE_QueueEndingBanner() {
    const uint16_t f = CINE_EndingFlags();
    const uint32_t series = CINE_SeriesWord();
    int32_t id = kEndingBanner;
    // The bit tested depends on the winner: bit 2 of the series word for the visitors, bit 1 for
    // the home side.
    const bool decided = (f & CINE_END_VISITORS) ? (series & 4) != 0 : (series & 2) != 0;
    // With that bit set in a play-off game, round 0 queues banner 8, round 1 banner 9 and the
    // final banner 10. Any other case keeps banner 7.
    if ((f & CINE_END_PLAYOFF) && decided && series_round() <= 2) id = kSeriesBanner + series_round();
    SCENE_QueueBanner(id);
}
