/*
 * Builds the main menu and credits layouts as flat lists of lines, each with a depth, an element
 * keyword and its fields, which lw::fel turns into one string. Children follow their parent at a
 * greater depth, so the order of the pushes is part of the layout. The main buttons and most
 * overlays come from tables that both main_menu() and buttons() read, which keeps the positions
 * tests click equal to those written into the layout. The load/save overlay is written out
 * separately and is not in those tables. Coordinates are absolute screen pixels, even inside
 * overlays and groups.
 */
#include "tests/support/menulayout.h"

#include <iterator>

namespace menulayout {

namespace lw = layoutwriter;

lw::Line box(int depth, const std::string& name, int visible, int x, int y, int w, int h, int r, int g,
             int b) {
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

lw::Line name_field(int depth, const std::string& name, int x, int y, int w, int h) {
    auto f = lw::common(name, 1, x, y, w, h);
    f.insert(f.end(), {2, 2, -1, lw::Field::Text(""), 0});
    auto c = lw::colour(255, 255, 255);
    f.insert(f.end(), c.begin(), c.end());
    f.insert(f.end(), {1, 0, 1});  // enabled, style, editable
    return {depth, "TX", f};
}

namespace {

// The order counts: buttons() places each name 32 pixels below the one before, and main_menu()
// takes the first places of that list for these names. The last of the fourteen starts at 20 + 13
// * 32 = 436 and ends at 464 on a screen 480 high, so one more would run off the bottom.
const char* const kMainButtons[] = {
    "TBSINGLEGAME", "TBSEASON",        "TBPLAYOFFS",   "TBZHT", "TBCLUB500", "TBQZNET",  "TBLOADGAME",
    "TBGAMEOPT",    "TBGLOBALOPTIONS", "TBQUICKSTART", "RESET", "TBCREDITS", "QZNETBUT", "BACK"};

// What an overlay holds besides its box: buttons (clickable, in buttons()), texts, slider
// bars and groups, each at a depth below the overlay.
enum class Kind { Button, Text, Bar, Group };
// `visible` is read for groups only; main_menu() writes the other kinds as visible whatever it
// holds.
struct Item {
    Kind kind;
    int depth;
    Place place;
    int visible = 1;
};

struct Overlay {
    const char* name;
    std::vector<Item> items;
};

constexpr int kOverlayX = 240, kOverlayY = 20, kOverlayW = 360, kOverlayH = 440;
// 20 + 440 - 50 = 410, which leaves 20 pixels under buttons 30 high.
constexpr int kFootY = kOverlayY + kOverlayH - 50;

// Index 0 gives x 260 and index 1 gives x 460, ending at 560 before the overlay's right edge at
// 600. A third button would fall outside.
Item foot(int index, const char* name) {
    return {Kind::Button, 1, {name, kOverlayX + 20 + 200 * index, kFootY, 100, 30}};
}

// A row of spinner elements: left arrow, text, right arrow.
void spinner_row(std::vector<Item>& items, int depth, int row, const std::string& left,
                 const std::string& text, const std::string& right) {
    // Rows start at y 40 and are 40 pixels apart. Row 8 (360 to 390) is the last that stays clear
    // of the foot buttons at 410.
    const int y = kOverlayY + 20 + row * 40;
    items.push_back({Kind::Button, depth, {left, kOverlayX + 10, y, 40, 30}});
    items.push_back({Kind::Text, depth, {text, kOverlayX + 60, y, 100, 30}});
    items.push_back({Kind::Button, depth, {right, kOverlayX + 170, y, 40, 30}});
}

std::vector<Item> two_buttons(const char* no, const char* yes) { return {foot(0, no), foot(1, yes)}; }

// The names count from 1 but the rows from 0: with a count of 7, SEALEFT1 sits in row 0 and
// SEALEFT7 in row 6.
std::vector<Item> setup(const char* text, const char* left, const char* right, int count, const char* no,
                        const char* yes) {
    std::vector<Item> items = two_buttons(no, yes);
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        spinner_row(items, 1, i - 1, left + n, text + n, right + n);
    }
    return items;
}

std::vector<Item> sound_items() {
    std::vector<Item> items = two_buttons("XBUTTONOV2", "CHECKBUTTONOV2");
    const char* const sliders[] = {"MUSIC", "SFX", "CROWD", "ANNOUNCER"};
    for (int i = 0; i < 4; ++i)
        items.push_back({Kind::Bar, 1, {sliders[i], kOverlayX + 20 + 60 * i, kOverlayY + 20, 20, 200}});
    // Row 6 starts at y 280, below the bars, which end at 240.
    spinner_row(items, 1, 6, "PLAYBACKLEFT", "PLAYBACKTEXT", "PLAYBACKRIGHT");
    return items;
}

std::vector<Item> video_items() {
    std::vector<Item> items = two_buttons("GAMEOPTNO", "GAMEOPTYES");
    items.push_back({Kind::Text, 1, {"SOPT4", kOverlayX + 10, kOverlayY + 340, 100, 16}});
    items.push_back({Kind::Text, 1, {"HOPT5", kOverlayX + 120, kOverlayY + 340, 100, 16}});
    // This group and HARDOPTGROUP fill the same rectangle and both start hidden. SOFT1LEFT and
    // HARD1LEFT therefore share one place, and a click there is meant for whichever group is
    // showing. The rows have depth 2 and must come straight after their group's line to belong to
    // it.
    items.push_back({Kind::Group, 1, {"SOFTOPTGROUP", kOverlayX, kOverlayY, 220, 330}, 0});
    for (int i = 1; i <= 3; ++i) {
        const std::string n = "SOFT" + std::to_string(i);
        spinner_row(items, 2, i - 1, n + "LEFT", n + "TEXT", n + "RIGHT");
    }
    items.push_back({Kind::Group, 1, {"HARDOPTGROUP", kOverlayX, kOverlayY, 220, 330}, 0});
    for (int i = 1; i <= 4; ++i) {
        const std::string n = "HARD" + std::to_string(i);
        spinner_row(items, 2, i - 1, n + "LEFT", n + "TEXT", n + "RIGHT");
    }
    for (int i = 1; i <= 7; ++i)
        items.push_back(
            {Kind::Button,
             1,
             {"GAMEOTEXT" + std::to_string(i), kOverlayX + 225, kOverlayY + 20 + 40 * (i - 1), 110, 30}});
    items.push_back({Kind::Text, 1, {"CURRENT", kOverlayX + 340, kOverlayY + 20, 16, 16}});
    items.push_back({Kind::Text, 1, {"DEFAULT", kOverlayX + 340, kOverlayY + 20, 16, 16}});
    return items;
}

// Built on the first call and kept for the rest of the process, so the returned reference stays
// valid. A button name has to be unique across these overlays and the main buttons, because
// centre() stops at the first match.
const std::vector<Overlay>& overlays() {
    static const std::vector<Overlay> list = {
        {"OVQUIT", two_buttons("OVQUITNO", "OVQUITYES")},
        {"OVWEBCHECK", two_buttons("OVWEBCHECKNO", "OVWEBCHECKYES")},
        {"OVRESETROSTERS", two_buttons("OVRESETNO", "OVRESETYES")},
        {"OVCOMERR",
         {foot(0, "OVCOMERROK"),
          {Kind::Text, 1, {"OVCOMERRTITLE", kOverlayX + 10, kOverlayY + 10, 300, 16}}}},
        {"GAMEOPTIONS", video_items()},
        {"GLOBALOPTIONS", sound_items()},
        {"SEASONOPTIONS", setup("SEATEXT", "SEALEFT", "SEARIGHT", 7, "NOBUTTONSEA", "YESBUTTONSEA")},
        {"PLAYOFFOPTIONS", setup("PLTEXT", "PLLEFT", "PLRIGHT", 3, "PLQUITNO", "PLQUITYES")},
        {"ZHTOPTIONS",
         [] {
             auto items = setup("ZHTTEXT", "ZHTLEFT", "ZHTRIGHT", 4, "ZHTQUITNO", "ZHTQUITYES");
             items.push_back({Kind::Text, 1, {"CONTESTOPTION", kOverlayX + 230, kOverlayY + 20, 100, 16}});
             return items;
         }()},
    };
    return list;
}

}  // namespace

// Splits the place into two square arrows, as high as the bar is wide, with the track between them
// and the thumb at the track's top. A bar of 20 by 200 at y 40 gets its up arrow at 40, a track of
// 160 from 60 to 220, its thumb at 60 and its down arrow at 220. The height must exceed twice the
// width or no track is left. The four parts have the same names in every bar, so only their parent
// tells them apart.
void bar(std::vector<lw::Line>& lines, int depth, const Place& p, int enabled) {
    auto f = lw::common(p.name, 1, p.x, p.y, p.width, p.height);
    f.insert(f.end(), {16, enabled});
    lines.push_back({depth, "VS", f});
    auto up = lw::common("SU", 1, p.x, p.y, p.width, p.width);
    up.push_back(1);
    lines.push_back({depth + 1, "BU", up});
    lines.push_back(box(depth + 1, "SB", 1, p.x, p.y + p.width, p.width, p.height - 2 * p.width, 0, 255, 0));
    lines.push_back(box(depth + 1, "SS", 1, p.x, p.y + p.width, p.width, p.width, 255, 255, 0));
    auto down = lw::common("SD", 1, p.x, p.y + p.height - p.width, p.width, p.width);
    down.push_back(1);
    lines.push_back({depth + 1, "BU", down});
}

lw::Line click_grid(int depth, const std::string& name, int x, int y, int width, int rows, int columns) {
    // The row height of 12 is used here for the total height and again among the fields below; the
    // two must change together.
    auto f = lw::common(name, 1, x, y, width, rows * 12);
    // No header; rows of 12 pixels; taking clicks.
    f.insert(f.end(), {-1, 0, 0, 0, 0, 0, 0, -1, rows, columns, 12, 2, 0, 0, 0, 0, 0,
                       0,  0, 0, 0, 0, 0, 0, 0,  255,  255,     0,  0, 0, 0, 1, 0, 256});
    return {depth, "DG", f};
}

namespace {

// The load/save overlay: the kind arrows or the name field, the list with its scroll bar, the
// buttons with their bars, then the message and the prompt groups last, so that a group that
// takes the input has no button of the overlay behind it.
constexpr int kSaveX = 100, kSaveY = 40, kSaveW = 440, kSaveH = 400;
constexpr int kListX = 110, kListY = 100, kListRowHeight = 20;

// The fields are positional, so the parts are joined in exactly this order. Ten rows of 20 pixels
// make a grid 200 high, the height load_save_overlay() also gives the scroll bar beside it.
lw::Line list_grid(int depth, const std::string& name, int x, int y, int rows, int columns) {
    auto f = lw::common(name, 1, x, y, 225, rows * kListRowHeight);
    // No header; the even and the odd rows filled; no border; the selection in yellow.
    const std::vector<std::vector<lw::Field>> parts = {
        {-1, 0, 0, 0, 0, 0, 0, -1, rows, columns, kListRowHeight, 2, 2, 1},
        lw::colour(0, 0, 80),
        {1},
        lw::colour(0, 0, 60),
        {0},
        lw::colour(0, 0, 0),
        lw::colour(255, 255, 0),
        lw::colour(0, 0, 0),
        {1, 0, 256},  // enabled, style, opaque
    };
    for (const auto& part : parts) f.insert(f.end(), part.begin(), part.end());
    return {depth, "DG", f};
}

// Writes a hidden group with its box, then texts 20 pixels apart from y 150 and buttons 200 pixels
// apart at y 260. There is room for five texts (the fifth ends at 246) and two buttons (the second
// ends at x 480, inside the edge at 500).
void message_group(std::vector<lw::Line>& lines, const std::string& group,
                   const std::vector<std::string>& texts, const std::vector<std::string>& buttons) {
    constexpr int x = 140, y = 140, w = 360, h = 160;
    lines.push_back(container(1, "GR", group, 0, x, y, w, h));
    lines.push_back(box(2, group + "BOX", 1, x, y, w, h, 96, 32, 32));
    int ty = y + 10;
    for (const std::string& t : texts) {
        lines.push_back(text(2, t, x + 10, ty, w - 20, 16));
        ty += 20;
    }
    int bx = x + 20;
    for (const std::string& b : buttons) {
        lines.push_back(button(2, {b, bx, y + h - 40, 120, 28}));
        bx += 200;
    }
}

}  // namespace

// None of these buttons is in buttons(), so centre() answers false for a name such as OVLSLOAD.
void load_save_overlay(std::vector<lw::Line>& lines) {
    lines.push_back(container(0, "OV", "OVLOADSAVE", 0, kSaveX, kSaveY, kSaveW, kSaveH));
    lines.push_back(box(1, "OVLOADSAVEBOX", 1, kSaveX, kSaveY, kSaveW, kSaveH, 48, 48, 48));
    lines.push_back(text(1, "OVLSTITLE", 110, 46, 300, 16));
    lines.push_back(container(1, "GR", "OVLSLOADGRP", 1, 110, 66, 420, 26));
    lines.push_back(button(2, {"OVLSMODELEFT", 110, 66, 40, 24}));
    lines.push_back(text(2, "OVLSMODETYPE", 160, 66, 200, 24));
    lines.push_back(button(2, {"OVLSMODERIGHT", 370, 66, 40, 24}));
    // Lies on the same rectangle as OVLSLOADGRP, and both are written as visible: the layout
    // itself does not choose between loading and saving.
    lines.push_back(container(1, "GR", "OVLSSAVEGRP", 1, 110, 66, 420, 26));
    lines.push_back(text(2, "OVLSGAMENAME", 110, 66, 120, 24));
    lines.push_back(name_field(2, "OVLSFILENAME", 240, 66, 290, 24));
    lines.push_back(list_grid(1, "OVLSFILELISTDG", kListX, kListY, 10, 2));
    // The grid ends at x 110 + 225 = 335, so the bar at 340 stands just right of it.
    bar(lines, 1, {"OVLSFILELISTSB", 340, kListY, 20, 10 * kListRowHeight}, 1);
    int y = kListY;
    for (const char* name : {"OVLSRENAME", "OVLSDELETE", "OVLSSAVE", "OVLSLOAD", "OVLSCANCEL"}) {
        lines.push_back(button(1, {name, 380, y, 120, 28}));
        y += 40;
    }
    y = kListY;
    // Each bar stands 5 pixels right of its button, which ends at x 500. The names must keep the
    // order of the button list above and the same step of 40 to stay level with it; OVLSCANCEL
    // comes last there and has no bar.
    for (const char* name : {"OVLSRENAMEBAR", "OVLSDELETEBAR", "OVLSSAVEBAR", "OVLSLOADBAR"}) {
        lines.push_back(box(1, name, 1, 505, y, 10, 28, 200, 200, 200));
        y += 40;
    }
    message_group(lines, "OVLSERRORGRP", {"OVLSERROR", "OVLSERRORTITLE", "OVLSERRORTEXT", "OVLSERRORTEXT1"},
                  {"OVLSERROROK"});
    message_group(lines, "OVLSPRMTGRP", {"OVLSPRMT", "OVLSPRMTTEXT", "OVLSPRMTTEXT1"},
                  {"OVLSPRMTOK", "OVLSPRMTCANCEL"});
}

namespace {

void loaded_notice(std::vector<lw::Line>& lines) {
    lw::Line notice = text(0, "OVLOADED", 240, 220, 160, 20);
    // text() always writes its element as visible, so the flag is cleared afterwards; the index
    // depends on the field order that lw::common produces.
    notice.fields[1] = 0;  // shown only after rosters were loaded
    lines.push_back(notice);
}

}  // namespace

// Main buttons come first, since main_menu() indexes this list from 0 for them. Buttons inside
// hidden overlays and groups are listed too, so being in the list does not mean that a button can
// be clicked at the moment.
const std::vector<Place>& buttons() {
    static const std::vector<Place> places = [] {
        std::vector<Place> list;
        int y = 20;
        for (const char* name : kMainButtons) {
            list.push_back({name, 20, y, 180, 28});
            y += 32;
        }
        for (const Overlay& o : overlays())
            for (const Item& item : o.items)
                if (item.kind == Kind::Button) list.push_back(item.place);
        return list;
    }();
    return places;
}

// TBSINGLEGAME, at 20, 20 and 180 by 28, gives 110, 34. When the name is not found, x and y are
// left untouched. Only main menu positions are known here: QZNETBUT also exists on the credits
// screen, but at another place.
bool centre(const std::string& name, int* x, int* y) {
    for (const Place& p : buttons())
        if (p.name == name) {
            *x = p.x + p.width / 2;
            *y = p.y + p.height / 2;
            return true;
        }
    return false;
}

// Every overlay starts hidden, with its box as first child and its items after it in table order,
// so a group's rows stay behind the group's line.
std::string main_menu() {
    std::vector<lw::Line> lines = {
        container(0, "SC", "MAINMENU", 1, 0, 0, 640, 480),
        box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 40, 0),
        text(1, "HELPTEXT1", 220, 440, 400, 16),
        text(1, "HELPTEXT2", 220, 458, 400, 16),
    };
    const std::vector<Place>& places = buttons();
    for (size_t at = 0; at < std::size(kMainButtons); ++at) lines.push_back(button(1, places[at]));
    for (const Overlay& o : overlays()) {
        lines.push_back(container(0, "OV", o.name, 0, kOverlayX, kOverlayY, kOverlayW, kOverlayH));
        lines.push_back(
            box(1, std::string(o.name) + "BOX", 1, kOverlayX, kOverlayY, kOverlayW, kOverlayH, 64, 64, 64));
        for (const Item& item : o.items) {
            const Place& p = item.place;
            switch (item.kind) {
            case Kind::Button: lines.push_back(button(item.depth, p)); break;
            case Kind::Text: lines.push_back(text(item.depth, p.name, p.x, p.y, p.width, p.height)); break;
            case Kind::Bar: bar(lines, item.depth, p); break;
            case Kind::Group:
                lines.push_back(
                    container(item.depth, "GR", p.name, item.visible, p.x, p.y, p.width, p.height));
                break;
            }
        }
    }
    load_save_overlay(lines);
    loaded_notice(lines);
    return lw::fel(lines);
}

// The web check buttons use foot() with the same names and indexes as in the main menu, so
// centre() is right for them on this screen as well.
std::string credits() {
    std::vector<lw::Line> lines = {
        container(0, "SC", "CREDITS", 1, 0, 0, 640, 480),
        box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40),
        box(1, "CREDITWINDOW", 1, kCreditsX, kCreditsY, kCreditsWidth, kCreditsHeight, 0, 0, 60),
        text(1, "HELPTEXT1", 220, 440, 400, 16),
        button(1, {"SETUP", 20, 440, 120, 28}),
        button(1, {"QZNETBUT", 500, 440, 120, 28}),
        container(0, "OV", "OVWEBCHECK", 0, kOverlayX, kOverlayY, kOverlayW, kOverlayH),
        button(1, foot(0, "OVWEBCHECKNO").place),
        button(1, foot(1, "OVWEBCHECKYES").place),
    };
    for (int row = 0; row < 16; ++row) {
        const std::string n = std::to_string(row);
        // The shadow of row 0 has no number: the names run NAME0SHD, NAME0SHD1 up to NAME0SHD15,
        // while the texts run NAME0 to NAME15.
        const std::string shadow = row == 0 ? "" : n;
        const int y = kCreditsY + row * kCreditsRow;
        // Each shadow is the same size as its text, one pixel right and down, and its line comes
        // before the text's.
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

// Lines end in CRLF. An entry begins with a digit, here 2 for the title, 1 for a heading and 0 for
// a name, and END closes the list.
std::string sample_credits() {
    return "# Who made the sample data\r\n"
           "2 BALLYARD\r\n\r\n"
           "1 Programming\r\n0 Orla Pennick\r\n0 Teodor Brask\r\n\r\n"
           "1 Pictures and sound\r\n0 Mirelle Oakes\r\n\r\nEND\r\n";
}

layoutwriter::Bytes credits_archive() { return lw::archive({{"credits.fsh", lw::frames("crd", 1)}}); }

}  // namespace menulayout
