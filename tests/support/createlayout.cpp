/*
 * Generates the layout text of the player creation screen, fills in the texts it uses and makes a
 * face file of one colour. create() gathers the lines in one vector to which the add_ helpers
 * append, so the order of the calls is the order in the file. The first argument of a line is its
 * depth: 0 for the screen and the overlays, 1 for what they hold, 2 for what sits in a group.
 * Positions are absolute pixels on a 640 x 480 screen, even inside groups and overlays.
 */
#include "tests/support/createlayout.h"

#include <tuple>

#include "tests/support/menulayout.h"
#include "tests/support/uniformwriter.h"

namespace createlayout {

namespace lw = layoutwriter;
using menulayout::button;
using menulayout::container;
using menulayout::text;

namespace {

// The overlays made by add_overlay() share this rectangle, centred across the screen: 170 + 300 +
// 170 = 640.
constexpr int kOverlayX = 170, kOverlayY = 160, kOverlayW = 300, kOverlayH = 120;

void add_overlay(std::vector<lw::Line>& lines, const std::string& name,
                 const std::vector<std::string>& buttons) {
    lines.push_back(container(0, "OV", name, 0, kOverlayX, kOverlayY, kOverlayW, kOverlayH));
    lines.push_back(text(1, name + "TEXT", kOverlayX + 10, kOverlayY + 10, 280, 16));
    int x = kOverlayX + 10;
    // Buttons are 90 wide and start 100 apart from x = 180, so three fit: the third would end at
    // 470, the overlay's right edge.
    for (const std::string& b : buttons) {
        lines.push_back(button(1, {b, x, kOverlayY + 80, 90, 24}));
        x += 100;
    }
}

// Each of the eight rows has a label, a left button, a value and a right button at x offsets 0,
// 140, 180 and 320, with names numbered from 1. They end at 350, which leaves room for the scroll
// bar at 360 to 376 inside the 380-pixel group.
void add_rows(std::vector<lw::Line>& lines) {
    lines.push_back(container(1, "GR", "CREATEGROUP", 1, kRowsX, kRowsY, 380, 8 * kRowHeight));
    // There is a single bar, placed on the first row, not one for each row.
    lines.push_back(menulayout::box(2, "OPTIONBAR1", 1, kRowsX, kRowsY, 360, kRowHeight, 0, 0, 80));
    for (int r = 0; r < 8; ++r) {
        const int y = kRowsY + r * kRowHeight;
        const std::string n = std::to_string(r + 1);
        lines.push_back(text(2, "OPTIONTEXT" + n, kRowsX, y, 130, 20));
        lines.push_back(button(2, {"OPTLEFTBUT" + n, kRowsX + 140, y, 30, 20}));
        lines.push_back(text(2, "OPTION" + n, kRowsX + 180, y, 130, 20));
        lines.push_back(button(2, {"OPTRIGHTBUT" + n, kRowsX + 320, y, 30, 20}));
    }
    menulayout::bar(lines, 2, {"SCROLLBARHOME", kRowsX + 360, kRowsY, 16, 8 * kRowHeight}, 1);
}

void add_list(std::vector<lw::Line>& lines) {
    lines.push_back(container(0, "OV", "EDITDELPLAYER", 0, 20, 20, 600, 440));
    lines.push_back(text(1, "AWAYTEAM", 30, 24, 200, 16));
    // Sixteen rows 24 pixels apart start at y = 44. The last covers 404 to 424 and so ends level
    // with the scroll bar, at 44 + 380.
    for (int i = 0; i < 16; ++i) {
        const std::string n = std::to_string(i + 1);
        lines.push_back(button(1, {"PLAYERNAME" + n, 30, 44 + i * 24, 200, 20}));
        lines.push_back(text(1, "TEAMNAME" + n, 240, 44 + i * 24, 160, 20));
    }
    lines.push_back(button(1, {"XBUTTONOV1", 450, 420, 90, 24}));
    menulayout::bar(lines, 1, {"SCROLLBARAWAY", 420, 44, 20, 380}, 1);
}

}  // namespace

std::string create() {
    std::vector<lw::Line> lines = {container(0, "SC", "CREATESCREEN", 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 20, 20, 40)};
    // These titles all take the same rectangle.
    for (const char* t : {"MODETEXT", "SHDMODETEXT", "EDITTITLE", "CPTITLE", "PBLTITLE", "TX3"})
        lines.push_back(text(1, t, 20, 4, 300, 16));
    lines.push_back(button(1, {"CREATEPLAYER", 20, 40, 90, 24}));
    lines.push_back(text(1, "CREATETXT", 20, 66, 90, 12));
    lines.push_back(button(1, {"EDITPLAYER", 120, 40, 90, 24}));
    lines.push_back(text(1, "EDITPLAYERTXT", 120, 66, 90, 12));
    lines.push_back(button(1, {"DELETEPLAYER", 220, 40, 90, 24}));
    lines.push_back(text(1, "DELETEPLAYERTXT", 220, 66, 90, 12));
    lines.push_back(text(1, "NAME", 330, 40, 280, 20));
    lines.push_back(text(1, "HELPTEXT1", 20, 440, 600, 14));
    lines.push_back(text(1, "HELPTEXT2", 20, 456, 600, 14));
    lines.push_back(menulayout::box(1, "BACKBAR", 1, 0, 90, 640, 4, 80, 80, 80));
    lines.push_back(menulayout::box(1, "PLYRRECT", 1, 420, 100, 200, 260, 0, 0, 0));
    // The first entry spells out std::tuple to fix the element type of the list; the others are
    // plain braces converted to it.
    for (const auto& [group, name, x] : {std::tuple{"SAVEBUTGROUP", "SAVEPLAYER", 20},
                                         {"SAVEBUTGROUP1", "SAVEPLAYER1", 120},
                                         {"IMPORTFACEGROUP", "IMPORTFACE", 220},
                                         {"RESBUTGROUP", "RESTORE", 320}}) {
        // Each of these buttons sits alone in a group of its own size, one depth further in.
        lines.push_back(container(1, "GR", group, 1, x, 310, 90, 24));
        lines.push_back(button(2, {name, x, 310, 90, 24}));
    }
    lines.push_back(container(1, "GR", "OPTIONGROUP", 1, 420, 370, 200, 24));
    lines.push_back(button(1, {"FORWARD", 540, 400, 90, 24}));
    // The rows have depth 1 and belong to the screen, so they must be added before the first
    // overlay; after one, they would fall under it.
    add_rows(lines);
    add_overlay(lines, "PLAYERNOTSAVED", {"NOBUTT", "YESBUTT"});
    add_overlay(lines, "SIGNPLAYER", {"NOSIGN", "YESSIGN"});
    add_list(lines);
    // YESBUTT is also a button of PLAYERNOTSAVED, so that name alone does not tell the two apart.
    add_overlay(lines, "SLOTSFULL", {"YESBUTT"});
    add_overlay(lines, "ENTERNAMEOV", {"YESBUTT2"});
    add_overlay(lines, "PLAYEREXISTS", {"YESBUTT3"});
    add_overlay(lines, "SAVECONFIRM", {"YESBUTT4"});
    return lw::fel(lines);
}

std::vector<std::pair<std::string, std::string>> layouts() { return {{"create.fel", create()}}; }

void add_texts(std::vector<std::string>& texts) {
    // Fills a slot only if it exists and is still empty. Texts the caller has set are kept, and
    // ids past the end of the table are ignored, so the table must have its size before the call:
    // with 1000 slots, 1245 is skipped.
    auto put = [&texts](size_t id, const std::string& value) {
        if (id < texts.size() && texts[id].empty()) texts[id] = value;
    };
    put(335, "Position");
    put(791, "Number");
    put(280, "Height");
    put(402, "Weight");
    put(204, "Throws");
    put(203, "Bats");
    put(1245, "Stance");
    put(269, "Two-Way");
    put(373, "Skin");
    put(278, "Head Colours");
    put(1114, "Head Mark");
    put(261, "Head Part");
    const char* const ratings[8] = {"Contact", "Power", "Eye", "Bunting", "Speed", "Arm", "Glove", "Range"};
    // Ids and names are matched by position, here and in the pairs of arrays below, so both arrays
    // of a pair must change together.
    const int ratingLabels[8] = {235, 222, 1342, 1341, 363, 345, 265, 390};
    for (int k = 0; k < 8; ++k) put(ratingLabels[k], ratings[k]);
    put(879, "Role");
    put(880, "Motion");
    put(869, "Fastball");
    put(866, "Pitch 1");
    put(867, "Pitch 2");
    put(868, "Pitch 3");
    const char* const pitches[8] = {"None",     "Curve",     "Slider",   "Sinker",
                                    "Splitter", "Change-Up", "Knuckler", "Screwball"};
    const int pitchTexts[8] = {310, 374, 242, 291, 371, 231, 376, 367};
    for (int k = 0; k < 8; ++k) put(pitchTexts[k], pitches[k]);
    put(870, "Rating");
    // Starts at 1 because "None" gets no rating of its own: 871 becomes "Curve Rating" and 877
    // "Screwball Rating", next to the plain "Rating" at 870.
    for (int k = 1; k < 8; ++k) put(870 + k, std::string(pitches[k]) + " Rating");
    const char* const grades[6] = {"Poor", "Fair", "Average", "Good", "Great", "Superb"};
    const int gradeTexts[6] = {822, 823, 311, 824, 825, 826};
    for (int k = 0; k < 6; ++k) put(gradeTexts[k], grades[k]);
    const char* const positions[9] = {"Catcher",    "Pitcher",    "First Base",   "Second Base", "Shortstop",
                                      "Third Base", "Left Field", "Centre Field", "Right Field"};
    const int positionTexts[9] = {921, 827, 819, 820, 738, 821, 740, 741, 742};
    for (int k = 0; k < 9; ++k) put(positionTexts[k], positions[k]);
    put(193, "Right");
    put(194, "Left");
    put(195, "Right");
    put(196, "Left");
    put(197, "Switch");
    // The ids are not contiguous: stances 1 to 11 use 1255 to 1265, 12 to 22 use 1267 to 1277, 23
    // uses 1279 and 24 uses 1355. Ids 1266 and 1278 are left untouched.
    for (int k = 0; k < 24; ++k)
        put(k < 11 ? 1255 + k : k < 22 ? 1256 + k : k == 22 ? 1279 : 1355, "Stance " + std::to_string(k + 1));
    put(227, "No");
    put(301, "Yes");
    put(228, "Dark");
    put(253, "Light");
    put(346, "Red");
    put(216, "None");
    put(347, "Beard");
    put(733, "Moustache");
    put(891, "Starter");
    put(1343, "Long Relief");
    put(1344, "Short Relief");
    put(892, "Closer");
    // These ten ids do run on without a gap, from 1281 to 1290.
    for (int k = 0; k < 10; ++k) put(1281 + k, "Motion " + std::to_string(k + 1));
    put(512, "Exhibition");
    put(513, "Season");
    put(514, "Play-offs");
    put(516, "Create A Player");
    put(1300, "Statistics");
    put(172, "Unsigned");
    put(251, "Delete Which Player?");
    put(258, "Edit Which Player?");
    put(149, "Click a player to delete him.");
    put(150, "Click a player to edit him.");
}

lw::Bytes face_file(uint16_t colour) {
    // Bit 15 is set whatever the caller passes, so 0x7C00 and 0xFC00 give the same file.
    return uniformwriter::createdFace(static_cast<uint16_t>(colour | 0x8000));
}

}  // namespace createlayout
