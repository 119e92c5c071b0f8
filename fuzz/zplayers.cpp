// Arbitrary zplayers.att bytes: the parse refuses what it cannot hold, and every accessor of
// an accepted file stays inside it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/league/player.h"
#include "tests/support/league_files.h"

// Offers a player file to the parser and, once it is accepted, reads names, records, statistics,
// body scale and key for a dozen ids. The seeds are the sample file and two written with different
// counts, 0 and 825. The accepted data is cleared again before the next input.
void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    out.push_back(league_files::sample_player_file());
    out.push_back(league_files::write_player_file(league_files::sample_players(), 0));
    out.push_back(league_files::write_player_file(league_files::sample_players(), 825));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!PLAYER_SetAttributeData(data, size)) return 0;
    const int32_t n = PLAYER_FullRecordCount();
    int32_t ids[12] = {0, 368, 369, 824, n - 1, n, n + 1};
    // Bytes from the end of the input choose five more ids within 0..824: a byte of 200 at k = 7
    // gives 1407 % 825 = 582.
    for (int k = 7; k < 12; ++k) ids[k] = size > static_cast<size_t>(k) ? (data[size - k] * 7 + k) % 825 : k;
    for (int32_t id : ids) {
        // With no full records n - 1 is -1, which is skipped here; ids at or past n still go
        // through.
        if (id < 0 || id >= PLAYER_BUILTIN_COUNT) continue;
        char name[32];
        PLAYER_GetName(id, name);
        PlayerRecord r;
        PLAYER_GetBaseRecord(id, &r);
        PitcherRecord p;
        PLAYER_GetBasePitcherRecord(id, &p);
        for (int32_t f = 51; f <= 98; ++f) PLAYER_GetPitcherField(&p, f);
        BattingStats b;
        PLAYER_GetBaseBattingStats(id, &b, 1);
        PitchingStats s{};
        PLAYER_GetBasePitchingStats(id, &s, 1);
        int32_t sx, sy;
        PLAYER_ComputeBodyScale(&sx, &sy, PLAYER_GetRecordField(&r, 4), PLAYER_GetRecordField(&r, 3));
        PLAYER_GetKey(id);
    }
    PLAYER_ClearAttributeData();
    return 0;
}
