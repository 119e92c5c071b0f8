/*
 * Ends the process, and writes the remembered options as a check value followed by a fixed block.
 * A save fills the block from the settings, then from the bound match state, computes the check
 * over the result and writes both. The block is static, so bytes a save does not set keep their
 * earlier value.
 */
#include "game/shell/appexit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/shell/datadirs.h"
#include "tolm/cmn/abort.h"

namespace {

// Match-state bytes the file keeps: the contest's option bits, taken only while a
// home-run contest was the last match run.
constexpr int32_t kMatchContestRun = 0x18411;
constexpr int32_t kMatchContestOptions = 0x1846E;

uint8_t g_block[APP_REMOPT_BLOCK];
const uint8_t* g_match = nullptr;

void put_u32(uint8_t* out, uint32_t v) {
    for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(v >> (8 * b));
}

void fill_match_bytes(uint8_t* block) {
    // Without a contest run, byte 176 keeps what an earlier save put there.
    if (g_match && g_match[kMatchContestRun]) block[176] = g_match[kMatchContestOptions];
    // These eight bytes run from 196 to 203, the end of the block.
    if (g_match) std::memcpy(block + 196, g_match + MATCH_PAD_SIDES, 8);
}

}  // namespace

void APP_FillRemOptBlock(uint8_t* block, const GameSettings& s) {
    // File offset k is block byte k - 4.
    const uint8_t bytes[10] = {s.innings,       s.difficultyLevel, s.errorsOption,    s.gameOptions[1],
                               s.windOption,    s.weatherChoice,   s.timeOfDayChoice, s.cameraView[0],
                               s.cameraView[1], s.gameOptions[0]};
    std::memcpy(block + 0, bytes, sizeof bytes);
    for (int t = 0; t < 33; ++t) put_u32(block + 12 + 4 * t, s.teamRewards[t]);
    put_u32(block + 180, s.rewardsEarned);
    put_u32(block + 184, s.legendsUnlocked);
    block[188] = s.bonusStadiums;
    block[189] = s.extraTeams;
    put_u32(block + 192, s.difficultyWord);
}

// Covers the whole block, so it must run after the last byte is set.
void APP_RemOptCheck(const uint8_t* block, uint8_t* check) {
    put_u32(check, APP_OptionsChecksum(block, APP_REMOPT_BLOCK));
}

void APP_Exit() { SYS_exit(); }

void APP_ExitFailed(const char* message) {
    std::fprintf(stderr, "%s\n", message ? message : "");
    std::fflush(stderr);
    std::exit(1);
}

uint32_t APP_OptionsChecksum(const uint8_t* bytes, int32_t n) {
    if (!bytes || n <= 0) return 0;
    uint16_t sum = 0, mix = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t b = bytes[i];
        const int k = (n - 1 - i) % 8;
        // The largest term is 255 << 7 = 32640, so the xor loses no bits, while the sum wraps at
        // 65536. For the bytes 0, 2 the sum is (1 << 1) + 2 = 4 and the xor is 2, giving
        // 0x00040002.
        mix = static_cast<uint16_t>(mix ^ (b << k));
        sum = static_cast<uint16_t>(sum + ((b ? b : 1) << k));
    }
    return (uint32_t{sum} << 16) | mix;
}

int APP_SaveRemOpt() {
    APP_FillRemOptBlock(g_block, *SETTINGS_Get());
    fill_match_bytes(g_block);
    uint8_t check[4];
    APP_RemOptCheck(g_block, check);
    FILE* file = std::fopen(APP_DataPath("remopt.bin"), "wb");
    if (!file) return 0;
    bool whole = std::fwrite(check, 1, 4, file) == 4 &&
                 std::fwrite(g_block, 1, APP_REMOPT_BLOCK, file) == APP_REMOPT_BLOCK;
    // Closing comes first, so the file is closed after a short write too, and a failed flush
    // counts as failure.
    return std::fclose(file) == 0 && whole ? 1 : 0;
}

// Keeps the pointer, not a copy: the state must outlive later saves.
void APP_SetRemOptMatchState(const uint8_t* state) { g_match = state; }
