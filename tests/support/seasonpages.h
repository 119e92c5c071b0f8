#pragma once
// Layouts of the season's set-up and record screens, each with every element its screen binds
// or finds by name: the team select ("seateams.fel" in "zseateam.big"), the calendar ("cal2.fel"
// in "zseacal.big", with the seven small month grids) and the standings ("seastand.fel" in
// "zseasta.big", with the two league logos "ameL" and "natL") and the league news ("pbltoday.fel"
// in "zpblnews.big", with the same logos), the league leaders ("leaders.fel" in "zleaders.big") and
// the team statistics ("stats.fel" in "ztmleadr.big").
#include <string>
#include <utility>
#include <vector>

#include "tests/support/layoutwriter.h"

namespace seasonpages {

std::string team_select();
std::string calendar();
std::string standings();
std::string news();
std::string leaders();
std::string team_stats();

// The three layouts as entries of "zlayout.big".
std::vector<std::pair<std::string, std::string>> layouts();
// Each screen's picture archive under the name the screen loads, for the front-end art folder.
std::vector<std::pair<std::string, layoutwriter::Bytes>> archives();

// Where a calendar day cell and its frame buttons sit, for tests that click them.
constexpr int kCellX = 4, kCellY = 60, kCellWidth = 88, kCellHeight = 50;

}  // namespace seasonpages
