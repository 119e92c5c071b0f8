// The stadium's sound banks: each "X.BIG" holds clips whose directory, (offset, size)
// records in little-endian words, is the file "X.OFF" beside it. The directories are read
// at match start; a clip is one directory record handed to the game stream.
#include "game/broadcast/stadiumbanks.h"

#include <cstring>
#include <string>

#include "game/broadcast/gameaudio.h"
#include "game/match/matchstate.h"
#include "game/shell/datadirs.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/pc/file.h"

namespace {

struct BankInfo {
    const char* name;
    const char* directory;
    char* (*folder)(const char*);
    int32_t entries;
};

// Rows stand in the order of the GAMEAUDIO_BANK_ constants, which index this table and directories
// alike; the last number caps the records taken from a directory.
constexpr BankInfo kBanks[GAMEAUDIO_BANKCOUNT] = {
    {"ZZZ2PAA.BIG", "ZZZ2PAA.OFF", APP_PaPath, 114},  {"ZZZ2BAL.BIG", "ZZZ2BAL.OFF", APP_PaPath, 7},
    {"ZZZ2RAL.BIG", "ZZZ2RAL.OFF", APP_SfxPath, 14},  {"ZZZ2CHT.BIG", "ZZZ2CHT.OFF", APP_SfxPath, 96},
    {"ZZZ2HCK.BIG", "ZZZ2HCK.OFF", APP_SfxPath, 295}, {"ZZZ2VEN.BIG", "ZZZ2VEN.OFF", APP_SfxPath, 68},
    {"ZZZ2MUS.BIG", "ZZZ2MUS.OFF", APP_SfxPath, 69},  {"ZZZ2ARG.BIG", "ZZZ2ARG.OFF", APP_SfxPath, 3},
    {"USER.BIG", "USER.OFF", APP_SfxPath, 5},         {"OPPONENT.BIG", "OPPONENT.OFF", APP_SfxPath, 4},
};

// Sizes both the record table and the read buffer, so it must be no smaller than the largest entry
// count in kBanks.
constexpr int32_t kMostEntries = 295;

struct Directory {
    std::string path;  // the bank file, as the stream loads it
    int32_t count;     // 0: no directory, no clips
    uint32_t records[kMostEntries][2];
};

Directory directories[GAMEAUDIO_BANKCOUNT];

uint32_t word(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Clears the count first and sets it last, so an exit on a missing file, a short read or a refused
// record leaves the bank without clips.
void readDirectory(int32_t bank) {
    const BankInfo& info = kBanks[bank];
    Directory& d = directories[bank];
    d.count = 0;
    d.path = info.folder(info.name);
    const int32_t bankSize = FILE_getsizequiet(d.path.c_str());
    const std::string offPath = info.folder(info.directory);
    const int32_t offSize = FILE_getsizequiet(offPath.c_str());
    if (bankSize <= 0 || offSize <= 0) return;
    // Caps the read at the bank's own number of 8-byte records: a bank of 7 entries reads at most
    // 56 bytes, however long the file is.
    int32_t want = offSize < info.entries * 8 ? offSize : info.entries * 8;
    uint8_t bytes[kMostEntries * 8];
    int32_t file = -1;
    if (!FILE_openos(offPath.c_str(), FILE_OSREAD | FILE_OSSHAREREAD, FILE_DEFAULTBLOCK, &file)) return;
    const int32_t got = FILE_read(file, bytes, want);
    FILE_close(file);
    if (got != want) return;
    const int32_t count = GAMEAUDIO_ParseBankDirectory(
        bytes, static_cast<size_t>(got), static_cast<uint32_t>(bankSize), info.entries, &d.records[0][0]);
    // The parser may have written some records before refusing one; the zero count hides them from
    // GAMEAUDIO_BankEntry.
    d.count = count < 0 ? 0 : count;
}

}  // namespace

int32_t GAMEAUDIO_ParseBankDirectory(const uint8_t* bytes, size_t size, uint32_t bankSize, int32_t maxEntries,
                                     uint32_t* records) {
    size_t n = size / 8;
    // Tested before the cast below, which would turn a negative limit into a huge one.
    if (maxEntries < 0) return -1;
    if (n > static_cast<size_t>(maxEntries)) n = static_cast<size_t>(maxEntries);
    for (size_t i = 0; i < n; ++i) {
        // Comparing the length with what remains after the offset avoids a sum that could wrap: in
        // a bank of 1000 bytes, offset 900 leaves 100, so a length of 200 refuses the whole
        // directory.
        const uint32_t offset = word(bytes + i * 8);
        const uint32_t length = word(bytes + i * 8 + 4);
        // Records drive segment loads, and some banks come from the peer.
        if (length > GAMEAUDIO_MAXCLIP || offset > bankSize || length > bankSize - offset) return -1;
        records[i * 2] = offset;
        records[i * 2 + 1] = length;
    }
    return static_cast<int32_t>(n);
}

void GAMEAUDIO_LoadStadiumBanks() {
    for (int32_t b = 0; b < GAMEAUDIO_BANKCOUNT; ++b) readDirectory(b);
}

// The records stay in place; the zero count alone makes GAMEAUDIO_BankEntry answer null.
void GAMEAUDIO_FreeStadiumBanks() {
    for (Directory& d : directories) {
        d.count = 0;
        d.path.clear();
        d.path.shrink_to_fit();
    }
}

int32_t GAMEAUDIO_BankClipCount(int32_t bank) {
    if (bank < 0 || bank >= GAMEAUDIO_BANKCOUNT) return 0;
    return directories[bank].count;
}

// The pointer goes into the static table, so the next GAMEAUDIO_LoadStadiumBanks can change the
// record under a caller that keeps it.
const uint32_t* GAMEAUDIO_BankEntry(int32_t bank, int32_t entry) {
    if (bank < 0 || bank >= GAMEAUDIO_BANKCOUNT) return nullptr;
    const Directory& d = directories[bank];
    if (entry < 0 || entry >= d.count || d.records[entry][1] == 0) return nullptr;
    return d.records[entry];
}

int32_t GAMEAUDIO_PlayBankClip(int32_t bank, int32_t entry) {
    const uint32_t* record = GAMEAUDIO_BankEntry(bank, entry);
    if (!record) return -1;
    return GAMEAUDIO_PlayStream(directories[bank].path.c_str(), record, 0);
}

int32_t GAMEAUDIO_PlayBankClipFadeIn(int32_t bank, int32_t entry, int32_t delay) {
    const uint32_t* record = GAMEAUDIO_BankEntry(bank, entry);
    if (!record) return -1;
    return GAMEAUDIO_PlayStreamFadeIn(directories[bank].path.c_str(), record, delay);
}

namespace {
// One shared point: each placement overwrites it, and GAMEAUDIO_HecklerPoint hands out its
// address, not a copy.
int32_t hecklerPoint[3];
}

void GAMEAUDIO_PlaceHeckler() { GAMEAUDIO_RandomCloseStandPoint(hecklerPoint); }
const int32_t* GAMEAUDIO_HecklerPoint() { return hecklerPoint; }

// Takes clips 0..3, while the timed heckle of kind 8 draws from 0..4. With 16 or more voices
// active the request is dropped, not delayed.
void GAMEAUDIO_PlayUserTaunt(int32_t n) {
    if (GAMEAUDIO_BankClipCount(GAMEAUDIO_BANK_USER) == 0 || n < 0 || n > 3) return;
    if (!GAMEAUDIO_StreamedAudioAvailable() || GAMEAUDIO_CountActiveVoices() >= 16) return;
    GAMEAUDIO_PlaceHeckler();
    GAMEAUDIO_SetStreamVolumeRaw(127);
    GAMEAUDIO_PlayBankClip(GAMEAUDIO_BANK_USER, n);
}

void GAMEAUDIO_PlayOpponentTaunt(int32_t n) {
    if (GAMEAUDIO_BankClipCount(GAMEAUDIO_BANK_OPPONENT) == 0 || n < 0 || n > 3) return;
    if (!GAMEAUDIO_StreamedAudioAvailable()) return;
    GAMEAUDIO_PlaceHeckler();
    GAMEAUDIO_SetStreamVolumeRaw(127);
    GAMEAUDIO_PlayBankClip(GAMEAUDIO_BANK_OPPONENT, n);
}

namespace {

// Groups of the random PA clips; neighbouring groups share their end entries.
constexpr int32_t kPAGroups[4][2] = {{0, 11}, {11, 25}, {25, 67}, {67, 108}};
constexpr int32_t kPATries = 8;

uint8_t paGroupUsed[4];
uint8_t paEntryUsed[109];

// Draws until it meets an unused group, eight times at most. When every draw hits a used one, all
// marks are cleared and the last group drawn is returned unmarked, so it can come up again at
// once.
int32_t pickPAGroup() {
    int32_t g = 0;
    for (int32_t t = 0; t < kPATries; ++t) {
        g = GAMEAUDIO_RandomBelow(4);
        const uint8_t was = paGroupUsed[g];
        paGroupUsed[g] = 1;
        if (!was) return g;
    }
    std::memset(paGroupUsed, 0, sizeof paGroupUsed);
    return g;
}

}  // namespace

void GAMEAUDIO_ClearPAUsed() { std::memset(paEntryUsed, 0, sizeof paEntryUsed); }
void GAMEAUDIO_ClearPAGroups() { std::memset(paGroupUsed, 0, sizeof paGroupUsed); }
int32_t GAMEAUDIO_PAGroupUsed(int32_t g) { return paGroupUsed[g & 3]; }

int32_t GAMEAUDIO_PickPAEntry() {
    const int32_t* group = kPAGroups[pickPAGroup()];
    int32_t e = GAMEAUDIO_RandomInRange(group[0], group[1]);
    // After eight redraws a used entry is accepted, so a group whose entries have all been played
    // repeats itself instead of looping forever. These marks last until GAMEAUDIO_ClearPAUsed.
    for (int32_t t = 0; t < kPATries && paEntryUsed[e]; ++t) e = GAMEAUDIO_RandomInRange(group[0], group[1]);
    paEntryUsed[e] = 1;
    return e;
}

int32_t GAMEAUDIO_PlayPAClip() {
    // Picked ahead of the tests, so the group and entry are marked used even when no clip is
    // played.
    const int32_t entry = GAMEAUDIO_PickPAEntry();
    if (!GAMEAUDIO_StreamedAudioAvailable() || GAMEAUDIO_IsTargetContest()) return 0;
    GAMEAUDIO_SetStreamVolume(105, 32768, 0);
    GAMEAUDIO_PlayBankClip(GAMEAUDIO_BANK_PA, entry);
    return 1;
}

int32_t GAMEAUDIO_IdlePAClip(int32_t, int32_t) {
    GAMEAUDIO_crowd.lastActivity = GAMEAUDIO_crowd.current;
    // GAMEAUDIO_PlayPAClip makes this test too, but after picking; testing here first leaves the
    // used marks alone during a target contest.
    if (!GAMEAUDIO_IsTargetContest()) GAMEAUDIO_PlayPAClip();
    return GAMEAUDIO_RandomInRange(4000, 6000);
}
