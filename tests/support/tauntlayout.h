#pragma once
// The taunt recording screen's layout "rectaunt.fel" and archive "ztaunts.big", for the
// tests and the sample install.
#include <string>
#include <utility>
#include <vector>

#include "tests/support/layoutwriter.h"

namespace tauntlayout {

// Where the wave grid's rows start (12 pixels a row).
constexpr int kGridX = 20, kGridY = 80, kGridW = 200;

std::string rectaunt();
std::vector<std::pair<std::string, std::string>> layouts();
layoutwriter::Bytes taunt_archive();

}  // namespace tauntlayout
