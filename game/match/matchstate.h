#pragma once
// The one block that holds a running match. It is stored byte for byte in held games, save
// games and replays, so every offset below is a saved format. References inside it are
// 32-bit handles, never addresses: an actor, figure or field point is named by index + 1
// (0 none), a pad slot by slot + 1, a player record by 25 x side + roster slot + 1, a swing
// timer by entry + 1, and routines by their ids in fixed tables. A copy of the block made
// anywhere (a snapshot loaded in another run) therefore means the same thing.
#include <cstddef>
#include <cstdint>

#include "game/league/matchside.h"
#include "game/league/player.h"
#include "game/league/stats.h"
#include "game/render/anim.h"

struct FieldPoint {
    int32_t x, y, z;
};
static_assert(sizeof(FieldPoint) == 12);

struct RouteLeg {
    uint32_t action;  // run on arrival, 0 none
    int32_t x, y, z;  // y 999: the last leg
    int16_t base;
    int16_t ticks;
};
static_assert(sizeof(RouteLeg) == 20);

struct PlayerActor {
    FigureAnim figure;
    int32_t pos[3];
    int32_t goal[3];
    int32_t step[3];  // 16.16 per tick
    int32_t fine[3];  // 16.16 copy of pos during a run
    int32_t reserved780[3];
    uint32_t pad;     // pad slot + 1, 0 when the computer steers
    uint32_t record;  // 25 x side + roster slot + 1
    int32_t speed;
    int16_t runAnim;
    int16_t routeTicks;
    int16_t burstTicks;
    uint8_t position;
    uint8_t reaction;
    uint8_t idleTicks;
    uint8_t slot;
    uint8_t startBase;
    uint8_t base;
    uint8_t target;
    uint8_t lastTouched;
    uint16_t substitute;  // 0xFFFF none
    uint32_t flags;
    uint32_t flags2;
    uint32_t action;
    uint16_t animEvents;
    uint16_t ranThisPlay;  // set by every running order; the batting code resets it
    uint32_t throwArg;
    uint16_t catchFrom;
    uint16_t catchTo;
    uint32_t routeFlags;
    int16_t runParam;
    int16_t runClass;
    int32_t routeStart[3];
    int32_t routeEnd[3];
    int32_t runStart[3];
    int32_t runFacing;
    int32_t prevPos[3];
    int16_t startAnim;
    int16_t arrivalAnim;
    uint32_t arrivalCallback;  // routine id, 0 none
    int16_t legTicks;
    int16_t totalTicks;
    int16_t legIndex;
    int16_t legCount;
    int16_t prevLegTicks;
    int16_t runnerWord;  // the runner code's, cleared with the route
    RouteLeg legs[6];
    uint32_t swingTimer;     // swing-timer entry + 1, 0 none
    int32_t substituteWord;  // all ones: none
    int32_t resetWord;       // -1 after the match-start reset
    uint8_t work[196];       // batting, pitching and event words of the match
};
static_assert(sizeof(PlayerActor) == MATCH_ACTOR_SIZE);
static_assert(offsetof(PlayerActor, pos) == 732 && offsetof(PlayerActor, goal) == 744);
static_assert(offsetof(PlayerActor, step) == 756 && offsetof(PlayerActor, fine) == 768);
static_assert(offsetof(PlayerActor, pad) == MATCH_ACTOR_PAD &&
              offsetof(PlayerActor, record) == MATCH_ACTOR_RECORD);
static_assert(offsetof(PlayerActor, flags) == MATCH_ACTOR_FLAGS &&
              offsetof(PlayerActor, position) == MATCH_ACTOR_POSITION);
static_assert(offsetof(PlayerActor, legs) == 924 && offsetof(PlayerActor, swingTimer) == 1044);
static_assert(offsetof(PlayerActor, flags2) == MATCH_ACTOR_FLAGS2);

// Bits of PlayerActor::flags the league and the whole match share.
enum : uint32_t {
    ACTOR_SLOT_SHIFT = 3,
    ACTOR_SLOT_MASK = 31u << 3,
    ACTOR_SIDE = 1u << 8,
    ACTOR_ACTIVE = 1u << 9,
    ACTOR_OUT = 1u << 31,
};

struct UmpireFigure {
    FigureAnim figure;
    int32_t pos[3];
    int32_t id;     // 1024 + index
    uint32_t word;  // cleared at match start
    uint16_t signal;
    uint8_t reserved754[14];
};
static_assert(sizeof(UmpireFigure) == MATCH_UMPIRE_SIZE && offsetof(UmpireFigure, pos) == 732);
static_assert(offsetof(UmpireFigure, signal) == 752);

struct FurtherFigure {
    FigureAnim figure;
    int32_t pos[3];
    uint8_t active;
    uint8_t reserved745[3];
};
static_assert(sizeof(FurtherFigure) == MATCH_FURTHER_SIZE && offsetof(FurtherFigure, active) == 744);

struct BatState {
    int32_t state;  // 0 none, 1 released, 2 loose
    int32_t pos[3];
    int32_t vel[3];
    float orientation[9];
    float stepRotation[9];
    int32_t owner;  // actor index
};
static_assert(sizeof(BatState) == 104 && offsetof(BatState, owner) == 100);

// One controller slot (the in-game interface reads and fills it each tick).
struct PadSlot {
    uint32_t actor;    // actor handle, 0 none
    uint16_t pressed;  // newly pressed this tick
    uint16_t held;
    int32_t direction;    // 0..1023, 1024 centred
    uint16_t deviceType;  // 0 keyboard, 4 mouse, others joysticks
    uint16_t spare;
    uint32_t buttonMap;  // button-map id, 0..6
    int32_t mouseValue;  // -1 none
    uint32_t flags;      // bits 0-1 set-up, 2-5 slot, 6-9 icon variant, 10 pick-off allowed
};
static_assert(sizeof(PadSlot) == MATCH_PAD_SLOT_SIZE);
static_assert(offsetof(PadSlot, pressed) == 4 && offsetof(PadSlot, held) == 6 &&
              offsetof(PadSlot, direction) == 8);
static_assert(offsetof(PadSlot, deviceType) == 12 && offsetof(PadSlot, buttonMap) == 16);
static_assert(offsetof(PadSlot, mouseValue) == 20 && offsetof(PadSlot, flags) == 24);

// The knuckleball's flutter: angle (16-bit), countdown (ticks), quality (16.16), the index of
// the last random word used and the sixteen words drawn at the launch.
struct BallFlutter {
    int32_t angle;
    int32_t countdown;
    int32_t quality;
    int32_t index;
    int32_t random[16];
};
static_assert(sizeof(BallFlutter) == 80);

struct BallState {
    int32_t pos[3];
    int32_t launchPos[3];
    int32_t landingPoint[3];
    int32_t wallPoint[3];
    int32_t fenceLanding[3];
    uint8_t reserved03C[12];
    int32_t descentPoint[3];
    int32_t relaunchFrom[3];
    int32_t relaunchTo[3];
    int32_t prevPos[3];
    int32_t pos16[3];
    int32_t vel[3];
    int32_t plateCross[3];
    int32_t spin[3];
    int32_t speed;
    BallFlutter flutter;
    int16_t predictEnd;
    int16_t arrivalTicks;
    int16_t landingTicks;
    int16_t flightTicks;
    int16_t ticksSinceLaunch;
    int16_t throwDistance;
    int16_t relaunchSpeed;
    int16_t relaunchDelay;
    uint8_t fenceLimited;
    uint8_t highBall;
    uint8_t live;
    uint8_t moving;
    uint8_t onTheFly;
    uint8_t outOfPlay;
    int16_t exitHeight;
    uint8_t hitWall;
    uint8_t reserved115;
    uint8_t kind;
    uint8_t fair;
    uint8_t foul;
    uint8_t bounces;
    uint8_t landingKnown;  // the landing point of this flight is predicted
    uint8_t inFlight;      // launched and not yet down, caught or stopped
    int32_t samples[180][3];
};
static_assert(sizeof(BallState) == 2444);
static_assert(offsetof(BallState, descentPoint) == 0x48 && offsetof(BallState, speed) == 0xA8);
static_assert(offsetof(BallState, flutter) == 0xAC && offsetof(BallState, predictEnd) == 0xFC);
static_assert(offsetof(BallState, fenceLimited) == 0x10C && offsetof(BallState, exitHeight) == 0x112);
static_assert(offsetof(BallState, hitWall) == 0x114 && offsetof(BallState, kind) == 0x116);
static_assert(offsetof(BallState, bounces) == 0x119 && offsetof(BallState, samples) == 0x11C);
static_assert(offsetof(BallState, landingKnown) == 0x11A && offsetof(BallState, inFlight) == 0x11B);

struct TeamTotals {
    uint8_t runs, hits, errors, homeRuns, tripleOuts, doubleOuts, grandSlams, triples, doubles, stolenBases,
        strikeouts, runsBattedIn;
};
static_assert(sizeof(TeamTotals) == 12);

enum : int32_t {
    MATCH_SIDES = 2,
    MATCH_ACTOR_COUNT = 20,
    MATCH_UMPIRES = 4,
    MATCH_FURTHER = 2,
    MATCH_PADS = 8,
    MATCH_BUTTON_MAPS = 7,
    MATCH_SWING_TIMERS = 8,
    MATCH_FIELD_POINTS = 46,  // see MATCH_FieldPoint
};

struct MatchState {
    uint32_t stateRoutine;  // 0x0000 id in the game-flow state table, 0 none
    uint32_t reserved4;
    uint32_t directorScript;  // kept across a restore
    // Role references: actor handles (the team words name the team's first actor).
    uint32_t fieldingTeam;  // 0x000C
    uint32_t battingTeam;
    uint32_t holder;
    uint32_t pitcher;
    uint32_t batter;
    uint32_t catcher;
    uint32_t firstBaseman;
    uint32_t secondBaseman;
    uint32_t thirdBaseman;
    uint32_t shortstop;
    uint32_t outfielders[3];  // 0x0034 left, centre, right
    uint32_t chaser;          // 0x0040
    uint32_t thrower;
    uint32_t cutoffMan;
    uint32_t onDeck;
    uint32_t lastThrower;
    uint32_t nearest[3];    // 0x0054
    uint32_t pickedChaser;  // 0x0060
    uint32_t backupChaser;
    uint32_t reservedRefs[2];
    uint32_t coverer[4];        // 0x0070 home, first, second, third
    uint32_t playAtBase[5];     // 0x0080
    uint32_t plateUmpire;       // 0x0094 umpire handle
    uint32_t runnerSlot[4];     // 0x0098
    uint32_t onDeckCopy;        // 0x00A8
    uint32_t boxPoint;          // 0x00AC field point handle
    uint32_t fieldingWords[3];  // 0x00B0
    FieldPoint homeSpot[10];    // 0x00BC
    FieldPoint fieldSpot[10];   // 0x0134
    uint32_t throwReceiver;     // 0x01AC actor handle of the throw's receiver
    FieldPoint dugoutPoint[2];  // 0x01B0 by team
    FieldPoint boxPoints[2];    // 0x01C8 right-handed, left-handed batter
    FieldPoint fieldingOffsets[4];
    FieldPoint basePoint[5];    // 0x0210
    FieldPoint backupPoint[5];  // 0x024C
    FieldPoint umpireSpot[4];   // 0x0288
    FieldPoint releasePoint;    // 0x02B8
    FieldPoint leadPoint[3];    // 0x02C4
    uint8_t cpuBatStrategy;     // 0x02E8
    uint8_t cpuSwingKind;
    uint8_t aimRow;
    uint8_t aimColumn;
    uint8_t reserved2EC;
    uint8_t leadAggression[4];  // 0x02ED
    uint8_t reserved2F1;
    uint8_t runAggression[4];  // 0x02F2
    uint8_t reserved2F6;
    uint8_t stealOrder[4];                  // 0x02F7
    uint8_t pitchBytes[116];                // 0x02FB
    uint8_t pitchApproach;                  // 0x036F the CPU manager's: 5, 7 pitchout, 6 waste pitch, 8 once
    PlayerActor actors[MATCH_ACTOR_COUNT];  // 0x0370 home 0..9, visitors 10..19
    UmpireFigure umpires[MATCH_UMPIRES];    // 0x6540
    FurtherFigure further[MATCH_FURTHER];   // 0x7140
    BatState bat;                           // 0x7718
    PadSlot pads[MATCH_PADS];               // 0x7780
    PlayerRecord playerRecords[2][25];      // 0x7860
    PitcherRecord pitcherRecords[2][18];    // 0x7D10
    uint8_t battingStats[2][25][STATS_BATTER_ENTRY];    // 0x8190
    uint8_t pitchingStats[2][18][STATS_PITCHER_ENTRY];  // 0xFC38
    char names[2][25][32];                              // 0x170A8
    uint16_t photoIds[2][25];                           // 0x176E8
    uint8_t levelOrAhead[2];                            // 0x1774C visitors, home
    uint8_t reserved1774E[2];
    BallState ball;          // 0x17750
    int32_t sampleBase;      // 0x180DC
    uint8_t infieldFlyDone;  // 0x180E0
    TeamTotals totals[2];    // 0x180E1 home, visitors
    uint8_t reserved180F9[3];
    uint8_t saveFlags[2][18][4];  // 0x180FC
    uint32_t outHolder[3];        // 0x1818C who held the ball at the first, second, third out
    uint8_t outBase[3];           // 0x18198 and where each out was made
    uint8_t reserved1819B;
    uint32_t safeCallMemory[5];  // 0x1819C runner handle per base 0..4
    uint32_t lastAssist;         // 0x181B0 actor handle
    int32_t clockAccumulator;    // 0x181B4
    int32_t tickCounter;
    int32_t previousFrameTick;
    int32_t frameTicks;
    int32_t processedTicks;  // 0x181C4
    int32_t reserved181C8;
    int32_t replayClock;
    int32_t pitcherReadyTick;  // 0x181D0
    int32_t batterReadyTick;
    int32_t leadWord;    // 0x181D8
    int32_t pitchSpeed;  // 0x181DC
    int32_t pitchVelocity;
    int32_t measureAcross;  // 0x181E4
    int32_t measureHeight;
    int32_t measureTiming;
    int32_t insideOutside;
    int32_t reserved181F4;
    int32_t contactTiming;  // 0x181F8
    int16_t boxOffset[3];   // 0x181FC
    int16_t stanceAngle;    // 0x18202
    uint8_t reserved18204[12];
    int32_t windDirection;  // 0x18210
    int32_t windSpeed;
    int32_t forcedOutcome;       // 0x18218
    uint16_t playAiAccumulator;  // 0x1821C
    uint16_t walkOffTicks;       // 0x1821E paces out runners leaving the field
    uint8_t pitchZone;           // 0x18220
    uint8_t reserved18221;
    int16_t pitchTargetX;  // 0x18222
    int16_t pitchTargetY;
    uint8_t reserved18226[2];
    uint16_t pitchHeldTicks;  // 0x18228
    uint16_t pitchTotalTicks;
    int32_t pitchPower;      // 0x1822C
    uint32_t stateCalls;     // 0x18230
    uint16_t playTimers[9];  // 0x18234
    uint8_t reserved18246[10];
    uint16_t gameDay;     // 0x18250
    uint8_t restDays[2];  // 0x18252
    uint8_t reserved18254[9];
    int8_t pitchTargetBias;       // 0x1825D
    uint8_t battingOrder[2][10];  // 0x1825E
    uint8_t orderSlots[2][10];    // 0x18272
    uint8_t fieldSlots[2][10];    // 0x18286
    // The plays at the bases (cleared for each play): putout and assist entries, 0xFFFF ends
    // the list; ticks a tag needs at each base; the fielders credited with an assist.
    uint16_t playRecord[9];     // 0x1829A
    uint8_t tagTime[4];         // 0x182AC
    uint8_t assistFielders[4];  // 0x182B0 roster slots
    uint8_t assistCount;        // 0x182B4
    uint8_t forceOutMade;
    uint8_t lastCalledBase;  // 0x182B6
    uint8_t reserved182B7;
    int16_t slideLength[2];  // 0x182B8 head first, feet first
    int32_t stadium;         // 0x182BC
    uint8_t demoMatch;       // 0x182C0 attract-mode demonstration
    uint8_t networkGame;     // 0x182C1
    uint8_t flowState;
    uint8_t teams[2];         // 0x182C3 home, visitors
    uint8_t uniformTeams[2];  // 0x182C5
    uint8_t throwTarget;      // 0x182C7
    uint8_t runResult;
    uint8_t reserved182C9[2];
    uint8_t inning;  // 0x182CB
    uint8_t inningsToPlay;
    uint8_t tieInning;
    uint8_t halfInningChange;
    uint8_t reserved182CF[5];
    uint32_t reference182D4;      // actor handle
    uint8_t runsByInning[2][25];  // 0x182D8 home, visitors
    uint8_t padSides[8];          // 0x1830A
    uint8_t reserved18312;
    uint8_t rosterCounts[2];    // 0x18313
    uint8_t noHuman[2];         // 0x18315 at match start: the side has no human player
    uint8_t controlChanged[2];  // 0x18317 set once a side's human control differs from the start
    uint8_t startLevel;         // 0x18319
    uint8_t levelChanged;       // 0x1831A
    uint8_t reserved1831B;
    uint8_t rewardTracking[24];  // 0x1831C
    uint8_t savedCpuPlay;        // 0x18334
    uint8_t cpuPlayForced;
    // Pitchers of record: home winning, visitors winning, home losing, visitors losing (roster
    // slots, 63 none); then the starting pitcher of each team.
    uint8_t pitchersOfRecord[4];  // 0x18336
    uint8_t startingPitcher[2];   // 0x1833A home, visitors
    uint8_t saveCandidate;        // 0x1833C
    uint8_t gameResult[3];        // 0x1833D winning team, winning and losing pitcher
    uint8_t reserved18340;
    uint8_t pitcherIndex[2][25];  // 0x18341
    uint8_t reserved18373;
    int16_t zoneWords[6];  // 0x18374
    uint8_t inZone;        // 0x18380
    uint8_t reserved18381;
    int16_t hittingZone[6];  // 0x18382
    uint8_t reserved1838E[2];
    int32_t boxTiming;  // 0x18390
    uint8_t reserved18394[2];
    uint16_t sidePitches[2];  // 0x18396
    uint8_t highContacts[2];  // 0x1839A
    uint8_t lowContacts[2];
    uint8_t hitsAllowed[2];   // 0x1839E
    uint8_t halfCounters[2];  // 0x183A0
    // The manager's pitching bytes by team (0 home, 1 visitors).
    uint8_t currentPitcher[2];  // 0x183A2 roster slots
    uint8_t saveSituation[2];   // 0x183A4 1 entered in a save situation, 3 that lead was lost
    uint8_t bullpen[2][2];      // 0x183A6 relievers warming up, 255 empty
    uint16_t pendingReliever;   // 0x183AA roster slot, 25 none
    uint8_t infieldRow;         // 0x183AC current alignment rows
    uint8_t outfieldRow;
    uint8_t pitcherChanged;  // 0x183AE
    // The fielders' throw bytes of the play: hard throw, double-play pivot, the catcher's snap
    // throw, slot + 1 of the runner a holder runs down. Cleared with the other fielding bytes.
    uint8_t throwBytes[4];   // 0x183AF
    uint8_t batterSetupDue;  // 0x183B3 the batter is set up again before the next pitch
    uint8_t pitchType;       // 0x183B4
    uint8_t reserved183B5;
    uint8_t swingKind;  // 0x183B6
    uint8_t swingTicks;
    uint8_t swingActive;
    uint8_t swingHeight;
    // Per-pitch flags, cleared by PLAY_ResetPitchFlags.
    uint8_t playPhase;  // 0x183BA 0 before the pitch .. 4 play over
    uint8_t pitchReleased;
    uint8_t pickoffBase;  // 1..3; 0 and 19 none
    uint8_t pickoffAttempted;
    uint8_t strikeCalled;  // 0x183BE
    uint8_t ballCalled;
    uint8_t strikeout;
    uint8_t foulBall;
    uint8_t homeRun;  // 0x183C2
    uint8_t reserved183C3;
    uint8_t groundRuleDouble;
    uint8_t deadBallAdvance;
    uint8_t atBatCompleted;  // 0x183C6
    uint8_t runsOnPlay;
    uint8_t errorOnPlay;
    uint8_t errorFielder;     // roster slot
    uint8_t commentaryStyle;  // 0x183CA
    uint8_t wildThrow;        // 1 wild, 3 no throw view
    uint8_t outsOnPlay;       // 0x183CC
    uint8_t runnerAdvanced;   // a runner other than the batter reached a new base
    uint8_t playBytes183CE[7];
    uint8_t pitchLocation;  // 0x183D5 where the pitch crossed (10 through the zone)
    uint8_t playBytes183D6[3];
    uint8_t batStyle;  // 0x183D9
    uint8_t batPose;
    uint8_t fromStretch;  // 0x183DB
    uint8_t playBytes183DC[3];
    uint8_t battingSide;  // 0x183DF
    uint8_t playBytes183E0[2];
    uint8_t runByte;  // 0x183E2
    uint8_t playBytes183E3[4];
    uint8_t orderPosition[2];  // 0x183E7 home, visitors
    uint8_t playBytes183E9[3];
    uint8_t replayShown;  // 0x183EC
    uint8_t cinematic;
    uint8_t paused;
    uint8_t cpuManager[2];  // 0x183EF alignment-menu and aggressiveness-menu pads, 8 closed
    uint8_t hitByPitch;     // 0x183F1
    uint8_t skipRequests;
    uint8_t pitchKind;  // 0x183F3
    int8_t swingValue;  // the play's swing of the game, + for the home side
    uint8_t playBytes183F5[2];
    uint8_t hitType;  // 0x183F7
    uint8_t strikes;
    uint8_t balls;
    uint8_t outs;              // 0x183FA
    uint8_t firstEntry;        // 0x183FB state 0 has run its first tick
    uint8_t placementPending;  // the fielders are placed at once by the opening cinematic
    uint8_t battersThisHalf;
    uint8_t fieldersPositioned;  // 0x183FE
    uint8_t atBatPitches;        // 255 before the first pitch of an at-bat
    uint8_t preLineSaid;
    uint8_t strikeoutFlag;  // 0x18401
    uint8_t pitchAim;
    uint8_t scoreLine;
    uint8_t hudState;
    uint8_t firstPitchShow;  // 0x18405
    uint8_t batterSide;      // 0x18406
    uint8_t baseFlags[8];    // 0x18407 4 + 4 per-base flags, 1 after PLAY_AssignTeams
    uint8_t halfRuns[2];     // 0x1840F runs of the half-inning, then the first run-scored byte
    uint8_t contest;         // 0x18411
    uint8_t finalScore;
    uint8_t endOfHalf;        // 0x18413 1 at a half's end; the HUD's 2 showing, 0 done
    uint32_t reference18414;  // actor handle
    uint16_t startTicks;      // 0x18418 state 0's tick counter, held below 65520
    int16_t introCountdown;   // 0x1841A 0 while the intro is not counting down
    uint16_t halfWord;        // 0x1841C cleared with the teams
    uint8_t pitchInFlight;    // 0x1841E
    uint8_t livePlay;         // runners and fielders play a live ball (pickoff, steal, batted ball)
    int16_t cineCountdown;    // 0x18420
    uint8_t halfRun3;         // 0x18422 the second run-scored byte
    uint8_t swingHold;
    uint8_t endPlaySafety[2];  // 0x18424
    uint8_t playBytes18426[3];
    char caption[64];          // 0x18429
    uint8_t gameView;          // 0x18469 the camera took the game view
    uint8_t cameraIntro;       // the camera introduces the play
    uint8_t lineScoreShown;    // 0x1846B
    uint8_t contestArea[308];  // 0x1846C
    uint8_t weekday;           // 0x185A0
    uint8_t reserved185A1[4];
    uint8_t log[MATCH_LOG_SIZE];  // 0x185A5
    uint8_t reserved195A5;
    uint16_t logLength;        // 0x195A6
    uint8_t presentation[11];  // 0x195A8
    uint8_t upgrades[2][25];   // 0x195B3
    uint8_t upgradeFlags[2];   // 0x195E5
    uint8_t presentationTail[57];
};

static_assert(sizeof(MatchState) == MATCH_STATE_SIZE);
static_assert(offsetof(MatchState, fieldingTeam) == 0x0C && offsetof(MatchState, holder) == 0x14);
static_assert(offsetof(MatchState, pitcher) == 0x18 && offsetof(MatchState, batter) == 0x1C);
static_assert(offsetof(MatchState, catcher) == 0x20 && offsetof(MatchState, shortstop) == 0x30);
static_assert(offsetof(MatchState, outfielders) == 0x34 && offsetof(MatchState, chaser) == 0x40);
static_assert(offsetof(MatchState, cutoffMan) == 0x48 && offsetof(MatchState, lastThrower) == 0x50);
static_assert(offsetof(MatchState, nearest) == 0x54 && offsetof(MatchState, pickedChaser) == 0x60);
static_assert(offsetof(MatchState, coverer) == 0x70 && offsetof(MatchState, playAtBase) == 0x80);
static_assert(offsetof(MatchState, plateUmpire) == 0x94 && offsetof(MatchState, runnerSlot) == 0x98);
static_assert(offsetof(MatchState, onDeckCopy) == 0xA8 && offsetof(MatchState, boxPoint) == 0xAC);
static_assert(offsetof(MatchState, homeSpot) == 0xBC && offsetof(MatchState, fieldSpot) == 0x134);
static_assert(offsetof(MatchState, dugoutPoint) == 0x1B0 && offsetof(MatchState, basePoint) == 0x210);
static_assert(offsetof(MatchState, releasePoint) == 0x2B8 && offsetof(MatchState, leadPoint) == 0x2C4);
static_assert(offsetof(MatchState, cpuBatStrategy) == 0x2E8 && offsetof(MatchState, aimColumn) == 0x2EB);
static_assert(offsetof(MatchState, leadAggression) == 0x2ED && offsetof(MatchState, runAggression) == 0x2F2);
static_assert(offsetof(MatchState, stealOrder) == 0x2F7 && offsetof(MatchState, pitchBytes) == 0x2FB);
static_assert(offsetof(MatchState, pitchApproach) == 0x36F);
static_assert(offsetof(MatchState, actors) == MATCH_ACTORS &&
              offsetof(MatchState, umpires) == MATCH_UMPIRE_FIGURES);
static_assert(offsetof(MatchState, further) == MATCH_FURTHER_FIGURES && offsetof(MatchState, bat) == 0x7718);
static_assert(offsetof(MatchState, paused) == MATCH_PAUSED);
static_assert(offsetof(MatchState, pads) == MATCH_PAD_SLOTS);
static_assert(offsetof(MatchState, playerRecords) == MATCH_PLAYER_RECORDS);
static_assert(offsetof(MatchState, pitcherRecords) == MATCH_PITCHER_RECORDS);
static_assert(offsetof(MatchState, battingStats) == MATCH_BATTING_STATS);
static_assert(offsetof(MatchState, pitchingStats) == MATCH_PITCHING_STATS);
static_assert(offsetof(MatchState, names) == MATCH_NAMES && offsetof(MatchState, photoIds) == MATCH_PHOTOS);
static_assert(offsetof(MatchState, levelOrAhead) == 0x1774C && offsetof(MatchState, ball) == 0x17750);
static_assert(offsetof(MatchState, sampleBase) == 0x180DC && offsetof(MatchState, infieldFlyDone) == 0x180E0);
static_assert(offsetof(MatchState, totals) == 0x180E1 && offsetof(MatchState, saveFlags) == 0x180FC);
static_assert(offsetof(MatchState, outHolder) == 0x1818C && offsetof(MatchState, outBase) == 0x18198);
static_assert(offsetof(MatchState, walkOffTicks) == 0x1821E && offsetof(MatchState, outsOnPlay) == 0x183CC);
static_assert(offsetof(MatchState, clockAccumulator) == 0x181B4 &&
              offsetof(MatchState, tickCounter) == 0x181B8);
static_assert(offsetof(MatchState, processedTicks) == 0x181C4 &&
              offsetof(MatchState, replayClock) == 0x181CC);
static_assert(offsetof(MatchState, pitcherReadyTick) == 0x181D0 &&
              offsetof(MatchState, pitchSpeed) == 0x181DC);
static_assert(offsetof(MatchState, measureAcross) == 0x181E4 &&
              offsetof(MatchState, contactTiming) == 0x181F8);
static_assert(offsetof(MatchState, boxOffset) == 0x181FC && offsetof(MatchState, stanceAngle) == 0x18202);
static_assert(offsetof(MatchState, windDirection) == 0x18210 && offsetof(MatchState, windSpeed) == 0x18214);
static_assert(offsetof(MatchState, forcedOutcome) == 0x18218 &&
              offsetof(MatchState, playAiAccumulator) == 0x1821C);
static_assert(offsetof(MatchState, pitchZone) == 0x18220 && offsetof(MatchState, pitchTargetX) == 0x18222);
static_assert(offsetof(MatchState, pitchHeldTicks) == 0x18228 && offsetof(MatchState, pitchPower) == 0x1822C);
static_assert(offsetof(MatchState, stateCalls) == 0x18230 && offsetof(MatchState, playTimers) == 0x18234);
static_assert(offsetof(MatchState, gameDay) == MATCH_GAME_DAY &&
              offsetof(MatchState, restDays) == MATCH_REST_DAYS);
static_assert(offsetof(MatchState, pitchTargetBias) == 0x1825D);
static_assert(offsetof(MatchState, battingOrder) == MATCH_BATTING_ORDER);
static_assert(offsetof(MatchState, orderSlots) == MATCH_ORDER_SLOTS);
static_assert(offsetof(MatchState, fieldSlots) == MATCH_FIELD_SLOTS);
static_assert(offsetof(MatchState, playRecord) == 0x1829A && offsetof(MatchState, tagTime) == 0x182AC);
static_assert(offsetof(MatchState, assistFielders) == 0x182B0 &&
              offsetof(MatchState, lastCalledBase) == 0x182B6);
static_assert(offsetof(MatchState, slideLength) == 0x182B8);
static_assert(offsetof(MatchState, safeCallMemory) == 0x1819C && offsetof(MatchState, lastAssist) == 0x181B0);
static_assert(offsetof(MatchState, stadium) == MATCH_STADIUM);
static_assert(offsetof(MatchState, networkGame) == MATCH_NETWORK_GAME &&
              offsetof(MatchState, flowState) == 0x182C2);
static_assert(offsetof(MatchState, teams) == MATCH_SIDE_TEAMS);
static_assert(offsetof(MatchState, uniformTeams) == MATCH_UNIFORM_TEAMS);
static_assert(offsetof(MatchState, throwTarget) == 0x182C7 && offsetof(MatchState, runResult) == 0x182C8);
static_assert(offsetof(MatchState, inning) == MATCH_INNING &&
              offsetof(MatchState, tieInning) == MATCH_TIE_INNING);
static_assert(offsetof(MatchState, halfInningChange) == 0x182CE);
static_assert(offsetof(MatchState, reference182D4) == 99028 && offsetof(MatchState, reference18414) == 99348);
static_assert(offsetof(MatchState, runsByInning) == 0x182D8 &&
              offsetof(MatchState, padSides) == MATCH_PAD_SIDES);
static_assert(offsetof(MatchState, rosterCounts) == MATCH_ROSTER_COUNTS);
static_assert(offsetof(MatchState, noHuman) == 0x18315 && offsetof(MatchState, controlChanged) == 0x18317);
static_assert(offsetof(MatchState, startLevel) == MATCH_START_LEVEL);
static_assert(offsetof(MatchState, levelChanged) == MATCH_LEVEL_CHANGED);
static_assert(offsetof(MatchState, rewardTracking) == 0x1831C);
static_assert(offsetof(MatchState, savedCpuPlay) == MATCH_SAVED_CPU_PLAY);
static_assert(offsetof(MatchState, cpuPlayForced) == MATCH_CPU_PLAY_FORCED);
static_assert(offsetof(MatchState, pitchersOfRecord) == 0x18336 &&
              offsetof(MatchState, saveCandidate) == 0x1833C);
static_assert(offsetof(MatchState, startingPitcher) == 0x1833A &&
              offsetof(MatchState, gameResult) == 0x1833D);
static_assert(offsetof(MatchState, currentPitcher) == 0x183A2 && offsetof(MatchState, bullpen) == 0x183A6);
static_assert(offsetof(MatchState, pendingReliever) == 0x183AA &&
              offsetof(MatchState, infieldRow) == 0x183AC);
static_assert(offsetof(MatchState, pitcherChanged) == 0x183AE &&
              offsetof(MatchState, saveSituation) == 0x183A4);
static_assert(offsetof(MatchState, pitcherIndex) == MATCH_PITCHER_INDEX);
static_assert(offsetof(MatchState, zoneWords) == 0x18374 && offsetof(MatchState, inZone) == 0x18380);
static_assert(offsetof(MatchState, hittingZone) == 0x18382 && offsetof(MatchState, boxTiming) == 0x18390);
static_assert(offsetof(MatchState, sidePitches) == 0x18396 && offsetof(MatchState, highContacts) == 0x1839A);
static_assert(offsetof(MatchState, lowContacts) == 0x1839C && offsetof(MatchState, hitsAllowed) == 0x1839E);
static_assert(offsetof(MatchState, halfCounters) == 0x183A0 && offsetof(MatchState, pitchType) == 0x183B4);
static_assert(offsetof(MatchState, swingKind) == 0x183B6 && offsetof(MatchState, swingHeight) == 0x183B9);
static_assert(offsetof(MatchState, pitchLocation) == 0x183D5 &&
              offsetof(MatchState, pitchInFlight) == 0x1841E);
static_assert(offsetof(MatchState, batStyle) == 0x183D9 && offsetof(MatchState, fromStretch) == 0x183DB);
static_assert(offsetof(MatchState, battingSide) == MATCH_BATTING_SIDE &&
              offsetof(MatchState, runByte) == MATCH_RUN_BYTE);
static_assert(offsetof(MatchState, orderPosition) == 0x183E7 && offsetof(MatchState, replayShown) == 0x183EC);
static_assert(offsetof(MatchState, paused) == 0x183EE && offsetof(MatchState, cpuManager) == 0x183EF);
static_assert(offsetof(MatchState, hitByPitch) == 0x183F1 && offsetof(MatchState, skipRequests) == 0x183F2);
static_assert(offsetof(MatchState, pitchKind) == 0x183F3 && offsetof(MatchState, swingValue) == 0x183F4);
static_assert(offsetof(MatchState, hitType) == 0x183F7 && offsetof(MatchState, outs) == 0x183FA);
static_assert(offsetof(MatchState, batterSide) == 0x18406 && offsetof(MatchState, contest) == 0x18411);
static_assert(offsetof(MatchState, playPhase) == 0x183BA && offsetof(MatchState, wildThrow) == 0x183CB);
static_assert(offsetof(MatchState, firstEntry) == 0x183FB && offsetof(MatchState, firstPitchShow) == 0x18405);
static_assert(offsetof(MatchState, baseFlags) == 0x18407 && offsetof(MatchState, halfRuns) == 0x1840F);
static_assert(offsetof(MatchState, startTicks) == 0x18418 && offsetof(MatchState, cineCountdown) == 0x18420);
static_assert(offsetof(MatchState, finalScore) == 0x18412 && offsetof(MatchState, caption) == 0x18429);
static_assert(offsetof(MatchState, endOfHalf) == 0x18413 && offsetof(MatchState, gameView) == 0x18469);
static_assert(offsetof(MatchState, lineScoreShown) == 0x1846B && offsetof(MatchState, leadWord) == 0x181D8);
static_assert(offsetof(MatchState, throwReceiver) == 0x1AC);
static_assert(offsetof(MatchState, contestArea) == MATCH_CONTEST_AREA &&
              offsetof(MatchState, weekday) == MATCH_WEEKDAY);
static_assert(offsetof(MatchState, log) == MATCH_LOG && offsetof(MatchState, logLength) == MATCH_LOG_LENGTH);
static_assert(offsetof(MatchState, upgrades) == MATCH_UPGRADES);
static_assert(offsetof(MatchState, upgradeFlags) == MATCH_UPGRADE_FLAGS);

// The match's one block. MATCH_BindState hands it to the league, the statistics tables,
// remopt.bin and the snapshot (with the HUD block).
extern MatchState MATCH_state;
void MATCH_BindState();
// Recounts every figure's event cursors from its sequence and frame. A restore does it, and
// the match's start again once the pitcher's bank is in: until then a figure in a delivery
// has no sequence to count from.
void MATCH_RebindEventCursors();

// Handles of a block; each resolves within the block it is asked of (null for 0 or out of range).
PlayerActor* MATCH_Actor(MatchState& m, uint32_t handle);
uint32_t MATCH_ActorHandle(const MatchState& m, const PlayerActor* actor);
UmpireFigure* MATCH_Umpire(MatchState& m, uint32_t handle);
// MATCH_HandlesValid, and every routine id (state, figure callbacks, arrival actions) names
// an entry of its table: a block read from a file is resumed only then.
bool MATCH_StoredBlockValid(const MatchState& m);
FieldPoint* MATCH_FieldPoint(MatchState& m, uint32_t handle);
uint32_t MATCH_FieldPointHandle(const MatchState& m, const FieldPoint* point);
PadSlot* MATCH_Pad(MatchState& m, uint32_t handle);
PlayerRecord* MATCH_Record(MatchState& m, uint32_t handle);
uint32_t MATCH_RecordHandle(int32_t side, int32_t rosterSlot);
// True when every handle of the block names something that exists.
bool MATCH_HandlesValid(const MatchState& m);
