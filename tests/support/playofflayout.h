#pragma once
// The play-off team pick layout ("playteam.fel") with every element the screen binds,
// "FORWARD", "BACK" and "QZNETBUT", and its archive "zplyteam.big".
#include <string>
#include <utility>
#include <vector>

#include "tests/support/layoutwriter.h"

namespace playofflayout {

std::string team_pick();
layoutwriter::Bytes team_pick_archive();
// The entries of "zlayout.big" the play-off screens need.
std::vector<std::pair<std::string, std::string>> layouts();

}  // namespace playofflayout
