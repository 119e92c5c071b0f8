/*
 * Builds, as text, the layouts of four network screens, along with small archives and front-end
 * texts for them. Each builder walks a screen's slot names until a null one comes back and sorts
 * every name by prefix, suffix or table into a group, an overlay or the screen itself. Lines carry
 * a depth and no parent, so members have to follow their container directly. A name the main walk
 * skips is left to its group, its overlay or the chat window, which keeps it from being written
 * twice. The collected lines go through lw::fel at the end.
 */
#include "tests/support/netlayout.h"

#include <algorithm>
#include <cstring>

#include "game/netplay/netchatscr.h"
#include "game/netplay/derbynet.h"
#include "game/netplay/netpregame.h"
#include "game/netplay/netsetupscr.h"
#include "tests/support/chatlayout.h"
#include "tests/support/menulayout.h"
#include "tests/support/picktmlayout.h"

namespace netlayout {

namespace lw = layoutwriter;
using menulayout::container;

namespace {

// Searching backwards from position 0 allows a match at the front only, so the rest of the string
// is not scanned.
bool starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool ends(const std::string& s, const char* e) {
    const size_t n = std::strlen(e);
    // The length test comes first because s.size() - n would wrap round for a name shorter than
    // the ending.
    return s.size() >= n && s.compare(s.size() - n, n, e) == 0;
}

// Handed to Placer as the test for buttons. Many checks go by ending, so a new slot with such an
// ending becomes a button without a change here: MODEMCREATEUP passes by UP, ADDBUTTON by BUTTON.
bool clickable(const std::string& n) {
    return ends(n, "LEFT") || ends(n, "RIGHT") || ends(n, "UP") || ends(n, "DOWN") || ends(n, "OK") ||
           ends(n, "CAN") || ends(n, "NO") || ends(n, "YES") || ends(n, "BUTTON") || ends(n, "POLL") ||
           starts(n, "COMPORT") || starts(n, "REMOTEUSER") || n == "INTERNET" || n == "NETWORK" ||
           n == "MODEM" || n == "QZVUZERENET" || n == "FORWARD" || n == "BACK";
}

// Compares full names, and Writer::element asks this first, before grid, scrollbar and the placer.
bool editable(const std::string& n) {
    return n == "PLAYERNAME" || n == "IPCREATEPORT" || n == "IPJOINPORT" || n == "IPJOINADDRESS" ||
           n == "IPXGAMENAME" || n == "SPNETGAMENAME" || n == "PHONENUMTEXT" || n == "OVEDITUSERNAME" ||
           n == "OVEDITPHONENUM";
}

bool grid(const std::string& n) { return n == "ADDRESSDG" || ends(n, "GAMELIST"); }
bool scrollbar(const std::string& n) { return n == "ADDRESSVSB" || ends(n, "GAMESB"); }

// The groups the screen shows and hides, with the elements each holds; the waiting groups
// start hidden.
struct Group {
    const char* name;
    // Written in this order right after the group. An empty list still gives a group; the serial
    // groups take their COMPORT buttons from the slot walk instead.
    std::vector<const char*> members;
    int visible;
};
const std::vector<Group>& groups() {
    // Built once and kept for the whole run, so the pointers groupnamed and groupof return into it
    // stay valid.
    static const std::vector<Group> all = {
        {"IPCREATEGRP", {"IPCREATEPORT"}, 1},
        {"IPJOINGRP", {"IPJOINADDRESS", "IPJOINPORT"}, 1},
        {"IPXCREATEGRP", {"IPXGAMENAME"}, 1},
        {"IPXJOINGRP", {"IPXGAMELIST", "IPXPOLL", "IPXGAMESB"}, 1},
        {"MODEMCREATEGRP", {"MODEMCREATETEXT", "MODEMCREATEUP", "MODEMCREATEDOWN"}, 1},
        {"MODEMJOINGRP", {"MODEMJOINTEXT", "MODEMJOINUP", "MODEMJOINDOWN", "PHONENUMTEXT"}, 1},
        {"SPNETCREATEGRP", {"SPNETGAMENAME"}, 1},
        {"SPNETJOINGRP", {"SPNETGAMELIST", "SPNETPOLL", "SPNETGAMESB"}, 1},
        {"SERIALCREATEGRP", {}, 1},
        {"SERIALJOINGRP", {}, 1},
        {"ADDRESSBOOKGRP", {"ADDRESSDG", "ADDBUTTON", "EDITBUTTON", "DELETEBUTTON", "ADDRESSVSB"}, 1},
        {"GAMETYPEGRP", {"GAMETYPELEFT", "GAMETYPERIGHT", "GAMETYPETEXT"}, 1},
        {"CHANNELGRP", {"CHANNELLEFT", "CHANNELRIGHT", "CHANNELTEXT"}, 1},
        {"REMOTEGRP", {}, 0},
        {"NETWAITGRP", {}, 0},
        {"SPNETWAITGRP", {}, 0},
        {"WAITINGGRP", {}, 0},
    };
    return all;
}

const Group* groupnamed(const std::string& n) {
    for (const Group& g : groups())
        if (n == g.name) return &g;
    return nullptr;
}

// Finds the group that lists a name as a member. COMPORT names are in no list, so they come back
// null and are written by the slot walk itself.
const Group* groupof(const std::string& n) {
    for (const Group& g : groups())
        for (const char* m : g.members)
            if (n == m) return &g;
    return nullptr;
}

// No name here is the beginning of another, so a prefix match puts an element in one overlay at
// most. A new entry has to keep that: OVED, for one, would also claim OVEDITUSERNAME.
const char* const kOverlays[] = {"OVNORAS", "OVTCPERR", "OVCONNERR", "OVIPXERR",  "OVSPNETERR",
                                 "OVEDIT",  "OVDELETE", "OVVERERR",  "OVWEBCHECK"};

// OVEDITUSERNAME is a member of OVEDIT by its prefix, while OVEDIT itself is the container and
// does not count.
bool member(const std::string& n, const char* ov) { return n != ov && starts(n, ov); }
bool inoverlay(const std::string& n) {
    for (const char* ov : kOverlays)
        if (n == ov || member(n, ov)) return true;
    return false;
}

// Starts from a plain text line and switches on two flags, found by counting from the end of the
// fields. A change to the tail of what menulayout::text writes would move them.
lw::Line field(int depth, const std::string& name, int x, int y) {
    lw::Line l = menulayout::text(depth, name, x, y, 200, 14);
    l.fields.back() = 1;                // editable
    l.fields[l.fields.size() - 3] = 1;  // enabled
    return l;
}

// The height follows the row count: 6 rows of 12 make 72, the height Writer::element gives the
// bar. The values after the common ones go by position, so their number and order have to stay.
lw::Line datagrid(int depth, const std::string& name, int x, int y, int rows, int columns) {
    auto f = lw::common(name, 1, x, y, 240, rows * 12);
    f.insert(f.end(), {-1, 0, 0, 0, 0, 0, 0, -1, rows, columns, 12, 2, 0, 0, 0, 0, 0,
                       0,  0, 0, 0, 0, 0, 0, 0,  255,  255,     0,  0, 0, 0, 1, 0, 256});
    return {depth, "DG", f};
}

// Collects lines and remembers where the next one goes. Text fields run down a column of their
// own, 16 apart for a height of 14, while plain elements get their place from the Placer. A fresh
// Writer starts a fresh area, which net_setup uses for each overlay.
struct Writer {
    std::vector<lw::Line> lines;
    picktmlayout::Placer placer{clickable};
    int fieldx = 300, fieldy = 200;

    void element(int depth, const std::string& name) {
        if (editable(name)) {
            lines.push_back(field(depth, name, fieldx, fieldy));
            fieldy += 16;
        } else if (grid(name)) {
            // Grids and bars have one fixed spot: a grid spans x 300 to 540 and its bar starts at
            // 546. Those in the group table belong to different groups.
            lines.push_back(datagrid(depth, name, 300, 100, 6, 2));
        } else if (scrollbar(name)) {
            menulayout::bar(lines, depth, {name, 546, 100, 20, 72}, 1);
        } else {
            lines.push_back(placer.place(depth, name));
        }
    }
};

}  // namespace

std::string net_setup() {
    Writer w;
    w.lines = {container(0, "SC", "NETSETUP", 1, 0, 0, 640, 480),
               menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40)};
    w.element(1, "BACK");
    // The screen's own elements in slot order, each group with its members; the COM port
    // buttons follow their serial group.
    bool serial = false;
    // Slot order matters: the serial flag lasts from a SERIAL group until the next group, so
    // COMPORT names have to come straight after their group to land inside it.
    for (int32_t slot = 0; NETSETUP_SlotName(slot) != nullptr; ++slot) {
        const std::string name = NETSETUP_SlotName(slot);
        // Group members are written with their group and overlay elements in the loop below, so
        // both are passed over here.
        if (inoverlay(name) || groupof(name)) continue;
        if (const Group* g = groupnamed(name)) {
            w.lines.push_back(container(1, "GR", name, g->visible, 0, 0, 640, 480));
            for (const char* m : g->members) w.element(2, m);
            // Any other group clears the flag. After SERIALCREATEGRP a COMPORT name gets depth 2;
            // once IPXJOINGRP has followed, it would get depth 1.
            serial = starts(name, "SERIAL");
            continue;
        }
        w.element(serial && starts(name, "COMPORT") ? 2 : 1, name);
    }
    // An overlay holds the pointer inside it, so its buttons and fields sit inside it.
    for (const char* ov : kOverlays) {
        // Hidden at the start, and at depth 0, so it stands beside the screen and not inside it.
        w.lines.push_back(container(0, "OV", ov, 0, 100, 300, 440, 170));
        Writer inside;
        // Four in from the overlay's corner at 100, 300. Fields start at 380, so two of them land
        // at 380 and 396, above the lower edge at 470.
        inside.placer.x = 104;
        inside.placer.y = 304;
        inside.fieldx = 110;
        inside.fieldy = 380;
        for (int32_t slot = 0; NETSETUP_SlotName(slot) != nullptr; ++slot)
            if (member(NETSETUP_SlotName(slot), ov)) inside.element(1, NETSETUP_SlotName(slot));
        for (lw::Line& l : inside.lines) w.lines.push_back(std::move(l));
    }
    return lw::fel(w.lines);
}

// Slot names are consulted only for the two overlays; the rest is spelled out here, so a new slot
// outside them needs a line of its own.
std::string net_chat() {
    std::vector<lw::Line> lines = {container(0, "SC", "QZSPCHAT", 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40)};
    picktmlayout::Placer placer{clickable};
    for (const char* name : {"FORWARD", "BACK", "HELPTEXT"}) lines.push_back(placer.place(1, name));
    for (lw::Line& l : chatlayout::window(1, 10, 40, 240)) {
        // The chat window's CHATBUTTON is left out of this layout. The first field holds the name,
        // and the emptiness test keeps fields[0] from being read on a line without fields.
        if (l.keyword == "BU" && !l.fields.empty() && l.fields[0].value == "CHATBUTTON") continue;
        lines.push_back(std::move(l));
    }
    // Starts shown here, while the other three layouts start their REMOTEGRP hidden.
    lines.push_back(container(1, "GR", "REMOTEGRP", 1, 0, 0, 640, 200));
    for (int i = 1; i <= 8; ++i) {
        const std::string n = std::to_string(i);
        // Back and button share one rectangle. Row 1 sits at y 60 and row 8 at 200, and the step
        // of 20 leaves a gap of 2 between rows.
        lines.push_back(menulayout::box(2, "REMOTEBACK" + n, 0, 20, 40 + 20 * i, 200, 18, 80, 80, 0));
        lines.push_back(menulayout::button(2, {"REMOTEUSER" + n, 20, 40 + 20 * i, 200, 18}));
    }
    for (const char* ov : {"OVCLOSE", "OVCOMERR"}) {
        lines.push_back(container(0, "OV", ov, 0, 100, 300, 440, 170));
        picktmlayout::Placer inside{clickable};
        inside.x = 104;
        inside.y = 304;
        for (int32_t slot = 0; NETCHAT_SlotName(slot) != nullptr; ++slot) {
            const std::string name = NETCHAT_SlotName(slot);
            if (name != ov && starts(name, ov)) lines.push_back(inside.place(1, name));
        }
    }
    return lw::fel(lines);
}

namespace {
// The pre-game screen: its toolbar, arrows and overlay buttons are buttons, the chat window
// sits below them, and each question overlay holds its own buttons.
bool pregame_clickable(const std::string& n) {
    return clickable(n) || starts(n, "TB") || starts(n, "XBUTTON") || starts(n, "CHECKBUTTON") ||
           n == "CKBUTTOVRATE" || ends(n, "NAMEGROUP") || ends(n, "LEFTBUT") || ends(n, "RIGHTBUT") ||
           starts(n, "HTEAMNAME") || starts(n, "ATEAMNAME") || n == "OVCOMMMODEX" || n == "OVCOMMMODECHECK";
}
// The panels' overlays of the pre-game screen and what each holds.
struct Panel {
    const char* name;
    // A plain function pointer; the table's lambdas convert to it because they capture nothing.
    bool (*holds)(const std::string& n);
};
// Order decides when a name fits two panels, because panel_of stops at the first. DO and MODE are
// short prefixes: a new slot starting with either moves from the main screen to that panel.
const Panel kPregamePanels[] = {
    {"HOMETEAMOVER",
     [](const std::string& n) {
         return starts(n, "HTEAMNAME") || n == "SCROLLBARHOME" || n == "XBUTTONOV1";
     }},
    {"AWAYTEAMOVER",
     [](const std::string& n) {
         return starts(n, "ATEAMNAME") || n == "SCROLLBARAWAY" || n == "XBUTTONOV2";
     }},
    {"RANKOVERLAY",
     [](const std::string& n) {
         // LEFTBUT and RIGHTBUT are claimed here, while the reversed endings BUTLEFT and BUTRIGHT
         // go to the game options.
         return ends(n, "RANKR") || ends(n, "RANKL") || ends(n, "LEFTBUT") || ends(n, "RIGHTBUT") ||
                starts(n, "TEAMNAME") || n == "XBUTTONOVRATE" || n == "CKBUTTOVRATE";
     }},
    {"DIFFICULTYOVER",
     [](const std::string& n) {
         return starts(n, "DO") || starts(n, "DIFFOVERLAYBG") || n == "XBUTTONOV5" || n == "CHECKBUTTONOV5";
     }},
    {"OVCOMMMODE", [](const std::string& n) { return member(n, "OVCOMMMODE") || starts(n, "MODE"); }},
};
// A panel's own name counts as part of it, so the main walk skips the container as well.
const Panel* panel_of(const std::string& n) {
    for (const Panel& p : kPregamePanels)
        if (n == p.name || p.holds(n)) return &p;
    return nullptr;
}
// The game options overlay's own elements.
bool in_game_options(const std::string& n) {
    // A GO name needs the TEXT ending too. The X and check buttons are matched in full because the
    // panels have their own with other numbers.
    return (starts(n, "GO") && ends(n, "TEXT")) || ends(n, "BUTLEFT") || ends(n, "BUTRIGHT") ||
           starts(n, "GAMEOVERLAYBG") || n == "XBUTTONOV3" || n == "CHECKBUTTONOV3";
}
}  // namespace

std::string net_pregame() {
    // Static, so the lambda below can read it without a capture.
    static const char* const kQuestions[] = {"OVCLOSE", "OVCOMERR", "OVCONNERR", "OVADVANCE"};
    const auto inquestion = [](const std::string& n) {
        for (const char* ov : kQuestions)
            if (n == ov || member(n, ov)) return true;
        return n == "GAMEOPTIONS" || in_game_options(n) || panel_of(n) != nullptr;
    };
    std::vector<lw::Line> lines = {container(0, "SC", "NETPREGM", 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40)};
    picktmlayout::Placer placer{pregame_clickable};
    for (const char* name : {"FORWARD", "BACK"}) lines.push_back(placer.place(1, name));
    // The chat window brings its own lines, so the walk passes over these names.
    const std::vector<std::string> chat = chatlayout::names(4);
    for (int32_t slot = 0; NETPREGAME_SlotName(slot) != nullptr; ++slot) {
        const std::string name = NETPREGAME_SlotName(slot);
        if (inquestion(name) || std::find(chat.begin(), chat.end(), name) != chat.end()) continue;
        // REMOTEGRP stays an empty group, since whatever follows it is at depth 1 again.
        lines.push_back(name == "REMOTEGRP" ? container(1, "GR", name, 0, 0, 0, 640, 480)
                                            : placer.place(1, name));
    }
    for (lw::Line& l : chatlayout::window(1, 4, 40, 400)) {
        if (l.keyword == "BU" && !l.fields.empty() && l.fields[0].value == "CHATBUTTON") continue;
        lines.push_back(std::move(l));
    }
    for (const char* ov : kQuestions) {
        lines.push_back(container(0, "OV", ov, 0, 100, 300, 440, 170));
        picktmlayout::Placer inside{pregame_clickable};
        inside.x = 104;
        inside.y = 304;
        for (int32_t slot = 0; NETPREGAME_SlotName(slot) != nullptr; ++slot)
            if (member(NETPREGAME_SlotName(slot), ov))
                lines.push_back(inside.place(1, NETPREGAME_SlotName(slot)));
    }
    // Covers the whole screen, so its elements use the Placer's default start and need no inset.
    lines.push_back(container(0, "OV", "GAMEOPTIONS", 0, 0, 0, 640, 480));
    picktmlayout::Placer options{pregame_clickable};
    for (int32_t slot = 0; NETPREGAME_SlotName(slot) != nullptr; ++slot)
        if (in_game_options(NETPREGAME_SlotName(slot)))
            lines.push_back(options.place(1, NETPREGAME_SlotName(slot)));
    for (const Panel& p : kPregamePanels) {
        lines.push_back(container(0, "OV", p.name, 0, 0, 0, 640, 480));
        picktmlayout::Placer inside{pregame_clickable};
        // Comparing addresses gives an element to the first panel that claims it, even if a later
        // one would match too. The name becomes a string because comparing two char pointers would
        // test addresses and not text.
        for (int32_t slot = 0; NETPREGAME_SlotName(slot) != nullptr; ++slot)
            if (panel_of(NETPREGAME_SlotName(slot)) == &p && p.name != std::string(NETPREGAME_SlotName(slot)))
                lines.push_back(inside.place(1, NETPREGAME_SlotName(slot)));
    }
    return lw::fel(lines);
}

namespace {
// PLAYERNAME has 10 letters, so a longer name such as PLAYERNAME1 is a button and the bare one is
// not.
bool derby_clickable(const std::string& n) {
    return pregame_clickable(n) || (starts(n, "PLAYERNAME") && n.size() > 10);
}
// The derby screen's groups and how many of the names after each it holds.
int group_members(const std::string& n) {
    if (starts(n, "TEAMGROUP")) return 2;
    if (starts(n, "TEAMNAMEGROUP")) return 4;
    if (starts(n, "ROSTERGROUP")) return 27;
    if (starts(n, "PLAYERGROUP")) return 2;
    if (n == "CONTGROUP") return 6;
    return -1;
}
}  // namespace

std::string net_derby() {
    static const char* const kQuestions[] = {"OVCLOSE", "OVCOMERR", "OVCONNERR", "OVADVANCE"};
    // Unlike net_pregame, this does not ask panel_of, so names a panel would claim stay on the
    // main screen.
    const auto inquestion = [](const std::string& n) {
        for (const char* ov : kQuestions)
            if (n == ov || member(n, ov)) return true;
        return n == "GAMEOPTIONS" || in_game_options(n);
    };
    std::vector<lw::Line> lines = {container(0, "SC", "ZENHTNET", 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40)};
    picktmlayout::Placer placer{derby_clickable};
    const std::vector<std::string> chat = chatlayout::names(4);
    // Open groups as (depth of their members, names left).
    std::vector<std::pair<int, int>> open;
    // Depth comes from the counts. If TEAMGROUP opens at depth 1 and TEAMNAMEGROUP follows, that
    // one gets depth 2 and the next 4 names depth 3; then one name is left at depth 2 before depth
    // 1 returns.
    for (int32_t slot = 0; DERBYNET_SlotName(slot) != nullptr; ++slot) {
        const std::string name = DERBYNET_SlotName(slot);
        while (!open.empty() && open.back().second == 0) open.pop_back();
        const int depth = open.empty() ? 1 : open.back().first;
        // Counted before the skip below, so a name that is left out still uses up a place in its
        // group.
        if (!open.empty()) --open.back().second;
        if (inquestion(name) || std::find(chat.begin(), chat.end(), name) != chat.end()) continue;
        const int members = group_members(name);
        if (members >= 0 || name == "REMOTEGRP") {
            lines.push_back(container(depth, "GR", name, name == "REMOTEGRP" ? 0 : 1, 0, 0, 640, 480));
            // REMOTEGRP arrives with -1 and is not pushed, so it takes no members.
            if (members > 0) open.push_back({depth + 1, members});
            continue;
        }
        lines.push_back(placer.place(depth, name));
    }
    for (lw::Line& l : chatlayout::window(1, 4, 40, 400)) {
        if (l.keyword == "BU" && !l.fields.empty() && l.fields[0].value == "CHATBUTTON") continue;
        lines.push_back(std::move(l));
    }
    for (const char* ov : kQuestions) {
        lines.push_back(container(0, "OV", ov, 0, 100, 300, 440, 170));
        picktmlayout::Placer inside{derby_clickable};
        inside.x = 104;
        inside.y = 304;
        for (int32_t slot = 0; DERBYNET_SlotName(slot) != nullptr; ++slot)
            if (member(DERBYNET_SlotName(slot), ov))
                lines.push_back(inside.place(1, DERBYNET_SlotName(slot)));
    }
    lines.push_back(container(0, "OV", "GAMEOPTIONS", 0, 0, 0, 640, 480));
    picktmlayout::Placer options{derby_clickable};
    for (int32_t slot = 0; DERBYNET_SlotName(slot) != nullptr; ++slot)
        if (in_game_options(DERBYNET_SlotName(slot)))
            lines.push_back(options.place(1, DERBYNET_SlotName(slot)));
    return lw::fel(lines);
}

// The entry shares its stem with the layout, zenhtnet.fsh beside zenhtnet.fel, and the three
// archives below keep the same pairing.
lw::Bytes net_derby_archive() { return lw::archive({{"zenhtnet.fsh", lw::frames("zht", 1)}}); }

lw::Bytes net_pregame_archive() { return lw::archive({{"netpregm.fsh", lw::frames("npg", 1)}}); }

lw::Bytes net_setup_archive() { return lw::archive({{"netsetup.fsh", lw::frames("nts", 1)}}); }
lw::Bytes net_chat_archive() { return lw::archive({{"qzspchat.fsh", lw::frames("qzs", 1)}}); }

// Runs all four builders anew at each call.
std::vector<std::pair<std::string, std::string>> layouts() {
    return {{"netsetup.fel", net_setup()},
            {"qzspchat.fel", net_chat()},
            {"netpregm.fel", net_pregame()},
            {"zenhtnet.fel", net_derby()}};
}

void add_texts(std::vector<std::string>& texts) {
    static const struct {
        size_t id;
        const char* text;
    } kTexts[] = {
        {512, "Regular game"},
        {549, "Direct TCP/IP"},
        {550, "Modem"},
        {551, "Local network"},
        {552, "Create a game"},
        {553, "Join a game"},
        {567, "Address"},
        {577, "Direct TCP/IP"},
        {578, "Local network"},
        {579, "Modem"},
        {580, "Gathering service"},
        {590, "The game could not be joined."},
        {591, "The game could not be created."},
        {599, "No network service answers."},
        {600, "No TCP/IP sockets can be opened."},
        {639, "Serial cable"},
        {651, "Phone number"},
        {652, "Tone dialling"},
        {653, "Pulse dialling"},
        {655, "New entry"},
        {665, "Change entry"},
        {666, "Gathering service"},
        {945, "Home run derby"},
        {1034, "Leave this game?"},
        {1080, "Home run derby"},
        {1312, "Target derby"},
    };
    // The bank is not grown: a text whose id lies past its end is dropped. It takes at least 1313
    // entries to receive them all.
    for (const auto& t : kTexts)
        if (t.id < texts.size()) texts[t.id] = t.text;
}

}  // namespace netlayout
