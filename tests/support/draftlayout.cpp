/*
 * Builds the text of two screen layouts, plus the small picture archives and front-end texts that
 * go with them. Each layout is a list of lines with a depth, which lw::fel turns into one string
 * at the end. Most elements come from walking the screen's own slot name table through a Placer;
 * names that need a fixed spot or a parent overlay are held back by the *_elsewhere tests and
 * added by hand. The order of the lines matters: an element belongs to the nearest shallower line
 * above it, so the overlays follow the elements of the main screen.
 */
#include "tests/support/draftlayout.h"

#include <cstring>

#include "game/screens/draft.h"
#include "game/screens/draftord.h"
#include "tests/support/menulayout.h"
#include "tests/support/picktmlayout.h"

namespace draftlayout {

namespace lw = layoutwriter;
using menulayout::button;
using menulayout::container;
using menulayout::text;

namespace {

// A multi-frame picture (logos), its frames loaded from a file of the screen's archive.
lw::Line frames_element(int depth, const std::string& name, int x, int y, int slot, int frames) {
    auto f = lw::common(name, 1, x, y, 40, 40);
    f.push_back(slot);
    f.push_back(frames);
    return {depth, "SL", f};
}

lw::Line grid(int depth, const std::string& name, int x, int y, int width, int rows, int columns) {
    return menulayout::click_grid(depth, name, x, y, width, rows, columns);
}

// Opens an overlay at depth 0. The depth 1 lines pushed right after it are its children, so
// nothing for the main screen may be added behind it.
lw::Line overlay(const std::string& name, int x, int y, int w, int h) {
    return container(0, "OV", name, 0, x, y, w, h);
}

// Buttons in a row inside an overlay.
void overlay_buttons(std::vector<lw::Line>& lines, int x, int y, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        lines.push_back(button(1, {name, x, y, 90, 24}));
        x += 100;
    }
}

// ---- draft order ----------------------------------------------------------------------------

constexpr int kRowY = 220, kRowH = 30;

// The Placer's test for names that can be clicked. It compares whole names, so a new button has to
// be listed here in full.
bool order_clickable(const std::string& n) {
    for (const char* b : {"RANDOM", "SEASON98", "CPUFINISH", "CLEARLIST", "AWAYLEFT", "AWAYRIGHT", "LOGOAWAY",
                          "AWAYNAMEGROUP", "FORWARD", "BACK", "QZNETBUT"})
        if (n == b) return true;
    return false;
}

// Names the slot loop must skip because they are added by hand: TEAMGROUP at the top of
// draft_order, SCROLLBAR with the rows, and the other three in the chooser. Leaving one out of
// this list would put it in the layout twice.
bool order_elsewhere(const std::string& n) {
    return n == "AWAYTEAMOVER" || n == "XBUTTONOV1" || n == "SCROLLBARAWAY" || n == "SCROLLBAR" ||
           n == "TEAMGROUP";
}

// Rows are numbered from 1 and start 30 apart, so row 1 is at y = 220 and row 5 at 340. The bar's
// height is written as five rows and has to be changed together with DRAFTORDER_ROWS.
void add_order_rows(std::vector<lw::Line>& lines) {
    menulayout::bar(lines, 1, {"SCROLLBAR", 600, kRowY, 20, 5 * kRowH}, 1);
    for (int r = 1; r <= DRAFTORDER_ROWS; ++r) {
        const std::string n = std::to_string(r);
        const int y = kRowY + (r - 1) * kRowH;
        lines.push_back(text(1, "NUM" + n, 300, y, 30, 24));
        lines.push_back(button(1, {"TEAMBUTTON" + n, 340, y, 120, 24}));
        lines.push_back(button(1, {"LOGO" + n, 470, y, 40, 24}));
        lines.push_back(button(1, {"TEAMBAR" + n, 520, y, 70, 24}));
        // Lies over the three buttons before it: it runs from 340 to 590, which is where TEAMBAR
        // ends (520 + 70).
        lines.push_back(button(1, {"BARBUTTON" + n, 340, y, 250, 24}));
    }
}

// The chooser's rows, close button and bar are children of AWAYTEAMOVER, so its line has to come
// first. Names count from 1 while i counts from 0: ATEAMNAME1 is at y = 30, ATEAMNAME2 at 54.
void add_chooser(std::vector<lw::Line>& lines) {
    lines.push_back(overlay("AWAYTEAMOVER", 20, 20, 600, 440));
    for (int i = 0; i < DRAFTORDER_CHOOSER_ROWS; ++i)
        lines.push_back(button(1, {"ATEAMNAME" + std::to_string(i + 1), 30, 30 + i * 24, 200, 20}));
    lines.push_back(button(1, {"XBUTTONOV1", 300, 400, 90, 24}));
    menulayout::bar(lines, 1, {"SCROLLBARAWAY", 250, 30, 20, 380}, 1);
}

// ---- the draft ------------------------------------------------------------------------------

bool draft_clickable(const std::string& n) {
    for (const char* b : {"RESETTXT", "CPUFINISHTXT", "DRAFTREVTXT", "CPUFINISHDRAFT", "RESETDRAFT",
                          "DRAFTREV", "TEAMLEFT", "TEAMRIGHT", "FORWARD", "BACK", "QZNETBUT"})
        if (n == b) return true;
    return false;
}

// As order_elsewhere, for the draft screen. The rfind call with position 0 is a prefix test, so
// OVRESETDRAFT, OVRESETNO and OVRESETYES are all caught by it.
bool draft_elsewhere(const std::string& n) {
    return n == "POOLGRID" || n == "OVERLAY9" || n == "ROUNDRIGHT" || n == "ROUNDLEFT" ||
           n == "REVIEWSCROLL" || n.rfind("OVRESET", 0) == 0 || n == "TEAMLOGO" || n == "DRAFTPOSLOGO" ||
           n == "POINTSTEXT";
}

// Each overlay line is followed at once by its own texts, grids and buttons; moving a child past
// the next overlay line would give it to that overlay. The message boxes share one rectangle, 150
// to 270 down the screen, and their buttons at 230 end at 254, inside it.
void add_draft_overlays(std::vector<lw::Line>& lines) {
    lines.push_back(overlay("OVERLAY9", 200, 440, 200, 30));
    lines.push_back(text(1, "OVERLAYRECT", 204, 444, 190, 20));
    lines.push_back(overlay("OVERLAY1", 150, 150, 340, 120));
    overlay_buttons(lines, 160, 230, {"YESBUTT", "NOBUTT"});
    lines.push_back(overlay("OVERLAY3", 320, 20, 310, 300));
    lines.push_back(text(1, "ROUND", 330, 24, 60, 12));
    lines.push_back(grid(1, "DG1", 324, 40, 300, DRAFT_LOG_ROWS, 1));
    lines.push_back(overlay("OVERLAY4", 150, 150, 340, 120));
    overlay_buttons(lines, 160, 230, {"OKAYBUTTON"});
    lines.push_back(overlay("OVERLAY5", 150, 150, 340, 120));
    overlay_buttons(lines, 160, 230, {"YESBUTTON1", "NOBUTTON1"});
    lines.push_back(overlay("OVERLAY6", 150, 150, 340, 120));
    overlay_buttons(lines, 160, 230, {"OKAYBUTT"});
    lines.push_back(overlay("OVERLAY7", 150, 150, 340, 120));
    lines.push_back(text(1, "POINTSTEXT", 160, 160, 100, 12));
    overlay_buttons(lines, 160, 230, {"OKBUTT"});
    lines.push_back(overlay("OVERLAY8", 150, 150, 340, 120));
    overlay_buttons(lines, 160, 230, {"DONEBUTT"});
    lines.push_back(overlay("DRAFTREVIEW", 20, 20, 600, 300));
    lines.push_back(text(1, "REVIEWROUND", 30, 24, 60, 12));
    lines.push_back(grid(1, "DG2", 30, 40, 480, DRAFT_REVIEW_ROWS, 1));
    menulayout::bar(lines, 1, {"REVIEWSCROLL", 520, 40, 20, 204}, 1);
    overlay_buttons(lines, 30, 280, {"ROUNDLEFT", "ROUNDRIGHT", "DONEREVBUTT"});
    lines.push_back(overlay("OVRESETDRAFT", 150, 150, 340, 120));
    overlay_buttons(lines, 160, 230, {"OVRESETNO", "OVRESETYES"});
}

}  // namespace

std::string draft_order() {
    picktmlayout::Placer placer{order_clickable};
    placer.columns = 4;
    placer.cellWidth = 70;
    placer.textX = 400;
    placer.textRows = 30;
    placer.y = 40;
    std::vector<lw::Line> lines = {container(0, "SC", "DRAFTORD", 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40),
                                   container(1, "GR", "TEAMGROUP", 1, 300, 10, 4, 4)};
    bool helpPlaced = false;
    // The table ends at the first null name. HELPTEXT1 may appear in it more than once, but just
    // the first is placed, and RANDOM waits for the list below so that it is placed a single time.
    for (int32_t s = 0; DRAFTORDER_SlotName(s) != nullptr; ++s) {
        const std::string n = DRAFTORDER_SlotName(s);
        if (order_elsewhere(n) || n == "RANDOM" || (n == "HELPTEXT1" && helpPlaced)) continue;
        helpPlaced = helpPlaced || n == "HELPTEXT1";
        lines.push_back(placer.place(1, n));
    }
    for (const char* n : {"RANDOM", "FORWARD", "BACK", "QZNETBUT"}) lines.push_back(placer.place(1, n));
    add_order_rows(lines);
    add_chooser(lines);
    // Overlays close the list. Once this line is in, a further depth 1 line would become part of
    // OVERLAY2.
    lines.push_back(overlay("OVERLAY2", 150, 150, 340, 120));
    overlay_buttons(lines, 160, 230, {"YESBUTT"});
    return lw::fel(lines);
}

// The LS names and frame counts have to agree with draft_archive: posl holds 15 frames and logo
// 30, the same numbers given to the two logo elements here.
std::string draft() {
    picktmlayout::Placer placer{draft_clickable};
    placer.columns = 4;
    placer.cellWidth = 80;
    placer.textX = 600;
    placer.textRows = 60;
    std::vector<lw::Line> lines = {container(0, "SC", "DRAFT", 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40),
                                   {1, "LS", {"posl"}},
                                   frames_element(1, "DRAFTPOSLOGO", 400, 4, 0, 15),
                                   {1, "LS", {"logo"}},
                                   frames_element(1, "TEAMLOGO", 450, 4, 1, 30)};
    bool helpPlaced = false;
    for (int32_t s = 0; DRAFT_SlotName(s) != nullptr; ++s) {
        const std::string n = DRAFT_SlotName(s);
        if (draft_elsewhere(n) || (n == "HELPTEXT2" && helpPlaced)) continue;
        helpPlaced = helpPlaced || n == "HELPTEXT2";
        lines.push_back(placer.place(1, n));
    }
    for (const char* n : {"FORWARD", "BACK", "QZNETBUT"}) lines.push_back(placer.place(1, n));
    for (const char* n : {"SALARYCAP", "SALARYCAPNUM", "SALARY", "DRAFTSQBAR", "DRAFTROUNDBAR"})
        lines.push_back(placer.place(1, n));
    lines.push_back(grid(1, "TEAMGRID", 20, 120, 240, DRAFT_SHOWN_PLACES, 3));
    // Each bar stands 2 to the right of its grid: 20 + 240 + 2 = 262 here, and 300 + 240 + 2 = 542
    // for the pool.
    menulayout::bar(lines, 1, {"VERTSB1", 262, 120, 16, 108}, 1);
    lines.push_back(grid(1, "POOLGRID", 300, 120, 240, DRAFT_SHOWN_PLACES, 3));
    menulayout::bar(lines, 1, {"VERTSB2", 542, 120, 16, 108}, 1);
    add_draft_overlays(lines);
    // The card panels arrive as finished lines and go behind the overlays, so they cannot split an
    // overlay from its children.
    const std::vector<lw::Line> card = picktmlayout::card_panels(0);
    lines.insert(lines.end(), card.begin(), card.end());
    return lw::fel(lines);
}

lw::Bytes draft_order_archive() { return lw::archive({{"draftord.fsh", lw::frames("dor", 1)}}); }

lw::Bytes draft_archive() {
    return lw::archive({{"posl.fsh", lw::frames("pos", 15)}, {"logo.fsh", lw::frames("log", 30)}});
}

std::vector<std::pair<std::string, std::string>> layouts() {
    return {{"draftord.fel", draft_order()}, {"draft.fel", draft()}};
}

// Writes over any text already there, but never grows the bank: ids past its end are dropped. A
// bank of 600 entries gets the position words and the two mode names, and none of the texts from
// 736 up.
void add_texts(std::vector<std::string>& texts) {
    auto put = [&texts](size_t id, const char* value) {
        if (id < texts.size()) texts[id] = value;
    };
    static const char* const kPositions[] = {"C", "P", "1B", "2B", "SS", "3B", "LF", "CF", "RF", "DH"};
    // Ids follow the array order: 93 is "C", 97 is "SS" and 102 is "DH".
    for (size_t k = 0; k < 10; ++k) put(93 + k, kPositions[k]);
    static const char* const kHeadings[] = {
        "First Base",     "Second Base",    "Shortstop",        "Third Base",         "Left Field",
        "Center Field",   "Right Field",    "Starting Pitcher", "Relief Pitcher",     "Closer",
        "Corner Infield", "Middle Infield", "Outfield",         "Pitcher or Outfield"};
    // Covers ids 736 to 749, so "Starting Pitcher", at index 7, is text 743. The loop count must
    // match the array.
    for (size_t k = 0; k < 14; ++k) put(736 + k, kHeadings[k]);
    put(921, "Catcher");
    put(898, "SP");
    put(899, "RP");
    put(900, "CP");
    put(512, "Exhibition Draft");
    put(513, "Season Draft");
}

}  // namespace draftlayout
