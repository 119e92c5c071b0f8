/*
 * Packs hits into 16-bit codes on a 256 by 256 grid of angle and distance, and reads them back. A
 * merge walks the grid once, putting a game's new hits ahead of each cell's old codes, and an
 * extract walks the same order to rebuild records for chosen players. No cell index is stored:
 * position comes solely from counting the codes whose low bit ends a cell, so both walks must take
 * rows and columns in the same order.
 */
#include "game/ingame/chartstore.h"

#include <algorithm>

SprayHitRecord CHART_MakeHitRecord(uint16_t player, int8_t angle, uint8_t distance, uint8_t kind) {
    return SprayHitRecord{{uint8_t(player & 0xFF), uint8_t(player >> 8)}, angle, distance, kind};
}

uint16_t CHART_RecordPlayer(const SprayHitRecord& r) { return uint16_t(r.player[0] | (r.player[1] << 8)); }

std::vector<SprayHitRecord> CHART_RecordsOfBytes(const uint8_t* bytes, size_t size) {
    std::vector<SprayHitRecord> records(size / sizeof(SprayHitRecord));
    for (size_t i = 0; i < records.size(); ++i) {
        const uint8_t* b = bytes + i * sizeof(SprayHitRecord);
        records[i] = CHART_MakeHitRecord(uint16_t(b[0] | (b[1] << 8)), int8_t(b[2]), b[3], b[4]);
    }
    return records;
}

std::vector<uint16_t> CHART_CodesOfBytes(const uint8_t* bytes, size_t size) {
    std::vector<uint16_t> codes(size / 2);
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return codes;
}

std::vector<uint8_t> CHART_BytesOfCodes(const std::vector<uint16_t>& codes) {
    std::vector<uint8_t> bytes(codes.size() * 2);
    for (size_t i = 0; i < codes.size(); ++i) {
        bytes[2 * i] = uint8_t(codes[i] & 0xFF);
        bytes[2 * i + 1] = uint8_t(codes[i] >> 8);
    }
    return bytes;
}

std::vector<uint16_t> CHART_EmptyStore() {
    return std::vector<uint16_t>(CHART_STORE_CELLS, CHART_EMPTY_CELL);
}

namespace {

constexpr int32_t kBands = 16;  // rows of angle share a bucket by sixteens

// The game's hits by distance and band of angle, each list newest first.
struct Buckets {
    std::vector<int32_t> head, next;
    Buckets(const SprayHitRecord* hits, size_t count) : head(CHART_STORE_ROWS * kBands, -1), next(count, -1) {
        for (size_t i = 0; i < count; ++i) {
            // Distance 200 and angle -3 give row 125, band 7 and bucket 200 * 16 + 7 = 3207. A
            // bucket spans 16 rows, so its reader must still compare the exact row.
            int32_t& h = head[hits[i].distance * kBands + (hits[i].angle + 128) / kBands];
            next[i] = h;
            h = int32_t(i);
        }
    }
};

uint16_t codeOf(const SprayHitRecord& r) {
    // Player 5 with kind 2 gives 8192 + 20 = 8212. The low bit stays clear here because the last
    // code of a cell is known only once the cell is complete.
    return uint16_t(((r.kind & 15) << 12) | ((CHART_RecordPlayer(r) & 1023) << 2));
}

}  // namespace

bool CHART_MergeStore(const std::vector<uint16_t>& old, const SprayHitRecord* hits, size_t count,
                      std::vector<uint16_t>* out, void (*serve)()) {
    const Buckets buckets(hits, count);
    std::vector<uint16_t> codes;
    // The store never shrinks by more than its placeholders and grows by the game's hits.
    codes.reserve(old.size() + count);
    size_t at = 0;
    for (int32_t row = 0; row < CHART_STORE_ROWS; ++row) {
        for (int32_t column = 0; column < CHART_STORE_ROWS; ++column) {
            if (serve) serve();
            const size_t first = codes.size();
            for (int32_t i = buckets.head[column * kBands + row / kBands]; i >= 0; i = buckets.next[i])
                if (hits[i].angle + 128 == row) codes.push_back(codeOf(hits[i]));
            for (;;) {
                if (at >= old.size()) return false;
                const uint16_t code = old[at++];
                // End marks are stripped here and set once on whatever code turns out last, since
                // the old last code may be a placeholder that is dropped.
                if (CHART_CodePlayer(code) != CHART_NO_PLAYER) codes.push_back(uint16_t(code & ~1u));
                if (CHART_CodeEndsCell(code)) break;
            }
            // A cell needs at least one code, or a later walk would put the following cells in the
            // wrong place.
            if (codes.size() == first)
                codes.push_back(CHART_EMPTY_CELL);
            else
                codes.back() = uint16_t(codes.back() | 1);
        }
    }
    *out = std::move(codes);
    return true;
}

std::vector<SprayHitRecord> CHART_ExtractStore(const std::vector<uint16_t>& store, const int32_t* ids,
                                               size_t count) {
    std::vector<SprayHitRecord> hits;
    int32_t row = 0, column = 0;
    for (const uint16_t code : store) {
        const uint16_t player = CHART_CodePlayer(code);
        if (player != CHART_NO_PLAYER && std::find(ids, ids + count, int32_t(player)) != ids + count)
            hits.push_back(
                CHART_MakeHitRecord(player, int8_t(row - 128), uint8_t(column), CHART_CodeKind(code)));
        // The position moves only after an ending code, so several hits in one cell share an angle
        // and distance.
        if (!CHART_CodeEndsCell(code)) continue;
        if (++column < CHART_STORE_ROWS) continue;
        column = 0;
        if (++row == CHART_STORE_ROWS) break;
    }
    return hits;
}
