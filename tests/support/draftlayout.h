#pragma once
// The draft order layout ("draftord.fel" in "zdorder.big": the panel, the five slot rows, the
// club chooser and the notice) and the fantasy draft layout ("draft.fel" in "zdraft.big": the
// places and pool grids, the pick log, the review and the overlays, the place logos), with
// every element the two screens bind or find by name, and the texts they show.
#include <string>
#include <utility>
#include <vector>

#include "tests/support/layoutwriter.h"

namespace draftlayout {

std::string draft_order();
std::string draft();
layoutwriter::Bytes draft_order_archive();  // "zdorder.big"
layoutwriter::Bytes draft_archive();        // "zdraft.big"
// The entries of "zlayout.big" the two screens need.
std::vector<std::pair<std::string, std::string>> layouts();
// Puts the draft screens' texts (place headings, position words, modes) into a front-end bank.
void add_texts(std::vector<std::string>& texts);

}  // namespace draftlayout
