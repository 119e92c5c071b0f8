#pragma once
// The play-off team pick layout ("playteam.fel") and the pre-game layout ("playpre.fel"),
// each with every element its screen binds, "FORWARD", "BACK" and "QZNETBUT", and their
// archives "zplyteam.big" and "zplypre.big".
#include <string>
#include <utility>
#include <vector>

#include "tests/support/layoutwriter.h"

namespace playofflayout {

std::string team_pick();
layoutwriter::Bytes team_pick_archive();
std::string pre_game();
layoutwriter::Bytes pre_game_archive();
// The entries of "zlayout.big" the play-off screens need.
std::vector<std::pair<std::string, std::string>> layouts();

}  // namespace playofflayout
