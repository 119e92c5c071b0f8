/*
 * Generates the layout texts and picture archives of the rewards, stadium pick, awards and rosters
 * screens. Each builder lists its lines in tree order with a depth number, so a group's members
 * follow it one level deeper. Three of the four walk the screen's own slot-name table and let a
 * Placer position the plain elements, leaving out those that need a fixed place or a parent, which
 * are added by hand. Row coordinates come from the constants that row_y, roster_row_y and
 * list_row_y use, so tests can click a row by number.
 */
#include "tests/support/rewardpages.h"

#include "game/screens/awards.h"
#include "game/screens/rewardscr.h"
#include "game/screens/rosters.h"
#include "game/screens/stadpick.h"
#include "tests/support/chatlayout.h"
#include "tests/support/menulayout.h"
#include "tests/support/picktmlayout.h"

namespace rewardpages {

namespace lw = layoutwriter;
using menulayout::container;

namespace {

// The predicate each builder hands to its Placer: the names that take clicks, as against plain
// text.
bool clickable(const std::string& n) {
    return n == "TEAMLEFT" || n == "TEAMRIGHT" || n == "FORWARD" || n == "BACK" || n == "QZNETBUT" ||
           n == "LEFTBUTTON" || n == "RIGHTBUTTON" || n == "TEAMLEFT" || n == "TEAMRIGHT" ||
           n == "MODELEFT" || n == "MODERIGHT" || n == "MODELEFT2" || n == "MODERIGHT2" ||
           n == "LOADSAVEROSTER" || n == "STADIUMNAME" || n == "STADBUTLEFT" || n == "STADBUTRIGHT";
}

bool in_stadium_overlay(const std::string& n) {
    // rfind with position 0 is a prefix test: STADNAME1 matches, STADIUMNAME does not and is
    // placed with the screen.
    return n == "STADPICKOVER" || n == "SPSCROLLBAR" || n == "XBUTTONOV1" || n.rfind("STADNAME", 0) == 0;
}

bool in_chat(const std::string& n) {
    // The 4 must match the window(1, 4) calls, or chat elements would be placed twice or left out.
    for (const std::string& c : chatlayout::names(4))
        if (c == n) return true;
    return false;
}

// A picture of many frames (one a stadium or a team) from the layout's shape file; the screen
// picks the frame.
lw::Line picture(int depth, const std::string& name, int x, int y, int frames = STADPICK_STADIUMS) {
    auto f = lw::common(name, 1, x, y, 32, 32);
    // After the common fields come a 0 and the frame count, which must not exceed the number of
    // frames archives packs for the same screen.
    f.push_back(0);
    f.push_back(frames);
    return {depth, "SL", f};
}

bool placed_apart(const std::string& n) {
    // rewards adds these itself; without the test its loop over the slot names would list them a
    // second time.
    return n == "REWARDGRID" || n == "AVREWARDGRID" || n == "VERTSB1" || n == "VERTSB2" ||
           n == "REWARDSGROUP" || n == "AVREWARDGROUP";
}

}  // namespace

std::string rewards() {
    std::vector<lw::Line> lines = {container(0, "SC", "REWARDS", 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40)};
    picktmlayout::Placer placer{clickable};
    // The slot table ends at a null name. Walking it means that a new slot gets an element here
    // without a change to this code.
    for (int32_t s = 0; REWARDSCR_SlotName(s) != nullptr; ++s)
        if (!placed_apart(REWARDSCR_SlotName(s))) lines.push_back(placer.place(1, REWARDSCR_SlotName(s)));
    for (const char* n : {"BACK", "QZNETBUT"}) lines.push_back(placer.place(1, n));
    const int rows = REWARDSCR_ROWS;
    // 20 pixels wider than the list, to take in the bar, which starts 2 past it and is 16 wide.
    lines.push_back(
        container(1, "GR", "REWARDSGROUP", 1, kActiveX, kListY, kListWidth + 20, rows * kRowHeight));
    lines.push_back(menulayout::click_grid(2, "REWARDGRID", kActiveX, kListY, kListWidth, rows, 1));
    menulayout::bar(lines, 2, {"VERTSB1", kActiveX + kListWidth + 2, kListY, 16, 132}, 1);
    lines.push_back(
        container(1, "GR", "AVREWARDGROUP", 1, kAvailableX, kListY, kListWidth + 20, rows * kRowHeight));
    lines.push_back(menulayout::click_grid(2, "AVREWARDGRID", kAvailableX, kListY, kListWidth, rows, 1));
    menulayout::bar(lines, 2, {"VERTSB2", kAvailableX + kListWidth + 2, kListY, 16, 132}, 1);
    return lw::fel(lines);
}

std::string stadium_pick() {
    std::vector<lw::Line> lines = {container(0, "SC", "STADPICK", 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 40, 0),
                                   {1, "LS", {"stadpick"}}};
    picktmlayout::Placer placer{clickable};
    for (int32_t s = 0; STADPICK_SlotName(s) != nullptr; ++s) {
        const std::string n = STADPICK_SlotName(s);
        if (in_stadium_overlay(n) || in_chat(n) || n == "STADIUMPHOTO" || n == "STADIUMMAP" ||
            n == "TEAMLOGO")
            continue;
        lines.push_back(placer.place(1, n));
    }
    for (const char* n : {"BACK", "QZNETBUT"}) lines.push_back(placer.place(1, n));
    lines.push_back(picture(1, "STADIUMPHOTO", 300, 120));
    lines.push_back(picture(1, "STADIUMMAP", 340, 120));
    lines.push_back(picture(1, "TEAMLOGO", 380, 120));
    for (const lw::Line& l : chatlayout::window(1, 4)) lines.push_back(l);
    // Depth 0 opens a second root beside the screen, so the lines at depth 1 after it belong to
    // the overlay. The screen's own elements must therefore come before.
    lines.push_back(container(0, "OV", "STADPICKOVER", 0, kListX, kListTop - 10, 300, 420));
    // Taking 10 off list_row_y puts that point in the middle of the 20-pixel button: row 2 spans
    // 88 to 108 and its point is 98.
    for (int i = 0; i < STADPICK_VISIBLE_ROWS; ++i)
        lines.push_back(menulayout::button(
            1, {"STADNAME" + std::to_string(i + 1), kListX + 10, list_row_y(i) - 10, 200, 20}));
    menulayout::bar(lines, 1, {"SPSCROLLBAR", kListX + 220, kListTop, 16, 380}, 1);
    lines.push_back(menulayout::button(1, {"XBUTTONOV1", kListX + 240, kListTop, 40, 20}));
    return lw::fel(lines);
}

std::string awards() {
    std::vector<lw::Line> lines = {container(0, "SC", "AWARDS", 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 40, 0, 0),
                                   {1, "LS", {"awards"}}};
    picktmlayout::Placer placer{clickable};
    lines.push_back(placer.place(1, "HELPTEXT1"));
    for (const char* n : {"LEFTBUTTON", "RIGHTBUTTON", "FORWARD", "BACK", "QZNETBUT", "TITLETEXT",
                          "TROPHYTEXT", "SHDTITLETEXT"})
        lines.push_back(placer.place(1, n));
    lines.push_back(container(1, "GR", "TROPHIES", 1, 20, 100, 100, 100));
    lines.push_back(picture(2, "TROPHYPHOTO", 20, 100, 5));
    // The team's logo and names serve the champion's page and the players' pages alike.
    lines.push_back(container(1, "GR", "LOGOGROUP", 1, 140, 100, 200, 100));
    lines.push_back(picture(1, "TEAMLOGO", 140, 100, 41));
    for (const char* n : {"CITYNAME", "TEAMNAME", "SHDCITYNAME", "SHDTEAMNAME"})
        lines.push_back(placer.place(1, n));
    lines.push_back(container(1, "GR", "PLAYERGROUP", 1, 140, 220, 400, 200));
    lines.push_back(placer.place(2, "PLAYERNAME"));
    auto photo = lw::common("PLAYERPHOTO", 1, 140, 220, 65, 82);
    // awd0 uses the prefix under which archives writes the awards frames, so the two change
    // together.
    photo.insert(photo.end(), {0, lw::Field("awd0"), 0, 0, 0, 256, lw::Field("awd0"), 0, 0, 0, 0});
    lines.push_back({2, "SH", photo});
    lines.push_back(menulayout::click_grid(2, "DG1", 220, 220, 225, 4, 3));
    return lw::fel(lines);
}

// Members of the rosters screen's groups and overlays, placed with them rather than by the table.
bool roster_member(const std::string& n) {
    // Each name in this list gets its line further down in roster, so a name added here needs a
    // line there too or it vanishes from the layout.
    static const char* const kApart[] = {
        "PBLSLOTSFULL", "PBLYESBUT",    "PBLTX1",      "PBLTX2",  "PBLTX3",  "LINEUPBUTS",
        "BENCHBUTS",    "ROSTERGROUPS", "BENCHSCROLL", "PITCHER", "CATCHER", "FIRST",
        "SECOND",       "SHORT",        "THIRD",       "LEFT",    "CENTER",  "RIGHT"};
    for (const char* a : kApart)
        if (n == a) return true;
    return in_chat(n) || n.rfind("OVLS", 0) == 0 || n == "OVLOADSAVE";
}

void edit_buttons(std::vector<lw::Line>& lines, const char* group, int x, int rows) {
    lines.push_back(container(2, "GR", group, 1, x, kRosterGridY, 20, rows * kRowHeight));
    // Both groups use the names BU1, BU2 and so on; the parent group alone tells them apart.
    // Stepping by kRowHeight keeps each button level with its grid row.
    for (int r = 0; r < rows; ++r)
        lines.push_back(
            menulayout::button(3, {"BU" + std::to_string(r + 1), x, kRosterGridY + r * kRowHeight, 18, 10}));
}

std::string roster() {
    std::vector<lw::Line> lines = {container(0, "SC", "ROSTER", 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 20, 40),
                                   {1, "LS", {"roster"}}};
    picktmlayout::Placer placer{clickable};
    for (int32_t s = 0; ROSTERS_SlotName(s) != nullptr; ++s) {
        const std::string n = ROSTERS_SlotName(s);
        if (roster_member(n)) continue;
        lines.push_back(n == "TEAMLOGO" ? picture(1, n, 560, 60, 41) : placer.place(1, n));
    }
    for (const char* n : {"FORWARD", "BACK", "QZNETBUT", "EDITTEXT", "BENCHEDITTEXT"})
        lines.push_back(placer.place(1, n));
    const int width = 225;
    lines.push_back(container(1, "GR", "ROSTERGROUPS", 1, 0, kRosterGridY - 10, 640, 200));
    lines.push_back(container(2, "GR", "LINEUPGROUP", 1, 0, kRosterGridY, 640, 170));
    lines.push_back(menulayout::click_grid(3, "LINEUPGRID", kRosterLeftX, kRosterGridY, width, 10, 3));
    lines.push_back(menulayout::click_grid(3, "BENCHGRID", kRosterRightX, kRosterGridY, width, 13, 3));
    // 156 is the bench's 13 rows of 12 pixels; the bullpen's bar below is 144 for 12 rows.
    menulayout::bar(lines, 3, {"BENCHSCROLL", kRosterRightX + width + 2, kRosterGridY, 16, 156}, 1);
    lines.push_back(container(2, "GR", "PITCHINGGROUP", 0, 0, kRosterGridY, 640, 170));
    lines.push_back(menulayout::click_grid(3, "ROTATIONGRID", kRosterLeftX, kRosterGridY, width, 5, 3));
    lines.push_back(menulayout::click_grid(3, "PITCHBENCHGRID", kRosterRightX, kRosterGridY, width, 12, 3));
    menulayout::bar(lines, 3, {"BULLPENSCROLL", kRosterRightX + width + 2, kRosterGridY, 16, 144}, 1);
    lines.push_back(container(2, "GR", "DEFENSEGROUP", 0, 0, kRosterGridY, 640, 170));
    int k = 0;
    for (const char* n :
         {"PITCHER", "CATCHER", "FIRST", "SECOND", "SHORT", "THIRD", "LEFT", "CENTER", "RIGHT"}) {
        // Three to a row: THIRD has k = 5, so x = 20 + 2 * 200 = 420 and y = 150 + 40 = 190.
        lines.push_back(menulayout::button(3, {n, 20 + (k % 3) * 200, kRosterGridY + (k / 3) * 40, 180, 30}));
        ++k;
    }
    // Depth 2 puts these under ROSTERGROUPS but outside the view groups, so they must be added
    // before the overlay opens a new root. The buttons fill the gap left of each grid: 0 to 18
    // before 20, and 310 to 328 before 330.
    edit_buttons(lines, "LINEUPBUTS", 0, 9);
    edit_buttons(lines, "BENCHBUTS", kRosterRightX - 20, 13);
    lines.push_back(container(0, "OV", "PBLSLOTSFULL", 0, 150, 150, 340, 120));
    for (int t = 1; t <= 3; ++t)
        lines.push_back(menulayout::text(1, "PBLTX" + std::to_string(t), 160, 140 + t * 20, 300, 16));
    lines.push_back(menulayout::button(1, {"PBLYESBUT", 160, 240, 90, 24}));
    for (const lw::Line& l : chatlayout::window(1, 4)) lines.push_back(l);
    for (const lw::Line& l : picktmlayout::card_panels(1, true)) lines.push_back(l);
    menulayout::load_save_overlay(lines);
    return lw::fel(lines);
}

std::vector<std::pair<std::string, std::string>> layouts() {
    return {{"Rewards.fel", rewards()},
            {"stadpick.fel", stadium_pick()},
            {"awards.fel", awards()},
            {"roster", roster()}};
}

std::vector<std::pair<std::string, lw::Bytes>> archives() {
    // Frame counts must cover what the layouts ask for: one a stadium for stadpick, 41 for the
    // team logos of awards and roster.
    return {{"zreward.big", lw::archive({{"Rewards.fsh", lw::frames("rwd", 1)}})},
            {"zstad.big", lw::archive({{"stadpick.fsh", lw::frames("stp", STADPICK_STADIUMS)}})},
            {"zaward.big", lw::archive({{"awards.fsh", lw::frames("awd", 41)}})},
            {"ztmrost.big", lw::archive({{"roster.fsh", lw::frames("ros", 41)}})}};
}

}  // namespace rewardpages
