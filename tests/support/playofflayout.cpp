/*
 * Writes the play-off team pick and pre-game layouts from the screens' own slot tables, both
 * through screen_layout. Each caller gives a root name, a slot function that returns null at the
 * end, and the overlays with a test for their members. Elements are positioned by the Placer of
 * the pick-team layout with a tighter grid, except the rating bars, which get a row of their own.
 */
#include "tests/support/playofflayout.h"

#include "game/screens/playteam.h"
#include "game/screens/pregame.h"
#include "tests/support/menulayout.h"
#include "tests/support/picktmlayout.h"

namespace playofflayout {

namespace lw = layoutwriter;
using menulayout::container;

namespace {

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool ends(const std::string& s, const char* suffix) {
    const std::string tail(suffix);
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// These are prefix tests, so "ATEAMNAME1" would be a button while plain "TEAMNAME" matches none of
// them and becomes a text.
bool clickable(const std::string& n) {
    for (const char* p :
         {"TEAMTYPE", "CPUTXT", "USERTXT", "CPUICON", "USERICON", "TEAMLEFT", "TEAMRIGHT", "ATEAMNAME",
          "XBUTTON", "CHECKBUTT", "RANKTEAM", "STATS", "TB", "FORWARD", "BACK", "QZNETBUT"})
        if (starts(n, p)) return true;
    return ends(n, "LEFT") || ends(n, "RIGHT");
}

// Seven cells of 62 take 434 pixels, which lets a row starting at x 102 fit an overlay that ends
// at 540. Texts start at x 590 and are 40 wide.
picktmlayout::Placer placer_at(int x, int y) {
    picktmlayout::Placer p{clickable};
    p.x = x;
    p.y = y;
    p.columns = 7;
    p.cellWidth = 62;
    p.cellHeight = 22;
    p.textX = 590;
    p.textRows = 40;
    return p;
}

// The rating panel's bars are pictures with a frame a tenth of the ranking.
constexpr int kBarFrames = 10;
bool rating_bar(const std::string& n) { return ends(n, "RANKL"); }

// The frame count is the constant that team_pick_archive packs with, so the layout and the
// pictures change together.
lw::Line bar(int depth, const std::string& name, int x, int y) {
    auto f = lw::common(name, 1, x, y, 16, 16);
    f.push_back(0);
    f.push_back(kBarFrames);
    return {depth, "SL", f};
}

struct Overlay {
    const char* name;
    bool (*member)(const std::string&);
};

// A screen written from its binding table: its own elements, "FORWARD", "BACK" and
// "QZNETBUT", then each overlay holding its members (an overlay keeps the pointer inside).
std::string screen_layout(const char* root, const char* (*slotName)(int32_t),
                          const std::vector<Overlay>& overlays) {
    // Matches an overlay's own name as well as its members, so one test keeps both out of the
    // screen's elements. The filling loop below asks member alone, which keeps an overlay from
    // being placed inside itself.
    auto overlay_of = [&](const std::string& n) -> const Overlay* {
        for (const Overlay& o : overlays)
            if (n == o.name || o.member(n)) return &o;
        return nullptr;
    };
    picktmlayout::Placer placer = placer_at(4, 4);
    std::vector<lw::Line> lines = {container(0, "SC", root, 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40)};
    for (int32_t slot = 0; slotName(slot) != nullptr; ++slot)
        if (overlay_of(slotName(slot)) == nullptr) lines.push_back(placer.place(1, slotName(slot)));
    for (const char* name : {"FORWARD", "BACK", "QZNETBUT"}) lines.push_back(placer.place(1, name));
    for (const Overlay& o : overlays) {
        lines.push_back(container(0, "OV", o.name, 0, 100, 300, 440, 110));
        // From y 302, four rows of 22 end at 386, just above the bars at 390. That is room for 28
        // buttons.
        picktmlayout::Placer inside = placer_at(102, 302);
        int barX = 102;
        for (int32_t slot = 0; slotName(slot) != nullptr; ++slot) {
            // Unlike the first pass this does not stop at the first overlay that matches: a name
            // accepted by two tests would be written into both, so the tests must not overlap.
            if (!o.member(slotName(slot))) continue;
            // Bars are picked out before place is called, because it makes buttons, groups and
            // texts but no pictures with frames.
            if (rating_bar(slotName(slot))) {
                lines.push_back(bar(1, slotName(slot), barX, 390));
                barX += 20;
            } else {
                lines.push_back(inside.place(1, slotName(slot)));
            }
        }
    }
    return lw::fel(lines);
}

}  // namespace

std::string team_pick() {
    return screen_layout(
        "PLAYTEAM", PLAYOFF_TeamPickSlotName,
        {{"AWAYTEAMOVER", [](const std::string& n) { return n == "XBUTTONOV1" || starts(n, "ATEAMNAME"); }},
         {"RANKOVERLAY", [](const std::string& n) {
              // "TEAMNAME" is compared whole, so a longer name that starts with it is not drawn
              // into the overlay by this test.
              return n == "TEAMNAME" || n == "XBUTTONOVRATE" || n == "CHECKBUTTOVRATE" ||
                     starts(n, "RANKTEAM") || n.find("RANKL") != std::string::npos;
          }}});
}

std::string pre_game() {
    return screen_layout("PLAYPRE", PREGAME_SlotName,
                         {{"GAMEOPTIONS",
                           [](const std::string& n) {
                               // The arrows of the difficulty and innings settings stay on the
                               // screen itself; other names ending in "BUTLEFT" or "BUTRIGHT" go
                               // into the options overlay.
                               const bool arrow = ends(n, "BUTLEFT") || ends(n, "BUTRIGHT");
                               return starts(n, "GO") || n == "CHECKBUTTONOV3" || n == "XBUTTONOV3" ||
                                      (arrow && !starts(n, "DIFF") && !starts(n, "INNINGS"));
                           }},
                          {"DIFFICULTYOVER", [](const std::string& n) {
                               return starts(n, "DO") || n == "CHECKBUTTONOV5" || n == "XBUTTONOV5";
                           }}});
}

lw::Bytes team_pick_archive() { return lw::archive({{"playteam.fsh", lw::frames("ply", kBarFrames)}}); }
lw::Bytes pre_game_archive() { return lw::archive({{"playpre.fsh", lw::frames("pre", 1)}}); }

std::vector<std::pair<std::string, std::string>> layouts() {
    return {{"playteam.fel", team_pick()}, {"playpre.fel", pre_game()}};
}

}  // namespace playofflayout
