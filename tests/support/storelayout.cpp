/*
 * Builds the store screen's layout as a list of lines, section by section, and turns it into text
 * at the end. Each line carries its depth, so order matters: a group comes first and its elements
 * follow one level deeper. The section origins are shared by the builders and by row_point, which
 * keeps the click points on the grids when a section is moved. The archive and the texts supply
 * the pictures and strings that go with the layout.
 */
#include "tests/support/storelayout.h"

#include "game/screens/store.h"
#include "game/screens/storescr.h"
#include "tests/support/menulayout.h"

namespace storelayout {

namespace lw = layoutwriter;
using menulayout::button;
using menulayout::container;
using menulayout::text;

namespace {

// The sections are kept clear of each other so that a click point falls in one of them only. The
// players' group ends at x 324 and y 240, the legends start at y 260 and the stadiums at x 330.
constexpr int kPlayersX = 4, kPlayersY = 40, kLegendsX = 4, kLegendsY = 260, kStadiumsX = 330,
              kStadiumsY = 40;
constexpr int kGridWidth = 200;

lw::Line frames(int depth, const std::string& name, int x, int y, int count) {
    // The line is made of the common fields for a 30 by 30 element, then a 0 and the frame count.
    auto f = lw::common(name, 1, x, y, 30, 30);
    f.push_back(0);
    f.push_back(count);
    return {depth, "SL", f};
}

// Lays out one upgrade row: its area, its button and sixteen marks numbered from 1. The marks are
// one unit wide and side by side, so "RM1" stands at x 310 and "RM16" at x 325.
void add_kind(std::vector<lw::Line>& lines, const char* area, const char* up, const char* mark, int y) {
    lines.push_back(button(2, {area, kPlayersX + 210, y, 60, 20}));
    lines.push_back(button(2, {up, kPlayersX + 274, y, 30, 20}));
    for (int m = 1; m <= 16; ++m)
        lines.push_back(
            text(2, std::string(mark) + std::to_string(m), kPlayersX + 306 + (m - 1) * 1, y, 1, 4));
}

void add_players(std::vector<lw::Line>& lines) {
    lines.push_back(container(1, "GR", "PLAYERGROUP", 1, kPlayersX, kPlayersY, 320, 200));
    lines.push_back(
        menulayout::click_grid(2, "TEAMGRID", kPlayersX, kPlayersY, kGridWidth, STORE_LIST_ROWS, 2));
    // The bar starts two units right of the grid, at x 4 + 200 + 2 = 206.
    menulayout::bar(lines, 2, {"TEAMBAR", kPlayersX + kGridWidth + 2, kPlayersY, 16, 132}, 1);
    add_kind(lines, "RUNUPGRADE", "RMUPBUT", "RM", kPlayersY);
    // Rows are 24 apart and 20 high, which leaves a gap of 4 between the areas of two kinds.
    add_kind(lines, "PITCHUPGRADE", "PMUPBUT", "PM", kPlayersY + 24);
    add_kind(lines, "BATUPGRADE", "BMUPBUT", "BM", kPlayersY + 48);
    lines.push_back(menulayout::click_grid(2, "PLAYCOSTGRID", kPlayersX + 210, kPlayersY + 80, 114, 1, 1));
}

void add_legends(std::vector<lw::Line>& lines) {
    lines.push_back(container(1, "GR", "CLUB500GROUP", 0, kLegendsX, kLegendsY, 320, 200));
    lines.push_back(
        menulayout::click_grid(2, "CLUBGRID", kLegendsX, kLegendsY, kGridWidth, STORE_LIST_ROWS, 2));
    menulayout::bar(lines, 2, {"CLUBBAR", kLegendsX + kGridWidth + 2, kLegendsY, 16, 132}, 1);
    lines.push_back(button(2, {"CLUBPURCHASE", kLegendsX + 230, kLegendsY, 80, 20}));
    lines.push_back(menulayout::click_grid(2, "CLUBCOSTGRID", kLegendsX + 230, kLegendsY + 30, 114, 1, 1));
}

void add_stadiums(std::vector<lw::Line>& lines) {
    const int x = kStadiumsX, y = kStadiumsY;
    lines.push_back(container(1, "GR", "STADGROUP", 0, x, y, 300, 200));
    lines.push_back(button(2, {"STADPURCHASE", x, y, 80, 20}));
    lines.push_back(button(2, {"STADIUMLEFT", x + 84, y, 40, 20}));
    lines.push_back(button(2, {"STADIUMRIGHT", x + 128, y, 40, 20}));
    // A count of 33 makes frame 32, the last of the bonus stadiums' photos, the highest valid one.
    lines.push_back(frames(2, "STADIUMPHOTO", x, y + 30, 33));
    lines.push_back(menulayout::click_grid(2, "STADCOSTGRID", x + 40, y + 30, 114, 1, 1));
    // The six texts run down from y 110 to y 170 in steps of 12, clear of the photo, which ends at
    // y 100.
    int ty = y + 70;
    for (const char* n :
         {"STADIUMNAME", "STADCITYNAME", "CLUBNAME", "BUILTNAME", "SURFACENAME", "CAPACITYNAME"}) {
        lines.push_back(text(2, n, x, ty, 200, 10));
        ty += 12;
    }
}

void add_team(std::vector<lw::Line>& lines) {
    lines.push_back(container(1, "GR", "TEAMGROUP", 1, 4, 4, 400, 30));
    lines.push_back(frames(2, "TEAMLOGO", 4, 4, 41));
    lines.push_back(button(2, {"TEAMLEFT", 40, 4, 40, 20}));
    lines.push_back(button(2, {"TEAMRIGHT", 84, 4, 40, 20}));
    int tx = 130;
    for (const char* n : {"TEAMNAME", "TEAMNAMESHAD", "CITYNAME", "CITYNAMESHAD"}) {
        lines.push_back(text(2, n, tx, 4, 60, 10));
        tx += 64;
    }
}

void add_options(std::vector<lw::Line>& lines) {
    lines.push_back(container(1, "GR", "OPTIONSGROUP", 1, 4, 440, 630, 36));
    int bx = 4;
    for (const char* n : {"PLAYERSKILL", "CLUB500", "STADIUM"}) {
        lines.push_back(button(2, {n, bx, 440, 80, 20}));
        bx += 84;
    }
    // bx carries on from the buttons, so the texts start at 4 + 3 * 84 = 256 and a further button
    // would push them right.
    for (const char* n : {"PLAYERTXT", "CLUB500TXT", "STADIUMTXT"}) {
        lines.push_back(text(2, n, bx, 440, 40, 10));
        bx += 44;
    }
    lines.push_back(container(1, "GR", "BACKGROUP", 1, 500, 400, 130, 36));
    lines.push_back(button(2, {"FORWARD", 500, 410, 60, 20}));
    // Depth 1 puts this button directly under the screen and not in BACKGROUP, although it lies
    // within that group's rectangle.
    lines.push_back(button(1, {"QZNETBUT", 570, 410, 60, 20}));
    lines.push_back(text(1, "HELPTEXT1", 330, 300, 200, 10));
    lines.push_back(menulayout::click_grid(1, "POINTSGRID", 330, 320, 114, 1, 1));
}

// Overlays start at depth 0, beside the screen, and share one rectangle. Buttons go 90 apart from
// x 154, so three fit; a fourth would end at x 504, past the box's edge at 490.
void overlay(std::vector<lw::Line>& lines, const char* name, std::initializer_list<const char*> buttons,
             std::initializer_list<const char*> texts) {
    lines.push_back(container(0, "OV", name, 0, 150, 150, 340, 120));
    int bx = 154;
    for (const char* b : buttons) {
        lines.push_back(button(1, {b, bx, 154, 80, 24}));
        bx += 90;
    }
    int ty = 190;
    for (const char* t : texts) {
        lines.push_back(text(1, t, 154, ty, 300, 10));
        ty += 14;
    }
}

}  // namespace

std::string store() {
    std::vector<lw::Line> lines = {container(0, "SC", "SEASTORE", 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40)};
    add_team(lines);
    add_players(lines);
    add_legends(lines);
    add_stadiums(lines);
    add_options(lines);
    // The overlays come last because each opens a new depth 0 entry: a depth 1 line added after
    // them would follow an overlay and not the screen.
    overlay(lines, "OVSTAD", {"OVSTADOK", "OVSTADNO"}, {"OVSTADNAMETXT"});
    overlay(lines, "OVCLUB", {"OVCLUBOK", "OVCLUBNO"}, {"OVCLUBNAMETXT"});
    overlay(lines, "OVPLAY", {"OVPLAYOK"}, {"OVSTADNOTXT"});
    overlay(lines, "OVPLAYCHECK", {"OVPLAYCHECKOK", "OVPLAYCHECKNO"}, {"OVPLAYCHECKTXT"});
    return lw::fel(lines);
}

// The 41 frames match the count given to TEAMLOGO and also cover the 33 of STADIUMPHOTO.
lw::Bytes store_archive() { return lw::archive({{"SeaStore.fsh", lw::frames("sto", 41)}}); }

std::vector<std::pair<std::string, std::string>> layouts() { return {{"SeaStore.fel", store()}}; }

void add_texts(std::vector<std::string>& texts) {
    // From 1155 to 1160 the ids alternate between a city and its club, one pair for each of the
    // three stadiums.
    const std::pair<int32_t, const char*> named[] = {{1118, "Lighthouse Field"},
                                                     {1119, "Copper Canyon Park"},
                                                     {1120, "Old Mill Grounds"},
                                                     {1155, "Port Alder"},
                                                     {1156, "Harbor Gulls"},
                                                     {1157, "Red Mesa"},
                                                     {1158, "Mesa Rattlers"},
                                                     {1159, "Millbrook"},
                                                     {1160, "Millbrook Grinders"},
                                                     {1161, "Natural"},
                                                     {1162, "Artificial"},
                                                     {1163, "Grass"},
                                                     {1164, "Turf"},
                                                     {1338, "Buy a pitching upgrade?"},
                                                     {1339, "Buy a batting upgrade?"},
                                                     {1340, "Buy a running upgrade?"}};
    // The caller sizes the table. An id past its end is skipped and the table does not grow: with
    // 1200 entries the three questions are left out.
    for (const auto& [id, text] : named)
        if (static_cast<size_t>(id) < texts.size()) texts[static_cast<size_t>(id)] = text;
}

// A name other than "CLUBGRID" is taken as the players' grid. Rows are 12 high and the 6 aims at
// the middle, so row 2 of "TEAMGRID" gives (64, 70).
void row_point(const std::string& grid, int row, int* x, int* y) {
    const bool legends = grid == "CLUBGRID";
    *x = (legends ? kLegendsX : kPlayersX) + 60;
    *y = (legends ? kLegendsY : kPlayersY) + row * 12 + 6;
}

}  // namespace storelayout
