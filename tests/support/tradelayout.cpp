/*
 * Builds the shared trade screen as a flat list of depth-numbered lines that lw::fel turns into
 * text. trades() writes the screen line first, then the two sides through add_side, the buttons
 * and labels and the chat window; the overlays and choosers, which start again at depth 0, and the
 * card panels follow. layouts() and trade_archive() pair the contents with file names, while
 * add_texts fills in a text list that the caller owns. Positions that tests need come from the
 * header's constants.
 */
#include "tests/support/tradelayout.h"

#include "tests/support/chatlayout.h"
#include "tests/support/menulayout.h"
#include "tests/support/picktmlayout.h"

namespace tradelayout {

namespace lw = layoutwriter;
using menulayout::button;
using menulayout::container;
using menulayout::text;

namespace {

constexpr int kOverlayX = 150, kOverlayY = 150, kOverlayW = 340, kOverlayH = 120;

// 41 is also the frame count that trade_archive() writes into logo.fsh, so change the two
// together.
lw::Line logo(int depth, const std::string& name, int x, int y) {
    auto f = lw::common(name, 1, x, y, 40, 40);
    f.push_back(0);
    f.push_back(41);
    return {depth, "SL", f};
}

// One side: the chooser button, the arrows, the names, the logo and the roster group with its
// grid, scroll bar and offer grid.
void add_side(std::vector<lw::Line>& lines, const std::string& prefix, const std::string& group,
              const std::string& rosterGroup, const std::string& grid, const std::string& bar,
              const std::string& block, int x) {
    // Everything here is offset from x, so the two calls give equal sides: the names start at 230
    // on the left and at 540 on the right.
    lines.push_back(button(1, {group, x, 40, 200, 24}));
    lines.push_back(button(1, {prefix + "TEAMLEFT", x, 70, 40, 20}));
    lines.push_back(button(1, {prefix + "TEAMRIGHT", x + 160, 70, 40, 20}));
    lines.push_back(logo(1, prefix + "TEAMLOGO", x + 80, 66));
    int y = 4;
    for (const char* name : {"CITYNAME", "TEAMNAME", "SHDCITYNAME", "SHDTEAMNAME"}) {
        lines.push_back(text(1, prefix + name, x + 210, y, 60, 6));
        y += 8;
    }
    lines.push_back(container(1, "GR", rosterGroup, 1, x, kGridY, kGridWidth + 20, 150));
    lines.push_back(menulayout::click_grid(2, grid, x, kGridY, kGridWidth, 8, 3));
    // 96 is the roster grid's 8 rows of 12 pixels. That grid ends at 216, which leaves room for
    // the 3 offer rows from 230 to 266, inside the group's bottom edge at 270.
    menulayout::bar(lines, 2, {bar, x + kGridWidth + 2, kGridY, 16, 96}, 1);
    lines.push_back(menulayout::click_grid(2, block, x, kBlockY, kGridWidth, 3, 3));
}

// Texts go down from y 160 in steps of 20 and buttons sit at y 230, so three texts fit; a fourth
// would cover 220 to 236 and run into the buttons. Three buttons fit across, at x 160, 260 and
// 360. Either list may be empty.
void add_overlay(std::vector<lw::Line>& lines, const std::string& name, const std::vector<std::string>& texts,
                 const std::vector<std::string>& buttons) {
    lines.push_back(container(0, "OV", name, 0, kOverlayX, kOverlayY, kOverlayW, kOverlayH));
    int y = kOverlayY + 10;
    for (const std::string& t : texts) {
        lines.push_back(text(1, t, kOverlayX + 10, y, 300, 16));
        y += 20;
    }
    int x = kOverlayX + 10;
    for (const std::string& b : buttons) {
        lines.push_back(button(1, {b, x, kOverlayY + 80, 90, 24}));
        x += 100;
    }
}

// The 16 buttons count from 1, as in ATEAMNAME1 to ATEAMNAME16, and the last ends at y 410. The
// close button at y 400 stays clear of it because it starts at x 300, right of the column's edge
// at 230.
void add_chooser(std::vector<lw::Line>& lines, const std::string& overlay, const std::string& prefix,
                 const std::string& bar, const std::string& close) {
    lines.push_back(container(0, "OV", overlay, 0, 20, 20, 600, 440));
    for (int i = 0; i < 16; ++i)
        lines.push_back(button(1, {prefix + std::to_string(i + 1), 30, 30 + i * 24, 200, 20}));
    lines.push_back(button(1, {close, 300, 400, 90, 24}));
    menulayout::bar(lines, 1, {bar, 250, 30, 20, 380}, 1);
}

}  // namespace

std::string trades() {
    std::vector<lw::Line> lines = {container(0, "SC", "TRADESCREEN", 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 40, 0),
                                   {1, "LS", {"logo"}}};
    add_side(lines, "LT", "TEAM1GROUP", "LEFTROSTERGROUP", "TEAMGRID", "TEAMBAR", "TEAMBLOCK", kLeftX);
    add_side(lines, "RT", "TEAM2GROUP", "RGHTROSTERGROUP", "POOLGRID", "POOLBAR", "POOLBLOCK", kRightX);
    lines.push_back(container(1, "GR", "BUTTONGROUP", 1, 200, 280, 200, 30));
    lines.push_back(button(2, {"TRADEBUTTON", 200, 280, 90, 24}));
    lines.push_back(button(2, {"SIGNBUTTON", 300, 280, 90, 24}));
    int y = 300;
    for (const char* name :
         {"TRADES", "FREEAGENTS", "FREEAGENTSLOGO", "HELPTEXT1", "MODETEXT", "SHDMODETEXT", "BANK0PTSTXT",
          "BANK1PTSTXT", "BANK0BAR", "BANK1BAR", "BANK0LABEL", "BANK1LABEL"}) {
        lines.push_back(text(1, name, 600, y, 36, 6));
        // The free-agent screen shows its heading by name.
        if (std::string(name) == "FREEAGENTS") lines.back().fields[1] = 0;
        y += 8;
    }
    // Spelling out std::pair for the first entry fixes the element type that the braced entries
    // after it convert to.
    for (const auto& [name, x] : {std::pair{"DONE", 20}, {"QZNETBUT", 340}, {"BACK", 440}, {"FORWARD", 540}})
        lines.push_back(button(1, {name, x, 450, 90, 24}));
    lines.push_back(container(1, "GR", "CHATBTNGRP", 1, 500, 290, 100, 30));
    const std::vector<lw::Line> chat = chatlayout::window(1, 4, 40, 320);
    lines.insert(lines.end(), chat.begin(), chat.end());
    add_overlay(lines, "OV1", {"TX1", "TX2"}, {"OK"});
    add_overlay(lines, "OV3", {}, {"YESBUTT", "NOBUTT"});
    add_overlay(lines, "OV2", {"TEAMTOPAY", "COST"}, {"YES", "NO"});
    add_overlay(lines, "OV4", {}, {"OKBUTT"});
    add_overlay(lines, "OV5", {}, {"OKBUTTON"});
    add_overlay(lines, "OVCOMERR", {"OVCOMERRTITLE"}, {"OVCOMERROK"});
    add_chooser(lines, "TEAMOVERLEFT", "ATEAMNAME", "SCROLLBARAWAY", "XBUTTONOV1");
    add_chooser(lines, "TEAMOVERRIGHT", "HTEAMNAME", "SCROLLBARHOME", "XBUTTONOV2");
    const std::vector<lw::Line> card = picktmlayout::card_panels(0);
    lines.insert(lines.end(), card.begin(), card.end());
    return lw::fel(lines);
}

lw::Bytes trade_archive() { return lw::archive({{"logo.fsh", lw::frames("log", 41)}}); }

std::vector<std::pair<std::string, std::string>> layouts() { return {{"trades.fel", trades()}}; }

void add_texts(std::vector<std::string>& texts) {
    // Ids past the end are skipped and the list never grows: with 300 texts, 93 (C) to 102 (DH)
    // and 270 are set, and the ids from 514 on are dropped.
    auto put = [&texts](size_t id, const char* value) {
        if (id < texts.size()) texts[id] = value;
    };
    static const char* const kPositions[] = {"C", "P", "1B", "2B", "SS", "3B", "LF", "CF", "RF", "DH"};
    for (size_t k = 0; k < 10; ++k) put(93 + k, kPositions[k]);
    put(270, "The other club");
    put(514, "Play-offs");
    put(1301, "No Trade");
    put(1302, "Each side must offer at least one player.");
    put(1303, "Uneven Numbers");
    put(1304, "Both sides must offer the same number of players.");
    put(1305, "Too Few Pitchers");
    put(1306, "A club must keep at least 6 pitchers.");
    put(1346, "Too Few Pitchers To Sign");
    put(1357, "Too Many Pitchers");
    put(1358, "A club may keep no more than 15 pitchers.");
    put(1359, "Too Many Pitchers To Sign");
}

}  // namespace tradelayout
