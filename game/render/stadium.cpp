/*
 * Holds the table of parks and serves what hangs on the chosen record: lighting letter, cover
 * code, wind and archive. STADIUM_Select points STADIUM_Current at a record, and the wind roll and
 * STADIUM_Load read it from there, so the selection comes first. The wind roll combines the
 * record's packed codes with the settings and random sums and writes to MATCH_state. Loading
 * copies four files out of one archive, has the park built from them, drops the copies and then
 * loads the uniforms; STADIUM_Free takes the park down again.
 */
#include "game/render/stadium.h"

#include <cstdio>
#include <cstring>

#include "game/league/settings.h"
#include "game/match/ballwall.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/render/moveobj.h"
#include "game/render/polyfx.h"
#include "game/render/stadiumobj.h"
#include "game/render/stadtex.h"
#include "game/render/uniform.h"
#include "game/render/stadload.h"
#include "game/shell/datadirs.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/locatbig.h"
#include "tolm/cmn/mem.h"

namespace {

// Bit layout: dir 0-3, a 4-7, b 8-12, a2 13-16, b2 17-21, arc 24-25, cover 26-27, marks 28. Each
// value is masked to its field, so one that is too large loses its high bits instead of spilling
// into its neighbour. STADIUM_RollWind and STADIUM_CoverCode shift by the same amounts, so the
// layout changes in all of them together.
constexpr uint32_t pack(uint32_t dir, uint32_t a, uint32_t b, uint32_t a2, uint32_t b2, uint32_t arc,
                        uint32_t cover, uint32_t marks) {
    return (dir & 15) | ((a & 15) << 4) | ((b & 31) << 8) | ((a2 & 15) << 13) | ((b2 & 31) << 17) |
           ((arc & 3) << 24) | ((cover & 3) << 26) | ((marks & 1) << 28);
}

// The two cover bits of the packed word, 3 << 26; nonzero under this mask means cover code 1, 2 or
// 3.
constexpr uint32_t COVERED_BITS = 0x0C000000u;

}  // namespace

// Invented parks; covered ones have no time-of-day variants.
const StadiumRecord STADIUM_Table[STADIUM_COUNT] = {
    {"ambr", 0xFF5A8FD8, 0xFF3C7A2E, pack(0, 3, 6, 2, 4, 0, 0, 1), 0, 0},
    {"bwtr", 0xFF6A9AE0, 0xFF3A762C, pack(1, 4, 8, 3, 5, 0, 0, 1), 1, 0},
    {"cedr", 0xFF5C92D6, 0xFF407E30, pack(2, 2, 5, 2, 3, 1, 0, 1), 2, 0},
    {"dunm", 0xFF5080C8, 0xFF386F2A, pack(3, 5, 9, 4, 6, 0, 0, 1), 3, 0},
    {"elmh", 0xFF6FA2E4, 0xFF42822F, pack(4, 3, 7, 2, 5, 0, 0, 1), 4, 0},
    {"fxrn", 0xFF5890DA, 0xFF3B782D, pack(5, 6, 10, 4, 7, 0, 0, 1), 5, 0},
    {"glnw", 0xFF6495DC, 0xFF3D7B2F, pack(6, 2, 4, 1, 3, 0, 0, 1), 6, 0},
    {"hrbr", 0xFF5E8ED2, 0xFF3F7D2E, pack(7, 7, 12, 5, 8, 2, 0, 1), 7, 0},
    {"irnv", 0xFF4A7BC2, 0xFF357028, pack(8, 0, 0, 0, 0, 0, 1, 1), 8, 0},
    {"jnpr", 0xFF6C9FE2, 0xFF41802F, pack(9, 4, 7, 3, 6, 0, 0, 1), 9, 0},
    {"kstl", 0xFF5A8CD4, 0xFF3A772C, pack(0, 5, 8, 3, 6, 0, 0, 1), 10, 0},
    {"lkvw", 0xFF6699DE, 0xFF44842F, pack(1, 8, 14, 6, 10, 0, 0, 1), 11, 0},
    {"mdow", 0xFF5B8ED6, 0xFF3C792D, pack(2, 3, 6, 2, 4, 0, 0, 1), 12, 0},
    {"nrth", 0xFF5586CE, 0xFF37722B, pack(3, 4, 9, 3, 6, 1, 0, 1), 13, 0},
    {"okpt", 0xFF689CE0, 0xFF43832F, pack(4, 2, 5, 1, 4, 0, 0, 1), 14, 0},
    {"pnrg", 0xFF5D90D8, 0xFF3E7C2E, pack(5, 6, 11, 4, 8, 0, 0, 1), 15, 0},
    {"qrry", 0xFF4C7EC4, 0xFF367129, pack(6, 0, 0, 0, 0, 0, 2, 1), 16, 0},
    {"rvbd", 0xFF6A9DE2, 0xFF42812F, pack(7, 5, 9, 4, 7, 0, 0, 1), 17, 0},
    {"sndy", 0xFF5F92DA, 0xFF3F7E2E, pack(8, 3, 5, 2, 4, 0, 0, 1), 18, 0},
    {"tmbr", 0xFF5688D0, 0xFF38742B, pack(9, 7, 13, 5, 9, 0, 0, 1), 19, 0},
    {"unvl", 0xFF6B9EE2, 0xFF43822F, pack(0, 4, 6, 3, 5, 0, 0, 1), 20, 0},
    {"vlly", 0xFF5C8FD6, 0xFF3D7A2D, pack(1, 2, 4, 2, 3, 0, 0, 1), 21, 0},
    {"wlwn", 0xFF5384CC, 0xFF36712A, pack(2, 6, 10, 4, 7, 2, 0, 1), 22, 0},
    {"xctr", 0xFF4D80C6, 0xFF37722A, pack(3, 0, 0, 0, 0, 0, 3, 1), 23, 0},
    {"yrdl", 0xFF699BE0, 0xFF41812F, pack(4, 5, 8, 3, 6, 0, 0, 1), 24, 0},
    {"zphr", 0xFF5E91D8, 0xFF3E7C2E, pack(5, 3, 7, 2, 5, 0, 0, 1), 25, 0},
    {"arch", 0xFF5789D2, 0xFF39752C, pack(6, 4, 9, 3, 6, 0, 0, 1), 26, 0},
    {"blfs", 0xFF6DA0E4, 0xFF44842F, pack(7, 6, 12, 4, 8, 0, 0, 1), 27, 0},
    {"crst", 0xFF5B8DD4, 0xFF3C792D, pack(8, 2, 5, 2, 4, 0, 0, 1), 28, 0},
    {"dltn", 0xFF5587CE, 0xFF37732B, pack(9, 5, 10, 4, 7, 0, 0, 1), 29, 0},
    {"emrl", 0xFF6497DC, 0xFF40802E, pack(0, 3, 6, 3, 6, 0, 0, 1), 30, 0},
    {"frst", 0xFF5C8ED6, 0xFF3D7A2D, pack(1, 4, 7, 3, 5, 0, 0, 1), 31, 0},
    {"grnt", 0xFF5385CC, 0xFF36712A, pack(2, 5, 9, 4, 6, 0, 0, 1), 32, 0},
    {"hlnd", 0xFF6A9CE0, 0xFF42812F, pack(3, 2, 4, 1, 3, 0, 0, 1), 33, 0},
    {"dr01", 0xFF6FA3E6, 0xFF45852F, pack(4, 0, 0, 0, 0, 0, 0, 0), 34, 0},
    {"dr02", 0xFF5A8CD4, 0xFF3B782D, pack(5, 0, 0, 0, 0, 0, 0, 0), 35, 0},
    {"dr03", 0xFF6497DC, 0xFF40802E, pack(6, 0, 0, 0, 0, 0, 0, 0), 36, 0},
    {"dr04", 0xFF5587CE, 0xFF37732B, pack(7, 0, 0, 0, 0, 0, 0, 0), 37, 0},
};

// Starts at record 0, so it can be read before any selection. It points into the constant table
// and is not freed.
const StadiumRecord* STADIUM_Current = &STADIUM_Table[0];
int32_t STADIUM_NetWind[3] = {0, 0, 0};
int32_t STADIUM_MipLevels = 0;

void STADIUM_Select(int32_t id) { STADIUM_Current = &STADIUM_Table[id >= 0 && id < STADIUM_COUNT ? id : 0]; }

int32_t STADIUM_CoverCode(const StadiumRecord* record) {
    return static_cast<int32_t>((record->packed >> 26) & 3);
}

// The letter goes into the names of the .3lt and .3ob files. A covered park answers D whatever the
// lighting setting, since it has just that one variant.
char STADIUM_LightingLetter() {
    if ((STADIUM_Current->packed & COVERED_BITS) != 0) return 'D';
    switch (SETTINGS_block.lightingCode) {
    case 2: return 'L';
    case 3: return 'N';
    default: return 'D';
    }
}

int32_t STADIUM_MipLevelsForClass(int32_t renderClass) {
    if (renderClass == 1 || renderClass == 3) return 5;
    return renderClass == 5 ? 3 : 0;
}

namespace {

// Four 14-bit rolls add up to 0..65532, a 16.16 fraction just under 1. The sum gathers around the
// middle, 32766, so extreme values are rare.
int32_t rollSum() {
    int32_t sum = 0;
    for (int i = 0; i < 4; ++i) sum += static_cast<int32_t>(MATCH_RandomNext() & 0x3FFF);
    return sum;
}

// A 16.16 product, rounded (halves up).
int64_t mul16(int64_t a, int64_t b) { return (a * b + 0x8000) >> 16; }

}  // namespace

// All three values are rolled whichever park is played; STADIUM_RollWind later uses either the
// second or the third, depending on the direction code.
void STADIUM_RollNetWind(int32_t out[3]) {
    out[0] = rollSum();
    out[1] = MATCH_Rand15() & 0xFFFF;
    out[2] = rollSum();
}

void STADIUM_RollWind() {
    if (SETTINGS_block.windOption == 0) {
        MATCH_state.windSpeed = 0;
        MATCH_state.windDirection = 0;
        return;
    }
    const uint32_t word = STADIUM_Current->packed;
    const uint8_t code = SETTINGS_block.lightingCode;
    // Lighting codes 0, 1 and 6 take the second pair of wind codes, the others the first. For
    // "ambr" that is 2 and 4 against 3 and 6.
    const bool daylight = code == 0 || code == 1 || code == 6;
    const int64_t a = daylight ? (word >> 13) & 15 : (word >> 4) & 15;
    const int64_t b = daylight ? (word >> 17) & 31 : (word >> 8) & 31;
    const bool net = SETTINGS_block.netGame != 0;
    const int64_t r = net ? STADIUM_NetWind[0] : rollSum();
    const int64_t inner = 4 * a - b + mul16(2 * b - a, r);
    // inner is a whole number and r a fraction in 65536ths. Their product times 167563 soon passes
    // 32 bits, hence the 64-bit arithmetic until the final cast.
    MATCH_state.windSpeed = static_cast<int32_t>(mul16(inner * r, 167563));
    const uint32_t dirCode = word & 15;
    // Code 9 has no prevailing direction: the roll is taken as it comes.
    if (dirCode == 9) {
        MATCH_state.windDirection = net ? STADIUM_NetWind[1] : MATCH_Rand15();
    } else {
        const int64_t r2 = net ? STADIUM_NetWind[2] : rollSum();
        // Each code turns the wind by 8192, an eighth of the 65536 turn, and the mask wraps
        // negative results. With r2 = 32766, code 0 gives 16382 and code 2 gives -2, which wraps
        // to 65534.
        MATCH_state.windDirection = static_cast<int32_t>((r2 - int64_t{dirCode} * 8192 - 16384) & 0xFFFF);
    }
}

namespace {

// The entries follow the order of the names in STADIUM_Load: .FSH, .3tx, .3lt, .3ob. A null
// pointer marks a file that was not copied, so the struct must start zeroed.
struct ArchiveFiles {
    uint8_t* data[4];
    size_t size[4];
};

void freeFiles(ArchiveFiles* files) {
    for (uint8_t*& block : files->data) {
        if (block != nullptr) MEM_free(block);
        block = nullptr;
    }
}

// Copies the four files out of the archive, each into a block of its own (so that its
// records are aligned); a missing one is refused by name.
bool loadFiles(const uint8_t* archive, size_t bytes, const char names[4][16], ArchiveFiles* out) {
    for (int i = 0; i < 4; ++i) {
        uint32_t offset = 0, size = 0;
        // An empty file counts as missing. The offset is tested before the subtraction, because
        // bytes - offset would wrap round for an offset past the end.
        if (BIG_findentryin(archive, bytes, bytes, names[i], 0, &offset, &size) == nullptr || size == 0 ||
            offset > bytes || bytes - offset < size) {
            SYS_ABORT("STADIUM_Load - stadium file %s missing", names[i]);
            return false;
        }
        out->data[i] =
            static_cast<uint8_t*>(MEM_alloc(names[i], static_cast<int32_t>(size), MEM_defaultflags));
        // Blocks copied before a failure stay in out; the caller releases them with freeFiles.
        if (out->data[i] == nullptr) return false;
        std::memcpy(out->data[i], archive + offset, size);
        out->size[i] = size;
    }
    return true;
}

}  // namespace

int STADIUM_Load() {
    const char* stem = STADIUM_Current->stem;
    const char letter = STADIUM_LightingLetter();
    char names[4][16];
    std::snprintf(names[0], sizeof names[0], "%s.FSH", stem);
    std::snprintf(names[1], sizeof names[1], "%s.3tx", stem);
    // Only the light and object files vary with the lighting: "ambr" at code 3 reads ambr.FSH,
    // ambr.3tx, ambrN.3lt and ambrN.3ob from xambr.viv.
    std::snprintf(names[2], sizeof names[2], "%s%c.3lt", stem, letter);
    std::snprintf(names[3], sizeof names[3], "%s%c.3ob", stem, letter);
    char archiveName[16];
    std::snprintf(archiveName, sizeof archiveName, "%c%s.viv", 'x', stem);
    const char* path = APP_VexhalStadiumPath(archiveName);
    auto* archive = static_cast<uint8_t*>(FILE_load_report(path, MEM_defaultflags));
    if (archive == nullptr) return 0;
    const auto bytes = static_cast<size_t>(MEM_size(archive));
    ArchiveFiles files{};
    const bool loaded = loadFiles(archive, bytes, names, &files);
    MEM_free(archive);
    int ok = 0;
    if (loaded)
        ok = STADIUM_BuildFromImages(files.data[0], files.size[0], files.data[1], files.size[1],
                                     files.data[2], files.size[2], files.data[3], files.size[3]);
    // The copies go whether or not the build succeeded, so nothing that outlives this call may
    // keep using pointers into them.
    freeFiles(&files);
    // The figures are dressed last, from the uniform files of the match's teams.
    if (ok) ok = UNIFORM_LoadTextures();
    return ok;
}

void STADIUM_Free() {
    UNIFORM_Free();
    STADIUM_FreePolygons();
    STADIUM_FreeTextures();
    STADIUM_FreePolyEffects(STADIUM_Objects.effects);
    // STADIUM_FreeObjects leaves the effects pointer alone, so it is cleared here, or a second
    // call would free the same effects again.
    STADIUM_Objects.effects = nullptr;
    STADIUM_FreeObjects(&STADIUM_Objects);
    STADIUM_FreeWalls();
    // STADIUM_LoadObjects fills only as many headers as it finds and clears none, so entries left
    // here would carry over into a park with fewer of them.
    std::memset(STADIUM_WallHeaders, 0, sizeof STADIUM_WallHeaders);
}

// The stadium's sound set is not loaded yet: the sound stays dry.
void STADIUM_ApplyReverb() {}
