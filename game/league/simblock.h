#pragma once
// The simulated match state: two teams of ten figures, line score, runners, the simulation's
// statistics tables and the records of every loaded player. A save game stores the block whole,
// so every reference inside it is a handle (figures and runners: figure index + 1, 0 none; the
// progress hook: a routine id), never an address.
#include <cstddef>
#include <cstdint>

#include "game/league/matchside.h"
#include "game/league/player.h"
#include "game/league/stats.h"

enum : int32_t {
    SIM_BLOCK_SIZE = 90760,
    SIM_SIDE_FIGURES = 10,
    SIM_RUNNER_SLOTS = 5,  // batter-runner, first, second, third, scoring
    SIM_INNING_RUNS = 25,
    SIM_PROGRESS_ROUTINES = 4,
    SIM_ABORT = 4,
};

enum : uint32_t {
    SIM_FLAGS_SLOT_SHIFT = 3,
    SIM_FLAGS_SLOT_MASK = 31u << 3,
    SIM_FLAGS_SIDE = 1u << 8,
    SIM_FLAGS2_RUN_EARNED = 1u << 10,  // bits 10-14 clear: the run is unearned
};

// A figure keeps the shape of the match's player actor; the simulation uses only these words.
struct SimFigure {
    uint8_t reserved0[796];
    uint32_t record;  // 796: 25 x side + roster slot + 1
    uint8_t reserved800[10];
    uint8_t position;  // 810: figure index 0..9
    uint8_t reserved811[9];
    uint32_t flags;   // 820: bits 3-7 roster slot, 8 side
    uint32_t flags2;  // 824: bit 10 run earned
    uint8_t reserved828[424];
};
static_assert(sizeof(SimFigure) == MATCH_ACTOR_SIZE);
static_assert(offsetof(SimFigure, record) == MATCH_ACTOR_RECORD);
static_assert(offsetof(SimFigure, position) == MATCH_ACTOR_POSITION);
static_assert(offsetof(SimFigure, flags) == MATCH_ACTOR_FLAGS && offsetof(SimFigure, flags2) == 824);

struct SimLineScore {
    uint8_t runs, hits, errors;
    uint8_t reserved[9];
};
static_assert(sizeof(SimLineScore) == 12);

struct SimulationBlock {
    uint32_t progressHook;                   // 0: routine id, 0 none
    SimFigure figures[2][SIM_SIDE_FIGURES];  // 4: side 0 home, side 1 visitors
    uint32_t fieldingFirst, battingFirst;    // 25044: figure handles
    uint32_t pitcher, batter;                // 25052
    uint32_t fielders[8];                    // 25060: C, 1B, 2B, 3B, SS, LF, CF, RF
    uint32_t onDeck;                         // 25092
    uint32_t runners[SIM_RUNNER_SLOTS];      // 25096
    SimLineScore lineScore[2];               // 25116
    uint8_t battingOrder[2][10];             // 25140: position slot by batting place
    uint8_t reserved25160[144];
    uint8_t batting[2][STATS_SIDE_BATTERS][STATS_BATTER_ENTRY];     // 25304
    uint8_t pitching[2][STATS_SIDE_PITCHERS][STATS_PITCHER_ENTRY];  // 56704
    PlayerRecord records[2][STATS_SIDE_BATTERS];                    // 86512
    PitcherRecord pitchers[2][STATS_SIDE_PITCHERS];                 // 87712
    uint8_t reserved88864[60];
    uint8_t inning;  // 88924
    uint8_t innings;
    uint8_t tieInning;    // 255 from the preparation
    uint8_t battingSide;  // 1 the visitors bat
    uint8_t battingIndex[2];
    uint8_t count[2];
    uint8_t outs;                           // 88932
    uint8_t abort;                          // SIM_ABORT stops the game
    uint8_t winningPitcher, losingPitcher;  // roster slots
    uint8_t reserved88936;
    uint8_t weekday;  // 88937: 0..6, 7 none
    uint8_t reserved88938[2];
    uint8_t batterHand;  // 88940: 1 the batter bats left
    uint8_t reserved88941[3];
    int32_t stadium;            // 88944
    uint16_t day;               // 88948
    uint8_t teams[2];           // 88950
    uint8_t currentPitcher[2];  // roster slots
    uint8_t startingPitcher[2];
    uint8_t restDays[2];
    uint8_t rosterCounts[2];                    // 88958
    uint8_t inningRuns[2][SIM_INNING_RUNS];     // 88960
    uint8_t pitcherRow[2][STATS_SIDE_BATTERS];  // 89010: 255 not a pitcher
    uint16_t photos[2][STATS_SIDE_BATTERS];     // 89060
    char names[2][STATS_SIDE_BATTERS][32];      // 89160
};
static_assert(sizeof(SimulationBlock) == SIM_BLOCK_SIZE);
static_assert(offsetof(SimulationBlock, figures) == 4 && offsetof(SimulationBlock, figures[1]) == 12524);
static_assert(offsetof(SimulationBlock, fieldingFirst) == 25044 &&
              offsetof(SimulationBlock, pitcher) == 25052);
static_assert(offsetof(SimulationBlock, fielders) == 25060 && offsetof(SimulationBlock, onDeck) == 25092);
static_assert(offsetof(SimulationBlock, runners) == 25096 && offsetof(SimulationBlock, lineScore) == 25116);
static_assert(offsetof(SimulationBlock, lineScore[1]) == 25128 &&
              offsetof(SimulationBlock, battingOrder) == 25140);
static_assert(offsetof(SimulationBlock, battingOrder[1]) == 25150 &&
              offsetof(SimulationBlock, batting) == 25304);
static_assert(offsetof(SimulationBlock, pitching) == 56704 && offsetof(SimulationBlock, records) == 86512);
static_assert(offsetof(SimulationBlock, pitchers) == 87712 && offsetof(SimulationBlock, inning) == 88924);
static_assert(offsetof(SimulationBlock, innings) == 88925 && offsetof(SimulationBlock, tieInning) == 88926);
static_assert(offsetof(SimulationBlock, battingSide) == 88927 &&
              offsetof(SimulationBlock, battingIndex) == 88928);
static_assert(offsetof(SimulationBlock, count) == 88930 && offsetof(SimulationBlock, outs) == 88932);
static_assert(offsetof(SimulationBlock, abort) == 88933 &&
              offsetof(SimulationBlock, winningPitcher) == 88934);
static_assert(offsetof(SimulationBlock, losingPitcher) == 88935 &&
              offsetof(SimulationBlock, weekday) == 88937);
static_assert(offsetof(SimulationBlock, batterHand) == 88940 && offsetof(SimulationBlock, stadium) == 88944);
static_assert(offsetof(SimulationBlock, day) == 88948 && offsetof(SimulationBlock, teams) == 88950);
static_assert(offsetof(SimulationBlock, currentPitcher) == 88952 &&
              offsetof(SimulationBlock, startingPitcher) == 88954);
static_assert(offsetof(SimulationBlock, restDays) == 88956 &&
              offsetof(SimulationBlock, rosterCounts) == 88958);
static_assert(offsetof(SimulationBlock, inningRuns) == 88960 &&
              offsetof(SimulationBlock, inningRuns[1]) == 88985);
static_assert(offsetof(SimulationBlock, pitcherRow) == 89010 && offsetof(SimulationBlock, photos) == 89060);
static_assert(offsetof(SimulationBlock, names) == 89160);

extern SimulationBlock SIM_Block;

// Kept beside the block, not saved: what the simulation decides per side during one game.
struct SimSideState {
    int32_t costPerBatter;    // stamina a batter costs the pitcher
    int32_t pitcherOfRecord;  // roster slot
    int32_t saveClass;        // -1, 0, 1 or 2
};
extern SimSideState SIM_Sides[2];

// Figure handles: figure k of side s is 10 x s + k + 1.
uint32_t SIM_FigureHandle(int32_t side, int32_t k);
SimFigure* SIM_Figure(uint32_t handle);  // null for 0 or out of range
SimFigure* SIM_SideFigure(int32_t side, int32_t k);
int32_t SIM_FigureSide(const SimFigure* f);
int32_t SIM_FigureSlot(const SimFigure* f);  // roster slot
void SIM_SetFigureSlot(SimFigure* f, int32_t rosterSlot);
PlayerRecord* SIM_FigureRecord(const SimFigure* f);
PitcherRecord* SIM_PitcherRecordAt(int32_t side, int32_t rosterSlot);  // null for non-pitchers
uint8_t* SIM_BatterEntry(int32_t side, int32_t rosterSlot);
uint8_t* SIM_PitcherEntry(int32_t side, int32_t rosterSlot);  // null for non-pitchers
int32_t SIM_PlayerId(int32_t side, int32_t rosterSlot);       // -1 when empty

// The simulation's draw: the low 15 bits of the league generator.
int32_t SIM_Draw15();

// The progress hook: routines are installed by id (1..SIM_PROGRESS_ROUTINES) by the screens
// that watch a simulated game; the block names one by id.
using SIM_ProgressRoutine = void (*)(int32_t stage);
void SIM_SetProgressRoutine(int32_t id, SIM_ProgressRoutine routine);
void SIM_CallProgress(int32_t stage);

// Set-up of a scheduled game.
void SETUP_PrepareSimMatch(int32_t home, int32_t visitors, int32_t dhValue, int32_t level);
void SETUP_PrepareSimTeams(int32_t teamA, int32_t teamB);
void SETUP_NumberSimPlayers();
void SETUP_LoadSimRosters();
void SETUP_LoadSimRoster(int32_t side, int32_t team);
void SETUP_AssignSimBattingOrder();
void SIM_RestPitchers(int32_t side);
// Binds the block's statistics tables and situation facts to the statistics code.
void SIM_BindStatistics();

// The pending hit-chart record the chart writer appends (CHART_AppendHitRecord through the
// league's hooks). The angle is (a - 3/4 pi) x 132.30116 and the distance is in units of two
// feet, so the longest home runs fit the byte.
struct SIM_ChartRecord {
    uint8_t zone;
    int8_t angle;
    uint8_t distance;
    uint8_t pending;
};
extern SIM_ChartRecord SIM_pendingHit;
enum : int32_t { SIM_HIT_GROUND = 0, SIM_HIT_HOME_RUN = 1, SIM_HIT_FLY = 2 };
void SIM_RecordPlay(int32_t hit, int32_t kind);
