#pragma once
// Player attributes (zplayers.att) and the packed working records built from them.
#include <cstddef>
#include <cstdint>

#include "game/league/stats.h"

enum : int32_t {
    PLAYER_BUILTIN_COUNT = 825,  // ids 0..824
    PLAYER_FIRST_CREATED = 825,
    PLAYER_ID_COUNT = 850,
    PLAYER_PITCHER_ROWS = 394,
    PLAYER_ATTR_FULL = 488,
    PLAYER_ATTR_SHORT = 220,
};

// Position codes (4 bits).
enum : int32_t {
    POS_C = 0,
    POS_P = 1,
    POS_1B = 2,
    POS_2B = 3,
    POS_SS = 4,
    POS_3B = 5,
    POS_LF = 6,
    POS_CF = 7,
    POS_RF = 8,
    POS_DH = 9,
    POS_PH = 10,
};
extern const char* const PLAYER_PositionNames[11];

// 488-byte attribute record; a short record is its first 220 bytes.
struct PlayerAttributes {
    uint8_t bytes[PLAYER_ATTR_FULL];
};
static_assert(sizeof(PlayerAttributes) == 488);

// 24-byte packed player record, words w0..w5.
struct PlayerRecord {
    uint32_t w[6];
};
static_assert(sizeof(PlayerRecord) == 24);

// 32-byte packed pitcher record.
struct PitcherRecord {
    uint8_t valueA[4];  // +0 first value of the pitch in slot 0..3
    uint8_t valueB[4];  // +4
    uint8_t valueC[4];  // +8
    uint8_t mask;       // +12 pitch kinds present
    uint8_t zero[3];    // +13
    uint32_t flags16;   // +16 fields 52, 53
    uint8_t stamina;    // +20 field 51
    uint8_t pad[3];     // +21
    uint32_t word24;    // +24
    uint32_t word28;    // +28
};
static_assert(sizeof(PitcherRecord) == 32);
static_assert(offsetof(PitcherRecord, mask) == 12 && offsetof(PitcherRecord, flags16) == 16);
static_assert(offsetof(PitcherRecord, stamina) == 20 && offsetof(PitcherRecord, word24) == 24);
static_assert(offsetof(PitcherRecord, word28) == 28);

// Attribute file. The parse works on a caller's buffer, which must outlive its use.
int PLAYER_SetAttributeData(const uint8_t* data, size_t size);  // 1 ok, 0 malformed
void PLAYER_ClearAttributeData();
int32_t PLAYER_FullRecordCount();  // N, or -1 when no attributes are loaded
int PLAYER_AttributesLoaded();
int PLAYER_LoadAttributes();  // through the league's file loader; 1 ok
void PLAYER_FreeAttributes();

// Copies an id's attributes (488 bytes for full records, 220 otherwise); returns the count
// copied (0 for an unknown id or no file).
int32_t PLAYER_CopyAttributes(int32_t id, PlayerAttributes* out);

int32_t PLAYER_GetAttributeField(const PlayerAttributes* record, int32_t field, uint32_t split);
// The inverse, for editors and the writers of player files (field 14 is computed).
void PLAYER_SetAttributeField(PlayerAttributes* record, int32_t field, int32_t value, uint32_t split);
int32_t PLAYER_GetRecordField(const PlayerRecord* record, int32_t field);
void PLAYER_SetRecordField(PlayerRecord* record, int32_t field, int32_t value);
int32_t PLAYER_GetPitcherField(const PitcherRecord* record, int32_t field);
void PLAYER_SetPitcherField(PitcherRecord* record, int32_t field, int32_t value);

int32_t PLAYER_GetPitchValueA(const PitcherRecord* record, int32_t kind);
int32_t PLAYER_GetPitchValueB(const PitcherRecord* record, int32_t kind);
int32_t PLAYER_GetPitchValueC(const PitcherRecord* record, int32_t kind);
int32_t PLAYER_FindPitchSlot(const PitcherRecord* record, int32_t kind);
int32_t PLAYER_FieldToPitchKind(int32_t field);
int32_t PLAYER_PitchKindOrder(int32_t n);

int32_t PLAYER_GetKey(int32_t id);
int32_t PLAYER_GetAttributeFlag16(int32_t id);
// Writes the display name (at most 31 characters and the NUL) into out[32]; returns its length.
int32_t PLAYER_GetName(int32_t id, char* out);
extern const char PLAYER_FixedLastName798[];

int32_t TEAM_GetDefaultRosterCount(int32_t team);
int32_t TEAM_GetDefaultPlayerId(int32_t team, int32_t n);

void PLAYER_BuildRecord(PlayerRecord* out, const PlayerAttributes* attributes);
void PLAYER_GetBaseRecord(int32_t id, PlayerRecord* out);
void PLAYER_BuildPitcherRecord(PitcherRecord* out, const PlayerAttributes* attributes);
void PLAYER_GetBasePitcherRecord(int32_t id, PitcherRecord* out);

void PLAYER_BuildBaseBattingStats(BattingStats* out, const PlayerAttributes* attributes, int allSplits);
void PLAYER_GetBaseBattingStats(int32_t id, BattingStats* out, int allSplits);
void PLAYER_BuildBasePitchingStats(PitchingStats* out, const PlayerAttributes* attributes, int allSplits);
void PLAYER_GetBasePitchingStats(int32_t id, PitchingStats* out, int allSplits);

// Body scales for the player model (16.16). The renderer sets the special-model number first.
void PLAYER_SetSpecialModel(int32_t model);
int32_t PLAYER_GetSpecialModel();
void PLAYER_ComputeBodyScale(int32_t* sx, int32_t* sy, int32_t height, int32_t weight);
