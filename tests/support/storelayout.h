#pragma once
// The store's layout ("SeaStore.fel") with every element the screen binds or finds by name,
// the three sections placed apart, and its archive "zseastor.big" (team logos and the bonus
// stadiums' photos as frames 30..32 of one shape file).
#include <string>
#include <utility>
#include <vector>

#include "tests/support/layoutwriter.h"

namespace storelayout {

std::string store();
layoutwriter::Bytes store_archive();
std::vector<std::pair<std::string, std::string>> layouts();
// The texts the store shows by id: the stadiums' names, cities, clubs and surfaces and the
// confirmation questions.
void add_texts(std::vector<std::string>& texts);
// Where row `row` of a list grid ("TEAMGRID" or "CLUBGRID") is clicked.
void row_point(const std::string& grid, int row, int* x, int* y);

}  // namespace storelayout
