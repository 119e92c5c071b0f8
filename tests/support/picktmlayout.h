#pragma once
// The pick-team layout ("picktm.fel") with every element the screen binds, "FORWARD", "BACK"
// and "QZNETBUT", its archive "zpicktm.big", and the player-card panels list screens carry.
#include <string>
#include <utility>
#include <vector>

#include "tests/support/layoutwriter.h"

namespace picktmlayout {

// Lays a screen's elements out: buttons fill a grid of cells from the origin, texts a column
// at the right. Screens whose layouts are written from their binding tables share it.
struct Placer {
    bool (*clickable)(const std::string& name);
    int x = 4, y = 4;
    int columns = 5, cellWidth = 82, cellHeight = 24;
    int textX = 560, textRows = 90;
    int buttons = 0, texts = 0;
    layoutwriter::Line place(int depth, const std::string& name);
};

std::string pick_team();
// "zpicktm.big" of the front-end art folder.
layoutwriter::Bytes pick_team_archive();
// The entries of "zlayout.big" the pick-team screen needs.
std::vector<std::pair<std::string, std::string>> layouts();

// The two player-card panels ("PLAYERINFOLEFT", "PLAYERINFORIGHT") with every element of a
// card, at depth `depth`, with the host screen's step buttons inside them when asked
// ("LTEAMLEFT"/"LTEAMRIGHT" on the left card, "RTEAMLEFT"/"RTEAMRIGHT" on the right); and a
// test screen ("cardtest.fel") holding them.
std::vector<layoutwriter::Line> card_panels(int depth, bool stepButtons = false);
std::string card_screen();

}  // namespace picktmlayout
