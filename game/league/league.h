#pragma once
// The league database: one static block stored whole in save games, so every offset is a
// stored format. Other code reaches it through the accessors below.
#include <cstddef>
#include <cstdint>

#include "game/league/player.h"
#include "game/league/settings.h"
#include "game/league/stats.h"

enum : int32_t {
    LEAGUE_TEAMS = 41,       // 0..40
    LEAGUE_LIST_TEAMS = 40,  // teams with line-ups and rotations
    LEAGUE_ROSTER = 25,
    LEAGUE_CREATED_TEAM = 40,
    LEAGUE_FREE_AGENTS = 750,
    LEAGUE_CREATED = 25,
    LEAGUE_REMOVED_ID = 999,
    LEAGUE_SEASON_RECORD_SIZE = 12824,
    LEAGUE_TOPTEN_FILE_SIZE = 940,
};

struct DerbyEntry {  // 46 bytes
    char name[32];
    char tag[4];
    uint16_t team;
    uint16_t longest;
    uint16_t homeRuns;
    uint16_t streak;
    uint16_t distance;
};
static_assert(sizeof(DerbyEntry) == 46);

struct TargetEntry {  // 48 bytes
    char name[32];
    char tag[4];
    uint16_t team;
    uint16_t reserved;
    uint32_t points;
    uint16_t targets;
    uint16_t homeRuns;
};
static_assert(sizeof(TargetEntry) == 48 && offsetof(TargetEntry, points) == 40);

struct TradeLogEntry {
    uint16_t words[8];  // 1..3 and 5..7 are player ids of the two sides
};

// Offsets inside the SeasonRecord that the league itself touches.
enum : int32_t {
    SEASON_PLAYOFF_TEAMS = 9576,  // 8 bytes
    SEASON_PLAYOFF_USERS = 9584,  // 30 bytes
    SEASON_USER_TEAMS = 11540,    // 30 bytes, 255 unused
    SEASON_CALENDAR = 11600,      // days, games per team, current day, furthest day
    SEASON_OPTIONS = 11604,       // word: bits 0-8 weekday offset, 17-18 designated hitter
    SEASON_CURRENT_GAME = 11608,  // word: bit 8 regular season over
    SEASON_STANDINGS = 11280,     // 8 bytes per team 0..29
    SEASON_WINNERS = 11536,       // signed byte per league, -1 undecided
    SEASON_FLAGS = 12820,         // word: bits 3-10 play-off day counter
    SEASON_MODE3_OPTIONS = 8352,  // word: bits 27-28 designated hitter of mode 3
};

struct LeagueBlock {
    uint8_t reserved0[20];
    GameSettings settings;                          // 20
    int16_t rosters[LEAGUE_TEAMS][LEAGUE_ROSTER];   // 9488
    uint8_t upgrades[LEAGUE_TEAMS][LEAGUE_ROSTER];  // 11538
    uint8_t reserved12563;
    PlayerRecord createdRecords[LEAGUE_CREATED];    // 12564
    PitcherRecord createdPitchers[LEAGUE_CREATED];  // 13164
    char createdNames[LEAGUE_CREATED][32];          // 13964
    int16_t createdIds[LEAGUE_CREATED];             // 14764
    int16_t freeAgentIds[LEAGUE_FREE_AGENTS];       // 14814
    uint8_t reserved16314[2];
    PlayerRecord freeAgentRecords[LEAGUE_FREE_AGENTS];    // 16316
    PitcherRecord freeAgentPitchers[LEAGUE_FREE_AGENTS];  // 34316
    uint8_t stamina[PLAYER_PITCHER_ROWS];                 // 58316
    uint8_t jersey[PLAYER_ID_COUNT];                      // 58710
    uint16_t reservedPlayerWords[PLAYER_ID_COUNT];        // 59560
    uint8_t reservedPlayerBytes[PLAYER_ID_COUNT];         // 61260
    DerbyEntry derby[10];                                 // 62110
    uint8_t reserved62570[2];
    TargetEntry target[10];  // 62572
    uint8_t reserved63052[172];
    uint16_t lineup[LEAGUE_LIST_TEAMS][10];     // 63224
    uint16_t lineupDH[LEAGUE_LIST_TEAMS][10];   // 64024
    int16_t rotation[LEAGUE_LIST_TEAMS][5];     // 64824
    uint16_t rotationState[LEAGUE_LIST_TEAMS];  // 65224
    TradeLogEntry tradeLog[5];                  // 65304
    int8_t tradeLogCount;                       // 65384
    uint8_t reserved65385[3];
    int32_t budget[LEAGUE_TEAMS];  // 65388
    uint8_t tradeMarks[30];        // 65552
    uint8_t reserved65582[11];
    int8_t rating[PLAYER_ID_COUNT];  // 65593
    uint8_t reserved66443;
    uint8_t season[LEAGUE_SEASON_RECORD_SIZE];  // 66444
    uint8_t reserved79268[4];
    uint32_t screenRun[31];  // 79272: ids, never addresses
    uint8_t reserved79396[4];
    BattingStats batting[PLAYER_ID_COUNT];        // 79400
    PitchingStats pitching[PLAYER_PITCHER_ROWS];  // 256200
};
static_assert(sizeof(LeagueBlock) == 364944);
static_assert(offsetof(LeagueBlock, settings) == 20 && offsetof(LeagueBlock, rosters) == 9488);
static_assert(offsetof(LeagueBlock, upgrades) == 11538 && offsetof(LeagueBlock, createdRecords) == 12564);
static_assert(offsetof(LeagueBlock, createdPitchers) == 13164 &&
              offsetof(LeagueBlock, createdNames) == 13964);
static_assert(offsetof(LeagueBlock, createdIds) == 14764 && offsetof(LeagueBlock, freeAgentIds) == 14814);
static_assert(offsetof(LeagueBlock, freeAgentRecords) == 16316 &&
              offsetof(LeagueBlock, freeAgentPitchers) == 34316);
static_assert(offsetof(LeagueBlock, stamina) == 58316 && offsetof(LeagueBlock, jersey) == 58710);
static_assert(offsetof(LeagueBlock, reservedPlayerWords) == 59560 &&
              offsetof(LeagueBlock, reservedPlayerBytes) == 61260);
static_assert(offsetof(LeagueBlock, derby) == 62110 && offsetof(LeagueBlock, target) == 62572);
static_assert(offsetof(LeagueBlock, lineup) == 63224 && offsetof(LeagueBlock, lineupDH) == 64024);
static_assert(offsetof(LeagueBlock, rotation) == 64824 && offsetof(LeagueBlock, rotationState) == 65224);
static_assert(offsetof(LeagueBlock, tradeLog) == 65304 && offsetof(LeagueBlock, tradeLogCount) == 65384);
static_assert(offsetof(LeagueBlock, budget) == 65388 && offsetof(LeagueBlock, tradeMarks) == 65552);
static_assert(offsetof(LeagueBlock, rating) == 65593 && offsetof(LeagueBlock, season) == 66444);
static_assert(offsetof(LeagueBlock, screenRun) == 79272 && offsetof(LeagueBlock, batting) == 79400);
static_assert(offsetof(LeagueBlock, pitching) == 256200);

extern LeagueBlock* LEAGUE_db;
LeagueBlock* LEAGUE_GetBlock();  // the static block (also before LEAGUE_Init)

// Services of higher layers the league calls; unset ones do nothing.
struct LEAGUE_Hooks {
    void (*resolveAwards)();                               // award winners of the league screens
    void (*newsChanged)();                                 // league news must be rebuilt
    int32_t (*overallRating)(int32_t team, int32_t slot);  // default: PLAYER_GetOverallRating
    const char* (*netPlayerName)(int32_t k);               // network games: the k-th player name, else null
    // Match preparation and the difficulty.
    void (*setCameraView)(int32_t side, int32_t view);
    int (*isPlayerSideHuman)(const void* player);  // a controller plays the figure's side [0]
    // A statistics column of the screens; the line-up rating reads only the raw value.
    const char* (*statColumn)(char* text, int32_t column, const BattingStats* batting,
                              const PitchingStats* pitching, const PlayerRecord* record, int32_t* raw,
                              uint32_t split);
    void (*updatePitchersOfRecord)(int32_t mask);  // the CPU manager's pitchers of record
    int32_t (*pitchRating255)(const PitcherRecord* record, int32_t type);  // [0]
    // The player's index in the fixed list of legend players, -1 for all others (null: none).
    int32_t (*legendIndex)(int32_t team, int32_t slot);
    // Season days of the league screens: the all-star picker (STATSCR_PickAllStarRoster), the
    // roster screens' computer line-up and its commit (ROSTERS_CommitLineup; mode 2 with the
    // designated hitter, 0 without) and the play-off recorders of a played and of a simulated
    // game (PLAYOFF_RecordPlayedGame, PLAYOFF_RecordSimGame).
    void (*pickAllStarRoster)(int16_t ids[25], int32_t team);
    void (*buildCpuLineup)(int32_t team, int32_t mode);
    void (*commitLineup)(int32_t team, int32_t mode);
    void (*recordPlayoffGame)(uint8_t* season);
    void (*recordPlayoffSimGame)(uint8_t* season);
    // Announcing an unlock: the commentary's reward line (PBP_SayRewardUnlocked) and the
    // renderer's reward-notice flag.
    void (*sayRewardUnlocked)();
    void (*setRewardNotice)();
    // The chart writer (CHART_AppendHitRecord): appends the simulation's pending hit for a player.
    void (*appendHitRecord)(int32_t playerId);
    // A play-off save's bracket (the season area) can be worked on (PLAYOFF_CheckState).
    int (*checkPlayoffState)(const uint8_t* record, size_t size);
    // The contest tournaments' default entrants' teams looked up afresh (HRD_ResolveDefaultEntrants).
    void (*resolveContestEntrants)();
};
void LEAGUE_SetHooks(const LEAGUE_Hooks* hooks);
const LEAGUE_Hooks& LEAGUE_GetHooks();

// Built-in team lists and the all-star slot positions.
extern const uint16_t LEAGUE_AllStarPositions[2][25];
extern const int32_t LEAGUE_DefaultFieldingPattern[14];  // position of a team's n-th fielder
extern uint16_t LEAGUE_allStarSlotPositions[2][25];
void LEAGUE_LoadDefaultAllStars();

void LEAGUE_Init();
void LEAGUE_Reset();
void LEAGUE_ResetStats();
void LEAGUE_RestoreDefaultRosters();
void LEAGUE_StoreSettings();
int LEAGUE_ApplyTopTenFile(const uint8_t* data, size_t size);  // 1 taken, 0 ignored

int16_t PLAYER_GetIdAt(int32_t team, int32_t slot);
void TEAM_CopyRoster(int32_t team, int16_t out[25]);
int32_t TEAM_GetRosterCount(int32_t team);
int16_t* LEAGUE_GetCreatedTeamRoster();
int TEAM_HasPlayerId(int32_t id, int32_t team);
void LEAGUE_FindPlayerSlot(int32_t id, int32_t* team, int32_t* slot);
void LEAGUE_FindPlayer(int32_t id, int32_t* team, int32_t* slot);
void LEAGUE_FindPlayerInSpecialTeams(int32_t id, int32_t* team, int32_t* slot);
int32_t LEAGUE_FindInCreatedTeam(int32_t id);
void PLAYER_FindIdByKey(int32_t key, int32_t* id);
void LEAGUE_FindPlayerByKey(int32_t key, int32_t* team, int32_t* slot);
int32_t TEAM_FindTeam36SlotByKey(int32_t key);
int32_t LEAGUE_CreatedIndexOfId(int32_t id);
int32_t LEAGUE_CreatedIdOfIndex(int32_t n);
int32_t LEAGUE_FreeAgentIndex(int32_t id);
int LEAGUE_IsFreeAgentListFull();

void TEAM_GetPlayerRecord(int32_t team, int32_t slot, PlayerRecord* out);
void TEAM_GetPitcherRecord(int32_t team, int32_t slot, PitcherRecord* out);
int32_t TEAM_GetPlayerName(int32_t team, int32_t slot, char* out);  // out[32]; length + 1
int32_t PLAYER_GetNameById(int32_t id, char* out);
const char* PLAYER_GetCreatedName(int32_t n);
int32_t PLAYER_GetPhotoId(int32_t team, int32_t slot);
int32_t PLAYER_GetPhotoVariant(int32_t team, int32_t slot);
int32_t LEAGUE_PitcherIndex(int32_t id);  // -1 when the id has no pitcher row
void PLAYER_GetStamina(int32_t team, int32_t slot, PitcherRecord* record);
void PLAYER_SetStamina(int32_t team, int32_t slot, const PitcherRecord* record);

void TEAM_GetBattingStats(int32_t team, int32_t slot, BattingStats* out, int base);
void TEAM_GetBattingTotals(int32_t team, int32_t slot, BattingStats* out, int base);
void TEAM_SetBattingStats(int32_t team, int32_t slot, const BattingStats* in);
void TEAM_GetPitchingStats(int32_t team, int32_t slot, PitchingStats* out, int base);
void TEAM_GetPitchingTotals(int32_t team, int32_t slot, PitchingStats* out, int base);
void TEAM_SetPitchingStats(int32_t team, int32_t slot, const PitchingStats* in);

int32_t PLAYER_GetStoredRating(int32_t team, int32_t slot);
void PLAYER_SetStoredRating(int32_t team, int32_t slot, int32_t value);
int32_t TEAM_GetBudget(int32_t team);
void TEAM_SetBudget(int32_t team, int32_t value);
int TEAM_IsTradeOfferMarked(int32_t team);
void TEAM_MarkTradeOffer(int32_t team);
void LEAGUE_ClearTradeOfferMarks();
uint8_t* LEAGUE_GetSeasonRecord();
void LEAGUE_DeleteCreatedPlayer(int32_t id);

// Home-run contest top ten. The set-up record: byte 0 participants, byte 2 flags (bit 1 target
// contest), bytes 3+k team, 5+k uniform team, 7+k slot, 9+k negative = not entered.
struct LEAGUE_ContestResult {
    uint16_t homeRuns, longest, streak;
    uint32_t distance, points, targets;
};
void LEAGUE_UpdateTopTen(const LEAGUE_ContestResult results[2], const uint8_t* setup);
void LEAGUE_GetTopTenEntry(int32_t place, uint8_t out[46], int targetList);
int LEAGUE_HasTopTen(int targetList);
