#pragma once
// Writers of the hit-chart files ("teamx.tpf", "teamx.gpf" and the store "temp.cdu") and a
// plain model of the store to check the game's store against: one list of codes a cell.
#include <cstdint>
#include <vector>

#include "game/ingame/chartstore.h"

namespace chartwriter {

using Cells = std::vector<std::vector<uint16_t>>;  // 65,536 cells, each without its end bit

// The bytes of a hit file.
std::vector<uint8_t> hitFile(const std::vector<SprayHitRecord>& hits);
// A store of placeholders only.
Cells emptyCells();
// The store's bytes: every cell's codes, the last with bit 0; an empty cell as its placeholder.
std::vector<uint8_t> storeBytes(const Cells& cells);
// The code of a stored hit (bits 0 and 1 clear).
uint16_t code(uint16_t player, uint8_t kind);
// The cell of an angle and distance.
size_t cellOf(int8_t angle, uint8_t distance);
// What a merge of the game's hits gives: each cell's new hits last-recorded first, then its
// earlier hits.
Cells mergeModel(const Cells& old, const std::vector<SprayHitRecord>& hits);

}  // namespace chartwriter
