/*
 * Keeps batters' hit records in files in the data folder. Each hit is appended to the game file as
 * it is made, and the season merge later adds that file to the store. For a match, the hits of
 * both teams' players are drawn from the store into a smaller match file. A player's chart is then
 * loaded from the match file and the game file together. A missing folder or file makes an
 * operation do nothing or report failure.
 */
#include "game/ingame/chartfiles.h"

#include <string>
#include <vector>

#include "game/broadcast/sfx.h"
#include "game/ingame/charthits.h"
#include "game/ingame/chartstore.h"
#include "game/league/league.h"
#include "game/league/savedisk.h"
#include "game/match/matchstate.h"
#include "game/shell/datadirs.h"
#include "game/shell/debug.h"
#include "tolm/pc/file.h"

namespace {

// The chart files are the game's own, written under these names; a missing one is usual
// (a first game, a batter without hits) and is not reported as a missing data file.
std::string pathOf(const char* name) { return std::string(APP_DataDir()) + "/" + name; }
// Without this test pathOf would build "/name", a path at the root.
bool noDataFolder() { return APP_DataDir()[0] == '\0'; }

// The whole file through the runtime's file layer; false when it cannot be opened or read.
bool readWhole(const char* name, std::vector<uint8_t>* bytes) {
    int32_t file = 0;
    if (noDataFolder()) return false;
    if (!FILE_openos(pathOf(name).c_str(), FILE_OSREAD | FILE_OSSHAREREAD, FILE_DEFAULTBLOCK, &file))
        return false;
    int32_t length = 0;
    // An empty file is a success with no bytes, while a read shorter than the reported length is a
    // failure. The file is closed either way.
    bool ok = FILE_info(file, nullptr, nullptr, &length) != 0 && length >= 0;
    if (ok) {
        bytes->assign(size_t(length), 0);
        ok = length == 0 || FILE_read(file, bytes->data(), length) == length;
    }
    FILE_close(file);
    return ok;
}

std::vector<SprayHitRecord> recordsOf(const std::vector<uint8_t>& bytes) {
    return CHART_RecordsOfBytes(bytes.data(), bytes.size());
}

bool writeNew(const char* name, const void* data, size_t size) {
    return !noDataFolder() && SAVEDISK_Write(pathOf(name).c_str(), data, size);
}

void loadFile(const char* name, uint16_t player) {
    std::vector<uint8_t> bytes;
    // A file that cannot be read adds no hits, so the caller can go on to the next one.
    if (!readWhole(name, &bytes)) return;
    CHART_AddPlayerHits(recordsOf(bytes), player);
}

// Opens the game file at its end, creating it when missing; never truncates it.
bool openForAppend(int32_t* file) {
    const std::string path = pathOf(CHART_GAME_FILE);
    if (noDataFolder()) return false;
    // The create flag is tried only after a plain open has failed.
    if (!FILE_openos(path.c_str(), FILE_OSWRITE, FILE_DEFAULTBLOCK, file) &&
        !FILE_openos(path.c_str(), FILE_OSWRITE | FILE_OSCREATE, FILE_DEFAULTBLOCK, file))
        return false;
    int32_t length = 0;
    // The write position goes to the file's length, so the next record follows the last. The
    // caller owns the handle only on true; on failure it is closed here.
    if (FILE_info(*file, nullptr, nullptr, &length) && FILE_seek(*file, length)) return true;
    FILE_close(*file);
    return false;
}

// Handed to CHART_MergeStore as its callback, so the sound can be updated during the merge.
void serveSound() { SFX_Update(); }

}  // namespace

void CHART_AppendHitRecord(uint16_t player) {
    int8_t angle;
    uint8_t distance, kind;
    // With no hit location to take, the file is not even opened.
    if (!CHART_TakeHitLocation(&angle, &distance, &kind)) return;
    const SprayHitRecord r = CHART_MakeHitRecord(player, angle, distance, kind);
    int32_t file = 0;
    if (!openForAppend(&file)) {
        APP_DebugPrintf("CHART_AppendHitRecord - unable to open %s, hit dropped\n", CHART_GAME_FILE);
        return;
    }
    // The record is written just as it lies in memory, so changing SprayHitRecord changes the file
    // format.
    if (FILE_write(file, &r, int32_t(sizeof r)) != int32_t(sizeof r))
        APP_DebugPrintf("CHART_AppendHitRecord - unable to write %s, hit dropped\n", CHART_GAME_FILE);
    FILE_close(file);
}

void CHART_LoadPlayerHits(uint16_t player) {
    // The two loads below add to the list, so the previous player's hits must go first.
    CHART_ClearSprayHits();
    loadFile(CHART_MATCH_FILE, player);
    loadFile(CHART_GAME_FILE, player);
}

void CHART_ExtractTeamHits() {
    std::vector<uint8_t> bytes;
    if (!readWhole(CHART_STORE_FILE, &bytes)) return;
    // Two sides of 25 slots in one row: side 1, slot 3 is at index 28.
    int32_t ids[50];
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t slot = 0; slot < 25; ++slot)
            ids[side * 25 + slot] = PLAYER_GetIdAt(MATCH_state.teams[side], slot);
    const std::vector<SprayHitRecord> hits =
        CHART_ExtractStore(CHART_CodesOfBytes(bytes.data(), bytes.size()), ids, 50);
    if (!writeNew(CHART_MATCH_FILE, hits.data(), hits.size() * sizeof(SprayHitRecord)))
        APP_DebugPrintf("CHART_ExtractTeamHits - unable to write %s\n", CHART_MATCH_FILE);
}

// True only when the new store has been written. The game file is left in place;
// CHART_DeleteGameFiles removes it.
bool CHART_MergeSeasonHits() {
    std::vector<uint8_t> storeBytes;
    if (!readWhole(CHART_STORE_FILE, &storeBytes)) {
        // A first merge starts from an empty store, which is written before the game file is
        // looked for and so remains even if there are no hits to merge.
        storeBytes = CHART_BytesOfCodes(CHART_EmptyStore());
        if (!writeNew(CHART_STORE_FILE, storeBytes.data(), storeBytes.size())) return false;
    }
    std::vector<uint8_t> gameBytes;
    if (!readWhole(CHART_GAME_FILE, &gameBytes)) return false;
    const std::vector<SprayHitRecord> hits = recordsOf(gameBytes);
    std::vector<uint16_t> merged;
    // The result goes into a separate vector, so a failed merge leaves the store file untouched.
    if (!CHART_MergeStore(CHART_CodesOfBytes(storeBytes.data(), storeBytes.size()), hits.data(), hits.size(),
                          &merged, serveSound)) {
        APP_DebugPrintf("CHART_MergeSeasonHits - %s ends early, store kept\n", CHART_STORE_FILE);
        return false;
    }
    // The old store is kept under its own name before the new one replaces it. A failure here is
    // only logged and the merge goes on.
    if (!writeNew(CHART_PREVIOUS_STORE_FILE, storeBytes.data(), storeBytes.size()))
        APP_DebugPrintf("CHART_MergeSeasonHits - unable to keep %s\n", CHART_PREVIOUS_STORE_FILE);
    const std::vector<uint8_t> out = CHART_BytesOfCodes(merged);
    if (writeNew(CHART_STORE_FILE, out.data(), out.size())) return true;
    APP_DebugPrintf("CHART_MergeSeasonHits - unable to write %s, store kept\n", CHART_STORE_FILE);
    return false;
}

void CHART_DeleteGameFiles() {
    // Without a folder there is nothing to delete, and a file that is already missing is no error
    // here.
    if (noDataFolder()) return;
    FILE_delete(pathOf(CHART_GAME_FILE).c_str());
    FILE_delete(pathOf(CHART_MATCH_FILE).c_str());
}

void CHART_DeleteSeasonStore() {
    // The copy kept by the last merge is not deleted with the store.
    if (!noDataFolder()) FILE_delete(pathOf(CHART_STORE_FILE).c_str());
}
