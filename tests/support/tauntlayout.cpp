/*
 * Builds the screen as a flat list of lines that lw::fel turns into layout text. The first
 * argument of the line builders is a depth: 0 for the screen and its overlays, 1 for what they
 * hold, 2 and 3 for what sits inside groups. A container is pushed just before its contents, so a
 * new line has to go in next to its group. The file grid is placed by the header's constants,
 * which tests can share.
 */
#include "tests/support/tauntlayout.h"

#include "tests/support/menulayout.h"

namespace tauntlayout {

namespace lw = layoutwriter;
using menulayout::box;
using menulayout::button;
using menulayout::container;
using menulayout::text;

namespace {

// The number after the name is 0 here, where the screen and its groups pass 1. The panel spans x
// 170 to 470, so two buttons fit, at 180 and 320; a third would start at 460 and run out of it.
void add_overlay(std::vector<lw::Line>& lines, const std::string& name,
                 const std::vector<std::string>& buttons) {
    lines.push_back(container(0, "OV", name, 0, 170, 160, 300, 120));
    lines.push_back(box(1, name + "BOX", 1, 170, 160, 300, 120, 40, 40, 40));
    int x = 180;
    for (const std::string& b : buttons) {
        lines.push_back(button(1, {b, x, 240, 130, 24}));
        x += 140;
    }
}

}  // namespace

std::string rectaunt() {
    std::vector<lw::Line> lines = {container(0, "SC", "TAUNTSCREEN", 1, 0, 0, 640, 480),
                                   box(1, "BACKGROUND", 1, 0, 0, 640, 480, 20, 20, 40)};
    lines.push_back(container(1, "GR", "METERGROUP", 1, 20, 20, 17 * 12, 16));
    for (int k = 1; k <= 17; ++k)
        lines.push_back(box(2, "METERBAR" + std::to_string(k), 1, 20 + (k - 1) * 12, 20, 10, 16, 0, 255, 0));
    lines.push_back(container(1, "GR", "FILEGROUP", 1, 20, 50, 260, 150));
    lines.push_back(menulayout::name_field(2, "FILENAMETXT", 20, 50, 200, 20));
    lines.push_back(button(2, {"NEWBUTTON", 230, 50, 50, 20}));
    // 108 is the grid's 9 rows of 12 pixels; change both together.
    menulayout::bar(lines, 2, {"FILEBAR", 230, kGridY, 16, 108}, 1);
    lines.push_back(menulayout::click_grid(2, "FILEGRID", kGridX, kGridY, kGridW, 9, 1));
    lines.push_back(container(1, "GR", "TAUNTGROUP", 1, 300, 50, 320, 140));
    // Slots are written from 4 down to 1, but y comes from k, so TAUNT1GRP still sits on top at 50
    // and TAUNT4GRP at 152.
    for (int k = 4; k >= 1; --k) {
        const std::string n = std::to_string(k);
        const int y = 50 + (k - 1) * 34;
        lines.push_back(container(2, "GR", "TAUNT" + n + "GRP", 1, 300, y, 320, 30));
        lines.push_back(text(3, "TAUNT" + n + "TXT", 300, y, 140, 24));
        lines.push_back(button(3, {"REMOVEBUTTON" + n, 450, y, 80, 24}));
        lines.push_back(button(3, {"INSERTBUTTON" + n, 540, y, 80, 24}));
    }
    lines.push_back(container(1, "GR", "RECORDGROUP", 1, 20, 300, 600, 30));
    // Seven buttons 86 apart put the last at 536, ending at 616, just inside the group's edge at
    // 620.
    int x = 20;
    for (const char* b : {"PAUSEBUTTON", "FASTFORBUTTON", "LOOPBUTTON", "RECORDBUTTON", "STOPBUTTON",
                          "PLAYBUTTON", "LOOPBUTTON2"}) {
        lines.push_back(button(2, {b, x, 300, 80, 24}));
        x += 86;
    }
    lines.push_back(button(1, {"QZNETBUT", 300, 440, 90, 24}));
    lines.push_back(button(1, {"FORWARD", 530, 440, 90, 24}));
    lines.push_back(button(1, {"BACK", 20, 440, 90, 24}));
    lines.push_back(text(1, "HELPTEXT1", 20, 420, 600, 14));
    add_overlay(lines, "OVOVERWRITE", {"OVRECORDCANCEL", "OVRECORDOK"});
    add_overlay(lines, "OVRECMAX", {"OVRECMAXCANCEL", "OVRECMAXOK"});
    return lw::fel(lines);
}

std::vector<std::pair<std::string, std::string>> layouts() { return {{"rectaunt.fel", rectaunt()}}; }

lw::Bytes taunt_archive() { return lw::archive({{"rectaunt.fsh", lw::frames("tnt", 1)}}); }

}  // namespace tauntlayout
