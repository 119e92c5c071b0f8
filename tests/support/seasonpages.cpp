/*
 * Builds the layout text of six season screens, and their picture archives, in memory. Each page
 * function starts from screen_head, lets place_table give the names of that screen's binding table
 * an element, and then adds what needs a kind or position of its own. Lines nest by depth and
 * order, so members follow their group directly and overlays come after the screen's own elements.
 * lw::fel turns the lines into text, and layouts and archives pair the results with file names.
 */
#include "tests/support/seasonpages.h"

#include <string>

#include "game/screens/calendar.h"
#include "game/screens/leaders.h"
#include "game/screens/news.h"
#include "game/screens/standings.h"
#include "game/screens/statscr.h"
#include "game/screens/teamselect.h"
#include "tests/support/menulayout.h"
#include "tests/support/picktmlayout.h"
#include "tests/support/shapewriter.h"

namespace seasonpages {

namespace lw = layoutwriter;
using menulayout::button;
using menulayout::container;
using menulayout::text;

namespace {

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Matching is by prefix, so one entry covers a numbered family: LOGO takes LOGO1, LOGO2 and so on.
// STATLEFT and STATRIGHT are spelled out; a bare STAT would also take in STAT0 and the others
// numbered like it.
bool clickable(const std::string& n) {
    for (const char* p :
         {"STATS",         "LOGO",         "AWAYNAMEGROUP", "AWAYLEFT",  "AWAYRIGHT",      "XBUTTON",
          "CHECKBUTT",     "RANKTEAMLEFT", "RANKTEAMRIGHT", "ATEAMNAME", "TEAMBUTTON",     "FORWARD",
          "BACK",          "QZNETBUT",     "STATLEFT",      "STATRIGHT", "MONTHBUT",       "TEAMLEFT",
          "TEAMRIGHT",     "INFOLEFT",     "INFORIGHT",     "WEST",      "CENTRAL",        "EAST",
          "LEAGUELEFT",    "LEAGUERIGHT",  "TYPELEFT",      "TYPERIGHT", "TEAMPLAYERLEFT", "TEAMPLAYERRIGHT",
          "SEASONLEFT",    "SEASONRIGHT",  "ALTOGGLE",      "NLTOGGLE",  "PBLTOGGLE",      "SITUATIONLEFT",
          "SITUATIONRIGHT"})
        if (starts(n, p)) return true;
    return false;
}

// Returned by value, so each page or overlay advances a placer of its own. Seven columns of 88
// pixels from x = 4 end at 620, inside the 640 of the screen.
picktmlayout::Placer placer_at(int x, int y, int columns = 7) {
    picktmlayout::Placer p{clickable};
    p.x = x;
    p.y = y;
    p.columns = columns;
    p.cellWidth = 88;
    p.cellHeight = 22;
    p.textX = 600;
    p.textRows = 90;
    return p;
}

std::vector<lw::Line> screen_head(const char* root) {
    return {container(0, "SC", root, 1, 0, 0, 640, 480),
            menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40)};
}

// The names of a binding table once each, but those an overlay or a group of its own holds.
template <typename Skip>
void place_table(std::vector<lw::Line>& lines, picktmlayout::Placer& placer, const char* (*slotName)(int32_t),
                 Skip skip) {
    std::vector<std::string> placed;
    // The table carries no length: slotName must return null at the first index past its last
    // slot.
    for (int32_t s = 0; slotName(s) != nullptr; ++s) {
        const std::string n = slotName(s);
        bool again = false;
        for (const std::string& p : placed) again = again || p == n;
        if (again || skip(n)) continue;
        placed.push_back(n);
        lines.push_back(placer.place(1, n));
    }
}

// An overlay is a root of its own at depth 0, so a depth 1 line added after it belongs to it and
// no longer to the screen. Four columns of 88 pixels stay within the 440 of the box, and textX is
// pulled in from 600, which lies past the box's right edge at 540.
void overlay(std::vector<lw::Line>& lines, const char* name, const std::vector<std::string>& members) {
    lines.push_back(container(0, "OV", name, 0, 100, 240, 440, 230));
    picktmlayout::Placer inside = placer_at(102, 242, 4);
    inside.textX = 440;
    for (const std::string& m : members) lines.push_back(inside.place(1, m));
}

// Both ends are included: STAT from 0 to 2 gives STAT0, STAT1 and STAT2. A last below first gives
// an empty list.
std::vector<std::string> numbered(const char* stem, int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) out.push_back(stem + std::to_string(i));
    return out;
}

// A shape element showing one tag of the shape file the layout loads first.
lw::Line shape(int depth, const std::string& name, int x, int y, const std::string& tag) {
    auto f = lw::common(name, 1, x, y, 32, 32);
    f.insert(f.end(), {0, lw::Field(tag), 0, 0, 0, 256, lw::Field(tag), 0, 0, 0, 0});
    return {depth, "SH", f};
}

lw::Line grid(int depth, const std::string& name, int x, int y, int headerRows, int rows, int columns,
              bool clicks = false, int width = 300) {
    // The height follows from 12 pixels a row, header included: 1 header and 15 rows give 192. The
    // same 12 is written among the fields below, so the two must change together.
    auto f = lw::common(name, 1, x, y, width, (headerRows + rows) * 12);
    f.insert(f.end(), {-1, headerRows, 0, 0, 0, 0, 0, -1, rows, columns, 12, 2, 2, 0});
    auto c = lw::colour(0, 0, 0);
    f.insert(f.end(), c.begin(), c.end());
    f.push_back(0);
    f.insert(f.end(), c.begin(), c.end());
    f.push_back(0);
    f.insert(f.end(), c.begin(), c.end());
    auto hi = lw::colour(255, 255, 0);
    f.insert(f.end(), hi.begin(), hi.end());
    f.insert(f.end(), c.begin(), c.end());
    f.insert(f.end(), {clicks ? 1 : 0, 0, 256});
    return {depth, "DG", f};
}

// RANKOVERLAY does not match, as it neither starts with RANKTEAM nor contains RANKL, so
// team_select has to exclude it by name.
bool rank_member(const std::string& n) {
    return n == "RANKTEAMNAME" || n == "XBUTTONOVRATE" || n == "CHECKBUTTOVRATE" || starts(n, "RANKTEAM") ||
           n.find("RANKL") != std::string::npos;
}

}  // namespace

std::string team_select() {
    auto lines = screen_head("SEATEAMS");
    picktmlayout::Placer placer = placer_at(4, 4);
    // What is skipped here returns below, either as an overlay or as a member of one.
    place_table(lines, placer, SEASONSCR_TeamSelectSlotName, [](const std::string& n) {
        return n == "AWAYTEAMOVER" || n == "XBUTTONOV1" || n == "SCROLLBARAWAY" || n == "RANKOVERLAY" ||
               rank_member(n);
    });
    for (const char* stem : {"TEAMBUTTON", "LOGO"})
        for (const std::string& n : numbered(stem, 1, SEASONSCR_CHOSEN_ROWS))
            lines.push_back(placer.place(1, n));
    for (const std::string& n : numbered("TEAMBAR", 1, SEASONSCR_CHOSEN_ROWS))
        lines.push_back(placer.place(1, n));
    for (const char* n : {"FORWARD", "BACK", "QZNETBUT"}) lines.push_back(placer.place(1, n));
    std::vector<std::string> list = {"XBUTTONOV1", "SCROLLBARAWAY"};
    for (const std::string& n : numbered("ATEAMNAME", 1, SEASONSCR_OVERLAY_ROWS)) list.push_back(n);
    overlay(lines, "AWAYTEAMOVER", list);
    std::vector<std::string> rank;
    // Walks the table again with the test that made the first pass skip, so a name rank_member
    // accepts lands in the popup and not on the screen.
    for (int32_t s = 0; SEASONSCR_TeamSelectSlotName(s) != nullptr; ++s)
        if (rank_member(SEASONSCR_TeamSelectSlotName(s))) rank.push_back(SEASONSCR_TeamSelectSlotName(s));
    overlay(lines, "RANKOVERLAY", rank);
    return lw::fel(lines);
}

std::string calendar() {
    auto lines = screen_head("CAL2");
    // The day cells first: the small month grids hold elements of the same names.
    for (int i = 0; i < SEASONSCR_CALENDAR_CELLS; ++i) {
        // Cells run row by row, seven to a week: cell 9 is column 2 of row 1, at x = 4 + 2 * 88 =
        // 180 and y = 60 + 50 = 110. The constants are public because tests click by them.
        const int x = kCellX + (i % 7) * kCellWidth, y = kCellY + (i / 7) * kCellHeight;
        lines.push_back(
            container(1, "GR", "DAY" + std::to_string(i), 1, x, y, kCellWidth - 2, kCellHeight - 2));
        for (const char* frame : {"YFRAMEBUTTON", "BFRAMEBUTTON", "GFRAMEBUTTON"})
            lines.push_back(button(2, {frame, x + 2, y + 2, 36, 20}));
        int ty = y + 2;
        // Six texts at a pitch of 7 end 43 pixels below the cell's top, within its height of 48,
        // and x + 42 clears the frames, which end at x + 38.
        for (const char* n : {"DATE", "LOGOBOX1", "SCORE", "SHDSCORE", "WONLOST", "SHDWONLOST"}) {
            lines.push_back(text(2, n, x + 42, ty, 40, 6));
            ty += 7;
        }
    }
    picktmlayout::Placer placer = placer_at(4, 320);
    // The DAY and MONTH groups are laid out by hand with their members; names starting with
    // MONTHBUT are still placed from the table.
    place_table(lines, placer, SEASONSCR_CalendarSlotName, [](const std::string& n) {
        return starts(n, "DAY") || (starts(n, "MONTH") && !starts(n, "MONTHBUT"));
    });
    for (const char* n : {"USERCPUTEXT", "SHDUSERCPUTEXT", "FORWARD", "BACK", "QZNETBUT"})
        lines.push_back(placer.place(1, n));
    // The days in these grids count from 1, where the large cells count from 0. Day 9 falls in
    // column 1 of row 1, at x + 12 and y = 413. The seventh grid spans 544 to 630, still on the
    // screen.
    for (int m = 1; m <= 7; ++m) {
        const int x = 4 + (m - 1) * 90;
        lines.push_back(container(1, "GR", "MONTH" + std::to_string(m), 1, x, 400, 86, 60));
        for (int k = 1; k <= SEASONSCR_CALENDAR_CELLS; ++k)
            lines.push_back(
                text(2, "DAY" + std::to_string(k), x + ((k - 1) % 7) * 12, 402 + ((k - 1) / 7) * 11, 10, 8));
    }
    return lw::fel(lines);
}

std::string standings() {
    auto lines = screen_head("SEASTAND");
    // Names the shape file that LEAGUELOGO takes its tag from, so it stays ahead of that line.
    // archives supplies the file as seastand.fsh.
    lines.push_back({1, "LS", {"seastand"}});
    picktmlayout::Placer placer = placer_at(4, 4);
    place_table(lines, placer, SEASONSCR_StandingsSlotName, [](const std::string&) { return false; });
    for (const char* n : {"FORWARD", "BACK", "QZNETBUT", "LEAGUE", "SHDLEAGUE"})
        lines.push_back(placer.place(1, n));
    for (const std::string& n : numbered("STAT", 0, SEASONSCR_VISIBLE_COLUMNS - 1))
        lines.push_back(placer.place(1, n));
    for (const std::string& n : numbered("TEAM", 1, 6)) lines.push_back(placer.place(1, n));
    lines.push_back(shape(1, "LEAGUELOGO", 500, 60, "ameL"));
    lines.push_back(grid(1, "DG1", 4, 120, 1, 6, SEASONSCR_STANDINGS_COLUMNS));
    lines.push_back(grid(1, "WCGRID", 4, 260, 0, 4, 2));
    return lw::fel(lines);
}

std::string news() {
    auto lines = screen_head("PBLTODAY");
    lines.push_back({1, "LS", {"pbltoday"}});
    picktmlayout::Placer placer = placer_at(4, 4);
    // The logo needs a shape line and the two tables need grid lines, so the placer must not give
    // them an ordinary element first.
    place_table(lines, placer, NEWS_SlotName,
                [](const std::string& n) { return n == "LEAGUELOGO" || n == "VOTINGGRID" || n == "HRGRID"; });
    for (const char* n : {"FORWARD", "QZNETBUT"}) lines.push_back(placer.place(1, n));
    lines.push_back(shape(1, "LEAGUELOGO", 500, 60, "ameL"));
    lines.push_back(grid(1, "VOTINGGRID", 4, 200, 0, 5, 3));
    lines.push_back(grid(1, "HRGRID", 320, 200, 0, 5, 3));
    return lw::fel(lines);
}

std::string leaders() {
    auto lines = screen_head("LEADERS");
    picktmlayout::Placer placer = placer_at(4, 4);
    place_table(lines, placer, LEADERS_SlotName, [](const std::string& n) { return n == "VERTSB1"; });
    for (const char* n : {"FORWARD", "QZNETBUT"}) lines.push_back(placer.place(1, n));
    for (const std::string& n : numbered("STAT", 0, 2)) lines.push_back(placer.place(1, n));
    // At 560 wide the grid ends at x = 564, clear of the bar at 600.
    lines.push_back(grid(1, "DG1", 4, 200, 0, 15, 7, true, 560));
    menulayout::bar(lines, 1, {"VERTSB1", 600, 200, 16, 180}, 1);
    return lw::fel(lines);
}

std::string team_stats() {
    auto lines = screen_head("STATS");
    picktmlayout::Placer placer = placer_at(4, 4);
    place_table(lines, placer, STATSCR_SlotName, [](const std::string& n) { return n == "VERTSB1"; });
    for (const char* n : {"FORWARD", "QZNETBUT"}) lines.push_back(placer.place(1, n));
    for (const std::string& n : numbered("STAT", 0, 4)) lines.push_back(placer.place(1, n));
    lines.push_back(grid(1, "DG1", 4, 250, 0, 13, 7, true, 480));
    menulayout::bar(lines, 1, {"VERTSB1", 600, 250, 16, 150}, 1);
    return lw::fel(lines);
}

std::vector<std::pair<std::string, std::string>> layouts() {
    return {{"seateams.fel", team_select()}, {"cal2.fel", calendar()},   {"seastand.fel", standings()},
            {"pbltoday.fel", news()},        {"leaders.fel", leaders()}, {"stats.fel", team_stats()}};
}

std::vector<std::pair<std::string, lw::Bytes>> archives() {
    std::vector<shapewriter::Shape> logos;
    for (const char* tag : {"ameL", "natL"}) {
        shapewriter::Shape s;
        s.tag = tag;
        s.width = s.height = 2;
        // Four bytes fill the 2 by 2 picture. The value is the tag's first letter, 97 for ameL and
        // 110 for natL, so the pixels tell the two logos apart.
        s.pixels.assign(4, static_cast<uint8_t>(tag[0]));
        logos.push_back(s);
    }
    return {{"zseateam.big", lw::archive({{"seateams.fsh", lw::frames("stm", 1)}})},
            {"zseacal.big", lw::archive({{"cal2.fsh", lw::frames("cal", 1)}})},
            {"zseasta.big", lw::archive({{"seastand.fsh", shapewriter::write(logos)}})},
            {"zpblnews.big", lw::archive({{"pbltoday.fsh", shapewriter::write(logos)}})},
            {"zleaders.big", lw::archive({{"leaders.fsh", lw::frames("ldr", 1)}})},
            {"ztmleadr.big", lw::archive({{"stats.fsh", lw::frames("tms", 1)}})}};
}

}  // namespace seasonpages
