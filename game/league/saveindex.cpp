/*
 * Builds the paths of numbered files, reads and writes the directory files, and hands out file
 * numbers. A kind indexes one table that gives the names for its paths; numbering looks at both
 * the index and the disk, so that a file the index has lost track of is not overwritten. The
 * functions work on an index the caller owns and keep no state between calls. The checks at the
 * end look over a league block from a file before its ids are used.
 */
#include "game/league/saveindex.h"

#include <cstdio>
#include <cstring>

#include "game/league/savedisk.h"
#include "tolm/cmn/maths.h"

namespace {

// Indexed by the SAVE_KIND_ values, so the rows must stay in that order.
constexpr SaveKindInfo kKinds[SAVE_KINDS] = {
    {"EXHIB.DIR", "EXH", ".SAV", ".cdg", false},   {"SEASON.DIR", "SEA", ".SAV", ".cds", false},
    {"PLAYOFF.DIR", "PLY", ".SAV", ".cdp", false}, {"ZHTTOURN.DIR", "ZHT", ".SAV", nullptr, false},
    {"ROSTER.DIR", "ROS", ".SAV", nullptr, false}, {"REPLAY.DIR", "REP", ".SRP", nullptr, true},
    {"WORLDC.DIR", "WOR", ".SAV", ".cdw", false},
};

bool number_in_use(const SaveIndex& index, uint32_t number) {
    for (const SaveIndexEntry& e : index.entries)
        if (e.number == number) return true;
    return false;
}

}  // namespace

const SaveKindInfo& SAVEINDEX_Kind(int32_t kind) { return kKinds[kind]; }

int SAVEINDEX_Join(char* out, size_t size, const char* folder, const char* name) {
    if (!out || !size || !folder || !folder[0]) return 0;
    const int n = std::snprintf(out, size, "%s/%s", folder, name);
    return n > 0 && size_t(n) < size ? 1 : 0;
}

int SAVEINDEX_FilePath(int32_t kind, const char* extension, char* out, size_t size, uint32_t number) {
    if (kind < 0 || kind >= SAVE_KINDS || number > SAVE_LAST_NUMBER) return 0;
    char name[32];
    // The number is padded to five digits: season save 7 becomes SEA00007.SAV.
    std::snprintf(name, sizeof name, "%s%05u%s", kKinds[kind].prefix, unsigned(number), extension);
    return SAVEINDEX_Join(out, size, SAVEINDEX_Folder(kind), name);
}

int32_t SAVEINDEX_Read(const char* path, SaveIndex& index) {
    index = SaveIndex{};
    const int64_t size = SAVEDISK_Size(path);
    if (size < 0) return SAVE_OK;
    // Read into a local copy, so a file refused halfway leaves the caller an empty index and not a
    // partly filled one.
    SaveIndex read{};
    if (size != int64_t(sizeof(SaveIndex)) || !SAVEDISK_Read(path, &read, sizeof read))
        return SAVE_READ_FAILED;
    if (read.next > SAVE_LAST_NUMBER) return SAVE_READ_FAILED;
    for (SaveIndexEntry& e : read.entries) {
        if (e.number > SAVE_LAST_NUMBER) return SAVE_READ_FAILED;
        // The file may lack the terminator, and later code reads the name as a string.
        e.name[sizeof e.name - 1] = '\0';
        e.kind = 0;
    }
    index = read;
    return SAVE_OK;
}

bool SAVEINDEX_Write(const char* path, const SaveIndex& index) {
    SaveIndex out = index;
    for (SaveIndexEntry& e : out.entries) e.kind = 0;
    return SAVEDISK_Write(path, &out, sizeof out);
}

// Ascending by number with free entries last: 0, 5, 3 becomes 3, 5, 0. Subtracting instead would
// go wrong for unsigned numbers.
int SAVE_CompareEntries(const void* a, const void* b) {
    const uint32_t x = static_cast<const SaveIndexEntry*>(a)->number;
    const uint32_t y = static_cast<const SaveIndexEntry*>(b)->number;
    if (x == y) return 0;
    if (!x) return 1;
    if (!y) return -1;
    return x < y ? -1 : 1;
}

void SAVEINDEX_Sort(SaveIndexEntry* entries, int32_t count) {
    if (entries && count > 1) SORT_sort(entries, size_t(count), sizeof *entries, SAVE_CompareEntries);
}

uint32_t SAVEINDEX_NewNumber(int32_t kind, SaveIndex& index) {
    uint32_t number = index.next;
    char path[4096];
    // Starting behind the counter and wrapping once, 99,999 tries visit each number exactly once.
    for (uint32_t tries = 0; tries < SAVE_LAST_NUMBER; ++tries) {
        number = number >= SAVE_LAST_NUMBER ? 1 : number + 1;
        if (number_in_use(index, number)) continue;
        if (SAVEINDEX_FilePath(kind, kKinds[kind].extension, path, sizeof path, number) &&
            SAVEDISK_Size(path) >= 0)
            continue;
        // 99,999 is stored as 0, so the next search begins at 1.
        index.next = number > SAVE_LAST_NUMBER - 1 ? 0 : number;
        return number;
    }
    return 0;
}

uint32_t SAVEINDEX_NumberForWrite(int32_t kind, SaveIndex& index, int32_t slot) {
    const uint32_t kept = index.entries[slot].number;
    char path[4096];
    if (kept && SAVEINDEX_FilePath(kind, kKinds[kind].extension, path, sizeof path, kept) &&
        SAVEDISK_Size(path) >= 0)
        return kept;
    return SAVEINDEX_NewNumber(kind, index);
}

void SAVEINDEX_CopyOut(const SaveIndex& index, int32_t kind, SaveIndexEntry* out, int32_t count) {
    if (!out) return;
    for (int32_t i = 0; i < count; ++i) {
        out[i] = i < SAVE_SLOTS ? index.entries[i] : SaveIndexEntry{};
        out[i].kind = uint32_t(kind);
    }
}

void SAVEINDEX_SetName(SaveIndexEntry& entry, const char* name) {
    // Clearing all 32 bytes keeps the tail of a longer old name out of the file and supplies the
    // terminator, as at most 31 are copied.
    std::memset(entry.name, 0, sizeof entry.name);
    if (name) std::strncpy(entry.name, name, sizeof entry.name - 1);
}

bool SAVEINDEX_PlayerIdsValid(const int16_t* ids, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (ids[i] < -1 || ids[i] >= PLAYER_ID_COUNT) return false;
    return true;
}

// Once an empty slot has been seen, any later id is refused: 825, -1, 826 fails.
bool SAVEINDEX_CreatedIdsValid(const int16_t* ids) {
    bool empty = false;
    for (int32_t k = 0; k < LEAGUE_CREATED; ++k) {
        if (ids[k] == -1) {
            empty = true;
            continue;
        }
        // Filled slots stand first, each a created id once.
        if (empty || ids[k] < PLAYER_FIRST_CREATED || ids[k] >= PLAYER_ID_COUNT) return false;
        for (int32_t j = 0; j < k; ++j)
            if (ids[j] == ids[k]) return false;
    }
    return true;
}

bool SAVEINDEX_LeagueValid(const LeagueBlock& l) {
    // The roster table is walked as one flat run of ids, across all its rows.
    return SAVEINDEX_PlayerIdsValid(&l.rosters[0][0], sizeof l.rosters / sizeof(int16_t)) &&
           SAVEINDEX_CreatedIdsValid(l.createdIds) &&
           SAVEINDEX_PlayerIdsValid(l.freeAgentIds, LEAGUE_FREE_AGENTS) && l.tradeLogCount >= 0 &&
           l.tradeLogCount <= int8_t(sizeof l.tradeLog / sizeof l.tradeLog[0]);
}
