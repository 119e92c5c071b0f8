// Arbitrary bytes as the game hit file, the match hit file and the season store: loading
// never writes past the hit list, extraction only finds hits of the listed players, and a
// merge either stops with nothing made or gives a whole store that holds every old and new
// hit.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/ingame/charthits.h"
#include "game/ingame/chartstore.h"
#include "tests/support/chartwriter.h"

namespace {

// The input is split in three by its first four bytes: tpf, gpf, the rest the store.
struct Parts {
    std::vector<uint8_t> tpf, gpf, cdu;
};

Parts split(const uint8_t* data, size_t size) {
    Parts p;
    if (size < 4) return p;
    size_t a = size_t(data[0] | (data[1] << 8)), b = size_t(data[2] | (data[3] << 8));
    data += 4, size -= 4;
    a = a < size ? a : size;
    p.tpf.assign(data, data + a);
    b = b < size - a ? b : size - a;
    p.gpf.assign(data + a, data + a + b);
    p.cdu.assign(data + a + b, data + size);
    return p;
}

void put16(std::vector<uint8_t>& out, size_t v) {
    out.insert(out.end(), {uint8_t(v & 0xFF), uint8_t(v >> 8)});
}

size_t storedHits(const std::vector<uint16_t>& store, size_t cells) {
    size_t hits = 0, at = 0;
    for (size_t c = 0; c < cells && at < store.size(); ++at) {
        if (CHART_CodePlayer(store[at]) != CHART_NO_PLAYER) ++hits;
        if (CHART_CodeEndsCell(store[at])) ++c;
    }
    return hits;
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    const std::vector<uint8_t> tpf =
        chartwriter::hitFile({CHART_MakeHitRecord(3, -128, 0, 1), CHART_MakeHitRecord(4, 127, 255, 9),
                              CHART_MakeHitRecord(3, 0, 9, 99)});
    const std::vector<uint8_t> gpf = chartwriter::hitFile({CHART_MakeHitRecord(5, 1, 1, 5)});
    chartwriter::Cells cells = chartwriter::emptyCells();
    cells[0] = {chartwriter::code(3, 2), chartwriter::code(6, 4)};
    cells[65535] = {chartwriter::code(4, 0)};
    const std::vector<uint8_t> cdu = chartwriter::storeBytes(cells);
    std::vector<uint8_t> whole;
    put16(whole, tpf.size());
    put16(whole, gpf.size());
    whole.insert(whole.end(), tpf.begin(), tpf.end());
    whole.insert(whole.end(), gpf.begin(), gpf.end());
    whole.insert(whole.end(), cdu.begin(), cdu.end());
    out.push_back(whole);
    out.push_back(std::vector<uint8_t>(whole.begin(), whole.begin() + 40));  // a store cut short
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Parts p = split(data, size);
    const std::vector<SprayHitRecord> game = CHART_RecordsOfBytes(p.tpf.data(), p.tpf.size());
    const std::vector<SprayHitRecord> match = CHART_RecordsOfBytes(p.gpf.data(), p.gpf.size());
    if (game.size() != p.tpf.size() / 5 || match.size() != p.gpf.size() / 5) __builtin_trap();

    CHART_ClearSprayHits();
    CHART_AddPlayerHits(match, CHART_EVERY_PLAYER);
    CHART_AddPlayerHits(game, CHART_EVERY_PLAYER);
    const size_t loaded = game.size() + match.size();
    if (CHART_SprayHits.count != int32_t(loaded < 1024 ? loaded : 1024)) __builtin_trap();

    const std::vector<uint16_t> store = CHART_CodesOfBytes(p.cdu.data(), p.cdu.size());
    const int32_t ids[3] = {3, -1, 1023};
    for (const SprayHitRecord& r : CHART_ExtractStore(store, ids, 3))
        if (CHART_RecordPlayer(r) != 3) __builtin_trap();

    std::vector<uint16_t> merged = {0xABCD};
    if (!CHART_MergeStore(store, game.data(), game.size(), &merged)) {
        if (merged.size() != 1 || merged[0] != 0xABCD) __builtin_trap();
        return 0;
    }
    // A whole store: 65,536 cells ending exactly at its last code.
    size_t cells = 0;
    for (const uint16_t code : merged) cells += CHART_CodeEndsCell(code) ? 1 : 0;
    if (cells != size_t(CHART_STORE_CELLS) || !CHART_CodeEndsCell(merged.back())) __builtin_trap();
    size_t newHits = 0;
    for (const SprayHitRecord& r : game) newHits += (CHART_RecordPlayer(r) & 1023) != CHART_NO_PLAYER ? 1 : 0;
    if (storedHits(merged, CHART_STORE_CELLS) != storedHits(store, CHART_STORE_CELLS) + newHits)
        __builtin_trap();
    return 0;
}
