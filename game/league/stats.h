#pragma once
// Statistics records (batting and pitching), their splits, the booking of a match and
// the texts of averages and ratios.
#include <cstddef>
#include <cstdint>

// 208 bytes: a head of seven words, then batting splits 0..8 of five words each.
struct BattingStats {
    uint32_t w[52];
};
static_assert(sizeof(BattingStats) == 208);

// 276 bytes: pitching splits 9..14 of four words, then batting-against splits 15..23 of five.
struct PitchingStats {
    uint32_t w[69];
};
static_assert(sizeof(PitchingStats) == 276);

enum : uint32_t { STATS_SPLIT_EXCEPT = 0x80000000u };  // total minus the named split
enum : int32_t {
    STATS_SITUATIONS = 24,
    STATS_BATTER_ENTRY = 628,   // three BattingStats and a flags word
    STATS_PITCHER_ENTRY = 828,  // three PitchingStats
    STATS_SIDE_BATTERS = 25,
    STATS_SIDE_PITCHERS = 18,
};

// Field access on one block (a batting split block for fields 0..18, the head for 19..40,
// a pitching split block for 41..57). Stores saturate at the field's maximum.
void STATS_SetBlockField(uint32_t* block, int32_t field, uint32_t value);
int32_t STATS_GetBlockField(const uint32_t* block, int32_t field);
int32_t STATS_FieldWidth(int32_t field);  // 0 for derived and unknown fields

int32_t STATS_GetBattingField(const BattingStats* record, int32_t field, uint32_t split);
int32_t STATS_GetPitchingField(const PitchingStats* record, int32_t field, uint32_t split);
void STATS_SetBattingRecordField(BattingStats* record, int32_t field, uint32_t value, uint32_t split);
void STATS_SetPitchingRecordField(PitchingStats* record, int32_t field, uint32_t value, uint32_t split);

// Situations. The match (and the simulation) supply the facts of the current plate appearance.
struct STATS_Facts {
    uint8_t pitcherHandBit;  // record field 14 of the opposing pitcher
    uint8_t batterBatsLeft;  // this at-bat
    uint8_t runnerOnSecondOrThird;
    uint8_t basesLoaded;
    uint8_t twoStrikes;
    uint8_t battingSide;  // 0 home, 1 visitors
    int32_t stadium;      // 0..35
};
struct STATS_SituationSource {
    void (*facts)(STATS_Facts* out);
    int (*pitcherIsStarter)(int32_t fieldingSide);  // current pitcher is the side's starter
};
void STATS_SetSituationSource(const STATS_SituationSource* live, const STATS_SituationSource* sim);
void STATS_SetSimSituationSource(const STATS_SituationSource* sim);  // the live source stays
extern const uint8_t STATS_StadiumFlags[36];

void STATS_EvalSituations();
void STATS_EvalSimSituations();
int STATS_SituationHolds(int32_t n);
int STATS_SimSituationHolds(int32_t n);
void STATS_EvalSideSituation(int32_t side);
void STATS_EvalSimSideSituation(int32_t side);
void STATS_InvalidateSituations();  // the cache is refilled on the next question

void STATS_AddBattingInSituations(BattingStats* record, int32_t field, int32_t amount);
void STATS_AddPitchingInSituations(PitchingStats* record, int32_t field, int32_t amount);
void STATS_AddSimBattingInSituations(BattingStats* record, int32_t field, int32_t amount);
void STATS_AddSimPitchingInSituations(PitchingStats* record, int32_t field, int32_t amount);

// Match statistics tables: per side 25 batter entries and 18 pitcher entries, a byte per
// roster slot giving its pitcher row, and the side's roster count. The match and the
// simulation bind their own tables (inside their saved blocks).
struct STATS_Tables {
    uint8_t* batters;       // [2][25][628]
    uint8_t* pitchers;      // [2][18][828]
    const uint8_t* rows;    // [2][25]
    const uint8_t* counts;  // [2]
};
void STATS_BindTables(const STATS_Tables* live, const STATS_Tables* sim);
void STATS_BindLiveTables(const STATS_Tables* live);             // the simulation's tables stay
void STATS_BindSimTables(const STATS_Tables* sim);               // the live tables stay
BattingStats* STATS_BatterRecord(uint8_t* entry, int32_t kind);  // kind 0 first, 1 game, 2 play-offs
PitchingStats* STATS_PitcherRecord(uint8_t* entry, int32_t kind);
uint8_t* STATS_BatterEntry(int32_t side, int32_t slot);   // live tables, null when unbound
uint8_t* STATS_PitcherEntry(int32_t side, int32_t slot);  // by roster slot
// Resolves a match player object to its batter or pitcher entry (installed by the match).
using STATS_PlayerEntryHook = uint8_t* (*)(const void* player, int pitching, int sim);
void STATS_SetPlayerEntryHook(STATS_PlayerEntryHook hook);

void STATS_AddMatchBatting(const void* player, uint8_t* entry, int32_t field);
void STATS_AddMatchPitching(const void* player, uint8_t* entry, int32_t field);
void STATS_AddSimMatchBatting(const void* player, uint8_t* entry, int32_t field);
void STATS_AddSimMatchPitching(const void* player, uint8_t* entry, int32_t field);
int STATS_MarkAppeared(const void* player, uint8_t* entry);
int STATS_MarkSimAppeared(uint8_t* entry);
// Takes one back from the records that received it (a walk's at-bat); floored at 0.
void STATS_TakeBackSimMatchBatting(uint8_t* entry, int32_t field);
void STATS_TakeBackSimMatchPitching(uint8_t* entry, int32_t field);
void STATS_ClearAppeared(int32_t side, int32_t slot);
int STATS_HasAppeared(int32_t side, int32_t slot);
int STATS_HasSimAppeared(int32_t side, int32_t slot);

int32_t STATS_GetMatchStat(int32_t side, int32_t slot, int32_t kind, int32_t field, uint32_t split);
int32_t STATS_GetSimMatchStat(int32_t side, int32_t slot, int32_t kind, int32_t field, uint32_t split);
int32_t STATS_GetMatchPlayerStat(const void* player, int32_t kind, int32_t field, uint32_t split);
int32_t STATS_SumMatchTeamStat(int32_t side, int32_t kind, int32_t field, uint32_t split);

// Texts; out may be null. Buffers of 16 bytes hold every result.
int32_t STATS_FormatAverage(int32_t count, int32_t total, char* out);
int32_t STATS_FormatRatio(int32_t a, int32_t b, char* out);
void STATS_FormatHitsForAtBats(const void* player, char* out);
int32_t STATS_FormatBattingAverage(int32_t side, int32_t slot, char* out, int32_t kind, uint32_t split);
int32_t STATS_FormatEra(int32_t side, int32_t slot, char* out, int32_t kind, uint32_t split);

// Hit direction: the field (27..35) for a batted ball landing at a 16-bit angle from the
// first-base line (0..16384). The match records it once per play through
// STATS_RecordHitDirectionAt with the batter's entry.
int32_t STATS_HitDirectionField(int32_t angle, int homeRun, int32_t battedType);
void STATS_RecordHitDirectionAt(const void* batter, uint8_t* entry, int32_t angle, int homeRun,
                                int32_t battedType);

// The current batted ball as the match sees it: the batter, where it lands (whole units, home
// plate at the origin, first base along +z and third along -x), whether it is fair, a home run,
// its batted-ball type, and the play's counted byte. The hook answers 0 when there is no play.
struct STATS_BattedBall {
    const void* batter;
    int32_t landing[3];
    uint8_t fair;
    uint8_t homeRun;
    uint8_t battedType;
    uint8_t* counted;
    void (*chartLocation)();  // hands the landing point on to the pitch chart; may be null
};
using STATS_BattedBallHook = int (*)(STATS_BattedBall* out);
void STATS_SetBattedBallSource(STATS_BattedBallHook hook);
// 16-bit angle of a landing point from the first-base line, 0..16384.
int32_t STATS_LandingAngle(const int32_t landing[3]);
// Counts the current batted ball once per play into its direction field.
void STATS_RecordHitDirection();
