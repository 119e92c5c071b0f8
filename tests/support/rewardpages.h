#pragma once
// Layouts of the rosters screen ("roster" in "ztmrost.big": the three view groups with their
// grids and the bench's and the bullpen's scroll bars, the defence view's position buttons,
// the edit buttons, the slots-full overlay, the two player cards with their step buttons, the
// load/save overlay and the chat window) and of the pre-match choice screens with every element they bind:
// the rewards screen
// ("Rewards.fel" in "zreward.big": the team arrows, names and logo, the two reward lists with
// their scroll bars) and the stadium pick screen ("stadpick.fel" in "zstad.big": the stadium
// name and arrows, the facts card, the list overlay and the chat window), and their archives
// (the stadium pictures and maps, one frame a stadium); and the awards screen ("awards.fel" in
// "zaward.big": the title arrows, the champion's logo group, the player group with photo,
// name and figures grid, and the trophies).
#include <string>
#include <utility>
#include <vector>

#include "tests/support/layoutwriter.h"

namespace rewardpages {

// Where the lists sit, for tests that click their rows (12 pixels each, no header).
constexpr int kActiveX = 20, kAvailableX = 330, kListY = 200, kListWidth = 240, kRowHeight = 12;
constexpr int row_y(int row) { return kListY + row * kRowHeight + kRowHeight / 2; }
// The rosters screen's grids: the batting order and the rotation on the left, the bench and
// the bullpen on the right, rows 12 pixels apart without header.
constexpr int kRosterLeftX = 20, kRosterRightX = 330, kRosterGridY = 150;
constexpr int roster_row_y(int row) { return kRosterGridY + row * kRowHeight + kRowHeight / 2; }
// The stadium list overlay's rows, 24 pixels apart.
constexpr int kListX = 320, kListTop = 40;
constexpr int list_row_y(int row) { return kListTop + row * 24 + 10; }

std::string rewards();
std::string stadium_pick();
std::string awards();
std::string roster();
std::vector<std::pair<std::string, std::string>> layouts();
// Each screen's picture archive under the name the screen loads.
std::vector<std::pair<std::string, layoutwriter::Bytes>> archives();

}  // namespace rewardpages
