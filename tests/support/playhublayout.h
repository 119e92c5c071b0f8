#pragma once
// The play-off hub's layout ("playgame.fel" in "zplygame.big") and the series tree's ("tree.fel"
// in "zplysta.big"), each with every element its screen binds or finds by name inside the
// series panels, and a bracket as the team pick leaves it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/layoutwriter.h"

namespace playhublayout {

std::string hub();
layoutwriter::Bytes hub_archive();
std::string tree();
layoutwriter::Bytes tree_archive();
// The entries of "zlayout.big" the two screens need.
std::vector<std::pair<std::string, std::string>> layouts();
// The archives under the names the screens load, for the front-end art folder.
std::vector<std::pair<std::string, layoutwriter::Bytes>> archives();
// The owner, play, round and inning texts the hub shows by id.
void add_texts(std::vector<std::string>& texts);

// A fresh bracket: the record reset (series preset and innings index as given) and the eight
// positions written as the team pick writes them (positions 2s and 2s + 1 meet in series s).
void bracket(const int8_t teams[8], const int8_t user[8], int32_t preset = 3, int32_t inningsIndex = 4);

}  // namespace playhublayout
