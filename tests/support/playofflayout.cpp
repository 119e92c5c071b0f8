#include "tests/support/playofflayout.h"

#include "game/screens/playteam.h"
#include "tests/support/menulayout.h"
#include "tests/support/picktmlayout.h"

namespace playofflayout {

namespace lw = layoutwriter;
using menulayout::container;

namespace {

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

enum class Home { Screen, Chooser, Rating };

Home home_of(const std::string& n) {
    if (n == "XBUTTONOV1" || starts(n, "ATEAMNAME")) return Home::Chooser;
    if (n == "TEAMNAME" || n == "XBUTTONOVRATE" || n == "CHECKBUTTOVRATE" || starts(n, "RANKTEAM") ||
        n.find("RANKL") != std::string::npos)
        return Home::Rating;
    return Home::Screen;
}

bool clickable(const std::string& n) {
    for (const char* p : {"TEAMTYPE", "CPUTXT", "USERTXT", "CPUICON", "USERICON", "TEAMLEFT", "TEAMRIGHT", "ATEAMNAME",
                          "XBUTTON", "CHECKBUTT", "RANKTEAM", "STATS", "FORWARD", "BACK", "QZNETBUT"})
        if (starts(n, p)) return true;
    return false;
}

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

}  // namespace

std::string team_pick() {
    picktmlayout::Placer placer = placer_at(4, 4);
    std::vector<lw::Line> lines = {container(0, "SC", "PLAYTEAM", 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40)};
    for (int32_t slot = 0; PLAYOFF_TeamPickSlotName(slot) != nullptr; ++slot) {
        const std::string name = PLAYOFF_TeamPickSlotName(slot);
        if (name == "AWAYTEAMOVER" || name == "RANKOVERLAY" || home_of(name) != Home::Screen) continue;
        lines.push_back(placer.place(1, name));
    }
    for (const char* name : {"FORWARD", "BACK", "QZNETBUT"}) lines.push_back(placer.place(1, name));
    const std::pair<const char*, Home> overlays[] = {{"AWAYTEAMOVER", Home::Chooser}, {"RANKOVERLAY", Home::Rating}};
    for (const auto& [overlay, home] : overlays) {
        lines.push_back(container(0, "OV", overlay, 0, 100, 300, 440, 110));
        picktmlayout::Placer inside = placer_at(102, 302);
        for (int32_t slot = 0; PLAYOFF_TeamPickSlotName(slot) != nullptr; ++slot) {
            const std::string name = PLAYOFF_TeamPickSlotName(slot);
            if (home_of(name) == home) lines.push_back(inside.place(1, name));
        }
    }
    return lw::fel(lines);
}

lw::Bytes team_pick_archive() { return lw::archive({{"playteam.fsh", lw::frames("ply", 1)}}); }

std::vector<std::pair<std::string, std::string>> layouts() { return {{"playteam.fel", team_pick()}}; }

}  // namespace playofflayout
