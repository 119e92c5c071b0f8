/*
 * Feeds small layout texts to the loader and checks the element tree it builds, along with the
 * searches, visible list, name binding, first focus and redraw area that work on that tree.
 * Indentation decides the structure: a deeper line becomes a child, and a line at the same level
 * is chained through next. The fixture's load sets root, and the other helpers start from it, so a
 * test must load before it searches. Later tests use texts that are oversized, broken or very deep
 * to check that the fixed limits hold.
 */
#include "game/frontend/felayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"
#include "game/shell/lang.h"
#include "tests/support/layoutwriter.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/zone.h"

namespace {

class Layout : public ::testing::Test {
  protected:
    void SetUp() override {
        // The heap outlives a single test, so it is created once, at 48 MB, and reused by the
        // tests that follow.
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
        // Entries 1 and 26 are the two readings that 0x1A and 0x1a must give, so their texts have
        // to differ.
        std::strcpy(LANG_FrontEndTexts[1], "text one");
        std::strcpy(LANG_FrontEndTexts[26], "text twenty-six");
    }
    // Unbinding keeps the table of one test from being seen by the next, after the elements it
    // resolved to are freed.
    void TearDown() override {
        FELAYOUT_FreeLayout();
        SCREEN_BindTable(nullptr);
    }
    // The text is often a temporary that is gone once this returns, so elements must not point
    // into it. Loading again replaces root, and tests that loop use just the elements of the
    // latest load.
    FeElement* load(const std::string& text) {
        FELAYOUT_Load(text.data(), &root, static_cast<int32_t>(text.size()));
        return root;
    }
    FeElement* find(const char* name) { return FELAYOUT_FindByName(root, name); }
    // The list is rebuilt on each call, so a visibility flag changed since the last call shows up
    // in the result.
    std::vector<std::string> visible() {
        FELAYOUT_BuildVisibleList(root);
        std::vector<std::string> out;
        for (int32_t i = 0; i < FELAYOUT_VisibleCount(); ++i) out.push_back(FELAYOUT_VisibleElement(i)->name);
        return out;
    }
    FeElement* root = nullptr;
};

struct TreeCase {
    const char* what;
    const char* text;
    std::function<void(FeElement* root)> check;
};

// The checks in the table capture nothing and cannot reach the fixture's find, hence this free
// function.
FeElement* named(FeElement* root, const char* name) { return FELAYOUT_FindByName(root, name); }

TEST_F(Layout, TreeCases) {
    const TreeCase cases[] = {
        {"overlays at the root's indentation follow the screen",
         "SC:MAIN:1:0:0:640:480:1\r\n"
         "  BU:PLAY:1:10:10:50:20:1\r\n"
         "OV:OVQUIT:0:100:100:200:100:0\r\n"
         "  BU:OVQUITYES:1:110:110:40:20:1\r\n"
         "OV:OVHELP:0:100:100:200:100:0\r\n"
         "  TX:HELPTEXT:1:0:0:10:10:0:0:-1:Help here,\r\n"
         "END\r\n",
         [](FeElement* r) {
             // Overlays share the screen's indentation, so they follow it through next and keep
             // their own children instead of ending up under MAIN.
             ASSERT_STREQ(r->name, "MAIN");
             ASSERT_NE(r->next, nullptr);
             EXPECT_STREQ(r->next->name, "OVQUIT");
             ASSERT_NE(r->next->next, nullptr);
             EXPECT_STREQ(r->next->next->name, "OVHELP");
             EXPECT_EQ(r->next->next->next, nullptr);
             EXPECT_EQ(named(r, "OVQUITYES"), r->next->child);
             EXPECT_EQ(named(r, "HELPTEXT"), r->next->next->child);
         }},
        {"a line closing a deeper level becomes a sibling",
         "SC:S:1:0:0:640:480:1\n"
         "  GR:G:1:0:0:10:10:1\n"
         "    BU:B1:1:0:0:1:1:1\n"
         "      SH:F1:1:0:0:1:1\n"
         "    BU:B2:1:0:0:1:1:1\n"
         "  BU:C:1:0:0:1:1:1\n",
         [](FeElement* r) {
             // B2 closes the level of F1 and follows B1. C closes the level of G as well and
             // follows G.
             FeElement* g = named(r, "G");
             FeElement* b1 = named(r, "B1");
             EXPECT_EQ(r->child, g);
             EXPECT_EQ(g->child, b1);
             EXPECT_EQ(b1->child, named(r, "F1"));
             EXPECT_EQ(named(r, "F1")->next, nullptr);
             EXPECT_EQ(b1->next, named(r, "B2"));
             EXPECT_EQ(g->next, named(r, "C"));
             EXPECT_EQ(r->next, nullptr);
         }},
        {"comments, empty lines and unknown keywords between an element and its child",
         "SC:S:1:0:0:640:480:1\n"
         "# a comment\n"
         "      # an indented one\n"
         "\n"
         "ZZ:NOTHING:1\n"
         "  BU:B:1:0:0:1:1:1\n"
         "# and between siblings\n"
         "  BU:C:1:0:0:1:1:1\n",
         [](FeElement* r) {
             // The indented comment is deeper than B; if its indentation counted, B would no
             // longer be the first child of S.
             EXPECT_EQ(FELAYOUT_ElementsUsed(), 3);
             EXPECT_EQ(r->child, named(r, "B"));
             EXPECT_EQ(r->child->next, named(r, "C"));
             EXPECT_EQ(r->next, nullptr);
         }},
        {"text ids take lower-case hex digits; a literal takes one pool slot",
         "SC:S:1:0:0:640:480:1\n"
         "  TB:T1:1:0:0:10:10:0:0:-1:0x1a,\n"
         "  TB:T2:1:0:0:10:10:0:0:-1:0x1A,\n"
         "  TX:T3:1:0:0:10:10:0:0:-1:Hi: there,\n",
         [](FeElement* r) {
             // Lower-case 0x1a is 16 + 10 = 26, but reading stops at a capital A, which leaves 1.
             // A literal ends at the comma, so it may contain a colon. Bank texts use no pool
             // slot.
             EXPECT_EQ(named(r, "T1")->text, LANG_FrontEndTexts[26]);
             EXPECT_EQ(named(r, "T2")->text, LANG_FrontEndTexts[1]);
             EXPECT_STREQ(named(r, "T3")->text, "Hi: there");
             EXPECT_EQ(FELAYOUT_TextSlotsUsed(), 1);
         }},
        {"navigation codes by name and enabled flag",
         "SC:S:1:0:0:640:480:0\n"
         "  BU:SU:1:0:0:1:1:1\n"
         "  BU:SU:1:0:0:1:1:0\n"
         "  BU::1:0:0:1:1:1\n"
         "  BU::1:0:0:1:1:0\n"
         "  BU:BACK:1:0:0:1:1:0\n",
         [](FeElement* r) {
             // The order is depth first from the screen. SU and BACK get their codes even when
             // disabled; an empty name gets 16384 when enabled and 0 when not.
             const uint32_t expected[] = {0, 16, 16, 16384, 0, 8192};
             for (int i = 0; i < 6; ++i) EXPECT_EQ(FELAYOUT_NthElement(r, i)->navCode, expected[i]) << i;
         }},
        {"a data grid of 1 + 1 headers and 5 x 3 data",
         "SC:S:1:0:0:640:480:1\n"
         "  DG:GRID:1:0:0:300:200:0:1:1:0:0:0:0:0:5:3:12\n",
         [](FeElement* r) {
             const FeDataGrid* g = named(r, "GRID")->grid;
             ASSERT_NE(g, nullptr);
             // Counts include headers: 1 + 3 columns and 1 + 5 rows. The first data row and column
             // therefore start at 1, and nothing is shown until the grid is laid out.
             EXPECT_EQ(g->columnCount, 4);
             EXPECT_EQ(g->rowCount, 6);
             EXPECT_EQ(g->firstColumn, 1);
             EXPECT_EQ(g->firstRow, 1);
             EXPECT_EQ(g->shownColumns, 0);
             // Every cell has its own record.
             EXPECT_NE(g->columns[3]->cells[5], nullptr);
             EXPECT_NE(g->columns[3]->cells[5], g->columns[2]->cells[5]);
             // The entry after the last column or cell stays null.
             EXPECT_EQ(g->columns[4], nullptr);
             EXPECT_EQ(g->columns[0]->cells[6], nullptr);
             EXPECT_EQ(r->grid, nullptr);
         }},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(load(c.text), nullptr);
        // A failed ASSERT inside a check leaves that check alone, so the remaining cases still
        // run.
        c.check(root);
    }
}

TEST_F(Layout, CommentsChangeNothing) {
    const char* plain =
        "SC:S:1:0:0:640:480:1\n  GR:G:1:0:0:1:1:1\n    BU:B:1:0:0:1:1:1\n  BU:C:1:0:0:1:1:1\n";
    const char* commented =
        "SC:S:1:0:0:640:480:1\n#x\n  GR:G:1:0:0:1:1:1\n  # y\n\n    BU:B:1:0:0:1:1:1\n#z\n  "
        "BU:C:1:0:0:1:1:1\n";
    // Writes each element with its first child and next sibling; the plain text gives "S(G) G(B)>C
    // B C ". A link changed by a comment or an empty line would show as a different string.
    auto shape = [this](const char* text) {
        load(text);
        std::string out;
        for (int i = 0; FeElement* e = FELAYOUT_NthElement(root, i); ++i) {
            out += e->name;
            out += e->child ? std::string("(") + e->child->name + ")" : "";
            out += e->next ? std::string(">") + e->next->name : "";
            out += ' ';
        }
        return out;
    };
    EXPECT_EQ(shape(commented), shape(plain));
}

TEST_F(Layout, FieldsDefaultsAndGrammar) {
    load(
        "SC:S:1:0:0:640:480:1\n"
        "  SH:PIC:1:5:6:7:8\n"
        "  TX:COL:1:0:0:10:10:2:-3:1:Long \\\r\n      text,1:1:2:256:1:9\n"
        "  TX:ESC:1:0:0:10:10:0:0:0:a\\, b\\\\c,\n"
        "  TB:EDIT:1:0:0:10:10:0:0:0:0x1a,0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:1\n"
        "  TB:FAR:1:0:0:10:10:0:0:0:0x600,\n"
        "  HS:BAR:1:0:0:100:10:5\n"
        "  LS:buttons.fsh\n"
        "  RT:BOX:1:0:0:10:10:1:1:2:3:1:4:5:6:7:8:0:0:128:-1\n"
        "END\n"
        "  BU:AFTER:1:0:0:1:1:1\n");
    const FeElement* pic = find("PIC");
    EXPECT_EQ(pic->type, FETYPE_SH);
    // PIC's line stops after the height, so the fields behind it must take their defaults, which
    // for these two is -1 and not 0.
    EXPECT_EQ(pic->shapeSlot, -1);
    EXPECT_EQ(pic->helpId, -1);
    EXPECT_EQ(pic->flags, FEFLAG_DIRTY | FEFLAG_VISIBLE);
    EXPECT_EQ(pic->height, 8);

    const FeElement* col = find("COL");
    // A backslash at the end of a line joins it to the next: the line break and the leading blanks
    // go, and the space before the backslash stays.
    EXPECT_STREQ(col->text, "Long text");
    EXPECT_EQ(col->textX, 2);
    EXPECT_EQ(col->textY, -3);
    EXPECT_EQ(col->font, 1);
    // Alignment and style are packed into the flags word, two bits and three bits wide. 9 is
    // binary 1001, so its low three bits leave 1.
    EXPECT_EQ((col->flags >> FEFLAG_ALIGNSHIFT) & 3, 1u);
    EXPECT_EQ(col->colour, 0xFF010200u);                   // each part masked to 8 bits
    EXPECT_EQ((col->flags >> FEFLAG_STYLESHIFT) & 7, 1u);  // 9 in a 3-bit field
    // An escaped comma is part of the text and does not end it.
    EXPECT_STREQ(find("ESC")->text, "a, b\\c");

    // An editable text from the shared bank is edited in a copy of its own.
    FeElement* edit = find("EDIT");
    EXPECT_TRUE(edit->flags & FEFLAG_EDITABLE);
    EXPECT_NE(edit->text, LANG_FrontEndTexts[26]);
    EXPECT_STREQ(edit->text, LANG_FrontEndTexts[26]);
    // Writing to the element's text must leave the shared bank entry as it was.
    edit->text[0] = 'X';
    EXPECT_STREQ(LANG_FrontEndTexts[26], "text twenty-six");
    // An id past the bank shows "E".
    EXPECT_STREQ(find("FAR")->text, "E");

    // The 5 goes to count. The line gives no value, which then defaults to 1.
    EXPECT_EQ(find("BAR")->value, 1);
    EXPECT_EQ(find("BAR")->count, 5);
    // An LS line carries a file name where others have a name, so it is looked up by type.
    const FeElement* ls = FELAYOUT_FindNthByType(root, FETYPE_LS, 0);
    ASSERT_NE(ls, nullptr);
    EXPECT_STREQ(ls->fileName, "buttons.fsh");

    const FeElement* box = find("BOX");
    EXPECT_TRUE(box->flags & FEFLAG_FILLED);
    EXPECT_EQ(box->colour, 0xFF010203u);
    EXPECT_TRUE(box->flags & FEFLAG_BORDERED);
    EXPECT_EQ(box->borderRows, 4);
    EXPECT_EQ(box->borderColumns, 5);
    EXPECT_EQ(box->borderColour, 0xFF060708u);
    EXPECT_EQ(box->alpha, 128);

    EXPECT_EQ(find("AFTER"), nullptr);  // END ends the layout
}

TEST_F(Layout, ArraysAreSizedByTheFirstPass) {
    load(
        "SC:S:1:0:0:640:480:1\r\n# not counted\r\n  TX:A:1:0:0:1:1:0:0:0:one,\r\n  "
        "RB:B:1:0:0:1:1:0:0:0:two,\r\n");
    // Three elements give a capacity of 4, one more than is used. The two literals take one text
    // slot apiece.
    EXPECT_EQ(FELAYOUT_ElementCapacity(), 4);
    EXPECT_EQ(FELAYOUT_ElementsUsed(), 3);
    EXPECT_EQ(FELAYOUT_TextSlotsUsed(), 2);
    // An RB line produces an element of type TB.
    EXPECT_EQ(find("B")->type, FETYPE_TB);
    EXPECT_EQ(FE_focus.inputLayer, root);
}

TEST_F(Layout, DataGridCountsAreClamped) {
    load("SC:S:1:0:0:640:480:1\n  DG:G:1:0:0:1:1:0:40:10:0:0:0:0:0:7:100:12\n");
    const FeElement* g = find("G");
    ASSERT_NE(g->grid, nullptr);
    // 10 header and 100 data columns are cut to 64 in total, which leaves 54 data columns. The 40
    // header rows are cut to 32 and fill the grid, so firstRow equals rowCount and no data row
    // remains.
    EXPECT_EQ(g->grid->columnCount, 64);
    EXPECT_EQ(g->grid->rowCount, 32);
    EXPECT_EQ(g->grid->firstRow, 32);
    EXPECT_EQ(g->headerColumns + g->dataColumns, 64);
    EXPECT_NE(g->grid->columns[63]->cells[31], nullptr);
}

TEST_F(Layout, HiddenGroupDropsItsSubtree) {
    load(
        "SC:S:1:0:0:640:480:1\n  GR:G:0:0:0:1:1:1\n    BU:B:1:0:0:1:1:1\n      SH:F:1:0:0:1:1\n  "
        "BU:C:1:0:0:1:1:1\n");
    // B and F are flagged visible themselves, but the hidden G above them keeps both out. C is a
    // sibling of G and stays.
    EXPECT_EQ(visible(), (std::vector<std::string>{"S", "C"}));
    find("G")->flags |= FEFLAG_VISIBLE;
    EXPECT_EQ(visible(), (std::vector<std::string>{"S", "G", "B", "F", "C"}));
}

TEST_F(Layout, VisibleListStopsAtItsSize) {
    std::vector<layoutwriter::Line> lines{{0, "SC", layoutwriter::common("S", 1, 0, 0, 640, 480)}};
    for (int i = 0; i < 1600; ++i)
        lines.push_back({1, "BU", layoutwriter::common("B" + std::to_string(i), 1, 0, 0, 1, 1)});
    load(layoutwriter::fel(lines));
    FELAYOUT_BuildVisibleList(root);
    EXPECT_EQ(FELAYOUT_VisibleCount(), FE_MAXVISIBLE);
    // S takes index 0, so button B1515 sits at index 1516, the last that fits. The buttons after
    // it are dropped, and asking past the end gives null.
    EXPECT_STREQ(FELAYOUT_VisibleElement(FE_MAXVISIBLE - 1)->name, "B1515");
    EXPECT_EQ(FELAYOUT_VisibleElement(FE_MAXVISIBLE), nullptr);
}

TEST_F(Layout, SearchesRunDepthFirst) {
    load(
        "SC:S:1:0:0:640:480:1\n  GR:G:1:0:0:1:1:1\n    BU:X:1:0:0:1:1:1\n  "
        "BU:X:1:0:0:1:1:1\nOV:O:0:0:0:1:1:0\n  BU:X:1:0:0:1:1:1\n");
    const char* order[] = {"S", "G", "X", "X", "O", "X"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(FELAYOUT_NthElement(root, i)->name, order[i]);
        // An empty name and a type of -1 match every element, which makes both searches count just
        // as FELAYOUT_NthElement does.
        EXPECT_EQ(FELAYOUT_FindNthByName(root, "", i), FELAYOUT_NthElement(root, i));
        EXPECT_EQ(FELAYOUT_FindNthByType(root, -1, i), FELAYOUT_NthElement(root, i));
    }
    EXPECT_EQ(FELAYOUT_NthElement(root, 6), nullptr);
    // The count starts at 0 and runs across the roots: the third X is the one under the overlay O.
    EXPECT_EQ(FELAYOUT_FindNthByName(root, "X", 2), FELAYOUT_NthElement(root, 5));
    EXPECT_EQ(FELAYOUT_FindNthByType(root, FETYPE_BU, 1), FELAYOUT_NthElement(root, 3));
    // From an element: its subtree and what follows it, never what precedes it.
    EXPECT_EQ(FELAYOUT_FindByName(find("O"), "G"), nullptr);
}

TEST_F(Layout, BindingResolvesNamesInsideThePanelBefore) {
    load(
        "SC:S:1:0:0:640:480:1\n"
        "OV:OVOTHER:0:0:0:1:1:0\n  BU:OVQUITYES:1:0:0:1:1:1\n"
        "OV:OVQUIT:0:0:0:1:1:0\n  BU:OVQUITYES:1:0:0:1:1:1\n");
    // The table ends at the entry with a null name. Both panels hold an OVQUITYES, and a search
    // from the root would meet the one under OVOTHER first; the entry before it narrows the search
    // to OVQUIT.
    FeBinding table[] = {
        {"OVQUIT", nullptr}, {"OVQUITYES", nullptr}, {"MISSING", nullptr}, {nullptr, nullptr}};
    SCREEN_BindTable(table);
    EXPECT_EQ(FE_GetElement(1), find("OVQUIT")->child);
    // A name that is not found, the end entry and a negative index all give null.
    EXPECT_EQ(FE_GetElement(2), nullptr);
    EXPECT_EQ(FE_GetElement(3), nullptr);
    EXPECT_EQ(FE_GetElement(-1), nullptr);
    EXPECT_EQ(FELAYOUT_FindBySlotName(root, 0), find("OVQUIT"));
}

TEST_F(Layout, FirstFocusSearchesUnderDisabledElements) {
    load(
        "SC:S:1:0:0:640:480:0\n"
        "  GR:HIDDEN:0:0:0:1:1:0\n    BU:H:1:0:0:1:1:1\n"
        "  GR:G:1:0:0:1:1:0\n    BU:OFF:1:0:0:1:1:0\n    BU:ON:1:0:0:1:1:1\n"
        "  BU:LATER:1:0:0:1:1:1\n");
    // Focus state is global and loading sets its input layer, so it is cleared to give the search
    // a known start.
    FE_focus = FeFocusState{};
    FE_focus.focus = find("LATER");
    // G is disabled but still searched: OFF is passed over and ON is taken ahead of LATER. The old
    // focus moves to previousFocus.
    EXPECT_EQ(FE_FocusFirst(root), find("ON"));
    EXPECT_EQ(FE_focus.focus, find("ON"));
    EXPECT_EQ(FE_focus.hovered, find("ON"));
    EXPECT_EQ(FE_focus.previousFocus, find("LATER"));
    // Starting at H itself does not look at its hidden parent, so H can take the focus.
    EXPECT_EQ(FE_FocusFirst(find("HIDDEN")->child), find("H"));
    find("HIDDEN")->child->flags &= ~FEFLAG_ENABLED;
    EXPECT_EQ(FE_FocusFirst(find("HIDDEN")), find("ON"));  // hidden group skipped whole
}

TEST_F(Layout, SubtreeAreaCoversDescendantsButNotLoadLines) {
    load("SC:S:1:0:0:640:480:1\n  GR:G:1:10:20:30:40:1\n    LS:pics.fsh\n    BU:B:1:50:5:10:10:1\n");
    ZONE_init(nullptr, 8);
    // Zones are counted from here, so the check does not depend on the list being empty.
    const int32_t before = ZONE_manager.currentcount;
    FEELEM_InvalidateArea(find("G"));
    ASSERT_EQ(ZONE_manager.currentcount, before + 1);
    const ZONE z = ZONE_manager.current[before];
    // G spans x 10 to 40 and y 20 to 60, B spans x 50 to 60 and y 5 to 15. Together that is 10 to
    // 60 by 5 to 60, with one pixel added at the right and bottom.
    EXPECT_EQ(z.x0, 10);
    EXPECT_EQ(z.y0, 5);
    EXPECT_EQ(z.x1, 61);
    EXPECT_EQ(z.y1, 61);
    ZONE_shutdown();
}

TEST_F(Layout, MalformedTextStaysInsideItsArrays) {
    // These texts end in mid-field, return to indentations that were not opened before, or exceed
    // the name and text sizes. The tree's shape is left unchecked; what matters is that the array
    // bounds hold.
    const std::string cases[] = {
        "",
        "END",
        "SC",
        "  \\",
        "SC:S:1:0:0:1:1:1\n TX:A:1:0:0:1:1:0:0:0:0x",
        "SC:S:1:0:0:1:1:1\n      BU:B\n  BU:C\n    BU:D\n BU:E\n",
        "TX:A:1:0:0:1:1:0:0:0:" + std::string(300, 'x'),
        "\r\r\n\n\rSC:" + std::string(100, 'n') + "\\\r\n\\\r\n:1",
        std::string(2000, ' ') + "SC:DEEP",
    };
    for (const std::string& c : cases) {
        SCOPED_TRACE(c.substr(0, 40));
        load(c);
        EXPECT_LE(FELAYOUT_ElementsUsed(), FELAYOUT_ElementCapacity());
        for (int i = 0; FeElement* e = FELAYOUT_NthElement(root, i); ++i) {
            // Strictly less leaves room for the terminating zero.
            EXPECT_LT(std::strlen(e->name), sizeof e->name);
            if (e->text != nullptr) {
                EXPECT_LE(std::strlen(e->text), 80u);
            }
        }
    }
}

TEST_F(Layout, DeepIndentationNeedsNoDeepStack) {
    std::string text = "SC:S:1:0:0:1:1:1\n";
    // This nests 600 levels, and the first BU:C line then closes all but the outermost in one
    // step. The 20000 siblings that follow would exhaust the stack if a walk recursed along next.
    for (int i = 1; i < 600; ++i) text += std::string(static_cast<size_t>(i), ' ') + "BU:B:1:0:0:1:1:1\n";
    for (int i = 0; i < 20000; ++i) text += " BU:C:1:0:0:1:1:1\n";
    load(text);
    EXPECT_EQ(FELAYOUT_ElementsUsed(), 600 + 20000);
    FELAYOUT_BuildVisibleList(root);
    // The tree has 20600 elements, so the list must stop at its limit here too.
    EXPECT_EQ(FELAYOUT_VisibleCount(), FE_MAXVISIBLE);
}

}  // namespace
