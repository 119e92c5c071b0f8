/*
 * Turns spray hits and chart cells into file bytes and predicts what a merge leaves in the store.
 * A hit's angle and distance choose its cell, its player and kind make its code, and mergeModel()
 * combines the two. Cells in memory carry no end bits; storeBytes() adds them on the way out.
 */
#include "tests/support/chartwriter.h"

namespace chartwriter {

std::vector<uint8_t> hitFile(const std::vector<SprayHitRecord>& hits) {
    std::vector<uint8_t> out;
    for (const SprayHitRecord& r : hits) {
        const uint16_t player = CHART_RecordPlayer(r);
        out.insert(out.end(),
                   {uint8_t(player & 0xFF), uint8_t(player >> 8), uint8_t(r.angle), r.distance, r.kind});
    }
    return out;
}

Cells emptyCells() { return Cells(CHART_STORE_CELLS); }

std::vector<uint8_t> storeBytes(const Cells& cells) {
    std::vector<uint8_t> out;
    auto put = [&out](uint16_t c) { out.insert(out.end(), {uint8_t(c & 0xFF), uint8_t(c >> 8)}); };
    for (const auto& cell : cells) {
        if (cell.empty()) {
            put(CHART_EMPTY_CELL);
            continue;
        }
        // Codes 0x1004 and 0x2008 in one cell are stored as 0x1004 and 0x2009.
        for (size_t i = 0; i < cell.size(); ++i) put(uint16_t(cell[i] | (i + 1 == cell.size() ? 1 : 0)));
    }
    return out;
}

uint16_t code(uint16_t player, uint8_t kind) {
    // Player 5 with kind 3 gives 0x3014; higher bits of either are masked off.
    return uint16_t(((kind & 15) << 12) | ((player & 1023) << 2));
}

// Angle -128 is the first row of 256 cells, so angle 0 with distance 10 is cell 32778.
size_t cellOf(int8_t angle, uint8_t distance) { return size_t(angle + 128) * 256 + distance; }

Cells mergeModel(const Cells& old, const std::vector<SprayHitRecord>& hits) {
    // The result is as large as `old`, which therefore needs the full cell count for the hits'
    // indices to be in range.
    Cells out(old.size());
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        out[cellOf(it->angle, it->distance)].push_back(code(CHART_RecordPlayer(*it), it->kind));
    for (size_t c = 0; c < old.size(); ++c) out[c].insert(out[c].end(), old[c].begin(), old[c].end());
    return out;
}

}  // namespace chartwriter
