#include "tests/support/seasonlayout.h"

#include <cstring>

#include "game/league/league.h"
#include "game/league/season.h"
#include "game/screens/seasonscr.h"
#include "tests/support/menulayout.h"
#include "tests/support/picktmlayout.h"

namespace seasonlayout {

namespace lw = layoutwriter;
using menulayout::button;
using menulayout::container;
using menulayout::text;

namespace {

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool ends(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // The length is compared first because s.size() - n would wrap round for a shorter name.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool clickable(const std::string& n) {
    // Captions are ruled out before the prefix tests at the end, which would otherwise accept a
    // name like DATEBUTTON1TXT. Both endings are needed, as a name in TXT does not end in TX.
    if (ends(n, "TXT") || ends(n, "TX") || starts(n, "OVLS")) return false;
    for (const char* b :
         {"SIMALL",     "STANDINGS", "ROSTERS",    "PBLNEWS",       "SEASONSTORE",    "LEAGUELEADERS",
          "STATISTICS", "SAVELOAD",  "PLAYBUTTON", "SIMBUTTON",     "PAUSEBUTTON",    "BACK",
          "FORWARD",    "PGPLAY",    "PGCLEAR",    "OVSAVECHECKOK", "OVSAVECHECKCAN", "YESBUTT",
          "NOBUTT",     "QZNETBUT",  "CALENDAR",   "TRADE",         "CREATEPLAYER",   "FREEAGENTS"})
        if (n == b) return true;
    return starts(n, "DATEBUTTON") || starts(n, "MONTHBUTTON");
}

// A fresh placer for each area; cell height and text rows are the same everywhere, so only the
// origin, columns, cell width and text column vary.
picktmlayout::Placer placer_at(int x, int y, int columns, int cellWidth, int textX) {
    picktmlayout::Placer p{clickable};
    p.x = x;
    p.y = y;
    p.columns = columns;
    p.cellWidth = cellWidth;
    p.cellHeight = 22;
    p.textX = textX;
    p.textRows = 45;
    return p;
}

// An overlay's container name and the test for the slot names that belong inside it. The tests
// capture nothing, so they convert to plain function pointers.
struct Overlay {
    const char* name;
    bool (*member)(const std::string&);
};
const Overlay kOverlays[] = {
    {"OVSAVECHECK", [](const std::string& n) { return n == "OVSAVECHECKOK" || n == "OVSAVECHECKCAN"; }},
    {"OVLOADSAVE", [](const std::string& n) { return starts(n, "OVLS"); }},
    {"SIMWARNING",
     [](const std::string& n) { return n == "YESBUTT" || n == "NOBUTT" || n == "MONTHTEXTOV"; }},
};

bool in_overlay(const std::string& n) {
    // Matches the container as well as its members, since the slot table may list either.
    for (const Overlay& o : kOverlays)
        if (n == o.name || o.member(n)) return true;
    return false;
}

// Names the general loop in hub must leave out because another step adds them; placing them twice
// would give two elements of one name. Every PG name is caught, PGPLAY and PGCLEAR by the last two
// tests.
bool placed_elsewhere(const std::string& n) {
    return in_overlay(n) || starts(n, "TEAMSLOT") || (starts(n, "PG") && n != "PGPLAY" && n != "PGCLEAR") ||
           n == "GRID" || n == "PARTIALGROUP" || n == "PGPLAY" || n == "PGCLEAR";
}

// The game list's place: seven slots of 30 from y = 250 end at 460, inside the 480-high screen.
// The grid and scroll bar heights use that seven directly, while the slots follow
// SEASONSCR_VISIBLE_SLOTS, so the two must be kept in step.
constexpr int kSlotX = 4, kSlotY = 250, kSlotW = 400, kSlotH = 30;

void add_game_slots(std::vector<lw::Line>& lines) {
    lines.push_back(container(1, "GR", "GRID", 1, kSlotX, kSlotY, kSlotW, 7 * kSlotH));
    for (int v = 0; v < SEASONSCR_VISIBLE_SLOTS; ++v) {
        const int y = kSlotY + v * kSlotH;
        // The first argument is the nesting depth, so a slot's own elements at depth 3 must follow
        // it directly. Their names repeat in each slot, so a search has to start below the right
        // TEAMSLOT.
        lines.push_back(
            container(2, "GR", "TEAMSLOT" + std::to_string(v + 1), 1, kSlotX, y, kSlotW, kSlotH - 2));
        // Six texts on a pitch of 38 end 232 from the left edge of the texts, just short of the
        // buttons, whose last one ends at 394, within the slot's 404.
        int tx = kSlotX + 2;
        for (const char* name : {"HOMETEAM", "AWAYTEAM", "SCORETXT", "ATSHP", "CPUTXT", "USERTXT"}) {
            lines.push_back(text(3, name, tx, y + 2, 36, 10));
            tx += 38;
        }
        int bx = kSlotX + 232;
        for (const char* name : {"SIMBUTTON", "PLAYBUTTON", "CPUBUT", "USERBUT"}) {
            lines.push_back(button(3, {name, bx, y + 2, 38, 24}));
            bx += 40;
        }
        for (const char* name : {"TEAMPOPUP", "STARTGROUP", "PLAYEDGROUP", "HILITE"})
            lines.push_back(container(3, "GR", name, 0, kSlotX + 2, y + 16, 4, 4));
    }
}

void add_partial_panel(std::vector<lw::Line>& lines) {
    // Takes the same corner and width as the game list, so the two overlap if shown together.
    lines.push_back(container(1, "GR", "PARTIALGROUP", 0, 4, 250, 400, 200));
    picktmlayout::Placer inside = placer_at(8, 254, 5, 82, 200);
    // The slot table ends at the first null name; hub walks it the same way.
    for (int32_t s = 0; SEASONSCR_SlotName(s) != nullptr; ++s) {
        const std::string n = SEASONSCR_SlotName(s);
        if (starts(n, "PG")) lines.push_back(inside.place(2, n));
    }
}

void add_popup(std::vector<lw::Line>& lines) {
    lines.push_back(container(0, "OV", "OV2", 0, 420, 250, 215, 200));
    // Three buttons on a pitch of 70 run from 424 to 630, inside the panel's right edge at 635.
    int bx = 424;
    for (const char* name : {"ACCEPT", "DECLINE", "REVIEW"}) {
        lines.push_back(button(1, {name, bx, 254, 66, 24}));
        bx += 70;
    }
    int ty = 284;
    for (const char* name : {"OFFERTEAMTEXT", "DECISIONTEAM", "ONEFORONETEXT1", "ONEFORONETEXT2",
                             "TWOFORTWOTEXT1", "TWOFORTWOTEXT2", "TWOFORTWOTEXT3", "TWOFORTWOTEXT4"}) {
        lines.push_back(text(1, name, 424, ty, 200, 10));
        ty += 12;
    }
}

}  // namespace

std::string hub() {
    picktmlayout::Placer placer = placer_at(4, 4, 7, 62, 590);
    std::vector<lw::Line> lines = {container(0, "SC", "SCHEDULE", 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40)};
    bool helpPlaced = false;
    for (int32_t s = 0; SEASONSCR_SlotName(s) != nullptr; ++s) {
        const std::string n = SEASONSCR_SlotName(s);
        // HELPTEXT1 can turn up more than once in the slot table but gets one element, at its
        // first appearance.
        if (placed_elsewhere(n) || (n == "HELPTEXT1" && helpPlaced)) continue;
        helpPlaced = helpPlaced || n == "HELPTEXT1";
        // Sits at x = 406, just right of the list, and ends at 418, before the overlays begin at
        // 420.
        if (n == "TEAMSCROLLBAR")
            menulayout::bar(lines, 1, {n, kSlotX + kSlotW + 2, kSlotY, 12, 7 * kSlotH}, 1);
        else
            lines.push_back(placer.place(1, n));
    }
    // Names given here directly rather than read from the slot table. They use the same placer, so
    // they carry on after the last cell the loop took.
    for (const char* n : {"CALENDAR", "TRADE", "CREATEPLAYER", "FREEAGENTS", "CALENDARTXT", "TRADETXT",
                          "CREATEPLAYERTXT", "FREEAGENTSTXT", "QZNETBUT"})
        lines.push_back(placer.place(1, n));
    add_game_slots(lines);
    add_partial_panel(lines);
    // All overlays share one rectangle and stand at depth 0 beside the screen, so they come after
    // everything that belongs to it. Three cells of 70 from 424 end at 634, within the panel.
    for (const Overlay& o : kOverlays) {
        lines.push_back(container(0, "OV", o.name, 0, 420, 250, 215, 200));
        picktmlayout::Placer inside = placer_at(424, 254, 3, 70, 424);
        for (int32_t s = 0; SEASONSCR_SlotName(s) != nullptr; ++s)
            if (o.member(SEASONSCR_SlotName(s))) lines.push_back(inside.place(1, SEASONSCR_SlotName(s)));
    }
    add_popup(lines);
    return lw::fel(lines);
}

lw::Bytes hub_archive() { return lw::archive({{"schedule.fsh", lw::frames("sch", 1)}}); }

std::vector<std::pair<std::string, std::string>> layouts() { return {{"schedule.fel", hub()}}; }

void write_season(uint8_t* record, const SeasonFixture& f) {
    // Everything not set below reads as zero, so the fills with 255 and all later writes must come
    // after this.
    std::memset(record, 0, LEAGUE_SEASON_RECORD_SIZE);
    std::memset(record + SEASON_USER_TEAMS, 255, 30);
    std::memset(record + SEASON_WINNERS, 0xFF, 2);
    // Entries past the given users keep 255, and users beyond the thirtieth are dropped.
    for (size_t k = 0; k < f.users.size() && k < 30; ++k)
        record[SEASON_USER_TEAMS + k] = static_cast<uint8_t>(f.users[k]);
    for (int32_t day = 0; day < SEASON_MAX_DAYS; ++day)
        for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
            // Every game of every day is written, used or not: a word left at zero would read as
            // team 0 against team 0.
            uint32_t word = SEASON_EMPTY_GAME;
            if (day < static_cast<int32_t>(f.days.size()) && g < static_cast<int32_t>(f.days[day].size())) {
                const Game& game = f.days[day][g];
                // Seven bits for each team, home lowest: home 16 against visitor 3 gives 16 + 3 *
                // 128 = 400 before the flags.
                word = (static_cast<uint32_t>(game.home) & 0x7F) |
                       (static_cast<uint32_t>(game.visitor) & 0x7F) << 7;
                if (game.cpu) word |= SEASON_GAME_COMPUTER;
                if (game.home >= 15) word |= SEASON_GAME_SECOND_LEAGUE;
                if (game.allStar) word |= SEASON_GAME_ALL_STAR;
                // Runs go in only for a played game, home from bit 18 and visitor from bit 25.
                // They are not masked, so each must be 0 to 127; 128 home runs would spill into
                // the visitor's count.
                if (game.played)
                    word |= SEASON_GAME_PLAYED | static_cast<uint32_t>(game.homeRuns) << 18 |
                            static_cast<uint32_t>(game.visitorRuns) << 25;
            }
            SEASON_SetGameWord(record, day, g, word);
        }
    // The calendar fields are single bytes, so a fixture can have at most 255 days.
    record[SEASON_CALENDAR] = static_cast<uint8_t>(f.days.size());
    record[SEASON_CALENDAR + 1] = 162;
    record[SEASON_CALENDAR + 2] = static_cast<uint8_t>(f.currentDay);
    record[SEASON_CALENDAR + 3] = static_cast<uint8_t>(f.currentDay);
    // The first day takes the low 13 bits and must stay below 8192; day 90 with 9 innings gives 90
    // + 9 * 8192 = 73818.
    const uint32_t options = static_cast<uint32_t>(f.firstDayOfYear) | static_cast<uint32_t>(f.innings) << 13;
    // Copied as bytes, so the offset in the record needs no alignment.
    std::memcpy(record + SEASON_OPTIONS, &options, 4);
    const uint32_t current = static_cast<uint32_t>(f.lengthCode) << 4;
    std::memcpy(record + SEASON_CURRENT_GAME, &current, 4);
}

}  // namespace seasonlayout
