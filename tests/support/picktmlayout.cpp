/*
 * Writes the pick-team layout and the player-card panels as flat lists of lines that carry a
 * depth, which lw::fel turns into the layout string. pick_team walks the screen's slot table until
 * it returns null: names no overlay claims go through one Placer, and later walks fill the
 * overlays through Placers of their own. A parent is pushed ahead of its children, whose depth is
 * one greater. The card panels come from fixed name lists instead of the table.
 */
#include "tests/support/picktmlayout.h"

#include <cstring>

#include "game/screens/picktm.h"
#include "tests/support/menulayout.h"

namespace picktmlayout {

namespace lw = layoutwriter;
using menulayout::button;
using menulayout::container;
using menulayout::text;

namespace {

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
// The length test comes first because a longer suffix would wrap the subtraction: "LEFT" against
// "BUTLEFT" is 4 to 7 and stops there.
bool ends(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// The overlays and the names that sit inside them.
struct Overlay {
    const char* name;
    bool (*member)(const std::string&);
};
// overlay_of takes the first entry whose test passes, so a name that suits two entries goes to the
// earlier one. The last two claim no names and give empty containers.
const Overlay kOverlays[] = {
    {"OVSAVECHECK", [](const std::string& n) { return n == "OVSAVECHECKOK" || n == "OVSAVECHECKCAN"; }},
    {"OVLOADSAVE", [](const std::string& n) { return starts(n, "OVLS"); }},
    {"GAMEOPTIONS",
     [](const std::string& n) {
         // "INNINGSBUTLEFT" would count as an arrow yet stay with the screen, while an arrow with
         // neither excluded prefix goes in this overlay.
         const bool arrow = ends(n, "BUTLEFT") || ends(n, "BUTRIGHT");
         return starts(n, "GO") || (arrow && !starts(n, "DIFF") && !starts(n, "INNINGS"));
     }},
    {"DIFFICULTYOVER", [](const std::string& n) { return starts(n, "DO"); }},
    {"RANKOVERLAY",
     [](const std::string& n) {
         return n == "CKBUTTOVRATE" || n == "XBUTTONOVRATE" || n.find("RANK") != std::string::npos;
     }},
    {"AWAYTEAMOVER", [](const std::string&) { return false; }},
    {"HOMETEAMOVER", [](const std::string&) { return false; }},
};

const Overlay* overlay_named(const std::string& name) {
    for (const Overlay& o : kOverlays)
        if (name == o.name) return &o;
    return nullptr;
}

// The result points into kOverlays, so pick_team can tell overlays apart by address; null means
// that no overlay claims the name.
const Overlay* overlay_of(const std::string& name) {
    for (const Overlay& o : kOverlays)
        if (o.member(name)) return &o;
    return nullptr;
}

bool clickable(const std::string& n) {
    return starts(n, "TB") || ends(n, "LEFT") || ends(n, "RIGHT") || ends(n, "BUT") || starts(n, "XBUTTON") ||
           starts(n, "CHECKBUTTON") || n == "CKBUTTOVRATE" || n == "OVSAVECHECKOK" || n == "OVSAVECHECKCAN" ||
           n == "ATBUTTON" || n == "FORWARD" || n == "BACK" || n == "QZNETBUT";
}

bool group(const std::string& n) { return ends(n, "GROUP"); }

}  // namespace

// Turns a name into a button, a container or a text, in that order of tests, and advances the
// counter of the kind placed. With the default cells the seventh button (buttons == 6) lands in
// column 1, row 1, at 86, 28, and measures 78 by 20, which leaves 4 pixels to its neighbours.
lw::Line Placer::place(int depth, const std::string& name) {
    if (clickable(name)) {
        const int bx = x + (buttons % columns) * cellWidth, by = y + (buttons / columns) * cellHeight;
        ++buttons;
        return button(depth, {name, bx, by, cellWidth - 4, cellHeight - 4});
    }
    // The modulo keeps the column on the page: with 90 rows the last text is at y 449 and the next
    // starts again at 4. Containers use up a row here too.
    const int ty = 4 + (texts % textRows) * 5;
    ++texts;
    if (group(name)) return container(depth, "GR", name, 1, textX, ty, 4, 4);
    return text(depth, name, textX, ty, 640 - textX - 10, 4);
}

std::string pick_team() {
    Placer placer{clickable};
    std::vector<lw::Line> lines = {container(0, "SC", "PICKTEAM", 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40)};
    // The screen's own elements first, in slot order; the overlays with their members after.
    for (int32_t slot = 0; PICKTEAM_SlotName(slot) != nullptr; ++slot) {
        const std::string name = PICKTEAM_SlotName(slot);
        // Both the overlays and their members are left for the loop below; without this test they
        // would be written twice.
        if (overlay_named(name) != nullptr || overlay_of(name) != nullptr) continue;
        lines.push_back(placer.place(1, name));
    }
    for (const char* name : {"FORWARD", "BACK", "QZNETBUT"}) lines.push_back(placer.place(1, name));
    // An overlay holds the pointer inside it, so its buttons sit inside it.
    for (const Overlay& o : kOverlays) {
        if (std::strcmp(o.name, "OVLOADSAVE") == 0) {
            menulayout::load_save_overlay(lines);
            continue;
        }
        lines.push_back(container(0, "OV", o.name, 0, 100, 280, 430, 190));
        // A fresh Placer restarts the counts, so the grid begins 4 pixels inside the overlay's
        // corner. Five cells of 82 end at x 514, short of its right edge at 530. The origin moves
        // the buttons alone; texts keep their column at textX.
        Placer inside{clickable};
        inside.x = 104;
        inside.y = 284;
        for (int32_t slot = 0; PICKTEAM_SlotName(slot) != nullptr; ++slot) {
            const std::string name = PICKTEAM_SlotName(slot);
            if (overlay_of(name) == &o) lines.push_back(inside.place(1, name));
        }
    }
    return lw::fel(lines);
}

lw::Bytes pick_team_archive() { return lw::archive({{"picktm.fsh", lw::frames("pck", 1)}}); }

std::vector<std::pair<std::string, std::string>> layouts() { return {{"picktm.fel", pick_team()}}; }

namespace {

lw::Line grid(int depth, const std::string& name, int x, int y, int rows, int columns) {
    auto f = lw::common(name, 1, x, y, 240, rows * 12);
    f.insert(f.end(), {-1, 0, 0, 0, 0, 0, 0, -1, rows, columns});
    return {depth, "DG", f};
}

void add_panel(std::vector<lw::Line>& lines, int depth, const char* panel, int x,
               const char* steps = nullptr) {
    lines.push_back(container(depth, "GR", panel, 0, x, 0, 300, 440));
    const int d = depth + 1;
    lines.push_back(text(d, "PINFOPHOTO", x + 4, 4, 65, 82));
    int y = 4;
    for (const char* name : {"PINFOPLAYERNAME", "HEIGHTTEXT", "WEIGHTTEXT", "AGETEXT", "BATSTEXT",
                             "POSITIONTEXT", "NUMBERTEXT", "INFOTEXT", "SITUATIONTEXT", "SITBAR"}) {
        lines.push_back(text(d, name, x + 80, y, 200, 10));
        y += 11;
    }
    // Five buttons 58 apart end at x + 290, inside the panel's width of 300.
    int bx = x + 4;
    for (const char* name : {"INFOLEFT", "INFORIGHT", "SITLEFT", "SITRIGHT", "CHECKBUTTONOV1"}) {
        lines.push_back(button(d, {name, bx, 130, 54, 20}));
        bx += 58;
    }
    lines.push_back(grid(d, "PLAYERINFOGRID", x + 4, 160, 12, 4));
    lines.push_back(container(d, "GR", "HITCHARTGROUP", 0, x + 4, 320, 240, 40));
    for (const char* name : {"LEFTFIELDTEXT", "CENTERFIELDTEXT", "RIGHTFIELDTEXT"})
        lines.push_back(text(d + 1, name, x + 4, 320, 60, 10));
    // This return has to precede the next line, since a std::string cannot be built from a null
    // pointer.
    if (steps == nullptr) return;
    const std::string prefix = steps;
    lines.push_back(button(d, {prefix + "TEAMLEFT", x + 4, 410, 54, 20}));
    lines.push_back(button(d, {prefix + "TEAMRIGHT", x + 62, 410, 54, 20}));
}

}  // namespace

std::vector<lw::Line> card_panels(int depth, bool stepButtons) {
    std::vector<lw::Line> lines;
    add_panel(lines, depth, "PLAYERINFOLEFT", 0, stepButtons ? "L" : nullptr);
    add_panel(lines, depth, "PLAYERINFORIGHT", 320, stepButtons ? "R" : nullptr);
    return lines;
}

std::string card_screen() {
    std::vector<lw::Line> lines = {container(0, "SC", "CARDTEST", 1, 0, 0, 640, 480)};
    // The step names are texts of the screen here, so the panels below are asked for without step
    // buttons; otherwise each of the "TEAM" names would occur twice.
    for (const char* name : {"LTEAMLEFT", "LTEAMRIGHT", "RTEAMLEFT", "RTEAMRIGHT", "NAMELEFT", "NAMERIGHT"})
        lines.push_back(text(1, name, 0, 450, 10, 10));
    const std::vector<lw::Line> panels = card_panels(1);
    lines.insert(lines.end(), panels.begin(), panels.end());
    return lw::fel(lines);
}

}  // namespace picktmlayout
