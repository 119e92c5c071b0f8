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
// The tournament ("ZHTTourn.fel" in "zzhttrn.big"), the contest results ("HRDreslt.fel",
// "TRGreslt.fel" in "zHRDres.big") and the top ten ("HRDtop10.fel", "TRGtop10.fel" in
// "zhrdtp10.big").
std::string tournament();
std::string contest_results(bool target);
std::string top_ten(bool target);
layoutwriter::Bytes tournament_archive();
layoutwriter::Bytes contest_results_archive();
layoutwriter::Bytes top_ten_archive();
// The entries of "zlayout.big" the contest screens need.
std::vector<std::pair<std::string, std::string>> layouts();

}  // namespace hrdlayout
