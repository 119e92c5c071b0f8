// Roster files: the rosters, created players, free agents and line-ups of the league,
// copied region by region out of the league block and back.
#include <cstring>
#include <ctime>

#include "game/league/savedisk.h"
#include "game/league/savefiles.h"
#include "game/league/saveindex.h"
#include "game/shell/datadirs.h"
#include "tolm/cmn/mem.h"

namespace {

// One run of bytes with two homes: `file` is its offset in a roster file, `league` its offset in
// LeagueBlock, `size` its length in bytes for both.
struct Region {
    int32_t file;
    int32_t league;
    int32_t size;
};

// The file offsets are a stored format and must not move, whatever happens to LeagueBlock. Bytes
// 0-19 hold the header and the version. The rosters end at 20 + 2050 = 2070, so two bytes stay
// unused before the next region at 2072.
constexpr Region kRegions[] = {
    {20, offsetof(LeagueBlock, rosters), sizeof(LeagueBlock::rosters)},
    {2072, offsetof(LeagueBlock, createdRecords), sizeof(LeagueBlock::createdRecords)},
    {2672, offsetof(LeagueBlock, createdPitchers), sizeof(LeagueBlock::createdPitchers)},
    {3472, offsetof(LeagueBlock, createdNames), sizeof(LeagueBlock::createdNames)},
    {4272, offsetof(LeagueBlock, createdIds), sizeof(LeagueBlock::createdIds)},
    {4324, offsetof(LeagueBlock, freeAgentIds), sizeof(LeagueBlock::freeAgentIds)},
    {7324, offsetof(LeagueBlock, freeAgentRecords), sizeof(LeagueBlock::freeAgentRecords)},
    {25324, offsetof(LeagueBlock, freeAgentPitchers), sizeof(LeagueBlock::freeAgentPitchers)},
    // batting orders without and with the designated hitter, rotations and their state
    {49324, offsetof(LeagueBlock, lineup), offsetof(LeagueBlock, tradeLog) - offsetof(LeagueBlock, lineup)},
};
static_assert(sizeof(LeagueBlock::rosters) == 2050 && sizeof(LeagueBlock::freeAgentPitchers) == 24000);
// The last region spans each member from `lineup` up to `tradeLog`, so a member added or resized
// between them would change the file; this stops the build instead.
static_assert(offsetof(LeagueBlock, tradeLog) - offsetof(LeagueBlock, lineup) == 2080);
// The last region ends at 49324 + 2080 = 51404 and the four checksum bytes close the file at
// 51408.
static_assert(49324 + 2080 + 4 == SAVE_ROSTER_SIZE);

// The text has 13 characters and the array pads it with zeros to 16; the check on loading compares
// all 16 bytes, padding included.
constexpr const char kRosterHeader[16] = "CV2001 ROSTER";
constexpr int32_t kVersionAt = 16;
constexpr int32_t kChecksumAt = SAVE_ROSTER_SIZE - 4;

SaveIndex rosters;
// True while `rosters` holds an index read from disk; the slot functions go through ensure_rosters
// before they touch an entry.
bool rostersRead = false;

int roster_index_path(char* out, size_t size) {
    return SAVEINDEX_Join(out, size, SAVEINDEX_Folder(SAVE_KIND_ROSTERS),
                          SAVEINDEX_Kind(SAVE_KIND_ROSTERS).directory);
}

int roster_path(char* out, size_t size, uint32_t number) {
    return SAVEINDEX_FilePath(SAVE_KIND_ROSTERS, ".SAV", out, size, number);
}

// Reads the index once and keeps it. After a failure `rostersRead` stays false, so the next call
// tries the disk again. Sorting happens only here, so slot numbers keep their meaning until the
// index is read anew.
int32_t ensure_rosters() {
    if (rostersRead) return SAVE_OK;
    char path[APP_PATHSIZE];
    if (!roster_index_path(path, sizeof path)) return SAVE_NO_PATH;
    const int32_t code = SAVEINDEX_Read(path, rosters);
    if (code != SAVE_OK) return code;
    SAVEINDEX_Sort(rosters.entries, SAVE_SLOTS);
    rostersRead = true;
    return SAVE_OK;
}

int32_t write_rosters() {
    char path[APP_PATHSIZE];
    if (!roster_index_path(path, sizeof path)) return SAVE_NO_PATH;
    return SAVEINDEX_Write(path, rosters) ? SAVE_OK : SAVE_WRITE_FAILED;
}

// The copy allows any alignment of `p`. The value has the processor's byte order, the same in
// which SAVE_WriteRosterSlot stores it.
uint32_t le32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The longest id list of a roster file is the rosters themselves.
constexpr size_t kMostIds = LEAGUE_TEAMS * LEAGUE_ROSTER;
// ids_valid_at copies a list into a stack array of kMostIds entries, so each list it is asked
// about has to fit.
static_assert(kMostIds >= LEAGUE_FREE_AGENTS && kMostIds >= LEAGUE_CREATED);

// Copies the ids out first because the file buffer is plain bytes, while the validity check wants
// an int16_t array.
bool ids_valid_at(const uint8_t* file, int32_t offset, size_t count) {
    int16_t ids[kMostIds];
    if (count > kMostIds) return false;
    std::memcpy(ids, file + offset, count * sizeof(int16_t));
    return SAVEINDEX_PlayerIdsValid(ids, count);
}

// The regions of a roster file or of a league copy into the live league block.
void take_regions(const uint8_t* from, bool fromFile) {
    // Only the listed regions are overwritten; the rest of the live league keeps its contents. A
    // roster file is addressed by `r.file`, while a league copy has the block's own layout, so
    // there source and target offsets are the same.
    uint8_t* league = reinterpret_cast<uint8_t*>(LEAGUE_GetBlock());
    for (const Region& r : kRegions)
        std::memcpy(league + r.league, from + (fromFile ? r.file : r.league), size_t(r.size));
}

// Expects a buffer of SAVE_ROSTER_SIZE bytes. The checksum comes first, so a damaged file is
// reported as bad even when the damage hit the version; SAVE_BAD_VERSION therefore means an intact
// file of another version.
int32_t check_roster_file(const uint8_t* file) {
    if (int32_t(le32(file + kChecksumAt)) != SAVE_Checksum(file, kChecksumAt)) return SAVE_BAD_FILE;
    if (le32(file + kVersionAt) != SAVE_ROSTER_VERSION) return SAVE_BAD_VERSION;
    if (std::memcmp(file, kRosterHeader, sizeof kRosterHeader) != 0) return SAVE_BAD_FILE;
    // The offsets repeat those of the rosters, createdIds and freeAgentIds in kRegions and have to
    // change together with them.
    const bool ids = ids_valid_at(file, 20, LEAGUE_TEAMS * LEAGUE_ROSTER) &&
                     ids_valid_at(file, 4272, LEAGUE_CREATED) && ids_valid_at(file, 4324, LEAGUE_FREE_AGENTS);
    return ids ? SAVE_OK : SAVE_BAD_FILE;
}

// Reads into a buffer of its own and copies to the live league only after each check has passed,
// so a failed load leaves the current rosters as they were.
int32_t load_roster_file(uint32_t number) {
    char path[APP_PATHSIZE];
    if (!roster_path(path, sizeof path, number)) return SAVE_NO_PATH;
    const int64_t size = SAVEDISK_Size(path);
    if (size < 0) return SAVE_MISSING;
    // The exact size is required before the read, as the buffer and the checksum position both
    // assume it.
    if (size != SAVE_ROSTER_SIZE) return SAVE_BAD_FILE;
    auto* file = static_cast<uint8_t*>(MEM_alloc("feroster", SAVE_ROSTER_SIZE, 0));
    if (!file) return SAVE_NO_MEMORY;
    int32_t code = SAVEDISK_Read(path, file, SAVE_ROSTER_SIZE) ? check_roster_file(file) : SAVE_READ_FAILED;
    if (code == SAVE_OK) take_regions(file, true);
    MEM_free(file);
    return code;
}

// Takes just the roster regions out of a full saved game; its other league data is read and
// checked but not copied. Replays are turned away as SAVE_NO_PATH.
int32_t load_rosters_of_game(int32_t kind, uint32_t number) {
    char path[APP_PATHSIZE];
    if (!SAVE_SlotPath(kind, path, sizeof path, number) || kind == SAVE_KIND_REPLAY) return SAVE_NO_PATH;
    const int64_t size = SAVEDISK_Size(path);
    if (size < 0) return SAVE_MISSING;
    if (size != int64_t(sizeof(SaveImage))) return SAVE_BAD_FILE;
    auto* image = static_cast<SaveImage*>(MEM_alloc("fesavegame", sizeof(SaveImage), 0));
    if (!image) return SAVE_NO_MEMORY;
    int32_t code = SAVE_OK;
    // The first failing test decides the code. The checksum covers the bytes in front of its own
    // field, and the version is judged only once kind and checksum agree.
    if (!SAVEDISK_Read(path, image, sizeof *image))
        code = SAVE_READ_FAILED;
    else if (image->kind != uint32_t(kind))
        code = SAVE_BAD_FILE;
    else if (image->checksum != SAVE_Checksum(image, offsetof(SaveImage, checksum)))
        code = SAVE_BAD_FILE;
    else if (image->version != SAVE_GAME_VERSION)
        code = SAVE_BAD_VERSION;
    else if (!SAVEINDEX_LeagueValid(image->league))
        code = SAVE_BAD_FILE;
    if (code == SAVE_OK) take_regions(reinterpret_cast<const uint8_t*>(&image->league), false);
    MEM_free(image);
    return code;
}

}  // namespace

// Drops the cached index, so the next slot function reads it from disk again.
void SAVEINDEX_ForgetRosters() {
    rosters = SaveIndex{};
    rostersRead = false;
}

int32_t SAVE_ReadRosterIndex(SaveIndexEntry* out, int32_t count) {
    // Fills the caller's list from an empty index first, so that a failed read leaves no stale
    // entries in it.
    SAVEINDEX_CopyOut(SaveIndex{}, SAVE_KIND_ROSTERS, out, count);
    // Forces a fresh read and sort, which can move entries: slot numbers taken from an earlier
    // list may no longer fit.
    rostersRead = false;
    const int32_t code = ensure_rosters();
    if (code == SAVE_OK) SAVEINDEX_CopyOut(rosters, SAVE_KIND_ROSTERS, out, count);
    return code;
}

void SAVE_SortRosterEntries(SaveIndexEntry* entries, int32_t count) {
    SAVEINDEX_Sort(entries, count);
    for (int32_t i = 0; entries && i < count; ++i) entries[i].kind = SAVE_KIND_ROSTERS;
}

// Writes the roster file first and the index second, so the index on disk does not name a file
// that failed to be written.
int32_t SAVE_WriteRosterSlot(int32_t slot, const char* name) {
    if (slot < 0 || slot >= SAVE_SLOTS) return SAVE_BAD_SLOT;
    if (!SAVE_EnoughDiskSpace()) return SAVE_DISK_FULL;
    if (const int32_t code = ensure_rosters(); code != SAVE_OK) return code;
    auto* file = static_cast<uint8_t*>(MEM_alloc("feroster", SAVE_ROSTER_SIZE, 0));
    if (!file) return SAVE_NO_MEMORY;
    // The whole index is copied before number, time and name change, to be put back if a later
    // step fails.
    const SaveIndex before = rosters;
    SaveIndexEntry& entry = rosters.entries[slot];
    entry.number = SAVEINDEX_NumberForWrite(SAVE_KIND_ROSTERS, rosters, slot);
    entry.time = uint32_t(std::time(nullptr));
    // Clears the gaps between regions too; they are part of the checksummed range and would
    // otherwise carry leftover heap bytes.
    std::memset(file, 0, SAVE_ROSTER_SIZE);
    std::memcpy(file, kRosterHeader, sizeof kRosterHeader);
    const uint32_t version = SAVE_ROSTER_VERSION;
    std::memcpy(file + kVersionAt, &version, 4);
    const uint8_t* league = reinterpret_cast<const uint8_t*>(LEAGUE_GetBlock());
    for (const Region& r : kRegions) std::memcpy(file + r.file, league + r.league, size_t(r.size));
    // Has to come after header, version and regions are in place, since it sums all bytes before
    // kChecksumAt.
    const int32_t sum = SAVE_Checksum(file, kChecksumAt);
    std::memcpy(file + kChecksumAt, &sum, 4);
    char path[APP_PATHSIZE];
    // A number of 0 stands for no file, so it counts as a failed write.
    int32_t code = entry.number && roster_path(path, sizeof path, entry.number) ? SAVE_OK : SAVE_WRITE_FAILED;
    if (code == SAVE_OK && !SAVEDISK_Write(path, file, SAVE_ROSTER_SIZE)) code = SAVE_WRITE_FAILED;
    MEM_free(file);
    if (code == SAVE_OK) {
        SAVEINDEX_SetName(entry, name);
        code = write_rosters();
    }
    if (code != SAVE_OK) rosters = before;
    return code;
}

// Deletes the file before clearing the entry; if the file cannot be deleted, the index stays
// unchanged. A slot with number 0 has no file, and only its entry is cleared.
int32_t SAVE_DeleteRosterSlot(int32_t slot) {
    if (slot < 0 || slot >= SAVE_SLOTS) return SAVE_BAD_SLOT;
    if (const int32_t code = ensure_rosters(); code != SAVE_OK) return code;
    SaveIndexEntry& entry = rosters.entries[slot];
    char path[APP_PATHSIZE];
    if (entry.number && roster_path(path, sizeof path, entry.number) && !SAVEDISK_Delete(path))
        return SAVE_DELETE_FAILED;
    const SaveIndexEntry before = entry;
    entry.name[0] = '\0';
    entry.number = 0;
    if (write_rosters() == SAVE_OK) return SAVE_OK;
    entry = before;
    return SAVE_DELETE_FAILED;
}

// Changes only the index: the roster file, its number and its time stay as they are.
int32_t SAVE_RenameRosterSlot(int32_t slot, const char* name) {
    if (slot < 0 || slot >= SAVE_SLOTS) return SAVE_BAD_SLOT;
    if (const int32_t code = ensure_rosters(); code != SAVE_OK) return code;
    SaveIndexEntry& entry = rosters.entries[slot];
    const SaveIndexEntry before = entry;
    SAVEINDEX_SetName(entry, name);
    const int32_t code = write_rosters();
    if (code != SAVE_OK) entry = before;
    return code;
}

// Looks at the file's presence and size alone; checksum, version and player ids are tested on
// loading. An unreadable index also gives false.
bool SAVE_RosterSlotValid(int32_t slot) {
    if (slot < 0 || slot >= SAVE_SLOTS || ensure_rosters() != SAVE_OK) return false;
    char path[APP_PATHSIZE];
    const uint32_t number = rosters.entries[slot].number;
    return number && roster_path(path, sizeof path, number) && SAVEDISK_Size(path) == SAVE_ROSTER_SIZE;
}

// `number` is the file number from an index entry, not a slot position.
int32_t SAVE_LoadRosters(int32_t kind, uint32_t number) {
    return kind == SAVE_KIND_ROSTERS ? load_roster_file(number) : load_rosters_of_game(kind, number);
}
