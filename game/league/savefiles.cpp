/*
 * Writes, loads, renames and deletes the numbered slots of saved games and replays. A slot call
 * brings the kind's index into one shared buffer through ensure_index, turns the slot into a file
 * number and that into a path, then hands over to the game or replay routine. A game is loaded in
 * three stages: the image is read whole, check_image goes through it, and take_image spreads it
 * over the live league, settings, simulation and match data. A copy of the held game is kept
 * beside this so that play can go back to it. The folders must be set first, through
 * SAVE_SetFolders or SAVE_Init, since no path can be built without them.
 */
#include "game/league/savefiles.h"

#include <cstring>
#include <ctime>
#include <new>

#include "game/frontend/fetable.h"
#include "game/league/heldgame.h"
#include "game/league/pairpack.h"
#include "game/league/savedisk.h"
#include "game/league/season.h"
#include "game/league/saveflags.h"
#include "game/league/saveindex.h"
#include "game/shell/datadirs.h"
#include "tolm/cmn/mem.h"

namespace {

// Empty until a folder is set; SAVEINDEX_Join refuses an empty folder, so file calls then end in
// SAVE_NO_PATH instead of touching the current directory.
char saveFolder[APP_PATHSIZE];
char replayFolder[APP_PATHSIZE];

// One index buffer serves every kind but the rosters; it remembers whose it is.
SaveIndex general;
// -1 means the buffer belongs to no kind and the next ensure_index must read a file. Change it
// together with `general`, or one kind's entries would be written into another kind's directory
// file.
int32_t generalKind = -1;

// The held game as a season, play-off or selection save brought it.
struct SnapshotArea {
    // Nonzero while `snapshot` holds a held game that SAVE_RestoreHeldReplay may copy back.
    uint32_t valid;
    MatchSnapshot snapshot;
};
// Four bytes of `valid` and the 113,720 bytes of the snapshot, the same size as the held area in
// SaveImage (478,692 - 364,972).
static_assert(sizeof(SnapshotArea) == 113724);
SnapshotArea copyArea;

// Owned here: load_replay puts a checked image in, SAVE_FreeLoadedReplay releases it.
ReplayImage* loadedReplay = nullptr;
int32_t loadedReplayLength = 0;
uint8_t* tournamentRecord = nullptr;
int (*tournamentRecordCheck)(const uint8_t* record) = nullptr;

// The text has 11 characters and the language fills the other 5 bytes with zeros. All 16 are
// written and compared, so those zeros are part of the file format.
constexpr const char kGameHeader[16] = "CV2001 GAME";
constexpr int32_t kRunStateKept = 11;  // words 0..10 are the runner's own position
// Bounds the file length before it is narrowed to 32 bits and used as an allocation size.
constexpr int32_t kReplayPackedLimit = 2 * REPLAY_IMAGE_LIMIT;

// Callers test this before SAVEINDEX_Kind, which indexes its table unchecked. Rosters are left out
// because their index has a buffer of its own.
bool general_kind(int32_t kind) { return kind >= 0 && kind < SAVE_KINDS && kind != SAVE_KIND_ROSTERS; }
bool keeps_copy(int32_t kind) {
    return kind == SAVE_KIND_SEASON || kind == SAVE_KIND_PLAYOFFS || kind == SAVE_KIND_SELECTION;
}

// A folder that is null or too long leaves `out` empty rather than cut short, because a shortened
// path could name some other folder.
void copy_folder(char* out, const char* folder) {
    out[0] = '\0';
    if (folder && std::strlen(folder) < APP_PATHSIZE) std::strcpy(out, folder);
}

// The kind's index in the buffer; read from its file when the buffer holds another kind.
int32_t ensure_index(int32_t kind) {
    if (generalKind == kind) return SAVE_OK;
    char path[APP_PATHSIZE];
    if (!SAVE_IndexPath(kind, path, sizeof path)) return SAVE_NO_PATH;
    const int32_t code = SAVEINDEX_Read(path, general);
    if (code != SAVE_OK) return code;
    // Slots of these kinds are positions in number order, with the free ones last. Replays must
    // stay unsorted, since their file number is tied to the position: slot + 1.
    if (kind != SAVE_KIND_REPLAY) SAVEINDEX_Sort(general.entries, SAVE_SLOTS);
    generalKind = kind;
    return SAVE_OK;
}

int32_t write_index(int32_t kind) {
    char path[APP_PATHSIZE];
    if (!SAVE_IndexPath(kind, path, sizeof path)) return SAVE_NO_PATH;
    return SAVEINDEX_Write(path, general) ? SAVE_OK : SAVE_WRITE_FAILED;
}

uint8_t* match_block() { return LEAGUE_MatchState(); }

// ---- building and writing ---------------------------------------------------------

void fill_image(SaveImage& image, int32_t kind) {
    std::memcpy(image.header, kGameHeader, sizeof image.header);
    image.version = SAVE_GAME_VERSION;
    image.kind = uint32_t(kind);
    uint8_t* match = match_block();
    // The bound record has to be in the match block before that block is copied into the image
    // further down.
    if (kind == SAVE_KIND_TOURNAMENT && tournamentRecord && match)
        std::memcpy(match + MATCH_CONTEST_AREA, tournamentRecord, MATCH_CONTEST_RECORD_SIZE);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&image);
    if (const MatchSnapshot* held = SAVE_GetHeldGame()) {
        image.marker = SAVE_HELD_MARKER;
        std::memcpy(image.held, held, sizeof image.held);
        // The copy follows the save just made, so a later SAVE_RestoreHeldReplay goes back to this
        // state and not to an older one.
        if (keeps_copy(kind)) {
            copyArea.snapshot = *held;
            copyArea.valid = 1;
        }
    } else {
        image.marker = 0;
        // The block goes 20 bytes into the held area (364,992 - 364,972), where a snapshot has its
        // match words too. Readers can therefore use SAVE_IMAGE_MATCH whichever of the two was
        // saved.
        if (match) std::memcpy(bytes + SAVE_IMAGE_MATCH, match, MATCH_STATE_SIZE);
    }
    LeagueBlock* league = LEAGUE_GetBlock();
    // The league block carries its own copies of the screen runner and the settings. Both are
    // refreshed before the block is copied whole, otherwise the image would hold the values of an
    // earlier save or load.
    std::memcpy(league->screenRun, &SCREEN_runner, sizeof league->screenRun);
    league->settings = SETTINGS_block;
    image.league = *league;
    image.simulation = SIM_Block;
    // Must stay the last step: the sum covers every byte in front of the checksum field, so a
    // later change to the image would make check_image refuse the file.
    image.checksum = SAVE_Checksum(&image, offsetof(SaveImage, checksum));
}

// The packed replay of the live match; 0 and no block when it cannot be built.
int32_t build_packed_replay(uint8_t** packed) {
    // Success gives the packed length and a block the caller must free. Failure gives a negative
    // SAVE_ code, which is why the caller tests for n < 0, and leaves the caller with no block.
    int32_t length = 0;
    ReplayImage* image = SNAPSHOT_BuildReplay("replay", &length);
    if (!image) return SAVE_NO_MEMORY;
    // Stamped before packing, because load_replay compares the version in the unpacked image.
    image->version = REPLAY_IMAGE_VERSION;
    *packed = static_cast<uint8_t*>(MEM_alloc("packdata", PAIRPACK_PackedBound(length), 0));
    int32_t n = *packed ? PAIRPACK_Pack(image, length, *packed, nullptr) : 0;
    MEM_free(image);
    if (!n) {
        MEM_free(*packed);
        *packed = nullptr;
        return SAVE_WRITE_FAILED;
    }
    return n;
}

int32_t write_slot_file(int32_t kind, const char* path) {
    if (kind == SAVE_KIND_REPLAY) {
        uint8_t* packed = nullptr;
        const int32_t n = build_packed_replay(&packed);
        if (n < 0) return n;
        const bool ok = SAVEDISK_Write(path, packed, size_t(n));
        MEM_free(packed);
        return ok ? SAVE_OK : SAVE_WRITE_FAILED;
    }
    auto* image = static_cast<SaveImage*>(MEM_alloc("fesavegame", sizeof(SaveImage), 0));
    if (!image) {
        // The held game is released along with this failure, so a caller that gets SAVE_NO_MEMORY
        // must not count on still having it.
        SAVE_FreeHeldGame();
        return SAVE_NO_MEMORY;
    }
    // fill_image leaves some bytes unset, such as the first 20 of the held area when no game is
    // held. Clearing the image keeps leftover heap contents out of the file and out of the
    // checksum.
    std::memset(image, 0, sizeof *image);
    fill_image(*image, kind);
    const bool ok = SAVEDISK_Write(path, image, sizeof *image);
    MEM_free(image);
    return ok ? SAVE_OK : SAVE_WRITE_FAILED;
}

// ---- checking and taking over -------------------------------------------------------

// Everything of an image that could be refused, before any of it is taken over.
int32_t check_image(const SaveImage& image, int32_t kind) {
    if (image.kind != uint32_t(kind)) return SAVE_BAD_FILE;
    // Tested ahead of the version, so a damaged version word is reported as a bad file and
    // SAVE_BAD_VERSION is kept for intact files of another version.
    if (image.checksum != SAVE_Checksum(&image, offsetof(SaveImage, checksum))) return SAVE_BAD_FILE;
    if (image.version != SAVE_GAME_VERSION) return SAVE_BAD_VERSION;
    if (std::memcmp(image.header, kGameHeader, sizeof kGameHeader) != 0) return SAVE_BAD_FILE;
    if (!SAVEINDEX_LeagueValid(image.league)) return SAVE_BAD_FILE;
    if (kind == SAVE_KIND_SEASON && !SEASON_CalendarValid(image.league.season)) return SAVE_BAD_FILE;
    // The bracket runs on past the season area into the word behind it.
    const auto checkBracket = LEAGUE_GetHooks().checkPlayoffState;
    // The length passed on below runs from the season area to the end of the league block, so a
    // hook may look past the season structure itself.
    const auto* bracket = reinterpret_cast<const uint8_t*>(&image.league) + offsetof(LeagueBlock, season);
    if (kind == SAVE_KIND_PLAYOFFS && checkBracket != nullptr &&
        !checkBracket(bracket, sizeof(LeagueBlock) - offsetof(LeagueBlock, season)))
        return SAVE_BAD_FILE;
    const auto checkContest = tournamentRecordCheck;
    // Valid with or without a held game, since the match words lie at the same place in both
    // layouts.
    const auto* match = reinterpret_cast<const uint8_t*>(&image) + SAVE_IMAGE_MATCH;
    if (kind == SAVE_KIND_TOURNAMENT && checkContest != nullptr && !checkContest(match + MATCH_CONTEST_AREA))
        return SAVE_BAD_FILE;
    if (image.marker == SAVE_HELD_MARKER) {
        if (!SNAPSHOT_Check(reinterpret_cast<const MatchSnapshot*>(image.held))) return SAVE_BAD_FILE;
    } else if (!SNAPSHOT_CheckMatch(match)) {
        return SAVE_BAD_FILE;
    }
    return SAVE_OK;
}

// Takes every setting from the save except the four unlock fields, which are merged bit by bit: a
// loaded value of 5 and a current value of 2 give 7.
void take_settings(const GameSettings& loaded) {
    const GameSettings before = SETTINGS_block;
    SETTINGS_block = loaded;
    // An old save never locks what this program has unlocked since.
    SETTINGS_block.rewardsEarned |= before.rewardsEarned;
    SETTINGS_block.legendsUnlocked |= before.legendsUnlocked;
    SETTINGS_block.bonusStadiums |= before.bonusStadiums;
    SETTINGS_block.extraTeams |= before.extraTeams;
}

// Runs only after check_image has passed and cannot fail itself. `held` is null or a fresh block,
// which is filled here and handed to SAVE_SetHeldGame; the caller must not free it afterwards.
void take_image(const SaveImage& image, int32_t kind, MatchSnapshot* held) {
    SIM_Block = image.simulation;
    // The league block comes before the settings and the runner, because both are then read back
    // out of it.
    LeagueBlock* league = LEAGUE_GetBlock();
    *league = image.league;
    take_settings(league->settings);
    if (held) std::memcpy(held, image.held, sizeof *held);
    SAVE_SetHeldGame(held);
    auto* run = reinterpret_cast<uint32_t*>(&SCREEN_runner);
    // Skips the first 11 words, 44 bytes, on both sides, so the runner keeps its present position
    // and takes only the rest from the save.
    std::memcpy(run + kRunStateKept, league->screenRun + kRunStateKept,
                sizeof league->screenRun - kRunStateKept * sizeof(uint32_t));
    uint8_t* match = match_block();
    // A tournament save replaces the whole live match block, and the bound record is then filled
    // from it, the reverse of the copy in fill_image. Other kinds bring back only the scoreboard,
    // which is read from the held game and so needs SAVE_SetHeldGame to have run.
    if (kind == SAVE_KIND_TOURNAMENT) {
        if (match)
            std::memcpy(match, reinterpret_cast<const uint8_t*>(&image) + SAVE_IMAGE_MATCH, MATCH_STATE_SIZE);
        if (tournamentRecord && match)
            std::memcpy(tournamentRecord, match + MATCH_CONTEST_AREA, MATCH_CONTEST_RECORD_SIZE);
    } else {
        SAVE_RestoreScoreboard();
    }
}

constexpr const char kWorkingChart[] = "temp.cdu";

void copy_chart_file(int32_t kind, uint32_t number) {
    char from[APP_PATHSIZE], to[APP_PATHSIZE];
    if (!SAVE_ChartPath(kind, from, sizeof from, number)) return;
    if (!SAVEINDEX_Join(to, sizeof to, saveFolder, kWorkingChart)) return;
    SAVEDISK_Copy(from, to);  // a save without its chart keeps the working chart as it is
}

// Each step of the chain below needs the one before it, and the first failure sets the code. The
// packed block is freed on every path once it has been allocated.
int32_t load_replay(const char* path, int64_t size) {
    if (size <= 0) return SAVE_READ_FAILED;
    if (size > kReplayPackedLimit) return SAVE_BAD_FILE;
    auto* packed = static_cast<uint8_t*>(MEM_alloc("packdata", int32_t(size), 0));
    if (!packed) return SAVE_NO_MEMORY;
    int32_t code = SAVE_OK;
    ReplayImage* image = nullptr;
    const int32_t length = int32_t(size);
    // A failed read counts as a declared length of 0, so it ends in the same branch as a stream
    // that does not check out.
    const int32_t declared =
        SAVEDISK_Read(path, packed, size_t(size)) ? PAIRPACK_CheckStream(packed, length) : 0;
    if (declared <= 0)
        code = SAVE_READ_FAILED;
    else if (declared < int32_t(sizeof(ReplayImage)) || declared > REPLAY_IMAGE_LIMIT)
        code = SAVE_BAD_FILE;
    else if (!(image = static_cast<ReplayImage*>(MEM_alloc("replayrestore", declared, 0))))
        code = SAVE_NO_MEMORY;
    else if (PAIRPACK_Unpack(packed, length, image) != declared)
        code = SAVE_READ_FAILED;
    else if (image->version != REPLAY_IMAGE_VERSION)
        code = SAVE_BAD_VERSION;
    else if (!SNAPSHOT_CheckReplay(image, declared))
        code = SAVE_BAD_FILE;
    MEM_free(packed);
    if (code != SAVE_OK) {
        MEM_free(image);
        return code;
    }
    // The replay loaded earlier is given up only now that the new one has passed everything, so a
    // failed load leaves it usable.
    SAVE_FreeLoadedReplay();
    loadedReplay = image;
    loadedReplayLength = declared;
    SAVE_ZeroSnapshotArea();
    return SAVE_OK;
}

int32_t load_game(int32_t kind, const char* path, int64_t size, uint32_t number) {
    // Only the exact image size, 569,456 bytes, is accepted, which lets the file be read straight
    // into the structure.
    if (size != int64_t(sizeof(SaveImage))) return SAVE_BAD_FILE;
    auto* image = static_cast<SaveImage*>(MEM_alloc("fesavegame", sizeof(SaveImage), 0));
    if (!image) return SAVE_NO_MEMORY;
    int32_t code = SAVEDISK_Read(path, image, sizeof *image) ? check_image(*image, kind) : SAVE_READ_FAILED;
    MatchSnapshot* held = nullptr;
    // Allocated before anything is taken over, so running out of memory here leaves the game in
    // progress untouched.
    if (code == SAVE_OK && image->marker == SAVE_HELD_MARKER) {
        held = static_cast<MatchSnapshot*>(MEM_alloc("savegame", sizeof(MatchSnapshot), 0));
        if (!held) code = SAVE_NO_MEMORY;
    }
    if (code != SAVE_OK) {
        MEM_free(image);
        return code;
    }
    take_image(*image, kind, held);
    if (held) {
        // For kinds without a copy the area stays invalid, so a snapshot from an earlier save
        // cannot be restored over this held game.
        copyArea.valid = 0;
        if (keeps_copy(kind)) {
            copyArea.snapshot = *held;
            copyArea.valid = 1;
        }
    } else {
        SAVE_ZeroSnapshotArea();
        if (image->marker != 0) code = kind == SAVE_KIND_EXHIBITION ? SAVE_BAD_VERSION : SAVE_BAD_MARKER;
    }
    MEM_free(image);
    SAVE_SetNoResume(true);
    if (code == SAVE_OK && SAVEINDEX_Kind(kind).chart) copy_chart_file(kind, number);
    return code;
}

}  // namespace

// Bytes from 0x80 up count as negative: 0x01 and 0xFF add up to 0, not 256. The sum is kept
// unsigned because overflow of a signed one would be undefined.
int32_t SAVE_Checksum(const void* bytes, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i) sum += uint32_t(int32_t(int8_t(p[i])));
    return int32_t(sum);
}

const char* SAVEINDEX_Folder(int32_t kind) { return kind == SAVE_KIND_REPLAY ? replayFolder : saveFolder; }

// Both indexes are dropped because their entries describe files in the previous folders.
void SAVE_SetFolders(const char* save, const char* replay) {
    copy_folder(saveFolder, save);
    copy_folder(replayFolder, replay);
    general = SaveIndex{};
    generalKind = -1;
    SAVEINDEX_ForgetRosters();
}

void SAVE_Init() {
    general = SaveIndex{};
    generalKind = -1;
    SAVEINDEX_ForgetRosters();
    SAVE_ZeroSnapshotArea();
    // With no base folder from the shell, folders set earlier through SAVE_SetFolders stay in
    // force.
    if (APP_SaveBaseDir()[0]) SAVE_SetFolders(APP_SaveBaseDir(), APP_ReplayBaseDir());
    SAVEDISK_MakeFolder(saveFolder);
    SAVEDISK_MakeFolder(replayFolder);
    SAVE_MarkSaved();
    SAVE_SetNoResume(true);
}

int SAVE_IndexPath(int32_t kind, char* out, size_t size) {
    if (!general_kind(kind)) return 0;
    return SAVEINDEX_Join(out, size, SAVEINDEX_Folder(kind), SAVEINDEX_Kind(kind).directory);
}

int SAVE_SlotPath(int32_t kind, char* out, size_t size, uint32_t number) {
    if (!general_kind(kind)) return 0;
    return SAVEINDEX_FilePath(kind, SAVEINDEX_Kind(kind).extension, out, size, number);
}

int SAVE_ChartPath(int32_t kind, char* out, size_t size, uint32_t number) {
    if (!general_kind(kind) || !SAVEINDEX_Kind(kind).chart) return 0;
    return SAVEINDEX_FilePath(kind, SAVEINDEX_Kind(kind).chart, out, size, number);
}

// Number 0 means the slot has no file, so nothing is copied. SAVE_WriteSlot does not call this;
// storing the chart is a separate step that needs the number the save was given.
void SAVE_StoreChartFile(int32_t kind, uint32_t number) {
    char from[APP_PATHSIZE], to[APP_PATHSIZE];
    if (!number || !SAVE_ChartPath(kind, to, sizeof to, number)) return;
    if (!SAVEINDEX_Join(from, sizeof from, saveFolder, kWorkingChart)) return;
    // No working chart leaves the save without one rather than with another save's.
    SAVEDISK_Delete(to);
    SAVEDISK_Copy(from, to);
}

int32_t SAVE_ReadIndex(int32_t kind, SaveIndexEntry* out, int32_t count) {
    // The caller's list is emptied first, so after a failed read it holds free entries instead of
    // stale ones. Dropping the buffer next forces a fresh read of the file even when this kind was
    // already loaded.
    SAVEINDEX_CopyOut(SaveIndex{}, kind, out, count);
    general = SaveIndex{};
    generalKind = -1;
    const int32_t code = ensure_index(kind);
    if (code == SAVE_OK) SAVEINDEX_CopyOut(general, kind, out, count);
    return code;
}

int32_t SAVE_WriteSlot(int32_t kind, int32_t slot, const char* name) {
    if (slot < 0 || slot >= SAVE_SLOTS) return SAVE_BAD_SLOT;
    if (!SAVE_EnoughDiskSpace()) return SAVE_DISK_FULL;
    if (!general_kind(kind)) return SAVE_NO_PATH;
    if (const int32_t code = ensure_index(kind); code != SAVE_OK) return code;
    // The copy takes in the number counter as well as the entries, because choosing a number below
    // may move the counter on.
    const SaveIndex before = general;
    SaveIndexEntry& entry = general.entries[slot];
    // A replay in slot 0 is always file 1, REP00001.SRP. Other kinds keep the slot's number while
    // its file exists and otherwise get a new one; 0 means that none is free.
    entry.number =
        kind == SAVE_KIND_REPLAY ? uint32_t(slot + 1) : SAVEINDEX_NumberForWrite(kind, general, slot);
    entry.time = uint32_t(std::time(nullptr));
    char path[APP_PATHSIZE];
    int32_t code = entry.number ? SAVE_OK : SAVE_WRITE_FAILED;
    if (code == SAVE_OK && !SAVE_SlotPath(kind, path, sizeof path, entry.number)) code = SAVE_NO_PATH;
    // The data file comes before the directory file, so a new number reaches the directory only
    // when its file has been written.
    if (code == SAVE_OK) code = write_slot_file(kind, path);
    if (code == SAVE_OK) {
        SAVEINDEX_SetName(entry, name);
        code = write_index(kind);
    }
    // A failed save changes neither the old file nor the slot.
    if (code != SAVE_OK)
        general = before;
    else
        SAVE_SetNoResume(true);
    return code;
}

int32_t SAVE_LoadSlot(int32_t kind, int32_t slot) {
    if (slot < 0 || slot >= SAVE_SLOTS) return SAVE_BAD_SLOT;
    if (!general_kind(kind)) return SAVE_NO_PATH;
    if (const int32_t code = ensure_index(kind); code != SAVE_OK) return code;
    const uint32_t number = general.entries[slot].number;
    char path[APP_PATHSIZE];
    // Number 0 marks a slot without a file, which is reported as missing and not as a path error.
    if (!number || !SAVE_SlotPath(kind, path, sizeof path, number))
        return number ? SAVE_NO_PATH : SAVE_MISSING;
    const int64_t size = SAVEDISK_Size(path);
    if (size < 0) return SAVE_MISSING;
    return kind == SAVE_KIND_REPLAY ? load_replay(path, size) : load_game(kind, path, size, number);
}

int32_t SAVE_DeleteSlot(int32_t kind, int32_t slot) {
    if (slot < 0 || slot >= SAVE_SLOTS) return SAVE_BAD_SLOT;
    if (!general_kind(kind)) return SAVE_NO_PATH;
    if (const int32_t code = ensure_index(kind); code != SAVE_OK) return code;
    SaveIndexEntry& entry = general.entries[slot];
    char path[APP_PATHSIZE];
    // A file that is already gone counts as deleted, so its entry can still be cleared.
    if (entry.number && SAVE_SlotPath(kind, path, sizeof path, entry.number) && !SAVEDISK_Delete(path))
        return SAVE_DELETE_FAILED;
    const SaveIndexEntry before = entry;
    entry.name[0] = '\0';
    entry.number = 0;
    const int32_t code = write_index(kind);
    // Puts the entry back so that the buffer again agrees with the directory file, which was not
    // replaced.
    if (code != SAVE_OK) entry = before;
    return code;
}

// Changes only the directory file; the save itself is named by its number and stays where it is.
int32_t SAVE_RenameSlot(int32_t kind, int32_t slot, const char* name) {
    if (slot < 0 || slot >= SAVE_SLOTS) return SAVE_BAD_SLOT;
    if (!general_kind(kind)) return SAVE_NO_PATH;
    if (const int32_t code = ensure_index(kind); code != SAVE_OK) return code;
    SaveIndexEntry& entry = general.entries[slot];
    const SaveIndexEntry before = entry;
    SAVEINDEX_SetName(entry, name);
    const int32_t code = write_index(kind);
    if (code != SAVE_OK) entry = before;
    return code;
}

// A bad slot gives SAVE_BAD_SLOT, which is nonzero, so compare the result with 1 rather than
// testing it as true or false.
int32_t SAVE_SlotExists(int32_t kind, int32_t slot) {
    if (slot < 0 || slot >= SAVE_SLOTS) return SAVE_BAD_SLOT;
    if (!general_kind(kind) || ensure_index(kind) != SAVE_OK) return 0;
    char path[APP_PATHSIZE];
    const uint32_t number = general.entries[slot].number;
    return number && SAVE_SlotPath(kind, path, sizeof path, number) && SAVEDISK_Size(path) >= 0 ? 1 : 0;
}

int32_t SAVE_WriteReplaySlot(int32_t slot, const char* name) {
    return SAVE_WriteSlot(SAVE_KIND_REPLAY, slot, name);
}
int32_t SAVE_LoadReplaySlot(int32_t slot) { return SAVE_LoadSlot(SAVE_KIND_REPLAY, slot); }
ReplayImage* SAVE_GetLoadedReplay() { return loadedReplay; }
int32_t SAVE_GetLoadedReplayLength() { return loadedReplay ? loadedReplayLength : 0; }

// Pointers obtained from SAVE_GetLoadedReplay are dead after this call, and also after the next
// successful replay load, which comes through here.
void SAVE_FreeLoadedReplay() {
    MEM_free(loadedReplay);
    loadedReplay = nullptr;
    loadedReplayLength = 0;
}

void SAVE_ZeroSnapshotArea() { std::memset(&copyArea, 0, sizeof copyArea); }
bool SAVE_SnapshotAreaValid() { return copyArea.valid != 0; }

// Puts the held game back to the state it had when last saved or loaded. If no valid copy exists,
// the held game is released instead, so callers must ask for it again afterwards.
void SAVE_RestoreHeldReplay() {
    MatchSnapshot* held = SAVE_GetHeldGame();
    if (!held) return;
    if (!copyArea.valid) {
        SAVE_FreeHeldGame();
        return;
    }
    *held = copyArea.snapshot;
    SAVE_RestoreScoreboard();
}

// Copies only what a score display needs from the held game: the two side teams, the inning, and
// the totals of both sides, which lie one behind the other. The rest of the live match block is
// left alone.
void SAVE_RestoreScoreboard() {
    const MatchSnapshot* held = SAVE_GetHeldGame();
    uint8_t* match = match_block();
    if (!held || !match) return;
    for (int32_t offset : {int32_t(MATCH_SIDE_TEAMS), MATCH_SIDE_TEAMS + 1, int32_t(MATCH_INNING)})
        match[offset] = held->match[offset];
    std::memcpy(match + MATCH_TEAM_TOTALS, held->match + MATCH_TEAM_TOTALS, 2 * MATCH_TEAM_TOTALS_SIZE);
}

// Stops at the first index that cannot be read, with the entries gathered so far left in `out`.
// Replays and selection saves are not listed. Room for 200 entries, five kinds of 40 slots, holds
// any result. The shared index buffer is reloaded on the way, so afterwards it no longer belongs
// to the kind the caller had in use.
int32_t SAVE_ListAllSaves(SaveIndexEntry* out, int32_t count) {
    if (!out || count <= 0) return SAVE_OK;
    for (int32_t i = 0; i < count; ++i) out[i] = SaveIndexEntry{};
    int32_t filled = 0;
    SaveIndexEntry list[SAVE_SLOTS];
    for (int32_t kind : {int32_t(SAVE_KIND_ROSTERS), int32_t(SAVE_KIND_EXHIBITION), int32_t(SAVE_KIND_SEASON),
                         int32_t(SAVE_KIND_PLAYOFFS), int32_t(SAVE_KIND_TOURNAMENT)}) {
        const int32_t code = kind == SAVE_KIND_ROSTERS ? SAVE_ReadRosterIndex(list, SAVE_SLOTS)
                                                       : SAVE_ReadIndex(kind, list, SAVE_SLOTS);
        if (code != SAVE_OK) return code;
        for (const SaveIndexEntry& e : list)
            if (e.name[0] && filled < count) out[filled++] = e;
    }
    return SAVE_OK;
}

// Counts up to the first empty name, not all the names: with entries 0, 1 and 3 named the result
// is 2. The array needs 40 entries or an empty one to end it.
int32_t SAVE_CountEntries(const SaveIndexEntry* entries) {
    int32_t n = 0;
    while (entries && n < SAVE_SLOTS && entries[n].name[0]) ++n;
    return n;
}

bool SAVE_EnoughDiskSpace() {
    // A file system that cannot be asked reports 0 free bytes, so saving is then refused as if the
    // disk were full.
    return SAVEDISK_FreeBytes(saveFolder[0] ? saveFolder : ".") >= SAVE_MIN_FREE_BYTES;
}

// Only the pointer is kept, so the record must outlive its binding and have
// MATCH_CONTEST_RECORD_SIZE bytes. Saves read from it and tournament loads write into it. Each
// call replaces the check too, so leaving it out removes the earlier one.
void SAVE_BindTournamentRecord(uint8_t* record, int (*check)(const uint8_t* record)) {
    tournamentRecord = record;
    tournamentRecordCheck = check;
}
