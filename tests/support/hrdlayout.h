#pragma once
// The layouts of the contest set-up screen ("zenhtour.fel" in "zZHT.big") and of the results
// screen after a match ("boxscore.fel" in "zresults.big"), written from the screens' binding
// tables: every bound name, groups and overlays holding the names bound behind them.
#include <string>
#include <utility>
#include <vector>

#include "tests/support/layoutwriter.h"

namespace hrdlayout {

std::string contest_setup();
std::string results();
layoutwriter::Bytes contest_archive();
layoutwriter::Bytes results_archive();
// The entries of "zlayout.big" both screens need.
std::vector<std::pair<std::string, std::string>> layouts();

}  // namespace hrdlayout
