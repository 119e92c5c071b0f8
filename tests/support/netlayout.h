#pragma once
// The network set-up layout ("netsetup.fel" in "znetsetu.big") and the network chat layout
// ("qzspchat.fel" in "zqzspcha.big") with every element the two screens bind, "FORWARD" and
// "BACK": each connection group holds its own fields, each overlay its own buttons and texts.
#include <string>
#include <utility>
#include <vector>

#include "tests/support/layoutwriter.h"

namespace netlayout {

std::string net_setup();
std::string net_chat();
layoutwriter::Bytes net_setup_archive();  // "znetsetu.big"
layoutwriter::Bytes net_chat_archive();   // "zqzspcha.big"
// The network pre-game layout ("netpregm.fel" in "znetpreg.big") with every element its
// screen binds, "FORWARD" and "BACK".
std::string net_pregame();
layoutwriter::Bytes net_pregame_archive();  // "znetpreg.big"
// The network derby layout ("zenhtnet.fel" in "zzhtnet.big"): each side's team, roster and
// player groups hold their own members.
std::string net_derby();
layoutwriter::Bytes net_derby_archive();  // "zzhtnet.big"
// The entries of "zlayout.big" the two screens need.
std::vector<std::pair<std::string, std::string>> layouts();
// Puts the two screens' texts (kinds, roles, failures, game types) into a front-end bank.
void add_texts(std::vector<std::string>& texts);

}  // namespace netlayout
