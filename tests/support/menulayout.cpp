#include "tests/support/menulayout.h"

#include <iterator>

namespace menulayout {

namespace lw = layoutwriter;

lw::Line box(int depth, const std::string& name, int visible, int x, int y, int w, int h, int r, int g, int b) {
    auto f = lw::common(name, visible, x, y, w, h);
    f.push_back(1);  // filled
    auto fill = lw::colour(r, g, b);
    f.insert(f.end(), fill.begin(), fill.end());
    f.insert(f.end(), {0, 0, 0});
    auto border = lw::colour(0, 0, 0);
    f.insert(f.end(), border.begin(), border.end());
    f.insert(f.end(), {0, 0, 256});  // not enabled, style, opaque
    return {depth, "RT", f};
}

lw::Line button(int depth, const Place& p) {
    auto f = lw::common(p.name, 1, p.x, p.y, p.width, p.height);
    f.insert(f.end(), {0, 0, -1, lw::Field::Text(p.name), 0});
    for (int i = 0; i < 4; ++i) {
        auto c = lw::colour(255, 255, 255);
        f.insert(f.end(), c.begin(), c.end());
    }
    f.insert(f.end(), {1, 0, 0});
    return {depth, "TB", f};
}

lw::Line container(int depth, const char* keyword, const std::string& name, int visible, int x, int y, int w,
                   int h) {
    auto f = lw::common(name, visible, x, y, w, h);
    f.push_back(0);
    return {depth, keyword, f};
}

lw::Line text(int depth, const std::string& name, int x, int y, int w, int h) {
    auto f = lw::common(name, 1, x, y, w, h);
    f.insert(f.end(), {0, 0, -1, lw::Field::Text(""), 0});
    auto c = lw::colour(255, 255, 255);
    f.insert(f.end(), c.begin(), c.end());
    f.insert(f.end(), {0, 0, 0});
    return {depth, "TX", f};
}

namespace {

const char* const kMainButtons[] = {"TBSINGLEGAME", "TBSEASON",  "TBPLAYOFFS", "TBZHT",      "TBCLUB500",
                                    "TBQZNET",      "TBLOADGAME", "TBGAMEOPT", "TBGLOBALOPTIONS",
                                    "TBQUICKSTART", "RESET",     "TBCREDITS",  "QZNETBUT",   "BACK"};

struct Overlay {
    const char* name;
    std::vector<const char*> buttons;
};

// Every overlay sits in the same middle box, its buttons along its foot.
const Overlay kOverlays[] = {
    {"OVQUIT", {"OVQUITNO", "OVQUITYES"}},
    {"OVWEBCHECK", {"OVWEBCHECKNO", "OVWEBCHECKYES"}},
    {"OVRESETROSTERS", {"OVRESETNO", "OVRESETYES"}},
    {"OVCOMERR", {"OVCOMERROK"}},
    {"GAMEOPTIONS", {"GAMEOPTNO", "GAMEOPTYES"}},
    {"GLOBALOPTIONS", {"XBUTTONOV2", "CHECKBUTTONOV2"}},
    {"SEASONOPTIONS", {"NOBUTTONSEA", "YESBUTTONSEA"}},
    {"PLAYOFFOPTIONS", {"PLQUITNO", "PLQUITYES"}},
    {"ZHTOPTIONS", {"ZHTQUITNO", "ZHTQUITYES"}},
};

constexpr int kOverlayX = 240, kOverlayY = 140, kOverlayW = 360, kOverlayH = 200;

const char* const kLoadSave[] = {
    "OVLSERRORGRP",  "OVLSERROROK",   "OVLSERRORTITLE", "OVLSERRORTEXT",  "OVLSERRORTEXT1", "OVLSERROR",
    "OVLSSAVEGRP",   "OVLSGAMENAME",  "OVLSFILENAME",   "OVLSLOADGRP",    "OVLSMODETYPE",   "OVLSMODELEFT",
    "OVLSMODERIGHT", "OVLSFILELISTDG", "OVLSFILELISTSB", "OVLSRENAME",    "OVLSDELETE",     "OVLSSAVE",
    "OVLSLOAD",      "OVLSTITLE",     "OVLSCANCEL",     "OVLSRENAMEBAR",  "OVLSDELETEBAR",  "OVLSSAVEBAR",
    "OVLSLOADBAR",   "OVLSPRMTGRP",   "OVLSPRMTOK",     "OVLSPRMTCANCEL", "OVLSPRMT",       "OVLSPRMTTEXT",
    "OVLSPRMTTEXT1",
};

}  // namespace

const std::vector<Place>& buttons() {
    static const std::vector<Place> places = [] {
        std::vector<Place> list;
        int y = 20;
        for (const char* name : kMainButtons) {
            list.push_back({name, 20, y, 180, 28});
            y += 32;
        }
        for (const Overlay& o : kOverlays) {
            int x = kOverlayX + 20;
            for (const char* name : o.buttons) {
                list.push_back({name, x, kOverlayY + kOverlayH - 50, 100, 30});
                x += 200;
            }
        }
        return list;
    }();
    return places;
}

bool centre(const std::string& name, int* x, int* y) {
    for (const Place& p : buttons())
        if (p.name == name) {
            *x = p.x + p.width / 2;
            *y = p.y + p.height / 2;
            return true;
        }
    return false;
}

std::string main_menu() {
    std::vector<lw::Line> lines = {
        container(0, "SC", "MAINMENU", 1, 0, 0, 640, 480),
        box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 40, 0),
        text(1, "HELPTEXT1", 220, 440, 400, 16),
        text(1, "HELPTEXT2", 220, 458, 400, 16),
    };
    const std::vector<Place>& places = buttons();
    size_t at = 0;
    for (; at < std::size(kMainButtons); ++at) lines.push_back(button(1, places[at]));
    for (const Overlay& o : kOverlays) {
        lines.push_back(container(0, "OV", o.name, 0, kOverlayX, kOverlayY, kOverlayW, kOverlayH));
        lines.push_back(box(1, std::string(o.name) + "BOX", 1, kOverlayX, kOverlayY, kOverlayW, kOverlayH, 64, 64,
                            64));
        if (std::string(o.name) == "OVCOMERR") lines.push_back(text(1, "OVCOMERRTITLE", kOverlayX + 10, kOverlayY + 10, 300, 16));
        for (size_t i = 0; i < o.buttons.size(); ++i) lines.push_back(button(1, places[at++]));
    }
    // The load/save overlay: its elements bound by name, laid out by that overlay's own code.
    lines.push_back(container(0, "OV", "OVLOADSAVE", 0, 100, 60, 440, 360));
    int y = 70;
    for (const char* name : kLoadSave) {
        lines.push_back(text(1, name, 110, y, 200, 10));
        y += 11;
    }
    lines.push_back(text(0, "OVLOADED", 240, 220, 160, 20));
    return lw::fel(lines);
}

std::string credits() {
    std::vector<lw::Line> lines = {
        container(0, "SC", "CREDITS", 1, 0, 0, 640, 480),
        box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40),
        box(1, "CREDITWINDOW", 1, kCreditsX, kCreditsY, kCreditsWidth, kCreditsHeight, 0, 0, 60),
        text(1, "HELPTEXT1", 220, 440, 400, 16),
        button(1, {"SETUP", 20, 440, 120, 28}),
        button(1, {"QZNETBUT", 500, 440, 120, 28}),
        container(0, "OV", "OVWEBCHECK", 0, kOverlayX, kOverlayY, kOverlayW, kOverlayH),
        button(1, {"OVWEBCHECKNO", kOverlayX + 20, kOverlayY + 150, 100, 30}),
        button(1, {"OVWEBCHECKYES", kOverlayX + 220, kOverlayY + 150, 100, 30}),
    };
    for (int row = 0; row < 16; ++row) {
        const std::string n = std::to_string(row);
        const std::string shadow = row == 0 ? "" : n;
        const int y = kCreditsY + row * kCreditsRow;
        lines.push_back(text(1, "NAME0SHD" + shadow, kCreditsX + 21, y + 1, 200, kCreditsRow));
        lines.push_back(text(1, "NAME" + n, kCreditsX + 20, y, 200, kCreditsRow));
        lines.push_back(text(1, "TITLE0SHD" + shadow, kCreditsX + 241, y + 1, 200, kCreditsRow));
        lines.push_back(text(1, "TITLE" + n, kCreditsX + 240, y, 200, kCreditsRow));
    }
    return lw::fel(lines);
}

std::vector<std::pair<std::string, std::string>> layouts() {
    return {{"modeset.fel", main_menu()}, {"credits", credits()}};
}

layoutwriter::Bytes main_menu_archive() { return lw::archive({{"menu.fsh", lw::frames("mnu", 1)}}); }

std::string sample_credits() {
    return "# Who made the sample data\r\n"
           "2 BALLYARD\r\n\r\n"
           "1 Programming\r\n0 Orla Pennick\r\n0 Teodor Brask\r\n\r\n"
           "1 Pictures and sound\r\n0 Mirelle Oakes\r\n\r\nEND\r\n";
}

layoutwriter::Bytes credits_archive() { return lw::archive({{"credits.fsh", lw::frames("crd", 1)}}); }

}  // namespace menulayout
