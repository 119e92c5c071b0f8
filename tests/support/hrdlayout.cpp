/*
 * Generates layout texts and matching art archives for the contest setup, results, tournament and
 * top ten screens. Each Screen joins a table of slot names with the spans of its groups and
 * overlays and with tests for buttons and scroll bars. write walks the names in slot order and
 * rebuilds the nesting from the span counts alone, so a count that disagrees with its table puts
 * later names under the wrong parent. Overlays are gathered apart and appended after the screen's
 * own lines.
 */
#include "tests/support/hrdlayout.h"

#include <cstring>

#include "game/screens/hrdresult.h"
#include "game/screens/hrdscreen.h"
#include "game/screens/hrdtourn.h"
#include "game/screens/resultscr.h"
#include "tests/support/menulayout.h"
#include "tests/support/picktmlayout.h"

namespace hrdlayout {

namespace lw = layoutwriter;
using menulayout::container;

namespace {

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool ends(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // The size check comes first because the subtraction would wrap for a name shorter than the
    // suffix.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// A group or overlay of a binding table and how many names behind it it holds (nested groups
// count with their members).
struct Span {
    // Not owned: the text must outlive the Screen that holds the span.
    const char* name;
    int members;
    bool overlay;
};

// What write needs to know of one screen. slotName must return null after its last name, since
// that ends the walk, and both tests must be set because write calls them without checking.
struct Screen {
    const char* title;
    const char* (*slotName)(int32_t);
    std::vector<Span> spans;
    bool (*clickable)(const std::string&);
    bool (*bar)(const std::string&);
    // The load/save overlay is written whole by its own writer; its bound names are skipped.
    bool loadSave = false;
};

// Finds the span with this name, or null for a plain element. The match is by name alone, so one
// span serves every place where the name occurs.
const Span* span_of(const Screen& s, const std::string& name) {
    for (const Span& span : s.spans)
        if (name == span.name) return &span;
    return nullptr;
}

std::string write(const Screen& s) {
    std::vector<lw::Line> lines = {container(0, "SC", s.title, 1, 0, 0, 640, 480),
                                   menulayout::box(1, "BACKGROUND", 1, 0, 0, 640, 480, 0, 0, 40)};
    std::vector<lw::Line> overlays;
    // Two placers with separate positions: one for the screen, one for overlay contents, which
    // starts just inside the overlay frame at 100, 280.
    picktmlayout::Placer placer{s.clickable};
    picktmlayout::Placer inside{s.clickable};
    inside.x = 104;
    inside.y = 284;
    // Open groups: the depth below them and the names left to place inside.
    struct Open {
        // left counts the names still to come, including nested groups and their members.
        int depth, left;
        bool overlay;
    };
    std::vector<Open> open;
    int barY = 300;
    for (int32_t slot = 0; s.slotName(slot) != nullptr; ++slot) {
        const std::string name = s.slotName(slot);
        // Skipped before any count goes down, so these names must not be included in a span's
        // members.
        if (s.loadSave && (name == "OVLOADSAVE" || starts(name, "OVLS"))) continue;
        while (!open.empty() && open.back().left == 0) open.pop_back();
        // The outermost open entry decides, so a group nested in an overlay also goes to the
        // overlay list.
        const bool inOverlay = !open.empty() && open.front().overlay;
        const int depth = open.empty() ? 1 : open.back().depth;
        std::vector<lw::Line>& out = inOverlay ? overlays : lines;
        picktmlayout::Placer& at = inOverlay ? inside : placer;
        // Every open level gives up one name, before the name's own span is opened. A group's name
        // thus counts for its parents but not for itself: PAIR0 takes one of ROUND0B's 72, then
        // opens with 8 of its own.
        for (Open& o : open) --o.left;
        if (const Span* span = span_of(s, name)) {
            if (span->overlay) {
                // Overlays start at depth 0, beside the screen's container, so their members are
                // at depth 1.
                overlays.push_back(container(0, "OV", name, 0, 100, 280, 430, 190));
                open.push_back({1, span->members, true});
            } else {
                out.push_back(container(depth, "GR", name, 1, 0, 0, 640, 480));
                // Members go one level below their group. A span of 0 members is dropped again
                // when the next name arrives.
                open.push_back({depth + 1, span->members, false});
            }
            continue;
        }
        if (s.bar(name) && inOverlay) {
            // Inside its overlay, which holds the pointer.
            menulayout::bar(out, depth, {name, 512, 290, 16, 120}, 1);
            continue;
        }
        if (s.bar(name)) {
            menulayout::bar(out, depth, {name, 600, barY, 16, 120}, 1);
            // Successive bars start at 300, 320 and 340, then at 300 again.
            barY = barY >= 340 ? 300 : barY + 20;
            continue;
        }
        out.push_back(at.place(depth, name));
    }
    // Controls added to every screen. A name the table already binds was placed in the walk, so
    // adding it again would duplicate it.
    for (const char* name : {"FORWARD", "BACK", "QZNETBUT"}) {
        bool bound = false;
        for (int32_t slot = 0; s.slotName(slot) != nullptr; ++slot)
            bound = bound || name == std::string(s.slotName(slot));
        if (!bound) lines.push_back(placer.place(1, name));
    }
    if (s.loadSave) menulayout::load_save_overlay(overlays);
    // Appended last, so no overlay line falls between the lines of the screen's own tree.
    lines.insert(lines.end(), overlays.begin(), overlays.end());
    return lw::fel(lines);
}

// The suffix tests also match names such as TEAMOVERLEFT, but write looks for spans first, so
// groups and overlays never get here.
bool contest_clickable(const std::string& n) {
    return ends(n, "LEFT") || ends(n, "RIGHT") || starts(n, "PLAYERNAME") || starts(n, "ATEAMNAME") ||
           starts(n, "XBUTTON") || starts(n, "CHECKBUTTON") || starts(n, "TB") || n == "TEAMNAMEGROUP" ||
           n == "CITYNAME" || n == "TEAMNAME" || n == "FORWARD" || n == "BACK" || n == "QZNETBUT";
}
bool contest_bar(const std::string& n) { return n == "ROSTSCROLLBAR" || n == "SCROLLBARAWAY"; }

bool results_clickable(const std::string& n) {
    return n == "TEAMLEFT" || n == "TEAMRIGHT" || n == "STATLEFT" || n == "STATRIGHT" || n == "FORWARD" ||
           n == "OPTIONS" || n == "QZNETBUT" || n == "PLAYAGAIN" || n == "CHATBUTTON" || n == "OVCLOSEOK" ||
           n == "OVCLOSECAN" || n == "OVCOMERROK";
}
bool results_bar(const std::string& n) { return n == "PLAYERSCROLL" || n == "CHATSCROLLBAR"; }

Screen contest_screen() {
    std::vector<Span> spans;
    // Each side: the team group (8 names), the roster group (21), the player group (2) and the
    // team overlay (18).
    static const char* const kGroups[] = {"TEAMGROUPL", "ROSTERGROUPL", "PLAYERGROUPL",
                                          "TEAMGROUPR", "ROSTERGROUPR", "PLAYERGROUPR"};
    // Counts in the order of kGroups, left side and then right. They must follow the table behind
    // HRD_SetupSlotName.
    const int kMembers[] = {8, 21, 2, 8, 21, 2};
    for (int i = 0; i < 6; ++i) spans.push_back({kGroups[i], kMembers[i], false});
    spans.push_back({"TEAMOVERLEFT", 18, true});
    spans.push_back({"TEAMOVERRIGHT", 18, true});
    spans.push_back({"CONTROLGRP", 6, false});
    spans.push_back({"GAMEOPTIONS", 23, true});
    return {"ZENHTOUR", HRD_SetupSlotName, spans, contest_clickable, contest_bar};
}

Screen results_screen() {
    // A nested group costs its parent one name plus its own members: two groups of 24 use up 50.
    std::vector<Span> spans = {
        {"REWARDSGROUP", 0, false},     {"BOXGROUP", 35, false},    {"PLAYERGROUP", 15, false},
        {"STATSGROUP", 65, false},      {"POINTSGROUP", 50, false}, {"HMTEAMPTSGROUP", 24, false},
        {"AWTEAMPTSGROUP1", 24, false}, {"PLAYAGAINGRP", 1, false}, {"CHATGRP", 11, false},
        {"CHATBUTGRP", 1, false},       {"OVCLOSE", 2, true},       {"OVCOMERR", 2, true},
    };
    static const char* const kColumns[] = {"STATCOL1", "STATCOL2", "STATCOL3", "STATCOL4", "STATCOL5"};
    for (const char* column : kColumns) spans.push_back({column, 9, false});
    return {"BOXSCORE", RESULTSCR_SlotName, spans, results_clickable, results_bar};
}

// ---- the tournament, the contest results and the top ten ----

// The tournament's names with each round group's pairs written in behind it.
const char* tournament_name(int32_t slot) {
    // Built on the first call and not changed afterwards, so the returned pointers stay valid for
    // the rest of the run.
    static std::vector<std::string> names;
    if (names.empty()) {
        const struct {
            const char* group;
            int pairs;
        } rounds[] = {{"ROUND0A", 6}, {"ROUND0B", 8}, {"ROUND1", 4}, {"ROUND2", 2}, {"ROUND3", 1}};
        for (int32_t i = 0; HRD_TournamentSlotName(i) != nullptr; ++i) {
            names.push_back(HRD_TournamentSlotName(i));
            for (const auto& r : rounds) {
                // names.back() is the round group just added. Once its pairs are written, the last
                // name is a pair element, which the remaining rounds are compared with instead.
                if (names.back() != r.group) continue;
                for (int k = 0; k < r.pairs; ++k) {
                    // Pair numbers start at 0 again in each round, so the same names come back
                    // under several groups.
                    names.push_back("PAIR" + std::to_string(k));
                    for (int32_t n = 0; HRD_PairElementName(n) != nullptr; ++n)
                        names.push_back(HRD_PairElementName(n));
                }
            }
        }
    }
    // Null past the end stops the walk in write.
    return slot >= 0 && slot < static_cast<int32_t>(names.size()) ? names[static_cast<size_t>(slot)].c_str()
                                                                  : nullptr;
}

bool tournament_clickable(const std::string& n) {
    return contest_clickable(n) || n == "SIMALL" || n == "SAVELOAD" || n == "SIMBUTTON" ||
           n == "PLAYBUTTON" || n == "OVSAVECHECKOK" || n == "OVSAVECHECKCAN" || n == "NEXTROUND";
}
bool tournament_bar(const std::string& n) { return n == "ROSTSCROLLBAR" || n == "SCROLLBARAWAY"; }

Screen tournament_screen() {
    // Each pair takes 9 names, its own and 8 elements, so six pairs make 54 for ROUND0A and eight
    // make 72 for ROUND0B.
    std::vector<Span> spans = {
        {"ROUND0A", 54, false},     {"ROUND0B", 72, false},   {"ROUND1", 36, false},
        {"ROUND2", 18, false},      {"ROUND3", 9, false},     {"PLAYSIM", 2, false},
        {"SCORE", 2, false},        {"TEAMGROUP", 30, false}, {"ROSTERGROUP", 21, false},
        {"TEAMOVERLEFT", 18, true}, {"OVSAVECHECK", 3, true},
    };
    // Placeholders for PAIR0 to PAIR7, enough for the largest round. The names must be filled in
    // before span_of compares with them.
    for (int k = 0; k < 8; ++k) spans.push_back({nullptr, 8, false});
    // Static because the spans keep bare pointers into these strings after the function has
    // returned.
    static std::vector<std::string> pairNames;
    if (pairNames.empty())
        for (int k = 0; k < 8; ++k) pairNames.push_back("PAIR" + std::to_string(k));
    // The pair spans are the last eight entries, behind the 11 fixed ones, so they start at index
    // 11.
    for (int k = 0; k < 8; ++k)
        spans[spans.size() - 8 + static_cast<size_t>(k)].name = pairNames[static_cast<size_t>(k)].c_str();
    Screen s{"ZHTTOURN", tournament_name, spans, tournament_clickable, tournament_bar};
    // Makes write skip the load/save names of the table and add that overlay whole.
    s.loadSave = true;
    return s;
}

bool contest_results_clickable(const std::string& n) {
    return n == "FORWARD" || n == "PLAYAGAIN" || n == "QZNETBUT" || n == "CHATBUTTON" || n == "OVCLOSEOK" ||
           n == "OVCLOSECAN" || n == "OVCOMERROK";
}
bool contest_results_bar(const std::string& n) { return n == "CHATSCROLLBAR"; }

// Both contests share the name table and spans and differ in the title, which must outlive the
// Screen.
Screen contest_results_screen(const char* title) {
    std::vector<Span> spans = {
        {"OPTIONGROUP", 1, false}, {"PLAYERGROUP", 2, false}, {"PLAYERGROUP1", 2, false},
        {"BOXGROUP", 31, false},   {"CHATBTNGRP", 1, false},  {"CHATGRP", 11, false},
        {"OVCOMERR", 2, true},     {"OVCLOSE", 2, true},
    };
    return {title, HRD_ResultsSlotName, spans, contest_results_clickable, contest_results_bar};
}

bool top_ten_clickable(const std::string& n) {
    return n == "FORWARD" || n == "BACK" || starts(n, "PLAYERNAME");
}
// Stands in for a bar test on screens without scroll bars, as write needs a function to call.
bool no_bar(const std::string&) { return false; }

}  // namespace

std::string tournament() { return write(tournament_screen()); }
std::string contest_results(bool target) {
    return write(contest_results_screen(target ? "TRGRESLT" : "HRDRESLT"));
}
std::string top_ten(bool target) {
    // Without spans, every name is placed directly under the screen at depth 1.
    return write({target ? "TRGTOP10" : "HRDTOP10", HRD_TopTenSlotName, {}, top_ten_clickable, no_bar});
}
lw::Bytes tournament_archive() { return lw::archive({{"ZHTTourn.fsh", lw::frames("zht", 1)}}); }
lw::Bytes contest_results_archive() {
    return lw::archive({{"HRDreslt.fsh", lw::frames("hrd", 1)}, {"TRGreslt.fsh", lw::frames("trg", 1)}});
}
lw::Bytes top_ten_archive() {
    return lw::archive({{"HRDtop10.fsh", lw::frames("hrd", 1)}, {"TRGtop10.fsh", lw::frames("trg", 1)}});
}

std::string contest_setup() { return write(contest_screen()); }
std::string results() { return write(results_screen()); }
lw::Bytes contest_archive() { return lw::archive({{"zenhtour.fsh", lw::frames("zht", 1)}}); }
lw::Bytes results_archive() { return lw::archive({{"boxscore.fsh", lw::frames("box", 1)}}); }

// Each layout text with its file name; the flag passed picks the HRD or the TRG variant.
std::vector<std::pair<std::string, std::string>> layouts() {
    return {{"zenhtour.fel", contest_setup()},       {"boxscore.fel", results()},
            {"ZHTTourn.fel", tournament()},          {"HRDreslt.fel", contest_results(false)},
            {"TRGreslt.fel", contest_results(true)}, {"HRDtop10.fel", top_ten(false)},
            {"TRGtop10.fel", top_ten(true)}};
}

}  // namespace hrdlayout
