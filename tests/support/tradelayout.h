#pragma once
// The layout "trades.fel" in "ztrade.big" that the trade and the free-agent screens share:
// two clubs side by side with their roster and offer grids, the overlays, the two club
// choosers, the chat window and the player-card panels; and the texts the screens show.
#include <string>
#include <utility>
#include <vector>

#include "tests/support/layoutwriter.h"

namespace tradelayout {

// Where the grids sit, for tests that click their rows (12 pixels each, no header).
constexpr int kLeftX = 20, kRightX = 330, kGridY = 120, kBlockY = 230, kGridWidth = 240, kRowHeight = 12;
constexpr int row_y(int top, int row) { return top + row * kRowHeight + kRowHeight / 2; }

std::string trades();
layoutwriter::Bytes trade_archive();  // "ztrade.big"
std::vector<std::pair<std::string, std::string>> layouts();
// The rule messages, the cost question's fallback payer and the play-off mode heading.
void add_texts(std::vector<std::string>& texts);

}  // namespace tradelayout
