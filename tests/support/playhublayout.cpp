/*
 * Writes the play-off hub and the series tree as lists of lines with depths, packs the matching
 * pictures, and prepares a bracket for the screens to show. The hub comes mostly from fixed name
 * lists, with one add_panel call for each of its seven series; its partial group is filled from
 * the hub's slot table. Lines follow their container at one depth more, so the order of the calls
 * decides what sits inside what. The bracket function works on the live play-off record,
 * separately from the layouts.
 */
#include "tests/support/playhublayout.h"

#include "game/screens/playhub.h"
#include "game/screens/playoff.h"
#include "game/screens/playtree.h"
#include "tests/support/menulayout.h"

namespace playhublayout {

namespace lw = layoutwriter;
using menulayout::button;
using menulayout::container;
using menulayout::text;

namespace {

constexpr int kPanelW = 310, kPanelH = 90;
// Panel corners by series, counted from 0: 0 to 3 are the first round, two on each side, 4 and 5
// the second round, and 6 the final. Each lies within the group that hub opens for it, so a moved
// panel may need its group moved as well.
constexpr int kPanelX[7] = {4, 4, 324, 324, 4, 324, 4};
constexpr int kPanelY[7] = {52, 146, 52, 146, 240, 240, 334};

// The last value is the number of frames, which should agree with the pictures packed in the
// archive; the logos use 41 in both.
lw::Line frames(int depth, const std::string& name, int x, int y, int count) {
    auto f = lw::common(name, 1, x, y, 16, 16);
    f.push_back(0);
    f.push_back(count);
    return {depth, "SL", f};
}

lw::Line score_grid(int depth, int x, int y) {
    // The height allows 12 pixels for each of the 7 rows, so a change to the row count in the list
    // below must be made here too.
    auto f = lw::common("SCOREGRID", 1, x, y, 60, 7 * 12);
    f.insert(f.end(), {-1, 0, 0, 0, 0, 0, 0, -1, 7,   3,   12, 2, 0, 0, 0, 0, 0,
                       0,  0, 0, 0, 0, 0, 0, 0,  255, 255, 0,  0, 0, 0, 0, 0, 256});
    return {depth, "DG", f};
}

// Writes one series panel at the given depth; s must be 0 to 6, as it indexes the corner tables
// unchecked. Names such as "LOGO1" and "TEAMNAME2" number the team and recur in every panel, so
// they identify an element only within its "PAIR" group. The buttons and their captions carry the
// series number instead: s == 4 gives "PAIR5" and "PLAYBUTTON5".
void add_panel(std::vector<lw::Line>& lines, int depth, int s) {
    const int x = kPanelX[s], y = kPanelY[s];
    const std::string n = std::to_string(s + 1);
    lines.push_back(container(depth, "GR", "PAIR" + n, 1, x, y, kPanelW, kPanelH));
    lines.push_back(frames(depth + 1, "LOGO1", x, y, 41));
    lines.push_back(frames(depth + 1, "LOGO2", x, y + 20, 41));
    // Four texts 32 apart end at x + 146, just left of the box score at x + 150. The second team
    // repeats the row 20 pixels lower.
    int tx = x + 20;
    for (const char* name : {"TEAMNAME1", "SHDTEAMNAME1", "SCORE1", "SHDSCORE1"}) {
        lines.push_back(text(depth + 1, name, tx, y, 30, 8));
        tx += 32;
    }
    tx = x + 20;
    for (const char* name : {"TEAMNAME2", "SHDTEAMNAME2", "SCORE2", "SHDSCORE2"}) {
        lines.push_back(text(depth + 1, name, tx, y + 20, 30, 8));
        tx += 32;
    }
    lines.push_back(container(depth + 1, "GR", "BUTTONSGROUP1", 1, x, y + 44, 300, 44));
    lines.push_back(button(depth + 2, {"USERBUTTON" + n, x, y + 44, 70, 20}));
    lines.push_back(button(depth + 2, {"PLAYBUTTON" + n, x + 74, y + 44, 70, 20}));
    lines.push_back(frames(depth + 2, "USERSHP" + n, x + 148, y + 44, 6));
    lines.push_back(text(depth + 2, "SHDUSER" + n, x, y + 66, 70, 8));
    lines.push_back(text(depth + 2, "SHDPLAY" + n, x + 74, y + 66, 70, 8));
    lines.push_back(container(depth + 1, "GR", "BOXSCOREGROUP", 0, x + 150, y, 160, 44));
    std::vector<std::string> box = {"TEAMABBREVTOP", "TEAMABBREVBOT", "RUNSTOP",   "RUNSBOT",
                                    "HITSTOP",       "HITSBOT",       "ERRORSTOP", "ERRORSBOT"};
    // Adds 27 names to the 8 above, "INNINGTOP1", "INNINGBOT1" and "IN1" first. At 4 pixels each
    // the 35 texts take 140 of the group's 160.
    for (int i = 1; i <= 9; ++i)
        for (const char* stem : {"INNINGTOP", "INNINGBOT", "IN"}) box.push_back(stem + std::to_string(i));
    int bx = x + 150;
    for (const std::string& name : box) {
        lines.push_back(text(depth + 2, name, bx, y + 2, 4, 4));
        bx += 4;
    }
}

void add_summary(std::vector<lw::Line>& lines) {
    lines.push_back(container(0, "OV", "OVPLAYOFFSUM", 0, 20, 20, 600, 440));
    lines.push_back(button(1, {"OVSUMCANCEL", 24, 24, 80, 24}));
    for (int g = 0; g < 7; ++g) {
        const std::string d = std::to_string(g + 1);
        // Four groups to a row: g == 5 gives column 1 of the second row, at 172, 240. The last
        // column ends at 608 and the second row at 410, both inside the overlay.
        const int x = 24 + (g % 4) * 148, y = 60 + (g / 4) * 180;
        lines.push_back(container(1, "GR", "OVSUMGROUP" + d, 1, x, y, 140, 170));
        lines.push_back(text(2, "SCORE1TXT" + d, x, y, 20, 8));
        lines.push_back(text(2, "SCORE2TXT" + d, x + 24, y, 20, 8));
        lines.push_back(text(2, "TEAM2TXT", x + 48, y, 40, 8));
        lines.push_back(text(2, "TEAM1TXT", x + 92, y, 40, 8));
        lines.push_back(frames(2, "TEAM2LOGO", x, y + 12, 41));
        lines.push_back(frames(2, "TEAM1LOGO", x + 20, y + 12, 41));
        lines.push_back(score_grid(2, x, y + 32));
    }
    // The three containers have no children and share one small spot.
    for (int t = 1; t <= 3; ++t)
        lines.push_back(container(1, "GR", "TREE" + std::to_string(t), 0, 400, 24, 4, 4));
}

void add_partial(std::vector<lw::Line>& lines) {
    lines.push_back(container(1, "GR", "PARTIALGROUP", 0, 4, 52, 630, 370));
    lines.push_back(button(2, {"PGPLAY", 8, 56, 80, 24}));
    lines.push_back(button(2, {"PGCLEAR", 92, 56, 80, 24}));
    int ty = 90;
    for (int32_t slot = 0; PLAYOFF_HubSlotName(slot) != nullptr; ++slot) {
        const std::string n = PLAYOFF_HubSlotName(slot);
        // The two buttons were placed by hand above, so the walk passes over them. Skipped slots
        // do not advance ty, which keeps the column free of gaps.
        if (n.rfind("PG", 0) != 0 || n == "PGPLAY" || n == "PGCLEAR") continue;
        if (n.find("LOGO") != std::string::npos)
            lines.push_back(frames(2, n, 300, ty, 41));
        else
            lines.push_back(text(2, n, 8, ty, 200, 8));
        ty += 10;
    }
}

}  // namespace

std::string hub() {
    std::vector<lw::Line> lines = {container(0, "SC", "PLAYGAME", 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40)};
    int bx = 4;
    for (const char* name :
         {"FORWARD", "BACK", "QZNETBUT", "TOGGLELEFT", "TOGGLERIGHT", "TOGGLELEFT2", "TOGGLERIGHT2"}) {
        lines.push_back(button(1, {name, bx, 4, 62, 20}));
        bx += 66;
    }
    // Nine buttons 70 apart end at x 630 and y 48, clear of the first round's group at y 52.
    bx = 4;
    for (const char* name : {"TBLEADERS", "TBROSTERS", "TBSTATS", "TBTRADE", "TBCREATEPLAYER", "TBFREEAGENTS",
                             "TBSIM", "TBLOADSAVE", "TBPLAYOFFSUM"}) {
        lines.push_back(button(1, {name, bx, 28, 66, 20}));
        bx += 70;
    }
    int tx = 4;
    for (const char* name : {"HELPTEXT1", "LEADERSTXT", "ROSTERSTXT", "STATSTXT", "TRADETXT",
                             "CREATEPLAYERTXT", "FREEAGENTSTXT", "SIMTXT", "LOADSAVETXT", "PLAYOFFSUMTXT"}) {
        lines.push_back(text(1, name, tx, 466, 60, 8));
        tx += 62;
    }
    lines.push_back(container(1, "GR", "ROUNDGROUP1", 1, 0, 52, 640, 186));
    lines.push_back(container(2, "GR", "AMERICANLEAGUE", 1, 0, 52, 320, 186));
    // The league groups sit inside "ROUNDGROUP1", so their panels start at depth 3; the later
    // rounds have no league level and use 2.
    add_panel(lines, 3, 0);
    add_panel(lines, 3, 1);
    lines.push_back(container(2, "GR", "NATIONALLEAGUE", 0, 320, 52, 320, 186));
    add_panel(lines, 3, 2);
    add_panel(lines, 3, 3);
    lines.push_back(container(1, "GR", "ROUNDGROUP2", 0, 0, 240, 640, 92));
    add_panel(lines, 2, 4);
    add_panel(lines, 2, 5);
    lines.push_back(container(1, "GR", "FINALGROUP", 0, 0, 334, 640, 92));
    add_panel(lines, 2, 6);
    // This has to come before the overlays: its group is at depth 1 and would fall under an
    // overlay pushed ahead of it.
    add_partial(lines);
    lines.push_back(container(0, "OV", "OVSAVECHECK", 0, 150, 150, 340, 120));
    lines.push_back(button(1, {"OVSAVECHECKOK", 154, 154, 80, 24}));
    lines.push_back(button(1, {"OVSAVECHECKCAN", 244, 154, 80, 24}));
    add_summary(lines);
    menulayout::load_save_overlay(lines);
    return lw::fel(lines);
}

lw::Bytes hub_archive() { return lw::archive({{"playgame.fsh", lw::frames("plg", 41)}}); }

std::string tree() {
    std::vector<lw::Line> lines = {container(0, "SC", "TREE", 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40)};
    lines.push_back(button(1, {"FORWARD", 4, 4, 62, 20}));
    lines.push_back(button(1, {"BACK", 70, 4, 62, 20}));
    lines.push_back(button(1, {"QZNETBUT", 136, 4, 62, 20}));
    lines.push_back(button(1, {"CHECKBUTTON1", 202, 4, 62, 20}));
    lines.push_back(text(1, "HELPTEXT1", 300, 4, 200, 8));
    lines.push_back(container(1, "GR", "SERIESOVERLAY", 1, 0, 30, 640, 440));
    for (int p = 0; p < PLAYOFF_TREE_POSITIONS; ++p) {
        const std::string d = std::to_string(p + 1);
        // Positions fill three columns: 0 to 7, 8 to 11, and 12 onwards, each starting again at y
        // 34 in steps of 40. Position 9 is row 1 of the middle column, at 214, 74.
        const int x = 4 + (p < 8    ? 0
                           : p < 12 ? 210
                                    : 420),
                  y = 34 + (p < 8    ? p
                            : p < 12 ? p - 8
                                     : p - 12) *
                               40;
        lines.push_back(container(2, "GR", "TEAMGROUP" + d, 1, x, y, 200, 36));
        lines.push_back(frames(3, "LOGO" + d, x, y, 41));
        lines.push_back(text(3, "TEAMNAME" + d, x + 20, y, 100, 8));
        lines.push_back(text(3, "SHDTEAMNAME" + d, x + 20, y + 10, 100, 8));
        lines.push_back(text(3, "SCORE" + d, x + 130, y, 20, 8));
        lines.push_back(text(3, "SHDSCORE" + d, x + 130, y + 10, 20, 8));
    }
    return lw::fel(lines);
}

lw::Bytes tree_archive() { return lw::archive({{"tree.fsh", lw::frames("tre", 41)}}); }

std::vector<std::pair<std::string, std::string>> layouts() {
    return {{"playgame.fel", hub()}, {"tree.fel", tree()}};
}

std::vector<std::pair<std::string, lw::Bytes>> archives() {
    return {{"zplygame.big", hub_archive()}, {"zplysta.big", tree_archive()}};
}

// Overwrites entries in place and never grows the list; an id past its end is skipped. A list of
// 600 texts gets 465, 543, 544 and 545 and none of the later ones.
void add_texts(std::vector<std::string>& texts) {
    const std::pair<int32_t, const char*> named[] = {
        {465, "Computer"},     {543, "User"},         {544, "Play"},   {545, "Sim"},         {705, "Final"},
        {755, "Semi-Final 1"}, {756, "Semi-Final 2"}, {780, "Inning"}, {1030, "First Round"}};
    for (const auto& [id, t] : named)
        if (static_cast<size_t>(id) < texts.size()) texts[static_cast<size_t>(id)] = t;
}

void bracket(const int8_t teams[8], const int8_t user[8], int32_t preset, int32_t inningsIndex) {
    uint8_t* record = PLAYOFF_Record();
    // The reset goes first so that the settings and positions are written onto a fresh record.
    PLAYOFF_ResetSeasonRecord(record);
    PlayoffState* s = PLAYOFF_State(record);
    // Clears bits 17 to 19 and 23 to 26, then puts the preset and the innings index there; the
    // other bits stay as the reset left them. The defaults 3 and 4 add 0x02060000. Neither value
    // is masked, so the preset must be 0 to 7 and the index 0 to 15 to stay out of neighbouring
    // bits.
    s->control = (s->control & ~(7u << 17 | 15u << 23)) | static_cast<uint32_t>(preset) << 17 |
                 static_cast<uint32_t>(inningsIndex) << 23;
    PLAYOFF_CommitPositions(record, teams, user);
}

}  // namespace playhublayout
