// Arbitrary topten.bin bytes: a file of any other size is refused, an accepted one is read
// back entry by entry with every name cut to its field, and new contest results are
// ranked into lists whose entries came from the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "tests/support/league_files.h"

namespace {

uint32_t fixed_clock() { return 300000000u; }

// The sample league, loaded once: contest results take their names from its rosters.
void start_league() {
    static bool started = false;
    if (started) return;
    started = true;
    SETTINGS_SetClockSource(fixed_clock);
    static auto* files = new league_files::MemoryFiles;
    files->put_sample_league();
    PLAYER_LoadAttributes();
    static std::vector<uint8_t> match(MATCH_STATE_SIZE);
    LEAGUE_BindMatchState(match.data());
    LEAGUE_Init();
}

uint32_t word_at(const uint8_t* data, size_t size, size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v |= uint32_t(data[(at + k) % size]) << (8 * k);
    return v;
}

void read_back() {
    for (int list = 0; list < 2; ++list) {
        LEAGUE_HasTopTen(list);
        for (int32_t place = -1; place <= 10; ++place) {
            uint8_t out[46];
            LEAGUE_GetTopTenEntry(place, out, list);
            if (out[31] != 0) __builtin_trap();
        }
    }
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    DerbyEntry derby[10] = {};
    TargetEntry target[10] = {};
    out.push_back(league_files::write_topten(derby, target));
    for (int i = 0; i < 10; ++i) {
        std::strcpy(derby[i].name, "Abel Harrowby");
        std::memcpy(derby[i].tag, "AHW", 4);
        derby[i].homeRuns = static_cast<uint16_t>(i + 1);
        derby[i].longest = static_cast<uint16_t>(300 + i * 10);
        std::strcpy(target[i].name, "Fenn Sallow");
        std::memcpy(target[i].tag, "---", 4);
        target[i].points = static_cast<uint32_t>(1000 * (i + 1));
        target[i].targets = static_cast<uint16_t>(i);
    }
    out.push_back(league_files::write_topten(derby, target));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_league();
    const bool taken = LEAGUE_ApplyTopTenFile(data, size) != 0;
    if (taken != (size == LEAGUE_TOPTEN_FILE_SIZE)) __builtin_trap();
    if (!taken || size == 0) return 0;
    read_back();
    // Results drawn from the file rank against its own entries, in both contests.
    uint8_t setup[16] = {2, 0, 0, 0, 1, 7, 8, 0, 0, 0, 0};
    for (uint8_t contest : {0, 2}) {
        setup[2] = contest;
        LEAGUE_ContestResult results[2];
        for (int k = 0; k < 2; ++k) {
            const size_t at = size_t(k) * 16 + contest;
            results[k] = {uint16_t(word_at(data, size, at)),     uint16_t(word_at(data, size, at + 2)),
                          uint16_t(word_at(data, size, at + 4)), word_at(data, size, at + 6),
                          word_at(data, size, at + 10),          word_at(data, size, at + 14)};
        }
        LEAGUE_UpdateTopTen(results, setup);
        read_back();
    }
    return 0;
}
