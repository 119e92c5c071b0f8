#pragma once
// The play-off bracket: eight teams, three rounds of best-of-N series. Its whole state lies in
// the league's season area (so it is saved with the league), laid out as PlayoffState.
#include <bit>
#include <cstddef>
#include <cstdint>

enum : int32_t {
    PLAYOFF_SLOTS = 41,
    PLAYOFF_SEEDS = 8,
    PLAYOFF_TEAMS = 30,
    PLAYOFF_RECORD_SIZE = 12828,
    PLAYOFF_UNKNOWN_TEAM = 0x3F,
    PLAYOFF_NO_PITCHER = 1023,
};

struct PlayoffGame {     // 58 words
    uint32_t word0;      // teams, computer-only, played, series flag, runs of A and B
    uint32_t pitchers;   // winning, losing pitcher ids (10 bits each)
    uint32_t totals[6];  // runs, runs, hits, hits, errors, errors as (B, A)
    uint32_t inningsB[25];
    uint32_t inningsA[25];
};
static_assert(sizeof(PlayoffGame) == 232);

struct PlayoffTeamTotals {
    uint32_t word0;  // wins 0..7, losses 8..15, runs scored 16..31
    uint32_t word1;  // runs allowed 0..15, games 16..23
};
static_assert(sizeof(PlayoffTeamTotals) == 8);

struct PlayoffPlayerLine {
    uint32_t w[4];
};
static_assert(sizeof(PlayoffPlayerLine) == 16);

struct PlayoffState {
    PlayoffGame games[PLAYOFF_SLOTS];         // 0
    PlayoffTeamTotals totals[PLAYOFF_SEEDS];  // 9512
    int8_t seeds[PLAYOFF_SEEDS];              // 9576
    int8_t userFlags[PLAYOFF_TEAMS];          // 9584
    int8_t currentSlot;                       // 9614
    int8_t champion;                          // 9615
    uint8_t cpuOnlyFinal;                     // 9616
    int8_t lastTeamA;                         // 9617
    int8_t lastTeamB;                         // 9618
    uint8_t reserved9619;
    PlayoffPlayerLine lines[PLAYOFF_SEEDS][25];  // 9620
    uint32_t control;                            // 12820
    uint32_t row;                                // 12824
};
static_assert(std::endian::native == std::endian::little, "the record is stored little-endian");
static_assert(sizeof(PlayoffState) == PLAYOFF_RECORD_SIZE);
static_assert(offsetof(PlayoffState, totals) == 9512 && offsetof(PlayoffState, seeds) == 9576);
static_assert(offsetof(PlayoffState, userFlags) == 9584 && offsetof(PlayoffState, currentSlot) == 9614);
static_assert(offsetof(PlayoffState, champion) == 9615 && offsetof(PlayoffState, cpuOnlyFinal) == 9616);
static_assert(offsetof(PlayoffState, lastTeamA) == 9617 && offsetof(PlayoffState, lastTeamB) == 9618);
static_assert(offsetof(PlayoffState, lines) == 9620 && offsetof(PlayoffState, control) == 12820);
static_assert(offsetof(PlayoffState, row) == 12824);

// Game word fields.
constexpr uint32_t PLAYOFF_GAME_CPU = 1u << 12;
constexpr uint32_t PLAYOFF_GAME_PLAYED = 1u << 13;
constexpr uint32_t PLAYOFF_GAME_SERIES = 1u << 14;
int32_t PLAYOFF_GameTeamA(uint32_t word);  // 0x3F when not known
int32_t PLAYOFF_GameTeamB(uint32_t word);
int32_t PLAYOFF_GameRunsA(uint32_t word);
int32_t PLAYOFF_GameRunsB(uint32_t word);

// Control word fields.
int32_t PLAYOFF_Round(const uint8_t* record);
int32_t PLAYOFF_Day(const uint8_t* record);
int32_t PLAYOFF_Preset(const uint8_t* record);
int32_t PLAYOFF_InningsIndex(const uint8_t* record);
int32_t PLAYOFF_GameNumberField(const uint8_t* record);
constexpr uint32_t PLAYOFF_CTRL_LINES_ADDED = 1u << 0;
constexpr uint32_t PLAYOFF_CTRL_HOME_CLINCH = 1u << 1;
constexpr uint32_t PLAYOFF_CTRL_AWAY_CLINCH = 1u << 2;
constexpr uint32_t PLAYOFF_CTRL_AFTER_SEASON = 1u << 31;

// The 12,828-byte area of the league block. A record handed to the routines below must be
// 4-byte aligned (the league's is).
uint8_t* PLAYOFF_Record();
PlayoffState* PLAYOFF_State(uint8_t* record);
const PlayoffState* PLAYOFF_State(const uint8_t* record);

// The series-length presets: per round the series count, games per series, first slot,
// wins needed and days the round takes.
struct SeriesLengthPreset {
    int32_t series[3], games[3], firstSlot[3], winsNeeded[3], days[3];
};
extern const SeriesLengthPreset PLAYOFF_Presets[4];
int32_t PLAYOFF_GameNumberOfSlot(int32_t preset, int32_t slot);
int32_t PLAYOFF_HomePattern(int32_t gamesInSeries, int32_t gameNumber);  // 0 team A at home

// 1 when a loaded record of `size` bytes can be worked on: every table index it carries is in
// range. A loader calls it before it changes anything.
int PLAYOFF_CheckState(const uint8_t* record, size_t size);

void PLAYOFF_ResetSeasonRecord(uint8_t* record);
void PLAYOFF_ApplySeriesLengths(uint8_t* record);
void PLAYOFF_StartFromSeason();
// a before b in the qualifier order: -1 a first, 1 b first.
int32_t PLAYOFF_CompareTeams(int32_t a, int32_t b, int divisionStep);
// q0..q2 first league's division winners, q3..q5 the second's, q6 and q7 the wild cards.
void PLAYOFF_FindQualifiers(int32_t q[8]);

// The bracket from eight chosen teams (positions 2s and 2s + 1 meet in series s) and whether
// the user plays each: seeds, user flags, every slot emptied and the round-0 games written.
void PLAYOFF_CommitPositions(uint8_t* record, const int8_t teams[PLAYOFF_SEEDS],
                             const int8_t user[PLAYOFF_SEEDS]);

void PLAYOFF_PrepareGameDay(uint8_t* record, int32_t slot);
void PLAYOFF_SetupPlayedGame(uint8_t* record, uint32_t gameWord, int32_t slot);
// The slot's game prepared in the simulated-match block instead, and recorded from it.
void PLAYOFF_SetupSimGame(uint8_t* record, uint32_t gameWord, int32_t slot);
void PLAYOFF_RecordPlayedGame(uint8_t* record);
void PLAYOFF_RecordSimGame(uint8_t* record);
void PLAYOFF_AddFinalLines(uint8_t* record);
void PLAYOFF_ClearFinalLines(uint8_t* record);
int32_t PLAYOFF_AdvanceRound();
void PLAYOFF_SeedNextRound(uint8_t* record);
int32_t PLAYOFF_CurrentGameNumber(int32_t* n);  // 1 found, 0 none (n = 0)
int32_t PLAYOFF_IsGameRowDone(int32_t n);
int32_t PLAYOFF_FirstSeriesIndex();
int32_t PLAYOFF_FirstSlotOfSeries(int32_t round, int32_t seriesIndex);  // index among the seven
void PLAYOFF_CountSeriesWins(int32_t* winsA, int32_t* winsB, const uint8_t* record, int32_t round,
                             int32_t series);
int32_t PLAYOFF_GameHostFlag(int32_t round, int32_t slot);
int32_t PLAYOFF_IsUserTeam(int32_t team);
void PLAYOFF_FinalSeriesStar(int32_t* seed, int32_t* slot);
