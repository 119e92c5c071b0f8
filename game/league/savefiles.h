#pragma once
// Save games, roster files and replays: one numbered file each in the save (or replay)
// folder, and one directory file a kind holding the names the user gave them. Files are
// read and written whole; a save game or roster file is checked in full (size, header,
// kind, checksum, version, held-game marker, every id and handle in it) before anything
// of it is taken over.
#include <cstddef>
#include <cstdint>

#include "game/league/league.h"
#include "game/league/simblock.h"
#include "game/league/snapshot.h"

enum : int32_t {
    SAVE_OK = 1,
    SAVE_READ_FAILED = -1,
    SAVE_WRITE_FAILED = -3,
    SAVE_BAD_SLOT = -4,
    SAVE_DISK_FULL = -5,
    SAVE_NO_MEMORY = -6,
    SAVE_MISSING = -7,
    SAVE_BAD_FILE = -8,  // size, kind, checksum or contents
    SAVE_DELETE_FAILED = -9,
    SAVE_NO_PATH = -10,
    SAVE_BAD_VERSION = -11,
    SAVE_BAD_MARKER = -12,
};

enum : int32_t {
    SAVE_KIND_EXHIBITION = 0,
    SAVE_KIND_SEASON = 1,
    SAVE_KIND_PLAYOFFS = 2,
    SAVE_KIND_TOURNAMENT = 3,
    SAVE_KIND_ROSTERS = 4,
    SAVE_KIND_REPLAY = 5,
    SAVE_KIND_SELECTION = 6,  // the match against selection team 32
    SAVE_KINDS = 7,
    SAVE_SLOTS = 40,
    SAVE_LAST_NUMBER = 99999,
};

constexpr uint64_t SAVE_MIN_FREE_BYTES = 20000000;
constexpr uint32_t SAVE_HELD_MARKER = 0x12345679u;
constexpr uint32_t SAVE_GAME_VERSION = 0x101;
constexpr uint32_t SAVE_ROSTER_VERSION = 0x301;

struct SaveIndexEntry {
    char name[32];    // NUL-terminated; empty: a free slot
    uint32_t number;  // file number 1..99,999, 0 none
    uint32_t kind;    // written 0; copies handed out carry their list's kind
    uint32_t time;    // seconds since 1970, unsigned
};
static_assert(sizeof(SaveIndexEntry) == 44);

struct SaveIndex {
    uint32_t next;  // the number given to the last new file
    SaveIndexEntry entries[SAVE_SLOTS];
};
static_assert(sizeof(SaveIndex) == 1764);

struct SaveImage {
    char header[16];  // "CV2001 GAME"
    uint32_t version;
    uint32_t kind;
    LeagueBlock league;
    uint32_t marker;                      // SAVE_HELD_MARKER: a held game follows
    uint8_t held[sizeof(MatchSnapshot)];  // the snapshot, or 20 zeros and the live match block
    SimulationBlock simulation;
    int32_t checksum;  // signed-byte sum of everything before it
};
static_assert(sizeof(SaveImage) == 569456);
static_assert(offsetof(SaveImage, league) == 24 && offsetof(SaveImage, marker) == 364968);
static_assert(offsetof(SaveImage, held) == 364972 && offsetof(SaveImage, simulation) == 478692);
static_assert(offsetof(SaveImage, checksum) == 569452);
constexpr int32_t SAVE_IMAGE_MATCH = 364992;  // the match block's words, with or without a held game

constexpr int32_t SAVE_ROSTER_SIZE = 51408;

// The 32-bit wrapping sum of the bytes, each read as a signed 8-bit value.
int32_t SAVE_Checksum(const void* bytes, size_t size);

// Empties both indexes and the snapshot copy area, takes the folders from the shell and
// creates them when missing; sets the saved and no-resume flags.
void SAVE_Init();
// The folders themselves (tests, and SAVE_Init from the shell's).
void SAVE_SetFolders(const char* saveFolder, const char* replayFolder);

// Paths into `out` (`size` bytes): 1, or 0 for the roster kind, kinds above 6 or no room.
int SAVE_IndexPath(int32_t kind, char* out, size_t size);
int SAVE_SlotPath(int32_t kind, char* out, size_t size, uint32_t number);
// The chart file of a save: prefix, number and the kind's extension (".cdg" ...).
int SAVE_ChartPath(int32_t kind, char* out, size_t size, uint32_t number);
// The working chart file "temp.cdu" copied to the chart file of save `number` (which is
// deleted first); nothing for kinds without charts.
void SAVE_StoreChartFile(int32_t kind, uint32_t number);

int32_t SAVE_ReadIndex(int32_t kind, SaveIndexEntry* out, int32_t count);
int SAVE_CompareEntries(const void* a, const void* b);
int32_t SAVE_WriteSlot(int32_t kind, int32_t slot, const char* name);
int32_t SAVE_LoadSlot(int32_t kind, int32_t slot);
int32_t SAVE_DeleteSlot(int32_t kind, int32_t slot);
int32_t SAVE_RenameSlot(int32_t kind, int32_t slot, const char* name);
int32_t SAVE_SlotExists(int32_t kind, int32_t slot);

int32_t SAVE_WriteReplaySlot(int32_t slot, const char* name);
int32_t SAVE_LoadReplaySlot(int32_t slot);
ReplayImage* SAVE_GetLoadedReplay();
int32_t SAVE_GetLoadedReplayLength();
void SAVE_FreeLoadedReplay();

void SAVE_ZeroSnapshotArea();
bool SAVE_SnapshotAreaValid();
void SAVE_RestoreHeldReplay();
void SAVE_RestoreScoreboard();

int32_t SAVE_ReadRosterIndex(SaveIndexEntry* out, int32_t count);
void SAVE_SortRosterEntries(SaveIndexEntry* entries, int32_t count);
int32_t SAVE_WriteRosterSlot(int32_t slot, const char* name);
int32_t SAVE_DeleteRosterSlot(int32_t slot);
int32_t SAVE_RenameRosterSlot(int32_t slot, const char* name);
bool SAVE_RosterSlotValid(int32_t slot);
int32_t SAVE_LoadRosters(int32_t kind, uint32_t number);

// Rosters, then exhibition, season, play-off and tournament saves, the named entries of each
// behind those of the one before; no more than `count` are written.
int32_t SAVE_ListAllSaves(SaveIndexEntry* out, int32_t count);
int32_t SAVE_CountEntries(const SaveIndexEntry* entries);

bool SAVE_EnoughDiskSpace();

// The contest screens' 43-word tournament record, which a tournament save carries in the
// match block's contest area (null: none bound), and the check a loaded record must pass
// before the save is taken over (null: none).
void SAVE_BindTournamentRecord(uint8_t* record, int (*check)(const uint8_t* record) = nullptr);
